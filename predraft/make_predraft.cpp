/*
 * Runs the drawing command as a chain of three states: choose options, draw a cut line on the
 * active view, store it as a section of that view. The options dialog's result is posted to the 3D
 * window as a command, while the state bits remember across steps that the sketch is shown or that
 * a sheet was asked for. The sheet itself is built in Stop, after the sketch and the status panel
 * have been dealt with. Where a Host callback is set, it replaces the built-in dialog or sketch
 * editor.
 */
#include "predraft/make_predraft.h"

#include <memory>
#include <new>

#include "platform/suite/symbol_input.h"
#include "platform/ui/modal.h"
#include "predraft/options_dialog.h"
#include "predraft/progress_dialog.h"
#include "predraft/sketch.h"

namespace {

const int kFirst0[] = {0};
const int kSecond0[] = {1, -1};
const int kFirst1[] = {2};
const int kSecond1[] = {1, 2};

} // namespace

// The table and its states are function statics, so all instances of the process share them and
// nothing specific to one run may be kept here. The index in the table is the state's number: 0
// options, 1 input, 2 acceptance.
PrState** ApMakePreDraft::States() {
    using Action = bool (PrMainProcess::*)(int&);
    static PrState s0{
        -5, static_cast<Action>(&ApMakePreDraft::RunOptionsDialog), nullptr, kFirst0, kSecond0, 0, 0};
    static PrState s1{
        -5, static_cast<Action>(&ApMakePreDraft::StartCutLineInput), nullptr, kFirst1, kSecond1, 0, 0};
    static PrState s2{-5, static_cast<Action>(&ApMakePreDraft::AcceptCutLine), nullptr, nullptr, nullptr, 0,
                      0};
    static PrState* table[] = {&s0, &s1, &s2, nullptr};
    return table;
}

ApMakePreDraft::ApMakePreDraft(PrProcess* parent, unsigned index, Host h)
    : PrMainProcess(parent, kNumber, States()), parameters(new DraftParameters), panelSlot(index),
      host(std::move(h)) {
    CreateMasterProcessParams(1);
}

ApMakePreDraft::~ApMakePreDraft() {
    delete parameters;
    delete sketchEditor;
}

// Null when there is no manager, when its current index is out of range or when the current window
// is not a 3D one; callers must test for it.
D3Window* ApMakePreDraft::ActiveWindow() const {
    if (!manager || manager->current < 0 || static_cast<size_t>(manager->current) >= manager->windows.size())
        return nullptr;
    return dynamic_cast<D3Window*>(manager->windows[static_cast<size_t>(manager->current)]);
}

bool ApMakePreDraft::RunOptionsDialog(int&) {
    BuiltSpecialTools(0, true, true);
    ShowStatusPanel(true);
    D3Window* window = ActiveWindow();
    if (!window) {
        // Without a 3D window there is nothing to draw from, so the parent is told that this
        // process can stop.
        if (parent) parent->ChildReadyToStop(identifier);
        return true;
    }
    const int result =
        host.options ? host.options(window, parameters) : ExecuteDraftOptionsDialog(window, parameters, &hatchLibrary);
    // Creating and cancelling post the same command. What tells them apart is kBuildSheet, which
    // Stop reads later, so the bit is set before the command is posted.
    if (result == kResultCreate) {
        stateBits |= kBuildSheet;
        window->PostCommand(kCreate);
    } else if (result == kResultAdd) {
        window->PostCommand(kAdd);
    } else {
        window->PostCommand(kCreate);
    }
    return true;
}

bool ApMakePreDraft::StartCutLineInput(int&) {
    ShowStatusPanel(false);
    // A non-zero value is the input child already stored here, so a second one is not started.
    if (params[0].GetValue()) return true;
    D3Window* window = ActiveWindow();
    bool started = false;
    if (window && parameters->active) {
        const bool shown = host.startCutLine ? host.startCutLine(window, parameters->active)
                                             : PrepareCutLineSketch(*window, *parameters->active, sketchEditor);
        if (shown) {
            std::string proposal;
            // The result is null or points into proposal, so it must not be used after this block.
            const std::string* name = AskNewCutLineName(*parameters, proposal, true);
            if (ApMainSymbol* child = CreateApMainSymbol(this, kAdd, true, true, name)) {
                // The sketch is looked up when the input runs, not captured now, so the callback
                // does not hold an old pointer.
                child->input = [this](ApMainSymbol& symbol) {
                    if (DraftSketch* sketch = CurrentSketch())
                        DrawCutLine(*sketch, host.cutLine, symbol.named ? &symbol.name : nullptr);
                };
                params[0].kind = 14;
                params[0].data = pending;
                // The cast to PrProcess comes first because AcceptCutLine turns the number back
                // into a PrProcess pointer; storing the child's own type could give a different
                // address.
                params[0].SetValue(reinterpret_cast<uintptr_t>(static_cast<PrProcess*>(child)), true);
                child->messageNumber = kCutLineMessage;
                started = true;
            }
            // Set even if no child was created, since the sketch is on screen by now and has to be
            // hidden again.
            stateBits |= kSketchShown;
            window->UpdateRequest(kInputStarted);
        }
    }
    pending = 0;
    return started;
}

DraftSketch* ApMakePreDraft::CurrentSketch() const {
    if (host.sketch) return host.sketch();
    return sketchEditor ? sketchEditor->GetSketch() : nullptr;
}

bool ApMakePreDraft::AcceptCutLine(int& next) {
    if (PrProcess* child = reinterpret_cast<PrProcess*>(params[0].GetValue())) child->Stop();
    DraftSketch* sketch = CurrentSketch();
    if (sketch && (stateBits & kSketchShown)) {
        if (sketchEditor) sketchEditor->HideInAllWindows();
        HideSketch();
        if (DraftViewParameters* view = parameters->active) {
            D3Window* window = ActiveWindow();
            const bool assembly = window && window->IsAssembly();
            // An assembly's sections get the fixed hatch; a part's, the
            // user's current hatch (none for a colour fill) and colour.
            GrHatchStylesBank* bank = HBank::HatchStyles();
            // The bank is shared, so this command's library is put in only for reading the hatch
            // and adding the section. A return added before the restoring call below would leave
            // it there.
            WsStyleDefinitionContainer* previous = bank->SetLocalStyles(&hatchLibrary);
            GrHatchNumbData* hatch = nullptr;
            unsigned long colour = 0xFF000000u;
            if (assembly)
                hatch = new GrHatchNumbData(WsStyleId(0), 3.0f, 45.0f, 0.0f, nullptr, kFreeColor, true);
            else
                GetCurrentParameters(*bank, hatch, colour, false);
            std::string proposal;
            const std::string* name = AskNewCutLineName(*parameters, proposal, false);
            if (!view->AddSection(*sketch, hatch, unsigned(colour), name))
                plat::MessageBeep(static_cast<plat::UINT>(-1));
            delete hatch;
            bank->SetLocalStyles(previous);
        }
    }
    // Goes back to the options dialog, whether or not a section was added.
    next = 0;
    flags |= kAccepted;
    return true;
}

// The returned pointer is the caller's own out string, or null when the menu gives no name. With
// onlyWhenNamed the user is not asked while no cut line has a name yet.
const std::string* ApMakePreDraft::AskNewCutLineName(const DraftParameters& p, std::string& out,
                                                     bool onlyWhenNamed) const {
    PArray<std::string> names(0, 1, true);
    p.GetCutLineNames(names);
    if (onlyWhenNamed && names.IsEmpty()) return nullptr;
    std::vector<std::string> list;
    for (std::string* s : names) list.push_back(*s);
    return GetNewNameFromUserMenu(list, out, 40) ? &out : nullptr;
}

void ApMakePreDraft::Stop() {
    if (!(flags & kStopActs)) return;
    PrMasterProcess::Stop();
    HideSketch();
    ShowStatusPanel(true);
    if (stateBits & kBuildSheet) {
        // Cleared before building, so another Stop does not build a second sheet.
        stateBits &= static_cast<uint8_t>(~kBuildSheet);
        D3Window* window = ActiveWindow();
        if (window && host.makeSheet) {
            // The dialog exists only when the host brings no progress object, which is also the
            // only case where it is dereferenced.
            std::unique_ptr<MakeFlatProjectorDlg> dialog(host.progress ? nullptr : new MakeFlatProjectorDlg);
            BuildDrawingSheet(window, parameters, &hatchLibrary, host.progress ? *host.progress : *dialog, host.makeSheet,
                              host.sheetContext, &sheetWindow, &sheet);
        }
    }
}

int ApMakePreDraft::Event(PrEvent& e) {
    if (e.kind == PrEvent::kCommand) {
        if (e.command == kAdd) return 0;
        if (e.command == kCreate || e.command == kCreateToo) return (flags & kBusy) || busy ? -1 : 1;
    }
    return PrMainProcess::Event(e);
}

int ApMakePreDraft::EventForChildStop(unsigned code) {
    if (code == kCutLineDone) return 1;
    return PrMasterProcess::EventForChildStop(code);
}

extern "C" PrProcess* MakeApMakePreDraft(PrProcess* parent, unsigned index) {
    return new (std::nothrow) ApMakePreDraft(parent, index, ApMakePreDraft::Host{});
}
