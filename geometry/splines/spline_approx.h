#pragma once

// Approximation of curves and point sets by interpolating cubic splines.
//
// A first parameter sequence follows the curve's turning (CreateDevParam); a
// rough spline is built through points sampled at smoothed parameters
// (CrtWastePoints, CrtWasteSpline); then the knots are redistributed by the
// interpolation error bound of cubic splines, 5/384 h^4 |fourth derivative|,
// using the rough spline's fourth derivative (GetIntKnots), and the curve is
// sampled again at them. The work is bounded: a tenth of the range at most
// per deviation parameter, a fifth per knot, a fixed number of rounds.

#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/sarray.h"

class MbCurve2D;
class MbCubicSpline;

// Appends parameters from tmin to tmax that follow the curve's turning by
// about angle per step, at most a tenth of the range apart. Nothing for a
// range not above paramRegion.
void CreateDevParam(const MbCurve2D& curve, double angle, SArray<double>& params);
// Clears both outputs and samples the curve at params[0], the running means
// of three consecutive parameters and the last parameter. A closed curve with
// more than two points sampled leaves the last point out (closed = true): the
// result then has one parameter more than points.
void CrtWastePoints(const MbCurve2D& curve, const SArray<double>& params, SArray<MbCartPoint>& points,
                    SArray<double>& outParams, bool& closed);
// CrtWastePoints, then the spline through the samples. The curve may be the
// spline itself.
void CrtWasteSpline(const MbCurve2D& curve, const SArray<double>& params, MbCubicSpline& spline);
// Clears knots. True (knots empty) when the spline has fewer than 5
// parameters or an empty range; otherwise fills knots spaced by the fourth
// derivative for the sag and returns false.
bool GetIntKnots(double sag, const MbCubicSpline& spline, SArray<double>& knots);
// Points and parameters of a cubic spline interpolating the curve within
// relativeSag times the extent of the points, after at most passes rounds.
void CrtIntrpltnPr(int passes, double relativeSag, const MbCurve2D& curve, SArray<MbCartPoint>& points,
                   SArray<double>& params, bool& closed);
// Chord-parametrised open spline through the points (closed: a copy of the
// first point is appended to the caller's array; points closer than
// paramEpsilon to the previous kept one are removed from it), refined and
// mapped onto [0, number of intervals]. False for fewer than 2 points, no
// interval, or points within LengthEps of each other.
bool CrtIntrpltnSpline(SArray<MbCartPoint>& points, bool closed, MbCubicSpline& spline);
