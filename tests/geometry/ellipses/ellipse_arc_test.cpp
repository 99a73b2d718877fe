// MbEllipseArc: construction, pieces, extent, projection, sameness.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/math_tolerances.h"

namespace ellipse_arc_test {

namespace {

// Tolerance for values that differ from the expected ones by rounding alone; tests that go through
// points or matrices use the looser 1e-7 or 1e-6 instead.
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

// Takes over a freshly made curve, which the returned pointer deletes at the end of the test.
// Trimmed returns the general curve type, so the cast also checks that a piece of an arc is an arc
// again.
std::unique_ptr<MbEllipseArc> Arc(MbCurve2D* c) {
    auto* arc = dynamic_cast<MbEllipseArc*>(c);
    EXPECT_NE(arc, nullptr);
    return std::unique_ptr<MbEllipseArc>(arc);
}

} // namespace

TEST(EllipseArc, RangesFromAnglesAndSense) {
    const MbEllipse e(3, 2, MbCartPoint(1, 1), 0.3);
    struct Case {
        double t1, t2;
        int sense;
        double tmax, storedT2;
    };
    // The stored end always lies beyond the start along the sense. From pi/2 to 0 with sense 1 the
    // end is kept as 2 pi, which makes the length 2 pi - pi/2 = 3 pi/2; with sense -1 the 0
    // already lies below pi/2 and stays, for a length of pi/2.
    for (const Case& c : {Case{0, kPi / 2, 1, kPi / 2, kPi / 2}, Case{kPi / 2, 0, 1, 3 * kPi / 2, 2 * kPi},
                          Case{kPi / 2, 0, -1, kPi / 2, 0}}) {
        MbEllipseArc arc(e, c.t1, c.t2, c.sense);
        EXPECT_NEAR(arc.GetTMax(), c.tmax, kEps);
        EXPECT_NEAR(arc.GetT2(), c.storedT2, kEps);
        // The arc's own parameter runs from 0, so 0 is the ellipse's point at t1 whatever the
        // sense.
        EXPECT_NEAR(PointAt(arc, 0).x, PointAt(e, c.t1).x, kEps);
    }
    MbEllipseArc empty;
    EXPECT_EQ(empty.GetT1(), 0);
    EXPECT_EQ(empty.GetT2(), 0);
    EXPECT_EQ(empty.GetSense(), -1);
    EXPECT_TRUE(empty.IsDegenerate());
}

TEST(EllipseArc, ByPoints) {
    const MbPlacement p(MbCartPoint(0, 0), MbVector(1, 0), MbVector(0, 1));
    // The points lie off the curve, at 2.5 and 1.5 against semi-axes of 2 and 1, so they pick the
    // angles 0 and pi/2 without being ends themselves.
    MbEllipseArc arc(2, 1, p, MbCartPoint(2.5, 0), MbCartPoint(0, 1.5), 1);
    EXPECT_NEAR(arc.GetT1(), 0, 1e-7);
    EXPECT_NEAR(arc.GetT2(), kPi / 2, 1e-7);
    // The last argument is a bool here, not a sense: true gives sense -1. The arc then goes from
    // angle 0 the long way round to pi/2, which is 3 pi/2.
    arc.Init(2, 1, p, MbCartPoint(2.5, 0), MbCartPoint(0, 1.5), true);
    EXPECT_EQ(arc.GetSense(), -1);
    EXPECT_NEAR(arc.GetTMax(), 3 * kPi / 2, 1e-7);
}

TEST(EllipseArc, TrimmedStartsAtTheFirstParameter) {
    const MbEllipse e(3, 2, MbCartPoint(), 0.0);
    const MbEllipseArc arc(e, 1, 3, 1);
    // Parameters 0.2 and 0.1 are the angles 1 + 0.2 and 1 + 0.1, and sense -1 leads straight down
    // from the first to the second.
    auto back = Arc(arc.Trimmed(0.2, 0.1, -1));
    EXPECT_NEAR(back->GetT1(), 1.2, kEps);
    EXPECT_NEAR(back->GetT2(), 1.1, kEps);
    // Going down from 1.1, the angle 1.2 is reached only after almost a full turn, hence the
    // stored end 1.2 - 2 pi.
    auto rest = Arc(arc.Trimmed(0.1, 0.2, -1));
    EXPECT_NEAR(rest->GetT1(), 1.1, kEps);
    EXPECT_NEAR(rest->GetT2(), 1.2 - 2 * kPi, kEps);
    // Equal parameters give no curve rather than a full turn.
    EXPECT_EQ(arc.Trimmed(0.5, 0.5, 1), nullptr);
    // A reversed arc cuts along its own direction.
    const MbEllipseArc reversed(e, 3, 1, -1);
    // The parameter is subtracted from the start here: 3 - 0.5 = 2.5 and 3 - 1 = 2.
    auto piece = Arc(reversed.Trimmed(0.5, 1, 1));
    EXPECT_NEAR(piece->GetT1(), 2.5, kEps);
    EXPECT_NEAR(piece->GetT2(), 2, kEps);
}

TEST(EllipseArc, Extent) {
    const MbEllipse e(2, 1, MbCartPoint(), 0.0);
    // Only ymax comes from a point inside the arc; the other three bounds are reached at its ends,
    // (2, 0) and (-2, 0).
    const MbEllipseArc upper(e, 0, kPi, 1);
    MbRect r;
    upper.CalculateGabarit(r);
    EXPECT_NEAR(r.xmin, -2, kEps);
    EXPECT_NEAR(r.ymin, 0, kEps);
    EXPECT_NEAR(r.xmax, 2, kEps);
    EXPECT_NEAR(r.ymax, 1, kEps);

    // Slanted, across the seam and reversed: against a fine sampling.
    const MbEllipse slanted(3, 1, MbCartPoint(1, 1), 0.6);
    for (const MbEllipseArc& arc : {MbEllipseArc(slanted, 5, 2, 1), MbEllipseArc(slanted, 1, 4, 1),
                                    MbEllipseArc(slanted, 4, 0.5, -1)}) {
        MbRect exact, sampled;
        arc.CalculateGabarit(exact);
        for (int i = 0; i <= 20000; ++i) sampled.Include(PointAt(arc, arc.GetTMax() * i / 20000));
        EXPECT_NEAR(exact.xmin, sampled.xmin, 1e-6);
        EXPECT_NEAR(exact.xmax, sampled.xmax, 1e-6);
        EXPECT_NEAR(exact.ymin, sampled.ymin, 1e-6);
        EXPECT_NEAR(exact.ymax, sampled.ymax, 1e-6);
    }
}

TEST(EllipseArc, TransformKeepsTheEnds) {
    MbEllipseArc arc(MbEllipse(2, 2, MbCartPoint(), 0.0), 0.5, 2, 1);
    // The ends are taken before the arc changes in place, then mapped on their own as the
    // reference.
    MbCartPoint s = PointAt(arc, 0), f = PointAt(arc, arc.GetTMax());
    MbMatrix m;
    // The unequal scale turns the circle into an ellipse, so the angles need not survive; the test
    // therefore compares end points, not parameters.
    m.ScaleX(3);
    m.Rotate(0.4);
    arc.Transform(m);
    s.Transform(m);
    f.Transform(m);
    EXPECT_NEAR(PointAt(arc, 0).x, s.x, 1e-7);
    EXPECT_NEAR(PointAt(arc, 0).y, s.y, 1e-7);
    EXPECT_NEAR(PointAt(arc, arc.GetTMax()).x, f.x, 1e-7);
    EXPECT_NEAR(PointAt(arc, arc.GetTMax()).y, f.y, 1e-7);
}

TEST(EllipseArc, ProjectionOnACircularArc) {
    const MbEllipseArc arc(MbEllipse(1, 1, MbCartPoint(), 0.0), 0, kPi / 2, 1);
    EXPECT_NEAR(arc.PointProjection(MbCartPoint(1, 1)), kPi / 4, kEps);
    EXPECT_EQ(arc.PointProjection(MbCartPoint(2, -0.5)), 0.0);    // nearer the start
    // Both ends, (1, 0) and (0, 1), are sqrt(5) away from this point.
    EXPECT_EQ(arc.PointProjection(MbCartPoint(-1, -1)), kPi / 2); // a tie goes to the end
    EXPECT_NEAR(arc.PointProjection(MbCartPoint(-0.5, 2)), kPi / 2, kEps);
}

TEST(EllipseArc, AxisCrossingsOnTheArcOnly) {
    const MbEllipseArc upper(MbEllipse(2, 1, MbCartPoint(), 0.0), 0, kPi, 1);
    SArray<double> params(0, 2);
    upper.IntersectHorizontal(0.5, params);
    EXPECT_EQ(params.Count(), 2u);
    params.ReallocItems(2, true);
    // The ellipse does cross y = -0.5, but only on the lower half that the arc leaves out.
    upper.IntersectHorizontal(-0.5, params);
    EXPECT_EQ(params.Count(), 0u);
    // The line x = 1 meets the ellipse at y = +-sqrt(3)/2, and only the upper point is on the arc.
    upper.IntersectVertical(1, params);
    ASSERT_EQ(params.Count(), 1u);
    EXPECT_NEAR(PointAt(upper, params[0]).x, 1, 1e-9);
    EXPECT_GT(PointAt(upper, params[0]).y, 0);
}

TEST(EllipseArc, SameCircularArcsOnOppositePlacements) {
    const MbEllipse right(1, 1, MbPlacement(MbCartPoint(), MbVector(1, 0), MbVector(0, 1)));
    const MbEllipse left(1, 1, MbPlacement(MbCartPoint(), MbVector(1, 0), MbVector(0, -1)));
    // The left placement has its y axis pointing down, so its angle -pi/2 is the point (0, 1).
    // Both arcs run from (1, 0) counter-clockwise to (0, 1), though their parameters and senses
    // differ.
    const MbEllipseArc a(right, 0, kPi / 2, 1), b(left, 0, -kPi / 2, -1);
    EXPECT_TRUE(a.IsSame(b));
    EXPECT_TRUE(b.IsSame(a));
    const MbEllipseArc c(left, 0, kPi / 2, 1); // runs clockwise
    EXPECT_FALSE(a.IsSame(c));
}

TEST(EllipseArc, CanonicEndsCounterClockwise) {
    const MbEllipse e(2, 1, MbCartPoint(), 0.0);
    double A, B, C, D, E, F, x1, y1, x2, y2;
    const MbEllipseArc forward(e, 0, kPi / 2, 1);
    ASSERT_TRUE(forward.ParametricToCanonicConic(A, B, C, D, E, F, x1, y1, x2, y2));
    EXPECT_NEAR(x1, 2, kEps);
    EXPECT_NEAR(y2, 1, kEps);
    // This arc runs from (0, 1) to (2, 0), clockwise. The ends still have to come out as (2, 0)
    // first and (0, 1) second, the same as for the forward arc.
    const MbEllipseArc backward(e, kPi / 2, 0, -1);
    ASSERT_TRUE(backward.ParametricToCanonicConic(A, B, C, D, E, F, x1, y1, x2, y2));
    EXPECT_NEAR(x1, 2, kEps);
    EXPECT_NEAR(y2, 1, kEps);
}

}  // namespace ellipse_arc_test
