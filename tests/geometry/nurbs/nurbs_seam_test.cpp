// Closed curves at the seam and everywhere else: the span search with
// repeated knots, knot insertion into every span (also those whose control
// points wrap) up to full multiplicity, degree elevation, opening and closing.
// (The derivatives of random curves are checked with the other spline kinds.)
#include <cmath>
#include <string>

#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nurbs_seam_test {

using namespace geotest;

namespace {

// Order 3 over the square (0,0), (10,0), (10,10), (0,10), closed, with the
// knot at tMin = 0 repeated.
MbNurbs SquareWithRepeatedStart() {
    return Make(3, true, Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Vals({1, 1, 1, 1}),
                Vals({-2, -1, 0, 0, 1, 2, 3, 3, 4}));
}

// The largest distance between the two curves at the same parameters.
double SameParamGap(const MbCurve2D& a, const MbCurve2D& b, int samples = 200) {
    double gap = 0.0;
    const double t0 = a.GetTMin(), t1 = a.GetTMax();
    for (int i = 0; i <= samples; ++i) {
        // The last sample exactly at the end: a closed curve broken at its
        // seam wraps to the other side of the break just past it.
        const double t = i == samples ? t1 : t0 + (t1 - t0) * i / samples;
        gap = std::max(gap, PointAt(a, t).DistanceToPoint(PointAt(b, t)));
    }
    return gap;
}

bool Finite(const MbVector& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

TEST(NurbsSeam, RepeatedKnotAtTheStartOfAClosedCurve) {
    const MbNurbs c = SquareWithRepeatedStart();
    ASSERT_EQ(c.GetTMin(), 0.0);
    ASSERT_EQ(c.GetTMax(), 3.0);
    EXPECT_PT(PointAt(c, 0.0), 10.0, 0.0, 1e-12);
    EXPECT_PT(PointAt(c, 3.0), 10.0, 0.0, 1e-12);
    // The span search never answers the empty span at the repeated knot.
    const SArray<double>& k = c.GetKnots();
    for (double t : {-1.0, 0.0, 1e-300, 0.5, 1.0, 3.0, 7.0}) {
        const int s = c.Interv(t);
        EXPECT_LT(k[uint32_t(s)], k[uint32_t(s + 1)]) << t;
    }
    for (int i = 0; i <= 300; ++i) {
        const double t = 3.0 * i / 300;
        EXPECT_TRUE(std::isfinite(PointAt(c, t).x) && std::isfinite(PointAt(c, t).y)) << t;
        EXPECT_TRUE(Finite(FirstDerAt(c, t)) && Finite(SecondDerAt(c, t)) && Finite(ThirdDerAt(c, t))) << t;
    }
    const std::vector<double> splits{0, 1, 2, 3};
    const NearestRef near = ReferenceNearest(c, MbCartPoint(12, -3), splits);
    EXPECT_NEAR(c.DistanceToPoint(MbCartPoint(12, -3)), near.distance, 1e-9);
    MbRect box;
    c.CalculateGabarit(box);
    const MbRect ref = ReferenceExtent(c, splits);
    EXPECT_NEAR(box.xmin, ref.xmin, 1e-9);
    EXPECT_NEAR(box.xmax, ref.xmax, 1e-9);
    EXPECT_NEAR(box.ymin, ref.ymin, 1e-9);
    EXPECT_NEAR(box.ymax, ref.ymax, 1e-9);

    MbNurbs raised(c);
    if (raised.RaiseDegree(4, Math::paramEpsilon)) {
        EXPECT_EQ(raised.GetDegree(), 4);
        EXPECT_LT(ShapeGap(raised, c), 1e-9);
    } else {
        EXPECT_EQ(raised.GetKnots().Count(), c.GetKnots().Count());
        EXPECT_EQ(SameParamGap(raised, c), 0.0);
    }
}

TEST(NurbsSeam, InsertionIntoEverySpanOfClosedCurvesKeepsTheShape) {
    std::vector<MbNurbs> curves{ClosedCubic(false), ClosedCubic(true), SquareWithRepeatedStart()};
    CurveGenerator gen(1901);
    const int count = PropertyCurveCount(30);
    for (int i = 0; i < count; ++i) {
        TestCurve tc = gen.Nurbs(true);
        curves.push_back(static_cast<const MbNurbs&>(*tc.curve));
    }
    for (const MbNurbs& c : curves) {
        const int k = c.GetDegree();
        const double t0 = c.GetTMin(), t1 = c.GetTMax();
        const double size = std::max(1.0, c.GetPoints().Count() ? 1.0 : 1.0);
        // Inside every span, and at every knot of the range, up to full
        // multiplicity.
        std::vector<double> at;
        const SArray<double>& kts = c.GetKnots();
        for (int j = k - 1; j + k < int(kts.Count()); ++j) {
            at.push_back(kts[uint32_t(j)]);
            if (kts[uint32_t(j + 1)] > kts[uint32_t(j)])
                at.push_back(kts[uint32_t(j)] + 0.37 * (kts[uint32_t(j + 1)] - kts[uint32_t(j)]));
        }
        for (double t : at)
            for (int m = 1; m <= k; ++m) {
                MbNurbs d(c);
                double u = t;
                const int added = d.InsertKnots(u, m, Math::paramEpsilon);
                ASSERT_EQ(d.GetPointsCount(), c.GetPointsCount() + added);
                EXPECT_TRUE(d.IsClosed());
                EXPECT_EQ(d.GetTMin(), t0);
                EXPECT_NEAR(d.GetTMax(), t1, 1e-14 * (1 + std::fabs(t1)));
                double scale = 1.0;
                for (const MbCartPoint& p : c.GetPoints())
                    scale = std::max(scale, std::fabs(p.x) + std::fabs(p.y));
                EXPECT_LT(SameParamGap(c, d), 1e-12 * scale * size)
                    << "k=" << k << " n=" << c.GetPointsCount() << " t=" << t << " m=" << m;
            }
    }
}

TEST(NurbsSeam, RaiseDegreeOfClosedCurvesKeepsTheShapeOrRefuses) {
    CurveGenerator gen(1902);
    const int count = PropertyCurveCount(40);
    for (int i = 0; i < count; ++i) {
        TestCurve tc = gen.Nurbs(true);
        const MbNurbs& c = static_cast<const MbNurbs&>(*tc.curve);
        MbNurbs d(c);
        if (d.RaiseDegree(c.GetDegree() + 1, Math::paramEpsilon)) {
            EXPECT_TRUE(d.IsClosed()) << tc.what;
            EXPECT_EQ(d.GetDegree(), c.GetDegree() + 1) << tc.what;
            EXPECT_LT(ShapeGap(d, c), 1e-9 * tc.size) << tc.what;
        } else {
            EXPECT_EQ(d.GetDegree(), c.GetDegree()) << tc.what;
            EXPECT_EQ(d.GetPointsCount(), c.GetPointsCount()) << tc.what;
            EXPECT_EQ(SameParamGap(d, c), 0.0) << tc.what;
        }
    }
}

} // namespace

namespace {

TEST(NurbsSeam, OpeningAndClosingRandomClosedCurvesKeepsTheShape) {
    CurveGenerator gen(1904);
    const int count = PropertyCurveCount(60);
    for (int i = 0; i < count; ++i) {
        TestCurve tc = gen.Nurbs(true);
        const MbNurbs& c = static_cast<const MbNurbs&>(*tc.curve);
        MbNurbs open(c);
        ASSERT_TRUE(open.UnClamped(false)) << tc.what;
        EXPECT_FALSE(open.IsClosed());
        EXPECT_EQ(open.GetTMin(), c.GetTMin());
        EXPECT_LT(SameParamGap(open, c), 1e-12 * tc.size) << tc.what;
        MbNurbs again(open);
        if (again.UnClamped(true)) {
            EXPECT_TRUE(again.IsClosed());
            EXPECT_LT(ShapeGap(again, c), 1e-9 * tc.size) << tc.what;
        }
    }
}

} // namespace

}  // namespace nurbs_seam_test
