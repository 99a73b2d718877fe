#include "platform/ui/modal.h"

namespace plat {

void RunModalLoop(HWND window, HWND owner, const std::function<bool()>& done) {
    bool ownerWasEnabled = IsWindow(owner) && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, false);
    MSG msg;
    while (IsWindow(window) && !done()) {
        if (!GetMessage(&msg)) {
            PostQuitMessage(int(msg.wParam));
            break;
        }
        bool inside = msg.hwnd == window || IsChild(window, msg.hwnd);
        if (msg.message == WM_KEYDOWN && inside && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) {
            SendMessage(window, WM_KEYDOWN, msg.wParam, msg.lParam);
            continue;
        }
        bool input = (msg.message >= WM_KEYDOWN && msg.message <= WM_CHAR) ||
                     (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL);
        if (input && !inside) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, true);
}

} // namespace plat
