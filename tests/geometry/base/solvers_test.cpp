/*
 * Exercises the numeric solvers: angle folding, polynomial equations up to degree four, Newton
 * iterations in one and two unknowns, regula falsi, linear systems and power helpers. Solvers
 * mostly return a root count or a status code and deliver values through output arguments, so the
 * tests check the code before relying on the values. The iterative ones evaluate a callback that
 * receives an opaque data pointer. Difficult input gets as much attention as ordinary input:
 * singular systems, zero leading coefficients, non-finite numbers and empty sizes must all lead to
 * a prompt return.
 */
#include "geometry/curves/solvers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/curves/math_tolerances.h"

namespace solvers_test {

namespace {

// Passed to the polynomial solvers as their tolerance; the checks on the roots use their own.
constexpr double kEps = 1e-8;
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(NormalizeAngle, FoldsIntoOneTurn) {
    struct Case {
        double in, out;
    };
    const double turn = 2 * M_PI;
    // Angles a hair outside the turn snap to 0, so -1e-7 does not become turn - 1e-7. An angle
    // just below two turns loses one turn and stays just below the end.
    const Case cases[] = {
        {-1e-7, 0.0},
        {turn + 5e-7, 0.0},
        {7.0, 7.0 - turn},
        {-0.5, turn - 0.5},
        {2 * turn - 1e-7, turn - 1e-7},
        {3.0, 3.0},
        {-3 * turn + 1.0, 1.0},
    };
    for (const Case& c : cases) {
        double a = c.in;
        NormalizeAngle(a);
        EXPECT_NEAR(a, c.out, 1e-12) << c.in;
    }
}

TEST(NormalizeAngle, HugeAndNonFiniteAnglesTerminate) {
    // Near 1e17 neighbouring doubles are 16 apart, so subtracting one turn leaves the number
    // unchanged and a loop doing that would not end. Only the range is checked, as little of the
    // angle survives rounding at such sizes.
    for (double in : {1e17, -1e17, 1e300, -1e300, 123456789.0}) {
        double a = in;
        NormalizeAngle(a);
        EXPECT_GE(a, 0.0) << in;
        EXPECT_LE(a, 2 * M_PI) << in;
    }
    for (double in : {kInf, -kInf, std::numeric_limits<double>::quiet_NaN()}) {
        double a = in;
        NormalizeAngle(a);
        EXPECT_EQ(a, 0.0);
    }
}

TEST(QuadraticEquation, Cases) {
    struct Case {
        double a, b, c;
        int count;
        double x1, x2;
    };
    // With a = 0 the equation is linear: 2x - 4 = 0 gives 2. A single root is written to both
    // outputs, and of two roots the larger comes first in these cases.
    const Case cases[] = {
        {1, -2, 1, 1, 1, 1}, {1, 0, 1, 0, 0, 0},  {0, 2, -4, 1, 2, 2},
        {0, 0, 5, 0, 0, 0},  {1, -3, 2, 2, 2, 1}, {2, 0, -8, 2, 2, -2},
    };
    for (const Case& c : cases) {
        double x1 = 0, x2 = 0;
        ASSERT_EQ(QuadraticEquation(c.a, c.b, c.c, x1, x2, kEps), c.count) << c.a << " " << c.b << " " << c.c;
        // The outputs have no agreed value when there is no root, so they are compared only for a
        // positive count.
        if (c.count > 0) {
            EXPECT_NEAR(x1, c.x1, 1e-12);
            EXPECT_NEAR(x2, c.x2, 1e-12);
        }
    }
}

// Copies just the first n entries, since the solver leaves the rest of the array unset.
std::vector<double> Roots(const double* r, int n) { return {r, r + n}; }

void ExpectRoots(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-9) {
    // A failed ASSERT leaves this helper at once, which keeps the loop from indexing past the end
    // of got.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "root " << i;
}

TEST(QubicEquation, RootsInTheirOrder) {
    double r[3];
    // Substituting x = t + 2 gives t^3 - t = 0 with the roots 0, 1 and -1, hence the order 2, 3,
    // 1. The order is part of what is tested, so nothing is sorted here.
    int n = QubicEquation(1, -6, 11, -6, r, kEps); // q = 0 after the shift
    ExpectRoots(Roots(r, n), {2, 3, 1});
    n = QubicEquation(1, 0, 0, -8, r, kEps); // p = 0: the cube root alone
    ExpectRoots(Roots(r, n), {2});
    n = QubicEquation(0, 1, -3, 2, r, kEps); // falls back to the quadratic
    ExpectRoots(Roots(r, n), {2, 1});
    n = QubicEquation(1, -1, -2, 0, r, kEps); // zero constant: 0 and the quadratic's roots
    ExpectRoots(Roots(r, n), {0, 2, -1});
}

TEST(QubicEquation, RootsSatisfyTheEquation) {
    // Every way through the solver: three roots, one root with p > 0 and p < 0,
    // double roots merged.
    struct Case {
        double a, b, c, d;
        int count;
    };
    // For x^3 + px + q the sign of q^2/4 + p^3/27 decides the number of real roots. With p = -3
    // and q = -4 it is 4 - 1 = 3, which is positive, so there is one root although p is negative.
    const Case cases[] = {
        {1, -7, 14, -8, 3}, // 1, 2, 4
        {2, 0, 2, -4, 1},   // x^3 + x - 2: p > 0
        {1, 0, -3, -4, 1},  // p < 0 with one real root
        {1, -5, 8, -4, 2},  // (x-1)(x-2)^2
        {1, -3, 3, -1, 1},  // (x-1)^3
        {1, 0, 0, 0, 2},    // zero constant: 0, then the quadratic x^2 adds 0 again
    };
    for (const Case& c : cases) {
        double r[3];
        const int n = QubicEquation(c.a, c.b, c.c, c.d, r, kEps);
        EXPECT_EQ(n, c.count) << c.b << " " << c.c << " " << c.d;
        for (int i = 0; i < n; ++i) {
            const double x = r[i];
            // Puts the root back into the polynomial by Horner's scheme, which makes the check
            // independent of the root order.
            EXPECT_NEAR(((c.a * x + c.b) * x + c.c) * x + c.d, 0.0, 1e-6) << "root " << x;
        }
    }
}

TEST(Degree4Equation, BiquadraticAndFerrari) {
    double r[4];
    // With y = x^2 this is y^2 - 5y + 4 = 0, so y is 4 or 1 and x is plus or minus 2 and 1. The
    // roots are sorted because their order is not part of this test.
    int n = Degree4Equation(1, 0, -5, 0, 4, r, kEps);
    std::vector<double> got = Roots(r, n);
    std::sort(got.begin(), got.end());
    ExpectRoots(got, {-2, -1, 1, 2});

    // The cubic term rules out the substitution used above, so this takes the general way. The
    // roots add up to 11 and multiply to 30.
    n = Degree4Equation(1, -11, 41, -61, 30, r, kEps);
    got = Roots(r, n);
    std::sort(got.begin(), got.end());
    ExpectRoots(got, {1, 2, 3, 5});

    n = Degree4Equation(1, 0, 0, 0, 1, r, kEps); // x^4 + 1: no real root
    EXPECT_EQ(n, 0);

    n = Degree4Equation(1, -2, -1, 2, 0, r, kEps); // zero constant: x (x-2)(x-1)(x+1)
    got = Roots(r, n);
    std::sort(got.begin(), got.end());
    ExpectRoots(got, {-1, 0, 1, 2});

    n = Degree4Equation(0, 1, -6, 11, -6, r, kEps); // a cubic in disguise
    EXPECT_EQ(n, 3);
}

TEST(PolynomialSolvers, NonFiniteCoefficientsReturn) {
    double r[4];
    double x1, x2;
    QuadraticEquation(kInf, 1, 1, x1, x2, kEps);
    QubicEquation(1, kInf, 1, 1, r, kEps);
    Degree4Equation(1, 1, -kInf, 1, 1, r, kEps);
    Degree4Equation(1, std::numeric_limits<double>::quiet_NaN(), 1, 1, 1, r, kEps);
    SUCCEED(); // bounded: no hang, no crash
}

// f(t) = t^2 - 2, counting evaluations.
struct Counted {
    int calls = 0;
};

// Newton callback: fills in the value and the derivative at t. The data pointer must be a Counted,
// as it is used without a check.
void Sqrt2(double& t, NewtonParam* par, void* data) {
    ++static_cast<Counted*>(data)->calls;
    par->f = t * t - 2;
    par->df = 2 * t;
}

TEST(Newton, ConvergesAndReportsCodes) {
    Counted count;
    double t = 0, residual = 0;
    // Code 1 means converged.
    EXPECT_EQ(Newton(1.0, Sqrt2, &count, Math::NewtonEps, Math::NewtonLimit, t, residual), 1);
    EXPECT_NEAR(t, std::sqrt(2.0), 1e-12);

    count = {};
    EXPECT_EQ(Newton(0.0, Sqrt2, &count, 1e-9, 32, t, residual), 0); // f' = 0 at t0
    EXPECT_EQ(count.calls, 1);
    EXPECT_EQ(t, 0.0);
    // No step is possible from a zero derivative, so t stays at the start and the residual is the
    // magnitude of f(0) = -2.
    EXPECT_EQ(residual, 2.0);

    count = {};
    // A limit of 0 still allows one evaluation. The test leaves open which of the two codes
    // follows.
    const int code = Newton(1.0, Sqrt2, &count, 1e-9, 0, t, residual);
    EXPECT_TRUE(code == 1 || code == 2);
    EXPECT_EQ(count.calls, 1);
}

void NonFinite(double&, NewtonParam* par, void*) {
    par->f = std::numeric_limits<double>::quiet_NaN();
    par->df = 1;
}

TEST(Newton, NonFiniteFunctionFails) {
    double t = 0, residual = 0;
    // A NaN residual fails a test for being small, so the solver has to notice it and report 0
    // instead of using up the million iterations.
    EXPECT_EQ(Newton(1.0, NonFinite, nullptr, 1e-9, 1000000, t, residual), 0);
}

// f1 = x^2 + y^2 - 4, f2 = x - y: the point (sqrt 2, sqrt 2).
void Circle(double& x, double& y, Newton2Param* par, void*) {
    par->f1 = x * x + y * y - 4;
    par->f2 = x - y;
    // Rows belong to functions and columns to variables, so j12 is the derivative of f1 by y. The
    // determinant is -2(x + y), which is zero at the start (0, 0) used below.
    par->j11 = 2 * x;
    par->j12 = 2 * y;
    par->j21 = 1;
    par->j22 = -1;
}

TEST(Newton2, ConvergesToTheCrossing) {
    double x = 0, y = 0, residual = 0;
    EXPECT_EQ(Newton2(1, 2, Circle, nullptr, 1e-12, 32, x, y, residual), 1);
    EXPECT_NEAR(x, std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(y, std::sqrt(2.0), 1e-9);
    // A singular Jacobian at the start.
    EXPECT_EQ(Newton2(0, 0, Circle, nullptr, 1e-12, 32, x, y, residual), 0);
}

double Cosine(double& t, void*) { return std::cos(t); }

TEST(RegulaFalsi, FindsARootOrReportsNone) {
    double t = 0;
    // cos is positive at 1 and negative at 2, so the interval brackets a root.
    EXPECT_EQ(RegulaFalsi(1, 2, Cosine, nullptr, 1e-12, 100, &t), 1);
    EXPECT_NEAR(t, M_PI / 2, 1e-10);
    // cos has the same sign at both ends, so no root is bracketed and the code is 0.
    EXPECT_EQ(RegulaFalsi(-1, 1, Cosine, nullptr, 1e-12, 100, &t), 0);
    EXPECT_EQ(t, 0.0); // the midpoint
}

TEST(Gauss, FactorAndSolve) {
    Array2<double> A(3, 3), B(3, 1);
    const double a[3][3] = {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}};
    const double b[3] = {8, -11, -3};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) A(i, j) = a[i][j];
        B(i, 0) = b[i];
    }
    // The order matters: GaussFac reduces A and B in place, and GaussSlv then works on that
    // reduced system and leaves the solution in B.
    ASSERT_EQ(GaussFac(A, B, 3, 1), 1);
    ASSERT_EQ(GaussSlv(A, B, 3, 1), 1);
    EXPECT_NEAR(B(0, 0), 2, 1e-12);
    EXPECT_NEAR(B(1, 0), 3, 1e-12);
    EXPECT_NEAR(B(2, 0), -1, 1e-12);
}

TEST(Gauss, SingularAndMismatchedSizes) {
    Array2<double> A(2, 2), B(2, 1);
    A.SetZero();
    B.SetZero();
    A(0, 0) = 1;
    A(0, 1) = 2;
    A(1, 0) = 2;
    // The second row is twice the first, so the determinant 1 * 4 - 2 * 2 is 0.
    A(1, 1) = 4;
    EXPECT_EQ(GaussFac(A, B, 2, 1), 0);
    EXPECT_EQ(GaussFac(A, B, 3, 1), 0); // larger than the arrays
    // Two right-hand sides are requested but B has a single column.
    EXPECT_EQ(GaussSlv(A, B, 2, 2), 0);
    Array2<double> E, F;
    // A system of size 0 has nothing to eliminate and counts as solved.
    EXPECT_EQ(GaussFac(E, F, 0, 0), 1);
}

TEST(GaussSeidel, DiagonallyDominantSystem) {
    Array2<double> A(3, 3);
    // The large entries 4, 4 and 5 stand in columns 2, 0 and 1. Taking the rows in the order 1, 2,
    // 0 puts them on the diagonal, which the iteration needs in order to converge.
    const double a[3][3] = {{1, 0, 4}, {4, 1, 0}, {0, 5, 1}}; // dominant after reordering
    SArray<double> b, x;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) A(i, j) = a[i][j];
    for (double v : {5.0, 5.0, 6.0}) b.Add(v);
    const int code = GaussSeidel(A, b, x, 3, 1e-3, 0);
    // x goes in empty and is sized by the solver.
    ASSERT_EQ(x.Count(), 3u);
    EXPECT_TRUE(code == 1 || code == 2);
    // The exact solution is all ones, as the row sums 5, 5 and 6 show. The wide tolerance allows
    // for an iteration that stops early.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(x[i], 1.0, 0.1);
    // The input is left alone.
    EXPECT_EQ(A(0, 2), 4);
    EXPECT_EQ(b[2], 6);

    A.SetZero();
    EXPECT_EQ(GaussSeidel(A, b, x, 3, 1e-3, 0), 0);
}

TEST(GaussEquation, SolvesAndRefusesEmpty) {
    MatrixNN A(2);
    A[0][0] = 0; // pivoting needed
    A[0][1] = 2;
    A[1][0] = 3;
    A[1][1] = 1;
    double b[2] = {4, 5};
    // After a row swap the system reads 3x + y = 5 and 2y = 4, so y = 2 and x = 1. The solution
    // replaces the right-hand side in b.
    ASSERT_EQ(GaussEquation(A, b, 1e-12), 1);
    EXPECT_NEAR(b[0], 1, 1e-12);
    EXPECT_NEAR(b[1], 2, 1e-12);

    MatrixNN empty;
    // The size must be tested before b is touched, since b is null here. Unlike GaussFac, this
    // solver reports 0 for an empty system.
    EXPECT_EQ(GaussEquation(empty, nullptr, 1e-12), 0);

    MatrixNN singular(2);
    singular[0][0] = singular[0][1] = singular[1][0] = singular[1][1] = 1;
    double c[2] = {1, 2};
    EXPECT_EQ(GaussEquation(singular, c, 1e-12), 0);
}

TEST(MatrixNN, AddAndDelete) {
    MatrixNN m(2);
    m[0][0] = 1;
    m[0][1] = 2;
    m[1][0] = 3;
    m[1][1] = 4;
    // Add appends a row and a column that are zero except for a 1 on the diagonal, and keeps the
    // old elements.
    m.Add();
    ASSERT_EQ(m.Size(), 3);
    EXPECT_EQ(m[2][2], 1.0);
    EXPECT_EQ(m[0][2], 0.0);
    EXPECT_EQ(m[2][0], 0.0);
    EXPECT_EQ(m[1][1], 4.0);
    // Delete removes the row and the column of that index, so the old 4 moves to the corner and
    // the added 1 follows it.
    m.Delete(0);
    ASSERT_EQ(m.Size(), 2);
    EXPECT_EQ(m[0][0], 4.0);
    EXPECT_EQ(m[1][1], 1.0);
    m.Delete(7);
    EXPECT_EQ(m.Size(), 2);
    MatrixNN copy(m);
    m.SetSingle();
    // The copy has its own elements, so resetting m does not reach it.
    EXPECT_EQ(copy[0][0], 4.0);
    EXPECT_EQ(m[0][1], 0.0);
}

TEST(Powers, NRootFactorialNDegree) {
    EXPECT_NEAR(NRoot(3, -27), -3, 1e-12);
    EXPECT_NEAR(NRoot(2, -4), -2, 1e-12); // the sign of x for even n too
    // Such a small argument counts as zero; the true root would be about 2e-34.
    EXPECT_EQ(NRoot(3, 1e-101), 0);
    EXPECT_EQ(Factorial(5), 120);
    EXPECT_EQ(Factorial(0), 1);
    // Factorials exceed the range of double after 170, so the loop must stop once the product is
    // infinite and not run a billion times.
    EXPECT_TRUE(std::isinf(Factorial(1000000000)));
    EXPECT_NEAR(NDegree(3, -2), -8, 1e-12);
    // The exponent comes first: this is 2 to the power -2.
    EXPECT_NEAR(NDegree(-2, 2), 0.25, 1e-12);
    EXPECT_EQ(NDegree(0, 0), 1);
    // A base this close to zero gives exactly 0, although 1e-22 could be represented.
    EXPECT_EQ(NDegree(2, 1e-11), 0);
}

} // namespace

}  // namespace solvers_test
