#pragma once

// Small helpers shared by the NURBS source files (not part of the interface).

#include <cmath>
#include <vector>

#include "geometry/curves/mb_cart_point.h"
#include "geometry/curves/mb_homogeneous.h"
#include "storage/containers/sarray.h"

namespace nurbs_detail {

// The double epsilon 2^-52, the floor of the knot snapping tolerances.
constexpr double kEps52 = 2.220446049250313e-16;

// Count 0, storage kept.
template <class T>
void ClearItems(SArray<T>& a) {
    a.ReallocItems(a.Capacity(), true);
}

// |x| + |y|: the cheap size of a vector that the continuity tests compare.
inline double NormL1(const MbVector& v) { return std::fabs(v.x) + std::fabs(v.y); }

// de Boor's recursion: the k basis values of order k at x on span s of the
// knot array into out[0 .. k - 1]; out[j] belongs to control point
// s - k + 1 + j. A zero denominator (repeated knots) contributes nothing.
// The caller keeps s - k + 1 >= 0 and s + k - 1 within the knots.
void BasisValues(const double* knots, int k, double x, int s, double* out);

// The span s of the count knots u with u[s] < t <= u[s + 1], clamped to
// [lo, hi]; an empty span there gives the nearest non-empty one (the one
// ending at t first). NaN gives lo.
int SpanOf(const double* u, int count, int lo, int hi, double t);

// Raises the multiplicity of t among the knots of the open curve c to
// min(multiplicity, k), t snapped to a knot within eps (at least kEps52),
// by Boehm's insertion on the weighted points; the number of knots inserted.
// c tells its order (Order), counts (PointCount, KnotCount, KnotUpper), knots
// (Knot) and the span of t (Interv), and reads and changes its weighted
// points (Pw, SetPw, InsertPw) and knots (InsertKnot): a curve object and
// arrays of fixed room insert alike, to the last bit.
template <class Curve>
int InsertKnotsOpen(Curve& c, double& t, int multiplicity, double eps) {
    const int k = c.Order(), p = k - 1;
    if (k < 2 || c.PointCount() < 1 || c.KnotCount() < 2 * k || !std::isfinite(t)) return 0;
    if (eps < kEps52) eps = kEps52;
    int span = c.Interv(t);
    int s = 0;
    if (std::fabs(t - c.Knot(span)) < eps) {
        t = c.Knot(span);
        for (int i = span; i >= 0 && c.Knot(i) == t; --i) ++s;
    } else if (std::fabs(t - c.Knot(span + 1)) < eps) {
        t = c.Knot(span + 1);
        int i = span + 1;
        while (i <= c.KnotUpper() && c.Knot(i) == t) {
            ++s;
            ++i;
        }
        span = i - 1;
    }
    int r = std::min(multiplicity, k) - s;
    if (r < 1) return 0;
    const int result = r;
    if (span < p) span = p;
    int kk = span + 1;
    int first = kk - p;
    const int L = p - s;

    if (L > 0) {
        // The new points on the stack up to order 16 (a cut inserts k knots
        // twice per piece; no allocation for the common orders).
        MbHomogeneous onStack[16];
        std::vector<MbHomogeneous> onHeap;
        if (L > 16) onHeap.resize(static_cast<size_t>(L));
        MbHomogeneous* R = L > 16 ? onHeap.data() : onStack;
        for (int l = 0; l < L; ++l) {
            const int j = first + l;
            const double a = (t - c.Knot(j)) / (c.Knot(kk + l) - c.Knot(j));
            R[l] = c.Pw(j) * a + c.Pw(j - 1) * (1.0 - a);
        }
        for (int G = 0;;) {
            c.InsertPw(first, R[G]);
            c.InsertKnot(kk, t);
            for (int i = L - 1; i >= G + 1; --i) c.SetPw(first + (i - G), R[i]);
            if (--r == 0) break;
            ++first;
            ++kk;
            if (++G >= L) break;
            MbHomogeneous prev = R[G - 1];
            for (int x = G; x < L; ++x) {
                const int j = first + (x - G), m = kk + (x - G);
                const double a = (t - c.Knot(j)) / (c.Knot(m) - c.Knot(j));
                const MbHomogeneous cur = R[x];
                R[x] = cur * a + prev * (1.0 - a);
                prev = cur;
            }
        }
    }
    if (r > 0) {
        // The copy that breaks the curve: the point before is doubled.
        const MbHomogeneous h = c.Pw(first - 1);
        c.InsertPw(first, h);
        c.InsertKnot(kk, t);
    }
    return result;
}

} // namespace nurbs_detail
