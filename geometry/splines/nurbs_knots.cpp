// NURBS knot operations that keep the shape: span search, knot insertion
// (Boehm), clamping, knot removal within a tolerance, and the conversion
// between the periodic (closed) and the clamped (open) form.
//
// Control points are combined as weighted points (x*w, y*w, w). A closed
// curve is worked on in its unwrapped form: the open curve over its knots
// whose control points run once round and on for k - 1 more.
#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/nurbs_detail.h"
#include "geometry/splines/spline_helpers.h"

using nurbs_detail::kEps52;

namespace {

// Boehm's insertion of r copies of t into the open (unclamped) B-spline of
// order k with weighted control points q and knots u, valid on
// [u[k - 1], u[q.size()]]; t lies inside that range. A copy that would give t
// multiplicity k doubles the control point at t, which the curve then passes
// through.
void InsertIntoOpen(std::vector<MbHomogeneous>& q, std::vector<double>& u, int k, double t, int r) {
    const int p = k - 1;
    const int span = int(std::upper_bound(u.begin(), u.end(), t) - u.begin()) - 1;
    int s = 0;
    for (int i = span; i >= 0 && u[size_t(i)] == t; --i) ++s;
    const int boehm = std::min(r, p - s);
    if (boehm > 0) {
        const int np = int(q.size()) - 1;
        std::vector<MbHomogeneous> out(q.size() + size_t(boehm));
        std::vector<MbHomogeneous> rw(size_t(p - s + 1));
        for (int i = 0; i <= span - p; ++i) out[size_t(i)] = q[size_t(i)];
        for (int i = span - s; i <= np; ++i) out[size_t(i + boehm)] = q[size_t(i)];
        for (int i = 0; i <= p - s; ++i) rw[size_t(i)] = q[size_t(span - p + i)];
        int L = 0;
        for (int j = 1; j <= boehm; ++j) {
            L = span - p + j;
            for (int i = 0; i <= p - j - s; ++i) {
                const double a = (t - u[size_t(L + i)]) / (u[size_t(i + span + 1)] - u[size_t(L + i)]);
                rw[size_t(i)] = rw[size_t(i + 1)] * a + rw[size_t(i)] * (1.0 - a);
            }
            out[size_t(L)] = rw[0];
            out[size_t(span + boehm - j - s)] = rw[size_t(p - j - s)];
        }
        for (int i = L + 1; i < span - s; ++i) out[size_t(i)] = rw[size_t(i - L)];
        q.swap(out);
        u.insert(u.begin() + span + 1, size_t(boehm), t);
        s += boehm;
    }
    if (r > boehm && s == p) {
        // The run of t now ends at index span + boehm; the curve point at t
        // is the control point before the run's first knot.
        const int first = span + boehm - p + 1;
        q.insert(q.begin() + first, q[size_t(first - 1)]);
        u.insert(u.begin() + first, t);
    }
}

} // namespace

MbHomogeneous MbNurbs::Pw(int i) const {
    const int n = int(points.Count());
    if (n == 0) return {};
    i = ((i % n) + n) % n;
    MbHomogeneous h;
    h.Set(points[uint32_t(i)], weights[uint32_t(i)]);
    return h;
}

void MbNurbs::SetPw(int i, const MbHomogeneous& h) {
    MbCartPoint p;
    h.GetCartPoint(p);
    points[uint32_t(i)] = p;
    weights[uint32_t(i)] = h.w;
}

void MbNurbs::InsertPw(int i, const MbHomogeneous& h) {
    MbCartPoint p;
    h.GetCartPoint(p);
    points.InsertAt(uint32_t(i), p);
    weights.InsertAt(uint32_t(i), h.w);
}

void MbNurbs::RemovePw(int i) {
    points.RemoveAt(uint32_t(i));
    weights.RemoveAt(uint32_t(i));
}

int MbNurbs::Interv(double t) const {
    const int k = degree;
    if (knots.Count() == 0 || k < 1) return std::max(k - 1, 0);
    const int lo = k - 1, hi = std::max(std::min(knotUpper - k, int(knots.Count()) - 2), lo);
    const double* u = knots.GetAddr();
    // Consecutive parameters mostly stay in the span of the last evaluation
    // or step into the next one.
    if (cachedSpan >= lo && cachedSpan <= hi && u[cachedSpan] < t) {
        if (t <= u[cachedSpan + 1]) return cachedSpan;
        if (cachedSpan < hi && t <= u[cachedSpan + 2]) return cachedSpan + 1;
    }
    return nurbs_detail::SpanOf(u, int(knots.Count()), lo, hi, t);
}

int nurbs_detail::SpanOf(const double* u, int count, int lo, int hi, double t) {
    if (std::isnan(t)) t = u[lo];
    // The span where t would lie were the knots even, and a few
    // spans either way of it: the knots of most curves are nearly so.
    const double from = u[lo], to = u[hi + 1];
    if (from < t && t < to) {
        int g = lo + int((t - from) / (to - from) * double(hi + 1 - lo));
        g = std::clamp(g, lo, hi);
        for (int walk = 0; walk < 4; ++walk) {
            if (t <= u[g]) {
                if (g == lo) break;
                --g;
            } else if (t > u[g + 1]) {
                if (g == hi) break;
                ++g;
            } else {
                return g;
            }
        }
    }
    // Else the first knot not below t, by halving without branches: a
    // parameter at random defeats the branch predictor of a plain search.
    const double* first = u;
    for (size_t len = size_t(count); len > 1;) {
        const size_t half = len / 2;
        first = first[half] < t ? first + half : first;
        len -= half;
    }
    const int index = int(first - u) + (*first < t ? 1 : 0);
    int s = std::clamp(index - 1, lo, hi);
    if (u[s] < u[s + 1] || hi + 1 >= count) return s;
    // An empty span (a repeated knot at an end of the range): the nearest
    // non-empty one, the one ending at t first, as spans are closed on the
    // right.
    for (int d = s - 1; d >= lo; --d)
        if (u[d] < u[d + 1]) return d;
    for (int e = s + 1; e <= hi; ++e)
        if (u[e] < u[e + 1]) return e;
    return s;
}

int MbNurbs::InsertKnots(double& t, int multiplicity, double eps) {
    if (closed) return InsertKnotsPeriodic(t, multiplicity, eps);
    // The curve's own arrays, as InsertKnotsOpen reads and changes them.
    struct Arrays {
        MbNurbs& c;
        int Order() const { return c.degree; }
        int PointCount() const { return int(c.points.Count()); }
        int KnotCount() const { return int(c.knots.Count()); }
        int KnotUpper() const { return c.knotUpper; }
        double Knot(int i) const { return c.knots[uint32_t(i)]; }
        int Interv(double x) const { return c.Interv(x); }
        MbHomogeneous Pw(int i) const { return c.Pw(i); }
        void SetPw(int i, const MbHomogeneous& h) { c.SetPw(i, h); }
        void OpenPoints(int i, int r) {
            c.points.InsertCopies(uint32_t(i), uint32_t(r), MbCartPoint());
            c.weights.InsertCopies(uint32_t(i), uint32_t(r), 0.0);
        }
        void InsertKnots(int i, double x, int r) { c.knots.InsertCopies(uint32_t(i), uint32_t(r), x); }
    } arrays{*this};
    const int result = nurbs_detail::InsertKnotsOpen(arrays, t, multiplicity, eps);
    if (result == 0) return 0;
    SyncUppers();
    const int p = degree - 1, D = int(knots.Count()) - p - 1;
    tMin = knots[uint32_t(p)];
    tMax = knots[uint32_t(D)];
    Refresh();
    return result;
}

int MbNurbs::InsertKnotsPeriodic(double& t, int multiplicity, double eps) {
    const int k = degree, p = k - 1;
    const int n = int(points.Count());
    if (k < 2 || n < 1 || int(knots.Count()) != n + 2 * k - 1 || int(weights.Count()) != n ||
        !std::isfinite(t) || !(tMax > tMin))
        return 0;
    const double period = tMax - tMin;
    FoldParameter(t, tMin, tMax, period);
    // The periodic knots v(m), m = -extra * n .. (extra + 1) * n: the stored
    // ones over the range, the others by the interval lengths, so that runs of
    // equal knots stay equal and the sequence never decreases.
    const int extra = 3 * k / n + 3;
    const int m0 = -extra * n, m1 = (extra + 1) * n;
    std::vector<double> v(size_t(m1 - m0 + 1));
    auto at = [&](int m) -> double& { return v[size_t(m - m0)]; };
    auto interval = [&](int m) {
        const int r = ((m % n) + n) % n;
        return knots[uint32_t(k + r)] - knots[uint32_t(k - 1 + r)];
    };
    for (int m = 0; m <= n; ++m) at(m) = knots[uint32_t(k - 1 + m)];
    for (int m = n + 1; m <= m1; ++m) at(m) = at(m - 1) + interval(m - 1);
    for (int m = -1; m >= m0; --m) at(m) = at(m + 1) - interval(m);
    // Snapping as for an open curve, with a floor that also covers the
    // rounding of the parameter's copies one period away.
    eps = std::max({eps, kEps52, 8.0 * kEps52 * (std::fabs(at(m0)) + std::fabs(at(m1)))});
    int span = 0; // the middle span holding t: at(span) <= t < at(span + 1), or the last one
    while (span + 1 < n && at(span + 1) <= t) ++span;
    int s = 0;
    bool onKnot = false;
    for (int m = span; m <= span + 1; ++m)
        if (!onKnot && std::fabs(t - at(m)) < eps) {
            t = at(m);
            span = m;
            onKnot = true;
        }
    if (onKnot) {
        for (int m = span; m >= m0 && at(m) == t; --m) ++s;
        for (int m = span + 1; m <= m1 && at(m) == t; ++m) ++s;
    }
    const int r = std::min(multiplicity, k) - s;
    if (r < 1) return 0;

    // The unwrapped open curve: control points firstPoint .. lastPoint
    // (indices wrapping modulo n), point i over the knots v(i - k + 1) ..
    // v(i + 1).
    const int firstPoint = m0 + k;
    const int lastPoint = m1 - k;
    std::vector<MbHomogeneous> q;
    std::vector<double> u;
    for (int i = firstPoint; i <= lastPoint; ++i) q.push_back(Pw(i));
    for (int m = firstPoint - k + 1; m <= lastPoint + 1; ++m) u.push_back(at(m));
    // Every copy of t inside the unwrapped curve's range [v(firstPoint),
    // v(lastPoint - k + 2)], the same offset into the same span of each
    // period.
    const double offset = onKnot ? 0.0 : t - at(span);
    for (int j = -extra; j <= extra; ++j) {
        const int m = span + j * n;
        if (m <= firstPoint || m >= lastPoint - k + 1) continue;
        const double tj = at(m) + offset;
        if (!onKnot && !(tj > at(m) && tj < at(m + 1))) continue;
        InsertIntoOpen(q, u, k, tj, r);
    }
    // Closed again from the copy of the middle period: tMin keeps its place
    // among equal knots.
    int before = 0;
    for (int m = -1; m >= m0 && at(m) == tMin; --m) ++before;
    const int idx0 = int(std::lower_bound(u.begin(), u.end(), tMin) - u.begin());
    const int a = idx0 + before - (k - 1);
    const int n2 = n + r;
    if (a < 0 || a + n2 + 2 * k - 1 > int(u.size()) || a + n2 > int(q.size())) return 0;
    points.ReallocItems(0, true);
    weights.ReallocItems(0, true);
    knots.ReallocItems(0, true);
    for (int i = 0; i < n2; ++i) {
        MbCartPoint c;
        q[size_t(a + i)].GetCartPoint(c);
        points.Add(c);
        weights.Add(q[size_t(a + i)].w);
    }
    for (int j = 0; j < n2 + 2 * k - 1; ++j) knots.Add(u[size_t(a + j)]);
    SyncUppers();
    tMin = knots[uint32_t(p)];
    tMax = knots[uint32_t(p + n2)];
    FillClosingIntervals();
    Refresh();
    return r;
}

void MbNurbs::SetClamped() {
    const int k = degree;
    if (closed || k < 2 || int(knots.Count()) < 2 * k || int(points.Count()) < k) return;
    int i = k - 2;
    while (i >= 0 && knots[uint32_t(i)] == tMin) --i;
    if (i >= 0) {
        double t = tMin;
        InsertKnots(t, k, kEps52);
        for (int c = 0; c <= i; ++c) {
            RemovePw(0);
            knots.RemoveAt(0);
        }
        SyncUppers();
    }
    const int count = int(knots.Count());
    const int d = count - k;
    int j = d + 1;
    while (j < count && knots[uint32_t(j)] == tMax) ++j;
    if (j - d < k) {
        double t = tMax;
        InsertKnots(t, k, kEps52);
        for (int c = 0; c < k + d - j; ++c) {
            RemovePw(int(points.Count()) - 1);
            knots.RemoveAt(knots.Count() - 1);
        }
        SyncUppers();
    }
    SyncRange();
}

// --- removal -------------------------------------------------------------------

int MbNurbs::RemoveKnot(int index, int count, double relTol, double absTol) {
    const int k = degree, p = k - 1;
    if (k < 2 || index < k || index > knotUpper - k) return 0;
    const double u = knots[uint32_t(index)];
    int fst = index, r = index;
    while (fst - 1 >= k && knots[uint32_t(fst - 1)] == u) --fst;
    while (r + 1 <= knotUpper - k && knots[uint32_t(r + 1)] == u) ++r;
    int s = r - fst + 1;
    // The removal rewrites control points up to index r: a closed curve
    // (whose interior reaches past its points) must be opened first.
    if (s > k || r > int(points.Count()) - 1) return 0;
    bool merged = false;
    if (s == k) {
        const int a = r - p, b = r - k;
        if (std::fabs(points[uint32_t(a)].x - points[uint32_t(b)].x) > absTol ||
            std::fabs(points[uint32_t(a)].y - points[uint32_t(b)].y) > absTol ||
            std::fabs(weights[uint32_t(a)] - weights[uint32_t(b)]) > absTol)
            return 0;
        knots.RemoveAt(uint32_t(r));
        RemovePw(a);
        SyncUppers();
        --r;
        --s;
        merged = true;
    }
    count = std::min(count, s);
    int first = r - p, last = r - s;
    std::vector<MbHomogeneous> temp(size_t(2 * p + 1));
    int t = 0;
    for (; t < count; ++t) {
        const int off = first - 1;
        temp[0] = Pw(off);
        temp[size_t(last + 1 - off)] = Pw(last + 1);
        int i = first, j = last, ii = 1, jj = last - off;
        while (j - i > t) {
            const double ai = (u - knots[uint32_t(i)]) / (knots[uint32_t(i + k + t)] - knots[uint32_t(i)]);
            const double aj =
                (u - knots[uint32_t(j - t)]) / (knots[uint32_t(j + k)] - knots[uint32_t(j - t)]);
            temp[size_t(ii)] = (Pw(i) - temp[size_t(ii - 1)] * (1.0 - ai)) / ai;
            temp[size_t(jj)] = (Pw(j) - temp[size_t(jj + 1)] * aj) / (1.0 - aj);
            ++i;
            ++ii;
            --j;
            --jj;
        }
        bool removable = false;
        auto within = [](const MbHomogeneous& a, const MbHomogeneous& b, double tol) {
            return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.w - b.w) < tol;
        };
        auto l1 = [](const MbHomogeneous& a, const MbHomogeneous& b) {
            return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.w - b.w);
        };
        if (j - i < t) {
            const MbHomogeneous& A = temp[size_t(jj + 1)];
            const MbHomogeneous& B = temp[size_t(ii - 1)];
            double scale = 0.0;
            if (jj + 2 < int(temp.size()) && ii - 2 >= 0) {
                const MbHomogeneous& C = temp[size_t(jj + 2)];
                const MbHomogeneous& D = temp[size_t(ii - 2)];
                scale = std::fabs(C.x - A.x) + std::fabs(B.x - D.x) + std::fabs(C.y - A.y) +
                        std::fabs(B.y - D.y) + std::fabs(C.w - A.w) + std::fabs(B.w - D.w);
            }
            const double tol = std::max(relTol * scale, absTol);
            removable = within(A, B, tol) && std::fabs(A.w) > 0.01;
        } else {
            const double ai = (u - knots[uint32_t(i)]) / (knots[uint32_t(i + k + t)] - knots[uint32_t(i)]);
            const MbHomogeneous& A = temp[size_t(ii + t + 1)];
            const MbHomogeneous& B = temp[size_t(ii - 1)];
            const MbHomogeneous X = A * ai + B * (1.0 - ai);
            const double tol = std::max(relTol * l1(A, B), absTol);
            removable = within(X, Pw(i), tol) && std::fabs(X.w) > 0.01;
        }
        if (!removable) break;
        i = first;
        j = last;
        while (j - i > t) {
            SetPw(i, temp[size_t(i - off)]);
            SetPw(j, temp[size_t(j - off)]);
            ++i;
            --j;
        }
        --first;
        ++last;
    }
    if (t == 0) {
        if (merged) {
            SyncUppers();
            Refresh();
            return 1;
        }
        return 0;
    }
    for (int m = 0; m < t; ++m) knots.RemoveAt(uint32_t(r - t + 1));
    const int fout = (2 * r - s - p) / 2;
    int i = fout, j = fout;
    for (int m = 1; m <= t - 1; ++m) {
        if (m % 2 == 1)
            ++i;
        else
            --j;
    }
    for (int m = j; m <= i; ++m) RemovePw(j);
    SyncUppers();
    SyncRange();
    Refresh();
    return t + (merged ? 1 : 0);
}

void MbNurbs::RemoveAllKnots(double relTol, double absTol) {
    const bool wasClosed = closed;
    if (wasClosed && !UnClamped(false)) return;
    const int k = degree;
    int i = k, end = knotUpper - k;
    while (end >= i) {
        const double u = knots[uint32_t(i)];
        end -= RemoveKnot(i, k, relTol, absTol);
        while (i <= end && knots[uint32_t(i)] == u) ++i;
    }
    if (wasClosed) UnClamped(true);
}

bool MbNurbs::UnClamped(bool toClosed) {
    if (toClosed == closed) return false;
    const int k = degree;
    int n = int(points.Count());
    if (k < 2 || n < 2) return false;
    if (!toClosed) {
        if (n + k >= int(knots.Count())) return false;
        // The unwrapped form, clamped at both ends: the one open curve of
        // these knots with the same shape.
        for (int i = 0; i < k - 1; ++i) {
            points.Add(points[uint32_t(i % n)]);
            weights.Add(weights[uint32_t(i % n)]);
        }
        closed = false;
        SyncUppers();
        SyncRange();
        SetClamped();
    } else {
        const MbCartPoint& a = points[0];
        const MbCartPoint& b = points[uint32_t(n - 1)];
        if (!(std::fabs(a.x - b.x) < Math::LengthEps) || !(std::fabs(a.y - b.y) < Math::LengthEps) ||
            !(std::fabs(weights[0] - weights[uint32_t(n - 1)]) <= Math::paramEpsilon))
            return false;
        if (int(knots.Count()) != n + k || n < k) return false;
        closed = true;
        knots.RemoveAt(uint32_t(n - 1 + k));
        const double delta = knots[uint32_t(n + k - 2)] - knots[uint32_t(k - 1)];
        for (int i = k; i <= 2 * k - 2; ++i) knots.Add(knots[uint32_t(i)] + delta);
        points[uint32_t(n - 1)] = points[0];
        weights[uint32_t(n - 1)] = weights[0];
        for (int i = 1; i <= k - 2; ++i) {
            const MbCartPoint p = points[uint32_t(i)];
            points.Add(p);
            weights.Add(weights[uint32_t(i)]);
        }
        SyncUppers();
        RemoveKnot(n, k - 2, Math::paramEpsilon, Math::FineEps);
        for (int i = k - 2; i >= 0; --i) {
            const uint32_t last = points.Count() - 1;
            points[uint32_t(i)] = points[last];
            weights[uint32_t(i)] = weights[last];
            points.RemoveAt(last);
            weights.RemoveAt(last);
        }
        const int count = int(knots.Count());
        for (int j = 0; j <= k - 2; ++j) knots[uint32_t(j)] = knots[uint32_t(j + count - 2 * k + 1)] - delta;
    }
    SyncUppers();
    SyncRange();
    Refresh();
    return true;
}
