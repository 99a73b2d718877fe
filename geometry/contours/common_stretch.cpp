#include "geometry/contours/common_stretch.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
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

// The end of the common stretch of c1 and c2 from the record r, going
// along c1 in the direction dir: the end of c1 that way, where c2 holds
// c1's points all along to it, or the end of c2 that way, where c1 holds
// c2's points; the nearer along c1 where both do. False where neither does.
// worst is set to the largest distance between the curves along the way,
// reach to the last parameter of c1 its walk got to.
bool CommonStretchEnd(const MbCurve2D& c1, const MbCurve2D& c2, const MbCrossPoint& r, int dir, double tol,
                      StretchPlace& end, double& worst, double& reach) {
    bool found = false;
    const double e1 = dir < 0 ? c1.GetTMin() : c1.GetTMax();
    double u = r.t2, gap = 0.0, reached = 0.0;
    if (WalkWithinOf(c1, r.t1, e1, c2, u, tol, gap, reach)) {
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
        if (r.t2 == e2 || !WalkWithinOf(c2, r.t2, e2, c1, v, tol, gap, reached)) continue;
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
    return found;
}

// The nearest to p of the feet on o that Newton's steps come to from the
// starts (each carried on while its steps bring it nearer), where nearer
// than the gap of foot, whose parameter v is; foot and v are set to it.
// The distance from p to foot is returned.
double NearerFoot(const MbCurve2D& o, const MbCartPoint& p, std::initializer_list<double> starts, double& v,
                  MbCartPoint& foot) {
    double gap = p.DistanceToPoint(foot);
    for (const double start : starts) {
        double w = std::clamp(start, o.GetTMin(), o.GetTMax());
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
// of its crossings do not.
bool CoincideAlong(const MbCurve2D& c1, const MbCurve2D& c2, const StretchPlace& lo, const StretchPlace& hi,
                   std::vector<double>& along, double tol, double fine) {
    const double span = hi.t1 - lo.t1;
    const size_t records = along.size();
    for (size_t k = 1; k < records; ++k)
        for (const double f : {0.25, 0.5, 0.75}) along.push_back(along[k - 1] + (along[k] - along[k - 1]) * f);
    for (int i = 0; i <= kCommonWalkSteps; ++i) along.push_back(lo.t1 + span * (double(i) / kCommonWalkSteps));
    // And at c1's own knots, breaks and the middles between them: a bump
    // of one pole lies within a few knots of it, however narrow, where no
    // record of the pair nor any 64th of the stretch may lie.
    const std::vector<double> nodes = CurveSmoothNodes(c1, lo.t1, hi.t1, Math::deviateSag);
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
        // proportion between the ends, else from the last one.
        const double ahead = taken != 0.0 ? u + (u - last) * ((s - lastS) / taken) : u;
        const double share = span > 0.0 ? (s - lo.t1) / span : 0.0;
        double v = 0.0;
        MbCartPoint foot;
        bool near = false;
        for (const double w : {ahead, lo.t2 + (hi.t2 - lo.t2) * share, u}) {
            v = std::clamp(w, c2.GetTMin(), c2.GetTMax());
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
            if (now != 0 && side != 0 && now != side) return false;
            if (now != 0) side = now;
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
    for (const MbVector& a : e1)
        for (const MbVector& b : e2)
            if (RunAlong(a, b)) return true;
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
// the first one's seam. The records [from, end) are replaced by those.
void JoinAroundClosed(SArray<MbCrossPoint>& result, uint32_t from, double fine, double tol) {
    const MbCurve2D& c1 = *result[from].curve1;
    const MbCurve2D& c2 = *result[from].curve2;
    const bool bothClosed = c1.IsClosed() && c2.IsClosed();
    // The curve whose ends are the stretch's: the open one, else the first.
    const bool onFirst = bothClosed || !c1.IsClosed();
    const MbCurve2D& own = onFirst ? c1 : c2;
    const MbCurve2D& other = onFirst ? c2 : c1;
    if (!WholeWithin(own, other, fine) || (bothClosed && !WholeWithin(other, own, fine))) return;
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
}

} // namespace

void JoinCommonStretches(SArray<MbCrossPoint>& result, uint32_t from, double tol) {
    const uint32_t end = result.Count();
    if (end <= from || !(tol > 0.0)) return;
    const MbCurve2D* c1 = result[from].curve1;
    const MbCurve2D* c2 = result[from].curve2;
    if (!c1 || !c2) return;
    for (uint32_t k = from; k < end; ++k)
        if (result[k].curve1 != c1 || result[k].curve2 != c2) return;
    if (c1->IsClosed() || c2->IsClosed()) {
        JoinAroundClosed(result, from, kCoincident * tol, tol);
        return;
    }
    // The stretches, each by the first curve's parameters of its ends.
    struct Found {
        StretchPlace lo, hi;
        uint32_t k;
    };
    // The stretches walked out and those found not to be common (a curve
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
    const double size = PairExtent(*c1, *c2);
    auto on = [](const std::vector<Found>& list, double t1) {
        for (const Found& f : list)
            if (t1 >= f.lo.t1 && t1 <= f.hi.t1) return true;
        return false;
    };
    auto onStretch = [&](double t1) { return on(stretches, t1); };
    std::vector<double> along, along2;
    for (uint32_t k = from; k < end; ++k) {
        const MbCrossPoint& r = result[k];
        if (onStretch(r.t1) || on(refused, r.t1) || passed(0, r.t1) || passed(1, r.t1) ||
            !RunsAlongAt(*c1, *c2, r, tol))
            continue;
        StretchPlace lo{}, hi{};
        double worstLo = 0.0, worstHi = 0.0, reach = 0.0;
        if (!CommonStretchEnd(*c1, *c2, r, -1, tol, lo, worstLo, reach)) {
            parted[0].push_back({std::min(reach, r.t1), std::max(reach, r.t1)});
            continue;
        }
        if (!CommonStretchEnd(*c1, *c2, r, 1, tol, hi, worstHi, reach)) {
            parted[1].push_back({std::min(reach, r.t1), std::max(reach, r.t1)});
            continue;
        }
        if (!(hi.t1 > lo.t1)) continue;
        const bool coincident = std::max(worstLo, worstHi) <= kCoincident * tol;
        const bool whole = (lo.t1 == c1->GetTMin() && hi.t1 == c1->GetTMax()) ||
                           (std::min(lo.t2, hi.t2) == c2->GetTMin() && std::max(lo.t2, hi.t2) == c2->GetTMax());
        const double least = !coincident ? kLongStretch : whole ? kWholeStretch : kShortStretch;
        if (!(StretchLength(*c1, lo.t1, hi.t1, least * size) >= least * size)) continue;
        along.clear();
        for (uint32_t j = from; j < end; ++j)
            if (result[j].t1 >= lo.t1 && result[j].t1 <= hi.t1) along.push_back(result[j].t1);
        std::sort(along.begin(), along.end());
        // Both ways: a bump of either curve between the places looked at
        // on the other would not be seen from them.
        const bool reversed = hi.t2 < lo.t2;
        const StretchPlace lo2{reversed ? hi.t2 : lo.t2, reversed ? hi.t1 : lo.t1},
            hi2{reversed ? lo.t2 : hi.t2, reversed ? lo.t1 : hi.t1};
        along2.clear();
        for (uint32_t j = from; j < end; ++j)
            if (result[j].t1 >= lo.t1 && result[j].t1 <= hi.t1) along2.push_back(result[j].t2);
        std::sort(along2.begin(), along2.end());
        if (!CoincideAlong(*c1, *c2, lo, hi, along, tol, kCoincident * tol) ||
            !CoincideAlong(*c2, *c1, lo2, hi2, along2, tol, kCoincident * tol)) {
            refused.push_back({lo, hi, k});
            continue;
        }
        stretches.push_back({lo, hi, k});
    }
    if (stretches.empty()) return;
    // A record at a stretch's end (within tol) keeps its state there; an
    // end where none lies is a touch.
    SArray<MbCrossPoint> joined;
    for (const Found& f : stretches) {
        const MbCrossPoint& r = result[f.k];
        for (const StretchPlace& at : {f.lo, f.hi}) {
            MbCrossPoint e = CommonEndRecord(r, at, 1);
            for (uint32_t k = from; k < end; ++k)
                if (result[k].p.DistanceToPoint(e.p) <= tol) {
                    e.state = result[k].state;
                    break;
                }
            joined.Add(e);
        }
    }
    auto atEnd = [&](const MbCrossPoint& r) {
        for (const MbCrossPoint& e : joined)
            if (r.p.DistanceToPoint(e.p) <= tol) return true;
        return false;
    };
    uint32_t kept = from;
    for (uint32_t k = from; k < end; ++k)
        if (!onStretch(result[k].t1) && !atEnd(result[k])) result[kept++] = result[k];
    while (result.Count() > kept) result.RemoveAt(result.Count() - 1);
    for (const MbCrossPoint& e : joined) result.Add(e);
}
