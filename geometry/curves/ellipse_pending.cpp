// Bodies whose real forms come with the spline library (the NURBS
// conversions and the approximation routines) and the intersection library
// (the line-ellipse intersection) for the ellipse, elliptic arc, cosinusoid,
// offset, extended offset and reparametrised curves. Until those land each
// answers with a refusal that callers already handle: false, no points.
//
// The three free functions are weak definitions: the real ones, wherever
// they are linked in, take their place (and so can test stand-ins). Replace
// a body here when its real form arrives, and delete this file once it is
// empty.

#include "geometry/curves/cosinusoid.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/offset_extended_curve.h"
#include "geometry/curves/reparam_curve.h"

// --- NURBS conversions -------------------------------------------------------

bool MbEllipse::Nurbs(MbNurbs&, bool) const { return false; }
bool MbEllipse::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
bool MbCosinusoid::Nurbs(MbNurbs&, bool) const { return false; }
bool MbCosinusoid::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
bool MbOffsetCurve::Nurbs(MbNurbs&, bool) const { return false; }
bool MbOffsetCurve::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
bool MbOffsetExtendedCurve::Nurbs(MbNurbs&, bool) const { return false; }
bool MbOffsetExtendedCurve::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
bool MbReparamCurve::Nurbs(MbNurbs&, bool) const { return false; }
bool MbReparamCurve::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }

// --- spline and intersection routines ----------------------------------------

[[gnu::weak]] bool CreateApproximateNurbs(SArray<MbCartPoint>&, double, int, MbNurbs&) { return false; }

[[gnu::weak]] bool Spline(const MbCurve2D&, MbNurbs&, int, double, double, int) { return false; }

[[gnu::weak]] int IntersectLineEllipse(const MbLine*, const MbEllipse*, MbCrossPoint*) { return 0; }
