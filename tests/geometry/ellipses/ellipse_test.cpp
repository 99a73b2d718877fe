// MbEllipse: evaluation, equation, extent, transformations, cuts, offsets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"

namespace ellipse_test {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

// A placement turned by `angle`; with `left` the y axis is flipped, so growing parameters run
// clockwise.
MbPlacement Placement(const MbCartPoint& c, double angle, bool left = false) {
    MbVector x(std::cos(angle), std::sin(angle));
    MbVector y = left ? -x.Perpendicular() : x.Perpendicular();
    return MbPlacement(c, x, y);
}

// The value of the ellipse's own equation at p: 0 on the curve.
double EquationAt(const MbEllipse& e, const MbCartPoint& p) {
    double A, B, C, D, E, F, x1, y1, x2, y2;
    EXPECT_TRUE(e.ParametricToCanonicConic(A, B, C, D, E, F, x1, y1, x2, y2));
    // With the scaling that the CanonicEquation test expects, the value is a plain ratio, -1 at
    // the centre, so one tolerance suits ellipses of different size.
    return A * p.x * p.x + B * p.x * p.y + C * p.y * p.y + D * p.x + E * p.y + F;
}

// Takes a new curve and gives it back at the end of the test.
std::unique_ptr<MbCurve2D> Own(MbCurve2D* c) { return std::unique_ptr<MbCurve2D>(c); }

} // namespace

TEST(Ellipse, PointsAndParameterCorrection) {
    const MbEllipse e(3, 2, MbCartPoint(1, 1), 0.0);
    EXPECT_NEAR(PointAt(e, 0).x, 4, kEps);
    EXPECT_NEAR(PointAt(e, 0).y, 1, kEps);
    EXPECT_NEAR(PointAt(e, kPi / 2).x, 1, kEps);
    EXPECT_NEAR(PointAt(e, kPi / 2).y, 3, kEps);

    double t = -kPi / 2;
    MbCartPoint p;
    // PointOn writes the corrected parameter back: -pi/2 comes out as 3 pi/2.
    e.PointOn(t, p);
    EXPECT_NEAR(t, 3 * kPi / 2, kEps);
    EXPECT_NEAR(p.x, 1, kEps);
    EXPECT_NEAR(p.y, -1, kEps);
    t = Math::PI2;
    e.PointOn(t, p);
    // The upper bound is kept as it is, not folded to 0, so the end of the closed curve remains
    // distinct from its start.
    EXPECT_EQ(t, Math::PI2);
    // Far and infinite parameters fold without hanging.
    for (double far : {1e300, std::numeric_limits<double>::infinity()}) {
        t = far;
        e.PointOn(t, p);
        // A NaN would fail both comparisons, so these lines also prove that an infinite parameter
        // does not turn into one.
        EXPECT_GE(t, 0.0);
        EXPECT_LE(t, Math::PI2);
    }
}

TEST(Ellipse, DerivativesMatchDifferences) {
    const MbEllipse e(3, 1.5, Placement(MbCartPoint(2, -1), 0.7, true));
    // For central differences the truncation error is of order h squared, about 1e-10, and the
    // rounding error about 1e-16 / h = 1e-11, both far below the 1e-6 allowed.
    const double h = 1e-5;
    for (double t : {0.3, 2.0, 5.5}) {
        MbVector d1, d2;
        e._FirstDer(t, d1);
        e._SecondDer(t, d2);
        MbCartPoint a, b;
        e._PointOn(t - h, a);
        e._PointOn(t + h, b);
        EXPECT_NEAR(d1.x, (b.x - a.x) / (2 * h), 1e-6);
        EXPECT_NEAR(d1.y, (b.y - a.y) / (2 * h), 1e-6);
        MbVector f1, f2, d3;
        // Each derivative is compared with differences of the one before it, so the second rests
        // on the first and the third on the second.
        e._FirstDer(t - h, f1);
        e._FirstDer(t + h, f2);
        EXPECT_NEAR(d2.x, (f2.x - f1.x) / (2 * h), 1e-6);
        e._ThirdDer(t, d3);
        e._SecondDer(t - h, f1);
        e._SecondDer(t + h, f2);
        EXPECT_NEAR(d3.y, (f2.y - f1.y) / (2 * h), 1e-6);
    }
}

TEST(Ellipse, CanonicEquation) {
    const MbEllipse e(3, 2, MbCartPoint(1, 1), 0.0);
    double A, B, C, D, E, F, x1, y1, x2, y2;
    ASSERT_TRUE(e.ParametricToCanonicConic(A, B, C, D, E, F, x1, y1, x2, y2));
    EXPECT_NEAR(A, 1.0 / 9, kEps);
    EXPECT_NEAR(B, 0, kEps);
    EXPECT_NEAR(C, 1.0 / 4, kEps);
    // Expanding (x - 1)^2 / 9 + (y - 1)^2 / 4 - 1 = 0 gives D = -2/9, E = -2/4 and the constant
    // 1/9 + 1/4 - 1.
    EXPECT_NEAR(D, -2.0 / 9, kEps);
    EXPECT_NEAR(E, -1.0 / 2, kEps);
    EXPECT_NEAR(F, 1.0 / 9 + 1.0 / 4 - 1, kEps);
    EXPECT_NEAR(x1, 4, kEps);
    EXPECT_NEAR(y1, 1, kEps);
    // A closed curve gives its start for both ends, and as the same value, not merely a close one.
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);

    // Any placement: every point satisfies the equation.
    const MbEllipse slanted(4, 1, Placement(MbCartPoint(-3, 2), 1.1, true));
    for (double t = 0; t < 6.3; t += 0.7) EXPECT_NEAR(EquationAt(slanted, PointAt(slanted, t)), 0.0, 1e-9);

    const MbEllipse degenerate(0, 2, MbCartPoint(), 0.0);
    // A preset value shows that a refused conversion leaves the output arguments alone.
    A = 7;
    EXPECT_FALSE(degenerate.ParametricToCanonicConic(A, B, C, D, E, F, x1, y1, x2, y2));
    EXPECT_EQ(A, 7);
}

TEST(Ellipse, Extent) {
    struct Case {
        double a, b, angle;
    };
    for (const Case& c :
         {Case{3, 1, kPi / 4}, Case{3, 1, 0}, Case{3, 1, kPi / 2}, Case{2, 5, 0.4}, Case{2, 2, 1}}) {
        SCOPED_TRACE(c.angle);
        const MbCartPoint centre(1, -2);
        const MbEllipse e(c.a, c.b, centre, c.angle);
        MbRect r;
        e.CalculateGabarit(r);
        // Against a fine sampling of the curve.
        MbRect sampled;
        // Sampled points can miss an extreme by about R h^2 / 8. With a step of 2 pi / 20000 and R
        // = 5 that is some 6e-8, well inside the tolerance.
        for (int i = 0; i <= 20000; ++i) sampled.Include(PointAt(e, Math::PI2 * i / 20000));
        EXPECT_NEAR(r.xmin, sampled.xmin, 1e-6);
        EXPECT_NEAR(r.xmax, sampled.xmax, 1e-6);
        EXPECT_NEAR(r.ymin, sampled.ymin, 1e-6);
        EXPECT_NEAR(r.ymax, sampled.ymax, 1e-6);
    }
    const MbEllipse e(3, 1, MbCartPoint(), kPi / 4);
    MbRect r;
    e.CalculateGabarit(r);
    // The half width is sqrt(a^2 cos^2 + b^2 sin^2) = sqrt(9/2 + 1/2) = sqrt(5) at 45 degrees.
    EXPECT_NEAR(r.xmax, std::sqrt(5.0), 1e-9);
    EXPECT_NEAR(r.ymin, -std::sqrt(5.0), 1e-9);
}

TEST(Ellipse, CachedExtentFollowsMoves) {
    MbEllipse e(3, 1, MbCartPoint(), 0.0);
    MbRect r;
    // This first call fills the cached extent. Without it the test could not tell a cache that
    // follows the move from one that stays at -3 to 3.
    e.AddYourGabaritTo(r);
    e.Move(MbVector(10, 0));
    MbRect moved;
    e.AddYourGabaritTo(moved);
    EXPECT_NEAR(moved.xmin, 7, kEps);
    EXPECT_NEAR(moved.xmax, 13, kEps);
    // Scaling about the origin moves the centre from 10 to 20 and the semi-axis from 3 to 6, so
    // the right edge lands at 26.
    e.Transform([] {
        MbMatrix m;
        m.Scale(2);
        return m;
    }());
    MbRect scaled;
    e.AddYourGabaritTo(scaled);
    EXPECT_NEAR(scaled.xmax, 26, kEps);
    // Length does not depend on position, so a fresh 6 by 2 ellipse at the origin serves as the
    // reference.
    EXPECT_NEAR(e.GetMetricLength(), MbEllipse(6, 2, MbCartPoint(), 0.0).CalculateMetricLength(), 1e-6);
}

TEST(Ellipse, ShapeKeepingTransforms) {
    MbEllipse e(3, 2, MbCartPoint(1, 0), 0.0);
    MbMatrix rotation;
    rotation.Rotate(kPi / 2);
    // The quarter turn takes the centre from (1, 0) to (0, 1) and the start point from (4, 0) to
    // (0, 4).
    e.Transform(rotation);
    EXPECT_NEAR(e.GetA(), 3, kEps);
    EXPECT_NEAR(e.GetB(), 2, kEps);
    EXPECT_NEAR(e.GetPlacement().GetAxisX().y, 1, kEps);
    EXPECT_NEAR(PointAt(e, 0).y, 4, kEps);

    // A mirror keeps the points on the mirrored ellipse and turns the sense.
    MbEllipse m(3, 2, MbCartPoint(1, 1), 0.3);
    MbMatrix mirror;
    mirror.Symmetry(MbCartPoint(), MbDirection(1.0, 0.0));
    const MbCartPoint before = PointAt(m, 1.0);
    m.Transform(mirror);
    // Parameters are kept by a mirror, and the same parameter can only give the mirrored point
    // when the y axis changes side.
    EXPECT_TRUE(m.GetPlacement().IsLeft());
    EXPECT_NEAR(PointAt(m, 1.0).x, before.x, 1e-9);
    EXPECT_NEAR(PointAt(m, 1.0).y, -before.y, 1e-9);
}

TEST(Ellipse, StretchGoesThroughTheEquation) {
    MbEllipse circle(1, 1, MbCartPoint(), 0.0);
    MbMatrix stretch;
    stretch.ScaleX(2);
    circle.Transform(stretch);
    EXPECT_NEAR(circle.GetA(), 2, 1e-9);
    EXPECT_NEAR(circle.GetB(), 1, 1e-9);
    EXPECT_FALSE(circle.GetPlacement().IsLeft());

    // A stretch that keeps the axis ratios but swaps the axes' roles: the
    // x semi-axis 2 becomes 1, the y semi-axis 1 becomes 2.
    MbEllipse swapped(2, 1, MbCartPoint(), 0.0);
    MbMatrix swap;
    swap.ScaleX(0.5);
    swap.ScaleY(2);
    swapped.Transform(swap);
    // The image is x^2 + y^2 / 4 = 1. Its semi-axes are 2 and 1 again, now along y and x, so these
    // two numbers look as if nothing had happened; the points checked below show that the axes
    // really turned.
    EXPECT_NEAR(swapped.GetA(), 2, 1e-9);
    EXPECT_NEAR(swapped.GetB(), 1, 1e-9);
    for (double t = 0; t < 6.3; t += 0.5)
        EXPECT_NEAR(EquationAt(swapped, MbCartPoint(std::cos(t), 2 * std::sin(t))), 0.0, 1e-9);

    // A slanted ellipse stretched: the images of its points lie on the result.
    const MbEllipse original(3, 1, MbCartPoint(1, 2), kPi / 4);
    MbEllipse e(original);
    MbMatrix m;
    m.ScaleY(3);
    m.Move(1, -1);
    e.Transform(m);
    // The new axes need not be the images of the old ones, so a parameter may mean another point
    // after the stretch. The mapped points are therefore put into the equation instead of being
    // compared at equal t.
    for (double t = 0; t < 6.3; t += 0.5) {
        MbCartPoint p = PointAt(original, t);
        p.Transform(m);
        EXPECT_NEAR(EquationAt(e, p), 0.0, 1e-9);
    }
}

TEST(Ellipse, StretchLeavesWhatCannotBeMapped) {
    // Degenerate: no equation to map.
    MbEllipse flat(0, 2, MbCartPoint(1, 1), 0.0);
    MbMatrix stretch;
    stretch.ScaleX(3);
    // The centre has to stay as well, although the matrix alone would take it from (1, 1) to (3,
    // 1).
    flat.Transform(stretch);
    EXPECT_EQ(flat.GetA(), 0);
    EXPECT_EQ(flat.GetB(), 2);
    EXPECT_EQ(flat.GetPlacement().GetOrigin(), MbCartPoint(1, 1));

    // A singular stretch has no inverse: the ellipse stays, free of NaN.
    MbEllipse e(3, 2, MbCartPoint(1, 1), 0.5);
    MbMatrix collapse;
    // Clearing these two elements makes the determinant 0.
    collapse.SetEl(1, 0, 0.0);
    collapse.SetEl(1, 1, 0.0);
    e.Transform(collapse);
    EXPECT_EQ(e.GetA(), 3);
    EXPECT_EQ(e.GetB(), 2);
    EXPECT_FALSE(std::isnan(PointAt(e, 1.0).x));
}

TEST(Ellipse, InverseRunsBackThroughTheStart) {
    MbEllipse e(3, 2, MbCartPoint(1, 1), 0.4);
    // Taken before the reversal, which changes the ellipse in place.
    const MbCartPoint p0 = PointAt(e, 0), p3 = PointAt(e, 3 * kPi / 2);
    // The start stays put and the direction turns, so a quarter of the new way is three quarters
    // of the old one: parameter t now gives the former point at 2 pi - t.
    e.Inverse();
    EXPECT_NEAR(PointAt(e, 0).x, p0.x, kEps);
    EXPECT_NEAR(PointAt(e, kPi / 2).x, p3.x, kEps);
    EXPECT_NEAR(PointAt(e, kPi / 2).y, p3.y, kEps);
    EXPECT_TRUE(e.GetPlacement().IsLeft());
}

TEST(Ellipse, DeleteAndTrimm) {
    struct Case {
        bool trimm;
        double t1, t2;
        bool piece;
        double from, to;
    };
    // Deleting 1 to 2 leaves the rest across the seam, from 2 to 1 + 2 pi, while deleting 2 to 1
    // removes the part over the seam and leaves 1 to 2. Equal ends and a whole turn leave no
    // piece.
    const Case cases[] = {
        {false, 1, 2, true, 2, 1 + 2 * kPi}, {false, 1, 1, false, 0, 0},
        {false, 0, 2 * kPi, false, 0, 0},    {true, 1, 2, true, 1, 2},
        {false, 2, 1, true, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t1);
        MbEllipse e(3, 2, MbCartPoint(), 0.0);
        MbCurve2D* part2 = &e; // must be overwritten
        const int result = c.trimm ? e.TrimmPart(c.t1, c.t2, part2) : e.DeletePart(c.t1, c.t2, part2);
        // The result is 2 in each case, with or without a piece, so only part2 tells the two
        // apart.
        EXPECT_EQ(result, 2);
        // This check has to come before Own, which would otherwise delete the ellipse on the
        // stack.
        if (part2 == &e) {
            ADD_FAILURE() << "part2 not written";
            continue;
        }
        // Owned before the assertions, because a failing ASSERT leaves the test at once and the
        // piece must still be freed.
        auto owned = Own(part2);
        ASSERT_EQ(part2 != nullptr, c.piece);
        if (!part2) continue;
        auto* arc = dynamic_cast<MbEllipseArc*>(part2);
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->GetT1(), c.from, kEps);
        EXPECT_NEAR(arc->GetT2(), c.to, kEps);
    }
}

TEST(Ellipse, TrimmedIsAnArc) {
    const MbEllipse e(3, 2, MbCartPoint(), 0.0);
    // Parameters 1e-9 apart count as equal and give no curve.
    EXPECT_EQ(e.Trimmed(1, 1 + 1e-9, 1), nullptr);
    auto arc = Own(e.Trimmed(0, kPi / 2, 1));
    ASSERT_EQ(arc->IsA(), ct_EllipseArc);
    EXPECT_NEAR(arc->GetTMax(), kPi / 2, kEps);
    EXPECT_NE(&arc->GetBasisCurve(), &e); // over a copy
    // The conic's own answer: a length-trimmed piece over a copy.
    auto piece = Own(e.MbConic::Trimmed(0, 1, 1));
    // The qualified call passes by the ellipse's own Trimmed, which gives an arc, and reaches the
    // general one of the base class.
    ASSERT_EQ(piece->IsA(), ct_LenTrimmedCurve);
    EXPECT_NEAR(PointAt(*piece, 1).x, PointAt(e, 1).x, kEps);
    EXPECT_EQ(e.MbConic::Trimmed(1, 1, 1), nullptr);
}

TEST(Ellipse, Offset) {
    struct Case {
        bool left;
        double d;
        double radius; // 0: no curve
    };
    // A positive distance is to the left of the direction of travel. Counter-clockwise that is
    // inwards, 2 - 0.5 = 1.5; on a left placement it is outwards, 2 + 0.5 = 2.5. Where the radius
    // would fall to 0 or below, as in 2 - 2.5 or 2 - 2, there is no curve.
    for (const Case& c : {Case{false, 0.5, 1.5}, Case{false, 2.5, 0}, Case{false, -1, 3},
                          Case{true, 0.5, 2.5}, Case{true, -2, 0}}) {
        SCOPED_TRACE(c.d);
        const MbEllipse circle(2, 2, Placement(MbCartPoint(1, 1), 0, c.left));
        auto offset = Own(circle.Offset(c.d));
        if (c.radius == 0) {
            EXPECT_EQ(offset, nullptr);
            continue;
        }
        ASSERT_NE(offset, nullptr);
        ASSERT_EQ(offset->IsA(), ct_Ellipse);
        EXPECT_NEAR(offset->GetRadius(), c.radius, kEps);
    }
    // A true ellipse is offset by the generic offset curve, on its left.
    const MbEllipse e(3, 2, MbCartPoint(), 0.0);
    auto offset = Own(e.Offset(0.5));
    ASSERT_EQ(offset->IsA(), ct_OffsetCurve);
    // Left of a counter-clockwise ellipse is inwards, so the start moves from 3 to 2.5.
    EXPECT_NEAR(PointAt(*offset, 0).x, 2.5, kEps);
}

TEST(Ellipse, RadiusStepAndDegeneracy) {
    EXPECT_NEAR(MbEllipse(2, 2 + 1e-8, MbCartPoint(), 0).GetRadius(), 2, 1e-7);
    // A radius of 0 means that the curve is not a circle; a difference of 1e-8 between the
    // semi-axes is still overlooked, one of 1e-3 is not.
    EXPECT_EQ(MbEllipse(2, 2.001, MbCartPoint(), 0).GetRadius(), 0);
    const MbEllipse nearCircle(2, 2.001, MbCartPoint(), 0);
    // The step is more lenient than GetRadius: the same 1e-3 still counts as a circle here, and
    // the step equals the given angle exactly at every parameter tried.
    for (double t : {0.0, 1.0, 4.0}) EXPECT_EQ(nearCircle.DeviationStep(t, 0.1), 0.1);
    const MbEllipse flat(10, 1, MbCartPoint(), 0);
    // At the end of the long axis the radius of curvature is b^2 / a = 0.1, so the tangent turns
    // quickly and the step must be shorter than the angle.
    EXPECT_LT(flat.DeviationStep(0, 0.1), 0.1);

    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Besides 0, infinity and NaN, the list has finite values that are too small and too large.
    // NaN compares false with everything, so a plain range test can let it through.
    for (double a : {0.0, 5e-5, 3e7, inf, nan})
        EXPECT_TRUE(MbEllipse(a, 1, MbCartPoint(), 0).IsDegenerate()) << a;
    EXPECT_FALSE(MbEllipse(3, 1, MbCartPoint(), 0).IsDegenerate());
}

TEST(Ellipse, ProjectionAndPerpendiculars) {
    const MbEllipse circle(2, 2, MbCartPoint(1, 1), 0.5);
    // Seen from the centre the point is at pi/2, and the placement's own turn of 0.5 is taken off.
    EXPECT_NEAR(circle.PointProjection(MbCartPoint(1, 5)), kPi / 2 - 0.5, 1e-9);
    // The centre is equally far from all points of a circle; the answer is then 0.
    EXPECT_EQ(circle.PointProjection(MbCartPoint(1, 1)), 0.0);

    const MbEllipse e(3, 1, MbCartPoint(), 0.0);
    for (double t : {0.2, 2.0, 4.0, 5.9}) {
        // A point off the curve along the normal projects back to t.
        MbVector d;
        e._FirstDer(t, d);
        // For a counter-clockwise curve (d.y, -d.x) points outwards; dividing by the length of d
        // puts the point exactly 0.1 away from the curve.
        const MbCartPoint p = PointAt(e, t) + MbVector(d.y, -d.x) * (0.1 / d.Length());
        EXPECT_NEAR(e.PointProjection(p), t, 1e-6);
    }
    SArray<double> params(0, 4);
    // A value that no parameter can have, to show that the search appends to the list.
    params.Add(-7);
    e.PerpendicularPoint(MbCartPoint(0.5, 0.2), params);
    EXPECT_EQ(params[0], -7); // earlier entries stay
    for (uint32_t i = 1; i < params.Count(); ++i) {
        EXPECT_GE(params[i], 0.0);
        // The upper bound is left out, so a foot at the seam is listed as 0 and not as 2 pi.
        EXPECT_LT(params[i], Math::PI2);
    }
    // Far from the origin an ellipse lies within the rounding of its
    // coordinates and the chords between the search's nodes drown in it:
    // they must not look like loops to cut ever finer (50000 pieces, each
    // taken for a foot).
    const MbCartPoint centre(4.27e96, 7.3e223);
    const MbEllipse far(4, 2, centre, 0.0);
    SArray<double> feet(0, 4);
    far.PerpendicularPoint(centre, feet);
    // Exact geometry gives four feet from the centre, at the vertices. The bound does not ask for
    // that number, only for a search that stops early.
    EXPECT_LT(feet.Count(), 100u);
}

// The nearest point at the seam: the ellipse's own start projects to 0, not
// to the far vertex, and points just either side of the seam keep their
// own parameter (none is snapped to the seam).
TEST(Ellipse, ProjectionAtTheSeam) {
    const MbEllipse turned(30, 16,
                           MbPlacement(MbCartPoint(0, 0), MbVector(std::cos(1.6), std::sin(1.6)),
                                       MbVector(-std::sin(1.6), std::cos(1.6))));
    const MbCartPoint start(30 * std::cos(1.6), 30 * std::sin(1.6));
    const double t = turned.PointProjection(start);
    EXPECT_LT(PointAt(turned, t).DistanceToPoint(start), 1e-9) << t;
    // Both ends of the range are the same point, so rounding may decide between them.
    EXPECT_TRUE(t < 1e-9 || t > Math::PI2 - 1e-9) << t;
    const MbEllipse e(2, 1, MbPlacement(MbCartPoint(0, 0), MbVector(1, 0), MbVector(0, 1)));
    for (double u : {5e-7, -1e-6, 2e-8, -3e-7}) {
        const MbCartPoint q(2 * std::cos(u), std::sin(u));
        // The tolerance is far finer than the offsets: 2e-8 snapped to 0 would already fail.
        // Parameters below the seam come back a full turn higher.
        EXPECT_NEAR(e.PointProjection(q), u < 0 ? u + Math::PI2 : u, 1e-12) << u;
    }
}

TEST(Ellipse, AxisLinesThroughTheLineIntersection) {
    const MbEllipse e(2, 1, MbCartPoint(1, 0), 0.0);
    SArray<double> params(0, 2);
    e.IntersectHorizontal(0.5, params);
    ASSERT_EQ(params.Count(), 2u);
    for (double t : params) EXPECT_NEAR(PointAt(e, t).y, 0.5, 1e-9);
    // The second entry (the smaller line parameter) first: along the line.
    EXPECT_LT(PointAt(e, params[0]).x, PointAt(e, params[1]).x);
    params.ReallocItems(2, true);
    e.IntersectVertical(3, params);
    // The line x = 3 meets the ellipse only at its vertex, 1 + 2, and must be reported once rather
    // than as two equal crossings.
    ASSERT_EQ(params.Count(), 1u); // a touching line
    // Near the vertex x changes with the square of t, so a rounding error of 1e-15 in x can shift
    // t by some 3e-8; hence the wider tolerance.
    EXPECT_NEAR(params[0], 0, 1e-6);
    params.ReallocItems(2, true);
    e.IntersectHorizontal(5, params);
    EXPECT_EQ(params.Count(), 0u);
}

} // namespace ellipse_test
