// The closed-form line/Bezier and line/NURBS solves against the numeric walk
// they replace, the whole pair routine of a line or segment and a NURBS, the
// pair table on two contours of segments and arcs, and a hatch line along a
// curve of subnormal height, and a NURBS of 400 poles against its mirror
// image.
// The counter "points" is the number of intersection points found per call.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/hatch_intersect.h"
#include "geometry/contours/intersect_spline.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "tests/support/seed_curves.h"
#include "tests/support/wavy_graph.h"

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

// A NURBS of 400 poles against its mirror image in a line across it, of
// the given order: poles scattered over a square (the curve crosses itself
// and its image some thousands of times) or a walk whose direction turns a
// little at random from pole to pole (a few crossings, about the line).
// The poles come from a fixed sequence of pseudo-random numbers.
std::pair<std::unique_ptr<MbNurbs>, std::unique_ptr<MbNurbs>> MirrorPair(int order, bool scattered) {
    uint64_t state = 0x2545F4914F6CDD1Dull;
    auto next = [&state] { // in [0, 1)
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) * 0x1.0p-53;
    };
    SArray<MbCartPoint> pts, mirrored;
    double x = 0.0, y = 0.0, heading = 0.0;
    for (int i = 0; i < 400; ++i) {
        if (scattered) {
            pts.Add(MbCartPoint(100.0 * next() - 50.0, 100.0 * next() - 50.0));
        } else {
            pts.Add(MbCartPoint(x, y));
            heading += 0.7 * (next() - 0.5);
            x += std::cos(heading);
            y += std::sin(heading);
        }
    }
    // The line through the middle pole at 40 degrees.
    const MbCartPoint c = pts[200];
    const double ux = std::cos(0.7), uy = std::sin(0.7);
    for (const MbCartPoint& p : pts) {
        const double dx = p.x - c.x, dy = p.y - c.y, along = dx * ux + dy * uy;
        mirrored.Add(MbCartPoint(c.x + 2.0 * along * ux - dx, c.y + 2.0 * along * uy - dy));
    }
    return {std::make_unique<MbNurbs>(order, pts, false), std::make_unique<MbNurbs>(order, mirrored, false)};
}

void NurbsAgainstMirrorImage(benchmark::State& state) {
    const auto pair = MirrorPair(int(state.range(0)), state.range(1) != 0);
    const MbNurbs *curve = pair.first.get(), *image = pair.second.get();
    Run(state, [&](SArray<MbCrossPoint>& r) { IntersectTwoCurves(curve, image, r); });
}
BENCHMARK(NurbsAgainstMirrorImage)
    ->ArgNames({"order", "scattered"})
    ->ArgsProduct({{2, 3, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A curve wavering a few LengthEps to a hundred millionths about a line
// where its knots are a 1500th of a unit apart (three bumps, one rising
// through the line), as a NURBS of the given order, against its mirror
// image in the line and against a segment of the line as an order-2 NURBS,
// in both orders: the touches and crossings close together make clusters
// that the merge bounds stretch by stretch, asking nearest points of the
// whole curve.
void WavyCurveAgainstMirrorImage(benchmark::State& state) {
    const int order = int(state.range(0));
    const z5test::WavyGraph g(order, 1.0 / 1500.0, 0.0, 0.0,
                              {{-0.031, 0.011, 5e-5}, {0.012, 0.02, -3e-5}, {0.043, 0.006, 2e-6}});
    SArray<double> weights;
    SArray<MbCartPoint> mirrored, ends;
    for (const MbCartPoint& p : g.points) {
        weights.Add(1.0);
        mirrored.Add(MbCartPoint(p.x, -p.y));
    }
    MbNurbs curve, image;
    curve.Init(order, false, g.points, weights, g.knots, ncf_Free);
    image.Init(order, false, mirrored, weights, g.knots, ncf_Free);
    ends.Add(MbCartPoint(-0.5, 0.0));
    ends.Add(MbCartPoint(0.5, 0.0));
    const MbNurbs segment(2, ends, false);
    const MbCurve2D* other = state.range(1) ? static_cast<const MbCurve2D*>(&image) : &segment;
    Run(state, [&](SArray<MbCrossPoint>& r) {
        IntersectTwoCurves(&curve, other, r);
        IntersectTwoCurves(other, &curve, r);
    });
}
BENCHMARK(WavyCurveAgainstMirrorImage)
    ->ArgNames({"order", "mirror"})
    ->ArgsProduct({{3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The parabola y = x^2 on [-1, 1] as a quadratic NURBS on [0, 1] against
// y = 1.01 x^2 with its order raised to 4, in both orders: the touch at the
// origin is found beside a bump a few roundings of the parameter wide.
void ParabolaAgainstSteeperCubic(benchmark::State& state) {
    SArray<MbCartPoint> pts, steeper;
    SArray<double> weights, knots;
    for (const double x : {-1.0, 0.0, 1.0}) {
        pts.Add(MbCartPoint(x, x == 0.0 ? -1.0 : 1.0));
        steeper.Add(MbCartPoint(x, x == 0.0 ? -1.01 : 1.01));
        weights.Add(1.0);
    }
    for (const double t : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) knots.Add(t);
    MbNurbs parabola, cubic;
    parabola.Init(3, false, pts, weights, knots, ncf_Free);
    cubic.Init(3, false, steeper, weights, knots, ncf_Free);
    cubic.RaiseDegree(4, 0.0);
    Run(state, [&](SArray<MbCrossPoint>& r) {
        IntersectTwoCurves(&parabola, &cubic, r);
        IntersectTwoCurves(&cubic, &parabola, r);
    });
}
BENCHMARK(ParabolaAgainstSteeperCubic);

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

// The two curves of the cross-point fuzz seed of curves that run along each
// other over long stretches, put through what the fuzz target does with
// them: both crossing calls (the touch merge walks the stretches between
// its records), then the hatch line through the middle of the first
// curve's box and the hatch circle about its centre on the second curve.
void CurvesAlongEachOtherFuzzSeed(benchmark::State& state) {
    const z5test::SeedCurves seed(
        Z5_SOURCE_DIR "/fuzz/geometry_cross_points/corpus/curves_along_each_other_merged_by_stretch_halvings",
        2);
    if (seed.Count() < 2) {
        state.SkipWithError("no seed");
        return;
    }
    const MbCurve2D *a = seed[0], *b = seed[1];
    MbRect box;
    a->AddYourGabaritTo(box);
    const double y = (box.ymin + box.ymax) / 2.0;
    const MbCircle circle(MbCartPoint((box.xmin + box.xmax) / 2.0, y), (box.xmax - box.xmin) / 3.0 + 0.5);
    size_t points = 0;
    for (auto _ : state) {
        SArray<MbCrossPoint> crosses;
        SArray<MbCartPoint> cut;
        if (state.range(0) == 0) {
            IntersectTwoCurves(a, b, crosses);
            IntersectTwoCurves(b, a, crosses);
        } else if (state.range(0) == 1) {
            HatchIntersectLine(y, a, cut);
        } else {
            HatchIntersectCircle(&circle, b, cut);
        }
        points = crosses.Count() + cut.Count();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(CurvesAlongEachOtherFuzzSeed)
    ->ArgName("line_circle")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

} // namespace
