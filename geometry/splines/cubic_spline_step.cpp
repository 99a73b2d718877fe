// Parameter steps, point projection and axis crossings of the cubic spline.
//
// The steps walk from t forwards and backwards at once, interval by
// interval, each walk spending a sag budget (the integral of sqrt|P''|, from
// the parabola estimate sag = |P''| h^2 / 8) and, optionally, an angle
// budget. Inside an interval the second derivative is linear and the third
// constant, so a walk refreshes the third only when it crosses a knot.
#include <algorithm>
#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/piece_hulls.h"
#include "geometry/splines/spline_helpers.h"

namespace {

// The interval [lo, hi] of t and its end index e; false outside the range.
bool IntervalOf(double t, const SArray<double>& params, int hint, int& e, double& lo, double& hi) {
    const int L = int(params.Count()) - 1;
    if (L < 1 || !(t <= params[uint32_t(L)]) || !(t >= params[0])) return false;
    if (t == params[uint32_t(L)]) {
        e = L;
    } else if (t == params[0]) {
        e = 1;
    } else {
        e = hint;
        ArFind(params, t, e);
        if (e < 1) e = 1;
        if (e > L) e = L;
    }
    lo = params[uint32_t(e - 1)];
    hi = params[uint32_t(e)];
    return true;
}

// The end of the step: the knot is passed by FineEps (by one representable
// value at least, where FineEps is lost in large parameters); the last
// interval in the walking direction ends the walk.
int FinishStep(double& t, double& step, double o, int e, int L, bool forward, double knot, int result) {
    if (step >= o) {
        step = o + Math::FineEps;
        if ((forward && e == L) || (!forward && e == 1)) result = -2;
        if (result == 1) result = 2;
        const double moved = forward ? t + step : t - step;
        const bool passed = forward ? moved > knot : moved < knot;
        if (!passed) {
            t = std::nextafter(knot, forward ? HUGE_VAL : -HUGE_VAL);
            step = std::fabs(t - (forward ? knot - o : knot + o));
            return result;
        }
    }
    t = forward ? t + step : t - step;
    return result;
}

// The start of both walkers: the interval of t, the distance o to its end
// in the walking direction, 1 % of its length l, and the first step, no
// longer than lets the second derivative change by half of itself.
bool StartStep(double t, const SArray<double>& params, int hint, bool forward, double d2, double d3, int& e,
               double& o, double& l, double& step, double& knot) {
    double lo = 0.0, hi = 0.0;
    if (!IntervalOf(t, params, hint, e, lo, hi)) return false;
    knot = forward ? hi : lo;
    o = forward ? hi - t : t - lo;
    l = (hi - lo) * 0.01;
    step = o + l;
    if (d3 * step > d2 / 2.0) step = (d2 / 2.0) / d3 + l;
    return true;
}

// Spends the angle budget on the tangent's turn d2 * step / d1.
void SpendAngle(double& step, double& angleBudget, double d1, double d2, double l) {
    const double A = d1 * angleBudget, w = d2 * step;
    if (w > A) {
        step = A / d2 + l;
        angleBudget = 0.0;
    } else if (d2 * l >= A) {
        angleBudget = 0.0;
    } else {
        angleBudget = angleBudget - w / d1;
    }
}

} // namespace

int SurStepCS(double& t, double& step, const SArray<double>& params, int hint, bool forward, bool useAngle,
              double& angleBudget, double& sagBudget, double d1, double d2, double root2, double d3,
              double angleLimit, double sagLimit) {
    int e = 0;
    double o = 0.0, l = 0.0, knot = 0.0;
    if (!StartStep(t, params, hint, forward, d2, d3, e, o, l, step, knot)) return -2;
    const double u = root2 * step;
    if (u > sagBudget) {
        step = sagBudget / root2;
        sagBudget = 0.0;
    } else {
        sagBudget = sagBudget - u;
    }
    if (useAngle) SpendAngle(step, angleBudget, d1, d2, l);
    const int result = sagBudget >= sagLimit && (!useAngle || angleBudget >= angleLimit) ? 1 : 0;
    return FinishStep(t, step, o, e, int(params.Count()) - 1, forward, knot, result);
}

int SurDeviationStepCS(double& t, double& step, const SArray<double>& params, int hint, bool forward,
                       double& angleBudget, double& changeBudget, double d1, double d2, double d3,
                       double angleLimit, double changeLimit) {
    int e = 0;
    double o = 0.0, l = 0.0, knot = 0.0;
    if (!StartStep(t, params, hint, forward, d2, d3, e, o, l, step, knot)) return -2;
    SpendAngle(step, angleBudget, d1, d2, l);
    if (d2 > Math::FineEps) {
        const double c = d3 * step / d2;
        changeBudget = changeBudget - (step < o ? std::min(c, changeLimit) : c);
    }
    const int result = angleBudget < angleLimit || changeBudget < changeLimit ? 0 : 1;
    return FinishStep(t, step, o, e, int(params.Count()) - 1, forward, knot, result);
}

double MbCubicSpline::FirstLength(double& t) const {
    MbVector v;
    FirstDer(t, v);
    return v.Length();
}

double MbCubicSpline::SecondLineLength(double& t) const {
    MbVector v;
    SecondDerLine(t, v);
    return v.Length();
}

double MbCubicSpline::ThirdConstLength(double& t) const {
    MbVector v;
    ThirdDerConst(t, v);
    return v.Length();
}

namespace {

// The state of one direction of a step walk.
struct SplineWalk {
    double t = 0.0;
    double start = 0.0;
    double angleBudget = 0.0;
    double otherBudget = 0.0; // sag budget, or the change budget of the deviation rule
    double d1 = 0.0, d2 = 0.0, root2 = 0.0, d3 = 0.0;
    double dist = 0.0;
    int status = 1;
};

// The result rule of both steps: a walk stopped at an end of the range
// gives way to the other; two such walks add up; else the shorter one.
double SplineWalkResult(const SplineWalk& f, const SplineWalk& b) {
    double r;
    if (f.status == -2 && b.status == -2)
        r = f.dist + b.dist;
    else if (f.status == -2)
        r = b.dist;
    else if (b.status == -2)
        r = f.dist;
    else
        r = f.dist < b.dist ? f.dist : b.dist;
    return r >= Math::NewtonReg ? r : Math::NewtonReg;
}

} // namespace

namespace {

// Runs the forward and the backward walk from f until neither goes on.
// walk(w, forward) takes one step and gives its status; refresh(w) takes
// the derivatives at the walk's new parameter. A walk longer than the
// period T stops there; on a closed curve a walk that reaches an end of the
// range goes on from the other end.
template <class StepFn, class RefreshFn>
double RunWalks(SplineWalk f, double T, bool closed, StepFn walk, RefreshFn refresh) {
    SplineWalk b = f;
    while (f.status > 0 || b.status > 0) {
        for (int dir = 0; dir < 2; ++dir) {
            SplineWalk& w = dir == 0 ? f : b;
            const bool forward = dir == 0;
            if (w.status <= 0) continue;
            const double before = w.t;
            w.status = walk(w, forward);
            // A step lost in the precision of the parameter would repeat for ever.
            if (w.status > 0 && w.t == before) w.status = 0;
            w.dist = forward ? w.t - w.start : w.start - w.t;
            if (w.dist > T) {
                w.dist = T;
                w.status = -2;
            } else if (closed && w.status == -2) {
                const double shift = forward ? -T : T;
                w.start += shift;
                w.t += shift;
                w.status = 1;
            }
            if (w.status > 0) refresh(w);
        }
    }
    return SplineWalkResult(f, b);
}

} // namespace

double MbCubicSpline::StepD(double& t, double sag, bool useAngle, double angle) const {
    if (paramUpper < 1 || !std::isfinite(t)) return Math::NewtonReg;
    SplineWalk f;
    if (useAngle) f.d1 = FirstLength(t);
    f.d2 = SecondLineLength(t);
    f.root2 = std::sqrt(f.d2);
    f.d3 = ThirdConstLength(t);
    f.angleBudget = angle;
    f.otherBudget = 2.0 * std::sqrt(2.0 * sag);
    const double angleLimit = 0.1 * angle, sagLimit = 0.1 * f.otherBudget;
    f.t = f.start = t;
    auto walk = [&](SplineWalk& w, bool forward) {
        double step = 0.0;
        return SurStepCS(w.t, step, params, hint, forward, useAngle, w.angleBudget, w.otherBudget, w.d1, w.d2,
                         w.root2, w.d3, angleLimit, sagLimit);
    };
    auto refresh = [&](SplineWalk& w) {
        double u = w.t;
        if (useAngle) w.d1 = FirstLength(u);
        w.d2 = SecondLineLength(u);
        w.root2 = std::sqrt(w.d2);
        if (w.status == 2) w.d3 = ThirdConstLength(u);
    };
    return RunWalks(f, GetTMax() - GetTMin(), closed, walk, refresh);
}

double MbCubicSpline::DeviationStepD(double t, double angle) const {
    if (paramUpper < 1 || !std::isfinite(t)) return Math::NewtonReg;
    SplineWalk f;
    f.d1 = FirstLength(t);
    f.d2 = SecondLineLength(t);
    f.d3 = ThirdConstLength(t);
    f.angleBudget = angle;
    f.otherBudget = 1.0;
    const double angleLimit = 0.1 * angle, changeLimit = 0.1;
    f.t = f.start = t;
    auto walk = [&](SplineWalk& w, bool forward) {
        double step = 0.0;
        return SurDeviationStepCS(w.t, step, params, hint, forward, w.angleBudget, w.otherBudget, w.d1, w.d2,
                                  w.d3, angleLimit, changeLimit);
    };
    auto refresh = [&](SplineWalk& w) {
        double u = w.t;
        w.d1 = FirstLength(u);
        w.d2 = SecondLineLength(u);
        if (w.status == 2) w.d3 = ThirdConstLength(u);
    };
    return RunWalks(f, GetTMax() - GetTMin(), closed, walk, refresh);
}

// --- projection ------------------------------------------------------------------------------------

// The nearest point from the nearest data point alone can settle in a local
// minimum of another span; the search looks at every span, each bounded by
// the hull of its Bezier poles.
double MbCubicSpline::PointProjection(const MbCartPoint& p) const {
    if (paramUpper < 1 || points.Count() < 1) return GetTMin();
    return SplineProjection(*this, p);
}

double MbCubicSpline::DistanceToPoint(const MbCartPoint& p) const { return SplineDistance(*this, p); }

// --- axis crossings ------------------------------------------------------------------------------------

namespace {

struct AxisData {
    const MbCubicSpline* spline;
    double c;
    bool horizontal;
};

double Coord(const MbCartPoint& p, bool horizontal) { return horizontal ? p.y : p.x; }
double Coord(const MbVector& v, bool horizontal) { return horizontal ? v.y : v.x; }

// The coordinate of the curve minus the line's.
void AxisValue(double& t, NewtonParam* par, void* data) {
    const auto* a = static_cast<const AxisData*>(data);
    MbCartPoint p;
    MbVector d;
    double s = t;
    a->spline->PointOn(s, p);
    s = t;
    a->spline->FirstDer(s, d);
    par->f = Coord(p, a->horizontal) - a->c;
    par->df = Coord(d, a->horizontal);
}

// Its derivative, for tangent contacts; the vertical form keeps the sign of
// the original (-P'.x), which has the same roots.
void AxisSlope(double& t, NewtonParam* par, void* data) {
    const auto* a = static_cast<const AxisData*>(data);
    MbVector d1, d2;
    double s = t;
    a->spline->FirstDer(s, d1);
    s = t;
    a->spline->SecondDer(s, d2);
    const double sign = a->horizontal ? 1.0 : -1.0;
    par->f = sign * Coord(d1, a->horizontal);
    par->df = sign * Coord(d2, a->horizontal);
}

} // namespace

void MbCubicSpline::IntersectHorizontal(double y, SArray<double>& result) const {
    IntersectAxis(y, true, result);
}

void MbCubicSpline::IntersectVertical(double x, SArray<double>& result) const {
    IntersectAxis(x, false, result);
}

void MbCubicSpline::IntersectAxis(double c, bool horizontal, SArray<double>& result) const {
    if (paramUpper < 1 || !std::isfinite(c)) return;
    MbRect box;
    AddYourGabaritTo(box);
    const double e = Math::LengthEps;
    if (box.IsEmpty()) return;
    const double lo = horizontal ? box.ymin : box.xmin, hi = horizontal ? box.ymax : box.xmax;
    if (c <= lo - e || c >= hi + e) return;
    AxisData data{this, c, horizontal};
    auto value = [&](double t, double& f, double& g) {
        MbCartPoint p;
        MbVector d;
        double s = t;
        PointOn(s, p);
        s = t;
        FirstDer(s, d);
        f = Coord(p, horizontal) - c;
        g = Coord(d, horizontal);
    };
    const double tmin = GetTMin(), tmax = GetTMax();
    // A root found by Newton from a start inside the scan step; one that ran
    // off the curve is no crossing.
    UniqueParams unique(result);
    auto addRoot = [&](double start, NewtonFunc func, bool touch) {
        double root = 0.0, residual = 0.0;
        if (Newton(start, func, &data, Math::NewtonEps, Math::NewtonLimit, root, residual) != 1) return false;
        if (!(root >= tmin - Math::paramEpsilon && root <= tmax + Math::paramEpsilon)) return false;
        if (touch) {
            MbCartPoint pr;
            double s = root;
            PointOn(s, pr);
            if (!(std::fabs(Coord(pr, horizontal) - c) < Math::LengthEps)) return false;
        }
        CorrectCyclicParameter(root);
        unique.Add(root);
        return true;
    };
    double t = tmin;
    double f0, g0;
    value(t, f0, g0);
    while (t < tmax - Math::paramEpsilon) {
        // One interval per scan step: a longer step can hold two crossings whose
        // signs cancel.
        int i = hint;
        ArFind(params, t + Math::paramRegion, i);
        double tn = i <= paramUpper ? params[uint32_t(i)] : tmax;
        if (!(tn > t)) // paramRegion lost in a large parameter
            tn = i + 1 <= paramUpper ? params[uint32_t(i + 1)] : tmax;
        if (!(tn > t)) break;
        double f1, g1;
        value(tn, f1, g1);
        if (f0 * f1 < Math::paramRegion) {
            addRoot((t + tn) / 2.0, AxisValue, false);
        } else if (g0 * g1 < Math::paramRegion) {
            // An extremum inside: a touch there, or two crossings on its sides.
            double s = 0.0, residual = 0.0;
            if (Newton((t + tn) / 2.0, AxisSlope, &data, Math::NewtonEps, Math::NewtonLimit, s, residual) ==
                    1 &&
                s > t && s < tn) {
                double fs, gs;
                value(s, fs, gs);
                if (std::fabs(fs) < Math::LengthEps) {
                    addRoot(s, AxisSlope, true);
                } else if (fs * f0 < 0.0) {
                    addRoot((t + s) / 2.0, AxisValue, false);
                    addRoot((s + tn) / 2.0, AxisValue, false);
                }
            }
        }
        f0 = f1;
        g0 = g1;
        t = tn;
    }
}
