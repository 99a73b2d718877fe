#pragma once

// The drawing preparation command: a main process of the suite's framework
// that shows the drawing options, lets the user draw cut lines on the active
// view and builds the sheet when the user chose "Создать".

#include <functional>
#include <string>
#include <vector>

#include "documents/style_container.h"
#include "geometry/curves/mb_cart_point.h"
#include "platform/suite/process.h"
#include "predraft/draft_params.h"
#include "predraft/sheet_builder.h"

class GrSketchVisualEditor;

class ApMakePreDraft : public PrMainProcess {
public:
    static constexpr unsigned kNumber = 15245;
    // Commands.
    static constexpr unsigned kCreate = 20033;
    static constexpr unsigned kCreateToo = 20035;
    static constexpr unsigned kAdd = 11365;
    static constexpr unsigned kCutLineDone = 9044;
    // The cut-line input child's message number.
    static constexpr unsigned kCutLineMessage = 18002;
    // The active window's update request once the input started.
    static constexpr unsigned kInputStarted = 0x120;
    // Options dialog results.
    static constexpr int kResultCreate = 1;
    static constexpr int kResultAdd = 130;
    // State bits.
    static constexpr uint8_t kSketchShown = 0x01;
    static constexpr uint8_t kBuildSheet = 0x02;

    // What the process asks of the suite's dialogs and modules.
    struct Host {
        // The options dialog's result; unset: the drawing options dialog.
        std::function<int(D3Window*, DraftParameters*)> options;
        // Shows the sketch for a cut-line input on the active view: true
        // when the 3D editor took it. By default the cut-line sketch is
        // prepared on the active window's 3D editor.
        std::function<bool(D3Window*, DraftViewParameters*)> startCutLine;
        // The sketch the accepted cut line is taken from; by default the
        // sketch of the process's sketch editor.
        std::function<DraftSketch*()> sketch;
        // The points of the cut line the user draws in the input child.
        std::vector<MbCartPoint> cutLine;
        // Unset: the progress dialog.
        ProjectionProgress* progress = nullptr;
        SheetMaker makeSheet = nullptr;
        void* sheetContext = nullptr;
    };

    ApMakePreDraft(PrProcess* parent, unsigned index, Host host);
    ~ApMakePreDraft() override;

    static PrState** States();

    void Stop() override;
    int Event(PrEvent& e) override;
    int EventForChildStop(unsigned code) override;
    int IsMainProcess() const override { return 0; }

    bool RunOptionsDialog(int& next);
    bool StartCutLineInput(int& next);
    bool AcceptCutLine(int& next);

    // A proposal for a new designation, or null.
    const std::string* AskNewCutLineName(const DraftParameters& parameters, std::string& out,
                                         bool onlyWhenNamed) const;
    D3Window* ActiveWindow() const;
    // Shows the command's status panel, or removes it and restores the
    // saved location.
    void ShowStatusPanel(bool remove);
    // Ends the sketch editing when the sketch is shown.
    void HideSketch();
    // The sketch cut lines are drawn on, or null.
    DraftSketch* CurrentSketch() const;

    DraftParameters* parameters;
    // This command's own hatch styles.
    WsStyleDefinitionContainer hatchLibrary{"hatch user style library", "", true};
    unsigned panelSlot;
    // The status location saved while the panel is shown; 0: none.
    uintptr_t savedLocation = 0;
    // The cut-line sketch's visual editor, from the first input on.
    GrSketchVisualEditor* sketchEditor = nullptr;
    uint8_t stateBits = 0;
    Host host;
    PrWindow* sheetWindow = nullptr;
    GrSheetEditor* sheet = nullptr;
};

extern "C" PrProcess* MakeApMakePreDraft(PrProcess* parent, unsigned index);
