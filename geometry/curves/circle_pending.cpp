// The circle's NURBS conversions belong to the spline library, which builds
// them from its unit-circle construction. Until it lands, both forms refuse
// (false, the NURBS curve untouched), which callers already handle. Replace
// these bodies when the spline library arrives, and delete this file.

#include "geometry/curves/circle.h"

bool MbCircle::Nurbs(MbNurbs&, bool) const { return false; }
bool MbCircle::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
