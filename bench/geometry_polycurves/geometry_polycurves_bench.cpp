// Evaluation of polylines and contours, the hinted knot search, and the
// numeric curve-curve and self-intersection on contours of a few hundred
// samples (ten half circles each), the self-intersection of a NURBS
// rosette and that of offsets of contours of offsets nested eight deep, and
// a walk along such offsets; the slow inputs of the polycurve fuzz target
// (self-crossings of offsets whose derivatives understate their motion or
// whose points lie beyond 1e154, walks from far beyond a closed curve and
// over stretches where a curve has no point). The counter "points" is the number
// of intersection points found.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <string>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "geometry/splines/spline_helpers.h"
#include "tests/support/nested_offsets.h"
#include "tests/support/seed_curves.h"

namespace {

constexpr double pi = std::numbers::pi;

// PointOn over the whole range in small steps.
void PointOnAlong(benchmark::State& state, const MbCurve2D& curve) {
    const double tmax = curve.GetTMax();
    double t = 0.0;
    for (auto _ : state) {
        MbCartPoint p;
        double u = t;
        curve.PointOn(u, p);
        benchmark::DoNotOptimize(p);
        t = t > tmax ? 0.0 : t + 0.0137;
    }
    state.SetItemsProcessed(state.iterations());
}

MbPolyline Zigzag(int n) {
    SArray<MbCartPoint> pts;
    for (int i = 0; i < n; ++i) pts.Add(MbCartPoint(i, i % 2));
    return MbPolyline(pts, true);
}

// A wave of n half circles of radius 1 from (0, y) to the right.
MbContour* Wave(int n, double y) {
    auto* c = new MbContour();
    for (int i = 0; i < n; ++i) {
        const int sense = i % 2 ? 1 : -1;
        c->AddSegmentOrDeleteCurve(
            new MbArc(MbCartPoint(2 * i + 1, y), 1.0, pi, i % 2 ? 2 * pi : 0.0, sense));
    }
    return c;
}

void PolylinePointOn(benchmark::State& state) { PointOnAlong(state, Zigzag(500)); }
BENCHMARK(PolylinePointOn);

void ContourPointOn(benchmark::State& state) {
    MbContour* wave = Wave(20, 0.0);
    PointOnAlong(state, *wave);
    delete wave;
}
BENCHMARK(ContourPointOn);

// Consecutive searches a little apart, as spline evaluation makes them.
void HintedArFind(benchmark::State& state) {
    SArray<double> knots;
    for (int i = 0; i < 1000; ++i) knots.Add(i * 0.5);
    int index = 0;
    double t = 0.0;
    for (auto _ : state) {
        ArFind(knots, t, index);
        benchmark::DoNotOptimize(index);
        t = t > 499.0 ? 0.0 : t + 0.37;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(HintedArFind);

void CurveCurve(benchmark::State& state) {
    // The same wave one unit further on: the arcs cross in pairs, ten times.
    MbContour* a = Wave(10, 0.0);
    MbContour* b = Wave(10, 0.0);
    b->Move(MbVector(1.0, 0.0));
    SArray<MbCrossPoint> result;
    for (auto _ : state) {
        result.ReallocItems(result.Capacity(), true);
        IntersectCurveCurve(a, b, result);
        benchmark::DoNotOptimize(result.Count());
    }
    state.counters["points"] = double(result.Count());
    delete a;
    delete b;
}
BENCHMARK(CurveCurve)->Unit(benchmark::kMillisecond);

void SelfIntersect(benchmark::State& state) {
    // The wave, then straight back across it.
    MbContour* loop = Wave(10, 0.0);
    loop->AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(20, 0), MbCartPoint(0, 0.3)));
    SArray<MbCrossPoint> result;
    for (auto _ : state) {
        result.ReallocItems(result.Capacity(), true);
        loop->SelfIntersect(result);
        benchmark::DoNotOptimize(result.Count());
    }
    state.counters["points"] = double(result.Count());
    delete loop;
}
BENCHMARK(SelfIntersect)->Unit(benchmark::kMillisecond);

void SelfIntersectNurbs(benchmark::State& state) {
    // A closed cubic through 60 points of the rosette r = 2 + cos(5 a) / 2
    // wound twice: it crosses itself at 5 points.
    SArray<MbCartPoint> pts;
    for (int i = 0; i < 60; ++i) {
        const double a = 4.0 * pi * i / 60.0, r = 2.0 + 0.5 * std::cos(2.5 * a);
        pts.Add(MbCartPoint(r * std::cos(a), r * std::sin(a)));
    }
    const MbNurbs rosette(4, pts, true);
    SArray<MbCrossPoint> result;
    for (auto _ : state) {
        result.ReallocItems(result.Capacity(), true);
        rosette.SelfIntersect(result);
        benchmark::DoNotOptimize(result.Count());
    }
    state.counters["points"] = double(result.Count());
}
BENCHMARK(SelfIntersectNurbs)->Unit(benchmark::kMillisecond);

// The offset by 0.1 of a cubic through 2,000 points of a wave along the x
// axis: as many smooth pieces, no self-crossing, and few pieces near each
// other.
void SelfIntersectOffsetOfALongWave(benchmark::State& state) {
    SArray<MbCartPoint> pts;
    for (int i = 0; i < 2000; ++i) pts.Add(MbCartPoint(i, i % 2 ? 0.5 : -0.5));
    const MbNurbs wave(4, pts, false);
    MbCurve2D* offset = wave.Offset(0.1);
    offset->AddRef();
    SArray<MbCrossPoint> result;
    for (auto _ : state) {
        result.ReallocItems(result.Capacity(), true);
        offset->SelfIntersect(result);
        benchmark::DoNotOptimize(result.Count());
    }
    state.counters["points"] = double(result.Count());
    offset->Release();
}
BENCHMARK(SelfIntersectOffsetOfALongWave)->Unit(benchmark::kMillisecond);

void SelfIntersectNestedOffsets(benchmark::State& state) {
    SArray<MbCrossPoint> result;
    for (auto _ : state) {
        // A fresh curve each time: the lengths and extents that the curves
        // keep once measured are part of the work.
        MbCurve2D* top = z5test::NestedOffsets();
        top->AddRef();
        result.ReallocItems(result.Capacity(), true);
        top->SelfIntersect(result);
        benchmark::DoNotOptimize(result.Count());
        top->Release();
    }
    state.counters["points"] = double(result.Count());
}
BENCHMARK(SelfIntersectNestedOffsets)->Unit(benchmark::kMillisecond);

// A seed of the polycurve fuzz target.
std::string Seed(const char* name) { return std::string(Z5_SOURCE_DIR "/fuzz/geometry_polycurves/corpus/") + name; }

// A walk of 1.5 back from the middle of offsets of contours of offsets whose
// pieces hold a cusp of noisy speeds (the polycurve fuzz seed of that name,
// read once).
void DistanceAlongNestedOffsets(benchmark::State& state) {
    const z5test::SeedCurves seed(Seed("offsets_of_contours_walked_through_a_noisy_piece"), 1);
    if (!seed.Count()) {
        state.SkipWithError("no seed");
        return;
    }
    for (auto _ : state) {
        double t = 3.0;
        benchmark::DoNotOptimize(seed[0]->DistanceAlong(t, 1.5, -1));
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(DistanceAlongNestedOffsets)->Unit(benchmark::kMillisecond);

// The measures of a seed of nested offsets, read afresh each time: its
// length, walks of 1.5 into it from both ends, its crossings with the
// horizontal line through the middle of its box and its self-crossings.
void MeasuresOfNestedOffsets(benchmark::State& state, const char* name) {
    for (auto _ : state) {
        const z5test::SeedCurves seed(Seed(name), 1);
        if (!seed.Count()) {
            state.SkipWithError("no seed");
            return;
        }
        const MbCurve2D& c = *seed[0];
        benchmark::DoNotOptimize(c.CalculateLengthT1T2(c.GetTMin(), c.GetTMax(), Math::LengthEps));
        for (const int sense : {1, -1}) {
            double t = sense > 0 ? c.GetTMin() : c.GetTMax();
            benchmark::DoNotOptimize(c.DistanceAlong(t, 1.5, sense));
        }
        MbRect box;
        c.AddYourGabaritTo(box);
        SArray<double> params;
        c.IntersectHorizontal((box.ymin + box.ymax) / 2.0, params);
        SArray<MbCrossPoint> points;
        c.SelfIntersect(points);
        benchmark::DoNotOptimize(params.Count() + points.Count());
    }
}
// The seed above: half its range stands within rounding of points, with
// speeds of 1e-300 that turn at random.
BENCHMARK_CAPTURE(MeasuresOfNestedOffsets, NoisyPiece, "offsets_of_contours_walked_through_a_noisy_piece")
    ->Unit(benchmark::kMillisecond);
// Offsets of contours of offsets of a Bezier curve nested eight deep, by
// distances from 0.3 down to subnormal ones and one of -1.5e305: every
// level is evaluated for each point, over some 2,500 smooth pieces whose
// speeds are noise.
BENCHMARK_CAPTURE(MeasuresOfNestedOffsets, DeepByHugeAndSubnormalDistances,
                  "offsets_of_contours_nested_deep_by_huge_and_subnormal_distances")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Offsets of contours of offsets whose pieces stop far out, and nested
// offsets whose derivatives are rounding noise: the box of each offset
// searches its whole basis for level and upright tangents, thousands of
// them, and its lengths and walks spend their refinement budgets.
BENCHMARK_CAPTURE(MeasuresOfNestedOffsets, StoppingFarOut, "contour_stopping_far_out_self_crossed")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MeasuresOfNestedOffsets, NoisyDerivativesBoxed, "offset_with_derivatives_of_rounding_noise_boxed")
    ->Unit(benchmark::kMillisecond);

// The self-crossings of a curve of a polycurve fuzz seed, read afresh each
// time (what the curves keep once measured is part of the work).
void SelfIntersectSeed(benchmark::State& state, const char* name) {
    SArray<MbCrossPoint> result;
    for (auto _ : state) {
        const z5test::SeedCurves seed(Seed(name), 1);
        if (!seed.Count()) {
            state.SkipWithError("no seed");
            return;
        }
        result.ReallocItems(result.Capacity(), true);
        seed[0]->SelfIntersect(result);
        benchmark::DoNotOptimize(result.Count());
    }
    state.counters["points"] = double(result.Count());
}
// Eight nested offsets by 0.3 of a Bezier curve of a size of 1e-17, whose
// derivatives understate the motion: two points.
BENCHMARK_CAPTURE(SelfIntersectSeed, PointLikeOffsets, "offset_of_a_point_like_bezier_nested_eight_deep")
    ->Unit(benchmark::kMillisecond);
// An offset of an offset by 12364 of a square of side 7.9e-84: no point.
BENCHMARK_CAPTURE(SelfIntersectSeed, TinySquareOffsets, "offset_of_offsets_of_a_tiny_square")
    ->Unit(benchmark::kMillisecond);
// Nested offsets whose points lie beyond 1e154, where the squares of their
// chords overflow: no point.
BENCHMARK_CAPTURE(SelfIntersectSeed, OffsetsBeyond1e154, "offsets_of_contours_self_crossing_in_many_chords")
    ->Unit(benchmark::kMillisecond);
// Offsets of contours of offsets nested four deep that cross themselves:
// each point of the top level evaluates every level below it.
BENCHMARK_CAPTURE(SelfIntersectSeed, OffsetsFourDeep, "offsets_of_contours_of_offsets_self_crossed_four_deep")
    ->Unit(benchmark::kMillisecond);

// Walks along a closed cubic spline from parameters far beyond its range
// (1e300 and -1e300, both ways), where its period is below the spacing of
// doubles.
void DistanceAlongFromFarOut(benchmark::State& state) {
    const z5test::SeedCurves seed(Seed("cubic_closed_walked_from_far_out"), 1);
    if (!seed.Count()) {
        state.SkipWithError("no seed");
        return;
    }
    for (auto _ : state) {
        for (const double far : {1e300, -1e300}) {
            for (const int sense : {1, -1}) {
                double t = far;
                benchmark::DoNotOptimize(seed[0]->DistanceAlong(t, 1.5, sense));
                benchmark::DoNotOptimize(t);
            }
        }
    }
}
BENCHMARK(DistanceAlongFromFarOut)->Unit(benchmark::kMillisecond);

// Walks of 1.5 both ways from the start, the middle and -1e300 along nested
// offsets of contours that have no point (evaluate to NaN) over stretches.
void DistanceAlongOverNanPoints(benchmark::State& state) {
    const z5test::SeedCurves seed(Seed("offsets_of_contours_walked_over_nan_points"), 1);
    if (!seed.Count()) {
        state.SkipWithError("no seed");
        return;
    }
    const MbCurve2D& c = *seed[0];
    for (auto _ : state) {
        for (const double from : {c.GetTMin(), (c.GetTMin() + c.GetTMax()) / 2.0, -1e300}) {
            for (const int sense : {1, -1}) {
                double t = from;
                benchmark::DoNotOptimize(c.DistanceAlong(t, 1.5, sense));
                benchmark::DoNotOptimize(t);
            }
        }
    }
}
BENCHMARK(DistanceAlongOverNanPoints)->Unit(benchmark::kMillisecond);

} // namespace
