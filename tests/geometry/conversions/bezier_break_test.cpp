// Bezier <-> NURBS conversion and breaking at corners.
#include <cmath>
#include <numbers>

#include "geometry/curves/circle.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace bezier_break_test {

using namespace geotest;

namespace {

// The polynomial (t, t^3 - t^2) over [0, 2] as two Bezier segments: its
// joint is C2 with equal handles.
MbCartPoint Poly(double t) { return {t, t * t * t - t * t}; }
// Derivative of Poly by t, from which the handles are built.
MbVector PolyDer(double t) { return {1.0, 3 * t * t - 2 * t}; }

// Entries come in threes: handle before, point, handle after. A cubic Bezier segment over a unit
// interval leaves its end with three times the handle vector, hence the division by 3. For j = 1
// the point is (1, 0) and the derivative (1, 1), so the handles are (2/3, -1/3) and (4/3, 1/3).
SArray<MbCartPoint> PolyEntries() {
    SArray<MbCartPoint> e(9, 4);
    for (int j = 0; j <= 2; ++j) {
        const MbCartPoint p = Poly(j);
        const MbVector d = PolyDer(j) / 3.0;
        e.Add(p - d);
        e.Add(p);
        e.Add(p + d);
    }
    return e;
}

// One conversion with its expected outcome. For these open cubics the knot vector has four more
// values than there are control points, so points and knots must be changed together.
struct BezierCase {
    const char* name;
    SArray<MbCartPoint> entries;
    int points;
    std::vector<double> knots;
};

TEST(BezierToNurbs, KnotMultiplicityFollowsTheJoint) {
    // The less smooth the joint, the higher its knot multiplicity and the more control points
    // stay: a C2 joint gives a single knot and 5 points, a smooth joint with unequal handles a
    // double knot and 6, a handle lying on its point a triple knot and 7. In the ratio 2 case the
    // handles at (1, 0) are 0.5 and 1 long, so the second span is twice the first and the knots go
    // from 1 to 3.
    const BezierCase cases[] = {
        {"one segment", Pts({{0, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 0}, {3, 0}}), 4, {0, 0, 0, 0, 1, 1, 1, 1}},
        {"C2 joint", PolyEntries(), 5, {0, 0, 0, 0, 1, 2, 2, 2, 2}},
        {"smooth, ratio 2",
         Pts({{0, 0}, {0, 0}, {0, 1}, {0.5, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {3, 2}}),
         6,
         {0, 0, 0, 0, 1, 1, 3, 3, 3, 3}},
        {"handle on its point",
         Pts({{0, 0}, {0, 0}, {0, 1}, {1, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {3, 2}}),
         7,
         {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
    };
    for (const BezierCase& c : cases) {
        MbBezier bez(false, c.entries);
        MbNurbs n;
        ASSERT_TRUE(n.CreateNURBS4(bez)) << c.name;
        EXPECT_EQ(n.GetForm(), ncf_BezierCubic) << c.name;
        EXPECT_EQ(n.GetPointsCount(), c.points) << c.name;
        EXPECT_EQ(ToVector(n.GetKnots()), c.knots) << c.name;
        // The same shape: every Bezier segment point lies on the NURBS curve.
        for (int i = 0; i <= 40; ++i)
            EXPECT_LT(n.DistanceToPoint(PointAt(bez, bez.GetTMax() * i / 40)), 1e-9) << c.name << " " << i;
    }
    MbNurbs n;
    // Five entries do not form whole triples of handle, point and handle, so the conversion is
    // refused.
    EXPECT_FALSE(n.CreateNURBS4(MbBezier(false, Pts({{0, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 0}}))));
}

TEST(BezierToNurbs, C2JointReproducesThePolynomial) {
    MbBezier bez(false, PolyEntries());
    MbNurbs n;
    ASSERT_TRUE(n.CreateNURBS4(bez));
    // Compares at equal parameters and not just by shape. This works because both spans have
    // length 1, which makes the NURBS parameter the t of the polynomial.
    for (int i = 0; i <= 20; ++i) EXPECT_LT(PointAt(n, 0.1 * i).DistanceToPoint(Poly(0.1 * i)), 1e-12);
}

TEST(NurbsToBezier, RoundTripKeepsHandlesAtCornersAndSmoothJoints) {
    // Four points with their handles. (1, 0) is a smooth joint with handles 0.5 and 1 long; (3, 2)
    // is a corner, entered vertically and left horizontally.
    const SArray<MbCartPoint> entries = Pts(
        {{0, 0}, {0, 0}, {0, 1}, {0.5, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {4, 2}, {4, 3}, {5, 3}, {5, 3}});
    MbBezier bez(false, entries);
    MbNurbs n;
    ASSERT_TRUE(n.CreateNURBS4(bez));
    MbBezier back;
    ASSERT_TRUE(n.CreateBezier(back));
    ASSERT_EQ(back.GetPoints().Count(), entries.Count());
    // The first and last entries are skipped: they are the outer handles of an open curve and
    // shape no segment, so the NURBS curve cannot carry them back.
    for (uint32_t i = 1; i + 1 < entries.Count(); ++i)
        EXPECT_LT(back.GetPoints()[i].DistanceToPoint(entries[i]), 1e-9) << i;

    // Harder than the case above: the C2 joint is stored with 5 control points, while two Bezier
    // segments need 7, so the joint and its handles have to be computed again.
    MbNurbs c2;
    ASSERT_TRUE(c2.CreateNURBS4(MbBezier(false, PolyEntries())));
    ASSERT_TRUE(c2.CreateBezier(back));
    const SArray<MbCartPoint> poly = PolyEntries();
    for (uint32_t i = 1; i + 1 < poly.Count(); ++i)
        EXPECT_LT(back.GetPoints()[i].DistanceToPoint(poly[i]), 1e-9) << i;
}

TEST(NurbsToBezier, RefusesRationalClosedAndOtherOrders) {
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    MbNurbs exact;
    // An exact circle needs unequal weights, which a Bezier curve made of plain points cannot
    // express.
    ASSERT_TRUE(circle.Nurbs(exact, false));
    MbBezier bez(false, Pts({{0, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 0}, {3, 0}}));
    const MbBezier before(bez);
    EXPECT_FALSE(exact.CreateBezier(bez));
    EXPECT_TRUE(bez.IsSame(before));
    // Closed but otherwise a plain cubic, so the refusal comes from the closure; the next curve is
    // open and is refused for its order 2.
    EXPECT_FALSE(MbNurbs(4, Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true).CreateBezier(bez));
    EXPECT_FALSE(MbNurbs(2, Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), false).CreateBezier(bez));
}

// Builds an open cubic with unit weights on the caller's knots, so that a test can choose the
// multiplicity at a joint. The list must hold four more knots than there are points.
MbNurbs Cubic(const SArray<MbCartPoint>& pts, std::initializer_list<double> knots) {
    SArray<double> w(pts.Count(), 4);
    for (uint32_t i = 0; i < pts.Count(); ++i) w.Add(1.0);
    MbNurbs n;
    n.Init(4, false, pts, w, Vals(knots), ncf_Free);
    return n;
}

TEST(BreakCorners, CubicWithoutCornerIsOnePiece) {
    MbNurbs n = Cubic(Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), {0, 0, 0, 0, 1, 2, 2, 2, 2});
    PArray<MbCurve2D> out(0, 4, true);
    // False means that no break was found, not that the call failed: the array still receives the
    // whole curve as one piece.
    EXPECT_FALSE(n.BreakC0NURBS4(out, false));
    ASSERT_EQ(out.Count(), 1u);
    ASSERT_EQ(out[0]->IsA(), ct_Nurbs);
    EXPECT_EQ(out[0]->GetTMin(), 0.0);
    EXPECT_EQ(out[0]->GetTMax(), 5.0);
    // The piece runs over [0, 5] and the source over [0, 2], so the last two arguments map t to 2t
    // / 5. At t = 2.5 the piece is compared with the source at 1.
    EXPECT_LT(Gap(static_cast<MbNurbs&>(*out[0]), n, 0.0, 2.0 / 5.0), 1e-12);
}

TEST(BreakCorners, TripleKnotSplitsAtItsControlPoint) {
    // A knot of multiplicity 3 makes a cubic pass through a control point, here the fourth, (3,
    // 0). Both pieces therefore end on it.
    MbNurbs n = Cubic(Pts({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, 1}, {5, 1}, {6, 0}}),
                      {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2});
    PArray<MbCurve2D> out(0, 4, true);
    EXPECT_TRUE(n.BreakC0NURBS4(out, false));
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_PT(PointAt(*out[0], out[0]->GetTMax()), 3.0, 0.0, 1e-12);
    EXPECT_PT(PointAt(*out[1], out[1]->GetTMin()), 3.0, 0.0, 1e-12);

    PArray<MbCurve2D> any(0, 4, true);
    EXPECT_TRUE(n.BreakC0(any));
    EXPECT_EQ(any.Count(), 2u);
}

TEST(BreakCorners, StraightPiecesBecomeLineSegments) {
    // The first four control points lie on the x axis and the last four on x = 3, so both pieces
    // are straight and can be replaced by segments.
    MbNurbs n = Cubic(Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}),
                      {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2});
    PArray<MbCurve2D> out(0, 4, true);
    EXPECT_TRUE(n.BreakC0NURBS4(out, true));
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_EQ(out[0]->IsA(), ct_LineSegment);
    EXPECT_EQ(out[1]->IsA(), ct_LineSegment);
    EXPECT_PT(PointAt(*out[1], out[1]->GetTMax()), 3.0, 3.0, 0.0);

    // With order 2 the curve is its own control polygon. Both inner points are corners, so four
    // points give three segments.
    MbNurbs poly(2, Pts({{0, 0}, {1, 0}, {1, 1}, {2, 1}}), false);
    PArray<MbCurve2D> segs(0, 4, true);
    EXPECT_TRUE(poly.BreakC0(segs));
    ASSERT_EQ(segs.Count(), 3u);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(segs[i]->IsA(), ct_LineSegment);
}

TEST(BreakCorners, CuspSplitsOnlyInTheGeneralBreak) {
    // A double knot with its two control points on one spot: a cusp.
    MbNurbs n = Cubic(Pts({{0, 0}, {1, 2}, {2, 1}, {2, 1}, {3, 2}, {4, 0}}), {0, 0, 0, 0, 1, 1, 2, 2, 2, 2});
    PArray<MbCurve2D> c4(0, 4, true);
    // The double knot is no break for BreakC0NURBS4. BreakC0 does split there, because the curve
    // arrives along (1, -1) and leaves along (1, 1).
    EXPECT_FALSE(n.BreakC0NURBS4(c4, false));
    EXPECT_EQ(c4.Count(), 1u);
    PArray<MbCurve2D> c0(0, 4, true);
    EXPECT_TRUE(n.BreakC0(c0));
    ASSERT_EQ(c0.Count(), 2u);
    EXPECT_PT(PointAt(*c0[0], c0[0]->GetTMax()), 2.0, 1.0, 1e-12);
    EXPECT_PT(PointAt(*c0[1], c0[1]->GetTMin()), 2.0, 1.0, 1e-12);
}

TEST(BreakCorners, ClosedCurveWithoutCornerStaysOneClosedPiece) {
    MbNurbs n(4, Pts({{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 2}}), true);
    const MbNurbs before(n);
    PArray<MbCurve2D> out(0, 4, true);
    EXPECT_FALSE(n.BreakC0NURBS4(out, false));
    ASSERT_EQ(out.Count(), 1u);
    EXPECT_TRUE(out[0]->IsClosed());
    EXPECT_TRUE(n.IsSame(before));

    PArray<MbCurve2D> general(0, 4, true);
    // The outcome is the same single closed piece, yet BreakC0 returns true where BreakC0NURBS4
    // returned false. A caller has to look at the pieces, not at the result alone.
    EXPECT_TRUE(n.BreakC0(general));
    ASSERT_EQ(general.Count(), 1u);
    EXPECT_TRUE(general[0]->IsClosed());
    EXPECT_TRUE(n.IsClosed());
}

TEST(BreakCorners, ClosedCurveJoinsItsEndPiecesOnlyAcrossASmoothSeam) {
    // A closed cubic with two corners (triple knots) away from its smooth
    // seam: the pieces either side of the seam become one.
    SArray<MbCartPoint> pts = Pts({{0, -1},
                                   {1, -1},
                                   {2, 0},
                                   {2, 0},
                                   {2, 0},
                                   {1, 1},
                                   {0, 1},
                                   {-1, 1},
                                   {-2, 0},
                                   {-2, 0},
                                   {-2, 0},
                                   {-1, -1}});
    // Three equal control points in a row pull the cubic onto (2, 0) and (-2, 0) and let it turn
    // there.
    MbNurbs n(4, pts, true);
    ASSERT_TRUE(n.IsClosed());
    PArray<MbCurve2D> out(0, 4, true);
    EXPECT_TRUE(n.BreakC0(out));
    // Two corners on a closed curve bound two pieces. A cut left at the seam would make it three.
    EXPECT_EQ(out.Count(), 2u);
    EXPECT_TRUE(n.IsClosed());

    // A closed square of order 2: its seam is a corner too, four segments.
    MbNurbs square(2, Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true);
    ASSERT_TRUE(square.IsClosed());
    PArray<MbCurve2D> sides(0, 4, true);
    EXPECT_TRUE(square.BreakC0(sides));
    ASSERT_EQ(sides.Count(), 4u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(sides[i]->IsA(), ct_LineSegment) << i;
}

TEST(BreakCorners, SmoothPiecesOfABezierCurve) {
    // The same entries as the triple knot case of the conversion test: the handle before (1, 0)
    // lies on the point, so the converted curve breaks there.
    MbBezier bez(false, Pts({{0, 0}, {0, 0}, {0, 1}, {1, 0}, {1, 0}, {2, 0}, {3, 1}, {3, 2}, {3, 2}}));
    PArray<MbCurve2D> out(0, 4, true);
    CreateSmoothFromBezier(bez, out, false);
    ASSERT_EQ(out.Count(), 2u);
    EXPECT_PT(PointAt(*out[0], out[0]->GetTMax()), 1.0, 0.0, 1e-12);
}

TEST(BreakCorners, SpreadEndPolesMovesPiledPointsApart) {
    MbNurbs n = Cubic(Pts({{0, 0}, {0, 0}, {2, 2}, {4, 0}}), {0, 0, 0, 0, 1, 1, 1, 1});
    n.SpreadEndPoles();
    // The first two control points coincided, which left the start without a direction. The second
    // one moves off by 2 * minLength in x and in y, towards the third point (2, 2).
    EXPECT_PT(n.GetPoints()[1], 2 * Math::minLength, 2 * Math::minLength, 1e-15);
}

} // namespace

}  // namespace bezier_break_test
