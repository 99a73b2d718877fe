#pragma once

// Reference answers for the measuring operations of the curves, computed
// independently of the algorithms they check, and a seeded generator of
// random curves to compare them on.
//
// The references evaluate the curve only through PointOn (and FirstDer for
// the length integrand) and are told where the curve may bend sharply (knots,
// joints, breaks) by the caller, who knows it from the curve's construction:
// - Length: adaptive Gauss-Kronrod (7-15) between consecutive split
//   parameters, each piece halved until the two rules agree.
// - Nearest point and extent: dense sampling of every piece, every local
//   extremum of the samples refined by golden-section search in its bracket.
// - Crossings: a sign-change scan of an implicit function along a curve,
//   refined by bisection; for two curves, crossing chords of two dense
//   polylines refined by a secant Newton iteration inside their brackets.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/mb_rect.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "storage/containers/sarray.h"

namespace geotest {

// --- evaluation without side effects on the caller's parameter --------------------------------

inline MbCartPoint RefPoint(const MbCurve2D& c, double t) { return PointAt(c, t); }

inline double RefSpeed(const MbCurve2D& c, double t) {
    MbVector v;
    c.FirstDer(t, v);
    return std::hypot(v.x, v.y);
}

// The split parameters inside [t1, t2], both ends included, ascending and
// without repeats.
inline std::vector<double> Pieces(double t1, double t2, const std::vector<double>& splits) {
    std::vector<double> out{t1};
    std::vector<double> sorted(splits);
    std::sort(sorted.begin(), sorted.end());
    for (double s : sorted)
        if (s > out.back() && s < t2) out.push_back(s);
    out.push_back(t2);
    return out;
}

// --- length ----------------------------------------------------------------------------------

namespace detail {

// Gauss-Kronrod 7-15 of the speed over [a, b]: the Kronrod estimate and its
// difference to the Gauss one.
inline void Gk15(const MbCurve2D& c, double a, double b, double& kronrod, double& err) {
    static const double xk[8] = {0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
                                 0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
                                 0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
                                 0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
    static const double wk[8] = {0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
                                 0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
                                 0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
                                 0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
    static const double wg[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                 0.381830050505118944950369775488975, 0.417959183673469387755102040816327};
    const double mid = 0.5 * (a + b), half = 0.5 * (b - a);
    const double fc = RefSpeed(c, mid);
    double k = fc * wk[7], g = fc * wg[3];
    for (int j = 0; j < 7; ++j) {
        const double f = RefSpeed(c, mid - half * xk[j]) + RefSpeed(c, mid + half * xk[j]);
        k += wk[j] * f;
        if (j % 2 == 1) g += wg[j / 2] * f;
    }
    kronrod = k * half;
    err = std::fabs((k - g) * half);
}

inline double AdaptiveLength(const MbCurve2D& c, double a, double b, double tol, int depth) {
    double k = 0, err = 0;
    Gk15(c, a, b, k, err);
    if (err <= tol || depth >= 40 || b - a < 1e-14 * (1.0 + std::fabs(a))) return k;
    const double m = 0.5 * (a + b);
    return AdaptiveLength(c, a, m, 0.5 * tol, depth + 1) + AdaptiveLength(c, m, b, 0.5 * tol, depth + 1);
}

} // namespace detail

// The length of c from t1 to t2 (t1 <= t2), split at the given parameters,
// to an absolute tolerance tol.
inline double ReferenceLength(const MbCurve2D& c, double t1, double t2, const std::vector<double>& splits,
                              double tol = 1e-12) {
    const std::vector<double> ts = Pieces(t1, t2, splits);
    double sum = 0.0;
    for (size_t i = 0; i + 1 < ts.size(); ++i)
        sum += detail::AdaptiveLength(c, ts[i], ts[i + 1], tol / double(ts.size()), 0);
    return sum;
}

inline double ReferenceLength(const MbCurve2D& c, const std::vector<double>& splits, double tol = 1e-12) {
    return ReferenceLength(c, c.GetTMin(), c.GetTMax(), splits, tol);
}

// --- golden-section refinement ------------------------------------------------------------

// The minimum of f on [a, b], started from a bracket around a sample; returns
// the parameter, f's value in fmin.
template <class F>
double GoldenMin(F&& f, double a, double b, double& fmin) {
    const double r = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = b - r * (b - a), x2 = a + r * (b - a);
    double f1 = f(x1), f2 = f(x2);
    for (int i = 0; i < 200 && b - a > 1e-15 * (1.0 + std::fabs(a) + std::fabs(b)); ++i) {
        if (f1 <= f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - r * (b - a);
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + r * (b - a);
            f2 = f(x2);
        }
    }
    const double fa = f(a), fb = f(b);
    double t = f1 <= f2 ? x1 : x2;
    fmin = std::min(f1, f2);
    if (fa < fmin) t = a, fmin = fa;
    if (fb < fmin) t = b, fmin = fb;
    return t;
}

// Minimises f over the pieces: samples each piece densely, then refines every
// local minimum of the samples inside its two neighbours.
template <class F>
double SampledMin(F&& f, double t1, double t2, const std::vector<double>& splits, int perPiece,
                  double& fmin) {
    const std::vector<double> ts = Pieces(t1, t2, splits);
    std::vector<double> u, v;
    for (size_t i = 0; i + 1 < ts.size(); ++i)
        for (int j = 0; j < perPiece; ++j) u.push_back(ts[i] + (ts[i + 1] - ts[i]) * j / perPiece);
    u.push_back(t2);
    for (double t : u) v.push_back(f(t));
    fmin = std::numeric_limits<double>::infinity();
    double best = t1;
    for (size_t i = 0; i < u.size(); ++i) {
        const bool left = i == 0 || v[i] <= v[i - 1];
        const bool right = i + 1 == u.size() || v[i] <= v[i + 1];
        if (!left || !right) continue;
        double fv = v[i], t = u[i];
        if (fv < fmin) fmin = fv, best = t;
        double fr = 0.0;
        const double tr = GoldenMin(f, u[i == 0 ? 0 : i - 1], u[i + 1 == u.size() ? i : i + 1], fr);
        if (fr < fmin) fmin = fr, best = tr;
    }
    return best;
}

// --- nearest point ----------------------------------------------------------------------

struct NearestRef {
    double t = 0.0;
    double distance = 0.0;
};

inline NearestRef ReferenceNearest(const MbCurve2D& c, const MbCartPoint& p,
                                   const std::vector<double>& splits, int perPiece = 64) {
    NearestRef r;
    auto d2 = [&](double t) {
        const MbCartPoint q = RefPoint(c, t);
        return (q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y);
    };
    double f = 0.0;
    r.t = SampledMin(d2, c.GetTMin(), c.GetTMax(), splits, perPiece, f);
    r.distance = std::sqrt(f);
    return r;
}

// --- extent ---------------------------------------------------------------------------------

inline MbRect ReferenceExtent(const MbCurve2D& c, const std::vector<double>& splits, int perPiece = 64) {
    const double t1 = c.GetTMin(), t2 = c.GetTMax();
    double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    SampledMin([&](double t) { return RefPoint(c, t).x; }, t1, t2, splits, perPiece, xmin);
    SampledMin([&](double t) { return RefPoint(c, t).y; }, t1, t2, splits, perPiece, ymin);
    SampledMin([&](double t) { return -RefPoint(c, t).x; }, t1, t2, splits, perPiece, xmax);
    SampledMin([&](double t) { return -RefPoint(c, t).y; }, t1, t2, splits, perPiece, ymax);
    return MbRect(xmin, ymin, -xmax, -ymax);
}

// --- crossings --------------------------------------------------------------------------

// Parameters of c where f(point) changes sign, scanned over perPiece samples
// of every piece and refined by bisection. A sample where f is exactly zero
// counts once. Tangencies without a sign change are not found.
template <class F>
std::vector<double> ImplicitCrossings(const MbCurve2D& c, F&& f, const std::vector<double>& splits,
                                      int perPiece = 256) {
    const std::vector<double> ts = Pieces(c.GetTMin(), c.GetTMax(), splits);
    std::vector<double> u;
    for (size_t i = 0; i + 1 < ts.size(); ++i)
        for (int j = 0; j < perPiece; ++j) u.push_back(ts[i] + (ts[i + 1] - ts[i]) * j / perPiece);
    u.push_back(ts.back());
    std::vector<double> out;
    auto g = [&](double t) { return f(RefPoint(c, t)); };
    double ga = g(u[0]);
    if (ga == 0.0) out.push_back(u[0]);
    for (size_t i = 0; i + 1 < u.size(); ++i) {
        const double gb = g(u[i + 1]);
        if (gb == 0.0) {
            out.push_back(u[i + 1]);
        } else if (ga != 0.0 && (ga < 0.0) != (gb < 0.0)) {
            double a = u[i], b = u[i + 1], fa = ga;
            for (int it = 0; it < 200 && b - a > 0.0; ++it) {
                const double m = 0.5 * (a + b);
                if (m <= a || m >= b) break;
                const double fm = g(m);
                if (fm == 0.0) {
                    a = b = m;
                    break;
                }
                if ((fm < 0.0) == (fa < 0.0))
                    a = m, fa = fm;
                else
                    b = m;
            }
            out.push_back(0.5 * (a + b));
        }
        ga = gb;
    }
    if (c.IsClosed() && out.size() > 1 &&
        RefPoint(c, out.front()).DistanceToPoint(RefPoint(c, out.back())) < 1e-9)
        out.pop_back();
    return out;
}

struct CrossingRef {
    double t1 = 0.0, t2 = 0.0;
    MbCartPoint p;
};

namespace detail {

inline bool ChordsCross(const MbCartPoint& a, const MbCartPoint& b, const MbCartPoint& c,
                        const MbCartPoint& d, double& s, double& u) {
    const double rx = b.x - a.x, ry = b.y - a.y, qx = d.x - c.x, qy = d.y - c.y;
    const double den = rx * qy - ry * qx;
    if (den == 0.0) return false;
    const double ex = c.x - a.x, ey = c.y - a.y;
    s = (ex * qy - ey * qx) / den;
    u = (ex * ry - ey * rx) / den;
    return s >= 0.0 && s <= 1.0 && u >= 0.0 && u <= 1.0;
}

inline std::vector<double> Samples(const MbCurve2D& c, const std::vector<double>& splits, int perPiece) {
    const std::vector<double> ts = Pieces(c.GetTMin(), c.GetTMax(), splits);
    std::vector<double> u;
    for (size_t i = 0; i + 1 < ts.size(); ++i)
        for (int j = 0; j < perPiece; ++j) u.push_back(ts[i] + (ts[i + 1] - ts[i]) * j / perPiece);
    u.push_back(ts.back());
    return u;
}

} // namespace detail

// Transversal crossings of two curves: the chords of two dense polylines that
// cross, each refined by a Newton iteration on PointOn with difference
// quotients, kept inside twice the chords' brackets; a refinement that does
// not meet to tol is dropped. Crossings closer than tol are merged. With
// self set, c1 and c2 are one curve and only chords that are not neighbours
// are compared (the last and the first of a closed curve are).
inline std::vector<CrossingRef> ReferenceCrossings(const MbCurve2D& c1, const std::vector<double>& splits1,
                                                   const MbCurve2D& c2, const std::vector<double>& splits2,
                                                   double tol, int perPiece = 128, bool self = false) {
    const std::vector<double> u = detail::Samples(c1, splits1, perPiece);
    const std::vector<double> v = detail::Samples(c2, splits2, perPiece);
    std::vector<MbCartPoint> p, q;
    for (double t : u) p.push_back(RefPoint(c1, t));
    for (double t : v) q.push_back(RefPoint(c2, t));
    std::vector<CrossingRef> out;
    for (size_t i = 0; i + 1 < u.size(); ++i) {
        MbRect bi;
        bi.Include(p[i]);
        bi.Include(p[i + 1]);
        for (size_t j = self ? i + 2 : 0; j + 1 < v.size(); ++j) {
            if (self && c1.IsClosed() && i == 0 && j + 2 == v.size()) continue;
            if (std::max(q[j].x, q[j + 1].x) < bi.xmin || std::min(q[j].x, q[j + 1].x) > bi.xmax ||
                std::max(q[j].y, q[j + 1].y) < bi.ymin || std::min(q[j].y, q[j + 1].y) > bi.ymax)
                continue;
            double s = 0, w = 0;
            if (!detail::ChordsCross(p[i], p[i + 1], q[j], q[j + 1], s, w)) continue;
            const double a1 = u[i], b1 = u[i + 1], a2 = v[j], b2 = v[j + 1];
            double t1 = a1 + s * (b1 - a1), t2 = a2 + w * (b2 - a2);
            const double lo1 = std::max(c1.GetTMin(), a1 - (b1 - a1)),
                         hi1 = std::min(c1.GetTMax(), b1 + (b1 - a1));
            const double lo2 = std::max(c2.GetTMin(), a2 - (b2 - a2)),
                         hi2 = std::min(c2.GetTMax(), b2 + (b2 - a2));
            bool met = false;
            for (int it = 0; it < 60; ++it) {
                const MbCartPoint x1 = RefPoint(c1, t1), x2 = RefPoint(c2, t2);
                const double fx = x1.x - x2.x, fy = x1.y - x2.y;
                if (std::hypot(fx, fy) <= 0.25 * tol) {
                    met = true;
                    break;
                }
                const double h1 = 1e-7 * (b1 - a1), h2 = 1e-7 * (b2 - a2);
                const double s1 = t1 + h1 <= hi1 ? h1 : -h1, s2 = t2 + h2 <= hi2 ? h2 : -h2;
                const MbCartPoint y1 = RefPoint(c1, t1 + s1), y2 = RefPoint(c2, t2 + s2);
                const double j11 = (y1.x - x1.x) / s1, j21 = (y1.y - x1.y) / s1;
                const double j12 = -(y2.x - x2.x) / s2, j22 = -(y2.y - x2.y) / s2;
                const double det = j11 * j22 - j12 * j21;
                if (det == 0.0 || !std::isfinite(det)) break;
                t1 = std::clamp(t1 - (fx * j22 - fy * j12) / det, lo1, hi1);
                t2 = std::clamp(t2 - (j11 * fy - j21 * fx) / det, lo2, hi2);
            }
            // A refinement onto one place of one curve (beside a corner where
            // the curve turns back) is no crossing.
            if (!met || (self && !(std::fabs(t1 - t2) > Math::NewtonReg))) continue;
            const MbCartPoint x = RefPoint(c1, t1);
            bool seen = false;
            for (const CrossingRef& r : out) seen = seen || r.p.DistanceToPoint(x) < tol;
            if (!seen) out.push_back({t1, t2, x});
        }
    }
    return out;
}

// --- seeded random curves ------------------------------------------------------------------

// A generated curve with the parameters where it may bend sharply (knots,
// nodes, joints), what it is and its size (the diagonal of its control data).
struct TestCurve {
    std::unique_ptr<MbCurve2D> curve;
    std::vector<double> splits;
    std::string what;
    double size = 1.0;
};

// Draws the curves of the property tests from a seed. Every draw depends
// only on the seed and the calls made before it.
class CurveGenerator {
public:
    explicit CurveGenerator(uint64_t seed) : rng_(seed) {}

    double Uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    bool Chance(double p) { return Uniform(0.0, 1.0) < p; }
    // Points and vectors draw x, then y: the order of a call's arguments is
    // the compiler's, and a seed must give the same curves with every one.
    MbCartPoint PointIn(double x0, double x1, double y0, double y1) {
        const double x = Uniform(x0, x1);
        return MbCartPoint(x, Uniform(y0, y1));
    }
    MbCartPoint Point(double scale) { return PointIn(-scale, scale, -scale, scale); }
    MbVector Vector(double scale) {
        const double x = Uniform(-scale, scale);
        return MbVector(x, Uniform(-scale, scale));
    }

    // n points in a box of the given scale, consecutive ones apart.
    SArray<MbCartPoint> Points(int n, double scale) {
        SArray<MbCartPoint> a(uint32_t(n), 1);
        while (int(a.Count()) < n) {
            const MbCartPoint p = Point(scale);
            if (a.Count() > 0 && p.DistanceToPoint(a[a.Count() - 1]) < 0.05 * scale) continue;
            a.Add(p);
        }
        return a;
    }

    // A NURBS curve of order 2-6, rational with weights 0.2-5 or not, with
    // multiple knots (up to multiplicity k - 1) and repeated spans, open or
    // closed.
    TestCurve Nurbs(bool closed) { return Nurbs(closed, false); }

    // A NURBS curve of order 4-6 with a knot of multiplicity k - 1 beside a
    // span 1e-3 to 1e-2 as long as the others, and a few more such short
    // spans: the speed along the short spans is hundreds of times that of
    // the rest.
    TestCurve NurbsWithShortSpans(bool closed) { return Nurbs(closed, true); }

    // A NURBS curve as Nurbs(closed) draws it, of the given order and
    // rational or not.
    TestCurve NurbsOfOrder(int order, bool closed, bool rational) {
        return Nurbs(closed, false, order, rational ? 1 : 0);
    }

private:
    // order 0 and rational -1 are drawn.
    TestCurve Nurbs(bool closed, bool shortSpans, int order = 0, int rationalAsked = -1) {
        const int k = order > 0 ? order : shortSpans ? Int(4, 6) : Int(2, 6);
        const int n = shortSpans ? Int(2 * k - 1, 2 * k + 3)
                      : closed   ? Int(std::max(3, k), k + 5)
                                 : Int(k, k + 5);
        const double scale = Uniform(1.0, 100.0);
        const SArray<MbCartPoint> pts = Points(n, scale);
        const bool rational = rationalAsked >= 0 ? rationalAsked == 1 : Chance(0.6);
        SArray<double> w(uint32_t(n), 1);
        for (int i = 0; i < n; ++i) w.Add(rational ? std::exp(Uniform(std::log(0.2), std::log(5.0))) : 1.0);
        // Distinct span lengths with a few zero ones (repeated knots), no knot
        // of multiplicity k or more inside the range.
        const int spans = closed ? n : n - k + 1;
        std::vector<double> d(size_t(spans), 0.0);
        int run = 0;
        for (int i = 0; i < spans; ++i) {
            const bool zero = i > 0 && i + 1 < spans && run + 2 < k && Chance(0.25);
            d[size_t(i)] = zero ? 0.0 : Uniform(0.2, 2.0);
            run = zero ? run + 1 : 0;
        }
        if (shortSpans && spans >= 3) {
            // Multiplicity k - 1 at one inner knot (k - 2 empty spans after
            // it) where the spans allow, a short span just before it.
            const int at = Int(1, spans - 2);
            for (int i = 0; i < spans; ++i)
                if (d[size_t(i)] == 0.0) d[size_t(i)] = Uniform(0.2, 2.0);
            for (int i = at; i < std::min(spans - 1, at + k - 2); ++i) d[size_t(i)] = 0.0;
            d[size_t(at - 1)] = Uniform(1e-3, 1e-2);
            for (int i = 0; i < spans; ++i)
                if (d[size_t(i)] > 0.1 && Chance(0.2)) d[size_t(i)] = Uniform(1e-3, 1e-2);
        }
        if (closed) {
            // A closed curve may have a repeated knot at tMin too (run the
            // first interval zero), but not at every knot, and not k times:
            // a knot of multiplicity k at the seam would part the curve's
            // ends there (the zero intervals after the first count too).
            int after = 0;
            while (1 + after < spans && d[size_t(1 + after)] == 0.0) ++after;
            if (!shortSpans && k > 2 && Chance(0.3) && after + 2 < k) d[0] = 0.0;
            if (d[0] == 0.0 && d[size_t(spans) - 1] == 0.0) d[size_t(spans) - 1] = 1.0;
        }
        const double t0 = Uniform(-3.0, 3.0);
        SArray<double> kts;
        std::vector<double> inner{t0};
        for (double x : d) inner.push_back(inner.back() + x);
        TestCurve r;
        if (closed) {
            const double period = inner.back() - inner.front();
            const int count = n + 2 * k - 1;
            std::vector<double> all(static_cast<size_t>(count), 0.0);
            for (int i = 0; i <= n; ++i) all[size_t(k - 1 + i)] = inner[size_t(i)];
            for (int i = 1; i <= k - 1; ++i) {
                all[size_t(k - 1 - i)] = all[size_t(k - 1 + n - i)] - period;
                all[size_t(k - 1 + n + i)] = all[size_t(k - 1 + i)] + period;
            }
            for (double x : all) kts.Add(x);
        } else {
            for (int i = 0; i < k - 1; ++i) kts.Add(t0);
            for (double x : inner) kts.Add(x);
            for (int i = 0; i < k - 1; ++i) kts.Add(inner.back());
        }
        auto* c = new MbNurbs();
        c->Init(k, closed, pts, w, kts, ncf_Free);
        r.curve.reset(c);
        r.splits = inner;
        r.what = "nurbs k=" + std::to_string(k) + " n=" + std::to_string(n) + (closed ? " closed" : " open") +
                 (rational ? " rational" : "") + (shortSpans ? " short spans" : "");
        r.size = Size(pts);
        return r;
    }

public:
    TestCurve Polyline(bool closed) {
        const int n = Int(2, 9);
        const double scale = Uniform(1.0, 100.0);
        const SArray<MbCartPoint> pts = Points(std::max(n, closed ? 3 : 2), scale);
        auto* c = new MbPolyline(pts, closed);
        return Made(c, IntegerSplits(*c), "polyline", closed, pts);
    }

    TestCurve CubicSpline(bool closed) {
        const int n = Int(closed ? 3 : 2, 8);
        const double scale = Uniform(1.0, 100.0);
        const SArray<MbCartPoint> pts = Points(n, scale);
        SArray<double> pars;
        double t = Uniform(-2.0, 2.0);
        pars.Add(t);
        for (int i = 1; i < n + (closed ? 1 : 0); ++i) pars.Add(t += Uniform(0.3, 3.0));
        auto* c = new MbCubicSpline();
        c->Init(pts, pars, closed);
        return Made(c, ToVector(pars), "cubic spline", closed, pts);
    }

    TestCurve Bezier(bool closed) {
        const int n = Int(closed ? 3 : 2, 6);
        const double scale = Uniform(1.0, 100.0);
        const SArray<MbCartPoint> pts = Points(n, scale);
        auto* c = new MbBezier();
        c->Init(pts, closed);
        return Made(c, IntegerSplits(*c), "bezier", closed, pts);
    }

    TestCurve Hermite(bool closed) {
        const int n = Int(closed ? 3 : 2, 7);
        const double scale = Uniform(1.0, 100.0);
        const SArray<MbCartPoint> pts = Points(n, scale);
        const MbVector d0 = Vector(scale);
        const MbVector d1 = Vector(scale);
        auto* c = new MbHermit(pts, closed, d0, d1);
        return Made(c, ToVector(c->GetNodes()), "hermite", closed, pts);
    }

    // An open contour of 2-5 segments of mixed kinds (line segments, arcs,
    // NURBS, cubic splines, Bezier, Hermite curves and polylines), each moved
    // so that it starts where the previous one ends.
    TestCurve Contour() {
        const int count = Int(2, 5);
        MbCartPoint start = Point(10);
        return Chain("contour:", count, start, false, [&] {
            switch (Int(0, 6)) {
            case 0: return SegmentPiece();
            case 1: return ArcPiece();
            case 2: return Nurbs(false);
            case 3: return CubicSpline(false);
            case 4: return Bezier(false);
            case 5: return Hermite(false);
            default: return Polyline(false);
            }
        });
    }

    // A contour of 2-5 line segments, arcs and NURBS (rational by chance),
    // joined end to start; a closed one gets a last line segment back to the
    // start when its ends are apart.
    TestCurve MixedContour(bool closed) {
        const int count = Int(2, 5);
        const MbCartPoint start = Point(10);
        return Chain(std::string(closed ? "closed" : "open") + " contour:", count, start, closed, [&] {
            switch (Int(0, 2)) {
            case 0: return SegmentPiece();
            case 1: return ArcPiece();
            default: return Nurbs(false);
            }
        });
    }

    // One curve of any kind.
    TestCurve Any() {
        switch (Int(0, 9)) {
        case 0:
        case 1: return Nurbs(false);
        case 2: return Nurbs(true);
        case 3: return Polyline(Chance(0.3));
        case 4: return CubicSpline(Chance(0.3));
        case 5: return Bezier(Chance(0.3));
        case 6: return Hermite(Chance(0.3));
        case 7: return Contour();
        default: return Nurbs(Chance(0.5));
        }
    }

private:
    TestCurve SegmentPiece() {
        TestCurve seg;
        const double s = Uniform(1.0, 50.0);
        seg.curve = std::make_unique<MbLineSegment>(MbCartPoint(0, 0), Point(s));
        seg.what = "segment";
        seg.size = s;
        return seg;
    }

    TestCurve ArcPiece() {
        TestCurve seg;
        const double rad = Uniform(1.0, 30.0), a = Uniform(0.0, 6.0), b = a + Uniform(0.3, 4.0);
        seg.curve = std::make_unique<MbArc>(MbCartPoint(0, 0), rad, a, b, Chance(0.5) ? 1 : -1);
        seg.what = "arc";
        seg.size = 2 * rad;
        return seg;
    }

    // A contour of count pieces drawn by pick, each moved to start where the
    // previous one ends, the first at start; closed: with a last line
    // segment back to the start when the ends are apart.
    template <class Pick>
    TestCurve Chain(const std::string& what, int count, const MbCartPoint& start, bool closed, Pick pick) {
        auto contour = std::make_unique<MbContour>();
        TestCurve r;
        r.what = what;
        double offset = 0.0, size = 0.0;
        MbCartPoint end = start;
        auto add = [&](TestCurve seg) {
            const MbCartPoint s = RefPoint(*seg.curve, seg.curve->GetTMin());
            seg.curve->Move(MbVector(end.x - s.x, end.y - s.y));
            end = RefPoint(*seg.curve, seg.curve->GetTMax());
            const double t0 = seg.curve->GetTMin(), t1 = seg.curve->GetTMax();
            MbCurve2D* raw = seg.curve.release();
            if (!contour->AddSegment(raw)) {
                delete raw;
                return;
            }
            r.splits.push_back(offset);
            for (double x : seg.splits)
                if (x > t0 && x < t1) r.splits.push_back(offset + x - t0);
            offset += t1 - t0;
            size += seg.size;
            r.what += " " + seg.what;
        };
        for (int i = 0; i < count; ++i) add(pick());
        if (closed && end.DistanceToPoint(start) > 1e-6) {
            TestCurve seg;
            seg.curve = std::make_unique<MbLineSegment>(end, start);
            seg.what = "closing segment";
            seg.size = end.DistanceToPoint(start);
            add(std::move(seg));
        }
        r.splits.push_back(offset);
        r.size = std::max(size, 1.0);
        r.curve = std::move(contour);
        return r;
    }

    // The generated curve c (owned from here on) through the points pts.
    static TestCurve Made(MbCurve2D* c, std::vector<double> splits, const std::string& kind, bool closed,
                          const SArray<MbCartPoint>& pts) {
        TestCurve r;
        r.curve.reset(c);
        r.splits = std::move(splits);
        r.what = kind + (closed ? " closed" : " open");
        r.size = Size(pts);
        return r;
    }
    static double Size(const SArray<MbCartPoint>& pts) {
        MbRect r;
        for (const MbCartPoint& p : pts) r.Include(p);
        return std::max(std::hypot(r.xmax - r.xmin, r.ymax - r.ymin), 1e-300);
    }
    static std::vector<double> ToVector(const SArray<double>& a) {
        return std::vector<double>(a.begin(), a.end());
    }
    static std::vector<double> IntegerSplits(const MbCurve2D& c) {
        std::vector<double> s;
        for (double t = std::ceil(c.GetTMin()); t <= c.GetTMax(); t += 1.0) s.push_back(t);
        return s;
    }

    std::mt19937_64 rng_;
};

// A figure for the test report.
inline std::string Scientific(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3g", v);
    return buf;
}

// How many curves a property test draws: a few hundred by default, the
// number in Z5_PROPERTY_CURVES when that is set (release runs by hand).
inline int PropertyCurveCount(int fallback = 300) {
    const char* env = std::getenv("Z5_PROPERTY_CURVES");
    if (env == nullptr) return fallback;
    const int n = std::atoi(env);
    return n > 0 ? n : fallback;
}

// The seed of a random table: Z5_PROPERTY_SEED when set, so that a table can
// be run on seeds its test does not use; else the test's own.
inline uint64_t PropertySeed(uint64_t fallback) {
    const char* env = std::getenv("Z5_PROPERTY_SEED");
    if (env == nullptr || *env == '\0') return fallback;
    return std::strtoull(env, nullptr, 10);
}

} // namespace geotest
