// Distances between curves that do not meet.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_distance.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace curve_distance_test {

namespace {

// The record's distance is the distance of the two reported points.
void ExpectConsistent(const MbCurve2D& a, const MbCurve2D& b, const MbDistance& d, double eps = 1e-6) {
    // Both parameters are evaluated on their own curves, in argument order, so swapped or stale
    // parameters show up as a wrong length. Agreement here does not show that the distance is the
    // smallest one, which is why the tests also compare it with values worked out by hand.
    EXPECT_NEAR(PointAt(a, d.t1).DistanceToPoint(PointAt(b, d.t2)), d.distance, eps);
}

MbPolyline Poly(std::initializer_list<MbCartPoint> pts, bool closed = false) {
    SArray<MbCartPoint> a(0, 4);
    for (const MbCartPoint& p : pts) a.Add(p);
    return MbPolyline(a, closed);
}

} // namespace

// The lines are parallel and 2 apart, so every point of a is equally near to b. The test pins the
// choice: t1 is 0, the origin point of a, and the consistency check then needs t2 = -3, the point
// (0, 2) of b.
TEST(CurveDistance, Lines) {
    MbLine a(MbCartPoint(0, 0), MbDirection(1, 0));
    MbLine b(MbCartPoint(3, 2), MbDirection(1, 0));
    MbDistance d;
    ASSERT_TRUE(DistanceCurveCurve(&a, &b, d));
    EXPECT_DOUBLE_EQ(d.distance, 2.0);
    EXPECT_DOUBLE_EQ(d.t1, 0.0);
    ExpectConsistent(a, b, d);
    // Perpendicular lines meet, here at (0, 0), and a meeting pair is reported by false instead of
    // a zero distance.
    MbLine c(MbCartPoint(0, 0), MbDirection(0, 1));
    EXPECT_FALSE(DistanceCurveCurve(&a, &c, d));
}

TEST(CurveDistance, Circles) {
    MbCircle big(MbCartPoint(0, 0), 5.0), small(MbCartPoint(1, 0), 1.0), far(MbCartPoint(10, 0), 2.0);
    MbDistance d;
    ASSERT_TRUE(DistanceCurveCurve(&big, &small, d));
    // The small circle lies inside the big one: 5 - (1 + 1) = 3, measured from (5, 0) to (2, 0),
    // which is angle 0 on both circles.
    EXPECT_NEAR(d.distance, 3.0, 1e-12);
    EXPECT_NEAR(d.t1, 0.0, 1e-12);
    EXPECT_NEAR(d.t2, 0.0, 1e-12);
    ASSERT_TRUE(DistanceCurveCurve(&small, &big, d)); // the larger second: pointing the same way
    EXPECT_NEAR(d.distance, 3.0, 1e-12);
    ExpectConsistent(small, big, d);
    ASSERT_TRUE(DistanceCurveCurve(&big, &far, d));
    // Separate circles: centre distance 10 less the radii 5 and 2.
    EXPECT_NEAR(d.distance, 3.0, 1e-12);
    ExpectConsistent(big, far, d);
    MbCircle concentric(MbCartPoint(0, 0), 2.0);
    // With a common centre no direction is nearer than another, so the result falls back to angle
    // 0 and still counts as success.
    ASSERT_TRUE(DistanceCurveCurve(&big, &concentric, d));
    EXPECT_DOUBLE_EQ(d.t1, 0.0);
    // The centres are 5 apart, between 5 - 1 and 5 + 1, so the circles cross.
    MbCircle crossing(MbCartPoint(5, 0), 1.0);
    EXPECT_FALSE(DistanceCurveCurve(&big, &crossing, d));

    // The line y = 5 touches the circle of radius 5 in one point, and touching counts as meeting.
    // The line y = 7 leaves a gap of 7 - 5 = 2.
    MbLine tangent(MbCartPoint(0, 5), MbDirection(1, 0)), apart(MbCartPoint(0, 7), MbDirection(1, 0));
    EXPECT_FALSE(DistanceCurveCurve(&tangent, &big, d));
    ASSERT_TRUE(DistanceCurveCurve(&apart, &big, d));
    EXPECT_NEAR(d.distance, 2.0, 1e-12);
    ExpectConsistent(apart, big, d);
}

TEST(CurveDistance, SegmentsAndArcsBothOrders) {
    MbLineSeg s1(MbCartPoint(0, 0), MbCartPoint(4, 0)), s2(MbCartPoint(1, 3), MbCartPoint(5, 1));
    // The arc is the left half of its circle, so its point nearest to the segments is (8, 0). The
    // elliptic arc below it is an upper half with its top at (0, -5). No two of the four curves
    // meet, which the ASSERT_TRUE calls in the loop rely on.
    MbArc arc(MbCartPoint(10, 0), 2.0, 0.5 * std::numbers::pi, 1.5 * std::numbers::pi, 1);
    MbEllipseArc earc(MbEllipse(3.0, 1.0, MbCartPoint(0, -6), 0.0), 0.0, std::numbers::pi, 1);
    const MbCurve2D* curves[] = {&s1, &s2, &arc, &earc};
    for (const MbCurve2D* a : curves)
        for (const MbCurve2D* b : curves) {
            // Compares addresses: a curve paired with itself would meet itself.
            if (a == b) continue;
            MbDistance ab, ba;
            ASSERT_TRUE(DistanceCurveCurve(a, b, ab)) << a->IsA() << " " << b->IsA();
            ASSERT_TRUE(DistanceCurveCurve(b, a, ba));
            // Only the distances are compared between the two orders; the parameters of each order
            // are checked by evaluating them on the curves as passed.
            EXPECT_NEAR(ab.distance, ba.distance, 1e-6);
            ExpectConsistent(*a, *b, ab, 1e-5);
            ExpectConsistent(*b, *a, ba, 1e-5);
        }
    MbDistance d;
    ASSERT_TRUE(DistanceCurveCurve(&s1, &s2, d));
    // s2 has direction (4, -2) and length sqrt(20). From (1, 3) to (4, 0) is (3, -3), whose cross
    // product with that direction is 6 in size. The foot lies at 18 / 20 = 0.9 of s2, so it is
    // inside.
    EXPECT_NEAR(d.distance, 6.0 / std::sqrt(20.0), 1e-9); // the end (4, 0) against the inside of s2
    EXPECT_NEAR(d.t1, 4.0, 1e-9);
    ASSERT_TRUE(DistanceCurveCurve(&s1, &arc, d));
    // From the end (4, 0) to the leftmost arc point (8, 0).
    EXPECT_NEAR(d.distance, 4.0, 1e-9);
    MbLineSeg through(MbCartPoint(2, -1), MbCartPoint(2, 1));
    EXPECT_FALSE(DistanceCurveCurve(&s1, &through, d));
}

TEST(CurveDistance, Polylines) {
    // The doubled vertex (1, 0) makes a segment of zero length, which must neither break the
    // search nor win it.
    const MbPolyline a = Poly({{0, 0}, {1, 0}, {1, 0}, {2, 0}});
    const MbPolyline b = Poly({{0, 2}, {2, 3}});
    MbDistance d;
    ASSERT_TRUE(DistanceCurveCurve(&a, &b, d));
    EXPECT_NEAR(d.distance, 2.0, 1e-12);
    EXPECT_NEAR(d.t1, 0.0, 1e-12);
    ExpectConsistent(a, b, d);

    MbCircle c(MbCartPoint(1, 5), 1.0);
    ASSERT_TRUE(DistanceCurveCurve(&a, &c, d));
    // The centre is 5 above the vertex (1, 0), less the radius 1. That vertex is the doubled one,
    // so several parameters give the same point and t1 is not pinned.
    EXPECT_NEAR(d.distance, 4.0, 1e-9);
    ExpectConsistent(a, c, d);

    const MbPolyline degenerate = Poly({{1, 1}, {1, 1}});
    ASSERT_TRUE(DistanceCurveCurve(&degenerate, &b, d));
    // A polyline made only of zero segments still returns true, but the distance is 1e300. The
    // record held 4 from the call before, so the call itself writes this value; callers have to
    // look at the distance as well as the result.
    EXPECT_EQ(d.distance, 1e300);

    const MbPolyline crossing = Poly({{1, -1}, {1, 1}});
    EXPECT_FALSE(DistanceCurveCurve(&a, &crossing, d));
}

TEST(CurveDistance, ContourParameter) {
    SArray<MbCartPoint> pts(0, 4);
    for (MbCartPoint p : {MbCartPoint(0, 0), MbCartPoint(4, 0), MbCartPoint(4, 4), MbCartPoint(0, 4)})
        pts.Add(p);
    MbContour sq;
    sq.Init(pts);
    MbCircle c(MbCartPoint(2, 7), 1.0);
    MbDistance d;
    ASSERT_TRUE(DistanceCurveCurve(&c, &sq, d));
    // The nearest side is the top one, y = 4: 7 - 1 - 4 = 2. The consistency checks evaluate the
    // parameter on the whole contour, so one counted from the start of that side would land
    // elsewhere.
    EXPECT_NEAR(d.distance, 2.0, 1e-9);
    ExpectConsistent(c, sq, d);
    ASSERT_TRUE(DistanceCurveCurve(&sq, &c, d));
    ExpectConsistent(sq, c, d);
}

TEST(CurveDistance, NumericPair) {
    MbEllipse e1(3.0, 1.0, MbCartPoint(0, 0), 0.0), e2(3.0, 1.0, MbCartPoint(0, 4), 0.0);
    MbDistance d;
    ASSERT_TRUE(DistanceCurveCurve(&e1, &e2, d));
    // The ellipses are 4 apart in y and each reaches 1 towards the other: 4 - 1 - 1 = 2. The
    // tolerance is wider than for the circle pairs.
    EXPECT_NEAR(d.distance, 2.0, 1e-6);
    ExpectConsistent(e1, e2, d);
    MbEllipse e3(3.0, 1.0, MbCartPoint(1, 0.5), 0.0);
    EXPECT_FALSE(DistanceCurveCurve(&e1, &e3, d));
}

TEST(CurveDistance, CalculateUV) {
    MbLineSeg a(MbCartPoint(0, 0), MbCartPoint(4, 0)), b(MbCartPoint(2, -1), MbCartPoint(2, 1));
    // The value -7 lies outside both segments' ranges, so an output that was not written is
    // noticed.
    double u = -7, v = -7;
    CalculateUV(&a, &b, u, v);
    // The segments cross at (2, 0), which is 2 along a and 1 along b from its start (2, -1).
    EXPECT_NEAR(u, 2.0, 1e-6);
    EXPECT_NEAR(v, 1.0, 1e-6);
    MbLineSeg c(MbCartPoint(0, 3), MbCartPoint(4, 3));
    CalculateUV(&a, &c, u, v);
    // Parallel segments have many closest pairs, so the test asks only that the returned pair is 3
    // apart.
    ExpectConsistent(a, c, MbDistance{u, v, 3.0});
    u = v = -7;
    CalculateUV(nullptr, &a, u, v);
    // With a null curve the output keeps the value it had before the call.
    EXPECT_EQ(u, -7);
}

}  // namespace curve_distance_test
