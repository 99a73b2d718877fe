/*
 * Searches, rescales, repairs and trims ascending parameter and knot arrays, tests point sets for
 * simple shapes, and builds NURBS data for arcs and degree raising. The functions keep no state
 * between calls; results go to the caller's arrays and reference arguments. Some outputs are
 * emptied first, while CreateChordParam appends. PieceRegion rests on CheckTrimmedRgn,
 * CreateLine2D on IsPointOnLine, and TrimmedKnots on ArFind, which needs its array in ascending
 * order.
 */
#include "geometry/splines/spline_helpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/curves/curve_2d.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"

namespace {

// Width of the window around the hint that ArFind tries before searching
// the whole array.
constexpr int kFindWindow = 8;

// Both ends belong to the range, which is cut to the array; fewer than two items stay as they are.
template <class T>
void Reverse(int i1, int i2, SArray<T>& a) {
    const int lo = std::max(i1, 0);
    const int hi = std::min(i2, int(a.Count()) - 1);
    if (lo < hi) std::reverse(a.begin() + lo, a.begin() + hi + 1);
}

// Needs 0 <= k <= n; the loop bounds in GetBinomialMatrix keep to that.
double Binomial(int n, int k) { return Factorial(n) / (Factorial(n - k) * Factorial(k)); }

} // namespace

// On entry index is the hint, usually the previous result, and on return the first position whose
// value is not below t, or the item count when there is none. An empty array gives false and
// leaves index alone.
bool ArFind(const SArray<double>& a, double t, int& index) {
    const int n = int(a.Count());
    if (n == 0) return false;
    // Narrow [lo, hi) by the hint, then the lower bound within it. Every
    // branch gives the same lower bound; the window only saves work when
    // consecutive searches move a little at a time.
    int lo = 0, hi = n;
    const int h = index;
    if (h >= 0 && h < n) {
        if (a[uint32_t(h)] < t) {
            lo = h;
            if (n > h + kFindWindow) {
                // With h = 10 and a[18] >= t the search covers [10, 18). If those are all below t,
                // lower_bound returns its end, 18, which is still the right answer.
                if (a[uint32_t(h + kFindWindow)] >= t)
                    hi = h + kFindWindow;
                else
                    lo = h + kFindWindow;
            }
        } else {
            hi = h;
            if (h - kFindWindow >= 0) {
                if (a[uint32_t(h - kFindWindow)] < t)
                    lo = h - kFindWindow;
                else
                    hi = h - kFindWindow;
            }
        }
    }
    index = int(std::lower_bound(a.begin() + lo, a.begin() + hi, t) - a.begin());
    return true;
}

// Maps the array linearly onto [t1, t2]: 2, 3, 6 onto [0, 8] becomes 0, 2, 8.
void SetLimitParam(SArray<double>& a, double t1, double t2) {
    const uint32_t n = a.Count();
    if (n < 2) return;
    const double first = a[0], last = a[n - 1];
    // An array that already fits is left untouched, free of new rounding.
    if (first == t1 && last == t2) return;
    const double range = last - first;
    // A reversed or too narrow target, an array without extent or a value that is not a number
    // leaves the array unchanged, with no signal to the caller.
    if (!(t2 - t1 >= Math::paramRegion) || !(range > Math::paramEpsilon)) return;
    const double scale = (t2 - t1) / range;
    for (uint32_t i = 1; i + 1 < n; ++i) a[i] = t1 + (a[i] - first) * scale;
    // The ends are assigned and not computed, so later exact comparisons with t1 and t2 hold.
    a[0] = t1;
    a[n - 1] = t2;
}

// Open ranges clamp. The upper bound is raised to at least tmin there, because std::clamp is
// undefined when its bounds are reversed.
void SetInParamRgn(double tmin, double tmax, bool closed, double& t) {
    if (closed)
        FoldParameter(t, tmin, tmax, tmax - tmin);
    else
        t = std::clamp(t, tmin, std::max(tmin, tmax));
}

void CreateChordParam(const SArray<MbCartPoint>& points, SArray<double>& params, bool closed) {
    const uint32_t count = points.Count();
    if (count < 2) return;
    // Closing adds the chord from the last point to the first, reached through i % count. A closed
    // square of side 2 gives 0, 2, 4, 6, 8: five parameters for four points.
    const uint32_t n = count + (closed ? 1 : 0);
    double sum = 0.0;
    params.Add(sum);
    for (uint32_t i = 1; i < n; ++i) {
        sum += points[i % count].DistanceToPoint(points[i - 1]);
        params.Add(sum);
    }
}

void ArInvert(int i1, int i2, SArray<MbCartPoint>& a) { Reverse(i1, i2, a); }

void ArInvert(int i1, int i2, SArray<MbVector>& a) { Reverse(i1, i2, a); }

// region carries t1 and t2 in and the adjusted pair out. A closed curve accepts each pair; an open
// one refuses a reversed or too short piece, and then no output is written.
bool CheckTrimmedRgn(double tmin, double tmax, bool closed, MbCartPoint& region, bool& whole,
                     bool& acrossSeam) {
    const double eps = Math::paramEpsilon;
    const double period = tmax - tmin;
    double t1 = region.x, t2 = region.y;
    if (closed) {
        FoldParameter(t1, tmin, tmax, period);
        FoldParameter(t2, tmin, tmax, period);
        // An end that is not ahead of the start is reached through the seam: on [0, 4] the piece
        // from 3 to 1 keeps region (3, 1) with acrossSeam set.
        acrossSeam = t2 - t1 < eps;
        if (acrossSeam) {
            double d = t1 - t2;
            if (std::fabs(d - period) < eps) { // t1 at the end, t2 at the start
                t1 -= period;
                d = 0.0;
            }
            // Equal ends on a closed curve mean one full turn and not an empty piece.
            whole = d < eps;
        } else {
            whole = std::fabs(t2 - t1 - period) < eps;
        }
        region = MbCartPoint(t1, t2);
        return true;
    }
    // The negated comparison also refuses parameters that are not numbers.
    if (!(t1 <= t2) || t2 - t1 < eps) return false;
    acrossSeam = false;
    // These tests are one-sided, so a start below tmin or an end above tmax is pulled onto the
    // range as well.
    const bool atStart = t1 - tmin < eps, atEnd = tmax - t2 < eps;
    if (atStart) t1 = tmin;
    if (atEnd) t2 = tmax;
    whole = atStart && atEnd;
    region = MbCartPoint(t1, t2);
    return true;
}

// Every point is compared with the first one, not with its neighbour, so small steps cannot add up
// to a long drift.
bool IsPointConfluent(const SArray<MbCartPoint>& points) {
    if (points.Count() < 2) return true;
    const MbCartPoint& p0 = points[0];
    const double eps = Math::paramRegion;
    return std::all_of(points.begin(), points.end(), [&](const MbCartPoint& p) {
        return std::fabs(p.x - p0.x) <= eps && std::fabs(p.y - p0.y) <= eps;
    });
}

// Each step must be parallel to the chord from first to last point; steps backwards along it pass
// too. With more than two points, coinciding ends give no direction and the answer is false.
bool IsPointOnLine(const SArray<MbCartPoint>& points) {
    const uint32_t n = points.Count();
    if (n < 2) return false;
    if (n == 2) return true;
    const MbVector c = points[n - 1] - points[0];
    const double len = c.Length();
    if (len < Math::paramEpsilon) return false;
    // A cross product grows with the square of the figure's size, and so does the tolerance.
    const double tolerance = Math::paramEpsilon * len * len;
    for (uint32_t i = 1; i < n; ++i) {
        const MbVector s = points[i] - points[i - 1];
        if (std::fabs(c.y * s.x - c.x * s.y) > tolerance) return false;
    }
    return true;
}

// All points must lie on the line, not only those from i1 to i2. Null means no segment could be
// made; otherwise the caller owns it.
MbCurve2D* CreateLine2D(int i1, int i2, const SArray<MbCartPoint>& points, bool closed) {
    if (closed || !IsPointOnLine(points) || i1 >= i2) return nullptr;
    i2 = std::min(i2, int(points.Count()) - 1);
    i1 = std::max(i1, 0);
    return new MbLineSegment(points[uint32_t(i1)], points[uint32_t(i2)]);
}

// Returns the index of the last knot, 0 on refusal. Multiplicities 4, 1, 4 with values 0, 0.5, 1
// and order 4 give nine knots and the result 8.
int ParasolidInitKnots(SArray<double>& knots, int order, const int* multiplicities, const double* values,
                       int n) {
    if (n < 0 || (n > 0 && (!multiplicities || !values))) return 0;
    // Summed in 64 bits so that large multiplicities cannot overflow before the limit is checked.
    long long total = 0;
    for (int j = 0; j < n; ++j) {
        if (multiplicities[j] < 1) return 0;
        total += multiplicities[j];
    }
    // A knot vector beyond the reach of a 32-bit index is no knot vector.
    if (total - 1 < order || total > 0x7FFFFFFF) return 0;
    knots.ReallocItems(uint32_t(total), true);
    for (int j = 0; j < n; ++j) {
        if (j > 0 && !(values[j - 1] < values[j])) return 0;
        for (int m = 0; m < multiplicities[j]; ++m) knots.Add(values[j]);
    }
    return int(total - 1);
}

// Splits the knots into groups of equal value, corrects the group sizes, and rebuilds the array
// only if something was wrong. Open curves need groups of exactly k at both ends: with k = 2, the
// knots 0, 1, 2, 3, 3 become 0, 0, 2, 3, 3. Returns true when the array was changed.
bool CheckNurbsKnots(SArray<double>& knots, int k, bool closed) {
    const int n = int(knots.Count());
    if (k <= 1 || n < 2 * k) return false;
    const int last = n - 1, lastStart = n - k;
    bool changed = false;
    std::vector<int> groups;
    int i = 0;
    while (i <= last) {
        const double v = knots[uint32_t(i)];
        int m = 1;
        while (i + m <= last && knots[uint32_t(i + m)] == v) ++m;
        const int j = i + m;
        // A next knot that is smaller, or closer than FineEps, forces the rebuild.
        if (!changed && j <= last && knots[uint32_t(j)] < v + Math::FineEps) changed = true;
        if (!closed && (i == 0 || i == lastStart) && m != k) {
            m = k;
            changed = true;
        } else if (m > k) {
            // The knots cut off here are read again as a group of their own, which the rebuild
            // lifts by FineEps.
            m = k - 1;
            changed = true;
        }
        i += m;
        // A group reaching into the last k positions is shortened to end at lastStart, so that the
        // end group begins exactly there.
        if (!closed && lastStart < i && i <= last) {
            m -= i - lastStart;
            i = lastStart;
        }
        groups.push_back(m);
    }
    if (!changed) return false;
    SArray<double> rebuilt(uint32_t(n), knots.Delta());
    int s = 0;
    double w = knots[0];
    for (int m : groups) {
        // Each group takes the old knot at its position, but at least FineEps above the group
        // before it, which keeps the values ascending.
        if (s > 0 && s <= last) w = std::max(knots[uint32_t(s)], w + Math::FineEps);
        for (int r = 0; r < m; ++r) rebuilt.Add(w);
        s += m;
    }
    knots = rebuilt;
    return true;
}

// Finds the indices of the knots strictly between t1 and t2; last < first means none. For knots 0,
// 1, 2, 3, 4 the piece 1 to 3 gives 2 and 2.
void TrimmedKnots(double eps, const SArray<double>& knots, double t1, double t2, bool closed, int& first,
                  int& last) {
    const int n = int(knots.Count());
    first = 0;
    last = -1;
    if (n < 2) return;
    const int L = n - 1;
    const double k0 = knots[0], kL = knots[uint32_t(L)];
    if (std::fabs(t1 - k0) < eps) {
        first = 1;
    } else if (t1 < k0) {
        first = 0;
    } else if (kL - eps < t1) {
        first = L + 1;
    } else {
        int i = 0;
        ArFind(knots, t1, i);
        if (i <= L && std::fabs(knots[uint32_t(i)] - t1) < eps) ++i;
        first = i;
    }
    if (k0 + eps > t2) {
        last = closed ? L - 1 : -1;
    } else if (std::fabs(t2 - kL) < eps) {
        last = L - 1;
    } else if (t2 > kL) {
        last = L;
    } else {
        int i = 0;
        ArFind(knots, t2, i);
        last = i - 1;
        if (last >= 0 && std::fabs(knots[uint32_t(last)] - t2) < eps) --last;
    }
    // A piece through the seam counts on into the next turn: with the same five knots closed, 3 to
    // 1 gives first 4 and last 5, where 5 is index 0 one turn later.
    if (closed && (t2 <= t1 || std::fabs(t2 - t1) < eps)) last += n;
}

// Builds the weights that raise a Bezier curve from degree k1 - 1 to k2 - 1: new pole i is the sum
// of the old poles times row i. From degree 2 to 3, row 1 is 1/3, 2/3, 0 and row 2 is 0, 2/3, 1/3.
bool GetBinomialMatrix(int k1, int k2, PArray<SArray<double>>& rows, int& raise, int& newDegree,
                       int& degree) {
    const int p = k1 - 1, t = k2 - k1, ph = k2 - 1;
    raise = t;
    newDegree = ph;
    degree = p;
    if (rows.Owns())
        rows.DeleteAll();
    else
        rows.Flush();
    rows.SetOwns(true);
    // Factorial leaves the exact range of doubles far above any order in use;
    // a table of no rows is the answer to orders that make no sense.
    if (k1 < 1 || t < 0 || k2 > 64) return true;
    for (int i = 0; i <= ph; ++i) {
        SArray<double>* row = nullptr;
        // The end poles do not change when the degree is raised, so the first and last rows stay
        // null and users must not read through them.
        if (i > 0 && i < ph) {
            row = new SArray<double>(uint32_t(k1));
            row->Fill(uint32_t(k1), 0.0);
        }
        rows.Add(row);
    }
    // The table is symmetric, so half the rows are computed and each value is also written to its
    // mirror place.
    for (int i = 1; i <= ph - i; ++i) {
        SArray<double>& row = *rows[uint32_t(i)];
        SArray<double>& mirror = *rows[uint32_t(ph - i)];
        const int jlo = std::max(0, i - t), jhi = std::min(p, i);
        for (int j = jlo; j <= jhi; ++j) {
            const double c = Binomial(p, j) * Binomial(t, i - j) / Binomial(ph, i);
            row[uint32_t(j)] = c;
            mirror[uint32_t(p - j)] = c;
        }
    }
    return true;
}

void CreateNURBS4FromUCircleNPar(SArray<double>& knots, SArray<MbCartPoint>& poles, SArray<double>& weights,
                                 double r, double t1, double t2) {
    constexpr double e = 2.220446049250313e-16;
    constexpr double pi = std::numbers::pi;
    const double PI2 = Math::PI2;
    knots.ReallocItems(knots.Capacity(), true);
    poles.ReallocItems(poles.Capacity(), true);
    weights.ReallocItems(weights.Capacity(), true);
    // The arc runs counter-clockwise, so an end below the start is taken one turn later.
    if (t2 < t1) t2 += PI2;
    const double span = std::min(t2 - t1, PI2);
    auto put = [&](std::initializer_list<double> k, std::initializer_list<MbCartPoint> p,
                   std::initializer_list<double> w) {
        for (double v : k) knots.Add(v);
        for (const MbCartPoint& q : p) poles.Add(q);
        for (double v : w) weights.Add(v);
    };
    const double third = 1.0 / 3.0;
    // span is capped at PI2, so a full turn compares equal here.
    if (std::fabs(t1) < e && span >= PI2 - e) {
        // Two half circles joined at the triple knot pi. For a half circle the cosine below is 0,
        // which gives the weight 1/3 and a first inner pole (r, 2r).
        put({0, 0, 0, 0, pi, pi, pi, PI2, PI2, PI2, PI2},
            {{r, 0}, {r, 2 * r}, {-r, 2 * r}, {-r, 0}, {-r, -2 * r}, {r, -2 * r}, {r, 0}},
            {1, third, third, 1, third, third, 1});
        return;
    }
    if (std::fabs(t1) < e && std::fabs(span - pi) < e) {
        put({0, 0, 0, 0, pi, pi, pi, pi}, {{r, 0}, {r, 2 * r}, {-r, 2 * r}, {-r, 0}}, {1, third, third, 1});
        return;
    }
    auto P = [r](double a) { return MbCartPoint(r * std::cos(a), r * std::sin(a)); };
    const double mid = (t1 + t2) / 2.0;
    if (span < pi + 0.1) {
        // The arc as a quadratic has middle weight q and middle pole P(mid) / q. Raised to a
        // cubic, q cancels in the poles, so a half circle with q = 0 needs no division by zero. At
        // pi + 0.1 the weight is still about 0.3.
        const double q = std::cos(span / 2.0);
        const double w = (2.0 * q + 1.0) / 3.0, c = 1.0 / (3.0 * w);
        put({t1, t1, t1, t1, t2, t2, t2, t2},
            {P(t1), (P(t1) + 2.0 * P(mid)) * c, (2.0 * P(mid) + P(t2)) * c, P(t2)}, {1, w, w, 1});
        return;
    }
    // Longer arcs are split at mid, and q is the cosine of half of each part's angle. On a full
    // turn that is cos(pi / 2), which rounding could make negative.
    const double q = std::max(0.0, std::cos(span / 4.0));
    const double w = (2.0 * q + 1.0) / 3.0, c = 1.0 / (3.0 * w);
    const double m1 = (t1 + mid) / 2.0, m2 = (mid + t2) / 2.0;
    put({t1, t1, t1, t1, mid, mid, mid, t2, t2, t2, t2},
        {P(t1), (P(t1) + 2.0 * P(m1)) * c, (2.0 * P(m1) + P(mid)) * c, P(mid), (P(mid) + 2.0 * P(m2)) * c,
         (2.0 * P(m2) + P(t2)) * c, P(t2)},
        {1, w, w, 1, w, w, 1});
}

// A backward piece has its ends swapped, so the check sees the forward direction. On a closed
// curve A may exceed B when acrossSeam is set. On failure A and B keep their defaults.
bool PieceRegion(const MbCurve2D& c, double t1, double t2, bool forward, PieceRegionOf& r) {
    MbCartPoint region = forward ? MbCartPoint(t1, t2) : MbCartPoint(t2, t1);
    r = PieceRegionOf();
    if (!CheckTrimmedRgn(c.GetTMin(), c.GetTMax(), c.IsClosed(), region, r.whole, r.acrossSeam)) return false;
    r.A = region.x;
    r.B = region.y;
    return true;
}

// Equal neighbours, infinities and values that are not numbers all fail; an empty array passes.
bool StrictlyIncreasing(const SArray<double>& a) {
    for (uint32_t i = 0; i < a.Count(); ++i) {
        if (!std::isfinite(a[i])) return false;
        if (i > 0 && !(a[i] > a[i - 1])) return false;
    }
    return true;
}
