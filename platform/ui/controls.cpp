// The built-in control classes of the window system: "STATIC" (a text),
// "BUTTON" (a push button that tells its parent WM_COMMAND with BN_CLICKED)
// and "EDIT" (a one-line text field); the dialog class comes from dialog.cpp.
#include "platform/gdi/gdi.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/updown.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include "platform/ui/window_internal.h"

namespace plat {

namespace {

enum : uint32_t { kButtonPressed = 1 }; // user-data bit of a button held down

// The control's text in its font and colours, drawn with the given format.
void PaintText(HWND hwnd, HDC dc, RECT rect, unsigned format, COLORREF colour) {
    HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    std::string text = WindowText(hwnd);
    DrawTextA(dc, text.c_str(), int(text.size()), &rect, format);
    if (oldFont) SelectObject(dc, oldFont);
}

// Runs paint(dc, client rectangle) between BeginPaint and EndPaint.
template <class Paint>
void Painted(HWND hwnd, Paint paint) {
    PAINTSTRUCT ps;
    if (HDC dc = BeginPaint(hwnd, &ps)) {
        RECT r;
        GetClientRect(hwnd, &r);
        paint(dc, r);
    }
    EndPaint(hwnd, &ps);
}

// Fills a rectangle and frames it with one-pixel lines.
void FillFramed(HDC dc, const RECT& r, COLORREF fill, COLORREF frame) {
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(dc, r, brush);
    DeleteObject(brush);
    brush = CreateSolidBrush(frame);
    FrameRect(dc, r, brush);
    DeleteObject(brush);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        Painted(hwnd, [hwnd](HDC dc, RECT r) {
            PaintText(hwnd, dc, r, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX,
                      GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        });
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void Click(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(hwnd)), BN_CLICKED),
                    reinterpret_cast<LPARAM>(hwnd));
}

void SetPressed(HWND hwnd, bool pressed) {
    intptr_t flags = GetWindowLongPtr(hwnd, GWLP_USERDATA);
    intptr_t next = pressed ? (flags | kButtonPressed) : (flags & ~intptr_t(kButtonPressed));
    if (next != flags) {
        SetWindowLongPtr(hwnd, GWLP_USERDATA, next);
        InvalidateRect(hwnd, nullptr, true);
    }
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Painted(hwnd, [hwnd](HDC dc, RECT r) {
            bool pressed = GetWindowLongPtr(hwnd, GWLP_USERDATA) & kButtonPressed;
            FillFramed(dc, r, GetSysColor(COLOR_BTNFACE),
                       GetSysColor(pressed ? COLOR_BTNSHADOW : COLOR_WINDOWFRAME));
            if (pressed) r.left += 1, r.top += 1;
            PaintText(hwnd, dc, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                      GetSysColor(IsWindowEnabled(hwnd) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
            if (GetFocus() == hwnd) {
                RECT focus{r.left + 3, r.top + 3, r.right - 3, r.bottom - 3};
                DrawFocusRect(dc, focus);
            }
        });
        return 0;
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        SetFocus(hwnd);
        SetPressed(hwnd, true);
        return 0;
    case WM_LBUTTONUP: {
        bool wasPressed = GetCapture() == hwnd;
        if (wasPressed) ReleaseCapture();
        SetPressed(hwnd, false);
        RECT r;
        GetClientRect(hwnd, &r);
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (wasPressed && x >= r.left && x < r.right && y >= r.top && y < r.bottom) Click(hwnd);
        return 0;
    }
    case WM_KEYUP:
        if (wParam == VK_SPACE || wParam == VK_RETURN) Click(hwnd);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, true); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

enum : UINT { EN_CHANGE = 0x0300 };

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CHAR: {
        std::string text = WindowText(hwnd);
        if (wParam == VK_BACK) {
            if (text.empty()) return 0;
            text.pop_back();
        } else if (wParam >= 0x20 && wParam <= 0xFF) {
            text.push_back(char(wParam));
        } else {
            return 0;
        }
        SetWindowText(hwnd, text.c_str());
        if (HWND parent = GetParent(hwnd))
            SendMessage(parent, WM_COMMAND, MAKEWPARAM(unsigned(GetDlgCtrlID(hwnd)), EN_CHANGE),
                        reinterpret_cast<LPARAM>(hwnd));
        return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(hwnd); return 0;
    case WM_PAINT:
        Painted(hwnd, [hwnd](HDC dc, RECT r) {
            FillFramed(dc, r, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNSHADOW));
            r.left += 3;
            PaintText(hwnd, dc, r, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
                      GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        });
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

struct UpDownData {
    HWND buddy = nullptr;
    int low = 0, high = 100, pos = 0;
};

std::map<HWND, UpDownData>& UpDowns() {
    static auto* controls = new std::map<HWND, UpDownData>;
    return *controls;
}

void UpDownSetPos(HWND hwnd, UpDownData& d, int pos, bool notify) {
    pos = std::clamp(pos, std::min(d.low, d.high), std::max(d.low, d.high));
    if (pos == d.pos) return;
    d.pos = pos;
    if (d.buddy && (GetWindowLongPtr(hwnd, GWL_STYLE) & UDS_SETBUDDYINT))
        SetWindowText(d.buddy, std::to_string(pos).c_str());
    if (notify)
        if (HWND parent = GetParent(hwnd))
            SendMessage(parent, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, unsigned(pos)),
                        reinterpret_cast<LPARAM>(hwnd));
}

LRESULT UpDownProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    UpDownData& d = UpDowns()[hwnd];
    switch (message) {
    case UDM_SETBUDDY:
        return reinterpret_cast<LRESULT>(std::exchange(d.buddy, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(d.buddy);
    case UDM_SETRANGE32:
        d.low = int(wParam);
        d.high = int(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = d.low;
        if (lParam) *reinterpret_cast<int*>(lParam) = d.high;
        return 0;
    case UDM_SETPOS32: {
        int old = d.pos;
        UpDownSetPos(hwnd, d, int(lParam), false);
        return old;
    }
    case UDM_GETPOS32: return d.pos;
    case WM_LBUTTONDOWN: {
        RECT r;
        GetClientRect(hwnd, &r);
        bool up = GET_Y_LPARAM(lParam) < (r.top + r.bottom) / 2;
        int step = (d.high >= d.low) == up ? 1 : -1;
        UpDownSetPos(hwnd, d, d.pos + step, true);
        return 0;
    }
    case WM_PAINT:
        Painted(hwnd, [](HDC dc, RECT r) {
            RECT upper{r.left, r.top, r.right, (r.top + r.bottom) / 2};
            RECT lower{r.left, upper.bottom, r.right, r.bottom};
            FillFramed(dc, upper, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
            FillFramed(dc, lower, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
        });
        return 0;
    case WM_NCDESTROY: UpDowns().erase(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void ui_detail::RegisterBuiltinControls() {
    WNDCLASS wc;
    wc.className = "STATIC";
    wc.proc = StaticProc;
    wc.background = GetSysColor(COLOR_BTNFACE);
    RegisterClass(wc);
    wc.className = "BUTTON";
    wc.proc = ButtonProc;
    wc.background = CLR_INVALID;
    RegisterClass(wc);
    wc.className = "EDIT";
    wc.proc = EditProc;
    RegisterClass(wc);
    wc.className = kUpDownClass;
    wc.proc = UpDownProc;
    RegisterClass(wc);
    RegisterDialogClass();
}

} // namespace plat
