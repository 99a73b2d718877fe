#pragma once
// Test-only stand-ins for what the spline and intersection libraries will
// supply: a NURBS that records what it was made from, the approximation and
// spline routines filling it, and an exact line-ellipse intersection.
#include <vector>

#include "geometry/curves/curve_2d.h"

class MbNurbs {
public:
  std::vector<MbCartPoint> points;  // what CreateApproximateNurbs got
  int order = 0;
  double eps = 0.0;
  int calls = 0;
  // What Spline got.
  const MbCurve2D* curve = nullptr;
  double t1 = 0.0, t2 = 0.0;
  int sense = 0;
};

namespace standin {
// The answer the two spline routines give.
inline bool nurbsResult = true;
}  // namespace standin
