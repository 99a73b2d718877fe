// Hatching: building styles 0 and 14 over a 200 x 200 mm area bounded by a
// polygon of 1,000 edges, beside cutting the same hatch lines through the
// same edges alone (HatchIntersectLine); and painting a colour-fill ring of
// 10,000 points into a memory surface. Counters give lines per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "drawing/model/abstract_view.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/hatch.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/hatch_intersect.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/line_seg.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

constexpr int kEdges = 1000;
constexpr double kSide = 200.0;

// The point k of the boundary: a 200 mm square whose sides zigzag by 0.2 mm,
// 250 edges a side.
MbCartPoint Boundary(int k) {
    const int side = k / 250, i = k % 250;
    const double t = kSide * i / 250.0, z = (i % 2) ? 0.2 : 0.0;
    switch (side) {
    case 0: return {t, z};
    case 1: return {kSide - z, t};
    case 2: return {kSide - t, kSide - z};
    default: return {z, kSide - t};
    }
}

struct Area {
    explicit Area(uint16_t style, float step)
        : hatch(view, GrHatchNumbData(WsStyleId(style, WsStyleId::wsOptionStyle), step, 45, 0, nullptr,
                                      kFreeColor, style == 14)) {
        for (int k = 0; k < kEdges; ++k)
            hatch.AddBoundary(*new MdGeoLineSeg(MbLineSeg(Boundary(k), Boundary((k + 1) % kEdges)),
                                                WsStyleId(0, WsStyleId::wsOptionStyle), nullptr),
                              true);
    }
    MdAbstractView view;
    MdHatch hatch;
};

uint32_t LineCount(MdHatch& h) { return dynamic_cast<MdHatching*>(h.GetFilling())->Lines().Count(); }

void BuildStyle(benchmark::State& state, uint16_t style, float step) {
    Area area(style, step);
    uint64_t lines = 0;
    for (auto _ : state) {
        area.hatch.Rebuild(true);
        lines += LineCount(area.hatch);
    }
    state.counters["lines"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}

void BM_HatchStyle0(benchmark::State& state) { BuildStyle(state, 0, 0.5f); }
void BM_HatchStyle14(benchmark::State& state) { BuildStyle(state, 14, 1.0f); }

// The hatch lines of style 0 (0.5 mm apart) through the same edges.
void BM_HatchIntersectLineAlone(benchmark::State& state) {
    PArray<MbCurve2D> edges(kEdges, 1, true);
    // Turned as the builder turns them for 45 degrees.
    MbMatrix turn;
    turn.Rotate(-M_PI / 4);
    MbRect box;
    for (int k = 0; k < kEdges; ++k) {
        auto* e = new MbLineSeg(Boundary(k), Boundary((k + 1) % kEdges));
        e->Transform(turn);
        e->AddYourGabaritTo(box);
        edges.Add(e);
    }
    SArray<MbCartPoint> cross(0, 16);
    uint64_t lines = 0;
    for (auto _ : state) {
        for (double y = box.ymin + 0.25; y <= box.ymax; y += 0.5) {
            cross.SetCapacity(cross.Capacity(), true);
            for (MbCurve2D* c : edges) HatchIntersectLine(y, c, cross);
            ++lines;
        }
        benchmark::DoNotOptimize(cross.Count());
    }
    state.counters["lines"] = benchmark::Counter(double(lines), benchmark::Counter::kIsRate);
}

MbContour* Circle(double cx, double cy, double r, int n) {
    auto* c = new MbContour;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, b = 2 * M_PI * (i + 1) / n;
        c->AddSegment(new MbLineSeg({cx + r * std::cos(a), cy + r * std::sin(a)},
                                    {cx + r * std::cos(b), cy + r * std::sin(b)}));
    }
    return c;
}

void BM_ColourFillRing(benchmark::State& state) {
    MdAbstractView view;
    MdHatch ring(view, 0x0000FFul);
    ring.FillArea().assContours.Add(Circle(100, 75, 70, 5000));
    ring.FillArea().assContours.Add(Circle(100, 75, 40, 5000));
    ring.FillArea().contoursDerived = false;
    ring.Rebuild(true);
    model_test::PaintScope scope(4.0, 800, 600);
    for (auto _ : state) ring.OutWithPriority();
    state.counters["rings"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_HatchStyle0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchStyle14)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HatchIntersectLineAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColourFillRing)->Unit(benchmark::kMillisecond);
