// The closed-form line/Bezier and line/NURBS solves against the numeric walk
// they replace, and the pair table on two contours of segments and arcs.
// The counter "points" is the number of intersection points found per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/intersect_spline.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"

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

} // namespace
