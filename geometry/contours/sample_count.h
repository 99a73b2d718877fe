#pragma once

// The number of sample points a curve needs, dispatching on its class code:
// lines 4, circles and ellipses 48, point-defined curves from their points,
// derived curves from their basis, contours the sum of their segments'.

#include "geometry/curves/curve_2d.h"

// Sample points for the curve, at least 4.
int GetCount(const MbCurve2D& c);
