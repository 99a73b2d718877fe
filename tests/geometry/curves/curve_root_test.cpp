// The curve root: parameter functions, root defaults and the generic scans,
// on test curves that supply only the pure slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace curve_root_test {

using namespace geotest;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

// --- parameters ----------------------------------------------------------------

TEST(CurveParameters, CorrectionOnOpenAndClosedRanges) {
    Owned open(Straight10());
    Owned closed(Ellipse(2.0, 1.0));
    struct Case {
        const MbCurve2D* curve;
        bool cyclic;
        double in, out;
    } cases[] = {
        {open.curve, true, 1.0 - 5e-9, 1.0},
        {open.curve, true, 3e-9, 0.0},
        {open.curve, true, 1.5, 1.5},
        {open.curve, false, 1.5, 1.0},
        {open.curve, false, -0.2, 0.0},
        {closed.curve, false, 7.0, 7.0 - 2.0 * kPi},
        {closed.curve, false, -1.0, 2.0 * kPi - 1.0},
    };
    for (const Case& c : cases) {
        double t = c.in;
        if (c.cyclic)
            c.curve->CorrectCyclicParameter(t);
        else
            c.curve->CorrectParameter(t);
        EXPECT_DOUBLE_EQ(t, c.out) << "from " << c.in;
    }
    double t = 1.0 - 5e-9;
    open->CorrectCyclicParameter(t);
    EXPECT_EQ(t, 1.0) << "snapped exactly";
}

TEST(CurveParameters, CorrectParamToRangeSnapsAndFolds) {
    double t = 1.0;
    CorrectParamToRange(true, 0.0, 1.0, t);
    EXPECT_EQ(t, 0.0) << "past 1 - paramRegion the period is taken away, then t snaps to tmin";
    t = 1.0 - 1e-7;
    CorrectParamToRange(false, 0.0, 1.0, t);
    EXPECT_EQ(t, 1.0);
    t = 2.5;
    CorrectParamToRange(true, 0.0, 1.0, t);
    EXPECT_DOUBLE_EQ(t, 0.5);
}

TEST(CurveParameters, AddUniqueParamRefusesNearDuplicates) {
    SArray<double> params;
    params.Add(0.5);
    AddUniqueParam(params, 0.5 + 5e-9);
    EXPECT_EQ(params.Count(), 1u);
    AddUniqueParam(params, 0.5 + 2e-8);
    EXPECT_EQ(ToVector(params), (std::vector<double>{0.5, 0.5 + 2e-8}));
}

// The many-roots form keeps exactly what the item-by-item one keeps, in the
// same order, starting from the items already there.
TEST(CurveParameters, UniqueParamsKeepsWhatAddUniqueParamKeeps) {
    SArray<double> one, many;
    for (double start : {0.3, 0.7}) {
        one.Add(start);
        many.Add(start);
    }
    UniqueParams unique(many);
    uint32_t state = 12345;
    for (int i = 0; i < 4000; ++i) {
        state = state * 1664525u + 1013904223u;
        // Clustered values, many within 1e-8 of one another.
        const double t = (state % 1000) * 1e-3 + ((state >> 10) % 5) * 4e-9;
        AddUniqueParam(one, t);
        unique.Add(t);
    }
    EXPECT_EQ(ToVector(many), ToVector(one));
    EXPECT_GT(one.Count(), 1000u);
}

TEST(CurveParameters, AddUniqueCrossPointComparesTheSecondParameter) {
    SArray<MbCrossPoint> points;
    MbCrossPoint a;
    a.t1 = 1.0;
    a.t2 = 2.0;
    points.Add(a);
    MbCrossPoint b = a;
    b.t1 = 5.0; // another first parameter does not make it new
    b.t2 = 2.0 + 5e-9;
    AddUniqueCrossPoint(points, b);
    EXPECT_EQ(points.Count(), 1u);
    b.t2 = 2.0 + 2e-8;
    AddUniqueCrossPoint(points, b);
    EXPECT_EQ(points.Count(), 2u);
}

// Parameters come from files: folding ends for any value and any period.
TEST(CurveParameters, FoldingEndsForHugeInfiniteAndNaNParameters) {
    Owned closed(Ellipse(2.0, 1.0));
    const double period = 2.0 * kPi;
    for (double in : {1e300, -1e300, 1e17, kInf, -kInf, std::nan(""), 3.0 * period + 1.0}) {
        double t = in;
        closed->CorrectParameter(t);
        EXPECT_GE(t, 0.0) << in;
        EXPECT_LE(t, period) << in;
    }
    double t = 3.0 * period + 1.0;
    closed->CorrectParameter(t);
    EXPECT_NEAR(t, 1.0, 1e-12) << "a few periods fold exactly as period steps";

    // A closed curve with an empty range (zero period) clamps.
    Owned empty(new FnCurve(
        1.0, 1.0, true, [](double) { return MbCartPoint(); }, Zero, Zero, Zero));
    for (double in : {-5.0, 7.0, 1e300}) {
        t = in;
        empty->CorrectParameter(t);
        EXPECT_EQ(t, 1.0);
        t = in;
        empty->CorrectCyclicParameter(t);
        EXPECT_EQ(t, 1.0);
    }
    t = -3.0;
    FoldParameter(t, 0.0, 1.0, -1.0);
    EXPECT_EQ(t, 0.0) << "a negative period clamps";
}

// --- root defaults ----------------------------------------------------------

TEST(CurveRootDefaults, CurvatureFamilyWhereTheDerivativeVanishes) {
    Owned cubic(Cubic());
    double t = 0.0;
    EXPECT_EQ(cubic->Curvature(t), 0.0);
    EXPECT_DOUBLE_EQ(cubic->CrvRadius(t), 1e6);
    EXPECT_EQ(cubic->CrvtDer(t), 0.0);

    Owned circle(Ellipse(3.0, 3.0));
    t = 0.7;
    EXPECT_NEAR(circle->Curvature(t), 1.0 / 3.0, 1e-12) << "counter-clockwise turns left";
    EXPECT_NEAR(circle->CrvRadius(t), 3.0, 1e-12);
    MbCartPoint c = circle->CrvCentre(t);
    EXPECT_NEAR(c.x, 0.0, 1e-12);
    EXPECT_NEAR(c.y, 0.0, 1e-12);
}

TEST(CurveRootDefaults, UnderscoredFormsContinueAlongTheEndTangents) {
    Owned kinked(new KinkedCurve());
    MbCartPoint p;
    kinked->_PointOn(3.0, p); // tmax + 1
    EXPECT_DOUBLE_EQ(p.x, 3.0);
    EXPECT_DOUBLE_EQ(p.y, 0.0);
    kinked->_PointOn(-1.0, p);
    EXPECT_DOUBLE_EQ(p.x, -1.0);
    EXPECT_DOUBLE_EQ(p.y, -1.0);
    Owned cubic(Cubic());
    MbVector v;
    cubic->_SecondDer(2.0, v);
    EXPECT_EQ(v, MbVector());
    cubic->_SecondDer(0.5, v);
    EXPECT_EQ(v, MbVector(3.0, 1.0 / 500.0));

    Owned closed(Ellipse(2.0, 1.0));
    closed->_PointOn(2.0 * kPi + 0.5, p);
    MbCartPoint q;
    double t = 0.5;
    closed->PointOn(t, q);
    EXPECT_NEAR(p.x, q.x, 1e-12) << "a closed curve wraps instead";
}

TEST(CurveRootDefaults, TangentMatrixAtEitherEnd) {
    Owned kinked(new KinkedCurve());
    struct Case {
        int end;
        MbCartPoint origin;
        MbVector tangent;
    } cases[] = {
        {1, {0.0, 0.0}, MbVector(1.0, 1.0) / std::sqrt(2.0)},
        {0, {2.0, 0.5}, MbVector(1.0, -0.5) / std::sqrt(1.25)},
        {2, {2.0, 0.5}, MbVector(1.0, -0.5) / std::sqrt(1.25)},
    };
    for (const Case& c : cases) {
        MbMatrix m;
        kinked->GetTangentMatrix(c.end, m);
        MbCartPoint o(0.0, 0.0), x(1.0, 0.0);
        o.Transform(m);
        x.Transform(m);
        EXPECT_NEAR(o.x, c.origin.x, 1e-12) << c.end;
        EXPECT_NEAR(o.y, c.origin.y, 1e-12) << c.end;
        EXPECT_NEAR(x.x - o.x, c.tangent.x, 1e-12) << c.end;
        EXPECT_NEAR(x.y - o.y, c.tangent.y, 1e-12) << c.end;
    }
}

TEST(CurveRootDefaults, PeriodicityIgnoresTheSenseOfTheEndTangents) {
    Owned ellipse(Ellipse(2.0, 1.0));
    EXPECT_TRUE(ellipse->IsPeriodic());
    // Closed, ends meet, end tangents antiparallel: still periodic.
    Owned hairpin(new FnCurve(
        0.0, 2.0, true, [](double t) { return MbCartPoint(t <= 1.0 ? t : 2.0 - t, 0.0); },
        [](double t) { return MbVector(t < 2.0 ? 1.0 : -1.0, 0.0); }, Zero, Zero));
    EXPECT_TRUE(hairpin->IsPeriodic());
    Owned open(Straight10());
    EXPECT_FALSE(open->IsPeriodic());
}

TEST(CurveRootDefaults, ExactVisibilityLooksAtEndsAndAxisCrossings) {
    Owned circle(new AxisCircle(5.0));
    EXPECT_TRUE(circle->IsVisibleInRect(MbRect(-1, -1, 1, 1), false)) << "the extent overlaps";
    EXPECT_FALSE(circle->IsVisibleInRect(MbRect(-1, -1, 1, 1), true)) << "a surrounded rectangle";
    EXPECT_TRUE(circle->IsVisibleInRect(MbRect(4, -1, 6, 1), true)) << "the start point is inside";
    EXPECT_TRUE(circle->IsVisibleInRect(MbRect(-1, 4, 1, 6), true))
        << "only a vertical side is crossed inside";
    EXPECT_FALSE(circle->IsVisibleInRect(MbRect(10, 10, 11, 11), true));
}

TEST(CurveRootDefaults, ScaleTransformsAndKeepsParameters) {
    Owned line(Straight10());
    double factor = 7.0;
    EXPECT_FALSE(line->Scale(2.0, 3.0, factor));
    EXPECT_EQ(factor, 7.0);
    MbCartPoint p;
    line->GetEndPoint(p);
    EXPECT_DOUBLE_EQ(p.x, 20.0);
}

// --- scans ------------------------------------------------------------------

TEST(CurveScans, StepLimitsOutsideAndInsideTheRange) {
    Owned open(Straight10());
    EXPECT_DOUBLE_EQ(open->Step(1.5, 0.1), 0.25);
    EXPECT_DOUBLE_EQ(open->DeviationStep(1.5, 0.1), 0.25);
    EXPECT_DOUBLE_EQ(open->Step(-0.5, 0.1), 0.5) << "back to tmin";
    EXPECT_DOUBLE_EQ(open->DeviationStep(-0.5, 0.1), 0.5);
    EXPECT_DOUBLE_EQ(open->Step(0.3, 0.1), 0.25) << "a straight piece takes the largest step";
    EXPECT_DOUBLE_EQ(open->DeviationStep(0.3, 0.1), 0.25);

    Owned closed(Ellipse(2.0, 1.0));
    const double largest = 0.05 * 2.0 * kPi, smallest = Math::paramDeltaMin * 2.0 * kPi;
    for (double t = 0.0; t < 2.0 * kPi; t += 0.1) {
        for (double h : {closed->Step(t, 0.01), closed->Step(t, 1e-6),
                         closed->DeviationStep(t, Math::deviateSag), closed->DeviationStep(t, 1e-9)}) {
            EXPECT_LE(h, largest + 1e-15) << t;
            EXPECT_GE(h, smallest - 1e-15) << t;
        }
    }
    for (double sag : {0.0, -1.0, std::nan("")})
        EXPECT_GE(closed->Step(1.0, sag), smallest) << "a useless sag still gives a positive step";
}

TEST(CurveScans, LengthsBetweenParameters) {
    Owned straight(Straight10());
    EXPECT_NEAR(straight->CalculateLengthT1T2(0.0, 1.0, 1e-6), 10.0, 1e-12);
    EXPECT_EQ(straight->CalculateLengthT1T2(1.0, 0.0, 1e-6), straight->CalculateLengthT1T2(0.0, 1.0, 1e-6));
    Owned circle(Ellipse(3.0, 3.0));
    EXPECT_NEAR(circle->CalculateMetricLength(), 6.0 * kPi, 1e-9);
    Owned ellipse(Ellipse(2.0, 1.0));
    EXPECT_NEAR(ellipse->CalculateMetricLength(), 9.688448220547675, 1e-8);
}

TEST(CurveScans, WalkingAlongTheCurve) {
    Owned circle(Ellipse(3.0, 3.0));
    double t = 0.0;
    EXPECT_TRUE(circle->DistanceAlong(t, 3.0, 1));
    EXPECT_NEAR(t, 1.0, 1e-5);
    t = 0.4;
    EXPECT_TRUE(circle->DistanceAlong(t, 0.0, -1));
    EXPECT_EQ(t, 0.4);

    Owned straight(Straight10());
    t = 0.5;
    EXPECT_TRUE(straight->DistanceAlong(t, 2.5, -1));
    EXPECT_NEAR(t, 0.25, 1e-6);
    t = 0.1;
    EXPECT_FALSE(straight->DistanceAlong(t, 5.0, -1)) << "walked beyond tmin";
    EXPECT_LT(t, 0.0);

    MbCartPoint p;
    EXPECT_TRUE(straight->GetMiddlePoint(p));
    EXPECT_NEAR(p.x, 5.0, 1e-5);
    EXPECT_TRUE(Owned(new KinkedCurve())->GetCentre(p));
    // Two pieces of lengths sqrt(2) and sqrt(1.25) with their middles.
    const double l1 = std::sqrt(2.0), l2 = std::sqrt(1.25);
    EXPECT_NEAR(p.x, (l1 * 0.5 + l2 * 1.5) / (l1 + l2), 1e-4);
    EXPECT_NEAR(p.y, (l1 * 0.5 + l2 * 0.75) / (l1 + l2), 1e-4);
}

TEST(CurveScans, ProjectionDistanceAndPerpendiculars) {
    Owned ellipse(Ellipse(2.0, 1.0));
    double t = ellipse->PointProjection(MbCartPoint(0.0, 5.0));
    EXPECT_NEAR(t, kPi / 2.0, 1e-8);
    EXPECT_NEAR(ellipse->DistanceToPoint(MbCartPoint(0.0, 5.0)), 4.0, 1e-9);
    EXPECT_NEAR(ellipse->DistanceToPoint(MbCartPoint(5.0, 0.0)), 3.0, 1e-9);

    Owned kinked(new KinkedCurve());
    EXPECT_EQ(kinked->PointProjection(MbCartPoint(1.0, 1.0)), 1.0)
        << "a point at the corner projects onto the break";
    EXPECT_EQ(kinked->PointRelative(MbCartPoint(0.5, 1.0)), 1);
    EXPECT_EQ(kinked->PointRelative(MbCartPoint(0.5, 0.0)), -1);
    EXPECT_EQ(kinked->PointRelative(MbCartPoint(0.5, 0.5)), 0);

    SArray<double> params;
    params.Add(kPi / 2.0 + 5e-9);
    ellipse->PerpendicularPoint(MbCartPoint(0.0, 5.0), params);
    ASSERT_EQ(params.Count(), 2u) << "the foot at pi/2 is there already";
    EXPECT_NEAR(params[1], 1.5 * kPi, 1e-8);
}

TEST(CurveScans, IsoclinesLowestPointAndOffsetCusps) {
    Owned ellipse(Ellipse(2.0, 1.0));
    SArray<double> params;
    ellipse->Isoclinal(MbVector(1.0, 0.0), params);
    ASSERT_EQ(params.Count(), 2u);
    EXPECT_NEAR(params[0], kPi / 2.0, 1e-8);
    EXPECT_NEAR(params[1], 1.5 * kPi, 1e-8);

    MbCartPoint p;
    double t = 0.0;
    ellipse->LowestPoint(p, t);
    EXPECT_NEAR(t, 1.5 * kPi, 1e-8);
    EXPECT_NEAR(p.y, -1.0, 1e-12);
    Owned straight(Straight10());
    straight->LowestPoint(p, t);
    EXPECT_EQ(t, 1.0) << "of equal heights the later sample wins, an end needs no search";

    // The curvature of the ellipse runs from 1/4 to 2: the offset at distance 1
    // has a cusp where it is 1, four times a turn. The list keeps what it held
    // and comes back sorted.
    params.ReallocItems(params.Capacity(), true);
    params.Add(10.0);
    params.Add(-1.0);
    ellipse->OffsetCuspPoint(params, 1.0);
    ASSERT_EQ(params.Count(), 6u);
    for (uint32_t i = 1; i < params.Count(); ++i) EXPECT_LT(params[i - 1], params[i]);
    for (uint32_t i = 1; i < 5; ++i) {
        double u = params[i];
        EXPECT_NEAR(ellipse->Curvature(u), 1.0, 1e-7);
    }
}

TEST(CurveScans, GabaritHoldsEndsKinkAndExtremes) {
    MbRect r;
    Owned(new KinkedCurve())->CalculateGabarit(r);
    EXPECT_EQ(r, MbRect(0.0, 0.0, 2.0, 1.0)) << "both ends of an open curve and the kink";

    Owned ellipse(Ellipse(2.0, 1.0));
    ellipse->CalculateGabarit(r);
    EXPECT_NEAR(r.xmin, -2.0, 1e-12);
    EXPECT_NEAR(r.xmax, 2.0, 1e-12);
    EXPECT_NEAR(r.ymin, -1.0, 1e-12);
    EXPECT_NEAR(r.ymax, 1.0, 1e-12);

    Owned rotated(Ellipse(2.0, 1.0));
    MbMatrix m;
    m.Rotate(0.3);
    MbRect mapped;
    ellipse->AddYourGabaritMtr(mapped, m);
    rotated->Transform(m);
    rotated->CalculateGabarit(r);
    const double hx = std::sqrt(4.0 * std::cos(0.3) * std::cos(0.3) + std::sin(0.3) * std::sin(0.3));
    EXPECT_NEAR(r.xmax, hx, 1e-10);
    EXPECT_NEAR(r.xmin, -hx, 1e-10);
}

// Smooth pieces of curves whose derivatives say little: speeds near the
// largest doubles, whose promised arc must not overflow (every piece failed
// on its arc and was halved to a millionth of the range, 100,000 halvings),
// and a tangent that turns at random at every scale (rounding noise), whose
// halving stops at a bound on one stretch rather than at the smallest pieces.
TEST(CurveScans, SmoothNodesOfHugeSpeedsAndNoisyTangents) {
    constexpr double big = 1.5e308;
    Owned fast(new FnCurve(
        0.0, 1.0, false, [](double t) { return MbCartPoint(0.0, big * t); },
        [](double) { return MbVector(0.0, big); }, Zero, Zero));
    EXPECT_EQ(CurveSmoothNodes(*fast, 0.0, 1.0, Math::deviateSag),
              std::vector<double>({0, 0.25, 0.5, 0.75, 1}));

    Owned noisy(new FnCurve(
        0.0, 1.0, false, [](double t) { return MbCartPoint(t, 0.0); },
        [](double t) { return MbVector(std::cos(1e9 * t), std::sin(1e9 * t)); }, Zero, Zero));
    const std::vector<double> nodes = CurveSmoothNodes(*noisy, 0.0, 1.0, Math::deviateSag);
    EXPECT_LT(nodes.size(), 5000u);
    EXPECT_EQ(nodes.front(), 0.0);
    EXPECT_EQ(nodes.back(), 1.0);
}

// A range that is empty or inverted is answered at once by every scan.
TEST(CurveScans, DegenerateRangesAreAnsweredAtOnce) {
    for (bool closed : {false, true}) {
        for (double tmax : {0.0, -1.0}) {
            Owned c(new FnCurve(
                0.0, tmax, closed, [](double t) { return MbCartPoint(t, 1.0); },
                [](double) { return MbVector(1.0, 0.0); }, Zero, Zero));
            EXPECT_EQ(c->Step(0.0, 0.1), 0.0);
            EXPECT_EQ(c->DeviationStep(0.0, 0.1), 0.0);
            EXPECT_EQ(c->CalculateLengthT1T2(0.0, 1e9, 1e-6), 0.0);
            EXPECT_EQ(c->PointProjection(MbCartPoint(3.0, 3.0)), 0.0);
            double t = 0.0;
            EXPECT_FALSE(c->DistanceAlong(t, 5.0, 1));
            SArray<double> params;
            c->PerpendicularPoint(MbCartPoint(3.0, 3.0), params);
            c->Isoclinal(MbVector(0.0, 1.0), params);
            c->OffsetCuspPoint(params, 1.0);
            EXPECT_EQ(params.Count(), 0u);
            MbRect r;
            c->CalculateGabarit(r);
            MbCartPoint p;
            EXPECT_TRUE(c->GetCentre(p));
            EXPECT_TRUE(c->IsDegenerate());
        }
    }
    // A length over an absurd span of a sound closed curve still ends.
    Owned ellipse(Ellipse(2.0, 1.0));
    EXPECT_GT(ellipse->CalculateLengthT1T2(0.0, 1e12, 1e-6), 0.0);
    EXPECT_EQ(ellipse->CalculateLengthT1T2(0.0, kInf, 1e-6), 0.0);
    double t = 0.0;
    EXPECT_FALSE(ellipse->DistanceAlong(t, kInf, 1));
}

namespace {

// A wave whose inflections sit where the deviation step is taken: one step
// from there passes over a whole crest and trough (the wave turns fastest
// between samples). y = A sin(8 pi t) + B t over [0, 1], x = t.
FnCurve* Wave() {
    constexpr double A = 0.01, B = 0.001, w = 8.0 * kPi;
    return new FnCurve(
        0.0, 1.0, false, [=](double t) { return MbCartPoint(t, A * std::sin(w * t) + B * t); },
        [=](double t) { return MbVector(1.0, A * w * std::cos(w * t) + B); },
        [=](double t) { return MbVector(0.0, -A * w * w * std::sin(w * t)); },
        [=](double t) { return MbVector(0.0, -A * w * w * w * std::cos(w * t)); });
}

// The sign changes of f over [0, 1] by a dense scan, refined by bisection.
template <class F>
std::vector<double> DenseRoots(F f) {
    std::vector<double> roots;
    const int n = 20000;
    double a = 0.0, fa = f(a);
    for (int i = 1; i <= n; ++i) {
        double b = double(i) / n, fb = f(b);
        if ((fa < 0.0) != (fb < 0.0)) {
            double lo = a, hi = b, flo = fa;
            for (int k = 0; k < 80; ++k) {
                const double m = 0.5 * (lo + hi), fm = f(m);
                if ((fm < 0.0) == (flo < 0.0)) lo = m, flo = fm;
                else hi = m;
            }
            roots.push_back(0.5 * (lo + hi));
        }
        a = b;
        fa = fb;
    }
    return roots;
}

void ExpectSameRoots(const SArray<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.Count(), want.size()) << what;
    for (double r : want) {
        double best = 1e300;
        for (double g : got) best = std::min(best, std::fabs(g - r));
        EXPECT_LT(best, 1e-9) << what << " " << r;
    }
}

TEST(CurveScans, SearchesFindFeaturesBetweenDeviationSteps) {
    Owned<FnCurve> wave(Wave());
    const MbCurve2D& c = *wave.curve;
    // The step from the start passes over the first crest.
    ASSERT_GT(c.DeviationStep(0.0, Math::deviateSag), 1.0 / 16.0);

    SArray<double> level;
    c.Isoclinal(MbVector(1.0, 0.0), level);
    ExpectSameRoots(level, DenseRoots([&](double t) { return FirstDerAt(c, t).y; }), "isoclinal");

    const MbCartPoint far(0.5, 3.0);
    SArray<double> feet;
    c.PerpendicularPoint(far, feet);
    ExpectSameRoots(feet, DenseRoots([&](double t) { return (PointAt(c, t) - far).Dot(FirstDerAt(c, t)); }),
                    "perpendicular");

    // The lowest trough is the first: the slope B lifts every later one.
    MbCartPoint low;
    double t = 0.0;
    c.LowestPoint(low, t);
    double best = 1e300, at = 0.0;
    for (int i = 0; i <= 200000; ++i) {
        const double u = i / 200000.0, y = PointAt(c, u).y;
        if (y < best) best = y, at = u;
    }
    EXPECT_NEAR(t, at, 1e-5);
    EXPECT_LE(low.y, best + 1e-15);
}

} // namespace

namespace {

// (0, 0) to the corner (0.7, 0.7) to (2, 0.05) over [0, 2], the corner a
// break: the centre of the wire is the length-weighted mean of the two
// straight pieces' middles, exactly, though deviation steps of a quarter of
// the range would straddle the corner.
TEST(CurveScans, CentreOfAWireWithACornerBetweenSteps) {
    Owned<KinkedCurve> c(new KinkedCurve(0.7));
    const double l1 = 0.7 * std::sqrt(2.0), l2 = 1.3 * std::sqrt(1.25);
    const MbCartPoint m1(0.35, 0.35), m2(1.35, 0.7 - 0.325);
    MbCartPoint centre;
    ASSERT_TRUE(c->GetCentre(centre));
    EXPECT_NEAR(centre.x, (l1 * m1.x + l2 * m2.x) / (l1 + l2), 1e-12);
    EXPECT_NEAR(centre.y, (l1 * m1.y + l2 * m2.y) / (l1 + l2), 1e-12);
}

// A function whose extremum lies exactly where the slope is probed just
// inside a piece's end, the slope there exactly zero (as where a curve is
// touched by its own tangent at that parameter): the probes beside the
// corner of the kinked curve, before it and after it, are looked up by a
// search of a function with no roots. Each extremum is one touch, at the
// extremum or at the corner beside it.
TEST(CurveScans, ExtremumExactlyAtASlopeProbeBesideANodeIsOneTouch) {
    Owned<KinkedCurve> c(new KinkedCurve(1.0));
    double before = 0.0, after = 2.0;
    CurveImplicitRoots(
        *c,
        [](double t, double& f, double& df) {
            f = t + 10.0;
            df = 1.0;
        },
        [&](double t, double& g, double& dg) {
            if (t < 1.0) before = std::max(before, t);
            if (t > 1.0) after = std::min(after, t);
            g = 1.0;
            dg = 0.0;
        },
        1e-12, [](double, bool) {});
    ASSERT_GT(before, 1.0 - 1e-6);
    ASSERT_LT(after, 1.0 + 1e-6);
    for (const double at : {before, after}) {
        SCOPED_TRACE(at);
        auto value = [at](double t, double& f, double& df) {
            f = -(t - at) * (t - at);
            df = -2.0 * (t - at);
        };
        auto slope = [at](double t, double& g, double& dg) {
            g = -2.0 * (t - at);
            dg = -2.0;
        };
        std::vector<std::pair<double, bool>> roots;
        CurveImplicitRoots(*c, value, slope, 1e-12,
                           [&](double t, bool touch) { roots.emplace_back(t, touch); });
        EXPECT_EQ(roots.size(), 1u);
        if (roots.empty()) continue;
        EXPECT_NEAR(roots[0].first, at, 1e-6);
        EXPECT_TRUE(roots[0].second);
    }
}

} // namespace

}  // namespace curve_root_test
