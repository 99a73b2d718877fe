// Intersections and distances of simple pairs against their closed forms, in
// both argument orders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/curve_distance.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace closed_forms_test {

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

// A line or a segment (-1 to 1) square to the radius of a small circle
// (0.333) at a depth inside its rim: 1.5e-9 in (half-chord 3.2e-5, the roots
// 1e-4 apart at most that the quadratic takes for one) crosses it twice, the
// touch it was given lying off the rim by that depth against a tolerance of
// 9.4e-10; 1e-10 in, within the circle's tolerance, touches it once. Every
// point lies on the circle to the pair's tolerance.
TEST(ClosedForms, ShallowChordOfASmallCircleIsTwoCrossings) {
    const double R = 0.333;
    const MbCircle circle(MbCartPoint(0, 0), R);
    struct Case {
        double depth;
        uint32_t count;
    };
    for (const Case c : {Case{1.5e-9, 2u}, Case{1e-10, 1u}}) {
        const double y = R - c.depth;
        const MbLine line(MbCartPoint(-1, y), MbDirection(1, 0));
        const MbLineSegment segment(MbCartPoint(-1, y), MbCartPoint(1, y));
        for (const MbCurve2D* straight :
             {static_cast<const MbCurve2D*>(&line), static_cast<const MbCurve2D*>(&segment)}) {
            SCOPED_TRACE(std::to_string(c.depth) + (straight == &line ? " line" : " segment"));
            const SArray<MbCrossPoint> r = Both(*straight, circle);
            const double tol = ContactTolerance(PairExtent(*straight, circle));
            ASSERT_EQ(r.Count(), c.count);
            for (const MbCrossPoint& x : r) {
                EXPECT_EQ(x.state, c.count == 1 ? 1 : 0);
                EXPECT_LE(std::fabs(At(*x.curve1, x.t1).DistanceToPoint(circle.centre) - R), tol);
                EXPECT_LE(At(circle, x.t2).DistanceToPoint(x.p), tol);
            }
        }
    }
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

// A segment crossing an arc's circle just before the arc's start, by an
// angle within AngleEps: on a circle of radius 20, 2.5e-7 of angle is 5e-6
// beyond the end, a point on neither the arc nor its end and no crossing (in
// a contour the piece before the arc holds it); 2e-8 of angle (4e-7 beyond,
// the end 2.8e-7 from the segment) is none either. Where the end lies on the
// segment within the pair's tolerance (2.6e-8: 1e-9 of angle) it is the
// end's. Both kinds of segment, both orders.
TEST(ClosedForms, CircleCrossedJustBeyondAnArcsEnd) {
    const double radius = 20.0;
    const MbArc arc(MbCartPoint(0, 0), radius, 0.0, 1.0, 1);
    const struct {
        double angle;
        uint32_t count;
    } cases[] = {{-2.5e-7, 0}, {-2e-8, 0}, {-1e-9, 1}, {2.5e-7, 1}};
    for (const auto& c : cases) {
        const MbCartPoint q(radius * std::cos(c.angle), radius * std::sin(c.angle));
        const MbCartPoint from(q.x - 5, q.y - 5), to(q.x + 5, q.y + 5);
        const MbLineSeg seg(from, to);
        const MbLineSegment segment(from, to);
        for (const MbCurve2D* s : {static_cast<const MbCurve2D*>(&seg), static_cast<const MbCurve2D*>(&segment)}) {
            const SArray<MbCrossPoint> r = Both(arc, *s);
            EXPECT_EQ(r.Count(), c.count) << c.angle << " " << s->IsA();
            for (const MbCrossPoint& x : r) EXPECT_LT(x.p.DistanceToPoint(q), Math::LengthEps) << c.angle;
        }
    }
}

// Circles whose rims run within the tolerance over a long thin lens: radii
// 18.51 and 17.92, the smaller inside, the lens 1.8e-9 deep and 2.9e-3 long
// (found at an arc's end; in 40 digits). Their touch lies between the rims
// on the line of the centres, not on the chord between the two crossings,
// 5.5e-8 off both (h^2 / 2R), beyond the pair's tolerance (5.2e-8) and that
// of an arc of 1 rad about the lens (5.1e-8). Arcs 10 long of circles of
// radii 1000 and 999 whose rims run 5e-7 apart over a lens 2 long (within
// the tolerance of the circles' size, beyond the 1e-8 of the arcs' boxes)
// cross twice; the arc against the whole smaller circle (their tolerance
// LengthEps) touches it. Both orders.
TEST(ClosedForms, CirclesAlongEachOtherTouchBetweenTheirRims) {
    const MbCircle c1(MbCartPoint(32.261892778649681, 41.730287558295345), 18.508210825566746);
    const MbCircle c2(MbCartPoint(32.669857110134551, 42.149653579994521), 17.923144373101547);
    const double lens = std::atan2(c2.centre.y - c1.centre.y, c2.centre.x - c1.centre.x);
    const MbArc a1(c1.centre, c1.radius, lens - 0.5, lens + 0.5, 1);
    const MbCircle big(MbCartPoint(0, 0), 1000.0), inside(MbCartPoint(-(1.0 + 5e-7), 0), 999.0);
    const MbArc b1(big.centre, big.radius, pi - 0.005, pi + 0.005, 1);
    const MbArc b2(inside.centre, inside.radius, pi - 0.005, pi + 0.005, 1);
    const struct {
        const MbCurve2D& a;
        const MbCurve2D& b;
        uint32_t count;
        unsigned char state;
    } cases[] = {{c1, c2, 1, 1}, {a1, c2, 1, 1}, {b1, b2, 2, 0}, {b1, inside, 1, 1}};
    for (const auto& c : cases) {
        const double tol = ContactTolerance(PairExtent(c.a, c.b));
        const SArray<MbCrossPoint> r = Both(c.a, c.b);
        ASSERT_EQ(r.Count(), c.count) << c.a.IsA() << " " << c.b.IsA();
        for (const MbCrossPoint& x : r) {
            EXPECT_EQ(x.state, c.state);
            EXPECT_LE(At(c.a, x.t1).DistanceToPoint(x.p), tol) << c.a.IsA() << " " << c.b.IsA();
            EXPECT_LE(At(c.b, x.t2).DistanceToPoint(x.p), tol) << c.a.IsA() << " " << c.b.IsA();
        }
    }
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

namespace {

// Segments given by their end points meet other curves in closed form
// through their lines: crossings inside, touches at the ends, the shared
// stretch of two segments on one line, and nothing past an end.
TEST(SegmentClosedForms, SegmentsOfEndPointsAgainstEveryAnalyticKind) {
    struct Case {
        MbCartPoint a, b, c, d;
        int count;
        unsigned char state;
        MbCartPoint first;
    } cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, 1, 0, {1, 1}},     // crossing
        {{0, 0}, {2, 0}, {2, 0}, {2, 5}, 1, 0, {2, 0}},     // at an end of both
        {{0, 0}, {2, 0}, {1, 0}, {1, 3}, 1, 0, {1, 0}},     // an end on the other
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, 0, 0, {0, 0}},    // past the end
        {{0, 0}, {4, 0}, {1, 0}, {6, 0}, 2, 1, {1, 0}},     // shared stretch 1..4
        {{0, 0}, {4, 0}, {0, 1}, {4, 1}, 0, 0, {0, 0}},     // parallel, apart
        {{0, 0}, {4, 0}, {6, 0}, {4, 0}, 1, 1, {4, 0}},     // on one line, end to end
    };
    for (const Case& c : cases) {
        const MbLineSegment s1(c.a, c.b), s2(c.c, c.d);
        for (bool swap : {false, true}) {
            SArray<MbCrossPoint> r;
            IntersectTwoCurves(swap ? &s2 : &s1, swap ? &s1 : &s2, r);
            ASSERT_EQ(int(r.Count()), c.count) << c.c.x << " " << swap;
            if (c.count == 0) continue;
            EXPECT_EQ(r[0].state, c.state);
            EXPECT_LT(r[0].p.DistanceToPoint(c.first), 1e-12);
            for (const MbCrossPoint& x : r) {
                EXPECT_EQ(x.curve1, swap ? &s2 : &s1);
                EXPECT_LT(At(*x.curve1, x.t1).DistanceToPoint(x.p), 1e-12);
                EXPECT_LT(At(*x.curve2, x.t2).DistanceToPoint(x.p), 1e-12);
            }
        }
    }
    // Against a circle, an arc and a NURBS: the line's points inside the segment.
    const MbLineSegment seg(MbCartPoint(-2, 0.5), MbCartPoint(0, 0.5));
    const MbCircle circle(MbCartPoint(0, 0), 1);
    const MbArc arc(MbCartPoint(0, 0), 1, MbCartPoint(1, 0), MbCartPoint(-1, 0), 1);
    SArray<MbCrossPoint> rc, ra;
    IntersectTwoCurves(&seg, &circle, rc);
    IntersectTwoCurves(&arc, &seg, ra);
    ASSERT_EQ(rc.Count(), 1u);
    ASSERT_EQ(ra.Count(), 1u);
    EXPECT_NEAR(rc[0].p.x, -std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(rc[0].t1, 1.0 - std::sqrt(0.75) / 2.0, 1e-12);
    EXPECT_NEAR(ra[0].t2, rc[0].t1, 1e-12);
    EXPECT_EQ(ra[0].curve2, &seg);
    // A segment of no length meets nothing in closed form and crashes nothing.
    const MbLineSegment dot(MbCartPoint(1, 1), MbCartPoint(1, 1));
    SArray<MbCrossPoint> rd;
    IntersectTwoCurves(&dot, &seg, rd);
    IntersectTwoCurves(&dot, &circle, rd);
    for (const MbCrossPoint& x : rd) EXPECT_TRUE(std::isfinite(x.t1) && std::isfinite(x.t2));
}

// A segment from a to b of either kind: its end points (MbLineSegment) or
// its basis line and the distances along it (MbLineSeg).
std::unique_ptr<MbCurve2D> SegmentOfKind(bool ends, const MbCartPoint& a, const MbCartPoint& b) {
    if (ends) return std::make_unique<MbLineSegment>(a, b);
    return std::make_unique<MbLineSeg>(a, b);
}

// Two sides of a thin spike from its tip at (13.5, 0), within AngleEps of
// parallel, segments of either kind: where the second passes its foot within
// LengthEps they share the stretch (its two ends, touches); where it passes
// farther they part and meet only at the tip, a crossing, with no touch at
// the foot.
TEST(SegmentClosedForms, SidesOfAThinSpikeShareTheirStretchOnlyWithinLengthEps) {
    const MbCartPoint foot(0, 0), tip(13.5, 0);
    for (const bool ends : {true, false}) {
        for (const double beside : {5e-7, 1.15e-5}) {
            SCOPED_TRACE(std::to_string(beside) + (ends ? " MbLineSegment" : " MbLineSeg"));
            const MbCartPoint back(-240.0, -beside * (240.0 / 13.5 + 1.0));
            const std::unique_ptr<MbCurve2D> s1 = SegmentOfKind(ends, foot, tip),
                                             s2 = SegmentOfKind(ends, tip, back);
            for (bool swap : {false, true}) {
                SArray<MbCrossPoint> r;
                IntersectTwoCurves(swap ? s2.get() : s1.get(), swap ? s1.get() : s2.get(), r);
                if (beside < Math::LengthEps) {
                    ASSERT_EQ(r.Count(), 2u) << swap;
                    for (const MbCrossPoint& x : r) {
                        EXPECT_EQ(x.state, 1);
                        EXPECT_LT(At(*x.curve1, x.t1).DistanceToPoint(x.p), Math::LengthEps);
                        EXPECT_LT(At(*x.curve2, x.t2).DistanceToPoint(x.p), Math::LengthEps);
                    }
                    continue;
                }
                ASSERT_EQ(r.Count(), 1u) << swap;
                EXPECT_EQ(r[0].state, 0);
                EXPECT_LT(r[0].p.DistanceToPoint(tip), 1e-9);
                EXPECT_LT(At(*r[0].curve1, r[0].t1).DistanceToPoint(r[0].p), 1e-9);
                EXPECT_LT(At(*r[0].curve2, r[0].t2).DistanceToPoint(r[0].p), 1e-9);
            }
        }
    }
}

// A segment 5.95e-7 radians from (0, 0)-(10, 0) (within AngleEps) starts
// 9e-7 beside it at x = 1, within LengthEps, and parts from it by 4.5e-6 at
// its end: no stretch they share (its end at x = 10 would lie that far off
// the second), but one crossing, where their lines cross, at x =
// 2.512605042016806695772556580436751426706 (40 digits, of the doubles
// given), whichever comes first and of either kind.
TEST(SegmentClosedForms, NearlyParallelSegmentsPartingWithinTheirStretchCross) {
    const MbCartPoint crossing(2.512605042016806695772556580436751426706, 0.0);
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "MbLineSegment" : "MbLineSeg");
        const std::unique_ptr<MbCurve2D> s1 = SegmentOfKind(ends, MbCartPoint(0, 0), MbCartPoint(10, 0));
        const std::unique_ptr<MbCurve2D> s2 =
            SegmentOfKind(ends, MbCartPoint(1, -9e-7), MbCartPoint(21, 1.1e-5));
        for (bool swap : {false, true}) {
            SArray<MbCrossPoint> r;
            IntersectTwoCurves(swap ? s2.get() : s1.get(), swap ? s1.get() : s2.get(), r);
            ASSERT_EQ(r.Count(), 1u) << swap;
            EXPECT_EQ(r[0].state, 0);
            EXPECT_EQ(r[0].curve1, swap ? s2.get() : s1.get());
            EXPECT_LT(r[0].p.DistanceToPoint(crossing), 1e-12) << swap;
            EXPECT_LT(At(*r[0].curve1, r[0].t1).DistanceToPoint(crossing), 1e-12) << swap;
            EXPECT_LT(At(*r[0].curve2, r[0].t2).DistanceToPoint(crossing), 1e-12) << swap;
        }
    }
}

// The same segment against the whole line y = 0, of either kind: the line
// takes no part in the stretch, the segment lies beside it by 9e-7 at its
// start and 1.1e-5 at its end, so they cross, at the same point; moved onto
// the line all along (within LengthEps) the segment's ends are touches.
TEST(SegmentClosedForms, NearlyParallelSegmentAgainstAWholeLine) {
    const MbCartPoint crossing(2.512605042016806695772556580436751426706, 0.0);
    const MbLine line(MbCartPoint(0, 0), MbDirection(1, 0));
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "MbLineSegment" : "MbLineSeg");
        const std::unique_ptr<MbCurve2D> parting =
            SegmentOfKind(ends, MbCartPoint(1, -9e-7), MbCartPoint(21, 1.1e-5));
        const std::unique_ptr<MbCurve2D> lying =
            SegmentOfKind(ends, MbCartPoint(1, 2e-7), MbCartPoint(21, 6e-7));
        for (bool swap : {false, true}) {
            SArray<MbCrossPoint> r;
            IntersectTwoCurves(swap ? parting.get() : static_cast<const MbCurve2D*>(&line),
                               swap ? static_cast<const MbCurve2D*>(&line) : parting.get(), r);
            ASSERT_EQ(r.Count(), 1u) << swap;
            EXPECT_EQ(r[0].state, 0);
            EXPECT_EQ(r[0].curve1, swap ? parting.get() : static_cast<const MbCurve2D*>(&line));
            EXPECT_LT(r[0].p.DistanceToPoint(crossing), 1e-12) << swap;
            EXPECT_LT(At(*r[0].curve1, r[0].t1).DistanceToPoint(crossing), 1e-12) << swap;
            EXPECT_LT(At(*r[0].curve2, r[0].t2).DistanceToPoint(crossing), 1e-12) << swap;

            SArray<MbCrossPoint> on;
            IntersectTwoCurves(swap ? lying.get() : static_cast<const MbCurve2D*>(&line),
                               swap ? static_cast<const MbCurve2D*>(&line) : lying.get(), on);
            // The segment of its end points gives both ends of the stretch,
            // the other kind (one record a pair) its start.
            ASSERT_EQ(on.Count(), ends ? 2u : 1u) << swap;
            for (const MbCrossPoint& x : on) {
                EXPECT_EQ(x.state, 1);
                EXPECT_LT(At(*x.curve1, x.t1).DistanceToPoint(x.p), Math::LengthEps);
                EXPECT_LT(At(*x.curve2, x.t2).DistanceToPoint(x.p), Math::LengthEps);
            }
            EXPECT_LT(on[0].p.DistanceToPoint(MbCartPoint(1, 2e-7)), 1e-12);
        }
    }
}

} // namespace

}  // namespace closed_forms_test
