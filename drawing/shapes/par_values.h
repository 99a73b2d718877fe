#pragma once
// Parametric values of the round curves (circles, arcs, ellipses and
// elliptic arcs) beyond the points of the curve frame: bare coordinates
// (radius, angle, semi-axes), the senses, the point-on-circle equation and
// the constraint lists the objects fill.
//
// A sense (+1 or -1: the direction in which a curve runs) is a coordinate
// with solver index -2: the solver never registers it and it is never
// stored; its holder makes it anew from the kernel curve after reading.
#include "drawing/constraints/constraint.h"
#include "drawing/constraints/par_coord.h"

class MbCartPoint;
class MbCurve2D;
class MdViewObj;

namespace par_values {

// Versions of the stream layouts (compared as signed numbers).
constexpr long kBitsFrom = 0x0590002A;

// Reads one coordinate pointer, taking obj as an owner of it. An object of
// another class is refused as the frame refuses points.
ParCoord* ReadCoord(reader& in, MdViewObj& obj);
// A new sense coordinate owned by obj: +1 when forward, else -1.
ParCoord* MakeSense(MdViewObj& obj, bool forward);
// Sets a sense coordinate to +1 or -1.
inline void SetSense(ParCoord* sense, bool forward) {
    if (sense) sense->SetValue(forward ? 1.0 : -1.0);
}
// Whether a value lies within the limits of a radius or semi-axis (a value
// that is not a number does not).
bool RadiusInRange(double r);
// Appends a constraint to an untyped constraint list (RPArray<Constraint>),
// marked as made by the object.
void AddOwnMade(void* constraints, Constraint* k);
// Makes room for n more constraints in the list.
void ReserveMore(void* constraints, std::size_t n);

// The start (which 1) or the end point of a curve.
MbCartPoint LimitPointOf(const MbCurve2D& curve, int which);

// The point-on-circle equation: the squared distance of the point from the
// centre minus the squared radius. The radius is first made positive; false,
// nothing written, for a radius outside the limits or a point (almost) on
// the centre.
bool CirclePointOn(const ParPoint& centre, ParCoord& radius, const ParPoint& point, double* derivs,
                   double& residual, int& maxIndex);

} // namespace par_values
