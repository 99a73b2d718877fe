// What the pointer does beyond single presses: double-clicks and where they
// end, tooltips that go when the pointer leaves their tool, drawing through a
// window's context that shows at once, lists and boxes that show the focus,
// and the places and smallest sizes of top-level windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

#include "platform/gdi/gdi.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/presenter.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/tabs.h"
#include "platform/ui/window.h"

namespace pointer_test {

using namespace plat;

namespace {

std::vector<std::string> g_log;
uint64_t g_now = 1000;
uint64_t FakeClock() { return g_now; }

std::string Name(HWND h) { return WindowText(h); }

// Logs the presses and double-clicks, and the notices of its controls.
LRESULT Logging(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
    case WM_LBUTTONDOWN: g_log.push_back(Name(h) + ":down"); return 0;
    case WM_LBUTTONDBLCLK: g_log.push_back(Name(h) + ":double"); return 0;
    case WM_RBUTTONDOWN: g_log.push_back(Name(h) + ":rdown"); return 0;
    case WM_RBUTTONDBLCLK: g_log.push_back(Name(h) + ":rdouble"); return 0;
    case WM_COMMAND:
        g_log.push_back(Name(h) + ":command " + std::to_string(LOWORD(w)) + "," + std::to_string(HIWORD(w)));
        return 0;
    case WM_GETMINMAXINFO:
        reinterpret_cast<MINMAXINFO*>(l)->minTrackSize = {300, 200};
        return 0;
    default: return DefWindowProc(h, m, w, l);
    }
}

} // namespace

class Pointer : public ::testing::Test {
protected:
    void SetUp() override {
        static bool registered = [] {
            WNDCLASS wc;
            wc.className = "DoubleClicks";
            wc.proc = Logging;
            wc.style = CS_DBLCLKS;
            wc.background = RGB(255, 255, 255);
            bool ok = RegisterClass(wc);
            wc.className = "SingleClicks";
            wc.style = 0;
            return ok && RegisterClass(wc);
        }();
        ASSERT_TRUE(registered);
        SetTickSource(FakeClock);
        g_log.clear();
        top = CreateWindowEx(0, "SingleClicks", "top", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr, 0,
                             nullptr, nullptr);
        // Two windows that want double-clicks side by side, one that does not below.
        a = CreateWindowEx(0, "DoubleClicks", "a", WS_CHILD | WS_VISIBLE, 0, 0, 100, 50, top, 1, nullptr, nullptr);
        b = CreateWindowEx(0, "DoubleClicks", "b", WS_CHILD | WS_VISIBLE, 100, 0, 100, 50, top, 2, nullptr,
                           nullptr);
        c = CreateWindowEx(0, "SingleClicks", "c", WS_CHILD | WS_VISIBLE, 0, 100, 100, 50, top, 3, nullptr,
                           nullptr);
        PumpWaitingMessages();
    }
    void TearDown() override {
        DestroyWindow(top);
        SetTickSource(nullptr);
        SetCursorPos(0, 0);
    }
    // A click (press and release) at a screen point, after the given pause.
    void Click(POINT at, uint64_t after, UINT down = WM_LBUTTONDOWN) {
        g_now += after;
        InjectMouse(down, at, down == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON);
        InjectMouse(down == WM_LBUTTONDOWN ? WM_LBUTTONUP : WM_RBUTTONUP, at);
        PumpWaitingMessages();
    }

    HWND top = nullptr, a = nullptr, b = nullptr, c = nullptr;
};

// Two presses of one button on one window, soon and near enough, are a
// double-click for a window that asks for them; a third press begins anew;
// anything else is two presses.
TEST_F(Pointer, DoubleClicksComeWithinTheTimeAndDistanceOnOneWindow) {
    const int near = GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    struct Case {
        const char* what;
        POINT first, second;
        uint64_t pause;
        UINT button;
        std::vector<std::string> log;
    };
    const uint64_t soon = GetDoubleClickTime() - 1, late = GetDoubleClickTime() + 1;
    const Case cases[] = {
        {"soon on one spot", {150, 120}, {150, 120}, soon, WM_LBUTTONDOWN, {"a:down", "a:double"}},
        {"a little aside", {150, 120}, {150 + near, 120 - near}, 100, WM_LBUTTONDOWN, {"a:down", "a:double"}},
        {"too late", {150, 120}, {150, 120}, late, WM_LBUTTONDOWN, {"a:down", "a:down"}},
        {"too far", {150, 120}, {150 + near + 1, 120}, 100, WM_LBUTTONDOWN, {"a:down", "a:down"}},
        {"split across two windows", {199, 120}, {200, 120}, 100, WM_LBUTTONDOWN, {"a:down", "b:down"}},
        {"a window that wants none", {150, 220}, {150, 220}, 100, WM_LBUTTONDOWN, {"c:down", "c:down"}},
        {"the right button", {250, 120}, {250, 120}, 100, WM_RBUTTONDOWN, {"b:rdown", "b:rdouble"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        g_now += 10000; // nothing waits for its second
        g_log.clear();
        Click(k.first, 0, k.button);
        Click(k.second, k.pause, k.button);
        EXPECT_EQ(g_log, k.log);
    }
    // A third press begins anew, and a fourth ends that double-click; the
    // other button between two presses parts them.
    g_now += 10000;
    g_log.clear();
    for (int i = 0; i < 4; ++i) Click({150, 120}, 100);
    Click({150, 120}, 100, WM_RBUTTONDOWN);
    Click({150, 120}, 100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:down", "a:double", "a:down", "a:double", "a:rdown", "a:down"}));
    // A display gives its own times.
    g_log.clear();
    InjectMouse(WM_LBUTTONDOWN, {150, 120}, MK_LBUTTON, 5000);
    InjectMouse(WM_LBUTTONDOWN, {150, 120}, MK_LBUTTON, 5000 + soon);
    InjectMouse(WM_LBUTTONUP, {150, 120});
    PumpWaitingMessages();
    EXPECT_EQ(g_log, (std::vector<std::string>{"a:down", "a:double"}));
}

// A list box sends LBN_DBLCLK on a double-click of an item (after choosing
// it with the first press); a simple combo box CBN_DBLCLK.
TEST_F(Pointer, ListsAndSimpleCombosTellOfADoubleClick) {
    HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 50, 100, 50, top, 7,
                               nullptr, nullptr);
    HWND combo = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_SIMPLE, 100, 50, 100, 150, top, 8,
                                nullptr, nullptr);
    for (const char* item : {"one", "two"}) {
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    RECT second;
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
    POINT onList{100 + 50, 100 + 50 + (second.top + second.bottom) / 2};
    g_log.clear();
    Click(onList, 5000);
    Click(onList, 100);
    EXPECT_EQ(g_log, (std::vector<std::string>{"top:command 7," + std::to_string(LBN_SELCHANGE),
                                               "top:command 7," + std::to_string(LBN_DBLCLK)}));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    // The combo box's list lies below its field.
    RECT field;
    GetClientRect(combo, &field);
    g_log.clear();
    POINT onCombo{100 + 100 + 20, 100 + 50 + 40};
    Click(onCombo, 5000);
    Click(onCombo, 100);
    ASSERT_FALSE(g_log.empty());
    EXPECT_EQ(g_log.back(), "top:command 8," + std::to_string(CBN_DBLCLK));
    EXPECT_GE(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
}

// A list or a drop-down list box with the keyboard shows it (a dotted frame
// round the chosen item, the field highlighted); a dropped list is as wide as
// its longest item.
TEST_F(Pointer, FocusedListsAndBoxesShowItAndDroppedListsFitTheirItems) {
    HWND list = CreateWindowEx(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 50, 100, 50, top, 7,
                               nullptr, nullptr);
    HWND box = CreateWindowEx(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 120, 50, 60,
                              120, top, 8, nullptr, nullptr);
    const std::string longest = "ЗОРВЕН-Документы (*.zas,*.zpt,*.zdr,*.zfr,*.zdw,*.zsp)";
    for (const char* item : {"one", "two"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    for (const std::string& item : {std::string("one"), longest})
        SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    SendMessage(list, LB_SETCURSEL, 1, 0);
    SendMessage(box, CB_SETCURSEL, 0, 0);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
    // The focus frame lies on the item's edge, right of its text.
    auto framed = [&] {
        PumpWaitingMessages();
        int n = 0;
        for (int x = 60; x < 96; ++x) n += GetWindowPixel(list, x, item.top) != GetSysColor(COLOR_HIGHLIGHT);
        return n;
    };
    auto highlighted = [&] {
        PumpWaitingMessages();
        return GetWindowPixel(box, 6, 4) == GetSysColor(COLOR_HIGHLIGHT);
    };
    SetFocus(top);
    EXPECT_EQ(framed(), 0);
    EXPECT_FALSE(highlighted());
    SetFocus(list);
    EXPECT_GT(framed(), 8) << "the focus frame";
    SetFocus(box);
    EXPECT_EQ(framed(), 0);
    EXPECT_TRUE(highlighted());

    RECT dropped;
    SendMessage(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    HDC dc = GetDC(nullptr);
    SIZE text{};
    GetTextExtentPoint32A(dc, longest.c_str(), int(longest.size()), &text);
    ReleaseDC(nullptr, dc);
    ASSERT_GT(text.cx, 60);
    EXPECT_GE(dropped.right - dropped.left, text.cx + 4) << "the long item fits";
    EXPECT_LE(dropped.right, GetSystemMetrics(SM_CXSCREEN)) << "on the screen";
}

// The Open dialog: a double-click on a folder enters it, one on a file
// chooses it; with a folder chosen in its list, or wearing the focus frame
// there, Return or the dialog's button enters the folder.
// An Open dialog for drawing sheets, starting in the folder.
struct SheetOpening {
    explicit SheetOpening(const z5test::TempDir& dir) {
        ofn.filter = "Листы (*.zdr)|*.zdr|";
        ofn.file = name;
        ofn.maxFile = sizeof name;
        ofn.initialDir = dir.path().string();
    }
    char name[512] = "";
    OPENFILENAME ofn;
};

TEST_F(Pointer, TheOpenDialogTakesDoubleClicksAndEntersTheFolderChosen) {
    z5test::TempDir dir;
    std::filesystem::create_directories(dir.file("inner"));
    std::ofstream(dir.file("a.zdr")) << "a";
    std::ofstream(dir.file("inner/b.zdr")) << "b";
    SheetOpening opening(dir);
    OPENFILENAME& ofn = opening.ofn;
    const char* name = opening.name;
    std::vector<std::string> folders;
    SetFileDialogHook([&](HWND dialog, OPENFILENAME&) {
        HWND files = GetDlgItem(dialog, kFileList), list = GetDlgItem(dialog, kFileFolderList);
        // The middle of an item of a list on the screen.
        auto at = [](HWND l, int item) {
            RECT r;
            SendMessage(l, LB_GETITEMRECT, WPARAM(item), reinterpret_cast<LPARAM>(&r));
            POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ClientToScreen(l, &p);
            return p;
        };
        auto item = [&](HWND l, const char* text) {
            return int(SendMessage(l, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(text)));
        };
        Click(at(list, item(list, "inner")), 5000);
        Click(at(list, item(list, "inner")), 100);
        folders.push_back(FileDialogFolder(dialog));
        // The list of the folder entered wears the focus frame on "..",
        // nothing selected: Return enters it.
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
        EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), item(list, ".."));
        SendMessage(dialog, WM_KEYDOWN, VK_RETURN, 0);
        folders.push_back(FileDialogFolder(dialog));
        Click(at(list, item(list, "inner")), 5000);
        Click(at(list, item(list, "inner")), 100);
        // ".." chosen, then Return: back in the first folder.
        Click(at(list, item(list, "..")), 5000);
        EXPECT_EQ(GetFocus(), list);
        SendMessage(dialog, WM_KEYDOWN, VK_RETURN, 0); // as the modal loop passes Return on
        folders.push_back(FileDialogFolder(dialog));
        // "inner" chosen, then the button.
        Click(at(list, item(list, "inner")), 5000);
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        folders.push_back(FileDialogFolder(dialog));
        Click(at(files, 0), 5000);
        Click(at(files, 0), 100); // chooses b.zdr and ends the dialog
        return int(IDCANCEL); // not asked: the double-click decided
    });
    const bool chosen = GetOpenFileName(ofn);
    SetFileDialogHook(nullptr);
    const std::string root = dir.path().string();
    EXPECT_EQ(folders, (std::vector<std::string>{root + "/inner", root, root, root + "/inner"}));
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::string(name), root + "/inner/b.zdr");
}

// Return in the file list, nothing selected, opens the file that wears the
// focus frame.
TEST_F(Pointer, ReturnInTheOpenDialogsFileListOpensTheFileWithTheFocus) {
    z5test::TempDir dir;
    std::ofstream(dir.file("a.zdr")) << "a";
    SheetOpening opening(dir);
    SetFileDialogHook([&](HWND dialog, OPENFILENAME&) {
        HWND files = GetDlgItem(dialog, kFileList);
        SetFocus(files);
        EXPECT_EQ(SendMessage(files, LB_GETCURSEL, 0, 0), LB_ERR);
        SendMessage(dialog, WM_KEYDOWN, VK_RETURN, 0);
        return int(IDCANCEL); // not asked: Return decided
    });
    const bool chosen = GetOpenFileName(opening.ofn);
    SetFileDialogHook(nullptr);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::string(opening.name), dir.path().string() + "/a.zdr");
}

namespace {

class RecordingPresenter : public Presenter {
public:
    void WindowCreated(HWND) override {}
    void WindowDestroyed(HWND) override {}
    void WindowChanged(HWND) override {}
    void WindowPainted(HWND h, const RECT& r) override {
        painted.push_back(Name(h) + " " + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                          std::to_string(r.right) + "," + std::to_string(r.bottom));
    }
    std::vector<std::string> painted;
};

} // namespace

// What is drawn on a window through GetDC (a dragged frame) is shown when the
// context is released; a context released with nothing drawn shows nothing.
TEST_F(Pointer, DrawingThroughAWindowsContextShowsWhenItIsReleased) {
    RecordingPresenter presenter;
    Presenter* old = SetPresenter(&presenter);
    HDC dc = GetDC(b);
    ReleaseDC(b, dc);
    EXPECT_TRUE(presenter.painted.empty());
    dc = GetDC(b);
    SetROP2(dc, R2_XORPEN);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 60, 10);
    ReleaseDC(b, dc);
    SetPresenter(old);
    EXPECT_EQ(presenter.painted, (std::vector<std::string>{"top 100,0,200,50"}));
}

// The tip of a tool goes once the cursor is off the tool, though the tool's
// window hears no move (the cursor went to another window).
TEST_F(Pointer, ATooltipGoesWhenTheCursorLeavesItsTool) {
    HWND tip = CreateWindowEx(0, kTooltipClass, "", WS_POPUP, 0, 0, 0, 0, top, 0, nullptr, nullptr);
    TOOLINFO tool;
    tool.hwnd = a;
    tool.uId = 1;
    tool.rect = {0, 0, 100, 50};
    tool.lpszText = const_cast<char*>("Открыть");
    SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tool));
    auto moveOverA = [&](POINT at) {
        SetCursorPos(100 + at.x, 100 + at.y);
        MSG msg{a, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y), 0, {}};
        SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    };
    moveOverA({20, 20});
    g_now += kTooltipDelay;
    PumpWaitingMessages();
    ASSERT_TRUE(IsWindowVisible(tip));
    // Still on the tool: the tip stays.
    g_now += 300;
    PumpWaitingMessages();
    EXPECT_TRUE(IsWindowVisible(tip));
    // Over the window beside it, which tells the tip nothing.
    SetCursorPos(100 + 150, 100 + 20);
    g_now += 150;
    PumpWaitingMessages();
    EXPECT_FALSE(IsWindowVisible(tip));
    // Back on the tool it comes again after the delay.
    moveOverA({30, 20});
    g_now += kTooltipDelay;
    PumpWaitingMessages();
    EXPECT_TRUE(IsWindowVisible(tip));
    DestroyWindow(tip);
}

// A top-level window made without a place is the desktop's to place until
// the program moves it; a window with a sizing border answers the smallest
// size the user may give it, though the program may make it smaller.
TEST_F(Pointer, DefaultPlacesAndSmallestSizes) {
    HWND placed = CreateWindowEx(0, "SingleClicks", "", WS_POPUP, 40, 30, 100, 80, nullptr, 0, nullptr, nullptr);
    HWND free = CreateWindowEx(0, "SingleClicks", "", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, 100, 80, nullptr,
                               0, nullptr, nullptr);
    EXPECT_FALSE(WindowPlacedByDefault(placed));
    EXPECT_TRUE(WindowPlacedByDefault(free));
    RECT r;
    GetWindowRect(free, &r);
    EXPECT_EQ(r, (RECT{0, 0, 100, 80}));
    SetWindowPos(free, nullptr, 0, 0, 120, 90, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(WindowPlacedByDefault(free)) << "resized, not moved";
    SetWindowPos(free, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_FALSE(WindowPlacedByDefault(free));

    HWND sizable = CreateWindowEx(0, "DoubleClicks", "", WS_POPUP | WS_THICKFRAME, 0, 0, 400, 300, nullptr, 0,
                                  nullptr, nullptr);
    EXPECT_EQ(MinimumWindowSize(sizable), (SIZE{300, 200}));
    EXPECT_EQ(MinimumWindowSize(placed), (SIZE{0, 0})) << "no sizing border";
    SetWindowPos(sizable, nullptr, 0, 0, 100, 250, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(sizable, &r);
    EXPECT_EQ(r, (RECT{0, 0, 100, 250}));
    for (HWND h : {placed, free, sizable}) DestroyWindow(h);
}

} // namespace pointer_test
