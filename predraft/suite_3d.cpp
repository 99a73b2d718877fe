/*
 * Puts sketches and their projected model edges into fragments and tracks which sketch the 3D
 * editor is editing. A sketch borrows its fragment from the document's container, so the container
 * must outlive it, and the fragment stays there after the sketch is deleted.
 */
#include "predraft/suite_3d.h"

#include "drawing/model/curve_obj.h"
#include "drawing/model/objects_list.h"
#include "drawing/shapes/curve_factory.h"
#include "predraft/flat_projector.h"

MdFragment::MdFragment() : options(CreateDocOptions(nullptr, true)) {}

MdFragment::~MdFragment() = default;

MdFragment* MdFragmentsContainer::NewFragment() {
    fragments.push_back(std::make_unique<MdFragment>());
    return fragments.back().get();
}

Sketch::Sketch(MdFragmentsContainer& container, const MbPlacement3D& p)
    : placement(p), fragment(container.NewFragment()) {}

Sketch::~Sketch() = default;

void Sketch::AddProjectionOf(const suite::Edge2D& edge, D3Document&, const MbPlacement3D&, void*, void*) {
    MbCurve2D* curve = MakeFlatCurve(edge);
    // An edge that gives no flat curve is skipped, and the count stays as it was.
    if (!curve) return;
    // The thin line of the curve styles.
    TaCurve* object = CreateCurveAndDeleteMathCurve(curve, WsStyleId(1), 0);
    if (!object) return;
    MdAbstractView& view = fragment->GetView();
    view.GetObjects().Add(*object, view, nullptr);
    ++projections;
}

bool D3Editor::EditSketch(GrSketchVisualEditor& editor) {
    if (refuse) return false;
    editing = &editor;
    editor.shown = true;
    return true;
}

void D3Editor::EndSketchEditing() {
    // The sketch is told first, while the editor still points at it.
    if (editing) editing->GetSketch()->EditingEnd();
    editing = nullptr;
}

GrSketchVisualEditor::GrSketchVisualEditor(D3Editor* e, Sketch* s, bool o) : editor(e), sketch(s), owns(o) {}

GrSketchVisualEditor::~GrSketchVisualEditor() {
    // Without this, a later EndSketchEditing would call through a deleted visual editor. The 3D
    // editor must therefore still exist here.
    if (editor && editor->editing == this) editor->editing = nullptr;
    if (owns) delete sketch;
}

void GrSketchVisualEditor::DeleteAll() {
    sketch->GetFragmentView()->GetObjects().Flush();
    sketch->projections = 0;
}
