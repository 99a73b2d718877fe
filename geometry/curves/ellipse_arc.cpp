/*
 * Cuts a piece out of an ellipse and answers geometric questions about it. Queries mostly go to
 * the whole ellipse, which replies in eccentric angles; OnArc then turns an angle into the arc's
 * own parameter and tells whether it lies on the piece. Changes run the other way: the ellipse
 * changes first, the angles are set again where they may differ, and Refresh empties the cached
 * length and extent last. A bad read can leave the arc without an ellipse, so methods test for one
 * before using it.
 */
#include "geometry/curves/ellipse_arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbEllipseArc);

MbEllipseArc::MbEllipseArc() : MbLenTrimmedCurve(*new MbEllipse(), 0.0, 0.0, 0, Math::paramEpsilon) {}

MbEllipseArc::MbEllipseArc(double a, double b, const MbPlacement& p, const MbCartPoint& p1,
                           const MbCartPoint& p2, int sense)
    : MbLenTrimmedCurve(*new MbEllipse(a, b, p), 0.0, 0.0, 0, Math::paramEpsilon) {
    // The base starts with an empty range because PointProjection needs the ellipse in place
    // before the points can become angles.
    InitParam(GetBasis()->PointProjection(p1), GetBasis()->PointProjection(p2), sense, Math::paramEpsilon);
    Refresh();
}

MbEllipseArc::MbEllipseArc(const MbEllipse& e, double t1, double t2, int sense)
    : MbLenTrimmedCurve(*e.Duplicate(), t1, t2, sense, Math::paramEpsilon) {}

MbEllipseArc& MbEllipseArc::operator=(const MbEllipseArc& other) {
    if (this == &other) return *this;
    // The copy is made before the ellipse held so far is released. Unlike the copy constructor,
    // which takes the caches over, assignment ends in Refresh and leaves them to be computed
    // again.
    SetBasis(other.GetBasis() ? other.GetBasis()->Duplicate() : nullptr);
    CopyParams(other);
    Refresh();
    return *this;
}

void MbEllipseArc::Init(double a, double b, const MbPlacement& p, double t1, double t2, int sense) {
    if (MbEllipse* e = Ellipse()) e->Init(a, b, p);
    InitParam(t1, t2, sense, Math::paramEpsilon);
    Refresh();
}

void MbEllipseArc::Init(double a, double b, const MbPlacement& p, const MbCartPoint& p1,
                        const MbCartPoint& p2, bool clockwise) {
    MbEllipse* e = Ellipse();
    if (!e) return;
    e->Init(a, b, p);
    InitParam(e->PointProjection(p1), e->PointProjection(p2), clockwise ? -1 : 1, Math::paramEpsilon);
    Refresh();
}

bool MbEllipseArc::ParametricToCanonicConic(double& A, double& B, double& C, double& D, double& E, double& F,
                                            double& x1, double& y1, double& x2, double& y2) const {
    const MbEllipse* e = GetEllipse();
    if (!e || !e->ParametricToCanonicConic(A, B, C, D, E, F, x1, y1, x2, y2)) return false;
    MbCartPoint s, f;
    GetStartPoint(s);
    GetEndPoint(f);
    // A clockwise run (on either hand of placement) is reported from its end.
    if ((GetT2() <= GetT1()) != e->GetPlacement().IsLeft()) std::swap(s, f);
    x1 = s.x;
    y1 = s.y;
    x2 = f.x;
    y2 = f.y;
    return true;
}

void MbEllipseArc::Transform(const MbMatrix& m) {
    MbEllipse* e = Ellipse();
    if (!e) return;
    // Direction and end points must be read before the ellipse changes, since afterwards the old
    // angles may name other points. PointOn takes its parameter by reference, hence the copy in t.
    const int dir = GetT2() > GetT1() ? 1 : -1;
    MbCartPoint p1, p2;
    double t = GetT1();
    e->PointOn(t, p1);
    t = GetT2();
    e->PointOn(t, p2);
    e->Transform(m);
    p1.Transform(m);
    p2.Transform(m);
    InitParam(e->PointProjection(p1), e->PointProjection(p2), dir, Math::paramEpsilon);
    Refresh();
}

bool MbEllipseArc::Scale(double sx, double sy, double& factor) {
    if (MbEllipse* e = Ellipse()) e->Scale(sx, sy, factor);
    Refresh();
    return false;
}

bool MbEllipseArc::OnArc(double angle, double& u) const {
    // An accepted u may still lie up to AngleEps outside the range, so that an end hit with
    // rounding error counts; PointProjection therefore clamps it. u is written even when the
    // answer is false.
    u = angle;
    ParameterInto(u);
    return GetTMin() - u < Math::AngleEps && u - GetTMax() < Math::AngleEps;
}

void MbEllipseArc::CalculateGabarit(MbRect& r) const {
    r.SetEmpty();
    const MbEllipse* e = GetEllipse();
    if (!e) return;
    MbCartPoint p;
    double t = GetT1();
    e->PointOn(t, p);
    r.Include(p);
    t = GetT2();
    e->PointOn(t, p);
    r.Include(p);

    // The angles of the ellipse's extreme points in x and y.
    double candidates[4] = {0.0, 0.0, 0.0, 0.0};
    const MbPlacement& pl = e->GetPlacement();
    const double ux = pl.GetAxisX().x, uy = pl.GetAxisX().y;
    // With the placement's axes along x and y, the extremes sit at the quarter turns and no
    // equation has to be solved.
    if (std::fabs(uy) < Math::AngleEps || std::fabs(ux) < Math::AngleEps) {
        for (int i = 0; i < 4; ++i) candidates[i] = i * std::numbers::pi / 2.0;
    } else {
        double A, B, C, F;
        e->CentredEquation(A, B, C, F);
        // At a highest or lowest point the x derivative 2Ax + By is zero, so x = -By / 2A, and
        // putting that back leaves (C - B^2 / 4A) y^2 = -F. For 5x^2 - 6xy + 5y^2 - 8 = 0, s is 9,
        // k is 3.2, y is sqrt(2.5) = 1.581 and x is 0.949. The extremes in x follow with A and C
        // exchanged.
        const double s = B * B / 4.0;
        const MbCartPoint& c = pl.GetOrigin();
        // The eccentric angle of an extreme point given relative to the centre.
        auto angleOf = [&](double x, double y) {
            // Since local x = a cos t and y = b sin t, multiplying both by ab gives the atan2
            // arguments without a division. The point (0.949, 1.581), on semi-axes 2 and 1 turned
            // by 45 degrees, is (1.789, 0.447) locally, and atan2(0.894, 1.789) gives 0.464.
            MbCartPoint local(c.x + x, c.y + y);
            local.Transform(pl.WorldToLocal());
            return std::atan2(local.y * e->GetA(), local.x * e->GetB());
        };
        if (std::fabs(A) > MbEllipse::kExtentEps) {
            const double k = C - s / A;
            // Without a usable solution the candidates stay at 0. That angle is itself a point of
            // the ellipse, so testing it below cannot push the rectangle beyond the arc.
            if (std::fabs(k) > MbEllipse::kExtentEps && -F / k > 0.0) {
                const double y = std::sqrt(-F / k);
                candidates[0] = angleOf(-B * y / (2.0 * A), y);
                candidates[1] = candidates[0] + std::numbers::pi;
            }
        }
        if (std::fabs(C) > MbEllipse::kExtentEps) {
            const double k = A - s / C;
            if (std::fabs(k) > MbEllipse::kExtentEps && -F / k > 0.0) {
                const double x = std::sqrt(-F / k);
                candidates[2] = angleOf(x, -B * x / (2.0 * C));
                candidates[3] = candidates[2] + std::numbers::pi;
            }
        }
    }
    for (double angle : candidates) {
        NormalizeAngle(angle);
        double u;
        if (OnArc(angle, u)) {
            e->PointOn(angle, p);
            r.Include(p);
        }
    }
}

MbCurve2D* MbEllipseArc::Trimmed(double t1, double t2, int sense) const {
    const MbEllipse* e = GetEllipse();
    if (!e || std::fabs(t1 - t2) < Math::paramEpsilon) return nullptr;
    // The limits arrive as the arc's own parameters and become ellipse angles. The sense is
    // relative to the arc, so -1 on an arc that itself runs backwards gives (-1)(-1) = +1 on the
    // ellipse.
    ParameterFrom(t1);
    ParameterFrom(t2);
    return new MbEllipseArc(*e, t1, t2, sense * Direction());
}

double MbEllipseArc::PointProjection(const MbCartPoint& p) const {
    const MbEllipse* e = GetEllipse();
    // The shortcut needs a circle: there the distance grows with the angle away from the nearest
    // point, so when that point is off the arc, one of the ends is nearest. Other ellipses take
    // the base curve's method.
    if (!e || !e->IsCircle(Math::paramRegion)) return MbCurve2D::PointProjection(p);
    double u;
    if (OnArc(e->PointProjection(p), u)) return std::clamp(u, GetTMin(), GetTMax());
    // Off the arc the nearer end answers; a tie goes to the end.
    MbCartPoint s, f;
    GetStartPoint(s);
    GetEndPoint(f);
    return (f - p).Length2() <= (s - p).Length2() ? GetTMax() : GetTMin();
}

void MbEllipseArc::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    const MbEllipse* e = GetEllipse();
    if (!e) return;
    SArray<double> angles(0, 4);
    e->PerpendicularPoint(p, angles);
    params.Reserve(angles.Count());
    for (double angle : angles) {
        double u;
        if (OnArc(angle, u)) params.Add(u);
    }
}

void MbEllipseArc::IntersectLine(const MbCartPoint& p, const MbDirection& d, SArray<double>& params) const {
    const MbEllipse* e = GetEllipse();
    if (!e) return;
    MbCrossPoint cross[2];
    const int n = e->IntersectLine(p, d, cross);
    for (int i = 0; i < n && i < 2; ++i) {
        double u;
        if (OnArc(cross[i].t2, u)) params.Add(u);
    }
}

void MbEllipseArc::IntersectHorizontal(double y, SArray<double>& params) const {
    if (const MbEllipse* e = GetEllipse())
        IntersectLine(MbCartPoint(e->GetPlacement().GetOrigin().x, y), MbDirection(1.0, 0.0), params);
}

void MbEllipseArc::IntersectVertical(double x, SArray<double>& params) const {
    if (const MbEllipse* e = GetEllipse())
        IntersectLine(MbCartPoint(x, e->GetPlacement().GetOrigin().y), MbDirection(0.0, 1.0), params);
}

bool MbEllipseArc::GetCentre(MbCartPoint& p) const {
    const MbEllipse* e = GetEllipse();
    return e && e->GetCentre(p);
}

bool MbEllipseArc::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != IsA()) return false;
    const auto& arc = static_cast<const MbEllipseArc&>(other);
    const MbEllipse *e1 = GetEllipse(), *e2 = arc.GetEllipse();
    if (!e1 || !e2) return false;
    const bool forward1 = GetT2() > GetT1(), forward2 = arc.GetT2() > arc.GetT1();
    const double pe = Math::paramEpsilon, le = Math::LengthEps;
    if (e1->IsSame(*e2) && std::fabs(GetT1() - arc.GetT1()) < pe && std::fabs(GetT2() - arc.GetT2()) < pe &&
        forward1 == forward2)
        return true;
    // Two circular arcs over the same points turning the same way in the world
    // are the same, whatever their placements and angles.
    const double tol = (e1->GetA() + e1->GetB()) * pe;
    MbCartPoint c1, c2, s1, s2;
    e1->GetCentre(c1);
    e2->GetCentre(c2);
    double t = GetT1();
    e1->PointOn(t, s1);
    t = arc.GetT1();
    e2->PointOn(t, s2);
    const double r1 = GetTMax() - GetTMin(), r2 = arc.GetTMax() - arc.GetTMin();
    // Forward on a right-handed placement and backward on a left-handed one both turn
    // counter-clockwise: both inner comparisons are then false, and so they agree. With centre,
    // start, turning sense and sweep alike, the end point must agree too and is not compared.
    return c1.IsSame(c2, le) && s1.IsSame(s2, le) &&
           (forward1 == forward2) == (e1->GetPlacement().IsLeft() == e2->GetPlacement().IsLeft()) &&
           std::fabs(r1 - r2) < (r1 + r2) * pe && std::fabs(e1->GetA() - e1->GetB()) < tol &&
           std::fabs(e2->GetA() - e2->GetB()) < tol && std::fabs(e1->GetA() - e2->GetA()) < tol &&
           std::fabs(e1->GetB() - e2->GetB()) < tol;
}

void MbEllipseArc::Read(reader& in, MbEllipseArc* arc) {
    MbLenTrimmedCurve::Read(in, arc);
    // Every operation of the arc reads its basis as an ellipse.
    if (MbCurve2D* wrong = arc->basis(); wrong && !arc->GetEllipse()) {
        in.setState(iobuf::kBadFormat);
        // The stream's table of shared objects must not keep what is destroyed.
        if (wrong->GetUseCount() == 1) in.objects().Forget(wrong);
        // Dropping the last reference destroys the wrong curve, so this has to follow the Forget
        // call, which is still given the pointer.
        arc->SetBasis(nullptr);
        arc->InitParam(0.0, 0.0, 0, Math::paramEpsilon);
        arc->Refresh();
    }
}

void MbEllipseArc::Write(writer& out, const MbEllipseArc* arc) { MbLenTrimmedCurve::Write(out, arc); }
