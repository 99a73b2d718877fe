#pragma once
// Shared between the window system's sources; not for other code.
namespace plat::ui_detail {
// Registers the built-in control classes ("STATIC", "BUTTON"); called once by
// the window system when it starts.
void RegisterBuiltinControls();
// Registers the menu bar and the popup menu's class.
void RegisterMenuControls();
// Registers the dialog class "#32770" (its procedure lives with the dialogs).
void RegisterDialogClass();
} // namespace plat::ui_detail
