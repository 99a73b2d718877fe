/*
 * Supplies what the curve objects share: storage, drawing and streaming of their visible and
 * hidden parts, and helpers for their parametric points. The parts live in two arrays that are
 * replaced through SetBits, whether by ReadBits or by the destructor; drawing and queries then
 * combine them with the owner's hidden-line settings. A point's coordinates gain an owner in
 * ReadPoint and lose it in ReleasePoint, so the two calls belong together. Most point helpers
 * accept a null point or coordinate, because a curve may have none.
 */
#include "drawing/shapes/curve_frame.h"

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/curve_styles.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/painters.h"
#include "geometry/curves/curve_2d.h"
#include "gui/pen_cache.h"
#include "storage/iobuf.h"

// ---- drawing bits ----

MdCurveDrawingBits::~MdCurveDrawingBits() { SetBits(nullptr, nullptr); }

void MdCurveDrawingBits::SetBits(PArray<MbCurve2D>* visible, PArray<MbCurve2D>* invisible) {
    // The object takes over both arrays and deletes the ones they replace. An array already held
    // may be passed again, but only in its own slot: moved to the other one, it would be deleted
    // and then stored.
    if (visibleParts != visible) delete visibleParts;
    if (invisibleParts != invisible) delete invisibleParts;
    visibleParts = visible;
    invisibleParts = invisible;
}

bool MdCurveDrawingBits::PutCurveBits(const WsStyleId& style, const MdObjOwner* owner) const {
    if (!HasBits()) return false;
    if (visibleParts)
        for (const MbCurve2D* c : *visibleParts) CurvePainters::PutGeoCurve(style, *c, nullptr);
    if (invisibleParts && owner)
        if (const WsStyleId* hidden = owner->GetHiddenLinesStyle()) {
            if (GrPen* pen = GrCurveStylesBank::Get()->GetPen(*hidden)) WantPen(*pen);
            for (const MbCurve2D* c : *invisibleParts) CurvePainters::PutGeoCurve(*hidden, *c, nullptr);
        }
    // True holds even if nothing was drawn, as with hidden parts alone and no owner to give them a
    // style. The caller must then not draw the whole curve.
    return true;
}

bool MdCurveDrawingBits::ExistInvisibleHiddenLine(const MdObjOwner* owner) const {
    return invisibleParts && invisibleParts->Count() && owner && !owner->AreHiddenLinesVisible();
}

PArray<MbCurve2D>* MdCurveDrawingBits::GetVisibleBitsIfExistInvisible(const MdObjOwner* owner) const {
    return ExistInvisibleHiddenLine(owner) ? visibleParts : nullptr;
}

void MdCurveDrawingBits::GetVisibleArrays(PArray<MbCurve2D>*& visible, PArray<MbCurve2D>*& invisible,
                                          const MdObjOwner* owner, bool& hasBits) const {
    // An empty array counts as none. With no visible parts, two hidden ones and hidden lines
    // switched off, hasBits is still true but hidden comes back null, so the caller can tell a
    // fully hidden curve from an undivided one.
    const bool any = (visibleParts && visibleParts->Count()) || (invisibleParts && invisibleParts->Count());
    if (!any) {
        visible = invisible = nullptr;
        hasBits = false;
        return;
    }
    visible = visibleParts;
    invisible = invisibleParts && owner && owner->AreHiddenLinesVisible() ? invisibleParts : nullptr;
    hasBits = true;
}

const MbCurve2D* MdCurveDrawingBits::MathCurveAndBits(const MbCurve2D* whole, const MdObjOwner* owner,
                                                      bool& hasParts, const RPArray<MbCurve2D>*& visible,
                                                      const RPArray<MbCurve2D>*& hidden) const {
    // GetVisibleArrays needs references to PArray pointers, which the RPArray parameters cannot
    // bind to, so the results pass through locals.
    PArray<MbCurve2D>* v = nullptr;
    PArray<MbCurve2D>* h = nullptr;
    GetVisibleArrays(v, h, owner, hasParts);
    visible = v;
    hidden = h;
    return whole;
}

namespace {

// One item of a parts array: a new kernel curve, or null. A reference to an
// object read before belongs to another holder and is skipped. Anything
// else that comes in place, and a degenerate curve, is dropped with what
// came in with it; an object that cannot go alone fails the stream.
MbCurve2D* ReadPart(reader& in) {
    // The object count before the item marks where its objects begin, so that a rejected item can
    // be removed together with whatever it brought in.
    const std::size_t before = in.objects().Count();
    const uint8_t form = in.readU8();
    if (!in.good()) return nullptr;
    TapeBase* obj = nullptr;
    switch (form) {
    case 0: return nullptr;
    case 2: obj = in.readObject(nullptr); break;
    // Forms 3, 1 and 4 carry an index of one, two or four bytes. It must be consumed although it
    // is not used, or the next item would start in the middle of it.
    case 3: in.readU8(); return nullptr;
    case 1: in.readU16(); return nullptr;
    case 4: in.readU32(); return nullptr;
    default: in.setState(iobuf::kBadFormat); return nullptr;
    }
    if (!obj) return nullptr;
    auto* curve = dynamic_cast<MbCurve2D*>(obj);
    if (curve && !curve->IsDegenerate()) return curve;
    if (curve) {
        in.drop(curve, before);
    } else if (!DeleteIfOrphan(in, obj, before)) {
        RefuseClass(in, obj, before);
    }
    return nullptr;
}

PArray<MbCurve2D>* ReadParts(reader& in) {
    auto* parts = new PArray<MbCurve2D>(0, 1, true);
    parts->SetOwns(in.readU8() != 0);
    const uint32_t count = in.readU32();
    // Room only for what the bytes left can hold (an item takes a byte at
    // least); the array grows as items arrive.
    const std::size_t room = std::min<std::size_t>(count, in.remaining());
    // A count of 1000000 with 12 bytes left reserves 12 places.
    parts->Reserve(uint32_t(room));
    for (uint32_t i = 0; i < count && in.good(); ++i)
        if (MbCurve2D* c = ReadPart(in)) {
            if (!parts->Owns()) parts->SetOwns(true); // nobody else holds what was read here
            parts->Add(c);
        }
    // Null stands for no parts, whether the count was zero, all items were dropped or the stream
    // failed at once.
    if (!parts->Count()) {
        delete parts;
        return nullptr;
    }
    return parts;
}

void WriteParts(writer& out, const PArray<MbCurve2D>& parts) {
    out.writeU8(parts.Owns() ? 1 : 0);
    out.writeU32(parts.Count());
    for (const MbCurve2D* c : parts) out.writeObjectPointer(c);
}

} // namespace

void MdCurveDrawingBits::ReadBits(reader& in, long minimumVersion) {
    // An older stream has no flag byte, so reading one would eat into the data that follows.
    if (curve_frame::Version(in) < minimumVersion) return;
    const uint8_t flags = in.readU8();
    PArray<MbCurve2D>* visible = (flags & 1) ? ReadParts(in) : nullptr;
    PArray<MbCurve2D>* invisible = (flags & 2) ? ReadParts(in) : nullptr;
    SetBits(visible, invisible);
}

void MdCurveDrawingBits::WriteBits(writer& out) const {
    // Bit 1 marks the visible array and bit 2 the hidden one, so 3 means both follow, visible
    // first. An existing but empty array is flagged too, and ReadParts turns it back into null.
    const uint8_t flags = uint8_t((visibleParts ? 1 : 0) | (invisibleParts ? 2 : 0));
    out.writeU8(flags);
    if (visibleParts) WriteParts(out, *visibleParts);
    if (invisibleParts) WriteParts(out, *invisibleParts);
}

// ---- parametric points ----

namespace curve_frame {

void AddFixing(void* constraints, ParCoord& c) {
    auto* fixing = new CoFixedCoordinate(c);
    fixing->SetOwnMade(true);
    // The untyped pointer must really be an RPArray of Constraint pointers; the cast does not
    // check it.
    static_cast<RPArray<Constraint>*>(constraints)->Add(fixing);
}

ParPoint* GetOrCreatePoint(MdViewObj& obj, ParPoint*& slot, const MbCartPoint& at, void* constraints) {
    if (!constraints) return slot;
    bool fresh = false;
    if (!slot) {
        slot = new ParPoint(obj, at);
        fresh = true;
    } else {
        // A point that exists but is not yet registered counts as fresh, so one that came from a
        // stream also gets its fixings when the object is read-only.
        fresh = !slot->x || !slot->x->IsRegistered();
    }
    if (fresh && obj.IsReadOnly() && slot->x && slot->y) {
        AddFixing(constraints, *slot->x);
        AddFixing(constraints, *slot->y);
    }
    return slot;
}

void ReleasePoint(ParPoint*& p, const MdViewObj& obj) {
    if (!p) return;
    // The coordinates are reached through the point, so they go before it is deleted. Clearing the
    // slot makes a second call harmless.
    ReleaseParCoord(p->x, obj);
    ReleaseParCoord(p->y, obj);
    delete p;
    p = nullptr;
}

ParPoint* ReadPoint(reader& in, MdViewObj& obj) {
    if (!HasParPoints(in)) return nullptr;
    ParPoint* p = ReadTyped<ParPoint>(in, true);
    if (p)
        for (ParCoord* c : {p->x, p->y})
            if (c) c->AddOwner(obj);
    return p;
}

void AddPointCoords(void* coordinates, const ParPoint* p) {
    if (!p) return;
    AddUsedCoord(coordinates, p->x);
    AddUsedCoord(coordinates, p->y);
}

MbCartPoint PointOf(const ParPoint& p) {
    // A missing coordinate counts as 0: with no x and y at 4 the result is (0, 4).
    return MbCartPoint(p.x ? p.x->GetValue() : 0.0, p.y ? p.y->GetValue() : 0.0);
}

void SetPoint(ParPoint* p, const MbCartPoint& at) {
    if (!p) return;
    if (p->x) p->x->SetValue(at.x);
    if (p->y) p->y->SetValue(at.y);
}

bool WillDrawCurve(const MbCurve2D& curve, bool geometric) {
    const MbRect* clip = GrDraw::Tool ? GrDraw::Tool->TopClip(geometric) : nullptr;
    return !clip || curve.IsVisibleInRect(*clip, false);
}

} // namespace curve_frame
