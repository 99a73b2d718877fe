// Modifier programs: words per second of an endless loop that the word
// budget ends (pushes, arithmetic, register moves and a jump), and the
// gabarit of a line whose user modifiers ask for their bases, or of nested
// fractions, 1 to 8 deep, against the same characters without modifiers.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/ui/message_box.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_interpret.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

TeInterpret& Interpreter() {
    static TeInterpret* intrp = [] {
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        auto* i = new TeInterpret; // no options: no file
        i->programs = new PArray<TeSSymIntr>(0, 1, true);
        i->flags |= TeInterpret::kHasPrograms;
        // Begin of type 1: the base's width, a point at it.
        auto* p = new TeSSymIntr;
        p->type = 0x001;
        for (uint32_t w : {0x4019u, 0x3081u, 0x4088u, 0u}) p->code.Add(w);
        i->programs->Add(p);
        SpecSymbolInterpreter::intrp = i;
        return i;
    }();
    return *intrp;
}

void BM_InterpreterWords(benchmark::State& state) {
    TeInterpret& intrp = Interpreter();
    TeSSymIntr loop;
    for (uint32_t w :
         {0x5001u, 0x1003u, 0x1002u, 0x2008u, 0x3080u, 0x2170u, 0x211Cu, 0x3181u, 0x3080u, 0x6001u, 0u})
        loop.code.Add(w);
    TeCoordMM cursor;
    uint64_t words = 0;
    for (auto _ : state) {
        intrp.RunProgram(loop, nullptr, false, &cursor);
        words += intrp.lastWords;
    }
    state.counters["words/s"] = benchmark::Counter(double(words), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InterpreterWords);

// "abcdefgh" inside depth nested user pairs (structure 1) or fractions
// (structure 2), or the same characters plain (0).
std::unique_ptr<TeText> NestedLine(int depth, int structure) {
    auto text = std::make_unique<TeText>(1);
    auto* line = new TeTextLine(text.get());
    text->lines.Add(line);
    if (structure == 2) {
        line->SetNewStr("abcdefgh", true);
        for (int i = 0; i < depth; ++i) {
            const uint32_t end = uint32_t(line->text.size());
            line->ModifyDrob(0, end, end, 1);
        }
        return text;
    }
    std::string s(std::size_t(depth), '\x01');
    s += "abcdefgh";
    s += std::string(std::size_t(depth), '\x01');
    line->SetNewStr(s, true);
    if (structure == 1)
        for (int i = 0; i < depth; ++i) {
            TeModify* b = TeCreateStructModify(teUserB);
            b->subKind = 1;
            line->CopyModify(uint32_t(i + 1), b);
            delete b;
            TeModify* e = TeCreateStructModify(teUserE);
            e->subKind = 1;
            line->CopyModify(uint32_t(2 * depth + 8 - i), e);
            delete e;
        }
    return text;
}

void BM_NestedGabarit(benchmark::State& state) {
    Interpreter();
    auto text = NestedLine(int(state.range(0)), int(state.range(1)));
    TeTextLine& line = *text->lines[0];
    for (auto _ : state) {
        line.gabaritValid = false;
        benchmark::DoNotOptimize(line.Gabarit());
    }
    TeEngine::CutStacks(0, 0);
}
BENCHMARK(BM_NestedGabarit)->ArgsProduct({{1, 2, 4, 8}, {0, 1, 2}});

} // namespace
