#pragma once

// Intersections of a polyline with a line, another polyline, a circle, a
// segment, an arc and any other curve, segment by segment.
//
// Each polyline segment of length len > LengthEps becomes a line with its
// origin at the segment's first point; a distance d along it is on the
// segment when -2^-23 < d < len + 2^-23 (an absolute slack, whatever the
// length), and its polyline parameter is i + d / len. Shorter segments are
// skipped. Points are appended segment by segment in index order.
//
// t1 lies on the first argument and t2 on the second; curve1 and curve2 name
// the two arguments in that order.

#include "geometry/curves/cross_point.h"
#include "storage/containers/sarray.h"

class MbArc;
class MbCircle;
class MbCurve2D;
class MbLine;
class MbLineSeg;
class MbPolyline;

// A crossing at a vertex, found on both segments that meet there, is
// reported once.
void IntersectLinePolyline(const MbLine* line, const MbPolyline* polyline, SArray<MbCrossPoint>& result);
// Every segment pair reports its own point: a crossing at a vertex comes
// once per pair that sees it. Collinear segments give the start of the
// first one's segment when it lies on the other's, with state 1.
void IntersectPolyPoly(const MbPolyline* p1, const MbPolyline* p2, SArray<MbCrossPoint>& result);
// Returns the number of points appended.
int IntersectPolyLineCircle(const MbPolyline* polyline, const MbCircle* circle, SArray<MbCrossPoint>& result);
// A segment lying on a polyline segment's line gives its start point, with
// state 1, when that start lies on the polyline segment.
void IntersectPolylineLineSeg(const MbPolyline* polyline, const MbLineSeg* seg, SArray<MbCrossPoint>& result);
void IntersectPolyLineArc(const MbPolyline* polyline, const MbArc* arc, SArray<MbCrossPoint>& result);
void IntersectPolyLineCurve(const MbPolyline* polyline, const MbCurve2D* curve, SArray<MbCrossPoint>& result);
