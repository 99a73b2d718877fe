#pragma once

// A line against composite cubic Bezier curves and NURBS curves of order 3
// or 4 by one polynomial solve per span, and a circle against a Bezier curve
// span by span after cheap hull tests; with the small quadrilateral tests
// those use.
//
// The polynomial of a span is the signed distance of its points to the line,
// h(Q) = (Q - o) x d for the line's origin o and unit direction d (for a
// NURBS control point the homogeneous form, w times that distance). A span
// whose control polygon stays on one side of the line is passed over without
// a solve.
//
// Every record has curve1 = the line or circle, t1 on it, curve2 = the Bezier
// or NURBS curve and t2 on it (span index plus the fraction within the span
// for a Bezier curve, the curve's own parameter for a NURBS curve).

#include "geometry/curves/cross_point.h"
#include "storage/containers/sarray.h"

class MbBezier;
class MbCircle;
class MbCurve2D;
class MbLine;
class MbLineSeg;
class MbNurbs;

// Adds through AddOrMergeCrossPoint (Math::paramEpsilon). A crossing at the
// joint of two spans is the root u = 1 of the first; an open curve's start
// on the line gives t2 = 0.
void IntersectLineBezier(const MbLine* line, const MbBezier* bezier, SArray<MbCrossPoint>& result);
// Spans whose control points all lie inside the circle, or all outside
// with a hull that neither meets the circle nor holds its centre, are passed
// over; the others go through the numeric circle routine.
void IntersectCircleBezier(const MbCircle* circle, const MbBezier* bezier, SArray<MbCrossPoint>& result);
// By the curve's order: 3 and 4 in closed form, any other numerically.
void IntersectLineNurbs(const MbLine* line, const MbNurbs* nurbs, SArray<MbCrossPoint>& result);
void IntersectLineNurbs3(const MbLine* line, const MbNurbs* nurbs, SArray<MbCrossPoint>& result);
// Uniform knots only; any other knot vector goes to IntersectLineCurve.
void IntersectLineNurbs4(const MbLine* line, const MbNurbs* nurbs, SArray<MbCrossPoint>& result);
// Any curve against a segment through the segment's line: t1 on the curve,
// t2 on the segment.
void IntersectCurveLineSeg(const MbCurve2D* curve, const MbLineSeg* seg, SArray<MbCrossPoint>& result);

// The point strictly inside a counter-clockwise quadrilateral (a clockwise
// one holds no point). quad holds at least four points.
bool IsPointInsideConvex(const MbCartPoint& p, const SArray<MbCartPoint>& quad);
// Segment ab properly crosses segment cd: touching or collinear do not count.
bool SegSegIntersectTest(const MbCartPoint& a, const MbCartPoint& b, const MbCartPoint& c,
                         const MbCartPoint& d);
// Crossing parity of the point against the four vertices.
bool IsPointInside(const MbCartPoint& p, const MbCartPoint* quad);
// Two quadrilaterals overlap: a vertex of one strictly inside the other, or
// two edges properly crossing.
bool IsOverlap(const SArray<MbCartPoint>& a, const SArray<MbCartPoint>& b);
