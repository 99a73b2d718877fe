#pragma once
// The curve objects that the sample maker puts into drawings: segments, arcs
// and circles, each a new drawing object of the geometric kind in model
// coordinates, owned by the caller until it is added to a view.
//
// sample_curves.cpp makes them. Until the line-segment, arc and circle
// objects of the drawing library exist, it makes them as polylines of its
// own object class "MdStandInCurve", which draws itself through the drawing
// tool; once those classes exist, only sample_curves.cpp changes.
#include "drawing/model/view_obj.h"
#include "geometry/curves/mb_cart_point.h"

// A segment from a to b.
MdViewObj* NewSampleSegment(const MbCartPoint& a, const MbCartPoint& b);
// An arc about the centre, counter-clockwise from the start to the end
// angle (degrees).
MdViewObj* NewSampleArc(const MbCartPoint& centre, double radius, double startDegrees, double endDegrees);
// A full circle.
MdViewObj* NewSampleCircle(const MbCartPoint& centre, double radius);
