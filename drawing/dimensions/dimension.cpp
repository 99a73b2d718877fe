/*
 * Keeps a dimension's owned lines, shelf and text in step while it is copied, stored, restyled,
 * laid out and measured. RegenerateText turns the nominal into text and refreshes the text's
 * extent; the layout functions then read that extent to place the text at a shelf, beyond an end
 * of the dimension line or between its ends. Layout runs in the local coordinates of the
 * placement, so points and angles given in a view's terms are transformed first. The flags
 * remember what was fixed by hand and what was switched automatically, and later passes rely on
 * them to decide what they may change. Curves and shelf may be absent, so the pointers are tested
 * before use.
 */
#include "drawing/dimensions/dimension.h"

#include <cmath>

#include "drawing/dimensions/dim_parts.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/doc_options.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/put_symbol.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "text/engine/te_text.h"

namespace {

// Both the copy and the source delete their curves, so a shared pointer would be deleted twice;
// hence the real duplicate. The cast brings the result back to the member's type, and a null
// member stays null.
template <class T>
T* DuplicateOf(const T* c) {
    return c ? dynamic_cast<T*>(c->Duplicate()) : nullptr;
}

// Terminators belong to MdAnnCurve, while dimLine is held as a plain TaCurve. The result is null
// for a missing line and for a curve of another kind, and callers must test it.
MdAnnCurve* AnnCurve(TaCurve* c) { return dynamic_cast<MdAnnCurve*>(c); }

using dim_parts::kThinLine;
using dim_parts::Option;
using dim_parts::RoundHalfAway;
using dim_parts::Symbol;

} // namespace

// ---- MdBaseDimension ----

MdBaseDimension::MdBaseDimension(MdAbstractView* view, unsigned textKind)
    : MdVplAnnObj(MbPlacement(), view), text(0, textKind) {
    text.SetLayer(GetLayer());
}

// TapeBase is a virtual base, so the most derived constructor has to initialise it, which is why
// it is named here and again in MdBaseLinDim. The shelf is left to the MdShelfOwner part.
MdBaseDimension::MdBaseDimension(const MdBaseDimension& other)
    : TapeBase(other), MdVplAnnObj(other), MdShelfOwner(other), nominal(other.nominal), flags(other.flags),
      dimLine(DuplicateOf(other.dimLine)), dimLineExt(DuplicateOf(other.dimLineExt)),
      projLine1(DuplicateOf(other.projLine1)), projLine2(DuplicateOf(other.projLine2)),
      further(DuplicateOf(other.further)), text(other.text), textPosition(other.textPosition) {}

// Leaves the members at their defaults, with null curves, for Read to fill.
MdBaseDimension::MdBaseDimension(TapeInit init) : TapeBase(init), MdVplAnnObj(init), text(init) {}

MdBaseDimension::~MdBaseDimension() { DeleteCurves(); }

// The pointers are cleared after deletion because Assign and Read call this on a living object and
// the destructor calls it again later.
void MdBaseDimension::DeleteCurves() {
    delete dimLine;
    delete dimLineExt;
    delete projLine1;
    delete projLine2;
    delete further;
    dimLine = dimLineExt = further = nullptr;
    projLine1 = projLine2 = nullptr;
}

void MdBaseDimension::SetTextPosition(double value) {
    // The position is stored in 16 bits: a larger value would come back
    // different after reloading.
    if (!std::isfinite(value)) value = 0.0;
    // The clamp comes before the conversion, since converting an out-of-range double to an integer
    // is undefined: 40000 gives 32767. The conversion cuts toward zero, so callers who want the
    // nearest value round first.
    textPosition = int32_t(std::clamp(value, -32768.0, 32767.0));
}

// The base part is assigned from whatever object is given; the rest needs a dimension as the
// source. Assigning an object to itself must stop before the deletions below, which would destroy
// the source of the copies.
void MdBaseDimension::Assign(const PrObject& other) {
    MdPlGabAnnObj::Assign(other);
    const auto* o = dynamic_cast<const MdBaseDimension*>(&other);
    if (!o || o == this) return;
    delete shelf;
    shelf = o->shelf ? new MdShelf(*o->shelf) : nullptr;
    flags = o->flags;
    text.Init(o->text);
    nominal = o->nominal;
    textPosition = o->textPosition;
    DeleteCurves();
    dimLine = DuplicateOf(o->dimLine);
    dimLineExt = DuplicateOf(o->dimLineExt);
    projLine1 = DuplicateOf(o->projLine1);
    projLine2 = DuplicateOf(o->projLine2);
    further = DuplicateOf(o->further);
}

void MdBaseDimension::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    if (shelf) shelf->SetLayer(layer);
    for (MdViewObj* c : {static_cast<MdViewObj*>(projLine1), static_cast<MdViewObj*>(dimLine),
                         static_cast<MdViewObj*>(dimLineExt), static_cast<MdViewObj*>(projLine2),
                         static_cast<MdViewObj*>(further)})
        if (c) c->SetLayer(layer);
    text.SetLayer(layer);
}

// Both calls are made before the results are joined. Writing them directly into one || expression
// would skip the text as soon as the first call returned true.
bool MdBaseDimension::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    const bool own = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    const bool inText = text.ChangeInsertsOfFragment(definition, replacement);
    return own || inText;
}

// The comparison is negated so that a NaN nominal counts as degenerate too, as do zero and
// negative values.
bool MdBaseDimension::IsDegenerate() { return !(nominal >= 1e-5); }

void MdBaseDimension::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    text.ReadingEnd(owner);
}

// Returns whether the option concerned this dimension. Options 13 and 16 regenerate the text, 1
// and 14 reformat the existing one, and 12 goes straight to the rebuild. Option 16 with a text
// that is not plain is left to the text itself, like the other numbers.
bool MdBaseDimension::OptionChanged(long id) {
    bool result = false;
    const bool plain = text.IsPlain();
    if (id == 1 || id == 12 || id == 13 || id == 14 || (id == 16 && plain)) {
        if (id == 13 || id == 16) RegenerateText();
        if (id == 1 || id == 14) {
            if (MdDimensionTextLine* q = text.FirstLine()) q->DropAssembled();
            text.Reformat();
        }
        result = true;
    } else {
        result = text.OptionChanged(id);
    }
    // The rebuild comes last because the layout depends on the text's new extent.
    if (result) Rebuild(nullptr);
    return result;
}

WsStyleId MdBaseDimension::GetTerminator(int which) const {
    const MdAnnCurve* c = AnnCurve(dimLine);
    if (!c) return Symbol(kNoTerminator);
    return which == 1 ? c->beginTerminator : c->endTerminator;
}

void MdBaseDimension::SetTerminators(const WsStyleId& begin, const WsStyleId& end) {
    MdAnnCurve* c = AnnCurve(dimLine);
    if (!c) return;
    c->beginTerminator = begin;
    c->endTerminator = end;
    // Terminators set through here count as chosen by the caller, so CheckArrowInside will not
    // turn an outside arrow back on its own.
    flags &= uint8_t(~(kBeginSwitched | kEndSwitched));
}

bool MdBaseDimension::ExistFilling() const {
    return IsFilledTerminator(GetTerminator(1)) || IsFilledTerminator(GetTerminator(2));
}

// Turns arrows into outside arrows when the line is too short for them, and turns back those it
// switched itself once there is room. Returns whether a terminator changed. With s = 5 and two
// arrows, L = 8 leaves r = -2 and both go outside; they return when L exceeds 10. At exactly 10
// arrows go out and switched ones stay out, so repeated calls do not flip them.
bool MdBaseDimension::CheckArrowInside() {
    MdAnnCurve* c = AnnCurve(dimLine);
    if (!c || GetObjType() == 23) return false;
    WsStyleId t[2] = {GetTerminator(1), GetTerminator(2)};
    const uint8_t autoBits[2] = {kBeginSwitched, kEndSwitched};
    int inside = 0, automatic = 0;
    for (int k = 0; k < 2; ++k) {
        // The low 14 bits of the style number are what is compared with the terminator constants.
        const unsigned n = t[k].GetNumber() & 0x3FFF;
        if (n == kArrow) ++inside;
        // An outside arrow without its switched bit was set by a caller and is not counted, so it
        // stays as it is.
        if (n == kOutsideArrow && (flags & autoBits[k])) ++automatic;
    }
    if (inside == 0 && automatic == 0) return false;
    MbCurve2D* curve = c->GetAnnMathCurve();
    const double L = curve ? curve->GetMetricLength() : 0.0;
    const double s = Option(&DocDrawOpt::f14081, 5.0f);
    // The room left after the arrows now standing inside. The arrows that might come back are
    // weighed separately, through automatic.
    const double r = L - inside * s;
    bool changed = false, switched[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        const unsigned n = t[k].GetNumber() & 0x3FFF;
        // There must be room for the switched arrows together. With L = 9, s = 5, one arrow inside
        // and one switched, r = 4 is less than 5 and neither branch applies, so nothing changes.
        if (r > 0 && r > s * automatic) {
            if (n == kOutsideArrow && (flags & autoBits[k])) {
                t[k] = Symbol(kArrow);
                changed = true;
            }
        } else if (r <= 0 && n == kArrow) {
            t[k] = Symbol(kOutsideArrow);
            switched[k] = changed = true;
        }
    }
    if (!changed) return false;
    // SetTerminators clears both switched bits, so the bits for the ends switched in this pass
    // have to be set after it.
    SetTerminators(t[0], t[1]);
    if (switched[0]) flags |= kBeginSwitched;
    if (switched[1]) flags |= kEndSwitched;
    return true;
}

// Lays out the shelf and sets the text on it; anchor and knee are in local coordinates. Without an
// anchor the leader keeps its start. Without a knee it keeps its length and direction from the
// anchor: a leader from (0, 0) to (3, 4) with the anchor (10, 0) gets its knee at (13, 4).
void MdBaseDimension::InitShelfAndText(MdAbstractView*, const MbCartPoint* anchor, const MbCartPoint* knee) {
    if (!shelf) return;
    MbRect r;
    text.GetLocalGabarit(r);
    // An empty extent has no meaningful bounds to subtract, so its width is taken as 0.
    const double w = r.IsEmpty() ? 0.0 : r.xmax - r.xmin;
    const double g = Option(&DocDrawOpt::f14077, 2.0f);
    MbCartPoint A, K;
    shelf->leader.GetLimitPoint(1, A, nullptr);
    if (anchor) A = *anchor;
    if (knee) {
        K = *knee;
    } else {
        MbCartPoint s, e;
        shelf->leader.GetLimitPoint(1, s, nullptr);
        shelf->leader.GetLimitPoint(2, e, nullptr);
        const double len = std::hypot(e.x - s.x, e.y - s.y);
        double phi = std::atan2(e.y - s.y, e.x - s.x);
        NormalizeAngle(phi);
        K = MbCartPoint(A.x + len * std::cos(phi), A.y + len * std::sin(phi));
    }
    double alpha = 0.0;
    // The shelf is as long as the text plus a margin g at both ends: a width of 20 with g = 2
    // gives 24.
    shelf->Init(A, K, this, w + 2 * g, &alpha);
    const double beta = SheetAngleInto(alpha, true);
    MbCartPoint S;
    // On a reversed shelf the text begins at limit point 2 instead of 1; the text origin then lies
    // g further along the reading direction.
    shelf->shelf.GetLimitPoint(shelf->IsReversed() ? 2 : 1, S, nullptr);
    const double c = std::cos(beta), s = std::sin(beta);
    MbPlacement pl(MbCartPoint(S.x + g * c, S.y + g * s), MbVector(c, s), MbVector(-s, c));
    CheckTextDirection(pl, true);
    text.SetPlacement(pl);
    if (TeBaseText* t = text.GetText()) t->alignment = 0;
    text.SetBegPointForAllLines();
    SetGabaritDirty();
}

// Moves the knee to a point given in the view's terms. It passes through the view's matrix and
// then into local coordinates, in that order, while the leader's start is read back and kept.
void MdBaseDimension::InitShelf(MdAbstractView* view, const MbCartPoint& knee) {
    MdAbstractView* v = ViewOf(view);
    if (!v || !shelf) return;
    MbCartPoint k = knee;
    k.Transform(v->GetModelMatrixFrom());
    k.Transform(placement_.WorldToLocal());
    MbCartPoint a;
    shelf->leader.GetLimitPoint(1, a, nullptr);
    InitShelfAndText(v, &a, &k);
    SetGabaritDirty();
}

void MdBaseDimension::ChangeShelfParameters(double length, double angle, MdAbstractView* view) {
    if (!shelf) return;
    MbDirection d(std::cos(angle), std::sin(angle));
    // The angle is given outside the local system. Transforming the direction instead of
    // subtracting an angle also covers a mirrored placement.
    d.Transform(placement_.WorldToLocal());
    MbCartPoint s;
    shelf->leader.GetLimitPoint(1, s, nullptr);
    shelf->leader.Init(s, length, std::atan2(d.y, d.x));
    // The leader already has its new length and direction, so null for both points makes
    // InitShelfAndText take them from it.
    InitShelfAndText(view, nullptr, nullptr);
    SetGabaritDirty();
}

// Sets a text in line with the dimension line's end, on the side toward p. A null t means the
// dimension's own text at the second end; a text passed in goes to the first end.
void MdBaseDimension::PlaceTextOverProjLine(const MbCartPoint& p, MdBaseText* t, MdAbstractView* view) {
    if (!dimLine) return;
    const bool own = t == nullptr;
    MdBaseText& target = own ? text : *t;
    MbRect r;
    target.GetLocalGabarit(r);
    const double w = r.IsEmpty() ? 0.0 : r.xmax - r.xmin, h = r.IsEmpty() ? 0.0 : r.ymax;
    MbCartPoint q = p;
    if (MdAbstractView* v = ViewOf(view)) q.Transform(v->GetModelMatrixFrom());
    q.Transform(placement_.WorldToLocal());
    MbCartPoint e;
    dimLine->GetLimitPoint(own ? 2 : 1, e, nullptr);
    double dx = q.x - e.x, dy = q.y - e.y;
    const double len = std::hypot(dx, dy);
    // With p exactly on the end there is no direction to normalise, so the local x axis is used.
    if (len > 0) {
        dx /= len;
        dy /= len;
    } else {
        dx = 1.0;
        dy = 0.0;
    }
    const double nx = -dy, ny = dx;
    const double over = 2.0 * Option(&DocDrawOpt::f14078, 2.0f);
    // Shifting the baseline by half the text height centres the text on the line; the sign follows
    // the handedness of the placement. A height of 3 gives a shift of 1.5.
    const double c = placement_.IsLeft() ? 0.5 * h : -0.5 * h;
    MbCartPoint o(e.x + over * dx + c * nx, e.y + over * dy + c * ny);
    MbPlacement pl(o, MbVector(dx, dy), MbVector(nx, ny));
    const bool turned = CheckTextDirection(pl, true);
    if (turned) {
        // A turned text reads from the opposite corner. Moving the origin by the full width along
        // and the full height across keeps it over the same rectangle: with h = 3 in a
        // right-handed placement the shift of -1.5 becomes +1.5.
        const double v = placement_.IsLeft() ? -h : h;
        pl = MbPlacement(MbCartPoint(o.x + w * dx + v * nx, o.y + w * dy + v * ny), MbVector(pl.GetAxisX()),
                         MbVector(pl.GetAxisY()));
    }
    target.SetPlacement(pl);
    if (own) {
        if (TeBaseText* rt = text.GetText()) rt->alignment = turned ? 2 : 0;
        text.SetBegPointForAllLines();
    }
    SetGabaritDirty();
}

bool MdBaseDimension::RegenerateText() {
    if (!text.Regenerate(nominal, nullptr)) return false;
    // The layout functions take the width from this extent, so it has to be refreshed before the
    // next layout.
    text.CalculateTextGabarit(nullptr);
    SetGabaritDirty();
    return true;
}

void MdBaseDimension::RebuildAfterOwnerParametersChanged(double oldScale) {
    // The shelf is scaled before the rebuild, so that the rebuild works with its new size.
    ScaleShelf(GetView(), oldScale, nullptr);
    RebuildAfterRotate(GetView());
}

void MdBaseDimension::JustOut() {
    for (MdViewObj* c : {static_cast<MdViewObj*>(projLine1), static_cast<MdViewObj*>(dimLine),
                         static_cast<MdViewObj*>(dimLineExt), static_cast<MdViewObj*>(projLine2),
                         static_cast<MdViewObj*>(further)})
        if (c) c->Out();
    if (shelf) {
        shelf->leader.Out();
        shelf->shelf.Out();
    }
    text.Out();
}

// CalcGabarit and JustAddGabarit both go through here, so the two measurements cover the same
// parts.
template <class Visit>
void MdBaseDimension::ForEachMeasuredPart(Visit visit) {
    if (dimLine && dimLine->IsVisibleStyle()) visit(*dimLine);
    for (TaSimpObj* c : {static_cast<TaSimpObj*>(dimLineExt), static_cast<TaSimpObj*>(projLine1),
                         static_cast<TaSimpObj*>(projLine2), static_cast<TaSimpObj*>(further)})
        if (c) visit(*c);
    if (shelf) {
        visit(shelf->leader);
        visit(shelf->shelf);
    }
    visit(text);
}

void MdBaseDimension::CalcGabarit() {
    // The inverted rectangle is the starting value for a union: the first part added replaces all
    // four bounds.
    gabarit_ = MbRect(1e300, 1e300, -1e300, -1e300);
    ForEachMeasuredPart([&](TaSimpObj& part) { part.AddYourGabaritTo(gabarit_); });
    gabFlags_ &= uint8_t(~1u);
}

void MdBaseDimension::JustAddGabarit(MdCalcGabData& data) {
    ForEachMeasuredPart([&](TaSimpObj& part) { part.AddYourGabarit(data); });
}

// The order of the fields must match Write. The further curve is not in this stream part and is
// null afterwards.
void MdBaseDimension::Read(reader& in, MdBaseDimension* obj) {
    MdVplAnnObj::Read(in, obj);
    in >> obj->nominal;
    obj->flags = in.readU8();
    obj->DeleteCurves();
    obj->dimLine = in.readPointer<TaCurve>(true);
    obj->dimLineExt = in.readPointer<TaCurve>(true);
    obj->projLine1 = in.readPointer<MdAnnLineSeg>(true);
    obj->projLine2 = in.readPointer<MdAnnLineSeg>(true);
    delete obj->shelf;
    obj->shelf = nullptr;
    in >> obj->shelf;
    in.readObject(&obj->text);
    // Read as unsigned, then narrowed to a signed value to restore the sign: 0xFFFF becomes -1.
    obj->textPosition = int16_t(in.readU16());
}

void MdBaseDimension::Write(writer& out, const MdBaseDimension* obj) {
    MdVplAnnObj::Write(out, obj);
    out << obj->nominal << uint8_t(obj->flags);
    out.writeObjectPointer(obj->dimLine);
    out.writeObjectPointer(obj->dimLineExt);
    out.writeObjectPointer(obj->projLine1);
    out.writeObjectPointer(obj->projLine2);
    out << obj->shelf;
    out.writeObject(&obj->text);
    // textPosition is a public 32-bit field that can be set without SetTextPosition, so the range
    // is enforced again here.
    out << int16_t(std::clamp<int32_t>(obj->textPosition, -32768, 32767));
}

// ---- free operations ----

void CutWholeTurns(float& angle) {
    // Truncation toward zero keeps the sign: 7 becomes about 0.717 and -7 about -0.717. An angle
    // within one turn is left untouched, as are NaN and infinity.
    const double n = std::trunc(double(angle) / Math::PI2);
    if (n != 0.0 && std::isfinite(n)) angle = float(double(angle) - n * Math::PI2);
}

// Works from the signs of cross products, so whole turns in the angles do not matter. With a1 at
// 0, a2 at 90 degrees and sense 1, a text at 45 degrees gives 0, at -45 gives 8 and at 135 gives
// 16.
int CalcTextPlaceByAngles(double a1, double a2, int sense, double t) {
    struct V {
        double x, y;
    };
    const auto unit = [](double phi) {
        V v{std::cos(phi), std::sin(phi)};
        const double l = std::hypot(v.x, v.y);
        if (l != 0) v = {v.x / l, v.y / l};
        return v;
    };
    // Tells on which side of u the direction v lies: 1 for counterclockwise, -1 for clockwise, 0
    // when they are parallel within the tolerance or one has no length.
    const auto side = [](V u, V v) {
        const double lu = std::hypot(u.x, u.y), lv = std::hypot(v.x, v.y);
        if (lu < Math::LengthEps || lv < Math::LengthEps) return 0;
        const double c = (u.x * v.y - u.y * v.x) / (lu * lv);
        if (std::fabs(c) < Math::LengthEps) return 0;
        return c > 0 ? 1 : -1;
    };
    const V d1 = unit(a1), d2 = unit(a2), T = unit(t);
    const int s1 = side(d1, T), s2 = side(d2, T);
    const double k = d1.x * d2.y - d1.y * d2.x;
    const V m{d1.x + d2.x, d1.y + d2.y};
    // Settles a text that lies in neither side's own outer zone: it goes to the side on its half
    // of the bisector.
    const auto bisector = [&] { return side(m, d1) == side(m, T) ? 8 : 16; };
    // Here the sweep from a1 to a2 in the given sense is more than half a turn, so the outside is
    // the narrow wedge between the directions. From 0 to 90 degrees with sense -1, a text at 30
    // degrees is outside and gives 8.
    if ((k > 0 && sense < 0) || (k < 0 && sense > 0)) {
        if (sense <= 0 && s1 != s2 && s1 >= 1) return bisector();
        if (sense >= 1 && s1 != s2 && s1 <= -1) return bisector();
        return 0;
    }
    if (s1 == s2) {
        if (s1 < 0) return sense == 1 ? 8 : 16;
        return sense == 1 ? 16 : 8;
    }
    if ((sense >= 1 && s1 >= 1) || (sense <= -1 && s1 <= -1)) return 0;
    return bisector();
}

// ---- MdBaseLinDim ----

MdTolerancedDim::MdTolerancedDim(const char* d) : designation(d ? d : "") {
    while (!designation.empty() && designation.back() == ' ') designation.pop_back();
}

MdBaseLinDim::MdBaseLinDim(MdAbstractView* view, const char* d, bool withLine)
    : MdBaseDimension(view, 0), MdTolerancedDim(d) {
    if (withLine) {
        auto* line = new MdAnnLineSeg(kThinLine, MbCartPoint(), MbCartPoint());
        line->beginTerminator = line->endTerminator = Symbol(kArrow);
        line->SetLayer(GetLayer());
        dimLine = line;
    }
}

MdBaseLinDim::MdBaseLinDim(const MdBaseLinDim& other)
    : TapeBase(other), MdBaseDimension(other), MdTolerancedDim(other) {}

MdBaseLinDim::MdBaseLinDim(TapeInit init) : TapeBase(init), MdBaseDimension(init) {}

void MdBaseLinDim::Assign(const PrObject& other) {
    MdBaseDimension::Assign(other);
    // The cast goes to MdTolerancedDim, so a toleranced dimension of another kind also hands over
    // its designation.
    if (const auto* o = dynamic_cast<const MdTolerancedDim*>(&other)) designation = o->designation;
}

// Differs from the base version by passing the fit designation along with the nominal.
bool MdBaseLinDim::RegenerateText() {
    if (!text.Regenerate(nominal, &designation)) return false;
    text.CalculateTextGabarit(nullptr);
    SetGabaritDirty();
    return true;
}

void MdBaseLinDim::CorrectHandTextPosition(MdAbstractView* view, double oldScale) {
    // Automatic positions are worked out anew by the layout, so only hand-set ones need scaling.
    // The negated test also turns away a NaN scale, and the limit keeps the division below from
    // meeting zero.
    if (shelf || !(flags & kHandPosition) || !(oldScale > 2.220446e-16)) return;
    MdAbstractView* v = ViewOf(view);
    if (!v) return;
    // The distance follows the scale: 10 at scale 1 becomes 20 at scale 2.
    SetTextPosition(std::trunc(textPosition * (double(v->GetScale()) / oldScale)));
}

// Places the text along the dimension line and builds or removes the extension under it. A given x
// decides the place and position anew: on a line from 0 to 50, 60 means beyond the second end at
// 10, -8 beyond the first end at 8, and 20 between the ends at 20 from the first.
void MdBaseLinDim::CalcTextPositionWithoutShelf(const float* x) {
    if (!dimLine) return;
    MbCartPoint p1, p2;
    dimLine->GetLimitPoint(1, p1, nullptr);
    dimLine->GetLimitPoint(2, p2, nullptr);
    MbRect r;
    text.GetLocalGabarit(r);
    const double w = r.IsEmpty() ? 0.0 : r.xmax - r.xmin;
    int place = TextPlace();
    if (x) {
        double e = p1.x;
        if (*x < p1.x) {
            place = 1;
        } else if (*x > p2.x) {
            place = 2;
            e = p2.x;
        } else {
            place = 0;
        }
        SetTextPosition(RoundHalfAway(std::fabs(*x - e)));
    }
    // A text wider than the gap between the ends moves beyond the first end, even when its place
    // was fixed as between them.
    if (place == 0 && std::fabs(p2.x - p1.x) < w) {
        place = 1;
        textPosition = 1;
    }
    SetTextPlace(place);
    MbPlacement pl(MbCartPoint(0, p2.y), MbVector(1, 0), MbVector(0, 1));
    text.SetPlacement(pl);
    const bool f = CheckTextDirection(pl, true);
    const double o = Option(&DocDrawOpt::f14076, 5.0f), g = Option(&DocDrawOpt::f14077, 2.0f);
    const bool hand = (flags & kHandPosition) != 0;
    double from = 0.0, to = 0.0, ox = 0.0;
    uint8_t align = 1;
    // With the first end at 0, position 5, width 12, g = 2 and no turning, the origin is -17, the
    // text spans -17 to -5 and the extension runs from -19 to 0. A turned text has its origin at
    // the other end, -5.
    if (place == 1) {
        if (!hand) SetTextPosition(RoundHalfAway(o));
        const double k = textPosition;
        ox = p1.x - k - (f ? 0.0 : w);
        align = f ? 0 : 2;
        from = p1.x - k - w - g;
        to = p1.x;
    } else if (place == 2) {
        if (!hand) SetTextPosition(RoundHalfAway(o));
        const double k = textPosition;
        ox = k + p2.x + (f ? w : 0.0);
        align = f ? 2 : 0;
        from = p2.x;
        to = k + p2.x + w + g;
    } else {
        // The position is the text's centre measured from the first end: on a line from 0 to 50 it
        // is 25, and a text 12 wide starts at 19. Both from and to stay 0, which later removes the
        // extension.
        if (!hand) SetTextPosition(RoundHalfAway((p2.x - p1.x) * 0.5));
        ox = textPosition + p1.x + w * 0.5 * (f ? 1.0 : -1.0);
    }
    pl = MbPlacement(MbCartPoint(ox, pl.GetOrigin().y), MbVector(pl.GetAxisX()), MbVector(pl.GetAxisY()));
    text.SetPlacement(pl);
    if (TeBaseText* t = text.GetText()) t->alignment = align;
    text.SetBegPointForAllLines();
    if (from == 0.0 && to == 0.0) {
        delete dimLineExt;
        dimLineExt = nullptr;
    } else if (auto* ext = dynamic_cast<MdAnnLineSeg*>(dimLineExt)) {
        // An existing segment is given new ends, so its style and terminators survive the layout.
        ext->Init(MbCartPoint(from, p2.y), MbCartPoint(to, p2.y));
    } else {
        delete dimLineExt;
        auto* seg = new MdAnnLineSeg(kThinLine, MbCartPoint(from, p2.y), MbCartPoint(to, p2.y));
        seg->beginTerminator = seg->endTerminator = Symbol(kNoTerminator);
        seg->SetLayer(GetLayer());
        dimLineExt = seg;
    }
}

void MdBaseLinDim::Read(reader& in, MdBaseLinDim* obj) {
    MdBaseDimension::Read(in, obj);
    in >> obj->designation;
}

void MdBaseLinDim::Write(writer& out, const MdBaseLinDim* obj) {
    MdBaseDimension::Write(out, obj);
    out << obj->designation;
}
