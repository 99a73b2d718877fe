// The numerical defaults of the curve root: stepping, length, arc-length
// walking, centroid, projection, distance, perpendiculars, isoclines, the
// lowest point, offset cusps and the exact gabarit. They need nothing but
// evaluation.
//
// Termination: a range that is empty, inverted or not finite is answered at
// once, every step is at least the smallest step of the range, and every loop
// has a cap, so parameters read from files never keep a scan running.

#include "geometry/curves/curve_algorithms.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <unordered_map>
#include <vector>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"

// What a search over the whole range of a curve keeps (KeptNearestSearches):
// its hulls, made at the first search, and the stops of that search over
// [tmin, tmax] with the hulls' cuts, the breaks among them (ascending) and
// the curve's points at the stops.
struct KeptNearestSearches::Kept {
    bool hullsMade = false;
    std::unique_ptr<PieceHulls> hulls;
    bool stopsMade = false;
    double tmin = 0.0, tmax = 0.0;
    std::vector<double> stops, breaks;
    std::vector<MbCartPoint> points;
};

namespace {

// The 7-point Gauss-Legendre rule on [-1, 1].
constexpr double kGaussNodes[7] = {-0.949107912342759, -0.741531185599394, -0.405845151377397, 0.0,
                                   0.405845151377397,  0.741531185599394,  0.949107912342759};
constexpr double kGaussWeights[7] = {0.12948496616887,  0.279705391489277, 0.381830050505119,
                                     0.417959183673469, 0.381830050505119, 0.279705391489277,
                                     0.12948496616887};

// Upper bound of steps of one scan. A scan of a sound range takes from 4 to
// about 200 steps (no step is shorter than paramDeltaMin of the range); the
// cap only stops walks over parameter spans far longer than the curve.
constexpr int kMaxScanSteps = 100000;

// Halvings of one stretch of a curve between breaks into smooth pieces. A
// sound stretch (its tangent turns by a few half turns at most; a cusp of an
// offset or a tight spot of a rational curve asks for a few dozen cuts
// towards it) takes some tens to a few hundred, one that stands at a point
// with derivatives of rounding noise a few thousand. The cap stops a curve
// whose derivatives are noise all along (an offset of a curve with
// coordinates near the largest doubles) from being cut into the smallest
// pieces everywhere, and every caller from walking them.
constexpr int kStretchHalvings = 4096;

// Cuts in a row of a piece taken for holding a jump whose chord halved each
// time, after which it is taken for a smooth piece whose speeds understate
// its motion.
constexpr int kSteadyHalvings = 3;

// The gabarit scan's own constants.
constexpr double kGabaritAngle = 0.3141592653589793; // pi / 10
constexpr double kPiHalf = 1.5707963267948966;
// Lengths are refined to this share of the curve's length at least, whatever
// coarser accuracy the caller asks for; the halving goes no deeper than this.
constexpr double kLengthShare = 1e-10;
constexpr int kLengthDepth = 40;
// The share of a piece to which its Gauss halves and its Lobatto sum agree.
constexpr double kLobattoShare = 1e-10;
// The share of the length measured below which rounding speaks: no piece of
// it is refined finer.
constexpr double kRoundingShare = 1e-14;

// The difference below which two sums of a length of the given total are
// rounding: its share, and never below the smallest normal double, under
// which speeds and sums have lost bits of their own.
double RoundingFloor(double total) {
    return std::max(kRoundingShare * total, std::numeric_limits<double>::min());
}

// The Gauss sums one length or walk may spend refining its pieces: a share
// for each piece and some to spare for the few that need deep halving, far
// above what a smooth curve takes, so that a curve whose speed is noise or
// without bound in a piece costs what its pieces allow.
// The budget is one of evaluations of the curve's own levels: a curve whose
// every evaluation passes through nested offsets (levels of them) gets as
// many sums of its levels as a single curve gets of its own, so that a walk
// or a length costs what its pieces allow however deep the curve is built.
int RefinementBudget(size_t pieces, int levels) {
    constexpr size_t kBase = 8192, kPerPiece = 256, kMost = 50000;
    const size_t budget = std::min(kMost, kBase + kPerPiece * pieces) / size_t(std::max(levels, 1));
    return static_cast<int>(std::max(budget, kPerPiece));
}

struct Range {
    double tmin, tmax;
    bool closed;
    double Length() const { return tmax - tmin; }
    // A scan can only advance over a finite range with tmax > tmin.
    bool Usable() const { return std::isfinite(tmin) && std::isfinite(tmax) && tmax > tmin; }
    // The smallest step of the stepping routines, positive for a usable range.
    double MinStep() const { return Math::paramDeltaMin * Length(); }
};

Range RangeOf(const MbCurve2D& c) { return {c.GetTMin(), c.GetTMax(), c.IsClosed()}; }

// A length with the care of hypot only where the square of a component
// leaves the range of doubles (coordinates beyond 1e154, or below 1e-154,
// whose chords would come out infinite or zero): the measuring loops take
// many.
double Norm(const MbVector& v) {
    const double l2 = v.Length2();
    if (l2 >= std::numeric_limits<double>::min() && l2 <= std::numeric_limits<double>::max())
        return std::sqrt(l2);
    return std::hypot(v.x, v.y);
}

double GaussSpeed(const MbCurve2D& c, double s, double e) {
    double mid = (s + e) / 2.0, half = (e - s) / 2.0, sum = 0.0;
    MbVector d;
    for (int i = 0; i < 7; ++i) {
        c._FirstDer(mid + half * kGaussNodes[i], d);
        sum += kGaussWeights[i] * Norm(d) * half;
    }
    return sum;
}

// u and v each scaled by a power of two that brings its largest component
// near 1 (exactly, so every product of them keeps its digits): the
// products of derivatives of a curve of subnormal or huge size would leave
// the range of doubles.
void ScaleToUnitExponent(MbVector& u) {
    const double m = std::max(std::fabs(u.x), std::fabs(u.y));
    if (!(m > 0.0) || !std::isfinite(m)) return;
    const int e = std::ilogb(m);
    u.x = std::ldexp(u.x, -e);
    u.y = std::ldexp(u.y, -e);
}

// Whether the tangent turns by at most cosLimit's angle from u to v (a
// vanishing derivative says nothing and passes).
bool SmallTurn(const MbVector& u, const MbVector& v, double cosLimit) {
    const double p = u.Length2() * v.Length2();
    if (!(p >= std::numeric_limits<double>::min()) || !std::isfinite(p)) {
        // Derivatives whose squares leave the range of doubles: the same
        // test on copies scaled by powers of two, which changes neither the
        // angle nor, where nothing overflows, a digit of the products.
        MbVector a = u, b = v;
        ScaleToUnitExponent(a);
        ScaleToUnitExponent(b);
        const double l = std::sqrt(a.Length2() * b.Length2());
        return !(l > 0.0) || !std::isfinite(l) || a.Dot(b) >= cosLimit * l;
    }
    const double l = std::sqrt(p);
    return !(l > 0.0) || !std::isfinite(l) || u.Dot(v) >= cosLimit * l;
}

// The derivatives just inside the ends of [s, e] (so that a corner's other
// side does not count) and at its middle.
void EndAndMiddleDerivatives(const MbCurve2D& c, double s, double e, MbVector& ds, MbVector& dm,
                             MbVector& de) {
    const double inset = 1e-9 * (e - s);
    c._FirstDer(s + inset, ds);
    c._FirstDer((s + e) / 2.0, dm);
    c._FirstDer(e - inset, de);
}

// The rounding of the coordinates of the points a and b: a chord or an arc
// below it is no motion the doubles can show.
double CoordinateRounding(const MbCartPoint& a, const MbCartPoint& b) {
    return 64.0 * std::numeric_limits<double>::epsilon() *
           std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y)});
}

// The arc that the speeds at the ends, quarter points and middle of a piece
// h long promise (Simpson's rule). Each speed is weighted before the sum:
// speeds near the largest doubles would overflow it, and an arc that is
// not finite fails every piece down to the smallest.
double PromisedArc(const MbVector& ds, const MbVector& d1, const MbVector& dm, const MbVector& d3,
                   const MbVector& de, double h) {
    const double w = h / 12.0;
    return w * Norm(ds) + 4.0 * w * Norm(d1) + 2.0 * w * Norm(dm) + 4.0 * w * Norm(d3) + w * Norm(de);
}

// Whether a piece's chord from a to b is much shorter than the arc its
// speeds promise (a loop or a turn back between the probes shows so). A
// chord within the rounding of the points' coordinates says nothing: far
// from the origin, or on a piece of no size there, it would split on.
bool ChordFallsShort(const MbCartPoint& a, const MbCartPoint& b, double arc) {
    return Norm(b - a) < 0.5 * arc && arc > CoordinateRounding(a, b);
}

// Whether an offset's derivative at one of a piece's probes is its basis's
// own: where the basis moves slower than the length tolerance, the offset
// takes the basis's derivative, which does not tell how its point sweeps
// about the basis's point.
bool OffsetStandsAtAProbe(const MbVector& a, const MbVector& b, const MbVector& c, const MbVector& d,
                          const MbVector& e) {
    for (const MbVector* v : {&a, &b, &c, &d, &e})
        if (Norm(*v) <= Math::LengthEps) return true;
    return false;
}

// Whether a piece's chord from a to b is much longer than the arc its
// speeds promise: its derivatives do not tell how it moves, and its samples
// say nothing of what lies between them.
bool ChordOutrunsArc(const MbCartPoint& a, const MbCartPoint& b, double arc) {
    return Norm(b - a) > 2.0 * arc + CoordinateRounding(a, b);
}

// Whether both coordinates of a point are numbers of finite size.
bool IsFinitePoint(const MbCartPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// The points on both sides of a jump beside a piece's end. A curve built on
// others maps its parameter to theirs by sums that round, so that a jump of
// a level below (an offset of a corner) may fall a few rounding steps of
// the parameter beside a break rather than at it: the point a rounding step
// inside the piece (pn, at near) is then still the other side's. pi is the
// point a little farther inside (at inside), speed the curve's speed there;
// where the two lie farther apart than that speed promises, the jump
// between them is halved to the rounding of the parameter, and the last
// point on either side of it handed to take(point).
template <class Take>
void SidesOfJumpBeside(const MbCurve2D& c, double near, const MbCartPoint& pn, double inside, const MbCartPoint& pi,
                       double speed, Take take) {
    if (!ChordOutrunsArc(pn, pi, speed * std::fabs(inside - near))) return;
    double a = near, b = inside;
    MbCartPoint pa = pn, pb = pi;
    for (int i = 0; i < 64; ++i) {
        const double m = 0.5 * (a + b);
        if (!(m != a && m != b)) break;
        MbCartPoint pm;
        c._PointOn(m, pm);
        if (Norm(pm - pi) < Norm(pm - pn)) {
            b = m;
            pb = pm;
        } else {
            a = m;
            pa = pm;
        }
    }
    take(pa);
    take(pb);
}

// Whether no derivative of a piece has a length: where all overflow (or are
// not numbers), the arc they promise bounds nothing and halving the piece
// does not bring them back, as they overflow by the curve's size and not by
// the piece's length (a spline of weights near the largest doubles). Such a
// piece is taken as it stands.
bool SpeedsOverflow(const MbVector& a, const MbVector& b, const MbVector& c, const MbVector& d,
                    const MbVector& e) {
    for (const MbVector* v : {&a, &b, &c, &d, &e})
        if (std::isfinite(Norm(*v))) return false;
    return true;
}

// The distance from p to the segment from a to b.
double DistanceToSegment(const MbCartPoint& p, const MbCartPoint& a, const MbCartPoint& b) {
    const MbVector ab = b - a;
    const double l2 = ab.Length2();
    const double u = l2 > 0.0 ? std::clamp((p - a).Dot(ab) / l2, 0.0, 1.0) : 0.0;
    return Norm(p - (a + ab * u));
}

// How a piece of a curve from its point a to its point b goes, judged by its
// points at the parameters given, where its speeds promise no motion the
// coordinates can show: standing within a distance of a (b and those points
// that close to a), along its chord (those points within the distance of
// the segment from a to b), or neither (it may loop, or a or b is no number).
enum class StillPiece { kStands, kAlongChord, kElsewhere };

StillPiece JudgeStillPiece(const MbCurve2D& c, const MbCartPoint& a, const MbCartPoint& b,
                           std::initializer_list<double> params, double distance) {
    if (!std::isfinite(CoordinateRounding(a, b))) return StillPiece::kElsewhere;
    bool stands = Norm(b - a) <= distance;
    for (double t : params) {
        MbCartPoint p;
        c._PointOn(t, p);
        if (!(DistanceToSegment(p, a, b) <= distance)) return StillPiece::kElsewhere;
        stands = stands && Norm(p - a) <= distance;
    }
    return stands ? StillPiece::kStands : StillPiece::kAlongChord;
}

// t1, every break of the curve inside (t1, t2) of any kind (knots and
// joints as well as corners) and every extra cut the caller knows (knots
// where no derivative jumps), and t2, ascending. breaksOnly, when given,
// receives the breaks alone (in the order the curve gives them). known, when
// given, holds the curve's breaks found before (CurveBreakParams): a spline
// measures its derivatives at every knot for them.
std::vector<double> BreakStops(const MbCurve2D& c, double t1, double t2,
                               const std::vector<double>* cuts = nullptr,
                               std::vector<double>* breaksOnly = nullptr,
                               const std::vector<double>* known = nullptr) {
    std::vector<double> stops;
    stops.push_back(t1);
    auto add = [&](double b) {
        if (b > t1 + Math::paramEpsilon && b < t2 - Math::paramEpsilon) stops.push_back(b);
    };
    MbBreakInfo breaks;
    const bool told = known || c.GetBreakInfo(breaks);
    if (known)
        for (double b : *known) add(b);
    else if (told)
        for (uint32_t i = 0; i < breaks.Count(); ++i) add(breaks.params[i]);
    if (told && breaksOnly) breaksOnly->assign(stops.begin() + 1, stops.end());
    if (cuts)
        for (double b : *cuts) add(b);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    stops.push_back(t2);
    return stops;
}

// The nodes that cut [t1, t2] into smooth pieces: both ends, every break of
// the curve inside (of any kind: knots and joints as well as corners), and
// within each stretch between breaks the halvings that bring the tangent's
// turn from either end of a piece to its middle within the angle. No piece is
// longer than a quarter of the range. Speeds that promise no motion the
// coordinates can show say nothing of the way the curve goes (their turns are
// rounding): such a piece whose points at its ends, quarter points and middle
// lie within the length tolerance of its start stands at that point, and one
// whose points lie that close to its chord is judged by its chord alone.
// cuts, when given, are stops too (a spline's knots where no derivative
// jumps).
std::vector<double> SmoothNodes(const MbCurve2D& c, const Range& r, double t1, double t2, double angle,
                                const std::vector<double>* cuts = nullptr,
                                const std::vector<double>* knownBreaks = nullptr) {
    const std::vector<double> stops = BreakStops(c, t1, t2, cuts, nullptr, knownBreaks);

    const double cosLimit = std::cos(std::min(angle, kPiHalf / 2.0));
    const double longest = 0.25 * r.Length();
    const double shortest = 1e-6 * r.Length();
    std::vector<double> nodes;
    nodes.reserve(stops.size() * 2);
    nodes.push_back(t1);
    // The point at the last node: every piece looked at starts there (the
    // pieces are cut depth first, left to right).
    MbCartPoint last;
    c._PointOn(t1, last);
    // Measured at the first piece with a point at one end only.
    int levels = 0;
    auto evaluatedInOneLevel = [&] {
        if (levels == 0) levels = EvaluationLevels(c);
        return levels == 1;
    };
    int budget = kMaxScanSteps, stretchBudget = 0;
    // Appends the nodes after s up to e; ds, dm, de are the derivatives just
    // inside the piece's ends and at its middle. A piece is fine when the
    // tangent turns little between its quarter points and its chord is not
    // much shorter than the arc the speeds promise (a loop or a turn back
    // between the probes shows so), nor much longer (a jump).
    // jumpChord: the chord of the piece this one is a half of, when that
    // piece was cut as holding a jump (else infinity), and halvings: how
    // many such pieces in a row had half the chord of the one before. A
    // jump keeps the chord of the half that holds it near its whole size;
    // a chord that halves with the piece, cut after cut, is a curve whose
    // speeds fall short of its motion (an offset of a curve that barely
    // moves) and holds no jump.
    auto split = [&](auto& self, double s, double e, const MbVector& ds, const MbVector& dm,
                     const MbVector& de, int depth, double jumpChord, int halvings) -> void {
        const double m = (s + e) / 2.0, q1 = (s + m) / 2.0, q3 = (m + e) / 2.0;
        MbVector d1, d3;
        c._FirstDer(q1, d1);
        c._FirstDer(q3, d3);
        const double arc = PromisedArc(ds, d1, dm, d3, de, e - s);
        MbCartPoint pe;
        // still: speeds that promise no motion the coordinates can show, on
        // a piece that goes along its chord; their turns say nothing.
        bool havePe = false, still = false;
        if (e - s <= longest && arc <= CoordinateRounding(last, last)) {
            c._PointOn(e, pe);
            havePe = true;
            const StillPiece kind = JudgeStillPiece(c, last, pe, {q1, m, q3}, Math::LengthEps);
            if (kind == StillPiece::kStands) {
                nodes.push_back(e);
                last = pe;
                return;
            }
            still = kind == StillPiece::kAlongChord;
        }
        bool fine =
            e - s <= longest && (still || (SmallTurn(ds, d1, cosLimit) && SmallTurn(d1, dm, cosLimit) &&
                                           SmallTurn(dm, d3, cosLimit) && SmallTurn(d3, de, cosLimit)));
        const bool blind = e - s <= longest && SpeedsOverflow(ds, d1, dm, d3, de);
        double cutChord = std::numeric_limits<double>::infinity();
        if (fine) {
            if (!havePe) c._PointOn(e, pe);
            havePe = true;
            const double rounding = CoordinateRounding(pe, last);
            // A chord longer than the arc tells a jump between the probes
            // (an offset past a cusp of the curve it is built on): the piece
            // is cut down to it, so that no piece read whole holds one.
            const double chord = Norm(pe - last);
            bool jump = chord > 2.0 * arc + rounding;
            if (jump) {
                cutChord = chord;
                halvings = chord > 0.4 * jumpChord && chord < 0.6 * jumpChord ? halvings + 1 : 0;
                jump = halvings < kSteadyHalvings;
            }
            // A piece of a curve evaluated in one level at one end of which
            // the curve has a point and at the other none (a span beside a
            // pole that overflows, whose knot need be no break) is cut down
            // to where the points begin: the finite part is a piece of its
            // own, with points at both ends. Curves built on others (offsets
            // running out to where their points overflow) keep their pieces:
            // cutting them down costs their walks and self-crossings twice
            // the time and more.
            fine = !ChordFallsShort(last, pe, arc) && !jump &&
                   !(IsFinitePoint(last) != IsFinitePoint(pe) && evaluatedInOneLevel());
        }
        if (fine || blind || depth <= 0 || --budget <= 0 || --stretchBudget <= 0 || e - s <= shortest) {
            if (!havePe) c._PointOn(e, pe);
            nodes.push_back(e);
            last = pe;
            return;
        }
        self(self, s, m, ds, d1, dm, depth - 1, cutChord, halvings);
        self(self, m, e, dm, d3, de, depth - 1, cutChord, halvings);
    };
    for (size_t k = 1; k < stops.size(); ++k) {
        const double s = nodes.back(), e = stops[k];
        if (!(e > s)) continue;
        MbVector ds, dm, de;
        EndAndMiddleDerivatives(c, s, e, ds, dm, de);
        stretchBudget = kStretchHalvings;
        split(split, s, e, ds, dm, de, 30, std::numeric_limits<double>::infinity(), 0);
    }
    return nodes;
}

// The 7-point Gauss-Lobatto rule of the speed over [s, e]: it takes the
// speed at the ends themselves, where a knot just inside the piece shows
// that the Gauss nodes pass over.
double LobattoSpeed(const MbCurve2D& c, double s, double e) {
    constexpr double x1 = 0.830223896278567, x2 = 0.468848793470714;
    constexpr double w0 = 0.047619047619047616, w1 = 0.276826047361566, w2 = 0.431745381209863,
                     w3 = 0.487619047619048;
    const double mid = (s + e) / 2.0, half = (e - s) / 2.0;
    auto speed = [&](double t) {
        MbVector d;
        c._FirstDer(t, d);
        return Norm(d);
    };
    return half * (w0 * (speed(s) + speed(e)) + w1 * (speed(mid - half * x1) + speed(mid + half * x1)) +
                   w2 * (speed(mid - half * x2) + speed(mid + half * x2)) + w3 * speed(mid));
}

// The 7-point Gauss rule over [s, e], refined by halving until the whole and
// its halves agree to tol (half of it on each half) or to the floor, a
// share of the whole length measured below which rounding speaks; the
// halves must also agree with the Lobatto rule of the whole to a finer share
// of the piece (a knot next to an end hides from both Gauss sums alike). The
// halves' sum is taken: it is far nearer than their difference says.
// budget bounds the Gauss sums of one length. A floor that is not a number
// is taken once, when a piece first needs it, from the Gauss sums of the
// pieces between the nodes given (a walk that ends in its first piece seldom
// needs it); a piece where the curve has no point (a sum that is not a
// number) counts nothing, as in the length.
} // namespace

// Keyed by the bits of a piece's ends.
struct CurveLengthSums {
    struct Key {
        std::uint64_t s, e;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const { return std::size_t(k.s * 0x9E3779B97F4A7C15ull ^ k.e); }
    };
    std::unordered_map<Key, double, Hash> gauss, lobatto;
};

namespace {

using PieceSums = std::unordered_map<CurveLengthSums::Key, double, CurveLengthSums::Hash>;

// The sum of a piece: from the sums known where they hold it, else
// computed (and kept where there is room to keep it).
template <class Sum>
double KeptSum(const PieceSums* known, PieceSums* kept, const MbCurve2D& c, double s, double e, Sum sum) {
    const CurveLengthSums::Key key{std::bit_cast<std::uint64_t>(s), std::bit_cast<std::uint64_t>(e)};
    if (known) {
        const auto it = known->find(key);
        if (it != known->end()) return it->second;
    }
    const double value = sum(c, s, e);
    if (kept) kept->emplace(key, value);
    return value;
}

struct LengthRefinement {
    const MbCurve2D& curve;
    double floor;
    int budget;
    const std::vector<double>* nodes = nullptr;
    const CurveLengthSums* known = nullptr;
    CurveLengthSums* kept = nullptr;
    bool floorTaken = false;

    double Gauss(double s, double e) {
        return KeptSum(known ? &known->gauss : nullptr, kept ? &kept->gauss : nullptr, curve, s, e, GaussSpeed);
    }
    double Lobatto(double s, double e) {
        return KeptSum(known ? &known->lobatto : nullptr, kept ? &kept->lobatto : nullptr, curve, s, e,
                       LobattoSpeed);
    }

    double Floor() {
        if (std::isnan(floor) && nodes && !floorTaken) {
            floorTaken = true;
            double total = 0.0;
            for (size_t i = 0; i + 1 < nodes->size(); ++i) {
                const double piece = GaussSpeed(curve, (*nodes)[i], (*nodes)[i + 1]);
                if (!std::isnan(piece)) total += piece;
            }
            floor = RoundingFloor(total);
        }
        return floor;
    }

    // Whether the difference of two sums is above tol and the floor.
    bool Above(double difference, double tol) { return difference > tol && difference > std::max(tol, Floor()); }

    double Piece(double s, double e, double whole, double tol, int depth) {
        const double m = (s + e) / 2.0;
        const double left = Gauss(s, m), right = Gauss(m, e);
        budget -= 2;
        const double halves = left + right;
        bool done = depth <= 0 || budget <= 0 || !(m > s) || !(e > m) || !Above(std::fabs(halves - whole), tol);
        if (done && depth > 0 && budget > 0 && m > s && e > m) {
            --budget;
            done = !Above(std::fabs(halves - Lobatto(s, e)), std::max(tol, kLobattoShare * halves));
        }
        if (done) return halves;
        return Piece(s, m, left, tol / 2.0, depth - 1) + Piece(m, e, right, tol / 2.0, depth - 1);
    }
};

struct StepLimits {
    double largest, smallest;
};

StepLimits LimitsOf(const Range& r) { return {(r.closed ? 0.05 : 0.25) * r.Length(), r.MinStep()}; }

// MeasureCurveSmoothNodes, with the curve's breaks given where known.
std::vector<double> MeasureSmoothNodes(const MbCurve2D& c, double t1, double t2, double angle,
                                       const std::vector<double>* knownBreaks) {
    const Range r = RangeOf(c);
    if (!r.Usable() || !std::isfinite(t1) || !std::isfinite(t2) || !(t2 > t1)) return {};
    return SmoothNodes(c, r, t1, t2, angle, nullptr, knownBreaks);
}

} // namespace

std::vector<double> MeasureCurveSmoothNodes(const MbCurve2D& c, double t1, double t2, double angle) {
    return MeasureSmoothNodes(c, t1, t2, angle, nullptr);
}

std::vector<double> CurveSmoothNodes(const MbCurve2D& c, double t1, double t2, double angle) {
    return c.GetSmoothNodes(t1, t2, angle);
}

std::vector<double> CurveBreakParams(const MbCurve2D& c) {
    std::vector<double> params;
    MbBreakInfo breaks;
    if (c.GetBreakInfo(breaks)) params.assign(breaks.params.begin(), breaks.params.end());
    return params;
}

std::vector<double> CurveSmoothNodes(const MbCurve2D& c, double t1, double t2, double angle,
                                     const std::vector<double>& breaks) {
    // The whole range is the curve's own (an offset keeps it); a stretch is
    // measured as MeasureCurveSmoothNodes does, from the breaks given.
    if (t1 == c.GetTMin() && t2 == c.GetTMax()) return c.GetSmoothNodes(t1, t2, angle);
    return MeasureSmoothNodes(c, t1, t2, angle, &breaks);
}

std::vector<double> MbCurve2D::GetSmoothNodes(double t1, double t2, double angle) const {
    return MeasureCurveSmoothNodes(*this, t1, t2, angle);
}

// --- evaluation functions ----------------------------------------------------

double PerpendicularFunction(double& t, void* data) {
    auto* d = static_cast<CurvePointData*>(data);
    MbCartPoint p;
    MbVector d1;
    d->curve->PointOn(t, p);
    d->curve->FirstDer(t, d1);
    if (std::fabs(d1.x) < Math::LengthEps && std::fabs(d1.y) < Math::LengthEps) return 1.0;
    MbVector w = p - d->point;
    double lw = w.Length(), l1 = d1.Length();
    if (lw > 1.0) w /= lw;
    if (l1 > 1.0) d1 /= l1;
    return w.Dot(d1);
}

void PerpendicularNewton(double& t, NewtonParam* out, void* data) {
    auto* d = static_cast<CurvePointData*>(data);
    MbCartPoint p;
    MbVector d1, d2;
    d->curve->PointOn(t, p);
    d->curve->FirstDer(t, d1);
    d->curve->SecondDer(t, d2);
    if (std::fabs(d1.x) < Math::LengthEps && std::fabs(d1.y) < Math::LengthEps) {
        out->f = out->df = 1.0;
        return;
    }
    MbVector w = p - d->point;
    out->f = w.Dot(d1);
    out->df = w.Dot(d2) + d1.Length2();
}

void IsoclinalNewton(double& t, NewtonParam* out, void* data) {
    auto* d = static_cast<CurveVectorData*>(data);
    MbVector d1, d2;
    d->curve->FirstDer(t, d1);
    d->curve->SecondDer(t, d2);
    out->f = d->vector.Cross(d1);
    out->df = d->vector.Cross(d2);
}

void ExtremeYNewton(double& t, NewtonParam* out, void* data) {
    auto* c = static_cast<const MbCurve2D*>(data);
    MbVector d1, d2;
    c->FirstDer(t, d1);
    c->SecondDer(t, d2);
    out->f = d1.y;
    out->df = d2.y;
}

void ExtremeXNewton(double& t, NewtonParam* out, void* data) {
    auto* c = static_cast<const MbCurve2D*>(data);
    MbVector d1, d2;
    c->FirstDer(t, d1);
    c->SecondDer(t, d2);
    out->f = -d1.x;
    out->df = -d2.x;
}

double TangentCrossDirection(double& t, void* data) {
    auto* d = static_cast<CurveVectorData*>(data);
    MbVector d1;
    d->curve->FirstDer(t, d1);
    return d->vector.Cross(d1);
}

double OffsetCuspFunction(double& t, void* data) {
    auto* d = static_cast<CurveDistanceData*>(data);
    return 1.0 - d->curve->Curvature(t) * d->distance;
}

void OffsetCuspNewton(double& t, NewtonParam* out, void* data) {
    auto* d = static_cast<CurveDistanceData*>(data);
    out->f = 1.0 - d->curve->Curvature(t) * d->distance;
    out->df = -d->curve->CrvtDer(t) * d->distance;
}

int CompareParams(const double* a, const double* b) { return *a < *b ? -1 : (*a > *b ? 1 : 0); }

// --- stepping ----------------------------------------------------------------

namespace {

// The common start of Step and DeviationStep. Outside an open curve, and
// where the first derivative vanishes (at most `zero` long), the step is
// answered at once; otherwise the derivatives are taken one smallest step
// ahead, at u (corrected into the range by FirstDer).
struct StepStart {
    bool answered = false;
    double answer = 0.0;
    StepLimits limits{};
    double u = 0.0;
    MbVector d1;
    double speed = 0.0;
};

StepStart StartStep(const MbCurve2D& c, double t, double zero) {
    StepStart s;
    const Range r = RangeOf(c);
    if (!r.Usable()) {
        s.answered = true; // no step along an empty range
        return s;
    }
    s.limits = LimitsOf(r);
    const auto [largest, smallest] = s.limits;
    if (!r.closed && (t > r.tmax + smallest || t < r.tmin - smallest)) {
        s.answered = true;
        s.answer = t > r.tmax ? largest : r.tmin - t; // back to the start
        return s;
    }
    s.u = t + smallest;
    c.FirstDer(s.u, s.d1);
    s.speed = s.d1.Length();
    if (s.speed <= zero) {
        double w = s.u < r.tmax - smallest ? s.u + smallest : s.u - smallest;
        MbVector d;
        c.FirstDer(w, d);
        s.answered = true;
        s.answer = d.Length() > zero ? smallest : largest;
    }
    return s;
}

} // namespace

double MbCurve2D::Step(double t, double sag) const {
    StepStart s = StartStep(*this, t, Math::FineEps);
    if (s.answered) return s.answer;
    const auto [largest, smallest] = s.limits;
    const double v = s.speed;
    // The half chord of a circle of radius 1/k whose sag is the given one, or
    // half the sag on a bend too sharp for it; per parameter unit.
    auto chord = [&](double k) {
        return (k < 0.5 / sag ? std::sqrt(2.0 * sag / k - sag * sag) : 0.5 * sag) / v;
    };
    MbVector d2;
    double h = largest;
    SecondDer(s.u, d2);
    double k = std::fabs(s.d1.Cross(d2)) / (v * v * v);
    if (k > Math::FineEps) h = chord(k);
    if (h > largest) {
        double w = s.u + largest / 2.0;
        SecondDer(w, d2);
        k = std::fabs(s.d1.Cross(d2)) / (v * v * v);
        if (k > Math::FineEps) h = chord(k);
        h = std::min(h, largest);
    }
    return h >= smallest ? h : smallest;
}

double MbCurve2D::DeviationStep(double t, double angle) const {
    StepStart s = StartStep(*this, t, Math::LengthEps);
    if (s.answered) return s.answer;
    const auto [largest, smallest] = s.limits;
    const double v = s.speed;
    MbVector d2;
    SecondDer(s.u, d2);
    double turn = std::fabs(s.d1.Cross(d2)) / (v * v); // tangent turn per parameter unit
    if (turn <= Math::LengthEps * v) return largest;
    double h = angle / turn;
    if (!(h >= smallest)) return smallest;
    return h > largest ? largest : h;
}

// --- length, walking, centroid ----------------------------------------------

constinit thread_local unsigned g_evaluationLevels = 0;

int EvaluationLevels(const MbCurve2D& c) {
    const Range r = RangeOf(c);
    const unsigned before = g_evaluationLevels;
    MbVector d;
    c._FirstDer(r.Usable() ? (r.tmin + r.tmax) / 2.0 : 0.0, d);
    return 1 + int(std::min(g_evaluationLevels - before, 1u << 20));
}

namespace {

CurveLengths MeasureLengths(const MbCurve2D& c, double t1, double t2, double eps, bool keep,
                            const CurveLengths* coarser) {
    CurveLengths table;
    const Range r = RangeOf(c);
    if (!r.Usable() || !std::isfinite(t1) || !std::isfinite(t2)) return table;
    if (t1 > t2) std::swap(t1, t2);
    if (!(t2 > t1)) return table;
    // Pieces that end at every break and knot, first by one Gauss sum each.
    const bool lent = coarser && coarser->sums && !coarser->nodes.empty() && coarser->nodes.front() == t1 &&
                      coarser->nodes.back() == t2;
    // A table made from a coarser one is finer than the default: it keeps
    // no sums of its own.
    const CurveLengthSums* known = lent ? coarser->sums.get() : nullptr;
    std::shared_ptr<CurveLengthSums> kept = keep && !lent ? std::make_shared<CurveLengthSums>() : nullptr;
    std::vector<double> nodes = CurveSmoothNodes(c, t1, t2, Math::deviateSag);
    std::vector<double> rough(nodes.size() - 1);
    std::vector<char> undefined(rough.size(), 0);
    double total = 0.0;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        rough[i] = KeptSum(known ? &known->gauss : nullptr, kept ? &kept->gauss : nullptr, c, nodes[i], nodes[i + 1],
                           GaussSpeed);
        // Where the curve has no point (its evaluation is not a number) it
        // has no length either: a length is a number.
        if (std::isnan(rough[i])) {
            rough[i] = 0.0;
            undefined[i] = 1;
        }
        total += rough[i];
    }
    if (!(total > 0.0) || !std::isfinite(total)) {
        table.total = std::isfinite(total) ? 0.0 : total;
        return table;
    }
    // Each piece is refined to its share of the accuracy: eps when given, and
    // never coarser than a fixed share of the length.
    double tol = kLengthShare * total;
    if (eps > 0.0 && eps < tol) tol = eps;
    LengthRefinement refine{c, RoundingFloor(total), RefinementBudget(rough.size(), EvaluationLevels(c)), nullptr,
                            known, kept.get()};
    // A piece where the curve has no point is kept as no number: a walk
    // over it ends there.
    table.pieces.assign(rough.size(), std::numeric_limits<double>::quiet_NaN());
    double length = 0.0;
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (undefined[i]) continue;
        const double piece = refine.Piece(nodes[i], nodes[i + 1], rough[i], tol * rough[i] / total, kLengthDepth);
        table.pieces[i] = std::isnan(piece) ? rough[i] : piece;
        length += table.pieces[i];
    }
    table.nodes = std::move(nodes);
    table.tol = tol;
    table.total = length;
    table.rough = total;
    // Only a table of the default accuracy is ever refined further (a finer
    // one seldom is again): the sums of a finer one are let go.
    if (tol == kLengthShare * total) table.sums = std::move(kept);
    return table;
}

} // namespace

CurveLengths MeasureCurveLengths(const MbCurve2D& c, double t1, double t2, double eps) {
    return MeasureLengths(c, t1, t2, eps, false, nullptr);
}

CurveLengths MeasureKeptCurveLengths(const MbCurve2D& c, double t1, double t2, double eps,
                                     const CurveLengths* coarser) {
    return MeasureLengths(c, t1, t2, eps, true, coarser);
}

namespace {

// The stretch [from, to] of the range of a table cut at the table's nodes
// inside it, and the length of each of its pieces where both its ends are
// the table's nodes (else NaN: the piece is measured by its caller).
void TableStretch(const CurveLengths& table, double from, double to, std::vector<double>& nodes,
                  std::vector<double>& known) {
    const std::vector<double>& all = table.nodes;
    const size_t first = size_t(std::upper_bound(all.begin(), all.end(), from) - all.begin());
    const size_t last = size_t(std::lower_bound(all.begin(), all.end(), to) - all.begin());
    const bool fromIsNode = first > 0 && all[first - 1] == from;
    const bool toIsNode = last < all.size() && all[last] == to;
    nodes.assign(1, from);
    for (size_t j = first; j < last; ++j) nodes.push_back(all[j]);
    nodes.push_back(to);
    known.assign(nodes.size() - 1, std::numeric_limits<double>::quiet_NaN());
    // Piece k is the table's piece first - 1 + k where both its ends are
    // the table's nodes.
    for (size_t k = 0; k < known.size(); ++k)
        if (first > 0 && (k > 0 || fromIsNode) && (k + 1 < known.size() || toIsNode))
            known[k] = table.pieces[first - 1 + k];
}

} // namespace

bool CurveLengthsServe(const CurveLengths& table, double eps) {
    if (table.nodes.empty()) return true; // no length to refine
    const double share = kLengthShare * table.rough;
    return (eps > 0.0 && eps < share ? eps : share) >= table.tol;
}

double CurveLengthT1T2(const MbCurve2D& c, double t1, double t2, double eps, const CurveLengths& table) {
    if (t1 > t2) std::swap(t1, t2);
    if (table.nodes.size() < 2 || !(t1 >= table.nodes.front()) || !(t2 <= table.nodes.back()))
        return MeasureCurveLengths(c, t1, t2, eps).total;
    if (!(t2 > t1)) return 0.0;
    if (t1 == table.nodes.front() && t2 == table.nodes.back()) return table.total;
    std::vector<double> nodes, known;
    TableStretch(table, t1, t2, nodes, known);
    // The pieces the table does not know, first by one Gauss sum each, then
    // refined as the length refines its own.
    std::vector<double> rough(known.size());
    double total = 0.0;
    for (size_t i = 0; i < known.size(); ++i) {
        rough[i] = std::isnan(known[i]) ? GaussSpeed(c, nodes[i], nodes[i + 1]) : known[i];
        if (!std::isnan(rough[i])) total += rough[i];
    }
    if (!(total > 0.0) || !std::isfinite(total)) return std::isfinite(total) ? 0.0 : total;
    double tol = kLengthShare * total;
    if (eps > 0.0 && eps < tol) tol = eps;
    // The budget is that of the pieces measured here.
    const size_t fresh = size_t(std::count_if(known.begin(), known.end(), [](double l) { return std::isnan(l); }));
    LengthRefinement refine{c, RoundingFloor(table.rough), RefinementBudget(fresh, EvaluationLevels(c))};
    double length = 0.0;
    for (size_t i = 0; i < known.size(); ++i) {
        if (std::isnan(rough[i])) continue;
        if (!std::isnan(known[i])) {
            length += known[i];
            continue;
        }
        const double piece = refine.Piece(nodes[i], nodes[i + 1], rough[i], tol * rough[i] / total, kLengthDepth);
        length += std::isnan(piece) ? rough[i] : piece;
    }
    return length;
}

double MbCurve2D::CalculateLengthT1T2(double t1, double t2, double eps) const {
    return MeasureCurveLengths(*this, t1, t2, eps).total;
}

namespace {

// The walk of the arc length len from u in steps of the deviation step, for
// a start outside an open curve's range, where the pieces do not reach.
bool WalkBySteps(const MbCurve2D& c, const Range& r, double& t, double target, int sense) {
    double walked = 0.0, u = t;
    bool forward = sense >= 0;
    for (int i = 0; std::fabs(walked - target) > Math::LengthEps * target && i < 5000; ++i) {
        double probe = forward ? u + Math::NewtonReg : u - Math::NewtonReg;
        MbVector d;
        c._FirstDer(probe, d);
        double speed = d.Length();
        double rest = std::fabs(target - walked);
        double h = Math::LengthEps * target >= speed ? rest : rest / speed;
        double g = c.DeviationStep(probe, Math::deviateSag);
        if (h > g) {
            if (r.closed || (r.tmin <= probe && probe <= r.tmax))
                h = g;
            else
                h /= 2.0; // walked beyond an end of an open curve
        }
        double next = forward ? u + h : u - h;
        if (std::fabs(u - next) < Math::NewtonEps && rest / 2.0 > std::fabs(u - next) * speed)
            return false; // stalled
        double a = GaussSpeed(c, std::min(u, next), std::max(u, next));
        if (walked < target) {
            walked += a;
        } else {
            walked -= a;
        }
        forward = walked < target ? sense >= 0 : sense < 0;
        u = next;
    }
    t = u;
    return r.tmin - t < Math::paramEpsilon && t - r.tmax < Math::paramEpsilon;
}

} // namespace

// The walk goes over the smooth pieces between u and the end it heads for
// (every break and knot ends one), each measured to its share of the
// length, and the piece that holds the end of the walk is solved for the
// parameter whose length from the piece's start is the rest, inside the
// piece: a knot or a fast stretch shorter than a deviation step counts with
// its whole length. A closed curve is walked on over its seam (whole turns
// at once); the parameter is not folded back into the range. An open curve
// walked beyond an end goes on at the end's speed, and the answer is false.
bool MbCurve2D::DistanceAlong(double& t, double len, int sense) const {
    return CurveDistanceAlong(*this, t, len, sense, nullptr);
}

// With a table of the whole range, the stretch walked over is cut at the
// table's nodes and every whole piece of it counts the table's length; only
// the piece that the walk starts inside is measured.
bool CurveDistanceAlong(const MbCurve2D& c, double& t, double len, int sense, const CurveLengths* table) {
    if (len == 0.0) return true;
    const Range r = RangeOf(c);
    if (!r.Usable() || !std::isfinite(len) || !std::isfinite(t)) return false;
    const double target = std::fabs(len);
    const bool forward = sense >= 0;
    if (!r.closed && (t < r.tmin || t > r.tmax)) return WalkBySteps(c, r, t, target, sense);
    if (table && (table->nodes.size() < 2 || table->nodes.front() != r.tmin || table->nodes.back() != r.tmax))
        table = nullptr;

    const double period = r.Length();
    double shift = 0.0, u = t;
    if (r.closed && (u < r.tmin || u > r.tmax)) {
        shift = std::floor((u - r.tmin) / period) * period;
        u -= shift;
        // Where the period is below the spacing of doubles about t, what is
        // left of u is rounding, larger than the range: no walk along a few
        // turns moves t by a double, and one from u would first span the
        // distance to the range.
        if (u < r.tmin - period || u > r.tmax + period) return false;
        u = std::clamp(u, r.tmin, r.tmax); // rounding
    }
    // Counted only for a walk that is made: a walk refused from far out
    // evaluates nothing.
    const int levels = EvaluationLevels(c);
    double rest = target, total = -1.0;
    auto speedAt = [&](double x) {
        MbVector d;
        c._FirstDer(x, d);
        return Norm(d);
    };
    for (int pass = 0; pass < 4; ++pass) {
        const double from = forward ? u : r.tmin, to = forward ? r.tmax : u;
        std::vector<double> nodes;
        // The length of each piece where the table knows it (else NaN).
        std::vector<double> known;
        if (table && to > from) {
            TableStretch(*table, from, to, nodes, known);
        } else {
            nodes = to > from ? SmoothNodes(c, r, from, to, Math::deviateSag) : std::vector<double>{from, to};
            known.assign(nodes.size() - 1, std::numeric_limits<double>::quiet_NaN());
        }
        // Refined as the length of the stretch walked over is, so that the
        // walk's pieces are the length's own.
        // The budget is that of the pieces measured here.
        const size_t pieces = nodes.size() - 1,
                     fresh = size_t(std::count_if(known.begin(), known.end(), [](double l) { return std::isnan(l); }));
        LengthRefinement refine{c, table ? RoundingFloor(table->rough) : std::numeric_limits<double>::quiet_NaN(),
                                RefinementBudget(fresh, levels), &nodes};
        for (size_t k = 0; k < pieces && to > from; ++k) {
            const size_t i = forward ? k : pieces - 1 - k;
            const double a = nodes[i], b = nodes[i + 1];
            if (!(b > a)) continue;
            const double whole = std::isnan(known[i]) ? GaussSpeed(c, a, b) : known[i];
            const double piece =
                std::isnan(known[i]) ? refine.Piece(a, b, whole, kLengthShare * whole, kLengthDepth) : known[i];
            if (!std::isfinite(piece)) return false;
            if (piece < rest) {
                // The last piece of a table's stretch holds what the sum of
                // its pieces rounded away: a walk of the whole length ends
                // at the end.
                if (table && k + 1 == pieces && rest - piece <= 4.0 * double(pieces) *
                                                              std::numeric_limits<double>::epsilon() * target) {
                    t = (forward ? b : a) + shift;
                    return true;
                }
                rest -= piece;
                continue;
            }
            // The length from the piece's start end to x, less the rest:
            // rising along the walk.
            auto fn = [&](double x, double& f, double& df) {
                const double lo = forward ? a : x, hi = forward ? x : b;
                const double part = hi > lo ? refine.Piece(lo, hi, GaussSpeed(c, lo, hi),
                                                           kLengthShare * piece, kLengthDepth)
                                            : 0.0;
                f = part - rest;
                df = forward ? speedAt(x) : -speedAt(x);
            };
            const double root =
                forward ? BracketedRoot(a, b, -rest, fn) : BracketedRoot(a, b, piece - rest, fn);
            t = root + shift;
            // Where the length jumps by more than asked within the rounding
            // of the parameter (speeds of noise far beyond the size of the
            // walk), no parameter ends it: the nearest is given, refused.
            double f = 0.0, unused = 0.0;
            fn(root, f, unused);
            if (!(std::fabs(f) <= std::max(1e-6 * target, Math::LengthEps))) return false;
            return r.tmin - t < Math::paramEpsilon && t - r.tmax < Math::paramEpsilon;
        }
        // The end of the range is reached with length to go.
        if (!r.closed) {
            const double end = forward ? r.tmax : r.tmin, speed = speedAt(end);
            const double h = speed > Math::LengthEps * target ? rest / speed : rest;
            t = forward ? end + h : end - h;
            return false;
        }
        if (total < 0.0) total = table ? table->total : c.CalculateLengthT1T2(r.tmin, r.tmax, 0.0);
        if (!(total > 0.0) || !std::isfinite(total)) return false;
        double turns = std::floor(rest / total);
        if (turns > 0.0 && rest - turns * total <= 0.0) turns -= 1.0;
        if (!(turns < 1e15)) return false;
        rest -= turns * total;
        shift += (forward ? 1.0 : -1.0) * (turns + 1.0) * period;
        u = forward ? r.tmin : r.tmax;
    }
    t = u + shift;
    return false;
}

bool MbCurve2D::GetMiddlePoint(MbCartPoint& p) const {
    double t = GetTMin();
    DistanceAlong(t, GetMetricLength() / 2.0, 1);
    PointOn(t, p);
    return true;
}

bool MbCurve2D::GetCentre(MbCartPoint& p) const {
    const Range r = RangeOf(*this);
    double length = 0.0;
    MbCartPoint sum;
    if (r.Usable()) {
        // The Gauss rule on the smooth pieces: every break and knot ends one,
        // so no piece holds a corner the rule would pass over.
        const std::vector<double> nodes = SmoothNodes(*this, r, r.tmin, r.tmax, Math::deviateSag);
        for (size_t k = 0; k + 1 < nodes.size(); ++k) {
            const double s = nodes[k], e = nodes[k + 1];
            double mid = (s + e) / 2.0, half = (e - s) / 2.0;
            for (int i = 0; i < 7; ++i) {
                double u = mid + half * kGaussNodes[i];
                MbVector d;
                MbCartPoint q;
                FirstDer(u, d);
                PointOn(u, q);
                double w = d.Length() * kGaussWeights[i] * half;
                length += w;
                sum = sum + q * w;
            }
        }
    }
    if (std::fabs(length) >= Math::LengthEps) {
        p = sum / length;
    } else {
        double mid = (r.tmin + r.tmax) / 2.0;
        PointOn(mid, p);
    }
    return true;
}

// --- projection and distance -------------------------------------------------

namespace {

// The angle between u and v (0 where either vanishes).
double Turn(const MbVector& u, const MbVector& v) { return std::atan2(std::fabs(u.Cross(v)), u.Dot(v)); }

// Whether the cubic with the values fa, fb and the slopes da, db at the ends
// of an interval w long takes the other sign than fa inside it (all of them
// numbers).
bool CubicChangesSign(double fa, double fb, double da, double db, double w) {
    if (!std::isfinite(fa + fb + (da + db) * w)) return false;
    for (int i = 1; i < 8; ++i) {
        const double x = i / 8.0, x2 = x * x, x3 = x2 * x;
        const double v = fa * (2.0 * x3 - 3.0 * x2 + 1.0) + da * w * (x3 - 2.0 * x2 + x) +
                         fb * (3.0 * x2 - 2.0 * x3) + db * w * (x3 - x2);
        if ((v < 0.0) != (fa < 0.0)) return true;
    }
    return false;
}

// The roots of g in [a, b] where g keeps its sign at both ends (ga, gb) and
// so does its derivative (da, db): g may still cross zero twice inside where
// the cubic through those values and slopes does (the distance to a point
// reaches a minimum and a maximum close together where it keeps falling, or
// rising). The interval is halved where the cubic says so, at most depth
// times, and every bracket from negative to positive refined.
template <class Slope, class Found>
void TwiceCrossingRoots(double a, double b, double ga, double gb, double da, double db, Slope& slope,
                        Found& found, int depth) {
    if (!(ga * gb > 0.0) || da * db < 0.0 || depth <= 0 || !CubicChangesSign(ga, gb, da, db, b - a)) return;
    const double m = (a + b) / 2.0;
    if (!(m > a && m < b)) return;
    double gm = 0.0, dm = 0.0;
    slope(m, gm, dm);
    auto half = [&](double l, double r, double gl, double gr, double dl, double dr) {
        if (gl < 0.0 && gr >= 0.0) {
            found(BracketedRoot(l, r, gl, slope));
        } else if (dl * dr < 0.0) {
            DippingRoots(l, r, gl, gr, dl, dr, slope, found);
        } else {
            TwiceCrossingRoots(l, r, gl, gr, dl, dr, slope, found, depth - 1);
        }
    };
    half(a, m, ga, gm, da, dm);
    half(m, b, gm, gb, dm, db);
}

// The derivatives of the piece [s, e] of a curve just inside its ends (a
// break's other side does not count), at its quarter points and middle.
void ProbeDerivatives(const MbCurve2D& c, double s, double e, MbVector (&d)[5]) {
    const double h = e - s, inset = 1e-9 * h;
    const double probes[5] = {s + inset, s + h / 4.0, s + h / 2.0, e - h / 4.0, e - inset};
    for (int i = 0; i < 5; ++i) c._FirstDer(probes[i], d[i]);
}

// A lower bound of the distance from p to the piece [s, e] of a curve that
// lies within widen of the same piece of basis: that piece widened by the
// distance, or the curve's own ends (qs, qe) and its arc, no longer than
// the basis's arc and the distance times the basis's turn. The basis's ends
// are taken from inside (it may jump at a break).
double OffsetPieceLowerBound(const MbCurve2D& basis, double widen, const MbCartPoint& p, double s, double e,
                             const MbCartPoint& qs, const MbCartPoint& qe) {
    const double h = e - s;
    MbCartPoint a, b;
    basis._PointOn(std::nextafter(s, e), a);
    basis._PointOn(std::nextafter(e, s), b);
    MbVector d[5];
    ProbeDerivatives(basis, s, e, d);
    const double arc = PromisedArc(d[0], d[1], d[2], d[3], d[4], h);
    const double turn = Turn(d[0], d[1]) + Turn(d[1], d[2]) + Turn(d[2], d[3]) + Turn(d[3], d[4]);
    return std::max(std::min(Norm(p - a), Norm(p - b)) - 0.75 * arc - widen,
                    std::min(Norm(p - qs), Norm(p - qe)) - 0.75 * (arc + widen * turn));
}

// Whether the tangent of the piece [s, e] of a curve turns little between
// its ends (taken from inside), quarter points and middle. An offset loops
// where its basis bends sharper than the distance, and its own tangent there
// turns back and forth, the same before and after the loop: the basis's
// turn shows the loop.
bool TurnsLittle(const MbCurve2D& c, double s, double e, double cosLimit) {
    MbVector d[5];
    ProbeDerivatives(c, s, e, d);
    for (int i = 1; i < 5; ++i)
        if (!SmallTurn(d[i - 1], d[i], cosLimit)) return false;
    return true;
}

// The highest order of a piece whose distance's slope is counted on its
// Bernstein coefficients (the highest order a stored NURBS curve takes):
// beyond, the piece is searched by its samples within its hull.
constexpr size_t kMaxSlopePoles = 64;

// A polynomial's Bernstein coefficients v[0..degree] times the binomial
// coefficients of the degree, or divided by them: in that scaled form, the
// coefficients of a product are sums of products of its factors', and their
// signs are the Bernstein coefficients' own.
template <class T>
void ScaleBernstein(T* v, size_t degree, bool divide = false) {
    double binomial = 1.0;
    for (size_t i = 0; i <= degree; binomial = binomial * double(degree - i) / double(i + 1), ++i)
        v[i] = v[i] * (divide ? 1.0 / binomial : binomial);
}

// The product of two polynomials in scaled Bernstein form of degrees m and
// l (a[0..m], b[0..l]), by dot of their items, times sign added into out.
template <class A, class B, class Dot>
void AddScaledProduct(const A* a, size_t m, const B* b, size_t l, double sign, Dot&& dot, double* out) {
    for (size_t i = 0; i <= m; ++i)
        for (size_t j = 0; j <= l; ++j) out[i + j] += sign * dot(a[i], b[j]);
}

// The room of SlopeChangesSignOnce and OffsetHasNoCusp, kept by a search
// for all its pieces.
struct SlopeScratch {
    std::vector<MbVector> b, db, a, da;
    std::vector<double> w, dw, bdb, bb, slope;
    std::vector<MbHomogeneous> hull;
};

// Puts into room the scaled Bernstein coefficients of a rational Bezier
// piece's homogeneous poles H (at most kMaxSlopePoles) less origin times
// their weights, b, and of their weights, w, each divided by its largest
// (the signs and the curve's shape do not change with such scales, and the
// products neither overflow nor vanish), and of their differences, db and
// dw. The curve b / w is the piece less origin divided by scale; false
// where nothing has a size.
bool ScaledPoles(const std::vector<MbHomogeneous>& H, const MbCartPoint& origin, SlopeScratch& room,
                 double& scale) {
    if (H.size() < 2 || H.size() > kMaxSlopePoles) return false;
    const size_t n = H.size() - 1;
    std::vector<MbVector>&b = room.b, &db = room.db;
    std::vector<double>&w = room.w, &dw = room.dw;
    b.resize(n + 1);
    w.resize(n + 1);
    db.resize(n);
    dw.resize(n);
    double bMax = 0.0, wMax = 0.0;
    for (size_t i = 0; i <= n; ++i) {
        const MbHomogeneous& h = H[i];
        b[i] = MbVector(h.x - origin.x * h.w, h.y - origin.y * h.w);
        w[i] = h.w;
        bMax = std::max({bMax, std::fabs(b[i].x), std::fabs(b[i].y)});
        wMax = std::max(wMax, w[i]);
    }
    if (!(bMax > 0.0) || !std::isfinite(bMax) || !std::isfinite(wMax)) return false;
    for (size_t i = 0; i <= n; ++i) {
        b[i] = MbVector(b[i].x / bMax, b[i].y / bMax);
        w[i] /= wMax;
    }
    for (size_t i = 0; i < n; ++i) {
        db[i] = b[i + 1] - b[i];
        dw[i] = w[i + 1] - w[i];
    }
    ScaleBernstein(b.data(), n);
    ScaleBernstein(w.data(), n);
    ScaleBernstein(db.data(), n - 1);
    ScaleBernstein(dw.data(), n - 1);
    scale = bMax / wMax;
    return true;
}

// Whether the slope of the squared distance from p of the rational Bezier
// piece with the poles H (positive weights, at most kMaxSlopePoles) changes
// sign at most once: with B = X - p W, the slope times W^3 is W (B . B') -
// W' (B . B), a polynomial of degree 3n - 1 whose Bernstein coefficients
// change sign at least as often as it does.
bool SlopeChangesSignOnce(const std::vector<MbHomogeneous>& H, const MbCartPoint& p, SlopeScratch& room) {
    double scale = 0.0;
    if (!ScaledPoles(H, p, room, scale)) return false;
    const size_t n = H.size() - 1;
    const std::vector<MbVector>&b = room.b, &db = room.db;
    const std::vector<double>&w = room.w, &dw = room.dw;
    room.bdb.assign(2 * n, 0.0);
    room.bb.assign(2 * n + 1, 0.0);
    room.slope.assign(3 * n, 0.0);
    auto dot = [](const MbVector& u, const MbVector& v) { return u.Dot(v); };
    auto times = [](double u, double v) { return u * v; };
    AddScaledProduct(b.data(), n, db.data(), n - 1, 1.0, dot, room.bdb.data());
    AddScaledProduct(b.data(), n, b.data(), n, 1.0, dot, room.bb.data());
    AddScaledProduct(w.data(), n, room.bdb.data(), 2 * n - 1, 1.0, times, room.slope.data());
    AddScaledProduct(dw.data(), n - 1, room.bb.data(), 2 * n, -1.0, times, room.slope.data());
    int changes = 0;
    double last = 0.0;
    for (double v : room.slope) {
        if (!std::isfinite(v)) return false;
        if (v == 0.0) continue;
        if (last != 0.0 && (v < 0.0) != (last < 0.0)) ++changes;
        last = v;
    }
    return changes <= 1;
}

// Whether [s, e] holds enough parameters for the search to trust a piece's
// poles: kHullResolvedSteps rounding steps of its larger end at least. The
// poles of a shorter piece are right, but the search they allow judges it
// by five probes and their refinement, which meet only a few of its
// parameters; halving it by its samples meets more.
constexpr double kHullResolvedSteps = 1024.0;
bool HullResolved(double s, double e) {
    const double step =
        std::max(std::numeric_limits<double>::epsilon() * std::max(std::fabs(s), std::fabs(e)),
                 std::numeric_limits<double>::denorm_min());
    return e - s >= kHullResolvedSteps * step;
}

// A lower bound of the distance from p to the convex hull of the Cartesian
// poles (any number of them): the larger of the distance to their box and
// of how far they all lie from p along the direction to their mean. extent
// gets the box's diagonal. False where a weight is not positive or a pole
// has no value.
bool HullReach(const std::vector<MbHomogeneous>& H, const MbCartPoint& p, double& distance, double& extent) {
    if (H.empty()) return false;
    auto at = [](const MbHomogeneous& h) { return MbCartPoint(h.x / h.w, h.y / h.w); };
    double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
    MbVector sum(0.0, 0.0);
    for (const MbHomogeneous& h : H) {
        if (!(h.w > 0.0)) return false;
        const MbCartPoint q = at(h);
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
        sum += q - p;
    }
    distance = std::hypot(std::max({x0 - p.x, p.x - x1, 0.0}), std::max({y0 - p.y, p.y - y1, 0.0}));
    extent = std::hypot(x1 - x0, y1 - y0);
    const double length = Norm(sum);
    if (length > 0.0 && std::isfinite(length)) {
        const MbVector u(sum.x / length, sum.y / length);
        double along = std::numeric_limits<double>::infinity();
        for (const MbHomogeneous& h : H) along = std::min(along, (at(h) - p).Dot(u));
        distance = std::max(distance, along);
    }
    return true;
}

// The roundings of the largest homogeneous coordinate, for each pole, that
// the poles of a piece may carry, and the largest angle by which the
// directions between them may be off for their cone to bound the tangent.
constexpr double kPoleRoundings = 16.0;
constexpr double kDirectionSlack = 1e-2;

// How far the directions between the Cartesian poles H of a piece (positive
// weights) may be off, in radians: the poles are cut from their span's by
// de Casteljau's triangle, each step rounding by a part of the largest
// homogeneous coordinate, which the division by a pole's own weight
// magnifies. A difference not much longer than its poles' rounding has no
// direction (a piece that barely moves while its tangent turns, where a
// weight dwarfs its neighbours'). PoleRounding: how far a pole may lie
// from its true place (worst).
double PoleRounding(const std::vector<MbHomogeneous>& H) {
    double largest = 0.0, lightest = std::numeric_limits<double>::infinity();
    for (const MbHomogeneous& h : H) {
        largest = std::max({largest, std::fabs(h.x), std::fabs(h.y), std::fabs(h.w)});
        lightest = std::min(lightest, h.w);
    }
    return kPoleRoundings * double(H.size()) * std::numeric_limits<double>::epsilon() * largest / lightest;
}

// The slack of the directions between poles at least shortest apart, each
// within worst of its place (infinite where that is no number).
double DirectionSlack(double worst, double shortest) {
    const double slack = 2.0 * worst / shortest;
    return std::isfinite(slack) ? slack : std::numeric_limits<double>::infinity();
}

double PoleDirectionSlack(const std::vector<MbHomogeneous>& H, double worst) {
    double shortest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < H.size(); ++i) {
        const double x = H[i].x / H[i].w, y = H[i].y / H[i].w;
        for (size_t j = i + 1; j < H.size(); ++j) {
            const double dx = H[j].x / H[j].w - x, dy = H[j].y / H[j].w - y;
            shortest = std::min(shortest, dx * dx + dy * dy);
        }
    }
    return DirectionSlack(worst, std::sqrt(shortest));
}

// A lower bound of the distance from p to the offset by distance (signed,
// along the left normal) of the rational Bezier piece with the poles H
// (positive weights). The numerator of the piece's derivative, X' W - X W',
// is the sum over i < j of its Cartesian poles' differences P_j - P_i times
// w_i w_j (j - i) B_i B_j / (t (1 - t)), none negative, so its tangent lies
// in the cone of those differences. Where that cone lies within less than a
// right angle of a direction on either side, the offset's normal lies on
// the arc of unit vectors between the normals of the cone's sides, within
// the triangle of the arc's ends and the meeting of its end tangents; the
// offset piece lies in the hull of the poles moved by distance times each
// corner of that triangle (the sum of two hulls). The triangle is thin
// across the curve (the arc's sagitta), so that the bound closes in on the
// offset as fast as the poles' hull does on the piece. -infinity where the
// cone is wider, or two poles meet (the tangent may vanish there, and the
// offset's point is the piece's own). worst: PoleRounding's, which lowers
// the bound; slack gets the directions' (which widens the cone; none where
// they are not known), or stays where the cone is not looked at whole.
double OffsetHullReach(const std::vector<MbHomogeneous>& H, const MbCartPoint& p, double distance, double worst,
                       double& slack, std::vector<MbHomogeneous>& moved) {
    constexpr double kNone = -std::numeric_limits<double>::infinity();
    const size_t n = H.size();
    if (n < 2) return kNone;
    auto at = [&](size_t i) { return MbCartPoint(H[i].x / H[i].w, H[i].y / H[i].w); };
    // The sum of all the differences: pole k counts 2k - (n - 1) times.
    MbVector sum(0.0, 0.0);
    for (size_t k = 0; k < n; ++k) sum += (at(k) - MbCartPoint(0.0, 0.0)) * (2.0 * double(k) - double(n - 1));
    const double length = Norm(sum);
    if (!(length > 0.0) || !std::isfinite(length)) return kNone;
    const MbVector u(sum.x / length, sum.y / length);
    // The sines of the differences' angles from u, all within a right angle.
    double low = 1.0, high = -1.0, shortest = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i + 1 < n; ++i) {
        const MbCartPoint a = at(i);
        for (size_t j = i + 1; j < n; ++j) {
            const MbVector v = at(j) - a;
            const double l = Norm(v);
            if (!(l > 0.0) || !std::isfinite(l) || !(u.Dot(v) > 0.0)) return kNone;
            const double sine = std::clamp(u.Cross(v) / l, -1.0, 1.0);
            low = std::min(low, sine);
            high = std::max(high, sine);
            shortest = std::min(shortest, l);
        }
    }
    slack = DirectionSlack(worst, shortest);
    if (!(slack < kDirectionSlack)) return kNone;
    const double from = std::asin(low) - 2.0 * slack, to = std::asin(high) + 2.0 * slack,
                 middle = (from + to) / 2.0;
    if (!(to - from < 2.0 * kPiHalf)) return kNone;
    // The left normal of u turned by an angle, times a length.
    auto normal = [&](double angle, double l) {
        const double c = std::cos(angle), s = std::sin(angle);
        return MbVector(-(u.x * s + u.y * c) * l, (u.x * c - u.y * s) * l);
    };
    const MbVector corners[3] = {normal(from, distance), normal(to, distance),
                                 normal(middle, distance / std::cos((to - from) / 2.0))};
    moved.clear();
    for (size_t k = 0; k < n; ++k)
        for (const MbVector& v : corners) {
            const MbCartPoint q = at(k) + v;
            moved.emplace_back(q.x, q.y, 1.0);
        }
    double reach = 0.0, extent = 0.0;
    if (!HullReach(moved, p, reach, extent)) return kNone;
    return reach - worst;
}

// Whether an offset by widen of the rational Bezier piece with the poles H
// (positive weights, at most kMaxSlopePoles) has no cusp: the piece's
// curvature stays below 1 / widen. With C = X / W and A = X' W - X W', the
// first derivative is A / W^2 and the curvature W^2 (A x A') / |A|^3, at
// most max W^2 max |A x A'| / min |A|^3, each taken on the Bernstein
// coefficients (min |A| the distance of their hull from the origin).
bool OffsetHasNoCusp(const std::vector<MbHomogeneous>& H, double widen, SlopeScratch& room) {
    // Taken from the first pole, scaled, and without the degree's factor in
    // the derivatives: the curvature comes out n scale times the piece's.
    double scale = 0.0;
    if (!(H.front().w > 0.0) ||
        !ScaledPoles(H, MbCartPoint(H.front().x / H.front().w, H.front().y / H.front().w), room, scale))
        return false;
    const size_t n = H.size() - 1, a = 2 * n - 1;
    const std::vector<MbVector>&x = room.b, &dx = room.db;
    const std::vector<double>&w = room.w, &dw = room.dw;
    // A of degree 2n - 1, coordinate by coordinate, and its derivative.
    std::vector<double>&ax = room.bdb, &ay = room.bb;
    for (std::vector<double>* out : {&ax, &ay}) {
        const bool y = out == &ay;
        auto part = [y](const MbVector& v, double f) { return (y ? v.y : v.x) * f; };
        out->assign(a + 1, 0.0);
        AddScaledProduct(dx.data(), n - 1, w.data(), n, 1.0, part, out->data());
        AddScaledProduct(x.data(), n, dw.data(), n - 1, -1.0, part, out->data());
    }
    std::vector<MbVector>&A = room.a, &dA = room.da;
    A.resize(a + 1);
    dA.resize(a);
    for (size_t i = 0; i <= a; ++i) A[i] = MbVector(ax[i], ay[i]);
    ScaleBernstein(A.data(), a, true);
    for (size_t i = 0; i < a; ++i) dA[i] = (A[i + 1] - A[i]) * double(a);
    room.hull.resize(a + 1);
    for (size_t i = 0; i <= a; ++i) room.hull[i] = MbHomogeneous(A[i].x, A[i].y, 1.0);
    ScaleBernstein(A.data(), a);
    ScaleBernstein(dA.data(), a - 1);
    auto cross = [](const MbVector& u, const MbVector& v) { return u.Cross(v); };
    room.slope.assign(2 * a, 0.0);
    AddScaledProduct(A.data(), a, dA.data(), a - 1, 1.0, cross, room.slope.data());
    ScaleBernstein(room.slope.data(), 2 * a - 1, true);
    double turn = 0.0;
    for (double v : room.slope) turn = std::max(turn, std::fabs(v));
    double aMin = 0.0, extent = 0.0;
    if (!HullReach(room.hull, MbCartPoint(0.0, 0.0), aMin, extent)) return false;
    return aMin > 0.0 && widen / scale * turn < double(n) * aMin * aMin * aMin;
}

// How far a point of the curve must move for one rounding step of its
// parameter for the nearest-point search to look at the neighbouring
// parameters of a refined root, and how many steps it takes at most.
constexpr double kRoundingStepMotion = 1e-9;
constexpr int kRoundingSteps = 64;

// Whether a curve moving at the square root of speed2 at t moves by more
// than kRoundingStepMotion for a rounding step of t.
bool MovesInAStep(double t, double speed2) {
    const double step = std::nextafter(std::fabs(t), std::numeric_limits<double>::infinity()) - std::fabs(t);
    return !(speed2 * step * step <= kRoundingStepMotion * kRoundingStepMotion);
}

// The halvings of a piece between the stops of the nearest-point search: a
// spike's tip or a cusp takes a few for each of the 30 levels a piece may
// be halved to.
constexpr int kNearestHalvingsPerPiece = 2048;
// The halvings of a piece between stops whose offset stands at a probe and
// whose chord outruns the arc its speeds promise (the sweep about a standing
// basis's point is a few pieces deep; a basis slowing over a long stretch
// would spend the whole budget).
constexpr int kOutrunHalvingsPerPiece = 32;
// The levels a piece between stops is halved to by its samples.
constexpr int kTopDepth = 30;
// The halvings beyond the 30 levels of a piece that its hull still bounds:
// a nearest point within 1e-10 of a knot of a span 0.6 long lies there.
constexpr int kHullDepth = 12;
// The samples of a stretch of a bracket where the distance falls below its
// refined minimum, and how many times over such a stretch is searched.
constexpr int kLowerMinimumSamples = 8;
constexpr int kLowerMinimumDepth = 3;
// The part of `enough` by which a piece's hull must lie farther for a search
// asked only whether the curve comes nearer than enough to pass over it.
constexpr double kEnoughMargin = 1e-6;
// How many times an inset at either end of a piece between stops that hides
// a turn of the tangent is made a piece of its own.
constexpr int kEndTurnSplits = 3;

// The nearest point of the curve to p over its whole range: the curve is
// cut at every break and knot and halved into smooth pieces, each passed
// over when a lower bound of its distance lies beyond the best point so far
// (the nearer half first, so that the best falls fast and bounds the rest);
// wherever the distance stops falling and starts to rise between two
// samples of a piece (f = (P - p) . D1 goes from negative to positive), or
// may turn twice between them, the minimum is refined inside that bracket,
// and a refined point is kept only when it is nearer than the best so far.
// Answers the squared distance and its parameter.
// With enough above 0 the search ends once a point nearer than enough is
// kept (the best only falls, so the whole search would answer below it too),
// and passes over every piece whose hull lies surely farther than enough.
// kept, where given, holds the stops, breaks and points of the curve over
// the range with those cuts, found by the first search and taken by the next.
double Nearest(const MbCurve2D& c, const Range& r, const MbCartPoint& p, double& tBest,
               const std::vector<double>* cuts, const NearestBound* bound, double enough = 0.0,
               KeptNearestSearches::Kept* kept = nullptr) {
    double best = std::numeric_limits<double>::infinity();
    tBest = r.tmin;
    const MbCurve2D* basis = bound ? bound->basis : nullptr;
    // An offset's derivatives are taken from its basis's, true also where
    // the basis moves slower than LengthEps (FirstDer there gives the basis's
    // own): the offset sweeps an arc about the nearly standing point, and
    // its slope and cusps there are the sweep's.
    const bool moving = basis && bound->distance != 0.0;
    auto firstDer = [&](double t, MbVector& d1) {
        if (!moving) return c._FirstDer(t, d1);
        MbCartPoint q;
        MbVector b[2];
        basis->Explore(t, 2, q, b);
        OffsetMovingDers(bound->distance, b[0], b[1], MbVector(), d1, nullptr);
    };
    auto bothDers = [&](double t, MbVector& d1, MbVector& d2) {
        if (!moving) {
            c._FirstDer(t, d1);
            return c._SecondDer(t, d2);
        }
        MbCartPoint q;
        MbVector b[3];
        basis->Explore(t, 3, q, b);
        OffsetMovingDers(bound->distance, b[0], b[1], b[2], d1, &d2);
    };
    auto secondDer = [&](double t, MbVector& d2) {
        if (!moving) return c._SecondDer(t, d2);
        MbVector d1;
        bothDers(t, d1, d2);
    };
    // The squared speed of the curve at the best point, where it is known.
    double bestSpeed2 = std::numeric_limits<double>::infinity();
    bool nearEnough = false;
    auto keepAt = [&](double t, const MbCartPoint& q, double speed2 = std::numeric_limits<double>::infinity()) {
        const double d2 = (q - p).Length2();
        if (d2 < best) {
            best = d2;
            tBest = t;
            bestSpeed2 = speed2;
            if (enough > 0.0 && std::sqrt(d2) < enough) nearEnough = true;
        }
    };
    // Every point a refinement evaluates is kept when it is the nearest so
    // far: a bracket narrowed to neighbouring parameters ends on either of
    // them, not always on the nearer.
    double lastSpeed2 = 0.0;
    auto slope = [&](double t, double& f, double& df) {
        MbCartPoint q;
        MbVector d1, d2;
        c._PointOn(t, q);
        bothDers(t, d1, d2);
        lastSpeed2 = d1.Length2();
        keepAt(t, q, lastSpeed2);
        const MbVector w = q - p;
        f = w.Dot(d1);
        df = w.Dot(d2) + lastSpeed2;
    };
    auto point = [&](double t) {
        MbCartPoint q;
        c._PointOn(t, q);
        return q;
    };
    // A refinement ends on a bracket a few rounding steps of the parameter
    // wide. Where the curve moves far within one step (a weight 1e12 times
    // its neighbour's), the nearest of those parameters may lie some steps
    // beside the one answered: from a root, and from the nearest point at
    // last, the search steps on, one rounding step at a time, while the
    // points come nearer.
    auto walkFrom = [&](double t, const MbCartPoint& q) {
        const double d2 = (q - p).Length2();
        for (const double toward : {r.tmax, r.tmin}) {
            double u = t, nearest = d2;
            for (int i = 0; i < kRoundingSteps; ++i) {
                const double v = std::nextafter(u, toward);
                if (v == u) break;
                const MbCartPoint next = point(v);
                const double e2 = (next - p).Length2();
                if (!(e2 < nearest)) break;
                keepAt(v, next);
                nearest = e2;
                u = v;
            }
            if (u != t) return;
        }
    };
    // Keeps a refined root; answers its squared distance.
    auto keepRoot = [&](double t) {
        const MbCartPoint q = point(t);
        keepAt(t, q);
        if (MovesInAStep(t, lastSpeed2)) walkFrom(t, q);
        return (q - p).Length2();
    };
    // The minimum of a bracket [a, b] where the slope goes from negative to
    // positive (a2, b2 the squared distances at its ends). The slope may
    // cross zero three times in it (a minimum, a maximum and a minimum,
    // where the tangent turns back and forth between two probes), and the
    // root refined may be the farther minimum: where an end lies nearer than
    // that root, the distance falls lower between the root and that end,
    // which is sampled for the slope's changes from negative to positive,
    // each refined in turn, at most depth times over.
    auto bracketedMinimum = [&](auto& self, double a, double b, double fa, double a2, double b2,
                                int depth) -> void {
        const double r = BracketedRoot(a, b, fa, slope);
        const double r2 = keepRoot(r);
        if (depth <= 0) return;
        for (const bool right : {true, false}) {
            const double lo = right ? r : a, hi = right ? b : r;
            if (!((right ? b2 : a2) < r2) || !(hi > lo)) continue;
            double u0 = lo, f0 = right ? 0.0 : fa, d0 = right ? r2 : a2;
            for (int i = 1; i <= kLowerMinimumSamples; ++i) {
                const double u1 = i == kLowerMinimumSamples ? hi : lo + (hi - lo) * i / kLowerMinimumSamples;
                double f1 = 0.0, df1 = 0.0;
                slope(u1, f1, df1);
                const double d1 = (point(u1) - p).Length2();
                if (f0 < 0.0 && f1 >= 0.0) self(self, u0, u1, f0, d0, d1, depth - 1);
                u0 = u1, f0 = f1, d0 = d1;
            }
        }
    };
    KeptNearestSearches::Kept own;
    KeptNearestSearches::Kept& known = kept ? *kept : own;
    if (!known.stopsMade || known.tmin != r.tmin || known.tmax != r.tmax) {
        known.breaks.clear();
        known.stops = BreakStops(c, r.tmin, r.tmax, cuts, &known.breaks);
        std::sort(known.breaks.begin(), known.breaks.end());
        known.points.clear();
        for (double t : known.stops) known.points.push_back(point(t));
        known.stopsMade = true;
        known.tmin = r.tmin;
        known.tmax = r.tmax;
    }
    const std::vector<double>& breaks = known.breaks;
    const std::vector<double>& stops = known.stops;
    const std::vector<MbCartPoint>& stopPoints = known.points;
    for (size_t i = 0; i < stops.size(); ++i) keepAt(stops[i], stopPoints[i]);
    const double cosLimit = std::cos(std::min(Math::deviateSag, kPiHalf / 2.0));
    const double longest = 0.25 * r.Length(), shortest = 1e-6 * r.Length();
    // Each piece between stops is halved at most so many times: the work of
    // a search is bounded by the curve's pieces.
    int budget = kNearestHalvingsPerPiece;
    // And at most so many for a chord that outruns its arc.
    int outrunBudget = kOutrunHalvingsPerPiece;
    const PieceHulls* hulls = bound ? bound->hulls : nullptr;
    std::vector<MbHomogeneous> poles, moved;
    SlopeScratch room;
    // The ends of the piece between stops being visited: its halves keep the
    // derivatives taken a little inside its ends (below).
    double outerStart = 0.0, outerEnd = 0.0;
    // A piece [s, e] with its end points and the derivatives just inside its
    // ends and at its middle. Every point of it lies within half its arc of
    // an end, so a piece farther than the best point so far (by the arc the
    // speeds promise, with a margin) is passed over. One that bends little
    // and whose chord is not much shorter than that arc is searched: the
    // slope f = (P - p) . D1 at its ends and quarter points (a piece may
    // hold a farthest and a nearest point both), refined wherever it goes
    // from negative to positive. Others are halved, the nearer half first.
    // With a bound, a piece is passed over only when the basis's piece
    // widened by the distance agrees.
    auto visit = [&](auto& self, double s, double e, const MbCartPoint& ps, const MbCartPoint& pe,
                     const MbVector& ds, const MbVector& dm, const MbVector& de, int depth) -> void {
        if (nearEnough) return;
        double hullDistance = 0.0, extent = 0.0;
        const bool hulled = hulls && HullResolved(s, e) && hulls->Poles(s, e, poles) &&
                            HullReach(poles, p, hullDistance, extent);
        // A search asked only whether the curve comes nearer than enough
        // passes over a piece whose hull (widened by an offset's distance)
        // lies farther than that beyond the poles' rounding: none of its
        // points could answer yes.
        if (hulled && enough > 0.0 &&
            hullDistance - std::fabs(bound->distance) - PoleRounding(poles) > enough * (1.0 + kEnoughMargin))
            return;
        const double h = e - s, m = s + h / 2.0, q1 = s + h / 4.0, q3 = e - h / 4.0;
        MbVector d1, d3;
        firstDer(q1, d1);
        firstDer(q3, d3);
        const double arc = PromisedArc(ds, d1, dm, d3, de, h);
        auto beyond = [&](double l) { return l > 0.0 && l * l > best; };
        // With poles, the piece lies in their hull, widened by the distance
        // of an offset: a true bound. A piece is sure to be searched right by
        // its samples where its slope changes sign once at most, or where it
        // cannot come nearer than the best by more than the length tolerance;
        // others are halved. An offset's slope is its basis's, (C - p) . C',
        // times 1 - d k: where the basis's changes sign once at most but a
        // cusp is not ruled out, the offset's piece is judged by its samples
        // and its basis's turns, as without poles.
        bool fine = false, bySamples = !hulled || poles.size() > kMaxSlopePoles;
        if (hulled) {
            const double widen = std::fabs(bound->distance);
            double lower = hullDistance - widen;
            // The directions between the poles bound the offset's normals
            // where they are longer than the poles' rounding.
            const double worst = widen > 0.0 ? PoleRounding(poles) : 0.0;
            double slack = std::numeric_limits<double>::quiet_NaN();
            if (widen > 0.0 && !beyond(lower))
                lower = std::max(lower, OffsetHullReach(poles, p, bound->distance, worst, slack, moved));
            if (beyond(lower)) return;
            if (!bySamples) {
                if ((widen == 0.0 && extent <= Math::LengthEps) ||
                    lower > std::sqrt(best) - Math::LengthEps) {
                    fine = true;
                } else if (SlopeChangesSignOnce(poles, p, room)) {
                    if (widen > 0.0 && std::isnan(slack)) slack = PoleDirectionSlack(poles, worst);
                    fine = widen == 0.0 || (slack < kDirectionSlack && OffsetHasNoCusp(poles, widen, room));
                    bySamples = !fine;
                }
            }
        } else if (beyond(std::min(Norm(p - ps), Norm(p - pe)) - 0.75 * arc) &&
                   (!basis ||
                    beyond(OffsetPieceLowerBound(*basis, std::fabs(bound->distance), p, s, e, ps, pe)))) {
            return;
        }
        if (bySamples) {
            fine = h <= longest && ((SmallTurn(ds, d1, cosLimit) && SmallTurn(d1, dm, cosLimit) &&
                                     SmallTurn(dm, d3, cosLimit) && SmallTurn(d3, de, cosLimit) &&
                                     !ChordFallsShort(ps, pe, arc) &&
                                     !(basis && outrunBudget > 0 && OffsetStandsAtAProbe(ds, d1, dm, d3, de) &&
                                       ChordOutrunsArc(ps, pe, arc) && outrunBudget-- > 0)) ||
                                    SpeedsOverflow(ds, d1, dm, d3, de));
            if (fine && basis) fine = TurnsLittle(*basis, s, e, cosLimit);
        }
        const MbCartPoint pm = point(m);
        keepAt(m, pm, dm.Length2());
        // A piece its hull bounds truly is halved until its hull decides it
        // (a spike narrower than a millionth of the range passes between the
        // samples of a piece that long).
        if (fine || depth <= (hulled ? -kHullDepth : 0) || --budget <= 0 || (h <= shortest && !hulled)) {
            const double inset = 1e-9 * h;
            const double probes[5] = {s + inset, q1, m, q3, e - inset};
            // The slope at the end probes is that of the ends' own points,
            // and the brackets reach the ends: a curve that moves fast at an
            // end may pass its nearest point within the inset.
            const double reach[5] = {std::min(std::nextafter(s, e), q1), q1, m, q3,
                                     std::max(std::nextafter(e, s), q3)};
            const MbCartPoint at[5] = {ps, point(q1), pm, point(q3), pe};
            keepAt(q1, at[1], d1.Length2());
            keepAt(q3, at[3], d3.Length2());
            // A half at an end of the piece between stops kept the
            // derivative from that piece's inset, which may lie beyond a
            // nearest point the curve races through within it (between
            // weights 1e-8 and 1e7 either side of a knot): the slope there
            // is taken at this piece's own end probe.
            MbVector ends[2] = {ds, de};
            if (depth < kTopDepth && s == outerStart) firstDer(probes[0], ends[0]);
            if (depth < kTopDepth && e == outerEnd) firstDer(probes[4], ends[1]);
            const MbVector* der[5] = {&ends[0], &d1, &dm, &d3, &ends[1]};
            double f[5];
            for (int i = 0; i < 5; ++i) f[i] = (at[i] - p).Dot(*der[i]);
            auto mayComeNearer = [&](int j) {
                const double reach =
                    0.75 * (Norm(*der[j - 1]) + Norm(*der[j])) / 2.0 * (probes[j] - probes[j - 1]);
                const double lower = std::min(Norm(at[j - 1] - p), Norm(at[j] - p)) - reach;
                return !(lower > 0.0 && lower * lower > best);
            };
            // The slope's own derivative at a probe, taken when a pair of
            // probes needs it.
            double df[5];
            bool withSlope[5] = {};
            auto slopeAt = [&](int i) {
                if (!withSlope[i]) {
                    MbVector d2;
                    secondDer(probes[i], d2);
                    df[i] = (at[i] - p).Dot(d2) + der[i]->Length2();
                    withSlope[i] = true;
                }
                return df[i];
            };
            for (int j = 1; j < 5; ++j) {
                if (f[j - 1] < 0.0 && f[j] >= 0.0) {
                    bracketedMinimum(bracketedMinimum, reach[j - 1], reach[j], f[j - 1],
                                     (at[j - 1] - p).Length2(), (at[j] - p).Length2(), kLowerMinimumDepth);
                } else if (f[j - 1] < 0.0 ? f[j] < 0.0 : f[j] > 0.0 && mayComeNearer(j)) {
                    // The distance may reach a minimum and a maximum close
                    // together between two probes where it falls (f rises
                    // to zero and back), or a maximum and a minimum where it
                    // rises (f falls to zero and back), when the arc between
                    // them may come nearer than the best so far; or both
                    // where f keeps rising or falling at both probes.
                    DippingRoots(probes[j - 1], probes[j], f[j - 1], f[j], slopeAt(j - 1), slopeAt(j), slope,
                                 keepRoot);
                    TwiceCrossingRoots(probes[j - 1], probes[j], f[j - 1], f[j], slopeAt(j - 1), slopeAt(j),
                                       slope, keepRoot, 6);
                }
            }
            return;
        }
        if (Norm(p - ps) <= Norm(p - pe)) {
            self(self, s, m, ps, pm, ds, d1, dm, depth - 1);
            self(self, m, e, pm, pe, dm, d3, de, depth - 1);
        } else {
            self(self, m, e, pm, pe, dm, d3, de, depth - 1);
            self(self, s, m, ps, pm, ds, d1, dm, depth - 1);
        }
    };
    // A curve may jump at a break (the offset of a corner): it has there the
    // point of one side only, and the ends of the pieces beside it are taken
    // from inside.
    auto jumps = [&](size_t i) { return std::binary_search(breaks.begin(), breaks.end(), stops[i]); };
    auto inside = [&](size_t i, double toward) {
        if (!jumps(i)) return stopPoints[i];
        const double t = std::nextafter(stops[i], toward);
        const MbCartPoint q = point(t);
        keepAt(t, q);
        return q;
    };
    // A search asked only whether the curve comes nearer than enough passes
    // over a piece between stops whose span's controls lie so far beyond
    // enough that the hull of its poles would (visit, above), without its
    // derivatives and poles: most spans of a long curve. The poles lie in
    // the controls' box to their rounding, and PoleRounding's bound taken
    // on the controls (of weights within a factor 2 of each other) many
    // times over bounds that and PoleRounding itself.
    auto beyondEnough = [&](double s, double e) {
        PieceHulls::RoughControls rough;
        if (!(enough > 0.0) || !hulls || basis || bound->distance != 0.0 || !HullResolved(s, e) ||
            !hulls->RoughPoleBox(s, e, rough) || !(rough.heaviest <= 2.0 * rough.lightest))
            return false;
        const double rounding = kPoleRoundings * rough.count * std::numeric_limits<double>::epsilon() *
                                rough.largest / rough.lightest;
        const MbRect& b = rough.box;
        const double away = std::hypot(std::max({b.xmin - p.x, p.x - b.xmax, 0.0}),
                                       std::max({b.ymin - p.y, p.y - b.ymax, 0.0}));
        return away - 64.0 * rounding > enough * (1.0 + kEnoughMargin) * (1.0 + 1e-9);
    };
    // A piece takes the derivatives at its ends from a little inside, and
    // its halves keep them: an offset whose basis stands still at an end
    // while its tangent turns sweeps an arc about the basis's point within
    // that inset, hidden from every probe. Where the offset's tangent at an
    // end (taken a rounding step inside at a break) turns away from the one
    // just inside, the inset is made a piece of its own (a few times over,
    // each inset a billionth of the last), searched like the others. (A
    // curve with its own poles is bounded by them there.)
    auto piece = [&](auto& self, double s, double e, const MbCartPoint& ps, const MbCartPoint& pe, bool sBreak,
                     bool eBreak, int splits) -> void {
        if (beyondEnough(s, e)) return;
        MbVector ds, dm, de;
        const double inset = 1e-9 * (e - s);
        firstDer(s + inset, ds);
        firstDer((s + e) / 2.0, dm);
        firstDer(e - inset, de);
        auto turnsWithin = [&](double end, bool atBreak, double toward, const MbVector& in, double cut) {
            if (!basis || splits <= 0 || !(cut > s && cut < e)) return false;
            MbVector d;
            firstDer(atBreak ? std::nextafter(end, toward) : end, d);
            return !SmallTurn(d, in, cosLimit);
        };
        if (turnsWithin(s, sBreak, e, ds, s + inset)) {
            const double cut = s + inset;
            const MbCartPoint pc = point(cut);
            keepAt(cut, pc);
            self(self, s, cut, ps, pc, sBreak, false, splits - 1);
            self(self, cut, e, pc, pe, false, eBreak, splits - 1);
            return;
        }
        if (turnsWithin(e, eBreak, s, de, e - inset)) {
            const double cut = e - inset;
            const MbCartPoint pc = point(cut);
            keepAt(cut, pc);
            self(self, cut, e, pc, pe, false, eBreak, splits - 1);
            self(self, s, cut, ps, pc, sBreak, false, splits - 1);
            return;
        }
        budget = kNearestHalvingsPerPiece;
        outrunBudget = kOutrunHalvingsPerPiece;
        outerStart = s;
        outerEnd = e;
        visit(visit, s, e, ps, pe, ds, dm, de, kTopDepth);
    };
    for (size_t k = 1; k < stops.size() && !nearEnough; ++k) {
        const double s = stops[k - 1], e = stops[k];
        if (!(e > s)) continue;
        piece(piece, s, e, inside(k - 1, e), inside(k, s), jumps(k - 1), jumps(k), kEndTurnSplits);
    }
    if (nearEnough) return best;
    if (std::isfinite(best) && MovesInAStep(tBest, bestSpeed2)) {
        const double t = tBest;
        walkFrom(t, point(t));
    }
    return best;
}

} // namespace

double CurveProjection(const MbCurve2D& c, const MbCartPoint& p, const std::vector<double>* cuts,
                       const NearestBound* bound) {
    const Range r = RangeOf(c);
    if (!r.Usable() || !std::isfinite(p.x) || !std::isfinite(p.y)) return r.tmin;
    double t = r.tmin;
    Nearest(c, r, p, t, cuts, bound);
    // The seam of a closed curve is named by tmin, where the curve really
    // closes there.
    double folded = t;
    CorrectParamToRange(r.closed, r.tmin, r.tmax, folded);
    if (folded != t) {
        MbCartPoint a, b;
        c._PointOn(t, a);
        c._PointOn(folded, b);
        if (a.DistanceToPoint(b) <= Math::LengthEps) t = folded;
    }
    return t;
}

double CurveDistance(const MbCurve2D& c, const MbCartPoint& p, const std::vector<double>* cuts,
                     const NearestBound* bound) {
    return CurveDistanceBelow(c, p, cuts, bound, 0.0);
}

namespace {

double DistanceBelow(const MbCurve2D& c, const MbCartPoint& p, const std::vector<double>* cuts,
                     const NearestBound* bound, double enough, KeptNearestSearches::Kept* kept) {
    const Range r = RangeOf(c);
    // A point without a place (infinite or not a number) lies infinitely
    // far (no piece would be passed over by a search: each would be halved
    // to the end of its budget).
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return std::numeric_limits<double>::infinity();
    if (!r.Usable()) {
        MbCartPoint q;
        double t = r.tmin;
        c.PointOn(t, q);
        return (p - q).Length();
    }
    double t = r.tmin;
    return std::sqrt(Nearest(c, r, p, t, cuts, bound, enough, kept));
}

} // namespace

double CurveDistanceBelow(const MbCurve2D& c, const MbCartPoint& p, const std::vector<double>* cuts,
                          const NearestBound* bound, double enough) {
    return DistanceBelow(c, p, cuts, bound, enough, nullptr);
}

KeptNearestSearches::KeptNearestSearches(const MbCurve2D* a, const MbCurve2D* b)
    : curves_{a, b != a ? b : nullptr} {}

KeptNearestSearches::~KeptNearestSearches() = default;

KeptNearestSearches::Kept* KeptNearestSearches::Of(const MbCurve2D& c) {
    for (KeptNearestSearches* k = Innermost(); k; k = k->Outer())
        for (int i = 0; i < 2; ++i) {
            if (k->curves_[i] != &c) continue;
            if (!k->kept_[i]) k->kept_[i] = std::make_unique<Kept>();
            return k->kept_[i].get();
        }
    return nullptr;
}

double CurveStretchDistanceBelow(const MbCurve2D& c, const MbCartPoint& p, double a, double b,
                                 const std::vector<double>* cuts, const NearestBound* bound, double enough) {
    const Range r{a, b, false};
    if (!r.Usable() || !std::isfinite(p.x) || !std::isfinite(p.y)) return std::numeric_limits<double>::infinity();
    double t = r.tmin;
    return std::sqrt(Nearest(c, r, p, t, cuts, bound, enough));
}

namespace {

constinit std::atomic<PieceHullsMaker> gPieceHullsMaker{nullptr};

} // namespace

void SetPieceHullsMaker(PieceHullsMaker maker) { gPieceHullsMaker.store(maker); }

bool PolesClearOfCircle(const std::vector<MbHomogeneous>& poles, const MbCartPoint& q, double r,
                        double beyond) {
    double nearest = 0.0, extent = 0.0;
    if (!HullReach(poles, q, nearest, extent)) return false;
    double farthest = 0.0;
    for (const MbHomogeneous& h : poles)
        farthest = std::max(farthest, Norm(MbCartPoint(h.x / h.w, h.y / h.w) - q));
    // The poles within their rounding, and the distances of points of the
    // piece from the centre within theirs.
    const double slack = PoleRounding(poles) + 64.0 * std::numeric_limits<double>::epsilon() *
                                                   (farthest + r + std::fabs(q.x) + std::fabs(q.y));
    if (!std::isfinite(slack) || !std::isfinite(farthest)) return false;
    return nearest - slack > r + beyond || farthest + slack < r - beyond;
}

bool PolesClearOfLine(const std::vector<MbHomogeneous>& poles, const MbCartPoint& o, const MbVector& n,
                      double beyond) {
    if (poles.empty()) return false;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo, size = std::fabs(o.x) + std::fabs(o.y);
    for (const MbHomogeneous& h : poles) {
        if (!(h.w > 0.0)) return false;
        const MbCartPoint p(h.x / h.w, h.y / h.w);
        const double d = n.Dot(p - o);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
        size = std::max(size, std::fabs(p.x) + std::fabs(p.y));
    }
    const double slack = PoleRounding(poles) + 64.0 * std::numeric_limits<double>::epsilon() * size;
    if (!std::isfinite(slack) || !std::isfinite(lo) || !std::isfinite(hi)) return false;
    return lo - slack > beyond || hi + slack < -beyond;
}

std::unique_ptr<PieceHulls> MakePieceHulls(const MbCurve2D& c) {
    const PieceHullsMaker maker = gPieceHullsMaker.load();
    return maker ? maker(c) : nullptr;
}

namespace {

constinit std::atomic<TurnCutsMaker> gTurnCutsMaker{nullptr};

} // namespace

void SetTurnCutsMaker(TurnCutsMaker maker) { gTurnCutsMaker.store(maker); }

std::vector<double> CurveTurnCuts(const MbCurve2D& c) {
    if (c.IsA() == ct_OffsetCurve) return *static_cast<const MbOffsetCurve&>(c).TurnCuts();
    const TurnCutsMaker maker = gTurnCutsMaker.load();
    return maker ? maker(c) : std::vector<double>();
}

double MbCurve2D::PointProjection(const MbCartPoint& p) const { return CurveProjection(*this, p, nullptr); }

double MbCurve2D::DistanceToPoint(const MbCartPoint& p) const { return CurveDistance(*this, p, nullptr); }

double MbCurve2D::DistanceToPointBelow(const MbCartPoint& p, double enough) const {
    // A curve with hulls (a spline's) answers DistanceToPoint by the search
    // its hulls bound: the same search, told where it may stop.
    KeptNearestSearches::Kept* kept = KeptNearestSearches::Of(*this);
    std::unique_ptr<PieceHulls> own;
    if (kept && !kept->hullsMade) {
        kept->hulls = MakePieceHulls(*this);
        kept->hullsMade = true;
    } else if (!kept) {
        own = MakePieceHulls(*this);
    }
    const PieceHulls* hulls = kept ? kept->hulls.get() : own.get();
    if (!hulls) return DistanceToPoint(p);
    const NearestBound bound{nullptr, 0.0, hulls};
    return DistanceBelow(*this, p, &hulls->Cuts(), &bound, enough, kept);
}

double MbCurve2D::StretchDistanceBelow(const MbCartPoint& p, double a, double b, double enough) const {
    const std::unique_ptr<PieceHulls> hulls = MakePieceHulls(*this);
    const NearestBound bound{nullptr, 0.0, hulls.get()};
    return CurveStretchDistanceBelow(*this, p, a, b, hulls ? &hulls->Cuts() : nullptr, hulls ? &bound : nullptr,
                                     enough);
}

namespace {

// The parameters where a linear form of the first derivative vanishes
// (proj(D1) = 0: a tangent of a given direction, a level tangent), found
// along the curve with proj(D2) and proj(D3) as the derivatives.
// An offset or a contour inside its range takes its derivatives in one
// evaluation (each call of its own passes through every level below it,
// offsets of contours of offsets nested deep); the same values as one by one.
template <class Proj, class Found>
void DerivativeRoots(const MbCurve2D& c, Proj proj, Found found) {
    const bool explored = c.IsA() == ct_OffsetCurve || c.IsA() == ct_Contour;
    const bool closed = c.IsClosed();
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    auto derivatives = [&](int from, double t, double& f, double& df) {
        MbVector d[3];
        if (explored && (closed || (t >= tmin && t <= tmax))) {
            double u = t;
            MbCartPoint p;
            c.Explore(u, from + 2, p, d);
        } else {
            c._FirstDer(t, d[0]);
            c._SecondDer(t, d[1]);
            if (from == 1) c._ThirdDer(t, d[2]);
        }
        f = proj(d[from]);
        df = proj(d[from + 1]);
    };
    CurveImplicitRoots(
        c, [&](double t, double& f, double& df) { derivatives(0, t, f, df); },
        [&](double t, double& g, double& dg) { derivatives(1, t, g, dg); }, 0.0,
        [&](double root, bool) { found(root); });
}

} // namespace

// The searches below cut the curve into smooth pieces (every break and knot,
// and halvings of a small turn) and every piece at the roots of their
// function's derivative found inside it: each root of the function lies in
// one bracket and is refined there, however narrow a feature is next to a
// knot, where samples by the deviation step would pass it over.

void MbCurve2D::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    const Range r = RangeOf(*this);
    if (!r.Usable() || !std::isfinite(p.x) || !std::isfinite(p.y)) return;
    UniqueParams unique(params);
    CurveImplicitRoots(
        *this,
        [&](double t, double& f, double& df) {
            MbCartPoint q;
            MbVector d1, d2;
            _PointOn(t, q);
            _FirstDer(t, d1);
            _SecondDer(t, d2);
            f = (q - p).Dot(d1);
            df = d1.Length2() + (q - p).Dot(d2);
        },
        [&](double t, double& g, double& dg) {
            MbCartPoint q;
            MbVector d1, d2, d3;
            _PointOn(t, q);
            _FirstDer(t, d1);
            _SecondDer(t, d2);
            _ThirdDer(t, d3);
            g = d1.Length2() + (q - p).Dot(d2);
            dg = 3.0 * d1.Dot(d2) + (q - p).Dot(d3);
        },
        0.0,
        [&](double root, bool) {
            CorrectCyclicParameter(root);
            unique.Add(root);
        });
}

void MbCurve2D::Isoclinal(const MbVector& v, SArray<double>& params) const {
    const Range r = RangeOf(*this);
    if (!r.Usable() || !std::isfinite(v.x) || !std::isfinite(v.y)) return;
    UniqueParams unique(params);
    DerivativeRoots(
        *this, [&](const MbVector& d) { return v.Cross(d); },
        [&](double root) {
            CorrectCyclicParameter(root);
            unique.Add(root);
        });
}

void PieceIsoclinal(const MbCurve2D& piece, const MbVector& v, SArray<double>& params) {
    piece.Isoclinal(v, params);
    if (!piece.IsStraight()) return;
    const double tmin = piece.GetTMin(), tmax = piece.GetTMax();
    const MbVector chord = PointAt(piece, tmax) - PointAt(piece, tmin);
    // Along v to the rounding of the chord's direction (a zero chord too):
    // its middle, a point of the stretch however the curve built on it
    // takes its ends (an offset jumps at a corner of its basis, where the
    // end of one piece is the start of the next).
    if (!(std::fabs(v.Cross(chord)) <= 1e-12 * v.Length() * chord.Length())) return;
    AddUniqueParam(params, (tmin + tmax) / 2.0);
}

void MbCurve2D::LowestPoint(MbCartPoint& p, double& t) const {
    const Range r = RangeOf(*this);
    t = r.tmin;
    PointOn(t, p);
    if (!r.Usable()) return;
    // The ends and every place where the height stops falling; of equal
    // heights the later wins.
    auto offer = [&](double u) {
        MbCartPoint q;
        _PointOn(u, q);
        if (q.y <= p.y) {
            p = q;
            t = u;
        }
    };
    DerivativeRoots(
        *this, [](const MbVector& d) { return d.y; }, offer);
    offer(r.tmax);
    if (t != r.tmin && t != r.tmax) {
        CorrectCyclicParameter(t);
        PointOn(t, p);
    }
}

// The offset at distance d turns back where the curvature reaches 1 / d:
// the roots of 1 - k d, bracketed on every smooth piece between the extrema
// of the curvature (the roots of its derivative), so a bend sharper than 1 / d
// for less than a deviation step is found with both of its cusps.
void MbCurve2D::OffsetCuspPoint(SArray<double>& params, double d) const {
    const Range r = RangeOf(*this);
    if (r.Usable() && std::isfinite(d) && d != 0.0) {
        auto kder = [&](double t) {
            double u = t;
            return CrvtDer(u);
        };
        const double h = 1e-7 * r.Length();
        UniqueParams unique(params);
        CurveImplicitRoots(
            *this,
            [&](double t, double& f, double& df) {
                double u = t;
                f = 1.0 - Curvature(u) * d;
                df = -kder(t) * d;
            },
            [&](double t, double& g, double& dg) {
                g = -kder(t) * d;
                dg = -(kder(t + h) - kder(t - h)) / (2.0 * h) * d; // a poor one only slows the search
            },
            0.0,
            [&](double root, bool) {
                CorrectCyclicParameter(root);
                // A closed curve's seam is named by its start.
                if (r.closed && root == r.tmax) root = r.tmin;
                unique.Add(root);
            });
    }
    params.Sort(CompareParams);
}

// --- exact gabarit -----------------------------------------------------------

namespace {

// The boxes that hold a spline's spans (between the range's ends and the
// hulls' cuts), each made when a piece of its span is first asked about.
// Only the rough boxes (a span's controls) are used: a box of the span's
// Bezier poles is tighter, but making it for every span that reaches the
// box costs more than the probes it saves on plain curves (a wave of
// order 3 took 7 % longer).
class SpanHullBoxes {
public:
    SpanHullBoxes(const PieceHulls* hulls, double tmin, double tmax) : hulls_(hulls) {
        if (!hulls) return;
        ends_.push_back(tmin);
        ends_.insert(ends_.end(), hulls->Cuts().begin(), hulls->Cuts().end());
        ends_.push_back(tmax);
        spans_.resize(ends_.size() - 1);
    }

    // Whether the piece [a, b] lies in one span held in a box inside box,
    // clear of its sides by far more than the rounding of the points the
    // span's points are sums of (so that no point of the piece, as the
    // curve evaluates it, can widen box).
    bool Inside(double a, double b, const MbRect& box) {
        if (!hulls_) return false;
        const auto next = std::upper_bound(ends_.begin(), ends_.end(), a);
        if (next == ends_.begin() || next == ends_.end() || b > *next) return false;
        Span& span = spans_[size_t(next - ends_.begin()) - 1];
        if (span.rough == kUnknown)
            span.rough = hulls_->RoughBox(*(next - 1), *next, span.box, span.scale) ? kMade : kNone;
        return span.rough == kMade && Clear(span.box, span.scale, box);
    }

private:
    // Relative to the largest coordinate: a span's points are sums of its
    // controls (or quotients of such sums by sums of positive weights),
    // rounded some 1e-15 of their size.
    static constexpr double kMargin = 1e-7;
    enum : char { kUnknown, kNone, kMade };
    struct Span {
        char rough = kUnknown;
        MbRect box;
        double scale = 0.0;
    };

    static bool Clear(const MbRect& inner, double scale, const MbRect& box) {
        const double margin = kMargin * std::max({scale, std::fabs(box.xmin), std::fabs(box.xmax),
                                                  std::fabs(box.ymin), std::fabs(box.ymax)});
        return inner.xmin > box.xmin + margin && inner.xmax < box.xmax - margin && inner.ymin > box.ymin + margin &&
               inner.ymax < box.ymax - margin;
    }

    const PieceHulls* hulls_;
    std::vector<double> ends_;
    std::vector<Span> spans_;
};

} // namespace

void MbCurve2D::CalculateGabarit(MbRect& rect) const {
    rect.SetEmpty();
    const Range r = RangeOf(*this);
    MbCartPoint p;
    if (!r.Usable()) {
        if (std::isfinite(r.tmin)) {
            _PointOn(r.tmin, p);
            rect.Include(p);
        }
        return;
    }
    // Every piece between breaks, knots and steps of a small turn holds each
    // extremum of x or y as a sign change of that derivative, looked for just
    // inside the piece's ends (so that a corner's derivative from the other
    // side does not count) and at its quarter points. A spline's knots where
    // no derivative jumps are stops too: the probes of a piece over several
    // spans may all turn alike while a span between them swings far out and
    // back (a rational span of a large weight), and the box missed it.
    const std::unique_ptr<PieceHulls> hulls = MakePieceHulls(*this);
    std::vector<double> nodes = SmoothNodes(*this, r, r.tmin, r.tmax, kGabaritAngle, hulls ? &hulls->Cuts() : nullptr);
    // A curve built on others may jump a few rounding steps beside a break
    // or an end instead of at it (SidesOfJumpBeside): there a piece's end is
    // looked at a little inside too.
    std::vector<double> breaks;
    if (EvaluationLevels(*this) > 1) {
        BreakStops(*this, r.tmin, r.tmax, nullptr, &breaks);
        std::sort(breaks.begin(), breaks.end());
    }
    // It also jumps inside what its breaks show as one smooth piece, past the
    // cusps of the offsets it is built on (CurveTurnCuts), where a piece may
    // reach farthest just before the jump: those are ends of pieces too.
    // About such a cusp the level's speed falls below LengthEps, where the
    // levels above take its derivative for their own, so that they jump
    // there again, out and back, up to the width of that band beside the cut:
    // the jump nearest the piece is looked for from its quarter point.
    std::vector<double> turns = CurveTurnCuts(*this);
    std::erase_if(turns, [&](double t) { return !(t > r.tmin && t < r.tmax); });
    for (std::vector<double>* into : {&nodes, &breaks}) {
        if (turns.empty()) break;
        const size_t had = into->size();
        into->insert(into->end(), turns.begin(), turns.end());
        std::inplace_merge(into->begin(), into->begin() + std::ptrdiff_t(had), into->end());
        into->erase(std::unique(into->begin(), into->end()), into->end());
    }
    auto mayJumpBeside = [&](double t) {
        return !breaks.empty() &&
               (t == r.tmin || t == r.tmax || std::binary_search(breaks.begin(), breaks.end(), t));
    };
    std::vector<MbCartPoint> at(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        _PointOn(nodes[i], at[i]);
        rect.Include(at[i]);
    }
    // A piece within a spline's span whose hull lies inside the box so far
    // cannot widen it: its probes and extrema are passed over.
    SpanHullBoxes spanHulls(breaks.empty() ? hulls.get() : nullptr, r.tmin, r.tmax);
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        const double a = nodes[i], b = nodes[i + 1], inset = 1e-9 * (b - a);
        if (spanHulls.Inside(a, b, rect)) continue;
        const double h = b - a;
        const double probes[5] = {a + inset, a + h / 4.0, a + h / 2.0, b - h / 4.0, b - inset};
        MbVector d[5], dd[5];
        for (int j = 0; j < 5; ++j) {
            _FirstDer(probes[j], d[j]);
            _SecondDer(probes[j], dd[j]);
        }
        // A curve may jump at a break (the offset of a corner): the piece's
        // ends are taken from inside too.
        for (const int end : {0, 4}) {
            const double node = end == 0 ? a : b, t = std::nextafter(node, end == 0 ? b : a);
            _PointOn(t, p);
            rect.Include(p);
            if (!mayJumpBeside(node)) continue;
            MbCartPoint q;
            _PointOn(probes[end], q);
            rect.Include(q);
            SidesOfJumpBeside(*this, t, p, probes[end], q, Norm(d[end]),
                              [&](const MbCartPoint& side) { rect.Include(side); });
            if (!std::binary_search(turns.begin(), turns.end(), node)) continue;
            const int quarter = end == 0 ? 1 : 3;
            _PointOn(probes[quarter], q);
            SidesOfJumpBeside(*this, t, p, probes[quarter], q, Norm(d[quarter]),
                              [&](const MbCartPoint& side) { rect.Include(side); });
        }
        // A piece whose speeds promise no motion the doubles can show, and
        // whose points at its ends and middle show none either, stands at a
        // point: the signs of its derivatives are rounding (a curve of huge
        // and tiny weights), and their roots would be that point again.
        if (PromisedArc(d[0], d[1], d[2], d[3], d[4], h) <= CoordinateRounding(at[i], at[i])) {
            _PointOn(probes[2], p);
            if (Norm(at[i + 1] - at[i]) <= CoordinateRounding(at[i], at[i + 1]) &&
                Norm(p - at[i]) <= CoordinateRounding(at[i], p))
                continue;
        }
        for (int c = 0; c < 2; ++c) {
            auto coord = [c](const MbVector& v) { return c == 0 ? v.x : v.y; };
            auto fn = [&](double t, double& f, double& df) {
                MbVector d1, d2;
                _FirstDer(t, d1);
                _SecondDer(t, d2);
                f = coord(d1);
                df = coord(d2);
            };
            for (int j = 0; j < 4; ++j) {
                const double f0 = coord(d[j]), f1 = coord(d[j + 1]);
                if (f0 * f1 < 0.0) {
                    _PointOn(BracketedRoot(probes[j], probes[j + 1], f0, fn), p);
                    rect.Include(p);
                } else if (f1 == 0.0 && j < 3) {
                    // A level tangent at the probe itself (a symmetric
                    // piece's middle) is no sign change between probes.
                    _PointOn(probes[j + 1], p);
                    rect.Include(p);
                } else {
                    // Or two close together between the probes (an offset's
                    // turn and cusp right after its start).
                    DippingRoots(probes[j], probes[j + 1], f0, f1, coord(dd[j]), coord(dd[j + 1]), fn,
                                 [&](double t) {
                                     _PointOn(t, p);
                                     rect.Include(p);
                                 });
                }
            }
        }
    }
}
