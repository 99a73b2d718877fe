#pragma once

// The rule by which the free-form intersection routines add a cross point to
// a caller's array: a record already there whose parameters both lie closer
// than eps to the new point's takes it in (the two become their midpoint);
// a touch point strictly inside two curves that run along each other on both
// of its sides is dropped; any other point is appended.

#include "geometry/curves/cross_point.h"
#include "storage/containers/sarray.h"

void AddOrMergeCrossPoint(SArray<MbCrossPoint>& points, const MbCrossPoint& point, double eps);
