#pragma once
// Dialogs built from the dialog templates of module resources.
//
// A dialog is a window of its template's class (the dialog class "#32770" by
// default) with one child control per template item, placed in dialog units
// of its font. Its dialog procedure sees every message first and returns
// nonzero for those it handled; WM_INITDIALOG comes once the controls exist.
// Enter sends WM_COMMAND IDOK, Escape and closing send WM_COMMAND IDCANCEL.
#include "platform/resources/resources.h"
#include "platform/ui/window.h"

namespace plat {

using DLGPROC = intptr_t (*)(HWND, UINT, WPARAM, LPARAM);

// A modeless dialog; null when the template is missing or malformed or one of
// its control classes is not registered.
HWND CreateDialogParam(HINSTANCE module, ResId templateId, HWND parent, DLGPROC proc, LPARAM init);
// A modal dialog: runs its own loop until EndDialog; returns the result given
// there, -1 when the dialog could not be made.
intptr_t DialogBoxParam(HINSTANCE module, ResId templateId, HWND parent, DLGPROC proc, LPARAM init);
bool EndDialog(HWND dialog, intptr_t result);

// Dialog units of a dialog to pixels.
bool MapDialogRect(HWND dialog, RECT* rect);
bool SetDlgItemText(HWND dialog, int id, const char* text);
int GetDlgItemText(HWND dialog, int id, char* buffer, int size);

} // namespace plat
