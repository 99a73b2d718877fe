#pragma once

// A local coordinate system of the plane: origin and two unit axes, with the
// matrices into and out of it kept ready. Conics, cosinusoids, texts and
// annotations are placed by one.
//
// Stream form: six doubles, origin x, y, x axis x, y, y axis x, y. The
// left-handed flag and the matrices are not stored; reading recomputes them.

#include <cmath>

#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_matrix.h"

class reader;
class writer;

class MbPlacement {
public:
    // The world system: origin (0, 0), axes (1, 0) and (0, 1).
    MbPlacement() = default;
    // Origin o; the x axis is ax normalised ((1, 0) for a zero or non-finite
    // ax); ay only chooses the handedness: the y axis is the x axis turned by
    // +90 degrees, or by -90 when ax x ay < 0 (left-handed).
    MbPlacement(const MbCartPoint& o, const MbVector& ax, const MbVector& ay) { Init(o, ax, ay); }
    void Init(const MbCartPoint& o, const MbVector& ax, const MbVector& ay);
    // Origin o, the axes turned counterclockwise by angle (radians).
    static MbPlacement Turned(const MbCartPoint& o, double angle) {
        const double c = std::cos(angle), s = std::sin(angle);
        return MbPlacement(o, MbVector(c, s), MbVector(-s, c));
    }

    const MbCartPoint& GetOrigin() const { return origin_; }
    const MbDirection& GetAxisX() const { return axisX_; }
    const MbDirection& GetAxisY() const { return axisY_; }
    // True when the y axis lies clockwise from the x axis.
    bool IsLeft() const { return left_; }
    // The map from the world into the placement.
    const MbMatrix& WorldToLocal() const { return worldToLocal_; }
    // The map from the placement into the world (rows x axis, y axis, origin).
    const MbMatrix& LocalToWorld() const { return localToWorld_; }

    // Origin as a point, axes by their linear part renormalised; handedness
    // from the mapped axes, y rebuilt perpendicular to x; matrices recomputed.
    void Transform(const MbMatrix& m);
    // Translates the origin.
    void Move(const MbVector& u);
    // Multiplies x coordinates of origin and axes by sx, y coordinates by sy;
    // lx and ly receive the new axis lengths. When either is 0 nothing more
    // happens; otherwise the axes are normalised (not made perpendicular
    // again), the flag flips for sx*sy < 0 and the matrices are recomputed.
    void Scale(double sx, double sy, double& lx, double& ly);

    friend writer& operator<<(writer& out, const MbPlacement& p);
    friend reader& operator>>(reader& in, MbPlacement& p);

private:
    // Flag from the axes, y axis perpendicular to x by the flag.
    void OrthogonaliseY();
    void CalculateMatrices();

    MbCartPoint origin_;
    MbDirection axisX_{1.0, 0.0};
    MbDirection axisY_{0.0, 1.0};
    bool left_ = false;
    MbMatrix worldToLocal_;
    MbMatrix localToWorld_;
};
