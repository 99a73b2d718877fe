/*
 * Keeps a kernel circle in step with up to three parametric coordinates: centre x, centre y and
 * radius. Changed coordinates arrive through ParamCoordChanged, which copies them into the circle
 * and flushes the polygon; drawing and the math-curve queries read the circle, not the
 * coordinates. PointOnPercent and PointOn go straight to the coordinates instead and answer false
 * until CreateAllParCoords or Read has supplied them. Each Read takes the parts in the order its
 * Write puts them out, base part first, so the two must change together.
 */
#include "drawing/shapes/circle_obj.h"

#include <cmath>

#include "drawing/constraints/par_coord.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/par_values.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdGeoCircle);
IMP_PERSISTENT_CLASS(MdAnnCircle);

using curve_frame::PointOf;

// ---- MdCircle ----

void MdCircle::Assign(const PrObject& other) {
    MdCurveWithPolygon::Assign(other);
    if (const auto* o = dynamic_cast<const MdCircle*>(&other)) {
        circle.centre = o->circle.centre;
        circle.radius = o->circle.radius;
    }
}

void MdCircle::Read(reader& in, MdCircle* obj) {
    MdCurveWithPolygon::Read(in, obj);
    in.readObject(&obj->circle);
}

void MdCircle::Write(writer& out, const MdCircle* obj) {
    MdCurveWithPolygon::Write(out, obj);
    out.writeObject(&obj->circle);
}

// ---- MdGeoCircle ----

MdGeoCircle::MdGeoCircle(const WsStyleId& style, MdAbstractView* view) : MdCircle(style, MbCircle()) {
    SetOwner(view);
}

MdGeoCircle::MdGeoCircle(const MbCartPoint& centre, double radius, const WsStyleId& style,
                         MdAbstractView* view)
    : MdCircle(style, MbCircle(centre, radius)) {
    SetOwner(view);
}

MdGeoCircle::MdGeoCircle(const MbCircle& c, const WsStyleId& style, MdAbstractView* view)
    : MdCircle(style, c) {
    SetOwner(view);
}

MdGeoCircle::~MdGeoCircle() {
    // The coordinates are released in the name of this object, the counterpart of the owner that
    // curve_frame::ReadPoint adds on reading.
    curve_frame::ReleasePoint(centre_, *this);
    ReleaseParCoord(radius_, *this);
}

void MdGeoCircle::Assign(const PrObject& other) {
    const auto* o = dynamic_cast<const MdCircle*>(&other);
    if (!o) return;
    // The read-only branch skips the base Assign, so the style stays, and it writes the geometry
    // into the coordinates as well as the circle. Otherwise the next ParamCoordChanged would bring
    // the old geometry back.
    if (IsReadOnly()) {
        curve_frame::SetPoint(centre_, o->circle.centre);
        if (radius_) radius_->SetValue(o->circle.radius);
        circle.centre = o->circle.centre;
        circle.radius = o->circle.radius;
    } else {
        MdCurveWithPolygon::Assign(other);
        // An existing coordinate wins over the other circle. With radius_ at 5, assigning a circle
        // of radius 8 leaves 5 in both places; without radius_ the circle takes the 8.
        circle.centre = centre_ ? PointOf(*centre_) : o->circle.centre;
        circle.radius = radius_ ? radius_->GetValue() : o->circle.radius;
    }
    FlushPolygon();
}

void MdGeoCircle::WritingBeginEnd(bool begin) {
    if (centre_) centre_->CheckSetRegistrableCoords(begin);
    if (radius_) radius_->CheckSetRegistrable(begin);
}

void MdGeoCircle::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    if (centre_ && radius_) {
        // A matrix applied to the circle alone would be lost at the next ParamCoordChanged, so the
        // circle is refreshed from the coordinates instead.
        circle.centre = PointOf(*centre_);
        circle.radius = radius_->GetValue();
        FlushPolygon();
    } else {
        MdCurveWithPolygon::Transform(geoMatrix, annMatrix);
    }
}

void MdGeoCircle::GetUsedCoords(void* coordinates) {
    curve_frame::AddPointCoords(coordinates, centre_);
    AddUsedCoord(coordinates, radius_);
}

void MdGeoCircle::ParamCoordChanged() {
    if (!centre_ && !radius_) return;
    if (centre_) circle.centre = PointOf(*centre_);
    if (radius_) circle.radius = radius_->GetValue();
    FlushPolygon();
}

ParPoint* MdGeoCircle::GetOrCreateParPoint(int index, void* constraints) {
    if (index != 0) return nullptr;
    // Without constraints this is a plain lookup, and the result is null while no centre has been
    // made.
    if (constraints) CreateAllParCoords(constraints);
    return centre_;
}

ParCoord* MdGeoCircle::GetParamRadius(void* constraints) {
    if (constraints) CreateAllParCoords(constraints);
    return radius_;
}

void MdGeoCircle::Put() {
    // PutCurveBits answers true when the bits stand for the curve, so the whole circle is drawn
    // only when there are none.
    if (!PutCurveBits(style, GetOwner())) CurvePainters::PutGeoCurve(style, circle, nullptr);
}

const MbCurve2D* MdGeoCircle::GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                        const RPArray<MbCurve2D>*& hidden) const {
    return MathCurveAndBits(&circle, GetOwner(), hasParts, visible, hidden);
}

bool MdGeoCircle::PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                 double& residual, int& maxIndex) {
    if (!centre_ || !radius_) return false;
    ParCoord* p = point.Selected(axis);
    ParCoord* c = centre_->Selected(axis);
    if (!p || !c) return false;
    const double r = radius_->GetValue();
    if (!par_values::RadiusInRange(r)) return false;
    // Here t is a fraction of a full turn, and axis 0 takes the cosine for x, any other axis the
    // sine for y. For t = 0.25, axis 1, radius 10 and centre y 3, the sine is 1, so a point at y =
    // 13 gives residual 10 + 3 - 13 = 0.
    const double a = Math::PI2 * t;
    const double along = axis ? std::sin(a) : std::cos(a);
    residual = r * along + c->GetValue() - p->GetValue();
    DerivSink sink(derivs);
    // These are the partial derivatives of the residual, so signs and factors must follow any
    // change to its formula. There is none for t, which is a fixed input here.
    sink.Add(*p, -1.0);
    sink.Add(*c, 1.0);
    sink.Add(*radius_, along);
    maxIndex = sink.Max(maxIndex);
    return true;
}

bool MdGeoCircle::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    if (!centre_ || !radius_) return false;
    return par_values::CirclePointOn(*centre_, *radius_, point, derivs, residual, maxIndex);
}

void MdGeoCircle::GetDerivedCoordsPointOnPercent(const ParPoint&, unsigned char axis, void* coordinates) {
    // Lists the circle's coordinates that PointOnPercent differentiates by for the same axis; the
    // point's own coordinate is not added.
    if (centre_) AddUsedCoord(coordinates, centre_->Selected(axis));
    AddUsedCoord(coordinates, radius_);
}

void MdGeoCircle::CreateAllParCoords(void* constraints) {
    if (!centre_) centre_ = new ParPoint(*this, circle.centre);
    if (!radius_) radius_ = new ParCoord(*this, circle.radius);
    // Centre x stands for all three coordinates: once it is registered, no further fixings are
    // added.
    if (constraints && centre_->x && centre_->y && !centre_->x->IsRegistered() && IsReadOnly()) {
        curve_frame::AddFixing(constraints, *centre_->x);
        curve_frame::AddFixing(constraints, *centre_->y);
        curve_frame::AddFixing(constraints, *radius_);
    }
}

void MdGeoCircle::Read(reader& in, MdGeoCircle* obj) {
    MdCircle::Read(in, obj);
    // Coordinates left from earlier use of the object are let go before the slots are refilled.
    // The circle has to be read by then, since a missing coordinate is made from it.
    curve_frame::ReleasePoint(obj->centre_, *obj);
    ReleaseParCoord(obj->radius_, *obj);
    if (curve_frame::HasParPoints(in)) {
        obj->centre_ = curve_frame::ReadPoint(in, *obj);
        obj->radius_ = par_values::ReadCoord(in, *obj);
    }
    // One without the other is completed from the circle.
    if (obj->centre_ && !obj->radius_) obj->radius_ = new ParCoord(*obj, obj->circle.radius);
    if (obj->radius_ && !obj->centre_) obj->centre_ = new ParPoint(*obj, obj->circle.centre);
    obj->ReadBits(in, par_values::kBitsFrom);
}

void MdGeoCircle::Write(writer& out, const MdGeoCircle* obj) {
    MdCircle::Write(out, obj);
    CheckWriteParPoint(out, obj->centre_);
    CheckWriteParCoord(out, obj->radius_);
    obj->WriteBits(out);
}

// ---- MdAnnCircle ----

MdAnnCircle::MdAnnCircle(const WsStyleId& style, const MbCartPoint& centre, double radius)
    : MdCircle(style, MbCircle(centre, radius)) {}

void MdAnnCircle::Put() { CurvePainters::PutAnnCurve(style, circle, nullptr); }

void MdAnnCircle::Read(reader& in, MdAnnCircle* obj) {
    MdCircle::Read(in, obj);
    MdAnnCurve::Read(in, obj);
}

void MdAnnCircle::Write(writer& out, const MdAnnCircle* obj) {
    MdCircle::Write(out, obj);
    MdAnnCurve::Write(out, obj);
}
