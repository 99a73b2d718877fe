/*
 * Implements the constraints that act on coordinates and points directly. The free coordinate, the
 * fixed coordinate and the fixed point share one trivial row, alignment builds a two-cell row
 * itself, and the two curve constraints pass their row and the curve's share of the coordinates to
 * the curve object. Each equation checks its references before it writes anything, so a missing
 * one ends in false. Reading and writing begin with the common head and must keep the same field
 * order, since the stream holds no field names.
 */
#include "drawing/constraints/coord_constraints.h"

#include <cmath>

#include "drawing/model/view_obj.h"
#include "drawing/constraints/equation_parts.h"
#include "geometry/curves/math_tolerances.h"

IMP_PERSISTENT_CLASS(CoFreeCoordinate);
IMP_PERSISTENT_CLASS(CoFixedCoordinate);
IMP_PERSISTENT_CLASS(CoFixedPoint);
IMP_PERSISTENT_CLASS(CoAlign2Points);
IMP_PERSISTENT_CLASS(CoPointOnPercent);
IMP_PERSISTENT_CLASS(CoPointOnCurve);

TapeBase* TapeOf(MdViewObj* obj) { return obj; }

namespace {

// Residual 0 and a cell of 1 on one coordinate.
bool OneCoordRow(ParCoord* c, double* derivs, double& residual, int& maxIndex) {
    if (!c) return false;
    residual = 0.0;
    DerivSink sink(derivs);
    // The sink skips the cell when the coordinate's index is negative, yet the row still succeeds
    // and that index still counts for maxIndex.
    sink.Add(*c, 1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

using equation_parts::SameType;

} // namespace

// ---- CoFreeCoordinate, CoFixedCoordinate ----

bool CoFreeCoordinate::IsEqual(const Constraint& other, bool) {
    const auto* o = SameType<CoFreeCoordinate>(*this, other);
    // Both modes give the same answer here, because the coordinate is the only reference; two
    // constraints without a coordinate are equal.
    return o && o->coord_ == coord_;
}

bool CoFreeCoordinate::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    return OneCoordRow(coord_, derivs, residual, maxIndex);
}

void CoFreeCoordinate::GetUsedCoords(ParCoordList& coords) {
    if (coord_) coords.Add(coord_);
}

void CoFreeCoordinate::Read(reader& in, CoFreeCoordinate* c) {
    Constraint::Read(in, c);
    c->coord_ = ReadReference<ParCoord>(in);
}

void CoFreeCoordinate::Write(writer& out, const CoFreeCoordinate* c) {
    Constraint::Write(out, c);
    out << c->coord_;
}

// ---- CoFixedPoint ----

bool CoFixedPoint::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoFixedPoint>(*this, other);
    // Axis values count only as zero or non-zero, so 1 and 2 both mean y and match each other.
    if (!o || (o->axis_ == 0) != (axis_ == 0)) return false;
    // By coordinates, two different points that share the selected coordinate are equal, and so
    // are two constraints whose selection is missing.
    return byCoords ? o->Selected() == Selected() : o->point_ == point_;
}

bool CoFixedPoint::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    return OneCoordRow(Selected(), derivs, residual, maxIndex);
}

void CoFixedPoint::GetUsedCoords(ParCoordList& coords) {
    if (ParCoord* c = Selected()) coords.Add(c);
}

void CoFixedPoint::Read(reader& in, CoFixedPoint* c) {
    Constraint::Read(in, c);
    c->point_ = ReadReference<ParPoint>(in);
    in >> c->axis_;
}

void CoFixedPoint::Write(writer& out, const CoFixedPoint* c) {
    Constraint::Write(out, c);
    out << c->point_ << c->axis_;
}

// ---- CoAlign2Points ----

bool CoAlign2Points::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoAlign2Points>(*this, other);
    if (!o || o->axis_ != axis_) return false;
    // By identity the order of the points matters: (P, Q) does not equal (Q, P), although by
    // coordinates the swapped pair does.
    if (!byCoords) return o->p1_ == p1_ && o->p2_ == p2_;
    const unsigned a = Axis();
    auto sel = [a](const ParPoint* p) { return p ? p->Selected(a) : nullptr; };
    const ParCoord *m1 = sel(p1_), *m2 = sel(p2_), *t1 = sel(o->p1_), *t2 = sel(o->p2_);
    // A swapped pair only changes the sign of the equation, so it binds the same two coordinates
    // and counts as the same condition.
    return (m1 == t1 && m2 == t2) || (m1 == t2 && m2 == t1);
}

bool CoAlign2Points::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    if (!p1_ || !p2_) return false;
    const unsigned a = Axis();
    ParCoord *a1 = p1_->Selected(a), *a2 = p2_->Selected(a);
    const ParCoord *o1 = p1_->Selected(1 - a), *o2 = p2_->Selected(1 - a);
    if (!a1 || !a2 || !o1 || !o2) return false;
    // The separation is measured in the coordinate that is not aligned. Points that also coincide
    // there would collapse into one when aligned, so such a configuration is refused before the
    // outputs are touched.
    const double d = std::fabs(o2->GetValue() - o1->GetValue());
    if (d < Math::minLength || d > Math::maxLength) return false;
    residual = a2->GetValue() - a1->GetValue();
    DerivSink sink(derivs);
    // With a1 at 3 and a2 at 5 the residual is 2; the cells -1 and 1 say that raising a1 or
    // lowering a2 reduces it.
    sink.Add(*a1, -1.0);
    sink.Add(*a2, 1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void CoAlign2Points::GetUsedCoords(ParCoordList& coords) {
    // A coordinate shared by both points is listed twice, in line with the rule that duplicates
    // stay.
    for (const ParPoint* p : {p1_, p2_})
        if (ParCoord* c = p ? p->Selected(Axis()) : nullptr) coords.Add(c);
}

void CoAlign2Points::GetTapeObjects(TapeObjList& objs) {
    objs.Add(p1_);
    objs.Add(p2_);
}

void CoAlign2Points::Read(reader& in, CoAlign2Points* c) {
    Constraint::Read(in, c);
    c->p1_ = ReadReference<ParPoint>(in);
    c->p2_ = ReadReference<ParPoint>(in);
    in >> c->axis_;
}

void CoAlign2Points::Write(writer& out, const CoAlign2Points* c) {
    Constraint::Write(out, c);
    out << c->p1_ << c->p2_ << c->axis_;
}

// ---- CoCurvePoint ----

void CoCurvePoint::GetTapeObjects(TapeObjList& objs) {
    objs.Add(point_);
    objs.Add(TapeOf(curve_));
}

void CoCurvePoint::ReadRefs(reader& in) {
    // The point comes before the curve, matching WriteRefs; both curve constraints depend on this
    // order.
    point_ = ReadReference<ParPoint>(in);
    curve_ = ReadReference<TaCurve>(in);
}

void CoCurvePoint::WriteRefs(writer& out) const { out << point_ << TapeOf(curve_); }

// ---- CoPointOnPercent ----

bool CoPointOnPercent::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoPointOnPercent>(*this, other);
    if (!o || (o->axis_ == 0) != (axis_ == 0) || !SameCurve(*o)) return false;
    if (!byCoords) return o->point_ == point_;
    auto sel = [](const ParPoint* p, unsigned axis) { return p ? p->Selected(axis) : nullptr; };
    // Each point is resolved with its own axis. The axes already agree as zero or non-zero, so x
    // is compared with x and y with y.
    return sel(o->point_, o->axis_) == sel(point_, axis_);
}

bool CoPointOnPercent::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    if (!point_ || !curve_) return false;
    // The curve fills the derivatives, the residual and maxIndex, and its answer is passed on, so
    // a configuration it finds degenerate is degenerate here too.
    return curve_->PointOnPercent(fraction_, *point_, axis_, derivs, residual, maxIndex);
}

void CoPointOnPercent::GetUsedCoords(ParCoordList& coords) {
    if (!point_) return;
    // The point's own coordinate goes first and the curve's follow. Without a point nothing is
    // listed, not even the curve's coordinates, since the curve needs the point to answer.
    if (ParCoord* c = point_->Selected(axis_)) coords.Add(c);
    if (curve_) curve_->GetDerivedCoordsPointOnPercent(*point_, axis_, &coords);
}

void CoPointOnPercent::Read(reader& in, CoPointOnPercent* c) {
    Constraint::Read(in, c);
    in >> c->fraction_ >> c->axis_;
    // The fraction and axis stand before the references in this body, unlike the fixed point,
    // where the axis comes last.
    c->ReadRefs(in);
}

void CoPointOnPercent::Write(writer& out, const CoPointOnPercent* c) {
    Constraint::Write(out, c);
    out << c->fraction_ << c->axis_;
    c->WriteRefs(out);
}

// ---- CoPointOnCurve ----

bool CoPointOnCurve::IsEqual(const Constraint& other, bool byCoords) {
    const auto* o = SameType<CoPointOnCurve>(*this, other);
    if (!o || !SameCurve(*o)) return false;
    // With a point missing on either side there are no coordinates to compare, so the pointers
    // decide: two missing points match, one missing point does not.
    if (!byCoords || !point_ || !o->point_) return o->point_ == point_;
    return o->point_->x == point_->x && o->point_->y == point_->y;
}

bool CoPointOnCurve::CalculateDerives(double* derivs, double& residual, int& maxIndex) {
    if (!point_ || !curve_) return false;
    return curve_->PointOn(*point_, derivs, residual, maxIndex);
}

void CoPointOnCurve::GetUsedCoords(ParCoordList& coords) {
    if (!point_) return;
    if (point_->x) coords.Add(point_->x);
    if (point_->y) coords.Add(point_->y);
    if (curve_) curve_->GetDerivedCoordsPointOn(&coords);
}

void CoPointOnCurve::Read(reader& in, CoPointOnCurve* c) {
    Constraint::Read(in, c);
    c->ReadRefs(in);
}

void CoPointOnCurve::Write(writer& out, const CoPointOnCurve* c) {
    Constraint::Write(out, c);
    c->WriteRefs(out);
}
