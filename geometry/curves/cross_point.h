#pragma once

// One intersection of two curves, copied by value in SArray<MbCrossPoint>.
// The intersection routines fill it; the curve root compares records by the
// parameter on the second curve (AddUniqueCrossPoint).

#include "geometry/curves/mb_cart_point.h"

class MbCurve2D;

struct MbCrossPoint {
    MbCartPoint p;                     // the point
    double t1 = 0.0;                   // parameter on the first curve
    const MbCurve2D* curve1 = nullptr; // not owned
    double t2 = 0.0;                   // parameter on the second curve
    const MbCurve2D* curve2 = nullptr; // not owned
    unsigned char state = 0;           // 0 crossing, 1 tangency
};
