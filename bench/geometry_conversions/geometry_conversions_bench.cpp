// Conversions to NURBS and the least-squares fit: CreateApproximateNurbs on
// 1,000 and 10,000 points of a wavy open curve and of a closed loop, the
// exact and the interpolated circle, cutting a piece out of a long cubic
// (NurbsPlus) and breaking a cubic with corners (BreakC0).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "geometry/curves/circle.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/approx_nurbs.h"
#include "geometry/splines/nurbs.h"

namespace {

// n points (n > 1) of a wavy line or, closed, of a wavy circle whose first
// point comes again at the end.
SArray<MbCartPoint> Samples(int n, bool closed) {
    const auto point = [&](int i) {
        const double a = 2 * std::numbers::pi * i / (closed ? n : n - 1);
        const double r = 100.0 + 5.0 * std::sin(7 * a);
        return closed ? MbCartPoint(r * std::cos(a), r * std::sin(a)) : MbCartPoint(a * 50.0, r);
    };
    SArray<MbCartPoint> pts(uint32_t(n + 1), 16);
    for (int i = 0; i < n; ++i) pts.Add(point(i));
    if (closed) pts.Add(point(0));
    return pts;
}

void BM_ApproximateNurbs(benchmark::State& state) {
    SArray<MbCartPoint> pts = Samples(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        MbNurbs result;
        benchmark::DoNotOptimize(CreateApproximateNurbs(pts, Math::SAG * 0.1, 4, result));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApproximateNurbs)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_CircleNurbs(benchmark::State& state) {
    const MbCircle circle(MbCartPoint(1, 2), 10.0);
    const bool approx = state.range(0) != 0;
    for (auto _ : state) {
        MbNurbs result;
        benchmark::DoNotOptimize(circle.Nurbs(result, approx));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CircleNurbs)->Arg(0)->Arg(1);

MbNurbs LongCubic(int n) {
    SArray<MbCartPoint> pts(uint32_t(n), 16);
    for (int i = 0; i < n; ++i) pts.Add(MbCartPoint(i, std::sin(i * 0.37) * 5));
    return MbNurbs(4, pts, false);
}

void BM_NurbsPlus(benchmark::State& state) {
    const MbNurbs c = LongCubic(1000);
    for (auto _ : state) {
        MbNurbs piece;
        benchmark::DoNotOptimize(c.NurbsPlus(piece, 200.25, 700.75));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NurbsPlus);

// A cubic of 100 Bezier segments with a corner at every other joint.
MbNurbs Cornered() {
    SArray<MbCartPoint> pts(0, 64);
    SArray<double> kts(0, 64), w(0, 64);
    for (int i = 0; i < 4; ++i) kts.Add(0.0);
    pts.Add(MbCartPoint(0, 0));
    for (int s = 0; s < 100; ++s) {
        pts.Add(MbCartPoint(s + 0.3, 1.0 + (s % 3)));
        pts.Add(MbCartPoint(s + 0.7, -1.0));
        pts.Add(MbCartPoint(s + 1.0, (s % 2) * 0.5));
        for (int i = 0; i < (s == 99 ? 4 : 3); ++i) kts.Add(s + 1.0);
    }
    for (uint32_t i = 0; i < pts.Count(); ++i) w.Add(1.0);
    MbNurbs c;
    c.Init(4, false, pts, w, kts, ncf_Free);
    return c;
}

void BM_BreakC0(benchmark::State& state) {
    const MbNurbs source = Cornered();
    for (auto _ : state) {
        MbNurbs c(source);
        PArray<MbCurve2D> pieces(0, 16, true);
        benchmark::DoNotOptimize(c.BreakC0(pieces));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BreakC0)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
