#include "geometry/curves/len_trimmed_curve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MbLenTrimmedCurve);

namespace {

// Whether following the bases of wrapper curves from c leads back to self: a
// basis read from a damaged stream could otherwise make a curve evaluate
// itself for ever.
bool LeadsTo(const MbCurve2D* c, const MbCurve2D* self) {
    for (int depth = 0; depth <= 256; ++depth) {
        if (c == self) return true;
        const MbCurve2D* next = &c->GetBasisCurve();
        if (next == c) return false;
        c = next;
    }
    return true; // deeper than any sound record
}

// A stored extent is usable when empty or finite and ordered.
bool SaneExtent(const MbRect& r) {
    if (r == MbRect()) return true;
    return std::isfinite(r.xmin) && std::isfinite(r.ymin) && std::isfinite(r.xmax) && std::isfinite(r.ymax) &&
           r.xmin <= r.xmax && r.ymin <= r.ymax;
}

bool SaneLength(double length) { return length == -1.0 || (length >= 0.0 && std::isfinite(length)); }

// Takes a new curve c (count 0) over which `make` builds a curve that may
// hold c; c is destroyed when the result does not.
template <class Make>
MbCurve2D* HoldWhile(MbCurve2D* c, Make make) {
    c->AddRef();
    MbCurve2D* result = make(*c);
    c->Release();
    return result;
}

} // namespace

MbLenTrimmedCurve::MbLenTrimmedCurve(const MbCurve2D& c, double t1, double t2, int sense, double eps)
    : MbTrimmedCurve(c, t1, t2, sense, eps) {}

MbLenTrimmedCurve::MbLenTrimmedCurve(const MbCurve2D& c, double t1, double t2, int sense)
    : MbTrimmedCurve(c, t1, t2, sense, Math::paramEpsilon) {}

MbLenTrimmedCurve::MbLenTrimmedCurve(const MbLenTrimmedCurve& other)
    : MbTrimmedCurve(TapeInit{}), gabarit_(other.gabarit_), metricLength_(other.metricLength_) {
    if (other.basis()) SetBasis(other.basis()->Duplicate());
    CopyParams(other);
}

void MbLenTrimmedCurve::SetBasisCurve(MbCurve2D& c) {
    if (&c == basis() || LeadsTo(&c, this)) return;
    MbCartPoint p1, p2;
    if (basis()) {
        basis()->_PointOn(GetT1(), p1);
        basis()->_PointOn(GetT2(), p2);
    }
    const int sense = GetSense();
    SetBasis(&c);
    InitParam(c.PointProjection(p1), c.PointProjection(p2), sense, Math::paramEpsilon);
    Refresh();
}

void MbLenTrimmedCurve::Transform(const MbMatrix& m) {
    MbTrimmedCurve::Transform(m);
    metricLength_ = -1.0;
    Refresh();
}

void MbLenTrimmedCurve::Move(const MbVector& v) {
    MbTrimmedCurve::Move(v);
    if (!gabarit_.IsEmpty()) gabarit_.Move(v);
}

MbCurve2D* MbLenTrimmedCurve::Duplicate() const { return new MbLenTrimmedCurve(*this); }

void MbLenTrimmedCurve::AddYourGabaritTo(MbRect& r) const {
    if (!basis()) return;
    if (gabarit_.IsEmpty()) CalculateGabarit(gabarit_);
    if (!gabarit_.IsEmpty()) r.Include(gabarit_);
}

void MbLenTrimmedCurve::_PointOn(double t, MbCartPoint& p) const {
    if (basis()) basis()->_PointOn(BasisParam(t), p);
}

void MbLenTrimmedCurve::_FirstDer(double t, MbVector& v) const {
    if (!basis()) return;
    basis()->_FirstDer(BasisParam(t), v);
    if (GetSense() < 0) v = -v;
}

void MbLenTrimmedCurve::_SecondDer(double t, MbVector& v) const {
    if (basis()) basis()->_SecondDer(BasisParam(t), v);
}

void MbLenTrimmedCurve::_ThirdDer(double t, MbVector& v) const {
    if (!basis()) return;
    basis()->_ThirdDer(BasisParam(t), v);
    if (GetSense() < 0) v = -v;
}

double MbLenTrimmedCurve::GetMetricLength() const {
    if (metricLength_ < 0.0) metricLength_ = basis() ? CalculateMetricLength() : 0.0;
    return metricLength_;
}

void MbLenTrimmedCurve::Refresh() {
    MbTrimmedCurve::Refresh();
    gabarit_.SetEmpty();
    metricLength_ = -1.0;
}

MbCurve2D* MbLenTrimmedCurve::Offset(double d) const {
    if (!basis()) return nullptr;
    MbCurve2D* o = basis()->Offset(GetSense() * d);
    if (!o) return nullptr;
    // The offset keeps the basis parametrisation: the same t1 and t2 cut the
    // same piece of it.
    return HoldWhile(o, [&](MbCurve2D& c) {
        return new MbLenTrimmedCurve(c, GetT1(), GetT2(), GetSense(), Math::paramEpsilon);
    });
}

MbCurve2D* MbLenTrimmedCurve::Trimmed(double a, double b, int s) const {
    if (!basis()) return nullptr;
    return HoldWhile(basis()->Duplicate(), [&](MbCurve2D& c) {
        return new MbLenTrimmedCurve(c, BasisParam(a), BasisParam(b), s * GetSense(), Math::paramEpsilon);
    });
}

double MbLenTrimmedCurve::GetRadius() const { return basis() ? basis()->GetRadius() : 0.0; }

void MbLenTrimmedCurve::Read(reader& in, MbLenTrimmedCurve* curve) {
    MbTrimmedCurve::Read(in, curve);
    const CurveReadGuard guard(curve);
    MbCurve2D* basis = in.readPointer<MbCurve2D>();
    if (basis && (CurveBeingRead(basis) || LeadsTo(basis, curve))) {
        basis = nullptr; // a piece of itself
        in.setState(iobuf::kBadFormat);
    } else if (!basis && in.good()) {
        in.setState(iobuf::kBadFormat); // a piece of nothing
    }
    curve->SetBasis(basis);
    double t1 = 0.0, t2 = 0.0, length = -1.0;
    short sense = 0;
    MbRect extent;
    in >> t1 >> t2 >> sense;
    curve->InitParam(t1, t2, sense, Math::paramEpsilon);
    curve->Refresh();
    in >> length >> extent;
    // A short or damaged record leaves a degenerate piece: its parameters
    // cannot be trusted.
    if (!in.good()) curve->InitParam(0.0, 0.0, 0, Math::paramEpsilon);
    // The stored caches belong to the stored parameters: they stand only when
    // the basis took those unchanged.
    const bool taken = curve->GetT1() == t1 && curve->GetT2() == t2 && curve->GetSense() == sense;
    if (in.good() && curve->basis() && taken && SaneLength(length) && SaneExtent(extent)) {
        curve->metricLength_ = length;
        curve->gabarit_ = extent;
    }
}

void MbLenTrimmedCurve::Write(writer& out, const MbLenTrimmedCurve* curve) {
    MbTrimmedCurve::Write(out, curve);
    MbCurve2D* basis = curve->basis();
    if (basis) basis->shared = basis->GetUseCount() > 1;
    out.writeObjectPointer(basis);
    out << curve->GetT1() << curve->GetT2() << short(curve->GetSense()) << curve->metricLength_
        << curve->gabarit_;
}
