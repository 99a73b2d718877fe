// Menus on the screen: popups tracked by keys and clicks, and the menu bar
// that opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/resources/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/menubar.h"
#include "platform/ui/sysparams.h"

namespace menubar_test {

using namespace plat;

namespace {

std::vector<std::string> g_owner; // what the owner was sent

LRESULT OwnerProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITMENUPOPUP)
        g_owner.push_back("init " + std::to_string(GetMenuItemCount(reinterpret_cast<HMENU>(w))));
    if (m == WM_COMMAND) g_owner.push_back("command " + std::to_string(w));
    if (m == WM_HELP) {
        // The popup by its item count, and the item.
        const auto* info = reinterpret_cast<const HELPINFO*>(l);
        g_owner.push_back("help " + std::to_string(GetMenuItemCount(reinterpret_cast<HMENU>(info->hItemHandle))) +
                          " " + std::to_string(info->iCtrlId));
    }
    return DefWindowProc(h, m, w, l);
}

class Menus : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = [] {
            WNDCLASS wc;
            wc.className = "MenuOwner";
            wc.proc = OwnerProc;
            return RegisterClass(wc);
        }();
        ASSERT_TRUE(registered);
        owner = CreateWindowEx(0, "MenuOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, nullptr,
                               nullptr);
        SetFocus(owner);
        // File: Open, a line, Print (grayed), a sub-popup of two, Exit; Help: About.
        sub = CreatePopupMenu();
        AppendMenu(sub, MF_STRING, 10, "&A");
        AppendMenu(sub, MF_STRING, 11, "&B");
        file = CreatePopupMenu();
        AppendMenu(file, MF_STRING, 1, "&Open\tCtrl+O");
        AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        AppendMenu(file, MF_STRING | MF_GRAYED, 2, "&Print");
        AppendMenu(file, MF_POPUP, reinterpret_cast<uintptr_t>(sub), "&More");
        AppendMenu(file, MF_STRING, 4, "E&xit");
        HMENU help = CreatePopupMenu();
        AppendMenu(help, MF_STRING, 3, "&About");
        bar = CreateMenu();
        AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(file), "&File");
        AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(help), "&Help");
        g_owner.clear();
    }
    void TearDown() override {
        DestroyMenu(bar);
        DestroyWindow(owner);
    }
    // Queues the keys (down and up) for the menu's loop.
    static void Keys(std::initializer_list<int> keys) {
        for (int k : keys) {
            InjectKey(k, true);
            InjectKey(k, false);
        }
    }

    HWND owner = nullptr;
    HMENU bar = nullptr, file = nullptr, sub = nullptr;
};

TEST_F(Menus, KeysMoveOverTheEnabledItemsAndChoose) {
    struct Case {
        std::vector<int> keys;
        UINT chosen;
        int inits; // popups opened
    };
    const Case cases[] = {
        {{VK_DOWN, VK_RETURN}, 1, 1},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 4, 1}, // past the line, the grayed item, the sub-popup
        {{VK_UP, VK_RETURN}, 4, 1},
        {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN}, 11, 2}, // a sub-popup opens on its first item
        {{VK_DOWN, VK_DOWN, VK_RETURN, VK_LEFT, VK_UP, VK_RETURN}, 1, 2}, // Left closes the sub-popup
        {{VK_DOWN, VK_ESCAPE}, 0, 1},
        {{VK_RETURN, VK_ESCAPE}, 0, 1}, // nothing highlighted
    };
    for (const Case& c : cases) {
        for (int k : c.keys) Keys({k});
        g_owner.clear();
        EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, owner), c.chosen) << c.keys.size();
        EXPECT_EQ(int(std::count_if(g_owner.begin(), g_owner.end(),
                                    [](const std::string& s) { return s.rfind("init", 0) == 0; })),
                  c.inits)
            << c.keys.size();
        PumpWaitingMessages();
    }
    // Without TPM_RETURNCMD the owner gets the command.
    Keys({VK_DOWN, VK_RETURN});
    g_owner.clear();
    EXPECT_EQ(TrackPopupMenu(file, 0, 10, 10, owner), 1u);
    PumpWaitingMessages();
    EXPECT_EQ(g_owner, (std::vector<std::string>{"init 5", "command 1"}));
    // A click outside closes it.
    PostMessage(owner, WM_LBUTTONDOWN, 0, MAKELPARAM(290, 190));
    EXPECT_EQ(TrackPopupMenu(file, 0, 10, 10, owner), 0u);
    EXPECT_EQ(TrackPopupMenu(nullptr, 0, 10, 10, owner), 0u);
}

TEST_F(Menus, TheBarOpensThePopupUnderTheClickedTitle) {
    HWND strip = CreateWindowEx(0, kMenuBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 300,
                                GetSystemMetrics(SM_CYMENU), owner, 1, nullptr, nullptr);
    ASSERT_NE(strip, nullptr);
    SendMessage(strip, MBM_SETMENU, 0, reinterpret_cast<LPARAM>(bar));
    UpdateWindow(strip);
    Keys({VK_DOWN, VK_RETURN});
    SendMessage(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 5)); // "File"
    PumpWaitingMessages();
    EXPECT_EQ(g_owner, (std::vector<std::string>{"init 5", "command 1"}));
    g_owner.clear();
    Keys({VK_DOWN, VK_RETURN});
    SendMessage(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 5)); // "Help"
    PumpWaitingMessages();
    EXPECT_EQ(g_owner, (std::vector<std::string>{"init 1", "command 3"}));
    g_owner.clear();
    SendMessage(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(290, 5)); // past the titles
    EXPECT_TRUE(g_owner.empty());
    // Graying and checking by command.
    EXPECT_EQ(EnableMenuItem(bar, 1, MF_GRAYED), 0u);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(bar, 1, MF_ENABLED), UINT(MF_GRAYED));
    EXPECT_EQ(EnableMenuItem(bar, 99, MF_GRAYED), 0xFFFFFFFFu);
}

// The bar's keys: F10, Alt alone and Alt with a title's letter open a popup;
// the keys queued behind run it.
class BarKeys : public Menus {
protected:
    void SetUp() override {
        Menus::SetUp();
        // A third title, in Cyrillic: "&Вид" with "&Масштаб" (5) and "У&гол" (6).
        HMENU view = CreatePopupMenu();
        AppendMenu(view, MF_STRING, 5, Utf8ToCodePage("&Масштаб", 1251).c_str());
        AppendMenu(view, MF_STRING, 6, Utf8ToCodePage("У&гол", 1251).c_str());
        AppendMenu(bar, MF_POPUP, reinterpret_cast<uintptr_t>(view), Utf8ToCodePage("&Вид", 1251).c_str());
        strip = CreateWindowEx(0, kMenuBarClass, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, GetSystemMetrics(SM_CYMENU),
                               owner, 1, nullptr, nullptr);
        SendMessage(strip, MBM_SETMENU, 0, reinterpret_cast<LPARAM>(bar));
    }
    // Runs the owner's loop over what waits, the bar's keys first.
    void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, PM_REMOVE)) {
            // Alt+Left stands for a key of the holder's accelerators.
            bool taken = msg.message == WM_SYSKEYDOWN && msg.wParam == VK_LEFT;
            if (TranslateMenuBarKey(strip, &msg, taken) || taken) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    HWND strip = nullptr;
};

// A key typed with the character a Russian layout gives it (code page 1251).
struct Key {
    int vk;
    const char* typed = nullptr;
};

TEST_F(BarKeys, OpenMoveChooseAndAskForHelp) {
    const int alt = VK_MENU;
    struct Case {
        const char* what;
        std::vector<Key> keys; // Alt is held from an Alt to the next Alt
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"F10 opens the first popup on its first item", {{VK_F10}, {VK_RETURN}}, {"init 5", "command 1"}},
        {"Alt alone, then an item's access key", {{alt}, {alt}, {'X'}}, {"init 5", "command 4"}},
        {"Alt+H", {{alt}, {'H'}, {alt}, {VK_RETURN}}, {"init 1", "command 3"}},
        {"a Cyrillic title by its key", {{alt}, {'D'}, {alt}, {'U'}}, {"init 2", "command 6"}},
        {"a Cyrillic title by its character", {{alt}, {'D', "в"}, {alt}, {'V', "м"}}, {"init 2", "command 5"}},
        {"Right where no sub-popup opens", {{VK_F10}, {VK_RIGHT}, {VK_RETURN}}, {"init 5", "init 1", "command 3"}},
        {"Left from the first title", {{VK_F10}, {VK_LEFT}, {VK_RETURN}}, {"init 5", "init 2", "command 5"}},
        {"Right out of a sub-popup",
         {{VK_F10}, {VK_DOWN}, {VK_RIGHT}, {VK_RIGHT}, {VK_RETURN}},
         {"init 5", "init 2", "init 1", "command 3"}},
        {"Escape", {{VK_F10}, {VK_ESCAPE}}, {"init 5"}},
        {"F10 again, in a sub-popup", {{VK_F10}, {VK_DOWN}, {VK_RIGHT}, {VK_F10}, {VK_RETURN}}, {"init 5", "init 2"}},
        {"F1 on a command", {{VK_F10}, {VK_F1}}, {"init 5", "help 5 1"}},
        {"F1 on a sub-popup", {{VK_F10}, {VK_DOWN}, {VK_F1}}, {"init 5", "help 2 0"}},
        {"F1 in a sub-popup", {{VK_F10}, {VK_UP}, {VK_UP}, {VK_RIGHT}, {VK_DOWN}, {VK_F1}},
         {"init 5", "init 2", "help 2 11"}},
        {"Alt with a letter no title has", {{alt}, {'Q'}, {alt}}, {}},
        {"Alt with a key the accelerators take", {{alt}, {VK_LEFT}, {alt}}, {}},
    };
    for (const Case& c : cases) {
        bool altDown = false;
        for (const Key& k : c.keys) {
            int typed = k.typed ? static_cast<unsigned char>(Utf8ToCodePage(k.typed, 1251)[0]) : -1;
            if (k.vk == alt) {
                altDown = !altDown;
                InjectKey(alt, altDown);
                continue;
            }
            InjectKey(k.vk, true, typed);
            InjectKey(k.vk, false);
        }
        g_owner.clear();
        Pump();
        EXPECT_EQ(g_owner, c.heard) << c.what;
    }
    // Nothing while the window that holds the bar is disabled.
    EnableWindow(owner, false);
    InjectKey(VK_F10, true);
    InjectKey(VK_F10, false);
    g_owner.clear();
    Pump();
    EXPECT_TRUE(g_owner.empty());
    EnableWindow(owner, true);
}

} // namespace

}  // namespace menubar_test
