// Signs on a drawing: following the base curve for 100,000 centre markers
// (markers per second); rebuilding 10,000 roughness signs and 10,000
// tolerance frames (signs per second); painting a table of 100 cells against
// painting its ruling lines alone (tables per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drawing/annotations/base_table.h"
#include "drawing/annotations/centre_marker.h"
#include "drawing/annotations/rough_sign.h"
#include "drawing/annotations/tolerance_frame.h"
#include "drawing/model/abstract_view.h"
#include "drawing/shapes/circle_obj.h"
#include "tests/drawing/model/paint_fixture.h"
#include "text/engine/te_text.h"

namespace {

const WsStyleId kSolid(0, WsStyleId::wsOptionStyle);

// Markers are made for 100,000 circles before the loop, and the timed part is only the call that
// follows the circle, with both of its optional pointers null.
void BM_CentreMarkerInitFromBaseCurve(benchmark::State& state) {
    constexpr int n = 100000;
    MdAbstractView view;
    std::vector<std::unique_ptr<MdGeoCircle>> circles;
    std::vector<std::unique_ptr<MdCentreMarker>> markers;
    for (int i = 0; i < n; ++i) {
        // The centres form a grid 300 wide, and the radii run from 5 to 11: circle 605 has its
        // centre at (5, 2) and the radius 8.
        circles.push_back(
            std::make_unique<MdGeoCircle>(MbCartPoint(i % 300, i / 300), 5 + i % 7, kSolid, nullptr));
        // The marker is given a bare pointer to the circle. The circle is on the heap, so growth
        // of the vector does not move it, and the circles are declared before the markers so that
        // they are destroyed after them.
        markers.push_back(std::make_unique<MdCentreMarker>(view, circles.back().get()));
        // The remainder runs through the 16 combinations of the four low flag bits in turn, so the
        // figure is an average over them.
        markers.back()->SetFlags(uint8_t(i % 16));
    }
    for (auto _ : state)
        for (auto& m : markers) m->InitFromBaseCurve(nullptr, nullptr);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CentreMarkerInitFromBaseCurve)->Unit(benchmark::kMillisecond);

void BM_RebuildRoughSigns(benchmark::State& state) {
    constexpr int n = 10000;
    MdAbstractView view;
    std::vector<std::unique_ptr<MdRough>> signs;
    for (int i = 0; i < n; ++i) {
        auto r = std::make_unique<MdRough>(view);
        // The eight combinations of the three low bits take turns. The second text below goes to
        // odd signs, so it is always paired with a set lowest bit.
        r->roughFlags = uint8_t(i % 8);
        r->SetText(1, new TaText(MbPlacement(), false, 3, "Ra 3,2"));
        if (i % 2) r->SetText(2, new TaText(MbPlacement(), false, 3, "\xCF\xEE\xEB"));
        signs.push_back(std::move(r));
    }
    // The signs have not been rebuilt during set-up, so the first pass is also their first
    // rebuild; the tolerance frames below get theirs before the loop.
    for (auto _ : state)
        for (auto& s : signs) s->Rebuild(&view);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RebuildRoughSigns)->Unit(benchmark::kMillisecond);

void BM_RebuildToleranceFrames(benchmark::State& state) {
    constexpr int n = 10000;
    MdAbstractView view;
    std::vector<std::unique_ptr<MdTolerance>> frames;
    for (int i = 0; i < n; ++i) {
        auto t = std::make_unique<MdTolerance>(view);
        t->SetFlags(uint8_t(i % 8));
        // Flags repeat after 8 frames and the branch's argument after 9, so together they go
        // through 72 different pairs before starting over, and 10,000 frames cover them many
        // times.
        auto* b = new MdToleranceBranch(0, uint8_t(i % 9), i % 2 == 0);
        b->target = MbCartPoint(i % 100, 40);
        // The leader's polyline has one corner: it runs to (20, 0) and then up to (20, 30). The
        // branch's target is set apart from it, at height 40 and at an x that varies with the
        // frame.
        for (const MbCartPoint& p : {MbCartPoint(), MbCartPoint(20, 0), MbCartPoint(20, 30)})
            b->leader.polyline.AddPoint(p);
        t->branches.Add(b);
        // One rebuild before the loop means that the timed passes redo frames already built and do
        // not include a first construction.
        t->Rebuild(&view);
        frames.push_back(std::move(t));
    }
    for (auto _ : state)
        for (auto& f : frames) f->Rebuild(&view);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RebuildToleranceFrames)->Unit(benchmark::kMillisecond);

// A table of 10 x 10 cells of 20 x 8 mm with a number in each.
std::unique_ptr<MdBaseTable> HundredCells() {
    TeTbl t;
    // Ten cells need eleven lines each way, hence the <=. i % 10 is zero only for i = 0 and i =
    // 10, so the four outer lines get 0 and the eighteen inner ones 1. For i = 3 the lines are x =
    // 60 from 0 to -80 and y = -24 from 0 to 200.
    for (int i = 0; i <= 10; ++i) {
        t.AddLine(new TeTblLine(float(20 * i), 0, float(20 * i), -80, i % 10 ? 1 : 0));
        t.AddLine(new TeTblLine(0, float(-8 * i), 200, float(-8 * i), i % 10 ? 1 : 0));
    }
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            auto* text = new TeText(1);
            // Rows go downward from the origin, so y is negative and the second corner lies below
            // the first: row 2, column 3 spans (60, -16) to (80, -24), on the ruling lines added
            // above.
            t.AddCell(text, new TeRectMM{float(20 * c), float(-8 * r), float(20 * c + 20), float(-8 * r - 8)},
                      nullptr, 0);
        }
    return std::make_unique<MdBaseTable>(MbPlacement(), t);
}

// Both cases use the same table, and the lines-only case paints the lines that the table itself
// holds, so the difference between the two is what the table's own Out adds to them.
void PaintTable(benchmark::State& state, bool linesOnly) {
    auto table = HundredCells();
    model_test::PaintScope scope(1.0);
    for (auto _ : state) {
        if (linesOnly)
            for (uint32_t i = 0; i < table->lines.Count(); ++i) table->lines[i]->Out();
        else
            table->Out();
    }
    // One pass paints one table, so the passes themselves are the items.
    state.SetItemsProcessed(state.iterations());
}

void BM_PaintTable100Cells(benchmark::State& state) { PaintTable(state, false); }
void BM_PaintTableLinesOnly(benchmark::State& state) { PaintTable(state, true); }
BENCHMARK(BM_PaintTable100Cells)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintTableLinesOnly)->Unit(benchmark::kMicrosecond);

} // namespace
