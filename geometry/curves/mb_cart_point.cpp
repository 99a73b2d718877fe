/*
 * Moves, turns, maps and measures points, vectors and unit directions in the plane. Positions take
 * the whole matrix, while vectors and directions take only its linear part, so a translation
 * leaves them alone. Directions are turned as cosine and sine pairs, and their angle and matrix
 * work goes through the vector code. Tests for coinciding points read the tolerance on each call,
 * so a changed Math::LengthEps alters which branch is taken.
 */
#include "geometry/curves/mb_cart_point.h"

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"

// --- MbCartPoint -----------------------------------------------------------

void MbCartPoint::Set(const MbCartPoint& p, const MbVector& u, double t) {
    // p may be this same point: each line reads only its own coordinate of p, so writing x first
    // does not disturb y.
    x = p.x + t * u.x;
    y = p.y + t * u.y;
}

void MbCartPoint::Set(const MbCartPoint& p, const MbVector& a, double s, const MbVector& b, double t) {
    x = p.x + s * a.x + t * b.x;
    y = p.y + s * a.y + t * b.y;
}

void MbCartPoint::Add(const MbVector& u, double s) {
    x += s * u.x;
    y += s * u.y;
}

void MbCartPoint::Add(const MbVector& u1, double s1, const MbVector& u2, double s2) {
    x += s1 * u1.x + s2 * u2.x;
    y += s1 * u1.y + s2 * u2.y;
}

void MbCartPoint::Add(const MbVector& u1, double s1, const MbVector& u2, double s2, const MbVector& u3,
                      double s3) {
    x += s1 * u1.x + s2 * u2.x + s3 * u3.x;
    y += s1 * u1.y + s2 * u2.y + s3 * u3.y;
}

void MbCartPoint::Add(const MbVector& u1, double s1, const MbVector& u2, double s2, const MbVector& u3,
                      double s3, const MbVector& u4, double s4) {
    x += s1 * u1.x + s2 * u2.x + s3 * u3.x + s4 * u4.x;
    y += s1 * u1.y + s2 * u2.y + s3 * u3.y + s4 * u4.y;
}

void MbCartPoint::Transform(const MbMatrix& m) {
    // Both results are formed before either is stored, because ny still needs the old x.
    const double nx = x * m.El(0, 0) + y * m.El(1, 0) + m.El(2, 0);
    const double ny = x * m.El(0, 1) + y * m.El(1, 1) + m.El(2, 1);
    x = nx;
    y = ny;
}

void MbCartPoint::MoveAlongLine(const MbCartPoint& p, double d) {
    const MbVector u = p - *this;
    const double len = u.Length();
    // The factor d / len is not limited: from (0, 0) towards (3, 4) with d = 10 it is 2, giving
    // (6, 8), beyond p. A negative d moves away from p.
    if (len > Math::LengthEps)
        *this += u * (d / len);
    else
        x += d;
}

void MbCartPoint::MoveUntilDist(const MbCartPoint& p, double d) {
    const MbVector u = *this - p;
    const double len = u.Length();
    if (len > Math::LengthEps)
        *this = p + u * (d / len);
    else
        x += d;
}

void MbCartPoint::Rotate(const MbCartPoint& c, const MbDirection& d) {
    if (&c == this) return;
    const double ux = x - c.x;
    const double uy = y - c.y;
    x = c.x + ux * d.x - uy * d.y;
    y = c.y + ux * d.y + uy * d.x;
}

void MbCartPoint::Rotate(const MbDirection& d) {
    const double nx = x * d.x - y * d.y;
    const double ny = x * d.y + y * d.x;
    x = nx;
    y = ny;
}

double MbCartPoint::DistanceToLineSeg(const MbCartPoint& p1, const MbCartPoint& p2) const {
    if (std::fabs(p1.x - p2.x) < Math::LengthEps && std::fabs(p1.y - p2.y) < Math::LengthEps)
        return DistanceToPoint(p1);
    const MbVector d = p2 - p1;
    const MbVector w = *this - p1;
    // t is the foot of the perpendicular as a fraction of the segment; the early return above
    // keeps the divisor from being zero. For (0, 0) to (10, 0) and the point (4, 3), t = 40 / 100
    // = 0.4 and the distance is 30 / 10 = 3.
    const double t = d.Dot(w) / d.Length2();
    // The segment is widened by 2^-23 of its length at each end, so that points
    // just past an end still measure to the line.
    if (t > -Math::FloatEps && t < 1.0 + Math::FloatEps) return std::fabs(d.x * w.y - w.x * d.y) / d.Length();
    return t >= 0.0 ? DistanceToPoint(p2) : DistanceToPoint(p1);
}

MbCartPoint MbCartPoint::Mirrow(const MbCartPoint& p1, const MbCartPoint& p2) const {
    const MbVector a = p2 - p1;
    const double len = a.Length();
    if (len < Math::LengthEps) return {2.0 * p1.x - x, 2.0 * p1.y - y};
    const MbVector u = a / len;
    // Twice the signed distance from the line, positive on the left.
    const double s = 2.0 * ((y - p1.y) * u.x - u.y * (x - p1.x));
    // (u.y, -u.x) is the right-hand normal, so a point on the left crosses over. With the x axis
    // as the line, (3, 2) gives s = 4 and lands on (3, -2).
    return {x + u.y * s, y - u.x * s};
}

int MbCartPoint::Classify(const MbCartPoint& p1, const MbCartPoint& p2) const {
    const double eps = Math::LengthEps;
    const MbVector a = p2 - p1;
    const MbVector b = *this - p1;
    // s is a cross product, the distance from the line times the length of a, so the same eps
    // means a narrower band for a longer segment.
    const double s = a.x * b.y - b.x * a.y;
    if (s > eps) return 0;
    if (s < -eps) return 1;
    // On the line. A component product below eps, not only a negative one,
    // counts as "behind": a point on an axis-parallel segment answers 3. The
    // callers are built against exactly these answers, so the test stays.
    if (a.x * b.x < eps || a.y * b.y < eps) return 3;
    // This test precedes the end point tests, so a point even slightly farther from p1 than p2 is
    // answers 2, not 6.
    if (b.Length() > a.Length()) return 2;
    if (IsSame(p1, eps)) return 5;
    if (IsSame(p2, eps)) return 6;
    return 4;
}

// --- MbVector --------------------------------------------------------------

void MbVector::Normalize() {
    const double len = Length();
    if (len != 0.0) {
        x /= len;
        y /= len;
    }
}

double MbVector::DirectionAngle() const {
    if (x == 0.0 && y == 0.0) return 0.0;
    const double a = std::atan2(y, x);
    // atan2 gives negative angles below the x axis; a full turn is added, so (0, -1) gives 3*pi/2
    // instead of -pi/2.
    return a < 0.0 ? a + Math::PI2 : a;
}

void MbVector::Rotate(const MbDirection& d) {
    const double nx = x * d.x - y * d.y;
    const double ny = x * d.y + y * d.x;
    x = nx;
    y = ny;
}

void MbVector::Rotate(double angle) { Rotate(MbDirection(angle)); }

void MbVector::Transform(const MbMatrix& m) {
    if (m.IsSingle()) return;
    const double nx = x * m.El(0, 0) + y * m.El(1, 0);
    const double ny = x * m.El(0, 1) + y * m.El(1, 1);
    x = nx;
    y = ny;
}

// --- MbDirection -----------------------------------------------------------

MbDirection::MbDirection(const MbVector& v) {
    const double len = v.Length();
    // For a zero, infinite or undefined length the member defaults (1, 0) stay in place.
    if (len > 0.0 && std::isfinite(len)) {
        x = v.x / len;
        y = v.y / len;
    }
}

void MbDirection::Calculate(const MbCartPoint& p1, const MbCartPoint& p2) {
    const MbVector d = p2 - p1;
    const double len = d.Length();
    if (len > Math::LengthEps) {
        x = d.x / len;
        y = d.y / len;
    } else {
        // Written out because the object may already hold an earlier direction.
        x = 1.0;
        y = 0.0;
    }
}

double MbDirection::DirectionAngle() const { return MbVector(*this).DirectionAngle(); }

void MbDirection::Rotate(double angle) {
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double nx = x * c - y * s;
    const double ny = x * s + y * c;
    x = nx;
    y = ny;
}

void MbDirection::Rotate(const MbDirection& d) {
    // The cosine and sine of the sum of the two angles: (0, 1) turned by (0, 1) becomes (-1, 0).
    const double nx = x * d.x - y * d.y;
    const double ny = x * d.y + y * d.x;
    x = nx;
    y = ny;
}

void MbDirection::Transform(const MbMatrix& m) {
    if (m.IsSingle()) return;
    MbVector v(x, y);
    v.Transform(m);
    // Scaling in the matrix changes the length, so the result is brought back to unit length.
    v.Normalize();
    x = v.x;
    y = v.y;
}

// --- free functions --------------------------------------------------------

double Angle2Vectors(const MbVector& a, const MbVector& b) {
    const double la = a.Length();
    const double lb = b.Length();
    if (la < Math::LengthEps || lb < Math::LengthEps) return 0.0;
    // Half-angle formula of the triangle with sides la, lb, lc: stable for
    // small and for nearly straight angles, unlike acos of the dot product.
    const double lc = (b - a).Length();
    // s is half the perimeter and c = (la + lb - lc) / 2, which shrinks to 0 as the vectors become
    // opposite; the division by c is then avoided and pi returned. For (1, 0) and (0, 1), c is
    // about 0.293, the arctangent is taken of 1, and the angle is pi/2.
    const double s = (la + lb + lc) / 2.0;
    const double c = s - lc;
    if (c > Math::LengthEps) {
        // fabs keeps rounding from putting a negative value under the root when the triangle is
        // nearly flat.
        const double angle = 2.0 * std::atan(std::sqrt(c * std::fabs((s - la) * (s - lb)) / s) / c);
        return a.Cross(b) > 0.0 ? angle : -angle;
    }
    return Math::PI2 / 2.0;
}
