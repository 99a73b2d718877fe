// The closed-form line/Bezier and line/NURBS solves against the numeric walk
// they replace, the whole pair routine of a line or segment and a NURBS, the
// pair table on two contours of segments and arcs, and a hatch line along a
// curve of subnormal height.
// The counter "points" is the number of intersection points found per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/hatch_intersect.h"
#include "geometry/contours/intersect_spline.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "tests/support/seed_curves.h"

namespace {

// A wave of n control points between y = -1 and y = 1.
SArray<MbCartPoint> Wave(int n) {
    SArray<MbCartPoint> pts;
    for (int i = 0; i < n; ++i) pts.Add(MbCartPoint(i, i % 2 ? 1.0 : -1.0));
    return pts;
}

const MbLine& Axis() {
    static const MbLine axis(MbCartPoint(-1, 0.1), MbDirection(1, 0));
    return axis;
}

template <class Fn>
void Run(benchmark::State& state, Fn fn) {
    size_t points = 0;
    for (auto _ : state) {
        SArray<MbCrossPoint> result;
        fn(result);
        points = result.Count();
        benchmark::DoNotOptimize(result.begin());
    }
    state.counters["points"] = double(points);
}

void LineBezierClosedForm(benchmark::State& state) {
    const MbBezier b(Wave(3 * 40 + 1));
    Run(state, [&](SArray<MbCrossPoint>& r) { IntersectLineBezier(&Axis(), &b, r); });
}
BENCHMARK(LineBezierClosedForm);

void LineBezierNumeric(benchmark::State& state) {
    const MbBezier b(Wave(3 * 40 + 1));
    Run(state, [&](SArray<MbCrossPoint>& r) { IntersectLineCurve(&Axis(), &b, r); });
}
BENCHMARK(LineBezierNumeric);

void LineNurbsCubicClosedForm(benchmark::State& state) {
    const MbNurbs n(4, Wave(120), false);
    Run(state, [&](SArray<MbCrossPoint>& r) { IntersectLineNurbs(&Axis(), &n, r); });
}
BENCHMARK(LineNurbsCubicClosedForm);

void LineNurbsCubicNumeric(benchmark::State& state) {
    const MbNurbs n(4, Wave(120), false);
    Run(state, [&](SArray<MbCrossPoint>& r) { IntersectLineCurve(&Axis(), &n, r); });
}
BENCHMARK(LineNurbsCubicNumeric);

// The pair routine of any two curves, the merge of touches and the check of
// the changes of side after the solve: the wave across a line and along a
// segment of it (one pair of them lies along the segment over a stretch).
void LineNurbsCubicPair(benchmark::State& state) {
    const MbNurbs n(4, Wave(120), false);
    Run(state, [&](SArray<MbCrossPoint>& r) { IntersectTwoCurves(&Axis(), &n, r); });
}
BENCHMARK(LineNurbsCubicPair);

void SegmentAlongNurbsPair(benchmark::State& state) {
    SArray<MbCartPoint> pts = Wave(60);
    for (int i = 20; i < 26; ++i) pts[uint32_t(i)].y = 0.0;
    const MbNurbs n(4, pts, false);
    const MbLineSeg seg(MbCartPoint(-1, 0), MbCartPoint(60, 0));
    Run(state, [&](SArray<MbCrossPoint>& r) { IntersectTwoCurves(&seg, &n, r); });
}
BENCHMARK(SegmentAlongNurbsPair);

// An open chain of 2k pieces, segments and half-circle bumps by turns.
std::unique_ptr<MbContour> Chain(int k, double dx, double dy) {
    auto c = std::make_unique<MbContour>();
    for (int i = 0; i < k; ++i) {
        c->AddSegmentOrDeleteCurve(
            new MbLineSeg(MbCartPoint(dx + 2 * i, dy), MbCartPoint(dx + 2 * i + 1, dy)));
        c->AddSegmentOrDeleteCurve(
            new MbArc(MbCartPoint(dx + 2 * i + 1.5, dy), 0.5, std::acos(-1.0), 0.0, -1));
    }
    return c;
}

void ContourContourTable(benchmark::State& state) {
    const auto a = Chain(int(state.range(0)), 0.0, 0.0);
    const auto b = Chain(int(state.range(0)), 0.5, 0.3);
    Run(state, [&](SArray<MbCrossPoint>& r) { IntersectTwoCurves(a.get(), b.get(), r); });
}
BENCHMARK(ContourContourTable)->Arg(10)->Arg(40);

// The hatch line through the middle of the box of a composite Bezier curve
// whose y coordinates are subnormal (the cross-point fuzz seed of that
// name): a handful of parameters.
void HatchLineAlongSubnormalBezier(benchmark::State& state) {
    const z5test::SeedCurves seed(Z5_SOURCE_DIR "/fuzz/geometry_cross_points/corpus/subnormal_bezier_and_circle", 1);
    if (!seed.Count()) {
        state.SkipWithError("no seed");
        return;
    }
    MbRect box;
    seed[0]->AddYourGabaritTo(box);
    SArray<double> params;
    SArray<MbCartPoint> cut;
    for (auto _ : state) {
        params.ReallocItems(params.Capacity(), true);
        cut.ReallocItems(cut.Capacity(), true);
        seed[0]->IntersectHorizontal((box.ymin + box.ymax) / 2.0, params);
        HatchIntersectLine((box.ymin + box.ymax) / 2.0, seed[0], cut);
        benchmark::DoNotOptimize(params.Count());
    }
    state.counters["points"] = double(params.Count());
}
BENCHMARK(HatchLineAlongSubnormalBezier)->Unit(benchmark::kMillisecond);

} // namespace
