#pragma once

// Closed-form intersections of ellipses and elliptic arcs with lines,
// segments, polylines, circles, arcs and other ellipses, solved in the
// ellipse's own frame (x^2/a^2 + y^2/b^2 = 1): a quadratic in the line
// parameter for the straight cases, a quartic in the cosine of the other
// curve's parameter for the circular and elliptic ones.
//
// The single-answer functions fill the caller's zeroed records from the
// first on and return how many they filled: room for two in the straight
// cases, four in the others (a fifth point is never written). t1 lies on the
// first argument, t2 on the second, unless a function says otherwise; the
// ellipse parameter of a point is its angle atan2(y/b, x/a) in [0, 2*pi].
// Curve fields are set only where a function says so. A degenerate ellipse
// (a semi-axis not positive) meets nothing.
//
// The trimmed forms run the basis curves and keep, compacted to the front,
// the points inside the trimmed ranges (AngleEps for arcs, paramEpsilon for
// segments). The polyline forms append to an array, one entry per meeting of
// an edge, in the polyline's parameter order and without merging.

#include "geometry/curves/cross_point.h"
#include "storage/containers/sarray.h"

class MbArc;
class MbCurve2D;
class MbCircle;
class MbEllipse;
class MbEllipseArc;
class MbLine;
class MbLineSeg;
class MbPolyline;

// 0, 1 (a touch, state 1) or 2 (entry 0 at the larger line parameter).
int IntersectLineEllipse(const MbLine* line, const MbEllipse* ellipse, MbCrossPoint* result);
int IntersectCircleEllipse(const MbCircle* circle, const MbEllipse* ellipse, MbCrossPoint* result);
int IntersectEllipseEllipse(const MbEllipse* e1, const MbEllipse* e2, MbCrossPoint* result);

// Ellipses and elliptic arcs (c1, c2 of those kinds): where both lie on one
// ellipse, the ends of their common stretches (touch records, appended), as
// for circles and segments, and nothing for two whole ellipses; otherwise
// the numeric search of two curves.
void IntersectEllipseCurves(const MbCurve2D* c1, const MbCurve2D* c2, SArray<MbCrossPoint>& result);

int IntersectLineEllipseArc(const MbLine* line, const MbEllipseArc* arc, MbCrossPoint* result);
int IntersectCircleEllipseArc(const MbCircle* circle, const MbEllipseArc* arc, MbCrossPoint* result);
int IntersectLineSegEllipseArc(const MbLineSeg* seg, const MbEllipseArc* arc, MbCrossPoint* result);
int IntersectArcEllipseArc(const MbArc* arc, const MbEllipseArc* earc, MbCrossPoint* result);
// t1 on the ellipse, t2 and curve2 on the segment.
int IntersectEllipseLineSeg(const MbEllipse* ellipse, const MbLineSeg* seg, MbCrossPoint* result);
// t1 on the ellipse, t2 and curve2 on the arc.
int IntersectEllipseArc(const MbEllipse* ellipse, const MbArc* arc, MbCrossPoint* result);

void IntersectPolyLineEllipse(const MbPolyline* polyline, const MbEllipse* ellipse,
                              SArray<MbCrossPoint>& result);
void IntersectPolyLineEllipseArc(const MbPolyline* polyline, const MbEllipseArc* arc,
                                 SArray<MbCrossPoint>& result);
