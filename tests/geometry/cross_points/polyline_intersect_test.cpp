// Polyline intersections, segment by segment.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/contours/intersect_polyline.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "tests/geometry/support/geometry_test_support.h"
#include "geometry/splines/polyline.h"

namespace polyline_intersect_test {

using namespace geotest;

namespace {

// A zig-zag with a vertex at (1, 1) and a repeated point at (2, 0).
MbPolyline ZigZag() { return MbPolyline(Pts({{0, 0}, {1, 1}, {2, 0}, {2, 0}, {3, 1}}), false); }

} // namespace

TEST(LinePolyline, VertexOnceAndParametersOnBoth) {
    const MbPolyline poly = ZigZag();
    const MbLine through(MbCartPoint(-1, 1), MbDirection(1, 0));
    SArray<MbCrossPoint> result;
    IntersectLinePolyline(&through, &poly, result);
    // The vertex (1, 1) is seen by two segments; (3, 1) is the open end.
    ASSERT_EQ(result.Count(), 2u);
    EXPECT_NEAR(result[0].t2, 1.0, 1e-12);
    EXPECT_NEAR(result[1].t2, 4.0, 1e-12);
    for (const MbCrossPoint& r : result) {
        EXPECT_EQ(r.curve1, &through);
        EXPECT_EQ(r.curve2, &poly);
        EXPECT_ON_BOTH(r, 1e-9);
    }
    // The repeated point (a zero-length segment) adds nothing of its own; its
    // neighbours meet the line at the shared point with their own parameters.
    const MbLine low(MbCartPoint(-1, 0), MbDirection(1, 0));
    SArray<MbCrossPoint> zero;
    IntersectLinePolyline(&low, &poly, zero);
    ASSERT_EQ(zero.Count(), 3u);
    EXPECT_NEAR(zero[0].t2, 0.0, 1e-12);
    EXPECT_NEAR(zero[1].t2, 2.0, 1e-12);
    EXPECT_NEAR(zero[2].t2, 3.0, 1e-12);
}

TEST(LinePolyline, OnlyPointsOfThisCallAreComparedForDuplicates) {
    const MbPolyline poly = ZigZag();
    const MbLine through(MbCartPoint(-1, 1), MbDirection(1, 0));
    SArray<MbCrossPoint> result;
    result.Add(Cross(7.0, 1.0)); // another pair's record at the same t2
    IntersectLinePolyline(&through, &poly, result);
    EXPECT_EQ(result.Count(), 3u);
}

TEST(LinePolyline, EndSlackAndSegmentOnTheLine) {
    const MbPolyline poly(Pts({{0, 0}, {1, 0}}), false);
    SArray<MbCrossPoint> hit, miss;
    const MbLine nearEnd(MbCartPoint(1 + 1e-7, -1), MbDirection(0, 1));
    IntersectLinePolyline(&nearEnd, &poly, hit);
    EXPECT_EQ(hit.Count(), 1u);
    const MbLine pastEnd(MbCartPoint(1 + 2e-7, -1), MbDirection(0, 1));
    IntersectLinePolyline(&pastEnd, &poly, miss);
    EXPECT_EQ(miss.Count(), 0u);

    const MbPolyline bend(Pts({{-1, 1}, {0, 0}, {3, 0}}), false);
    const MbLine axis(MbCartPoint(-5, 0), MbDirection(1, 0));
    SArray<MbCrossPoint> on;
    IntersectLinePolyline(&axis, &bend, on);
    ASSERT_EQ(on.Count(), 1u); // the vertex, and the lying segment's start is the same point
    EXPECT_NEAR(on[0].t2, 1.0, 1e-12);
}

TEST(PolyPoly, EverySegmentPairReportsItsPoint) {
    const MbPolyline p1(Pts({{0, 0}, {2, 2}}), false);
    const MbPolyline p2(Pts({{0, 2}, {1, 1}, {2, 0}}), false);
    SArray<MbCrossPoint> result;
    IntersectPolyPoly(&p1, &p2, result);
    // The crossing is at p2's vertex: both of p2's segments report it.
    ASSERT_EQ(result.Count(), 2u);
    EXPECT_NEAR(result[0].t1, 0.5, 1e-12);
    EXPECT_NEAR(result[0].t2, 1.0, 1e-12);
    EXPECT_NEAR(result[1].t2, 1.0, 1e-12);
}

TEST(PolyLineCircle, CountsAndClosingSegment) {
    // A closed square around the unit circle's right half: the closing
    // segment (back to the first point) is tested like the others.
    const MbPolyline square(Pts({{0.5, -2}, {2, -2}, {2, 2}, {0.5, 2}}), true);
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    SArray<MbCrossPoint> result;
    EXPECT_EQ(IntersectPolyLineCircle(&square, &circle, result), 2);
    ASSERT_EQ(result.Count(), 2u);
    EXPECT_NEAR(result[0].t1, 3.0 + (2 - std::sqrt(0.75)) / 4, 1e-9);
    EXPECT_LT(result[0].t1, result[1].t1); // ascending along the segment
    for (const MbCrossPoint& r : result) EXPECT_ON_BOTH(r, 1e-9);

    const MbPolyline inside(Pts({{-0.1, 0}, {0.1, 0}, {0, 0.1}}), true);
    const MbPolyline outside(Pts({{5, 5}, {6, 5}, {6, 6}}), true);
    SArray<MbCrossPoint> none;
    EXPECT_EQ(IntersectPolyLineCircle(&inside, &circle, none), 0);
    EXPECT_EQ(IntersectPolyLineCircle(&outside, &circle, none), 0);
}

TEST(PolylineLineSeg, CrossingAndCollinearStartOnlyWhereItLies) {
    const MbPolyline poly(Pts({{0, 0}, {4, 0}, {4, 4}}), false);
    const MbLineSeg cross(MbCartPoint(1, -1), MbCartPoint(1, 1));
    SArray<MbCrossPoint> result;
    IntersectPolylineLineSeg(&poly, &cross, result);
    ASSERT_EQ(result.Count(), 1u);
    EXPECT_NEAR(result[0].t1, 0.25, 1e-12);
    EXPECT_NEAR(result[0].t2, 1.0, 1e-12);
    EXPECT_ON_BOTH(result[0], 1e-9);

    // A segment on the first segment's line, starting on it; it also crosses
    // the second segment's line at the corner.
    const MbLineSeg along(MbCartPoint(2, 0), MbCartPoint(6, 0));
    SArray<MbCrossPoint> on;
    IntersectPolylineLineSeg(&poly, &along, on);
    ASSERT_EQ(on.Count(), 2u);
    EXPECT_EQ(on[0].state, 1);
    EXPECT_NEAR(on[0].t1, 0.5, 1e-12);
    EXPECT_NEAR(on[1].t1, 1.0, 1e-12);
    // One starting beyond the polyline segment gives nothing.
    const MbLineSeg beyond(MbCartPoint(6, 0), MbCartPoint(8, 0));
    SArray<MbCrossPoint> off;
    IntersectPolylineLineSeg(&poly, &beyond, off);
    EXPECT_EQ(off.Count(), 0u);
}

TEST(PolyLineArcAndCurve, PointsInPolylineOrder) {
    const MbPolyline poly(Pts({{-2, 0.5}, {2, 0.5}}), false);
    const MbArc upper(MbCartPoint(0, 0), 1.0, 0.0, std::numbers::pi, 1);
    SArray<MbCrossPoint> result;
    IntersectPolyLineArc(&poly, &upper, result);
    ASSERT_EQ(result.Count(), 2u);
    EXPECT_LT(result[0].t1, result[1].t1);
    EXPECT_ON_BOTH(result[0], 1e-9);

    const MbEllipse ellipse(1.0, 0.75, MbCartPoint(0, 0), 0.0);
    SArray<MbCrossPoint> curve;
    IntersectPolyLineCurve(&poly, &ellipse, curve);
    ASSERT_EQ(curve.Count(), 2u);
    for (const MbCrossPoint& r : curve) EXPECT_ON_BOTH(r, 1e-6);
}

}  // namespace polyline_intersect_test
