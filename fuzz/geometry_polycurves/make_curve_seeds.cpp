// Writes seeds of the curve records the polycurve harness reads besides
// polylines and contours, with the project's own writers (run by hand:
// geometry_curve_seeds <corpus dir>), each at the current and the old widths:
//   reparam_*       a reparametrised segment
//   cubic_open_*    a cubic spline through four points, uniform parameters
//   cubic_closed_*  a closed cubic spline with given parameters
//   hermite_open_*  a Hermite curve with end tangents
//   hermite_closed_* a closed Hermite curve
#include <cstdio>
#include <string>

#include "fuzz/support/object_input.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/reparam_curve.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"

namespace {

void Save(const std::string& folder, const std::string& name, MbCurve2D& curve) {
    curve.AddRef();
    for (bool old : {false, true}) {
        const std::string path = folder + "/" + name + (old ? "_old" : "_new");
        fuzz::SaveSeed(path, old ? 1 : 0,
                       fuzz::StreamBytes([&](writer& out) { out.writeObjectPointer(&curve); }, old));
        std::printf("%s\n", path.c_str());
    }
    curve.Release();
}

} // namespace

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    const std::string folder = given;
    SArray<MbCartPoint> points;
    for (const MbCartPoint& p : {MbCartPoint(0, 0), MbCartPoint(10, 5), MbCartPoint(20, -5), MbCartPoint(30, 0)})
        points.Add(p);

    auto* segment = new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0));
    segment->AddRef();
    Save(folder, "reparam", *new MbReparamCurve(*segment, 10, 20));
    segment->Release();

    auto* open = new MbCubicSpline;
    open->Init(points, false);
    Save(folder, "cubic_open", *open);
    SArray<double> pars;
    for (double t : {0.0, 1.0, 2.5, 3.0, 4.5}) pars.Add(t);
    auto* closed = new MbCubicSpline;
    closed->Init(points, pars, true);
    Save(folder, "cubic_closed", *closed);

    Save(folder, "hermite_open", *new MbHermit(points, false, MbVector(1, 1), MbVector(1, -1)));
    Save(folder, "hermite_closed", *new MbHermit(points, true, MbVector(), MbVector()));
    return 0;
}
