// The circular arc: construction from a chord and a span, the exact extent
// and its cache, transformation, offsets and the answers restricted to the
// arc.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/curves/arc.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"

namespace arc_test {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;

// The margin applies to each coordinate separately, not to the distance between the points.
void ExpectPoint(const MbCartPoint& p, double x, double y, double eps = 1e-12) {
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
}

// Start and End wrap getters that fill an argument, so that the result can be used directly in an
// expression.
MbCartPoint Start(const MbCurve2D& c) {
    MbCartPoint p;
    c.GetStartPoint(p);
    return p;
}

MbCartPoint End(const MbCurve2D& c) {
    MbCartPoint p;
    c.GetEndPoint(p);
    return p;
}

} // namespace

TEST(Arc, InitFromChordAndHalfSpan) {
    const MbCartPoint p1(1, 0), p2(-1, 0);
    struct Case {
        // Half the span, signed: positive runs counter-clockwise from p1 to p2, negative
        // clockwise. The half chord is 1, so the radius is 1 / sin|h|, which is sqrt(2) in the
        // three cases. For h = pi/4 the centre lies 1 below the chord, and p1 is seen from it at
        // 45 degrees.
        double h;
        MbCartPoint centre;
        double t1, t2;
        int sense;
    } cases[] = {
        {kPi / 4.0, {0, -1}, 45 * kDeg, 135 * kDeg, 1},       // the upper quarter
        {-kPi / 4.0, {0, 1}, 315 * kDeg, 225 * kDeg, -1},     // clockwise below
        {3.0 * kPi / 4.0, {0, 1}, 315 * kDeg, 585 * kDeg, 1}, // the long way above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.h);
        MbArc arc;
        arc.Init(c.h, p1, p2);
        ExpectPoint(arc.Circle().centre, c.centre.x, c.centre.y);
        EXPECT_NEAR(arc.GetRadius(), std::sqrt(2.0), 1e-12);
        EXPECT_NEAR(arc.GetT1(), c.t1, 1e-12);
        EXPECT_NEAR(arc.GetT2(), c.t2, 1e-12);
        EXPECT_EQ(arc.GetSense(), c.sense);
        EXPECT_NEAR(arc.GetTMax(), 2.0 * std::fabs(c.h), 1e-12);
        ExpectPoint(Start(arc), 1, 0);
        ExpectPoint(End(arc), -1, 0);
    }
    MbArc arc(MbCartPoint(5, 5), 2.0, 0.0, 1.0, 1);
    // These half spans define no arc through the two points: a full turn would need coinciding
    // ends, and a span near zero an unbounded radius. Init then leaves the arc as it was, which
    // the old centre and end angle show.
    for (double h : {kPi, -kPi, 0.0, 1e-9, std::nan("")}) {
        arc.Init(h, p1, p2);
        EXPECT_EQ(arc.Circle().centre, MbCartPoint(5, 5)) << h;
        EXPECT_EQ(arc.GetT2(), 1.0) << h;
    }
}

TEST(Arc, SetLimitPointKeepsSpanAndDirection) {
    MbArc arc(MbCartPoint(0, 0), 1.0, 0.0, kPi, 1); // upper half circle
    MbCartPoint q(3, 0);
    // Number 1 is the start. The end (-1, 0) stays, and a span of pi makes the chord a diameter,
    // so the centre moves to its middle (1, 0) and the radius becomes 2.
    arc.SetLimitPoint(1, q);
    EXPECT_NEAR(arc.GetTMax(), kPi, 1e-12);
    EXPECT_EQ(arc.GetSense(), 1);
    ExpectPoint(Start(arc), 3, 0);
    ExpectPoint(End(arc), -1, 0);
    ExpectPoint(arc.Circle().centre, 1, 0);
    EXPECT_NEAR(arc.GetRadius(), 2.0, 1e-12);
}

TEST(Arc, ExactExtentHoldsTheAxisPointsOnTheArc) {
    // 350 to 10 degrees counter-clockwise crosses 0, so the largest x is 1 and not the 0.985 of
    // the two ends.
    MbArc across(MbCartPoint(0, 0), 1.0, 350 * kDeg, 10 * kDeg, 1);
    MbRect r;
    across.CalculateGabarit(r);
    EXPECT_NEAR(r.xmax, 1.0, 1e-15); // the point at 0 degrees
    EXPECT_NEAR(r.xmin, std::cos(10 * kDeg), 1e-12);
    EXPECT_NEAR(r.ymin, -std::sin(10 * kDeg), 1e-12);
    EXPECT_NEAR(r.ymax, std::sin(10 * kDeg), 1e-12);

    // The complement of the arc above passes 90, 180 and 270 degrees but not 0. Here xmax must
    // drop from 1 to cos 10, which also shows that CalculateGabarit replaces the rectangle it is
    // given.
    MbArc wide(MbCartPoint(0, 0), 1.0, 10 * kDeg, 350 * kDeg, 1);
    wide.CalculateGabarit(r);
    EXPECT_NEAR(r.xmin, -1.0, 1e-15);
    EXPECT_NEAR(r.ymin, -1.0, 1e-15);
    EXPECT_NEAR(r.ymax, 1.0, 1e-15);
    EXPECT_NEAR(r.xmax, std::cos(10 * kDeg), 1e-12);
}

TEST(Arc, ExtentCacheFollowsMovesAndEmptiesOnChange) {
    MbArc arc(MbCartPoint(0, 0), 1.0, 0.0, kPi / 2.0, 1);
    // Moving shifts a cached extent but must not shift an empty one, which would turn "not
    // computed" into a false rectangle.
    arc.Move(MbVector(1, 1));
    EXPECT_TRUE(arc.CachedGabarit().IsEmpty()); // never computed: stays empty
    MbRect r;
    // This call computes the extent and fills the cache, so the next Move has something to shift
    // by (2, 0).
    arc.AddYourGabaritTo(r);
    EXPECT_EQ(r, MbRect(1, 1, 2, 2));
    arc.Move(MbVector(2, 0));
    EXPECT_EQ(arc.CachedGabarit(), MbRect(3, 1, 4, 2));
    MbArc copy(arc);
    EXPECT_EQ(copy.CachedGabarit(), arc.CachedGabarit());
    MbArc assigned;
    assigned = arc;
    // Copy construction takes the cached extent along, while assignment copies the shape and
    // leaves the cache empty, to be computed on demand.
    EXPECT_TRUE(assigned.CachedGabarit().IsEmpty());
    EXPECT_EQ(assigned.Circle().centre, arc.Circle().centre);
    EXPECT_EQ(assigned.GetT2(), arc.GetT2());
    MbMatrix m;
    // The matrix is a plain shift, yet Transform still empties the cache; only Move carries it
    // along.
    m.Move(1, 0);
    arc.Transform(m);
    EXPECT_TRUE(arc.CachedGabarit().IsEmpty());
}

TEST(Arc, MirrorMakesACounterClockwiseArcClockwise) {
    MbArc arc(MbCartPoint(0, 0), 2.0, 0.0, kPi / 2.0, 1);
    MbMatrix mirror;
    // Mirroring about the x axis keeps the start (2, 0) and sends the end (0, 2) to (0, -2). The
    // span is unchanged, so the sense has to flip to reach the new end the short way.
    mirror.Symmetry(MbCartPoint(0, 0), MbDirection(1, 0));
    ASSERT_TRUE(mirror.IsLeft());
    arc.Transform(mirror);
    EXPECT_EQ(arc.GetSense(), -1);
    EXPECT_NEAR(arc.GetTMax(), kPi / 2.0, 1e-12);
    ExpectPoint(Start(arc), 2, 0);
    ExpectPoint(End(arc), 0, -2);
    double mid = kPi / 4.0;
    MbCartPoint p;
    // The parameter runs from the start along the arc whatever its sense, so the middle of the
    // mirrored arc lies below the axis.
    arc.PointOn(mid, p);
    ExpectPoint(p, std::sqrt(2.0), -std::sqrt(2.0));
}

TEST(Arc, OffsetAcrossTheCentreFlips) {
    struct Case {
        int sense;
        double d, radius, startAngle;
    } cases[] = {
        {1, 3.0, 1.0, kPi},  // counter-clockwise r 2: left is inside, beyond the centre
        {-1, 3.0, 5.0, 0.0}, // clockwise r 2: left is outside
        {1, -1.0, 3.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sense);
        MbArc arc(MbCartPoint(0, 0), 2.0, 0.0, c.sense > 0 ? kPi / 2.0 : -kPi / 2.0, c.sense);
        std::unique_ptr<MbCurve2D> offset(arc.Offset(c.d));
        auto* o = dynamic_cast<MbArc*>(offset.get());
        ASSERT_NE(o, nullptr);
        EXPECT_NEAR(o->GetRadius(), c.radius, 1e-12);
        EXPECT_EQ(o->GetSense(), c.sense);
        EXPECT_NEAR(o->GetT1(), c.startAngle, 1e-12);
        EXPECT_NEAR(o->GetTMax(), kPi / 2.0, 1e-12);
    }
}

TEST(Arc, AnswersKeepToTheArc) {
    MbArc arc(MbCartPoint(0, 0), 1.0, 0.0, kPi / 2.0, 1);
    SArray<double> params(0, 2);
    // The circle meets y = 0.5 at 30 and 150 degrees.
    arc.IntersectHorizontal(0.5, params); // the circle crosses twice, the arc once
    ASSERT_EQ(params.Count(), 1u);
    EXPECT_NEAR(params[0], kPi / 6.0, 1e-12);
    // The array is emptied before reuse so that the count below belongs to the second query alone.
    params.ReallocItems(0, true);
    // x = -0.5 meets the circle at 120 and 240 degrees, both off the arc.
    arc.IntersectVertical(-0.5, params);
    EXPECT_EQ(params.Count(), 0u);

    EXPECT_NEAR(arc.DistanceToPoint(MbCartPoint(3, 0)), 2.0, 1e-12);
    // The distance to the full circle would be about 1.06. Its foot is off the arc, so the end
    // counts: sqrt(4 + 2.25) = 2.5.
    EXPECT_NEAR(arc.DistanceToPoint(MbCartPoint(-2, -0.5)), 2.5, 1e-12); // the nearer end, (0, 1)
    // The foot at 270 degrees is off the arc, so the nearer end is taken: (1, 0) at sqrt(10)
    // against (0, 1) at 4.
    EXPECT_EQ(arc.PointProjection(MbCartPoint(0, -3)), 0.0);
    EXPECT_NEAR(arc.PointProjection(MbCartPoint(-3, 1)), kPi / 2.0, 1e-12);
    SArray<double> feet(0, 2);
    // The feet on the circle are at 45 and 225 degrees. Unlike the projection, this query does not
    // fall back to an end.
    arc.PerpendicularPoint(MbCartPoint(-1, -1), feet); // only the far foot lies on the arc
    ASSERT_EQ(feet.Count(), 1u);
    EXPECT_NEAR(feet[0], kPi / 4.0, 1e-12);

    // The angular margin at the ends lies between 5e-7 and 1e-5.
    EXPECT_TRUE(arc.OnSector(kPi / 2.0 + 5e-7));
    EXPECT_FALSE(arc.OnSector(kPi / 2.0 + 1e-5));
    // For a point just the direction from the centre counts: (1, 1) is off the circle but inside
    // the sector.
    EXPECT_TRUE(arc.OnSector(MbCartPoint(1, 1)));
    EXPECT_FALSE(arc.OnSector(MbCartPoint(-1, -1)));
}

TEST(Arc, DistanceAlongNeedsARadius) {
    MbArc arc(MbCartPoint(0, 0), 2.0, 0.0, kPi, 1);
    double t = 0.0;
    // A length becomes an angle by dividing by the radius: pi / 2 here.
    EXPECT_TRUE(arc.DistanceAlong(t, kPi, 1));
    EXPECT_DOUBLE_EQ(t, kPi / 2.0);
    // t is not clamped when the end is passed. Going 10 further adds 10 / 2 = 5, so a caller that
    // gets false must not use t as a point on the arc.
    EXPECT_FALSE(arc.DistanceAlong(t, 10.0, 1)); // beyond the end; t keeps the moved value
    EXPECT_DOUBLE_EQ(t, kPi / 2.0 + 5.0);
    MbArc flat(MbCartPoint(0, 0), 0.0, 0.0, kPi, 1);
    t = 0.25;
    // A zero radius cannot turn a length into an angle, so t is left alone.
    EXPECT_FALSE(flat.DistanceAlong(t, 1.0, 1));
    EXPECT_EQ(t, 0.25);
}

TEST(Arc, PiecesAndLengths) {
    MbArc arc(MbCartPoint(0, 0), 2.0, kPi / 2.0, 0.0, -1); // clockwise quarter
    EXPECT_DOUBLE_EQ(arc.GetMetricLength(), kPi);
    // The parameters are given in reverse, and the length is still positive: 2 * 0.25 = 0.5.
    EXPECT_DOUBLE_EQ(arc.CalculateLengthT1T2(0.5, 0.25, 1e-6), 0.5);
    EXPECT_EQ(arc.Trimmed(0.3, 0.3, 1), nullptr);
    // Parameters count from the arc's start, so 0 to pi/4 covers the angles from 90 down to 45
    // degrees and keeps the clockwise sense.
    std::unique_ptr<MbCurve2D> piece(arc.Trimmed(0.0, kPi / 4.0, 1));
    auto* a = dynamic_cast<MbArc*>(piece.get());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetSense(), -1);
    ExpectPoint(Start(*a), 0, 2);
    ExpectPoint(End(*a), std::sqrt(2.0), std::sqrt(2.0));
    MbCartPoint mid;
    arc.GetMiddlePoint(mid);
    ExpectPoint(mid, std::sqrt(2.0), std::sqrt(2.0));
    MbVector d;
    double t = 0.0;
    arc.FirstDer(t, d);
    EXPECT_NEAR(d.x, 2.0, 1e-12); // clockwise at the top runs to +x
    arc._SecondDer(0.0, d);
    // The second derivative points from (0, 2) to the centre with the length of the radius.
    EXPECT_NEAR(d.y, -2.0, 1e-12);
}

TEST(Arc, ConstructorsAndInitsAgree) {
    // The quarter from (2, 1) counter-clockwise to (1, 2) about (1, 1), made
    // every way the arc can be made.
    const MbCartPoint c(1, 1), p1(2, 1), p2(1, 2);
    MbCartPoint cc = c, q1 = p1, q2 = p2;
    MbArc fromPoints(c, 1.0, p1, p2, 1);
    MbArc fromCentre(cc, q1, q2, 1);
    MbArc fromAngles(c, 1.0, 0.0, kPi / 2.0, 1);
    MbArc onCircle(MbCircle(c, 1.0), p1, p2, 1);
    MbArc initPoints;
    initPoints.Init(c, 1.0, p1, p2, false);
    MbArc initAngles;
    // Angles a full turn higher must give the same arc as 0 to pi/2.
    initAngles.Init(c, 2.0 * kPi, kPi / 2.0 + 2.0 * kPi, 1.0, false); // radius after the angles
    for (const MbArc* arc : {&fromPoints, &fromCentre, &fromAngles, &onCircle, &initPoints, &initAngles}) {
        EXPECT_TRUE(arc->IsSame(fromAngles));
        ExpectPoint(Start(*arc), 2, 1);
        ExpectPoint(End(*arc), 1, 2);
    }
    MbArc clockwise;
    clockwise.Init(c, 1.0, p1, p2, true);
    EXPECT_EQ(clockwise.GetSense(), -1);
    // The same ends taken clockwise go the long way round, 270 degrees.
    EXPECT_DOUBLE_EQ(clockwise.GetTMax(), 1.5 * kPi);
}

TEST(Arc, CuttingForgetsTheExtent) {
    MbArc arc(MbCartPoint(0, 0), 1.0, 0.0, kPi, 1);
    MbRect r;
    // The cache is filled first, so that finding it empty after the cut means something.
    arc.AddYourGabaritTo(r);
    MbCurve2D* part2 = nullptr;
    // The arc keeps parameters 0 to 1, and the piece from 2 to pi comes back as a new curve that
    // the caller owns.
    EXPECT_EQ(arc.DeletePart(1.0, 2.0, part2), 1);
    std::unique_ptr<MbCurve2D> rest(part2);
    EXPECT_TRUE(arc.CachedGabarit().IsEmpty());
    auto* other = dynamic_cast<MbArc*>(part2);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->CachedGabarit().IsEmpty());
    // The two pieces must not share one circle, or changing one would move the other.
    EXPECT_NE(&other->Circle(), &arc.Circle());
    EXPECT_DOUBLE_EQ(arc.GetTMax(), 1.0);
    EXPECT_DOUBLE_EQ(other->GetT1(), 2.0);
    // AddYourGabaritTo only extends, so without this the ymax of 1 from the whole half circle
    // would remain.
    r.SetEmpty();
    arc.AddYourGabaritTo(r);
    EXPECT_NEAR(r.ymax, std::sin(1.0), 1e-12); // the cut arc's own extent
}

TEST(Arc, ExactVisibilityLooksAtTheArcItself) {
    MbArc arc(MbCartPoint(0, 0), 10.0, 0.0, kPi / 2.0, 1);
    // nearCentre overlaps the arc's extent of 0 to 10 but holds no point of the arc. onArc holds
    // its middle, about (7.07, 7.07). The flag chooses between comparing extents and testing the
    // curve.
    const MbRect nearCentre(-1, -1, 1, 1), onArc(6, 6, 8, 8);
    EXPECT_TRUE(arc.IsVisibleInRect(nearCentre, false)); // the extents overlap
    EXPECT_FALSE(arc.IsVisibleInRect(nearCentre, true));
    EXPECT_TRUE(arc.IsVisibleInRect(onArc, true));
}

}  // namespace arc_test
