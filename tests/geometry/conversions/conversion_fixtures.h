#pragma once
// Small helpers shared by the conversion tests.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "geometry/curves/curve_2d.h"
#include "geometry/splines/nurbs.h"

namespace convtest {

SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list);
SArray<double> Vals(std::initializer_list<double> list);
std::vector<double> ToVector(const SArray<double>& a);

MbCartPoint At(const MbCurve2D& c, double t);
MbVector Der(const MbCurve2D& c, double t);

// The largest distance between nurbs(t) and curve(map(t)) over samples of
// the NURBS range, map(t) = a + b t.
double Gap(const MbNurbs& nurbs, const MbCurve2D& curve, double a = 0.0, double b = 1.0, int samples = 101);

} // namespace convtest

#define EXPECT_PT(p, X, Y, eps)                                                                              \
    do {                                                                                                     \
        EXPECT_NEAR((p).x, (X), (eps));                                                                      \
        EXPECT_NEAR((p).y, (Y), (eps));                                                                      \
    } while (0)
