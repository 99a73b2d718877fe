/*
 * Keeps an elliptic arc in step with a set of parametric values that the constraint model can
 * move. The kernel arc is what gets painted and stored; once all the values exist, a change in
 * them flows back into it through ParamCoordChanged and ParametricInit. The values are made from
 * the arc, either on demand when a constraint array is handed in or after reading a stream that
 * brought some of them. Until then the arc stands alone and is copied and transformed as a plain
 * curve.
 */
#include "drawing/shapes/ellipse_arc_obj.h"

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/par_values.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdGeoEllArc);
IMP_PERSISTENT_CLASS(MdAnnEllArc);

using curve_frame::PointOf;

namespace {

// From this version on the quadrant points are in the stream too, so Read asks ReadParams for them
// without a further version check.
constexpr long kArcParamsFrom = 0x05400003;

} // namespace

// ---- MdEllipseArc ----

void MdEllipseArc::Assign(const PrObject& other) {
    MdCurveWithPolygon::Assign(other);
    if (const auto* o = dynamic_cast<const MdEllipseArc*>(&other)) arc = o->arc;
}

MbCartPoint MdEllipseArc::LimitPoint(int which) const { return par_values::LimitPointOf(arc, which); }

// The index is -1 because the plain arc has no parametric points to refer to.
bool MdEllipseArc::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    point = LimitPoint(which);
    if (index) *index = -1;
    return true;
}

// The shared empty ellipse lets callers use the result without a null check when the arc holds no
// ellipse.
const MbEllipse& MdEllipseArc::Ellipse() const {
    static const MbEllipse none;
    const MbEllipse* e = arc.GetEllipse();
    return e ? *e : none;
}

void MdEllipseArc::Read(reader& in, MdEllipseArc* obj) {
    MdCurveWithPolygon::Read(in, obj);
    in.readObject(&obj->arc);
}

void MdEllipseArc::Write(writer& out, const MdEllipseArc* obj) {
    MdCurveWithPolygon::Write(out, obj);
    out.writeObject(&obj->arc);
}

// ---- MdGeoEllArc ----

MdGeoEllArc::MdGeoEllArc(const WsStyleId& style, MdAbstractView* view) : MdEllipseArc(style, MbEllipseArc()) {
    SetOwner(view);
}

MdGeoEllArc::MdGeoEllArc(const MbEllipseArc& a, const WsStyleId& style, MdAbstractView* view)
    : MdEllipseArc(style, a) {
    SetOwner(view);
}

// MdParEllipse does not know which curve its values belong to, so they are released here, where
// the owning object can be named.
MdGeoEllArc::~MdGeoEllArc() {
    DeleteParams(*this);
    curve_frame::ReleasePoint(startPoint, *this);
    curve_frame::ReleasePoint(endPoint, *this);
    ReleaseParCoord(arcSense, *this);
}

// Rebuilds the arc from the values. A missing start or end falls back to the arc's present limit,
// which is worked out before Init replaces the arc. The last argument is true for an arc that runs
// towards smaller parameters.
void MdGeoEllArc::ParametricInit() {
    arc.Init(semiAxisA ? semiAxisA->GetValue() : 0.0, semiAxisB ? semiAxisB->GetValue() : 0.0, Placement(),
             startPoint ? PointOf(*startPoint) : LimitPoint(1), endPoint ? PointOf(*endPoint) : LimitPoint(2),
             arcSense && arcSense->GetValue() < 0);
    // Painting goes through the polygon cache, which would still show the old shape if it were
    // kept.
    FlushPolygon();
}

// Does nothing until both limit points exist. In an editable arc start and end may slide along the
// curve, one constraint each; in a read-only one their four coordinates are fixed instead.
void MdGeoEllArc::AddEllArcConstraints(bool readOnly, void* constraints, bool withQuadrants) {
    if (!constraints || !startPoint || !endPoint) return;
    if (withQuadrants) AddQuadrantPointsConstraints(*this, readOnly, constraints);
    if (!readOnly) {
        par_values::ReserveMore(constraints, 2);
        par_values::AddOwnMade(constraints, new CoPointOnCurve(*startPoint, *this, false));
        par_values::AddOwnMade(constraints, new CoPointOnCurve(*endPoint, *this, false));
        return;
    }
    par_values::ReserveMore(constraints, 4);
    for (ParCoord* c : {startPoint->x, startPoint->y, endPoint->x, endPoint->y})
        if (c) curve_frame::AddFixing(constraints, *c);
}

// When an editable arc has all its values, they win: only the base part is taken from the other
// object and the arc is rebuilt from its own values. A read-only arc works the other way round,
// taking the other's shape and writing it into the values so that both agree. An object that is no
// elliptic arc changes nothing.
void MdGeoEllArc::Assign(const PrObject& other) {
    const auto* o = dynamic_cast<const MdEllipseArc*>(&other);
    if (!o) return;
    if (!IsReadOnly()) {
        if (IsArcComplete()) {
            MdCurveWithPolygon::Assign(other);
            ParametricInit();
        } else {
            MdEllipseArc::Assign(other);
            FlushPolygon();
        }
        return;
    }
    const MbCartPoint start = o->LimitPoint(1), end = o->LimitPoint(2);
    const MbEllipse& e = o->Ellipse();
    if (IsArcComplete()) {
        SetFromEllipse(e);
        curve_frame::SetPoint(startPoint, start);
        curve_frame::SetPoint(endPoint, end);
        par_values::SetSense(arcSense, o->Forward());
    }
    arc.Init(e.GetA(), e.GetB(), e.GetPlacement(), start, end, !o->Forward());
    FlushPolygon();
}

// Switches the coordinates between registrable and not around a write. The arc's sense is left out
// because it is never stored.
void MdGeoEllArc::WritingBeginEnd(bool begin) {
    SetRegistrableCoords(begin);
    if (startPoint) startPoint->CheckSetRegistrableCoords(begin);
    if (endPoint) endPoint->CheckSetRegistrableCoords(begin);
}

// With all values present the matrices are not applied here; the arc simply follows whatever the
// values now say.
void MdGeoEllArc::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    if (IsArcComplete())
        ParametricInit();
    else
        MdCurveWithPolygon::Transform(geoMatrix, annMatrix);
}

// Reports all 19 coordinates (14 of the ellipse, 4 of the limits, the sense) or, while one of the
// values is missing, none.
void MdGeoEllArc::GetUsedCoords(void* coordinates) {
    if (!IsArcComplete()) return;
    MdParEllipse::GetUsedCoords(coordinates);
    curve_frame::AddPointCoords(coordinates, startPoint);
    curve_frame::AddPointCoords(coordinates, endPoint);
    AddUsedCoord(coordinates, arcSense);
}

void MdGeoEllArc::ParamCoordChanged() {
    if (IsArcComplete()) ParametricInit();
}

// Without a constraint array nothing is made, so the result is null for a point that does not
// exist yet. Index 3, for example, gives quadrants[2].
ParPoint* MdGeoEllArc::GetOrCreateParPoint(int index, void* constraints) {
    if (index < 0 || index > 6) return nullptr;
    if (constraints) CreateAllParCoords(constraints);
    if (index == 0) return centre;
    if (index <= 4) return quadrants[index - 1];
    return index == 5 ? startPoint : endPoint;
}

void MdGeoEllArc::Put() {
    if (!PutCurveBits(style, GetOwner())) CurvePainters::PutGeoCurve(style, arc, polygon.ForPainting());
}

// The index matches GetOrCreateParPoint: start (1) gives 5 and end (2) gives 6.
bool MdGeoEllArc::GetLimitPoint(int which, MbCartPoint& point, int* index) const {
    point = LimitPoint(which);
    if (index) *index = which + 4;
    return true;
}

const MbCurve2D* MdGeoEllArc::GetMathCurveAndBitsArrays(bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                        const RPArray<MbCurve2D>*& hidden) const {
    return MathCurveAndBits(&arc, GetOwner(), hasParts, visible, hidden);
}

// The fraction t is measured on the whole ellipse, which fits the quadrant points but not a
// fraction of the arc, so other points are refused.
bool MdGeoEllArc::PointOnPercent(double t, ParPoint& point, unsigned char axis, double* derivs,
                                 double& residual, int& maxIndex) {
    if (!IsQuadrantPoint(point)) return false;
    return MdParEllipse::PointOnPercent(t, point, axis, derivs, residual, maxIndex);
}

bool MdGeoEllArc::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    return MdParEllipse::PointOn(point, derivs, residual, maxIndex);
}

void MdGeoEllArc::GetDerivedCoordsPointOnPercent(const ParPoint& point, unsigned char axis,
                                                 void* coordinates) {
    MdParEllipse::GetDerivedCoordsPointOnPercent(axis, coordinates);
    if (IsQuadrantPoint(point)) return;
    if (startPoint) AddUsedCoord(coordinates, startPoint->Selected(axis));
    if (endPoint) AddUsedCoord(coordinates, endPoint->Selected(axis));
}

void MdGeoEllArc::GetDerivedCoordsPointOn(void* coordinates) {
    MdParEllipse::GetDerivedCoordsPointOn(coordinates);
}

void MdGeoEllArc::GetDerivedCoordsTangent(void* coordinates) {
    MdParEllipse::GetDerivedCoordsPointOn(coordinates);
}

// Values that are complete but not yet registered still get their constraints; once the centre is
// registered the call changes nothing. Otherwise only the missing values are made, from the
// present arc.
void MdGeoEllArc::CreateAllParCoords(void* constraints) {
    if (IsArcComplete()) {
        if (!centre->x || centre->x->IsRegistered()) return;
    } else {
        CreateParams(*this, Ellipse());
        if (!startPoint) startPoint = new ParPoint(*this, LimitPoint(1));
        if (!endPoint) endPoint = new ParPoint(*this, LimitPoint(2));
        if (!arcSense) arcSense = par_values::MakeSense(*this, Forward());
    }
    AddEllArcConstraints(IsReadOnly(), constraints, true);
}

// The old values are released first, so that what is missing afterwards is exactly what the stream
// did not bring. If it brought no value at all, the arc stays without any.
void MdGeoEllArc::Read(reader& in, MdGeoEllArc* obj) {
    MdEllipseArc::Read(in, obj);
    obj->DeleteParams(*obj);
    curve_frame::ReleasePoint(obj->startPoint, *obj);
    curve_frame::ReleasePoint(obj->endPoint, *obj);
    ReleaseParCoord(obj->arcSense, *obj);
    if (curve_frame::Version(in) >= kArcParamsFrom) {
        obj->ReadParams(in, *obj, true);
        obj->startPoint = curve_frame::ReadPoint(in, *obj);
        obj->endPoint = curve_frame::ReadPoint(in, *obj);
    }
    if (obj->HasAnyParam() || obj->startPoint || obj->endPoint) {
        // The quadrant constraints go to the official list here, once.
        obj->CheckCreateCoordsAfterReading(*obj, obj->Ellipse());
        bool made = false;
        if (!obj->startPoint) obj->startPoint = new ParPoint(*obj, obj->LimitPoint(1)), made = true;
        if (!obj->endPoint) obj->endPoint = new ParPoint(*obj, obj->LimitPoint(2)), made = true;
        // The sense is never in the stream, so it is always derived from the arc just read.
        obj->arcSense = par_values::MakeSense(*obj, obj->Forward());
        if (made && MdGeoEllipse::oficialConstraintsArray)
            obj->AddEllArcConstraints(obj->IsReadOnly(), MdGeoEllipse::oficialConstraintsArray, false);
    }
    obj->ReadBits(in, par_values::kBitsFrom);
}

// The order must match Read: plain part, ellipse values, start, end, drawing bits.
void MdGeoEllArc::Write(writer& out, const MdGeoEllArc* obj) {
    MdEllipseArc::Write(out, obj);
    obj->WriteParams(out);
    CheckWriteParPoint(out, obj->startPoint);
    CheckWriteParPoint(out, obj->endPoint);
    obj->WriteBits(out);
}

// ---- MdAnnEllArc ----

void MdAnnEllArc::Put() { CurvePainters::PutAnnCurve(style, arc, polygon.ForPainting()); }

void MdAnnEllArc::Read(reader& in, MdAnnEllArc* obj) {
    MdEllipseArc::Read(in, obj);
    MdAnnCurve::Read(in, obj);
}

void MdAnnEllArc::Write(writer& out, const MdAnnEllArc* obj) {
    MdEllipseArc::Write(out, obj);
    MdAnnCurve::Write(out, obj);
}
