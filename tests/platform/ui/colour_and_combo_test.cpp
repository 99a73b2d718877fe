// The colour dialog as a user drives it with the mouse and the keys, and the
// dropped list of a combo box with more items than it has rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/colour_dialog.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/menubar.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"

namespace colour_and_combo_test {

using namespace plat;

namespace {

POINT ScreenCentre(HWND hwnd, RECT r) {
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(hwnd, &p);
    return p;
}

void ClickAt(POINT screen) {
    InjectMouse(WM_LBUTTONDOWN, screen, MK_LBUTTON);
    InjectMouse(WM_LBUTTONUP, screen);
    PumpWaitingMessages();
}

void ClickSwatch(HWND grid, int index) { ClickAt(ScreenCentre(grid, ColourSwatchRect(grid, index))); }

void ClickControl(HWND control) {
    RECT r;
    GetClientRect(control, &r);
    ClickAt(ScreenCentre(control, r));
}

// A run of the dialog over the colour given and a custom-colour table.
// The caller's custom colours: greys.
struct CustomTable {
    COLORREF custom[kCustomColourCount];
    CustomTable() {
        for (int i = 0; i < kCustomColourCount; ++i) custom[i] = RGB(16 * i, 16 * i, 16 * i);
    }
};

struct ChooserRun : CustomTable {
    CHOOSECOLOR data;
    ColourDialog dialog;
    explicit ChooserRun(COLORREF colour, unsigned flags = CC_RGBINIT)
        : data{nullptr, colour, custom, flags, 0}, dialog(nullptr, data, "") {
        ShowWindow(dialog.Handle(), SW_SHOW);
        UpdateWindow(dialog.Handle());
        PumpWaitingMessages();
    }
    HWND Item(int id) const { return GetDlgItem(dialog.Handle(), id); }
    // The colour the dialog shows at the middle of a control's swatch.
    COLORREF Shown(HWND grid, int index) const {
        POINT p = ScreenCentre(grid, ColourSwatchRect(grid, index));
        ScreenToClient(dialog.Handle(), &p);
        return GetWindowPixel(dialog.Handle(), p.x, p.y);
    }
};

} // namespace

// The dialog shows its swatches with the colour offered selected and its
// parts in the fields; a click on another swatch and OK return that colour.
TEST(ColourDialog, ShowsTheSwatchesAndOkReturnsTheOneClicked) {
    ChooserRun run(BasicColour(13));
    HWND basic = run.Item(kBasicColoursId), custom = run.Item(kCustomColoursId);
    ASSERT_TRUE(basic && custom);
    for (int i = 0; i < kBasicColourCount; ++i) EXPECT_EQ(run.Shown(basic, i), BasicColour(i)) << i;
    for (int i = 0; i < kCustomColourCount; ++i) EXPECT_EQ(run.Shown(custom, i), run.custom[i]) << i;
    // The palette is of distinct colours and holds black, white and the full colours.
    std::vector<COLORREF> seen;
    for (int i = 0; i < kBasicColourCount; ++i) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), BasicColour(i)), 0) << i;
        seen.push_back(BasicColour(i));
    }
    for (COLORREF c : {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)})
        EXPECT_EQ(std::count(seen.begin(), seen.end(), c), 1);

    EXPECT_EQ(SelectedColourSwatch(basic), 13);
    EXPECT_EQ(SelectedColourSwatch(custom), -1);
    RECT cell = ColourSwatchRect(basic, 13);
    POINT edge{cell.left, (cell.top + cell.bottom) / 2};
    ClientToScreen(basic, &edge);
    ScreenToClient(run.dialog.Handle(), &edge);
    EXPECT_EQ(run.Shown(run.Item(kChosenColourId), 0), BasicColour(13));
    EXPECT_NE(GetWindowPixel(run.dialog.Handle(), edge.x, edge.y), GetSysColor(COLOR_BTNFACE)) << "marked";
    const COLORREF offered = BasicColour(13);
    EXPECT_EQ(WindowText(run.Item(kRedEditId)), std::to_string(GetRValue(offered)));
    EXPECT_EQ(WindowText(run.Item(kGreenEditId)), std::to_string(GetGValue(offered)));
    EXPECT_EQ(WindowText(run.Item(kBlueEditId)), std::to_string(GetBValue(offered)));

    ClickSwatch(basic, 42);
    ClickControl(run.Item(IDOK));
    EXPECT_EQ(run.dialog.Execute(), IDOK);
    EXPECT_EQ(run.data.rgbResult, BasicColour(42));
    EXPECT_EQ(run.custom[0], RGB(0, 0, 0)) << "the custom colours were not touched";
}

// Cancel, Escape and closing by the window manager return no choice, and
// custom colours added before leave the caller's table as it was.
TEST(ColourDialog, CancelEscapeAndClosingReturnNoChoice) {
    enum End { kCancelButton, kEscape, kClose };
    for (End end : {kCancelButton, kEscape, kClose}) {
        ChooserRun run(RGB(1, 2, 3));
        EXPECT_EQ(SelectedColourSwatch(run.Item(kBasicColoursId)), -1) << "not a basic colour";
        ClickSwatch(run.Item(kBasicColoursId), 2);
        ClickControl(run.Item(kAddCustomColourId));
        switch (end) {
        case kCancelButton: ClickControl(run.Item(IDCANCEL)); break;
        case kEscape: PostMessage(run.Item(kBasicColoursId), WM_KEYDOWN, VK_ESCAPE, 0); break;
        case kClose: PostMessage(run.dialog.Handle(), WM_CLOSE, 0, 0); break;
        }
        EXPECT_EQ(run.dialog.Execute(), IDCANCEL) << end;
        EXPECT_EQ(run.data.rgbResult, RGB(1, 2, 3)) << end;
        EXPECT_EQ(run.custom[0], RGB(0, 0, 0)) << end;
    }
}

// Typed parts make the colour; the add button puts it into the custom
// colours, which OK hands back; the arrows step through a grid.
TEST(ColourDialog, TypedPartsAndCustomColoursComeBackWithOk) {
    ChooserRun run(0, 0);
    HWND green = run.Item(kGreenEditId), basic = run.Item(kBasicColoursId), custom = run.Item(kCustomColoursId);
    EXPECT_EQ(WindowText(green), "0");
    SendMessage(green, EM_SETSEL, 0, -1);
    for (char c : std::string("300")) SendMessage(green, WM_CHAR, WPARAM(uint8_t(c)), 0); // above 255: 255
    SendMessage(run.Item(kBlueEditId), EM_SETSEL, 0, -1);
    for (char c : std::string("77")) SendMessage(run.Item(kBlueEditId), WM_CHAR, WPARAM(uint8_t(c)), 0);
    const COLORREF typed = RGB(0, 255, 77);
    PumpWaitingMessages();
    EXPECT_EQ(run.Shown(run.Item(kChosenColourId), 0), typed);
    ClickSwatch(custom, 5);
    EXPECT_EQ(run.Shown(run.Item(kChosenColourId), 0), run.custom[5]);
    // The add button fills the selected custom swatch (the first free one
    // when none is selected).
    SendMessage(green, EM_SETSEL, 0, -1);
    for (char c : std::string("255")) SendMessage(green, WM_CHAR, WPARAM(uint8_t(c)), 0);
    EXPECT_EQ(SelectedColourSwatch(custom), -1);
    ClickControl(run.Item(kAddCustomColourId));
    const COLORREF added = RGB(80, 255, 80);
    // The arrows move the selection in the basic grid.
    SendMessage(basic, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(SelectedColourSwatch(basic), 0);
    SendMessage(basic, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SelectedColourSwatch(basic), 8);
    PostMessage(basic, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(run.dialog.Execute(), IDOK);
    EXPECT_EQ(run.data.rgbResult, BasicColour(8));
    EXPECT_EQ(run.custom[0], added);
    EXPECT_EQ(run.custom[5], RGB(80, 80, 80));
}

// ---- Combo box ------------------------------------------------------------------------

// Whether the input waiting has all been taken.
bool InputTaken() {
    MSG msg;
    return !PeekMessage(&msg, nullptr, PM_NOREMOVE | PM_QS_INPUT);
}
int g_escapesHeard = 0; // Escape passed on to the window by its modal loop

std::vector<unsigned> g_endsHeard; // CBN_SELENDOK and CBN_SELENDCANCEL, as the box told them
constexpr int kBeneathId = 7;      // a button that a test puts under the dropped list
int g_beneathClicks = 0;

LRESULT ComboParent(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_COMMAND && LOWORD(w) == kBeneathId && HIWORD(w) == BN_CLICKED) ++g_beneathClicks;
    if (m == WM_COMMAND && (HIWORD(w) == CBN_SELENDOK || HIWORD(w) == CBN_SELENDCANCEL))
        g_endsHeard.push_back(HIWORD(w));
    if (m == WM_KEYDOWN && w == VK_ESCAPE) ++g_escapesHeard;
    return DefWindowProc(h, m, w, l);
}

class LongCombo : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.className = "LongComboParent";
        wc.proc = ComboParent;
        wc.background = RGB(255, 255, 255);
        RegisterClass(wc);
        parent =
            CreateWindowEx(0, "LongComboParent", "", WS_VISIBLE, 100, 100, 300, 200, nullptr, 0, nullptr, nullptr);
        combo = CreateWindowEx(0, kComboBoxClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | GetParam(), 10, 10, 150,
                               200, parent, 5, nullptr, nullptr);
        for (int i = 1; i <= 20; ++i)
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(("item " + std::to_string(i)).c_str()));
        SendMessage(combo, CB_SETCURSEL, 0, 0);
    }
    void TearDown() override { DestroyWindow(parent); }
    HWND Drop() {
        SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
        RECT box;
        GetWindowRect(combo, &box);
        HWND list = WindowFromPoint(POINT{box.left + 5, box.bottom + 5});
        return list != combo && list != parent ? list : nullptr;
    }
    // Clicks the list's bottom row.
    void ClickLastRow(HWND list) {
        RECT r;
        GetClientRect(list, &r);
        ClickAt(ScreenCentre(list, RECT{r.left, r.bottom - 10, r.right - 10, r.bottom - 4}));
        PumpWaitingMessages();
    }
    HWND parent = nullptr, combo = nullptr;
};

TEST_P(LongCombo, DroppedListScrollsByWheelAndBarAndChoosesTheLastItem) {
    HWND list = Drop();
    ASSERT_TRUE(list);
    EXPECT_TRUE(IsScrollBarShown(list, SB_VERT));
    int low = -1, high = -1;
    GetScrollRange(list, SB_VERT, &low, &high);
    EXPECT_EQ(high - low, 12) << "20 items over 8 rows";
    // Four notches towards the user bring the 20th item to the bottom row, and no further.
    RECT r;
    GetClientRect(list, &r);
    for (int i = 0; i < 5; ++i) InjectWheel(ScreenCentre(list, r), -120);
    PumpWaitingMessages();
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 12);
    InjectWheel(ScreenCentre(list, r), 120);
    PumpWaitingMessages();
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 9);
    // The bar's lower arrow scrolls a line at a time.
    RECT window;
    GetWindowRect(list, &window);
    for (int i = 0; i < 3; ++i) ClickAt(POINT{window.right - 4, window.bottom - 4});
    PumpWaitingMessages();
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 12);
    ClickLastRow(list);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 19);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    // Dropped again, it opens with the chosen item in view.
    list = Drop();
    ASSERT_TRUE(list);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 12);
    SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
}

TEST_P(LongCombo, ArrowKeysBringTheSelectedItemIntoView) {
    SetFocus(combo);
    HWND list = Drop();
    ASSERT_TRUE(list);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 0);
    for (int i = 0; i < 19; ++i) {
        InjectKey(VK_DOWN, true);
        InjectKey(VK_DOWN, false);
    }
    PumpWaitingMessages();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 19);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 12);
    UpdateWindow(list);
    RECT r;
    GetClientRect(list, &r);
    POINT p = ScreenCentre(list, RECT{r.left, r.bottom - 10, r.right, r.bottom - 4});
    ScreenToClient(list, &p);
    EXPECT_EQ(GetWindowPixel(list, 1, p.y), GetSysColor(COLOR_HIGHLIGHT)) << "the last row shows the selected item";
    // Page Up goes a list's rows back and keeps the item at the top row.
    InjectKey(VK_PRIOR, true);
    InjectKey(VK_PRIOR, false);
    PumpWaitingMessages();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 11);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 11);
    // Enter takes the item and closes the list.
    SendMessage(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(WindowText(combo), "item 12");
}

// While its window runs modally (a dialog), the dropped list takes the
// wheel and the mouse, and Enter and Escape are the list's, not the dialog's.
TEST_P(LongCombo, ListOfAModalWindowTakesTheMouseAndTheKeys) {
    SetFocus(combo);
    HWND list = Drop();
    ASSERT_TRUE(list);
    auto runModal = [&] { RunModalLoop(parent, nullptr, InputTaken); };
    RECT r;
    GetClientRect(list, &r);
    for (int i = 0; i < 4; ++i) InjectWheel(ScreenCentre(list, r), -120);
    InjectMouse(WM_LBUTTONDOWN, ScreenCentre(list, RECT{r.left, r.bottom - 10, r.right - 10, r.bottom - 4}),
                MK_LBUTTON);
    InjectMouse(WM_LBUTTONUP, ScreenCentre(list, RECT{r.left, r.bottom - 10, r.right - 10, r.bottom - 4}));
    runModal();
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 19);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    for (int key : {VK_ESCAPE, VK_RETURN}) {
        SendMessage(combo, CB_SETCURSEL, 3, 0);
        ASSERT_TRUE(Drop());
        InjectKey(VK_DOWN, true);
        InjectKey(VK_DOWN, false);
        InjectKey(key, true);
        InjectKey(key, false);
        runModal();
        EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0) << key;
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 4) << key;
    }
}

// Alt+Down and Alt+Up drop and close the list as F4 does, from the box and
// from its edit; Escape with the list dropped closes the list, and the
// modal window hears only the Escape that comes after.
TEST_P(LongCombo, AltDownAndAltUpDropAndCloseTheList) {
    SetFocus(combo);
    auto press = [](int key, bool alt = false) {
        if (alt) InjectKey(VK_MENU, true);
        InjectKey(key, true);
        InjectKey(key, false);
        if (alt) InjectKey(VK_MENU, false);
    };
    auto runModal = [&] { RunModalLoop(parent, nullptr, InputTaken); };
    auto dropped = [&] { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    g_escapesHeard = 0;
    press(VK_DOWN, true);
    runModal();
    EXPECT_TRUE(dropped()) << "Alt+Down";
    press(VK_DOWN);
    press(VK_UP, true);
    runModal();
    EXPECT_FALSE(dropped()) << "Alt+Up";
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1) << "the item Down chose stays";
    press(VK_UP, true);
    runModal();
    EXPECT_TRUE(dropped()) << "Alt+Up on a closed list";
    press(VK_DOWN, true);
    runModal();
    EXPECT_FALSE(dropped()) << "Alt+Down on a dropped list";
    press(VK_DOWN, true);
    press(VK_ESCAPE);
    runModal();
    EXPECT_FALSE(dropped());
    EXPECT_EQ(g_escapesHeard, 0) << "the Escape that closed the list";
    press(VK_ESCAPE);
    runModal();
    EXPECT_EQ(g_escapesHeard, 1);
}

// A press outside the dropped list closes it without a choice, and so does
// the focus leaving the box; a press on the box's arrow drops the list and
// the next one closes it, the release of the first choosing nothing.
TEST_P(LongCombo, APressElsewhereOrTheFocusLeavingClosesTheList) {
    HWND other = CreateWindowEx(0, "BUTTON", "other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 10, 80, 20,
                                parent, 6, nullptr, nullptr);
    auto dropped = [&] { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    RECT box;
    GetWindowRect(combo, &box);
    const POINT arrow{box.right - 4, (box.top + box.bottom) / 2};
    SetFocus(combo);
    ClickAt(arrow);
    EXPECT_TRUE(dropped()) << "a click on the arrow";
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    ClickAt(arrow);
    EXPECT_FALSE(dropped()) << "a second click on the arrow";
    RECT client;
    GetClientRect(parent, &client);
    for (POINT elsewhere : {ScreenCentre(parent, RECT{0, client.bottom - 20, 20, client.bottom}),
                            ScreenCentre(other, RECT{0, 0, 80, 20})}) {
        ASSERT_TRUE(Drop());
        InjectKey(VK_DOWN, true);
        InjectKey(VK_DOWN, false);
        PumpWaitingMessages();
        ClickAt(elsewhere);
        EXPECT_FALSE(dropped()) << elsewhere.x;
        EXPECT_EQ(GetFocus() == other, false) << "the press went no further";
    }
    ASSERT_TRUE(Drop());
    SetFocus(other);
    EXPECT_FALSE(dropped()) << "the focus left";
    EXPECT_EQ(GetCapture(), nullptr);
}

// The list closes without a choice, the selection as it was, when the user
// has left it: its window moved or resized, a menu opened.
TEST_P(LongCombo, TheListClosesWithoutAChoiceWhenItsWindowMovesOrAMenuOpens) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 1, "item");
    const struct {
        const char* way;
        void (*leave)(HWND parent, HMENU menu);
    } ways[] = {
        {"moved", [](HWND p, HMENU) { SetWindowPos(p, nullptr, 130, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
        {"resized", [](HWND p, HMENU) { SetWindowPos(p, nullptr, 0, 0, 320, 220, SWP_NOMOVE | SWP_NOZORDER); }},
        {"menu", [](HWND p, HMENU m) { TrackPopupMenu(m, 0, 120, 120, p); }},
    };
    SetFocus(combo);
    SendMessage(combo, CB_SETCURSEL, 3, 0);
    for (const auto& w : ways) {
        ASSERT_TRUE(Drop()) << w.way;
        g_endsHeard.clear();
        w.leave(parent, menu);
        PumpWaitingMessages();
        EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0) << w.way;
        EXPECT_EQ(g_endsHeard, std::vector<unsigned>{CBN_SELENDCANCEL}) << w.way;
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3) << w.way;
        EXPECT_EQ(WindowText(combo), "item 4") << w.way;
        EXPECT_EQ(GetCapture(), nullptr) << w.way;
    }
    // The box's own place changing (its window laid out) leaves the list open.
    ASSERT_TRUE(Drop());
    SetWindowPos(combo, nullptr, 12, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_NE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
    DestroyMenu(menu);
}

// A click chooses an item only when the button goes down and up on it: a
// press dragged to another item or off the list, or one that began on the
// box, chooses nothing and leaves the list open.
TEST_P(LongCombo, AClickChoosesOnlyTheItemPressedAndLetGoOn) {
    HWND list = Drop();
    ASSERT_TRUE(list);
    RECT r;
    GetClientRect(list, &r);
    const int row = (r.bottom - 2) / 8; // eight rows in a frame
    auto rowPoint = [&](int i) { return ScreenCentre(list, RECT{0, i * row, r.right - 20, (i + 1) * row}); };
    RECT box;
    GetWindowRect(combo, &box);
    const POINT arrow{box.right - 4, (box.top + box.bottom) / 2};
    RECT outside;
    GetClientRect(parent, &outside);
    const POINT away = ScreenCentre(parent, RECT{outside.right - 20, 0, outside.right, 20});
    const POINT third = rowPoint(3); // the list drops again at the same place
    const struct {
        POINT down, up;
        bool closed; // the press drops the list
    } drags[] = {{rowPoint(2), rowPoint(5), false}, {rowPoint(2), away, false}, {arrow, rowPoint(4), true}};
    g_endsHeard.clear();
    for (const auto& d : drags) {
        if (d.closed) SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
        InjectMouse(WM_LBUTTONDOWN, d.down, MK_LBUTTON);
        PumpWaitingMessages();
        ASSERT_NE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
        InjectMouse(WM_LBUTTONUP, d.up);
        PumpWaitingMessages();
        EXPECT_NE(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0) << d.down.y << " to " << d.up.y;
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0) << d.down.y << " to " << d.up.y;
    }
    EXPECT_EQ(std::count(g_endsHeard.begin(), g_endsHeard.end(), unsigned(CBN_SELENDOK)), 0);
    ClickAt(third);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(g_endsHeard.back(), unsigned(CBN_SELENDOK));
}

// A click that chooses an item closes the list, and the rest of a double or
// triple click (each press within the double-click time of the last and
// near it, and the releases) reaches nothing beneath the list: the button
// there is not pressed. A press later than that, or away from the click, is
// a click of its own again.
TEST_P(LongCombo, ADoubleClickOnAnItemClicksNothingBeneathTheList) {
    HWND list = Drop();
    ASSERT_TRUE(list);
    RECT r;
    GetClientRect(list, &r);
    const POINT item =
        ScreenCentre(list, RECT{0, 2 * (r.bottom - 2) / 8, r.right - 20, 3 * (r.bottom - 2) / 8});
    POINT local = item;
    ScreenToClient(parent, &local);
    CreateWindowEx(0, "BUTTON", "beneath", WS_CHILD | WS_VISIBLE, local.x - 30, local.y - 6, 60, 12, parent,
                   kBeneathId, nullptr, nullptr);
    ASSERT_EQ(WindowFromPoint(item), list);
    g_beneathClicks = 0;
    auto press = [](POINT at, uint32_t time) {
        InjectMouse(WM_LBUTTONDOWN, at, MK_LBUTTON, time);
        InjectMouse(WM_LBUTTONUP, at, 0, time + 40);
    };
    auto click = [&](POINT at, uint32_t time) {
        press(at, time);
        PumpWaitingMessages();
    };
    const uint32_t t = 100000, late = GetDoubleClickTime() + 1;
    click(item, t);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    click(POINT{item.x + 1, item.y}, t + 150); // a pixel off
    click(item, t + 300);
    EXPECT_EQ(g_beneathClicks, 0) << "a double or triple click";
    click(item, t + 300 + late);
    EXPECT_EQ(g_beneathClicks, 1) << "a click after the double-click time";
    ASSERT_TRUE(Drop());
    click(item, t + 2000);
    click(POINT{item.x + 20, item.y}, t + 2100);
    EXPECT_EQ(g_beneathClicks, 2) << "a click away from the last";
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    // The clicks of a triple click read in one go, before the list has
    // taken the first: the list claims the rest all the same.
    SendMessage(combo, CB_SETCURSEL, 0, 0);
    ASSERT_TRUE(Drop());
    for (uint32_t k = 0; k < 3; ++k) press(item, t + 10000 + 150 * k);
    PumpWaitingMessages();
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(g_beneathClicks, 2) << "a triple click read at once";
    click(item, t + 10300 + 100);
    EXPECT_EQ(g_beneathClicks, 2) << "the claim goes on from the last click handled";
    click(item, t + 10400 + late);
    EXPECT_EQ(g_beneathClicks, 3) << "a click after the double-click time";
    // A click away from the one that chose, read while the list still held
    // the mouse, is taken once it has closed: it reaches the window beneath.
    ASSERT_TRUE(Drop());
    press(item, t + 20000);
    press(POINT{item.x + 20, item.y}, t + 20100);
    PumpWaitingMessages();
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(g_beneathClicks, 4) << "the click after the list's, read with it";
}

// The item under the pointer is highlighted, and the keys go from it: Down
// to the next one, Return takes it; the selection is left alone until then.
TEST_P(LongCombo, TheHighlightFollowsThePointerAndReturnTakesIt) {
    SetFocus(combo);
    HWND list = Drop();
    ASSERT_TRUE(list);
    RECT r;
    GetClientRect(list, &r);
    const int row = (r.bottom - 2) / 8;
    auto highlighted = [&](int i) {
        PumpWaitingMessages();
        return GetWindowPixel(list, r.right - 10, i * row + row / 2) == GetSysColor(COLOR_HIGHLIGHT);
    };
    auto hover = [&](int i) {
        InjectMouse(WM_MOUSEMOVE, ScreenCentre(list, RECT{0, i * row, r.right - 20, (i + 1) * row}));
        PumpWaitingMessages();
    };
    auto key = [](int vk) {
        InjectKey(vk, true);
        InjectKey(vk, false);
        PumpWaitingMessages();
    };
    EXPECT_TRUE(highlighted(0));
    hover(5);
    EXPECT_TRUE(highlighted(5));
    EXPECT_FALSE(highlighted(0));
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
    key(VK_DOWN);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 6);
    EXPECT_TRUE(highlighted(6));
    hover(3);
    EXPECT_TRUE(highlighted(3));
    g_endsHeard.clear();
    key(VK_RETURN);
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(WindowText(combo), "item 4");
    EXPECT_EQ(g_endsHeard, std::vector<unsigned>{CBN_SELENDOK});
}

// Tab with the list dropped takes the item moved to, closes the list and
// moves the focus on, from the box and from its edit alike.
TEST_P(LongCombo, TabTakesTheItemAndMovesOn) {
    HWND other = CreateWindowEx(0, "BUTTON", "other", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 200, 10, 80, 20,
                                parent, 6, nullptr, nullptr);
    SetFocus(combo);
    ASSERT_TRUE(Drop());
    g_endsHeard.clear();
    for (int key : {VK_DOWN, VK_DOWN, VK_TAB}) {
        InjectKey(key, true);
        InjectKey(key, false);
    }
    PumpWaitingMessages();
    EXPECT_EQ(SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(g_endsHeard, std::vector<unsigned>{CBN_SELENDOK});
    EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(WindowText(combo), "item 3");
    EXPECT_EQ(GetFocus(), other);
}

// A box with an edit opens its list on the item its field shows, set or
// typed since the last choice; on none when the text is no item.
TEST_P(LongCombo, TheListOpensOnTheItemTheFieldShows) {
    if (GetParam() != CBS_DROPDOWN) GTEST_SKIP() << "the field shows the selected item";
    for (const auto& [text, item] : {std::pair{"item 7", 6}, std::pair{"ITEM 12", 11}, std::pair{"7", -1}}) {
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        SetWindowText(combo, text);
        HWND list = Drop();
        ASSERT_TRUE(list) << text;
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), item) << text;
        UpdateWindow(list);
        RECT r;
        GetClientRect(list, &r);
        const int row = (r.bottom - 2) / 8; // eight rows in a frame
        const int top = GetScrollPos(list, SB_VERT);
        int highlighted = -1;
        for (int i = 0; i < 8; ++i)
            if (GetWindowPixel(list, 2, i * row + row / 2) == GetSysColor(COLOR_HIGHLIGHT)) highlighted = top + i;
        EXPECT_EQ(highlighted, item) << text;
        SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
    }
}

// The screen the windows are laid out on, for a while.
class ScreenOf {
public:
    ScreenOf(int width, int height)
        : width_(GetSystemMetrics(SM_CXSCREEN)), height_(GetSystemMetrics(SM_CYSCREEN)) {
        SetScreenSize(width, height);
    }
    ~ScreenOf() { SetScreenSize(width_, height_); }

private:
    int width_, height_;
};

// The dropped list's window, wherever it opened.
HWND DroppedListWindow() {
    HWND found = nullptr;
    EnumWindows(
        [](HWND h, LPARAM out) {
            char name[32] = {};
            GetClassName(h, name, int(sizeof name));
            if (std::string(name) != "ComboLBox" || !IsWindowVisible(h)) return true;
            *reinterpret_cast<HWND*>(out) = h;
            return false;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A list with no room below its box opens above it when all its rows fit
// there, else on the side with more room with the rows that fit; it stays
// on the screen sideways too. The keys and the bar scroll the rows shown.
// CB_GETDROPPEDCONTROLRECT is the box with its list below, wherever the
// list opens.
TEST_P(LongCombo, TheListOpensWhereTheScreenHasRoomForIt) {
    const struct {
        const char* name;
        int screenWidth, screenHeight, x, y; // the box's place on the screen
        bool above;
        int rows;
    } kCases[] = {
        {"near the top", 400, 300, 20, 30, false, 8},
        {"near the bottom", 400, 300, 20, 250, true, 8},
        {"at the bottom", 400, 300, 20, 278, true, 8},
        {"middle of a short screen, more room below", 400, 150, 20, 60, false, 4},
        {"middle of a short screen, more room above", 400, 150, 20, 90, true, 5},
        {"past the right edge", 400, 300, 300, 30, false, 8},
        {"past the left edge", 400, 300, -60, 250, true, 8},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        ScreenOf screen(k.screenWidth, k.screenHeight);
        MoveWindow(parent, k.x - 10, k.y - 10, 300, 200, true);
        SetFocus(combo);
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        SendMessage(combo, CB_SHOWDROPDOWN, 1, 0);
        HWND list = DroppedListWindow();
        ASSERT_TRUE(list);
        RECT box, l;
        GetWindowRect(combo, &box);
        GetWindowRect(list, &l);
        EXPECT_EQ(l.bottom - l.top, k.rows * 16 + 2);
        if (k.above)
            EXPECT_EQ(l.bottom, box.top) << "opens above its box";
        else
            EXPECT_EQ(l.top, box.bottom) << "opens below its box";
        EXPECT_GE(l.left, 0);
        EXPECT_GE(l.top, 0);
        EXPECT_LE(l.right, k.screenWidth);
        EXPECT_LE(l.bottom, k.screenHeight);
        EXPECT_GE(l.right - l.left, box.right - box.left);
        int low = -1, high = -1;
        GetScrollRange(list, SB_VERT, &low, &high);
        EXPECT_EQ(high - low, 20 - k.rows);
        // Down to the last item brings it to the bottom row of those shown.
        for (int i = 0; i < 19; ++i) {
            InjectKey(VK_DOWN, true);
            InjectKey(VK_DOWN, false);
        }
        PumpWaitingMessages();
        EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 19);
        EXPECT_EQ(GetScrollPos(list, SB_VERT), 20 - k.rows);
        RECT dropped;
        SendMessage(combo, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        EXPECT_EQ(dropped.top, box.top);
        EXPECT_EQ(dropped.bottom, box.top + 200) << "the height the box was given";
        EXPECT_EQ(dropped.left, l.left);
        EXPECT_EQ(dropped.right, l.right);
        SendMessage(combo, CB_SHOWDROPDOWN, 0, 0);
        EXPECT_EQ(DroppedListWindow(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(DropDownKinds, LongCombo, ::testing::Values(uint32_t(CBS_DROPDOWNLIST), uint32_t(CBS_DROPDOWN)));

} // namespace colour_and_combo_test
