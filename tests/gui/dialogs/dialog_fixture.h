#pragma once
// A main window that logs the notices the libraries send it (0x600 to 0x6FF:
// 0x601 option changes, 0x603 help, 0x608 the modal bracket, ...), and a
// dialog that runs a script once it is set up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/dialogs.h"
#include "platform/resources/codepage.h"
#include "platform/ui/colour_dialog.h"
#include "platform/ui/message_box.h"

namespace dialogs_test {

struct Notice {
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    bool operator==(const Notice&) const = default;
};

inline std::vector<Notice>& MainLog() {
    static std::vector<Notice> log;
    return log;
}

inline plat::LRESULT MainProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    if (m >= 0x600 && m < 0x700) MainLog().push_back({m, w, l});
    return plat::DefWindowProc(h, m, w, l);
}

// The notices of one kind, in order.
inline std::vector<Notice> Notices(plat::UINT message) {
    std::vector<Notice> out;
    for (const Notice& n : MainLog())
        if (n.message == message) out.push_back(n);
    return out;
}

// The first window below root (at any depth) with the control id, or null.
inline plat::HWND FindById(plat::HWND root, int id) {
    struct Search {
        int id;
        plat::HWND found;
    } s{id, nullptr};
    plat::EnumChildWindows(
        root,
        [](plat::HWND h, plat::LPARAM l) {
            auto* s = reinterpret_cast<Search*>(l);
            if (plat::GetDlgCtrlID(h) == s->id) {
                s->found = h;
                return false;
            }
            return true;
        },
        reinterpret_cast<plat::LPARAM>(&s));
    return s.found;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::WNDCLASS wc;
        wc.className = "DialogTestMain";
        wc.proc = MainProc;
        plat::RegisterClass(wc);
        main_ = plat::CreateWindowEx(0, "DialogTestMain", "", plat::WS_VISIBLE, 0, 0, 300, 200, nullptr, 0,
                                     nullptr, nullptr);
        plat::SetAppMainWindow(main_);
        MainLog().clear();
    }
    void TearDown() override {
        plat::DestroyWindow(main_);
        plat::SetAppMainWindow(nullptr);
    }
    plat::HWND main_ = nullptr;
};

// For its life the colour dialog answers OK with `chosen` at once and its
// titles are recorded.
class ColourChoiceScope {
public:
    ColourChoiceScope() {
        old_ =
            plat::SetColourDialogHook([this](plat::CHOOSECOLOR& data, plat::HWND, const std::string& title) {
                titles.push_back(title);
                data.rgbResult = chosen;
                return int(plat::IDOK);
            });
    }
    ~ColourChoiceScope() { plat::SetColourDialogHook(old_); }
    ColourChoiceScope(const ColourChoiceScope&) = delete;
    ColourChoiceScope& operator=(const ColourChoiceScope&) = delete;

    plat::COLORREF chosen = 0x00FF00;
    std::vector<std::string> titles;

private:
    plat::ColourDialogHook old_;
};

// Runs the settings dialog on one page: the script once the page is set up
// and shown, then the button.
inline void RunSettingsPage(SyPageFactory factory, const std::function<void(SyDialog&)>& script, int button) {
    SySetupSet set("Набор");
    SySetupEntry entry(set, factory, "Страница", nullptr);
    class Dialog : public SySetupDialog {
    public:
        Dialog(SySetupSet& s, SySetupEntry& e, const std::function<void(SyDialog&)>& f, int b)
            : TWindow(nullptr), SySetupDialog(s, nullptr, false), entry_(e), script_(f), button_(b) {}
        void SetupWindow() override {
            SySetupDialog::SetupWindow();
            Show(plat::SW_SHOW);
            plat::UpdateWindow(HWindow);
            if (entry_.page) script_(*entry_.page);
            plat::PostMessage(HWindow, plat::WM_COMMAND, plat::WPARAM(button_), 0);
        }

    private:
        SySetupEntry& entry_;
        const std::function<void(SyDialog&)>& script_;
        int button_;
    } dialog(set, entry, script, button);
    set.selection = 0;
    dialog.Execute();
}

// Text of the system's code page from UTF-8.
inline std::string Cp(const char* utf8) { return plat::Utf8ToCodePage(utf8); }

} // namespace dialogs_test
