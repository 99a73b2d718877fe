// Laying out an editable text of 10,000 lines in 500 paragraphs in a box of
// 170 mm: the whole re-layout of the window path, the flow into 100 pages,
// the background layout over them line by line, and, beside them, measuring
// the same lines alone. Items are lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "text/documents/te_edit_txt.h"
#include "text/engine/te_line.h"

namespace {

constexpr int kParagraphs = 500;
constexpr int kLinesPerParagraph = 20;

std::string ParagraphText(int p) {
    static const char* words[] = {"lorem",      "ipsum", "dolor", "sit", "amet",    "consectetur",
                                  "adipiscing", "elit",  "sed",   "do",  "eiusmod", "tempor"};
    std::string s;
    // The length is tested before each word, so the text ends between 5,000 and 5,011 characters.
    // A step of 5 visits all twelve words before repeating: paragraph 0 starts lorem, consectetur,
    // eiusmod, sit.
    for (int w = 0; s.size() < 5000; ++w) {
        if (!s.empty()) s += ' ';
        s += words[(w * 5 + p) % 12];
    }
    return s;
}

// The text wrapped once at 170 mm, cut to 20 lines per paragraph.
std::unique_ptr<TeEditTxt> MakeText() {
    auto t = std::make_unique<TeEditTxt>(TapeInit{});
    t->lines.DeleteAll();
    for (int p = 0; p < kParagraphs; ++p) {
        auto* line = new TeTextLine(t.get());
        line->SetNewStr(ParagraphText(p), true);
        t->lines.Add(line);
    }
    t->flags = 1 | (2 << 2);
    t->boxWidth = 170.0f;
    // Wraps the 500 long lines at the box width. The cut below needs this, since only now does a
    // paragraph consist of several lines.
    t->InvalRect(nullptr, true, 0, t->LineCount() - 1, 14);
    // Every paragraph keeps exactly its first 20 lines.
    for (int i = t->LineCount() - 1; i >= 0; --i) {
        // Going from the last line up, a removal leaves the indexes still to be visited unchanged.
        // The inner loop walks back to the line that begins the paragraph.
        int first = i;
        while (first > 0 && !t->lines[uint32_t(first)]->IsBeginParagraph()) --first;
        // i - first is the line's place in its paragraph counted from 0, so 19 stays and 20, the
        // 21st line, goes.
        if (i - first >= kLinesPerParagraph) t->lines.DetachAt(uint32_t(i), DelDefault);
    }
    t->SetNewCur(0, 0, false);
    // Lays the text out again, because the cut left gaps between the remaining lines.
    t->InvalRect(nullptr, true, 0, t->LineCount() - 1, 14);
    return t;
}

TeEditTxt& Text() {
    // Built once, on the first call, which each benchmark makes before its timed loop. All of them
    // share and change this one text, so the layout benchmarks set the flags they depend on
    // themselves.
    static std::unique_ptr<TeEditTxt> text = MakeText();
    return *text;
}

void BM_WholeRelayout(benchmark::State& state) {
    TeEditTxt& t = Text();
    t.editFlags &= uint16_t(~TeEditTxt::kEditBackground);
    // Replaces only the frame kind; the other flag bits from MakeText stay.
    t.flags = uint8_t((t.flags & ~TeBaseText::kFrameKindMask) | 1);
    for (auto _ : state) {
        // Discards the previous iteration's measurements, so that each pass has to measure the
        // lines again.
        t.SetGabaritLinesInvalid();
        t.InvalRect(nullptr, true, 0, t.LineCount() - 1, 14);
    }
    state.counters["lines"] = t.LineCount();
    state.SetItemsProcessed(int64_t(state.iterations()) * t.LineCount());
}

// Pages of 100 lines each.
void Paged(TeEditTxt& t) {
    // Y falls down the page, so this difference is the positive line spacing. The page is made one
    // unit shorter than 100 steps: with a step of 5 it is 499 high, the 100th line starts at 495
    // and the 101st would start at 500, past the bottom.
    const float step = t.lines[0]->begY - t.lines[1]->begY;
    t.flags = uint8_t((t.flags & ~TeBaseText::kFrameKindMask) | teFrameMultiPage);
    while (t.frames.Count() > 1) t.frames.DetachAt(t.frames.Count() - 1, DelDefault);
    *t.frames[0] = {0.0f, 0.0f, 170.0f, -(100 * step - 1.0f), 0};
}

void BM_MultiFrameFormat(benchmark::State& state) {
    TeEditTxt& t = Text();
    t.editFlags &= uint16_t(~TeEditTxt::kEditBackground);
    for (auto _ : state) {
        state.PauseTiming();
        // The previous pass added pages, so each iteration goes back to a single frame, with the
        // clock stopped.
        Paged(t);
        t.SetGabaritLinesInvalid();
        state.ResumeTiming();
        t.MultiFrameFormat();
    }
    state.counters["pages"] = t.frames.Count();
    state.SetItemsProcessed(int64_t(state.iterations()) * t.LineCount());
}

void BM_BackgroundLayout(benchmark::State& state) {
    TeEditTxt& t = Text();
    int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Paged(t);
        // The flag has to be set before InvalRect, which then leaves the range that the timed loop
        // works off.
        t.editFlags |= TeEditTxt::kEditBackground;
        t.gabarit = TeRect{};
        t.InvalRect(nullptr, true, 0, t.LineCount() - 1, 14);
        state.ResumeTiming();
        // farBegin is read afresh each round, as BGArrangeText moves it on; the loop ends when no
        // range is left. Calls are counted as lines.
        while (t.farBegin != TeEditTxt::kNoRange) {
            t.BGArrangeText(t.farBegin, nullptr);
            ++lines;
        }
    }
    // Clears the flag so that the shared text does not stay in background mode for the next
    // benchmark.
    t.editFlags &= uint16_t(~TeEditTxt::kEditBackground);
    state.counters["pages"] = t.frames.Count();
    state.SetItemsProcessed(lines);
}

void BM_MeasureLinesAlone(benchmark::State& state) {
    TeEditTxt& t = Text();
    for (auto _ : state)
        for (TeTextLine* l : t.lines) {
            // Starts false for each line, so nothing carries over from the line before.
            bool structured = false;
            benchmark::DoNotOptimize(l->CalculateWidthExt(structured, 0));
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * t.LineCount());
}

} // namespace

BENCHMARK(BM_WholeRelayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiFrameFormat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureLinesAlone)->Unit(benchmark::kMillisecond);
