// Evaluation: points and derivatives against closed forms and differences,
// parameter normalisation, the basis forms, the step rules, the periodicity
// test and the break information.
#include <cmath>
#include <algorithm>
#include <iterator>
#include <numeric>

#include "geometry/curves/break_info.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nurbs_eval_test {

using namespace geotest;

namespace {

using V = std::vector<double>;

const SArray<MbCartPoint> kBezierPts = Pts({{0, 0}, {1, 3}, {4, 4}, {6, 0}});

MbNurbs Bezier() { return Make(4, false, kBezierPts, Vals({1, 1, 1, 1}), Vals({0, 0, 0, 0, 1, 1, 1, 1})); }

MbCartPoint Bernstein(double t) {
    const double s = 1 - t;
    const double b[] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    MbCartPoint p;
    for (int i = 0; i < 4; ++i) p = p + kBezierPts[uint32_t(i)] * b[i];
    return p;
}

TEST(NurbsEvaluation, CubicBezierIsTheBernsteinPolynomial) {
    const MbNurbs c = Bezier();
    for (double t : {0.0, 0.3, 0.5, 0.999, 1.0})
        EXPECT_LT(PointAt(c, t).DistanceToPoint(Bernstein(t)), 1e-14) << t;
    const double t = 0.999, s = 1 - t;
    const MbVector d = (kBezierPts[1] - kBezierPts[0]) * (3 * s * s) +
                       (kBezierPts[2] - kBezierPts[1]) * (6 * s * t) +
                       (kBezierPts[3] - kBezierPts[2]) * (3 * t * t);
    EXPECT_LT((FirstDerAt(c, t) - d).Length(), 1e-12);
    const MbVector third = (MbVector(kBezierPts[3]) - MbVector(kBezierPts[2]) * 3 +
                            MbVector(kBezierPts[1]) * 3 - MbVector(kBezierPts[0])) *
                           6.0;
    for (double u : {0.1, 0.6}) EXPECT_LT((ThirdDerAt(c, u) - third).Length(), 1e-11);
}

TEST(NurbsEvaluation, RationalDerivativesMatchDifferences) {
    for (const MbNurbs& c : {OpenCubic(true), ClosedCubic(true), QuarterCircle()}) {
        const double h = 1e-5;
        for (double f : {0.13, 0.41, 0.77}) {
            const double t = c.GetTMin() + f * (c.GetTMax() - c.GetTMin());
            const MbVector d1 = (PointAt(c, t + h) - PointAt(c, t - h)) / (2 * h);
            const MbVector d2 = (FirstDerAt(c, t + h) - FirstDerAt(c, t - h)) / (2 * h);
            const MbVector d3 = (SecondDerAt(c, t + h) - SecondDerAt(c, t - h)) / (2 * h);
            EXPECT_LT((FirstDerAt(c, t) - d1).Length(), 1e-6 * (1 + d1.Length())) << f;
            EXPECT_LT((SecondDerAt(c, t) - d2).Length(), 1e-5 * (1 + d2.Length())) << f;
            if (c.GetDegree() == 4) {
                EXPECT_LT((ThirdDerAt(c, t) - d3).Length(), 1e-4 * (1 + d3.Length())) << f;
            }
        }
    }
    // The quarter circle stays on the unit circle.
    const MbNurbs q = QuarterCircle();
    for (double t = 0; t <= 1.0; t += 0.125)
        EXPECT_NEAR(PointAt(q, t).DistanceToPoint(MbCartPoint(0, 0)), 1.0, 1e-14);
}

// A weight 1.3e7 between weights 7e-8 and 4e-8: the curve dwells at that
// control point and runs off it at some 1e-11 a unit of parameter, far below
// the rounding of its homogeneous terms. Its speed, and with it the normal of
// an offset, holds the digits of the exact curve (worked out in 90 digits
// from the very doubles); the quotient of the homogeneous derivatives turned
// the speed by 70 and 145 degrees and put the offset's points 2.8 and 4.6 off.
TEST(NurbsEvaluation, SpeedBesideAHeavyPointOfHugeAndTinyWeights) {
    const MbNurbs c =
        Make(3, false,
             Pts({{11.828986219041617, -17.013137724285674}, {-22.645339999679003, 53.23902994558685},
                  {-20.105238521749797, -55.070203235346938}, {-27.488541545757442, 118.04881984557272},
                  {46.343379377925103, 50.202103641276686}, {71.964618393042031, 67.553490384244981},
                  {69.75185464647376, 64.654313155354885}, {58.904220379819023, -3.4941515143994835}}),
             Vals({0.20176169456544177, 1.8897151378026845e-06, 39.645850625474829, 6.9906747106758458e-08,
                   13313636.001747167, 4.2694697059662677e-08, 9.1398782926153306e-05, 0.50212643648780375}),
             Vals({-1.6277018676787911, -1.6277018676787911, -1.6277018676787911, -1.4657775903806898,
                   -1.4656957971487496, -1.4656140039168093, -1.4655322106848692, -1.3946076826588198,
                   -1.3058540335939348, -1.3058540335939348, -1.3058540335939348}));
    const MbOffsetCurve offset(c, -2.4430664006221559);
    struct Case {
        double t;
        MbVector d1;
        MbCartPoint o;
    };
    const MbCartPoint heavy(46.343379377925103, 50.202103641276686);
    const Case cases[] = {
        {-1.4655324528266795, {1.6356871360623033e-11, -1.1344897735904726e-11}, {44.951027333938185, 48.194635279519932}},
        {-1.4655322106850326, {2.3196008480849946e-12, 1.5708804579084723e-12}, {47.71329242923548, 48.179256224960174}},
    };
    for (const Case& e : cases) {
        EXPECT_LT(PointAt(c, e.t).DistanceToPoint(heavy), 1e-13) << e.t;
        EXPECT_LT((FirstDerAt(c, e.t) - e.d1).Length(), 1e-9 * e.d1.Length()) << e.t;
        EXPECT_LT(PointAt(offset, e.t).DistanceToPoint(e.o), 1e-9) << e.t;
    }
    // A curve evaluated with weights all 1 and given these weights afterwards
    // finds its steep spans as the curve built with them does (whether a
    // curve may have them is kept between evaluations).
    SArray<double> ones;
    for (uint32_t i = 0; i < c.GetWeights().Count(); ++i) ones.Add(1.0);
    MbNurbs again = Make(3, false, c.GetPoints(), ones, c.GetKnots());
    for (const Case& e : cases) PointAt(again, e.t);
    again.Init(3, false, c.GetPoints(), c.GetWeights(), c.GetKnots(), ncf_Free);
    for (const Case& e : cases) {
        EXPECT_EQ(PointAt(again, e.t), PointAt(c, e.t)) << e.t;
        EXPECT_EQ(FirstDerAt(again, e.t), FirstDerAt(c, e.t)) << e.t;
    }
}

TEST(NurbsEvaluation, ParametersAreClampedOrWrappedInPlace) {
    const MbNurbs open = OpenCubic(false);
    double t = -5;
    MbCartPoint p;
    open.PointOn(t, p);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(p, MbCartPoint(0, 0));

    const MbNurbs closed = ClosedCubic(true);
    const double period = closed.GetTMax() - closed.GetTMin();
    double u = closed.GetTMax() + 0.25 * period;
    closed.PointOn(u, p);
    EXPECT_NEAR(u, closed.GetTMin() + 0.25 * period, 1e-12);
    EXPECT_LT(p.DistanceToPoint(PointAt(closed, closed.GetTMin() + 0.25 * period)), 1e-12);
    double nan = std::nan("");
    open.PointOn(nan, p);
    EXPECT_EQ(nan, 0.0);
}

TEST(NurbsEvaluation, RationalDerivativesPastTheOrder) {
    // x = 20 t / (1 + t): second derivative -40 / (1 + t)^3, third 120 / (1 + t)^4.
    const MbNurbs rational = Make(2, false, Pts({{0, 0}, {10, 0}}), Vals({1, 2}), Vals({0, 0, 1, 1}));
    EXPECT_PT(SecondDerAt(rational, 0.5), -40.0 / 3.375, 0.0, 1e-12);
    EXPECT_PT(ThirdDerAt(rational, 0.5), 120.0 / 5.0625, 0.0, 1e-12);
    // Equal weights: the derivatives past the polynomial degree are zero.
    const MbNurbs line =
        Make(2, false, Pts({{0, 0}, {2, 1}, {3, 5}}), Vals({3, 3, 3}), Vals({0, 0, 1, 2, 2}));
    EXPECT_EQ(SecondDerAt(line, 0.5), MbVector());
    const MbNurbs parabola =
        Make(3, false, Pts({{0, 0}, {1, 2}, {3, 0}}), Vals({1, 1, 1}), Vals({0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(ThirdDerAt(parabola, 0.5), MbVector());
    // On the unit circle |C| = 1, so C.D1 = 0, C.D2 = -|D1|^2 and
    // C.D3 = -3 D1.D2.
    const MbNurbs quarter = QuarterCircle();
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
        const MbCartPoint p = PointAt(quarter, t);
        const MbVector c(p.x, p.y), d1 = FirstDerAt(quarter, t), d2 = SecondDerAt(quarter, t),
                                    d3 = ThirdDerAt(quarter, t);
        EXPECT_NEAR(c.Dot(d1), 0.0, 1e-12) << t;
        EXPECT_NEAR(c.Dot(d2), -d1.Dot(d1), 1e-12) << t;
        EXPECT_NEAR(c.Dot(d3), -3.0 * d1.Dot(d2), 1e-12) << t;
    }
    // The offset of the quarter circle: its second derivative is the central
    // difference of its first.
    const MbOffsetCurve offset(quarter, 0.5);
    for (double t : {0.2, 0.5, 0.8}) {
        const double h = 1e-5;
        const MbVector diff = (FirstDerAt(offset, t + h) - FirstDerAt(offset, t - h)) * (0.5 / h);
        const MbVector d2 = SecondDerAt(offset, t);
        EXPECT_LT((d2 - diff).Length(), 1e-7 * (1.0 + d2.Length())) << t;
    }
}

TEST(NurbsEvaluation, ZeroRangeGivesTheFirstPointAndZeroDerivatives) {
    MbNurbs flat = Make(2, false, Pts({{4, 5}, {6, 7}}), Vals({1, 1}), Vals({3, 3, 3, 3}));
    ASSERT_EQ(flat.GetDegree(), 2);
    EXPECT_EQ(PointAt(flat, 3), MbCartPoint(4, 5));
    EXPECT_EQ(FirstDerAt(flat, 3), MbVector());
    MbNurbs empty;
    EXPECT_EQ(PointAt(empty, 0.5), MbCartPoint());
}

TEST(NurbsEvaluation, SpanTableIsReusedWithinASpan) {
    const MbNurbs c = OpenCubic(false);
    PointAt(c, 0.2);
    EXPECT_EQ(c.GetCachedSpan(), 3);
    PointAt(c, 0.7);
    EXPECT_EQ(c.GetCachedSpan(), 3);
    EXPECT_EQ(c.GetEvalParam(), 0.7);
    PointAt(c, 3.0);
    EXPECT_EQ(c.GetCachedSpan(), 5);
}

TEST(NurbsBasis, PartitionOfUnityAndTheRationalPoint) {
    const MbNurbs c = OpenCubic(true);
    for (double t : {0.0, 0.4, 1.0, 2.0, 3.7, 4.0}) {
        double values[4];
        int span = 0;
        double inv = 0;
        double u = t;
        ASSERT_EQ(c.BasicFunctions(u, 0, values, span, inv), 1);
        EXPECT_NEAR(values[0] + values[1] + values[2] + values[3], 1.0, 1e-14) << t;
        const int f = span - 3;
        MbCartPoint p;
        double sum = 0;
        for (int j = 0; j < 4; ++j) {
            const double w = c.GetWeights()[uint32_t(f + j)];
            p = p + c.GetPoints()[uint32_t(f + j)] * (values[j] * w * inv);
            sum += values[j] * w;
        }
        EXPECT_NEAR(inv, 1.0 / sum, 1e-14);
        EXPECT_LT(p.DistanceToPoint(PointAt(c, t)), 1e-12) << t;
        // The same basis through de Boor's recursion.
        SArray<double> b;
        b.Fill(4, 0.0);
        c.Bsplvb(u, span, b);
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(b[uint32_t(j)], values[j], 1e-14);
    }
    const MbNurbs zero =
        Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}}), Vals({0, 0, 0}), Vals({0, 0, 0, 1, 1, 1}));
    double values[3], inv = -1, t = 0.5;
    int span = 0;
    EXPECT_EQ(zero.BasicFunctions(t, 0, values, span, inv), 0);
    EXPECT_EQ(inv, 0.0);
}

TEST(NurbsBasis, WeightFunctionsWorkedExample) {
    const MbNurbs c = Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}), Vals({1, 1, 1, 1, 1}),
                           Vals({0, 0, 0, 1, 2.5, 3, 3, 3}));
    double v[6];
    double t = 0.5;
    EXPECT_EQ(c.WeightFunctions(t, v), 0);
    const double want[] = {0.25, 0.65, 0.1, -1.0, 0.6, 0.4};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(v[i], want[i], 1e-14) << i;
}

TEST(NurbsBasis, PowerFormOfOneBasisFunction) {
    // Order 3, uniform knots: N(2, 2) on its three spans is the quadratic
    // B-spline, checked against de Boor's values.
    MbNurbs c(3, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}}), true);
    for (int j = 2; j <= 4; ++j) {
        double coeffs[MbNurbs::kMaxBiCOrder] = {};
        c.BiC(2, 2, j, coeffs);
        const double t = c.GetKnots()[uint32_t(j)] + 0.3;
        SArray<double> b;
        b.Fill(3, 0.0);
        c.Bsplvb(t, j, b);
        const double poly = coeffs[0] + coeffs[1] * t + coeffs[2] * t * t;
        EXPECT_NEAR(poly, b[uint32_t(2 - (j - 2))], 1e-13) << j;
    }
}

TEST(NurbsBasis, PowerFormRefusesOrdersAbove20) {
    SArray<MbCartPoint> pts;
    for (int i = 0; i < 21; ++i) pts.Add(MbCartPoint(i, i % 3));
    const MbNurbs c(21, pts, false);
    ASSERT_EQ(c.GetDegree(), 21);
    double coeffs[32];
    std::fill(std::begin(coeffs), std::end(coeffs), 7.0);
    c.BiC(0, 20, 20, coeffs);
    for (double v : coeffs) EXPECT_EQ(v, 7.0);
}

TEST(NurbsStep, StraightOneSpanCurveStepsTwiceTheSpan) {
    for (int k : {2, 3, 4}) {
        SArray<MbCartPoint> pts;
        SArray<double> w, kts;
        for (int i = 0; i < k; ++i) {
            pts.Add(MbCartPoint(i, 2.0 * i));
            w.Add(1.0);
        }
        for (int i = 0; i < k; ++i) kts.Add(0.0);
        for (int i = 0; i < k; ++i) kts.Add(2.0);
        const MbNurbs c = Make(k, false, pts, w, kts);
        EXPECT_DOUBLE_EQ(c.Step(0.0, 0.1), 4.0) << k;
    }
}

TEST(NurbsStep, StepsArePositiveAndShrinkWithTheSag) {
    for (const MbNurbs& c : {OpenCubic(true), ClosedCubic(false), QuarterCircle()}) {
        const double range = c.GetTMax() - c.GetTMin();
        double previous = INFINITY;
        for (double sag : {1.0, 0.01, 1e-6}) {
            const double s = c.Step(c.GetTMin() + 0.3 * range, sag);
            EXPECT_GE(s, Math::paramEpsilon);
            EXPECT_LE(s, previous);
            previous = s;
        }
        EXPECT_GE(c.Step(c.GetTMin(), 0.0), Math::paramEpsilon);
        const double d = c.DeviationStep(c.GetTMin() + 0.5 * range, 0.1);
        EXPECT_GE(d, Math::paramEpsilon);
        EXPECT_LE(d, 2 * range);
    }
}

// Weights near the largest doubles, while the spline's points stay those of
// its first two control points: over the first span its derivatives
// overflow, over the second, summed about the control point it stands at,
// its speeds run 1e-178 .. 1e-151. The smooth pieces are its spans'
// quarters, and the last one's tangent turns as the weights of the last
// points take over in the last halvings before the end, a few nodes (they
// were halved to a millionth of the range, 50,008 nodes); a projection finds
// the points the curve passes through.
TEST(NurbsSearch, DerivativesThatOverflowEverywhereAreNotHalvedOn) {
    const MbNurbs c = Make(4, false, Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}}),
                           Vals({4.0326949739331861e+228, 3.943571407317492e+180, 1, 1, 1.060546875}),
                           Vals({0, 0, 0, 0, 1, 2, 2, 2, 2}));
    const V nodes = CurveSmoothNodes(c, 0.0, 2.0, Math::deviateSag);
    ASSERT_GE(nodes.size(), 5u);
    EXPECT_LE(nodes.size(), 32u);
    EXPECT_EQ(V(nodes.begin(), nodes.begin() + 4), V({0, 0.5, 1, 1.5}));
    EXPECT_EQ(nodes.back(), 2.0);
    for (const MbCartPoint& p : {MbCartPoint(0, 0), MbCartPoint(1, 2)}) {
        double t = c.PointProjection(p);
        MbCartPoint q;
        c.PointOn(t, q);
        EXPECT_EQ(q, p) << t;
        EXPECT_EQ(c.DistanceToPoint(p), 0.0);
    }
}

// Level tangents of order-3 curves with a double knot, a corner whose
// incoming leg ends level (two control points of one height): the corner
// is an answer, the left derivative there being level, and so is the level
// tangent inside the span after it, where the curve turns back up. The
// search gave the corner alone in the first, and nothing at it in the
// second (its derivative there is level to rounding, -1.4e-14 in y).
TEST(NurbsSearch, LevelTangentsAtAndAfterACornerWhoseLegEndsLevel) {
    struct Case {
        MbNurbs curve;
        V roots;
    };
    const Case cases[] = {
        {Make(3, false,
              Pts({{8.6182095251223565, -2.6112143328081672},
                   {9.5601043724956458, -2.2544282071159616},
                   {10.959135630035238, -2.165796360345015},
                   {12.688421757590024, -2.165796360345015},
                   {13.176071997042932, -2.2709213002163935},
                   {14.968854129763043, -2.0736120774725593}}),
              Vals({1.5114255596660751, 1, 1, 1, 1.1686696509422525, 2.7634637806503624}),
              Vals({0, 0, 0, 0.95373043158308723, 1.3570153668718539, 1.3570153668718539, 2.1934058581272344,
                    2.1934058581272344, 2.1934058581272344})),
         {1.3570153668718539, 1.5412788776908908}},
        {Make(3, false,
              Pts({{6.1301887266042119, -1.3611745842742877},
                   {7.6894393094174687, -3.5431359862565777},
                   {8.8622032044335235, -3.5431359862565777},
                   {9.6445626961665631, -3.1511133358098697},
                   {11.502117684517833, -2.4983739913530751},
                   {11.888327185739197, -4.7157360970623738}}),
              Vals({1, 2.689733573429185, 1, 0.80276780536325965, 1, 1}),
              Vals({0, 0, 0, 0.45807947848986758, 0.45807947848986758, 1.24909179454023, 1.8976806475344565,
                    1.8976806475344565, 1.8976806475344565})),
         {0.45807947848986758, 1.3163421589676307}},
    };
    for (const Case& c : cases) {
        SArray<double> found;
        c.curve.Isoclinal(MbVector(1, 0), found);
        ASSERT_EQ(found.Count(), c.roots.size()) << c.roots[0];
        for (size_t i = 0; i < c.roots.size(); ++i)
            EXPECT_NEAR(found[uint32_t(i)], c.roots[i], 1e-9) << c.roots[0];
    }
}

TEST(NurbsPeriodic, EndsThatMeetWithParallelTangents) {
    EXPECT_TRUE(ClosedCubic(true).IsPeriodic());
    EXPECT_FALSE(OpenCubic(false).IsPeriodic());
    // Open, ends meet, tangents antiparallel: still periodic by this test.
    const MbNurbs hairpin = Make(3, false, Pts({{0, 0}, {2, 0}, {2, 2}, {-2, 2}, {-2, 0}, {0, 0}}),
                                 Vals({1, 1, 1, 1, 1, 1}), Vals({0, 0, 0, 1, 2, 3, 4, 4, 4}));
    EXPECT_TRUE(hairpin.IsPeriodic());
}

TEST(NurbsBreakInfo, KnotsByTheDerivativeThatJumps) {
    MbBreakInfo info;
    // A simple knot of a general cubic: the third derivative jumps.
    ASSERT_TRUE(OpenCubic(false).GetBreakInfo(info));
    EXPECT_EQ(ToVector(info.params), V({0, 1, 2.5, 4}));
    ASSERT_EQ(info.Count(), 4u);
    EXPECT_EQ(info.kinds[0], br_Second);
    EXPECT_EQ(info.kinds[1], br_Third);
    EXPECT_EQ(info.kinds[3], br_Second);
    EXPECT_GT(info.nurbsSize, 0.0);

    // A knot inserted into one polynomial piece: no break.
    MbNurbs smooth = Bezier();
    double t = 0.4;
    smooth.InsertKnots(t, 1, 1e-12);
    ASSERT_TRUE(smooth.GetBreakInfo(info));
    EXPECT_EQ(ToVector(info.params), V({0, 1}));

    // A triple knot at a corner.
    MbNurbs corner = Make(4, false, Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}),
                          Vals({1, 1, 1, 1, 1, 1, 1}), Vals({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    ASSERT_TRUE(corner.GetBreakInfo(info));
    ASSERT_EQ(ToVector(info.params), V({0, 1, 2}));
    EXPECT_EQ(info.kinds[1], br_First);

    // Closed: no separate start, the range's end knot is judged too.
    const MbNurbs closed = ClosedCubic(false);
    ASSERT_TRUE(closed.GetBreakInfo(info));
    EXPECT_TRUE(info.closed);
    EXPECT_EQ(info.period, 6.0);
    EXPECT_EQ(info.params[info.Count() - 1], 6.0);

    MbNurbs empty;
    EXPECT_FALSE(empty.GetBreakInfo(info));
}

// The smooth nodes of a stretch cut with the curve's breaks found once are
// those found afresh, bit for bit: stretches inside a span, across a break,
// starting or ending at one or within the parameter epsilon of one, the
// whole range (an offset keeps its own), over a closed curve's seam.
TEST(NurbsBreakInfo, StretchNodesFromBreaksFoundOnceAreTheSame) {
    const MbNurbs corner = Make(4, false, Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}}),
                                Vals({1, 1, 1, 1, 1, 1, 1}), Vals({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    const MbNurbs open = OpenCubic(false), closed = ClosedCubic(false);
    const MbOffsetCurve offset(open, 0.25);
    struct Case {
        const MbCurve2D* curve;
        double t1, t2;
    };
    const double beside = 0.5 * Math::paramEpsilon;
    // clang-format off
    const Case cases[] = {
        {&corner, 0.0, 2.0},          {&corner, 0.2, 0.7},          {&corner, 0.3, 1.6},
        {&corner, 1.0, 1.9},          {&corner, 0.1, 1.0},          {&corner, 0.4, 1.0 + beside},
        {&corner, 1.0 - beside, 1.5}, {&open, 0.5, 3.5},            {&open, 1.0, 2.5},
        {&open, 0.0, 4.0},            {&closed, 0.0, 6.0},          {&closed, 5.0, 7.0},
        {&closed, 0.5, 5.5},          {&offset, 0.0, 4.0},          {&offset, 0.7, 3.1},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::vector<double> breaks = CurveBreakParams(*c.curve);
        const V found = CurveSmoothNodes(*c.curve, c.t1, c.t2, Math::deviateSag, breaks);
        EXPECT_GE(found.size(), 2u) << c.t1 << " " << c.t2;
        EXPECT_EQ(found, CurveSmoothNodes(*c.curve, c.t1, c.t2, Math::deviateSag)) << c.t1 << " " << c.t2;
    }
    MbNurbs empty;
    EXPECT_TRUE(CurveBreakParams(empty).empty());
}

} // namespace

// The drawing fuzz seed's clamped cubic with a middle weight of -9.6e52:
// in doubles it stands at (3, 2) from the start on, with derivatives of
// rounding noise, and the last 1e-5 of its range is noise of the
// cancelling weights (its pole lies 1e-26 before its end, between doubles).
// Its box holds its ends, the standing point and the extremes of the noise
// that the box's scan meets (the pieces that stand within the length
// tolerance are scanned whole: the noise of the last one reaches 3.00038),
// to the last bit.
TEST(NurbsBox, ACurveStandingAtAPointWithNoisyDerivatives) {
    const MbNurbs c = Make(4, false, Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}}),
                           Vals({1, -4, -9.578097165117338e+52, 6.1035156249999993e-05, 1}),
                           Vals({0, 0, 0, 0, 1, 2, 2, 2, 2}));
    MbRect box;
    c.CalculateGabarit(box);
    EXPECT_LE(box.xmin, 0.0);
    EXPECT_GT(box.xmin, -1e-300);
    EXPECT_LE(box.ymin, 0.0);
    EXPECT_GT(box.ymin, -1e-300);
    EXPECT_EQ(box.ymax, 2.0);
    EXPECT_EQ(box.xmax, 3.0003797949960629);
}

}  // namespace nurbs_eval_test
