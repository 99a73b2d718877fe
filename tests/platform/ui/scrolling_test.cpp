// What the window toolkit needs of the window system: scroll bars, scrolling
// a window's contents, child lookup over hidden children, a class's own device
// context, cursors and the up-down control.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/cursor.h"
#include "platform/ui/updown.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"

namespace scrolling_test {

using namespace plat;

namespace {

LRESULT Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

HWND Make(const char* cls, uint32_t classStyle, HWND parent, int x, int y, int w, int h,
          uint32_t style = WS_VISIBLE) {
    WNDCLASS wc;
    wc.className = cls;
    wc.proc = Plain;
    wc.style = classStyle;
    RegisterClass(wc);
    return CreateWindowEx(0, cls, "", style | (parent ? unsigned(WS_CHILD) : 0u), x, y, w, h, parent, 0, nullptr,
                          nullptr);
}

TEST(WindowScrolling, BarsKeepRangePositionAndState) {
    HWND w = Make("ScrollBars", 0, nullptr, 0, 0, 100, 100, WS_VISIBLE | WS_HSCROLL);
    int low = -1, high = -1;
    ASSERT_TRUE(GetScrollRange(w, SB_HORZ, &low, &high));
    EXPECT_EQ(high, 100);
    EXPECT_TRUE(IsScrollBarShown(w, SB_HORZ));
    EXPECT_FALSE(IsScrollBarShown(w, SB_VERT));
    SetScrollRange(w, SB_HORZ, 0, 50, true);
    EXPECT_EQ(SetScrollPos(w, SB_HORZ, 80, true), 0);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 50); // clamped to the range
    SetScrollRange(w, SB_HORZ, 0, 0, true);
    EXPECT_FALSE(IsScrollBarShown(w, SB_HORZ));
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 0);
    SetScrollRange(w, SB_VERT, 0, 10, true);
    EXPECT_TRUE(IsScrollBarShown(w, SB_VERT));
    EnableScrollBar(w, SB_BOTH, ESB_DISABLE_BOTH);
    EXPECT_FALSE(IsScrollBarEnabled(w, SB_HORZ) || IsScrollBarEnabled(w, SB_VERT));
    ShowScrollBar(w, SB_BOTH, false);
    EXPECT_FALSE(GetWindowLongPtr(w, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
    DestroyWindow(w);
}

// The scroll messages a window with bars of its own heard.
std::vector<std::pair<UINT, int>> g_scrolls; // (message, code)
LRESULT Scrolled(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_HSCROLL || m == WM_VSCROLL) g_scrolls.push_back({m, int(LOWORD(w))});
    return DefWindowProc(h, m, w, l);
}

// Once a scroll-bar function is used on it, a window draws its bars at its
// right and bottom edges, outside its client area, and they scroll it by
// line, by page and by the thumb.
// A white window of 200 by 150 at (300, 200) on the screen that logs its scroll messages.
HWND ScrolledWindow(uint32_t style) {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.className = "OwnBars";
        wc.proc = Scrolled;
        wc.background = RGB(255, 255, 255);
        return RegisterClass(wc);
    }();
    EXPECT_TRUE(registered);
    return CreateWindowEx(0, "OwnBars", "", style, 300, 200, 200, 150, nullptr, 0, nullptr, nullptr);
}

TEST(WindowScrolling, OwnBarsTakeRoomAndAnswerTheMouse) {
    HWND w = ScrolledWindow(WS_VISIBLE | WS_HSCROLL | WS_VSCROLL);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client, (RECT{0, 0, 200, 150})) << "no bars before they are used";
    SetScrollRange(w, SB_VERT, 0, 100, true);
    SetScrollRange(w, SB_HORZ, 0, 0, true); // hidden
    GetClientRect(w, &client);
    EXPECT_EQ(client, (RECT{0, 0, 200 - bar, 150}));
    PumpWaitingMessages();
    // The track, the arrows and the thumb at the top.
    const COLORREF track = GetSysColor(COLOR_3DLIGHT), face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(GetWindowPixel(w, 200 - bar / 2, 75), track);
    EXPECT_EQ(GetWindowPixel(w, 200 - bar / 2, bar + 3), face) << "the thumb";
    EXPECT_EQ(GetWindowPixel(w, 100, 75), RGB(255, 255, 255));
    // Both bars: the corner between them is neither's.
    SetScrollRange(w, SB_HORZ, 0, 50, true);
    GetClientRect(w, &client);
    EXPECT_EQ(client, (RECT{0, 0, 200 - bar, 150 - bar}));

    auto click = [&](int x, int y) {
        g_scrolls.clear();
        InjectMouse(WM_LBUTTONDOWN, POINT{300 + x, 200 + y}, MK_LBUTTON);
        InjectMouse(WM_LBUTTONUP, POINT{300 + x, 200 + y}, 0);
        PumpWaitingMessages();
        std::vector<int> codes;
        for (auto [m, code] : g_scrolls) codes.push_back(m == WM_VSCROLL ? code : 100 + code);
        return codes;
    };
    const int vx = 200 - bar / 2, length = 150 - bar; // the vertical bar's middle and length
    EXPECT_EQ(click(vx, 3), (std::vector<int>{SB_LINEUP, SB_ENDSCROLL}));
    EXPECT_EQ(click(vx, length - 3), (std::vector<int>{SB_LINEDOWN, SB_ENDSCROLL}));
    EXPECT_EQ(click(vx, length / 2), (std::vector<int>{SB_PAGEDOWN, SB_ENDSCROLL}));
    SetScrollPos(w, SB_VERT, 100, true);
    EXPECT_EQ(click(vx, length / 2), (std::vector<int>{SB_PAGEUP, SB_ENDSCROLL}));
    EXPECT_EQ(click(100, 150 - bar / 2), (std::vector<int>{100 + SB_PAGEDOWN, 100 + SB_ENDSCROLL}));
    EXPECT_EQ(click(vx, 150 - bar / 2), (std::vector<int>{})) << "the corner";
    EXPECT_EQ(click(50, 50), (std::vector<int>{})) << "the client area";
    // The thumb dragged from the bottom to the top: it tracks, then ends
    // where it was let go.
    g_scrolls.clear();
    InjectMouse(WM_LBUTTONDOWN, POINT{300 + vx, 200 + length - bar - 3}, MK_LBUTTON);
    InjectMouse(WM_MOUSEMOVE, POINT{300 + vx, 200 + length / 2}, MK_LBUTTON);
    InjectMouse(WM_MOUSEMOVE, POINT{300 + 50, 200 - 40}, MK_LBUTTON); // beyond: held at the top
    InjectMouse(WM_LBUTTONUP, POINT{300 + 50, 200 - 40}, 0);
    PumpWaitingMessages();
    ASSERT_GE(g_scrolls.size(), 3u);
    EXPECT_EQ(g_scrolls.front().second, SB_THUMBTRACK);
    EXPECT_EQ(g_scrolls[g_scrolls.size() - 2].second, SB_THUMBPOSITION);
    EXPECT_EQ(g_scrolls.back().second, SB_ENDSCROLL);
    // A disabled bar takes the click and does nothing.
    EnableScrollBar(w, SB_VERT, ESB_DISABLE_BOTH);
    EXPECT_EQ(click(vx, 3), (std::vector<int>{}));
    // Hidden again: the room goes back to the client area.
    ShowScrollBar(w, SB_BOTH, false);
    GetClientRect(w, &client);
    EXPECT_EQ(client, (RECT{0, 0, 200, 150}));
    DestroyWindow(w);
}

uint64_t g_now = 0;
uint64_t FakeClock() { return g_now; }

// An arrow held down scrolls a line, then after a pause a line at a time
// until it is let go; the track repeats its page only while the mouse stays
// on the thumb's side it was pressed on.
// The thumb is as long as the share of the content the page shows, never
// shorter than a usable minimum, and square without a page.
TEST(WindowScrolling, TheThumbIsTheShareThePageShows) {
    HWND w = ScrolledWindow(WS_VISIBLE | WS_VSCROLL);
    const int bar = GetSystemMetrics(SM_CXVSCROLL), x = 200 - bar / 2, track = 150 - 2 * bar;
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // The thumb's length: how far down from the track's top its face goes.
    auto thumb = [&] {
        PumpWaitingMessages();
        int n = 0;
        while (n < track && GetWindowPixel(w, x, bar + 2 + n) == face) ++n;
        return n + 2; // its top edge of two pixels is lighter
    };
    SetScrollRange(w, SB_VERT, 0, 100, true);
    EXPECT_NEAR(thumb(), bar, 2) << "no page: a square";
    EXPECT_EQ(GetScrollPage(w, SB_VERT), 0);
    SetScrollPage(w, SB_VERT, 100, true); // half the content shows
    EXPECT_NEAR(thumb(), track / 2, 3);
    SetScrollPage(w, SB_VERT, 300, true); // three quarters
    EXPECT_NEAR(thumb(), track * 3 / 4, 3);
    SetScrollPage(w, SB_VERT, 1, true); // a sliver: the least that can be taken
    EXPECT_NEAR(thumb(), std::max(bar / 2, 8), 2);
    SetScrollPos(w, SB_VERT, 100, true); // at the end the thumb ends with the track
    PumpWaitingMessages();
    EXPECT_EQ(GetWindowPixel(w, x, 150 - bar - 4), face);
    DestroyWindow(w);
}

TEST(WindowScrolling, HeldArrowsAndTrackRepeat) {
    WNDCLASS wc;
    wc.className = "HeldBars";
    wc.proc = Scrolled;
    RegisterClass(wc);
    HWND w = CreateWindowEx(0, "HeldBars", "", WS_VISIBLE | WS_VSCROLL, 300, 200, 200, 150, nullptr, 0, nullptr,
                            nullptr);
    SetScrollRange(w, SB_VERT, 0, 100, true);
    SetTickSource(FakeClock);
    g_now = 1000;
    const int bar = GetSystemMetrics(SM_CXVSCROLL), vx = 300 + 200 - bar / 2;
    auto heard = [&](uint64_t ms) {
        g_scrolls.clear();
        for (uint64_t t = 0; t < ms; t += 10) {
            g_now += 10;
            PumpWaitingMessages();
        }
        std::vector<int> codes;
        for (auto [m, code] : g_scrolls) codes.push_back(code);
        return codes;
    };
    InjectMouse(WM_LBUTTONDOWN, POINT{vx, 200 + 147 - 3}, MK_LBUTTON); // the down arrow
    EXPECT_EQ(heard(390), (std::vector<int>{SB_LINEDOWN})) << "the pause before it repeats";
    EXPECT_EQ(heard(150), (std::vector<int>(3, SB_LINEDOWN)));
    InjectMouse(WM_MOUSEMOVE, POINT{vx, 200 + 75}, MK_LBUTTON); // off the arrow: it rests
    EXPECT_EQ(heard(200), (std::vector<int>{}));
    InjectMouse(WM_MOUSEMOVE, POINT{vx, 200 + 147 - 3}, MK_LBUTTON); // back on it
    EXPECT_EQ(heard(100), (std::vector<int>(2, SB_LINEDOWN)));
    InjectMouse(WM_LBUTTONUP, POINT{vx, 200 + 147 - 3}, 0);
    EXPECT_EQ(heard(500), (std::vector<int>{SB_ENDSCROLL}));

    // The track below the thumb pages down until the thumb passes the mouse.
    SetScrollPos(w, SB_VERT, 0, true);
    InjectMouse(WM_LBUTTONDOWN, POINT{vx, 200 + 100}, MK_LBUTTON);
    EXPECT_EQ(heard(390), (std::vector<int>{SB_PAGEDOWN}));
    SetScrollPos(w, SB_VERT, 100, true); // the thumb now stands below the mouse
    EXPECT_EQ(heard(200), (std::vector<int>{}));
    InjectMouse(WM_LBUTTONUP, POINT{vx, 200 + 100}, 0);
    EXPECT_EQ(heard(100), (std::vector<int>{SB_ENDSCROLL}));
    // A window that goes while its arrow is held ends the repeat.
    InjectMouse(WM_LBUTTONDOWN, POINT{vx, 200 + 3}, MK_LBUTTON);
    DestroyWindow(w);
    EXPECT_EQ(heard(600), (std::vector<int>{}));
    InjectMouse(WM_LBUTTONUP, POINT{vx, 200 + 3}, 0);
    SetTickSource(nullptr);
}

TEST(WindowScrolling, ScrollWindowExMovesPixelsAndChildren) {
    HWND w = Make("Scrolled", 0, nullptr, 0, 0, 100, 50);
    HWND child = Make("ScrolledChild", 0, w, 10, 10, 5, 5, 0); // hidden: moves too
    PumpWaitingMessages();
    HDC dc = GetDC(w);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, RECT{20, 0, 30, 50}, red);
    DeleteObject(red);
    ReleaseDC(w, dc);
    RECT uncovered;
    EXPECT_EQ(
        ScrollWindowEx(w, -15, 0, nullptr, nullptr, nullptr, &uncovered, SW_SCROLLCHILDREN | SW_INVALIDATE),
        2);
    EXPECT_EQ(uncovered, (RECT{85, 0, 100, 50}));
    EXPECT_EQ(GetWindowPixel(w, 5, 20), RGB(255, 0, 0));
    EXPECT_NE(GetWindowPixel(w, 25, 20), RGB(255, 0, 0));
    RECT r;
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, -5);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(w, &update, false));
    EXPECT_EQ(update, uncovered);
    DestroyWindow(w);
}

TEST(WindowScrolling, ChildFromPointSeesHiddenAndDisabledChildren) {
    HWND w = Make("Finder", 0, nullptr, 0, 0, 100, 100);
    HWND hidden = Make("FinderChild", 0, w, 10, 10, 20, 20, 0);
    HWND disabled = Make("FinderChild", 0, w, 50, 50, 20, 20, WS_VISIBLE | WS_DISABLED);
    EXPECT_EQ(ChildWindowFromPoint(w, POINT{15, 15}), hidden);
    EXPECT_EQ(ChildWindowFromPoint(w, POINT{55, 55}), disabled);
    EXPECT_EQ(ChildWindowFromPoint(w, POINT{90, 5}), w);
    EXPECT_EQ(ChildWindowFromPoint(w, POINT{150, 5}), nullptr);
    EXPECT_EQ(WindowFromPoint(POINT{15, 15}), w); // the screen shows no hidden window
    DestroyWindow(w);
}

TEST(WindowScrolling, OwnDeviceContextLivesWithTheWindow) {
    HWND w = Make("OwnDC", CS_OWNDC, nullptr, 0, 0, 40, 40);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ReleaseDC(w, dc), 1);
    EXPECT_EQ(GetDC(w), dc);
    // After a resize it draws on the new surface.
    SetWindowPos(w, nullptr, 0, 0, 80, 80, SWP_NOMOVE | SWP_NOZORDER);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, RECT{60, 60, 70, 70}, blue);
    DeleteObject(blue);
    EXPECT_EQ(GetWindowPixel(w, 65, 65), RGB(0, 0, 255));
    HWND plain = Make("NotOwnDC", 0, nullptr, 0, 0, 40, 40);
    HDC a = GetDC(plain);
    EXPECT_NE(a, dc);
    ReleaseDC(plain, a);
    DestroyWindow(plain);
    DestroyWindow(w);
}

TEST(WindowScrolling, Cursors) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(CursorId(arrow), unsigned(IDC_ARROW));
    EXPECT_EQ(LoadCursor(nullptr, 12345u), nullptr);
    HINSTANCE module = RegisterModule("cursortest", reinterpret_cast<const void*>(&Plain));
    EXPECT_EQ(LoadCursor(module, 6402u), nullptr);
    AddRawResource(module, RT_GROUP_CURSOR, 6402u, {0, 0, 2, 0, 0, 0});
    HCURSOR own = LoadCursor(module, 6402u);
    ASSERT_NE(own, nullptr);
    SetCursor(own);
    EXPECT_EQ(GetCursor(), own);
    EXPECT_TRUE(DestroyCursor(own));
    EXPECT_EQ(GetCursor(), nullptr);
    EXPECT_TRUE(DestroyCursor(arrow)); // system cursors stay
    EXPECT_EQ(CursorId(arrow), unsigned(IDC_ARROW));
}

TEST(WindowScrolling, UpDownStepsItsBuddyWithinTheRange) {
    HWND parent = Make("UpDownParent", 0, nullptr, 0, 0, 200, 100);
    HWND edit =
        CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, 1, nullptr, nullptr);
    HWND spin = CreateWindowEx(0, kUpDownClass, "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, 50, 0, 16, 20,
                               parent, 2, nullptr, nullptr);
    SendMessage(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    SendMessage(spin, UDM_SETRANGE32, WPARAM(3), 5);
    SendMessage(spin, UDM_SETPOS32, 0, 4);
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 4);
    for (int i = 0; i < 3; ++i)
        SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2)); // upper arrow
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 5);
    EXPECT_EQ(WindowText(edit), "5");
    for (int i = 0; i < 4; ++i)
        SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18)); // lower arrow
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 3);
    EXPECT_EQ(WindowText(edit), "3");
    // A number typed into the buddy is the position; another text leaves it.
    int error = -1;
    SetWindowText(edit, "4");
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, LPARAM(&error)), 4);
    EXPECT_EQ(error, 0);
    for (const char* text : {"7", "x", ""}) {
        SetWindowText(edit, text);
        EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, LPARAM(&error)), 4) << text;
        EXPECT_EQ(error, 1) << text;
    }
    DestroyWindow(parent);
}

} // namespace

}  // namespace scrolling_test
