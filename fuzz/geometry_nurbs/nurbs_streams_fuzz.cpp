// Feeds arbitrary bytes to the object-stream reader as one NURBS record and
// puts the curve read through evaluation, the basis forms, the step rules,
// the break information and the knot operations, then writes it back.
// Every input must end without a crash, a leak or a hang.
// The first byte picks the stream version (bit 0: the old widths).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/object_input.h"
#include "geometry/curves/break_info.h"
#include "geometry/splines/nurbs.h"

namespace {

void Exercise(MbNurbs& curve) {
    MbCartPoint p;
    MbVector v;
    const double tmin = curve.GetTMin(), tmax = curve.GetTMax();
    for (double t : {tmin, (tmin + tmax) / 2.0, tmax, tmax + 1.0, -1e300}) {
        double u = t;
        curve.PointOn(u, p);
        u = t;
        curve.FirstDer(u, v);
        u = t;
        curve.ThirdDer(u, v);
        u = t;
        std::vector<double> values(size_t(2 * std::max(curve.GetDegree(), 1)));
        int span = 0;
        double inv = 0.0;
        curve.BasicFunctions(u, 0, values.data(), span, inv);
        u = t;
        curve.WeightFunctions(u, values.data());
    }
    (void)curve.Step(tmin, 0.1);
    (void)curve.DeviationStep((tmin + tmax) / 2.0, 0.2);
    (void)curve.IsPeriodic();
    MbBreakInfo info;
    curve.GetBreakInfo(info);

    MbNurbs copy(curve);
    double t = (tmin + tmax) / 3.0;
    copy.InsertKnots(t, 2, 1e-12);
    copy.Inverse();
    copy.UnClamped(!copy.IsClosed());
    if (copy.GetDegree() < 8) copy.RaiseDegree(copy.GetDegree() + 1, 1e-8);
    copy.RemoveAllKnots(1e-8, 1e-10);
    copy.ExtendNurbs(copy.GetTMin() - 1.0, copy.GetTMax() + 1.0, true);

    membuf image;
    writer out(image, iobuf::kModeWrite);
    out.writeObjectPointer(&copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    return fuzz::ExerciseObject<MbNurbs>(data, size, Exercise);
}
