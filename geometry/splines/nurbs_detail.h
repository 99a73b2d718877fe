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
// (Knot) and the span of t (Interv), reads and changes its weighted points
// (Pw, SetPw), makes room for r new points before point i (OpenPoints(i, r):
// those from i on move r places up, the r places left to be set) and inserts
// r copies of a knot before knot i (InsertKnots(i, x, r)): a curve object and
// arrays of fixed room insert alike, to the last bit.
//
// The r insertions are made as one: the new points of each step are kept in
// R (the step's points in homogeneous form, unrounded, as the next step
// takes them), and every place of the result is set once, from the step
// that sets it last, after the arrays have moved once.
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
    const int r = std::min(multiplicity, k) - s;
    if (r < 1) return 0;
    if (span < p) span = p;
    const int kk = span + 1, first = kk - p;
    // L new points a step (p - s); the steps that make new points, the last
    // copy of a full multiplicity doubling the point before it.
    const int L = p - s, steps = std::min(r, L);

    // R, the first point of each step (D) and the last (T), on the stack up
    // to order 16 (a cut inserts k knots twice per piece).
    MbHomogeneous onStack[3 * 16];
    std::vector<MbHomogeneous> onHeap;
    if (L > 16) onHeap.resize(3 * static_cast<size_t>(L));
    MbHomogeneous* R = L > 16 ? onHeap.data() : onStack;
    MbHomogeneous *D = R + std::max(L, 16), *T = D + std::max(L, 16);
    // Step G's blend of point j = first + x: its knots span from knot j to
    // the knot kk + x of the array that holds G copies of t at kk.
    const auto alpha = [&](int G, int x) {
        const int j = first + x;
        return (t - c.Knot(j)) / (c.Knot(kk + x - G) - c.Knot(j));
    };
    for (int l = 0; l < L; ++l) {
        const double a = alpha(0, l);
        R[l] = c.Pw(first + l) * a + c.Pw(first + l - 1) * (1.0 - a);
    }
    for (int G = 0; G < steps; ++G) {
        if (G > 0) {
            MbHomogeneous prev = R[G - 1];
            for (int x = G; x < L; ++x) {
                const double a = alpha(G, x);
                const MbHomogeneous cur = R[x];
                R[x] = cur * a + prev * (1.0 - a);
                prev = cur;
            }
        }
        D[G] = R[G];
        T[G] = R[L - 1];
    }
    // The result: points first .. first + L - 2 give way to the first points
    // of the steps, the last step's others, the copy of a full multiplicity
    // and the last points of the earlier steps, latest first.
    c.InsertKnots(kk, t, r);
    c.OpenPoints(first, r);
    int at = first;
    for (int G = 0; G + 1 < steps; ++G) c.SetPw(at++, D[G]);
    for (int x = steps - 1; x >= 0 && x < L; ++x) c.SetPw(at++, R[x]);
    if (r > L) {
        // The copy that breaks the curve: the point before is doubled.
        const MbHomogeneous h = c.Pw(at - 1);
        c.SetPw(at++, h);
    }
    for (int G = steps - 2; G >= 0; --G) c.SetPw(at++, T[G]);
    return r;
}

} // namespace nurbs_detail
