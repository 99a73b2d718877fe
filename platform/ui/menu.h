#pragma once
// Menus of the window system: a menu is a list of items, each a string with a
// command id, a separator, or a popup that opens a submenu. Texts are in the
// system's code page.
#include "platform/resources/resources.h"
#include "platform/ui/window.h"

namespace plat {

inline constexpr UINT MF_STRING = 0x0000, MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400,
                      MF_SEPARATOR = 0x0800, MF_ENABLED = 0x0000, MF_DISABLED = 0x0002, MF_UNCHECKED = 0x0000;
// (MF_GRAYED, MF_CHECKED and MF_POPUP come from the resource layer.)

HMENU CreateMenu();
HMENU CreatePopupMenu();
bool DestroyMenu(HMENU menu); // destroys its submenus too
bool IsMenu(HMENU menu);
bool AppendMenu(HMENU menu, UINT flags, uintptr_t idOrSubmenu, const char* text);
// Inserts an item before the one at the position (MF_BYPOSITION; past the
// end: appended) or before the item of that command.
bool InsertMenu(HMENU menu, UINT position, UINT flags, uintptr_t idOrSubmenu, const char* text);
// Takes an item out of the menu; a popup's submenu is kept, not destroyed.
bool RemoveMenu(HMENU menu, UINT position, UINT flags);
bool ModifyMenu(HMENU menu, UINT position, UINT flags, uintptr_t idOrSubmenu, const char* text);
int GetMenuItemCount(HMENU menu); // -1 for a bad handle
// The item's flags (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED); for a popup
// the high byte holds its item count. 0xFFFFFFFF when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
UINT GetMenuItemID(HMENU menu, int position); // 0xFFFFFFFF for a popup or no item
HMENU GetSubMenu(HMENU menu, int position);
// Sets or clears MF_CHECKED on the item (by command, searched in submenus, or
// by position); the previous check state, or 0xFFFFFFFF when there is no item.
UINT CheckMenuItem(HMENU menu, UINT item, UINT flags);
// Builds a menu from the module's menu template.
HMENU LoadMenu(HINSTANCE module, ResId id);

} // namespace plat
