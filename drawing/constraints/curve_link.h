#pragma once
// What the geometric constraints read of the parametric curve objects.
//
// The curve objects live above the constraints (drawing/shapes); the
// constraints reach them only through the drawing-object protocol, by object
// type:
//   1 auxiliary line   GetUsedCoords lists the normal angle theta, then the
//                      distance d (the line cos theta x + sin theta y = d);
//   2 segment          parametric points 0 (start) and 1 (end);
//   4 circle, 5 arc    GetDerivedCoordsTangent lists centre x, centre y and
//                      the radius; an arc's points 1 and 2 are its start and
//                      end;
//   6 ellipse,         GetDerivedCoordsTangent lists centre x, centre y, the
//   7 elliptic arc     rotation angle and the semi-axes a and b;
//   9 polycurve        the ParSplineLink interface below.
// Points are asked for with a null collection: the existing point or null.
// A curve that answers less than its kind needs counts as missing.
#include "drawing/constraints/par_coord.h"
#include "drawing/model/view_obj.h"

class MbNurbs;
class TaCurve;

// A spline polycurve over a NURBS curve with one parametric point per
// control point.
class ParSplineLink {
public:
    virtual ~ParSplineLink() = default;
    // A new NURBS curve (the caller deletes it) with the order, closed flag,
    // weights, knots and form of the object's curve and, as control points,
    // the current values of the control points' coordinates (the curve's own
    // point where a control point has no parametric point); null when there
    // is no curve.
    virtual MbNurbs* CreateNurbsFromParCoords() const = 0;
    // The parametric point of control point k; null when it has none.
    virtual ParPoint* GetControlParPoint(int k) const = 0;
};

namespace curve_link {

// The kind of a curve as its object type; -1 for null.
int Kind(const TaCurve* curve);

struct AuxLine {
    ParCoord* theta = nullptr;
    ParCoord* d = nullptr;
};
struct Segment {
    ParPoint* s = nullptr;
    ParPoint* e = nullptr;
};
struct Circle {
    ParCoord* cx = nullptr;
    ParCoord* cy = nullptr;
    ParCoord* r = nullptr;
};
struct Ellipse {
    ParCoord* cx = nullptr;
    ParCoord* cy = nullptr;
    ParCoord* angle = nullptr;
    ParCoord* a = nullptr;
    ParCoord* b = nullptr;
};

// Each false when the curve is null, of another kind, or lacks a value.
bool GetAuxLine(TaCurve* curve, AuxLine& out);
bool GetSegment(TaCurve* curve, Segment& out);
// Circles and arcs.
bool GetCircle(TaCurve* curve, Circle& out);
// An arc's start and end points.
bool GetArcEnds(TaCurve* curve, Segment& out);
// Ellipses and elliptic arcs.
bool GetEllipse(TaCurve* curve, Ellipse& out);
// A polycurve's spline link; null for another kind.
ParSplineLink* GetSpline(TaCurve* curve);

// Whether point p lies on the curve: for an arc or a segment when p's
// coordinates are those of its start or end point; for every kind when the
// parametric model of the view that finally owns the curve puts p on it.
bool IsPointOnCurve(const ParPoint& p, TaCurve& curve);

} // namespace curve_link
