#pragma once
#include "platform/ui/window.h"

// Shared between the window system's sources; not for other code.
namespace plat::ui_detail {
// Registers the built-in control classes ("STATIC", "BUTTON"); called once by
// the window system when it starts.
void RegisterBuiltinControls();
// Registers the menu bar and the popup menu's class.
void RegisterMenuControls();
// Registers the dialog class "#32770" (its procedure lives with the dialogs).
void RegisterDialogClass();
// Registers "EDIT", the text field.
void RegisterEditControl();
// A field entered by the keyboard (Tab, or a dialog's focus moves) has its
// whole text selected: an edit, or a combo box's edit part.
void SelectAllOnEntry(HWND control);
} // namespace plat::ui_detail
