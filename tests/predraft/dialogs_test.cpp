// The plug-in's dialogs run headless, driven by messages: the resources of
// its module, the drawing options dialog and the progress dialog of the
// projection run.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/resources/codepage.h"
#include "platform/ui/buttons.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress.h"
#include "predraft/make_predraft.h"
#include "predraft/options_dialog.h"
#include "predraft/progress_dialog.h"
#include "predraft/resources.h"
#include "tests/predraft/predraft_fixture.h"
#include "tests/support/temp_dir.h"

namespace dialogs_test {
namespace {

using namespace plat;
using namespace predraft_test;
using suite::Model3D;
using suite::Primitive;

namespace {

// Models of one solid (a part) and of three (an assembly), written once.
class Models {
public:
    // The static local is built on the first call, so the STEP files are written and read back
    // then and not again. The models live until the program exits, which lets each test's window
    // take a raw pointer to them.
    static Models& Get() {
        static Models models;
        return models;
    }
    std::unique_ptr<Model3D> part, assembly;

private:
    // dir_ is declared last, yet it is ready here: all members are constructed before the
    // constructor body runs, and Make needs the directory.
    Models() {
        part = Make(1);
        assembly = Make(3);
    }
    // Writes boxes 30 apart, so three solids start at 0, 30 and 60. The count goes into the file
    // name, which keeps model1.step and model3.step apart in the shared directory.
    std::unique_ptr<Model3D> Make(int solids) {
        std::vector<Primitive> list;
        for (int i = 0; i < solids; ++i) {
            Primitive p;
            p.kind = Primitive::Box;
            p.a = 20, p.b = 10, p.c = 8, p.at = {i * 30.0, 0, 0};
            list.push_back(p);
        }
        const std::string path = dir_.file("model" + std::to_string(solids) + ".step");
        // EXPECT rather than ASSERT, because this function returns a value. A failed write is
        // reported against whichever test happens to call Get first.
        EXPECT_TRUE(Model3D::WriteStep(path, list));
        return Model3D::ReadStep(path);
    }
    z5test::TempDir dir_;
};

// A cut of the view named by its cut line; no hatch, or the given one.
SectionParameters* AddCut(DraftViewParameters* view, const char* name, const GrHatchNumbData* hatch = nullptr,
                          unsigned colour = 0x00FF00) {
    // With a null hatch the section is filled with the colour instead. The section is handed to
    // the view, and the returned pointer only lets a test look at it or change it.
    auto* s = new SectionParameters(hatch, colour);
    PlainView plane;
    s->SetCutLine(NewCut(&plane, {{-30, 0}, {30, 0}}, name));
    view->AddSectionItem(s);
    return s;
}

std::string Text(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
// Goes straight to the dialog, past the control itself. So it also works for a disabled button,
// and it leaves the control's own state as it was: a check box must be set separately, a list
// selected first.
void Command(HWND dialog, int id, unsigned code = BN_CLICKED) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(unsigned(id), code), LPARAM(GetDlgItem(dialog, id)));
}
// A click on a button of an automatic kind: its state steps, then its parent hears.
void Click(HWND dialog, int id) {
    SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}
// An arrow of an up-down: the upper half steps up.
void Arrow(HWND dialog, int id, bool up) {
    RECT r;
    GetClientRect(GetDlgItem(dialog, id), &r);
    // Client coordinates start at 0, so y = 1 lies in the upper half and bottom - 1 in the lower
    // one.
    SendMessage(GetDlgItem(dialog, id), WM_LBUTTONDOWN, 0, MAKELPARAM(1, up ? 1 : r.bottom - 1));
}

// The options dialog made modeless over a window's model, for a test to drive.
class OptionsDialogTest : public ::testing::Test {
protected:
    // The dialog shows what params holds when it is created, so a test fills params before this
    // call. A failed ASSERT here only leaves Open, not the calling test.
    void Open(bool assembly) {
        window = std::make_unique<D3Window>(assembly ? Models::Get().assembly.get() : Models::Get().part.get());
        dialog = std::make_unique<DraftOptionsDialog>(window.get(), &params, &library, assembly);
        ASSERT_TRUE(dialog->Create());
        hwnd = dialog->HWindow;
        // Lets messages posted during creation arrive before the test looks at any control.
        PumpWaitingMessages();
    }
    void TearDown() override {
        // Tests that end with an accepted IDOK have already closed the window, hence the check on
        // HWindow. The dialog object goes before the window, params and library it was given
        // pointers to.
        if (dialog && dialog->HWindow) dialog->Destroy();
        dialog.reset();
    }
    // Selects a tree item as the user does: the tree tells the dialog.
    void SelectItem(int item) {
        // SelectNode alone does not inform the dialog; CheckSelectionNotify needs the old index to
        // see that the selection moved. Items count from 0 and projections from 1, so
        // SelectItem(3) selects projection 4.
        const int previous = dialog->viewsTree->GetSelectIndex();
        dialog->viewsTree->SelectNode(item);
        dialog->viewsTree->CheckSelectionNotify(previous);
        PumpWaitingMessages();
    }
    // Projection numbers in the order of the chosen list, which need not be the order of the tree.
    std::vector<int> Chosen() const {
        std::vector<int> out;
        for (DraftViewParameters* v : params.chosen) out.push_back(v->projection);
        return out;
    }

    // Declared first, so it is destroyed last and outlives the dialog that edits it.
    DraftParameters params;
    WsStyleDefinitionContainer library{"hatch user style library", "", true};
    std::unique_ptr<D3Window> window;
    std::unique_ptr<DraftOptionsDialog> dialog;
    // A copy of the handle, kept so that IsWindow(hwnd) can still be asked after the dialog has
    // closed.
    HWND hwnd = nullptr;
};

// Runs `script` on the first dialog that shows while a modal loop runs.
void WhenDialogShows(std::function<void(HWND)> script) {
    // The timer procedure is a plain function and cannot capture, so the script travels through
    // this static. Only one script can wait at a time; a second call replaces the first.
    static std::function<void(HWND)> pending;
    pending = std::move(script);
    // A timer without a window is delivered by whatever message loop is running, here the modal
    // loop of the dialog. It keeps ticking until a dialog is found, so the script may be armed
    // before the dialog exists.
    SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t id, uint32_t) {
        HWND found = nullptr;
        EnumWindows(
            [](HWND h, LPARAM l) {
                char name[16];
                // #32770 is the system's window class for dialogs. A dialog that is created but
                // not yet shown is passed over and found on a later tick.
                if (GetClassName(h, name, sizeof name) > 0 && std::strcmp(name, "#32770") == 0 &&
                    IsWindowVisible(h)) {
                    *reinterpret_cast<HWND*>(l) = h;
                    // Returning false ends the enumeration at the first match.
                    return false;
                }
                return true;
            },
            LPARAM(&found));
        if (!found) return;
        // Stopped before the script runs, since the script may pump messages and the timer would
        // then fire again in the middle of it.
        KillTimer(nullptr, id);
        // The script is moved out first, so that it can itself arm another one. The static is then
        // cleared, because a moved-from std::function has no defined content.
        auto run = std::move(pending);
        pending = nullptr;
        if (run) run(found);
    });
}

} // namespace

TEST(PreDraftResources, ModuleDialogsStringAndScales) {
    TModule* module = predraft::PreDraftModule();
    EXPECT_STREQ(module->GetName(), "PreDraftDLL");
    struct Case {
        unsigned id;
        int cx, cy;
    } cases[] = {{12001, 375, 175}, {12002, 294, 175}, {12003, 245, 42}};
    for (const Case& c : cases) {
        std::span<const uint8_t> t = LoadResourceData(module->GetInstance(), RT_DIALOG, c.id);
        // The reads below reach byte 17. The size starts at 4 + 4 + 2 + 2 + 2 = 14 and is stored
        // low byte first: 375 is 0x77 followed by 0x01, or 119 + 256.
        ASSERT_GE(t.size(), 18u) << c.id;
        // style, extended style, item count, x, y, then the size.
        EXPECT_EQ(t[14] | t[15] << 8, c.cx) << c.id;
        EXPECT_EQ(t[16] | t[17] << 8, c.cy) << c.id;
    }
    // The resource text is in the code page while this source is UTF-8, so the literal is
    // converted before comparing.
    EXPECT_EQ(predraft::PreDraftString(105), Utf8ToCodePage("Вид: "));
    std::span<const uint8_t> list = LoadResourceData(module->GetInstance(), RT_RCDATA, 116);
    std::vector<std::string> scales;
    // The list is a run of zero-terminated strings closed by an empty one. Each step skips the
    // text and its zero, 6 bytes for "0.001".
    for (const char* p = reinterpret_cast<const char*>(list.data()); *p; p += std::strlen(p) + 1)
        scales.push_back(p);
    EXPECT_EQ(scales, (std::vector<std::string>{"0.001", "0.01", "0.1", "0.2", "0.25", "0.4", "0.5", "1", "2",
                                                "2.5", "4", "5", "10", "50", "100"}));
}

// Every check box and radio button of both forms shows its whole text
// beside its box.
TEST_F(OptionsDialogTest, TextsOfTheButtonsFitTheirControls) {
    for (bool assembly : {false, true}) {
        SCOPED_TRACE(assembly ? "assembly" : "part");
        Open(assembly);
        // The text has to be measured in the dialog's own font; a fresh device context would use
        // its default one.
        HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
        for (int id : {105, 106, 107, 108, 109, 117, 131, 132}) {
            HWND control = GetDlgItem(hwnd, id);
            // The two forms do not hold the same controls, so an id the current form lacks is
            // skipped.
            if (!control) continue;
            std::string text = WindowText(control);
            // The ampersand marks the access key and is not drawn, so it must not count towards
            // the width.
            if (size_t amp = text.find('&'); amp != std::string::npos) text.erase(amp, 1);
            HDC dc = GetDC(control);
            HGDIOBJ old = SelectObject(dc, font);
            SIZE size{};
            GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
            // The old font goes back before the context is released, as GDI expects.
            SelectObject(dc, old);
            ReleaseDC(control, dc);
            RECT r;
            GetClientRect(control, &r);
            // 16 pixels are set aside for the box, so a text 80 wide needs a client width of at
            // least 96. The client rectangle starts at 0, which makes r.right its width.
            EXPECT_LE(size.cx + 16, r.right) << CodePageToUtf8(text);
        }
        // Closed here because the next Open replaces the window first, while an old dialog would
        // still point to it.
        dialog->Destroy();
        dialog.reset();
    }
}

TEST_F(OptionsDialogTest, ItemsPerProjectionCheckedWhenChosenAndTheScaleList) {
    params.SelectView(3)->scale = 0.5f;
    params.SelectView(1)->scale = 2.5f;
    // Projection 3 sits at tree index 2, which is the index expected below. Making it active
    // matters, since projection 1 is chosen too.
    params.active = params.FindView(3);
    Open(false);
    std::vector<std::string> names;
    Model3D::ProjectionNames(names);
    // Projection 0 gets no item, so there is one item fewer than projections. An ASSERT, because
    // the loop below indexes the items by this count.
    ASSERT_EQ(dialog->itemCount, Model3D::ProjectionCount() - 1);
    for (int k = 1; k < Model3D::ProjectionCount(); ++k) {
        EXPECT_EQ(dialog->viewNumbers[uint32_t(k - 1)], k);
        EXPECT_EQ(dialog->items[k - 1].Text(), names[size_t(k)]);
        // Chosen projections are ticked whatever the order they were chosen in.
        EXPECT_EQ(dialog->items[k - 1].State(), k == 1 || k == 3 ? 1 : 0) << k;
    }
    // The active view's item is selected and its scale shown in the box.
    EXPECT_EQ(dialog->viewsTree->GetSelectIndex(), 2);
    // Scales as the sheet writes them.
    EXPECT_EQ(Text(hwnd, 103), "1:2");
    ASSERT_EQ(dialog->scaleBox->GetCount(), 15);
    std::vector<std::string> listed;
    for (int i = 0; i < 15; ++i) {
        char item[20];
        dialog->scaleBox->GetString(item, i);
        listed.push_back(item);
    }
    // The entries of resource 116 in the same order, rewritten as ratios: below 1 the scale
    // becomes 1:n with n = 1 / scale, so 0.4 reads 1:2.5; from 1 up it becomes n:1.
    EXPECT_EQ(listed, (std::vector<std::string>{"1:1000", "1:100", "1:10", "1:5", "1:4", "1:2.5", "1:2", "1:1",
                                                "2:1", "2.5:1", "4:1", "5:1", "10:1", "50:1", "100:1"}));
    EXPECT_EQ(dialog->scaleBox->GetTextLimit(), 20u);

    // Typing: only texts within 1e-5 .. 1000 become the scale.
    for (auto [typed, scale] : std::vector<std::pair<const char*, float>>{
             {"5000", 0.5f}, {"0", 0.5f}, {"4", 4.0f}, {"0.00001", 0.00001f}, {"1000", 1000.0f},
             {"1:4", 0.25f}, {"0,2", 0.2f}, {"3:1", 3.0f}, {"1:0", 3.0f}, {"2000:1", 3.0f}, {"1,2,3", 3.0f}}) {
        // The rows build on each other, since a refused text leaves the scale of the row before.
        // "1:0", "2000:1" and "1,2,3" therefore all expect the 3 set by "3:1". The comma counts as
        // a decimal point, so "0,2" gives 0.2.
        dialog->scaleBox->SetWindowText(typed);
        Command(hwnd, 103, CBN_EDITCHANGE);
        EXPECT_FLOAT_EQ(params.FindView(3)->scale, scale) << typed;
    }
    // Choosing from the list.
    dialog->scaleBox->SetSelIndex(9);
    // Selecting by code sends no notification, so it is sent by hand. Index 9 of the list above is
    // "2.5:1", hence 2.5.
    Command(hwnd, 103, CBN_SELENDOK);
    EXPECT_FLOAT_EQ(params.FindView(3)->scale, 2.5f);
    // Another view shows its own scale.
    SelectItem(0);
    EXPECT_EQ(Text(hwnd, 103), "2.5:1");
    // The edit takes the colon and the comma as typed.
    dialog->scaleBox->SetWindowText("");
    // The characters go to the combo box's edit, its child window, one by one. The x is filtered
    // out while the digits, colon and comma stay.
    for (char c : std::string("1:2,5x")) SendMessage(GetWindow(dialog->scaleBox->HWindow, GW_CHILD), WM_CHAR, WPARAM(c), 0);
    EXPECT_EQ(Text(hwnd, 103), "1:2,5");
}

TEST_F(OptionsDialogTest, WhatIsEnabledFollowsTheChosenViews) {
    Open(false);
    EXPECT_FALSE(Enabled(hwnd, IDOK)) << "no view chosen";
    // An unchosen item has no view: the view and section controls are off.
    for (int id : {121, 104, 103, 122, 105, 106, 107, 108, 125, 126, 128, 130, 129, 131, 132, 140})
        EXPECT_FALSE(Enabled(hwnd, id)) << id;

    // Ticking the selected item chooses its projection.
    dialog->items[0].flags = ItCheckListItem::kChecked;
    // Setting the flag on the item informs nobody; this call makes the dialog take over the new
    // tick.
    dialog->viewsTree->ParentChangeStateNotify();
    PumpWaitingMessages();
    EXPECT_EQ(Chosen(), std::vector<int>{1});
    EXPECT_TRUE(Enabled(hwnd, IDOK));
    // Among these are the margin fields 111 and 113 with their arrows 110 and 112, which need at
    // least two views.
    for (int id : {124, 114, 111, 110, 115, 113, 112}) EXPECT_FALSE(Enabled(hwnd, id)) << "one view: " << id;
    for (int id : {121, 103, 105, 108, 125, 128, 130}) EXPECT_TRUE(Enabled(hwnd, id)) << id;
    // Adding a section with 130 needs only a view, while these four act on a selected section.
    for (int id : {129, 131, 132, 140}) EXPECT_FALSE(Enabled(hwnd, id)) << "no section: " << id;

    // This changes the parameters behind the dialog's back, so the controls stay as they were
    // until an event makes the dialog look at them again.
    params.SelectView(2);
    Click(hwnd, 105); // any view-state change enables again
    dialog->viewsTree->ParentChangeStateNotify();
    PumpWaitingMessages();
    for (int id : {124, 114, 111, 110, 115, 113, 112}) EXPECT_TRUE(Enabled(hwnd, id)) << "two views: " << id;

    // The options of the selected view.
    Click(hwnd, 107);
    Click(hwnd, 108);
    EXPECT_EQ(params.FindView(1)->hidden, DraftViewParameters::kHiddenShown);
    // Compared with the whole flags value, so this also shows that no other option bit was set
    // along the way.
    EXPECT_EQ(params.FindView(1)->flags, DraftViewParameters::kTransitionLines);
    // Item 4 is projection 5, which is not chosen, so there is no view whose options could be
    // shown.
    SelectItem(4);
    EXPECT_FALSE(Enabled(hwnd, 121));
    EXPECT_FALSE(Enabled(hwnd, 128));
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 105), 1u) << "mode 0 without a view";
}

TEST_F(OptionsDialogTest, ChooseAllTakesEveryProjectionInItemOrderOrNone) {
    params.SelectView(5);
    Open(false);
    SelectItem(3);
    // CheckDlgButton only sets the state; the command that follows is what the dialog acts on.
    CheckDlgButton(hwnd, 117, BST_CHECKED);
    Command(hwnd, 117);
    // Projection 5 was chosen beforehand and keeps its place at the head. The others are appended
    // in item order, without a second 5.
    EXPECT_EQ(Chosen(), (std::vector<int>{5, 1, 2, 3, 4, 6, 7}));
    EXPECT_EQ(dialog->viewsTree->GetSelectIndex(), 0);
    PumpWaitingMessages();
    for (int i = 0; i < dialog->itemCount; ++i) EXPECT_EQ(dialog->items[i].State(), 1);
    CheckDlgButton(hwnd, 117, BST_UNCHECKED);
    Command(hwnd, 117);
    PumpWaitingMessages();
    EXPECT_TRUE(Chosen().empty());
    EXPECT_FALSE(Enabled(hwnd, IDOK));
}

// "Создать" (also by Return, which presses it while it is disabled) builds
// nothing without a chosen view, and a scale the box does not take is said
// and keeps the dialog open.
TEST_F(OptionsDialogTest, CreateRefusesNoViewAndAScaleTheBoxDoesNotTake) {
    std::vector<std::string> messages;
    // The hook answers in place of a real message box, which would otherwise wait for a user in
    // its own modal loop.
    MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        messages.push_back(r.text);
        return IDOK;
    });
    Open(false);
    // The beep log keeps growing, so the tests compare it with the length taken here and not with
    // a fixed number.
    const size_t beeps = MessageBeepLog().size();
    Command(hwnd, IDOK);
    EXPECT_TRUE(IsWindow(hwnd)) << "closed without a view";
    EXPECT_EQ(MessageBeepLog().size(), beeps + 1);

    dialog->items[0].flags = ItCheckListItem::kChecked;
    dialog->viewsTree->ParentChangeStateNotify();
    PumpWaitingMessages();
    DraftViewParameters* front = params.FindView(1);
    ASSERT_NE(front, nullptr);
    // One text below the range, one that is no number and one above the limit of 1000.
    for (const char* refused : {"0", "abc", "1001"}) {
        SCOPED_TRACE(refused);
        dialog->scaleBox->SetWindowText(refused);
        // No edit notification was sent after setting the text, so it is the command itself that
        // has to read the box and refuse it.
        Command(hwnd, IDOK);
        EXPECT_TRUE(IsWindow(hwnd));
        ASSERT_FALSE(messages.empty());
        messages.clear();
        // The refused text leaves the view at the scale it had from the start.
        EXPECT_FLOAT_EQ(front->scale, 1.0f);
    }
    // A scale in the range closes the dialog.
    dialog->scaleBox->SetWindowText("0.5");
    Command(hwnd, IDOK);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_TRUE(messages.empty());
    // The hook refers to the local messages vector, so it has to be replaced before that goes out
    // of scope.
    SetMessageBoxHook(previous);
}

TEST_F(OptionsDialogTest, MarginsStepWithinTheirRangeAndAnInvalidOneKeepsItsValue) {
    // Two views are chosen so that the margin controls are enabled.
    params.SelectView(1);
    params.SelectView(2);
    params.marginX = 99.5;
    params.marginY = 0.0;
    Open(false);
    EXPECT_EQ(Text(hwnd, 111), "99.5");
    EXPECT_EQ(Text(hwnd, 113), "0");
    // An arrow moves by 1 and stops at the limits: 99.5 up would be 100.5 and becomes 100, and 0
    // down stays 0.
    Arrow(hwnd, 110, true);
    Arrow(hwnd, 112, false);
    EXPECT_DOUBLE_EQ(params.marginX, 100.0);
    EXPECT_DOUBLE_EQ(params.marginY, 0.0);
    EXPECT_EQ(Text(hwnd, 111), "100");
    Arrow(hwnd, 112, true);
    EXPECT_DOUBLE_EQ(params.marginY, 1.0);

    SetWindowText(GetDlgItem(hwnd, 111), "abc");
    SetWindowText(GetDlgItem(hwnd, 113), "25");
    // Unlike a bad scale, a bad margin does not hold the dialog open. The fields are taken one by
    // one, so 25 is stored although its neighbour is refused.
    Command(hwnd, IDOK);
    EXPECT_DOUBLE_EQ(params.marginX, 100.0) << "an invalid margin keeps the old value";
    EXPECT_DOUBLE_EQ(params.marginY, 25.0);
    EXPECT_FALSE(IsWindow(hwnd)) << "Создать closes the dialog";
}

TEST_F(OptionsDialogTest, ExplodedViewListsNoSectionsAndTakesNoNewOnes) {
    DraftViewParameters* view = params.SelectView(1);
    AddCut(view, "А");
    AddCut(view, "Б");
    // Set after both cuts were added. They stay in the view while the list hides them, and come
    // back when the option is cleared at the end of the test.
    view->flags |= DraftViewParameters::kExploded;
    Open(true);
    EXPECT_EQ(GetDlgItem(hwnd, 136), nullptr) << "no hatching in the assembly form";
    // The assembly form has no hatch controls, so the dialog's pointers to them stay null and must
    // be tested before use.
    EXPECT_EQ(dialog->hatchStep, nullptr);
    EXPECT_TRUE(Enabled(hwnd, 109));
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 109), 1u);
    EXPECT_EQ(dialog->sectionsList->GetCount(), 0);
    EXPECT_FALSE(Enabled(hwnd, 130));
    std::vector<std::string> boxes;
    MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& r) {
        boxes.push_back(CodePageToUtf8(r.text));
        return int(IDOK);
    });
    // The button is disabled, but the command still reaches the dialog, which has to refuse by
    // itself and stay open.
    Command(hwnd, 130);
    EXPECT_TRUE(IsWindow(hwnd)) << "an exploded view gets no cut line";
    // Said, with what to do.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("«Разнесенный вид»"), std::string::npos) << boxes[0];
    // "Справка" says what the dialog does.
    Command(hwnd, 9);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("«Создать» строит лист"), std::string::npos) << boxes[1];
    SetMessageBoxHook(previous);

    Click(hwnd, 109);
    EXPECT_EQ(view->flags & DraftViewParameters::kExploded, 0);
    EXPECT_EQ(dialog->sectionsList->GetCount(), 2);
    EXPECT_TRUE(Enabled(hwnd, 130));
}

TEST_F(OptionsDialogTest, AfterANewCutLineTheViewAndItsNewSectionAreSelected) {
    params.SelectView(1);
    DraftViewParameters* view = params.SelectView(3);
    AddCut(view, "А");
    SectionParameters* last = AddCut(view, "Б");
    last->kind = SectionParameters::kSection;
    // This is the state a finished cut line leaves behind: its view is active and the new section
    // is the last in the list. The dialog picks both on opening.
    params.active = view;
    Open(false);
    EXPECT_EQ(dialog->viewsTree->GetSelectIndex(), 2);
    ASSERT_EQ(dialog->sectionsList->GetCount(), 2);
    EXPECT_EQ(dialog->sectionsList->GetSelIndex(), 1);
    EXPECT_EQ(dialog->SelectedSection(), last);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 131), 1u);
    EXPECT_EQ(IsDlgButtonChecked(hwnd, 132), 0u);
    Click(hwnd, 132);
    EXPECT_EQ(last->kind, SectionParameters::kCut);

    // Removes the selected section. From here on the test goes through view->sections and does not
    // touch last, which is no longer part of the view.
    Command(hwnd, 129);
    ASSERT_EQ(view->sections.Count(), 1u);
    EXPECT_EQ(dialog->sectionsList->GetCount(), 1);
    EXPECT_EQ(dialog->SelectedSection(), view->sections[0]);
}

TEST_F(OptionsDialogTest, HatchControlsOfHatchedAndColourFilledSections) {
    DraftViewParameters* view = params.SelectView(1);
    GrHatchNumbData hatch(WsStyleId(0), 3.0f, 45.0f, 0.0f, nullptr, kFreeColor, false);
    SectionParameters* hatched = AddCut(view, "А", &hatch);
    SectionParameters* filled = AddCut(view, "Б", nullptr, 0x0000FF);
    Open(false);
    // The colour-filled section (selected last): step and angle empty and off.
    EXPECT_EQ(dialog->SelectedSection(), filled);
    EXPECT_EQ(Text(hwnd, 136), "");
    EXPECT_EQ(Text(hwnd, 134), "");
    // Step and angle have no meaning for a plain colour, so their fields and arrows are off while
    // 139 and 140 stay usable.
    for (int id : {136, 135, 137, 134, 133, 138}) EXPECT_FALSE(Enabled(hwnd, id)) << id;
    EXPECT_TRUE(Enabled(hwnd, 139));
    EXPECT_TRUE(Enabled(hwnd, 140));

    dialog->sectionsList->SetSelIndex(0);
    // SetSelIndex sends no notification, so the list's change message is sent by hand to make the
    // dialog load the hatched section.
    Command(hwnd, 128, LBN_SELCHANGE);
    EXPECT_EQ(Text(hwnd, 136), "3");
    EXPECT_EQ(Text(hwnd, 134), "45");
    for (int id : {136, 135, 134, 133}) EXPECT_TRUE(Enabled(hwnd, id)) << id;
    // The sample shows a copy with the section's data; the bank's style keeps its own.
    auto* sample = dynamic_cast<GrStyleViewWindow*>(dialog->hatchSample);
    ASSERT_NE(sample, nullptr);
    auto* shown = dynamic_cast<const TaHatchBuilder*>(sample->filler);
    ASSERT_NE(shown, nullptr);
    EXPECT_FLOAT_EQ(shown->initData.step, 3.0f);
    auto* bankStyle = dynamic_cast<TaHatchBuilder*>(HBank::HatchStyles()->GetStyle(WsStyleId(0)));
    ASSERT_NE(bankStyle, nullptr);
    // Both pointers are compared as WsStyle, so different addresses mean that the sample does not
    // draw with the bank's own object.
    EXPECT_NE(bankStyle, static_cast<const WsStyle*>(shown));

    // Arrows and typing change the hatch within the ranges.
    Arrow(hwnd, 135, true);
    // One arrow click is one unit: the step goes from 3 to 4 here and the angle from 45 to 44
    // below.
    EXPECT_FLOAT_EQ(hatched->hatch->data.step, 4.0f);
    Arrow(hwnd, 133, false);
    EXPECT_FLOAT_EQ(hatched->hatch->data.angle, 44.0f);
    // The rows build on each other. 150 is refused and leaves the 4 set by the arrow, 0.5 is
    // taken, and 0.001 is refused again. -360 is the last angle accepted on that side. Both values
    // are checked each time, so neither field may disturb the other.
    struct Typed {
        int edit;
        const char* text;
        float step, angle;
    } typed[] = {{136, "150", 4.0f, 44.0f},  {136, "0.5", 0.5f, 44.0f}, {136, "0.001", 0.5f, 44.0f},
                 {134, "-360", 0.5f, -360.0f}, {134, "-361", 0.5f, -360.0f}, {134, "x", 0.5f, -360.0f}};
    for (const Typed& t : typed) {
        SetWindowText(GetDlgItem(hwnd, t.edit), t.text);
        Command(hwnd, t.edit, EN_CHANGE);
        EXPECT_FLOAT_EQ(hatched->hatch->data.step, t.step) << t.text;
        EXPECT_FLOAT_EQ(hatched->hatch->data.angle, t.angle) << t.text;
    }
}

TEST_F(OptionsDialogTest, StyleButtonTakesTheChosenHatchOrBeeps) {
    DraftViewParameters* view = params.SelectView(1);
    SectionParameters* section = AddCut(view, "А", nullptr, 0x00FF00);
    Open(false);
    // The current hatch is shared by the whole program and the hook writes to it, so a copy is
    // kept and put back at the end for the other tests.
    const CurrentHatch saved = CurrentHatchParameters();
    int asked = 0;
    HatchStyleDialogHook previous = SetHatchStyleDialogHook([&](TWindow*, CurrentHatch& current) {
        ++asked;
        current.id = WsStyleId(1);
        current.data.step = 5.0f;
        current.data.angle = 30.0f;
        // 1 means confirmed and is given to the first call only; any later call reports the dialog
        // as not confirmed.
        return asked == 1 ? 1 : 2;
    });
    const size_t beeps = MessageBeepLog().size();
    Command(hwnd, 140);
    // The section began with a colour only; confirming a style gives it a hatch object.
    ASSERT_NE(section->hatch, nullptr);
    EXPECT_EQ(section->hatch->id, WsStyleId(1));
    EXPECT_FLOAT_EQ(section->hatch->data.step, 5.0f);
    EXPECT_EQ(Text(hwnd, 136), "5");
    EXPECT_EQ(MessageBeepLog().size(), beeps);
    Command(hwnd, 140); // not confirmed
    EXPECT_EQ(MessageBeepLog().size(), beeps + 1);

    // Without a section the style button beeps and asks nothing.
    SelectItem(3);
    Command(hwnd, 140);
    // Still 2: the last command did not open the style dialog.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(MessageBeepLog().size(), beeps + 2);
    EXPECT_EQ(MessageBeepLog().back(), UINT(-1));
    SetHatchStyleDialogHook(previous);
    CurrentHatchParameters() = saved;
}

TEST(PreDraftOptions, ModalResultsReachTheProcess) {
    // "&Добавить" on the selected view: the dialog ends with 130, the view active.
    DraftParameters params;
    DraftViewParameters* view = params.SelectView(2);
    D3Window window(Models::Get().part.get());
    // Armed before the call below, because that call does not return until the dialog has ended.
    WhenDialogShows([](HWND dialog) {
        auto* d = dynamic_cast<DraftOptionsDialog*>(TWindow::GetWindowPtr(dialog));
        ASSERT_NE(d, nullptr);
        // Index 1 is projection 2, the chosen view.
        d->viewsTree->SelectNode(1);
        Command(dialog, 130);
    });
    EXPECT_EQ(ExecuteDraftOptionsDialog(&window, &params, nullptr), 130);
    EXPECT_EQ(params.active, view);

    // The process shows the dialog itself when its host gives none.
    PrManager manager;
    manager.windows.push_back(&window);
    manager.current = 0;
    ApMakePreDraft process(nullptr, 0, {});
    process.manager = &manager;
    process.parameters->SelectView(1);
    // Drops whatever the first half of the test posted to the shared window, so the comparison
    // below sees only what Start posts.
    window.posted.clear();
    WhenDialogShows([](HWND dialog) { Command(dialog, IDOK); });
    process.Start();
    // Exactly one message: accepting the options asks for the sheet by post, and the build flag is
    // already set when Start returns.
    EXPECT_EQ(window.posted, std::vector<unsigned>{ApMakePreDraft::kCreate});
    EXPECT_TRUE(process.stateBits & ApMakePreDraft::kBuildSheet);
}

// ---- The progress dialog ----------------------------------------------------------

namespace {

// The progress dialog recording what it shows after each view.
class WatchedProgress : public MakeFlatProjectorDlg {
public:
    // TWindow is a virtual base, so the most derived class has to initialise it and choose the
    // module the dialog resource comes from.
    WatchedProgress() : TWindow(nullptr, nullptr, predraft::PreDraftModule()) {}
    // The base call comes first so that the control already holds the new value when it is read.
    // The vector named gauge hides the control of the same name, hence the qualified access.
    // afterView runs last and can rely on this view being recorded.
    void SetGauge(int value) override {
        MakeFlatProjectorDlg::SetGauge(value);
        gauge.push_back(MakeFlatProjectorDlg::gauge->GetValue());
        captions.push_back(WindowText(viewCaption->HWindow));
        count = WindowText(countCaption->HWindow);
        if (afterView) afterView(*this);
    }
    std::vector<int> gauge;
    std::vector<std::string> captions;
    std::string count;
    std::function<void(WatchedProgress&)> afterView;
};

struct ThreeViews {
    ThreeViews() {
        params.SelectView(1);
        // The middle view alone has sections, so the number of projectors tells how far a run has
        // come: 1, then 4, then 5.
        DraftViewParameters* top = params.SelectView(3);
        AddCut(top, "А");
        AddCut(top, "Б");
        params.SelectView(5);
    }
    DraftParameters params;
    // The last argument makes the array own its projectors.
    PArray<FlatProjector> projectors{0, 1, true};
};

} // namespace

TEST(PreDraftProgress, ThreeViewsStepTheGaugeAndNameEachView) {
    ThreeViews v;
    D3Window window(Models::Get().part.get());
    WatchedProgress progress;
    EXPECT_TRUE(ExecuteMakeFlatProjectorDlg(&v.params, &v.projectors, &window, progress));
    // The step is 100 / 3 cut to 33 and then added up, so a full run of three ends at 99 and not
    // at 100.
    EXPECT_EQ(progress.gauge, (std::vector<int>{33, 66, 99}));
    std::vector<std::string> names;
    Model3D::ProjectionNames(names);
    ASSERT_EQ(progress.captions.size(), 3u);
    // The 2 is the position in the run, while the name belongs to projection 3, the second one
    // chosen.
    EXPECT_EQ(progress.captions[1], Utf8ToCodePage("Вид: ") + " 2 - " + names[3]);
    EXPECT_EQ(progress.count, Utf8ToCodePage("Количество видов:") + " 3");
    EXPECT_EQ(v.projectors.Count(), 1u + 3u + 1u) << "a view with two sections makes three projectors";
}

TEST(PreDraftProgress, CancelStopsAfterTheCurrentViewAndARepeatedStartMakesNothing) {
    ThreeViews v;
    D3Window window(Models::Get().part.get());
    WatchedProgress progress;
    progress.afterView = [](WatchedProgress& p) {
        // Paints and a queued start while the run pumps change nothing.
        p.Invalidate();
        UpdateWindow(p.HWindow);
        PostMessage(p.HWindow, MsgRunFlatProject(), 0, 0);
        // Posted after the second view, the command is handled when the run next pumps messages,
        // before the third view starts.
        if (p.gauge.size() == 2) PostMessage(p.HWindow, WM_COMMAND, MakeFlatProjectorDlg::kCancel, 0);
    };
    EXPECT_FALSE(ExecuteMakeFlatProjectorDlg(&v.params, &v.projectors, &window, progress));
    EXPECT_EQ(progress.gauge, (std::vector<int>{33, 66}));
    // The projectors already made stay in the array: one for the first view and three for the
    // second.
    EXPECT_EQ(v.projectors.Count(), 1u + 3u);
}

TEST(PreDraftProgress, ACancelledRunOrAWindowClosedMidRunBuildsNoSheet) {
    struct Case {
        const char* what;
        std::function<void(WatchedProgress&)> close;
    } cases[] = {
        {"cancelled", [](WatchedProgress& p) { PostMessage(p.HWindow, WM_COMMAND, IDCANCEL, 0); }},
        {"the dialog closed", [](WatchedProgress& p) { PostMessage(p.HWindow, WM_CLOSE, 0, 0); }},
        {"the dialog destroyed", [](WatchedProgress& p) { DestroyWindow(p.HWindow); }},
    };
    D3Window window(Models::Get().part.get());
    for (const Case& c : cases) {
        // Fresh for each case, because a run fills the projector array.
        ThreeViews v;
        WatchedProgress progress;
        progress.afterView = [&](WatchedProgress& p) {
            if (p.gauge.size() == 2) c.close(p);
        };
        int made = 0;
        PrWindow* sheetWindow = nullptr;
        GrSheetEditor* sheet = nullptr;
        BuildDrawingSheet(
            &window, &v.params, nullptr, progress,
            [](void* context) -> GrSheetEditor* {
                // The sheet factory counts its calls through the context pointer. A count of 0
                // shows that the build stopped before asking for a sheet.
                ++*static_cast<int*>(context);
                return nullptr;
            },
            &made, &sheetWindow, &sheet);
        EXPECT_EQ(made, 0) << c.what;
        EXPECT_EQ(progress.gauge, (std::vector<int>{33, 66})) << c.what;
        EXPECT_EQ(sheet, nullptr) << c.what;
    }
}

// A window without a model ends the run before its first view, with the same false result as a
// cancelled one.
TEST(PreDraftProgress, NoSolidClosesAsCancelled) {
    ThreeViews v;
    D3Window window(nullptr);
    WatchedProgress progress;
    EXPECT_FALSE(ExecuteMakeFlatProjectorDlg(&v.params, &v.projectors, &window, progress));
    EXPECT_TRUE(progress.gauge.empty());
    EXPECT_EQ(v.projectors.Count(), 0u);
}

}  // namespace
}  // namespace dialogs_test
