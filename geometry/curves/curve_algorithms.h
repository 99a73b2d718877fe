#pragma once

// Evaluation functions of the generic curve algorithms, handed to the Newton
// solver through its data pointer. The spline and intersection code uses some
// of them too (the extremes for horizontal and vertical intersections, the
// tangent direction for line-curve intersections).

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/solvers.h"

// Search data: the curve and what the search is about.
struct CurvePointData {
    const MbCurve2D* curve;
    MbCartPoint point;
};
struct CurveVectorData {
    const MbCurve2D* curve;
    MbVector vector;
};
struct CurveDistanceData {
    const MbCurve2D* curve;
    double distance;
};

// (P(t) - p) . D1, each shortened to length 1 when longer; 1 when D1 is below
// LengthEps in both components. data: CurvePointData.
double PerpendicularFunction(double& t, void* data);
// f = (P - p) . D1, f' = (P - p) . D2 + |D1|^2. data: CurvePointData.
void PerpendicularNewton(double& t, NewtonParam* out, void* data);
// f = v x D1, f' = v x D2. data: CurveVectorData.
void IsoclinalNewton(double& t, NewtonParam* out, void* data);
// f = D1.y, f' = D2.y. data: the curve.
void ExtremeYNewton(double& t, NewtonParam* out, void* data);
// f = -D1.x, f' = -D2.x. data: the curve.
void ExtremeXNewton(double& t, NewtonParam* out, void* data);
// d x D1. data: CurveVectorData with the direction as its vector.
double TangentCrossDirection(double& t, void* data);
// 1 - curvature * d. data: CurveDistanceData.
double OffsetCuspFunction(double& t, void* data);
// f = 1 - k d, f' = -k' d. data: CurveDistanceData.
void OffsetCuspNewton(double& t, NewtonParam* out, void* data);
// Ascending order of two doubles.
int CompareParams(const double* a, const double* b);
