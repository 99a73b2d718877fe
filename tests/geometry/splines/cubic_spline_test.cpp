// The cubic spline: construction, the solve, evaluation, steps, projection
// and axis crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/curves/break_info.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/spline_approx.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace cubic_spline_test {

using namespace geotest;

namespace {

// With uniform parameters 0, 1, 2 the result is exactly x = t, y = 2t - t^2, so expected values in
// the tests can be worked out by hand.
MbCubicSpline Parabola() {
    MbCubicSpline s;
    s.Init(Pts({{0, 0}, {1, 1}, {2, 0}}), false);
    return s;
}

// Four points at uniform parameters 0 to 3, with the closing parameter 4. The symmetry makes the
// solution easy to check by hand.
MbCubicSpline UnitSquare() {
    MbCubicSpline s;
    s.Init(Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true);
    return s;
}

// An irregular closed spline of many points: exercises the cyclic solve's
// border cut-off.
MbCubicSpline Flower(int n) {
    SArray<MbCartPoint> pts(uint32_t(n), 1);
    SArray<double> pars(uint32_t(n + 1), 1);
    double t = 0.0;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        // The radius swings between 2 and 4, five times around.
        const double r = 3.0 + std::sin(5.0 * a);
        pts.Add(MbCartPoint(r * std::cos(a), r * std::sin(a)));
        pars.Add(t);
        // Intervals vary from 0.5 to 0.9, so they are uneven but strictly positive, as Init
        // requires.
        t += 0.5 + 0.4 * std::fabs(std::cos(3.0 * a));
    }
    // The closing parameter: n points of a closed spline need n + 1 parameters, or Init leaves the
    // spline empty.
    pars.Add(t);
    MbCubicSpline s;
    s.Init(pts, pars, true);
    return s;
}

} // namespace

TEST(CubicSplineSolve, ParabolaThroughThreePoints) {
    const MbCubicSpline s = Parabola();
    ASSERT_EQ(s.GetParamUpper(), 2);
    // The second derivative is -2 in y at the end knots as well as the middle one, so the end
    // conditions keep the parabola and do not flatten its ends to zero.
    for (const MbVector& m : s.GetSecondDers()) EXPECT_POINT_NEAR(m, 0.0, -2.0, 1e-12);
    EXPECT_POINT_NEAR(PointAt(s, 0.5), 0.5, 0.75, 1e-12);
    EXPECT_POINT_NEAR(PointAt(s, 1.5), 1.5, 0.75, 1e-12);
}

TEST(CubicSplineSolve, ClosedSquareSecondDerivativesPointInwards) {
    const MbCubicSpline s = UnitSquare();
    ASSERT_EQ(s.GetParamUpper(), 4);
    // With unit intervals each row reads M[i-1] + 4 M[i] + M[i+1] = 6 (P[i-1] - 2 P[i] + P[i+1]).
    // At point 0 the right side is 6 (1, 1); the neighbours (1.5, -1.5) and (-1.5, 1.5) cancel,
    // leaving 4 M = (6, 6), so M = (1.5, 1.5).
    const double expected[4][2] = {{1.5, 1.5}, {-1.5, 1.5}, {-1.5, -1.5}, {1.5, -1.5}};
    for (int i = 0; i < 4; ++i)
        EXPECT_POINT_NEAR(s.GetSecondDers()[uint32_t(i)], expected[i][0], expected[i][1], 1e-12);
    // Back at the start at t[m].
    EXPECT_POINT_NEAR(PointAt(s, 4.0), 0.0, 0.0, 1e-12);
}

TEST(CubicSplineSolve, SolutionIsSmoothAtEveryKnot) {
    // Open and closed, uniform and irregular: the first derivative agrees on
    // both sides of each knot (the condition the system expresses) and the
    // curve passes through its points.
    MbCubicSpline open;
    open.Init(Pts({{0, 0}, {1, 2}, {3, 1}, {4, 4}, {6, 3}, {7, 0}}), Vals({0, 1, 2.5, 3, 5, 5.5}), false);
    const MbCubicSpline flower = Flower(60);
    // The cast makes both list elements pointers to const. Without it the two types differ and the
    // list's element type cannot be deduced.
    for (const MbCubicSpline* s : {static_cast<const MbCubicSpline*>(&open), &flower}) {
        const SArray<double>& t = s->GetParams();
        const int n = int(s->GetPoints().Count());
        for (int k = 0; k < n; ++k)
            EXPECT_POINT_NEAR(PointAt(*s, t[uint32_t(k)]), s->GetPoints()[uint32_t(k)].x,
                              s->GetPoints()[uint32_t(k)].y, 1e-9);
        // Knot 0 of a closed spline joins the closing interval to the first one, so it is checked
        // too. On an open spline it has one side only.
        const int first = s->IsClosed() ? 0 : 1;
        for (int k = first; k < s->GetParamUpper(); ++k) {
            const double tk = t[uint32_t(k)];
            // The left side of knot 0 is just before TMax. The last knot is left out of the loop
            // because on a closed spline it is this same joint, and on an open one it is a free
            // end.
            const double left = k == 0 ? s->GetTMax() - 1e-9 : tk - 1e-9;
            // The two samples are 2e-9 apart, so the change of the derivative within the intervals
            // is far below the 1e-5 allowed, and a larger difference means a real kink.
            const MbVector a = FirstDerAt(*s, left), b = FirstDerAt(*s, tk + 1e-9);
            EXPECT_NEAR(a.x, b.x, 1e-5) << "knot " << k;
            EXPECT_NEAR(a.y, b.y, 1e-5) << "knot " << k;
        }
    }
}

TEST(CubicSplineSolve, TwoPointsGiveTheSegment) {
    MbCubicSpline s;
    s.Init(Pts({{0, 0}, {2, 4}}), Vals({0, 1}), false);
    MbVector d;
    // The evaluators take the parameter by reference and may correct it, so a variable is needed
    // here instead of a literal.
    double t = 0.3;
    s.SecondDer(t, d);
    EXPECT_EQ(d.x, 0.0);
    EXPECT_EQ(d.y, 0.0);
    EXPECT_POINT_NEAR(PointAt(s, 0.5), 1.0, 2.0, 1e-15);
}

TEST(CubicSplineSolve, NotAKnotRowsDropTwoPointsAndKeepTheEndCubics) {
    // Points of one cubic: the not-a-knot rows reproduce it.
    auto f = [](double t) { return MbCartPoint(t, t * t * t - 2 * t); };
    SArray<MbCartPoint> pts(6, 1);
    SArray<double> pars(6, 1);
    for (int i = 0; i < 6; ++i) {
        pts.Add(f(i));
        pars.Add(i);
    }
    MbCubicSpline s;
    // The points and parameters go in through an ordinary solve first; Create then solves the same
    // data again with the other end rows.
    s.Init(pts, pars, false);
    MbVector d0, dn;
    s.Create(d0, dn, true);
    // Create changes the spline's own data: six points become four. Indices and counts taken
    // before the call no longer hold after it.
    EXPECT_EQ(s.GetPoints().Count(), 4u);
    EXPECT_EQ(s.GetParamUpper(), 3);
    // 0.5 and 4.7 lie in the first and last of the six original unit intervals, so the ends are
    // tested along with the middle.
    for (double t : {0.5, 2.2, 4.7}) EXPECT_POINT_NEAR(PointAt(s, t), f(t).x, f(t).y, 1e-9);
}

TEST(CubicSplineInit, RefusesBadInputLeavingItEmpty) {
    struct Case {
        const char* name;
        SArray<MbCartPoint> pts;
        SArray<double> pars;
        bool closed;
    };
    // NaN needs its own case because every ordered comparison with it is false: a test that looks
    // for t[i+1] <= t[i] would let it pass.
    const Case cases[] = {
        {"equal parameters", Pts({{0, 0}, {1, 1}, {2, 0}}), Vals({0, 1, 1}), false},
        {"falling parameters", Pts({{0, 0}, {1, 1}, {2, 0}}), Vals({0, 2, 1}), false},
        {"one too few", Pts({{0, 0}, {1, 1}, {2, 0}}), Vals({0, 1}), false},
        {"closed needs one more", Pts({{0, 0}, {1, 1}, {2, 0}, {1, -1}}), Vals({0, 1, 2, 3}), true},
        {"NaN", Pts({{0, 0}, {1, 1}, {2, 0}}), Vals({0, std::numeric_limits<double>::quiet_NaN(), 2}), false},
    };
    for (const Case& c : cases) {
        // Starting from a filled spline shows that a refused Init clears the old data and does not
        // leave the parabola in place. Evaluating the empty spline then gives the origin.
        MbCubicSpline s = Parabola();
        s.Init(c.pts, c.pars, c.closed);
        EXPECT_EQ(s.GetParamUpper(), -1) << c.name;
        EXPECT_EQ(s.GetPoints().Count(), 0u) << c.name;
        EXPECT_POINT_NEAR(PointAt(s, 0.5), 0.0, 0.0, 0.0);
    }
    // One point has no interval to run over, so it is refused like the bad parameters.
    MbCubicSpline one;
    one.Init(Pts({{1, 1}}), false);
    EXPECT_EQ(one.GetParamUpper(), -1);
}

TEST(CubicSplineInit, FromOtherCurves) {
    MbLineSegment seg(MbCartPoint(1, 1), MbCartPoint(3, 2));
    MbCubicSpline s;
    // The segment becomes a two-point spline over 0 to 1, so 0.5 gives the middle of (1, 1) and
    // (3, 2).
    s.Init(seg);
    EXPECT_EQ(s.GetParamUpper(), 1);
    EXPECT_POINT_NEAR(PointAt(s, 0.5), 2.0, 1.5, 1e-12);

    MbCubicSpline copy;
    const MbCubicSpline flower = Flower(12);
    // The cast picks the overload for a general curve. It must still recognise a spline behind the
    // base reference and copy it whole, parameters included.
    copy.Init(static_cast<const MbCurve2D&>(flower));
    EXPECT_TRUE(copy.IsSame(flower));
}

TEST(CubicSplineEval, ParametersAreCorrectedInPlace) {
    const MbCubicSpline open = Parabola();
    double t = -3.0;
    MbCartPoint p;
    open.PointOn(t, p);
    // On an open spline the parameter is clamped, and the caller's variable receives the clamped
    // value: -3 becomes 0.
    EXPECT_EQ(t, 0.0);
    EXPECT_POINT_NEAR(p, 0.0, 0.0, 0.0);

    const MbCubicSpline closed = UnitSquare();
    t = 5.0;
    closed.PointOn(t, p);
    // On a closed spline the parameter is wrapped by the period: 5 - 4 = 1, the second corner.
    EXPECT_DOUBLE_EQ(t, 1.0);
    EXPECT_POINT_NEAR(p, 1.0, 0.0, 1e-15);

    // An inner knot is exact and reported in the interval that ends there.
    int i0, i1;
    double t0, t1;
    t = 2.0;
    // At the knot 2 both [1, 2] and [2, 3] would fit. The lower one is chosen, so the indices are
    // 1 and 2.
    ASSERT_TRUE(closed.CheckParam(t, i0, i1, t0, t1));
    EXPECT_EQ(i0, 1);
    EXPECT_EQ(i1, 2);
    EXPECT_EQ(PointAt(closed, 2.0), MbCartPoint(1, 1));

    // A parameter of no number evaluates somewhere in the range, without hanging.
    t = std::numeric_limits<double>::infinity();
    closed.PointOn(t, p);
    // Both comparisons are false for NaN, so this also rules out a corrected parameter that is
    // still not a number.
    EXPECT_TRUE(t >= 0.0 && t <= 4.0);
}

TEST(CubicSplineEval, DerivativesAgreeWithDifferences) {
    const MbCubicSpline s = Flower(9);
    // The last sample lies in the closing interval, the others further inside the range.
    for (double t : {0.3, 1.7, 3.3, s.GetTMax() - 0.2}) {
        const double h = 1e-5;
        const MbCartPoint a = PointAt(s, t - h), b = PointAt(s, t + h);
        const MbVector d = FirstDerAt(s, t);
        EXPECT_NEAR(d.x, (b.x - a.x) / (2 * h), 1e-5);
        EXPECT_NEAR(d.y, (b.y - a.y) / (2 * h), 1e-5);
    }
    // The parabola's higher derivatives: constant M, nothing above it.
    const MbCubicSpline p = Parabola();
    for (double t : {0.2, 1.0, 1.7}) {
        MbVector d2, d3, d4;
        // Each evaluator gets a fresh copy, since a call may overwrite its parameter and would
        // then shift the next one.
        double u = t;
        p.SecondDer(u, d2);
        u = t;
        p.ThirdDer(u, d3);
        u = t;
        p.FourDer(u, d4);
        EXPECT_POINT_NEAR(d2, 0.0, -2.0, 1e-12);
        EXPECT_POINT_NEAR(d3, 0.0, 0.0, 1e-12);
        EXPECT_POINT_NEAR(d4, 0.0, 0.0, 1e-12);
    }
}

TEST(CubicSplineEval, SecondAndThirdDerivativesAreTheCubicsOwn) {
    // Inside every interval, open and closed, with uneven parameters: each
    // derivative is the central difference of the one below.
    MbCubicSpline open, closed;
    open.Init(Pts({{0, 0}, {1, 2}, {2, 1}, {4, 3}, {5, 0}}), Vals({0, 0.5, 2, 2.4, 4}), false);
    // The range starts at -1, which catches code that takes the first parameter to be 0. The fifth
    // parameter, 4.5, closes the curve.
    closed.Init(Pts({{0, 0}, {3, -1}, {5, 2}, {1, 4}}), Vals({-1, 0, 2.5, 3, 4.5}), true);
    for (const MbCubicSpline* s : {&open, &closed}) {
        const SArray<double>& pars = s->GetParams();
        for (uint32_t i = 0; i + 1 < pars.Count(); ++i)
            for (double f : {0.1, 0.5, 0.85}) {
                // The shortest interval is 0.4 and the nearest sample lies a tenth into it, 0.04
                // from the knot. With h = 1e-5 both neighbours stay in the same interval, so no
                // jump of the third derivative spoils the difference.
                const double t = pars[i] + f * (pars[i + 1] - pars[i]), h = 1e-5;
                const MbVector d2 = SecondDerAt(*s, t), d3 = ThirdDerAt(*s, t);
                const MbVector q2 = (FirstDerAt(*s, t + h) - FirstDerAt(*s, t - h)) * (0.5 / h);
                const MbVector q3 = (SecondDerAt(*s, t + h) - SecondDerAt(*s, t - h)) * (0.5 / h);
                // The added 1 makes the bound absolute for small derivatives and relative for
                // large ones.
                EXPECT_LT((d2 - q2).Length(), 1e-6 * (1 + d2.Length())) << i << " " << f;
                EXPECT_LT((d3 - q3).Length(), 1e-6 * (1 + d3.Length())) << i << " " << f;
            }
    }
}

TEST(CubicSplineEval, ClosingIntervalSecondDerivativeUsesIncreasingKnots) {
    // The square turned a quarter clockwise maps its first edge onto the
    // closing one: the second derivatives there turn with it.
    const MbCubicSpline s = UnitSquare();
    // The closing interval runs from t[3] = 3 to t[4] = 4 but from point 3 to point 0. Taking t[0]
    // as its end would give a length of -3 in place of 1.
    for (double u : {0.25, 0.5, 0.8}) {
        MbVector first, closing;
        double t = u;
        s.SecondDer(t, first);
        t = 3.0 + u;
        s.SecondDer(t, closing);
        // The turn maps (x, y) to (y, -x). M[0] = (1.5, 1.5) goes to (1.5, -1.5), which is M[3],
        // and M[1] = (-1.5, 1.5) goes to (1.5, 1.5), which is M[0].
        EXPECT_POINT_NEAR(closing, first.y, -first.x, 1e-12) << u;
    }
}

TEST(CubicSplineEval, SetLimitParamKeepsTheShape) {
    MbCubicSpline s;
    s.Init(Pts({{0, 0}, {1, 2}, {2, 1}, {4, 3}, {5, 0}}), false);
    const MbCubicSpline before(s);
    ASSERT_TRUE(s.SetLimitParam(0.0, 2.0));
    const double expected[] = {0, 0.5, 1, 1.5, 2};
    for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(s.GetParams()[uint32_t(i)], expected[i]);
    for (int i = 0; i < 5; ++i) {
        // Halving the range from 4 to 2 doubles the first derivative and multiplies the second by
        // 2 * 2 = 4. Without this factor the knots would stay in place but the curve between them
        // would change.
        EXPECT_DOUBLE_EQ(s.GetSecondDers()[uint32_t(i)].x, 4.0 * before.GetSecondDers()[uint32_t(i)].x);
        EXPECT_DOUBLE_EQ(s.GetSecondDers()[uint32_t(i)].y, 4.0 * before.GetSecondDers()[uint32_t(i)].y);
    }
    for (double u : {0.3, 1.1, 2.9, 3.6}) {
        const MbCartPoint a = PointAt(before, u), b = PointAt(s, u / 2.0);
        EXPECT_POINT_NEAR(b, a.x, a.y, 1e-12);
    }
    // A range of zero length would make every interval empty, and an empty spline has nothing to
    // rescale; both are refused.
    EXPECT_FALSE(s.SetLimitParam(1.0, 1.0));
    EXPECT_FALSE(MbCubicSpline().SetLimitParam(0.0, 1.0));
}

TEST(CubicSplineEval, DegeneracyAndTransformations) {
    MbCubicSpline s;
    // The points differ, but by no more than 1e-7 in either coordinate, so the spline counts as a
    // single spot. An empty spline counts as degenerate too.
    s.Init(Pts({{1, 1}, {1 + 1e-7, 1}, {1, 1 + 1e-7}}), false);
    EXPECT_TRUE(s.IsDegenerate());
    EXPECT_FALSE(Parabola().IsDegenerate());
    EXPECT_TRUE(MbCubicSpline().IsDegenerate());

    MbCubicSpline p = Parabola();
    double factor = 1.0;
    // The false result for unequal factors does not mean that nothing happened: the next check
    // finds (0.5, 0.75) scaled to (1, 2.25).
    EXPECT_FALSE(p.Scale(2.0, 3.0, factor));
    EXPECT_POINT_NEAR(PointAt(p, 0.5), 1.0, 2.25, 1e-12);
    p.Move(MbVector(1, 1));
    EXPECT_POINT_NEAR(PointAt(p, 0.5), 2.0, 3.25, 1e-12);
}

TEST(CubicSplineBreaks, KnotsWithEndKinds) {
    MbBreakInfo info;
    ASSERT_TRUE(Parabola().GetBreakInfo(info));
    ASSERT_EQ(info.Count(), 3u);
    EXPECT_EQ(info.kinds[0], br_Second);
    // The kind follows from being an inner knot, not from a measured jump: this parabola's third
    // derivative is zero on both sides.
    EXPECT_EQ(info.kinds[1], br_Third);
    EXPECT_EQ(info.kinds[2], br_Second);
    ASSERT_TRUE(UnitSquare().GetBreakInfo(info));
    ASSERT_EQ(info.Count(), 5u);
    EXPECT_TRUE(info.closed);
    EXPECT_EQ(info.period, 4.0);
    // A closed spline has no free ends, so the first and last entries, which are the same joint,
    // get the same kind as the inner knots.
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(info.kinds[i], br_Third);
    EXPECT_FALSE(MbCubicSpline().GetBreakInfo(info));
}

// --- steps, projection, axis crossings -----------------------------------------------------

TEST(CubicSplineStep, StraightSplineStepsOverTheWholeRange) {
    MbCubicSpline s;
    s.Init(Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), false);
    // A straight curve never leaves its chord, so no sag limits the step. It is the full length 3
    // even from 2.2, where 0.8 is left, so a caller walking along the curve must cut it at the end
    // itself.
    for (double t : {1.0, 1.5, 2.2}) {
        EXPECT_NEAR(s.Step(t, 0.01), 3.0 + 2.0 * Math::FineEps, 1e-14) << t;
        EXPECT_NEAR(s.DeviationStep(t, 0.1), 3.0 + 2.0 * Math::FineEps, 1e-14) << t;
    }
    // From an end, the walk along the curve is capped at the range.
    for (double t : {0.0, 3.0}) EXPECT_NEAR(s.Step(t, 0.01), 3.0 + Math::FineEps, 1e-14) << t;
}

TEST(CubicSplineStep, StepsAreBoundedBelowAndByThePeriod) {
    const MbCubicSpline flower = Flower(30);
    const double T = flower.GetTMax() - flower.GetTMin();
    for (double t = 0.0; t < T; t += 0.37) {
        // The sags run from far too fine to far larger than the curve, to push the step against
        // both bounds.
        for (double sag : {1e-12, 1e-3, 1e3}) {
            const double s = flower.Step(t, sag);
            // The lower bound holds even for a sag of 1e-12; it keeps a walk along the curve from
            // stalling on tiny steps.
            EXPECT_GE(s, Math::NewtonReg);
            EXPECT_LE(s, 2.0 * T);
        }
        const double d = flower.DeviationStep(t, 0.05);
        EXPECT_GE(d, Math::NewtonReg);
        EXPECT_LE(d, 2.0 * T);
    }
    // A finer sag gives smaller steps on a bent curve.
    EXPECT_LT(flower.Step(1.0, 1e-6), flower.Step(1.0, 1e-2));
    // At the end of an open spline only the backward walk counts.
    const MbCubicSpline p = Parabola();
    double t = 2.0;
    EXPECT_LE(p.StepD(t, 0.01, true, 0.35), 2.0 + 1e-9);
}

TEST(CubicSplineStep, PolygonFromStepsStaysWithinTheSag) {
    const MbCubicSpline s = Flower(20);
    const double sag = 1e-3;
    double t = s.GetTMin();
    while (t < s.GetTMax()) {
        const double step = s.Step(t, sag);
        // A step may reach past the range, so it is cut at TMax. As fmin then returns TMax
        // exactly, the loop condition fails and the walk ends.
        const double tn = std::fmin(t + step, s.GetTMax());
        const MbCartPoint a = PointAt(s, t), b = PointAt(s, tn), m = PointAt(s, (t + tn) / 2);
        // The curve's point at the middle parameter stands in for the largest deviation from the
        // chord. The factor 4 leaves room for a step that is an estimate.
        EXPECT_LT(m.DistanceToLineSeg(a, b), 4.0 * sag) << t;
        t = tn;
    }
}

TEST(CubicSplineProjection, DefiningPointsProjectOnTheirParameters) {
    const MbCubicSpline flower = Flower(15);
    // Point 0 lies at both ends of the closed range; the projection must report the start, 0, and
    // not TMax.
    for (uint32_t d = 0; d < 15; ++d)
        EXPECT_NEAR(flower.PointProjection(flower.GetPoints()[d]), flower.GetParams()[d], 1e-9) << d;
    // A point off the curve: the foot's tangent is perpendicular.
    const MbCubicSpline p = Parabola();
    // The foot lies between t = 0.7 and t = 1, inside the range. At an end of an open spline the
    // nearest point need not have a perpendicular tangent, so the check below would not apply.
    const MbCartPoint q(0.7, 2.0);
    const double t = p.PointProjection(q);
    EXPECT_NEAR((PointAt(p, t) - q).Dot(FirstDerAt(p, t)), 0.0, 1e-6);
}

TEST(CubicSplineAxes, CrossingsAndTouches) {
    const MbCubicSpline p = Parabola(); // y = 2t - t^2, x = t
    struct Case {
        bool horizontal;
        double c;
        std::vector<double> roots;
    };
    // 2t - t^2 = 0.75 gives 0.5 and 1.5. At height 1 the curve touches at the knot t = 1, which
    // both neighbouring intervals contain, so it must not be listed twice. The line x = 5 lies
    // beyond the curve's end at 2.
    const Case cases[] = {
        {true, 0.75, {0.5, 1.5}}, {true, 1.0, {1.0}},  // the top, at a knot: once
        {true, 1.5, {}},          {false, 1.0, {1.0}}, // through a knot: once
        {false, 0.25, {0.25}},    {false, 5.0, {}},
    };
    for (const Case& c : cases) {
        SArray<double> found(0, 4);
        if (c.horizontal)
            p.IntersectHorizontal(c.c, found);
        else
            p.IntersectVertical(c.c, found);
        // The count is compared first: the matching below asks only that each expected root is
        // present and would not notice duplicates.
        ASSERT_EQ(found.Count(), c.roots.size()) << c.horizontal << " " << c.c;
        for (size_t i = 0; i < c.roots.size(); ++i) {
            bool hit = false;
            // Any found value may match, since the order of the roots is not part of what is
            // tested.
            for (double r : found) hit = hit || std::fabs(r - c.roots[i]) < 1e-6;
            EXPECT_TRUE(hit) << c.c << " misses " << c.roots[i];
        }
    }
}

TEST(CubicSplineStep, LargeParametersStillEnd) {
    // FineEps and paramRegion vanish next to parameters this large: every
    // walk and scan must still advance and end.
    MbCubicSpline s;
    // Neighbouring doubles near 1e12 are about 1.2e-4 apart, so adding anything much smaller
    // leaves a parameter as it was.
    const double base = 1e12;
    s.Init(Pts({{0, 0}, {1, 1}, {2, -1}, {3, 0}, {4, 2}}),
           Vals({base, base + 1, base + 2, base + 3, base + 4}), false);
    // If Init had refused these parameters, the calls below would run on an empty spline and prove
    // nothing.
    ASSERT_EQ(s.GetParamUpper(), 4);
    for (double t : {base, base + 1.0, base + 2.5}) {
        EXPECT_GT(s.Step(t, 1e-3), 0.0);
        EXPECT_GT(s.DeviationStep(t, 0.1), 0.0);
    }
    SArray<double> roots(0, 4);
    s.IntersectHorizontal(0.5, roots); // Newton cannot meet its tolerance here: it ends
    // The points' heights 0, 1, -1, 0, 2 pass 0.5 three times. The bound is loose because the
    // point of the test is that the search ends, not how exact its roots are.
    EXPECT_LE(roots.Count(), 4u);
    SArray<double> knots(0, 4);
    GetIntKnots(1e-6, s, knots);
    EXPECT_GE(knots.Count(), 2u);
}

}  // namespace cubic_spline_test
