// System symbols: placing 100,000 symbols (filled arrowheads, filled
// triangles, the cross and the circle point symbols) into a memory surface,
// beside drawing the same strokes straight through the drawing context
// (symbols, or strokes, per second).
#include <benchmark/benchmark.h>

#include <vector>

#include "drawing/model/doc_options.h"
#include "drawing/symbols/put_symbol.h"
#include "gui/pen_cache.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

constexpr int kSymbols = 100000;
const WsStyleId kIds[] = {WsStyleId(51, WsStyleId::wsOptionStyle), WsStyleId(60, WsStyleId::wsOptionStyle),
                          WsStyleId(1, WsStyleId::wsOptionStyle), WsStyleId(3, WsStyleId::wsOptionStyle)};

// A surface of 800 x 600 pixels at 4 pixels per millimetre, black pen,
// arrowheads filled.
struct Surface {
    Surface() : scope(4.0, 800, 600) {
        SwitchDrawTo(scope.dc->GetHDC());
        WantPen(DCPen{0, 1, 0});
        arrowFill = bool(GrDocOpt::Current()->b14116);
        GrDocOpt::Current()->b14116 = true;
    }
    ~Surface() {
        GrDocOpt::Current()->b14116 = arrowFill;
        DetachCacheItem(scope.dc->GetHDC());
    }
    model_test::PaintScope scope;
    bool arrowFill;
};

void PutAll() {
    for (int i = 0; i < kSymbols; ++i) {
        const MbCartPoint at(10 + (i % 180), 10 + (i / 180) % 130);
        const MbDirection d(i % 7 == 0 ? 0.0 : 1.0, i % 7 == 0 ? 1.0 : 0.0);
        PutAnnSymbol(kIds[i % 4], at, &d, false, false);
    }
}

void BM_PutAnnSymbol(benchmark::State& state) {
    Surface s;
    for (auto _ : state) {
        s.scope.dc->moves.clear();
        PutAll();
        benchmark::DoNotOptimize(s.scope.dc->moves.size());
    }
    state.SetItemsProcessed(state.iterations() * kSymbols);
}
BENCHMARK(BM_PutAnnSymbol)->Unit(benchmark::kMillisecond);

// The strokes of the same symbols, recorded once, drawn through the context.
void BM_SameStrokesThroughGDC(benchmark::State& state) {
    Surface s;
    PutAll();
    const std::vector<model_test::PenMove> moves = s.scope.dc->moves;
    GDC& dc = *s.scope.dc;
    for (auto _ : state) {
        for (const auto& m : moves)
            if (m.down)
                dc.GDC::LineTo(m.x, m.y);
            else
                dc.GDC::MoveTo(m.x, m.y);
    }
    state.SetItemsProcessed(state.iterations() * kSymbols);
    state.counters["strokes"] = double(moves.size());
}
BENCHMARK(BM_SameStrokesThroughGDC)->Unit(benchmark::kMillisecond);

} // namespace
