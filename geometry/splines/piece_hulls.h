#pragma once

// The hulls that bound the nearest-point search on the splines of this
// layer: a NURBS curve's pieces are rational Bezier curves, and the pieces
// of a composite Bezier curve, an interpolating cubic spline and a Hermite
// curve are cubic polynomials of the parameter. Each piece lies in the
// convex hull of its poles wherever their weights share one sign.
//
// This file also sets the maker of the curves' layer (SetPieceHullsMaker),
// so that an offset of such a curve is bounded by its basis's hulls.

#include <memory>

#include "geometry/curves/curve_algorithms.h"

// The hulls of c's pieces between its spans' ends, or null where c is not a
// spline of this layer or has no spans.
std::unique_ptr<PieceHulls> SplinePieceHulls(const MbCurve2D& c);

// PointProjection and DistanceToPoint of such a spline, its pieces bounded
// by their hulls.
double SplineProjection(const MbCurve2D& c, const MbCartPoint& p);
double SplineDistance(const MbCurve2D& c, const MbCartPoint& p);
