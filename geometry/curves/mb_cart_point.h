#pragma once

// Plain value types of the plane: a Cartesian point, a free vector and a unit
// direction. Coordinates are millimetres, angles radians counter-clockwise.
// They have no stream operators of their own: a class that stores one writes
// its two doubles, x then y, in place.
//
// The light arithmetic (differences, sums, scalar products, hypot lengths) has
// no tolerances; the members that compare with a tolerance read the Math
// variables at the moment of the call.

#include <cmath>

class MbMatrix;
class MbVector;
class MbDirection;

// The length of (x, y): the plain square root where the squares can neither
// overflow nor underflow, which is as exact and several times faster;
// std::hypot elsewhere (and for zero, infinite and undefined values).
inline double PlaneLength(double x, double y) {
    const double s = x * x + y * y;
    if (s > 1e-290 && s < 1e290) return std::sqrt(s);
    return std::hypot(x, y);
}

class MbCartPoint {
public:
    double x = 0.0;
    double y = 0.0;

    constexpr MbCartPoint() = default;
    constexpr MbCartPoint(double ax, double ay) : x(ax), y(ay) {}

    void Init(double ax, double ay) {
        x = ax;
        y = ay;
    }

    // this = p + t*u
    void Set(const MbCartPoint& p, const MbVector& u, double t);
    // this = p + s*a + t*b
    void Set(const MbCartPoint& p, const MbVector& a, double s, const MbVector& b, double t);

    // this += the sum of factor * vector over the pairs
    void Add(const MbVector& u, double s);
    void Add(const MbVector& u1, double s1, const MbVector& u2, double s2);
    void Add(const MbVector& u1, double s1, const MbVector& u2, double s2, const MbVector& u3, double s3);
    void Add(const MbVector& u1, double s1, const MbVector& u2, double s2, const MbVector& u3, double s3,
             const MbVector& u4, double s4);

    // Row-vector convention: x' = x*m00 + y*m10 + m20, y' = x*m01 + y*m11 + m21.
    // Always applied, also for an identity matrix.
    void Transform(const MbMatrix& m);
    void Move(double dx, double dy) {
        x += dx;
        y += dy;
    }
    void Move(const MbVector& u);

    // Moves the point by d towards p; when p is within LengthEps, x += d.
    void MoveAlongLine(const MbCartPoint& p, double d);
    // Puts the point at distance d from p on the ray from p through the point;
    // when the two are within LengthEps, x += d.
    void MoveUntilDist(const MbCartPoint& p, double d);

    // Rotation about c by the angle whose cosine and sine are d.x and d.y.
    // Rotating a point about itself (the same object) does nothing.
    void Rotate(const MbCartPoint& c, const MbDirection& d);
    // Rotation about the origin.
    void Rotate(const MbDirection& d);

    double DistanceToPoint(const MbCartPoint& p) const { return PlaneLength(x - p.x, y - p.y); }
    double DistanceToLineSeg(const MbCartPoint& p1, const MbCartPoint& p2) const;
    // Mirror image in the line through p1 and p2; through p1 when the two
    // coincide within LengthEps.
    MbCartPoint Mirrow(const MbCartPoint& p1, const MbCartPoint& p2) const;
    // Position relative to the directed segment p1 -> p2:
    // 0 left, 1 right, 3 behind the start or on a degenerate axis,
    // 2 beyond the end, 5 at p1, 6 at p2, 4 between the ends.
    int Classify(const MbCartPoint& p1, const MbCartPoint& p2) const;

    // Equal within a tolerance in both coordinates.
    bool IsSame(const MbCartPoint& p, double eps) const {
        return std::fabs(x - p.x) < eps && std::fabs(y - p.y) < eps;
    }

    MbCartPoint& operator+=(const MbVector& u);
    MbCartPoint& operator-=(const MbVector& u);
    MbCartPoint& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    MbCartPoint& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }

    friend constexpr bool operator==(const MbCartPoint&, const MbCartPoint&) = default;
};

class MbVector {
public:
    double x = 0.0;
    double y = 0.0;

    constexpr MbVector() = default;
    constexpr MbVector(double ax, double ay) : x(ax), y(ay) {}
    // The vector from p1 to p2.
    constexpr MbVector(const MbCartPoint& p1, const MbCartPoint& p2) : x(p2.x - p1.x), y(p2.y - p1.y) {}
    constexpr explicit MbVector(const MbCartPoint& p) : x(p.x), y(p.y) {}
    constexpr explicit MbVector(const MbDirection& d);

    void Init(double ax, double ay) {
        x = ax;
        y = ay;
    }

    double Length() const { return PlaneLength(x, y); }
    double Length2() const { return x * x + y * y; }
    double Dot(const MbVector& v) const { return x * v.x + y * v.y; }
    // z component of this x v: positive when v lies counter-clockwise.
    double Cross(const MbVector& v) const { return x * v.y - y * v.x; }

    // Divides by the length when the length is not exactly 0.
    void Normalize();
    // Turned by +90 degrees.
    MbVector Perpendicular() const { return {-y, x}; }
    void Invert() {
        x = -x;
        y = -y;
    }

    // Angle in [0, 2*pi): 0 for the zero vector.
    double DirectionAngle() const;
    void Rotate(const MbDirection& d);
    void Rotate(double angle);
    // Linear part only; nothing for a matrix that MbMatrix::IsSingle calls identity.
    void Transform(const MbMatrix& m);

    MbVector operator-() const { return {-x, -y}; }
    MbVector& operator+=(const MbVector& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    MbVector& operator-=(const MbVector& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    MbVector& operator*=(double s) {
        x *= s;
        y *= s;
        return *this;
    }
    MbVector& operator/=(double s) {
        x /= s;
        y /= s;
        return *this;
    }

    friend constexpr bool operator==(const MbVector&, const MbVector&) = default;
};

// A unit direction: x and y are the cosine and sine. (1, 0) stands for an
// undefined direction.
class MbDirection {
public:
    double x = 1.0;
    double y = 0.0;

    constexpr MbDirection() = default;
    // The components as given, not normalised.
    constexpr MbDirection(double ax, double ay) : x(ax), y(ay) {}
    // The direction of an angle.
    explicit MbDirection(double angle) : x(std::cos(angle)), y(std::sin(angle)) {}
    // The vector normalised; (1, 0) for the zero vector.
    explicit MbDirection(const MbVector& v);
    // Calculate(p1, p2).
    MbDirection(const MbCartPoint& p1, const MbCartPoint& p2) { Calculate(p1, p2); }

    // The unit direction from p1 to p2 when they lie more than LengthEps apart,
    // otherwise (1, 0).
    void Calculate(const MbCartPoint& p1, const MbCartPoint& p2);
    double DirectionAngle() const;
    // Turned by the angle; not renormalised.
    void Rotate(double angle);
    void Rotate(const MbDirection& d);
    // Linear part, then division by the new length when it is not exactly 0;
    // nothing for an identity matrix.
    void Transform(const MbMatrix& m);
    MbDirection Perpendicular() const { return {-y, x}; }

    MbDirection operator-() const { return {-x, -y}; }
    friend constexpr bool operator==(const MbDirection&, const MbDirection&) = default;
};

constexpr MbVector::MbVector(const MbDirection& d) : x(d.x), y(d.y) {}

// Point and vector arithmetic.
constexpr MbVector operator-(const MbCartPoint& a, const MbCartPoint& b) { return {a.x - b.x, a.y - b.y}; }
constexpr MbCartPoint operator+(const MbCartPoint& p, const MbVector& u) { return {p.x + u.x, p.y + u.y}; }
constexpr MbCartPoint operator-(const MbCartPoint& p, const MbVector& u) { return {p.x - u.x, p.y - u.y}; }
// Affine combinations of points (midpoints, weighted sums) are common enough
// in the curve code to have operators of their own.
constexpr MbCartPoint operator+(const MbCartPoint& a, const MbCartPoint& b) { return {a.x + b.x, a.y + b.y}; }
constexpr MbCartPoint operator*(const MbCartPoint& p, double s) { return {p.x * s, p.y * s}; }
constexpr MbCartPoint operator*(double s, const MbCartPoint& p) { return {p.x * s, p.y * s}; }
constexpr MbCartPoint operator/(const MbCartPoint& p, double s) { return {p.x / s, p.y / s}; }

constexpr MbVector operator+(const MbVector& a, const MbVector& b) { return {a.x + b.x, a.y + b.y}; }
constexpr MbVector operator-(const MbVector& a, const MbVector& b) { return {a.x - b.x, a.y - b.y}; }
constexpr MbVector operator*(const MbVector& u, double s) { return {u.x * s, u.y * s}; }
constexpr MbVector operator*(double s, const MbVector& u) { return {u.x * s, u.y * s}; }
constexpr MbVector operator/(const MbVector& u, double s) { return {u.x / s, u.y / s}; }
constexpr MbVector operator*(const MbDirection& d, double s) { return {d.x * s, d.y * s}; }
constexpr MbVector operator*(double s, const MbDirection& d) { return {d.x * s, d.y * s}; }
constexpr MbCartPoint operator+(const MbCartPoint& p, const MbDirection& d) { return {p.x + d.x, p.y + d.y}; }

inline MbCartPoint& MbCartPoint::operator+=(const MbVector& u) {
    x += u.x;
    y += u.y;
    return *this;
}
inline MbCartPoint& MbCartPoint::operator-=(const MbVector& u) {
    x -= u.x;
    y -= u.y;
    return *this;
}
inline void MbCartPoint::Move(const MbVector& u) {
    x += u.x;
    y += u.y;
}

// Signed angle from a to b in radians, positive counter-clockwise; 0 when
// either is shorter than LengthEps, pi for opposite vectors.
double Angle2Vectors(const MbVector& a, const MbVector& b);
