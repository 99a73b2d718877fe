// "SysTabControl32" and "tooltips_class32".
#include "platform/ui/tabs.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/control_paint.h"
#include "platform/ui/sysparams.h"

namespace plat {

using ui_detail::ControlTable;
using ui_detail::FillFramed;
using ui_detail::FrameSolid;
using ui_detail::Painted;
using ui_detail::PaintString;

namespace {

// ---- Tab control ----

struct Tab {
    std::string text;
    LPARAM param = 0;
};

// A tab is known only by its place in the vector, so selected is an index that insertions and
// deletions must shift along with the tabs; -1 means that none is selected.
struct TabData {
    std::vector<Tab> tabs;
    int selected = -1;
};

ControlTable<TabData> g_tabs;

// The header lives on this stack frame and is valid only while SendMessage runs, so the parent
// must not keep the pointer. Without a parent the answer is 0, which the TCN_SELCHANGING caller
// takes as consent.
LRESULT NotifyParent(HWND hwnd, UINT code) {
    NMHDR nm{hwnd, uintptr_t(GetDlgCtrlID(hwnd)), code};
    HWND parent = GetParent(hwnd);
    return parent ? SendMessage(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm)) : 0;
}

// The tab headers side by side along the top, each as wide as its text and a margin.
RECT TabRect(HWND hwnd, const TabData& d, size_t index) {
    // Positions are not stored: each call measures the tabs from the first up to index. With texts
    // 30 and 40 pixels wide, tab 0 spans 2 to 44 and tab 1 spans 44 to 96. An index past the end
    // gives the last tab's rectangle.
    HDC dc = GetDC(hwnd);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int x = 2;
    RECT r{0, 0, 0, kTabRowHeight};
    for (size_t i = 0; i <= index && i < d.tabs.size(); ++i) {
        // PaintString is called without DT_NOPREFIX, so an ampersand marks a mnemonic and takes no
        // width of its own; it is left out of the measured text.
        std::string shown;
        for (char c : d.tabs[i].text)
            if (c != '&') shown.push_back(c);
        SIZE size{0, 0};
        GetTextExtentPoint32A(dc, shown.c_str(), int(shown.size()), &size);
        r.left = x;
        r.right = x + int(size.cx) + 12;
        x = r.right;
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return r;
}

// The control is see-through: the controls of its pages, below it among its
// siblings, show inside its body, which only gets its outline.
void PaintTabs(HWND hwnd, HDC dc, RECT client) {
    TabData& d = g_tabs[hwnd];
    COLORREF face = GetSysColor(COLOR_BTNFACE), frame = GetSysColor(COLOR_BTNSHADOW);
    // The outline starts one pixel above the end of the header row, so its top edge lies under the
    // bottom edge of the tabs, which are painted after it.
    RECT body{client.left, client.top + kTabRowHeight - 1, client.right, client.bottom};
    FrameSolid(dc, body, frame);
    for (size_t i = 0; i < d.tabs.size(); ++i) {
        RECT r = TabRect(hwnd, d, i);
        bool selected = int(i) == d.selected;
        // Tabs that are not selected start two pixels lower, which makes the selected one stand
        // out. Only the painting does this; clicks are tested against the full height.
        if (!selected) r.top += 2;
        FillFramed(dc, r, selected ? GetSysColor(COLOR_WINDOW) : face, frame);
        PaintString(hwnd, dc, d.tabs[i].text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                    GetSysColor(COLOR_WINDOWTEXT));
    }
}

LRESULT TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TabData& d = g_tabs[hwnd];
    // The index is read as a signed int, so a caller's -1 is refused instead of being taken for a
    // huge position.
    auto valid = [&](WPARAM i) { return int(i) >= 0 && size_t(int(i)) < d.tabs.size(); };
    switch (message) {
    case TCM_GETITEMCOUNT: return LRESULT(d.tabs.size());
    case TCM_INSERTITEM: {
        auto* item = reinterpret_cast<const TCITEM*>(lParam);
        if (!item) return -1;
        Tab tab;
        if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
        if (item->mask & TCIF_PARAM) tab.param = item->lParam;
        // A negative position becomes 0 and one past the end appends: with three tabs, -1 gives 0
        // and 99 gives 3. The position really used is returned.
        size_t at = std::min(size_t(int(wParam) < 0 ? 0 : int(wParam)), d.tabs.size());
        d.tabs.insert(d.tabs.begin() + std::ptrdiff_t(at), std::move(tab));
        // The same tab stays selected although its index moves: with tab 1 selected, an insertion
        // at 1 makes it 2. A selection of -1 is below every position and stays.
        if (d.selected >= int(at)) ++d.selected;
        InvalidateRect(hwnd, nullptr, true);
        return LRESULT(at);
    }
    case TCM_SETITEM:
    case TCM_GETITEM: {
        auto* item = reinterpret_cast<TCITEM*>(lParam);
        if (!item || !valid(wParam)) return 0;
        Tab& tab = d.tabs[size_t(wParam)];
        // Both directions touch only the fields named in the mask, so a caller can change the text
        // and keep the param, or the other way round.
        if (message == TCM_SETITEM) {
            if ((item->mask & TCIF_TEXT) && item->pszText) tab.text = item->pszText;
            if (item->mask & TCIF_PARAM) tab.param = item->lParam;
            InvalidateRect(hwnd, nullptr, true);
            return 1;
        }
        // The copy is cut to leave room for the terminator: with cchTextMax 4, "General" arrives
        // as "Gen". A null or zero-sized buffer is left alone.
        if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
            size_t n = std::min(tab.text.size(), size_t(item->cchTextMax - 1));
            std::memcpy(item->pszText, tab.text.data(), n);
            item->pszText[n] = 0;
        }
        if (item->mask & TCIF_PARAM) item->lParam = tab.param;
        return 1;
    }
    case TCM_DELETEITEM:
        if (!valid(wParam)) return 0;
        d.tabs.erase(d.tabs.begin() + std::ptrdiff_t(wParam));
        // Deleting the selected tab leaves none selected, and no neighbour takes over. Deleting an
        // earlier one moves the index down: with 3 selected, deleting 1 gives 2. The parent is not
        // notified in either case.
        if (d.selected == int(wParam))
            d.selected = -1;
        else if (d.selected > int(wParam))
            --d.selected;
        InvalidateRect(hwnd, nullptr, true);
        return 1;
    case TCM_DELETEALLITEMS:
        d.tabs.clear();
        d.selected = -1;
        InvalidateRect(hwnd, nullptr, true);
        return 1;
    case TCM_GETITEMRECT:
        if (!valid(wParam) || !lParam) return 0;
        *reinterpret_cast<RECT*>(lParam) = TabRect(hwnd, d, size_t(wParam));
        return 1;
    case TCM_GETCURSEL: return d.selected;
    case TCM_SETCURSEL: {
        // The previous index is the result, so -1 can mean either that nothing was selected before
        // or that the new index was refused.
        int old = d.selected;
        if (!valid(wParam)) return -1;
        d.selected = int(wParam);
        InvalidateRect(hwnd, nullptr, true);
        return old;
    }
    case WM_LBUTTONDOWN: {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (size_t i = 0; i < d.tabs.size(); ++i) {
            RECT r = TabRect(hwnd, d, i);
            // Right and bottom edges are excluded, so a click on the x shared by two neighbours
            // belongs to the right one alone.
            if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
            if (int(i) != d.selected && !NotifyParent(hwnd, TCN_SELCHANGING)) {
                // The parent's handler has run in between and may have sent messages to this
                // control, so the state is looked up anew here. The index is stored before
                // TCN_SELCHANGE goes out, so a parent that answers with TCM_GETCURSEL already
                // reads the new tab.
                g_tabs[hwnd].selected = int(i);
                InvalidateRect(hwnd, nullptr, true);
                NotifyParent(hwnd, TCN_SELCHANGE);
            }
            break;
        }
        return 0;
    }
    case WM_CREATE:
        SetWindowLongPtr(hwnd, GWL_EXSTYLE, GetWindowLongPtr(hwnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
        return DefWindowProc(hwnd, message, wParam, lParam);
    case WM_NCHITTEST: {
        // Below the tab headers the mouse reaches the page's controls.
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(hwnd, &p);
        return p.y >= kTabRowHeight ? HTTRANSPARENT : HTCLIENT;
    }
    case WM_PAINT: Painted(hwnd, [hwnd](HDC dc, RECT r) { PaintTabs(hwnd, dc, r); }); return 0;
    // The last message a window gets; the reference d must not be used after the entry is erased.
    case WM_NCDESTROY: g_tabs.Erase(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// ---- Tooltip control ----

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    uintptr_t id = 0;
    // Hit tests read it only for tools without TTF_IDISHWND, in client coordinates of the tool's
    // window.
    RECT rect;
    std::string text; // when not a callback
    bool callback = false;
    LPARAM param = 0;
};

// The hover index drives the tip: a relayed move sets it and starts both timers, the hover timer
// shows the tip, and the leave timer resets it to -1. Being an index into tools, it has to follow
// deletions.
struct TipData {
    std::vector<Tool> tools;
    bool active = true;
    int hover = -1; // the tool under the cursor
    bool shown = false;
    POINT cursor{}; // where the cursor was at the last move relayed
};

ControlTable<TipData> g_tips;
constexpr uintptr_t kHoverTimer = 1;
// While a tool is under the cursor the tip looks now and then whether it
// still is: the cursor may leave the tool's window without a move there.
constexpr uintptr_t kLeaveTimer = 2;
// Milliseconds between two such looks, so a tip can outlast the cursor's leaving by about this
// long.
constexpr UINT kLeaveCheck = 100;

// Window and id together are the key of a tool; two windows may use the same id.
bool SameTool(const Tool& t, HWND hwnd, uintptr_t id) { return t.hwnd == hwnd && t.id == id; }

// A null info finds nothing, so callers may use info freely once the result is not negative. If a
// key was added twice, the first one is found.
int FindTool(TipData& d, const TOOLINFO* info) {
    if (!info) return -1;
    for (size_t i = 0; i < d.tools.size(); ++i)
        if (SameTool(d.tools[i], info->hwnd, info->uId)) return int(i);
    return -1;
}

// Neither hover nor the leave timer is touched. After a button press the tool thus still counts as
// hovered, and moves within it do not bring the tip back until the cursor has left.
void HideTip(HWND hwnd, TipData& d) {
    KillTimer(hwnd, kHoverTimer);
    if (d.shown) ShowWindow(hwnd, SW_HIDE);
    d.shown = false;
}

// Whether the cursor (on the screen) is over the tool and not over another
// window in front of it.
bool CursorOnTool(const Tool& t) {
    POINT screen;
    GetCursorPos(&screen);
    HWND under = WindowFromPoint(screen);
    // For a window tool its child windows count as part of it; the rectangle is not looked at.
    if (t.flags & TTF_IDISHWND) {
        HWND tool = reinterpret_cast<HWND>(t.id);
        return under && (under == tool || IsChild(tool, under));
    }
    POINT p = screen;
    if (!t.hwnd || !(under == t.hwnd || IsChild(t.hwnd, under)) || !ScreenToClient(t.hwnd, &p)) return false;
    return p.x >= t.rect.left && p.x < t.rect.right && p.y >= t.rect.top && p.y < t.rect.bottom;
}

// The cursor has left the tool it rested on: the tip goes.
void CheckLeft(HWND hwnd, TipData& d) {
    POINT now;
    GetCursorPos(&now);
    // A cursor that has not moved since the last relayed move counts as still on the tool, without
    // asking which window lies under it.
    const bool still = now.x == d.cursor.x && now.y == d.cursor.y;
    if (d.hover >= 0 && size_t(d.hover) < d.tools.size() && (still || CursorOnTool(d.tools[size_t(d.hover)])))
        return;
    // Polling ends here, and with hover at -1 the next move onto the same tool starts a fresh
    // delay.
    KillTimer(hwnd, kLeaveTimer);
    HideTip(hwnd, d);
    d.hover = -1;
}

// The tool under the cursor of a relayed message.
int ToolAt(TipData& d, const MSG& msg) {
    // The message holds client coordinates of its own window, while a tool may belong to another,
    // so the point goes through screen coordinates. A move at (10, 5) in a window at (100, 100) is
    // (110, 105) on the screen, and (20, 5) in a tool's window at (90, 100). Where tools overlap,
    // the one added first wins.
    POINT screen{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    ClientToScreen(msg.hwnd, &screen);
    for (size_t i = 0; i < d.tools.size(); ++i) {
        const Tool& t = d.tools[i];
        if (t.flags & TTF_IDISHWND) {
            HWND tool = reinterpret_cast<HWND>(t.id);
            if (msg.hwnd == tool || IsChild(tool, msg.hwnd)) return int(i);
            continue;
        }
        POINT p = screen;
        if (!t.hwnd || !ScreenToClient(t.hwnd, &p)) continue;
        if (p.x >= t.rect.left && p.x < t.rect.right && p.y >= t.rect.top && p.y < t.rect.bottom)
            return int(i);
    }
    return -1;
}

void ShowTip(HWND hwnd, TipData& d) {
    if (d.hover < 0 || size_t(d.hover) >= d.tools.size()) return;
    // A copy, because the window asked for the text may add or delete tools meanwhile, which would
    // invalidate a reference into the vector.
    Tool t = d.tools[size_t(d.hover)];
    std::string text = t.text;
    if (t.callback) {
        NMTTDISPINFO info;
        info.hdr = {hwnd, t.id, TTN_NEEDTEXT};
        info.uFlags = t.flags;
        info.lParam = t.param;
        if (t.hwnd) SendMessage(t.hwnd, WM_NOTIFY, t.id, reinterpret_cast<LPARAM>(&info));
        // The answer comes either in szText or through a pointer to the window's own string. An
        // untouched pointer is null and selects szText, which starts empty, so a window that does
        // not answer gets no tip.
        if (info.lpszText == LPSTR_TEXTCALLBACK || !info.lpszText)
            text = info.szText;
        else
            text = info.lpszText;
    }
    SetWindowText(hwnd, text.c_str());
    // The window stays hidden and hover stays set, so the text is not asked for again while the
    // cursor remains on this tool.
    if (text.empty()) return;
    POINT at;
    GetCursorPos(&at);
    HDC dc = GetDC(hwnd);
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    ReleaseDC(hwnd, dc);
    // Offset from the cursor, with a margin round the text: a text of 60 by 13 with the cursor at
    // (100, 100) gives a window of 68 by 17 at (112, 120).
    SetWindowPos(hwnd, nullptr, at.x + 12, at.y + 20, int(size.cx) + 8, int(size.cy) + 4,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Shown without activation, so the window being worked in keeps the focus.
    ShowWindow(hwnd, SW_SHOWNA);
    d.shown = true;
}

LRESULT TipProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TipData& d = g_tips[hwnd];
    auto* info = reinterpret_cast<TOOLINFO*>(lParam);
    switch (message) {
    case TTM_ACTIVATE:
        d.active = wParam != 0;
        if (!d.active) HideTip(hwnd, d);
        return 0;
    case TTM_ADDTOOL: {
        if (!info) return 0;
        Tool t;
        t.flags = info->uFlags;
        t.hwnd = info->hwnd;
        t.id = info->uId;
        t.rect = info->rect;
        // The callback mark is the address -1 and no string, so it must be recognised before the
        // pointer is read as text.
        t.callback = info->lpszText == LPSTR_TEXTCALLBACK;
        if (!t.callback && info->lpszText) t.text = info->lpszText;
        t.param = info->lParam;
        d.tools.push_back(std::move(t));
        return 1;
    }
    case TTM_DELTOOL: {
        int i = FindTool(d, info);
        if (i < 0) return 0;
        // Later tools move down by one: with tool 2 hovered, deleting tool 0 makes it 1. If the
        // hovered tool itself goes, the leave timer finds hover at -1 on its next tick and stops.
        if (d.hover == i)
            HideTip(hwnd, d), d.hover = -1;
        else if (d.hover > i)
            --d.hover;
        d.tools.erase(d.tools.begin() + i);
        return 0;
    }
    case TTM_NEWTOOLRECT: {
        int i = FindTool(d, info);
        if (i >= 0) d.tools[size_t(i)].rect = info->rect;
        return 0;
    }
    case TTM_GETTOOLINFO: {
        int i = FindTool(d, info);
        if (i < 0) return 0;
        const Tool& t = d.tools[size_t(i)];
        info->uFlags = t.flags;
        info->rect = t.rect;
        info->lParam = t.param;
        info->lpszText = t.callback ? LPSTR_TEXTCALLBACK : nullptr;
        return 1;
    }
    case TTM_GETTOOLCOUNT: return LRESULT(d.tools.size());
    case TTM_POP: HideTip(hwnd, d); return 0;
    case TTM_RELAYEVENT: {
        auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (!msg || !d.active) return 0;
        if (msg->message != WM_MOUSEMOVE) {
            HideTip(hwnd, d);
            return 0;
        }
        // Saved even when the tool does not change, since CheckLeft compares against the last
        // relayed position.
        GetCursorPos(&d.cursor);
        int tool = ToolAt(d, *msg);
        // Moves within one tool leave the timers alone, so the delay runs from entering the tool
        // and not from the last move.
        if (tool == d.hover) return 0;
        // Also cancels a delay still running for the previous tool, which would otherwise show the
        // new tool's tip too early.
        HideTip(hwnd, d);
        d.hover = tool;
        if (tool >= 0) {
            SetTimer(hwnd, kHoverTimer, kTooltipDelay, nullptr);
            SetTimer(hwnd, kLeaveTimer, kLeaveCheck, nullptr);
        } else {
            KillTimer(hwnd, kLeaveTimer);
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kHoverTimer) {
            // Timers repeat until killed; this one is meant to fire once per tool entered.
            KillTimer(hwnd, kHoverTimer);
            ShowTip(hwnd, d);
        } else if (wParam == kLeaveTimer) {
            CheckLeft(hwnd, d);
        }
        return 0;
    case WM_PAINT:
        Painted(hwnd, [hwnd](HDC dc, RECT r) {
            FillFramed(dc, r, GetSysColor(COLOR_INFOBK), GetSysColor(COLOR_WINDOWTEXT));
            ui_detail::PaintText(hwnd, dc, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                                 GetSysColor(COLOR_INFOTEXT));
        });
        return 0;
    case WM_NCDESTROY: g_tips.Erase(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

// Has to run before a window of either class is created. One WNDCLASS serves both registrations,
// so a field set for the tabs carries over to the tooltip unless it is set again.
void ui_detail::RegisterTabControls() {
    WNDCLASS wc;
    wc.className = kTabControlClass;
    wc.proc = TabProc;
    wc.background = CLR_INVALID; // see-through: no background of its own
    RegisterClass(wc);
    wc.className = kTooltipClass;
    wc.proc = TipProc;
    wc.background = CLR_INVALID;
    RegisterClass(wc);
}

} // namespace plat
