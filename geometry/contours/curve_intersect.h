#pragma once

// Numeric intersection of any curve with a line, a circle, another curve,
// an axis-parallel line or itself: the fallback for every pair of curves
// without a closed form.
//
// One scheme serves them all: walk the curve in steps of DeviationStep (the
// tangent turning by at most Math::deviateSag per step), watch a function
// for a sign change (a crossing) and its derivative for one (a place where a
// touch may hide), refine each candidate by Newton's method and hand the
// point to AddOrMergeCrossPoint, which suppresses duplicates. A candidate
// whose refinement fails is dropped; nothing reports an error.
//
// Results are appended, never cleared. State 1 marks a touch: either first
// derivative shorter than LengthEps, or the sine between them below
// AngleEps. Every walk and every sampling keeps a positive step floor, so a
// curve whose DeviationStep answers 0 still ends.
//
// The walks keep their state per call: the functions are reentrant.

#include <cmath>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/solvers.h"

class MbCircle;
class MbLine;

// Point on the curve, t2 the curve's parameter, t1 the line's projection of
// the point; curve fields left null. Nothing when the line misses the
// curve's box.
void IntersectLineCurve(const MbLine* line, const MbCurve2D* curve, SArray<MbCrossPoint>& result);
// The same for a circle (t1 the circle's projection).
void IntersectCircleCurve(const MbCircle* circle, const MbCurve2D* curve, SArray<MbCrossPoint>& result);
// Whether two curves with the derivatives d1 and d2 at a crossing run
// along each other there (the sine of their angle below 0.05): rounding may
// split a touch into two crossings beside it, and a search end anywhere
// along it, at such angles.
bool RunAlong(const MbVector& d1, const MbVector& d2);
// A crossing of the line and the curve at the curve's parameter t where
// they run along each other, refined to the touch beside it: the
// extremum of the curve's distance to the line, when that distance is
// within tol there (t is then set to it; true). The crossings of one touch,
// whichever routine found them, refine to one place to rounding.
bool RefineLineTouch(const MbLine& line, const MbCurve2D& curve, double tol, double& t);
// The foot of q on the curve c near its parameter u: Newton steps on the
// slope of the distance from u (held inside the range of an open curve),
// kept while they bring the point nearer; u is set to it.
MbCartPoint LocalFoot(const MbCurve2D& c, const MbCartPoint& q, double& u);
// The diagonal of the box of the bounded curves of a pair (0 when none is).
double PairExtent(const MbCurve2D& a, const MbCurve2D& b);
// Tangency at a point: where two curves meet to rounding with tangents
// parallel to rounding and part beyond rounding on both sides within apart
// (1e-5 of the pair's size), the contact is a touch however the curves lie
// beyond it (a circle touching an order-3 curve at a knot, whose curvatures
// on either side lie on either side of the circle's, stays within the
// tolerance for a few 1e-5 of the size there). Not so a stretch the curves
// share to rounding (a curve lying on its mirror image over a stretch):
// there, as at a point where they meet at a small angle, the sides beyond
// tell a crossing from a touch.
//
// The sine of the angle from c2's tangent at the foot of c1's point at s
// (looked for from u, u set to it) to c1's tangent there; gap and at are set
// to the distance from that point to the foot and to the point.
double TangentSine(const MbCurve2D& c1, const MbCurve2D& c2, double s, double& u, double& gap,
                   MbCartPoint& at);
// Whether the curves part beyond rounding on both sides of c1's parameter
// t1 (c2's foot looked for from t2), where they meet at p and c1 runs at
// speed: within apart along c1, their gap beyond rounding, or growing as
// the square of the distance from a meeting to rounding.
bool PartsBeside(const MbCurve2D& c1, const MbCurve2D& c2, double t1, double t2, const MbCartPoint& p,
                 double speed, double apart);
// Whether the curves meet to rounding at c1's point at s (c2's foot looked
// for from u), their tangents parallel to rounding there, and part beyond
// rounding on both sides of it.
bool MeetsParallel(const MbCurve2D& c1, const MbCurve2D& c2, double s, double u, double apart);
// Whether the point where the tangents run parallel nearest the record r,
// where they nearly do (Newton's method on the sine of the angle between
// them along the first curve), is a tangency at a point: the touch beside a
// knot or a seam, whose records all lie a little off it.
bool TangentNear(const MbCrossPoint& r, double apart);
// How c1's point at s lies against c2 (its foot looked for from u, u set
// to it): on c2's side +1 or -1 once they part by more than twice tol,
// kNotParted while they do not, 0 where the gap is not finite or the point
// lies along c2's tangent.
constexpr int kNotParted = 2;
int SideWhereParted(const MbCurve2D& c1, const MbCurve2D& c2, double s, double& u, double tol);
// What the gap w from c2's foot to c1's point tells before a side is taken:
// 0 where its length is not finite, kNotParted where it is no more than
// twice tol, kParted where the curves part there and the side is the one
// of c2's tangent (SideOfTangent).
constexpr int kParted = 3;
inline int GapParting(const MbVector& w, double tol) {
    const double gap = w.Length();
    if (!std::isfinite(gap)) return 0;
    return gap > 2.0 * tol ? kParted : kNotParted;
}
// The side of the tangent d on which w lies: +1 to its left, -1 to its
// right, 0 along it.
inline int SideOfTangent(const MbVector& d, const MbVector& w) {
    const double cross = d.Cross(w);
    return cross > 0.0 ? 1 : cross < 0.0 ? -1 : 0;
}
// Midpoints of the meeting points, t1 and curve1 on c1, t2 and curve2 on
// c2; two open curves sharing an end get it with the exact end parameters.
void IntersectCurveCurve(const MbCurve2D* c1, const MbCurve2D* c2, SArray<MbCrossPoint>& result);

// Newton on C1(t1) = C2(t2): 1 when the points coincide within lengthEps in
// x and y (t1, t2 the result); otherwise 0. A degenerate system falls back to
// CurveApproachNewton.
int CurveCrossNewton(const MbCurve2D* c1, const MbCurve2D* c2, double lengthEps, double newtonEps, int limit,
                     double& t1, double& t2);
// Newton on the gradient of the squared distance: 1 as above, 0 when the
// iteration ran out, -1 for a degenerate system at points apart.
int CurveApproachNewton(const MbCurve2D* c1, const MbCurve2D* c2, double lengthEps, double newtonEps,
                        int limit, double& t1, double& t2);

// Newton functions of a curve against y = value (f = C(t).y - value) and
// x = value; data points to an MbAxisCross.
struct MbAxisCross {
    const MbCurve2D* curve = nullptr;
    double value = 0.0;
};
void HorizontalCrossCallback(double& t, NewtonParam* par, void* data);
void VerticalCrossCallback(double& t, NewtonParam* par, void* data);

// The root curve's axis-line and self intersections (the bodies of
// MbCurve2D::IntersectHorizontal, IntersectVertical and SelfIntersect).
// Only curves of CurveType polyline, other, trimmed, reparametrised and
// contour are searched for self-intersections.
void CurveIntersectHorizontal(const MbCurve2D& curve, double y, SArray<double>& params);
void CurveIntersectVertical(const MbCurve2D& curve, double x, SArray<double>& params);
void CurveSelfIntersect(const MbCurve2D& curve, SArray<MbCrossPoint>& result);
