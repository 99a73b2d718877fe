// Feeds arbitrary bytes to the object-stream reader as one curve record
// (polylines, contours over any segments, reparametrised curves, cubic
// splines and Hermite curves) and then puts the curve read
// through evaluation, extent, lengths, breaks, walking along it and the
// numeric axis and self intersections. Every input must end without a
// crash, a leak or a hang. The first byte picks the stream version (bit 0:
// the old widths).
#include <cstddef>
#include <cstdint>

#include "fuzz/support/object_input.h"
#include "geometry/contours/contour.h"
#include "geometry/curves/break_info.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/splines/polyline.h"

namespace {

void Exercise(const MbCurve2D& curve) {
    MbCartPoint p;
    MbVector v;
    const double tmin = curve.GetTMin(), tmax = curve.GetTMax();
    for (double t : {tmin, (tmin + tmax) / 2.0, tmax, tmax + 1.0, -1e300, 1e300}) {
        double u = t;
        curve.PointOn(u, p);
        u = t;
        curve.FirstDer(u, v);
        (void)curve.Step(t, 0.1);
        (void)curve.DeviationStep(t, 0.1);
        double w = t;
        (void)curve.DistanceAlong(w, 1.5, 1);
        w = t;
        (void)curve.DistanceAlong(w, 1.5, -1);
    }
    MbRect r;
    curve.AddYourGabaritTo(r);
    (void)curve.GetMetricLength();
    (void)curve.CalculateLengthT1T2(tmin, tmax, 1e-6);
    (void)curve.IsDegenerate();
    MbBreakInfo info;
    curve.GetBreakInfo(info);
    SArray<double> params;
    curve.IntersectHorizontal((r.ymin + r.ymax) / 2.0, params);
    SArray<MbCrossPoint> points;
    curve.SelfIntersect(points);
    if (MbCurve2D* piece = curve.Trimmed(tmin + 0.25, tmax - 0.25, 1)) delete piece;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::ExerciseObject<MbCurve2D>(data, size, Exercise);
}
