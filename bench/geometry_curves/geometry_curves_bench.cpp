// Point evaluation of the line classes and a trimmed piece, and the generic
// scans of the root on a smooth closed curve and a kinked open one. The
// counter "evaluations" is the number of point and derivative evaluations per
// call: a scan takes from 4 (open) or 20 (closed) to about 200 steps.
#include <benchmark/benchmark.h>

#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "tests/geometry/support/geometry_test_support.h"

using namespace geotest;

namespace {

// PointOn over [0, tmax] in small steps.
void PointOnAlong(benchmark::State& state, const MbCurve2D& curve, double tmax) {
    double t = 0.0;
    for (auto _ : state) {
        MbCartPoint p;
        double u = t;
        curve.PointOn(u, p);
        benchmark::DoNotOptimize(p);
        t = t > tmax ? 0.0 : t + 0.001;
    }
    state.SetItemsProcessed(state.iterations());
}

void PointOnLine(benchmark::State& state) {
    PointOnAlong(state, MbLine(MbCartPoint(1, 2), MbDirection(0.6, 0.8)), 1000.0);
}
BENCHMARK(PointOnLine);

void PointOnLineSeg(benchmark::State& state) {
    PointOnAlong(state, MbLineSeg(MbCartPoint(1, 1), MbCartPoint(4, 5)), 5.0);
}
BENCHMARK(PointOnLineSeg);

void PointOnTrimmedPiece(benchmark::State& state) {
    Owned ellipse(Ellipse(2.0, 1.0));
    PointOnAlong(state, Piece(*ellipse, 1.5 * kPi, 0.5 * kPi, 1), kPi);
}
BENCHMARK(PointOnTrimmedPiece);

// Runs one scan per iteration and reports the evaluations it took.
template <class Fn>
void Scan(benchmark::State& state, FnCurve& curve, Fn fn) {
    curve.evaluations = 0;
    for (auto _ : state) fn();
    state.SetItemsProcessed(state.iterations());
    state.counters["evaluations"] =
        benchmark::Counter(double(curve.evaluations) / double(state.iterations()));
}

void ProjectionEllipse(benchmark::State& state) {
    Owned ellipse(Ellipse(2.0, 1.0));
    Scan(state, *ellipse, [&] { benchmark::DoNotOptimize(ellipse->PointProjection(MbCartPoint(1.0, 3.0))); });
}
BENCHMARK(ProjectionEllipse);

void ProjectionKinked(benchmark::State& state) {
    Owned kinked(new KinkedCurve());
    Scan(state, *kinked, [&] { benchmark::DoNotOptimize(kinked->PointProjection(MbCartPoint(0.7, 2.0))); });
}
BENCHMARK(ProjectionKinked);

void LengthEllipse(benchmark::State& state) {
    Owned ellipse(Ellipse(2.0, 1.0));
    Scan(state, *ellipse,
         [&] { benchmark::DoNotOptimize(ellipse->CalculateLengthT1T2(0.0, 2.0 * kPi, 1e-6)); });
}
BENCHMARK(LengthEllipse);

void LengthKinked(benchmark::State& state) {
    Owned kinked(new KinkedCurve());
    Scan(state, *kinked, [&] { benchmark::DoNotOptimize(kinked->CalculateLengthT1T2(0.0, 2.0, 1e-6)); });
}
BENCHMARK(LengthKinked);

void GabaritEllipse(benchmark::State& state) {
    Owned ellipse(Ellipse(2.0, 1.0));
    Scan(state, *ellipse, [&] {
        MbRect r;
        ellipse->CalculateGabarit(r);
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(GabaritEllipse);

void GabaritKinked(benchmark::State& state) {
    Owned kinked(new KinkedCurve());
    Scan(state, *kinked, [&] {
        MbRect r;
        kinked->CalculateGabarit(r);
        benchmark::DoNotOptimize(r);
    });
}
BENCHMARK(GabaritKinked);

} // namespace
