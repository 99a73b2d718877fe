#include "platform/ui/message_box.h"

#include "platform/gdi/gdi.h"
#include "platform/ui/access_keys.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_controls.h"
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
    const char* text; // UTF-8, with its access letter
    char latin;       // a Latin letter that answers it too (N for "Нет"), or 0
};

std::vector<ButtonSpec> ButtonsOf(unsigned type) {
    static const ButtonSpec ok{IDOK, "ОК", 0}, cancel{IDCANCEL, "&Отмена", 0}, abort{IDABORT, "&Прервать", 0},
        retry{IDRETRY, "Повто&р", 0}, ignore{IDIGNORE, "Пр&опустить", 0}, yes{IDYES, "&Да", 0},
        no{IDNO, "&Нет", 'N'};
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

// The answer Escape or closing gives: Cancel when the box has one, else No,
// OK for an OK box, none otherwise.
int CancelAnswer(unsigned type) {
    int answer = (type & 0x0F) == MB_OK ? IDOK : 0;
    for (const ButtonSpec& b : ButtonsOf(type)) {
        if (b.answer == IDCANCEL) return IDCANCEL;
        if (b.answer == IDNO) answer = IDNO;
    }
    return answer;
}

struct BoxState {
    unsigned type = 0;
    int answer = 0;
    std::string text; // as the caller gave it (the box may show it shortened)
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

// Return answers with the button that has the focus (the default one unless
// the user moved it), else the default.
int FocusedAnswer(HWND box, unsigned type) {
    HWND focus = GetFocus();
    if (focus && GetParent(focus) == box && GetDlgCtrlID(focus) != kTextId) return GetDlgCtrlID(focus);
    return DefaultAnswer(type);
}

// The box's keys: Tab, Shift+Tab and the arrows move the focus among the
// buttons; a button's access letter (as typed in the layout on, or by its
// key's place) or its Latin letter answers with it. True when handled.
bool BoxKeys(HWND box, const BoxState& state, int& answer, const MSG& msg) {
    const unsigned type = state.type;
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    std::vector<HWND> buttons;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) != kTextId) buttons.push_back(c);
    if (buttons.empty()) return false;
    const WPARAM key = msg.wParam;
    // Ctrl+C (or Ctrl+Insert) copies what the box says, to be kept or sent on.
    if (msg.message == WM_KEYDOWN && (key == 'C' || key == VK_INSERT)) {
        bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0, alt = false;
        KeyMessageModifiers(msg.lParam, shift, control, alt);
        if (control && !alt && !shift) {
            PutSelectionText(Selection::Clipboard, state.text, box);
            return true;
        }
    }
    if (msg.message == WM_KEYDOWN && (key == VK_TAB || key == VK_LEFT || key == VK_RIGHT || key == VK_UP ||
                                      key == VK_DOWN)) {
        bool shift = GetKeyState(VK_SHIFT) < 0, control = false, alt = false;
        KeyMessageModifiers(msg.lParam, shift, control, alt);
        bool back = key == VK_TAB ? shift : key == VK_LEFT || key == VK_UP;
        auto at = std::find(buttons.begin(), buttons.end(), GetFocus());
        size_t i = at == buttons.end() ? 0 : size_t(at - buttons.begin());
        i = back ? (i + buttons.size() - 1) % buttons.size() : (i + 1) % buttons.size();
        SetFocus(buttons[i]);
        return true;
    }
    std::vector<unsigned char> letters;
    std::vector<int> answers;
    for (const ButtonSpec& b : ButtonsOf(type)) {
        letters.push_back(AccessLetter(Utf8ToCodePage(b.text)));
        answers.push_back(b.answer);
    }
    for (const ButtonSpec& b : ButtonsOf(type))
        if (b.latin) {
            letters.push_back(static_cast<unsigned char>(b.latin));
            answers.push_back(b.answer);
        }
    int found = MatchAccessKey(msg, letters);
    if (found < 0) return false;
    answer = answers[size_t(found)];
    return true;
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
            state->answer = FocusedAnswer(hwnd, state->type);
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

// The widest line a box's text may have: a third of the screen, at least 200
// pixels, never wider than the screen leaves beside the icon.
int TextWidthLimit() {
    int screen = GetSystemMetrics(SM_CXSCREEN);
    return std::max(std::min(std::max(screen / 3, 200), screen - 4 * kMargin - kIconSize), 40);
}

int BoxTextWidth(HDC dc, const std::string& text) {
    SIZE size{0, 0};
    if (!dc || !GetTextExtentPoint32A(dc, text.data(), int(text.size()), &size)) return int(text.size()) * 8;
    return size.cx;
}

// A word wider than the limit (a long path, which cannot wrap at a space)
// keeps its start and end with "..." in its middle.
std::string ShortenWord(HDC dc, const std::string& word, int limit) {
    if (BoxTextWidth(dc, word) <= limit) return word;
    // The most characters kept, half from each end, that fit with the dots.
    size_t low = 0, high = word.size();
    auto shortened = [&](size_t kept) {
        size_t head = (kept + 1) / 2, tail = kept / 2;
        return word.substr(0, head) + "..." + word.substr(word.size() - tail);
    };
    while (low < high) {
        size_t mid = (low + high + 1) / 2;
        if (BoxTextWidth(dc, shortened(mid)) <= limit)
            low = mid;
        else
            high = mid - 1;
    }
    return shortened(low);
}

// The text as the box shows it: every word that is too wide shortened.
std::string FitBoxText(HDC dc, const std::string& text, int limit) {
    std::string out, word;
    auto flush = [&] {
        out += ShortenWord(dc, word, limit);
        word.clear();
    };
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            flush();
            out += c;
        } else {
            word += c;
        }
    }
    flush();
    return out;
}

// The size of the text block, wrapped at the limit and never taller than
// the screen leaves above the buttons.
SIZE MeasureText(HDC dc, const std::string& text, int limit) {
    RECT r{0, 0, limit, 0};
    if (dc)
        DrawTextA(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    int tallest = GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION) - 4 * kMargin - kButtonHeight;
    return {std::clamp(int(r.right - r.left), 1, limit), std::clamp(int(r.bottom - r.top), 13, std::max(tallest, 13))};
}

int RunModalBox(const std::string& text, const std::string& caption, unsigned type, HWND owner) {
    RegisterBoxClass();
    auto buttons = ButtonsOf(type);
    HDC dc = GetDC(nullptr);
    const int limit = TextWidthLimit();
    const std::string shown = FitBoxText(dc, text, limit);
    SIZE textSize = MeasureText(dc, shown, limit);
    if (dc) ReleaseDC(nullptr, dc);
    int buttonsWidth = int(buttons.size()) * kButtonWidth + int(buttons.size() - 1) * kGap;
    int iconWidth = (type & 0xF0) ? kIconSize + kMargin : 0;
    int width = std::max(iconWidth + textSize.cx, buttonsWidth) + 2 * kMargin;
    int height =
        kMargin + std::max<int>(textSize.cy, iconWidth ? kIconSize : 0) + kMargin + kButtonHeight + kMargin;
    int x = std::max((GetSystemMetrics(SM_CXSCREEN) - width) / 2, 0);
    int y = std::max((GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0);

    BoxState state;
    state.type = type;
    state.text = text;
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
    CreateWindowEx(0, "STATIC", shown.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, kMargin + iconWidth, kMargin,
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
    RunModalLoop(box, owner, [&] { return state.answer != 0; },
                 [&](MSG& msg) { return BoxKeys(box, state, state.answer, msg); });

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
