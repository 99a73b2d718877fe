#include "geometry/curves/ellipse.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/curves/break_info.h"
#include "geometry/curves/construction.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/solvers.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbEllipse);

namespace {

// The right-handed placement at c whose x axis lies at the angle.
MbPlacement PlacementAt(const MbCartPoint& c, double angle) {
    const double cs = std::cos(angle), sn = std::sin(angle);
    return MbPlacement(c, MbVector(cs, sn), MbVector(-sn, cs));
}

// The feet of the perpendiculars from (u, v) onto the ellipse (a cos t,
// b sin t): the roots in [0, 2 pi] of f(t) = (C - p) . C' = (b^2 - a^2) sin t
// cos t + a u sin t - b v cos t, a trigonometric polynomial of degree 2, so
// of at most four roots. f is sampled at even steps (its value at the seam
// taken once, as f is periodic); each change of sign is refined, and a pair
// of roots between two samples is found where f' turns there.
template <class Found>
void EllipseFeet(double a, double b, double u, double v, Found&& found) {
    const double A = b * b - a * a, U = a * u, V = b * v;
    if (!std::isfinite(A) || !std::isfinite(U) || !std::isfinite(V)) return;
    auto fn = [&](double t, double& f, double& df) {
        const double s = std::sin(t), c = std::cos(t);
        f = A * s * c + U * s - V * c;
        df = A * (c * c - s * s) + U * c + V * s;
    };
    constexpr int kSamples = 64;
    double ts[kSamples + 1], f[kSamples + 1], df[kSamples + 1];
    for (int i = 0; i < kSamples; ++i) {
        ts[i] = Math::PI2 * i / kSamples;
        fn(ts[i], f[i], df[i]);
    }
    ts[kSamples] = Math::PI2;
    f[kSamples] = f[0];
    df[kSamples] = df[0];
    for (int i = 0; i < kSamples; ++i) {
        if (f[i] == 0.0) {
            found(ts[i]);
        } else if (f[i] * f[i + 1] < 0.0) {
            found(BracketedRoot(ts[i], ts[i + 1], f[i], fn));
        } else {
            DippingRoots(ts[i], ts[i + 1], f[i], f[i + 1], df[i], df[i + 1], fn, found);
        }
    }
}

} // namespace

MbEllipse::MbEllipse(double a, double b, const MbCartPoint& c, double angle) {
    Init(a, b, PlacementAt(c, angle));
}

void MbEllipse::Init(double a, double b, const MbPlacement& p) {
    a_ = a;
    b_ = b;
    placement = p;
    Refresh();
}

void MbEllipse::TransformUniformly(const MbMatrix& m) {
    placement.Transform(m);
    const double s = std::hypot(m.El(0, 0), m.El(0, 1));
    a_ *= s;
    b_ *= s;
    Refresh();
}

void MbEllipse::Transform(const MbMatrix& m) {
    if (!m.IsDifferentScale()) {
        TransformUniformly(m);
        return;
    }
    // A stretch changes the shape: the conic is mapped through its equation.
    // A singular matrix has no inverse to map it by; the ellipse then stays.
    MbMatrix n;
    if (!m.Div(n)) return;
    double A, B, C, D, E, F, x1, y1, x2, y2;
    if (!ParametricToCanonicConic(A, B, C, D, E, F, x1, y1, x2, y2)) return;
    // Points map as X' = X m, so X Q X^T = 0 becomes X' (n Q n^T) X'^T = 0.
    MbMatrix q;
    q.SetEl(0, 0, A);
    q.SetEl(0, 1, B / 2.0);
    q.SetEl(0, 2, D / 2.0);
    q.SetEl(1, 0, B / 2.0);
    q.SetEl(1, 1, C);
    q.SetEl(1, 2, E / 2.0);
    q.SetEl(2, 0, D / 2.0);
    q.SetEl(2, 1, E / 2.0);
    q.SetEl(2, 2, F);
    MbMatrix nt = n;
    nt.Adj();
    const MbMatrix r = n * q * nt;
    double na, nb, angle;
    MbCartPoint centre;
    if (CanonicConicToEllipse(r.El(0, 0), 2.0 * r.El(0, 1), r.El(1, 1), 2.0 * r.El(0, 2), 2.0 * r.El(1, 2),
                              r.El(2, 2), na, nb, centre, angle) != 1)
        return;
    // The placement path keeps the sense and the parametrisation; it is taken
    // when it gives the image of the ellipse point by point (a stretch that
    // hides a similarity). Equal axis ratios alone are not enough: a stretch
    // by (1/2, 2) of a 2:1 ellipse keeps the ratios and swaps the axes' roles.
    if (TransformsUniformly(m, na + nb)) {
        TransformUniformly(m);
        return;
    }
    Init(na, nb, PlacementAt(centre, angle));
}

bool MbEllipse::TransformsUniformly(const MbMatrix& m, double size) const {
    MbPlacement moved = placement;
    moved.Transform(m);
    const double s = std::hypot(m.El(0, 0), m.El(0, 1));
    const MbVector x(moved.GetAxisX()), y(moved.GetAxisY());
    const double tolerance = std::max(Math::LengthEps, Math::NewtonReg * size);
    for (double t : {0.0, std::numbers::pi / 4.0, std::numbers::pi / 2.0}) {
        MbCartPoint image;
        _PointOn(t, image);
        image.Transform(m);
        const MbCartPoint uniform =
            moved.GetOrigin() + x * (a_ * s * std::cos(t)) + y * (b_ * s * std::sin(t));
        if (!image.IsSame(uniform, tolerance)) return false;
    }
    return true;
}

void MbEllipse::Move(const MbVector& v) {
    placement.Move(v);
    if (!gabarit_.IsEmpty()) gabarit_.Move(v);
}

void MbEllipse::AddYourGabaritTo(MbRect& r) const {
    if (gabarit_.IsEmpty()) CalculateGabarit(gabarit_);
    if (!gabarit_.IsEmpty()) r.Include(gabarit_);
}

bool MbEllipse::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != ct_Ellipse) return false;
    const auto& e = static_cast<const MbEllipse&>(other);
    const double eps = Math::LengthEps;
    const MbPlacement &p = placement, &q = e.placement;
    return std::fabs(a_ - e.a_) < eps && std::fabs(b_ - e.b_) < eps &&
           p.GetOrigin().IsSame(q.GetOrigin(), eps) && std::fabs(p.GetAxisX().x - q.GetAxisX().x) < eps &&
           std::fabs(p.GetAxisX().y - q.GetAxisX().y) < eps &&
           std::fabs(p.GetAxisY().x - q.GetAxisY().x) < eps &&
           std::fabs(p.GetAxisY().y - q.GetAxisY().y) < eps;
}

bool MbEllipse::Scale(double sx, double sy, double&) {
    double lx, ly;
    placement.Scale(sx, sy, lx, ly);
    a_ *= lx;
    b_ *= ly;
    Refresh();
    return false; // the angles keep their points
}

void MbEllipse::CentredEquation(double& A, double& B, double& C, double& F) const {
    const double ux = placement.GetAxisX().x, uy = placement.GetAxisX().y;
    const double a2 = a_ * a_, b2 = b_ * b_;
    A = b2 * ux * ux + a2 * uy * uy;
    B = 2.0 * ux * uy * (b2 - a2);
    C = a2 * ux * ux + b2 * uy * uy;
    F = -a2 * b2;
}

void MbEllipse::CalculateGabarit(MbRect& r) const {
    r.SetEmpty();
    const MbCartPoint& c = placement.GetOrigin();
    r.Include(c);
    const double ux = placement.GetAxisX().x, uy = placement.GetAxisX().y;
    if (std::fabs(a_ - b_) < Math::LengthEps || std::fabs(uy) < Math::AngleEps) {
        r.Include(c.x - a_, c.y - b_);
        r.Include(c.x + a_, c.y + b_);
        return;
    }
    if (std::fabs(ux) < Math::AngleEps) {
        r.Include(c.x - b_, c.y - a_);
        r.Include(c.x + b_, c.y + a_);
        return;
    }
    // An extreme of y lies where the tangent is horizontal, which gives
    // y^2 = -F / (C - B^2 / 4A); x likewise.
    double A, B, C, F;
    CentredEquation(A, B, C, F);
    const double s = B * B / 4.0;
    if (std::fabs(A) > kExtentEps) {
        const double k = C - s / A;
        if (std::fabs(k) > kExtentEps && -F / k > 0.0) {
            const double w = std::sqrt(-F / k);
            r.Include(c.x, c.y - w);
            r.Include(c.x, c.y + w);
        }
    }
    if (std::fabs(C) > kExtentEps) {
        const double k = A - s / C;
        if (std::fabs(k) > kExtentEps && -F / k > 0.0) {
            const double w = std::sqrt(-F / k);
            r.Include(c.x - w, c.y);
            r.Include(c.x + w, c.y);
        }
    }
}

void MbEllipse::PointOn(double& t, MbCartPoint& p) const {
    FoldParameter(t, 0.0, Math::PI2, Math::PI2);
    _PointOn(t, p);
}

void MbEllipse::FirstDer(double& t, MbVector& v) const {
    FoldParameter(t, 0.0, Math::PI2, Math::PI2);
    _FirstDer(t, v);
}

void MbEllipse::SecondDer(double& t, MbVector& v) const {
    FoldParameter(t, 0.0, Math::PI2, Math::PI2);
    _SecondDer(t, v);
}

void MbEllipse::ThirdDer(double& t, MbVector& v) const {
    FoldParameter(t, 0.0, Math::PI2, Math::PI2);
    _ThirdDer(t, v);
}

void MbEllipse::_PointOn(double t, MbCartPoint& p) const {
    const MbVector x(placement.GetAxisX()), y(placement.GetAxisY());
    p = placement.GetOrigin() + x * (a_ * std::cos(t)) + y * (b_ * std::sin(t));
}

void MbEllipse::_FirstDer(double t, MbVector& v) const {
    const MbVector x(placement.GetAxisX()), y(placement.GetAxisY());
    v = x * (-a_ * std::sin(t)) + y * (b_ * std::cos(t));
}

void MbEllipse::_SecondDer(double t, MbVector& v) const {
    const MbVector x(placement.GetAxisX()), y(placement.GetAxisY());
    v = x * (-a_ * std::cos(t)) + y * (-b_ * std::sin(t));
}

void MbEllipse::_ThirdDer(double t, MbVector& v) const {
    const MbVector x(placement.GetAxisX()), y(placement.GetAxisY());
    v = x * (a_ * std::sin(t)) + y * (-b_ * std::cos(t));
}

bool MbEllipse::HasLength(double& length) const {
    length = GetMetricLength();
    return true;
}

bool MbEllipse::IsDegenerate() const {
    // Written so that a NaN semi-axis counts as degenerate too.
    auto sound = [](double r) { return r >= Math::minRadius && r <= Math::maxRadius; };
    return !sound(a_) || !sound(b_);
}

double MbEllipse::GetMetricLength() const {
    if (metricLength_ < 0.0) metricLength_ = CalculateMetricLength();
    return metricLength_;
}

void MbEllipse::Refresh() {
    metricLength_ = -1.0;
    gabarit_.SetEmpty();
}

void MbEllipse::Inverse() {
    // y negated: the point of t becomes the point of 2 pi - t.
    placement.Init(placement.GetOrigin(), MbVector(placement.GetAxisX()), -MbVector(placement.GetAxisY()));
}

MbCurve2D* MbEllipse::Offset(double d) const {
    // A positive distance lies to the left: inwards on a counter-clockwise
    // (right-handed) ellipse.
    const double dd = placement.IsLeft() ? d : -d;
    if (a_ + dd <= Math::LengthEps || b_ + dd <= Math::LengthEps) return nullptr;
    if (IsCircle(Math::paramEpsilon)) {
        const double r = (a_ + b_) / 2.0 + dd;
        return new MbEllipse(r, r, placement);
    }
    return MbCurve2D::Offset(d);
}

double MbEllipse::DeviationStep(double t, double angle) const {
    if (std::fabs(std::fabs(a_) - std::fabs(b_)) < (std::fabs(a_) + std::fabs(b_)) * Math::paramDeltaMin)
        return angle;
    MbVector d1, d2;
    FirstDer(t, d1);
    SecondDer(t, d2);
    const double l2 = d2.Length();
    if (l2 > Math::FineEps) return std::min(angle, angle * d1.Length() / l2 + Math::paramDeltaMin);
    return angle;
}

bool MbEllipse::GetBreakInfo(MbBreakInfo& info) const {
    info.Reset(true, Math::PI2);
    return true;
}

MbCurve2D* MbEllipse::Trimmed(double t1, double t2, int sense) const {
    if (std::fabs(t2 - t1) < Math::paramEpsilon) return nullptr;
    return new MbEllipseArc(*this, t1, t2, sense);
}

int MbEllipse::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    CorrectParameter(t1);
    CorrectParameter(t2);
    const double d = std::fabs(t1 - t2);
    if (d > Math::paramEpsilon && d < Math::PI2 - Math::paramEpsilon)
        part2 = new MbEllipseArc(*this, t2, t1, 1);
    return 2;
}

int MbEllipse::TrimmPart(double t1, double t2, MbCurve2D*& part2) { return DeletePart(t2, t1, part2); }

double MbEllipse::PointProjection(const MbCartPoint& p) const {
    if (IsCircle(Math::paramRegion)) {
        MbCartPoint local = p;
        local.Transform(placement.WorldToLocal());
        if (local.x == 0.0 && local.y == 0.0) return 0.0;
        const double t = std::atan2(local.y, local.x);
        return t < 0.0 ? t + Math::PI2 : t;
    }
    SArray<double> candidates(0, 4);
    PerpendicularPoint(p, candidates);
    double best = 0.0, bestDistance = 0.0;
    bool found = false;
    for (double t : candidates) {
        MbCartPoint q;
        _PointOn(t, q);
        const double dist = (q - p).Length2();
        if (!found || dist < bestDistance) {
            best = t;
            bestDistance = dist;
            found = true;
        }
    }
    return best;
}

void MbEllipse::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    MbCartPoint local = p;
    local.Transform(placement.WorldToLocal());
    // In the ellipse's own axes, where the point's coordinates keep their
    // digits however far the ellipse lies from the origin. The seam is
    // named 0, and a foot just past it keeps its own angle.
    EllipseFeet(a_, b_, local.x, local.y, [&](double t) {
        CorrectCyclicParameter(t);
        if (t >= Math::PI2) t -= Math::PI2;
        AddUniqueParam(params, t);
    });
}

bool MbEllipse::GetCentre(MbCartPoint& p) const {
    p = placement.GetOrigin();
    return true;
}

double MbEllipse::GetRadius() const {
    const double m = std::fabs(a_ + b_) / 2.0;
    return std::fabs(a_ - b_) < Math::paramRegion * m ? m : 0.0;
}

bool MbEllipse::ParametricToCanonicConic(double& A, double& B, double& C, double& D, double& E, double& F,
                                         double& x1, double& y1, double& x2, double& y2) const {
    if (IsDegenerate()) return false;
    MbCartPoint p0;
    _PointOn(0.0, p0);
    // u = x m00 + y m10 + m20, v = x m01 + y m11 + m21, and u^2/a^2 + v^2/b^2 = 1.
    const MbMatrix& m = placement.WorldToLocal();
    const double p = 1.0 / (a_ * a_), q = 1.0 / (b_ * b_);
    const double m00 = m.El(0, 0), m01 = m.El(0, 1), m10 = m.El(1, 0), m11 = m.El(1, 1), m20 = m.El(2, 0),
                 m21 = m.El(2, 1);
    A = m00 * m00 * p + m01 * m01 * q;
    B = 2.0 * (m00 * m10 * p + m01 * m11 * q);
    C = m10 * m10 * p + m11 * m11 * q;
    D = 2.0 * (m00 * m20 * p + m01 * m21 * q);
    E = 2.0 * (m10 * m20 * p + m11 * m21 * q);
    F = m20 * m20 * p + m21 * m21 * q - 1.0;
    x1 = x2 = p0.x;
    y1 = y2 = p0.y;
    return true;
}

void MbEllipse::Read(reader& in, MbEllipse* ellipse) {
    MbConic::Read(in, ellipse);
    in >> ellipse->a_ >> ellipse->b_;
    // An infinite semi-axis makes no ellipse; 0 keeps it degenerate without
    // carrying infinities into every later computation.
    if (!std::isfinite(ellipse->a_)) ellipse->a_ = 0.0;
    if (!std::isfinite(ellipse->b_)) ellipse->b_ = 0.0;
    ellipse->Refresh();
}

void MbEllipse::Write(writer& out, const MbEllipse* ellipse) {
    MbConic::Write(out, ellipse);
    out << ellipse->a_ << ellipse->b_;
}
