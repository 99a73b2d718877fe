// NURBS evaluation, basis, knot insertion, stepping and interpolation on a
// rational cubic of 1,000 control points (about 1,000 spans); projection
// onto a cubic whose derivatives overflow, onto a closed rational cubic, its
// offsets and the cubic spline, Bezier and Hermite curves through its
// control points. "Within a
// span" evaluates at parameters that stay in one span (the span table is
// reused); "across spans" jumps to another span on every call.
//
// Eval/order/rational/sorted: the point and the first and second
// derivatives at 100,000 parameters of a curve of 200 control points, orders
// 2 to 6, plain or rational, the parameters in random or ascending order.
#include <benchmark/benchmark.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include "bench/support/nurbs_eval_case.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/nurbs.h"

namespace {

constexpr int kPoints = 1000;

MbNurbs RationalCubic() {
    SArray<MbCartPoint> pts;
    SArray<double> w;
    for (int i = 0; i < kPoints; ++i) {
        pts.Add(MbCartPoint(i, std::sin(i * 0.37) * 5));
        w.Add(1.0 + 0.5 * std::cos(i * 0.11));
    }
    MbNurbs c(4, pts, false);
    c.Init(4, false, pts, w, c.GetKnots(), ncf_Free);
    return c;
}

const MbNurbs& Curve() {
    static const MbNurbs curve = RationalCubic();
    return curve;
}

// Calls eval(t) with t moving by small steps inside one span, or jumping
// to another span every time.
template <class Eval>
void Along(benchmark::State& state, bool acrossSpans, Eval eval) {
    const MbNurbs& c = Curve();
    double t = acrossSpans ? 0.5 : 500.0;
    for (auto _ : state) {
        eval(c, t);
        if (acrossSpans) {
            t += 37.25;
            if (t > c.GetTMax()) t -= c.GetTMax();
        } else {
            t = t > 500.99 ? 500.0 : t + 0.001;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void Point(const MbNurbs& c, double t) {
    MbCartPoint p;
    c.PointOn(t, p);
    benchmark::DoNotOptimize(p);
}

void Derivatives(const MbNurbs& c, double t) {
    MbVector d1, d2;
    double u = t;
    c.FirstDer(u, d1);
    c.SecondDer(u, d2);
    benchmark::DoNotOptimize(d1);
    benchmark::DoNotOptimize(d2);
}

void PointWithinSpan(benchmark::State& state) { Along(state, false, Point); }
BENCHMARK(PointWithinSpan);
void PointAcrossSpans(benchmark::State& state) { Along(state, true, Point); }
BENCHMARK(PointAcrossSpans);
void DerivativesWithinSpan(benchmark::State& state) { Along(state, false, Derivatives); }
BENCHMARK(DerivativesWithinSpan);
void DerivativesAcrossSpans(benchmark::State& state) { Along(state, true, Derivatives); }
BENCHMARK(DerivativesAcrossSpans);

void Basis(const MbNurbs& c, double t) {
    double values[4], inv = 0.0;
    int span = 0;
    benchmark::DoNotOptimize(c.BasicFunctions(t, 0, values, span, inv));
    benchmark::DoNotOptimize(values);
}
void BasicFunctions(benchmark::State& state) { Along(state, true, Basis); }
BENCHMARK(BasicFunctions);

void InsertKnots(benchmark::State& state) {
    MbNurbs c = RationalCubic();
    double t = 0.3;
    for (auto _ : state) {
        double u = t;
        benchmark::DoNotOptimize(c.InsertKnots(u, 1, 1e-12));
        t += 1.0;
        if (t > c.GetTMax() - 1.0) {
            state.PauseTiming();
            c.Init(Curve());
            t = 0.3;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(InsertKnots);

void Step(benchmark::State& state) {
    const MbNurbs& c = Curve();
    double t = 0.0;
    for (auto _ : state) {
        const double s = c.Step(t, 0.01);
        benchmark::DoNotOptimize(s);
        t += s;
        if (t >= c.GetTMax()) t = 0.0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Step);

void CreateNURBS4(benchmark::State& state) {
    SArray<MbCartPoint> pts;
    SArray<double> u;
    for (int i = 0; i < kPoints; ++i) {
        pts.Add(MbCartPoint(i, std::sin(i * 0.37) * 5));
        u.Add(i * 1.5 + std::sin(i * 0.2));
    }
    for (auto _ : state) {
        MbNurbs c;
        benchmark::DoNotOptimize(c.CreateNURBS4(pts, u, false));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CreateNURBS4);

// A cubic of five control points (two spans) with the weights given, made in
// c, the fuzz seeds' curve of extreme weights; its control points.
SArray<MbCartPoint> WeightedCubic(MbNurbs& c, std::initializer_list<double> weights) {
    SArray<MbCartPoint> pts;
    for (const MbCartPoint& p : {MbCartPoint(0, 0), MbCartPoint(1, 2), MbCartPoint(3, 2), MbCartPoint(4, 0),
                                 MbCartPoint(6, 1)})
        pts.Add(p);
    SArray<double> w, knots;
    for (double v : weights) w.Add(v);
    for (double u : {0, 0, 0, 0, 1, 2, 2, 2, 2}) knots.Add(u);
    c.Init(4, false, pts, w, knots, ncf_Free);
    return pts;
}

// The nearest points of its control points and the extent of a cubic whose
// weights near the largest doubles overflow every derivative (the round
// curves fuzz seed of that name).
void ProjectionOverflowingWeights(benchmark::State& state) {
    MbNurbs c;
    const SArray<MbCartPoint> pts =
        WeightedCubic(c, {4.0326949739331861e+228, 3.943571407317492e+180, 1.0, 1.0, 1.060546875});
    for (auto _ : state) {
        for (const MbCartPoint& p : pts) benchmark::DoNotOptimize(c.PointProjection(p));
        MbRect extent;
        c.CalculateGabarit(extent);
        benchmark::DoNotOptimize(extent);
    }
}
BENCHMARK(ProjectionOverflowingWeights)->Unit(benchmark::kMillisecond);

// The extent of the same control points with a middle weight of -9.6e52
// (the round curves fuzz seed of huge and tiny weights): in doubles the
// curve stands at one point with derivatives of rounding noise.
void BoxOfHugeAndTinyWeights(benchmark::State& state) {
    MbNurbs c;
    WeightedCubic(c, {1.0, -4.0, -9.578097165117338e+52, 6.1035156249999993e-05, 1.0});
    for (auto _ : state) {
        MbRect extent;
        c.CalculateGabarit(extent);
        benchmark::DoNotOptimize(extent);
    }
}
BENCHMARK(BoxOfHugeAndTinyWeights)->Unit(benchmark::kMillisecond);

// The nearest points of 64 points about a closed rational cubic of 12
// control points (a wavy ring), on the curve itself and on its offsets by
// 0.5 (outwards, smooth) and -2 (inwards, past its sharpest bends, with
// cusps and loops).
MbNurbs WavyRing() {
    SArray<MbCartPoint> pts;
    SArray<double> w, knots;
    for (int i = 0; i < 12; ++i) {
        const double a = 2.0 * 3.141592653589793 * i / 12.0, r = i % 2 ? 10.0 : 6.0;
        pts.Add(MbCartPoint(r * std::cos(a), r * std::sin(a)));
        w.Add(i % 3 ? 1.0 : 2.5);
    }
    for (int i = 0; i < 12 + 2 * 4 - 1; ++i) knots.Add(double(i - 3));
    MbNurbs c;
    c.Init(4, true, pts, w, knots, ncf_Free);
    return c;
}

void NearestPoints(benchmark::State& state, const MbCurve2D& c) {
    std::vector<MbCartPoint> points;
    for (int i = 0; i < 64; ++i) {
        const double a = 0.7 * i, r = 2.0 + 0.25 * i;
        points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    for (auto _ : state)
        for (const MbCartPoint& p : points) benchmark::DoNotOptimize(c.PointProjection(p));
    state.SetItemsProcessed(state.iterations() * int64_t(points.size()));
}

void ProjectionRationalRing(benchmark::State& state) { NearestPoints(state, WavyRing()); }
BENCHMARK(ProjectionRationalRing)->Unit(benchmark::kMicrosecond);

void ProjectionOffsetOfRationalRing(benchmark::State& state) {
    MbCurve2D* offset = WavyRing().Offset(state.range(0) / 10.0);
    offset->AddRef();
    NearestPoints(state, *offset);
    offset->Release();
}
BENCHMARK(ProjectionOffsetOfRationalRing)->Arg(5)->Arg(-20)->Unit(benchmark::kMicrosecond);

// The distance of a point at infinity from the same ring and its offset by
// 0.5 (a contour's offset measured such points against its pieces when it
// cleaned them): no piece lies nearer than any other.
void DistanceAtInfinity(benchmark::State& state) {
    const MbNurbs ring = WavyRing();
    MbCurve2D* offset = ring.Offset(0.5);
    offset->AddRef();
    const MbCartPoint far(std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity());
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.DistanceToPoint(far));
        benchmark::DoNotOptimize(offset->DistanceToPoint(far));
    }
    offset->Release();
}
BENCHMARK(DistanceAtInfinity)->Unit(benchmark::kMicrosecond);

// The same points about the cubic spline, the composite Bezier curve and
// the Hermite curve through the ring's control points, closed.
void ProjectionCubicSplineRing(benchmark::State& state) {
    MbCubicSpline c;
    c.Init(WavyRing().GetPoints(), true);
    NearestPoints(state, c);
}
BENCHMARK(ProjectionCubicSplineRing)->Unit(benchmark::kMicrosecond);

void ProjectionBezierRing(benchmark::State& state) {
    MbBezier c;
    c.Init(WavyRing().GetPoints(), true);
    NearestPoints(state, c);
}
BENCHMARK(ProjectionBezierRing)->Unit(benchmark::kMicrosecond);

void ProjectionHermiteRing(benchmark::State& state) {
    const MbHermit c(WavyRing().GetPoints(), true, MbVector(), MbVector());
    NearestPoints(state, c);
}
BENCHMARK(ProjectionHermiteRing)->Unit(benchmark::kMicrosecond);

void Eval(benchmark::State& state) {
    const MbNurbs c = bench_nurbs::EvalCurve(int(state.range(0)), state.range(1) != 0);
    const std::vector<double> ts = bench_nurbs::EvalParameters(c, 100000, state.range(2) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(bench_nurbs::EvalSum(c, ts));
    state.SetItemsProcessed(state.iterations() * int64_t(ts.size()));
}
BENCHMARK(Eval)->ArgNames({"order", "rational", "sorted"})->ArgsProduct({{2, 3, 4, 5, 6}, {0, 1}, {0, 1}});

} // namespace
