#pragma once
// The tab control and the tooltip control of the window system.
//
// "SysTabControl32" shows a row of tabs with texts along its top edge; one is
// selected. A click on another tab asks the parent with TCN_SELCHANGING
// (non-zero refuses), selects it and tells the parent with TCN_SELCHANGE,
// both through WM_NOTIFY. TCM_SETCURSEL selects without telling.
//
// "tooltips_class32" keeps tools: a window (TTF_IDISHWND, uId the window) or a
// rectangle of a window's client area (uId an id). Mouse messages relayed with
// TTM_RELAYEVENT tell it where the cursor is; when the cursor rests on one
// tool for the hover delay (on the window system's clock), it asks the tool's
// window for the text with TTN_NEEDTEXT (callback text) and shows the tip as
// a small popup window whose text is the tip; an empty text shows nothing.
// A button message, or leaving the tool, hides the tip.
#include <cstdint>

#include "platform/ui/common_controls.h"

namespace plat {

// ---- Tab control -------------------------------------------------------------------
inline constexpr const char* kTabControlClass = "SysTabControl32";
enum : UINT { TCIF_TEXT = 0x1, TCIF_PARAM = 0x8 };
enum : UINT {
    TCM_GETITEMCOUNT = 0x1304,
    TCM_GETITEM = 0x1305,
    TCM_SETITEM = 0x1306,
    TCM_INSERTITEM = 0x1307,
    TCM_DELETEITEM = 0x1308,
    TCM_DELETEALLITEMS = 0x1309,
    TCM_GETITEMRECT = 0x130A,
    TCM_GETCURSEL = 0x130B,
    TCM_SETCURSEL = 0x130C,
};
enum : UINT { TCN_SELCHANGE = UINT(-551), TCN_SELCHANGING = UINT(-552) };
struct TCITEM {
    UINT mask = 0;
    uint32_t dwState = 0;
    uint32_t dwStateMask = 0;
    char* pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};
// The height of the row of tabs, in pixels.
inline constexpr int kTabRowHeight = 20;

// ---- Tooltip control -----------------------------------------------------------------
inline constexpr const char* kTooltipClass = "tooltips_class32";
enum : uint32_t { TTS_ALWAYSTIP = 0x1 };
enum : UINT { TTF_IDISHWND = 0x1, TTF_SUBCLASS = 0x10 };
enum : UINT {
    TTM_ACTIVATE = 0x0401,
    TTM_SETDELAYTIME = 0x0403,
    TTM_ADDTOOL = 0x0404,
    TTM_DELTOOL = 0x0405,
    TTM_NEWTOOLRECT = 0x0406,
    TTM_RELAYEVENT = 0x0407,
    TTM_GETTOOLINFO = 0x0408,
    TTM_GETTOOLCOUNT = 0x040D,
    TTM_POP = 0x041C,
};
enum : UINT { TTN_NEEDTEXT = UINT(-520) };
inline char* const LPSTR_TEXTCALLBACK = reinterpret_cast<char*>(intptr_t(-1));
struct TOOLINFO {
    UINT cbSize = sizeof(TOOLINFO);
    UINT uFlags = 0;
    HWND hwnd = nullptr; // the window that gets TTN_NEEDTEXT (and holds a rectangle tool)
    uintptr_t uId = 0;
    RECT rect;
    HINSTANCE hinst = nullptr;
    char* lpszText = nullptr;
    LPARAM lParam = 0;
};
struct NMTTDISPINFO {
    NMHDR hdr;
    char* lpszText = nullptr;
    char szText[80] = {};
    HINSTANCE hinst = nullptr;
    UINT uFlags = 0;
    LPARAM lParam = 0;
};
// The hover delay in milliseconds.
inline constexpr UINT kTooltipDelay = 500;

} // namespace plat
