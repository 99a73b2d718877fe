#pragma once
// Small curves and comparisons shared by the NURBS tests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "geometry/splines/nurbs.h"

namespace nurbstest {

SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list);
SArray<double> Vals(std::initializer_list<double> list);
std::vector<double> ToVector(const SArray<double>& a);

// A curve from the full description (Init refusing gives an empty curve).
MbNurbs Make(int k, bool closed, const SArray<MbCartPoint>& pts, const SArray<double>& wts,
             const SArray<double>& kts, NurbsCurveForm form = ncf_Free);

// The rational quadratic quarter of the unit circle from (1,0) to (0,1), [0,1].
MbNurbs QuarterCircle();
// An open cubic of 6 points with interior knots 1, 2.5 on [0, 4]; rational
// gives it unequal weights.
MbNurbs OpenCubic(bool rational);
// A closed periodic cubic over 6 points (uniform knots), rational or not.
MbNurbs ClosedCubic(bool rational);

MbCartPoint At(const MbNurbs& c, double t);
MbVector Der1(const MbNurbs& c, double t);
MbVector Der2(const MbNurbs& c, double t);
MbVector Der3(const MbNurbs& c, double t);

// The largest distance between a(t) and b(map(t)) over samples of a's range.
double ShapeGap(const MbNurbs& a, const MbNurbs& b, int samples = 97);

} // namespace nurbstest
