#pragma once

// Small builders shared by the contour geometry tests.

#include <initializer_list>
#include <memory>

#include "geometry/contours/contour.h"

namespace contourtest {

// The closed polygon of line segments through the points.
inline std::unique_ptr<MbContour> Polygon(std::initializer_list<MbCartPoint> pts) {
    SArray<MbCartPoint> a(0, 4);
    for (const MbCartPoint& p : pts) a.Add(p);
    auto c = std::make_unique<MbContour>();
    c->Init(a);
    return c;
}

inline MbCartPoint At(const MbCurve2D& c, double t) {
    MbCartPoint p;
    c.PointOn(t, p);
    return p;
}

} // namespace contourtest
