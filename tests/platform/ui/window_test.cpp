// The window system driven headless: a small tree of windows, messages,
// timers, focus, capture, painting into memory surfaces and a PNG of the result.
#include <gtest/gtest.h>

#include <cairo.h>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"
#include "platform/ui/window_state.h"
#include "tests/support/temp_dir.h"

#include "platform/ui/presenter.h"

namespace window_test {

using namespace plat;

namespace {

std::vector<std::string> g_log;
const UINT WM_PING = WM_USER + 1;

std::string Name(HWND h) { return WindowText(h); }

void Log(HWND h, const std::string& what) { g_log.push_back(Name(h) + ":" + what); }

// A window that fills itself with the colour kept in its user data and logs
// the messages a test looks at.
LRESULT TestProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_CREATE: Log(h, "create"); return 0;
    case WM_DESTROY: Log(h, "destroy"); return 0;
    case WM_PING: Log(h, "ping" + std::to_string(w)); return LRESULT(w * 2);
    case WM_TIMER: Log(h, "timer" + std::to_string(w)); return 0;
    case WM_SETFOCUS: Log(h, "setfocus"); return 0;
    case WM_KILLFOCUS: Log(h, "killfocus"); return 0;
    case WM_CAPTURECHANGED: Log(h, "capturechanged"); return 0;
    case WM_LBUTTONDOWN:
        Log(h, "down" + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
        SetCapture(h);
        return 0;
    case WM_MOUSEMOVE:
        Log(h, "move" + std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
        return 0;
    case WM_LBUTTONUP:
        Log(h, "up");
        ReleaseCapture();
        return 0;
    case WM_PAINT: {
        Log(h, "paint");
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH brush = CreateSolidBrush(COLORREF(GetWindowLongPtr(h, GWLP_USERDATA)));
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, r, brush);
        DeleteObject(brush);
        EndPaint(h, &ps);
        return 0;
    }
    default: return DefWindowProc(h, m, w, l);
    }
}

uint64_t g_now = 0;
uint64_t FakeClock() { return g_now; }

// A key handler that posts a message and moves the focus, as a key that
// turns a page or opens a window does.
HWND g_focusAfterKey = nullptr;

LRESULT KeyProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m != WM_KEYDOWN) return TestProc(h, m, w, l);
    Log(h, std::string("key") + char(w));
    if (w == 'P') {
        PostMessage(h, WM_PING, 7, 0);
        SetFocus(g_focusAfterKey);
    }
    return 0;
}

class WindowTree : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = [] {
            WNDCLASS wc;
            wc.className = "TestWindow";
            wc.proc = KeyProc;
            return RegisterClass(wc);
        }();
        ASSERT_TRUE(registered);
        g_log.clear();
        top = Make("top", WS_POPUP | WS_VISIBLE, 100, 50, 200, 100, nullptr, RGB(192, 192, 192));
        a = Make("a", WS_CHILD | WS_VISIBLE, 10, 10, 50, 30, top, RGB(255, 0, 0));
        b = Make("b", WS_CHILD | WS_VISIBLE, 100, 10, 50, 30, top, RGB(0, 0, 255));
    }
    void TearDown() override {
        DestroyWindow(top);
        SetTickSource(nullptr);
    }
    HWND Make(const char* name, uint32_t style, int x, int y, int w, int h, HWND parent, COLORREF c) {
        HWND hwnd = CreateWindowEx(0, "TestWindow", name, style, x, y, w, h, parent,
                                   parent ? 1 + g_log.size() : 0, nullptr, nullptr);
        SetWindowLongPtr(hwnd, GWLP_USERDATA, intptr_t(c));
        return hwnd;
    }
    bool Logged(const std::string& entry) const {
        return std::find(g_log.begin(), g_log.end(), entry) != g_log.end();
    }

    HWND top = nullptr, a = nullptr, b = nullptr;
};

TEST_F(WindowTree, TheScreenContextDrawsAboveEveryWindow) {
    HDC screen = CreateScreenDC();
    ASSERT_TRUE(screen);
    COLORREF before = GetWindowPixel(top, 5, 5);
    // Inverted at the top window's screen place (100, 50) + (5, 5).
    SelectObject(screen, GetStockObject(WHITE_BRUSH));
    PatBlt(screen, 105, 55, 2, 2, PATINVERT);
    COLORREF inverted = GetWindowPixel(top, 5, 5);
    EXPECT_EQ(inverted, RGB(255 - GetRValue(before), 255 - GetGValue(before), 255 - GetBValue(before)));
    EXPECT_EQ(GetWindowPixel(top, 8, 8), before);
    PatBlt(screen, 105, 55, 2, 2, PATINVERT);
    EXPECT_EQ(GetWindowPixel(top, 5, 5), before);
    ReleaseDC(nullptr, screen);
}

TEST_F(WindowTree, RelationsAndGeometry) {
    EXPECT_EQ(GetWindow(top, GW_CHILD), a); // creation order is z-order
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetParent(a), top);
    EXPECT_TRUE(IsChild(top, b));
    EXPECT_EQ(GetDlgItem(top, GetDlgCtrlID(b)), b);
    RECT r;
    GetWindowRect(b, &r);
    EXPECT_EQ(r, (RECT{200, 60, 250, 90}));
    POINT p{5, 5};
    ClientToScreen(a, &p);
    EXPECT_EQ(p, (POINT{115, 65}));
    EXPECT_EQ(WindowFromPoint({120, 70}), a);
    EXPECT_EQ(WindowFromPoint({180, 70}), top);
    EXPECT_EQ(WindowFromPoint({10, 10}), nullptr);
}

TEST_F(WindowTree, SendRunsAtOncePostWaitsForTheLoopAndComesBeforePainting) {
    g_log.clear();
    EXPECT_EQ(SendMessage(a, WM_PING, 21, 0), 42);
    PostMessage(b, WM_PING, 1, 0);
    PostMessage(a, WM_PING, 2, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:ping21"}));
    PumpWaitingMessages();
    ASSERT_GE(g_log.size(), 6u);
    EXPECT_EQ(g_log[1], "b:ping1");
    EXPECT_EQ(g_log[2], "a:ping2");
    EXPECT_EQ(g_log[3], "top:paint"); // parents paint before their children
    PumpWaitingMessages();
    EXPECT_EQ(g_log.size(), 6u); // painted windows are valid again
    EXPECT_EQ(RegisterWindowMessage("DirectChangeTabSelection"),
              RegisterWindowMessage("directchangetabselection"));
    EXPECT_GE(RegisterWindowMessage("CLChangeStateNotify"), kFirstRegisteredMessage);
    EXPECT_EQ(SendMessage(HWND(uintptr_t(0xDEAD)), WM_PING, 1, 0), 0); // not a window
}

// The loop takes posted messages, then input, then painting, then due
// timers: what a key's handling posts comes before the next key, however
// early that key was read, and a key goes to the window that has the focus
// when it is taken. Filters and PM_NOREMOVE see the queues in that order; a
// pump of posted messages and painting leaves the input waiting.
TEST_F(WindowTree, TheLoopTakesPostedMessagesThenInputThenPaintingThenTimers) {
    SetTickSource(FakeClock);
    g_now = 1000;
    PumpWaitingMessages();
    SetFocus(a);
    g_focusAfterKey = b;
    SetTimer(top, 3, 10, nullptr);
    g_now += 20;
    InvalidateRect(b, nullptr, false);
    InjectKey('P', true);
    InjectKey('Q', true);
    PostMessage(top, WM_PING, 1, 0);
    g_log.clear();
    PumpWaitingMessages();
    std::vector<std::string> seen;
    for (const std::string& entry : g_log)
        if (entry.find("focus") == std::string::npos) seen.push_back(entry);
    EXPECT_EQ(seen, (std::vector<std::string>{"top:ping1", "a:keyP", "a:ping7", "b:keyQ", "b:paint", "top:timer3"}));
    KillTimer(top, 3);

    g_log.clear();
    InjectKey('R', true); // for the focus: b now
    PostMessage(a, WM_PING, 2, 0);
    MSG msg;
    for (int look = 0; look < 2; ++look) {
        ASSERT_TRUE(PeekMessage(&msg, nullptr, PM_NOREMOVE));
        EXPECT_EQ(msg.message, UINT(WM_PING));
        EXPECT_EQ(msg.hwnd, a);
    }
    ASSERT_TRUE(PeekMessage(&msg, b, PM_NOREMOVE)) << "a filter passes over the others' messages";
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
    EXPECT_EQ(msg.hwnd, b);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, PM_NOREMOVE | PM_QS_INPUT));
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN));
    PumpWaitingMessages(PM_QS_POSTMESSAGE | PM_QS_PAINT);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:ping2"}));
    EXPECT_TRUE(PeekMessage(&msg, nullptr, PM_NOREMOVE | PM_QS_INPUT)) << "the key waits";
    SetFocus(a); // the window that was to receive it opens
    g_log.clear();
    PumpWaitingMessages();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:keyR"}));
    EXPECT_FALSE(PeekMessage(&msg, nullptr, PM_NOREMOVE));
}

TEST_F(WindowTree, TimersFireWhenDueAndStopWhenKilled) {
    SetTickSource(FakeClock);
    g_now = 1000;
    SetTimer(a, 7, 100, nullptr);
    PumpWaitingMessages();
    g_log.clear();
    g_now += 99;
    PumpWaitingMessages();
    EXPECT_TRUE(g_log.empty());
    g_now += 350; // several periods late: still one message
    PumpWaitingMessages();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:timer7"}));
    g_now += 100;
    PumpWaitingMessages();
    EXPECT_EQ(g_log.size(), 2u);
    EXPECT_TRUE(KillTimer(a, 7));
    EXPECT_FALSE(KillTimer(a, 7));
    g_now += 1000;
    PumpWaitingMessages();
    EXPECT_EQ(g_log.size(), 2u);
    SetTimer(b, 1, 10, nullptr);
    DestroyWindow(b); // timers die with their window
    g_now += 100;
    PumpWaitingMessages();
    EXPECT_FALSE(Logged("b:timer1"));
}

TEST_F(WindowTree, CaptureKeepsTheMouseUntilReleased) {
    PumpWaitingMessages();
    g_log.clear();
    InjectMouse(WM_LBUTTONDOWN, {120, 70}, MK_LBUTTON); // over a
    PumpWaitingMessages();
    EXPECT_EQ(GetCapture(), a);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    InjectMouse(WM_MOUSEMOVE, {210, 70}, MK_LBUTTON); // over b, still to a
    InjectMouse(WM_LBUTTONUP, {210, 70});
    PumpWaitingMessages();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:down10,10", "a:move100,10", "a:up", "a:capturechanged"}));
    EXPECT_EQ(GetCapture(), nullptr);
    g_log.clear();
    InjectMouse(WM_MOUSEMOVE, {210, 70});
    PumpWaitingMessages();
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:move10,10"}));
}

TEST_F(WindowTree, MousePassesThroughPlainStaticsAndGroupBoxes) {
    struct Case {
        const char* cls;
        uint32_t style;
        bool passes;
    };
    const Case cases[] = {
        {"STATIC", 0, true},
        {"STATIC", 0x100, false}, // SS_NOTIFY
        {"BUTTON", 0x7, true},    // a group box
        {"BUTTON", 0x0, false},   // a push button
    };
    for (const Case& c : cases) {
        HWND over = CreateWindowEx(0, c.cls, "", WS_CHILD | WS_VISIBLE | c.style, 5, 5, 60, 40, a, 9, nullptr,
                                   nullptr);
        PumpWaitingMessages();
        g_log.clear();
        InjectMouse(WM_MOUSEMOVE, {120, 70}); // over the control, over a
        PumpWaitingMessages();
        EXPECT_EQ(Logged("a:move10,10"), c.passes) << c.cls << " " << c.style;
        EXPECT_EQ(ChildWindowFromPoint(a, POINT{10, 10}), over); // not for this question
        DestroyWindow(over);
    }
}

TEST_F(WindowTree, FocusMovesWithKillAndSetNotices) {
    SetFocus(b);
    g_log.clear();
    SetFocus(a);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b:killfocus", "a:setfocus"}));
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(GetActiveWindow(), top);
    EnableWindow(a, false); // a disabled window loses the focus
    EXPECT_EQ(GetFocus(), nullptr);
    InjectMouse(WM_LBUTTONDOWN, {120, 70}); // and gets no mouse input
    PumpWaitingMessages();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowTree, PaintingRendersTheTreeToPng) {
    PumpWaitingMessages();
    RECT update;
    EXPECT_FALSE(GetUpdateRect(top, &update, false));
    RECT part{0, 0, 20, 20};
    InvalidateRect(a, &part, true);
    EXPECT_TRUE(GetUpdateRect(a, &update, false));
    EXPECT_EQ(update, part);
    SetWindowLongPtr(a, GWLP_USERDATA, intptr_t(RGB(0, 255, 0)));
    PumpWaitingMessages();

    z5test::TempDir dir;
    std::string png = dir.file("tree.png");
    ASSERT_TRUE(RenderWindowToPng(top, png));
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(s), 200);
    ASSERT_EQ(cairo_image_surface_get_height(s), 100);
    auto pixel = [&](int x, int y) {
        const uint8_t* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        uint32_t v = reinterpret_cast<const uint32_t*>(row)[x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    };
    EXPECT_EQ(pixel(15, 15), RGB(0, 255, 0));   // repainted part of a
    EXPECT_EQ(pixel(55, 35), RGB(255, 0, 0));   // the rest of a kept its colour
    EXPECT_EQ(pixel(120, 20), RGB(0, 0, 255));  // b
    EXPECT_EQ(pixel(5, 5), RGB(192, 192, 192)); // the parent
    cairo_surface_destroy(s);

    ShowWindow(b, SW_HIDE);
    PumpWaitingMessages();
    EXPECT_EQ(GetWindowPixel(top, 120, 20), RGB(192, 192, 192));
    MoveWindow(a, 0, 0, 20, 20, true);
    PumpWaitingMessages();
    EXPECT_EQ(GetWindowPixel(top, 25, 25), RGB(192, 192, 192));
    EXPECT_EQ(GetWindowPixel(top, 5, 5), RGB(0, 255, 0));
}

TEST_F(WindowTree, DestroyingAParentDestroysItsChildrenAfterIt) {
    HWND owned = Make("owned", WS_POPUP, 0, 0, 10, 10, a, 0);
    EXPECT_EQ(GetParent(owned), top); // owned by the top-level window
    g_log.clear();
    DestroyWindow(top);
    EXPECT_EQ(g_log, (std::vector<std::string>{"owned:destroy", "top:destroy", "a:destroy", "b:destroy"}));
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(owned));
    EXPECT_FALSE(DestroyWindow(a));
    EXPECT_FALSE(SetWindowText(a, "x"));
}

TEST(SystemParameters, ColoursAndMetrics) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    EXPECT_EQ(GetSysColor(999), 0u);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_GT(GetSystemMetrics(SM_CYCAPTION), 0);
}

TEST(MessageLoop, QuitEndsTheLoopWithItsCode) {
    PostMessage(nullptr, WM_USER, 0, 0);
    PostQuitMessage(3);
    EXPECT_EQ(RunMessageLoop(), 3);
}

} // namespace


namespace {

// A display stand-in: records what a presenter is told.
class RecordingPresenter : public Presenter {
public:
    void WindowCreated(HWND) override { events.push_back("created"); }
    void WindowDestroyed(HWND) override { events.push_back("destroyed"); }
    void WindowChanged(HWND) override { events.push_back("changed"); }
    void WindowPainted(HWND, const RECT& r) override {
        events.push_back("painted " + std::to_string(r.left) + "," + std::to_string(r.top));
    }
    std::vector<std::string> events;
};

TEST(Presenters, AreToldOfTopLevelWindowsAndTheirPainting) {
    RecordingPresenter presenter;
    Presenter* old = SetPresenter(&presenter);
    WNDCLASS wc;
    wc.className = "PresentedWindow";
    wc.proc = DefWindowProc;
    wc.background = RGB(1, 2, 3);
    RegisterClass(wc);
    HWND top = CreateWindowEx(0, "PresentedWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0,
                              nullptr, nullptr);
    HWND child = CreateWindowEx(0, "PresentedWindow", "", WS_CHILD | WS_VISIBLE, 10, 20, 5, 5, top, 1,
                                nullptr, nullptr);
    PumpWaitingMessages();
    MoveWindow(child, 30, 20, 5, 5, true); // a child's change is its top-level window's
    DestroyWindow(top);
    SetPresenter(old);
    EXPECT_EQ(presenter.events,
              (std::vector<std::string>{"created", "painted 0,0", "painted 10,20", "changed", "destroyed"}));
}

} // namespace

namespace {

TEST_F(WindowTree, FocusMovingToAnotherTopLevelWindowKillsItOnce) {
    HWND other = Make("other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0);
    SetFocus(a);
    g_log.clear();
    SetFocus(other);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "a:killfocus"), 1);
    EXPECT_EQ(GetActiveWindow(), other);
    DestroyWindow(other);
}

} // namespace

namespace {

TEST_F(WindowTree, TopmostWindowsStayAboveTheOthers) {
    HWND pinned = Make("pinned", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0);
    ASSERT_TRUE(SetWindowPos(pinned, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(GetWindowLongPtr(pinned, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // Activating, raising or creating another window leaves it below.
    SetActiveWindow(top);
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND later = Make("later", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0);
    EXPECT_EQ(GetTopWindow(nullptr), pinned);
    EXPECT_EQ(GetWindow(pinned, GW_HWNDNEXT), later);
    // What it owns (a dialog of it) comes above it, and takes the mouse there.
    HWND owned = Make("owned", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, pinned, 0);
    SetActiveWindow(owned);
    EXPECT_EQ(GetTopWindow(nullptr), owned);
    EXPECT_EQ(WindowFromPoint(POINT{5, 5}), owned);
    DestroyWindow(owned);
    // Out of the band: the top of the others, then below the next raised one;
    // a presenter hears of it (a window manager keeps such windows above).
    RecordingPresenter presenter;
    Presenter* old = SetPresenter(&presenter);
    SetWindowPos(pinned, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetPresenter(old);
    EXPECT_EQ(presenter.events, std::vector<std::string>{"changed"});
    EXPECT_FALSE(GetWindowLongPtr(pinned, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(GetTopWindow(nullptr), pinned);
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), top);
    DestroyWindow(later);
    DestroyWindow(pinned);
}

} // namespace

namespace {

bool SamePlace(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
RECT GetWindowRectOf(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

// What a display is told of a window's state: each change's visibility and
// maximised state, as they stand when it is told.
class StatePresenter : public RecordingPresenter {
public:
    void WindowChanged(HWND hwnd) override {
        states.push_back(std::string(IsWindowVisible(hwnd) ? "shown" : "hidden") +
                         (IsZoomed(hwnd) ? " maximised" : ""));
    }
    std::vector<std::string> states;
};

// A maximised window keeps the place it comes back to, whether the program
// maximised it or the desktop did (and then moved it itself); restored, its
// normal place is where it stands. A display hears of the maximised state
// before the window first shows, and of each change of state.
TEST_F(WindowTree, AMaximisedWindowKeepsItsNormalPlaceWhoeverMaximisedIt) {
    const RECT normal{100, 50, 300, 150};
    RECT place{};
    ASSERT_TRUE(GetNormalPlace(top, &place));
    EXPECT_TRUE(SamePlace(place, normal));
    ShowWindow(top, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(top));
    EXPECT_EQ(GetWindowRectOf(top).right, GetSystemMetrics(SM_CXSCREEN));
    ASSERT_TRUE(GetNormalPlace(top, &place));
    EXPECT_TRUE(SamePlace(place, normal));
    ShowWindow(top, SW_RESTORE);
    EXPECT_TRUE(SamePlace(GetWindowRectOf(top), normal));

    const RECT before{10, 20, 410, 320};
    SetMaximisedByDesktop(top, true, before);
    EXPECT_TRUE(IsZoomed(top));
    EXPECT_TRUE(SamePlace(GetWindowRectOf(top), normal)) << "the desktop places it";
    SetWindowPos(top, nullptr, 0, 0, 1000, 700, SWP_NOZORDER);
    ASSERT_TRUE(GetNormalPlace(top, &place));
    EXPECT_TRUE(SamePlace(place, before));
    ShowWindow(top, SW_RESTORE);
    EXPECT_TRUE(SamePlace(GetWindowRectOf(top), before));
    SetMaximisedByDesktop(top, true, before);
    SetMaximisedByDesktop(top, false, RECT{});
    EXPECT_FALSE(IsZoomed(top));
    ASSERT_TRUE(GetNormalPlace(top, &place));
    EXPECT_TRUE(SamePlace(place, GetWindowRectOf(top)));

    StatePresenter presenter;
    Presenter* old = SetPresenter(&presenter);
    HWND hidden = Make("hidden", WS_POPUP, 5, 5, 50, 40, nullptr, RGB(0, 0, 0));
    presenter.states.clear();
    ShowWindow(hidden, SW_SHOWMAXIMIZED);
    ASSERT_FALSE(presenter.states.empty());
    EXPECT_EQ(presenter.states.front(), "hidden maximised");
    EXPECT_EQ(presenter.states.back(), "shown maximised");
    presenter.states.clear();
    ShowWindow(hidden, SW_RESTORE);
    ASSERT_FALSE(presenter.states.empty());
    EXPECT_EQ(presenter.states.front(), "shown") << "the restore is told before the move";
    DestroyWindow(hidden);
    SetPresenter(old);
}


// Two monitors side by side: a primary one with a panel along its bottom
// and a smaller one on its right, whose work area is all of it.
std::vector<Monitor> TwoMonitors() {
    return {Monitor{RECT{0, 0, 1920, 1080}, RECT{0, 0, 1920, 1040}},
            Monitor{RECT{1920, 0, 3200, 1024}, RECT{1920, 0, 3200, 1024}}};
}

// The monitors a test sets, and the screen alone again after it.
class Monitors : public WindowTree {
protected:
    void SetUp() override {
        WindowTree::SetUp();
        SetMonitors(TwoMonitors());
    }
    void TearDown() override {
        SetMonitors({});
        WindowTree::TearDown();
    }
};

// A place is brought onto the monitor it covers most (else the nearest):
// no larger than its work area, and moved into it as far as needed.
TEST(FitToMonitors, APlaceComesOntoItsMonitorsWorkArea) {
    struct Case {
        const char* what;
        RECT place, fitted;
    };
    const Case cases[] = {
        {"within the primary work area", {40, 60, 940, 710}, {40, 60, 940, 710}},
        {"over the panel", {40, 700, 940, 1080}, {40, 660, 940, 1040}},
        {"larger than the work area", {100, 100, 33100, 33100}, {0, 0, 1920, 1040}},
        {"mostly on the second monitor", {1800, 100, 2400, 500}, {1920, 100, 2520, 500}},
        {"above and left of every monitor", {-50000, -50000, -49700, -49800}, {0, 0, 300, 200}},
        {"far right and below", {40000, 40000, 40300, 40200}, {2900, 824, 3200, 1024}},
        {"in the gap below the second monitor", {2000, 1050, 2100, 1150}, {2000, 924, 2100, 1024}},
        {"no size", {10, 10, 10, 10}, {10, 10, 10, 10}},
        {"a negative size", {10, 10, 5, 5}, {10, 10, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RECT fitted = FitToMonitors(c.place, TwoMonitors());
        EXPECT_EQ(std::vector<int>({fitted.left, fitted.top, fitted.right, fitted.bottom}),
                  std::vector<int>({c.fitted.left, c.fitted.top, c.fitted.right, c.fitted.bottom}));
    }
    // With the window manager's frame around it (1 a side, a title of 20
    // above, 5 below), the frame too comes onto the work area.
    const RECT frame{1, 20, 1, 5};
    const Case framed[] = {
        {"larger than the work area", {100, 100, 33100, 33100}, {1, 20, 1919, 1035}},
        {"at the corner", {0, 0, 300, 200}, {1, 20, 301, 220}},
        {"far right and below", {40000, 40000, 40300, 40200}, {2899, 819, 3199, 1019}},
    };
    for (const Case& c : framed) {
        SCOPED_TRACE(std::string(c.what) + " with a frame");
        const RECT fitted = FitToMonitors(c.place, TwoMonitors(), frame);
        EXPECT_EQ(std::vector<int>({fitted.left, fitted.top, fitted.right, fitted.bottom}),
                  std::vector<int>({c.fitted.left, c.fitted.top, c.fitted.right, c.fitted.bottom}));
    }
}

// Without monitors of its own the system has the screen alone; a
// monitor of no area is left out, and a work area is kept on its monitor.
TEST(FitToMonitors, TheMonitorsAreTheScreenUnlessSetAndKeepTheirWorkAreaOnThem) {
    auto place = [](const RECT& r) { return std::vector<int>({r.left, r.top, r.right, r.bottom}); };
    ASSERT_EQ(GetMonitors().size(), 1u);
    EXPECT_EQ(place(GetMonitors()[0].work),
              place(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
    SetMonitors({Monitor{RECT{0, 0, 0, 0}, RECT{}}, Monitor{RECT{0, 0, 800, 600}, RECT{-10, 20, 900, 570}},
                 Monitor{RECT{800, 0, 1600, 600}, RECT{2000, 0, 2100, 100}}});
    const std::vector<Monitor> monitors = GetMonitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(place(monitors[0].work), place(RECT{0, 20, 800, 570}));
    EXPECT_EQ(place(monitors[1].work), place(RECT{800, 0, 1600, 600})) << "a work area off its monitor";
    EXPECT_EQ(place(VirtualScreen()), place(RECT{0, 0, 1600, 600}));
    SetMonitors({});
    EXPECT_EQ(GetMonitors().size(), 1u);
}

// A window the user places on the desktop (a caption or a sizing border)
// is never larger than the screens, however large it is made or sized: its
// picture is no larger either. A popup without a frame, and a child, keep
// the size they are given. Maximised, a window takes the work area of its
// monitor.
TEST_F(Monitors, AFramedWindowIsNoLargerThanTheScreensAndMaximisesToItsWorkArea) {
    const RECT all = VirtualScreen();
    HWND framed = Make("framed", WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME, 0, 0, 32767, 32767, nullptr, 0);
    RECT r = GetWindowRectOf(framed);
    EXPECT_EQ(r.right - r.left, all.right - all.left);
    EXPECT_EQ(r.bottom - r.top, all.bottom - all.top);
    EXPECT_LE(cairo_image_surface_get_width(GetWindowSurface(framed)), all.right - all.left);
    EXPECT_LE(cairo_image_surface_get_height(GetWindowSurface(framed)), all.bottom - all.top);
    SetWindowPos(framed, nullptr, 2000, 100, 400, 300, SWP_NOZORDER);
    SetWindowPos(framed, nullptr, 0, 0, 16000, 16000, SWP_NOZORDER | SWP_NOMOVE);
    r = GetWindowRectOf(framed);
    EXPECT_EQ(std::vector<int>({r.left, r.top, r.right - r.left, r.bottom - r.top}),
              std::vector<int>({2000, 100, all.right - all.left, all.bottom - all.top}));
    // On the second monitor: maximised to its work area, restored to its place.
    SetWindowPos(framed, nullptr, 2000, 100, 400, 300, SWP_NOZORDER);
    ShowWindow(framed, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(SamePlace(GetWindowRectOf(framed), TwoMonitors()[1].work));
    ShowWindow(framed, SW_RESTORE);
    EXPECT_TRUE(SamePlace(GetWindowRectOf(framed), RECT{2000, 100, 2400, 400}));
    SetWindowPos(framed, nullptr, 100, 900, 400, 300, SWP_NOZORDER);
    ShowWindow(framed, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(SamePlace(GetWindowRectOf(framed), TwoMonitors()[0].work)) << "the panel stays uncovered";
    // Within the window manager's frame, once known.
    ShowWindow(framed, SW_RESTORE);
    SetWindowFrame(RECT{1, 20, 1, 5});
    ShowWindow(framed, SW_SHOWMAXIMIZED);
    SetWindowFrame(RECT{});
    EXPECT_TRUE(SamePlace(GetWindowRectOf(framed), RECT{1, 20, 1919, 1035}));
    DestroyWindow(framed);

    HWND popup = Make("popup", WS_POPUP, 0, 0, 4000, 1500, nullptr, 0);
    r = GetWindowRectOf(popup);
    EXPECT_EQ(r.right - r.left, 4000);
    DestroyWindow(popup);
    SetWindowPos(a, nullptr, 0, 0, 5000, 30, SWP_NOZORDER);
    r = GetWindowRectOf(a);
    EXPECT_EQ(r.right - r.left, 5000);
}

} // namespace

}  // namespace window_test
