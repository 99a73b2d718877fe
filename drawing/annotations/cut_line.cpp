/*
 * Draws a cut line as thick strokes at the ends and bends of a path, with an arrow at either end
 * and the same designation text beside both arrows. The path points, in model coordinates, are the
 * source; ConstructAllPrimitives derives the strokes and arrows in annotation coordinates. Text
 * positions are kept as offsets from the arrow tails, so the arrows must be built before
 * GetTextPos or CorrectTextVectors can work. Changes set gabDirty, and CalcGabarit renews the box
 * on demand. The derived lines are not stored in the stream, so ReadingEnd has to rebuild them.
 */
#include "drawing/annotations/cut_line.h"

#include <cmath>

#include "drawing/annotations/ann_options.h"
#include "drawing/model/abstract_view.h"
#include "drawing/model/doc_options.h"
#include "drawing/model/draw_tool.h"
#include "drawing/symbols/put_symbol.h"
#include "drawing/model/curve_styles.h"
#include "geometry/curves/math_tolerances.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(MdCutLine);

namespace {

const WsStyleId kThickLine(4, WsStyleId::wsOptionStyle);
const WsStyleId kCutArrowHead(56, WsStyleId::wsOptionStyle);

MbCartPoint Start(const MdAnnLineSeg& s) {
    MbCartPoint p;
    s.GetLimitPoint(1, p, nullptr);
    return p;
}
MbCartPoint End(const MdAnnLineSeg& s) {
    MbCartPoint p;
    s.GetLimitPoint(2, p, nullptr);
    return p;
}

} // namespace

// Without points there are no lines yet. The final SetLayer call passes the object's own layer on
// to the designation.
MdCutLine::MdCutLine(MdAbstractView* view) : MdAnnObj(view, 0), designation(0.0, 0.0, kDesignationKind) {
    designation.SetOwner(view);
    if (view) designation.SetHorizontalDirection();
    designation.MakeDesignation();
    SetLayer(GetLayer());
}

// t1 and t2 are text positions in model coordinates, like the path. The lines are built without
// text correction because the offsets are computed from t1 and t2 right after, measured from the
// finished arrow tails.
MdCutLine::MdCutLine(MdAbstractView& view, bool reversed, const MbCartPoint& t1, const MbCartPoint& t2,
                     const TeText& text, const SArray<MbCartPoint>& path)
    : MdAnnObj(&view, 0), gabDirty(0), designation(MbPlacement(), false, text), textVector1(), textVector2() {
    designation.SetOwner(&view);
    designation.SetHorizontalDirection();
    flags = reversed ? kReversed : 0;
    for (uint32_t i = 0; i < path.Count(); ++i) points.Add(path[i]);
    ConstructAllPrimitives(&view, false);
    if (lines.Count() >= 2) {
        // The two arrows are the last two lines, so m is the index of the first one.
        const uint32_t m = lines.Count() - 2;
        MbCartPoint a = t1, b = t2;
        a.Transform(view.GetModelMatrixFrom());
        b.Transform(view.GetModelMatrixFrom());
        textVector1 = MbVector(Start(*lines[m]), a);
        textVector2 = MbVector(Start(*lines[m + 1]), b);
    }
    SetLayer(GetLayer());
}

MdCutLine::MdCutLine(const MdCutLine& other)
    : TapeBase(other), MdAnnObj(other), gabarit(other.gabarit), gabDirty(other.gabDirty),
      points(other.points), designation(other.designation), textVector1(other.textVector1),
      textVector2(other.textVector2), flags(other.flags) {
    CopyLines(other.lines);
}

MdCutLine::MdCutLine(TapeInit init) : TapeBase(init), MdAnnObj(init), designation(init) {}

// Deletes the present lines before copying, so the source must not be this object's own array;
// Assign returns early on self-assignment for that reason.
void MdCutLine::CopyLines(const PArray<MdAnnLineSeg>& from) {
    lines.DeleteAll();
    for (MdAnnLineSeg* s : from)
        if (s) lines.Add(static_cast<MdAnnLineSeg*>(s->Duplicate()));
}

void MdCutLine::Assign(const PrObject& other) {
    MdViewObj::Assign(other);
    const auto* o = dynamic_cast<const MdCutLine*>(&other);
    if (!o || o == this) return;
    gabarit = o->gabarit;
    gabDirty = o->gabDirty;
    flags = o->flags;
    points = o->points;
    designation.Assign(o->designation);
    textVector1 = o->textVector1;
    textVector2 = o->textVector2;
    CopyLines(o->lines);
}

void MdCutLine::SetLayer(unsigned char layer) {
    MdViewObj::SetLayer(layer);
    designation.SetLayer(layer);
    for (MdAnnLineSeg* s : lines)
        if (s) s->SetLayer(layer);
}

void MdCutLine::Clear() {
    points.SetCapacity(0, true);
    lines.DeleteAll();
    gabarit = MbRect();
    gabDirty = 1;
}

void MdCutLine::AddPoint(const MbCartPoint& p) {
    if (points.Count()) {
        const MbCartPoint& last = points[points.Count() - 1];
        // A point that matches the last one in both coordinates would give a path segment without
        // direction, so it is skipped.
        if (std::fabs(last.x - p.x) < Math::LengthEps && std::fabs(last.y - p.y) < Math::LengthEps) return;
    }
    points.Add(p);
    // Text correction is on, so adding a point replaces both text offsets, including any given to
    // the constructor.
    ConstructAllPrimitives(nullptr, true);
}

void MdCutLine::ConstructAllPrimitives(MdAbstractView* view, bool correctText) {
    const double L = AnnLengthOption(&DocDrawOpt::f14098, kDefaultStroke);
    const uint32_t n = points.Count();
    if (n < 2) {
        lines.DeleteAll();
    } else {
        const uint32_t m = 2 * n - 2;
        while (lines.Count() > m + 2) lines.DetachAt(lines.Count() - 1, DelDefault);
        // Existing segments are reused, and missing ones are added at the end on the object's
        // layer.
        while (lines.Count() < m + 2) {
            auto* s = new MdAnnLineSeg(kThickLine, MbCartPoint(), MbCartPoint());
            s->SetLayer(GetLayer());
            lines.Add(s);
        }
        // After the number of points has changed, a segment that was an arrow may now be a stroke,
        // so style and terminators are set afresh.
        for (uint32_t i = 0; i < m; ++i) {
            lines[i]->style = kThickLine;
            lines[i]->beginTerminator = kNoTerminator;
            lines[i]->endTerminator = kNoTerminator;
        }
        if (!view) view = GetView();
        // Points are converted to annotation coordinates before any length is applied, so stroke
        // and arrow lengths do not grow with the view scale.
        auto at = [&](uint32_t i) {
            MbCartPoint p = points[i];
            if (view) p.Transform(view->GetModelMatrixFrom());
            return p;
        };
        // End strokes.
        MbCartPoint p0 = at(0), outer0 = p0;
        // The negative distance moves away from the neighbouring point, which puts the end stroke
        // outside the path. Both end strokes are stored in path direction, on which the arrow side
        // below depends.
        outer0.MoveAlongLine(at(1), -L);
        lines[0]->Init(outer0, p0);
        MbCartPoint pn = at(n - 1), outerN = pn;
        outerN.MoveAlongLine(at(n - 2), -L);
        lines[m - 1]->Init(pn, outerN);
        // Bend strokes.
        for (uint32_t i = 1; i + 1 < n; ++i) {
            const MbCartPoint p = at(i), prev = at(i - 1), next = at(i + 1);
            MbCartPoint a = p, b = p;
            // Each leg is half of L, or half the distance to the neighbour if that is shorter.
            // Between two bends 6 apart with L = 10 both legs are 3 long and meet without
            // overlapping.
            a.MoveAlongLine(prev, std::min(p.DistanceToPoint(prev), L) / 2.0);
            b.MoveAlongLine(next, std::min(p.DistanceToPoint(next), L) / 2.0);
            lines[2 * i - 1]->Init(a, p);
            lines[2 * i]->Init(p, b);
        }
        // Arrows.
        const double A = AnnLengthOption(&DocDrawOpt::f14095, kDefaultArrow);
        const MdAnnLineSeg* ends[2] = {lines[0], lines[m - 1]};
        for (int k = 0; k < 2; ++k) {
            const MbCartPoint s = Start(*ends[k]), e = End(*ends[k]);
            const MbCartPoint outer = k == 0 ? s : e, inner = k == 0 ? e : s;
            MbCartPoint B = outer;
            // The arrow touches the stroke a quarter of its length in from the outer end.
            B.MoveAlongLine(inner, L * 0.25);
            double a = std::atan2(e.y - s.y, e.x - s.x);
            // Since both strokes follow the path, one quarter turn puts both arrows on the same
            // side. For a path running right, the tail lies at y + A and the arrow points down;
            // reversed, it lies at y - A and points up.
            a += IsReversed() ? -M_PI / 2 : M_PI / 2;
            const MbCartPoint E(B.x + A * std::cos(a), B.y + A * std::sin(a));
            MdAnnLineSeg* arrow = lines[m + k];
            arrow->style = kThinLineStyle;
            arrow->beginTerminator = kNoTerminator;
            arrow->endTerminator = kCutArrowHead;
            // The segment runs from tail to tip: the head sits at its end, and text offsets are
            // measured from its start.
            arrow->Init(E, B);
        }
    }
    gabDirty = 1;
    if (correctText) CorrectTextVectors(view);
}

// Leaves the text offsets alone, so the text keeps its distance from the arrow tails while they
// move.
void MdCutLine::Rebuild(MdAbstractView* view) {
    ConstructAllPrimitives(view, false);
    CalcGabarit();
}

// Returns false and leaves p untouched while there are no arrows, so callers stop at the first
// failure.
bool MdCutLine::GetTextPos(bool first, MbCartPoint& p) const {
    const uint32_t c = lines.Count();
    if (c <= 2) return false;
    const MbCartPoint s = Start(*lines[first ? c - 2 : c - 1]);
    const MbVector& v = first ? textVector1 : textVector2;
    p = MbCartPoint(s.x + v.x, s.y + v.y);
    return true;
}

// Places the text beyond the outer side of each arrow. Directions and midpoints are taken to sheet
// coordinates, where the text box is measured upright, and the result is brought back to be stored
// as an offset from the arrow tail.
void MdCutLine::CorrectTextVectors(MdAbstractView* view) {
    const uint32_t c = lines.Count();
    if (c <= 3) return;
    if (!view) view = GetView();
    // This height applies when no text style can be found. From here on h and w are halves of the
    // text's height and width.
    double h = 5.0;
    const TeBaseText* t = designation.GetText();
    if (TeBank* bank = DataBank::GetTeBank(); bank && t) {
        if (TeTextStyle* style = bank->GetTextStyle(t->GetStyle())) h = style->GetTextStyleExt(0).height;
    }
    h *= 0.5;
    double w = 0.0;
    if (t && t->frames.Count() && t->frames[0]) w = std::fabs(t->frames[0]->right - t->frames[0]->left) * 0.5;
    MbMatrix toSheet, fromSheet;
    if (view) {
        GetMatrixToSheet(*this, toSheet);
        GetMatrixFromSheet(*this, fromSheet);
    }
    const double head = AnnLengthOption(&DocDrawOpt::f14081, kDefaultHead);
    const uint32_t m = c - 2;
    for (int k = 0; k < 2; ++k) {
        const MdAnnLineSeg& stroke = *lines[k == 0 ? 0 : m - 1];
        const MdAnnLineSeg& arrow = *lines[m + k];
        MbVector dir(Start(stroke), End(stroke));
        // The first stroke runs inwards and the last one outwards; turning the first makes dir
        // point away from the path for both.
        if (k == 0) dir = MbVector(-dir.x, -dir.y);
        if (view) dir.Transform(toSheet);
        const double len = std::hypot(dir.x, dir.y);
        if (len > 0.0 && std::isfinite(len)) dir = MbVector(dir.x / len, dir.y / len);
        // Selects the half size of the text that faces the arrow: the width if dir is within about
        // 45 degrees of horizontal, else the height. Adding 2 leaves a gap between text and arrow.
        double off = std::fabs(dir.y) < 0.707 ? w : h;
        off += 2.0;
        const MbCartPoint tail = Start(arrow), tip = End(arrow);
        const double alen = tail.DistanceToPoint(tip);
        MbCartPoint M;
        // An arrow too short for one and a half head lengths uses its plain midpoint. This also
        // keeps a zero alen out of the division below when head is not negative.
        if (alen <= 1.5 * head) {
            M = MbCartPoint((tail.x + tip.x) * 0.5, (tail.y + tip.y) * 0.5);
        } else {
            // Finds the middle of the shaft without the head. With alen = 20 and head = 4, f = (20
            // - 6) / 2 / 20 = 0.35, which is 7 from the tail on a free shaft of 14.
            const double f = (alen - 1.5 * head) / 2.0 / alen;
            M = MbCartPoint(tail.x + (tip.x - tail.x) * f, tail.y + (tip.y - tail.y) * f);
        }
        if (view) M.Transform(toSheet);
        // Subtracting w and h turns the wanted centre of the text into its lower left corner.
        MbCartPoint P(M.x + off * dir.x - w, M.y + off * dir.y - h);
        if (view) P.Transform(fromSheet);
        MbVector v(tail, P);
        if (std::fabs(v.x) < Math::LengthEps && std::fabs(v.y) < Math::LengthEps) v = MbVector(1.0, 0.0);
        (k == 0 ? textVector1 : textVector2) = v;
    }
    gabDirty = 1;
}

void MdCutLine::CalcGabarit() {
    if (!gabDirty) return;
    gabarit = MbRect();
    for (MdAnnLineSeg* s : lines)
        if (s) s->AddYourGabaritTo(gabarit);
    MbRect text;
    // The designation is measured once at its own position, and that box is then shifted to each
    // text position.
    designation.AddYourGabaritTo(text);
    if (IsAnnRectNotEmpty(text)) {
        MbCartPoint p;
        for (bool first : {true, false}) {
            if (!GetTextPos(first, p)) break;
            MbRect r = text;
            r.Move(MbVector(p.x, p.y));
            gabarit |= r;
        }
    }
    gabDirty = 0;
}

void MdCutLine::AddYourGabaritTo(MbRect& r) {
    CalcGabarit();
    if (IsAnnRectNotEmpty(gabarit)) r |= gabarit;
}

void MdCutLine::AddYourGabarit(MdCalcGabData& data) {
    for (MdAnnLineSeg* s : lines)
        if (s) s->AddYourGabarit(data);
    MbCartPoint p;
    for (bool first : {true, false}) {
        if (!GetTextPos(first, p)) break;
        MbMatrix shift;
        shift.Move(p.x, p.y);
        // The shift is pushed on top of the current matrix for one text and removed again, so the
        // matrix stack is unchanged on return.
        data.annMatrices.Add(shift * data.Last(false));
        designation.AddYourGabarit(data);
        data.annMatrices.RemoveAt(data.annMatrices.Count() - 1);
    }
}

bool MdCutLine::IsVisibleInRect(const MbRect&, const MbRect& annRect, bool) {
    CalcGabarit();
    return AnnRectsOverlap(gabarit, annRect);
}

bool MdCutLine::ExistFilling() const { return IsFilledTerminator(kCutArrowHead); }

// The same designation object is drawn twice under different shifts, and every push is matched by
// a pop.
void MdCutLine::DrawTextA(unsigned int) {
    GrDraw* tool = GrDraw::Tool;
    MbCartPoint p;
    for (bool first : {true, false}) {
        if (!GetTextPos(first, p) || !tool) break;
        MbMatrix shift;
        shift.Move(p.x, p.y);
        tool->PushMatrix(shift, false);
        designation.Out();
        tool->PopMatrix(false);
    }
}

void MdCutLine::Out() {
    GrDraw* tool = GrDraw::Tool;
    if (!tool) return;
    bool pushed = false;
    if (const MbRect* clip = tool->TopClip(false)) {
        CalcGabarit();
        // Leaves before anything has been pushed or the filter entered, so there is nothing to
        // undo.
        if (!AnnRectsOverlap(gabarit, *clip)) return;
        tool->AnnClips().Add(nullptr);
        // Remembers that a clip entry was added, so the removal at the end does not take one
        // belonging to a caller.
        pushed = true;
    }
    GrFilter* filter = tool->GetFilter();
    if (filter) filter->EnterPassAll();
    for (MdAnnLineSeg* s : lines)
        if (s) s->Out();
    DrawTextA(2);
    if (pushed && tool->AnnClips().Count())
        tool->AnnClips().DetachAt(tool->AnnClips().Count() - 1, DelDefault);
    if (filter) filter->LeavePassAll();
}

// Moving the model points is enough, as strokes and arrows are derived from them; the annotation
// matrix is not used.
void MdCutLine::Transform(const MbMatrix& geoMatrix, const MbMatrix&) {
    for (uint32_t i = 0; i < points.Count(); ++i) points[i].Transform(geoMatrix);
    Rebuild(nullptr);
}

void MdCutLine::ViewOwnerChanged(MdObjOwner& owner, bool moved, float oldScale) {
    MdViewObj::ViewOwnerChanged(owner, moved, oldScale);
    designation.ViewOwnerChanged(owner, moved, oldScale);
    if (moved) {
        designation.SetHorizontalDirection();
        Rebuild(nullptr);
    }
}

void MdCutLine::OwnerParametersChanged(bool rotated, bool, float) {
    if (rotated) designation.SetHorizontalDirection();
    // Rebuilt for a change of scale as well: the points are in model units, while the strokes keep
    // their length.
    Rebuild(nullptr);
}

bool MdCutLine::ChangeInsertsOfFragment(MdFrgDefinition& definition, MdFrgDefinition* replacement) {
    // Both calls are made before the results are combined; a direct || would skip the text
    // whenever the first returned true.
    const bool own = MdViewObj::ChangeInsertsOfFragment(definition, replacement);
    const bool inText = designation.ChangeInsertsOfFragment(definition, replacement);
    return own || inText;
}

void MdCutLine::ReadingEnd(MdObjOwner& owner) {
    MdViewObj::ReadingEnd(owner);
    designation.ReadingEnd(owner);
    // Read leaves the lines empty, so they are built here, after the base object and the
    // designation have finished reading.
    Rebuild(nullptr);
}

bool MdCutLine::OptionChanged(long id) {
    bool changed;
    // These two options rebuild the lines and keep the text offsets; other ids are left to the
    // designation.
    if (id == 9 || id == 10) {
        ConstructAllPrimitives(nullptr, false);
        changed = true;
    } else {
        changed = designation.OptionChanged(id);
    }
    if (changed) {
        gabDirty = 1;
        CalcGabarit();
    }
    return changed;
}

void MdCutLine::SetCutLineName(const std::string& name) {
    // An empty name is ignored, so the present name cannot be cleared this way.
    if (name.empty()) return;
    designation.SetFirstLine(name.c_str());
    gabDirty = 1;
}

void MdCutLine::GetCutLineName(std::string& name, bool) const {
    name.clear();
    const TeBaseText* t = designation.GetText();
    if (t && t->lines.Count() && t->lines[0]) name = t->lines[0]->text;
}

void MdCutLine::Read(reader& in, MdCutLine* obj) {
    MdAnnObj::Read(in, obj);
    obj->points.SetCapacity(0, true);
    uint32_t count = 0;
    in >> count;
    // If the count exceeds the data, the loop ends at the first failed read, and a point read
    // halfway is not added.
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        MbCartPoint p;
        in >> p.x >> p.y;
        if (!in.good()) break;
        obj->points.Add(p);
    }
    in.readObject(&obj->designation);
    in >> obj->textVector1.x >> obj->textVector1.y >> obj->textVector2.x >> obj->textVector2.y >> obj->flags;
    obj->lines.DeleteAll();
    obj->gabDirty = 1;
}

// Writes points, designation, offsets and flags in the order Read expects; lines and gabarit are
// left out because they can be derived.
void MdCutLine::Write(writer& out, const MdCutLine* obj) {
    MdAnnObj::Write(out, obj);
    out << uint32_t(obj->points.Count());
    for (uint32_t i = 0; i < obj->points.Count(); ++i) out << obj->points[i].x << obj->points[i].y;
    out.writeObject(&obj->designation);
    out << obj->textVector1.x << obj->textVector1.y << obj->textVector2.x << obj->textVector2.y << obj->flags;
}
