// The searches of the curve root where a feature is narrower than the scan's
// steps: nearest points beside short spans and knots of high multiplicity,
// offset cusps and arc-length walks over sharp bends, against the sampled
// references on seeded random curves (Z5_PROPERTY_CURVES sets how many).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/curves/nearest_check.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace curve_search_test {

using namespace geotest;

namespace {

// Points to project: random ones about the curve's box, and points just off
// the curve inside its shortest spans, where a search that passes a span
// over answers a far point.
std::vector<MbCartPoint> ProbePoints(CurveGenerator& gen, const TestCurve& c) {
    std::vector<MbCartPoint> out;
    MbRect box;
    c.curve->AddYourGabaritTo(box);
    for (int j = 0; j < 3; ++j)
        out.push_back(gen.PointIn(box.xmin - 0.2 * c.size, box.xmax + 0.2 * c.size, box.ymin - 0.2 * c.size,
                                  box.ymax + 0.2 * c.size));
    const std::vector<double> s = Pieces(c.curve->GetTMin(), c.curve->GetTMax(), c.splits);
    for (size_t j = 0; j + 1 < s.size(); ++j) {
        if (s[j + 1] - s[j] > 0.05) continue;
        const double t = s[j] + gen.Uniform(0.2, 0.8) * (s[j + 1] - s[j]);
        const MbCartPoint q = PointAt(*c.curve, t);
        const MbVector d = FirstDerAt(*c.curve, t);
        const double l = d.Length();
        if (!(l > 0.0)) continue;
        const double off = gen.Uniform(-0.05, 0.05) * c.size;
        out.emplace_back(q.x - d.y / l * off, q.y + d.x / l * off);
    }
    return out;
}

TEST(CurveSearchProperty, NearestPointBesideShortSpansAndMultipleKnots) {
    CurveGenerator gen(1921);
    const int n = PropertyCurveCount();
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.NurbsWithShortSpans(gen.Chance(0.3));
        for (const MbCartPoint& p : ProbePoints(gen, c)) CheckNearestPoint(i, c, p, worst);
    }
    RecordProperty("worst_relative", Scientific(worst));
}

TEST(CurveSearch, NearestPointInAFastShortSpanInsideAPiece) {
    // The 377th curve of the property test above (order 5, rational): the
    // nearest point lies in a short span whose knots are no breaks, inside a
    // piece whose samples promise an arc too short to reach the point.
    CurveGenerator gen(1921);
    for (int i = 0; i < 376; ++i) {
        const TestCurve c = gen.NurbsWithShortSpans(gen.Chance(0.3));
        ProbePoints(gen, c);
    }
    const TestCurve c = gen.NurbsWithShortSpans(gen.Chance(0.3));
    const MbCartPoint p(0.55673387967390842, -1.4696919324101385);
    const NearestRef ref = ReferenceNearest(*c.curve, p, c.splits);
    ASSERT_LT(ref.distance, 0.04) << c.what;
    EXPECT_NEAR(PointAt(*c.curve, c.curve->PointProjection(p)).DistanceToPoint(p), ref.distance,
                1e-9 * c.size);
    EXPECT_NEAR(c.curve->DistanceToPoint(p), ref.distance, 1e-9 * c.size);
}

// In the last span the distance falls to a minimum, rises to a maximum
// and falls again to the end: two roots of (C - p) . C' in one span; the
// minimum is nearer than the end.
TEST(CurveSearch, NearestPointInASpanThatAlsoHoldsAMaximum) {
    const MbNurbs n = Make(4, false,
                           Pts({{-20.39606825733037, -10.301957077778987},
                                {-57.523875340859597, -48.82508693130157},
                                {-85.819767768658707, -44.10344075857153},
                                {-74.06541404892431, -60.132089824890585},
                                {-90.146743113695351, -60.337953666082242},
                                {-108.58955597519326, -43.335891513394373}}),
                           Vals({2.2123718433251223, 1.9163595268344094, 4.7712295626059191,
                                 1.051050690572026, 0.22694936906999763, 2.1393217927070003}),
                           Vals({0, 0, 0, 0, 0.72055569908977934, 1.0736753533855898, 1.2347331822456846,
                                 1.2347331822456846, 1.2347331822456846, 1.2347331822456846}));
    const MbCartPoint p(-98.133676626059852, -31.527336729764023);
    const double t = n.PointProjection(p);
    EXPECT_NEAR(t, 1.2159100162, 1e-8); // the distance is flat there
    EXPECT_NEAR(PointAt(n, t).DistanceToPoint(p), 15.769355073371, 1e-11);
    EXPECT_NEAR(n.DistanceToPoint(p), 15.769355073371, 1e-11);
}

// The parabola y = a (t - c)^2 over [-1, 1.3], its vertex (curvature 2a)
// between the deviation steps' samples.
FnCurve* Parabola(double a, double c) {
    return new FnCurve(
        -1.0, 1.3, false, [=](double t) { return MbCartPoint(t, a * (t - c) * (t - c)); },
        [=](double t) { return MbVector(1.0, 2.0 * a * (t - c)); },
        [=](double) { return MbVector(0.0, 2.0 * a); }, Zero);
}

TEST(CurveSearch, OffsetCuspsOfABendNarrowerThanAStep) {
    // Curvature above 1 / d only within |t - c| < w, w from a few deviation
    // steps at the vertex (6.3e-5) down to 1 / 150 of one: both cusps are
    // found, at the closed-form parameters, and none elsewhere. The other
    // side has none.
    constexpr double a = 1000.0, c = 0.1234567;
    Owned<FnCurve> curve(Parabola(a, c));
    for (double excess : {1e-2, 1e-4, 1e-6}) {
        const double d = (1.0 + excess) / (2.0 * a);
        const double w = std::sqrt((std::pow(2.0 * a * d, 2.0 / 3.0) - 1.0) / (4.0 * a * a));
        SArray<double> params;
        curve->OffsetCuspPoint(params, d);
        ASSERT_EQ(params.Count(), 2u) << excess;
        EXPECT_NEAR(params[0], c - w, 1e-6 * w + 1e-12) << excess;
        EXPECT_NEAR(params[1], c + w, 1e-6 * w + 1e-12) << excess;
        SArray<double> none;
        curve->OffsetCuspPoint(none, -d);
        EXPECT_EQ(none.Count(), 0u) << excess;
    }
}

// Walks along NURBS with short spans and knots of high multiplicity: the
// length from the start to the answer is the length asked for, however
// much of it lies in a span shorter than a deviation step.
TEST(CurveSearchProperty, WalksOverShortSpansMeasureTheirLength) {
    CurveGenerator gen(1925);
    const int n = PropertyCurveCount();
    double worst = 0.0;
    // One curve; a failure ends its checks only.
    auto one = [&](int i) {
        const TestCurve c = gen.NurbsWithShortSpans(gen.Chance(0.3));
        const double tmin = c.curve->GetTMin(), tmax = c.curve->GetTMax();
        const double t0 = gen.Uniform(tmin, tmax);
        const bool forward = gen.Chance(0.5);
        const double tol = 1e-11 * c.size;
        const double room = forward ? ReferenceLength(*c.curve, t0, tmax, c.splits, tol)
                                    : ReferenceLength(*c.curve, tmin, t0, c.splits, tol);
        const double len = gen.Uniform(0.0, 1.0) * room;
        double t = t0;
        ASSERT_TRUE(c.curve->DistanceAlong(t, len, forward ? 1 : -1)) << i << " " << c.what;
        ASSERT_TRUE(t >= tmin && t <= tmax) << i << " " << c.what;
        const double walked = forward ? ReferenceLength(*c.curve, t0, t, c.splits, tol)
                                      : ReferenceLength(*c.curve, t, t0, c.splits, tol);
        worst = std::max(worst, std::fabs(walked - len) / c.size);
        ASSERT_NEAR(walked, len, 1e-9 * c.size)
            << i << " " << c.what << " from " << t0 << (forward ? " forward" : " backward");
    };
    for (int i = 0; i < n; ++i) one(i);
    RecordProperty("worst_relative", Scientific(worst));
}

TEST(CurveSearch, WalksAroundClosedCurvesAndOffOpenOnes) {
    CurveGenerator gen(1926);
    const TestCurve c = gen.NurbsWithShortSpans(true);
    const double tmin = c.curve->GetTMin(), tmax = c.curve->GetTMax();
    const double total = ReferenceLength(*c.curve, c.splits, 1e-11 * c.size);
    // Two and a half turns forward land where half a turn does, two turns on;
    // half a turn back from the start lands a turn before where half a turn
    // back from the end does.
    double half = tmin, more = tmin;
    ASSERT_TRUE(c.curve->DistanceAlong(half, 0.5 * total, 1)) << c.what;
    EXPECT_FALSE(c.curve->DistanceAlong(more, 2.5 * total, 1)) << "the parameter is not folded back";
    EXPECT_NEAR(more, half + 2.0 * (tmax - tmin), 1e-9 * (tmax - tmin)) << c.what;
    double back = tmin, fromEnd = tmax;
    EXPECT_FALSE(c.curve->DistanceAlong(back, 0.5 * total, -1));
    ASSERT_TRUE(c.curve->DistanceAlong(fromEnd, 0.5 * total, -1)) << c.what;
    EXPECT_NEAR(back, fromEnd - (tmax - tmin), 1e-9 * (tmax - tmin)) << "on past tmin";

    // Off the end of an open curve: false, beyond the end.
    Owned<FnCurve> straight(Straight10());
    double t = 0.9;
    EXPECT_FALSE(straight->DistanceAlong(t, 3.0, 1));
    EXPECT_NEAR(t, 1.2, 1e-9);
}

} // namespace

} // namespace curve_search_test
