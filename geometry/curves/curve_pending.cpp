// The root's axis-line and self-intersections. Their numeric searches live in
// the intersection part of the geometry library (contours/curve_intersect.h),
// which is linked into the same shared library; the root only forwards.

#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/curve_2d.h"

void MbCurve2D::IntersectHorizontal(double y, SArray<double>& params) const
{
  CurveIntersectHorizontal(*this, y, params);
}
void MbCurve2D::IntersectVertical(double x, SArray<double>& params) const
{
  CurveIntersectVertical(*this, x, params);
}
void MbCurve2D::SelfIntersect(SArray<MbCrossPoint>& points) const
{
  CurveSelfIntersect(*this, points);
}
