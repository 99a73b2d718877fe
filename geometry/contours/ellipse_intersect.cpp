/*
 * Finds where ellipses and elliptic arcs meet lines, circles and each other. A line is carried
 * into the ellipse's frame and stretched onto a unit circle, where it needs only a quadratic. A
 * circle or second ellipse is written in the cosine and sine of its own parameter, which gives a
 * quartic whose roots are turned back into points and checked against the ellipse. The trimmed,
 * polyline and axis-line forms run on those basic solutions: they convert the parameters, drop
 * what falls outside the range and put the record in the promised argument order. The order of a
 * line's two roots, larger first, is a contract that the polyline and axis-line code read by
 * index.
 */
#include "geometry/contours/ellipse_intersect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "geometry/splines/polyline.h"

namespace {

// Residual of the ellipse equation below which a root of the squared
// quartic is a real meeting point (2^-23).
constexpr double kOnEllipse = 1.1920928955078125e-7;
// Each of up to four roots is tried with two signs of the sine, so eight candidates are possible;
// this cap keeps the writes within the caller's four records.
constexpr int kMaxQuarticPoints = 4;

// The comparisons also fail for NaN. The solvers divide by the squares of both semi-axes, so this
// test has to come before them.
bool IsUsable(const MbEllipse& e) {
    const double a = e.GetA(), b = e.GetB();
    return a > 0.0 && b > 0.0 && std::isfinite(a) && std::isfinite(b);
}

// Folds an angle into one turn: -pi/2 becomes 3*pi/2. The upper end can be reached, because a tiny
// negative angle plus 2*pi rounds to 2*pi. A non-finite angle gives 0.
double TwoPiFold(double t) {
    const double pi2 = Math::PI2;
    if (!std::isfinite(t)) return 0.0;
    t = std::fmod(t, pi2);
    if (t < 0.0) t += pi2;
    return t;
}

// The ellipse parameter of a point of its own frame.
double LocalParameter(const MbEllipse& e, const MbCartPoint& local) {
    // Dividing by the semi-axes first gives the parametric angle, not the polar one. With a = 2, b
    // = 1 the point (1.414, 0.707) becomes (0.707, 0.707), so pi/4, while its polar angle is about
    // 0.46.
    const double u = local.x / e.GetA(), v = local.y / e.GetB();
    if (u == 0.0 && v == 0.0) return 0.0;
    return TwoPiFold(std::atan2(v, u));
}

// The point is taken by value because Transform changes it in place; the caller's world point
// stays as it was.
double WorldParameter(const MbEllipse& e, MbCartPoint p) {
    p.Transform(e.GetPlacement().WorldToLocal());
    return LocalParameter(e, p);
}

// The result is a pure number, not a length: near the curve it is about twice the relative offset,
// so a point at 1.001 a on the long or short axis gives about 0.002.
double Residual(const MbEllipse& e, MbCartPoint p) {
    p.Transform(e.GetPlacement().WorldToLocal());
    const double a = e.GetA(), b = e.GetB();
    return std::fabs(p.x * p.x / (a * a) + p.y * p.y / (b * b) - 1.0);
}

// Compares the sine of the angle between the derivatives, so their lengths do not matter and
// opposite directions count as parallel. A derivative too short to have a direction is taken as a
// touch, which also avoids dividing by zero.
unsigned char Tangency(const MbVector& d1, const MbVector& d2) {
    const double l1 = d1.Length(), l2 = d2.Length();
    if (l1 < Math::LengthEps || l2 < Math::LengthEps) return 1;
    return std::fabs(d1.Cross(d2)) / (l1 * l2) < Math::AngleEps ? 1 : 0;
}

// The quartic in x = cos of the other curve's parameter, from the equation
// K x^2 + w x + A0 = s (B0 x + C0) squared with s^2 = 1 - x^2.
int SolveQuartic(double K, double w, double A0, double B0, double C0, double* roots) {
    // These are the coefficients, highest power first, of (K x^2 + w x + A0)^2 - (1 - x^2)(B0 x +
    // C0)^2. Squaring loses the sign of s, so a root may belong to either sine or to one only; the
    // caller has to test both.
    return Degree4Equation(K * K + B0 * B0, 2.0 * (K * w + B0 * C0), w * w + 2.0 * K * A0 - B0 * B0 + C0 * C0,
                           2.0 * (w * A0 - B0 * C0), A0 * A0 - C0 * C0, roots, 8.0 * Math::LengthEps);
}

// The roots of the quartic turned into meeting points: for each root and
// both signs of the sine, the other curve's point at that parameter, kept
// when it lies on the ellipse and no kept entry has both parameters within
// paramEpsilon. point(psi) gives the other curve's point and its parameters
// as (t on the other curve, t on the ellipse) written by fill.
template <class Fill>
int CollectQuarticPoints(const double* roots, int n, MbCrossPoint* result, Fill fill) {
    int kept = 0;
    for (int i = 0; i < n && kept < kMaxQuarticPoints; ++i) {
        const double x = roots[i];
        // Written as a negation so that NaN is dropped too; what passes keeps 1 - x^2 from going
        // negative below.
        if (!(std::fabs(x) <= 1.0)) continue;
        // A root of 0.6 gives the sines 0.8 and -0.8, both of which may be real meeting points. At
        // x = 1 or -1 the two signs give the same point, and the duplicate test drops the second.
        for (double sign : {1.0, -1.0}) {
            if (kept >= kMaxQuarticPoints) break;
            const double s = sign * std::sqrt(1.0 - x * x);
            MbCrossPoint cp;
            if (!fill(std::atan2(s, x), cp)) continue;
            const bool duplicate = std::any_of(result, result + kept, [&](const MbCrossPoint& r) {
                return std::fabs(r.t1 - cp.t1) < Math::paramEpsilon &&
                       std::fabs(r.t2 - cp.t2) < Math::paramEpsilon;
            });
            if (duplicate) continue;
            // Just these four fields are written, so the curve fields of the caller's record stay
            // as they were.
            MbCrossPoint& slot = result[kept++];
            slot.p = cp.p;
            slot.t1 = cp.t1;
            slot.t2 = cp.t2;
            slot.state = cp.state;
        }
    }
    return kept;
}

// Both ends are widened by eps, so a point that rounding puts just past an end still counts.
bool Inside(const MbCurve2D& c, double t, double eps) {
    return c.GetTMin() - eps < t && t < c.GetTMax() + eps;
}

// Keeps the entries accepted by keep (which may rewrite them), compacted.
template <class Keep>
int Filter(MbCrossPoint* result, int n, Keep keep) {
    // The write index never passes the read index, so compacting in place loses no unread entry.
    // With n = 0 the callback is not called, which the trimmed forms rely on when an argument is
    // null.
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        MbCrossPoint cp = result[i];
        if (keep(cp)) result[kept++] = cp;
    }
    return kept;
}

// Treats each edge as a full line starting at its first vertex with a unit direction, so the line
// parameter that meet returns is a length along the edge. Hence meet must put the line's parameter
// in t1 and, when it returns two entries, the larger one first.
template <class Meet>
void PolylineEdges(const MbPolyline& polyline, SArray<MbCrossPoint>& result, Meet meet) {
    const SArray<MbCartPoint>& pts = polyline.GetPoints();
    const uint32_t n = pts.Count();
    const int segments = polyline.GetSegmentCount();
    for (int i = 0; i < segments && n > 0; ++i) {
        const MbCartPoint& a = pts[uint32_t(i)];
        // The remainder lets the closing edge of a closed polyline run from the last vertex back
        // to the first.
        const MbCartPoint& b = pts[uint32_t(i + 1) % n];
        const double L = a.DistanceToPoint(b);
        // An edge without length has no direction; skipping it also avoids the division by L. Its
        // index is still used up, so later edges keep their parameters.
        if (!(L > Math::LengthEps)) continue;
        const MbLine line(a, MbDirection((b.x - a.x) / L, (b.y - a.y) / L));
        MbCrossPoint pair[2];
        const int count = meet(line, pair);
        // Entry 1 holds the smaller root: the edge's points in parameter order.
        for (int k = count == 2 ? 1 : 0; k >= 0 && count > 0; --k) {
            const double e = pair[k].t1;
            // The slack here is a length. A crossing at a shared vertex can therefore be reported
            // by both edges, at the end of one and the start of the next.
            if (-kOnEllipse < e && e < L + kOnEllipse) {
                MbCrossPoint cp = pair[k];
                // Edge index plus the fraction along the edge: a crossing 4 units along edge 2 of
                // length 10 gets 2.4.
                cp.t1 = i + e / L;
                result.Add(cp);
            }
        }
    }
}

} // namespace

// The parameter s is the same in the world, in the ellipse's frame and after the stretch, because
// each step is linear. That lets roots found on the unit circle be used directly on the original
// line.
int IntersectLineEllipse(const MbLine* line, const MbEllipse* ellipse, MbCrossPoint* result) {
    if (!line || !ellipse || !result || !IsUsable(*ellipse)) return 0;
    const MbMatrix& toLocal = ellipse->GetPlacement().WorldToLocal();
    MbCartPoint o = line->origin;
    o.Transform(toLocal);
    MbVector d(line->direction);
    d.Transform(toLocal);
    const double a = ellipse->GetA(), b = ellipse->GetB();
    // Stretched onto the unit circle the line is O + s D; its nearest point
    // to the centre is q at s0, and the line meets the circle at s0 +- w
    // with w^2 = (1 - |q|^2) / |D|^2. The gap (|q| - 1) is measured back in
    // lengths by the ellipse's larger semi-axis.
    const MbVector O(o.x / a, o.y / b), D(d.x / a, d.y / b);
    const double DD = D.Length2();
    // Rejects a line without direction, and NaN, before the division by DD.
    if (!(DD > 0.0)) return 0;
    const double s0 = -O.Dot(D) / DD;
    const MbVector q = O + D * s0;
    const double ql = q.Length();
    const double gap = (ql - 1.0) * std::max(a, b);
    const double tol = ContactTolerance(std::max(a, b));
    // A NaN gap passes the first comparison, so the finite test is needed to stop it.
    if (gap > tol || !std::isfinite(gap)) return 0;
    // A line just outside but within tolerance has ql above 1, and the clamp turns its negative
    // value into w = 0. For a = 5, b = 3 and a line through the centre along the x axis, D = (0.2,
    // 0), DD = 0.04 and w = 5, so the roots are 5 and -5.
    const double w = std::sqrt(std::max((1.0 - ql) * (1.0 + ql), 0.0) / DD);
    const double dl = MbVector(line->direction).Length();
    // Two ways to be a touch: the line cuts no deeper than the tolerance, or the chord 2 w,
    // measured in world length, is too short for two separate points.
    const bool touch = -gap <= tol || 2.0 * w * dl < Math::LengthEps;
    // The larger root comes first; PolylineEdges and AppendAngles depend on that. A touch uses the
    // first entry only.
    const double roots[2] = {touch ? s0 : s0 + w, s0 - w};
    const int n = touch ? 1 : 2;
    for (int i = 0; i < n; ++i) {
        MbCrossPoint& cp = result[i];
        // This is the unstretched local point, since LocalParameter divides by the semi-axes
        // itself.
        const MbCartPoint local(o.x + d.x * roots[i], o.y + d.y * roots[i]);
        cp.t1 = roots[i];
        cp.t2 = LocalParameter(*ellipse, local);
        cp.p = line->origin + MbVector(line->direction) * roots[i];
        cp.state = touch ? 1 : 0;
    }
    return n;
}

int IntersectCircleEllipse(const MbCircle* circle, const MbEllipse* ellipse, MbCrossPoint* result) {
    if (!circle || !ellipse || !result || !IsUsable(*ellipse)) return 0;
    const MbDirection& X = ellipse->GetPlacement().GetAxisX();
    // With u and v the circle's point at angle theta has the local coordinates x = c.x + r (u cos
    // - v sin), y = c.y + r (v cos + u sin). Putting these into l x^2 + m y^2 = 1 and replacing
    // sin^2 by 1 - cos^2 gives the five coefficients below.
    const double u = X.x, v = -X.y;
    MbCartPoint c = circle->centre;
    c.Transform(ellipse->GetPlacement().WorldToLocal());
    const double r = circle->radius;
    const double l = 1.0 / (ellipse->GetA() * ellipse->GetA()), m = 1.0 / (ellipse->GetB() * ellipse->GetB());
    // Example: a circle of radius 2 and an ellipse with a = 3, b = 1, same centre and axes. K =
    // -32/9, A0 = 3 and the rest are 0, so x^2 = 27/32 and x is about 0.919 or -0.919. Both signs
    // of the sine hold for each, which gives four points; the repeated roots of the squared
    // equation are removed as duplicates.
    const double K = r * r * (u * u - v * v) * (l - m);
    const double w = 2.0 * r * (c.x * l * u + c.y * m * v);
    const double A0 = l * c.x * c.x + m * c.y * c.y - 1.0 + r * r * (u * u * m + v * v * l);
    const double B0 = 2.0 * r * r * u * v * (l - m);
    const double C0 = 2.0 * r * (c.x * l * v - c.y * m * u);
    double roots[4] = {};
    const int n = SolveQuartic(K, w, A0, B0, C0, roots);
    return CollectQuarticPoints(roots, n, result, [&](double theta, MbCrossPoint& cp) {
        double t = theta;
        circle->PointOn(t, cp.p);
        // Throws out the candidates whose sine has the wrong sign, which solve the squared
        // equation but not the one before squaring.
        if (!(Residual(*ellipse, cp.p) < kOnEllipse)) return false;
        cp.t1 = TwoPiFold(theta);
        cp.t2 = WorldParameter(*ellipse, cp.p);
        cp.state = Tangency(FirstDerAt(*circle, cp.t1), FirstDerAt(*ellipse, cp.t2));
        return true;
    });
}

// Works as for the circle, with e2 as the curve that is run through: u and v are the cosine and
// sine of the turn from e1's x axis to e2's, and c is e2's centre in e1's frame. Setting a2 = b2 =
// r gives the circle's coefficients again, so a change to one set needs the same change in the
// other.
int IntersectEllipseEllipse(const MbEllipse* e1, const MbEllipse* e2, MbCrossPoint* result) {
    if (!e1 || !e2 || !result || !IsUsable(*e1) || !IsUsable(*e2)) return 0;
    const MbDirection& X1 = e1->GetPlacement().GetAxisX();
    const MbDirection& X2 = e2->GetPlacement().GetAxisX();
    const double u = X1.x * X2.x + X1.y * X2.y, v = X1.x * X2.y - X2.x * X1.y;
    MbCartPoint c = e2->GetPlacement().GetOrigin();
    c.Transform(e1->GetPlacement().WorldToLocal());
    const double l = 1.0 / (e1->GetA() * e1->GetA()), m = 1.0 / (e1->GetB() * e1->GetB());
    const double a2 = e2->GetA(), b2 = e2->GetB();
    const double K = (l * u * u + m * v * v) * a2 * a2 - (u * u * m + l * v * v) * b2 * b2;
    const double w = 2.0 * a2 * (c.x * l * u + c.y * m * v);
    const double A0 = l * c.x * c.x + m * c.y * c.y - 1.0 + (u * u * m + l * v * v) * b2 * b2;
    const double B0 = 2.0 * a2 * b2 * u * v * (l - m);
    const double C0 = 2.0 * b2 * (c.x * l * v - c.y * m * u);
    double roots[4] = {};
    const int n = SolveQuartic(K, w, A0, B0, C0, roots);
    return CollectQuarticPoints(roots, n, result, [&](double psi, MbCrossPoint& cp) {
        double t = psi;
        e2->PointOn(t, cp.p);
        if (!(Residual(*e1, cp.p) < kOnEllipse)) return false;
        // The quartic's angle already is e2's parameter; the one on e1 has to be found from the
        // point.
        cp.t2 = TwoPiFold(psi);
        cp.t1 = WorldParameter(*e1, cp.p);
        cp.state = Tangency(FirstDerAt(*e1, cp.t1), FirstDerAt(*e2, cp.t2));
        return true;
    });
}

namespace {

// The ellipse a curve of the ellipse kinds lies on, null for other curves.
const MbEllipse* Carrier(const MbCurve2D* c) {
    if (!c) return nullptr;
    if (c->IsA() == ct_Ellipse) return static_cast<const MbEllipse*>(c);
    if (c->IsA() == ct_EllipseArc) return static_cast<const MbEllipseArc*>(c)->GetEllipse();
    return nullptr;
}

// Whether two ellipses are one point set (placements may differ by a half
// turn or a reflection).
bool OneEllipse(const MbEllipse& e1, const MbEllipse& e2) {
    // An unusable ellipse equals nothing, which also protects the divisions in Residual.
    if (!IsUsable(e1) || !IsUsable(e2)) return false;
    const double tol = ContactTolerance(std::max(e1.GetA(), e1.GetB()));
    if (!(std::fabs(e1.GetA() - e2.GetA()) <= tol && std::fabs(e1.GetB() - e2.GetB()) <= tol)) return false;
    // Two different ellipses share at most four points, so eight samples of e2 lying on e1 settle
    // the question up to the tolerance. The offset 0.1 keeps the samples off the ends of the axes.
    for (int i = 0; i < 8; ++i) {
        double t = i * Math::PI2 / 8.0 + 0.1;
        MbCartPoint p;
        e2.PointOn(t, p);
        // The residual has no unit; multiplying by the smaller semi-axis makes it comparable with
        // a length tolerance.
        if (!(Residual(e1, p) * std::min(e1.GetA(), e1.GetB()) <= tol)) return false;
    }
    return true;
}

} // namespace

void IntersectEllipseCurves(const MbCurve2D* c1, const MbCurve2D* c2, SArray<MbCrossPoint>& result) {
    const MbEllipse* e1 = Carrier(c1);
    const MbEllipse* e2 = Carrier(c2);
    // The overlap case has to be split off first: curves on one ellipse share whole stretches, not
    // separate crossings.
    if (!e1 || !e2 || !OneEllipse(*e1, *e2)) {
        IntersectCurveCurve(c1, c2, result);
        return;
    }
    // Every end of one arc that lies on the other is an end of a common
    // stretch; whole ellipses have no ends.
    auto ends = [&](const MbCurve2D* a, const MbCurve2D* b, bool aFirst) {
        if (a->IsA() != ct_EllipseArc) return;
        const double tol = ContactTolerance(std::max(e1->GetA(), e1->GetB()));
        for (double t : {a->GetTMin(), a->GetTMax()}) {
            MbCartPoint p;
            a->_PointOn(t, p);
            const double u = b->PointProjection(p);
            MbCartPoint q;
            b->_PointOn(u, q);
            if (!(p.DistanceToPoint(q) <= tol)) continue;
            MbCrossPoint cp;
            cp.p = p;
            // The ends may come from either curve, but t1 must lie on c1, so the two parameters
            // change places when a is c2.
            cp.t1 = aFirst ? t : u;
            cp.t2 = aFirst ? u : t;
            cp.curve1 = c1;
            cp.curve2 = c2;
            cp.state = 1;
            bool known = false;
            // An end common to both arcs is found once from each side: arcs 0 to 1 and 1 to 2 of
            // one ellipse both offer the point at 1. Just records of this same pair are compared,
            // since the array may hold results for other curves.
            for (const MbCrossPoint& r : result)
                known =
                    known || (r.curve1 == c1 && r.curve2 == c2 && r.p.DistanceToPoint(p) < Math::LengthEps);
            if (!known) result.Add(cp);
        }
    };
    ends(c1, c2, true);
    ends(c2, c1, false);
}

// A null arc gives a null ellipse, for which the solver returns 0, so the callback below never
// reaches the null pointer.
int IntersectLineEllipseArc(const MbLine* line, const MbEllipseArc* arc, MbCrossPoint* result) {
    const MbEllipse* e = arc ? arc->GetEllipse() : nullptr;
    const int n = IntersectLineEllipse(line, e, result);
    return Filter(result, n, [&](MbCrossPoint& cp) {
        // The solver's t2 is an angle of the whole ellipse. It has to become the arc's own
        // parameter before the range test, which is made in the arc's terms.
        arc->ParameterInto(cp.t2);
        cp.curve2 = arc;
        return Inside(*arc, cp.t2, Math::AngleEps);
    });
}

int IntersectCircleEllipseArc(const MbCircle* circle, const MbEllipseArc* arc, MbCrossPoint* result) {
    const MbEllipse* e = arc ? arc->GetEllipse() : nullptr;
    const int n = IntersectCircleEllipse(circle, e, result);
    return Filter(result, n, [&](MbCrossPoint& cp) {
        arc->ParameterInto(cp.t2);
        cp.curve2 = arc;
        return Inside(*arc, cp.t2, Math::AngleEps);
    });
}

int IntersectLineSegEllipseArc(const MbLineSeg* seg, const MbEllipseArc* arc, MbCrossPoint* result) {
    const MbEllipse* e = arc ? arc->GetEllipse() : nullptr;
    // The segment is tested here because its line is taken before the solver could check for null.
    const int n = seg ? IntersectLineEllipse(&seg->Line(), e, result) : 0;
    return Filter(result, n, [&](MbCrossPoint& cp) {
        seg->ParameterInto(cp.t1);
        arc->ParameterInto(cp.t2);
        cp.curve1 = seg;
        cp.curve2 = arc;
        // Each parameter is tested with the tolerance of its own kind, and both must pass: a point
        // on the segment's line alone or on the arc alone is dropped.
        return Inside(*seg, cp.t1, Math::paramEpsilon) && Inside(*arc, cp.t2, Math::AngleEps);
    });
}

int IntersectArcEllipseArc(const MbArc* arc, const MbEllipseArc* earc, MbCrossPoint* result) {
    const MbEllipse* e = earc ? earc->GetEllipse() : nullptr;
    const int n = arc ? IntersectCircleEllipse(&arc->Circle(), e, result) : 0;
    // Both angles are converted, the circle's to arc and the ellipse's to earc, before either
    // range is tested.
    return Filter(result, n, [&](MbCrossPoint& cp) {
        arc->ParameterInto(cp.t1);
        earc->ParameterInto(cp.t2);
        cp.curve1 = arc;
        cp.curve2 = earc;
        return Inside(*arc, cp.t1, Math::AngleEps) && Inside(*earc, cp.t2, Math::AngleEps);
    });
}

// The solver wants the line first, so until the exchange t1 belongs to the segment.
int IntersectEllipseLineSeg(const MbEllipse* ellipse, const MbLineSeg* seg, MbCrossPoint* result) {
    const int n = seg ? IntersectLineEllipse(&seg->Line(), ellipse, result) : 0;
    return Filter(result, n, [&](MbCrossPoint& cp) {
        seg->ParameterInto(cp.t1);
        cp.curve1 = seg;
        // This test must precede ExchangeCurves, after which t1 is the ellipse's parameter.
        // Likewise curve1 is set beforehand so that the segment ends up as curve2.
        if (!Inside(*seg, cp.t1, Math::paramEpsilon)) return false;
        ExchangeCurves(cp);
        return true;
    });
}

// Same order of steps as for the segment: convert, set the curve, test, and only then exchange.
int IntersectEllipseArc(const MbEllipse* ellipse, const MbArc* arc, MbCrossPoint* result) {
    const int n = arc ? IntersectCircleEllipse(&arc->Circle(), ellipse, result) : 0;
    return Filter(result, n, [&](MbCrossPoint& cp) {
        arc->ParameterInto(cp.t1);
        cp.curve1 = arc;
        if (!Inside(*arc, cp.t1, Math::AngleEps)) return false;
        ExchangeCurves(cp);
        return true;
    });
}

void IntersectPolyLineEllipse(const MbPolyline* polyline, const MbEllipse* ellipse,
                              SArray<MbCrossPoint>& result) {
    if (!polyline || !ellipse) return;
    PolylineEdges(*polyline, result, [&](const MbLine& line, MbCrossPoint* pair) {
        return IntersectLineEllipse(&line, ellipse, pair);
    });
}

void IntersectPolyLineEllipseArc(const MbPolyline* polyline, const MbEllipseArc* arc,
                                 SArray<MbCrossPoint>& result) {
    if (!polyline || !arc) return;
    // The arc form has already dropped points outside the arc and set curve2, and PolylineEdges
    // copies the whole record, so the appended entries carry the arc.
    PolylineEdges(*polyline, result, [&](const MbLine& line, MbCrossPoint* pair) {
        return IntersectLineEllipseArc(&line, arc, pair);
    });
}

// The ellipse's line and axis-line intersections (declared in
// curves/ellipse.h).

int MbEllipse::IntersectLine(const MbCartPoint& p, const MbDirection& d, MbCrossPoint (&cross)[2]) const {
    // The line may be a local because the solver stores no curve pointers in the records. The
    // two-entry array matches the most it can write.
    const MbLine line(p, d);
    return IntersectLineEllipse(&line, this, cross);
}

namespace {

// The ellipse's answer: the second crossing's angle first.
void AppendAngles(int n, const MbCrossPoint (&cross)[2], SArray<double>& params) {
    if (n == 1) {
        params.Add(cross[0].t2);
    } else if (n == 2) {
        // Entry 1 has the smaller line parameter, so the angles come out in the direction of the
        // line.
        params.Add(cross[1].t2);
        params.Add(cross[0].t2);
    }
}

} // namespace

// For an unturned ellipse and y at the centre's height the angles added are pi, then 0: left
// crossing first. A touch adds one angle, a miss none.
void MbEllipse::IntersectHorizontal(double y, SArray<double>& params) const {
    MbCrossPoint cross[2];
    AppendAngles(IntersectLine(MbCartPoint(placement.GetOrigin().x, y), MbDirection(1.0, 0.0), cross), cross,
                 params);
}

// Here the line runs upwards, so the lower crossing comes first: 3*pi/2, then pi/2 for an unturned
// ellipse cut through its centre.
void MbEllipse::IntersectVertical(double x, SArray<double>& params) const {
    MbCrossPoint cross[2];
    AppendAngles(IntersectLine(MbCartPoint(x, placement.GetOrigin().y), MbDirection(0.0, 1.0), cross), cross,
                 params);
}
