/*
 * Builds and evaluates the scalar coordinates that round curve objects hold besides their points.
 * Values read from a stream or made as senses are tied to the object passed in as their owner.
 * Constraint lists arrive untyped and are cast here, which leaves the right element type to the
 * caller.
 */
#include "drawing/shapes/par_values.h"

#include <cmath>

#include "drawing/model/view_obj.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/containers/rparray.h"

namespace par_values {

ParCoord* ReadCoord(reader& in, MdViewObj& obj) {
    ParCoord* c = ReadTyped<ParCoord>(in);
    if (c) c->AddOwner(obj);
    return c;
}

ParCoord* MakeSense(MdViewObj& obj, bool forward) {
    auto* sense = new ParCoord(obj, forward ? 1.0 : -1.0);
    sense->SetIndex(-2);
    return sense;
}

MbCartPoint LimitPointOf(const MbCurve2D& curve, int which) {
    MbCartPoint p;
    double t = which == 1 ? curve.GetTMin() : curve.GetTMax();
    curve.PointOn(t, p);
    return p;
}

bool RadiusInRange(double r) { return r >= Math::minRadius && r <= Math::maxRadius; }

void AddOwnMade(void* constraints, Constraint* k) {
    k->SetOwnMade(true);
    static_cast<RPArray<Constraint>*>(constraints)->Add(k);
}

void ReserveMore(void* constraints, std::size_t n) {
    static_cast<RPArray<Constraint>*>(constraints)->Reserve(uint32_t(n));
}

bool CirclePointOn(const ParPoint& centre, ParCoord& radius, const ParPoint& point, double* derivs,
                   double& residual, int& maxIndex) {
    if (!centre.x || !centre.y || !point.x || !point.y) return false;
    radius.SetValue(std::fabs(radius.GetValue()));
    const double r = radius.GetValue();
    if (!RadiusInRange(r)) return false;
    const double dx = point.x->GetValue() - centre.x->GetValue();
    const double dy = point.y->GetValue() - centre.y->GetValue();
    const double s = dx * dx + dy * dy;
    // The negated comparison also turns away a distance that is not a number, which would slip
    // through a plain less-than test.
    if (!(s >= Math::minRadius)) return false;
    // With the centre at (0, 0), the point at (3, 4) and a radius of 5, s is 25 and the residual
    // 0; the derivatives are 6 and 8 for the point, -6 and -8 for the centre and -10 for the
    // radius.
    residual = s - r * r;
    double gx = 2 * dx, gy = 2 * dy;
    // The gradient of a point on the axes through the centre is kept off 0.
    if (std::fabs(gx) < Math::LengthEps)
        gx = 0.001;
    else if (std::fabs(gy) < Math::LengthEps)
        gy = 0.001;
    DerivSink sink(derivs);
    sink.Add(*point.x, gx);
    sink.Add(*point.y, gy);
    sink.Add(*centre.x, -gx);
    sink.Add(*centre.y, -gy);
    sink.Add(radius, -2 * r);
    maxIndex = sink.Max(maxIndex);
    return true;
}

} // namespace par_values
