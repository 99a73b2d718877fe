// Decomposition, degree elevation, joining, extension and reversal.
#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nurbs_ops_test {

using namespace geotest;

namespace {

using V = std::vector<double>;

// The polyline (0,0) - (1,0), then a jump to (1,0.5) - (2,1): a real gap.
MbNurbs GappedPolyline() {
    // The interior knot 1 occurs twice, as often as the order 2, so the pieces over [0, 1] and [1,
    // 2] share no control point and the curve may jump there.
    return Make(2, false, Pts({{0, 0}, {1, 0}, {1, 0.5}, {2, 1}}), Vals({1, 1, 1, 1}),
                Vals({0, 0, 1, 1, 2, 2}));
}

// Largest deviation from the unit circle about the origin at 65 even parameters, both ends
// included. It tests where the points lie, not at which parameter they are reached.
double OffCircle(const MbNurbs& c) {
    double worst = 0.0;
    for (int i = 0; i <= 64; ++i) {
        const double t = c.GetTMin() + (c.GetTMax() - c.GetTMin()) * i / 64.0;
        worst = std::max(worst, std::fabs(PointAt(c, t).DistanceToPoint(MbCartPoint(0, 0)) - 1.0));
    }
    return worst;
}

TEST(NurbsDecompose, InteriorKnotsGetMultiplicityP) {
    MbNurbs c = OpenCubic(true);
    const MbNurbs before(c);
    ASSERT_TRUE(c.DecomposeCurve());
    // At order 4 an interior knot needs three occurrences to part the curve into Bezier pieces
    // that share their end points: 14 knots - 4 = 10 points, which is (10 - 1) / 3 = 3 pieces.
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 0, 1, 1, 1, 2.5, 2.5, 2.5, 4, 4, 4, 4}));
    EXPECT_LT(ShapeGap(c, before), 1e-12);

    // A break whose two points agree merges and the walk goes on.
    MbNurbs b = OpenCubic(false);
    double t = 1.0;
    // Multiplicity 4 equals the order, so the curve now has two coincident control points at
    // parameter 1. Decomposing must drop the surplus knot: the 1s then fill indices 4 to 6 and the
    // 2.5s begin at 7.
    b.InsertKnots(t, 4, 1e-12);
    ASSERT_TRUE(b.DecomposeCurve());
    EXPECT_EQ(b.KnotMultiplicity(4), 3);
    EXPECT_EQ(b.KnotMultiplicity(7), 3);

    // Here the two points at the double knot lie 0.5 apart, so they cannot merge and the call has
    // to refuse.
    MbNurbs gap = GappedPolyline();
    EXPECT_FALSE(gap.DecomposeCurve());
}

TEST(NurbsRaiseDegree, KeepsTheShape) {
    MbNurbs q = QuarterCircle();
    // The argument is the order to reach, not an increment: 3 becomes 4.
    ASSERT_TRUE(q.RaiseDegree(4, Math::paramEpsilon));
    EXPECT_EQ(q.GetDegree(), 4);
    EXPECT_EQ(q.GetPointsCount(), 4);
    EXPECT_EQ(q.GetClosingIntervals().Count(), 3u);
    EXPECT_LT(OffCircle(q), 1e-14);

    // Order 3, simple knots: one more control point per span.
    MbNurbs c = Make(3, false, Pts({{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}}), Vals({1, 2, 0.5, 1.5, 1}),
                     Vals({0, 0, 0, 1, 2.5, 4, 4, 4}));
    const MbNurbs before(c);
    ASSERT_TRUE(c.RaiseDegree(4, 0.0));
    EXPECT_EQ(c.GetDegree(), 4);
    // Raising by one adds one occurrence of each distinct knot: 8 knots + 4 distinct values = 12,
    // and 12 - 4 = 8 points for the three spans.
    EXPECT_EQ(c.GetPointsCount(), 5 + 3);
    EXPECT_LT(ShapeGap(c, before), 1e-12);

    MbNurbs d = QuarterCircle();
    // A target equal to or below the present order is refused, and so is a reduction to order 2,
    // since straight pieces cannot reproduce the arc. The refusals must leave order and point
    // count alone.
    EXPECT_FALSE(d.RaiseDegree(3, 0.0));
    EXPECT_FALSE(d.RaiseDegree(2, 0.0));
    EXPECT_FALSE(d.ReductionDegree(2, 0.0));
    EXPECT_EQ(d.GetDegree(), 3);
    EXPECT_EQ(d.GetPointsCount(), 3);
}

TEST(NurbsRaiseDegree, ClosedCurveIsClosedAgain) {
    MbNurbs c = ClosedCubic(true);
    const MbNurbs before(c);
    ASSERT_TRUE(c.RaiseDegree(5, Math::paramEpsilon));
    // The shape test alone would not tell a closed curve from an open one whose ends coincide, so
    // the flag is checked as well.
    EXPECT_TRUE(c.IsClosed());
    EXPECT_EQ(c.GetDegree(), 5);
    EXPECT_LT(ShapeGap(c, before), 1e-9);
}

TEST(NurbsAddCurve, OrdersAreMatchedAndRangesFollowEachOther) {
    MbNurbs head = Make(2, false, Pts({{-2, 0}, {-1, 1}, {0, 0}}), Vals({1, 1, 1}), Vals({0, 0, 1, 2, 2}));
    const MbNurbs tail = Make(4, false, Pts({{0, 0}, {1, 2}, {3, 3}, {4, 1}, {6, 0}, {7, 2}}),
                              Vals({1, 1, 1, 1, 1, 1}), Vals({5, 5, 5, 5, 6, 7.5, 9, 9, 9, 9}));
    const MbNurbs first(head);
    MbNurbs other(tail);
    head.AddCurve(other, false);
    EXPECT_EQ(head.GetDegree(), 4);
    EXPECT_EQ(head.GetTMin(), 0.0);
    // The head keeps its range [0, 2] and the tail's [5, 9] is moved to follow it: 2 + (9 - 5) =
    // 6.
    EXPECT_EQ(head.GetTMax(), 6.0);
    EXPECT_EQ(head.GetForm(), ncf_Free);
    for (double t : {0.0, 0.5, 1.0, 1.7, 2.0})
        EXPECT_LT(PointAt(head, t).DistanceToPoint(PointAt(first, t)), 1e-12) << t;
    // The tail moved by 5 - 2 = 3, so its parameter 5 is found at 2, the joint, and 9 at 6.
    for (double t : {5.0, 5.5, 6.2, 8.0, 9.0})
        EXPECT_LT(PointAt(head, t - 3.0).DistanceToPoint(PointAt(tail, t)), 1e-12) << t;
}

TEST(NurbsAddCurve, RationalJointKeepsTheShape) {
    // Two quarter circles; the second carries its weights scaled by 2.
    MbNurbs head = QuarterCircle();
    MbNurbs tail = Make(3, false, Pts({{0, 1}, {-1, 1}, {-1, 0}}), Vals({2, 2 * std::sqrt(0.5), 2}),
                        Vals({0, 0, 0, 1, 1, 1}));
    // A common factor on the weights leaves a curve unchanged, but the shared point (0, 1) now has
    // a different weight on each side. The join must reconcile them, or an arc next to the joint
    // would leave the circle.
    head.AddCurve(tail, true);
    EXPECT_EQ(head.GetTMax(), 2.0);
    EXPECT_LT(OffCircle(head), 1e-14);
    EXPECT_LT(PointAt(head, 2.0).DistanceToPoint(MbCartPoint(-1, 0)), 1e-14);
}

TEST(NurbsAddCurve, UnraisableCurveLeavesBothUnchanged) {
    MbNurbs head = OpenCubic(false);
    MbNurbs other = GappedPolyline();
    // Matching the orders would mean raising the polyline from 2 to 4, which its jump prevents.
    // The outcome is read from the curves themselves: points, knots and order must be as before.
    head.AddCurve(other, false);
    EXPECT_EQ(head.GetPointsCount(), 6);
    EXPECT_EQ(ToVector(head.GetKnots()), ToVector(OpenCubic(false).GetKnots()));
    EXPECT_EQ(other.GetDegree(), 2);
    EXPECT_EQ(other.GetPointsCount(), 4);
}

TEST(NurbsExtend, TangentStraightPiecesAtBothEnds) {
    MbNurbs c = OpenCubic(true);
    const MbNurbs before(c);
    const MbVector d0 = FirstDerAt(before, 0.0), d1 = FirstDerAt(before, 4.0);
    ASSERT_TRUE(c.ExtendNurbs(-1.0, 5.5, false));
    EXPECT_EQ(c.GetTMin(), -1.0);
    EXPECT_EQ(c.GetTMax(), 5.5);
    // The added pieces go on with the end derivative held constant, so the distance is the
    // derivative times the overrun: 1 at the start, 5.5 - 4 = 1.5 at the end.
    EXPECT_LT(PointAt(c, -1.0).DistanceToPoint(MbCartPoint(0, 0) - d0), 1e-12);
    EXPECT_LT(PointAt(c, -0.5).DistanceToPoint(MbCartPoint(0, 0) - d0 * 0.5), 1e-12);
    EXPECT_LT(PointAt(c, 5.5).DistanceToPoint(MbCartPoint(7, 2) + d1 * 1.5), 1e-12);
    for (double t : {0.0, 1.3, 2.5, 3.9})
        EXPECT_LT(PointAt(c, t).DistanceToPoint(PointAt(before, t)), 1e-12) << t;

    MbNurbs tiny = OpenCubic(false);
    // An overrun this small moves the start of the range exactly as asked but adds no control
    // points; there are still six.
    ASSERT_TRUE(tiny.ExtendNurbs(-1e-9, 4.0, false));
    EXPECT_EQ(tiny.GetTMin(), -1e-9);
    EXPECT_EQ(tiny.GetPointsCount(), 6);

    MbNurbs closed = ClosedCubic(false);
    // A closed curve has no ends to extend, and a range whose start equals its end is refused too.
    EXPECT_FALSE(closed.ExtendNurbs(-1, 7, false));
    EXPECT_FALSE(tiny.ExtendNurbs(3, 3, false));
}

TEST(NurbsInverse, ReversesTheParameterAndTwiceRestores) {
    for (const MbNurbs& src : {OpenCubic(true), ClosedCubic(true), QuarterCircle()}) {
        MbNurbs c(src);
        c.Inverse();
        const double sum = src.GetTMin() + src.GetTMax();
        for (double f : {0.0, 0.2, 0.55, 1.0}) {
            const double t = src.GetTMin() + f * (src.GetTMax() - src.GetTMin());
            // Reversal keeps the range and maps t to tMin + tMax - t: over [0, 4], the value at
            // 0.8 must be the source's at 3.2.
            EXPECT_LT(PointAt(c, t).DistanceToPoint(PointAt(src, sum - t)), 1e-12) << f;
        }
        c.Inverse();
        EXPECT_LT(ShapeGap(c, src), 1e-12);
        EXPECT_EQ(c.IsClosed(), src.IsClosed());
    }
}

} // namespace

}  // namespace nurbs_ops_test
