#pragma once

// Free functions that build or characterise curves: the centre of the circle
// through three points, a trimmed piece of any curve, and the axes of the
// ellipse given by the implicit equation of a conic.

#include "geometry/curves/curve_2d.h"

// The centre of the circle through three points: 1 when found and written,
// 0 for coincident or collinear points (centre untouched).
int CircleCentre3Points(const MbCartPoint& p1, const MbCartPoint& p2, const MbCartPoint& p3,
                        MbCartPoint& centre);

// The curve's own Trimmed(t1, t2, sense), a new curve owned by the caller;
// null for a null curve.
MbCurve2D* CreateTrimmedCurve(MbCurve2D* curve, double t1, double t2, int sense);

// The ellipse of the conic A x^2 + B xy + C y^2 + D x + E y + F = 0: 1 an
// ellipse (semi-axes a >= b, centre and the angle of the a axis written), 2
// the conic is no ellipse (parabola, hyperbola), 0 degenerate or without real
// points. The tolerances are relative to the largest coefficient.
int CanonicConicToEllipse(double A, double B, double C, double D, double E, double F, double& a, double& b,
                          MbCartPoint& centre, double& angle);
