#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"

namespace {

bool StrictlyInside(const MbCurve2D& c, double t) {
    return std::fabs(t - c.GetTMin()) > Math::paramEpsilon && std::fabs(t - c.GetTMax()) > Math::paramEpsilon;
}

} // namespace

double SamePointDistance(const MbCurve2D& c1, const MbCurve2D& c2) {
    MbRect box;
    c1.AddYourGabaritTo(box);
    c2.AddYourGabaritTo(box);
    if (box.IsEmpty()) return Math::LengthEps;
    const double size = 1e-3 * std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
    return size < Math::LengthEps ? size : Math::LengthEps; // NaN gives LengthEps
}

bool TakesOverSamePoint(const MbCurve2D& c1, const MbCurve2D& c2, const MbCrossPoint& newer,
                        const MbCrossPoint& older, double tol) {
    // How far a record lies from its curves: the larger of its point's
    // distances to either curve's point at its parameter.
    auto gap = [&](const MbCrossPoint& r) {
        return std::max(PointAt(c1, r.t1).DistanceToPoint(r.p), PointAt(c2, r.t2).DistanceToPoint(r.p));
    };
    const double newerGap = gap(newer), olderGap = gap(older);
    const bool onNewer = newerGap <= tol, onOlder = olderGap <= tol;
    if (onNewer != onOlder) return onNewer;
    if (onNewer) return newer.state == 1 && older.state != 1;
    return newerGap < olderGap;
}

namespace {

// How near two points of a curve pair lie that are one (SamePointDistance),
// told first from the spread of either curve where that is large enough:
// the spreads are measured once, at first need (33 evaluations of each
// offset), and the boxes only where the spreads do not decide.
class SamePointScale {
public:
    SamePointScale(const MbCurve2D& c1, const MbCurve2D& c2) : c1_(c1), c2_(c2) {}

    // Whether two points of the pair d apart are one.
    bool Same(double d) {
        if (!(d < Math::LengthEps)) return false;
        return d < 1e-3 * Spread() || d < SamePointDistance(c1_, c2_);
    }

    // The pair's contact tolerance (ContactTolerance of the diagonal of
    // the boxes of its bounded curves), told from the spread of either
    // curve where one has a spread, so that no box of an offset is measured
    // here either.
    double Contact() {
        const double spread = Spread();
        if (!std::isnan(spread)) return ContactTolerance(spread);
        MbRect box;
        for (const MbCurve2D* c : {&c1_, &c2_})
            if (c->IsA() != ct_Line) c->AddYourGabaritTo(box);
        return box.IsEmpty() ? Math::LengthEps : ContactTolerance(std::hypot(box.xmax - box.xmin, box.ymax - box.ymin));
    }

private:
    // The larger spread of the two curves (SpreadBeforeBox), NaN where
    // neither has one.
    double Spread() {
        if (!spreadKnown_) {
            spread_ = SpreadBeforeBox(c1_);
            if (&c2_ != &c1_) spread_ = std::fmax(spread_, SpreadBeforeBox(c2_));
            spreadKnown_ = true;
        }
        return spread_;
    }

    const MbCurve2D& c1_;
    const MbCurve2D& c2_;
    bool spreadKnown_ = false;
    double spread_ = 0.0;
};

// The distance from p of the curve's parameters within `half` of t (half
// below half the range), or, where it comes nearer than `enough`, a
// distance below that: on a closed curve the window runs on through the
// seam.
double WindowDistanceBelow(const MbCurve2D& c, const MbCartPoint& p, double t, double half, double enough) {
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    double lo = t - half, hi = t + half, d = std::numeric_limits<double>::infinity();
    if (c.IsClosed() && lo < tmin) {
        d = c.StretchDistanceBelow(p, lo + (tmax - tmin), tmax, enough);
        lo = tmin;
    } else if (c.IsClosed() && hi > tmax) {
        d = c.StretchDistanceBelow(p, tmin, hi - (tmax - tmin), enough);
        hi = tmax;
    }
    if (d < enough) return d;
    return std::min(d, c.StretchDistanceBelow(p, std::max(lo, tmin), std::min(hi, tmax), enough));
}

// Whether the curves part from a touch at point on both sides as a touch
// does: the first curve's distance to the second a step, two, four and
// eight steps either side of it at least doubles from each to the next and
// ends well above the rounding of their coordinates, or passes tol. A touch
// of order k parts as the k-th power of the way, by 2^k a doubled step,
// however flat it is (within the tolerance a long way about it); curves
// along each other over a stretch, to rounding or a little apart, keep
// their distance there on one side at least.
bool PartsAsATouch(const MbCrossPoint& point, double d1, double tol) {
    const MbCurve2D& c1 = *point.curve1;
    const MbCurve2D& c2 = *point.curve2;
    const double noise = 64.0 * std::numeric_limits<double>::epsilon() *
                         std::max({1.0, std::fabs(point.p.x), std::fabs(point.p.y)});
    for (const int dir : {-1, 1}) {
        double u = point.t2, last = 0.0;
        bool parted = false;
        for (double s = d1; s <= 8.0 * d1 && !parted; s *= 2.0) {
            double t = point.t1 + dir * s;
            if (!c1.IsClosed()) t = std::clamp(t, c1.GetTMin(), c1.GetTMax());
            const MbCartPoint q = PointAt(c1, t);
            const double gap = LocalFoot(c2, q, u).DistanceToPoint(q);
            parted = gap > tol && !(c2.DistanceToPointBelow(q, tol) <= tol);
            if (!parted && !(gap >= 2.0 * last)) return false;
            last = gap;
        }
        if (!parted && !(last > noise)) return false;
    }
    return true;
}

// Whether the curves run along each other a step d1 along the first curve
// (d2 along the second) before and after the point: their tangents there
// agree, and the first does not pass from one side of the second to the
// other between those steps by more than the rounding of their points (a
// crossing at an angle below AngleEps; told before any search for the
// nearest points, one over nested offsets costing thousands of
// evaluations). plus and minus are set to the first curve's points at the
// steps.
bool RunsAlongBeside(const MbCrossPoint& point, double d1, double d2, MbCartPoint& plus, MbCartPoint& minus) {
    const MbCurve2D& c1 = *point.curve1;
    const MbCurve2D& c2 = *point.curve2;
    const MbVector aPlus = FirstDerAt(c1, point.t1 + d1), aMinus = FirstDerAt(c1, point.t1 - d1);
    MbVector bPlus = FirstDerAt(c2, point.t2 + d2), bMinus = FirstDerAt(c2, point.t2 - d2);
    if (aPlus.Dot(bPlus) < 0.0) std::swap(bPlus, bMinus); // the second curve runs the other way
    if (!IsTangentPair(aPlus, bPlus) || !IsTangentPair(aMinus, bMinus)) return false;
    plus = PointAt(c1, point.t1 + d1);
    minus = PointAt(c1, point.t1 - d1);
    const MbVector d = FirstDerAt(c2, point.t2), normal(-d.y, d.x);
    const double length = normal.Length();
    if (length > 0.0) {
        const double before = normal.Dot(minus - point.p) / length, after = normal.Dot(plus - point.p) / length;
        const double rounding = 1e-12 * std::max({1.0, std::fabs(point.p.x), std::fabs(point.p.y)});
        if (before * after < 0.0 && std::fabs(before) > rounding && std::fabs(after) > rounding) return false;
    }
    return true;
}

// Whether the curves of the point (two curves) coincide about it to the
// tolerance tol() asks for once the tangents agree: CoincideAbout.
template <class Tol>
bool CoincideAboutTo(const MbCrossPoint& point, const Tol& tol) {
    const MbCurve2D& c2 = *point.curve2;
    const double d1 = point.curve1->GetParamDelta(), d2 = c2.GetParamDelta();
    MbCartPoint plus, minus;
    if (!RunsAlongBeside(point, d1, d2, plus, minus)) return false;
    // A point whose foot beside the touch lies near enough is on the second
    // curve; only one that lies farther asks for the nearest point of the
    // whole curve (over nested offsets, thousands of evaluations a search),
    // and that search stops once it is surely near enough. Near enough is
    // the tolerance: curves that part by more than that a step either side
    // of the touch run apart there, however little (a touch at a knot of a
    // high order curve and its mirror image, 8.7e-7 apart a step away where
    // the contact tolerance is 1.6e-7, is a touch). The first curve's
    // point at the touch itself is held to it too: curves within it a step
    // either side may part beyond it between (a bump between a stretch and
    // a crossing beside it), and share no stretch there.
    const double within = tol();
    auto onSecond = [&](const MbCartPoint& q) {
        double u = point.t2;
        return LocalFoot(c2, q, u).DistanceToPoint(q) <= within ||
               c2.DistanceToPointBelow(q, within) <= within;
    };
    return onSecond(PointAt(*point.curve1, point.t1)) && onSecond(plus) && onSecond(minus) &&
           !PartsAsATouch(point, d1, within);
}

} // namespace

bool CoincideAbout(const MbCrossPoint& point, double tol) {
    if (!point.curve1 || !point.curve2 || point.curve1 == point.curve2) return false;
    return CoincideAboutTo(point, [tol] { return tol; });
}

namespace {

// A touch point inside a stretch along which the two curves coincide: for
// two curves CoincideAbout to the pair's contact tolerance. A curve with
// itself: the points a step along the first branch lie on the curve, on
// their own branch; what is asked is whether they lie on the other, about
// t2, the branches running along each other there as two curves do. Its
// points are looked at within a window that reaches from t2 half way to t1
// on either side (the parameters between the branches taken the way round
// the seam of a closed curve where that is shorter), and the steps are held
// within a quarter of the way: no step reaches the other branch, and the
// window holds no parameter within a step of t1.
bool InsideCommonStretch(const MbCrossPoint& point) {
    const MbCurve2D& c1 = *point.curve1;
    const MbCurve2D& c2 = *point.curve2;
    if (!StrictlyInside(c1, point.t1) || !StrictlyInside(c2, point.t2)) return false;
    SamePointScale scale(c1, c2);
    if (&c1 != &c2) return CoincideAboutTo(point, [&] { return scale.Contact(); });
    auto apart = [&](double u, double v) {
        if (!c1.IsClosed()) return std::fabs(u - v);
        const double period = c1.GetTRange(), gap = std::fmod(std::fabs(u - v), period);
        return std::min(gap, period - gap); // a foot may lie a period or more away
    };
    const double gap = apart(point.t1, point.t2), half = 0.5 * gap;
    MbCartPoint plus, minus;
    if (!RunsAlongBeside(point, std::min(c1.GetParamDelta(), 0.25 * gap),
                         std::min(c2.GetParamDelta(), 0.25 * gap), plus, minus))
        return false;
    const double tol = scale.Contact();
    auto onOther = [&](const MbCartPoint& q) {
        double u = point.t2;
        const double foot = LocalFoot(c2, q, u).DistanceToPoint(q);
        return (apart(u, point.t2) <= half && foot <= tol) ||
               WindowDistanceBelow(c2, q, point.t2, half, tol) <= tol;
    };
    return onOther(plus) && onOther(minus);
}

} // namespace

bool IsTangentPair(const MbVector& u, const MbVector& v) {
    const double lu = u.Length(), lv = v.Length();
    if (lu < Math::LengthEps || lv < Math::LengthEps) return true;
    return std::fabs(u.x * v.y - u.y * v.x) / (lu * lv) < Math::AngleEps;
}

double ContactTolerance(double size) {
    const double scaled = 1e-9 * std::fabs(size);
    return scaled < Math::LengthEps ? scaled : Math::LengthEps; // NaN gives LengthEps
}

MbCartPoint Midway(const MbCartPoint& a, const MbCartPoint& b) {
    return MbCartPoint((a.x + b.x) * 0.5, (a.y + b.y) * 0.5);
}

void ExchangeCurves(MbCrossPoint& r) {
    std::swap(r.t1, r.t2);
    std::swap(r.curve1, r.curve2);
}

double SpreadBeforeBox(const MbCurve2D& c) {
    const auto* offset = dynamic_cast<const MbOffsetCurve*>(&c);
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    if (!offset || !offset->CachedGabarit().IsEmpty() || !(std::isfinite(tmin) && std::isfinite(tmax)))
        return std::numeric_limits<double>::quiet_NaN();
    constexpr int kSpreadSamples = 32;
    SArray<MbCartPoint> points(kSpreadSamples + 1, 1);
    for (int i = 0; i <= kSpreadSamples; ++i)
        points.Add(PointAt(c, i == kSpreadSamples ? tmax : tmin + (tmax - tmin) * i / kSpreadSamples));
    return FiniteSpread(points);
}

double FiniteSpread(const SArray<MbCartPoint>& points) {
    MbRect box;
    for (const MbCartPoint& p : points)
        if (std::isfinite(p.x) && std::isfinite(p.y)) box.Include(p);
    return box.IsEmpty() ? 0.0 : std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
}

double CoordinateRounding(const MbCartPoint& p) {
    return 1e3 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(p.x), std::fabs(p.y));
}

namespace {

// What a record of the array does with a point added: nothing, take it in
// (both parameters within eps), or keep it out (the same point, at other
// parameters).
enum class Meeting { none, merges, keepsOut };

Meeting MeetingOf(const MbCrossPoint& r, const MbCrossPoint& point, double eps,
                  std::optional<SamePointScale>& scale) {
    if (r.curve1 != point.curve1 || r.curve2 != point.curve2) return Meeting::none;
    if (std::fabs(r.t1 - point.t1) < eps && std::fabs(r.t2 - point.t2) < eps) return Meeting::merges;
    const bool samePoint = scale && std::fabs(r.p.x - point.p.x) < Math::LengthEps &&
                           std::fabs(r.p.y - point.p.y) < Math::LengthEps &&
                           scale->Same(r.p.DistanceToPoint(point.p));
    return samePoint ? Meeting::keepsOut : Meeting::none;
}

// How far a record's point lies from its curves at its parameters: the
// larger of the two distances.
double GapOf(const MbCrossPoint& r) {
    return std::max(PointAt(*r.curve1, r.t1).DistanceToPoint(r.p),
                    PointAt(*r.curve2, r.t2).DistanceToPoint(r.p));
}

// Of a record r and a point kept out as the same point at other
// parameters, whether the point takes r's place: where r lies off its
// curves by more than the pair's contact tolerance and the point lies
// nearer them. A piece of a contour that takes a crossing up to LengthEps
// beyond its end as its own gives such a record, which would hide the
// exact crossing on the next piece. Records both within the tolerance stay
// as they are.
bool ReplacesKeptRecord(const MbCrossPoint& r, const MbCrossPoint& point, SamePointScale& scale) {
    const double old = GapOf(r);
    if (!(old > scale.Contact())) return false;
    return GapOf(point) < old;
}

// Of a crossing r and a crossing kept out as the same point at other
// parameters, whether they are two crossings of the first curve over the
// second in opposite directions: both on their curves within the contact
// tolerance and at an angle, the first curve's tangent on opposite sides of
// the second's. A curve passing just across a sharp tip of the other
// crosses both of its legs so: it leaves on the side it came from, and the
// one point they make is a touch. The same crossing met twice (found on
// both pieces at a joint, or beyond the end of one) has one direction. A
// curve with itself is left alone: its crossings come in both orders of
// the branches.
bool OppositeCrossings(const MbCrossPoint& r, const MbCrossPoint& point, SamePointScale& scale) {
    if (r.state != 0 || point.state != 0 || r.curve1 == r.curve2) return false;
    const double tol = scale.Contact();
    if (!(GapOf(r) <= tol) || !(GapOf(point) <= tol)) return false;
    const MbVector a1 = FirstDerAt(*r.curve1, r.t1), a2 = FirstDerAt(*r.curve2, r.t2);
    const MbVector b1 = FirstDerAt(*point.curve1, point.t1), b2 = FirstDerAt(*point.curve2, point.t2);
    if (IsTangentPair(a1, a2) || IsTangentPair(b1, b2)) return false;
    const double sa = a1.x * a2.y - a1.y * a2.x, sb = b1.x * b2.y - b1.y * b2.x;
    return (sa < 0.0 && sb > 0.0) || (sa > 0.0 && sb < 0.0);
}

// What a record r does with a point kept out as the same point at other
// parameters: the point takes its place where r lies off its curves
// (ReplacesKeptRecord); two crossings in opposite directions are a touch.
void KeepOut(MbCrossPoint& r, const MbCrossPoint& point, SamePointScale& scale) {
    if (ReplacesKeptRecord(r, point, scale))
        r = point;
    else if (OppositeCrossings(r, point, scale))
        r.state = 1;
}

void MergeInto(MbCrossPoint& r, const MbCrossPoint& point) {
    r.p = Midway(r.p, point.p);
    r.t1 = (r.t1 + point.t1) * 0.5;
    r.t2 = (r.t2 + point.t2) * 0.5;
    if (r.curve1 && r.curve2) {
        // The curves bring the merged parameters into their ranges in place.
        MbVector d1, d2;
        r.curve1->FirstDer(r.t1, d1);
        r.curve2->FirstDer(r.t2, d2);
        r.state = IsTangentPair(d1, d2) ? 1 : 0;
    }
}

// Whether a point met by no record is kept out all the same: a touch inside
// a stretch the curves share (gathered where that is asked for).
bool InsideShared(const MbCrossPoint& point, bool root) {
    if (root || point.state != 1 || !point.curve1 || !point.curve2 || !InsideCommonStretch(point))
        return false;
    KeptOutTouches::Gather(point);
    return true;
}

} // namespace

void AddOrMergeCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point, double eps, bool root) {
    // Every record compared below holds the point's curves.
    std::optional<SamePointScale> scale;
    if (point.curve1 && point.curve2) scale.emplace(*point.curve1, *point.curve2);
    for (MbCrossPoint& r : points) {
        if (r.curve1 != point.curve1 || r.curve2 != point.curve2) continue;
        const bool samePoint = scale && std::fabs(r.p.x - point.p.x) < Math::LengthEps &&
                               std::fabs(r.p.y - point.p.y) < Math::LengthEps &&
                               scale->Same(r.p.DistanceToPoint(point.p));
        if (samePoint && !(std::fabs(r.t1 - point.t1) < eps && std::fabs(r.t2 - point.t2) < eps)) {
            KeepOut(r, point, *scale);
            return;
        }
        if (!(std::fabs(r.t1 - point.t1) < eps && std::fabs(r.t2 - point.t2) < eps)) continue;
        MergeInto(r, point);
        return;
    }
    if (InsideShared(point, root)) return;
    points.Add(point);
}

CrossPointIndex::CrossPointIndex(const SArray<MbCrossPoint>& points, uint32_t first, const MbCurve2D* c1,
                                 const MbCurve2D* c2)
    : points_(points), first_(first), c1_(c1), c2_(c2) {
    Sync();
}

void CrossPointIndex::Sync() {
    for (auto& keys : keys_) keys.resize(points_.Count(), std::numeric_limits<double>::quiet_NaN());
    for (; synced_ < points_.Count(); ++synced_) {
        const MbCrossPoint& r = points_[synced_];
        if (synced_ >= first_ || (r.curve1 == c1_ && r.curve2 == c2_)) {
            held_.push_back(synced_);
            Insert(synced_);
        }
    }
    if (!sorted_ && held_.size() >= kSortFrom) {
        sorted_ = true;
        for (const uint32_t k : held_)
            for (int i = 0; i < 3; ++i)
                if (!std::isnan(keys_[i][k])) by_[i].emplace(keys_[i][k], k);
    }
}

void CrossPointIndex::Insert(uint32_t k) {
    const MbCrossPoint& r = points_[k];
    const double keys[3] = {r.t1, r.t2, r.p.x};
    for (int i = 0; i < 3; ++i) {
        keys_[i][k] = keys[i];
        if (sorted_ && !std::isnan(keys[i])) by_[i].emplace(keys[i], k);
    }
}

void CrossPointIndex::Erase(uint32_t k) {
    for (int i = 0; i < 3; ++i) {
        const double key = keys_[i][k];
        if (std::isnan(key) || !sorted_) continue;
        for (auto [it, end] = by_[i].equal_range(key); it != end; ++it)
            if (it->second == k) {
                by_[i].erase(it);
                break;
            }
        keys_[i][k] = std::numeric_limits<double>::quiet_NaN();
    }
}

void CrossPointIndex::Refresh(uint32_t k) {
    Sync();
    const MbCrossPoint& r = points_[k];
    if (k < first_ && (r.curve1 != c1_ || r.curve2 != c2_)) return;
    Erase(k);
    Insert(k);
}

void AddOrMergeCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point, double eps, bool root,
                          CrossPointIndex& index) {
    index.Sync();
    if (point.curve1 != index.Curve1() || point.curve2 != index.Curve2() || !point.curve1 || !point.curve2) {
        // Not the index's pair: the records before its first are not all held.
        const uint32_t count = points.Count();
        AddOrMergeCrossPoint(points, point, eps, root);
        for (uint32_t k = 0; k < count; ++k) index.Refresh(k);
        index.Sync();
        return;
    }
    // The records that may meet the point: both parameters within eps, or
    // the point within LengthEps in x. The first of them in the array that
    // meets it decides, as a scan of the array would.
    std::vector<uint32_t> near;
    auto take = [&](uint32_t k) { near.push_back(k); };
    if (eps > 0.0) index.VisitNear(CrossPointIndex::kT1, point.t1, eps, take);
    index.VisitNear(CrossPointIndex::kX, point.p.x, Math::LengthEps, take);
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    std::optional<SamePointScale> scale;
    scale.emplace(*point.curve1, *point.curve2);
    for (const uint32_t k : near) {
        const Meeting m = MeetingOf(points[k], point, eps, scale);
        if (m == Meeting::none) continue;
        if (m == Meeting::merges) {
            MergeInto(points[k], point);
            index.Refresh(k);
        } else {
            KeepOut(points[k], point, *scale);
            index.Refresh(k);
        }
        return;
    }
    if (InsideShared(point, root)) return;
    points.Add(point);
    index.Sync();
}
