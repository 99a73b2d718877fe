#include "geometry/curves/construction.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/line.h"
#include "geometry/curves/math_tolerances.h"

int CircleCentre3Points(const MbCartPoint& p1, const MbCartPoint& p2, const MbCartPoint& p3,
                        MbCartPoint& centre) {
    const double eps = Math::LengthEps;
    if (p1.IsSame(p2, eps) || p1.IsSame(p3, eps) || p2.IsSame(p3, eps)) return 0;
    if (MbLine(p1, p2).DistanceToPoint(p3) < eps) return 0; // collinear
    // The perpendicular bisectors of p1 p2 and of p2 p3 meet at the centre.
    const MbCartPoint m1 = (p1 + p2) * 0.5, m2 = (p2 + p3) * 0.5;
    const MbDirection d1(p1, p2), d2(p2, p3);
    const MbVector b1(-d1.y, d1.x), b2(-d2.y, d2.x);
    const double det = b1.y * b2.x - b1.x * b2.y;
    if (det == 0.0 || !std::isfinite(det)) return 0;
    const double s = ((m2.y - m1.y) * b1.x - (m2.x - m1.x) * b1.y) / det;
    const MbCartPoint c = m2 + b2 * s;
    if (!std::isfinite(c.x) || !std::isfinite(c.y)) return 0;
    centre = c;
    return 1;
}

MbCurve2D* CreateTrimmedCurve(MbCurve2D* curve, double t1, double t2, int sense) {
    return curve ? curve->Trimmed(t1, t2, sense) : nullptr;
}

int CanonicConicToEllipse(double A, double B, double C, double D, double E, double F, double& a, double& b,
                          MbCartPoint& centre, double& angle) {
    const double m =
        std::max({std::fabs(A), std::fabs(B), std::fabs(C), std::fabs(D), std::fabs(E), std::fabs(F)});
    if (!(m > 0.0) || !std::isfinite(m)) return 0; // no equation at all
    const double eps = m * 1e-10;
    // The determinant of the conic's 3x3 matrix, that of its quadratic part and
    // the trace of the quadratic part.
    const double big = A * C * F + B * D * E / 4.0 - C * D * D / 4.0 - A * E * E / 4.0 - F * B * B / 4.0;
    const double delta = A * C - B * B / 4.0;
    const double s = A + C;
    if (std::fabs(big) < eps * eps * eps) return 0;
    if (delta <= eps * eps) return 2;
    if (big * s > -eps * eps * eps * eps) return 0;
    double g = s * s / 4.0 - delta;
    if (g < -eps) return 0;
    if (g < eps) g = 0.0;
    const double r = std::sqrt(g);
    const double l1 = s / 2.0 + r, l2 = s / 2.0 - r; // eigenvalues of the quadratic part
    a = std::sqrt(-big / delta / l2);
    b = std::sqrt(-big / delta / l1);
    // Axes along the coordinate axes only when both A = C and B = 0: with
    // A = C alone the ellipse may lie at 45 degrees.
    angle = std::fabs(A - C) > eps || std::fabs(B) > eps ? 0.5 * std::atan2(-B, -(A - C)) : 0.0;
    centre = MbCartPoint((B * E / 4.0 - C * D / 2.0) / delta, (B * D / 4.0 - A * E / 2.0) / delta);
    return 1;
}
