// Feeds arbitrary bytes to the object-stream reader as one curve record
// (circles, arcs, point curves, length-trimmed curves over any basis) and
// then puts the curve read through evaluation, extent, length and its
// polygon. Every input must end without a crash, a leak or a hang.
// The first byte picks the stream version (bit 0: the old widths).
#include <cstddef>
#include <cstdint>

#include "fuzz/support/object_input.h"
#include "geometry/curves/approximation.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/mb_polygon.h"

namespace {

void Exercise(const MbCurve2D& curve) {
    MbCartPoint p;
    MbVector v;
    const double tmin = curve.GetTMin(), tmax = curve.GetTMax();
    for (double t : {tmin, (tmin + tmax) / 2.0, tmax, tmax + 1.0, -1e300}) {
        double u = t;
        curve.PointOn(u, p);
        u = t;
        curve.FirstDer(u, v);
    }
    MbRect r;
    curve.AddYourGabaritTo(r);
    (void)curve.GetMetricLength();
    (void)curve.IsDegenerate();
    MbPolygon polygon;
    curve.CalculatePolygon(0.1, polygon);
    // The root walk, given up after a while as a painter may do.
    bool more = false;
    if (CurveApproxBegin(curve, 0.1, p, more))
        for (int i = 0; more && i < 1000; ++i) more = CurveApproxNext(p);
    EndApprox();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::ExerciseObject<MbCurve2D>(data, size, Exercise);
}
