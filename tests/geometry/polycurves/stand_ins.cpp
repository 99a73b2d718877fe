// Test-only stand-in of the cross-point merge rule, whose real form belongs
// to another part of the library. It replaces the library's placeholder in
// this program and follows the full rule: merge by parameters (the state
// recomputed from the tangents), drop a touch point strictly inside two
// curves that run along each other on both sides, append the rest.
#include <cmath>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"

namespace {

bool Tangent(const MbVector& u, const MbVector& v)
{
  const double lu = u.Length(), lv = v.Length();
  if (lu < Math::LengthEps || lv < Math::LengthEps)
    return true;
  return std::fabs(u.Cross(v)) / (lu * lv) < Math::AngleEps;
}

MbVector Der(const MbCurve2D& c, double t)
{
  MbVector v;
  c.FirstDer(t, v);
  return v;
}

bool Inside(const MbCurve2D& c, double t)
{
  return std::fabs(t - c.GetTMin()) > Math::paramEpsilon && std::fabs(t - c.GetTMax()) > Math::paramEpsilon;
}

}  // namespace

void AddOrMergeCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point, double eps)
{
  for (MbCrossPoint& r : points) {
    if (std::fabs(r.t1 - point.t1) < eps && std::fabs(r.t2 - point.t2) < eps) {
      r.p = MbCartPoint((r.p.x + point.p.x) * 0.5, (r.p.y + point.p.y) * 0.5);
      r.t1 = (r.t1 + point.t1) * 0.5;
      r.t2 = (r.t2 + point.t2) * 0.5;
      if (r.curve1 && r.curve2)
        r.state = Tangent(Der(*r.curve1, r.t1), Der(*r.curve2, r.t2)) ? 1 : 0;
      return;
    }
  }
  if (point.state == 1 && point.curve1 && point.curve2 && Inside(*point.curve1, point.t1) &&
      Inside(*point.curve2, point.t2)) {
    const double d1 = point.curve1->GetParamDelta(), d2 = point.curve2->GetParamDelta();
    MbVector ap = Der(*point.curve1, point.t1 + d1), am = Der(*point.curve1, point.t1 - d1);
    MbVector bp = Der(*point.curve2, point.t2 + d2), bm = Der(*point.curve2, point.t2 - d2);
    if (ap.Dot(bp) < 0.0)
      std::swap(bp, bm);
    if (Tangent(ap, bp) && Tangent(am, bm))
      return;
  }
  points.Add(point);
}
