/*
 * Presents a basis curve under a linear change of parameter. Operations map the own parameter into
 * the basis, ask the basis there, then map parameters back, scale derivatives by powers of k, or
 * pass geometric answers through. The map is never cached beyond t0 and k: the basis's current
 * range is read at each use, so a change of the basis shows at once. Init sets the map and needs
 * the basis to be in place first. The basis is held by one counted reference that changes hands
 * only in SetBasis.
 */
#include "geometry/curves/reparam_curve.h"

#include <cmath>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbReparamCurve);

// Operations that take the parameter by reference map it into the basis,
// let the basis correct it there and hand the corrected value back mapped
// out again.

MbReparamCurve::MbReparamCurve(MbCurve2D& c, double t1, double t2) {
    // Wrapping a reparametrised curve takes its inner basis, so maps do not pile up: the inner
    // curve's own t0 and k play no part in the result.
    MbCurve2D* basis = &c;
    if (c.IsA() == ct_ReparamCurve) {
        auto& inner = static_cast<MbReparamCurve&>(c);
        if (inner.basis_) basis = inner.basis_;
    }
    // Init reads the range of the basis, so the basis has to be set first. If Init refuses the
    // range, the member defaults t0 = 0 and k = 1 stay.
    SetBasis(basis);
    Init(t1, t2);
}

// The copy gets its own duplicate of the basis, unlike the constructor above, which shares it.
// Transforming the copy therefore goes to the duplicate.
MbReparamCurve::MbReparamCurve(const MbReparamCurve& other) : MbCurve2D(), t0_(other.t0_), k_(other.k_) {
    if (other.basis_) SetBasis(other.basis_->Duplicate());
}

// Setting no basis gives back the one reference held.
MbReparamCurve::~MbReparamCurve() { SetBasis(nullptr); }

// The new basis is referenced before the old one is released. If both are the same object, the
// other order could drop its last reference and leave a dangling pointer.
void MbReparamCurve::SetBasis(MbCurve2D* basis) {
    if (basis) basis->AddRef();
    if (basis_) basis_->Release();
    basis_ = basis;
}

void MbReparamCurve::Init(double t1, double t2) {
    const double span = std::fabs(t2 - t1);
    // The comparison is negated so that a NaN span is refused too. Returning here leaves the
    // previous t0 and k untouched.
    if (!basis_ || !(span >= Math::paramEpsilon) || !std::isfinite(span)) return;
    // Basis units per own unit. A basis over 0..10 presented over 5..7 has span 2, so k = 5 and t0
    // = 5; own parameter 6 then maps to 0 + (6 - 5) * 5 = 5.
    const double k = (basis_->GetTMax() - basis_->GetTMin()) / span;
    // A basis without range gives no map to divide by.
    if (!(k > 0.0) || !std::isfinite(k)) return;
    // The smaller bound is the start, so k stays positive and bounds given in reverse do not turn
    // the curve round.
    t0_ = std::fmin(t1, t2);
    k_ = k;
}

// t0 and k stay, so the own range follows the length of the new basis: with k = 5, a basis of
// range 20 gives an own range of length 4.
void MbReparamCurve::SetBasisCurve(MbCurve2D& c) {
    if (&c != basis_) SetBasis(&c);
}

// Entries before first were in the array before the basis appended its own. They are the caller's
// and must not be mapped.
void MbReparamCurve::MapBack(SArray<double>& params, uint32_t first) const {
    for (uint32_t i = first; i < params.Count(); ++i) params[i] = FromBasis(params[i]);
}

double MbReparamCurve::GetTMax() const {
    // Computed from the basis's present range rather than stored. Without a basis the range
    // shrinks to the single value t0.
    return basis_ ? (basis_->GetTMax() - basis_->GetTMin()) / k_ + t0_ : t0_;
}

// --- evaluation ----------------------------------------------------------------

void MbReparamCurve::PointOn(double& t, MbCartPoint& p) const {
    // Cleared first, so a curve without basis hands back a default point instead of whatever the
    // caller had there.
    p = MbCartPoint();
    if (basis_)
        p = AtBasis(t, [](const MbCurve2D& c, double& u) {
            MbCartPoint q;
            c.PointOn(u, q);
            return q;
        });
}

// Because u is linear in t, the chain rule leaves a single term: the derivative of order n is the
// basis's times k to the power n. With k = 5 the factors are 5, 25 and 125.
MbVector MbReparamCurve::MappedDer(int order, double& t) const {
    if (!basis_) return MbVector();
    double u = ToBasis(t);
    MbVector d;
    double scale = k_;
    if (order == 1) {
        basis_->FirstDer(u, d);
    } else if (order == 2) {
        basis_->SecondDer(u, d);
        scale = k_ * k_;
    } else {
        basis_->ThirdDer(u, d);
        scale = k_ * k_ * k_;
    }
    // The basis may have corrected u, so t is rebuilt from it, just as AtBasis does for the other
    // queries.
    t = FromBasis(u);
    return d * scale;
}

void MbReparamCurve::FirstDer(double& t, MbVector& v) const { v = MappedDer(1, t); }

void MbReparamCurve::SecondDer(double& t, MbVector& v) const { v = MappedDer(2, t); }

void MbReparamCurve::ThirdDer(double& t, MbVector& v) const { v = MappedDer(3, t); }

// Here t comes by value: a correction made by the basis does not reach the caller, unlike in
// PointOn.
void MbReparamCurve::_PointOn(double t, MbCartPoint& p) const {
    p = MbCartPoint();
    if (basis_) basis_->_PointOn(ToBasis(t), p);
}

void MbReparamCurve::_FirstDer(double t, MbVector& v) const {
    v = MbVector();
    if (basis_) basis_->_FirstDer(ToBasis(t), v);
    // Without a basis v is the zero vector, which the factor leaves at zero. The same holds for
    // the two higher orders.
    v *= k_;
}

void MbReparamCurve::_SecondDer(double t, MbVector& v) const {
    v = MbVector();
    if (basis_) basis_->_SecondDer(ToBasis(t), v);
    v *= k_ * k_;
}

void MbReparamCurve::_ThirdDer(double t, MbVector& v) const {
    v = MbVector();
    if (basis_) basis_->_ThirdDer(ToBasis(t), v);
    v *= k_ * k_ * k_;
}

// The curvature and its kin are geometric: the basis's values stand.

double MbReparamCurve::Curvature(double& t) const {
    return basis_ ? AtBasis(t, [](const MbCurve2D& c, double& u) { return c.Curvature(u); }) : 0.0;
}

double MbReparamCurve::CrvtDer(double& t) const {
    return basis_ ? AtBasis(t, [](const MbCurve2D& c, double& u) { return c.CrvtDer(u); }) : 0.0;
}

double MbReparamCurve::CrvRadius(double& t) const {
    return basis_ ? AtBasis(t, [](const MbCurve2D& c, double& u) { return c.CrvRadius(u); }) : 0.0;
}

double MbReparamCurve::CrvRadiusDer(double& t) const {
    return basis_ ? AtBasis(t, [](const MbCurve2D& c, double& u) { return c.CrvRadiusDer(u); }) : 0.0;
}

MbCartPoint MbReparamCurve::CrvCentre(double& t) const {
    return basis_ ? AtBasis(t, [](const MbCurve2D& c, double& u) { return c.CrvCentre(u); }) : MbCartPoint();
}

// --- what the basis answers alone --------------------------------------------------

void MbReparamCurve::Transform(const MbMatrix& m) {
    // The constructor shares the basis, so a change made here or in Move is seen by every other
    // holder of it. The map needs no update.
    if (basis_) basis_->Transform(m);
}

void MbReparamCurve::Move(const MbVector& v) {
    if (basis_) basis_->Move(v);
}

void MbReparamCurve::AddYourGabaritTo(MbRect& r) const {
    if (basis_) basis_->AddYourGabaritTo(r);
}

bool MbReparamCurve::IsVisibleInRect(const MbRect& r, bool exact) const {
    return basis_ && basis_->IsVisibleInRect(r, exact);
}

double MbReparamCurve::DistanceToPoint(const MbCartPoint& p) const { return DistanceToPointBelow(p, 0.0); }

double MbReparamCurve::DistanceToPointBelow(const MbCartPoint& p, double enough) const {
    // A curve without basis is treated as if it were a default point. DistanceToPoint comes
    // through here as well, so both agree.
    return basis_ ? basis_->DistanceToPointBelow(p, enough) : p.DistanceToPoint(MbCartPoint());
}

void MbReparamCurve::CalculateGabarit(MbRect& r) const {
    if (basis_)
        basis_->CalculateGabarit(r);
    else
        r.SetEmpty();
}

bool MbReparamCurve::HasLength(double& length) const {
    // Set before the basis is asked, so a curve without basis reports 0 together with false.
    length = 0.0;
    return basis_ && basis_->HasLength(length);
}

double MbReparamCurve::CalculateMetricLength() const {
    return basis_ ? basis_->CalculateMetricLength() : 0.0;
}

double MbReparamCurve::GetMetricLength() const { return basis_ ? basis_->GetMetricLength() : 0.0; }

void MbReparamCurve::Refresh() {
    if (basis_) basis_->Refresh();
}

void MbReparamCurve::Inverse() {
    if (basis_) basis_->Inverse();
}

int MbReparamCurve::PointRelative(const MbCartPoint& p) const {
    return basis_ ? basis_->PointRelative(p) : 0;
}

bool MbReparamCurve::GetMiddlePoint(MbCartPoint& p) const { return basis_ && basis_->GetMiddlePoint(p); }

bool MbReparamCurve::GetCentre(MbCartPoint& p) const { return basis_ && basis_->GetCentre(p); }

bool MbReparamCurve::Scale(double sx, double sy, double& factor) {
    // If the basis stretches its range from 0..10 to 0..20 with factor 2, k goes from 5 to 10 and
    // the own length stays 20 / 10 = 2. The tests on factor keep k positive and finite, which
    // every division by k relies on.
    if (basis_ && basis_->Scale(sx, sy, factor) && factor > 0.0 && std::isfinite(factor)) k_ *= factor;
    return false;
}

// --- mapped parameters ---------------------------------------------------------------

double MbReparamCurve::CalculateLengthT1T2(double t1, double t2, double eps) const {
    // Only the bounds are parameters. The length is metric and goes back unscaled.
    return basis_ ? basis_->CalculateLengthT1T2(ToBasis(t1), ToBasis(t2), eps) : 0.0;
}

double MbReparamCurve::Step(double t, double sag) const {
    // A step is a difference of parameters, so only k applies, not t0 or the basis start: 10 basis
    // units at k = 5 are 2 own units. DeviationStep works alike.
    return basis_ ? basis_->Step(ToBasis(t), sag) / k_ : MbCurve2D::Step(t, sag);
}

double MbReparamCurve::DeviationStep(double t, double angle) const {
    return basis_ ? basis_->DeviationStep(ToBasis(t), angle) / k_ : MbCurve2D::DeviationStep(t, angle);
}

bool MbReparamCurve::GetBreakInfo(MbBreakInfo& info) const {
    if (!basis_ || !basis_->GetBreakInfo(info)) return false;
    // Break positions take the full map, while the period is a length in parameter and is only
    // divided by k.
    for (double& u : info.params) u = FromBasis(u);
    if (info.closed) info.period /= k_;
    return true;
}

namespace {

// A new reparametrised curve over a curve just made. Over a reparametrised
// one it takes that one's basis instead, so the curve made is let go here
// unless the result holds it.
MbCurve2D* Reparametrised(MbCurve2D* made, double t1, double t2) {
    if (!made) return nullptr;
    // This temporary reference keeps the made curve alive while the constructor decides whether to
    // hold it or its inner basis.
    made->AddRef();
    MbCurve2D* result = new MbReparamCurve(*made, t1, t2);
    made->Release();
    return result;
}

} // namespace

MbCurve2D* MbReparamCurve::Trimmed(double t1, double t2, int sense) const {
    if (!basis_) return nullptr;
    // The trimmed curve starts at 0 rather than at t1 and runs over the own length |t2 - t1|.
    return Reparametrised(basis_->Trimmed(ToBasis(t1), ToBasis(t2), sense), 0.0, std::fabs(t2 - t1));
}

MbCurve2D* MbReparamCurve::Offset(double d) const {
    if (!basis_) return nullptr;
    // The offset is presented over this curve's own range, with k worked out anew from the range
    // of the offset basis.
    return Reparametrised(basis_->Offset(d), GetTMin(), GetTMax());
}

int MbReparamCurve::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    // Cleared before anything else, so the caller does not see a stale pointer when there is no
    // basis.
    part2 = nullptr;
    return basis_ ? basis_->DeletePart(ToBasis(t1), ToBasis(t2), part2) : 0;
}

int MbReparamCurve::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    return basis_ ? basis_->TrimmPart(ToBasis(t1), ToBasis(t2), part2) : 0;
}

double MbReparamCurve::PointProjection(const MbCartPoint& p) const {
    return basis_ ? FromBasis(basis_->PointProjection(p)) : t0_;
}

void MbReparamCurve::PerpendicularPoint(const MbCartPoint& p, SArray<double>& params) const {
    if (!basis_) return;
    // The basis appends to the caller's array, so the count before the call marks where mapping
    // has to begin. The two intersections below do the same.
    const uint32_t first = params.Count();
    basis_->PerpendicularPoint(p, params);
    MapBack(params, first);
}

void MbReparamCurve::IntersectHorizontal(double y, SArray<double>& params) const {
    if (!basis_) return;
    const uint32_t first = params.Count();
    basis_->IntersectHorizontal(y, params);
    MapBack(params, first);
}

void MbReparamCurve::IntersectVertical(double x, SArray<double>& params) const {
    if (!basis_) return;
    const uint32_t first = params.Count();
    basis_->IntersectVertical(x, params);
    MapBack(params, first);
}

void MbReparamCurve::SelfIntersect(SArray<MbCrossPoint>& points) const {
    if (!basis_) return;
    const uint32_t first = points.Count();
    basis_->SelfIntersect(points);
    // A crossing carries two parameters, one for each pass of the curve, and both need mapping.
    for (uint32_t i = first; i < points.Count(); ++i) {
        points[i].t1 = FromBasis(points[i].t1);
        points[i].t2 = FromBasis(points[i].t2);
    }
}

void MbReparamCurve::OffsetCuspPoint(SArray<double>& params, double d) const {
    if (!basis_) return;
    // The basis's cusps on their own: its search sorts the array it is given.
    SArray<double> cusps(0, 4);
    basis_->OffsetCuspPoint(cusps, d);
    const uint32_t first = params.Count();
    for (double t : cusps) params.Add(t);
    MapBack(params, first);
}

// The length is metric and goes in unscaled. t is written back even when the basis answers false.
bool MbReparamCurve::DistanceAlong(double& t, double len, int sense) const {
    return basis_ &&
           AtBasis(t, [&](const MbCurve2D& c, double& u) { return c.DistanceAlong(u, len, sense); });
}

bool MbReparamCurve::IsSame(const MbCurve2D& other) const {
    // The type must match before the cast below. Two curves that both lack a basis do not count as
    // the same.
    if (other.IsA() != IsA()) return false;
    const auto& o = static_cast<const MbReparamCurve&>(other);
    return basis_ && o.basis_ && basis_->IsSame(*o.basis_) && std::fabs(t0_ - o.t0_) < Math::paramEpsilon &&
           std::fabs(k_ - o.k_) < Math::paramEpsilon;
}

// --- stream ------------------------------------------------------------------------

void MbReparamCurve::Read(reader& in, MbReparamCurve* curve) {
    MbCurve2D::Read(in, curve);
    // Without a usable basis the curve stays without one (degenerate).
    MbCurve2D* basis = ReadBasisPointer(in, curve);
    double t0 = 0.0, k = 1.0;
    in >> t0 >> k;
    // Every map divides by k: a k that is not finite and positive, or a start
    // that is not finite, cannot have been written by a sound curve.
    if (!(k > 0.0) || !std::isfinite(k) || !std::isfinite(t0)) {
        // Only a stream still in order is marked, so an earlier error is not overwritten. The
        // default map then keeps later divisions by k valid.
        if (in.good()) in.setState(iobuf::kBadFormat);
        t0 = 0.0;
        k = 1.0;
    }
    curve->t0_ = t0;
    curve->k_ = k;
    // SetBasis takes this curve's own reference and releases a basis the curve may have held
    // already.
    curve->SetBasis(basis);
}

void MbReparamCurve::Write(writer& out, const MbReparamCurve* curve) {
    MbCurve2D::Write(out, curve);
    // A use count above 1 means someone besides this curve holds the basis. The flag is brought up
    // to date before the pointer is written.
    if (curve->basis_) curve->basis_->shared = curve->basis_->GetUseCount() > 1;
    out.writeObjectPointer(curve->basis_);
    out << curve->t0_ << curve->k_;
}
