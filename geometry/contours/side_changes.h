#pragma once

// A curve crosses a straight one where its signed distance to the line
// changes side: an audit of the points the searches gave for one pair of
// curves against those changes, that adds a crossing where none was given.

#include <cstdint>

#include "geometry/curves/cross_point.h"
#include "storage/containers/sarray.h"

class MbCurve2D;

// Whether the check below applies to the pair: one curve straight, the
// other a NURBS curve, a Bezier curve or a polyline (a cheap test of kinds
// and control points).
bool ChecksSideChanges(const MbCurve2D& first, const MbCurve2D& second);

// Where one curve of the pair is straight (a line, a segment of either
// kind, a polyline or a NURBS curve whose spans are all straight) and the
// other is a NURBS curve, a Bezier curve or a polyline with positive
// weights, every change of side of the other curve's exact distance to a
// straight piece, from beyond the rounding of evaluating it on one side to
// beyond it on the other, holds one of the records [from, end) of the pair,
// which lie on both curves to within tol: one from which the distance stays
// within twice its own all the way to the change. A touch record that one
// change holds becomes a crossing (one that a change in and a change out
// hold stays a touch), but for a tangency at a point whose changes all lie
// beyond 1e-5 of the pair's size from it. Where no record holds a change, a crossing is added
// at the change of sign of the distance, on both curves to within tol,
// curve1 and t1 on first. The work is bounded: past a budget of halvings
// the records are kept as they are. A crossing record that no change
// holds, whose curves' points lie apart beyond rounding, becomes a touch;
// answers whether any did.
bool KeepSideChanges(const MbCurve2D& first, const MbCurve2D& second, double tol,
                     SArray<MbCrossPoint>& result, uint32_t from);
