// The menu bar control and popup menus.
#include "platform/ui/menubar.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/presenter.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window_internal.h"

namespace plat {

using ui_detail::FillSolid;
using ui_detail::Painted;

namespace {

constexpr int kPadding = 8;     // left and right of a title or an item's text
constexpr int kMarkColumn = 18; // left of a popup's texts: the check mark

// An item's text without the "&" marks of its key letter; the part after a
// tab (the keys) apart.
std::string Shown(const std::string& text, std::string* keys = nullptr) {
    std::string out;
    size_t tab = text.find('\t');
    for (size_t i = 0; i < text.size() && i < tab; ++i) {
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;
        if (text[i] == '&') ++i;
        out += text[i];
    }
    if (keys) *keys = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    return out;
}

int TextWidth(const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size.cx;
}

std::string ItemText(HMENU menu, int i) {
    char text[256] = {};
    GetMenuString(menu, UINT(i), text, int(sizeof text), MF_BYPOSITION);
    return text;
}

void DrawString(HDC dc, const std::string& text, RECT r, unsigned format, COLORREF colour) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), int(text.size()), &r, format | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    SelectObject(dc, old);
}

// ---- The bar -------------------------------------------------------------------------

HMENU BarMenu(HWND bar) { return reinterpret_cast<HMENU>(GetWindowLongPtr(bar, GWLP_USERDATA)); }

// The titles' rectangles in the bar's client area.
std::vector<RECT> Titles(HWND bar) {
    std::vector<RECT> out;
    HMENU menu = BarMenu(bar);
    RECT client;
    GetClientRect(bar, &client);
    int x = 0;
    for (int i = 0, n = std::max(GetMenuItemCount(menu), 0); i < n; ++i) {
        int w = TextWidth(Shown(ItemText(menu, i))) + 2 * kPadding;
        out.push_back({x, 0, x + w, client.bottom});
        x += w;
    }
    return out;
}

LRESULT MenuBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case MBM_SETMENU:
        SetWindowLongPtr(hwnd, GWLP_USERDATA, lParam);
        InvalidateRect(hwnd, nullptr, true);
        return 0;
    case WM_PAINT:
        Painted(hwnd, [hwnd](HDC dc, const RECT& r) {
            FillSolid(dc, r, GetSysColor(COLOR_MENU));
            HMENU menu = BarMenu(hwnd);
            std::vector<RECT> titles = Titles(hwnd);
            for (size_t i = 0; i < titles.size(); ++i) {
                bool grayed = GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED;
                DrawString(dc, Shown(ItemText(menu, int(i))), titles[i], DT_CENTER,
                           GetSysColor(grayed ? COLOR_GRAYTEXT : COLOR_MENUTEXT));
            }
        });
        return 0;
    case WM_LBUTTONDOWN: {
        HMENU menu = BarMenu(hwnd);
        std::vector<RECT> titles = Titles(hwnd);
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        for (size_t i = 0; i < titles.size(); ++i) {
            const RECT& t = titles[i];
            if (p.x < t.left || p.x >= t.right) continue;
            HMENU popup = GetSubMenu(menu, int(i));
            if (!popup) return 0;
            POINT at{t.left, t.bottom};
            ClientToScreen(hwnd, &at);
            TrackPopupMenu(popup, 0, at.x, at.y, GetParent(hwnd));
            return 0;
        }
        return 0;
    }
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// ---- Popups ------------------------------------------------------------------------------

struct PopupState {
    HMENU menu;
    int highlight = -1;
};

int ItemHeight() { return GetSystemMetrics(SM_CYMENU); }

bool Selectable(HMENU menu, int i) {
    UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    return state != 0xFFFFFFFFu && !(state & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

int ItemAt(HMENU menu, int y) {
    int n = std::max(GetMenuItemCount(menu), 0);
    int i = y / ItemHeight();
    return y >= 0 && i < n ? i : -1;
}

LRESULT PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProc(hwnd, message, wParam, lParam);
    auto* state = reinterpret_cast<PopupState*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    Painted(hwnd, [state](HDC dc, const RECT& r) {
        FillSolid(dc, r, GetSysColor(COLOR_MENU));
        if (!state) return;
        int h = ItemHeight();
        for (int i = 0, n = std::max(GetMenuItemCount(state->menu), 0); i < n; ++i) {
            RECT item{r.left, i * h, r.right, (i + 1) * h};
            UINT flags = GetMenuState(state->menu, UINT(i), MF_BYPOSITION);
            if (flags & MF_SEPARATOR) {
                FillSolid(dc, {item.left + 2, item.top + h / 2, item.right - 2, item.top + h / 2 + 1},
                          GetSysColor(COLOR_GRAYTEXT));
                continue;
            }
            bool lit = i == state->highlight;
            if (lit) FillSolid(dc, item, GetSysColor(COLOR_HIGHLIGHT));
            COLORREF colour = GetSysColor((flags & MF_GRAYED) ? COLOR_GRAYTEXT
                                          : lit               ? COLOR_HIGHLIGHTTEXT
                                                              : COLOR_MENUTEXT);
            if (flags & MF_CHECKED)
                ui_detail::DrawCheckMark(dc, {item.left + 4, item.top + 4, item.left + 14, item.bottom - 4},
                                         colour);
            std::string keys;
            std::string text = Shown(ItemText(state->menu, i), &keys);
            RECT textRect{item.left + kMarkColumn, item.top, item.right - kPadding, item.bottom};
            DrawString(dc, text, textRect, DT_LEFT, colour);
            if (flags & MF_POPUP) keys = ">";
            if (!keys.empty()) DrawString(dc, keys, textRect, DT_RIGHT, colour);
        }
    });
    return 0;
}

bool InClient(HWND hwnd, LPARAM at) {
    RECT r;
    GetClientRect(hwnd, &r);
    int x = GET_X_LPARAM(at), y = GET_Y_LPARAM(at);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void Redraw(HWND popup) {
    InvalidateRect(popup, nullptr, true);
    UpdateWindow(popup);
}

// The next selectable item after from in the direction; from itself when none.
int Step(HMENU menu, int from, int direction) {
    int n = std::max(GetMenuItemCount(menu), 0);
    for (int k = 1; k <= n; ++k) {
        int i = ((from + direction * k) % n + n) % n;
        if (Selectable(menu, i)) return i;
    }
    return from;
}

// Runs one popup; the chosen command, 0 when closed without one, and
// kClosedLeft when Left closed a sub-popup.
constexpr UINT kClosedLeft = 0xFFFFFFFFu;

UINT Track(HMENU menu, int x, int y, HWND owner, bool nested) {
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    int n = std::max(GetMenuItemCount(menu), 0);
    int width = 0;
    for (int i = 0; i < n; ++i) {
        std::string keys;
        std::string text = Shown(ItemText(menu, i), &keys);
        width = std::max(width, TextWidth(text) + (keys.empty() ? 0 : TextWidth(keys) + 3 * kPadding));
    }
    width += kMarkColumn + 2 * kPadding;
    PopupState state{menu};
    HWND popup = CreateWindowEx(0, kPopupMenuClass, "", WS_POPUP | WS_VISIBLE, x, y, width, n * ItemHeight(),
                                owner, 0, nullptr, nullptr);
    if (!popup) return 0;
    SetWindowLongPtr(popup, GWLP_USERDATA, reinterpret_cast<intptr_t>(&state));
    Redraw(popup);
    UINT chosen = 0;
    // Opens the highlighted item: a command ends the tracking, a sub-popup
    // runs beside it; true when the tracking ends.
    auto open = [&](int i) {
        if (i < 0 || !Selectable(menu, i)) return false;
        if (HMENU sub = GetSubMenu(menu, i)) {
            RECT r;
            GetWindowRect(popup, &r);
            UINT inner = Track(sub, r.right, r.top + i * ItemHeight(), owner, true);
            if (inner == kClosedLeft) return false;
            chosen = inner;
            return true;
        }
        chosen = GetMenuItemID(menu, i);
        return true;
    };
    for (bool done = false; !done;) {
        MSG msg;
        // Without a display nobody can choose: what waits is all the input.
        if (!GetPresenter() && !PeekMessage(&msg, nullptr, PM_NOREMOVE)) break;
        if (!GetMessage(&msg)) {
            PostQuitMessage(int(msg.wParam)); // for the outer loop
            break;
        }
        switch (msg.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (int(msg.wParam)) {
            case VK_ESCAPE: done = true; break;
            case VK_LEFT:
                if (nested) {
                    chosen = kClosedLeft;
                    done = true;
                }
                break;
            case VK_UP:
            case VK_DOWN:
                state.highlight = Step(menu, state.highlight < 0 && msg.wParam == VK_UP ? 0 : state.highlight,
                                       msg.wParam == VK_UP ? -1 : 1);
                Redraw(popup);
                break;
            case VK_RIGHT:
                if (state.highlight >= 0 && GetSubMenu(menu, state.highlight)) done = open(state.highlight);
                break;
            case VK_RETURN: done = open(state.highlight); break;
            default: break;
            }
            break;
        case WM_MOUSEMOVE:
            if (msg.hwnd == popup) {
                int i = ItemAt(menu, GET_Y_LPARAM(msg.lParam));
                if (i != state.highlight && (i < 0 || Selectable(menu, i))) {
                    state.highlight = i;
                    Redraw(popup);
                }
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (msg.hwnd != popup || !InClient(popup, msg.lParam)) {
                done = true; // a click elsewhere closes the menu
                break;
            }
            state.highlight = ItemAt(menu, GET_Y_LPARAM(msg.lParam));
            done = open(state.highlight);
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_MOUSEWHEEL: break; // the menu's while it is open
        default:
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            break;
        }
        if (!IsWindow(popup) || !IsWindow(owner)) break;
    }
    if (IsWindow(popup)) DestroyWindow(popup);
    return chosen;
}

} // namespace

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    if (!IsMenu(menu) || !IsWindow(owner)) return 0;
    UINT chosen = Track(menu, x, y, owner, false);
    if (chosen == kClosedLeft) chosen = 0;
    if (chosen && !(flags & TPM_RETURNCMD)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen;
}

void ui_detail::RegisterMenuControls() {
    WNDCLASS wc;
    wc.className = kMenuBarClass;
    wc.proc = MenuBarProc;
    wc.background = CLR_INVALID;
    RegisterClass(wc);
    wc.className = kPopupMenuClass;
    wc.proc = PopupProc;
    RegisterClass(wc);
}

} // namespace plat
