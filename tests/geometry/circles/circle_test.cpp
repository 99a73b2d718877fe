// The circle in closed form: parameters, length, cutting, axis crossings,
// stepping, visibility and the degenerate radii.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_rect.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace circle_test {

using geotest::ToVector;

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kInf = std::numeric_limits<double>::infinity();

void ExpectParams(const std::vector<double>& got, const std::vector<double>& want) {
    // The size check also guards the loop, which indexes want by got's size. A failure here leaves
    // only this helper, and the calling test goes on. Order counts, as values are compared
    // position by position.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-12) << i;
}

} // namespace

TEST(Circle, PointOnWrapsTheParameter) {
    MbCircle circle(MbCartPoint(2, 3), 4.0);
    // PointOn writes the wrapped parameter back into t: -pi/2 + 2 pi = 1.5 pi.
    double t = -kPi / 2.0;
    MbCartPoint p;
    circle.PointOn(t, p);
    EXPECT_DOUBLE_EQ(t, 1.5 * kPi);
    EXPECT_NEAR(p.x, 2.0, 1e-12);
    EXPECT_NEAR(p.y, -1.0, 1e-12);
    // The end of the range is kept and not folded to 0, so a full turn remains distinct from the
    // start. Just beyond it wrapping sets in: 7 becomes about 0.717.
    t = 2.0 * kPi;
    circle.PointOn(t, p);
    EXPECT_EQ(t, 2.0 * kPi);
    t = 7.0;
    circle.PointOn(t, p);
    EXPECT_DOUBLE_EQ(t, 7.0 - 2.0 * kPi);
    // Taking off one turn at a time would never finish here: infinity does not shrink, and at
    // 1e300 a step of 2 pi is lost in rounding. A NaN result would fail both comparisons below.
    for (double far : {kInf, -kInf, 1e300}) { // stored or computed far out: no hang
        t = far;
        circle.PointOn(t, p);
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, 2.0 * kPi);
    }
}

TEST(Circle, Derivatives) {
    MbCircle circle(MbCartPoint(0, 0), 2.0);
    MbVector d1, d2, d3;
    // For 2 (cos t, sin t) at pi/2 the derivatives are (-2, 0), (0, -2) and (2, 0); only the
    // component that is not zero is checked.
    double t = kPi / 2.0;
    circle.FirstDer(t, d1);
    circle.SecondDer(t, d2);
    circle.ThirdDer(t, d3);
    EXPECT_NEAR(d1.x, -2.0, 1e-12);
    EXPECT_NEAR(d2.y, -2.0, 1e-12);
    EXPECT_NEAR(d3.x, 2.0, 1e-12);
    EXPECT_DOUBLE_EQ(circle.Curvature(t), 0.5);
    // A radius of 0 would divide by zero, so the curvature is given as a fixed large number.
    EXPECT_EQ(MbCircle(0.0).Curvature(t), 1e8);
}

TEST(Circle, LengthBetweenParametersRunsThroughZero) {
    MbCircle circle(MbCartPoint(1, 1), 3.0);
    // From 1.5 pi forward through 0 to pi/2 is an angle of pi, and pi times radius 3 is 3 pi. The
    // plain difference of the parameters would be -pi.
    EXPECT_DOUBLE_EQ(circle.CalculateLengthT1T2(1.5 * kPi, kPi / 2.0, 1e-6), 3.0 * kPi);
    EXPECT_DOUBLE_EQ(circle.CalculateLengthT1T2(0.0, kPi, 1e-6), 3.0 * kPi);
    EXPECT_DOUBLE_EQ(circle.GetMetricLength(), 6.0 * kPi);
}

TEST(Circle, DeletePartLeavesTheRestAsAnArc) {
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    MbCurve2D* part2 = nullptr;
    // Removing pi/2..pi leaves one run, from pi through 0 to pi/2, of length 1.5 pi. It comes back
    // through part2, which the caller then owns.
    EXPECT_EQ(circle.DeletePart(kPi / 2.0, kPi, part2), 2);
    std::unique_ptr<MbCurve2D> rest(part2);
    auto* arc = dynamic_cast<MbArc*>(part2);
    ASSERT_NE(arc, nullptr);
    EXPECT_DOUBLE_EQ(arc->GetT1(), kPi);
    EXPECT_DOUBLE_EQ(arc->GetT2(), 2.5 * kPi); // pi/2 one turn on
    EXPECT_EQ(arc->GetSense(), 1);
    EXPECT_DOUBLE_EQ(arc->GetTMax(), 1.5 * kPi);

    // Equal ends and a whole turn both leave no arc to hand back.
    for (auto [a, b] : {std::pair{1.0, 1.0}, std::pair{0.0, 2.0 * kPi}}) {
        // A pointer that is not null and is never followed: it shows that the call itself sets the
        // result to null.
        MbCurve2D* none = reinterpret_cast<MbCurve2D*>(1);
        EXPECT_EQ(circle.DeletePart(a, b, none), 2);
        EXPECT_EQ(none, nullptr);
    }
}

TEST(Circle, TrimmPartKeepsTheCounterClockwisePiece) {
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    MbCurve2D* part2 = nullptr;
    // Same parameters as in the deletion test, but here the piece between them is kept.
    EXPECT_EQ(circle.TrimmPart(kPi / 2.0, kPi, part2), 2);
    std::unique_ptr<MbCurve2D> kept(part2);
    auto* arc = dynamic_cast<MbArc*>(part2);
    ASSERT_NE(arc, nullptr);
    EXPECT_DOUBLE_EQ(arc->GetT1(), kPi / 2.0);
    EXPECT_DOUBLE_EQ(arc->GetT2(), kPi);
    EXPECT_EQ(arc->GetSense(), 1);
}

TEST(Circle, TrimmedIsAnArcOnACopy) {
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    // A span of 1e-9 is too short to make an arc.
    EXPECT_EQ(circle.Trimmed(1.0, 1.0 + 1e-9, 1), nullptr);
    std::unique_ptr<MbCurve2D> piece(circle.Trimmed(0.0, kPi, -1));
    auto* arc = dynamic_cast<MbArc*>(piece.get());
    ASSERT_NE(arc, nullptr);
    // The arc holds its own circle, so later changes to the original do not reach the piece.
    EXPECT_NE(&arc->Circle(), &circle);
    EXPECT_DOUBLE_EQ(arc->GetTMax(), kPi); // clockwise through 3 pi / 2
    EXPECT_EQ(arc->GetSense(), -1);
}

TEST(Circle, AxisCrossings) {
    // The circle spans x from -2 to 4 and y from -1 to 5. The line y = 3.5 lies 1.5 above the
    // centre, so sin t = 1.5 / 3 = 0.5, giving pi/6 and 5 pi/6. A line that touches must give one
    // parameter, not the same one twice.
    const MbCircle circle(MbCartPoint(1, 2), 3.0);
    struct Case {
        bool horizontal;
        double c;
        std::vector<double> want;
    } cases[] = {
        {true, 5.0, {kPi / 2.0}},  // touching above
        {true, -1.0, {1.5 * kPi}}, // touching below
        {true, 2.0, {0.0, kPi}},   // through the centre
        {true, 2.0 + 1.5, {kPi / 6.0, 5.0 * kPi / 6.0}},
        {true, 5.1, {}},
        {false, 4.0, {0.0}},
        {false, -2.0, {kPi}},
        {false, 1.0, {kPi / 2.0, 1.5 * kPi}},
        {false, -3.0, {}},
    };
    for (const Case& c : cases) {
        SArray<double> params(0, 2);
        if (c.horizontal)
            circle.IntersectHorizontal(c.c, params);
        else
            circle.IntersectVertical(c.c, params);
        SCOPED_TRACE(c.c);
        ExpectParams(ToVector(params), c.want);
    }
}

TEST(Circle, DegenerateRadiiHaveNoAxisCrossings) {
    MbCircle zero(MbCartPoint(0, 0), 0.0);
    // A positive offset goes inwards on a counter-clockwise circle: 1 - 3 = -2. The negative
    // radius is kept as it is and marks the curve as degenerate.
    std::unique_ptr<MbCurve2D> negative(MbCircle(MbCartPoint(0, 0), 1.0).Offset(3.0));
    ASSERT_DOUBLE_EQ(negative->GetRadius(), -2.0);
    std::unique_ptr<MbCurve2D> none(MbCircle(MbCartPoint(0, 0), 1.0).Offset(1.0));
    EXPECT_EQ(none->GetRadius(), 0.0);
    for (const MbCurve2D* c :
         {static_cast<const MbCurve2D*>(&zero), static_cast<const MbCurve2D*>(negative.get())}) {
        EXPECT_TRUE(c->IsDegenerate());
        SArray<double> params(0, 2);
        c->IntersectHorizontal(0.0, params);
        c->IntersectVertical(0.0, params);
        // These two lines would touch a circle of radius 2, so a crossing computed from the square
        // of the radius -2 would wrongly report a point.
        c->IntersectHorizontal(2.0, params);
        c->IntersectVertical(-2.0, params);
        EXPECT_EQ(params.Count(), 0u);
    }
}

TEST(Circle, DistanceAlongNeedsARadius) {
    MbCircle circle(MbCartPoint(0, 0), 2.0);
    double t = 0.5;
    EXPECT_TRUE(circle.DistanceAlong(t, kPi, 1));
    // A distance of pi on radius 2 is an angle of pi/2.
    EXPECT_DOUBLE_EQ(t, 0.5 + kPi / 2.0);
    t = 0.5;
    // Going back 2 on radius 2 is one radian: 0.5 - 1 = -0.5, which wraps to 2 pi - 0.5.
    EXPECT_TRUE(circle.DistanceAlong(t, 2.0, -1));
    EXPECT_NEAR(t, 2.0 * kPi - 0.5, 1e-12);
    MbCircle zero(MbCartPoint(0, 0), 0.0);
    t = 0.5;
    EXPECT_FALSE(zero.DistanceAlong(t, 1.0, 1));
    // On failure the parameter is left as it was.
    EXPECT_EQ(t, 0.5);
}

TEST(Circle, StepByTheSag) {
    MbCircle circle(MbCartPoint(0, 0), 10.0);
    // The step for a sag s on radius r is 2 acos(1 - s / r), here with 1 - 0.02 / 10 = 0.998.
    EXPECT_DOUBLE_EQ(circle.Step(0.0, 0.02), 2.0 * std::acos(0.998));
    // The upper limit equals 2 acos(0.9), reached at a sag of a tenth of the radius. Without it a
    // sag of 100 would ask for acos(-9), which does not exist.
    for (double sag : {1.0, 5.0, 100.0}) EXPECT_EQ(circle.Step(1.0, sag), 0.9020536235925) << sag;
    EXPECT_EQ(MbCircle(0.0).Step(0.0, 0.0), 0.9020536235925);
    // On a circle the tangent turns by exactly the change of parameter, so the angle is itself the
    // step.
    EXPECT_EQ(circle.DeviationStep(0.0, 0.3), 0.3);
}

TEST(Circle, ProjectionsAndPerpendiculars) {
    MbCircle circle(MbCartPoint(1, 1), 2.0);
    EXPECT_DOUBLE_EQ(circle.PointProjection(MbCartPoint(1, -5)), 1.5 * kPi);
    // All points of the circle are equally near to its centre, so 0 is returned by convention.
    EXPECT_EQ(circle.PointProjection(MbCartPoint(1, 1)), 0.0);
    SArray<double> params(0, 2);
    circle.PerpendicularPoint(MbCartPoint(1, 1), params);
    ExpectParams(ToVector(params), {0.0, kPi});
    SArray<double> iso(0, 2);
    circle.Isoclinal(MbVector(1, 0), iso);
    ExpectParams(ToVector(iso), {kPi / 2.0, 1.5 * kPi});
    // The sign tells the side: 0 on the circle, -1 outside, 1 inside.
    EXPECT_EQ(circle.PointRelative(MbCartPoint(3, 1)), 0);
    EXPECT_EQ(circle.PointRelative(MbCartPoint(4, 1)), -1);
    EXPECT_EQ(circle.PointRelative(MbCartPoint(1.5, 1)), 1);
    EXPECT_DOUBLE_EQ(circle.DistanceToPoint(MbCartPoint(1, 5)), 2.0);
}

TEST(Circle, VisibleWhereItsLinePassesTheRectangle) {
    // What counts is the line and not the disc. From (5, 5) the sides are 5 away and the corners
    // about 7.07, so radius 6 crosses the sides while radius 100 passes outside the whole
    // rectangle.
    const MbRect rect(0, 0, 10, 10);
    struct Case {
        MbCartPoint centre;
        double radius;
        bool visible;
    } cases[] = {
        {{5, 5}, 100.0, false},                         // round the whole rectangle
        {{5, 5}, 1.0, true},                            // inside
        {{5, 5}, 6.0, true},                            // crossing the sides
        {{-2, 5}, 1.0, false},                          // left, too small to reach
        {{-2, 5}, 3.0, true},   {{-3, -4}, 4.9, false}, // off the corner: the corner is 5 away
        {{-3, -4}, 5.1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MbCircle(c.centre, c.radius).IsVisibleInRect(rect, false), c.visible)
            << c.centre.x << "," << c.centre.y << " r " << c.radius;
    // Nothing is visible in an empty rectangle, even for a circle around the origin.
    EXPECT_FALSE(MbCircle(MbCartPoint(0, 0), 1.0).IsVisibleInRect(MbRect(), true));
}

TEST(Circle, TransformScalesTheRadiusByTheFirstRow) {
    MbCircle circle(MbCartPoint(1, 0), 2.0);
    MbMatrix m;
    // The order shows in the centre: (1, 0) turns to (0, 1), then scales to (0, 3). The first row
    // of the matrix has length 3, so the radius 2 becomes 6.
    m.Rotate(kPi / 2.0);
    m.Scale(3.0);
    circle.Transform(m);
    EXPECT_NEAR(circle.centre.x, 0.0, 1e-12);
    EXPECT_NEAR(circle.centre.y, 3.0, 1e-12);
    EXPECT_NEAR(circle.radius, 6.0, 1e-12);
    MbRect r;
    MbCircle(MbCartPoint(0, 0), 1.0).AddYourGabaritMtr(r, m);
    EXPECT_NEAR(r.xmin, -3.0, 1e-12);
    EXPECT_NEAR(r.ymax, 3.0, 1e-12);
    // IsSame works with a tolerance: a centre off by 1e-7 still matches, a radius off by 0.1 does
    // not.
    EXPECT_TRUE(circle.IsSame(MbCircle(MbCartPoint(0, 3 + 1e-7), 6.0)));
    EXPECT_FALSE(circle.IsSame(MbCircle(MbCartPoint(0, 3), 6.1)));
}

}  // namespace circle_test
