// Closed-form intersections of lines, segments, circles and arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

#include "geometry/contours/intersect_analytic.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace analytic_test {

using namespace geotest;

namespace {

constexpr double pi = std::numbers::pi;

} // namespace

TEST(LineLine, CrossingParallelAndCoincident) {
    const MbLine l1(MbCartPoint(0, 0), MbDirection(1, 0));
    const MbLine l2(MbCartPoint(3, -2), MbDirection(0, 1));
    MbCrossPoint r;
    ASSERT_EQ(IntersectLineLine(&l1, &l2, r), 1);
    EXPECT_EQ(r.curve1, &l1);
    EXPECT_EQ(r.curve2, &l2);
    EXPECT_NEAR(r.t1, 3.0, 1e-12);
    EXPECT_NEAR(r.t2, 2.0, 1e-12);
    EXPECT_EQ(r.state, 0);
    MbCartPoint p;
    ASSERT_EQ(IntersectLineLine(l1, l2, p), 1);
    EXPECT_NEAR(p.x, 3.0, 1e-12);

    // Parallel a little more than LengthEps apart: nothing, curve fields set.
    const MbLine apart(MbCartPoint(0, 2e-6), MbDirection(1, 0));
    MbCrossPoint none;
    EXPECT_EQ(IntersectLineLine(&l1, &apart, none), 0);
    EXPECT_EQ(none.curve2, &apart);
    EXPECT_EQ(IntersectLineLine(l1, apart, p), 0);

    // Coincident: l1's origin, state 1, t2 on l2.
    const MbLine same(MbCartPoint(5, 0), MbDirection(-1, 0));
    MbCrossPoint c;
    ASSERT_EQ(IntersectLineLine(&l1, &same, c), 1);
    EXPECT_EQ(c.state, 1);
    EXPECT_EQ(c.p, MbCartPoint(0, 0));
    EXPECT_NEAR(c.t2, 5.0, 1e-12);
    EXPECT_EQ(IntersectLineLine(l1, same, p), 0);
}

// Lines within AngleEps of parallel: one decision whichever line comes first
// and wherever along its line each origin lies, as long as the stretch
// between the origins stays on the same side of LengthEps.
TEST(LineLine, NearlyParallelDecidedAlikeInBothOrdersAlongTheLines) {
    const MbDirection slope(0.6, 0.8);
    const MbVector normal(-0.8, 0.6);
    // A thousandth of AngleEps off: the gap grows by 1e-9 a unit along.
    const double tiny = 1e-9;
    const MbDirection tilted(0.6 - 0.8 * tiny, 0.8 + 0.6 * tiny);
    struct Case {
        const char* name;
        MbDirection d2;
        double gap;                         // of the second origin from the first line
        std::vector<double> moves1, moves2; // of each origin along its line
        bool coincide;
    };
    const Case cases[] = {
        {"same way, within", slope, 0.5e-6, {0.0, 1e3, -1e4, 1e5}, {0.0, -1e3, 1e4}, true},
        {"opposite ways, within", -slope, -0.5e-6, {0.0, -1e3, 1e4, -1e5}, {0.0, 1e3, -1e4}, true},
        {"same way, apart", slope, 2e-6, {0.0, 1e3, -1e4, 1e5}, {0.0, -1e3, 1e4}, false},
        {"tilted, near the crossing", tilted, 0.2e-6, {0.0, 100.0, -100.0}, {0.0, 100.0, -100.0}, true},
        // One origin within the stretch, the other beyond it.
        {"tilted, one origin far", tilted, 0.2e-6, {0.0, 100.0}, {1e3, 1e4}, false},
        {"tilted, other origin far", tilted, 0.2e-6, {1e3, 1e4}, {0.0, -100.0}, false},
    };
    for (const Case& c : cases) {
        for (double m1 : c.moves1)
            for (double m2 : c.moves2) {
                SCOPED_TRACE(testing::Message() << c.name << " moves " << m1 << ", " << m2);
                // The second line passes gap off the first's unmoved origin;
                // the origins lie m1 and m2 along their lines from there.
                const MbCartPoint base(2.0, -3.0);
                const MbLine l1(base + MbVector(slope) * m1, slope);
                const MbLine l2(base + normal * c.gap + MbVector(c.d2) * m2, c.d2);
                MbCrossPoint a, b;
                const int nA = IntersectLineLine(&l1, &l2, a), nB = IntersectLineLine(&l2, &l1, b);
                EXPECT_EQ(nA, nB);
                EXPECT_EQ(nA, c.coincide ? 1 : 0);
                if (nA != 1 || nB != 1) continue;
                // The first line's origin, a touch, at its place on the second.
                for (const auto& [r, first, second] : {std::tuple{a, &l1, &l2}, std::tuple{b, &l2, &l1}}) {
                    EXPECT_EQ(r.state, 1);
                    EXPECT_EQ(r.p, first->origin);
                    EXPECT_EQ(r.t1, 0.0);
                    EXPECT_LT(PointAt(*second, r.t2).DistanceToPoint(r.p), 1e-6);
                }
            }
    }
}

TEST(LineLineSeg, RangeToleranceAndSegmentOnLine) {
    const MbLine line(MbCartPoint(0, 0), MbDirection(0, 1));
    const MbLineSeg seg(MbCartPoint(-1, 1), MbCartPoint(3, 1));
    MbCrossPoint r;
    ASSERT_EQ(IntersectLineLineSeg(&line, &seg, r), 1);
    EXPECT_NEAR(r.t1, 1.0, 1e-12);
    EXPECT_NEAR(r.t2, 1.0, 1e-12);
    EXPECT_EQ(r.curve2, &seg);

    // A crossing within LengthEps beyond an end still counts (at the
    // parameter beyond it); farther not.
    const MbLineSeg near(MbCartPoint(0.5e-6, 2), MbCartPoint(3, 2));
    ASSERT_EQ(IntersectLineLineSeg(&line, &near, r), 1);
    EXPECT_NEAR(r.t2, -0.5e-6, 1e-15);
    const MbLineSeg off(MbCartPoint(2e-6, 2), MbCartPoint(3, 2));
    EXPECT_EQ(IntersectLineLineSeg(&line, &off, r), 0);

    // A segment lying on the line gives its start, state 1.
    const MbLineSeg on(MbCartPoint(0, 4), MbCartPoint(0, 7));
    ASSERT_EQ(IntersectLineLineSeg(&line, &on, r), 1);
    EXPECT_EQ(r.state, 1);
    EXPECT_EQ(r.t2, 0.0);
    EXPECT_NEAR(r.t1, 4.0, 1e-12);
    EXPECT_NEAR(r.p.y, 4.0, 1e-12);
}

TEST(LineCircle, SecantTangentMissAndDegenerate) {
    const MbCircle circle(MbCartPoint(1, 1), 2.0);
    const MbLine through(MbCartPoint(-5, 1), MbDirection(1, 0));
    MbCrossPoint r[2];
    ASSERT_EQ(IntersectLineCircle(&through, &circle, r), 2);
    // The larger line parameter first; angles differ by pi.
    EXPECT_NEAR(r[0].t1, 8.0, 1e-9);
    EXPECT_NEAR(r[1].t1, 4.0, 1e-9);
    EXPECT_NEAR(r[0].t2, 0.0, 1e-9);
    EXPECT_NEAR(r[1].t2, pi, 1e-9);
    EXPECT_EQ(r[0].curve1, nullptr);

    const MbLine tangent(MbCartPoint(0, 3), MbDirection(1, 0));
    MbCrossPoint t[2];
    ASSERT_EQ(IntersectLineCircle(&tangent, &circle, t), 1);
    EXPECT_EQ(t[0].state, 1);
    EXPECT_NEAR(t[0].t2, pi / 2, 1e-6);

    const MbLine miss(MbCartPoint(0, 3.1), MbDirection(1, 0));
    EXPECT_EQ(IntersectLineCircle(&miss, &circle, t), 0);
    const MbCircle dot(MbCartPoint(0, 0), 1e-7);
    const MbLine x(MbCartPoint(-1, 0), MbDirection(1, 0));
    EXPECT_EQ(IntersectLineCircle(&x, &dot, t), 0);
}

TEST(LineArc, KeepsPointsWithinTheArcAndMovesTheKeptOneFirst) {
    // Upper half circle about the origin.
    const MbArc upper(MbCartPoint(0, 0), 1.0, 0.0, pi, 1);
    const MbLine horizontal(MbCartPoint(-3, 0.5), MbDirection(1, 0));
    MbCrossPoint r[2];
    EXPECT_EQ(IntersectLineArc(&horizontal, &upper, r), 2);
    const MbLine vertical(MbCartPoint(0.5, -3), MbDirection(0, 1));
    MbCrossPoint v[2];
    ASSERT_EQ(IntersectLineArc(&vertical, &upper, v), 1);
    EXPECT_GT(v[0].p.y, 0.0);
    EXPECT_EQ(v[0].curve2, &upper);
    EXPECT_NEAR(v[0].t2, std::acos(0.5), 1e-9);
    // An arc end within AngleEps of the line still counts.
    const MbLine atEnd(MbCartPoint(-3, -0.5e-6), MbDirection(1, 0));
    MbCrossPoint e[2];
    EXPECT_EQ(IntersectLineArc(&atEnd, &upper, e), 2);
}

TEST(CircleCircle, CrossTouchSameAndConcentric) {
    const MbCircle c1(MbCartPoint(0, 0), 1.0);
    const MbCircle c2(MbCartPoint(1, 0), 1.0);
    MbCrossPoint r[2];
    ASSERT_EQ(IntersectCircleCircle(&c1, &c2, r), 2);
    for (const MbCrossPoint& p : r) {
        EXPECT_NEAR(p.p.x, 0.5, 1e-9);
        EXPECT_NEAR(std::fabs(p.p.y), std::sqrt(3.0) / 2, 1e-9);
        EXPECT_NEAR(PointAt(c1, p.t1).DistanceToPoint(p.p), 0.0, 1e-9);
        EXPECT_NEAR(PointAt(c2, p.t2).DistanceToPoint(p.p), 0.0, 1e-9);
    }
    // Vertical centre line: solved for x.
    const MbCircle c3(MbCartPoint(0, 2), 1.0);
    MbCrossPoint t[2];
    ASSERT_EQ(IntersectCircleCircle(&c1, &c3, t), 1);
    EXPECT_EQ(t[0].state, 1);
    EXPECT_NEAR(t[0].p.y, 1.0, 1e-6);

    const MbCircle copy(MbCartPoint(0, 0), 1.0);
    EXPECT_EQ(IntersectCircleCircle(&c1, &copy, r), -1);
    const MbCircle inner(MbCartPoint(0, 0), 0.5);
    EXPECT_EQ(IntersectCircleCircle(&c1, &inner, r), 0);
    const MbCircle dot(MbCartPoint(1, 0), 1e-7);
    EXPECT_EQ(IntersectCircleCircle(&c1, &dot, r), 0);
}

TEST(CircleLineSeg, CircleFirstSegmentSecond) {
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    const MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(3, 0));
    MbCrossPoint r[2];
    ASSERT_EQ(IntersectCircleLineSeg(&circle, &seg, r), 1);
    EXPECT_NEAR(r[0].t1, 0.0, 1e-9); // circle angle
    EXPECT_NEAR(r[0].t2, 1.0, 1e-9); // along the segment
    EXPECT_EQ(r[0].curve2, &seg);
}

TEST(CircleArc, ArcOnTheCircleGivesItsEnds) {
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    const MbArc arc(MbCartPoint(0, 0), 1.0, pi / 2, pi, 1);
    MbCrossPoint r[2];
    ASSERT_EQ(IntersectCircleArc(&circle, &arc, r), 2);
    EXPECT_EQ(r[0].state, 1);
    EXPECT_EQ(r[1].state, 1);
    EXPECT_NEAR(r[0].t1, pi / 2, 1e-9);
    EXPECT_NEAR(r[1].t1, pi, 1e-9);
    EXPECT_EQ(r[0].t2, 0.0);
    EXPECT_NEAR(r[1].t2, pi / 2, 1e-9);
    EXPECT_NEAR(r[0].p.y, 1.0, 1e-9);
    EXPECT_EQ(r[0].curve1, &circle);
    EXPECT_EQ(r[0].curve2, &arc);
}

TEST(SegSeg, CrossingAndCollinearCases) {
    struct Case {
        MbCartPoint a1, a2, b1, b2;
        int count;
        double x0, x1; // x of the records on the y = 0 axis
    };
    const Case cases[] = {
        // Overlap along a stretch: its two ends.
        {{0, 0}, {4, 0}, {2, 0}, {6, 0}, 2, 2, 4},
        // The second inside the first, running the other way.
        {{0, 0}, {10, 0}, {7, 0}, {3, 0}, 2, 3, 7},
        // End to end.
        {{0, 0}, {2, 0}, {2, 0}, {5, 0}, 1, 2, 2},
        // Apart on one line.
        {{0, 0}, {2, 0}, {3, 0}, {5, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const MbLineSeg s1(c.a1, c.a2), s2(c.b1, c.b2);
        MbCrossPoint r[2];
        const int n = IntersectLineSegLineSeg(&s1, &s2, r);
        ASSERT_EQ(n, c.count) << c.b1.x;
        if (n >= 1) {
            EXPECT_EQ(r[0].state, 1);
            EXPECT_NEAR(r[0].p.x, c.x0, 1e-9);
            EXPECT_ON_BOTH(r[0], 1e-9);
        }
        if (n == 2) {
            EXPECT_NEAR(r[1].p.x, c.x1, 1e-9);
            EXPECT_ON_BOTH(r[1], 1e-9);
        }
    }
    // A proper crossing, and one just past an end.
    const MbLineSeg s1(MbCartPoint(0, 0), MbCartPoint(2, 2)), s2(MbCartPoint(0, 2), MbCartPoint(2, 0));
    MbCrossPoint r[2];
    ASSERT_EQ(IntersectLineSegLineSeg(&s1, &s2, r), 1);
    EXPECT_EQ(r[0].state, 0);
    EXPECT_ON_BOTH(r[0], 1e-9);
    const MbLineSeg short2(MbCartPoint(0, 2), MbCartPoint(0.9, 1.1));
    EXPECT_EQ(IntersectLineSegLineSeg(&s1, &short2, r), 0);
}

TEST(SegArc, BothRangesMustHold) {
    const MbArc upper(MbCartPoint(0, 0), 1.0, 0.0, pi, 1);
    const MbLineSeg seg(MbCartPoint(-2, 0.5), MbCartPoint(0, 0.5));
    MbCrossPoint r[2];
    ASSERT_EQ(IntersectLineSegArc(&seg, &upper, r), 1);
    EXPECT_LT(r[0].p.x, 0.0);
    EXPECT_ON_BOTH(r[0], 1e-9);
}

TEST(ArcArc, CrossingsAndArcsOfOneCircle) {
    const MbArc a1(MbCartPoint(0, 0), 1.0, 0.0, pi, 1);
    const MbArc a2(MbCartPoint(1, 0), 1.0, pi / 2, 3 * pi / 2, 1);
    MbCrossPoint r[4];
    ASSERT_EQ(IntersectArcArc(&a1, &a2, r), 1);
    EXPECT_GT(r[0].p.y, 0.0);
    EXPECT_ON_BOTH(r[0], 1e-9);

    struct Case {
        double s1, e1, s2, e2;
        int count;
    };
    const Case cases[] = {
        {0.0, pi, pi / 2, 3 * pi / 2, 2},     // overlap [pi/2, pi]
        {0.0, pi / 2, pi / 2, pi, 1},         // end to end: the shared end once
        {3 * pi / 2, 2 * pi, 0.0, pi / 2, 1}, // shared end at the seam, once
        {0.0, pi / 4, pi / 2, pi, 0},         // apart
        {0.0, pi, pi / 4, pi / 2, 2},         // the second inside the first
    };
    for (const Case& c : cases) {
        const MbArc b1(MbCartPoint(0, 0), 1.0, c.s1, c.e1, 1), b2(MbCartPoint(0, 0), 1.0, c.s2, c.e2, 1);
        MbCrossPoint q[4];
        const int n = IntersectArcArc(&b1, &b2, q);
        ASSERT_EQ(n, c.count) << c.s1 << " " << c.s2;
        for (int j = 0; j < n; ++j) {
            EXPECT_EQ(q[j].state, 1);
            EXPECT_ON_BOTH(q[j], 1e-9);
        }
    }
}

TEST(CurveArc, AnyCurveThroughTheArcCircle) {
    const MbArc upper(MbCartPoint(0, 0), 2.0, 0.0, pi, 1);
    const MbEllipse ellipse(3.0, 1.0, MbCartPoint(0, 0), 0.0);
    SArray<MbCrossPoint> result;
    IntersectCurveArc(&ellipse, &upper, result);
    ASSERT_EQ(result.Count(), 2u);
    for (const MbCrossPoint& r : result) {
        EXPECT_GT(r.p.y, 0.0);
        EXPECT_EQ(r.curve2, &upper);
        EXPECT_ON_BOTH(r, 1e-6);
    }
    SArray<MbCrossPoint> swapped;
    IntersectArcCurve(&upper, &ellipse, swapped);
    ASSERT_EQ(swapped.Count(), 2u);
    EXPECT_EQ(swapped[0].curve1, &upper);
    EXPECT_NEAR(swapped[0].t1, result[0].t2, 1e-12);
}

}  // namespace analytic_test
