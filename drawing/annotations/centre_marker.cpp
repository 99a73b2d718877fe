/*
 * Keeps two crossing axis lines on the centre of a base curve and draws them, or a small cross
 * when there are none. Axis ends are held in the marker's local coordinates, so placement_ must be
 * current before they are measured or drawn. GetBaseCurveInfo reads centre, direction and half
 * extents from the curve, InitFromBaseCurve turns them into placement_ and axis ends, and
 * CorrectAxis lays a segment back on its local axis. Rebuilding, moving and rescaling a marker
 * with a base curve pass through InitFromBaseCurve, which marks the gabarit dirty for CalcGabarit
 * to renew.
 */
#include "drawing/annotations/centre_marker.h"

#include <cmath>
#include <utility>

#include "drawing/annotations/datum_sign.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/curve_styles.h"
#include "drawing/model/painters.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/ellipse_arc_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "drawing/shapes/polygon_obj.h"
#include "drawing/symbols/put_symbol.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/pen_cache.h"

IMP_PERSISTENT_CLASS(MdCentreMarker);

namespace {

// The axial line: number 2 of the curve style bank.
const WsStyleId kAxialLine(uint16_t(0x4002));
const WsStyleId kCentreCross(58, WsStyleId::wsOptionStyle);

// Builds y as x turned a quarter turn to the left, so x (0, 1) gives y (-1, 0). The result is
// right-handed whatever placement the direction came from.
MbPlacement Upright(const MbCartPoint& origin, const MbDirection& x) {
    return MbPlacement(origin, MbVector(x.x, x.y), MbVector(-x.y, x.x));
}

} // namespace

// Both axes must exist before SetBaseCurve, because InitFromBaseCurve stretches existing axes and
// creates none. With a null or refused curve they stay at zero length on the local origin.
MdCentreMarker::MdCentreMarker(MdAbstractView& view, TaCurve* base)
    : MdVplAnnObj(MbPlacement(), &view, 0), axis1(new MdAnnLineSeg(kAxialLine, MbCartPoint(), MbCartPoint())),
      axis2(new MdAnnLineSeg(kAxialLine, MbCartPoint(), MbCartPoint())), markerFlags(kAllAutomatic) {
    axis1->SetOwner(&view);
    axis2->SetOwner(&view);
    SetBaseCurve(base);
    if (IsGabaritDirty()) {
        CalcGabarit();
        gabFlags_ &= uint8_t(~1u);
    }
}

MdCentreMarker::MdCentreMarker(const MdCentreMarker& other)
    : TapeBase(other), MdVplAnnObj(other), MdBaseCurveLink(other), markerFlags(other.markerFlags) {
    // The member initialisers have left both axis pointers null, so the deletes inside CopyAxes
    // free nothing here.
    CopyAxes(other);
}

MdCentreMarker::MdCentreMarker(TapeInit init) : TapeBase(init), MdVplAnnObj(init) {}

MdCentreMarker::~MdCentreMarker() {
    delete axis1;
    delete axis2;
}

// Both duplicates are made before the old axes are deleted, so an exception during copying leaves
// the present axes in place. An axis missing in the source ends up missing here too.
void MdCentreMarker::CopyAxes(const MdCentreMarker& other) {
    MdAnnLineSeg* a1 = other.axis1 ? static_cast<MdAnnLineSeg*>(other.axis1->Duplicate()) : nullptr;
    MdAnnLineSeg* a2 = other.axis2 ? static_cast<MdAnnLineSeg*>(other.axis2->Duplicate()) : nullptr;
    delete axis1;
    delete axis2;
    axis1 = a1;
    axis2 = a2;
}

void MdCentreMarker::Assign(const PrObject& other) {
    MdPlGabAnnObj::Assign(other);
    const auto* o = dynamic_cast<const MdCentreMarker*>(&other);
    if (!o || o == this) return;
    CopyAxes(*o);
    markerFlags = o->markerFlags;
    // The pointer is copied directly instead of through SetBaseCurve, which would derive the axis
    // ends again over those just copied. Both markers then refer to the same curve.
    baseCurve = o->baseCurve;
}

void MdCentreMarker::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    if (axis1) axis1->SetLayer(layer);
    if (axis2) axis2->SetLayer(layer);
}

// False means the curve kind is not supported, and InitFromBaseCurve then drops the link. True
// with axesAllowed false accepts the curve as a centre but not for axes. The direction argument
// matters for circles and arcs; the other kinds supply their own placement.
bool MdCentreMarker::GetBaseCurveInfo(BaseCurveInfo& info, const MbDirection* direction) const {
    if (!baseCurve) return false;
    info.axesAllowed = true;
    // A circle or arc gives no axis direction here, so without an argument the current x axis is
    // kept and a turned marker stays turned when rebuilt.
    const MbDirection x = direction ? *direction : placement_.GetAxisX();
    MbCartPoint centre;
    switch (baseCurve->GetObjType()) {
    case mdt_Circle:
        if (const auto* c = dynamic_cast<const MdCircle*>(baseCurve)) {
            c->circle.GetCentre(centre);
            info.place = Upright(centre, x);
            info.a = info.b = c->circle.GetRadius();
            return true;
        }
        return false;
    case mdt_Arc:
        if (const auto* c = dynamic_cast<const MdArc*>(baseCurve)) {
            c->arc.GetCentre(centre);
            info.place = Upright(centre, x);
            info.a = info.b = c->arc.GetRadius();
            return true;
        }
        return false;
    case mdt_Ellipse:
        if (const auto* e = dynamic_cast<const MdEllipse*>(baseCurve)) {
            info.place = e->ellipse.GetPlacement();
            info.a = e->ellipse.GetA();
            info.b = e->ellipse.GetB();
            return true;
        }
        return false;
    case mdt_EllipseArc:
        if (const auto* e = dynamic_cast<const MdEllipseArc*>(baseCurve)) {
            const MbEllipse& basis = e->Ellipse();
            info.place = basis.GetPlacement();
            info.a = basis.GetA();
            info.b = basis.GetB();
            return true;
        }
        return false;
    case mdt_Rectangle:
        if (const auto* r = dynamic_cast<const MdGeoRectangle*>(baseCurve)) {
            double height = 0.0, width = 0.0;
            r->GetParameters(info.place, height, width);
            // The sign of the size is dropped before halving: width -40 and height 30 give a = 20
            // and b = 15.
            info.a = std::fabs(width) * 0.5;
            info.b = std::fabs(height) * 0.5;
            return true;
        }
        return false;
    case mdt_RegularPolygon:
        if (const auto* p = dynamic_cast<const MdGeoRegularPolygon*>(baseCurve)) {
            // With three sides or fewer the first test decides and GetParametersForAxes is not
            // called. Either way the polygon still yields a placement, so the marker can stand on
            // it as a plain cross.
            if (p->sideCount <= 3 || !p->GetParametersForAxes(info.place, info.a, info.b)) {
                p->GetPlace(info.place);
                info.a = info.b = 0.0;
                info.axesAllowed = false;
            }
            return true;
        }
        return false;
    default: return false;
    }
}

// Derives placement and automatic ends from the base curve. The motion, when given, is applied in
// world coordinates and serves to carry free ends along; the centre itself comes from the curve.
void MdCentreMarker::InitFromBaseCurve(const MbDirection* direction, const MbMatrix* motion) {
    if (!baseCurve) return;
    BaseCurveInfo info;
    if (!GetBaseCurveInfo(info, direction)) {
        // A refused curve is unlinked, while placement and axes stay as they were. SetBaseCurve
        // detects the refusal by finding baseCurve changed.
        baseCurve = nullptr;
        return;
    }
    const bool moved = motion && HasAxes();
    MbMatrix m;
    // This half of the matrix needs the old placement, so it must be taken before placement_ is
    // overwritten below.
    if (moved) m = placement_.LocalToWorld() * *motion;

    SetModelBound(true);
    MdAbstractView* view = GetView();
    MbCartPoint origin = info.place.GetOrigin();
    // The curve's centre is in model coordinates and the placement in the view's annotation
    // coordinates. Half extents are brought over separately, by the view scale.
    if (view) origin.Transform(view->GetModelMatrixFrom());
    placement_ = Upright(origin, info.place.GetAxisX());
    // Now m leads from the old local system to the world, through the motion, and into the new
    // local system, so an axis can be transformed in one step.
    if (moved) m = m * placement_.WorldToLocal();

    // This is lasting: nothing here creates the axes again if the curve later permits them.
    if (!info.axesAllowed) DeleteAxis(true, true);
    if (!HasAxes()) return;
    const double s = view ? double(view->GetScale()) : 1.0;
    // Free ends are moved first and automatic ends overwritten afterwards, so an axis with one end
    // of each sort gets both right. When both ends are automatic the transform is skipped, since
    // its result would be replaced anyway.
    auto follow = [&](MdAnnLineSeg& axis, uint8_t endBit, uint8_t startBit, double half) {
        const bool bothAutomatic = (markerFlags & endBit) && (markerFlags & startBit);
        const bool transformed = moved && !bothAutomatic;
        if (transformed) axis.Transform(m, m);
        // The overhang is added after scaling and so keeps its size on the sheet. A half extent of
        // 10 at scale 2 gives ends at -22 and 22.
        const double start = -(half * s + kOverhang), end = half * s + kOverhang;
        if (transformed || (markerFlags & (endBit | startBit)))
            CorrectAxis(axis, (markerFlags & startBit) ? &start : nullptr,
                        (markerFlags & endBit) ? &end : nullptr);
    };
    follow(*axis1, kAxis1End, kAxis1Start, info.a);
    if (axis2 && (markerFlags & (kAxis2End | kAxis2Start))) follow(*axis2, kAxis2End, kAxis2Start, info.b);
    SetGabaritDirty();
}

// Tells the axes apart by address: a segment that is not axis1 is treated as lying along local y.
// A null start or end keeps that end's present coordinate.
void MdCentreMarker::CorrectAxis(MdAnnLineSeg& axis, const double* start, const double* end) {
    MbCartPoint p1, p2;
    axis.GetLimitPoint(1, p1, nullptr);
    axis.GetLimitPoint(2, p2, nullptr);
    const bool first = &axis == axis1;
    // References to the coordinates along the axis; the cross coordinates are zeroed below, which
    // removes any sideways drift left by a transform.
    double& c1 = first ? p1.x : p1.y;
    double& c2 = first ? p2.x : p2.y;
    (first ? p1.y : p1.x) = 0.0;
    (first ? p2.y : p2.x) = 0.0;
    if (start) c1 = *start;
    if (end) c2 = *end;
    // Restores start <= end, for instance after a mirroring has turned -12 and 12 into 12 and -12.
    if (c1 > c2) std::swap(p1, p2);
    axis.Init(p1, p2);
}

// The flags of a deleted axis go back to automatic, so no free-end state outlives the segment it
// described.
void MdCentreMarker::DeleteAxis(bool first, bool second) {
    if (first) {
        delete axis1;
        axis1 = nullptr;
        markerFlags |= kAxis1End | kAxis1Start;
    }
    if (second) {
        delete axis2;
        axis2 = nullptr;
        markerFlags |= kAxis2End | kAxis2Start;
    }
}

// Setting the present curve again does not recompute anything. A null curve unlinks the marker,
// leaves its geometry alone and returns false.
bool MdCentreMarker::SetBaseCurve(TaCurve* curve) {
    if (curve != baseCurve) {
        baseCurve = curve;
        InitFromBaseCurve(nullptr, nullptr);
    }
    return curve && baseCurve == curve;
}

void MdCentreMarker::Rebuild(MdAbstractView*) {
    InitFromBaseCurve(nullptr, nullptr);
    if (IsGabaritDirty()) CalcGabarit();
}

int MdCentreMarker::BaseObjectChangedState() {
    if (!baseCurve) return 0;
    InitFromBaseCurve(nullptr, nullptr);
    if (IsGabaritDirty()) CalcGabarit();
    // A degenerate marker is reported as 2 and the owner is not notified; BaseObjectChanged treats
    // 2 like 1.
    if (IsDegenerate()) return 2;
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return 1;
}

// With a base curve the new centre is read from the curve, so geoMatrix is unused and annMatrix
// just carries axis ends.
void MdCentreMarker::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    if (baseCurve) {
        InitFromBaseCurve(nullptr, &annMatrix);
        if (IsGabaritDirty()) CalcGabarit();
        return;
    }
    // Taken before the base class call, and completed with the inverse of the placement
    // afterwards, so that the axes end up in the new local system.
    MbMatrix m = placement_.LocalToWorld() * annMatrix;
    MdPlAnnObj::Transform(geoMatrix, annMatrix);
    if (!HasAxes()) return;
    m = m * placement_.WorldToLocal();
    for (MdAnnLineSeg* axis : {axis1, axis2}) {
        if (!axis) continue;
        axis->Transform(m, m);
        CorrectAxis(*axis, nullptr, nullptr);
    }
    SetGabaritDirty();
    CalcGabarit();
}

void MdCentreMarker::ProcessChangeScale(double k) {
    // A ratio that is not finite would spoil the axis coordinates for good, so it is ignored along
    // with ratios near 1.
    if (!std::isfinite(k) || std::fabs(k - 1.0) <= Math::LengthEps) return;
    if (baseCurve) {
        MbMatrix s;
        // InitFromBaseCurve applies its motion in world coordinates, so the scaling is centred on
        // the placement's origin there.
        s.Init(placement_.GetOrigin(), k, k);
        InitFromBaseCurve(nullptr, &s);
    } else if (HasAxes()) {
        MbMatrix s;
        // Here the segments are scaled directly in local coordinates, where the centre is (0, 0).
        // Both ends scale whatever their flags: with k = 2 an end at 12 goes to 24.
        s.Init(MbCartPoint(), k, k);
        for (MdAnnLineSeg* axis : {axis1, axis2}) {
            if (!axis) continue;
            axis->Transform(s, s);
            CorrectAxis(*axis, nullptr, nullptr);
        }
        SetGabaritDirty();
    }
    if (IsGabaritDirty()) CalcGabarit();
}

void MdCentreMarker::OwnerParametersChanged(bool rotated, bool scaled, float oldScale) {
    MdAbstractView* view = GetView();
    // The old scale is a divisor below, so values near zero take the ordinary path instead.
    if (scaled && view && oldScale > Math::LengthEps) {
        MdPlAnnObj::OwnerParametersChanged(rotated, scaled, oldScale);
        ProcessChangeScale(double(view->GetScale()) / double(oldScale));
        return;
    }
    MdVplAnnObj::OwnerParametersChanged(rotated, scaled, oldScale);
}

void MdCentreMarker::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdPlAnnObj::ViewOwnerChanged(owner, moved, oldScale);
    if (axis1) axis1->SetOwner(&owner);
    if (axis2) axis2->SetOwner(&owner);
    MdAbstractView* view = GetView();
    if (moved && view && oldScale > Math::LengthEps)
        ProcessChangeScale(double(view->GetScale()) / double(oldScale));
}

void MdCentreMarker::CalcGabarit() {
    gabarit_.SetEmpty();
    // Including the centre keeps the box from being empty when there are no axes.
    gabarit_.Include(0.0, 0.0);
    for (MdAnnLineSeg* axis : {axis1, axis2})
        if (axis) axis->AddYourGabaritTo(gabarit_);
    gabFlags_ &= uint8_t(~1u);
}

// Transforms the end points one by one instead of the cached local box, which would give too large
// a rectangle for a turned marker.
void MdCentreMarker::AddYourGabaritTo(MbRect& r) {
    const MbMatrix& from = placement_.LocalToWorld();
    MbCartPoint c;
    c.Transform(from);
    r.Include(c.x, c.y);
    for (MdAnnLineSeg* axis : {axis1, axis2}) {
        if (!axis) continue;
        for (int which : {1, 2}) {
            MbCartPoint p;
            axis->GetLimitPoint(which, p, nullptr);
            p.Transform(from);
            r.Include(p.x, p.y);
        }
    }
}

void MdCentreMarker::JustAddGabarit(MdCalcGabData& data) {
    if (HasAxes()) {
        for (MdAnnLineSeg* axis : {axis1, axis2})
            if (axis) axis->AddYourGabarit(data);
        return;
    }
    MbCartPoint c;
    c.Transform(data.Last(false));
    data.gabarit.Include(c.x, c.y);
}

// Draws in local coordinates, so the caller must have the placement in force. In continuous mode
// no pen is chosen here; otherwise hidden selects the hiding pen with the width of the normal one.
void MdCentreMarker::PutMarker(bool continuous, bool hidden) {
    GrCurveStylesBank* bank = GrCurveStylesBank::Get();
    if (!HasAxes()) {
        if (!continuous) {
            if (GrPen* pen = bank->GetPen(kThinLineStyle)) {
                if (hidden)
                    WantHidePen(pen->width, 0);
                else
                    WantPen(*pen);
            }
        }
        const MbDirection along(1.0, 0.0);
        PutAnnSymbol(kCentreCross, MbCartPoint(), &along, false, continuous);
        return;
    }
    GrBaseCurvePainter* painter = CurvePainters::Ann;
    if (!painter) return;
    if (continuous) {
        for (MdAnnLineSeg* axis : {axis1, axis2})
            if (axis) painter->PutContLineSeg(axis->seg);
        return;
    }
    GrPen* pen = bank->GetPen(kAxialLine);
    if (hidden && pen) WantHidePen(pen->width, 0);
    for (MdAnnLineSeg* axis : {axis1, axis2}) {
        if (!axis) continue;
        if (!hidden && pen) WantPen(*pen);
        // Drawing two halves from the centre starts the dash pattern there for both, so it runs
        // symmetrically outwards.
        for (int which : {1, 2}) {
            MbCartPoint p;
            axis->GetLimitPoint(which, p, nullptr);
            const double length = std::hypot(p.x, p.y);
            MbCartPoint end(1.0, 0.0);
            if (length > Math::FineEps)
                end = MbCartPoint(p.x, p.y);
            else
                end = MbCartPoint(length, 0.0);
            MbLineSeg half(MbCartPoint(), end);
            // Hide pairs belong to the whole axis and must be converted to the half being drawn;
            // if none fall on it, the half is drawn without pairs.
            if (axis->hidePairs.Count()) {
                SArray<MdHidePair> pairs;
                axis->MakeHidePairsForOtherCurve(half, pairs);
                painter->PutLineSeg(kAxialLine, half, pairs.Count() ? &pairs : nullptr);
            } else {
                painter->PutLineSeg(kAxialLine, half);
            }
        }
    }
}

void MdCentreMarker::LooseParts(std::vector<TapeBase*>& parts) {
    MdVplAnnObj::LooseParts(parts);
    ListBaseCurve(parts, baseCurve);
}

// The order of reads must match Write. The old axes are deleted first because the pointers are
// about to be replaced.
void MdCentreMarker::Read(reader& in, MdCentreMarker* obj) {
    MdVplAnnObj::Read(in, obj);
    delete obj->axis1;
    delete obj->axis2;
    obj->axis1 = in.readPointer<MdAnnLineSeg>(true);
    obj->axis2 = in.readPointer<MdAnnLineSeg>(true);
    // Bits outside the four end flags are dropped on reading as on writing.
    obj->markerFlags = uint8_t(in.readU8() & kAllAutomatic);
    obj->ReadLink(in, 0, false);
}

void MdCentreMarker::Write(writer& out, const MdCentreMarker* obj) {
    MdVplAnnObj::Write(out, obj);
    out.writeObjectPointer(obj->axis1);
    out.writeObjectPointer(obj->axis2);
    out.writeU8(uint8_t(obj->markerFlags & kAllAutomatic));
    obj->WriteLink(out, false);
}
