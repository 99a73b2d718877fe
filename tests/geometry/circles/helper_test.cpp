// Construction helpers: the circle through three points, a trimmed piece of
// any curve and the ellipse of a conic equation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/construction.h"

namespace helper_test {

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

TEST(CircleCentre3Points, FoundOrCentreUntouched) {
    MbCartPoint centre(9, 9);
    // The right angle is at the first point, so the centre is the middle of the opposite side,
    // from (2, 0) to (0, 2): (1, 1).
    EXPECT_EQ(CircleCentre3Points(MbCartPoint(0, 0), MbCartPoint(2, 0), MbCartPoint(0, 2), centre), 1);
    EXPECT_NEAR(centre.x, 1.0, 1e-12);
    EXPECT_NEAR(centre.y, 1.0, 1e-12);
    // All three points are 5 away from the origin; for the first, 9 + 16 = 25.
    EXPECT_EQ(CircleCentre3Points(MbCartPoint(3, 4), MbCartPoint(-5, 0), MbCartPoint(0, 5), centre), 1);
    EXPECT_NEAR(centre.x, 0.0, 1e-12);
    EXPECT_NEAR(centre.y, 0.0, 1e-12);

    const MbCartPoint bad[][3] = {
        {{0, 0}, {2, 0}, {1, 0}}, // collinear
        {{0, 0}, {2, 0}, {0, 0}}, // p3 = p1
        {{0, 0}, {0, 0}, {1, 1}}, // p1 = p2
        {{0, 0}, {1, 1}, {1, 1}}, // p2 = p3
        {{0, 0}, {1, 1}, {2, 2 + 1e-7}},
    };
    for (const auto& p : bad) {
        // A fresh marker value for each case shows that failure leaves the centre unwritten. The
        // last row is only 1e-7 off a straight line and still counts as collinear.
        MbCartPoint c(7, 7);
        EXPECT_EQ(CircleCentre3Points(p[0], p[1], p[2], c), 0);
        EXPECT_EQ(c, MbCartPoint(7, 7));
    }
}

TEST(CreateTrimmedCurve, AsksTheCurve) {
    // A missing curve gives a null result and is not followed.
    EXPECT_EQ(CreateTrimmedCurve(nullptr, 0.0, 1.0, 1), nullptr);
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    std::unique_ptr<MbCurve2D> piece(CreateTrimmedCurve(&circle, 0.0, kPi, 1));
    ASSERT_NE(dynamic_cast<MbArc*>(piece.get()), nullptr);
    EXPECT_DOUBLE_EQ(piece->GetTMax(), kPi);
}

TEST(CanonicConicToEllipse, Cases) {
    struct Case {
        // Coefficients of A x^2 + B xy + C y^2 + D x + E y + F = 0. The result is 1 for an
        // ellipse, 2 for another conic and 0 when no curve exists.
        double A, B, C, D, E, F;
        int result;
        // The larger half-axis comes first as a. In the second row it lies along y, which the
        // angle of -pi/2 expresses.
        double a, b, cx, cy, angle;
    } cases[] = {
        {1.0 / 9, 0, 1.0 / 4, 0, 0, -1, 1, 3, 2, 0, 0, 0},
        {1.0 / 4, 0, 1.0 / 9, 0, 0, -1, 1, 3, 2, 0, 0, -kPi / 2.0},
        // (x - 1)^2 / 9 + (y + 2)^2 / 4 = 1, expanded
        {1.0 / 9, 0, 1.0 / 4, -2.0 / 9, 1.0, 1.0 / 9 + 1.0 - 1.0, 1, 3, 2, 1, -2, 0},
        {1, 0, -1, 0, 0, -1, 2, 0, 0, 0, 0, 0}, // hyperbola
        {0, 0, 1, -1, 0, 0, 2, 0, 0, 0, 0, 0},  // parabola
        {1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0},   // no real points
        {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // a single point
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},   // no equation
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.A << " " << c.C << " " << c.F);
        double a = -1, b = -1, angle = -1;
        MbCartPoint centre(9, 9);
        ASSERT_EQ(CanonicConicToEllipse(c.A, c.B, c.C, c.D, c.E, c.F, a, b, centre, angle), c.result);
        // The half-axes, centre and angle are checked for ellipses only.
        if (c.result != 1) continue;
        EXPECT_NEAR(a, c.a, 1e-9);
        EXPECT_NEAR(b, c.b, 1e-9);
        EXPECT_NEAR(centre.x, c.cx, 1e-9);
        EXPECT_NEAR(centre.y, c.cy, 1e-9);
        EXPECT_NEAR(angle, c.angle, 1e-9);
    }
}

TEST(CanonicConicToEllipse, AxesAtFortyFiveDegrees) {
    // x'^2/9 + y'^2/4 = 1 with x' along (1, 1)/sqrt 2: A = C, B != 0.
    const double p = 1.0 / 9, q = 1.0 / 4;
    double a = 0, b = 0, angle = 0;
    MbCartPoint centre;
    // With x' = (x + y) / sqrt 2 and y' = (y - x) / sqrt 2, p x'^2 + q y'^2 expands to (p + q)/2
    // for x^2 and y^2 and to p - q for xy.
    ASSERT_EQ(CanonicConicToEllipse((p + q) / 2, p - q, (p + q) / 2, 0, 0, -1, a, b, centre, angle), 1);
    EXPECT_NEAR(a, 3.0, 1e-9);
    EXPECT_NEAR(b, 2.0, 1e-9);
    // The tangent is compared because an axis has no direction: pi/4 and -3 pi/4 describe the same
    // one.
    EXPECT_NEAR(std::tan(angle), 1.0, 1e-9); // the a axis along (1, 1)
}

}  // namespace helper_test
