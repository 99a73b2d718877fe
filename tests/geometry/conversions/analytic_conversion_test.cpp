// NURBS forms of the analytic and derived curves.
#include <cmath>
#include <numbers>

#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/cosinusoid.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/offset_extended_curve.h"
#include "geometry/curves/reparam_curve.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace analytic_conversion_test {

using namespace geotest;
using std::numbers::pi;

namespace {

// The direction from c to p in the range 0 to 2 pi. atan2 gives negative values for the lower
// half, which are raised by a full turn, for example -pi / 2 to 3 pi / 2.
double Angle(const MbCartPoint& p, const MbCartPoint& c) {
    double a = std::atan2(p.y - c.y, p.x - c.x);
    return a < 0.0 ? a + 2.0 * pi : a;
}

TEST(CircleNurbs, ExactWholeCircleIsTheRationalSevenPointForm) {
    const MbCartPoint c(1.0, -2.0);
    const double r = 3.0;
    MbCircle circle(c, r);
    MbNurbs n;
    ASSERT_TRUE(circle.Nurbs(n, false));
    // The degree reported here is the order: 7 points and 11 knots differ by 4, which belongs to a
    // cubic.
    EXPECT_EQ(n.GetDegree(), 4);
    EXPECT_EQ(n.GetPointsCount(), 7);
    EXPECT_EQ(n.GetKnots().Count(), 11u);
    EXPECT_EQ(n.GetForm(), ncf_Circle);
    // The ends coincide, but the curve is stored as an open one with its own end points, so it
    // does not report itself closed.
    EXPECT_FALSE(n.IsClosed());
    // Two cubic half circles, each with the weights 1, 1/3, 1/3, 1, share the middle point; that
    // leaves 7 weights and not 8.
    const double w[] = {1.0, 1.0 / 3, 1.0 / 3, 1.0, 1.0 / 3, 1.0 / 3, 1.0};
    for (int i = 0; i < 7; ++i) EXPECT_NEAR(n.GetWeights()[uint32_t(i)], w[i], 1e-12) << i;
    EXPECT_NEAR(n.GetTMin(), 0.0, 1e-12);
    EXPECT_NEAR(n.GetTMax(), 2.0 * pi, 1e-12);
    EXPECT_PT(PointAt(n, 0.0), c.x + r, c.y, 1e-12);
    EXPECT_PT(PointAt(n, 2.0 * pi), c.x + r, c.y, 1e-12);
    // Between the joints the parameter is not the angle, so the samples are tested by their
    // distance from the centre and not against points of the circle at the same parameter.
    for (int i = 0; i <= 50; ++i) EXPECT_NEAR(PointAt(n, 2.0 * pi * i / 50).DistanceToPoint(c), r, 1e-12);
    // The circle itself is left as it was.
    EXPECT_PT(circle.centre, 1.0, -2.0, 0.0);
}

TEST(CircleNurbs, PiecesFollowTheSenseAndCrossTheSeam) {
    MbCircle circle(MbCartPoint(0, 0), 2.0);
    MbNurbs down;
    // Sense -1 runs clockwise from pi / 2 to 0. The parameter of the result still increases, so
    // its start is (0, 2) and its end is (2, 0).
    ASSERT_TRUE(circle.Nurbs(down, pi / 2, 0.0, -1, false));
    EXPECT_PT(PointAt(down, down.GetTMin()), 0.0, 2.0, 1e-12);
    EXPECT_PT(PointAt(down, down.GetTMax()), 2.0, 0.0, 1e-12);
    // A quarter is symmetric, so the middle parameter falls on the middle angle, pi / 4, even
    // though the parameter is not the angle elsewhere.
    EXPECT_NEAR(Angle(PointAt(down, (down.GetTMin() + down.GetTMax()) / 2), MbCartPoint()), pi / 4, 1e-9);

    MbNurbs seam;
    // The end pi / 2 is below the start 3 pi / 2, so with sense 1 it is raised by a full turn to 5
    // pi / 2. The result is one continuous range of length pi, with the seam point (2, 0) at 2 pi,
    // its middle.
    ASSERT_TRUE(circle.Nurbs(seam, 3 * pi / 2, pi / 2, 1, false));
    EXPECT_NEAR(seam.GetTMin(), 3 * pi / 2, 1e-12);
    EXPECT_NEAR(seam.GetTMax(), 5 * pi / 2, 1e-12);
    EXPECT_PT(PointAt(seam, 2 * pi), 2.0, 0.0, 1e-12);
    EXPECT_PT(PointAt(seam, seam.GetTMax()), 0.0, 2.0, 1e-12);
}

TEST(CircleNurbs, ApproximationSamplesEveryEightHundredthsToTheEnd) {
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    MbNurbs n;
    ASSERT_TRUE(circle.Nurbs(n, true));
    EXPECT_EQ(n.GetDegree(), 4);
    const SArray<double>& k = n.GetKnots();
    // Knots: 0 x4, the interior samples, 2 pi x4.
    for (int i = 0; i < 4; ++i) {
        // Four equal knots at each end make a cubic start and finish exactly on its end points.
        EXPECT_EQ(k[uint32_t(i)], 0.0);
        EXPECT_DOUBLE_EQ(k[k.Count() - 1 - uint32_t(i)], 2 * pi);
    }
    // The first interior knot has index 4 and value 0.08. Adding 4 to i, instead of subtracting it
    // from the unsigned count, keeps the bound from wrapping round for a short knot array.
    for (uint32_t i = 4; i + 4 < k.Count(); ++i) EXPECT_NEAR(k[i], 0.08 * (i - 3), 1e-9) << i;
    const double lastGap = k[k.Count() - 4] - k[k.Count() - 5];
    // 2 pi / 0.08 is about 78.5, so the step does not divide the turn evenly; after a sample at
    // 6.24 a gap of about 0.043 is left. The bound rules out a last sample that almost doubles the
    // end knot.
    EXPECT_GE(lastGap, 0.001);
    for (int i = 0; i <= 200; ++i)
        EXPECT_NEAR(PointAt(n, 2 * pi * i / 200).DistanceToPoint(MbCartPoint()), 1.0, 1e-6);
}

TEST(EllipseNurbs, ExactFormIsTheUnitCircleMappedOntoTheEllipse) {
    MbEllipse e(3.0, 1.5, MbCartPoint(1, 2), pi / 6);
    // A point lies on the ellipse when its local coordinates satisfy the
    // ellipse equation.
    const auto onEllipse = [&e](const MbCartPoint& p) {
        // A copy, because Transform changes the point in place.
        MbCartPoint q = p;
        q.Transform(e.GetPlacement().WorldToLocal());
        // 9 and 2.25 are the squares of the semi-axes 3 and 1.5. The result is 0 on the ellipse
        // and grows with the distance from it, but it is not a length.
        return std::fabs(q.x * q.x / 9.0 + q.y * q.y / 2.25 - 1.0);
    };
    MbNurbs n;
    ASSERT_TRUE(e.Nurbs(n, false));
    EXPECT_EQ(n.GetForm(), ncf_Ellipse);
    EXPECT_EQ(n.GetPointsCount(), 7);
    for (int i = 0; i <= 50; ++i) EXPECT_LT(onEllipse(PointAt(n, 2 * pi * i / 50)), 1e-12);
    // At 0 and at pi, the joint of the two halves, the parameter agrees with the ellipse's own, so
    // the points can be compared directly.
    EXPECT_LT(PointAt(n, 0.0).DistanceToPoint(PointAt(e, 0.0)), 1e-12);
    EXPECT_LT(PointAt(n, pi).DistanceToPoint(PointAt(e, pi)), 1e-12);

    MbNurbs piece;
    ASSERT_TRUE(e.Nurbs(piece, 5.5, 0.5, 1, false));
    // From 5.5 up to 0.5 the piece crosses the seam, so its length is 0.5 + 2 pi - 5.5, about
    // 1.28.
    EXPECT_NEAR(piece.GetTMax() - piece.GetTMin(), 0.5 + 2 * pi - 5.5, 1e-12);
    EXPECT_LT(PointAt(piece, piece.GetTMin()).DistanceToPoint(PointAt(e, 5.5)), 1e-12);
    EXPECT_LT(PointAt(piece, piece.GetTMax()).DistanceToPoint(PointAt(e, 0.5)), 1e-12);
    for (int i = 0; i <= 20; ++i)
        EXPECT_LT(onEllipse(PointAt(piece, piece.GetTMin() + (piece.GetTMax() - piece.GetTMin()) * i / 20)),
                  1e-12);

    // Sense -1: the piece runs from t1 down to t2.
    MbNurbs approx;
    ASSERT_TRUE(e.Nurbs(approx, 2.0, 1.0, -1, true));
    for (int i = 0; i <= 20; ++i)
        EXPECT_LT(
            onEllipse(PointAt(approx, approx.GetTMin() + (approx.GetTMax() - approx.GetTMin()) * i / 20)),
            1e-6);
    // The ends are tested more tightly than the points between, where the approximated form is
    // allowed to leave the ellipse by a small amount.
    EXPECT_PT(PointAt(approx, approx.GetTMin()), PointAt(e, 2.0).x, PointAt(e, 2.0).y, 1e-9);
    EXPECT_PT(PointAt(approx, approx.GetTMax()), PointAt(e, 1.0).x, PointAt(e, 1.0).y, 1e-9);
}

TEST(EllipseNurbs, ApproximatedPointEllipseIsRefused) {
    // With semi-axes of 1e-11 all samples practically coincide, and the approximated form returns
    // false instead of a curve through equal points.
    MbEllipse e(1e-11, 1e-11, MbCartPoint(0, 0), 0.0);
    MbNurbs n;
    EXPECT_FALSE(e.Nurbs(n, true));
}

TEST(LineNurbs, WholeLineRefusedSegmentsAndPiecesExact) {
    MbLine line(MbCartPoint(1, 1), MbVector(1, 0));
    MbNurbs n;
    // An unbounded line has no end points to build a NURBS from; a piece between two parameters
    // has them.
    EXPECT_FALSE(line.Nurbs(n, false));
    ASSERT_TRUE(line.Nurbs(n, 2.0, 1.0, 1, false));
    // The piece starts at the first parameter given: t = 2 on the line from (1, 1) is (3, 1). It
    // runs down to t = 1 although the sense is 1, while the knots below are ascending all the
    // same.
    EXPECT_PT(n.GetPoints()[0], 3.0, 1.0, 0.0);
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{1, 1, 2, 2}));
    // A piece of length 1e-9 counts as empty and is refused.
    EXPECT_FALSE(line.Nurbs(n, 1.0, 1.0 + 1e-9, 1, false));

    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(4, 2));
    ASSERT_TRUE(seg.Nurbs(n, false));
    EXPECT_EQ(n.GetDegree(), 2);
    EXPECT_EQ(n.GetForm(), ncf_Polyline);
    // The segment's range is 0 to 1 whatever its length, so 0.5 is the midpoint (2, 1). Two knots
    // at each end go with the reported degree of 2, which is again the order.
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_PT(PointAt(n, 0.5), 2.0, 1.0, 1e-12);
}

TEST(TrimmedNurbs, ArcsSegmentsAndEllipticArcsKeepTheirOwnRange) {
    // The name goes into the failure messages, because all curves run through the same checks. The
    // pointers refer to locals of the test and own nothing.
    struct Case {
        const char* name;
        MbCurve2D* curve;
    };
    MbArc arcCcw(MbCartPoint(1, 1), 2.0, 0.5, 2.0, 1);
    MbArc arcCw(MbCartPoint(1, 1), 2.0, 2.0, 0.5, -1);
    // From 5.0 counterclockwise to 1.0 the arc passes angle 0 and covers 1 + 2 pi - 5, about 2.28.
    MbArc arcSeam(MbCartPoint(0, 0), 1.0, 5.0, 1.0, 1);
    MbLineSeg lineSeg(MbCartPoint(0, 0), MbCartPoint(3, 4));
    MbEllipseArc ellArc(MbEllipse(2.0, 1.0, MbCartPoint(0, 0), 0.3), 0.5, 2.5, 1);
    const Case cases[] = {{"ccw arc", &arcCcw},
                          {"cw arc", &arcCw},
                          {"arc over the seam", &arcSeam},
                          {"line seg", &lineSeg},
                          {"elliptic arc", &ellArc}};
    for (const Case& c : cases) {
        MbNurbs n;
        ASSERT_TRUE(c.curve->Nurbs(n, false)) << c.name;
        EXPECT_NEAR(n.GetTMin(), c.curve->GetTMin(), 1e-12) << c.name;
        EXPECT_NEAR(n.GetTMax(), c.curve->GetTMax(), 1e-12) << c.name;
        // The conversion is exact but its parameter differs from the angle, so
        // compare ends and distance to the curve.
        EXPECT_LT(PointAt(n, n.GetTMin()).DistanceToPoint(PointAt(*c.curve, c.curve->GetTMin())), 1e-9)
            << c.name;
        EXPECT_LT(PointAt(n, n.GetTMax()).DistanceToPoint(PointAt(*c.curve, c.curve->GetTMax())), 1e-9)
            << c.name;
        for (int i = 1; i < 20; ++i) {
            const MbCartPoint p = PointAt(n, n.GetTMin() + (n.GetTMax() - n.GetTMin()) * i / 20);
            EXPECT_LT(c.curve->DistanceToPoint(p), 1e-9) << c.name;
        }
        MbNurbs piece;
        // Quarter and three-quarter points taken from the upper end alone, which suits a range
        // that starts at 0. A curve added here with another start needs GetTMin counted in, as in
        // the interpolation test below.
        const double a = c.curve->GetTMax() * 0.25, b = c.curve->GetTMax() * 0.75;
        ASSERT_TRUE(c.curve->Nurbs(piece, b, a, -1, false)) << c.name;
        // Asked for b down to a, the piece keeps the ascending range a to b and reverses the
        // geometry instead: its lowest parameter gives the curve's point at b and its highest the
        // point at a.
        EXPECT_NEAR(piece.GetTMin(), a, 1e-12) << c.name;
        EXPECT_NEAR(piece.GetTMax(), b, 1e-12) << c.name;
        EXPECT_LT(PointAt(piece, piece.GetTMin()).DistanceToPoint(PointAt(*c.curve, b)), 1e-9) << c.name;
        EXPECT_LT(PointAt(piece, piece.GetTMax()).DistanceToPoint(PointAt(*c.curve, a)), 1e-9) << c.name;
    }
}

TEST(ReparamNurbs, TheBasisFormOnTheOwnRange) {
    // The reparametrised curve shares its basis (and releases it).
    MbReparamCurve rp(*new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)), 10.0, 20.0);
    MbNurbs n;
    ASSERT_TRUE(rp.Nurbs(n, false));
    EXPECT_NEAR(n.GetTMin(), 10.0, 1e-12);
    EXPECT_NEAR(n.GetTMax(), 20.0, 1e-12);
    // The range 10 to 20 is mapped linearly onto the segment's 0 to 1, so 15 becomes 0.5 and gives
    // (5, 0).
    EXPECT_PT(PointAt(n, 15.0), 5.0, 0.0, 1e-12);
    // The same object takes the second conversion, which replaces the first. The parameters are
    // those of the reparametrised curve: 12 becomes 0.2 and gives (2, 0).
    ASSERT_TRUE(rp.Nurbs(n, 12.0, 14.0, 1, false));
    EXPECT_PT(PointAt(n, 12.0), 2.0, 0.0, 1e-12);
    EXPECT_PT(PointAt(n, 14.0), 4.0, 0.0, 1e-12);
}

TEST(InterpolatedNurbs, CosinusoidAndOffsetsFollowTheirCurves) {
    MbCosinusoid wave(MbPlacement(), 2.0, 0.0, 1.0, 0.0, 2 * pi);
    MbCircle circle(MbCartPoint(0, 0), 2.0);
    MbOffsetCurve offset(circle, 0.5);
    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    // The limits -0.5 and 1.5 lie outside the segment's own range 0 to 1, so the conversion also
    // has to follow the extended parts.
    MbOffsetExtendedCurve extended(seg, 1.0, -0.5, 1.5, false);
    const MbCurve2D* curves[] = {&wave, &offset, &extended};
    for (const MbCurve2D* c : curves) {
        MbNurbs whole;
        ASSERT_TRUE(c->Nurbs(whole, false)) << c->IsA();
        EXPECT_EQ(whole.GetDegree(), 4);
        EXPECT_LT(PointAt(whole, whole.GetTMin()).DistanceToPoint(PointAt(*c, c->GetTMin())), 1e-9)
            << c->IsA();
        EXPECT_LT(PointAt(whole, whole.GetTMax()).DistanceToPoint(PointAt(*c, c->GetTMax())), 1e-9)
            << c->IsA();
        // Between the ends the interpolated curve may leave the original by up to 1e-4, against
        // 1e-9 at the ends. Distance is measured, so a shift along the curve is not noticed here.
        for (int i = 0; i <= 60; ++i)
            EXPECT_LT(c->DistanceToPoint(
                          PointAt(whole, whole.GetTMin() + (whole.GetTMax() - whole.GetTMin()) * i / 60)),
                      1e-4)
                << c->IsA();
        // Counted from GetTMin, so the fractions stay inside the range wherever it starts.
        const double a = c->GetTMin() + (c->GetTMax() - c->GetTMin()) * 0.2;
        const double b = c->GetTMin() + (c->GetTMax() - c->GetTMin()) * 0.7;
        MbNurbs piece;
        ASSERT_TRUE(c->Nurbs(piece, a, b, 1, false)) << c->IsA();
        EXPECT_NEAR(piece.GetTMin(), a, 1e-9);
        EXPECT_NEAR(piece.GetTMax(), b, 1e-9);
        EXPECT_LT(Gap(piece, *c), 1e-4) << c->IsA();
        // Reversed: from b down to a, still on the curve.
        MbNurbs back;
        ASSERT_TRUE(c->Nurbs(back, b, a, -1, false)) << c->IsA();
        // The reversed piece starts at the curve's point for b, the higher parameter, and ends at
        // the one for a.
        EXPECT_LT(PointAt(back, back.GetTMin()).DistanceToPoint(PointAt(*c, b)), 1e-9) << c->IsA();
        EXPECT_LT(PointAt(back, back.GetTMax()).DistanceToPoint(PointAt(*c, a)), 1e-9) << c->IsA();
        for (int i = 0; i <= 60; ++i)
            EXPECT_LT(c->DistanceToPoint(
                          PointAt(back, back.GetTMin() + (back.GetTMax() - back.GetTMin()) * i / 60)),
                      1e-4)
                << c->IsA();
    }
    // The offset curve is still alive here, and a count of 0 shows that it holds no counted
    // reference to the circle. The circle is a local object, so it must not be deleted by the
    // release of such a reference.
    EXPECT_EQ(circle.GetUseCount(), 0);
}

} // namespace

}  // namespace analytic_conversion_test
