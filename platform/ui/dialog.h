#pragma once
// Dialogs built from the dialog templates of module resources.
//
// A dialog is a window of its template's class (the dialog class "#32770" by
// default) with one child control per template item, placed in dialog units
// of its font. Its dialog procedure sees every message first and returns
// nonzero for those it handled; WM_INITDIALOG comes once the controls exist.
// Enter sends WM_COMMAND IDOK, Escape and closing send WM_COMMAND IDCANCEL.
#include <cstdint>
#include <span>

#include "platform/resources/resources.h"
#include "platform/ui/window.h"

namespace plat {

using DLGPROC = intptr_t (*)(HWND, UINT, WPARAM, LPARAM);

// A modeless dialog; null when the template is missing or malformed or one of
// its control classes is not registered.
HWND CreateDialogParam(HINSTANCE module, ResId templateId, HWND parent, DLGPROC proc, LPARAM init);
// The same from a template in memory (a copy the caller may have changed);
// a DS_CONTROL template makes a child dialog that lives inside its parent.
HWND CreateDialogIndirectParam(HINSTANCE module, std::span<const uint8_t> dialogTemplate, HWND parent,
                               DLGPROC proc, LPARAM init);
inline constexpr uint32_t DS_MODALFRAME = 0x80;
inline constexpr uint32_t DS_CONTROL = 0x0400;
inline constexpr uint32_t DS_CONTEXTHELP = 0x2000;
// Whether a dialog template is in the extended form.
bool IsExtendedDialogTemplate(std::span<const uint8_t> dialogTemplate);
// A modal dialog: runs its own loop until EndDialog; returns the result given
// there, -1 when the dialog could not be made.
intptr_t DialogBoxParam(HINSTANCE module, ResId templateId, HWND parent, DLGPROC proc, LPARAM init);
bool EndDialog(HWND dialog, intptr_t result);
// The answer to the message the dialog procedure is handling (a procedure
// that returns nonzero for a message answers this value; 0 unless set).
void SetDialogMsgResult(HWND dialog, LRESULT result);

// The dialog manager's keys (IsDialogMessage, run by the modal loop of a
// dialog): Tab and Shift+Tab move the focus among the visible, enabled tab
// stops, those of a visible child dialog (DS_CONTROL, which makes it a
// WS_EX_CONTROLPARENT window) in its place among them, and Return presses
// the focused push button there too; Alt + a letter clicks the button, or focuses the control after the
// static text, whose mnemonic it is, and asks the dialog with WM_MENUCHAR
// (wParam the character) when no control has it: an answer without 1 in the
// high word (MNC_CLOSE) beeps; F1 sends WM_HELP with a HELPINFO of the focus
// control. WM_NEXTDLGCTL moves the focus: lParam non-zero, to the window in
// wParam; otherwise to the next tab stop, or the previous one when wParam is
// non-zero.
enum : int { HELPINFO_WINDOW = 1, HELPINFO_MENUITEM = 2 };
struct HELPINFO {
    UINT cbSize = sizeof(HELPINFO);
    int iContextType = HELPINFO_WINDOW;
    int iCtrlId = 0;
    HWND hItemHandle = nullptr;
    uintptr_t dwContextId = 0;
    POINT MousePos;
};
inline constexpr LRESULT MNC_CLOSE = 1;
// For the loop of a modeless dialog: runs the message-filter hooks (modal.h)
// and then the dialog's keys; true when the message was swallowed or handled.
bool IsDialogMessage(HWND dialog, MSG* msg);
// The dialog's keys alone (what the modal loop runs after the hooks).
bool HandleDialogKeys(HWND dialog, MSG* msg);
// The next (or previous) visible, enabled tab stop among the dialog's children after `from`.
HWND GetNextDlgTabItem(HWND dialog, HWND from, bool previous);

// Dialog units of a dialog to pixels.
bool MapDialogRect(HWND dialog, RECT* rect);
bool SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);

} // namespace plat
