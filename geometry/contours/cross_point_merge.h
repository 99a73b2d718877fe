#pragma once

// The rule by which the free-form intersection routines add a cross point to
// a caller's array.
//
// A record already there that belongs to the same pair of curves and whose
// parameters both lie closer than eps to the new point's takes it in: the two
// become their midpoint, and when the record knows both curves its state is
// recomputed from the tangents there. A touch point strictly inside two
// curves that run along each other on both of its sides is dropped (it lies
// inside a stretch the curves share), unless it is a root: a crossing or the
// end of a run of roots that a root finder handed on (the curves seem to run
// along each other beside it where they cross at an angle below AngleEps or
// where a stretch ends). Any other point is appended.
//
// A record that holds the same point (within SamePointDistance) at other
// parameters keeps the point out; the point takes its place where the
// record lies off its curves by more than the pair's contact tolerance and
// the point lies nearer them (a piece of a contour takes a crossing up to
// LengthEps beyond its end as its own), and where the two are crossings of
// the first curve over the second in opposite directions (both legs of a
// sharp tip crossed close to it) the record becomes a touch.
//
// Records of other curve pairs are never merged into: one array commonly
// gathers the crossings of a whole set of curves, where unrelated pairs meet
// at equal parameters (0 at the start of each curve, say).

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "geometry/curves/cross_point.h"
#include "geometry/curves/thread_scoped.h"
#include "storage/containers/sarray.h"

class MbCartPoint;
class MbCurve2D;
class MbVector;

void AddOrMergeCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point, double eps,
                          bool root = false);

// The distance within which the records of a pair are one contact, for the
// merge of touch clusters and for the common-stretch pass alike: a share of
// the pair's size (PairExtent).
constexpr double kContactClusterShare = 1e-3;

// Whether two curves coincide about the point of a record of theirs (t1 on
// its first curve, t2 on its second), to tol: their tangents agree a
// parameter step (GetParamDelta) before and after it, the first curve's
// points there and at the point itself lie within tol of the second (a bump
// beyond tol between places within it is no place of a shared stretch; two
// corners that touch, each the mirror image of the other, have their legs
// along each other's but apart), the first does not pass from one side of
// the second to the other there, and the curves do not part from the point
// as from a touch (their distance a step, two, four and eight steps either
// side doubling from each to the next and ending above the rounding of
// their coordinates, or passing tol). The one rule by which the merge
// keeps a touch out as inside a stretch the curves share (to the pair's
// contact tolerance), and by which the common-stretch pass takes a touch
// kept out as a place to walk a stretch from. False for a record of one
// curve with itself, or without both curves.
bool CoincideAbout(const MbCrossPoint& point, double tol);

// The touches AddOrMergeCrossPoint keeps out as inside a stretch the curves
// share, gathered while one of these lives on the thread (the innermost
// gathers): the common-stretch pass gives each of them back where no
// stretch it finds, and no record of the pair, stands for it.
class KeptOutTouches : public ThreadScoped<KeptOutTouches> {
public:
    const std::vector<MbCrossPoint>& Touches() const { return touches_; }
    // Adds a touch kept out to the innermost living on the thread, if any.
    static void Gather(const MbCrossPoint& point) {
        if (KeptOutTouches* k = Innermost()) k->touches_.push_back(point);
    }

private:
    std::vector<MbCrossPoint> touches_;
};

// How far about x to look for the values v with |v - x| < eps as computed:
// eps twice over, and the rounding of x's size, so that no rounding of the
// window's ends leaves such a value out.
inline double ParamWindow(double x, double eps) {
    return 2.0 * eps + 4.0 * std::fabs(x) * std::numeric_limits<double>::epsilon();
}

// The records of a result array looked up by value (their parameters on
// either curve, their points' x) instead of one after another: a tangled
// pair of curves has tens of thousands of crossings, each of them added
// and asked about. It holds the records from `first` on, and those before it
// of its pair of curves. AddOrMergeCrossPoint with the index keeps it in
// step; a record changed otherwise is taken in again by Refresh, records
// added otherwise by Sync.
class CrossPointIndex {
public:
    CrossPointIndex(const SArray<MbCrossPoint>& points, uint32_t first, const MbCurve2D* c1,
                    const MbCurve2D* c2);

    const MbCurve2D* Curve1() const { return c1_; }
    const MbCurve2D* Curve2() const { return c2_; }
    uint32_t First() const { return first_; }
    // Takes in the records added since the last call.
    void Sync();
    // Takes in record k again after it changed.
    void Refresh(uint32_t k);

    // The keys a record is found by.
    enum Key { kT1 = 0, kT2 = 1, kX = 2 };
    // Calls f(k) for every record held whose key lies in [lo, hi] (no
    // number for NaN keys), in no particular order.
    template <class F>
    void Visit(Key key, double lo, double hi, const F& f) const {
        Scan(key, lo, hi, [&](uint32_t k) {
            f(k);
            return false;
        });
    }
    // The same for the keys within eps of x (|key - x| < eps may hold).
    template <class F>
    void VisitNear(Key key, double x, double eps, const F& f) const {
        if (std::isnan(x)) return;
        const double w = ParamWindow(x, eps);
        Visit(key, x - w, x + w, f);
    }
    // Whether pred(k) holds for a record k >= from held whose key lies in
    // [lo, hi]: from the index's first, the records added since it was
    // made; from 0, its pair's records before them too. Stops at the first
    // that does; pred is asked of no record before `from`.
    template <class F>
    bool Any(Key key, double lo, double hi, uint32_t from, const F& pred) const {
        return Scan(key, lo, hi, [&](uint32_t k) { return k >= from && pred(k); });
    }
    // The same for the keys within eps of x (|key - x| < eps may hold).
    template <class F>
    bool AnyNear(Key key, double x, double eps, uint32_t from, const F& pred) const {
        if (std::isnan(x)) return false;
        const double w = ParamWindow(x, eps);
        return Any(key, x - w, x + w, from, pred);
    }
    // The least k >= from held whose key lies within eps of x for which
    // pred(k) holds, as a scan of the array would meet it: kNone where
    // there is none.
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    template <class F>
    uint32_t EarliestNear(Key key, double x, double eps, uint32_t from, const F& pred) const {
        if (std::isnan(x)) return kNone;
        const double w = ParamWindow(x, eps);
        // The records held stand in the order of the array while they are
        // looked through one after another: the first that holds is the
        // least.
        uint32_t least = kNone;
        Scan(key, x - w, x + w, [&](uint32_t k) {
            if (k < from || k >= least || !pred(k)) return false;
            least = k;
            return !sorted_;
        });
        return least;
    }

private:
    // Calls stop(k) for the records held whose key lies in [lo, hi] until
    // one returns true; whether one did.
    template <class F>
    bool Scan(Key key, double lo, double hi, const F& stop) const {
        if (!sorted_) {
            for (const uint32_t k : held_)
                if (keys_[key][k] >= lo && keys_[key][k] <= hi && stop(k)) return true;
            return false;
        }
        const std::multimap<double, uint32_t>& m = by_[key];
        for (auto it = m.lower_bound(lo); it != m.end() && !(it->first > hi); ++it)
            if (stop(it->second)) return true;
        return false;
    }

    void Insert(uint32_t k);
    void Erase(uint32_t k);

    const SArray<MbCrossPoint>& points_;
    const uint32_t first_;
    const MbCurve2D* const c1_;
    const MbCurve2D* const c2_;
    uint32_t synced_ = 0;
    // The records held, in the order of the array; looked through one
    // after another while they are few (below kSortFrom), by the maps of
    // their keys from then on.
    static constexpr size_t kSortFrom = 32;
    std::vector<uint32_t> held_;
    bool sorted_ = false;
    std::multimap<double, uint32_t> by_[3];
    // The keys each record is held by (NaN: not held), by record.
    std::vector<double> keys_[3];
};

// AddOrMergeCrossPoint on the array the index holds, the records looked up
// through it.
void AddOrMergeCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point, double eps, bool root,
                          CrossPointIndex& index);

// How near two points of a curve pair lie that are one: LengthEps, down to
// a thousandth of the curves' size for curves smaller than a thousandth of
// a unit, whose distinct crossings may all lie within LengthEps.
double SamePointDistance(const MbCurve2D& c1, const MbCurve2D& c2);

// Of two records of the curve pair c1, c2 (their parameters t1 on c1, t2
// on c2) at the same point (SamePointDistance), whether the newer takes the
// older's place, by how far each lies from the curves (the larger of the
// two distances) against the contact tolerance: the one on both curves
// within tol is kept; where both are, a touch before a crossing (the point
// of contact the crossing stands beside), else the older; where neither is,
// the nearer.
bool TakesOverSamePoint(const MbCurve2D& c1, const MbCurve2D& c2, const MbCrossPoint& newer,
                        const MbCrossPoint& older, double tol);

// Whether two tangent vectors are parallel: either shorter than
// Math::LengthEps, or the sine of their angle below Math::AngleEps.
bool IsTangentPair(const MbVector& u, const MbVector& v);

// The largest gap between two curves of the given size that still counts as
// contact: LengthEps, scaled down for curves smaller than 1000 units so that
// a contact point lies on both curves to 1e-9 of their size.
double ContactTolerance(double size);

// The point midway between a and b: a touch's point, within half the gap
// between the curves' points a and b of each curve.
MbCartPoint Midway(const MbCartPoint& a, const MbCartPoint& b);

// The record as the other curve sees it: the parameters and the curves
// exchanged.
void ExchangeCurves(MbCrossPoint& r);

// A lower bound of the diagonal of an offset's box while the box is not
// measured (measuring it searches the basis for tangents, over offsets of
// nested contours thousands of evaluations): the spread of points evenly
// along it (0 when none is a number). NaN for other curves and for an
// offset whose box is known: its box answers at once.
double SpreadBeforeBox(const MbCurve2D& c);
// The diagonal of the box of the finite points among these (0 where none
// is): a lower bound of the size of a curve they lie on.
double FiniteSpread(const SArray<MbCartPoint>& points);

// The rounding of a point's coordinates: two curves whose points there lie
// no farther apart meet there exactly, whatever their tolerance.
double CoordinateRounding(const MbCartPoint& p);
