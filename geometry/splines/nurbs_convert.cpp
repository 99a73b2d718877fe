// NURBS forms of the analytic and derived curves: lines, segments, circles
// and ellipses exactly (rational cubic arcs), cosinusoids and offset curves
// by cubic interpolation with end tangents, trimmed and reparametrised
// curves through their basis with the parameter range put right afterwards.
//
// Piece forms take (A, B) = (t1, t2) for sense >= 1, else (t2, t1), build
// the piece from A to B and reverse it at the end for sense < 1. A closed
// source may be cut across its seam: the piece then runs from A to the end
// and on from the start to B, written as B + period.
#include <algorithm>
#include <cmath>

#include "geometry/curves/circle.h"
#include "geometry/curves/cosinusoid.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/len_trimmed_curve.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/offset_extended_curve.h"
#include "geometry/curves/reparam_curve.h"
#include "geometry/curves/trimmed_curve.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/spline_approx.h"
#include "geometry/splines/spline_helpers.h"

namespace {

// Sample spacing of an interpolated circle (radians), the shortest last
// interval before the end, and the constants of the ellipse's adaptive step.
constexpr double kCircleStep = 0.08;
constexpr double kEndGap = 0.001;
constexpr double kSamplesPerRadian = 12.5;
constexpr double kEllipseStepFactor = 1.92e-5;
constexpr double kInterpolationSag = 1e-6;

// The region (A, B) of a piece of a closed analytic curve over [0, 2pi]
// after the region check; B raised by the period across the seam.
bool ConicRegion(const MbCurve2D& c, double t1, double t2, int sense, double& a, double& b) {
    MbCartPoint region = sense >= 1 ? MbCartPoint(t1, t2) : MbCartPoint(t2, t1);
    bool whole = true, acrossSeam = false;
    if (!CheckTrimmedRgn(c.GetTMin(), c.GetTMax(), c.IsClosed(), region, whole, acrossSeam)) return false;
    a = region.x;
    b = region.y;
    if (acrossSeam) b += Math::PI2;
    return b - a >= Math::paramEpsilon;
}

// The exact rational arc of radius r about the origin from a to b.
bool UnitArc(MbNurbs& result, double r, double a, double b, NurbsCurveForm form) {
    SArray<double> knots(0, 16), weights(0, 16);
    SArray<MbCartPoint> poles(0, 16);
    CreateNURBS4FromUCircleNPar(knots, poles, weights, r, a, b);
    MbNurbs arc;
    arc.Init(4, false, poles, weights, knots, form);
    if (arc.GetDegree() != 4) return false;
    result.Init(arc);
    return true;
}

// Samples of a circle or ellipse from a to b, the interpolant through them
// with the end tangents. next(t) gives the step after t.
template <class Point, class Step>
bool InterpolateConic(const MbCurve2D& c, MbNurbs& result, double a, double b, Point point, Step next) {
    MbVector d1, d2;
    c._FirstDer(a, d1);
    c._FirstDer(b, d2);
    const double end = b - kEndGap;
    const uint32_t reserve = uint32_t(std::min((b - a) * kSamplesPerRadian + 2.0, 1.0e6));
    SArray<MbCartPoint> pts(reserve, 16);
    SArray<double> params(reserve, 16);
    double t = a;
    for (;;) {
        params.Add(t);
        pts.Add(point(t));
        if (t == b) break;
        t += next(t);
        if (t > end) t = b;
    }
    return result.CreateNURBS4(pts, params, d1, d2, false, true, true);
}

// The whole form of the interpolated curves (cosinusoid, offset curves).
bool InterpolateWhole(const MbCurve2D& c, MbNurbs& result) {
    SArray<MbCartPoint> pts(0, 32);
    SArray<double> params(0, 32);
    bool closed = false;
    CrtIntrpltnPr(3, kInterpolationSag, c, pts, params, closed);
    double t = c.GetTMin();
    MbVector d1, d2;
    c.FirstDer(t, d1);
    t = c.GetTMax();
    c.FirstDer(t, d2);
    return result.CreateNURBS4(pts, params, d1, d2, closed, true, true);
}

// The piece form of the interpolated curves: the samples of a trimmed view
// over a copy (the source stays untouched), mapped back onto the source's
// parameters from the view's first trimming parameter.
bool InterpolatePiece(const MbCurve2D& c, MbNurbs& result, double t1, double t2, int sense) {
    MbCurve2D* copy = c.Duplicate();
    copy->AddRef();
    bool ok = false;
    {
        MbLenTrimmedCurve view(*copy, t1, t2, sense, Math::paramEpsilon);
        SArray<MbCartPoint> pts(0, 32);
        SArray<double> params(0, 32);
        bool closed = false;
        CrtIntrpltnPr(3, kInterpolationSag, view, pts, params, closed);
        // The end tangents along the view: a reversed view runs against the
        // curve, so its derivatives are the curve's negated.
        MbVector d1, d2;
        double a = view.GetTMin(), b = view.GetTMax();
        view.FirstDer(a, d1);
        view.FirstDer(b, d2);
        const double q1 = view.GetT1();
        SetLimitParam(params, q1, q1 + (view.GetTMax() - view.GetTMin()));
        if (view.GetTMax() - view.GetTMin() >= Math::paramEpsilon)
            ok = result.CreateNURBS4(pts, params, d1, d2, closed, true, true);
    }
    copy->Release();
    return ok;
}

} // namespace

// --- lines and segments ---------------------------------------------------------

namespace {
bool StraightPiece(const MbCurve2D& c, MbNurbs& result, double t1, double t2) {
    if (!(std::fabs(t2 - t1) >= Math::paramEpsilon)) return false;
    SArray<MbCartPoint> pts(2, 2);
    MbCartPoint p;
    c._PointOn(t1, p);
    pts.Add(p);
    c._PointOn(t2, p);
    pts.Add(p);
    SArray<double> wts(2, 2), kts(4, 4);
    wts.Add(1.0);
    wts.Add(1.0);
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    kts.Add(lo);
    kts.Add(lo);
    kts.Add(hi);
    kts.Add(hi);
    MbNurbs line;
    line.Init(2, false, pts, wts, kts, ncf_Polyline);
    if (line.GetDegree() != 2) return false;
    result.Init(line);
    return true;
}
} // namespace

// An unbounded line has no NURBS form.
bool MbLine::Nurbs(MbNurbs&, bool) const { return false; }

bool MbLine::Nurbs(MbNurbs& nurbs, double t1, double t2, int, bool) const {
    return StraightPiece(*this, nurbs, t1, t2);
}

bool MbLineSegment::Nurbs(MbNurbs& nurbs, bool flag) const { return Nurbs(nurbs, 0.0, 1.0, 1, flag); }

bool MbLineSegment::Nurbs(MbNurbs& nurbs, double t1, double t2, int, bool) const {
    return StraightPiece(*this, nurbs, t1, t2);
}

// --- circles and ellipses ------------------------------------------------------------

bool MbCircle::Nurbs(MbNurbs& nurbs, bool flag) const {
    if (flag) return Nurbs(nurbs, 0.0, Math::PI2, 1, true);
    if (!UnitArc(nurbs, radius, 0.0, Math::PI2, ncf_Circle)) return false;
    nurbs.Move(MbVector(centre.x, centre.y));
    return true;
}

bool MbCircle::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const {
    double a = 0.0, b = 0.0;
    if (!ConicRegion(*this, t1, t2, sense, a, b)) return false;
    if (flag) {
        const auto point = [this](double t) {
            MbCartPoint p;
            _PointOn(t, p);
            return p;
        };
        if (!InterpolateConic(*this, nurbs, a, b, point, [](double) { return kCircleStep; })) return false;
    } else {
        if (!UnitArc(nurbs, radius, a, b, ncf_Circle)) return false;
        nurbs.Move(MbVector(centre.x, centre.y));
    }
    if (sense < 1) nurbs.Inverse();
    return true;
}

namespace {
// Rows a * x axis, b * y axis, origin: the unit circle onto the ellipse.
MbMatrix UnitCircleToEllipse(const MbEllipse& e) {
    const MbPlacement& pl = e.GetPlacement();
    MbMatrix m;
    m.Init();
    m.SetEl(0, 0, e.GetA() * pl.GetAxisX().x);
    m.SetEl(0, 1, e.GetA() * pl.GetAxisX().y);
    m.SetEl(1, 0, e.GetB() * pl.GetAxisY().x);
    m.SetEl(1, 1, e.GetB() * pl.GetAxisY().y);
    m.SetEl(2, 0, pl.GetOrigin().x);
    m.SetEl(2, 1, pl.GetOrigin().y);
    return m;
}
} // namespace

bool MbEllipse::Nurbs(MbNurbs& nurbs, bool flag) const {
    if (flag) return Nurbs(nurbs, 0.0, Math::PI2, 1, true);
    if (!UnitArc(nurbs, 1.0, 0.0, Math::PI2, ncf_Ellipse)) return false;
    nurbs.Transform(UnitCircleToEllipse(*this));
    return true;
}

bool MbEllipse::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const {
    double a = 0.0, b = 0.0;
    if (!ConicRegion(*this, t1, t2, sense, a, b)) return false;
    const double ea = GetA(), eb = GetB();
    if (flag) {
        if (std::fabs(ea) < Math::FineEps && std::fabs(eb) < Math::FineEps) return false;
        const MbMatrix& toWorld = GetPlacement().LocalToWorld();
        const auto point = [&](double t) {
            MbCartPoint p(ea * std::cos(t), eb * std::sin(t));
            p.Transform(toWorld);
            return p;
        };
        // Smaller steps where the local radius is large (the flat sides).
        const double k = (std::fabs(ea) + std::fabs(eb)) * kEllipseStepFactor;
        const auto step = [&](double t) {
            const double r = std::max(std::hypot(ea * std::cos(t), eb * std::sin(t)), Math::FineEps);
            return std::max(std::pow(k / r, 0.25), Math::paramRegion);
        };
        if (!InterpolateConic(*this, nurbs, a, b, point, step)) return false;
    } else {
        if (!UnitArc(nurbs, 1.0, a, b, ncf_Ellipse)) return false;
        nurbs.Transform(UnitCircleToEllipse(*this));
    }
    if (sense < 1) nurbs.Inverse();
    return true;
}

// --- interpolated curves ---------------------------------------------------------------

bool MbCosinusoid::Nurbs(MbNurbs& nurbs, bool) const { return InterpolateWhole(*this, nurbs); }
bool MbCosinusoid::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool) const {
    return InterpolatePiece(*this, nurbs, t1, t2, sense);
}
bool MbOffsetCurve::Nurbs(MbNurbs& nurbs, bool) const {
    return !IsDegenerate() && InterpolateWhole(*this, nurbs);
}
bool MbOffsetCurve::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool) const {
    return !IsDegenerate() && InterpolatePiece(*this, nurbs, t1, t2, sense);
}
bool MbOffsetExtendedCurve::Nurbs(MbNurbs& nurbs, bool) const {
    return !IsDegenerate() && InterpolateWhole(*this, nurbs);
}
bool MbOffsetExtendedCurve::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool) const {
    return !IsDegenerate() && InterpolatePiece(*this, nurbs, t1, t2, sense);
}

// --- delegation to the basis ------------------------------------------------------------

bool MbTrimmedCurve::Nurbs(MbNurbs& nurbs, bool flag) const {
    const MbCurve2D* basis = GetBasis();
    if (!basis) return false;
    // An elliptic arc keeps its stored sense; other pieces run towards t2.
    const int d = IsA() == ct_EllipseArc ? GetSense() : Direction();
    if (!basis->Nurbs(nurbs, GetT1(), GetT2(), d, flag)) return false;
    nurbs.SetLimitParam(GetTMin(), GetTMax());
    return true;
}

bool MbTrimmedCurve::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const {
    const MbCurve2D* basis = GetBasis();
    if (!basis) return false;
    const int s = Direction();
    const double b1 = GetT1() + s * t1, b2 = GetT1() + s * t2;
    if (!basis->Nurbs(nurbs, b1, b2, s * sense, flag)) return false;
    nurbs.SetLimitParam(std::min(t1, t2), std::max(t1, t2));
    return true;
}

bool MbReparamCurve::Nurbs(MbNurbs& nurbs, bool flag) const {
    const MbCurve2D* basis = GetBasis();
    if (!basis || !basis->Nurbs(nurbs, flag)) return false;
    nurbs.SetLimitParam(GetTMin(), GetTMax());
    return true;
}

bool MbReparamCurve::Nurbs(MbNurbs& nurbs, double t1, double t2, int sense, bool flag) const {
    const MbCurve2D* basis = GetBasis();
    if (!basis || !basis->Nurbs(nurbs, ToBasis(t1), ToBasis(t2), sense, flag)) return false;
    nurbs.SetLimitParam(std::min(t1, t2), std::max(t1, t2));
    return true;
}
