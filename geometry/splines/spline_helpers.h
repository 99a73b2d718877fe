#pragma once

// Helpers shared by the point-defined curves: searching and rescaling
// parameter (knot) arrays, normalising a trimming region, degeneracy tests
// of point sets, knot-vector builders, the coefficient table of Bezier
// degree elevation and the rational cubic of a circular arc.
//
// None of them keeps state: results go into the caller's arrays and values.
// A parameter array holds non-decreasing values; a knot vector is such an
// array whose equal values form groups (multiplicities). A trimming region
// is an MbCartPoint used as a pair of parameters: x = t1, y = t2.

#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class MbCurve2D;

// --- parameter arrays ------------------------------------------------------

// Lower bound of t: the smallest i with a[i] >= t, or the count when every
// item is below t. index holds on entry the result of the previous search (a
// hint: searches at nearby parameters stay within a window of 8 items).
// False, index untouched, for an empty array.
bool ArFind(const SArray<double>& a, double t, int& index);
// Maps the array linearly onto [t1, t2]; nothing for fewer than 2 items, a
// target range below paramRegion or an old range not above paramEpsilon.
void SetLimitParam(SArray<double>& a, double t1, double t2);
// Every value finite and above the one before it.
bool StrictlyIncreasing(const SArray<double>& a);
// Closed: t wrapped by whole periods into [tmin, tmax]; open: clamped.
void SetInParamRgn(double tmin, double tmax, bool closed, double& t);
// Appends 0 and the running chord lengths of the points (closed: one more,
// back to the first point). Nothing for fewer than 2 points.
void CreateChordParam(const SArray<MbCartPoint>& points, SArray<double>& params, bool closed);
// Reverses the items from max(i1, 0) to min(i2, count - 1) in place.
void ArInvert(int i1, int i2, SArray<MbCartPoint>& a);
void ArInvert(int i1, int i2, SArray<MbVector>& a);

// --- regions and degeneracy tests -----------------------------------------

// Normalises a trimming region of a curve over [tmin, tmax]. Closed: both
// parameters wrapped into the range; acrossSeam when t2 does not lie after
// t1; whole when the region covers the full period. Open: false (region
// untouched) when t1 > t2 or the region is shorter than paramEpsilon;
// otherwise ends within paramEpsilon snap to the range's ends.
bool CheckTrimmedRgn(double tmin, double tmax, bool closed, MbCartPoint& region, bool& whole,
                     bool& acrossSeam);
// The region of a piece of a curve after CheckTrimmedRgn: A to B in
// increasing order (B past the seam not yet raised by the period).
struct PieceRegionOf {
    double A = 0.0, B = 0.0;
    bool whole = true, acrossSeam = false;
};
// The region of the piece t1..t2 (forward) or t2..t1 of the curve; false
// when CheckTrimmedRgn refuses it.
bool PieceRegion(const MbCurve2D& c, double t1, double t2, bool forward, PieceRegionOf& r);
// True for fewer than 2 points or when every point lies within paramRegion
// of the first in x and y.
bool IsPointConfluent(const SArray<MbCartPoint>& points);
// Whether the points lie on the line from the first to the last (within
// paramEpsilon relative to its length): false for 0 or 1 point, true for 2.
bool IsPointOnLine(const SArray<MbCartPoint>& points);
// A new segment from points[i1] to points[i2] when the points lie on one
// line, or null (closed, i1 >= i2, not straight). The caller owns it.
MbCurve2D* CreateLine2D(int i1, int i2, const SArray<MbCartPoint>& points, bool closed);

// --- knot vectors ----------------------------------------------------------

// Knot vector from n strictly increasing values and their multiplicities.
// Returns the upper index of the knots (their count - 1), or 0 on failure: a
// multiplicity below 1, too few knots for the order, values not increasing
// (the knots appended so far then stay).
int ParasolidInitKnots(SArray<double>& knots, int order, const int* multiplicities, const double* values,
                       int n);
// Repairs a knot vector of order k: an open curve's end groups get
// multiplicity k, interior groups at most k, knots closer than FineEps are
// spread. True when the vector was changed.
bool CheckNurbsKnots(SArray<double>& knots, int k, bool closed);
// Index range [first, last] of the knots strictly inside t1..t2 (within eps
// of an end counts as outside). Closed curves: a range across the seam gets
// last + count, its indices taken modulo the count.
void TrimmedKnots(double eps, const SArray<double>& knots, double t1, double t2, bool closed, int& first,
                  int& last);
// Coefficients of raising a Bezier segment from order k1 to order k2: rows
// gets newDegree + 1 entries, the first and last null (the trivial rows),
// each other row k1 values. Always true.
bool GetBinomialMatrix(int k1, int k2, PArray<SArray<double>>& rows, int& raise, int& newDegree, int& degree);

// --- circle ------------------------------------------------------------------

// The rational cubic NURBS of the arc of radius r about the origin from
// angle t1 counter-clockwise to t2 (t2 < t1 runs through 2*pi): the three
// arrays are cleared and filled with knots, poles and weights.
void CreateNURBS4FromUCircleNPar(SArray<double>& knots, SArray<MbCartPoint>& poles, SArray<double>& weights,
                                 double r, double t1, double t2);
