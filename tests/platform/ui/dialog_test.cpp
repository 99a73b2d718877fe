// Dialogs from templates: controls placed in dialog units, the dialog
// procedure, typing into an edit field and ending the modal loop with Enter.
#include <gtest/gtest.h>

#include <string>

#include "platform/resources/resources.h"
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

} // namespace

}  // namespace dialog_test
