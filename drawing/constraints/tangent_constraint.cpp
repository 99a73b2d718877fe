/*
 * Computes one equation, the tangency of two curves, as a residual that is zero at contact plus
 * its derivatives by the coordinates of both curves. CalculateDerives picks a helper by the kinds
 * of the curves; the helper reads the current coordinate values, refuses degenerate shapes, finds
 * the contact point and hands the derivatives to a DerivSink. An answer of false means that there
 * is no usable equation for the present values. Most helpers keep nothing between calls except
 * radii made non-negative, while the spline pair remembers its two contact parameters, which are
 * also streamed.
 */
#include "drawing/constraints/tangent_constraint.h"

#include <cmath>
#include <memory>
#include <vector>

#include "drawing/constraints/curve_link.h"
#include "drawing/constraints/equation_parts.h"
#include "geometry/contours/curve_distance.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/nurbs.h"

IMP_PERSISTENT_CLASS(CoTangent2Curves);

using namespace equation_parts;
using namespace curve_link;

namespace {

// Makes the coordinate non-negative (the change stays) and tests its range.
bool Normalise(ParCoord& r) {
    // A radius of -5 becomes 5 in the coordinate itself, so the equation and its derivatives below
    // are formed with the same value that the coordinate then holds.
    r.SetValue(std::fabs(r.GetValue()));
    return RadiusInRange(r.GetValue());
}

// ---- lines, segments, circles and arcs ----

bool LineCircle(const AuxLine& line, const Circle& c, double* derivs, double& residual, int& maxIndex) {
    if (!Normalise(*c.r)) return false;
    const double theta = line.theta->GetValue(), ct = std::cos(theta), st = std::sin(theta);
    const double cx = c.cx->GetValue(), cy = c.cy->GetValue();
    // The line is the set of points with ct * x + st * y = d, so e is the signed distance of the
    // centre from it. For theta 0, d 2, centre (7, 1) and radius 4, e is 5 and the residual 1; the
    // cells are 1 for theta, -1 for d, 1 for cx, 0 for cy and -1 for the radius.
    const double e = ct * cx + st * cy - line.d->GetValue();
    const double sigma = e > 0 ? 1.0 : -1.0;
    residual = std::fabs(e) - c.r->GetValue();
    DerivSink sink(derivs);
    sink.Add(*line.theta, sigma * (-st * cx + ct * cy));
    sink.Add(*line.d, -sigma);
    sink.Add(*c.cx, sigma * ct);
    sink.Add(*c.cy, sigma * st);
    sink.Add(*c.r, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// The signed distance of the centre from the line of s -> e minus the radius
// on the centre's side.
bool DistanceEquation(const Circle& c, const Segment& seg, double* derivs, double& residual, int& maxIndex) {
    if (!Normalise(*c.r)) return false;
    XY s, e;
    At(seg.s, s);
    At(seg.e, e);
    const double dx = e.x - s.x, dy = e.y - s.y, len = std::hypot(dx, dy);
    if (len < Math::LengthEps) return false;
    const double cx = c.cx->GetValue(), cy = c.cy->GetValue(), r = c.r->GetValue();
    // g / len is the signed distance of the centre, positive to the left of s -> e. For s (0, 0),
    // e (10, 0), centre (3, -5) and radius 4, g is -50, sigma -1 and the residual -5 + 4 = -1.
    // Taking the radius with the sign of g makes tangency on either side a zero.
    const double g = dx * (cy - s.y) - dy * (cx - s.x);
    const double sigma = g > 0 ? 1.0 : -1.0;
    residual = g / len - sigma * r;
    // The terms with q come from the change of len when an end moves; the others come from g. A
    // shift of both ends and the centre together leaves the residual alone, so the three x cells
    // add up to zero, and so do the three y cells. This is a handy check after a change.
    const double q = g / (len * len);
    DerivSink sink(derivs);
    sink.Add(*seg.s->x, q * dx / len - (cy - s.y) / len + dy / len);
    sink.Add(*seg.s->y, q * dy / len + (cx - s.x) / len - dx / len);
    sink.Add(*seg.e->x, (cy - s.y) / len - q * dx / len);
    sink.Add(*seg.e->y, -q * dy / len - (cx - s.x) / len);
    sink.Add(*c.cx, -dy / len);
    sink.Add(*c.cy, dx / len);
    sink.Add(*c.r, -sigma);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// A segment against a circle or an arc: the radius at a shared point
// perpendicular to the segment (the segment's ends on the curve, then an
// arc's ends on the segment), else the distance equation.
bool SegmentRound(TaCurve& line, const Segment& seg, TaCurve& round, const Circle& c, double* derivs,
                  double& residual, int& maxIndex) {
    // The shared-point cases must come before the distance equation. With a point of the line held
    // on the circle, the centre's distance is r * cos(phi), where phi is the angle away from
    // tangency; its derivative vanishes at phi = 0, so that row would add nothing to the point's
    // own equation there. The perpendicular condition stays sensitive to the angle.
    const PointCoords s = Of(*seg.s), e = Of(*seg.e), centre{c.cx, c.cy};
    if (IsPointOnCurve(*seg.s, round))
        return ParallelPairs(e, s, s, centre, true, derivs, residual, maxIndex);
    if (IsPointOnCurve(*seg.e, round))
        return ParallelPairs(s, e, e, centre, true, derivs, residual, maxIndex);
    Segment ends;
    // When no ends are obtained for the round curve, the distance equation below serves.
    if (GetArcEnds(&round, ends))
        for (ParPoint* end : {ends.s, ends.e})
            if (IsPointOnCurve(*end, line))
                return ParallelPairs(s, e, Of(*end), centre, true, derivs, residual, maxIndex);
    return DistanceEquation(c, seg, derivs, residual, maxIndex);
}

bool CircleCircle(const Circle& c1, const Circle& c2, double* derivs, double& residual, int& maxIndex) {
    // Both radii are normalised in separate statements, so the second is made non-negative even
    // when the first is out of range.
    const bool ok1 = Normalise(*c1.r), ok2 = Normalise(*c2.r);
    if (!ok1 || !ok2) return false;
    const double dx = c2.cx->GetValue() - c1.cx->GetValue(), dy = c2.cy->GetValue() - c1.cy->GetValue();
    const double d = std::hypot(dx, dy);
    residual = d;
    // Concentric circles give no direction between the centres, and the cells below divide by d.
    if (d < Math::LengthEps) return false;
    const double r1 = c1.r->GetValue(), r2 = c2.r->GetValue();
    ParCoord* big = r1 > r2 ? c1.r : c2.r;
    ParCoord* small = r1 > r2 ? c2.r : c1.r;
    const double rb = big->GetValue(), rs = small->GetValue();
    // The larger radius against the centre distance chooses between outer and inner contact. Radii
    // 5 and 3 at distance 9 are outer with residual 9 - 8 = 1; at distance 1 they are inner with
    // residual 1 - (5 - 3) = -1. A distance equal to the larger radius counts as inner.
    const bool outer = rb < d;
    residual = outer ? d - (r1 + r2) : d - (rb - rs);
    DerivSink sink(derivs);
    sink.Add(*c1.cx, -dx / d);
    sink.Add(*c1.cy, -dy / d);
    sink.Add(*c2.cx, dx / d);
    sink.Add(*c2.cy, dy / d);
    // Only the smaller radius changes its sign between the cases: the inner residual is d - rb +
    // rs, the outer one d - rb - rs.
    sink.Add(*small, outer ? -1.0 : 1.0);
    sink.Add(*big, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

bool ArcArc(TaCurve& arc1, TaCurve& arc2, const Circle& c1, const Circle& c2, double* derivs,
            double& residual, int& maxIndex) {
    Segment e1, e2;
    const PointCoords k1{c1.cx, c1.cy}, k2{c2.cx, c2.cy};
    // Arcs that meet at an end of one of them are tangent when both radii at that point lie on one
    // line, hence the parallel condition through the end. The centre distance would again be
    // stationary there, so CircleCircle is left for arcs without such an end.
    if (GetArcEnds(&arc1, e1) && GetArcEnds(&arc2, e2)) {
        for (ParPoint* a : {e1.s, e1.e})
            if (IsPointOnCurve(*a, arc2))
                return ParallelPairs(k1, Of(*a), Of(*a), k2, false, derivs, residual, maxIndex);
        for (ParPoint* a : {e2.s, e2.e})
            if (IsPointOnCurve(*a, arc1))
                return ParallelPairs(k2, Of(*a), Of(*a), k1, false, derivs, residual, maxIndex);
    }
    return CircleCircle(c1, c2, derivs, residual, maxIndex);
}

// ---- ellipses ----

struct EllipseValues {
    // Members are initialised in the order of this declaration, so alpha has to stand before ca
    // and sa, which are computed from it.
    double cx, cy, alpha, a, b, ca, sa;
    explicit EllipseValues(const Ellipse& e)
        : cx(e.cx->GetValue()), cy(e.cy->GetValue()), alpha(e.angle->GetValue()), a(e.a->GetValue()),
          b(e.b->GetValue()), ca(std::cos(alpha)), sa(std::sin(alpha)) {}
    // The point at the parameter of cosine ct and sine st.
    XY At(double ct, double st) const {
        return {cx + a * ct * ca - b * st * sa, cy + a * ct * sa + b * st * ca};
    }
    // The parameter at which the tangent runs along (vx, vy).
    double TangentParam(double vx, double vy) const {
        const double ux = vx * ca + vy * sa, uy = -vx * sa + vy * ca; // turned by -alpha
        // With both products zero atan2 would have no direction to work from, so a fixed parameter
        // is answered.
        if (b * ux == 0.0 && a * uy == 0.0) return kHalfPi;
        // In the ellipse's own axes the tangent at t is (-a sin t, b cos t), and setting it
        // parallel to (ux, uy) gives this angle. For a 5, b 3, alpha 0 and direction (1, 0) it is
        // -pi/2, the lowest point. The opposite point, half a turn on, has the same tangent
        // direction, so callers must compare both.
        return std::atan2(-b * ux, a * uy);
    }
};

bool LineEllipse(const AuxLine& line, const Ellipse& el, double* derivs, double& residual, int& maxIndex) {
    const EllipseValues e(el);
    if (!RadiusInRange(e.a) || !RadiusInRange(e.b)) return false;
    const double theta = line.theta->GetValue(), cth = std::cos(theta), sth = std::sin(theta);
    const double d = line.d->GetValue();
    // (-sth, cth) is the direction along the line. The two candidates are opposite points of the
    // ellipse, reached by negating ct and st together, and the one nearer to the line is taken.
    // For theta 0, d 6, an unturned ellipse at the origin with a 5 and b 3, they are (5, 0) and
    // (-5, 0) with f -1 and -11, so the residual is -1.
    const double t = e.TangentParam(-sth, cth);
    double ct = std::cos(t), st = std::sin(t);
    auto f = [&](const XY& x) { return cth * x.x + sth * x.y - d; };
    XY p = e.At(ct, st);
    const XY q = e.At(-ct, -st);
    if (std::fabs(f(p)) > std::fabs(f(q))) {
        p = q;
        ct = -ct;
        st = -st;
    }
    residual = f(p);
    // The contact parameter moves with the coordinates but needs no cell: the ellipse's tangent at
    // p runs along the line, so a small step of t leaves f unchanged to first order. The cells are
    // therefore those of a fixed t, and they hold only because p is the tangent point.
    DerivSink sink(derivs);
    sink.Add(*el.cx, cth);
    sink.Add(*el.cy, sth);
    sink.Add(*el.a, ct * (cth * e.ca + sth * e.sa));
    sink.Add(*el.b, st * (sth * e.ca - cth * e.sa));
    sink.Add(*el.angle,
             cth * (-e.a * ct * e.sa - e.b * st * e.ca) + sth * (e.a * ct * e.ca - e.b * st * e.sa));
    sink.Add(*line.theta, -sth * p.x + cth * p.y);
    sink.Add(*line.d, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// The foot of p on the line of s -> e: lambda, the unit vector m from p to
// the foot (the line's normal when p lies on it) and the distance.
struct Foot {
    double lambda, mx, my, dist;
    Foot(const XY& s, const XY& e, const XY& p, double len) {
        const double dx = e.x - s.x, dy = e.y - s.y;
        // lambda is the place of the foot along the segment, 0 at s and 1 at e, and is not limited
        // to that range, so the distance is to the whole line. len must not be zero; the callers
        // refuse short segments first.
        lambda = ((p.x - s.x) * dx + (p.y - s.y) * dy) / (len * len);
        mx = s.x * (1 - lambda) + e.x * lambda - p.x;
        my = s.y * (1 - lambda) + e.y * lambda - p.y;
        dist = std::hypot(mx, my);
        // At contact the distance is zero and m cannot be scaled to a unit vector, so the line's
        // normal stands in and the row keeps usable derivatives.
        if (dist > kTinyDistance) {
            mx /= dist;
            my /= dist;
        } else {
            mx = -dy / len;
            my = dx / len;
        }
    }
    void AddSegmentCells(DerivSink& sink, const Segment& seg) const {
        // Each end moves the foot by its share of lambda. For s (0, 0), e (10, 0) and p (4, 3),
        // lambda is 0.4, m is (0, -1) and the y cells are -0.6 and -0.4: raising s by 1 shortens
        // the distance by about 0.6.
        sink.Add(*seg.s->x, mx * (1 - lambda));
        sink.Add(*seg.s->y, my * (1 - lambda));
        sink.Add(*seg.e->x, mx * lambda);
        sink.Add(*seg.e->y, my * lambda);
    }
};

bool SegmentEllipse(const Segment& seg, const Ellipse& el, double* derivs, double& residual, int& maxIndex) {
    XY s, en;
    At(seg.s, s);
    At(seg.e, en);
    const double dx = en.x - s.x, dy = en.y - s.y, len = std::hypot(dx, dy);
    if (len < Math::LengthEps) return false;
    const bool okA = Normalise(*el.a), okB = Normalise(*el.b);
    if (!okA || !okB) return false;
    // Built only after the half axes are normalised, since it copies their values.
    const EllipseValues e(el);
    const double t = e.TangentParam(dx, dy);
    double ct = std::cos(t), st = std::sin(t);
    // Twice the triangle's area stands for the distance here; len is the same for both candidates,
    // so dividing by it would not change the choice.
    auto h = [&](const XY& x) { return std::fabs(dx * (x.y - s.y) - dy * (x.x - s.x)); };
    XY p = e.At(ct, st);
    const XY q = e.At(-ct, -st);
    if (h(q) < h(p)) {
        p = q;
        ct = -ct;
        st = -st;
    }
    const Foot foot(s, en, p, len);
    residual = foot.dist;
    const double mx = foot.mx, my = foot.my;
    DerivSink sink(derivs);
    foot.AddSegmentCells(sink, seg);
    // The residual is the length of foot minus p, so moving p by a small vector changes it by
    // minus the product with m. The ellipse cells are that rule applied to p's derivative by each
    // coordinate, again at a fixed t.
    sink.Add(*el.cx, -mx);
    sink.Add(*el.cy, -my);
    sink.Add(*el.a, -ct * (mx * e.ca + my * e.sa));
    sink.Add(*el.b, st * (mx * e.sa - my * e.ca));
    sink.Add(*el.angle, mx * (e.a * ct * e.sa + e.b * st * e.ca) - my * (e.a * ct * e.ca - e.b * st * e.sa));
    maxIndex = sink.Max(maxIndex);
    return true;
}

bool CircleEllipse(const Circle& c, const Ellipse& el, double* derivs, double& residual, int& maxIndex) {
    const bool okR = Normalise(*c.r), okA = Normalise(*el.a), okB = Normalise(*el.b);
    if (!okR || !okA || !okB) return false;
    const EllipseValues e(el);
    const double r = c.r->GetValue();
    const MbCartPoint centre(c.cx->GetValue(), c.cy->GetValue());
    const MbEllipse kernel(e.a, e.b, MbCartPoint(e.cx, e.cy), e.alpha);
    SArray<double> params;
    kernel.PerpendicularPoint(centre, params);
    double best = 1e300, t = 0;
    int found = -1;
    for (uint32_t i = 0; i < params.Count(); ++i) {
        double ti = params[i];
        MbCartPoint p;
        kernel.PointOn(ti, p);
        // Among the points whose normal passes through the circle's centre, the one whose distance
        // is closest to the radius wins, not the one nearest to the centre. This lets the circle
        // touch the far side of the ellipse or lie around it.
        const double measure = std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - r);
        if (measure < best) {
            best = measure;
            t = ti;
            found = int(i);
        }
    }
    if (found < 0) return false;
    const double ct = std::cos(t), st = std::sin(t);
    const double dx = centre.x - e.cx, dy = centre.y - e.cy;
    // g and hh are the offset of the contact point from the circle's centre in the ellipse's own
    // axes. The residual is a difference of squares, so it is in squared length. For an unturned
    // ellipse at the origin with a 5 and b 3, a circle at (8, 0) of radius 2 and t = 0, g is -3,
    // hh is 0 and the residual 9 - 4 = 5.
    const double g = e.a * ct - (dx * e.ca + dy * e.sa), hh = e.b * st + dx * e.sa - dy * e.ca;
    residual = g * g + hh * hh - r * r;
    // (p, q) is twice that offset turned back to the drawing's axes, which is the derivative of
    // the squared distance by the ellipse's centre. The circle's centre gets the opposite sign.
    const double p = 2 * g * e.ca - 2 * hh * e.sa, q = 2 * g * e.sa + 2 * hh * e.ca;
    DerivSink sink(derivs);
    sink.Add(*c.cx, -p);
    sink.Add(*c.cy, -q);
    sink.Add(*c.r, -2 * r);
    sink.Add(*el.cx, p);
    sink.Add(*el.cy, q);
    sink.Add(*el.a, 2 * g * ct);
    sink.Add(*el.b, 2 * hh * st);
    sink.Add(*el.angle, dx * q - dy * p);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// ---- splines ----

// The temporary NURBS of a polycurve, released on every path.
struct TempNurbs {
    // The curve is made anew for every evaluation because it is a snapshot of the coordinates,
    // which may have moved since the last one.
    explicit TempNurbs(const ParSplineLink& link) : link(link), curve(link.CreateNurbsFromParCoords()) {}
    const ParSplineLink& link;
    std::unique_ptr<MbNurbs> curve;
};

// The rational basis of a NURBS at t (which it may move into the curve's
// range): weight Rk of control point k for every non-zero basis value.
class Basis {
public:
    bool Evaluate(const MbNurbs& n, double& t) {
        order_ = n.GetDegree();
        count_ = n.GetPointsCount();
        if (order_ < 1 || count_ < 1) return false;
        values_.assign(std::size_t(order_), 0.0);
        // This points at the weights held by the curve, so the curve must outlive the Basis; the
        // callers declare it first.
        weights_ = &n.GetWeights();
        return n.BasicFunctions(t, 0, values_.data(), span_, inv_) != 0;
    }
    // Adds (sx, sy) * Rk to control point k's coordinates; control points
    // without a parametric point are skipped.
    void AddCells(DerivSink& sink, const ParSplineLink& link, double sx, double sy) const {
        for (int i = 0; i < order_; ++i) {
            // The control points in effect are the order_ ones that end at span_, wrapped round
            // the count. With order 4, count 6 and span 2 the indices are 5, 0, 1, 2: the first
            // comes out as -1, and adding count_ is needed because % keeps a negative sign.
            const int k = ((span_ + 1 - order_ + i) % count_ + count_) % count_;
            const ParPoint* p = link.GetControlParPoint(k);
            if (!p || !p->x || !p->y || uint32_t(k) >= weights_->Count()) continue;
            // r is how far the curve point moves when control point k moves by one unit, so it
            // scales the wanted direction for both axes.
            const double r = values_[std::size_t(i)] * (*weights_)[uint32_t(k)] * inv_;
            sink.Add(*p->x, sx * r);
            sink.Add(*p->y, sy * r);
        }
    }

private:
    std::vector<double> values_;
    const SArray<double>* weights_ = nullptr;
    int order_ = 0, count_ = 0, span_ = 0;
    double inv_ = 0.0;
};

// The candidate that the measure makes smallest (first of equals wins);
// false when there is none.
template <class Measure>
bool Best(const SArray<double>& params, Measure measure, double& t) {
    // A measure that is not below 1e300, NaN included, is passed over. When nothing is found, t
    // keeps its value.
    double best = 1e300;
    int found = -1;
    for (uint32_t i = 0; i < params.Count(); ++i) {
        const double m = measure(params[i]);
        if (m < best) {
            best = m;
            found = int(i);
        }
    }
    if (found >= 0) t = params[uint32_t(found)];
    return found >= 0;
}

bool LineSpline(const AuxLine& line, const ParSplineLink& link, double* derivs, double& residual,
                int& maxIndex) {
    const TempNurbs n(link);
    if (!n.curve) return false;
    const double theta = line.theta->GetValue(), cth = std::cos(theta), sth = std::sin(theta);
    const double d = line.d->GetValue();
    auto f = [&](double t) {
        MbCartPoint p;
        n.curve->PointOn(t, p);
        return cth * p.x + sth * p.y - d;
    };
    SArray<double> params;
    // The candidates are the parameters at which the spline runs along the line. There may be
    // several, and the one closest to the line is the contact; with none there is no equation. The
    // sign is dropped only for this choice, and the residual below keeps it.
    n.curve->Isoclinal(MbVector(sth, -cth), params);
    double t = 0;
    if (!Best(
            params, [&](double ti) { return std::fabs(f(ti)); }, t))
        return false;
    MbCartPoint p;
    n.curve->PointOn(t, p);
    residual = cth * p.x + sth * p.y - d;
    Basis basis;
    if (!basis.Evaluate(*n.curve, t)) return false;
    DerivSink sink(derivs);
    sink.Add(*line.theta, -sth * p.x + cth * p.y);
    sink.Add(*line.d, -1.0);
    // (cth, sth) is the line's normal: a control point counts by how far it moves the contact
    // point across the line. As with the ellipse, the shift of t itself has no first-order effect.
    basis.AddCells(sink, link, cth, sth);
    maxIndex = sink.Max(maxIndex);
    return true;
}

bool SegmentSpline(const Segment& seg, const ParSplineLink& link, double* derivs, double& residual,
                   int& maxIndex) {
    XY s, e;
    At(seg.s, s);
    At(seg.e, e);
    const double dx = e.x - s.x, dy = e.y - s.y, len = std::hypot(dx, dy);
    if (len < Math::LengthEps) return false;
    const TempNurbs n(link);
    if (!n.curve) return false;
    SArray<double> params;
    n.curve->Isoclinal(MbVector(dx, dy), params);
    double t = 0;
    auto measure = [&](double ti) {
        MbCartPoint p;
        n.curve->PointOn(ti, p);
        // The distance times len, which is enough for comparing candidates on one segment.
        return std::fabs(dx * (p.y - s.y) - dy * (p.x - s.x));
    };
    if (!Best(params, measure, t)) return false;
    MbCartPoint p;
    n.curve->PointOn(t, p);
    const Foot foot(s, e, XY{p.x, p.y}, len);
    residual = foot.dist;
    Basis basis;
    if (!basis.Evaluate(*n.curve, t)) return false;
    DerivSink sink(derivs);
    foot.AddSegmentCells(sink, seg);
    basis.AddCells(sink, link, -foot.mx, -foot.my);
    maxIndex = sink.Max(maxIndex);
    return true;
}

bool CircleSpline(const Circle& c, const ParSplineLink& link, double* derivs, double& residual,
                  int& maxIndex) {
    if (!Normalise(*c.r)) return false;
    const TempNurbs n(link);
    if (!n.curve) return false;
    const MbCartPoint centre(c.cx->GetValue(), c.cy->GetValue());
    SArray<double> params;
    n.curve->PerpendicularPoint(centre, params);
    double t = 0;
    auto measure = [&](double ti) {
        MbCartPoint p;
        n.curve->PointOn(ti, p);
        // The foot nearest to the centre is taken whatever the radius, unlike in CircleEllipse.
        // Squares give the same order as distances.
        return (p.x - centre.x) * (p.x - centre.x) + (p.y - centre.y) * (p.y - centre.y);
    };
    if (!Best(params, measure, t)) return false;
    MbCartPoint p;
    n.curve->PointOn(t, p);
    double ux = p.x - centre.x, uy = p.y - centre.y;
    const double dist = std::hypot(ux, uy);
    // A centre lying on the spline gives no direction towards the contact point.
    if (dist < Math::LengthEps) return false;
    ux /= dist;
    uy /= dist;
    Basis basis;
    if (!basis.Evaluate(*n.curve, t)) return false;
    // For centre (0, 0), radius 5 and contact (0, 7), the residual is -2. The cells are 0 for cx,
    // 1 for cy and 1 for the radius: moving the centre up by 1 brings it to -1.
    residual = c.r->GetValue() - dist;
    DerivSink sink(derivs);
    sink.Add(*c.cx, ux);
    sink.Add(*c.cy, uy);
    sink.Add(*c.r, 1.0);
    basis.AddCells(sink, link, -ux, -uy);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// The candidate of the curve's parameters where its tangent runs along v
// that lies nearest to t.
bool NearestIsoclinal(const MbNurbs& n, const MbVector& v, double& t) {
    SArray<double> params;
    n.Isoclinal(v, params);
    const double from = t;
    return Best(
        params, [from](double ti) { return std::fabs(from - ti); }, t);
}

} // namespace

bool CoTangent2Curves::SplineSpline(double* derivs, double& residual, int& maxIndex) {
    const ParSplineLink* l1 = GetSpline(curve1_);
    const ParSplineLink* l2 = GetSpline(curve2_);
    if (!l1 || !l2) return false;
    const TempNurbs n1(*l1), n2(*l2);
    if (!n1.curve || !n2.curve) return false;
    double t1 = param1_, t2 = param2_;
    // With a remembered contact the search starts from it: the midpoint of the two old contact
    // points, taken on the curves as they are now, is projected onto both. Successive evaluations
    // thus tend to follow one contact instead of jumping to another. Otherwise, even if one
    // parameter is known, both are searched for afresh.
    if (t1 != kUnset && t2 != kUnset) {
        MbCartPoint p1, p2;
        n1.curve->PointOn(t1, p1);
        n2.curve->PointOn(t2, p2);
        const MbCartPoint mid((p1.x + p2.x) / 2, (p1.y + p2.y) / 2);
        t1 = n1.curve->PointProjection(mid);
        t2 = n2.curve->PointProjection(mid);
    } else {
        t1 = t2 = kUnset;
        CalculateUV(n1.curve.get(), n2.curve.get(), t1, t2);
        if (t1 == kUnset || t2 == kUnset) return false;
    }
    MbVector d1, d2;
    n1.curve->FirstDer(t1, d1);
    n2.curve->FirstDer(t2, d2);
    // The curves may run in opposite senses. With d1 (1, 0) and d2 (-1, 0.1) the plain sum is (0,
    // 0.1), almost across both curves; turning d2 round first gives (2, -0.1), a fair common
    // direction.
    if (d1.x * d2.x + d1.y * d2.y <= 0) d2 = MbVector(-d2.x, -d2.y);
    MbVector v(d1.x + d2.x, d1.y + d2.y);
    // Both parameters move to the nearest point whose tangent runs along v, so the two tangents
    // are parallel. What remains for the equation is the gap between these points.
    if (!NearestIsoclinal(*n1.curve, v, t1) || !NearestIsoclinal(*n2.curve, v, t2)) return false;
    MbCartPoint p1, p2;
    n1.curve->PointOn(t1, p1);
    n2.curve->PointOn(t2, p2);
    double mx = p2.x - p1.x, my = p2.y - p1.y;
    const double dist = std::hypot(mx, my);
    residual = dist;
    if (dist >= Math::LengthEps) {
        mx /= dist;
        my /= dist;
    } else {
        // Touching points give no direction for the gap, so the normal of the common tangent
        // replaces it. A zero v is left unscaled to avoid dividing by zero.
        const double lv = std::hypot(v.x, v.y);
        if (lv > 0) v = MbVector(v.x / lv, v.y / lv);
        mx = -v.y;
        my = v.x;
    }
    Basis b1, b2;
    if (!b1.Evaluate(*n1.curve, t1) || !b2.Evaluate(*n2.curve, t2)) return false;
    DerivSink sink(derivs);
    // m points from the first curve to the second, so moving the first along it shortens the gap
    // and moving the second lengthens it.
    b1.AddCells(sink, *l1, -mx, -my);
    b2.AddCells(sink, *l2, mx, my);
    maxIndex = std::max(0, sink.Max(0));
    // Stored only after everything has succeeded, so a failed evaluation leaves the last good
    // contact as the next start.
    param1_ = t1;
    param2_ = t2;
    return true;
}

bool CoTangent2Curves::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    const int k1 = Kind(curve1_), k2 = Kind(curve2_);
    AuxLine line;
    Segment seg;
    Circle c1, c2;
    Ellipse el;
    const bool round2 = k2 == mdt_Circle || k2 == mdt_Arc;
    const bool elliptic2 = k2 == mdt_Ellipse || k2 == mdt_EllipseArc;
    // Null for every other kind of second curve, so the closing returns of the cases below answer
    // false for pairs that have no helper.
    const ParSplineLink* spline2 = k2 == mdt_NurbsPolyCurve ? GetSpline(curve2_) : nullptr;
    // The order of the curves matters: a line or segment comes before a round curve, that before
    // an ellipse, and a spline last. A circle comes before an arc. Pairs in another order answer
    // false, as does any pair with an ellipse first.
    switch (k1) {
    case mdt_AuxLine:
        if (!GetAuxLine(curve1_, line)) return false;
        if (round2) return GetCircle(curve2_, c2) && LineCircle(line, c2, derivs, residual, maxIndex);
        if (elliptic2) return GetEllipse(curve2_, el) && LineEllipse(line, el, derivs, residual, maxIndex);
        return spline2 && LineSpline(line, *spline2, derivs, residual, maxIndex);
    case mdt_LineSeg:
        if (!GetSegment(curve1_, seg)) return false;
        if (round2)
            return GetCircle(curve2_, c2) &&
                   SegmentRound(*curve1_, seg, *curve2_, c2, derivs, residual, maxIndex);
        if (elliptic2) return GetEllipse(curve2_, el) && SegmentEllipse(seg, el, derivs, residual, maxIndex);
        return spline2 && SegmentSpline(seg, *spline2, derivs, residual, maxIndex);
    case mdt_Circle:
    case mdt_Arc:
        if (!GetCircle(curve1_, c1)) return false;
        if (k2 == mdt_Arc && k1 == mdt_Arc)
            return GetCircle(curve2_, c2) && ArcArc(*curve1_, *curve2_, c1, c2, derivs, residual, maxIndex);
        if (round2 && k1 == mdt_Circle)
            return GetCircle(curve2_, c2) && CircleCircle(c1, c2, derivs, residual, maxIndex);
        if (elliptic2) return GetEllipse(curve2_, el) && CircleEllipse(c1, el, derivs, residual, maxIndex);
        return spline2 && CircleSpline(c1, *spline2, derivs, residual, maxIndex);
    case mdt_NurbsPolyCurve: return spline2 && SplineSpline(derivs, residual, maxIndex);
    default: return false;
    }
}

void CoTangent2Curves::Read(reader& in, CoTangent2Curves* c) {
    CoTwoCurves::Read(in, c);
    in >> c->param1_ >> c->param2_;
}

void CoTangent2Curves::Write(writer& out, const CoTangent2Curves* c) {
    CoTwoCurves::Write(out, c);
    // The contact parameters follow the base part in the same order as Read takes them, so the
    // first spline evaluation after loading can go on from the stored contact.
    out << c->param1_ << c->param2_;
}
