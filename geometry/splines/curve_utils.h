#pragma once

// Utilities over any curve, dispatching on its class code: the centre of a
// curve built on a circle and whether two curves lie on one carrier (circle,
// ellipse or straight line), and the sampled interpolating B-spline of a
// curve's piece. The number of sample points a curve needs (GetCount) counts
// contour segments too and is declared in contours/sample_count.h.

#include "geometry/curves/curve_2d.h"

// The centre of a circular curve; false (p unchanged) for any other.
bool GetAxisPoint(const MbCurve2D& c, MbCartPoint& p);
// Whether c2 lies on the carrier of c1 (not symmetric: see the rules).
bool IsSimilar(const MbCurve2D& c1, const MbCurve2D& c2);
// NURBS of the given order through points of the curve sampled from t1 to
// t2 in the sense; false when t1 and t2 lie within paramRegion.
bool Spline(const MbCurve2D& curve, MbNurbs& nurbs, int order, double t1, double t2, int sense);
