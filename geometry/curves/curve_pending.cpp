// Protocol bodies whose real forms come with other parts of the library:
// the NURBS conversions (spline library), the root's axis-line and
// self-intersections (intersection library). Until those land, each answers
// with a plain refusal that callers already handle: false, nothing appended.
// Replace a body here when its real form arrives, and delete this file once
// it is empty.

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/trimmed_curve.h"

// --- NURBS conversions -------------------------------------------------------

bool MbLine::Nurbs(MbNurbs&, bool) const { return false; }
bool MbLine::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
bool MbLineSegment::Nurbs(MbNurbs&, bool) const { return false; }
bool MbLineSegment::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }
bool MbTrimmedCurve::Nurbs(MbNurbs&, bool) const { return false; }
bool MbTrimmedCurve::Nurbs(MbNurbs&, double, double, int, bool) const { return false; }

// --- root intersections ------------------------------------------------------

// The numeric searches live in the intersection library, layered above this
// one (contours/curve_intersect.h). They are weak references here: without
// that library linked in, nothing is found.
void MbCurve2D::IntersectHorizontal(double y, SArray<double>& params) const
{
  [[gnu::weak]] void CurveIntersectHorizontal(const MbCurve2D&, double, SArray<double>&);
  if (CurveIntersectHorizontal)
    CurveIntersectHorizontal(*this, y, params);
}
void MbCurve2D::IntersectVertical(double x, SArray<double>& params) const
{
  [[gnu::weak]] void CurveIntersectVertical(const MbCurve2D&, double, SArray<double>&);
  if (CurveIntersectVertical)
    CurveIntersectVertical(*this, x, params);
}
void MbCurve2D::SelfIntersect(SArray<MbCrossPoint>& points) const
{
  [[gnu::weak]] void CurveSelfIntersect(const MbCurve2D&, SArray<MbCrossPoint>&);
  if (CurveSelfIntersect)
    CurveSelfIntersect(*this, points);
}
