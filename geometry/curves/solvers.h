#pragma once

// Small numeric problems of the curve code: real roots of polynomials up to
// degree four, Newton iterations over a caller's evaluation function, a
// bracketing root finder, angle folding and dense linear systems.
//
// Tolerances come in as arguments (callers pass the Math ones: NewtonEps,
// NewtonLimit, QuadraticEps). Results are codes: root counts; Newton 0
// failure, 1 converged, 2 iteration limit reached, 3 diverging (best earlier
// point restored); linear solvers 1 solved, 0 singular.
//
// The polynomial and Newton routines allocate nothing and run a bounded
// number of steps: they sit in the inner loops of projections and
// intersections.

#include <vector>

#include "storage/containers/array2.h"
#include "storage/containers/sarray.h"

// What the evaluation function of Newton fills: the value at the current
// parameter and its first derivative.
struct NewtonParam {
    double f = 0.0;
    double df = 0.0;
};

// What the evaluation function of Newton2 fills: both values, then the
// Jacobian row by row (df1/dx, df1/dy, df2/dx, df2/dy).
struct Newton2Param {
    double f1 = 0.0;
    double f2 = 0.0;
    double j11 = 0.0;
    double j12 = 0.0;
    double j21 = 0.0;
    double j22 = 0.0;
};

using NewtonFunc = void (*)(double& t, NewtonParam* par, void* data);
using Newton2Func = void (*)(double& x, double& y, Newton2Param* par, void* data);
using RegulaFunc = double (*)(double& t, void* data);

// Real n-th root with the sign of x (odd and even n alike); 0 near 0.
double NRoot(int n, double x);
// n! in double; 1 for n <= 1.
double Factorial(int n);
// x to the integer power n (either sign); 1 for n = 0, 0 for |x| < 1e-10.
double NDegree(int n, double x);

// Folds the angle into [0, 2*pi]; angles within AngleEps of 0 or 2*pi become
// exactly 0. A non-finite angle becomes 0.
void NormalizeAngle(double& angle);

// Distinct real roots of a*x^2 + b*x + c: 0, 1 (x1 = x2) or 2.
int QuadraticEquation(double a, double b, double c, double& x1, double& x2, double eps);
// Real roots of a*x^3 + b*x^2 + c*x + d into roots (room for 3).
int QubicEquation(double a, double b, double c, double d, double* roots, double eps);
// Real roots of a*x^4 + ... + e into roots (room for 4).
int Degree4Equation(double a, double b, double c, double d, double e, double* roots, double eps);

// One-variable Newton from t0; t and residual are written on every return.
int Newton(double t0, NewtonFunc func, void* data, double eps, int limit, double& t, double& residual);
// Two-variable Newton from (x0, y0).
int Newton2(double x0, double y0, Newton2Func func, void* data, double eps, int limit, double& x, double& y,
            double& residual);
// Root of func in [a, b] by false position: 1 found, 0 not (*t then the
// midpoint when the ends have the same sign).
int RegulaFalsi(double a, double b, RegulaFunc func, void* data, double eps, int limit, double* t);

// Forward elimination with row pivoting of the n x n matrix A and the m
// right-hand columns B, both in place. 0 for a pivot below 2^-23 or sizes
// that the arrays do not hold.
int GaussFac(Array2<double>& A, Array2<double>& B, int n, int m);
// Back substitution after GaussFac; the solution replaces B. 0 when the
// system is inconsistent.
int GaussSlv(Array2<double>& A, Array2<double>& B, int n, int m);
// Gauss-Seidel iteration on copies of A and b; x receives n values.
// 1 converged, 2 not converged after n - 1 sweeps, 0 singular.
int GaussSeidel(const Array2<double>& A, const SArray<double>& b, SArray<double>& x, int n, double eps,
                int unused);

// A square matrix of doubles of variable size; each row owns its storage.
class MatrixNN {
public:
    MatrixNN() = default;
    explicit MatrixNN(int n) { SetSize(n); }
    MatrixNN(const MatrixNN& other) = default;
    MatrixNN& operator=(const MatrixNN& other) {
        Init(other);
        return *this;
    }

    int Size() const { return static_cast<int>(rows_.size()); }
    double* operator[](int i) { return rows_[i].data(); }
    const double* operator[](int i) const { return rows_[i].data(); }

    // Nothing when n is the size; otherwise n x n zeros (contents not kept).
    void SetSize(int n);
    void SetZero();
    // The identity.
    void SetSingle();
    // One more row and column: zeros, with 1.0 on the new diagonal element.
    void Add();
    // Removes row k and column k; nothing for k outside the matrix.
    void Delete(int k);
    // A copy of the other.
    void Init(const MatrixNN& other);

private:
    std::vector<std::vector<double>> rows_;
};

// Solves A*x = b by elimination with partial pivoting; the solution replaces
// b (room for A's size) and A is destroyed. 0 for a pivot below eps or an
// empty matrix.
int GaussEquation(MatrixNN& A, double* b, double eps);
