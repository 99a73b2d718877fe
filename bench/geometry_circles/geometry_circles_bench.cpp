// Point evaluation, polygonal approximation and projection of the circle,
// the arc and a length-trimmed piece (whose walk is the root's, stepping by
// its basis's chord-sag rule). The walks report points per second as items.
#include <benchmark/benchmark.h>

#include <numbers>

#include "geometry/curves/approximation.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/len_trimmed_curve.h"
#include "geometry/curves/mb_polygon.h"

namespace {

// Runs the same three measurements over three curves of one centre and radius, so their timings
// can be compared directly. The curves are built on first use and then shared, and the benchmarks
// only read them. PointOnAlong, Polygon and ProjectAround hold the timed loops; the small
// functions around them choose the curve. The length-trimmed piece takes part in approximation and
// projection but not in point evaluation.
constexpr double kPi = std::numbers::pi;

const MbCircle& Circle() {
    static const MbCircle circle(MbCartPoint(3, 4), 10.0);
    return circle;
}

const MbArc& Arc() {
    // Covers 1.5 pi, three quarters of a turn, starting at 0.25 so that neither end falls on an
    // axis.
    static const MbArc arc(MbCartPoint(3, 4), 10.0, 0.25, 0.25 + 1.5 * kPi, 1);
    return arc;
}

// A three-quarter piece over its own copy of the circle.
const MbLenTrimmedCurve& Piece() {
    static const MbLenTrimmedCurve* piece =
        new MbLenTrimmedCurve(*Circle().Duplicate(), 0.25, 0.25 + 1.5 * kPi, 1);
    return *piece;
}

void PointOnAlong(benchmark::State& state, const MbCurve2D& curve) {
    const double tmax = curve.GetTMax();
    double t = 0.0;
    for (auto _ : state) {
        MbCartPoint p;
        // PointOn gets a copy, so the walk of t does not depend on what the call does with its
        // argument.
        double u = t;
        curve.PointOn(u, p);
        benchmark::DoNotOptimize(p);
        // The test looks at the value just used, so a round can end with one parameter slightly
        // above tmax before t returns to 0.
        t = t > tmax ? 0.0 : t + 0.001;
    }
    state.SetItemsProcessed(state.iterations());
}

void PointOnCircle(benchmark::State& state) { PointOnAlong(state, Circle()); }
BENCHMARK(PointOnCircle);

void PointOnArc(benchmark::State& state) { PointOnAlong(state, Arc()); }
BENCHMARK(PointOnArc);

// Whole polygons with the sag of the painters; items are points.
template <class Fill>
void Polygon(benchmark::State& state, Fill fill) {
    MbPolygon polygon;
    long points = 0;
    for (auto _ : state) {
        // Emptying the same polygon, rather than making a new one, is part of the timed work.
        polygon.SimpleFlushPoints();
        fill(polygon);
        // Summed over all iterations, since items must be a total; the "points" counter below
        // divides it back to points per polygon.
        points += polygon.Count();
        benchmark::DoNotOptimize(polygon);
    }
    state.SetItemsProcessed(points);
    state.counters["points"] = benchmark::Counter(double(points) / double(state.iterations()));
}

void CalculatePolygonCircle(benchmark::State& state) {
    Polygon(state, [](MbPolygon& p) { Circle().CalculatePolygon(0.01, p); });
}
BENCHMARK(CalculatePolygonCircle);

void CalculatePolygonArc(benchmark::State& state) {
    Polygon(state, [](MbPolygon& p) { Arc().CalculatePolygon(0.01, p); });
}
BENCHMARK(CalculatePolygonArc);

void CalculatePolygonLenTrimmed(benchmark::State& state) {
    Polygon(state, [](MbPolygon& p) { CurveApproxPolygon(Piece(), 0.01, p); });
}
BENCHMARK(CalculatePolygonLenTrimmed);

void ProjectAround(benchmark::State& state, const MbCurve2D& curve) {
    int i = 0;
    for (auto _ : state) {
        // 628 steps of 0.01 reach 6.27, just short of a full turn of 6.283, and then start again.
        // The points lie on a circle of radius 12 about the shared centre, 2 outside the curve's
        // radius of 10, so the three-quarter curves also get points facing their gap.
        const double a = 0.01 * (i++ % 628);
        benchmark::DoNotOptimize(
            curve.PointProjection(MbCartPoint(3 + 12 * std::cos(a), 4 + 12 * std::sin(a))));
    }
    state.SetItemsProcessed(state.iterations());
}

void PointProjectionCircle(benchmark::State& state) { ProjectAround(state, Circle()); }
BENCHMARK(PointProjectionCircle);

void PointProjectionArc(benchmark::State& state) { ProjectAround(state, Arc()); }
BENCHMARK(PointProjectionArc);

void PointProjectionLenTrimmed(benchmark::State& state) { ProjectAround(state, Piece()); }
BENCHMARK(PointProjectionLenTrimmed);

} // namespace
