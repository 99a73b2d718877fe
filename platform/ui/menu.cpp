/*
 * Keeps menus as in-memory lists of items and hands out opaque handles that are keys into one
 * shared table. The public functions turn a handle into its menu through that table, so an unknown
 * or destroyed handle gives a failure result. Popup items hold just the handle of another menu,
 * which makes a tree out of separate table entries. A submenu must therefore exist before it is
 * appended or inserted. Loading from a resource walks the template recursively and builds the same
 * structures through the public create and append calls.
 */
#include "platform/ui/menu.h"
#include "platform/ui/menubar.h"

#include "platform/resources/codepage.h"
#include "platform/resources/text_buffer.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat {

namespace {

// Either id or submenu is filled in, depending on MF_POPUP in flags; the other keeps its default.
struct MenuItem {
    UINT flags = 0; // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED
    uintptr_t id = 0;
    HMENU submenu = nullptr;
    std::string text;
};

struct Menu {
    std::vector<MenuItem> items;
};

// The map is allocated once and never freed, so it stays usable while other static objects are
// being destroyed.
std::map<uintptr_t, std::unique_ptr<Menu>>& Menus() {
    static auto* menus = new std::map<uintptr_t, std::unique_ptr<Menu>>;
    return *menus;
}

// Handles are counted up and not taken from addresses, so the handle of a destroyed menu does not
// soon come to mean a new one.
uintptr_t g_nextMenu = 0x100;

Menu* M(HMENU h) {
    auto it = Menus().find(reinterpret_cast<uintptr_t>(h));
    return it == Menus().end() ? nullptr : it->second.get();
}

// The item named by position or by command id (searched in submenus too).
MenuItem* FindItem(HMENU h, UINT which, UINT flags) {
    Menu* m = M(h);
    if (!m) return nullptr;
    if (flags & MF_BYPOSITION) return which < m->items.size() ? &m->items[which] : nullptr;
    // Depth first, in item order: if two items share a command id, the first one met wins. Popups
    // and separators are never matched by id. The returned pointer refers into the menu's vector,
    // so it must not be kept across an insertion or removal there.
    for (MenuItem& item : m->items) {
        if (!(item.flags & MF_POPUP) && !(item.flags & MF_SEPARATOR) && item.id == which) return &item;
        if (item.flags & MF_POPUP)
            if (MenuItem* inner = FindItem(item.submenu, which, flags)) return inner;
    }
    return nullptr;
}

MenuItem MakeItem(UINT flags, uintptr_t idOrSubmenu, const char* text) {
    MenuItem item;
    // Only flags that describe the item are stored; lookup flags such as MF_BYPOSITION are dropped
    // here.
    item.flags = flags & (MF_POPUP | MF_SEPARATOR | MF_GRAYED | MF_CHECKED | MF_DISABLED);
    if (flags & MF_POPUP)
        item.submenu = reinterpret_cast<HMENU>(idOrSubmenu);
    else
        item.id = idOrSubmenu;
    if (!(flags & MF_SEPARATOR) && text) item.text = text;
    return item;
}

uint16_t Read16(std::span<const uint8_t> d, size_t at) {
    // Little-endian: bytes 34 12 give 0x1234. Reading past the end gives 0.
    return at + 2 <= d.size() ? uint16_t(d[at] | d[at + 1] << 8) : 0;
}

// Leaves the offset just after the terminating zero, or where the data runs out, ready for the
// next field.
std::u16string ReadText(std::span<const uint8_t> d, size_t& at) {
    std::u16string s;
    while (at + 2 <= d.size()) {
        char16_t c = char16_t(Read16(d, at));
        at += 2;
        if (!c) break;
        s.push_back(c);
    }
    return s;
}

// Reads one level of the template. A popup entry has no id word: its text is followed directly by
// its children, which the recursive call consumes, moving the shared offset past them. The depth
// limit bounds recursion on deeply nested data.
void LoadItems(HMENU menu, std::span<const uint8_t> d, size_t& at, int depth) {
    while (at + 2 <= d.size() && depth < 16) {
        uint16_t option = Read16(d, at);
        at += 2;
        if (option & MF_POPUP) {
            std::string text = Utf16ToCodePage(ReadText(d, at), AnsiCodePage());
            HMENU sub = CreatePopupMenu();
            LoadItems(sub, d, at, depth + 1);
            AppendMenu(menu, MF_POPUP | (option & (MF_GRAYED | MF_CHECKED)), reinterpret_cast<uintptr_t>(sub),
                       text.c_str());
        } else {
            uint16_t id = Read16(d, at);
            at += 2;
            std::u16string text = ReadText(d, at);
            if (text.empty() && id == 0)
                AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
            else
                AppendMenu(menu, MF_STRING | (option & (MF_GRAYED | MF_CHECKED)), id,
                           Utf16ToCodePage(text, AnsiCodePage()).c_str());
        }
        // The flag belongs to the entry read in this round, so for a popup it is tested after its
        // children and ends this level, not theirs.
        if (option & MF_END) return;
    }
}

} // namespace

HMENU CreateMenu() {
    uintptr_t id = g_nextMenu++;
    Menus().emplace(id, std::make_unique<Menu>());
    return reinterpret_cast<HMENU>(id);
}

HMENU CreatePopupMenu() { return CreateMenu(); }

bool IsMenu(HMENU menu) { return M(menu) != nullptr; }

bool DestroyMenu(HMENU menu) {
    Menu* m = M(menu);
    if (!m) return false;
    // Submenu handles are copied out first because the erase frees the items. Erasing before
    // descending also ends the recursion if a menu contains itself, as its handle is no longer
    // found.
    std::vector<HMENU> subs;
    for (MenuItem& item : m->items)
        if (item.flags & MF_POPUP) subs.push_back(item.submenu);
    Menus().erase(reinterpret_cast<uintptr_t>(menu));
    for (HMENU s : subs) DestroyMenu(s);
    return true;
}

bool AppendMenu(HMENU menu, UINT flags, uintptr_t idOrSubmenu, const char* text) {
    Menu* m = M(menu);
    if (!m || ((flags & MF_POPUP) && !M(reinterpret_cast<HMENU>(idOrSubmenu)))) return false;
    m->items.push_back(MakeItem(flags, idOrSubmenu, text));
    return true;
}

bool InsertMenu(HMENU menu, UINT position, UINT flags, uintptr_t idOrSubmenu, const char* text) {
    Menu* m = M(menu);
    if (!m || ((flags & MF_POPUP) && !M(reinterpret_cast<HMENU>(idOrSubmenu)))) return false;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        // With 3 items, position 7 becomes 3, which appends.
        at = std::min<size_t>(position, at);
    } else {
        // Unlike FindItem, this looks at the menu's own items and does not descend into submenus.
        auto it = std::find_if(m->items.begin(), m->items.end(), [&](const MenuItem& item) {
            return !(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == position;
        });
        if (it == m->items.end()) return false;
        at = size_t(it - m->items.begin());
    }
    m->items.insert(m->items.begin() + std::ptrdiff_t(at), MakeItem(flags & ~MF_BYPOSITION, idOrSubmenu, text));
    return true;
}

bool RemoveMenu(HMENU menu, UINT position, UINT flags) {
    Menu* m = M(menu);
    if (!m) return false;
    // Searches this level only and removes the first match.
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        const bool hit = (flags & MF_BYPOSITION) ? i == position
                                                 : !(item.flags & (MF_POPUP | MF_SEPARATOR)) && item.id == position;
        if (hit) {
            m->items.erase(m->items.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

bool ModifyMenu(HMENU menu, UINT position, UINT flags, uintptr_t idOrSubmenu, const char* text) {
    MenuItem* item = FindItem(menu, position, flags);
    if (!item) return false;
    // The flags serve twice: MF_BYPOSITION steers the lookup, the others become the item's new
    // state. A check mark or grayed state not passed again is lost.
    MenuItem next = MakeItem(flags, idOrSubmenu, text);
    // A popup replaced by another item loses its submenu, as the platform does.
    if ((item->flags & MF_POPUP) && item->submenu != next.submenu) DestroyMenu(item->submenu);
    *item = std::move(next);
    return true;
}

int GetMenuItemCount(HMENU menu) {
    Menu* m = M(menu);
    return m ? int(m->items.size()) : -1;
}

UINT GetMenuState(HMENU menu, UINT which, UINT flags) {
    MenuItem* item = FindItem(menu, which, flags);
    if (!item) return 0xFFFFFFFF;
    UINT state = item->flags;
    // A popup with 3 items adds 0x300. The count wraps at 256, and the -1 for a submenu that no
    // longer exists is taken as 0.
    if (item->flags & MF_POPUP) state |= UINT(std::max(GetMenuItemCount(item->submenu), 0) & 0xFF) << 8;
    return state;
}

int GetMenuString(HMENU menu, UINT which, char* buffer, int size, UINT flags) {
    MenuItem* item = FindItem(menu, which, flags);
    if (!item) return 0;
    // Without a usable buffer the result is the text length in bytes, excluding a terminator.
    if (!buffer || size <= 0) return int(item->text.size());
    return CopyToBuffer(item->text, buffer, size);
}

UINT GetMenuItemID(HMENU menu, int position) {
    Menu* m = M(menu);
    // The sign is tested before the cast, which would turn a negative position into a huge one.
    if (!m || position < 0 || size_t(position) >= m->items.size()) return 0xFFFFFFFF;
    const MenuItem& item = m->items[size_t(position)];
    if (item.flags & MF_POPUP) return 0xFFFFFFFF;
    return UINT(item.id);
}

HMENU GetSubMenu(HMENU menu, int position) {
    Menu* m = M(menu);
    if (!m || position < 0 || size_t(position) >= m->items.size()) return nullptr;
    const MenuItem& item = m->items[size_t(position)];
    return (item.flags & MF_POPUP) ? item.submenu : nullptr;
}

UINT CheckMenuItem(HMENU menu, UINT which, UINT flags) {
    MenuItem* item = FindItem(menu, which, flags);
    if (!item) return 0xFFFFFFFFu;
    UINT before = item->flags & MF_CHECKED;
    // Other flag bits are kept. MF_UNCHECKED is 0, so passing it clears the mark.
    item->flags = (item->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    return before;
}

UINT EnableMenuItem(HMENU menu, UINT which, UINT flags) {
    MenuItem* item = FindItem(menu, which, flags);
    if (!item) return 0xFFFFFFFFu;
    UINT before = item->flags & (MF_GRAYED | MF_DISABLED);
    // Both bits are replaced together, so MF_ENABLED, being 0, clears whichever was set.
    item->flags = (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return before;
}

HMENU LoadMenu(HINSTANCE module, ResId id) {
    auto data = LoadResourceData(module, RT_MENU, id);
    if (data.size() < 4) return nullptr;
    HMENU menu = CreateMenu();
    // Items start after the first four bytes; data of exactly that size gives an empty menu, not a
    // null handle.
    size_t at = 4;
    LoadItems(menu, data, at, 0);
    return menu;
}

} // namespace plat
