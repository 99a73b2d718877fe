#pragma once
// The progress bar ("msctls_progress32"): a bar filled from the left in
// proportion to its position within its range (0 to 100 at first). Positions
// are clamped to the range; setting one repaints the bar.
#include "platform/ui/window.h"

namespace plat {

inline constexpr const char* kProgressClass = "msctls_progress32";

enum : UINT {
    PBM_SETRANGE = WM_USER + 1, // lParam: low in the low, high in the high 16 bits; returns the old range
    PBM_SETPOS = WM_USER + 2,   // wParam the position; returns the previous one
    PBM_DELTAPOS = WM_USER + 3, // wParam the step; returns the previous position
    PBM_SETRANGE32 = WM_USER + 6, // wParam low, lParam high
    PBM_GETRANGE = WM_USER + 7,   // wParam true: the low limit, false: the high one
    PBM_GETPOS = WM_USER + 8,
};

} // namespace plat
