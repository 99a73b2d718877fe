// Lines and circles against Bezier and NURBS curves, and the quadrilateral
// tests of the hull checks.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/intersect_spline.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace spline_intersect_test {

using namespace geotest;

namespace {

// Two arches side by side: span 0 peaks at y = 1.5 (u = 0.5); the second
// span rises again (up) or falls below the axis (down).
MbBezier TwoSpans(bool up) {
    // Each span takes four control points and shares the joint (3, 0) with the next, so seven
    // points make two spans with parameters 0..1 and 1..2. In the first span x = 3u and y = 6u(1 -
    // u), which gives the peak of 1.5 at u = 0.5.
    if (up) return MbBezier(Pts({{0, 0}, {1, 2}, {2, 2}, {3, 0}, {4, 2}, {5, 1}, {6, 0}}));
    return MbBezier(Pts({{0, 0}, {1, 2}, {2, 2}, {3, 0}, {4, -2}, {5, -2}, {6, 0}}));
}

} // namespace

// The joint belongs to the end of one span and the start of the next, yet it must appear once. The
// points are expected in ascending order of the curve parameter.
TEST(LineBezier, EndsJointsAndParameters) {
    const MbBezier b = TwoSpans(false);
    // The axis passes the start, the joint and the end.
    const MbLine axis(MbCartPoint(-1, 0), MbDirection(1, 0));
    SArray<MbCrossPoint> result;
    IntersectLineBezier(&axis, &b, result);
    ASSERT_EQ(result.Count(), 3u);
    EXPECT_EQ(result[0].t2, 0.0);
    EXPECT_NEAR(result[1].t2, 1.0, 1e-9);
    EXPECT_NEAR(result[2].t2, 2.0, 1e-9);
    for (const MbCrossPoint& r : result) {
        EXPECT_EQ(r.curve1, &axis);
        EXPECT_EQ(r.curve2, &b);
        EXPECT_ON_BOTH(r, 1e-9);
    }
    // A slanted line through both arches.
    const MbLine slant(MbCartPoint(0, 1), MbDirection(MbVector(6, -2)));
    // The line is y = 1 - x / 3. In the first span this gives 1 - u = 6u(1 - u), so it meets the
    // curve at u = 1/6, the point (0.5, 0.833), and at the joint. The second span mirrors this at
    // (5.5, -0.833).
    SArray<MbCrossPoint> s;
    IntersectLineBezier(&slant, &b, s);
    ASSERT_GE(s.Count(), 2u);
    for (const MbCrossPoint& r : s) EXPECT_ON_BOTH(r, 1e-9);
}

TEST(LineBezier, TangentInsideASpanByTheControlPointsAround) {
    const MbLine top(MbCartPoint(-1, 1.5), MbDirection(1, 0));
    SArray<MbCrossPoint> touch, cross;
    const MbBezier up = TwoSpans(true), down = TwoSpans(false);
    IntersectLineBezier(&top, &up, touch);
    // The second span of the upward curve stays below 1.2, so the line at 1.5 meets only the peak
    // of the first. State 1 marks a touch.
    ASSERT_EQ(touch.Count(), 1u);
    EXPECT_NEAR(touch[0].t2, 0.5, 1e-9);
    EXPECT_EQ(touch[0].state, 1);
    // The state comes from the curve itself, not from the next span's control
    // points: the first span touches the line whichever way the second goes.
    IntersectLineBezier(&top, &down, cross);
    ASSERT_EQ(cross.Count(), 1u);
    EXPECT_EQ(cross[0].state, 1);
}

TEST(LineBezier, SpanOnTheLineGivesOnlyTheStart) {
    const MbBezier straight(Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    const MbLine axis(MbCartPoint(-1, 0), MbDirection(1, 0));
    SArray<MbCrossPoint> result;
    // All control points lie on the line, so every parameter would satisfy the equation. One point
    // at the start stands for the whole span instead of an endless set.
    IntersectLineBezier(&axis, &straight, result);
    ASSERT_EQ(result.Count(), 1u);
    EXPECT_EQ(result[0].t2, 0.0);
}

TEST(CircleBezier, HullTestsPassOverOrExamineSpans) {
    const MbBezier arch(Pts({{-2, 0}, {-2, 3}, {2, 3}, {2, 0}}));
    // Every control point outside, but the span dips into the circle.
    const MbCircle around(MbCartPoint(0, 1), 1.5);
    SArray<MbCrossPoint> result;
    IntersectCircleBezier(&around, &arch, result);
    // The peak of the arch is at (0, 2.25), 1.25 from the centre and so inside the radius of 1.5,
    // while the nearest control points are about 2.24 away. Testing only the control points
    // against the circle would lose both crossings.
    ASSERT_EQ(result.Count(), 2u);
    for (const MbCrossPoint& r : result) {
        EXPECT_EQ(r.curve1, &around);
        EXPECT_EQ(r.curve2, &arch);
        EXPECT_ON_BOTH(r, 1e-6);
    }
    // A circle enclosing the whole span, and one far away.
    const MbCircle big(MbCartPoint(0, 1), 10.0), far(MbCartPoint(50, 50), 1.0);
    SArray<MbCrossPoint> none;
    // A span stays within the hull of its control points. If they all lie inside the circle, or
    // the hull is clear of it, there can be no crossing.
    IntersectCircleBezier(&big, &arch, none);
    IntersectCircleBezier(&far, &arch, none);
    EXPECT_EQ(none.Count(), 0u);
    // A point at the joint of two spans is reported once.
    const MbBezier two = TwoSpans(false);
    const MbCircle atJoint(MbCartPoint(3, -1), 1.0);
    SArray<MbCrossPoint> joint;
    IntersectCircleBezier(&atJoint, &two, joint);
    size_t atOne = 0;
    // Only hits near the joint are counted, because the curve enters the circle there and must
    // leave it again before its end at (6, 0). The total would not show whether the joint was
    // reported twice.
    for (const MbCrossPoint& r : joint) atOne += std::fabs(r.t2 - 1.0) < 1e-6 ? 1 : 0;
    EXPECT_EQ(atOne, 1u);
}

TEST(LineNurbs, ClosedFormsAgreeWithTheNumericSearch) {
    const SArray<MbCartPoint> wave = Pts({{0, 0}, {1, 2}, {2, -2}, {3, 2}, {4, -2}, {5, 0}});
    for (bool closed : {false, true}) {
        for (int order : {3, 4, 5}) {
            const MbNurbs nurbs(order, wave, closed);
            const MbLine axis(MbCartPoint(-1, 0.1), MbDirection(1, 0));
            SArray<MbCrossPoint> result, numeric;
            IntersectLineNurbs(&axis, &nurbs, result);
            // The general curve search serves as the reference for orders 3, 4 and 5, each with an
            // open and a closed curve.
            IntersectLineCurve(&axis, &nurbs, numeric);
            ASSERT_EQ(result.Count(), numeric.Count()) << order << closed;
            EXPECT_GE(result.Count(), 2u);
            for (const MbCrossPoint& r : result) {
                EXPECT_NEAR(r.p.y, 0.1, 1e-6) << order;
                EXPECT_LT(PointAt(nurbs, r.t2).DistanceToPoint(r.p), 1e-6) << order;
                // The line starts at x = -1 with a unit direction, so its parameter is x + 1.
                EXPECT_NEAR(r.t1, r.p.x + 1, 1e-6) << order;
                double nearest = 1e300;
                // Each point is compared with the nearest numeric one, so the two lists need not
                // be in the same order.
                for (const MbCrossPoint& q : numeric) nearest = std::fmin(nearest, q.p.DistanceToPoint(r.p));
                EXPECT_LT(nearest, 1e-6) << order;
            }
        }
    }
}

TEST(LineNurbs, NonUniformCubicGoesTheNumericWay) {
    SArray<MbCartPoint> pts = Pts({{0, 0}, {1, 2}, {2, -2}, {3, 2}, {4, -2}, {5, 0}});
    SArray<double> weights, knots;
    for (int i = 0; i < 6; ++i) weights.Add(1.0);
    // Six points of order 4 need ten knots. The ends are repeated four times, and the inner steps
    // 0.5, 1.5 and 1 are unequal, which makes the cubic non-uniform.
    for (double k : {0.0, 0.0, 0.0, 0.0, 0.5, 2.0, 3.0, 3.0, 3.0, 3.0}) knots.Add(k);
    MbNurbs nurbs;
    nurbs.Init(4, false, pts, weights, knots, ncf_Free);
    const MbLine axis(MbCartPoint(-1, 0.1), MbDirection(1, 0));
    SArray<MbCrossPoint> result;
    IntersectLineNurbs4(&axis, &nurbs, result);
    ASSERT_GE(result.Count(), 3u);
    for (const MbCrossPoint& r : result) {
        EXPECT_EQ(r.curve1, &axis);
        EXPECT_ON_BOTH(r, 1e-6);
    }
}

TEST(CurveLineSeg, CurveFirstAndSegmentRange) {
    const MbBezier arch(Pts({{0, 0}, {1, 2}, {2, 2}, {3, 0}}));
    const MbLineSeg half(MbCartPoint(-1, 1), MbCartPoint(1.5, 1));
    SArray<MbCrossPoint> result;
    IntersectCurveLineSeg(&arch, &half, result);
    // With y = 6u(1 - u), height 1 is reached at x of about 0.634 and 2.366. The segment ends at x
    // = 1.5, so only the first counts.
    ASSERT_EQ(result.Count(), 1u); // the other crossing lies beyond the segment
    EXPECT_EQ(result[0].curve1, &arch);
    EXPECT_EQ(result[0].curve2, &half);
    EXPECT_ON_BOTH(result[0], 1e-9);
}

TEST(Quadrilaterals, InsideCrossingAndOverlap) {
    const SArray<MbCartPoint> ccw = Pts({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const SArray<MbCartPoint> cw = Pts({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    EXPECT_TRUE(IsPointInsideConvex(MbCartPoint(1, 1), ccw));
    EXPECT_FALSE(IsPointInsideConvex(MbCartPoint(1, 0), ccw)); // on an edge
    // The convex test demands counter-clockwise corners: the same square listed clockwise rejects
    // its own centre. IsPointInside below accepts either direction.
    EXPECT_FALSE(IsPointInsideConvex(MbCartPoint(1, 1), cw));

    // The diagonals cross at (1, 1), inside both segments. Only such a proper crossing counts; a
    // shared end or a common line does not.
    EXPECT_TRUE(SegSegIntersectTest({0, 0}, {2, 2}, {0, 2}, {2, 0}));
    EXPECT_FALSE(SegSegIntersectTest({0, 0}, {1, 1}, {1, 1}, {2, 0})); // touching
    EXPECT_FALSE(SegSegIntersectTest({0, 0}, {2, 0}, {1, 0}, {3, 0})); // collinear

    EXPECT_TRUE(IsPointInside(MbCartPoint(1, 1), ccw.begin()));
    EXPECT_TRUE(IsPointInside(MbCartPoint(1, 1), cw.begin()));
    EXPECT_FALSE(IsPointInside(MbCartPoint(3, 1), ccw.begin()));

    const SArray<MbCartPoint> shifted = Pts({{1, 1}, {3, 1}, {3, 3}, {1, 3}});
    const SArray<MbCartPoint> cross = Pts({{-1, 0.5}, {3, 0.5}, {3, 1.5}, {-1, 1.5}});
    const SArray<MbCartPoint> apart = Pts({{5, 5}, {6, 5}, {6, 6}, {5, 6}});
    EXPECT_TRUE(IsOverlap(ccw, shifted));
    // No corner of either shape lies inside the other: the band reaches past the square on both
    // sides, and the square reaches above and below the band. Only the crossing edges reveal this
    // overlap, whereas the shifted square already has its corner (1, 1) inside.
    EXPECT_TRUE(IsOverlap(ccw, cross));
    EXPECT_FALSE(IsOverlap(ccw, apart));
}

}  // namespace spline_intersect_test
