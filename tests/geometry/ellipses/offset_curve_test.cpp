// MbOffsetCurve: construction, points and derivatives, transformations,
// cutting and the NURBS break.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "tests/geometry/support/geometry_test_support.h"
#include "geometry/splines/nurbs.h"

namespace offset_curve_test {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;
using geotest::Owned;

MbVector FirstDerAt(const MbCurve2D& c, int order, double t) {
    MbVector v;
    if (order == 1)
        c.FirstDer(t, v);
    else if (order == 2)
        c.SecondDer(t, v);
    else
        c.ThirdDer(t, v);
    return v;
}

} // namespace

TEST(OffsetCurve, OffsetOfAnOffsetAddsTheDistances) {
    MbCircle circle(MbCartPoint(1, 1), 10);
    Owned<MbOffsetCurve> inner(new MbOffsetCurve(circle, 3));
    MbOffsetCurve outer(inner.curve, 2, false);
    EXPECT_EQ(outer.GetDistance(), 5);
    ASSERT_NE(outer.GetBasis(), nullptr);
    EXPECT_EQ(outer.GetBasis()->IsA(), ct_Circle);
    EXPECT_NE(outer.GetBasis(), inner->GetBasis()); // a copy
    EXPECT_TRUE(outer.GetBasis()->IsSame(circle));
    std::unique_ptr<MbCurve2D> again(outer.Offset(1));
    EXPECT_EQ(static_cast<MbOffsetCurve&>(*again).GetDistance(), 6);

    MbOffsetCurve shared(inner.curve, 2, true);
    EXPECT_EQ(shared.GetBasis(), inner->GetBasis());
    EXPECT_EQ(inner->GetBasis()->GetUseCount(), 2);

    // The root offset: a curve without one of its own gets an offset curve
    // over a copy.
    Owned<geotest::FnCurve> cubic(geotest::Cubic());
    std::unique_ptr<MbCurve2D> generic(cubic->Offset(0.5));
    ASSERT_EQ(generic->IsA(), ct_OffsetCurve);
    EXPECT_NE(&generic->GetBasisCurve(), cubic.curve);
}

TEST(OffsetCurve, LeftOfTheDirectionOfTravel) {
    const MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    MbOffsetCurve left(seg, 2), right(seg, -2);
    for (double t : {0.0, 0.3, 1.0}) {
        EXPECT_NEAR(PointAt(left, t).y, 2, kEps);
        EXPECT_NEAR(PointAt(right, t).y, -2, kEps);
    }
    left.Inverse();
    EXPECT_NEAR(PointAt(left, 0).y, 2, kEps);
    EXPECT_NEAR(PointAt(left, 0).x, 10, kEps);
    EXPECT_LT(FirstDerAt(left, 1, 0.5).x, 0);
}

TEST(OffsetCurve, DerivativesMatchDifferences) {
    const MbEllipse e(3, 1.5, MbCartPoint(1, 0), 0.4);
    const MbOffsetCurve c(e, 0.4);
    const double h = 1e-5;
    for (double t : {0.4, 1.5, 3.0, 5.0}) {
        const MbCartPoint a = PointAt(c, t - h), b = PointAt(c, t + h);
        EXPECT_NEAR(FirstDerAt(c, 1, t).x, (b.x - a.x) / (2 * h), 1e-5);
        EXPECT_NEAR(FirstDerAt(c, 1, t).y, (b.y - a.y) / (2 * h), 1e-5);
        const MbVector f1 = FirstDerAt(c, 1, t - h), f2 = FirstDerAt(c, 1, t + h);
        EXPECT_NEAR(FirstDerAt(c, 2, t).x, (f2.x - f1.x) / (2 * h), 1e-5);
        EXPECT_NEAR(FirstDerAt(c, 2, t).y, (f2.y - f1.y) / (2 * h), 1e-5);
    }
    // The third derivative leaves out the term of the curvature's second
    // derivative: it is w (1 - d k) - 2 d k' a, not the true third derivative.
    const double t = 1.0, d = 0.4;
    MbVector v, a, w;
    e._FirstDer(t, v);
    e._SecondDer(t, a);
    e._ThirdDer(t, w);
    const double s = v.Length(), k = v.Cross(a) / (s * s * s);
    const double dk = (s * s * v.Cross(w) - 3 * v.Cross(a) * v.Dot(a)) / std::pow(s, 5);
    const MbVector expected = w * (1 - d * k) - a * (2 * d * dk);
    EXPECT_NEAR(FirstDerAt(c, 3, t).x, expected.x, 1e-12);
    EXPECT_NEAR(FirstDerAt(c, 3, t).y, expected.y, 1e-12);
}

// Offsets of contours of offsets: every level evaluates its basis once per
// evaluation (each level used to ask its basis two or three times, so the
// cost grew as a power of the depth), and points, tangents and the length are
// those of the one offset by the sum of the distances.
TEST(OffsetCurve, NestedOffsetsEvaluateEachLevelOnce) {
    auto* ellipse = geotest::Ellipse(30.0, 20.0);
    MbCurve2D* top = ellipse;
    constexpr int kDepth = 10;
    for (int level = 0; level < kDepth; ++level) {
        auto* contour = new MbContour();
        ASSERT_TRUE(contour->AddSegment(new MbOffsetCurve(top, 0.5, true)));
        top = contour;
    }
    top->AddRef(); // the levels hold each other from the top down
    const MbCurve2D* root = ellipse;
    // The top is the ellipse offset by kDepth * 0.5 = 5.
    const MbOffsetCurve direct(*root, 0.5 * kDepth);
    for (double t : {0.3, 2.0, 4.5}) {
        ellipse->evaluations = 0;
        (void)FirstDerAt(*top, 2, t);
        EXPECT_LE(ellipse->evaluations, 4) << t;
        EXPECT_LT(PointAt(*top, t).DistanceToPoint(PointAt(direct, t)), 1e-12) << t;
        EXPECT_LT((FirstDerAt(*top, 1, t) - FirstDerAt(direct, 1, t)).Length(), 1e-12) << t;
    }
    ellipse->evaluations = 0;
    EXPECT_NEAR(top->GetMetricLength(), direct.GetMetricLength(), 1e-8);
    EXPECT_LT(ellipse->evaluations, 200000);
    top->Release();
}

TEST(OffsetCurve, VanishingBasisDerivative) {
    Owned<geotest::FnCurve> cubic(geotest::Cubic()); // D1 = 0 at t = 0
    const MbOffsetCurve c(cubic.curve, 1, true);
    EXPECT_EQ(PointAt(c, 0), MbCartPoint(0, 0));
    EXPECT_EQ(FirstDerAt(c, 1, 0), MbVector());
}

TEST(OffsetCurve, TransformsKeepTheSide) {
    MbOffsetCurve c(MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)), 2);
    MbMatrix mirror;
    mirror.Symmetry(MbCartPoint(), MbDirection(1.0, 0.0));
    c.Transform(mirror);
    EXPECT_EQ(c.GetDistance(), -2);
    EXPECT_NEAR(PointAt(c, 0.5).y, -2, kEps);
    MbMatrix scale;
    scale.Scale(3);
    c.Transform(scale);
    EXPECT_NEAR(c.GetDistance(), -6, kEps);
    EXPECT_NEAR(PointAt(c, 0.5).y, -6, kEps);
}

TEST(OffsetCurve, CachedLengthAndExtent) {
    MbOffsetCurve c(MbCircle(MbCartPoint(), 2), 1); // inwards: radius 1
    EXPECT_NEAR(c.GetMetricLength(), 2 * kPi, 1e-6);
    MbRect r;
    c.AddYourGabaritTo(r);
    EXPECT_NEAR(r.xmax, 1, 1e-6);
    c.Move(MbVector(5, 0));
    MbRect moved;
    c.AddYourGabaritTo(moved);
    EXPECT_NEAR(moved.xmax, 6, 1e-6);
    MbMatrix m;
    m.Scale(2);
    c.Transform(m);
    EXPECT_NEAR(c.GetMetricLength(), 4 * kPi, 1e-6);
}

// Offsets of an arc of radius 3 over three quarters of a turn, counter-
// clockwise (a positive distance lies inside), some over contours of
// offsets nested several deep: each is an arc of radius 3 less the summed
// distance, run at a constant speed. Its length is that radius times
// 3 pi / 2; a walk of the whole length from either end ends at the other; a
// walk of a third of it from anywhere moves the parameter by a third of the
// range, and the length from its start to its answer is the third asked
// for; the same after the curve is turned the other way.
TEST(OffsetCurve, LengthsAndWalksOfOffsetsOfArcsNestedDeep) {
    struct Case {
        const char* what;
        std::vector<double> distances; // innermost first
    };
    const Case cases[] = {
        {"one level inwards", {1.0}},
        {"one level outwards", {-1.5}},
        {"three levels", {0.5, 0.25, 0.5}},
        {"eight levels, tiny and subnormal distances among them", {0.3, 1e-300, -0.2, 4.9e-324, 0.7, -1e-20, 0.1, 0.2}},
    };
    for (const Case& c : cases) {
        MbCurve2D* curve = new MbArc(MbCartPoint(1, -2), 3.0, 0.0, 1.5 * kPi, 1);
        double radius = 3.0;
        for (size_t i = 0; i < c.distances.size(); ++i) {
            MbCurve2D* basis = curve;
            if (i > 0) {
                auto* contour = new MbContour();
                contour->AddSegment(curve);
                basis = contour;
            }
            curve = new MbOffsetCurve(basis, c.distances[i], true);
            radius -= c.distances[i];
        }
        const Owned<MbCurve2D> owned(curve);
        MbCurve2D& off = *curve;
        const double length = radius * 1.5 * kPi;
        SCOPED_TRACE(c.what);
        for (int pass = 0; pass < 2; ++pass) {
            const double tmin = off.GetTMin(), tmax = off.GetTMax(), range = tmax - tmin;
            EXPECT_NEAR(off.CalculateLengthT1T2(tmin, tmax, Math::LengthEps), length, 1e-10 * length);
            const double whole = off.GetMetricLength();
            EXPECT_NEAR(whole, length, 1e-10 * length);
            double t = tmin;
            EXPECT_TRUE(off.DistanceAlong(t, whole, 1));
            EXPECT_NEAR(t, tmax, 1e-12 * range);
            t = tmax;
            EXPECT_TRUE(off.DistanceAlong(t, whole, -1));
            EXPECT_NEAR(t, tmin, 1e-12 * range);
            for (const double from : {0.0, 0.37, 0.5}) {
                const double start = tmin + from * range;
                t = start;
                EXPECT_TRUE(off.DistanceAlong(t, length / 3.0, 1)) << from;
                EXPECT_NEAR(t, start + range / 3.0, 1e-9 * range) << from;
                EXPECT_NEAR(off.CalculateLengthT1T2(start, t, 0.0), length / 3.0, 1e-10 * length) << from;
                t = tmax - from * range;
                EXPECT_TRUE(off.DistanceAlong(t, length / 3.0, -1)) << from;
                EXPECT_NEAR(t, tmax - from * range - range / 3.0, 1e-9 * range) << from;
            }
            // The other way round the parameter runs back along the arc: what
            // was kept of the old run goes.
            off.Inverse();
            const MbCartPoint end = PointAt(off, off.GetTMax());
            const MbCartPoint expected = pass == 0 ? MbCartPoint(1.0 + radius, -2.0) : MbCartPoint(1.0, -2.0 - radius);
            EXPECT_NEAR(end.DistanceToPoint(expected), 0.0, 1e-9) << pass;
        }
    }
}

// An offset by 0.5 inwards of a contour of a quarter of a circle of radius 1
// and one of radius 3 after it: quarters of radius 0.5 and 2.5, 1.5 pi long.
// Half of it from the start ends 0.2 into the second quarter; turned the
// other way round, a fifth of the way into the first (the kept pieces of
// the old run no longer serve).
TEST(OffsetCurve, WalksAfterTurningTheOtherWayRound) {
    auto* contour = new MbContour();
    contour->AddSegment(new MbArc(MbCartPoint(0, 0), 1.0, 0.0, 0.5 * kPi, 1));
    contour->AddSegment(new MbArc(MbCartPoint(0, -2), 3.0, 0.5 * kPi, kPi, 1));
    const Owned<MbCurve2D> off(new MbOffsetCurve(contour, 0.5, true));
    const double tmin = off.curve->GetTMin();
    EXPECT_NEAR(off.curve->GetMetricLength(), 1.5 * kPi, 1e-10);
    double t = tmin;
    EXPECT_TRUE(off.curve->DistanceAlong(t, 0.75 * kPi, 1));
    EXPECT_NEAR(t, tmin + 0.5 * kPi + 0.2 * kPi, 1e-9);
    off.curve->Inverse();
    const double from = off.curve->GetTMin();
    t = from;
    EXPECT_TRUE(off.curve->DistanceAlong(t, 0.75 * kPi, 1));
    EXPECT_NEAR(t, from + 0.3 * kPi, 1e-9);
    EXPECT_NEAR(off.curve->CalculateLengthT1T2(from, from + 0.1 * kPi, 0.0), 0.25 * kPi, 1e-10);
}

TEST(OffsetCurve, CuttingCutsTheBasis) {
    MbOffsetCurve c(MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)), 2);
    std::unique_ptr<MbCurve2D> back(c.Trimmed(0.8, 0.2, -1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(static_cast<MbOffsetCurve&>(*back).GetDistance(), -2);
    EXPECT_NEAR(PointAt(*back, 0).y, 2, kEps); // still on the same side
    EXPECT_NEAR(PointAt(*back, 0).x, 8, kEps);

    MbCurve2D* part2 = nullptr;
    EXPECT_EQ(c.DeletePart(0.2, 0.6, part2), 1);
    std::unique_ptr<MbCurve2D> rest(part2);
    ASSERT_NE(rest, nullptr);
    ASSERT_EQ(rest->IsA(), ct_OffsetCurve);
    EXPECT_NEAR(PointAt(*rest, 0).x, 6, kEps);
    EXPECT_NEAR(PointAt(*rest, 0).y, 2, kEps);
    EXPECT_NEAR(PointAt(c, 1).x, 2, kEps);
}

TEST(OffsetCurve, BreakApproximatesThePiece) {
    const MbOffsetCurve c(MbCircle(MbCartPoint(), 10), -1);
    MbNurbs nurbs;
    EXPECT_FALSE(c.Break(nurbs, 1, 1, 4));

    // A short piece: the fit of the order asked for, within a tenth of the sag.
    ASSERT_TRUE(c.Break(nurbs, 1, 1.01, 3));
    EXPECT_EQ(nurbs.GetDegree(), 3);
    for (int i = 0; i <= 20; ++i) {
        double t = nurbs.GetTMin() + (nurbs.GetTMax() - nurbs.GetTMin()) * i / 20.0;
        MbCartPoint p;
        nurbs.PointOn(t, p);
        EXPECT_LT(c.DistanceToPoint(p), Math::SAG * 0.1);
    }

    // Across the seam: from 6 through 0 to 0.5, ending at 0.5.
    MbNurbs seam;
    ASSERT_TRUE(c.Break(seam, 6, 0.5, 4));
    MbCartPoint first, last;
    seam.GetStartPoint(first);
    seam.GetEndPoint(last);
    EXPECT_NEAR(last.x, PointAt(c, 0.5).x, 1e-6);
    EXPECT_NEAR(last.y, PointAt(c, 0.5).y, 1e-6);
    EXPECT_NEAR(first.x, PointAt(c, 6).x, 1e-6);
    EXPECT_NEAR(first.y, PointAt(c, 6).y, 1e-6);

    // The approximation's failure is the answer: an offset that shrinks the
    // circle to its centre gives nothing to fit.
    const MbOffsetCurve point(MbCircle(MbCartPoint(), 10), 10);
    MbNurbs failed;
    EXPECT_FALSE(point.Break(failed, 0, 3, 4));
}

TEST(OffsetCurve, WithoutBasisIsDegenerate) {
    const MbOffsetCurve empty{TapeInit{}};
    EXPECT_TRUE(empty.IsDegenerate());
    EXPECT_EQ(PointAt(empty, 0.5), MbCartPoint());
    EXPECT_EQ(empty.Offset(1), nullptr);
    EXPECT_EQ(empty.Trimmed(0, 1, 1), nullptr);
    MbNurbs nurbs;
    EXPECT_FALSE(empty.Break(nurbs, 0, 1, 4));
}

}  // namespace offset_curve_test
