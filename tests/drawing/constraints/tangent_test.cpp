// The tangency of two curves: the dispatch, the pairs of lines, segments,
// circles and arcs with their shared-point rules, and the ellipse and spline
// pairs that choose a touching parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/tangent_constraint.h"
#include "drawing/model/abstract_view.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/drawing/constraints/equation_check.h"
#include "tests/drawing/constraints/geo_scene.h"

namespace tangent_test {

using namespace constraints_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Builds a new constraint for each call, so a touching parameter chosen by one evaluation never
// carries over to the next. The cell count is read here, after the curves were added, because
// cells are addressed by the coordinates' registered indices.
Cells Tangency(Scene& s, TaCurve& c1, TaCurve& c2) {
    CoTangent2Curves k(c1, c2);
    return Eval(k, s.N());
}

// A view that holds a parametric model.
class ModelView : public MdAbstractView {
public:
    ParamModel* GetParamModel() override { return model; }
    // Borrowed, not owned. It stays null until a test points it at the scene's model.
    ParamModel* model = nullptr;
};

// Order matters in the dispatch: a line or segment goes before a circle, and a circle given first
// with a segment, or an arc given first with a circle, is refused. The residual is a distance less
// the radii. The x axis passes through the centre of the unit circle, so that row gives 0 - 1 =
// -1.
TEST(Tangency, LinesSegmentsCirclesAndArcs) {
    Scene s;
    auto& xAxis = s.Line(kPi / 2, 0);
    auto& above = s.Circle({0, 2}, 2);
    auto& below = s.Circle({0, -2}, 2);
    auto& small = s.Circle({0, 0}, 1);
    auto& outer = s.Circle({3, 0}, 2);
    auto& inner = s.Circle({1, 0}, 2);
    auto& twin = s.Circle({0, 1}, 2);
    // The centres are 1 apart and both radii are 2. The inner rule gives 1 - |2 - 2| = 1, where
    // the outer rule would give 1 - (2 + 2) = -3, so the expected value tells the two apart.
    auto& twin2 = s.Circle({1, 1}, 2);
    auto& seg = s.Seg({-5, 4}, {5, 4});
    auto& arc = s.Arc({0, 0}, 4, 0.5, 2.5);
    const struct {
        const char* what;
        TaCurve& c1;
        TaCurve& c2;
        bool ok;
        double residual;
    } table[] = {
        {"line and circle above", xAxis, above, true, 0},
        {"line and circle below", xAxis, below, true, 0},
        {"line and a circle it cuts", xAxis, small, true, -1},
        {"outer touching", small, outer, true, 0},
        {"inner touching", small, inner, true, 0},
        {"equal radii take the inner rule", twin, twin2, true, 1},
        {"segment over a circle", seg, above, true, 0},
        {"segment over an arc's circle", seg, arc, true, 0},
        {"a circle first and a segment second", above, seg, false, 0},
        {"line second", seg, xAxis, false, 0},
        {"an arc first and a circle second", arc, above, false, 0},
    };
    // The residual is compared only for accepted pairs; the 0 in a refused row is not checked.
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const Cells r = Tangency(s, row.c1, row.c2);
        ASSERT_EQ(r.ok, row.ok);
        if (row.ok) {
            EXPECT_NEAR(r.residual, row.residual, 1e-12);
        }
    }
}

TEST(Tangency, RadiusIsMadePositiveAndChecked) {
    Scene s;
    auto& line = s.Line(kPi / 2, 0);
    auto& circle = s.Circle({0, 2}, 2);
    ParCoord& r = Scene::Coord(circle, 2);
    r.SetValue(-2);
    Cells c = Tangency(s, line, circle);
    ASSERT_TRUE(c.ok);
    // The evaluation writes the corrected sign back into the coordinate itself, so the circle
    // keeps radius 2 afterwards.
    EXPECT_EQ(r.GetValue(), 2);
    EXPECT_NEAR(c.residual, 0, 1e-12);
    r.SetValue(-0.00001); // below minRadius: made positive, then false
    EXPECT_FALSE(Tangency(s, line, circle).ok);
    EXPECT_EQ(r.GetValue(), 0.00001);
}

// With coinciding centres there is no direction from one to the other, so no derivatives can be
// formed. The residual is the bare distance 0; had the radii been taken off by the inner rule it
// would be 0 - |1 - 3| = -2.
TEST(Tangency, ConcentricCirclesWriteTheDistanceThenFail) {
    Scene s;
    auto& a = s.Circle({1, 1}, 1);
    auto& b = s.Circle({1, 1}, 3);
    const Cells c = Tangency(s, a, b);
    EXPECT_FALSE(c.ok);
    EXPECT_EQ(c.residual, 0.0);
    for (double d : c.d) EXPECT_EQ(d, 0.0);
}

TEST(Tangency, SharedPointsUseThePerpendicularOrParallelRule) {
    Scene s;
    auto& arc = s.Arc({0, 0}, 2, -1, 0); // ends at (2, 0)
    auto& seg = s.Seg({2, 0}, {3, 1});
    ParPoint* end = arc.GetOrCreateParPoint(2, nullptr);
    ASSERT_NE(end, nullptr);
    // From here both curves hold the same coordinate objects, which is what selects the
    // shared-point rule; equal numbers alone would not. The segment's former coordinates are
    // registered, so they lose their owner but live on until the model goes.
    Pt(seg, 0)->ReplaceCoords(*end->x, *end->y, seg);
    // E -> S against S -> C turned a quarter: -pi/4, not the distance rule.
    Cells c = Tangency(s, seg, arc);
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(c.residual, -kPi / 4, 1e-12);
    // Two arcs sharing a point: the centres and the point in one line.
    auto& arc2 = s.Arc({3, 1}, std::hypot(2, 1), 2.5, 3.6);
    // The shared point does not lie on the second arc's circle, which the angle rule ignores. From
    // (0, 0) to (2, 0) the angle is 0, from (2, 0) to (3, 1) it is pi/4, hence a residual of
    // -pi/4.
    Pt(arc2, 1)->ReplaceCoords(*end->x, *end->y, arc2);
    c = Tangency(s, arc, arc2);
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(c.residual, -kPi / 4, 1e-12);
    // A circle holds a point only through the view's model.
    auto& circle = s.Circle({0, 0}, 2);
    auto& touching = s.Seg({2, 0}, {3, 1});
    // The start lies on the circle only by its numbers, so the distance rule still applies: the
    // line x - y = 2 is sqrt(2) from the centre, less the radius 2.
    EXPECT_NEAR(Tangency(s, touching, circle).residual, std::sqrt(2.0) - 2, 1e-12);
    ModelView view;
    view.model = &s.model;
    circle.SetOwner(&view);
    CoPointOnCurve on(*Pt(touching, 0), circle, false);
    // The row that carries the constraint need not belong to the point: coordinate 0 comes from
    // the first arc. The model is searched for a constraint naming this point and this circle, and
    // the coordinate keeps its own copy of it.
    s.model.GetCoord(0)->SetConstraint(&on);
    c = Tangency(s, touching, circle);
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(c.residual, -kPi / 4, 1e-12);
    // The view is declared after the scene and so is destroyed first; without this the circle
    // would be left with a dangling owner.
    circle.SetOwner(static_cast<MdObjOwner*>(nullptr));
}

TEST(Tangency, EllipsePairs) {
    Scene s;
    auto& ellipse = s.Ellipse(2, 1, {0, 0}, 0);
    auto& turned = s.Ellipse(2, 1, {0, 0}, kPi / 2);
    auto& y1 = s.Line(kPi / 2, 1);
    auto& yMinus1 = s.Line(kPi / 2, -1);
    auto& x1 = s.Line(0, 1);
    const std::size_t b = std::size_t(Scene::Coord(ellipse, 4).GetIndex());
    Cells c = Tangency(s, y1, ellipse);
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(c.residual, 0, 1e-12);
    EXPECT_NEAR(c.d[b], 1, 1e-12); // the point (0, 1)
    c = Tangency(s, yMinus1, ellipse);
    // An ellipse has two tangents parallel to the line, and the touching point must be the one on
    // the line's side. Taking (0, 1) here would give 1 - (-1) = 2 instead of 0.
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(c.residual, 0, 1e-12);
    EXPECT_NEAR(c.d[b], -1, 1e-12); // the opposite point (0, -1)
    // Turned by a quarter, the semi-axis of length 1 lies along x, so the line x = 1 touches at
    // (1, 0).
    EXPECT_NEAR(Tangency(s, x1, turned).residual, 0, 1e-12);
    // Semi-axes are made positive by the segment and circle pairs.
    auto& seg = s.Seg({-4, 1}, {4, 1});
    ParCoord& a = Scene::Coord(ellipse, 3);
    a.SetValue(-2);
    c = Tangency(s, seg, ellipse);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(a.GetValue(), 2);
    EXPECT_NEAR(c.residual, 0, 1e-12);
    auto& circle = s.Circle({4, 0}, 2);
    a.SetValue(-2);
    c = Tangency(s, circle, ellipse);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(a.GetValue(), 2);
    EXPECT_NEAR(c.residual, 0, 1e-9); // (2, 0) is on both
    // An elliptic arc counts as its ellipse; a degenerate axis gives false.
    Scene::Coord(ellipse, 4).SetValue(0.00001);
    EXPECT_FALSE(Tangency(s, y1, ellipse).ok);
}

TEST(Tangency, SplinePairs) {
    Scene s;
    auto& straight = s.Spline({{-3, 0}, {-1, 0}, {1, 0}, {3, 0}});
    auto& circle = s.Circle({0, 2}, 1);
    Cells c = Tangency(s, circle, straight);
    ASSERT_TRUE(c.ok);
    // The centre is 2 from the straight spline and the radius is 1, so the gap of 1 comes out
    // negative here.
    EXPECT_NEAR(c.residual, -1, 1e-9);
    // A segment on the spline's tangent line.
    auto& bump = s.Spline({{-3, 0}, {-1, 2}, {1, 2}, {3, 0}});
    auto& top = s.Seg({-1, 1.5}, {1, 1.5});
    c = Tangency(s, top, bump);
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(c.residual, 0, 1e-9);
    EXPECT_NEAR(c.d[std::size_t(Scene::Coord(top, 1).GetIndex())], 0.5, 1e-9); // m = (0, 1), lambda 1/2
    auto& line = s.Line(kPi / 2, 1.5);
    c = Tangency(s, line, bump);
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(c.residual, 0, 1e-9);
    // Two splines start from their nearest points and store the touching
    // parameters.
    auto& bowl = s.Spline({{-3, 4}, {-1, 2}, {1, 2}, {3, 4}});
    // The constraint is kept in a variable, unlike in the other pairs, because the parameters it
    // stores are examined between evaluations.
    CoTangent2Curves k(bump, bowl);
    EXPECT_EQ(k.GetParam1(), CoTangent2Curves::kUnset);
    c = Eval(k, s.N());
    ASSERT_TRUE(c.ok);
    // The bowl's lowest point is at (4 + 3*2 + 3*2 + 4) / 8 = 2.5 and the bump's highest at 1.5,
    // so the curves are 1 apart.
    EXPECT_NEAR(c.residual, 1, 1e-6);
    EXPECT_NE(k.GetParam1(), CoTangent2Curves::kUnset);
    EXPECT_NE(k.GetParam2(), CoTangent2Curves::kUnset);
    const double t1 = k.GetParam1();
    // A second evaluation begins from the stored parameters and must stay at the same touching
    // point rather than drift.
    c = Eval(k, s.N());
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(k.GetParam1(), t1, 1e-9);
    EXPECT_GE(c.maxIndex, 0);
}

TEST(Tangency, ControlPointsWithoutParametricPointsGetNoCells) {
    // The same spline twice, the second without control point 1's
    // parametric point: the same residual, the same cells for the points
    // both have, and none for the missing one (its coordinates are not
    // among the used ones).
    Scene s;
    auto& line = s.Line(kPi / 2, 2);
    auto& whole = s.Spline({{-3, 0}, {-1, 2}, {1, 2}, {3, 0}});
    auto& part = s.Spline({{-3, 0}, {-1, 2}, {1, 2}, {3, 0}}, 1);
    EXPECT_EQ(part.GetControlParPoint(1), nullptr);
    // Both splines are registered in the same model before either call, so the two results have
    // the same size and any index means the same coordinate in both.
    const Cells a = Tangency(s, line, whole);
    const Cells b = Tangency(s, line, part);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_NEAR(b.residual, a.residual, 1e-12);
    ASSERT_NE(a.d[std::size_t(Scene::Coord(whole, 2).GetIndex())], 0.0);
    for (int k : {0, 2, 3}) {
        const ParPoint& p = *whole.GetControlParPoint(k);
        const ParPoint& q = *part.GetControlParPoint(k);
        EXPECT_NEAR(b.d[std::size_t(q.x->GetIndex())], a.d[std::size_t(p.x->GetIndex())], 1e-12) << k;
        EXPECT_NEAR(b.d[std::size_t(q.y->GetIndex())], a.d[std::size_t(p.y->GetIndex())], 1e-12) << k;
    }
    // The row for the partial spline must refer to none of the whole spline's coordinates,
    // although the two have equal shapes.
    for (int k = 0; k < 4; ++k) {
        const ParPoint& p = *whole.GetControlParPoint(k);
        EXPECT_EQ(b.d[std::size_t(p.x->GetIndex())], 0.0);
        EXPECT_EQ(b.d[std::size_t(p.y->GetIndex())], 0.0);
    }
}

// The curves need not touch, since the cells are derivatives of the residual at whatever values
// the coordinates hold. The two circles, for example, have centres about 2.82 apart against a
// radius sum of 2.8.
TEST(Tangency, CellsAgreeWithCentralDifferencesWhereTheParameterIsHeld) {
    Scene s;
    auto& line = s.Line(0.4, -3);
    auto& circle = s.Circle({0.5, 0.3}, 1.2);
    auto& circle2 = s.Circle({3.1, 1.4}, 1.6);
    auto& seg = s.Seg({-3, 3}, {3, 3.5});
    auto& ellipse = s.Ellipse(2, 1, {-0.2, 0.1}, 0.3);
    auto& farCircle = s.Circle({5, 1}, 1.5);
    auto& bump = s.Spline({{-3, 0}, {-1, 2}, {1, 2.2}, {3, 0}});
    auto& bowl = s.Spline({{-3, 4.5}, {-1, 3}, {1, 2.9}, {3, 4}});
    auto& overCircle = s.Circle({0.3, 3.8}, 1.1);
    auto& tilted = s.Seg({-3, 3.2}, {3, 3.0});
    auto& flatLine = s.Line(1.5, 2.4);
    const std::pair<TaCurve*, TaCurve*> pairs[] = {
        {&line, &circle},     {&seg, &circle},        {&circle, &circle2}, {&line, &ellipse},
        {&seg, &ellipse},     {&farCircle, &ellipse}, {&flatLine, &bump},  {&tilted, &bump},
        {&overCircle, &bump}, {&bump, &bowl},
    };
    for (auto [c1, c2] : pairs) {
        // One constraint serves the whole comparison, so a parameter it has stored is available to
        // the later evaluations.
        CoTangent2Curves k(*c1, *c2);
        ExpectCellsAreDifferences(k, s.N(), 1e-4);
    }
}

TEST(Tangency, NonFiniteValuesNeverCrash) {
    // 1e300 is finite, but its square overflows to infinity, so it reaches the arithmetic by a
    // different way than the other two values.
    for (double v : {std::nan(""), double(INFINITY), 1e300}) {
        // A new scene for each value, because evaluation can rewrite coordinates such as a radius.
        Scene s;
        auto& line = s.Line(v, 1);
        auto& seg = s.Seg({0, 0}, {1, 1});
        auto& circle = s.Circle({0, 0}, 1);
        auto& ellipse = s.Ellipse(2, 1, {0, 0}, 0);
        auto& spline = s.Spline({{-3, 0}, {-1, 2}, {1, 2}, {3, 0}});
        auto& spline2 = s.Spline({{-3, 4}, {-1, 2}, {1, 2}, {3, 4}});
        Scene::Coord(seg, 2).SetValue(v);
        Scene::Coord(circle, 2).SetValue(v);
        Scene::Coord(ellipse, 2).SetValue(v);
        Scene::Coord(spline, 3).SetValue(v);
        TaCurve* curves[] = {&line, &seg, &circle, &ellipse, &spline, &spline2};
        // All 36 ordered pairs are tried, including refused orders and a curve with itself. The
        // results are dropped: returning at all is what is tested.
        for (TaCurve* a : curves)
            for (TaCurve* b : curves) (void)Tangency(s, *a, *b);
    }
}

} // namespace

}  // namespace tangent_test
