// Dialogs from templates: controls placed in dialog units, the dialog
// procedure, typing into an edit field and ending the modal loop with Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/resources/codepage.h"
#include "platform/resources/resources.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"

namespace dialog_test {

using namespace plat;

namespace {

HINSTANCE DialogModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("dlgtest", reinterpret_cast<const void*>(&DialogModule));
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP;
        d.cx = 160;
        d.cy = 80;
        d.caption = "Имя";
        d.items = {{"STATIC", "Имя:", 100, WS_VISIBLE, 8, 8, 40, 10},
                   {"EDIT", "", 10, WS_VISIBLE | WS_TABSTOP, 50, 8, 100, 12},
                   {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP, 50, 60, 50, 14},
                   {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 105, 60, 50, 14}};
        AddDialog(h, 200u, d);
        d.extended = true;
        d.items.push_back({"NoSuchClass", "", 5});
        AddDialog(h, 201u, d);
        return h;
    }();
    return m;
}

std::string g_name;

intptr_t NameProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetDlgItemText(dialog, 10, reinterpret_cast<const char*>(lParam));
        return 1; // focus the first control with a tab stop
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        char text[64];
        GetDlgItemText(dialog, 10, text, sizeof text);
        g_name = text;
        EndDialog(dialog, intptr_t(LOWORD(wParam)));
        return 1;
    }
    return 0;
}

TEST(Dialogs, ModalDialogTypedIntoAndEndedWithEnter) {
    SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t id, uint32_t) {
        KillTimer(nullptr, id);
        for (int key : {int('D'), int(VK_RETURN)}) {
            InjectKey(key, true);
            InjectKey(key, false);
        }
    });
    EXPECT_EQ(DialogBoxParam(DialogModule(), 200u, nullptr, NameProc, reinterpret_cast<LPARAM>("abc")), IDOK);
    EXPECT_EQ(g_name, "abcd");
}

TEST(Dialogs, ControlsAreChildrenInTemplateOrderPlacedInDialogUnits) {
    HWND dialog = CreateDialogParam(DialogModule(), 200u, nullptr, NameProc, reinterpret_cast<LPARAM>(""));
    ASSERT_NE(dialog, nullptr);
    HWND first = GetWindow(dialog, GW_CHILD);
    EXPECT_EQ(GetDlgCtrlID(first), 100);
    EXPECT_EQ(GetDlgCtrlID(GetWindow(first, GW_HWNDNEXT)), 10);
    RECT units{50, 60, 100, 74};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    RECT ok, origin;
    GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
    GetWindowRect(dialog, &origin);
    EXPECT_EQ(ok.left - origin.left, units.left);
    EXPECT_EQ(ok.top - origin.top, units.top);
    EXPECT_GT(units.left, 50);             // base units of an 8-point font exceed 4 x 8
    EXPECT_FALSE(IsWindowVisible(dialog)); // the template has no WS_VISIBLE
    DestroyWindow(dialog);
    // A control class that nobody registered, a missing template.
    EXPECT_EQ(CreateDialogParam(DialogModule(), 201u, nullptr, NameProc, 0), nullptr);
    EXPECT_EQ(DialogBoxParam(DialogModule(), 999u, nullptr, NameProc, 0), -1);
}

// What the dialog does to its owner before it ends (on its OK).
enum class OwnerFate { Kept, FieldDisabled, FieldDestroyed, Destroyed };
OwnerFate g_fate = OwnerFate::Kept;
HWND g_owner = nullptr, g_field = nullptr;

intptr_t FateProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
    if (g_fate == OwnerFate::FieldDisabled) EnableWindow(g_field, false);
    if (g_fate == OwnerFate::FieldDestroyed) DestroyWindow(g_field);
    if (g_fate == OwnerFate::Destroyed) DestroyWindow(g_owner);
    EndDialog(dialog, IDOK);
    return 1;
}

// Disabling the owner for the modal run takes the focus from its field;
// the end of the run gives it back, to the owner itself when the field can
// no longer take it, and to nothing when the owner went.
TEST(Dialogs, TheFocusGoesBackWhenAModalDialogEnds) {
    struct Case {
        OwnerFate fate;
        bool toField, toOwner;
    } cases[] = {{OwnerFate::Kept, true, false},
                 {OwnerFate::FieldDisabled, false, true},
                 {OwnerFate::FieldDestroyed, false, false},
                 {OwnerFate::Destroyed, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fate));
        g_fate = c.fate;
        g_owner = CreateWindowEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, nullptr,
                                 nullptr);
        g_field = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, g_owner, 1, nullptr, nullptr);
        SetFocus(g_field);
        ASSERT_EQ(GetFocus(), g_field);
        SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t id, uint32_t) {
            KillTimer(nullptr, id);
            EXPECT_EQ(IsWindowEnabled(g_owner), false);
            InjectKey(VK_RETURN, true);
            InjectKey(VK_RETURN, false);
        });
        // An owner that goes takes its dialog with it: cancelled.
        EXPECT_EQ(DialogBoxParam(DialogModule(), 200u, g_owner, FateProc, 0),
                  c.fate == OwnerFate::Destroyed ? IDCANCEL : IDOK);
        EXPECT_EQ(GetFocus() == g_field && g_field, c.toField);
        EXPECT_EQ(GetFocus() == g_owner && g_owner, c.toOwner);
        if (!c.toField && !c.toOwner) {
            EXPECT_EQ(GetFocus(), nullptr);
        }
        if (IsWindow(g_owner)) DestroyWindow(g_owner);
        SetFocus(nullptr);
    }
}

intptr_t TypeAheadProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    if (message != WM_COMMAND || LOWORD(wParam) != IDOK) return 0;
    EndDialog(dialog, IDOK);
    // Typed while the dialog is closing, before the run has given the focus back.
    InjectKey('Q', true, 'q');
    InjectKey('Q', false);
    return 1;
}

// A key message goes to the window that has the focus when it is taken from
// the queue: keys typed while a dialog closes reach the field the focus goes
// back to, and a key with nobody to hear it is dropped.
TEST(Dialogs, KeysTypedAsADialogClosesReachTheFieldTheFocusGoesBackTo) {
    HWND owner =
        CreateWindowEx(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, 0, nullptr, nullptr);
    HWND field = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, owner, 1, nullptr, nullptr);
    SetFocus(field);
    SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t id, uint32_t) {
        KillTimer(nullptr, id);
        InjectKey(VK_RETURN, true);
        InjectKey(VK_RETURN, false);
    });
    EXPECT_EQ(DialogBoxParam(DialogModule(), 200u, owner, TypeAheadProc, 0), IDOK);
    PumpWaitingMessages();
    EXPECT_EQ(WindowText(field), "q");
    DestroyWindow(owner);
    SetFocus(nullptr);
    ASSERT_EQ(GetFocus(), nullptr);
    InjectKey('Q', true, 'q');
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, PM_REMOVE) && msg.message == WM_KEYDOWN);
}

int g_focusAtCancel = 0;

intptr_t FocusAtCancelProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    if (message != WM_COMMAND || LOWORD(wParam) != IDCANCEL) return 0;
    g_focusAtCancel = GetDlgCtrlID(GetFocus());
    EndDialog(dialog, IDCANCEL);
    return 1;
}

// The modifiers are as they were when a key's message was made, however
// long it waited: Shift+Tab typed ahead and let go before the dialog takes
// it still goes backwards (from the name field round to Cancel), while the
// keyboard as it is now has Shift up.
TEST(Dialogs, ShiftTabTypedAheadStillGoesBackwards) {
    SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t id, uint32_t) {
        KillTimer(nullptr, id);
        for (auto [vk, down] : {std::pair{VK_SHIFT, true}, {VK_TAB, true}, {VK_TAB, false}, {VK_SHIFT, false},
                                {VK_ESCAPE, true}, {VK_ESCAPE, false}})
            InjectKey(vk, down);
        EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);
    });
    g_focusAtCancel = 0;
    EXPECT_EQ(DialogBoxParam(DialogModule(), 200u, nullptr, FocusAtCancelProc, 0), IDCANCEL);
    EXPECT_EQ(g_focusAtCancel, IDCANCEL);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

// A dialog of a list, a drop-down box and three buttons: OK, Cancel and
// Help (9). Each step of the run asks for the next by a timer, which the
// loop takes only once the input the step made has been taken.
constexpr uintptr_t kStepTimer = 40;
int g_nextStep = 0;
constexpr int kHelpId = 9, kListId = 20, kComboId = 21;

HINSTANCE KeysModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("dlgkeys", reinterpret_cast<const void*>(&KeysModule));
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP;
        d.cx = 200;
        d.cy = 100;
        d.caption = "Keys";
        d.items = {{"LISTBOX", "", kListId, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 8, 8, 60, 40},
                   {"COMBOBOX", "", kComboId, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN | WS_VSCROLL, 80, 8, 60, 60},
                   {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP, 8, 80, 50, 14},
                   {"BUTTON", "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 70, 80, 50, 14},
                   {"BUTTON", "Help", kHelpId, WS_VISIBLE | WS_TABSTOP, 132, 80, 50, 14}};
        AddDialog(h, 202u, d);
        return h;
    }();
    return m;
}

// The buttons the dialog heard pressed, in order.
std::vector<int> g_pressed;

void PressKey(int key) {
    InjectKey(key, true);
    InjectKey(key, false);
}

void NextStep(HWND dialog, int step) {
    g_nextStep = step;
    SetTimer(dialog, kStepTimer, 1, nullptr);
}

// A click on the drop-down box's arrow, at its right end.
void ClickArrow(HWND combo) {
    RECT r;
    GetClientRect(combo, &r);
    POINT p{r.right - 3, (r.top + r.bottom) / 2};
    ClientToScreen(combo, &p);
    InjectMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
    InjectMouse(WM_LBUTTONUP, p);
}

intptr_t KeysProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    HWND list = GetDlgItem(dialog, kListId), combo = GetDlgItem(dialog, kComboId);
    auto dropped = [&] { return SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; };
    switch (message) {
    case WM_INITDIALOG:
        for (const char* item : {"one", "two", "three"}) {
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        }
        SendMessage(list, LB_SETCURSEL, 0, 0);
        SendMessage(combo, CB_SETCURSEL, 0, 0);
        SetFocus(list);
        NextStep(dialog, 1);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return 0;
        g_pressed.push_back(LOWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, intptr_t(LOWORD(wParam)));
        return 1;
    case WM_TIMER:
        if (wParam != kStepTimer) return 0;
        KillTimer(dialog, kStepTimer);
        switch (g_nextStep) {
        case 1:
            // The list of the box dropped by the mouse while the list box
            // has the focus: Down and Return are the dropped list's.
            ClickArrow(combo);
            NextStep(dialog, 2);
            break;
        case 2:
            EXPECT_TRUE(dropped());
            PressKey(VK_DOWN);
            PressKey(VK_RETURN);
            NextStep(dialog, 3);
            break;
        case 3:
            EXPECT_FALSE(dropped());
            EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 1);
            EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
            // Escape closes the dropped list, not the dialog.
            ClickArrow(combo);
            NextStep(dialog, 4);
            break;
        case 4:
            EXPECT_TRUE(dropped());
            PressKey(VK_UP);
            PressKey(VK_ESCAPE);
            NextStep(dialog, 5);
            break;
        case 5:
            EXPECT_FALSE(dropped());
            EXPECT_EQ(SendMessage(combo, CB_GETCURSEL, 0, 0), 0);
            // Return on a button presses that button: Help, then Cancel.
            SetFocus(GetDlgItem(dialog, kHelpId));
            PressKey(VK_RETURN);
            NextStep(dialog, 6);
            break;
        case 6:
            SetFocus(GetDlgItem(dialog, IDCANCEL));
            PressKey(VK_RETURN);
            break;
        }
        return 1;
    default: return 0;
    }
}


// A dialog of a list, a page (a child dialog, as the settings pages are) and
// OK and Cancel; the page holds a check box, a push button and a named field.
constexpr int kPageCheck = 30, kPageButton = 31, kPageLabel = 32, kPageEdit = 33;

HINSTANCE PageModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("dlgpage", reinterpret_cast<const void*>(&PageModule));
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP;
        d.cx = 200;
        d.cy = 100;
        d.items = {{"LISTBOX", "", kListId, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 4, 4, 50, 70},
                   {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP, 8, 80, 50, 14},
                   {"BUTTON", "Отмена", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 70, 80, 50, 14}};
        AddDialog(h, 203u, d);
        DialogDecl page;
        page.style = DS_SETFONT | DS_CONTROL | WS_CHILD;
        page.cx = 120;
        page.cy = 70;
        page.items = {{"BUTTON", "&Автоматическая", kPageCheck, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 4, 4, 100,
                       10},
                      {"BUTTON", "&Цвет...", kPageButton, WS_VISIBLE | WS_TABSTOP, 4, 20, 50, 14},
                      {"STATIC", "&Шаг", kPageLabel, WS_VISIBLE, 4, 40, 20, 10},
                      {"EDIT", "", kPageEdit, WS_VISIBLE | WS_TABSTOP, 30, 40, 40, 12}};
        AddDialog(h, 204u, page);
        return h;
    }();
    return m;
}

std::vector<int> g_pageCommands;

intptr_t PageProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) g_pageCommands.push_back(int(LOWORD(wParam)));
    return message == WM_COMMAND;
}

intptr_t QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_COMMAND; }

// Presses a key (with Alt when asked) and runs the dialog's keys over what
// it posts, as the modal loop does.
void DialogKey(HWND dialog, int key, int character, bool alt = false) {
    if (alt) InjectKey(VK_MENU, true);
    InjectKey(key, true, character);
    InjectKey(key, false, character);
    if (alt) InjectKey(VK_MENU, false);
    MSG msg;
    while (PeekMessage(&msg, nullptr, PM_REMOVE)) {
        if (HandleDialogKeys(dialog, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

} // namespace

// The controls of a page inside a dialog are the dialog's to the keyboard:
// Tab and Shift+Tab go through them in their place, their access keys reach
// them in either layout, Return presses the page's focused button; a hidden
// page is passed over.
TEST(Dialogs, TheKeyboardGoesThroughTheControlsOfAPage) {
    HWND dialog = CreateDialogParam(PageModule(), 203u, nullptr, QuietProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND page = CreateDialogParam(PageModule(), 204u, dialog, PageProc, 0);
    ASSERT_NE(page, nullptr);
    HWND list = GetDlgItem(dialog, kListId);
    SetWindowPos(page, list, 100, 4, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(page, SW_SHOW);
    ShowWindow(dialog, SW_SHOW);
    HWND check = GetDlgItem(page, kPageCheck), button = GetDlgItem(page, kPageButton),
         edit = GetDlgItem(page, kPageEdit), ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
    const std::vector<HWND> order = {list, check, button, edit, ok, cancel};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(GetNextDlgTabItem(dialog, order[i], false), order[(i + 1) % order.size()]) << i;
        EXPECT_EQ(GetNextDlgTabItem(dialog, order[(i + 1) % order.size()], true), order[i]) << i;
    }
    // By the keys: from the list into the page and on.
    SetFocus(list);
    DialogKey(dialog, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), check);
    DialogKey(dialog, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), button);
    // A click on the check box, then Tab: the next control of the page.
    RECT r;
    GetWindowRect(check, &r);
    POINT p{r.left + 4, (r.top + r.bottom) / 2};
    InjectMouse(WM_LBUTTONDOWN, p, MK_LBUTTON);
    InjectMouse(WM_LBUTTONUP, p);
    PumpWaitingMessages();
    EXPECT_EQ(GetFocus(), check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    DialogKey(dialog, VK_TAB, 0);
    EXPECT_EQ(GetFocus(), button);

    // Access keys: "&Автоматическая" by Alt+А on the ru layout and by Alt+F
    // (the key of А) on the us one; "&Шаг" names the field after it.
    const int a = static_cast<unsigned char>(Utf8ToCodePage("а")[0]);
    const int sha = static_cast<unsigned char>(Utf8ToCodePage("ш")[0]);
    DialogKey(dialog, 'F', a, true);
    EXPECT_EQ(GetFocus(), check);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    DialogKey(dialog, 'F', 'f', true);
    EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    DialogKey(dialog, 'I', sha, true);
    EXPECT_EQ(GetFocus(), edit);
    // Return on the page's push button presses it, at the page.
    g_pageCommands.clear();
    SetFocus(button);
    SendMessage(dialog, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(g_pageCommands, std::vector<int>{kPageButton});

    // A hidden page is passed over.
    ShowWindow(page, SW_HIDE);
    EXPECT_EQ(GetNextDlgTabItem(dialog, list, false), ok);
    EXPECT_EQ(GetNextDlgTabItem(dialog, ok, true), list);
    DestroyWindow(dialog);
}

// A dropped list takes Up, Down, Return and Escape whichever control had the
// focus before it was dropped; Return on a push button presses that button,
// elsewhere the default one.
TEST(Dialogs, ADroppedListTakesItsKeysAndReturnPressesTheFocusedButton) {
    g_pressed.clear();
    EXPECT_EQ(DialogBoxParam(KeysModule(), 202u, nullptr, KeysProc, 0), IDCANCEL);
    EXPECT_EQ(g_pressed, (std::vector<int>{kHelpId, IDCANCEL}));
    // Return anywhere else presses OK.
    g_pressed.clear();
    SetTimer(nullptr, 0, 1, [](HWND, UINT, uintptr_t id, uint32_t) {
        KillTimer(nullptr, id);
        PressKey(VK_RETURN);
    });
    EXPECT_EQ(DialogBoxParam(DialogModule(), 200u, nullptr, NameProc, reinterpret_cast<LPARAM>("")), IDOK);
}

}  // namespace dialog_test
