#pragma once
// Long work of a program with windows, carried out while every window goes
// on painting and answering: writes to pipes and devices
// (plat::SetDirectWriteDriver) and work that calls back as it goes (a print
// making its PDF). Work that does not end within kWorkWindowAfterMs shows a
// small modal window over the active one ("Запись"): what is written, a bar
// and how far the work is. «Отмена», Escape or closing it end the work
// (ECANCELED). A write to a pipe or a device is done when its reader has
// taken the whole file; a target that takes nothing for the patience
// (plat::kDirectWritePatienceMs) ends it (ETIMEDOUT), and so does a reader
// that goes away first (EPIPE). What the target took is then told by
// plat::WriteFailureWords.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/kernel/files.h"
#include "platform/ui/modal.h"
#include "platform/ui/window.h"

namespace plat {

// How long work may hold the windows before its window shows.
inline constexpr int kWorkWindowAfterMs = 500;

// The window of work under way. Made when the work begins, hidden, over the
// active window (which it keeps from input once shown); shown when the work
// has gone on for kWorkWindowAfterMs. One window serves all the work of one
// action: while one is there, the work that comes within it (the PDF's
// write to a pipe after its making) shows in it.
class WorkWindow {
public:
    // `target`: the name of what is written ("Запись в <name>").
    explicit WorkWindow(const std::string& target);
    ~WorkWindow();
    WorkWindow(const WorkWindow&) = delete;
    WorkWindow& operator=(const WorkWindow&) = delete;

    // The window of the work under way, if any.
    static WorkWindow* Current();

    // How far the work is: the bar at done of total, and the words under it
    // (UTF-8).
    void Progress(uint64_t done, uint64_t total, const std::string& words);
    // The user ended the work.
    bool Cancelled() const { return cancelled_; }
    // What the user's end calls (once), besides marking it cancelled, and
    // what runs every tick of the window's timer while the loop runs.
    void OnCancel(std::function<void()> cancel) { onCancel_ = std::move(cancel); }
    void OnTick(std::function<void()> tick) { onTick_ = std::move(tick); }

    // Shows the window at once and runs the loop until `done` says so, the
    // user ends the work, or the window is destroyed by others (then taken
    // as the user's end).
    void RunUntil(const std::function<bool()>& done);
    // For work that calls back as it goes: once the window is due, shows it
    // and handles all that waits (the windows paint, the user's keys reach
    // the work's window), or only what is for the work's window (`ownOnly`:
    // work under way that must not meet other windows' painting); nothing
    // before. False once the user ended the work.
    bool Pump(bool ownOnly);
    // Runs `step` on a thread of its own (work that touches nothing the
    // windows touch) while the loop runs, the window shown once due; returns
    // when the step is over. A cancel meanwhile is the step's to see
    // (Cancelled() may be asked from its thread).
    void RunAside(const std::function<void()>& step);

    // Swaps the callbacks for those of work that comes within this one's;
    // the old ones are handed back to be put back after.
    std::function<void()> SwapOnCancel(std::function<void()> cancel) { return std::exchange(onCancel_, std::move(cancel)); }
    std::function<void()> SwapOnTick(std::function<void()> tick) { return std::exchange(onTick_, std::move(tick)); }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Cancel();
    void ShowWhenDue(bool now = false);
    void Tick();
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    HWND cancelButton_ = nullptr;
    WorkWindow* outer_ = nullptr;
    uint64_t started_ = 0;
    bool shown_ = false;
    std::atomic<bool> cancelled_{false};
    bool ownerDisabled_ = false;
    std::function<void()> onCancel_;
    std::function<void()> onTick_;
    std::unique_ptr<ModalFocus> focus_;
};

// The driver: runs the copy to its end (the reader has taken it all); 0 or
// the errno value of the failure.
int WriteDirectlyInLoop(DirectCopy& copy, const std::string& host);

} // namespace plat
