// The dialog base, the settings dialog and the edit with an up-down control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/dialogs.h"
#include "gui/edit_helpers.h"
#include "gui/tree_window.h"
#include "platform/ui/message_box.h"
#include "platform/ui/updown.h"
#include "tests/support/own_config_file.h"

namespace dialogs_test {

using namespace plat;

namespace {

// Tests a modal dialog with an up-down edit and the settings dialog, both run for real and driven
// by messages they post to themselves during setup. The main window logs two kinds of notices
// here, and the log is emptied before each test. Settings pages are made by a factory and share
// one data record that counts how often they are applied or freed. From those counts and the log
// the tests tell what OK and Cancel did.
std::vector<std::pair<UINT, WPARAM>> g_main;

LRESULT MainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    // lParam is dropped, so these tests compare only the kind of notice and its wParam.
    if (m == 0x601 || m == 0x608) g_main.push_back({m, w});
    return DefWindowProc(h, m, w, l);
}

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.className = "DialogsTestMain";
        wc.proc = MainProc;
        RegisterClass(wc);
        main_ = CreateWindowEx(0, "DialogsTestMain", "", WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, nullptr,
                               nullptr);
        // Directs the notices to this window; the log is emptied afterwards, so nothing from its
        // creation is counted.
        SetAppMainWindow(main_);
        g_main.clear();
    }
    void TearDown() override { DestroyWindow(main_); }
    HWND main_ = nullptr;
    z5test::OwnConfigFile configFile; // what the settings dialog saves
};

HINSTANCE TestModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("dialogstest", reinterpret_cast<const void*>(&TestModule));
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP;
        d.cx = 120;
        d.cy = 60;
        d.caption = "Страница";
        // One template serves two uses: the spin dialog works on controls 10 and 11, and the
        // settings page takes it as it is.
        d.items = {{"EDIT", "", 10, WS_VISIBLE, 4, 4, 40, 12},
                   {kUpDownClass, "", 11, WS_VISIBLE | UDS_SETBUDDYINT, 44, 4, 10, 12},
                   {"BUTTON", "OK", IDOK, WS_VISIBLE, 4, 40, 40, 14}};
        AddDialog(h, 400u, d);
        return h;
    }();
    return m;
}

// Steps its spin control with the clicks it was given, then presses OK.
class SpinDialog : public SiDialog {
public:
    // The edit starts at 2 and runs from 1 to 3, as the cases of the test show.
    SpinDialog(TModule* module, std::vector<bool> clicks)
        : TWindow(nullptr, nullptr, module), SiDialog(nullptr, 400u, module, false),
          edit(new ItUpDownEdit(this, 10, 11, 0, 1, 3, 2, module)), clicks_(std::move(clicks)) {}
    void SetupWindow() override {
        SiDialog::SetupWindow();
        Show(SW_SHOW);
        UpdateWindow(edit->HWindow); // the range and position arrive with the first paint
        // Clicks near the top of the control step up, those at 20 step down. They are posted in
        // order, ahead of OK, so all of them are handled before the dialog closes.
        for (bool up : clicks_)
            PostMessage(edit->UpDown()->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, up ? 1 : 20));
        PostMessage(HWindow, WM_COMMAND, IDOK, 0);
    }
    bool CanClose() override {
        // Last chance to read the text while the edit window still exists. The test expects one
        // entry, so closing must ask only once.
        texts.push_back(WindowText(edit->HWindow));
        return SiDialog::CanClose();
    }
    ItUpDownEdit* edit;
    std::vector<std::string> texts;

private:
    std::vector<bool> clicks_;
};

TEST_F(DialogsTest, UpDownEditStepsWithinItsRange) {
    TModule module(TestModule());
    struct Case {
        std::vector<bool> clicks;
        const char* text;
    } cases[] = {{{}, "2"},
                 {{true}, "3"},
                 {{true, true, true}, "3"},
                 {{false, false, false}, "1"},
                 {{false, true}, "2"}};
    // Steps beyond an end are lost: three ups go 2, 3, 3, 3, while down and up go 2, 1, 2.
    for (const Case& c : cases) {
        SpinDialog dialog(&module, c.clicks);
        EXPECT_EQ(dialog.Execute(), IDOK);
        ASSERT_EQ(dialog.texts.size(), 1u);
        EXPECT_EQ(dialog.texts[0], c.text);
    }
}

TEST_F(DialogsTest, ModalDialogTellsTheMainWindowAndRemembersItsPlace) {
    TModule module(TestModule());
    {
        SpinDialog dialog(&module, {});
        EXPECT_EQ(dialog.Execute(), IDOK);
    }
    EXPECT_EQ(g_main, (std::vector<std::pair<UINT, WPARAM>>{{0x608, 0}, {0x608, 1}}));
    TPoint remembered = SiDialog::GetStartPosition(400u);
    EXPECT_NE(remembered.x, 0x7FFFFFFF);
    // Here x is the invalid coordinate. Rejecting the point must leave the stored place as it was,
    // not clear it.
    TPoint none(0x7FFFFFFF, 5);
    SiDialog::SetStartPosition(400u, none);
    EXPECT_EQ(SiDialog::GetStartPosition(400u), remembered);
}

// A page whose data record counts how it ends.
struct PageData {
    int applied = 0, freed = 0;
};
// Every page gets the address of this one record. It is not on the heap, so FreeData only counts,
// and a test must reset it before it reads the counts.
PageData g_data;

class Page : public SyDialog {
public:
    Page() : TWindow(nullptr, nullptr, Module()), SyDialog(400u, Module(), false) {}
    bool ApplyData(void*, unsigned int& wParam, long& lParam) override {
        ++g_data.applied;
        // This is the wParam the test later expects in the 0x601 notice.
        wParam = 0;
        lParam = 0;
        return true;
    }
    void FreeData(void*) override { ++g_data.freed; }
    static TModule* Module() {
        static TModule module(TestModule());
        return &module;
    }
    static SyDialog* Make(void*& data) {
        data = &g_data;
        // The page passes to the caller, and the record goes out through the reference.
        return new Page;
    }
};

// Shows the first page, then ends with the given button.
class Settings : public SySetupDialog {
public:
    Settings(SySetupSet& set, int button)
        : TWindow(nullptr), SySetupDialog(set, nullptr, false), button_(button) {}
    void SetupWindow() override {
        SySetupDialog::SetupWindow();
        // Selects the first node once the tree is built; if it stands for a page, the page is made
        // here, before the button arrives.
        Tree()->SelectNode(0);
        PostMessage(HWindow, WM_COMMAND, WPARAM(button_), 0);
    }

private:
    int button_;
};

TEST_F(DialogsTest, SettingsDialogAppliesOnOkAndDropsOnCancel) {
    SySetupSet set("Настройка");
    SySetupEntry group(set, nullptr, "Группа", nullptr);
    SySetupEntry page(set, &Page::Make, "Страница", "Группа");
    SySetupEntry lost(set, &Page::Make, "Потерянная", "Нет такой группы");
    // The third entry names a group that does not exist and is left out of the set.
    ASSERT_EQ(set.entries.size(), 2u);
    EXPECT_EQ(page.flags & 0x3F, 2);
    EXPECT_TRUE(group.flags & 0x40);

    g_data = {};
    // The dialog opens on entry 1, which builds the page, and setup then moves to the group at 0.
    // OK therefore has to apply a page that is no longer the one shown.
    set.selection = 1;
    {
        Settings dialog(set, IDOK);
        EXPECT_EQ(dialog.Execute(), IDOK);
    }
    EXPECT_EQ(g_data.applied, 1);
    std::vector<std::pair<UINT, WPARAM>> sent;
    for (auto& m : g_main)
        if (m.first == 0x601) sent.push_back(m);
    EXPECT_EQ(sent, (std::vector<std::pair<UINT, WPARAM>>{{0x601, 0}}));
    EXPECT_EQ(set.selection, 0); // the page chosen last
    // Both pointers are cleared after the run, so the entry does not keep a page that is gone.
    EXPECT_EQ(page.page, nullptr);
    EXPECT_EQ(page.data, nullptr);

    g_main.clear();
    set.selection = 7; // beyond the set: nothing selected at first
    {
        Settings dialog(set, IDCANCEL);
        EXPECT_EQ(dialog.Execute(), IDCANCEL);
    }
    // The record was not reset in between, so this covers the OK run too: an applied page is not
    // freed through FreeData as well.
    EXPECT_EQ(g_data.freed, 0); // the first node is a group: no page was built
    for (auto& m : g_main) EXPECT_NE(m.first, 0x601u);
}

TEST_F(DialogsTest, CancelFreesAVisitedPage) {
    SySetupSet set("Настройка");
    // Without a group the page itself is the first node, so selecting node 0 builds it and Cancel
    // has something to free.
    SySetupEntry page(set, &Page::Make, "Страница", nullptr);
    g_data = {};
    {
        Settings dialog(set, IDCANCEL);
        EXPECT_EQ(dialog.Execute(), IDCANCEL);
        EXPECT_EQ(dialog.CurrentPage(), 0);
    }
    EXPECT_EQ(g_data.freed, 1);
    EXPECT_EQ(g_data.applied, 0);
    for (auto& m : g_main) EXPECT_NE(m.first, 0x601u);
}

TEST_F(DialogsTest, SystemSetHasItsCaption) {
    ASSERT_NE(SsSet::sysSet, nullptr);
    EXPECT_GT(std::string(SsSet::sysSet->caption).size(), 0u);
}

} // namespace

}  // namespace dialogs_test
