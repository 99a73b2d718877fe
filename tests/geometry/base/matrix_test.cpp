/*
 * Fixes the conventions of MbMatrix and MbPlacement by mapping known points and comparing the
 * results. Points act as row vectors, so a matrix built by successive calls applies them in call
 * order and the translation sits in the third row. The placement tests build on this: a placement
 * gives a matrix from local to world coordinates and one back, and both must stay consistent when
 * the placement is transformed or scaled. Degenerate input such as zero axes, singular matrices
 * and infinite elements has a defined outcome too.
 */
#include "geometry/curves/mb_matrix.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_placement.h"

namespace matrix_test {

namespace {

constexpr double kTol = 1e-12;

// Takes the point by value, so the caller's point is not changed by the in-place Transform.
MbCartPoint Map(MbCartPoint p, const MbMatrix& m) {
    p.Transform(m);
    return p;
}

void ExpectPoint(const MbCartPoint& p, double x, double y, double tol = kTol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

void ExpectMatrixNear(const MbMatrix& a, const MbMatrix& b, double tol = kTol) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(a.El(i, j), b.El(i, j), tol) << i << "," << j;
}

TEST(MbMatrix, PostMultiplicationActsAfterwards) {
    MbMatrix m;
    m.Init();
    m.Move(3, 4);
    m.Rotate(M_PI / 2);
    // The move gives (4, 4) and the quarter turn then gives (-4, 4). In the opposite order the
    // result would be (3, 5).
    ExpectPoint(Map({1, 0}, m), -4, 4);
}

TEST(MbMatrix, ProductTransformsByTheLeftFirst) {
    MbMatrix a, b;
    a.Move(1, 0);
    b.Scale(2);
    // Under a * b the point goes to (2, 1) and then (4, 2); under b * a it goes to (2, 2) and then
    // (3, 2).
    ExpectPoint(Map({1, 1}, a * b), 4, 2);
    ExpectPoint(Map({1, 1}, b * a), 3, 2);
    MbMatrix r;
    MulMatrix(a, b, r);
    EXPECT_EQ(r, a * b);
}

TEST(MbMatrix, NearIdentityFactorsAreIgnored) {
    MbMatrix m;
    m.Scale(1 + 1e-11);
    m.ScaleX(1 + 1e-11);
    m.Shift(1e-11);
    m.ShiftY(-1e-11);
    m.Move(0, 0);
    EXPECT_EQ(m, MbMatrix());
}

TEST(MbMatrix, ShearsAndScales) {
    MbMatrix m;
    m.ShiftX(2); // x' = x + 2y
    ExpectPoint(Map({1, 1}, m), 3, 1);
    m.Init();
    m.ShiftY(2); // y' = 2x + y
    ExpectPoint(Map({1, 1}, m), 1, 3);
    m.Init();
    m.ScaleX(3);
    m.ScaleY(2);
    ExpectPoint(Map({1, 1}, m), 3, 2);
    EXPECT_DOUBLE_EQ(m.GetScaleX(), 3);
    EXPECT_DOUBLE_EQ(m.GetScaleY(), 2);
    EXPECT_TRUE(m.IsDifferentScale());
    m.Init();
    m.Rotate(0.3);
    m.Scale(2);
    // The rotation leaves unequal elements in the matrix, but both axes are stretched by 2, so the
    // scales count as the same.
    EXPECT_FALSE(m.IsDifferentScale());
}

TEST(MbMatrix, ScalingAndRotationAboutAPoint) {
    MbMatrix m;
    const MbCartPoint c(1, 1);
    m.Init(c, 2, 3);
    EXPECT_DOUBLE_EQ(m.Det(3), 6);
    ExpectPoint(Map(c, m), 1, 1);
    // The offset from the centre, (1, 1), is stretched to (2, 3) and added back to (1, 1).
    ExpectPoint(Map({2, 2}, m), 3, 4);
    // Init replaces the scaling above. The offset (1, 0) of the point (2, 1) turns into (0, 1),
    // which gives (1, 2).
    m.Init(c, M_PI / 2);
    ExpectPoint(Map(c, m), 1, 1);
    ExpectPoint(Map({2, 1}, m), 1, 2);
}

TEST(MbMatrix, SymmetryReflectsInTheLine) {
    MbMatrix m;
    m.Symmetry({0, 1}, MbDirection(1, 0));
    // Mirroring in the line y = 1 sends y = 3 to 2 * 1 - 3 = -1.
    ExpectPoint(Map({5, 3}, m), 5, -1);
    EXPECT_TRUE(m.IsLeft());
    // A diagonal mirror line through (1, 0).
    m.Symmetry({1, 0}, MbDirection(std::sqrt(0.5), std::sqrt(0.5)));
    // The offset (0, 2) from (1, 0) has its coordinates swapped by the diagonal, giving (3, 0).
    // Symmetry must replace the matrix: with the earlier mirror still in it, (1, 2) would first go
    // to (1, 0) and stay there.
    ExpectPoint(Map({1, 2}, m), 3, 0);
    // No direction: reflection through the point, a defined answer.
    m.Symmetry({1, 1}, MbDirection(0, 0));
    ExpectPoint(Map({2, 3}, m), 0, -1);
}

TEST(MbMatrix, IsSingleLooksAtTheFirstTwoColumnsOnly) {
    MbMatrix m;
    EXPECT_TRUE(m.IsSingle());
    m.SetEl(2, 2, 5);
    EXPECT_TRUE(m.IsSingle());
    m.Init();
    m.SetEl(0, 2, 1);
    EXPECT_TRUE(m.IsSingle());
    m.Init();
    // The translation is stored in the first two columns, so even a move of 1e-6 is noticed,
    // unlike the larger edits of the third column above.
    m.Move(0, 1e-6);
    EXPECT_FALSE(m.IsSingle());
}

TEST(MbMatrix, CofactorsDeterminantsAndInverse) {
    MbMatrix id;
    EXPECT_EQ(id.Delta(0, 1, 3), 0);
    EXPECT_EQ(id.Det(3), 1);

    MbMatrix rot, back, inv;
    rot.Rotate(0.7);
    back.Rotate(-0.7);
    ASSERT_TRUE(rot.Div(inv));
    ExpectMatrixNear(inv, back);
    MbMatrix t = rot;
    // Adj works in place. For a rotation its result has to agree with the inverse, a turn by -0.7.
    t.Adj();
    ExpectMatrixNear(t, back);

    MbMatrix general;
    general.Rotate(0.4);
    general.ScaleX(3);
    general.ShiftX(0.5);
    general.Move(7, -2);
    ASSERT_TRUE(general.Div(inv));
    ExpectMatrixNear(general * inv, MbMatrix());
    // The inverse may be written into the matrix itself.
    MbMatrix self = general;
    // Each element of an inverse depends on several source elements, so results must not overwrite
    // the source before it has been read.
    ASSERT_TRUE(self.Div(self));
    ExpectMatrixNear(self, inv);
}

TEST(MbMatrix, SingularMatrixIsNotInverted) {
    MbMatrix collapse;
    collapse.ScaleX(0);
    MbMatrix r;
    r.Move(1, 2);
    const MbMatrix before = r;
    // The determinant is 0. Div reports failure and leaves the output matrix as it was, so callers
    // keep their old value.
    EXPECT_FALSE(collapse.Div(r));
    EXPECT_EQ(r, before);

    MbMatrix huge;
    huge.SetEl(0, 0, std::numeric_limits<double>::infinity());
    EXPECT_FALSE(huge.Div(r));
    EXPECT_EQ(r, before);
}

TEST(MbPlacement, AxesFromVectors) {
    MbPlacement p({1, 1}, {2, 0}, {0, -5});
    EXPECT_EQ(p.GetAxisX(), MbDirection(1, 0));
    EXPECT_EQ(p.GetAxisY(), MbDirection(0, -1));
    EXPECT_TRUE(p.IsLeft());
    // The origin is (1, 1), x points right and y points down, so local (1, 1) is world (2, 0).
    ExpectPoint(Map({1, 1}, p.LocalToWorld()), 2, 0);
    ExpectPoint(Map({2, 0}, p.WorldToLocal()), 1, 1);

    // ay only chooses the handedness.
    MbPlacement q({0, 0}, {0, 3}, {-5, 5});
    // The y axis is the perpendicular to x on the side where ay points: (-5, 5) lies to the left
    // of (0, 3), so the axis is (-1, 0) and not the normalised ay.
    EXPECT_FALSE(q.IsLeft());
    EXPECT_NEAR(q.GetAxisY().x, -1, kTol);
    EXPECT_NEAR(q.GetAxisY().y, 0, kTol);
}

TEST(MbPlacement, ZeroAxisGivesTheWorldAxes) {
    MbPlacement p({1, 2}, {0, 0}, {0, 0});
    EXPECT_EQ(p.GetAxisX(), MbDirection(1, 0));
    EXPECT_EQ(p.GetAxisY(), MbDirection(0, 1));
    ExpectPoint(Map({1, 2}, p.WorldToLocal()), 0, 0);
}

TEST(MbPlacement, TransformFollowsAMirror) {
    MbPlacement p({1, 1}, {1, 0}, {0, 1});
    MbMatrix m;
    m.Symmetry({0, 0}, MbDirection(1, 0));
    p.Transform(m);
    ExpectPoint(p.GetOrigin(), 1, -1);
    EXPECT_TRUE(p.IsLeft());
    // The mirrored y axis points down from the new origin (1, -1), so one unit along it ends at
    // (1, -2).
    ExpectPoint(Map({0, 1}, p.LocalToWorld()), 1, -2);
    ExpectMatrixNear(p.LocalToWorld() * p.WorldToLocal(), MbMatrix());
}

TEST(MbPlacement, TransformByCollapsingMatrixStaysFinite) {
    MbPlacement p({1, 1}, {1, 0}, {0, 1});
    MbMatrix m;
    m.ScaleX(0);
    // The x axis is squashed to zero length, so normalising it or inverting the matrix without a
    // check would divide by zero.
    p.Transform(m);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_TRUE(std::isfinite(p.WorldToLocal().El(i, j)));
}

TEST(MbPlacement, ScaleNormalisesAndFlipsHandedness) {
    MbPlacement p({1, 1}, {1, 0}, {0, 1});
    double lx = 0, ly = 0;
    // The x axis becomes (-2, 0), which is split into the length 2 and the unit axis (-1, 0). The
    // lengths are returned through lx and ly because the placement keeps unit axes.
    p.Scale(-2, 3, lx, ly);
    EXPECT_DOUBLE_EQ(lx, 2);
    EXPECT_DOUBLE_EQ(ly, 3);
    EXPECT_EQ(p.GetAxisX(), MbDirection(-1, 0));
    EXPECT_TRUE(p.IsLeft());
    ExpectPoint(p.GetOrigin(), -2, 3);

    p.Scale(0, 1, lx, ly);
    EXPECT_EQ(lx, 0);
}

} // namespace

}  // namespace matrix_test
