/*
 * Runs the message loop of modal windows, with the message-filter hooks it consults and the focus
 * bookkeeping around it. Each message passes the hooks, the Enter and Escape diversion, the drop
 * of outside input, the dialog's keys and the caller's keys, in that order, and what is left is
 * translated and dispatched. The hook list and the beep log are shared by the whole process and
 * carry no lock.
 */
#include "platform/ui/modal.h"

#include <algorithm>
#include <utility>
#include <unistd.h>

#include "platform/ui/common_controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window_internal.h"

namespace plat {

namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};

std::vector<Hook>& Hooks() {
    static auto* hooks = new std::vector<Hook>;
    return *hooks;
}

// Starts at 1 so that no handle is null, which SetWindowsHookEx returns for a refusal.
uintptr_t g_nextHook = 1;

bool IsDialogWindow(HWND hwnd) {
    char name[16];
    return GetClassName(hwnd, name, sizeof name) > 0 && std::string(name) == "#32770";
}

// The modal window, its children and the popups they own (a combo box's
// dropped list) take input; other windows do not.
bool InsideModal(HWND window, HWND hwnd) {
    // Each round climbs to the owner of the window's top-level window, so a popup owned by the
    // dialog matches in the second round. The depth limit ends the climb even if owners form a
    // ring.
    for (int depth = 0; hwnd && depth < 8; ++depth) {
        if (hwnd == window || IsChild(window, hwnd)) return true;
        hwnd = GetWindow(GetAncestorRoot(hwnd), GW_OWNER);
    }
    return false;
}

} // namespace

HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE, uint32_t) {
    if (idHook != WH_MSGFILTER || !proc) return nullptr;
    HHOOK h = reinterpret_cast<HHOOK>(g_nextHook++);
    Hooks().push_back({h, proc});
    return h;
}

bool UnhookWindowsHookEx(HHOOK hook) {
    auto& hooks = Hooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) return false;
    hooks.erase(it);
    return true;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    // The hooks run from the last set to the first: the next one is the one before.
    auto& hooks = Hooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end() || it == hooks.begin()) return 0;
    // Copied out before the call: the hook may change the list, which would invalidate the
    // iterator.
    HOOKPROC next = (it - 1)->proc;
    return next(code, wParam, lParam);
}

bool CallMsgFilter(MSG* msg, int code) {
    if (Hooks().empty() || !msg) return false;
    // A hook may unhook itself (or others) while it runs: call a copy's last.
    HOOKPROC last = Hooks().back().proc;
    return last(code, 0, reinterpret_cast<LPARAM>(msg)) != 0;
}

uint32_t GetCurrentThreadId() { return uint32_t(gettid()); }

std::vector<UINT>& MessageBeepLog() {
    static auto* log = new std::vector<UINT>;
    return *log;
}

bool MessageBeep(UINT type) {
    MessageBeepLog().push_back(type);
    return true;
}

void ModalFocus::Restore(HWND modal) {
    // The flag makes the destructor's call do nothing after an explicit Restore.
    if (std::exchange(restored_, true)) return;
    if (HWND asked = TakeFocusAskedUnder(modal); IsWindow(asked)) focus_ = asked;
    if (!IsWindow(focus_)) return;
    HWND root = GetAncestorRoot(focus_);
    if (!IsWindowVisible(root) || !IsWindowEnabled(root)) return;
    HWND now = GetFocus();
    HWND nowRoot = now ? GetAncestorRoot(now) : nullptr;
    // Focus that is nowhere, in the modal window or elsewhere under the same root is moved. With a
    // null modal, as from the destructor, focus under another root stays put.
    if (now == focus_ || (now && nowRoot != root && nowRoot != modal)) return;
    SetFocus(IsWindowVisible(focus_) && IsWindowEnabled(focus_) ? focus_ : root);
}

void RunModalLoop(HWND window, HWND owner, const std::function<bool()>& done,
                  const std::function<bool(MSG&)>& keys) {
    // An owner that an outer loop has already disabled is left alone here, so the inner loop's end
    // does not enable it too early.
    bool ownerWasEnabled = IsWindow(owner) && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, false);
    EnterModal(window);
    struct Leave {
        HWND window;
        // Runs when the function returns, after the owner has been enabled again.
        ~Leave() { LeaveModal(window); }
    } leave{window};
    MSG msg;
    // The window is tested first, so done is not asked once the window is gone.
    while (IsWindow(window) && !done()) {
        if (!GetMessage(&msg)) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        if (CallMsgFilter(&msg, MSGF_DIALOGBOX)) continue;
        bool inside = InsideModal(window, msg.hwnd);
        // Enter and Escape are a dropped combo box list's own (they take the
        // item or close the list) before they are the dialog's.
        if (msg.message == WM_KEYDOWN && inside && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) &&
            !ui_detail::DroppedComboOf(GetFocus())) {
            SendMessage(window, WM_KEYDOWN, msg.wParam, msg.lParam);
            continue;
        }
        // Just keyboard and mouse ranges count as input; paint and timer messages of other windows
        // still get through, so they keep drawing behind the modal one.
        bool input = (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSCHAR) ||
                     (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL);
        if (input && !inside) continue;
        if (inside && IsDialogWindow(window) && HandleDialogKeys(window, &msg)) continue;
        if (inside && input && keys && keys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, true);
}

} // namespace plat
