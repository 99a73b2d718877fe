// Crossings beside stretches: a curve that lies along another over a
// stretch, dips a few LengthEps off it and crosses it keeps every crossing,
// a touch at the seam of a closed curve is found, a curve whose points
// overflow or pass through infinity keeps its crossings in finite spans, and
// no point that is off either curve is given.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"
#include "tests/support/seed_curves.h"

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
        // line near the NURBS's start, crossing it at t 0.0200341 between
        // two stretches: the crossing was merged with a point 0.137 away.
        {"merge_crossing_beside_a_stretch_on_a_segment",
         {{-39.323934183211747, -14.999431245097536}},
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

// One curve along a line crossed with the toucher both ways round; counted
// into n. The reference samples the signed distance to the line 64 times a
// span: a crossing is a change of sign between samples off the band of
// half LengthEps about the line (the samples within the band between them
// are one run where the curves meet), and must have a point on the NURBS
// within its run.
void CrossAlong(CurveGenerator& gen, int k, bool rational, Toucher kind, StretchCount& n) {
    const AlongLine a = DrawAlongLine(gen, k, rational);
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
    for (const bool swapped : {false, true}) {
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(&curve, other.get(), got);
        else
            IntersectTwoCurves(other.get(), &curve, got);
        std::vector<double> params;
        bool off = !OnBoth(got, 1e-9 * a.size);
        for (const MbCrossPoint& r : got) {
            params.push_back(swapped ? r.t1 : r.t2);
            off = off || !(std::fabs((r.p - a.origin).Cross(a.direction)) <= 1e-9 * a.size);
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
                for (int i = 0; i < perCell; ++i) CrossAlong(gen, k, rational, kind, n);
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

} // namespace

} // namespace crossings_beside_stretches_test
