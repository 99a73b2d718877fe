// Approximation of curves and point sets by cubic splines.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/curves/circle.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/spline_approx.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace spline_approx_test {

using namespace geotest;

namespace {

// A spline whose deviation step is never positive: the walks must still end.
class StuckSpline : public MbCubicSpline {
public:
    explicit StuckSpline(double step) : step_(step) {}
    // Ignores both the parameter and the tolerance, so a walk gets the same useless step wherever
    // it stands.
    double DeviationStep(double, double) const override { return step_; }

private:
    double step_;
};

} // namespace

TEST(SplineApprox, WastePointsSampleRunningMeans) {
    MbCubicSpline open;
    open.Init(Pts({{0, 0}, {1, 1}, {2, -1}, {3, 0}, {4, 2}}), false);
    MbCubicSpline closed;
    closed.Init(Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true);
    const SArray<double> params = Vals({0, 1, 2, 3, 4});
    for (const MbCubicSpline* curve : {&open, &closed}) {
        SArray<MbCartPoint> pts(0, 1);
        SArray<double> out(0, 1);
        bool isClosed = false;
        CrtWastePoints(*curve, params, pts, out, isClosed);
        EXPECT_EQ(isClosed, curve->IsClosed());
        ASSERT_EQ(out.Count(), 5u);
        // The closed curve has four points for five parameters: the sample at 4 would repeat the
        // one at 0, so it is left out, while its parameter stays.
        ASSERT_EQ(pts.Count(), curve->IsClosed() ? 4u : 5u);
        // Each inner parameter becomes the mean of itself and its neighbours, and the ends stay.
        // Even spacing is therefore unchanged: (0 + 1 + 2) / 3 = 1.
        for (uint32_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(out[i], double(i));
        for (uint32_t i = 0; i < pts.Count(); ++i)
            EXPECT_POINT_NEAR(pts[i], PointAt(*curve, i).x, PointAt(*curve, i).y, 1e-12);
    }
    // Smoothed: 0, 1, 3 -> the middle sample at 4/3.
    SArray<MbCartPoint> pts(0, 1);
    SArray<double> out(0, 1);
    // Starts with the wrong value, so the check below shows that the call sets it.
    bool isClosed = true;
    CrtWastePoints(open, Vals({0, 1, 3}), pts, out, isClosed);
    ASSERT_EQ(out.Count(), 3u);
    EXPECT_DOUBLE_EQ(out[1], 4.0 / 3.0);
    EXPECT_FALSE(isClosed);
}

TEST(SplineApprox, IntKnotsFollowTheFourthDerivative) {
    SArray<double> knots(0, 1);
    // A leftover value, to show that the array is emptied even when no knots are made.
    knots.Add(42.0);
    MbCubicSpline four;
    four.Init(Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), false);
    // True comes with an empty array, for a spline of four points; the longer splines below return
    // false and fill the array.
    EXPECT_TRUE(GetIntKnots(1e-3, four, knots));
    EXPECT_EQ(knots.Count(), 0u);

    MbCubicSpline straight;
    straight.Init(Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}), false);
    ASSERT_FALSE(GetIntKnots(1e-3, straight, knots));
    // Without bending the spacing is a fifth of the range less paramRegion.
    const double gap = (5.0 - Math::paramRegion - 0.0) * 0.2;
    ASSERT_EQ(knots.Count(), 6u); // 0 .. 4 gaps, then tmax (5 gaps reach the limit)
    // The last interval is left out, as it is longer than the others by paramRegion: the final
    // knot is tmax itself.
    for (uint32_t i = 1; i + 1 < knots.Count(); ++i) EXPECT_NEAR(knots[i] - knots[i - 1], gap, 1e-12);
    EXPECT_EQ(knots[knots.Count() - 1], 5.0);

    // A bent spline gets denser knots than the straight one.
    MbCubicSpline bent;
    bent.Init(Pts({{0, 0}, {1, 3}, {2, -3}, {3, 3}, {4, -3}, {5, 0}}), false);
    SArray<double> dense(0, 1);
    ASSERT_FALSE(GetIntKnots(1e-4, bent, dense));
    EXPECT_GT(dense.Count(), knots.Count());
}

TEST(SplineApprox, DevParamsFollowTheTurningAndAlwaysEnd) {
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    SArray<double> params(0, 8);
    CreateDevParam(circle, 0.1, params);
    // No step may exceed a tenth of the range, so at least ten steps and eleven parameters are
    // needed.
    ASSERT_GE(params.Count(), 11u);
    EXPECT_EQ(params[0], 0.0);
    EXPECT_DOUBLE_EQ(params[params.Count() - 1], Math::PI2);
    for (uint32_t i = 1; i < params.Count(); ++i)
        EXPECT_LE(params[i] - params[i - 1], 0.1 * Math::PI2 + 1e-12);

    // NaN needs its own case, since each ordered comparison with it is false and a test for step
    // <= 0 would let it through.
    for (double stuck : {0.0, -1.0, std::nan("")}) {
        StuckSpline s(stuck);
        s.Init(Pts({{0, 0}, {1, 1}, {2, 0}}), false);
        SArray<double> walked(0, 1024);
        CreateDevParam(s, 0.1, walked);
        ASSERT_GE(walked.Count(), 2u);
        // The walk must also reach the end of the range exactly, not merely stop somewhere.
        EXPECT_EQ(walked[walked.Count() - 1], 2.0);
    }
}

TEST(SplineApprox, InterpolatesACircle) {
    MbCircle circle(MbCartPoint(1, 2), 3.0);
    SArray<MbCartPoint> pts(0, 8);
    SArray<double> params(0, 8);
    bool closed = false;
    CrtIntrpltnPr(3, 1e-6, circle, pts, params, closed);
    EXPECT_TRUE(closed);
    // On a closed curve the last parameter closes the period and has no point of its own.
    ASSERT_EQ(params.Count(), pts.Count() + 1);

    MbCubicSpline s;
    s.Init(circle);
    ASSERT_TRUE(s.IsClosed());
    double worst = 0.0;
    for (double t = s.GetTMin(); t < s.GetTMax(); t += 0.01)
        worst = std::fmax(worst, std::fabs(PointAt(s, t).DistanceToPoint(MbCartPoint(1, 2)) - 3.0));
    // Measures the distance from the circle, whatever the parameter at which a point is reached.
    EXPECT_LT(worst, 1e-4);
}

TEST(SplineApprox, SplineThroughPoints) {
    // Closed input: the first point is repeated at the end of an open
    // spline; three intervals are not refined and keep the chord lengths.
    SArray<MbCartPoint> triangle = Pts({{0, 0}, {3, 0}, {0, 4}});
    MbCubicSpline s;
    ASSERT_TRUE(CrtIntrpltnSpline(triangle, true, s));
    // The closing point is appended to the caller's own array, which is passed by reference and so
    // grows from three to four.
    EXPECT_EQ(triangle.Count(), 4u);
    EXPECT_FALSE(s.IsClosed());
    EXPECT_EQ(PointAt(s, s.GetTMax()), MbCartPoint(0, 0));
    EXPECT_EQ(s.GetParams()[1], 3.0);
    // The sides 3, 5 and 4 add up to the parameters 0, 3, 8, 12.
    EXPECT_EQ(s.GetParams()[3], 12.0);

    // A near point is removed from the caller's array.
    SArray<MbCartPoint> near = Pts({{0, 0}, {1, 0}, {1 + 1e-9, 0}, {2, 1}});
    ASSERT_TRUE(CrtIntrpltnSpline(near, false, s));
    // The two points 1e-9 apart count as one; kept apart, they would give an interval of almost no
    // length.
    EXPECT_EQ(near.Count(), 3u);
    EXPECT_DOUBLE_EQ(s.GetParams()[1], 1.0);

    // Longer ones are refined and mapped onto [0, intervals].
    SArray<MbCartPoint> wave(0, 8);
    for (int i = 0; i <= 8; ++i) wave.Add(MbCartPoint(i, std::sin(i * 0.8)));
    ASSERT_TRUE(CrtIntrpltnSpline(wave, false, s));
    EXPECT_EQ(s.GetTMin(), 0.0);
    // The range ends at the number of intervals after refinement, not at the eight of the input.
    EXPECT_EQ(s.GetTMax(), double(s.GetParamUpper()));
    EXPECT_POINT_NEAR(PointAt(s, s.GetTMax()), 8.0, std::sin(6.4), 1e-9);

    SArray<MbCartPoint> one = Pts({{1, 1}});
    EXPECT_FALSE(CrtIntrpltnSpline(one, false, s));
    SArray<MbCartPoint> same = Pts({{1, 1}, {1, 1}, {1, 1}});
    // Three equal points shrink to one, which is too few for a spline, as in the case above.
    EXPECT_FALSE(CrtIntrpltnSpline(same, false, s));
}

}  // namespace spline_approx_test
