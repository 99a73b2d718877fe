// The menu bar control and popup menus.
#include "platform/ui/menubar.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/access_keys.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/dialog.h"
#include "platform/ui/presenter.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window_internal.h"

namespace plat {

using ui_detail::FillSolid;
using ui_detail::Painted;

namespace {

constexpr int kPadding = 8;     // left and right of a title or an item's text
constexpr int kMarkColumn = 18; // left of a popup's texts: the check mark

// An item's label (with the "&" of its access letter) and, after a tab, its keys.
std::string Label(const std::string& text, std::string* keys = nullptr) {
    size_t tab = text.find('\t');
    if (keys) *keys = tab == std::string::npos ? std::string() : text.substr(tab + 1);
    return text.substr(0, tab);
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

// The access letters of the menu's items, by position (0: none).
std::vector<unsigned char> Letters(HMENU menu) {
    std::vector<unsigned char> out;
    for (int i = 0, n = std::max(GetMenuItemCount(menu), 0); i < n; ++i)
        out.push_back(AccessLetter(Label(ItemText(menu, i))));
    return out;
}

// A label with its access letter underlined (prefix: "&" marks it), or a
// text as it stands.
void DrawString(HDC dc, const std::string& text, RECT r, unsigned format, COLORREF colour, bool prefix) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextA(dc, text.c_str(), int(text.size()), &r,
              format | DT_SINGLELINE | DT_VCENTER | (prefix ? 0u : unsigned(DT_NOPREFIX)));
    SelectObject(dc, old);
}

bool Selectable(HMENU menu, int i) {
    UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    if (state == 0xFFFFFFFFu) return false;
    if (state & MF_POPUP) state &= 0xFF; // the high byte holds its item count
    return !(state & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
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

// ---- The bar -------------------------------------------------------------------------

HMENU BarMenu(HWND bar) { return reinterpret_cast<HMENU>(GetWindowLongPtr(bar, GWLP_USERDATA)); }

// Per bar: the title whose popup is open (-1: none), and whether Alt is down
// with no other key yet (its release opens the first popup).
struct BarState {
    int open = -1;
    bool altAlone = false;
};
ui_detail::ControlTable<BarState> g_menuBars;

// The titles' rectangles in the bar's client area.
std::vector<RECT> Titles(HWND bar) {
    std::vector<RECT> out;
    HMENU menu = BarMenu(bar);
    RECT client;
    GetClientRect(bar, &client);
    int x = 0;
    for (int i = 0, n = std::max(GetMenuItemCount(menu), 0); i < n; ++i) {
        int w = TextWidth(WithoutAccessMarks(Label(ItemText(menu, i)))) + 2 * kPadding;
        out.push_back({x, 0, x + w, client.bottom});
        x += w;
    }
    return out;
}

int TitleAt(HWND bar, LPARAM at) {
    std::vector<RECT> titles = Titles(bar);
    int x = GET_X_LPARAM(at), y = GET_Y_LPARAM(at);
    for (size_t i = 0; i < titles.size(); ++i)
        if (x >= titles[i].left && x < titles[i].right && y >= titles[i].top && y < titles[i].bottom) return int(i);
    return -1;
}

int ItemHeight() { return GetSystemMetrics(SM_CYMENU); }

int ItemAt(HMENU menu, int y) {
    int n = std::max(GetMenuItemCount(menu), 0);
    int i = y / ItemHeight();
    return y >= 0 && i < n ? i : -1;
}

// ---- Popups ------------------------------------------------------------------------------

struct PopupState {
    HMENU menu;
    int highlight = -1;
};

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
            std::string label = Label(ItemText(state->menu, i), &keys);
            RECT textRect{item.left + kMarkColumn, item.top, item.right - kPadding, item.bottom};
            DrawString(dc, label, textRect, DT_LEFT, colour, true);
            if (flags & MF_POPUP) keys.assign(1, '>');
            if (!keys.empty()) DrawString(dc, keys, textRect, DT_RIGHT, colour, false);
        }
    });
    return 0;
}

void Redraw(HWND popup) {
    InvalidateRect(popup, nullptr, true);
    UpdateWindow(popup);
}

// How the tracking of a popup ended.
struct Outcome {
    enum Kind {
        Closed,   // without a command
        Chosen,   // command: the one chosen
        Back,     // a sub-popup closed (Left, Escape, the pointer back on the popup it came from)
        Next,     // Right where there is no sub-popup: the bar's next title
        Previous, // Left on the bar's popup: the bar's previous title
        Switch,   // title: the pointer went to another title of the bar
        Help,     // F1: help on helpMenu's item helpId (0: on the popup)
    } kind = Closed;
    UINT command = 0;
    int title = -1;
    HMENU helpMenu = nullptr;
    int helpId = 0;
};

// What a popup's tracking knows besides its own menu.
struct Tracking {
    HWND owner;
    HWND bar = nullptr; // the bar the popups were opened from, if any
    int title = -1;     // the bar's title whose popup is open
    struct Open {
        HWND popup;
        PopupState* state;
    };
    std::vector<Open> open; // the open popups, the outermost first
};

// Runs one popup until it closes; keyboard: opened by a key, so its first
// item is highlighted.
Outcome Track(HMENU menu, int x, int y, Tracking& t, bool keyboard) {
    HWND owner = t.owner;
    // The menu takes the mouse: a dropped list closes.
    if (t.open.empty()) ui_detail::CancelPopupCapture(nullptr);
    SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    int n = std::max(GetMenuItemCount(menu), 0);
    int width = 0;
    for (int i = 0; i < n; ++i) {
        std::string keys;
        std::string text = WithoutAccessMarks(Label(ItemText(menu, i), &keys));
        width = std::max(width, TextWidth(text) + (keys.empty() ? 0 : TextWidth(keys) + 3 * kPadding));
    }
    width += kMarkColumn + 2 * kPadding;
    PopupState state{menu};
    if (keyboard) state.highlight = Step(menu, -1, 1);
    HWND popup = CreateWindowEx(0, kPopupMenuClass, "", WS_POPUP | WS_VISIBLE, x, y, width, n * ItemHeight(),
                                owner, 0, nullptr, nullptr);
    if (!popup) return {};
    SetWindowLongPtr(popup, GWLP_USERDATA, reinterpret_cast<intptr_t>(&state));
    const size_t depth = t.open.size();
    const bool nested = depth > 0;
    t.open.push_back({popup, &state});
    Redraw(popup);
    Outcome outcome;
    // Opens the item: a command ends the tracking, a sub-popup runs beside
    // it; true when the tracking ends.
    auto open = [&](int i, bool byKey) {
        if (i < 0 || !Selectable(menu, i)) return false;
        if (HMENU sub = GetSubMenu(menu, i)) {
            RECT r;
            GetWindowRect(popup, &r);
            Outcome inner = Track(sub, r.right, r.top + i * ItemHeight(), t, byKey);
            if (inner.kind == Outcome::Back) return false;
            outcome = inner;
            return true;
        }
        outcome.kind = Outcome::Chosen;
        outcome.command = GetMenuItemID(menu, i);
        return true;
    };
    auto highlight = [&](int i) {
        if (i == state.highlight) return;
        state.highlight = i;
        Redraw(popup);
    };
    // The popup further out that holds the window, or -1.
    auto outer = [&](HWND hwnd) {
        for (size_t k = 0; k < depth; ++k)
            if (t.open[k].popup == hwnd) return int(k);
        return -1;
    };
    auto end = [&](Outcome::Kind kind) {
        outcome.kind = kind;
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
            case VK_ESCAPE: done = end(nested ? Outcome::Back : Outcome::Closed); break;
            case VK_F10: done = end(Outcome::Closed); break; // as it opened the menu, it closes it
            case VK_LEFT:
                if (nested)
                    done = end(Outcome::Back);
                else if (t.bar)
                    done = end(Outcome::Previous);
                break;
            case VK_UP:
            case VK_DOWN:
                highlight(Step(menu, state.highlight < 0 && msg.wParam == VK_UP ? 0 : state.highlight,
                               msg.wParam == VK_UP ? -1 : 1));
                break;
            case VK_RIGHT:
                if (state.highlight >= 0 && GetSubMenu(menu, state.highlight))
                    done = open(state.highlight, true);
                else if (t.bar)
                    done = end(Outcome::Next);
                break;
            case VK_RETURN: done = open(state.highlight, true); break;
            case VK_F1:
                // Help on the highlighted command, on the highlighted
                // sub-popup, or on this popup.
                outcome.helpMenu = menu;
                if (state.highlight >= 0) {
                    if (HMENU sub = GetSubMenu(menu, state.highlight))
                        outcome.helpMenu = sub;
                    else
                        outcome.helpId = int(GetMenuItemID(menu, state.highlight));
                }
                done = end(Outcome::Help);
                break;
            case VK_SHIFT:
            case VK_CONTROL:
            case VK_MENU: break;
            default: {
                // An access key chooses its item, or opens its sub-popup.
                int i = MatchAccessKey(msg, Letters(menu));
                if (i >= 0 && Selectable(menu, i)) {
                    highlight(i);
                    done = open(i, true);
                }
                break;
            }
            }
            break;
        case WM_MOUSEMOVE:
            if (msg.hwnd == popup) {
                // The pointer on a sub-popup's item opens it.
                int i = ItemAt(menu, GET_Y_LPARAM(msg.lParam));
                if (i < 0 || Selectable(menu, i)) {
                    highlight(i);
                    if (i >= 0 && GetSubMenu(menu, i)) done = open(i, false);
                }
            } else if (int k = outer(msg.hwnd); k >= 0) {
                // Back on a popup further out, away from the item that leads here.
                if (ItemAt(t.open[size_t(k)].state->menu, GET_Y_LPARAM(msg.lParam)) !=
                    t.open[size_t(k)].state->highlight) {
                    PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
                    done = end(Outcome::Back);
                }
            } else if (msg.hwnd == t.bar) {
                int title = TitleAt(t.bar, msg.lParam);
                if (title >= 0 && title != t.title && GetSubMenu(BarMenu(t.bar), title)) {
                    outcome.title = title;
                    done = end(Outcome::Switch);
                }
            }
            break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            if (msg.hwnd == popup && ui_detail::InClient(popup, msg.lParam)) {
                int i = ItemAt(menu, GET_Y_LPARAM(msg.lParam));
                highlight(i);
                done = open(i, false);
            } else if (outer(msg.hwnd) >= 0) {
                PostMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
                done = end(Outcome::Back);
            } else if (msg.hwnd == t.bar && TitleAt(t.bar, msg.lParam) != t.title &&
                       GetSubMenu(BarMenu(t.bar), TitleAt(t.bar, msg.lParam))) {
                outcome.title = TitleAt(t.bar, msg.lParam);
                done = end(Outcome::Switch);
            } else {
                done = end(Outcome::Closed); // a click elsewhere (or on its title) closes the menu
            }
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
    t.open.resize(depth);
    if (IsWindow(popup)) DestroyWindow(popup);
    return outcome;
}

// What the owner hears once every popup is closed: the command, or the
// request for help on a menu item (WM_HELP). The command, 0 for none.
UINT Finish(const Outcome& outcome, HWND owner, UINT flags) {
    if (outcome.kind == Outcome::Help && IsWindow(owner)) {
        HELPINFO info;
        info.iContextType = HELPINFO_MENUITEM;
        info.iCtrlId = outcome.helpId;
        info.hItemHandle = reinterpret_cast<HWND>(outcome.helpMenu);
        GetCursorPos(&info.MousePos);
        SendMessage(owner, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return 0;
    }
    UINT chosen = outcome.kind == Outcome::Chosen ? outcome.command : 0;
    if (chosen && !(flags & TPM_RETURNCMD)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    return chosen;
}

// The next title of the bar with a popup in the direction; from when none.
int StepTitle(HMENU menu, int from, int direction) {
    int n = std::max(GetMenuItemCount(menu), 0);
    for (int k = 1; k <= n; ++k) {
        int i = ((from + direction * k) % n + n) % n;
        if (GetSubMenu(menu, i) && Selectable(menu, i)) return i;
    }
    return from;
}

// Opens the popup of a title of the bar; the keys and the pointer move from
// popup to popup along the bar until one closes the menu.
void RunBar(HWND bar, int title, bool keyboard) {
    HMENU menu = BarMenu(bar);
    Tracking t{GetParent(bar), bar, -1, {}};
    Outcome outcome;
    while (title >= 0 && IsWindow(bar)) {
        HMENU popup = GetSubMenu(menu, title);
        std::vector<RECT> titles = Titles(bar);
        if (!popup || size_t(title) >= titles.size() || !Selectable(menu, title)) break;
        g_menuBars[bar].open = title;
        InvalidateRect(bar, nullptr, true);
        UpdateWindow(bar);
        POINT at{titles[size_t(title)].left, titles[size_t(title)].bottom};
        ClientToScreen(bar, &at);
        t.title = title;
        outcome = Track(popup, at.x, at.y, t, keyboard);
        switch (outcome.kind) {
        case Outcome::Next: title = StepTitle(menu, title, 1); break;
        case Outcome::Previous: title = StepTitle(menu, title, -1); break;
        case Outcome::Switch: title = outcome.title; break;
        default: title = -1; break;
        }
        keyboard = outcome.kind != Outcome::Switch;
    }
    if (IsWindow(bar)) {
        g_menuBars[bar].open = -1;
        InvalidateRect(bar, nullptr, true);
    }
    Finish(outcome, t.owner, 0);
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
            const BarState* bar = g_menuBars.Find(hwnd);
            for (size_t i = 0; i < titles.size(); ++i) {
                bool grayed = GetMenuState(menu, UINT(i), MF_BYPOSITION) & MF_GRAYED;
                bool open = bar && bar->open == int(i);
                if (open) FillSolid(dc, titles[i], GetSysColor(COLOR_HIGHLIGHT));
                DrawString(dc, Label(ItemText(menu, int(i))), titles[i], DT_CENTER,
                           GetSysColor(grayed ? COLOR_GRAYTEXT : open ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT),
                           true);
            }
        });
        return 0;
    case WM_LBUTTONDOWN: {
        int title = TitleAt(hwnd, lParam);
        if (title >= 0) RunBar(hwnd, title, false);
        return 0;
    }
    case WM_DESTROY: g_menuBars.Erase(hwnd); break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

} // namespace

UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    if (!IsMenu(menu) || !IsWindow(owner)) return 0;
    Tracking t{owner, nullptr, -1, {}};
    return Finish(Track(menu, x, y, t, false), owner, flags);
}

bool TranslateMenuBarKey(HWND bar, const MSG* msg, bool taken) {
    if (!msg || !IsWindow(bar) || !IsWindowVisible(bar)) return false;
    HWND holder = GetParent(bar);
    if (!holder || !(msg->hwnd == holder || IsChild(holder, msg->hwnd))) return false;
    BarState& state = g_menuBars[bar];
    if (taken) {
        // Another key with Alt (an accelerator): Alt is not alone.
        if (msg->message == WM_SYSKEYDOWN && msg->wParam != VK_MENU) state.altAlone = false;
        return false;
    }
    const bool usable = IsWindowEnabled(holder) && GetMenuItemCount(BarMenu(bar)) > 0;
    // The modifiers as they were when the key was pressed.
    bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0, alt = GetKeyState(VK_MENU) < 0;
    KeyMessageModifiers(msg->lParam, shift, control, alt);
    switch (msg->message) {
    case WM_SYSKEYDOWN:
        if (msg->wParam == VK_MENU) {
            state.altAlone = true;
            return false;
        }
        state.altAlone = false;
        if (!usable) return false;
        if (msg->wParam == VK_F10 && !shift && !control) {
            RunBar(bar, StepTitle(BarMenu(bar), -1, 1), true);
            return true;
        }
        if (alt && !control) {
            int title = MatchAccessKey(*msg, Letters(BarMenu(bar)));
            if (title < 0 || !GetSubMenu(BarMenu(bar), title) || !Selectable(BarMenu(bar), title)) return false;
            RunBar(bar, title, true);
            return true;
        }
        return false;
    case WM_SYSKEYUP:
        if (msg->wParam != VK_MENU || !std::exchange(state.altAlone, false) || !usable) return false;
        RunBar(bar, StepTitle(BarMenu(bar), -1, 1), true);
        return true;
    case WM_KEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: state.altAlone = false; return false; // Alt was not alone
    default: return false;
    }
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
