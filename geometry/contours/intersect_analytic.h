#pragma once

// Closed-form intersections of lines, segments (MbLineSeg), circles and arcs
// (MbArc), and of any curve with an arc through the arc's circle.
//
// Parameters: a line's is the signed distance from its origin; a circle's is
// the polar angle about its centre in [0, 2*pi); a segment's or an arc's is
// its own (0 at the start to the length of its basis range). A trimmed
// parameter t is in range with tolerance e when tmin - e < t < tmax + e:
// e is Math::paramEpsilon for segments and Math::AngleEps for arcs.
//
// The record routines fill the caller's default-constructed records from the
// first on and return how many they filled: one record, two slots, or four
// for two arcs. The line/circle routines put the root with the larger line
// parameter first. A state of 1 marks a touch, or the end of a stretch along
// which the two curves coincide. Which curve fields a routine fills is said
// at each; IntersectTwoCurves sets them all anyway.
//
// Degenerate input (a radius below LengthEps, parallel distinct lines,
// concentric distinct circles) meets nothing.

#include "geometry/curves/cross_point.h"
#include "geometry/curves/line.h" // IntersectLineLine, the line with a line
#include "storage/containers/sarray.h"

class MbArc;
class MbCircle;
class MbCurve2D;
class MbLine;
class MbLineSeg;

// curve1 the line, curve2 the segment; a segment lying on the line gives its
// start with state 1.
int IntersectLineLineSeg(const MbLine* line, const MbLineSeg* seg, MbCrossPoint& r);
// 0, 1 (a touch) or 2; curve fields untouched.
int IntersectLineCircle(const MbLine* line, const MbCircle* circle, MbCrossPoint* r);
// curve2 the arc.
int IntersectLineArc(const MbLine* line, const MbArc* arc, MbCrossPoint* r);
// 0, 1, 2, or -1 for one circle given twice; curve fields untouched.
int IntersectCircleCircle(const MbCircle* c1, const MbCircle* c2, MbCrossPoint* r);
// t1 on the circle, t2 and curve2 on the segment.
int IntersectCircleLineSeg(const MbCircle* circle, const MbLineSeg* seg, MbCrossPoint* r);
// curve2 the arc; an arc on the circle gives its two ends with state 1.
int IntersectCircleArc(const MbCircle* circle, const MbArc* arc, MbCrossPoint* r);
// Collinear overlapping segments give the two ends of the common stretch,
// segments meeting end to end that one point, both with state 1.
int IntersectLineSegLineSeg(const MbLineSeg* s1, const MbLineSeg* s2, MbCrossPoint* r);
int IntersectLineSegArc(const MbLineSeg* seg, const MbArc* arc, MbCrossPoint* r);

// How two segments meet, each given by its start p, the unit vector u along
// it and its length l; distances are along each from its start. Lines
// within AngleEps of parallel are one line only where the stretch they share
// lies within LengthEps of both (its two ends do): two long sides of a thin
// spike part by more than that at its foot, and cross at its tip. Otherwise
// their lines cross once, if anywhere. A second of infinite length is a whole
// line through p2: the first shares its stretch with it wherever it lies.
struct SegmentsMeeting {
    enum Kind { apart, crossing, stretch } kind = apart;
    // crossing: where the lines cross, a along the first and b along the
    // second (either may lie beyond an end: the caller's tolerance decides).
    // stretch: its ends a <= b along the first, inside it; one point where
    // they lie within LengthEps of each other (b is then a).
    double a = 0.0, b = 0.0;
};
SegmentsMeeting MeetSegments(const MbCartPoint& p1, const MbVector& u1, double l1, const MbCartPoint& p2,
                             const MbVector& u2, double l2);
// 0 to 4 records; two arcs of one circle give the ends of their common
// stretches, an end shared by both arcs once.
int IntersectArcArc(const MbArc* a1, const MbArc* a2, MbCrossPoint* r);

// Any curve against an arc through the arc's circle: appends the points in
// the arc's range, t1 on the curve, t2 on the arc.
void IntersectCurveArc(const MbCurve2D* curve, const MbArc* arc, SArray<MbCrossPoint>& result);
// An arc against any curve (an elliptic arc in the intersection table):
// appends the points in the arc's range, the arc staying first.
void IntersectArcCurve(const MbArc* arc, const MbCurve2D* curve, SArray<MbCrossPoint>& result);
