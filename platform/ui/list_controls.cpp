// "LISTBOX", "COMBOBOX" and the list a drop-down combo box drops.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/common_controls.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window_internal.h"

namespace plat {

using ui_detail::FillSolid;
using ui_detail::Painted;
using ui_detail::PaintString;

namespace {

constexpr int kDefaultItemHeight = 16;
// The rows a combo box's dropped list shows.
constexpr int kDroppedRows = 8;

struct ListItem {
    std::string text;
    uintptr_t data = 0;
};

// The items, selection and scrolling a list box and a combo box share.
struct ItemList {
    std::vector<ListItem> items;
    int selected = -1;
    int top = 0;
    int itemHeight = kDefaultItemHeight;

    LRESULT Count() const { return LRESULT(items.size()); }
    bool Valid(WPARAM index) const { return int(index) >= 0 && size_t(int(index)) < items.size(); }
    // Where a sorted list puts the text.
    size_t SortedPlace(const std::string& text) const {
        size_t i = 0;
        while (i < items.size() && strcasecmp(items[i].text.c_str(), text.c_str()) <= 0) ++i;
        return i;
    }
    LRESULT Insert(int index, const char* text, uintptr_t data, bool hasStrings) {
        ListItem item;
        if (hasStrings) item.text = text ? text : "";
        item.data = hasStrings ? 0 : data;
        size_t at = index < 0 || size_t(index) > items.size() ? items.size() : size_t(index);
        items.insert(items.begin() + std::ptrdiff_t(at), std::move(item));
        if (selected >= int(at)) ++selected;
        return LRESULT(at);
    }
    LRESULT Add(const char* text, uintptr_t data, bool hasStrings, bool sorted) {
        int at = sorted && hasStrings ? int(SortedPlace(text ? text : "")) : -1;
        return Insert(at, text, data, hasStrings);
    }
    LRESULT Delete(WPARAM index) {
        if (!Valid(index)) return LB_ERR;
        int i = int(index);
        items.erase(items.begin() + i);
        if (selected == i)
            selected = -1;
        else if (selected > i)
            --selected;
        top = std::min(top, std::max(0, int(items.size()) - 1));
        return Count();
    }
    void Reset() {
        items.clear();
        selected = -1;
        top = 0;
    }
    // Exact (case-insensitive) or prefix search after `after`, wrapping round.
    LRESULT Find(WPARAM after, const char* text, bool exact) const {
        if (!text || items.empty()) return LB_ERR;
        size_t n = items.size(), length = std::strlen(text);
        size_t start = int(after) < 0 || size_t(int(after)) >= n ? 0 : size_t(int(after)) + 1;
        for (size_t k = 0; k < n; ++k) {
            const std::string& t = items[(start + k) % n].text;
            bool hit = exact ? strcasecmp(t.c_str(), text) == 0 : strncasecmp(t.c_str(), text, length) == 0;
            if (hit) return LRESULT((start + k) % n);
        }
        return LB_ERR;
    }
    LRESULT GetText(WPARAM index, char* buffer) const {
        if (!Valid(index)) return LB_ERR;
        const std::string& t = items[size_t(index)].text;
        if (buffer) std::memcpy(buffer, t.c_str(), t.size() + 1);
        return LRESULT(t.size());
    }
    int ItemAt(int y) const { return y < 0 ? -1 : top + y / std::max(1, itemHeight); }
};

// fn(dc) with the box's font chosen into a screen context.
template <class Fn>
int InBoxFont(HWND hwnd, Fn fn) {
    HDC dc = GetDC(nullptr);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    const int result = fn(dc);
    if (old) SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return result;
}

int TextWidthIn(HDC dc, const std::string& text) {
    SIZE size{};
    return !text.empty() && GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size) ? int(size.cx) : 0;
}

// The width of a text in the box's font.
int ItemTextWidth(HWND hwnd, const std::string& text) {
    if (text.empty()) return 0;
    return InBoxFont(hwnd, [&](HDC dc) { return TextWidthIn(dc, text); });
}

// The width of the widest item's text in the box's font.
int WidestItem(HWND hwnd, const ItemList& list) {
    return InBoxFont(hwnd, [&](HDC dc) {
        int widest = 0;
        for (const auto& item : list.items) widest = std::max(widest, TextWidthIn(dc, item.text));
        return widest;
    });
}

// ---- Scrolling ---------------------------------------------------------------------------
// A window that shows a list `rows` rows at a time scrolls it by its top
// item; the window's own vertical bar follows. A null window shows nothing.

int LastTop(const ItemList& list, int rows) { return std::max(0, int(list.items.size()) - rows); }

// Scrolls so that `top` is the first row.
void ScrollList(HWND window, ItemList& list, int rows, int top) {
    top = std::clamp(top, 0, LastTop(list, rows));
    if (window) {
        SetScrollPos(window, SB_VERT, top, true);
        if (top != list.top) InvalidateRect(window, nullptr, true);
    }
    list.top = top;
}

// Scrolls as little as brings the item into view.
void KeepInView(HWND window, ItemList& list, int rows, int index) {
    if (!list.Valid(WPARAM(index))) return;
    if (index < list.top)
        ScrollList(window, list, rows, index);
    else if (index >= list.top + rows)
        ScrollList(window, list, rows, index - rows + 1);
}

// The bar's messages, and the wheel's three rows a notch; false for any
// other message.
bool ScrollMessage(HWND window, ItemList& list, int rows, UINT message, WPARAM wParam) {
    const int top = list.top;
    if (message == WM_MOUSEWHEEL) {
        const int delta = int16_t(HIWORD(wParam));
        const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0) - (delta < 0);
        ScrollList(window, list, rows, top - 3 * notches);
        return true;
    }
    if (message != WM_VSCROLL) return false;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: ScrollList(window, list, rows, top - 1); break;
    case SB_LINEDOWN: ScrollList(window, list, rows, top + 1); break;
    case SB_PAGEUP: ScrollList(window, list, rows, top - rows); break;
    case SB_PAGEDOWN: ScrollList(window, list, rows, top + rows); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollList(window, list, rows, int(HIWORD(wParam))); break;
    case SB_TOP: ScrollList(window, list, rows, 0); break;
    case SB_BOTTOM: ScrollList(window, list, rows, LastTop(list, rows)); break;
    default: break;
    }
    return true;
}

// The row that wears the focus frame and that the keys act on: the selected
// item, else the top row (-1 in an empty list).
int FocusRow(const ItemList& list) {
    if (list.items.empty()) return -1;
    return list.Valid(WPARAM(list.selected)) ? list.selected : std::min(list.top, int(list.items.size()) - 1);
}

// The item a key moves the selection to, or -1 when the key moves none:
// the arrows step, Page Up and Page Down go a page of rows, Home and End
// to the first and the last item.
// The keys step from `current` (the selection, or the item a dropped list
// highlights). Without one a list box steps from the row that wears the
// focus frame (its top row: `focusRow`); a combo box's list from before its
// first.
int ItemForKey(const ItemList& list, int current, int rows, WPARAM key, bool focusRow = false) {
    if (list.items.empty()) return -1;
    const int last = int(list.items.size()) - 1;
    const int from = current >= 0 ? current : focusRow ? FocusRow(list) : 0;
    switch (key) {
    case VK_DOWN: return current < 0 && !focusRow ? 0 : std::min(from + 1, last);
    case VK_UP: return std::max(from - 1, 0);
    case VK_NEXT: return std::min(from + rows, last);
    case VK_PRIOR: return std::max(from - rows, 0);
    case VK_HOME: return 0;
    case VK_END: return last;
    default: return -1;
    }
}

void CommandToParent(HWND hwnd, UINT code) {
    if (HWND parent = GetParent(hwnd))
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(hwnd)), code),
                    reinterpret_cast<LPARAM>(hwnd));
}

// Paints the items of a list into r: through the owner (WM_DRAWITEM to
// owner, as the control `control` of type `type`) or as plain texts, the
// item `highlighted` (the selection, or the one under the pointer in a
// dropped list) as selected.
void PaintItems(HWND hwnd, HDC dc, RECT r, const ItemList& list, int highlighted, bool ownerDraw, HWND owner,
                HWND control, UINT type, int shift = 0) {
    FillSolid(dc, r, GetSysColor(COLOR_WINDOW));
    for (int i = list.top; i < int(list.items.size()); ++i) {
        RECT item{r.left, r.top + (i - list.top) * list.itemHeight, r.right,
                  r.top + (i - list.top + 1) * list.itemHeight};
        if (item.top >= r.bottom) break;
        bool selected = i == highlighted;
        if (ownerDraw && owner) {
            DRAWITEMSTRUCT dis{type,
                               UINT(GetDlgCtrlID(control)),
                               UINT(i),
                               ODA_DRAWENTIRE,
                               (selected ? UINT(ODS_SELECTED) : 0u) |
                                   (GetFocus() == control ? UINT(ODS_FOCUS) : 0u),
                               control,
                               dc,
                               item,
                               list.items[size_t(i)].data};
            SendMessage(owner, WM_DRAWITEM, WPARAM(dis.CtlID), reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (selected) FillSolid(dc, item, GetSysColor(COLOR_HIGHLIGHT));
        RECT text{item.left + 2 - shift, item.top, item.right, item.bottom};
        PaintString(hwnd, dc, list.items[size_t(i)].text, text,
                    DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                    GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    }
}

// Asks the owner of an owner-drawn control for the height of its items.
int MeasuredHeight(HWND owner, HWND control, UINT type) {
    if (!owner) return kDefaultItemHeight;
    MEASUREITEMSTRUCT mis{type, UINT(GetDlgCtrlID(control)), 0, 0, kDefaultItemHeight, 0};
    SendMessage(owner, WM_MEASUREITEM, WPARAM(mis.CtlID), reinterpret_cast<LPARAM>(&mis));
    return mis.itemHeight ? int(mis.itemHeight) : kDefaultItemHeight;
}

// Messages both kinds answer alike; false when the message is none of them.
// `lb` maps the combo messages onto the list ones.
bool ListMessage(ItemList& list, UINT lb, WPARAM wParam, LPARAM lParam, bool hasStrings, bool sorted,
                 LRESULT& result) {
    auto text = reinterpret_cast<const char*>(lParam);
    switch (lb) {
    case LB_ADDSTRING: result = list.Add(text, uintptr_t(lParam), hasStrings, sorted); return true;
    case LB_INSERTSTRING: result = list.Insert(int(wParam), text, uintptr_t(lParam), hasStrings); return true;
    case LB_DELETESTRING: result = list.Delete(wParam); return true;
    case LB_RESETCONTENT:
        list.Reset();
        result = 0;
        return true;
    case LB_GETCOUNT: result = list.Count(); return true;
    case LB_GETCURSEL: result = list.selected; return true;
    case LB_SETCURSEL:
        list.selected = list.Valid(wParam) ? int(wParam) : -1;
        result = list.Valid(wParam) ? LRESULT(wParam) : LB_ERR;
        return true;
    case LB_GETTEXT: result = list.GetText(wParam, reinterpret_cast<char*>(lParam)); return true;
    case LB_GETTEXTLEN:
        result = list.Valid(wParam) ? LRESULT(list.items[wParam].text.size()) : LB_ERR;
        return true;
    case LB_FINDSTRING: result = list.Find(wParam, text, false); return true;
    case LB_FINDSTRINGEXACT: result = list.Find(wParam, text, true); return true;
    case LB_GETITEMDATA: result = list.Valid(wParam) ? LRESULT(list.items[wParam].data) : LB_ERR; return true;
    case LB_SETITEMDATA:
        if (list.Valid(wParam)) list.items[wParam].data = uintptr_t(lParam);
        result = list.Valid(wParam) ? 0 : LRESULT(LB_ERR);
        return true;
    case LB_GETITEMHEIGHT: result = list.itemHeight; return true;
    case LB_SETITEMHEIGHT:
        list.itemHeight = std::max(1, int(LOWORD(uintptr_t(lParam))));
        result = 0;
        return true;
    default: return false;
    }
}

// ---- List box -------------------------------------------------------------------------

struct ListBox {
    ItemList list;
    bool bar = false; // made with a vertical bar: shown while the items outnumber the rows
    // Made with a horizontal bar: shown while an item's text is wider than
    // the box, so that the whole of a long name can be read; `left` is how
    // far the texts are scrolled to the left, in pixels.
    bool wideBar = false;
    int left = 0;
    int widest = 0; // the widest item's text, -1 when it is to be measured again
};

ui_detail::ControlTable<ListBox> g_lists;

// The rows a list box shows: as many whole items as its height holds.
int Rows(HWND hwnd, const ItemList& list) {
    RECT client;
    GetClientRect(hwnd, &client);
    return std::max(1, int(client.bottom) / std::max(1, list.itemHeight));
}

// Fits the top item and the bar to the items and the rows.
void FitBar(HWND hwnd, ListBox& box) {
    if (box.wideBar && !(WindowStyle(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))) {
        RECT client;
        GetClientRect(hwnd, &client);
        const bool shown = WindowStyle(hwnd) & WS_HSCROLL;
        if (box.widest < 0) box.widest = WidestItem(hwnd, box.list);
        const int width = int(client.right), wanted = box.widest + 4; // the text's margins
        const bool needed = wanted > width;
        if (needed != shown) {
            SetWindowLongPtr(hwnd, GWL_STYLE, intptr_t(needed ? WindowStyle(hwnd) | WS_HSCROLL
                                                              : WindowStyle(hwnd) & ~uint32_t(WS_HSCROLL)));
            InvalidateRect(hwnd, nullptr, true);
        }
        const int most = needed ? wanted - width : 0;
        box.left = std::clamp(box.left, 0, most);
        SetScrollRange(hwnd, SB_HORZ, 0, most, false);
        SetScrollPos(hwnd, SB_HORZ, box.left, needed);
    }
    const int rows = Rows(hwnd, box.list);
    box.list.top = std::clamp(box.list.top, 0, LastTop(box.list, rows));
    if (!box.bar) return;
    SetScrollRange(hwnd, SB_VERT, 0, LastTop(box.list, rows), false);
    SetScrollPos(hwnd, SB_VERT, box.list.top, false);
}

bool OwnerDrawn(uint32_t style) { return style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }

LRESULT ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    uint32_t style = WindowStyle(hwnd);
    bool ownerDraw = OwnerDrawn(style);
    if (message == WM_CREATE) {
        ListBox& box = g_lists[hwnd];
        box.bar = style & WS_VSCROLL;
        box.wideBar = style & WS_HSCROLL;
        if (ownerDraw) box.list.itemHeight = MeasuredHeight(GetParent(hwnd), hwnd, ODT_LISTBOX);
        FitBar(hwnd, box);
        return 0;
    }
    if (message == WM_NCDESTROY) {
        g_lists.Erase(hwnd);
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    ListBox& box = g_lists[hwnd];
    ItemList& list = box.list;
    LRESULT result = 0;
    bool hasStrings = !ownerDraw || (style & LBS_HASSTRINGS);
    if (box.wideBar && hasStrings) {
        // The widest text follows what is added; what else changes the items
        // measures them again.
        if ((message == LB_ADDSTRING || message == LB_INSERTSTRING) && lParam && box.widest >= 0)
            box.widest = std::max(box.widest, ItemTextWidth(hwnd, reinterpret_cast<const char*>(lParam)));
        else if (message == LB_RESETCONTENT)
            box.widest = 0;
        else if (message == LB_DELETESTRING || message == WM_SETFONT)
            box.widest = -1;
    }
    if (ListMessage(list, message, wParam, lParam, hasStrings, style & LBS_SORT, result)) {
        if (message != LB_GETCOUNT && message != LB_GETCURSEL && message != LB_GETTEXT &&
            message != LB_GETTEXTLEN && message != LB_GETITEMDATA && message != LB_FINDSTRING &&
            message != LB_FINDSTRINGEXACT && message != LB_GETITEMHEIGHT) {
            InvalidateRect(hwnd, nullptr, true);
            FitBar(hwnd, box);
        }
        // The item selected from outside is brought into view.
        if (message == LB_SETCURSEL) KeepInView(hwnd, list, Rows(hwnd, list), list.selected);
        return result;
    }
    if (ScrollMessage(hwnd, list, Rows(hwnd, list), message, wParam)) return 0;
    switch (message) {
    case LB_GETTOPINDEX: return list.top;
    case LB_GETCARETINDEX: return FocusRow(list);
    case LB_SETTOPINDEX:
        if (!list.Valid(wParam)) return LB_ERR;
        ScrollList(hwnd, list, Rows(hwnd, list), int(wParam));
        return 0;
    case LB_GETITEMRECT: {
        if (!list.Valid(wParam) || !lParam) return LB_ERR;
        RECT client;
        GetClientRect(hwnd, &client);
        int y = (int(wParam) - list.top) * list.itemHeight;
        *reinterpret_cast<RECT*>(lParam) = {0, y, client.right, y + list.itemHeight};
        return 0;
    }
    case LB_ITEMFROMPOINT: {
        int i = list.ItemAt(GET_Y_LPARAM(lParam));
        bool outside = !list.Valid(WPARAM(i));
        return MAKELPARAM(outside ? 0xFFFF : i, outside ? 1 : 0);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(hwnd);
        int i = list.ItemAt(GET_Y_LPARAM(lParam));
        if (!list.Valid(WPARAM(i))) return 0;
        bool changed = i != list.selected;
        list.selected = i;
        KeepInView(hwnd, list, Rows(hwnd, list), i);
        InvalidateRect(hwnd, nullptr, true);
        if (style & LBS_NOTIFY) {
            if (changed) CommandToParent(hwnd, LBN_SELCHANGE);
            if (message == WM_LBUTTONDBLCLK) CommandToParent(hwnd, LBN_DBLCLK);
        }
        return 0;
    }
    case WM_HSCROLL: {
        if (!box.wideBar) return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        int left = box.left;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: left -= 8; break;
        case SB_LINEDOWN: left += 8; break;
        case SB_PAGEUP: left -= int(client.right); break;
        case SB_PAGEDOWN: left += int(client.right); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: left = int(HIWORD(wParam)); break;
        case SB_TOP: left = 0; break;
        case SB_BOTTOM: left = INT32_MAX / 2; break;
        default: break;
        }
        int low = 0, high = 0;
        GetScrollRange(hwnd, SB_HORZ, &low, &high);
        left = std::clamp(left, 0, std::max(0, high));
        if (left != box.left) {
            box.left = left;
            SetScrollPos(hwnd, SB_HORZ, left, true);
            InvalidateRect(hwnd, nullptr, true);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        // Space selects the row that wears the focus frame.
        const int rows = Rows(hwnd, list);
        const int next =
            wParam == VK_SPACE ? FocusRow(list) : ItemForKey(list, list.selected, rows, wParam, true);
        if (next < 0) return 0;
        KeepInView(hwnd, list, rows, next);
        if (next == list.selected) return 0;
        list.selected = next;
        InvalidateRect(hwnd, nullptr, true);
        if (style & LBS_NOTIFY) CommandToParent(hwnd, LBN_SELCHANGE);
        return 0;
    }
    case WM_SIZE: FitBar(hwnd, box); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, true); return 0;
    case WM_PAINT:
        Painted(hwnd, [&](HDC dc, RECT r) {
            PaintItems(hwnd, dc, r, list, list.selected, ownerDraw, GetParent(hwnd), hwnd, ODT_LISTBOX,
                       box.left);
            // With the keyboard, the selected item (or the top row) wears the
            // focus frame; an owner draws its own from ODS_FOCUS.
            if (!ownerDraw && GetFocus() == hwnd) {
                const int row = std::max(FocusRow(list), 0) - list.top;
                RECT item{r.left, r.top + row * list.itemHeight, r.right, r.top + (row + 1) * list.itemHeight};
                if (row >= 0 && item.top < r.bottom) DrawFocusRect(dc, item);
            }
        });
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- Combo box ----------------------------------------------------------------------------

constexpr const char* kDroppedListClass = "ComboLBox";
constexpr WPARAM kF4 = VK_F1 + 3;

struct Combo {
    ItemList list;
    HWND edit = nullptr;
    HWND dropped = nullptr; // the dropped list, a popup window, while shown
    int fieldHeight = 0;    // the edit field or the selection field at the top
    int droppedHeight = 0;  // a drop-down box's height with its list dropped, as its creator gave it
    int rows = kDroppedRows; // the rows the list shows: fewer where the screen has no room for all
    bool fitting = false;   // the box is setting its own height
    bool focused = false;   // the box or its edit has the focus
    int pressed = -1;       // the item of the dropped list a press fell on, while the button is down
    int hot = -1;           // the item of the dropped list under the pointer, highlighted; -1: the selection
};

ui_detail::ControlTable<Combo> g_combos;

// The item a box's list shows highlighted: the one under the pointer, else the selection.
int Highlighted(const Combo& c) { return c.hot >= 0 ? c.hot : c.list.selected; }

uint32_t ComboKind(HWND hwnd) { return WindowStyle(hwnd) & 0x3; }

int ButtonWidth() { return GetSystemMetrics(SM_CXVSCROLL); }

// The rectangle of the list part with `rows` rows: below the field (a
// simple combo box, in its client area) or the dropped list's window
// (screen coordinates), below its box or, `above`, over it.

// A dropped list is at least as wide as its box and as wide as its longest
// item (with the scroll bar when it scrolls), kept on the screen sideways.
RECT DroppedRect(HWND hwnd, const Combo& c, int rows, bool above = false) {
    RECT r;
    GetWindowRect(hwnd, &r);
    const int height = rows * c.list.itemHeight + 2;
    RECT d{r.left, r.top + c.fieldHeight, r.right, r.top + c.fieldHeight + height};
    if (ComboKind(hwnd) == CBS_SIMPLE) return d;
    if (above) {
        d.top = r.top - height;
        d.bottom = r.top;
    }
    const int bar = int(c.list.items.size()) > rows ? GetSystemMetrics(SM_CXVSCROLL) : 0;
    const int wanted = WidestItem(hwnd, c.list) + 2 + 6 + bar; // the frame and the text's margins
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    const int width = std::min(std::max(int(d.right - d.left), wanted), std::max(screen, int(d.right - d.left)));
    if (width <= screen) d.left = std::clamp(int(d.left), 0, screen - width);
    d.right = d.left + width;
    return d;
}

// The rows a list shows with all its items in view, up to a full list.
int AllRows(const Combo& c) { return std::clamp(int(c.list.items.size()), 1, kDroppedRows); }

struct DroppedPlace {
    RECT rect;
    int rows;
};

// Where a drop-down box's list opens: below the box when all its rows fit
// on the screen there, else above it when they fit there, else on the side
// with more room, with as many rows as fit (one at least).
DroppedPlace PlaceDropped(HWND hwnd, const Combo& c) {
    RECT r;
    GetWindowRect(hwnd, &r);
    const int all = AllRows(c);
    const int below = GetSystemMetrics(SM_CYSCREEN) - int(r.top + c.fieldHeight), over = int(r.top);
    auto rowsIn = [&](int room) { return std::clamp((room - 2) / std::max(1, c.list.itemHeight), 1, all); };
    bool above = false;
    int rows = all;
    if (rowsIn(below) < all) {
        above = rowsIn(over) == all || over > below;
        rows = rowsIn(above ? over : below);
    }
    return {DroppedRect(hwnd, c, rows, above), rows};
}

// The height of a drop-down box's field: a line of its font with a margin.
int LineHeight(HWND hwnd) {
    HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    if (!font) return kDefaultItemHeight + 6;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRIC tm{};
    bool measured = GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return measured && tm.tmHeight > 0 ? int(tm.tmHeight) + 8 : kDefaultItemHeight + 6;
}

// A drop-down box stands one line high while its list is closed; the
// height its creator gave is the height with the list dropped (as in a
// dialog template), kept for CB_GETDROPPEDCONTROLRECT.
void FitField(HWND hwnd, Combo& c) {
    if (ComboKind(hwnd) == CBS_SIMPLE) return;
    RECT client;
    GetClientRect(hwnd, &client);
    int field = std::min(c.droppedHeight, LineHeight(hwnd));
    if (field == int(client.bottom)) return;
    c.fitting = true;
    SetWindowPos(hwnd, nullptr, 0, 0, int(client.right), field,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    c.fitting = false;
}

void SetFieldText(HWND hwnd, Combo& c) {
    std::string text =
        c.list.Valid(WPARAM(c.list.selected)) ? c.list.items[size_t(c.list.selected)].text : "";
    if (c.edit)
        SetWindowText(c.edit, text.c_str());
    else
        InvalidateRect(hwnd, nullptr, true);
}

// Closes the dropped list; chosen: an item was clicked.
void CloseDropped(HWND hwnd, Combo& c, bool chosen = false) {
    if (!c.dropped) return;
    HWND list = std::exchange(c.dropped, nullptr);
    c.pressed = c.hot = -1;
    c.rows = kDroppedRows;
    if (GetCapture() == list) ReleaseCapture();
    DestroyWindow(list);
    CommandToParent(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
    CommandToParent(hwnd, CBN_CLOSEUP);
}

// Tells the parent when the focus has entered or left the box and its edit;
// the list closes without a choice when it leaves.
void FocusChanged(HWND hwnd, Combo& c) {
    HWND focus = GetFocus();
    bool now = focus && (focus == hwnd || focus == c.edit);
    if (now == c.focused) return;
    c.focused = now;
    if (!now) CloseDropped(hwnd, c);
    if (!c.edit) InvalidateRect(hwnd, nullptr, true); // the field shows the focus
    CommandToParent(hwnd, now ? CBN_SETFOCUS : CBN_KILLFOCUS);
}

// The item a box's field shows: with an edit, the item of its text (none
// when the text is no item), else the selected one.
void MatchField(Combo& c) {
    if (!c.edit) return;
    const std::string text = WindowText(c.edit);
    if (c.list.Valid(WPARAM(c.list.selected)) &&
        strcasecmp(c.list.items[size_t(c.list.selected)].text.c_str(), text.c_str()) == 0)
        return;
    const LRESULT i = c.list.Find(WPARAM(-1), text.c_str(), true);
    c.list.selected = i >= 0 ? int(i) : -1;
}

void ShowDropped(HWND hwnd, Combo& c) {
    if (c.dropped || ComboKind(hwnd) == CBS_SIMPLE) return;
    CommandToParent(hwnd, CBN_DROPDOWN);
    // The list opens on the item the field shows, whatever was set or typed
    // since the last one chosen.
    MatchField(c);
    c.pressed = c.hot = -1;
    const DroppedPlace place = PlaceDropped(hwnd, c);
    const RECT r = place.rect;
    c.rows = place.rows;
    c.list.top = std::clamp(c.list.top, 0, LastTop(c.list, c.rows));
    c.dropped = CreateWindowEx(0, kDroppedListClass, "", WS_POPUP | WS_BORDER, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, GetAncestorRoot(hwnd), 0, nullptr,
                               reinterpret_cast<void*>(hwnd));
    SetWindowLongPtr(c.dropped, GWLP_USERDATA, reinterpret_cast<intptr_t>(hwnd));
    SendMessage(c.dropped, WM_SETFONT, WPARAM(SendMessage(hwnd, WM_GETFONT, 0, 0)), 0);
    // A list longer than its rows gets a scroll bar and opens with the
    // selected item in view.
    if (LastTop(c.list, c.rows) > 0) {
        SetScrollRange(c.dropped, SB_VERT, 0, LastTop(c.list, c.rows), false);
        SetScrollPos(c.dropped, SB_VERT, c.list.top, false);
        KeepInView(c.dropped, c.list, c.rows, c.list.selected);
    }
    ShowWindow(c.dropped, SW_SHOWNA);
    // The list holds the mouse while it is dropped: a press anywhere else
    // closes it.
    SetCapture(c.dropped);
}

void SelectFromList(HWND hwnd, Combo& c, int index) {
    if (!c.list.Valid(WPARAM(index))) return;
    bool changed = index != c.list.selected;
    c.list.selected = index;
    c.hot = -1;
    KeepInView(c.dropped, c.list, c.rows, index);
    if (c.dropped) InvalidateRect(c.dropped, nullptr, true);
    SetFieldText(hwnd, c);
    if (changed) CommandToParent(hwnd, CBN_SELCHANGE);
}

// The dropped list: paints the combo box's items, a click chooses one.
LRESULT DroppedListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND combo = reinterpret_cast<HWND>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    Combo* c = combo ? g_combos.Find(combo) : nullptr;
    if (!c) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
        Painted(hwnd, [&](HDC dc, RECT r) {
            PaintItems(combo, dc, r, c->list, Highlighted(*c), false, nullptr, combo, ODT_COMBOBOX);
            HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
            FrameRect(dc, r, frame);
            DeleteObject(frame);
        });
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        // A press outside the list (on its box too, on another window or
        // program) closes it without a choice, and goes no further: the
        // click is the list's. The left button pressed on an item chooses
        // it when it is let go there.
        if (!ui_detail::InClient(hwnd, lParam)) {
            ui_detail::ClaimClick();
            CloseDropped(combo, *c);
        } else if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
            c->pressed = c->list.ItemAt(GET_Y_LPARAM(lParam));
        }
        return 0;
    case WM_LBUTTONUP: {
        // The release of the press that dropped the list comes here too, and
        // chooses nothing; nor does a release away from the item pressed.
        const int pressed = std::exchange(c->pressed, -1);
        if (!ui_detail::InClient(hwnd, lParam)) return 0;
        const int i = c->list.ItemAt(GET_Y_LPARAM(lParam));
        if (i != pressed || !c->list.Valid(WPARAM(i))) return 0;
        // The click chooses: a second click of a double-click is no click
        // on what lay under the list.
        ui_detail::ClaimClick();
        SelectFromList(combo, *c, i);
        CloseDropped(combo, *c, true);
        return 0;
    }
    case WM_MOUSEMOVE: {
        // The item under the pointer is highlighted; off the items the
        // highlight stays where it was.
        const int i = ui_detail::InClient(hwnd, lParam) ? c->list.ItemAt(GET_Y_LPARAM(lParam)) : -1;
        if (c->list.Valid(WPARAM(i)) && i != Highlighted(*c)) {
            c->hot = i;
            InvalidateRect(hwnd, nullptr, true);
        }
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    case WM_CAPTURECHANGED:
        // Another window took the mouse.
        if (reinterpret_cast<HWND>(lParam) != hwnd) CloseDropped(combo, *c);
        return 0;
    case WM_MOUSEWHEEL:
    case WM_VSCROLL: ScrollMessage(hwnd, c->list, c->rows, message, wParam); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        Combo& c = g_combos[hwnd];
        RECT client;
        GetClientRect(hwnd, &client);
        uint32_t kind = ComboKind(hwnd);
        c.droppedHeight = int(client.bottom);
        c.fieldHeight =
            kind == CBS_SIMPLE ? std::min(int(client.bottom), c.list.itemHeight + 6) : int(client.bottom);
        if (kind != CBS_DROPDOWNLIST) {
            int width = client.right - (kind == CBS_DROPDOWN ? ButtonWidth() : 0);
            c.edit = CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, width, c.fieldHeight, hwnd,
                                    kComboEditId, nullptr, nullptr);
        }
        FitField(hwnd, c);
        return 0;
    }
    Combo* found = g_combos.Find(hwnd);
    if (!found) return DefWindowProc(hwnd, message, wParam, lParam);
    Combo& c = *found;
    uint32_t style = WindowStyle(hwnd);
    static const struct {
        UINT cb, lb;
    } kMap[] = {{CB_ADDSTRING, LB_ADDSTRING},       {CB_INSERTSTRING, LB_INSERTSTRING},
                {CB_DELETESTRING, LB_DELETESTRING}, {CB_RESETCONTENT, LB_RESETCONTENT},
                {CB_GETCOUNT, LB_GETCOUNT},         {CB_GETCURSEL, LB_GETCURSEL},
                {CB_GETLBTEXT, LB_GETTEXT},         {CB_GETLBTEXTLEN, LB_GETTEXTLEN},
                {CB_FINDSTRING, LB_FINDSTRING},     {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT},
                {CB_GETITEMDATA, LB_GETITEMDATA},   {CB_SETITEMDATA, LB_SETITEMDATA}};
    for (const auto& m : kMap) {
        if (m.cb != message) continue;
        LRESULT result = 0;
        ListMessage(c.list, m.lb, wParam, lParam, true, style & CBS_SORT, result);
        if (message == CB_RESETCONTENT) SetFieldText(hwnd, c);
        if (c.dropped) InvalidateRect(c.dropped, nullptr, true);
        if (ComboKind(hwnd) == CBS_SIMPLE || !c.edit) InvalidateRect(hwnd, nullptr, true);
        return result;
    }
    switch (message) {
    case CB_SETCURSEL: {
        c.list.selected = c.list.Valid(wParam) ? int(wParam) : -1;
        SetFieldText(hwnd, c);
        KeepInView(c.dropped, c.list, c.rows, c.list.selected);
        if (c.dropped) InvalidateRect(c.dropped, nullptr, true);
        return c.list.Valid(wParam) ? LRESULT(wParam) : CB_ERR;
    }
    case CB_SELECTSTRING: {
        LRESULT i = c.list.Find(wParam, reinterpret_cast<const char*>(lParam), false);
        if (i >= 0) {
            c.list.selected = int(i);
            SetFieldText(hwnd, c);
        }
        return i;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            ShowDropped(hwnd, c);
        else
            CloseDropped(hwnd, c);
        return 1;
    case CB_GETDROPPEDSTATE: return c.dropped != nullptr;
    case CB_GETDROPPEDCONTROLRECT:
        if (lParam) {
            // The box with its whole list below it, wherever the list opens.
            RECT r = DroppedRect(hwnd, c, AllRows(c));
            r.top -= c.fieldHeight;
            r.bottom = std::max(r.bottom, r.top + c.droppedHeight);
            *reinterpret_cast<RECT*>(lParam) = r;
        }
        return 1;
    case CB_SETEDITSEL:
        if (!c.edit) return CB_ERR;
        SendMessage(c.edit, EM_SETSEL, WPARAM(int16_t(LOWORD(uintptr_t(lParam)))),
                    LPARAM(int16_t(HIWORD(uintptr_t(lParam)))));
        return 1;
    case CB_GETEDITSEL: return c.edit ? SendMessage(c.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_LIMITTEXT:
        if (!c.edit) return CB_ERR;
        SendMessage(c.edit, EM_LIMITTEXT, wParam, 0);
        return 1;
    case WM_SETTEXT:
        if (c.edit) return SendMessage(c.edit, message, wParam, lParam);
        break;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        if (c.edit) return SendMessage(c.edit, message, wParam, lParam);
        if (c.list.Valid(WPARAM(c.list.selected))) {
            const std::string& t = c.list.items[size_t(c.list.selected)].text;
            if (message == WM_GETTEXTLENGTH) return LRESULT(t.size());
            if (!lParam || wParam == 0) return 0;
            size_t n = std::min(t.size(), size_t(wParam) - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), t.data(), n);
            reinterpret_cast<char*>(lParam)[n] = 0;
            return LRESULT(n);
        }
        if (message == WM_GETTEXT && lParam && wParam) reinterpret_cast<char*>(lParam)[0] = 0;
        return 0;
    case WM_SETFONT: {
        if (c.edit) SendMessage(c.edit, message, wParam, lParam);
        LRESULT r = DefWindowProc(hwnd, message, wParam, lParam);
        FitField(hwnd, c);
        return r;
    }
    case WM_WINDOWPOSCHANGING:
        // A height given from outside is the dropped height; the box keeps
        // to its field.
        if (auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            pos && !c.fitting && !(pos->flags & SWP_NOSIZE) && ComboKind(hwnd) != CBS_SIMPLE) {
            c.droppedHeight = pos->cy;
            pos->cy = std::min(pos->cy, LineHeight(hwnd));
        }
        return 0;
    case WM_SETFOCUS:
        if (c.edit) SetFocus(c.edit);
        FocusChanged(hwnd, c);
        return 0;
    case WM_KILLFOCUS: FocusChanged(hwnd, c); return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == unsigned(kComboEditId) && HIWORD(wParam) == EN_CHANGE) {
            // An open list follows the text.
            if (c.dropped) {
                MatchField(c);
                c.hot = -1;
                KeepInView(c.dropped, c.list, c.rows, c.list.selected);
                InvalidateRect(c.dropped, nullptr, true);
            }
            CommandToParent(hwnd, CBN_EDITCHANGE);
        }
        if (LOWORD(wParam) == unsigned(kComboEditId) &&
            (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS))
            FocusChanged(hwnd, c);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // A click gives the box the focus: the keys then go to it and to
        // the list it drops. A double-click on a simple box's list chooses
        // the item; on a drop-down box's field it is a second press.
        if (!c.focused) SetFocus(hwnd);
        int y = GET_Y_LPARAM(lParam);
        if (ComboKind(hwnd) == CBS_SIMPLE) {
            if (y < c.fieldHeight) return 0;
            const int i = c.list.ItemAt(y - c.fieldHeight);
            SelectFromList(hwnd, c, i);
            if (message == WM_LBUTTONDBLCLK && c.list.Valid(WPARAM(i))) CommandToParent(hwnd, CBN_DBLCLK);
            return 0;
        }
        if (c.dropped) {
            ui_detail::ClaimClick();
            CloseDropped(hwnd, c);
        } else {
            ShowDropped(hwnd, c);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        // The arrows, Page Up, Page Down, Home and End move through the
        // items as in a list box; F4 (and Alt+Down or Alt+Up, which come as
        // system keys) drops or closes the list, Enter takes the item and
        // Escape closes the list without taking it. In a dropped list the
        // keys go from the item highlighted, and Enter takes that one.
        if (const int next = ItemForKey(c.list, Highlighted(c), c.rows, wParam); next >= 0)
            SelectFromList(hwnd, c, next);
        else if (wParam == kF4 && ComboKind(hwnd) != CBS_SIMPLE)
            c.dropped ? CloseDropped(hwnd, c) : ShowDropped(hwnd, c);
        else if (wParam == VK_RETURN && c.dropped)
            ui_detail::TakeDroppedItem(hwnd);
        else if (wParam == VK_ESCAPE && c.dropped)
            CloseDropped(hwnd, c);
        else if (wParam == VK_TAB && !c.edit) {
            // Tab takes the item and moves on (an edit moves on by itself).
            ui_detail::TakeDroppedItem(hwnd);
            ui_detail::FocusNextTabStop(hwnd, GetKeyState(VK_SHIFT) < 0);
        }
        return 0;
    }
    case WM_SYSKEYDOWN:
        // Alt+Down and Alt+Up drop and close the list, as F4 does.
        if ((wParam == VK_DOWN || wParam == VK_UP) && ComboKind(hwnd) != CBS_SIMPLE) {
            c.dropped ? CloseDropped(hwnd, c) : ShowDropped(hwnd, c);
            return 0;
        }
        break;
    case WM_MOUSEWHEEL:
        if (c.dropped) ScrollMessage(c.dropped, c.list, c.rows, message, wParam);
        return 0;
    case WM_PAINT:
        Painted(hwnd, [&](HDC dc, RECT r) {
            uint32_t kind = ComboKind(hwnd);
            FillSolid(dc, r, GetSysColor(COLOR_WINDOW));
            if (kind == CBS_SIMPLE) {
                RECT list{r.left, r.top + c.fieldHeight, r.right, r.bottom};
                PaintItems(hwnd, dc, list, c.list, c.list.selected, false, nullptr, hwnd, ODT_COMBOBOX);
                return;
            }
            if (kind == CBS_DROPDOWNLIST) {
                // With the keyboard, the field is highlighted inside a focus frame.
                const bool focused = GetFocus() == hwnd;
                RECT field{r.left + 2, r.top + 2, r.right - ButtonWidth() - 1, r.bottom - 2};
                if (focused) FillSolid(dc, field, GetSysColor(COLOR_HIGHLIGHT));
                if (c.list.Valid(WPARAM(c.list.selected))) {
                    RECT text{r.left + 3, r.top, r.right - ButtonWidth(), r.bottom};
                    PaintString(hwnd, dc, c.list.items[size_t(c.list.selected)].text, text,
                                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                                GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
                }
                if (focused) DrawFocusRect(dc, field);
            }
            RECT button{r.right - ButtonWidth(), r.top, r.right, r.bottom};
            ui_detail::FillFramed(dc, button, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
            int cx = (button.left + button.right) / 2, cy = (button.top + button.bottom) / 2;
            POINT arrow[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
            HBRUSH black = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
            HGDIOBJ old = SelectObject(dc, black);
            Polygon(dc, arrow, 3);
            SelectObject(dc, old);
            DeleteObject(black);
            HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
            FrameRect(dc, r, frame);
            DeleteObject(frame);
        });
        return 0;
    case WM_SIZE:
        // A drop-down box's field is the whole box, and its edit follows it.
        if (ComboKind(hwnd) != CBS_SIMPLE) {
            RECT client;
            GetClientRect(hwnd, &client);
            c.fieldHeight = int(client.bottom);
            if (c.edit)
                MoveWindow(c.edit, 0, 0, int(client.right) - (ComboKind(hwnd) == CBS_DROPDOWN ? ButtonWidth() : 0),
                           c.fieldHeight, true);
        }
        return 0;
    case WM_DESTROY: CloseDropped(hwnd, c); return 0;
    case WM_NCDESTROY: g_combos.Erase(hwnd); break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

HWND ui_detail::DroppedComboOf(HWND hwnd) {
    for (HWND h = hwnd; h; h = GetParent(h)) {
        if (const Combo* c = g_combos.Find(h)) return c->dropped ? h : nullptr;
        if (!(WindowStyle(h) & WS_CHILD)) break;
    }
    return nullptr;
}

void ui_detail::TakeDroppedItem(HWND combo) {
    SelectComboHighlight(combo);
    if (Combo* c = g_combos.Find(combo); c && c->dropped)
        CloseDropped(combo, *c, c->list.Valid(WPARAM(c->list.selected)));
}

bool SelectComboHighlight(HWND combo) {
    Combo* c = g_combos.Find(combo);
    if (!c || !c->dropped || c->hot < 0) return false;
    SelectFromList(combo, *c, c->hot);
    return true;
}

void ui_detail::RegisterListControls() {
    WNDCLASS wc;
    wc.background = CLR_INVALID;
    wc.className = kListBoxClass;
    wc.proc = ListBoxProc;
    wc.style = CS_DBLCLKS;
    RegisterClass(wc);
    wc.className = kComboBoxClass;
    wc.proc = ComboProc;
    RegisterClass(wc);
    wc.className = kDroppedListClass;
    wc.proc = DroppedListProc;
    RegisterClass(wc);
}

} // namespace plat
