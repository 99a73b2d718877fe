// The extent and the cusps of offsets: fixed curves with the answers worked
// out exactly, and seeded curves against dense scans.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/curves/offset_curve.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace offset_search_test {

using namespace geotest;

namespace {

MbNurbs Plain(int k, bool closed, const SArray<MbCartPoint>& pts, const SArray<double>& knots) {
    SArray<double> w;
    for (uint32_t i = 0; i < pts.Count(); ++i) w.Add(1.0);
    return Make(k, closed, pts, w, knots);
}

// 1 - d k, the offset's speed over the basis's, from one side of t.
double Stretch(const MbCurve2D& c, double d, double t) {
    double u = t;
    return 1.0 - c.Curvature(u) * d;
}

} // namespace

TEST(OffsetExtent, LowestPointInsideASpan) {
    // The basis's tangent is level at t = 0.875 (9.75, 0); the offset's end
    // lies higher, at y 8.5485.
    const MbNurbs basis = Plain(3, false, Pts({{5, 17}, {9, 10}, {14, 11}}), Vals({0, 0, 0, 1, 1, 1}));
    const MbOffsetCurve off(basis, -2.5);
    MbRect box;
    off.CalculateGabarit(box);
    EXPECT_NEAR(box.ymin, 8.375, 1e-12);
    const MbCartPoint lowest = PointAt(off, 0.875);
    EXPECT_NEAR(lowest.x, 12.765625, 1e-12);
    EXPECT_NEAR(lowest.y, 8.375, 1e-12);
    MbRect cached;
    off.AddYourGabaritTo(cached);
    EXPECT_NEAR(cached.ymin, 8.375, 1e-12);
    const MbRect ref = ReferenceExtent(off, {0, 1});
    EXPECT_NEAR(box.xmin, ref.xmin, 1e-9);
    EXPECT_NEAR(box.xmax, ref.xmax, 1e-9);
    EXPECT_NEAR(box.ymax, ref.ymax, 1e-9);
}

TEST(OffsetCusps, SignChangeRightAfterAKnot) {
    // 1 - d k changes sign at the knot 1 and again inside the second span,
    // where 100 u^2 + 24 u + 4 - 16^(2/3) = 0, t = 1 + u.
    const MbNurbs basis =
        Plain(3, false, Pts({{7, 2}, {9, 4}, {7, 4}, {3, 8}}), Vals({0, 0, 0, 1, 2, 2, 2}));
    const double u = (-24.0 + std::sqrt(24.0 * 24.0 - 400.0 * (4.0 - std::cbrt(256.0)))) / 200.0;
    SArray<double> params;
    basis.OffsetCuspPoint(params, -1.0);
    ASSERT_EQ(params.Count(), 2u);
    EXPECT_NEAR(params[0], 1.0, 1e-12);
    EXPECT_NEAR(params[1], 1.0 + u, 1e-9);
    EXPECT_NEAR(params[1], 1.0746690578, 1e-10);
    // The offset curve of the basis answers the same for the summed distance.
    const MbOffsetCurve off(basis, -0.25);
    SArray<double> viaOffset;
    off.OffsetCuspPoint(viaOffset, -0.75);
    EXPECT_EQ(ToVector(viaOffset), ToVector(params));
}

TEST(OffsetCusps, ClosedCurveAnswersInsideItsRangeOnce) {
    const MbNurbs n = Make(
        4, true,
        Pts({{46.690219118983535, -33.852476258585043},
             {-3.3873744166510704, -16.627760226041481},
             {-3.3103929691727174, 39.621897286932168},
             {-17.774732807620012, 5.5080637880085561},
             {19.87429588844239, 19.228542827308033},
             {4.9482318203564404, 37.990360769207356},
             {3.4592716029772745, 11.40624397146631},
             {-7.157995996969241, 5.8381316668558938},
             {-23.281753738042248, 23.278366443025064}}),
        Vals({3.7408175041771989, 2.9945112150801596, 0.63811794140912703, 3.9664001369739657, 3.624113276281363,
              1.9047393616119905, 4.8062355105812031, 2.7414535490344423, 0.26852119756644799}),
        Vals({2.907697588753396, 4.6398440560246348, 5.1324558728449228, 6.476153994291149, 8.1615138044127207,
              8.8637752660290694, 10.787313574647584, 11.248212920737775, 11.775287601454425,
              12.635935404536475, 13.114468085494943, 14.704240192291788, 16.170122680501606,
              17.143485537878981, 17.624231628186852, 19.605998133112681}));
    const double d = -667.61352262091827;
    ASSERT_NEAR(n.GetTMin(), 6.476153994291149, 1e-15);
    ASSERT_NEAR(n.GetTMax(), 16.170122680501606, 1e-15);
    // 1 - d k at the knot past the range's end, which is 8.1615... on the
    // curve: no sign change there.
    EXPECT_GT(Stretch(n, d, 19.605998133112681 - 1e-7) * Stretch(n, d, 19.605998133112681 + 1e-7), 0.0);
    SArray<double> params;
    n.OffsetCuspPoint(params, d);
    for (uint32_t i = 0; i < params.Count(); ++i) {
        EXPECT_GE(params[i], n.GetTMin()) << i;
        EXPECT_LE(params[i], n.GetTMax()) << i;
        if (i > 0) {
            EXPECT_GT(params[i] - params[i - 1], Math::paramEpsilon) << i;
        }
        const double t = params[i], h = 1e-7;
        EXPECT_LT(Stretch(n, d, t - h) * Stretch(n, d, t + h), 0.0) << t;
    }
}

} // namespace offset_search_test
