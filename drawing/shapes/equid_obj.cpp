/*
 * Keeps offset curves as two owned lists of parts made from a base curve, which is either owned or
 * merely followed. Rebuild is where the kernel computes parts; painting, extents, visibility and
 * style work on the parts alone, through ForEachPart. The associative bit decides who owns the
 * base, so code that replaces the base has to settle the old one before it changes that bit, and
 * the bit is set only beside a non-null base. When a followed base changes, BaseObjectChanged
 * remakes the parts and tells the owner.
 */
#include "drawing/shapes/equid_obj.h"

#include <cmath>

#include "drawing/constraints/par_coord.h"
#include "drawing/model/curve_styles.h"
#include "drawing/model/draw_tool.h"
#include "drawing/shapes/curve_factory.h"
#include "geometry/contours/contour.h"
#include "geometry/curves/curve_2d.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

IMP_PERSISTENT_CLASS(MdEquid);

namespace {

// Streams from this version on hold the second distance and wide counts.
constexpr long kTwoDistancesFrom = 0x05100000;

// An object this offset owns: nothing read later may refer to it.
template <class T>
T* Own(reader& in, T* obj) {
    // A shared object is listed in the reader's table, so a later pointer in the stream could
    // resolve to it. Taking it out of the table and clearing the flag leaves the offset as its one
    // holder.
    if (obj && obj->shared) {
        in.objects().Forget(obj);
        obj->shared = false;
    }
    return obj;
}

// The parts of a list that a stream holds: new curve objects only.
void ReadEquidParts(reader& in, PArray<TaCurve>& parts, MdEquid& owner) {
    in.readU8(); // the owner flag: the parts are always the offset's
    unsigned int count = 0;
    in >> count;
    // Testing the stream on each turn ends the loop early when a damaged count promises more parts
    // than the data holds. Parts that come back null are skipped, so the list may end shorter than
    // count.
    for (unsigned int i = 0; i < count && in.good(); ++i)
        if (TaCurve* part = Own(in, ReadTyped<TaCurve>(in, true))) {
            part->SetOwner(&owner);
            parts.Add(part);
        }
}

void WriteEquidParts(writer& out, const PArray<TaCurve>& parts) {
    out.writeU8(1);
    // Count and loop both cover null entries too, so the number written matches the pointers that
    // follow it.
    out << (unsigned int)parts.Count();
    for (const TaCurve* part : parts) out.writeObjectPointer(part);
}

// Deletes the parts of a list.
void Empty(PArray<TaCurve>& parts) { parts.Flush(DelAlways); }

} // namespace

MdEquid::MdEquid(TapeInit init) : TapeBase(init), TaSimpObj(init) {}

// Only the two side bits of sideMode are kept, and rounded corners and curve-wise offsetting start
// off. A null base never gets the associative bit.
MdEquid::MdEquid(TaCurve* b, bool associative, double d1, double d2, int sideMode)
    : TaSimpObj(nullptr, 0), base(b), distance1(float(d1)), distance2(float(d2)) {
    bits = uint8_t(sideMode & kSideMode);
    if (base && associative) bits |= kAssociative;
}

// The base and lists start empty from their member defaults, so the DropBase and ClearParts calls
// inside Assign find nothing to delete here.
MdEquid::MdEquid(const MdEquid& other) : TapeBase(other), TaSimpObj(other), MdObjOwner() { Assign(other); }

MdEquid::~MdEquid() {
    DropBase();
    Empty(curves2);
    Empty(curves1);
}

void MdEquid::DropBase() {
    // The bit must be read before it is cleared below: once cleared, a followed base would look
    // owned and be deleted although the drawing still holds it.
    if (!IsAssociative()) delete base;
    base = nullptr;
    bits &= uint8_t(~kAssociative);
}

void MdEquid::ClearParts() {
    Empty(curves1);
    Empty(curves2);
}

// Visits curves1 before curves2 and skips null entries. The callback cannot stop the walk.
template <class F>
void MdEquid::ForEachPart(F f) const {
    for (TaCurve* c : curves1)
        if (c) f(*c);
    for (TaCurve* c : curves2)
        if (c) f(*c);
}

void MdEquid::Assign(const PrObject& other) {
    const auto* o = dynamic_cast<const MdEquid*>(&other);
    if (!o || o == this) return;
    MdViewObj::Assign(other);
    distance1 = o->distance1;
    distance2 = o->distance2;
    // Has to come before bits is overwritten, because the old associative bit tells whether the
    // old base is deleted.
    DropBase();
    // The mask leaves associative out, so 0x1F arrives as 0x0F; the bit is put back below only
    // when there is a base to follow.
    bits = uint8_t(o->bits & kCopiedBits);
    if (o->base) {
        if (o->IsAssociative()) {
            // Both offsets now follow the same curve object and neither owns it; an owned base is
            // duplicated instead, so that each offset deletes its own.
            base = o->base;
            bits |= kAssociative;
        } else {
            base = static_cast<TaCurve*>(o->base->Duplicate());
        }
    }
    // The parts are duplicated rather than rebuilt, so the copy shows what the source shows even
    // if the source has no base. Each duplicate needs this offset as its owner.
    ClearParts();
    auto copy = [&](const PArray<TaCurve>& from, PArray<TaCurve>& to) {
        for (const TaCurve* c : from)
            if (c)
                if (auto* part = static_cast<TaCurve*>(c->Duplicate())) {
                    part->SetOwner(this);
                    to.Add(part);
                }
    };
    copy(o->curves1, curves1);
    copy(o->curves2, curves2);
}

void MdEquid::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    // A followed base belongs to the drawing and keeps its own layer.
    if (base && !IsAssociative()) base->SetLayer(layer);
    ForEachPart([&](TaCurve& c) { c.SetLayer(layer); });
}

// The offset has no style field of its own; the first part found speaks for all of them.
WsStyleId MdEquid::GetStyle() const {
    for (const PArray<TaCurve>* list : {&curves1, &curves2})
        for (const TaCurve* c : *list)
            if (c) return c->style;
    return WsStyleId(0);
}

// With no parts there is nowhere to keep the style, so GetStyle still gives style 0 afterwards;
// Rebuild can be handed the style instead.
void MdEquid::SetStyle(const WsStyleId& style) {
    ForEachPart([&](TaCurve& c) { c.style = style; });
}

bool MdEquid::ExistFilling() const { return GrCurveStylesBank::Get()->ExistFilling(GetStyle()); }

bool MdEquid::IsDegenerate() {
    // Written as negated >= so that a NaN distance counts as degenerate too. One distance below
    // LengthEps is enough, whatever the side mode.
    return !(distance1 >= Math::LengthEps) || !(distance2 >= Math::LengthEps) ||
           (!curves1.Count() && !curves2.Count());
}

bool MdEquid::IsVisibleInRect(const MbRect& geoRect, const MbRect& annRect, bool exact) {
    bool visible = false;
    // Once one part is visible the || skips the test for the parts that remain.
    ForEachPart([&](TaCurve& c) { visible = visible || c.IsVisibleInRect(geoRect, annRect, exact); });
    return visible;
}

void MdEquid::AddYourGabaritTo(MbRect& r) {
    ForEachPart([&](TaCurve& c) { c.AddYourGabaritTo(r); });
}

void MdEquid::AddYourGabarit(MdCalcGabData& data) {
    ForEachPart([&](TaCurve& c) { c.AddYourGabarit(data); });
}

void MdEquid::Rebuild(const WsStyleId* style) {
    // Copied before ClearParts, since the present style lives in the parts about to be deleted.
    const WsStyleId use = style ? *style : GetStyle();
    ClearParts();
    // Without a base, or without a kernel curve in it, the offset ends up with no parts at all.
    MbCurve2D* curve = base ? base->GetMathCurve() : nullptr;
    if (curve) {
        PArray<MbCurve2D> first(0, 1, false), second(0, 1, false);
        Equid(curve, distance1, distance2, SideMode(), bits & kRoundCorners, bits & kCurveWise, first,
              second);
        auto take = [&](PArray<MbCurve2D>& from, PArray<TaCurve>& to) {
            for (MbCurve2D* c : from) {
                if (!c) continue;
                // A degenerate result makes no part; the MatPtr takes charge of it so that it is
                // released here.
                if (c->IsDegenerate()) {
                    MatPtr<MbCurve2D> drop(c);
                    continue;
                }
                if (TaCurve* part = CreateCurveAndDeleteMathCurve(c, use, GetLayer())) {
                    part->SetOwner(this);
                    to.Add(part);
                }
            }
            // The curves have been handed on or released by now, so the temporary list is emptied
            // without deleting them.
            from.Flush(DelForget);
        };
        take(first, curves1);
        take(second, curves2);
    }
    bits &= uint8_t(~0x40);
}

// Returns false only when the parts lie wholly outside the top clip. Without a tool or clip it
// returns true and pushes nothing. A caller must pass pushed on to EndDraw, or the null entry
// would stay on the stack and affect later drawing.
bool MdEquid::WillDraw(bool& pushed) {
    pushed = false;
    GrDraw* tool = GrDraw::Tool;
    const MbRect* clip = tool ? tool->TopClip(true) : nullptr;
    if (!clip) return true;
    MbRect extent;
    AddYourGabaritTo(extent);
    TaeTwoRectPos pos;
    if (!extent.Intersect(*clip, pos)) return false;
    if (pos == trp_Inside || pos == trp_Equal) {
        tool->GeoClips().Add(nullptr); // the parts need no clipping
        pushed = true;
    }
    return true;
}

void MdEquid::EndDraw(bool pushed) {
    GrDraw* tool = GrDraw::Tool;
    if (!pushed || !tool) return;
    PArray<MbRect>& clips = tool->GeoClips();
    // Removes the last entry, which is the one WillDraw added only if everything pushed in between
    // has been taken off again.
    if (clips.Count()) clips.DetachAt(clips.Count() - 1, DelDefault);
}

void MdEquid::Out() {
    GrFilter* filter = GrDraw::Tool ? GrDraw::Tool->GetFilter() : nullptr;
    if (filter && !filter->IsStyle(GetStyle())) return;
    bool pushed = false;
    if (!WillDraw(pushed)) return;
    // The parts passed as this object did: they are not filtered again. A
    // counter already at its limit was not raised and is not lowered.
    bool raised = false;
    if (filter) {
        const uint8_t before = filter->GetPassAll();
        filter->EnterPassAll();
        raised = filter->GetPassAll() != before;
    }
    ForEachPart([](TaCurve& c) { c.Out(); });
    EndDraw(pushed);
    if (raised) filter->LeavePassAll();
}

void MdEquid::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    // The scale is the length of the matrix's first row: a row of (0, 2) gives 2, and a distance
    // of 5 becomes 10. A uniform scale is assumed for both distances.
    const double s = std::hypot(geoMatrix.El(0, 0), geoMatrix.El(0, 1));
    distance1 = float(distance1 * s);
    distance2 = float(distance2 * s);
    if (base && IsAssociative()) {
        // A mirror exchanges the two sides of the base. Side 0 with distances 3 and 7 becomes side
        // 1 with 7 and 3, so the single offset still runs at 3; mode 2 keeps both sides and only
        // the distances swap. A circle base is exempt.
        if (geoMatrix.IsLeft() && base->GetObjType() != mdt_Circle) {
            std::swap(distance1, distance2);
            const int side = SideMode();
            if (side < 2) bits = uint8_t((bits & ~kSideMode) | (1 - side));
        }
        // The followed base is not transformed here. Rebuild reads it as it stands, so it must
        // already be in its new place.
        Rebuild(nullptr);
        return;
    }
    // An owned base moves together with the parts, which spares a rebuild and keeps parts that
    // could not be recomputed.
    if (base) base->Transform(geoMatrix, annMatrix);
    ForEachPart([&](TaCurve& c) { c.Transform(geoMatrix, annMatrix); });
}

// A null list asks whether the offset follows anything at all; otherwise the base or its owner
// must be in the list.
bool MdEquid::IsDependedFrom(const List<MdViewObj>* objects) const {
    if (!base || !IsAssociative()) return false;
    return !objects || base->YouOrOwnerExistInList(*objects);
}

bool MdEquid::IsDependedFrom(const PArray<MdViewObj>& objects) const {
    return base && IsAssociative() && base->YouOrOwnerExistInArray(objects);
}

void MdEquid::ForgetAssociations(const List<MdViewObj>* objects) {
    if (!IsDependedFrom(objects)) return;
    // The duplicate becomes an owned base, and clearing the associative bit makes DropBase delete
    // it later. The parts stay as they are, since the base's shape has not changed.
    auto* own = static_cast<TaCurve*>(base->Duplicate());
    base = own;
    bits &= uint8_t(~kAssociative);
    if (own) own->SetLayer(GetLayer());
}

bool MdEquid::BaseObjectChanged() {
    if (!base || !IsAssociative()) return false;
    Rebuild(nullptr);
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return true;
}

void MdEquid::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    ForEachPart([&](TaCurve& c) { c.ReadingEnd(*this); });
}

void MdEquid::WritingBeginEnd(bool begin) {
    // Raises the shared mark on a followed base when writing begins and lowers it at the end; an
    // owned base is left alone.
    if (base && IsAssociative()) base->shared = begin;
}

void MdEquid::Read(reader& in, MdEquid* obj) {
    TaSimpObj::Read(in, obj);
    // Runs while obj still has its old bits, which decide whether the old base is deleted.
    obj->DropBase();
    obj->ClearParts();
    // The cast through int32_t makes a version with its top bit set negative: 0x85100000 fails the
    // test below and so reads one distance, then takes the kernel curve branch.
    const long version = long(int32_t(in.version()));
    in >> obj->distance1;
    if (version >= kTwoDistancesFrom)
        in >> obj->distance2;
    else
        obj->distance2 = obj->distance1;
    // An infinite or NaN distance marks the stream bad, and both distances become 0 so that no
    // such value reaches the kernel.
    if (!std::isfinite(obj->distance1) || !std::isfinite(obj->distance2)) {
        in.setState(iobuf::kBadFormat);
        obj->distance1 = obj->distance2 = 0.0f;
    }
    const uint8_t stored = uint8_t(in.readU8() & kStoredBits);
    // Associative is held back until a base has really been found; a reference that yields null
    // leaves an offset with neither base nor bit.
    obj->bits = uint8_t(stored & ~kAssociative);
    if (version < 0) {
        // A kernel curve made into a curve object of this offset.
        const std::size_t before = in.objects().Count();
        TapeBase* raw = in.readOwnedObjectPointer();
        if (auto* curve = dynamic_cast<MbCurve2D*>(raw)) {
            // The factory may release it: nothing read later may name it.
            in.objects().ForgetFrom(before);
            obj->base = CreateCurveAndDeleteMathCurve(curve, WsStyleId(0), obj->GetLayer());
        } else if (raw) {
            RefuseClass(in, raw, before);
        }
    } else if (stored & kAssociative) {
        // Another object of the drawing, which its own list holds.
        obj->base = ReadReference<TaCurve>(in);
        if (obj->base) obj->bits |= kAssociative;
    } else {
        // The offset's own base: it comes in place.
        obj->base = Own(in, ReadTyped<TaCurve>(in, true));
    }
    ReadEquidParts(in, obj->curves1, *obj);
    ReadEquidParts(in, obj->curves2, *obj);
}

void MdEquid::Write(writer& out, const MdEquid* obj) {
    TaSimpObj::Write(out, obj);
    out << obj->distance1 << obj->distance2;
    // A followed base belongs to the list that holds it and is only named
    // here; one that list has not written yet cannot be named (the list takes
    // its objects in place only), so the offset goes without it and keeps its
    // parts.
    const TaCurve* base = obj->base;
    uint8_t bits = uint8_t(obj->bits & kStoredBits);
    if (base && obj->IsAssociative() && out.objects().IndexOf(base) < 0) {
        base = nullptr;
        bits &= uint8_t(~kAssociative);
    }
    out.writeU8(bits);
    out.writeObjectPointer(base);
    WriteEquidParts(out, obj->curves1);
    WriteEquidParts(out, obj->curves2);
}
