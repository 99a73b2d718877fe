// The point curve: its own parameter range, the wrapping of a closed one
// (also over an empty range) and the answers of a single point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "geometry/curves/break_info.h"
#include "geometry/curves/point_curve.h"

namespace point_curve_test {

namespace {

// Checks a curve whose evaluated point stays the same, so the interest lies in corrected
// parameters and return values. Evaluation takes the parameter by reference and writes the
// corrected value back, so the tests pass a copy and compare it afterwards. Several outputs are
// preset to odd values, to show whether a call overwrote them or left them alone.
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(PointCurve, ParameterCorrection) {
    const MbCartPoint p(2, 3);
    // An open curve clamps: 5 becomes 3 and 0.5 becomes 1. A closed one shifts by its period of 2:
    // 0.5 becomes 2.5, while 5 becomes 3 and stays at that end instead of folding on to 1.
    struct Case {
        bool closed;
        double t, want;
    } cases[] = {
        {false, 5.0, 3.0}, {false, 0.5, 1.0}, {false, 2.5, 2.5},  {true, 5.0, 3.0},
        {true, 0.5, 2.5},  {true, 2.5, 2.5},  {false, kInf, 3.0}, {true, 1e300, 1.0},
    };
    for (const Case& c : cases) {
        MbPointCurve curve(p, 3.0, 1.0, c.closed);
        EXPECT_EQ(curve.GetTMin(), 1.0);
        EXPECT_EQ(curve.GetTMax(), 3.0);
        double t = c.t;
        MbCartPoint q;
        curve.PointOn(t, q);
        EXPECT_EQ(q, p);
        // Doubles near 1e300 lie much further apart than the period, so only the range is checked
        // and the table's 1.0 goes unused.
        if (c.t == 1e300) {
            EXPECT_GE(t, 1.0); // folded, whatever whole number of periods that is
            EXPECT_LE(t, 3.0);
        } else {
            EXPECT_EQ(t, c.want) << c.closed << " " << c.t;
        }
    }
}

TEST(PointCurve, ClosedOverAnEmptyRangeFoldsToItsStart) {
    MbPointCurve curve(MbCartPoint(1, 1), 4.0, 4.0, true);
    for (double t : {5.0, -3.0, kInf, -kInf, 1e300}) {
        double u = t;
        MbVector d(7, 7);
        curve.FirstDer(u, d);
        EXPECT_EQ(u, 4.0) << t;
        EXPECT_EQ(d, MbVector());
    }
}

TEST(PointCurve, AnswersOfAPoint) {
    MbPointCurve curve(MbCartPoint(2, 3), 0.0, 1.0, false);
    // The piece's range of 1 to 2 reaches past the source's 0 to 1 and is not clamped to it.
    std::unique_ptr<MbCurve2D> piece(curve.Trimmed(2.0, 1.0, -1));
    auto* trimmed = dynamic_cast<MbPointCurve*>(piece.get());
    ASSERT_NE(trimmed, nullptr);
    EXPECT_EQ(trimmed->GetTMin(), 1.0);
    EXPECT_EQ(trimmed->GetTMax(), 2.0);
    EXPECT_FALSE(trimmed->IsClosed());

    SArray<double> params(0, 2);
    params.Add(0.0);
    curve.IntersectHorizontal(3.0, params); // no duplicate test
    curve.IntersectVertical(2.0 + 1e-11, params);
    curve.IntersectVertical(2.1, params);
    // The preset 0, one hit from the horizontal and one from the vertical 1e-11 away; the line at
    // 2.1 adds none.
    EXPECT_EQ(params.Count(), 3u);

    EXPECT_EQ(curve.PointRelative(MbCartPoint(2, 3)), 0);
    EXPECT_EQ(curve.PointRelative(MbCartPoint(2, 4)), 1);
    EXPECT_EQ(curve.PointRelative(MbCartPoint(0, 0)), 1);
    EXPECT_EQ(curve.PointProjection(MbCartPoint(9, 9)), 0.0);
    EXPECT_DOUBLE_EQ(curve.DistanceToPoint(MbCartPoint(5, 7)), 5.0);
    EXPECT_EQ(curve.Step(0.3, 0.1), 1.0);
    EXPECT_EQ(curve.Offset(1.0), nullptr);
    double length = 5.0;
    EXPECT_FALSE(curve.HasLength(length));
    EXPECT_EQ(length, 0.0);
    MbCurve2D* part2 = reinterpret_cast<MbCurve2D*>(&curve);
    EXPECT_EQ(curve.DeletePart(0.2, 0.4, part2), 2);
    EXPECT_EQ(part2, &curve); // not written

    EXPECT_TRUE(curve.IsVisibleInRect(MbRect(0, 0, 5, 5), true));
    EXPECT_FALSE(curve.IsVisibleInRect(MbRect(3, 0, 5, 5), false));
    EXPECT_FALSE(curve.IsVisibleInRect(MbRect(), false));

    MbBreakInfo open;
    ASSERT_TRUE(curve.GetBreakInfo(open));
    EXPECT_EQ(open.Count(), 2u);
    MbBreakInfo closed;
    ASSERT_TRUE(MbPointCurve(MbCartPoint(), 0.0, 1.0, true).GetBreakInfo(closed));
    EXPECT_EQ(closed.Count(), 0u);

    // Position is compared with a tolerance, but closedness and the range must agree too.
    EXPECT_TRUE(curve.IsSame(MbPointCurve(MbCartPoint(2, 3 + 1e-9), 0.0, 1.0, false)));
    EXPECT_FALSE(curve.IsSame(MbPointCurve(MbCartPoint(2, 3), 0.0, 1.0, true)));
    EXPECT_FALSE(curve.IsSame(MbPointCurve(MbCartPoint(2, 3), 0.0, 1.1, false)));
}

}  // namespace point_curve_test
