/*
 * Builds and maintains a dimension for the length of an arc, held as two end points in model
 * coordinates plus a local frame. A new or changed arc passes through InitFromArc, which sets
 * nominal, frame and text and then calls ConstructAllPrimitives; a plain rebuild or a layout
 * change goes to ConstructAllPrimitives directly. That method lays the dimension arc first,
 * because the extension lines, the text and the pointer line are derived from it in turn. While
 * baseArc is set it is the source of the geometry; without it the stored points are transformed on
 * their own.
 */
#include "drawing/dimensions/arc_dim.h"

#include <cmath>
#include <memory>

#include "drawing/dimensions/ang_dim.h"
#include "drawing/dimensions/dim_parts.h"
#include "drawing/model/abstract_view.h"
#include "geometry/contours/intersect_analytic.h"
#include "geometry/curves/line.h"
#include "geometry/curves/math_tolerances.h"

IMP_PERSISTENT_CLASS(MdArcDim);

using namespace dim_parts;

namespace {

// Below 1 / cos 15 degrees by a hair: the constant the layouts were made with.
constexpr double kMinRadiusFactor = 1.0352761804100492;

} // namespace

MdArcDim::MdArcDim(MdAbstractView* view) : MdBaseLinDim(view, nullptr, false) {
    auto* arc = new MdAnnArc(kThinLine, MbArc());
    arc->beginTerminator = arc->endTerminator = Symbol(kArrow);
    arc->SetLayer(GetLayer());
    dimLine = arc;
    if (MdDimensionTextLine* line = text.FirstLine()) {
        line->lineFlags |= MdDimensionTextLine::kUser97;
        line->DropAssembled();
    }
}

// The copy points to the same base arc as its source and so follows the same object.
MdArcDim::MdArcDim(const MdArcDim& other)
    : TapeBase(other), MdBaseLinDim(other), basePoint1(other.basePoint1), basePoint2(other.basePoint2),
      baseArc(other.baseArc), arcFlags(uint8_t(other.arcFlags & 7)) {}

MdArcDim::MdArcDim(TapeInit init) : TapeBase(init), MdBaseLinDim(init) {}

// The inherited part is assigned even if the other object is not an arc dimension; the fields
// below are then left alone.
void MdArcDim::Assign(const PrObject& other) {
    MdBaseLinDim::Assign(other);
    const auto* o = dynamic_cast<const MdArcDim*>(&other);
    if (!o || o == this) return;
    basePoint1 = o->basePoint1;
    basePoint2 = o->basePoint2;
    baseArc = o->baseArc;
    arcFlags = uint8_t(o->arcFlags & 7);
}

// The negated comparison also reports a NaN length as degenerate.
bool MdArcDim::IsDegenerate() { return !(nominal >= Math::LengthEps); }

void MdArcDim::LooseParts(std::vector<TapeBase*>& parts) {
    MdBaseLinDim::LooseParts(parts);
    ListBaseCurve(parts, baseArc);
}

// The shared mark is meant to last only while writing, so begin and end calls must come in pairs.
void MdArcDim::WritingBeginEnd(bool begin) {
    MdViewObj::WritingBeginEnd(begin);
    if (baseArc) baseArc->shared = begin;
}

// A null list asks whether there is a base arc at all, so ForgetAssociations(nullptr) unlinks
// whatever arc is set.
bool MdArcDim::IsDependedFrom(const List<MdViewObj>* objects) const {
    return baseArc && (!objects || baseArc->YouOrOwnerExistInList(*objects));
}

bool MdArcDim::IsDependedFrom(const PArray<MdViewObj>& objects) const {
    return baseArc && baseArc->YouOrOwnerExistInArray(objects);
}

void MdArcDim::ForgetAssociations(const List<MdViewObj>* objects) {
    if (IsDependedFrom(objects)) baseArc = nullptr;
}

// The geometry is rebuilt before the degenerate test, so on a result of 2 the dimension has
// already taken the arc's new shape, but the owner is not told.
int MdArcDim::RebuildFromBase() {
    if (!baseArc) return 0;
    InitFromBaseCurve(nullptr, false, nullptr);
    if (IsDegenerate()) return 2;
    if (IsGabaritDirty()) CalcGabarit();
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return 1;
}

// A curve that is not an MdGeoArc clears the link; the rebuild then returns at once and the
// previous geometry stays.
void MdArcDim::SetBaseCurve(TaCurve* curve, bool rebuild) {
    baseArc = dynamic_cast<MdGeoArc*>(curve);
    if (rebuild) InitFromBaseCurve(nullptr, false, nullptr);
}

// Clearing the radial state drops kAutoRadial too, while setting it leaves that bit for
// InitFromArc to add. If the state does not change, no rebuild happens even when one is asked for.
void MdArcDim::SetFromCentre(bool radial, bool rebuild) {
    if (((arcFlags & kRadial) != 0) == radial) return;
    if (radial) {
        arcFlags |= kRadial;
    } else {
        arcFlags &= uint8_t(~(kRadial | kAutoRadial));
    }
    if (rebuild) Rebuild(nullptr);
}

// Goes from model to view coordinates and then into placement_, so the result holds only for the
// current placement_. A value of which other than 1 gives the second point.
void MdArcDim::GetLocalBase(MbCartPoint& out, MdAbstractView& view, int which) const {
    out = which == 1 ? basePoint1 : basePoint2;
    out.Transform(view.GetModelMatrixFrom());
    out.Transform(placement_.WorldToLocal());
}

void MdArcDim::InitFromArc(MdAbstractView* view, const MbArc& arc, double radius, bool keepText) {
    view = ViewOf(view);
    nominal = arc.GetMetricLength();
    const double span = arc.GetTMax();
    // An arc that shrinks from 200 to 150 degrees returns to parallel lines only if kAutoRadial
    // shows that the switch was made here; a radial layout chosen through SetFromCentre alone
    // stays.
    if (span <= Math::PI2 * 0.5 + Math::AngleEps) {
        if ((arcFlags & (kRadial | kAutoRadial)) == (kRadial | kAutoRadial)) {
            SetFromCentre(false, false);
            arcFlags &= uint8_t(~kAutoRadial);
        }
    } else if (!(arcFlags & kRadial)) {
        SetFromCentre(true, false);
        arcFlags |= kAutoRadial;
    }
    float angle = 0.0f;
    // The angle must be read from the old layout, before placement_ and the dimension arc change.
    // It is kept only for text on a shelf or placed by hand.
    const bool withText = keepText && (shelf || (flags & kHandPosition));
    if (withText) angle = arc_text::GetTextPosParam(*this);
    MbCartPoint C;
    arc.GetCentre(C);
    arc.GetStartPoint(basePoint1);
    arc.GetEndPoint(basePoint2);
    const double alpha = PolarAngle(basePoint1.x - C.x, basePoint1.y - C.y);
    if (view) C.Transform(view->GetModelMatrixFrom());
    const double c = std::cos(alpha), s = std::sin(alpha);
    placement_ = MbPlacement(C, MbVector(c, s), MbVector(-s, c));
    SetModelBound(true);
    // The text needs the new nominal, and the layout below needs the size of the new text.
    RegenerateText();
    const bool clockwise = arc.GetT2() <= arc.GetT1();
    ConstructAllPrimitives(view, &radius, &clockwise, withText ? &angle : nullptr);
}

void MdArcDim::InitFromBaseCurve(const MbMatrix*, bool recalcGabarit, const double* radius) {
    if (!baseArc) return;
    MdAbstractView* view = GetView();
    const MdAnnArc* a = arc_text::DimArc(*this);
    const double current = a ? a->arc.GetRadius() : 0.0;
    double R = current;
    if (radius) {
        R = *radius;
    } else if (view) {
        MbCartPoint b1;
        GetLocalBase(b1, *view, 1);
        // Keeps the gap between the measured arc and the dimension arc. basePoint1 and placement_
        // still describe the arc before the change, as InitFromArc overwrites them later. With a
        // dimension radius of 50, an old distance of 40 and a new arc radius of 30 at scale 1, the
        // result is |50 - 40 + 30| = 40, again 10 away.
        R = std::fabs(current - (b1 - MbCartPoint()).Length() + baseArc->arc.GetRadius() * double(view->GetScale()));
    }
    InitFromArc(view, baseArc->arc, R, true);
    if (recalcGabarit && IsGabaritDirty()) CalcGabarit();
}

// A null radius or direction is taken from the present dimension arc. Without a view or a
// dimension arc nothing is touched.
void MdArcDim::ConstructAllPrimitives(MdAbstractView* view, const double* radius, const bool* clockwise,
                                      const float* textAngle) {
    view = ViewOf(view);
    MdAnnArc* dimArc = arc_text::DimArc(*this);
    if (!view || !dimArc) return;
    double R = radius ? *radius : dimArc->arc.GetRadius();
    const bool cw = clockwise ? *clockwise : arc_text::IsClockwise(*this);
    const MbCartPoint O(0, 0);
    MbCartPoint B1, B2;
    GetLocalBase(B1, *view, 1);
    GetLocalBase(B2, *view, 2);
    if (arcFlags & kRadial) {
        // The local x axis points at the first base point, so the start angle is 0 and only the
        // end angle is computed.
        dimArc->Init(O, 0.0, PolarAngle(B2.x, B2.y), R, cw);
    } else {
        const MbVector u1(MbDirection(O, B1)), u2(MbDirection(O, B2));
        MbVector b = u1;
        // Unit vectors at 0 and 90 degrees give a bisector at 45. Opposite vectors sum to about
        // zero and have no usable direction, so the perpendicular of u1 stands in; coinciding ones
        // keep u1.
        if (std::fabs(u1.Cross(u2)) >= Math::AngleEps) {
            const MbVector sum = u1 + u2;
            if (sum.Length() > 0) b = sum / sum.Length();
        } else if (u1.x * u2.x + u1.y * u2.y <= 0) {
            b = MbVector(-u1.y, u1.x);
        }
        const MbLine L(B1, MbDirection(b.x, b.y));
        const double dist = std::fabs(b.Cross(O - B1));
        // A smaller circle could miss L or barely touch it. With base points at radius 40, each 60
        // degrees from the bisector, dist is 34.64 and R becomes at least 35.86.
        if (R < dist * kMinRadiusFactor) R = dist * kMinRadiusFactor;
        const MbCircle circle(O, R);
        MbCrossPoint cross[2];
        const int n = IntersectLineCircle(&L, &circle, cross);
        // Used if no crossing is found: B1 moved along the bisector by the difference of the two
        // radii.
        MbCartPoint D1 = B1 + b * (R - (B2 - O).Length());
        if (n > 0) {
            int best = 0;
            // L is anchored at B1, so the parameter of smaller magnitude marks the crossing nearer
            // to it.
            if (n == 2 && std::fabs(cross[1].t1) < std::fabs(cross[0].t1)) best = 1;
            D1 = cross[best].p;
        }
        // Mirrors D1 across the bisector; m is twice its signed distance from it. With b = (1, 0)
        // and D1 = (3, 4), m is 8 and D2 is (3, -4).
        const double m = 2 * ((D1.y - O.y) * b.x - (D1.x - O.x) * b.y);
        const MbCartPoint D2 = D1 + MbVector(b.y, -b.x) * m;
        dimArc->Init(O, R, D1, D2, cw);
    }
    CheckArrowInside();
    ConstructProjLines(*view);
    CalcTextPositionAndDimLineExtension(textAngle);
    ConstructPointerToArc(*view);
    SetGabaritDirty();
}

void MdArcDim::ConstructProjLines(MdAbstractView& view) {
    const MdAnnArc* dimArc = arc_text::DimArc(*this);
    if (!dimArc) return;
    const double o = Overrun();
    const MbCartPoint O(0, 0);
    for (int k = 1; k <= 2; ++k) {
        // A suppressed line is skipped here, neither rebuilt nor dropped.
        if (flags & (k == 1 ? kNoFirstLine : kNoSecondLine)) continue;
        MbCartPoint B;
        GetLocalBase(B, view, k);
        const bool radial = (arcFlags & kRadial) != 0;
        const MbCartPoint S = radial ? O : B;
        MbCartPoint E;
        dimArc->GetLimitPoint(k, E, nullptr);
        // If the dimension arc lies inside the measured one, the radial line still has to reach
        // the base point: for radii 30 and 40 it ends at 40 plus the overrun.
        if (radial && (B - O).Length() > (E - O).Length()) E = B;
        E = E + MbDirection(S, E) * o;
        SetSeg(k == 1 ? projLine1 : projLine2, S, E, GetLayer());
        SetGabaritDirty();
    }
}

void MdArcDim::ConstructPointerToArc(MdAbstractView& view) {
    MbRect r;
    text.GetLocalGabarit(r);
    // An inverted or unbounded rectangle counts as no text, and any existing pointer line is then
    // dropped.
    const bool textThere = r.xmax - r.xmin >= -Math::LengthEps && r.ymax - r.ymin >= -Math::LengthEps &&
                           r.xmax > -1e299 && r.xmin < 1e299;
    if (!(arcFlags & kPointer) || !textThere) {
        Drop(further);
        SetGabaritDirty();
        return;
    }
    const MbCartPoint O(0, 0);
    MbCartPoint B1, B2;
    GetLocalBase(B1, view, 1);
    GetLocalBase(B2, view, 2);
    const int sense = arc_text::IsClockwise(*this) ? -1 : 1;
    const MbArc measured(O, (B1 - O).Length(), B1, B2, sense);
    MbCartPoint T;
    if (shelf) {
        GetShelfPoint(1, T);
    } else {
        const double x = (r.xmax - r.xmin) / 2;
        MbCartPoint top(x, r.ymax), bottom(x, r.ymin);
        top.Transform(text.GetPlacement().LocalToWorld());
        bottom.Transform(text.GetPlacement().LocalToWorld());
        // Picks the text edge nearer to the measured arc, so the pointer leaves from the side
        // facing it.
        T = measured.DistanceToPoint(top) < measured.DistanceToPoint(bottom) ? top : bottom;
    }
    const double span = measured.GetTMax();
    MbCartPoint pa, pb;
    // The foot of the pointer is sought on the middle 80 percent of the arc, away from its ends: a
    // span of 2.0 gives 0.2 to 1.8.
    double ta = 0.1 * span, tb = 0.9 * span;
    measured.PointOn(ta, pa);
    measured.PointOn(tb, pb);
    const MbArc shortened(O, (B1 - O).Length(), pa, pb, sense);
    double t = shortened.PointProjection(T);
    MbCartPoint P;
    shortened.PointOn(t, P);
    SetSeg(further, P, T, GetLayer());
    SetGabaritDirty();
}

void MdArcDim::CalcTextPositionAndDimLineExtension(const float* textAngle) {
    // The shelf gets the first try; a false result sends the text to the placement without one.
    if (!arc_text::PlaceOnShelf(*this, textAngle, true)) CalcTextPositionWithoutShelf(textAngle);
    SetGabaritDirty();
}

void MdArcDim::CalcTextPositionWithoutShelf(const float* textAngle) {
    arc_text::PlaceWithoutShelf(*this, textAngle, true);
}

void MdArcDim::Rebuild(MdAbstractView* view) {
    ConstructAllPrimitives(view, nullptr, nullptr, nullptr);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdArcDim::RebuildAfterOwnerParametersChanged(double oldScale) {
    MdAbstractView* view = GetView();
    // The returned value is owned here. Null means no new radius, and the present one is kept.
    std::unique_ptr<double> r(arc_text::CheckLayoutScaling(*this, view, oldScale, nullptr));
    ConstructAllPrimitives(view, r.get(), nullptr, nullptr);
}

void MdArcDim::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    std::unique_ptr<double> r(arc_text::CheckLayoutScaling(*this, nullptr, 1.0, &geoMatrix));
    // A linked dimension is laid out again from the arc as it stands, so its stored points are not
    // transformed here.
    if (baseArc) {
        InitFromBaseCurve(&annMatrix, true, r.get());
        return;
    }
    basePoint1.Transform(geoMatrix);
    basePoint2.Transform(geoMatrix);
    MbCartPoint C = placement_.GetOrigin();
    // placement_ holds the centre in view coordinates while geoMatrix acts on model coordinates,
    // hence the way back first.
    if (MdAbstractView* v = GetView()) C.Transform(v->GetModelMatrixInto());
    C.Transform(geoMatrix);
    const int sense = arc_text::IsClockwise(*this) ? -1 : 1;
    nominal = MbArc(C, (basePoint1 - C).Length(), basePoint1, basePoint2, sense).GetMetricLength();
    RegenerateText();
    MdPlAnnObj::Transform(geoMatrix, annMatrix);
    ConstructAllPrimitives(nullptr, r.get(), nullptr, nullptr);
}

void MdArcDim::Read(reader& in, MdArcDim* obj) {
    MdBaseLinDim::Read(in, obj);
    in >> obj->basePoint1.x >> obj->basePoint1.y >> obj->basePoint2.x >> obj->basePoint2.y;
    obj->baseArc = ReadBase<MdGeoArc>(in);
    // The pointer line held so far is dropped before its pointer is overwritten.
    Drop(obj->further);
    obj->further = in.readPointer<MdAnnLineSeg>(true);
    obj->arcFlags = uint8_t(in.readU8() & 7);
}

// The order and widths of the fields must match Read.
void MdArcDim::Write(writer& out, const MdArcDim* obj) {
    MdBaseLinDim::Write(out, obj);
    out << obj->basePoint1.x << obj->basePoint1.y << obj->basePoint2.x << obj->basePoint2.y;
    WriteBase(out, obj->baseArc);
    out.writeObjectPointer(obj->further);
    out << uint8_t(obj->arcFlags & 7);
}
