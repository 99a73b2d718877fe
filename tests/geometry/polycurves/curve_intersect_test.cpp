// The numeric intersections: lines, circles, other curves, axis lines and
// self-intersections of curves without a closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/splines/polyline.h"

namespace curve_intersect_test {

namespace {

constexpr double pi = std::numbers::pi;

SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list) {
    SArray<MbCartPoint> a;
    for (const MbCartPoint& p : list) a.Add(p);
    return a;
}

// A curve that answers a DeviationStep of 0: the walks must still end.
class StuckSegment : public MbLineSegment {
public:
    using MbLineSegment::MbLineSegment;
    double DeviationStep(double, double) const override { return 0.0; }
};

} // namespace

TEST(LineCurve, TouchGivesOnePointWithStateOne) {
    const MbLine axis(MbCartPoint(0, 0), MbDirection(1, 0));
    const MbCircle touching(MbCartPoint(0, 1), 1.0);
    SArray<MbCrossPoint> result;
    IntersectLineCurve(&axis, &touching, result);
    ASSERT_EQ(result.Count(), 1u);
    EXPECT_EQ(result[0].state, 1);
    EXPECT_NEAR(result[0].t2, 3 * pi / 2, 1e-6);
    EXPECT_NEAR(result[0].t1, 0.0, 1e-6);

    const MbCircle apart(MbCartPoint(0, 1.001), 1.0);
    SArray<MbCrossPoint> none;
    IntersectLineCurve(&axis, &apart, none);
    EXPECT_EQ(none.Count(), 0u);

    const MbCircle crossing(MbCartPoint(0, 0.5), 1.0);
    SArray<MbCrossPoint> two;
    IntersectLineCurve(&axis, &crossing, two);
    ASSERT_EQ(two.Count(), 2u);
    for (const MbCrossPoint& cp : two) {
        EXPECT_EQ(cp.state, 0);
        EXPECT_NEAR(std::fabs(cp.t1), std::sqrt(0.75), 1e-9);
    }
}

TEST(LineCurve, RootAtASampleAppearsOnce) {
    // The joint of the two segments is a sample of the walk and the root.
    MbContour vee;
    vee.AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(-1, -1), MbCartPoint(0, 0)));
    vee.AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    const MbLine axis(MbCartPoint(0, 0), MbDirection(1, 0));
    SArray<MbCrossPoint> result;
    IntersectLineCurve(&axis, &vee, result);
    ASSERT_EQ(result.Count(), 1u);
    EXPECT_NEAR(result[0].t2, 1.0, 1e-9);
    EXPECT_EQ(result[0].state, 0);
}

TEST(CircleCurve, DipWithinOneStepGivesTwoPoints) {
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    const MbLineSegment chord(MbCartPoint(-10, 0.9), MbCartPoint(10, 0.9)); // one step
    SArray<MbCrossPoint> result;
    IntersectCircleCurve(&circle, &chord, result);
    ASSERT_EQ(result.Count(), 2u);
    const double x = std::sqrt(1 - 0.81);
    for (const MbCrossPoint& cp : result) {
        EXPECT_EQ(cp.state, 0);
        EXPECT_NEAR(std::fabs(cp.p.x), x, 1e-9);
        EXPECT_NEAR(cp.p.y, 0.9, 1e-9);
        EXPECT_NEAR(circle.centre.DistanceToPoint(PointAt(circle, cp.t1)), 1.0, 1e-12);
    }
    EXPECT_NE(result[0].p.x > 0, result[1].p.x > 0);
}

TEST(CurveCurve, OpenCurvesSharingAnEndGetExactEnds) {
    const MbPolyline a(Pts({{0, 0}, {1, 1}, {2, 0}}), false);
    const MbPolyline b(Pts({{2, 0}, {3, 5}}), false);
    SArray<MbCrossPoint> result;
    IntersectCurveCurve(&a, &b, result);
    ASSERT_EQ(result.Count(), 1u);
    EXPECT_EQ(result[0].t1, 2.0);
    EXPECT_EQ(result[0].t2, 0.0);
    EXPECT_EQ(result[0].curve1, &a);
    EXPECT_EQ(result[0].curve2, &b);

    // Crossing polylines: one point, parameters on each.
    const MbPolyline c(Pts({{0, 0}, {2, 2}}), false);
    const MbPolyline d(Pts({{0, 2}, {2, 0}}), false);
    SArray<MbCrossPoint> cross;
    IntersectCurveCurve(&c, &d, cross);
    ASSERT_EQ(cross.Count(), 1u);
    EXPECT_NEAR(cross[0].t1, 0.5, 1e-9);
    EXPECT_NEAR(cross[0].t2, 0.5, 1e-9);
    EXPECT_NEAR(cross[0].p.x, 1.0, 1e-9);
    EXPECT_EQ(cross[0].state, 0);
}

TEST(CurveCurve, ZeroStepsStillEnd) {
    const StuckSegment a(MbCartPoint(0, 0), MbCartPoint(2, 2));
    const StuckSegment b(MbCartPoint(0, 2), MbCartPoint(2, 0));
    SArray<MbCrossPoint> result;
    IntersectCurveCurve(&a, &b, result);
    EXPECT_GE(result.Count(), 1u);
    const MbLine axis(MbCartPoint(0, 1), MbDirection(1, 0));
    SArray<MbCrossPoint> line;
    IntersectLineCurve(&axis, &a, line);
    ASSERT_EQ(line.Count(), 1u);
    EXPECT_NEAR(line[0].t2, 0.5, 1e-9);
}

TEST(AxisLines, RootDefaultsOnAContourArc) {
    MbContour half;
    half.AddSegmentOrDeleteCurve(new MbArc(MbCartPoint(0, 0), 1.0, 0.0, pi, 1));
    SArray<double> params;
    half.IntersectHorizontal(0.5, params);
    ASSERT_EQ(params.Count(), 2u);
    EXPECT_NEAR(params[0], pi / 6, 1e-9);
    EXPECT_NEAR(params[1], 5 * pi / 6, 1e-9);
    SArray<double> top;
    half.IntersectHorizontal(1.0, top); // touches once
    ASSERT_EQ(top.Count(), 1u);
    EXPECT_NEAR(top[0], pi / 2, 1e-7);
    SArray<double> above;
    half.IntersectHorizontal(1.5, above);
    EXPECT_EQ(above.Count(), 0u);
    SArray<double> vertical;
    half.IntersectVertical(0.0, vertical);
    ASSERT_EQ(vertical.Count(), 1u);
    EXPECT_NEAR(vertical[0], pi / 2, 1e-9);
}

// An offset finds its crossings with an axis line before its box is
// measured as after: the upper half of a circle of radius 200 offset by -50
// (a half circle of radius 150 or 250, whose parameter is its angle),
// against lines across it, along its top, within LengthEps above it and
// farther above, and beside it.
TEST(AxisLines, OffsetGivesTheSameRootsBeforeItsBoxIsMeasured) {
    const MbArc half(MbCartPoint(0, 0), 200.0, 0.0, pi, 1);
    const double eps = Math::LengthEps;
    struct Case {
        bool horizontal;
        double along; // the line's y (horizontal) or x, as a share of the radius
        double beyond; // then moved by so many LengthEps
        int count;
    };
    const Case cases[] = {
        {true, 0.5, 0.0, 2},  {true, 1.0, 0.0, 1}, {true, 1.0, 0.5, 1},  {true, 1.0, 3.0, 0},
        {true, 1.2, 0.0, 0},  {true, -0.1, 0.0, 0}, {false, 0.3, 0.0, 1}, {false, -1.0, -3.0, 0},
        {false, 1.2, 0.0, 0},
    };
    const MbOffsetCurve probe(half, -50.0);
    const double radius = PointAt(probe, pi / 2).y;
    ASSERT_TRUE(std::fabs(radius - 150.0) < 1e-9 || std::fabs(radius - 250.0) < 1e-9) << radius;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.horizontal << " " << c.along << " " << c.beyond);
        const double value = c.along * radius + c.beyond * eps;
        SArray<double> fresh, boxed;
        const MbOffsetCurve first(half, -50.0), second(half, -50.0);
        MbRect box;
        second.AddYourGabaritTo(box);
        ASSERT_TRUE(first.CachedGabarit().IsEmpty());
        for (const auto& [curve, params] : {std::pair{&first, &fresh}, std::pair{&second, &boxed}}) {
            if (c.horizontal)
                curve->IntersectHorizontal(value, *params);
            else
                curve->IntersectVertical(value, *params);
        }
        ASSERT_EQ(fresh.Count(), uint32_t(c.count));
        ASSERT_EQ(boxed.Count(), uint32_t(c.count));
        // The angles where the circle meets the line.
        const double s = std::clamp(c.along, -1.0, 1.0);
        const double first_angle = c.horizontal ? std::asin(s) : std::acos(s);
        for (uint32_t i = 0; i < fresh.Count(); ++i) {
            EXPECT_EQ(fresh[i], boxed[i]);
            const double expected = c.horizontal && i == 1 ? pi - first_angle : first_angle;
            EXPECT_NEAR(fresh[i], expected, c.count == 1 && c.horizontal ? 1e-3 : 1e-9);
        }
    }
}

TEST(SelfIntersect, SimpleCurvesAppendNothing) {
    SArray<MbCrossPoint> result;
    result.Add(MbCrossPoint()); // results are appended, never cleared
    MbCircle(MbCartPoint(0, 0), 1.0).SelfIntersect(result);
    MbLine(MbCartPoint(0, 0), MbDirection(1, 0)).SelfIntersect(result);
    MbArc(MbCartPoint(0, 0), 1.0, 0.0, 3 * pi / 2, 1).SelfIntersect(result);
    EXPECT_EQ(result.Count(), 1u);
}

TEST(SelfIntersect, LoopingContourCrossesItself) {
    // Along the x axis to (1,0), three quarters of the unit circle to (0,-1),
    // then up through (0,0) and (0,1) to (0,2): two crossings, each reported
    // once with t1 < t2.
    MbContour loop;
    ASSERT_TRUE(loop.AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(-0.5, 0), MbCartPoint(1, 0))));
    ASSERT_TRUE(loop.AddSegmentOrDeleteCurve(new MbArc(MbCartPoint(0, 0), 1.0, 0.0, 3 * pi / 2, 1)));
    ASSERT_TRUE(loop.AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(0, -1), MbCartPoint(0, 2))));
    SArray<MbCrossPoint> result;
    loop.SelfIntersect(result);
    bool origin = false, top = false;
    for (const MbCrossPoint& cp : result) {
        origin = origin || cp.p.DistanceToPoint(MbCartPoint(0, 0)) < 1e-6;
        top = top || cp.p.DistanceToPoint(MbCartPoint(0, 1)) < 1e-6;
        EXPECT_EQ(cp.curve1, &loop);
        EXPECT_LT(cp.t1, cp.t2);
    }
    EXPECT_TRUE(origin);
    EXPECT_TRUE(top);
    EXPECT_EQ(result.Count(), 2u);
}

// The self-crossings of an offset of a looping contour (the one above, by
// 0.1 to either side) are the same before its box is measured as after. To
// the left the last line, x = -0.1, crosses the first, y = 0.1, and the arc
// of radius 0.9 twice, and the first line crosses the arc just past the
// corner where the arc begins; to the right, x = 0.1 crosses y = -0.1 and
// the arc of radius 1.1 once (its lower crossing lies past the arc's end).
TEST(SelfIntersect, OffsetOfALoopGivesTheSamePointsBeforeItsBoxIsMeasured) {
    MbContour loop;
    ASSERT_TRUE(loop.AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(-0.5, 0), MbCartPoint(1, 0))));
    ASSERT_TRUE(loop.AddSegmentOrDeleteCurve(new MbArc(MbCartPoint(0, 0), 1.0, 0.0, 3 * pi / 2, 1)));
    ASSERT_TRUE(loop.AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(0, -1), MbCartPoint(0, 2))));
    struct Case {
        double d;
        std::vector<MbCartPoint> points;
    };
    const Case cases[] = {
        {0.1,
         {MbCartPoint(-0.1, 0.1), MbCartPoint(-0.1, std::sqrt(0.8)), MbCartPoint(-0.1, -std::sqrt(0.8)),
          MbCartPoint(std::sqrt(0.8), 0.1)}},
        {-0.1, {MbCartPoint(0.1, -0.1), MbCartPoint(0.1, std::sqrt(1.2))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        const MbOffsetCurve first(loop, c.d), second(loop, c.d);
        MbRect box;
        second.AddYourGabaritTo(box);
        SArray<MbCrossPoint> fresh, boxed;
        first.SelfIntersect(fresh);
        second.SelfIntersect(boxed);
        ASSERT_EQ(fresh.Count(), c.points.size());
        ASSERT_EQ(boxed.Count(), fresh.Count());
        for (uint32_t i = 0; i < fresh.Count(); ++i) {
            EXPECT_EQ(fresh[i].t1, boxed[i].t1);
            EXPECT_EQ(fresh[i].t2, boxed[i].t2);
            bool expected = false;
            for (const MbCartPoint& p : c.points) expected = expected || fresh[i].p.DistanceToPoint(p) < 1e-9;
            EXPECT_TRUE(expected) << fresh[i].p.x << " " << fresh[i].p.y;
        }
    }
}

TEST(BadCurves, EmptyAndOnePointCurvesMeetNothing) {
    const MbPolyline empty;
    SArray<MbCartPoint> one;
    one.Add(MbCartPoint(0, 0));
    const MbPolyline dot(one, false);
    const MbContour none;
    const MbLine axis(MbCartPoint(0, 0), MbDirection(1, 0));
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    SArray<MbCrossPoint> result;
    const MbCurve2D* curves[] = {&empty, &dot, &none};
    for (const MbCurve2D* a : curves) {
        for (const MbCurve2D* b : curves) IntersectCurveCurve(a, b, result);
        IntersectLineCurve(&axis, a, result);
        IntersectCircleCurve(&circle, a, result);
        a->SelfIntersect(result);
        SArray<double> params;
        a->IntersectHorizontal(0.0, params);
        EXPECT_EQ(params.Count(), 0u);
    }
    EXPECT_EQ(result.Count(), 0u);
}

TEST(CurveCurve, ShiftedWavesCrossOncePerArc) {
    // Half circles of radius 1 alternately above and below the x axis, and
    // the same wave one unit further on: arc i of each meets arc i of the
    // other at x = 2i + 1.5, above the axis for even i, below for odd.
    auto wave = [](double shift) {
        auto* c = new MbContour();
        for (int i = 0; i < 6; ++i)
            c->AddSegmentOrDeleteCurve(
                new MbArc(MbCartPoint(2 * i + 1 + shift, 0), 1.0, pi, i % 2 ? 2 * pi : 0.0, i % 2 ? 1 : -1));
        return std::unique_ptr<MbContour>(c);
    };
    auto a = wave(0.0), b = wave(1.0);
    SArray<MbCrossPoint> result;
    IntersectCurveCurve(a.get(), b.get(), result);
    ASSERT_EQ(result.Count(), 6u);
    for (const MbCrossPoint& cp : result) {
        const double i = std::round((cp.p.x - 1.5) / 2.0);
        EXPECT_NEAR(cp.p.x, 2 * i + 1.5, 1e-7);
        EXPECT_NEAR(cp.p.y, (int(i) % 2 ? -1 : 1) * std::sqrt(0.75), 1e-7);
        EXPECT_LT(PointAt(*a, cp.t1).DistanceToPoint(cp.p), 1e-6);
        EXPECT_LT(PointAt(*b, cp.t2).DistanceToPoint(cp.p), 1e-6);
        EXPECT_EQ(cp.state, 0);
    }
}

}  // namespace curve_intersect_test
