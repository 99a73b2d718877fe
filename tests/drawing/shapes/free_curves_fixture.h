#pragma once
// Kernel curves and helpers of the spline, polyline, contour, polygon and
// offset tests.
#include <cmath>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/curves/line_seg.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/drawing/shapes/round_fixture.h"

namespace free_test {

// A new NURBS curve of order k through the points with the weights and
// knots given.
inline MbNurbs* Nurbs(int k, std::initializer_list<MbCartPoint> points, std::initializer_list<double> weights,
                      std::initializer_list<double> knots) {
    SArray<MbCartPoint> p;
    for (const MbCartPoint& q : points) p.Add(q);
    SArray<double> w, t;
    for (double v : weights) w.Add(v);
    for (double v : knots) t.Add(v);
    auto* n = new MbNurbs();
    n->Init(k, false, p, w, t, ncf_Free);
    return n;
}

// The quarter circle (1, 0) .. (0, 1) about the origin.
inline MbNurbs* QuarterCircle() {
    return Nurbs(3, {{1, 0}, {1, 1}, {0, 1}}, {1, std::sqrt(0.5), 1}, {0, 0, 0, 1, 1, 1});
}

// A cubic NURBS curve of six control points.
inline MbNurbs* SixPoints() {
    SArray<MbCartPoint> p;
    for (int i = 0; i < 6; ++i) p.Add(MbCartPoint(i, i % 2));
    return new MbNurbs(4, p, false);
}

inline SArray<MbCartPoint> Points(std::initializer_list<MbCartPoint> points) {
    SArray<MbCartPoint> p;
    for (const MbCartPoint& q : points) p.Add(q);
    return p;
}

// The counter-clockwise square of the side from the origin.
inline MbPolyline Square(double side) {
    return MbPolyline(Points({{0, 0}, {side, 0}, {side, side}, {0, side}}), true);
}

// A closed contour of line segments through the points.
inline MbContour* ContourThrough(std::initializer_list<MbCartPoint> points) {
    auto* c = new MbContour();
    c->Init(Points(points));
    return c;
}

// Appends the bytes of an object pointer to the object.
inline void PutPointer(std::vector<uint8_t>& b, const TapeBase* obj) {
    const auto bytes = model_test::Bytes([&](writer& out) { out.writeObjectPointer(obj); });
    b.insert(b.end(), bytes.begin(), bytes.end());
}

inline void ExpectNear(const MbCartPoint& p, double x, double y, double eps = 1e-7) {
    EXPECT_NEAR(p.x, x, eps);
    EXPECT_NEAR(p.y, y, eps);
}

} // namespace free_test
