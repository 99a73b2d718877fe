#include "geometry/curves/offset_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "geometry/curves/break_info.h"
#include "geometry/curves/curve_algorithms.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbOffsetCurve);

namespace {

// The signed curvature k of the basis and its parameter derivative k', s
// the length of v.
void CurvatureAndDerivative(const MbVector& v, const MbVector& a, const MbVector& w, double s, double& k,
                            double& dk) {
    const double s2 = s * s, s3 = s2 * s;
    k = v.Cross(a) / s3;
    dk = (s2 * v.Cross(w) - 3.0 * v.Cross(a) * v.Dot(a)) / (s3 * s2);
}

// Whether following the bases from c (GetBasisCurve) leads to self.
bool BasisLeadsTo(const MbCurve2D* c, const MbCurve2D* self) {
    for (int depth = 0; depth <= 256; ++depth) {
        if (c == self) return true;
        const MbCurve2D* next = &c->GetBasisCurve();
        if (next == c) return false;
        c = next;
    }
    return true; // deeper than any sound record
}

} // namespace

bool CurveBeingRead(const MbCurve2D* curve) {
    for (const CurveReadGuard* g = CurveReadGuard::Innermost(); g; g = g->Outer())
        if (g->curve_ == curve) return true;
    return false;
}

MbCurve2D* ReadBasisPointer(reader& in, const MbCurve2D* self) {
    const CurveReadGuard guard(self);
    MbCurve2D* basis = in.readPointer<MbCurve2D>();
    if (basis && (CurveBeingRead(basis) || BasisLeadsTo(basis, self))) {
        basis = nullptr;
        in.setState(iobuf::kBadFormat);
    } else if (!basis && in.good()) {
        in.setState(iobuf::kBadFormat);
    }
    return basis;
}

namespace {

// Where the basis moves slower than LengthEps (v s long) the offset takes
// the basis's derivatives for its own, turned where it runs against its
// basis: 1 - d k < 0, told without dividing by s. Beside a cusp of the
// basis its curvature grows without bound and the offset runs against it
// on both sides; the basis's derivatives as they are would turn the offset
// back and forth where s passes LengthEps, and an offset built on it would
// jump there (where it does not), out of sight of the searches that cut
// their pieces at the cusps. A cross product within the rounding of its
// terms tells no side (a basis that stands still, or a straight one): there
// the basis's sense is kept.
double SenseBelowLengthEps(double d, const MbVector& v, const MbVector& a, double s) {
    const double cross = v.Cross(a), rounding = 16.0 * std::numeric_limits<double>::epsilon() * s;
    if (!(cross * cross > rounding * rounding * a.Length2())) return 1.0;
    return s * s * s - d * cross < 0.0 ? -1.0 : 1.0;
}

// OffsetFirstDerOfSpeed where s is above LengthEps.
MbVector OffsetFirstDerMoving(double d, const MbVector& v, const MbVector& a, double s) {
    const double k = v.Cross(a) / (s * s * s);
    return v * (1.0 - d * k);
}

// The derivatives of an offset from those of its basis whose first, v, is s
// long: one evaluation of an offset takes the length once for its point and
// every derivative (over huge or tiny coordinates it is a hypot).
MbVector OffsetFirstDerOfSpeed(double d, const MbVector& v, const MbVector& a, double s) {
    if (s <= Math::LengthEps) return v * SenseBelowLengthEps(d, v, a, s);
    return OffsetFirstDerMoving(d, v, a, s);
}

// OffsetSecondDer and OffsetThirdDer into second and third where they are
// asked for, the curvature and its derivative taken once for both.
void OffsetHigherDers(double d, const MbVector& v, const MbVector& a, const MbVector& w, double s,
                      MbVector* second, MbVector* third) {
    if (v.Length2() <= Math::LengthEps * Math::LengthEps) {
        const double sense = SenseBelowLengthEps(d, v, a, s);
        if (second) *second = a * sense;
        if (third) *third = w * sense;
        return;
    }
    double k, dk;
    CurvatureAndDerivative(v, a, w, s, k, dk);
    if (second) *second = a * (1.0 - d * k) - v * (d * dk);
    if (third) *third = w * (1.0 - d * k) - a * (2.0 * d * dk);
}

} // namespace

MbVector OffsetFirstDer(double d, const MbVector& v, const MbVector& a) {
    return OffsetFirstDerOfSpeed(d, v, a, v.Length());
}

MbVector OffsetSecondDer(double d, const MbVector& v, const MbVector& a, const MbVector& w) {
    MbVector second;
    OffsetHigherDers(d, v, a, w, v.Length(), &second, nullptr);
    return second;
}

MbVector OffsetThirdDer(double d, const MbVector& v, const MbVector& a, const MbVector& w) {
    MbVector third;
    OffsetHigherDers(d, v, a, w, v.Length(), nullptr, &third);
    return third;
}

void OffsetMovingDers(double d, const MbVector& v, const MbVector& a, const MbVector& w, MbVector& first,
                      MbVector* second) {
    const double s = v.Length();
    if (s > Math::LengthEps || !(s > 0.0)) {
        first = OffsetFirstDer(d, v, a);
        if (second) *second = OffsetSecondDer(d, v, a, w);
        return;
    }
    // With the unit tangent u = v / s: k = (u x a) / s^2, and the offset's
    // derivative v (1 - d k) = v - u d (u x a) / s, its second
    // a (1 - d k) - v d k' with v k' = u ((u x w) - 3 (u x a) (u . a) / s) / s.
    const MbVector u = v * (1.0 / s);
    const double ua = u.Cross(a), sweep = d * ua / s;
    const MbVector moving = v - u * sweep;
    const MbVector bent = second ? a * (1.0 - sweep / s) - u * (d * (u.Cross(w) - 3.0 * ua * u.Dot(a) / s) / s)
                                 : MbVector();
    if (!std::isfinite(moving.x) || !std::isfinite(moving.y) ||
        (second && (!std::isfinite(bent.x) || !std::isfinite(bent.y)))) {
        first = OffsetFirstDer(d, v, a);
        if (second) *second = OffsetSecondDer(d, v, a, w);
        return;
    }
    first = moving;
    if (second) *second = bent;
}

// --- the root offset ---------------------------------------------------------

MbCurve2D* MbCurve2D::Offset(double d) const { return new MbOffsetCurve(*this, d); }

// --- construction ------------------------------------------------------------

MbOffsetCurve::MbOffsetCurve(MbCurve2D* c, double d, bool same) : distance_(d) {
    MbCurve2D* basis = c;
    if (c && c->IsA() == ct_OffsetCurve) {
        const auto* offset = static_cast<const MbOffsetCurve*>(c);
        basis = offset->basis_;
        distance_ += offset->distance_;
    }
    if (basis && !same) basis = basis->Duplicate();
    SetBasis(basis);
    // A handed-over offset curve gave its basis and distance; nobody else
    // holding it, it goes now (an AddRef and Release pair destroys a new one).
    if (same && c && basis_ != c) {
        c->AddRef();
        c->Release();
    }
}

MbOffsetCurve::MbOffsetCurve(const MbCurve2D& c, double d)
    : MbOffsetCurve(const_cast<MbCurve2D*>(&c), d, false) {}

MbOffsetCurve::MbOffsetCurve(const MbOffsetCurve& other)
    : MbCurve2D(),
      distance_(other.distance_),
      metricLength_(other.metricLength_),
      gabarit_(other.gabarit_),
      lengths_(other.lengths_),
      turns_(other.turns_) {
    if (other.basis_) SetBasis(other.basis_->Duplicate());
}

MbOffsetCurve::~MbOffsetCurve() { SetBasis(nullptr); }

void MbOffsetCurve::SetBasis(MbCurve2D* basis) {
    if (basis) basis->AddRef();
    if (basis_) basis_->Release();
    basis_ = basis;
}

MbCurve2D* MbOffsetCurve::WrapPiece(MbCurve2D* piece) const {
    return piece ? new MbOffsetCurve(piece, distance_, true) : nullptr;
}

// --- evaluation ----------------------------------------------------------------

// Every evaluation takes the basis's point and derivatives in one call, one
// order more than asked (the offset's k-th derivative needs the basis's
// (k + 1)-th; the third takes the basis's third as its fourth): an offset of
// a contour of offsets evaluates each level once.
void MbOffsetCurve::Explore(double& t, int order, MbCartPoint& p, MbVector* ders) const {
    order = std::clamp(order, 0, 3);
    if (!basis_) {
        p = MbCartPoint();
        for (int i = 0; i < order; ++i) ders[i] = MbVector();
        return;
    }
    CountEvaluationLevel();
    MbVector b[3];
    basis_->Explore(t, std::min(order + 1, 3), p, b);
    const MbVector &d1 = b[0], &d2 = b[1], &d3 = b[2];
    const double len = d1.Length();
    if (len != 0.0) p += MbVector(-d1.y, d1.x) * (distance_ / len);
    if (order == 0) return;
    if (len <= Math::LengthEps) {
        // The basis's derivatives, in the offset's sense, the sense told once.
        const double sense = SenseBelowLengthEps(distance_, d1, d2, len);
        for (int i = 0; i < order; ++i) ders[i] = b[i] * sense;
        return;
    }
    ders[0] = OffsetFirstDerMoving(distance_, d1, d2, len);
    if (order >= 2) OffsetHigherDers(distance_, d1, d2, d3, len, &ders[1], order >= 3 ? &ders[2] : nullptr);
}

void MbOffsetCurve::PointOn(double& t, MbCartPoint& p) const { Explore(t, 0, p, nullptr); }

void MbOffsetCurve::FirstDer(double& t, MbVector& v) const {
    MbCartPoint p;
    Explore(t, 1, p, &v);
}

void MbOffsetCurve::SecondDer(double& t, MbVector& v) const {
    MbCartPoint p;
    MbVector d[2];
    Explore(t, 2, p, d);
    v = d[1];
}

void MbOffsetCurve::ThirdDer(double& t, MbVector& v) const {
    MbCartPoint p;
    MbVector d[3];
    Explore(t, 3, p, d);
    v = d[2];
}

// --- shape changes -------------------------------------------------------------

void MbOffsetCurve::Transform(const MbMatrix& m) {
    if (basis_) basis_->Transform(m);
    // The image of the unit x axis gives the scale; a mirror swaps the sides.
    distance_ *= std::hypot(m.El(0, 0), m.El(0, 1));
    if (m.IsLeft()) distance_ = -distance_;
    Refresh();
}

void MbOffsetCurve::Move(const MbVector& v) {
    if (basis_) basis_->Move(v);
    if (!gabarit_.IsEmpty()) gabarit_.Move(v);
    smooth_.reset(); // the moved curve's tangents may round otherwise
    // The lengths hold, but the sums of a finer table are taken afresh: the
    // speeds of the moved curve may round otherwise.
    if (lengths_ && lengths_->sums) {
        auto kept = std::make_shared<CurveLengths>(*lengths_);
        kept->sums.reset();
        lengths_ = std::move(kept);
    }
}

bool MbOffsetCurve::Scale(double sx, double sy, double& factor) {
    const bool stretched = basis_ && basis_->Scale(sx, sy, factor);
    distance_ *= sx;
    Refresh();
    return stretched;
}

void MbOffsetCurve::Inverse() {
    // The basis runs the other way, so its left is the old right: the offset
    // stays where it was.
    if (basis_) basis_->Inverse();
    distance_ = -distance_;
    lengths_.reset(); // the parameter runs the other way
    turns_.reset();
    smooth_.reset();
}

void MbOffsetCurve::Refresh() {
    if (basis_) basis_->Refresh();
    metricLength_ = -1.0;
    gabarit_.SetEmpty();
    lengths_.reset();
    turns_.reset();
    smooth_.reset();
}

// --- caches ----------------------------------------------------------------------

void MbOffsetCurve::AddYourGabaritTo(MbRect& r) const {
    if (gabarit_.IsEmpty()) CalculateGabarit(gabarit_);
    if (!gabarit_.IsEmpty()) r.Include(gabarit_);
}

void MbOffsetCurve::CalculateGabarit(MbRect& rect) const {
    MbCurve2D::CalculateGabarit(rect);
    if (!basis_ || IsDegenerate()) return;
    // Its cusps as found once and kept (TurnCuts), not searched again.
    SArray<double> params(0, 8);
    for (double t : *TurnCuts()) params.Add(t);
    basis_->Isoclinal(MbVector(1.0, 0.0), params);
    basis_->Isoclinal(MbVector(0.0, 1.0), params);
    const double tmin = GetTMin(), tmax = GetTMax();
    for (double t : params) {
        if (!(t >= tmin && t <= tmax)) continue;
        MbCartPoint p;
        _PointOn(t, p);
        rect.Include(p);
    }
}

bool MbOffsetCurve::HasLength(double& length) const {
    length = GetMetricLength();
    return true;
}

double MbOffsetCurve::GetMetricLength() const {
    if (metricLength_ < 0.0) metricLength_ = CalculateMetricLength();
    return metricLength_;
}

std::shared_ptr<const CurveLengths> MbOffsetCurve::Lengths(double eps) const {
    if (!lengths_ || !CurveLengthsServe(*lengths_, eps))
        lengths_ = std::make_shared<const CurveLengths>(
            MeasureKeptCurveLengths(*this, GetTMin(), GetTMax(), eps, lengths_.get()));
    return lengths_; // held by the caller while a later call may refine it
}

double MbOffsetCurve::CalculateLengthT1T2(double t1, double t2, double eps) const {
    if (t1 > t2) std::swap(t1, t2);
    if (basis_ && t1 >= GetTMin() && t2 <= GetTMax()) return CurveLengthT1T2(*this, t1, t2, eps, *Lengths(eps));
    return MbCurve2D::CalculateLengthT1T2(t1, t2, eps);
}

bool MbOffsetCurve::DistanceAlong(double& t, double len, int sense) const {
    // A walk from outside an open curve goes by steps, not by the pieces.
    if (!basis_ || len == 0.0 || !std::isfinite(len) || !std::isfinite(t) ||
        (!IsClosed() && (t < GetTMin() || t > GetTMax())))
        return MbCurve2D::DistanceAlong(t, len, sense);
    const std::shared_ptr<const CurveLengths> table = Lengths(0.0);
    return CurveDistanceAlong(*this, t, len, sense, table.get());
}

// --- the rest of the protocol ------------------------------------------------------

bool MbOffsetCurve::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != ct_OffsetCurve) return false;
    const auto& o = static_cast<const MbOffsetCurve&>(other);
    return basis_ && o.basis_ && basis_->IsSame(*o.basis_) &&
           std::fabs(distance_ - o.distance_) < Math::LengthEps;
}

MbCurve2D* MbOffsetCurve::Offset(double d) const {
    return basis_ ? new MbOffsetCurve(*basis_, distance_ + d) : nullptr;
}

double MbOffsetCurve::DeviationStep(double t, double angle) const {
    return basis_ ? basis_->DeviationStep(t, angle) : MbCurve2D::DeviationStep(t, angle);
}

bool MbOffsetCurve::GetBreakInfo(MbBreakInfo& info) const { return basis_ && basis_->GetBreakInfo(info); }

namespace {

// A search of the offset, its pieces bounded by its basis's: by the basis's
// hulls between its cuts where it has them (an offset without a basis has
// no bound).
template <class Search>
double BoundedByBasis(const MbCurve2D* basis, double distance, Search search) {
    if (!basis) return search(nullptr, nullptr);
    const std::unique_ptr<PieceHulls> hulls = MakePieceHulls(*basis);
    const NearestBound bound{basis, distance, hulls.get()};
    return search(hulls ? &hulls->Cuts() : nullptr, &bound);
}

} // namespace

double MbOffsetCurve::PointProjection(const MbCartPoint& p) const {
    return BoundedByBasis(basis_, distance_, [&](const std::vector<double>* cuts, const NearestBound* bound) {
        return CurveProjection(*this, p, cuts, bound);
    });
}

double MbOffsetCurve::DistanceToPoint(const MbCartPoint& p) const { return DistanceToPointBelow(p, 0.0); }

double MbOffsetCurve::DistanceToPointBelow(const MbCartPoint& p, double enough) const {
    return BoundedByBasis(basis_, distance_, [&](const std::vector<double>* cuts, const NearestBound* bound) {
        return CurveDistanceBelow(*this, p, cuts, bound, enough);
    });
}

double MbOffsetCurve::StretchDistanceBelow(const MbCartPoint& p, double a, double b, double enough) const {
    return BoundedByBasis(basis_, distance_, [&](const std::vector<double>* cuts, const NearestBound* bound) {
        return CurveStretchDistanceBelow(*this, p, a, b, cuts, bound, enough);
    });
}

MbCurve2D* MbOffsetCurve::Trimmed(double t1, double t2, int sense) const {
    if (!basis_) return nullptr;
    MbCurve2D* piece = basis_->Trimmed(t1, t2, sense);
    // A reversed piece has its left on the other side: the sign follows.
    return piece ? new MbOffsetCurve(piece, sense * distance_, true) : nullptr;
}

int MbOffsetCurve::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    if (!basis_) return 0;
    const int result = basis_->DeletePart(t1, t2, part2);
    part2 = WrapPiece(part2);
    Refresh();
    return result;
}

int MbOffsetCurve::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    if (!basis_) return 0;
    const int result = basis_->TrimmPart(t1, t2, part2);
    part2 = WrapPiece(part2);
    Refresh();
    return result;
}

void OffsetOfOffsetCusps(const MbCurve2D& basis, double distance, double d, SArray<double>& params) {
    if (d == 0.0) {
        basis.OffsetCuspPoint(params, distance);
        return;
    }
    for (const double s : {1.0, -1.0}) {
        const double along = distance + s * d;
        if (d * along > 0.0) basis.OffsetCuspPoint(params, along);
    }
}

void MbOffsetCurve::OffsetCuspPoint(SArray<double>& params, double d) const {
    if (basis_) OffsetOfOffsetCusps(*basis_, distance_, d, params);
}

// The basis is searched, not the offset: every evaluation of an offset over
// contours of offsets nested deep passes through all their levels, and where
// the levels' derivatives are rounding noise the offset's own search
// brackets a root every few probes.
void MbOffsetCurve::Isoclinal(const MbVector& v, SArray<double>& params) const {
    if (!basis_ || !std::isfinite(v.x) || !std::isfinite(v.y)) return;
    SArray<double> found(0, 8);
    PieceIsoclinal(*basis_, v, found);
    UniqueParams unique(params);
    for (double t : found) unique.Add(t);
    for (double t : *TurnCuts()) unique.Add(t);
}

std::shared_ptr<const std::vector<double>> MbOffsetCurve::WholeSmoothNodes(double angle) const {
    if (!smooth_ || smoothAngle_ != angle) {
        smooth_ = std::make_shared<const std::vector<double>>(MeasureCurveSmoothNodes(*this, GetTMin(), GetTMax(), angle));
        smoothAngle_ = angle;
    }
    return smooth_; // held by the caller while the curve may change meanwhile
}

std::vector<double> MbOffsetCurve::GetSmoothNodes(double t1, double t2, double angle) const {
    if (t1 == GetTMin() && t2 == GetTMax()) return *WholeSmoothNodes(angle);
    return MbCurve2D::GetSmoothNodes(t1, t2, angle);
}

std::shared_ptr<const std::vector<double>> MbOffsetCurve::TurnCuts() const {
    if (!turns_) {
        auto cuts = std::make_shared<std::vector<double>>();
        if (basis_) {
            *cuts = CurveTurnCuts(*basis_);
            SArray<double> cusps(0, 8);
            OffsetCuspPoint(cusps, 0.0);
            const double tmin = GetTMin(), tmax = GetTMax();
            for (double t : cusps)
                if (t > tmin && t < tmax) cuts->push_back(t);
            std::sort(cuts->begin(), cuts->end());
            cuts->erase(std::unique(cuts->begin(), cuts->end()), cuts->end());
        }
        turns_ = std::move(cuts);
    }
    return turns_; // held by the caller while the curve may change meanwhile
}

// --- stream ------------------------------------------------------------------------

void MbOffsetCurve::Read(reader& in, MbOffsetCurve* curve) {
    MbCurve2D::Read(in, curve);
    // Without a usable basis the curve stays without one (degenerate).
    MbCurve2D* basis = ReadBasisPointer(in, curve);
    in >> curve->distance_;
    if (!std::isfinite(curve->distance_)) curve->distance_ = 0.0;
    curve->SetBasis(basis);
    if (basis) curve->Refresh();
}

void MbOffsetCurve::Write(writer& out, const MbOffsetCurve* curve) {
    MbCurve2D::Write(out, curve);
    if (curve->basis_) curve->basis_->shared = curve->basis_->GetUseCount() > 1;
    out.writeObjectPointer(curve->basis_);
    out << curve->distance_;
}
