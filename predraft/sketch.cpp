/*
 * Sets up the planar sketch on which a cut line is drawn, draws the line and ends the editing.
 * Preparation turns the 3D windows to the view's projection, then makes or reuses one sketch in
 * that plane and fills it with the part's edges and the view's cut lines. The caller's visual
 * editor pointer carries the sketch from one input to the next, so a later call empties and moves
 * it.
 */
#include "predraft/sketch.h"

#include "drawing/annotations/cut_line.h"
#include "drawing/model/objects_list.h"
#include "predraft/draft_params.h"
#include "predraft/make_predraft.h"
#include "predraft/sheet_builder.h"

namespace {

// The cut-line text style among the drawing options' text styles.
constexpr int kCutLineStyle = 9;
// Update requests of a 3D window.
constexpr unsigned kProjectionChanged = 0x40;

} // namespace

SketchForPreDraft::SketchForPreDraft(MdFragmentsContainer& container, const MbPlacement3D& placement)
    : Sketch(container, placement) {}

SketchForPreDraft::~SketchForPreDraft() = default;

void ProjectPartEdgesToSketch(Sketch& sketch, D3Editor& editor) {
    D3Document& document = editor.GetDocument();
    const suite::Model3D* solid = document.GetPartSolid();
    if (!solid) return;
    // The plane is read from the sketch, so the sketch must already have its new placement when
    // this runs.
    const MbPlacement3D place = sketch.GetPlacement();
    // Every edge of the solid, seen along the plane's normal.
    suite::ProjectedEdges edges;
    solid->DetachVisibleLines(place, false, false, false, false, false, edges);
    for (const suite::Edge2D& edge : edges.visible) sketch.AddProjectionOf(edge, document, place, nullptr, nullptr);
}

void CopyCutLineOptions(DocDrawOpt& fragment, const DocDrawOpt& project) {
    // An assignment copies and marks only a value that differs.
    fragment.f14095 = project.f14095.value;
    fragment.f14098 = project.f14098.value;
    *fragment.TextStyle(kCutLineStyle) = *project.TextStyle(kCutLineStyle);
}

bool PrepareCutLineSketch(D3Window& active, const DraftViewParameters& view, GrSketchVisualEditor*& sketchEditor) {
    const int n = view.projection;
    MbPlacement3D place;
    std::string name;
    // Both early returns come before any change, so on failure the windows and the caller's sketch
    // stay as they were.
    if (!active.GetProjectionParameters(n, place, name)) return false;
    D3Editor* editor = active.GetD3Editor(false);
    if (!editor) return false;

    for (D3Window* w : editor->GetWindows()) {
        // A window already at projection n, or one that refuses it, is skipped and gets no scene
        // reset or redraw.
        if (w->GetProjection() == n || !w->SetProjection(n, true)) continue;
        w->SetScene(nullptr);
        w->InvalidateAll(false);
        if (w == &active) w->UpdateRequest(kProjectionChanged);
    }

    Sketch* sketch;
    if (sketchEditor) {
        sketch = sketchEditor->GetSketch();
        sketch->SetPlacement(place);
        sketchEditor->DeleteAll();
    } else {
        sketch = new SketchForPreDraft(editor->GetDocument().GetFrgContainer(), place);
        // Options are copied just once, when the sketch is made; a reused sketch keeps those it
        // got then.
        if (DocDrawOpt* options = sketch->GetFragment().GetDrawOptions(); options && GrDocOpt::prjOpt)
            CopyCutLineOptions(*options, *GrDocOpt::prjOpt);
        // Stored in the caller's pointer before editing is requested, so the sketch is kept for
        // the next call even if EditSketch refuses.
        sketchEditor = new GrSketchVisualEditor(editor, sketch, true);
    }
    sketchEditor->flags |= GrSketchVisualEditor::kInputStarts;
    // Follows the placement and DeleteAll above: earlier, the edges would be projected to the old
    // plane or erased.
    ProjectPartEdgesToSketch(*sketch, *editor);
    view.AddCutLinesToSketch(*sketch);
    return editor->EditSketch(*sketchEditor);
}

MdCutLine* DrawCutLine(DraftSketch& sketch, const std::vector<MbCartPoint>& points, const std::string* name) {
    MdAbstractView* view = sketch.GetFragmentView();
    if (!view || points.size() < 2) return nullptr;
    MdCutLine* line = new MdCutLine(view);
    for (const MbCartPoint& p : points) line->AddPoint(p);
    if (name) line->SetCutLineName(*name);
    view->GetObjects().Add(*line, *view, nullptr);
    return line;
}

void ApMakePreDraft::HideSketch() {
    if (!(stateBits & kSketchShown)) return;
    if (D3Window* window = ActiveWindow())
        if (D3Editor* editor = window->GetD3Editor(false)) editor->EndSketchEditing();
    // Cleared even when there is no active window or 3D editor, so a second call does nothing.
    stateBits &= static_cast<uint8_t>(~kSketchShown);
}
