/*
 * Ties an ellipse to parametric values (centre, angle, semi-axes, sense and four quadrant points)
 * and supplies the equations that hold points on it. MdParEllipse keeps the values and does the
 * arithmetic for whichever curve owns them; MdGeoEllipse adds the kernel ellipse and rebuilds it
 * when the values change. Values start out as a copy of the kernel ellipse, and once they are
 * complete an editable ellipse takes its shape from them. Constraints made on demand go to the
 * caller's array, those made while reading to oficialConstraintsArray.
 */
#include "drawing/shapes/ellipse_obj.h"

#include <cmath>
#include <numbers>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/par_values.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdGeoEllipse);
IMP_PERSISTENT_CLASS(MdAnnEllipse);

// While this is null, reading still makes missing values but adds no constraints for them.
RPArray<Constraint>* MdGeoEllipse::oficialConstraintsArray = nullptr;

using curve_frame::PointOf;

namespace {

constexpr long kEllipseParamsFrom = 0x05400001;
// Streams from kEllipseParamsFrom up to here hold the centre, angle and semi-axes only. At
// 0x05400002, for example, the quadrant points are not read but made from the ellipse.
constexpr long kQuadrantsFrom = 0x05400003;
// Parameter step between neighbouring quadrant points; the same step is 0.25 as a fraction of the
// whole ellipse.
constexpr double kQuarter = std::numbers::pi / 2;

MbCartPoint EllipsePoint(const MbEllipse& e, double t) {
    MbCartPoint p;
    e.PointOn(t, p);
    return p;
}

// A missing coordinate counts as zero, which for the sense means not reversed.
double Value(const ParCoord* c) { return c ? c->GetValue() : 0.0; }

} // namespace

// ---- MdEllipse ----

void MdEllipse::Assign(const PrObject& other) {
    MdCurveWithPolygon::Assign(other);
    // Another kind of object leaves the ellipse as it was.
    if (const auto* o = dynamic_cast<const MdEllipse*>(&other))
        ellipse.Init(o->ellipse.GetA(), o->ellipse.GetB(), o->ellipse.GetPlacement());
}

void MdEllipse::Read(reader& in, MdEllipse* obj) {
    MdCurveWithPolygon::Read(in, obj);
    in.readObject(&obj->ellipse);
}

void MdEllipse::Write(writer& out, const MdEllipse* obj) {
    MdCurveWithPolygon::Write(out, obj);
    out.writeObject(&obj->ellipse);
}

// ---- MdParEllipse ----

bool MdParEllipse::IsComplete() const {
    // Complete means that the pointers exist; the x and y inside a point are checked separately
    // where they are needed.
    return centre && angle && semiAxisA && semiAxisB && sense && quadrants[0] && quadrants[1] &&
           quadrants[2] && quadrants[3];
}

bool MdParEllipse::HasAnyParam() const {
    return centre || angle || semiAxisA || semiAxisB || sense || quadrants[0] || quadrants[1] ||
           quadrants[2] || quadrants[3];
}

// Fills only the gaps: values that already exist are kept and not compared with the ellipse. The
// result tells whether anything was made.
bool MdParEllipse::CreateParams(TaCurve& curve, const MbEllipse& e) {
    bool made = false;
    const MbPlacement& p = e.GetPlacement();
    if (!centre) centre = new ParPoint(curve, p.GetOrigin()), made = true;
    if (!angle) angle = new ParCoord(curve, p.GetAxisX().DirectionAngle()), made = true;
    if (!semiAxisA) semiAxisA = new ParCoord(curve, e.GetA()), made = true;
    if (!semiAxisB) semiAxisB = new ParCoord(curve, e.GetB()), made = true;
    // The sense is positive for a right-handed placement and negative for a left-handed one, where
    // the parameter runs clockwise.
    if (!sense) sense = par_values::MakeSense(curve, !p.IsLeft()), made = true;
    for (int i = 0; i < 4; ++i)
        if (!quadrants[i]) quadrants[i] = new ParPoint(curve, EllipsePoint(e, i * kQuarter)), made = true;
    return made;
}

// Binds the quadrant points to the ellipse, one constraint per point and axis. For a read-only
// curve the five values that shape the ellipse are fixed as well, so the quadrant points follow
// from fixed values.
void MdParEllipse::AddQuadrantPointsConstraints(TaCurve& curve, bool readOnly, void* constraints) {
    if (!constraints || !IsComplete()) return;
    // Eight constraints for four points on two axes, plus five fixings when read-only.
    par_values::ReserveMore(constraints, readOnly ? 13 : 8);
    if (readOnly)
        for (ParCoord* c : {centre->x, centre->y, angle, semiAxisA, semiAxisB})
            if (c) curve_frame::AddFixing(constraints, *c);
    for (int i = 0; i < 4; ++i)
        for (unsigned char axis = 0; axis < 2; ++axis)
            par_values::AddOwnMade(constraints, new CoPointOnPercent(i * 0.25, *quadrants[i], curve, axis));
}

void MdParEllipse::DeleteParams(const TaCurve& curve) {
    curve_frame::ReleasePoint(centre, curve);
    ReleaseParCoord(angle, curve);
    ReleaseParCoord(semiAxisA, curve);
    ReleaseParCoord(semiAxisB, curve);
    ReleaseParCoord(sense, curve);
    for (ParPoint*& q : quadrants) curve_frame::ReleasePoint(q, curve);
}

// Lists 14 coordinates when all exist: 2 of the centre, 4 single values and 8 of the quadrant
// points.
void MdParEllipse::GetUsedCoords(void* coordinates) const {
    curve_frame::AddPointCoords(coordinates, centre);
    for (ParCoord* c : {angle, semiAxisA, semiAxisB, sense}) AddUsedCoord(coordinates, c);
    for (const ParPoint* q : quadrants) curve_frame::AddPointCoords(coordinates, q);
}

// The sense affects the position too but is left out, as PointOnPercent gives no derivative for
// it. Only the centre coordinate of the asked axis matters.
void MdParEllipse::GetDerivedCoordsPointOnPercent(unsigned char axis, void* coordinates) const {
    if (centre) AddUsedCoord(coordinates, centre->Selected(axis));
    for (ParCoord* c : {angle, semiAxisA, semiAxisB}) AddUsedCoord(coordinates, c);
}

void MdParEllipse::GetDerivedCoordsPointOn(void* coordinates) const {
    curve_frame::AddPointCoords(coordinates, centre);
    for (ParCoord* c : {angle, semiAxisA, semiAxisB}) AddUsedCoord(coordinates, c);
}

// Residual and derivatives of one coordinate of a point at the fraction t of the ellipse. The
// residual is the wanted position minus the point's. With centre (10, 5), semi-axes 4 and 2, angle
// 0 and t = 0.25 the wanted point is (10, 7). On false the outputs are left untouched.
bool MdParEllipse::PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                  double& residual, int& maxIndex) const {
    if (!IsComplete()) return false;
    ParCoord* p = point.Selected(axis);
    ParCoord* c = centre->Selected(axis);
    if (!p || !c) return false;
    const double a = semiAxisA->GetValue(), b = semiAxisB->GetValue(), alpha = angle->GetValue();
    if (!par_values::RadiusInRange(a) || !par_values::RadiusInRange(b)) return false;
    // A negative sense runs the parameter backwards, which gives the same points as the
    // left-handed axes of Placement. In the example above the point becomes (10, 3).
    const double u = Math::PI2 * (sense->GetValue() < 0 ? -t : t);
    const double cu = std::cos(u), su = std::sin(u), ca = std::cos(alpha), sa = std::sin(alpha);
    DerivSink sink(derivs);
    // A nonzero axis means y, zero means x.
    if (axis) {
        residual = c->GetValue() + a * cu * sa + b * su * ca - p->GetValue();
        sink.Add(*semiAxisA, cu * sa);
        sink.Add(*semiAxisB, su * ca);
        sink.Add(*angle, a * cu * ca - b * su * sa);
    } else {
        residual = c->GetValue() + a * cu * ca - b * su * sa - p->GetValue();
        sink.Add(*semiAxisA, cu * ca);
        sink.Add(*semiAxisB, -su * sa);
        sink.Add(*angle, -a * cu * sa - b * su * ca);
    }
    // The residual falls as the point's coordinate grows and rises with the centre's, hence the
    // signs.
    sink.Add(*p, -1.0);
    sink.Add(*c, 1.0);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// Residual and derivatives for a point anywhere on the ellipse. The range check on the semi-axes
// also guards the divisions below.
bool MdParEllipse::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) const {
    if (!IsComplete() || !point.x || !point.y || !centre->x || !centre->y) return false;
    const double a = semiAxisA->GetValue(), b = semiAxisB->GetValue(), alpha = angle->GetValue();
    if (!par_values::RadiusInRange(a) || !par_values::RadiusInRange(b)) return false;
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    const double dx = point.x->GetValue() - centre->x->GetValue();
    const double dy = point.y->GetValue() - centre->y->GetValue();
    // The point in the ellipse's own axes: its offset from the centre turned back by the angle.
    // The sense plays no part, because v is squared.
    const double u = dx * ca + dy * sa, v = -dx * sa + dy * ca;
    // Zero on the ellipse, negative inside and positive outside. With semi-axes 4 and 2, a point
    // at u = 4, v = 2 gives 1 + 1 - 1 = 1.
    residual = u * u / (a * a) + v * v / (b * b) - 1;
    // U and V are the derivatives by u and v; gx and gy turn them back into drawing axes. The
    // centre gets the opposite signs because only the difference of the positions counts.
    const double U = 2 * u / (a * a), V = 2 * v / (b * b);
    const double gx = U * ca - V * sa, gy = U * sa + V * ca;
    DerivSink sink(derivs);
    sink.Add(*point.x, gx);
    sink.Add(*centre->x, -gx);
    sink.Add(*point.y, gy);
    sink.Add(*centre->y, -gy);
    sink.Add(*semiAxisA, -2 * u * u / (a * a * a));
    sink.Add(*semiAxisB, -2 * v * v / (b * b * b));
    // Turning the axes changes u at the rate v and v at the rate -u.
    sink.Add(*angle, v * U - u * V);
    maxIndex = sink.Max(maxIndex);
    return true;
}

// The sense is skipped because it is not written. Incomplete values are left as they are.
void MdParEllipse::SetRegistrableCoords(bool on) {
    if (!IsComplete()) return;
    centre->CheckSetRegistrableCoords(on);
    for (ParCoord* c : {angle, semiAxisA, semiAxisB}) c->CheckSetRegistrable(on);
    for (ParPoint* q : quadrants) q->CheckSetRegistrableCoords(on);
}

// Completes values that were partly read. ReadParams never brings the sense, so after a fresh read
// something is made and the quadrant constraints are added; a second call on complete values
// returns false and adds nothing.
bool MdParEllipse::CheckCreateCoordsAfterReading(TaCurve& curve, const MbEllipse& e) {
    if (!CreateParams(curve, e)) return false;
    if (MdGeoEllipse::oficialConstraintsArray)
        AddQuadrantPointsConstraints(curve, curve.IsReadOnly(), MdGeoEllipse::oficialConstraintsArray);
    return true;
}

// Overwrites the pointers without releasing what they held, so DeleteParams has to run first. The
// order must match WriteParams.
void MdParEllipse::ReadParams(reader& in, TaCurve& curve, bool withQuadrants) {
    centre = curve_frame::ReadPoint(in, curve);
    angle = par_values::ReadCoord(in, curve);
    semiAxisA = par_values::ReadCoord(in, curve);
    semiAxisB = par_values::ReadCoord(in, curve);
    if (withQuadrants)
        for (ParPoint*& q : quadrants) q = curve_frame::ReadPoint(in, curve);
}

void MdParEllipse::WriteParams(writer& out) const {
    CheckWriteParPoint(out, centre);
    CheckWriteParCoord(out, angle);
    CheckWriteParCoord(out, semiAxisA);
    CheckWriteParCoord(out, semiAxisB);
    for (const ParPoint* q : quadrants) CheckWriteParPoint(out, q);
}

// Changes the values only; the caller has to bring its kernel curve into line itself.
void MdParEllipse::SetFromEllipse(const MbEllipse& e) {
    if (!IsComplete()) return;
    const MbPlacement& p = e.GetPlacement();
    curve_frame::SetPoint(centre, p.GetOrigin());
    angle->SetValue(p.GetAxisX().DirectionAngle());
    semiAxisA->SetValue(e.GetA());
    semiAxisB->SetValue(e.GetB());
    par_values::SetSense(sense, !p.IsLeft());
    for (int i = 0; i < 4; ++i) curve_frame::SetPoint(quadrants[i], EllipsePoint(e, i * kQuarter));
}

// The X axis points along the angle and the Y axis is a quarter turn from it, to the other side
// for a negative sense. At angle 0 the Y axis is (0, 1), or (0, -1) when the sense is negative.
MbPlacement MdParEllipse::Placement() const {
    const double alpha = Value(angle);
    const double ca = std::cos(alpha), sa = std::sin(alpha);
    const MbCartPoint origin = centre ? PointOf(*centre) : MbCartPoint();
    if (Value(sense) < 0) return MbPlacement(origin, MbVector(ca, sa), MbVector(sa, -ca));
    return MbPlacement(origin, MbVector(ca, sa), MbVector(-sa, ca));
}

// Compares addresses, so a different point lying at the same place does not count.
bool MdParEllipse::IsQuadrantPoint(const ParPoint& p) const {
    for (const ParPoint* q : quadrants)
        if (q == &p) return true;
    return false;
}

// ---- MdGeoEllipse ----

MdGeoEllipse::MdGeoEllipse(const WsStyleId& style, MdAbstractView* view) : MdEllipse(style, MbEllipse()) {
    SetOwner(view);
}

MdGeoEllipse::MdGeoEllipse(const MbEllipse& e, const WsStyleId& style, MdAbstractView* view)
    : MdEllipse(style, e) {
    SetOwner(view);
}

MdGeoEllipse::~MdGeoEllipse() { DeleteParams(*this); }

// The cached polygon has to go with the old shape, since painting uses it.
void MdGeoEllipse::ParametricInit() {
    ellipse.Init(Value(semiAxisA), Value(semiAxisB), Placement());
    FlushPolygon();
}

// A complete editable ellipse takes only the base part and keeps the shape its own values give. A
// read-only one takes the other's shape and copies it into its values, if they are complete.
void MdGeoEllipse::Assign(const PrObject& other) {
    const auto* o = dynamic_cast<const MdEllipse*>(&other);
    if (!o) return;
    if (!IsReadOnly()) {
        if (IsComplete()) {
            MdCurveWithPolygon::Assign(other);
            ParametricInit();
        } else {
            MdEllipse::Assign(other);
            FlushPolygon();
        }
        return;
    }
    SetFromEllipse(o->ellipse);
    ellipse.Init(o->ellipse.GetA(), o->ellipse.GetB(), o->ellipse.GetPlacement());
    FlushPolygon();
}

// Once complete, the shape comes from the values alone and the matrices are not applied here.
void MdGeoEllipse::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    if (IsComplete())
        ParametricInit();
    else
        MdCurveWithPolygon::Transform(geoMatrix, annMatrix);
}

void MdGeoEllipse::GetUsedCoords(void* coordinates) {
    if (IsComplete()) MdParEllipse::GetUsedCoords(coordinates);
}

void MdGeoEllipse::ParamCoordChanged() {
    if (IsComplete()) ParametricInit();
}

// Makes points only when constraints are given; otherwise a point not yet made comes back as null.
// Index 0 is the centre and 1 to 4 are quadrants[0] to quadrants[3].
ParPoint* MdGeoEllipse::GetOrCreateParPoint(int index, void* constraints) {
    if (index < 0 || index > 4) return nullptr;
    if (constraints) CreateAllParCoords(constraints);
    return index == 0 ? centre : quadrants[index - 1];
}

void MdGeoEllipse::Put() {
    if (!PutCurveBits(style, GetOwner())) CurvePainters::PutGeoCurve(style, ellipse, polygon.ForPainting());
}

const MbCurve2D* MdGeoEllipse::GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                         const RPArray<MbCurve2D>*& hidden) const {
    return MathCurveAndBits(&ellipse, GetOwner(), hasParts, visible, hidden);
}

bool MdGeoEllipse::PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                  double& residual, int& maxIndex) {
    return MdParEllipse::PointOnPercent(t, point, axis, derivs, residual, maxIndex);
}

bool MdGeoEllipse::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    return MdParEllipse::PointOn(point, derivs, residual, maxIndex);
}

void MdGeoEllipse::GetDerivedCoordsPointOnPercent(const ParPoint&, unsigned char axis, void* coordinates) {
    MdParEllipse::GetDerivedCoordsPointOnPercent(axis, coordinates);
}

void MdGeoEllipse::GetDerivedCoordsPointOn(void* coordinates) {
    MdParEllipse::GetDerivedCoordsPointOn(coordinates);
}

// Tangency depends on the same coordinates as a point lying on the ellipse.
void MdGeoEllipse::GetDerivedCoordsTangent(void* coordinates) {
    MdParEllipse::GetDerivedCoordsPointOn(coordinates);
}

void MdGeoEllipse::CreateAllParCoords(void* constraints) {
    if (IsComplete()) {
        // A registered centre marks values already in use, so they get no second set of
        // constraints.
        if (!centre->x || centre->x->IsRegistered()) return;
    } else {
        CreateParams(*this, ellipse);
    }
    AddQuadrantPointsConstraints(*this, IsReadOnly(), constraints);
}

// The old values go first so that gaps in the stream show up as null. An ellipse stored without
// any value stays without, and its values are made when first asked for.
void MdGeoEllipse::Read(reader& in, MdGeoEllipse* obj) {
    MdEllipse::Read(in, obj);
    obj->DeleteParams(*obj);
    const long version = curve_frame::Version(in);
    if (version >= kEllipseParamsFrom) obj->ReadParams(in, *obj, version >= kQuadrantsFrom);
    if (obj->HasAnyParam()) obj->CheckCreateCoordsAfterReading(*obj, obj->ellipse);
    obj->ReadBits(in, par_values::kBitsFrom);
}

// The values are written whatever their state; missing ones are made again by Read, provided the
// stream brings at least one.
void MdGeoEllipse::Write(writer& out, const MdGeoEllipse* obj) {
    MdEllipse::Write(out, obj);
    obj->WriteParams(out);
    obj->WriteBits(out);
}

// ---- MdAnnEllipse ----

void MdAnnEllipse::Put() { CurvePainters::PutAnnCurve(style, ellipse, polygon.ForPainting()); }

// The plain part comes before the annotation block, in the order Write uses.
void MdAnnEllipse::Read(reader& in, MdAnnEllipse* obj) {
    MdEllipse::Read(in, obj);
    MdAnnCurve::Read(in, obj);
}

void MdAnnEllipse::Write(writer& out, const MdAnnEllipse* obj) {
    MdEllipse::Write(out, obj);
    MdAnnCurve::Write(out, obj);
}
