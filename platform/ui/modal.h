#pragma once
// The loop of a modal window (message boxes, dialogs): the window's owner is
// disabled while it runs; Enter and Escape typed anywhere in the window go to
// the window itself as WM_KEYDOWN; keyboard and mouse input for other windows
// is dropped; the loop ends when `done` says so, when the window is destroyed,
// or at WM_QUIT, which is posted again for the outer loop. The window's own
// keys (a dialog's, see HandleDialogKeys, or those `keys` takes: true when it
// handled the message) come before the focus window sees them.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/window.h"

namespace plat {

void RunModalLoop(HWND window, HWND owner, const std::function<bool()>& done,
                  const std::function<bool(MSG&)>& keys = {});

// While a modal loop runs, its window keeps the keyboard: the focus asked
// for a window beneath it (an outer modal window, a disabled owner) is kept
// for when the loop ends (TakeFocusAskedUnder gives it once, for the window
// of the loop that ended last), and such windows are not activated. A window
// shown over it (a box of its own, its popups) takes the focus as usual.
void EnterModal(HWND modal);
void LeaveModal(HWND modal);
HWND TakeFocusAskedUnder(HWND modal);

// The keyboard focus of a modal run: taken when the run starts (before the
// modal window takes it) and given back by Restore once the loop has ended
// and the owner is enabled again, before the modal window is destroyed (keys
// that come while it is destroyed find the focus where it belongs), or else
// when the object goes. Disabling the owner took the focus from the owner's
// windows, and nothing else would give it back. The focus returns to the same
// window while it exists, is shown and enabled (else to its top-level
// window), unless its top-level window is disabled or gone, or a window of a
// third top-level window holds the focus by then.
class ModalFocus {
public:
    ModalFocus() : focus_(GetFocus()) {}
    ~ModalFocus() { Restore(nullptr); }
    ModalFocus(const ModalFocus&) = delete;
    ModalFocus& operator=(const ModalFocus&) = delete;

    // Gives the focus back, once; the modal window may still hold it.
    void Restore(HWND modal);

private:
    HWND focus_;
    bool restored_ = false;
};

} // namespace plat

namespace plat {

// Thread message-filter hooks (WH_MSGFILTER). The modal loop of dialogs and
// message boxes and the dialog manager (IsDialogMessage) run the hooks with
// code MSGF_DIALOGBOX (0) before each message; a non-zero answer swallows the
// message. The last hook set runs first; CallNextHookEx hands on to the one
// set before it. A negative code is only handed on.
inline constexpr int WH_MSGFILTER = -1;
struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, uint32_t threadId);
bool UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Runs the hooks for a message; true when one swallowed it.
bool CallMsgFilter(MSG* msg, int code);
uint32_t GetCurrentThreadId();

// The warning sound. Without a display it only counts; tests read the beeps.
bool MessageBeep(UINT type);
// The types of the beeps so far (a test clears it).
std::vector<UINT>& MessageBeepLog();

} // namespace plat
