#pragma once

// A weighted point in homogeneous coordinates: x and y hold the Cartesian
// coordinates multiplied by the weight w. Control point of rational curves.

#include "geometry/curves/mb_cart_point.h"

class MbHomogeneous {
public:
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;

    constexpr MbHomogeneous() = default;
    constexpr MbHomogeneous(double ax, double ay, double aw) : x(ax), y(ay), w(aw) {}

    // (w*p.x, w*p.y, w); a zero weight stores the unweighted coordinates.
    void Set(const MbCartPoint& p, double weight) {
        const double f = weight != 0.0 ? weight : 1.0;
        x = f * p.x;
        y = f * p.y;
        w = weight;
    }
    // The Cartesian point again, the weight kept (Set(p, w)). A zero weight
    // keeps the unweighted coordinates, as GetCartPoint reads them, so that
    // transforming such a point does not collapse it to the origin.
    void Set(const MbCartPoint& p) { Set(p, w); }
    // (x/w, y/w), or (x, y) for a zero weight.
    void GetCartPoint(MbCartPoint& p) const;

    void Transform(const MbMatrix& m);
    void Rotate(const MbCartPoint& c, double angle);
    // Moves the stored (weighted) coordinates; w unchanged.
    void Move(const MbVector& u) {
        x += u.x;
        y += u.y;
    }

    MbHomogeneous operator+(const MbHomogeneous& o) const { return {x + o.x, y + o.y, w + o.w}; }
    MbHomogeneous operator-(const MbHomogeneous& o) const { return {x - o.x, y - o.y, w - o.w}; }
    MbHomogeneous operator*(double s) const { return {x * s, y * s, w * s}; }
    MbHomogeneous operator/(double s) const { return {x / s, y / s, w / s}; }
    MbHomogeneous& operator*=(double s) {
        x *= s;
        y *= s;
        w *= s;
        return *this;
    }
    MbHomogeneous& operator/=(double s) {
        x /= s;
        y /= s;
        w /= s;
        return *this;
    }

    friend constexpr bool operator==(const MbHomogeneous&, const MbHomogeneous&) = default;
};
