// CalculateDerives of every auxiliary and geometric constraint class, one
// benchmark per class (or per tangency pair), reported as evaluations per
// second with the heap allocations per evaluation as "allocs" (operator new
// is replaced by the counting one): the auxiliary classes must make none.
#include <benchmark/benchmark.h>

#include "bench/support/alloc_counter.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawing/constraints/aux_constraints.h"
#include "drawing/constraints/geo_constraints.h"
#include "drawing/constraints/tangent_constraint.h"
#include "tests/drawing/constraints/geo_scene.h"

using namespace constraints_test;

namespace {

// Every constraint measured, on one scene of curves and points.
struct Rows {
    // One scene serves all rows: five loose points for the auxiliary classes, then a set of curves
    // for the geometric ones. Points and curves are reused between rows, so moving one changes the
    // residuals of several constraints.
    Rows() {
        auto& h =
            s.Add(new ParHolder(mdt_Point, {{0.3, -0.2}, {2.1, 1.4}, {-1.2, 2.5}, {1.7, -2.2}, {0.9, 0.8}}));
        ParPoint *a = Pt(h, 0), *b = Pt(h, 1), *c = Pt(h, 2), *d = Pt(h, 3), *e = Pt(h, 4);
        // The direction has unit length, since 0.36 + 0.64 = 1.
        MbDirection dir(0.6, 0.8);
        MbCartPoint pt(1, 2);
        Add("CoAuxDelta", new CoAuxDelta(*a->x, *b->y, 0.5));
        Add("CoAuxLength", new CoAuxLength(*a, *b));
        Add("CoAuxEqualLength", new CoAuxEqualLength(*a, *b, *c, *d));
        Add("CoAuxRadiusMore", new CoAuxRadiusMore(*a, *b, *c, 4));
        Add("CoAuxRadiusOnBisector", new CoAuxRadiusOnBisector(*a, *b, *c, *d));
        // The y of the fifth point, 0.8, is passed here as a lone coordinate and not as part of a
        // point; two rows further down use it the same way.
        Add("CoAuxRadiusEqualLength", new CoAuxRadiusEqualLength(*e->y, MbCartPoint(3, 3), *a));
        Add("CoAuxAngle0X", new CoAuxAngle0X(*a, *c));
        Add("CoAuxHelix", new CoAuxHelix(*a, *b, 0.4, 1.5, 0.3));
        Add("CoAuxAngle2Points", new CoAuxAngle2Points(*e->x, *b, *d));
        Add("CoAuxAngle3Points", new CoAuxAngle3Points(*c, *d, MbCartPoint(0.5, 0.5)));
        Add("CoAuxPointOnLineSeg", new CoAuxPointOnLineSeg(*a, *b, *c));
        Add("CoAuxPointOnFixedLine", new CoAuxPointOnFixedLine(*c, *d, dir, false));
        Add("CoAuxPointOnLine", new CoAuxPointOnLine(*e, pt, *c, true, true));
        Add("CoAuxPointOnFixedCircle", new CoAuxPointOnFixedCircle(*a, MbCartPoint(-1, -1), 2.0));
        Add("CoAuxFixedCentreCircle", new CoAuxFixedCentreCircle(*b, *e->y, *c));
        Add("CoAuxPointOnCircle", new CoAuxPointOnCircle(*d, *e->y, *a));
        Add("CoAuxWeightCentre", new CoAuxWeightCentre(*a->x, *b->y));

        auto& seg1 = s.Seg({0.2, -0.3}, {2.9, 1.1});
        auto& seg2 = s.Seg({-1.3, 2.2}, {0.7, -1.6});
        auto& line1 = s.Line(0.4, 0.8);
        auto& line2 = s.Line(1.9, -0.5);
        auto& circle = s.Circle({0.5, 0.3}, 1.2);
        auto& circle2 = s.Circle({3.1, 1.4}, 1.6);
        auto& arc = s.Arc({0, 0}, 4, 0.5, 2.5);
        auto& ellipse = s.Ellipse(2, 1, {-0.2, 0.1}, 0.3);
        // The two splines face each other: the points of this one rise to 2.2 at most, those of
        // the next sink to 2.9 at least, which leaves a narrow gap between them for the tangency
        // of the pair.
        auto& bump = s.Spline({{-3, 0}, {-1, 2}, {1, 2.2}, {3, 0}});
        auto& bowl = s.Spline({{-3, 4.5}, {-1, 3}, {1, 2.9}, {3, 4}});
        auto& top = s.Seg({-3, 3.2}, {3, 3.0});
        Add("CoHorizontal", new CoHorizontal(seg1));
        Add("CoVertical", new CoVertical(line1));
        Add("CoParallel", new CoParallel(seg1, seg2));
        Add("CoPerpendicular", new CoPerpendicular(line1, seg2));
        Add("CoColinear", new CoColinear(seg1, seg2, 1));
        Add("CoPointSymmetry", new CoPointSymmetry(seg1, *Pt(seg2, 0), *Pt(seg2, 1), 1));
        Add("CoAngleSymmetry", new CoAngleSymmetry(seg1, Scene::Coord(line1, 0), Scene::Coord(line2, 0)));
        Add("CoEqualLength", new CoEqualLength(seg1, seg2));
        Add("CoCurveOnEdge", new CoCurveOnEdge(circle, seg1));
        Add("Tangent/line-circle", new CoTangent2Curves(line1, circle));
        Add("Tangent/segment-arc", new CoTangent2Curves(seg2, arc));
        Add("Tangent/circle-circle", new CoTangent2Curves(circle, circle2));
        Add("Tangent/line-ellipse", new CoTangent2Curves(line1, ellipse));
        Add("Tangent/segment-ellipse", new CoTangent2Curves(top, ellipse));
        Add("Tangent/circle-ellipse", new CoTangent2Curves(circle2, ellipse));
        Add("Tangent/line-spline", new CoTangent2Curves(line2, bump));
        Add("Tangent/segment-spline", new CoTangent2Curves(top, bump));
        Add("Tangent/circle-spline", new CoTangent2Curves(circle, bowl));
        Add("Tangent/spline-spline", new CoTangent2Curves(bump, bowl));
        // Sized last, when the scene has its full number of coordinates; taken earlier, the array
        // would be too short for the curves added after it.
        derivs.assign(s.N(), 0.0);
    }
    // Name and constraint are added together, so the same index finds both, and the label of a row
    // is always its own. The row takes ownership of the constraint.
    void Add(const char* name, Constraint* k) {
        names.emplace_back(name);
        rows.emplace_back(k);
    }

    // Declared before the rows, so that it is destroyed after the constraints, which refer to its
    // points and curves.
    Scene s;
    std::vector<std::string> names;
    std::vector<std::unique_ptr<Constraint>> rows;
    std::vector<double> derivs;
};

// Built at the first call and kept for all the rows. That call comes before the allocation count
// is read, so building the scene never counts as an allocation of a constraint.
Rows& Shared() {
    static Rows rows;
    return rows;
}

// Must equal the number of Add calls: 17 auxiliary rows, 9 geometric ones and 10 tangency pairs.
// The range is registered before main, when the scene does not exist yet, so the number cannot be
// taken from it. With a smaller number the last rows would go unmeasured without a message; a
// larger one ends in "no such row".
constexpr int kRows = 36;

// Row i of the scene, labelled with its class or pair.
void BM_CalculateDerives(benchmark::State& state) {
    Rows& rows = Shared();
    const std::size_t i = std::size_t(state.range(0));
    if (i >= rows.rows.size()) {
        state.SkipWithError("no such row");
        return;
    }
    // The label is set before the count starts, so the memory for its string is not charged to the
    // constraint.
    state.SetLabel(rows.names[i]);
    Constraint& k = *rows.rows[i];
    double residual = 0;
    int maxIndex = -1;
    // A trial evaluation finds a row that gives no equation in this scene, and it also keeps
    // anything allocated only at the first call out of the count. The curve-on-edge constraint is
    // exempt: for it, a false result is not reported as an error.
    if (!k.CalculateDerives(rows.derivs.data(), residual, maxIndex) && k.GetConstrType() != cot_CurveOnEdge)
        state.SkipWithError("the constraint gives no equation here");
    const long before = AllocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(k.CalculateDerives(rows.derivs.data(), residual, maxIndex));
        benchmark::DoNotOptimize(residual);
    }
    // The difference covers the whole loop, so the quotient is an average: one allocation in every
    // second evaluation would show as 0.5.
    state.counters["allocs"] = double(AllocationCount() - before) / double(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
// Both ends of DenseRange are included, hence the minus one: the rows 0 to 35 become 36 separate
// benchmarks.
BENCHMARK(BM_CalculateDerives)->DenseRange(0, kRows - 1);

} // namespace
