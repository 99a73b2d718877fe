#pragma once

// Cutting one hatch line through the boundary curves of a hatched region.
//
// The hatch builders call these once per boundary curve into one array and
// sort the points themselves. A boundary that is a contour is cut segment by
// segment, any other curve as one piece. Only crossings are reported, as
// points, in the order found; nothing in the array is sorted or removed.
//
// At the ends of a piece one rule applies: a crossing at a piece's end
// counts for that piece only when the piece, a parameter step of Math::SAG
// in from that end, lies above the hatch line (inside the hatch circle). A
// joint the hatch line passes through is thus reported once, by the piece on
// the upper (inner) side; a closed piece (or one whose ends meet) counts a
// crossing at its seam without that probe.

#include "geometry/curves/mb_cart_point.h"
#include "storage/containers/sarray.h"

class MbCircle;
class MbCurve2D;

// The horizontal hatch line at height y.
void HatchIntersectLine(double y, const MbCurve2D* boundary, SArray<MbCartPoint>& result);
// A circular hatch line; touching points are not crossings.
void HatchIntersectCircle(const MbCircle* circle, const MbCurve2D* boundary, SArray<MbCartPoint>& result);
