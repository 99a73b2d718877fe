/*
 * Checks the small vector types: angles between vectors, distances, reflections, moves and
 * rotations of points, and the weighted points of MbHomogeneous. Much of it concerns degenerate
 * input, where a direction cannot be computed and a fixed fallback is expected. The transform
 * tests use MbMatrix to separate what translation does to points from what it does to vectors and
 * directions.
 */
#include "geometry/curves/mb_cart_point.h"

#include <cmath>

#include <gtest/gtest.h>

#include "geometry/curves/mb_homogeneous.h"
#include "geometry/curves/mb_matrix.h"

namespace points_test {

namespace {

constexpr double kTol = 1e-12;

void ExpectPoint(const MbCartPoint& p, double x, double y, double tol = kTol) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

// The angle runs from the first vector to the second, counter-clockwise positive. Lengths do not
// matter, opposite vectors give +pi, and a zero vector gives 0.
TEST(Angle2Vectors, SignedAngles) {
    struct Case {
        MbVector a, b;
        double angle;
    };
    const Case cases[] = {
        {{1, 0}, {0, 1}, M_PI / 2}, {{0, 1}, {1, 0}, -M_PI / 2},       {{1, 0}, {-2, 0}, M_PI},
        {{1, 0}, {1, 1}, M_PI / 4}, {{3, 0}, {-1, -1}, -3 * M_PI / 4}, {{0, 0}, {1, 0}, 0.0},
        {{1, 0}, {1e-7, 0}, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Angle2Vectors(c.a, c.b), c.angle, 1e-12)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
}

TEST(Angle2Vectors, ParallelVectorsGiveNegativeZero) {
    const double a = Angle2Vectors({1, 0}, {2, 0});
    EXPECT_EQ(a, 0.0);
    // The comparison with 0.0 also holds for -0.0, so only the sign bit can show which zero came
    // back.
    EXPECT_TRUE(std::signbit(a));
}

TEST(MbCartPoint, DistanceToLineSeg) {
    const MbCartPoint p1(0, 0), p2(4, 0);
    // The perpendicular foot (5, 0) falls outside the segment, so the distance is taken to p2: the
    // offset (1, 1) gives sqrt 2, not 1.
    EXPECT_NEAR(MbCartPoint(5, 1).DistanceToLineSeg(p1, p2), std::sqrt(2.0), kTol); // beyond p2
    EXPECT_NEAR(MbCartPoint(2, 1).DistanceToLineSeg(p1, p2), 1.0, kTol);
    EXPECT_NEAR(MbCartPoint(-3, 4).DistanceToLineSeg(p1, p2), 5.0, kTol); // behind p1
    // A segment shorter than LengthEps in both coordinates is a point.
    EXPECT_NEAR(MbCartPoint(3, 4).DistanceToLineSeg(p1, MbCartPoint(1e-7, 0)), 5.0, kTol);
}

TEST(MbCartPoint, Mirrow) {
    ExpectPoint(MbCartPoint(1, 1).Mirrow({0, 0}, {1, 0}), 1, -1);
    // Without a line direction the point is reflected through p1 itself, so (1, 1) goes to (-1,
    // -1).
    ExpectPoint(MbCartPoint(1, 1).Mirrow({0, 0}, {0, 0}), -1, -1); // through p1
    ExpectPoint(MbCartPoint(2, 0).Mirrow({0, 0}, {1, 1}), 0, 2);
}

TEST(MbCartPoint, Classify) {
    struct Case {
        MbCartPoint p, p1, p2;
        int result;
    };
    // Sides are judged looking from p1 to p2: for the diagonal, (0, 1) is on the left and (1, 0)
    // on the right.
    const Case cases[] = {
        {{2, 0}, {0, 0}, {4, 0}, 3},   // axis-parallel: a.y*b.y is zero
        {{2, 2}, {0, 0}, {4, 4}, 4},   // between the ends
        {{0, 1}, {0, 0}, {4, 4}, 0},   // left
        {{1, 0}, {0, 0}, {4, 4}, 1},   // right
        {{5, 5}, {0, 0}, {4, 4}, 2},   // beyond the end
        {{-1, -1}, {0, 0}, {4, 4}, 3}, // behind the start
        {{4, 4}, {0, 0}, {4, 4}, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(c.p.Classify(c.p1, c.p2), c.result) << c.p.x << "," << c.p.y;
}

TEST(MbCartPoint, MovesAlongAndUntil) {
    MbCartPoint p(0, 0);
    // The first argument is a target point and the second a distance: the unit direction (0.6,
    // 0.8) times 2.5 gives (1.5, 2).
    p.MoveAlongLine({3, 4}, 2.5);
    ExpectPoint(p, 1.5, 2);
    MbCartPoint q(3, 4);
    // The point slides along the ray from the given centre until its distance is 10, so (3, 4) at
    // distance 5 doubles to (6, 8).
    q.MoveUntilDist({0, 0}, 10);
    ExpectPoint(q, 6, 8);
    MbCartPoint r(1, 1);
    // The target equals the point itself, hence the fallback direction.
    r.MoveAlongLine({1, 1}, 2); // no direction: along x
    ExpectPoint(r, 3, 1);
}

TEST(MbCartPoint, RotateAboutCentre) {
    MbCartPoint p(2, 1);
    p.Rotate(MbCartPoint(1, 1), MbDirection(M_PI / 2));
    ExpectPoint(p, 1, 2);
    MbCartPoint self(2, 1);
    // The centre is a reference to the point being changed. Writing x before y is computed would
    // spoil the result, and the tolerance of 0 below demands exact coordinates.
    self.Rotate(self, MbDirection(M_PI / 2)); // about itself: unchanged
    ExpectPoint(self, 2, 1, 0);
}

TEST(MbDirection, Calculate) {
    MbDirection d;
    d.Calculate({0, 0}, {1e-7, 0});
    EXPECT_EQ(d, MbDirection(1, 0));
    d.Calculate({0, 0}, {0, -2});
    EXPECT_EQ(d, MbDirection(0, -1));
    d.Calculate({1, 1}, {4, 5});
    EXPECT_NEAR(d.x, 0.6, kTol);
    EXPECT_NEAR(d.y, 0.8, kTol);
}

TEST(MbVector, DirectionAngle) {
    // Angles are reported within one turn from 0 upwards, so straight down is 3 pi / 2 and not -pi
    // / 2.
    EXPECT_NEAR(MbVector(0, -1).DirectionAngle(), 3 * M_PI / 2, kTol);
    EXPECT_EQ(MbVector(0, 0).DirectionAngle(), 0.0);
    EXPECT_NEAR(MbVector(-1, 0).DirectionAngle(), M_PI, kTol);
    // atan2 would give -pi for a negative zero y. Folding into one turn makes both signs of zero
    // agree on pi.
    EXPECT_NEAR(MbVector(-1, -0.0).DirectionAngle(), M_PI, kTol);
}

TEST(PointTransform, VectorsIgnoreTranslationPointsDoNot) {
    MbMatrix move;
    move.Move(5, 6);
    MbVector v(1, 2);
    v.Transform(move);
    EXPECT_EQ(v, MbVector(1, 2));
    MbCartPoint p(1, 2);
    p.Transform(move);
    EXPECT_EQ(p, MbCartPoint(6, 8));

    MbMatrix m;
    m.Scale(2);
    m.Move(5, 6);
    MbDirection d(1, 1);
    // The direction is normalised again, so neither the scale of 2 nor the translation shows in
    // the result.
    d.Transform(m);
    EXPECT_NEAR(d.x, std::sqrt(0.5), kTol);
    EXPECT_NEAR(d.y, std::sqrt(0.5), kTol);
}

TEST(MbHomogeneous, WeightZeroKeepsCoordinates) {
    MbHomogeneous h;
    // Multiplying by a weight of zero would lose the coordinates, so they are stored unweighted
    // and read back without a division.
    h.Set({3, 4}, 0.0);
    MbCartPoint p;
    h.GetCartPoint(p);
    EXPECT_EQ(p, MbCartPoint(3, 4));
    // A transform keeps the point, rather than collapsing it to the origin.
    MbMatrix move;
    move.Move(1, 1);
    h.Transform(move);
    h.GetCartPoint(p);
    EXPECT_EQ(p, MbCartPoint(4, 5));
}

TEST(MbHomogeneous, WeightedTransformKeepsWeight) {
    MbHomogeneous h;
    h.Set({1, 2}, 2.0);
    // The coordinates are stored multiplied by the weight: (1, 2) with weight 2 becomes (2, 4, 2).
    EXPECT_EQ(h, MbHomogeneous(2, 4, 2));
    MbMatrix move;
    move.Move(1, 0);
    h.Transform(move);
    // A move by 1 adds 1 * 2 to the weighted x, so 2 becomes 4 while the point itself goes from x
    // = 1 to x = 2.
    EXPECT_EQ(h, MbHomogeneous(4, 4, 2));
    h.Rotate({0, 0}, M_PI);
    MbCartPoint p;
    h.GetCartPoint(p);
    ExpectPoint(p, -2, -2);
    EXPECT_EQ(h.w, 2.0);
}

} // namespace

}  // namespace points_test
