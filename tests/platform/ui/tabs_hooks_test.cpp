// The tab control, the tooltip control and the message-filter hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/tabs.h"

namespace tabs_hooks_test {

using namespace plat;

namespace {

// Drives the tab control, the tooltip and the message-filter hooks by sending them messages, then
// checks their answers and what they told others. ParentProc serves both control tests: it logs
// the code of each notice in g_codes and answers from g_refuse, so a test sets that flag before it
// clicks. The tooltip test runs on g_now and lets time pass by adding to it and pumping messages.
// The hook test needs neither parent nor clock; its hooks share g_calls and their own handles.
std::vector<UINT> g_codes;
bool g_refuse = false;

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_NOTIFY) {
        auto* nm = reinterpret_cast<NMHDR*>(l);
        g_codes.push_back(nm->code);
        // A nonzero answer forbids the change: the old tab stays selected and no TCN_SELCHANGE
        // follows.
        if (nm->code == TCN_SELCHANGING) return g_refuse;
        if (nm->code == TTN_NEEDTEXT) {
            // The text goes into the notice's own buffer, which outlives this call; a local one
            // would leave lpszText dangling. idFrom is the tool's uId, so tool 42 gets "tip 42".
            auto* info = reinterpret_cast<NMTTDISPINFO*>(l);
            snprintf(info->szText, sizeof info->szText, "tip %u", unsigned(nm->idFrom));
            info->lpszText = info->szText;
        }
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

class TabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.className = "TabsTestParent";
        wc.proc = ParentProc;
        wc.background = GetSysColor(COLOR_BTNFACE);
        RegisterClass(wc);
        parent =
            CreateWindowEx(0, "TabsTestParent", "", WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, nullptr, nullptr);
        // These globals outlive a test, so each one starts with an empty log and a parent that
        // agrees.
        g_codes.clear();
        g_refuse = false;
    }
    void TearDown() override {
        DestroyWindow(parent);
        // Left in place, Now() would give later tests a clock that stands still.
        SetTickSource(nullptr);
    }
    HWND parent = nullptr;
};

// Index 99 lies past the end, so the tab is appended and the answer is its real index. The copy
// gives pszText writable storage, and it need only last until SendMessage returns.
int AddTab(HWND tabs, const char* text) {
    std::string copy = text;
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = copy.data();
    return int(SendMessage(tabs, TCM_INSERTITEM, 99, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(TabsTest, TabsSelectByClickAndTellTheParent) {
    HWND tabs = CreateWindowEx(0, kTabControlClass, "", WS_CHILD | WS_VISIBLE, 10, 10, 250, 150, parent, 7,
                               nullptr, nullptr);
    EXPECT_EQ(AddTab(tabs, "&One"), 0);
    EXPECT_EQ(AddTab(tabs, "Two"), 1);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), -1);
    // The answer is the previous selection, so -1 here means none before; tab 0 is selected from
    // now on.
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 0, 0), -1); // no notice
    EXPECT_EQ(SendMessage(tabs, TCM_SETCURSEL, 5, 0), -1); // no such tab
    EXPECT_TRUE(g_codes.empty());

    RECT second;
    ASSERT_TRUE(SendMessage(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
    // Taken from the control's own rectangle, so the click hits the second tab whatever width its
    // text has.
    LPARAM at = MAKELPARAM(second.left + 2, second.top + 5);
    g_refuse = true;
    SendMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0);
    g_refuse = false;
    SendMessage(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 1);
    // The refused click leaves one code and the accepted one two, in this order.
    EXPECT_EQ(g_codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGING, TCN_SELCHANGE}));

    char text[8];
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ASSERT_TRUE(SendMessage(tabs, TCM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(text, "&One");
    EXPECT_TRUE(SendMessage(tabs, TCM_DELETEITEM, 0, 0));
    EXPECT_EQ(SendMessage(tabs, TCM_GETCURSEL, 0, 0), 0); // the selected tab moved up

    // The selected tab is painted in the window colour.
    UpdateWindow(tabs);
    // Asked for again, since the deletion moved the remaining tab to index 0.
    RECT first;
    SendMessage(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(GetWindowPixel(tabs, first.left + 2, first.bottom - 3), GetSysColor(COLOR_WINDOW));
}

uint64_t g_now = 0;
uint64_t Now() { return g_now; }

TEST_F(TabsTest, TooltipShowsCallbackTextAfterTheHoverDelay) {
    g_now = 100;
    SetTickSource(&Now);
    HWND button =
        CreateWindowEx(0, "BUTTON", "b", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent, 3, nullptr, nullptr);
    // It has no owner, so destroying the parent would not take it along; the test destroys it
    // itself.
    HWND tip = CreateWindowEx(0, kTooltipClass, "", WS_POPUP | unsigned(TTS_ALWAYSTIP), 0, 0, 0, 0, nullptr, 0, nullptr,
                              nullptr);
    TOOLINFO byWindow;
    // With this flag uId is a window handle and the whole button is the tool. The other tool is a
    // rectangle in the parent's client area, known by hwnd and uId.
    byWindow.uFlags = TTF_IDISHWND;
    byWindow.hwnd = parent;
    byWindow.uId = reinterpret_cast<uintptr_t>(button);
    byWindow.lpszText = LPSTR_TEXTCALLBACK;
    TOOLINFO byRect;
    byRect.hwnd = parent;
    byRect.uId = 42;
    byRect.rect = {100, 100, 140, 120};
    byRect.lpszText = LPSTR_TEXTCALLBACK;
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&byWindow));
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&byRect));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);

    // The tooltip learns of the mouse only from these relayed messages; x and y are client
    // coordinates of the window passed in.
    auto relay = [&](HWND over, UINT message, int x, int y) {
        MSG msg{over, message, 0, MAKELPARAM(x, y), 0, {}};
        SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    };
    relay(parent, WM_MOUSEMOVE, 110, 110);
    g_now += kTooltipDelay - 50;
    PumpWaitingMessages();
    EXPECT_FALSE(IsWindowVisible(tip)); // not yet
    // 50 short of the delay before, 50 past it now.
    g_now += 100;
    PumpWaitingMessages();
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(WindowText(tip), "tip 42");
    relay(parent, WM_LBUTTONDOWN, 110, 110); // a click hides it
    EXPECT_FALSE(IsWindowVisible(tip));

    relay(button, WM_MOUSEMOVE, 3, 3);
    g_now += kTooltipDelay + 1;
    PumpWaitingMessages();
    EXPECT_EQ(WindowText(tip), "tip " + std::to_string(reinterpret_cast<uintptr_t>(button)));

    // Moved and removed tools.
    byRect.rect = {0, 0, 5, 5};
    SendMessage(tip, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&byRect));
    // Only hwnd and uId are filled in, as they identify the tool; the rectangle comes back in the
    // answer.
    TOOLINFO asked;
    asked.hwnd = parent;
    asked.uId = 42;
    ASSERT_TRUE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&asked)));
    EXPECT_EQ(asked.rect.right, 5);
    SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&byRect));
    EXPECT_FALSE(SendMessage(tip, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&asked)));
    DestroyWindow(tip);
}

std::vector<std::string> g_calls;
HHOOK g_first = nullptr, g_second = nullptr;

// Ends the chain, as it calls no next hook: WM_USER + 1 is swallowed, other messages pass.
LRESULT FirstHook(int code, WPARAM, LPARAM lParam) {
    g_calls.push_back("first " + std::to_string(code));
    return reinterpret_cast<MSG*>(lParam)->message == WM_USER + 1;
}
LRESULT SecondHook(int code, WPARAM wParam, LPARAM lParam) {
    g_calls.push_back("second " + std::to_string(code));
    if (reinterpret_cast<MSG*>(lParam)->message == WM_USER + 2) {
        UnhookWindowsHookEx(g_second); // a hook may take itself away while it runs
        return 1;
    }
    // The next hook's answer becomes this one's, so FirstHook can still swallow the message.
    return CallNextHookEx(g_second, code, wParam, lParam);
}

TEST(MessageFilterHooks, RunLastFirstAndHandOn) {
    g_first = SetWindowsHookEx(WH_MSGFILTER, &FirstHook, nullptr, GetCurrentThreadId());
    g_second = SetWindowsHookEx(WH_MSGFILTER, &SecondHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_first, nullptr);
    EXPECT_EQ(SetWindowsHookEx(5, &FirstHook, nullptr, 0), nullptr); // only message filters
    MSG msg{nullptr, WM_USER + 1, 0, 0, 0, {}};
    // SecondHook hands on and FirstHook answers 1, so the filter reports the message as taken.
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    msg.message = WM_USER + 3;
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    msg.message = WM_USER + 2;
    EXPECT_TRUE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
    msg.message = WM_USER + 3;
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX)); // only the first is left
    // The third call logs only "second 0", because SecondHook swallows WM_USER + 2 itself; the
    // fourth logs only "first 0", as SecondHook is gone by then.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"second 0", "first 0", "second 0", "first 0", "second 0",
                                                 "first 0"}));
    EXPECT_TRUE(UnhookWindowsHookEx(g_first));
    EXPECT_FALSE(UnhookWindowsHookEx(g_first));
    EXPECT_FALSE(CallMsgFilter(&msg, MSGF_DIALOGBOX));
}

} // namespace

}  // namespace tabs_hooks_test
