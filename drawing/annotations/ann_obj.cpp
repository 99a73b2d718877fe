/*
 * Places annotation objects in their owner's frame, keeps model-bound origins on the geometry, and
 * brackets painting with clip, matrix and filter state. Extents start in local coordinates and are
 * carried outward through the placement. Objects that regenerate their primitives call the base
 * handler first, so that Rebuild sees the updated placement. The clip and matrix stacks are shared
 * through GrDraw::Tool, so whatever an object pushes must be popped before the next one paints.
 */
#include "drawing/annotations/ann_obj.h"

#include <cmath>

#include "drawing/model/abstract_view.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/macro_obj.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"

namespace {

// A view scale at or below this leaves a model-bound origin where it is.
constexpr double kMinViewScale = 1.0 / 8388608.0; // 2^-23

// NaN fails this test as well as infinity.
bool IsFinite(const MbMatrix& m) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(m.El(i, j))) return false;
    return true;
}

void PopClip(PArray<MbRect>& clips) {
    if (clips.Count()) clips.DetachAt(clips.Count() - 1, DelDefault);
}

} // namespace

// Both edges are widened, so a side may fall short by up to twice LengthEps. A point or an
// axis-parallel line, with a side of 0, counts as not empty.
bool IsAnnRectNotEmpty(const MbRect& r) {
    return r.xmax + Math::LengthEps >= r.xmin - Math::LengthEps &&
           r.ymax + Math::LengthEps >= r.ymin - Math::LengthEps;
}

// Touching counts as overlap: for the spans 0 to 1 and 1 to 2 the test is 1 < 1 + LengthEps.
bool AnnRectsOverlap(const MbRect& a, const MbRect& b) {
    return std::max(a.xmin, b.xmin) < std::min(a.xmax, b.xmax) + Math::LengthEps &&
           std::max(a.ymin, b.ymin) < std::min(a.ymax, b.ymax) + Math::LengthEps;
}

// ---- MdPlAnnObj ----

void MdPlAnnObj::Assign(const PrObject& other) {
    MdViewObj::Assign(other);
    if (const auto* o = dynamic_cast<const MdPlAnnObj*>(&other); o && o != this) {
        placement_ = o->placement_;
        SetModelBound(o->IsModelBound());
    }
}

void MdPlAnnObj::SetOrigin(const MbCartPoint& origin) {
    placement_.Move(MbVector(origin.x - placement_.GetOrigin().x, origin.y - placement_.GetOrigin().y));
}

void MdPlAnnObj::RescaleOrigin(const MdAbstractView& view, double oldScale) {
    // Written as a negation so that a NaN scale also leaves here, before the division.
    if (!(oldScale > kMinViewScale)) return;
    MbCartPoint o = placement_.GetOrigin();
    // Undoes the old scale, then applies the present matrix. With a matrix that only scales by 4,
    // x = 20 at old scale 2 becomes 10 and then 40.
    o.x /= oldScale;
    o.y /= oldScale;
    o.Transform(view.GetModelMatrixFrom());
    SetOrigin(o);
}

void MdPlAnnObj::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdViewObj::ViewOwnerChanged(owner, moved, oldScale);
    if (!moved || !IsModelBound()) return;
    // Equal scales leave the origin alone, so a move between views of one scale does not shift it.
    if (MdAbstractView* view = GetView(); view && view->GetScale() != oldScale)
        RescaleOrigin(*view, oldScale);
}

void MdPlAnnObj::OwnerParametersChanged(bool, bool scaled, float oldScale) {
    if (!scaled || !IsModelBound()) return;
    if (MdAbstractView* view = GetView()) RescaleOrigin(*view, oldScale);
}

void MdPlAnnObj::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    // Saved first because the next line moves the origin along with the axes, and a model-bound
    // origin must follow geoMatrix instead.
    const MbCartPoint saved = placement_.GetOrigin();
    placement_.Transform(annMatrix);
    if (!IsModelBound()) return;
    if (MdAbstractView* view = GetView()) {
        MbCartPoint o = saved;
        // Applied left to right: from the view into the model, through the geometry change, and
        // back out to the view.
        o.Transform(view->GetModelMatrixInto() * geoMatrix * view->GetModelMatrixFrom());
        SetOrigin(o);
    }
}

void MdPlAnnObj::GetLocalGabarit(MbRect& r) { r.SetEmpty(); }

void MdPlAnnObj::AddYourGabaritTo(MbRect& rect) {
    MbRect local;
    GetLocalGabarit(local);
    if (!IsAnnRectNotEmpty(local)) return;
    const MbMatrix& from = placement_.LocalToWorld();
    MbCartPoint corners[4] = {{local.xmin, local.ymin},
                              {local.xmax, local.ymin},
                              {local.xmax, local.ymax},
                              {local.xmin, local.ymax}};
    // All four corners are needed once the frame is turned. For a unit square at 45 degrees, (0,0)
    // and (1,1) land on (0,0) and (0,1.41), which misses the width from -0.71 to 0.71.
    for (MbCartPoint& c : corners) {
        c.Transform(from);
        rect.Include(c);
    }
}

void MdPlAnnObj::AddYourGabarit(MdCalcGabData& data) {
    // JustAddGabarit reads the top matrix, so the placement is combined with the current top and
    // pushed for that one call, then removed.
    data.annMatrices.Add(placement_.LocalToWorld() * data.Last(false));
    JustAddGabarit(data);
    data.annMatrices.RemoveAt(data.annMatrices.Count() - 1);
}

void MdPlAnnObj::JustAddGabarit(MdCalcGabData& data) {
    MbRect local;
    GetLocalGabarit(local);
    if (!IsAnnRectNotEmpty(local)) return;
    local.Transform(data.Last(false));
    if (IsAnnRectNotEmpty(local)) {
        data.gabarit.Include(local.xmin, local.ymin);
        data.gabarit.Include(local.xmax, local.ymax);
    }
}

bool MdPlAnnObj::IsVisibleInRect(const MbRect&, const MbRect& annRect, bool) {
    MbRect own;
    AddYourGabaritTo(own);
    // Compares bounding rectangles, so a turned object can count as visible when only a corner of
    // its rectangle reaches the area.
    return AnnRectsOverlap(own, annRect);
}

bool MdPlAnnObj::WillDraw(bool& pushed) {
    pushed = false;
    GrDraw* tool = GrDraw::Tool;
    const MbRect* top = tool ? tool->TopClip(false) : nullptr;
    // Without a tool or a clip rectangle there is nothing to test against: the object is drawn and
    // nothing is pushed.
    if (!top) return true;
    MbRect clip = *top;
    // The clip is brought into the local frame, where the extent and the primitives are expressed.
    clip.Transform(placement_.WorldToLocal());
    MbRect local;
    GetLocalGabarit(local);
    TaeTwoRectPos pos;
    if (!local.Intersect(clip, pos)) return false;
    const bool inside = pos == trp_Inside || pos == trp_Equal;
    // An entry is pushed even when the extent lies wholly inside the clip, as null, so that
    // EndDraw has exactly one to pop.
    tool->AnnClips().Add(inside ? nullptr : new MbRect(clip));
    pushed = true;
    return true;
}

void MdPlAnnObj::EndDraw(bool pushed) {
    if (pushed && GrDraw::Tool) PopClip(GrDraw::Tool->AnnClips());
}

void MdPlAnnObj::Out() {
    bool pushed = false;
    if (!WillDraw(pushed)) return;
    GrDraw* tool = GrDraw::Tool;
    // Without a tool WillDraw pushed nothing, so there is nothing to undo on this way out.
    if (!tool) {
        JustOut();
        return;
    }
    GrFilter* filter = tool->GetFilter();
    if (filter) filter->EnterPassAll();
    tool->PushMatrix(placement_.LocalToWorld(), false);
    JustOut();
    tool->PopMatrix(false);
    EndDraw(pushed);
    if (filter) filter->LeavePassAll();
}

double MdPlAnnObj::SheetAngleInto(double angle, bool intoLocal) const {
    MbDirection d(angle);
    MbMatrix m;
    GetMatrixFromSheet(*this, m);
    // The matrix so far ends in the owner frame; this adds the step into the local one.
    if (intoLocal) m = m * placement_.WorldToLocal();
    d.Transform(m);
    return d.DirectionAngle();
}

void MdPlAnnObj::AngleToSheet(MbDirection& d) const {
    // Starts with the step from local to owner frame, which GetMatrixToSheet continues to the
    // sheet.
    MbMatrix m = placement_.LocalToWorld();
    GetMatrixToSheet(*this, m);
    d.Transform(m);
}

double MdPlAnnObj::AngleToSheet(double angle) const {
    MbDirection d(angle);
    AngleToSheet(d);
    return d.DirectionAngle();
}

void MdPlAnnObj::SetHorizontalDirection() {
    // The angle is taken in the owner frame because the placement's axes are expressed there. If
    // the owner is turned by 30 degrees on the sheet, it is -30, giving X = (0.87, -0.5) and Y =
    // (0.5, 0.87).
    const double a = SheetAngleInto(0.0, false);
    const double c = std::cos(a), s = std::sin(a);
    placement_.Init(placement_.GetOrigin(), MbVector(c, s), MbVector(-s, c));
}

bool MdPlAnnObj::CheckTextDirection(MbPlacement& pl, bool inLocalFrame) const {
    MbMatrix m;
    if (inLocalFrame) m = placement_.LocalToWorld();
    GetMatrixToSheet(*this, m);
    // The axes are judged on a copy carried to the sheet, while the reversals are made to pl in
    // its own frame.
    MbPlacement w = pl;
    w.Transform(m);
    const MbDirection wx = w.GetAxisX(), wy = w.GetAxisY();
    bool reversed = false;
    // X is reversed when it points left or straight down. Straight up, (0, 1), is kept because 1
    // is not below 0.999, so text reading upwards stays as it is.
    if (wx.x < 0.001 && wx.y < 0.999) {
        const MbDirection x = pl.GetAxisX(), y = pl.GetAxisY();
        pl.Init(pl.GetOrigin(), MbVector(-x.x, -x.y), MbVector(y.x, y.y));
        reversed = true;
    }
    // Y is reversed when it points down, but kept at (-1, 0), its direction for text reading
    // upwards. Text turned by 180 degrees has both axes reversed; the axes are fetched again since
    // X may just have changed.
    if (wy.y < 0.001 && wy.x > -0.999) {
        const MbDirection x = pl.GetAxisX(), y = pl.GetAxisY();
        pl.Init(pl.GetOrigin(), MbVector(x.x, x.y), MbVector(-y.x, -y.y));
    }
    return reversed;
}

void MdPlAnnObj::Read(reader& in, MdPlAnnObj* obj) {
    MdAnnObj::Read(in, obj);
    in >> obj->placement_;
    obj->flags_ = 0;
    // The version test must come first: in older streams no flag byte follows the placement, and
    // reading one would shift everything after it.
    if (in.version() >= kFlagVersion && in.readU8()) obj->flags_ = 1;
    // A placement of infinite values would put a singular frame in use.
    if (!IsFinite(obj->placement_.LocalToWorld()) || !IsFinite(obj->placement_.WorldToLocal())) {
        obj->placement_ = MbPlacement();
        in.setState(iobuf::kBadFormat);
    }
}

void MdPlAnnObj::Write(writer& out, const MdPlAnnObj* obj) {
    MdAnnObj::Write(out, obj);
    out << obj->placement_;
    out << uint8_t(obj->IsModelBound() ? 1 : 0);
}

// ---- MdPlGabAnnObj ----

void MdPlGabAnnObj::Assign(const PrObject& other) {
    MdPlAnnObj::Assign(other);
    if (const auto* o = dynamic_cast<const MdPlGabAnnObj*>(&other); o && o != this) {
        gabarit_ = o->gabarit_;
        gabFlags_ = o->gabFlags_;
    }
}

void MdPlGabAnnObj::GetLocalGabarit(MbRect& r) {
    // Whoever changes the primitives must mark the extent dirty, or the old one is returned. The
    // bit is cleared after CalcGabarit, so setting it inside that call has no effect.
    if (IsGabaritDirty()) {
        CalcGabarit();
        gabFlags_ &= uint8_t(~1u);
    }
    r = gabarit_;
}

void MdPlGabAnnObj::Read(reader& in, MdPlGabAnnObj* obj) {
    MdPlAnnObj::Read(in, obj);
    in >> obj->gabarit_;
    obj->gabFlags_ &= uint8_t(~1u);
}

void MdPlGabAnnObj::Write(writer& out, const MdPlGabAnnObj* obj) {
    MdPlAnnObj::Write(out, obj);
    // GetLocalGabarit may fill the cache, hence the cast; this way a dirty extent never reaches
    // the stream.
    auto* self = const_cast<MdPlGabAnnObj*>(obj);
    MbRect r;
    self->GetLocalGabarit(r);
    out << r;
}

// ---- MdVplAnnObj ----

void MdVplAnnObj::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdPlAnnObj::ViewOwnerChanged(owner, moved, oldScale);
    // Runs for objects that are not model-bound too, whose origin the base call left in place.
    if (moved) RebuildAfterOwnerParametersChanged(oldScale);
}

void MdVplAnnObj::OwnerParametersChanged(bool rotated, bool scaled, float oldScale) {
    MdPlAnnObj::OwnerParametersChanged(rotated, scaled, oldScale);
    // Unless overridden, both branches end in Rebuild(nullptr). The rotated argument is not
    // consulted, so a call with neither change also rebuilds.
    if (scaled)
        RebuildAfterOwnerParametersChanged(oldScale);
    else
        RebuildAfterRotate(nullptr);
}

void MdVplAnnObj::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    MdPlAnnObj::Transform(geoMatrix, annMatrix);
    Rebuild(nullptr);
}

void MdVplAnnObj::Read(reader& in, MdVplAnnObj* obj) {
    MdPlGabAnnObj::Read(in, obj);
    // For these versions the base reader left the model-bound bit clear. The two doubles must be
    // consumed first to reach the flag byte.
    if (in.version() < MdPlAnnObj::kFlagVersion) {
        double skipped = 0.0;
        in >> skipped >> skipped;
        obj->SetModelBound(in.readU8() != 0);
    }
}
