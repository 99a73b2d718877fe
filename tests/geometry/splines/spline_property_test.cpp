// Property tests of the spline classes against difference quotients and the
// sampled references, on seeded random curves (Z5_PROPERTY_CURVES sets how
// many).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace spline_property_test {

using namespace geotest;

namespace {

// The derivatives of random curves of every kind against central differences
// of the next lower one, inside the pieces between knots, nodes and joints.
TEST(SplineProperty, DerivativesMatchDifferenceQuotients) {
    CurveGenerator gen(1912);
    const int count = PropertyCurveCount();
    for (int i = 0; i < count; ++i) {
        const TestCurve tc = gen.Any();
        const MbCurve2D& c = *tc.curve;
        const std::vector<double> s = Pieces(c.GetTMin(), c.GetTMax(), tc.splits);
        for (size_t j = 0; j + 1 < s.size(); ++j) {
            const double a = s[j], b = s[j + 1];
            if (b - a < 1e-3) continue;
            for (double f : {0.3, 0.7}) {
                const double t = a + f * (b - a), h = 1e-4 * (b - a);
                const MbCartPoint pp = PointAt(c, t + h), pm = PointAt(c, t - h);
                const MbVector q1((pp.x - pm.x) / (2 * h), (pp.y - pm.y) / (2 * h));
                const MbVector q2 = (FirstDerAt(c, t + h) - FirstDerAt(c, t - h)) * (0.5 / h);
                const MbVector q3 = (SecondDerAt(c, t + h) - SecondDerAt(c, t - h)) * (0.5 / h);
                const MbVector d1 = FirstDerAt(c, t), d2 = SecondDerAt(c, t), d3 = ThirdDerAt(c, t);
                const double scale = tc.size / (b - a);
                EXPECT_LT((d1 - q1).Length(), 1e-5 * scale) << tc.what << " t=" << t;
                EXPECT_LT((d2 - q2).Length(), 1e-5 * scale / (b - a)) << tc.what << " t=" << t;
                EXPECT_LT((d3 - q3).Length(), 1e-4 * scale / ((b - a) * (b - a))) << tc.what << " t=" << t;
            }
        }
    }
}

} // namespace

}  // namespace spline_property_test
