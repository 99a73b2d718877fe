// Least-squares B-spline fit of a point sequence.
//
// Parameters by chord length on [0, 1], weights by the parameter spacing
// (1e12 at the ends of an open fit, which pins it to the first and last
// point). The number of knot spans m grows from n div 4 + 1 until the
// largest deviation at the points' own parameters is within the tolerance
// or m reaches n - k. Points whose last repeats the first give a periodic
// fit with m control points.
//
// Open fits solve the banded normal equations (L D L^T on k diagonals),
// closed fits the cyclic band by elimination in natural order (its fill-in
// stays in the last k - 1 rows and columns). A fit whose system is
// singular, or whose solution is not finite, counts as a failed attempt:
// it is not stored, and the next m is tried.
#include "geometry/splines/approx_nurbs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/nurbs_detail.h"

namespace {

constexpr double kEndWeight = 1e12;
constexpr double kBandPivotMin = 2.220446049250313e-16;
constexpr double kFullPivotMin = 1.1920928955078125e-7;
constexpr int kMaxOrder = 20;

// Knots of m spans, order k over the parameters u (open: clamped ends,
// closed: the interior spacing continued periodically).
void FitKnots(int m, int k, bool closed, const std::vector<double>& u, std::vector<double>& knots) {
    m = std::max(m, 1);
    const int n = int(u.size()), last = m + k - 1;
    knots.assign(size_t(m + 2 * k - 1), 0.0);
    for (int j = 1; j <= m - 1; ++j) {
        const double x = double(j) * double(n - 1) / double(m);
        const int i = std::min(int(x), n - 2);
        const double f = x - i;
        knots[size_t(k - 1 + j)] = (1.0 - f) * u[size_t(i)] + f * u[size_t(i + 1)];
    }
    if (!closed) {
        for (int i = 0; i < k; ++i) {
            knots[size_t(i)] = u[0];
            knots[size_t(last + i)] = u[size_t(n - 1)];
        }
        return;
    }
    knots[size_t(k - 1)] = u[0];
    knots[size_t(last)] = u[size_t(n - 1)];
    for (int j = 1; j <= k - 1; ++j) {
        knots[size_t(k - 1 - j)] = knots[size_t(k - 1)] - (knots[size_t(last)] - knots[size_t(last - j)]);
        knots[size_t(last + j)] = knots[size_t(last)] + (knots[size_t(k - 1 + j)] - knots[size_t(k - 1)]);
    }
}

// The k basis values of span s at x (the triangular Cox-de Boor form).
void Basis(const std::vector<double>& knots, int k, int s, double x, double* N) {
    double left[kMaxOrder + 1], right[kMaxOrder + 1];
    N[0] = 1.0;
    for (int d = 1; d <= k - 1; ++d) {
        left[d] = x - knots[size_t(s + 1 - d)];
        right[d] = knots[size_t(s + d)] - x;
        double saved = 0.0;
        for (int r = 0; r < d; ++r) {
            const double den = right[r + 1] + left[d - r];
            const double temp = den != 0.0 ? N[r] / den : 0.0;
            N[r] = saved + right[r + 1] * temp;
            saved = left[d - r] * temp;
        }
        N[d] = saved;
    }
}

// The normal matrix of a periodic fit: cyclic band of half-width w = k - 1.
// Elimination in natural order fills in only the last w columns and the
// last w rows, so the matrix is kept as a band, a right border and a bottom
// border: O(M k) storage however many control points there are.
class BorderedBand {
public:
    BorderedBand(int size, int halfWidth)
        : m_(size), w_(std::min(halfWidth, size)), band_(size_t(size) * size_t(2 * w_ + 1), 0.0),
          right_(size_t(size) * size_t(w_), 0.0), bottom_(size_t(w_) * size_t(size), 0.0) {}
    double& operator()(int r, int c) {
        if (c >= m_ - w_) return right_[size_t(r) * size_t(w_) + size_t(c - (m_ - w_))];
        if (r >= m_ - w_) return bottom_[size_t(r - (m_ - w_)) * size_t(m_) + size_t(c)];
        if (std::abs(r - c) <= w_) return band_[size_t(r) * size_t(2 * w_ + 1) + size_t(c - r + w_)];
        sink_ = 0.0; // structurally zero
        return sink_;
    }
    // Calls f(j) for the indices after i that may hold non-zeros in row or
    // column i: the band, then the border.
    template <class F>
    void ForTail(int i, F f) const {
        const int bandEnd = std::min(i + w_, m_ - 1);
        for (int j = i + 1; j <= bandEnd; ++j) f(j);
        for (int j = std::max(bandEnd + 1, m_ - w_); j < m_; ++j) f(j);
    }

private:
    int m_, w_;
    std::vector<double> band_, right_, bottom_;
    double sink_ = 0.0;
};

// The control points (x then y) of one fit; false when the system is
// singular or gives non-finite values.
bool SolveFit(const std::vector<MbCartPoint>& Q, const std::vector<double>& u, const std::vector<double>& w,
              const std::vector<double>& knots, int k, int M, bool closed, std::vector<double>& xy) {
    const int n = int(Q.size());
    const int S = closed ? M + k - 1 : M;
    std::vector<double> bx(size_t(M), 0.0), by(size_t(M), 0.0);
    // Open: band storage A[d][c] = A[c + d][c]; closed: the bordered band.
    std::vector<double> A(closed ? 0 : size_t(k) * size_t(M), 0.0);
    BorderedBand full(closed ? M : 0, k - 1);
    const auto band = [&](int d, int c) -> double& { return A[size_t(d) * size_t(M) + size_t(c)]; };
    double N[kMaxOrder];
    int s = k - 1;
    for (int j = 0; j < n; ++j) {
        while (s < S - 1 && u[size_t(j)] >= knots[size_t(s + 1)]) ++s;
        Basis(knots, k, s, u[size_t(j)], N);
        for (int r = 0; r < k; ++r) {
            const int cr = (s - k + 1 + r) % M;
            const double v = N[r] * w[size_t(j)];
            bx[size_t(cr)] += v * Q[size_t(j)].x;
            by[size_t(cr)] += v * Q[size_t(j)].y;
            for (int q = 0; q < k; ++q) {
                const int cq = (s - k + 1 + q) % M;
                if (closed)
                    full(cq, cr) += N[q] * v;
                else if (cq >= cr)
                    band(cq - cr, cr) += N[q] * v;
            }
        }
    }
    if (!closed) {
        // L D L^T by columns; the pivot is kept as its reciprocal.
        for (int c = 0; c < M; ++c) {
            const double pivot = band(0, c);
            if (!(pivot > kBandPivotMin)) return false;
            const double inv = 1.0 / pivot;
            band(0, c) = inv;
            const int reach = std::min(k - 1, M - 1 - c);
            for (int d = 1; d <= reach; ++d) {
                const double l = band(d, c) * inv;
                // Update the remaining band below row c.
                for (int e = d; e <= reach; ++e) band(e - d, c + d) -= l * band(e, c);
            }
            for (int d = 1; d <= reach; ++d) band(d, c) *= inv;
        }
        for (std::vector<double>* b : {&bx, &by}) {
            std::vector<double>& v = *b;
            for (int c = 0; c < M; ++c)
                for (int d = 1; d <= std::min(k - 1, M - 1 - c); ++d)
                    v[size_t(c + d)] -= band(d, c) * v[size_t(c)];
            for (int c = 0; c < M; ++c) v[size_t(c)] *= band(0, c);
            for (int c = M - 1; c >= 0; --c)
                for (int d = 1; d <= std::min(k - 1, M - 1 - c); ++d)
                    v[size_t(c)] -= band(d, c) * v[size_t(c + d)];
        }
    } else {
        for (int p = 0; p < M; ++p) {
            const double pivot = full(p, p);
            if (!(std::fabs(pivot) > kFullPivotMin)) return false;
            full.ForTail(p, [&](int r) {
                const double f = full(r, p) / pivot;
                if (f == 0.0) return;
                full(r, p) = 0.0;
                full.ForTail(p, [&](int c) { full(r, c) -= f * full(p, c); });
                bx[size_t(r)] -= f * bx[size_t(p)];
                by[size_t(r)] -= f * by[size_t(p)];
            });
        }
        for (std::vector<double>* b : {&bx, &by}) {
            std::vector<double>& v = *b;
            for (int j = M - 1; j >= 0; --j) {
                double x = v[size_t(j)];
                full.ForTail(j, [&](int q) { x -= full(j, q) * v[size_t(q)]; });
                v[size_t(j)] = x / full(j, j);
            }
        }
    }
    xy.resize(size_t(2 * M));
    for (int i = 0; i < M; ++i) {
        xy[size_t(i)] = bx[size_t(i)];
        xy[size_t(M + i)] = by[size_t(i)];
        if (!std::isfinite(bx[size_t(i)]) || !std::isfinite(by[size_t(i)])) return false;
    }
    return true;
}

} // namespace

bool CreateApproximateNurbs(SArray<MbCartPoint>& points, double tolerance, int order, MbNurbs& result) {
    const int n = int(points.Count());
    if (n <= 1) return false;
    const int k = order < 2 || order > kMaxOrder ? 2 : order;
    const double tol2 = tolerance * tolerance;
    const MbCartPoint& first = points[0];
    const MbCartPoint& lastPt = points[uint32_t(n - 1)];
    const bool closed =
        std::fabs(lastPt.x - first.x) < Math::LengthEps && std::fabs(lastPt.y - first.y) < Math::LengthEps;

    std::vector<MbCartPoint> Q(points.begin(), points.end());
    std::vector<double> u(size_t(n), 0.0), w(size_t(n), 0.0);
    for (int i = 1; i < n; ++i)
        u[size_t(i)] = u[size_t(i - 1)] + Q[size_t(i)].DistanceToPoint(Q[size_t(i - 1)]);
    const double total = u[size_t(n - 1)];
    // Coincident points have no chord length: nothing to fit.
    if (!(total > 0.0) || !std::isfinite(total)) return false;
    for (int i = 1; i < n; ++i) u[size_t(i)] /= total;
    w[0] = closed ? u[1] - u[0] : kEndWeight;
    for (int i = 1; i + 1 < n; ++i) w[size_t(i)] = (u[size_t(i + 1)] - u[size_t(i - 1)]) * 0.5;
    w[size_t(n - 1)] = closed ? u[size_t(n - 1)] - u[size_t(n - 2)] : kEndWeight;

    bool fitted = false;
    std::vector<double> knots, xy;
    MbNurbs fit;
    for (int m = n / 4 + 1; m <= n - k; ++m) {
        const int M = closed ? m : m + k - 1;
        // A periodic fit needs at least as many control points as the order.
        if (closed && M < k) continue;
        FitKnots(m, k, closed, u, knots);
        if (!SolveFit(Q, u, w, knots, k, M, closed, xy)) continue;
        fit.Init(k, closed, xy.data(), knots.data(), M, m + 2 * k - 1);
        if (fit.GetDegree() != k || fit.GetPointsCount() != M) continue;
        result.Init(fit);
        fitted = true;
        double e = 0.0;
        for (int j = 0; j < n; ++j) {
            double t = u[size_t(j)];
            MbCartPoint p;
            result.PointOn(t, p);
            const double dx = p.x - Q[size_t(j)].x, dy = p.y - Q[size_t(j)].y;
            e = std::max(e, dx * dx + dy * dy);
        }
        if (e <= tol2) return true;
    }
    return fitted;
}
