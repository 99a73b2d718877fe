#pragma once

// Least-squares B-spline fit of a point sequence (see approx_nurbs.cpp for
// the parametrisation, the weights and how the number of spans grows).

#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/sarray.h"

class MbNurbs;

// Least-squares NURBS of the given order through the points, within eps;
// false for fewer than 2 points.
bool CreateApproximateNurbs(SArray<MbCartPoint>& points, double eps, int order, MbNurbs& nurbs);
