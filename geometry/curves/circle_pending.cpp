// The circle's NURBS conversions belong to the spline library, which builds
// them from its unit-circle construction. Until it is linked in, both forms
// refuse (false, the NURBS curve untouched), which callers already handle.
// The bodies are weak: the spline library's own definitions take their place
// at link time. Delete this file once that library always comes along.

#include "geometry/curves/circle.h"

[[gnu::weak]] bool MbCircle::Nurbs(MbNurbs&, bool) const { return false; }
[[gnu::weak]] bool MbCircle::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
