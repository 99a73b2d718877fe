// Evaluation, polygonal approximation and projection of the ellipse family,
// the cosinusoid and the wrapper curves.
#include <benchmark/benchmark.h>

#include <memory>
#include <numbers>

#include "geometry/curves/cosinusoid.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/reparam_curve.h"

namespace {

constexpr double kPi = std::numbers::pi;

// One ellipse is the basis of the arc, the offset and the reparametrised curve below, so changing
// its numbers shifts the timings of every benchmark here but the cosinusoid's.
const MbEllipse& Ellipse() {
    static const MbEllipse e(30, 10, MbCartPoint(5, 5), 0.4);
    return e;
}

const MbEllipseArc& Arc() {
    static const MbEllipseArc arc(Ellipse(), 0.5, 4.0, 1);
    return arc;
}

const MbCosinusoid& Wave() {
    static const MbCosinusoid w(MbPlacement(), 3, 0.2, 0.5, 0, 4 * kPi);
    return w;
}

const MbOffsetCurve& Offset() {
    static const MbOffsetCurve o(Ellipse(), 2);
    return o;
}

const MbReparamCurve& Reparam() {
    // The lambda runs once, so the reference is taken once. It is held until the process ends,
    // with no matching Release.
    static MbReparamCurve* r = [] {
        auto* c = new MbReparamCurve(*Ellipse().Duplicate(), 10, 20);
        c->AddRef();
        return c;
    }();
    return *r;
}

void PointOn(benchmark::State& state, const MbCurve2D& c) {
    const double tmin = c.GetTMin(), span = c.GetTMax() - tmin;
    double i = 0;
    for (auto _ : state) {
        // i runs through 0 to 97 and then wraps, which gives 98 evenly spaced parameters with both
        // ends of the range included.
        double t = tmin + span * (i / 97.0);
        MbCartPoint p;
        c.PointOn(t, p);
        benchmark::DoNotOptimize(p);
        i = i >= 97 ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void Polygon(benchmark::State& state, const MbCurve2D& c) {
    long points = 0;
    for (auto _ : state) {
        // A fresh polygon on each pass keeps points from piling up, and its construction and
        // destruction are timed too.
        MbPolygon polygon;
        c.CalculatePolygon(0.01, polygon);
        // Summed over all iterations because kIsRate divides the total by the elapsed time.
        points += polygon.Count();
        benchmark::DoNotOptimize(polygon);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}

void Projection(benchmark::State& state, const MbCurve2D& c) {
    const MbCartPoint points[] = {{40, 5}, {-20, 12}, {5, 30}, {0, -8}};
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(c.PointProjection(points[i]));
        // The mask wraps 3 to 0 only because there are four points; another number of points needs
        // another wrap.
        i = (i + 1) & 3;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// The curve argument is evaluated when the benchmark function is called, so a static curve is
// built before the timed loop starts.
BENCHMARK_CAPTURE(PointOn, Ellipse, Ellipse());
BENCHMARK_CAPTURE(PointOn, EllipseArc, Arc());
BENCHMARK_CAPTURE(PointOn, Cosinusoid, Wave());
BENCHMARK_CAPTURE(PointOn, OffsetCurve, Offset());
BENCHMARK_CAPTURE(PointOn, ReparamCurve, Reparam());
BENCHMARK_CAPTURE(Polygon, Ellipse, Ellipse());
BENCHMARK_CAPTURE(Polygon, OffsetCurve, Offset());
BENCHMARK_CAPTURE(Projection, Ellipse, Ellipse());
BENCHMARK_CAPTURE(Projection, OffsetCurve, Offset());
