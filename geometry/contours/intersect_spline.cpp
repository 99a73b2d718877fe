#include "geometry/contours/intersect_spline.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/intersect_polyline.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_homogeneous.h"
#include "geometry/curves/solvers.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace {

// Signed distance to the line, positive on its left.
struct LineDistance {
    MbCartPoint o;
    MbDirection d;
    // The homogeneous form A*X + B*Y + C*W.
    double A = 0.0, B = 0.0, C = 0.0;

    explicit LineDistance(const MbLine& line) : o(line.origin), d(line.direction) {
        A = -d.y;
        B = d.x;
        C = -(A * o.x + B * o.y);
    }
    double operator()(const MbCartPoint& q) const { return (q.y - o.y) * d.x - (q.x - o.x) * d.y; }
    double Weighted(const MbCartPoint& q, double w) const {
        MbHomogeneous h;
        h.Set(q, w);
        return A * h.x + B * h.y + C * h.w;
    }
    double Along(const MbCartPoint& p) const { return (p - o).Dot(MbVector(d)); }
};

MbCrossPoint Record(const MbCurve2D* c1, double t1, const MbCurve2D* c2, double t2, const MbCartPoint& p,
                    unsigned char state) {
    MbCrossPoint r;
    r.p = p;
    r.t1 = t1;
    r.curve1 = c1;
    r.t2 = t2;
    r.curve2 = c2;
    r.state = state;
    return r;
}

// A root of a span polynomial: the record of the curve's point, a touch or
// a crossing whose state comes from the tangents. A crossing where the curve
// runs along the line is refined to the touch beside it, where the curve's
// distance to the line turns within tol: the rounding of the polynomial
// about a touch may split it into two roots beside it. A touch lies midway
// between the curve's point and its foot on the line.
void AddLineRoot(const MbLine& line, const LineDistance& h, const MbCurve2D& curve, double t, bool touch,
                 double tol, SArray<MbCrossPoint>& result) {
    const MbVector d = FirstDerAt(curve, t), dir(line.direction);
    unsigned char state = touch || IsTangentPair(d, dir) ? 1 : 0;
    if (!touch && RunAlong(d, dir) && RefineLineTouch(line, curve, tol, t)) state = 1;
    MbCartPoint p;
    curve.PointOn(t, p);
    const double along = h.Along(p);
    if (state == 1) p = Midway(p, PointAt(line, along));
    AddOrMergeCrossPoint(result, Record(&line, along, &curve, t, p, state), Math::paramEpsilon, true);
}

// The value and slope of c[0] + c[1] x + ... + c[deg] x^deg.
void Polynomial(const double* c, int deg, double x, double& f, double& df) {
    f = c[deg];
    df = 0.0;
    for (int i = deg - 1; i >= 0; --i) {
        df = df * x + f;
        f = f * x + c[i];
    }
}

// The real roots of a polynomial of degree up to 3 in [lo, hi], found
// without dividing by its leading coefficient: the interval is cut at the
// roots of the derivative (found the same way), every cut piece whose ends
// differ in sign holds one root, refined inside it, and an extremum within
// tol of zero with no crossing beside it is a double root (touch[i] set).
// zeroLo and zeroHi take the polynomial as zero at that end (a root there).
// Answers their count (at most 4: a root at a cut may come with its touch),
// ascending.
int PolynomialRoots(const double* c, int deg, double lo, double hi, double tol, double* roots, bool* touch,
                    bool zeroLo = false, bool zeroHi = false) {
    while (deg > 0 && c[deg] == 0.0) --deg;
    if (deg <= 0 || deg > 3) return 0;
    auto fn = [&](double x, double& f, double& df) { Polynomial(c, deg, x, f, df); };
    double cuts[4];
    bool extremum[4] = {false, false, false, false};
    int n = 0;
    cuts[n++] = lo;
    if (deg >= 2) {
        double d[3], dr[4];
        bool dt[4];
        for (int i = 1; i <= deg; ++i) d[i - 1] = i * c[i];
        const int m = PolynomialRoots(d, deg - 1, lo, hi, 0.0, dr, dt);
        for (int j = 0; j < m && n < 3; ++j) {
            if (dr[j] > cuts[n - 1] && dr[j] < hi) {
                extremum[n] = true;
                cuts[n++] = dr[j];
            }
        }
    }
    cuts[n++] = hi;
    double fv[4], unused = 0.0;
    for (int i = 0; i < n; ++i) fn(cuts[i], fv[i], unused);
    if (zeroLo) fv[0] = 0.0;
    if (zeroHi) fv[n - 1] = 0.0;
    int k = 0;
    auto add = [&](double x, bool t) {
        if (k < 4) {
            roots[k] = x;
            touch[k++] = t;
        }
    };
    if (fv[0] == 0.0) add(lo, false);
    for (int i = 1; i < n; ++i) {
        const double fa = fv[i - 1], fb = fv[i];
        if (fa * fb < 0.0) add(BracketedRoot(cuts[i - 1], cuts[i], fa, fn), false);
        if (!extremum[i]) {
            if (fb == 0.0) add(cuts[i], false);
        } else if (std::fabs(fb) <= tol && (fb == 0.0 || (fa * fb >= 0.0 && fv[i + 1] * fb >= 0.0))) {
            add(cuts[i], true);
        }
    }
    return k;
}

// One polynomial span of a curve against a line: the (weighted) distance
// as a polynomial of degree up to 3 in x over [lo, hi], the curve's
// parameter being shift + x. A span left unsolved cannot meet the line.
struct DistanceSpan {
    double c[4] = {0.0, 0.0, 0.0, 0.0};
    double lo = 0.0, hi = 0.0, shift = 0.0;
    bool solve = false;
    // A span not solved: the side of the line its control points lie on
    // beyond the tolerance, 0 where they lie on it.
    int side = 0;
};

// The roots of the spans in order, handed to found(t, touch) ascending. A
// node where two spans meet, and an end of an open curve, is held to the
// contact tolerance tol (a length; h(point(t)) the distance of the curve's
// point there): an end within it is a root, and so is a node where the
// distance turns (its slope changes sign from one span to the next: a
// corner), a touch. The distance counts as zero there, so that no crossing
// a rounding away is reported besides. So does it at a node whose
// polynomials round it to either side of zero, so that no crossing is lost
// between the two spans, and at a node on the line to the rounding of its
// coordinates (a touch where the slope keeps its sign to rounding); at a
// node that only comes within tol a crossing beside it is a root of its
// spans, whose point lies on the line where the node's does not. The seam
// of a closed curve is answered at its start.
template <class Point, class Found>
void SpanRoots(const std::vector<DistanceSpan>& spans, int deg, double tol, double spanTol, double weightMax,
               bool closed, const LineDistance& h, Point point, Found found) {
    const size_t n = spans.size();
    if (n == 0) return;
    auto at = [&](const DistanceSpan& s, double x, double& f, double& df) { Polynomial(s.c, deg, x, f, df); };
    auto distance = [&](double t) { return h(point(t)); };
    // zero[k]: node k (the start of span k; n the end of the last) is a root;
    // turn[k]: a touch.
    std::vector<char> zero(n + 1, 0), turn(n + 1, 0);
    for (size_t k = 0; k <= n; ++k) {
        if (closed && k == n) break;
        const DistanceSpan* before = k > 0 ? &spans[k - 1] : closed ? &spans[n - 1] : nullptr;
        const DistanceSpan* after = k < n ? &spans[k] : nullptr;
        const double t = after ? after->shift + after->lo : before->shift + before->hi;
        if (!before || !after) {
            const DistanceSpan& s = before ? *before : *after;
            zero[k] = s.solve && std::fabs(distance(t)) <= tol;
            continue;
        }
        if (!before->solve || !after->solve) continue;
        double f0 = 0.0, d0 = 0.0, f1 = 0.0, d1 = 0.0;
        at(*before, before->hi, f0, d0);
        at(*after, after->lo, f1, d1);
        // The polynomials give the distance times the weight there (at most
        // weightMax): the point itself is looked at only when it may be near.
        if (std::min(std::fabs(f0), std::fabs(f1)) > 2.0 * tol * weightMax) continue;
        const MbCartPoint p = point(t);
        const double d = h(p);
        if (!(std::fabs(d) <= tol)) continue;
        turn[k] = d0 * d1 < 0.0;
        zero[k] = turn[k] || f0 * f1 <= 0.0 || std::fabs(d) <= CoordinateRounding(p);
    }
    if (closed) {
        zero[n] = zero[0];
        turn[n] = turn[0];
    }
    // A crossing through spans along the line (not solved) is a root where
    // they begin: the sides at the nodes tell it, from a span's side or
    // polynomial where they are clear, else from the distance itself.
    StretchCrossings stretches(tol);
    auto node = [&](size_t k) {
        const DistanceSpan* after = k < n ? &spans[k] : nullptr;
        const DistanceSpan* before = k > 0 ? &spans[k - 1] : nullptr;
        const double t = after ? after->shift + after->lo : before->shift + before->hi;
        double v = std::numeric_limits<double>::quiet_NaN();
        for (const DistanceSpan* s : {after, before}) {
            if (!s || !std::isnan(v)) continue;
            if (!s->solve) {
                v = 2.0 * tol * s->side;
                continue;
            }
            double f = 0.0, df = 0.0;
            at(*s, s == after ? s->lo : s->hi, f, df);
            if (std::fabs(f) > 2.0 * tol * weightMax) v = f;
        }
        const double root = stretches.Passed(t, std::isnan(v) ? distance(t) : v);
        if (!std::isnan(root)) found(root, false);
    };
    for (size_t i = 0; i < n; ++i) {
        const DistanceSpan& s = spans[i];
        node(i);
        if (!s.solve) continue;
        double roots[4];
        bool touch[4];
        const int count = PolynomialRoots(s.c, deg, s.lo, s.hi, spanTol, roots, touch, zero[i], zero[i + 1]);
        for (int r = 0; r < count; ++r) {
            const bool atLo = roots[r] == s.lo, atHi = roots[r] == s.hi;
            // A node is answered by the span it starts (the end of an open curve by
            // the last span; the seam by the first).
            if (atHi && zero[i + 1] && (i + 1 < n || closed)) continue;
            stretches.Found();
            found(s.shift + roots[r], touch[r] || (atLo && turn[i]) || (atHi && turn[i + 1]));
        }
    }
    if (!closed) node(n);
}

} // namespace

void IntersectLineBezier(const MbLine* line, const MbBezier* bezier, SArray<MbCrossPoint>& result) {
    const SArray<MbCartPoint>& P = bezier->GetPoints();
    const int n = int(P.Count());
    const int count = bezier->GetNSplines();
    if (n < 4 || count < 1) return;
    const LineDistance h(*line);
    auto at = [&](int k) -> const MbCartPoint& { return P[uint32_t(k % n)]; };
    // The distances of the control points are lengths: a touch is a contact
    // within the tolerance of the curve's size, whatever the coefficients.
    MbRect box;
    for (const MbCartPoint& p : P) box.Include(p);
    const double tol = ContactTolerance(std::hypot(box.xmax - box.xmin, box.ymax - box.ymin));
    std::vector<DistanceSpan> spans(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double d0 = h(at(3 * i + 1)), d1 = h(at(3 * i + 2)), d2 = h(at(3 * i + 3)),
                     d3 = h(at(3 * i + 4));
        const bool onLine = d0 == 0.0 && d1 == 0.0 && d2 == 0.0 && d3 == 0.0;
        const bool oneSide = std::min({d0, d1, d2, d3}) > tol || std::max({d0, d1, d2, d3}) < -tol;
        if (onLine && i == 0 && !bezier->IsClosed())
            AddOrMergeCrossPoint(result, Record(line, h.Along(at(1)), bezier, 0.0, at(1), 0),
                                 Math::paramEpsilon);
        DistanceSpan& s = spans[size_t(i)];
        s.hi = 1.0;
        s.shift = i;
        s.solve = !onLine && !oneSide;
        s.side = oneSide ? (d0 > 0.0 ? 1 : -1) : 0;
        const double c[4] = {d0, 3.0 * (d1 - d0), 3.0 * (d2 - 2.0 * d1 + d0), d3 - 3.0 * d2 + 3.0 * d1 - d0};
        std::copy(c, c + 4, s.c);
    }
    SpanRoots(
        spans, 3, tol, tol, 1.0, bezier->IsClosed(), h, [&](double t) { return PointAt(*bezier, t); },
        [&](double t, bool touch) { AddLineRoot(*line, h, *bezier, t, touch, tol, result); });
}

void IntersectCircleBezier(const MbCircle* circle, const MbBezier* bezier, SArray<MbCrossPoint>& result) {
    const SArray<MbCartPoint>& P = bezier->GetPoints();
    const int n = int(P.Count());
    const int spans = bezier->GetNSplines();
    if (n < 4 || spans < 1) return;
    auto at = [&](int k) -> const MbCartPoint& { return P[uint32_t(k % n)]; };
    MbCartPoint P0 = at(1);
    int s0 = circle->PointRelative(P0);
    for (int i = 0; i < spans; ++i) {
        const MbCartPoint &P1 = at(3 * i + 2), &P2 = at(3 * i + 3), &P3 = at(3 * i + 4);
        const int s1 = circle->PointRelative(P1), s2 = circle->PointRelative(P2),
                  s3 = circle->PointRelative(P3);
        bool examine = true;
        if (s0 == 1 && s1 == 1 && s2 == 1 && s3 == 1) {
            examine = false; // the span lies inside the disc
        } else if (s0 == -1 && s1 == -1 && s2 == -1 && s3 == -1) {
            SArray<MbCartPoint> hull;
            bezier->ConvexHull(i, hull);
            if (hull.Count() >= 4) {
                const MbPolyline polygon(hull, true);
                SArray<MbCrossPoint> scratch;
                examine = IntersectPolyLineCircle(&polygon, circle, scratch) > 0 ||
                          IsPointInsideConvex(circle->centre, hull);
            }
        }
        if (examine) {
            SArray<MbCartPoint> poly;
            poly.Add(P0);
            poly.Add(P1);
            poly.Add(P2);
            poly.Add(P3);
            const MbBezier span(poly);
            SArray<MbCrossPoint> work;
            IntersectCircleCurve(circle, &span, work);
            for (MbCrossPoint& w : work) {
                // The numeric search may settle a hair past an end of the span, where
                // the span's own evaluation has already clamped the point.
                w.t2 = i + std::clamp(w.t2, 0.0, 1.0);
                w.curve1 = circle;
                w.curve2 = bezier;
                // A point at a joint is found at the end of one span and the start
                // of the next: keep one.
                AddOrMergeCrossPoint(result, w, Math::paramEpsilon);
            }
        }
        P0 = P3;
        s0 = s3;
    }
}

void IntersectLineNurbs(const MbLine* line, const MbNurbs* nurbs, SArray<MbCrossPoint>& result) {
    switch (nurbs->GetDegree()) {
    case 3: IntersectLineNurbs3(line, nurbs, result); break;
    case 4: IntersectLineNurbs4(line, nurbs, result); break;
    default: IntersectLineCurve(line, nurbs, result); break;
    }
}

namespace {

// What both NURBS solvers need of the curve, checked once: the control
// points, their weights and the knots must fit the order and the closed
// flag, else nothing is solved.
struct NurbsView {
    const SArray<MbCartPoint>& pts;
    const SArray<double>& wts;
    const SArray<double>& knots;
    int n = 0;
    int k = 0;
    bool closed = false;
    int spans = 0;

    NurbsView(const MbNurbs& s, int order)
        : pts(s.GetPoints()), wts(s.GetWeights()), knots(s.GetKnots()), n(int(pts.Count())), k(order),
          closed(s.IsClosed()) {
        const int needed = closed ? n + 2 * k - 1 : n + k;
        if (s.GetDegree() != k || n < k || int(wts.Count()) != n || int(knots.Count()) < needed) return;
        spans = closed ? n : n - k + 1;
    }
    double Knot(int i) const { return knots[uint32_t(i)]; }
    // The contact tolerance of the curve's size.
    double LengthTolerance() const {
        MbRect box;
        for (int i = 0; i < n; ++i) box.Include(pts[uint32_t(i)]);
        return ContactTolerance(std::hypot(box.xmax - box.xmin, box.ymax - box.ymin));
    }
    // The same on the weighted distances.
    double Tolerance() const {
        double wmin = 1.0;
        for (int i = 0; i < n; ++i) wmin = std::min(wmin, wts[uint32_t(i)]);
        return LengthTolerance() * std::max(wmin, 0.0);
    }
    double H(const LineDistance& h, int i) const {
        const int j = i % n;
        return h.Weighted(pts[uint32_t(j)], wts[uint32_t(j)]);
    }
    double WeightMax() const {
        double wmax = 0.0;
        for (int i = 0; i < n; ++i) wmax = std::max(wmax, wts[uint32_t(i)]);
        return wmax;
    }
    // The distance of control point i itself.
    double D(const LineDistance& h, int i) const { return h(pts[uint32_t(i % n)]); }
};

// The spans of an open or closed NURBS of order k (3 or 4) against the line,
// each the weighted distance A X + B Y + C W as a polynomial in the curve
// parameter (the basis expanded by BiC).
void LineNurbsSpans(const MbLine* line, const MbNurbs* nurbs, const NurbsView& v,
                    SArray<MbCrossPoint>& result) {
    const int k = v.k;
    const LineDistance h(*line);
    const double tol = v.Tolerance(), lengthTol = v.LengthTolerance();
    std::vector<DistanceSpan> spans;
    spans.reserve(size_t(v.spans));
    for (int i = 0; i < v.spans; ++i) {
        const double lo = v.Knot(i + k - 1), hi = v.Knot(i + k);
        if (lo == hi) continue;
        double hs[4] = {0.0, 0.0, 0.0, 0.0}, ds[4] = {0.0, 0.0, 0.0, 0.0};
        for (int m = 0; m < k; ++m) {
            hs[m] = v.H(h, i + m);
            ds[m] = v.D(h, i + m);
        }
        bool onLine = true;
        for (int m = 0; m < k; ++m) onLine = onLine && std::fabs(hs[m]) < Math::NewtonEps;
        // The span lies in the hull of its control points: when they are all
        // farther than the tolerance on one side, so is the span (the
        // weighted distances keep one sign there too, whatever the weights).
        const bool oneSide =
            (*std::min_element(ds, ds + k) > lengthTol && *std::min_element(hs, hs + k) > tol) ||
            (*std::max_element(ds, ds + k) < -lengthTol && *std::max_element(hs, hs + k) < -tol);
        DistanceSpan s;
        s.lo = lo;
        s.hi = hi;
        s.solve = !onLine && !oneSide;
        s.side = oneSide ? (ds[0] > 0.0 ? 1 : -1) : 0;
        if (s.solve) {
            for (int m = 0; m < k; ++m) {
                double c[MbNurbs::kMaxBiCOrder] = {};
                nurbs->BiC(i + m, k - 1, i + k - 1, c);
                for (int j = 0; j < k; ++j) s.c[j] += hs[m] * c[j];
            }
        }
        spans.push_back(s);
    }
    SpanRoots(
        spans, k - 1, lengthTol, tol, v.WeightMax(), v.closed, h,
        [&](double t) { return PointAt(*nurbs, t); },
        [&](double t, bool touch) { AddLineRoot(*line, h, *nurbs, t, touch, lengthTol, result); });
}

} // namespace

void IntersectLineNurbs3(const MbLine* line, const MbNurbs* nurbs, SArray<MbCrossPoint>& result) {
    const NurbsView v(*nurbs, 3);
    if (v.spans < 1) return;
    LineNurbsSpans(line, nurbs, v, result);
}

void IntersectLineNurbs4(const MbLine* line, const MbNurbs* nurbs, SArray<MbCrossPoint>& result) {
    const NurbsView v(*nurbs, 4);
    if (v.spans < 1) return;
    const int k = 4;
    const int upper = int(v.knots.Count()) - 1;
    const double w = v.Knot(k) - v.Knot(k - 1);
    for (int j = k; j <= upper - k; ++j) {
        if (std::fabs(v.Knot(j + 1) - v.Knot(j) - w) > Math::paramEpsilon) {
            // The roots of the distance along the curve, as for other
            // orders: a stretch along the line and a crossing beside it each
            // give their points, where the general search of two curves
            // takes the stretch's points for points inside it.
            const uint32_t first = result.Count();
            IntersectLineCurve(line, nurbs, result);
            for (uint32_t m = first; m < result.Count(); ++m) {
                result[m].curve1 = line;
                result[m].curve2 = nurbs;
            }
            return;
        }
    }
    LineNurbsSpans(line, nurbs, v, result);
}

void IntersectCurveLineSeg(const MbCurve2D* curve, const MbLineSeg* seg, SArray<MbCrossPoint>& result) {
    SArray<MbCrossPoint> work;
    const MbLine& line = seg->Line();
    switch (curve->IsA()) {
    case ct_Bezier: IntersectLineBezier(&line, static_cast<const MbBezier*>(curve), work); break;
    case ct_Nurbs: IntersectLineNurbs(&line, static_cast<const MbNurbs*>(curve), work); break;
    default: IntersectLineCurve(&line, curve, work); break;
    }
    for (const MbCrossPoint& w : work) {
        double t = w.t1;
        seg->ParameterInto(t);
        if (!(seg->GetTMin() - t < Math::paramEpsilon && t - seg->GetTMax() < Math::paramEpsilon)) continue;
        MbCrossPoint r = w;
        r.t1 = w.t2;
        r.curve1 = curve;
        r.t2 = t;
        r.curve2 = seg;
        result.Add(r);
    }
}

bool IsPointInsideConvex(const MbCartPoint& p, const SArray<MbCartPoint>& quad) {
    if (quad.Count() < 4) return false;
    for (uint32_t j = 0; j < 4; ++j) {
        const MbCartPoint& a = quad[j];
        const MbCartPoint& b = quad[(j + 1) % 4];
        if ((p.x - a.x) * (b.y - a.y) - (p.y - a.y) * (b.x - a.x) >= 0.0) return false;
    }
    return true;
}

bool SegSegIntersectTest(const MbCartPoint& a, const MbCartPoint& b, const MbCartPoint& c,
                         const MbCartPoint& d) {
    const MbVector ab = b - a, cd = d - c;
    if (ab.Cross(c - a) * ab.Cross(d - a) >= 0.0) return false;
    if (cd.Cross(a - c) * cd.Cross(b - c) >= 0.0) return false;
    return true;
}

bool IsPointInside(const MbCartPoint& p, const MbCartPoint* quad) {
    int count = 0;
    for (int j = 0; j < 4; ++j) {
        const MbCartPoint& v0 = quad[j];
        const MbCartPoint& v1 = quad[(j + 1) % 4];
        if ((v0.y - p.y) * (v1.y - p.y) < 0.0) {
            const double x = ((p.y - v1.y) * v0.x + (v0.y - p.y) * v1.x) / (v0.y - v1.y);
            if (x > p.x) ++count;
        } else if (v1.y == p.y && v0.y != p.y && v1.x > p.x) {
            ++count;
        }
    }
    return count % 2 == 1;
}

bool IsOverlap(const SArray<MbCartPoint>& a, const SArray<MbCartPoint>& b) {
    if (a.Count() < 4 || b.Count() < 4) return false;
    for (uint32_t j = 0; j < 4; ++j)
        if (IsPointInsideConvex(a[j], b) || IsPointInsideConvex(b[j], a)) return true;
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
            if (SegSegIntersectTest(a[i], a[(i + 1) % 4], b[j], b[(j + 1) % 4])) return true;
    return false;
}
