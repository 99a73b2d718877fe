#pragma once

// Curves that coincide over a stretch that runs from an end of one of them
// to an end of one of them: one geometry in two representations (knots
// inserted, the order raised, the weights scaled, run the other way), a
// piece of a curve against the curve, an arc against its rational form, a
// copy moved by less than the tolerance. Such a pair meets in its common
// stretch, given by the stretch's two ends, with no point inside it.

#include <cstdint>

#include "geometry/curves/cross_point.h"
#include "storage/containers/sarray.h"

// The records [from, end) of one pair of open curves, whose points lie on
// both to within tol, where the curves run along each other, are walked
// out along both curves: where the curves stay within tol of each other
// from a record to an end of either curve both ways, the stretch between
// those two ends stands for every record on it, and its ends replace them
// (a record at an end keeps its state; a new end takes the state of the
// record it was reached from). Records of other stretches stay as they
// are.
void JoinCommonStretches(SArray<MbCrossPoint>& result, uint32_t from, double tol);
