#include "platform/ui/direct_write.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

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

uint64_t NowMs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

WorkWindow* g_currentWork = nullptr;

void RegisterWorkClass(WNDPROC proc) {
    static const bool registered = [proc] {
        WNDCLASS wc;
        wc.className = kDirectWriteClass;
        wc.proc = proc;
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

std::string CountWords(uint64_t taken, uint64_t total) {
    return "Получено " + std::to_string(taken) + " из " + std::to_string(total) + " байт";
}

} // namespace

WorkWindow::WorkWindow(const std::string& target)
    : outer_(g_currentWork), started_(NowMs()), focus_(std::make_unique<ModalFocus>()) {
    g_currentWork = this;
    owner_ = GetActiveWindow();
    if (!IsWindow(owner_)) owner_ = GetAppMainWindow();
    RegisterWorkClass(&WorkWindow::Proc);
    const int x = std::max((GetSystemMetrics(SM_CXSCREEN) - kWriteWidth) / 2, 0);
    const int y = std::max((GetSystemMetrics(SM_CYSCREEN) - kWriteHeight) / 2, 0);
    // Made hidden: work that ends soon shows nothing.
    window_ = CreateWindowEx(0, kDirectWriteClass, Utf8ToCodePage("Запись").c_str(), WS_POPUP | WS_CAPTION, x, y,
                             kWriteWidth, kWriteHeight, owner_, 0, nullptr, nullptr);
    if (!window_) return;
    SetWindowLongPtr(window_, GWLP_USERDATA, reinterpret_cast<intptr_t>(this));
    const int inner = kWriteWidth - 2 * kWriteMargin;
    CreateWindowEx(0, "STATIC", ShownTarget(target).c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, kWriteMargin,
                   kWriteMargin, inner, 16, window_, kWriteNameId, nullptr, nullptr);
    HWND bar = CreateWindowEx(0, kProgressClass, "", WS_CHILD | WS_VISIBLE | WS_BORDER, kWriteMargin,
                              kWriteMargin + 22, inner, 16, window_, kWriteBarId, nullptr, nullptr);
    SendMessage(bar, PBM_SETRANGE32, 0, kWriteBarSteps);
    CreateWindowEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, kWriteMargin, kWriteMargin + 46,
                   inner - 90, 16, window_, kWriteCountId, nullptr, nullptr);
    cancelButton_ = CreateWindowEx(0, "BUTTON", Utf8ToCodePage("Отмена").c_str(),
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP, kWriteWidth - kWriteMargin - 75,
                                   kWriteMargin + 42, 75, 23, window_, IDCANCEL, nullptr, nullptr);
    SetTimer(window_, kWriteTick, kWriteTickMs, nullptr);
}

WorkWindow::~WorkWindow() {
    g_currentWork = outer_;
    if (IsWindow(window_)) KillTimer(window_, kWriteTick);
    if (ownerDisabled_ && IsWindow(owner_)) EnableWindow(owner_, true);
    focus_->Restore(window_);
    if (IsWindow(window_)) {
        SetWindowLongPtr(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (shown_ && IsWindow(owner_)) SetActiveWindow(owner_);
}

WorkWindow* WorkWindow::Current() { return g_currentWork; }

LRESULT WorkWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* work = reinterpret_cast<WorkWindow*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    switch (message) {
    case WM_TIMER:
        if (work && wParam == kWriteTick) work->Tick();
        return 0;
    case WM_COMMAND:
        if (work && LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) work->Cancel();
        return 0;
    case WM_KEYDOWN:
        if (work && wParam == VK_ESCAPE) work->Cancel();
        return 0;
    case WM_CLOSE:
        if (work) work->Cancel();
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void WorkWindow::Cancel() {
    if (cancelled_.exchange(true)) return;
    if (onCancel_) onCancel_();
    PostMessage(nullptr, WM_NULL, 0, 0); // wakes the waiting loop
}

void WorkWindow::Tick() {
    if (onTick_) onTick_();
}

void WorkWindow::Progress(uint64_t done, uint64_t total, const std::string& words) {
    if (!IsWindow(window_)) return;
    const int position = total ? int(double(std::min(done, total)) / double(total) * kWriteBarSteps) : 0;
    SendMessage(GetDlgItem(window_, kWriteBarId), PBM_SETPOS, WPARAM(position), 0);
    SetWindowText(GetDlgItem(window_, kWriteCountId), Utf8ToCodePage(words).c_str());
}

void WorkWindow::ShowWhenDue(bool now) {
    if (shown_ || !IsWindow(window_) || (!now && NowMs() - started_ < uint64_t(kWorkWindowAfterMs))) return;
    shown_ = true;
    // The window keeps the one beneath it from input while it is shown.
    if (IsWindow(owner_) && IsWindowEnabled(owner_)) {
        EnableWindow(owner_, false);
        ownerDisabled_ = true;
    }
    ShowWindow(window_, SW_SHOW);
    SetActiveWindow(window_);
    SetFocus(cancelButton_);
    UpdateWindow(window_);
}

void WorkWindow::RunUntil(const std::function<bool()>& done) {
    ShowWhenDue(true);
    if (IsWindow(window_)) RunModalLoop(window_, owner_, [&] { return cancelled_ || done(); });
    // A window destroyed by others ends the work as a cancel does.
    if (!IsWindow(window_)) Cancel();
}

bool WorkWindow::Pump(bool ownOnly) {
    if (cancelled_) return false;
    ShowWhenDue();
    if (!shown_) return true;
    if (!IsWindow(window_)) {
        Cancel();
        return false;
    }
    MSG msg;
    if (ownOnly) {
        // The window's own painting, timer and keys; the rest waits.
        while (!cancelled_ && PeekMessage(&msg, window_, PM_REMOVE)) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
                Cancel();
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return !cancelled_;
    }
    // All that waits, for a moment at most: windows that keep asking to be
    // painted do not stop the work.
    const uint64_t until = NowMs() + 50;
    RunModalLoop(window_, owner_,
                 [&] { return cancelled_ || NowMs() >= until || !PeekMessage(&msg, nullptr, PM_NOREMOVE); });
    if (!IsWindow(window_)) Cancel();
    return !cancelled_;
}

void WorkWindow::RunAside(const std::function<void()>& step) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        step();
        return;
    }
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        step();
        finished = true;
        [[maybe_unused]] const ssize_t put = ::write(wake[1], "", 1);
    });
    // Within the quiet time the step is waited for without a window.
    const uint64_t now = NowMs(), due = started_ + uint64_t(kWorkWindowAfterMs);
    if (!shown_ && now < due) {
        pollfd done{wake[0], POLLIN, 0};
        ::poll(&done, 1, int(due - now));
    }
    if (!finished) {
        AddInputSource(wake[0], [](int fd, void*) {
            char taken[16];
            while (::read(fd, taken, sizeof taken) > 0) {
            }
            PostMessage(nullptr, WM_NULL, 0, 0); // wakes the waiting loop
        }, nullptr);
        RunUntil([&] { return finished.load(); });
        RemoveInputSource(wake[0]);
    }
    worker.join();
    ::close(wake[0]);
    ::close(wake[1]);
}

namespace {

struct DirectWriteRun {
    DirectCopy& copy;
    WorkWindow& window;
    bool ended = false;
    int error = 0;
    uint64_t taken = 0;
    uint64_t lastTaken = NowMs();
};

void EndWrite(DirectWriteRun& run, int err) {
    if (run.ended) return;
    run.ended = true;
    run.error = err;
    PostMessage(nullptr, WM_NULL, 0, 0); // wakes the waiting loop
}

// The target has room, or (all written) its reader went away: the write
// goes on, or looks whether the reader has taken it all.
void WriteWhileRoom(int fd, void* context) {
    auto& run = *static_cast<DirectWriteRun*>(context);
    if (run.ended) return;
    if (const int err = run.copy.Step())
        EndWrite(run, err);
    else if (run.copy.Done())
        EndWrite(run, 0);
    // All written: no more room is looked for (a pipe has it); the reader's
    // reading is looked at by the window's tick, its going wakes the loop.
    else if (run.copy.Written())
        SetInputSourceWritable(fd, false);
}

// What the target took so far, on the bar and in words; a target that took
// nothing for the patience ends the write.
void ShowTaken(DirectWriteRun& run) {
    if (run.copy.Written()) WriteWhileRoom(run.copy.Target(), &run);
    const uint64_t taken = run.copy.Taken(), total = run.copy.Total();
    const uint64_t now = NowMs();
    if (taken != run.taken) {
        run.taken = taken;
        run.lastTaken = now;
    } else if (now - run.lastTaken >= uint64_t(kDirectWritePatienceMs)) {
        EndWrite(run, ETIMEDOUT);
    }
    run.window.Progress(taken, total, CountWords(taken, total));
}

} // namespace

int WriteDirectlyInLoop(DirectCopy& copy, const std::string& host) {
    // What the target takes within the first moments needs no window: a
    // reader that keeps up is done before one would show.
    const uint64_t start = NowMs();
    uint64_t taken = copy.Taken(), lastTaken = start;
    for (;;) {
        if (const int err = copy.Step()) return err;
        if (copy.Done()) return 0;
        const uint64_t now = NowMs();
        if (copy.Taken() != taken) {
            taken = copy.Taken();
            lastTaken = now;
        }
        if (now - start >= uint64_t(kWorkWindowAfterMs)) break;
        pollfd room{copy.Target(), short(copy.Written() ? 0 : POLLOUT), 0};
        ::poll(&room, 1, 10);
    }
    // The window of the work this write is part of, or one of its own.
    std::optional<WorkWindow> own;
    WorkWindow* window = WorkWindow::Current();
    if (!window) window = &own.emplace(host);
    DirectWriteRun run{copy, *window};
    run.taken = taken;
    run.lastTaken = lastTaken;
    auto outerCancel = window->SwapOnCancel([&] { EndWrite(run, ECANCELED); });
    auto outerTick = window->SwapOnTick([&] { ShowTaken(run); });
    const int fd = copy.Target();
    AddInputSource(fd, &WriteWhileRoom, &run);
    SetInputSourceReadable(fd, false);
    SetInputSourceWritable(fd, !copy.Written());
    window->Progress(taken, copy.Total(), CountWords(taken, copy.Total()));
    if (window->Cancelled()) EndWrite(run, ECANCELED);
    window->RunUntil([&] { return run.ended; });
    EndWrite(run, ECANCELED);
    RemoveInputSource(fd);
    window->SwapOnCancel(std::move(outerCancel));
    window->SwapOnTick(std::move(outerTick));
    return run.error;
}

} // namespace plat
