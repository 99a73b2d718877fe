// Leaders and cut lines: rebuilding and painting 10,000 leaders of 10
// branches each against painting their branches as plain polylines
// (leaders per second), sorting a position text of 1,000 lines (sorts per
// second) and rebuilding a cut line of 1,000 points (rebuilds per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/annotations/cut_line.h"
#include "drawing/annotations/leader.h"
#include "drawing/model/abstract_view.h"
#include "tests/drawing/model/paint_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

constexpr int kLeaders = 10000;
// With 10,000 leaders this makes 100,000 branches. Both painting benchmarks count leaders as
// items, so one item stands for ten polylines in the plain case too, and the two rates can be
// compared directly.
constexpr int kBranches = 10;

// Both benchmarks take their points from here, so they paint the same geometry. The second and
// third points vary with leader and branch: i = 8, j = 2 gives (12, 6) and (46, 28).
SArray<MbCartPoint> BranchPoints(int i, int j) {
    SArray<MbCartPoint> a(0, 3);
    a.Add(MbCartPoint());
    a.Add(MbCartPoint(10 + j, 5 + i % 7));
    a.Add(MbCartPoint(40 + 3 * j, 20 + i % 11));
    return a;
}

// The leaders are built on the caller's view, so the view has to outlive them; the caller declares
// it first, and locals are destroyed in reverse order.
std::vector<std::unique_ptr<MdLeader>> Leaders(MdAbstractView& view) {
    std::vector<std::unique_ptr<MdLeader>> v;
    for (int i = 0; i < kLeaders; ++i) {
        auto l = std::make_unique<MdLeader>(view, WsStyleId(51, WsStyleId::wsOptionStyle));
        l->signStyle = WsStyleId(0, WsStyleId::wsOptionStyle);
        for (int j = 0; j < kBranches; ++j) {
            auto* b = new MdLeaderBranch(l->arrowStyle, BranchPoints(i, j), 0);
            // The tip is set to the last of the three points, so that it agrees with the end of
            // the polyline the branch was built from.
            b->tip = b->Point(2);
            l->branches.Add(b);
        }
        v.push_back(std::move(l));
    }
    return v;
}

void BM_LeadersRebuildAndPaint(benchmark::State& state) {
    MdAbstractView view;
    auto leaders = Leaders(view);
    model_test::PaintScope scope(1.0);
    for (auto _ : state)
        for (auto& l : leaders) {
            // The rebuild comes before the painting in each pass, so what is painted is what this
            // pass has built, and the time covers both.
            l->Rebuild(&view);
            l->Out();
        }
    state.SetItemsProcessed(state.iterations() * kLeaders);
}
BENCHMARK(BM_LeadersRebuildAndPaint)->Unit(benchmark::kMillisecond);

// The baseline has no rebuild: the polylines are made before the loop and a pass only paints them.
void BM_BranchesAsPlainPolylines(benchmark::State& state) {
    std::vector<std::unique_ptr<MdAnnPolyline>> lines;
    for (int i = 0; i < kLeaders; ++i)
        for (int j = 0; j < kBranches; ++j)
            lines.push_back(std::make_unique<MdAnnPolyline>(BranchPoints(i, j),
                                                            WsStyleId(50, WsStyleId::wsOptionStyle),
                                                            WsStyleId(51, WsStyleId::wsOptionStyle)));
    model_test::PaintScope scope(1.0);
    for (auto _ : state)
        for (auto& p : lines) p->Out();
    state.SetItemsProcessed(state.iterations() * kLeaders);
}
BENCHMARK(BM_BranchesAsPlainPolylines)->Unit(benchmark::kMillisecond);

void BM_SortText1000(benchmark::State& state) {
    MdAbstractView view;
    MdPositionLeader leader(view);
    TeBaseText& text = *leader.texts[0]->GetText();
    std::vector<std::string> lines;
    // 7919 shares no factor with 2000, so the 1,000 numbers are all different and lie in 1 to 2000
    // in a scattered order: "1", "1920", "1839" and so on. The largest product, 999 * 7919, still
    // fits an int.
    for (int i = 0; i < 1000; ++i) lines.push_back(std::to_string((i * 7919) % 2000 + 1));
    for (auto _ : state) {
        // The sort leaves the lines in order, so the scattered order has to be restored before
        // each pass, and with the clock stopped. Otherwise later passes would sort text that is
        // already sorted.
        state.PauseTiming();
        while (text.lines.Count() > 1) text.lines.DetachAt(text.lines.Count() - 1, DelDefault);
        // The first line is the one that stays when the others are taken off, and after a sort it
        // may hold any of the numbers, so it is given its first string again. It must stay because
        // the constructor of the new lines takes it as an argument.
        text.lines[0]->SetNewStr(lines[0], true);
        for (size_t i = 1; i < lines.size(); ++i) {
            auto* line = new TeTextLine(&text, text.lines[0]);
            line->SetNewStr(lines[i], false);
            text.lines.Add(line);
        }
        state.ResumeTiming();
        leader.SortText();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SortText1000)->Unit(benchmark::kMillisecond);

void BM_CutLineRebuild1000(benchmark::State& state) {
    MdAbstractView view;
    MdCutLine cut(&view);
    // The points zigzag: x grows by 5 and y alternates between 0 and 7, so point 3 is (15, 7) and
    // the direction turns at each inner point.
    for (int i = 0; i < 1000; ++i) cut.points.Add(MbCartPoint(i * 5.0, (i % 2) * 7.0));
    for (auto _ : state) cut.Rebuild(&view);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CutLineRebuild1000)->Unit(benchmark::kMillisecond);

} // namespace
