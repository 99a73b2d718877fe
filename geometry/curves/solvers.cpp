/*
 * Solves polynomial, nonlinear and linear equations numerically. The polynomial solvers go from
 * degree four down to one, passing to the lower degree when the leading coefficient vanishes, and
 * return the number of roots written. The iterative solvers call the caller's function with its
 * data pointer and return a status in which 0 is failure. For linear systems GaussFac must run
 * before GaussSlv on the same arrays, while GaussEquation and GaussSeidel each do the whole job.
 * No state is kept between calls.
 */
#include "geometry/curves/solvers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <numbers>

#include "geometry/curves/math_tolerances.h"

namespace {

// 2^-52: the double epsilon (Math::FloatEps is the float one).
constexpr double kDoubleEps = 2.220446049250313e-16;
// The smallest normal float.
constexpr double kFloatMin = 1.1754943508222875e-38;

// Refines a root of a monic polynomial (coefficients after the leading 1,
// highest first) by at most 32 Newton steps.
void Polish(double& x, const double* coef, int degree) {
    for (int step = 0; step < 32; ++step) {
        double f = 1.0;
        double df = 0.0;
        // Horner's scheme for value and slope together; df must be updated first, since it needs
        // the old f. For x^2 - 2 at 1.5 this gives f = 0.25 and df = 3, so the next x is about
        // 1.41667.
        for (int i = 0; i < degree; ++i) {
            df = df * x + f;
            f = f * x + coef[i];
        }
        // A flat slope, as at a multiple root, ends the refinement, because dividing by it would
        // throw x far away.
        if (std::fabs(f) <= 1e-12 || std::fabs(df) <= 1e-12) return;
        x -= f / df;
    }
}

// Rounding can push a ratio just past 1, where acos and asin would return NaN.
double Clamp1(double v) { return std::max(-1.0, std::min(1.0, v)); }

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

} // namespace

double NRoot(int n, double x) {
    // The logarithm below has no finite value at zero, so tiny arguments are answered directly.
    if (std::fabs(x) < 1e-100) return 0.0;
    const double r = std::exp(std::log(std::fabs(x)) / n);
    // The logarithm works on |x| and the sign is put back here: NRoot(3, -8) gives about -2.
    return x >= 0.0 ? r : -r;
}

double Factorial(int n) {
    // 171! is beyond double: no need to loop further (n may come from a file).
    if (n > 170) return std::numeric_limits<double>::infinity();
    double r = 1.0;
    // For n of 1 or less the loop does not run and the result is 1.
    for (int i = 2; i <= n; ++i) r *= i;
    return r;
}

double NDegree(int n, double x) {
    // Tested before x, so a zero x to the power 0 gives 1.
    if (n == 0) return 1.0;
    if (std::fabs(x) < 1e-10) return 0.0;
    const double r = std::exp(std::log(std::fabs(x)) * n);
    // The power is taken of |x|, so an odd n has to restore the sign: (-2)^3 is computed as 8 and
    // returned as -8. Comparing with != 0 also covers negative odd n, whose remainder is -1.
    return (x < 0.0 && n % 2 != 0) ? -r : r;
}

void NormalizeAngle(double& angle) {
    // Angles come from files: an infinite or NaN one would never fold.
    if (!std::isfinite(angle)) {
        angle = 0.0;
        return;
    }
    const double turn = Math::PI2;
    // Angles within AngleEps of 0 or of a full turn all become exactly 0, so noise around the seam
    // does not flip between the two ends. Others are folded by whole turns: -pi/2 becomes 3pi/2.
    if (std::fabs(angle) < Math::AngleEps || std::fabs(angle - turn) < Math::AngleEps) {
        angle = 0.0;
        return;
    }
    // Far angles are brought within one turn at once; a step of 2*pi would not
    // even change an angle of 1e17. Within a few turns the steps below give
    // the same results as ever.
    if (std::fabs(angle) > 16.0 * turn) angle = std::fmod(angle, turn);
    while (angle > turn) angle -= turn;
    while (angle < 0.0) angle += turn;
}

int QuadraticEquation(double a, double b, double c, double& x1, double& x2, double eps) {
    if (std::fabs(a) < eps) {
        // With a and b both negligible no root is reported, whatever c is, and x1 and x2 are left
        // as they were.
        if (std::fabs(b) < eps) return 0;
        x1 = x2 = -c / b;
        return 1;
    }
    const double d = b * b - 4.0 * a * c;
    const double m = std::max({std::fabs(a), std::fabs(b), std::fabs(c)});
    // The tolerance grows with the largest coefficient, because the rounding error of the
    // discriminant does too.
    const double tol = 2.0 * m * eps;
    const double h = 1.0 / (2.0 * a);
    // For x^2 - 3x + 2, d = 1 and h = 0.5 give x1 = 2 and x2 = 1. Roots closer than eps are merged
    // into their mean and counted once.
    if (d > std::min(tol, eps)) {
        const double s = std::sqrt(d);
        x1 = (-b + s) * h;
        x2 = (-b - s) * h;
        if (std::fabs(x1 - x2) < eps) {
            x1 = x2 = (x1 + x2) / 2.0;
            return 1;
        }
        return 2;
    }
    // A discriminant slightly below zero is taken as rounding noise, so a double root is still
    // found.
    if (std::fabs(d) < std::max(tol, eps)) {
        x1 = x2 = -b * h;
        return 1;
    }
    return 0;
}

int QubicEquation(double a, double b, double c, double d, double* roots, double e) {
    // The caller's array needs room for three roots. Without a cubic term only the first two
    // places can be filled.
    if (std::fabs(a) < e) return QuadraticEquation(b, c, d, roots[0], roots[1], e);

    const double A = b / a, B = c / a, C = d / a;
    // Without a constant term x factors out, leaving x^2 + A x + B. This path returns before the
    // merging and polishing below.
    if (std::fabs(C) < 2.0 * e) {
        roots[0] = 0.0;
        return 1 + QuadraticEquation(1.0, A, B, roots[1], roots[2], e);
    }

    // x = y - s gives the depressed cubic y^3 + p*y + q = 0.
    const double s = A / 3.0;
    const double p = B - s * A;
    const double q = (2.0 * s * s - B) * s + C;
    // Only y^3 = -q is left, which has one real root: q = -8 gives y = 2.
    if (std::fabs(p) < 2.0 * e) {
        roots[0] = NRoot(3, -q) - s;
        return 1;
    }

    double y[3] = {0.0, 0.0, 0.0};
    int n = 0;
    // Here y factors out, leaving y^2 = -p, which adds two real roots only for negative p.
    if (std::fabs(q) < 3.0 * e) {
        y[0] = 0.0;
        n = 1;
        if (p < 0.0) {
            y[1] = std::sqrt(-p);
            y[2] = -std::sqrt(-p);
            n = 3;
        }
    } else {
        const double r = p / 3.0;
        const double h = q / 2.0;
        // The sign of D decides the form: negative means three real roots, positive one. Values
        // near zero are snapped to 0 so that rounding does not hide a repeated root.
        double D = h * h + r * r * r;
        if (std::fabs(D) < 6.0 * e) D = 0.0;
        const double k = 2.0 * std::sqrt(std::fabs(r));
        const double w = std::sqrt(std::fabs(r * r * r));
        if (D < 0.0) {
            // Three real roots: trigonometric form.
            if (std::fabs(w) >= 3.0 * e) {
                // Substituting y = k cos(phi) turns the cubic into cos(3 phi) = -h / w. For p = -7
                // and q = 6, k is about 3.055 and phi about 0.857, which gives y = 2, 1 and -3.
                double phi = std::acos(Clamp1(-h / w)) / 3.0;
                y[0] = k * std::cos(phi);
                if (std::fabs(y[0] * y[0] * y[0] + p * y[0] + q) > 1e-6) phi = -phi;
                y[1] = -k * std::cos(phi + std::numbers::pi / 3.0);
                y[2] = -k * std::cos(phi - std::numbers::pi / 3.0);
                n = 3;
            }
        } else if (p > 0.0) {
            if (std::fabs(h) >= 3.0 * e) {
                // For positive p the cubic has one real root, found by a tangent substitution.
                // With p = 3 and q = -4, w = 1, h = -2 and k = 2; phi is about -1.107, its
                // cotangent -0.5, and y = 1.
                const double psi = std::atan(w / h) / 2.0;
                if (std::fabs(std::cos(psi)) >= 1e-10) {
                    const double phi = 2.0 * std::atan(NRoot(3, std::tan(psi)));
                    if (std::fabs(std::sin(phi)) >= 1e-10) {
                        y[0] = -k * std::cos(phi) / std::sin(phi);
                        n = 1;
                    }
                }
            }
        } else {
            // Here p is negative and D is not. With p = -3 and q = 2, w / h = 1, so psi and phi
            // are both pi/4 and y = -2. The clamp matters because a D snapped to 0 may leave w
            // slightly above |h|.
            const double psi = std::asin(Clamp1(w / h)) / 2.0;
            if (std::fabs(std::cos(psi)) >= 1e-10) {
                const double phi = std::atan(NRoot(3, std::tan(psi)));
                if (std::fabs(std::sin(2.0 * phi)) >= 1e-10) {
                    y[0] = -k / std::sin(2.0 * phi);
                    n = 1;
                    // An angle of pi/4 marks the border D = 0, where the other two roots coincide
                    // at minus half the first: y = -2 brings the double root 1.
                    if (std::fabs(std::fabs(phi) - std::numbers::pi / 4.0) < 1e-6) {
                        y[1] = -y[0] / 2.0;
                        n = 2;
                    }
                }
            }
        }
    }

    // Undoes the shift, so the merging and polishing work on roots of the original x.
    for (int i = 0; i < n; ++i) roots[i] = y[i] - s;

    // Roots closer than 3e are one root.
    const double tol = 3.0 * e;
    const auto near = [tol](double u, double v) { return std::fabs(u - v) < tol; };
    if (n == 3) {
        if (!near(roots[0], roots[1]) && near(roots[1], roots[2])) {
            roots[1] = (roots[1] + roots[2]) / 2.0;
            n = 2;
        } else if (!near(roots[0], roots[1]) && !near(roots[1], roots[2]) && near(roots[0], roots[2])) {
            roots[0] = (roots[0] + roots[2]) / 2.0;
            n = 2;
        } else if (near(roots[0], roots[1]) && !near(roots[0], roots[2])) {
            roots[0] = (roots[0] + roots[1]) / 2.0;
            // The distinct root moves down into the freed place, so the valid roots are always the
            // first n of the array.
            roots[1] = roots[2];
            n = 2;
        } else if (near(roots[0], roots[1])) {
            roots[0] = (roots[0] + roots[1] + roots[2]) / 3.0;
            n = 1;
        }
    } else if (n == 2 && near(roots[0], roots[1])) {
        roots[0] = (roots[0] + roots[1]) / 2.0;
        n = 1;
    }

    const double coef[3] = {A, B, C};
    // Polishing uses the coefficients before the shift, which removes rounding error gathered in
    // the substitutions.
    for (int i = 0; i < n; ++i) Polish(roots[i], coef, 3);
    return n;
}

int Degree4Equation(double a, double b, double c, double d, double e, double* roots, double t) {
    // The array needs room for four roots. A vanishing leading coefficient makes this a cubic.
    if (std::fabs(a) < t) return QubicEquation(b, c, d, e, roots, t);

    const double A = b / a, B = c / a, C = d / a, D = e / a;
    // x = y - s gives y^4 + p*y^2 + q*y + r = 0.
    const double s = A / 4.0;
    const double s2 = s * s;
    const double p = B - 6.0 * s2;
    const double q = 8.0 * s2 * s - 2.0 * s * B + C;
    const double r = -3.0 * s2 * s2 + s2 * B - s * C + D;

    int n = 0;
    if (std::fabs(r) < 4.0 * t) {
        // y = 0 and the roots of y^3 + p*y + q.
        roots[0] = -s;
        // The cubic writes behind the root already stored, and the loop below shifts only those m
        // new entries.
        const int m = QubicEquation(1.0, 0.0, p, q, roots + 1, 6.0 * t);
        for (int i = 1; i <= m; ++i) roots[i] -= s;
        n = 1 + m;
    } else if (std::fabs(q) < 3.0 * t) {
        // Biquadratic: z = y^2, z^2 + p*z + r = 0.
        double z[2] = {0.0, 0.0};
        const int m = QuadraticEquation(1.0, p, r, z[0], z[1], 6.0 * t);
        for (int i = 0; i < m; ++i) {
            // A slightly negative z is taken as zero, hence the max before the square root. Each
            // accepted z gives a pair: x^4 - 5x^2 + 4 has z = 4 and 1, so the roots are 2, -2, 1
            // and -1.
            if (z[i] > -2.0 * t) {
                const double root = std::sqrt(std::max(z[i], 0.0));
                roots[n++] = root - s;
                roots[n++] = -root - s;
            }
        }
    } else {
        // Ferrari: the first positive root of the resolvent splits the quartic
        // into two quadratics.
        double z[3] = {0.0, 0.0, 0.0};
        // The resolvent is negative at 0, since its constant term is -q^2, and rises to infinity,
        // so mathematically it has a positive root. If none is found numerically, no roots are
        // reported.
        const int m = QubicEquation(8.0, 8.0 * p, 2.0 * p * p - 8.0 * r, -q * q, z, 12.0 * t);
        const double* positive = std::find_if(z, z + m, [](double v) { return v > 0.0; });
        if (positive == z + m) return 0;
        const double zz = *positive;
        // zz is positive, so R is not zero and the divisions by 2R are defined. For y^4 - 25y^2 +
        // 60y - 36, zz = 12.5 gives R = 5 and the factors y^2 - 5y + 6 and y^2 + 5y - 6, whose
        // roots are 3, 2, 1 and -6.
        const double R = std::sqrt(2.0 * zz);
        double y1 = 0.0, y2 = 0.0;
        int k = QuadraticEquation(1.0, -R, p / 2.0 + zz + q / (2.0 * R), y1, y2, 8.0 * t);
        if (k >= 1) roots[n++] = y1 - s;
        if (k == 2) roots[n++] = y2 - s;
        k = QuadraticEquation(1.0, R, p / 2.0 + zz - q / (2.0 * R), y1, y2, 8.0 * t);
        if (k >= 1) roots[n++] = y1 - s;
        if (k == 2) roots[n++] = y2 - s;
    }

    const double coef[4] = {A, B, C, D};
    for (int i = 0; i < n; ++i) Polish(roots[i], coef, 4);
    return n;
}

// Returns 1 when converged, 0 on failure, 2 when the limit is reached and 3 when the residual
// began to grow.
int Newton(double t0, NewtonFunc func, void* data, double eps, int limit, double& t, double& residual) {
    t = t0;
    double bestT = t0;
    double bestResidual = 1e300;
    double prevStep = 1.0;
    NewtonParam par;
    for (int i = 0;; ++i) {
        func(t, &par, data);
        residual = std::fabs(par.f);
        // The residual may rise during the first nine evaluations, as a rough start often needs.
        // After that a rise ends the search and the point before it is handed back.
        if (residual > bestResidual && i > 8) {
            t = bestT;
            residual = bestResidual;
            return residual >= kDoubleEps ? 3 : 1;
        }
        bestT = t;
        bestResidual = residual;
        // A step of more than 1000 / (i^2 + 1), a flat or a non-finite function
        // is a failure.
        const double bound = std::fabs(par.df * 1000.0) / (double(i) * i + 1.0);
        if (!Finite(par.f, par.df) || par.df == 0.0 || std::fabs(par.f) >= bound) return 0;
        double step = par.f / par.df;
        if (i > 0 && (step < 0.0) != (prevStep < 0.0)) step /= 2.0; // oscillating: damp
        t -= step;
        prevStep = step;
        // Convergence is judged by the step, not by the function. The residual handed back belongs
        // to the point before this last step.
        if (std::fabs(step) < eps) return 1;
        // Tested after the step, so the function is called at most limit + 1 times.
        if (i >= limit) return 2;
    }
}

int Newton2(double x0, double y0, Newton2Func func, void* data, double eps, int limit, double& x, double& y,
            double& residual) {
    x = x0;
    y = y0;
    double bestX = x0, bestY = y0;
    double best1 = 1e300, best2 = 1e300;
    double damp1 = 1.0, damp2 = 1.0;
    double prevDx = 0.0, prevDy = 0.0;
    Newton2Param par;
    for (int i = 0;; ++i) {
        func(x, y, &par, data);
        const double r1 = std::fabs(par.f1);
        const double r2 = std::fabs(par.f2);
        residual = std::max(r1, r2);
        // Unlike Newton, this tests the residuals, so x and y are the very point at which they
        // were measured.
        if (r1 < eps && r2 < eps) return 1;
        // Both residuals must have grown; one rising while the other falls is still accepted as
        // progress.
        if (r1 > best1 && r2 > best2 && i > 3) {
            x = bestX;
            y = bestY;
            residual = std::max(best1, best2);
            return residual >= Math::FloatEps ? 3 : 1;
        }
        best1 = r1;
        best2 = r2;
        bestX = x;
        bestY = y;

        // Cramer's rule for the Jacobian times (dx, dy) = -(f1, f2). The numerators are compared
        // with the bound first and divided by det only afterwards, so a tiny det is refused
        // without an overflow.
        const double det = par.j11 * par.j22 - par.j12 * par.j21;
        double dx = par.j12 * par.f2 - par.j22 * par.f1;
        double dy = par.j21 * par.f1 - par.j11 * par.f2;
        const double bound = std::fabs(det * 1000.0) / (double(i) * i + 1.0);
        if (!Finite(dx, dy) || !std::isfinite(det) || det == 0.0 || std::fabs(dx) >= bound ||
            std::fabs(dy) >= bound)
            return 0;
        dx /= det;
        dy /= det;
        if (i >= 3) {
            // Steps shrinking slowly in the same direction are stretched.
            if (std::fabs(dx) > kFloatMin) {
                // A previous step of 0.4 and a present one of 0.2 give the ratio 2, so x moves by
                // 1.9 * 0.2 = 0.38. The test against kFloatMin guards this division.
                const double ratio = prevDx / dx;
                damp1 = (ratio > 1.0 && ratio < 10.0) ? 1.9 : 1.0;
            }
            if (std::fabs(dy) > kFloatMin) {
                const double ratio = prevDy / dy;
                damp2 = (ratio > 1.0 && ratio < 10.0) ? 1.9 : 1.0;
            }
        }
        x += damp1 * dx;
        y += damp2 * dy;
        // The plain Newton step is remembered, not the stretched one, so the next ratio compares
        // like with like.
        prevDx = dx;
        prevDy = dy;
        // At the limit a last step below FloatEps in both directions still counts as converged.
        if (i >= limit) return (std::fabs(dx) < Math::FloatEps && std::fabs(dy) < Math::FloatEps) ? 1 : 2;
    }
}

int RegulaFalsi(double a, double b, RegulaFunc func, void* data, double eps, int limit, double* t) {
    double ta = a, tb = b;
    double fa = func(ta, data);
    double fb = func(tb, data);
    *t = (a + b) / 2.0;
    // Values of the same sign at both ends do not bracket a root. The caller then gets 0, and the
    // midpoint in *t.
    if (fa * fb > 1e-10) return 0;
    // A tiny product means that one end is practically a root; b is chosen when fa is not below
    // eps.
    if (std::fabs(fa * fb) < eps) {
        *t = std::fabs(fa) >= eps ? b : a;
        return 1;
    }
    for (int round = 0; round <= limit; ++round) {
        // Each end is weighted by the function's size at the other, which is where the chord
        // crosses zero: a = 0, b = 3, fa = -1 and fb = 2 give x = 1.
        double x = (std::fabs(fb) * a + std::fabs(fa) * b) / (std::fabs(fa) + std::fabs(fb));
        const double fx = func(x, data);
        if (std::fabs(fx) < eps) {
            *t = x;
            return 1;
        }
        // The new point replaces the end whose value has the same sign, so the root stays
        // bracketed.
        if (fx * fa > 0.0) {
            a = x;
            fa = fx;
        } else {
            b = x;
            fb = fx;
        }
    }
    // When the rounds run out, *t still holds the midpoint of the original interval, not the last
    // x.
    return 0;
}

namespace {

// The sizes fit the arrays (a mismatch would read outside them).
bool FitsSystem(const Array2<double>& A, const Array2<double>& B, int n, int m) {
    // The signs are tested first, because a negative size cast to unsigned would turn into a huge
    // one.
    return n >= 0 && m >= 0 && A.Rows() >= uint32_t(n) && A.Columns() >= uint32_t(n) &&
           B.Rows() >= uint32_t(n) && B.Columns() >= uint32_t(m);
}

} // namespace

// Elimination with row exchanges, applied to B in the same pass. Afterwards A holds the upper
// triangle with the multipliers below it, and B is ready for GaussSlv. With rows (2, 1) and (4, 3)
// and right sides 3 and 7, the rows swap, f is 0.5, and the last row becomes -0.5 with right side
// -0.5.
int GaussFac(Array2<double>& A, Array2<double>& B, int n, int m) {
    if (!FitsSystem(A, B, n, m)) return 0;
    for (int k = 0; k < n; ++k) {
        int pivot = k;
        for (int j = k; j < n; ++j)
            if (std::fabs(A(j, k)) >= std::fabs(A(pivot, k))) pivot = j; // the later row wins a tie
        // The negated test also refuses a NaN pivot. On this failure A and B are left partly
        // reduced.
        if (!(std::fabs(A(pivot, k)) >= Math::FloatEps)) return 0;
        if (pivot != k) {
            // The exchange starts at column k, so multipliers stored further left stay where they
            // are. GaussSlv does not read them.
            for (int c = k; c < n; ++c) std::swap(A(k, c), A(pivot, c));
            for (int c = 0; c < m; ++c) std::swap(B(k, c), B(pivot, c));
        }
        for (int j = k + 1; j < n; ++j) {
            const double f = A(j, k) / A(k, k);
            A(j, k) = f;
            for (int c = k + 1; c < n; ++c) A(j, c) -= f * A(k, c);
            for (int c = 0; c < m; ++c) B(j, c) -= f * B(k, c);
        }
    }
    return 1;
}

int GaussSlv(Array2<double>& A, Array2<double>& B, int n, int m) {
    if (!FitsSystem(A, B, n, m)) return 0;
    for (int i = 0; i < m; ++i) {
        // Back substitution from the last row up; the solution overwrites B column by column, so
        // the rows below j already hold finished unknowns.
        for (int j = n - 1; j >= 0; --j) {
            double v = B(j, i);
            for (int k = j + 1; k < n; ++k) v -= A(j, k) * B(k, i);
            // With a negligible diagonal the unknown is free if the rest vanishes too, and is set
            // to 0. Otherwise the row contradicts itself and the solve fails.
            if (std::fabs(A(j, j)) > Math::FloatEps)
                B(j, i) = v / A(j, j);
            else if (std::fabs(v) >= Math::FloatEps)
                return 0;
            else
                B(j, i) = 0.0;
        }
    }
    return 1;
}

int GaussSeidel(const Array2<double>& A, const SArray<double>& b, SArray<double>& x, int n, double eps, int) {
    if (n < 0 || A.Rows() < uint32_t(n) || A.Columns() < uint32_t(n) || b.Count() < uint32_t(n)) return 0;
    // The row exchanges work on copies, so the caller's matrix and right side stay as given.
    Array2<double> a{uint32_t(n), uint32_t(n)};
    SArray<double> r{uint32_t(n)};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) a(i, j) = A(i, j);
        r.Add(b[i]);
    }
    x.Fill(uint32_t(n), 0.0);

    // Largest elements onto the diagonal, equations exchanged whole.
    for (int k = 0; k < n; ++k) {
        if (k < n - 1) {
            int pivot = k;
            for (int j = k + 1; j < n; ++j)
                if (std::fabs(a(j, k)) > std::fabs(a(pivot, k))) pivot = j;
            if (pivot != k) {
                for (int c = 0; c < n; ++c) std::swap(a(k, c), a(pivot, c));
                std::swap(r[k], r[pivot]);
            }
        }
        // The last diagonal element is tested too: a zero there would divide.
        if (!(std::fabs(a(k, k)) >= eps)) return 0;
    }

    SArray<double> prev{uint32_t(n)};
    for (int sweep = 0; sweep < n - 1; ++sweep) {
        prev = x;
        for (int i = 0; i < n; ++i) {
            double v = r[i];
            // Unknowns before i already carry this sweep's values and later ones the previous
            // sweep's, which is what sets this method apart from Jacobi iteration.
            for (int j = 0; j < n; ++j)
                if (j != i) v -= a(i, j) * (j < i ? x[j] : prev[j]);
            x[i] = v / a(i, i);
        }
        double change = 0.0;
        for (int i = 0; i < n; ++i) {
            // The change is relative. An unknown that was 0 has no usable ratio, so 9999 stands in
            // and keeps the sweeps going.
            const double c = prev[i] == 0.0 ? 9999.0 : std::fabs(x[i] - prev[i]) / std::fabs(x[i]);
            change = std::max(change, c);
        }
        if (change < eps) return 1;
    }
    // The sweeps ran out before the change fell below eps; x holds the last values reached.
    return 2;
}

// --- MatrixNN ----------------------------------------------------------------

void MatrixNN::SetSize(int n) {
    if (n < 0) n = 0;
    // An unchanged size keeps the contents. A new size starts from zeros and carries nothing over.
    if (n == Size()) return;
    rows_.assign(std::size_t(n), std::vector<double>(std::size_t(n), 0.0));
}

void MatrixNN::SetZero() {
    for (auto& row : rows_) std::fill(row.begin(), row.end(), 0.0);
}

void MatrixNN::SetSingle() {
    SetZero();
    for (int i = 0; i < Size(); ++i) rows_[i][i] = 1.0;
}

// The new corner is 1 and the rest of the new row and column 0, so a unit matrix stays a unit
// matrix.
void MatrixNN::Add() {
    const std::size_t n = rows_.size() + 1;
    for (auto& row : rows_) row.push_back(0.0);
    rows_.emplace_back(n, 0.0);
    rows_.back().back() = 1.0;
}

void MatrixNN::Delete(int k) {
    if (k < 0 || k >= Size()) return;
    rows_.erase(rows_.begin() + k);
    // Taking column k out of each remaining row keeps the matrix square.
    for (auto& row : rows_) row.erase(row.begin() + k);
}

void MatrixNN::Init(const MatrixNN& other) {
    if (this != &other) rows_ = other.rows_;
}

// The solution replaces b, which must hold as many values as A has rows, and A is destroyed. For
// rows (0, 2) and (1, 1) with b = (4, 3), the rows swap and back substitution gives 2 for the
// second unknown and 1 for the first.
int GaussEquation(MatrixNN& A, double* b, double eps) {
    const int n = A.Size();
    if (n == 0) return 0;
    for (int j = 0; j < n - 1; ++j) {
        int pivot = j;
        for (int k = j + 1; k < n; ++k)
            if (std::fabs(A[k][j]) > std::fabs(A[pivot][j])) pivot = k;
        if (pivot != j) {
            // Columns left of j are already zero in both rows, so the exchange can begin at j.
            for (int l = j; l < n; ++l) std::swap(A[j][l], A[pivot][l]);
            std::swap(b[j], b[pivot]);
        }
        if (!(std::fabs(A[j][j]) >= eps)) return 0;
        for (int k = j + 1; k < n; ++k) {
            if (A[k][j] == 0.0) continue;
            const double g = (1.0 / A[j][j]) * A[k][j];
            A[k][j] = 0.0;
            for (int l = j + 1; l < n; ++l) A[k][l] -= g * A[j][l];
            b[k] -= g * b[j];
        }
    }
    // The elimination loop stops one row short, so the last diagonal element is tested here,
    // before back substitution divides by it.
    if (!(std::fabs(A[n - 1][n - 1]) >= eps)) return 0;
    for (int i = n - 1; i >= 0; --i) {
        double v = b[i];
        for (int k = i + 1; k < n; ++k) v -= A[i][k] * b[k];
        b[i] = v / A[i][i];
    }
    return 1;
}
