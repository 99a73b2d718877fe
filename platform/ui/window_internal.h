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
// Tab from a control of a window that is no dialog: the focus goes to the
// next (or, backwards, the previous) control with a tab stop among its
// siblings; a combo box's edit counts as its combo box.
void FocusNextTabStop(HWND hwnd, bool backwards);
// A popup that holds the mouse (a combo box's dropped list) for owner, or
// for any window when owner is null, loses it: it closes, as the user has
// left it (its window moved or lost the focus, a menu opened).
void CancelPopupCapture(HWND owner);
// The click whose press or release is being handled closed a popup (a
// combo box's dropped list): the rest of it, and the further clicks of the
// same double or triple click, reach no window (until a window takes the
// mouse).
void ClaimClick();
// Queues mouse input for hwnd (its client coordinates are worked out from
// the screen point) behind the input read before it, at the display's time
// (0: now).
void QueueMouseInput(HWND hwnd, UINT message, WPARAM keys, POINT screenPoint, uint32_t time);
// The combo box whose list is dropped and whose keys go to hwnd (the box or
// its edit), or null.
HWND DroppedComboOf(HWND hwnd);
// Closes a combo box's dropped list on the item it shows as taken (Tab
// leaves the box): the choice ends as with Return.
void TakeDroppedItem(HWND combo);
// Tells the presenter that the top-level window of hwnd changed (its state
// with no change of place, say).
void NotifyWindowChanged(HWND hwnd);
} // namespace plat::ui_detail
