/*
 * Samples curves and fits cubic splines through the samples, then moves the knots to where the
 * fitted spline's fourth derivative asks for them. CrtIntrpltnPr starts from steps that follow the
 * curve's turning; each pass measures the current spline with GetIntKnots and samples the source
 * curve again through CrtWasteSpline. CrtIntrpltnSpline starts from given points and, having no
 * source curve, samples its own spline. GetIntKnots and CrtWastePoints empty their outputs first,
 * while CreateDevParam appends to its array.
 */
#include "geometry/splines/spline_approx.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/cubic_spline.h"

namespace {

// The smallest advance of CreateDevParam: a curve whose deviation step is
// not positive (or not a number) is still walked in a bounded number of
// steps.
constexpr double kMinDevStepShare = 1e-4;

// Width plus height of the points' box.
double Extent(const SArray<MbCartPoint>& pts) {
    if (pts.Count() == 0) return 0.0;
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const MbCartPoint& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return (x1 - x0) + (y1 - y0);
}

} // namespace

void CreateDevParam(const MbCurve2D& curve, double angle, SArray<double>& params) {
    const double tmin = curve.GetTMin(), tmax = curve.GetTMax();
    const double range = tmax - tmin;
    if (!(range > Math::paramRegion) || !std::isfinite(range)) return;
    const double maxStep = 0.1 * range;
    // For a range of 10 the steps lie between 0.001 and 1, unless paramRegion is larger, so the
    // walk takes at most about 10000 steps.
    const double minStep = std::max(Math::paramRegion, range * kMinDevStepShare);
    // Stopping paramRegion short of the end keeps the final tmax from following an almost equal
    // parameter.
    const double limit = tmax - Math::paramRegion;
    double t = tmin;
    while (t < limit) {
        params.Add(t);
        double step = curve.DeviationStep(t, angle);
        // A step that is not a number fails this comparison and becomes maxStep; a zero or
        // negative one passes and is raised to minStep on the next line.
        step = step < maxStep ? step : maxStep;
        if (!(step >= minStep)) step = minStep;
        if (!(t + step > t)) // the step is lost in the precision of t
            break;
        t += step;
    }
    params.Add(tmax);
}

void CrtWastePoints(const MbCurve2D& curve, const SArray<double>& params, SArray<MbCartPoint>& points,
                    SArray<double>& outParams, bool& closed) {
    points.ReallocItems(points.Capacity(), true);
    outParams.ReallocItems(outParams.Capacity(), true);
    closed = false;
    const uint32_t n = params.Count();
    if (n < 2) return;
    MbCartPoint p;
    double t = params[0];
    curve.PointOn(t, p);
    outParams.Add(params[0]);
    points.Add(p);
    for (uint32_t k = 2; k <= n - 1; ++k) {
        // Averaging evens out abrupt changes of spacing while the ends stay put: 0, 1, 2, 4
        // becomes 0, 1, 7/3, 4, the same count as before.
        double s = (params[k - 2] + params[k - 1] + params[k]) / 3.0;
        // Stored before the call, since PointOn takes its parameter by reference and may change
        // it.
        outParams.Add(s);
        curve.PointOn(s, p);
        points.Add(p);
    }
    outParams.Add(params[n - 1]);
    closed = curve.IsClosed() && points.Count() > 2;
    if (!closed) {
        t = params[n - 1];
        curve.PointOn(t, p);
        points.Add(p);
    }
}

void CrtWasteSpline(const MbCurve2D& curve, const SArray<double>& params, MbCubicSpline& spline) {
    // Sampled into local arrays first: the curve may be the spline itself.
    SArray<MbCartPoint> pts(0, 16);
    SArray<double> pars(0, 16);
    bool closed = false;
    CrtWastePoints(curve, params, pts, pars, closed);
    spline.Init(pts, pars, closed);
}

bool GetIntKnots(double sag, const MbCubicSpline& spline, SArray<double>& knots) {
    knots.ReallocItems(knots.Capacity(), true);
    if (spline.GetParamUpper() < 4) return true;
    // The error bound 5/384 h^4 |d| solved for h, with 0.2 for the division by 5. The part that
    // depends on sag is computed once; each step then divides it by the fourth root of the
    // derivative's length.
    const double h0 = std::sqrt(std::sqrt(sag * 384.0 * 0.2));
    const double tmin = spline.GetTMin(), tmax = spline.GetTMax();
    const double limit = tmax - Math::paramRegion;
    const double maxStep = (limit - tmin) * 0.2;
    if (limit < tmin) return true;
    double t = tmin;
    while (t < limit) {
        knots.Add(t);
        MbVector d;
        double u = t;
        spline.FourDer(u, d);
        const double m = std::sqrt(std::sqrt(d.Length()));
        // Where the fourth derivative vanishes the quotient would grow without limit, so the
        // largest step is used.
        double step = m > Math::paramEpsilon ? h0 / m : maxStep;
        if (!(step >= Math::paramRegion)) step = Math::paramRegion;
        if (step > maxStep) step = maxStep;
        if (!(t + step > t)) break;
        t += step;
    }
    knots.Add(tmax);
    return false;
}

void CrtIntrpltnPr(int passes, double relativeSag, const MbCurve2D& curve, SArray<MbCartPoint>& points,
                   SArray<double>& params, bool& closed) {
    points.ReallocItems(points.Capacity(), true);
    params.ReallocItems(params.Capacity(), true);
    closed = false;
    SArray<double> devParams(0, 16);
    CreateDevParam(curve, 0.1, devParams);
    MbCubicSpline spline;
    CrtWasteSpline(curve, devParams, spline);
    // Measured once on the rough spline, so each pass works to the same absolute tolerance.
    const double sag = relativeSag * Extent(spline.GetPoints());
    for (int pass = 0; pass < std::max(passes, 1); ++pass) {
        // True means that devParams is now empty; leaving here keeps the spline already built.
        if (GetIntKnots(sag, spline, devParams)) break;
        CrtWasteSpline(curve, devParams, spline);
    }
    points = spline.GetPoints();
    params = spline.GetParams();
    closed = spline.IsClosed();
}

bool CrtIntrpltnSpline(SArray<MbCartPoint>& points, bool closed, MbCubicSpline& spline) {
    if (points.Count() < 2) return false;
    if (closed) {
        // Copied out first, because appending may move the array's storage.
        const MbCartPoint first = points[0];
        points.Add(first);
    }
    SArray<double> params(points.Count(), 1);
    params.Add(0.0);
    double sum = 0.0;
    // The index advances only past a kept point: after a removal the next point has moved into
    // place i. This keeps params and points the same length.
    for (uint32_t i = 1; i < points.Count();) {
        const double d = points[i].DistanceToPoint(points[i - 1]);
        if (d < Math::paramEpsilon) {
            points.RemoveAt(i);
            continue;
        }
        sum += d;
        params.Add(sum);
        ++i;
    }
    // Open even for closed input, whose last point repeats the first.
    spline.Init(points, params, false);
    const int m = spline.GetParamUpper();
    if (m < 1) return false;
    if (m <= 3) return true;
    const double extent = Extent(spline.GetPoints());
    if (extent < Math::LengthEps) return false;
    const double sag = Math::LengthEps * extent;
    for (int round = 0; round < 2 && !GetIntKnots(sag, spline, params); ++round)
        CrtWasteSpline(spline, params, spline);
    spline.SetLimitParam(0.0, spline.GetParamUpper());
    return true;
}
