// Polygonal approximation: the root walk with its tolerance override, the
// sizes reserved, the contour branch joining its segments, the circle's
// rotation walk and the arc's sag floor.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/curves/approximation.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/len_trimmed_curve.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/point_curve.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace approximation_test {
namespace {

using namespace geotest;

namespace {

// Runs the root walk to its end, collecting the points.
std::vector<MbCartPoint> Walk(const MbCurve2D& curve, double sag) {
    // Begin hands out the first point and Next one further point per call. The flag tells whether
    // another follows the point just given, so the last point arrives together with false and must
    // be stored before the loop ends. A refused walk gives an empty vector.
    std::vector<MbCartPoint> points;
    MbCartPoint p;
    bool more = false;
    if (!CurveApproxBegin(curve, sag, p, more)) return points;
    points.push_back(p);
    while (more) {
        more = CurveApproxNext(p);
        points.push_back(p);
    }
    return points;
}

// Coordinates come back as doubles, but a single-precision polygon has already rounded them. Exact
// comparison therefore suits values such as 1, 2 and 11, which floats hold exactly.
std::vector<MbCartPoint> Points(const MbPolygon& polygon) {
    std::vector<MbCartPoint> v;
    for (uint32_t i = 0; i < polygon.Count(); ++i) v.push_back(polygon.GetPoint(i));
    return v;
}

// n points along a parabola, distinct and never in a line.
SArray<MbCartPoint> SamplePoints(int n) {
    SArray<MbCartPoint> pts(0, uint32_t(n));
    for (int i = 0; i < n; ++i) pts.Add(MbCartPoint(i, 0.01 * i * i));
    return pts;
}

// Restores the tolerances whatever a test did to them.
class WalkTolerances : public ::testing::Test {
protected:
    void TearDown() override {
        // The order matters. EndApprox puts back the values an unfinished walk had saved, which
        // may be a test's own, and the defaults must then be set over them. The other way round, a
        // test's tolerances would leak into the next one.
        EndApprox();
        Math::SetDefaultValues();
    }
};

} // namespace

// --- the root walk -------------------------------------------------------------

TEST(RootWalk, SegmentGivesExactlyItsEndsWithTwoReserved) {
    MbLineSegment segment(MbCartPoint(1, 2), MbCartPoint(11, 2));
    MbLineSeg seg(MbCartPoint(1, 2), MbCartPoint(11, 2));
    for (const MbCurve2D* c :
         {static_cast<const MbCurve2D*>(&segment), static_cast<const MbCurve2D*>(&seg)}) {
        unsigned short step = 0;
        EXPECT_EQ(EstimatePolygonSize(*c, step), 2);
        EXPECT_EQ(step, 1);
        // A chord of a straight segment has no sag, so the result must not depend on the
        // tolerance, from very fine to far coarser than the segment.
        for (double sag : {1e-6, 0.01, 100.0}) {
            MbPolygon polygon;
            CurveApproxPolygon(*c, sag, polygon);
            EXPECT_EQ(Points(polygon), (std::vector<MbCartPoint>{{1, 2}, {11, 2}}));
            // The estimate of 2 is exactly what the segment needs, so the polygon neither grows
            // nor keeps spare room.
            EXPECT_EQ(polygon.Capacity(), 2u);
            EXPECT_EQ(Walk(*c, sag), Points(polygon));
        }
    }
    EXPECT_FALSE(IsApproxRunning());
}

TEST_F(WalkTolerances, EmptyRangeRefusesTheWalkAndLeavesTolerances) {
    Math::LengthEps = 3e-6;
    // The parameter range runs from 2 to 2 and is empty.
    MbPointCurve empty(MbCartPoint(1, 1), 2.0, 2.0, false);
    // Both outputs start with values the call would not produce, which shows what a refusal
    // touches: the flag is cleared and the point is left as it was.
    MbCartPoint p(7, 7);
    bool more = true;
    EXPECT_FALSE(CurveApproxBegin(empty, 0.1, p, more));
    EXPECT_FALSE(more);
    EXPECT_EQ(p, MbCartPoint(7, 7));
    // A refused walk will get no closing call, so it must not leave its own tolerances behind.
    EXPECT_EQ(Math::LengthEps, 3e-6);
    EXPECT_EQ(Math::paramEpsilon, 1e-8);
    EXPECT_FALSE(IsApproxRunning());
}

TEST_F(WalkTolerances, WalkOverridesTolerancesUntilItsLastPoint) {
    // These three values differ from the defaults and from the ones the walk sets, so both the
    // override and the restore can be seen.
    Math::LengthEps = 3e-6;
    Math::AngleEps = 4e-6;
    Math::paramEpsilon = 5e-9;
    Owned<FnCurve> curve(Ellipse(10, 5));
    MbCartPoint p;
    bool more = false;
    ASSERT_TRUE(CurveApproxBegin(*curve, 0.05, p, more));
    int points = 1;
    while (more) {
        // The tolerances are shared statics: while a walk runs, any other code that reads them
        // sees the walk's values.
        EXPECT_EQ(Math::LengthEps, 1e-7);
        EXPECT_EQ(Math::AngleEps, 1e-6);
        EXPECT_EQ(Math::paramEpsilon, 1e-7);
        // The call that delivers the last point also ends the walk and restores the tolerances.
        // That is why the checks above it hold only while `more` is true.
        more = CurveApproxNext(p);
        ++points;
    }
    EXPECT_GT(points, 10);
    EXPECT_NEAR(p.x, 10.0, 1e-9); // back at the start of the closed curve
    EXPECT_EQ(Math::LengthEps, 3e-6);
    EXPECT_EQ(Math::AngleEps, 4e-6);
    EXPECT_EQ(Math::paramEpsilon, 5e-9);
    EXPECT_FALSE(CurveApproxNext(p)); // no walk runs
}

TEST_F(WalkTolerances, WholePolygonRestoresTolerances) {
    Math::LengthEps = 3e-6;
    Owned<FnCurve> curve(Cubic());
    MbPolygon polygon;
    CurveApproxPolygon(*curve, 0.01, polygon);
    EXPECT_GT(polygon.Count(), 2u);
    MbCartPoint first = polygon.GetPoint(0), last = polygon.GetPoint(polygon.Count() - 1);
    EXPECT_EQ(first.x, -1.0);
    // x is compared exactly because -1 and 1 are exact floats; 1e-3 is not and needs a margin.
    EXPECT_NEAR(first.y, 1e-3, 1e-9); // single precision
    EXPECT_EQ(last.x, 1.0);
    EXPECT_NEAR(last.y, 1e-3, 1e-9);
    EXPECT_EQ(Math::LengthEps, 3e-6);
    EXPECT_EQ(Math::paramEpsilon, 1e-8);
    EXPECT_FALSE(IsApproxRunning());
}

TEST_F(WalkTolerances, AbandonedWalkEndsExplicitly) {
    Math::LengthEps = 3e-6;
    Owned<FnCurve> curve(Ellipse(10, 5));
    MbCartPoint p;
    bool more = false;
    ASSERT_TRUE(CurveApproxBegin(*curve, 0.01, p, more));
    ASSERT_TRUE(more);
    // One step is taken, so the walk is left in the middle and not merely at its start.
    CurveApproxNext(p);
    // A second walk started meanwhile keeps the values saved first.
    ASSERT_TRUE(CurveApproxBegin(*curve, 0.01, p, more));
    EXPECT_EQ(Math::LengthEps, 1e-7);
    EndApprox();
    EXPECT_FALSE(IsApproxRunning());
    // The second Begin ran while LengthEps was already 1e-7. Had it saved that value, 1e-7 would
    // come back here in place of the test's 3e-6.
    EXPECT_EQ(Math::LengthEps, 3e-6);
    EXPECT_EQ(Math::paramEpsilon, 1e-8);
    EXPECT_FALSE(CurveApproxNext(p));
    EndApprox(); // nothing runs: harmless
    EXPECT_EQ(Math::LengthEps, 3e-6);
}

TEST(RootWalk, StaysWithinTheSag) {
    Owned<FnCurve> curve(Ellipse(10, 5));
    const double sag = 0.01;
    auto points = Walk(*curve, sag);
    ASSERT_GT(points.size(), 3u);
    // Each chord's middle lies within the sag of the ellipse (checked on the
    // normalised equation, good enough for this flat an ellipse).
    for (size_t i = 1; i < points.size(); ++i) {
        MbCartPoint m = (points[i - 1] + points[i]) * 0.5;
        // The gap is relative, and the short half-axis 5 turns it into a length. A chord middle at
        // (0, 4.99) gives 1 - 0.998 = 0.002, times 5 is 0.01, the true distance. Near the long
        // axis, (9.99, 0) gives 0.005, half the true distance, so this measure is coarse there.
        double gap = 1.0 - std::hypot(m.x / 10.0, m.y / 5.0);
        EXPECT_LT(gap * 5.0, 2.0 * sag) << i;
    }
}

TEST(RootWalk, PointCurveGivesItsPointTwice) {
    // Unlike the empty range above, 0 to 2 is a real range. The walk delivers both of its ends,
    // and the equal points are not merged.
    MbPointCurve curve(MbCartPoint(3, 4), 0.0, 2.0, false);
    EXPECT_EQ(Walk(curve, 0.1), (std::vector<MbCartPoint>{{3, 4}, {3, 4}}));
}

TEST(RootWalk, PieceWalksThroughTheSeam) {
    Owned<FnCurve> circle(Ellipse(10, 10));
    MbCartPoint p;
    bool more = false;
    // The end parameter is smaller than the start, so the piece runs from (0, -10) through the
    // seam at (10, 0) to (0, 10).
    ASSERT_TRUE(CurveApproxBeginPiece(*circle, 0.01, 1.5 * kPi, 0.5 * kPi, p, more));
    EXPECT_NEAR(p.x, 0.0, 1e-12);
    EXPECT_NEAR(p.y, -10.0, 1e-12);
    int points = 1;
    while (more) {
        more = CurveApproxNext(p);
        // Going back from 1.5 pi to 0.5 pi would pass (-10, 0) and fail here.
        EXPECT_GT(p.x, -1e-9); // the right half only
        ++points;
    }
    EXPECT_NEAR(p.x, 0.0, 1e-9);
    EXPECT_NEAR(p.y, 10.0, 1e-9);
    EXPECT_GT(points, 10);
    EXPECT_FALSE(IsApproxRunning());
}

// --- sizes -----------------------------------------------------------------------

TEST(PolygonSize, ByClassAndPointCount) {
    Owned<FnCurve> closedShape(Ellipse(1, 1));
    Owned<FnCurve> openShape(Cubic());
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    MbPolyline openPolyline(SamplePoints(9), false), closedPolyline(SamplePoints(9), true);
    MbNurbs nurbs(4, SamplePoints(5), false);
    // Three entries per point, so 15 entries count as 5 points in the sizes below.
    SArray<MbCartPoint> entries = SamplePoints(15); // five handle, point, handle triples
    MbBezier bezier(true, entries);
    MbCubicSpline spline;
    // 70000 points exceed the 65535 that the unsigned short step can hold. A step that wrapped
    // would come out as 4464.
    spline.Init(SamplePoints(70000), false);
    ASSERT_EQ(spline.GetPointsCount(), 70000);
    ASSERT_EQ(bezier.GetPointsCount(), 5);
    ASSERT_TRUE(bezier.IsClosed());
    // The expected numbers follow the point count. A closed curve counts one point more: 9 becomes
    // 10 for the polyline, 5 becomes 6 for the bezier. A polyline needs one place per point, a
    // spline seven: 5 * 7 = 35, 6 * 7 = 42, 70000 * 7 = 490000. The step is that same point count,
    // clamped for the cubic spline. The remaining curves take fixed sizes, 40 open and 70 closed.
    struct Case {
        const char* name;
        const MbCurve2D* curve;
        int size, step;
    } cases[] = {
        {"any other curve, open", openShape.curve, 40, 30},
        {"any other curve, closed", closedShape.curve, 70, 30},
        {"open polyline", &openPolyline, 9, 9},
        {"closed polyline", &closedPolyline, 10, 10},
        {"nurbs", &nurbs, 35, 5},
        {"closed bezier", &bezier, 42, 6},
        {"cubic spline, step clamped", &spline, 490000, 65535},
        {"circle", &circle, 70, 30},
    };
    for (const Case& c : cases) {
        unsigned short step = 0;
        EXPECT_EQ(EstimatePolygonSize(*c.curve, step), c.size) << c.name;
        EXPECT_EQ(step, c.step) << c.name;
    }
}

TEST(ContourPolygon, JoinsItsSegmentsOnce) {
    MbContour contour;
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 0))));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(1, 0), MbCartPoint(1, 1))));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(1, 1), MbCartPoint(0, 1))));
    MbPolygon polygon;
    contour.CalculatePolygon(0.1, polygon);
    // Each segment gives its two ends, six points in all. The shared corners (1, 0) and (1, 1) are
    // stored once, which leaves four. The contour is open, so (0, 0) is not repeated at the end.
    EXPECT_EQ(Points(polygon), (std::vector<MbCartPoint>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    EXPECT_EQ(polygon.Capacity(), 4u); // six reserved, adjusted at the end
    EXPECT_FALSE(IsApproxRunning());
}

// --- circle and arc walks --------------------------------------------------------

TEST(CircleWalk, RadiusTenSagHundredth) {
    MbCircle circle(MbCartPoint(5, -3), 10.0);
    MbPolygon polygon;
    circle.CalculatePolygon(0.01, polygon);
    // acos(0.999) is about 0.0447, so a step is about 0.0894 and the full turn takes 70.2 of them,
    // rounded up to 71. The last point lies over the first, which makes 72.
    ASSERT_EQ(polygon.Count(), 72u); // 71 steps of 2 acos(0.999)
    MbCartPoint first = polygon.GetPoint(0), last = polygon.GetPoint(71);
    EXPECT_EQ(first, MbCartPoint(15, -3));
    EXPECT_NEAR(last.x, first.x, 1e-4); // single-precision polygon
    EXPECT_NEAR(last.y, first.y, 1e-4);
    for (uint32_t i = 0; i < polygon.Count(); ++i)
        EXPECT_NEAR(polygon.GetPoint(i).DistanceToPoint(circle.centre), 10.0, 1e-4);

    MbCartPoint p;
    bool more = false;
    // The same walk taken point by point works in doubles, so it closes to 1e-9 where the stored
    // polygon allows 1e-4.
    ASSERT_TRUE(circle.BeginApprox(0.01, p, more));
    ASSERT_TRUE(more);
    int steps = 0;
    while (more) {
        more = circle.GetNextPoint(p);
        ++steps;
    }
    EXPECT_EQ(steps, 71);
    EXPECT_NEAR(p.x, 15.0, 1e-9);
    EXPECT_NEAR(p.y, -3.0, 1e-9);
}

TEST(CircleWalk, SagOverHalfTheRadiusGivesNothing) {
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    MbCartPoint p(7, 7);
    bool more = true;
    // The limit is half the radius, here 0.5. Above it the walk is refused with the point
    // untouched, and the polygon stays empty instead of holding a crude shape.
    EXPECT_FALSE(circle.BeginApprox(0.6, p, more));
    EXPECT_FALSE(more);
    EXPECT_EQ(p, MbCartPoint(7, 7));
    MbPolygon polygon;
    circle.CalculatePolygon(0.6, polygon);
    EXPECT_EQ(polygon.Count(), 0u);
}

TEST(CircleWalk, TinySagStaysWithinFiveHundredSteps) {
    // At radius 100 even a sag of 1e-3 would ask for about 703 steps, so it already meets the cap.
    // Zero, negative and NaN sags must end at the same 500 steps and not fail or run on.
    for (double sag : {1e-3, 1e-9, 0.0, -1.0, std::nan("")}) {
        MbCircle circle(MbCartPoint(0, 0), 100.0);
        MbPolygon polygon;
        circle.CalculatePolygon(sag, polygon);
        EXPECT_EQ(polygon.Count(), 501u) << sag;
        // At most one place is spare: the cap bounds the memory reserved as well as the points.
        EXPECT_LE(polygon.Capacity(), 502u) << sag;
    }
}

TEST(CircleWalk, DegenerateRadiiGiveNothing) {
    // A zero, negative or infinite radius gives no usable step, so the polygon must stay empty.
    for (double r : {0.0, -2.0, std::numeric_limits<double>::infinity()}) {
        MbCircle circle(MbCartPoint(0, 0), r);
        MbPolygon polygon;
        circle.CalculatePolygon(0.01, polygon);
        EXPECT_EQ(polygon.Count(), 0u) << r;
    }
}

TEST(ArcWalk, SagHasAFloor) {
    // A half circle: with the floor each step spans 4 pi / 1000, so 250 steps.
    MbArc arc(MbCartPoint(0, 0), 100.0, 0.0, kPi, 1);
    for (double sag : {1e-12, 0.0}) {
        MbPolygon polygon;
        arc.CalculatePolygon(sag, polygon);
        // 250 steps make 251 points; the range allows one either way for rounding of the last
        // step.
        EXPECT_GE(polygon.Count(), 250u) << sag;
        EXPECT_LE(polygon.Count(), 252u) << sag;
        EXPECT_EQ(polygon.GetPoint(0), MbCartPoint(100, 0));
        MbCartPoint last = polygon.GetPoint(polygon.Count() - 1);
        EXPECT_NEAR(last.x, -100.0, 1e-4);
        EXPECT_NEAR(last.y, 0.0, 1e-4);
    }
    EXPECT_FALSE(IsApproxRunning());
}

TEST(ArcWalk, ClockwiseArcWalksItsWay) {
    MbArc arc(MbCartPoint(0, 0), 10.0, 0.0, 1.5 * kPi, -1); // clockwise, a quarter below
    MbCartPoint p;
    bool more = false;
    ASSERT_TRUE(arc.BeginApprox(0.01, p, more));
    EXPECT_EQ(p, MbCartPoint(10, 0));
    while (more) {
        more = arc.GetNextPoint(p);
        // The arc stays in the lower right quarter. A walk that ignored the sense would go up
        // through (0, 10) and fail at once.
        EXPECT_LT(p.y, 1e-9);
        EXPECT_GT(p.x, -1e-9);
    }
    EXPECT_NEAR(p.x, 0.0, 1e-9);
    EXPECT_NEAR(p.y, -10.0, 1e-9);
}

TEST(LenTrimmedWalk, PieceOfACircleFollowsTheRootWalk) {
    // The pointer is kept because the distance check at the end reads the centre through it. The
    // test itself does not delete the circle.
    auto* circle = new MbCircle(MbCartPoint(1, 1), 5.0);
    // The limits act as angles of the circle, not as lengths: a quarter turn from (6, 1) to (1,
    // 6).
    MbLenTrimmedCurve piece(*circle, 0.0, kPi / 2.0, 1);
    MbPolygon polygon;
    CurveApproxPolygon(piece, 0.01, polygon);
    ASSERT_GT(polygon.Count(), 5u);
    EXPECT_EQ(polygon.GetPoint(0), MbCartPoint(6, 1));
    MbCartPoint last = polygon.GetPoint(polygon.Count() - 1);
    EXPECT_NEAR(last.x, 1.0, 1e-6);
    EXPECT_NEAR(last.y, 6.0, 1e-6);
    for (uint32_t i = 1; i < polygon.Count(); ++i) {
        MbCartPoint m = (polygon.GetPoint(i - 1) + polygon.GetPoint(i)) * 0.5;
        // The radius less the distance of a chord's middle from the centre is the sag of that
        // chord. The bound is the requested 0.01 with a little room for rounding.
        EXPECT_LT(5.0 - m.DistanceToPoint(circle->centre), 0.0101);
    }
}

}  // namespace
}  // namespace approximation_test
