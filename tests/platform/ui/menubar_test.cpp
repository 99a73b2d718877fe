// Menus on the screen: popups tracked by keys and clicks, and the menu bar
// that opens them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
        {{VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RETURN}, 11, 2},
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

} // namespace

}  // namespace menubar_test
