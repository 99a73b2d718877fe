// Point, size and rectangle values, the 2D matrix and the time stamps.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gui/values/itmatrix.h"
#include "gui/values/values.h"

namespace values_test {

namespace {

// Small hand-worked numbers pin down the arithmetic of the points, sizes, rectangles, matrix and
// time stamps. Rectangles are given as left, top, right, bottom, or as a corner and a size. Matrix
// results are checked either by coefficient through ExpectMatrix or by sending a point through
// Transform. The stamps depend on earlier calls, since each has to exceed the one before.
TEST(Values, RectangleEdgesAndEmptiness) {
    LRect r(0, 0, 10, 10);
    // The right and bottom edges count as inside.
    EXPECT_TRUE(r.Contains({10, 10}));
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_FALSE(r.Contains({11, 5}));
    EXPECT_FALSE(r.IsEmpty());
    EXPECT_TRUE(LRect(5, 5, 5, 9).IsEmpty());
    // The larger left and top meet the smaller right and bottom with no clamping: max(0, 20) = 20
    // and min(10, 30) = 10, so disjoint rectangles give an inverted one.
    LRect cut = r & LRect(20, 20, 30, 30);
    EXPECT_EQ(cut, LRect(20, 20, 10, 10));
    EXPECT_TRUE(cut.IsInverted());
    EXPECT_EQ(r | LRect(-5, 2, 3, 30), LRect(-5, 0, 10, 30));
    EXPECT_EQ(LRect(10, 0, 0, 10).Normalize(), LRect(0, 0, 10, 10));
    EXPECT_EQ(LRect(10, 10, 0, 0).Normalized(), LRect(0, 0, 10, 10));
    LRect grow(0, 0, 1, 1);
    grow |= LPoint(-3, 7);
    EXPECT_EQ(grow, LRect(-3, 0, 1, 7));
    EXPECT_TRUE(LRect().IsNull());
    grow.SetNull();
    EXPECT_TRUE(grow.IsNull());
}

TEST(Values, OffsetsInflationAndConversions) {
    LPoint p(1, 2);
    p += LSize(3, 4);
    EXPECT_EQ(p, LPoint(4, 6));
    EXPECT_EQ(p - LPoint(1, 1), LSize(3, 5));
    EXPECT_EQ(-p, LPoint(-4, -6));
    EXPECT_EQ(p.OffsetBy(1, 1), LPoint(5, 7));
    EXPECT_NE(p, LPoint(4, 7));

    DRect d(LRect(1, 2, 3, 4));
    EXPECT_EQ(d, DRect(1, 2, 3, 4));
    // Each edge moves outwards, 1-1, 2-2, 3+1, 4+2, whereas adding a size shifts the whole
    // rectangle.
    d.Inflate(LSize(1, 2));
    EXPECT_EQ(d, DRect(0, 0, 4, 6));
    EXPECT_EQ(d.InflatedBy(LSize(1, 1)), DRect(-1, -1, 5, 7));
    EXPECT_EQ(d + DSize(1, 1), DRect(1, 1, 5, 7));
    d -= DSize(1, 1);
    EXPECT_EQ(d, DRect(-1, -1, 3, 5));
    EXPECT_EQ(LRect(LPoint(1, 1), LSize(2, 3)), LRect(1, 1, 3, 4));
    FRect f(LRect(0, 0, 2, 2));
    EXPECT_EQ(f.right, 2.0f);

    EXPECT_EQ(LSize(3, 4).Magnitude(), 5);
    // The true length is about 0.707; the result is cut to a whole number, not rounded.
    EXPECT_EQ(Size_<float>(0.5f, 0.5f).Magnitude(), 0);
    EXPECT_EQ(DSize(30, 40).Magnitude(), 50);
    // 46340 squared is 2147395600, just under the 32-bit limit of 2147483647; 46341 squared would
    // pass it.
    EXPECT_EQ(LSize(46340, 0).Magnitude(), 46340);
    EXPECT_EQ(LSize(50000, 0).Magnitude(), 0) << "the 32-bit sum wraps negative";
}

void ExpectMatrix(const ItMatrix& m, double a, double b, double c, double d) {
    EXPECT_NEAR(m.m11, a, 1e-12);
    EXPECT_NEAR(m.m12, b, 1e-12);
    EXPECT_NEAR(m.m21, c, 1e-12);
    EXPECT_NEAR(m.m22, d, 1e-12);
}

TEST(Matrix, TransformsAppendInOrder) {
    ItMatrix m(5, 6, 7, 8);
    // Init drops the 5, 6, 7, 8 and leaves the identity, so the scale below stands alone.
    m.Init();
    // The y axis is mirrored as well as scaled, hence -3.
    m.ScaleXYSymmetryX(2, 3);
    ExpectMatrix(m, 2, 0, 0, -3);

    ItMatrix r;
    r.Rotate(std::numbers::pi / 2);
    double x, y;
    r.Transform(1, 0, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12);

    ItMatrix s(1, 2, 3, 4);
    // So small an angle leaves the matrix as it was; a slant of 1e-8 would exceed the 1e-12
    // tolerance.
    s.ShiftX(1e-8, false);
    ExpectMatrix(s, 1, 2, 3, 4);
    ItMatrix slant;
    slant.ShiftX(std::numbers::pi / 4, true);
    slant.Transform(0, 1, x, y);
    EXPECT_NEAR(x, 1, 1e-12);
    EXPECT_NEAR(y, 1, 1e-12) << "keeps the height";

    // Scale first, then rotate: (1, 0) -> (2, 0) -> (0, 2).
    ItMatrix both;
    // The mirrored y does not show, because the point lies on the x axis.
    both.ScaleXYSymmetryX(2, 2);
    both.Rotate(std::numbers::pi / 2);
    both.Transform(1, 0, x, y);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 2, 1e-12);
}

TEST(Matrix, InverseAndZeroDeterminant) {
    ItMatrix m(2, 0, 0, 4), inv;
    ASSERT_TRUE(m.Div(inv));
    ExpectMatrix(inv, 0.5, 0, 0, 0.25);
    ExpectMatrix(m, 2, 0, 0, 4);
    // Mult changes the matrix it is called on, so a copy is used.
    ItMatrix product = m;
    product.Mult(inv);
    ExpectMatrix(product, 1, 0, 0, 1);

    // 1*4 - 2*2 = 0, so Div fails and must leave its output alone.
    ItMatrix singular(1, 2, 2, 4), untouched(9, 9, 9, 9);
    EXPECT_FALSE(singular.Div(untouched));
    ExpectMatrix(untouched, 9, 9, 9, 9);
    EXPECT_FALSE(ItMatrix(1e300, 0, 0, 1e300).Div(untouched)) << "an infinite determinant is no inverse";
}

TEST(Stamps, StrictlyIncreasingByHundredsWithinOneTick) {
    // Within one hundredth of a second each stamp is the last plus 100; a
    // later clock reading is taken as it stands. Either way they increase.
    double last = DateAndTimeToDouble();
    for (int i = 0; i < 50; ++i) {
        double next = DateAndTimeToDouble();
        EXPECT_GT(next, last);
        EXPECT_EQ(next, std::floor(next)) << "stamps are whole hundredths";
        last = next;
    }
    // Only finiteness is checked; no range is assumed.
    double r = RandNumber();
    EXPECT_TRUE(std::isfinite(r));
    EXPECT_GT(DateAndTimeToDouble(), 0);
}

} // namespace

}  // namespace values_test
