// Interpolation: broken lines and cubic interpolants through data points at
// given parameters.
#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nurbs_interp_test {

using namespace geotest;

namespace {

using V = std::vector<double>;

// A cubic polynomial curve, the source of data that must be reproduced.
MbCartPoint Cubic(double t) {
    return {1 + 2 * t - t * t + 0.5 * t * t * t, -3 + t + 2 * t * t - 0.25 * t * t * t};
}

// Takes one sample per parameter, in order, so the points and u match in count as the open
// interpolation calls require.
SArray<MbCartPoint> CubicData(const SArray<double>& u) {
    SArray<MbCartPoint> q;
    for (double t : u) q.Add(Cubic(t));
    return q;
}

// Checks the curve at the data parameters only, not between them. u may be longer than q, as it is
// for closed data, but not shorter.
void ExpectThrough(const MbNurbs& c, const SArray<MbCartPoint>& q, const SArray<double>& u, double tol) {
    for (uint32_t i = 0; i < q.Count(); ++i) EXPECT_LT(PointAt(c, u[i]).DistanceToPoint(q[i]), tol) << i;
}

TEST(NurbsInterpolation, BrokenLine) {
    MbNurbs c;
    ASSERT_TRUE(c.CreateNURBS2(Pts({{0, 0}, {3, 4}}), Vals({0, 5}), false));
    // GetDegree gives the order, one more than the polynomial degree: 2 for straight pieces, 4 for
    // cubics.
    EXPECT_EQ(c.GetDegree(), 2);
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 5, 5}));
    EXPECT_EQ(PointAt(c, 2.5), MbCartPoint(1.5, 2));
    // A closed line takes one parameter more than it has points: the fourth, 3, is where it comes
    // back to the first point. That point is appended as a real control point, so the result has 4
    // points and is still an open curve in form. The closing interval expected below equals 3 - 2
    // = 1.
    ASSERT_TRUE(c.CreateNURBS2(Pts({{0, 0}, {1, 0}, {1, 1}}), Vals({0, 1, 2, 3}), true));
    EXPECT_EQ(c.GetPointsCount(), 4);
    EXPECT_EQ(c.GetPoints()[3], MbCartPoint(0, 0));
    EXPECT_FALSE(c.IsClosed());
    EXPECT_EQ(ToVector(c.GetClosingIntervals()), V({1.0}));
}

TEST(NurbsInterpolation, NotAKnotKnotsAndControlPoints) {
    MbNurbs c;
    ASSERT_TRUE(c.CreateNURBS4(Pts({{0, 0}, {3, 6}}), Vals({1, 4}), false));
    ASSERT_EQ(c.GetPointsCount(), 4);
    // Two points give a straight line written as a cubic, with the inner control points at thirds
    // of the chord: (3, 6) / 3 = (1, 2).
    const MbCartPoint want[] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}};
    for (int i = 0; i < 4; ++i) EXPECT_LT(c.GetPoints()[uint32_t(i)].DistanceToPoint(want[i]), 1e-14) << i;
    EXPECT_EQ(ToVector(c.GetKnots()), V({1, 1, 1, 1, 4, 4, 4, 4}));

    const SArray<MbCartPoint> q3 = Pts({{0, 0}, {1, 1}, {3, 0}});
    const SArray<double> u3 = Vals({0, 1, 3});
    ASSERT_TRUE(c.CreateNURBS4(q3, u3, false));
    EXPECT_EQ(c.GetPointsCount(), 5);
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 0, 1, 3, 3, 3, 3}));
    ExpectThrough(c, q3, u3, 1e-12);
    // The start derivative of the parabola through the three points.
    const double h1 = 1, h2 = 3, h3 = 2;
    // Here h1 = u1 - u0, h2 = u2 - u0 and h3 = u2 - u1. The factors are -4/3, 3/2 and -1/6, so the
    // expected start derivative is (1, 1.5).
    const MbVector start = MbVector(q3[0]) * (-(h1 + h2) / (h1 * h2)) + MbVector(q3[1]) * (h2 / (h1 * h3)) +
                           MbVector(q3[2]) * (-h1 / (h2 * h3));
    EXPECT_LT((FirstDerAt(c, 0) - start).Length(), 1e-12);

    // Not-a-knot leaves out the second and the last but one parameter as knots. With four
    // parameters that drops 0.5 and 2, and a single cubic span remains; with five, as below, 0.5
    // and 3 go and only 2 stays.
    SArray<double> u4 = Vals({0, 0.5, 2, 3});
    ASSERT_TRUE(c.CreateNURBS4(CubicData(u4), u4, false));
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 0, 3, 3, 3, 3}));
    SArray<double> u5 = Vals({0, 0.5, 2, 3, 3.2});
    ASSERT_TRUE(c.CreateNURBS4(CubicData(u5), u5, false));
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 0, 2, 3.2, 3.2, 3.2, 3.2}));
}

// A single cubic meets every interpolation condition and has no jump in its third derivative at
// any knot, so the not-a-knot interpolant of its samples must be that same cubic, whatever the
// spacing of the parameters.
TEST(NurbsInterpolation, NotAKnotReproducesACubic) {
    for (const SArray<double>& u :
         {Vals({0, 0.5, 2, 3}), Vals({0, 0.3, 0.9, 2, 3.5}), Vals({-1, 0, 0.2, 1, 1.1, 2.5, 4}),
          Vals({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}) {
        MbNurbs c;
        ASSERT_TRUE(c.CreateNURBS4(CubicData(u), u, false));
        const double a = u[0], b = u[u.Count() - 1];
        // The 41 samples fall between the data points as well, where a curve that merely passes
        // through the data could still stray.
        for (int i = 0; i <= 40; ++i) {
            const double t = a + (b - a) * i / 40.0;
            EXPECT_LT(PointAt(c, t).DistanceToPoint(Cubic(t)), 1e-9) << u.Count() << " " << t;
        }
    }
}

TEST(NurbsInterpolation, EndVectors) {
    const SArray<double> u = Vals({0, 1, 2.5, 3, 4.5});
    const SArray<MbCartPoint> q = Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, 1}});
    MbNurbs natural;
    // The last two flags say, for the start and the end, whether the vector is a first derivative
    // (true) or a second one (false). Zero vectors with both flags false therefore ask for a
    // natural spline.
    ASSERT_TRUE(natural.CreateNURBS4(q, u, MbVector(), MbVector(), false, false, false));
    // Five data points plus one condition at each end need 5 + 2 = 7 control points.
    EXPECT_EQ(natural.GetPointsCount(), 7);
    ExpectThrough(natural, q, u, 1e-12);
    EXPECT_LT(SecondDerAt(natural, 0.0).Length(), 1e-12);
    EXPECT_LT(SecondDerAt(natural, 4.5).Length(), 1e-12);

    const MbVector v0(1, 3), v1(-2, 0.5);
    MbNurbs clamped;
    ASSERT_TRUE(clamped.CreateNURBS4(q, u, v0, v1, false, true, true));
    ExpectThrough(clamped, q, u, 1e-12);
    EXPECT_LT((FirstDerAt(clamped, 0.0) - v0).Length(), 1e-12);
    EXPECT_LT((FirstDerAt(clamped, 4.5) - v1).Length(), 1e-12);

    MbNurbs mixed;
    // The flags act separately: v0 is the first derivative at the start, while (1, 1) is the
    // second derivative at the end.
    ASSERT_TRUE(mixed.CreateNURBS4(q, u, v0, MbVector(1, 1), false, true, false));
    ExpectThrough(mixed, q, u, 1e-12);
    EXPECT_LT((FirstDerAt(mixed, 0.0) - v0).Length(), 1e-12);
    EXPECT_LT((SecondDerAt(mixed, 4.5) - MbVector(1, 1)).Length(), 1e-10);

    // Two points, second derivatives given.
    MbNurbs two;
    // With no interior knot the curve is one cubic on [0, 1], whose second derivative runs
    // linearly from (0, 4) to zero.
    ASSERT_TRUE(two.CreateNURBS4(Pts({{0, 0}, {2, 1}}), Vals({0, 1}), MbVector(0, 4), MbVector(), false,
                                 false, false));
    EXPECT_LT((SecondDerAt(two, 0.0) - MbVector(0, 4)).Length(), 1e-12);
    EXPECT_LT(SecondDerAt(two, 1.0).Length(), 1e-12);
}

TEST(NurbsInterpolation, TangentsAtEveryPoint) {
    const SArray<double> u = Vals({0, 1, 2.5, 3});
    const SArray<MbCartPoint> q = Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    SArray<MbVector> tan;
    for (const MbVector& v : {MbVector(1, 2), MbVector(1, 0), MbVector(1, -1), MbVector(0, -2)}) tan.Add(v);
    MbNurbs c;
    ASSERT_TRUE(c.CreateNURBS4(q, tan, u, false));
    EXPECT_EQ(c.GetForm(), ncf_Hermit);
    EXPECT_EQ(c.GetPointsCount(), 8);
    // Each interior parameter is a double knot, which lets the second derivative jump there while
    // the tangent stays continuous. Two control points per data point give 8, and 8 + 4 = 12
    // knots.
    EXPECT_EQ(ToVector(c.GetKnots()), V({0, 0, 0, 0, 1, 1, 2.5, 2.5, 3, 3, 3, 3}));
    ExpectThrough(c, q, u, 1e-12);
    for (uint32_t i = 0; i < 4; ++i) {
        // The tangent is read 1e-9 inside the range, after each point but before the last one. The
        // tolerance of 1e-6 leaves room for the change of the derivative over that step.
        double t = u[i] + (i == 3 ? -1e-9 : 1e-9);
        EXPECT_LT((FirstDerAt(c, t) - tan[i]).Length(), 1e-6) << i;
    }
    MbNurbs loop;
    // The fifth parameter, 4, brings the loop back to the first point with the first tangent. That
    // repeated point adds its own pair of control points, and the result stays open in form.
    ASSERT_TRUE(loop.CreateNURBS4(q, tan, Vals({0, 1, 2.5, 3, 4}), true));
    EXPECT_EQ(loop.GetPointsCount(), 2 * (4 + 1));
    EXPECT_FALSE(loop.IsClosed());
    EXPECT_LT(PointAt(loop, 4).DistanceToPoint(q[0]), 1e-14);
    EXPECT_LT((FirstDerAt(loop, 4) - tan[0]).Length(), 1e-9);
}

TEST(NurbsInterpolation, RationalForm) {
    const SArray<double> u = Vals({0, 1, 2.5, 3, 4.5});
    const SArray<MbCartPoint> q = Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, 1}});
    MbNurbs plain, twice;
    ASSERT_TRUE(plain.CreateNURBS4(q, u, false));
    SArray<double> params(u);
    // A common weight cancels in the rational quotient, so weights of 2 must give the same knots
    // and points as the plain interpolant, compared here without a tolerance.
    ASSERT_TRUE(twice.CreateNURBS4(Vals({2, 2, 2, 2, 2}), q, params, false));
    EXPECT_EQ(ToVector(twice.GetKnots()), ToVector(plain.GetKnots()));
    EXPECT_EQ(ToVector(twice.GetWeights()), V({2, 2, 2, 2, 2}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(twice.GetPoints()[uint32_t(i)], plain.GetPoints()[uint32_t(i)]);

    MbNurbs rational;
    ASSERT_TRUE(rational.CreateNURBS4(Vals({1, 2, 0.5, 1, 3}), q, params, false));
    ExpectThrough(rational, q, u, 1e-12);
    // Unequal data weights must show up in the control weights; passing through the points alone
    // would not prove that they were used.
    EXPECT_NE(rational.GetWeights()[1], rational.GetWeights()[0]);

    for (int n : {2, 3}) {
        SArray<double> shortU = n == 2 ? Vals({0, 2}) : Vals({0, 1, 3});
        const SArray<MbCartPoint> shortQ = n == 2 ? Pts({{0, 0}, {2, 1}}) : Pts({{0, 0}, {1, 1}, {3, 0}});
        MbNurbs c;
        ASSERT_TRUE(c.CreateNURBS4(n == 2 ? Vals({1, 3}) : Vals({1, 3, 2}), shortQ, shortU, false));
        // The call must leave the caller's parameter array at its own length, also for two and
        // three points.
        EXPECT_EQ(shortU.Count(), uint32_t(n));
        ExpectThrough(c, shortQ, shortU, 1e-12);
    }
}

TEST(NurbsInterpolation, RefusalsLeaveTheCurveUnchanged) {
    const SArray<MbCartPoint> q = Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}});
    struct Case {
        const char* name;
        SArray<double> u;
    };
    // Four points of an open curve need exactly four strictly increasing parameters. Each case
    // breaks this in one way; five parameters would fit only a closed curve.
    const Case cases[] = {
        {"too few", Vals({0, 1, 2})},
        {"closed count for open", Vals({0, 1, 2, 3, 4})},
        {"repeated parameter", Vals({0, 1, 1, 3})},
        {"decreasing", Vals({0, 2, 1, 3})},
        {"NaN", Vals({0, 1, std::nan(""), 3})},
    };
    for (const Case& c : cases) {
        // Each case starts from a new quarter circle, so a change made in one cannot carry over to
        // the next.
        MbNurbs curve = QuarterCircle();
        SArray<double> u(c.u);
        SArray<MbVector> tan;
        tan.Fill(4, MbVector(1, 0));
        EXPECT_FALSE(curve.CreateNURBS2(q, c.u, false)) << c.name;
        EXPECT_FALSE(curve.CreateNURBS4(q, c.u, false)) << c.name;
        EXPECT_FALSE(curve.CreateNURBS4(q, c.u, MbVector(), MbVector(), false, true, true)) << c.name;
        EXPECT_FALSE(curve.CreateNURBS4(q, tan, c.u, false)) << c.name;
        EXPECT_FALSE(curve.CreateNURBS4(Vals({1, 2, 3, 4}), q, u, false)) << c.name;
        // A broken line would report order 2 and a cubic 4, so order 3 with the old middle weight
        // and a gap of exactly zero shows that no refused call touched the curve.
        EXPECT_EQ(curve.GetDegree(), 3) << c.name;
        EXPECT_NEAR(curve.GetWeights()[1], std::sqrt(0.5), 1e-15) << c.name;
        EXPECT_EQ(ShapeGap(curve, QuarterCircle()), 0.0) << c.name;
    }
    MbNurbs curve = QuarterCircle();
    SArray<double> u2 = Vals({0, 1, 2});
    // Three parameters are the right count for two points closed, so it is the number of points
    // that is refused here.
    EXPECT_FALSE(curve.CreateNURBS4(Vals({2, 2}), Pts({{0, 0}, {1, 1}}), u2, true));
    EXPECT_FALSE(curve.CreateNURBS4(Pts({{0, 0}, {1, 1}}), u2, true));
    EXPECT_EQ(curve.GetDegree(), 3);
}

} // namespace

}  // namespace nurbs_interp_test
