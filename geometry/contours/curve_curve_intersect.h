#pragma once

// The intersection of any two curves.
//
// IntersectTwoCurves orders the pair by the curves' SubType1 codes, runs the
// pair routine of an 11 x 11 table (closed forms for lines, segments,
// circles, arcs, ellipses, polylines, line/Bezier and line/NURBS pairs, the
// numeric routines for the rest, the contour routine for every pair with a
// contour), after a test of the two extents for every pair but those of a
// line or of two among circle, segment and arc. Every record it appends has
// curve1 and t1 on its first argument, curve2 and t2 on its second, whatever
// order the routine ran in. Tolerances are read from Math at each call.

#include "geometry/curves/cross_point.h"
#include "storage/containers/sarray.h"

class MbContour;
class MbCurve2D;

// Appends every intersection point of the two curves. A null curve, or two
// curves that IsSame reports equal, give nothing. The pair is intersected
// in one order of its curves whichever is handed first (by the class codes,
// then by the curves' data), so that both argument orders give the same
// points.
void IntersectTwoCurves(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result);

// The table routine for a curve against a contour: each segment of the
// contour meets the curve, t2 becomes the contour parameter and the point
// is merged (Math::paramEpsilon), so a crossing at a joint of two segments
// is one record. On a closed contour a point at its end, where the contour
// meets its start, carries the start parameter.
void IntersectCurveContour(const MbCurve2D* curve, const MbContour* contour, SArray<MbCrossPoint>& result);
