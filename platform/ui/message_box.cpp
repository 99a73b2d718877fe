#include "platform/ui/message_box.h"

#include "platform/gdi/gdi.h"
#include "platform/registry/config_dir.h"
#include "platform/resources/codepage.h"
#include "platform/ui/modal.h"
#include "platform/ui/presenter.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace plat {

namespace {

MessageBoxHook& hook() {
    static MessageBoxHook h;
    return h;
}

bool g_autoAnswer = true;

struct ButtonSpec {
    int answer;
    const char* text; // UTF-8
};

std::vector<ButtonSpec> ButtonsOf(unsigned type) {
    static const ButtonSpec ok{IDOK, "ОК"}, cancel{IDCANCEL, "Отмена"}, abort{IDABORT, "Прервать"},
        retry{IDRETRY, "Повтор"}, ignore{IDIGNORE, "Пропустить"}, yes{IDYES, "Да"}, no{IDNO, "Нет"};
    switch (type & 0x0F) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    default: return {ok};
    }
}

// The default button is the first one unless MB_DEFBUTTON2/3 (0x100, 0x200) say otherwise.
int DefaultAnswer(unsigned type) {
    auto buttons = ButtonsOf(type);
    size_t index = std::min<size_t>((type >> 8) & 0x0F, buttons.size() - 1);
    return buttons[index].answer;
}

// The answer Escape or closing gives: Cancel when the box has one, OK for an
// OK box, none otherwise.
int CancelAnswer(unsigned type) {
    for (const ButtonSpec& b : ButtonsOf(type))
        if (b.answer == IDCANCEL) return IDCANCEL;
    return (type & 0x0F) == MB_OK ? IDOK : 0;
}

struct BoxState {
    unsigned type = 0;
    int answer = 0;
};

constexpr int kTextId = 0xFFFF;
constexpr int kButtonWidth = 75, kButtonHeight = 23, kMargin = 12, kGap = 6;

constexpr int kIconSize = 32;

// The icon of the box's type: a disc with its sign, or nothing.
void PaintIcon(HDC dc, unsigned type) {
    COLORREF fill;
    const char* sign;
    switch (type & 0xF0) {
    case MB_ICONHAND: fill = RGB(200, 0, 0), sign = "X"; break;
    case MB_ICONQUESTION: fill = RGB(0, 0, 160), sign = "?"; break;
    case MB_ICONEXCLAMATION: fill = RGB(230, 190, 0), sign = "!"; break;
    case MB_ICONINFORMATION: fill = RGB(0, 0, 160), sign = "i"; break;
    default: return;
    }
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    RECT r{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    DrawTextA(dc, sign, 1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

LRESULT BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<BoxState*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc && state) PaintIcon(dc, state->type);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (state && HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != unsigned(kTextId))
            state->answer = int(LOWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        if (!state) return 0;
        if (wParam == VK_ESCAPE && CancelAnswer(state->type))
            state->answer = CancelAnswer(state->type);
        else if (wParam == VK_RETURN)
            state->answer = DefaultAnswer(state->type);
        return 0;
    case WM_CLOSE:
        if (state && CancelAnswer(state->type)) state->answer = CancelAnswer(state->type);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterBoxClass() {
    static bool done = [] {
        WNDCLASS wc;
        wc.className = kMessageBoxClass;
        wc.proc = BoxProc;
        wc.background = GetSysColor(COLOR_BTNFACE);
        RegisterClass(wc);
        return true;
    }();
    (void)done;
}

// The size of the text block, wrapped at a third of the screen width.
SIZE MeasureText(const std::string& text) {
    HDC dc = GetDC(nullptr);
    RECT r{0, 0, std::max(GetSystemMetrics(SM_CXSCREEN) / 3, 200), 0};
    if (dc) {
        DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ReleaseDC(nullptr, dc);
    }
    return {std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 13)};
}

int RunModalBox(const std::string& text, const std::string& caption, unsigned type, HWND owner) {
    RegisterBoxClass();
    auto buttons = ButtonsOf(type);
    SIZE textSize = MeasureText(text);
    int buttonsWidth = int(buttons.size()) * kButtonWidth + int(buttons.size() - 1) * kGap;
    int iconWidth = (type & 0xF0) ? kIconSize + kMargin : 0;
    int width = std::max(iconWidth + textSize.cx, buttonsWidth) + 2 * kMargin;
    int height =
        kMargin + std::max<int>(textSize.cy, iconWidth ? kIconSize : 0) + kMargin + kButtonHeight + kMargin;
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;

    BoxState state;
    state.type = type;
    ModalFocus focus;
    // A box of nobody's without a title takes the active window's, else the program's name.
    std::string title = caption;
    if (title.empty() && !IsWindow(owner)) {
        if (HWND active = GetActiveWindow()) title = WindowText(active);
        if (title.empty()) title = Utf8ToCodePage(ProgramName());
    }
    HWND box = CreateWindowEx(0, kMessageBoxClass, title.c_str(), WS_POPUP | WS_CAPTION, x, y, width,
                              height, IsWindow(owner) ? owner : nullptr, 0, nullptr, nullptr);
    if (!box) return DefaultAnswer(type);
    SetWindowLongPtr(box, GWLP_USERDATA, reinterpret_cast<intptr_t>(&state));
    CreateWindowEx(0, "STATIC", text.c_str(), WS_CHILD | WS_VISIBLE, kMargin + iconWidth, kMargin,
                   textSize.cx, textSize.cy, box, kTextId, nullptr, nullptr);
    int bx = (width - buttonsWidth) / 2, by = height - kMargin - kButtonHeight;
    HWND defaultButton = nullptr;
    for (const ButtonSpec& b : buttons) {
        std::string label = Utf8ToCodePage(b.text);
        HWND button = CreateWindowEx(0, "BUTTON", label.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, bx, by,
                                     kButtonWidth, kButtonHeight, box, uintptr_t(b.answer), nullptr, nullptr);
        if (b.answer == DefaultAnswer(type)) defaultButton = button;
        bx += kButtonWidth + kGap;
    }

    ShowWindow(box, SW_SHOW);
    SetActiveWindow(box);
    SetFocus(defaultButton ? defaultButton : box);
    UpdateWindow(box);

    if (g_autoAnswer && !GetPresenter()) {
        std::fprintf(stderr, "[%s] %s\n", CodePageToUtf8(caption).c_str(), CodePageToUtf8(text).c_str());
        PostMessage(box, WM_COMMAND, MAKEWPARAM(unsigned(DefaultAnswer(type)), BN_CLICKED), 0);
    }
    RunModalLoop(box, owner, [&] { return state.answer != 0; });

    int answer = state.answer ? state.answer : CancelAnswer(type);
    if (!answer) answer = DefaultAnswer(type);
    focus.Restore(box);
    if (IsWindow(box)) {
        SetWindowLongPtr(box, GWLP_USERDATA, 0);
        DestroyWindow(box);
    }
    if (IsWindow(owner)) SetActiveWindow(owner);
    return answer;
}

} // namespace

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type, void* owner) {
    if (hook()) return hook()(MessageBoxRequest{owner, text, caption, type});
    return RunModalBox(text, caption, type, static_cast<HWND>(owner));
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook h) { return std::exchange(hook(), std::move(h)); }

bool SetMessageBoxAutoAnswer(bool on) { return std::exchange(g_autoAnswer, on); }

} // namespace plat
