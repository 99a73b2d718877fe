#include "geometry/contours/common_stretch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/math_tolerances.h"

namespace {

// The steps of a walk along a stretch: at most a 64th of it, halved where
// the foot is not found within the tolerance from the last one (down to a
// 2^16th of the stretch), doubled again after each step taken; at most
// kWalkBudget evaluations of the foot in all.
constexpr int kCommonWalkSteps = 64;
constexpr int kWalkHalvings = 10;
constexpr int kWalkBudget = 4096;

// A stretch is common to the curves where they lie within this part of the
// tolerance of each other all along it (one geometry, to rounding) over at
// least kShortStretch of the pair's size, or within the tolerance over at
// least kLongStretch of it. Shorter, it is a touch: curves that part as
// the square of the distance (or a higher power) stay within the tolerance
// over a short stretch about it, and may meet an end of each there.
constexpr double kCoincident = 1e-3;
constexpr double kShortStretch = 1e-3;
constexpr double kLongStretch = 1e-2;
// The whole of one curve on the other to within kCoincident of the
// tolerance is a common stretch from kWholeStretch of the size: a curve
// whose bend parts from the other's (as the square of the way) keeps that
// close over a few millionths of the size at most.
constexpr double kWholeStretch = 1e-5;

// A parameter of o to look for a foot from: w itself within o's range; past
// an end of an open o, that end; a closed o's point at w, a whole number of
// periods back into its range (a piece of a closed curve cut across its
// seam runs on in parameter where the curve starts again).
double StartOn(const MbCurve2D& o, double w) {
    const double tmin = o.GetTMin(), tmax = o.GetTMax(), period = tmax - tmin;
    if (w >= tmin && w <= tmax) return w;
    if (!o.IsClosed() || !(period > 0.0) || !std::isfinite(period) || !std::isfinite(w))
        return std::clamp(w, tmin, tmax);
    return std::clamp(w - period * std::floor((w - tmin) / period), tmin, tmax);
}

// Whether every point of c from its parameter s0 to s1 lies within tol of
// o, walked in the steps above with the foot on o carried along from u
// (each looked for from the last one moved on by the last step, else as
// below); u is set to the foot of c's point at s1, worst raised to the
// largest distance of a point of the walk from o, reach set to the last
// parameter of c the walk got to.
bool WalkWithinOf(const MbCurve2D& c, double s0, double s1, const MbCurve2D& o, double& u, double tol,
                  double& worst, double& reach) {
    reach = s0;
    if (!std::isfinite(s0) || !std::isfinite(s1)) return false;
    if (s0 == s1) return true;
    const double longest = (s1 - s0) / kCommonWalkSteps, shortest = longest / double(1 << kWalkHalvings);
    double s = s0, h = longest, last = u, taken = 0.0;
    int budget = kWalkBudget;
    while (s != s1) {
        if (--budget < 0) return false;
        const double next = std::fabs(s1 - s) <= std::fabs(h) * 1.000001 ? s1 : s + h;
        const MbCartPoint p = PointAt(c, next);
        // The foot moved on in proportion to the last step taken.
        double v = taken != 0.0 ? u + (u - last) * ((next - s) / taken) : u;
        v = std::clamp(v, o.GetTMin(), o.GetTMax());
        double from = v;
        MbCartPoint foot = LocalFoot(o, p, v);
        // Else from the last foot, else from c's own parameter (curves of
        // one parametrisation; Newton's steps from a foot across a corner of
        // o, the other leg's, may not pass the corner). Where two of those
        // come to one foot beyond tol, c has parted from o there: a shorter
        // step would not bring it back.
        MbCartPoint first = foot;
        bool parted = false;
        for (const double w : {u, next}) {
            if (p.DistanceToPoint(foot) <= tol) break;
            const double start = std::clamp(w, o.GetTMin(), o.GetTMax());
            if (start == from) continue;
            v = from = start;
            foot = LocalFoot(o, p, v);
            if ((parted = !(p.DistanceToPoint(foot) <= tol) && foot.DistanceToPoint(first) <= tol)) break;
            first = foot;
        }
        if (parted) return false;
        if (!(p.DistanceToPoint(foot) <= tol)) {
            if (std::fabs(h) <= std::fabs(shortest)) return false;
            h *= 0.5;
            continue;
        }
        worst = std::max(worst, p.DistanceToPoint(foot));
        last = u;
        u = v;
        taken = next - s;
        s = reach = next;
        if (std::fabs(h) < std::fabs(longest)) h *= 2.0;
    }
    return true;
}

// A place on both curves: the first curve's parameter and the second's.
struct StretchPlace {
    double t1, t2;
};

// The distance from c's point at s to o: to the nearer of the feet looked
// for from u (the foot carried along) and from s (curves of one
// parametrisation); u is set to that foot.
double GapAt(const MbCurve2D& c, const MbCurve2D& o, double s, double& u) {
    const MbCartPoint p = PointAt(c, s);
    double best = std::numeric_limits<double>::infinity(), at = u;
    for (const double w : {u, s}) {
        double v = StartOn(o, w);
        const double d = p.DistanceToPoint(LocalFoot(o, p, v));
        if (d < best) {
            best = d;
            at = v;
        }
    }
    u = at;
    return best;
}

// The length of c along its parameters from lo to hi, as far as it tells
// whether that reaches enough: the chord between the ends where that does,
// else the polygon of a 16th of the parameters each (a stretch that turns
// back towards its start, a loop, is as long as its way along the curve).
double StretchLength(const MbCurve2D& c, double lo, double hi, double enough) {
    MbCartPoint last = PointAt(c, lo);
    const double chord = last.DistanceToPoint(PointAt(c, hi));
    if (chord >= enough) return chord;
    constexpr int kPieces = 16;
    double length = 0.0;
    for (int i = 1; i <= kPieces; ++i) {
        const MbCartPoint p = PointAt(c, i == kPieces ? hi : lo + (hi - lo) * (double(i) / kPieces));
        length += last.DistanceToPoint(p);
        last = p;
    }
    return std::max(length, chord);
}

// The breaks and knots of the curves of one pair (CurveBreakParams), found
// once for all the walks from the pair's records: a spline measures its
// derivatives at every knot for them. So are the lists the walks go
// through: a curve's breaks with an end of it, ascending, and the places
// another curve may be parted from at (its breaks, and its ends where it
// is open) with its points there.
class PairBreaks {
public:
    struct Place {
        double t;
        MbCartPoint p;
    };

    const std::vector<double>& Of(const MbCurve2D& c) { return Find(c).params; }

    const std::vector<double>& WithEnd(const MbCurve2D& c, double end) {
        Known& k = Find(c);
        const uint64_t key = std::bit_cast<uint64_t>(end);
        for (Ended& e : k.ended)
            if (e.given && e.key == key) return e.params;
        Ended& e = k.ended[k.ended[0].given ? 1 : 0];
        e.given = true;
        e.key = key;
        e.params = k.params;
        e.params.push_back(end);
        std::sort(e.params.begin(), e.params.end());
        return e.params;
    }

    const std::vector<Place>& PlacesOf(const MbCurve2D& o) {
        Known& k = Find(o);
        if (!k.placed) {
            std::vector<double> at = k.params;
            if (!o.IsClosed()) at.insert(at.end(), {o.GetTMin(), o.GetTMax()});
            for (const double t : at) k.places.push_back({t, PointAt(o, t)});
            k.placed = true;
        }
        return k.places;
    }

private:
    struct Ended {
        bool given = false;
        uint64_t key = 0;
        std::vector<double> params;
    };
    struct Known {
        const MbCurve2D* curve = nullptr;
        std::vector<double> params;
        Ended ended[2];
        bool placed = false;
        std::vector<Place> places;
    };

    Known& Find(const MbCurve2D& c) {
        for (Known& k : known_)
            if (k.curve == &c) return k;
        Known& k = known_[known_[0].curve ? 1 : 0];
        k = Known{};
        k.curve = &c;
        k.params = CurveBreakParams(c);
        return k;
    }

    Known known_[2];
};

// The place between at and n (going the way dir along c) where c parts
// from o: the farthest break or end of o there up to which the curves lie
// within fine of each other (within, from at), else at.
template <class Within>
StretchPlace PartInPiece(const MbCurve2D& c, const MbCurve2D& o, const StretchPlace& at, double n, int dir,
                         double fine, PairBreaks& known, Within&& within) {
    const MbCartPoint p = PointAt(c, at.t1);
    const double chord = StretchLength(c, std::min(at.t1, n), std::max(at.t1, n), HUGE_VAL) + fine;
    StretchPlace farthest = at;
    for (const auto& [t, q] : known.PlacesOf(o)) {
        if (o.IsClosed() && (t == o.GetTMin() || t == o.GetTMax())) continue; // the seam
        if (!(q.DistanceToPoint(p) <= chord)) continue;
        // A break of o at the piece's start: the place on o exactly.
        if (farthest.t1 == at.t1 && q.DistanceToPoint(p) <= fine) farthest.t2 = t;
        // Its place on c in the piece, looked for from the piece's ends and
        // middle (a piece that loops leads Newton's steps astray).
        for (const double start : {at.t1, 0.5 * (at.t1 + n), n}) {
            double x = start;
            if (!(LocalFoot(c, q, x).DistanceToPoint(q) <= fine)) continue;
            // Beyond the farthest place yet (by more than fine: not the
            // same place met again by Newton's steps), inside the piece.
            if (!((x - farthest.t1) * dir > 0.0) || !((n - x) * dir > 0.0) ||
                !(PointAt(c, farthest.t1).DistanceToPoint(q) > fine))
                continue;
            double y = at.t2;
            if (within(at.t1, x, y)) farthest = {x, t};
        }
    }
    return farthest;
}

// Where c parts from o going the way dir from the record's parameter
// `from` (its foot on o u), the two of one geometry there (within fine,
// the rounding of their size): curves of one geometry over a stretch part
// only where one of them is no longer that geometry, at a break or knot of
// either. c's smooth pieces (CurveSmoothNodes) are gone through from the
// record while the curves lie within fine of each other at the quarters of
// a piece and at its end (the foot carried along); in the first piece
// where they do not, they part at the last break of c passed, or farther
// at a break or end of o up to which they lie within fine (PartInPiece). A narrow bump of a curve moves the poles of a
// piece, and is seen at its quarters however a walk in steps passes over
// it. False where the curves are not within fine at the record.
bool PartingPlace(const MbCurve2D& c, const MbCurve2D& o, double from, double u, int dir, double fine,
                  PairBreaks& known, StretchPlace& at) {
    double v = u;
    if (!(GapAt(c, o, from, v) <= fine)) return false;
    const double end = dir < 0 ? c.GetTMin() : c.GetTMax();
    auto within = [&](double s0, double s1, double& w) {
        for (const double f : {0.25, 0.5, 0.75, 1.0})
            if (!(GapAt(c, o, s0 + (s1 - s0) * f, w) <= fine)) return false;
        return true;
    };
    // The places the curves may part at on c: its breaks and knots, and its
    // end. A curve that leaves the other along its tangent stays within
    // fine a little past such a place; a record there is not the place.
    const std::vector<double>& breaks = known.WithEnd(c, end);
    auto isBreak = [&](double t) { return std::binary_search(breaks.begin(), breaks.end(), t); };
    at = {from, v};
    double width = (c.GetTMax() - c.GetTMin()) / kCommonWalkSteps;
    double nearest = width;
    for (const double b : breaks) {
        double w = v, x = v;
        if ((from - b) * dir > 0.0 && std::fabs(from - b) <= nearest && GapAt(c, o, b, w) <= fine &&
            within(b, from, x = w)) {
            nearest = std::fabs(from - b);
            at = {b, w};
        }
    }
    // c's smooth pieces in windows from the record, a 64th of c's range
    // first, each twice the last: about a touch, the pieces beside it alone.
    StretchPlace reached = at;
    for (double start = from; start != end; width *= 2.0) {
        const double stop = std::fabs(end - start) <= width ? end : start + dir * width;
        std::vector<double> nodes =
            CurveSmoothNodes(c, std::min(start, stop), std::max(start, stop), Math::deviateSag, known.Of(c));
        if (nodes.empty()) nodes.push_back(stop); // CurveSmoothNodes holds both ends
        if (dir < 0) std::reverse(nodes.begin(), nodes.end());
        for (const double n : nodes) {
            if (!((n - reached.t1) * dir > 0.0)) continue;
            double w = reached.t2;
            if (!within(reached.t1, n, w)) {
                at = PartInPiece(c, o, at, n, dir, fine, known, within);
                return true;
            }
            reached = {n, w};
            if (isBreak(n)) at = reached;
        }
        start = stop;
    }
    at = reached;
    return true;
}

// The end of the common stretch of c1 and c2 from the record r, going
// along c1 in the direction dir: the end of c1 that way, where c2 holds
// c1's points all along to it, or the end of c2 that way, where c1 holds
// c2's points; the nearer along c1 where both do. Where neither does, the
// place where the curves part (PartingPlace; parted set); false where
// there is none. A closed c2 has no end: c1 is walked along it across its
// seam. worst is set to the largest distance between the curves along the
// way to an end.
bool CommonStretchEnd(const MbCurve2D& c1, const MbCurve2D& c2, const MbCrossPoint& r, int dir, double tol,
                      PairBreaks& known, StretchPlace& end, double& worst, bool& parted, double& reach) {
    bool found = false;
    const double e1 = dir < 0 ? c1.GetTMin() : c1.GetTMax();
    double u = r.t2, gap = 0.0, reached = 0.0;
    const bool walked = WalkWithinOf(c1, r.t1, e1, c2, u, tol, gap, reach);
    if (walked) {
        end = {e1, u};
        worst = gap;
        found = true;
    }
    // Either end of c2 (which way c2 runs along c1 is not told at a corner
    // by the derivatives there), where it lies that way along c1; a record
    // at an end of c2 from which c2 runs the other way along c1 is c2's end
    // this way.
    for (const double e2 : {c2.GetTMin(), c2.GetTMax()}) {
        double v = r.t1;
        gap = 0.0;
        if (c2.IsClosed() || r.t2 == e2 || !WalkWithinOf(c2, r.t2, e2, c1, v, tol, gap, reached)) continue;
        StretchPlace at{v, e2};
        if (!((v - r.t1) * dir > 0.0)) {
            const double other = e2 == c2.GetTMin() ? c2.GetTMax() : c2.GetTMin();
            if (!((v - r.t1) * dir < 0.0) || r.t2 != other) continue;
            at = {r.t1, r.t2};
            gap = 0.0;
        }
        // Ends of both curves at one point (within tol) are both ends.
        if (found && end.t1 == e1 && at.t2 == e2 && PointAt(c1, e1).DistanceToPoint(PointAt(c2, e2)) <= tol) {
            end.t2 = e2;
            worst = std::max(worst, gap);
            continue;
        }
        if (found && !(std::fabs(at.t1 - r.t1) < std::fabs(end.t1 - r.t1))) continue;
        end = at;
        worst = gap;
        found = true;
    }
    parted = false;
    StretchPlace part{};
    if (found || !PartingPlace(c1, c2, r.t1, r.t2, dir, kCoincident * tol, known, part)) return found;
    end = part;
    parted = true;
    return true;
}

// The nearest to p of the feet on o that Newton's steps come to from the
// starts (each carried on while its steps bring it nearer), where nearer
// than the gap of foot, whose parameter v is; foot and v are set to it.
// The distance from p to foot is returned.
double NearerFoot(const MbCurve2D& o, const MbCartPoint& p, std::initializer_list<double> starts, double& v,
                  MbCartPoint& foot) {
    double gap = p.DistanceToPoint(foot);
    for (const double start : starts) {
        double w = StartOn(o, start);
        MbCartPoint f = LocalFoot(o, p, w);
        double d = p.DistanceToPoint(f);
        for (int round = 0; round < 8; ++round) {
            double x = w;
            const MbCartPoint g = LocalFoot(o, p, x);
            const double e = p.DistanceToPoint(g);
            if (!(e < d)) break;
            w = x;
            f = g;
            d = e;
        }
        if (d < gap) {
            gap = d;
            v = w;
            foot = f;
        }
    }
    return gap;
}

// Whether c1 runs along c2 from lo to hi without crossing it: at every
// 64th of the stretch and at the quarters between the records' places
// `along` on it, c1's point lies within tol of c2, and the side of c2 it
// lies on does not change where it is farther than `fine` (the rounding of
// the pair's size) from it. A curve that wavers about the other crosses it
// at each change of side, however shallow its bumps: a walk in steps may
// pass over the bumps beyond the tolerance, the sides between the records
// of its crossings do not. Where sides is given, a change of side does not
// end the walk: every place whose side is told is added to it, the first
// curve of the pair's parameter there (c1's own where first is set, else
// the foot's on c2) with the side, and false is given only where c1 leaves
// c2's tolerance.
using SidesAlong = std::vector<std::pair<double, int>>;
bool CoincideAlong(const MbCurve2D& c1, const MbCurve2D& c2, const StretchPlace& lo, const StretchPlace& hi,
                   std::vector<double>& along, double tol, double fine, PairBreaks& known,
                   SidesAlong* sides = nullptr, bool first = true) {
    const double span = hi.t1 - lo.t1;
    const size_t records = along.size();
    for (size_t k = 1; k < records; ++k)
        for (const double f : {0.25, 0.5, 0.75})
            along.push_back(along[k - 1] + (along[k] - along[k - 1]) * f);
    for (int i = 0; i <= kCommonWalkSteps; ++i)
        along.push_back(lo.t1 + span * (double(i) / kCommonWalkSteps));
    // And at c1's own knots, breaks and the middles between them: a bump
    // of one pole lies within a few knots of it, however narrow, where no
    // record of the pair nor any 64th of the stretch may lie.
    const std::vector<double> nodes = CurveSmoothNodes(c1, lo.t1, hi.t1, Math::deviateSag, known.Of(c1));
    for (size_t k = 0; k < nodes.size(); ++k) {
        along.push_back(nodes[k]);
        if (k > 0) along.push_back(0.5 * (nodes[k - 1] + nodes[k]));
    }
    std::sort(along.begin(), along.end());
    double u = lo.t2, last = lo.t2, lastS = lo.t1, taken = 0.0;
    int side = 0;
    for (const double s : along) {
        if (!(s >= lo.t1 && s <= hi.t1)) continue;
        const MbCartPoint p = PointAt(c1, s);
        // The foot carried along as in the walk, else from the place in
        // proportion between the ends, else from the last one, else from
        // c1's own parameter (a piece of c2: the feet carried along may
        // pass to another arm where c2 crosses itself).
        const double ahead = taken != 0.0 ? u + (u - last) * ((s - lastS) / taken) : u;
        const double share = span > 0.0 ? (s - lo.t1) / span : 0.0;
        double v = 0.0;
        MbCartPoint foot;
        bool near = false;
        for (const double w : {ahead, lo.t2 + (hi.t2 - lo.t2) * share, u, s}) {
            v = StartOn(c2, w);
            foot = LocalFoot(c2, p, v);
            if ((near = p.DistanceToPoint(foot) <= tol)) break;
        }
        if (!near) return false;
        double gap = p.DistanceToPoint(foot);
        // A foot farther than the rounding may be one Newton's few steps
        // left short of the true foot (a curve that speeds up and slows
        // down along it): the side is told by the nearest foot found going
        // on from it and from c1's own place (curves of one parametrisation).
        if (gap > fine) gap = NearerFoot(c2, p, {v, s}, v, foot);
        if (gap > fine) {
            const double cross = FirstDerAt(c2, v).Cross(p - foot);
            const int now = cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
            if (now != 0 && side != 0 && now != side && !sides) return false;
            if (now != 0) side = now;
            if (now != 0 && sides) sides->push_back({first ? s : v, now});
        }
        if (s != lastS) {
            last = u;
            taken = s - lastS;
            lastS = s;
        }
        u = v;
    }
    return true;
}

MbCrossPoint CommonEndRecord(const MbCrossPoint& r, const StretchPlace& at, unsigned char state) {
    MbCrossPoint e = r;
    e.t1 = at.t1;
    e.t2 = at.t2;
    e.p = Midway(PointAt(*r.curve1, at.t1), PointAt(*r.curve2, at.t2));
    e.state = state;
    return e;
}

// Whether the curves of the record r run along each other there, or a
// little to either side of it: at a corner of either, whose derivative
// there is one leg's, the legs of curves that lie within tol of each other
// meet within 64 tol of the record (where the corner turns by more than
// RunAlong's angle).
bool RunsAlongAt(const MbCurve2D& c1, const MbCurve2D& c2, const MbCrossPoint& r, double tol) {
    const MbVector d1 = FirstDerAt(c1, r.t1), d2 = FirstDerAt(c2, r.t2);
    if (RunAlong(d1, d2)) return true;
    const double l1 = d1.Length(), l2 = d2.Length();
    if (!(l1 > 0.0) || !(l2 > 0.0)) return false;
    const double h1 = std::max(1e-9 * (c1.GetTMax() - c1.GetTMin()), 64.0 * tol / l1),
                 h2 = std::max(1e-9 * (c2.GetTMax() - c2.GetTMin()), 64.0 * tol / l2);
    const MbVector e1[2] = {FirstDerAt(c1, r.t1 - h1), FirstDerAt(c1, r.t1 + h1)},
                   e2[2] = {FirstDerAt(c2, r.t2 - h2), FirstDerAt(c2, r.t2 + h2)};
    // Along a straight leg the derivatives beside the record are its own:
    // that pair was told above.
    auto same = [](const MbVector& u, const MbVector& v) { return u.x == v.x && u.y == v.y; };
    for (const MbVector& a : e1)
        for (const MbVector& b : e2)
            if (!(same(a, d1) && same(b, d2)) && RunAlong(a, b)) return true;
    return false;
}

// Whether the curve a lies within fine of the curve b all along: its points
// at its own knots, breaks, the middles between them and every 64th of its
// range.
bool WholeWithin(const MbCurve2D& a, const MbCurve2D& b, double fine) {
    const double lo = a.GetTMin(), hi = a.GetTMax();
    std::vector<double> at = CurveSmoothNodes(a, lo, hi, Math::deviateSag);
    if (at.empty()) return false;
    const size_t nodes = at.size();
    for (size_t k = 1; k < nodes; ++k) at.push_back(0.5 * (at[k - 1] + at[k]));
    for (int i = 0; i < kCommonWalkSteps; ++i) at.push_back(lo + (hi - lo) * (double(i) / kCommonWalkSteps));
    for (const double t : at) {
        const MbCartPoint p = PointAt(a, t);
        if (b.DistanceToPointBelow(p, fine) <= fine) continue;
        // The search's distance is the rounding of its own steps: the foot
        // it comes near is polished by Newton's steps, and one is looked
        // for from a's own parameter too (curves of one parametrisation,
        // where the search's foot may lie beside a place the curve hardly
        // moves).
        double v = b.PointProjection(p);
        MbCartPoint foot = PointAt(b, v);
        if (!(NearerFoot(b, p, {v, t}, v, foot) <= fine)) return false;
    }
    return true;
}

// A pair of which one curve is closed, of one geometry where they meet (to
// the rounding of their size, fine): an open curve that lies on a closed
// one all along meets it in the stretch from its start to its end (across
// the seam of the closed one, where it passes it), given by its two ends,
// one point where those meet (it goes all around); two closed curves that
// lie on each other all around meet in a stretch that begins and ends at
// the first one's seam. The records [from, end) are replaced by those;
// false where the curves do not lie on each other so (nothing changed).
bool JoinAroundClosed(SArray<MbCrossPoint>& result, uint32_t from, double fine, double tol) {
    const MbCurve2D& c1 = *result[from].curve1;
    const MbCurve2D& c2 = *result[from].curve2;
    const bool bothClosed = c1.IsClosed() && c2.IsClosed();
    // The curve whose ends are the stretch's: the open one, else the first.
    const bool onFirst = bothClosed || !c1.IsClosed();
    const MbCurve2D& own = onFirst ? c1 : c2;
    const MbCurve2D& other = onFirst ? c2 : c1;
    if (!WholeWithin(own, other, fine) || (bothClosed && !WholeWithin(other, own, fine))) return false;
    MbCrossPoint ends[2];
    int count = 0;
    for (const double t : {own.GetTMin(), own.GetTMax()}) {
        const MbCartPoint p = PointAt(own, t);
        if (count > 0 && ends[0].p.DistanceToPoint(p) <= tol) continue;
        const double u = other.PointProjection(p);
        MbCrossPoint& e = ends[count++];
        e = result[from];
        e.t1 = onFirst ? t : u;
        e.t2 = onFirst ? u : t;
        e.p = Midway(p, PointAt(other, u));
        e.state = 1;
    }
    while (result.Count() > from) result.RemoveAt(result.Count() - 1);
    for (int k = 0; k < count; ++k) result.Add(ends[k]);
    return true;
}

// The largest distance of c's points from o between the places lo and hi
// of the two: at every 64th of the way, the foot carried along. The walk
// stops at the first distance past limit (the distance is then that one).
double WorstGap(const MbCurve2D& c, const MbCurve2D& o, const StretchPlace& lo, const StretchPlace& hi,
                double limit) {
    double worst = 0.0, u = lo.t2;
    for (int i = 0; i <= kCommonWalkSteps && !(worst > limit); ++i) {
        const double s =
            i == kCommonWalkSteps ? hi.t1 : lo.t1 + (hi.t1 - lo.t1) * (double(i) / kCommonWalkSteps);
        worst = std::max(worst, GapAt(c, o, s, u));
    }
    return worst;
}

// Whether the sides told along a walk change from one place to the next.
bool ChangesSide(const SidesAlong& sides) {
    for (size_t i = 1; i < sides.size(); ++i)
        if (sides[i].second != sides[i - 1].second) return true;
    return false;
}

// Whether the walks along a stretch refused for a change of side (their
// sides told, c's parameters) show c on one side of the other curve about
// the record r: its parameter t1 between two places of the first walk told
// the same side, and no two places of either walk told different sides
// about it (its parameter between them, or either within reach of its
// point: the walks tell a change of side at a loop of one curve over a
// tight turn of the other a little beside the crossing found there).
bool OneSideAbout(const MbCurve2D& c, const std::array<SidesAlong, 2>& told, const MbCrossPoint& r,
                  double reach) {
    bool between = false;
    for (int way = 0; way < 2; ++way) {
        const SidesAlong& x = told[way];
        for (size_t i = 1; i < x.size(); ++i) {
            const double a = std::min(x[i - 1].first, x[i].first), b = std::max(x[i - 1].first, x[i].first);
            const bool in = r.t1 >= a && r.t1 <= b;
            if (x[i].second == x[i - 1].second) {
                between = between || (in && way == 0);
                continue;
            }
            if (in || PointAt(c, a).DistanceToPoint(r.p) <= reach ||
                PointAt(c, b).DistanceToPoint(r.p) <= reach)
                return false;
        }
    }
    return between;
}

// Whether c's points stay within tol of o from the place lo to the place
// hi of the two, all on one side of o: at every 64th of the way (the foot
// carried along), the sides of those that part from o by more than fine.
bool OneSideWithin(const MbCurve2D& c, const MbCurve2D& o, const StretchPlace& lo, const StretchPlace& hi,
                   double tol, double fine) {
    double u = lo.t2;
    int side = 0;
    for (int i = 0; i <= kCommonWalkSteps; ++i) {
        const double s =
            i == kCommonWalkSteps ? hi.t1 : lo.t1 + (hi.t1 - lo.t1) * (double(i) / kCommonWalkSteps);
        const double gap = GapAt(c, o, s, u);
        if (!(gap <= tol)) return false;
        if (!(gap > fine)) continue;
        const int here = SideOfTangent(FirstDerAt(o, u), PointAt(c, s) - PointAt(o, u));
        if (here == 0 || (side != 0 && here != side)) return false;
        side = here;
    }
    return true;
}

// What the walk from a record finds: no common stretch (a touch, curves
// that run apart), one along which a curve crosses the other (found, and
// not walked from again), or a common stretch; contact where the curves
// lie on each other to the rounding about the record, from where they part
// one way to where they part the other, over less than a common stretch
// (one touch: the curves bend alike there).
enum class WalkFound { none, refused, found, contact };

// The rule that tells whether curves coincide about a record, over a
// stretch and not in a touch, and where: a walks along b (b may be closed,
// a is then open) from r (t1 on a, t2 on b), where they run along each
// other there, both ways out to an end of either curve or to where they
// part (CommonStretchEnd). The stretch is common where the curves lie
// within kCoincident of tol all along it over kShortStretch of the pair's
// size (kWholeStretch where it is the whole of either), or within tol over
// kLongStretch of it, and neither crosses the other along it (CoincideAlong
// both ways, at the places of the pair's records on it too: gather(lo, hi,
// along, along2) gives a's and b's parameters of those whose a's
// parameters lie in [lo, hi]). extent() gives the pair's size. lo and hi
// are set to the stretch's ends, a's parameters ascending. Where the walk
// finds no end one way (0 towards a's start, 1 towards its end), failedWay
// is set to that way and reach to the last parameter of a it got to.
// Where the stretch is refused for a change of side alone (the curves
// within tol all along it), told holds the sides of each way's walk
// (CoincideAlong's sides, a's parameters), else nothing.
template <class Extent, class Gather>
WalkFound StretchAbout(const MbCurve2D& a, const MbCurve2D& b, const MbCrossPoint& r, double tol,
                       PairBreaks& known, Extent&& extent, Gather&& gather, StretchPlace& lo,
                       StretchPlace& hi, int& failedWay, double& reach, std::array<SidesAlong, 2>& told) {
    for (SidesAlong& t : told) t.clear();
    if (!RunsAlongAt(a, b, r, tol)) return WalkFound::none;
    double worstLo = 0.0, worstHi = 0.0;
    bool partedLo = false, partedHi = false;
    if (!CommonStretchEnd(a, b, r, -1, tol, known, lo, worstLo, partedLo, reach)) {
        failedWay = 0;
        return WalkFound::none;
    }
    if (!CommonStretchEnd(a, b, r, 1, tol, known, hi, worstHi, partedHi, reach)) {
        failedWay = 1;
        return WalkFound::none;
    }
    if (!(hi.t1 > lo.t1)) return WalkFound::none;
    const bool whole =
        (lo.t1 == a.GetTMin() && hi.t1 == a.GetTMax()) ||
        (!b.IsClosed() && std::min(lo.t2, hi.t2) == b.GetTMin() && std::max(lo.t2, hi.t2) == b.GetTMax());
    const double size = extent(), shortest = whole ? kWholeStretch : kShortStretch;
    if (!(StretchLength(a, lo.t1, hi.t1, shortest * size) >= shortest * size))
        return partedLo && partedHi ? WalkFound::contact : WalkFound::none;
    // Curves that part are of one geometry all along (the walk to where
    // they part went on within tol past that place).
    const bool parted = partedLo || partedHi;
    const double worst = parted ? WorstGap(a, b, lo, hi, kCoincident * tol) : std::max(worstLo, worstHi);
    if (parted && !(worst <= kCoincident * tol)) return WalkFound::none;
    const double least = worst <= kCoincident * tol ? shortest : kLongStretch;
    if (!(StretchLength(a, lo.t1, hi.t1, least * size) >= least * size)) return WalkFound::none;
    std::vector<double> along, along2;
    gather(lo.t1, hi.t1, along, along2);
    std::sort(along.begin(), along.end());
    std::sort(along2.begin(), along2.end());
    auto refused = [&] {
        for (SidesAlong& t : told) t.clear();
        return WalkFound::refused;
    };
    if (!CoincideAlong(a, b, lo, hi, along, tol, kCoincident * tol, known, &told[0], true)) return refused();
    const bool changes = ChangesSide(told[0]);
    // Both ways: a bump of either curve between the places looked at on
    // the other would not be seen from them. Along a closed b, which way it
    // runs along a is told by the tangents amid the stretch, at the foot of
    // a's middle there: the nearest of those from the ends' places on b,
    // from a's own parameter and from the middles of b's two ways round
    // between the ends (across its seam, the ends' places and a's lie a
    // period apart). A stretch across the seam is looked at from a alone.
    bool reversed = hi.t2 < lo.t2;
    if (b.IsClosed()) {
        const double mid = 0.5 * (lo.t1 + hi.t1), bMin = b.GetTMin(), period = b.GetTMax() - bMin;
        auto wrapped = [&](double t) {
            return period > 0.0 ? t - period * std::floor((t - bMin) / period) : t;
        };
        const double ahead = wrapped(lo.t2 + 0.5 * wrapped(bMin + hi.t2 - lo.t2) - 0.5 * bMin),
                     back = wrapped(ahead + 0.5 * period);
        double u = lo.t2;
        MbCartPoint foot = PointAt(b, u);
        NearerFoot(b, PointAt(a, mid), {lo.t2, hi.t2, mid, ahead, back}, u, foot);
        reversed = FirstDerAt(a, mid).Dot(FirstDerAt(b, u)) < 0.0;
        if (reversed != (hi.t2 < lo.t2)) return changes ? WalkFound::refused : WalkFound::found;
    }
    const StretchPlace lo2{reversed ? hi.t2 : lo.t2, reversed ? hi.t1 : lo.t1},
        hi2{reversed ? lo.t2 : hi.t2, reversed ? lo.t1 : hi.t1};
    if (!CoincideAlong(b, a, lo2, hi2, along2, tol, kCoincident * tol, known, &told[1], false))
        return refused();
    return changes || ChangesSide(told[1]) ? WalkFound::refused : WalkFound::found;
}

// Whether the open curve c closes on itself: its end points one (within
// tol), its end tangents running the same way.
bool ClosesOnItself(const MbCurve2D& c, double tol) {
    if (c.IsClosed() || !(PointAt(c, c.GetTMin()).DistanceToPoint(PointAt(c, c.GetTMax())) <= tol))
        return false;
    const MbVector d0 = FirstDerAt(c, c.GetTMin()), d1 = FirstDerAt(c, c.GetTMax());
    return RunAlong(d0, d1) && d0.Dot(d1) > 0.0;
}

// Whether a stretch that ends at `end` and one that begins at `start` (the
// first curve's parameters, the second's) meet at the ends of an open c2
// that closes on itself, the one at one end of c2 and the other at its
// other end, both at one place of c1: c1 passes over c2's ends there as
// over the seam of a closed curve.
bool AcrossClosingEnds(const MbCurve2D& c1, const MbCurve2D& c2, const StretchPlace& end,
                       const StretchPlace& start, double tol) {
    return std::min(end.t2, start.t2) == c2.GetTMin() && std::max(end.t2, start.t2) == c2.GetTMax() &&
           PointAt(c1, end.t1).DistanceToPoint(PointAt(c1, start.t1)) <= tol && ClosesOnItself(c2, tol);
}

// The records [from, end) with their curves exchanged (t1 and curve1 on
// the second curve).
void ExchangeCurvesOf(SArray<MbCrossPoint>& result, uint32_t from, uint32_t end) {
    for (uint32_t k = from; k < end; ++k) ExchangeCurves(result[k]);
}

// Whether a record of [from, end) or one of more lies within reach of p.
bool StandsNear(const SArray<MbCrossPoint>& result, uint32_t from, const std::vector<MbCrossPoint>& more,
                const MbCartPoint& p, double reach) {
    for (uint32_t k = from; k < result.Count(); ++k)
        if (result[k].p.DistanceToPoint(p) <= reach) return true;
    for (const MbCrossPoint& r : more)
        if (r.p.DistanceToPoint(p) <= reach) return true;
    return false;
}

// JoinCommonStretches of a pair whose first curve is open; touches are
// those the merge kept out, of the same curves.
void JoinAlong(SArray<MbCrossPoint>& result, uint32_t from, double tol,
               const std::vector<MbCrossPoint>& touches, const StretchSides& sides) {
    const uint32_t end = result.Count();
    const MbCurve2D* c1 = result[from].curve1;
    const MbCurve2D* c2 = result[from].curve2;
    // The stretches, each by the first curve's parameters of its ends, and
    // the record walked from.
    struct Found {
        StretchPlace lo, hi;
        MbCrossPoint r;
        std::array<SidesAlong, 2> told;
    };
    // The stretches walked out, and those found not to be common (a curve
    // wavering about the other), whose records are not walked from again;
    // nor are those a walk that way passed over before it parted from the
    // other curve short of every end (each way by c1's parameters).
    std::vector<Found> stretches, refused;
    std::vector<std::pair<double, double>> parted[2];
    auto passed = [&](int way, double t1) {
        for (const auto& [a, b] : parted[way])
            if (t1 >= a && t1 <= b) return true;
        return false;
    };
    double size = -1.0;
    auto extent = [&] { return size < 0.0 ? size = PairExtent(*c1, *c2) : size; };
    PairBreaks known;
    auto gather = [&](double lo, double hi, std::vector<double>& along, std::vector<double>& along2) {
        for (uint32_t j = from; j < end; ++j)
            if (result[j].t1 >= lo && result[j].t1 <= hi) {
                along.push_back(result[j].t1);
                along2.push_back(result[j].t2);
            }
    };
    auto on = [](const std::vector<Found>& list, double t1) {
        for (const Found& f : list)
            if (t1 >= f.lo.t1 && t1 <= f.hi.t1) return true;
        return false;
    };
    auto onStretch = [&](double t1) { return on(stretches, t1); };
    // A record beside a stretch found (within tol of its end) finds it
    // again. A stretch that begins where one found ends, at the ends of an
    // open c2 that closes on itself there, goes on from it.
    std::array<SidesAlong, 2> told;
    auto keep = [&](WalkFound found, const StretchPlace& lo, const StretchPlace& hi, const MbCrossPoint& r) {
        auto again = [&](const Found& f) { return lo.t1 <= f.hi.t1 && hi.t1 >= f.lo.t1; };
        const auto met = std::find_if(stretches.begin(), stretches.end(), again);
        if (found == WalkFound::found && met == stretches.end())
            stretches.push_back({lo, hi, r, {}});
        else if (found == WalkFound::found && AcrossClosingEnds(*c1, *c2, met->hi, lo, tol))
            met->hi = hi;
        else if (found == WalkFound::found && AcrossClosingEnds(*c1, *c2, hi, met->lo, tol))
            met->lo = lo;
        else if (found == WalkFound::refused)
            refused.push_back({lo, hi, r, std::move(told)});
    };
    // The records whose walks found them in a contact shorter than a
    // common stretch, each with the contact's ends and its record's index.
    struct Contact {
        StretchPlace lo, hi;
        uint32_t k;
    };
    std::vector<Contact> contacts;
    for (uint32_t k = from; k < end; ++k) {
        const MbCrossPoint& r = result[k];
        if (onStretch(r.t1) || on(refused, r.t1) || passed(0, r.t1) || passed(1, r.t1)) continue;
        StretchPlace lo{}, hi{};
        int failedWay = -1;
        double reach = 0.0;
        const WalkFound found =
            StretchAbout(*c1, *c2, r, tol, known, extent, gather, lo, hi, failedWay, reach, told);
        if (failedWay >= 0) parted[failedWay].push_back({std::min(reach, r.t1), std::max(reach, r.t1)});
        if (found == WalkFound::contact && (r.state == 0 || r.state == 1)) contacts.push_back({lo, hi, k});
        keep(found, lo, hi, r);
    }
    // Records of one contact are one point: where the curves lie on each
    // other to the rounding from one to the other, the one where they lie
    // nearest stands for the others (the searches meet such a contact at
    // a knot of each piece they cut it into, or at both its ends). It is
    // the contact's, labelled by the sides beyond the contact's ends as a
    // common stretch is.
    std::vector<bool> sameContact(end - from, false);
    std::vector<const Contact*> standsFor;
    auto gapOf = [&](uint32_t k) {
        return PointAt(*c1, result[k].t1).DistanceToPoint(PointAt(*c2, result[k].t2));
    };
    for (const Contact& x : contacts)
        for (const Contact& y : contacts) {
            const MbCrossPoint &rx = result[x.k], &ry = result[y.k];
            if (x.k == y.k || !(ry.t1 >= x.lo.t1 && ry.t1 <= x.hi.t1) ||
                !(rx.t1 >= y.lo.t1 && rx.t1 <= y.hi.t1))
                continue;
            const double gx = gapOf(x.k), gy = gapOf(y.k);
            if (!(gy < gx || (gy == gx && y.k < x.k))) continue;
            if (WorstGap(*c1, *c2, {rx.t1, rx.t2}, {ry.t1, ry.t2}, kCoincident * tol) <= kCoincident * tol) {
                sameContact[x.k - from] = true;
                standsFor.push_back(&y);
                break;
            }
        }
    for (const Contact* y : standsFor) {
        MbCrossPoint& r = result[y->k];
        if (sameContact[y->k - from]) continue;
        const int contact =
            sides ? sides(CommonEndRecord(r, y->lo, r.state), CommonEndRecord(r, y->hi, r.state)) : -1;
        if (contact == 0 || contact == 1) r.state = (unsigned char)contact;
    }
    // Touches of one contact within the tolerance are one touch too: the
    // searches give one at each knot of a curve that runs on within the
    // tolerance of the other, a little apart, and a touch may be slid onto
    // the place of another. Neighbours along c1 (no other record of the
    // pair between them) within the clustering distance of the first of
    // their run, between which the curves stay within tol on one side of
    // each other, are one run; the one where the curves lie nearest stands
    // for it. A crossing between touches parts their runs.
    // Only touches join: with fewer than two there is no run to look for.
    uint32_t touchCount = 0;
    for (uint32_t k = from; k < end && touchCount < 2; ++k)
        touchCount += !sameContact[k - from] && result[k].state == 1;
    if (touchCount >= 2) {
        std::vector<uint32_t> along;
        for (uint32_t k = from; k < end; ++k)
            if (!sameContact[k - from]) along.push_back(k);
        std::sort(along.begin(), along.end(),
                  [&](uint32_t a, uint32_t b) { return result[a].t1 < result[b].t1; });
        const double cluster = kContactClusterShare * extent();
        size_t first = 0;
        for (size_t i = 1; i <= along.size(); ++i) {
            const bool joins = i < along.size() && [&] {
                const MbCrossPoint &a = result[along[i - 1]], &b = result[along[i]],
                                   &lead = result[along[first]];
                return a.state == 1 && b.state == 1 && lead.p.DistanceToPoint(b.p) <= cluster &&
                       !onStretch(a.t1) && !onStretch(b.t1) &&
                       OneSideWithin(*c1, *c2, {a.t1, a.t2}, {b.t1, b.t2}, tol, kCoincident * tol);
            }();
            if (joins) continue;
            if (i - first > 1) {
                size_t nearest = first;
                for (size_t j = first + 1; j < i; ++j)
                    if (gapOf(along[j]) < gapOf(along[nearest])) nearest = j;
                for (size_t j = first; j < i; ++j)
                    if (j != nearest) sameContact[along[j] - from] = true;
            }
            first = i;
        }
    }
    const bool merged = std::find(sameContact.begin(), sameContact.end(), true) != sameContact.end();
    // A touch the merge kept out is walked from as a record is, where no
    // stretch found, no record of the pair within the clustering distance
    // (a thousandth of the pair's size) and no walk from a record stands
    // for its place. Where the walk finds no common stretch there (the
    // curves part as at a touch, or over less than a common stretch), the
    // touch is given back: it stands for the places about it where the
    // curves lie within tol of each other, as far as a walk goes both ways.
    std::vector<MbCrossPoint> given;
    std::vector<std::pair<double, double>> around;
    for (const MbCrossPoint& r : touches) {
        if (onStretch(r.t1) || on(refused, r.t1) || passed(0, r.t1) || passed(1, r.t1)) continue;
        if (std::any_of(around.begin(), around.end(), [&](const std::pair<double, double>& w) {
                return r.t1 >= w.first && r.t1 <= w.second;
            }))
            continue;
        const double cluster = kContactClusterShare * extent();
        auto besideEnd = [&](const Found& f) {
            return PointAt(*c1, f.lo.t1).DistanceToPoint(r.p) <= cluster ||
                   PointAt(*c1, f.hi.t1).DistanceToPoint(r.p) <= cluster;
        };
        if (StandsNear(result, from, given, r.p, cluster) ||
            std::any_of(stretches.begin(), stretches.end(), besideEnd))
            continue;
        // Walked from where the curves coincide about it by the rule the
        // merge kept it out by (CoincideAbout, to the pair's tolerance).
        StretchPlace lo{}, hi{};
        int failedWay = -1;
        double reach = 0.0;
        const WalkFound found = CoincideAbout(r, tol) ? StretchAbout(*c1, *c2, r, tol, known, extent, gather,
                                                                     lo, hi, failedWay, reach, told)
                                                      : WalkFound::none;
        if (found == WalkFound::found || found == WalkFound::refused) {
            keep(found, lo, hi, r);
            continue;
        }
        given.push_back(r);
        double reachLo = r.t1, reachHi = r.t1, worst = 0.0;
        for (const int way : {0, 1}) {
            double u = r.t2;
            WalkWithinOf(*c1, r.t1, way == 0 ? c1->GetTMin() : c1->GetTMax(), *c2, u, tol, worst,
                         way == 0 ? reachLo : reachHi);
        }
        around.emplace_back(std::min(reachLo, r.t1), std::max(reachHi, r.t1));
    }
    // A record along a stretch refused for a change of side elsewhere,
    // where the walks told the curves on one side of each other all about
    // it (within the clustering distance), lies inside the stretch as along
    // a common one: the curves lie within tol of each other there (a curve
    // and its offset by nearly the tolerance, the offset looping over a
    // tight turn of the curve, are met at a crossing wherever their
    // tangents part by more than the search's angle). The records at the
    // stretch's ends, and about its changes of side, stand.
    std::vector<bool> oneSide(end - from, false);
    for (uint32_t k = from; k < end; ++k) {
        const MbCrossPoint& r = result[k];
        for (const Found& f : refused)
            if (r.t1 >= f.lo.t1 && r.t1 <= f.hi.t1 && !f.told[0].empty() &&
                PointAt(*c1, f.lo.t1).DistanceToPoint(r.p) > tol &&
                PointAt(*c1, f.hi.t1).DistanceToPoint(r.p) > tol &&
                OneSideAbout(*c1, f.told, r, kContactClusterShare * extent())) {
                oneSide[k - from] = true;
                break;
            }
    }
    const bool dropped = std::find(oneSide.begin(), oneSide.end(), true) != oneSide.end();
    if (stretches.empty() && given.empty() && !merged && !dropped) return;
    // A record at a stretch's end (within tol) keeps its state there; an
    // end where none lies is a touch.
    SArray<MbCrossPoint> joined;
    for (const Found& f : stretches) {
        MbCrossPoint ends[2] = {CommonEndRecord(f.r, f.lo, 1), CommonEndRecord(f.r, f.hi, 1)};
        for (MbCrossPoint& e : ends)
            for (uint32_t k = from; k < end; ++k)
                if (result[k].p.DistanceToPoint(e.p) <= tol) {
                    e.state = result[k].state;
                    break;
                }
        // The contact the stretch is, where the sides beyond its ends tell.
        const int contact = sides ? sides(ends[0], ends[1]) : -1;
        if (contact == 1) {
            ends[0].state = ends[1].state = 1;
        } else if (contact == 0) {
            const int at = ends[0].state == 0 && ends[1].state != 0 ? 0 : 1;
            ends[at].state = 0;
            ends[1 - at].state = 1;
        }
        for (const MbCrossPoint& e : ends) joined.Add(e);
    }
    auto atEnd = [&](const MbCrossPoint& r) {
        for (const MbCrossPoint& e : joined)
            if (r.p.DistanceToPoint(e.p) <= tol) return true;
        return false;
    };
    uint32_t kept = from;
    for (uint32_t k = from; k < end; ++k)
        if (!sameContact[k - from] && !oneSide[k - from] && !onStretch(result[k].t1) && !atEnd(result[k]))
            result[kept++] = result[k];
    while (result.Count() > kept) result.RemoveAt(result.Count() - 1);
    for (const MbCrossPoint& r : given)
        if (!onStretch(r.t1) && !atEnd(r)) result.Add(r);
    for (const MbCrossPoint& e : joined) result.Add(e);
}

} // namespace

void JoinCommonStretches(SArray<MbCrossPoint>& result, uint32_t from, double tol,
                         const std::vector<MbCrossPoint>& keptOut, const StretchSides& sides) {
    if (!(tol > 0.0)) return;
    std::vector<MbCrossPoint> touches = keptOut;
    // Where the merge kept out every point of the pair, the first touch it
    // kept out is a record to walk from.
    if (result.Count() <= from && !touches.empty()) {
        result.Add(touches.front());
        touches.erase(touches.begin());
    }
    const uint32_t end = result.Count();
    if (end <= from) return;
    const MbCurve2D* c1 = result[from].curve1;
    const MbCurve2D* c2 = result[from].curve2;
    if (!c1 || !c2) return;
    for (uint32_t k = from; k < end; ++k)
        if (result[k].curve1 != c1 || result[k].curve2 != c2) return;
    touches.erase(std::remove_if(touches.begin(), touches.end(),
                                 [&](const MbCrossPoint& r) { return r.curve1 != c1 || r.curve2 != c2; }),
                  touches.end());
    if ((c1->IsClosed() || c2->IsClosed()) && JoinAroundClosed(result, from, kCoincident * tol, tol)) return;
    if (c1->IsClosed() && c2->IsClosed()) {
        // No walk along two closed curves: a touch kept out that no record
        // stands beside (within the clustering distance) is given back.
        std::vector<MbCrossPoint> given;
        const double reach = kContactClusterShare * PairExtent(*c1, *c2);
        for (const MbCrossPoint& r : touches)
            if (!StandsNear(result, from, given, r.p, reach)) given.push_back(r);
        for (const MbCrossPoint& r : given) result.Add(r);
        return;
    }
    // Walked along the open curve, across the seam of a closed one, or
    // across the ends of one that closes on itself.
    const bool exchanged = c1->IsClosed() || (ClosesOnItself(*c1, tol) && !ClosesOnItself(*c2, tol));
    if (exchanged) {
        ExchangeCurvesOf(result, from, end);
        for (MbCrossPoint& r : touches) ExchangeCurves(r);
    }
    JoinAlong(result, from, tol, touches, sides);
    if (exchanged) ExchangeCurvesOf(result, from, result.Count());
}
