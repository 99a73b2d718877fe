// Check boxes, list boxes, combo boxes, the tree view and image lists, driven
// by messages as their owners drive them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/buttons.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/progress.h"
#include "platform/ui/updown.h"
#include "platform/ui/sysparams.h"

namespace common_controls_test {
namespace {

using namespace plat;

namespace {

// What the parent heard: WM_COMMAND codes and WM_NOTIFY codes by control id.
struct Heard {
    UINT message;
    int id;
    int code;
    bool operator==(const Heard&) const = default;
};
std::vector<Heard> g_heard;
UINT g_refuse = 0; // a WM_NOTIFY code the parent answers with 1 (cancel)

LRESULT ParentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND) g_heard.push_back({m, int(LOWORD(w)), int(HIWORD(w))});
    if (m == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        g_heard.push_back({m, int(hdr->idFrom), int(hdr->code)});
        return hdr->code == g_refuse ? 1 : 0;
    }
    return DefWindowProc(h, m, w, l);
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.className = "ControlsParent";
        wc.proc = ParentProc;
        wc.background = RGB(255, 255, 255);
        RegisterClass(wc);
        parent =
            CreateWindowEx(0, "ControlsParent", "", WS_VISIBLE, 0, 0, 400, 300, nullptr, 0, nullptr, nullptr);
        g_heard.clear();
        g_refuse = 0;
    }
    void TearDown() override { DestroyWindow(parent); }
    HWND Make(const char* cls, uint32_t style, int id, int x, int y, int w, int h, const char* text = "") {
        return CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, uintptr_t(id),
                              nullptr, nullptr);
    }
    std::vector<int> Codes(UINT message) {
        std::vector<int> codes;
        for (const Heard& h : g_heard)
            if (h.message == message) codes.push_back(h.code);
        g_heard.clear();
        return codes;
    }
    HWND parent = nullptr;
};

void Click(HWND hwnd, int x, int y) {
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

} // namespace

// Space or Return pressed and let go on a button clicks it once; a release
// whose press the button never had (the Return that closed a dialog over
// it) clicks nothing, nor does a press whose button lost the focus.
TEST_F(Controls, KeysClickAButtonOnlyWhenPressedAndReleasedOnIt) {
    HWND push = Make("BUTTON", BS_PUSHBUTTON, 1, 10, 10, 100, 20, "push");
    HWND box = Make("BUTTON", BS_AUTOCHECKBOX, 2, 10, 40, 100, 16, "box");
    HWND other = Make("BUTTON", BS_PUSHBUTTON, 3, 10, 70, 100, 20, "other");
    auto key = [](HWND h, UINT message, WPARAM vk) { SendMessage(h, message, vk, 1); };
    g_heard.clear();
    SetFocus(push);
    key(push, WM_KEYUP, VK_RETURN);
    key(push, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{})) << "releases alone";
    for (WPARAM vk : {WPARAM(VK_SPACE), WPARAM(VK_RETURN)}) {
        key(push, WM_KEYDOWN, vk);
        key(push, WM_KEYUP, vk);
        key(push, WM_KEYUP, vk);
    }
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{BN_CLICKED, BN_CLICKED}));
    key(push, WM_KEYDOWN, VK_SPACE);
    SetFocus(other);
    key(push, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{})) << "the focus went between press and release";
    SetFocus(box);
    key(box, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 0);
    key(box, WM_KEYDOWN, VK_SPACE);
    key(box, WM_KEYUP, VK_SPACE);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{BN_CLICKED}));
    SetFocus(nullptr);
}

TEST_F(Controls, CheckBoxesStepTheirStatesAndPaintThem) {
    HWND three = Make("BUTTON", BS_AUTO3STATE, 1, 10, 10, 100, 16, "three");
    HWND two = Make("BUTTON", BS_AUTOCHECKBOX, 2, 10, 40, 100, 16, "two");
    HWND group = Make("BUTTON", BS_GROUPBOX, 3, 150, 10, 100, 60, "group");
    for (int expected : {1, 2, 0, 1}) {
        SendMessage(three, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        SendMessage(three, WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(SendMessage(three, BM_GETCHECK, 0, 0), expected);
    }
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{BN_CLICKED, BN_CLICKED, BN_CLICKED, BN_CLICKED}));
    Click(two, 3, 3);
    Click(two, 3, 3);
    EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), 0);
    SendMessage(two, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessage(two, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(group, BM_GETCHECK, 0, 0), 0);

    // A checked box shows a dark mark; the third state a grey square in the
    // white box, no mark, that it may not be taken for a tick.
    SendMessage(three, BM_SETCHECK, BST_UNCHECKED, 0);
    UpdateWindow(three);
    auto darkIn = [&](HWND h) {
        int dark = 0;
        for (int y = 3; y < 12; ++y) // inside the box's frame
            for (int x = 2; x < 11; ++x) dark += GetWindowPixel(h, x, y) == GetSysColor(COLOR_WINDOWTEXT);
        return dark;
    };
    EXPECT_EQ(darkIn(three), 0);
    SendMessage(three, BM_SETCHECK, BST_CHECKED, 0);
    UpdateWindow(three);
    EXPECT_GT(darkIn(three), 5);
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    UpdateWindow(three);
    EXPECT_EQ(darkIn(three), 0);
    EXPECT_EQ(GetWindowPixel(three, 6, 7), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetWindowPixel(three, 2, 3), GetSysColor(COLOR_WINDOW));

    // Enabling or disabling draws the box again: its text turns grey and
    // back to black.
    auto textInk = [&](HWND h) {
        int dark = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 18; x < 60; ++x) dark += GetWindowPixel(h, x, y) == GetSysColor(COLOR_WINDOWTEXT);
        return dark;
    };
    EXPECT_GT(textInk(three), 0);
    EnableWindow(three, false);
    UpdateWindow(three);
    EXPECT_EQ(textInk(three), 0);
    EnableWindow(three, true);
    UpdateWindow(three);
    EXPECT_GT(textInk(three), 0);
}

// A check box of several lines breaks its text at "\n" (no glyph for it) and
// where a word would pass its right edge; one of one line keeps it on one.
TEST_F(Controls, CheckBoxOfSeveralLinesBreaksItsText) {
    const char* text = "first line\nsecond line with more words than fit";
    HWND several = Make("BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE, 1, 10, 10, 150, 60, text);
    HWND one = Make("BUTTON", BS_AUTOCHECKBOX, 2, 10, 100, 150, 60, text);
    // Rows of the window with ink of the text.
    auto rows = [&](HWND h) {
        UpdateWindow(h);
        RECT r;
        GetClientRect(h, &r);
        std::vector<bool> inked(size_t(r.bottom), false);
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 18; x < r.right; ++x)
                inked[size_t(y)] = inked[size_t(y)] || GetWindowPixel(h, x, y) == GetSysColor(COLOR_WINDOWTEXT);
        int lines = 0;
        for (size_t y = 0; y < inked.size(); ++y) lines += inked[y] && (y == 0 || !inked[y - 1]);
        return lines;
    };
    EXPECT_GE(rows(several), 3); // "first line", then the second wrapped
    EXPECT_EQ(rows(one), 1);
}

TEST_F(Controls, AutomaticRadioButtonsClearTheirGroupOnly) {
    HWND a = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 10, 80, 16, "a");
    HWND b = Make("BUTTON", BS_AUTORADIOBUTTON, 11, 10, 30, 80, 16, "b");
    HWND c = Make("BUTTON", BS_AUTORADIOBUTTON, 12, 10, 50, 80, 16, "c");
    HWND other = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 13, 10, 70, 80, 16, "other");
    HWND plain = Make("BUTTON", BS_RADIOBUTTON, 14, 10, 90, 80, 16, "plain");
    SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
    Click(a, 3, 3);
    Click(c, 3, 3);
    EXPECT_EQ(IsDlgButtonChecked(parent, 10), 0u);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), 1) << "another group";
    Click(plain, 3, 3);
    EXPECT_EQ(SendMessage(plain, BM_GETCHECK, 0, 0), 0) << "not automatic";
    EXPECT_TRUE(CheckDlgButton(parent, 14, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 14), 1u);
    EXPECT_FALSE(CheckDlgButton(parent, 99, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 99), 0u);
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
}

TEST_F(Controls, ProgressBarClampsItsPositionAndFillsInProportion) {
    HWND bar = Make(kProgressClass, WS_BORDER, 20, 10, 10, 102, 12);
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, 1, 0), 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETRANGE, 0, 0), 100);
    EXPECT_EQ(SendMessage(bar, PBM_SETPOS, 150, 0), 0);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 100);
    SendMessage(bar, PBM_SETRANGE32, 10, 20);
    EXPECT_EQ(SendMessage(bar, PBM_GETPOS, 0, 0), 20) << "clamped to the new range";
    SendMessage(bar, PBM_SETRANGE32, 0, 100);
    SendMessage(bar, PBM_SETPOS, 50, 0);
    EXPECT_EQ(SendMessage(bar, PBM_DELTAPOS, 10, 0), 50);
    SendMessage(bar, PBM_SETPOS, 50, 0);
    UpdateWindow(bar);
    const COLORREF fill = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(GetWindowPixel(bar, 10, 6), fill);
    EXPECT_EQ(GetWindowPixel(bar, 49, 6), fill);
    EXPECT_NE(GetWindowPixel(bar, 60, 6), fill);
}

TEST_F(Controls, UpDownAsksItsParentBeforeEachStep) {
    HWND spin = Make(kUpDownClass, 0, 30, 10, 10, 16, 20);
    SendMessage(spin, UDM_SETRANGE32, 0, 10);
    SendMessage(spin, UDM_SETPOS32, 0, 5);
    std::vector<std::pair<int, int>> asked;
    static std::vector<std::pair<int, int>>* log;
    log = &asked;
    WNDCLASS wc;
    wc.className = "UpDownAsker";
    wc.proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_NOTIFY && reinterpret_cast<NMHDR*>(l)->code == UDN_DELTAPOS) {
            auto* n = reinterpret_cast<NMUPDOWN*>(l);
            log->push_back({n->iPos, n->iDelta});
            return n->iDelta < 0; // refuse steps down
        }
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(wc);
    HWND asker = CreateWindowEx(0, "UpDownAsker", "", WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr, nullptr);
    SetParent(spin, asker);
    SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2));  // up
    SendMessage(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 18)); // down, refused
    EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{5, 1}, {6, -1}}));
    EXPECT_EQ(SendMessage(spin, UDM_GETPOS32, 0, 0), 6);
    DestroyWindow(asker);
}

TEST_F(Controls, ListBoxKeepsItemsSelectionAndNotifies) {
    HWND list = Make(kListBoxClass, LBS_SORT | LBS_NOTIFY, 5, 10, 10, 120, 100);
    for (const char* t : {"pear", "Apple", "fig"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    char text[32];
    SendMessage(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "fig");
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("APPLE")), 0);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("pe")), 2);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("kiwi")), LB_ERR);
    SendMessage(list, LB_SETCURSEL, 2, 0);
    SendMessage(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 7, 0), LB_ERR);
    RECT r;
    SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.top, 16);
    EXPECT_EQ(r.bottom, 32);
    g_heard.clear();
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    SendMessage(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 3));
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{LBN_SELCHANGE, LBN_DBLCLK}));
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 90)); // below the items
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

// A list box made with a vertical bar shows it while its items outnumber its
// rows; the bar, the wheel and the keys scroll it, and the selection made
// from the keys or from outside is brought into view.
TEST_F(Controls, ListBoxScrollsItsItemsIntoView) {
    HWND list = Make(kListBoxClass, uint32_t(WS_VSCROLL) | LBS_NOTIFY, 5, 10, 10, 120, 100); // six whole rows
    HWND plain = Make(kListBoxClass, 0, 6, 200, 10, 120, 100);
    auto top = [&] { return int(SendMessage(list, LB_GETTOPINDEX, 0, 0)); };
    auto selected = [&] { return int(SendMessage(list, LB_GETCURSEL, 0, 0)); };
    for (int i = 0; i < 6; ++i) {
        const std::string t = "item " + std::to_string(i);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        SendMessage(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    EXPECT_FALSE(IsScrollBarShown(list, SB_VERT)) << "six items fit six rows";
    for (int i = 6; i < 20; ++i) {
        const std::string t = "item " + std::to_string(i);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
        SendMessage(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
    }
    ASSERT_TRUE(IsScrollBarShown(list, SB_VERT));
    EXPECT_FALSE(IsScrollBarShown(plain, SB_VERT));
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(client.right, 120 - GetSystemMetrics(SM_CXVSCROLL));
    int low = -1, high = -1;
    GetScrollRange(list, SB_VERT, &low, &high);
    EXPECT_EQ(high, 14);

    // Keys: the selection moves and stays in view. Without a selection the
    // top row wears the focus frame: the first Down moves on from it.
    const struct {
        WPARAM key;
        int selected, top;
    } keys[] = {{VK_DOWN, 1, 0}, {VK_END, 19, 14}, {VK_UP, 18, 14}, {VK_PRIOR, 12, 12},
                {VK_PRIOR, 6, 6}, {VK_UP, 5, 5},   {VK_NEXT, 11, 6}, {VK_HOME, 0, 0}};
    for (const auto& k : keys) {
        SendMessage(list, WM_KEYDOWN, k.key, 0);
        EXPECT_EQ(selected(), k.selected) << "key " << k.key;
        EXPECT_EQ(top(), k.top) << "key " << k.key;
        EXPECT_EQ(GetScrollPos(list, SB_VERT), k.top) << "key " << k.key;
    }
    // The bar and the wheel scroll without selecting.
    const struct {
        UINT message;
        WPARAM wParam;
        int top;
    } scrolls[] = {{WM_VSCROLL, SB_LINEDOWN, 1},
                   {WM_VSCROLL, SB_PAGEDOWN, 7},
                   {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 12), 12},
                   {WM_VSCROLL, SB_PAGEDOWN, 14},
                   {WM_VSCROLL, SB_LINEDOWN, 14},
                   {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 11},
                   {WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(-240)), 14},
                   {WM_VSCROLL, SB_TOP, 0},
                   {WM_VSCROLL, SB_LINEUP, 0}};
    for (const auto& sc : scrolls) {
        SendMessage(list, sc.message, sc.wParam, 0);
        EXPECT_EQ(top(), sc.top) << sc.message << " " << sc.wParam;
    }
    EXPECT_EQ(selected(), 0);
    // A selection from outside, and a click on the half row at the bottom.
    SendMessage(list, LB_SETCURSEL, 15, 0);
    EXPECT_EQ(top(), 10);
    SendMessage(list, LB_SETTOPINDEX, 0, 0);
    SendMessage(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6 * 16 + 2));
    EXPECT_EQ(selected(), 6);
    EXPECT_EQ(top(), 1);
    // Fewer items: the top follows and the bar goes.
    for (int i = 0; i < 16; ++i) SendMessage(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(top(), 0);
    EXPECT_FALSE(IsScrollBarShown(list, SB_VERT));
    // A taller box shows more rows.
    for (int i = 0; i < 8; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("more"));
    EXPECT_TRUE(IsScrollBarShown(list, SB_VERT));
    MoveWindow(list, 10, 10, 120, 200, true);
    EXPECT_FALSE(IsScrollBarShown(list, SB_VERT));
}

// A list box made with a horizontal bar shows it while a text is wider than
// the box, and scrolls the texts by it; without a selection the keys step
// from the top row, which wears the focus frame.
TEST_F(Controls, ListBoxScrollsLongTextsSidewaysAndStepsFromItsFocusRow) {
    HWND list = Make(kListBoxClass, uint32_t(WS_VSCROLL | WS_HSCROLL) | LBS_NOTIFY, 5, 10, 10, 120, 100);
    for (int i = 0; i < 20; ++i)
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("short " + std::to_string(i)).c_str()));
    EXPECT_FALSE(IsScrollBarShown(list, SB_HORZ));
    const std::string name = "a name of a file far longer than the list is wide.zdr";
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ASSERT_TRUE(IsScrollBarShown(list, SB_HORZ));
    int low = -1, high = -1;
    GetScrollRange(list, SB_HORZ, &low, &high);
    RECT client;
    GetClientRect(list, &client);
    EXPECT_GT(high, 0);
    EXPECT_LT(high, 1000);
    EXPECT_EQ(client.right, 120 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(client.bottom, 100 - GetSystemMetrics(SM_CYHSCROLL));
    for (const auto& [code, pos] : std::vector<std::pair<WPARAM, int>>{
             {SB_LINEDOWN, 8}, {SB_BOTTOM, high}, {SB_LINEDOWN, high}, {MAKEWPARAM(SB_THUMBTRACK, 5), 5}, {SB_TOP, 0}}) {
        SendMessage(list, WM_HSCROLL, code, 0);
        EXPECT_EQ(GetScrollPos(list, SB_HORZ), pos) << code;
    }
    // The focus row: the top one, scrolled or not.
    SendMessage(list, LB_SETTOPINDEX, 5, 0);
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 6);
    SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
    SendMessage(list, LB_SETTOPINDEX, 0, 0);
    SendMessage(list, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    // The long text gone, the bar goes.
    SendMessage(list, LB_DELETESTRING, WPARAM(SendMessage(list, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                          reinterpret_cast<LPARAM>(name.c_str()))),
                0);
    EXPECT_FALSE(IsScrollBarShown(list, SB_HORZ));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    EXPECT_TRUE(IsScrollBarShown(list, SB_HORZ));
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_FALSE(IsScrollBarShown(list, SB_HORZ));
}

// The row that wears the focus frame (the selection, else the top row) is
// the row the keys act on: Space selects it, Down in a list of one row
// selects that row, and LB_GETCARETINDEX names it for Return.
TEST_F(Controls, ListBoxKeysActOnTheRowThatWearsTheFocusFrame) {
    HWND list = Make(kListBoxClass, uint32_t(WS_VSCROLL) | LBS_NOTIFY, 5, 10, 10, 120, 100); // six rows
    auto caret = [&] { return int(SendMessage(list, LB_GETCARETINDEX, 0, 0)); };
    auto selected = [&] { return int(SendMessage(list, LB_GETCURSEL, 0, 0)); };
    EXPECT_EQ(caret(), -1) << "an empty list";
    SendMessage(list, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(selected(), LB_ERR);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(".."));
    EXPECT_EQ(caret(), 0);
    for (WPARAM key : {WPARAM(VK_DOWN), WPARAM(VK_SPACE), WPARAM(VK_UP), WPARAM(VK_END)}) {
        SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
        g_heard.clear();
        SendMessage(list, WM_KEYDOWN, key, 0);
        EXPECT_EQ(selected(), 0) << "key " << key;
        EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{LBN_SELCHANGE})) << "key " << key;
    }
    SendMessage(list, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(Codes(WM_COMMAND), std::vector<int>{}) << "Space on the selected row";
    // Scrolled, without a selection: the top row; with one, the selection.
    for (int i = 1; i < 20; ++i) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    SendMessage(list, LB_SETCURSEL, WPARAM(-1), 0);
    SendMessage(list, LB_SETTOPINDEX, 7, 0);
    EXPECT_EQ(caret(), 7);
    SendMessage(list, WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(selected(), 7);
    SendMessage(list, LB_SETCURSEL, 12, 0);
    EXPECT_EQ(caret(), 12);
}

TEST_F(Controls, FocusNoticesOfEditsAndComboBoxes) {
    HWND drop = Make(kComboBoxClass, CBS_DROPDOWN, 6, 10, 10, 120, 24);
    HWND field = Make("EDIT", 0, 9, 10, 50, 120, 24);
    HWND edit = GetWindow(drop, GW_CHILD);
    g_heard.clear();
    // Into the box (its edit takes the focus), within it, and out to the field.
    SetFocus(drop);
    EXPECT_EQ(GetFocus(), edit);
    SetFocus(edit);
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{CBN_SETFOCUS}));
    SetFocus(field);
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{CBN_KILLFOCUS, EN_SETFOCUS}));
    SetFocus(edit); // a click on the box's edit
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{EN_KILLFOCUS, CBN_SETFOCUS}));
    // The box's text limit reaches its edit.
    SendMessage(drop, CB_LIMITTEXT, 3, 0);
    SetWindowText(drop, "");
    for (char c : std::string("12345")) SendMessage(edit, WM_CHAR, WPARAM(c), 0);
    EXPECT_EQ(WindowText(drop), "123");
    // Resized, the box's edit follows it (the box staying one line high).
    MoveWindow(drop, 10, 10, 150, 40, true);
    RECT r, box;
    GetClientRect(edit, &r);
    GetClientRect(drop, &box);
    EXPECT_EQ(r.right, 150 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(r.bottom, box.bottom);
}

TEST_F(Controls, ComboBoxesOfTheThreeKinds) {
    HWND drop = Make(kComboBoxClass, CBS_DROPDOWN, 6, 10, 10, 120, 24);
    HWND listOnly = Make(kComboBoxClass, CBS_DROPDOWNLIST, 7, 10, 50, 120, 24);
    HWND simple = Make(kComboBoxClass, CBS_SIMPLE, 8, 200, 10, 120, 120);
    HWND edit = GetWindow(drop, GW_CHILD);
    ASSERT_TRUE(edit);
    EXPECT_EQ(GetDlgCtrlID(edit), kComboEditId);
    EXPECT_EQ(GetWindow(listOnly, GW_CHILD), nullptr);
    EXPECT_TRUE(GetWindow(simple, GW_CHILD));
    for (HWND c : {drop, listOnly, simple})
        for (const char* t : {"one", "two", "three"})
            SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    SendMessage(drop, CB_SETCURSEL, 1, 0);
    EXPECT_EQ(WindowText(edit), "two");
    EXPECT_EQ(WindowText(drop), "two");
    SetWindowText(drop, "typed");
    EXPECT_EQ(WindowText(edit), "typed");
    SendMessage(listOnly, CB_SETCURSEL, 2, 0);
    EXPECT_EQ(WindowText(listOnly), "three");
    EXPECT_EQ(SendMessage(listOnly, CB_SETEDITSEL, 0, MAKELPARAM(-1, -1)), CB_ERR);

    // Dropping shows the list below the box as a window of its own.
    g_heard.clear();
    SendMessage(drop, CB_SHOWDROPDOWN, 1, 0);
    EXPECT_EQ(SendMessage(drop, CB_GETDROPPEDSTATE, 0, 0), 1);
    RECT dropped, box;
    SendMessage(drop, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
    GetWindowRect(drop, &box);
    EXPECT_EQ(dropped.left, box.left);
    EXPECT_EQ(dropped.top, box.top);
    EXPECT_EQ(dropped.bottom - box.bottom, 3 * 16 + 2);
    dropped.top = box.bottom; // the list
    HWND shown = WindowFromPoint(POINT{dropped.left + 5, dropped.top + 20});
    ASSERT_TRUE(shown);
    EXPECT_NE(shown, drop);
    // A click on the third item chooses it and closes the list.
    POINT at{dropped.left + 5, dropped.top + 2 * 16 + 5};
    ScreenToClient(shown, &at);
    Click(shown, at.x, at.y);
    EXPECT_EQ(SendMessage(drop, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(drop, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(WindowText(edit), "three");
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    EXPECT_FALSE(IsWindow(shown));
    // Closed without a choice.
    SendMessage(drop, CB_SHOWDROPDOWN, 1, 0);
    SendMessage(drop, CB_SHOWDROPDOWN, 0, 0);
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));

    // A simple combo box shows its list below its edit; a click there selects.
    RECT simpleClient;
    GetClientRect(simple, &simpleClient);
    RECT editRect;
    GetClientRect(GetWindow(simple, GW_CHILD), &editRect);
    Click(simple, 5, editRect.bottom + 16 + 4);
    EXPECT_EQ(SendMessage(simple, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(WindowText(simple), "two");
    EXPECT_EQ(SendMessage(simple, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>("TWO")), 1);
}

// A drop-down box of a dialog template is given its height with the list
// dropped: closed it stands one line high, so that the controls below it
// take the mouse, and the height given stays its dropped height.
TEST_F(Controls, DropDownBoxStandsOneLineHighUntilOpened) {
    HWND below = Make("BUTTON", BS_AUTOCHECKBOX, 31, 10, 50, 120, 16, "below");
    for (uint32_t kind : {CBS_DROPDOWNLIST, CBS_DROPDOWN}) {
        HWND box = Make(kComboBoxClass, kind, 30, 10, 10, 120, 150);
        RECT r, dropped;
        GetWindowRect(box, &r);
        EXPECT_EQ(r.bottom - r.top, 16 + 6) << "one line of the default item height";
        SendMessage(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        EXPECT_EQ(dropped.bottom - dropped.top, 150);
        POINT p{15, 55};
        ClientToScreen(parent, &p);
        EXPECT_EQ(WindowFromPoint(p), below);
        // With a font, a line of that font; a height set later is the
        // dropped height again.
        HFONT f = CreateFontIndirectA(LOGFONT{});
        SendMessage(box, WM_SETFONT, reinterpret_cast<WPARAM>(f), 0);
        TEXTMETRIC tm{};
        HDC dc = GetDC(nullptr);
        HGDIOBJ old = SelectObject(dc, f);
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(nullptr, dc);
        GetWindowRect(box, &r);
        EXPECT_EQ(r.bottom - r.top, tm.tmHeight + 8);
        MoveWindow(box, 10, 10, 140, 200, true);
        GetWindowRect(box, &r);
        EXPECT_EQ(r.bottom - r.top, tm.tmHeight + 8);
        EXPECT_EQ(r.right - r.left, 140);
        SendMessage(box, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        EXPECT_EQ(dropped.bottom - dropped.top, 200);
        // A height below a line is kept.
        MoveWindow(box, 10, 10, 140, 12, true);
        GetWindowRect(box, &r);
        EXPECT_EQ(r.bottom - r.top, 12);
        DestroyWindow(box);
        DeleteObject(f);
    }
}

// Radio buttons are round with a dot; the arrow keys move within their
// group, turning the next one on.
TEST_F(Controls, RadioButtonsAreRoundAndTheArrowsStepThroughTheirGroup) {
    HWND a = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 40, 10, 10, 80, 16, "a");
    HWND b = Make("BUTTON", BS_AUTORADIOBUTTON, 41, 10, 30, 80, 16, "b");
    HWND c = Make("BUTTON", BS_AUTORADIOBUTTON, 42, 10, 50, 80, 16, "c");
    HWND next = Make("BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 43, 10, 70, 80, 16, "next");
    HWND box = Make("BUTTON", BS_AUTOCHECKBOX, 44, 10, 90, 80, 16, "box");
    SendMessage(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(box, BM_SETCHECK, BST_CHECKED, 0);
    for (HWND h : {a, b, box}) UpdateWindow(h);
    // The box is 13 pixels, from (0, 1): a round one shows the face in its
    // corners, a square one its frame.
    EXPECT_EQ(GetWindowPixel(a, 0, 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetWindowPixel(box, 0, 1), GetSysColor(COLOR_WINDOWFRAME));
    EXPECT_EQ(GetWindowPixel(a, 6, 7), GetSysColor(COLOR_WINDOWTEXT)) << "the dot";
    EXPECT_EQ(GetWindowPixel(b, 6, 7), GetSysColor(COLOR_WINDOW));
    g_heard.clear();
    SetFocus(a);
    SendMessage(a, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SendMessage(a, BM_GETCHECK, 0, 0), 0);
    EXPECT_EQ(SendMessage(b, BM_GETCHECK, 0, 0), 1);
    // Past the group's end to its first; a disabled one is passed over.
    EnableWindow(c, false);
    SendMessage(b, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(GetFocus(), a);
    SendMessage(a, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SendMessage(next, BM_GETCHECK, 0, 0), 0) << "another group";
    EXPECT_EQ(Codes(WM_COMMAND), (std::vector<int>{BN_CLICKED, BN_CLICKED, BN_CLICKED}));
}

TEST_F(Controls, TreeViewItemsNotificationsAndHitTests) {
    HWND tree = Make(kTreeViewClass, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 9, 10, 10, 200, 200);
    auto insert = [&](HTREEITEM parentItem, HTREEITEM after, const char* text) {
        TVINSERTSTRUCT ins;
        ins.hParent = parentItem;
        ins.hInsertAfter = after;
        ins.item.mask = TVIF_TEXT | TVIF_PARAM;
        ins.item.pszText = const_cast<char*>(text);
        ins.item.lParam = LPARAM(text[0]);
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    };
    auto next = [&](UINT code, HTREEITEM item) {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    };
    HTREEITEM b = insert(TVI_ROOT, TVI_LAST, "b");
    HTREEITEM a = insert(TVI_ROOT, TVI_FIRST, "a");
    HTREEITEM c = insert(nullptr, b, "c");
    HTREEITEM a1 = insert(a, TVI_LAST, "a1");
    EXPECT_EQ(next(TVGN_ROOT, nullptr), a);
    EXPECT_EQ(next(TVGN_NEXT, a), b);
    EXPECT_EQ(next(TVGN_NEXT, b), c);
    EXPECT_EQ(next(TVGN_PREVIOUS, a), nullptr);
    EXPECT_EQ(next(TVGN_CHILD, a), a1);
    EXPECT_EQ(next(TVGN_PARENT, a1), a);
    EXPECT_EQ(next(TVGN_PARENT, a), nullptr);
    EXPECT_EQ(next(TVGN_NEXTVISIBLE, a), b); // a is collapsed
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 4);

    // Expanding asks first; a refusal keeps the branch closed.
    g_heard.clear();
    g_refuse = TVN_ITEMEXPANDING;
    EXPECT_EQ(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)), 0);
    g_refuse = 0;
    EXPECT_EQ(SendMessage(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(a)), 1);
    EXPECT_EQ(next(TVGN_NEXTVISIBLE, a), a1);
    EXPECT_EQ(Codes(WM_NOTIFY),
              (std::vector<int>{int(TVN_ITEMEXPANDING), int(TVN_ITEMEXPANDING), int(TVN_ITEMEXPANDED)}));

    // Selecting; a collapsed branch takes the selection of its hidden member.
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a1));
    EXPECT_EQ(next(TVGN_CARET, nullptr), a1);
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<int>{int(TVN_SELCHANGING), int(TVN_SELCHANGED)}));
    SendMessage(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(a));
    EXPECT_EQ(next(TVGN_CARET, nullptr), a);
    g_refuse = TVN_SELCHANGING;
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(c));
    EXPECT_EQ(next(TVGN_CARET, nullptr), a);
    g_refuse = 0;

    // Hit tests along the first row: indent, button, label, beyond.
    struct Case {
        int x;
        UINT flags;
    } cases[] = {
        {1, TVHT_ONITEMINDENT}, {12, TVHT_ONITEMBUTTON}, {25, TVHT_ONITEMLABEL}, {190, TVHT_ONITEMRIGHT}};
    for (const Case& cs : cases) {
        TVHITTESTINFO info;
        info.pt = {cs.x, 5};
        EXPECT_EQ(
            reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))),
            a);
        EXPECT_EQ(info.flags, cs.flags) << cs.x;
    }
    TVHITTESTINFO below;
    below.pt = {25, 150};
    EXPECT_EQ(SendMessage(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&below)), 0);
    EXPECT_EQ(below.flags, TVHT_NOWHERE);
    // A click on the button toggles the branch.
    SendMessage(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 5));
    EXPECT_EQ(next(TVGN_NEXTVISIBLE, a), a1);

    TVITEM item;
    item.mask = TVIF_PARAM | TVIF_CHILDREN | TVIF_STATE;
    item.hItem = a;
    ASSERT_EQ(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)), 1);
    EXPECT_EQ(item.lParam, LPARAM('a'));
    EXPECT_EQ(item.cChildren, 1);
    EXPECT_TRUE(item.state & TVIS_EXPANDED);

    // Deleting a branch tells of every item and forgets the handles.
    g_heard.clear();
    EXPECT_EQ(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(a)), 1);
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<int>{int(TVN_DELETEITEM), int(TVN_DELETEITEM)}));
    EXPECT_EQ(next(TVGN_CARET, nullptr), nullptr);
    item.hItem = a1;
    EXPECT_EQ(SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item)), 0);
    EXPECT_EQ(SendMessage(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)), 1);
    EXPECT_EQ(SendMessage(tree, TVM_GETCOUNT, 0, 0), 0);
}

// The keys act on the row that wears the focus frame: a tree that gets the
// focus with nothing selected selects its top row; items added after that
// (nothing selected) have the focus frame on the top row, and Right opens
// it, Down moves on from it.
TEST_F(Controls, TreeKeysActOnTheRowThatWearsTheFocusFrame) {
    HWND tree = Make(kTreeViewClass, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 9, 10, 10, 200, 200);
    auto insert = [&](HTREEITEM parentItem, const char* text) {
        TVINSERTSTRUCT ins;
        ins.hParent = parentItem;
        ins.hInsertAfter = TVI_LAST;
        ins.item.mask = TVIF_TEXT;
        ins.item.pszText = const_cast<char*>(text);
        return reinterpret_cast<HTREEITEM>(
            SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    };
    auto selected = [&] {
        return reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    };
    auto expanded = [&](HTREEITEM item) {
        TVITEM v;
        v.mask = TVIF_STATE;
        v.hItem = item;
        SendMessage(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&v));
        return (v.state & TVIS_EXPANDED) != 0;
    };
    auto key = [&](WPARAM k) { SendMessage(tree, WM_KEYDOWN, k, 0); };
    SetFocus(tree); // empty: nothing to select
    EXPECT_EQ(selected(), nullptr);
    HTREEITEM a = insert(TVI_ROOT, "a"), b = insert(TVI_ROOT, "b");
    HTREEITEM a1 = insert(a, "a1");
    insert(b, "b1");
    key(VK_RIGHT);
    EXPECT_TRUE(expanded(a)) << "Right opens the row with the focus frame";
    EXPECT_EQ(selected(), nullptr);
    key(VK_DOWN);
    EXPECT_EQ(selected(), a1) << "Down moves on from the row with the focus frame";
    key(VK_LEFT);
    EXPECT_EQ(selected(), a);
    key(VK_LEFT);
    EXPECT_FALSE(expanded(a));
    key(VK_END);
    EXPECT_EQ(selected(), b);
    key(VK_RIGHT);
    EXPECT_TRUE(expanded(b));
    key(VK_HOME);
    EXPECT_EQ(selected(), a);
    // The focus taken and given back with nothing selected: the top row is selected.
    HWND other = Make("EDIT", WS_TABSTOP, 10, 10, 220, 100, 20);
    SetFocus(other);
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, 0);
    g_heard.clear();
    SetFocus(tree);
    EXPECT_EQ(selected(), a);
    EXPECT_EQ(Codes(WM_NOTIFY), (std::vector<int>{int(TVN_SELCHANGING), int(TVN_SELCHANGED)}));
}

// The tree shows whether it has the focus: its selection in the highlight
// colour with the focus frame while focused, in the face colour (shown
// always) without it.
TEST_F(Controls, TheTreeShowsItsFocus) {
    HWND tree = Make(kTreeViewClass, TVS_SHOWSELALWAYS, 9, 10, 10, 200, 100);
    HWND other = Make("EDIT", WS_TABSTOP, 10, 10, 120, 100, 20);
    TVINSERTSTRUCT ins;
    ins.hParent = TVI_ROOT;
    ins.hInsertAfter = TVI_LAST;
    ins.item.mask = TVIF_TEXT;
    ins.item.pszText = const_cast<char*>("page");
    auto item = reinterpret_cast<HTREEITEM>(SendMessage(tree, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins)));
    SendMessage(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    auto count = [&](COLORREF colour) {
        UpdateWindow(tree);
        int n = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 60; ++x) n += GetWindowPixel(tree, x, y) == colour;
        return n;
    };
    SetFocus(other);
    EXPECT_EQ(count(GetSysColor(COLOR_HIGHLIGHT)), 0);
    EXPECT_GT(count(GetSysColor(COLOR_BTNFACE)), 20);
    SetFocus(tree);
    EXPECT_GT(count(GetSysColor(COLOR_HIGHLIGHT)), 20);
    SetFocus(other);
    EXPECT_EQ(count(GetSysColor(COLOR_HIGHLIGHT)), 0);
}

TEST_F(Controls, ImageListsCutPicturesAndKeepTransparency) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP strip = CreateBitmap(8, 4, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, strip);
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255)), red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, RECT{0, 0, 8, 4}, white);
    FillRect(dc, RECT{5, 1, 7, 3}, red); // in the second picture
    SelectObject(dc, old);
    HIMAGELIST list = ImageList_Create(4, 4, 0, 2, 1);
    EXPECT_EQ(ImageList_AddMasked(list, strip, RGB(255, 255, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    HBITMAP target = CreateBitmap(4, 4, 1, 32, nullptr);
    old = SelectObject(dc, target);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(dc, RECT{0, 0, 4, 4}, blue);
    EXPECT_TRUE(ImageList_Draw(list, 1, dc, 0, 0, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_FALSE(ImageList_Draw(list, 2, dc, 0, 0, ILD_TRANSPARENT));
    SelectObject(dc, old);
    EXPECT_TRUE(ImageList_Destroy(list));
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    for (HGDIOBJ o : {HGDIOBJ(white), HGDIOBJ(red), HGDIOBJ(blue), HGDIOBJ(strip), HGDIOBJ(target)})
        DeleteObject(o);
    DeleteDC(dc);
}

}  // namespace
}  // namespace common_controls_test
