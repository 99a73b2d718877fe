#pragma once

// Polygonal approximation: every curve is painted as a polygon whose chords
// deviate from it by at most a sag (millimetres).
//
// Two forms: an incremental walk (begin, then next until no point follows),
// which the painters use to stream points, and a whole polygon in one call.
// The root walk below serves every curve without a walk of its own; it steps
// by the curve's Step (the chord-sag rule), never by less than 1/100000 of
// the walked range, so that a curve whose Step answers 0 still ends. Circles
// rotate a point instead, arcs put a floor under the sag, polycurves size
// their polygons by their points (splines/poly_curve.h), contours join their
// segments' polygons (contours/contour.h).
//
// The walk state is one module-wide copy: only one walk may run at a time in
// the whole library, and a walk is a single-thread affair like all geometry.
//
// Tolerance override: while a root walk runs, LengthEps is 1e-7, AngleEps
// 1e-6 and paramEpsilon 1e-7 for every computation in the library; the values
// of before come back when the walk hands out its last point. Starting a walk
// while another is still running keeps the values saved first. A caller that
// stops before the end must call EndApprox, which puts the values back.

#include <cstdint>

#include "geometry/curves/curve_2d.h"

class MbPolygon;

// --- the root walk ---------------------------------------------------------
// These are the bodies of the root's BeginApprox, GetNextPoint and
// CalculatePolygon slots.

// Starts a walk over [tmin, tmax]. False, with more = false and nothing else
// touched, when the range is empty or not finite. more tells whether
// CurveApproxNext must be called.
bool CurveApproxBegin(const MbCurve2D& curve, double sag, MbCartPoint& first, bool& more);
// The next point of the running walk; whether more points follow. False at
// once when no walk runs.
bool CurveApproxNext(MbCartPoint& p);
// The whole walk appended to the polygon, reserved ahead by
// EstimateCurvePolygonSize and adjusted at the end.
void CurveApproxPolygon(const MbCurve2D& curve, double sag, MbPolygon& polygon);
// The same with the reservation and growth step given: the body of the
// CalculatePolygon of the classes that size their polygons themselves
// (polycurves by their points).
void CurveApproxPolygonSized(const MbCurve2D& curve, double sag, int size, unsigned short step,
                             MbPolygon& polygon);

// The walk of the piece t1..t2 of a curve; on a closed curve t1 > t2 runs
// through the seam. The body of the polycurves' BeginApprox2. Always true.
bool CurveApproxBeginPiece(const MbCurve2D& curve, double sag, double t1, double t2, MbCartPoint& first,
                           bool& more);

// Ends a running walk early: the tolerances of before come back and the next
// CurveApproxNext answers false. Nothing when no walk runs.
void EndApprox();
// Whether a walk is running (its tolerance override in force).
bool IsApproxRunning();

// For curve classes with a walk of their own built on the root one (arcs):
// the root walk over the whole range without the range test, and the root
// loop that appends its points to a polygon.
void CurveApproxStart(const MbCurve2D& curve, double sag, MbCartPoint& first, bool& more);
void CurveApproxAppend(const MbCurve2D& curve, double sag, MbPolygon& polygon);

// --- sizes ----------------------------------------------------------------

// The number of points the root walk reserves for a curve's polygon, and in
// step the polygon's growth step: lines and segments 2 (step 1); any other
// curve 70 when closed, 40 when open (step 30). The point-defined curves size
// their polygons by their points (EstimatePolygonSize,
// geometry/splines/poly_curve.h); contours join their segments' polygons
// (MbContour::CalculatePolygon).
int EstimateCurvePolygonSize(const MbCurve2D& curve, unsigned short& step);
// A size and a growth step as the estimates answer them: the size capped at
// the largest int, the step at 65535.
int SizeAndStep(long long points, long long growth, unsigned short& step);
// A point count as a polygon reservation: nothing for a count below 1, at
// most the largest int.
uint32_t ApproxReserveCount(long long n);
