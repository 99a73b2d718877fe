#pragma once
// The curve objects that the sample maker puts into drawings: segments, arcs
// and circles, each a new drawing object of the geometric kind in model
// coordinates, owned by the caller until it is added to a view.
// They are the drawing library's geometric segment, arc and circle objects
// in the main line style of the style bank.
#include "drawing/model/view_obj.h"
#include "geometry/curves/mb_cart_point.h"

// A segment from a to b.
MdViewObj* NewSampleSegment(const MbCartPoint& a, const MbCartPoint& b);
// An arc about the centre, counter-clockwise from the start to the end
// angle (degrees).
MdViewObj* NewSampleArc(const MbCartPoint& centre, double radius, double startDegrees, double endDegrees);
// A full circle.
MdViewObj* NewSampleCircle(const MbCartPoint& centre, double radius);
// An embedded raster picture (a colour gradient with a dark frame) with its
// lower left corner at `corner` on the sheet, `width` millimetres wide, or
// null when it cannot be made. An annotation object.
MdViewObj* NewSamplePicture(const MbCartPoint& corner, double width);
