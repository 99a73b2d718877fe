/*
 * Answers curve queries from one stored point and a parameter range. The checked queries pass the
 * caller's parameter through CheckParameter, which writes the folded or clamped value back, and
 * then answer without using it. Ranges given by the caller or the stream go through Init, which
 * orders them, and the clamp depends on that order. Where a query must return a parameter, the
 * start of the range stands for all of them.
 */
#include "geometry/curves/point_curve.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_rect.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbPointCurve);

namespace {

// Catches NaN as well as infinities; a NaN would defeat the ordering by min and max in Init.
double FiniteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

} // namespace

MbPointCurve::MbPointCurve(const MbCartPoint& p, double t1, double t2, bool closed) {
    Init(p, t1, t2, closed);
}

void MbPointCurve::Init(const MbCartPoint& p, double t1, double t2, bool closed) {
    point_ = p;
    Init(t1, t2, closed);
}

void MbPointCurve::Init(double t1, double t2, bool closed) {
    // Keeps tmin_ <= tmax_, which std::clamp in CheckParameter requires: Init(5, 2, ...) stores
    // 2..5.
    tmin_ = std::min(t1, t2);
    tmax_ = std::max(t1, t2);
    closed_ = closed;
}

// Over 0..4, t = 5 becomes 1 when closed and 4 when open.
void MbPointCurve::CheckParameter(double& t) const {
    if (closed_)
        FoldParameter(t, tmin_, tmax_, tmax_ - tmin_); // a zero period gives tmin
    else
        t = std::clamp(t, tmin_, tmax_);
}

bool MbPointCurve::IsVisibleInRect(const MbRect& r, bool) const {
    const double e = Math::LengthEps;
    // The negated form also turns away a rectangle with NaN bounds, along with one inverted by
    // more than the tolerance.
    if (!(r.xmax + e >= r.xmin - e && r.ymax + e >= r.ymin - e)) return false;
    return r.xmin - e < point_.x && point_.x < r.xmax + e && r.ymin - e < point_.y && point_.y < r.ymax + e;
}

// The range and the closed flag count too, so two curves at the same place with different ranges
// are not the same.
bool MbPointCurve::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != ct_PointCurve) return false;
    const auto& c = static_cast<const MbPointCurve&>(other);
    const double eps = Math::paramEpsilon;
    return point_.IsSame(c.point_, eps) && std::fabs(tmin_ - c.tmin_) < eps &&
           std::fabs(tmax_ - c.tmax_) < eps && closed_ == c.closed_;
}

// False says the parameter range was not stretched; the factor argument is left unset, so callers
// may read it only after true.
bool MbPointCurve::Scale(double sx, double sy, double&) {
    point_.x *= sx;
    point_.y *= sy;
    return false;
}

void MbPointCurve::AddYourGabaritMtr(MbRect& r, const MbMatrix& m) const {
    // A copy is transformed, so the stored point stays where it is.
    MbCartPoint p = point_;
    p.Transform(m);
    r.Include(p);
}

void MbPointCurve::PointOn(double& t, MbCartPoint& p) const {
    CheckParameter(t);
    p = point_;
}

void MbPointCurve::FirstDer(double& t, MbVector& v) const {
    CheckParameter(t);
    v = MbVector();
}

void MbPointCurve::SecondDer(double& t, MbVector& v) const {
    CheckParameter(t);
    v = MbVector();
}

void MbPointCurve::ThirdDer(double& t, MbVector& v) const {
    CheckParameter(t);
    v = MbVector();
}

double MbPointCurve::Curvature(double& t) const {
    // The result is constant, but the caller still gets its parameter brought into range, as from
    // other curves.
    CheckParameter(t);
    return 0.0;
}

// Reports that there is no length, yet sets it to 0 so the output is defined either way.
bool MbPointCurve::HasLength(double& length) const {
    length = 0.0;
    return false;
}

double MbPointCurve::Step(double t, double) const {
    CheckParameter(t);
    return tmax_ - tmin_; // one step covers the range
}

// The piece takes the given bounds without clamping them to this range, in either order, and is
// open even if this curve is closed: Trimmed(7, 3, ...) has the range 3..7.
MbCurve2D* MbPointCurve::Trimmed(double t1, double t2, int) const {
    return new MbPointCurve(point_, t1, t2, false);
}

// Returns 0 on the point and 1 off it. The tolerance applies to each axis separately, so it forms
// a square, not a circle.
int MbPointCurve::PointRelative(const MbCartPoint& p) const {
    const double eps = Math::paramEpsilon;
    return std::fabs(p.x - point_.x) >= eps || std::fabs(p.y - point_.y) >= eps ? 1 : 0;
}

void MbPointCurve::IntersectHorizontal(double y, SArray<double>& params) const {
    // The whole range maps to the point, so a hit adds a single parameter instead of infinitely
    // many.
    if (std::fabs(point_.y - y) < 1e-10) params.Add(tmin_);
}

void MbPointCurve::IntersectVertical(double x, SArray<double>& params) const {
    if (std::fabs(point_.x - x) < 1e-10) params.Add(tmin_);
}

bool MbPointCurve::GetMiddlePoint(MbCartPoint& p) const {
    p = point_;
    return true;
}

bool MbPointCurve::GetCentre(MbCartPoint& p) const {
    p = point_;
    return true;
}

void MbPointCurve::Read(reader& in, MbPointCurve* curve) {
    MbCurve2D::Read(in, curve);
    // Going through the four-argument Init restores the ordered range even if the stream holds the
    // bounds reversed.
    double x = 0.0, y = 0.0, t1 = 0.0, t2 = 0.0;
    bool closed = false;
    in >> x >> y >> closed >> t1 >> t2; // the flag takes two bytes in an old stream
    // Infinities read as 0: a point curve keeps a finite point and range.
    curve->Init(MbCartPoint(FiniteOrZero(x), FiniteOrZero(y)), FiniteOrZero(t1), FiniteOrZero(t2), closed);
}

void MbPointCurve::Write(writer& out, const MbPointCurve* curve) {
    MbCurve2D::Write(out, curve);
    // The closed flag stands between the coordinates and the range, the same order in which Read
    // takes them.
    out << curve->point_.x << curve->point_.y << curve->closed_ << curve->tmin_ << curve->tmax_;
}
