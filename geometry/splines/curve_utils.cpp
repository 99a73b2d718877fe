// Curve utilities dispatching on the class code: the sampled interpolating
// B-spline of a piece, axis points and carrier comparison. The sample counts
// (GetCount) take contours too and live with them (contours/sample_count.h).
#include "geometry/splines/curve_utils.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_extended_curve.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/poly_curve.h"

namespace {

// Upper bound of the samples of Spline: far beyond any sound walk (the
// steps are at least a fixed fraction of the range), it only stops a walk
// that arithmetic cannot advance.
constexpr int kMaxSplineSamples = 100000;

const MbCurve2D& BasisOf(const MbCurve2D& c) { return c.GetBasisCurve(); }

// The centre and semi-axes of an ellipse or of an elliptic arc's ellipse.
const MbEllipse& EllipseOf(const MbCurve2D& c) {
    // The casts are unchecked, so the caller must have matched ct_Ellipse or ct_EllipseArc first.
    // An arc hands over its full ellipse, and its extent plays no part in the comparison.
    return c.IsA() == ct_Ellipse ? static_cast<const MbEllipse&>(c) : static_cast<const MbEllipse&>(BasisOf(c));
}

MbCartPoint CentreOf(const MbEllipse& e) { return e.GetPlacement().GetOrigin(); }

bool IsCircular(const MbEllipse& e) {
    // The tolerance scales with the axes and the comparison is strict, so an ellipse whose
    // semi-axes are both zero does not pass as circular.
    return std::fabs(e.GetA() - e.GetB()) < std::fabs(e.GetA() + e.GetB()) * Math::paramEpsilon;
}

bool EqualRadii(double r1, double r2) { return std::fabs(r1 - r2) < std::fabs(r1 + r2) * Math::paramEpsilon; }

bool EllipsesMatch(const MbEllipse& e1, const MbEllipse& e2) {
    const double a1 = e1.GetA(), b1 = e1.GetB(), a2 = e2.GetA(), b2 = e2.GetB();
    const double tol =
        (std::fabs(a1) + std::fabs(b1) + std::fabs(a2) + std::fabs(b2)) * Math::paramEpsilon * 0.25;
    // Either order of the axes matches: semi-axes 3 and 2 agree with 2 and 3 through the second
    // line.
    return (std::fabs(a1 - a2) < tol && std::fabs(b1 - b2) < tol) ||
           (std::fabs(a1 - b2) < tol && std::fabs(b1 - a2) < tol);
}

// c1 an ellipse or elliptic arc.
bool SimilarToEllipse(const MbEllipse& e1, const MbCurve2D& c2) {
    const MbCartPoint o1 = CentreOf(e1);
    switch (c2.IsA()) {
    case ct_Ellipse:
    case ct_EllipseArc: {
        const MbEllipse& e2 = EllipseOf(c2);
        return o1.IsSame(CentreOf(e2), Math::LengthEps) && EllipsesMatch(e1, e2);
    }
    // The ellipse has to be circular to match an arc; the mean of its two nearly equal semi-axes
    // stands for the radius.
    case ct_Arc: {
        const auto& arc = static_cast<const MbArc&>(c2);
        MbCartPoint o2;
        arc.GetCentre(o2);
        return IsCircular(e1) && EqualRadii((e1.GetA() + e1.GetB()) * 0.5, arc.GetRadius()) &&
               o2.IsSame(o1, Math::LengthEps);
    }
    case ct_ReparamCurve: return IsSimilar(e1, BasisOf(c2));
    default: return false;
    }
}

bool SimilarToArc(const MbArc& arc, const MbCurve2D& c2) {
    const double r1 = arc.GetRadius();
    MbCartPoint o1, o2;
    arc.GetCentre(o1);
    // The branches fill in r2 and o2 for the common test at the end; a curve that supplies no
    // circle returns before it.
    double r2 = 0.0;
    switch (c2.IsA()) {
    case ct_Ellipse:
    case ct_EllipseArc: {
        const MbEllipse& e = EllipseOf(c2);
        if (!IsCircular(e)) return false;
        r2 = (e.GetA() + e.GetB()) * 0.5;
        o2 = CentreOf(e);
        break;
    }
    case ct_Arc: {
        const auto& other = static_cast<const MbArc&>(c2);
        r2 = other.GetRadius();
        other.GetCentre(o2);
        break;
    }
    case ct_ReparamCurve: return IsSimilar(arc, BasisOf(c2));
    default: return false;
    }
    return EqualRadii(r1, r2) && o1.IsSame(o2, Math::LengthEps);
}

bool SimilarSegments(const MbLineSegment& s1, const MbCurve2D& c2) {
    if (c2.IsA() == ct_ReparamCurve) return IsSimilar(s1, BasisOf(c2));
    if (c2.IsA() != ct_LineSegment) return false;
    const auto& s2 = static_cast<const MbLineSegment&>(c2);
    double t = s1.GetTMin();
    MbVector d1, d2;
    s1.FirstDer(t, d1);
    t = s2.GetTMin();
    s2.FirstDer(t, d2);
    const double l1 = d1.Length(), l2 = d2.Length();
    // The cross product over both lengths is the sine of the angle between the directions. A
    // derivative shorter than LengthEps has no usable direction and counts as parallel, which also
    // keeps the division away from zero.
    const bool parallel = l1 < Math::LengthEps || l2 < Math::LengthEps ||
                          std::fabs(d1.x * d2.y - d1.y * d2.x) / (l1 * l2) < Math::AngleEps;
    if (!parallel) return false;
    MbCartPoint s, p;
    // With the directions parallel, one point decides: the start of s2 must lie within paramRegion
    // of its projection on s1.
    s2._PointOn(s2.GetTMin(), s);
    double u = 0.0;
    s1.PointProjection(s, u);
    s1._PointOn(u, p);
    return p.DistanceToPoint(s) < Math::paramRegion;
}

} // namespace

bool Spline(const MbCurve2D& c, MbNurbs& nurbs, int order, double t1, double t2, int sense) {
    // The negated comparison refuses a NaN limit as well.
    if (!(std::fabs(t2 - t1) >= Math::paramRegion)) return false;
    order = std::max(order, 2);
    if (c.IsClosed()) {
        const double p = c.GetTMax() - c.GetTMin();
        if (p > 0.0) {
            // One limit is moved by whole periods until t2 lies ahead in the walking direction.
            // With period 10, t1 = 8 and t2 = 3, a positive sense adds ceil(0.5) = 1 period and t2
            // becomes 13; a negative sense raises a t1 lying below t2.
            if (sense > 0)
                t2 += std::ceil(std::max(0.0, (t1 - t2) / p)) * p;
            else
                t1 += std::ceil(std::max(0.0, (t2 - t1) / p)) * p;
        }
    } else if ((sense > 0 && t2 < t1) || (sense < 0 && t1 < t2)) {
        std::swap(t1, t2);
    }
    // This cap gives even a straight curve enough samples for the order: range 8 and order 4 limit
    // the step to 2, which yields 0, 2, 4, 6 and 8.
    const double maxStep = std::fabs(t2 - t1) / order;
    // A curve whose step does not advance is walked at a fixed fraction of
    // the range instead.
    const double minStep = std::max(std::fabs(t2 - t1) / 1024.0, Math::paramEpsilon);
    SArray<double> params(0, 25);
    params.Add(t1);
    double t = t1;
    for (;;) {
        double step = c.DeviationStep(t, Math::deviateSag);
        // The negated test also replaces a NaN step. The cap by maxStep comes afterwards and so
        // wins where the two limits cross, as at orders above 1024.
        if (!(step >= minStep)) step = minStep;
        step = std::min(step, maxStep);
        bool end = false;
        if (sense > 0) {
            t += step;
            end = t > t2 - Math::paramDeltaMin;
        } else {
            t -= step;
            end = t < t2 + Math::paramDeltaMin;
        }
        if (end || int(params.Count()) >= kMaxSplineSamples) {
            t = t2;
            const uint32_t cnt = params.Count();
            // The last interior sample is centred between its neighbours, so no sliver is left
            // before t2: samples 0, 2, 4, 6, 7.9 with t2 = 8 become 0, 2, 4, 6, 7, 8. A lone t1 is
            // not moved.
            if (cnt > 1) params[cnt - 1] = (params[cnt - 2] + t2) * 0.5;
            params.Add(t);
            break;
        }
        params.Add(t);
    }
    SArray<MbCartPoint> pts(params.Count(), 1);
    for (double u : params) {
        MbCartPoint p;
        c._PointOn(u, p);
        pts.Add(p);
    }
    // Fewer samples than the order cannot carry a curve of that order.
    if (int(pts.Count()) < order) return false;
    // nurbs is first touched here, so a false return leaves it as it was.
    nurbs.Init(order, pts, false);
    nurbs.SetLimitParam(t1, t2);
    nurbs.ThroughPoints();
    return true;
}

bool GetAxisPoint(const MbCurve2D& c, MbCartPoint& p) {
    switch (c.IsA()) {
    case ct_Circle: p = static_cast<const MbCircle&>(c).centre; return true;
    case ct_Ellipse: {
        const auto& e = static_cast<const MbEllipse&>(c);
        if (!(std::fabs(e.GetA() - e.GetB()) < std::fabs(e.GetA() + e.GetB()) * Math::LengthEps))
            return false;
        p = CentreOf(e);
        return true;
    }
    case ct_OffsetCurve:
    case ct_Arc:
    case ct_EllipseArc:
    case ct_LenTrimmedCurve:
    case ct_OffsetExtendedCurve:
    // The centre is taken from the basis curve, since offsetting or trimming a circle keeps its
    // centre. A curve that is its own basis ends the recursion with false.
    case ct_ReparamCurve: return &BasisOf(c) != &c && GetAxisPoint(BasisOf(c), p);
    default: return false;
    }
}

bool IsSimilar(const MbCurve2D& c1, const MbCurve2D& c2) {
    if (c1.IsSame(c2)) return true;
    switch (c1.IsA()) {
    case ct_Ellipse:
    case ct_EllipseArc: return SimilarToEllipse(EllipseOf(c1), c2);
    case ct_Arc: return SimilarToArc(static_cast<const MbArc&>(c1), c2);
    case ct_LineSegment: return SimilarSegments(static_cast<const MbLineSegment&>(c1), c2);
    case ct_LenTrimmedCurve:
    // The arguments swap places so that c2 is dispatched next. The order matters: a
    // ct_LenTrimmedCurve is unwrapped as c1, but as c2 against a ct_Arc it gives false unless
    // IsSame holds.
    case ct_ReparamCurve: return &BasisOf(c1) != &c1 && IsSimilar(c2, BasisOf(c1));
    case ct_OffsetExtendedCurve: {
        const auto& o1 = static_cast<const MbOffsetExtendedCurve&>(c1);
        if (&BasisOf(c1) == &c1) return false;
        if (std::fabs(o1.GetDistance()) < Math::LengthEps) return IsSimilar(c2, BasisOf(c1));
        // With a real offset both curves must be of this kind and have equal signed distances:
        // offsets 2 and -2 over one basis differ.
        if (c2.IsA() != ct_OffsetExtendedCurve || &BasisOf(c2) == &c2) return false;
        const auto& o2 = static_cast<const MbOffsetExtendedCurve&>(c2);
        return std::fabs(o1.GetDistance() - o2.GetDistance()) < Math::LengthEps &&
               IsSimilar(BasisOf(c1), BasisOf(c2));
    }
    default: return false;
    }
}
