// "SysTreeView32": a tree of items, shown one row per visible item.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/ui/common_controls.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/sysparams.h"

namespace plat {

// Keeps a tree of labelled items for each control window and draws the visible ones as rows of
// equal height. Messages enter through TreeProc, which finds the window's Tree and hands it to the
// helpers. An item's handle is its address, so ItemOf checks it against the set of live items
// before it is followed. Rows are not stored: painting, hit testing, scrolling and the keys
// rebuild the flat list from the root and count from the top row. Select and Expand ask the parent
// before a change, which it may refuse, and tell it afterwards.
struct TreeItem {
    TreeItem* parent = nullptr;
    std::vector<TreeItem*> children;
    std::string text;
    int image = 0, selectedImage = 0;
    LPARAM param = 0;
    bool expanded = false;
};

namespace {

// Pixels per level, and also the width of the button column left of an item.
constexpr int kIndent = 19;
// Painting, hit testing, item rectangles and scrolling all divide or multiply by this one height,
// so rows are found where they are drawn.
constexpr int kRowHeight = 18;

struct Tree {
    // Never drawn and not in live: it only holds the top-level items, whose parent pointer is its
    // address.
    TreeItem root;
    // Every item made by Insert and not yet deleted, at any depth. Its size is the answer to
    // TVM_GETCOUNT.
    std::unordered_set<TreeItem*> live;
    TreeItem* selected = nullptr;
    // Belongs to the caller: it is swapped and handed back, never destroyed here.
    HIMAGELIST images = nullptr;
    int top = 0; // first visible row shown
};

// Held by pointer so that a Tree keeps its address even if the table moves its entries; top-level
// items point at the root inside it.
ui_detail::ControlTable<std::unique_ptr<Tree>> g_trees;

// Null before WM_CREATE has made the tree and after WM_NCDESTROY has erased it; TreeProc then
// falls back to the default handling.
Tree* TreeOf(HWND hwnd) {
    auto* t = g_trees.Find(hwnd);
    return t ? t->get() : nullptr;
}

// A live item of the tree; the root for TVI_ROOT when asked.
TreeItem* ItemOf(Tree& t, HTREEITEM h, bool rootAllowed = false) {
    // TVI_ROOT is a marker and not an address, so it is dealt with before the lookup. A null
    // handle means the root only where the caller allows it.
    if (h == TVI_ROOT || (rootAllowed && !h)) return rootAllowed ? &t.root : nullptr;
    return h && t.live.count(h) ? h : nullptr;
}

int Depth(const TreeItem* item) {
    // Starting at -1 puts the hidden root at -1, a top-level item at 0 and its child at 1, since
    // each step up to a parent adds one.
    int d = -1;
    for (const TreeItem* p = item; p && p->parent; p = p->parent) ++d;
    return d;
}

// Items shown, in order: the children of an expanded item follow it.
void Visible(const TreeItem& from, std::vector<TreeItem*>& out) {
    for (TreeItem* c : from.children) {
        out.push_back(c);
        // A collapsed item hides its whole branch, including descendants that are themselves
        // expanded; their flags are kept for when it opens again.
        if (c->expanded) Visible(*c, out);
    }
}

// A snapshot: inserting, deleting, expanding or collapsing makes it out of date, so it is built
// again after such a change.
std::vector<TreeItem*> VisibleItems(Tree& t) {
    std::vector<TreeItem*> rows;
    Visible(t.root, rows);
    return rows;
}

// Sends synchronously and returns the parent's answer, which the asking codes read as a refusal
// when it is not zero. With no parent the answer is 0, so changes go through.
LRESULT Notify(HWND hwnd, UINT code, UINT action, TreeItem* oldItem, TreeItem* newItem) {
    HWND parent = GetParent(hwnd);
    if (!parent) return 0;
    NMTREEVIEW nm{};
    nm.hdr = {hwnd, uintptr_t(GetDlgCtrlID(hwnd)), code};
    nm.action = action;
    auto fill = [](TVITEM& v, TreeItem* item) {
        // A side without an item stays all zero, with mask 0 and a null handle.
        if (!item) return;
        v.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE;
        v.hItem = item;
        v.lParam = item->param;
        v.state = item->expanded ? UINT(TVIS_EXPANDED) : 0u;
        v.iImage = item->image;
    };
    fill(nm.itemOld, oldItem);
    fill(nm.itemNew, newItem);
    // The cursor's position is given in screen coordinates.
    GetCursorPos(&nm.ptDrag);
    return SendMessage(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
}

int ImageWidth(const Tree& t) {
    int cx = 0;
    // Without an image list, or if its size cannot be read, the width is 0 and the label starts at
    // the item's left edge.
    return t.images && ImageList_GetIconSize(t.images, &cx, nullptr) ? cx : 0;
}

// Left edge of an item's icon (or label, without images).
int ItemX(HWND hwnd, const TreeItem* item) {
    bool rootLines = WindowStyle(hwnd) & (TVS_LINESATROOT);
    // An item at depth 1 starts at (1 + 1) * 19 + 2 = 40 with TVS_LINESATROOT and at 21 without.
    // The extra level makes room for the lines and buttons of top-level items.
    return (Depth(item) + (rootLines ? 1 : 0)) * kIndent + 2;
}

bool Expand(HWND hwnd, Tree& t, TreeItem* item, UINT code) {
    // Callers pass the result of ItemOf directly, so a handle that is not live ends here as null.
    if (!item || item->children.empty()) return false;
    // Any code other than TVE_EXPAND and TVE_COLLAPSE toggles. The notifications below carry the
    // resolved direction, so the parent never sees a toggle.
    bool next = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !item->expanded;
    // Already in the wanted state: this counts as success, and the parent hears nothing.
    if (next == item->expanded) return true;
    if (Notify(hwnd, TVN_ITEMEXPANDING, next ? TVE_EXPAND : TVE_COLLAPSE, nullptr, item)) return false;
    item->expanded = next;
    if (!next && t.selected) {
        // A selection hidden in the collapsed branch moves to the branch.
        for (TreeItem* p = t.selected->parent; p; p = p->parent)
            if (p == item) {
                // The parent is only told of this move and cannot refuse it, because the collapse
                // has already been done.
                TreeItem* old = t.selected;
                t.selected = item;
                Notify(hwnd, TVN_SELCHANGED, TVC_UNKNOWN, old, item);
                break;
            }
    }
    Notify(hwnd, TVN_ITEMEXPANDED, next ? TVE_EXPAND : TVE_COLLAPSE, nullptr, item);
    InvalidateRect(hwnd, nullptr, true);
    return true;
}

// The item must belong to the tree. Its ancestors are opened directly, without the expanding
// notifications that Expand sends.
void EnsureVisible(HWND hwnd, Tree& t, TreeItem* item) {
    for (TreeItem* p = item->parent; p && p != &t.root; p = p->parent) p->expanded = true;
    // Built after the ancestors are opened; before that the item could be missing from the rows.
    std::vector<TreeItem*> rows = VisibleItems(t);
    int row = int(std::find(rows.begin(), rows.end(), item) - rows.begin());
    RECT client;
    GetClientRect(hwnd, &client);
    // Only whole rows count: a client height of 100 holds 5. The minimum of 1 keeps the scrolling
    // below sensible in a window lower than one row.
    int shown = std::max(1, int(client.bottom) / kRowHeight);
    if (row < t.top) t.top = row;
    // Scrolls just far enough to make the item the last whole row: row 9 with 5 rows shown gives
    // top 5.
    if (row >= t.top + shown) t.top = row - shown + 1;
}

bool Select(HWND hwnd, Tree& t, TreeItem* item, UINT action) {
    // Selecting the same item again sends no notifications but still scrolls it into view. A null
    // item clears the selection.
    if (item == t.selected) {
        if (item) EnsureVisible(hwnd, t, item);
        return true;
    }
    if (Notify(hwnd, TVN_SELCHANGING, action, t.selected, item)) return false;
    // Stored before TVN_SELCHANGED is sent, so a parent that asks for the caret item while
    // handling it gets the new one.
    TreeItem* old = std::exchange(t.selected, item);
    if (item) EnsureVisible(hwnd, t, item);
    Notify(hwnd, TVN_SELCHANGED, action, old, item);
    InvalidateRect(hwnd, nullptr, true);
    return true;
}

// The row of the top item shown, which wears the focus frame while nothing
// is selected; rows is not empty.
int TopRowShown(const Tree& t, const std::vector<TreeItem*>& rows) {
    // With top 8 and 5 rows this gives row 4. An empty list would put the upper bound below the
    // lower one, which std::clamp does not allow.
    return std::clamp(t.top, 0, int(rows.size()) - 1);
}

// Children go before their parent, and each call takes its item out of the parent's list, which is
// what ends the loop. For the root only the children are deleted, as it is a part of Tree itself.
void DeleteItem(HWND hwnd, Tree& t, TreeItem* item) {
    while (!item->children.empty()) DeleteItem(hwnd, t, item->children.back());
    if (item == &t.root) return;
    // Sent while the item is still linked and live, so the parent can query it and release what
    // its param refers to.
    Notify(hwnd, TVN_DELETEITEM, 0, item, nullptr);
    // The selection is cleared without TVN_SELCHANGED and does not pass to a neighbour.
    if (t.selected == item) t.selected = nullptr;
    auto& siblings = item->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    // Once out of the set, the handle is refused by ItemOf; this has to go together with the
    // delete.
    t.live.erase(item);
    delete item;
}

void SetFields(TreeItem& item, const TVITEM& v) {
    // A null text with the text bit set empties the label, while fields whose bit is missing keep
    // their value.
    if (v.mask & TVIF_TEXT) item.text = v.pszText ? v.pszText : "";
    if (v.mask & TVIF_IMAGE) item.image = v.iImage;
    if (v.mask & TVIF_SELECTEDIMAGE) item.selectedImage = v.iSelectedImage;
    if (v.mask & TVIF_PARAM) item.param = v.lParam;
    // Of the state only the expanded bit can be set here, and only when stateMask names it. It is
    // stored without asking or telling the parent.
    if ((v.mask & TVIF_STATE) && (v.stateMask & TVIS_EXPANDED)) item.expanded = v.state & TVIS_EXPANDED;
}

HTREEITEM Insert(HWND hwnd, Tree& t, const TVINSERTSTRUCT& ins) {
    TreeItem* parent = ItemOf(t, ins.hParent, true);
    // Null and TVI_ROOT both mean the top level. A parent that is not live fails before anything
    // is allocated.
    if (!parent) return nullptr;
    // Owned by the tree from here on and freed in DeleteItem; the children vectors hold plain
    // pointers and free nothing.
    auto* item = new TreeItem;
    item->parent = parent;
    SetFields(*item, ins.item);
    auto& siblings = parent->children;
    if (ins.hInsertAfter == TVI_FIRST) {
        siblings.insert(siblings.begin(), item);
    } else {
        // The handle is only compared, never followed, so any value that is not one of the
        // siblings appends the item at the end.
        auto after = std::find(siblings.begin(), siblings.end(), ins.hInsertAfter);
        siblings.insert(after == siblings.end() ? siblings.end() : after + 1, item);
    }
    t.live.insert(item);
    InvalidateRect(hwnd, nullptr, true);
    return item;
}

HTREEITEM NextItem(Tree& t, UINT code, HTREEITEM h) {
    // These codes ignore the handle, so they are answered before it is checked.
    switch (code) {
    case TVGN_ROOT: return t.root.children.empty() ? nullptr : t.root.children.front();
    case TVGN_CARET: return t.selected;
    case TVGN_FIRSTVISIBLE: {
        std::vector<TreeItem*> rows = VisibleItems(t);
        return t.top < int(rows.size()) ? rows[size_t(t.top)] : nullptr;
    }
    default: break;
    }
    // Only TVGN_CHILD accepts the root, which is how a caller gets the first top-level item. For
    // the other codes the item is a real one and its parent is never null.
    TreeItem* item = ItemOf(t, h, code == TVGN_CHILD);
    if (!item) return nullptr;
    switch (code) {
    case TVGN_CHILD: return item->children.empty() ? nullptr : item->children.front();
    // The root is internal, so a top-level item reports no parent.
    case TVGN_PARENT: return item->parent == &t.root ? nullptr : item->parent;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        auto& siblings = item->parent->children;
        auto at = std::find(siblings.begin(), siblings.end(), item);
        if (code == TVGN_NEXT) return at + 1 == siblings.end() ? nullptr : *(at + 1);
        return at == siblings.begin() ? nullptr : *(at - 1);
    }
    case TVGN_NEXTVISIBLE: {
        std::vector<TreeItem*> rows = VisibleItems(t);
        auto at = std::find(rows.begin(), rows.end(), item);
        // An item inside a collapsed branch is not among the rows and has no next visible item.
        return at == rows.end() || at + 1 == rows.end() ? nullptr : *(at + 1);
    }
    default: return nullptr;
    }
}

void HitTest(HWND hwnd, Tree& t, TVHITTESTINFO& info) {
    info.hItem = nullptr;
    info.flags = TVHT_NOWHERE;
    std::vector<TreeItem*> rows = VisibleItems(t);
    // Needed because division rounds toward zero: a y of -5 would give row 0 and hit the top item.
    if (info.pt.y < 0) return;
    // With top 3, a y of 40 lies in the third row shown, so row 3 + 2 = 5.
    int row = t.top + info.pt.y / kRowHeight;
    if (row >= int(rows.size())) return;
    TreeItem* item = rows[size_t(row)];
    info.hItem = item;
    int x = ItemX(hwnd, item), icon = ImageWidth(t);
    HDC dc = GetDC(hwnd);
    SIZE size{};
    GetTextExtentPoint32A(dc, item->text.c_str(), int(item->text.size()), &size);
    ReleaseDC(hwnd, dc);
    int px = info.pt.x;
    // The zones run from left to right. With x 21, an icon 16 wide and a text of 40, the indent
    // ends before 2, the button column before 21, the icon before 37 and the label before 83; the
    // rest of the row is to the right. The button column of an item without children counts as
    // indent.
    if (px < x - kIndent)
        info.flags = TVHT_ONITEMINDENT;
    else if (px < x)
        info.flags = item->children.empty() ? TVHT_ONITEMINDENT : TVHT_ONITEMBUTTON;
    else if (px < x + icon)
        info.flags = TVHT_ONITEMICON;
    else if (px < x + icon + size.cx + 6)
        info.flags = TVHT_ONITEMLABEL;
    else
        info.flags = TVHT_ONITEMRIGHT;
}

void Paint(HWND hwnd, Tree& t, HDC dc, RECT r) {
    ui_detail::FillSolid(dc, r, GetSysColor(COLOR_WINDOW));
    uint32_t style = WindowStyle(hwnd);
    std::vector<TreeItem*> rows = VisibleItems(t);
    int icon = ImageWidth(t);
    HPEN linePen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, linePen);
    for (int row = t.top; row < int(rows.size()); ++row) {
        int y = (row - t.top) * kRowHeight;
        if (y >= r.bottom) break;
        TreeItem* item = rows[size_t(row)];
        int x = ItemX(hwnd, item), mid = y + kRowHeight / 2;
        // Without TVS_LINESATROOT a top-level item has no column to its left, so neither line nor
        // button is drawn for it.
        bool lines = (style & TVS_HASLINES) && (item->parent != &t.root || (style & TVS_LINESATROOT));
        if (lines) {
            MoveToEx(dc, x - kIndent / 2, mid, nullptr);
            LineTo(dc, x - 1, mid);
        }
        if ((style & TVS_HASBUTTONS) && !item->children.empty() &&
            (item->parent != &t.root || (style & TVS_LINESATROOT))) {
            int bx = x - kIndent / 2;
            // Nine pixels square round the middle of the button column. LineTo leaves out its end
            // point, so the strokes are five pixels long and centred: a minus, to which a
            // collapsed item adds the upright of a plus.
            RECT box{bx - 4, mid - 4, bx + 5, mid + 5};
            ui_detail::FillFramed(dc, box, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW));
            MoveToEx(dc, bx - 2, mid, nullptr);
            LineTo(dc, bx + 3, mid);
            if (!item->expanded) {
                MoveToEx(dc, bx, mid - 2, nullptr);
                LineTo(dc, bx, mid + 3);
            }
        }
        if (t.images) {
            int cy = 0;
            ImageList_GetIconSize(t.images, nullptr, &cy);
            ImageList_Draw(t.images, item == t.selected ? item->selectedImage : item->image, dc, x,
                           y + (kRowHeight - cy) / 2, ILD_TRANSPARENT);
        }
        SIZE size{};
        GetTextExtentPoint32A(dc, item->text.c_str(), int(item->text.size()), &size);
        // The right edge is the one HitTest uses for the label, so the highlighted area and the
        // clickable one end together.
        RECT label{x + icon + 1, y + 1, x + icon + size.cx + 6, y + kRowHeight - 1};
        // The selection in the highlight colour while the tree has the
        // focus, with the focus frame around it; without the focus (shown
        // always) in the button face colour.
        const bool focused = GetFocus() == hwnd;
        bool selected = item == t.selected && (focused || (style & TVS_SHOWSELALWAYS));
        if (selected) ui_detail::FillSolid(dc, label, GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        RECT text{label.left + 2, label.top, label.right, label.bottom};
        ui_detail::PaintString(hwnd, dc, item->text, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                               GetSysColor(selected && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        // The frame goes to the selected item or, with none selected, to the top row, the same row
        // the keys start from.
        if (focused && (item == t.selected || (!t.selected && row == t.top))) DrawFocusRect(dc, label);
    }
    // The pen is taken out of the device context first, since a selected pen must not be deleted.
    SelectObject(dc, oldPen);
    DeleteObject(linePen);
}

LRESULT TreeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        g_trees[hwnd] = std::make_unique<Tree>();
        return 0;
    }
    Tree* tree = TreeOf(hwnd);
    if (!tree) return DefWindowProc(hwnd, message, wParam, lParam);
    Tree& t = *tree;
    switch (message) {
    case TVM_INSERTITEM:
        return lParam ? reinterpret_cast<LRESULT>(Insert(hwnd, t, *reinterpret_cast<TVINSERTSTRUCT*>(lParam)))
                      : 0;
    case TVM_DELETEITEM: {
        // The root is allowed here, so TVI_ROOT or a null handle empties the whole tree.
        TreeItem* item = ItemOf(t, reinterpret_cast<HTREEITEM>(lParam), true);
        if (!item) return 0;
        DeleteItem(hwnd, t, item);
        // Fewer rows may remain than were scrolled past: top 6 with 3 rows left becomes 2, and an
        // empty tree gives 0.
        t.top = std::min(t.top, std::max(0, int(VisibleItems(t).size()) - 1));
        InvalidateRect(hwnd, nullptr, true);
        return 1;
    }
    case TVM_EXPAND: return Expand(hwnd, t, ItemOf(t, reinterpret_cast<HTREEITEM>(lParam)), UINT(wParam));
    case TVM_GETCOUNT: return LRESULT(t.live.size());
    case TVM_SETIMAGELIST:
        InvalidateRect(hwnd, nullptr, true);
        return reinterpret_cast<LRESULT>(std::exchange(t.images, reinterpret_cast<HIMAGELIST>(lParam)));
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(t.images);
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(NextItem(t, UINT(wParam), reinterpret_cast<HTREEITEM>(lParam)));
    case TVM_SELECTITEM: {
        if (wParam != TVGN_CARET) return 0;
        TreeItem* item = reinterpret_cast<HTREEITEM>(lParam);
        // A null handle asks for no selection and goes on to Select; a handle that is not live is
        // refused.
        if (item && !ItemOf(t, item)) return 0;
        return Select(hwnd, t, item, TVC_UNKNOWN);
    }
    case TVM_GETITEM:
    case TVM_SETITEM: {
        auto* v = reinterpret_cast<TVITEM*>(lParam);
        TreeItem* item = v ? ItemOf(t, v->hItem) : nullptr;
        if (!item) return 0;
        if (message == TVM_SETITEM) {
            SetFields(*item, *v);
            InvalidateRect(hwnd, nullptr, true);
            return 1;
        }
        if ((v->mask & TVIF_TEXT) && v->pszText && v->cchTextMax > 0) {
            size_t n = std::min(item->text.size(), size_t(v->cchTextMax - 1));
            std::memcpy(v->pszText, item->text.data(), n);
            v->pszText[n] = 0;
        }
        if (v->mask & TVIF_IMAGE) v->iImage = item->image;
        if (v->mask & TVIF_SELECTEDIMAGE) v->iSelectedImage = item->selectedImage;
        if (v->mask & TVIF_PARAM) v->lParam = item->param;
        if (v->mask & TVIF_CHILDREN) v->cChildren = item->children.empty() ? 0 : 1;
        // The state is written whole, without regard to stateMask.
        if (v->mask & TVIF_STATE)
            v->state = (item->expanded ? TVIS_EXPANDED : 0u) | (item == t.selected ? TVIS_SELECTED : 0u);
        return 1;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!info) return 0;
        HitTest(hwnd, t, *info);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (!rect) return 0;
        // The caller passes the item's handle in the first bytes of the rectangle, so it is read
        // before the result overwrites them.
        TreeItem* item = ItemOf(t, *reinterpret_cast<HTREEITEM*>(rect));
        std::vector<TreeItem*> rows = VisibleItems(t);
        auto at = std::find(rows.begin(), rows.end(), item);
        if (!item || at == rows.end()) return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        // Rows scrolled past get a negative y: row 1 with top 3 gives -36. Only items inside
        // collapsed branches fail.
        int y = int(at - rows.begin() - t.top) * kRowHeight;
        int left = wParam ? ItemX(hwnd, item) + ImageWidth(t) : 0;
        *rect = {left, y, client.right, y + kRowHeight};
        return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // WM_SETFOCUS arrives before this returns, so a tree without a selection first selects its
        // top row. The hit test comes after, and the clicked item then takes over.
        SetFocus(hwnd);
        TVHITTESTINFO info;
        info.pt = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        HitTest(hwnd, t, info);
        if (!info.hItem) return 0;
        // The button opens or closes a branch and leaves the selection alone, unless the collapse
        // hides it.
        if (info.flags & TVHT_ONITEMBUTTON) {
            Expand(hwnd, t, info.hItem, TVE_TOGGLE);
        } else if (info.flags & (TVHT_ONITEM | TVHT_ONITEMRIGHT)) {
            Select(hwnd, t, info.hItem, TVC_BYMOUSE);
            // Runs even if the parent refused the selection, as the result of Select is not looked
            // at.
            if (message == WM_LBUTTONDBLCLK) Expand(hwnd, t, info.hItem, TVE_TOGGLE);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        // The parent hears of the key first, and its answer is not used. The rows are built after
        // that, so they include changes it made to the tree.
        if (HWND parent = GetParent(hwnd)) {
            struct {
                NMHDR hdr;
                uint16_t key;
                UINT flags;
            } nm{{hwnd, uintptr_t(GetDlgCtrlID(hwnd)), TVN_KEYDOWN}, uint16_t(wParam), 0};
            SendMessage(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm));
        }
        // The keys act on the row that wears the focus frame: the selected
        // item, else the top row.
        std::vector<TreeItem*> rows = VisibleItems(t);
        if (rows.empty()) return 0;
        auto at = std::find(rows.begin(), rows.end(), t.selected);
        const int row = at == rows.end() ? TopRowShown(t, rows) : int(at - rows.begin());
        TreeItem* focused = rows[size_t(row)];
        switch (wParam) {
        case VK_DOWN:
            // At the last row the index stays put, and Select then only scrolls; VK_UP does the
            // same at row 0.
            Select(hwnd, t, rows[size_t(std::min(row + 1, int(rows.size()) - 1))], TVC_BYKEYBOARD);
            break;
        case VK_UP: Select(hwnd, t, rows[size_t(std::max(row - 1, 0))], TVC_BYKEYBOARD); break;
        case VK_HOME: Select(hwnd, t, rows.front(), TVC_BYKEYBOARD); break;
        case VK_END: Select(hwnd, t, rows.back(), TVC_BYKEYBOARD); break;
        case VK_RIGHT: Expand(hwnd, t, focused, TVE_EXPAND); break;
        // An open branch closes; otherwise the selection climbs to the parent, and a top-level
        // item stays where it is.
        case VK_LEFT:
            if (focused->expanded)
                Expand(hwnd, t, focused, TVE_COLLAPSE);
            else if (focused->parent != &t.root)
                Select(hwnd, t, focused->parent, TVC_BYKEYBOARD);
            break;
        default: break;
        }
        return 0;
    }
    case WM_SETFOCUS:
        // The focus frame stands on the selection: a tree that gets the
        // focus with nothing selected selects its top row.
        if (!t.selected) {
            std::vector<TreeItem*> rows = VisibleItems(t);
            if (!rows.empty()) Select(hwnd, t, rows[size_t(TopRowShown(t, rows))], TVC_UNKNOWN);
        }
        InvalidateRect(hwnd, nullptr, true);
        return 0;
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, true); return 0;
    case WM_PAINT: ui_detail::Painted(hwnd, [&](HDC dc, RECT r) { Paint(hwnd, t, dc, r); }); return 0;
    // Items are deleted while the window still exists, so the parent gets TVN_DELETEITEM for each
    // and can free its data. The Tree itself goes later, with WM_NCDESTROY.
    case WM_DESTROY: DeleteItem(hwnd, t, &t.root); return 0;
    case WM_NCDESTROY: g_trees.Erase(hwnd); break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

void ui_detail::RegisterTreeView() {
    WNDCLASS wc;
    wc.className = kTreeViewClass;
    wc.proc = TreeProc;
    // Without this style a window gets a second WM_LBUTTONDOWN instead of WM_LBUTTONDBLCLK, and a
    // double click would no longer toggle a branch.
    wc.style = CS_DBLCLKS;
    wc.background = CLR_INVALID;
    RegisterClass(wc);
}

} // namespace plat
