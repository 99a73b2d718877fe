// The settings page of document management: the providers it lists, the
// controls it enables, and what applying it releases and stores.
#include <gtest/gtest.h>

#include <algorithm>

#include "documents/open_save_provider.h"
#include "documents/provider_settings.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/message_box.h"
#include "system/folder_options.h"
#include "tests/gui/dialogs/dialog_fixture.h"
#include "tests/support/own_config_file.h"
#include "tests/support/test_provider.h"

namespace provider_settings_test {

using namespace plat;
using namespace dialogs_test;

namespace {

// Drives the provider settings page with window messages and checks what the user would see and
// what stays behind afterwards. A script runs inside the dialog and reads or changes the controls,
// a button then closes it, and the test compares the recorded states with the options and the
// current provider. Providers exist as registry classes, which Mark writes. The fixture registers
// one, scripts its replies and makes it the configured one before a test starts. The options and
// the current provider are global, so the teardown releases and resets them.
constexpr const char* kProgId = "Test.OpenSaveProvider";

// The default value of the ProgID subkey leads from the class id back to the name. The marker is a
// subkey whose mere presence counts, so with marked false the class is registered in the same way
// but must not be offered by the page.
void Mark(const std::string& progId, const std::string& clsid, bool marked) {
    z5test::TestProvider::Register(progId, clsid, Z5_TEST_PROVIDER);
    RegKey key;
    RegKey::Create(RegRoot::ClassesRoot, "CLSID\\" + clsid + "\\ProgID", key);
    key.SetString("", progId);
    if (marked) RegKey::Create(RegRoot::ClassesRoot, "CLSID\\" + clsid + "\\" + kProviderMarker, key);
}

// Reads the texts in list order through the control's own messages. CB_GETLBTEXT is given no
// buffer length, so a text added by a test has to stay below 256 characters with its end mark.
std::vector<std::string> Items(SyDialog& page) {
    HWND combo = GetDlgItem(page.HWindow, IDC_PROVIDER_LIST);
    std::vector<std::string> items;
    LRESULT n = SendMessage(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[256] = "";
        SendMessage(combo, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// Sends the parent what the control itself would send after a user's action: id in the low word,
// code in the high word, the control's handle as lParam. Changing a control by message raises no
// such notification, so scripts call this after each change the page has to notice.
void Notify(SyDialog& page, int id, unsigned code) {
    SendMessage(page.HWindow, WM_COMMAND, MAKEWPARAM(unsigned(id), code),
                reinterpret_cast<LPARAM>(GetDlgItem(page.HWindow, id)));
}

bool Enabled(SyDialog& page, int id) { return IsWindowEnabled(GetDlgItem(page.HWindow, id)); }

// Chooses a text in the list (adding it when missing).
void Choose(SyDialog& page, const std::string& text) {
    HWND combo = GetDlgItem(page.HWindow, IDC_PROVIDER_LIST);
    LRESULT i = SendMessage(combo, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text.c_str()));
    // CB_FINDSTRINGEXACT ignores case: "test.opensaveprovider" finds the item
    // "Test.OpenSaveProvider". The second comparison is exact, so the other spelling is added as
    // an item of its own. The test for a negative index has to come first, as it guards the
    // subscript.
    if (i < 0 || Items(page)[size_t(i)] != text)
        i = SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessage(combo, CB_SETCURSEL, WPARAM(i), 0);
    // CB_SETCURSEL moves the selection silently; without this the page would not learn of the
    // choice.
    Notify(page, IDC_PROVIDER_LIST, CBN_SELCHANGE);
}

class ProviderPage : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Mark(kProgId, z5test::TestProvider::kClsid, true);
        // The calls the provider answers. A test that needs a refusal sets a shorter list instead.
        provider.Script({"ZGOSP_SetSink b:1", "ZGOSP_IsEnableTuning b:1", "ZGOSP_Tuning b:1"});
        FileOpt::opt->useProvider = true;
        FileOpt::opt->provider = kProgId;
    }
    void TearDown() override {
        // The current provider outlives the dialog, so what a test left bound is dropped here
        // before the next one starts.
        OpenSaveProvider_Release(false);
        FileOpt::opt->useProvider = false;
        FileOpt::opt->provider = "";
        MainWindowTest::TearDown();
    }
    // The settings dialog on the page alone: the script, then the button.
    void Run(const std::function<void(SyDialog&)>& script, int button) {
        RunSettingsPage(&FilesOSProviderDialog::Make, script, button);
    }

    z5test::TestProvider provider;
    z5test::OwnConfigFile configFile; // what the page saves
};

TEST_F(ProviderPage, TheScanListsMarkedProvidersOnceTheConfiguredFirst) {
    Mark("Other.Provider", "{00000000-0000-0000-0000-0000000000B1}", true);
    Mark("Unmarked.Class", "{00000000-0000-0000-0000-0000000000B2}", false);
    std::vector<std::string> before, after;
    Run(
        [&](SyDialog& page) {
            before = Items(page);
            // The second drop-down repeats the scan over a filled list and must add nothing.
            // Before the first one the list holds just the configured name.
            Notify(page, IDC_PROVIDER_LIST, CBN_DROPDOWN);
            Notify(page, IDC_PROVIDER_LIST, CBN_DROPDOWN);
            after = Items(page);
        },
        IDCANCEL);
    EXPECT_EQ(before, (std::vector<std::string>{kProgId}));
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], kProgId);
    EXPECT_EQ(after[1], "Other.Provider");
}

// The check box's text is on two lines, broken where it says, and each
// line ends inside the box: its last columns stay clear.
TEST_F(ProviderPage, TheCheckBoxTextIsOnTwoLinesWithinTheBox) {
    int lines = 0, inkAtTheEnd = 0;
    Run(
        [&](SyDialog& page) {
            HWND box = GetDlgItem(page.HWindow, IDC_PROVIDER_USE);
            ShowWindow(page.HWindow, SW_SHOW);
            // Makes the box paint at once, as the loop below reads its pixels straight from the
            // window.
            UpdateWindow(box);
            RECT r;
            GetClientRect(box, &r);
            bool before = false;
            for (int y = 0; y < r.bottom; ++y) {
                bool inked = false;
                // Starts right of the tick square, so that only the text counts as ink.
                for (int x = 16; x < r.right; ++x) {
                    const COLORREF p = GetWindowPixel(box, x, y);
                    // Dark means a colour sum below 288: (90, 90, 90) gives 270 and counts, (100,
                    // 100, 100) gives 300 and does not.
                    const bool dark = GetRValue(p) + GetGValue(p) + GetBValue(p) < 3 * 96;
                    inked = inked || dark;
                    inkAtTheEnd += dark && x >= r.right - 4;
                }
                // A text line begins at an inked row that follows a clear one. Ink in rows 3 to 10
                // and 14 to 21 gives two lines.
                lines += inked && !before;
                before = inked;
            }
        },
        IDCANCEL);
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(inkAtTheEnd, 0);
}

TEST_F(ProviderPage, TheBoxAndTheProviderDecideWhatIsEnabled) {
    Mark("Untunable.Provider", "{00000000-0000-0000-0000-0000000000B3}", true);
    struct State {
        bool list, label, tune;
    };
    std::vector<State> states;
    auto record = [&](SyDialog& page) {
        states.push_back({Enabled(page, IDC_PROVIDER_LIST), Enabled(page, IDC_PROVIDER_LABEL),
                          Enabled(page, IDC_PROVIDER_TUNE)});
    };
    Run(
        [&](SyDialog& page) {
            record(page); // the running provider tunes
            // BM_SETCHECK changes the tick without a BN_CLICKED, hence the notification after it.
            SendMessage(GetDlgItem(page.HWindow, IDC_PROVIDER_USE), BM_SETCHECK, BST_UNCHECKED, 0);
            Notify(page, IDC_PROVIDER_USE, BN_CLICKED);
            record(page);
            SendMessage(GetDlgItem(page.HWindow, IDC_PROVIDER_USE), BM_SETCHECK, BST_CHECKED, 0);
            Notify(page, IDC_PROVIDER_USE, BN_CLICKED);
            Choose(page, "No.Such.Provider"); // nothing binds
            record(page);
        },
        IDCANCEL);
    // A provider that refuses tuning: its script lacks the name.
    provider.Script({"ZGOSP_SetSink b:1"});
    // Drops the provider bound under the longer script, so that the second page does not meet it
    // again.
    OpenSaveProvider_Release(false);
    Run([&](SyDialog& page) { record(page); }, IDCANCEL);
    ASSERT_EQ(states.size(), 4u);
    // The states in order: ticked with a tuning provider, unticked, ticked with an unknown name,
    // ticked with a provider that refuses tuning. The list follows the tick alone, the tuning
    // button needs both.
    EXPECT_TRUE(states[0].list && states[0].label && states[0].tune);
    EXPECT_FALSE(states[1].list || states[1].label || states[1].tune);
    EXPECT_TRUE(states[2].list && !states[2].tune);
    EXPECT_TRUE(states[3].list && !states[3].tune);
}

TEST_F(ProviderPage, ApplyingReleasesAndStoresOnlyWhatChanged) {
    // One choice on the page and its expected outcome. The second row differs from the configured
    // name only in case: the provider is released, yet the stored name keeps its old spelling.
    struct Case {
        const char* chosen; // null: unchanged
        bool released;
        const char* stored;
    } cases[] = {
        {nullptr, false, kProgId},
        {"test.opensaveprovider", true, kProgId},
        {"Other.Provider", true, "Other.Provider"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen ? c.chosen : "unchanged");
        // The last row stores another name, so each round sets the configured one again. A
        // provider must also be current beforehand, or its absence after the run would prove
        // nothing.
        FileOpt::opt->provider = kProgId;
        OpenSaveProvider_Create();
        OpenSaveProvider* before = CurrentOpenSaveProvider();
        ASSERT_NE(before, nullptr);
        // Leaves only the messages of this run for the check on notices below.
        MainLog().clear();
        Run(
            [&](SyDialog& page) {
                if (c.chosen) Choose(page, c.chosen);
            },
            IDOK);
        EXPECT_EQ(CurrentOpenSaveProvider() == nullptr, c.released);
        EXPECT_STREQ(static_cast<const char*>(FileOpt::opt->provider), c.stored);
        EXPECT_TRUE(Notices(0x601).empty());
        OpenSaveProvider_Release(false);
    }
    // Unticking stores the flag and releases nothing.
    OpenSaveProvider_Create();
    Run(
        [&](SyDialog& page) {
            SendMessage(GetDlgItem(page.HWindow, IDC_PROVIDER_USE), BM_SETCHECK, BST_UNCHECKED, 0);
            Notify(page, IDC_PROVIDER_USE, BN_CLICKED);
        },
        IDOK);
    EXPECT_FALSE(FileOpt::opt->useProvider);
    EXPECT_NE(CurrentOpenSaveProvider(), nullptr);
}

} // namespace

}  // namespace provider_settings_test
