// The trimmed curve: parameters, mapping onto the basis, cutting.
#include <gtest/gtest.h>

#include <limits>

#include "geometry/curves/line.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace trimmed_curve_test {

using namespace geotest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// An open basis over [0, 10]: (t, 0).
FnCurve* OpenTen() {
    // The parameter equals x and the speed is 1, so expected basis parameters can be read straight
    // off the axis.
    return new FnCurve(
        0.0, 10.0, false, [](double t) { return MbCartPoint(t, 0.0); },
        [](double) { return MbVector(1.0, 0.0); }, Zero, Zero);
}

// A snapshot of the parameters, to compare with after the piece has been changed.
struct Params {
    double t1, t2;
    int sense;
};

Params Of(const MbTrimmedCurve& c) { return {c.GetT1(), c.GetT2(), c.GetSense()}; }

} // namespace

TEST(TrimmedCurve, InitParamOnAClosedBasis) {
    Owned circle(Ellipse(1.0, 1.0));
    const double eps = Math::paramEpsilon;
    // The fields starting with w are the expected parameters and sense, and range is the expected
    // end of the piece's own parameter.
    struct Case {
        double t1, t2;
        int sense;
        double w1, w2;
        int wsense;
        double range;
    } cases[] = {
        {1.5 * kPi, 0.5 * kPi, 1, 1.5 * kPi, 2.5 * kPi, 1, kPi}, // across the seam
        {1.5 * kPi, 0.5 * kPi, -1, 1.5 * kPi, 0.5 * kPi, -1, kPi},
        {1.0, 1.0, 1, 1.0, 1.0 + 2.0 * kPi, 1, 2.0 * kPi}, // the whole curve
        {1.0, 1.0, -1, 1.0, 1.0 - 2.0 * kPi, -1, 2.0 * kPi},
        {2.0 * kPi - 1e-9, 1.0, 1, 2.0 * kPi, 1.0 + 2.0 * kPi, 1, 1.0}, // snapped to the end
        {7.0, 8.0, 1, 7.0 - 2.0 * kPi, 8.0 - 2.0 * kPi, 1, 1.0},
    };
    for (const Case& c : cases) {
        // Starts as an ordinary valid piece, so InitParam has to replace every value left by the
        // constructor.
        Piece piece(*circle, 0.0, 1.0, 1);
        piece.InitParam(c.t1, c.t2, c.sense, eps);
        EXPECT_NEAR(piece.GetT1(), c.w1, 1e-12) << c.t1 << ".." << c.t2;
        EXPECT_NEAR(piece.GetT2(), c.w2, 1e-12) << c.t1 << ".." << c.t2;
        EXPECT_EQ(piece.GetSense(), c.wsense);
        EXPECT_NEAR(piece.GetTMax(), c.range, 1e-12);
    }
    Piece whole(*circle, 1.0, 1.0, 1);
    EXPECT_TRUE(whole.IsClosed());
}

// An open basis has no turn to add, so 8 to 2 with sense 1 cannot be repaired. A refused piece
// reads 0, 0 with sense -1. Values beyond an end are clamped and values within the tolerance are
// snapped, which is why exact comparison works.
TEST(TrimmedCurve, InitParamOnAnOpenBasisRefusesWhatContradictsTheSense) {
    Owned basis(OpenTen());
    struct Case {
        double t1, t2;
        int sense;
        double w1, w2;
        int wsense;
    } cases[] = {
        {8.0, 2.0, 1, 0.0, 0.0, -1},   {-5.0, 4.0, 1, 0.0, 4.0, 1},           {1e-9, 4.0, 1, 0.0, 4.0, 1},
        {8.0, 2.0, -1, 8.0, 2.0, -1},  {10.0 - 1e-9, 3.0, -1, 10.0, 3.0, -1}, {2.0, 8.0, 0, 0.0, 0.0, -1},
        {kInf, 4.0, 1, 0.0, 0.0, -1},  {std::nan(""), 4.0, 1, 0.0, 0.0, -1},  {-kInf, kInf, 1, 0.0, 0.0, -1},
        {11.0, 12.0, 1, 0.0, 0.0, -1}, // both clamp to 10: nothing left
    };
    for (const Case& c : cases) {
        Piece piece(*basis, c.t1, c.t2, c.sense);
        EXPECT_EQ(piece.GetT1(), c.w1) << c.t1 << ".." << c.t2;
        EXPECT_EQ(piece.GetT2(), c.w2) << c.t1 << ".." << c.t2;
        EXPECT_EQ(piece.GetSense(), c.wsense) << c.t1 << ".." << c.t2;
    }
    // Refusal raises no error in the constructor; a caller learns of it through IsDegenerate.
    Piece refused(*basis, 8.0, 2.0, 1);
    EXPECT_TRUE(refused.IsDegenerate());

    // On an infinite line the values stay as given, beyond its reported range.
    Owned line(new MbLine());
    Piece far(*line, -5000.0, 5000.0, 1);
    EXPECT_EQ(far.GetT1(), -5000.0);
    EXPECT_EQ(far.GetT2(), 5000.0);
}

// Near 1e300 neighbouring doubles lie much further apart than 2 pi, so subtracting one turn at a
// time would change nothing and loop forever.
TEST(TrimmedCurve, HugeParametersOnAClosedBasisFoldInBoundedTime) {
    Owned circle(Ellipse(1.0, 1.0));
    Piece piece(*circle, 1e300, -1e300, 1);
    EXPECT_GE(piece.GetT1(), 0.0);
    EXPECT_LE(piece.GetT1(), 2.0 * kPi);
    double t = 1e300;
    // Mapping into the piece may give a value outside its own range, so just finiteness is asked
    // for. Mapping back must land within the basis range.
    piece.ParameterInto(t);
    EXPECT_TRUE(std::isfinite(t));
    t = -1e300;
    piece.ParameterFrom(t);
    EXPECT_GE(t, 0.0);
    EXPECT_LE(t, 2.0 * kPi);
    // An infinite parameter has no remainder to fold to, yet the point must come out finite.
    t = kInf;
    MbCartPoint p;
    piece.PointOn(t, p);
    EXPECT_TRUE(std::isfinite(p.x));
}

TEST(TrimmedCurve, EvaluationRunsAlongTheSense) {
    Owned circle(Ellipse(1.0, 1.0));
    Piece forward(*circle, 0.5, 1.5, 1);
    Piece backward(*circle, 1.5, 0.5, -1);
    for (double u : {0.0, 0.3, 1.0}) {
        MbVector f1, b1, f2, b2, f3, b3;
        // Both name the same basis point: the forward piece reads 0.5 + u, the backward one 1.5 -
        // (1 - u).
        double a = u, b = 1.0 - u;
        forward.FirstDer(a, f1);
        backward.FirstDer(b, b1);
        EXPECT_NEAR(f1.x, -b1.x, 1e-12);
        EXPECT_NEAR(f1.y, -b1.y, 1e-12);
        forward.SecondDer(a, f2);
        backward.SecondDer(b, b2);
        EXPECT_NEAR(f2.x, b2.x, 1e-12) << "the second derivative is not negated";
        forward.ThirdDer(a, f3);
        backward.ThirdDer(b, b3);
        EXPECT_NEAR(f3.x, -b3.x, 1e-12);
        EXPECT_NEAR(forward.Curvature(a), -backward.Curvature(b), 1e-12);
    }
    // The own range is [0, 1], so 5 is cut to 1 and written back into u.
    double u = 5.0;
    MbCartPoint p;
    forward.PointOn(u, p);
    EXPECT_EQ(u, 1.0) << "an open piece clamps";
    // The centre lies to the left of the counterclockwise arc, and to the right once the arc is
    // run backward.
    EXPECT_EQ(forward.PointRelative(MbCartPoint(0.0, 0.0)), 1);
    EXPECT_EQ(backward.PointRelative(MbCartPoint(0.0, 0.0)), -1);
}

TEST(TrimmedCurve, ParameterMappingBothWays) {
    Owned circle(Ellipse(1.0, 1.0));
    Piece seam(*circle, 1.5 * kPi, 0.5 * kPi, 1); // own [0, pi] over the seam
    double t = 0.25 * kPi;                        // basis 0.25 pi is own 0.75 pi
    // The basis value is raised a turn before the start is taken off: 2.25 pi - 1.5 pi = 0.75 pi.
    seam.ParameterInto(t);
    EXPECT_NEAR(t, 0.75 * kPi, 1e-12);
    seam.ParameterFrom(t);
    EXPECT_NEAR(t, 0.25 * kPi, 1e-12);
    t = 1.4 * kPi; // just before the piece: nearer to its start than to its end
    // Raised by a turn, 1.4 pi would be own 1.9 pi, which is 0.9 pi past the end. Taken as it is,
    // it lies 0.1 pi before the start, so the negative value wins.
    seam.ParameterInto(t);
    EXPECT_NEAR(t, -0.1 * kPi, 1e-12);
}

TEST(TrimmedCurve, PiecesOfPiecesShareTheOuterBasis) {
    Owned circle(Ellipse(1.0, 1.0));
    Piece arc(*circle, 2.0, 1.0, -1);
    // Own parameters of the arc count down from 2.0, so 0.1 and 0.3 become 1.9 and 1.7, and the
    // senses multiply to -1.
    Piece inner(arc, 0.1, 0.3, 1);
    EXPECT_EQ(inner.GetBasis(), circle.curve);
    EXPECT_NEAR(inner.GetT1(), 1.9, 1e-12);
    EXPECT_NEAR(inner.GetT2(), 1.7, 1e-12);
    EXPECT_EQ(inner.GetSense(), -1);
    // One reference each for the owner, the arc and the inner piece; an inner piece resting on the
    // arc would leave two.
    EXPECT_EQ(circle->GetUseCount(), 3);
}

TEST(TrimmedCurve, InverseTwiceRestores) {
    Owned circle(Ellipse(1.0, 1.0));
    Piece piece(*circle, 1.5 * kPi, 0.5 * kPi, 1);
    const Params before = Of(piece);
    piece.Inverse();
    EXPECT_EQ(piece.GetSense(), -1);
    piece.Inverse();
    EXPECT_NEAR(piece.GetT1(), before.t1, 1e-12);
    EXPECT_NEAR(piece.GetT2(), before.t2, 1e-12);
    EXPECT_EQ(piece.GetSense(), before.sense);
}

// Cut positions are own parameters, here in [0, 6]. A result of 0 means the piece is unchanged, 1
// that it was cut, and 2 that nothing would remain.
TEST(TrimmedCurve, DeletePartAndTrimmPart) {
    Owned basis(OpenTen());
    Piece piece(*basis, 2.0, 8.0, 1);
    MbCurve2D* part2 = nullptr;
    EXPECT_EQ(piece.DeletePart(0.0, 6.0, part2), 2) << "everything";
    EXPECT_EQ(piece.DeletePart(0.2, 0.2, part2), 0);
    EXPECT_EQ(piece.GetT1(), 2.0);

    // The piece keeps basis 2 to 3, and the new one runs from 2 + 3 = 5 to 8.
    ASSERT_EQ(piece.DeletePart(1.0, 3.0, part2), 1) << "a hole";
    ASSERT_NE(part2, nullptr);
    Owned rest(static_cast<Piece*>(part2));
    EXPECT_EQ(piece.GetT2(), 3.0);
    EXPECT_EQ(rest->GetT1(), 5.0) << "the second part starts at the basis parameter of the hole's end";
    EXPECT_EQ(rest->GetT2(), 8.0);

    // The piece is now 2 to 3, so its own range is [0, 1] and cutting up to 0.5 moves the start to
    // 2.5. part2 still pointed to the earlier piece, so the null proves that the call writes it.
    EXPECT_EQ(piece.DeletePart(0.0, 0.5, part2), 1);
    EXPECT_EQ(piece.GetT1(), 2.5);
    EXPECT_EQ(part2, nullptr);

    Piece trim(*basis, 8.0, 2.0, -1);
    // Trimming names the part to keep, so the whole range changes nothing and an empty one keeps
    // nothing. Against the basis, own 1 and 4 are 8 - 1 = 7 and 8 - 4 = 4.
    EXPECT_EQ(trim.TrimmPart(0.0, 6.0, part2), 0);
    EXPECT_EQ(trim.TrimmPart(1.0, 1.0, part2), 2);
    EXPECT_EQ(trim.TrimmPart(1.0, 4.0, part2), 1);
    EXPECT_EQ(trim.GetT1(), 7.0);
    EXPECT_EQ(trim.GetT2(), 4.0);
    EXPECT_EQ(part2, nullptr);
}

TEST(TrimmedCurve, HoleInAPieceAcrossTheSeam) {
    Owned circle(Ellipse(1.0, 1.0));
    Piece piece(*circle, 1.5 * kPi, 0.5 * kPi, 1); // own [0, pi]
    MbCurve2D* part2 = nullptr;
    // The hole spans the seam: the first part ends before it at 1.5 pi + 0.25 pi, and the second
    // starts at 2.25 pi, which folds to 0.25 pi. Neither part crosses the seam any more.
    ASSERT_EQ(piece.DeletePart(0.25 * kPi, 0.75 * kPi, part2), 1);
    Owned rest(static_cast<Piece*>(part2));
    EXPECT_NEAR(piece.GetT1(), 1.5 * kPi, 1e-12);
    EXPECT_NEAR(piece.GetT2(), 1.75 * kPi, 1e-12);
    EXPECT_NEAR(rest->GetT1(), 0.25 * kPi, 1e-12) << "the hole's end, folded into the basis range";
    EXPECT_NEAR(rest->GetT2(), 0.5 * kPi, 1e-12);
    EXPECT_EQ(rest->GetBasis(), circle.curve);
    const MbCurve2D& c = piece;
    EXPECT_EQ(&c.GetBasisCurve(), circle.curve);
}

TEST(TrimmedCurve, IsoclinesAndTangentFrameOfAPiece) {
    Owned ellipse(Ellipse(2.0, 1.0));
    Piece piece(*ellipse, 1.0, 2.0, 1);
    SArray<double> params;
    piece.Isoclinal(MbVector(1.0, 0.0), params);
    ASSERT_EQ(params.Count(), 1u) << "of pi/2 and 3pi/2 only pi/2 lies on the piece";
    // The answer is in the piece's own parameter, so its start of 1 is taken off pi/2.
    EXPECT_NEAR(params[0], kPi / 2.0 - 1.0, 1e-8);

    Piece reversed(*ellipse, 2.0, 1.0, -1);
    MbMatrix m;
    reversed.GetTangentMatrix(1, m);
    MbCartPoint o(0.0, 0.0), x(1.0, 0.0);
    o.Transform(m);
    x.Transform(m);
    EXPECT_NEAR(o.x, 2.0 * std::cos(2.0), 1e-12);
    // The basis derivative at 2 is (-2 sin 2, cos 2); a piece with sense -1 points the opposite
    // way.
    MbVector d(2.0 * std::sin(2.0), -std::cos(2.0)); // against the basis
    d.Normalize();
    EXPECT_NEAR(x.x - o.x, d.x, 1e-12);
    EXPECT_NEAR(x.y - o.y, d.y, 1e-12);
}

}  // namespace trimmed_curve_test
