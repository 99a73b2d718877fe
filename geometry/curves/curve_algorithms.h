#pragma once

// Evaluation functions of the generic curve algorithms, handed to the Newton
// solver through its data pointer. The spline and intersection code uses some
// of them too (the extremes for horizontal and vertical intersections, the
// tangent direction for line-curve intersections).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_homogeneous.h"
#include "geometry/curves/solvers.h"
#include "geometry/curves/thread_scoped.h"

// Search data: the curve and what the search is about.
struct CurvePointData {
    const MbCurve2D* curve;
    MbCartPoint point;
};
struct CurveVectorData {
    const MbCurve2D* curve;
    MbVector vector;
};
struct CurveDistanceData {
    const MbCurve2D* curve;
    double distance;
};

// (P(t) - p) . D1, each shortened to length 1 when longer; 1 when D1 is below
// LengthEps in both components. data: CurvePointData.
double PerpendicularFunction(double& t, void* data);
// f = (P - p) . D1, f' = (P - p) . D2 + |D1|^2. data: CurvePointData.
void PerpendicularNewton(double& t, NewtonParam* out, void* data);
// f = v x D1, f' = v x D2. data: CurveVectorData.
void IsoclinalNewton(double& t, NewtonParam* out, void* data);
// f = D1.y, f' = D2.y. data: the curve.
void ExtremeYNewton(double& t, NewtonParam* out, void* data);
// f = -D1.x, f' = -D2.x. data: the curve.
void ExtremeXNewton(double& t, NewtonParam* out, void* data);
// d x D1. data: CurveVectorData with the direction as its vector.
double TangentCrossDirection(double& t, void* data);
// 1 - curvature * d. data: CurveDistanceData.
double OffsetCuspFunction(double& t, void* data);
// f = 1 - k d, f' = -k' d. data: CurveDistanceData.
void OffsetCuspNewton(double& t, NewtonParam* out, void* data);
// Ascending order of two doubles.
int CompareParams(const double* a, const double* b);

// The nodes that cut [t1, t2] of the curve into smooth pieces: both ends,
// every break and knot inside, and halvings until the tangent turns by at
// most the angle from either end of a piece to its middle (no piece longer
// than a quarter of the range). Ascending; empty for an unusable range.
// The curve's GetSmoothNodes: a curve may keep those of its whole range (an
// offset does); MeasureCurveSmoothNodes finds the same afresh each time.
std::vector<double> CurveSmoothNodes(const MbCurve2D& c, double t1, double t2, double angle);
std::vector<double> MeasureCurveSmoothNodes(const MbCurve2D& c, double t1, double t2, double angle);
// The parameters of the curve's breaks (GetBreakInfo; none where it tells
// none), in its order: found once for a caller that cuts many stretches of
// one curve into smooth pieces, since a spline measures its derivatives at
// every knot for them.
std::vector<double> CurveBreakParams(const MbCurve2D& c);
// CurveSmoothNodes of [t1, t2] with the curve's breaks given
// (CurveBreakParams): the same nodes, without finding the breaks again.
std::vector<double> CurveSmoothNodes(const MbCurve2D& c, double t1, double t2, double angle,
                                     const std::vector<double>& breaks);

// The smooth pieces of a stretch [t1, t2] of a curve (CurveSmoothNodes at
// the deviation angle) and the length of each, refined to its share of tol
// (a piece where the curve has no point counts 0). A curve that is measured
// often keeps the table of its whole range: its length is the sum, and a
// walk along it takes the same pieces, so that a walk of the whole length
// ends where the curve does.
struct CurveLengthSums;
struct CurveLengths {
    std::vector<double> nodes;
    std::vector<double> pieces;
    double tol = 0.0;   // the accuracy asked of the whole
    double total = 0.0; // the sum of the pieces
    double rough = 0.0; // the sum of one Gauss sum a piece, that tol is a share of
    // The quadrature sums of every piece measured for the table, for a finer
    // table of the same curve in the same place: its refinement halves the
    // same pieces first, and a sum is a function of its piece alone. Read
    // only once the table is made; none where the curve has moved.
    std::shared_ptr<const CurveLengthSums> sums;
};
// The table of [t1, t2] to the accuracy eps (0: the default share of the
// length, as CalculateLengthT1T2 takes it). Empty (no nodes) for a range
// that is not usable or a curve of no length.
CurveLengths MeasureCurveLengths(const MbCurve2D& c, double t1, double t2, double eps);
// The same table for a curve that keeps it: one of the default accuracy
// keeps its sums, and a table kept before (coarser, of the same range of
// the same curve, unchanged since) lends its nodes and sums; the answer is
// the very one MeasureCurveLengths gives, found sooner.
CurveLengths MeasureKeptCurveLengths(const MbCurve2D& c, double t1, double t2, double eps,
                                     const CurveLengths* coarser);
// Whether the table serves a length asked to eps: it was refined as finely.
bool CurveLengthsServe(const CurveLengths& table, double eps);
// The length of [t1, t2] over the pieces of a table of the curve's whole
// range: the table's lengths of its whole pieces, and the parts of pieces at
// the ends measured to eps.
double CurveLengthT1T2(const MbCurve2D& c, double t1, double t2, double eps, const CurveLengths& table);
// MbCurve2D::DistanceAlong over the pieces of a table of the curve's whole
// range (null: pieces cut for the walk itself).
bool CurveDistanceAlong(const MbCurve2D& c, double& t, double len, int sense, const CurveLengths* table);

// The levels of curves that one evaluation of c passes through (1 for a
// curve of its own; an offset of a contour of offsets counts each offset
// and each contour below the first level): the refinements of lengths and
// walks spend a budget of evaluations shared by the levels.
int EvaluationLevels(const MbCurve2D& c);
// Counted by each offset and contour level as it evaluates
// (EvaluationLevels): on, wrapping; only differences are read, around one
// evaluation. Every level of every evaluation adds to it, inline and at a
// fixed offset from the thread pointer (the initial-exec model), with no
// call into the library or to the dynamic loader's lookup of the thread's
// block: 4 bytes, which the loader's reserve of static thread storage holds
// also where the library arrives with a module loaded at run time.
extern constinit thread_local unsigned g_evaluationLevels __attribute__((tls_model("initial-exec")));
inline void CountEvaluationLevel() { ++g_evaluationLevels; }

// The levels of evaluation (EvaluationLevels, as offsets and contours count
// them) that one search over pieces of curves may spend, from when it is
// made: half a million and a hundred or so a piece by default. A search
// over curves built on offsets of contours nested deep, whose every
// evaluation passes through all their levels, so gets as far as its pieces
// allow whatever the depth; a contour or an offset of plain curves has
// hundreds of evaluations a piece and many thousands to spare, far more
// than a search of a sound curve takes.
class LevelBudget {
public:
    explicit LevelBudget(size_t pieces, double perPiece = 64.0, double base = 1 << 18)
        : levels_(base + perPiece * double(pieces)), before_(g_evaluationLevels) {}
    // The count wraps: only the difference is read.
    bool Spent() const { return double(g_evaluationLevels - before_) > levels_; }

private:
    double levels_;
    unsigned before_;
};

// The nearest-point search passes over a piece of the curve that lies
// farther from the point than the best so far, by the arc that the piece's
// speeds promise about its ends. A curve that lies within a distance of
// another over the same parameters (an offset of its basis) passes a piece
// over only when the other's piece bounds it beyond the best too (widened
// by that distance, or by the distance times its turn about the curve's
// own ends): its own speeds may change faster than its samples show (about
// a cusp). A piece is searched by its samples only where the other's
// tangent turns little over it as well (an offset loops unseen by its own
// tangent where its basis bends).
//
// A curve with an exact polynomial or rational form gives a true bound
// instead: PieceHulls hands out the poles of a piece between its cuts, whose
// convex hull holds that piece.
class PieceHulls;
struct NearestBound {
    const MbCurve2D* basis;
    // The curve's signed distance from the basis along the basis's left
    // normal (0 where the curve is the one the hulls are of).
    double distance;
    const PieceHulls* hulls = nullptr;
};

// The poles of the pieces of a curve between neighbouring cuts (a spline's
// knots, and where its denominator changes sign): the homogeneous control
// points of the piece's Bezier form, all weights positive, so that the piece
// lies in their convex hull.
// The nearest-point search passes over a piece whose hull (widened by an
// offset's distance) lies farther than the best point so far. A piece of
// the curve itself is searched by its samples where the slope of its
// distance changes sign at most once (counted on the Bezier coefficients of
// that slope), or where it cannot come nearer than the best by more than the
// length tolerance; others are halved. An offset's slope is its basis's
// times a factor that keeps its sign where the offset has no cusp: its piece
// is searched by its samples where its basis's slope changes sign once at
// most and the basis's curvature, bounded on the Bezier coefficients of its
// derivatives, stays below the inverse of the distance.
class PieceHulls {
public:
    // Ascending parameters inside the curve's range between which a piece
    // has poles.
    virtual const std::vector<double>& Cuts() const = 0;
    // The poles of [s, e], which lies between two neighbouring cuts (or the
    // range's ends); false where the piece has none (its weights do not share
    // a sign: it may pass through infinity).
    virtual bool Poles(double s, double e, std::vector<MbHomogeneous>& poles) const = 0;
    // A box that holds the piece [s, e] (between two neighbouring cuts),
    // coarser than its poles' hull and cheaper to find (a NURBS span's
    // controls where every weight is positive), and the largest coordinate
    // of the points it is made of (the size of their rounding); false where
    // the curve has none.
    virtual bool RoughBox(double /*s*/, double /*e*/, MbRect& /*box*/, double& /*scale*/) const { return false; }
    // The controls whose hull holds the poles of every piece within [s, e]
    // (between two neighbouring cuts) where every weight is positive: the
    // box of their points, their number, their largest homogeneous
    // coordinate and their smallest and largest weights (the poles cut from
    // them are sums of them, rounded accordingly); false where the curve has
    // none.
    struct RoughControls {
        MbRect box;
        double count = 0.0, largest = 0.0, lightest = 0.0, heaviest = 0.0;
    };
    virtual bool RoughPoleBox(double /*s*/, double /*e*/, RoughControls& /*controls*/) const { return false; }

    virtual ~PieceHulls() = default;
};

// The hulls of a curve of a class above this layer (a spline's), for
// the search on its offsets: that layer sets the maker when its code is
// linked; null where there is none or the curve has no hulls.
using PieceHullsMaker = std::unique_ptr<PieceHulls> (*)(const MbCurve2D& c);
void SetPieceHullsMaker(PieceHullsMaker maker);
std::unique_ptr<PieceHulls> MakePieceHulls(const MbCurve2D& c);
// Whether a piece that lies in the convex hull of the poles (homogeneous,
// every weight positive) keeps farther than `beyond` from the circle of
// centre q and radius r all along, to the rounding of the poles: the hull
// lies that far outside the circle, or inside it.
bool PolesClearOfCircle(const std::vector<MbHomogeneous>& poles, const MbCartPoint& q, double r,
                        double beyond);
// The same of the line through o with the unit normal n: the hull lies
// farther than `beyond` on one side of it.
bool PolesClearOfLine(const std::vector<MbHomogeneous>& poles, const MbCartPoint& o, const MbVector& n,
                      double beyond);

// The places inside a curve's range where it may turn back or jump within
// what its breaks and tangents show as one smooth piece: an offset's cusps,
// and those of every offset it is built on (past which it jumps, out and
// perhaps back within one piece), through the contours between them.
// Ascending; empty for a curve of no such kind. A class above this layer
// (a contour, of its segments) answers through the maker its layer sets.
std::vector<double> CurveTurnCuts(const MbCurve2D& c);

// The tangents of direction v of a piece of a curve built on it (a segment of
// a contour, the basis of an offset), as the search along the whole curve
// finds them on it: the piece's own answers, and a point of a straight piece
// that runs along v (where the search finds a run of roots), which its own
// search does not give.
void PieceIsoclinal(const MbCurve2D& piece, const MbVector& v, SArray<double>& params);
using TurnCutsMaker = std::vector<double> (*)(const MbCurve2D& c);
void SetTurnCutsMaker(TurnCutsMaker maker);

// PointProjection and DistanceToPoint of the curve root, the curve also cut
// at the given parameters besides its breaks: a spline's knots where no
// derivative jumps, beside which a short span may run fast.
double CurveProjection(const MbCurve2D& c, const MbCartPoint& p, const std::vector<double>* cuts,
                       const NearestBound* bound = nullptr);
double CurveDistance(const MbCurve2D& c, const MbCartPoint& p, const std::vector<double>* cuts,
                     const NearestBound* bound = nullptr);
// CurveDistance whose search ends at the first point it finds nearer than
// `enough` (a caller that only asks whether the curve comes so near learns
// it at once): the answer is then that point's distance, below `enough`.
// Nor does it refine a piece whose poles' hull lies surely farther than
// `enough`: an answer of `enough` or more (perhaps infinite) tells only
// that the curve comes no nearer, as the whole search would.
double CurveDistanceBelow(const MbCurve2D& c, const MbCartPoint& p, const std::vector<double>* cuts,
                          const NearestBound* bound, double enough);
// CurveDistanceBelow of the curve's stretch [a, b] alone (within its range,
// a < b): infinite where the stretch holds no parameter to search.
double CurveStretchDistanceBelow(const MbCurve2D& c, const MbCartPoint& p, double a, double b,
                                 const std::vector<double>* cuts, const NearestBound* bound, double enough);

// While one lives on a thread, the searches of DistanceToPointBelow over the
// whole range of either of its two curves keep what does not depend on the
// point from one search to the next: the curve's hulls, the stops that cut
// it into pieces and its points there (the merge of the points of a pair
// asks hundreds of such searches of one curve, each of which would find its
// breaks and evaluate it at every knot again). The answers are the same; the
// curves must not change while it lives.
class KeptNearestSearches : public ThreadScoped<KeptNearestSearches> {
public:
    KeptNearestSearches(const MbCurve2D* a, const MbCurve2D* b);
    ~KeptNearestSearches();

    struct Kept;
    // What the innermost one that holds c keeps of it; null where none does.
    static Kept* Of(const MbCurve2D& c);

private:
    const MbCurve2D* curves_[2];
    // Made at the first search of the curve.
    std::unique_ptr<Kept> kept_[2];
};

// Refines a root of f in [a, b] where fa = f(a) and f(b) differ in sign:
// Newton steps while they stay inside the bracket and halve it at least
// every other step, bisection otherwise, so that a poor derivative costs
// speed only. fn(t, f, df) fills f and its derivative at t. The answer lies
// in [a, b].
template <class Fn>
double BracketedRoot(double a, double b, double fa, Fn&& fn) {
    const double span = b - a;
    double t = (a + b) / 2.0, width = span;
    for (int i = 0; i < 200; ++i) {
        double f = 0.0, df = 0.0;
        fn(t, f, df);
        if (f == 0.0) return t;
        if ((f < 0.0) == (fa < 0.0)) {
            a = t;
        } else {
            b = t;
        }
        if (!(b - a > 1e-15 * span) || !(b - a > 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(t)))
            return (a + b) / 2.0;
        double next = df != 0.0 ? t - f / df : (a + b) / 2.0;
        const bool slow = b - a > 0.5 * width;
        width = b - a;
        if (slow || !(next > a && next < b)) next = (a + b) / 2.0;
        if (std::fabs(next - t) < 1e-15 * span) return next;
        t = next;
    }
    return t;
}

// Between two probes a and b where g keeps its sign but its derivative
// turns (ga gb > 0, da db < 0), g may dip through zero and back: two roots
// close together (or one touch) that no sign change at the probes shows.
// The turning point of g is bracketed until g changes sign there, or until
// g at the bracket's ends is too far from zero for the rate of change seen
// there to bring it back. found(t) receives the roots in ascending order
// (one, g's zero at the turning point itself, or two). slope(t, g, dg)
// gives g and its derivative.
template <class Slope, class Found>
void DippingRoots(double a, double b, double ga, double gb, double da, double db, Slope&& slope,
                  Found&& found) {
    if (!(ga * gb > 0.0 && da * db < 0.0)) return;
    for (int k = 0; k < 60; ++k) {
        const double w = b - a;
        if (std::min(std::fabs(ga), std::fabs(gb)) > 2.0 * std::max(std::fabs(da), std::fabs(db)) * w) return;
        const double m = (a + b) / 2.0;
        if (!(m > a && m < b)) return;
        double gm = 0.0, dm = 0.0;
        slope(m, gm, dm);
        if (gm * ga <= 0.0) {
            if (gm == 0.0) {
                found(m);
            } else {
                found(BracketedRoot(a, m, ga, slope));
                found(BracketedRoot(m, b, gm, slope));
            }
            return;
        }
        if ((dm < 0.0) == (da < 0.0)) {
            a = m, ga = gm, da = dm;
        } else {
            b = m, gb = gm, db = dm;
        }
    }
}

// The side of a function along a curve, looked at in ascending order of the
// parameter: a crossing through a stretch along which the function stays
// within tol (its values there rounding of either sign, as where a curve
// runs along a line) changes side across the whole stretch with no change of
// sign between two neighbouring values and no root found in it. Passed(t, v)
// takes each value looked at and answers, where such a stretch ends, the
// place it began (its root), else NaN; Found() takes each root found. A
// value that is no number breaks the chain: a jump through infinity is no
// crossing.
class StretchCrossings {
public:
    explicit StretchCrossings(double tol) : tol_(tol) {}

    void Found() { rootSince_ = true; }
    double Passed(double t, double v) {
        constexpr double none = std::numeric_limits<double>::quiet_NaN();
        double root = none;
        if (!std::isfinite(v)) {
            side_ = 0;
            entered_ = none;
        } else if (std::fabs(v) <= tol_) {
            if (std::isnan(entered_)) entered_ = t;
        } else {
            const int now = v > 0.0 ? 1 : -1;
            if (side_ != 0 && now != side_ && !rootSince_) root = entered_;
            side_ = now;
            rootSince_ = false;
            entered_ = none;
        }
        return root;
    }

private:
    double tol_;
    int side_ = 0;
    bool rootSince_ = false;
    double entered_ = std::numeric_limits<double>::quiet_NaN();
};

// Roots handed on one by one, in ascending order, where a run of them along
// which the function stays within tol (checked halfway between neighbours,
// and at every value looked at between them, handed to Passed in order
// with the roots) is handed on as its first and last: there the curve runs
// along the zero level, or all its values are rounding (a curve of
// subnormal size), and every probe would be a root. out(t, touch) receives
// them.
template <class Value, class Out>
class RootRuns {
public:
    RootRuns(Value& value, double tol, Out& out) : value_(value), tol_(tol), out_(out) {}
    RootRuns(const RootRuns&) = delete;
    RootRuns& operator=(const RootRuns&) = delete;
    ~RootRuns() { Flush(); }

    void Add(double t, bool touch) {
        const bool apart = apart_;
        apart_ = false;
        if (count_ > 0 && !apart && Along(last_, t)) {
            last_ = t;
            lastTouch_ = touch;
            ++count_;
            return;
        }
        Flush();
        first_ = last_ = t;
        firstTouch_ = lastTouch_ = touch;
        count_ = 1;
    }
    // A value of the function looked at after the last root: one beyond tol
    // (or no number) parts that root's run from the next.
    void Passed(double v) { apart_ = apart_ || !(std::fabs(v) <= tol_); }
    void Flush() {
        if (count_ > 0) out_(first_, firstTouch_);
        if (count_ > 1) out_(last_, lastTouch_);
        count_ = 0;
    }

private:
    bool Along(double a, double b) {
        if (!(b > a)) return b == a;
        double f = 0.0, unused = 0.0;
        value_((a + b) / 2.0, f, unused);
        return std::fabs(f) <= tol_;
    }

    Value& value_;
    double tol_;
    Out& out_;
    double first_ = 0.0, last_ = 0.0;
    bool firstTouch_ = false, lastTouch_ = false, apart_ = false;
    size_t count_ = 0;
};

// The zeros of an implicit function along a curve. value(t, f, df) gives the
// function (a signed distance) and its derivative, slope(t, g, dg) that
// derivative and its own. Every smooth piece of the curve is cut at the
// roots of the slope (the extrema of the function) found inside it; each
// cut interval whose ends differ in sign holds one crossing, refined inside
// it; an extremum within tol of zero without a crossing beside it is a
// touch. The nodes between the pieces (knots, breaks) and the ends of an
// open curve are held to the same tolerance: an end within tol of zero is a
// root, and so is a node where the function turns (the slope changes sign
// across it: a corner, or an extremum that falls on the node), a touch;
// the function counts as zero there, so that no crossing a rounding away
// from it is reported besides. found(t, touch) receives them in ascending
// order, all within the range; of a run of roots along which the function
// stays within tol, the first and the last (RootRuns).
// clear(poles), where given, tells from the poles of a piece of a spline
// (PieceHulls) whether the function stays beyond tol of one sign all along
// it (the hull keeps clear of the zero level): such a piece holds no root,
// and is probed at its ends and middle only, for the slopes its nodes are
// judged by. A curve whose pieces lie far from the zero level so costs a few
// evaluations a piece, however its slope wavers (beside a pole, where the
// slope outruns every probe).
template <class Value, class Slope, class Found, class Clear = std::nullptr_t>
void CurveImplicitRoots(const MbCurve2D& c, Value valueOf, Slope slopeOf, double tol, Found foundRoot,
                        Clear clear = nullptr) {
    // The evaluations of the function and its slope, which the budgets
    // below count.
    size_t evaluations = 0;
    auto value = [&](double t, double& f, double& df) {
        ++evaluations;
        valueOf(t, f, df);
    };
    auto slope = [&](double t, double& g, double& dg) {
        ++evaluations;
        slopeOf(t, g, dg);
    };
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    if (!std::isfinite(tmin) || !std::isfinite(tmax) || !(tmax > tmin)) return;
    std::vector<double> nodes = CurveSmoothNodes(c, tmin, tmax, Math::deviateSag);
    if (nodes.size() < 2) return;
    // A spline's knots cut its pieces too: within a span the function is a
    // (rational) polynomial of the curve's degree, whose slope the probes
    // follow, where a piece over many spans may waver about the zero level
    // between two probes unseen. So do the places where a curve built on
    // offsets turns back or jumps: two jumps out and back inside one piece,
    // with a crossing between them, move the function at the probes as its
    // slopes promise.
    const std::unique_ptr<PieceHulls> hulls = MakePieceHulls(c);
    {
        const size_t smooth = nodes.size();
        const double first = nodes.front(), last = nodes.back();
        auto cutAt = [&](const std::vector<double>& cuts) {
            for (double cut : cuts)
                if (cut > first && cut < last) nodes.push_back(cut);
        };
        if (hulls) cutAt(hulls->Cuts());
        cutAt(CurveTurnCuts(c));
        if (hulls || nodes.size() > smooth) {
            std::sort(nodes.begin() + std::ptrdiff_t(smooth), nodes.end());
            std::inplace_merge(nodes.begin(), nodes.begin() + std::ptrdiff_t(smooth), nodes.end());
            nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
        }
    }
    // A piece no longer than the rounding of its parameters (a knot a few
    // units in the last place from an end, the copies of a multiple knot
    // that differ in their last digits) is none: the slopes just inside its
    // ends are noise, and the node beside it, judged by them, turned or not
    // at random (a touch at the seam of a closed curve missed).
    {
        const double sliver =
            64.0 * std::numeric_limits<double>::epsilon() * std::max(std::fabs(tmin), std::fabs(tmax));
        size_t kept = 1;
        for (size_t i = 1; i + 1 < nodes.size(); ++i)
            if (nodes[i] - nodes[kept - 1] > sliver && nodes.back() - nodes[i] > sliver)
                nodes[kept++] = nodes[i];
        nodes[kept++] = nodes.back();
        nodes.resize(kept);
    }
    RootRuns<decltype(value), Found> runs(value, tol, foundRoot);
    // A crossing through a stretch along the zero level is a root where the
    // stretch begins (StretchCrossings).
    StretchCrossings stretches(tol);
    auto found = [&](double t, bool touch) {
        stretches.Found();
        runs.Add(t, touch);
    };
    auto passed = [&](double t, double v) {
        const double root = stretches.Passed(t, v);
        if (!std::isnan(root)) runs.Add(root, false);
        runs.Passed(v);
    };
    const size_t pieces = nodes.size() - 1;
    const bool closed = c.IsClosed();
    double unused = 0.0;
    auto f = [&](double t) {
        double v = 0.0;
        value(t, v, unused);
        return v;
    };
    // First the cuts of every piece (from) and the slope just inside both of
    // its ends, then the function at the nodes: whether a node is a root
    // depends on the pieces on both sides.
    std::vector<double> cuts;
    std::vector<char> extremum;
    std::vector<size_t> from(pieces + 1, 0);
    std::vector<double> slopeIn(pieces), slopeOut(pieces);
    // The probes inside each piece (from probeFrom) and the function there
    // where it was looked at (else NaN).
    std::vector<double> probeAt, probeValue;
    std::vector<size_t> probeFrom(pieces + 1, 0);
    // The evaluations that looking for crossings between jumps may spend in
    // one call, below: a curve whose every piece moves otherwise than its
    // slopes promise (an offset over bases whose derivatives are noise) costs
    // what its pieces allow, the first such intervals looked at.
    size_t jumpBudget = 1024 + 4 * pieces;
    // What the probes of all pieces may spend, and the brackets after
    // them: evaluations, some thousands and a hundred or so a piece, and
    // levels of evaluation (LevelBudget), a quarter million and some dozens
    // a piece. Over a curve whose values are rounding noise that changes
    // sign at every probe (an offset by a distance that dwarfs the curve,
    // curves built on offsets of contours nested deep, whose every
    // evaluation passes all their levels), the search so costs what its
    // pieces allow. Past the first, a piece is probed at its ends and middle
    // only, the extremum of a slope that changes sign between two probes
    // taken halfway between them; past the second, the search stops where
    // it got to.
    const size_t mostEvaluations = 4096 + 128 * pieces;
    constexpr double kSearchLevelsPerPiece = 64.0, kSearchLevels = 1 << 18;
    const LevelBudget probeLevels(pieces, kSearchLevelsPerPiece, kSearchLevels);
    std::vector<MbHomogeneous> clearPoles;
    auto probesSpent = [&] { return evaluations > mostEvaluations || probeLevels.Spent(); };
    for (size_t i = 0; i < pieces; ++i) {
        // The slopes are probed just inside the piece's ends: a billionth of
        // the piece, yet some units in the last place of its parameters, so
        // that the probe of a short piece beside a knot is not the knot
        // itself, where the slope of a touch on the knot is zero and the
        // node would not be seen to turn.
        const double s = nodes[i], e = nodes[i + 1],
                     inset = std::min(0.25 * (e - s),
                                      std::max(1e-9 * (e - s), 16.0 * std::numeric_limits<double>::epsilon() *
                                                                   std::max(std::fabs(s), std::fabs(e))));
        from[i] = cuts.size();
        cuts.push_back(s);
        extremum.push_back(0);
        // The slope probed at both ends and the middle, then, pass by pass,
        // at the middle of every interval between probes where the slope's
        // size at its ends is within reach of its rate of change: the
        // tangent of a smooth piece turns little, yet the piece may bend to
        // and fro about the function's zero level (an inflection beside a
        // touch, a curve that wavers a few LengthEps about a line along a
        // long piece), so that the slope changes sign twice between two
        // probes while its own derivative keeps one sign at both. Past the
        // first pass an interval is halved only where the function may move
        // over it by more than tol, and as far as zero from either end: one
        // along which it stays about the zero level to the tolerance (a
        // curve along the line, or of subnormal size), or far from it, holds
        // no crossing a probe would tell. That holds also where the slope
        // changes sign between the ends: it may change sign three times
        // there (a touch between two crossings close beside it, each
        // extremum between), of which the bracketing finds one.
        constexpr int kProbePasses = 5, kMaxProbes = (2 << kProbePasses) + 1;
        constexpr double unknown = std::numeric_limits<double>::quiet_NaN();
        double probes[kMaxProbes] = {s + inset, (s + e) / 2.0, e - inset}, gp[kMaxProbes], dgp[kMaxProbes],
               fp[kMaxProbes];
        int count = 3;
        for (int j = 0; j < 3; ++j) {
            slope(probes[j], gp[j], dgp[j]);
            fp[j] = unknown;
        }
        auto valueAt = [&](int j) {
            if (std::isnan(fp[j])) fp[j] = f(probes[j]);
            return std::fabs(fp[j]);
        };
        const bool spent = probesSpent();
        bool away = false;
        if constexpr (!std::is_same_v<Clear, std::nullptr_t>)
            away = hulls && hulls->Poles(s, e, clearPoles) && clear(clearPoles);
        for (int pass = 0, split = !spent && !away; pass < kProbePasses && split; ++pass) {
            split = 0;
            for (int j = 0; j + 1 < count; ++j) {
                const double w = probes[j + 1] - probes[j];
                const double g = std::max(std::fabs(gp[j]), std::fabs(gp[j + 1])),
                             dg = std::max(std::fabs(dgp[j]), std::fabs(dgp[j + 1]));
                const double reach = (g + 0.5 * dg * w) * w;
                if (std::min(std::fabs(gp[j]), std::fabs(gp[j + 1])) > dg * w ||
                    (pass > 0 && !(reach > tol && !(std::min(valueAt(j), valueAt(j + 1)) > reach))))
                    continue;
                for (int k = count; k > j + 1; --k) {
                    probes[k] = probes[k - 1];
                    gp[k] = gp[k - 1];
                    dgp[k] = dgp[k - 1];
                    fp[k] = fp[k - 1];
                }
                fp[j + 1] = unknown;
                ++count;
                probes[j + 1] = (probes[j] + probes[j + 2]) / 2.0;
                slope(probes[j + 1], gp[j + 1], dgp[j + 1]);
                ++j;
                split = 1;
            }
        }
        // A slope of exactly zero just inside an end is an extremum at that
        // probe (a curve touched there by its own tangent): it tells
        // neither side of the node, and the extremum, which lies within the
        // inset, falls on the node. The slope the piece comes from, at the
        // probe beside it, is the one the node is judged by.
        slopeIn[i] = gp[0] != 0.0 ? gp[0] : gp[1];
        slopeOut[i] = gp[count - 1] != 0.0 ? gp[count - 1] : gp[count - 2];
        probeFrom[i] = probeAt.size();
        // Between two probes the function moves as its slopes there promise,
        // to their rate of change; where it moves otherwise the curve jumps
        // between them (an offset past a cusp of a curve it is built on),
        // perhaps twice, out and back, with a crossing between the jumps
        // that the values at the probes and the cuts do not show. Such an
        // interval is looked at at even places, each a probe (one on the
        // other side of zero than the cuts about it becomes a cut).
        constexpr int kJumpSamples = 64;
        for (int j = 0; j + 1 < count && !away; ++j) {
            if (j > 0) {
                probeAt.push_back(probes[j]);
                probeValue.push_back(fp[j]);
            }
            if (jumpBudget < size_t(kJumpSamples) || spent) continue;
            const double w = probes[j + 1] - probes[j];
            valueAt(j);
            valueAt(j + 1);
            const double moved = fp[j + 1] - fp[j], promised = 0.5 * (gp[j] + gp[j + 1]) * w;
            const double within = 0.5 * (std::fabs(dgp[j]) + std::fabs(dgp[j + 1])) * w * w +
                                  0.5 * (std::fabs(gp[j]) + std::fabs(gp[j + 1])) * w + tol;
            if (!std::isfinite(moved) || !(std::fabs(moved - promised) > within)) continue;
            jumpBudget -= size_t(kJumpSamples);
            for (int k = 1; k < kJumpSamples; ++k) {
                const double t = probes[j] + w * k / kJumpSamples;
                probeAt.push_back(t);
                probeValue.push_back(f(t));
            }
        }
        for (int j = 0; j + 1 < count && !away; ++j) {
            if (gp[j] * gp[j + 1] < 0.0) {
                cuts.push_back(spent ? (probes[j] + probes[j + 1]) / 2.0
                                     : BracketedRoot(probes[j], probes[j + 1], gp[j], slope));
                extremum.push_back(1);
            } else if (gp[j + 1] == 0.0 && j + 2 < count) {
                cuts.push_back(probes[j + 1]); // an extremum at the probe itself
                extremum.push_back(1);
            } else if (!spent) {
                DippingRoots(probes[j], probes[j + 1], gp[j], gp[j + 1], dgp[j], dgp[j + 1], slope,
                             [&](double t) {
                                 cuts.push_back(t);
                                 extremum.push_back(1);
                             });
            }
        }
    }
    from[pieces] = cuts.size();
    probeFrom[pieces] = probeAt.size();
    // The function at the nodes; a node that is a root is set to zero, and a
    // turning one is a touch. The seam of a closed curve is one node, its
    // start: turning when the slope changes sign from the last piece to the
    // first.
    std::vector<double> fn(pieces + 1);
    std::vector<char> touch(pieces + 1, 0);
    for (size_t k = 0; k <= pieces; ++k) {
        fn[k] = f(nodes[k]);
        const bool inner = k > 0 && k < pieces;
        if (!(std::fabs(fn[k]) <= tol) || (closed && k == pieces)) continue;
        if (!inner && !closed) {
            fn[k] = 0.0;
            continue;
        }
        const double before = inner ? slopeOut[k - 1] : slopeOut[pieces - 1];
        const double after = inner ? slopeIn[k] : slopeIn[0];
        if (before * after < 0.0) {
            fn[k] = 0.0;
            touch[k] = 1;
        }
    }
    // The seam's two ends are one point: values of opposite signs there
    // that differ by no more than rounding are a crossing at the seam,
    // which would fall between the first piece and the last. (A function
    // that jumps at the seam, as the curvature may, keeps its two values.)
    if (closed && fn[0] * fn[pieces] < 0.0) {
        const double scale = (std::fabs(slopeIn[0]) + std::fabs(slopeOut[pieces - 1])) * (tmax - tmin);
        if (std::fabs(fn[0] - fn[pieces]) <= 1e-9 * scale) fn[0] = fn[pieces] = 0.0;
    }
    if (closed && touch[0]) {
        fn[pieces] = 0.0;
        touch[pieces] = 1;
    }
    // The root of f in [a, b] where f changes sign, when it is one: the
    // function is zero there to the tolerance, or to the rounding of its
    // slope about the place, or to a small share of the values it was
    // bracketed from. A curve that jumps (an offset past a cusp of the curve
    // it is built on) changes sign across the jump too, and the bracket
    // closes on the jump itself: no point of both curves. Nor is a jump from
    // or to a point at infinity, of which no share is small.
    const double range = tmax - tmin;
    // The evaluations the brackets below have made, in all.
    size_t bracketed = 0;
    auto counted = [&](double t, double& v, double& dv) {
        ++bracketed;
        value(t, v, dv);
    };
    auto crossing = [&](double a, double b, double fa, double fb, double& root) {
        root = BracketedRoot(a, b, fa, counted);
        double v = 0.0, dv = 0.0;
        counted(root, v, dv);
        if (!std::isfinite(v)) return false;
        const double slack =
            std::fabs(dv) * (1e-12 * range + 16.0 * std::numeric_limits<double>::epsilon() * std::fabs(root));
        const double from = std::max(std::fabs(fa), std::fabs(fb));
        return std::fabs(v) <= tol || std::fabs(v) <= slack ||
               (std::isfinite(from) && std::fabs(v) <= 1e-6 * from);
    };
    // The crossings between two cuts whose values differ in sign. A bracket
    // that closes on a jump leaves an odd count of changes of sign in it:
    // the jump, and beside it crossings paired with further jumps that the
    // cuts do not show (an offset past two cusps of the curves it is built
    // on, whose jumps nearly cancel, and a crossing between them). Such an
    // interval is looked at again at even places, each change of sign
    // between them bracketed on its own (a jump again being no crossing).
    // Those brackets spend a budget of evaluations of their own, as large as
    // that of the places: over noise every place changes sign.
    size_t jumpBracketBudget = 1024 + 4 * pieces;
    const LevelBudget bracketLevels(pieces, kSearchLevelsPerPiece, kSearchLevels);
    const size_t bracketsFrom = evaluations;
    auto bracketsSpent = [&] { return evaluations - bracketsFrom > mostEvaluations || bracketLevels.Spent(); };
    auto crossings = [&](double a, double b, double fa, double fb) {
        double root = 0.0;
        if (crossing(a, b, fa, fb, root)) {
            found(root, false);
            return;
        }
        constexpr int kJumpProbes = 64;
        if (jumpBudget < size_t(kJumpProbes) || bracketsSpent()) return;
        jumpBudget -= size_t(kJumpProbes);
        double u = a, fu = fa;
        for (int k = 1; k <= kJumpProbes; ++k) {
            const double w = k == kJumpProbes ? b : a + (b - a) * k / kJumpProbes;
            const double fw = k == kJumpProbes ? fb : f(w);
            if (fu * fw < 0.0 && jumpBracketBudget > 0) {
                const size_t before = bracketed;
                if (crossing(u, w, fu, fw, root)) found(root, false);
                jumpBracketBudget -= std::min(jumpBracketBudget, bracketed - before);
            }
            u = w;
            fu = fw;
        }
    };
    std::vector<double> pcut, fv;
    std::vector<char> turns;
    // The last node given as a root from the piece before it (nodeRoot).
    double nodeFound = std::numeric_limits<double>::quiet_NaN();
    for (size_t i = 0; i < pieces && !bracketsSpent(); ++i) {
        const size_t first = from[i];
        size_t count = from[i + 1] - first;
        const double s = nodes[i], e = nodes[i + 1], inset = 1e-9 * (e - s);
        pcut.assign(cuts.begin() + std::ptrdiff_t(first), cuts.begin() + std::ptrdiff_t(first + count));
        pcut.push_back(e);
        turns.assign(extremum.begin() + std::ptrdiff_t(first),
                     extremum.begin() + std::ptrdiff_t(first + count));
        turns.push_back(touch[i + 1]);
        fv.assign(count + 1, 0.0);
        fv[0] = fn[i];
        for (size_t j = 1; j < count; ++j) fv[j] = f(pcut[j]);
        fv[count] = fn[i + 1];
        // A change of sign of the slope may be a jump of the curve (an offset
        // past a cusp of a curve it is built on) rather than an extremum: the
        // function has there the value of one side only, the other side's
        // lying beyond zero and beyond the tolerance. Such a cut is two, just
        // before and just after it, each with its own side's value, and no
        // touch.
        for (size_t j = 1; j < count; ++j) {
            if (!turns[j] || !(pcut[j] - inset > pcut[j - 1]) || !(pcut[j] + inset < pcut[j + 1])) continue;
            const double before = f(pcut[j] - inset), after = f(pcut[j] + inset);
            if (!(before * after < 0.0) || !(std::fabs(before) > tol) || !(std::fabs(after) > tol)) continue;
            pcut[j] -= inset;
            fv[j] = before;
            turns[j] = 0;
            pcut.insert(pcut.begin() + std::ptrdiff_t(j + 1), pcut[j] + 2.0 * inset);
            fv.insert(fv.begin() + std::ptrdiff_t(j + 1), after);
            turns.insert(turns.begin() + std::ptrdiff_t(j + 1), 0);
            ++count;
            ++j;
        }
        if (i == 0 && fv[0] == 0.0) found(s, touch[0] != 0);
        // A function that jumps at an inner node (the curvature at a knot)
        // has there the value of one side only: the piece is bracketed from
        // just inside its ends, and a change of sign between a node and just
        // inside is a root at the node.
        // Where the function jumps across zero at the node and the bracket
        // closes on the jump, the node is the root when its own value is zero
        // to the tolerance or to the rounding of its slope there (one side of
        // a knot of a spline runs along the zero level: a tangent of the
        // direction at the knot, from where the derivative jumps). A node
        // that is a root with the function jumping away from zero beside it
        // keeps its root, and the piece is bracketed from just inside too: a
        // crossing between that place and the next cut is no rounding of
        // the node's.
        auto nodeRoot = [&](double t) {
            double v = 0.0, dv = 0.0;
            value(t, v, dv);
            return std::fabs(v) <= tol ||
                   std::fabs(v) <=
                       std::fabs(dv) *
                           (1e-12 * range + 16.0 * std::numeric_limits<double>::epsilon() * std::fabs(t));
        };
        auto jumpsOff = [&](double inner, double innerSlope) {
            return std::fabs(inner) > 4.0 * std::fabs(innerSlope) * inset + tol;
        };
        double endRoot = 0.0;
        bool atEnd = false;
        if (i > 0) {
            const double inner = f(s + inset);
            double root = 0.0;
            if (fv[0] * inner < 0.0) {
                if (crossing(s, s + inset, fv[0], inner, root))
                    found(root, false);
                else if (s != nodeFound && nodeRoot(s))
                    found(s, false);
            }
            if (fv[0] != 0.0) {
                pcut[0] = s + inset, fv[0] = inner;
            } else if (jumpsOff(inner, slopeIn[i])) {
                pcut.insert(pcut.begin() + 1, s + inset);
                fv.insert(fv.begin() + 1, inner);
                turns.insert(turns.begin() + 1, 0);
                ++count;
            }
        }
        if (i + 1 < pieces) {
            const double inner = f(e - inset);
            if (inner * fv[count] < 0.0) {
                atEnd = crossing(e - inset, e, inner, fv[count], endRoot);
                if (!atEnd && nodeRoot(e)) atEnd = true, endRoot = nodeFound = e;
                pcut[count] = e - inset, fv[count] = inner;
            } else if (fv[count] == 0.0 && jumpsOff(inner, slopeOut[i])) {
                pcut.insert(pcut.begin() + std::ptrdiff_t(count), e - inset);
                fv.insert(fv.begin() + std::ptrdiff_t(count), inner);
                turns.insert(turns.begin() + std::ptrdiff_t(count), 0);
                ++count;
            }
        }
        // Where the curve's points overflow (a span beside a pole of huge
        // coordinates or weights evaluates to infinity or no number), the
        // piece is bracketed from the nearest place inside it where the
        // function has a value: the cuts up to the first with a value move
        // there.
        for (const bool last : {false, true}) {
            const size_t bad = last ? count : 0;
            if (std::isfinite(fv[bad])) continue;
            for (size_t g = 1; g <= count; ++g) {
                const size_t good = last ? count - g : g;
                if (!std::isfinite(fv[good])) continue;
                double a = pcut[bad], b = pcut[good];
                for (int k = 0; k < 64; ++k) {
                    const double m = (a + b) / 2.0;
                    if (!(m != a && m != b)) break;
                    (std::isfinite(f(m)) ? b : a) = m;
                }
                const double edge = f(b);
                for (size_t m = std::min(bad, good); m <= std::max(bad, good); ++m)
                    if (m != good) pcut[m] = b, fv[m] = edge;
                break;
            }
        }
        // The slope keeps its sign at every probe between two cuts, yet a
        // curve that turns back and jumps between the probes (an offset of
        // a curve with a cusp, past which it jumps) may cross zero there
        // while both cuts lie on one side: a probe between them on the
        // other side becomes a cut. A bracket that closes on the jump
        // instead is no crossing (crossing).
        for (size_t k = probeFrom[i], j = 1; k < probeFrom[i + 1]; ++k) {
            const double t = probeAt[k];
            while (j <= count && !(t < pcut[j])) ++j;
            if (j > count) break;
            if (!(t > pcut[j - 1]) || !(fv[j - 1] * fv[j] > 0.0)) continue;
            const double v = std::isnan(probeValue[k]) ? f(t) : probeValue[k];
            if (!(v * fv[j - 1] < 0.0)) continue;
            pcut.insert(pcut.begin() + std::ptrdiff_t(j), t);
            fv.insert(fv.begin() + std::ptrdiff_t(j), v);
            turns.insert(turns.begin() + std::ptrdiff_t(j), 0);
            ++count;
        }
        passed(pcut[0], fv[0]);
        for (size_t j = 1; j <= count; ++j) {
            const double fa = fv[j - 1], fb = fv[j];
            if (fa * fb < 0.0) crossings(pcut[j - 1], pcut[j], fa, fb);
            passed(pcut[j], fb);
            // The seam of a closed curve was answered at its start.
            if (closed && i + 1 == pieces && j == count && fn[0] == 0.0) break;
            if (fb == 0.0 && !turns[j]) found(pcut[j], false);
            if (turns[j] && std::fabs(fb) <= tol) {
                // A touch unless the function crosses zero right beside it.
                const bool crossing =
                    fb == 0.0 ? false : (fa * fb < 0.0 || (j < count && fv[j + 1] * fb < 0.0));
                if (!crossing) found(pcut[j], true);
            }
        }
        if (atEnd) found(endRoot, false);
    }
}
