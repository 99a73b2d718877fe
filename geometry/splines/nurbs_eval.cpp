// NURBS evaluation: the basis in its three forms, the cached point and
// derivative evaluator, the power form of one basis function, the
// periodicity test, the break information and the two parameter-step rules
// that drive painting.
//
// The evaluator works on the homogeneous curve H(t) = sum N_i(t) * (w_i x_i,
// w_i y_i, w_i). For the span of t it keeps in spanCoeffs the diagonal of the
// table of the span's weighted control points and their scaled differences
// (column c holds the c-th differences): the Newton coefficients of the
// span's polynomial. A later parameter in the same span reuses them, and the
// same parameter again reuses homDerivs as well.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/curves/break_info.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/nurbs_detail.h"
#include "geometry/splines/piece_hulls.h"

using nurbs_detail::kEps52;

namespace {

// Orders up to this keep their scratch on the stack.
constexpr int kMaxLocalOrder = 32;

// The loops over a span of the small orders are unrolled whole, so that the
// triangle's values stay in registers. Not under the address sanitizer: its
// checks in every unrolled copy take the optimiser half a minute on this
// file, and there speed is not what is measured.
#if defined(__SANITIZE_ADDRESS__)
#define Z5_UNROLL
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Z5_UNROLL
#endif
#endif
#ifndef Z5_UNROLL
#define Z5_UNROLL _Pragma("GCC unroll 8")
#endif

} // namespace

void nurbs_detail::BasisValues(const double* kts, int k, double x, int s, double* out) {
    double right[kMaxLocalOrder], left[kMaxLocalOrder];
    std::vector<double> rightHeap, leftHeap;
    double* R = right;
    double* L = left;
    if (k > kMaxLocalOrder) {
        rightHeap.resize(size_t(k));
        leftHeap.resize(size_t(k));
        R = rightHeap.data();
        L = leftHeap.data();
    }
    out[0] = 1.0;
    for (int i = 0; i + 1 < k; ++i) {
        R[i] = kts[s + i + 1] - x;
        L[i] = x - kts[s - i];
        double saved = 0.0;
        for (int j = 0; j <= i; ++j) {
            const double den = R[j] + L[i - j];
            const double temp = den != 0.0 ? out[j] / den : 0.0;
            out[j] = saved + R[j] * temp;
            saved = L[i - j] * temp;
        }
        out[i + 1] = saved;
    }
}

void MbNurbs::Bsplvb(double x, int s, SArray<double>& out) const {
    const int k = degree;
    if (k < 1 || int(out.Count()) < k || s - k + 1 < 0 || s + k - 1 > knotUpper) return;
    nurbs_detail::BasisValues(knots.GetAddr(), k, x, s, out.GetAddr());
}

namespace {

// The span's Newton coefficients from its k weighted control points (read
// in place, with one index wrap): the table of scaled differences, column
// by column in place, keeps its diagonal. Answers whether the weights are
// all equal, so that the weight's differences are all zero.
template <int K>
bool SpanCoefficients(int k, const MbCartPoint* P, const double* W, int n, int first, const double* U,
                      MbHomogeneous* d) {
    if constexpr (K > 0) k = K;
    int i = first < n ? first : first % n;
    bool plain = true;
    const double w0 = W[i];
    Z5_UNROLL
    for (int r = 0; r < k; ++r, i = i + 1 < n ? i + 1 : 0) {
        d[r].Set(P[i], W[i]);
        plain = plain && W[i] == w0;
    }
    Z5_UNROLL
    for (int c = 1; c < k; ++c) Z5_UNROLL
    for (int r = k - 1; r >= c; --r) d[r] = (d[r] - d[r - 1]) / (U[first + r + k - c] - U[first + r]);
    return plain;
}

// The homogeneous point and its k - 1 derivatives at t from the span's
// Newton coefficients: each round of the triangle multiplies by the
// distances to the span's knots and adds the next coefficient, from the
// last, and gives the next lower derivative, which is scaled by (k - 1) ...
// (k - d). For a span of equal weights the weight is that weight and its
// derivatives 0, as the full triangle would compute them. The coordinates
// are worked on apart (no store of one read back as part of a wider load).
template <int K, bool Plain>
void SpanDerivatives(int k, const MbHomogeneous* coeffs, const double* U, double t, MbHomogeneous* out,
                     double* scratch) {
    if constexpr (K > 0) k = K;
    double* const x = scratch;
    double* const vx = scratch + k;
    double* const vy = scratch + 2 * k;
    double* const vw = scratch + 3 * k;
    double* const scale = scratch + 4 * k;
    scale[0] = 1.0;
    Z5_UNROLL
    for (int i = 1; i < k; ++i) scale[i] = scale[i - 1] * double(k - i);
    Z5_UNROLL
    for (int i = 0; i < k; ++i) {
        vx[i] = coeffs[i].x;
        vy[i] = coeffs[i].y;
        if constexpr (!Plain) vw[i] = coeffs[i].w;
    }
    Z5_UNROLL
    for (int i = 1; i < k; ++i) x[i] = t - U[i];
    auto put = [&](int d) {
        out[d].x = vx[k - 1] * scale[d];
        out[d].y = vy[k - 1] * scale[d];
        if constexpr (Plain)
            out[d].w = d == 0 ? coeffs[0].w : 0.0;
        else
            out[d].w = vw[k - 1] * scale[d];
    };
    put(k - 1);
    Z5_UNROLL
    for (int j = 0; j <= k - 2; ++j) {
        Z5_UNROLL
        for (int i = k - 1; i >= j + 1; --i) {
            vx[i] = vx[i] * x[i] + vx[i - 1];
            vy[i] = vy[i] * x[i] + vy[i - 1];
            if constexpr (!Plain) vw[i] = vw[i] * x[i] + vw[i - 1];
        }
        put(k - 2 - j);
    }
}

template <int K>
void SpanDerivatives(int k, bool plain, const MbHomogeneous* coeffs, const double* U, double t,
                     MbHomogeneous* out) {
    // Scratch on the stack, on the heap only for orders above kMaxLocalOrder.
    constexpr int kLocal = K > 0 ? K : kMaxLocalOrder;
    double local[5 * kLocal];
    std::vector<double> heap;
    double* scratch = local;
    if (K == 0 && k > kLocal) {
        heap.resize(5 * size_t(k));
        scratch = heap.data();
    }
    if (plain)
        SpanDerivatives<K, true>(k, coeffs, U, t, out, scratch);
    else
        SpanDerivatives<K, false>(k, coeffs, U, t, out, scratch);
}

// A span whose weights differ by more than this factor is summed from its
// basis values about its heaviest control point (SteepSpanDerivatives).
constexpr double kSteepWeights = 1e3;

// The homogeneous curve moved by -origin and its derivatives up to the third
// at t on span s, from the basis values and their derivatives (de Boor's
// triangle, every quotient of positive knot distances); origin is the control
// point of the largest term of the weight sum at t. Where a weight outweighs
// its neighbours by many orders, the curve dwells at its control point and
// runs off it with a speed many orders below the size of the homogeneous
// terms: the differences of the Newton form and the quotient W A' - A W'
// lose that speed in their rounding. About the dwelling point that point's
// own term is zero, the weight sum is a sum of positive terms, and the small
// terms keep their digits.
// K > 0 fixes the order, so that the loops over the triangle unroll (the
// same operations in the same order as for any order).
template <int K>
void SteepSpanDerivativesOf(int k, const MbCartPoint* P, const double* W, int n, const double* U, int s,
                            double t, MbCartPoint& origin, MbHomogeneous* out) {
    if constexpr (K > 0) k = K;
    const int p = k - 1, nd = std::min(p, 3);
    const size_t kk = size_t(k);
    constexpr int kLocal = K > 0 ? K : kMaxLocalOrder;
    double local[kLocal * kLocal + 8 * kLocal];
    std::vector<double> heap;
    double* ndu = local;
    if (K == 0 && k > kMaxLocalOrder) {
        heap.resize(kk * kk + 8 * kk);
        ndu = heap.data();
    }
    // ndu[j][r] (r < j): knot distances; ndu[r][j] (r <= j): basis values of order j + 1.
    double* const left = ndu + kk * kk;
    double* const right = left + kk;
    double* const a0 = right + kk;
    double* const a1 = a0 + kk;
    double* const ders = a1 + kk; // 4 rows of k
    auto at = [kk](double* m, int r, int c) -> double& { return m[size_t(r) * kk + size_t(c)]; };
    at(ndu, 0, 0) = 1.0;
    Z5_UNROLL
    for (int j = 1; j <= p; ++j) {
        left[j] = t - U[s + 1 - j];
        right[j] = U[s + j] - t;
        double saved = 0.0;
        Z5_UNROLL
        for (int r = 0; r < j; ++r) {
            at(ndu, j, r) = right[r + 1] + left[j - r];
            const double temp = at(ndu, r, j - 1) / at(ndu, j, r);
            at(ndu, r, j) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        at(ndu, j, j) = saved;
    }
    Z5_UNROLL
    for (int j = 0; j <= p; ++j) ders[j] = at(ndu, j, p);
    Z5_UNROLL
    for (int r = 0; r <= p; ++r) {
        double* as = a0;
        double* an = a1;
        as[0] = 1.0;
        Z5_UNROLL
        for (int q = 1; q <= nd; ++q) {
            double d = 0.0;
            const int rq = r - q, pq = p - q;
            if (r >= q) {
                an[0] = as[0] / at(ndu, pq + 1, rq);
                d = an[0] * at(ndu, rq, pq);
            }
            const int j1 = rq >= -1 ? 1 : -rq, j2 = r - 1 <= pq ? q - 1 : p - r;
            Z5_UNROLL
            for (int j = j1; j <= j2; ++j) {
                an[j] = (as[j] - as[j - 1]) / at(ndu, pq + 1, rq + j);
                d += an[j] * at(ndu, rq + j, pq);
            }
            if (r <= pq) {
                an[q] = -as[q - 1] / at(ndu, pq + 1, r);
                d += an[q] * at(ndu, r, pq);
            }
            ders[size_t(q) * kk + size_t(r)] = d;
            std::swap(as, an);
        }
    }
    double f = double(p);
    Z5_UNROLL
    for (int q = 1; q <= nd; ++q) {
        Z5_UNROLL
        for (int j = 0; j <= p; ++j) ders[size_t(q) * kk + size_t(j)] *= f;
        f *= double(p - q);
    }
    for (int q = 0; q < k; ++q) out[q] = MbHomogeneous();
    const int first = s - p;
    int i = first < n ? first : first % n;
    double largest = -1.0;
    Z5_UNROLL
    for (int r = 0, j = i; r <= p; ++r, j = j + 1 < n ? j + 1 : 0)
        if (W[j] * ders[r] > largest) {
            largest = W[j] * ders[r];
            origin = P[j];
        }
    Z5_UNROLL
    for (int r = 0; r <= p; ++r, i = i + 1 < n ? i + 1 : 0) {
        const double w = W[i], x = (P[i].x - origin.x) * w, y = (P[i].y - origin.y) * w;
        Z5_UNROLL
        for (int q = 0; q <= nd; ++q) {
            const double N = ders[size_t(q) * kk + size_t(r)];
            out[q].x += N * x;
            out[q].y += N * y;
            out[q].w += N * w;
        }
    }
}

// SteepSpanDerivativesOf the order k, those of orders 3 and 4 unrolled.
// Kept out of line, with the choice among them: inlined, their scratch and
// the control points they read cost the registers of the plain spans'
// evaluation that every other span takes (an order 5 evaluation at random
// 420 instructions, 553 so; the choice alone inside Evaluate made the
// benchmark of rational order 4 evaluations 12 % dearer).
[[gnu::noinline]] void SteepSpanDerivatives(int k, const MbCartPoint* P, const double* W, int n,
                                            const double* U, int s, double t, MbCartPoint& origin,
                                            MbHomogeneous* out) {
    switch (k) {
    case 3: return SteepSpanDerivativesOf<3>(k, P, W, n, U, s, t, origin, out);
    case 4: return SteepSpanDerivativesOf<4>(k, P, W, n, U, s, t, origin, out);
    default: return SteepSpanDerivativesOf<0>(k, P, W, n, U, s, t, origin, out);
    }
}

// Whether the k weights of the span from control point first (one index
// wrap) are all positive and spread wider than kSteepWeights.
template <int K>
[[gnu::noinline]] bool SteepWeights(int k, const double* W, int n, int first) {
    if constexpr (K > 0) k = K;
    int i = first < n ? first : first % n;
    double lo = W[i], hi = W[i];
    Z5_UNROLL
    for (int r = 1; r < k; ++r) {
        i = i + 1 < n ? i + 1 : 0;
        lo = W[i] < lo ? W[i] : lo;
        hi = W[i] > hi ? W[i] : hi;
    }
    return lo > 0.0 && hi > kSteepWeights * lo;
}

// Whether any span's weights can be steep (SteepWeights): the positive
// weights among the n spread wider than kSteepWeights.
[[gnu::noinline]] bool MaySpanSteepWeights(const double* W, int n) {
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < n; ++i)
        if (W[i] > 0.0) {
            lo = lo > 0.0 && lo < W[i] ? lo : W[i];
            hi = hi > W[i] ? hi : W[i];
        }
    return lo > 0.0 && hi > kSteepWeights * lo;
}

} // namespace

void MbNurbs::Evaluate(double t) const {
    const int k = degree;
    const int n = int(points.Count());
    const bool usable = k >= 2 && n >= 1 && int(weights.Count()) == n && int(knots.Count()) >= 2 * k &&
                        int(homDerivs.Count()) == k && int(spanCoeffs.Count()) == k && tMax > tMin;
    if (!usable) {
        // No parameter range (or no structure): the first control point with
        // zero derivatives, never a division by a zero knot interval.
        if (homDerivs.Count() == 0) homDerivs.Fill(1, MbHomogeneous());
        for (MbHomogeneous& h : homDerivs) h = MbHomogeneous();
        if (n >= 1) homDerivs[0].Set(points[0], weights.Count() ? weights[0] : 1.0);
        if (homDerivs[0].w == 0.0) homDerivs[0].w = 1.0;
        evalParam = t;
        cachedSpan = kNoSpan;
        return;
    }
    evalParam = t;
    const double* U = knots.GetAddr();
    // Ascending parameters mostly stay in the span of the last evaluation.
    const int last = cachedSpan;
    const bool same = last >= k - 1 && last + 1 < int(knots.Count()) && U[last] < t && t <= U[last + 1];
    const int s = same ? last : Interv(t);
    const int b = s - k + 1;
    MbHomogeneous* coeffs = spanCoeffs.GetAddr();
    MbHomogeneous* out = homDerivs.GetAddr();
    const bool newSpan = s != cachedSpan;
    if (newSpan) {
        // A parameter at random changes the span on nearly every call: the
        // control points are read in place, with no division per point.
        if (cachedSpan == kNoSpan) {
            curveSteep = MaySpanSteepWeights(weights.GetAddr(), n);
            spanSteep = false;
        }
        cachedSpan = s;
        const MbCartPoint* P = points.GetAddr();
        const double* W = weights.GetAddr();
        switch (k) {
        case 2: spanPlain = SpanCoefficients<2>(k, P, W, n, b, U, coeffs); break;
        case 3: spanPlain = SpanCoefficients<3>(k, P, W, n, b, U, coeffs); break;
        case 4: spanPlain = SpanCoefficients<4>(k, P, W, n, b, U, coeffs); break;
        case 5: spanPlain = SpanCoefficients<5>(k, P, W, n, b, U, coeffs); break;
        case 6: spanPlain = SpanCoefficients<6>(k, P, W, n, b, U, coeffs); break;
        default: spanPlain = SpanCoefficients<0>(k, P, W, n, b, U, coeffs); break;
        }
    }
    // Only a curve whose weights spread wide can have steep spans.
    if (curveSteep && (newSpan || spanSteep) && EvaluateSteep(t, newSpan)) return;
    switch (k) {
    case 2: SpanDerivatives<2>(k, spanPlain, coeffs, U + b, t, out); break;
    case 3: SpanDerivatives<3>(k, spanPlain, coeffs, U + b, t, out); break;
    case 4: SpanDerivatives<4>(k, spanPlain, coeffs, U + b, t, out); break;
    case 5: SpanDerivatives<5>(k, spanPlain, coeffs, U + b, t, out); break;
    case 6: SpanDerivatives<6>(k, spanPlain, coeffs, U + b, t, out); break;
    default: SpanDerivatives<0>(k, spanPlain, coeffs, U + b, t, out); break;
    }
}

bool MbNurbs::EvaluateSteep(double t, bool newSpan) const {
    const int k = degree, n = int(points.Count()), s = cachedSpan;
    const double* W = weights.GetAddr();
    // Only weights that differ can be steep.
    if (newSpan)
        spanSteep = !spanPlain && (k == 3   ? SteepWeights<3>(k, W, n, s - k + 1)
                                   : k == 4 ? SteepWeights<4>(k, W, n, s - k + 1)
                                            : SteepWeights<0>(k, W, n, s - k + 1));
    if (!spanSteep) return false;
    SteepSpanDerivatives(k, points.GetAddr(), W, n, knots.GetAddr(), s, t, spanOrigin, homDerivs.GetAddr());
    return true;
}

#undef Z5_UNROLL

void MbNurbs::PointOn(double& t, MbCartPoint& p) const {
    Vvalue(t);
    const MbHomogeneous& H = homDerivs[0];
    // A plain curve's weight is exactly 1: nothing to divide.
    p = H.w != 0.0 && H.w != 1.0 ? MbCartPoint(H.x / H.w, H.y / H.w) : MbCartPoint(H.x, H.y);
    if (spanSteep && cachedSpan != kNoSpan) p = MbCartPoint(spanOrigin.x + p.x, spanOrigin.y + p.y);
}

// The derivatives of C = A / W come from those of the homogeneous curve by
// A^(d) = sum over i of binomial(d, i) W^(i) C^(d - i):
//   C1 = (A1 - W1 C) / W, C2 = (A2 - 2 W1 C1 - W2 C) / W,
//   C3 = (A3 - 3 W1 C2 - 3 W2 C1 - W3 C) / W
// (the digit the order of the derivative). The homogeneous derivatives past
// the order are zero, but those of the weight function only vanish when all
// weights are equal, so a rational curve of order 2 still bends. A zero
// weight sum leaves every derivative zero. (HomDer, in the header, reads
// them.)
void MbNurbs::FirstDer(double& t, MbVector& v) const {
    Vvalue(t);
    const MbHomogeneous &h0 = HomDer(0), &h1 = HomDer(1);
    if (h0.w == 1.0 && h1.w == 0.0) {
        // A span of weights 1: the terms of the weight are exact zeros.
        v = MbVector(h1.x, h1.y);
        return;
    }
    if (h0.w == 0.0) {
        v = MbVector();
        return;
    }
    const double f = h0.w != 1.0 ? 1.0 / h0.w : 1.0;
    v = MbVector((h1.x - h1.w * h0.x * f) * f, (h1.y - h1.w * h0.y * f) * f);
}

void MbNurbs::SecondDer(double& t, MbVector& v) const {
    Vvalue(t);
    const MbHomogeneous &h0 = HomDer(0), &h1 = HomDer(1), &h2 = HomDer(2);
    if (h0.w == 1.0 && h1.w == 0.0 && h2.w == 0.0) {
        v = MbVector(h2.x, h2.y);
        return;
    }
    if (h0.w == 0.0) {
        v = MbVector();
        return;
    }
    const double f = h0.w != 1.0 ? 1.0 / h0.w : 1.0;
    const double x0 = h0.x * f, y0 = h0.y * f;
    const double x1 = (h1.x - h1.w * x0) * f, y1 = (h1.y - h1.w * y0) * f;
    v = MbVector((h2.x - 2.0 * h1.w * x1 - h2.w * x0) * f, (h2.y - 2.0 * h1.w * y1 - h2.w * y0) * f);
}

void MbNurbs::ThirdDer(double& t, MbVector& v) const {
    Vvalue(t);
    const MbHomogeneous &h0 = HomDer(0), &h1 = HomDer(1), &h2 = HomDer(2), &h3 = HomDer(3);
    if (h0.w == 0.0) {
        v = MbVector();
        return;
    }
    const double f = h0.w != 1.0 ? 1.0 / h0.w : 1.0;
    const double x0 = h0.x * f, y0 = h0.y * f;
    const double x1 = (h1.x - h1.w * x0) * f, y1 = (h1.y - h1.w * y0) * f;
    const double x2 = (h2.x - 2.0 * h1.w * x1 - h2.w * x0) * f, y2 = (h2.y - 2.0 * h1.w * y1 - h2.w * y0) * f;
    v = MbVector((h3.x - 3.0 * h1.w * x2 - 3.0 * h2.w * x1 - h3.w * x0) * f,
                 (h3.y - 3.0 * h1.w * y2 - 3.0 * h2.w * y1 - h3.w * y0) * f);
}

int MbNurbs::BasicFunctions(double& t, int index, double* values, int& span, double& invSum) const {
    const int k = degree;
    const int n = int(points.Count());
    invSum = 0.0;
    if (!values || k < 2 || n < 1 || int(knots.Count()) < 2 * k || index < 0 || index >= k ||
        int(weights.Count()) != n)
        return 0;
    NormalizeParam(t);
    span = Interv(t);
    const int f = span - k + 1;
    // Three k x k tables: inverse knot differences, parameter differences and
    // the basis triangle. Small orders keep them on the stack.
    const size_t kk = size_t(k);
    constexpr int kLocal = 8;
    double local[3 * kLocal * kLocal] = {};
    std::vector<double> heap;
    double* tables = local;
    if (k > kLocal) {
        heap.assign(3 * kk * kk, 0.0);
        tables = heap.data();
    }
    double* const D = tables;
    double* const E = tables + kk * kk;
    double* const N = tables + 2 * kk * kk;
    auto at = [kk](double* m, int r, int c) -> double& { return m[size_t(r) * kk + size_t(c)]; };
    at(N, 0, 0) = 1.0;
    for (int i = 1; i <= k - 1; ++i)
        for (int j = i; j <= k - 1; ++j)
            at(D, k - i, j - i + 1) = 1.0 / (knots[uint32_t(f + k + j - i)] - knots[uint32_t(f + j)]);
    for (int i = 0; i <= k - 2; ++i)
        for (int j = k - 1; j >= i + 1; --j) at(E, k - i - 1, j - i) = t - knots[uint32_t(f + j)];
    for (int i = 1; i <= k - 1; ++i) {
        for (int j = i; j >= 0; --j) {
            if (j == i)
                at(N, i, i) = at(E, i, i) * at(D, i, i) * at(N, i - 1, i - 1);
            else if (j > 0)
                at(N, i, j) = (1.0 - at(E, i, j + 1) * at(D, i, j + 1)) * at(N, i - 1, j) +
                              at(E, i, j) * at(D, i, j) * at(N, i - 1, j - 1);
            else
                at(N, i, 0) = (1.0 - at(E, i, 1) * at(D, i, 1)) * at(N, i - 1, 0);
        }
    }
    double sum = 0.0;
    for (int c = 0; c <= k - index - 1; ++c) {
        values[c] = at(N, k - index - 1, c);
        sum += values[c] * weights[uint32_t(((c + f) % n + n) % n)];
    }
    if (sum >= kEps52) {
        invSum = 1.0 / sum;
        return 1;
    }
    invSum = sum;
    return 0;
}

void MbNurbs::BiC(int i, int r, int j, double* coeffs) const {
    const int k = degree;
    if (!coeffs || r < 0 || r + 1 > kMaxBiCOrder || k > kMaxBiCOrder || i < 0 || i + r + 1 > knotUpper)
        return;
    for (int m = 0; m < std::max(k, r + 1); ++m) coeffs[m] = 0.0;
    if (r < 1) {
        coeffs[0] = i == j ? 1.0 : 0.0;
        return;
    }
    double L[kMaxBiCOrder] = {}, R[kMaxBiCOrder] = {};
    double alpha = 0.0, beta = 0.0;
    const double ui = knots[uint32_t(i)], uir = knots[uint32_t(i + r)], uir1 = knots[uint32_t(i + r + 1)];
    const double ui1 = knots[uint32_t(i + 1)];
    if (i > j - r && uir != ui) {
        BiC(i, r - 1, j, L);
        alpha = 1.0 / (uir - ui);
    }
    if (i < j && uir1 != ui1) {
        BiC(i + 1, r - 1, j, R);
        beta = 1.0 / (uir1 - ui1);
    }
    coeffs[r] = L[r - 1] * alpha - R[r - 1] * beta;
    coeffs[0] = uir1 * R[0] * beta - ui * L[0] * alpha;
    for (int m = r - 1; m >= 1; --m)
        coeffs[m] = (L[m - 1] - ui * L[m]) * alpha + (uir1 * R[m] - R[m - 1]) * beta;
}

int MbNurbs::WeightFunctions(double& t, double* values) const {
    const int k = degree;
    const int n = int(points.Count());
    if (!values || k < 2 || n < 1 || int(knots.Count()) < 2 * k) return 0;
    const double lo = knots[uint32_t(k - 1)];
    const double hi = knots[uint32_t(std::min(n - 1 + k, knotUpper))];
    if (closed && form == ncf_Free) FoldParameter(t, lo, hi, hi - lo);
    t = std::isnan(t) ? lo : std::clamp(t, lo, hi);
    // First index at or after k with knots[i] >= t: spans closed on the right.
    int i = k;
    while (i < knotUpper - k + 1 && knots[uint32_t(i)] < t) ++i;
    const int s = i - 1;
    // Basis of orders k - 1 and k on span s (de Boor's triangle), then the
    // derivative of order k from the order k - 1 values.
    std::vector<double> lower(size_t(k), 0.0), upper(size_t(k), 0.0);
    std::vector<double> left(static_cast<size_t>(k)), right(static_cast<size_t>(k));
    upper[0] = 1.0;
    for (int q = 0; q + 1 < k; ++q) {
        if (q + 2 == k) lower = upper; // the order k - 1 values before the last round
        right[size_t(q)] = knots[uint32_t(s + q + 1)] - t;
        left[size_t(q)] = t - knots[uint32_t(s - q)];
        double saved = 0.0;
        for (int j = 0; j <= q; ++j) {
            const double den = right[size_t(j)] + left[size_t(q - j)];
            const double temp = den != 0.0 ? upper[size_t(j)] / den : 0.0;
            upper[size_t(j)] = saved + right[size_t(j)] * temp;
            saved = left[size_t(q - j)] * temp;
        }
        upper[size_t(q + 1)] = saved;
    }
    if (k == 2) lower[0] = 1.0;
    // lower[j] (j = 0 .. k - 2) belongs to control point s - k + 2 + j.
    const int base = s - k + 1;
    for (int c = 0; c < k; ++c) {
        values[c] = upper[size_t(c)];
        const int g = base + c; // basis N(g, k)
        double d = 0.0;
        const int jl = c - 1; // N(g, k - 1) is lower[c - 1]
        const double d1 = knots[uint32_t(g + k - 1)] - knots[uint32_t(g)];
        const double d2 = knots[uint32_t(g + k)] - knots[uint32_t(g + 1)];
        if (jl >= 0 && d1 > 0.0) d += lower[size_t(jl)] / d1;
        if (c <= k - 2 && d2 > 0.0) d -= lower[size_t(c)] / d2;
        values[k + c] = double(k - 1) * d;
    }
    return base;
}

bool MbNurbs::IsPeriodic() const {
    double a = tMin, b = tMax;
    MbCartPoint p1, p2;
    PointOn(a, p1);
    PointOn(b, p2);
    if (!(std::fabs(p1.x - p2.x) < Math::LengthEps) || !(std::fabs(p1.y - p2.y) < Math::LengthEps))
        return false;
    MbVector d1, d2;
    a = tMin;
    b = tMax;
    FirstDer(a, d1);
    FirstDer(b, d2);
    const double l1 = d1.Length(), l2 = d2.Length();
    if (l1 < Math::LengthEps || l2 < Math::LengthEps) return true;
    return std::fabs(d1.Cross(d2)) / (l1 * l2) < Math::AngleEps;
}

// --- nearest point: each piece bounded by its hull (piece_hulls.h) ------------------

double MbNurbs::PointProjection(const MbCartPoint& p) const { return SplineProjection(*this, p); }

double MbNurbs::DistanceToPoint(const MbCartPoint& p) const { return SplineDistance(*this, p); }

// --- break information ------------------------------------------------------------

bool MbNurbs::GetBreakInfo(MbBreakInfo& info) const {
    const int k = degree;
    const int count = int(knots.Count());
    if (k - 1 >= count - k || points.Count() < 2 || k < 2) return false;
    info.Reset(closed, closed ? tMax - tMin : 0.0);
    const double eps = Math::paramEpsilon;
    auto der = [this](double t, int order) {
        MbVector v;
        if (order == 1)
            FirstDer(t, v);
        else if (order == 2)
            SecondDer(t, v);
        else
            ThirdDer(t, v);
        return v;
    };
    auto endKind = [&](double t) { return der(t, 1).Length() > eps ? br_Second : br_First; };
    if (!closed) info.Append(tMin, endKind(tMin));
    int i = k;
    const int lastIdx = count - k; // index of tMax
    if (closed) {
        i = k - 1;
        while (i > 0 && knots[uint32_t(i - 1)] == knots[uint32_t(k - 1)]) --i;
    }
    const int stop = closed ? lastIdx : lastIdx - 1;
    while (i <= stop) {
        const double kappa = knots[uint32_t(i)];
        int m = 0;
        while (i + m < count && knots[uint32_t(i + m)] == kappa) ++m;
        const int C = k - m;
        if (closed || (kappa > tMin && kappa < tMax)) {
            for (int j = 1; j <= 3; ++j) {
                const MbVector left = der(kappa - eps, j);
                const double ls = nurbs_detail::NormL1(left);
                bool jumps = ls < eps;
                if (!jumps && C < j + 1) {
                    const MbVector right = der(kappa + eps, j);
                    const double rs = nurbs_detail::NormL1(right);
                    jumps = rs < eps || 0.15 * (ls + rs) < nurbs_detail::NormL1(left - right);
                }
                if (jumps) {
                    info.Append(kappa, MbBreakItem(j));
                    break;
                }
            }
        }
        i += m;
    }
    if (!closed) info.Append(tMax, endKind(tMax));

    // Turning of the control polygon and its size.
    double T = 0.0;
    MbRect box;
    for (uint32_t j = 0; j < points.Count(); ++j) box.Include(points[j]);
    for (uint32_t j = 2; j < points.Count(); ++j) {
        const MbVector e0 = points[j - 1] - points[j - 2], e1 = points[j] - points[j - 1];
        const double s0 = nurbs_detail::NormL1(e0), s1 = nurbs_detail::NormL1(e1);
        if (s0 > eps && s1 > eps) T += nurbs_detail::NormL1(e1 - e0) / (s0 + s1);
    }
    if (T > eps) info.nurbsDensity = (tMax - tMin) / T;
    info.nurbsSize = std::max(0.5 * std::hypot(box.xmax - box.xmin, box.ymax - box.ymin), eps);
    return true;
}

// --- parameter steps -----------------------------------------------------------------
//
// Both rules walk from t forwards and backwards at once, span by span,
// spending budgets (chord sag or curvature change, and tangent turning), and
// answer the shorter walk. A walk ends with a code: positive to go on, 0 when
// a budget is spent, negative at a knot run, a curve end or the seam.

namespace {

// One walking direction of the step rules.
struct NurbsWalk {
    bool forward = true;
    double cur = 0.0;
    double start = 0.0;
    double step = 0.0;
    int span = 0;
    int code = 1;
    double angle = 0.0; // angle budget
    double sag = 0.0;   // sag (or curvature) budget
    double d1 = 0.0, d2 = 0.0, d3 = 0.0, d4 = 0.0;
};

// The span of a walk step: its ends, 1% of its length and the distance
// from t to its end in the walking direction.
struct SpanReach {
    double a, b, over, dist;
};

SpanReach Reach(const SArray<double>& knots, int span, double t, bool forward) {
    const double a = knots[uint32_t(span)], b = knots[uint32_t(span + 1)];
    return {a, b, 0.01 * (b - a), forward ? b - t : t - a};
}

// A span without curvature is crossed in one step (in k - 1 steps above
// the cubic).
double StraightStep(const SpanReach& r, int k) { return k - 1 > 3 ? (r.b - r.a) / double(k - 1) : r.b - r.a; }

// Bound on the walk iterations: each one leaves a span or spends a share of
// a budget, so this is never reached by a sound curve.
int WalkLimit(int knotCount) { return 8 * knotCount + 64; }

// After a walk step: the accumulated step, at most the period (then the
// end code); a closed curve's walk that met its end goes on from the other
// end, treated like a knot run (seamCode).
void FoldWalk(NurbsWalk& w, double period, bool isClosed, int endCode, int seamCode) {
    w.step = w.forward ? w.cur - w.start : w.start - w.cur;
    if (w.step > period) {
        w.step = period;
        w.code = endCode;
    } else if (isClosed && w.code == endCode) {
        const double shift = w.forward ? -period : period;
        w.cur += shift;
        w.start += shift;
        w.code = seamCode;
    }
}

// Both walks at a curve end: their sum; one at an end: the other one;
// otherwise the shorter. Never below paramEpsilon.
double WalkResult(const NurbsWalk& fw, const NurbsWalk& bw, int endCode) {
    double result;
    if (fw.code == endCode && bw.code == endCode)
        result = fw.step + bw.step;
    else if (fw.code == endCode)
        result = bw.step;
    else if (bw.code == endCode)
        result = fw.step;
    else
        result = std::min(fw.step, bw.step);
    return std::isfinite(result) ? std::max(result, Math::paramEpsilon) : Math::paramEpsilon;
}

} // namespace

bool MbNurbs::WalkSpan(double t, int& span, int lastIdx) const {
    const int k = degree;
    const double uFirst = knots[uint32_t(k - 1)], uLast = knots[uint32_t(lastIdx)];
    if (t < uFirst || t > uLast) return false;
    if (t == uFirst)
        span = k - 1;
    else if (t == uLast)
        span = lastIdx - 1;
    span = std::clamp(span, k - 1, lastIdx - 1);
    return true;
}

bool MbNurbs::CrossKnotRun(bool forward, int span, int lastIdx, double dist, double& step, int& run) const {
    const int k = degree;
    run = 0;
    if (forward) {
        const double b = knots[uint32_t(span + 1)];
        if (!(b < knots[uint32_t(lastIdx)])) return false;
        int idx = span + 1;
        while (idx <= lastIdx && knots[uint32_t(idx)] == b) {
            ++run;
            ++idx;
        }
        const double next = idx <= knotUpper ? knots[uint32_t(idx)] : b;
        step = dist + 0.01 * (next - b);
    } else {
        const double a = knots[uint32_t(span)];
        if (!(a > knots[uint32_t(k - 1)])) return false;
        int idx = span;
        while (idx >= k - 1 && knots[uint32_t(idx)] == a) {
            ++run;
            --idx;
        }
        const double prev = idx >= 0 ? knots[uint32_t(idx)] : a;
        step = dist + 0.01 * (a - prev);
    }
    return true;
}

int MbNurbs::SurStep(bool useAngle, double& t, double& step, int& span, int lastIdx, bool forward,
                     double& angleBudget, double& sagBudget, double d1, double d2, double d3, double d4,
                     double angleFloor, double sagFloor) const {
    const int k = degree;
    if (!WalkSpan(t, span, lastIdx)) return -2;
    const SpanReach r = Reach(knots, span, t, forward);
    const double over = r.over, dist = r.dist;
    if (d2 >= Math::FineEps || d4 >= Math::FineEps) {
        step = dist + over;
        // The second derivative may change by at most half over the step.
        if (0.5 * d2 < d4 * step) step = 0.5 * d2 / d4 + over;
        if (d3 * step <= sagBudget) {
            sagBudget -= d3 * step;
        } else {
            step = sagBudget / d3;
            sagBudget = 0.0;
        }
        if (useAngle) {
            const double A = angleBudget * d1;
            if (d2 * step > A) {
                step = A / d2 + over;
                angleBudget = 0.0;
            } else if (A <= d2 * over) {
                angleBudget = 0.0;
            } else {
                angleBudget -= d2 * step / d1;
            }
        }
    } else {
        step = StraightStep(r, k);
    }
    int code = (sagBudget >= sagFloor && (!useAngle || angleBudget >= angleFloor)) ? 1 : 0;
    int run = 0;
    if (dist <= step) {
        if (!CrossKnotRun(forward, span, lastIdx, dist, step, run))
            code = -2;
        else if (run >= k - 1)
            code = -1;
    }
    t += forward ? step : -step;
    return code;
}

double MbNurbs::StepD(double& t, double sag, bool useAngle, double angle) const {
    const int k = degree;
    const double period = tMax - tMin;
    if (k < 2 || int(knots.Count()) < 2 * k || points.Count() == 0 || !(period > 0.0))
        return Math::paramEpsilon;
    NormalizeParam(t);
    const int lastIdx = knotUpper - k + 1;
    auto measure = [&](NurbsWalk& w) {
        MbVector v;
        double s = w.cur;
        if (useAngle) {
            FirstDer(s, v);
            w.d1 = v.Length();
        }
        s = w.cur;
        SecondDer(s, v);
        w.d2 = v.Length();
        w.d3 = std::sqrt(w.d2);
        s = w.cur;
        ThirdDer(s, v);
        w.d4 = v.Length();
        w.span = cachedSpan >= 0 ? cachedSpan : Interv(w.cur);
    };
    const double S = 2.0 * std::sqrt(2.0 * sag), sagFloor = 0.1 * S;
    const double angleFloor = 0.1 * angle;
    NurbsWalk fw, bw;
    fw.cur = fw.start = t;
    fw.sag = S;
    fw.angle = angle;
    measure(fw);
    bw = fw;
    bw.forward = false;

    // At a corner (a run of k - 1 knots or the seam) the jump of the tangent
    // is paid from the budgets; the walk goes on while they last.
    auto corner = [&](NurbsWalk& w) {
        const double tc =
            w.forward ? knots[uint32_t(w.span + 1)] - Math::FineEps : knots[uint32_t(w.span)] + Math::FineEps;
        MbVector L, R;
        double a = tc, b = w.cur;
        FirstDer(a, L);
        FirstDer(b, R);
        w.sag -= std::sqrt(w.step * (R - L).Length());
        if (!(w.sag >= sagFloor)) return;
        if (!useAngle) {
            w.code = 1;
            return;
        }
        const double m = (L.Length() + R.Length()) / 2;
        w.d1 = R.Length();
        if (m >= Math::FineEps) {
            w.angle -= (R - L).Length() / m;
            if (w.angle >= angleFloor) w.code = 1;
        } else {
            w.angle = 0.0;
        }
    };

    const int limit = WalkLimit(int(knots.Count()));
    for (int iter = 0; (fw.code > 0 || bw.code > 0) && iter < limit; ++iter) {
        for (NurbsWalk* w : {&fw, &bw}) {
            if (w->code <= 0) continue;
            w->code = SurStep(useAngle, w->cur, w->step, w->span, lastIdx, w->forward, w->angle, w->sag,
                              w->d1, w->d2, w->d3, w->d4, angleFloor, sagFloor);
            FoldWalk(*w, period, closed, -2, -1);
            if (w->code == -1) corner(*w);
            if (w->code > 0) measure(*w);
        }
    }
    return WalkResult(fw, bw, -2);
}

int MbNurbs::SurDeviationStep(double& t, double& step, int& span, int lastIdx, bool forward,
                              double& angleBudget, double& curvBudget, double d1, double d2, double d3,
                              double angleFloor, double curvFloor) const {
    const int k = degree;
    if (!WalkSpan(t, span, lastIdx)) return -3;
    const SpanReach r = Reach(knots, span, t, forward);
    const double over = r.over, dist = r.dist;
    if (d2 >= Math::FineEps || d3 >= Math::FineEps) {
        step = dist + over;
        if (0.5 * d2 < d3 * step) step = 0.5 * d2 / d3 + over;
        const double A = d1 * angleBudget;
        if (d2 * step <= A) {
            if (A <= d2 * over)
                angleBudget = 0.0;
            else
                angleBudget -= d2 * step / d1;
        } else {
            step = A / d2 + over;
            angleBudget = 0.0;
        }
    } else {
        step = StraightStep(r, k);
    }
    const bool leave = dist <= step;
    if (d2 > Math::FineEps) {
        double amount = d3 * step / d2;
        if (!leave) amount = std::min(amount, curvFloor);
        curvBudget -= amount;
    }
    int code = (angleBudget >= angleFloor && curvBudget >= curvFloor) ? 1 : 0;
    int run = 0;
    if (leave) {
        if (!CrossKnotRun(forward, span, lastIdx, dist, step, run))
            code = -3;
        else if (run >= k - 1)
            code = -2;
        else if (run == k - 2)
            code = -1;
    }
    t += forward ? step : -step;
    return code;
}

double MbNurbs::DeviationStepD(double t, double angle) const {
    const int k = degree;
    const double period = tMax - tMin;
    if (k < 2 || int(knots.Count()) < 2 * k || points.Count() == 0 || !(period > 0.0))
        return Math::paramEpsilon;
    NormalizeParam(t);
    const int lastIdx = knotUpper - k + 1;
    const double angleFloor = 0.1 * angle, curvFloor = 0.1;
    auto derAt = [this](double s, int order) {
        MbVector v;
        if (order == 1)
            FirstDer(s, v);
        else if (order == 2)
            SecondDer(s, v);
        else
            ThirdDer(s, v);
        return v;
    };
    auto measure = [&](NurbsWalk& w) {
        w.d1 = derAt(w.cur, 1).Length();
        w.d2 = derAt(w.cur, 2).Length();
        w.d3 = derAt(w.cur, 3).Length();
        w.span = cachedSpan >= 0 ? cachedSpan : Interv(w.cur);
    };
    NurbsWalk fw, bw;
    fw.cur = fw.start = t;
    fw.angle = angle;
    fw.sag = 1.0; // the curvature budget
    measure(fw);
    bw = fw;
    bw.forward = false;

    // At a run of knots the tangent (code -2) or the curvature (code -1) may
    // jump: the walk goes on only when the jump is small and paid for.
    auto atKnot = [&](NurbsWalk& w) {
        const double tc =
            w.forward ? knots[uint32_t(w.span + 1)] - Math::FineEps : knots[uint32_t(w.span)] + Math::FineEps;
        const MbVector L2 = derAt(tc, 2), R2 = derAt(w.cur, 2);
        const double l2 = L2.Length(), r2 = R2.Length();
        if (w.code == -2) {
            const MbVector L1 = derAt(tc, 1), R1 = derAt(w.cur, 1);
            w.d1 = R1.Length();
            const double l1 = L1.Length();
            if (!(w.d1 > Math::FineEps && l1 > Math::FineEps) ||
                !(std::fabs(R1.Cross(L1)) < 0.01 * w.d1 * l1) || !(L2.Dot(R2) > Math::FineEps))
                return;
            w.angle -= 2.0 * (L1 - R1).Length() / (w.d1 + l1);
            if (!(w.angle > angleFloor)) return;
            w.d2 = r2;
            if (!(r2 > Math::FineEps && l2 > Math::FineEps)) return;
            w.sag -= 2.0 * (L2 - R2).Length() / (r2 + l2);
            if (!(w.sag > curvFloor)) return;
        } else {
            if (!(L2.Dot(R2) > Math::FineEps && l2 > Math::FineEps && r2 > Math::FineEps)) return;
            w.d2 = r2;
            w.sag -= 2.0 * (L2 - R2).Length() / (r2 + l2);
            if (!(w.sag > curvFloor)) return;
            w.d1 = derAt(w.cur, 1).Length();
        }
        w.d3 = derAt(w.cur, 3).Length();
        w.span = cachedSpan >= 0 ? cachedSpan : Interv(w.cur);
        w.code = 1;
    };

    const int limit = WalkLimit(int(knots.Count()));
    for (int iter = 0; (fw.code > 0 || bw.code > 0) && iter < limit; ++iter) {
        for (NurbsWalk* w : {&fw, &bw}) {
            if (w->code <= 0) continue;
            w->code = SurDeviationStep(w->cur, w->step, w->span, lastIdx, w->forward, w->angle, w->sag, w->d1,
                                       w->d2, w->d3, angleFloor, curvFloor);
            FoldWalk(*w, period, closed, -3, -2);
            if (w->code >= 1)
                measure(*w);
            else if (w->code == -2 || w->code == -1)
                atKnot(*w);
        }
    }
    return WalkResult(fw, bw, -3);
}
