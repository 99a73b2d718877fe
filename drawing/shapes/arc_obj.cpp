/*
 * Implements circular arcs in three forms: the bare kernel arc, an arc tied to the constraint
 * model by parametric values, and an annotation arc with symbols at its ends. In the parametric
 * form the values rule once all five exist: a changed coordinate or a transform leads to Rebuild,
 * which sets the kernel arc from them. While one is missing, the kernel arc itself is assigned and
 * transformed. PointOn and PointOnPercent give residuals and derivatives from the values, not from
 * the kernel arc. Read and Write must keep the same field order.
 */
#include "drawing/shapes/arc_obj.h"

#include <cmath>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/ellipse_obj.h"
#include "drawing/shapes/par_values.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdGeoArc);
IMP_PERSISTENT_CLASS(MdAnnArc);

using curve_frame::PointOf;

// ---- MdArc ----

void MdArc::Assign(const PrObject& other) {
    MdCurveWithPolygon::Assign(other);
    if (const auto* o = dynamic_cast<const MdArc*>(&other)) arc = o->arc;
}

MbCartPoint MdArc::LimitPoint(int which) const { return par_values::LimitPointOf(arc, which); }

void MdArc::Read(reader& in, MdArc* obj) {
    MdCurveWithPolygon::Read(in, obj);
    in.readObject(&obj->arc);
}

void MdArc::Write(writer& out, const MdArc* obj) {
    MdCurveWithPolygon::Write(out, obj);
    out.writeObject(&obj->arc);
}

// ---- MdGeoArc ----

MdGeoArc::~MdGeoArc() { ReleaseValues(); }

// Gives up this object's hold on each value. Read calls it too, so that values from an earlier
// state do not count in its test for a complete set.
void MdGeoArc::ReleaseValues() {
    curve_frame::ReleasePoint(centre_, *this);
    curve_frame::ReleasePoint(start_, *this);
    curve_frame::ReleasePoint(end_, *this);
    ReleaseParCoord(radius_, *this);
    ReleaseParCoord(sense_, *this);
}

// All five values must exist, since the pointers are followed unchecked; callers test HasAllValues
// first. Start and end give directions only: with centre (0, 0), radius 2 and start (5, 0) the arc
// begins at (2, 0).
void MdGeoArc::Rebuild() {
    arc.Init(PointOf(*centre_), radius_->GetValue(), PointOf(*start_), PointOf(*end_),
             sense_->GetValue() < 0);
    FlushPolygon();
}

void MdGeoArc::Assign(const PrObject& other) {
    const auto* o = dynamic_cast<const MdArc*>(&other);
    if (!o) return;
    // A read-only arc takes the geometry whole. Values and kernel arc are set from the same
    // numbers, so a later Rebuild gives the same arc again. The base Assign is not called on this
    // path.
    if (IsReadOnly()) {
        MbCartPoint centre;
        o->arc.GetCentre(centre);
        const double radius = o->arc.GetRadius();
        const MbCartPoint start = o->LimitPoint(1), end = o->LimitPoint(2);
        const bool forward = o->arc.GetT2() > o->arc.GetT1();
        if (HasAllValues()) {
            curve_frame::SetPoint(centre_, centre);
            curve_frame::SetPoint(start_, start);
            curve_frame::SetPoint(end_, end);
            radius_->SetValue(radius);
            par_values::SetSense(sense_, forward);
        }
        // Init asks for clockwise, the opposite of forward, hence the negation.
        arc.Init(centre, radius, start, end, !forward);
        FlushPolygon();
    } else if (!HasAllValues()) {
        MdArc::Assign(other);
        FlushPolygon();
    } else {
        // The other's geometry is not taken here: a copied arc would last only until the next
        // Rebuild from the own values.
        MdCurveWithPolygon::Assign(other);
        Rebuild();
    }
}

// The sense is left out because Write does not store it; Read makes it anew from the direction of
// the arc.
void MdGeoArc::WritingBeginEnd(bool begin) {
    if (!HasAllValues()) return;
    centre_->CheckSetRegistrableCoords(begin);
    start_->CheckSetRegistrableCoords(begin);
    end_->CheckSetRegistrableCoords(begin);
    radius_->CheckSetRegistrable(begin);
}

// With the whole set the matrices are not applied here. The arc follows its values, and
// transforming it on top of Rebuild would part the two.
void MdGeoArc::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    if (HasAllValues())
        Rebuild();
    else
        MdCurveWithPolygon::Transform(geoMatrix, annMatrix);
}

void MdGeoArc::GetUsedCoords(void* coordinates) {
    if (!HasAllValues()) return;
    curve_frame::AddPointCoords(coordinates, centre_);
    AddUsedCoord(coordinates, radius_);
    curve_frame::AddPointCoords(coordinates, start_);
    curve_frame::AddPointCoords(coordinates, end_);
    AddUsedCoord(coordinates, sense_);
}

void MdGeoArc::ParamCoordChanged() {
    if (HasAllValues()) Rebuild();
}

// Without constraints nothing is made, so the result is null while the point does not exist.
ParPoint* MdGeoArc::GetOrCreateParPoint(int index, void* constraints) {
    if (index < 0 || index > 2) return nullptr;
    if (constraints) CreateAllParCoords(constraints);
    return index == 0 ? centre_ : index == 1 ? start_ : end_;
}

ParCoord* MdGeoArc::GetParamRadius(void* constraints) {
    if (constraints) CreateAllParCoords(constraints);
    return radius_;
}

void MdGeoArc::Put() {
    if (!PutCurveBits(style, GetOwner())) CurvePainters::PutGeoCurve(style, arc, nullptr);
}

bool MdGeoArc::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    point = LimitPoint(which);
    if (index) *index = which;
    return true;
}

const MbCurve2D* MdGeoArc::GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                     const RPArray<MbCurve2D>*& hidden) const {
    return MathCurveAndBits(&arc, GetOwner(), hasParts, visible, hidden);
}

namespace {

// The polar angle of (dx, dy) in [0, 2pi).
double FullAngle(double dx, double dy) {
    // atan2 gives negative angles for the lower half plane: (0, -1) gives -pi/2, which becomes
    // 3pi/2.
    const double a = std::atan2(dy, dx);
    return a < 0 ? a + Math::PI2 : a;
}

} // namespace

// Ties one coordinate of the point (x for axis 0, else y) to the place at fraction t of the sweep.
// The polar angle is interpolated between start and end, and the residual is the circle's
// coordinate at that angle minus the point's. When it returns false, the residual and the
// derivatives are untouched.
bool MdGeoArc::PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs, double& residual,
                              int& maxIndex) {
    if (!HasAllValues()) return false;
    ParCoord* p = point.Selected(axis);
    ParCoord* c = centre_->Selected(axis);
    ParCoord* s = start_->Selected(axis);
    ParCoord* e = end_->Selected(axis);
    if (!p || !c || !s || !e) return false;
    const double r = radius_->GetValue();
    if (!par_values::RadiusInRange(r)) return false;
    const MbCartPoint centre = PointOf(*centre_);
    const double dx1 = PointOf(*start_).x - centre.x, dy1 = PointOf(*start_).y - centre.y;
    const double dx2 = PointOf(*end_).x - centre.x, dy2 = PointOf(*end_).y - centre.y;
    const double l1 = dx1 * dx1 + dy1 * dy1, l2 = dx2 * dx2 + dy2 * dy2;
    // An end on the centre gives no direction.
    if (!(l1 > 0.0) || !(l2 > 0.0) || !std::isfinite(l1) || !std::isfinite(l2)) return false;
    double a1 = FullAngle(dx1, dy1), a2 = FullAngle(dx2, dy2);
    // Adds a full turn to one angle so that the interpolation runs the way of the sense. Start
    // 3pi/2, end pi/2 and a positive sense make the end 5pi/2, so t = 0.5 gives 2pi; without the
    // turn it would give pi, on the opposite side.
    if (sense_->GetValue() > 0) {
        if (a1 > a2) a2 += Math::PI2;
    } else if (a1 < a2) {
        a1 += Math::PI2;
    }
    const double theta = a1 * (1 - t) + a2 * t;
    DerivSink sink(derivs);
    double C, B;
    if (axis) {
        residual = r * std::sin(theta) + c->GetValue() - p->GetValue();
        const double d = r * std::cos(theta);
        // C and B are the changes of the residual with the start's and the end's y: the slope
        // along the circle, times that end's share in theta, times dx / l, the change of its polar
        // angle for a move in y.
        C = (1 - t) * d * dx1 / l1;
        B = t * d * dx2 / l2;
        sink.Add(*radius_, std::sin(theta));
    } else {
        residual = r * std::cos(theta) + c->GetValue() - p->GetValue();
        const double d = r * std::sin(theta);
        // For a move in x the polar angle changes by -dy / l, and the cosine's derivative is -sin.
        // The two minus signs cancel, so neither is written.
        C = (1 - t) * d * dy1 / l1;
        B = t * d * dy2 / l2;
        sink.Add(*radius_, std::cos(theta));
    }
    sink.Add(*s, C);
    sink.Add(*e, B);
    // Moving the centre shifts the circle by the full amount, but also changes both end directions
    // the opposite way, as they are differences from the centre; hence -C and -B.
    sink.Add(*c, 1 - C - B);
    sink.Add(*p, -1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// Needs only centre and radius, so it works while other values are missing.
bool MdGeoArc::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    if (!centre_ || !radius_) return false;
    return par_values::CirclePointOn(*centre_, *radius_, point, derivs, residual, maxIndex);
}

// Names the coordinates PointOnPercent gives derivatives for, apart from the point itself; change
// the two together.
void MdGeoArc::GetDerivedCoordsPointOnPercent(const ParPoint&, unsigned char axis, void* coordinates) {
    if (centre_) AddUsedCoord(coordinates, centre_->Selected(axis));
    AddUsedCoord(coordinates, radius_);
    if (start_) AddUsedCoord(coordinates, start_->Selected(axis));
    if (end_) AddUsedCoord(coordinates, end_->Selected(axis));
}

void MdGeoArc::GetDerivedCoordsPointOn(void* coordinates) {
    curve_frame::AddPointCoords(coordinates, centre_);
    AddUsedCoord(coordinates, radius_);
}

void MdGeoArc::CreateAllParCoords(void* constraints) {
    if (HasAllValues()) {
        // A registered centre x is the sign that the set already has its constraints; going on
        // would add them a second time.
        if (centre_->x && centre_->x->IsRegistered()) return;
    } else {
        MbCartPoint centre;
        arc.GetCentre(centre);
        // Only missing values are made, from the current arc. That lets Read complete a partly
        // read set without replacing what it read.
        if (!centre_) centre_ = new ParPoint(*this, centre);
        if (!radius_) radius_ = new ParCoord(*this, arc.GetRadius());
        if (!start_) start_ = new ParPoint(*this, LimitPoint(1));
        if (!end_) end_ = new ParPoint(*this, LimitPoint(2));
        if (!sense_) sense_ = par_values::MakeSense(*this, arc.GetT2() > arc.GetT1());
    }
    if (!constraints) return;
    if (!IsReadOnly()) {
        par_values::ReserveMore(constraints, 2);
        // Rebuild uses only the directions of start and end, so without these constraints the
        // points could leave the circle while the arc looked unchanged.
        par_values::AddOwnMade(constraints, new CoPointOnCurve(*start_, *this, false));
        par_values::AddOwnMade(constraints, new CoPointOnCurve(*end_, *this, false));
        return;
    }
    // Seven: two coordinates for each of the three points and one for the radius.
    par_values::ReserveMore(constraints, 7);
    for (ParCoord* c : {centre_->x, centre_->y, radius_, start_->x, start_->y, end_->x, end_->y})
        if (c) curve_frame::AddFixing(constraints, *c);
}

// The arc is read first because the sense and any completed values are made from it. It stays as
// stored; no Rebuild follows.
void MdGeoArc::Read(reader& in, MdGeoArc* obj) {
    MdArc::Read(in, obj);
    obj->ReleaseValues();
    if (curve_frame::HasParPoints(in)) {
        obj->centre_ = curve_frame::ReadPoint(in, *obj);
        obj->radius_ = par_values::ReadCoord(in, *obj);
        obj->start_ = curve_frame::ReadPoint(in, *obj);
        obj->end_ = curve_frame::ReadPoint(in, *obj);
    }
    const int read = (obj->centre_ != nullptr) + (obj->radius_ != nullptr) + (obj->start_ != nullptr) +
                     (obj->end_ != nullptr);
    // Four pointers make a full set once the sense is added. With none, neither branch runs and
    // the arc stays a plain one.
    if (read == 4) {
        obj->sense_ = par_values::MakeSense(*obj, obj->arc.GetT2() > obj->arc.GetT1());
    } else if (read > 0) {
        if (MdGeoEllipse::oficialConstraintsArray) {
            obj->CreateAllParCoords(MdGeoEllipse::oficialConstraintsArray);
        } else {
            // An incomplete set fails the stream. The arc keeps what it read
            // (a coordinate may stand in the reader's table, where a later
            // reference would find it) and acts as a plain arc until the set
            // is complete.
            in.setState(iobuf::kBadFormat);
        }
    }
    obj->ReadBits(in, par_values::kBitsFrom);
}

void MdGeoArc::Write(writer& out, const MdGeoArc* obj) {
    MdArc::Write(out, obj);
    CheckWriteParPoint(out, obj->centre_);
    CheckWriteParCoord(out, obj->radius_);
    CheckWriteParPoint(out, obj->start_);
    CheckWriteParPoint(out, obj->end_);
    obj->WriteBits(out);
}

// ---- MdAnnArc ----

void MdAnnArc::Assign(const PrObject& other) {
    MdArc::Assign(other);
    // A source that is no annotation curve leaves the terminators and hide pairs as they are.
    if (const auto* ann = dynamic_cast<const MdAnnCurve*>(&other)) MdAnnCurve::Assign(*ann);
}

void MdAnnArc::Put() {
    // The negated comparison also turns away a NaN radius.
    if (!(arc.GetRadius() > 1.1920929e-7)) return;
    const bool simplified = CurvePainters::Ann && CurvePainters::Ann->SimplifyDrawing();
    if (!simplified) PutTerminator(true, false);
    CurvePainters::PutAnnCurve(style, arc, nullptr);
    if (!simplified) PutTerminator(false, false);
}

bool MdAnnArc::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    point = LimitPoint(which);
    // Tells the caller that no parametric point belongs to this end, unlike MdGeoArc.
    if (index) *index = -1;
    return true;
}

void MdAnnArc::Init(const MbArc& a) {
    // The flush follows the new shape, since a polygon made from the old arc would no longer fit.
    arc = a;
    FlushPolygon();
}

void MdAnnArc::Init(const MbCartPoint& centre, double t1, double t2, double radius, bool clockwise) {
    arc.Init(centre, t1, t2, radius, clockwise);
    FlushPolygon();
}

void MdAnnArc::Init(const MbCartPoint& centre, double radius, const MbCartPoint& p1, const MbCartPoint& p2,
                    bool clockwise) {
    arc.Init(centre, radius, p1, p2, clockwise);
    FlushPolygon();
}

void MdAnnArc::Read(reader& in, MdAnnArc* obj) {
    MdArc::Read(in, obj);
    MdAnnCurve::Read(in, obj);
}

void MdAnnArc::Write(writer& out, const MdAnnArc* obj) {
    MdArc::Write(out, obj);
    MdAnnCurve::Write(out, obj);
}
