// The direction, symmetry, equal-length and curve-on-edge constraints on the
// drawing's parametric curves, the rigid-group builders, and the streams of
// the geometric family.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "drawing/constraints/aux_constraints.h"
#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/geo_constraints.h"
#include "drawing/constraints/tangent_constraint.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/drawing/constraints/equation_check.h"
#include "tests/drawing/constraints/geo_scene.h"

namespace geo_constraints_test {

using namespace constraints_test;

namespace {

constexpr double kPi = 3.14159265358979323846;

MbCartPoint Polar(double angle, double r = 1.0) { return {r * std::cos(angle), r * std::sin(angle)}; }

// The first segment made in the scene owns solver indices 0 to 3, in the order x1, y1, x2, y2, so
// its cells can be checked by number. The horizontal residual is y2 - y1, which gives -1 in cell
// 1, 1 in cell 3 and nothing for the x coordinates.
TEST(Directions, HorizontalAndVertical) {
    Scene s;
    auto& leftwards = s.Seg({4, 1}, {0, 1});
    auto& steep = s.Seg({0, 0}, {0.00005, 3});
    auto& horizontalLine = s.Line(kPi / 2, 0);
    auto& verticalLine = s.Line(0, 2);
    CoHorizontal h(leftwards);
    Cells r = Eval(h, s.N());
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.residual, 0.0);
    EXPECT_EQ(r.d[1], -1.0);
    EXPECT_EQ(r.d[3], 1.0);
    EXPECT_EQ(r.d[0], 0.0);
    EXPECT_EQ(r.maxIndex, 3);
    // The segment goes 0.00005 across and 3 up. That is too near vertical for the horizontal
    // equation, which refuses it, while the vertical one still evaluates.
    EXPECT_FALSE(Eval(*std::make_unique<CoHorizontal>(steep), s.N()).ok);
    EXPECT_TRUE(Eval(*std::make_unique<CoVertical>(steep), s.N()).ok);
    // A line is given by the angle of its normal and its distance, so an angle of pi/2 is a
    // horizontal line and 0 a vertical one. The residual is then an angle: 0 when the direction
    // fits and a quarter turn when it is the other one.
    for (auto [k, expected] : {std::pair<Constraint*, double>{new CoHorizontal(horizontalLine), 0.0},
                               {new CoVertical(verticalLine), 0.0},
                               {new CoVertical(horizontalLine), kPi / 2},
                               {new CoHorizontal(verticalLine), kPi / 2}}) {
        // The table holds bare pointers made with new; each is taken over here and freed at the
        // end of its turn.
        std::unique_ptr<Constraint> owned(k);
        r = Eval(*k, s.N());
        ASSERT_TRUE(r.ok);
        // pi/2 and -pi/2 are the same direction.
        EXPECT_NEAR(std::fabs(r.residual), expected, 1e-12);
        EXPECT_EQ(Used(*k).size(), 1u);
    }
    EXPECT_EQ(Used(h), (std::vector<ParCoord*>{&Scene::Coord(leftwards, 1), &Scene::Coord(leftwards, 3)}));
}

// Angle differences are folded by half turns, so opposite senses count as parallel. For 0 and 100
// degrees the difference is -100; adding 180 gives the parallel residual 80, and adding 90 gives
// the perpendicular residual -10. A line takes part with its normal turned by pi/2: 0.3 + pi/2 is
// about 1.87, past the quarter turn, so pi is taken off. The order of the arguments matters too,
// since a segment followed by a line gives no equation.
TEST(Directions, ParallelPerpendicularAndTheirFold) {
    Scene s;
    auto& at0 = s.Seg({0, 0}, {2, 0});
    auto& at100 = s.Seg({1, 1}, MbCartPoint(1, 1) + MbVector(Polar(100 * kPi / 180, 3)));
    auto& backwards = s.Seg({5, 3}, {1, 3});
    auto& tiny = s.Seg({0, 0}, {0.0005, 0.0005});
    auto& line = s.Line(0.3, 1);
    const struct {
        const char* what;
        std::unique_ptr<Constraint> k;
        bool ok;
        double residual;
    } table[] = {
        {"0 and 100 degrees", std::make_unique<CoParallel>(at0, at100), true, 80 * kPi / 180},
        {"opposite senses", std::make_unique<CoParallel>(at0, backwards), true, 0},
        {"perpendicular, 0 and 100", std::make_unique<CoPerpendicular>(at0, at100), true, -10 * kPi / 180},
        {"short segment", std::make_unique<CoParallel>(at0, tiny), false, 0},
        {"short segment, perpendicular", std::make_unique<CoPerpendicular>(tiny, at0), false, 0},
        {"a line against a segment", std::make_unique<CoParallel>(line, at0), true, 0.3 + kPi / 2 - kPi},
        {"a line's normal along a segment", std::make_unique<CoPerpendicular>(line, at0), true, 0.3},
        {"segment then line is not handled", std::make_unique<CoParallel>(at0, line), false, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        const Cells r = Eval(*row.k, s.N());
        // A refused row is checked for the refusal alone; the residual listed for it in the table
        // is just a filler.
        ASSERT_EQ(r.ok, row.ok);
        if (row.ok) {
            EXPECT_NEAR(r.residual, row.residual, 1e-12);
        }
    }
}

// The selector picks which of two conditions the constraint states, and its meaning depends on the
// first curve. With a segment first, selector 1 measures the second segment's midpoint against the
// base, so a crossing segment still gives 0. With a line first, selectors 0 and 1 take the two
// ends of the segment: y = -3 and y = 3 against the line y = 0. Two lines with selector 1 compare
// distances, 0 - 2 = -2.
TEST(Directions, ColinearSelectors) {
    Scene s;
    auto& base = s.Seg({0, 0}, {4, 0});
    auto& crossing = s.Seg({1, -3}, {3, 3}); // midpoint (2, 0) on the base line
    auto& line = s.Line(kPi / 2, 0);         // y = 0
    auto& other = s.Line(kPi / 2, 2);
    EXPECT_NEAR(Eval(*std::make_unique<CoColinear>(base, crossing, 1), s.N()).residual, 0, 1e-12);
    EXPECT_NE(Eval(*std::make_unique<CoColinear>(base, crossing, 0), s.N()).residual, 0);
    EXPECT_NEAR(Eval(*std::make_unique<CoColinear>(line, other, 1), s.N()).residual, -2, 1e-12);
    EXPECT_NEAR(Eval(*std::make_unique<CoColinear>(line, crossing, 0), s.N()).residual, -3, 1e-12);
    EXPECT_NEAR(Eval(*std::make_unique<CoColinear>(line, crossing, 1), s.N()).residual, 3, 1e-12);
    CoColinear a(base, crossing, 1), b(crossing, base, 1), c(base, crossing, 0);
    // The second argument of IsEqual allows the two curves to be swapped; a different selector is
    // unequal either way.
    EXPECT_TRUE(a.IsEqual(b, true));
    EXPECT_FALSE(a.IsEqual(b, false));
    EXPECT_FALSE(a.IsEqual(c, true));
    EXPECT_TRUE(a.IsObjectUsed(crossing));
    EXPECT_FALSE(a.IsObjectUsed(line));
}

TEST(Symmetry, WorkedExamples) {
    Scene s;
    auto& axis = s.Seg({0, 0}, {2, 0});
    auto& pts = s.Seg({1, 1}, {1, -1});
    ParPoint *p1 = Pt(pts, 0), *p2 = Pt(pts, 1);
    // Selector 0 asks that the line joining the points be perpendicular to the axis, selector 1
    // that their midpoint lie on it. The points (1, 1) and (1, -1) about the x axis meet both.
    for (unsigned char sel : {0, 1}) {
        CoPointSymmetry k(axis, *p1, *p2, sel);
        const Cells r = Eval(k, s.N());
        ASSERT_TRUE(r.ok);
        EXPECT_NEAR(r.residual, 0, 1e-12);
    }
    // Coincident points: no perpendicular, but the midpoint rule holds.
    auto& same = s.Seg({1, 0}, {1, 0.0000001});
    EXPECT_FALSE(Eval(*std::make_unique<CoPointSymmetry>(axis, *Pt(same, 0), *Pt(same, 1), 0), s.N()).ok);
    const Cells mid = Eval(*std::make_unique<CoPointSymmetry>(axis, *Pt(same, 0), *Pt(same, 0), 1), s.N());
    EXPECT_TRUE(mid.ok);
    EXPECT_NEAR(mid.residual, 0, 1e-12);
    // Angles of 30 and -30 degrees about the x axis.
    auto& unit = s.Seg({0, 0}, {1, 0});
    // Two coordinates of `pts` are borrowed as angles, which moves its first point to (pi/6,
    // -pi/6). Symmetry of the points no longer holds from here on, so the later checks on them
    // only compare and list references and evaluate nothing.
    ParCoord& a1 = s.Coord(pts, 0);
    ParCoord& a2 = s.Coord(pts, 1);
    a1.SetValue(kPi / 6);
    a2.SetValue(-kPi / 6);
    CoAngleSymmetry angles(unit, a1, a2);
    const Cells r = Eval(angles, s.N());
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.residual, 0, 1e-12);
    EXPECT_TRUE(angles.IsEqual(CoAngleSymmetry(unit, a2, a1), true));
    EXPECT_FALSE(angles.IsEqual(CoAngleSymmetry(unit, a2, a1), false));
    // `axis` and `unit` lie on the same line with the same direction, yet the constraints differ:
    // the reference to the object is compared, not its geometry.
    EXPECT_FALSE(angles.IsEqual(CoAngleSymmetry(axis, a1, a2), true));
    CoPointSymmetry ps(axis, *p1, *p2, 0);
    EXPECT_TRUE(ps.IsEqual(CoPointSymmetry(axis, *p2, *p1, 0), true));
    EXPECT_FALSE(ps.IsEqual(CoPointSymmetry(axis, *p2, *p1, 0), false));
    EXPECT_FALSE(ps.IsEqual(CoPointSymmetry(axis, *p1, *p2, 1), true));
    EXPECT_TRUE(ps.IsPointUsed(*p2));
    EXPECT_TRUE(ps.IsObjectUsed(axis));
    EXPECT_FALSE(ps.IsObjectUsed(pts));
    // Four coordinates of the axis and two for each of the points.
    EXPECT_EQ(Used(ps).size(), 8u);
}

// The residual is the first length minus the second: 2 - 5 = -3. The slanted segment gets plain
// derivatives, 3/5 and -4/5. The vertical one gets -1.1 and 0.9 in its y cells where the
// derivatives are -1 and 1, so each is 0.1 lower; central differences would not agree with these
// cells. A segment 0.00005 long is refused.
TEST(EqualLength, AxisParallelWeightsAndDegenerateSegments) {
    Scene s;
    auto& vertical = s.Seg({0, 0}, {0, 2});
    auto& slanted = s.Seg({1, 1}, {4, 5});
    auto& tiny = s.Seg({0, 0}, {0.00005, 0});
    CoEqualLength k(vertical, slanted);
    const Cells r = Eval(k, s.N());
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.residual, -3, 1e-12);
    EXPECT_EQ(r.d[0], 0.0);
    EXPECT_EQ(r.d[2], 0.0);
    EXPECT_NEAR(r.d[1], -1.1, 1e-12);
    EXPECT_NEAR(r.d[3], 0.9, 1e-12);
    EXPECT_NEAR(r.d[4], 0.6, 1e-12);
    EXPECT_NEAR(r.d[7], -0.8, 1e-12);
    EXPECT_FALSE(Eval(*std::make_unique<CoEqualLength>(slanted, tiny), s.N()).ok);
}

TEST(CurveOnEdge, NeverGivesAnEquation) {
    Scene s;
    auto& seg = s.Seg({0, 0}, {1, 0});
    auto& circle = s.Circle({0, 0}, 1);
    auto& arc = s.Arc({0, 0}, 1, 0, 1);
    for (TaCurve* c :
         {static_cast<TaCurve*>(&seg), static_cast<TaCurve*>(&circle), static_cast<TaCurve*>(&arc)}) {
        CoCurveOnEdge k(*c, seg);
        const Cells r = Eval(k, s.N());
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.residual, 0.0);
        // -99 is the starting value in Cells, so the evaluation left the index as it found it.
        EXPECT_EQ(r.maxIndex, -99);
    }
    // Its coordinates are the curves' tangency coordinates.
    CoCurveOnEdge k(circle, seg);
    // Four coordinates come from the segment and three from the circle.
    EXPECT_EQ(Used(k).size(), 7u);
}

// The curves are inclined, so that no special case for axis-parallel or degenerate input comes
// into play. Segments `a` and `b` are almost perpendicular, about 89.65 degrees apart, which is
// close to where the parallel residual folds over; the step of 1e-6 is far too small to cross it.
// Take care when changing their points, since a difference taken across the fold would be
// meaningless.
TEST(GeoConstraints, CellsAgreeWithCentralDifferences) {
    Scene s;
    auto& a = s.Seg({0.2, -0.3}, {2.9, 1.1});
    auto& b = s.Seg({-1.3, 2.2}, {0.7, -1.6});
    auto& line = s.Line(0.4, 0.8);
    auto& line2 = s.Line(1.9, -0.5);
    ParCoord& t1 = s.Coord(line, 0);
    ParCoord& t2 = s.Coord(line2, 0);
    std::vector<std::unique_ptr<Constraint>> ks;
    ks.emplace_back(new CoParallel(a, b));
    ks.emplace_back(new CoPerpendicular(a, b));
    ks.emplace_back(new CoParallel(line, a));
    ks.emplace_back(new CoPerpendicular(line, b));
    ks.emplace_back(new CoPerpendicular(line, line2));
    ks.emplace_back(new CoColinear(a, b, 1));
    ks.emplace_back(new CoColinear(line, b, 0));
    ks.emplace_back(new CoColinear(line, b, 1));
    ks.emplace_back(new CoColinear(line, line2, 1));
    ks.emplace_back(new CoPointSymmetry(a, *Pt(b, 0), *Pt(b, 1), 0));
    ks.emplace_back(new CoPointSymmetry(a, *Pt(b, 0), *Pt(b, 1), 1));
    ks.emplace_back(new CoAngleSymmetry(b, t1, t2));
    ks.emplace_back(new CoEqualLength(a, b));
    ks.emplace_back(new CoHorizontal(line));
    for (auto& k : ks) ExpectCellsAreDifferences(*k, s.N());
}

// Two ways of having nothing to compute must both end in a plain refusal: curves of a kind that
// the constraint does not handle, and objects fresh from the stream registry whose references are
// not yet set. The latter must also list no coordinates, equal themselves and deny using any
// object or point.
TEST(GeoConstraints, MissingReferencesAndOtherKindsAnswerFalse) {
    Scene s;
    auto& circle = s.Circle({0, 0}, 1);
    auto& seg = s.Seg({0, 0}, {1, 1});
    MdGeoPolyline plain(PlainPolyline(), kSegStyle);
    std::vector<std::unique_ptr<Constraint>> ks;
    ks.emplace_back(new CoHorizontal(circle));
    ks.emplace_back(new CoVertical(plain));
    ks.emplace_back(new CoParallel(circle, seg));
    ks.emplace_back(new CoColinear(seg, circle, 1));
    ks.emplace_back(new CoPointSymmetry(circle, *Pt(seg, 0), *Pt(seg, 1), 1));
    ks.emplace_back(new CoEqualLength(seg, plain));
    for (auto& k : ks) EXPECT_FALSE(Eval(*k, s.N()).ok) << k->GetConstrType();
    for (const char* name : {"CoHorizontal", "CoParallel", "CoColinear", "CoPointSymmetry", "CoAngleSymmetry",
                             "CoEqualLength", "CoCurveOnEdge", "CoTangent2Curves"}) {
        std::unique_ptr<Constraint> made = MadeForReading(name);
        ASSERT_NE(made, nullptr);
        Constraint& k = *made;
        // Four cells are enough for any made object, because without references there is no solver
        // index to write to.
        EXPECT_FALSE(Eval(k, 4).ok) << name;
        EXPECT_TRUE(Used(k).empty()) << name;
        EXPECT_TRUE(k.IsEqual(k, false)) << name;
        EXPECT_FALSE(k.IsObjectUsed(seg)) << name;
        EXPECT_FALSE(k.IsPointUsed(*Pt(seg, 0))) << name;
    }
}

TEST(GeoConstraints, RegisteredUnderTheirNames) {
    // The type numbers are spelled out instead of taken from the enumeration, so renumbering it
    // makes this test fail.
    const std::pair<const char*, uint16_t> classes[] = {
        {"CoHorizontal", 15},  {"CoVertical", 16},      {"CoParallel", 17},      {"CoPerpendicular", 18},
        {"CoColinear", 19},    {"CoPointSymmetry", 20}, {"CoAngleSymmetry", 21}, {"CoEqualLength", 22},
        {"CoCurveOnEdge", 14}, {"CoTangent2Curves", 13}};
    for (auto [name, type] : classes) {
        std::unique_ptr<Constraint> k = MadeForReading(name);
        ASSERT_NE(k, nullptr) << name;
        EXPECT_EQ(k->GetConstrType(), type) << name;
    }
}

// The copy refers to the same curves as the original, so the pointer itself is compared. Flags and
// the two parameters are carried over.
TEST(GeoConstraints, DuplicateIsShallowAndKeepsFlagBits) {
    Scene s;
    auto& a = s.Seg({0, 0}, {1, 0});
    auto& b = s.Seg({0, 1}, {1, 2});
    CoTangent2Curves k(a, b);
    k.SetOwnMade(true);
    k.SetParams(0.25, 0.75);
    std::unique_ptr<Constraint> copy(k.Duplicate());
    EXPECT_EQ(copy->GetFlags(), Constraint::kOwnMade);
    EXPECT_TRUE(copy->IsEqual(k, false));
    auto& t = static_cast<CoTangent2Curves&>(*copy);
    EXPECT_EQ(t.GetCurve1(), &a);
    EXPECT_EQ(t.GetParam2(), 0.75);
    // Parameters are not compared.
    EXPECT_TRUE(k.IsEqual(CoTangent2Curves(a, b), false));
}

// The overload with three points appends five constraints: an angle, three lengths and a fixed
// coordinate. The one with a coordinate in second place appends four: an angle, a length and two
// fixed coordinates. Only the fixed coordinates lack the auxiliary flag.
TEST(RigidGroups, BuildersAppendTheirConstraintsInOrder) {
    Pool pool;
    ParPoint &p0 = pool.P(0, 0), &p1 = pool.P(0, -2), &p2 = pool.P(3, 4);
    ParCoord &c = pool.C(1), &c1 = pool.C(2);
    RPArray<Constraint> out;
    AddRigidGroup(out, p0, p1, p2, c);
    AddRigidGroup(out, p0, c, p2, c1);
    ASSERT_EQ(out.Count(), 9u);
    const uint16_t types[] = {cot_AuxAngle0X, cot_AuxLength,       cot_AuxLength,
                              cot_AuxLength,  cot_FixedCoordinate, cot_AuxAngle0X,
                              cot_AuxLength,  cot_FixedCoordinate, cot_FixedCoordinate};
    for (uint32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(out[i]->GetConstrType(), types[i]) << i;
        EXPECT_EQ(out[i]->GetFlags(), types[i] == cot_FixedCoordinate ? 0 : Constraint::kAuxiliary) << i;
        // Every equation holds where the points are.
        EXPECT_NEAR(Eval(*out[i], pool.Count()).residual, 0.0, 1e-12) << i;
    }
    // From p0 straight down to p1 the angle is 3*pi/2 and not -pi/2, so angles are kept without a
    // negative sign. The last length spans p1 (0, -2) to p2 (3, 4), hence 3 across and 6 up.
    EXPECT_NEAR(static_cast<CoAuxAngle0X*>(out[0])->GetAngle(), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(static_cast<CoAuxLength*>(out[3])->GetLength(), std::hypot(3, 6), 1e-12);
    EXPECT_EQ(out[8]->IsOnlyOneCoord(), &c1);
    // The builders leave the test to free what they appended.
    for (Constraint* k : out) delete k;
}

// Rows are matched by coordinate index and compared by what they compute, so a reference restored
// to the wrong object shows up as a different residual or cell. The second writing comes after the
// evaluations, which may move stored spline parameters; for that reason only its size is compared.
TEST(GeoConstraints, SampleViewRoundTripKeepsEveryRow) {
    SampleView view;
    FillGeoConstraints(view);
    FillAuxConstraints(view);
    const std::vector<uint8_t> bytes = Bytes([&](writer& out) { view.Write(out); });
    SampleView back;
    FromBytes(bytes, [&](reader& in) {
        back.Read(in);
        EXPECT_TRUE(in.good());
    });
    // Equal counts are required before the loop: the same index is used in both models, and both
    // cell arrays must have the same length.
    ASSERT_EQ(back.model->Count(), view.model->Count());
    ASSERT_EQ(back.objects.size(), view.objects.size());
    for (uint32_t i = 0; i < view.model->Count(); ++i) {
        Constraint* k = view.model->GetCoord(i)->GetConstraint();
        Constraint* r = back.model->GetCoord(i)->GetConstraint();
        // A coordinate may carry no row, but then it must carry none in both models.
        ASSERT_EQ(k == nullptr, r == nullptr) << i;
        if (!k) continue;
        EXPECT_EQ(k->GetConstrType(), r->GetConstrType()) << i;
        const Cells a = Eval(*k, view.model->Count()), b = Eval(*r, back.model->Count());
        EXPECT_EQ(a.ok, b.ok) << i << " type " << k->GetConstrType();
        EXPECT_NEAR(a.residual, b.residual, 1e-9) << i << " type " << k->GetConstrType();
        for (std::size_t j = 0; j < a.d.size(); ++j) EXPECT_NEAR(a.d[j], b.d[j], 1e-9) << i << " cell " << j;
    }
    // Evaluated twice the same way: nothing in them drifts between calls but
    // the stored spline parameters.
    EXPECT_EQ(Bytes([&](writer& out) { back.Write(out); }).size(), bytes.size());
}

} // namespace

}  // namespace geo_constraints_test
