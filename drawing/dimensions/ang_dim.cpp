/*
 * Builds an angular dimension from two base points or two followed segments. The arc is laid out
 * first, then the extension lines that end on it, then the text. InitFromBaseCurves derives
 * vertex, angle and local placement from the lines and hands radius, sense and text angle to the
 * virtual ConstructAllPrimitives, which the break variant replaces to shorten its arc. The
 * arc_text functions turn the stored text place and position into an angle and back, reading the
 * arc as it stands. A change of sense, nominal or placement therefore has to reach the arc before
 * the text is placed from its stored position.
 */
#include "drawing/dimensions/ang_dim.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/dimensions/dim_parts.h"
#include "drawing/model/abstract_view.h"
#include "geometry/curves/line.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdAngDim);
IMP_PERSISTENT_CLASS(MdAngBreakDim);

using namespace dim_parts;

namespace {

constexpr unsigned kAngularText = 1;

// Half the width of the text's first frame.
double HalfTextWidth(const MdBaseDimension& dim) {
    // Text that has no frame yet counts as having no width, so the callers place it by its middle
    // point alone.
    const TeBaseText* t = dim.text.GetText();
    if (!t || !t->frames.Count() || !t->frames[0]) return 0.0;
    return (t->frames[0]->right - t->frames[0]->left) * 0.5;
}

// The dimension-line extension from angle `from` to `to` in the sense, or
// none when it would be shorter than 0.0001 rad.
void SetExtensionArc(MdBaseDimension& dim, double radius, double from, double to, int sense) {
    // A NaN in either angle fails the first comparison, and an infinite end angle or radius fails
    // the finite tests, so a bad value removes the old extension instead of leaving it on screen.
    if (std::fabs(to - from) > 0.0001 && std::isfinite(to) && std::isfinite(radius))
        SetArc(dim.dimLineExt, MbArc(MbCartPoint(0, 0), radius, from, to, sense), dim.GetLayer());
    else
        Drop(dim.dimLineExt);
}

// The side of direction b from direction a: +1 left, -1 right, 0 along.
int Side(double a, double b) {
    // The sine makes the test independent of whole turns: from direction 0, angle 1 is left (+1)
    // and angle 4 is right (sin 4 is about -0.76). The exactly opposite direction also gives 0.
    const double c = std::sin(b - a);
    if (std::fabs(c) < Math::LengthEps) return 0;
    return c > 0 ? 1 : -1;
}

} // namespace

// Lines meeting in one point give that point. Coincident lines are handled by projecting the four
// points on the first line, measured from a1, and ordering the two intervals.
bool GetDimAngleCentre(const MbCartPoint& a1, const MbCartPoint& b1, const MbCartPoint& a2, const MbCartPoint& b2,
                       MbCartPoint& centre) {
    const MbLine l1(a1, b1), l2(a2, b2);
    MbCrossPoint r;
    if (IntersectLineLine(&l1, &l2, r) == 0) return false;
    if (r.state == 0) {
        centre = r.p;
        return true;
    }
    const MbVector d(l1.direction);
    const auto t = [&](const MbCartPoint& p) { return (p - a1).Dot(d); };
    // a1 projects to 0. After the swaps p1..p2 starts no later than q1..q2, so with intervals 0..4
    // and 6..10 the centre lies at (4 + 6) / 2 = 5 along the line, whichever segment was passed
    // first.
    double p1 = 0.0, p2 = t(b1), q1 = t(a2), q2 = t(b2);
    if (p1 > p2) std::swap(p1, p2);
    if (q1 > q2) std::swap(q1, q2);
    if (p1 > q1) {
        std::swap(p1, q1);
        std::swap(p2, q2);
    }
    centre = a1 + d * ((p2 + q1) * 0.5);
    return true;
}

// ---- the text placement on the dimension arc ----

namespace arc_text {

MdAnnArc* DimArc(const MdBaseDimension& dim) { return dynamic_cast<MdAnnArc*>(dim.dimLine); }

// Equal end parameters count as clockwise, the same decision GetDimArcParameters makes for its
// sense, so the two agree on every arc.
bool IsClockwise(const MdBaseDimension& dim) {
    const MdAnnArc* a = DimArc(dim);
    return a && a->arc.GetT2() <= a->arc.GetT1();
}

bool GetDimArcParameters(const MdBaseDimension& dim, double& t1, double& t2, int& sense) {
    const MdAnnArc* a = DimArc(dim);
    if (!a) return false;
    // The arc's own parameter starts at 0 and ends at GetTMax; ParameterFrom converts both in
    // place to angles on the circle, which is what the text functions calculate with.
    t1 = 0.0;
    t2 = a->arc.GetTMax();
    a->arc.ParameterFrom(t1);
    a->arc.ParameterFrom(t2);
    sense = a->arc.GetT2() > a->arc.GetT1() ? 1 : -1;
    return true;
}

// Undoes AnalyseTextPosParam. With t1 = 0, t2 = 1.5, sense +1 and a stored position of 20, place 1
// gives -0.2, place 2 gives 1.7 and the other places give 0.2. Without an arc the preset zeros and
// sense +1 stay in use.
float GetTextPosParam(const MdBaseDimension& dim, bool cut) {
    double t1 = 0, t2 = 0;
    int sense = 1;
    GetDimArcParameters(dim, t1, t2, sense);
    const double v = dim.textPosition * 0.01;
    // Places 0 and 3 count counter-clockwise from the start whatever the arc's sense; the branch
    // for them in AnalyseTextPosParam stores the position the same way.
    double a = t1 + v;
    if (dim.TextPlace() == 1)
        a = t1 - v * sense;
    else if (dim.TextPlace() == 2)
        a = t2 + v * sense;
    float f = float(a);
    if (cut) CutWholeTurns(f);
    return f;
}

void AnalyseTextPosParam(MdBaseDimension& dim, float textAngle, double t1, double t2, int sense, bool arcLength) {
    CutWholeTurns(textAngle);
    const double a = textAngle;
    const int place = CalcTextPlaceByAngles(t1, t2, sense, a) >> 3;
    dim.SetTextPlace(place);
    double m = 0.0;
    // For a counter-clockwise arc from 0, a text at 6.0 lies before the start: 2pi - 6.0 = 0.28 is
    // stored as 28, and GetTextPosParam returns -0.28, the same direction.
    if (place == 1) {
        const double s = (arcLength && std::fabs(t1) >= Math::AngleEps) ? t1 : Math::PI2;
        m = sense > 0 ? s - a : a - t1;
    } else if (place == 2) {
        m = sense > 0 ? a - t2 : t2 - a;
    } else {
        // A negative angle gains a turn first. On a clockwise arc starting at 0 a text at -0.5
        // becomes 5.78 and is stored as 578, keeping the position a counter-clockwise offset.
        m = (a < 0 ? a + Math::PI2 : a) - t1;
    }
    NormalizeAngle(m);
    dim.SetTextPosition(RoundHalfAway(std::fabs(m) * 100));
}

bool PlaceOnShelf(MdBaseDimension& dim, const float* textAngle, bool arcLength) {
    if (!dim.shelf) return false;
    double t1 = 0, t2 = 0;
    int sense = 1;
    const bool haveArc = GetDimArcParameters(dim, t1, t2, sense);
    // This can change the text place as well as the position, so both are read from the dimension
    // only afterwards.
    if (textAngle && haveArc) AnalyseTextPosParam(dim, *textAngle, t1, t2, sense, arcLength);
    // The angle stays uncut because the extension length is taken from its difference to t1 or t2.
    // With t2 = 6.2 and a position of 20 the end is 6.4, an extension of 0.2; with the turn
    // removed it would be 0.12 and the difference about 6.1.
    const double a = GetTextPosParam(dim, false);
    // Without an arc the radius is 0 and the shelf is anchored at the local origin.
    const double R = haveArc ? DimArc(dim)->arc.GetRadius() : 0.0;
    const MbCartPoint anchor(R * std::cos(a), R * std::sin(a));
    dim.InitShelfAndText(nullptr, &anchor, nullptr);
    const int place = dim.TextPlace();
    if (place == 1)
        SetExtensionArc(dim, R, t1, a, -sense);
    else if (place == 2 || place == 3)
        SetExtensionArc(dim, R, t2, a, sense);
    else
        Drop(dim.dimLineExt);
    dim.SetGabaritDirty();
    return true;
}

void PlaceWithoutShelf(MdBaseDimension& dim, const float* textAngle, bool arcLength) {
    double t1 = 0, t2 = 0;
    int sense = 1;
    if (!GetDimArcParameters(dim, t1, t2, sense)) return;
    if (textAngle) AnalyseTextPosParam(dim, *textAngle, t1, t2, sense, arcLength);
    const MbArc& arc = DimArc(dim)->arc;
    const double R = arc.GetRadius();
    const double h = HalfTextWidth(dim);
    // Half the text width as an angle at this radius. Outside the arc it is added to the offset,
    // so the offset separates the arc's end from the near edge of the text, while p is the angle
    // of its middle.
    const double g = ChordAngle(R, h);
    const bool hand = (dim.flags & MdBaseDimension::kHandPosition) != 0;
    // Hundredths of a radian either way: the user's position when placed by hand, otherwise the
    // standard outside offset converted at this radius.
    const double k = hand ? double(dim.textPosition) : RoundHalfAway(ChordAngle(R, OutsideOffset()) * 100);
    const int place = dim.TextPlace();
    double p = 0.0;
    uint8_t align = 1;
    if (place == 1) {
        // With t1 = 0, sense +1, k = 20 and g = 0.1 the text's middle is at -0.3 and its near edge
        // at about -0.2.
        p = t1 - (k * 0.01 + g) * sense;
        align = 2;
    } else if (place == 2) {
        p = t2 + (k * 0.01 + g) * sense;
        align = 0;
    } else if (hand) {
        p = t1 + dim.textPosition * 0.01;
    } else {
        // Half of the arc's own parameter range, converted to a circle angle; this centres the
        // text for either sense.
        p = arc.GetTMax() * 0.5;
        arc.ParameterFrom(p);
    }
    TeBaseText* rich = dim.text.GetText();
    if (rich) rich->alignment = align;
    // The line starts depend on the alignment, so it is set before this call, and the call is
    // repeated below when the alignment changes.
    dim.text.SetBegPointForAllLines();
    // The text's x axis is the tangent at p, a quarter turn ahead of the radius, before the
    // direction check.
    const double c = std::cos(p + std::numbers::pi / 2), s = std::sin(p + std::numbers::pi / 2);
    MbPlacement pl(MbCartPoint(0, 0), MbVector(c, s), MbVector(-s, c));
    if (dim.CheckTextDirection(pl, true) && align == 2) {
        if (rich) rich->alignment = 0;
        dim.text.SetBegPointForAllLines();
    }
    // Read after CheckTextDirection, so that a placement changed there also moves the origin: it
    // lies half a text width back along the final axis from the arc point.
    const MbDirection& x = pl.GetAxisX();
    const MbCartPoint origin(R * std::cos(p) - h * x.x, R * std::sin(p) - h * x.y);
    dim.text.SetPlacement(MbPlacement(origin, MbVector(pl.GetAxisX()), MbVector(pl.GetAxisY())));
    if (place == 0) {
        Drop(dim.dimLineExt);
    } else {
        // The extension runs past the text's middle by its half width and a gap, so the line
        // passes along the whole text.
        const double e = ChordAngle(R, TextGap());
        if (place == 1)
            SetExtensionArc(dim, R, t1, p - (g + e) * sense, -sense);
        else
            SetExtensionArc(dim, R, t2, p + (g + e) * sense, sense);
    }
    dim.SetGabaritDirty();
}

// Besides returning the new radius this scales the shelf by the same factor, so one change of
// scale must call it once.
double* CheckLayoutScaling(MdBaseDimension& dim, MdAbstractView* view, double oldScale, const MbMatrix* m) {
    double f = 1.0;
    if (!CalcLayoutScaleFactor(view, oldScale, f, m)) return nullptr;
    const MdAnnArc* a = DimArc(dim);
    auto* r = new double((a ? a->arc.GetRadius() : 0.0) * f);
    dim.ScaleShelf(view, oldScale, &f);
    return r;
}

} // namespace arc_text

// ---- MdAngDim ----

MdAngDim::MdAngDim(MdAbstractView* view, bool makeArc) : MdBaseDimension(view, kAngularText) {
    if (makeArc) {
        auto* arc = new MdAnnArc(kThinLine, MbArc());
        arc->beginTerminator = arc->endTerminator = Symbol(kArrow);
        arc->SetLayer(GetLayer());
        dimLine = arc;
    }
}

// The zero text is copied deeply because each dimension deletes its own; the base segments are
// followed, not owned, so copy and original point to the same ones. The link base is
// default-constructed and takes nothing over from the other dimension.
MdAngDim::MdAngDim(const MdAngDim& other)
    : TapeBase(other), MdBaseDimension(other), AngDimensionLink(), basePoint1(other.basePoint1),
      basePoint2(other.basePoint2), zeroText(other.zeroText ? new MdBaseText(*other.zeroText) : nullptr),
      baseSegment1(other.baseSegment1), baseSegment2(other.baseSegment2), angFlags(uint8_t(other.angFlags & 7)) {}

MdAngDim::MdAngDim(TapeInit init) : TapeBase(init), MdBaseDimension(init) {}

MdAngDim::~MdAngDim() { delete zeroText; }

void MdAngDim::Assign(const PrObject& other) {
    MdBaseDimension::Assign(other);
    const auto* o = dynamic_cast<const MdAngDim*>(&other);
    // An object of another type has given its common part by now. The self test must come before
    // the delete, or the text to be copied would already be gone.
    if (!o || o == this) return;
    basePoint1 = o->basePoint1;
    basePoint2 = o->basePoint2;
    delete zeroText;
    zeroText = o->zeroText ? new MdBaseText(*o->zeroText) : nullptr;
    baseSegment1 = o->baseSegment1;
    baseSegment2 = o->baseSegment2;
    angFlags = uint8_t(o->angFlags & 7);
}

void MdAngDim::SetLayer(unsigned char layer) {
    MdBaseDimension::SetLayer(layer);
    if (zeroText) zeroText->SetLayer(layer);
}

bool MdAngDim::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    // Both results are computed before they are combined; a direct || would skip the zero text
    // once the base part had changed.
    const bool base = MdBaseDimension::ChangeInsertsOfFragment(definition, replacement);
    const bool zero = zeroText && zeroText->ChangeInsertsOfFragment(definition, replacement);
    return base || zero;
}

bool MdAngDim::IsDegenerate() {
    // The negated comparison also catches negative angles and NaN.
    return !(nominal >= Math::AngleEps) || std::fabs(nominal - Math::PI2) < Math::AngleEps;
}

void MdAngDim::LooseParts(std::vector<TapeBase*>& parts) {
    MdBaseDimension::LooseParts(parts);
    ListBaseCurve(parts, baseSegment1);
    ListBaseCurve(parts, baseSegment2);
}

// The segments are marked shared while the dimension is being written; the closing call clears the
// mark, whatever it was before.
void MdAngDim::WritingBeginEnd(bool begin) {
    MdViewObj::WritingBeginEnd(begin);
    for (MdGeoLineSeg* s : {baseSegment1, baseSegment2})
        if (s) s->shared = begin;
}

void MdAngDim::ReadingEnd(MdObjOwner& owner) {
    MdBaseDimension::ReadingEnd(owner);
    // The zero text is not part of the stream, so it has to be made again once the dimension has
    // been read.
    if ((angFlags & kTextOnProjLine) && TextPlace() == 3) CreateAndPlaceZeroText();
}

void MdAngDim::JustOut() {
    MdBaseDimension::JustOut();
    if (zeroText) zeroText->Out();
}

const MbCurve2D* MdAngDim::GetDimLineCurve() {
    MdAnnArc* a = arc_text::DimArc(*this);
    return a ? &a->arc : nullptr;
}

MdViewObj* MdAngDim::GetBaseLine(int index) {
    return index == 0 ? baseSegment1 : index == 1 ? baseSegment2 : nullptr;
}

// A null list asks whether the dimension follows anything at all.
bool MdAngDim::IsDependedFrom(const List<MdViewObj>* objects) const {
    for (const MdGeoLineSeg* s : {baseSegment1, baseSegment2})
        if (s && (!objects || s->YouOrOwnerExistInList(*objects))) return true;
    return false;
}

bool MdAngDim::IsDependedFrom(const PArray<MdViewObj>& objects) const {
    for (const MdGeoLineSeg* s : {baseSegment1, baseSegment2})
        if (s && s->YouOrOwnerExistInArray(objects)) return true;
    return false;
}

// A null list releases both segments. The base points stay, so the dimension keeps its last
// geometry, and RebuildFromBase then answers 0.
void MdAngDim::ForgetAssociations(const List<MdViewObj>* objects) {
    for (MdGeoLineSeg** s : {&baseSegment1, &baseSegment2})
        if (*s && (!objects || (*s)->YouOrOwnerExistInList(*objects))) *s = nullptr;
}

MbCartPoint MdAngDim::ToLocal(const MdAbstractView& view, const MbCartPoint& p) const {
    MbCartPoint q = p;
    q.Transform(view.GetModelMatrixFrom());
    q.Transform(placement_.WorldToLocal());
    return q;
}

MbCartPoint MdAngDim::ToModel(const MdAbstractView& view, const MbCartPoint& p) const {
    MbCartPoint q = p;
    q.Transform(placement_.LocalToWorld());
    q.Transform(view.GetModelMatrixInto());
    return q;
}

// The degenerate test is repeated here because InitFromBaseCurves answers true without calculating
// when there is no view. The bounds are brought up to date before the owner hears of the change.
int MdAngDim::RebuildFromBase() {
    if (!baseSegment1 && !baseSegment2) return 0;
    if (!InitFromBaseCurves(nullptr, nullptr) || IsDegenerate()) return 2;
    if (IsGabaritDirty()) CalcGabarit();
    if (MdObjOwner* owner = GetOwner()) owner->YourObjectChanged(*this);
    return 1;
}

// Recomputes the dimension from its lines; a side without a segment uses the line from the present
// vertex to its base point. False means parallel or degenerate lines, and the nominal, placement,
// shelf and arc are then as before. annMatrix is given for a transformation, radius for a new arc
// size.
bool MdAngDim::InitFromBaseCurves(const MbMatrix* annMatrix, const double* radius) {
    MdAbstractView* view = GetView();
    if ((!baseSegment1 && !baseSegment2) || !view) return true;
    const bool isBreak = GetObjType() == mdt_AngBreakDim;
    const MbCartPoint vertex = ToModel(*view, MbCartPoint(0, 0));
    MbCartPoint A1 = vertex, B1 = basePoint1, A2 = vertex, B2 = basePoint2;
    if (baseSegment1) {
        baseSegment1->GetLimitPoint(1, A1, nullptr);
        baseSegment1->GetLimitPoint(2, B1, nullptr);
    }
    if (baseSegment2) {
        baseSegment2->GetLimitPoint(1, A2, nullptr);
        baseSegment2->GetLimitPoint(2, B2, nullptr);
    }
    MbCartPoint V;
    if (!GetDimAngleCentre(A1, B1, A2, B2, V)) return false;
    MdAnnArc* dimArc = arc_text::DimArc(*this);
    bool clockwise = arc_text::IsClockwise(*this), mirrored = false;
    if (annMatrix && dimArc) {
        // A trial copy of the arc shows whether the transformation mirrors: if its sense comes out
        // reversed, the dimension must be rebuilt with the other sense.
        MbArc copy(dimArc->arc);
        copy.Transform(placement_.LocalToWorld() * *annMatrix);
        if ((copy.GetT2() <= copy.GetT1()) != clockwise) {
            clockwise = !clockwise;
            mirrored = true;
        }
    }
    const auto vec = [](const MbCartPoint& a, const MbCartPoint& b, bool forward) {
        MbVector d = forward ? b - a : a - b;
        // A line of no length has no direction; the x axis stands in for it so that the angle is
        // still defined.
        if (std::fabs(d.x) < Math::LengthEps && std::fabs(d.y) < Math::LengthEps) d = MbVector(1, 0);
        return d;
    };
    const MbVector d1 = vec(A1, B1, angFlags & kFirstForward), d2 = vec(A2, B2, angFlags & kSecondForward);
    // The angle is taken counter-clockwise from u to w. For lines along 0 and 90 degrees a
    // counter-clockwise arc measures 90; a clockwise one measures 270, and running from 0 to -270
    // it still ends on the second line.
    const MbVector& u = clockwise ? d2 : d1;
    const MbVector& w = clockwise ? d1 : d2;
    double angle = std::atan2(u.Cross(w), u.Dot(w));
    // Doubled before the turn is added: a second line at -30 degrees gives -60 and then 300.
    // Doubling after the turn would give 660.
    if (isBreak) angle *= 2;
    if (angle < 0) angle += Math::PI2;
    const double old = nominal;
    // IsDegenerate tests the member, so the new angle is stored on trial and taken back on
    // failure.
    nominal = angle;
    if (IsDegenerate()) {
        nominal = old;
        return false;
    }
    double leaderLength = 0.0;
    if (annMatrix && shelf) {
        // The leader is taken out of the local frame while the old placement is still valid and
        // brought into the new one below. Its length is saved here and restored there, so a
        // scaling matrix does not stretch it.
        shelf->CheckDirection(*this, *annMatrix);
        leaderLength = shelf->leader.seg.GetMetricLength();
        shelf->TransformLeader(placement_.LocalToWorld() * *annMatrix);
    }
    // Must be read before the arc is rebuilt: a text beyond the end is measured from the old t2,
    // and the angle is later analysed again against the new arc.
    float textAngle = arc_text::GetTextPosParam(*this);
    MbCartPoint origin = V;
    origin.Transform(view->GetModelMatrixFrom());
    const MbDirection x = (angFlags & kFirstForward) ? MbDirection(A1, B1) : MbDirection(B1, A1);
    placement_ = MbPlacement(origin, MbVector(x), MbVector(-x.y, x.x));
    SetModelBound(true);
    if (std::fabs(nominal - old) > Math::AngleEps) RegenerateText();
    if (annMatrix && shelf) {
        shelf->TransformLeader(placement_.WorldToLocal());
        shelf->leader.SetLength(leaderLength);
    }
    double R = radius ? *radius : (dimArc ? dimArc->arc.GetRadius() : 0.0);
    // Lines without a segment keep the base point nearer to the arc.
    const double Rv = R == 1e300 ? R : R / double(view->GetScale());
    const auto nearer = [&](const MbCartPoint& A, const MbCartPoint& B, double angle) {
        const MbDirection d(x.DirectionAngle() + angle);
        const MbCartPoint X = V + d * Rv;
        return (X - A).Length() < (X - B).Length() ? A : B;
    };
    if (!baseSegment1) basePoint1 = nearer(V, basePoint1, 0.0);
    if (!baseSegment2)
        basePoint2 = nearer(V, basePoint2, clockwise ? -nominal : nominal);
    else if (isBreak)
        basePoint2 = nearer(A2, B2, clockwise ? -nominal : nominal);
    if (mirrored && shelf && TextPlace() == 0) {
        // A mirrored text angle of 1.0 becomes 5.28, stored as 528, which is -1.0 on the reversed
        // arc. The call below passes no text angle after mirroring, so the stored position
        // decides.
        double a = Math::PI2 - textAngle;
        a = std::fmod(a, Math::PI2);
        if (a < 0) a += Math::PI2;
        textAngle = float(a);
        SetTextPosition(RoundHalfAway(std::fabs(a) * 100));
    }
    ConstructAllPrimitives(view, &R, clockwise, mirrored ? nullptr : &textAngle, true);
    return true;
}

// Each followed segment gives the end nearer to its own end of the arc, so the arc must already
// have its new radius and span. Sides without a segment keep their point.
void MdAngDim::SetBasePointsFromBaseCurves(MdAbstractView& view) {
    MdAnnArc* a = arc_text::DimArc(*this);
    if (!a) return;
    const auto nearer = [&](MdGeoLineSeg* seg, int end, MbCartPoint& out) {
        if (!seg) return;
        MbCartPoint p, s1, s2;
        a->GetLimitPoint(end, p, nullptr);
        p = ToModel(view, p);
        seg->GetLimitPoint(1, s1, nullptr);
        seg->GetLimitPoint(2, s2, nullptr);
        out = (p - s2).Length() < (p - s1).Length() ? s2 : s1;
    };
    nearer(baseSegment1, 1, basePoint1);
    if (GetObjType() != mdt_AngBreakDim) nearer(baseSegment2, 2, basePoint2);
}

// A null radius leaves the arc untouched and makes the clockwise argument meaningless. With a
// radius the arc is set first, since base points, arrows, extension lines and text are all worked
// out from it.
void MdAngDim::ConstructAllPrimitives(MdAbstractView* view, const double* radius, bool clockwise,
                                      const float* textAngle, bool) {
    view = ViewOf(view);
    if (!view) return;
    if (radius) {
        if (MdAnnArc* a = arc_text::DimArc(*this)) {
            a->Init(MbCartPoint(0, 0), 0.0, clockwise ? -nominal : nominal, *radius, clockwise);
            SetBasePointsFromBaseCurves(*view);
            CheckArrowInside();
        }
    }
    ConstructProjLines(*view);
    CalcTextPositionAndDimLineExtension(textAngle);
    SetGabaritDirty();
}

void MdAngDim::ConstructProjLines(MdAbstractView& view) {
    const double o = Overrun();
    ConstructProjLine(view, true, o);
    ConstructProjLine(view, false, o);
}

// Draws from the base point P through the arc's end Q and on by the overrun: P at 5, Q at 10 and
// an overrun of 2 along the x axis end at 12. If P lies at 15, outside the arc, the line runs
// inwards and ends at 8.
void MdAngDim::ConstructProjLine(MdAbstractView& view, bool first, double o) {
    if (flags & (first ? kNoFirstLine : kNoSecondLine)) return;
    MdAnnArc* a = arc_text::DimArc(*this);
    if (!a) return;
    const MbCartPoint P = ToLocal(view, first ? basePoint1 : basePoint2);
    MbCartPoint Q;
    a->GetLimitPoint(first ? 1 : 2, Q, nullptr);
    const MbCartPoint O(0, 0);
    const auto vanishes = [](const MbVector& v) {
        return std::fabs(v.x) < Math::LengthEps && std::fabs(v.y) < Math::LengthEps;
    };
    MbVector D(1, 0);
    // When P coincides with Q the direction is taken along the radius instead, and when the arc
    // has shrunk to the vertex, from the vertex to P; the x direction remains for three coinciding
    // points.
    if (!vanishes(Q - P))
        D = MbVector(MbDirection(P, Q));
    else if (!vanishes(Q - O))
        D = MbVector(MbDirection(O, Q));
    else if (!vanishes(P - O))
        D = MbVector(MbDirection(O, P));
    const MbCartPoint E = Q + D * o;
    MdAnnLineSeg*& slot = first ? projLine1 : projLine2;
    MdGeoLineSeg* seg = first ? baseSegment1 : baseSegment2;
    if (seg) {
        const auto on = [&](const MbCartPoint& p) {
            return seg->seg.DistanceToPoint(ToModel(view, p)) < Math::LengthEps;
        };
        // If the measured segment already passes through both ends, an extension line would only
        // be drawn over it.
        if (on(P) && on(E)) {
            Drop(slot);
            return;
        }
    }
    SetSeg(slot, P, E, GetLayer());
    SetGabaritDirty();
}

// A shelf takes precedence over the extension-line mode, and that mode over placement on the arc.
// The text angle has no effect in the extension-line mode.
void MdAngDim::CalcTextPositionAndDimLineExtension(const float* textAngle) {
    if (arc_text::PlaceOnShelf(*this, textAngle, false)) return;
    if (angFlags & kTextOnProjLine) {
        Drop(dimLineExt);
        PlaceTextOverProjLine(basePoint2, nullptr, nullptr);
        if (TextPlace() == 3) CreateAndPlaceZeroText();
    } else {
        CalcTextPositionWithoutShelf(textAngle);
    }
    SetGabaritDirty();
}

void MdAngDim::CalcTextPositionWithoutShelf(const float* textAngle) {
    arc_text::PlaceWithoutShelf(*this, textAngle, false);
}

// The text "0" is created on the first call and reused later. It stands at the first base point,
// while the dimension's own text stands at the second.
bool MdAngDim::CreateAndPlaceZeroText() {
    if (!zeroText) {
        zeroText = new MdBaseText(MbPlacement(), MdDimensionText::kTextKind, "0");
        zeroText->SetLayer(GetLayer());
    }
    PlaceTextOverProjLine(basePoint1, zeroText, nullptr);
    SetGabaritDirty();
    return true;
}

void MdAngDim::Rebuild(MdAbstractView* view) {
    ConstructAllPrimitives(view, nullptr, false, nullptr, false);
    if (IsGabaritDirty()) CalcGabarit();
}

void MdAngDim::RebuildAfterOwnerParametersChanged(double oldScale) {
    MdAbstractView* view = GetView();
    std::unique_ptr<double> r(arc_text::CheckLayoutScaling(*this, view, oldScale, nullptr));
    // Without a scale change the radius is null and the arc stays. With one the arc is initialised
    // afresh, so its present sense has to be passed along.
    ConstructAllPrimitives(view, r.get(), r && arc_text::IsClockwise(*this), nullptr, false);
}

void MdAngDim::Transform(const MbMatrix& geoMatrix, const MbMatrix& annMatrix) {
    std::unique_ptr<double> r(arc_text::CheckLayoutScaling(*this, nullptr, 1.0, &geoMatrix));
    if (baseSegment1 || baseSegment2) {
        // The segments define the geometry here, so the result comes from their current positions
        // and geoMatrix serves only for the scale factor above.
        InitFromBaseCurves(&annMatrix, r.get());
        return;
    }
    basePoint1.Transform(geoMatrix);
    basePoint2.Transform(geoMatrix);
    MdPlAnnObj::Transform(geoMatrix, annMatrix);
    ConstructAllPrimitives(GetView(), r.get(), r && arc_text::IsClockwise(*this), nullptr, false);
}

void MdAngDim::Read(reader& in, MdAngDim* obj) {
    MdBaseDimension::Read(in, obj);
    in >> obj->basePoint1.x >> obj->basePoint1.y >> obj->basePoint2.x >> obj->basePoint2.y;
    obj->baseSegment1 = obj->baseSegment2 = nullptr;
    obj->angFlags = kFirstForward | kSecondForward;
    const uint32_t v = in.version();
    if (v >= kSegmentsVersion) {
        obj->baseSegment1 = ReadBase<MdGeoLineSeg>(in);
        obj->baseSegment2 = ReadBase<MdGeoLineSeg>(in);
    }
    // Version 0x05400001 itself still has the two bools; the byte starts with the next one.
    // Returning here leaves dimension flag 5 as read, since it carries the text mode only in the
    // older layouts.
    if (v > kFlagsAfterVersion) {
        obj->angFlags = uint8_t(in.readU8() & 7);
        return;
    }
    if (v >= kSegmentsVersion) {
        bool first = false, second = false;
        in >> first >> second;
        obj->angFlags = uint8_t((first ? kFirstForward : 0) | (second ? kSecondForward : 0));
    }
    // Older layouts kept the text-on-extension-line mode in dimension flag 5.
    if (obj->flags & kBeginSwitched) obj->angFlags |= kTextOnProjLine;
    obj->flags &= uint8_t(~kBeginSwitched);
}

// Writes the newest layout whatever the version, so the stream's version must be above
// kFlagsAfterVersion for Read to take the last byte as flags.
void MdAngDim::Write(writer& out, const MdAngDim* obj) {
    MdBaseDimension::Write(out, obj);
    out << obj->basePoint1.x << obj->basePoint1.y << obj->basePoint2.x << obj->basePoint2.y;
    WriteBase(out, obj->baseSegment1);
    WriteBase(out, obj->baseSegment2);
    out << uint8_t(obj->angFlags & 7);
}

// ---- MdAngBreakDim ----

MdAngBreakDim::MdAngBreakDim(MdAbstractView* view) : MdAngDim(view, false) {
    auto* arc = new MdAnnArc(kThinLine, MbArc());
    arc->beginTerminator = Symbol(kArrow);
    arc->endTerminator = Symbol(kNoTerminator);
    arc->SetLayer(GetLayer());
    dimLine = arc;
    flags |= kNoSecondLine;
}

void MdAngBreakDim::SetTerminators(const WsStyleId& begin, const WsStyleId&) {
    MdAngDim::SetTerminators(begin, Symbol(kNoTerminator));
}

// The nominal is the full doubled angle, but the drawn arc may be shorter: q is its span and tau
// the text angle that goes with it. Without a new radius the arc stays as it is.
void MdAngBreakDim::ConstructAllPrimitives(MdAbstractView* view, const double* radius, bool clockwise,
                                           const float* textAngle, bool force) {
    view = ViewOf(view);
    if (!view) return;
    MdAnnArc* a = arc_text::DimArc(*this);
    const int s = clockwise ? -1 : 1;
    float tau = 0.0f;
    if (radius && a) {
        double q = nominal;
        if (textAngle) {
            const int e = Side(0.0, *textAngle), h = Side(s * nominal, *textAngle);
            // Text on the same side of both arc ends keeps its angle and the full arc. With a
            // nominal of 2, text at 2.5 is left of both; text at 1 is left of the start but right
            // of the end, so the arc is fitted to it.
            if (h == e) {
                tau = *textAngle;
            } else {
                double delta = 0.0;
                if (flags & kHandPosition) {
                    delta = ChordAngle(*radius, HalfTextWidth(*this)) + ChordAngle(*radius, TextGap());
                    force = true;
                }
                // Clockwise angles are turned into a span from the start, so 5.68 gives about 0.6.
                // When forced, the span is doubled to bring the text to the middle: 0.6 gives an
                // arc of 1.2 with tau 0.6, while 1.5 gives 3, capped at a nominal of 2 with tau 1.
                q = s == -1 ? Math::PI2 - (*textAngle - delta) : *textAngle + delta;
                if (force) q *= 2;
                // Whole turns off (a loop of subtractions would never end
                // for a huge angle).
                if (q > Math::PI2) q = std::fmod(q, Math::PI2);
                q = std::min(q, nominal);
                // An arc of no span would be taken for the whole circle.
                if (!(q > Math::AngleEps)) q = nominal;
                tau = float(s == -1 ? Math::PI2 - q / 2 : q / 2);
            }
        } else {
            const double span = a->arc.GetTMax();
            // Without a text angle the arc keeps its end point. If the sense changes, a span of 1
            // becomes 2pi - 1 = 5.28, which reaches the same point the other way round.
            q = arc_text::IsClockwise(*this) == clockwise ? span : Math::PI2 - span;
        }
        a->Init(MbCartPoint(0, 0), 0.0, clockwise ? -q : q, *radius, clockwise);
        SetBasePointsFromBaseCurves(*view);
    }
    ConstructProjLines(*view);
    // tau is valid only if the arc was fitted above; otherwise the caller's angle, possibly null,
    // is passed on.
    const float* angle = textAngle && radius && a ? &tau : textAngle;
    CalcTextPositionAndDimLineExtension(angle);
    SetGabaritDirty();
}
