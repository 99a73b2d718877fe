// Strong definitions that replace the library's placeholders in this test
// program.
#include "tests/geometry/ellipses/stand_ins.h"

#include <cmath>
#include <numbers>

#include "geometry/curves/ellipse.h"
#include "geometry/curves/line.h"
#include "geometry/curves/offset_curve.h"

bool CreateApproximateNurbs(SArray<MbCartPoint>& points, double eps, int order, MbNurbs& nurbs)
{
  nurbs.points.assign(points.begin(), points.end());
  nurbs.eps = eps;
  nurbs.order = order;
  ++nurbs.calls;
  return standin::nurbsResult;
}

bool Spline(const MbCurve2D& curve, MbNurbs& nurbs, int order, double t1, double t2, int sense)
{
  nurbs.curve = &curve;
  nurbs.order = order;
  nurbs.t1 = t1;
  nurbs.t2 = t2;
  nurbs.sense = sense;
  ++nurbs.calls;
  return standin::nurbsResult;
}

// The line in the ellipse's local system, then u^2/a^2 + v^2/b^2 = 1 as a
// quadratic in the line parameter.
int IntersectLineEllipse(const MbLine* line, const MbEllipse* ellipse, MbCrossPoint* result)
{
  const MbMatrix& m = ellipse->GetPlacement().WorldToLocal();
  MbCartPoint o = line->origin;
  o.Transform(m);
  MbVector d(line->direction);
  d.Transform(m);
  const double a = ellipse->GetA(), b = ellipse->GetB();
  const double qa = d.x * d.x / (a * a) + d.y * d.y / (b * b);
  const double qb = 2.0 * (o.x * d.x / (a * a) + o.y * d.y / (b * b));
  const double qc = o.x * o.x / (a * a) + o.y * o.y / (b * b) - 1.0;
  const double disc = qb * qb - 4.0 * qa * qc;
  if (qa == 0.0 || disc < -1e-12)
    return 0;
  const int n = disc <= 1e-12 ? 1 : 2;
  const double root = n == 1 ? 0.0 : std::sqrt(disc);
  for (int i = 0; i < n; ++i) {
    // As the intersection library answers: entry 0 at the larger root.
    const double s = (-qb + (i == 0 ? root : -root)) / (2.0 * qa);
    MbCrossPoint& c = result[i];
    c.p = line->origin + MbVector(line->direction) * s;
    c.t1 = s;
    const double u = o.x + s * d.x, v = o.y + s * d.y;
    double angle = u == 0.0 && v == 0.0 ? 0.0 : std::atan2(v / b, u / a);
    if (angle < 0.0)
      angle += 2.0 * std::numbers::pi;
    c.t2 = angle;
    c.state = n == 1 ? 1 : 0;
  }
  return n;
}
