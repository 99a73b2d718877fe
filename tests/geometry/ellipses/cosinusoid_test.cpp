// MbCosinusoid: evaluation, construction rules, extent, crossings, steps and
// the degenerate waves that must not hang.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>

#include "geometry/curves/cosinusoid.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace cosinusoid_test {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;
constexpr double kInf = std::numeric_limits<double>::infinity();

// Starts from a fresh list on each call, so the size of the result counts the crossings of one
// line.
std::vector<double> Horizontal(const MbCurve2D& c, double y) {
    SArray<double> params(0, 4);
    c.IntersectHorizontal(y, params);
    return geotest::ToVector(params);
}

} // namespace

// For phase 0 and frequency 1 the own parameter equals x, so the expected points can be read from
// y = 2 cos x.
TEST(Cosinusoid, PointsAndClamping) {
    const MbCosinusoid w(2.0, 0.0, 1.0);
    EXPECT_NEAR(PointAt(w, 0).x, 0, kEps);
    EXPECT_NEAR(PointAt(w, 0).y, 2, kEps);
    EXPECT_NEAR(PointAt(w, kPi).x, kPi, kEps);
    EXPECT_NEAR(PointAt(w, kPi).y, -2, kEps);
    EXPECT_NEAR(w.GetTMax(), 2 * kPi, kEps);
    double t = 7;
    MbCartPoint p;
    // 7 lies past the end at about 6.283, so the parameter is clamped and written back.
    w.PointOn(t, p);
    EXPECT_NEAR(t, 2 * kPi, kEps);

    // Derivatives against differences on a placed, faster wave.
    const MbCosinusoid placed(MbPlacement(MbCartPoint(1, 2), MbVector(1, 1), MbVector(-1, 1)), 1.5, 0.3, 2.0);
    // The error of a central difference shrinks with the square of h while rounding grows as h
    // falls; 1e-5 keeps both far below the tolerance of 1e-6.
    const double h = 1e-5;
    for (double u : {0.5, 2.0, 4.0}) {
        MbVector d1, d2;
        // The underscored calls accept temporaries such as u - h, which the versions that write
        // the parameter back cannot bind.
        placed._FirstDer(u, d1);
        placed._SecondDer(u, d2);
        MbCartPoint a, b;
        placed._PointOn(u - h, a);
        placed._PointOn(u + h, b);
        EXPECT_NEAR(d1.x, (b.x - a.x) / (2 * h), 1e-6);
        EXPECT_NEAR(d1.y, (b.y - a.y) / (2 * h), 1e-6);
        MbVector f1, f2;
        // Differencing the first derivative avoids dividing by h squared, which would magnify the
        // rounding.
        placed._FirstDer(u - h, f1);
        placed._FirstDer(u + h, f2);
        EXPECT_NEAR(d2.y, (f2.y - f1.y) / (2 * h), 1e-6);
    }
}

TEST(Cosinusoid, ConstructionRules) {
    EXPECT_NEAR(MbCosinusoid(1.0, -kPi / 2, 1.0).GetPhase(), 3 * kPi / 2, kEps);
    MbCosinusoid w(1.0, 0.5, 1.0);
    // A full turn must fold to exactly 0, not stay at the upper end.
    w.SetPhase(2 * kPi);
    EXPECT_EQ(w.GetPhase(), 0.0);

    // The bool selects another constructor than the frequency does. Here the angles begin at the
    // phase and run one period, so the wave starts at x = 0.
    const MbCosinusoid fromPhase(1.0, kPi / 2, false);
    EXPECT_NEAR(fromPhase.GetStartAngle(), kPi / 2, kEps);
    EXPECT_NEAR(fromPhase.GetEndAngle(), 5 * kPi / 2, kEps);
    EXPECT_NEAR(PointAt(fromPhase, 0).x, 0, kEps);

    const MbPlacement p;
    // The last two arguments are the start and end angles. An end below the start is raised by
    // whole turns until it passes it: 1 + 2 pi is above 5, while a start of 30 needs five turns,
    // as 1 + 8 pi is about 26.1.
    EXPECT_NEAR(MbCosinusoid(p, 1, 0, 1, 5, 1).GetEndAngle(), 1 + 2 * kPi, kEps);
    EXPECT_NEAR(MbCosinusoid(p, 1, 0, 1, 30, 1).GetEndAngle(), 1 + 10 * kPi, kEps);
    // Far and infinite angles and phases are taken without a loop, and the
    // wave counts as degenerate.
    for (double far : {1e300, kInf, -kInf}) {
        const MbCosinusoid bad(p, 1, far, 1, far, 1);
        EXPECT_TRUE(bad.IsDegenerate());
        MbRect r;
        // Nothing is asserted about the box; the call just has to return.
        bad.CalculateGabarit(r);
        EXPECT_TRUE(Horizontal(bad, 0.5).empty());
    }
}

// Without a frequency the wave has no finite period, so points, derivatives and steps must be kept
// from turning infinite.
TEST(Cosinusoid, ZeroFrequencyIsDegenerateAndFinite) {
    const MbCosinusoid w(1.0, 0.0, 0.0);
    EXPECT_TRUE(w.IsDegenerate());
    MbCartPoint p = PointAt(w, 1.0);
    EXPECT_TRUE(std::isfinite(p.x));
    EXPECT_TRUE(std::isfinite(p.y));
    MbVector d;
    double t = 1.0;
    w.FirstDer(t, d);
    EXPECT_TRUE(std::isfinite(d.x));
    EXPECT_TRUE(std::isfinite(w.Step(1.0, 0.01)));
    // A step of zero would leave a loop that walks along the curve standing still.
    EXPECT_GT(w.Step(1.0, 0.01), 0.0);
    EXPECT_TRUE(std::isfinite(w.DeviationStep(1.0, 0.1)));
}

TEST(Cosinusoid, InverseRunsBackOverTheSamePoints) {
    MbCosinusoid w(MbPlacement(MbCartPoint(1, 2), MbVector(1, 0), MbVector(0, 1)), 1.5, 0.3, 2.0, 0.5, 4.0);
    const MbCosinusoid original(w);
    w.Inverse();
    // The phase is negated as it is and not folded into [0, 2 pi), unlike a negative phase given
    // to the constructor above.
    EXPECT_NEAR(w.GetPhase(), -0.3, kEps);
    // The angles 0.5 to 4 make an own range of 3.5, so the samples include both ends, each matched
    // with its mirror at 3.5 - t.
    for (double t : {0.0, 1.0, 3.5}) {
        EXPECT_NEAR(PointAt(w, t).x, PointAt(original, original.GetTMax() - t).x, kEps);
        EXPECT_NEAR(PointAt(w, t).y, PointAt(original, original.GetTMax() - t).y, kEps);
    }
    w.Inverse();
    EXPECT_TRUE(w.IsSame(original));
}

TEST(Cosinusoid, Trimmed) {
    const MbCosinusoid w(1.0, 0.0, 1.0);
    // The order of the parameters sets the direction and the sense has no effect: 1 to 3 gives the
    // same wave for both senses, and 3 to 1 runs back.
    std::unique_ptr<MbCurve2D> a(w.Trimmed(1, 3, -1)), b(w.Trimmed(1, 3, 1)), c(w.Trimmed(3, 1, 1));
    EXPECT_TRUE(a->IsSame(*b));
    EXPECT_NEAR(PointAt(*a, 0).x, 1, kEps);
    EXPECT_NEAR(PointAt(*c, 0).x, 3, kEps);
    EXPECT_NEAR(PointAt(*c, c->GetTMax()).x, 1, kEps);
    // An empty range yields no object, so there is nothing to own.
    EXPECT_EQ(w.Trimmed(2, 2, 1), nullptr);
}

TEST(Cosinusoid, ExtentAndScale) {
    MbCosinusoid w(1.0, 0.0, 1.0);
    MbRect r;
    w.CalculateGabarit(r);
    EXPECT_NEAR(r.xmin, 0, kEps);
    EXPECT_NEAR(r.ymin, -1, kEps);
    EXPECT_NEAR(r.xmax, 2 * kPi, kEps);
    EXPECT_NEAR(r.ymax, 1, kEps);

    // A piece between crests: the crest inside counts, the ends too.
    const MbCosinusoid piece(MbPlacement(), 1, 0, 1, 0.5, 3.5);
    // The trough at pi is inside and gives -1, while the crest at 0 is outside, so the top is the
    // start point at cos 0.5, about 0.878. The box from the earlier call must be replaced, since
    // its top of 1 would otherwise remain.
    piece.CalculateGabarit(r);
    EXPECT_NEAR(r.ymin, -1, kEps);
    EXPECT_NEAR(r.ymax, std::cos(0.5), kEps);

    double factor = 0;
    // Stretching x by 2 halves the frequency and stretching y by 3 triples the amplitude. The
    // period becomes 2 pi / 0.5 = 4 pi, which the box below confirms.
    EXPECT_FALSE(w.Scale(2, 3, factor));
    EXPECT_NEAR(w.GetFrequency(), 0.5, kEps);
    EXPECT_NEAR(w.GetAmplitude(), 3, kEps);
    MbRect scaled;
    w.AddYourGabaritTo(scaled);
    EXPECT_NEAR(scaled.xmax, 4 * kPi, kEps);
}

TEST(Cosinusoid, TransformAlongAnAxis) {
    MbCosinusoid w(1.0, 0.0, 1.0);
    MbMatrix m;
    m.ScaleX(2);
    m.ScaleY(3);
    m.Move(1, 1);
    // Taken before the change, because the test asks that the same parameter still names the
    // transformed point.
    const MbCartPoint before = PointAt(w, 1.0);
    w.Transform(m);
    MbCartPoint expected = before;
    expected.Transform(m);
    EXPECT_NEAR(PointAt(w, 1.0).x, expected.x, kEps);
    EXPECT_NEAR(PointAt(w, 1.0).y, expected.y, kEps);
}

TEST(Cosinusoid, HorizontalCrossings) {
    const MbCosinusoid w(2.0, 0.0, 1.0);
    // 2 cos t = 1 gives cos t = 1/2, hence pi/3 and its mirror 2 pi - pi/3.
    const auto half = Horizontal(w, 1.0);
    ASSERT_EQ(half.size(), 2u);
    EXPECT_NEAR(half[0], kPi / 3, kEps);
    EXPECT_NEAR(half[1], 5 * kPi / 3, kEps);
    EXPECT_TRUE(Horizontal(w, 2.0).empty()); // a crest only touches
    EXPECT_TRUE(Horizontal(w, 3.0).empty());
    // Over several periods from a far start every crossing is found, in the
    // own parameter.
    const MbCosinusoid longer(MbPlacement(), 1, 0, 1, 100, 100 + 6 * kPi);
    const auto many = Horizontal(longer, 0.0);
    // Three periods with two zeros each. The parameters count from the start of the wave, not from
    // angle 100.
    EXPECT_EQ(many.size(), 6u);
    for (double t : many) EXPECT_NEAR(PointAt(longer, t).y, 0, 1e-9);
}

TEST(Cosinusoid, VerticalCrossing) {
    // Phase and start angle are equal, so the wave begins at x = 1. Its 5.5 of angle at frequency
    // 2 covers 2.75 in x and ends at 3.75, which contains 2 and leaves out 100.
    const MbCosinusoid w(MbPlacement(MbCartPoint(1, 0), MbVector(1, 0), MbVector(0, 1)), 1, 0.5, 2, 0.5, 6);
    SArray<double> params(0, 1);
    w.IntersectVertical(2, params);
    ASSERT_EQ(params.Count(), 1u);
    EXPECT_NEAR(PointAt(w, params[0]).x, 2, kEps);
    params.ReallocItems(1, true);
    w.IntersectVertical(100, params);
    EXPECT_EQ(params.Count(), 0u);
}

TEST(Cosinusoid, Steps) {
    // R = 1 / (A f^2) = 1: a sag of 0.1 or more takes the coarse chord.
    const MbCosinusoid w(1.0, 0.0, 1.0);
    // The sag alone would allow 2 acos(0.9), about 0.902, which is above the cap.
    EXPECT_NEAR(w.Step(0, 0.1), 0.7853981633974483, kEps); // capped at pi / 4
    const MbCosinusoid fine(4.0, 0.0, 1.0);
    // Amplitude 4 shrinks the radius to 1/4, so a sag of 0.01 is 0.04 of it. The step of about
    // 0.568 stays under the cap.
    EXPECT_NEAR(fine.Step(0, 0.01), 2 * std::acos(1 - 0.04), kEps);
    // The formula would give a step of about 5.7e-6 here, so the lower limit takes over.
    EXPECT_EQ(fine.Step(0, 1e-12), Math::paramDeltaMin);
    EXPECT_LE(w.DeviationStep(1.0, 0.1), 0.2);
}

TEST(Cosinusoid, RotateAndVisibility) {
    MbCosinusoid w(1.0, 0.0, 1.0);
    const double length = w.GetMetricLength();
    const MbCartPoint before = PointAt(w, 1.0);
    // The turn sends (x, y) to (1 - y, x - 1), which the next two checks spell out.
    w.Rotate(MbCartPoint(1, 0), MbDirection(0.0, 1.0)); // a quarter turn about (1, 0)
    EXPECT_NEAR(PointAt(w, 1.0).x, 1 - before.y, kEps);
    EXPECT_NEAR(PointAt(w, 1.0).y, before.x - 1, kEps);
    // Turning keeps the length, and exact equality asks for the very same number.
    EXPECT_EQ(w.GetMetricLength(), length);
    MbRect r;
    w.AddYourGabaritTo(r); // recomputed for the turned wave
    // The highest point is now the far end of the wave, where x was 2 pi.
    EXPECT_NEAR(r.ymax, 2 * kPi - 1, 1e-6);
    // The turned wave fills x from 0 to 2 and y from -1 to about 5.28, so it passes through the
    // first box and stays clear of the second.
    EXPECT_TRUE(w.IsVisibleInRect(MbRect(-1, 0, 3, 1), false));
    EXPECT_FALSE(w.IsVisibleInRect(MbRect(10, 10, 11, 11), false));
}

}  // namespace cosinusoid_test
