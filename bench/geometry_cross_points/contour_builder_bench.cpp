// The contour builders on grids of segments and circles, the gathering of all
// crossings of a curve set, and the intersection of two curves per pair kind.
// Counters: "curves" (curves handled per second) for the builders and the
// gathering, "pairs" (curve pairs intersected per second) for the pair kinds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/contour_builder.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace {

// A set of curves kept alive, with a non-owning list of them.
struct CurveSet {
    // Owns the curves; list holds the same pointers in the same order with its owning flag off, so
    // that no curve is deleted twice.
    std::vector<std::unique_ptr<MbCurve2D>> items;
    PArray<MbCurve2D> list{16, 16, false};
    // Takes ownership of c. Curves must come in through here to keep the two containers in step.
    void Add(MbCurve2D* c) {
        items.emplace_back(c);
        list.Add(c);
    }
};

// n segments as separate unit squares on a grid (n / 4 squares), each square
// crossed by its neighbour's corner so that the squares overlap in pairs.
std::unique_ptr<CurveSet> SquareGrid(int n) {
    auto set = std::make_unique<CurveSet>();
    // The division drops a remainder, so n should be a multiple of 4. For n = 1000 there are 250
    // squares in rows of 16, the root 15.8 rounded up.
    const int squares = n / 4, row = int(std::ceil(std::sqrt(double(squares))));
    for (int i = 0; i < squares; ++i) {
        // Sides are 2 long and origins 3 apart: the first square spans x from 0 to 2 and the next
        // from 3 to 5.
        const double x = 3.0 * (i % row), y = 3.0 * (i / row);
        const MbCartPoint p[4] = {{x, y}, {x + 2, y}, {x + 2, y + 2}, {x, y + 2}};
        // The remainder closes the square: for j = 3 the segment runs from p[3] back to p[0].
        // Adjacent sides share exactly equal end points.
        for (int j = 0; j < 4; ++j) set->Add(new MbLineSegment(p[j], p[(j + 1) % 4]));
    }
    return set;
}

// n circles on a grid, neighbours in a row crossing.
std::unique_ptr<CurveSet> CircleGrid(int n) {
    auto set = std::make_unique<CurveSet>();
    const int row = int(std::ceil(std::sqrt(double(n))));
    // Centres 1.5 apart with radius 1 make neighbours cross, the first two at x = 0.75, y = ±0.66.
    // Rows are 3 apart, so circles of different rows do not touch.
    for (int i = 0; i < n; ++i) set->Add(new MbCircle(MbCartPoint(1.5 * (i % row), 3.0 * (i / row)), 1.0));
    return set;
}

std::unique_ptr<CurveSet> Grid(int kind, int n) { return kind == 0 ? SquareGrid(n) : CircleGrid(n); }

void CountCurves(benchmark::State& state, size_t n) {
    // The library multiplies the value by the iteration count and divides by the time, so n is the
    // number of curves in one pass.
    state.counters["curves"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

void Outer(benchmark::State& state) {
    const auto set = Grid(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // This list owns its contours, so freeing them and the graph at the end of each iteration
        // is part of the measured time.
        PArray<MbContour> contours(0, 16, true);
        std::unique_ptr<MpGraph> g(OuterContoursBuilder(set->list, contours));
        benchmark::DoNotOptimize(g.get());
    }
    CountCurves(state, set->list.Count());
}
BENCHMARK(Outer)->ArgsProduct({{0, 1}, {100, 1000, 10000}})->Unit(benchmark::kMillisecond);

void Enclose(benchmark::State& state) {
    const auto set = Grid(int(state.range(0)), int(state.range(1)));
    // (1, 1) is the centre of the first square. (0.75, 0.1) lies in the overlap of the first two
    // circles, about 0.76 from both centres.
    const MbCartPoint inside = state.range(0) == 0 ? MbCartPoint(1, 1) : MbCartPoint(0.75, 0.1);
    for (auto _ : state) {
        PArray<MbContour> contours(0, 16, true);
        // Non-owning, because the curves found belong to set.
        PArray<MbCurve2D> used(0, 16, false);
        std::unique_ptr<MpGraph> g(EncloseContoursBuilder(set->list, inside, used, contours));
        benchmark::DoNotOptimize(g.get());
    }
    CountCurves(state, set->list.Count());
}
BENCHMARK(Enclose)->ArgsProduct({{0, 1}, {100, 1000}})->Unit(benchmark::kMillisecond);

void Reconstruct(benchmark::State& state) {
    const auto set = Grid(int(state.range(0)), int(state.range(1)));
    PArray<MbContour> first(0, 16, true);
    // Built once, before the move and outside the timing, so every iteration starts from the same
    // earlier graph.
    std::unique_ptr<MpGraph> old(OuterContoursBuilder(set->list, first));
    // Move one curve a little.
    MbCurve2D* moved = set->list[0];
    // Changed in place, so the list keeps the pointer the old graph was built with. This is the
    // bottom side of the first square: it drops to y = -0.1 and its ends leave the corners (0, 0)
    // and (2, 0).
    if (auto* s = dynamic_cast<MbLineSegment*>(moved)) s->point1.y -= 0.1, s->point2.y -= 0.1;
    // The first circle still crosses its neighbour, as their centres are now 1.6 apart, less than
    // the two radii together.
    if (auto* c = dynamic_cast<MbCircle*>(moved)) c->centre.x -= 0.1;
    for (auto _ : state) {
        PArray<MbContour> contours(0, 16, true);
        std::unique_ptr<MpGraph> g(ContoursReconstructor(set->list, old.get(), contours));
        benchmark::DoNotOptimize(g.get());
    }
    CountCurves(state, set->list.Count());
}
BENCHMARK(Reconstruct)->ArgsProduct({{0, 1}, {100, 1000, 10000}})->Unit(benchmark::kMillisecond);

void CollectAll(benchmark::State& state) {
    const auto set = Grid(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        SArray<MbCrossPoint> all(0, 64);
        CollectAllCrossPoints(set->list, all);
        benchmark::DoNotOptimize(all.begin());
    }
    CountCurves(state, set->list.Count());
}
BENCHMARK(CollectAll)->ArgsProduct({{0, 1}, {100, 1000, 10000}})->Unit(benchmark::kMillisecond);

// --- pair kinds ----------------------------------------------------------------------

void Pair(benchmark::State& state, const MbCurve2D& a, const MbCurve2D& b) {
    size_t points = 0;
    for (auto _ : state) {
        SArray<MbCrossPoint> r;
        IntersectTwoCurves(&a, &b, r);
        // Overwritten each time rather than summed: the curves do not change, so the last count
        // describes the pair.
        points = r.Count();
        benchmark::DoNotOptimize(r.begin());
    }
    state.counters["points"] = double(points);
    state.counters["pairs"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
}

SArray<MbCartPoint> Wave(int n, double phase) {
    SArray<MbCartPoint> pts;
    // Only the parity of phase matters: phase 0 gives y = -1, 1, -1 and phase 1 gives 1, -1, 1.
    for (int i = 0; i < n; ++i) pts.Add(MbCartPoint(i, ((i + int(phase)) % 2 ? 1.0 : -1.0)));
    return pts;
}

// At y = 0.1 the line crosses each leg of a Wave zigzag once, away from its midpoint.
const MbLine axis(MbCartPoint(-1, 0.1), MbDirection(1, 0));

void LineCircle(benchmark::State& s) { Pair(s, axis, MbCircle(MbCartPoint(0, 0), 1)); }
BENCHMARK(LineCircle);
void CircleCircle(benchmark::State& s) {
    // The centres are about 1.02 apart, so these unit circles cross at two points.
    Pair(s, MbCircle(MbCartPoint(0, 0), 1), MbCircle(MbCartPoint(1, 0.2), 1));
}
BENCHMARK(CircleCircle);
void SegmentSegment(benchmark::State& s) {
    Pair(s, MbLineSegment(MbCartPoint(0, 0), MbCartPoint(2, 2)),
         MbLineSegment(MbCartPoint(0, 2), MbCartPoint(2, 0)));
}
BENCHMARK(SegmentSegment);
void ArcArc(benchmark::State& s) {
    Pair(s, MbArc(MbCartPoint(0, 0), 1, MbCartPoint(1, 0), MbCartPoint(-1, 0), 1),
         MbArc(MbCartPoint(1, 0), 1, MbCartPoint(2, 0), MbCartPoint(0, 0), 1));
}
BENCHMARK(ArcArc);

void PolylineLine(benchmark::State& s) {
    // 1001 points make 1000 legs, each crossed once by axis.
    SArray<MbCartPoint> pts = Wave(1001, 0);
    Pair(s, MbPolyline(pts, false), axis);
}
BENCHMARK(PolylineLine);

void NurbsLine(benchmark::State& s) { Pair(s, MbNurbs(int(s.range(0)), Wave(60, 0), false), axis); }
// The argument is the order of the spline: 3 is quadratic and 4 is cubic.
BENCHMARK(NurbsLine)->Arg(3)->Arg(4);

void NurbsNurbs(benchmark::State& s) {
    SArray<MbCartPoint> shifted = Wave(60, 1);
    // With the opposite phase and a shift of 0.3, no defining point of one wave has the same x as
    // a point of the other.
    for (MbCartPoint& p : shifted) p.x += 0.3;
    Pair(s, MbNurbs(int(s.range(0)), Wave(60, 0), false), MbNurbs(int(s.range(0)), shifted, false));
}
BENCHMARK(NurbsNurbs)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace
