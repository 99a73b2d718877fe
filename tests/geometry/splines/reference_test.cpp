// The reference toolkit of the measuring tests checked against closed forms,
// and the curve generator's output checked for sound curves.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace reference_test {

using namespace geotest;

namespace {

TEST(ReferenceToolkit, MatchesClosedForms) {
    Owned<FnCurve> circle(Ellipse(3.0, 3.0));
    EXPECT_NEAR(ReferenceLength(*circle, {}), 6.0 * kPi, 1e-12);
    EXPECT_NEAR(ReferenceLength(*circle, 0.0, kPi / 2, {1.0}), 1.5 * kPi, 1e-12);

    // The kinked curve's length is exact only when split at its kink.
    Owned<KinkedCurve> kinked(new KinkedCurve());
    EXPECT_NEAR(ReferenceLength(*kinked, {1.0}), std::sqrt(2.0) + std::sqrt(1.25), 1e-12);

    Owned<FnCurve> ellipse(Ellipse(5.0, 2.0));
    const MbRect box = ReferenceExtent(*ellipse, {});
    EXPECT_NEAR(box.xmin, -5.0, 1e-12);
    EXPECT_NEAR(box.xmax, 5.0, 1e-12);
    EXPECT_NEAR(box.ymin, -2.0, 1e-12);
    EXPECT_NEAR(box.ymax, 2.0, 1e-12);

    const NearestRef near = ReferenceNearest(*ellipse, MbCartPoint(0.0, 7.0), {});
    EXPECT_NEAR(near.distance, 5.0, 1e-9);
    EXPECT_NEAR(near.t, kPi / 2, 1e-6);

    // y = 1 crosses the ellipse where sin t = 1/2.
    const std::vector<double> ts =
        ImplicitCrossings(*ellipse, [](const MbCartPoint& p) { return p.y - 1.0; }, {});
    ASSERT_EQ(ts.size(), 2u);
    EXPECT_NEAR(ts[0], kPi / 6, 1e-12);
    EXPECT_NEAR(ts[1], 5 * kPi / 6, 1e-12);

    // Two unit circles with centres 1 apart meet at x = 0.5.
    Owned<FnCurve> a(Ellipse(1.0, 1.0));
    Owned<FnCurve> b(Ellipse(1.0, 1.0));
    b->Move(MbVector(1.0, 0.0));
    const std::vector<CrossingRef> cs = ReferenceCrossings(*a, {}, *b, {}, 1e-12);
    ASSERT_EQ(cs.size(), 2u);
    for (const CrossingRef& c : cs) {
        EXPECT_NEAR(c.p.x, 0.5, 1e-11);
        EXPECT_NEAR(std::fabs(c.p.y), std::sqrt(0.75), 1e-11);
    }
}

TEST(ReferenceToolkit, GeneratorIsSeededAndGivesSoundCurves) {
    CurveGenerator g1(7), g2(7);
    for (int i = 0; i < 40; ++i) {
        const TestCurve a = g1.Any(), b = g2.Any();
        ASSERT_EQ(a.what, b.what);
        ASSERT_TRUE(a.curve->GetTMax() > a.curve->GetTMin()) << a.what;
        const double mid = 0.5 * (a.curve->GetTMin() + a.curve->GetTMax());
        EXPECT_EQ(PointAt(*a.curve, mid).x, PointAt(*b.curve, mid).x) << a.what;
    }
}

} // namespace

}  // namespace reference_test
