// Least-squares approximation of point sets.
#include <cmath>
#include <numbers>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/approx_nurbs.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace approx_test {

using namespace geotest;

namespace {

// Points (i, i / 2): collinear and evenly spaced. For n = 12 the last one is (11, 5.5), the end
// value the exact-fit test expects.
SArray<MbCartPoint> Line(int n) {
    SArray<MbCartPoint> p(uint32_t(n), 4);
    for (int i = 0; i < n; ++i) p.Add(MbCartPoint(i, 0.5 * i));
    return p;
}

// The angle stops one step short of a full turn, so an open set leaves a gap. Closing repeats the
// first point itself instead of computing it at 2 pi, where the sine is not exactly zero in
// floating point.
SArray<MbCartPoint> Circle(int n, bool close) {
    SArray<MbCartPoint> p(uint32_t(n + 1), 4);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        p.Add(MbCartPoint(std::cos(a), std::sin(a)));
    }
    if (close) p.Add(p[0]);
    return p;
}

TEST(ApproximateNurbs, RefusedInputLeavesTheResultUnchanged) {
    MbNurbs result(2, Pts({{5, 5}, {6, 6}}), false);
    const MbNurbs before(result);
    // The three refusals differ: two points are too few for order 4, one is too few for order 2,
    // and the six coincident ones are enough in number but span no length.
    SArray<MbCartPoint> two = Pts({{0, 0}, {1, 1}});
    EXPECT_FALSE(CreateApproximateNurbs(two, 0.1, 4, result));
    SArray<MbCartPoint> one = Pts({{0, 0}});
    EXPECT_FALSE(CreateApproximateNurbs(one, 0.1, 2, result));
    SArray<MbCartPoint> same = Pts({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
    EXPECT_FALSE(CreateApproximateNurbs(same, 0.1, 2, result));
    EXPECT_TRUE(result.IsSame(before));
}

TEST(ApproximateNurbs, OutOfRangeOrdersGiveABrokenLine) {
    // 0 and 1 lie below the usable orders and 21 above them. GetDegree returns the order, so the 2
    // expected here means a broken line and not a parabola.
    for (int order : {0, 1, 21}) {
        SArray<MbCartPoint> pts = Line(8);
        MbNurbs r;
        ASSERT_TRUE(CreateApproximateNurbs(pts, 1e-6, order, r)) << order;
        EXPECT_EQ(r.GetDegree(), 2) << order;
    }
}

TEST(ApproximateNurbs, CollinearEvenPointsFitExactlyAtTheFirstTry) {
    SArray<MbCartPoint> pts = Line(12);
    MbNurbs r;
    ASSERT_TRUE(CreateApproximateNurbs(pts, 1e-9, 2, r));
    // m = 12 div 4 + 1 = 4 spans, open: m + k - 1 = 5 control points.
    EXPECT_EQ(r.GetPointsCount(), 5);
    EXPECT_EQ(r.GetTMin(), 0.0);
    EXPECT_EQ(r.GetTMax(), 1.0);
    for (uint32_t i = 0; i < pts.Count(); ++i) EXPECT_LT(r.DistanceToPoint(pts[i]), 1e-9);
    EXPECT_PT(PointAt(r, 0.0), 0.0, 0.0, 1e-9);
    EXPECT_PT(PointAt(r, 1.0), 11.0, 5.5, 1e-9);
}

TEST(ApproximateNurbs, RepeatedFirstPointGivesAPeriodicFit) {
    SArray<MbCartPoint> pts = Circle(40, true);
    MbNurbs r;
    ASSERT_TRUE(CreateApproximateNurbs(pts, 1e-4, 4, r));
    EXPECT_TRUE(r.IsClosed());
    const int M = r.GetPointsCount();
    // A closed curve of order k stores M + 2k - 1 knots: M + 1 across the period and k - 1 more
    // beyond each end.
    EXPECT_EQ(int(r.GetKnots().Count()), M + 2 * 4 - 1);
    EXPECT_EQ(r.GetTMin(), 0.0);
    EXPECT_EQ(r.GetTMax(), 1.0);
    // The end spacing repeats the interior spacing.
    const SArray<double>& k = r.GetKnots();
    // k[3] is the start of the range and k[M + 3] its end. Stepping back from both, j = 1 compares
    // k[3] - k[2] with k[M + 3] - k[M + 2].
    for (int j = 1; j <= 3; ++j)
        EXPECT_NEAR(k[uint32_t(3 - j + 1)] - k[uint32_t(3 - j)],
                    k[uint32_t(M + 3 - j + 1)] - k[uint32_t(M + 3 - j)], 1e-12);
    // These samples also fall between the data points, so the radius is checked more loosely than
    // the 1e-4 asked of the fit.
    for (int i = 0; i <= 100; ++i)
        EXPECT_NEAR(PointAt(r, i / 100.0).DistanceToPoint(MbCartPoint()), 1.0, 2e-3);
}

TEST(ApproximateNurbs, ZeroToleranceTriesEveryCountAndKeepsTheLast) {
    SArray<MbCartPoint> pts = Circle(16, false);
    MbNurbs r;
    // Running out of counts is no failure: the call still returns true and hands over the last
    // fit.
    ASSERT_TRUE(CreateApproximateNurbs(pts, 0.0, 3, r));
    // The last m is n - k = 13: 15 control points.
    EXPECT_EQ(r.GetPointsCount(), 15);
    EXPECT_FALSE(r.IsClosed());
    EXPECT_PT(PointAt(r, 0.0), 1.0, 0.0, 1e-9);
}

TEST(ApproximateNurbs, ToleranceStopsTheSearchEarly) {
    SArray<MbCartPoint> pts = Circle(200, false);
    MbNurbs coarse, fine;
    ASSERT_TRUE(CreateApproximateNurbs(pts, 1e-2, 4, coarse));
    ASSERT_TRUE(CreateApproximateNurbs(pts, 1e-6, 4, fine));
    // Equality is allowed, since both searches may stop at the same count.
    EXPECT_LE(coarse.GetPointsCount(), fine.GetPointsCount());
    for (uint32_t i = 0; i < pts.Count(); i += 7) EXPECT_LT(fine.DistanceToPoint(pts[i]), 1e-6);
}

} // namespace

}  // namespace approx_test
