#include "platform/ui/window_state.h"

#include <map>

#include "platform/ui/sysparams.h"
#include "platform/ui/window_internal.h"

namespace plat {

namespace {

// The place of each maximised window before it was maximised.
std::map<HWND, RECT>& NormalPlaces() {
    static std::map<HWND, RECT> places;
    return places;
}

uint32_t StyleOf(HWND hwnd) { return uint32_t(GetWindowLongPtr(hwnd, GWL_STYLE)); }

void SetState(HWND hwnd, uint32_t state) {
    SetWindowLongPtr(hwnd, GWL_STYLE, intptr_t((StyleOf(hwnd) & ~uint32_t(WS_MINIMIZE | WS_MAXIMIZE)) | state));
}

void SendSize(HWND hwnd, WPARAM kind) {
    RECT r{};
    GetClientRect(hwnd, &r);
    SendMessage(hwnd, WM_SIZE, kind, MAKELPARAM(r.right - r.left, r.bottom - r.top));
}

} // namespace

bool IsIconic(HWND hwnd) { return IsWindow(hwnd) && (StyleOf(hwnd) & WS_MINIMIZE); }

bool IsZoomed(HWND hwnd) { return IsWindow(hwnd) && (StyleOf(hwnd) & WS_MAXIMIZE); }

bool ShowWindowState(HWND hwnd, int command) {
    if (command != SW_SHOWMINIMIZED && command != SW_MINIMIZE && command != SW_SHOWMAXIMIZED &&
        command != SW_RESTORE)
        return false;
    if (!IsWindow(hwnd)) return true;
    if (command == SW_SHOWMAXIMIZED) {
        // Maximised before it shows: a display shows it so from the start,
        // and keeps its place from before for a restore.
        if (!IsZoomed(hwnd)) {
            RECT r{};
            GetWindowRect(hwnd, &r);
            NormalPlaces()[hwnd] = r;
        }
        SetState(hwnd, WS_MAXIMIZE);
        ui_detail::NotifyWindowChanged(hwnd);
        // The work area of its monitor (less the window manager's frame),
        // until the window manager, when there is one, gives it the place
        // it keeps for maximized windows.
        RECT normal{};
        GetNormalPlace(hwnd, &normal);
        const RECT work = MaximisedPlace(MonitorOf(normal, GetMonitors()), GetWindowFrame());
        SetWindowPos(hwnd, nullptr, work.left, work.top, work.right - work.left, work.bottom - work.top,
                     SWP_NOZORDER | (IsWindowVisible(hwnd) ? 0u : UINT(SWP_SHOWWINDOW)));
        SendSize(hwnd, SIZE_MAXIMIZED);
        return true;
    }
    if (!IsWindowVisible(hwnd)) SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE) {
        if (IsIconic(hwnd)) return true;
        SetState(hwnd, (StyleOf(hwnd) & WS_MAXIMIZE) | WS_MINIMIZE);
        SendSize(hwnd, SIZE_MINIMIZED);
        return true;
    }
    // Restore: a minimised window comes back to the state it had before (a
    // maximised one stays maximised); a maximised one to its place.
    const uint32_t style = StyleOf(hwnd);
    if (style & WS_MINIMIZE) {
        SetState(hwnd, style & WS_MAXIMIZE);
        SendSize(hwnd, style & WS_MAXIMIZE ? SIZE_MAXIMIZED : SIZE_RESTORED);
        return true;
    }
    if (style & WS_MAXIMIZE) {
        SetState(hwnd, 0);
        ui_detail::NotifyWindowChanged(hwnd);
        auto it = NormalPlaces().find(hwnd);
        if (it != NormalPlaces().end()) {
            const RECT r = it->second;
            NormalPlaces().erase(it);
            SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        }
        SendSize(hwnd, SIZE_RESTORED);
    }
    return true;
}

bool GetNormalPlace(HWND hwnd, RECT* place) {
    if (!IsWindow(hwnd) || !place) return false;
    auto it = NormalPlaces().find(hwnd);
    if (IsZoomed(hwnd) && it != NormalPlaces().end())
        *place = it->second;
    else
        GetWindowRect(hwnd, place);
    return true;
}

void SetMaximisedByDesktop(HWND hwnd, bool maximised, const RECT& normal) {
    if (!IsWindow(hwnd) || IsZoomed(hwnd) == maximised) return;
    const uint32_t style = StyleOf(hwnd);
    if (maximised)
        NormalPlaces()[hwnd] = normal;
    else
        NormalPlaces().erase(hwnd);
    SetState(hwnd, (style & WS_MINIMIZE) | (maximised ? uint32_t(WS_MAXIMIZE) : 0u));
    if (!(style & WS_MINIMIZE)) SendSize(hwnd, maximised ? SIZE_MAXIMIZED : SIZE_RESTORED);
}

} // namespace plat
