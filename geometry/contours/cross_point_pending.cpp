// The full merge rule belongs to the cross-point part of this library, which
// is not built yet. Until it lands this placeholder merges by parameters and
// appends everything else; it is a weak definition, so the real one (or a
// test's stand-in) takes its place wherever it is linked in. Delete this file
// when the real rule arrives.

#include <cmath>

#include "geometry/contours/cross_point_merge.h"

[[gnu::weak]] void AddOrMergeCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point, double eps)
{
  for (MbCrossPoint& r : points) {
    if (std::fabs(r.t1 - point.t1) < eps && std::fabs(r.t2 - point.t2) < eps) {
      r.p = MbCartPoint((r.p.x + point.p.x) * 0.5, (r.p.y + point.p.y) * 0.5);
      r.t1 = (r.t1 + point.t1) * 0.5;
      r.t2 = (r.t2 + point.t2) * 0.5;
      return;
    }
  }
  points.Add(point);
}
