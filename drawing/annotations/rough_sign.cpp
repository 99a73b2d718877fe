/*
 * Draws a tick-shaped sign with an optional bar or circle and up to four texts, and keeps it
 * attached to a base curve, a free point or a shelf. The Init methods and Transform settle the
 * placement, then ConstructAllPrimitives builds the strokes at the local origin, arranges the
 * measured texts around them and, with a shelf, moves everything to the shelf's middle. Text sizes
 * feed into the stroke lengths, so texts must be formatted before a rebuild. The sign owns its
 * strokes and texts, whereas the base curve is merely referred to.
 */
#include "drawing/annotations/rough_sign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawing/annotations/datum_sign.h"
#include "drawing/annotations/owned_arrays.h"
#include "storage/iobuf.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/doc_options.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/put_symbol.h"
#include "drawing/symbols/terminators.h"
#include "drawing/model/curve_styles.h"
#include "geometry/curves/math_tolerances.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdRough);

namespace {

const WsStyleId kSolidLine(0, WsStyleId::wsOptionStyle);
const WsStyleId kKneeSymbol(61, WsStyleId::wsOptionStyle);
// Horizontal run per unit of height, the tangent of 30 degrees, so both legs stand 60 degrees from
// the horizontal.
constexpr double kSlope = 0.57735;
constexpr double kGap = 1.5;

// Width and height of a text's first frame; the upper and lower extents of
// its first line from the baseline.
struct TextMeasures {
    double w = 0.0, h = 0.0, a = 0.0, d = 0.0;
};

// A missing text, frame or line leaves zeros, so callers can measure empty slots without checking.
TextMeasures Measure(const TaText* text) {
    TextMeasures m;
    TeBaseText* t = text ? text->GetText() : nullptr;
    if (!t) return m;
    if (t->frames.Count() && t->frames[0]) {
        m.w = double(t->frames[0]->right) - double(t->frames[0]->left);
        m.h = double(t->frames[0]->top) - double(t->frames[0]->bottom);
    }
    if (t->lines.Count() && t->lines[0]) {
        const float* g = t->lines[0]->Gabarit();
        m.a = std::fabs(double(g[1]));
        m.d = std::fabs(double(g[3]));
    }
    return m;
}

// Falls back to 2.0 when there are no current options or the value is not finite.
double WritingLineGap() {
    const DocDrawOpt* opt = GrDocOpt::Current();
    const double d = opt ? double(opt->f14077.value) : 2.0;
    return std::isfinite(d) ? d : 2.0;
}

} // namespace

// Appends the strokes with the tip at p and returns the upper end of the long leg in pk. With p at
// the origin, h = 5 and no texts, the short leg starts at about (-2.89,5) and the long leg ends at
// about (5.20,9). Existing entries in curves are kept, so a caller who wants a fresh sign clears
// the array first.
void ConstructRoughSign(MdeRoughSign kind, const MbCartPoint& p, float h, PArray<TaCurve>& curves,
                        bool kneeMark, bool thin, MbCartPoint& pk, TaText* t2, TaText* t3) {
    const WsStyleId style = thin ? kThinLineStyle : kSolidLine;
    const MbCartPoint p1(p.x - h * kSlope, p.y + h);
    curves.Add(new MdAnnLineSeg(style, p1, p));
    double l = 0.0;
    if (t2) {
        // The long leg must be tall enough for t2 under its top and for t3, or else the height h,
        // beneath that. A t2 of height 3 with h = 5 and no t3 gives 3 + 0.1 + 1.5 + 5 = 9.6.
        l = Measure(t2).h + 0.1 + kGap + (t3 ? Measure(t3).h : double(h));
    } else {
        l = 1.8 * h;
        // Without t2 the leg is 1.8 h, stretched if t3 and a gap on both sides need more.
        if (t3) l = std::max(l, Measure(t3).h + 2 * kGap);
    }
    pk = MbCartPoint(p.x + l * kSlope, p.y + l);
    auto* longLeg = new MdAnnLineSeg(style, p, pk);
    if (kneeMark) longLeg->endTerminator = kKneeSymbol;
    curves.Add(longLeg);
    if (kind == mrs_Bar) {
        // The far end mirrors p1 about the tip, which closes an equilateral triangle of height h.
        curves.Add(new MdAnnLineSeg(style, p1, MbCartPoint(p.x + (p.x - p1.x), p1.y)));
    } else if (kind == mrs_Circle) {
        // A third of the height is the inscribed radius of that triangle, so the circle touches
        // both legs and reaches up to height h.
        const double r = h * 0.3333333333333333;
        curves.Add(new MdAnnCircle(style, MbCartPoint(p.x, p.y + h - r), r));
    }
}

MdRough::MdRough(MdAbstractView& view) : MdVplAnnObj(MbPlacement(), &view, 0) { Rebuild(&view); }

MdRough::MdRough(const MdRough& other) : TapeBase(other), MdVplAnnObj(other), MdShelfOwner(other) {
    Init(other);
}

MdRough::MdRough(TapeInit init) : TapeBase(init), MdVplAnnObj(init) {}

MdRough::~MdRough() { RemoveText(); }

// Clears the pointers as well as deleting the texts, so it may be called again, as the destructor
// does after any earlier call.
void MdRough::RemoveText() {
    for (TaText*& t : texts) {
        delete t;
        t = nullptr;
    }
}

// Takes ownership of the text and gives it the sign's owner and layer. The text gets its position
// at the next ConstructAllPrimitives.
void MdRough::SetText(int slot, TaText* text) {
    if (slot < 0 || slot > 3) {
        // Ownership passes even for a slot outside 0 to 3, so the text is deleted here and the
        // caller must not use it afterwards.
        delete text;
        return;
    }
    // Setting the text already in the slot must not delete it.
    if (texts[slot] != text) delete texts[slot];
    texts[slot] = text;
    if (text) {
        text->SetOwner(GetOwner());
        text->SetLayer(GetLayer());
        text->SetModelBound(false);
    }
}

// Copies everything except the shelf, which Assign handles itself. Strokes and texts are
// duplicated because both signs delete their own, while the base curve pointer is shared.
void MdRough::Init(const MdRough& other) {
    // Copying from itself would clear the very strokes and texts about to be duplicated.
    if (&other == this) return;
    roughFlags = other.roughFlags;
    curves.DeleteAll();
    for (uint32_t i = 0; i < other.curves.Count(); ++i)
        if (const TaCurve* c = other.curves[i]) curves.Add(static_cast<TaCurve*>(c->Duplicate()));
    RemoveText();
    for (int i = 0; i < 4; ++i)
        texts[i] = other.texts[i] ? static_cast<TaText*>(other.texts[i]->Duplicate()) : nullptr;
    baseCurve = other.baseCurve;
    baseParameter = other.baseParameter;
    side = other.side;
}

void MdRough::Assign(const PrObject& other) {
    MdPlGabAnnObj::Assign(other);
    const auto* o = dynamic_cast<const MdRough*>(&other);
    if (!o || o == this) return;
    MdShelf* copy = o->shelf ? new MdShelf(*o->shelf) : nullptr;
    delete shelf;
    shelf = copy;
    Init(*o);
}

void MdRough::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    if (shelf) shelf->SetLayer(layer);
    for (uint32_t i = 0; i < curves.Count(); ++i)
        if (curves[i]) curves[i]->SetLayer(layer);
    for (TaText* t : texts)
        if (t) t->SetLayer(layer);
}

void MdRough::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    for (TaText* t : texts)
        if (t) t->ViewOwnerChanged(owner, moved, oldScale);
    MdVplAnnObj::ViewOwnerChanged(owner, moved, oldScale);
}

bool MdRough::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    bool changed = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    // The call precedes the assignment to changed, so the remaining texts are still processed
    // after one reports a change.
    for (TaText* t : texts)
        if (t && t->ChangeInsertsOfFragment(definition, replacement)) changed = true;
    return changed;
}

void MdRough::ReadingEnd(MdObjOwner& owner) {
    for (TaText* t : texts)
        if (t) t->ReadingEnd(owner);
    // The strokes come from the stream instead of being rebuilt here, so they still have to be
    // given their owner.
    for (uint32_t i = 0; i < curves.Count(); ++i)
        if (curves[i]) curves[i]->SetOwner(&owner);
    MdViewObj::ReadingEnd(owner);
}

// Option 2 reformats the texts, 1 and 12 just rebuild, and any other id counts only if a text
// reacts to it. A rebuild is needed after a text change because leg height and writing line depend
// on the measured sizes.
bool MdRough::OptionChanged(long id) {
    bool changed = false;
    if (id == 2) {
        for (TaText* t : texts)
            if (t) t->Reformat();
        changed = true;
    } else if (id == 1 || id == 12) {
        changed = true;
    } else {
        for (TaText* t : texts)
            if (t && t->OptionChanged(id)) changed = true;
    }
    if (changed) {
        ConstructAllPrimitives(nullptr);
        if (IsGabaritDirty()) CalcGabarit();
    }
    return changed;
}

bool MdRough::ExistTrueType() {
    for (TaText* t : texts)
        if (t && t->ExistTrueType()) return true;
    return false;
}

bool MdRough::ExistFilling() const { return shelf && IsFilledTerminator(shelf->leader.beginTerminator); }

// With null point and direction the projection has only the stored side and parameter to go by.
// The owner is notified and true returned whenever a base curve is set, even if no new position
// was found.
bool MdRough::BaseObjectChanged() {
    if (!baseCurve) return false;
    InitFromBaseCurve(nullptr, nullptr);
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return true;
}

// Works in the local frame with the tip at the origin. The order matters: pk has to be known
// before the writing line and texts can be placed, and the move to the shelf must follow both.
void MdRough::ConstructAllPrimitives(MdAbstractView*) {
    curves.DeleteAll();
    const float h = GetTextKindHeight(3, 5.0f);
    MbCartPoint pk;
    ConstructRoughSign(Kind(), MbCartPoint(), h, curves, (roughFlags & kKneeMark) != 0, true, pk, texts[2],
                       texts[3]);
    const double d = WritingLineGap(), g = kGap;

    TextMeasures m[4];
    double wmax = 0.0;
    for (int i = 0; i < 4; ++i) {
        m[i] = Measure(texts[i]);
        // Slot 0 stands to the left of the long leg, not along the writing line, so it does not
        // widen the line.
        if (i > 0 && texts[i]) wmax = std::max(wmax, m[i].w);
    }
    // The line runs d past the widest text at each end: a width of 6 with d = 2 gives 10. Without
    // such texts there is no line.
    if (wmax > 0) curves.Add(new MdAnnLineSeg(kThinLineStyle, pk, MbCartPoint(pk.x + wmax + 2 * d, pk.y)));

    MbPlacement base;
    // When the text direction is turned, a text runs from right to left in the local frame. The
    // branches below then move its origin to the opposite side so that it covers the same area.
    const bool turned = CheckTextDirection(base, true);
    const double tan30 = std::tan(30.0 * Math::DEGRAD);
    for (int i = 0; i < 4; ++i) {
        if (!texts[i]) continue;
        const TextMeasures& t = m[i];
        double x = 0, y = 0;
        switch (i) {
        case 0:
            // At height h + g the long leg is at tan30 * (h + g); stepping back by g leaves a gap
            // before it. With h = 5 the text's right edge is at about 2.25 and its bottom at 6.5.
            x = tan30 * (h + g) - g;
            y = h + g;
            if (!turned)
                x -= t.w, y += t.h - t.a;
            else
                y += t.a;
            break;
        case 1:
            x = pk.x + g;
            y = pk.y + g;
            if (!turned)
                y += t.h - t.a;
            else
                x += t.w, y += t.a;
            break;
        case 2:
            // This slot hangs under the writing line, with its top g below pk.
            x = pk.x + g;
            y = pk.y - g;
            if (!turned)
                y -= t.a;
            else
                x += t.w, y += t.a - t.h;
            break;
        default:
            // This slot stands level with the tip: its first line's lower extent rests on y = 0.
            x = pk.x + g;
            y = 0;
            if (!turned)
                y += t.d;
            else
                x += t.w, y += t.a;
            break;
        }
        texts[i]->SetPlacement(
            MbPlacement(MbCartPoint(x, y), MbVector(base.GetAxisX()), MbVector(base.GetAxisY())));
        texts[i]->SetModelBound(false);
    }

    if (shelf) {
        MbCartPoint knee;
        // The leader's end point is read back and set again, so the shelf is laid out afresh at
        // its fixed length before its middle is taken.
        shelf->leader.GetLimitPoint(2, knee, nullptr);
        shelf->SetShelfPoint(knee, this, kShelfLength);
        MbCartPoint mid;
        if (shelf->shelf.GetMiddlePoint(mid)) {
            // The sign was built about the origin, so the middle's coordinates are themselves the
            // shift that puts the tip on the shelf.
            const MbVector v(mid.x, mid.y);
            for (uint32_t i = 0; i < curves.Count(); ++i)
                if (curves[i]) curves[i]->MoveVect(v);
            for (TaText* t : texts) {
                if (!t) continue;
                const MbPlacement& p = t->GetPlacement();
                t->SetPlacement(MbPlacement(MbCartPoint(p.GetOrigin().x + v.x, p.GetOrigin().y + v.y),
                                            MbVector(p.GetAxisX()), MbVector(p.GetAxisY())));
            }
        }
    }
    SetGabaritDirty();
    // The strokes were just created, so the layer is handed on to them again.
    SetLayer(GetLayer());
}

void MdRough::SetDirectionByShelf(MdAbstractView*) {
    if (!shelf) return;
    const double angle = SheetAngleInto(shelf->IsVertical() ? std::numbers::pi / 2 : 0.0, false);
    placement_ = MbPlacement::Turned(placement_.GetOrigin(), angle);
}

void MdRough::Rebuild(MdAbstractView* view) {
    if (shelf) {
        // The leader is held in world coordinates while the placement turns and is then taken
        // back, so it stays put on the sheet although the local frame has changed.
        shelf->leader.seg.Transform(placement_.LocalToWorld());
        SetDirectionByShelf(view);
        shelf->leader.seg.Transform(placement_.WorldToLocal());
    }
    ConstructAllPrimitives(view);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdRough::RebuildAfterOwnerParametersChanged(double oldScale) {
    MdAbstractView* view = GetView();
    ScaleShelf(view, oldScale, nullptr);
    Rebuild(view);
}

void MdRough::InitBasePoint(MbCartPoint* point, MbDirection* direction) {
    MbCartPoint q;
    double angle = 0.0;
    // Without a projection the placement and strokes are left as they are.
    if (!CalculateBaseCurveProjection(*this, point, direction, baseCurve, side, baseParameter, q, angle))
        return;
    MdAbstractView* view = GetView();
    if (view) q.Transform(view->GetModelMatrixFrom());
    if (shelf) {
        // With a shelf the direction follows the shelf, so only the origin moves and the curve's
        // angle is ignored.
        SetOrigin(q);
    } else {
        SetModelBound(true);
        placement_ = MbPlacement::Turned(q, angle);
    }
    ConstructAllPrimitives(view);
}

void MdRough::InitFromBaseCurve(MbCartPoint* point, MbDirection* direction) {
    InitBasePoint(point, direction);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdRough::InitWithoutBaseCurve(MbCartPoint& point, double angle, bool inView) {
    // Dropping the link first turns this into a free sign, which BaseObjectChanged and Transform
    // then no longer project onto a curve.
    baseCurve = nullptr;
    MdAbstractView* view = GetView();
    MbCartPoint origin = point;
    if (inView && view) origin.Transform(view->GetModelMatrixFrom());
    if (shelf) {
        // A point given in view coordinates cannot be converted without a view, so a sign with a
        // shelf keeps its origin in that case.
        if (!(inView && !view)) SetOrigin(origin);
    } else {
        SetModelBound(inView);
        placement_ = MbPlacement::Turned(origin, angle);
    }
    ConstructAllPrimitives(view);
}

void MdRough::InitShelf(MbCartPoint& point, bool inView) {
    if (!shelf) return;
    MbCartPoint p = point;
    if (MdAbstractView* view = GetView(); inView && view) p.Transform(view->GetModelMatrixFrom());
    // The shelf is stored in the local frame. Rebuild later reads the knee back from the leader,
    // so the point has to be set before it runs.
    p.Transform(placement_.WorldToLocal());
    shelf->SetShelfPoint(p, this, kShelfLength);
    Rebuild(GetView());
}

void MdRough::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    double f = 1.0;
    if (CalcLayoutScaleFactor(nullptr, 1.0, f, &geoMatrix)) {
        const double factor = f;
        ScaleShelf(nullptr, 1.0, &factor);
    }
    if (shelf) shelf->CheckDirection(*this, annMatrix);
    const MbMatrix fromAnn = placement_.LocalToWorld() * annMatrix;
    MbVector up(0.0, 1.0);
    // Follows the sign's own y axis through its placement and the matrix, giving the upward
    // direction after the transformation.
    up.Transform(fromAnn);
    // An attached sign gets its place by projecting the moved origin onto the base curve, so the
    // general placement transform is skipped. The direction is passed on only without a shelf,
    // which would otherwise decide it.
    if (baseCurve) {
        MbCartPoint o = placement_.GetOrigin();
        MdAbstractView* view = GetView();
        if (view) o.Transform(view->GetModelMatrixInto());
        o.Transform(geoMatrix);
        MbDirection dir(up);
        InitFromBaseCurve(&o, shelf ? nullptr : &dir);
        return;
    }
    if (shelf) {
        // The leader is moved in world coordinates around the placement change, then set back to
        // its former length, so this step changes its direction but not its size.
        const double length = shelf->leader.seg.GetMetricLength();
        shelf->leader.seg.Transform(fromAnn);
        MdPlAnnObj::Transform(geoMatrix, annMatrix);
        shelf->leader.seg.Transform(placement_.WorldToLocal());
        shelf->leader.SetLength(length);
    } else {
        MdPlAnnObj::Transform(geoMatrix, annMatrix);
        // Taking 90 degrees off the y axis direction gives the x axis angle: an upward direction
        // of 120 degrees places the sign at 30.
        placement_ = MbPlacement::Turned(placement_.GetOrigin(), up.DirectionAngle() - 1.5707963267948966);
    }
    Rebuild(nullptr);
}

void MdRough::AddSignGabarit(MbRect& r) {
    for (uint32_t i = 0; i < curves.Count(); ++i)
        if (curves[i]) curves[i]->AddYourGabaritTo(r);
    for (TaText* t : texts)
        if (t) t->AddYourGabaritTo(r);
}

void MdRough::CalcGabarit() {
    gabarit_.SetEmpty();
    AddSignGabarit(gabarit_);
    if (shelf) {
        shelf->leader.AddYourGabaritTo(gabarit_);
        shelf->shelf.AddYourGabaritTo(gabarit_);
    }
    // The dirty bit is cleared here, so callers need only test it and call.
    gabFlags_ &= uint8_t(~1u);
}

void MdRough::JustAddGabarit(MdCalcGabData& data) {
    for (uint32_t i = 0; i < curves.Count(); ++i)
        if (curves[i]) curves[i]->AddYourGabarit(data);
    for (TaText* t : texts)
        if (t) t->AddYourGabarit(data);
    if (shelf) {
        shelf->leader.AddYourGabarit(data);
        shelf->shelf.AddYourGabarit(data);
    }
}

void MdRough::JustOut() {
    if (shelf) {
        shelf->leader.Out();
        shelf->shelf.Out();
    }
    for (uint32_t i = 0; i < curves.Count(); ++i)
        if (curves[i]) curves[i]->Out();
    for (TaText* t : texts)
        if (t) t->Out();
}

void MdRough::LooseParts(std::vector<TapeBase*>& parts) {
    MdVplAnnObj::LooseParts(parts);
    ListBaseCurve(parts, baseCurve);
}

void MdRough::Read(reader& in, MdRough* obj) {
    MdVplAnnObj::Read(in, obj);
    // An object read over again may already hold a shelf, which would leak once the pointer is
    // replaced.
    delete obj->shelf;
    obj->shelf = nullptr;
    in >> obj->shelf;
    // Has to be taken before the curves are read, as it records how many objects the reader knew
    // until then.
    const std::size_t curvesMark = in.objects().Count();
    ann_arrays::ReadOwned(in, obj->curves);
    // The sign's own lines are annotation curves; a curve of the view there
    // could be another sign's base curve and would be deleted under it.
    for (uint32_t i = obj->curves.Count(); i-- > 0;)
        if (obj->curves[i] && obj->curves[i]->GetType() != mdk_Annotation) {
            in.setState(iobuf::kBadFormat);
            // Detaching keeps the array from deleting a curve it does not own. The loop runs from
            // the end, so a removal does not shift entries still to be checked.
            in.drop(obj->curves.DetachAt(i), curvesMark);
        }
    // Old texts are freed before their four pointers are overwritten in slot order.
    obj->RemoveText();
    for (TaText*& t : obj->texts) t = in.readPointer<TaText>(true);
    obj->roughFlags = in.readU8();
    obj->ReadLink(in, kBaseCurveVersion, true);
}

// The order here has to match Read, with four text pointers written even for empty slots.
void MdRough::Write(writer& out, const MdRough* obj) {
    MdVplAnnObj::Write(out, obj);
    out << static_cast<const MdShelf*>(obj->shelf);
    ann_arrays::WriteOwned(out, obj->curves);
    for (const TaText* t : obj->texts) out.writeObjectPointer(t);
    out.writeU8(obj->roughFlags);
    obj->WriteLink(out, true);
}
