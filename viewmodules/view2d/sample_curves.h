#pragma once
// The curve objects that the sample maker puts into drawings: segments, arcs,
// circles, regular polygons, rectangles with rounded corners and splines,
// each a new drawing object of the geometric kind in model coordinates,
// owned by the caller until it is added to a view.
// They are the drawing library's geometric objects in the main line style of
// the style bank.
#include "drawing/model/view_obj.h"
#include <initializer_list>

#include "geometry/curves/mb_cart_point.h"

// A segment from a to b.
MdViewObj* NewSampleSegment(const MbCartPoint& a, const MbCartPoint& b);
// An arc about the centre, counter-clockwise from the start to the end
// angle (degrees).
MdViewObj* NewSampleArc(const MbCartPoint& centre, double radius, double startDegrees, double endDegrees);
// A full circle.
MdViewObj* NewSampleCircle(const MbCartPoint& centre, double radius);
// A regular polygon of the sides about the centre, its first vertex towards
// the point.
MdViewObj* NewSamplePolygon(int sides, const MbCartPoint& centre, double radius, const MbCartPoint& towards);
// An axis-parallel rectangle from the corner, its corners rounded by the
// radius.
MdViewObj* NewSampleRoundedRectangle(const MbCartPoint& corner, double width, double height, double radius);
// A cubic spline through the control points.
MdViewObj* NewSampleSpline(std::initializer_list<MbCartPoint> controlPoints);
// An embedded raster picture (a colour gradient with a dark frame) with its
// lower left corner at `corner` on the sheet, `width` millimetres wide, or
// null when it cannot be made. An annotation object.
MdViewObj* NewSamplePicture(const MbCartPoint& corner, double width);
