#pragma once

// The sheet builder: from the chosen views and their sections it makes the
// projectors under a progress run, then a new sheet with one view per
// projector, arranged with the chosen margins.

#include <string>
#include <vector>

#include "platform/suite/model3d.h"
#include "platform/suite/process.h"
#include "predraft/flat_projector.h"

class D3Editor;
class WsStyleDefinitionContainer;

// The 3D window that shows the model.
class D3Window : public PrWindow {
public:
    explicit D3Window(const suite::Model3D* model) : model(model) {}
    // The placement and name of a projection; false for an unknown number.
    bool GetProjectionParameters(int number, MbPlacement3D& place, std::string& name) const {
        return suite::Model3D::GetProjectionParameters(number, place, &name);
    }
    bool IsAssembly() const { return model && model->IsAssembly(); }
    const suite::Model3D* model;

    // The 3D editor of the document shown.
    D3Editor* GetD3Editor(bool) const { return editor; }
    int GetProjection() const { return projection; }
    // Turns the window to a known projection; true when it did.
    bool SetProjection(int number, bool) {
        MbPlacement3D place;
        std::string name;
        if (!GetProjectionParameters(number, place, name)) return false;
        projection = number;
        return true;
    }
    // Resets the scene (null: to the window's size).
    void SetScene(const void*) { ++sceneResets; }
    void InvalidateAll(bool erase) { invalidations.push_back(erase); }
    // An update request with a mask of what changed.
    void UpdateRequest(unsigned mask) { updates.push_back(mask); }
    D3Editor* editor = nullptr;
    int projection = 0;
    int sceneResets = 0;
    std::vector<bool> invalidations;
    std::vector<unsigned> updates;
};

// The parameters of a new sheet view.
struct MdSheetViewParameters {
    uint8_t number = 0;
    std::string name;
    int first = 0, second = 0;
    double scale = 1.0;
};

// The editor of a new sheet document.
class GrSheetEditor {
public:
    virtual ~GrSheetEditor() = default;
    virtual bool PossibleNewView() const = 0;
    virtual uint8_t GetNewViewNumber() = 0;
    // The new view's id, or 0.
    virtual unsigned CreateNewView(const MdSheetViewParameters& parameters, int flag) = 0;
    virtual MdViewEditor* GetViewEditor(unsigned id) = 0;
    // Whether the sheet holds an object of the type (35 a cut line).
    virtual bool HasObject(int type) const = 0;
    virtual void Update(int what, int how) = 0;
    virtual void ArrangeViews(bool a, bool b, double marginX, double marginY) = 0;
    // The name of the model the sheet is drawn from, for its title block.
    virtual void SetModelName(const std::string&) {}
    virtual void ClearUndo() = 0;
    virtual void OpenChange() = 0;
    virtual void CloseChange() = 0;
    // The first window of the sheet, or null.
    virtual PrWindow* GetFirstWindow() = 0;
    // The sheet document's hatch definitions, or null when it keeps none.
    virtual WsStyleDefinitionContainer* GetHatchDefinitions() { return nullptr; }
};

class FlatProjectorRun;

// The progress of the projection run: the view caption and the gauge.
class ProjectionProgress {
public:
    virtual ~ProjectionProgress() = default;
    // Runs the projection under this progress: the progress dialog starts it
    // at its first paint; without a dialog it starts at once. True when the
    // run went to its end.
    virtual bool Run(FlatProjectorRun& run);
    virtual void SetCaption(const std::string& text) = 0;
    virtual void SetGauge(int value) = 0;
    // Lets waiting messages through (repaints, the Cancel button); true when
    // Cancel was pressed meanwhile.
    virtual bool Pump() { return false; }
};

// The run behind the progress dialog: one projector per chosen view, and one
// per section of a view that is not exploded.
class FlatProjectorRun {
public:
    FlatProjectorRun(DraftParameters* parameters, PArray<FlatProjector>* projectors, D3Window* window,
                     ProjectionProgress& progress);
    // The paint before the run asks for it once; true when it did.
    bool Paint();
    // Makes the projectors; a second call while or after running does
    // nothing. True when the run went to its end (the dialog closes with OK).
    bool RunProjection();
    void Cancel() { cancelled = true; }

    static std::string CountCaption(int count);
    int ChosenCount() const { return static_cast<int>(parameters->chosen.Count()); }

    int step;
    int next;
    bool cancelled = false;
    bool started = false;
    bool requested = false;
    // Command 104 was pressed by the run itself: no solid.
    bool noSolid = false;

private:
    DraftParameters* parameters;
    PArray<FlatProjector>* projectors;
    D3Window* window;
    ProjectionProgress& progress;
};

// The private message that starts the run: the stream's name hash.
unsigned MsgRunFlatProject();

// Runs the projection under the progress; true when it went to its end.
bool ExecuteMakeFlatProjectorDlg(DraftParameters* parameters, PArray<FlatProjector>* projectors,
                                 D3Window* window, ProjectionProgress& progress);

// Builds the sheet on the editor that `makeSheet` opens; the sheet's hatch
// definitions become a copy of the hatch library (when given). The editor's
// first window goes to `sheetWindow`, the editor to `sheet` (null when
// nothing was built).
using SheetMaker = GrSheetEditor* (*)(void* context);
void BuildDrawingSheet(D3Window* window, DraftParameters* parameters, const WsStyleDefinitionContainer* hatchLibrary,
                       ProjectionProgress& progress,
                       SheetMaker makeSheet, void* context, PrWindow** sheetWindow, GrSheetEditor** sheet);
