#pragma once

// The drawing preparation command: a main process of the suite's framework
// that shows the drawing options, lets the user draw cut lines on the active
// view and builds the sheet when the user chose "Создать".

#include <functional>
#include <string>

#include "documents/style_container.h"
#include "platform/suite/process.h"
#include "predraft/draft_params.h"
#include "predraft/sheet_builder.h"

class ApMakePreDraft : public PrMainProcess {
public:
    static constexpr unsigned kNumber = 15245;
    // Commands.
    static constexpr unsigned kCreate = 20033;
    static constexpr unsigned kCreateToo = 20035;
    static constexpr unsigned kAdd = 11365;
    static constexpr unsigned kCutLineDone = 9044;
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
        // The cut-line input on the active view: true when a child started;
        // `name` is the proposed designation or null.
        std::function<bool(D3Window*, DraftViewParameters*, const std::string* name)> startCutLine;
        // The sketch the accepted cut line is taken from.
        std::function<DraftSketch*()> sketch;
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

    DraftParameters* parameters;
    // This command's own hatch styles.
    WsStyleDefinitionContainer hatchLibrary{"hatch user style library", "", true};
    unsigned panelSlot;
    uint8_t stateBits = 0;
    Host host;
    PrWindow* sheetWindow = nullptr;
    GrSheetEditor* sheet = nullptr;
};

extern "C" PrProcess* MakeApMakePreDraft(PrProcess* parent, unsigned index);
