// The progress bar control.
#include "platform/ui/progress.h"

#include <algorithm>
#include <utility>

#include "platform/ui/control_paint.h"
#include "platform/ui/sysparams.h"

namespace plat {

namespace {

struct ProgressData {
    int low = 0, high = 100, pos = 0;
};

ui_detail::ControlTable<ProgressData> g_bars;

// std::clamp needs its lower bound not above the upper, and the limits may arrive reversed (100
// and 0), so they are sorted first.
int Clamp(const ProgressData& d, int pos) { return std::clamp(pos, std::min(d.low, d.high), std::max(d.low, d.high)); }

// Repaints just on a real change. At 95 in 0 to 100, a step of 10 stores 100 and returns 95.
int SetPos(HWND hwnd, ProgressData& d, int pos) {
    const int old = std::exchange(d.pos, Clamp(d, pos));
    if (old != d.pos) InvalidateRect(hwnd, nullptr, false);
    return old;
}

LRESULT ProgressProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ProgressData& d = g_bars[hwnd];
    switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // Taken before the limits change; 0 and 100 pack to 100 * 65536 = 6553600.
        const LRESULT old = MAKELPARAM(unsigned(d.low), unsigned(d.high));
        if (message == PBM_SETRANGE) {
            d.low = LOWORD(uintptr_t(lParam));
            d.high = HIWORD(uintptr_t(lParam));
        } else {
            d.low = int(wParam);
            d.high = int(lParam);
        }
        SetPos(hwnd, d, d.pos);
        // The fill depends on the limits too, so the bar is repainted even when SetPos found the
        // position unchanged.
        InvalidateRect(hwnd, nullptr, false);
        return old;
    }
    case PBM_SETPOS: return SetPos(hwnd, d, int(wParam));
    case PBM_DELTAPOS: return SetPos(hwnd, d, d.pos + int(wParam));
    case PBM_GETRANGE: return wParam ? d.low : d.high;
    case PBM_GETPOS: return d.pos;
    case WM_PAINT:
        ui_detail::Painted(hwnd, [&d](HDC dc, RECT r) {
            ui_detail::FillFramed(dc, r, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_WINDOWFRAME));
            const int span = d.high - d.low;
            // Also keeps the division below from a zero span; a reversed range shows the empty
            // frame.
            if (span <= 0 || r.right - r.left <= 2) return;
            // Multiplying before dividing keeps the fraction. In a client area 102 wide, position
            // 25 of 0 to 100 fills 100 * 25 / 100 = 25 pixels, from 1 to 26, inside the one-pixel
            // frame.
            RECT bar{r.left + 1, r.top + 1, r.left + 1 + (r.right - r.left - 2) * (d.pos - d.low) / span,
                     r.bottom - 1};
            if (bar.right > bar.left) ui_detail::FillSolid(dc, bar, GetSysColor(COLOR_HIGHLIGHT));
        });
        return 0;
    // The reference d must not be used after the erase.
    case WM_NCDESTROY: g_bars.Erase(hwnd); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void ui_detail::RegisterProgressControl() {
    WNDCLASS wc;
    wc.className = kProgressClass;
    wc.proc = ProgressProc;
    RegisterClass(wc);
}

} // namespace plat
