// Splines, polylines and offsets: rebuilding the offset of a 1,000-vertex
// polyline with rounded and sharp corners (rebuilds per second), the two
// spline equations on a NURBS curve of 100 control points (equations per
// second), and painting 10,000 annotation polylines with arrows at both ends
// into a recording context (polylines per second).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "drawing/constraints/constraint.h"
#include "drawing/shapes/equid_obj.h"
#include "drawing/shapes/poly_curve_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "geometry/splines/nurbs.h"
#include "gui/syvars.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

const WsStyleId kSolid(1, WsStyleId::wsOptionStyle);

// A zigzag of n vertices.
MbPolyline Zigzag(int n) {
    SArray<MbCartPoint> p;
    for (int i = 0; i < n; ++i) p.Add(MbCartPoint(i * 2.0, (i % 2) * 3.0));
    return MbPolyline(p, false);
}

void BM_EquidRebuild(benchmark::State& state) {
    MdEquid offset(new MdGeoPolyline(Zigzag(1000), kSolid), false, 0.5, 0.5, 2);
    if (state.range(0)) offset.bits |= MdEquid::kRoundCorners;
    for (auto _ : state) {
        offset.Rebuild(&kSolid);
        benchmark::DoNotOptimize(offset.curves1.Count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EquidRebuild)->ArgName("rounded")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_NurbsEquations(benchmark::State& state) {
    SArray<MbCartPoint> p;
    for (int i = 0; i < 100; ++i) p.Add(MbCartPoint(i, std::sin(i * 0.3)));
    MdGeoPolyCurve spline(*new MbNurbs(4, p, false), kSolid);
    spline.CreateAllParCoords(nullptr);
    ParCoordList used;
    spline.GetUsedCoords(&used);
    for (uint32_t i = 0; i < used.Count(); ++i) used[i]->SetIndex(int(i));
    MdGeoPolyCurve holder(*new MbNurbs(4, p, false), kSolid);
    RPArray<Constraint> none; // editable: no constraints are made
    ParPoint* point = holder.GetOrCreateParPoint(0, &none);
    point->x->SetIndex(int(used.Count()));
    point->y->SetIndex(int(used.Count()) + 1);
    std::vector<double> derivs(used.Count() + 2);
    int i = 0;
    for (auto _ : state) {
        double residual = 0;
        int maxIndex = -1;
        curve_frame::SetPoint(point, MbCartPoint((i++ % 97) + 0.5, 2.0));
        benchmark::DoNotOptimize(spline.PointOn(*point, derivs.data(), residual, maxIndex));
        benchmark::DoNotOptimize(
            spline.PointOnPercent((i % 89) / 89.0, *point, 1, derivs.data(), residual, maxIndex));
    }
    for (ParCoord* c : used) c->SetIndex(-1);
    point->x->SetIndex(-1);
    point->y->SetIndex(-1);
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_NurbsEquations);

void BM_PaintAnnotationPolylines(benchmark::State& state) {
    const int saved = SyVars::mode;
    SyVars::mode = 2; // full drawing: terminators and shortened ends
    const WsStyleId arrow(60, WsStyleId::wsOptionStyle);
    std::vector<std::unique_ptr<MdAnnPolyline>> lines;
    for (int i = 0; i < 10000; ++i) {
        const double x = i % 100, y = i / 100;
        SArray<MbCartPoint> p;
        p.Add(MbCartPoint(x, y));
        p.Add(MbCartPoint(x + 10, y + 5));
        p.Add(MbCartPoint(x + 25, y + 5));
        lines.push_back(std::make_unique<MdAnnPolyline>(p, arrow, arrow));
    }
    std::size_t moves = 0;
    for (auto _ : state) {
        model_test::PaintScope scope(10.0);
        for (const auto& l : lines) l->Out();
        moves = scope.dc->moves.size();
        benchmark::DoNotOptimize(moves);
    }
    state.counters["pen_moves"] = double(moves); // per pass, as a check that it paints
    SyVars::mode = saved;
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_PaintAnnotationPolylines)->Unit(benchmark::kMillisecond);

} // namespace
