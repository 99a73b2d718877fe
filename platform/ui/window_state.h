#pragma once
// Minimised and maximised top-level windows. ShowWindow (window.h) takes the
// commands below: SW_SHOWMINIMIZED and SW_MINIMIZE put a window into its
// minimised state (WS_MINIMIZE; it keeps its place and size, and gets
// WM_SIZE with SIZE_MINIMIZED and its size), SW_SHOWMAXIMIZED (SW_MAXIMIZE)
// sizes it to the work area of its monitor less the window manager's frame
// (MaximisedPlace of sysparams.h; WS_MAXIMIZE; WM_SIZE with SIZE_MAXIMIZED)
// after remembering its place, and SW_RESTORE takes either state back, a
// maximised window to the place it had before. A window in either state is
// shown. A presenter hears of each change of state (WindowChanged), and
// tells the window of the changes the desktop's window manager makes.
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
// The place the window has when neither minimised nor maximised: for a
// maximised window the place it had before (and comes back to), for any other
// its present place. False for no window.
bool GetNormalPlace(HWND hwnd, RECT* place);
// The desktop's window manager maximised the window (normal: the place it
// had before, which a restore gives back) or took it back from maximised:
// the window takes the state and hears of it (WM_SIZE), as with
// ShowWindowState; its place follows the window manager's moves, not this.
void SetMaximisedByDesktop(HWND hwnd, bool maximised, const RECT& normal);

} // namespace plat
