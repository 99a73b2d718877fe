/*
 * Evaluates a curve running at a signed distance from a reference-counted basis, over a parameter
 * range stored as shifts from the basis's ends. The public queries bring the parameter into range
 * with ExtendedParam; the underscore methods then take the basis's point or derivatives and
 * correct them for the distance. Cuts are split: the basis handles what lies within its own ends,
 * while shifts or line segments account for the extensions. Transforms and cuts finish by reading
 * the basis range again and calling Refresh, which drops the length and box that are otherwise
 * computed on demand and kept.
 */
#include "geometry/curves/offset_extended_curve.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/curves/break_info.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbOffsetExtendedCurve);

namespace {

// Step cap of DistanceAlong.
constexpr int kMaxAlongSteps = 1000;

// The basis of a curve given to a constructor, and the distance it adds:
// offset curves of either kind give their basis and distance.
MbCurve2D* Unwrap(const MbCurve2D& c, double& d) {
    // The const is cast away because the constructors may either copy the curve or hold this very
    // object, and holding it changes its reference count.
    auto* curve = const_cast<MbCurve2D*>(&c);
    if (c.IsA() == ct_OffsetCurve) {
        const auto& offset = static_cast<const MbOffsetCurve&>(c);
        d += offset.GetDistance();
        return const_cast<MbCurve2D*>(offset.GetBasis());
    }
    if (c.IsA() == ct_OffsetExtendedCurve) {
        const auto& offset = static_cast<const MbOffsetExtendedCurve&>(c);
        // Distances add up: an offset at 2 wrapped again at 3 becomes one curve at 5 over the
        // inner basis. Shifts of the given curve are not carried over.
        d += offset.GetDistance();
        return const_cast<MbCurve2D*>(offset.GetBasis());
    }
    return curve;
}

// A new curve nobody holds, given back.
void Discard(MbCurve2D* curve) {
    if (curve) {
        // Taking and dropping one reference destroys a curve whose count was zero, whereas a curve
        // held elsewhere survives.
        curve->AddRef();
        curve->Release();
    }
}

} // namespace

// --- construction ------------------------------------------------------------

MbOffsetExtendedCurve::MbOffsetExtendedCurve(const MbCurve2D& c, double d, double t1, double t2, bool same) {
    // Unwrap also adds to d, so it has to run before Init stores the distance.
    MbCurve2D* basis = Unwrap(c, d);
    // With same set, the basis object is shared, and later edits through either holder show in
    // both.
    if (basis && !same) basis = basis->Duplicate();
    SetBasis(basis);
    Init(d, t1, t2);
}

MbOffsetExtendedCurve::MbOffsetExtendedCurve(const MbCurve2D& c, double d, bool same) {
    MbCurve2D* basis = Unwrap(c, d);
    if (basis && !same) basis = basis->Duplicate();
    SetBasis(basis);
    // Passing the basis's own range gives zero shifts. Without a basis the range 0..0 counts as
    // empty and Init leaves the shifts at zero.
    Init(d, basis ? basis->GetTMin() : 0.0, basis ? basis->GetTMax() : 0.0);
}

// The copy owns a duplicate of the basis, so editing one curve leaves the other alone. The cached
// length and box are copied too, since they describe the same shape.
MbOffsetExtendedCurve::MbOffsetExtendedCurve(const MbOffsetExtendedCurve& other)
    : MbCurve2D(), distance_(other.distance_), startShift_(other.startShift_), endShift_(other.endShift_),
      basisStart_(other.basisStart_), basisEnd_(other.basisEnd_), basisClosed_(other.basisClosed_),
      metricLength_(other.metricLength_), gabarit_(other.gabarit_) {
    if (other.basis_) SetBasis(other.basis_->Duplicate());
}

// Gives up the one reference held on the basis; the basis itself lives on if others hold it.
MbOffsetExtendedCurve::~MbOffsetExtendedCurve() { SetBasis(nullptr); }

// The new basis gains its reference before the old one is released, so passing the basis already
// held cannot destroy it midway. Null just drops the current one.
void MbOffsetExtendedCurve::SetBasis(MbCurve2D* basis) {
    if (basis) basis->AddRef();
    if (basis_) basis_->Release();
    basis_ = basis;
}

// The copied range is what GetTMin, GetTMax and the shifts are measured from. It must be read
// again once the basis changes its range, or the ends of this curve drift.
void MbOffsetExtendedCurve::ReadBasisRange() {
    if (!basis_) return;
    basisStart_ = basis_->GetTMin();
    basisEnd_ = basis_->GetTMax();
    basisClosed_ = basis_->IsClosed();
}

void MbOffsetExtendedCurve::Init(double d, double t1, double t2) {
    distance_ = d;
    startShift_ = endShift_ = 0.0;
    // The range has to be known before the two-argument Init, which measures the shifts against
    // it.
    ReadBasisRange();
    metricLength_ = -1.0;
    gabarit_.SetEmpty();
    Init(t1, t2);
}

void MbOffsetExtendedCurve::Init(double t1, double t2) {
    // Written as a negated comparison because any comparison with NaN is false, so a NaN bound
    // leaves the shifts untouched.
    if (!(std::fabs(t1 - t2) >= Math::paramRegion)) // NaN included
        return;
    const double lo = std::min(t1, t2), hi = std::max(t1, t2);
    // Over a basis 0..10, the arguments 12 and -1 give lo = -1 and hi = 12, hence a start shift of
    // -1 and an end shift of 2. Differences within paramRegion are ignored so that rounding makes
    // no tiny extensions.
    if (std::fabs(lo - basisStart_) > Math::paramRegion) startShift_ = lo - basisStart_;
    if (std::fabs(hi - basisEnd_) > Math::paramRegion) endShift_ = hi - basisEnd_;
}

// The result is judged against the basis's ends, while the clamp uses this curve's range. With an
// open basis 0..10 and a start shift of -2, t = -1 stays and gives -1, and t = -5 becomes -2 and
// also gives -1. With a start shift of 2, t = 1 becomes 2 and gives 0.
int MbOffsetExtendedCurve::ExtendedParam(double& t) const {
    const double tmin = GetTMin(), tmax = GetTMax();
    if (IsClosed()) {
        FoldParameter(t, tmin, tmax, tmax - tmin);
        return 0;
    }
    int result = 0;
    if (!basisClosed_) {
        if (t < basisStart_)
            result = -1;
        else if (t > basisEnd_)
            result = 1;
    }
    if (t < tmin)
        t = tmin;
    else if (t > tmax)
        t = tmax;
    return result;
}

void MbOffsetExtendedCurve::SetBasisCurve(MbCurve2D& c) {
    // Setting the same basis again returns at once, without reading its range or clearing the
    // caches.
    if (&c == basis_) return;
    SetBasis(&c);
    // The shifts are kept and from here on count from the new basis's ends.
    ReadBasisRange();
    Refresh();
}

void MbOffsetExtendedCurve::SetDistance(double d) {
    distance_ = d;
    // Length and box both depend on the distance, so the cached values must go.
    Refresh();
}

MbCartPoint MbOffsetExtendedCurve::GetLimitPoint(int end) const {
    MbCartPoint p;
    GetLimitPoint(end, p);
    return p;
}

void MbOffsetExtendedCurve::GetLimitPoint(int end, MbCartPoint& p) const {
    // A variable is needed because PointOn takes the parameter by reference and may adjust it.
    double t = end <= 1 ? GetTMin() : GetTMax();
    PointOn(t, p);
}

// --- evaluation ----------------------------------------------------------------

void MbOffsetExtendedCurve::PointOn(double& t, MbCartPoint& p) const {
    // The caller's t is overwritten with the folded or clamped value, here and in the derivative
    // queries below.
    ExtendedParam(t);
    _PointOn(t, p);
}

void MbOffsetExtendedCurve::FirstDer(double& t, MbVector& v) const {
    ExtendedParam(t);
    _FirstDer(t, v);
}

void MbOffsetExtendedCurve::SecondDer(double& t, MbVector& v) const {
    ExtendedParam(t);
    _SecondDer(t, v);
}

void MbOffsetExtendedCurve::ThirdDer(double& t, MbVector& v) const {
    ExtendedParam(t);
    _ThirdDer(t, v);
}

// Takes t as it is, so callers can reach past the range. Without a basis the point is a default
// one.
void MbOffsetExtendedCurve::_PointOn(double t, MbCartPoint& p) const {
    if (!basis_) {
        p = MbCartPoint();
        return;
    }
    basis_->_PointOn(t, p);
    if (distance_ == 0.0) return;
    MbVector v;
    basis_->_FirstDer(t, v);
    const double len = v.Length();
    // The normal is the unit tangent turned left: a tangent (2, 0) with distance 1 adds (0, 2) *
    // 1/2 = (0, 1). A negative distance goes to the right. A zero tangent has no normal, so the
    // point stays on the basis.
    if (len != 0.0) p += MbVector(-v.y, v.x) * (distance_ / len);
}

void MbOffsetExtendedCurve::_FirstDer(double t, MbVector& v) const {
    v = MbVector();
    if (!basis_) return;
    basis_->_FirstDer(t, v);
    // The correction divides by the tangent's length in effect, so for a vanishing tangent the
    // basis's own derivative is returned.
    if (distance_ == 0.0 || v.Length() <= Math::LengthEps) return;
    MbVector a;
    basis_->_SecondDer(t, a);
    // The turning of the normal depends on the second derivative of the basis, which is why one
    // order more than the result is fetched.
    v = OffsetFirstDer(distance_, v, a);
}

void MbOffsetExtendedCurve::_SecondDer(double t, MbVector& v) const {
    v = MbVector();
    if (!basis_) return;
    MbVector d1, d3;
    // v first holds the basis's second derivative and serves as an input below, so it may be
    // replaced only by the final result.
    basis_->_SecondDer(t, v);
    if (distance_ == 0.0) return;
    basis_->_FirstDer(t, d1);
    if (d1.Length() <= Math::LengthEps) return;
    basis_->_ThirdDer(t, d3);
    v = OffsetSecondDer(distance_, d1, v, d3);
}

void MbOffsetExtendedCurve::_ThirdDer(double t, MbVector& v) const {
    v = MbVector();
    if (!basis_) return;
    MbVector d1, d2;
    // As in _SecondDer, v carries the basis's derivative into the formula and the result out of
    // it.
    basis_->_ThirdDer(t, v);
    if (distance_ == 0.0) return;
    basis_->_FirstDer(t, d1);
    if (d1.Length() <= Math::LengthEps) return;
    basis_->_SecondDer(t, d2);
    v = OffsetThirdDer(distance_, d1, d2, v);
}

double MbOffsetExtendedCurve::Curvature(double& t) const {
    ExtendedParam(t);
    if (!basis_) return 0.0;
    double u = t; // the basis would clamp it to its own range
    const double k = basis_->Curvature(u);
    // A straight spot stays straight at any distance, and a negligible distance changes nothing;
    // returning early also avoids dividing by a zero k.
    if (std::fabs(k) <= Math::LengthEps || std::fabs(distance_) <= Math::LengthEps) return k;
    // The radius at the offset is the basis's radius less the distance.
    const double r = 1.0 / k - distance_;
    // With k = 0.5 the radius is 2: at distance 1 it becomes 1 and the curvature 1; at distance 2
    // it becomes 0 and the result is capped at 1 / LengthEps.
    return std::fabs(r) > Math::LengthEps ? 1.0 / r : 1.0 / Math::LengthEps;
}

// The parameter is shared with the basis, so the basis's step is used as it is. The clamping
// changes only the local t.
double MbOffsetExtendedCurve::Step(double t, double sag) const {
    ExtendedParam(t);
    return basis_ ? basis_->Step(t, sag) : MbCurve2D::Step(t, sag);
}

double MbOffsetExtendedCurve::DeviationStep(double t, double angle) const {
    ExtendedParam(t);
    return basis_ ? basis_->DeviationStep(t, angle) : MbCurve2D::DeviationStep(t, angle);
}

// --- shape changes -------------------------------------------------------------

void MbOffsetExtendedCurve::Transform(const MbMatrix& m) {
    // The basis is changed in place, so other holders of the same object see the change as well.
    if (basis_) basis_->Transform(m);
    // The length of the matrix's first row serves as the scale: a scaling by 3 takes distance 2 to
    // 6. A mirroring matrix swaps left and right, hence the sign change that follows.
    distance_ *= std::hypot(m.El(0, 0), m.El(0, 1));
    if (m.IsLeft()) distance_ = -distance_;
    ReadBasisRange(); // a basis measured by length changes its range
    Refresh();
}

void MbOffsetExtendedCurve::Move(const MbVector& v) {
    if (basis_) basis_->Move(v);
    // A translation keeps length and range, so the cached length stays and the box just moves. An
    // empty box means not computed yet and must stay empty.
    if (!gabarit_.IsEmpty()) gabarit_.Move(v);
}

bool MbOffsetExtendedCurve::Scale(double sx, double sy, double& factor) {
    // A true result means the basis's parameter itself was stretched by factor; only then is
    // factor read.
    const bool stretched = basis_ && basis_->Scale(sx, sy, factor);
    if (stretched) {
        // Everything measured in the parameter grows alike: a basis 0..10 with end shift 1 and
        // factor 2 becomes 0..20 with end shift 2.
        startShift_ *= factor;
        endShift_ *= factor;
        basisStart_ *= factor;
        basisEnd_ *= factor;
    }
    distance_ *= sx;
    Refresh();
    return stretched;
}

void MbOffsetExtendedCurve::Inverse() {
    if (basis_) basis_->Inverse();
    // Reversing the direction turns the left normal round, so the distance changes sign to keep
    // the curve in place.
    distance_ = -distance_;
    ReadBasisRange();
    // The ends trade places and the parameter runs the other way: shifts -2 and 3 become -3 and 2.
    // The old start shift is saved because it is overwritten first. The shape is unchanged, so the
    // caches remain valid.
    const double start = startShift_;
    startShift_ = -endShift_;
    endShift_ = -start;
}

// Needed after any change of shape; the negative length and the empty box mark both caches as not
// computed.
void MbOffsetExtendedCurve::Refresh() {
    if (basis_) basis_->Refresh();
    metricLength_ = -1.0;
    gabarit_.SetEmpty();
}

// --- caches ----------------------------------------------------------------------

void MbOffsetExtendedCurve::AddYourGabaritTo(MbRect& r) const {
    // Computed at the first request and kept in a mutable member. If the box is still empty
    // afterwards, r is left alone.
    if (gabarit_.IsEmpty()) CalculateGabarit(gabarit_);
    if (!gabarit_.IsEmpty()) r.Include(gabarit_);
}

bool MbOffsetExtendedCurve::HasLength(double& length) const {
    length = GetMetricLength();
    return true;
}

double MbOffsetExtendedCurve::GetMetricLength() const {
    if (metricLength_ < 0.0) metricLength_ = CalculateMetricLength();
    return metricLength_;
}

// --- the rest of the protocol ------------------------------------------------------

bool MbOffsetExtendedCurve::IsClosed() const {
    // Equal shifts only move the seam: over 0..10, shifts 1 and 1 give 1..11, still a full turn.
    // Shifts 0 and -2 leave a gap, so the curve is open.
    return basisClosed_ && std::fabs(startShift_ - endShift_) < Math::paramEpsilon;
}

bool MbOffsetExtendedCurve::IsSame(const MbCurve2D& other) const {
    if (other.IsA() != IsA()) return false;
    const auto& o = static_cast<const MbOffsetExtendedCurve&>(other);
    // Compares the shape of the bases within tolerances, unlike operator==, which wants the same
    // basis object and exact numbers. A curve without a basis equals nothing, not even itself.
    return basis_ && o.basis_ && basis_->IsSame(*o.basis_) &&
           std::fabs(distance_ - o.distance_) < Math::LengthEps &&
           std::fabs(startShift_ - o.startShift_) < Math::paramRegion &&
           std::fabs(endShift_ - o.endShift_) < Math::paramRegion;
}

MbCurve2D* MbOffsetExtendedCurve::Offset(double d) const {
    if (!basis_) return nullptr;
    // Both distances are merged over a copy of the basis, and passing the full range lets Init
    // rebuild the same shifts.
    return new MbOffsetExtendedCurve(*basis_, distance_ + d, GetTMin(), GetTMax(), false);
}

bool MbOffsetExtendedCurve::GetBreakInfo(MbBreakInfo& info) const {
    return basis_ && basis_->GetBreakInfo(info);
}

void MbOffsetExtendedCurve::OffsetCuspPoint(SArray<double>& params, double d) const {
    if (basis_) OffsetOfOffsetCusps(*basis_, distance_, d, params);
}

MbCurve2D* MbOffsetExtendedCurve::WrapPiece(MbCurve2D* piece, double t1, double t2) const {
    // With same set, the wrapper takes hold of the piece itself instead of copying it.
    return piece ? new MbOffsetExtendedCurve(*piece, distance_, t1, t2, true) : nullptr;
}

MbCurve2D* MbOffsetExtendedCurve::Trimmed(double t1, double t2, int sense) const {
    if (!basis_) return nullptr;
    // The piece is always cut in the forward direction and turned round at the end for sense < 1.
    // On a closed basis with sense -1, the range 5 to 2 is cut as 2..5 and then inverted, so it
    // runs from 5 to 2.
    const bool closed = basis_->IsClosed();
    // A closed basis keeps t1 > t2 as a piece across the seam.
    if (sense < 1 ? (t1 > t2 || closed) : (t1 > t2 && !closed)) std::swap(t1, t2);
    // These flags tell whether each end lies within the basis. An end outside is left to a shift,
    // since the basis can be cut only up to its own end.
    const bool fromStart = t1 >= basisStart_ - Math::paramRegion || closed;
    const bool toEnd = t2 <= basisEnd_ + Math::paramRegion || closed;
    MbCurve2D* piece = nullptr;
    if (fromStart && toEnd) {
        piece = basis_->Trimmed(t1, t2, 1);
        if (piece) {
            // The piece may have a parameter range of its own, so the bounds are taken from it.
            t1 = piece->GetTMin();
            t2 = piece->GetTMax();
        }
    } else if (fromStart) {
        piece = basis_->Trimmed(t1, basisEnd_, 1);
        if (piece) {
            // The overhang is carried over to the piece's range: with a basis ending at 10 and t2
            // = 12, the new end lies 2 past the piece's end.
            t2 = piece->GetTMax() + (t2 - basisEnd_);
            t1 = piece->GetTMin();
        }
    } else if (toEnd) {
        piece = basis_->Trimmed(basisStart_, t2, 1);
        if (piece) {
            t1 = piece->GetTMin() + (t1 - basisStart_);
            t2 = piece->GetTMax();
        }
    } else {
        piece = basis_->Duplicate();
    }
    // If the basis gives no piece, a copy of the whole basis is used and the shifts alone express
    // the trim.
    auto* result = piece ? new MbOffsetExtendedCurve(*piece, distance_, t1, t2, true)
                         : new MbOffsetExtendedCurve(*basis_, distance_, t1, t2, false);
    if (sense < 1) result->Inverse();
    return result;
}

int MbOffsetExtendedCurve::DeletePart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    if (!basis_) return 0;
    ExtendedParam(t1);
    ExtendedParam(t2);
    if (t1 > t2) std::swap(t1, t2);
    const double eps = Math::paramEpsilon;
    // An empty cut changes nothing and leaves part2 null.
    if (t2 - t1 < eps) return 0;
    // An end counts as lying in an extension only when it is at least eps past the basis's end; a
    // cut starting at the basis's start is an ordinary basis cut.
    const bool inStart = t1 <= basisStart_ - eps, inEnd = t2 >= basisEnd_ + eps;
    if (inStart && inEnd) return 2;
    int result = 0;
    if (!inStart && !inEnd) {
        result = basis_->DeletePart(t1, t2, part2);
        if (part2) // the end extension goes with the far piece
            part2 = WrapPiece(part2, part2->GetTMin(), part2->GetTMax() + endShift_);
        endShift_ = 0.0;
    } else {
        // The cut takes in one extension: what is left of it becomes a segment.
        const double keep = inStart ? t1 : t2;
        const double edge = inStart ? GetTMin() : GetTMax();
        // The segment's ends are evaluated now, because the basis cut below changes the curve they
        // lie on.
        MbCartPoint from, to;
        const bool remains = std::fabs(keep - edge) >= eps;
        if (remains) {
            double a = inStart ? edge : keep, b = inStart ? keep : edge;
            PointOn(a, from);
            PointOn(b, to);
        }
        if (inStart) {
            result = basis_->DeletePart(basisStart_, t2, part2);
            startShift_ = 0.0;
        } else {
            result = basis_->DeletePart(t1, basisEnd_, part2);
            endShift_ = 0.0;
        }
        if (remains) {
            // part2 can return just one curve; the extension's remainder takes the place of
            // whatever the basis cut off.
            Discard(part2);
            part2 = new MbLineSegment(from, to);
        } else {
            part2 = WrapPiece(part2, part2 ? part2->GetTMin() : 0.0, part2 ? part2->GetTMax() : 0.0);
        }
    }
    ReadBasisRange(); // the cut basis has a new range
    Refresh();
    return result;
}

int MbOffsetExtendedCurve::TrimmPart(double t1, double t2, MbCurve2D*& part2) {
    part2 = nullptr;
    if (!basis_) return 0;
    ExtendedParam(t1);
    ExtendedParam(t2);
    if (t1 > t2) std::swap(t1, t2);
    const double eps = Math::paramEpsilon;
    // Keeping an empty range is reported as 2 and keeping the whole range as 0; neither touches
    // the curve.
    if (t2 - t1 < eps) return 2;
    if (std::fabs(t1 - GetTMin()) < eps && std::fabs(t2 - GetTMax()) < eps) return 0;
    const bool inStart = t1 <= basisStart_ - eps, inEnd = t2 >= basisEnd_ + eps;
    int result = 1;
    if (!inStart && !inEnd) {
        result = basis_->TrimmPart(t1, t2, part2);
        startShift_ = endShift_ = 0.0;
        if (part2) part2 = WrapPiece(part2, part2->GetTMin(), part2->GetTMax());
    } else if (inStart && inEnd) {
        // Both new ends lie in extensions, so only the shifts change: over a basis 0..10, keeping
        // -1..11 gives shifts -1 and 1.
        startShift_ = t1 - basisStart_;
        endShift_ = t2 - basisEnd_;
    } else if (inStart) {
        result = basis_->TrimmPart(basisStart_, t2, part2);
        // The shift is measured from the cached basis start, so this has to precede
        // ReadBasisRange.
        startShift_ = t1 - basisStart_;
        endShift_ = 0.0;
    } else {
        result = basis_->TrimmPart(t1, basisEnd_, part2);
        startShift_ = 0.0;
        endShift_ = t2 - basisEnd_;
    }
    ReadBasisRange();
    Refresh();
    return result;
}

void MbOffsetExtendedCurve::GetCurves(PArray<MbCurve2D>& curves) const {
    if (!basis_) return;
    const double eps = Math::paramEpsilon;
    // a and b bound the stretch of the basis to be offset. A trim moves them inwards, whereas an
    // extension leaves them at the basis's end and adds a segment.
    double a = basisStart_, b = basisEnd_;
    MbCurve2D* startPiece = nullptr;
    MbCurve2D* endPiece = nullptr;
    if (startShift_ < -eps) {
        MbCartPoint p0, p1;
        GetLimitPoint(1, p0);
        double t = basisStart_;
        // The unchecked call gives the offset point exactly at the basis's end, where the segment
        // has to meet the middle piece.
        _PointOn(t, p1);
        startPiece = new MbLineSegment(p0, p1);
    } else if (startShift_ > eps) {
        a = basisStart_ + startShift_;
    }
    if (endShift_ > eps) {
        MbCartPoint p0, p1;
        _PointOn(basisEnd_, p0);
        GetLimitPoint(2, p1);
        endPiece = new MbLineSegment(p0, p1);
    } else if (endShift_ < -eps) {
        b = basisEnd_ + endShift_;
    }
    MbCurve2D* middle = nullptr;
    if (std::fabs(a - basisStart_) >= eps || std::fabs(b - basisEnd_) >= eps) {
        if (MbCurve2D* piece = basis_->Trimmed(a, b, 1)) {
            // The offset may hold the piece or copy it; the piece lives as long
            // as somebody holds it.
            piece->AddRef();
            middle = piece->Offset(distance_);
            piece->Release();
        }
    } else {
        middle = basis_->Offset(distance_);
    }
    // Added in the order of travel, so that consecutive curves join; pieces that do not exist are
    // skipped.
    for (MbCurve2D* c : {startPiece, middle, endPiece})
        if (c) curves.Add(c);
}

int MbOffsetExtendedCurve::Deformation(const MbRect& r, const MbMatrix& m) {
    const MbCartPoint p0 = GetLimitPoint(1), p1 = GetLimitPoint(2);
    const double e = Math::LengthEps;
    const bool usable = !r.IsEmpty();
    // Bounds are widened by LengthEps, so points on the border count as inside; an empty rectangle
    // contains nothing.
    auto inside = [&](const MbCartPoint& p) {
        return usable && r.xmin - e < p.x && p.x < r.xmax + e && r.ymin - e < p.y && p.y < r.ymax + e;
    };
    const bool in0 = inside(p0), in1 = inside(p1);
    if (in0 && in1) {
        Transform(m);
        return IsDegenerate() ? 2 : 1;
    }
    if (!in0 && !in1) return 0;
    const double length = p0.DistanceToPoint(p1);
    // With coinciding ends neither a scale nor an angle can be formed from the chord, so nothing
    // is done.
    if (length < e) return 0;
    const MbCartPoint fixed = in0 ? p1 : p0;
    const MbCartPoint moving = in0 ? p0 : p1;
    MbCartPoint moved = moving;
    moved.Transform(m);
    // The chord from the fixed end is turned and scaled onto its new position. For u = (2, 0) and
    // w = (0, 4) the scale is 2, and cross 8 with dot 0 gives a quarter turn.
    const double scale = fixed.DistanceToPoint(moved) / length;
    if (scale < e) return 0;
    const MbVector u = moving - fixed, w = moved - fixed;
    const double cross = u.Cross(w), dot = u.Dot(w);
    const double angle = cross == 0.0 && dot == 0.0 ? 0.0 : std::atan2(cross, dot);
    MbMatrix rotation, scaling;
    rotation.Init(fixed, angle);
    scaling.Init(fixed, scale, scale);
    // Both matrices keep the fixed end in place, and the uniform scale lets the distance be scaled
    // along with the basis.
    Transform(rotation * scaling);
    return IsDegenerate() ? 2 : 1;
}

// Walks in steps of remaining length over speed, measuring each step and turning back after an
// overshoot. Direction comes from sense alone, as only the size of len is used. t changes only
// when the loop ends, not on the early failures.
bool MbOffsetExtendedCurve::DistanceAlong(double& t, double len, int sense) const {
    if (len == 0.0) return true;
    // A NaN length would end the loop at once and pass for success, and an infinite one could
    // never be covered.
    if (!basis_ || !std::isfinite(len) || !std::isfinite(t)) return false;
    const double target = std::fabs(len);
    double covered = 0.0, cur = t, next = t;
    bool forward = sense >= 0;
    const bool closed = IsClosed();
    const double tmin = GetTMin(), tmax = GetTMax();
    int steps = 0;
    while (std::fabs(covered - target) > Math::LengthEps * target && steps < kMaxAlongSteps) {
        ++steps;
        const double tt = forward ? cur + Math::NewtonReg : cur - Math::NewtonReg;
        MbVector d;
        _FirstDer(tt, d);
        const double speed = d.Length();
        const double rest = std::fabs(target - covered);
        // Where the curve hardly moves with t, the division would explode, so the remaining length
        // itself serves as the step.
        double dt = speed > target * Math::LengthEps ? rest / speed : rest;
        // The basis's deviation step caps the stride on bent stretches. Outside an open range the
        // stride is halved instead.
        const double ds = basis_->DeviationStep(tt, Math::SAG);
        if (ds < dt) dt = closed || (tmin <= tt && tt <= tmax) ? ds : dt / 2.0;
        next = forward ? cur + dt : cur - dt;
        // A tiny parameter step that also covers less than half of the remaining length cannot
        // finish the walk.
        if (std::fabs(cur - next) < Math::NewtonEps && std::fabs(cur - next) * speed < rest / 2.0)
            return false; // the walk has stalled
        const double piece = CalculateLengthT1T2(cur, next, Math::LengthEps);
        // With target 10 and covered 12 the walk is heading back, so the next piece is subtracted:
        // a piece of 2 brings it to 10.
        const bool over = covered >= target;
        covered = over ? covered - piece : covered + piece;
        // Past the length the walk turns back.
        forward = covered >= target ? sense < 0 : sense >= 0;
        cur = next;
    }
    t = next;
    // Reaching the length is not enough: the parameter found must also lie within the range.
    return steps < kMaxAlongSteps && tmin - Math::paramEpsilon < t && t < tmax + Math::paramEpsilon;
}

// --- stream ------------------------------------------------------------------------

void MbOffsetExtendedCurve::Read(reader& in, MbOffsetExtendedCurve* curve) {
    MbCurve2D::Read(in, curve);
    // Without a usable basis the curve stays without one (degenerate).
    MbCurve2D* basis = ReadBasisPointer(in, curve);
    in >> curve->distance_ >> curve->startShift_ >> curve->endShift_;
    for (double* v : {&curve->distance_, &curve->startShift_, &curve->endShift_})
        if (!std::isfinite(*v)) *v = 0.0;
    // The numbers are read even when there is no basis, which keeps the stream in step. SetBasis
    // then takes the curve's own reference.
    curve->SetBasis(basis);
    if (basis) {
        curve->ReadBasisRange();
        curve->Refresh();
    }
}

void MbOffsetExtendedCurve::Write(writer& out, const MbOffsetExtendedCurve* curve) {
    MbCurve2D::Write(out, curve);
    // The flag is refreshed from the use count before the pointer is written; a count above one
    // means someone besides this curve holds the basis.
    if (curve->basis_) curve->basis_->shared = curve->basis_->GetUseCount() > 1;
    out.writeObjectPointer(curve->basis_);
    // Order and types must match what Read extracts.
    out << curve->distance_ << curve->startShift_ << curve->endShift_;
}
