// Bad input to the spline classes' evaluation and knot code: parameters that
// are not numbers or infinite, zero weights, empty spans, knots closer than
// the double epsilon and curves of zero size give defined answers, never a
// NaN or a hang.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace bad_input_test {

using namespace geotest;

namespace {

// Feeds extreme parameters and degenerate or invalid data to the spline classes and demands finite
// answers. The shared check, ExpectSoundEvaluation, takes any curve through its base class and
// evaluates the point and three derivatives; the tests differ only in the curves they hand to it.
// Degenerate but acceptable data must stay usable after knot insertion and degree raising, while
// invalid data must leave a curve without points that can still be evaluated. The Finite overloads
// cover points and vectors.
bool Finite(const MbCartPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool Finite(const MbVector& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Point and derivatives at parameters in and far out of range, and the
// parameter brought into the range.
void ExpectSoundEvaluation(const MbCurve2D& c, const std::string& what) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    for (double t0 :
         {nan, inf, -inf, 1e300, -1e300, c.GetTMin(), c.GetTMax(), 0.5 * (c.GetTMin() + c.GetTMax())}) {
        // PointOn corrects its parameter in place, so it works on a copy and t0 stays available
        // for the derivatives and the messages.
        double t = t0;
        MbCartPoint p;
        c.PointOn(t, p);
        // The corrected parameter must be finite and inside the range even when the input was not
        // a number, since callers go on with the written-back value.
        EXPECT_TRUE(std::isfinite(t) && t >= c.GetTMin() && t <= c.GetTMax())
            << what << " t0=" << t0 << " t=" << t;
        EXPECT_TRUE(Finite(p)) << what << " t0=" << t0;
        // The original value is restored, otherwise the derivatives would see only the parameter
        // that PointOn has already corrected.
        t = t0;
        EXPECT_TRUE(Finite(FirstDerAt(c, t))) << what << " t0=" << t0;
        EXPECT_TRUE(Finite(SecondDerAt(c, t))) << what << " t0=" << t0;
        EXPECT_TRUE(Finite(ThirdDerAt(c, t))) << what << " t0=" << t0;
    }
}

TEST(SplineBadInput, ParametersOutOfRangeNotANumberOrInfinite) {
    // The seed is fixed, so a failure can be repeated; the description in the message tells which
    // kind of curve failed.
    CurveGenerator gen(1911);
    for (int i = 0; i < 60; ++i) {
        const TestCurve tc = gen.Any();
        ExpectSoundEvaluation(*tc.curve, tc.what);
    }
}

TEST(SplineBadInput, DegenerateNurbs) {
    // This is the gap between 1 and the next double. After 0 it gives a distinct knot with a tiny
    // span, but 3 + e rounds back to 3, because doubles near 3 are twice as far apart. The closed
    // case therefore has both a nearly empty span and a truly double knot.
    const double e = 2.220446049250313e-16;
    // An open curve takes as many knots as points plus order, as with 3 + 3 = 6; the closed one
    // here has 4 points, order 3 and 9 knots. In the last case all knots are 3, so the range has
    // no length and its middle is 3 too.
    struct Case {
        const char* name;
        MbNurbs curve;
    } cases[] = {
        {"zero weights",
         Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}}), Vals({0, 0, 0}), Vals({0, 0, 0, 1, 1, 1}))},
        {"one zero weight",
         Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}}), Vals({1, 0, 1}), Vals({0, 0, 0, 1, 1, 1}))},
        {"knots within the epsilon", Make(4, false, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}),
                                          Vals({1, 2, 1, 0.5, 1}), Vals({0, 0, 0, 0, e, 1, 1, 1, 1}))},
        {"closed, knots within the epsilon",
         Make(3, true, Pts({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), Vals({1, 3, 1, 1}),
              Vals({-2, -1, 0, e, 1, 2, 3, 3 + e, 4}))},
        {"zero size",
         Make(3, false, Pts({{5, 5}, {5, 5}, {5, 5}}), Vals({1, 1, 1}), Vals({0, 0, 0, 1, 1, 1}))},
        {"empty range", Make(2, false, Pts({{4, 5}, {6, 7}}), Vals({1, 1}), Vals({3, 3, 3, 3}))},
    };
    for (Case& c : cases) {
        ExpectSoundEvaluation(c.curve, c.name);
        double t = 0.5 * (c.curve.GetTMin() + c.curve.GetTMax());
        // Insertion and raising each start from a fresh copy, so a failure in one cannot come from
        // the other.
        MbNurbs d(c.curve);
        d.InsertKnots(t, 2, Math::paramEpsilon);
        ExpectSoundEvaluation(d, std::string(c.name) + " after insertion");
        MbNurbs r(c.curve);
        r.RaiseDegree(r.GetDegree() + 1, Math::paramEpsilon);
        ExpectSoundEvaluation(r, std::string(c.name) + " after raising");
    }
}

TEST(SplineBadInput, NonFiniteOrDecreasingNurbsDataIsRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN(),
                 inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        MbNurbs curve;
    } cases[] = {
        {"not-a-number knot", Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), Vals({1, 1, 1, 1}),
                                   Vals({0, 0, 0, nan, 2, 2, 2}))},
        {"infinite knot", Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), Vals({1, 1, 1, 1}),
                               Vals({0, 0, 0, 1, inf, inf, inf}))},
        {"infinite weight", Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), Vals({1, inf, 1, 1}),
                                 Vals({0, 0, 0, 1, 2, 2, 2}))},
        {"decreasing knots", Make(3, false, Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), Vals({1, 1, 1, 1}),
                                  Vals({0, 0, 0, 3, 2, 2, 2}))},
        {"not-a-number point", Make(3, true, Pts({{0, 0}, {nan, 1}, {2, 0}, {3, 1}}), Vals({1, 1, 1, 1}),
                                    Vals({-2, -1, 0, 1, 2, 3, 4, 5, 6}))},
    };
    for (Case& c : cases) {
        // Refusal shows as a curve without points rather than as an exception, so this count is
        // how a caller can notice it.
        EXPECT_EQ(c.curve.GetPointsCount(), 0) << c.name;
        ExpectSoundEvaluation(c.curve, c.name);
        // Knot work and degree elevation end, whatever the data.
        MbNurbs d(c.curve);
        double t = 0.5 * (d.GetTMin() + d.GetTMax());
        d.InsertKnots(t, d.GetDegree(), Math::paramEpsilon);
        MbNurbs r(c.curve);
        const int k = r.GetDegree();
        // Raising may be refused here, but a refusal must leave the degree as it was.
        if (!r.RaiseDegree(k + 1, Math::paramEpsilon)) { EXPECT_EQ(r.GetDegree(), k) << c.name; }
        MbNurbs o(c.curve);
        // Nothing is compared after this call; the test asks only that it returns for a curve
        // without points.
        o.UnClamped(!o.IsClosed());
    }
}

TEST(SplineBadInput, ZeroSizeSplines) {
    // Every chord between these points has length zero, so any rule that divides by chord length
    // or normalises a tangent meets a zero here.
    const SArray<MbCartPoint> same = Pts({{2, 3}, {2, 3}, {2, 3}});
    MbCubicSpline cubic;
    cubic.Init(same, false);
    ExpectSoundEvaluation(cubic, "cubic spline");
    MbBezier bezier;
    bezier.Init(same, false);
    ExpectSoundEvaluation(bezier, "bezier");
    const MbHermit hermite(same, false, MbVector(), MbVector());
    ExpectSoundEvaluation(hermite, "hermite");
    const MbPolyline polyline(same, false);
    ExpectSoundEvaluation(polyline, "polyline");
}

} // namespace

}  // namespace bad_input_test
