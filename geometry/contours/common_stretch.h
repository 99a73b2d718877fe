#pragma once

// Curves that coincide over a stretch: one geometry in two representations
// (knots inserted, the order raised, the weights scaled, run the other
// way), a piece of a curve against the curve, an arc against its rational
// form, a copy moved by less than the tolerance, or curves that share a
// stretch and part at its ends (two splines with a straight span on one
// line, an open curve on part of a closed one that then leaves it). Such a
// pair meets in its common stretch, given by the stretch's two ends, with
// no point inside it.

#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/curves/cross_point.h"
#include "storage/containers/sarray.h"

// The records [from, end) of one pair of curves (at most one of them
// closed, or two closed ones that lie on each other all around), whose
// points lie on both to within tol, where the curves run along each other,
// are walked out along both curves (along the open one): the curves stay
// within tol of each other from a record both ways to an end of either
// curve or to where they part (the last place they lie on each other,
// moved to a break or knot of either there). Where that stretch is common,
// it stands for every record on it, and its ends replace them (a record at an end keeps its state; a new end is a touch).
// Records of other stretches stay as they are.
// keptOut holds the touches of the pair that the merge kept out as inside a
// stretch the curves share: each is walked from as a record is where no
// stretch found and no record within the clustering distance (a thousandth
// of the pair's size) stands for it, and is given back as a touch where
// that walk finds no common stretch either. Nothing the merge kept out is
// lost: a short stretch is given by its ends, or by one touch.
// sides, where given, tells what the contact of a stretch is from the sides
// of the second curve on which the first lies beyond its two ends (the
// records of its ends): 0 a crossing (the first curve passes over to the
// other side along the stretch), 1 a touch (it leaves on the side it came
// from), -1 not told (no side found beyond an end: a curve ends there). A
// crossing is given at one end of the stretch (the one a record of a
// crossing lies at, else the last along the first curve), the other end a
// touch; a touch by two touches; where it is not told, the ends are as
// above.
using StretchSides = std::function<int(const MbCrossPoint& first, const MbCrossPoint& last)>;
void JoinCommonStretches(SArray<MbCrossPoint>& result, uint32_t from, double tol,
                         const std::vector<MbCrossPoint>& keptOut = {}, const StretchSides& sides = {});
