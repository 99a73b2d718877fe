#include "geometry/contours/curve_intersect.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <set>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "geometry/contours/box_grid.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/cross_point_merge.h"
#include "geometry/curves/break_info.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/line.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"

namespace {

// Floor of the sampling steps as a share of the parameter range: a curve
// whose DeviationStep answers 0, a negative value or NaN is still sampled
// in at most 1 / share steps (the sample tables compare every sample with
// every other).
constexpr double kMinSampleShare = 1e-3;
// Derivatives shorter than this are not used for the tangent-line
// prediction of the sample pairs.
constexpr double kTinyDerivative = 1e-10;

unsigned char TangencyState(const MbCurve2D& c1, double t1, const MbCurve2D& c2, double t2) {
    return IsTangentPair(FirstDerAt(c1, t1), FirstDerAt(c2, t2)) ? 1 : 0;
}

MbVector Unit(const MbVector& v) {
    const double l = v.Length();
    return l > 0.0 ? v / l : MbVector();
}

// The point and the first derivatives at t (order of them, up to two) in one
// evaluation: a curve built on others (an offset of a contour of offsets)
// evaluates each of them once for all, not once for each.
struct Jet {
    MbCartPoint p;
    MbVector d[2];
};

Jet JetAt(const MbCurve2D& c, double t, int order) {
    Jet j;
    c.Explore(t, order, j.p, j.d);
    return j;
}

// The usable range of a curve, false when there is none to walk.
bool WalkRange(const MbCurve2D& c, double& tmin, double& tmax) {
    tmin = c.GetTMin();
    tmax = c.GetTMax();
    return std::isfinite(tmin) && std::isfinite(tmax) && tmax > tmin;
}

double StepFrom(const MbCurve2D& c, double t, double minStep) {
    const double s = std::fabs(c.DeviationStep(t, Math::deviateSag));
    return s >= minStep ? s : minStep; // NaN too
}

bool IsEmptyWithin(const MbRect& r, double eps) {
    return r.xmax + eps < r.xmin - eps || r.ymax + eps < r.ymin - eps;
}

// The size of a curve: the diagonal of its box (0 when it has none).
double CurveSize(const MbCurve2D& c) {
    MbRect box;
    c.AddYourGabaritTo(box);
    if (box.IsEmpty()) return 0.0;
    return std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
}

// The share of a parameter range below which Newton steps that no longer
// shrink are the rounding of the derivatives (RefineTouch).
constexpr double kStalledStep = 1e-10;

// Newton's steps towards a root of multiplicity m shrink by (m - 1) / m
// each: at a touch of high order, where the curves' distance rises as the
// fourth power of the way or more (a curve with four poles on a line
// beside a knot), its slope's root is a triple one and the steps crawl by two
// thirds, 32 of them ending far from the touch on the flat approach. Two
// steps in a row that shrank by one ratio within kSteadyRatioLow ..
// kSteadyRatioHigh (to kSteadyRatioSpread) tell the multiplicity, and the
// next step is taken m times as long, onto the root.
constexpr double kSteadyRatioLow = 0.4, kSteadyRatioHigh = 0.9, kSteadyRatioSpread = 0.05;

// The factor of the next Newton step du: 1, or m where the steps shrink
// steadily; lastRaw and lastRatio carry the last step's length and its
// shrink from one call to the next.
template <int N>
double MultipleRootScale(const double (&du)[N], double& lastRaw, double& lastRatio) {
    double raw = 0.0;
    for (int k = 0; k < N; ++k) raw = std::max(raw, std::fabs(du[k]));
    const double ratio = lastRaw > 0.0 ? raw / lastRaw : 0.0;
    const bool steady = ratio >= kSteadyRatioLow && ratio <= kSteadyRatioHigh &&
                        std::fabs(ratio - lastRatio) <= kSteadyRatioSpread;
    lastRaw = raw;
    // After a jump the shrinking is measured afresh.
    lastRatio = steady ? 0.0 : ratio;
    if (steady) lastRaw = 0.0;
    return steady ? 1.0 / (1.0 - ratio) : 1.0;
}

// The touch beside a crossing found where two curves run together: the
// rounding about a touch may split it into two crossings close together,
// neither at the touch, and a search meets the curves anywhere along the
// stretch where they lie within LengthEps of each other. Newton's method on
// the system of the touch (step(t, dt) gives the step of each of the N
// unknowns, false where the system is singular) finds from such a crossing
// the place where the curves run parallel and their distance turns; each
// unknown stays within a thousandth of its range of its start and inside
// the range (one of a closed curve may pass its seam: the touch may lie
// just beyond it; one of an open curve is held at its ends). It is the
// touch when the distance there, gap(t), is within tol: t is then set to
// it, else left. Every crossing of one touch refines
// to the same place, to rounding, and so merges with the others. The steps
// have converged when they reach the rounding of the parameters, or when,
// below kStalledStep of the range, they no longer shrink: the rounding of
// the derivatives then sets them (the steps about the touch of a rational
// cubic of unequal weights jumped to and fro by 2.5 times the rounding of
// its range, and the touch was given as the two crossings beside it).
template <int N, class Step, class Gap>
bool RefineTouch(double (&t)[N], const double (&tmin)[N], const double (&tmax)[N], const bool (&closed)[N],
                 Step&& step, Gap&& gap, double tol) {
    double u[N], last[N];
    for (int k = 0; k < N; ++k) u[k] = t[k];
    double lastRaw = 0.0, lastRatio = 0.0;
    for (int i = 0; i < 32; ++i) {
        double du[N];
        if (!step(u, du)) return false;
        const double scale = MultipleRootScale(du, lastRaw, lastRatio);
        for (int k = 0; k < N; ++k) du[k] *= scale;
        bool converged = true, stalled = i > 0;
        for (int k = 0; k < N; ++k) {
            // An iterate past an end of an open curve is held at the end:
            // a touch just inside it is met from there.
            const double next = closed[k] ? u[k] - du[k] : std::clamp(u[k] - du[k], tmin[k], tmax[k]);
            if (!(std::fabs(next - t[k]) <= 1e-3 * (tmax[k] - tmin[k]))) return false;
            du[k] = u[k] - next;
            // Converged to rounding: the steps of a curve whose derivatives
            // carry rounding noise (a rational one of high order) jitter
            // about the place without shrinking to the last bit.
            converged = converged && (std::fabs(du[k]) <= 4.0 * std::numeric_limits<double>::epsilon() *
                                                              std::max(1.0, std::fabs(next)) ||
                                      std::fabs(du[k]) <= 1e-13 * (tmax[k] - tmin[k]));
            stalled = stalled && std::fabs(du[k]) <= kStalledStep * (tmax[k] - tmin[k]) &&
                      !(std::fabs(du[k]) < 0.5 * last[k]);
            last[k] = std::fabs(du[k]);
            u[k] = next;
        }
        if (converged || stalled) {
            if (!(gap(u) <= tol)) return false;
            for (int k = 0; k < N; ++k) t[k] = u[k];
            return true;
        }
    }
    return false;
}

// An iterate of an open curve is held inside its range: the evaluation
// there is the curve's own, and a root found is one of the curve.
void HoldInRange(const MbCurve2D& c, double& t) {
    if (c.IsClosed()) return;
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    if (t < tmin) t = tmin;
    if (t > tmax) t = tmax;
}

// The curve's correction of a parameter of a point found on it (folded into
// a closed curve's range, and onto an end within paramEpsilon); a closed
// curve's only where the point moves by no more than the contact tolerance,
// else only the fold by whole periods. A curve that runs fast for its
// parameter (an order 2 NURBS of short knot steps) moves farther than the
// tolerance within paramEpsilon: a touch beside its seam taken onto the
// seam lies on neither curve. (An open curve's end is where the searches
// and the end pass meet a touch beside it: that stays. Without openEnds an
// open curve's end too is taken only where the point moves within the
// tolerance: the foot of a node's contact, whose ends within the tolerance
// NodeContacts took already, stays, as where a corner touches a fast leg
// just short of its end.)
void CorrectInPlace(const MbCurve2D& c, double& t, bool openEnds = true) {
    double k = t;
    c.CorrectCyclicParameter(k);
    if (k == t || !std::isfinite(k) || (openEnds && !c.IsClosed()) ||
        PointAt(c, k).DistanceToPoint(PointAt(c, t)) <= ContactTolerance(CurveSize(c))) {
        t = k;
        return;
    }
    if (!c.IsClosed()) return;
    const double tmin = c.GetTMin(), period = c.GetTMax() - tmin;
    if (period > 0.0) t -= period * std::floor((t - tmin) / period);
}

// A parameter of a crossing taken into the curve's range: a closed curve's
// folded by whole periods, an open curve's held at its ends. An end (or the
// seam) near the parameter is left to SnapToEnds, which takes it only where
// the point barely moves: over a span that runs fast for its parameter a
// crossing paramEpsilon before the end lies far from it.
void FoldInPlace(const MbCurve2D& c, double& t) {
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    if (c.IsClosed())
        FoldParameter(t, tmin, tmax, tmax - tmin);
    else
        t = std::clamp(t, tmin, tmax);
}

// c1's point p at s, its foot q on c2 (at v, set to it, looked for from
// where it is) and c2's tangent d2 there.
struct FootOnSecond {
    MbCartPoint p, q;
    MbVector d2;

    FootOnSecond(const MbCurve2D& c1, const MbCurve2D& c2, double s, double& v)
        : p(PointAt(c1, s)), q(LocalFoot(c2, p, v)), d2(FirstDerAt(c2, v)) {}
    // Positive where p lies on c2's left, times the tangent's length.
    double Side() const { return d2.Cross(p - q); }
};

// The side of c2 on which c1's point at s lies, by the sign of the cross
// product with c2's tangent at the foot (v, set to it, from where it is);
// the gap between the point and its foot in gap.
double SideAt(const MbCurve2D& c1, const MbCurve2D& c2, double s, double& v, double& gap) {
    const FootOnSecond f(c1, c2, s, v);
    gap = f.p.DistanceToPoint(f.q);
    return f.Side();
}

// How many stretches between two neighbouring crossings of one sense a
// pair of curves searches against the other curve at most, and as many
// more for each crossing those searches found.
constexpr int kStretchSearches = 16;

// How far, times the sine of the curves' angle at the meeting, a meeting
// may lie from a touch that stands for it, in contact tolerances. Where the
// curves' distance d rises from d0 at the touch as the n-th power of the
// way s along them, they cross where s times the slope of d is n |d0|: at
// most twice the tolerance beside a touch of curves that bend apart (n 2),
// four times beside one of higher order. A crossing farther out at that
// angle is one of its own, the curves parting beyond the tolerance between
// it and the touch.
constexpr double kTouchSpreads = 4.0;

// Whether a touch refined from a meeting of two curves stands for it: at
// the touch's point p the curves lie gap apart, on the side atTouch (a
// signed distance, or its sign) of each other, and on the side beyond,
// beyondGap apart, as far past the touch again as twice the meeting lies
// before it. They meet at the touch to the rounding of its coordinates, or
// they pass back beyond it, parting there beyond that rounding, so that the
// rounding, or a dip within the tolerance, split one touch into two
// crossings. Where they meet beyond to the rounding, its side tells
// nothing: the bottom of a dip between a crossing and a touch of their own
// (a curve and its mirror image beside a seam), whose place beyond lay by
// the touch, was taken for one touch in place of both. A crossing beside a
// dip within the tolerance that the curves do not cross back from (they
// come back only to touch farther on, or part) stays where it lies on both
// curves: the bottom of the dip does not. Nor does a touch from whose
// stretch the meeting lies too far for its angle there (spread: the
// distance from the meeting's point to p times the sine of that angle;
// kTouchSpreads): a curve and its mirror image cross at small angles a few
// thousandths from a touch, the curves parting by a hundred tolerances
// between, and such a crossing refined to the touch was lost.
bool StandsForMeeting(double atTouch, double gap, double beyond, double beyondGap, const MbCartPoint& p,
                      double spread, double tol) {
    const double rounding = CoordinateRounding(p);
    return !(spread > kTouchSpreads * tol) &&
           (gap <= rounding || (atTouch * beyond < 0.0 && beyondGap > rounding));
}

// The parameter as far past the touch u as twice the meeting t lies
// before it, held in an open curve's range.
double BeyondTouch(const MbCurve2D& c, double t, double u) {
    double beyond = u + 2.0 * (u - t);
    HoldInRange(c, beyond);
    return beyond;
}

// The touch of a curve with an analytic curve given by the implicit
// function f along the curve (value(t, f, df)), a signed distance from the
// analytic curve, and its slope (slope(t, g, dg)): the extremum of f, Newton
// on its slope, where it stands for the meeting at root (StandsForMeeting).
template <class Value, class Slope>
bool RefineImplicitTouch(const MbCurve2D& curve, Value& value, Slope& slope, double tol, double& root) {
    double t[1] = {root};
    const double lo[1] = {curve.GetTMin()}, hi[1] = {curve.GetTMax()};
    auto step = [&](const double(&u)[1], double(&du)[1]) {
        double g = 0.0, dg = 0.0;
        slope(u[0], g, dg);
        du[0] = g / dg;
        return dg != 0.0 && std::isfinite(du[0]);
    };
    auto gap = [&](const double(&u)[1]) {
        double f = 0.0, unused = 0.0;
        value(u[0], f, unused);
        return std::fabs(f);
    };
    const bool closed[1] = {curve.IsClosed()};
    if (!RefineTouch(t, lo, hi, closed, step, gap, tol)) return false;
    double atTouch = 0.0, beyond = 0.0, unused = 0.0, rate = 0.0;
    value(t[0], atTouch, unused);
    value(BeyondTouch(curve, root, t[0]), beyond, unused);
    // The distance's rate along the curve over the curve's speed is the
    // sine of the angle at the meeting.
    const Jet at = JetAt(curve, root, 1);
    value(root, unused, rate);
    const MbCartPoint p = PointAt(curve, t[0]);
    const double spread = p.DistanceToPoint(at.p) * std::fabs(rate) / at.d[0].Length();
    if (!StandsForMeeting(atTouch, std::fabs(atTouch), beyond, std::fabs(beyond), p, spread, tol))
        return false;
    root = t[0];
    return true;
}

// The signed distance of a curve's points to a line (positive on its left)
// and its slope along the curve.
struct LineDistanceAlong {
    const MbCurve2D& curve;
    MbVector normal;
    MbCartPoint origin;

    LineDistanceAlong(const MbLine& line, const MbCurve2D& c) : curve(c), origin(line.origin) {
        const MbVector d = Unit(MbVector(line.direction));
        normal = MbVector(-d.y, d.x);
    }
    void operator()(double t, double& f, double& df) const {
        const Jet j = JetAt(curve, t, 1);
        f = normal.Dot(j.p - origin);
        df = normal.Dot(j.d[0]);
    }
    void Slope(double t, double& g, double& dg) const {
        const Jet j = JetAt(curve, t, 2);
        g = normal.Dot(j.d[0]);
        dg = normal.Dot(j.d[1]);
    }
};

// Whether two curves meet at so small an angle that the meeting may lie on
// the stretch where they run together at a touch: a search ends anywhere
// there once the curves are within LengthEps, where the angle is still up
// to the square root of LengthEps times their relative curvature.
bool CurvesRunAlong(const MbCurve2D& c1, double t1, const MbCurve2D& c2, double t2) {
    return RunAlong(FirstDerAt(c1, t1), FirstDerAt(c2, t2));
}

// The touch at a knot of either curve near (t1, t2), where Newton's method
// on the touch's system does not settle: at a touch of high order at a
// knot (four poles of an order 5 curve on a line) the distance rises as
// the fourth power of the way on both sides, its slope stays below the
// rounding of the derivatives a hundredth of a span from the knot, and
// the curve is smooth across the knot only to its third derivative. The
// knots within a thousandth of the range of the start (the reach of the
// Newton steps) are tried, nearest first: the first whose point lies on
// the other curve to the rounding of its coordinates, the tangents
// running along each other there, is the touch (t1, t2 set to it).
bool KnotTouch(const MbCurve2D& c1, const MbCurve2D& c2, double& t1, double& t2) {
    for (const bool first : {true, false}) {
        const MbCurve2D &c = first ? c1 : c2, &other = first ? c2 : c1;
        if (c.IsA() != ct_Nurbs) continue;
        const double t = first ? t1 : t2, reach = 1e-3 * (c.GetTMax() - c.GetTMin());
        const SArray<double>& knots = static_cast<const MbNurbs&>(c).GetKnots();
        double best = t;
        bool any = false;
        for (const double k : knots)
            if (k > c.GetTMin() && k < c.GetTMax() && std::fabs(k - t) <= reach &&
                (!any || std::fabs(k - t) < std::fabs(best - t))) {
                best = k;
                any = true;
            }
        if (!any) continue;
        double u = first ? t2 : t1;
        const MbCartPoint p = PointAt(c, best), q = LocalFoot(other, p, u);
        if (!(p.DistanceToPoint(q) <= CoordinateRounding(p)) ||
            !RunAlong(FirstDerAt(c, best), FirstDerAt(other, u)))
            continue;
        (first ? t1 : t2) = best;
        (first ? t2 : t1) = u;
        return true;
    }
    return false;
}

// The place near (t1, t2) where the tangents of two curves run parallel
// (D1 x D2 = 0) and the line between their points stands square to them
// (W . D2 = 0, W = P1 - P2), where the curves lie within tol of each other
// (RefineTouch): t1 and t2 are set to it, else left.
bool SolvePairTouch(const MbCurve2D& c1, const MbCurve2D& c2, double tol, double& t1, double& t2) {
    double t[2] = {t1, t2};
    const double lo[2] = {c1.GetTMin(), c2.GetTMin()}, hi[2] = {c1.GetTMax(), c2.GetTMax()};
    auto step = [&](const double(&u)[2], double(&du)[2]) {
        const Jet j1 = JetAt(c1, u[0], 2), j2 = JetAt(c2, u[1], 2);
        const MbVector &d1 = j1.d[0], &a1 = j1.d[1], &d2 = j2.d[0], &a2 = j2.d[1];
        const MbVector w = j1.p - j2.p;
        const double f1 = d1.Cross(d2), f2 = w.Dot(d2);
        const double j00 = a1.Cross(d2), j01 = d1.Cross(a2), j10 = d1.Dot(d2), j11 = w.Dot(a2) - d2.Length2();
        const double det = j00 * j11 - j01 * j10;
        du[0] = (f1 * j11 - f2 * j01) / det;
        du[1] = (j00 * f2 - j10 * f1) / det;
        return det != 0.0 && std::isfinite(du[0]) && std::isfinite(du[1]);
    };
    auto gap = [&](const double(&u)[2]) { return PointAt(c1, u[0]).DistanceToPoint(PointAt(c2, u[1])); };
    const bool closed[2] = {c1.IsClosed(), c2.IsClosed()};
    if (!RefineTouch(t, lo, hi, closed, step, gap, tol)) return KnotTouch(c1, c2, t1, t2);
    t1 = t[0];
    t2 = t[1];
    return true;
}

// How many times the rounding of one coordinate (eps times the largest of
// them) the distance of two curves must reach before its sign and its bend
// at a turn tell anything: each point carries a few roundings of its own.
constexpr double kGapNoise = 8.0;

// The signed distance of c1's point at s from c2 (positive on c2's left),
// its foot v on c2 looked for from where it is: the part of the way from
// the foot square to c2's tangent, which a foot off by rounding along the
// tangent leaves as it is. NaN where c2 stands still at the foot.
double SignedGapAlong(const MbCurve2D& c1, const MbCurve2D& c2, double s, double& v) {
    const FootOnSecond f(c1, c2, s, v);
    return f.Side() / f.d2.Length();
}

// The turn of two curves' distance at (t1, t2), where their tangents run
// parallel, taken for their touch, may be a bump between two meetings:
// where one curve's curvature jumps at a knot just beside the touch, the
// other curve's curvature lying between the knot's two, the curves bend
// apart on one side of the knot and together on the other, cross a little
// way beside the touch and part by up to some 1e-12 between the crossing
// and the touch. Newton's method finds that turn as readily as the touch,
// and a halving by the sign of the distance's slope, noise about so flat a
// touch, ends anywhere between them. The touch stands where the curves
// come nearest. At a bump the distance f is largest (f times its bend f''
// is negative, f beyond its rounding); the touch is the turn beside it
// where the curves come nearer. It is looked for on both sides of the bump
// by the distance's values alone, their signs within the rounding telling
// nothing: stepping out from an eighth of the bump's half width (where f
// would fall back to 0 at its bend) and doubling, up to 32 half widths,
// until the distance turns back (a golden-section search then takes the
// turn's place, Newton's method the touch there) or passes to the far
// side deeper than the bump (a crossing, and no nearer turn beyond it).
// t1 and t2 are set to the nearest of the touches found, where the curves
// meet nearer there than at the bump.
void TouchBesideBump(const MbCurve2D& c1, const MbCurve2D& c2, double tol, double& t1, double& t2) {
    const Jet j1 = JetAt(c1, t1, 2), j2 = JetAt(c2, t2, 2);
    const double speed = j2.d[0].Length();
    const double f0 = j2.d[0].Cross(j1.p - j2.p) / speed;
    const double noise =
        kGapNoise * std::numeric_limits<double>::epsilon() *
        std::max({std::fabs(j1.p.x), std::fabs(j1.p.y), std::fabs(j2.p.x), std::fabs(j2.p.y)});
    if (!(std::fabs(f0) > noise)) return;
    // The foot on c2 moves ratio times as fast as c1's point.
    const double ratio = j1.d[0].Dot(j2.d[0]) / (speed * speed);
    const double bend = j2.d[0].Cross(j1.d[1] - ratio * ratio * j2.d[1]) / speed;
    if (!(f0 * bend < 0.0)) return;
    const double width = std::sqrt(2.0 * std::fabs(f0 / bend));
    const double lo = c1.GetTMin(), hi = c1.GetTMax(), reach = 1e-3 * (hi - lo);
    if (!(width > 0.0) || !(width < reach)) return;
    // g rises from its least, -|f0| at the bump, towards the touch.
    const double sign = f0 < 0.0 ? 1.0 : -1.0;
    double v = t2;
    auto g = [&](double s) { return sign * SignedGapAlong(c1, c2, s, v); };
    double best = std::fabs(f0);
    for (const double side : {-1.0, 1.0}) {
        v = t2;
        double before = t1, last = t1, high = -std::fabs(f0), lastV = t2;
        bool turned = false;
        double s = t1;
        for (int k = -3; k <= 5 && !turned; ++k) {
            s = t1 + side * width * std::ldexp(1.0, k);
            if (!c1.IsClosed() && !(s >= lo && s <= hi)) break;
            const double at = g(s);
            if (!std::isfinite(at) || at > std::fabs(f0)) break;
            if (at < high - noise) {
                turned = true;
                break;
            }
            before = last;
            last = s;
            lastV = v;
            high = at;
        }
        if (!turned) continue;
        // The turn lies between before and s, about last.
        constexpr double kGolden = 0.6180339887498949;
        double a = std::min(before, s), b = std::max(before, s);
        v = lastV;
        double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a);
        double g1 = g(x1), g2 = g(x2);
        // Each step narrows the bracket or ends the search: a bump a few
        // roundings of the parameter wide leaves a thousandth of it below
        // the spacing of the doubles there, and the bracket stops shrinking.
        for (double was = b - a; was > 1e-3 * width; was = b - a) {
            if (g1 >= g2) {
                b = x2;
                x2 = x1;
                g2 = g1;
                x1 = b - kGolden * (b - a);
                g1 = g(x1);
            } else {
                a = x1;
                x1 = x2;
                g1 = g2;
                x2 = a + kGolden * (b - a);
                g2 = g(x2);
            }
            if (!(b - a < was)) break;
        }
        double s1 = g1 >= g2 ? x1 : x2;
        g(s1);
        double s2 = v;
        // Newton's touch where it stays within the turn's bracket, else the
        // turn's place by the values.
        double n1 = s1, n2 = s2;
        if (SolvePairTouch(c1, c2, tol, n1, n2) && n1 >= a - width && n1 <= b + width) {
            s1 = n1;
            s2 = n2;
        }
        const double gap = PointAt(c1, s1).DistanceToPoint(PointAt(c2, s2));
        if (!(gap < best)) continue;
        best = gap;
        t1 = s1;
        t2 = s2;
    }
}

// The touch of two curves refined from a meeting at (t1, t2)
// (SolvePairTouch), where it stands for the meeting (StandsForMeeting), at
// the nearer touch beside it where it is a bump (TouchBesideBump); a
// curve pair with a line takes the line's distance along the other curve.
bool RefinePairTouch(const MbCurve2D& c1, const MbCurve2D& c2, double tol, double& t1, double& t2) {
    for (const bool first : {true, false}) {
        const MbCurve2D &line = first ? c1 : c2, &other = first ? c2 : c1;
        if (line.IsA() != ct_Line) continue;
        double& t = first ? t2 : t1; // set only where the touch is found
        if (!RefineLineTouch(static_cast<const MbLine&>(line), other, tol, t)) return false;
        (first ? t1 : t2) = line.PointProjection(PointAt(other, t));
        return true;
    }
    double t[2] = {t1, t2};
    if (!SolvePairTouch(c1, c2, tol, t[0], t[1])) return false;
    double v = t[1], beyondV = BeyondTouch(c2, t2, t[1]), apart = 0.0, beyondGap = 0.0;
    const double atTouch = SideAt(c1, c2, t[0], v, apart);
    const double beyond = SideAt(c1, c2, BeyondTouch(c1, t1, t[0]), beyondV, beyondGap);
    const Jet j1 = JetAt(c1, t1, 1);
    const MbVector d2 = FirstDerAt(c2, t2);
    const MbCartPoint p = PointAt(c1, t[0]);
    const double spread =
        p.DistanceToPoint(j1.p) * std::fabs(j1.d[0].Cross(d2)) / (j1.d[0].Length() * d2.Length());
    if (!StandsForMeeting(atTouch, apart, beyond, beyondGap, p, spread, tol)) return false;
    TouchBesideBump(c1, c2, tol, t[0], t[1]);
    t1 = t[0];
    t2 = t[1];
    return true;
}

// Whether a new root's record cp is the same point as a record the call
// found before it (from `from` on), and so one point with it: a line or
// circle passing just beside a sharp tip crosses both legs within LengthEps
// of each other, and a circle touching a leg beside a corner crosses the
// next one there. The one kept is chosen by TakesOverSamePoint. Records
// whose parameters both lie within paramEpsilon are left to the merge,
// which takes their middle.
bool MergedWithSamePoint(const MbCurve2D& other, const MbCurve2D& curve, const MbCrossPoint& cp, double tol,
                         uint32_t from, SArray<MbCrossPoint>& result) {
    std::optional<double> same; // measured at first need: the boxes of both curves
    for (uint32_t k = from; k < result.Count(); ++k) {
        MbCrossPoint& r = result[k];
        if (!(std::fabs(r.p.x - cp.p.x) < Math::LengthEps && std::fabs(r.p.y - cp.p.y) < Math::LengthEps)) continue;
        const double d = r.p.DistanceToPoint(cp.p);
        if (!(d < Math::LengthEps)) continue;
        if (std::fabs(r.t1 - cp.t1) < Math::paramEpsilon && std::fabs(r.t2 - cp.t2) < Math::paramEpsilon)
            continue;
        if (!same) same = SamePointDistance(other, curve);
        if (!(d < *same)) continue;
        if (TakesOverSamePoint(other, curve, cp, r, tol)) r = cp;
        return true;
    }
    return false;
}

// A root of the curve on the analytic other curve: the record with the
// other's parameter of the point, a touch or a crossing whose state comes
// from the tangents. A crossing where the curves run along each other is
// refined to the touch beside it (RefineImplicitTouch) where there is one.
// A crossing lies on the curve; a touch, where the curves may stay apart by
// up to the tolerance, midway between the curve's point and its foot on the
// other. A root at the same point as one found before from `from` on is one
// point with it (MergedWithSamePoint).
template <class Value, class Slope>
void AddRoot(const MbCurve2D& other, const MbCurve2D& curve, double root, bool touch, Value& value,
             Slope& slope, double tol, uint32_t from, SArray<MbCrossPoint>& result) {
    // A crossing within paramEpsilon of an open end takes the end only where
    // the point barely moves: over an end span that runs fast for its
    // parameter the end lies far off the other curve. (The pair search
    // corrects its crossings alike.)
    CorrectInPlace(curve, root, touch);
    MbCrossPoint cp;
    cp.p = PointAt(curve, root);
    cp.t1 = other.PointProjection(cp.p);
    cp.t2 = root;
    const MbVector d1 = FirstDerAt(other, cp.t1), d2 = FirstDerAt(curve, root);
    cp.state = touch || IsTangentPair(d1, d2) ? 1 : 0;
    if (!touch && RunAlong(d1, d2) && RefineImplicitTouch(curve, value, slope, tol, root)) {
        CorrectInPlace(curve, root);
        cp.p = PointAt(curve, root);
        cp.t1 = other.PointProjection(cp.p);
        cp.t2 = root;
        cp.state = 1;
    }
    if (cp.state == 1) cp.p = Midway(cp.p, PointAt(other, cp.t1));
    if (MergedWithSamePoint(other, curve, cp, tol, from, result)) return;
    AddOrMergeCrossPoint(result, cp, Math::paramEpsilon, true);
}

// --- axis lines -------------------------------------------------------------------

void AxisCross(const MbCurve2D& curve, int axis, double value, SArray<double>& params) {
    const double eps = Math::LengthEps;
    // A box farther than eps from the line holds no crossing.
    auto boxAside = [&] {
        MbRect box;
        curve.AddYourGabaritTo(box);
        const double lo = axis == 1 ? box.ymin : box.xmin, hi = axis == 1 ? box.ymax : box.xmax;
        return IsEmptyWithin(box, eps) || lo - eps >= value || hi + eps <= value;
    };
    // Where the box is not measured yet, the roots are found first: a curve
    // seen on both sides of the line, or within eps of it, has a box that
    // holds those points and reaches the line; only roots found otherwise
    // ask for the box.
    const double spread = SpreadBeforeBox(curve);
    double tol = std::isnan(spread) ? 0.0 : ContactTolerance(spread);
    const bool boxFirst = !(tol == eps);
    if (boxFirst) {
        if (boxAside()) return;
        tol = ContactTolerance(CurveSize(curve));
    }
    auto coord = [axis](const auto& v) { return axis == 1 ? v.y : v.x; };
    bool above = false, below = false, within = false;
    auto seen = [&](const MbCartPoint& p) {
        const double f = coord(p) - value;
        above = above || f > 0.0;
        below = below || f < 0.0;
        within = within || std::fabs(f) < eps;
    };
    std::vector<double> roots;
    CurveImplicitRoots(
        curve,
        [&](double t, double& f, double& df) {
            const Jet j = JetAt(curve, t, 1);
            f = coord(j.p) - value;
            df = coord(j.d[0]);
            seen(j.p);
        },
        [&](double t, double& g, double& dg) {
            const Jet j = JetAt(curve, t, 2);
            g = coord(j.d[0]);
            dg = coord(j.d[1]);
            seen(j.p);
        },
        tol,
        [&](double root, bool) {
            curve.CorrectCyclicParameter(root);
            roots.push_back(root);
        });
    if (!boxFirst && !roots.empty() && !within && !(above && below) && boxAside()) return;
    UniqueParams unique(params);
    for (const double root : roots) unique.Add(root);
}

// --- sampled curves -----------------------------------------------------------------

struct Samples {
    SArray<MbCartPoint> points{0, 25};
    SArray<MbVector> ders{0, 25};
    SArray<double> params{0, 25};
    SArray<double> steps{0, 25};

    uint32_t Count() const { return params.Count(); }
    void Add(const MbCurve2D& c, double t, double step) {
        const Jet j = JetAt(c, t, 1);
        points.Add(j.p);
        ders.Add(j.d[0]);
        params.Add(t);
        steps.Add(step);
    }
};

// Samples from tmin by the deviation step; the last sample is tmax unless
// the curve is closed and withEnd is false.
void SampleCurve(const MbCurve2D& c, Samples& s, bool withEnd) {
    double tmin = 0.0, tmax = 0.0;
    if (!WalkRange(c, tmin, tmax)) {
        if (std::isfinite(tmin)) s.Add(c, tmin, 0.0);
        return;
    }
    const double minStep = (tmax - tmin) * kMinSampleShare;
    double t = tmin;
    for (;;) {
        const double step = StepFrom(c, t, minStep);
        s.Add(c, t, step);
        t += step;
        if (!(tmax - Math::paramEpsilon > t)) {
            if (withEnd) s.Add(c, tmax, StepFrom(c, tmax, minStep));
            return;
        }
    }
}

// The tangent-line prediction of where the curve through (p1, d1) meets the
// sample (p2, d2): the corrections of both parameters, false when the
// tangents are parallel or a derivative vanishes.
bool Predict(const MbCartPoint& p1, const MbVector& d1, const MbCartPoint& p2, const MbVector& d2,
             double& delta1, double& delta2) {
    const double l1 = d1.Length(), l2 = d2.Length();
    if (!(l1 > kTinyDerivative) || !(l2 > kTinyDerivative)) return false;
    const MbVector T1 = d1 / l1, T2 = d2 / l2, N1(-T1.y, T1.x);
    const MbVector w = p2 - p1;
    const double F = N1.Dot(w), G = N1.Dot(T2);
    if (std::fabs(G) <= kTinyDerivative) return false;
    const double a = F / G;
    delta1 = std::fabs(T1.Dot(w) - a * T1.Dot(T2)) / l1;
    delta2 = a / l2;
    return true;
}

// A parameter next to an end becomes the end when the point barely moves.
void SnapToEnds(const MbCurve2D& c, double& t) {
    for (double end : {c.GetTMin(), c.GetTMax()}) {
        if (std::fabs(t - end) < Math::paramRegion &&
            PointAt(c, t).DistanceToPoint(PointAt(c, end)) <= ContactTolerance(CurveSize(c)))
            t = end;
    }
}

// Both parameters of a meeting snapped to the ends next to them, each only
// while the points stay within tol of each other (or no farther apart than
// before): two ends a little apart beside a touch are no point of both.
void SnapPairToEnds(const MbCurve2D& c1, double& t1, const MbCurve2D& c2, double& t2, double tol) {
    double s1 = t1, s2 = t2;
    SnapToEnds(c1, s1);
    SnapToEnds(c2, s2);
    if (s1 == t1 && s2 == t2) return;
    const double limit = std::max(tol, PointAt(c1, t1).DistanceToPoint(PointAt(c2, t2)));
    if (s1 != t1 && PointAt(c1, s1).DistanceToPoint(PointAt(c2, t2)) <= limit) t1 = s1;
    if (s2 != t2 && PointAt(c1, t1).DistanceToPoint(PointAt(c2, s2)) <= limit) t2 = s2;
}

MbCrossPoint MakePoint(const MbCurve2D& c1, double t1, const MbCurve2D& c2, double t2) {
    MbCrossPoint cp;
    const MbCartPoint a = PointAt(c1, t1), b = PointAt(c2, t2);
    cp.p = Midway(a, b);
    cp.t1 = t1;
    cp.curve1 = &c1;
    cp.t2 = t2;
    cp.curve2 = &c2;
    cp.state = TangencyState(c1, t1, c2, t2);
    return cp;
}

// An end meeting: the state from the unit end tangents (a vanishing one
// counts as tangent).
MbCrossPoint EndPoint(const MbCurve2D& c1, double t1, const MbCurve2D& c2, double t2) {
    MbCrossPoint cp = MakePoint(c1, t1, c2, t2);
    const MbVector T1 = Unit(FirstDerAt(c1, t1)), T2 = Unit(FirstDerAt(c2, t2));
    cp.state = std::fabs(T1.Cross(T2)) < Math::AngleEps ? 1 : 0;
    return cp;
}

// Whether t lies in an open curve's range (a closed curve takes any t).
bool WithinRange(const MbCurve2D& c, double t) {
    if (!std::isfinite(t)) return false;
    return c.IsClosed() || (c.GetTMin() - Math::paramEpsilon <= t && t <= c.GetTMax() + Math::paramEpsilon);
}

// Whether t is an end of an open curve.
bool AtOpenEnd(const MbCurve2D& c, double t) {
    return !c.IsClosed() && (t == c.GetTMin() || t == c.GetTMax());
}

bool IsStepGuarded(const MbCurve2D* c) { return c->IsA() != ct_Line && c->IsA() != ct_LineSeg; }

// The Newton step of P1(t1) = P2(t2) from one evaluation of each curve: the
// gap F = P1 - P2, the determinant of the tangents and the numerators of the
// two corrections (dt1 = q1 / det, dt2 = q2 / det). t1 and t2 are brought
// into the curves' ranges as PointOn does.
struct CrossStep {
    MbVector F;
    double det, q1, q2;
};

CrossStep CrossNewtonStep(const MbCurve2D& c1, double& t1, const MbCurve2D& c2, double& t2) {
    MbCartPoint p1, p2;
    MbVector d1, d2;
    c1.Explore(t1, 1, p1, &d1);
    c2.Explore(t2, 1, p2, &d2);
    CrossStep step;
    step.F = p1 - p2;
    step.det = -d1.x * d2.y + d2.x * d1.y;
    step.q1 = d2.y * step.F.x - d2.x * step.F.y;
    step.q2 = d1.y * step.F.x - d1.x * step.F.y;
    return step;
}

// The step at (t1, t2) without moving them.
CrossStep CrossNewtonStepAt(const MbCurve2D& c1, double t1, const MbCurve2D& c2, double t2) {
    return CrossNewtonStep(c1, t1, c2, t2);
}

// Plain Newton steps on P1(t1) - P2(t2) after a search has met to
// LengthEps, kept while the gap keeps shrinking: the point then lies on both
// curves to rounding.
void Polish(const MbCurve2D& c1, const MbCurve2D& c2, double& t1, double& t2) {
    double gap = (PointAt(c1, t1) - PointAt(c2, t2)).Length();
    for (int k = 0; k < 8 && gap > 0.0; ++k) {
        const CrossStep step = CrossNewtonStepAt(c1, t1, c2, t2);
        const double det = step.det;
        if (det == 0.0 || !std::isfinite(det)) return;
        double u1 = t1 + step.q1 / det, u2 = t2 + step.q2 / det;
        HoldInRange(c1, u1);
        HoldInRange(c2, u2);
        const double next = (PointAt(c1, u1) - PointAt(c2, u2)).Length();
        if (!(next < gap)) return;
        t1 = u1;
        t2 = u2;
        gap = next;
    }
}

// Newton's method on P1(t1) = P2(t2) with each parameter held inside its
// piece ([lo1, hi1], [lo2, hi2]): true where the points meet to rounding
// strictly inside both pieces (a search held at a piece's end met nothing
// of its own there), t1 and t2 set to the meeting. The parameters are held
// a billionth of the piece inside its ends: at a corner the derivative is
// the other leg's, whose step runs out of the piece, and a search started
// at the corner stayed there.
bool NewtonInPieces(const MbCurve2D& c1, double lo1, double hi1, const MbCurve2D& c2, double lo2, double hi2,
                    double& t1, double& t2) {
    const double in1 = 1e-9 * (hi1 - lo1), in2 = 1e-9 * (hi2 - lo2);
    lo1 += in1;
    hi1 -= in1;
    lo2 += in2;
    hi2 -= in2;
    if (!(lo1 < hi1 && lo2 < hi2)) return false;
    double u1 = std::clamp(t1, lo1, hi1), u2 = std::clamp(t2, lo2, hi2);
    for (int k = 0; k < 2 * Math::NewtonLimit; ++k) {
        const CrossStep step = CrossNewtonStepAt(c1, u1, c2, u2);
        const double det = step.det;
        if (det == 0.0 || !std::isfinite(det)) return false;
        const double n1 = std::clamp(u1 + step.q1 / det, lo1, hi1),
                     n2 = std::clamp(u2 + step.q2 / det, lo2, hi2);
        const bool still = std::fabs(n1 - u1) < Math::NewtonEps && std::fabs(n2 - u2) < Math::NewtonEps;
        u1 = n1;
        u2 = n2;
        if (still) break;
    }
    if (!(u1 > lo1 && u1 < hi1 && u2 > lo2 && u2 < hi2)) return false;
    if (!PointAt(c1, u1).IsSame(PointAt(c2, u2), Math::LengthEps)) return false;
    t1 = u1;
    t2 = u2;
    return true;
}

// Newton's method on P(t1) = P(t2) of one curve with each step of either
// parameter held to `limit`: true where the points meet to LengthEps, the
// last steps below NewtonEps, and the parameters stay apart by more than
// NewtonReg.
bool HeldNewton(const MbCurve2D& c, double limit, double& t1, double& t2) {
    for (int k = 0; k < 4 * Math::NewtonLimit; ++k) {
        const CrossStep step = CrossNewtonStepAt(c, t1, c, t2);
        const double det = step.det;
        if (det == 0.0 || !std::isfinite(det)) return false;
        const double dt1 = std::clamp(step.q1 / det, -limit, limit), dt2 = std::clamp(step.q2 / det, -limit, limit);
        t1 += dt1;
        t2 += dt2;
        HoldInRange(c, t1);
        HoldInRange(c, t2);
        if (!(std::fabs(t1 - t2) > Math::NewtonReg)) return false;
        if (std::fabs(dt1) < Math::NewtonEps && std::fabs(dt2) < Math::NewtonEps)
            return PointAt(c, t1).IsSame(PointAt(c, t2), Math::LengthEps);
    }
    return false;
}

// Whether two parameter pairs name one place of the pair of curves: each
// within paramRegion of the other's.
bool SameParams(double s1, double s2, double t1, double t2) {
    return std::fabs(s1 - t1) < Math::paramRegion && std::fabs(s2 - t2) < Math::paramRegion;
}

// The searches of one curve pair: the starts already tried and the roots
// already met. A start is tried once; a search that meets a root within
// paramRegion (in both parameters) of one recorded adds nothing; and a pair
// runs kMaxSearches searches at most, and with a growing budget
// kSearchesPerRoot more for each root recorded. Sound curves need a few
// per crossing (a curve tangled with its mirror image, tens of thousands
// of crossings, about ten a root recorded at most); a pair whose searches
// meet nothing new, as two curves lying along each other, stops at
// kMaxSearches. A curve with itself keeps a fixed budget: where it runs
// back along itself its searches meet new roots all along the stretch,
// none a crossing. The roots are kept in the order of their first
// parameters, so that a root is looked up among its neighbours only.
class SearchMemo {
public:
    static constexpr size_t kMaxSearches = 20000;
    static constexpr size_t kSearchesPerRoot = 16;
    enum class Budget { growing, fixed };

    explicit SearchMemo(Budget budget) : perRoot_(budget == Budget::growing ? kSearchesPerRoot : 0) {}

    bool Start(double u1, double u2) {
        if (Spent() || !std::isfinite(u1) || !std::isfinite(u2)) return false;
        if (!tried_.insert({u1, u2}).second) return false;
        ++starts_;
        return true;
    }
    // Whether no search starts any more.
    bool Spent() const { return starts_ >= kMaxSearches + perRoot_ * roots_.size(); }
    bool Known(double u1, double u2) const {
        return Seek(u1, u2, [](const Root& r) { return !r.placed; });
    }
    void Found(double u1, double u2) { Record(u1, u2, MbCartPoint(), false); }
    // The same with the roots' points: a root within paramRegion of one
    // recorded is another all the same where the two points lie more than
    // reach apart (a fast curve runs that far within paramRegion). Roots
    // recorded without a point are not looked at here, nor these by the
    // form above.
    bool Known(double u1, double u2, const MbCartPoint& p, double reach) const {
        return Seek(u1, u2, [&](const Root& r) { return r.placed && !(r.p.DistanceToPoint(p) > reach); });
    }
    void Found(double u1, double u2, const MbCartPoint& p) { Record(u1, u2, p, true); }

private:
    struct Root {
        double u2;
        MbCartPoint p;
        bool placed; // recorded with its point
    };
    void Record(double u1, double u2, const MbCartPoint& p, bool placed) {
        // A root whose first parameter is no number is within paramRegion of none.
        if (!std::isnan(u1)) roots_.emplace(u1, Root{u2, p, placed});
    }
    template <class Match>
    bool Seek(double u1, double u2, const Match& match) const {
        if (std::isnan(u1)) return false;
        const double reach = ParamWindow(u1, Math::paramRegion);
        for (auto it = roots_.lower_bound(u1 - reach); it != roots_.end() && !(it->first > u1 + reach); ++it)
            if (SameParams(it->first, it->second.u2, u1, u2) && match(it->second)) return true;
        return false;
    }

    std::set<std::pair<double, double>> tried_;
    std::multimap<double, Root> roots_;
    const size_t perRoot_;
    size_t starts_ = 0;
};

// The parameter of the piece [t0, t1] of the curve whose point lies at the
// share s of the piece's chord (from a = P(t0) along ab = P(t1) - a): the
// tangent of a smooth piece turns little, so the share grows steadily along
// it, though not in step with the parameter where the curve runs at uneven
// speed (a rational piece, one beside a knot). Found to a thousandth of the
// chord by a guarded Newton search: it is where a search starts.
double ChordShareParameter(const MbCurve2D& c, double t0, double t1, const MbCartPoint& a, const MbVector& ab,
                           double s) {
    const double l2 = ab.Length2();
    if (!(s > 0.0) || !(s < 1.0) || !(l2 > 0.0)) return t0 + std::clamp(s, 0.0, 1.0) * (t1 - t0);
    // A start only: Newton steps inside the bracket that shrinks about the
    // point, halvings where a step would leave it, until the share is met to
    // a thousandth.
    double lo = t0, hi = t1, t = t0 + s * (t1 - t0);
    for (int k = 0; k < 16; ++k) {
        const Jet j = JetAt(c, t, 1);
        const double f = (j.p - a).Dot(ab) / l2 - s;
        if (std::fabs(f) < 1e-3) break;
        (f < 0.0 ? lo : hi) = t;
        const double df = j.d[0].Dot(ab) / l2;
        double next = df != 0.0 ? t - f / df : (lo + hi) / 2.0;
        if (!(next > lo && next < hi)) next = (lo + hi) / 2.0;
        t = next;
    }
    return t;
}

// How many times faster one end of a smooth piece may run than the other
// before the piece is looked at again in halves (UnevenNodes), and how
// many halvings that may take (a loop in a short span the probes passed over
// shows to the probes of a quarter of the piece).
constexpr double kUnevenSpeed = 8.0;
constexpr int kUnevenDepth = 4;

// Whether the curve runs kUnevenSpeed times faster at one end of [a, b]
// than at the other (just inside the ends, where a knot parts two spans).
bool RunsUnevenly(const MbCurve2D& c, double a, double b) {
    const double in = 1e-6 * (b - a);
    const double sa = FirstDerAt(c, a + in).Length(), sb = FirstDerAt(c, b - in).Length();
    return std::max(sa, sb) > kUnevenSpeed * std::min(sa, sb);
}

// Whether the chord of [a, b] runs against the curve's tangent at its
// middle: the curve turns back between the probes of a piece (a loop in a
// short span at its end, where the curve runs fast up to a corner of its
// knots, each probe beside the loop on a stretch of its own that goes the
// other way), though their tangents turned little.
bool RunsAgainstChord(const MbCurve2D& c, double a, double b) {
    return (PointAt(c, b) - PointAt(c, a)).Dot(FirstDerAt(c, (a + b) / 2.0)) < 0.0;
}

// The smooth nodes given after the first, each piece that runs unevenly,
// or against its chord, cut again into the smooth nodes of its halves
// (depth times at most): the tangents at a piece's probes say nothing of a
// short span beside a knot the piece holds, where the curve runs hundreds
// of times faster and may turn round a loop between two probes.
void UnevenNodes(const MbCurve2D& c, const std::vector<double>& nodes, int depth, std::vector<double>& out) {
    for (size_t i = 1; i < nodes.size(); ++i) {
        const double s = nodes[i - 1], e = nodes[i];
        if (depth > 0 && (RunsUnevenly(c, s, e) || RunsAgainstChord(c, s, e))) {
            const double m = (s + e) / 2.0;
            UnevenNodes(c, CurveSmoothNodes(c, s, m, Math::deviateSag), depth - 1, out);
            UnevenNodes(c, CurveSmoothNodes(c, m, e, Math::deviateSag), depth - 1, out);
        } else {
            out.push_back(e);
        }
    }
}

// The smooth nodes given, each piece that holds a knot of a NURBS next to
// a span shorter than a quarter of the piece cut at such knots into the
// smooth nodes of the stretches between them: the piece's probes (its ends
// and quarter points) may all lie on the long spans about such a span and
// pass over it, where the curve runs hundreds of times faster and may turn
// back (a hairpin in a short span before a multiple knot) though the
// tangents at the probes agree and the ends run at much the same speed.
std::vector<double> ShortSpanNodes(const MbCurve2D& c, std::vector<double> nodes) {
    if (c.IsA() != ct_Nurbs || nodes.size() < 2) return nodes;
    const SArray<double>& all = static_cast<const MbNurbs&>(c).GetKnots();
    std::vector<double> knots;
    for (double u : all)
        if (knots.empty() || u > knots.back()) knots.push_back(u);
    std::vector<double> out{nodes.front()}, cuts;
    for (size_t i = 1; i < nodes.size(); ++i) {
        const double s = nodes[i - 1], e = nodes[i], quarter = (e - s) / 4.0;
        cuts.clear();
        for (auto k = std::upper_bound(knots.begin(), knots.end(), s); k != knots.end() && *k < e; ++k) {
            const bool shortBefore = *k - *(k - 1) < quarter,
                       shortAfter = k + 1 != knots.end() && *(k + 1) - *k < quarter;
            if (shortBefore || shortAfter) cuts.push_back(*k);
        }
        if (cuts.empty()) {
            out.push_back(e);
            continue;
        }
        cuts.push_back(e);
        double from = s;
        for (double to : cuts) {
            const std::vector<double> piece = CurveSmoothNodes(c, from, to, Math::deviateSag);
            if (piece.size() >= 2) out.insert(out.end(), piece.begin() + 1, piece.end());
            from = to;
        }
    }
    return out;
}

// Whether a curve's speeds tell how it moves: those of splines, lines,
// arcs and contours of them do; an offset's may be rounding noise.
bool SpeedsTellMotion(const MbCurve2D& c) {
    switch (c.IsA()) {
    case ct_Nurbs:
    case ct_Bezier:
    case ct_Hermit:
    case ct_CubicSpline:
    case ct_Polyline:
    case ct_Line:
    case ct_LineSeg:
    case ct_LineSegment:
    case ct_Circle:
    case ct_Arc:
    case ct_Ellipse:
    case ct_EllipseArc: return true;
    case ct_Contour: {
        const auto& contour = static_cast<const MbContour&>(c);
        for (size_t i = 0; i < contour.GetSegmentsCount(); ++i)
            if (!contour.GetSegment(i) || !SpeedsTellMotion(*contour.GetSegment(i))) return false;
        return true;
    }
    default: return false;
    }
}

// The chords of a curve's smooth pieces (knots and breaks included, the
// tangent turning little along each), over its range or a stretch [t1, t2]
// of it: the nodes and their points. Uneven: pieces that run unevenly cut
// again (UnevenNodes).
struct Chords {
    std::vector<double> t;
    std::vector<MbCartPoint> p;

    explicit Chords(const MbCurve2D& c, bool uneven = false) : Chords(c, c.GetTMin(), c.GetTMax(), uneven) {}
    Chords(const MbCurve2D& c, double t1, double t2, bool uneven = false)
        : t(CurveSmoothNodes(c, t1, t2, Math::deviateSag)) {
        if (uneven && t.size() >= 2) {
            std::vector<double> nodes{t.front()};
            UnevenNodes(c, ShortSpanNodes(c, std::move(t)), kUnevenDepth, nodes);
            t = std::move(nodes);
        }
        p.reserve(t.size());
        for (double u : t) p.push_back(PointAt(c, u));
    }
    // The chords of the stretch [t1, t2] with the curve's breaks given
    // (CurveBreakParams): the same as above, for many stretches of a curve.
    Chords(const MbCurve2D& c, double t1, double t2, const std::vector<double>& breaks)
        : t(CurveSmoothNodes(c, t1, t2, Math::deviateSag, breaks)) {
        p.reserve(t.size());
        for (double u : t) p.push_back(PointAt(c, u));
    }
    size_t Count() const { return t.size() < 2 ? 0 : t.size() - 1; }
};

// Where the pieces i of a and j of b share a node: none, a's end is b's
// start, or a's start is b's end.
enum class Joint { none, endStart, startEnd };

// A piece of a curve between two parameters, with its end points.
struct ChordPiece {
    double t0, t1;
    MbCartPoint p0, p1;

    // The two halves of the piece, split at the middle of its range.
    void Halve(const MbCurve2D& c, ChordPiece halves[2]) const {
        const double m = (t0 + t1) / 2.0;
        const MbCartPoint pm = PointAt(c, m);
        halves[0] = {t0, m, p0, pm};
        halves[1] = {m, t1, pm, p1};
    }
};

// The joint of the halves x of a piece and y of another (0 the first half,
// 1 the second) of two pieces joined so: the halves that keep the common
// node keep it.
Joint HalvesJoint(Joint joint, int x, int y) {
    return (joint == Joint::endStart && x == 1 && y == 0) || (joint == Joint::startEnd && x == 0 && y == 1)
               ? joint
               : Joint::none;
}

// Whether two pieces joined at a node run from it to the same side: their
// other ends make an angle below a right one at the node.
bool TurnsBackAtJoint(const ChordPiece& a, const ChordPiece& b, Joint joint) {
    switch (joint) {
    case Joint::endStart: return (a.p0 - a.p1).Dot(b.p1 - b.p0) > 0.0;
    case Joint::startEnd: return (a.p1 - a.p0).Dot(b.p0 - b.p1) > 0.0;
    case Joint::none: break;
    }
    return false;
}

// Whether the curve runs nearly straight back at the node two pieces share,
// turning by more than some 154 degrees: only there may a branch leaving the
// node waver across the arriving one twice where their chords do not cross.
constexpr double kNearlyBackCosine = -0.9;
bool TurnsNearlyBackAtJoint(const ChordPiece& a, const ChordPiece& b, Joint joint) {
    if (joint == Joint::none) return false;
    const MbVector u = a.p1 - a.p0, v = b.p1 - b.p0;
    return u.Dot(v) < kNearlyBackCosine * u.Length() * v.Length();
}

// Whether the chords of two pieces cross (or touch).
bool ChordsCross(const ChordPiece& a, const ChordPiece& b) {
    const MbVector ab = a.p1 - a.p0, cd = b.p1 - b.p0;
    const double s0 = ab.Cross(b.p0 - a.p0), s1 = ab.Cross(b.p1 - a.p0);
    const double u0 = cd.Cross(a.p0 - b.p0), u1 = cd.Cross(a.p1 - b.p0);
    return s0 * s1 <= 0.0 && u0 * u1 <= 0.0;
}

// Halvings of a pair of pieces whose chords pass near each other without
// crossing: a bow of a long piece may cross where its chord does not.
constexpr int kChordDepth = 2;
// Halvings of a pair of pieces that share a node where the curve turns
// back: the halves that keep the node are halved again, so that a crossing
// a few hundredths of the pieces from the node (the branches leaving a
// corner of a knot at a few degrees) falls into halves that share no node
// and whose chords cross. The other halves are halved kChordDepth times at
// most, as any pair.
constexpr int kJointDepth = 8;

int PairDepth(Joint joint) { return joint == Joint::none ? kChordDepth : kJointDepth; }

// The bow of a piece whose tangent turns by a few degrees is a small share
// of its chord; a tenth covers it.
constexpr double kChordBow = 0.1;
// Halvings of a pair of pieces of one curve whose search ran off them.
constexpr int kRetryDepth = 2;
// Pieces whose chords run within some 14 degrees of each other (twice the
// turn of a smooth piece) may cross twice: the halvings of such a pair of
// one curve beyond kChordDepth, where its speeds tell how it moves.
constexpr double kAlongsideSine = 0.25;
constexpr int kAlongsideDepth = 2;

// What a search from a start of two pieces met: a root within the pieces, a
// root beyond them, or no root; or that no search starts any more (the
// searches' budget is spent).
enum class SearchMet { within, beyond, nothing, spent };

// What the pairs of pieces of one scan (ChordStarts, SelfChordStarts) may
// spend together, at every depth, in proportion to the pieces: halvings, a
// few thousand and some dozens a piece, far more than any curve spends whose
// pieces each meet a few others; and levels of evaluation (those that
// offsets and contours count, EvaluationLevels), the searches' included, a
// million and some hundreds a piece, so that an offset of a contour of
// offsets nested deep gets as far as its pieces allow whatever the depth.
// The pieces of a tangle where each meets most others (an offset of a
// contour of offsets looping over itself) come nearer than their bows in
// some million pairs: their halvings stop where the halvings are spent, and
// the pairs whose chords cross still start their searches. A scan whose
// searches are spent (SearchMet::spent) or that has spent its levels stops.
class ChordBudget {
public:
    explicit ChordBudget(size_t pieces)
        : halvings_(kBaseHalvings + kHalvingsPerPiece * double(pieces)), levels_(pieces) {}
    bool Halve() {
        if (halvings_ < 1.0) return false;
        halvings_ -= 1.0;
        return true;
    }
    void Stop() { stopped_ = true; }
    bool Stopped() {
        if (!stopped_ && levels_.Spent()) stopped_ = true;
        return stopped_;
    }

private:
    static constexpr double kBaseHalvings = 4096.0, kHalvingsPerPiece = 64.0;
    double halvings_;
    const LevelBudget levels_;
    bool stopped_ = false;
};

// A start for the pieces a (on c1) and b (on c2) when their chords cross, or
// pass closer than the bow of their pieces: where the chords come nearest,
// taken back onto the pieces by the share of each chord. Chords that come
// near without crossing are halved (depth times) and the halves whose chords
// cross start their own searches; only when none does is the nearest place
// of the whole chords a start (nearest false: the halves start no search
// there). Pieces that share a node meet there by construction: only their
// other ends are looked at, so that a piece running back along its neighbour
// (a turn of nearly half a circle at the node) still starts a search where
// the two cross again. A start that takes them is handed the two pieces too;
// one that answers what its search met (SearchMet) has the pieces halved and
// their halves tried again, `retries` times, where it met a root beyond them
// or none (the meeting of the chords lay too far from the crossing, Newton's
// method ran off to another or to nothing). A pair whose chords run nearly
// along each other may cross twice where its chords cross once, or not at
// all down to kChordDepth (a bow of one piece crosses the other and back):
// such pairs are halved `alongside` times more, after a root within them
// too. Answers whether a search was started.
template <class Start>
bool ChordPair(const MbCurve2D& c1, const ChordPiece& a, const MbCurve2D& c2, const ChordPiece& b,
               Joint joint, int depth, bool nearest, Start& start, ChordBudget& budget, int retries = 0,
               int alongside = 0) {
    if (budget.Stopped()) return false;
    const MbCartPoint &pa = a.p0, &pb = a.p1;
    const MbVector ab = pb - pa;
    const MbCartPoint &pc = b.p0, &pd = b.p1;
    const MbVector cd = pd - pc;
    const double reach = kChordBow * (ab.Length() + cd.Length());
    if (std::min(pa.x, pb.x) - reach > std::max(pc.x, pd.x) ||
        std::max(pa.x, pb.x) + reach < std::min(pc.x, pd.x) ||
        std::min(pa.y, pb.y) - reach > std::max(pc.y, pd.y) ||
        std::max(pa.y, pb.y) + reach < std::min(pc.y, pd.y))
        return false;
    // The nearest points of the two chords: their crossing when the lines
    // cross inside both, else the nearest end to the other chord.
    double s = 0.5, u = 0.5;
    const double den = ab.Cross(cd);
    const MbVector ac = pc - pa;
    bool found = false;
    // Whether the pair may be halved: within its depth, or `alongside` more
    // where the chords run nearly along each other.
    const bool along = alongside > 0 && std::fabs(den) < kAlongsideSine * ab.Length() * cd.Length();
    const bool deeper = depth > 0 || (along && depth > -alongside);
    if (den != 0.0 && joint == Joint::none) {
        s = ac.Cross(cd) / den;
        u = ac.Cross(ab) / den;
        found = s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0;
    }
    if (!found) {
        double best = 1e300;
        auto consider = [&](double ss, double uu) {
            ss = std::clamp(ss, 0.0, 1.0);
            uu = std::clamp(uu, 0.0, 1.0);
            const double dist = ((pa + ab * ss) - (pc + cd * uu)).Length();
            if (dist < best) {
                best = dist;
                s = ss;
                u = uu;
            }
        };
        const double la2 = ab.Length2(), lc2 = cd.Length2();
        for (double ss : {0.0, 1.0}) {
            if ((joint == Joint::endStart && ss == 1.0) || (joint == Joint::startEnd && ss == 0.0)) continue;
            consider(ss, lc2 > 0.0 ? ((pa + ab * ss) - pc).Dot(cd) / lc2 : 0.0);
        }
        for (double uu : {0.0, 1.0}) {
            if ((joint == Joint::endStart && uu == 0.0) || (joint == Joint::startEnd && uu == 1.0)) continue;
            consider(la2 > 0.0 ? ((pc + cd * uu) - pa).Dot(ab) / la2 : 0.0, uu);
        }
        // Pieces that share a node where the curve turns back by more than
        // a right angle may cross away from it though their other ends lie
        // beyond the bows: a branch leaving a corner at a few degrees bends
        // across the one arriving. Their halves are looked at as well.
        const bool near = best <= reach;
        if (!near && !TurnsBackAtJoint(a, b, joint)) return false;
        bool started = false;
        if (deeper && budget.Halve()) {
            ChordPiece halvesA[2], halvesB[2];
            a.Halve(c1, halvesA);
            b.Halve(c2, halvesB);
            for (int x = 0; x < 2; ++x) {
                for (int y = 0; y < 2; ++y) {
                    const Joint j = HalvesJoint(joint, x, y);
                    const int next = j == Joint::none ? std::min(depth, kChordDepth) - 1 : depth - 1;
                    // Halves of a pair at a node where the curve runs nearly
                    // straight back that no longer share it start from where
                    // their chords come nearest when none of their own halves
                    // does: the branch leaving may waver across the arriving
                    // one and cross it twice within one such pair of halves,
                    // where no chords cross. Other corners (an offset's are
                    // many) need no such start.
                    const bool offNode = j == Joint::none && TurnsNearlyBackAtJoint(a, b, joint);
                    started = ChordPair(c1, halvesA[x], c2, halvesB[y], j, next, offNode, start, budget,
                                        retries, alongside) ||
                              started;
                }
            }
        }
        if (started || !nearest || !near) return started;
    }
    const double t = ChordShareParameter(c1, a.t0, a.t1, pa, ab, s),
                 v = ChordShareParameter(c2, b.t0, b.t1, pc, cd, u);
    if constexpr (std::is_same_v<std::invoke_result_t<Start&, double, double, const ChordPiece&, const ChordPiece&>,
                                 SearchMet>) {
        // A search that met no root at all ran off as well: chords that
        // cross, or pass near at a small angle, have halves that start nearer.
        const SearchMet met = start(t, v, a, b);
        if (met == SearchMet::spent) budget.Stop();
        // A root within a pair of pieces that run nearly along each other
        // leaves room for a second one (the bow of one piece crosses the
        // other and back): their halves are looked at too, beyond
        // kChordDepth.
        const bool again =
            met == SearchMet::within ? along && deeper : met != SearchMet::spent && retries > 0;
        if (!again || !budget.Halve()) return true;
        ChordPiece halvesA[2], halvesB[2];
        a.Halve(c1, halvesA);
        b.Halve(c2, halvesB);
        for (int x = 0; x < 2; ++x) {
            for (int y = 0; y < 2; ++y) {
                const Joint j = HalvesJoint(joint, x, y);
                if (met == SearchMet::within)
                    ChordPair(c1, halvesA[x], c2, halvesB[y], j, depth - 1, false, start, budget, retries,
                              alongside);
                else
                    ChordPair(c1, halvesA[x], c2, halvesB[y], j, PairDepth(j), true, start, budget,
                              retries - 1, alongside);
            }
        }
    } else {
        start(t, v, a, b);
    }
    return true;
}

template <class Start>
void ChordPair(const MbCurve2D& c1, const Chords& a, size_t i, const MbCurve2D& c2, const Chords& b, size_t j,
               Joint joint, Start& start, ChordBudget& budget, int retries) {
    ChordPair(c1, ChordPiece{a.t[i], a.t[i + 1], a.p[i], a.p[i + 1]}, c2,
              ChordPiece{b.t[j], b.t[j + 1], b.p[j], b.p[j + 1]}, joint, kChordDepth, true, start, budget,
              retries);
}

// The rounding of the coordinates of two points: a chord between them no
// longer than this is no move.
double ChordRounding(const MbCartPoint& p0, const MbCartPoint& p1) {
    return 64.0 * std::numeric_limits<double>::epsilon() *
           std::max({std::fabs(p0.x), std::fabs(p0.y), std::fabs(p1.x), std::fabs(p1.y)});
}

// The box of the chord from p0 to p1 widened by its bow and the rounding of
// its points: two chords whose boxes do not meet lie farther apart than
// ChordPair looks (not finite where the points or the chord are not).
MbRect ChordBox(const MbCartPoint& p0, const MbCartPoint& p1) {
    const double widen = kChordBow * (p1 - p0).Length() + ChordRounding(p0, p1);
    return MbRect(std::min(p0.x, p1.x) - widen, std::min(p0.y, p1.y) - widen, std::max(p0.x, p1.x) + widen,
                  std::max(p0.y, p1.y) + widen);
}

// Start points from the chords of both curves' smooth pieces: every pair of
// chords that cross, or pass closer than the bow of their pieces. This
// catches crossings the tangent prediction of the samples passes over, next
// to knots and corners above all. The pairs whose boxes meet are found by a
// grid of b's chords, so that the work follows the pairs that meet, not the
// product of the pieces; they are taken in the order of both loops (a's
// pieces, then b's, ascending), which sets the searches' starts. A start
// that answers what its search met has the pieces halved and tried again,
// `retries` times (ChordPair).
// The grid holds the boxes of b's chords (ChordGrid); a curve's grid serves
// every stretch of the other searched against it.
template <class Start>
void ChordStarts(const MbCurve2D& c1, const Chords& a, const MbCurve2D& c2, const Chords& b, BoxGrid& grid,
                 Start start, int retries = 0) {
    ChordBudget budget(a.Count() + b.Count());
    for (size_t i = 0; i < a.Count() && !budget.Stopped(); ++i)
        for (const uint32_t j : grid.Near(ChordBox(a.p[i], a.p[i + 1])))
            ChordPair(c1, a, i, c2, b, j, Joint::none, start, budget, retries);
}

BoxGrid ChordGrid(const Chords& b) {
    std::vector<MbRect> boxes(b.Count());
    for (size_t j = 0; j < b.Count(); ++j) boxes[j] = ChordBox(b.p[j], b.p[j + 1]);
    return BoxGrid(std::move(boxes), 0.0);
}

// The same for the pieces of one curve against each other: a piece turns
// too little to cross itself, and neighbours (the last and the first of a
// closed curve too) are compared away from their common node. Pieces that
// run nearly along each other are halved further (kAlongsideDepth): a fast
// short span running back along a long piece crosses it twice at a degree
// or two, where the chords of the pair cross once.
template <class Start>
void SelfChordStarts(const MbCurve2D& c, Start start) {
    // Where the speeds tell how the curve moves, pieces that run unevenly
    // are cut again and searches that run off their pieces are tried again
    // on their halves; an offset's speeds may be noise, uneven everywhere,
    // and its searches run off its pieces everywhere.
    const bool speeds = SpeedsTellMotion(c);
    const Chords a(c, speeds);
    const size_t n = a.Count();
    const bool closed = c.IsClosed();
    // Pieces in a row whose chords add up to no length (a curve that stops
    // at a point, as an offset does over a stretch where its basis barely
    // moves, or one far out whose points differ by their rounding alone)
    // meet each other without the curve leaving the point: no loop
    // (LeavesPoint). Such a row is taken as one piece, so that a point the
    // curve stops at twice costs one pair, not the product of the rows.
    // The pieces run from node first[k] to node first[k + 1].
    std::vector<size_t> first;
    double still = 0.0;
    bool staying = false;
    for (size_t i = 0; i < n; ++i) {
        const double chord = a.p[i].DistanceToPoint(a.p[i + 1]);
        const double none = Math::LengthEps + ChordRounding(a.p[i], a.p[i + 1]);
        const bool stays = chord <= none;
        const bool goesOn = stays && staying && still + chord <= none;
        still = goesOn ? still + chord : chord;
        staying = stays;
        if (!goesOn) first.push_back(i);
    }
    first.push_back(n);
    const size_t m = first.size() - 1;
    auto piece = [&](size_t k) {
        return ChordPiece{a.t[first[k]], a.t[first[k + 1]], a.p[first[k]], a.p[first[k + 1]]};
    };
    // Only pieces whose chords come within their bows of each other start
    // a search (ChordPair): the pairs are found by a grid of the chords'
    // boxes, each widened by its bow and the rounding of its points, so
    // that the work follows the pairs that meet, not the square of the
    // pieces. Each piece meets the later ones in ascending order.
    std::vector<MbRect> boxes(m);
    for (size_t k = 0; k < m; ++k) {
        const ChordPiece p = piece(k);
        boxes[k] = ChordBox(p.p0, p.p1);
    }
    BoxGrid grid(std::move(boxes), 0.0);
    // A closed curve whose data jump at the seam (a knot of full multiplicity
    // there) does not join its last piece to its first: they may cross
    // anywhere, next to the seam too.
    const bool seamJoins = closed && m > 0 && a.p[0].DistanceToPoint(a.p[n]) <= Math::LengthEps;
    ChordBudget budget(m);
    for (size_t i = 0; i < m && !budget.Stopped(); ++i) {
        for (const uint32_t j : grid.Near(grid.Box(uint32_t(i)))) {
            if (j <= i) continue;
            const Joint joint = j == i + 1                           ? Joint::endStart
                                : seamJoins && i == 0 && j + 1 == m ? Joint::startEnd
                                                                     : Joint::none;
            ChordPair(c, piece(i), c, piece(j), joint, PairDepth(joint), true, start, budget,
                      speeds ? kRetryDepth : 0, speeds ? kAlongsideDepth : 0);
        }
    }
}

// The nodes of a curve where it may meet another by a touch that no
// search pins down: the ends of an open curve, the seam of a closed one
// (where the searches' parameters wrap), its corners (breaks where the
// tangent may jump) and its other breaks (knots where a derivative jumps,
// about which the Newton searches of a touch do not settle), ascending.
std::vector<double> ContactNodes(const MbCurve2D& c) {
    std::vector<double> nodes;
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    const bool closed = c.IsClosed();
    nodes.push_back(tmin);
    MbBreakInfo breaks;
    if (c.GetBreakInfo(breaks)) {
        for (uint32_t i = 0; i < breaks.Count(); ++i) {
            const double t = breaks.params[i];
            if (t > tmin + Math::paramEpsilon && t < tmax - Math::paramEpsilon) nodes.push_back(t);
        }
    }
    if (!closed) nodes.push_back(tmax);
    return nodes;
}

// The corners of a curve: the breaks where its tangent may jump, inside the
// range of an open curve (its ends are no corners: nothing lies beyond
// them), the seam too of a closed one.
std::vector<double> CornerNodes(const MbCurve2D& c) {
    std::vector<double> corners;
    MbBreakInfo breaks;
    if (!c.GetBreakInfo(breaks)) return corners;
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    const bool closed = c.IsClosed();
    for (uint32_t i = 0; i < breaks.Count(); ++i) {
        const double t = breaks.params[i];
        if (breaks.kinds[i] > br_First) continue;
        if (closed || (t > tmin + Math::paramEpsilon && t < tmax - Math::paramEpsilon)) corners.push_back(t);
    }
    // The seam of a closed curve is either end of its range.
    if (closed && !corners.empty() &&
        (std::fabs(corners.front() - tmin) <= Math::paramEpsilon ||
         std::fabs(corners.back() - tmax) <= Math::paramEpsilon)) {
        corners.push_back(tmin);
        corners.push_back(tmax);
    }
    return corners;
}

// The parameter of the point of the curve nearest to p within the piece
// [t0, t1] (an end, or where the derivative stands square to the way to p).
double NearestInPiece(const MbCurve2D& c, double t0, double t1, const MbCartPoint& p) {
    auto g = [&](double t, double& f, double& df) {
        const Jet j = JetAt(c, t, 2);
        const MbVector w = j.p - p, &d1 = j.d[0];
        f = w.Dot(d1);
        df = d1.Length2() + w.Dot(j.d[1]);
    };
    // The derivative at a knot may be that of the piece beyond it: the
    // slope is probed just inside both ends.
    const double a = t0 + 1e-9 * (t1 - t0), b = t1 - 1e-9 * (t1 - t0);
    double f0 = 0.0, f1 = 0.0, unused = 0.0;
    g(a, f0, unused);
    g(b, f1, unused);
    if (f0 < 0.0 && f1 > 0.0) return BracketedRoot(a, b, f0, g);
    return PointAt(c, t0).DistanceToPoint(p) <= PointAt(c, t1).DistanceToPoint(p) ? t0 : t1;
}

// The side of c2 on which c1 lies going out from its corner at t (c2's foot
// u) in the direction dir: steps from h doubling up to reach, at the first
// place where the curves lie more than tol apart, so that it is the sign of
// the distance, not rounding (a leg tangent to c2 at the corner stays within
// rounding of c2's tangent line, and of c2, for a while). 0 where none is
// met.
int CornerSide(const MbCurve2D& c1, const MbCurve2D& c2, double t, double u, int dir, double h, double reach,
               double tol) {
    double v = u;
    for (; h <= reach; h *= 2.0) {
        const MbCartPoint p = PointAt(c1, t + dir * h), q = LocalFoot(c2, p, v);
        const double gap = p.DistanceToPoint(q);
        if (!std::isfinite(gap)) return 0;
        if (!(gap > tol)) continue;
        const double cross = FirstDerAt(c2, v).Cross(p - q);
        return cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
    }
    return 0;
}

// How two curves meet at a point that is a corner of each (c1's at t,
// c2's at u): 1 a touch, where both legs of c1 leave into the same one of
// the two sectors c2's legs part the plane into, 0 a crossing, where they
// leave into different ones; -1 where that is not told by the directions
// the legs leave in (u no corner of c2, a leg that does not move, or one
// leaving along a leg of the other: the curves' bends decide). The sides
// of c2 beside its own corner are not those of either leg's line.
int CornerSectors(const MbCurve2D& c1, double t, const MbCurve2D& c2, double u) {
    if (!c2.IsClosed() && (u <= c2.GetTMin() || u >= c2.GetTMax())) return -1;
    const double h1 = 1e-9 * (c1.GetTMax() - c1.GetTMin()), h2 = 1e-9 * (c2.GetTMax() - c2.GetTMin());
    const MbVector legs[4] = {FirstDerAt(c1, t - h1) * -1.0, FirstDerAt(c1, t + h1),
                              FirstDerAt(c2, u - h2) * -1.0, FirstDerAt(c2, u + h2)};
    MbVector unit[4];
    for (int i = 0; i < 4; ++i) {
        const double l = legs[i].Length();
        if (!(l > 0.0) || !std::isfinite(l)) return -1;
        unit[i] = legs[i] / l;
    }
    if (IsTangentPair(unit[2], unit[3])) return -1;
    // The angle of a direction from c2's leg before, counterclockwise.
    auto angle = [&](const MbVector& v) {
        const double a = std::atan2(unit[2].Cross(v), unit[2].Dot(v));
        return a < 0.0 ? a + Math::PI2 : a;
    };
    constexpr double kApart = 1e-6;
    const double other = angle(unit[3]);
    bool inside[2] = {};
    for (int i = 0; i < 2; ++i) {
        const double a = angle(unit[i]);
        if (a < kApart || a > Math::PI2 - kApart || std::fabs(a - other) < kApart) return -1;
        inside[i] = a < other;
    }
    return inside[0] == inside[1] ? 1 : 0;
}

// The nodes of c1 (ContactNodes) that lie on c2 within tol: found(t1, t2,
// state) for each, with t2 the nearest point of c2 looked for in the pieces
// of c2 whose chord passes near the node. At an end and at a smooth knot
// the state follows the tangents; at a corner it is a touch when the pieces
// on both sides of it leave to the same side of c2 (beyond the tolerance
// within half the way to the neighbouring nodes, else just beside it).
template <class Found>
void NodeContacts(const MbCurve2D& c1, const MbCurve2D& c2, const Chords& b, double tol, Found found) {
    constexpr double kBow = 0.1;
    const std::vector<double> nodes = ContactNodes(c1);
    const double range = c1.GetTMax() - c1.GetTMin();
    for (size_t i = 0; i < nodes.size(); ++i) {
        const double t = nodes[i];
        const MbCartPoint p = PointAt(c1, t);
        double best = 1e300, u = 0.0;
        for (size_t j = 0; j < b.Count(); ++j) {
            const MbCartPoint &pc = b.p[j], &pd = b.p[j + 1];
            const double reach = kBow * pc.DistanceToPoint(pd) + tol;
            if (p.x < std::min(pc.x, pd.x) - reach || p.x > std::max(pc.x, pd.x) + reach ||
                p.y < std::min(pc.y, pd.y) - reach || p.y > std::max(pc.y, pd.y) + reach)
                continue;
            // The piece keeps within its bow of its chord.
            const MbVector cd = pd - pc;
            const double l2 = cd.Length2();
            const double s = l2 > 0.0 ? std::clamp((p - pc).Dot(cd) / l2, 0.0, 1.0) : 0.0;
            if (!((pc + cd * s).DistanceToPoint(p) <= reach)) continue;
            const double v = NearestInPiece(c2, b.t[j], b.t[j + 1], p);
            const double dist = PointAt(c2, v).DistanceToPoint(p);
            if (dist < best) {
                best = dist;
                u = v;
            }
        }
        if (!(best <= tol)) continue;
        // An end of c2 beside the node is taken while it too lies within
        // tol of the node.
        const double foot = u;
        SnapToEnds(c2, u);
        if (!(PointAt(c2, u).DistanceToPoint(p) <= tol)) u = foot;
        unsigned char state = TangencyState(c1, t, c2, u);
        const double h = 1e-9 * (c1.GetTMax() - c1.GetTMin());
        if ((c1.IsClosed() || (t > c1.GetTMin() && t < c1.GetTMax())) &&
            !IsTangentPair(FirstDerAt(c1, t - h), FirstDerAt(c1, t + h))) {
            // A corner: on a corner of c2 the sectors its legs part the
            // plane into, else the sides of the pieces before and after it.
            const int sectors = CornerSectors(c1, t, c2, u);
            const double prev = i > 0 ? nodes[i - 1] : nodes.back() - range,
                         next = i + 1 < nodes.size() ? nodes[i + 1] : nodes.front() + range;
            const double reach = 0.5 * std::min(t - prev, next - t);
            const bool bySides = sectors < 0 && reach > 0.0;
            const int sideBefore = bySides ? CornerSide(c1, c2, t, u, -1, h, reach, tol) : 0,
                      sideAfter = bySides ? CornerSide(c1, c2, t, u, 1, h, reach, tol) : 0;
            if (sectors >= 0) {
                state = static_cast<unsigned char>(sectors);
            } else if (sideBefore != 0 && sideAfter != 0) {
                state = sideBefore == sideAfter ? 1 : 0;
            } else {
                const MbVector d2 = FirstDerAt(c2, u), n(-d2.y, d2.x);
                const double before = n.Dot(PointAt(c1, t - h) - p), after = n.Dot(PointAt(c1, t + h) - p);
                state = before * after > 0.0 ? 1 : 0;
            }
        }
        found(t, u, state);
    }
}

// --- crossings through a stretch two curves share --------------------------------

// Walks in a stretch along which two curves lie within the contact
// tolerance of each other: a share of the first curve's range.
constexpr int kStretchSteps = 1024;

// One end of such a stretch: the first curve's parameter of its last point
// within the tolerance (t), the second's foot there (u), the side of the
// second curve on which the first lies beyond it (side, +1 or -1), and how
// far the walk went (beyond). The side is taken where the curves lie
// farther apart than twice the tolerance, where it is sure.
struct StretchEnd {
    double t = 0.0, u = 0.0, beyond = 0.0;
    int side = 0;
};

// Walks the stretch along which c2 lies within tol of c1 from c1's
// parameter t (c2's foot u) in the direction dir (+1 or -1) to its end, in
// steps of a share of c1's range, then on until the curves lie twice tol
// apart. False where the stretch reaches an end of an open curve (the
// curves do not part there) or the walk ends first; end.beyond tells how
// far it went all the same.
bool WalkStretch(const MbCurve2D& c1, const MbCurve2D& c2, double t, double u, int dir, double tol,
                 StretchEnd& end) {
    const double lo = c1.GetTMin(), hi = c1.GetTMax(), step = dir * (hi - lo) / kStretchSteps;
    auto within = [&](double s) { return c1.IsClosed() || (s > lo && s < hi); };
    // c2's foot of c1's point at s from c2's parameter v (set to it), and
    // whether it is no end of an open c2.
    auto foot = [&](double s, double& v, MbCartPoint& p, MbCartPoint& q) {
        p = PointAt(c1, s);
        q = LocalFoot(c2, p, v);
        return c2.IsClosed() || (std::fabs(v - c2.GetTMin()) > Math::paramEpsilon &&
                                 std::fabs(v - c2.GetTMax()) > Math::paramEpsilon);
    };
    end.beyond = t;
    // The points walked within tol: the parameters, the feet and the gaps.
    struct Walked {
        double t, u, gap;
    };
    MbCartPoint p, q;
    foot(t, u, p, q);
    std::vector<Walked> walked{{t, u, p.DistanceToPoint(q)}};
    double out = t, outU = u;
    bool parted = false;
    for (int i = 0; i < kStretchSteps && !parted; ++i) {
        out = walked.back().t + step;
        outU = walked.back().u;
        if (!within(out)) return false;
        end.beyond = out;
        const bool inner = foot(out, outU, p, q);
        const double gap = p.DistanceToPoint(q);
        if (gap <= tol) {
            walked.push_back({out, outU, gap});
        } else {
            if (!inner) return false;
            parted = true;
        }
    }
    if (!parted) return false;
    // The end is where the curves part from as near as they lie along the
    // stretch, so that its point lies on both though the stretch is walked
    // to the tolerance: from the last point walked that near, to rounding
    // of the parameter by halving.
    double least = tol;
    for (const Walked& w : walked) least = std::min(least, w.gap);
    const double near = std::min(tol, std::max(4.0 * least, 1e-3 * tol));
    size_t last = walked.size() - 1;
    while (last > 0 && !(walked[last].gap <= near)) --last;
    double in = walked[last].t, inU = walked[last].u;
    if (last + 1 < walked.size()) {
        out = walked[last + 1].t;
        outU = walked[last + 1].u;
    }
    for (int i = 0; i < 48; ++i) {
        const double m = 0.5 * (in + out);
        if (!(m != in && m != out)) break;
        double v = inU;
        foot(m, v, p, q);
        if (p.DistanceToPoint(q) <= near) {
            in = m;
            inU = v;
        } else {
            out = m;
            outU = v;
        }
    }
    end.t = in;
    end.u = inU;
    // On from the end in steps growing to the walk's own until the side is
    // sure.
    double s = out, v = outU, h = step / 64.0;
    for (int i = 0; i < kStretchSteps; ++i) {
        if (!within(s) || !foot(s, v, p, q)) return false;
        end.beyond = s;
        const double gap = p.DistanceToPoint(q);
        if (!std::isfinite(gap)) return false;
        if (gap > 2.0 * tol) {
            const double cross = FirstDerAt(c2, v).Cross(p - q);
            if (cross == 0.0 || !std::isfinite(cross)) return false;
            end.side = cross > 0.0 ? 1 : -1;
            return true;
        }
        s += h;
        h = std::fabs(h) < std::fabs(step) ? 2.0 * h : step;
    }
    return false;
}

// Where c1 passes from one side of c2 to the other between its parameters
// lo and hi (feet loU and hiU on c2; at hi on the side hiSide): halving on
// c1's parameter to rounding, t1 and t2 set to the last point.
void HalveToSideChange(const MbCurve2D& c1, const MbCurve2D& c2, double lo, double loU, double hi, double hiU,
                       int hiSide, double& t1, double& t2) {
    const double from = lo, fromU = loU, to = hi, toU = hiU;
    for (int i = 0; i < 60 && lo != hi; ++i) {
        const double m = 0.5 * (lo + hi);
        double v = fromU + (toU - fromU) * (m - from) / (to - from), gap = 0.0;
        (SideAt(c1, c2, m, v, gap) * hiSide > 0.0 ? hi : lo) = m;
        t1 = m;
        t2 = v;
    }
}

// Whether c1 passes from one side of c2 to the other between its
// parameters a and b (c2's feet looked for from u), each side taken where
// the curves lie farther apart than tol, so that it is the sign of the
// exact distance, not rounding: -1 unsure (a point within tol), 0 no
// change, 1 the change of side halved to and lying on both curves within
// tol (t and v set to it).
int CrossingBetween(const MbCurve2D& c1, const MbCurve2D& c2, double a, double b, double u, double tol,
                    double& t, double& v) {
    double ua = u, ub = u, gapA = 0.0, gapB = 0.0;
    const double sideA = SideAt(c1, c2, a, ua, gapA), sideB = SideAt(c1, c2, b, ub, gapB);
    if (!(gapA > tol && gapB > tol)) return -1;
    if (!(sideA * sideB < 0.0)) return 0;
    double t1 = a, t2 = ua;
    HalveToSideChange(c1, c2, a, ua, b, ub, sideB > 0.0 ? 1 : -1, t1, t2);
    if (!(PointAt(c1, t1).DistanceToPoint(PointAt(c2, t2)) <= tol)) return 0;
    t = t1;
    v = t2;
    return 1;
}

// Where c1 passes from one side of c2 to the other again inside its piece
// [t0, t1], beside the crossing at r (c2's parameter u): two pieces that
// run nearly alike may cross twice (a thin lens), or on both sides of r.
// The stretch from a 64th of the way from r to each end of the piece on to
// that end is looked at (CrossingBetween), from farther out while a side
// there is unsure; t and v are set to the change found on each side, and
// how many were found is answered.
int CrossingsAgainInPiece(const MbCurve2D& c1, const MbCurve2D& c2, double t0, double t1, double r, double u,
                          double tol, double (&t)[2], double (&v)[2]) {
    int found = 0;
    for (const double end : {t0, t1}) {
        double h = (end - r) / 64.0;
        for (int k = 0; k < 4 && std::fabs(h) > Math::paramEpsilon; ++k, h *= 2.0) {
            const double from = r + h;
            const int change = CrossingBetween(c1, c2, std::min(from, end), std::max(from, end), u, tol,
                                               t[found], v[found]);
            if (change > 0) ++found;
            if (change >= 0) break;
        }
    }
    return found;
}

// How many places between two points of a pair one contact is judged at.
constexpr int kContactSteps = 32;

// Whether two points of a pair, at (ta, ua) and (tb, ub), are one contact:
// c1 stays within LengthEps of c2 all the way between them (judged at
// kContactSteps even places, each with its foot on c2 looked for from the
// place between ua and ub). Changes of side of curves that lie along each
// other to the rounding of their points come and go in clusters there,
// and such a cluster is one point of the pair.
bool OneContact(const MbCurve2D& c1, const MbCurve2D& c2, double ta, double ua, double tb, double ub) {
    for (int k = 1; k < kContactSteps; ++k) {
        const double share = double(k) / kContactSteps;
        double v = ua + (ub - ua) * share, gap = 0.0;
        SideAt(c1, c2, ta + (tb - ta) * share, v, gap);
        if (!(gap <= Math::LengthEps)) return false;
    }
    return true;
}

// A crossing at a tiny angle beside the point of c1 at s (c2's foot near
// v): Newton's method slides along such a pair and ends beside it, on one
// curve only. Where c1's point lies within a few tol of c2 and c1 passes
// from one side of c2 to the other across the neighbouring pieces (a share
// of its range to either side, doubled while a side is unsure), the
// crossing is found by halving on the change of side; s and v are set to
// it.
bool BracketCrossing(const MbCurve2D& c1, const MbCurve2D& c2, double tol, double& s, double& v) {
    const double lo = c1.GetTMin(), hi = c1.GetTMax();
    double gap = 0.0, u = v;
    SideAt(c1, c2, s, u, gap);
    if (!(gap <= 4.0 * tol)) return false;
    double h = (hi - lo) / kStretchSteps;
    for (int k = 0; k < 4; ++k, h *= 2.0) {
        double a = s - h, b = s + h;
        if (!c1.IsClosed()) {
            a = std::max(a, lo);
            b = std::min(b, hi);
        }
        const int change = CrossingBetween(c1, c2, a, b, u, tol, s, v);
        if (change >= 0) return change > 0;
    }
    return false;
}

// How far apart, in LengthEps, two curves may run beside a crossing at a
// small angle for another crossing close by to be looked for: a search
// meets either one from a start near both, and may meet the same one from
// all of them.
constexpr double kCompanionGaps = 16.0;
// The sine of the angle of a crossing below which its companion is looked
// for: at a greater angle the curves part too fast for a search to take two
// crossings within kCompanionGaps for one.
constexpr double kCompanionSine = 0.05;
// The steps a walk for the companion takes on past where the curves part by
// kCompanionGaps LengthEps, while they stay within kCompanionSine of the
// crossing's direction as seen from it: a curve and its mirror image about
// a line they waver along part by forty LengthEps between two crossings a
// few thousandths apart, and the crossing beyond the dip was lost.
constexpr int kCompanionSteps = 1;

// The sine of the angle of a crossing below which a touch between it and
// the crossing next to it is looked for: the curves run nearly along each
// other there, and may come back to touch before they part.
constexpr double kTouchBesideSine = 0.1;
// The share of the size of a pair of curves within which two crossings lie
// for a touch between them to be looked for: the starts of the searches
// about a touch between crossings farther apart meet it from its side.
constexpr double kTouchBesideReach = 0.1;
// The share within which two crossings both at angles below
// kTouchBesideSine lie for the touch between them to be looked for (one
// of them may be steeper than a companion: a curve and its mirror image
// part faster on one side of a touch at a knot): the curves run along
// each other from either crossing (a curve and its mirror image about a
// stretch nearly along the mirror's line), and the searches from the
// chords about the touch run onto the crossings. So too where one of them
// lies below kCompanionSine, whatever the other's angle: the curves run
// along each other from it to a touch beside it, and the crossing beyond
// the touch may be steep (a closed order 6 curve and its mirror image
// about the tangent at a knot, touching there 0.0075 of the size from a
// crossing at a sine of 1.6e-4, the next 0.17 away at 0.17).
constexpr double kTouchBesideFarReach = 0.3;

// The crossing that may come with one at a small angle: where c1 crosses
// c2 at (t0, u0) nearly along it and one of them bends back, it crosses
// again close by, the curves apart by little between. c1 is walked from the
// crossing to either side in steps growing fourfold (from where the curves
// lie tol apart) while they stay within kCompanionGaps LengthEps of each
// other, and kCompanionSteps steps on while they stay within the small
// angle: a change of side after the first sure one is halved to. A walk
// ends at a point of the pair given so far (c1's parameters t1 of the
// records held by index from its first on): the walk from there goes on.
// False where there is none.
bool CompanionCrossing(const MbCurve2D& c1, const MbCurve2D& c2, double t0, double u0, double tol,
                       const SArray<MbCrossPoint>& result, const CrossPointIndex& index, double& t,
                       double& u) {
    const double lo = c1.GetTMin(), hi = c1.GetTMax(), range = hi - lo;
    const MbVector d1 = FirstDerAt(c1, t0), d2 = FirstDerAt(c2, u0);
    const double l1 = d1.Length(), l2 = d2.Length();
    if (!(l1 > kTinyDerivative) || !(l2 > kTinyDerivative) || !std::isfinite(l1 * l2) || !(range > 0.0) ||
        !std::isfinite(range))
        return false;
    // The step in c1's parameter over which c1 leaves c2 by tol.
    const double slope = std::fabs(d1.Cross(d2)) / l2;
    if (!(slope < kCompanionSine * l1)) return false;
    const double rate = d1.Dot(d2) / (l2 * l2);
    const double first = slope > 0.0 ? std::min(tol / slope, 1e-3 * range) : 1e-3 * range;
    if (!(first > 0.0) || !std::isfinite(first)) return false;
    // Whether a point given lies beyond a (by more than paramRegion) up to b.
    auto known = [&](double a, double b) {
        const double from = a < b ? a + Math::paramRegion : b, to = a < b ? b : a - Math::paramRegion;
        return index.Any(CrossPointIndex::kT1, from, to, index.First(), [&](uint32_t k) {
            const double r = result[k].t1;
            return a < b ? r > from && r <= to : r < to && r >= from;
        });
    };
    for (const int dir : {-1, 1}) {
        double v = u0, last = t0, lastU = u0, side = 0.0, prev = t0;
        int past = 0;
        for (double h = first; h <= range; h *= 4.0) {
            double s = t0 + dir * h;
            if (!c1.IsClosed() && !(s > lo && s < hi)) break;
            // Past a point given, the walk from that point goes on.
            if (known(prev, s)) break;
            // c2's foot looked for from where c2's tangent at the crossing
            // takes it.
            v = u0 + (s - t0) * rate;
            prev = s;
            double gap = 0.0;
            const double at = SideAt(c1, c2, s, v, gap);
            if (!std::isfinite(gap) || !std::isfinite(at)) break;
            if (gap > tol && at != 0.0) {
                if (side == 0.0) {
                    side = at;
                } else if (side * at < 0.0) {
                    double t1 = last, t2 = lastU;
                    HalveToSideChange(c1, c2, last, lastU, s, v, at > 0.0 ? 1 : -1, t1, t2);
                    if (!(PointAt(c1, t1).DistanceToPoint(PointAt(c2, t2)) <= tol)) break;
                    t = t1;
                    u = t2;
                    return true;
                }
                last = s;
                lastU = v;
            }
            if (gap > kCompanionGaps * Math::LengthEps &&
                (++past > kCompanionSteps || gap > kCompanionSine * h * l1))
                break;
        }
    }
    return false;
}

// The crossings between two neighbouring records of a pair at c1's
// parameters ta < tb (c2's ua and ub) where the curves run nearly along each
// other: walking in even steps from each record towards the other to where
// the curves part by more than twice tol, c1 lies on different sides of c2
// there, or on one side there and on the other at a place between. The
// searches slide past such crossings between stretches along which the
// curves lie within the tolerance (a curve and its mirror image wavering
// about the mirror's line): each change of side is halved to, and kept where
// it lies on both curves within tol (t and u set to them). Answers how many
// were kept (up to two: a dip to the other side between two places on one
// side is crossed twice).
int CrossingsBetweenRecords(const MbCurve2D& c1, const MbCurve2D& c2, double ta, double ua, double tb, double ub,
                            double tol, double (&t)[2], double (&u)[2]) {
    constexpr int kSteps = 64;
    if (!(tb > ta)) return 0;
    const double h = (tb - ta) / kSteps;
    // The side of c2 on which c1 lies at the first step from `from` (foot
    // v) by `step` where they part, and that place; 0 where none is.
    auto parted = [&](double from, double step, double& v, double& at) {
        for (int k = 1; k < kSteps; ++k) {
            at = from + step * k;
            const int side = SideWhereParted(c1, c2, at, v, tol);
            if (side != kNotParted) return side;
        }
        return 0;
    };
    double va = ua, vb = ub, sa = ta, sb = tb;
    const int sideA = parted(ta, h, va, sa);
    if (sideA == 0) return 0;
    const int sideB = parted(tb, -h, vb, sb);
    if (sideB == 0 || !(sb > sa)) return 0;
    // The changes of side to halve: from A's place to B's, or, where both
    // lie on one side, to the first place between them on the other and on
    // to B's.
    double from[2] = {sa, 0.0}, fromU[2] = {va, 0.0}, to[2] = {sb, sb}, toU[2] = {vb, vb};
    int toSide[2] = {sideB, 0}, changes = 1;
    if (sideB == sideA) {
        double v = va;
        changes = 0;
        for (double at = sa + h; at < sb; at += h) {
            const int side = SideWhereParted(c1, c2, at, v, tol);
            if (side != -sideA) continue;
            to[0] = from[1] = at;
            toU[0] = fromU[1] = v;
            toSide[0] = side;
            toSide[1] = sideA;
            changes = 2;
            break;
        }
    }
    int kept = 0;
    for (int i = 0; i < changes; ++i) {
        double t1 = from[i], t2 = fromU[i];
        HalveToSideChange(c1, c2, from[i], fromU[i], to[i], toU[i], toSide[i], t1, t2);
        if (!(PointAt(c1, t1).DistanceToPoint(PointAt(c2, t2)) <= tol)) continue;
        t[kept] = t1;
        u[kept] = t2;
        ++kept;
    }
    return kept;
}

// The touch between two neighbouring crossings of c1 with c2 (along c1, at
// (ta, ua) and (tb, ub), ta < tb): c1 crosses c2, comes back to touch it
// and crosses again, the curves' distance rising twice and falling back to
// zero between the crossings. The searches from starts about such a touch
// run onto the crossings beside it, where the curves part faster. c1 is
// looked at at even places between the two, each with its foot on c2 found
// from the last; about a place nearer c2 than both its neighbours, the turn
// of the distance (where c1 runs parallel to c2 at the foot) is halved to
// between the neighbours, and the touch refined from there
// (SolvePairTouch): kept where it lies strictly between the crossings.
// False where there is none. With end -1 (1) ta (tb) is the start (end) of
// an open c1 instead of a crossing: a touch between the first or last
// crossing and the end of the curve, the feet then found from the
// crossing's side and the end's own gap taken, so that a turn at the first
// place beside the end, or between it and the end, is looked at too. size
// is the pair's (the rounding the touch must meet to).
bool TouchBetweenCrossings(const MbCurve2D& c1, const MbCurve2D& c2, double ta, double ua, double tb,
                           double ub, int end, double tol, double size, double& t, double& u) {
    constexpr int kPlaces = 32;
    if (!(tb > ta)) return false;
    double gap[kPlaces + 1], foot[kPlaces + 1];
    gap[0] = gap[kPlaces] = 0.0;
    foot[0] = ua;
    foot[kPlaces] = ub;
    const bool back = end < 0;
    double v = back ? ub : ua;
    auto at = [&](int k) { return ta + (tb - ta) * k / kPlaces; };
    for (int i = 1; i < (end != 0 ? kPlaces + 1 : kPlaces); ++i) {
        const int k = back ? kPlaces - i : i;
        const MbCartPoint p = PointAt(c1, at(k));
        gap[k] = LocalFoot(c2, p, v).DistanceToPoint(p);
        foot[k] = v;
        if (!std::isfinite(gap[k]) || !std::isfinite(v)) return false;
    }
    // Whether the parameter s of c1 lies strictly between the two: on a
    // closed c1, whose searches fold their parameters into its range, s a
    // whole number of periods on from there too (tb may lie past the seam).
    const double period = c1.IsClosed() ? c1.GetTMax() - c1.GetTMin() : 0.0;
    auto between = [&](double s) {
        if (period > 0.0) s -= period * std::floor((s - ta) / period);
        return s > ta && s < tb;
    };
    // Whether c1 moves away from c2 at s (foot v found from where it is).
    auto parting = [&](double s, double& w) {
        const FootOnSecond f(c1, c2, s, w);
        return f.Side() * f.d2.Cross(FirstDerAt(c1, s)) > 0.0;
    };
    // The touch between a, where c1 comes nearer c2, and b, where it moves
    // away (w c2's foot about them), halved to and refined.
    auto touchWithin = [&](double a, double b, double w) {
        for (int i = 0; i < 40; ++i) {
            const double m = 0.5 * (a + b);
            if (!(m > a && m < b)) break;
            (parting(m, w) ? b : a) = m;
        }
        double s1 = 0.5 * (a + b), s2 = w;
        if (!SolvePairTouch(c1, c2, tol, s1, s2) || !between(s1)) return false;
        // Only where the curves meet there to the rounding of their points:
        // curves that waver about each other within tol have turns of their
        // distance everywhere, none of them a touch between crossings. The
        // rounding is that of coordinates as large as the pair's size too: a
        // small curve touching a large one near the origin meets it only to
        // the rounding of the large one's poles.
        const MbCartPoint p1 = PointAt(c1, s1);
        const double rounding = std::max(CoordinateRounding(p1), CoordinateRounding(MbCartPoint(size, size)));
        if (!(p1.DistanceToPoint(PointAt(c2, s2)) <= rounding)) return false;
        // A bump within that rounding is given at the touch beside it
        // (TouchBesideBump), where that lies between the crossings too.
        double n1 = s1, n2 = s2;
        TouchBesideBump(c1, c2, tol, n1, n2);
        if (between(n1)) {
            s1 = n1;
            s2 = n2;
        }
        t = s1;
        u = s2;
        return true;
    };
    for (int k = end < 0 ? 0 : 2; k <= (end > 0 ? kPlaces : kPlaces - 2); ++k) {
        if (!((k == 0 || gap[k] < gap[k - 1]) && (k == kPlaces || gap[k] <= gap[k + 1]))) continue;
        const int ka = std::max(k - 1, 0), kb = std::min(k + 1, kPlaces);
        double w = foot[ka];
        if (parting(at(ka), w) || !parting(at(kb), w = foot[kb])) continue;
        if (touchWithin(at(ka), at(kb), foot[k])) return true;
    }
    // A touch within the first or last step beside a crossing, which the
    // places' distances cannot show (the crossing's own is 0): the curves
    // part from the crossing and come back within the step, or the step
    // after it holds the turn. Places from the crossing outwards, halving
    // the step down to 2^-kNear of it, and the two places beyond.
    constexpr int kNear = 16;
    for (const int side : {-1, 1}) {
        if (side == end) continue;
        double place[kNear + 2], feet[kNear + 2];
        bool away[kNear + 2];
        double w = side < 0 ? ua : ub;
        for (int j = 0; j < kNear + 2; ++j) {
            const double s =
                j < kNear ? (side < 0 ? ta : tb) - side * (tb - ta) / kPlaces * std::ldexp(1.0, j - kNear)
                          : at(side < 0 ? j - kNear + 1 : kPlaces - 1 - (j - kNear));
            // Ordered by c1's parameter.
            const int i = side < 0 ? j : kNear + 1 - j;
            place[i] = s;
            away[i] = parting(s, w);
            feet[i] = w;
            if (!std::isfinite(w)) return false;
        }
        for (int i = 0; i + 1 < kNear + 2; ++i)
            if (!away[i] && away[i + 1] && touchWithin(place[i], place[i + 1], feet[i])) return true;
    }
    return false;
}

// The touch between two crossings (TouchBetweenCrossings) walked along c2,
// where the walk along c1 found none: the feet on a curve that bends
// sharply between the crossings (a small NURBS wound in loops) are lost
// from one place to the next, while those on the other curve hold. Along
// a closed c2 the shorter way round: across its seam where that way is
// the shorter (a small closed curve touched just past its seam, a crossing
// on either side; the touch's parameter may then lie a period on).
bool TouchBetweenAlongSecond(const MbCurve2D& c1, const MbCurve2D& c2, const MbCrossPoint& a,
                             const MbCrossPoint& b, double tol, double size, double& t1, double& t2) {
    const bool up = a.t2 < b.t2;
    const MbCrossPoint &lo = up ? a : b, &hi = up ? b : a;
    const double period = c2.IsClosed() ? c2.GetTMax() - c2.GetTMin() : 0.0;
    if (period > 0.0 && !(hi.t2 - lo.t2 <= 0.5 * period))
        return TouchBetweenCrossings(c2, c1, hi.t2, hi.t1, lo.t2 + period, lo.t1, 0, tol, size, t2, t1);
    return TouchBetweenCrossings(c2, c1, lo.t2, lo.t1, hi.t2, hi.t1, 0, tol, size, t2, t1);
}

// The crossings through the stretches along which two curves lie within tol
// of each other, from the meetings along (c1's and c2's parameters) that the
// searches found there: where the curves part to either side of each other
// at the two ends of a stretch, one point at the stretch's far end along c1,
// unless a point of result lies along the stretch already. A touch (both
// ends on one side) adds nothing: the searches give it. Each stretch is
// walked once.
void AddStretchCrossings(const MbCurve2D& c1, const MbCurve2D& c2,
                         const std::vector<std::pair<double, double>>& along, double tol,
                         SArray<MbCrossPoint>& result, CrossPointIndex& index) {
    std::vector<std::pair<double, double>> walked;
    for (const auto& [t, u] : along) {
        bool seen = false;
        for (const auto& [a, b] : walked) seen = seen || (t >= a && t <= b);
        if (seen) continue;
        StretchEnd before, after;
        // Both ways walked, so that a stretch met again is known.
        const bool back = WalkStretch(c1, c2, t, u, -1, tol, before);
        const bool ahead = WalkStretch(c1, c2, t, u, 1, tol, after);
        walked.emplace_back(before.beyond, after.beyond);
        if (!back || !ahead || before.side == after.side) continue;
        // Records of the pair that earlier searches left in the array count
        // too.
        const bool known = index.Any(CrossPointIndex::kT1, before.beyond, after.beyond, 0, [&](uint32_t k) {
            const MbCrossPoint& r = result[k];
            return r.curve1 == &c1 && r.curve2 == &c2 && r.t1 >= before.beyond && r.t1 <= after.beyond;
        });
        if (known) continue;
        // Where the curves only come within tol of each other (a crossing
        // at a tiny angle), the point is where c1 passes to the other side
        // of c2, found by halving between the ends.
        double t1 = after.t, t2 = after.u;
        if (PointAt(c1, t1).DistanceToPoint(PointAt(c2, t2)) > 1e-3 * tol)
            HalveToSideChange(c1, c2, before.t, before.u, after.t, after.u, after.side, t1, t2);
        MbCrossPoint cp = MakePoint(c1, t1, c2, t2);
        cp.state = 0;
        AddOrMergeCrossPoint(result, cp, Math::paramRegion, true, index);
    }
}

} // namespace

void HorizontalCrossCallback(double& t, NewtonParam* par, void* data) {
    const auto& c = *static_cast<const MbAxisCross*>(data);
    par->f = PointAt(*c.curve, t).y - c.value;
    par->df = FirstDerAt(*c.curve, t).y;
}

void VerticalCrossCallback(double& t, NewtonParam* par, void* data) {
    const auto& c = *static_cast<const MbAxisCross*>(data);
    par->f = PointAt(*c.curve, t).x - c.value;
    par->df = FirstDerAt(*c.curve, t).x;
}

void CurveIntersectHorizontal(const MbCurve2D& curve, double y, SArray<double>& params) {
    AxisCross(curve, 1, y, params);
}

void CurveIntersectVertical(const MbCurve2D& curve, double x, SArray<double>& params) {
    AxisCross(curve, 0, x, params);
}

void IntersectLineCurve(const MbLine* line, const MbCurve2D* curve, SArray<MbCrossPoint>& result) {
    if (!line || !curve) return;
    // The box widened by LengthEps, the largest contact tolerance: a curve
    // that ends a rounding short of the line still touches it.
    MbRect box;
    curve->AddYourGabaritTo(box);
    if (box.IsEmpty()) return;
    box.xmin -= Math::LengthEps;
    box.ymin -= Math::LengthEps;
    box.xmax += Math::LengthEps;
    box.ymax += Math::LengthEps;
    if (!line->IsVisibleInRect(box, false)) return;
    const LineDistanceAlong value(*line, *curve);
    auto slope = [&](double t, double& g, double& dg) { value.Slope(t, g, dg); };
    const double tol = ContactTolerance(CurveSize(*curve));
    const uint32_t from = result.Count();
    // A piece whose hull keeps twice the tolerance from the line holds no
    // root (nor a node within the tolerance).
    CurveImplicitRoots(
        *curve, value, slope, tol,
        [&](double root, bool touch) {
            AddRoot(*line, *curve, root, touch, value, slope, tol, from, result);
        },
        [&](const std::vector<MbHomogeneous>& poles) {
            return PolesClearOfLine(poles, value.origin, value.normal, 2.0 * tol);
        });
}

bool RunAlong(const MbVector& d1, const MbVector& d2) {
    constexpr double kSine = 0.05;
    return !(std::fabs(d1.Cross(d2)) > kSine * d1.Length() * d2.Length());
}

bool RefineLineTouch(const MbLine& line, const MbCurve2D& curve, double tol, double& t) {
    const LineDistanceAlong value(line, curve);
    auto slope = [&](double u, double& g, double& dg) { value.Slope(u, g, dg); };
    return RefineImplicitTouch(curve, value, slope, tol, t);
}

void IntersectCircleCurve(const MbCircle* circle, const MbCurve2D* curve, SArray<MbCrossPoint>& result) {
    if (!circle || !curve) return;
    const MbCartPoint q = circle->centre;
    const double r = std::fabs(circle->radius);
    // f = |P - q| - r, its slope the radial component of the derivative.
    auto value = [&](double t, double& f, double& df) {
        const Jet j = JetAt(*curve, t, 1);
        const MbVector w = j.p - q;
        const double len = w.Length();
        f = len - r;
        df = len > 0.0 ? w.Dot(j.d[0]) / len : 0.0;
    };
    auto slope = [&](double t, double& g, double& dg) {
        const Jet j = JetAt(*curve, t, 2);
        const MbVector w = j.p - q, &d1 = j.d[0];
        g = w.Dot(d1);
        dg = w.Dot(j.d[1]) + d1.Length2();
    };
    const double tol = ContactTolerance(std::max(CurveSize(*curve), 2.0 * r));
    const uint32_t from = result.Count();
    // A piece whose hull keeps twice the tolerance from the circle holds no
    // root (nor a node within the tolerance).
    CurveImplicitRoots(
        *curve, value, slope, tol,
        [&](double root, bool touch) {
            AddRoot(*circle, *curve, root, touch, value, slope, tol, from, result);
        },
        [&](const std::vector<MbHomogeneous>& poles) { return PolesClearOfCircle(poles, q, r, 2.0 * tol); });
}

int CurveCrossNewton(const MbCurve2D* c1, const MbCurve2D* c2, double lengthEps, double newtonEps, int limit,
                     double& t1, double& t2) {
    const double start1 = t1, start2 = t2;
    const double r1 = c1->GetTMax() - c1->GetTMin(), r2 = c2->GetTMax() - c2->GetTMin();
    const bool guard1 = IsStepGuarded(c1), guard2 = IsStepGuarded(c2);
    double dt1 = 0.0, dt2 = 0.0;
    for (int k = 0; k <= limit; ++k) {
        const CrossStep step = CrossNewtonStep(*c1, t1, *c2, t2);
        const MbVector& F = step.F;
        const double det = step.det, q1 = step.q1, q2 = step.q2;
        const double bound = std::fabs(5000.0 * det) / (k + 1);
        if (det == 0.0 || !std::isfinite(det) || (guard1 && std::fabs(q1) >= bound * r1) ||
            (guard2 && std::fabs(q2) >= bound * r2)) {
            if (std::fabs(F.x) < lengthEps && std::fabs(F.y) < lengthEps) return 1;
            t1 = start1;
            t2 = start2;
            return CurveApproachNewton(c1, c2, lengthEps, newtonEps, limit, t1, t2);
        }
        dt1 = q1 / det;
        dt2 = q2 / det;
        t1 += dt1;
        t2 += dt2;
        HoldInRange(*c1, t1);
        HoldInRange(*c2, t2);
        if (std::fabs(dt1) < newtonEps && std::fabs(dt2) < newtonEps &&
            PointAt(*c1, t1).IsSame(PointAt(*c2, t2), lengthEps))
            return 1;
    }
    if (PointAt(*c1, t1).IsSame(PointAt(*c2, t2), lengthEps)) return 1;
    if (std::fabs(dt1) < 5000.0 * newtonEps && std::fabs(dt2) < 5000.0 * newtonEps)
        return CurveApproachNewton(c1, c2, lengthEps, newtonEps, limit, t1, t2);
    return 0;
}

int CurveApproachNewton(const MbCurve2D* c1, const MbCurve2D* c2, double lengthEps, double newtonEps,
                        int limit, double& t1, double& t2) {
    const double r1 = c1->GetTMax() - c1->GetTMin(), r2 = c2->GetTMax() - c2->GetTMin();
    const bool guard1 = IsStepGuarded(c1), guard2 = IsStepGuarded(c2);
    double prev1 = 0.0, prev2 = 0.0;
    for (int k = 0; k <= limit; ++k) {
        MbCartPoint p1, p2;
        MbVector e1[2], e2[2];
        c1->Explore(t1, 2, p1, e1);
        c2->Explore(t2, 2, p2, e2);
        const MbVector &a1 = e1[0], &a2 = e2[0], &b1 = e1[1], &b2 = e2[1];
        const MbVector W = p2 - p1;
        const double g1 = -W.Dot(a1), g2 = W.Dot(a2);
        const double h11 = a1.Dot(a1) - W.Dot(b1), h12 = -a1.Dot(a2), h22 = a2.Dot(a2) + W.Dot(b2);
        const double det = h11 * h22 - h12 * h12;
        const double q1 = h12 * g2 - h22 * g1, q2 = h12 * g1 - h11 * g2;
        const double bound = std::fabs(5000.0 * det) / (k + 1);
        if (det == 0.0 || !std::isfinite(det) || (guard1 && std::fabs(q1) >= bound * r1) ||
            (guard2 && std::fabs(q2) >= bound * r2))
            return p1.IsSame(p2, lengthEps) ? 1 : -1;
        const double dt1 = q1 / det, dt2 = q2 / det;
        double f1 = 1.0, f2 = 1.0;
        // Steps that keep their sign and shrink slowly are stretched: the
        // iteration is crawling along a flat valley.
        if (k > 1 && dt1 != 0.0 && dt2 != 0.0 && (prev1 > 0.0) == (dt1 > 0.0) &&
            (prev2 > 0.0) == (dt2 > 0.0)) {
            if (prev1 / dt1 < 10.0) f1 = 1.8;
            if (prev2 / dt2 < 10.0) f2 = 1.8;
        }
        t1 += f1 * dt1;
        t2 += f2 * dt2;
        HoldInRange(*c1, t1);
        HoldInRange(*c2, t2);
        prev1 = dt1;
        prev2 = dt2;
        if (std::fabs(dt1) < newtonEps && std::fabs(dt2) < newtonEps &&
            PointAt(*c1, t1).IsSame(PointAt(*c2, t2), lengthEps))
            return 1;
    }
    return PointAt(*c1, t1).IsSame(PointAt(*c2, t2), lengthEps) ? 1 : 0;
}

int SideWhereParted(const MbCurve2D& c1, const MbCurve2D& c2, double s, double& u, double tol) {
    const MbCartPoint p = PointAt(c1, s), q = LocalFoot(c2, p, u);
    const int parting = GapParting(p - q, tol);
    return parting == kParted ? SideOfTangent(FirstDerAt(c2, u), p - q) : parting;
}

MbCartPoint LocalFoot(const MbCurve2D& c, const MbCartPoint& q, double& u) {
    const double lo = c.GetTMin(), hi = c.GetTMax();
    MbCartPoint foot;
    MbVector d[2];
    c.Explore(u, 2, foot, d);
    double dist = foot.DistanceToPoint(q);
    for (int k = 0; k < 4 && dist > 0.0; ++k) {
        const MbVector w = foot - q;
        const double den = d[0].Length2() + w.Dot(d[1]);
        if (!(den > 0.0)) break;
        double next = u - w.Dot(d[0]) / den;
        if (!c.IsClosed()) next = std::clamp(next, lo, hi);
        MbCartPoint p;
        MbVector e[2];
        c.Explore(next, 2, p, e);
        const double nd = p.DistanceToPoint(q);
        if (!(nd < dist)) break;
        u = next;
        foot = p;
        dist = nd;
        d[0] = e[0];
        d[1] = e[1];
    }
    return foot;
}

namespace {

// Where two curves lie along each other over a stretch, the tangents run
// parallel all along it and Newton's method on P1 - P2 has no step along
// it: a search ends wherever the points come within LengthEps, its two
// parameters naming points apart along the stretch, which polishing and
// the touch's refinement leave as they are. Each curve's point is kept in
// turn and the other's parameter taken to its foot there, while that
// brings the points nearer; a parameter at an end of an open curve or at
// the seam of a closed one stays (the meeting is at that end, or at the
// corner the seam may be).
void CloseAlongStretch(const MbCurve2D& c1, double& t1, const MbCurve2D& c2, double& t2) {
    MbCartPoint p[2] = {PointAt(c1, t1), PointAt(c2, t2)};
    double gap = p[0].DistanceToPoint(p[1]);
    if (!(gap > CoordinateRounding(Midway(p[0], p[1])))) return;
    for (const int kept : {0, 1}) {
        const MbCurve2D& moved = kept == 0 ? c2 : c1;
        double& u = kept == 0 ? t2 : t1;
        if (u == moved.GetTMin() || u == moved.GetTMax()) continue;
        double v = u;
        const MbCartPoint foot = LocalFoot(moved, p[kept], v);
        CorrectInPlace(moved, v);
        const double next = foot.DistanceToPoint(p[kept]);
        if (!(next < gap)) continue;
        u = v;
        p[1 - kept] = foot;
        gap = next;
    }
}

} // namespace

void IntersectCurveCurve(const MbCurve2D* c1, const MbCurve2D* c2, SArray<MbCrossPoint>& result) {
    // A curve without extent (no points, one point, an empty range) meets
    // nothing: its "ends" are no points of a curve.
    if (!c1 || !c2 || c1->IsDegenerate() || c2->IsDegenerate()) return;
    double a1 = 0.0, b1 = 0.0;
    const bool walk1 = WalkRange(*c1, a1, b1);
    const double a2 = c2->GetTMin(), b2 = c2->GetTMax();
    // A search from a start pair: a meeting within both ranges is polished
    // and recorded. Many starts lead to one root (every sample and chord
    // pair around a crossing starts one): a start repeated, and a meeting at
    // a root already recorded, end there, and the searches of one pair are
    // bounded whatever the curves.
    SearchMemo memo(SearchMemo::Budget::growing);
    const uint32_t first = result.Count();
    // The pair's records, looked up by value.
    CrossPointIndex index(result, first, c1, c2);
    // A touch inside a stretch the curves share adds nothing: where it
    // lies, the stretch is walked for a crossing through it.
    std::vector<std::pair<double, double>> along;
    // The ends, corners and knots found on the other curve (NodeContacts):
    // exact places, that a search meeting one of them later neither adds to
    // nor moves. Its meeting may lie within paramRegion of the node only
    // once it is polished or closed along a stretch (the curves run along
    // each other at a touch), and merged it would take the node's point
    // halfway to its own, off both curves, and the state from the tangents
    // there: at a corner, the tangents of one leg of each.
    std::vector<std::pair<double, double>> nodes;
    auto add = [&](const MbCrossPoint& cp) {
        for (const auto& [n1, n2] : nodes)
            if (SameParams(cp.t1, cp.t2, n1, n2)) return;
        const uint32_t count = result.Count();
        AddOrMergeCrossPoint(result, cp, Math::paramRegion, false, index);
        if (cp.state == 1 && result.Count() == count) along.emplace_back(cp.t1, cp.t2);
    };
    double tol = -1.0;
    double pairSize = -1.0;
    auto size = [&] {
        if (pairSize < 0.0) pairSize = std::max(CurveSize(*c1), CurveSize(*c2));
        return pairSize;
    };
    auto contactTol = [&] {
        if (tol < 0.0) tol = ContactTolerance(size());
        return tol;
    };
    // The root the last search met, in both ranges (met false where it met
    // none, or its start had been tried before).
    bool met = false;
    double met1 = 0.0, met2 = 0.0;
    auto meets = [&](double u1, double u2) {
        met = true;
        met1 = u1;
        met2 = u2;
    };
    auto search = [&](double u1, double u2) {
        met = false;
        if (!memo.Start(u1, u2)) return true;
        const double start1 = u1, start2 = u2;
        int nr = CurveCrossNewton(c1, c2, Math::LengthEps, Math::NewtonEps, Math::NewtonLimit, u1, u2);
        // Held at an open end of a curve with the curves apart there, the
        // search ran for a meeting past that end, where the curve's
        // extension crosses the other. A touch just inside the end lies off
        // that way: the steps from a start far along the other curve (its
        // tangent nearly parallel) overshoot it. It is met from the foot of
        // either start point on the other curve, c1's first.
        if (nr == 0 && (AtOpenEnd(*c1, u1) || AtOpenEnd(*c2, u2)) && WithinRange(*c1, start1) &&
            WithinRange(*c2, start2)) {
            for (const bool onSecond : {true, false}) {
                double v1 = start1, v2 = start2;
                if (onSecond)
                    LocalFoot(*c2, PointAt(*c1, start1), v2);
                else
                    LocalFoot(*c1, PointAt(*c2, start2), v1);
                if (!memo.Start(v1, v2)) continue;
                if (CurveCrossNewton(c1, c2, Math::LengthEps, Math::NewtonEps, Math::NewtonLimit, v1, v2) ==
                        1 &&
                    WithinRange(*c1, v1) && WithinRange(*c2, v2)) {
                    nr = 1;
                    u1 = v1;
                    u2 = v2;
                    break;
                }
            }
        }
        if (nr != 1 || !WithinRange(*c1, u1) || !WithinRange(*c2, u2)) {
            // Newton's method drifts where the curves coincide: a start
            // that lies on both is a place along a stretch they share.
            double v = start2;
            if (WithinRange(*c1, start1)) {
                const MbCartPoint p = PointAt(*c1, start1);
                if (LocalFoot(*c2, p, v).DistanceToPoint(p) <= contactTol()) along.emplace_back(start1, v);
            }
            // A crossing at a tiny angle beside where it ended, from
            // either curve's point there.
            if (nr == 0 && WithinRange(*c1, u1) && WithinRange(*c2, u2)) {
                double s1 = u1, s2 = u2;
                if (BracketCrossing(*c1, *c2, contactTol(), s1, s2) ||
                    BracketCrossing(*c2, *c1, contactTol(), s2, s1)) {
                    MbCrossPoint cp = MakePoint(*c1, s1, *c2, s2);
                    cp.state = 0;
                    memo.Found(s1, s2);
                    meets(s1, s2);
                    add(cp);
                    return true;
                }
            }
            return false;
        }
        double k1 = u1, k2 = u2;
        c1->CorrectCyclicParameter(k1);
        c2->CorrectCyclicParameter(k2);
        meets(k1, k2);
        if (memo.Known(k1, k2)) return true;
        Polish(*c1, *c2, u1, u2);
        // A crossing takes an open end within paramEpsilon only where its
        // point barely moves (as AddRoot's do), a tangent meeting as before.
        const bool tangent = TangencyState(*c1, u1, *c2, u2) == 1;
        CorrectInPlace(*c1, u1, tangent);
        CorrectInPlace(*c2, u2, tangent);
        SnapPairToEnds(*c1, u1, *c2, u2, contactTol());
        MbCrossPoint cp = MakePoint(*c1, u1, *c2, u2);
        if (CurvesRunAlong(*c1, u1, *c2, u2) && RefinePairTouch(*c1, *c2, contactTol(), u1, u2)) {
            // A touch: every search that meets the curves along it refines
            // to this one place.
            CorrectInPlace(*c1, u1);
            CorrectInPlace(*c2, u2);
            const bool known = memo.Known(u1, u2);
            memo.Found(k1, k2);
            meets(u1, u2);
            if (known) return true;
            cp = MakePoint(*c1, u1, *c2, u2);
            cp.state = 1;
        } else if (cp.state == 1) {
            // A meeting where the curves run along each other that is no
            // refined touch: its parameters name one point of both.
            CloseAlongStretch(*c1, u1, *c2, u2);
            const unsigned char state = cp.state;
            cp = MakePoint(*c1, u1, *c2, u2);
            cp.state = state;
        }
        memo.Found(k1, k2);
        memo.Found(u1, u2);
        meets(u1, u2);
        add(cp);
        return true;
    };
    if (walk1) {
        // The ends and corners that lie on the other curve first: a search
        // that meets one of them afterwards adds nothing, so that a touch at
        // a corner keeps its state.
        const Chords chords1(*c1), chords2(*c2);
        // The grids of their boxes, each made when first asked for.
        std::optional<BoxGrid> grid1, grid2;
        auto gridOf = [&](bool first) -> BoxGrid& {
            std::optional<BoxGrid>& grid = first ? grid1 : grid2;
            if (!grid) grid.emplace(ChordGrid(first ? chords1 : chords2));
            return *grid;
        };
        // A closed curve's seam has one parameter, its start: the contacts
        // of one place found from either curve are one.
        auto seamAtStart = [](const MbCurve2D& c, double& t) {
            if (c.IsClosed() && t == c.GetTMax()) t = c.GetTMin();
        };
        auto contact = [&](double u1, double u2, unsigned char state) {
            double k1 = u1, k2 = u2;
            CorrectInPlace(*c1, k1, false);
            CorrectInPlace(*c2, k2, false);
            seamAtStart(*c1, k1);
            seamAtStart(*c2, k2);
            // Two nodes at one point are one contact, given where the curves
            // meet more nearly: a corner of one curve that lies within the
            // tolerance of a leg of the other, just beside a corner of the
            // other that touches that leg, is on the approach to that touch.
            const MbCartPoint p1 = PointAt(*c1, k1), p2 = PointAt(*c2, k2), at = Midway(p1, p2);
            uint32_t nearer = result.Count();
            // The first record of the pair at that point (within
            // SamePointDistance, at most LengthEps) decides.
            double same = -1.0;
            const uint32_t there =
                index.EarliestNear(CrossPointIndex::kX, at.x, Math::LengthEps, first, [&](uint32_t k) {
                    const MbCrossPoint& r = result[k];
                    if (r.curve1 != c1 || r.curve2 != c2) return false;
                    if (same < 0.0) same = SamePointDistance(*c1, *c2);
                    return r.p.DistanceToPoint(at) < same;
                });
            if (there != CrossPointIndex::kNone) {
                const MbCrossPoint& r = result[there];
                if (p1.DistanceToPoint(p2) < PointAt(*c1, r.t1).DistanceToPoint(PointAt(*c2, r.t2)))
                    nearer = there;
            }
            if (nearer == result.Count() && memo.Known(k1, k2)) return;
            memo.Found(k1, k2);
            // A node within the tolerance of a touch just beside it (inside
            // both ranges) stands for the touch itself. An end of an open
            // curve may lie on the other at a small angle, a crossing by the
            // tangents, where the curves stay within the tolerance from a
            // touch beside it on to the end: the touch stands for the end
            // too, where the curves meet there as near or to the rounding
            // of its coordinates.
            auto openEnd = [](const MbCurve2D& c, double t) {
                return !c.IsClosed() && (t == c.GetTMin() || t == c.GetTMax());
            };
            const bool end = openEnd(*c1, k1) || openEnd(*c2, k2);
            double r1 = k1, r2 = k2;
            if ((state == 1 || end) && CurvesRunAlong(*c1, k1, *c2, k2) &&
                RefinePairTouch(*c1, *c2, contactTol(), r1, r2)) {
                // How near the curves meet at the touch itself, before an
                // end within paramEpsilon takes its parameter.
                const MbCartPoint touch = PointAt(*c1, r1);
                const double gap = touch.DistanceToPoint(PointAt(*c2, r2));
                CorrectInPlace(*c1, r1);
                CorrectInPlace(*c2, r2);
                if (gap < PointAt(*c1, k1).DistanceToPoint(PointAt(*c2, k2)) ||
                    (end && gap <= CoordinateRounding(touch))) {
                    k1 = r1;
                    k2 = r2;
                    state = 1;
                    memo.Found(k1, k2);
                }
            }
            MbCrossPoint cp = MakePoint(*c1, k1, *c2, k2);
            cp.state = state;
            if (nearer < result.Count()) {
                result[nearer] = cp;
                index.Refresh(nearer);
            } else
                add(cp);
            nodes.emplace_back(cp.t1, cp.t2);
        };
        NodeContacts(*c1, *c2, chords2, contactTol(), contact);
        NodeContacts(*c2, *c1, chords1, contactTol(),
                     [&](double u2, double u1, unsigned char state) { contact(u1, u2, state); });
        Samples s;
        SampleCurve(*c2, s, true);
        const double minStep = (b1 - a1) * kMinSampleShare;
        double t = a1;
        for (;;) {
            const Jet j1 = JetAt(*c1, t, 1);
            const MbCartPoint& P1 = j1.p;
            const MbVector& D1 = j1.d[0];
            const double step1 = StepFrom(*c1, t, minStep);
            for (uint32_t i = 0; i < s.Count(); ++i) {
                double d1 = 0.0, d2 = 0.0;
                if (!Predict(P1, D1, s.points[i], s.ders[i], d1, d2) || std::fabs(d1) > 2.0 * step1 ||
                    std::fabs(d2) > 2.0 * s.steps[i])
                    continue;
                search(t + d1, s.params[i] + d2);
            }
            if (std::fabs(t - b1) < Math::paramEpsilon) break;
            t += step1;
            if (t > b1) t = b1;
        }
        // A search from a chord pair that ends nowhere may have slid along
        // a crossing at a tiny angle inside the pieces: where the ends of
        // one piece lie on either side of the other curve, the change of
        // side is halved to.
        auto sideChange = [&](const MbCurve2D& c, const MbCurve2D& other, const ChordPiece& piece, double& t,
                              double& u) {
            return CrossingBetween(c, other, piece.t0, piece.t1, u, contactTol(), t, u) > 0;
        };
        // One that met a root outside a piece that ends at a corner of its
        // curve may have run round the corner onto a crossing beyond it:
        // the slopes Newton's method steps by on one side of a corner tell
        // nothing of the other, and a curve that crosses the other on both
        // sides of a corner (close by, as a curve cutting across the tip of
        // the other's corner) kept only the crossing the steps ran to. The
        // change of side of that piece is looked at too. The corners of
        // either curve are found once, at the first such search.
        std::optional<std::vector<double>> corners1, corners2;
        auto roundCorner = [&](const MbCurve2D& c, std::optional<std::vector<double>>& corners,
                               const ChordPiece& piece, double u) {
            if (u >= piece.t0 - Math::paramEpsilon && u <= piece.t1 + Math::paramEpsilon) return false;
            if (!corners) corners = CornerNodes(c);
            for (const double x : *corners)
                if (std::fabs(x - piece.t0) <= Math::paramEpsilon ||
                    std::fabs(x - piece.t1) <= Math::paramEpsilon)
                    return true;
            return false;
        };
        // One from two pieces whose chords cross that met a root outside
        // them may have flown past a crossing inside them: where the curves
        // run nearly along each other (a curve and its mirror image about
        // the mirror's line) Newton's first step reaches far, over crossings
        // a few LengthEps apart, into the next piece or hundreds of pieces
        // away. Such a piece's change of side is looked at once the searches
        // from the chords are done, unless a point of the pair lies in it by
        // then: its change of side is that point's. Pieces whose chords only
        // pass near each other are looked at where the search ran beyond
        // kFlightPieces of their lengths: two ellipses crossing at small
        // angles, whose searches from such pairs run on into the
        // neighbouring pieces' crossings, keep their evaluation budget.
        constexpr double kFlightPieces = 16.0;
        auto ranOff = [](const ChordPiece& piece, double u, bool crossing) {
            const double reach = (crossing ? 0.0 : kFlightPieces * (piece.t1 - piece.t0)) + Math::paramEpsilon;
            return u < piece.t0 - reach || u > piece.t1 + reach;
        };
        struct Flight {
            ChordPiece piece;
            bool onFirst;
            double u1, u2;
        };
        std::vector<Flight> flights;
        // The root each chord start met. Two pairs of pieces that share a
        // node may both start at it (their chords come nearest there); the
        // second pair is judged by what the search met for the first, so
        // that its own pieces are looked at: a crossing just beyond a corner
        // of one curve, after a search that ran round the corner from the
        // pair before it, is found from the pair that holds it.
        std::map<std::pair<double, double>, std::pair<double, double>> chordRoots;
        // A crossing at a change of side halved to, unless the memo knows it.
        auto addUnknownCrossing = [&](double t1, double t2) {
            if (memo.Known(t1, t2)) return;
            memo.Found(t1, t2);
            MbCrossPoint cp = MakePoint(*c1, t1, *c2, t2);
            cp.state = 0;
            add(cp);
        };
        // Two pieces that run along each other at a small angle may cross
        // more often than their chords tell: twice where the chords pass
        // near without crossing (a thin lens), three times where they cross
        // (a curve wavering about its mirror image along a long smooth
        // piece). The search from where the chords come nearest meets one
        // of the crossings, or one elsewhere, or none, and nothing starts at
        // the others. Where the root met lies at a small angle in both
        // pieces, or in one of two whose chords do not cross (the search ran
        // off the shorter one), the piece that holds it is looked at for a
        // change of side on either side of it (the curves cross again only
        // where their directions differ by less than the pieces turn
        // together), once for each root. Where none was met and the chords
        // pass near at a small angle without crossing, the first piece is
        // walked from end to end for a dip to the other side
        // (CrossingsBetweenRecords), once.
        constexpr double kLensSine = 0.5;
        // The crossings found so are given once the searches from the chords
        // are done, each unless a point of the pair found by then is the
        // same contact (OneContact): where the curves lie along each other
        // to the rounding, a change of side beside a point met is one more
        // of the cluster that point stands for. Such points are looked for
        // along c1 as far as the piece the crossing was found in is long.
        struct LensCrossing {
            double t1, t2, reach;
        };
        std::vector<LensCrossing> lensCrossings;
        auto lensCrossing = [&](double t1, double t2, double reach) {
            if (memo.Known(t1, t2)) return;
            memo.Found(t1, t2);
            lensCrossings.push_back({t1, t2, reach});
        };
        std::set<std::pair<double, double>> scanned;
        std::set<std::tuple<bool, double, double>> looked;
        auto lens = [&](const ChordPiece& a, const ChordPiece& b, bool crossing) {
            if (!met) {
                const MbVector ab = a.p1 - a.p0, cd = b.p1 - b.p0;
                if (crossing || !(std::fabs(ab.Cross(cd)) < kLensSine * ab.Length() * cd.Length()) ||
                    !scanned.insert({a.t0, a.t1}).second)
                    return;
                // c2's feet of the piece's ends looked for from the nearer
                // end of the other piece.
                auto from = [&](const MbCartPoint& p) {
                    return p.DistanceToPoint(b.p0) <= p.DistanceToPoint(b.p1) ? b.t0 : b.t1;
                };
                double t1[2], t2[2];
                const int n = CrossingsBetweenRecords(*c1, *c2, a.t0, from(a.p0), a.t1, from(a.p1), contactTol(),
                                                      t1, t2);
                for (int i = 0; i < n; ++i) lensCrossing(t1[i], t2[i], a.t1 - a.t0);
                return;
            }
            const double r1 = met1, r2 = met2;
            const bool in1 = r1 >= a.t0 && r1 <= a.t1, in2 = r2 >= b.t0 && r2 <= b.t1;
            if (!(in1 && in2) && (crossing || !(in1 || in2))) return;
            const MbVector d1 = FirstDerAt(*c1, r1), d2 = FirstDerAt(*c2, r2);
            if (!(std::fabs(d1.Cross(d2)) < kLensSine * d1.Length() * d2.Length())) return;
            // Each piece once, beside the first root met in it: the look
            // takes in the whole piece but for a 64th of the way from the
            // root to either end.
            auto first = [&](const ChordPiece& piece, bool onFirst) {
                return looked.insert({onFirst, piece.t0, piece.t1}).second;
            };
            double t1[2], t2[2];
            int n = in1 && first(a, true) ? CrossingsAgainInPiece(*c1, *c2, a.t0, a.t1, r1, r2, contactTol(), t1, t2)
                                           : 0;
            if (n == 0 && in2 && first(b, false))
                n = CrossingsAgainInPiece(*c2, *c1, b.t0, b.t1, r2, r1, contactTol(), t2, t1);
            for (int i = 0; i < n; ++i) lensCrossing(t1[i], t2[i], a.t1 - a.t0);
        };
        ChordStarts(*c1, chords1, *c2, chords2, gridOf(false),
                    [&](double u1, double u2, const ChordPiece& a, const ChordPiece& b) {
                        const auto earlier = chordRoots.find({u1, u2});
                        const bool searched = earlier != chordRoots.end() || search(u1, u2);
                        if (earlier != chordRoots.end())
                            meets(earlier->second.first, earlier->second.second);
                        else if (met)
                            chordRoots.emplace(std::pair{u1, u2}, std::pair{met1, met2});
                        const bool crossing = ChordsCross(a, b);
                        if (searched) lens(a, b, crossing);
                        if (searched && !met) return;
                        const bool corner[2] = {searched && roundCorner(*c1, corners1, a, met1),
                                                searched && roundCorner(*c2, corners2, b, met2)};
                        for (const int k : {0, 1}) {
                            const ChordPiece& piece = k == 0 ? a : b;
                            if (!searched || corner[k] || !ranOff(piece, k == 0 ? met1 : met2, crossing))
                                continue;
                            // Each piece once, however many pairs flew off it.
                            bool again = false;
                            for (const Flight& f : flights)
                                again = again || (f.onFirst == (k == 0) && f.piece.t0 == piece.t0 &&
                                                  f.piece.t1 == piece.t1);
                            if (!again) flights.push_back({piece, k == 0, u1, u2});
                        }
                        const bool look[2] = {!searched || corner[0], !searched || corner[1]};
                        for (const int k : {0, 1}) {
                            double t1 = u1, t2 = u2;
                            // A piece whose ends lie on one side may be crossed twice, the
                            // crossing beside the corner among them: a search held inside
                            // the piece finds the one the free search ran round the corner
                            // from.
                            if (!look[k]) continue;
                            const bool changes =
                                k == 0 ? sideChange(*c1, *c2, a, t1, t2) : sideChange(*c2, *c1, b, t2, t1);
                            const bool held =
                                !changes && corner[k] &&
                                (k == 0 ? NewtonInPieces(*c1, a.t0, a.t1, *c2, a2, b2, t1, t2)
                                        : NewtonInPieces(*c1, a1, b1, *c2, b.t0, b.t1, t1, t2));
                            if (!changes && !held) continue;
                            addUnknownCrossing(t1, t2);
                            // A search that met nothing takes the first change found
                            // where it lies in the other piece too. The feet of a long
                            // piece's ends may lie on other branches of the other curve,
                            // and its change of side be a crossing elsewhere (a fast span
                            // crossed several times): the other piece is looked at then.
                            const double other = k == 0 ? t2 : t1;
                            const ChordPiece& across = k == 0 ? b : a;
                            if (!searched && other >= across.t0 - Math::paramEpsilon &&
                                other <= across.t1 + Math::paramEpsilon)
                                return;
                        }
                    });
        for (const LensCrossing& x : lensCrossings) {
            const bool same = index.Any(CrossPointIndex::kT1, x.t1 - x.reach, x.t1 + x.reach, first, [&](uint32_t k) {
                const MbCrossPoint& r = result[k];
                return r.curve1 == c1 && r.curve2 == c2 && OneContact(*c1, *c2, x.t1, x.t2, r.t1, r.t2);
            });
            if (same) continue;
            MbCrossPoint cp = MakePoint(*c1, x.t1, *c2, x.t2);
            cp.state = 0;
            add(cp);
        }
        for (const Flight& f : flights) {
            const bool holds = index.Any(f.onFirst ? CrossPointIndex::kT1 : CrossPointIndex::kT2, f.piece.t0,
                                         f.piece.t1, first, [&](uint32_t k) {
                                             const double t = f.onFirst ? result[k].t1 : result[k].t2;
                                             return result[k].curve1 == c1 && result[k].curve2 == c2 &&
                                                    t >= f.piece.t0 && t <= f.piece.t1;
                                         });
            double t1 = f.u1, t2 = f.u2;
            if (holds ||
                !(f.onFirst ? sideChange(*c1, *c2, f.piece, t1, t2) : sideChange(*c2, *c1, f.piece, t2, t1)))
                continue;
            addUnknownCrossing(t1, t2);
        }
        // Whether a point of the pair is given at the parameters. A change
        // of side halved to is a crossing whatever the searches met there:
        // a search that met it and refined to a touch beside it leaves it
        // known to the memo, but given nowhere.
        auto given = [&](double t1, double t2) {
            return index.AnyNear(CrossPointIndex::kT1, t1, Math::paramRegion, first,
                                 [&](uint32_t k) { return SameParams(result[k].t1, result[k].t2, t1, t2); });
        };
        // The companions of the crossings found (one each at most).
        const uint32_t found = result.Count();
        for (uint32_t k = first; k < found; ++k) {
            const MbCrossPoint r = result[k];
            if (r.state != 0 || r.curve1 != c1 || r.curve2 != c2) continue;
            double t1 = 0.0, t2 = 0.0;
            if (!CompanionCrossing(*c1, *c2, r.t1, r.t2, contactTol(), result, index, t1, t2)) continue;
            if (given(t1, t2)) continue;
            memo.Found(t1, t2);
            MbCrossPoint cp = MakePoint(*c1, t1, *c2, t2);
            cp.state = 0;
            add(cp);
        }
        // A touch between two neighbouring crossings close together, where
        // at either of them the curves run nearly along each other.
        std::vector<MbCrossPoint> crossings;
        for (uint32_t k = first; k < result.Count(); ++k)
            if (result[k].state == 0 && result[k].curve1 == c1 && result[k].curve2 == c2)
                crossings.push_back(result[k]);
        std::sort(crossings.begin(), crossings.end(),
                  [](const MbCrossPoint& a, const MbCrossPoint& b) { return a.t1 < b.t1; });
        auto sine = [&](const MbCrossPoint& r) {
            const MbVector d1 = FirstDerAt(*c1, r.t1), d2 = FirstDerAt(*c2, r.t2);
            return std::fabs(d1.Cross(d2)) / (d1.Length() * d2.Length());
        };
        auto addCrossing = [&](double t1, double t2) {
            if (given(t1, t2)) return;
            memo.Found(t1, t2);
            MbCrossPoint cp = MakePoint(*c1, t1, *c2, t2);
            cp.state = 0;
            add(cp);
        };
        auto addTouch = [&](double t1, double t2) {
            CorrectInPlace(*c1, t1);
            CorrectInPlace(*c2, t2);
            if (memo.Known(t1, t2)) return;
            memo.Found(t1, t2);
            MbCrossPoint cp = MakePoint(*c1, t1, *c2, t2);
            cp.state = 1;
            add(cp);
        };
        // Neighbours are taken along c1 on one branch of c2: up to
        // kBranchSkips crossings of c1 with other branches of c2 between
        // them, whose parameters on c2 lie outside the pair's, are passed
        // over (a curve and its mirror image cross off the mirror's line in
        // pairs, and such a pair may fall between the two crossings on the
        // line about a touch).
        // Along a closed c1 the last crossings and the first are neighbours
        // across its seam too, the first taken a period on.
        constexpr size_t kBranchSkips = 2;
        const size_t count = crossings.size();
        const double period1 = c1->IsClosed() ? b1 - a1 : 0.0;
        const bool wraps = period1 > 0.0;
        for (size_t k = 0; k < count && (wraps || k + 1 < count); ++k) {
            const MbCrossPoint& a = crossings[k];
            for (size_t j = k + 1; j <= k + 1 + kBranchSkips && j < (wraps ? k + count : count); ++j) {
                const MbCrossPoint& b = crossings[j % count];
                const bool across = j >= count;
                const double bt1 = across ? b.t1 + period1 : b.t1;
                const double lo = std::min(a.t2, b.t2), hi = std::max(a.t2, b.t2);
                bool otherBranches = true;
                for (size_t m = k + 1; m < j && otherBranches; ++m)
                    otherBranches = crossings[m % count].t2 < lo || crossings[m % count].t2 > hi;
                if (!otherBranches) break;
                const double apart = a.p.DistanceToPoint(b.p);
                if (!(apart <= kTouchBesideFarReach * size())) continue;
                const double sa = sine(a), sb = sine(b);
                if (!(std::min(sa, sb) < kTouchBesideSine) ||
                    !(apart <= kTouchBesideReach * size() || std::max(sa, sb) < kTouchBesideSine ||
                      std::min(sa, sb) < kCompanionSine))
                    continue;
                double t1 = 0.0, t2 = 0.0;
                if (!TouchBetweenCrossings(*c1, *c2, a.t1, a.t2, bt1, b.t2, 0, contactTol(), size(), t1,
                                           t2) &&
                    (across || !TouchBetweenAlongSecond(*c1, *c2, a, b, contactTol(), size(), t1, t2)))
                    continue;
                addTouch(t1, t2);
            }
        }
        // A touch between the first or last crossing along an open curve
        // and that curve's end, as between two crossings (the touch of a
        // curve beside the other's end beyond a crossing at a small angle).
        for (const bool first : {true, false}) {
            const MbCurve2D &c = first ? *c1 : *c2, &other = first ? *c2 : *c1;
            if (c.IsClosed() || crossings.empty()) continue;
            auto param = [&](const MbCrossPoint& r) { return first ? r.t1 : r.t2; };
            auto foot = [&](const MbCrossPoint& r) { return first ? r.t2 : r.t1; };
            const auto [lo, hi] = std::minmax_element(
                crossings.begin(), crossings.end(),
                [&](const MbCrossPoint& a, const MbCrossPoint& b) { return param(a) < param(b); });
            for (const int end : {-1, 1}) {
                const MbCrossPoint& r = end < 0 ? *lo : *hi;
                const double e = end < 0 ? c.GetTMin() : c.GetTMax();
                if (!(r.p.DistanceToPoint(PointAt(c, e)) <= kTouchBesideReach * size()) ||
                    !(sine(r) < kTouchBesideSine))
                    continue;
                double s = 0.0, w = 0.0;
                const bool found = end < 0 ? TouchBetweenCrossings(c, other, e, foot(r), param(r), foot(r),
                                                                   -1, contactTol(), size(), s, w)
                                           : TouchBetweenCrossings(c, other, param(r), foot(r), e, foot(r), 1,
                                                                   contactTol(), size(), s, w);
                if (found) {
                    first ? addTouch(s, w) : addTouch(w, s);
                    continue;
                }
                // Or a crossing between them: the curve leaves its end on
                // the side the crossing leaves to, and the searches from
                // the pieces that hold both ran onto the one farther in.
                double ts[2], us[2];
                const double from = end < 0 ? e : param(r), to = end < 0 ? param(r) : e;
                const int n =
                    CrossingsBetweenRecords(c, other, from, foot(r), to, foot(r), contactTol(), ts, us);
                for (int i = 0; i < n; ++i) first ? addCrossing(ts[i], us[i]) : addCrossing(us[i], ts[i]);
            }
        }
        // A crossing between two neighbouring records where the curves run
        // along each other, or between two neighbouring crossings that
        // both pass to the same side: the curve must come back between them
        // (one wavering across a nearly straight long piece of the other,
        // whose bow hides it from the chords), and the searches slid past.
        // The pair's records found so far, in the order of their parameters
        // on c1, or on c2.
        auto pairRecords = [&](bool alongSecond) {
            std::vector<MbCrossPoint> out;
            for (uint32_t k = first; k < result.Count(); ++k)
                if (result[k].curve1 == c1 && result[k].curve2 == c2) out.push_back(result[k]);
            std::sort(out.begin(), out.end(), [&](const MbCrossPoint& a, const MbCrossPoint& b) {
                return alongSecond ? a.t2 < b.t2 : a.t1 < b.t1;
            });
            return out;
        };
        std::vector<MbCrossPoint> records = pairRecords(false);
        auto sense = [&](const MbCrossPoint& r) {
            const double cross = FirstDerAt(*c1, r.t1).Cross(FirstDerAt(*c2, r.t2));
            return r.state != 0 ? 0 : cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
        };
        // Two records are neighbours along c2 too where no record lies
        // between their parameters there: the stretches of both curves
        // between them bound one another (crossings of one stretch with
        // different branches of the other, wound across it, tell nothing).
        std::vector<double> along2;
        for (const MbCrossPoint& r : records) along2.push_back(r.t2);
        std::sort(along2.begin(), along2.end());
        auto neighboursOn2 = [&](double u, double v) {
            if (u > v) std::swap(u, v);
            return std::upper_bound(along2.begin(), along2.end(), u) ==
                   std::lower_bound(along2.begin(), along2.end(), v);
        };
        // Two neighbouring crossings along one curve that pass to the same
        // side of the other: the curve crosses the other between them (on
        // any branch of it), or goes round one of its ends. Where the walk
        // found nothing there (the crossings lie far apart, or its feet kept
        // to one leg of the other's corner and the crossing lies on the
        // next), the stretch between them is searched against the whole
        // other curve: the chords of both start searches held inside their
        // two pieces, the pieces halved where a search met nothing new. A
        // few such stretches a pair at most, and a few more for each
        // crossing they found: where rounding decides the senses (a curve
        // along its mirror image) the pairs of one sense are many and tell
        // nothing, while a tangle whose stretches hold crossings has them
        // searched on.
        int stretchSearches = 0, stretchCrossings = 0;
        // Each curve's breaks, found at its first stretch.
        std::optional<std::vector<double>> breaks1, breaks2;
        auto searchStretch = [&](bool onFirst, double from, double to) {
            if (++stretchSearches > kStretchSearches * (1 + stretchCrossings)) return;
            const MbCurve2D &c = onFirst ? *c1 : *c2, &other = onFirst ? *c2 : *c1;
            std::optional<std::vector<double>>& breaks = onFirst ? breaks1 : breaks2;
            if (!breaks) breaks = CurveBreakParams(c);
            const Chords stretch(c, from, to, *breaks);
            auto start = [&](double u, double v, const ChordPiece& a, const ChordPiece& b) {
                if (!NewtonInPieces(c, a.t0, a.t1, other, b.t0, b.t1, u, v)) return SearchMet::nothing;
                double t1 = onFirst ? u : v, t2 = onFirst ? v : u;
                Polish(*c1, *c2, t1, t2);
                if (given(t1, t2) || TangencyState(*c1, t1, *c2, t2) != 0) return SearchMet::beyond;
                addCrossing(t1, t2);
                ++stretchCrossings;
                return SearchMet::within;
            };
            ChordStarts(c, stretch, other, onFirst ? chords2 : chords1, gridOf(!onFirst), start, kRetryDepth);
        };
        for (size_t k = 0; k + 1 < records.size(); ++k) {
            const MbCrossPoint &a = records[k], &b = records[k + 1];
            const int sa = sense(a);
            const bool same = sa != 0 && sa == sense(b);
            int n = 0;
            if (a.p.DistanceToPoint(b.p) <= kTouchBesideReach * size() &&
                (CurvesRunAlong(*c1, a.t1, *c2, a.t2) || CurvesRunAlong(*c1, b.t1, *c2, b.t2) ||
                 (same && neighboursOn2(a.t2, b.t2)))) {
                double t1[2], t2[2];
                n = CrossingsBetweenRecords(*c1, *c2, a.t1, a.t2, b.t1, b.t2, contactTol(), t1, t2);
                for (int i = 0; i < n; ++i) addCrossing(t1[i], t2[i]);
            }
            if (n == 0 && same) searchStretch(true, a.t1, b.t1);
        }
        // The same along c2, with the crossings found since.
        records = pairRecords(true);
        for (size_t k = 0; k + 1 < records.size(); ++k) {
            const MbCrossPoint &a = records[k], &b = records[k + 1];
            const int sa = sense(a);
            if (sa != 0 && sa == sense(b)) searchStretch(false, a.t2, b.t2);
        }
        if (!along.empty()) AddStretchCrossings(*c1, *c2, along, contactTol(), result, index);
    }
    if (c1->IsClosed() || c2->IsClosed()) return;
    // Ends that meet within the contact tolerance: two ends a little apart
    // beside a touch are no point of both curves. Ends at a node found
    // before (the touch beside them that stands for them) add nothing.
    for (double e1 : {a1, b1}) {
        for (double e2 : {a2, b2}) {
            if (PointAt(*c1, e1).IsSame(PointAt(*c2, e2), contactTol())) add(EndPoint(*c1, e1, *c2, e2));
        }
    }
}

namespace {

// Whether the curve from a to b (a < b) goes farther than LengthEps along
// its length: a point of the stretch away from its start tells at once;
// a stretch that stays near shows it by the length of its polygon through
// 64 points (a lower bound of its length that costs 64 points, where the
// length itself of an offset folded onto a point is noise that no
// refinement settles).
bool LeavesPoint(const MbCurve2D& curve, double a, double b) {
    const MbCartPoint start = PointAt(curve, a);
    for (double f : {0.5, 0.25, 0.75})
        if (PointAt(curve, a + f * (b - a)).DistanceToPoint(start) > Math::LengthEps) return true;
    constexpr int kChords = 64;
    double polygon = 0.0;
    MbCartPoint last = start;
    for (int i = 1; i <= kChords; ++i) {
        // Over the seam of a closed curve the parameter wraps.
        const MbCartPoint q = PointAt(curve, i == kChords ? b : a + (b - a) * i / kChords);
        polygon += q.DistanceToPoint(last);
        if (polygon > Math::LengthEps) return true;
        last = q;
    }
    return false;
}

} // namespace

void CurveSelfIntersect(const MbCurve2D& curve, SArray<MbCrossPoint>& result) {
    switch (curve.CurveType()) {
    case ck_Polyline:
    case ck_Other:
    case ck_Trimmed:
    case ck_Reparam:
    case ck_Contour: break;
    default: return;
    }
    if (curve.IsDegenerate()) return;
    const bool closed = curve.IsClosed();
    const double tmin = curve.GetTMin(), tmax = curve.GetTMax();
    Samples s;
    SampleCurve(curve, s, !closed);
    const int skip = std::max(1, int((std::numbers::pi / 4.0) / Math::deviateSag));
    auto atEnd = [&](double t) {
        return std::fabs(t - tmin) < Math::paramRegion || std::fabs(t - tmax) < Math::paramRegion;
    };
    SearchMemo memo(SearchMemo::Budget::fixed);
    const uint32_t first = result.Count();
    // The curve's records, looked up by value.
    CrossPointIndex index(result, first, &curve, &curve);
    double tol = -1.0;
    auto contactTol = [&] {
        if (tol < 0.0) tol = ContactTolerance(CurveSize(curve));
        return tol;
    };
    // The spread of the samples: the box holds them, so the tolerance it
    // gives is at most the curve's own. Most roots close within it, and the
    // curve's box (over offsets of nested contours, thousands of
    // evaluations) is measured only for a gap between the two.
    const double sampledTol = ContactTolerance(FiniteSpread(s.points));
    auto closes = [&](double gap, const MbCartPoint& p) {
        if (gap <= CoordinateRounding(p) || gap <= sampledTol) return true;
        return gap <= Math::LengthEps && gap <= contactTol(); // the tolerance is at most LengthEps
    };
    // A search from (u1, u2): -1 where the start was tried before, 0 where
    // it met no root, 1 where it met one (u1 and u2 set to it).
    auto search = [&](double& u1, double& u2) {
        if (!memo.Start(u1, u2)) return -1;
        const double s1 = u1, s2 = u2;
        int nr =
            CurveCrossNewton(&curve, &curve, Math::LengthEps, Math::NewtonEps, Math::NewtonLimit, u1, u2);
        // Newton's method may take a start of two branches onto the trivial
        // root of one point (t1 = t2) where one branch runs far slower than
        // the other: the start is then tried again with each step held to
        // a share of how far apart the two parameters started.
        if (nr == 1 && !(std::fabs(u1 - u2) > Math::NewtonReg) && std::fabs(s1 - s2) > Math::NewtonReg) {
            u1 = s1;
            u2 = s2;
            nr = HeldNewton(curve, 0.25 * std::fabs(s1 - s2), u1, u2) ? 1 : 0;
        }
        if (nr != 1 || !WithinRange(curve, u1) || !WithinRange(curve, u2)) return 0;
        // A root met before, kept or not, is not looked at again.
        double k1 = std::min(u1, u2), k2 = std::max(u1, u2);
        curve.CorrectCyclicParameter(k1);
        curve.CorrectCyclicParameter(k2);
        if (k1 > k2) std::swap(k1, k2);
        // A fast curve holds two crossings a few LengthEps apart within
        // paramRegion (a side passing just beside a corner cuts both legs):
        // the points tell them apart.
        const double reach = 2.0 * Math::LengthEps;
        const MbCartPoint q = PointAt(curve, k1);
        if (memo.Known(k1, k2, q, reach)) return 1;
        memo.Found(k1, k2, q);
        Polish(curve, curve, u1, u2);
        // Two branches that run within LengthEps of each other without
        // crossing (the sides of a spike beside its tip) give Newton's method
        // roots all along that polishing does not close: no crossing.
        const MbCartPoint p1 = PointAt(curve, u1);
        if (!closes(p1.DistanceToPoint(PointAt(curve, u2)), p1)) return 0;
        // The seam folds; an end takes a parameter only where the point
        // barely moves (a fast span moves farther within paramEpsilon).
        FoldInPlace(curve, u1);
        FoldInPlace(curve, u2);
        SnapToEnds(curve, u1);
        SnapToEnds(curve, u2);
        // The iteration may meet the crossing from either side: one order, so
        // that the merge sees the same point found twice.
        if (u1 > u2) std::swap(u1, u2);
        memo.Found(u1, u2, p1);
        if (!(std::fabs(u1 - u2) > Math::NewtonReg) || (closed && atEnd(u1) && atEnd(u2))) return 1;
        // The curve must leave the point and come back: a stretch of no
        // length (a zero-length polyline segment, say) is no loop.
        if (!LeavesPoint(curve, u1, u2) || (closed && !LeavesPoint(curve, u2, u1 + (tmax - tmin)))) return 1;
        const MbCrossPoint cp = MakePoint(curve, u1, curve, u2);
        // A crossing whose neighbours within paramRegion all lie farther
        // than reach is a point of its own, not merged with them. The
        // records before the curve's own are all looked at: those of its
        // meetings with other curves (the curve first) count too.
        auto neighbour = [&](const MbCrossPoint& r) {
            return r.curve1 == &curve && SameParams(r.t1, r.t2, cp.t1, cp.t2) &&
                   !(r.p.DistanceToPoint(cp.p) > reach);
        };
        bool apart = cp.state == 0;
        for (uint32_t k = 0; apart && k < first; ++k) apart = !neighbour(result[k]);
        apart = apart && !index.AnyNear(CrossPointIndex::kT1, cp.t1, Math::paramRegion, first,
                                        [&](uint32_t k) { return neighbour(result[k]); });
        AddOrMergeCrossPoint(result, cp, apart ? 0.0 : Math::paramRegion, false, index);
        return 1;
    };
    const uint32_t n = s.Count();
    for (uint32_t i = 0; i < n; ++i) {
        for (uint32_t j = i + uint32_t(skip); j < n; ++j) {
            double di = 0.0, dj = 0.0;
            if (!Predict(s.points[i], s.ders[i], s.points[j], s.ders[j], di, dj) ||
                std::fabs(di) > 2.0 * s.steps[i] || std::fabs(dj) > 2.0 * s.steps[j])
                continue;
            double u1 = s.params[i] + di, u2 = s.params[j] + dj;
            search(u1, u2);
        }
    }
    // A start from two pieces' chords whose search meets no root within the
    // pieces (a root beyond them, or none) has them halved and tried again.
    auto within = [&](const ChordPiece& piece, double u) {
        curve.CorrectCyclicParameter(u);
        return u >= piece.t0 - Math::paramEpsilon && u <= piece.t1 + Math::paramEpsilon;
    };
    SelfChordStarts(curve, [&](double u1, double u2, const ChordPiece& a, const ChordPiece& b) {
        const int met = search(u1, u2);
        // A start tried before, by a neighbouring pair of pieces (two pairs
        // that share a node both come nearest there), searched nothing of
        // these pieces: their halves are looked at, as where the search ran
        // off them. A short fast span that runs across a long piece twice
        // holds a second crossing that the search from the node never meets.
        if (met < 0) return memo.Spent() ? SearchMet::spent : SearchMet::beyond;
        if (met == 0) return SearchMet::nothing;
        return (within(a, u1) && within(b, u2)) || (within(a, u2) && within(b, u1)) ? SearchMet::within
                                                                                     : SearchMet::beyond;
    });
    if (!closed && PointAt(curve, tmin).IsSame(PointAt(curve, tmax), Math::LengthEps))
        AddOrMergeCrossPoint(result, EndPoint(curve, tmin, curve, tmax), Math::paramRegion, false, index);
}

// The root's axis-line and self-intersection slots (declared in
// curves/curve_2d.h) run the numeric searches above.

void MbCurve2D::IntersectHorizontal(double y, SArray<double>& params) const {
    CurveIntersectHorizontal(*this, y, params);
}

double TangentSine(const MbCurve2D& c1, const MbCurve2D& c2, double s, double& u, double& gap,
                   MbCartPoint& at) {
    MbCartPoint p;
    MbVector d1, d2;
    c1.Explore(s, 1, p, &d1);
    const MbCartPoint q = LocalFoot(c2, p, u);
    MbCartPoint f;
    c2.Explore(u, 1, f, &d2);
    gap = p.DistanceToPoint(q);
    at = p;
    const double l = d1.Length() * d2.Length();
    return l > 0.0 ? d1.Cross(d2) / l : 0.0;
}

bool PartsBeside(const MbCurve2D& c1, const MbCurve2D& c2, double t1, double t2, const MbCartPoint& p,
                 double speed, double apart) {
    const double h = speed > 0.0 ? apart / speed : 0.0;
    if (!(h > 0.0) || !std::isfinite(h)) return true;
    const double rounding = CoordinateRounding(p), flat = 64.0 * rounding;
    auto gapAt = [&](double s) {
        double u = t2;
        const MbCartPoint q = PointAt(c1, s);
        return LocalFoot(c2, q, u).DistanceToPoint(q);
    };
    // The gap at the point itself, the same for both sides: measured once,
    // where the first side asks for it.
    std::optional<double> meet;
    for (const int dir : {-1, 1}) {
        const double s = t1 + dir * h;
        if (!c1.IsClosed() && (s < c1.GetTMin() || s > c1.GetTMax())) continue;
        const double gap = gapAt(s);
        if (gap > flat) continue;
        // Within 64 roundings at h, the curves still part beyond rounding
        // where they meet at the point to the rounding of evaluating them
        // (64 units of the last place) and the gap grows as the square of
        // the distance (a tangency whose curvatures differ little there):
        // at h it is beyond rounding, and about four times that at h / 2,
        // which is about four times that at h / 4. A stretch the curves
        // share to rounding shows no such growth; nor does a crossing of a
        // curve and its mirror image at a place where the curve runs along
        // the mirror, whose gap grows as the cube, or whose curves lie a
        // little apart at the place where their tangents run parallel.
        if (!meet) meet = gapAt(t1);
        const double half = gapAt(t1 + dir * 0.5 * h), quarter = gapAt(t1 + dir * 0.25 * h);
        auto square = [](double far, double near) { return far >= 3.0 * near && far <= 6.0 * near; };
        if (!(*meet <= rounding / 16.0 && gap > rounding && square(gap, half) && square(half, quarter)))
            return false;
    }
    return true;
}

bool MeetsParallel(const MbCurve2D& c1, const MbCurve2D& c2, double s, double u, double apart) {
    double gap = 0.0;
    MbCartPoint at;
    const double sine = TangentSine(c1, c2, s, u, gap, at);
    return std::fabs(sine) <= 1e-12 && gap <= CoordinateRounding(at) &&
           PartsBeside(c1, c2, s, u, at, FirstDerAt(c1, s).Length(), apart);
}

bool TangentNear(const MbCrossPoint& r, double apart) {
    if (!r.curve1 || !r.curve2) return false;
    const MbCurve2D &c1 = *r.curve1, &c2 = *r.curve2;
    const double range = c1.GetTMax() - c1.GetTMin();
    const double step = 1e-9 * range;
    if (!(step > 0.0) || !std::isfinite(step)) return false;
    double s = r.t1, u = r.t2, gap = 0.0;
    MbCartPoint at;
    for (int i = 0; i < 8; ++i) {
        double v = u;
        const double sine = TangentSine(c1, c2, s, v, gap, at);
        if (std::fabs(sine) <= 1e-12) return MeetsParallel(c1, c2, s, v, apart);
        double w = v;
        const double slope = (TangentSine(c1, c2, s + step, w, gap, at) - sine) / step;
        const double next = s - sine / slope;
        if (!std::isfinite(next) || std::fabs(next - r.t1) > 1e-3 * range) return false;
        if (!c1.IsClosed() && (next < c1.GetTMin() || next > c1.GetTMax())) return false;
        s = next;
        u = v;
    }
    return false;
}

void MbCurve2D::IntersectVertical(double x, SArray<double>& params) const {
    CurveIntersectVertical(*this, x, params);
}

void MbCurve2D::SelfIntersect(SArray<MbCrossPoint>& points) const { CurveSelfIntersect(*this, points); }
