/*
 * Keeps an infinite line in two forms, an origin with a direction and the angle and signed
 * distance of its normal, and converts between them. Once both normal-form coordinates exist they
 * rule, and Rebuild derives the line from them after a change or a transform. Until then the line
 * itself is copied and transformed. PointOn measures a point against the coordinates, not against
 * the stored line.
 */
#include "drawing/shapes/aux_line.h"

#include <cmath>
#include <numbers>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/abstract_view.h"
#include "geometry/curves/solvers.h"

IMP_PERSISTENT_CLASS(TaAuxLine);

TaAuxLine::TaAuxLine(MdAbstractView* view) : TaCurve(kStyle), line(MbCartPoint(0.0, 0.0), 0.0) {
    SetOwner(view);
}

TaAuxLine::TaAuxLine(const MbLine& l, MdAbstractView* view) : TaCurve(kStyle), line(l) { SetOwner(view); }

TaAuxLine::TaAuxLine(const MbCartPoint& point, double angle, MdAbstractView* view)
    : TaCurve(kStyle), line(point, angle) {
    SetOwner(view);
}

TaAuxLine::~TaAuxLine() {
    ReleaseParCoord(normalAngle, *this);
    ReleaseParCoord(normalDistance, *this);
}

// The normal lies a quarter turn clockwise from the direction. A line through (0, 3) with
// direction (1, 0) has theta -pi/2 before normalising, and Distance gives 0 * 0 - 3 * 1 = -3.
double TaAuxLine::Theta() const {
    double theta = line.direction.DirectionAngle() - std::numbers::pi / 2;
    NormalizeAngle(theta);
    return theta;
}

// The origin's dot product with the normal (direction.y, -direction.x), so its sign fits Theta;
// reversing the direction flips both.
double TaAuxLine::Distance() const {
    return line.origin.x * line.direction.y - line.origin.y * line.direction.x;
}

// Returns false and leaves the line alone unless both coordinates exist; callers then work on the
// line directly. The origin becomes the foot of the normal from (0, 0), so a line given through
// (5, 3) along x comes back with origin (0, 3).
bool TaAuxLine::Rebuild() {
    if (!normalAngle || !normalDistance) return false;
    const double theta = normalAngle->GetValue(), d = normalDistance->GetValue();
    line.origin = MbCartPoint(d * std::cos(theta), d * std::sin(theta));
    line.direction =
        MbDirection(std::cos(theta + std::numbers::pi / 2), std::sin(theta + std::numbers::pi / 2));
    return true;
}

void TaAuxLine::Assign(const PrObject& other) {
    const auto* o = dynamic_cast<const TaAuxLine*>(&other);
    if (o == this) return;
    // The coordinates and the line are set together so that a later Rebuild agrees with the copied
    // line.
    if (o && IsReadOnly()) {
        if (normalAngle) normalAngle->SetValue(o->Theta());
        if (normalDistance) normalDistance->SetValue(o->Distance());
        line.origin = o->line.origin;
        line.direction = o->line.direction;
        return;
    }
    TaCurve::Assign(other);
    // An editable line with both coordinates keeps its own geometry; the other's line is copied
    // only when Rebuild could not run.
    if (Rebuild() || !o) return;
    line.origin = o->line.origin;
    line.direction = o->line.direction;
}

void TaAuxLine::WritingBeginEnd(bool begin) {
    if (normalAngle) normalAngle->CheckSetRegistrable(begin);
    if (normalDistance) normalDistance->CheckSetRegistrable(begin);
}

void TaAuxLine::Transform(const MbMatrix& geoMatrix, const MbMatrix&) {
    // The matrix is applied only without a full pair of coordinates, which would otherwise
    // disagree with the line.
    if (!Rebuild()) line.Transform(geoMatrix);
}

void TaAuxLine::GetUsedCoords(void* coordinates) {
    AddUsedCoord(coordinates, normalAngle);
    AddUsedCoord(coordinates, normalDistance);
}

void TaAuxLine::ParamCoordChanged() { Rebuild(); }

bool TaAuxLine::PointOn(ParPoint& point, double* derivs, double& residual, int& maxIndex) {
    if (!normalAngle || !normalDistance || !point.x || !point.y) return false;
    const double theta = normalAngle->GetValue(), d = normalDistance->GetValue();
    const double qx = point.x->GetValue(), qy = point.y->GetValue();
    const double c = std::cos(theta), s = std::sin(theta);
    // The normal has length 1, so this is the signed distance from the line: theta 0, d 2 and the
    // point (5, 1) give 3.
    residual = c * qx + s * qy - d;
    DerivSink sink(derivs);
    sink.Add(*normalAngle, -s * qx + c * qy);
    sink.Add(*normalDistance, -1.0);
    sink.Add(*point.x, c);
    sink.Add(*point.y, s);
    maxIndex = sink.Max(maxIndex);
    return true;
}

void TaAuxLine::CreateAllParCoords(void* constraints) {
    if (!normalAngle) normalAngle = new ParCoord(*this, Theta());
    if (!normalDistance) normalDistance = new ParCoord(*this, Distance());
    // The angle's registration stands for both coordinates and keeps a repeated call from fixing
    // them twice. An editable line gets no constraints here.
    if (constraints && !normalAngle->IsRegistered() && IsReadOnly()) {
        curve_frame::AddFixing(constraints, *normalAngle);
        curve_frame::AddFixing(constraints, *normalDistance);
    }
}

void TaAuxLine::Read(reader& in, TaAuxLine* obj) {
    TaCurve::Read(in, obj);
    in.readObject(&obj->line);
    if (!curve_frame::HasParPoints(in)) return;
    for (ParCoord** slot : {&obj->normalAngle, &obj->normalDistance}) {
        *slot = ReadTyped<ParCoord>(in);
        // A coordinate from the stream does not yet know this line, so it is added as an owner,
        // which the destructor later releases. If only one was read, Rebuild stays idle.
        if (*slot) (*slot)->AddOwner(*obj);
    }
}

void TaAuxLine::Write(writer& out, const TaAuxLine* obj) {
    TaCurve::Write(out, obj);
    out.writeObject(&obj->line);
    CheckWriteParCoord(out, obj->normalAngle);
    CheckWriteParCoord(out, obj->normalDistance);
}
