/*
 * Turns the chosen views into projectors under a progress display, then lays them out as views of
 * a new drawing sheet. BuildDrawingSheet starts the run through ProjectionProgress::Run, which
 * must claim the start with Paint before RunProjection does the work. The sheet is made after the
 * whole run has succeeded, so a cancelled run or a model without solids leaves no sheet behind.
 */
#include "predraft/sheet_builder.h"

#include "documents/style_container.h"
#include "predraft/resources.h"
#include "storage/stream.h"

// The response table and PostMessage must use the same number, so both call this. A static inside
// the function is ready even when the table is initialized at load.
unsigned MsgRunFlatProject() {
    static const unsigned number = hash("MSG_RUN_FLATPROJECT");
    return number;
}

FlatProjectorRun::FlatProjectorRun(DraftParameters* parameters, PArray<FlatProjector>* projectors,
                                   D3Window* window, ProjectionProgress& progress)
    : parameters(parameters), projectors(projectors), window(window), progress(progress) {
    const int count = static_cast<int>(parameters->chosen.Count());
    // Whole division: three views give a step of 33 and the gauge shows 33, 66 and 99. The test
    // avoids dividing by zero when nothing is chosen.
    step = count ? 100 / count : 1;
    next = step;
}

std::string FlatProjectorRun::CountCaption(int count) {
    return "Количество видов:" + std::string(" ") + std::to_string(count);
}

bool FlatProjectorRun::Paint() {
    // Only one request: every paint before the run used to ask again, and a
    // queued request re-entered the run and made every projector twice.
    if (started || requested) return false;
    requested = true;
    return true;
}

// True means that every chosen view was gone through. After a stop the projectors already made
// stay in the array, so the caller must go by the result.
bool FlatProjectorRun::RunProjection() {
    if (started) return false;
    // Set before any work, because Pump lets messages in during the loop and a start message among
    // them must find the run begun.
    started = true;
    const suite::Model3D* model = window ? window->model : nullptr;
    if (!model || model->SolidCount() == 0) {
        // Tells this case from a cancel by the user; the dialog has to close itself here.
        noSolid = true;
        cancelled = true;
        return false;
    }
    for (uint32_t i = 0; i < parameters->chosen.Count(); ++i) {
        DraftViewParameters* view = parameters->chosen[i];
        MbPlacement3D place;
        std::string name;
        // A view whose projection can't be resolved gets no projector, but the gauge still moves
        // on.
        if (window->GetProjectionParameters(view->projection, place, name)) {
            progress.SetCaption(predraft::PreDraftString(predraft::kViewCaptionString) + " " +
                                std::to_string(i + 1) + " - " + name);
            projectors->Add(new FlatProjector(*model, place, view, name, nullptr));
            // Sections are left out for an exploded view. Otherwise a view with two sections
            // yields three projectors, its own first, with a null section.
            if (!(view->flags & DraftViewParameters::kExploded))
                for (SectionParameters* s : view->sections)
                    projectors->Add(new FlatProjector(*model, place, view, name, s));
        }
        progress.SetGauge(next);
        next += step;
        // Looked at after each view, the last included, so a late cancel still discards the run.
        if (progress.Pump()) cancelled = true;
        if (cancelled) return false;
    }
    return true;
}

// The form without a dialog runs at once in the caller; MakeFlatProjectorDlg overrides it to start
// from its first paint.
bool ProjectionProgress::Run(FlatProjectorRun& run) { return run.Paint() && run.RunProjection(); }

bool ExecuteMakeFlatProjectorDlg(DraftParameters* parameters, PArray<FlatProjector>* projectors,
                                 D3Window* window, ProjectionProgress& progress) {
    FlatProjectorRun run(parameters, projectors, window, progress);
    return progress.Run(run);
}

// Both results are null unless a sheet was built; the window can stay null even then, if the
// editor has none.
void BuildDrawingSheet(D3Window* window, DraftParameters* parameters, const WsStyleDefinitionContainer* hatchLibrary,
                       ProjectionProgress& progress,
                       SheetMaker makeSheet, void* context, PrWindow** sheetWindow, GrSheetEditor** sheet) {
    *sheetWindow = nullptr;
    *sheet = nullptr;
    if (parameters->chosen.IsEmpty()) return;
    PArray<FlatProjector> projectors(0, 1, true);
    if (!ExecuteMakeFlatProjectorDlg(parameters, &projectors, window, progress)) return;
    GrSheetEditor* editor = makeSheet(context);
    if (!editor) return;
    if (WsStyleDefinitionContainer* definitions = editor->GetHatchDefinitions(); definitions && hatchLibrary)
        definitions->Assign(*hatchLibrary);
    // From here to CloseChange there must be no return, or the change would stay open.
    editor->OpenChange();
    // One array serves all the FillView calls and deletes its entries when the function ends.
    FDPArray<DetailHatches> hatches(0, 1, [](DetailHatches* h) { delete h; });
    for (FlatProjector* p : projectors) {
        // A full sheet ends the loop and drops the remaining projectors, while a view that fails
        // to be created is skipped alone.
        if (!editor->PossibleNewView()) break;
        MdSheetViewParameters vp;
        vp.number = editor->GetNewViewNumber();
        vp.name = p->GetName();
        vp.scale = p->GetScale();
        const unsigned id = editor->CreateNewView(vp, 0);
        if (!id) continue;
        if (MdViewEditor* ve = editor->GetViewEditor(id)) p->FillView(*ve, hatches);
    }
    if (editor->HasObject(35)) {
        editor->Update(10, 9);
        editor->Update(10, 10);
    }
    if (window && window->model) editor->SetModelName(window->model->Name());
    editor->ArrangeViews(true, true, parameters->marginX, parameters->marginY);
    editor->ClearUndo();
    editor->CloseChange();
    *sheet = editor;
    if (PrWindow* w = editor->GetFirstWindow()) {
        *sheetWindow = w;
        w->PostCommand(20026);
    }
}
