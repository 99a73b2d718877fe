// Typing into a text line: 10,000 characters one by one with ChKeyChar, into
// an empty line and in front of a line with a font change every 10
// characters (every keystroke shifts and sorts its modifiers).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

constexpr int kTyped = 10000;

std::unique_ptr<TeText> OneLine(bool formatted) {
    auto text = std::make_unique<TeText>(1);
    auto* line = new TeTextLine(text.get());
    if (formatted) {
        std::string s;
        for (int c = 0; c < 80; ++c) s += char('a' + c % 26);
        line->SetNewStr(s, true);
        for (int c = 10; c < 80; c += 10)
            line->ModifyFont(uint32_t(c), 3.0f + float(c) / 20, 1.0f, "", false);
        line->SortedModify();
    } else {
        line->SetNewStr("", true);
    }
    text->lines.Add(line);
    return text;
}

void Type(benchmark::State& state, bool formatted, bool atEnd) {
    for (auto _ : state) {
        state.PauseTiming();
        auto text = OneLine(formatted);
        TeTextLine& line = *text->lines[0];
        state.ResumeTiming();
        uint32_t pos = atEnd ? uint32_t(line.text.size()) : 0;
        for (int i = 0; i < kTyped; ++i) pos = line.ChKeyChar(pos, unsigned('a' + i % 26));
        benchmark::DoNotOptimize(line.text.size());
        state.PauseTiming();
        text.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTyped);
}

void BM_TypeIntoEmptyLine(benchmark::State& state) { Type(state, false, true); }
void BM_TypeBeforeFormatting(benchmark::State& state) { Type(state, true, false); }

BENCHMARK(BM_TypeIntoEmptyLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TypeBeforeFormatting)->Unit(benchmark::kMillisecond);

} // namespace
