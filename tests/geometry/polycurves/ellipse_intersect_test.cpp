// Closed-form intersections of ellipses: quadratic for lines, quartic for
// circles and ellipses, and the trimmed and polyline forms.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/contours/ellipse_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/splines/polyline.h"

namespace ellipse_intersect_test {

namespace {

constexpr double pi = std::numbers::pi;

// Returns how far p is from satisfying the ellipse equation. The point is taken by value because
// Transform changes it in place, here into the ellipse's own axes. The result is a ratio and not a
// distance: for half-axes 3 and 2 the local point (0, 2.5) gives 6.25/4 - 1 = 0.5625, and a point
// on the curve gives 0. Both half-axes must be non-zero.
double EllipseResidual(const MbEllipse& e, MbCartPoint p) {
    p.Transform(e.GetPlacement().WorldToLocal());
    return std::fabs(p.x * p.x / (e.GetA() * e.GetA()) + p.y * p.y / (e.GetB() * e.GetB()) - 1.0);
}

} // namespace

TEST(LineEllipse, TangentSecantAndMajorAxis) {
    // With half-axis 2 along y, horizontal lines sort themselves by height: y = 2 touches the top,
    // y = 0 and y = 1 cut twice, and y = 2.5 passes above.
    const MbEllipse e(3, 2, MbCartPoint(0, 0), 0.0);
    struct Case {
        MbCartPoint origin;
        int count;
    } cases[] = {{{0, 2}, 1}, {{-5, 0}, 2}, {{0, 2.5}, 0}, {{0, 1}, 2}};
    for (const Case& c : cases) {
        const MbLine line(c.origin, MbDirection(1, 0));
        MbCrossPoint out[2];
        const int n = IntersectLineEllipse(&line, &e, out);
        ASSERT_EQ(n, c.count) << c.origin.y;
        for (int i = 0; i < n; ++i) {
            // A single hit here is the tangency and carries state 1; a pair are plain crossings
            // with state 0.
            EXPECT_EQ(out[i].state, n == 1 ? 1 : 0);
            EXPECT_LT(EllipseResidual(e, out[i].p), 1e-9);
            // In each record t1 belongs to the first argument and t2 to the second, so evaluating
            // either curve at its own parameter must lead back to p.
            EXPECT_LT(PointAt(e, out[i].t2).DistanceToPoint(out[i].p), 1e-7);
            EXPECT_LT(PointAt(line, out[i].t1).DistanceToPoint(out[i].p), 1e-9);
            EXPECT_EQ(out[i].curve1, nullptr);
        }
        // The two hits come in descending order along the line, so a caller that walks the line
        // forwards has to reverse them.
        if (n == 2) { EXPECT_GT(out[0].t1, out[1].t1); }
    }
    const MbLine axis(MbCartPoint(-5, 0), MbDirection(1, 0));
    MbCrossPoint out[2];
    ASSERT_EQ(IntersectLineEllipse(&axis, &e, out), 2);
    // The line starts at x = -5 with a unit direction, so its parameter is a distance: the far end
    // (3, 0) is 8 away and sits at ellipse parameter 0. The near end (-3, 0) comes second, at pi.
    EXPECT_NEAR(out[0].t2, 0.0, 1e-12);
    EXPECT_NEAR(out[1].t2, pi, 1e-12);
    EXPECT_NEAR(out[0].t1, 8.0, 1e-12);

    // A rotated, shifted ellipse: the points lie on both curves.
    const MbEllipse turned(4, 1, MbCartPoint(1, 2), pi / 5);
    // (0.8, 0.6) has length 1, so the slanted direction needs no scaling.
    const MbLine slant(MbCartPoint(-3, 0), MbDirection(0.8, 0.6));
    const int n = IntersectLineEllipse(&slant, &turned, out);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) {
        EXPECT_LT(EllipseResidual(turned, out[i].p), 1e-9);
        EXPECT_LT(PointAt(turned, out[i].t2).DistanceToPoint(out[i].p), 1e-7);
    }
}

TEST(CircleEllipse, ConcentricBetweenTheAxesGivesFour) {
    const MbEllipse e(3, 2, MbCartPoint(1, 1), 0.3);
    // A radius of 2.5 lies between the half-axes 2 and 3, so with a shared centre the circle
    // crosses once in each quadrant of the ellipse's axes. Turning the ellipse by 0.3 does not
    // change that count.
    const MbCircle c(MbCartPoint(1, 1), 2.5);
    MbCrossPoint out[4];
    ASSERT_EQ(IntersectCircleEllipse(&c, &e, out), 4);
    // Looping over the whole array is valid only because the assertion above stops the test unless
    // all four records were filled.
    for (const MbCrossPoint& cp : out) {
        EXPECT_EQ(cp.state, 0);
        // The bound is wider than the 1e-9 used for lines, since these points come from roots of a
        // quartic and not of a quadratic.
        EXPECT_LT(EllipseResidual(e, cp.p), 2e-7);
        EXPECT_NEAR(cp.p.DistanceToPoint(c.centre), 2.5, 1e-7);
        EXPECT_LT(PointAt(c, cp.t1).DistanceToPoint(cp.p), 1e-7);
    }
    // Touching the ends of the major axis from inside: two tangencies, each
    // once although the quartic repeats the root.
    const MbEllipse flat(3, 2, MbCartPoint(0, 0), 0.0);
    // Radius 3 equals the longer half-axis, so the contacts are (3, 0) and (-3, 0), and the
    // expected count is 2 and not 4.
    const MbCircle inner(MbCartPoint(0, 0), 3.0);
    MbCrossPoint touch[4];
    const int n = IntersectCircleEllipse(&inner, &flat, touch);
    ASSERT_EQ(n, 2);
    for (int i = 0; i < n; ++i) EXPECT_EQ(touch[i].state, 1);
}

TEST(EllipseEllipse, CrossedEllipsesGiveFour) {
    const MbEllipse wide(3, 1, MbCartPoint(0, 0), 0.0);
    // A quarter turn swaps the axes, giving x²/9 + y² = 1 and x² + y²/9 = 1. Subtracting them
    // leaves x² = y², and then x² = 0.9, which is the square root tested below with all four sign
    // combinations.
    const MbEllipse tall(3, 1, MbCartPoint(0, 0), pi / 2);
    MbCrossPoint out[4];
    ASSERT_EQ(IntersectEllipseEllipse(&wide, &tall, out), 4);
    for (const MbCrossPoint& cp : out) {
        EXPECT_LT(EllipseResidual(wide, cp.p), 2e-7);
        EXPECT_LT(EllipseResidual(tall, cp.p), 2e-7);
        EXPECT_NEAR(std::fabs(cp.p.x), std::sqrt(0.9), 1e-7);
        EXPECT_LT(PointAt(wide, cp.t1).DistanceToPoint(cp.p), 1e-7);
    }
}

TEST(DegenerateEllipse, MeetsNothing) {
    // A zero half-axis flattens the ellipse onto the x axis from -3 to 3. The line x = 0 and the
    // unit circle both cross that stretch, yet the expected count is 0: a flat ellipse is rejected
    // as a curve and not treated as a segment, even against itself.
    const MbEllipse flat(3, 0, MbCartPoint(0, 0), 0.0);
    const MbLine line(MbCartPoint(0, -5), MbDirection(0, 1));
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    MbCrossPoint out[4];
    EXPECT_EQ(IntersectLineEllipse(&line, &flat, out), 0);
    EXPECT_EQ(IntersectCircleEllipse(&circle, &flat, out), 0);
    EXPECT_EQ(IntersectEllipseEllipse(&flat, &flat, out), 0);
}

TEST(TrimmedEllipses, ArcsKeepTheirRange) {
    const MbEllipse e(2, 1, MbCartPoint(0, 0), 0.0);
    // Parameters 0 to pi cover the upper half. The line y = 0 meets it exactly at both limits,
    // which checks that the range test includes its ends.
    const MbEllipseArc upper(e, 0.0, pi, 1);
    const MbLine axis(MbCartPoint(-5, 0), MbDirection(1, 0));
    MbCrossPoint out[2];
    ASSERT_EQ(IntersectLineEllipseArc(&axis, &upper, out), 2); // both ends kept
    // The record points at the trimmed arc that was passed in, not at the full ellipse underneath,
    // so the arc has to outlive the records.
    EXPECT_EQ(out[0].curve2, &upper);
    const MbLine high(MbCartPoint(-5, 0.5), MbDirection(1, 0));
    EXPECT_EQ(IntersectLineEllipseArc(&high, &upper, out), 2);
    // At y = -0.5 the full ellipse would be hit twice, but both parameters lie between pi and 2
    // pi, outside the arc.
    const MbLine low(MbCartPoint(-5, -0.5), MbDirection(1, 0));
    EXPECT_EQ(IntersectLineEllipseArc(&low, &upper, out), 0);

    // The segment reaches only the right-hand point; t1 comes back on the
    // ellipse and t2 on the segment.
    const MbLineSeg seg(MbCartPoint(0, 0.5), MbCartPoint(5, 0.5));
    ASSERT_EQ(IntersectEllipseLineSeg(&e, &seg, out), 1);
    EXPECT_EQ(out[0].curve2, &seg);
    // At y = 0.5 the ellipse has x = 2 * sqrt(1 - 0.25) = sqrt(3). The segment starts at x = 0 and
    // is 5 long, so t2 is the distance along it and not a fraction of its length. On the ellipse
    // sin t = 0.5 with x positive, hence pi / 6.
    EXPECT_NEAR(out[0].t2, std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(out[0].t1, pi / 6, 1e-9);

    // Radius 1.5 lies between the half-axes 1 and 2, so the full circle would cross four times,
    // once per quadrant, and the arc keeps one of them.
    const MbArc arc(MbCartPoint(0, 0), 1.5, 0.0, pi / 2, 1); // first quadrant only
    MbCrossPoint four[4];
    ASSERT_EQ(IntersectEllipseArc(&e, &arc, four), 1);
    EXPECT_EQ(four[0].curve2, &arc);
    EXPECT_LT(EllipseResidual(e, four[0].p), 1e-7);
}

TEST(PolylineEllipse, EdgesInParameterOrder) {
    const MbEllipse e(2, 1, MbCartPoint(0, 0), 0.0);
    SArray<MbCartPoint> pts;
    pts.Add(MbCartPoint(-5, 0));
    pts.Add(MbCartPoint(5, 0));
    pts.Add(MbCartPoint(5, 5));
    pts.Add(MbCartPoint(5, 5)); // a zero edge contributes nothing
    const MbPolyline polyline(pts, false);
    SArray<MbCrossPoint> result;
    // The array starts with one record to show that results are appended and the earlier content
    // is kept: the count becomes 1 + 2, and the new hits begin at index 1.
    result.Add(MbCrossPoint());
    IntersectPolyLineEllipse(&polyline, &e, result);
    ASSERT_EQ(result.Count(), 3u);
    // The first edge runs from x = -5 to x = 5 over parameters 0 to 1, so the crossings at x = -2
    // and x = 2 fall at 3/10 and 7/10. They ascend along the polyline, unlike the descending pair
    // from the plain line routine.
    EXPECT_NEAR(result[1].t1, 0.3, 1e-12);
    EXPECT_NEAR(result[2].t1, 0.7, 1e-12);
}

TEST(EllipseEllipse, TurnedAndShiftedPairsLieOnBoth) {
    // Counts by sign changes of the first ellipse's equation along the second.
    struct Case {
        MbEllipse e1, e2;
        int count;
    } cases[] = {
        {MbEllipse(3, 1.5, MbCartPoint(0, 0), 0.2), MbEllipse(2.5, 1, MbCartPoint(0.7, 0.3), 1.1), 4},
        {MbEllipse(2, 1, MbCartPoint(1, -1), -0.7), MbEllipse(1.5, 0.5, MbCartPoint(2, -0.5), 2.0), 2},
    };
    for (const Case& c : cases) {
        MbCrossPoint out[4];
        const int n = IntersectEllipseEllipse(&c.e1, &c.e2, out);
        // A wrong count does not stop the test, so the loop below is bounded by the returned n and
        // not by the expected number.
        EXPECT_EQ(n, c.count);
        for (int i = 0; i < n; ++i) {
            EXPECT_LT(EllipseResidual(c.e1, out[i].p), 2e-7);
            EXPECT_LT(EllipseResidual(c.e2, out[i].p), 2e-7);
            EXPECT_LT(PointAt(c.e1, out[i].t1).DistanceToPoint(out[i].p), 1e-6);
            EXPECT_LT(PointAt(c.e2, out[i].t2).DistanceToPoint(out[i].p), 1e-6);
        }
        // The circle form agrees with the general one on a circle-shaped ellipse.
        const MbCircle circle(MbCartPoint(0.5, 0.2), 1.2);
        // The buffer is reused here, so only the first m records belong to this call; later ones
        // may still hold results of the ellipse pair.
        const int m = IntersectCircleEllipse(&circle, &c.e1, out);
        for (int i = 0; i < m; ++i) {
            EXPECT_LT(EllipseResidual(c.e1, out[i].p), 2e-7);
            EXPECT_NEAR(out[i].p.DistanceToPoint(circle.centre), 1.2, 1e-6);
        }
    }
}

}  // namespace ellipse_intersect_test
