/*
 * Turns the edges computed by the suite model into curves, then into styled objects of a drawing
 * view. The FlatProjector constructor projects at once, either the whole view or one section, and
 * sorts the filtered curves into four arrays: visible, hidden and the transition lines of both.
 * FillView later hands them to the editor and adds hatches and a title for a section, or cut lines
 * for a plain view. The hidden-line mode and the transition flag are consulted in both steps, so
 * they should not change in between. Curves change owner at each stage, and the detach calls mark
 * where.
 */
#include "predraft/flat_projector.h"

#include <cmath>

#include "drawing/annotations/base_text.h"
#include "drawing/annotations/cut_line.h"
#include "drawing/model/curve_obj.h"
#include "drawing/shapes/curve_factory.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line_seg.h"
#include "geometry/splines/nurbs.h"
#include "predraft/flat_filter.h"

namespace {

MbCartPoint Pt(const suite::Point2& p) { return MbCartPoint(p.x, p.y); }

double Normalized(double a) {
    // fmod keeps the sign of its argument, so -π/2 stays -π/2 here and becomes 3π/2 on the next
    // line.
    a = std::fmod(a, Math::PI2);
    return a < 0.0 ? a + Math::PI2 : a;
}

void AppendCurves(const std::vector<suite::Edge2D>& edges, PArray<MbCurve2D>* out) {
    // A null array means this kind of edge is not wanted.
    if (!out) return;
    for (const suite::Edge2D& e : edges)
        if (MbCurve2D* c = MakeFlatCurve(e)) out->Add(c);
}

} // namespace

// Makes a new curve that the caller owns, or null when the kind is unknown or the spline turns out
// unusable, so each caller has to test the result.
MbCurve2D* MakeFlatCurve(const suite::Edge2D& e) {
    switch (e.kind) {
    case suite::Edge2D::Line: return new MbLineSeg(Pt(e.p1), Pt(e.p2));
    case suite::Edge2D::Circle: {
        if (e.closed) return new MbCircle(Pt(e.centre), e.a);
        // The sign of the cross product tells whether the edge's axes are right-handed. In a
        // mirrored frame a growing parameter runs clockwise, so the angles have to be subtracted.
        const bool direct = e.axisX.x * e.axisY.y - e.axisX.y * e.axisY.x > 0.0;
        const double base = std::atan2(e.axisX.y, e.axisX.x);
        const double span = e.t2 - e.t1;
        if (direct) {
            // Only the start is normalised and the span is added to it. Normalising both ends
            // would break an arc that crosses angle zero.
            const double a1 = Normalized(base + e.t1);
            return new MbArc(Pt(e.centre), e.a, a1, a1 + span, 1);
        }
        // With axes (1, 0) and (0, -1) and parameters 0.5 to 2, the base is 0, the start -0.5
        // becomes about 5.783, and the end is 5.783 - 1.5 = 4.283, run in the negative sense.
        const double a1 = Normalized(base - e.t1);
        return new MbArc(Pt(e.centre), e.a, a1, a1 - span, -1);
    }
    case suite::Edge2D::Ellipse: {
        // The placement carries both axes, mirrored or not, so the edge's parameters can be used
        // without the conversion a circle needs.
        const MbPlacement place(Pt(e.centre), MbVector(e.axisX.x, e.axisX.y), MbVector(e.axisY.x, e.axisY.y));
        MbEllipse ellipse(e.a, e.b, place);
        if (e.closed) return new MbEllipse(ellipse);
        return new MbEllipseArc(ellipse, e.t1, e.t2, 1);
    }
    case suite::Edge2D::BSpline: {
        SArray<MbCartPoint> points(uint32_t(e.poles.size()), 4);
        SArray<double> weights(uint32_t(e.poles.size()), 4);
        SArray<double> knots(uint32_t(e.knots.size()), 4);
        for (size_t i = 0; i < e.poles.size(); ++i) {
            points.Add(Pt(e.poles[i]));
            // An edge without weights is a plain spline, which equals a rational one with each
            // weight at 1. When weights are present there must be one per pole.
            weights.Add(e.weights.empty() ? 1.0 : e.weights[i]);
        }
        for (double k : e.knots) knots.Add(k);
        MbNurbs* nurbs = new MbNurbs();
        // Passes the order, which is the degree plus one: 4 for a cubic.
        nurbs->Init(e.degree + 1, false, points, weights, knots, ncf_Free);
        if (nurbs->GetPointsCount() < 2 || nurbs->IsDegenerate()) {
            delete nurbs;
            return nullptr;
        }
        return nurbs;
    }
    }
    return nullptr;
}

void DetachVisialLines(const suite::Model3D& model, const MbPlacement3D& place, bool exploded,
                       PArray<MbCurve2D>* visible, PArray<MbCurve2D>* hidden, PArray<MbCurve2D>* transition,
                       PArray<MbCurve2D>* hiddenTransition, bool removeHidden) {
    // Whether an optional array was given is also what the model is told to compute, so a null
    // array saves the work as well as the result.
    suite::ProjectedEdges edges;
    model.DetachVisibleLines(place, exploded, removeHidden, hidden != nullptr, transition != nullptr,
                             hiddenTransition != nullptr, edges);
    AppendCurves(edges.visible, visible);
    AppendCurves(edges.hidden, hidden);
    AppendCurves(edges.transition, transition);
    AppendCurves(edges.hiddenTransition, hiddenTransition);
}

// --- the section ----------------------------------------------------------------

MdCurveVestige::~MdCurveVestige() { delete full; }

Draft3DSectionImp::Draft3DSectionImp(MdDraft3DSectionContour*& contour, MdDetailHatchContours& contours,
                                     bool section)
    : contour_(contour), contours_(contours), section_(section) {
    // Clears the caller's own pointer through the reference, so the caller can delete it at the
    // end whether or not a contour was made.
    contour_ = nullptr;
}

bool Draft3DSectionImp::InitContour(const SArray<MbCartPoint>& points, const MbPlacement3D& place,
                                    bool arrowsRight) {
    // The checks come before the old contour is deleted, so refused input leaves the state as it
    // was. Needed are two points, finite coordinates throughout and a first segment of some
    // length.
    if (points.Count() < 2) return false;
    for (const MbCartPoint& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    if (std::fabs(points[1].x - points[0].x) < Math::LengthEps &&
        std::fabs(points[1].y - points[0].y) < Math::LengthEps)
        return false;
    delete contour_;
    contour_ = new MdDraft3DSectionContour;
    contour_->points = points;
    contour_->place = place;
    contour_->arrowsRight = arrowsRight;
    return true;
}

// Needs a successful InitContour first. Fills the hatch contours and returns a table of edges that
// the caller must delete, or null when the model yields no section.
MdVestigeTable* Draft3DSectionImp::InitSection(const suite::Model3D& model, SArray<unsigned int>&) {
    if (!contour_) return nullptr;
    std::vector<suite::Point2> line;
    for (const MbCartPoint& p : contour_->points) line.push_back(suite::Point2{p.x, p.y});
    suite::SectionResult result;
    // Both flags go in negated: a reversed cut line has arrowsRight false and therefore passes
    // true.
    if (!model.Section(contour_->place, line, !contour_->arrowsRight, !section_, result, &sectionPlace_))
        return nullptr;
    for (const suite::CutContour& cut : result.contours) {
        MdDetailHatchContour* contour = new MdDetailHatchContour(cut.number);
        for (const std::vector<suite::Edge2D>& loop : cut.loops) {
            PArray<MbCurve2D> curves(uint32_t(loop.size()), 1, true);
            AppendCurves(loop, &curves);
            // A loop whose edges gave no curve is left out instead of becoming an empty contour.
            if (curves.Count() == 0) continue;
            contour->loops.Add(new MbContour(curves, true));
        }
        // A contour without loops is not offered to the list. One that AddSorted refuses still
        // belongs to this method, so both cases end in the delete.
        if (contour->loops.Count() == 0 || !contours_.AddSorted(contour)) delete contour;
    }
    MdVestigeTable* table = new MdVestigeTable(uint32_t(result.vestiges.size()), 1, true);
    for (const suite::EdgeVestige& v : result.vestiges) {
        MbCurve2D* whole = MakeFlatCurve(v.whole);
        if (!whole) continue;
        MdCurveVestige* vestige = new MdCurveVestige;
        vestige->full = whole;
        // The curve is built a second time because the full projection and the piece are owned and
        // freed separately.
        if (MbCurve2D* piece = MakeFlatCurve(v.whole)) (v.visible ? vestige->visible : vestige->hidden).Add(piece);
        // SortVestigeCurves tests this value to tell transition edges from the others.
        vestige->kindFlags = v.transition ? 1 : 0;
        table->Add(vestige);
    }
    return table;
}

// --- the projector -----------------------------------------------------------------

FlatProjector::FlatProjector(const suite::Model3D& model, const MbPlacement3D& projection, DraftViewParameters* v,
                             const std::string& n, SectionParameters* s)
    : view(v), section(s), name(n) {
    // The section pointer selects the kind of drawing here and again in FillView.
    if (section)
        ProjectSection(model, projection);
    else
        ProjectView(model, projection);
}

FlatProjector::~FlatProjector() { delete contours; }

void FlatProjector::ProjectView(const suite::Model3D& model, const MbPlacement3D& projection) {
    const bool exploded = (view->flags & DraftViewParameters::kExploded) != 0;
    const bool lines = IsTransitionShown();
    const int mode = GetHiddenMode();
    // In this mode the model is told not to remove hidden lines and gets no array for them. The
    // other two modes ask for removal, and kHiddenShown alone collects what was removed.
    if (mode == DraftViewParameters::kHiddenKept) {
        DetachVisialLines(model, projection, exploded, &visible, nullptr, lines ? &transition : nullptr, nullptr,
                          false);
    } else {
        const bool shown = mode == DraftViewParameters::kHiddenShown;
        DetachVisialLines(model, projection, exploded, &visible, shown ? &hidden : nullptr,
                          lines ? &transition : nullptr, shown && lines ? &hiddenTransition : nullptr, true);
    }
    // Each array is filtered by itself, so a visible curve is not merged with a hidden one lying
    // on it.
    for (PArray<MbCurve2D>* a : {&visible, &hidden, &transition, &hiddenTransition}) FilterFlatCurves(*a);
}

void FlatProjector::ProjectSection(const suite::Model3D& model, const MbPlacement3D& projection) {
    MdCutLine* line = section->cutLine;
    // Leaving early keeps the four curve arrays empty, and FillView then has no edges to draw.
    if (!line || line->points.Count() < 2) return;
    if (std::fabs(line->points[1].x - line->points[0].x) < Math::LengthEps &&
        std::fabs(line->points[1].y - line->points[0].y) < Math::LengthEps)
        return;
    if (model.SolidCount() == 0) return;
    // The contour list is emptied and reused, because it belongs to this object until the
    // destructor.
    if (contours)
        contours->DeleteAll();
    else
        contours = new MdDetailHatchContours;
    MdDraft3DSectionContour* contour = nullptr;
    {
        // The helper holds references to contour and to the list, so it lives in an inner block
        // that ends before contour is deleted.
        Draft3DSectionImp imp(contour, *contours, section->kind == SectionParameters::kSection);
        if (imp.InitContour(line->points, projection, !line->IsReversed())) {
            SArray<unsigned int> numbers;
            if (MdVestigeTable* table = imp.InitSection(model, numbers)) {
                const bool lines = IsTransitionShown();
                const bool shown = GetHiddenMode() == DraftViewParameters::kHiddenShown;
                SortVestigeCurves(*table, visible, shown ? &hidden : nullptr, lines ? &transition : nullptr,
                                  shown && lines ? &hiddenTransition : nullptr);
                for (PArray<MbCurve2D>* a : {&visible, &hidden, &transition, &hiddenTransition})
                    FilterFlatCurves(*a);
                // Sorting has moved the wanted curves out of the table, so deleting it does not
                // touch the view's arrays.
                delete table;
            }
        }
    }
    delete contour;
}

// Moves curves out of the table into the arrays by visibility and kind. A null array makes its
// curves be deleted.
void FlatProjector::SortVestigeCurves(MdVestigeTable& table, PArray<MbCurve2D>& visible, PArray<MbCurve2D>* hidden,
                                      PArray<MbCurve2D>* transition, PArray<MbCurve2D>* hiddenTransition) {
    // The growth step follows the table size: 1000 entries give 10, halved to 5. The cap keeps the
    // value within 16 bits: 8 million entries give 80000, cut to 50000 and halved to 25000.
    uint32_t d = table.Count() / 100;
    if (d == 0) d = 1;
    if (d > 65000) d = 50000;
    for (PArray<MbCurve2D>* a : {&visible, hidden, transition, hiddenTransition})
        if (a) a->SetMaxDelta(uint16_t(d / 2));
    auto put = [](PArray<MbCurve2D>* to, MbCurve2D* c) {
        if (to)
            to->Add(c);
        else
            delete c;
    };
    for (MdVestige* entry : table) {
        // The cast below is valid for entries of kind 1 alone.
        if (!entry || entry->Kind() != 1) continue;
        MdCurveVestige& v = static_cast<MdCurveVestige&>(*entry);
        MbCurve2D* full = v.GetFullProjection();
        if (!full || full->IsDegenerate()) continue;
        const bool isTransition = (v.kindFlags & 0x03) == 1;
        // From here the local pointer owns the curve. If the entry kept its pointer, its
        // destructor would delete the curve a second time.
        v.ClearFullProjection();
        // Pieces, where present, replace the full projection. An entry without any piece has its
        // whole projection treated as hidden.
        if (v.visible.Count() || v.hidden.Count()) {
            for (MbCurve2D* c : v.visible) put(isTransition ? transition : &visible, c);
            for (MbCurve2D* c : v.hidden) put(isTransition ? hiddenTransition : hidden, c);
            // The pieces have been handed on or deleted, so the entry must let go of them before
            // it is destroyed.
            v.visible.DetachAll();
            v.hidden.DetachAll();
            delete full;
        } else {
            put(isTransition ? hiddenTransition : hidden, full);
        }
    }
}

void FlatProjector::MakeViewObjects(PArray<MbCurve2D>& curves, uint16_t style, RPArray<MdViewObj>& objects) {
    for (MbCurve2D* c : curves) {
        if (!c) continue;
        // The flat curve is used up by this call, even when no object comes back, which is why the
        // array is detached at the end and not deleted.
        TaCurve* object = CreateCurveAndDeleteMathCurve(c, WsStyleId(style), 0);
        if (!object) continue;
        if (object->IsDegenerate()) {
            delete object;
            continue;
        }
        objects.Add(object);
    }
    curves.DetachAll();
}

void FlatProjector::FillView(MdViewEditor& editor, FDPArray<DetailHatches>& hatches) {
    RPArray<MdViewObj> objects;
    const int mode = GetHiddenMode();
    // For a section of kind kSection no edges are drawn, just the hatches and the title below.
    if (!section || section->kind == SectionParameters::kCut) {
        if (IsTransitionShown()) {
            MakeViewObjects(transition, kTransitionStyle, objects);
            if (mode == DraftViewParameters::kHiddenShown)
                MakeViewObjects(hiddenTransition, kHiddenTransitionStyle, objects);
        }
        MakeViewObjects(visible, kVisibleStyle, objects);
        if (mode == DraftViewParameters::kHiddenShown) MakeViewObjects(hidden, kHiddenStyle, objects);
    }
    editor.AddObjects(objects, false, false, nullptr);
    // The objects belong to the editor's view now, and the local list only lets go of them.
    objects.DetachAll();

    if (section) {
        if (contours && contours->Count()) AddDetailHatches(editor, section->hatch, section->colour, hatches);
        std::string designation;
        // A section without a designation gets no title, so the "?" placeholder does not reach the
        // drawing.
        if (section->GetName(designation, true)) {
            MdDocumentView& target = editor.GetDocumentView();
            MbRect r;
            // Measured after edges and hatches were added and before the title, so the title does
            // not affect its own place. For x from 0 to 100 and a top at 50 it goes to (50, 50);
            // an empty view uses the origin.
            target.GetSelfGabarit(r, false);
            const MbCartPoint at = r.IsEmpty() ? MbCartPoint(0.0, 0.0)
                                               : MbCartPoint((r.xmin + r.xmax) / 2.0, r.ymax);
            const MbPlacement place(at, MbVector(1.0, 0.0), MbVector(0.0, 1.0));
            editor.AddObj(new TaText(place, false, kTitleKind, designation.c_str()), true, nullptr);
            if (target.IsUserSheetView()) target.SetName(target.GetName() + " " + designation);
        }
        return;
    }
    // A plain view shows where its sections are cut. It gets duplicates, as the originals stay
    // owned by the sections.
    for (SectionParameters* s : view->sections) {
        if (!s->cutLine) continue;
        MdCutLine* copy = static_cast<MdCutLine*>(s->cutLine->Duplicate());
        editor.AddObj(copy, true, nullptr);
        if (std::fabs(GetScale() - 1.0) > Math::LengthEps) copy->OwnerParametersChanged(false, true, 1.0f);
    }
}

void FlatProjector::AddDetailHatches(MdViewEditor& editor, const GrHatchNumbData* hatch, unsigned colour,
                                     FDPArray<DetailHatches>& hatches) {
    DetailHatches* list = new DetailHatches(0, 1, true);
    // The list joins the others before the loop, so the style lookup also finds records made
    // earlier in this same call.
    hatches.Add(list);
    for (MdDetailHatchContour* contour : *contours) {
        unsigned chosenColour = colour;
        GrHatchNumbData* chosen = GetStyleForHatch(contour->number, hatches, hatch, colour, chosenColour);
        DetailHatch* record = editor.MakeDetailHatch(chosen, chosenColour, *contour);
        if (record) {
            record->number = contour->number;
            record->colour = chosenColour;
            // The record needs a copy of its own, because chosen is deleted at the end of each
            // pass.
            if (!record->hatch && chosen) record->hatch = new GrHatchNumbData(*chosen);
            list->Add(record);
            if (record->object) editor.AddObj(record->object, true, nullptr);
        }
        delete chosen;
    }
}

// Gives a component the same hatch in each section: the first record with its number wins over the
// defaults. If component 7 was drawn in colour 3 before, it gets 3 again even when colour is 5
// now. The caller owns the returned hatch.
GrHatchNumbData* GetStyleForHatch(int component, const FDPArray<DetailHatches>& earlier, const GrHatchNumbData* hatch,
                                  unsigned colour, unsigned& outColour) {
    for (DetailHatches* list : earlier) {
        if (!list) continue;
        for (DetailHatch* record : *list) {
            if (record && record->number == component) {
                outColour = record->colour;
                // A match without a hatch returns null and does not fall back to the default one.
                return record->hatch ? new GrHatchNumbData(*record->hatch) : nullptr;
            }
        }
    }
    outColour = colour;
    return hatch ? new GrHatchNumbData(*hatch) : nullptr;
}
