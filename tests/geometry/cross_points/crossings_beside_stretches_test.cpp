// Crossings beside stretches: a curve that lies along another over a
// stretch, dips a few LengthEps off it and crosses it keeps every crossing,
// a touch at the seam of a closed curve is found, a curve whose points
// overflow or pass through infinity keeps its crossings in finite spans, and
// no point that is off either curve is given.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/side_changes.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/cross_points/wavy_curve_on_a_line.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/either_way.h"
#include "tests/geometry/support/geometry_test_support.h"
#include "tests/support/seed_curves.h"
#include "tests/support/wavy_graph.h"

namespace crossings_beside_stretches_test {

using namespace geotest;

namespace {

// --- the stored pairs -------------------------------------------------------------------------

// A pair of curves kept as a seed of the cross-points fuzz target, and what
// meeting them gives: each point of once exactly once (a touch first, when
// touch), a point on the stretch from along[0] to along[1] where that is not
// empty, nothing else unless others, every point on both curves.
struct StoredPair {
    const char* seed;
    std::vector<MbCartPoint> once;
    bool touch;
    std::vector<MbCartPoint> along;
    bool others;
};

std::string SeedPath(const char* name) {
    return std::string(Z5_SOURCE_DIR "/fuzz/geometry_cross_points/corpus/") + name;
}

// The distance from p to the segment ab.
double SegmentDistance(const MbCartPoint& p, const MbCartPoint& a, const MbCartPoint& b) {
    const MbVector ab = b - a;
    const double s = std::clamp((p - a).Dot(ab) / ab.Length2(), 0.0, 1.0);
    return p.DistanceToPoint(a + ab * s);
}

TEST(CrossingsBesideStretches, StoredPairsInBothOrders) {
    const StoredPair pairs[] = {
        // An order 2 NURBS along the x axis over [-0.05, 0.085] that dips 2e-5
        // below it and crosses it at (0.1, 0): the crossing was merged into
        // the stretch.
        {"merge_crossing_beside_a_stretch_on_a_line",
         {{0.1, 0.0}},
         false,
         {{-0.05, 0.0}, {0.085, 0.0}},
         false},
        // A segment against an order 3 NURBS within the tolerance of its
        // line near the NURBS's start, crossing it at t 0.0201661 between
        // two stretches: the crossing was merged with a point 0.137 away
        // (and, beside a knot within the tolerance, given at the knot).
        {"merge_crossing_beside_a_stretch_on_a_segment",
         {{-39.323889011083345, -14.999307270275446}},
         false,
         {},
         true},
        // A line along the tangent at the seam of a closed order 4 NURBS,
        // crossing it twice beside: the touch at the seam was missed.
        {"seam_touch_of_a_closed_cubic_by_a_line",
         {{40.99848623871663, -35.660198597568737},
          {38.824620558041438, -36.736759650998323},
          {45.226864190919642, -33.566183745138531}},
         true,
         {},
         false},
        // An order 2 NURBS with a pole at (1.77, 1e308) whose spans beside it
        // evaluate to infinity: the crossing in a finite span was lost.
        {"nurbs_pole_at_1e308_and_a_line", {{0.53454454029635645, -19.482293273187604}}, false, {}, false},
        // An order 2 NURBS with a negative weight, through infinity: points
        // 1e16 off the line at the pole were given as crossings.
        {"nurbs_negative_weight_and_a_line", {{-14.637652272980651, -35.094979823334356}}, false, {}, false},
    };
    constexpr double kNear = 1e-6, kOn = 3e-7;
    for (const StoredPair& c : pairs) {
        const z5test::SeedCurves seed(SeedPath(c.seed), 2);
        ASSERT_EQ(seed.Count(), 2u) << c.seed;
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.seed) + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            IntersectTwoCurves(seed[swapped ? 1 : 0], seed[swapped ? 0 : 1], got);
            EXPECT_TRUE(OnBoth(got, kOn));
            int accounted = 0;
            for (const MbCartPoint& p : c.once) {
                EXPECT_EQ(CountNear(got, p, kNear), 1) << p.x << " " << p.y;
                accounted += CountNear(got, p, kNear);
            }
            if (c.touch) {
                for (const MbCrossPoint& r : got) {
                    if (r.p.DistanceToPoint(c.once[0]) <= kNear) {
                        EXPECT_EQ(r.state, 1);
                    }
                }
            }
            if (!c.along.empty()) {
                int on = 0;
                for (const MbCrossPoint& r : got) on += SegmentDistance(r.p, c.along[0], c.along[1]) <= kNear;
                EXPECT_GE(on, 1);
                accounted += on;
            }
            if (!c.others) {
                EXPECT_EQ(accounted, int(got.Count()));
            }
        }
    }
}

// An order 3 NURBS y = -a x^2 + bumps (x = t, 100 long, a knot every
// 0.00108 about x = 0) turned and moved, against an order 2 NURBS along
// its line: it touches the line at x = 0, lying on it to the rounding over
// [-0.0065, 0.0065] and within the tolerance over [-0.0405, 0.0429], and
// crosses it beside that, at -0.0438 and 0.0499. The contact is one touch;
// the searches met it at two knots, and both were given.
TEST(CrossingsBesideStretches, TouchesOfOneContactAreOneTouch) {
    const z5test::SeedCurves seed(SeedPath("touches_of_one_contact_at_knots_of_a_wavy_curve"), 2);
    ASSERT_EQ(seed.Count(), 2u);
    const MbCartPoint crossings[] = {{-48.335979306913067, 34.173987863601596},
                                     {-48.413993339801763, 34.122121444641799}};
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "in order");
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(seed[swapped ? 1 : 0], seed[swapped ? 0 : 1], got);
        EXPECT_TRUE(OnBoth(got, 3e-7));
        for (const MbCartPoint& p : crossings) {
            EXPECT_EQ(CountNear(got, p, 1e-6), 1) << p.x << " " << p.y;
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(p) <= 1e-6) {
                    EXPECT_EQ(r.state, 0);
                }
            }
        }
        int inContact = 0;
        for (const MbCrossPoint& r : got) {
            const double x = swapped ? r.t1 : r.t2;
            if (x > -0.0405 && x < 0.0429) {
                ++inContact;
                EXPECT_EQ(r.state, 1) << x;
                EXPECT_LT(std::fabs(x), 0.0065) << x;
            }
        }
        EXPECT_EQ(inContact, 1);
    }
}

// A wavy order 3 NURBS (wavy_curve_on_a_line.h) against an order 2 NURBS
// along the x axis over [-0.5, 0.5], either order: it touches the axis at
// x = 0, comes within 2.8e-9 of it at 0.0192 past a dip, crosses it up at
// 0.0263 and down at 0.0320 over a bump, and then lies below it within the
// tolerance (2.3e-7) up to x = 0.12, 8e-9 .. 1.1e-7 apart. The searches
// gave a touch at each knot from 0.083 on, and three at 0.0192.
TEST(CrossingsBesideStretches, TouchesAtTheKnotsOfOneContactAreOneTouch) {
    using namespace wavy_curve_on_a_line;
    SArray<MbCartPoint> pts;
    SArray<double> wts, knots;
    for (const auto& [x, y] : kPoles) {
        pts.Add(MbCartPoint(x, y));
        wts.Add(1.0);
    }
    for (const double t : kKnots) knots.Add(t);
    const MbNurbs curve = Make(3, false, pts, wts, knots);
    const MbNurbs axis = Make(2, false, Pts({{-0.5, 0}, {0.5, 0}}), Vals({1, 1}), Vals({0, 0, 1, 1}));
    const double tol = ContactTolerance(PairExtent(curve, axis));
    constexpr double kCrossings[] = {0.026335590731404, 0.032017306193755};
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "in order");
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(swapped ? &axis : &curve, swapped ? &curve : &axis, got);
        EXPECT_TRUE(OnBoth(got, tol));
        int crossings = 0, atDip = 0, beyond = 0;
        for (const MbCrossPoint& r : got) {
            const double x = r.p.x;
            if (r.state == 0) {
                ++crossings;
                EXPECT_TRUE(std::fabs(x - kCrossings[0]) < 1e-9 || std::fabs(x - kCrossings[1]) < 1e-9) << x;
            } else if (std::fabs(x - 0.0192) < 1e-3) {
                ++atDip;
            } else if (x > kCrossings[1]) {
                ++beyond;
                EXPECT_LT(x, 0.12) << x;
            }
        }
        EXPECT_EQ(crossings, 2);
        EXPECT_EQ(atDip, 1);
        EXPECT_LE(beyond, 1);
    }
}

// An order 3 NURBS that runs along an order 2 NURBS on the x axis over
// [-0.5, 0.25] (four control points on it), coming from 2e-5 on one side
// and leaving to either side: leaving to the other side is a crossing
// through the stretch, given once at an end of the stretch on both curves
// in either argument order; leaving to the same side is no crossing.
TEST(CrossingsBesideStretches, CrossingThroughAStretchTwoCurvesShare) {
    const MbNurbs axis = Make(2, false, Pts({{-2, 0}, {2, 0}}), Vals({1, 1}), Vals({0, 0, 1, 1}));
    for (const double leave : {2e-5, -2e-5}) {
        const MbNurbs curve =
            Make(3, false, Pts({{-1, 2e-5}, {-0.5, 0}, {-0.25, 0}, {0, 0}, {0.25, 0}, {0.75, leave}}),
                 Vals({1, 1, 1, 1, 1, 1}), Vals({0, 0, 0, 1, 2, 3, 4, 4, 4}));
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::to_string(leave) + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            IntersectTwoCurves(swapped ? &axis : &curve, swapped ? &curve : &axis, got);
            EXPECT_TRUE(OnBoth(got, 1e-9));
            int crossings = 0;
            for (const MbCrossPoint& r : got) {
                if (r.state != 0) continue;
                ++crossings;
                EXPECT_NEAR(r.p.y, 0.0, 1e-9);
                EXPECT_TRUE(std::fabs(r.p.x + 0.375) < 1e-3 || std::fabs(r.p.x - 0.125) < 1e-3) << r.p.x;
            }
            EXPECT_EQ(crossings, leave < 0.0 ? 1 : 0);
        }
    }
}

// An order 5 NURBS that runs beside an order 2 NURBS along a line, crosses
// it at an angle of about 1e-8 where it lies within the contact tolerance
// of the line over a run of about 0.06 of its parameter, with a bump 7
// LengthEps off the line beside: the crossing was lost in both orders (the
// searches slid past it along the line, or never started beside it).
TEST(CrossingsBesideStretches, CrossingAtATinyAngleBesideABump) {
    const MbCartPoint origin(-85.916345008733657, 90.415113991578991);
    const MbVector along(-0.8755405419109541, 0.48314465687853031);
    constexpr double kSize = 122.53790211314912;
    const MbNurbs line = Make(2, false, Pts({origin - along * kSize, origin + along * kSize}), Vals({1, 1}),
                              Vals({0, 0, 1, 1}));
    const MbNurbs curve = Make(
        5, false, Pts({{-40.562721456601857, 45.790766796249926}, {-44.907295851421445, 49.317503183673153},
                       {-41.426054461403744, 65.864284952868431}, {-46.104803088198196, 68.446132727706711},
                       {-50.879723404146311, 71.081050389698547}, {-53.271632925887033, 72.400964488300559},
                       {-57.786826730231709, 74.892558717139863}, {-61.607674138242047, 77.000995644457078},
                       {-67.231955648142986, 80.104611559670417}, {-70.6800574536569, 82.007358358889107},
                       {-76.762785237517704, 85.363956126029194}, {-81.949649914174827, 88.226194748365586},
                       {-85.274323495430394, 90.060830838594981}, {-88.901902341938751, 92.062583005158743},
                       {-92.222499045857774, 93.89504192866751},  {-96.918362053764042, 96.486305063264197},
                       {-100.17909241895408, 98.28564639275811},  {-103.99304300873445, 100.39027748731515},
                       {-109.47819333339353, 103.41711741610979}, {-112.69549679027729, 105.19250404910056},
                       {-116.08894388039074, 107.06511683887558}, {-113.16277626129907, 123.82930169101401},
                       {-135.58146086148011, 90.998527490348152}}),
        Vals({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}),
        Vals({0,
              0,
              0,
              0,
              0,
              0.72085914558815145,
              1.3124478725832487,
              2.4852564056984647,
              3.2597958946447445,
              4.4287570115471269,
              5.20899986431544,
              6.6293451290573664,
              7.6551909072858839,
              8.3412882140449156,
              9.2214451158230233,
              10.456665158369395,
              11.718141514054235,
              12.759593296774193,
              13.689975899377513,
              14.979183297225848,
              16.081887852929398,
              17.397165378993677,
              17.976002544486704,
              19.128994742354475,
              19.128994742354475,
              19.128994742354475,
              19.128994742354475,
              19.128994742354475}));
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "curve first" : "line first");
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(swapped ? &curve : &line, swapped ? &line : &curve, got);
        EXPECT_TRUE(OnBoth(got, 1e-9 * kSize));
        int inRun = 0;
        for (const MbCrossPoint& r : got) {
            const double t = swapped ? r.t1 : r.t2;
            if (t < 11.4816 || t > 11.5408) continue;
            ++inRun;
            EXPECT_EQ(r.state, 0);
            EXPECT_LE(std::fabs((r.p - origin).Cross(along)), 1e-9 * kSize);
        }
        EXPECT_EQ(inRun, 1);
    }
}

// --- random curves along a line ---------------------------------------------------------------

enum class Toucher { line, segment, endPointSegment, polyline, nurbs };
constexpr Toucher kTouchers[] = {Toucher::line, Toucher::segment, Toucher::endPointSegment, Toucher::polyline,
                                 Toucher::nurbs};

// What a batch of calls gave: the calls, the crossings of the reference,
// those lost, the calls with a point off a curve, and the short runs within
// the band where the curves meet given by more than one point.
struct StretchCount {
    int calls = 0, crossings = 0, lost = 0, off = 0, twice = 0;
    std::string first;
};

// A NURBS of order k that lies on the x axis over stretches (k control
// points or more on it), dips a few LengthEps off it on either side, touches
// it (k - 1 control points on it between points on one side) and crosses it
// beside them, and leaves it for a share of its size; turned by a random
// angle about a random point, as is the line it is crossed with.
struct AlongLine {
    std::unique_ptr<MbNurbs> curve;
    MbCartPoint origin;
    MbVector direction;
    double size = 0.0;
    std::vector<double> knots;
};

AlongLine DrawAlongLine(CurveGenerator& gen, int k, bool rational) {
    const double size = gen.Uniform(5.0, 150.0), eps = Math::LengthEps;
    std::vector<double> y;
    auto far = [&] { return (gen.Chance(0.5) ? 1.0 : -1.0) * gen.Uniform(0.02, 0.2) * size; };
    auto dip = [&](double sign) { return sign * gen.Uniform(3.0, 40.0) * eps; };
    y.push_back(far());
    const int events = gen.Int(3, 6);
    for (int e = 0; e < events; ++e) {
        switch (gen.Int(0, 3)) {
        case 0: // a stretch on the line
            for (int i = gen.Int(k, k + 2); i > 0; --i) y.push_back(0.0);
            break;
        case 1: { // a dip, and a crossing to the other side
            const double sign = gen.Chance(0.5) ? 1.0 : -1.0;
            y.push_back(dip(sign));
            y.push_back(dip(-sign));
            break;
        }
        case 2: { // a touch from one side
            const double sign = gen.Chance(0.5) ? 1.0 : -1.0;
            y.push_back(dip(sign));
            for (int i = std::max(1, k - 1); i > 0; --i) y.push_back(0.0);
            y.push_back(dip(sign));
            break;
        }
        default: y.push_back(far()); break;
        }
    }
    y.push_back(far());
    const int n = int(y.size());
    SArray<MbCartPoint> pts(uint32_t(n), 1);
    SArray<double> wts(uint32_t(n), 1), knots(uint32_t(n + k), 1);
    double x = -0.5 * size;
    const double step = size / n;
    const double angle = gen.Uniform(0.0, 2.0 * kPi);
    const MbVector u(std::cos(angle), std::sin(angle)), v(-u.y, u.x);
    const MbCartPoint at = gen.Point(size);
    for (int i = 0; i < n; ++i) {
        pts.Add(at + u * x + v * y[size_t(i)]);
        wts.Add(rational ? std::exp(gen.Uniform(std::log(0.3), std::log(3.0))) : 1.0);
        x += step * gen.Uniform(0.5, 1.5);
    }
    AlongLine a;
    double t = 0.0;
    for (int i = 0; i < k; ++i) knots.Add(t);
    for (int i = k; i < n; ++i) knots.Add(t += gen.Uniform(0.5, 1.5));
    t += gen.Uniform(0.5, 1.5);
    for (int i = 0; i < k; ++i) knots.Add(t);
    for (double q : knots) a.knots.push_back(q);
    a.curve = std::make_unique<MbNurbs>(Make(k, false, pts, wts, knots));
    a.origin = at;
    a.direction = u;
    a.size = size;
    return a;
}

// The line's curve of the kind, along the whole NURBS.
std::unique_ptr<MbCurve2D> MakeToucher(Toucher kind, const AlongLine& a) {
    const MbCartPoint p = a.origin - a.direction * a.size, q = a.origin + a.direction * a.size;
    switch (kind) {
    case Toucher::line: return std::make_unique<MbLine>(a.origin, MbDirection(a.direction));
    case Toucher::segment: return std::make_unique<MbLineSeg>(p, q);
    case Toucher::endPointSegment: return std::make_unique<MbLineSegment>(p, q);
    case Toucher::polyline: return std::make_unique<MbPolyline>(p, q);
    default: return std::make_unique<MbNurbs>(Make(2, false, Pts({p, q}), Vals({1, 1}), Vals({0, 0, 1, 1})));
    }
}

// A curve along a line crossed with the toucher both ways round; counted
// into n. The reference samples the signed distance to the line 64 times a
// span: a crossing is a change of sign between samples off the band of
// half LengthEps about the line (the samples within the band between them
// are one run where the curves meet), and must have a point on the NURBS
// within its run. Every point lies on both curves to half the pair's
// contact tolerance (a touch where they pass within it lies midway), or
// to 1e-9 of the line's half length where that is more (against the line
// itself, which has no extent).
void CrossAlong(const AlongLine& a, int k, bool rational, Toucher kind, StretchCount& n) {
    const MbNurbs& curve = *a.curve;
    const std::unique_ptr<MbCurve2D> other = MakeToucher(kind, a);
    auto f = [&](double t) { return (PointAt(curve, t) - a.origin).Cross(a.direction); };
    const double band = 0.5 * Math::LengthEps;
    std::vector<double> ts;
    for (size_t i = size_t(k - 1); i + size_t(k) < a.knots.size(); ++i)
        for (int j = 0; j < 64; ++j) ts.push_back(a.knots[i] + (a.knots[i + 1] - a.knots[i]) * j / 64.0);
    ts.push_back(curve.GetTMax());
    // The runs: [from, to] between samples off the band, crossing or not.
    struct Run {
        double from, to;
        bool crossing;
    };
    std::vector<Run> runs;
    double lastT = 0.0;
    int lastSign = 0;
    bool inBand = false;
    for (double t : ts) {
        const double v = f(t);
        const int sign = v > band ? 1 : v < -band ? -1 : 0;
        if (sign == 0) {
            inBand = lastSign != 0;
            continue;
        }
        if (lastSign != 0 && (sign != lastSign || inBand)) runs.push_back({lastT, t, sign != lastSign});
        lastT = t;
        lastSign = sign;
        inBand = false;
    }
    ++n.calls;
    const double onBoth = std::max(1e-9 * a.size, 0.5 * ContactTolerance(PairExtent(curve, *other)));
    for (const bool swapped : {false, true}) {
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectEitherWay(&curve, other.get(), got);
        else
            IntersectEitherWay(other.get(), &curve, got);
        std::vector<double> params;
        bool off = !OnBoth(got, onBoth);
        for (const MbCrossPoint& r : got) {
            params.push_back(swapped ? r.t1 : r.t2);
            off = off || !(std::fabs((r.p - a.origin).Cross(a.direction)) <= onBoth);
        }
        int lost = 0, twice = 0;
        for (const Run& run : runs) {
            int in = 0;
            for (double t : params) in += t >= run.from && t <= run.to ? 1 : 0;
            n.crossings += run.crossing ? 1 : 0;
            lost += run.crossing && in == 0 ? 1 : 0;
            // A short run is one touch or crossing: one point.
            twice +=
                in > 1 && PointAt(curve, run.from).DistanceToPoint(PointAt(curve, run.to)) < 1e-3 * a.size;
        }
        n.lost += lost;
        n.twice += twice;
        n.off += off ? 1 : 0;
        if ((lost || off) && n.first.empty())
            n.first = "order " + std::to_string(k) + (rational ? " rational" : " plain") +
                      (swapped ? " swapped" : "") + ": " + std::to_string(lost) + " lost" +
                      (off ? ", off" : "");
    }
}

// A touch of the fourth order at a knot: four poles of an order 5 curve on
// a line, the curve's point at the knot between them (3.5, 0) in 40 digits,
// the distance rising as the fourth power of the way on either side (by
// other amounts: the poles beside differ). Newton's steps on the slope of
// the distance crawl by two thirds there and ended on the flat approach,
// far from the knot. One touch at the knot's point, in both orders.
TEST(CrossingsBesideStretches, TouchOfTheFourthOrderAtAKnotIsAtTheKnot) {
    const MbNurbs curve =
        Make(5, false, Pts({{0, 1}, {1, 0.25}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0.5}, {7, 1}}),
             Vals({1, 1, 1, 1, 1, 1, 1, 1}), Vals({0, 0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4, 4}));
    const MbNurbs line = Make(2, false, Pts({{-1, 0}, {8, 0}}), Vals({1, 1}), Vals({0, 0, 1, 1}));
    const MbCartPoint knotPoint(3.5, 0.0); // 3.500000000000000000000000000000000000000
    SArray<MbCrossPoint> got;
    IntersectEitherWay(&curve, &line, got);
    ASSERT_EQ(got.Count(), 1u);
    EXPECT_EQ(got[0].state, 1);
    EXPECT_LE(got[0].p.DistanceToPoint(knotPoint), 1e-12);
    EXPECT_NEAR(got[0].t1, 2.0, 1e-12);
    EXPECT_NEAR(got[0].t2, 4.5 / 9.0, 1e-12);
}

// Two curves of the table below against the order 2 NURBS along its line,
// kept with their places in 40 digits (the line's ends are the doubles the
// table made). An order 5 rational curve with four poles on the line
// about a knot, the poles beside a few 1e-5 off to one side: the curves lie
// within the contact tolerance for half a span either side of the knot,
// and the touch was given on that flat approach, 0.55 of the parameter
// past the knot and 2.64e-8 off each curve. It is at the knot, where the
// curve's point lies on the line. An order 3 curve that passes the line
// 2.1367e-7 off just before a knot, within the pair's contact tolerance
// (2.137e-7): a touch where they come nearest, midway between them, half
// the tolerance from each. Besides, the two crossings of each. The order 5
// curve has four more poles on the line, 12 to 15, and touches it again at
// the knot between them; the curves lie within 1e-14 of each other for
// 5e-3 of the parameter about it, and so far the place of that touch is
// known: it was not given at all, dropped as inside a stretch the curves
// share. The order 3 curve's poles 9 to 11 lie on the line (to 5e-16), and
// so does the curve over the span of knots they make, 8.29 to 8.94: the
// curves meet in that stretch too, given by its two ends at the knots'
// points (in 40 digits below).
struct StoredAlong {
    int k;
    std::vector<std::array<double, 3>> poles; // x, y, weight
    std::vector<double> knots;
    MbCartPoint from, to; // the line's ends
    MbCartPoint touch;    // the touch's place, rounded from 40 digits
    double curveT;        // the curve's parameter there
    double flatKnot = std::numeric_limits<double>::quiet_NaN(); // another touch's knot, if any
    std::vector<std::pair<double, MbCartPoint>> stretchEnds;    // a shared stretch's, by knot and point
};

TEST(CrossingsBesideStretches, TouchesOfTheTableAtTheirPlaces) {
    const StoredAlong cases[] = {
        {5,
         {{-1.7373446608999474, -28.197521490806551, 0.81244930203575105},
          {-0.80522352816910781, -26.635455850929205, 1.8747322944855196},
          {2.9146020034426585, -25.184628526157823, 0.3645340052718557},
          {2.7563761899268076, -23.732688400502298, 1.9902753990779443},
          {2.5830586050617779, -22.142943875175696, 0.52698645279461975},
          {2.4485087595398385, -20.908224216133313, 0.36559355534646065},
          {2.3171676827063523, -19.703188491411296, 2.5533479163129686},
          {2.1282869389625234, -17.970234495519076, 0.44293305272338968},
          {2.0382712286448075, -17.144353138869349, 1.3562651256244409},
          {1.9229471216738789, -16.086506695353915, 0.93190223330660782},
          {-2.936138089289329, -14.502137824442254, 0.47203026655143387},
          {1.6006068301119132, -13.12892971823954, 1.4678372754197648},
          {1.5032430428532364, -12.235545527755924, 0.70891189409300448},
          {1.2903300042599868, -10.282098640083014, 0.30059832378279311},
          {1.0584954809122185, -8.1550498173286243, 0.47890190793876131},
          {0.91537212607591001, -6.8419133654440998, 0.33000252106894479},
          {0.81743028924057837, -5.9434207602311266, 1.5153147932785145},
          {-4.4267305420553491, -4.4337181824048875, 2.649027411417082}},
         {0, 0, 0, 0, 0, 0.52228505892064592, 1.0881477523030743, 2.1012470931370424, 2.9048293553610018,
          4.1139250042690954, 5.2663128526168173, 6.3469770923286157, 7.407998045895857, 8.6995884700708199,
          9.6153009000151268, 11.022897656536822, 11.94032845436141, 12.910770303365753, 13.834493616984203,
          13.834493616984203, 13.834493616984203, 13.834493616984203, 13.834493616984203},
         {4.604348248873169, -40.68774532289786},
         {-1.0749443394052953, 11.418957507786113},
         // 2.281471593378099442223122140104512278084, -19.37568194197172547619329934939680628874
         {2.2814715933780994, -19.375681941971725},
         4.1139250042690954,
         11.94032845436141,
         {}},
        {3,
         {{25.536124928786272, -18.752422245086333, 1},
          {10.570341768083546, -8.6030138360364319, 1},
          {10.040349740896016, 2.8081554144928202, 1},
          {9.4689297676915949, 15.109911345052144, 1},
          {9.2370004595586312, 20.10395191163823, 1},
          {22.933123194686431, 25.876446961715981, 1},
          {8.6151748544454456, 33.490950212104138, 1},
          {8.2292441787741097, 41.800541922544149, 1},
          {7.838228554320871, 50.218443256276217, 1},
          {7.4126367171094101, 59.381200398363198, 1},
          {6.9311886542193637, 69.746511222212149, 1},
          {-11.767376592564396, 81.146588936816627, 1}},
         {0, 0, 0, 1.3979063005599697, 2.1388383739025807, 3.278317499548038, 4.2244082888162922,
          5.4523848110791979, 6.2894165200025443, 7.6519876819163111, 8.2911619944521355, 8.9447591703113858,
          9.9033668541829769, 9.9033668541829769, 9.9033668541829769},
         {13.516774090629344, -72.03750509647439},
         {3.741641884518013, 138.41569114725064},
         // 8.468314253162376662444824116122797737705, 36.65304854601488741476918886546322074252
         {8.4683142531623767, 36.653048546014887},
         // 6.289414644711657514922978830099324801275
         6.2894146447116575,
         std::numeric_limits<double>::quiet_NaN(),
         // 7.627806702963207296783149453773735164352, 54.74870947099363821297723902395982850614
         // 7.217454887499756195025570024747280702953, 63.58335736401211682398008015813220747783
         {{8.2911619944521355, {7.6278067029632073, 54.748709470993638}},
          {8.9447591703113858, {7.2174548874997562, 63.583357364012117}}}},
    };
    for (const StoredAlong& c : cases) {
        SArray<MbCartPoint> pts;
        SArray<double> wts, knots;
        for (const auto& [x, y, w] : c.poles) {
            pts.Add(MbCartPoint(x, y));
            wts.Add(w);
        }
        for (double t : c.knots) knots.Add(t);
        const MbNurbs curve = Make(c.k, false, pts, wts, knots);
        const MbNurbs line = Make(2, false, Pts({c.from, c.to}), Vals({1, 1}), Vals({0, 0, 1, 1}));
        const double tol = ContactTolerance(PairExtent(curve, line));
        SCOPED_TRACE("order " + std::to_string(c.k));
        SArray<MbCrossPoint> got;
        IntersectEitherWay(&curve, &line, got);
        EXPECT_TRUE(OnBoth(got, 0.5 * tol));
        int touches = 0, flat = 0;
        std::vector<int> ends(c.stretchEnds.size(), 0);
        for (const MbCrossPoint& r : got) {
            // A stretch's end, whichever way the curve leaves it.
            bool end = false;
            for (size_t e = 0; e < ends.size(); ++e)
                if (std::fabs(r.t1 - c.stretchEnds[e].first) < 5e-3) {
                    ++ends[e];
                    end = true;
                    EXPECT_NEAR(r.t1, c.stretchEnds[e].first, 1e-12);
                    EXPECT_LE(r.p.DistanceToPoint(c.stretchEnds[e].second), 1e-12);
                }
            if (end || r.state != 1) continue;
            if (std::fabs(r.t1 - c.flatKnot) < 5e-3) {
                ++flat;
                continue;
            }
            ++touches;
            // The line's points lie along it at its parameter: along, the
            // place is known to the rounding of that parameter (a knot's
            // point), or as far as the distance's flat bottom lets the
            // nearest pair be placed, within the tolerance.
            EXPECT_LE(r.p.DistanceToPoint(c.touch), c.k == 5 ? 1e-12 : tol);
            EXPECT_NEAR(r.t1, c.curveT, c.k == 5 ? 1e-12 : 1e-7);
        }
        EXPECT_EQ(touches, 1);
        EXPECT_EQ(flat, std::isnan(c.flatKnot) ? 0 : 1);
        for (const int n : ends) EXPECT_EQ(n, 1);
    }
}

// Curves of orders 2 to 5, plain and rational, along a line over stretches,
// dipping off it and crossing it and touching it beside, against the line,
// a segment of either kind, a polyline and an order 2 NURBS along it: no
// point off a curve, no crossing lost (through a stretch along the line
// too), whichever curve comes first.
TEST(CrossingsBesideStretches, RandomCurvesAlongALine) {
    const int perCell = PropertyCurveCount(6);
    CurveGenerator gen(PropertySeed(9201));
    std::string table;
    StretchCount all;
    for (int k = 2; k <= 5; ++k) {
        for (const bool rational : {false, true}) {
            for (const Toucher kind : kTouchers) {
                StretchCount n;
                for (int i = 0; i < perCell; ++i)
                    CrossAlong(DrawAlongLine(gen, k, rational), k, rational, kind, n);
                EXPECT_EQ(n.lost + n.off, 0) << "order " << k << " toucher " << int(kind) << ": " << n.first;
                table += "order " + std::to_string(k) + (rational ? " rational" : " plain") + " toucher " +
                         std::to_string(int(kind)) + ": " + std::to_string(n.calls) + " curves, " +
                         std::to_string(n.crossings) + " crossings, " + std::to_string(n.lost) + " lost, " +
                         std::to_string(n.off) + " off, " + std::to_string(n.twice) + " twice\n";
                all.calls += n.calls;
                all.crossings += n.crossings;
                all.lost += n.lost;
                all.off += n.off;
                all.twice += n.twice;
            }
        }
    }
    RecordProperty("table", table);
    if (std::getenv("Z5_PROPERTY_CURVES"))
        std::printf("%s%d curves, %d crossings, %d lost, %d off, %d twice\n", table.c_str(), all.calls,
                    all.crossings, all.lost, all.off, all.twice);
}

// Curves drawn for the table above on which crossings were lost, each
// checked as there: one lies on the line over a stretch, dips to about
// -0.6 LengthEps beside it and leaves to the side it came from (order 5,
// against the line: the change of side where it leaves was lost); one
// rises above the line for a short run between two dips below it (order
// 3, against an order 2 NURBS: the change of side back down was lost); one
// dips below, rises above and dips below again between two stretches
// (rational order 5, against a segment of its end points: both changes of
// side were lost). One more lies on the line over two stretches (rational
// order 5, against an order 2 NURBS along it): a search that met the curves
// at the end of the first stretch, where their tangents run parallel, gave
// a touch whose parameters named points 1.87e-7 apart along the line, and
// its point lay off both curves by half that (line first). And one
// (order 3, against an order 2 NURBS) comes within 2.14e-7 of the line at
// a knot without meeting it, within the pair's tolerance of 2.2e-7: a
// search that met the curves there to LengthEps named points 6e-8 along
// from square to the line, and its point, kept as the touch, lay off both
// curves by 1.11e-7, more than half their distance. One more (order 3,
// against an order 2 NURBS) comes within 1.353e-7 of the line just past a
// knot, where its curvature jumps (checked in 40 digits): the touch given
// 8.9e-5 of the parameter before the knot, where the curves lie 1.394e-7
// apart, lay off both by more than 1e-9 of the size. And one (order 5,
// against an order 2 NURBS) leaves the line at the end of a stretch
// without crossing it: a crossing was given 0.043 of the parameter past
// the stretch's end, where the curves lie 1.24e-7 apart (line first). And
// one (rational order 5, against an order 2 NURBS) comes up to the line
// from below, lies on it over a stretch and leaves it above: a crossing
// was given 0.0141 of the parameter before the stretch, where the curves
// lie 1.0056e-7 apart (the pair's tolerance is 1.0156e-7), its point off
// both by 5.03e-8, beside the crossing found on the stretch. And one
// (rational order 4, against an order 2 NURBS) lies within the pair's
// tolerance of 2.97e-7 of the line up to a knot, parts from it to 4.22e-7
// and comes back to cross it: a touch the merge kept out where the curves
// lie farthest apart was given back, its point off both by 2.11e-7.
TEST(CrossingsBesideStretches, ChangesOfSideOfDrawnCurvesAlongALine) {
    struct Drawn {
        int k;
        bool rational;
        Toucher kind;
        double size;
        MbCartPoint origin;
        MbVector direction;
        std::vector<MbCartPoint> points;
        std::vector<double> weights, knots;
        bool crosses = true; // the reference finds crossings
    };
    const Drawn drawn[] = {
        {5,
         false,
         Toucher::line,
         147.15676287470518,
         {-58.000738110264237, -21.605709747272158},
         {-0.43901003715057146, -0.89848215746393867},
         {{-49.485987828047172, 56.125739919753357},   {-27.78511132479273, 40.233901567900361},
          {-29.384530330066578, 36.960495872236123},   {-30.699705356049684, 34.268846035577141},
          {-32.76154576703923, 30.049063652385655},    {-34.764687892616038, 25.949413743748465},
          {-36.694304267139358, 22.00030543210319},    {-38.91863751946314, 17.447947568469345},
          {-41.079279860981835, 13.025909187756156},   {-42.845775459345461, 9.410582334024248},
          {-44.692750880608521, 5.6305447019686206},   {-46.79726498541099, 1.323425927261237},
          {-47.767150122769593, -0.66148187912315093}, {-49.113169706593183, -3.4163269127291258},
          {-51.043941078552251, -7.3678621420988417},  {-53.030810965005294, -11.434209129897177},
          {-54.321786425809137, -14.076331904092907},  {-56.404446772022681, -18.338724566629558},
          {-58.998707623050528, -23.648163734773878},  {-60.770767875577157, -27.274888261001593},
          {-63.08782565699731, -32.016930541734688},   {-65.046630482802826, -36.025900732486271},
          {-67.448261970744127, -40.94110279648541},   {-68.956176910039133, -44.027215990442301},
          {-70.870062995263964, -47.944193629846993},  {-71.978952545952595, -50.213657631988298},
          {-74.039446771166638, -54.430684898445385},  {-76.686976438234922, -59.849144536992156},
          {-78.16838718644135, -62.880959276272051},   {-80.259389989325015, -67.160480413433561},
          {-82.743010625758757, -72.243482256007837},  {-85.0042255731192, -76.871306479756271},
          {-86.063695179670844, -79.039627149690077},  {-87.836644526538578, -82.668102404371339},
          {-65.201671381896375, -96.191560253332398}},
         {},
         {0,
          0,
          0,
          0,
          0,
          1.0710061612417423,
          2.0415626411330177,
          3.4382774668690064,
          4.8729765616140011,
          5.9263987813815415,
          7.1849655476346808,
          8.2838614216284778,
          9.1438874105159726,
          10.036308982717514,
          10.721744474498545,
          12.032182249577387,
          13.125998369053413,
          14.233767568365085,
          15.235520022897386,
          16.191928774991631,
          17.028563544190412,
          17.650190666606324,
          18.343940284849431,
          18.957927501432913,
          19.638433086281918,
          20.901010519224947,
          22.18802676542132,
          23.242624423248227,
          24.477060032691909,
          25.296103574520057,
          26.247215355985478,
          27.585777866413299,
          28.322169375931161,
          29.699180048369833,
          30.224713256224405,
          30.942008594056396,
          30.942008594056396,
          30.942008594056396,
          30.942008594056396,
          30.942008594056396}},
        {3,
         false,
         Toucher::nurbs,
         37.387032496236309,
         {1.3420647112129416, 30.343388725069111},
         {-0.98678355920909744, -0.1620438436801156},
         {{19.354103049839999, 36.017982259966004},
          {17.002369934669503, 32.915032757775343},
          {13.767885571729085, 32.383884590983648},
          {9.9854866418393318, 31.762761088052429},
          {8.2009728424506356, 31.469718634664861},
          {5.5736976693723079, 31.038264473807637},
          {3.9310637942965259, 30.768569980966351},
          {2.9953802197063393, 26.643689366780812},
          {0.28459607120724167, 30.169702291200537},
          {-2.1908468820562255, 29.763243261983632},
          {-4.964723412781221, 29.307693073387316},
          {-7.4444991238014078, 28.9005360758857},
          {-11.626630883822898, 30.324615377702354}},
         {},
         {0, 0, 0, 0.65500417171886871, 1.4170423051571579, 2.2713718827519918, 3.4017740854294534,
          3.9505701022927018, 5.2693437508016476, 5.9954236262631433, 6.6468900163563891, 7.2809412414769445,
          8.7203306734997561, 9.9436292142983582, 9.9436292142983582, 9.9436292142983582}},
        {5,
         true,
         Toucher::endPointSegment,
         55.42654571465021,
         {43.095321900384526, 3.7844654125995518},
         {-0.59234554372096437, -0.80568403039523817},
         {{66.556730200232792, 20.932642216742387},   {57.55892317287811, 23.457260609218331},
          {56.605024572451768, 22.159806990926395},   {55.539871395660498, 20.711029476581249},
          {53.680373641027423, 18.181817158965814},   {52.645588666829298, 16.774345223974585},
          {51.271806001087811, 14.905782580506616},   {50.543394479051059, 13.91502720624595},
          {48.474880094099845, 11.10149282940071},    {47.164297876245001, 9.3189593313391264},
          {45.471038555908386, 7.0157507471629836},   {43.941641417506155, 4.9355943892326728},
          {42.791166724553818, 3.37076606004007},     {41.761773925277382, 1.9706283394606072},
          {39.695571752638912, -0.83973482053803661}, {37.94931035805795, -3.2149848566155197},
          {36.822272099015464, -4.7478168233802265},  {35.589111292717178, -6.4251733354042226},
          {33.462096291956271, -9.318251601443226},   {32.393252211645724, -10.772049330854951},
          {30.578271287113751, -13.240711688271517},  {29.427952759866919, -14.805301815032603},
          {20.406932983343523, -12.125650554914523}},
         {0.33210026573596357, 2.0477725842269012,  0.86070505403832709, 1.8603443713544296,
          0.41693388361891365, 0.43209325617214772, 2.0368660097414235,  0.88504834633257745,
          0.31155216928310392, 1.375758434768213,   2.5983118830866094,  0.86365836131416041,
          0.54605697629867489, 0.33700393112137578, 0.87730718765275173, 1.2620215817450602,
          0.54929173432677025, 1.7258507057887471,  0.71868969454162202, 0.37641778355168964,
          0.30851594797494991, 0.75732149914232638, 0.57110585913728262},
         {0,
          0,
          0,
          0,
          0,
          1.2026979709295527,
          2.3907094026399136,
          3.2655056349910279,
          4.5337635014911495,
          5.1843877455078236,
          5.6990412555223742,
          6.5077627986419566,
          7.2517496631184919,
          8.3966737087297396,
          9.459041923378587,
          10.699187341695673,
          11.337978404704371,
          12.338838657520025,
          13.278787423352005,
          13.806574400426776,
          14.622678699122973,
          15.336077064736291,
          15.950971126427801,
          17.349780171257994,
          17.349780171257994,
          17.349780171257994,
          17.349780171257994,
          17.349780171257994}},
        {5,
         true,
         Toucher::nurbs,
         92.715710817934706,
         {-62.552987302965178, -40.464772889755324},
         {0.9975685833644895, 0.069691617029349714},
         {{-108.9918088202181, -40.923163959538293},  {-105.54415870247277, -48.260365343947427},
          {-100.95904457231352, -35.045298403296592}, {-98.466134032785462, -42.973731118337845},
          {-94.258355414471083, -42.679756810709748}, {-89.479294869411248, -42.345884570925413},
          {-84.718023653815635, -42.013255120014854}, {-81.864782119531071, -41.813923445365532},
          {-79.758784467618725, -41.666825156962425}, {-76.665369591037859, -41.450684794152963},
          {-72.613394322228586, -41.167607807412018}, {-67.123126659244434, -40.784049586214998},
          {-62.101961605035122, -40.433263567253881}, {-59.218039656554538, -40.231788513480453},
          {-54.970788530411667, -39.935069266456537}, {-51.777134424666571, -39.711955865961173},
          {-47.139035802662249, -41.688841268651672}, {-43.982301556478305, -39.167397310172056},
          {-40.207217393378784, -38.903664345706623}, {-34.71640384584876, -38.52006798820765},
          {-31.156160125070333, -38.27134409487612},  {-28.963782739549501, -38.118181367336916},
          {-24.189510075083277, -37.784643615974005}, {-21.585928541215296, -37.602753558298929},
          {-18.637130280007241, -19.370017345786419}},
         {0.34628734513026616, 1.8384748460202356,  1.5808205539560132,  0.49437213315847012,
          0.48920093430387213, 0.84633336810429927, 1.5585152206211805,  0.30536719907882381,
          1.6911208103675825,  1.2141215374303238,  0.42637557144364652, 1.013327661544192,
          0.91296241045774096, 1.6303586397019987,  0.66869973106473557, 1.1001579581940062,
          0.35797214948182399, 0.5423086794672739,  0.97280036080780374, 1.8611242088083,
          1.9516307631866607,  2.9959310749958528,  0.3300579356103423,  2.7633600367892517,
          0.75129541155584068},
         {0,
          0,
          0,
          0,
          0,
          1.2590204918305061,
          1.8127502541345919,
          3.2472293424512975,
          4.0958513134644985,
          4.634014693659199,
          5.5106483026398614,
          6.2925774082388148,
          7.5854623604204328,
          8.8221317889930866,
          10.258660545906247,
          11.070496816695293,
          11.715895681862996,
          12.2720072318797,
          13.360663500369119,
          14.766235906392831,
          15.371411618022796,
          16.722652177871083,
          17.259104147221361,
          18.29489004557519,
          19.649243401871544,
          20.214309920814088,
          20.214309920814088,
          20.214309920814088,
          20.214309920814088,
          20.214309920814088}},
        {3,
         false,
         Toucher::nurbs,
         110.54894755614828,
         {-39.7703159524862, 14.524016232800861},
         {0.98372323777952675, 0.17969026532498827},
         {{-90.19594038054602, -17.028139574830973}, {-89.431395187136502, 5.4527700020829144},
          {-82.074699643015578, 6.7965154193215849}, {-77.073399337392672, 7.7101118929489978},
          {-72.540444426782642, 8.5381120128580417}, {-67.480338312130883, 9.462408375284884},
          {-63.102063759963421, 10.262176687366381}, {-57.913786639977843, 25.504846712660488},
          {-52.077758939810728, 12.275881917000222}, {-45.233601657913752, 13.526090096976997},
          {-36.611126439010135, 15.101108330108058}, {-31.213411515090129, 16.087026645241043},
          {-27.21183053662709, 16.817992312444392},  {-19.769464208737372, 18.177440507571795},
          {-13.320981785191513, 19.355342455121573}, {-5.5224428500188267, 20.779850362011636},
          {1.3676615066380364, 22.038420488665501},  {4.4518111916357332, 33.537786875126088}},
         {},
         {0, 0, 0, 1.4603706479658451, 2.5476543656000845, 3.394762311329016, 4.4697531327740112,
          5.5101176744247589, 6.8009934619034009, 7.8939307310448328, 8.7665464847062715, 9.7252490119976436,
          10.685539230364665, 11.605699731734541, 12.358055154204644, 13.106990168428291, 14.208509238697518,
          14.885730374896113, 15.427249173132926, 15.427249173132926, 15.427249173132926}},
        {3,
         false,
         Toucher::nurbs,
         69.496694894728464,
         {-6.6423512766934962, 6.5650198407137452},
         {-0.9576277413044626, 0.28800886980111101},
         {{22.648640141349862, -16.692880166882244}, {24.671009612007342, -2.852549523916581},
          {22.930927452003512, -2.3292155866800606}, {19.241526383879354, -1.219619251859994},
          {15.886402964758936, -0.21055773212182594}, {14.106253841863548, 0.3248264415489901},
          {10.561341355901622, 1.3909674842416342},  {7.8709132669584871, 2.2001202685189201},
          {5.3461563581494342, 2.9594470428645852},  {1.0260823815585214, 4.2587197871569415},
          {-2.0029070592786327, 9.505352487913143},  {-7.3023311334113306, 6.7635103860752226},
          {-11.494600697455333, 8.0243456427869777}, {-13.396354059166766, 8.5963025867252103},
          {-16.401231834664472, 9.5000268782047961}, {-19.337540968300189, 10.383128984053492},
          {-23.323417536002694, 11.581879586905568}, {-25.274472109375168, 12.16869664758654},
          {-29.708754916746422, 13.502317304607342}, {-32.67185671122418, 14.393423526786732},
          {-34.067843208021237, 21.963492987364862}},
         {},
         {0, 0, 0, 0.52932838802117022, 1.8906877394325976, 2.6046150686009861, 3.2676030960895948,
          3.8572395381668274, 4.3649366351958081, 4.9500067812417363, 6.1561008904594123, 7.3690090925509928,
          8.6733891771229299, 9.9166654120093476, 10.489848580014321, 11.424790315502976, 12.037702356865454,
          12.743046765327597, 13.536806248854386, 14.474093637632922, 15.366216597104582, 16.830199962406109,
          16.830199962406109, 16.830199962406109}},
        {5,
         false,
         Toucher::nurbs,
         61.952000313262673,
         {-36.097354423511419, -18.812342064996862},
         {-0.11776914876444125, -0.99304099995886319},
         {{-42.373280495412551, 13.125020671427414}, {-32.786622853406577, 9.1040708790097469}, {-33.040503189180598, 6.9633270156810525}, {-33.673154264643514, 1.6287511679829727}, {-34.119335587041263, -2.1334934538496206}, {-34.432118340037007, -4.7709082697284941}, {-34.689533542855401, -6.9414584782783244}, {-34.990112719858068, -9.4759715458268179}, {-37.054118367813963, -13.211000298989475}, {-35.754053184244995, -15.917592383056556}, {-36.199663017933844, -19.675018156108337}, {-36.71711455239506, -24.038220188241588}, {-37.249491792745253, -28.527277234668322}, {-37.782702198571933, -33.023359614016165}, {-38.333377704387345, -37.666709427485344}, {-38.627037898259331, -40.142880951438784}, {-47.339771190895597, -41.124707323555626}},
         {},
         {0, 0, 0, 0, 0, 1.2044802991406751, 2.0927339642766389, 3.1265381587969374, 4.5806435753867927, 5.8744289680625448, 6.8279625095093008, 7.8656086426887306, 9.0051987561830522, 10.078492229925338, 10.661778565282532, 11.757265193230159, 13.026857275393581, 13.693900476623151, 13.693900476623151, 13.693900476623151, 13.693900476623151, 13.693900476623151},
         false},
        {5,
         true,
         Toucher::nurbs,
         49.946848687194127,
         {-8.90724900887259, -4.6514161618896495},
         {-0.99131576197736382, 0.13150308002187061},
         {{14.841004730574584, -15.536378643431116},   {13.164731226673748, -7.5793766508528773},
          {11.10619667318527, -7.3063015677176981},   {7.942259246325559, -6.8865891687151848},
          {4.860204802890161, -6.4777389641159955},   {2.0297734703408654, -6.1022678455309372},
          {0.37609534470847333, -5.8828587006758761},   {-3.6698567197621488, -5.3462068933948244},
          {-6.5668259723825742, -4.9618851866519167},   {-10.814538302847829, -4.3984045320229086},
          {-12.463714043911327, -4.1796329783308641},   {-15.859105634893405, -3.7292170067297805},
          {-17.799049054864717, -3.4718736408929178},   {-19.400977744201608, -3.2593696490235646},
          {-22.652966817423181, -2.8279516950557877},   {-24.139970996061912, -2.6307508001137467},
          {-26.987375191474204, 6.995954180902058}},
         {0.44707726644069284, 0.57205650516297291, 0.64445413664173146, 0.75033601200120581, 2.5537654645047767, 0.9339390470211214, 1.8016654595522597, 0.3585382004321796, 0.9947932910990972, 0.43243577907199399, 0.84900576953042439, 1.0768308436927132, 0.35259200067082908, 0.36981686697988086, 0.77020064862524795, 0.58971621440376487, 2.2692668621442591},
         {0, 0, 0, 0, 0, 1.1519887871402545, 2.4822401044772713, 3.0212642519322719, 3.6765865152798298, 5.0309982404395939, 5.7115430316080591, 6.3425512115672555, 7.2835292334609791, 8.24806133080906, 9.5606487859306526, 10.766117678630227, 11.35190608071783, 12.215000849588151, 12.215000849588151, 12.215000849588151, 12.215000849588151, 12.215000849588151}},
        {4,
         true,
         Toucher::nurbs,
         148.73264522919928,
         {76.649928145734236, -15.296919132089755},
         {-0.71287309620776462, 0.70129305479460946},
         {{112.36441385866473, -85.034422263756042}, {114.14936047196059, -52.187212267192585},
          {104.15557757419585, -42.355735815226808}, {90.83800728251191, -29.254524507336768},
          {78.351749443362991, -16.971095732213207}, {71.601437833722159, -10.330437423289121},
          {63.77270779100774, -2.6288787082476137}, {52.076588356386303, 8.8772408993053435},
          {43.630120676406584, 17.186562489209717}, {50.776483197100845, 45.41494415160588}},
         {0.80434770313189696, 0.62175101440977243, 1.2932418518216808, 0.98953387088716316, 0.60487020527629165,
          0.58024439292887031, 1.2826383606681593, 0.66551752019297417, 2.5121442426110714, 2.6868744346410054},
         {0, 0, 0, 0, 0.77234286907065441, 2.2522435292258232, 2.8364410556811768, 4.1403173027299065,
          5.0365383783566138, 6.2377176956586666, 7.6429588182593236, 7.6429588182593236, 7.6429588182593236,
          7.6429588182593236}},
    };
    for (const Drawn& d : drawn) {
        AlongLine a;
        SArray<MbCartPoint> pts;
        SArray<double> wts, knots;
        for (size_t i = 0; i < d.points.size(); ++i) {
            pts.Add(d.points[i]);
            wts.Add(d.rational ? d.weights[i] : 1.0);
        }
        for (const double t : d.knots) knots.Add(t);
        a.curve = std::make_unique<MbNurbs>(Make(d.k, false, pts, wts, knots));
        a.origin = d.origin;
        a.direction = d.direction;
        a.size = d.size;
        a.knots = d.knots;
        StretchCount n;
        CrossAlong(a, d.k, d.rational, d.kind, n);
        EXPECT_EQ(n.crossings > 0, d.crosses);
        EXPECT_EQ(n.lost + n.off + n.twice, 0) << n.first;
    }
}

// The check of the changes of side alone, given no points: a line through
// the seam of a closed cubic and across it again gets both crossings, on
// both curves, the one at the seam once, whichever curve comes first.
TEST(CrossingsBesideStretches, ChangesOfSideWithoutPointsGetCrossings) {
    const MbNurbs closed(4, Pts({{0, 2}, {2, 1}, {1, -2}, {-2, -1}, {-1, 1}}), true);
    const MbCartPoint seam = PointAt(closed, closed.GetTMin());
    const MbLine line(seam, MbDirection(MbVector(1.0, -0.3) / MbVector(1.0, -0.3).Length()));
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "curve first" : "line first");
        SArray<MbCrossPoint> got;
        if (swapped)
            KeepSideChanges(closed, line, 1e-9, got, 0);
        else
            KeepSideChanges(line, closed, 1e-9, got, 0);
        EXPECT_EQ(got.Count(), 2u);
        EXPECT_TRUE(OnBoth(got, 1e-9));
        EXPECT_EQ(CountNear(got, seam, 1e-9), 1);
        for (const MbCrossPoint& r : got) {
            EXPECT_EQ(r.state, 0);
        }
    }
}

} // namespace

} // namespace crossings_beside_stretches_test

namespace crossings_beside_stretches_test {

// A curve that comes over a bump above an order 2 NURBS on the x axis,
// lies on it exactly from x = -0.0165 to 0.0158, rises within the
// tolerance (1.5e-7 against 2.3e-7) and dives below it: one contact a
// sixth of the clustering distance long (0.227: the curve's far parts make
// the pair 227 long), crossed over, so one crossing, not one at each end
// of it (the merge's crossing at its start and one the changes of side
// added at its end). Either order.
TEST(CrossingsBesideStretches, ShortStretchCrossedOverBetweenBumpsIsOneCrossing) {
    const z5test::WavyGraph graph(
        5, 8.2978e-4, 0.0, 0.0,
        {{-0.0199, 0.0025, 3.3e-5}, {0.0215, 0.0032, -4.8e-5}, {0.0274, 0.0116, 2.45e-6}});
    SArray<double> wts;
    for (size_t i = 0; i < graph.points.Count(); ++i) wts.Add(1.0);
    const MbNurbs curve = Make(5, false, graph.points, wts, graph.knots);
    const MbNurbs axis = Make(2, false, Pts({{-0.5, 0}, {0.5, 0}}), Vals({1, 1}), Vals({0, 0, 1, 1}));
    const double tol = ContactTolerance(PairExtent(curve, axis));
    ASSERT_GT(kContactClusterShare * PairExtent(curve, axis), 5.0 * 0.035);
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "in order");
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(swapped ? &axis : &curve, swapped ? &curve : &axis, got);
        EXPECT_TRUE(OnBoth(got, tol));
        int along = 0, crossings = 0;
        for (const MbCrossPoint& r : got) {
            if (!(r.p.x > -0.0175 && r.p.x < 0.019)) continue;
            ++along;
            crossings += r.state == 0;
        }
        EXPECT_EQ(along, 1);
        EXPECT_EQ(crossings, 1);
    }
}

} // namespace crossings_beside_stretches_test
