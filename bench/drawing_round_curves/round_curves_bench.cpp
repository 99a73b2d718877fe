// Round curves: the point-on equations of circles, arcs and ellipses
// (reported as equations per second), 10,000 arcs and ellipses with their
// values written and read (objects per second), and 10,000 ellipses painted
// with the polygon cache on and off (ellipses per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "storage/membuf.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

const WsStyleId kStyle(0, WsStyleId::wsOptionStyle);
constexpr int kObjects = 10000;

// A curve with all its values registered and a point near it.
template <class Curve>
struct Equation {
    explicit Equation(Curve* c) : curve(c) {
        // The values must exist before GetUsedCoords can list them for numbering.
        curve->CreateAllParCoords(nullptr);
        ParCoordList used;
        curve->GetUsedCoords(&used);
        // The point is deliberately off the curve, so the residual is not trivial: it lies about
        // 2.47 from the origin, while the circle has radius 2.
        point = new ParPoint(*curve, MbCartPoint(1.3, 2.1));
        used.Add(point->x);
        used.Add(point->y);
        // Only values still at -1 get a number, so one that is listed twice keeps a single index.
        // An index is always the value's position in the indexed list.
        for (ParCoord* u : used)
            if (u->GetIndex() == -1) {
                u->SetIndex(int(indexed.size()));
                indexed.push_back(u);
            }
        // Sized after the numbering, so there is one derivative slot for each index given out.
        derivs.assign(indexed.size(), 0.0);
    }
    // Clears the indexes first, while the values still exist, then releases the point's two values
    // against the curve and deletes the point. The curve is a member and is destroyed only after
    // this body.
    ~Equation() {
        for (ParCoord* u : indexed) u->SetIndex(-1);
        ReleaseParCoord(point->x, *curve);
        ReleaseParCoord(point->y, *curve);
        delete point;
    }
    std::unique_ptr<Curve> curve;
    ParPoint* point;
    std::vector<ParCoord*> indexed;
    std::vector<double> derivs;
};

// Declared without a general body, so a curve type needs its own specialization below; using
// another type fails at link time.
template <class Curve>
Curve* Make();
template <>
MdGeoCircle* Make() {
    return new MdGeoCircle(MbCartPoint(0, 0), 2, kStyle, nullptr);
}
template <>
MdGeoArc* Make() {
    return new MdGeoArc(MbArc(MbCartPoint(0, 0), 2.0, 0.3, 2.5, 1), kStyle);
}
template <>
MdGeoEllipse* Make() {
    return new MdGeoEllipse(MbEllipse(3, 2, MbCartPoint(0, 0), 0.4), kStyle, nullptr);
}

template <class Curve>
void BM_PointOn(benchmark::State& state) {
    Equation<Curve> e(Make<Curve>());
    for (auto _ : state) {
        double residual;
        // Reset in each pass, so the equation never starts from the highest index of the pass
        // before.
        int maxIndex = -1;
        benchmark::DoNotOptimize(e.curve->PointOn(*e.point, e.derivs.data(), residual, maxIndex));
        benchmark::DoNotOptimize(residual);
    }
    state.SetItemsProcessed(state.iterations());
}

// The choice of point is an ordinary conditional expression, so both branches are compiled for
// each curve type and all three must offer GetOrCreateParPoint.
template <class Curve>
void BM_PointOnPercent(benchmark::State& state) {
    Equation<Curve> e(Make<Curve>());
    // The ellipse answers for its own quadrant points.
    ParPoint* p = std::is_same_v<Curve, MdGeoEllipse> ? e.curve->GetOrCreateParPoint(2, nullptr) : e.point;
    for (auto _ : state) {
        double residual;
        int maxIndex = -1;
        benchmark::DoNotOptimize(e.curve->PointOnPercent(0.3, *p, 1, e.derivs.data(), residual, maxIndex));
        benchmark::DoNotOptimize(residual);
    }
    state.SetItemsProcessed(state.iterations());
}

// 10,000 arcs or ellipses whose values are registered, so that they are
// written with them.
template <class Curve>
struct Objects {
    // The numbering runs on through all 10,000 curves, so no two values share an index, even when
    // they belong to different curves.
    Objects() {
        for (int i = 0; i < kObjects; ++i) {
            Curve* c = Make<Curve>();
            c->CreateAllParCoords(nullptr);
            ParCoordList used;
            c->GetUsedCoords(&used);
            for (ParCoord* u : used)
                if (u->GetIndex() == -1) {
                    u->SetIndex(int(indexed.size()));
                    indexed.push_back(u);
                }
            curves.emplace_back(c);
        }
    }
    // The indexes are cleared in the body because the curves, and the values with them, are
    // destroyed only afterwards as members.
    ~Objects() {
        for (ParCoord* u : indexed) u->SetIndex(-1);
    }
    void Write(membuf& image) {
        writer out(image, 0);
        for (const auto& c : curves) out.writeObjectPointer(c.get());
    }
    std::vector<ParCoord*> indexed;
    std::vector<std::unique_ptr<Curve>> curves;
};

template <class Curve>
void BM_Write(benchmark::State& state) {
    Objects<Curve> objects;
    for (auto _ : state) {
        // Each pass writes into a new buffer, so its growth from empty is part of the measured
        // time.
        membuf image;
        objects.Write(image);
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

template <class Curve>
void BM_Read(benchmark::State& state) {
    membuf image;
    {
        // The objects are destroyed at the end of this block, so the timed loop works from the
        // written image alone.
        Objects<Curve> objects;
        objects.Write(image);
    }
    for (auto _ : state) {
        reader in(image, 0);
        std::vector<std::unique_ptr<TapeBase>> back;
        back.reserve(kObjects);
        // Reads exactly as many pointers as Write put out; the two counts must stay equal. The
        // objects read are owned by the vector and freed within the timed pass.
        for (int i = 0; i < kObjects; ++i) back.emplace_back(in.readObjectPointer());
        benchmark::DoNotOptimize(back.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

// Paints 10,000 ellipses; the range argument turns the polygon cache on.
void BM_PaintEllipses(benchmark::State& state) {
    std::vector<std::unique_ptr<MdGeoEllipse>> ellipses;
    // The first axis goes from 3 to 9 and the angle from 0 to 3 radians, with centres on a 100 by
    // 100 grid. Ellipse 1234 has axes 5 and 2, centre (34, 12) and angle 2.5. Shapes repeat after
    // 7 * 31 = 217 ellipses, though at other centres.
    for (int i = 0; i < kObjects; ++i) {
        ellipses.emplace_back(new MdGeoEllipse(
            MbEllipse(3 + i % 7, 2, MbCartPoint(i % 100, i / 100), 0.1 * (i % 31)), kStyle, nullptr));
        ellipses.back()->SetEnablePolygon(state.range(0) != 0);
    }
    model_test::PaintScope scope(4);
    for (auto _ : state) {
        for (const auto& e : ellipses) e->Out();
        // Without this the recorded moves would pile up over the passes and the later ones would
        // pay for a growing vector. Clearing keeps the capacity for the next pass.
        scope.dc->moves.clear();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

} // namespace

BENCHMARK(BM_PointOn<MdGeoCircle>);
BENCHMARK(BM_PointOn<MdGeoArc>);
BENCHMARK(BM_PointOn<MdGeoEllipse>);
BENCHMARK(BM_PointOnPercent<MdGeoCircle>);
BENCHMARK(BM_PointOnPercent<MdGeoArc>);
BENCHMARK(BM_PointOnPercent<MdGeoEllipse>);
// Only arcs and ellipses are written and read; the circle takes part in the equations alone.
BENCHMARK(BM_Write<MdGeoArc>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write<MdGeoEllipse>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<MdGeoArc>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read<MdGeoEllipse>)->Unit(benchmark::kMillisecond);
// Argument 0 paints with the polygon cache off and 1 with it on.
BENCHMARK(BM_PaintEllipses)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
