#pragma once
// Menus on the screen: a menu bar control that shows a menu's popups in a
// row at the top of its parent, and popup menus tracked by the mouse and the
// keyboard.
//
// A window has no frame here, so the bar is a child window of its own (class
// kMenuBarClass, SM_CYMENU high) that its parent places; MBM_SETMENU gives it
// the menu, which stays the caller's. A click on a title opens that popup,
// and so do the keys TranslateMenuBarKey takes. While a popup of the bar is
// open, Left and Right (where no sub-popup opens) and the pointer on another
// title move to the neighbouring or pointed popup. Titles and items show
// their access letter underlined.
//
// TrackPopupMenu first sends the owner WM_INITMENUPOPUP (wParam the popup,
// lParam its position) so that it can gray and check the items, then shows
// the popup and runs its own loop: Up and Down move the highlight over the
// enabled items, Right, Enter or the pointer on a sub-popup opens it, Enter
// or a click on a command chooses it, an item's access key does either, Left
// or Escape closes a sub-popup, Escape, F10 or a click elsewhere closes the
// popup.
// F1 closes the menu and asks the owner for help on the highlighted item
// with WM_HELP (HELPINFO_MENUITEM; hItemHandle the popup holding the command
// and iCtrlId its id, or the highlighted sub-popup, or this popup, with 0). The chosen command goes to the owner as WM_COMMAND (id, 0
// in the high word; lParam 0), posted, or is returned with TPM_RETURNCMD.
// Without a display (no presenter) the popup closes as soon as no input
// waits: tests queue the keys first.
#include "platform/ui/menu.h"

namespace plat {

inline constexpr const char* kMenuBarClass = "Z5MenuBar";
inline constexpr const char* kPopupMenuClass = "Z5PopupMenu"; // an open popup
inline constexpr UINT MBM_SETMENU = WM_USER + 0x3A0; // lParam: the HMENU, or 0
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// Grays or enables an item (MF_GRAYED or MF_ENABLED, by command or position);
// the previous state, or 0xFFFFFFFF when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The command chosen (with TPM_RETURNCMD), else non-zero when one was; 0 when
// none was.
UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner);
// The bar's keys, for the message loop of the window that holds the bar
// (after its accelerators): F10, and Alt pressed and released alone, open the
// first popup; Alt with the access key of a title opens that popup (a
// Cyrillic letter by its character or by its key on a Russian keyboard). The
// popup then runs, as TrackPopupMenu does, before this returns. True when the
// message was the bar's; nothing while the holder is disabled. A key message
// the accelerators took comes too, with taken set: Alt is then not alone.
bool TranslateMenuBarKey(HWND bar, const MSG* msg, bool taken = false);

} // namespace plat
