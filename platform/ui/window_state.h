#pragma once
// Minimised and maximised top-level windows. ShowWindow (window.h) takes the
// commands below: SW_SHOWMINIMIZED and SW_MINIMIZE put a window into its
// minimised state (WS_MINIMIZE; it keeps its place and size, and gets
// WM_SIZE with SIZE_MINIMIZED and its size), SW_SHOWMAXIMIZED (SW_MAXIMIZE)
// sizes it to the screen (WS_MAXIMIZE; WM_SIZE with SIZE_MAXIMIZED) after
// remembering its place, and SW_RESTORE takes either state back, a maximised
// window to the place it had before. A window in either state is shown.
#include "platform/ui/window.h"

namespace plat {

enum : int { SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_MAXIMIZE = 3, SW_MINIMIZE = 6, SW_RESTORE = 9 };
enum : uint32_t { WS_MINIMIZE = 0x20000000, WS_MAXIMIZE = 0x01000000 };
// wParam of WM_SIZE.
enum : WPARAM { SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2 };

bool IsIconic(HWND hwnd);
bool IsZoomed(HWND hwnd);
// ShowWindow's part for the three commands above; false for another
// command (nothing done).
bool ShowWindowState(HWND hwnd, int command);

} // namespace plat
