// The cubic spline's solve, point and derivative sweeps of the cubic spline,
// the composite Bezier curve and the Hermite spline, and the spline's
// parameter step. Sweeps report evaluations per second as items.
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"

namespace {

SArray<MbCartPoint> Wavy(int n) {
    SArray<MbCartPoint> pts(uint32_t(n), 1);
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n;
        const double r = 100.0 + 10.0 * std::sin(7.0 * a);
        pts.Add(MbCartPoint(r * std::cos(a), r * std::sin(a)));
    }
    return pts;
}

void BM_SplineSolve(benchmark::State& state) {
    const bool closed = state.range(0) != 0;
    const SArray<MbCartPoint> pts = Wavy(10000);
    for (auto _ : state) {
        MbCubicSpline s;
        s.Init(pts, closed);
        benchmark::DoNotOptimize(s.GetSecondDers().GetAddr());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SplineSolve)->Arg(0)->Arg(1)->ArgName("closed");

// Point and first derivative at 1000 parameters along the curve.
template <class Curve>
void Sweep(benchmark::State& state, const Curve& curve) {
    const double tmin = curve.GetTMin(), tmax = curve.GetTMax();
    constexpr int kSteps = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            double t = tmin + (tmax - tmin) * i / kSteps;
            MbCartPoint p;
            MbVector d;
            curve.PointOn(t, p);
            curve.FirstDer(t, d);
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(d);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_SweepCubicSpline(benchmark::State& state) {
    MbCubicSpline s;
    s.Init(Wavy(200), true);
    Sweep(state, s);
}
BENCHMARK(BM_SweepCubicSpline);

void BM_SweepBezier(benchmark::State& state) {
    MbBezier b;
    b.Init(Wavy(200), true);
    Sweep(state, b);
}
BENCHMARK(BM_SweepBezier);

void BM_SweepHermit(benchmark::State& state) {
    const MbHermit h(Wavy(200), true, MbVector(), MbVector());
    Sweep(state, h);
}
BENCHMARK(BM_SweepHermit);

// The chordal step at 1000 parameters of a closed spline.
void BM_SplineStepD(benchmark::State& state) {
    MbCubicSpline s;
    s.Init(Wavy(200), true);
    const double tmax = s.GetTMax();
    constexpr int kSteps = 1000;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            double t = tmax * i / kSteps;
            benchmark::DoNotOptimize(s.StepD(t, 0.01, true, 0.35));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_SplineStepD);

} // namespace
