/*
 * Keeps an arrow of a set length together with a letter that stays horizontal on the sheet. Init
 * and Transform first place the arrow, then let CorrectArrowLength restore its length, and only
 * then deal with the letter, since Init carries the letter along with the arrow's final end point.
 * The arrow and the letter are members held by value, so layer, owner, reading and drawing are
 * passed on to both of them.
 */
#include "drawing/annotations/view_pointer.h"

#include <cmath>

#include "drawing/model/abstract_view.h"
#include "drawing/model/doc_options.h"
#include "drawing/model/draw_tool.h"
#include "drawing/symbols/put_symbol.h"
#include "drawing/model/curve_styles.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdViewPointer);

namespace {

const WsStyleId kPointerArrowHead(56, WsStyleId::wsOptionStyle);

// The letter turned horizontal on the sheet at a new origin, not model-bound.
void PlaceLetter(TaText& letter, const MbCartPoint& origin) {
    // The axes are copied into the new placement first; SetHorizontalDirection then turns the
    // letter on the sheet.
    const MbPlacement& p = letter.GetPlacement();
    letter.SetPlacement(MbPlacement(origin, MbVector(p.GetAxisX()), MbVector(p.GetAxisY())));
    letter.SetHorizontalDirection();
    letter.SetModelBound(false);
}

} // namespace

void MdViewPointer::SetUpArrow() {
    arrow.beginTerminator = kPointerArrowHead;
    arrow.endTerminator = kNoTerminator;
}

MdViewPointer::MdViewPointer(MdAbstractView* view)
    : MdAnnObj(view, 0), arrow(kThinLineStyle, MbCartPoint(), MbCartPoint()), letter(2.0, 2.0, kLetterKind) {
    SetUpArrow();
    letter.SetOwner(view);
    arrow.SetOwner(view);
    letter.SetHorizontalDirection();
    letter.MakeDesignation();
    SetLayer(GetLayer());
}

MdViewPointer::MdViewPointer(MdAbstractView& view, const MbCartPoint& p1, const MbCartPoint& p2,
                             const MbCartPoint& p3, const TeText& text)
    : MdAnnObj(&view, 0), arrow(kThinLineStyle, MbCartPoint(), MbCartPoint()),
      letter(MbPlacement(), false, text) {
    SetUpArrow();
    letter.SetOwner(&view);
    arrow.SetOwner(&view);
    MbCartPoint at = p3;
    at.Transform(view.GetModelMatrixFrom());
    PlaceLetter(letter, at);
    // Init transforms its point arguments in place, so it gets copies and the caller's points stay
    // in model coordinates.
    MbCartPoint a = p1, b = p2;
    Init(view, a, b, false, false);
    SetLayer(GetLayer());
}

MdViewPointer::MdViewPointer(const MdViewPointer& other)
    : TapeBase(other), MdAnnObj(other), arrow(other.arrow), letter(other.letter) {}

MdViewPointer::MdViewPointer(TapeInit init) : TapeBase(init), MdAnnObj(init), arrow(init), letter(init) {}

double MdViewPointer::ArrowLength() {
    const DocDrawOpt* opt = GrDocOpt::Current();
    return opt ? double(opt->f14095.value) : kDefaultLength;
}

void MdViewPointer::Init(MdAbstractView& view, MbCartPoint& p1, MbCartPoint& p2, bool keepEnd,
                         bool moveLetter) {
    // The old end has to be read before arrow.Init overwrites it; the letter's offset is measured
    // from it.
    MbCartPoint e0;
    arrow.GetLimitPoint(2, e0, nullptr);
    p1.Transform(view.GetModelMatrixFrom());
    p2.Transform(view.GetModelMatrixFrom());
    arrow.Init(p1, p2);
    CorrectArrowLength(keepEnd);
    if (moveLetter) {
        MbCartPoint e1;
        arrow.GetLimitPoint(2, e1, nullptr);
        const MbCartPoint& o = letter.GetPlacement().GetOrigin();
        // The letter keeps its offset from the arrow's end: if the end goes from (10, 0) to (10,
        // 5), a letter at (12, 2) goes to (12, 7).
        PlaceLetter(letter, MbCartPoint(e1.x + (o.x - e0.x), e1.y + (o.y - e0.y)));
    }
}

// Stretches or shortens the arrow along its own line, holding one end. With a length of 10 and an
// arrow from (0, 0) to (4, 0), the end goes to (10, 0), or with keepEnd the start goes to (-6, 0).
// A length that is not finite leaves the arrow as it is.
void MdViewPointer::CorrectArrowLength(bool keepEnd) {
    const double length = ArrowLength();
    if (!std::isfinite(length)) return;
    if (arrow.seg.GetMetricLength() == length) return;
    MbCartPoint s, e;
    arrow.GetLimitPoint(1, s, nullptr);
    arrow.GetLimitPoint(2, e, nullptr);
    if (keepEnd) {
        MbCartPoint n = e;
        n.MoveAlongLine(s, length);
        arrow.Init(n, e);
    } else {
        MbCartPoint n = s;
        n.MoveAlongLine(e, length);
        arrow.Init(s, n);
    }
}

// Puts the letter 2 units right of and 2 above the arrow's end, whatever its earlier position, and
// keeps its axes.
void MdViewPointer::ClearAfterCreating() {
    MbCartPoint e;
    arrow.GetLimitPoint(2, e, nullptr);
    const MbPlacement& p = letter.GetPlacement();
    letter.SetPlacement(
        MbPlacement(MbCartPoint(e.x + 2.0, e.y + 2.0), MbVector(p.GetAxisX()), MbVector(p.GetAxisY())));
    letter.SetModelBound(false);
}

void MdViewPointer::Assign(const PrObject& other) {
    MdViewObj::Assign(other);
    if (const auto* o = dynamic_cast<const MdViewPointer*>(&other); o && o != this) {
        arrow.Assign(o->arrow);
        letter.Assign(o->letter);
    }
}

void MdViewPointer::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    arrow.SetLayer(layer);
    letter.SetLayer(layer);
}

void MdViewPointer::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdViewObj::ViewOwnerChanged(owner, moved, oldScale);
    arrow.SetOwner(&owner);
    letter.ViewOwnerChanged(owner, moved, oldScale);
    if (moved) letter.SetHorizontalDirection();
}

void MdViewPointer::OwnerParametersChanged(bool rotated, bool, float) {
    // Only a rotation can tilt the letter against the sheet, so the other changes are ignored.
    if (rotated) letter.SetHorizontalDirection();
}

bool MdViewPointer::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    const bool own = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    const bool inLetter = letter.ChangeInsertsOfFragment(definition, replacement);
    return own || inLetter;
}

void MdViewPointer::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    arrow.SetOwner(&owner);
    letter.ReadingEnd(owner);
}

bool MdViewPointer::OptionChanged(long id) {
    if (id != 10) return letter.OptionChanged(id);
    // The start, which carries the arrowhead, stays put and the far end moves; the letter is
    // reformatted but not shifted along.
    CorrectArrowLength(false);
    letter.Reformat();
    return true;
}

void MdViewPointer::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    arrow.Transform(geoMatrix, annMatrix);
    // The matrix may have scaled the arrow, so the length is restored after it, from the
    // transformed start.
    CorrectArrowLength(false);
    letter.Transform(geoMatrix, annMatrix);
    // Has to come last, because the transformation may have turned the letter.
    letter.SetHorizontalDirection();
}

void MdViewPointer::AddYourGabaritTo(MbRect& r) {
    letter.AddYourGabaritTo(r);
    arrow.AddYourGabaritTo(r);
}

void MdViewPointer::AddYourGabarit(MdCalcGabData& data) {
    letter.AddYourGabarit(data);
    arrow.AddYourGabarit(data);
}

// The extent is computed anew on each call, and only the annotation rectangle is tested.
bool MdViewPointer::IsVisibleInRect(const MbRect&, const MbRect& annRect, bool) {
    MbRect own;
    AddYourGabaritTo(own);
    return AnnRectsOverlap(own, annRect);
}

bool MdViewPointer::ExistFilling() const { return IsFilledTerminator(arrow.beginTerminator); }

void MdViewPointer::Out() {
    GrDraw* tool = GrDraw::Tool;
    bool pushed = false;
    if (const MbRect* clip = tool ? tool->TopClip(false) : nullptr) {
        MbRect own;
        AddYourGabaritTo(own);
        TaeTwoRectPos pos;
        // Leaving here needs no undoing: neither the clip entry nor the filter has been touched
        // yet.
        if (!own.Intersect(*clip, pos)) return;
        if (pos == trp_Inside || pos == trp_Equal) {
            // Wholly inside the clip, a null entry is pushed for the time the parts are drawn. It
            // must come off again below, or it would remain for whatever is drawn next.
            tool->AnnClips().Add(nullptr);
            pushed = true;
        }
    }
    GrFilter* filter = tool ? tool->GetFilter() : nullptr;
    // EnterPassAll and LeavePassAll have to stay paired around the drawing of both parts.
    if (filter) filter->EnterPassAll();
    arrow.Out();
    letter.Out();
    if (pushed && tool->AnnClips().Count())
        tool->AnnClips().DetachAt(tool->AnnClips().Count() - 1, DelDefault);
    if (filter) filter->LeavePassAll();
}

// The order of arrow and letter must match Write, as both stand in place in the record. Their
// owner is set only in ReadingEnd.
void MdViewPointer::Read(reader& in, MdViewPointer* obj) {
    MdAnnObj::Read(in, obj);
    in.readObject(&obj->arrow);
    in.readObject(&obj->letter);
}

void MdViewPointer::Write(writer& out, const MdViewPointer* obj) {
    MdAnnObj::Write(out, obj);
    out.writeObject(&obj->arrow);
    out.writeObject(&obj->letter);
}
