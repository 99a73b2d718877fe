// The extent and the cusps of offsets: fixed curves with the answers worked
// out exactly, and seeded curves against dense scans.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/reparam_curve.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"
#include "tests/support/nested_offsets.h"

namespace offset_search_test {

using namespace geotest;

namespace {

MbNurbs Plain(int k, bool closed, const SArray<MbCartPoint>& pts, const SArray<double>& knots) {
    SArray<double> w;
    for (uint32_t i = 0; i < pts.Count(); ++i) w.Add(1.0);
    return Make(k, closed, pts, w, knots);
}

// 1 - d k, the offset's speed over the basis's, from one side of t.
double Stretch(const MbCurve2D& c, double d, double t) {
    double u = t;
    return 1.0 - c.Curvature(u) * d;
}

// An open or closed NURBS curve of order 2 to 4 with its control points on
// the integer grid, no three in a row on a line, whole-number knots (some
// repeated) and weights 1, or 1, 2 and 1/2: its level tangents often lie at dyadic
// parameters, where the probes of a scan that halves its pieces fall.
TestCurve GridNurbs(CurveGenerator& gen, bool closed) {
    const int k = gen.Int(2, 4);
    const int n = closed ? gen.Int(std::max(3, k), k + 4) : gen.Int(k, k + 4);
    const bool rational = gen.Chance(0.4);
    SArray<MbCartPoint> pts;
    SArray<double> w;
    while (int(pts.Count()) < n) {
        const MbCartPoint p(gen.Int(-8, 8), gen.Int(-8, 8));
        const uint32_t m = pts.Count();
        if (m > 0 && p.DistanceToPoint(pts[m - 1]) < 1.0) continue;
        // No three in a row on a line: the curve would turn back on itself
        // where its derivative vanishes, and its offset jump there.
        if (m > 1 && (pts[m - 1] - pts[m - 2]).Cross(p - pts[m - 1]) == 0.0) continue;
        if (closed && int(pts.Count()) == n - 1 && p.DistanceToPoint(pts[0]) < 1.0) continue;
        pts.Add(p);
        const int pick = gen.Int(0, 3);
        w.Add(!rational || pick > 1 ? 1.0 : pick == 0 ? 2.0 : 0.5);
    }
    const int spans = closed ? n : n - k + 1;
    std::vector<double> inner{double(gen.Int(-2, 2))};
    for (int i = 0, run = 0; i < spans; ++i) {
        const bool repeat = i > 0 && i + 1 < spans && run + 2 < k && gen.Chance(0.2);
        inner.push_back(inner.back() + (repeat ? 0.0 : double(gen.Int(1, 2))));
        run = repeat ? run + 1 : 0;
    }
    SArray<double> kts;
    if (closed) {
        const double period = inner.back() - inner.front();
        for (int i = k - 1; i >= 1; --i) kts.Add(inner[size_t(n - i)] - period);
        for (double x : inner) kts.Add(x);
        for (int i = 1; i <= k - 1; ++i) kts.Add(inner[size_t(i)] + period);
    } else {
        for (int i = 0; i < k - 1; ++i) kts.Add(inner.front());
        for (double x : inner) kts.Add(x);
        for (int i = 0; i < k - 1; ++i) kts.Add(inner.back());
    }
    TestCurve r;
    auto* c = new MbNurbs();
    c->Init(k, closed, pts, w, kts, ncf_Free);
    r.curve.reset(c);
    r.splits = inner;
    r.what = "grid nurbs k=" + std::to_string(k) + " n=" + std::to_string(n) + (closed ? " closed" : " open");
    r.size = 16.0;
    return r;
}

// The parameters where 1 - d k changes sign, by a dense scan of every piece
// between the splits from just inside its ends, and at every split (and a
// closed curve's seam, named by its start) where it changes sign across.
std::vector<double> ReferenceCusps(const MbCurve2D& c, double d, const std::vector<double>& splits) {
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    const std::vector<double> ts = Pieces(tmin, tmax, splits);
    std::vector<double> out;
    constexpr int kSamples = 400;
    double before = 0.0; // the value just before the current piece
    if (c.IsClosed()) {
        before = Stretch(c, d, tmax - 1e-9 * (tmax - ts[ts.size() - 2]));
    }
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        const double a = ts[i], b = ts[i + 1], inset = 1e-9 * (b - a);
        auto g = [&](double t) { return Stretch(c, d, std::clamp(t, a + inset, b - inset)); };
        double ta = a, ga = g(a);
        if ((i > 0 || c.IsClosed()) && before * ga < 0.0) out.push_back(a);
        for (int j = 1; j <= kSamples; ++j) {
            const double tb = a + (b - a) * j / kSamples, gb = g(tb);
            if (ga * gb < 0.0) {
                double lo = ta, hi = tb;
                for (int it = 0; it < 100 && hi - lo > 1e-15 * (b - a); ++it) {
                    const double m = 0.5 * (lo + hi);
                    ((g(m) < 0.0) == (ga < 0.0) ? lo : hi) = m;
                }
                out.push_back(0.5 * (lo + hi));
            }
            ta = tb, ga = gb;
        }
        before = ga;
    }
    return out;
}

} // namespace

TEST(OffsetExtent, LowestPointInsideASpan) {
    // The basis's tangent is level at t = 0.875 (9.75, 0); the offset's end
    // lies higher, at y 8.5485.
    const MbNurbs basis = Plain(3, false, Pts({{5, 17}, {9, 10}, {14, 11}}), Vals({0, 0, 0, 1, 1, 1}));
    const MbOffsetCurve off(basis, -2.5);
    MbRect box;
    off.CalculateGabarit(box);
    EXPECT_NEAR(box.ymin, 8.375, 1e-12);
    const MbCartPoint lowest = PointAt(off, 0.875);
    EXPECT_NEAR(lowest.x, 12.765625, 1e-12);
    EXPECT_NEAR(lowest.y, 8.375, 1e-12);
    MbRect cached;
    off.AddYourGabaritTo(cached);
    EXPECT_NEAR(cached.ymin, 8.375, 1e-12);
    const MbRect ref = ReferenceExtent(off, {0, 1});
    EXPECT_NEAR(box.xmin, ref.xmin, 1e-9);
    EXPECT_NEAR(box.xmax, ref.xmax, 1e-9);
    EXPECT_NEAR(box.ymax, ref.ymax, 1e-9);
}

TEST(OffsetExtent, ExtremaRightAfterTheStart) {
    // Within 0.0011 of the start the offset's y' changes sign twice (a
    // maximum at about 3.13535, then a cusp, the lowest point, at 3.13603).
    const MbNurbs basis =
        Make(5, false,
             Pts({{8.0496230422565915, -18.822749979609171},
                  {7.5762306670023492, -19.729778987749107},
                  {18.449143928279582, 2.9039390730178312},
                  {31.14637124124711, 27.040378534790079},
                  {26.374107319753797, 30.575158677457473},
                  {24.215968798778324, 8.1600613747932869},
                  {1.1728861713911023, -6.9593545883063648},
                  {-13.092582475098521, -0.49215399158373074},
                  {25.593667704766901, -21.178335105159448},
                  {3.6009654024422844, -9.7344803246374454}}),
             Vals({4.0391023228285752, 1.7822729793840479, 1.6413376157328445, 0.65757741826970417,
                   0.35014657880987726, 0.2014622310975874, 0.52046180198475567, 0.77188557786314571,
                   0.53014378243623261, 1.7599720767829437}),
             Vals({3.1349846153189418, 3.1349846153189418, 3.1349846153189418, 3.1349846153189418,
                   3.1349846153189418, 3.1628794003316965, 3.1628794003316965, 3.2354070385990661,
                   3.2800077088927075, 3.3055453316320711, 3.4608720222969032, 3.4608720222969032,
                   3.4608720222969032, 3.4608720222969032, 3.4608720222969032}));
    const std::unique_ptr<MbCurve2D> off(basis.Offset(-3.007495446130334));
    ASSERT_TRUE(off);
    MbRect box;
    off->CalculateGabarit(box);
    EXPECT_NEAR(box.ymin, -20.048906827824, 1e-9);
    const MbRect ref = ReferenceExtent(*off, {3.1349846153189418, 3.1628794003316965, 3.2354070385990661,
                                              3.2800077088927075, 3.3055453316320711, 3.4608720222969032});
    EXPECT_NEAR(box.xmin, ref.xmin, 1e-9);
    EXPECT_NEAR(box.xmax, ref.xmax, 1e-9);
    EXPECT_NEAR(box.ymax, ref.ymax, 1e-9);
}

TEST(OffsetCusps, SignChangeRightAfterAKnot) {
    // 1 - d k changes sign at the knot 1 and again inside the second span,
    // where 100 u^2 + 24 u + 4 - 16^(2/3) = 0, t = 1 + u.
    const MbNurbs basis = Plain(3, false, Pts({{7, 2}, {9, 4}, {7, 4}, {3, 8}}), Vals({0, 0, 0, 1, 2, 2, 2}));
    const double u = (-24.0 + std::sqrt(24.0 * 24.0 - 400.0 * (4.0 - std::cbrt(256.0)))) / 200.0;
    SArray<double> params;
    basis.OffsetCuspPoint(params, -1.0);
    ASSERT_EQ(params.Count(), 2u);
    EXPECT_NEAR(params[0], 1.0, 1e-12);
    EXPECT_NEAR(params[1], 1.0 + u, 1e-9);
    EXPECT_NEAR(params[1], 1.0746690578, 1e-10);
    // The offset curve of the basis answers the same for the summed distance.
    const MbOffsetCurve off(basis, -0.25);
    SArray<double> viaOffset;
    off.OffsetCuspPoint(viaOffset, -0.75);
    EXPECT_EQ(ToVector(viaOffset), ToVector(params));
}

TEST(OffsetCusps, ClosedCurveAnswersInsideItsRangeOnce) {
    const MbNurbs n =
        Make(4, true,
             Pts({{46.690219118983535, -33.852476258585043},
                  {-3.3873744166510704, -16.627760226041481},
                  {-3.3103929691727174, 39.621897286932168},
                  {-17.774732807620012, 5.5080637880085561},
                  {19.87429588844239, 19.228542827308033},
                  {4.9482318203564404, 37.990360769207356},
                  {3.4592716029772745, 11.40624397146631},
                  {-7.157995996969241, 5.8381316668558938},
                  {-23.281753738042248, 23.278366443025064}}),
             Vals({3.7408175041771989, 2.9945112150801596, 0.63811794140912703, 3.9664001369739657,
                   3.624113276281363, 1.9047393616119905, 4.8062355105812031, 2.7414535490344423,
                   0.26852119756644799}),
             Vals({2.907697588753396, 4.6398440560246348, 5.1324558728449228, 6.476153994291149,
                   8.1615138044127207, 8.8637752660290694, 10.787313574647584, 11.248212920737775,
                   11.775287601454425, 12.635935404536475, 13.114468085494943, 14.704240192291788,
                   16.170122680501606, 17.143485537878981, 17.624231628186852, 19.605998133112681}));
    const double d = -667.61352262091827;
    ASSERT_NEAR(n.GetTMin(), 6.476153994291149, 1e-15);
    ASSERT_NEAR(n.GetTMax(), 16.170122680501606, 1e-15);
    // 1 - d k at the knot past the range's end, which is 8.1615... on the
    // curve: no sign change there.
    EXPECT_GT(Stretch(n, d, 19.605998133112681 - 1e-7) * Stretch(n, d, 19.605998133112681 + 1e-7), 0.0);
    SArray<double> params;
    n.OffsetCuspPoint(params, d);
    for (uint32_t i = 0; i < params.Count(); ++i) {
        EXPECT_GE(params[i], n.GetTMin()) << i;
        EXPECT_LE(params[i], n.GetTMax()) << i;
        if (i > 0) {
            EXPECT_GT(params[i] - params[i - 1], Math::paramEpsilon) << i;
        }
        const double t = params[i], h = 1e-7;
        EXPECT_LT(Stretch(n, d, t - h) * Stretch(n, d, t + h), 0.0) << t;
    }
}

// The searches for an offset's or a contour's tangents take its point and
// derivatives in one evaluation to the order they need: each order must be
// the very value of its own call (bit for bit, or the boxes and tangents
// found would move), over offsets of contours of offsets nested deep, open,
// and over a closed one, at the ends of the range and across it.
TEST(OffsetEvaluation, OneEvaluationGivesEveryOrderTheValueOfItsOwnCall) {
    auto* ring = new MbContour();
    ring->AddSegment(new MbOffsetCurve(ClosedCubic(true), 0.4));
    MbCurve2D* nested = z5test::NestedOffsets();
    MbCurve2D* closedOffset = new MbOffsetCurve(ring, -0.25, true);
    nested->AddRef();
    closedOffset->AddRef();
    ASSERT_TRUE(closedOffset->IsClosed());
    const MbCurve2D& inner = *static_cast<const MbContour&>(*nested).GetSegment(0);
    for (const MbCurve2D* c : {static_cast<const MbCurve2D*>(nested), &inner, static_cast<const MbCurve2D*>(closedOffset)}) {
        const double tmin = c->GetTMin(), tmax = c->GetTMax();
        for (int i = 0; i <= 16; ++i) {
            const double t = i == 16 ? tmax : tmin + (tmax - tmin) * i / 16.0;
            for (int order = 1; order <= 3; ++order) {
                double u = t;
                MbCartPoint p, q;
                MbVector d[3], e;
                c->Explore(u, order, p, d);
                u = t;
                c->PointOn(u, q);
                EXPECT_EQ(p.x, q.x) << c->IsA() << " " << t;
                EXPECT_EQ(p.y, q.y) << c->IsA() << " " << t;
                for (int k = 0; k < order; ++k) {
                    u = t;
                    if (k == 0) c->_FirstDer(u, e);
                    if (k == 1) c->_SecondDer(u, e);
                    if (k == 2) c->_ThirdDer(u, e);
                    EXPECT_EQ(d[k].x, e.x) << c->IsA() << " " << t << " order " << k + 1;
                    EXPECT_EQ(d[k].y, e.y) << c->IsA() << " " << t << " order " << k + 1;
                }
            }
        }
    }
    closedOffset->Release();
    nested->Release();
}

// The distance search over a stretch of an offset looks at that stretch
// alone: the offset by 1 of the segment from (0, 0) to (10, 0) is the line
// y = 1 from x = 0 to 10 (its point at t is (10 t, 1)), its stretch
// [0.2, 0.4] the piece from x = 2 to 4. A point above the piece lies its
// height from it, one beside the rest of the offset as far as the piece's
// nearer end; over the whole range the search answers as DistanceToPoint,
// and one ended near enough answers below that bound.
TEST(OffsetDistance, StretchSearchLooksAtTheStretchAlone) {
    const MbOffsetCurve offset(MbLineSegment(MbCartPoint(0.0, 0.0), MbCartPoint(10.0, 0.0)), 1.0);
    struct Case {
        MbCartPoint p;
        double distance;
    };
    for (const Case& c : {Case{MbCartPoint(3.0, 1.5), 0.5}, Case{MbCartPoint(8.0, 1.0), 4.0},
                          Case{MbCartPoint(0.0, 1.0), 2.0}, Case{MbCartPoint(1.0, -2.0), std::sqrt(10.0)},
                          Case{MbCartPoint(4.0, 1.0), 0.0}}) {
        EXPECT_NEAR(offset.StretchDistanceBelow(c.p, 0.2, 0.4, 0.0), c.distance, 1e-12) << c.p.x << " " << c.p.y;
        EXPECT_EQ(offset.StretchDistanceBelow(c.p, 0.0, 1.0, 0.0), offset.DistanceToPoint(c.p));
        const double below = offset.StretchDistanceBelow(c.p, 0.2, 0.4, c.distance + 0.1);
        EXPECT_LT(below, c.distance + 0.1);
        EXPECT_GE(below, c.distance - 1e-12);
    }
    // No parameter to search: infinitely far.
    EXPECT_EQ(offset.StretchDistanceBelow(MbCartPoint(3.0, 1.0), 0.4, 0.4, 0.0),
              std::numeric_limits<double>::infinity());
}

// A distance search told that any distance below `enough` will do ends at
// the first point that near and passes over pieces its hulls hold farther:
// it answers below `enough` where the whole search does (never below the
// whole search's answer), and `enough` or more where that does. Points on,
// beside and away from nested offsets, an offset of a closed curve and that
// closed spline itself, and from the curves that pass the search on to
// theirs: the contour of the nested offsets, a contour of the closed
// offset's two halves (whose second half is searched only where the first
// comes no nearer) and the closed offset reparametrised.
TEST(OffsetDistance, SearchEndedNearEnoughTellsTheSameSide) {
    MbCurve2D* nested = z5test::NestedOffsets();
    MbCurve2D* loop = new MbOffsetCurve(ClosedCubic(true), 0.4);
    nested->AddRef();
    loop->AddRef();
    const MbCurve2D& inner = *static_cast<const MbContour&>(*nested).GetSegment(0);
    const double half = (loop->GetTMin() + loop->GetTMax()) / 2.0;
    MbContour halves;
    ASSERT_NE(halves.AddSegment(loop, loop->GetTMin(), half, 1), nullptr);
    ASSERT_NE(halves.AddSegment(loop, half, loop->GetTMax(), 1), nullptr);
    ASSERT_EQ(halves.GetSegmentsCount(), 2u);
    const MbReparamCurve reparam(*loop, 0.0, 1.0);
    const MbNurbs spline = ClosedCubic(true);
    for (const MbCurve2D* c : {&inner, static_cast<const MbCurve2D*>(loop), static_cast<const MbCurve2D*>(nested),
                               static_cast<const MbCurve2D*>(&halves), static_cast<const MbCurve2D*>(&reparam),
                               static_cast<const MbCurve2D*>(&spline)}) {
        const double tmin = c->GetTMin(), tmax = c->GetTMax();
        for (const double share : {0.0, 0.3, 0.77}) {
            double t = tmin + (tmax - tmin) * share;
            MbCartPoint on;
            c->PointOn(t, on);
            for (const MbVector aside : {MbVector(0.0, 0.0), MbVector(1e-7, -1e-7), MbVector(0.02, 0.01), MbVector(3.0, -2.0)}) {
                const MbCartPoint p = on + aside;
                const double whole = c->DistanceToPoint(p);
                EXPECT_EQ(c->DistanceToPointBelow(p, 0.0), whole);
                for (const double enough : {1e-9, 1e-6, 0.05, 10.0}) {
                    const double below = c->DistanceToPointBelow(p, enough);
                    if (whole >= enough) {
                        EXPECT_GE(below, enough) << c->IsA() << " " << share << " " << enough;
                    } else {
                        EXPECT_LT(below, enough) << c->IsA() << " " << share << " " << enough;
                        EXPECT_GE(below, whole) << c->IsA() << " " << share << " " << enough;
                    }
                }
            }
        }
    }
    loop->Release();
    nested->Release();
}

// An offset of a closed cubic some 3e5 long, held once.
MbOffsetCurve* LongLoop() {
    auto* loop = new MbOffsetCurve(ClosedCubic(true), 0.4);
    loop->AddRef();
    double factor = 1.0;
    loop->Scale(3e4, 3e4, factor);
    return loop;
}

// An offset keeps the table of its lengths, and a finer table measured after
// a coarser one (a walk takes the default accuracy, its length a finer one)
// takes the coarser one's pieces and sums: each length must be the very one
// measured afresh, also once the offset has moved (the sums of the moved
// curve are its own). An offset long enough that each finer accuracy asks a
// new table.
TEST(OffsetLength, FinerTablesAfterCoarserGiveTheFreshLengths) {
    MbOffsetCurve* loop = LongLoop();
    const double tmin = loop->GetTMin(), tmax = loop->GetTMax();
    ASSERT_GT(1e-10 * loop->CalculateLengthT1T2(tmin, tmax, 0.0), Math::LengthEps);
    double t = tmin;
    ASSERT_TRUE(loop->DistanceAlong(t, 1.5, 1));
    EXPECT_EQ(loop->GetMetricLength(), MeasureCurveLengths(*loop, tmin, tmax, Math::LengthEps).total);
    EXPECT_EQ(loop->CalculateLengthT1T2(tmin, tmax, 1e-9), MeasureCurveLengths(*loop, tmin, tmax, 1e-9).total);
    loop->Refresh();
    t = tmax;
    ASSERT_TRUE(loop->DistanceAlong(t, 1.5, -1));
    loop->Move(MbVector(1234.56789, -98.7654321));
    EXPECT_EQ(loop->CalculateLengthT1T2(tmin, tmax, 1e-9), MeasureCurveLengths(*loop, tmin, tmax, 1e-9).total);
    loop->Release();
}

// The levels an evaluation passes through, which share the budget of a
// length or a walk: 1 for a curve of its own, and each offset and each
// contour that one evaluation passes through below the first level (a
// contour passes its first derivative straight on to its segment). A
// thread measuring while another measures and evaluates curves of its own
// counts its own levels only.
TEST(OffsetLength, EvaluationLevelsOfNestedOffsetsInTwoThreads) {
    auto measure = [](int (&levels)[5]) {
        auto* inner = new MbContour();
        inner->AddSegment(new MbOffsetCurve(ClosedCubic(true), 0.4));
        auto* outer = new MbContour();
        outer->AddSegment(new MbOffsetCurve(inner, 0.1, true));
        outer->AddRef();
        const MbCurve2D& offset = *inner->GetSegment(0);
        const MbCurve2D* curves[5] = {&offset.GetBasisCurve(), &offset, inner, outer->GetSegment(0), outer};
        for (int i = 0; i < 20; ++i)
            for (int k = 0; k < 5; ++k) {
                const int now = EvaluationLevels(*curves[k]);
                levels[k] = i == 0 || now == levels[k] ? now : -1;
            }
        outer->Release();
    };
    int mine[5] = {}, other[5] = {};
    std::thread beside([&] { measure(other); });
    measure(mine);
    beside.join();
    for (const int* levels : {mine, other}) {
        EXPECT_EQ(levels[0], 1);
        EXPECT_EQ(levels[1], 2);
        EXPECT_EQ(levels[2], 2);
        EXPECT_EQ(levels[3], 4);
        EXPECT_EQ(levels[4], 4);
    }
}

// An offset keeps the nodes of the smooth pieces of its whole range: they
// must be the ones found afresh, for each angle asked in turn and after the
// offset has moved or changed.
TEST(OffsetSmoothNodes, KeptNodesAreTheFreshOnes) {
    MbOffsetCurve* loop = LongLoop();
    const double tmin = loop->GetTMin(), tmax = loop->GetTMax();
    auto same = [&](double angle, const char* when) {
        const std::vector<double> kept = CurveSmoothNodes(*loop, tmin, tmax, angle);
        EXPECT_EQ(kept, MeasureCurveSmoothNodes(*loop, tmin, tmax, angle)) << when << " " << angle;
        EXPECT_GT(kept.size(), 2u) << when;
    };
    for (const char* when : {"first", "kept"}) {
        same(Math::deviateSag, when);
        same(0.3, when);
    }
    same(Math::deviateSag, "again");
    loop->Move(MbVector(1234.56789, -98.7654321));
    same(Math::deviateSag, "moved");
    double factor = 1.0;
    loop->Scale(0.5, 0.5, factor);
    same(Math::deviateSag, "scaled");
    // A part of the range is not the whole.
    const double mid = (tmin + tmax) / 2.0;
    EXPECT_EQ(CurveSmoothNodes(*loop, tmin, mid, Math::deviateSag),
              MeasureCurveSmoothNodes(*loop, tmin, mid, Math::deviateSag));
    loop->Release();
}

// --- seeded properties --------------------------------------------------------------------------

TEST(OffsetExtentProperty, OffsetsOfGridCurvesAgainstADenseScan) {
    CurveGenerator gen(2101);
    const int n = PropertyCurveCount(200);
    for (int i = 0; i < n; ++i) {
        const TestCurve c = GridNurbs(gen, gen.Chance(0.3));
        const double d = gen.Int(-8, 8) / 4.0;
        if (d == 0.0 || c.curve->IsDegenerate()) continue;
        const MbOffsetCurve off(*c.curve, d);
        MbRect box;
        off.CalculateGabarit(box);
        const MbRect ref = ReferenceExtent(off, c.splits);
        const double tol = 1e-9 * c.size;
        const std::string what = std::to_string(i) + " " + c.what + " d=" + std::to_string(d);
        ASSERT_NEAR(box.xmin, ref.xmin, tol) << what;
        ASSERT_NEAR(box.ymin, ref.ymin, tol) << what;
        ASSERT_NEAR(box.xmax, ref.xmax, tol) << what;
        ASSERT_NEAR(box.ymax, ref.ymax, tol) << what;
    }
}

// The distance of each curve makes 1 - d k vanish just after a random knot
// (where the curvature of most curves jumps) or at a random place. Every
// sign change of a dense scan is answered; every answer lies in the range,
// once, and is a sign change.
TEST(OffsetCuspProperty, CuspsAfterKnotsAndOnClosedCurves) {
    CurveGenerator gen(2102);
    const int n = PropertyCurveCount(200);
    int cusps = 0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.Nurbs(gen.Chance(0.5));
        const MbCurve2D& curve = *c.curve;
        const double tmin = curve.GetTMin(), tmax = curve.GetTMax(), range = tmax - tmin;
        const std::vector<double> ts = Pieces(tmin, tmax, c.splits);
        double at = gen.Uniform(tmin, tmax);
        if (ts.size() > 2 && gen.Chance(0.7)) {
            const size_t j = size_t(gen.Int(1, int(ts.size()) - 2));
            at = ts[j] + gen.Uniform(1e-3, 0.3) * (ts[j + 1] - ts[j]);
        }
        double u = at;
        const double k = curve.Curvature(u);
        if (!(std::fabs(k) > 1e-9)) continue;
        const double d = 1.0 / k;
        SArray<double> params;
        curve.OffsetCuspPoint(params, d);
        const std::vector<double> ref = ReferenceCusps(curve, d, c.splits);
        const std::string what = std::to_string(i) + " " + c.what + " d=" + std::to_string(d);
        for (uint32_t j = 0; j < params.Count(); ++j) {
            const double t = params[j];
            ASSERT_GE(t, tmin) << what;
            ASSERT_LE(t, tmax) << what;
            if (curve.IsClosed()) {
                ASSERT_LT(t, tmax) << what;
            }
            if (j > 0) {
                ASSERT_GT(t - params[j - 1], Math::paramEpsilon) << what;
            }
            const double h = 1e-7 * range;
            ASSERT_LT(Stretch(curve, d, t - h) * Stretch(curve, d, t + h), 0.0) << what << " t=" << t;
        }
        for (double r : ref) {
            bool found = false;
            for (double t : params) found = found || std::fabs(t - r) < 1e-7 * range;
            ASSERT_TRUE(found) << what << " misses " << r;
        }
        cusps += int(params.Count());
    }
    RecordProperty("cusps", cusps);
}

} // namespace offset_search_test
