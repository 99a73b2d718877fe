#pragma once
// Menus on the screen: a menu bar control that shows a menu's popups in a
// row at the top of its parent, and popup menus tracked by the mouse and the
// keyboard.
//
// A window has no frame here, so the bar is a child window of its own (class
// kMenuBarClass, SM_CYMENU high) that its parent places; MBM_SETMENU gives it
// the menu, which stays the caller's. A click on a title opens that popup.
//
// TrackPopupMenu first sends the owner WM_INITMENUPOPUP (wParam the popup,
// lParam its position) so that it can gray and check the items, then shows
// the popup and runs its own loop: Up and Down move the highlight over the
// enabled items, Right or Enter on a sub-popup opens it, Enter or a click on
// a command chooses it, Left closes a sub-popup, Escape or a click elsewhere
// closes the popup. The chosen command goes to the owner as WM_COMMAND (id, 0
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

} // namespace plat
