// Crossings right to the curves' size: the near misses, close pairs and
// range faults of the worked cases, and seeded random curves against the
// independent sign-change references.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/ellipse_intersect.h"
#include "geometry/contours/intersect_analytic.h"
#include "geometry/contours/intersect_spline.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/either_way.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace crossing_precision_test {

using namespace geotest;

namespace {

// Whether the record's point lies on both curves at its parameters.
void ExpectNames(const MbCrossPoint& r, const MbCurve2D& c1, const MbCurve2D& c2, double tol) {
    EXPECT_LE(PointAt(c1, r.t1).DistanceToPoint(r.p), tol);
    EXPECT_LE(PointAt(c2, r.t2).DistanceToPoint(r.p), tol);
}

// The crossings of a contour and a line in the order asked for, and the two
// curves in that order.
struct Ordered {
    const MbCurve2D& c1;
    const MbCurve2D& c2;
};
Ordered IntersectInOrder(const MbCurve2D& contour, const MbCurve2D& line, bool contourFirst,
                         SArray<MbCrossPoint>& got) {
    const MbCurve2D& c1 = contourFirst ? contour : line;
    const MbCurve2D& c2 = contourFirst ? line : contour;
    IntersectTwoCurves(&c1, &c2, got);
    return {c1, c2};
}

TEST(CrossingPrecision, CircleRimsNearlyMeetingMeetNowhere) {
    // Radii 170.8 and 1.69, rims 1.7e-3 apart, inside and outside.
    const MbCircle big(MbCartPoint(0, 0), 170.8);
    for (double d : {170.8 - 1.69 - 1.7e-3, 170.8 + 1.69 + 1.7e-3}) {
        const MbCircle small(MbCartPoint(d * 0.6, d * 0.8), 1.69);
        MbCrossPoint r[2];
        EXPECT_EQ(IntersectCircleCircle(&big, &small, r), 0) << d;
    }
    // Touching rims give one touch; a small overlap gives two points on both.
    const MbCircle touching(MbCartPoint(170.8 - 1.69, 0), 1.69);
    MbCrossPoint r[2];
    ASSERT_EQ(IntersectCircleCircle(&big, &touching, r), 1);
    EXPECT_EQ(r[0].state, 1);
    EXPECT_NEAR(r[0].p.x, 170.8, 1e-12);
    // Radii 152.27 and 0.083: the points lie on both circles to rounding.
    const MbCircle large(MbCartPoint(3, -2), 152.27), tiny(MbCartPoint(3 + 152.3, -2), 0.083);
    ASSERT_EQ(IntersectCircleCircle(&large, &tiny, r), 2);
    for (const MbCrossPoint& c : r) {
        EXPECT_NEAR(c.p.DistanceToPoint(large.centre), 152.27, 152.27 * 1e-15 * 8);
        EXPECT_NEAR(c.p.DistanceToPoint(tiny.centre), 0.083, 1e-13);
        EXPECT_EQ(c.state, 0);
    }
}

TEST(CrossingPrecision, LinePastAFlatEllipseMissesIt) {
    const MbEllipse flat(0.1, 0.01, MbCartPoint(0, 0), 0.0);
    struct Case {
        double y;
        int count;
        unsigned char state;
    } cases[] = {{0.011, 0, 0}, {0.01, 1, 1}, {0.0099, 2, 0}, {-0.0101, 0, 0}};
    for (const Case& c : cases) {
        const MbLine line(MbCartPoint(-1, c.y), MbDirection(1, 0));
        MbCrossPoint r[2];
        ASSERT_EQ(IntersectLineEllipse(&line, &flat, r), c.count) << c.y;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(r[i].state, c.state) << c.y;
            EXPECT_NEAR(r[i].p.y, c.y, 1e-15);
            EXPECT_NEAR(PointAt(flat, r[i].t2).DistanceToPoint(r[i].p), 0.0, 1e-12) << c.y;
        }
    }
}

// y = 3x - x^2 over [0, 3] (top 2.25 at x = 1.5) as a Bezier span and as a
// NURBS of order 4 and 5.
MbNurbs ArchNurbs(int k) {
    if (k == 4)
        return Make(4, false, Pts({{0, 0}, {1, 3}, {2, 3}, {3, 0}}), Vals({1, 1, 1, 1}),
                    Vals({0, 0, 0, 0, 1, 1, 1, 1}));
    return Make(5, false, Pts({{0, 0}, {0.75, 2.25}, {1.5, 3}, {2.25, 2.25}, {3, 0}}), Vals({1, 1, 1, 1, 1}),
                Vals({0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
}

// A segment crossing a circle, and arcs over its seam, a few 1e-7 radians
// beside the seam: the circle's parameter is the point's own angle, not the
// seam's (4.7e-6 away at radius 11.5), in both orders.
TEST(CrossingPrecision, CrossingsBesideACirclesSeamKeepTheirAngle) {
    const MbCartPoint centre(-18.215261414022297, 7.3359573221243135);
    const double r = 11.481307259950565;
    const MbCircle circle(centre, r);
    const MbArc over(centre, r, 5.0, 1.0, 1), back(centre, r, 1.0, 5.0, -1);
    for (const double angle : {-4.1207e-7, 4.1207e-7, -9.9e-7, 2e-8}) {
        const double y = centre.y + r * std::sin(angle);
        const MbLineSegment seg(MbCartPoint(centre.x, y), MbCartPoint(centre.x + 2.0 * r, y));
        for (const MbCurve2D* round : {static_cast<const MbCurve2D*>(&circle), static_cast<const MbCurve2D*>(&over),
                                       static_cast<const MbCurve2D*>(&back)}) {
            for (const bool roundFirst : {true, false}) {
                SArray<MbCrossPoint> got;
                if (roundFirst)
                    IntersectTwoCurves(round, &seg, got);
                else
                    IntersectTwoCurves(&seg, round, got);
                ASSERT_EQ(got.Count(), 1u) << angle << " " << roundFirst;
                const MbCurve2D& c1 = roundFirst ? *round : static_cast<const MbCurve2D&>(seg);
                const MbCurve2D& c2 = roundFirst ? static_cast<const MbCurve2D&>(seg) : *round;
                ExpectNames(got[0], c1, c2, 1e-13 * r);
                EXPECT_NEAR(got[0].p.x, centre.x + r * std::cos(angle), 1e-13 * r);
            }
        }
    }
}

// A line crossing a closed contour of segments (each over 0..1, some 1500
// long) beside its seam at (0, 0): within 1e-8 of the seam in parameter,
// yet 5e-6 and 6.6e-6 from it in space, farther than the contact tolerance
// (1e-6), the crossing keeps its own parameter; one within rounding of the
// seam takes the seam's. In both orders.
TEST(CrossingPrecision, CrossingsBesideAContoursSeamKeepTheirParameter) {
    MbContour contour;
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1000, -1000))));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(1000, -1000), MbCartPoint(0, 1000))));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(0, 1000), MbCartPoint(0, 0))));
    ASSERT_TRUE(contour.IsClosed());
    // The line through (0, y) along (1, 0.5) crosses the closing segment at
    // (0, y) for y > 0, the first at (-y / 1.5, y / 1.5) for y < 0, and the
    // second far off at ((1000 - y) / 2.5, ...).
    for (const double y : {5e-6, -7e-6, 1e-13}) {
        const MbLine line(MbCartPoint(0, y), MbDirection(MbVector(1, 0.5)));
        const MbCartPoint nearSeam = y > 0.0 ? MbCartPoint(0, y) : MbCartPoint(-y / 1.5, y / 1.5);
        for (const bool contourFirst : {true, false}) {
            SArray<MbCrossPoint> got;
            const Ordered in = IntersectInOrder(contour, line, contourFirst, got);
            ASSERT_EQ(got.Count(), 2u) << y << " " << contourFirst;
            int atSeam = 0;
            for (const MbCrossPoint& r : got) {
                ExpectNames(r, in.c1, in.c2, 1e-10);
                atSeam += r.p.DistanceToPoint(nearSeam) < 1e-10 ? 1 : 0;
            }
            EXPECT_EQ(atSeam, 1) << y << " " << contourFirst;
        }
    }
}

// A line crossing a closed contour of segments (some 250 in size, contact
// tolerance 2.5e-7) 5e-7 from a corner, at its seam or between two pieces,
// and the line of the other piece at that corner 5e-7 beyond that piece's
// end: the piece met first takes the crossing beyond its end as its own, at
// its end, 5e-7 off the contour, the same point as the exact crossing on
// the next piece. The exact one is kept, in both orders.
TEST(CrossingPrecision, ACrossingBesideACornerIsTheExactOneNotAPiecesCrossingBeyondItsEnd) {
    MbContour contour;
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(200, 0))));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(200, 0), MbCartPoint(0, 150))));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(0, 150), MbCartPoint(0, 0))));
    ASSERT_TRUE(contour.IsClosed());
    struct Case {
        const char* what;
        MbCartPoint exact, beyond; // the crossing, and where the line meets the other piece's line
    } cases[] = {
        {"at the seam", MbCartPoint(0, 5e-7), MbCartPoint(-5e-7, 0)},
        {"between two pieces", MbCartPoint(200 - 4e-7, 3e-7), MbCartPoint(200 + 5e-7, 0)},
    };
    for (const Case& c : cases) {
        const MbLine line(c.beyond, MbDirection(c.exact - c.beyond));
        for (const bool contourFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (contourFirst ? " contour first" : " line first"));
            SArray<MbCrossPoint> got;
            const Ordered in = IntersectInOrder(contour, line, contourFirst, got);
            ASSERT_EQ(geotest::CountNear(got, c.exact, 1e-5), 1);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.exact) > 1e-5) continue;
                EXPECT_LE(r.p.DistanceToPoint(c.exact), 1e-12);
                ExpectNames(r, in.c1, in.c2, 1e-12);
                EXPECT_EQ(r.state, 0);
            }
        }
    }
}

// A contour of two arcs (radii 7.6 and 10.9, contact tolerance 2.6e-8)
// whose corner passes a line 8.6e-7 short of it, both arcs bending away:
// each arc's circle crosses the line beyond the corner, within LengthEps of
// its end, on the extension of the arc, not on the contour. The one point is
// the second arc's crossing far off, in 40 digits, in both orders.
TEST(CrossingPrecision, ACornerPassingALineWithinLengthEpsIsNoPoint) {
    MbContour contour;
    ASSERT_TRUE(
        contour.AddSegment(new MbArc(MbCartPoint(19.12420396187791, -37.110379904403089), 7.6038152390885898,
                                     0.71959444131079042, 0.71959444131079042 + 1.2995220910373071, 1)));
    ASSERT_TRUE(
        contour.AddSegment(new MbArc(MbCartPoint(6.8594778231814111, -24.138226617402097), 10.857790933770614,
                                     5.6844118580741316, 5.6844118580741316 + 2.9532078009484639, 1)));
    const MbLine line(MbCartPoint(16.831429555121286, -31.909779893536751),
                      MbDirection(MbVector(-0.51907345283632389, 0.85472963594377405)));
    // On the second arc at 2.289080124850461857306903438748013661322.
    const MbCartPoint crossing(5.564946155463337398201276901841538759004,
                               -13.35788285095631587666367678775660710456);
    for (const bool contourFirst : {true, false}) {
        SCOPED_TRACE(contourFirst ? "contour first" : "line first");
        SArray<MbCrossPoint> got;
        const Ordered in = IntersectInOrder(contour, line, contourFirst, got);
        ASSERT_EQ(got.Count(), 1u);
        EXPECT_LE(got[0].p.DistanceToPoint(crossing), 1e-12);
        EXPECT_NEAR(contourFirst ? got[0].t1 : got[0].t2,
                    1.2995220910373071 + 2.289080124850461857306903438748013661322, 1e-14);
        ExpectNames(got[0], in.c1, in.c2, 1e-12);
        EXPECT_EQ(got[0].state, 0);
    }
}

// A line across a closed contour's tip (legs to (200, 20) and (200, -20),
// contact tolerance 2e-7) 1e-6 from it, at the seam or between two pieces:
// it crosses both legs, 2e-7 apart and in opposite directions, staying
// within 1e-7 of the contour between them, and leaves on the side it came
// from: one point, a touch, in both orders.
TEST(CrossingPrecision, ALineAcrossBothLegsOfATipBesideItTouchesTheContour) {
    const MbCartPoint tip(0, 0), up(200, 20), down(200, -20);
    struct Case {
        const char* what;
        MbCartPoint corners[3];
    } cases[] = {
        {"at the seam", {tip, up, down}},
        {"between two pieces", {up, down, tip}},
    };
    const MbLine line(MbCartPoint(1e-6, -50), MbDirection(0, 1));
    for (const Case& c : cases) {
        MbContour contour;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(contour.AddSegment(new MbLineSegment(c.corners[i], c.corners[(i + 1) % 3])));
        ASSERT_TRUE(contour.IsClosed());
        for (const bool contourFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (contourFirst ? " contour first" : " line first"));
            SArray<MbCrossPoint> got;
            const Ordered in = IntersectInOrder(contour, line, contourFirst, got);
            ASSERT_EQ(got.Count(), 1u);
            EXPECT_LE(got[0].p.DistanceToPoint(MbCartPoint(1e-6, 0)), 1.1e-7);
            ExpectNames(got[0], in.c1, in.c2, 1e-12);
            EXPECT_EQ(got[0].state, 1);
        }
    }
}

TEST(CrossingPrecision, TwoCrossingsCloseTogetherStayTwo) {
    // The line 1.3225e-8 below the top cuts it at 1.5 +- 1.15e-4.
    const MbLine line(MbCartPoint(-1, 2.25 - 1.3225e-8), MbDirection(1, 0));
    const MbBezier bezier(Pts({{0, 0}, {1, 3}, {2, 3}, {3, 0}}));
    const MbNurbs n4 = ArchNurbs(4), n5 = ArchNurbs(5);
    SArray<MbCrossPoint> rb, r4, r5, rc;
    IntersectLineBezier(&line, &bezier, rb);
    IntersectLineNurbs(&line, &n4, r4);
    IntersectLineNurbs(&line, &n5, r5);
    IntersectLineCurve(&line, &n5, rc);
    const MbCircle circle(MbCartPoint(1.5, 2.25 - 1.3225e-8 - 5.0), 5.0);
    SArray<MbCrossPoint> rcirc;
    IntersectCircleCurve(&circle, &n4, rcirc);
    for (const SArray<MbCrossPoint>* r : {&rb, &r4, &r5, &rc}) {
        ASSERT_EQ(r->Count(), 2u);
        std::vector<double> xs{(*r)[0].p.x, (*r)[1].p.x};
        std::sort(xs.begin(), xs.end());
        EXPECT_NEAR(xs[0], 1.5 - 1.15e-4, 1e-9);
        EXPECT_NEAR(xs[1], 1.5 + 1.15e-4, 1e-9);
        for (const MbCrossPoint& c : *r) EXPECT_EQ(c.state, 0);
    }
    EXPECT_EQ(rcirc.Count(), 2u);
    // At the top itself: one touch, and just above: nothing.
    for (double lift : {0.0, 1e-7}) {
        const MbLine over(MbCartPoint(-1, 2.25 + lift), MbDirection(1, 0));
        SArray<MbCrossPoint> a, b, c;
        IntersectLineBezier(&over, &bezier, a);
        IntersectLineNurbs(&over, &n4, b);
        IntersectLineCurve(&over, &n5, c);
        for (const SArray<MbCrossPoint>* r : {&a, &b, &c}) {
            ASSERT_EQ(r->Count(), lift == 0.0 ? 1u : 0u) << lift;
            if (lift == 0.0) {
                EXPECT_EQ((*r)[0].state, 1);
                EXPECT_NEAR((*r)[0].p.x, 1.5, 1e-7);
            }
        }
    }
}

TEST(CrossingPrecision, ParametersStayInTheOpenCurvesRange) {
    // Lines and curves that meet only the extension of the NURBS before its
    // start, or exactly its start.
    const MbNurbs n = ArchNurbs(5);
    const MbLine before(MbCartPoint(-0.5, -10), MbDirection(0, 1));
    SArray<MbCrossPoint> none;
    IntersectLineCurve(&before, &n, none);
    IntersectTwoCurves(&before, &n, none);
    EXPECT_EQ(none.Count(), 0u);
    const MbLine through(MbCartPoint(0, -10), MbDirection(MbVector(0, 1)));
    SArray<MbCrossPoint> start;
    IntersectLineCurve(&through, &n, start);
    ASSERT_EQ(start.Count(), 1u);
    EXPECT_EQ(start[0].t2, n.GetTMin());
    // Two NURBS crossing near one's start: every parameter in range and
    // naming the point.
    const MbNurbs other =
        Make(3, false, Pts({{-1, 0.5}, {0.2, 0.3}, {1, -2}}), Vals({1, 3, 1}), Vals({0, 0, 0, 1, 1, 1}));
    SArray<MbCrossPoint> r;
    IntersectCurveCurve(&n, &other, r);
    ASSERT_FALSE(r.IsEmpty());
    for (const MbCrossPoint& c : r) {
        EXPECT_TRUE(c.t1 >= n.GetTMin() && c.t1 <= n.GetTMax()) << c.t1;
        EXPECT_TRUE(c.t2 >= other.GetTMin() && c.t2 <= other.GetTMax()) << c.t2;
        ExpectNames(c, n, other, 1e-9);
    }
}

// A rational cubic whose first span runs some 4700 times faster than its
// parameter crosses a circle (radius 47, contact tolerance 1.7e-7) 8.2e-9
// after its start, within paramEpsilon of it, yet 3.9e-5 from it in space:
// the crossing keeps its own parameter, and the start, 3.3e-5 off the
// circle, is no point. The six crossings in 40 digits, in both orders and
// by the circle's own routine; lines and bent curves through the first
// one likewise.
TEST(CrossingPrecision, ACrossingBesideAFastOpenEndKeepsItsParameter) {
    const MbNurbs curve =
        Make(4, false,
             Pts({{59.65499143007024, -37.210417117192037},
                  {-31.473284487602051, 61.417328198879559},
                  {0.84933214495538323, -30.395579922088999},
                  {-68.861870682763907, -51.89185908462359},
                  {-59.354285023987231, 41.751470189324024},
                  {54.496114073780021, 41.686910852772371},
                  {-62.67133735615149, -43.917801586403471},
                  {-2.4575960399298111, 56.857880482398471}}),
             Vals({0.83247745289013753, 2.3879992330613908, 1.54929790740795, 3.7768443126673295,
                   0.26344614159464991, 0.51001120118656085, 0.3731000924879172, 0.34734909494243682}),
             Vals({-2.786701306167406, -2.786701306167406, -2.786701306167406, -2.786701306167406,
                   -2.5415609252499225, -1.0069329941062455, 0.7314990925153888, 1.2413224177040307,
                   2.6002099774985825, 2.6002099774985825, 2.6002099774985825, 2.6002099774985825}));
    const MbCircle circle(MbCartPoint(14.538695795741109, -23.601018710466139), 47.124226378332189);
    struct Crossing {
        double t;
        MbCartPoint p;
    } const right[] = {
        {-2.786701297953741663513238350179064692689,
         {59.6549651541395926390433919685151748298, -37.21038867886413895007524278577800922549}},
        {-2.753235197409997818250009328302431444933,
         {4.168421218347532576192353811312295397542, 22.36799386263318523012405659608669127609}},
        {-2.193394664601518097452450829907096207427,
         {-24.81191574689278574208998784377417874782, 2.32622724773442263191935100629229119382}},
        {-1.88403084996104237361708094405868482109,
         {-32.56592005166235464953871792379665620538, -24.96038533682039186178198552795125487173}},
        {1.53793689264535485700091414805043933006,
         {19.70190832178956046133259900813683883379, 23.23949738582762981983984718820207829893}},
        {2.237769653178157378242639751349573404506,
         {-21.07980620351850533944040128516474859582, 7.253722044967832481342443023218322735868}},
    };
    // Lines through the first crossing, and bent curves (arcs of parabolas,
    // by the general pair search) through it, cross the curve there (to the
    // rounding of its coordinates) and nowhere else near the start.
    for (const double angle : {0.3, 1.0, 2.0}) {
        const MbVector along(std::cos(angle), std::sin(angle)), side(-along.y, along.x);
        const MbCartPoint& at = right[0].p;
        const MbLine line(at, MbDirection(along));
        const MbNurbs bent = Make(
            3, false, Pts({at - along * 5.0 + side * 0.5, at - side * 0.5, at + along * 5.0 + side * 0.5}),
            Vals({1, 1, 1}), Vals({0, 0, 0, 1, 1, 1}));
        for (const MbCurve2D* other :
             {static_cast<const MbCurve2D*>(&line), static_cast<const MbCurve2D*>(&bent)})
            for (const bool curveFirst : {false, true}) {
                const bool isLine = other == &line;
                SCOPED_TRACE(std::string(isLine ? "line " : "bent ") + std::to_string(angle) +
                             (curveFirst ? " curve first" : " curve second"));
                SArray<MbCrossPoint> got;
                if (curveFirst)
                    IntersectTwoCurves(&curve, other, got);
                else if (isLine)
                    IntersectLineCurve(&line, &curve, got);
                else
                    IntersectTwoCurves(&bent, &curve, got);
                ASSERT_EQ(CountNear(got, at, 1e-3), 1);
                for (const MbCrossPoint& r : got) {
                    if (r.p.DistanceToPoint(at) > 1e-3) continue;
                    EXPECT_LE(r.p.DistanceToPoint(at), 1e-11);
                    EXPECT_NEAR(curveFirst ? r.t1 : r.t2, right[0].t, 1e-14);
                    EXPECT_EQ(r.state, 0);
                    if (curveFirst)
                        ExpectNames(r, curve, *other, 1e-11);
                    else
                        ExpectNames(r, *other, curve, 1e-11);
                }
            }
    }
    enum Way { own, circleFirst, curveFirst };
    for (const Way way : {own, circleFirst, curveFirst}) {
        SCOPED_TRACE(way == own ? "circle's routine" : way == circleFirst ? "circle first" : "curve first");
        SArray<MbCrossPoint> got;
        if (way == own)
            IntersectCircleCurve(&circle, &curve, got);
        else if (way == curveFirst)
            IntersectTwoCurves(&curve, &circle, got);
        else
            IntersectTwoCurves(&circle, &curve, got);
        ASSERT_EQ(got.Count(), std::size(right));
        for (const Crossing& c : right) {
            ASSERT_EQ(CountNear(got, c.p, 1e-6), 1) << c.t;
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(c.p) > 1e-6) continue;
                EXPECT_LE(r.p.DistanceToPoint(c.p), 1e-11) << c.t;
                EXPECT_NEAR(way == curveFirst ? r.t1 : r.t2, c.t, 1e-14) << c.t;
                EXPECT_EQ(r.state, 0) << c.t;
                if (way == curveFirst)
                    ExpectNames(r, curve, circle, 1e-11);
                else
                    ExpectNames(r, circle, curve, 1e-11);
            }
        }
    }
}

TEST(CrossingPrecision, SelfCrossingsOfPolylinesAndContours) {
    // A zero-length segment is no loop.
    const MbPolyline doubled(Pts({{0, 0}, {1, 0}, {1, 0}, {2, 1}}), false);
    SArray<MbCrossPoint> none;
    doubled.SelfIntersect(none);
    EXPECT_EQ(none.Count(), 0u);

    // The closing segment (0, 10) -> (0, 0) is crossed at (0, 1e-4), just
    // before the contour's end: the parameter names that point.
    auto contour = Polygon({{0, 0}, {5, -5}, {1, 1e-4}, {-1, 1e-4}, {0, 10}});
    ASSERT_TRUE(contour->IsClosed());
    SArray<MbCrossPoint> r;
    contour->SelfIntersect(r);
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_NEAR(r[0].p.x, 0.0, 1e-12);
    EXPECT_NEAR(r[0].p.y, 1e-4, 1e-12);
    ExpectNames(r[0], *contour, *contour, 1e-12);
}

// A line or circle passing just below a sharp tip of a polyline crosses
// both legs; where the two crossings lie within LengthEps of each other they
// are one point, one of the two crossings, and apart they stay two. By the
// line and circle routines and by the general one in both argument orders.
TEST(CrossingPrecision, CrossingsOfBothLegsBesideASharpTipAreOneWithinLengthEps) {
    // Tip (0, 1), legs down to (0.01, 0) and (0.03, 0): at a depth h below
    // the tip the legs are 0.02 h apart.
    const MbPolyline tip(Pts({{0.01, 0}, {0, 1}, {0.03, 0}}), false);
    struct Case {
        double depth;
        uint32_t points;
        // The crossings of the line and of the circle with the left and the
        // right leg (40 digits, rounded).
        MbCartPoint line[2], circle[2];
    };
    const Case cases[] = {
        {2e-5,
         1,
         {{2.000000000002000219434528105508234545353e-7, 0.9999799999999999799982219883531797677279},
          {6.000000000006000311358889120816309214894e-7, 0.9999799999999999799982219883531797677279}},
         {{2.000000000413102449515538999036320475221e-7, 0.9999799999999958689759211782443300647113},
          {6.000000001239307003584812238084394926627e-7, 0.9999799999999958689759145686093034023881}}},
        {2e-3,
         2,
         {{2.000000000000001817990202823693871921552e-5, 0.9979999999999999982236431605997495353222},
          {6.000000000000005107025913275719888733479e-5, 0.9979999999999999982236431605997495353222}},
         {{2.000000039999778173554180758393425078426e-5, 0.9979999999600002218680791834977125950991},
          {6.000000119999353373613931419678722604239e-5, 0.9979999999600002154681138197381405975255}}},
    };
    for (const Case& k : cases) {
        const double y = 1.0 - k.depth;
        const MbLine line(MbCartPoint(-1, y), MbDirection(MbVector(1, 0)));
        const MbCircle circle(MbCartPoint(0.02 * k.depth, y - 5.0), 5.0);
        for (const bool onCircle : {false, true}) {
            const MbCurve2D& other = onCircle ? static_cast<const MbCurve2D&>(circle) : line;
            const MbCartPoint* right = onCircle ? k.circle : k.line;
            SArray<MbCrossPoint> own, otherFirst, tipFirst;
            if (onCircle)
                IntersectCircleCurve(&circle, &tip, own);
            else
                IntersectLineCurve(&line, &tip, own);
            IntersectTwoCurves(&other, &tip, otherFirst);
            IntersectTwoCurves(&tip, &other, tipFirst);
            for (const SArray<MbCrossPoint>* got : {&own, &otherFirst, &tipFirst}) {
                const bool swapped = got == &tipFirst;
                const char* how = got == &own ? "own routine" : swapped ? "curve first" : "curve second";
                ASSERT_EQ(got->Count(), k.points) << k.depth << " circle " << onCircle << " " << how;
                for (const MbCrossPoint& r : *got) {
                    const double toRight =
                        std::min(r.p.DistanceToPoint(right[0]), r.p.DistanceToPoint(right[1]));
                    EXPECT_LT(toRight, 1e-15) << k.depth << " circle " << onCircle << " " << how;
                    ExpectNames(r, swapped ? static_cast<const MbCurve2D&>(tip) : other,
                                swapped ? other : static_cast<const MbCurve2D&>(tip), 1e-15);
                }
            }
        }
    }
}

TEST(CrossingPrecision, OverlappingArcsOfOneEllipseGiveTheStretchEnds) {
    const MbEllipse e(3.0, 1.0, MbCartPoint(1, 2), 0.4);
    const MbEllipseArc a(e, 0.5, 2.5, 1), b(e, 1.5, 4.0, 1), apart(e, 3.0, 4.0, 1);
    SArray<MbCrossPoint> r;
    IntersectTwoCurves(&a, &b, r);
    ASSERT_EQ(r.Count(), 2u);
    std::vector<MbCartPoint> expected{PointAt(e, 1.5), PointAt(e, 2.5)};
    for (const MbCrossPoint& c : r) {
        EXPECT_EQ(c.state, 1);
        const double d = std::min(c.p.DistanceToPoint(expected[0]), c.p.DistanceToPoint(expected[1]));
        EXPECT_LT(d, 1e-12);
        ExpectNames(c, *c.curve1, *c.curve2, 1e-9);
    }
    EXPECT_LT(r[0].p.DistanceToPoint(r[1].p) - 1.0, 10.0); // two different ends
    SArray<MbCrossPoint> s;
    IntersectTwoCurves(&a, &apart, s);
    EXPECT_EQ(s.Count(), 0u);
}

// --- seeded properties --------------------------------------------------------------------------

// Every reference crossing is reported (within 1e-9 of the size), every
// reported point lies on the curve within 1e-9 of the size and in range, and
// no two reported points are within LengthEps.
void CheckAgainst(const TestCurve& c, const SArray<MbCrossPoint>& got, const std::vector<double>& ref, int i,
                  double& worst) {
    const double tol = 1e-9 * c.size;
    for (const MbCrossPoint& r : got) {
        ASSERT_TRUE(c.curve->IsClosed() || (r.t2 >= c.curve->GetTMin() && r.t2 <= c.curve->GetTMax()))
            << i << " " << c.what << " t " << r.t2;
        const double off = PointAt(*c.curve, r.t2).DistanceToPoint(r.p);
        worst = std::max(worst, off / c.size);
        ASSERT_LE(off, tol) << i << " " << c.what;
    }
    for (uint32_t a = 0; a < got.Count(); ++a)
        for (uint32_t b = a + 1; b < got.Count(); ++b)
            ASSERT_GE(got[a].p.DistanceToPoint(got[b].p), Math::LengthEps) << i << " " << c.what;
    for (double t : ref) {
        const MbCartPoint p = RefPoint(*c.curve, t);
        double best = 1e300;
        for (const MbCrossPoint& r : got) best = std::min(best, r.p.DistanceToPoint(p));
        ASSERT_LE(best, std::max(tol, 2.0 * Math::LengthEps)) << i << " " << c.what << " missing t " << t;
    }
}

// A line and a circle drawn about the middle of the curve's box, crossed
// with it (by their own routines, or by the general one) and checked against
// the sign-change scan; every point lies on the line or circle within 1e-9
// of the size, the worst share in other.
void CheckLineAndCircle(CurveGenerator& gen, const TestCurve& c, int i, bool general, double& worst,
                        double& other) {
    MbRect box;
    c.curve->AddYourGabaritTo(box);
    const MbCartPoint mid((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
    const double angle = gen.Uniform(0.0, kPi);
    const MbVector dir(std::cos(angle), std::sin(angle));
    const MbCartPoint o = mid + MbVector(-dir.y, dir.x) * gen.Uniform(-0.3, 0.3) * c.size;
    const MbLine line(o, MbDirection(dir));
    SArray<MbCrossPoint> got;
    if (general)
        IntersectEitherWay(&line, c.curve.get(), got);
    else
        IntersectLineCurve(&line, c.curve.get(), got);
    const std::vector<double> ref = ImplicitCrossings(
        *c.curve, [&](const MbCartPoint& p) { return (p - o).Cross(dir); }, c.splits);
    CheckAgainst(c, got, ref, i, worst);
    for (const MbCrossPoint& r : got) {
        const double off = std::fabs((r.p - o).Cross(dir));
        other = std::max(other, off / c.size);
        ASSERT_LE(off, 1e-9 * c.size) << i << " " << c.what;
    }

    const MbVector shift = gen.Vector(0.3) * c.size;
    const MbCircle circle(mid + shift, gen.Uniform(0.05, 0.6) * c.size);
    SArray<MbCrossPoint> onCircle;
    if (general)
        IntersectEitherWay(&circle, c.curve.get(), onCircle);
    else
        IntersectCircleCurve(&circle, c.curve.get(), onCircle);
    const std::vector<double> refCircle = ImplicitCrossings(
        *c.curve, [&](const MbCartPoint& p) { return p.DistanceToPoint(circle.centre) - circle.radius; },
        c.splits);
    CheckAgainst(c, onCircle, refCircle, i, worst);
    for (const MbCrossPoint& r : onCircle) {
        const double off = std::fabs(r.p.DistanceToPoint(circle.centre) - circle.radius);
        other = std::max(other, off / c.size);
        ASSERT_LE(off, 1e-9 * c.size) << i << " " << c.what;
    }
}

TEST(CrossingProperty, LinesAndCirclesAgainstTheSignChangeScan) {
    CurveGenerator gen(PropertySeed(1904));
    const int n = PropertyCurveCount();
    double worst = 0.0, other = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.Any();
        CheckLineAndCircle(gen, c, i, false, worst, other);
    }
    RecordProperty("worst_on_line_or_circle", Scientific(other));
    RecordProperty("worst_relative", Scientific(worst));
}

// Whether the reference crossing c of a and b lies where the curves run
// within tol of each other all the way from the touch r: two crossings a
// few 1e-4 apart at a small angle bound a lens a few 1e-9 deep, within the
// curves' tolerance one touch, which r names.
bool InTouchRun(const MbCrossPoint& r, const CrossingRef& c, const MbCurve2D& a, const MbCurve2D& b,
                double tol) {
    if (r.state != 1) return false;
    const double from = r.curve1 == &a ? r.t1 : r.t2;
    constexpr int kSteps = 32;
    for (int k = 0; k <= kSteps; ++k) {
        const MbCartPoint p = PointAt(a, from + (c.t1 - from) * k / kSteps);
        if (!(b.DistanceToPoint(p) <= tol)) return false;
    }
    return true;
}

// The crossings of two curves against the chord scan: every reported point
// lies on both curves within 1e-9 of the size, no two are within LengthEps,
// and every reference crossing is reported. Answers the worst relative
// distance off the curves in worst and counts the reference crossings.
void CheckPair(const TestCurve& a, const TestCurve& b, int i, double& worst, size_t& crossings) {
    SArray<MbCrossPoint> got;
    IntersectEitherWay(a.curve.get(), b.curve.get(), got);
    const double size = std::max(a.size, b.size);
    const std::vector<CrossingRef> ref =
        ReferenceCrossings(*a.curve, a.splits, *b.curve, b.splits, 1e-11 * size);
    for (const MbCrossPoint& r : got) {
        const MbCurve2D& c1 = r.curve1 == b.curve.get() ? *b.curve : *a.curve;
        const MbCurve2D& c2 = r.curve2 == a.curve.get() ? *a.curve : *b.curve;
        const double off =
            std::max(PointAt(c1, r.t1).DistanceToPoint(r.p), PointAt(c2, r.t2).DistanceToPoint(r.p));
        worst = std::max(worst, off / size);
        ASSERT_LE(off, 1e-9 * size) << i << " " << a.what << " / " << b.what;
    }
    for (uint32_t x = 0; x < got.Count(); ++x)
        for (uint32_t y = x + 1; y < got.Count(); ++y)
            ASSERT_GE(got[x].p.DistanceToPoint(got[y].p), Math::LengthEps)
                << i << " " << a.what << " / " << b.what;
    crossings += ref.size();
    for (const CrossingRef& c : ref) {
        double best = 1e300;
        const MbCrossPoint* nearest = nullptr;
        for (const MbCrossPoint& r : got) {
            const double d = r.p.DistanceToPoint(c.p);
            if (d < best) {
                best = d;
                nearest = &r;
            }
        }
        if (best > std::max(1e-9 * size, 2.0 * Math::LengthEps) && nearest &&
            InTouchRun(*nearest, c, *a.curve, *b.curve, 1e-9 * size))
            continue;
        ASSERT_LE(best, std::max(1e-9 * size, 2.0 * Math::LengthEps))
            << i << " " << a.what << " / " << b.what << " missing " << c.p.x << " " << c.p.y;
    }
}

// Crossings at small angles inside one pair of the chord pieces, each in
// both orders at its place in 40 digits, every record on both curves:
// - a Hermite curve crossed at sine 0.07 by the long last span of a
//   rational cubic that runs some 400 times faster there: the search from
//   the crossing chords runs off, and the change of side of the fast piece,
//   whose ends' feet lie on other branches, is another of its crossings;
// - an order-6 rational piece and a quadratic crossing twice in a thin lens
//   (sines 0.10 and -0.08), the chords of their pieces crossing neither time.
TEST(CrossingPrecision, SmallAngleCrossingsInsideOnePairOfPieces) {
    const MbHermit hermite(Pts({{12.212581703272562, -53.093452305561158},
                                {-12.25854714242795, 21.33774579024093},
                                {34.976330477958413, 50.499157555840682},
                                {-46.102668184306992, 23.743690479815498},
                                {39.955098392081737, 3.2883573847438115},
                                {-37.694564681606522, -6.2438210394124454}}),
                           false, MbVector(0.28514820473704522, -0.95848343821645665),
                           MbVector(0.92421231751118582, 0.38187902817594371));
    const MbNurbs fastEnd =
        Make(4, false,
             Pts({{-74.797295258136558, 48.360902260628777},
                  {47.172770816018243, -34.835936085256407},
                  {46.325904193942947, -15.035652819054604},
                  {22.000738312407805, 77.570572619003414},
                  {23.976157328620317, -77.530575388685477},
                  {-38.541143264692849, 78.968590984650618},
                  {21.436358977229389, -78.6490815906553}}),
             Vals({0.63831517653566783, 1.2048983065983132, 0.45689769720425716, 0.57526434075452393,
                   1.6649103208426501, 4.8496902771569435, 1.9970390225959376}),
             Vals({-0.73092330986565468, -0.73092330986565468, -0.73092330986565468, -0.73092330986565468,
                   -0.06030193936972128, 0.42227608584205562, 1.5826340773057996, 3.1540359100132789,
                   3.1540359100132789, 3.1540359100132789, 3.1540359100132789}));
    const MbNurbs sextic =
        Make(6, false,
             Pts({{-5.8303790586379876, -12.280828603547349},
                  {34.713337147361372, 90.622756601570572},
                  {33.665849794130487, 19.450560903266286},
                  {88.50050216541544, -15.707529844514433},
                  {88.021995383890214, 3.3261813512052569},
                  {63.554496023571417, -32.99913312226257},
                  {31.02507146572696, 76.295031732510125},
                  {82.726318289273479, 65.64736995483193},
                  {75.455478559681055, -29.026038590420171},
                  {98.82822895087476, 34.666112770174962}}),
             Vals({2.9655172131122152, 0.71682916614979986, 3.0663644735635756, 2.4638257750295818,
                   0.25775636518195244, 1.3475296304405853, 3.9043516087168659, 0.46368263067129273,
                   0.21724592757820571, 0.28486337542335421}),
             Vals({2.4957024076488823, 2.4957024076488823, 2.4957024076488823, 2.4957024076488823,
                   2.4957024076488823, 2.4957024076488823, 3.2858307230214709, 3.2858307230214709,
                   4.9051820500011667, 4.9051820500011667, 6.2383985083914411, 6.2383985083914411,
                   6.2383985083914411, 6.2383985083914411, 6.2383985083914411, 6.2383985083914411}));
    const MbNurbs quadratic = Make(3, false,
                                   Pts({{4.2786576517532691, -2.6985757054088859},
                                        {-1.3579177227767789, -3.1902839695467371},
                                        {0.45775092871247569, -1.2757444105695726}}),
                                   Vals({1, 1, 1}),
                                   Vals({-1.3102442424316627, -1.3102442424316627, -1.3102442424316627,
                                         0.35171091752684136, 0.35171091752684136, 0.35171091752684136}));
    struct Case {
        const MbCurve2D* a;
        const MbCurve2D* b;
        std::vector<MbCartPoint> at; // the crossings looked for
        uint32_t count;              // of the whole pair
    } cases[] = {
        {&hermite, &fastEnd, {{3.1055200241321215772, -30.447076995344123199}}, 15},
        {&sextic,
         &quadratic,
         {{0.13394637231223400243, -1.6924572506785239283}, {0.35574905502118276389, -1.3881836233740671463}},
         2},
    };
    for (const Case& c : cases) {
        for (const bool swap : {false, true}) {
            SArray<MbCrossPoint> got;
            IntersectTwoCurves(swap ? c.b : c.a, swap ? c.a : c.b, got);
            EXPECT_EQ(got.Count(), c.count) << swap;
            EXPECT_TRUE(OnBoth(got, 1e-9 * 200.0)) << swap;
            for (const MbCartPoint& p : c.at) {
                EXPECT_EQ(CountNear(got, p, 1e-9 * 200.0), 1) << p.x << " " << p.y << " " << swap;
                for (const MbCrossPoint& r : got) {
                    if (r.p.DistanceToPoint(p) <= 1e-9 * 200.0) {
                        EXPECT_EQ(r.state, 0) << swap;
                    }
                }
            }
        }
    }
}

TEST(CrossingProperty, TwoCurvesAgainstTheChordScan) {
    CurveGenerator gen(PropertySeed(1905));
    const int n = std::max(1, PropertyCurveCount() / 3);
    double worst = 0.0;
    size_t crossings = 0;
    for (int i = 0; i < n; ++i) {
        const TestCurve a = gen.Any(), b = gen.Any();
        CheckPair(a, b, i, worst, crossings);
    }
    RecordProperty("worst_relative", Scientific(worst));
    RecordProperty("reference_crossings", std::to_string(crossings));
}

// Contours of line segments, arcs and rational NURBS, open and closed,
// crossed with lines, circles, NURBS and other such contours.
// A segment passing the corner of a contour of segments 7.9e-7 aside
// crosses the piece after the corner 1.2e-7 of its length from it, and the
// line of the piece before 8.2e-7 beyond its end, farther than the contact
// tolerance of the pair: one crossing, on both curves, in both orders. The
// place is the crossing of the two lines in 40 digits.
TEST(CrossingPrecision, SegmentPassingAContourCornerAsideCrossesOnce) {
    const MbLineSegment segment(MbCartPoint(7.9057487983354138, -97.469130458194982),
                                MbCartPoint(-8.3277723371722274, -9.4555914113456652));
    const MbCartPoint a(-2.4173401410078377, -5.6940043913959428), b(-10.871991032937171, -23.406909543224053),
        corner(-6.1620824837733563, -21.197350818922015);
    MbContour contour;
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(a, b)));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(b, corner)));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(corner, a)));
    const MbCartPoint crossing(-6.1620820261320720499, -21.197348924273272885);
    const MbCartPoint before(-7.1808618439828535123, -15.673814225296345407);
    const double size = 100.0;
    for (const bool segmentFirst : {true, false}) {
        const MbCurve2D& first = segmentFirst ? static_cast<const MbCurve2D&>(segment) : contour;
        const MbCurve2D& second = segmentFirst ? static_cast<const MbCurve2D&>(contour) : segment;
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(&first, &second, got);
        ASSERT_EQ(got.Count(), 2u) << segmentFirst;
        for (const MbCrossPoint& r : got) {
            EXPECT_LE(PointAt(first, r.t1).DistanceToPoint(r.p), 1e-9 * size) << segmentFirst;
            EXPECT_LE(PointAt(second, r.t2).DistanceToPoint(r.p), 1e-9 * size) << segmentFirst;
            EXPECT_EQ(r.state, 0) << segmentFirst;
        }
        EXPECT_EQ(CountNear(got, crossing, 1e-9 * size), 1) << segmentFirst;
        EXPECT_EQ(CountNear(got, before, 1e-9 * size), 1) << segmentFirst;
    }
}

// A rational quadratic with a corner at its double knot (the legs meeting
// at some 70 degrees at kCornerTip), moved by move.
constexpr double kCornerKnot = -0.45991678099686339;
const MbCartPoint kCornerTip(3.7845405279742366, 67.601626443999322);

MbNurbs CornerNurbs(const MbVector& move) {
    SArray<MbCartPoint> legs = Pts({{-32.68466864524548, 159.58890194396139},
                                    {76.019968924707271, 61.031401524849514},
                                    kCornerTip,
                                    {28.255304138399239, 45.111445064050201},
                                    {23.308904894797237, 115.99868100205973}});
    for (MbCartPoint& p : legs) p = p + move;
    return Make(3, false, legs,
                Vals({0.46642014470522958, 4.0560723603647268, 0.62559330178578798, 0.26444488837691121,
                      2.7332966942403494}),
                Vals({-1.2044811973342442, -1.2044811973342442, -1.2044811973342442, kCornerKnot, kCornerKnot,
                      0.80933625892639038, 0.80933625892639038, 0.80933625892639038}));
}

// The points of the crossings of a and b, in both orders, within 0.05 of
// near, each on both curves (to 1e-9 of the size 200); the parameter on
// the corner of each in onCorner.
SArray<MbCrossPoint> CrossingsNear(const MbCurve2D& a, const MbNurbs& corner, bool cornerFirst,
                                   const MbCartPoint& near, std::vector<double>& onCorner) {
    const MbCurve2D& first = cornerFirst ? static_cast<const MbCurve2D&>(corner) : a;
    const MbCurve2D& second = cornerFirst ? static_cast<const MbCurve2D&>(a) : corner;
    SArray<MbCrossPoint> got, out;
    IntersectTwoCurves(&first, &second, got);
    EXPECT_TRUE(OnBoth(got, 1e-9 * 200.0)) << cornerFirst;
    onCorner.clear();
    for (const MbCrossPoint& r : got) {
        if (!(r.p.DistanceToPoint(near) < 0.05)) continue;
        out.Add(r);
        onCorner.push_back(cornerFirst ? r.t1 : r.t2);
    }
    return out;
}

// A rational cubic running across the tip of the corner, the corner moved
// towards it by shares of the tip's distance: it crosses both legs, once
// just before the knot and once just after, the nearer the tip the closer;
// then touches the tip (5.7e-16 beyond the cubic) and passes it. The search
// started on the leg before the corner ran round it onto the crossing
// beyond. The places are the crossings of the exact curves in 40 digits,
// the moves rounded as the test rounds them.
TEST(CrossingPrecision, CurveAcrossACornersTipCrossesBothLegs) {
    const MbNurbs across = Make(
        4, false,
        Pts({{21.034549585166793, 5.4227191651255424},
             {-34.204959404259967, 168.01814781991192},
             {100.02120695687751, 139.79700771429805},
             {76.647173914689176, 8.9336681858638229},
             {-60.259880243361472, 117.678419467531},
             {-42.006897889865677, 151.67741367219128},
             {1.1603131244045315, 170.01787388305439},
             {-51.30665362571623, 90.754971461265683}}),
        Vals({0.50795312335184573, 0.44578156647938344, 0.22840769720411749, 1.0102740355880715,
              1.829707307923609, 1.6393157645311176, 0.29603744092254397, 1.409559162887648}),
        Vals({-1.0428381326030782, -1.0428381326030782, -1.0428381326030782, -1.0428381326030782,
              0.3581553688974084, 0.83320610117953642, 1.3685408799009198, 1.6400021101919182,
              3.2989123052256097, 3.2989123052256097, 3.2989123052256097, 3.2989123052256097}));
    // From the tip to its foot on the cubic.
    const MbVector toFoot(0.016160865657866621, 0.0029554176860061719);
    struct Case {
        double share;              // of the way to the foot
        int points;                // near the tip: 2 crossings, 1 touch at the tip, 0
        MbCartPoint before, after; // the crossings on the legs before and after the knot
    } cases[] = {
        {0.0, 2, {3.8015244110325752612, 67.600081684539863641}, {3.8045580572224600579, 67.583498509268766774}},
        {0.5, 2, {3.8011128912223861232, 67.602331768687546454}, {3.8026441277368967019, 67.593960022119446869}},
        {0.99, 2, {3.8007096233661364634, 67.604536859738670925}, {3.8007405341123901414, 67.604367833629748989}},
        {0.999, 2, {3.8007022166051055596, 67.604577361490508581}, {3.8007053082083708480, 67.604560455938169688}},
        {1.0, 1, {3.8007013936321030201, 67.604581861685332456}, {}},
        {1.01, 0, {}, {}},
    };
    const double tol = 1e-9 * 200.0;
    for (const Case& c : cases) {
        const MbNurbs corner = CornerNurbs(toFoot * c.share);
        for (const bool cornerFirst : {false, true}) {
            std::vector<double> t;
            const SArray<MbCrossPoint> near =
                CrossingsNear(across, corner, cornerFirst, kCornerTip + toFoot * c.share, t);
            ASSERT_EQ(int(near.Count()), c.points) << c.share << " " << cornerFirst;
            if (c.points == 2) {
                EXPECT_EQ(CountNear(near, c.before, tol), 1) << c.share << " " << cornerFirst;
                EXPECT_EQ(CountNear(near, c.after, tol), 1) << c.share << " " << cornerFirst;
                for (uint32_t k = 0; k < 2; ++k) {
                    EXPECT_EQ(near[k].state, 0) << c.share << " " << cornerFirst;
                    EXPECT_EQ(t[k] < kCornerKnot, near[k].p.DistanceToPoint(c.before) <= tol)
                        << c.share << " " << cornerFirst;
                }
            } else if (c.points == 1) {
                EXPECT_LE(near[0].p.DistanceToPoint(c.before), Math::LengthEps) << cornerFirst;
                EXPECT_EQ(near[0].state, 1) << cornerFirst;
            }
        }
    }
}

// A straight cubic through the corner's tip, the legs on either side of
// it, moved square to itself: one crossing, on the leg after the knot,
// exactly at the tip, or on the leg before. Where the tip lies within the
// pair's contact tolerance of the cubic (1e-7), the tip itself may stand
// for the crossing. The places are the crossings of the exact curves in 40
// digits.
TEST(CrossingPrecision, CurveThroughACornerCrossesOnce) {
    const MbNurbs corner = CornerNurbs(MbVector(0, 0));
    const MbVector along(0.9, -0.4), square(0.4, 0.9);
    struct Case {
        double shift;   // along square
        int leg;        // -1 before the knot, 0 at it, 1 after
        MbCartPoint at; // the crossing
    } cases[] = {
        {-1e-4, 1, {3.78476768438200884402, 67.6014177078180898435}},
        {-1e-6, 1, {3.78454279880946133594, 67.6016243569614410871}},
        {-1e-7, 1, {3.78454075505709635998, 67.6016262352958286802}},
        {0.0, 0, {3.78454052797423710075, 67.6016264439993219545}},
        {1e-7, -1, {3.78454083287158901355, 67.6016264162671658189}},
        {1e-6, -1, {3.78454357694775650428, 67.6016261666777612046}},
        {1e-4, -1, {3.78484542530559039053, 67.6015987118520540506}},
    };
    for (const Case& c : cases) {
        SArray<MbCartPoint> pts;
        for (const double k : {-10.0, -3.0, 3.0, 10.0}) pts.Add(kCornerTip + along * k + square * c.shift);
        const MbNurbs line = Make(4, false, pts, Vals({1, 1, 1, 1}), Vals({0, 0, 0, 0, 1, 1, 1, 1}));
        const bool tipStands = std::fabs(c.shift) <= 1e-7;
        for (const bool cornerFirst : {false, true}) {
            std::vector<double> t;
            const SArray<MbCrossPoint> near = CrossingsNear(line, corner, cornerFirst, kCornerTip, t);
            ASSERT_EQ(near.Count(), 1u) << c.shift << " " << cornerFirst;
            EXPECT_LE(near[0].p.DistanceToPoint(c.at), tipStands ? Math::LengthEps : 1e-9 * 200.0)
                << c.shift << " " << cornerFirst;
            EXPECT_EQ(near[0].state, 0) << c.shift << " " << cornerFirst;
            if (!tipStands) {
                EXPECT_EQ(t[0] > kCornerKnot, c.leg > 0) << c.shift << " " << cornerFirst;
            }
        }
    }
}

TEST(CrossingProperty, MixedContoursAgainstLinesCirclesNurbsAndContours) {
    CurveGenerator gen(PropertySeed(1922));
    const int n = std::max(1, PropertyCurveCount() / 3);
    double worst = 0.0, other = 0.0;
    size_t crossings = 0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.MixedContour(gen.Chance(0.5));
        CheckLineAndCircle(gen, c, i, true, worst, other);
        MbRect box;
        c.curve->AddYourGabaritTo(box);
        const MbCartPoint mid((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
        TestCurve nurbs = gen.Nurbs(gen.Chance(0.3));
        nurbs.curve->Move(mid -
                          PointAt(*nurbs.curve, 0.5 * (nurbs.curve->GetTMin() + nurbs.curve->GetTMax())));
        CheckPair(c, nurbs, i, worst, crossings);
        const TestCurve second = gen.MixedContour(gen.Chance(0.5));
        CheckPair(c, second, i, worst, crossings);
    }
    RecordProperty("worst_on_line_or_circle", Scientific(other));
    RecordProperty("worst_relative", Scientific(worst));
    RecordProperty("reference_crossings", std::to_string(crossings));
}

// The parameter where a curve tangent to a line at t crosses it while the
// curve stays within tol of the line all the way from t, on one side of t
// only; none when it leaves the tolerance first on both sides (a touch), or
// crosses on both (a touch again, of two crossings). The curve is walked in
// steps of about 1e3 tol of its length (a millionth of its size for the
// tolerance of the tables); a value beyond 1e-3 tol on the side away from
// the touch counts as crossed, far above the rounding of the distance.
std::optional<double> CrossingWithinTolerance(const MbCurve2D& c, const MbLine& line, double t, double tol) {
    const MbVector dir(line.direction);
    auto f = [&](double u) { return (PointAt(c, u) - line.origin).Cross(dir); };
    const MbVector d1 = FirstDerAt(c, t), d2 = SecondDerAt(c, t);
    // The side the curve bends to: the sign of the distance beside the touch.
    const double side = d1.Cross(d2) > 0.0 ? -1.0 : 1.0;
    const double step = 1e3 * tol / (d1.Length() > 0.0 ? d1.Length() : 1.0);
    std::optional<double> found;
    int crossings = 0;
    for (const double sense : {-1.0, 1.0}) {
        for (int k = 1; k <= 20000; ++k) {
            const double u = t + sense * k * step;
            if (u < c.GetTMin() || u > c.GetTMax()) break;
            const double v = f(u);
            if (!(std::fabs(v) <= tol)) break;
            if (v * side < -1e-3 * tol) {
                ++crossings;
                found = u;
                break;
            }
        }
    }
    if (crossings != 1) return std::nullopt;
    return found;
}

// A line tangent to a NURBS inside a span touches it there: the touch is
// reported (and every other point lies on both).
TEST(CrossingProperty, TangentLinesTouchNurbs) {
    CurveGenerator gen(PropertySeed(1923));
    const int n = PropertyCurveCount();
    int touches = 0;
    // One curve; a failure ends its checks only.
    auto one = [&](int i) {
        const TestCurve c = gen.Nurbs(gen.Chance(0.3));
        const std::vector<double> s = Pieces(c.curve->GetTMin(), c.curve->GetTMax(), c.splits);
        const size_t j = size_t(gen.Int(0, int(s.size()) - 2));
        const double t = s[j] + gen.Uniform(0.2, 0.8) * (s[j + 1] - s[j]);
        const MbCartPoint p = PointAt(*c.curve, t);
        const MbVector d1 = FirstDerAt(*c.curve, t), d2 = SecondDerAt(*c.curve, t);
        const double speed = d1.Length();
        // A real touch: the curve bends away from the line, well above the
        // rounding of its points.
        if (!(speed > 0.0) || std::fabs(d1.Cross(d2)) / (speed * speed * speed) < 1e-3 / c.size) return;
        ++touches;
        const MbLine line(p, MbDirection(d1));
        SArray<MbCrossPoint> got;
        IntersectLineCurve(&line, c.curve.get(), got);
        double best = 1e300;
        for (const MbCrossPoint& r : got) {
            best = std::min(best, r.p.DistanceToPoint(p));
            ASSERT_LE(PointAt(*c.curve, r.t2).DistanceToPoint(r.p), 1e-9 * c.size) << i << " " << c.what;
        }
        // A touch is only fixed to the square root of the rounding along the
        // line.
        ASSERT_LE(best, 1e-6 * c.size) << i << " " << c.what << " t " << t;
        SArray<MbCrossPoint> both;
        IntersectEitherWay(&line, c.curve.get(), both);
        best = 1e300;
        for (const MbCrossPoint& r : both) best = std::min(best, r.p.DistanceToPoint(p));
        if (best <= 1e-6 * c.size) return;
        // Where the curve stays within the contact tolerance of the line from
        // the touch on to a crossing, the two are one contact that changes
        // side: a crossing anywhere along that stretch.
        const std::optional<double> across = CrossingWithinTolerance(*c.curve, line, t, 1e-9 * c.size);
        ASSERT_TRUE(across.has_value()) << i << " " << c.what << " t " << t << " (two curves): " << best;
        const double lo = std::min(t, *across), hi = std::max(t, *across);
        bool crossed = false;
        for (const MbCrossPoint& r : both) crossed = crossed || (r.state == 0 && r.t2 >= lo && r.t2 <= hi);
        EXPECT_TRUE(crossed) << i << " " << c.what << " t " << t << " (two curves, crossing at " << *across << ")";
    };
    for (int i = 0; i < n; ++i) one(i);
    RecordProperty("touches", std::to_string(touches));
}

// Rational NURBS of order 6 that bend to and fro about a line tangent to
// them: the slope of the distance to the line changes sign twice within
// half a smooth piece (the touch and a crossing or turn beside it), and the
// touch is still found, by the line routine and the two-curve routine alike.
TEST(CrossingPrecision, TangentLineBesideAnInflectionTouchesNurbs) {
    struct Case {
        bool closed;
        SArray<MbCartPoint> pts;
        SArray<double> weights, knots;
        double t;
    };
    const Case cases[] = {
        {false,
         Pts({{-57.025262290693775, -27.076723914840898},
              {29.18867004798394, 6.6148364672828919},
              {56.929903473229778, -5.2166885966056995},
              {18.219264196207739, 52.183227619573508},
              {5.1492856576705961, -7.0139410089346441},
              {-0.36148398889474009, 23.244379999729922},
              {23.817347988671379, -28.877149926426085},
              {40.687841713218809, -8.7172590646929109},
              {-44.377986292392677, -38.455699527756863},
              {-29.809512967363901, 16.169361647693883},
              {-35.225112693580158, -22.513258472796984}}),
         Vals({2.1145421527290935, 0.70244356589684798, 0.70501479579052984, 0.30463132791282282,
               0.39274686188222857, 0.64584628987355164, 0.42571948288208616, 0.52006771133948748,
               0.74050217750778291, 2.3380207196950717, 1.0847864935421678}),
         Vals({0.17384528248634634, 0.17384528248634634, 0.17384528248634634, 0.17384528248634634,
               0.17384528248634634, 0.17384528248634634, 2.1694632933961158, 3.3305415862797449,
               3.3305415862797449, 3.6215712472350612, 3.6215712472350612, 4.0492579176548116,
               4.0492579176548116, 4.0492579176548116, 4.0492579176548116, 4.0492579176548116,
               4.0492579176548116}),
         3.4419865641327392},
        {false,
         Pts({{-37.214591676146817, -34.818844823027831},
              {7.3613314098691802, -16.625183088416613},
              {-60.258278055084915, -25.990797961956588},
              {30.153200396061891, 25.845116804788574},
              {32.182394922100642, -29.440613807430147},
              {-53.387131044927763, 28.702438493602756},
              {-36.720570005238876, 3.7494489076012485}}),
         Vals({2.891943584641119, 1.1264742544862134, 1.8486290451498002, 2.6139491196967763,
               0.77055428230343082, 3.5346653468495592, 1.2777097543646534}),
         Vals({2.0316671970432614, 2.0316671970432614, 2.0316671970432614, 2.0316671970432614,
               2.0316671970432614, 2.0316671970432614, 3.859445456449782, 4.8664453394339615,
               4.8664453394339615, 4.8664453394339615, 4.8664453394339615, 4.8664453394339615,
               4.8664453394339615}),
         4.2761954386220866},
        {true,
         Pts({{-1.851514476639446, -2.7913664231949191},
              {4.1113023031523621, 9.7541578315285982},
              {-8.986403253446845, -6.0154736090543812},
              {5.893024774793048, -0.81544391431921426},
              {-0.70471035917835145, 2.2836497061377301},
              {7.433645854222398, 4.1154561645091388},
              {9.189244833402217, 8.0377349644595419},
              {-2.2326102796014187, -9.401305199332711},
              {9.4106865151630466, -6.9537995738669682},
              {-9.7116972429182002, 3.1731358880853247},
              {-10.817403880378139, -6.4671898846624511}}),
         Vals({0.96047319469702808, 0.48162197292307818, 0.22938142114172669, 0.4873244822354339,
               0.30046538261472255, 0.20957146831600809, 0.71223970797873215, 0.55565496152757199,
               1.3539179538493178, 1.6732647312409785, 1.1814430987403262}),
         Vals({-1.2445930155883653, -1.2445930155883653, -1.2445930155883653, -1.2445930155883653,
               -1.0350638145641691, 0.75340674803170105, 1.6875759971560196,  3.312202261456282,
               3.312202261456282,   3.312202261456282,   4.5208298168800178,  4.5208298168800178,
               4.5208298168800178,  4.5208298168800178,  4.5208298168800178,  4.7303590179042141,
               6.5188295805000838,  7.452998829624403,   9.0776250939246648,  9.0776250939246648,
               9.0776250939246648,  10.286252649348402}),
         3.6318904113868689},
    };
    for (const Case& c : cases) {
        const MbNurbs nurbs = Make(6, c.closed, c.pts, c.weights, c.knots);
        const MbCartPoint p = PointAt(nurbs, c.t);
        const MbLine line(p, MbDirection(FirstDerAt(nurbs, c.t)));
        SArray<MbCrossPoint> alone, both;
        IntersectLineCurve(&line, &nurbs, alone);
        IntersectTwoCurves(&line, &nurbs, both);
        MbRect box;
        nurbs.AddYourGabaritTo(box);
        // A touch is fixed only to the square root of the rounding along the
        // line.
        const double tol = 1e-6 * std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
        for (const SArray<MbCrossPoint>* got : {&alone, &both}) {
            double best = 1e300;
            for (const MbCrossPoint& r : *got) {
                best = std::min(best, r.p.DistanceToPoint(p));
                EXPECT_LT(PointAt(nurbs, r.t2).DistanceToPoint(r.p), 1e-9) << c.t;
            }
            EXPECT_LE(best, tol) << c.t;
        }
    }
}

// Lines tangent to NURBS at t, each touch given once at its place by the
// line routine and the two-curve routine in both orders, every point on
// both curves, and the crossings close beside the touch each given once:
// - an order 6 rational span swinging out beyond the pieces' probes (a
//   weight of 4.4): the curve's box missed the swing, and the line, tangent
//   out there, was taken to pass by the box;
// - a rational cubic touching the line at a curvature of 3.4e-4 (the
//   curve's size 88) with an inflection beside, crossing 0.24 away: Newton's
//   steps towards the touch jumped to and fro by 2.5 times the rounding of
//   the range, the touch was given as the two crossings the rounding split
//   it into, and one of them named it, 1.4e-4 off;
// - a closed rational cubic touching the line and crossing it 0.015 on, its
//   distance dipping to 3.9e-9 between (a square times a line): the
//   crossing was refined to the bottom of the dip as a touch, and the place
//   beyond the dip that decides so fell on the touch itself. The curves
//   stay within the pair's tolerance from the touch to the crossing, so the
//   two-curve routine gives the touch for both (alongTouch).
// The crossings are the exact curves' in 40 digits.
TEST(CrossingPrecision, TangentLinesTouchNurbsAtTheirPlace) {
    struct Case {
        const char* what;
        int order;
        bool closed;
        SArray<MbCartPoint> pts;
        SArray<double> weights, knots;
        double t;
        std::vector<MbCartPoint> crossings;
        bool alongTouch;
    };
    const Case cases[] = {
        {"a span swinging out",
         6,
         false,
         Pts({{-37.667101162352644, -43.729121728025106},
              {-1.2339432022739629, -32.126830969443809},
              {-40.68888875294617, -20.670688614487069},
              {-9.4312291707359961, -48.700134964463359},
              {50.526746725550844, -10.174492181462234},
              {-26.548580986558157, 1.3626801067347714},
              {-55.507519466080048, 21.219841249406137},
              {4.0579332945634761, -49.820780421686933},
              {-40.820885317584782, -29.683705177313254}}),
         Vals({0.28436458605576581, 0.99234546953386782, 0.50529428707553481, 0.97398391055335864,
               0.26310146257845529, 4.3612132157809427, 1.0396406959218019, 0.22742102813735746,
               0.57032376615971914}),
         Vals({2.9386652608883779, 2.9386652608883779, 2.9386652608883779, 2.9386652608883779, 2.9386652608883779,
               2.9386652608883779, 4.3512635633472501, 6.2621948549718152, 6.2621948549718152,
               6.4730945776617688, 6.4730945776617688, 6.4730945776617688, 6.4730945776617688,
               6.4730945776617688, 6.4730945776617688}),
         6.3711432251023155,
         {},
         false},
        {"a flat touch beside an inflection",
         4,
         false,
         Pts({{8.2224105024920178, -14.895555424285238},
              {-33.647736227269341, -31.207264645131115},
              {42.292664062391324, 12.35107781872771},
              {-15.513817375573133, -12.704923046563884}}),
         Vals({0.48135389550252955, 3.9274094297472604, 0.2795419114815092, 0.47788776120231302}),
         Vals({2.6172259190895399, 2.6172259190895399, 2.6172259190895399, 2.6172259190895399, 2.9316189814634086,
               2.9316189814634086, 2.9316189814634086, 2.9316189814634086}),
         2.799229426036197,
         {{-25.47766459021695628779699335094850913403579, -26.23246790373243591256250092854471331240874}},
         false},
        {"a touch and a crossing beside it",
         4,
         true,
         Pts({{36.656214844629233, 26.573124011903062},
              {28.681161054904322, 35.881181705428659},
              {41.562987617976745, -36.89898232392585},
              {-18.091863889657766, -10.036068132987474},
              {3.8600477433675735, -51.703156341425036}}),
         Vals({1.2429655232326551, 0.266589573699135, 0.24485649970292603, 1.1686997802245291, 2.0508032017888751}),
         Vals({-4.9169887309123066, -4.6146649499773522, -3.8227605773561044, -2.5160399099589563,
               -2.5160399099589563, -0.97660041581232271, -0.67427663487736811, 0.11762773774387947,
               1.4243484051410278, 1.4243484051410276, 2.9637878992876612, 3.2661116802226156}),
         0.75780781317973256,
         {{30.12519306172120685488886008840065033553667, 16.41196025736957827150955410913225636990769}},
         true},
    };
    for (const Case& c : cases) {
        const MbNurbs nurbs = Make(c.order, c.closed, c.pts, c.weights, c.knots);
        const MbCartPoint p = PointAt(nurbs, c.t);
        const MbLine line(p, MbDirection(FirstDerAt(nurbs, c.t)));
        MbRect box;
        nurbs.AddYourGabaritTo(box);
        const double size = std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
        SArray<MbCrossPoint> alone, lineFirst, curveFirst;
        IntersectLineCurve(&line, &nurbs, alone);
        IntersectTwoCurves(&line, &nurbs, lineFirst);
        IntersectTwoCurves(&nurbs, &line, curveFirst);
        for (const SArray<MbCrossPoint>* got : {&alone, &lineFirst, &curveFirst}) {
            const std::string which = std::string(c.what) + (got == &alone         ? " (line routine)"
                                                             : got == &lineFirst ? " (line first)"
                                                                                 : " (curve first)");
            for (const MbCrossPoint& r : *got) {
                EXPECT_LE(PointAt(nurbs, got == &curveFirst ? r.t1 : r.t2).DistanceToPoint(r.p), 1e-9 * size)
                    << which;
                EXPECT_LE(line.DistanceToPoint(r.p), 1e-9 * size) << which;
            }
            // A touch is fixed only to the square root of the rounding along
            // the line.
            EXPECT_EQ(CountNear(*got, p, 1e-6 * size), 1) << which;
            for (const MbCrossPoint& r : *got) {
                if (r.p.DistanceToPoint(p) <= 1e-6 * size) {
                    EXPECT_EQ(r.state, 1) << which;
                }
            }
            // Nothing else near the touch but the crossings beside it.
            const bool given = got == &alone || !c.alongTouch;
            EXPECT_EQ(CountNear(*got, p, 0.05 * size), 1 + (given ? int(c.crossings.size()) : 0)) << which;
            if (!given) continue;
            // A crossing at a small angle is fixed along the curves only to
            // their rounding over the angle.
            for (const MbCartPoint& q : c.crossings) EXPECT_EQ(CountNear(*got, q, 1e-6 * size), 1) << which;
        }
    }
}

// Two rational NURBS of order 2 (straight pieces run at very uneven speed):
// a crossing just short of a corner of the first is found whichever curve
// comes first, as are the other three. A search started at the crossing of
// two pieces' chords must start at the chord's point on each piece, not at
// the share of its parameter range.
TEST(CrossingPrecision, CrossingsOfUnevenlyRunPiecesDoNotHangOnTheCurveOrder) {
    const MbNurbs a =
        Make(2, false,
             Pts({{-10.476446818138335, 0.38274982140306335},
                  {-52.37784703917383, -61.04253643520974},
                  {-8.3923196605491981, -39.284199748156794},
                  {-48.814520508173054, -21.674496251536826},
                  {-29.508201655157031, 5.4865656257646656},
                  {-83.711312307011383, -28.307218824949263}}),
             Vals({4.6001447893045073, 0.24705297390771289, 4.8591847042809304, 0.61363683015546999,
                   0.42690424606023886, 1.3110223449265226}),
             Vals({0.98308333828784811, 0.98308333828784811, 1.6810358462164294, 2.8537356022199907,
                   3.7366681132761492, 5.1738933606372983, 5.5775006913316689, 5.5775006913316689}));
    const MbNurbs b =
        Make(2, false,
             Pts({{-6.9692115937684491, -6.808382554997884},
                  {-36.584922882611338, -55.818976222865366},
                  {-133.22608144256475, -80.980316465288752},
                  {-123.96125806405861, -0.40861317701278921},
                  {-139.86596840127072, -5.1873518692601905},
                  {-115.35143260539867, -46.824944867052018}}),
             Vals({0.41308388051812756, 0.27580647817155385, 0.32767129079076285, 0.61996244868622408,
                   0.51412450941885068, 1.7208228965088184}),
             Vals({2.6990564840701552, 2.6990564840701552, 4.1204860483293757, 4.7903375707308404,
                   6.2933332594954319, 7.5313636714153436, 8.9360331425893023, 8.9360331425893023}));
    const MbCartPoint expected[] = {{-51.45569323176494, -59.690706632532127},
                                    {-34.353670672702144, -52.126510613518739},
                                    {-47.633149320734603, -58.695475104162426},
                                    {-22.80050695451574, -33.007354330289516}};
    for (const bool swapped : {false, true}) {
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(&b, &a, got);
        else
            IntersectTwoCurves(&a, &b, got);
        ASSERT_EQ(got.Count(), 4u) << swapped;
        for (const MbCartPoint& q : expected) {
            double best = 1e300;
            for (const MbCrossPoint& r : got) best = std::min(best, r.p.DistanceToPoint(q));
            EXPECT_LT(best, 1e-9) << swapped << " " << q.x << " " << q.y;
        }
        for (const MbCrossPoint& r : got) ExpectNames(r, *r.curve1, *r.curve2, 1e-9);
    }
}

// Crossings the searches from the pieces' chords passed by, each found in
// both orders, on both curves to 1e-9 of the size:
// - two rational NURBS joined end to start, the second with a corner 1.5
//   from its start: the first crosses both legs 0.07 apart. The pairs of
//   pieces before and after the corner both start at the corner, the search
//   from there ran to the crossing before it, and the pair after was taken
//   as searched. Places in 40 digits.
// - a Hermite curve leaving its start 0.1 from a NURBS at 3 degrees and
//   crossing it there and 3 units on: the searches ran onto the second.
// - a rational quadratic wavering across a long nearly straight piece of a
//   closed cubic spline three times within 2.5 units at 7 degrees: the
//   piece's bow hides the middle crossing from the chords, and the searches
//   ran onto its neighbours, which both pass to the same side.
// - a rational quadratic running along a leg of a rational polyline and
//   crossing it twice at 1 degree, 6.2 apart, after crossing the leg before
//   it: the crossing between two of the same sense 19 apart was lost.
// - a cubic wound five times across a nearly straight rational cubic: a
//   crossing at 1.7 degrees between two of the same sense along the first
//   was lost; along the second, its neighbours lie on other branches.
// - a closed rational quadratic with a corner (a double knot) whose tip a
//   fast stretch of a closed order 5 NURBS cuts across, crossing both legs
//   0.026 apart: the search from the corner ran to the crossing before it,
//   and the search held to the leg after it, started at the corner, took the
//   corner's derivative (the leg before's) and stayed there.
// The places of the second and third are the chord scan's, to 1e-11 of the
// size; the others' are in 40 digits.
TEST(CrossingPrecision, CrossingsTheChordSearchesPassedByAreFound) {
    struct Case {
        std::string what;
        std::unique_ptr<MbCurve2D> a, b;
        std::vector<MbCartPoint> at;
        double size;
    };
    std::vector<Case> cases;
    {
        auto a = std::make_unique<MbNurbs>(
            Make(5, false,
                 Pts({{-7.4603709766457698, 6.4282234118851385},
                      {45.965604147963845, -4.286763328947675},
                      {92.771050839011821, -30.608205132422245},
                      {-10.845783638206804, 43.575026550730669},
                      {95.967312589431714, 75.009238730050626},
                      {-9.3030451445138524, -22.338889948784871},
                      {9.7767018154173968, -85.341331576447644},
                      {68.137655378285913, -57.607962397576841},
                      {15.361937867413118, 55.773763267385547}}),
                 Vals({2.7601291507639791, 1.2994699205869733, 2.2646134906575024, 0.63640635099244425,
                       1.428323883769671, 0.4310576173517815, 1.3059929996284827, 0.5601906756019025,
                       3.792480121640279}),
                 Vals({-1.5644635860010021, -1.5644635860010021, -1.5644635860010021, -1.5644635860010021,
                       -1.5644635860010021, -0.15413734069777107, 1.5677395474342808, 1.5677395474342808,
                       3.0919501622208019, 4.5959293810328736, 4.5959293810328736, 4.5959293810328736,
                       4.5959293810328736, 4.5959293810328736})));
        auto b = std::make_unique<MbNurbs>(
            Make(4, false,
                 Pts({{15.361937867413126, 55.773763267385569},
                      {39.69541153595771, 37.853548743221452},
                      {37.153257715242312, 64.076243423226373},
                      {1.2022481308019621, 4.3948366965930994},
                      {19.819049247750851, 13.510661059934126},
                      {58.731630505108946, 63.46165655755501},
                      {29.645442904198173, 46.410805590020907}}),
                 Vals({4.6397205278647791, 0.35551947973286718, 0.37407973766801461, 0.40777517768431576,
                       3.9074508706285078, 1.2817413125727479, 0.47432605187941917}),
                 Vals({-2.409740447395079, -2.409740447395079, -2.409740447395079, -2.409740447395079,
                       -0.90509378107171901, -0.90509378107171901, -0.90509378107171901, -0.36402396471127352,
                       -0.36402396471127352, -0.36402396471127352, -0.36402396471127352})));
        cases.push_back({"crossings beside a corner",
                         std::move(a),
                         std::move(b),
                         {{1.24398058481725191988468, 4.464101593823243936104881},
                          {1.310367761621681251764962, 4.447790055442110788416831}},
                         150.0});
    }
    {
        auto a = std::make_unique<MbHermit>(Pts({{-4.6841429819561853, 19.909242845025148},
                                                 {76.820540296446353, -60.057342309043634},
                                                 {4.0125242510164156, 58.684294028709701},
                                                 {-10.658253070816912, 37.736736608136425},
                                                 {-8.2903489754687314, -29.123048177726901}}),
                                            false, MbVector(-0.98271920089896436, -0.18510259907548857),
                                            MbVector(0.9727268558152109, -0.23195358151115858));
        auto b = std::make_unique<MbNurbs>(
            Make(6, false,
                 Pts({{16.43015954264537, -6.5470226680831232},
                      {5.5318302525288239, 21.634049849181473},
                      {-20.821317638098844, 24.683571309824842},
                      {-9.9223747827072657, -12.423230194747212},
                      {13.451956390431917, -1.4329055583206483},
                      {0.037743875044917274, 22.655998908868391},
                      {-23.646741443195531, 15.604863708315591},
                      {-24.633892535401849, -9.2078473818163644},
                      {-23.747038515112802, 15.320700614882824},
                      {-16.339198633972714, 22.129217457447169},
                      {10.701620564365577, 20.535579125845295}}),
                 Vals({2.4421040512181151, 2.2149833257956719, 3.278565246271568, 1.7295194991337022,
                       0.26439694562629218, 0.7944919265542536, 0.6584840997657283, 0.62761213103249813,
                       0.53401567569159614, 0.43701323893618355, 1.9317674064446553}),
                 Vals({1.1009938974797429, 1.1009938974797429, 1.1009938974797429, 1.1009938974797429,
                       1.1009938974797429, 1.1009938974797429, 1.5514365477745131, 2.0717786493508248,
                       2.0717786493508248, 2.9902393041107249, 3.9063178499013631, 4.4850109472003439,
                       4.4850109472003439, 4.4850109472003439, 4.4850109472003439, 4.4850109472003439,
                       4.4850109472003439})));
        cases.push_back(
            {"a crossing beside an end",
             std::move(a),
             std::move(b),
             {{-4.5824733307441932, 19.928144818633335}, {-1.6035151379094652, 20.267249972766933}},
             150.0});
    }
    {
        auto a = std::make_unique<MbCubicSpline>();
        a->Init(Pts({{16.112066834653746, -19.025209061411658},
                     {-46.390178420164929, 9.9249463561033338},
                     {34.408435776717155, 13.808395645610631},
                     {29.439316542175547, 43.456200275617277},
                     {-63.731584117662734, -24.336991224424878},
                     {12.554613842060405, 9.8674342652054321},
                     {-59.546582097984064, 4.8568573680542073},
                     {-63.194645878336878, 22.754963786438111}}),
                Vals({0.19727281256545703, 0.90542747765100229, 1.8431560894871655, 3.4561718766168603,
                      3.7662964313598528, 4.5943463648679845, 5.9056745673684006, 6.3093585876942813,
                      7.66890695714992}),
                true);
        auto b = std::make_unique<MbNurbs>(
            Make(3, false,
                 Pts({{-17.066679277061539, 1.9930275320355548},
                      {-0.21159357049456418, -1.1432070100633105},
                      {-18.016786098302472, -8.3595449254709049},
                      {15.002241447262254, -1.3032033661933262},
                      {-7.9698019534881155, -12.557798440904165},
                      {14.110326895161723, -11.39055370918175},
                      {-17.380711619079474, -0.9698949225565201},
                      {-2.3433004257473513, 9.7055934247555626}}),
                 Vals({0.54147022660256938, 0.20852126183478842, 1.253808296493258, 1.7346561336766384,
                       1.0377762329797364, 3.4211606329700319, 2.8288410340098493, 4.4813485319838007}),
                 Vals({0.01628288473145556, 0.01628288473145556, 0.01628288473145556, 0.3548093466534713,
                       0.55705354762570114, 0.84186621799602679, 2.466232114689197, 3.2515878613048184,
                       3.5122183503872058, 3.5122183503872058, 3.5122183503872058})));
        cases.push_back({"three crossings along a straight piece",
                         std::move(a),
                         std::move(b),
                         {{-16.568647332525401, -7.8190604523802065},
                          {-16.313607914277917, -7.6683489637092261},
                          {-14.928601520015746, -6.8487515462165085}},
                         150.0});
    }
    {
        auto a = std::make_unique<MbNurbs>(
            Make(3, false,
                 Pts({{11.996525068800892, -0.7848375170933615},
                      {182.13031269725522, -106.7072783468328},
                      {151.40298674310154, 7.907579489368064},
                      {122.61019166154912, -23.011346761325836},
                      {158.73294866322783, -33.093306005338206},
                      {15.100823484109938, -24.352258939118226}}),
                 Vals({0.49441493921181223, 0.2060472877278222, 0.7693645068205909, 0.21056204808486045,
                       3.8746201048351723, 0.3472247507939546}),
                 Vals({-1.559995602567636, -1.559995602567636, -1.559995602567636, -1.1646488648507258,
                       -1.1646488648507258, 0.1759063645972725, 0.49361020518436216, 0.49361020518436216,
                       0.49361020518436216})));
        auto b = std::make_unique<MbNurbs>(
            Make(2, false,
                 Pts({{43.27426470671735, -55.499692923796445},
                      {92.95250567815688, -34.78822550990271},
                      {89.71436333975072, -24.05753846395423},
                      {74.12363343476846, -22.8547856967267},
                      {34.1562274763684, -11.635128061678493}}),
                 Vals({0.2912442012845612, 0.24354806980294738, 0.3590951598423625, 2.168756823799691,
                       0.351249605564804}),
                 Vals({-1.2923362451743927, -1.2923362451743927, -0.5047473758428298, 0.4343415049019861,
                       2.2739489962562796, 3.0817181999292447, 3.0817181999292447})));
        cases.push_back({"a crossing between two of the same sense far apart",
                         std::move(a),
                         std::move(b),
                         {{70.68784735503244430965, -21.89029118932670852704},
                          {83.33222987248871923178, -23.56518635886697777649},
                          {89.54326702799054458964, -24.04433917413995383693},
                          {91.20051782384191417533, -28.98241730006033187555}},
                         150.0});
    }
    {
        auto a = std::make_unique<MbNurbs>(
            Make(4, false,
                 Pts({{-21.621005708740682, -36.351796838518666},
                      {-166.98744179897136, -190.42549930241898},
                      {-169.4403487221332, -74.1595449671779},
                      {-67.4475425077417, -80.31594652494563},
                      {-34.305565395847026, -173.64126635699364},
                      {-95.53350686861445, -86.69115444990133},
                      {-10.315215528684291, -146.27838383374274},
                      {-162.0939386090867, -152.0139107460413},
                      {-1.2419681293766018, -137.4237396747748}}),
                 Vals({0.21489911626363523, 0.24133004379846626, 0.36675722809813965, 0.48415114919268054,
                       0.7856195063133292, 2.368616180034618, 0.5304032554644649, 0.2020218155802493,
                       0.2188875362396943}),
                 Vals({-2.9147925568268103, -2.9147925568268103, -2.9147925568268103, -2.9147925568268103,
                       -2.1913177879151955, -2.1913177879151955, -2.1913177879151955, -0.5924341610652359,
                       -0.10808761440142495, 0.30881097119746065, 0.30881097119746065, 0.30881097119746065,
                       0.30881097119746065})));
        auto b = std::make_unique<MbNurbs>(
            Make(4, false,
                 Pts({{-61.5840537889515, -90.58397340995926},
                      {-77.23438443581279, -77.35695143061254},
                      {-86.98943045035954, -96.94944996155117},
                      {-52.85355063072064, -65.16283966694462},
                      {-54.24388948888086, -100.16599621380303},
                      {-73.63563539628517, -71.19871906304041},
                      {-92.23695188902904, -84.95159959895076},
                      {-85.79311772586794, -88.94322985658206},
                      {-55.78278393799253, -68.7918345688252}}),
                 Vals({1.0, 1.0, 1.0, 1.0,
                       1.0, 1.0, 1.0, 1.0,
                       1.0}),
                 Vals({-2.8324758180875387, -2.8324758180875387, -2.8324758180875387, -2.8324758180875387,
                       -1.406591288260674, -0.9405519918483112, 0.726685688659439, 2.0316200935614215,
                       3.3943475751141223, 4.565603996460997, 4.565603996460997, 4.565603996460997,
                       4.565603996460997})));
        cases.push_back({"a crossing among branches wound across a straight piece",
                         std::move(a),
                         std::move(b),
                         {{-66.72228390715401230074, -78.74594704146202482695},
                          {-69.16903241716773203552, -80.71285492263560309363},
                          {-72.21810178191368088122, -83.11043185954389588758},
                          {-74.53275500440732454727, -84.88988572339059623068},
                          {-77.09877693319689345359, -86.82050567271577245151},
                          {-84.61115675622447469011, -80.3012889723121965663},
                          {-73.51963598320523070615, -80.07141712025667758921},
                          {-69.88204256529138997523, -80.18833040363905098248},
                          {-68.70180054557097565541, -80.24534667473156505936},
                          {-66.55451282108727937792, -82.86162291598105112632},
                          {-64.76242867119229866906, -88.19027706130593781111}},
                         150.0});
    }
    {
        auto a = std::make_unique<MbNurbs>(
            Make(3, true,
                 Pts({{-24.833850887808232, -23.305005589046971},
                      {-24.156250819894495, 23.026621556826221},
                      {11.94859672728429, 19.863620865042094},
                      {11.297048110853687, -1.0925001439057027},
                      {-31.939590137156539, -18.696654458872239},
                      {8.7551313117853056, 12.913867614874384},
                      {-24.828100635005693, 27.722794671376541},
                      {27.61025440031667, 8.067260687982639}}),
                 Vals({1.8014358067843621, 0.54555123025504604, 1.2239340385544211, 0.21113327450545782,
                       1.1684488492823943, 1.6484376655417479, 0.54149233004425734, 0.64730468989212608}),
                 Vals({-1.7293893023504943, -1.7293893023504943, -0.58002673996950849, -0.22450382162076915,
                       0.22648275134674584, 2.0163092211041125, 2.7810367205756359, 2.7810367205756359,
                       4.2678627921037116, 4.2678627921037116, 5.4172253544846969, 5.7727482728334367,
                       6.2237348458009514})));
        auto b = std::make_unique<MbNurbs>(
            Make(5, true,
                 Pts({{-51.886229162162309, -1.6134596377400072},
                      {-43.103706445076213, 47.858859826049695},
                      {58.362726963084484, -18.582774225969338},
                      {44.352267217666878, 53.645339571749787},
                      {23.645459718541304, -2.5892149183280964},
                      {57.3455341356118, 6.7774601805942609},
                      {-34.702241990735949, -65.910030269255031},
                      {-6.4925375338906122, -70.112998497342147},
                      {-30.620912545707995, -52.96970794514376},
                      {52.822470460712466, 63.292533088270559}}),
                 Vals({4.9345182828609317, 0.28423240643507236, 0.73828124341425005, 1.9683316555625867,
                       0.27980841365150982, 0.32773799686008059, 0.44350765835149253, 0.36066189853873293,
                       2.843267637678343, 0.99823943508612512}),
                 Vals({-0.33140630624641165, 0.51743979096993886, 0.76168457250623511, 1.449494262270604,
                       2.3482161273516757, 3.3617056389850868, 3.3617056389850868, 3.3617056389850868,
                       3.3617056389850868, 4.769170447210219, 6.2693209004671804, 7.1181669976835309,
                       7.3624117792198271, 8.050221468984196, 8.9489433340652678, 9.9624328456986788,
                       9.9624328456986788, 9.9624328456986788, 9.9624328456986788})));
        cases.push_back({"both legs of a corner crossed",
                         std::move(a),
                         std::move(b),
                         {{27.59105339072861441590982416969556665582964, 8.074457555404647177171992464295774001956909},
                          {27.58210843828003262741322046912003458140133, 8.050423939805264749856065831297206405894587}},
                         150.0});
    }
    for (const Case& c : cases) {
        for (const bool swapped : {false, true}) {
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(c.b.get(), c.a.get(), got);
            else
                IntersectTwoCurves(c.a.get(), c.b.get(), got);
            EXPECT_TRUE(OnBoth(got, 1e-9 * c.size)) << c.what << " " << swapped;
            for (const MbCartPoint& p : c.at) {
                EXPECT_EQ(CountNear(got, p, 1e-9 * c.size), 1) << c.what << " " << swapped << " " << p.x;
                for (const MbCrossPoint& r : got) {
                    if (r.p.DistanceToPoint(p) <= 1e-9 * c.size) {
                        EXPECT_EQ(r.state, 0) << c.what << " " << swapped;
                    }
                }
            }
        }
    }
}

// A circle that reaches over a NURBS or a contour by a gap of down to 1e-5
// of its radius crosses it twice close together: both crossings are found.
TEST(CrossingProperty, NearlyTangentCirclesCrossTwice) {
    CurveGenerator gen(PropertySeed(1924));
    const int n = PropertyCurveCount();
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.Chance(0.5) ? gen.Nurbs(gen.Chance(0.3)) : gen.MixedContour(gen.Chance(0.5));
        const std::vector<double> s = Pieces(c.curve->GetTMin(), c.curve->GetTMax(), c.splits);
        const size_t j = size_t(gen.Int(0, int(s.size()) - 2));
        const double t = s[j] + gen.Uniform(0.3, 0.7) * (s[j + 1] - s[j]);
        const MbCartPoint p = PointAt(*c.curve, t);
        const MbVector d1 = FirstDerAt(*c.curve, t), d2 = SecondDerAt(*c.curve, t);
        const double speed = d1.Length();
        if (!(speed > 0.0)) continue;
        // The unit normal towards the curve's centre of curvature (either one
        // on a straight stretch); the circle lies on the other side and
        // reaches over the curve by the gap.
        MbVector normal(-d1.y / speed, d1.x / speed);
        if (d1.Cross(d2) < 0.0) normal = normal * -1.0;
        const double radius = gen.Uniform(0.05, 0.5) * c.size;
        const double gap = radius * std::pow(10.0, gen.Uniform(-5.0, -2.0));
        const MbCircle circle(p - normal * (radius - gap), radius);
        auto f = [&](const MbCartPoint& q) { return q.DistanceToPoint(circle.centre) - radius; };
        // Sampled densely about t, where the two crossings lie.
        std::vector<double> splits = c.splits;
        const double w = 0.05 * (s[j + 1] - s[j]);
        for (double x : {t - w, t, t + w}) splits.push_back(x);
        const std::vector<double> ref = ImplicitCrossings(*c.curve, f, splits, 512);
        int near = 0;
        for (double r : ref) near += std::fabs(r - t) < w ? 1 : 0;
        if (near != 2) continue; // the curve bends in more than the circle within the window
        for (const bool general : {false, true}) {
            SArray<MbCrossPoint> got;
            if (general)
                IntersectEitherWay(&circle, c.curve.get(), got);
            else
                IntersectCircleCurve(&circle, c.curve.get(), got);
            SCOPED_TRACE("gap " + Scientific(gap / radius) + " of the radius" +
                         (general ? " (two curves)" : ""));
            CheckAgainst(c, got, ref, i, worst);
        }
    }
    RecordProperty("worst_relative", Scientific(worst));
}
} // namespace

namespace {

// Crossings exactly at a contour's joints are one point each, whatever the
// line's direction, and closed polylines with repeated points have no false
// self-crossing at the repeats.
TEST(CrossingPrecision, JointsAndRepeatedPointsGiveNoExtraPoints) {
    MbContour peak;
    peak.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    peak.AddSegment(new MbLineSegment(MbCartPoint(1, 1), MbCartPoint(2, 0)));
    for (double angle : {0.0, 0.3, 1.2, 2.0}) {
        const MbLine line(MbCartPoint(1, 1), MbDirection(std::cos(angle), std::sin(angle)));
        SArray<MbCrossPoint> r;
        IntersectTwoCurves(&line, &peak, r);
        ASSERT_EQ(r.Count(), 1u) << angle;
        EXPECT_LT(r[0].p.DistanceToPoint(MbCartPoint(1, 1)), 1e-12) << angle;
        EXPECT_NEAR(r[0].t2, 1.0, 1e-12) << angle;
    }
    MbContour bend;
    bend.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    bend.AddSegment(new MbArc(MbCartPoint(2, 1), 1, MbCartPoint(1, 1), MbCartPoint(3, 1), -1));
    const MbLine vertical(MbCartPoint(1, -1), MbDirection(0, 1));
    SArray<MbCrossPoint> r;
    IntersectTwoCurves(&vertical, &bend, r);
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_LT(r[0].p.DistanceToPoint(MbCartPoint(1, 1)), 1e-12);

    for (const auto& pts : {Pts({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}}),
                            Pts({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}})}) {
        const MbPolyline closed(pts, true);
        SArray<MbCrossPoint> self;
        closed.SelfIntersect(self);
        EXPECT_EQ(self.Count(), 0u);
    }
}

// A crossing of a line beside a place where the curve only comes within the
// contact tolerance of it is given where the curve crosses, once, on both
// curves, in either argument order: beside the bottom of a dip just past
// it (an order 5 NURBS and a segment), the crossing was taken to the
// bottom; beside a knot of an order 3 NURBS just past it, it was given at
// the knot; either point lay 0.1 to 0.16 LengthEps off the line. An order
// 5 NURBS that wavers a few LengthEps about the line along a long smooth
// piece crosses it between a dip and a bump that the probes of the
// distance's slope passed over, and an order 2 NURBS crosses it between
// two stretches along it, whose roots were joined across the crossing
// into one run; an order 5 NURBS crosses it twice about a bump of 2
// LengthEps inside a smooth piece over four knots, which the probes of
// the piece passed over: each crossing was lost. A touch, where the curves
// may stay apart by up to the contact tolerance, lies midway between them:
// an order 5 NURBS along a line and an order 3 along a segment gave it on
// the curve, 1.07 and 1.15 times 1e-9 of the size off the line, and a
// rational order 5 NURBS coming tangentially onto an order 2 NURBS along
// the line gave three points of the approach, one where the curves lie
// 2.0e-9 of the size apart.
TEST(CrossingPrecision, CrossingBesideANearMissLiesOnBothCurves) {
    struct Case {
        bool segment;
        MbCartPoint origin;
        MbVector direction;
        double size;
        int order;
        std::vector<MbCartPoint> points;
        std::vector<double> knots;
        double crossing;
        std::vector<double> weights = {}; // all 1 where empty
        bool nurbsLine = false;           // the line as an order 2 NURBS over the segment
    };
    const Case cases[] = {
        {true,
         {-43.443558539491519, 88.464546124913483},
         {0.28935690508516976, 0.95722128135532591},
         143.79991635606402,
         5,
         {{-59.050016293298519, 18.068992687531644}, {-52.011536397124914, 25.370956907348599},
          {-58.89454743372368, 37.351180085957338},  {-56.345050344697697, 45.785134297711018},
          {-53.747474982931315, 54.378170691555418}, {-51.702243956661874, 61.143997354848807},
          {-49.544435606976819, 68.28224094643268},  {-47.63904118193517, 74.585529817919593},
          {-45.077612859812568, 83.059062135606936}, {-44.04318130433623, 86.480934670659323},
          {-41.575778444464333, 94.643347544308156}, {-39.300642672729936, 102.16972186060767},
          {-37.20687565001748, 109.09611040402406},  {-35.96861912422861, 113.19247077042},
          {-33.911800387607201, 119.99652458118423}, {-31.11320468378705, 129.25466561597244},
          {-28.826578342882954, 136.81896334272531}, {-26.024451539823119, 146.0886761500127},
          {-23.421766131952882, 154.69861708213958}, {-21.300223070619094, 161.71689151047121},
          {-19.12144963490417, 168.92448968167821},  {-28.660384201035619, 179.29557196695006}},
         {0,
          0,
          0,
          0,
          0,
          1.4599756473827683,
          2.6505929745963752,
          3.3410045809267928,
          4.6669595844083798,
          5.8468758847470781,
          6.4091842794227878,
          7.479169539994488,
          8.0486102544899545,
          9.3666893354366589,
          10.584692798045378,
          11.545334796328275,
          12.076338461272675,
          13.556693796478289,
          14.181235649820364,
          14.713336775869625,
          15.684703178677793,
          17.000690976729533,
          17.790514161078367,
          17.790514161078367,
          17.790514161078367,
          17.790514161078367,
          17.790514161078367},
         2.6254758223696242},
        {false,
         {-71.550345935484287, 6.7703968869880669},
         {-0.92477141611201696, -0.38052309777748672},
         87.56538342615903,
         3,
         {{-27.506868425282185, 14.792361028721032},
          {-48.842791915139102, 16.114025556810834},
          {-68.804865350885677, 7.9001280326518595},
          {-89.672491772854187, 4.7627352874254187},
          {-102.72528377982536, -8.6473199870044937},
          {-129.39528804863298, 1.1604288782335281}},
         {0, 0, 0, 1.0566539038255791, 1.9637052931652823, 2.9798519503808381, 4.039675919550846,
          4.039675919550846, 4.039675919550846},
         1.0565470201271068},
        {false,
         {-13.285555135607268, 1.0502530210808345},
         {0.79373640391120237, -0.60826188529786462},
         109.00089072030192,
         5,
         {{-69.47298195721666, 17.330147403898653},    {-54.090235077049698, 32.319993740865698},
          {-51.045669554354618, 29.986860025916972},   {-48.085749589072918, 27.71859251350179},
          {-45.539235165723341, 25.767128959036793},   {-43.08038979927467, 23.882848597342171},
          {-39.706338041348047, 21.297220581219811},   {-37.630215826294403, 19.706266181401173},
          {-34.396289926409239, 17.227985679683922},   {-32.850518055142246, 16.043418475730334},
          {-29.447511155001148, 13.435601343289679},   {-25.945920958611314, 10.752237138370491},
          {-24.312456738528994, 9.5005140926305174},   {-20.952075494089744, 6.9252719145011854},
          {-18.7954418738857, 5.2726297177881696},     {-16.88714609785427, 3.8102505441542416},
          {-14.947098200472098, 2.3235388526972183},   {-12.594583144656015, 0.52074231219435185},
          {-11.142204628520689, -0.59226617517608249}, {-8.4160413262439953, -2.6813643545682591},
          {-7.1119133919515773, -3.6807772651018196},  {-5.3487597031602405, -5.0319300930803159},
          {-3.9680096534733877, -6.0900365679870694},  {-2.1843562928406097, -7.4568988543963748},
          {-0.21445660900626851, -8.9664758674554026}, {2.8514862250931188, -11.315992681927204},
          {5.0442730707593624, -12.996428100227707},   {6.8843096168375491, -14.406494252271303},
          {8.2338975282170388, -15.440691306754587},   {9.6456035836677181, -16.522520214366221},
          {12.339347987540251, -18.586810124135035},   {14.226184400978365, -20.032744402103372},
          {16.713618338715499, -21.938981771029756},   {24.401920033182293, -19.111523005427628}},
         {0,
          0,
          0,
          0,
          0,
          1.0536247706624264,
          1.9239650329542823,
          2.9710177314643915,
          3.8401810714217461,
          4.8221870236474658,
          5.4332467686872601,
          6.1400875804165826,
          7.420531326618403,
          8.1858352568058752,
          8.8075540357388089,
          10.282372027546526,
          11.003231488601337,
          11.585031373237822,
          13.00613802048195,
          14.303978257271776,
          15.157771056163213,
          15.911566296794287,
          16.512894380925939,
          17.217349506632587,
          18.449555276564553,
          19.037098870671226,
          20.017692470972062,
          20.947016793918511,
          22.390120897151448,
          23.263720151487263,
          24.503103904079374,
          25.897632361450665,
          27.265237104161233,
          28.477983505397017,
          29.344669523199538,
          29.344669523199538,
          29.344669523199538,
          29.344669523199538,
          29.344669523199538},
         15.582340791783627},
        {false,
         {78.509208779597742, -69.200770659873911},
         {0.98732111777884568, 0.15873566199166061},
         147.03652017398588,
         2,
         {{9.8157100800886088, -105.08255107008277},
          {15.433929821295976, -79.341641730553661},
          {27.120532136836736, -77.462738786429497},
          {38.821436943760098, -75.581570819270297},
          {45.344294318891528, -74.53280660660387},
          {50.267621593382835, -73.741286361375572},
          {57.550410121471714, -72.570402605994985},
          {62.789869163369033, -71.728033305351644},
          {71.113922707663448, -70.389741106375737},
          {79.211550258926223, -69.087888581756729},
          {87.495732916929171, -67.755948561094954},
          {99.401323068831701, -65.841859833001649},
          {103.90171596627626, -65.118313224978579},
          {114.78486766873996, -63.368584328332815},
          {126.81625338791041, -61.434249143539049},
          {135.35397043184335, -60.061605388166903},
          {142.51714198771037, -58.909952943581921},
          {155.50155728656546, -83.23613111914716}},
         {0,
          0,
          1.2039892760802235,
          2.4267989169130648,
          3.0728573229825518,
          3.7004212598343749,
          4.4966796013872594,
          5.5992225663977599,
          6.7023889883716157,
          7.7725035128235724,
          8.7384934684907396,
          9.6614889586145392,
          10.327608906539893,
          11.300334394866558,
          12.502666192716854,
          13.250488323543291,
          14.683096369828126,
          15.725502893421771,
          16.555865063967868,
          16.555865063967868},
         3.4474969779176377},
        {false,
         {-86.931465581504881, 26.817717206881696},
         {0.13421808419724743, -0.990951818139722},
         149.24190457005051,
         5,
         {{-115.23992701750389, 98.285818408274466},  {-96.241004386706464, 95.551486499229782},
          {-95.136814279516173, 87.398879653756524},  {-93.994384294982893, 78.964052882686786},
          {-92.848216578796425, 70.502164756811737},  {-92.32547979170117, 66.642661517438128},
          {-91.373723940232935, 59.615562769620134},  {-90.711968430986857, 54.729724702615258},
          {-90.202404430309812, 50.967538884291471},  {-89.581141264680525, 46.380661734273225},
          {-88.682880413955459, 39.748897357312281},  {-87.928650341540632, 34.17998642396492},
          {-87.081364542824474, 27.924498453173239},  {-86.410494635063941, 22.971312233503244},
          {-85.51046954163381, 16.326294849741046},   {-84.722503679773538, 10.508627222367199},
          {-83.778778563770132, 3.5409661570122033},  {-82.554721408305809, -5.4964275069570832},
          {-81.779433683948383, -11.220490584063334}, {-65.477779847900692, -20.146429770377729}},
         {0,
          0,
          0,
          0,
          0,
          1.3589965967916415,
          2.4051526376232477,
          3.0135428209169097,
          4.4450913588848522,
          5.5837638843580395,
          7.0620882380843799,
          8.3806073197611362,
          9.5452566328524906,
          10.24835031558804,
          10.926722673849792,
          12.134171688870088,
          13.29522589859943,
          14.469449954713705,
          15.764712560765503,
          17.176595832317883,
          18.251555623426505,
          18.251555623426505,
          18.251555623426505,
          18.251555623426505,
          18.251555623426505},
         10.639467775785635},
        {false,
         {-22.24538452486857, -5.1182102334161499},
         {-0.91931195291347734, 0.39352958367879853},
         119.9632968692527,
         5,
         {{28.844335134793155, -38.188807769795993},  {26.333033770289976, -25.913136601871127},
          {20.992422509781569, -23.62700493319694},   {16.141424109072517, -21.550439546434017},
          {11.637086895865799, -19.622269307110493},  {4.341782350182374, -16.499370543992761},
          {-1.3793382876525855, -14.050324709975161}, {-4.6246384605783089, -12.661081053495346},
          {-12.115136458281729, -9.4546797885204139}, {-18.810321338675749, -6.5886384954676336},
          {-23.475153665359763, -4.5917833373611154}, {-27.863488144619822, -2.7132703525211785},
          {-35.290021220913246, 0.46580336715408333}, {-41.52112522913464, 3.1331501349660389},
          {-44.626122633094802, 4.4623292542222899},  {-52.089860513977285, 7.6573418515916671},
          {-59.209986996661222, 10.705215727135824},  {-63.663283666966649, 12.61153705702765},
          {-71.170032208916226, 15.824948586305219},  {-77.890082212828673, 18.701598315441583},
          {-83.733268725562041, 21.202923209307759},  {-88.701928479827259, 26.675370850411969}},
         {0,
          0,
          0,
          0,
          0,
          0.53386244358676416,
          1.3449186599276124,
          1.9397067443696052,
          3.3959218470531995,
          3.9800386369681342,
          4.5830986366167252,
          5.7346660964207992,
          6.7452535434053953,
          7.8979116337803994,
          9.1483523902451616,
          10.613444888360235,
          11.420014248524271,
          12.585038016706948,
          13.691470323252929,
          14.466178243670084,
          15.669248196874173,
          16.642785786907606,
          17.763387257835927,
          17.763387257835927,
          17.763387257835927,
          17.763387257835927,
          17.763387257835927},
         0.5199278154684368},
        {true,
         {-17.113564786336191, -9.1342042341865763},
         {0.69984142261681048, -0.7142982452657145},
         19.078706170877503,
         3,
         {{-26.362058255293658, -4.8406555948217722},
          {-23.064088445212757, -3.0608087188941369},
          {-22.504086340300873, -3.6323291484469795},
          {-21.527428558010797, -4.629162027396017},
          {-20.369986042531206, -5.8105634232776957},
          {-19.431491314961558, -6.7684310478156435},
          {-18.703459015879712, -7.5114331189793768},
          {-17.655223517459582, -8.581363979778569},
          {-16.673898999477679, -9.5829114571719263},
          {-15.836625019147851, -10.437537203058511},
          {-14.820641674963163, -11.474482266656224},
          {-16.034700025279633, -14.367862964425251},
          {-12.808750110136632, -13.527944687425046},
          {-11.833046281576422, -14.523803906551606},
          {-11.031894083995955, -15.341505732177657},
          {-10.415628384609573, -15.970501806807217},
          {-6.7712573706646033, -14.639256880550338}},
         {0,
          0,
          0,
          1.2535778160630686,
          2.249656106973466,
          3.314704723986738,
          4.4005478913267879,
          5.2094564896081366,
          6.2890348877588682,
          7.2848709123859114,
          8.0432492488275589,
          8.9396469679808277,
          9.5747723885111586,
          11.055646850985113,
          11.849903644594152,
          13.332043736553697,
          14.107141231143032,
          15.554082480085306,
          15.554082480085306,
          15.554082480085306},
         8.3435707592388919},
        {false,
         {85.388909790320795, 41.578388475270359},
         {0.98278424074742954, 0.18475696506085645},
         88.003220076328674,
         5,
         {{44.990162102108492, 18.313460612649223}, {45.879417869057605, 34.150840709799361},
          {48.634303310410054, 34.668803236836261}, {54.127745311886329, 35.701495426078566},
          {58.562151235227574, 36.53513453655242},  {62.63427047944954, 37.300666137218073},
          {65.187616561541887, 37.780678385398446}, {69.249364909109289, 38.544260325791363},
          {73.918148452370204, 39.421960885298645}, {78.7935380361602, 40.338502019805745},
          {82.389187227855274, 41.01449617645406},  {86.124955821676792, 41.716760281878692},
          {91.437703005952685, 42.715521765025713}, {95.435197886385794, 43.467024476743433},
          {99.564784882811736, 44.243359636365227}, {104.4380025662157, 45.15951176998319},
          {108.91539326691905, 50.902811979619258}, {114.38698276112804, 47.02983522478786},
          {116.53462930817463, 47.433578632144481}, {119.51800306083078, 47.99443325041122},
          {121.9328069224741, 48.448400473527407},  {125.79175149976581, 49.173856640688001},
          {128.4816287644158, 63.862512033824757}},
         {0,
          0,
          0,
          0,
          0,
          1.2498909936277136,
          1.9014200203569933,
          3.3415493247825929,
          4.4864177399467238,
          5.0872291943781978,
          6.5097807504524896,
          7.6237249696074176,
          8.584954010650014,
          9.2475074690429881,
          10.051104815729239,
          11.489820368374636,
          12.02592256225417,
          12.675192813515375,
          13.521772126224407,
          14.206669598535111,
          15.16255261708889,
          16.116900161310692,
          16.857767114667229,
          17.660213139599943,
          17.660213139599943,
          17.660213139599943,
          17.660213139599943,
          17.660213139599943},
         1.2079008670597293,
         {2.2714684151786013,  1.9369107645571078,  2.4808274976243285,  0.37388957086525015,
          0.36883226987897161, 0.59640829100099957, 0.51227913054368734, 0.42282288823098363,
          0.39593401337306666, 0.69558072866365861, 2.417370511546987,   1.1380731100704899,
          0.33995770772763251, 1.0141207769248477,  2.0317916944677243,  1.367966367152192,
          0.31017221599155226, 1.8328657395081875,  1.107113079420982,   1.3367049203237809,
          1.3854904288225276,  1.4219935832170381,  2.6356470920635608},
         true},
    };
    for (const Case& c : cases) {
        SArray<MbCartPoint> pts;
        SArray<double> wts, knots;
        for (size_t i = 0; i < c.points.size(); ++i) {
            pts.Add(c.points[i]);
            wts.Add(c.weights.empty() ? 1.0 : c.weights[i]);
        }
        for (double u : c.knots) knots.Add(u);
        const MbNurbs curve = Make(c.order, false, pts, wts, knots);
        const MbCartPoint from = c.origin - c.direction * c.size, to = c.origin + c.direction * c.size;
        std::unique_ptr<MbCurve2D> line;
        if (c.nurbsLine)
            line =
                std::make_unique<MbNurbs>(Make(2, false, Pts({from, to}), Vals({1, 1}), Vals({0, 0, 1, 1})));
        else if (c.segment)
            line = std::make_unique<MbLineSeg>(from, to);
        else
            line = std::make_unique<MbLine>(c.origin, MbDirection(c.direction));
        const double tol = 1e-9 * c.size;
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string("order ") + std::to_string(c.order) + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            IntersectTwoCurves(swapped ? &curve : line.get(), swapped ? line.get() : &curve, got);
            EXPECT_TRUE(OnBoth(got, tol));
            int crossings = 0;
            for (const MbCrossPoint& r : got) {
                EXPECT_LE(std::fabs((r.p - c.origin).Cross(c.direction)), tol);
                if (std::fabs((swapped ? r.t1 : r.t2) - c.crossing) > 1e-6) continue;
                ++crossings;
                EXPECT_EQ(r.state, 0);
            }
            EXPECT_EQ(crossings, 1);
        }
    }
}

} // namespace

}  // namespace crossing_precision_test
