// Intersections and distances of simple pairs against their closed forms, in
// both argument orders.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_distance.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace {

constexpr double pi = std::numbers::pi;

MbCartPoint At(const MbCurve2D& c, double t) {
    MbCartPoint p;
    c._PointOn(t, p);
    return p;
}

SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list) {
    SArray<MbCartPoint> a;
    for (const MbCartPoint& p : list) a.Add(p);
    return a;
}

// Both orders; every point on both curves within LengthEps. Returns a then b.
SArray<MbCrossPoint> Both(const MbCurve2D& a, const MbCurve2D& b) {
    SArray<MbCrossPoint> ab, ba;
    IntersectTwoCurves(&a, &b, ab);
    IntersectTwoCurves(&b, &a, ba);
    EXPECT_EQ(ab.Count(), ba.Count());
    for (const SArray<MbCrossPoint>* r : {&ab, &ba})
        for (const MbCrossPoint& x : *r) {
            EXPECT_LT(At(*x.curve1, x.t1).DistanceToPoint(x.p), Math::LengthEps);
            EXPECT_LT(At(*x.curve2, x.t2).DistanceToPoint(x.p), Math::LengthEps);
        }
    return ab;
}

TEST(ClosedForms, LineThroughACircleCentre) {
    const MbLine line(MbCartPoint(-5, 0), MbDirection(1, 0));
    const MbCircle circle(MbCartPoint(0, 0), 2.0);
    const SArray<MbCrossPoint> r = Both(line, circle);
    ASSERT_EQ(r.Count(), 2u);
    EXPECT_LT(r[0].t1, r[1].t1);
    EXPECT_NEAR(std::fabs(r[0].t2 - r[1].t2), pi, 1e-9);
}

TEST(ClosedForms, TangentLineTouchesOnce) {
    const MbLine line(MbCartPoint(-5, 2), MbDirection(1, 0));
    const MbCircle circle(MbCartPoint(0, 0), 2.0);
    const SArray<MbCrossPoint> r = Both(line, circle);
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_EQ(r[0].state, 1);
    EXPECT_NEAR(r[0].p.x, 0.0, 1e-6);
}

TEST(ClosedForms, CollinearOverlappingSegmentsGiveTheEndsOfTheOverlap) {
    const MbLineSeg a(MbCartPoint(0, 0), MbCartPoint(4, 0)), b(MbCartPoint(1, 0), MbCartPoint(6, 0));
    const SArray<MbCrossPoint> r = Both(a, b);
    ASSERT_EQ(r.Count(), 2u);
    double xs[2] = {r[0].p.x, r[1].p.x};
    if (xs[0] > xs[1]) std::swap(xs[0], xs[1]);
    EXPECT_NEAR(xs[0], 1.0, 1e-9);
    EXPECT_NEAR(xs[1], 4.0, 1e-9);
}

TEST(ClosedForms, ArcsOnOneCircle) {
    const MbArc a(MbCartPoint(0, 0), 1.0, 0.0, 2.0, 1), b(MbCartPoint(0, 0), 1.0, 1.0, 3.0, 1);
    SArray<MbCrossPoint> r = Both(a, b);
    ASSERT_EQ(r.Count(), 2u) << "the ends of the overlap";
    const MbArc c(MbCartPoint(0, 0), 1.0, 2.0, 3.0, 1);
    r = Both(a, c);
    ASSERT_EQ(r.Count(), 1u) << "a shared end once";
    EXPECT_LT(r[0].p.DistanceToPoint(MbCartPoint(std::cos(2.0), std::sin(2.0))), 1e-9);
}

TEST(ClosedForms, CrossingsAtJointsCountOnce) {
    const MbLine vertical(MbCartPoint(1, -5), MbDirection(0, 1));
    const MbPolyline poly(Pts({{0, 0}, {1, 1}, {2, 0}}), false);
    EXPECT_EQ(Both(vertical, poly).Count(), 1u) << "polyline vertex";
    const MbNurbs quad(3, Pts({{0, 0}, {1, 2}, {2, 2}, {3, 0}}), false); // inner knot at x = 1.5
    const MbLine mid(MbCartPoint(1.5, -5), MbDirection(0, 1));
    EXPECT_EQ(Both(mid, quad).Count(), 1u) << "NURBS knot";
}

TEST(ClosedForms, DistancesOfCirclesAndLines) {
    MbDistance d;
    const MbCircle a(MbCartPoint(0, 0), 1.0), b(MbCartPoint(5, 0), 1.0);
    ASSERT_TRUE(DistanceCurveCurve(&a, &b, d));
    EXPECT_NEAR(d.distance, 3.0, 1e-12);
    EXPECT_NEAR(d.t1, 0.0, 1e-12);
    EXPECT_NEAR(d.t2, pi, 1e-12);
    const MbCircle big(MbCartPoint(0, 0), 5.0), inner(MbCartPoint(1, 0), 1.0);
    ASSERT_TRUE(DistanceCurveCurve(&big, &inner, d));
    EXPECT_NEAR(d.distance, 3.0, 1e-12);
    const MbLine line(MbCartPoint(0, 0), MbDirection(1, 0));
    const MbCircle above(MbCartPoint(0, 5), 2.0);
    ASSERT_TRUE(DistanceCurveCurve(&line, &above, d));
    EXPECT_NEAR(d.distance, 3.0, 1e-12);
    EXPECT_NEAR(d.t2, 1.5 * pi, 1e-12);
    const MbCircle crossing(MbCartPoint(1, 0), 1.0);
    EXPECT_FALSE(DistanceCurveCurve(&a, &crossing, d));
}

} // namespace
