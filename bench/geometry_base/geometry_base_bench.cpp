// What lies under point evaluation, polygonal approximation and projection:
// point transforms and matrix products, filling and reusing a polygon, the
// cubic and quartic solvers and Newton on a smooth function.
//
// The solver benchmarks also count heap allocations made inside the timed
// loop (operator new is replaced by the counting one) and report them as "allocs": the
// polynomial and Newton routines must make none.
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/solvers.h"

namespace {

MbMatrix SomeMatrix() {
    MbMatrix m;
    m.Rotate(0.3);
    m.ScaleX(1.5);
    m.Move(10, -4);
    return m;
}

void BM_PointTransform(benchmark::State& state) {
    const MbMatrix m = SomeMatrix();
    MbCartPoint p(1.0, 2.0);
    for (auto _ : state) {
        p.Transform(m);
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PointTransform);

void BM_MatrixProduct(benchmark::State& state) {
    const MbMatrix a = SomeMatrix();
    MbMatrix b;
    b.Rotate(-0.1);
    for (auto _ : state) {
        MbMatrix r = a * b;
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MatrixProduct);

// n points along an arc, computed once outside the timed loops.
std::vector<MbCartPoint> ArcPoints(int n) {
    std::vector<MbCartPoint> points;
    for (int i = 0; i < n; ++i) points.emplace_back(100.0 * std::cos(i * 0.01), 100.0 * std::sin(i * 0.01));
    return points;
}

// One painting pass: a polygon of n points refilled, storage reused.
void BM_PolygonFillReuse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<MbCartPoint> points = ArcPoints(n);
    MbPolygon polygon;
    for (auto _ : state) {
        polygon.SimpleFlushPoints();
        for (const MbCartPoint& p : points) polygon.AddPoint(p);
        benchmark::DoNotOptimize(polygon.Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PolygonFillReuse)->Arg(300);

// The same with HardFlushPoints, which gives large storage back each pass.
void BM_PolygonFillHardFlush(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<MbCartPoint> points = ArcPoints(n);
    MbPolygon polygon;
    for (auto _ : state) {
        polygon.HardFlushPoints();
        for (const MbCartPoint& p : points) polygon.AddPoint(p);
        benchmark::DoNotOptimize(polygon.Count());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PolygonFillHardFlush)->Arg(300);

template <class Body>
void CountingAllocations(benchmark::State& state, Body body) {
    const long before = AllocationCount();
    for (auto _ : state) body();
    state.counters["allocs"] = static_cast<double>(AllocationCount() - before);
    state.SetItemsProcessed(state.iterations());
}

void BM_QubicEquation(benchmark::State& state) {
    double roots[3];
    double d = -8.0; // roots 1, 2, 4: the trigonometric way
    CountingAllocations(state, [&] {
        benchmark::DoNotOptimize(QubicEquation(1, -7, 14, d, roots, Math::QuadraticEps));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_QubicEquation);

void BM_Degree4Equation(benchmark::State& state) {
    double roots[4];
    double e = 30.0;
    CountingAllocations(state, [&] {
        benchmark::DoNotOptimize(Degree4Equation(1, -11, 41, -61, e, roots, Math::QuadraticEps));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_Degree4Equation);

// Projection of a point onto a circle of radius 5: the squared distance's
// derivative by the angle.
void CircleProjection(double& t, NewtonParam* par, void* data) {
    const MbCartPoint& p = *static_cast<const MbCartPoint*>(data);
    const double c = std::cos(t), s = std::sin(t);
    par->f = 5.0 * (p.x * s - p.y * c);
    par->df = 5.0 * (p.x * c + p.y * s);
}

void BM_NewtonProjection(benchmark::State& state) {
    MbCartPoint p(3.0, 7.0);
    double t = 0.0, residual = 0.0;
    CountingAllocations(state, [&] {
        benchmark::DoNotOptimize(
            Newton(1.0, CircleProjection, &p, Math::NewtonEps, Math::NewtonLimit, t, residual));
    });
}
BENCHMARK(BM_NewtonProjection);

} // namespace
