#pragma once

// Building blocks of an envelope contour: the boundary of the region among a
// set of curves that holds a given point. The first piece runs on the curve
// nearest the point between the cross points on either side of the point's
// foot, with the point on its right; choosing the next curves and closing
// the contour are up to the caller. The curves are never owned here.

#include "geometry/curves/curve_2d.h"
#include "storage/containers/list.h"

class MbContour;

// The curve nearest to point (the first of equals); null for an empty list.
MbCurve2D* FindNearestCurve(List<MbCurve2D>& curves, MbCartPoint& point);
// Appends the crossings of curve with every other curve from the iterator's
// position on (the iterator does not move); with withSelf also the curve's
// self-crossings, each twice: as found and with the two parameters exchanged.
void IntersectWithAll(MbCurve2D* curve, LIterator<MbCurve2D>& others, SArray<MbCrossPoint>& result,
                      bool withSelf);
// before / after receive the nearest cross points below / above t (by t1)
// with every point tied with them. On a closed curve the points are shifted
// in place so that the smallest t1 is 0, and the points at the start get a
// copy at the end of the range.
void SortCrossPoints(double t, MbCurve2D* curve, SArray<MbCrossPoint>& points, SArray<MbCrossPoint>& before,
                     SArray<MbCrossPoint>& after);
// Removes the points at t unless every point lies there.
void RemoveEquPoints(double t, SArray<MbCrossPoint>& points);
// Puts the first piece of the envelope on curve into contour; next receives
// the cross points at the piece's far end. False, with nothing added, when
// the point's foot lies on a cross point or an open curve has no cross point
// on one side of it.
bool BeginEnvelopeContour(MbCartPoint& point, MbCurve2D* curve, SArray<MbCrossPoint>& crossPoints,
                          MbContour& contour, SArray<MbCrossPoint>& next);
