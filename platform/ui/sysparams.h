#pragma once
// System colours and metrics of the window system. The values are those of the
// classic desktop scheme, fixed so that pictures and layouts are the same on
// every machine; a presenter may set the screen size of its display.
#include <vector>

#include "platform/gdi/types.h"

namespace plat {

enum : int {
    COLOR_SCROLLBAR = 0,
    COLOR_BACKGROUND = 1,
    COLOR_ACTIVECAPTION = 2,
    COLOR_INACTIVECAPTION = 3,
    COLOR_MENU = 4,
    COLOR_WINDOW = 5,
    COLOR_WINDOWFRAME = 6,
    COLOR_MENUTEXT = 7,
    COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9,
    COLOR_ACTIVEBORDER = 10,
    COLOR_INACTIVEBORDER = 11,
    COLOR_APPWORKSPACE = 12,
    COLOR_HIGHLIGHT = 13,
    COLOR_HIGHLIGHTTEXT = 14,
    COLOR_BTNFACE = 15,
    COLOR_BTNSHADOW = 16,
    COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18,
    COLOR_INACTIVECAPTIONTEXT = 19,
    COLOR_BTNHIGHLIGHT = 20,
    COLOR_3DDKSHADOW = 21,
    COLOR_3DLIGHT = 22,
    COLOR_INFOTEXT = 23,
    COLOR_INFOBK = 24,
    kSysColorCount = 25,
};

enum : int {
    SM_CXSCREEN = 0,
    SM_CYSCREEN = 1,
    SM_CXVSCROLL = 2,
    SM_CYHSCROLL = 3,
    SM_CYCAPTION = 4,
    SM_CXBORDER = 5,
    SM_CYBORDER = 6,
    SM_CXDLGFRAME = 7,
    SM_CYDLGFRAME = 8,
    SM_CYVTHUMB = 9,
    SM_CXHTHUMB = 10,
    SM_CXICON = 11,
    SM_CYICON = 12,
    SM_CXCURSOR = 13,
    SM_CYCURSOR = 14,
    SM_CYMENU = 15,
    SM_CXFULLSCREEN = 16,
    SM_CYFULLSCREEN = 17,
    SM_CYVSCROLL = 20,
    SM_CXHSCROLL = 21,
    SM_CXMIN = 28,
    SM_CYMIN = 29,
    SM_CXSIZE = 30,
    SM_CYSIZE = 31,
    SM_CXFRAME = 32,
    SM_CYFRAME = 33,
    SM_CXSIZEFRAME = SM_CXFRAME,
    SM_CYSIZEFRAME = SM_CYFRAME,
    SM_CXDOUBLECLK = 36,
    SM_CYDOUBLECLK = 37,
    SM_CXEDGE = 45,
    SM_CYEDGE = 46,
    SM_CXSMICON = 49,
    SM_CYSMICON = 50,
};

COLORREF GetSysColor(int index); // 0 for an unknown index
// Sets colours (tests, presenters); windows get WM_SYSCOLORCHANGE.
void SetSysColors(int count, const int* indices, const COLORREF* colors);
int GetSystemMetrics(int index); // 0 for an unknown index
// The screen size the windows are laid out on (default 1024 x 768). It
// stands for one monitor of that size whose work area is all of it, until
// SetMonitors says otherwise.
void SetScreenSize(int width, int height);

// A monitor of the screen: its area, and the part of it that windows are to
// keep to (its work area: without the task bars and panels of the desktop).
struct Monitor {
    RECT area{0, 0, 0, 0};
    RECT work{0, 0, 0, 0};
};
// The monitors a presenter found on its display (empty: the screen alone).
// Monitors of no area are left out, and a work area is kept within its
// monitor (all of it when they do not meet).
void SetMonitors(const std::vector<Monitor>& monitors);
// The monitors, never none: the first is the primary one.
std::vector<Monitor> GetMonitors();
// The rectangle that holds every monitor.
RECT VirtualScreen();
// The monitor a place is shown on: the one it covers most, or, on none,
// the one nearest to it (the first of equals).
Monitor MonitorOf(const RECT& place, const std::vector<Monitor>& monitors);
// The frame the desktop's window manager puts around a program's window
// (the thickness of its left, top, right and bottom sides), as a presenter
// learns it; none until then.
void SetWindowFrame(const RECT& sides);
RECT GetWindowFrame();
// A place of a top-level window brought onto the monitors with the frame
// around it (sides as GetWindowFrame): no wider or taller than the work
// area of its monitor (MonitorOf) allows, and moved into that work area as
// far as needed. A place of no size (or a negative one) is returned as it
// is: the caller chooses a size for it.
RECT FitToMonitors(const RECT& place, const std::vector<Monitor>& monitors, const RECT& frame = RECT{});
// The place a maximised window takes on a monitor: its work area less the
// frame around the window.
RECT MaximisedPlace(const Monitor& monitor, const RECT& frame);

} // namespace plat
