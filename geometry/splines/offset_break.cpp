// The NURBS pieces of the offset curves (Break, declared in
// curves/offset_curve.h and curves/offset_extended_curve.h): they reach the
// approximation of the spline layer, so they are defined here.
#include <algorithm>
#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/offset_extended_curve.h"
#include "geometry/splines/approx_nurbs.h"
#include "geometry/splines/curve_utils.h"
#include "geometry/splines/nurbs.h"

namespace {

// Upper bound of the sample points of MbOffsetCurve::Break: far above any
// sound sampling (at least paramDeltaMin of the range per step), it only
// stops a walk over a range that arithmetic cannot step through.
constexpr int kMaxBreakSamples = 100000;

} // namespace

bool MbOffsetCurve::Break(MbNurbs& nurbs, double t1, double t2, int order) const {
    if (!basis_) return false;
    const double tmin = GetTMin(), tmax = GetTMax(), period = tmax - tmin;
    const bool closed = IsClosed();
    double a, b;
    if (closed) {
        a = t1;
        b = t2;
        FoldParameter(a, tmin, tmax, period);
        FoldParameter(b, tmin, tmax, period);
    } else {
        a = std::clamp(std::min(t1, t2), tmin, tmax);
        b = std::clamp(std::max(t1, t2), tmin, tmax);
    }
    if (!(std::fabs(b - a) >= Math::paramEpsilon) || !std::isfinite(period)) return false;

    const double eps = Math::paramEpsilon, angle = Math::SAG * 0.1;
    // A floor under the step (a hundredth of the scans' smallest step), so that
    // a basis answering 0 cannot hold the walk; the sample cap does the rest.
    const double minStep = Math::paramDeltaMin * std::max(period, std::fabs(b - a)) * 0.01;
    SArray<MbCartPoint> points(0, 64);
    int samples = 0;
    auto walk = [&](double from, double to, bool skipFrom) {
        double t = from;
        while (t < to - eps && samples < kMaxBreakSamples) {
            if (!skipFrom || t > from) {
                MbCartPoint p;
                double u = t;
                PointOn(u, p);
                points.Add(p);
                ++samples;
            }
            t += std::max(std::fabs(DeviationStep(t, angle)), minStep);
            if (t > to - eps) t = to;
        }
    };
    if (a <= b) {
        walk(a, b, false);
    } else {
        walk(a, tmax, false);
        walk(tmin, b, true); // no point at the seam itself
    }
    MbCartPoint end;
    double u = b;
    PointOn(u, end);
    points.Add(end);

    // Too few points for the order: equal steps over the piece, across the
    // seam when the piece runs through it.
    const uint32_t wanted = uint32_t(4 * std::max(order, 1));
    if (points.Count() < wanted) {
        const double span = a <= b ? b - a : b + period - a;
        points.SetCapacity(wanted, true);
        for (uint32_t i = 0; i < wanted; ++i) {
            MbCartPoint p;
            double t = a + double(i) * span / double(wanted - 1);
            PointOn(t, p);
            points.Add(p);
        }
    }
    return CreateApproximateNurbs(points, angle, order, nurbs);
}

bool MbOffsetExtendedCurve::Break(MbNurbs& nurbs, double t1, double t2, int order) const {
    return Spline(*this, nurbs, order, t1, t2, 1);
}
