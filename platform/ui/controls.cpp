// The built-in control classes of the window system: "STATIC" (a text) and
// "BUTTON" (a push button that tells its parent WM_COMMAND with BN_CLICKED);
// "EDIT" comes from edit.cpp, the dialog class from dialog.cpp.
#include "platform/gdi/gdi.h"
#include "platform/ui/access_keys.h"
#include "platform/ui/buttons.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/updown.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>
#include <map>
#include <string>
#include <utility>
#include "platform/ui/control_paint.h"
#include "platform/ui/window_internal.h"

namespace plat {

using ui_detail::FillFramed;
using ui_detail::FillSolid;
using ui_detail::Painted;
using ui_detail::PaintText;

namespace {

// User-data bits of a button: held down (by the mouse or a key), and the
// key whose release clicks it (Space or Return pressed on the button).
enum : uint32_t { kButtonPressed = 1, kSpaceHeld = 2, kReturnHeld = 4 };

// A group box, or a static that only frames, lets what lies below show through.
void MakeSeeThrough(HWND hwnd) {
    SetWindowLongPtr(hwnd, GWL_EXSTYLE, GetWindowLongPtr(hwnd, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
}

// Frames a static draws around its client area (its style's low bits, or a border).
bool IsFramedStatic(uint32_t style) {
    uint32_t kind = style & 0x1F;
    return kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME || kind == SS_ETCHEDFRAME ||
           (style & (uint32_t(WS_BORDER) | SS_SUNKEN));
}

void FrameRect1(HDC dc, const RECT& r, COLORREF colour) {
    FillSolid(dc, {r.left, r.top, r.right, r.top + 1}, colour);
    FillSolid(dc, {r.left, r.bottom - 1, r.right, r.bottom}, colour);
    FillSolid(dc, {r.left, r.top, r.left + 1, r.bottom}, colour);
    FillSolid(dc, {r.right - 1, r.top, r.right, r.bottom}, colour);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        uint32_t kind = uint32_t(GetWindowLongPtr(hwnd, GWL_STYLE)) & 0x1F;
        if (kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME || kind == SS_ETCHEDFRAME)
            MakeSeeThrough(hwnd);
    }
    if (message == WM_PAINT) {
        Painted(hwnd, [hwnd](HDC dc, RECT r) {
            uint32_t style = uint32_t(GetWindowLongPtr(hwnd, GWL_STYLE));
            if (IsFramedStatic(style)) {
                FrameRect1(dc, r,
                           GetSysColor((style & 0x1F) == SS_WHITEFRAME ? COLOR_WINDOW : COLOR_BTNSHADOW));
                if ((style & 0x1F) == SS_BLACKFRAME || (style & 0x1F) == SS_GRAYFRAME ||
                    (style & 0x1F) == SS_WHITEFRAME || (style & 0x1F) == SS_ETCHEDFRAME)
                    return; // a frame has no text
                r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
            }
            PaintText(hwnd, dc, r,
                      DT_LEFT | DT_WORDBREAK | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0u),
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

// Space or Return pressed on a button holds it down; its release clicks the
// button only then. A release alone (of a Return that closed a dialog over
// this one, say) clicks nothing. True when the message is such a click.
bool KeyClicks(HWND hwnd, UINT message, WPARAM key) {
    const intptr_t bit = key == VK_SPACE ? intptr_t(kSpaceHeld) : key == VK_RETURN ? intptr_t(kReturnHeld) : 0;
    const intptr_t flags = GetWindowLongPtr(hwnd, GWLP_USERDATA);
    if (message == WM_KILLFOCUS) {
        SetWindowLongPtr(hwnd, GWLP_USERDATA, flags & ~intptr_t(kSpaceHeld | kReturnHeld));
        SetPressed(hwnd, false);
        return false;
    }
    if (!bit || (message != WM_KEYDOWN && message != WM_KEYUP)) return false;
    if (message == WM_KEYDOWN) {
        SetWindowLongPtr(hwnd, GWLP_USERDATA, flags | bit);
        SetPressed(hwnd, true);
        return false;
    }
    if (!(flags & bit)) return false;
    SetWindowLongPtr(hwnd, GWLP_USERDATA, flags & ~bit);
    SetPressed(hwnd, false);
    return true;
}

// Check states of check boxes.
ui_detail::ControlTable<int> g_checks;

uint32_t ButtonType(HWND hwnd) { return uint32_t(GetWindowLongPtr(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

bool IsCheckBox(uint32_t type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
           type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

void SetCheck(HWND hwnd, int state) {
    int& check = g_checks[hwnd];
    if (check == state) return;
    check = state;
    InvalidateRect(hwnd, nullptr, true);
}

// The box, its mark (a grey square for the third state) and the text beside
// it; a radio button's circle.
void PaintCheckBox(HWND hwnd, HDC dc, RECT r) {
    FillSolid(dc, r, GetSysColor(COLOR_BTNFACE));
    int side = std::min(13, int(r.bottom - r.top));
    int top = (r.top + r.bottom - side) / 2;
    RECT box{r.left, top, r.left + side, top + side};
    int state = g_checks[hwnd];
    bool enabled = IsWindowEnabled(hwnd);
    const uint32_t type = ButtonType(hwnd);
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        // A radio button is round, with a dot when it is on.
        auto disc = [dc](const RECT& b, COLORREF fill, COLORREF outline) {
            HBRUSH brush = CreateSolidBrush(fill);
            HPEN pen = CreatePen(PS_SOLID, 1, outline);
            HGDIOBJ oldBrush = SelectObject(dc, brush), oldPen = SelectObject(dc, pen);
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
            DeleteObject(brush);
            DeleteObject(pen);
        };
        disc(box, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWFRAME));
        if (state == BST_CHECKED) {
            const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
            const int inset = std::max(3, side / 3);
            disc(RECT{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset}, ink, ink);
        }
    } else {
        FillFramed(dc, box, GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWFRAME));
        if (state == BST_CHECKED) {
            ui_detail::DrawCheckMark(dc, box, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        } else if (state == BST_INDETERMINATE) {
            // The third state ("some") is a grey square in the box: it must
            // not be taken for a tick.
            const int inset = std::max(3, side / 4);
            FillSolid(dc, RECT{box.left + inset, box.top + inset, box.right - inset, box.bottom - inset},
                      GetSysColor(enabled ? COLOR_BTNSHADOW : COLOR_BTNFACE));
        }
    }
    RECT text{box.right + 4, r.top, r.right, r.bottom};
    unsigned format = DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    if (uint32_t(GetWindowLongPtr(hwnd, GWL_STYLE)) & BS_MULTILINE) {
        // The lines together in the middle of the height.
        RECT need = text;
        HFONT font = reinterpret_cast<HFONT>(SendMessage(hwnd, WM_GETFONT, 0, 0));
        HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
        const std::string label = WindowText(hwnd);
        DrawTextA(dc, label.c_str(), int(label.size()), &need, DT_CALCRECT | DT_WORDBREAK);
        if (oldFont) SelectObject(dc, oldFont);
        text.top = std::max(r.top, (r.top + r.bottom - (need.bottom - need.top)) / 2);
        format = DT_LEFT | DT_WORDBREAK;
    }
    PaintText(hwnd, dc, text, format, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    if (GetFocus() == hwnd) DrawFocusRect(dc, text);
}

// A frame around the group with the text set into its top line.
void PaintGroupBox(HWND hwnd, HDC dc, RECT r) {
    RECT frame{r.left, r.top + 6, r.right, r.bottom};
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW));
    FrameRect(dc, frame, brush);
    DeleteObject(brush);
    std::string text = WithoutAccessMarks(WindowText(hwnd));
    if (text.empty()) return;
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    RECT label{r.left + 8, r.top, r.left + 12 + size.cx, r.top + 14};
    FillSolid(dc, label, GetSysColor(COLOR_BTNFACE));
    label.left += 2;
    PaintText(hwnd, dc, label, DT_LEFT | DT_TOP | DT_SINGLELINE,
              GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

bool IsRadio(HWND hwnd) {
    char name[16];
    uint32_t type = ButtonType(hwnd);
    return (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) && GetClassName(hwnd, name, sizeof name) > 0 &&
           strcasecmp(name, "BUTTON") == 0;
}

// The radio buttons of the group the button is in, in z-order: a group runs
// from a sibling with WS_GROUP up to the next one with WS_GROUP.
std::vector<HWND> RadioGroup(HWND hwnd) {
    HWND first = hwnd;
    while (!(GetWindowLongPtr(first, GWL_STYLE) & WS_GROUP))
        if (HWND previous = GetWindow(first, GW_HWNDPREV))
            first = previous;
        else
            break;
    std::vector<HWND> group;
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (GetWindowLongPtr(h, GWL_STYLE) & WS_GROUP)) break;
        if (IsRadio(h)) group.push_back(h);
    }
    return group;
}

// A click on a check box of an automatic kind steps its state first; an
// automatic radio button turns on and the others of its group off.
void ClickCheck(HWND hwnd) {
    uint32_t type = ButtonType(hwnd);
    int state = g_checks[hwnd];
    if (type == BS_AUTOCHECKBOX)
        SetCheck(hwnd, state == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
    else if (type == BS_AUTO3STATE)
        SetCheck(hwnd, (state + 1) % 3);
    else if (type == BS_AUTORADIOBUTTON) {
        for (HWND h : RadioGroup(hwnd))
            if (h != hwnd && ButtonType(h) == BS_AUTORADIOBUTTON) SetCheck(h, BST_UNCHECKED);
        SetCheck(hwnd, BST_CHECKED);
    }
}

// The arrow keys move within a radio group: to the next (or previous)
// enabled, visible button, which an automatic kind turns on.
bool StepRadio(HWND hwnd, bool forward) {
    std::vector<HWND> group = RadioGroup(hwnd);
    auto at = std::find(group.begin(), group.end(), hwnd);
    if (at == group.end() || group.size() < 2) return false;
    size_t i = size_t(at - group.begin());
    for (size_t k = 1; k < group.size(); ++k) {
        HWND next = group[(i + (forward ? k : group.size() - k)) % group.size()];
        if (!IsWindowVisible(next) || !IsWindowEnabled(next)) continue;
        SetFocus(next);
        if (ButtonType(next) == BS_AUTORADIOBUTTON) ClickCheck(next);
        Click(next);
        return true;
    }
    return false;
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    uint32_t type = ButtonType(hwnd);
    if (message == WM_ENABLE) InvalidateRect(hwnd, nullptr, true); // drawn grey or not
    if (message == WM_CREATE && type == BS_GROUPBOX) MakeSeeThrough(hwnd);
    switch (message) {
    case BM_GETCHECK: return IsCheckBox(type) ? g_checks[hwnd] : BST_UNCHECKED;
    case BM_SETCHECK:
        if (IsCheckBox(type)) SetCheck(hwnd, int(wParam) > BST_INDETERMINATE ? BST_CHECKED : int(wParam));
        return 0;
    case BM_CLICK:
        // As a click of the mouse: an automatic check box steps its state,
        // then the parent hears of the click.
        if (type == BS_GROUPBOX) return 0;
        if (IsCheckBox(type)) ClickCheck(hwnd);
        Click(hwnd);
        return 0;
    case WM_NCDESTROY: g_checks.Erase(hwnd); return DefWindowProc(hwnd, message, wParam, lParam);
    default: break;
    }
    if (type == BS_GROUPBOX) {
        if (message == WM_PAINT) {
            Painted(hwnd, [hwnd](HDC dc, RECT r) { PaintGroupBox(hwnd, dc, r); });
            return 0;
        }
        if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP) return 0;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    if (IsCheckBox(type)) {
        if (message == WM_PAINT) {
            Painted(hwnd, [hwnd](HDC dc, RECT r) { PaintCheckBox(hwnd, dc, r); });
            return 0;
        }
        if (message == WM_KEYDOWN && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) &&
            (wParam == VK_UP || wParam == VK_DOWN || wParam == VK_LEFT || wParam == VK_RIGHT)) {
            StepRadio(hwnd, wParam == VK_DOWN || wParam == VK_RIGHT);
            return 0;
        }
        if (message == WM_LBUTTONUP && GetCapture() == hwnd && ui_detail::InClient(hwnd, lParam))
            ClickCheck(hwnd);
    }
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
        if (wasPressed && ui_detail::InClient(hwnd, lParam)) Click(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (wParam != VK_SPACE && wParam != VK_RETURN) return DefWindowProc(hwnd, message, wParam, lParam);
        if (KeyClicks(hwnd, message, wParam)) {
            if (IsCheckBox(type)) ClickCheck(hwnd);
            Click(hwnd);
        }
        return 0;
    case WM_KILLFOCUS: KeyClicks(hwnd, message, wParam); [[fallthrough]];
    case WM_SETFOCUS: InvalidateRect(hwnd, nullptr, true); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

struct UpDownData {
    HWND buddy = nullptr;
    int low = 0, high = 100, pos = 0, base = 10;
};

std::map<HWND, UpDownData>& UpDowns() {
    static auto* controls = new std::map<HWND, UpDownData>;
    return *controls;
}

// A step (notify) that does not move the position changes nothing; a
// position set by message is written to the buddy in any case.
void UpDownSetPos(HWND hwnd, UpDownData& d, int pos, bool notify) {
    pos = std::clamp(pos, std::min(d.low, d.high), std::max(d.low, d.high));
    if (notify && pos == d.pos) return;
    d.pos = pos;
    if (d.buddy && (GetWindowLongPtr(hwnd, GWL_STYLE) & UDS_SETBUDDYINT)) {
        char text[16];
        std::snprintf(text, sizeof text, d.base == 16 ? "0x%04X" : "%d", pos);
        SetWindowText(d.buddy, text);
    }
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
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        return std::exchange(d.base, int(wParam));
    }
    case UDM_GETBASE: return d.base;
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
    case UDM_GETPOS32: {
        // A buddy that shows the number is read first: what the user typed
        // there becomes the position when it is a number within the range;
        // otherwise the position stays and the error flag (lParam) is set.
        bool error = false;
        if (d.buddy && (GetWindowLongPtr(hwnd, GWL_STYLE) & UDS_SETBUDDYINT)) {
            const std::string text = WindowText(d.buddy);
            char* end = nullptr;
            errno = 0;
            const long value = std::strtol(text.c_str(), &end, d.base);
            while (end && *end == ' ') ++end;
            error = text.empty() || errno != 0 || !end || *end || value < std::min(d.low, d.high) ||
                    value > std::max(d.low, d.high);
            if (!error) d.pos = int(value);
        }
        if (lParam) *reinterpret_cast<int*>(lParam) = error ? 1 : 0;
        return d.pos;
    }
    case WM_LBUTTONDOWN: {
        RECT r;
        GetClientRect(hwnd, &r);
        bool up = GET_Y_LPARAM(lParam) < (r.top + r.bottom) / 2;
        int step = (d.high >= d.low) == up ? 1 : -1;
        if (HWND parent = GetParent(hwnd)) {
            NMUPDOWN nm{{hwnd, uintptr_t(GetDlgCtrlID(hwnd)), UDN_DELTAPOS}, d.pos, step};
            if (SendMessage(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm)))
                return 0;
        }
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

bool CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND button = GetDlgItem(dialog, id);
    if (!button) return false;
    SendMessage(button, BM_SETCHECK, check, 0);
    return true;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND button = GetDlgItem(dialog, id);
    return button ? UINT(SendMessage(button, BM_GETCHECK, 0, 0)) : 0;
}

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
    RegisterEditControl();
    wc.className = kUpDownClass;
    wc.proc = UpDownProc;
    RegisterClass(wc);
    RegisterDialogClass();
    ui_detail::RegisterMenuControls();
    ui_detail::RegisterListControls();
    ui_detail::RegisterTreeView();
    ui_detail::RegisterTabControls();
    ui_detail::RegisterProgressControl();
}

} // namespace plat
