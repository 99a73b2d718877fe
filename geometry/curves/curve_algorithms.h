#pragma once

// Evaluation functions of the generic curve algorithms, handed to the Newton
// solver through its data pointer. The spline and intersection code uses some
// of them too (the extremes for horizontal and vertical intersections, the
// tangent direction for line-curve intersections).

#include <cmath>
#include <limits>
#include <vector>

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

// The nodes that cut [t1, t2] of the curve into smooth pieces: both ends,
// every break and knot inside, and halvings until the tangent turns by at
// most the angle from either end of a piece to its middle (no piece longer
// than a quarter of the range). Ascending; empty for an unusable range.
std::vector<double> CurveSmoothNodes(const MbCurve2D& c, double t1, double t2, double angle);

// Refines a root of f in [a, b] where fa = f(a) and f(b) differ in sign:
// Newton steps while they stay inside the bracket and halve it at least
// every other step, bisection otherwise, so that a poor derivative costs
// speed only. fn(t, f, df) fills f and its derivative at t. The answer lies
// in [a, b].
template <class Fn>
double BracketedRoot(double a, double b, double fa, Fn&& fn) {
    const double span = b - a;
    double t = (a + b) / 2.0, width = span;
    for (int i = 0; i < 200; ++i) {
        double f = 0.0, df = 0.0;
        fn(t, f, df);
        if (f == 0.0) return t;
        if ((f < 0.0) == (fa < 0.0)) {
            a = t;
        } else {
            b = t;
        }
        if (!(b - a > 1e-15 * span) || !(b - a > 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(t)))
            return (a + b) / 2.0;
        double next = df != 0.0 ? t - f / df : (a + b) / 2.0;
        const bool slow = b - a > 0.5 * width;
        width = b - a;
        if (slow || !(next > a && next < b)) next = (a + b) / 2.0;
        if (std::fabs(next - t) < 1e-15 * span) return next;
        t = next;
    }
    return t;
}
