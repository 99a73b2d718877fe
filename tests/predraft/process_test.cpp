// The preparation command over the stand-in process framework: its state
// table and events, the cut-line accept, the progress run and the sheet
// built from the projectors.

#include <gtest/gtest.h>

#include <map>

#include "platform/resources/codepage.h"
#include "platform/ui/modal.h"
#include "drawing/symbols/hatch_bank.h"
#include "predraft/make_predraft.h"
#include "predraft/suite_toolkit.h"
#include "tests/predraft/predraft_fixture.h"
#include "tests/support/temp_dir.h"

namespace process_test {

using namespace predraft_test;
using suite::Model3D;

namespace {

// Keeps the captions and gauge values of a run and can interfere with it from inside `Pump`,
// either by cancelling at a given call or by calling back into the run.
class RecordingProgress : public ProjectionProgress {
public:
    void SetCaption(const std::string& t) override { captions.push_back(t); }
    void SetGauge(int v) override { gauge.push_back(v); }
    // True asks the run to cancel. The count is raised before the comparison, so `cancelAt` = 1
    // cancels at the first call, and the default -1 never matches.
    bool Pump() override {
        ++pumps;
        if (reenter) reenter();
        return pumps == cancelAt;
    }
    std::vector<std::string> captions;
    std::vector<int> gauge;
    int pumps = 0, cancelAt = -1;
    std::function<void()> reenter;
};

// Stands in for the drawing sheet: it accepts views up to `limit`, gives them a `RecordingEditor`
// and logs the calls whose order matters. Creating a view appends to `views` and `editors`
// together, so one id serves both lists.
class RecordingSheet : public GrSheetEditor {
public:
    bool PossibleNewView() const override { return views.size() < limit; }
    // Numbers start at 1. The cast to eight bits loses nothing while `limit` stays at its default
    // of 100.
    uint8_t GetNewViewNumber() override { return static_cast<uint8_t>(views.size() + 1); }
    unsigned CreateNewView(const MdSheetViewParameters& p, int) override {
        views.push_back(p);
        editors.emplace_back(new RecordingEditor);
        return static_cast<unsigned>(views.size());
    }
    // Ids are the one-based count returned by `CreateNewView`, hence the step down by one; an id
    // that was never handed out would index outside the list.
    MdViewEditor* GetViewEditor(unsigned id) override { return editors[id - 1].get(); }
    bool HasObject(int type) const override { return type == 35 && cutLines; }
    void Update(int a, int b) override {
        calls.push_back("Update " + std::to_string(a) + " " + std::to_string(b));
    }
    void ArrangeViews(bool, bool, double x, double y) override {
        calls.push_back("Arrange " + std::to_string(int(x)) + " " + std::to_string(int(y)));
    }
    void ClearUndo() override { calls.push_back("ClearUndo"); }
    void OpenChange() override { calls.push_back("Open"); }
    void CloseChange() override { calls.push_back("Close"); }
    PrWindow* GetFirstWindow() override { return &window; }
    WsStyleDefinitionContainer* GetHatchDefinitions() override { return &definitions; }
    std::vector<MdSheetViewParameters> views;
    std::vector<std::unique_ptr<RecordingEditor>> editors;
    std::vector<std::string> calls;
    size_t limit = 100;
    bool cutLines = false;
    PrWindow window;
    WsStyleDefinitionContainer definitions{"hatch user style library", "", true};
};

// A model shown in the manager's current 3D window.
struct Shown {
    // Members are built in the order they are declared: the folder must exist before `Block`
    // writes its file there, and the model before the window takes its pointer. The same order
    // reversed destroys the window before the model.
    explicit Shown(int solids = 1) : model(Block(dir, solids)), window(model.get()) {
        EXPECT_NE(model, nullptr);
        manager.windows.push_back(&window);
        manager.current = 0;
    }
    z5test::TempDir dir;
    std::unique_ptr<Model3D> model;
    D3Window window;
    PrManager manager;
};

// `context` must be the address of a `RecordingSheet` passed as a void pointer. The sheet stays on
// the test's stack, so whoever receives the result must not delete it.
GrSheetEditor* MakeRecordingSheet(void* context) { return static_cast<RecordingSheet*>(context); }

// Adds a section with a named cut line to `view`. The plane is deleted at once, which works
// because `SetCutLine` detaches the line from the view that owned it.
SectionParameters* Cut(DraftViewParameters* view, const char* name) {
    auto* s = new SectionParameters(nullptr, 0);
    PlainView* plane = new PlainView;
    s->SetCutLine(NewCut(plane, {{-30, 0}, {30, 0}}, name));
    delete plane;
    view->AddSectionItem(s);
    return s;
}

} // namespace

// The table holds three states and ends with a null entry, so code walking it can stop there. The
// expected lists and answers are what the framework dispatches on, and a changed number here
// changes which command moves the process on.
TEST(PreDraftProcess, StateTableAndEvents) {
    PrState** t = ApMakePreDraft::States();
    ASSERT_NE(t[0], nullptr);
    ASSERT_NE(t[2], nullptr);
    EXPECT_EQ(t[3], nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(t[i]->lead, -5);
        EXPECT_EQ(t[i]->second, nullptr);
        EXPECT_EQ(t[i]->a, 0);
        EXPECT_EQ(t[i]->b, 0);
    }
    EXPECT_EQ(t[0]->firstList[0], 0);
    EXPECT_EQ(t[0]->secondList[0], 1);
    EXPECT_EQ(t[0]->secondList[1], -1);
    EXPECT_EQ(t[1]->firstList[0], 2);
    EXPECT_EQ(t[1]->secondList[0], 1);
    EXPECT_EQ(t[1]->secondList[1], 2);
    EXPECT_EQ(t[2]->firstList, nullptr);
    EXPECT_EQ(t[2]->secondList, nullptr);

    ApMakePreDraft p(nullptr, 0, {});
    EXPECT_EQ(p.number, 15245u);
    EXPECT_EQ(p.IsMainProcess(), 0);
    // An idle process answers 1 to 20033 and 20035. Flag 0x2000 or a nonzero `busy` turns that
    // into -1, while 11365 gets 0 even with both set.
    struct Case {
        unsigned command;
        uint32_t flags;
        uint16_t busy;
        int answer;
    } cases[] = {{11365, 0, 0, 0},       {20033, 0, 0, 1},  {20035, 0, 0, 1},
                 {20033, 0x2000, 0, -1}, {20035, 0, 1, -1}, {11365, 0x2000, 1, 0}};
    for (const Case& c : cases) {
        p.flags = c.flags;
        p.busy = c.busy;
        PrEvent e;
        e.command = c.command;
        EXPECT_EQ(p.Event(e), c.answer) << c.command;
    }
    EXPECT_EQ(p.EventForChildStop(9044), 1);
    EXPECT_NE(p.EventForChildStop(9045), 1);
    EXPECT_EQ(MsgRunFlatProject(), 0x450Cu);
    std::unique_ptr<PrProcess> made(MakeApMakePreDraft(nullptr, 3));
    EXPECT_NE(dynamic_cast<ApMakePreDraft*>(made.get()), nullptr);
}

// The manager has no window at all, so `Start` must give up before calling the dialog and report
// the process to its parent by its identifier, 77.
TEST(PreDraftProcess, WithoutA3DWindowTheParentIsToldAndNoDialogShows) {
    PrMasterProcess parent(nullptr, 1);
    PrManager manager;
    int dialogs = 0;
    ApMakePreDraft::Host host;
    host.options = [&](D3Window*, DraftParameters*) { return ++dialogs, 1; };
    ApMakePreDraft p(&parent, 0, host);
    p.manager = &manager;
    p.identifier = 77;
    p.Start();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(parent.readyChildren, std::vector<uint16_t>{77});
}

// Drives the whole path by hand: the start posts a command, the dialog answers 130 to draw a cut
// line, the stopped child triggers the accept, the dialog comes up again and answers 1, and the
// next 20033 builds the sheet and ends the process.
TEST(PreDraftProcess, AddCutLineThenCreateBuildsTheSheet) {
    Shown shown;
    D3Window& window = shown.window;
    RecordingProgress progress;
    RecordingSheet sheet;
    FakeSketch sketch;
    std::vector<int> answers = {130, 1};
    size_t dialog = 0;
    std::vector<size_t> sectionsSeen;

    ApMakePreDraft::Host host;
    host.options = [&](D3Window*, DraftParameters* params) {
        // Views are chosen at the first showing alone. The second must find them still there, now
        // with the accepted section, which is why the counts seen are 0 and then 1.
        if (dialog == 0) {
            params->active = params->SelectView(1);
            params->SelectView(3);
        }
        sectionsSeen.push_back(params->FindView(1)->sections.Count());
        return answers[dialog++];
    };
    host.startCutLine = [&](D3Window*, DraftViewParameters*) { return true; };
    host.sketch = [&]() -> DraftSketch* { return &sketch; };
    host.progress = &progress;
    host.makeSheet = MakeRecordingSheet;
    host.sheetContext = &sheet;
    ApMakePreDraft p(nullptr, 0, host);
    p.manager = &shown.manager;

    p.Start();
    // `Start` just posts 11365 to the window. No message loop runs here, so the command is
    // delivered by the call that follows.
    EXPECT_EQ(window.posted, std::vector<unsigned>{11365});
    p.Command(11365);
    EXPECT_EQ(p.State(), 1);
    EXPECT_EQ(p.params[0].kind, 14);
    EXPECT_TRUE(p.stateBits & ApMakePreDraft::kSketchShown);
    // Drawn after the sketch state is entered and without a name, so the accept has to find one
    // itself.
    sketch.Draw({{-30, 0}, {30, 0}}, nullptr);
    p.ChildStopped(9044);
    // The accept names the cut line and shows the dialog again with it.
    EXPECT_TRUE(p.flags & PrProcess::kAccepted);
    EXPECT_EQ(sectionsSeen, (std::vector<size_t>{0, 1}));
    std::string name;
    p.parameters->FindView(1)->sections[0]->GetName(name, false);
    // The name is one byte in the system's code page, 0xC0 being the first capital that
    // `GetNewNameFromUserMenu` offers when nothing is taken.
    EXPECT_EQ(name, "\xC0");
    // A part's section takes the user's current hatch.
    const SectionParameters* section = p.parameters->FindView(1)->sections[0];
    ASSERT_NE(section->hatch, nullptr);
    EXPECT_EQ(section->hatch->id, CurrentHatchParameters().id);
    EXPECT_FLOAT_EQ(section->hatch->data.step, CurrentHatchParameters().data.step);
    std::string second;
    // The section now holds 0xC0, so the next free name is 0xC1.
    ASSERT_NE(p.AskNewCutLineName(*p.parameters, second, true), nullptr);
    EXPECT_EQ(second, "\xC1");
    EXPECT_TRUE(p.stateBits & ApMakePreDraft::kBuildSheet);
    // The user's own hatch style, in the process's library until the end.
    p.hatchLibrary.Add(*new GrUserHatchStyleLibDefinition(nullptr, "/styles/user.lhs"), false,
                       WsStyleId::wsLocalStyle);
    p.Command(20033);
    EXPECT_TRUE(p.Ended());
    // The sheet took a copy of the library: its own definitions.
    ASSERT_EQ(sheet.definitions.Count(), 1u);
    // A different pointer with the same path and id shows a real copy: the sheet's definitions
    // must not depend on the library of a process that has ended.
    EXPECT_NE(sheet.definitions[0], p.hatchLibrary[0]);
    auto* copied = dynamic_cast<GrUserHatchStyleLibDefinition*>(sheet.definitions[0]);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetPath(), "/styles/user.lhs");
    EXPECT_EQ(copied->GetId(), p.hatchLibrary[0]->GetId());
    // Front, its section, top.
    ASSERT_EQ(sheet.views.size(), 3u);
    EXPECT_EQ(sheet.views[0].number, 1);
    // A section's view is created under the name of the view it was cut from; the section's own
    // letter is not part of it at this point.
    EXPECT_EQ(sheet.views[0].name, sheet.views[1].name);
    EXPECT_EQ(sheet.calls.back(), "Close");
    // Counted from the end, so the number of `Update` calls made before it does not matter.
    EXPECT_EQ(sheet.calls[sheet.calls.size() - 3], "Arrange 10 10");
    EXPECT_EQ(sheet.window.posted, std::vector<unsigned>{20026});
    EXPECT_EQ(p.sheetWindow, &sheet.window);
}

// The sketch is opened by answer 130 but nothing is drawn in it. The accept then has no line to
// take: it beeps once, shows the dialog again, and answer 2 leaves the process in state 0.
TEST(PreDraftProcess, AcceptWithoutACutLineBeepsAndShowsTheDialogAgain) {
    Shown shown;
    FakeSketch sketch;
    int dialogs = 0;
    ApMakePreDraft::Host host;
    host.options = [&](D3Window*, DraftParameters* params) {
        params->active = params->SelectView(1);
        return ++dialogs == 1 ? 130 : 2;
    };
    host.startCutLine = [](D3Window*, DraftViewParameters*) { return true; };
    host.sketch = [&]() -> DraftSketch* { return &sketch; };
    ApMakePreDraft p(nullptr, 0, host);
    p.manager = &shown.manager;
    // The beep log is shared by the whole program, so it is emptied first to count the beeps of
    // this run alone.
    plat::MessageBeepLog().clear();
    p.Start();
    p.Command(11365);
    p.Command(20033);
    EXPECT_EQ(plat::MessageBeepLog().size(), 1u);
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(p.State(), 0);
    // Stop without flag 0x0040 does nothing.
    p.Stop();
    EXPECT_FALSE(p.stopped);
}

// Three views are chosen: view 1 plain, view 3 with two sections, and view 5 exploded with one
// section. The blocks below share these parameters but have their own progress and sheet.
TEST(PreDraftProgress, StepsSectionsExplodedAndCancel) {
    Shown shown(2);
    D3Window& window = shown.window;
    DraftParameters params;
    params.SelectView(1);
    DraftViewParameters* top = params.SelectView(3);
    DraftViewParameters* left = params.SelectView(5);
    Cut(top, "А");
    Cut(top, "Б");
    Cut(left, "В");
    left->flags |= DraftViewParameters::kExploded;
    {
        RecordingProgress progress;
        PArray<FlatProjector> projectors(0, 1, true);
        FlatProjectorRun run(&params, &projectors, &window, progress);
        EXPECT_TRUE(run.Paint());
        // A second paint must not start the run again.
        EXPECT_FALSE(run.Paint());
        // A queued start arriving while the run pumps makes nothing more.
        progress.reenter = [&] { EXPECT_FALSE(run.RunProjection()); };
        EXPECT_TRUE(run.RunProjection());
        // The gauge moves by 100 / 3 = 33 in whole numbers for three views, so it ends at 99 and
        // not at 100. Sections do not add steps of their own.
        EXPECT_EQ(run.step, 33);
        EXPECT_EQ(progress.gauge, (std::vector<int>{33, 66, 99}));
        // View 1 gives one projector and view 3 gives three, itself and its two sections. View 5
        // gives one, because the section of an exploded view is left out.
        EXPECT_EQ(projectors.Count(), 1u + 3u + 1u);
        ASSERT_EQ(progress.captions.size(), 3u);
        // String 105 of the plug-in, in the system's code page as the names are.
        EXPECT_EQ(progress.captions[0].rfind(plat::Utf8ToCodePage("Вид:  1 - "), 0), 0u);
        EXPECT_EQ(FlatProjectorRun::CountCaption(3), "Количество видов: 3");
    }
    {
        RecordingProgress progress;
        // The first pump asks to cancel, so the run must stop before a sheet is made, and `built`
        // stays null.
        progress.cancelAt = 1;
        RecordingSheet sheet;
        PrWindow* w = nullptr;
        GrSheetEditor* built = nullptr;
        BuildDrawingSheet(&window, &params, nullptr, progress, MakeRecordingSheet, &sheet, &w, &built);
        EXPECT_EQ(built, nullptr);
        EXPECT_TRUE(sheet.views.empty());
    }
    {
        // The sheet refuses views beyond its limit.
        RecordingProgress progress;
        RecordingSheet sheet;
        // Five projectors are ready but the sheet takes two views. Reaching the limit ends the
        // adding of views, not the sheet: it is still returned, arranged and closed.
        sheet.limit = 2;
        sheet.cutLines = true;
        PrWindow* w = nullptr;
        GrSheetEditor* built = nullptr;
        BuildDrawingSheet(&window, &params, nullptr, progress, MakeRecordingSheet, &sheet, &w, &built);
        EXPECT_EQ(built, &sheet);
        EXPECT_EQ(sheet.views.size(), 2u);
        // The whole log is compared, so the change bracket must enclose all the work, and the undo
        // is cleared after the arranging and before the closing.
        EXPECT_EQ(sheet.calls, (std::vector<std::string>{"Open", "Update 10 9", "Update 10 10",
                                                         "Arrange 10 10", "ClearUndo", "Close"}));
    }
}

// Two separate reasons for making nothing are tried in turn: no view chosen, and then a chosen
// view with a window that has no model.
TEST(PreDraftProgress, NoSolidOrNoViewMakesNoSheet) {
    DraftParameters params;
    D3Window empty(nullptr);
    RecordingProgress progress;
    RecordingSheet sheet;
    PrWindow* w = nullptr;
    GrSheetEditor* built = nullptr;
    BuildDrawingSheet(&empty, &params, nullptr, progress, MakeRecordingSheet, &sheet, &w, &built);
    EXPECT_EQ(built, nullptr);
    // With a view chosen, the missing model is the one obstacle left, and `noSolid` tells the
    // caller so.
    params.SelectView(1);
    PArray<FlatProjector> projectors(0, 1, true);
    FlatProjectorRun run(&params, &projectors, &empty, progress);
    EXPECT_FALSE(run.RunProjection());
    EXPECT_TRUE(run.noSolid);
    BuildDrawingSheet(&empty, &params, nullptr, progress, MakeRecordingSheet, &sheet, &w, &built);
    EXPECT_EQ(built, nullptr);
    EXPECT_TRUE(sheet.views.empty());
}

TEST(PreDraftNames, FirstFreeCapital) {
    std::string out;
    EXPECT_TRUE(GetNewNameFromUserMenu({}, out, 40));
    EXPECT_EQ(out, "\xC0");
    EXPECT_TRUE(GetNewNameFromUserMenu({"\xC0", "\xC1"}, out, 40));
    EXPECT_EQ(out, "\xC2");
    // A length limit of 0 leaves no room for even a one-letter name, so the call fails although
    // all letters are free.
    EXPECT_FALSE(GetNewNameFromUserMenu({}, out, 0));
    std::vector<std::string> all;
    // All 32 capitals from 0xC0 to 0xDF are marked as taken; the search has to fail then instead
    // of going on to two letters or other characters.
    for (int c = 0xC0; c <= 0xDF; ++c) all.push_back(std::string(1, char(c)));
    EXPECT_FALSE(GetNewNameFromUserMenu(all, out, 40));
}

}  // namespace process_test
