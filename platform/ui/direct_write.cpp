#include "platform/ui/direct_write.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/resources/codepage.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/modal.h"
#include "platform/ui/progress.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"

namespace plat {

namespace {

constexpr const char kDirectWriteClass[] = "Z5DirectWrite";
constexpr int kWriteNameId = 101, kWriteBarId = 102, kWriteCountId = 103;
constexpr uintptr_t kWriteTick = 1;
constexpr UINT kWriteTickMs = 100;
constexpr int kWriteBarSteps = 1000;
constexpr int kWriteWidth = 400, kWriteHeight = 108, kWriteMargin = 12;
// The longest name shown whole; a longer one keeps its start and end.
constexpr size_t kWriteNameChars = 56;

using WriteClock = std::chrono::steady_clock;

struct DirectWriteRun {
    DirectCopy& copy;
    HWND window = nullptr;
    bool ended = false;
    int error = 0;
    uint64_t taken = 0;
    WriteClock::time_point lastTaken = WriteClock::now();
};

void EndWrite(DirectWriteRun& run, int err) {
    if (run.ended) return;
    run.ended = true;
    run.error = err;
    PostMessage(nullptr, WM_NULL, 0, 0); // wakes the waiting loop
}

// The target has room (or its reader went away, which the write tells).
void WriteWhileRoom(int, void* context) {
    auto& run = *static_cast<DirectWriteRun*>(context);
    if (run.ended) return;
    if (const int err = run.copy.Step())
        EndWrite(run, err);
    else if (run.copy.Done())
        EndWrite(run, 0);
}

std::string CountText(uint64_t taken, uint64_t total) {
    return Utf8ToCodePage("Получено " + std::to_string(taken) + " из " + std::to_string(total) + " байт");
}

// What the target took so far, on the bar and in words; a target that took
// nothing for the patience ends the write.
void ShowTaken(DirectWriteRun& run) {
    const uint64_t taken = run.copy.Taken(), total = run.copy.Total();
    const auto now = WriteClock::now();
    if (taken != run.taken) {
        run.taken = taken;
        run.lastTaken = now;
    } else if (now - run.lastTaken >= std::chrono::milliseconds(kDirectWritePatienceMs)) {
        EndWrite(run, ETIMEDOUT);
    }
    if (!run.window) return;
    const int position = total ? int(double(taken) / double(total) * kWriteBarSteps) : kWriteBarSteps;
    SendMessage(GetDlgItem(run.window, kWriteBarId), PBM_SETPOS, WPARAM(position), 0);
    SetWindowText(GetDlgItem(run.window, kWriteCountId), CountText(taken, total).c_str());
}

LRESULT DirectWriteProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* run = reinterpret_cast<DirectWriteRun*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_TIMER:
        if (run && wParam == kWriteTick) ShowTaken(*run);
        return 0;
    case WM_COMMAND:
        if (run && LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) EndWrite(*run, ECANCELED);
        return 0;
    case WM_KEYDOWN:
        if (run && wParam == VK_ESCAPE) EndWrite(*run, ECANCELED);
        return 0;
    case WM_CLOSE:
        if (run) EndWrite(*run, ECANCELED);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterDirectWriteClass() {
    static const bool registered = [] {
        WNDCLASS wc;
        wc.className = kDirectWriteClass;
        wc.proc = DirectWriteProc;
        wc.background = GetSysColor(COLOR_BTNFACE);
        RegisterClass(wc);
        return true;
    }();
    (void)registered;
}

// "Запись в" and the target's name, a long name kept to its start and end
// (the window's code page has a byte for each character).
std::string ShownTarget(const std::string& host) {
    std::string name = DisplayName(host);
    if (name.size() > kWriteNameChars) {
        const size_t head = kWriteNameChars / 2, tail = kWriteNameChars - head - 3;
        name = name.substr(0, head) + "..." + name.substr(name.size() - tail);
    }
    return Utf8ToCodePage("Запись в ") + name;
}

// The window of a write that goes on: over the active window, which it
// keeps from input while it is shown.
HWND MakeWriteWindow(DirectWriteRun& run, const std::string& host, HWND owner) {
    RegisterDirectWriteClass();
    const int x = std::max((GetSystemMetrics(SM_CXSCREEN) - kWriteWidth) / 2, 0);
    const int y = std::max((GetSystemMetrics(SM_CYSCREEN) - kWriteHeight) / 2, 0);
    HWND window = CreateWindowEx(0, kDirectWriteClass, Utf8ToCodePage("Запись").c_str(), WS_POPUP | WS_CAPTION,
                                 x, y, kWriteWidth, kWriteHeight, owner, 0, nullptr, nullptr);
    if (!window) return nullptr;
    SetWindowLongPtr(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(&run));
    const int inner = kWriteWidth - 2 * kWriteMargin;
    CreateWindowEx(0, "STATIC", ShownTarget(host).c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, kWriteMargin,
                   kWriteMargin, inner, 16, window, kWriteNameId, nullptr, nullptr);
    HWND bar = CreateWindowEx(0, kProgressClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, kWriteMargin,
                              kWriteMargin + 22, inner, 16, window, kWriteBarId, nullptr, nullptr);
    SendMessage(bar, PBM_SETRANGE32, 0, kWriteBarSteps);
    CreateWindowEx(0, "STATIC", CountText(run.copy.Taken(), run.copy.Total()).c_str(),
                   WS_CHILD | WS_VISIBLE | SS_NOPREFIX, kWriteMargin, kWriteMargin + 46, inner - 90, 16, window,
                   kWriteCountId, nullptr, nullptr);
    HWND cancel = CreateWindowEx(0, "BUTTON", Utf8ToCodePage("Отмена").c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                 kWriteWidth - kWriteMargin - 75, kWriteMargin + 42, 75, 23, window, IDCANCEL,
                                 nullptr, nullptr);
    ShowWindow(window, SW_SHOW);
    SetActiveWindow(window);
    SetFocus(cancel);
    UpdateWindow(window);
    return window;
}

} // namespace

int WriteDirectlyInLoop(DirectCopy& copy, const std::string& host) {
    // What the target takes at once needs no window.
    if (const int err = copy.Step()) return err;
    if (copy.Done()) return 0;
    DirectWriteRun run{copy};
    run.taken = copy.Taken();
    const int fd = copy.Target();
    AddInputSource(fd, &WriteWhileRoom, &run);
    SetInputSourceReadable(fd, false);
    SetInputSourceWritable(fd, true);
    ModalFocus focus;
    HWND owner = GetActiveWindow();
    if (!IsWindow(owner)) owner = GetAppMainWindow();
    run.window = MakeWriteWindow(run, host, owner);
    if (!run.window) {
        RemoveInputSource(fd);
        return ENOMEM;
    }
    SetTimer(run.window, kWriteTick, kWriteTickMs, nullptr);
    RunModalLoop(run.window, owner, [&] { return run.ended; });
    // A window destroyed by others ends the write as a cancel does.
    EndWrite(run, ECANCELED);
    RemoveInputSource(fd);
    focus.Restore(run.window);
    if (IsWindow(run.window)) {
        SetWindowLongPtr(run.window, GWLP_USERDATA, 0);
        DestroyWindow(run.window);
    }
    if (IsWindow(owner)) SetActiveWindow(owner);
    return run.error;
}

} // namespace plat
