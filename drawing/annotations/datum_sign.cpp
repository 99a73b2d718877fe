/*
 * Builds a sign from a leader, a closed frame and a letter, kept in the coordinates of one
 * placement. CalculateBaseCurveProjection turns a curve and a point or a stored parameter into
 * that placement; ConstructAllPrimitives then derives the frame and the letter's position from the
 * leader's end and the measured letter. Moving the sign, resizing the letter or changing the curve
 * ends in ConstructAllPrimitives, so the frame is a result and not a source. The curve, its
 * parameter and the side are shared state: the projection updates the last two, and the link block
 * keeps them in the stream.
 */
#include "drawing/annotations/datum_sign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/model/abstract_view.h"
#include "drawing/symbols/put_symbol.h"
#include "drawing/symbols/terminators.h"
#include "drawing/model/curve_styles.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdBase);

namespace {

const WsStyleId kDatumSignTriangle(59, WsStyleId::wsOptionStyle);

// std::fmod keeps the sign of its argument, so a negative remainder gets one more turn: -pi/2
// becomes 3 pi/2. A tiny negative value can round to 2 pi itself, which DatumFrameShift still
// takes as pointing right.
double Normalised(double a) {
    a = std::fmod(a, Math::PI2);
    return a < 0.0 ? a + Math::PI2 : a;
}

// The width and top of a text's first frame.
void FirstTextFrame(const TaText& text, double& width, double& top) {
    // Zero sizes stand for a letter without text or frames; the caller then builds its smallest
    // frame.
    width = top = 0.0;
    const TeBaseText* t = text.GetText();
    if (!t || !t->frames.Count() || !t->frames[0]) return;
    width = double(t->frames[0]->right) - double(t->frames[0]->left);
    top = t->frames[0]->top;
}

} // namespace

bool CalculateBaseCurveProjection(MdPlAnnObj& object, MbCartPoint* point, MbDirection* direction,
                                  TaCurve* baseCurve, signed char& side, double& t, MbCartPoint& Q,
                                  double& angle) {
    const MbCurve2D* k = baseCurve ? baseCurve->GetConstMathCurve() : nullptr;
    bool found = false;
    if (point) {
        Q = *point;
        // Without a kernel curve the point itself is the place and the object's present x axis
        // gives the angle; t and side stay as they were.
        if (k)
            t = k->PointProjection(*point);
        else
            angle = object.GetPlacement().GetAxisX().DirectionAngle();
        found = true;
    }
    if (!k) return found;
    // When no point was given, t is still the caller's stored parameter, so a sign on a reshaped
    // curve keeps its parameter value, not its spot.
    k->PointOn(t, Q);
    MbVector tangent;
    k->FirstDer(t, tangent);
    const double length = std::hypot(tangent.x, tangent.y);
    // A zero or non-finite derivative becomes the zero vector instead of being divided by its
    // length; a given direction then yields side 0, which turns into +1 below.
    if (length > 0.0 && std::isfinite(length))
        tangent = MbVector(tangent.x / length, tangent.y / length);
    else
        tangent = MbVector(0.0, 0.0);
    angle = tangent.DirectionAngle();
    // With neither direction nor point the stored side is kept, which BaseObjectChanged relies on.
    if (direction) {
        // The z part of tangent x direction: tangent (1, 0) with direction (0, 1) gives 1, side +1
        // and angle 0; direction (0, -1) gives -1, side -1 and angle pi, which turns the local y
        // axis downwards.
        const double c = tangent.x * direction->y - tangent.y * direction->x;
        side = std::fabs(c) < Math::LengthEps ? 0 : (c > 0 ? 1 : -1);
    } else if (point) {
        side = static_cast<signed char>(k->PointRelative(*point));
    }
    if (side == 0) side = 1;
    if (side < 0) angle += std::numbers::pi;
    return true;
}

void GetGeoPointOnAxisY(MdVplAnnObj& object, MbCartPoint& point) {
    point = MbCartPoint(0.0, 5.0);
    point.Transform(object.GetPlacement().LocalToWorld());
    if (MdAbstractView* view = object.GetView()) point.Transform(view->GetModelMatrixInto());
}

bool MdBaseCurveLink::LinkDependsOn(const List<MdViewObj>* objects) const {
    return baseCurve && (!objects || baseCurve->YouOrOwnerExistInList(*objects));
}

bool MdBaseCurveLink::LinkDependsOn(const PArray<MdViewObj>& objects) const {
    return baseCurve && baseCurve->YouOrOwnerExistInArray(objects);
}

void MdBaseCurveLink::ReadLink(reader& in, uint32_t since, bool withPlace) {
    baseCurve = nullptr;
    baseParameter = 0.0;
    side = 1;
    // The defaults set above are the result for streams without a link block.
    if (in.version() < since) return;
    bool present = false;
    baseCurve = ReadBaseCurve(in, present);
    // The test is on present, matching WriteLink, which adds the place only for a non-null curve;
    // leaving the two values unread would shift the reads that follow.
    if (present && withPlace) {
        in >> baseParameter >> side;
        if (side == 0) side = 1;
    }
}

void MdBaseCurveLink::WriteLink(writer& out, bool withPlace) const {
    out.writeObjectPointer(baseCurve);
    if (baseCurve && withPlace) out << baseParameter << side;
}

// Bands of 2 degrees either side of the sheet axes attach the frame by a side middle, the
// quadrants between them by a corner. With wb = 10 and hb = 8, a leader at 90 degrees gives (-5,
// 0), so the frame sits centred above the end; at 135 degrees it gives (-10, 0), so the
// bottom-right corner meets the end.
MbVector DatumFrameShift(double aS, double wb, double hb) {
    const double d = 2.0 * Math::DEGRAD, pi = std::numbers::pi;
    const auto within = [&](double centre) { return aS > centre - d && aS < centre + d; };
    if (within(pi / 2)) return MbVector(-wb / 2, 0);
    if (aS > pi / 2 + d && aS < pi - d) return MbVector(-wb, 0);
    if (within(pi)) return MbVector(-wb, -hb / 2);
    if (aS > pi + d && aS < 1.5 * pi - d) return MbVector(-wb, -hb);
    if (within(1.5 * pi)) return MbVector(-wb / 2, -hb);
    if (aS > 1.5 * pi + d && aS < 2 * pi - d) return MbVector(0, -hb);
    // The rightward band straddles the jump from 2 pi to 0, so it needs two tests instead of
    // within().
    if (aS > 2 * pi - d || aS < d) return MbVector(0, -hb / 2);
    // Directions inside the first quadrant end here: the bottom-left corner itself stands on the
    // leader's end.
    return MbVector(0, 0);
}

MdBase::MdBase(MdAbstractView& view, const char* text)
    : MdVplAnnObj(MbPlacement(), &view, 0),
      leader(WsStyleId(0, WsStyleId::wsOptionStyle), MbCartPoint(), MbCartPoint()),
      letter(MbPlacement(), false, kLetterKind, text) {
    leader.SetOwner(&view);
    letter.SetOwner(&view);
    ClearAfterCreating();
    CalcGabarit();
}

MdBase::MdBase(const MdBase& other)
    : TapeBase(other), MdVplAnnObj(other), leader(other.leader), letter(other.letter) {
    // Gives the copy a frame of its own; two signs sharing one frame pointer would both delete it.
    Init(other);
}

MdBase::MdBase(TapeInit init) : TapeBase(init), MdVplAnnObj(init), leader(init), letter(init) {
    leader.style = WsStyleId(0, WsStyleId::wsOptionStyle);
}

MdBase::~MdBase() { delete frame; }

void MdBase::LooseParts(std::vector<TapeBase*>& parts) {
    MdVplAnnObj::LooseParts(parts);
    ListBaseCurve(parts, baseCurve);
}

void MdBase::Init(const MdBase& other) {
    if (&other == this) return;
    // The duplicate is made before the old frame is deleted, so an exception while copying leaves
    // this sign with its frame.
    MdAnnPolyline* copy = other.frame ? static_cast<MdAnnPolyline*>(other.frame->Duplicate()) : nullptr;
    delete frame;
    frame = copy;
    leader.Assign(other.leader);
    letter.Assign(other.letter);
    baseCurve = other.baseCurve;
    baseParameter = other.baseParameter;
    side = other.side;
}

void MdBase::Assign(const PrObject& other) {
    MdPlGabAnnObj::Assign(other);
    if (const auto* o = dynamic_cast<const MdBase*>(&other)) Init(*o);
}

void MdBase::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    leader.SetLayer(layer);
    letter.SetLayer(layer);
    if (frame) frame->SetLayer(layer);
}

void MdBase::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdVplAnnObj::ViewOwnerChanged(owner, moved, oldScale);
    leader.SetOwner(&owner);
    if (frame) frame->SetOwner(&owner);
    letter.ViewOwnerChanged(owner, moved, oldScale);
}

bool MdBase::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    const bool own = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    const bool inLetter = letter.ChangeInsertsOfFragment(definition, replacement);
    return own || inLetter;
}

void MdBase::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    leader.SetOwner(&owner);
    if (frame) frame->SetOwner(&owner);
    letter.ReadingEnd(owner);
}

bool MdBase::OptionChanged(long id) {
    if (id == 6) {
        // The letter is reformatted first because Rebuild sizes the frame from its measured width.
        letter.Reformat();
        Rebuild(nullptr);
        return true;
    }
    if (id == 1) return true;
    // Other options matter to the sign only if the letter reacts to them, since its size may then
    // differ.
    if (!letter.OptionChanged(id)) return false;
    Rebuild(nullptr);
    return true;
}

bool MdBase::ExistFilling() const { return IsFilledTerminator(leader.beginTerminator); }

bool MdBase::BaseObjectChanged() {
    if (!baseCurve) return false;
    // Null arguments leave the parameter and the side as stored, so the sign travels with the
    // curve instead of being projected anew.
    InitFromBaseCurve(nullptr, nullptr);
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return true;
}

void MdBase::SetDefaultLeader() {
    const double s = GetTriangleSymbolHeight(nullptr);
    // Twice the triangle's height leaves as much shaft beyond the triangle as the triangle is
    // high: with s = 3.5 the leader ends at (0, 7).
    leader.Init(MbCartPoint(0, 0), MbCartPoint(0, 2 * s));
    leader.style = kThinLineStyle;
    leader.beginTerminator = kDatumSignTriangle;
    leader.endTerminator = kNoTerminator;
}

bool MdBase::SetLeaderEndPoint(const MbCartPoint& point, MdAbstractView& view) {
    MbCartPoint e = point;
    e.Transform(view.GetModelMatrixFrom());
    e.Transform(placement_.WorldToLocal());
    MbCartPoint start;
    leader.GetLimitPoint(1, start, nullptr);
    // Written as a negated >=, so that a NaN distance is refused as well.
    if (!(std::hypot(e.x - start.x, e.y - start.y) >= GetTriangleSymbolHeight(nullptr))) return false;
    leader.SetEndPoint(e);
    return true;
}

void MdBase::Init2(const MbCartPoint& point) {
    if (MdAbstractView* view = GetView(); view && SetLeaderEndPoint(point, *view))
        ConstructAllPrimitives(view);
}

void MdBase::ClearAfterCreating() {
    SetDefaultLeader();
    baseCurve = nullptr;
    ConstructAllPrimitives(nullptr);
}

void MdBase::InitBasePoint(MbCartPoint* point, MbDirection* direction) {
    MbCartPoint q;
    double angle = 0.0;
    if (!CalculateBaseCurveProjection(*this, point, direction, baseCurve, side, baseParameter, q, angle))
        return;
    SetModelBound(true);
    // The projection works in model coordinates while the placement is in those of the view, so
    // the point is converted before it becomes the origin.
    if (MdAbstractView* view = GetView()) q.Transform(view->GetModelMatrixFrom());
    placement_ = MbPlacement::Turned(q, angle);
    ConstructAllPrimitives(nullptr);
}

void MdBase::InitFromBaseCurve(MbCartPoint* point, MbDirection* direction) {
    InitBasePoint(point, direction);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdBase::InitWithoutBaseCurve(MbCartPoint& point, double angle, bool inView) {
    baseCurve = nullptr;
    SetModelBound(inView);
    MbCartPoint origin = point;
    if (MdAbstractView* view = GetView(); inView && view) origin.Transform(view->GetModelMatrixFrom());
    placement_ = MbPlacement::Turned(origin, angle);
    ConstructAllPrimitives(nullptr);
}

// Works in local coordinates, with right and up as the sheet's axes seen from there, which keeps
// the frame upright under a turned placement. The leader's direction on the sheet, aS, picks the
// point of the frame that touches the leader. The letter must be formatted by now, since its first
// frame gives the width.
void MdBase::ConstructAllPrimitives(MdAbstractView*) {
    MbCartPoint start, p;
    leader.GetLimitPoint(1, start, nullptr);
    leader.GetLimitPoint(2, p, nullptr);
    const double a = MbVector(p.x - start.x, p.y - start.y).DirectionAngle();
    const double aS = Normalised(AngleToSheet(a));
    const double b = SheetAngleInto(0.0, true);
    const MbVector right(std::cos(b), std::sin(b)), up(-std::sin(b), std::cos(b));

    double w = 0.0, top = 0.0;
    FirstTextFrame(letter, w, top);
    const TeBaseText* t = letter.GetText();
    const double h = GetTextStyleHeight(t ? t->GetStyle() : WsStyleId(), 5.0f);
    // The frame is two text heights high and at least as wide: with h = 5 a letter 3 wide gives 10
    // by 10, and one 12 wide gives 17 by 10.
    const double hb = 2.0 * h, wb = h + std::max(h, w);

    const MbVector shift = DatumFrameShift(aS, wb, hb);
    const MbCartPoint p0(p.x + right.x * shift.x + up.x * shift.y, p.y + right.y * shift.x + up.y * shift.y);
    const MbCartPoint p1(p0.x + up.x * hb, p0.y + up.y * hb);
    const MbCartPoint p2(p1.x + right.x * wb, p1.y + right.y * wb);
    const MbCartPoint p3(p2.x - up.x * hb, p2.y - up.y * hb);
    SArray<MbCartPoint> corners(4, 4);
    // The corners run bottom-left, top-left, top-right, bottom-right, and the closed polyline adds
    // the bottom side.
    for (const MbCartPoint& c : {p0, p1, p2, p3}) corners.Add(c);
    if (!frame) {
        frame = new MdAnnPolyline(corners, true, kThinLineStyle);
        frame->SetLayer(GetLayer());
        frame->SetOwner(GetOwner());
    } else {
        // Refilling the existing polyline keeps its style, layer and owner.
        frame->polyline.Init(corners, true);
    }

    MbCartPoint c(p0.x + (p2.x - p0.x) / 2, p0.y + (p2.y - p0.y) / 2);
    // From the frame's centre, half the letter's width back and half its top down gives the text's
    // starting point, so the letter stands in the middle.
    c = MbCartPoint(c.x - up.x * std::fabs(top) / 2 - right.x * w / 2,
                    c.y - up.y * std::fabs(top) / 2 - right.y * w / 2);
    letter.SetPlacement(MbPlacement(c, right, up));
    letter.SetModelBound(false);
    SetGabaritDirty();
}

void MdBase::Rebuild(MdAbstractView* view) {
    ConstructAllPrimitives(view);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdBase::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    // Matrices apply from left to right: local to world first, then annMatrix.
    const MbMatrix fromAnn = placement_.LocalToWorld() * annMatrix;
    MbVector d(0.0, 1.0);
    d.Transform(fromAnn);
    MdAbstractView* view = GetView();
    if (baseCurve) {
        MbCartPoint o = placement_.GetOrigin();
        if (view) o.Transform(view->GetModelMatrixInto());
        o.Transform(geoMatrix);
        MbDirection dir(d);
        // The moved origin is projected for a new parameter and the moved y axis settles the side;
        // the leader keeps its local coordinates.
        InitFromBaseCurve(&o, &dir);
        return;
    }
    MbCartPoint q = placement_.GetOrigin();
    if (IsModelBound()) {
        if (view) q.Transform(view->GetModelMatrixInto());
        q.Transform(geoMatrix);
        if (view) q.Transform(view->GetModelMatrixFrom());
    } else {
        q.Transform(annMatrix);
    }
    const double length = leader.seg.GetMetricLength();
    // The leader leaves through the old placement and returns through the new one, so this must
    // run before placement_ changes.
    leader.seg.Transform(placement_.LocalToWorld());
    // d is the moved y axis and the x axis lies a quarter turn behind it: an unturned sign has d
    // at pi/2 and gets angle 0. A placement made from an angle alone carries no mirroring or
    // scale.
    placement_ = MbPlacement::Turned(q, d.DirectionAngle() - 1.5707963267948966);
    leader.seg.Transform(annMatrix * placement_.WorldToLocal());
    // annMatrix may have stretched the segment, so the length measured beforehand is put back.
    leader.SetLength(length);
    Rebuild(view);
}

// The letter is not added separately, as the frame is sized to surround it.
void MdBase::CalcGabarit() {
    gabarit_.SetEmpty();
    leader.AddYourGabaritTo(gabarit_);
    if (frame) frame->AddYourGabaritTo(gabarit_);
    gabFlags_ &= uint8_t(~1u);
}

void MdBase::JustAddGabarit(MdCalcGabData& data) {
    leader.AddYourGabarit(data);
    if (frame) frame->AddYourGabarit(data);
}

void MdBase::JustOut() {
    leader.Out();
    if (frame) frame->Out();
    letter.Out();
}

void MdBase::Read(reader& in, MdBase* obj) {
    MdVplAnnObj::Read(in, obj);
    in.readObject(&obj->leader);
    delete obj->frame;
    // The frame is read in place, so an object has to exist first.
    obj->frame = new MdAnnPolyline(TapeInit());
    in.readObject(obj->frame);
    in.readObject(&obj->letter);
    obj->ReadLink(in, kBaseCurveVersion, true);
}

void MdBase::Write(writer& out, const MdBase* obj) {
    MdVplAnnObj::Write(out, obj);
    out.writeObject(&obj->leader);
    if (obj->frame) {
        out.writeObject(obj->frame);
    } else {
        // Read expects a frame record in this position, so an empty polyline is written when there
        // is no frame.
        const MdAnnPolyline none(kThinLineStyle);
        out.writeObject(&none);
    }
    out.writeObject(&obj->letter);
    obj->WriteLink(out, true);
}
