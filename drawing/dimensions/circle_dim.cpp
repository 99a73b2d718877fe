/*
 * Lays out dimensions of circles and arcs in a local frame whose x axis runs along the dimension
 * line. A change enters through a user point, the measured curve, a new scale or a transform, and
 * sets the placement and nominal value. From these come the extension arc, then the dimension
 * line, then the text with its shelf or line extension. That order matters: the arc step may turn
 * the axis, and the text step reads the ends of the line. The text position is a distance along
 * the line without a shelf, but an end marker, 0 or 100, with one.
 */
#include "drawing/dimensions/circle_dim.h"

#include <cmath>
#include <numbers>

#include "drawing/dimensions/dim_parts.h"
#include "drawing/model/abstract_view.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "drawing/symbols/terminators.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdDiamDim);
IMP_PERSISTENT_CLASS(MdRadiusDim);
IMP_PERSISTENT_CLASS(MdRadBreakDim);

using namespace dim_parts;

namespace {

// Width along the text's own x axis; an empty box counts as 0, so the layout formulas still hold
// for a dimension without text.
double TextWidth(MdDimensionText& text) {
    MbRect r;
    text.GetLocalGabarit(r);
    return r.IsEmpty() ? 0.0 : r.xmax - r.xmin;
}

// The text at the identity placement turned readable; true when turned.
bool ResetTextPlacement(MdBaseDimension& dim, MbPlacement& pl) {
    // Starting from the identity keeps an earlier turn from adding to this one. A turned text runs
    // towards negative x from its origin, which is why callers shift the origin by the text width
    // when this returns true.
    pl = MbPlacement(MbCartPoint(0, 0), MbVector(1, 0), MbVector(0, 1));
    const bool turned = dim.CheckTextDirection(pl, true);
    dim.text.SetPlacement(pl);
    return turned;
}

// The text placement with its origin's x moved, laid out with the alignment.
void PlaceTextAt(MdBaseDimension& dim, const MbPlacement& pl, double x, uint8_t align) {
    dim.text.SetPlacement(
        MbPlacement(MbCartPoint(x, pl.GetOrigin().y), MbVector(pl.GetAxisX()), MbVector(pl.GetAxisY())));
    if (TeBaseText* t = dim.text.GetText()) t->alignment = align;
    dim.text.SetBegPointForAllLines();
}

} // namespace

// ---- MdCircleDim ----

MdCircleDim::MdCircleDim(MdAbstractView* view, const char* designation, bool withLine)
    : MdBaseLinDim(view, designation, withLine) {
    flags |= kNoFirstLine | kNoSecondLine;
}

// The copy refers to the same curve object; the pointer is a plain reference that this class does
// not delete.
MdCircleDim::MdCircleDim(const MdCircleDim& other)
    : TapeBase(other), MdBaseLinDim(other), baseCurve(other.baseCurve) {}

MdCircleDim::MdCircleDim(TapeInit init) : TapeBase(init), MdBaseLinDim(init) {}

void MdCircleDim::Assign(const PrObject& other) {
    MdBaseLinDim::Assign(other);
    // A source of another dimension class hands over only its base part, and the present curve
    // reference stays.
    if (const auto* o = dynamic_cast<const MdCircleDim*>(&other); o && o != this) baseCurve = o->baseCurve;
}

void MdCircleDim::LooseParts(std::vector<TapeBase*>& parts) {
    MdBaseLinDim::LooseParts(parts);
    ListBaseCurve(parts, baseCurve);
}

// The curve is flagged as shared from the begin call to the end call, so the two calls have to
// come in pairs.
void MdCircleDim::WritingBeginEnd(bool begin) {
    MdViewObj::WritingBeginEnd(begin);
    if (baseCurve) baseCurve->shared = begin;
}

// A null list asks whether there is a base curve at all, so passing null to ForgetAssociations
// releases the curve whatever it is.
bool MdCircleDim::IsDependedFrom(const List<MdViewObj>* objects) const {
    return baseCurve && (!objects || baseCurve->YouOrOwnerExistInList(*objects));
}

bool MdCircleDim::IsDependedFrom(const PArray<MdViewObj>& objects) const {
    return baseCurve && baseCurve->YouOrOwnerExistInArray(objects);
}

void MdCircleDim::ForgetAssociations(const List<MdViewObj>* objects) {
    // Only the reference goes; centre, direction and nominal value remain as last measured.
    if (IsDependedFrom(objects)) baseCurve = nullptr;
}

bool MdCircleDim::BaseObjectChanged() {
    if (!baseCurve) return false;
    InitFromBaseCurve(false, true);
    // The owner is told after the new geometry and extents are in place, so it can read them at
    // once.
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return true;
}

// Without a point only the text, shelf and line extension are laid out again. Callers that changed
// the scale, value or direction must rebuild the arc and the dimension line first.
void MdCircleDim::Rebuild(MdAbstractView* view) {
    ConstructAllPrimitives(view, nullptr, nullptr);
    if (IsGabaritDirty()) CalcGabarit();
}

ParCoord* MdCircleDim::GetParamRadius(void* constraints) {
    if (auto* c = dynamic_cast<MdGeoCircle*>(baseCurve)) return c->GetParamRadius(constraints);
    if (auto* a = dynamic_cast<MdGeoArc*>(baseCurve)) return a->GetParamRadius(constraints);
    return nullptr;
}

double MdCircleDim::ScaleOf(const MdAbstractView* view) { return view ? double(view->GetScale()) : 1.0; }

// On false both points are left untouched. For the radius and diameter the first point is the
// centre-side or opposite end and the second lies on the circle at positive x.
bool MdCircleDim::LinePoints(MbCartPoint& a, MbCartPoint& e) const {
    const auto* line = dynamic_cast<const MdAnnLineSeg*>(dimLine);
    if (!line) return false;
    line->GetLimitPoint(1, a, nullptr);
    line->GetLimitPoint(2, e, nullptr);
    return true;
}

bool MdCircleDim::ShelfKneeX(float& x) const {
    if (!shelf) return false;
    const MbLineSeg& s = shelf->leader.seg;
    double t = s.GetTMax();
    MbCartPoint k;
    s.PointOn(t, k);
    x = float(k.x);
    return true;
}

void MdCircleDim::PlaceShelf(MdAbstractView* view, const float* textX, bool startAllowed) {
    Drop(dimLineExt);
    MbCartPoint A, E;
    LinePoints(A, E);
    MbCartPoint P;
    if (textX) {
        P = MbCartPoint(*textX, 0);
        // With a line from -20 to 20 and the text at -30, the end is 50 away and the start 10, so
        // the marker becomes 0. A tie goes to the end. Without a text point the marker from the
        // last layout decides.
        textPosition = (startAllowed && (P - E).Length() > (P - A).Length()) ? 0 : 100;
    }
    const MbCartPoint anchor = textPosition != 0 ? E : A;
    InitShelfAndText(view, &anchor, textX ? &P : nullptr);
}

void MdCircleDim::TurnTo(double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    placement_ = MbPlacement(placement_.GetOrigin(), MbVector(c, s), MbVector(-s, c));
}

void MdCircleDim::SetBaseCurve(TaCurve* c, bool init) {
    // Cleared before the checks, so a rejected curve leaves the dimension unbound instead of tied
    // to the former one.
    baseCurve = nullptr;
    if (!c || c->GetType() != mdk_Geometric) return;
    const MdeObjectType t = c->GetObjType();
    if (t != mdt_Circle && t != mdt_Arc) return;
    baseCurve = c;
    if (init) InitFromBaseCurve(false, false);
}

void MdCircleDim::InitFromBaseCurve(bool forceText, bool calcGabarit) {
    if (!baseCurve) return;
    const MdeObjectType type = baseCurve->GetObjType();
    const MbCurve2D* curve = baseCurve->GetMathCurve();
    if ((type != mdt_Circle && type != mdt_Arc) || !curve) return;
    MbCartPoint C;
    curve->GetCentre(C);
    const double r = curve->GetRadius();
    MdAbstractView* view = GetView();
    SetModelBound(true);
    if (view) C.Transform(view->GetModelMatrixFrom());
    // Only the centre comes from the curve; the axes are kept so the dimension line holds its
    // direction while the circle moves or grows.
    placement_ = MbPlacement(C, MbVector(placement_.GetAxisX()), MbVector(placement_.GetAxisY()));
    // Passing true for fromBase rules out the half turn of a radius, so following the curve does
    // not flip the dimension to the other side.
    const bool turned = ConstructArcExtension(view, nullptr, true);
    // The nominal value is in model units: a radius of 12.5 gives 25 for a diameter and 12.5 for
    // the other kinds.
    const double value = GetObjType() == mdt_DiamDim ? 2 * r : r;
    if (value != nominal) {
        nominal = value;
        ConstructDimLine(view, true);
        SetGabaritDirty();
        // The text is regenerated before it is positioned, because the layout depends on the width
        // of the new value.
        RegenerateText();
        CalcTextPositionAndDimLineExtension(view, nullptr);
    } else if (turned || forceText) {
        CalcTextPositionAndDimLineExtension(view, nullptr);
    }
    if (calcGabarit && IsGabaritDirty()) CalcGabarit();
}

void MdCircleDim::ConstructAllPrimitives(MdAbstractView* view, const MbCartPoint* p, const MbArc* arc) {
    view = ViewOf(view);
    if (!p) {
        CalcTextPositionAndDimLineExtension(view, nullptr);
        return;
    }
    // The direction to the point is measured in model coordinates, so the centre is taken there
    // first and brought back to the sheet afterwards for the placement.
    MbCartPoint C = placement_.GetOrigin();
    if (view) C.Transform(view->GetModelMatrixInto());
    const MbDirection d(C, *p);
    SetModelBound(true);
    if (view) C.Transform(view->GetModelMatrixFrom());
    placement_ = MbPlacement(C, MbVector(d), MbVector(-d.y, d.x));
    ConstructArcExtension(view, arc, false);
    ConstructDimLine(view, false);
    MbCartPoint q = *p;
    if (view) q.Transform(view->GetModelMatrixFrom());
    // The local x is taken only now because the arc step may have turned the axis: a point 8 mm
    // out along the old axis then reads as -8.
    q.Transform(placement_.WorldToLocal());
    const float x = float(q.x);
    CalcTextPositionAndDimLineExtension(view, &x);
    SetGabaritDirty();
}

bool MdCircleDim::ConstructArcExtension(MdAbstractView* view, const MbArc* arcArg, bool fromBase) {
    const MbArc* A = arcArg;
    // A bound arc takes precedence over the argument. With a full circle and no argument there is
    // nothing to prolong, and any earlier extension is dropped.
    if (baseCurve && baseCurve->GetObjType() == mdt_Arc)
        A = dynamic_cast<const MbArc*>(baseCurve->GetMathCurve());
    if (!A) {
        Drop(further);
        return false;
    }
    const double theta = placement_.GetAxisX().DirectionAngle();
    bool outside = !A->OnSector(theta), turned = false;
    const int type = GetObjType();
    // A radius with hand-placed text, or with a shelf on an unbroken line, turns round rather than
    // getting an extension. For an arc from 0 to 90 degrees and an axis at 225, the opposite
    // direction 45 lies on the arc, so the axis turns there.
    if (outside && type == mdt_RadiusDim && !fromBase &&
        ((flags & kHandPosition) || (shelf && !(flags & kKindBit))) &&
        A->OnSector(theta + std::numbers::pi)) {
        TurnTo(theta + std::numbers::pi);
        outside = false;
        turned = true;
    }
    double s = 1.0;
    // An unbroken diameter also touches the circle at negative x. With its first end on the arc,
    // the opposite end is tested and s = -1 moves the extension there. If the first end is already
    // outside, only that one is prolonged.
    if (!outside && type == mdt_DiamDim && !(flags & kKindBit)) {
        outside = !A->OnSector(theta + std::numbers::pi);
        s = -1.0;
    }
    if (outside) {
        // Works on a copy, since the transform into the local frame must not move the measured
        // curve itself.
        MbArc B(*A);
        MbMatrix m;
        if (view) m = view->GetModelMatrixFrom();
        B.Transform(m * placement_.WorldToLocal());
        const double rho = B.GetRadius();
        double t0 = B.PointProjection(MbCartPoint(s * rho, 0));
        B.ParameterFrom(t0);
        const double e = std::sin(t0);
        const int k = std::fabs(e) < Math::LengthEps ? 0 : (e > 0 ? 1 : -1);
        // The sweep goes from the arc towards the dimension line: clockwise when it starts above
        // the x axis and aims at positive x, the other way round when it aims at negative x.
        const int l = (k > 0 ? -1 : 1) * int(s);
        // The extension overshoots the dimension line by a chord of the text gap. For a radius of
        // 50 and a gap of 2 this is 2 * atan(0.02), about 0.04 radians. A radius near zero gets pi
        // instead of a division by it.
        const double h =
            std::fabs(rho) > 1.1920929e-7 ? 2 * std::atan(0.5 * TextGap() / rho) : std::numbers::pi;
        double t1 = h * l;
        if (s < 0) {
            t1 += std::numbers::pi;
            NormalizeAngle(t1);
        }
        // A sweep of almost no length or a non-finite value yields no arc; clearing the flag then
        // lets the drop below remove an older one.
        if (std::fabs(t1 - t0) > 0.0001 && std::isfinite(t1) && std::isfinite(rho)) {
            SetArc(further, MbArc(MbCartPoint(0, 0), rho, t0, t1, l), GetLayer());
        } else {
            outside = false;
        }
    }
    if (!outside) Drop(further);
    return turned;
}

void MdCircleDim::ChangeShelfParameters(double offset, double angle, MdAbstractView* view) {
    if (!shelf) return;
    MbCartPoint P, Q;
    shelf->leader.GetLimitPoint(1, P, nullptr);
    shelf->leader.GetLimitPoint(2, Q, nullptr);
    // Read before the axis turns. A leader towards negative x gets half a turn more and a negated
    // offset, which cancel out: angle 30 and offset 10 give an axis at 210 and a text 10 back
    // along it, so the shelf still leaves at 30 degrees.
    const bool reversed = Q.x <= P.x;
    if (reversed) angle += std::numbers::pi;
    TurnTo(angle);
    view = ViewOf(view);
    ConstructArcExtension(view, nullptr, false);
    MbCartPoint A, E;
    LinePoints(A, E);
    const MbCartPoint D = textPosition != 0 ? E : A;
    const float x = float(D.x + (reversed ? -offset : offset));
    CalcTextPositionAndDimLineExtension(view, &x);
    SetGabaritDirty();
}

void MdCircleDim::RebuildAfterOwnerParametersChanged(double oldScale) {
    MdAbstractView* view = GetView();
    double f = 1.0;
    if (CalcLayoutScaleFactor(view, oldScale, f, nullptr)) {
        ScaleShelf(view, oldScale, &f);
        // Scaled only without a shelf, because with one the value is the 0 or 100 end marker. The
        // result is cut to a whole number: 12 * 1.3 gives 15.
        if (!shelf && (flags & kHandPosition)) SetTextPosition(std::trunc(textPosition * f));
    } else if (TextPlace() == 0) {
        CorrectHandTextPosition(view, oldScale);
    }
    // The line length is nominal value times scale, so a new scale needs a new arc and line even
    // though the measured value is unchanged. The final rebuild then lays out the text against
    // them.
    if (view && double(view->GetScale()) != oldScale) {
        ConstructArcExtension(view, nullptr, false);
        ConstructDimLine(view, true);
        SetGabaritDirty();
        RegenerateText();
    }
    Rebuild(nullptr);
}

void MdCircleDim::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    double f = 1.0;
    if (CalcLayoutScaleFactor(nullptr, 1.0, f, &geoMatrix)) {
        ScaleShelf(nullptr, 1.0, &f);
        if (!shelf && (flags & kHandPosition)) SetTextPosition(std::trunc(textPosition * f));
    }
    if (shelf) shelf->CheckDirection(*this, annMatrix);
    if (baseCurve) {
        // A bound dimension takes its size from the curve, so just the placement is transformed
        // here, and the curve is read afterwards. Text layout is forced because the direction may
        // have changed while the radius did not.
        MdPlAnnObj::Transform(geoMatrix, annMatrix);
        InitFromBaseCurve(true, true);
        return;
    }
    // The factor is the length of the transformed unit x vector: a scaling by 2 turns a nominal 15
    // into 30, while a translation leaves it as it is.
    const double value = nominal * std::hypot(geoMatrix.El(0, 0), geoMatrix.El(0, 1));
    if (value != nominal) {
        nominal = value;
        MdAbstractView* view = GetView();
        ConstructArcExtension(view, nullptr, false);
        ConstructDimLine(view, true);
        SetGabaritDirty();
        RegenerateText();
    }
    MdVplAnnObj::Transform(geoMatrix, annMatrix);
}

void MdCircleDim::Read(reader& in, MdCircleDim* obj) {
    MdBaseLinDim::Read(in, obj);
    obj->baseCurve = nullptr;
    if (in.version() >= kBaseVersion) {
        // The object count before the read lets the drop tell a curve that came in with this read
        // from one that was there already.
        const std::size_t mark = in.objects().Count();
        TaCurve* curve = ReadBase<TaCurve>(in);
        const MdeObjectType t = curve ? curve->GetObjType() : mdt_Text;
        if (t == mdt_Circle || t == mdt_Arc)
            obj->baseCurve = curve;
        else
            in.drop(curve, mark); // a base of another kind that came in here
    }
    if (in.version() >= kExtensionVersion) {
        // The slot owns its arc, so the present one is deleted before the pointer is overwritten.
        // Older streams leave the slot as it is.
        Drop(obj->further);
        obj->further = in.readPointer<MdAnnArc>(true);
    }
}

void MdCircleDim::Write(writer& out, const MdCircleDim* obj) {
    MdBaseLinDim::Write(out, obj);
    // The order must match Read: base part, curve, extension arc. A curve that the stream does not
    // hold yet is written as null.
    WriteBase(out, obj->baseCurve);
    out.writeObjectPointer(obj->further);
}

// ---- MdDiamDim ----

MdDiamDim::MdDiamDim(MdAbstractView* view, const char* designation) : MdCircleDim(view, designation, true) {
    if (MdDimensionTextLine* line = text.FirstLine()) line->SetSpecSymbol(1);
}

void MdDiamDim::SetTerminators(const WsStyleId& begin, const WsStyleId& end) {
    // The rule sits here so that callers can pass the same style for both ends and still get a
    // broken line with a single arrow.
    MdCircleDim::SetTerminators(IsBroken() ? Symbol(kNoTerminator) : begin, end);
}

void MdDiamDim::ConstructDimLine(MdAbstractView* view, bool checkArrows) {
    const double R = nominal * 0.5 * ScaleOf(ViewOf(view));
    // A broken line starts a fifth of the radius past the centre, but no less than the text gap:
    // with a gap of 2, R = 50 starts at -10 and R = 5 at -2.
    const double x0 = IsBroken() ? -std::max(0.2 * R, TextGap()) : -R;
    if (auto* line = dynamic_cast<MdAnnLineSeg*>(dimLine)) line->Init(MbCartPoint(x0, 0), MbCartPoint(R, 0));
    if (checkArrows) CheckArrowInside();
}

void MdDiamDim::ChangeTerminatorsAfterToggleBreakDimLine() {
    // The end terminator serves both ends, which gives the begin arrow back when the line is whole
    // again.
    const WsStyleId t = GetTerminator(2);
    SetTerminators(t, t);
}

// Expects the kind bit to be switched already. The knee's x is passed on so that the shelf stays
// where it was along the line.
void MdDiamDim::RebuildAfterToggleBreakDimLine(MdAbstractView* view) {
    ConstructDimLine(view, false);
    ChangeTerminatorsAfterToggleBreakDimLine();
    float x = 0;
    const bool knee = ShelfKneeX(x);
    CalcTextPositionAndDimLineExtension(view, knee ? &x : nullptr);
    SetGabaritDirty();
}

void MdDiamDim::CalcTextPositionAndDimLineExtension(MdAbstractView* view, const float* textX) {
    if (shelf) {
        MbCartPoint A, E;
        // A knee between the line's ends would draw the leader over the dimension line, so the
        // leader is hidden: for a line from -20 to 20, 12 hides it and 27 shows it. Without a text
        // point the style is kept.
        if (textX && LinePoints(A, E))
            shelf->leader.style = (A.x < *textX && *textX < E.x) ? kInvisibleLine : kThinLine;
        PlaceShelf(view, textX, true);
    } else {
        CalcTextPositionWithoutShelf(textX);
    }
    SetGabaritDirty();
}

// ---- MdRadiusDim ----

MdRadiusDim::MdRadiusDim(MdAbstractView* view, const char* designation) : MdCircleDim(view, designation, true) {
    if (MdDimensionTextLine* line = text.FirstLine()) line->SetSpecSymbol(3);
    SetTerminators(Symbol(kNoTerminator), Symbol(kArrow));
}

void MdRadiusDim::SetTerminators(const WsStyleId&, const WsStyleId& end) {
    MdCircleDim::SetTerminators(Symbol(kNoTerminator), end);
}

void MdRadiusDim::SetInvisibleOrThin(TaCurve& curve, bool invisible) {
    curve.style = invisible ? kInvisibleLine : kThinLine;
}

void MdRadiusDim::ConstructDimLine(MdAbstractView* view, bool checkArrows) {
    const double R = ScaleOf(ViewOf(view)) * nominal;
    if (auto* line = dynamic_cast<MdAnnLineSeg*>(dimLine)) {
        // The segment spans centre to circle even when it is not drawn; it is only made invisible,
        // because the text layout still needs both ends.
        line->Init(MbCartPoint(0, 0), MbCartPoint(R, 0));
        SetInvisibleOrThin(*line, IsBroken());
    }
    if (!IsBroken() && checkArrows) CheckArrowInside();
}

bool MdRadiusDim::ShelfInsideCircle(bool both) const {
    if (!shelf) return false;
    MbCartPoint K, A, E;
    shelf->leader.GetLimitPoint(2, K, nullptr);
    LinePoints(A, E);
    if (K.x >= E.x) return false;
    if (!both) return true;
    return K.x > A.x;
}

// With the main line invisible, its arrow moves to the start of the leader or extension. Text
// outside the circle makes that arrow point the other way, so the two arrow symbols are swapped on
// a local copy, leaving the style that was read unchanged.
void MdRadiusDim::ToggleTerminator() {
    MdAnnLineSeg* seg = shelf ? &shelf->leader : dynamic_cast<MdAnnLineSeg*>(dimLineExt);
    if (!seg) return;
    WsStyleId t = Symbol(kNoTerminator);
    if (IsBroken()) {
        t = GetTerminator(2);
        if ((!dimLineExt || TextPlace() != 0) && !ShelfInsideCircle(false)) {
            if (t == Symbol(kArrow))
                t = Symbol(kOutsideArrow);
            else if (t == Symbol(kOutsideArrow))
                t = Symbol(kArrow);
        }
    }
    seg->beginTerminator = t;
    seg->endTerminator = Symbol(kNoTerminator);
}

void MdRadiusDim::CalcTextPositionAndDimLineExtension(MdAbstractView* view, const float* textX) {
    if (shelf) {
        // A radius not drawn from the centre has nothing to attach to there, so its shelf may
        // leave only from the circle end.
        PlaceShelf(view, textX, !IsBroken());
        SetInvisibleOrThin(shelf->leader, !IsBroken() && ShelfInsideCircle(true));
        ToggleTerminator();
    } else {
        CalcTextPositionWithoutShelf(textX);
    }
    SetGabaritDirty();
}

// Place 0 is text on the centre side of the circle end E, place 1 text beyond it; the text
// position is the distance from E. With E at 30, a width of 12 and no hand position, the text is
// centred at 15 and covers 9 to 21.
void MdRadiusDim::CalcTextPositionWithoutShelf(const float* textX) {
    MbCartPoint A, E;
    if (!LinePoints(A, E)) return;
    const double w = TextWidth(text), g = TextGap(), o = OutsideOffset();
    const bool hand = (flags & kHandPosition) != 0, broken = IsBroken();
    int place = TextPlace();
    if (textX) {
        place = *textX > E.x ? 1 : 0;
        SetTextPosition(RoundHalfAway(std::fabs(*textX - E.x)));
    }
    if (place == 0) {
        if (hand) {
            // Hand-placed text keeps about half its width from the circle end so that it does not
            // run across it. Text without a hand position moves outside when the line is shorter
            // than the text.
            if (textPosition < 0.5 * w) SetTextPosition(std::trunc(0.5 * w));
        } else if (!broken && std::fabs(E.x - A.x) < w) {
            place = 1;
        }
    }
    SetTextPlace(place);
    MbPlacement pl;
    const bool turned = ResetTextPlacement(*this, pl);
    double sx = 0, ex = 0;
    if (place == 0) {
        if (!hand) SetTextPosition(RoundHalfAway(broken ? 0.5 * w + o : (E.x - A.x) * 0.5));
        const double ox = E.x - textPosition - 0.5 * w * (turned ? -1.0 : 1.0);
        PlaceTextAt(*this, pl, ox, 1);
        if (broken) {
            // Here the extension stands in for the undrawn line, from the circle to a gap past the
            // text. With E at 30, width 12, offset 5 and gap 2, the position is 11, the text
            // covers 13 to 25 and the segment runs from 30 to 11.
            sx = E.x;
            ex = E.x - textPosition - 0.5 * w - g;
        } else {
            const double tx = ox - (turned ? w : 0.0);
            // Text reaching past the centre needs the line prolonged beneath it; otherwise both
            // ends stay 0 and no extension is made.
            if (tx < A.x) {
                sx = A.x;
                ex = tx - g;
            }
        }
    } else {
        if (!hand) SetTextPosition(std::trunc(o));
        // A turned text has its origin at the far edge, so it covers the same stretch as an
        // unturned one. With E at 30, offset 5, width 12 and gap 2, the text lies from 35 to 47
        // and the extension ends at 49.
        PlaceTextAt(*this, pl, textPosition + E.x + (turned ? w : 0.0), turned ? 2 : 0);
        sx = E.x;
        ex = textPosition + E.x + w + g;
    }
    // Both zero means no extension. Both have to be tested, since an extension from the centre
    // starts at 0 itself.
    if (sx == 0.0 && ex == 0.0) {
        Drop(dimLineExt);
        return;
    }
    SetSeg(dimLineExt, MbCartPoint(sx, E.y), MbCartPoint(ex, E.y), GetLayer());
    ToggleTerminator();
}

void MdRadiusDim::RebuildAfterChangeFromCentre(MdAbstractView* view) {
    ConstructDimLine(view, false);
    float x = 0;
    const bool knee = ShelfKneeX(x);
    CalcTextPositionAndDimLineExtension(view, knee ? &x : nullptr);
    SetGabaritDirty();
}

// ---- MdRadBreakDim ----

MdRadBreakDim::MdRadBreakDim(MdAbstractView* view, const char* designation)
    : MdCircleDim(view, designation, false) {
    // The base was built without a line because this kind needs a polyline in that slot.
    CreateDefaultDimLine(Symbol(kArrow));
    if (MdDimensionTextLine* line = text.FirstLine()) line->SetSpecSymbol(3);
}

void MdRadBreakDim::CreateDefaultDimLine(const WsStyleId& endTerminator) {
    SArray<MbCartPoint> points(4, 4);
    // Placeholder points; the layout moves them to their real places. It works only on a line of
    // exactly four points, so the count must stay.
    for (int i = 0; i < 4; ++i) points.Add(MbCartPoint(i, 0));
    auto* line = new MdAnnPolyline(points, Symbol(58), endTerminator);
    line->SetLayer(GetLayer());
    delete dimLine;
    dimLine = line;
}

void MdRadBreakDim::CalcTextPositionWithoutShelf(const float* textX) {
    MdAbstractView* view = GetView();
    MbPlacement pl;
    const bool turned = ResetTextPlacement(*this, pl);
    const double w = TextWidth(text);
    const double R = ScaleOf(view) * nominal;
    // The text ends the outside offset before the circle, turned or not. For R = 60, offset 5 and
    // width 12 it covers 43 to 55, with the origin at 43, or at 55 when turned.
    const double X0 = R - OutsideOffset() - (turned ? 0.0 : w);
    PlaceTextAt(*this, pl, X0, 0);
    auto* line = dynamic_cast<MdAnnPolyline*>(dimLine);
    // A stored line of another shape is left alone.
    if (!line || line->polyline.GetPointsCount() != 4) return;
    MbCartPoint first;
    line->polyline.GetPoint(0, first);
    double t = textX ? double(*textX) : first.x;
    // The step stands a text gap before the text, at 41 for a text starting at 43. The outer start
    // keeps its stored x without a text point, and is held at least an arrow length before the
    // step: at most 36 for an arrow of 5.
    const double m = X0 - ((turned ? w : 0.0) + TextGap());
    const double k = ArrowLength();
    if (m - k < t) t = m - k;
    const TeBaseText* rich = text.GetText();
    const double H = rich ? GetTextStyleHeight(rich->GetStyle(), 5.0f) : 5.0;
    // A turned text has its upward side at negative y, so the raised part changes sign with it.
    const double y1 = turned ? -H : H;
    line->FlushPolygon();
    line->polyline.ChangePoint(0, MbCartPoint(t, y1));
    line->polyline.ChangePoint(1, MbCartPoint(m, y1));
    line->polyline.ChangePoint(2, MbCartPoint(m, 0));
    line->polyline.ChangePoint(3, MbCartPoint(R, 0));
}
