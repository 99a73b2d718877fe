// Writing and reading a text of 10,000 lines of 20 modifiers each, beside
// copying the same bytes out of the memory image; sorting and repairing a
// list of 5,000 modifiers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "storage/iobuf.h"
#include "storage/membuf.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

constexpr int kLines = 10000;
constexpr int kModifiersPerLine = 20;
constexpr int kListModifiers = 5000;

// A line of 40 characters with a paragraph start, 16 simple modifiers and a
// fraction: 20 modifiers.
void FillLine(TeTextLine& line) {
    line.SetNewStr("The quick brown fox jumps over the dog.", true);
    for (int i = 0; i < 4; ++i) {
        line.ModifyColor(uint32_t(2 + i * 8), uint32_t(0x10 * (i + 1)), false);
        line.ModifyBold(uint32_t(3 + i * 8), i % 2 == 0, false);
        line.ModifyItalic(uint32_t(4 + i * 8), i % 2 == 0, false);
        line.ModifyFont(uint32_t(5 + i * 8), 3.5f + float(i), 1.0f, "Arial", false);
    }
    line.ModifyDrob(32, 34, 36, 0);
}

std::unique_ptr<TeText> MakeText() {
    auto text = std::make_unique<TeText>(0);
    for (int i = 0; i < kLines; ++i) {
        TeTextLine* line = new TeTextLine(text.get());
        FillLine(*line);
        if (line->modifiers.Count() != kModifiersPerLine) std::abort();
        text->lines.Add(line);
    }
    return text;
}

std::size_t WriteText(const TeText& text, membuf& image) {
    writer out(image, iobuf::kModeWrite);
    out.writeObjectPointer(&text);
    return image.getMemLen();
}

void BM_WriteText(benchmark::State& state) {
    auto text = MakeText();
    std::size_t bytes = 0;
    for (auto _ : state) {
        membuf image;
        bytes = WriteText(*text, image);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["modifiers"] = double(kLines) * kModifiersPerLine;
}

void BM_ReadText(benchmark::State& state) {
    auto text = MakeText();
    membuf image;
    const std::size_t bytes = WriteText(*text, image);
    for (auto _ : state) {
        reader in(image, iobuf::kModeRead);
        std::unique_ptr<TapeBase> back(in.readObjectPointer());
        benchmark::DoNotOptimize(back.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// The same bytes copied out of the memory image: the ceiling of the stream.
void BM_CopyImageBytes(benchmark::State& state) {
    auto text = MakeText();
    membuf image;
    WriteText(*text, image);
    std::vector<uint8_t> buffer;
    for (auto _ : state) {
        reader in(image, iobuf::kModeRead);
        buffer.resize(in.remaining());
        in.readBytes(buffer.data(), buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}

// A line of kListModifiers modifiers in reverse order of position, with
// repeats and structures, as a paste of many pieces leaves it.
void FillList(TeTextLine& line) {
    line.text.assign(kListModifiers, 'a');
    for (int i = kListModifiers - 1; i >= 0; --i) {
        TeModify* m;
        switch (i % 5) {
        case 0: {
            auto* c = new TeMDColor;
            c->colour = uint32_t(i % 3);
            m = c;
            break;
        }
        case 1: m = new TeMDBold; break;
        case 2: m = new TeMDTab; break;
        case 3: m = TeCreateStructModify(i % 2 ? teDrobB : teDrob2); break;
        default: m = TeCreateStructModify(teDrobE); break;
        }
        m->position = uint32_t(i / 2);
        m->subKind = uint8_t(i % 2);
        m->line = &line;
        line.modifiers.Add(m);
    }
}

// Times one list operation on a fresh list each iteration.
void RunOnList(benchmark::State& state, void (TeTextLine::*operation)()) {
    for (auto _ : state) {
        state.PauseTiming();
        TeTextLine line(nullptr);
        FillList(line);
        state.ResumeTiming();
        (line.*operation)();
        benchmark::DoNotOptimize(line.modifiers.Count());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kListModifiers);
}

void BM_SortedModify(benchmark::State& state) { RunOnList(state, &TeTextLine::SortedModify); }

void BM_ModifyDoctor(benchmark::State& state) { RunOnList(state, &TeTextLine::ModifyDoctor); }

} // namespace

BENCHMARK(BM_WriteText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyImageBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortedModify)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModifyDoctor)->Unit(benchmark::kMillisecond);
