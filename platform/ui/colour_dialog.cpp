#include "platform/ui/colour_dialog.h"

#include <utility>

#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/presenter.h"
#include "platform/ui/sysparams.h"

namespace plat {

namespace {

ColourDialogHook& ColourDialogHookSlot() {
    static ColourDialogHook hook;
    return hook;
}

struct DialogState {
    int answer = 0;
};

LRESULT ColourDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<DialogState*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_COMMAND:
        if (state && HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
            state->answer = int(LOWORD(wParam));
        return 0;
    case WM_KEYDOWN:
        if (state && wParam == VK_ESCAPE)
            state->answer = IDCANCEL;
        else if (state && wParam == VK_RETURN)
            state->answer = IDOK;
        return 0;
    case WM_CLOSE:
        if (state) state->answer = IDCANCEL;
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterDialogClass() {
    static bool done = [] {
        WNDCLASS wc;
        wc.className = kColourDialogClass;
        wc.proc = ColourDialogProc;
        wc.background = GetSysColor(COLOR_BTNFACE);
        RegisterClass(wc);
        return true;
    }();
    (void)done;
}

constexpr int kWidth = 240, kHeight = 120, kColourButtonWidth = 75, kColourButtonHeight = 23;

} // namespace

ColourDialog::ColourDialog(HWND parent, CHOOSECOLOR& data, const std::string& title)
    : parent_(IsWindow(parent) ? parent : nullptr), data_(data) {
    RegisterDialogClass();
    int x = (GetSystemMetrics(SM_CXSCREEN) - kWidth) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - kHeight) / 2;
    hwnd_ = CreateWindowEx(0, kColourDialogClass, title.c_str(), WS_POPUP | WS_CAPTION, x, y, kWidth, kHeight,
                           parent_, 0, nullptr, nullptr);
    if (!hwnd_) return;
    std::string ok = Utf8ToCodePage("ОК"), cancel = Utf8ToCodePage("Отмена");
    int by = kHeight - 12 - kColourButtonHeight;
    CreateWindowEx(0, "BUTTON", ok.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                   kWidth - 2 * (kColourButtonWidth + 12), by, kColourButtonWidth, kColourButtonHeight, hwnd_,
                   IDOK, nullptr, nullptr);
    CreateWindowEx(0, "BUTTON", cancel.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                   kWidth - kColourButtonWidth - 12, by, kColourButtonWidth, kColourButtonHeight, hwnd_,
                   IDCANCEL, nullptr, nullptr);
}

ColourDialog::~ColourDialog() {
    if (IsWindow(hwnd_)) {
        SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

int ColourDialog::Execute() {
    std::string title = WindowText(hwnd_);
    if (ColourDialogHookSlot()) {
        int answer = ColourDialogHookSlot()(data_, hwnd_, title);
        return answer == IDOK ? IDOK : IDCANCEL;
    }
    if (!hwnd_) return IDCANCEL;

    ModalFocus focus;
    DialogState state;
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<intptr_t>(&state));
    ShowWindow(hwnd_, SW_SHOW);
    SetActiveWindow(hwnd_);
    UpdateWindow(hwnd_);
    if (!GetPresenter()) PostMessage(hwnd_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    RunModalLoop(hwnd_, parent_, [&] { return state.answer != 0; });
    focus.Restore(hwnd_);
    if (IsWindow(hwnd_)) {
        SetWindowLongPtr(hwnd_, GWLP_USERDATA, 0);
        ShowWindow(hwnd_, SW_HIDE);
    }
    if (IsWindow(parent_)) SetActiveWindow(parent_);
    return state.answer == IDOK ? IDOK : IDCANCEL;
}

ColourDialogHook SetColourDialogHook(ColourDialogHook hook) {
    return std::exchange(ColourDialogHookSlot(), std::move(hook));
}

} // namespace plat
