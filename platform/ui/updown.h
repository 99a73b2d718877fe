#pragma once
// The up-down control ("msctls_updown32"): two arrows that step a position
// within a range. The upper arrow steps toward the range's upper bound, the
// lower one toward its lower bound; each step that changes the position tells
// the parent WM_VSCROLL (SB_THUMBPOSITION and the position in wParam, the
// control in lParam) and, with UDS_SETBUDDYINT, writes the position into the
// buddy window's text (in the control's base, 10 or 16); setting the position
// by message writes it there too. Before an arrow steps, the parent is asked
// with WM_NOTIFY UDN_DELTAPOS (an NMUPDOWN with the position and the step);
// a non-zero answer keeps the position.
#include "platform/ui/common_controls.h"
#include "platform/ui/window.h"

namespace plat {

inline constexpr const char* kUpDownClass = "msctls_updown32";

inline constexpr uint32_t UDS_WRAP = 0x01, UDS_SETBUDDYINT = 0x02, UDS_ALIGNRIGHT = 0x04, UDS_AUTOBUDDY = 0x10,
                          UDS_ARROWKEYS = 0x20;
enum : UINT {
    UDM_SETBUDDY = WM_USER + 105, // wParam the buddy; returns the previous one
    UDM_GETBUDDY = WM_USER + 106,
    UDM_SETBASE = WM_USER + 109, // wParam 10 or 16; returns the previous base, 0 for another
    UDM_GETBASE = WM_USER + 110,
    UDM_SETRANGE32 = WM_USER + 111, // wParam low, lParam high
    UDM_GETRANGE32 = WM_USER + 112, // wParam, lParam: int* low, high
    UDM_SETPOS32 = WM_USER + 113,   // lParam the position; returns the previous one
    UDM_GETPOS32 = WM_USER + 114,   // lParam: int* error flag or null; reads a number buddy first
};

// The notice of an arrow about to step the position.
inline constexpr UINT UDN_DELTAPOS = UINT(-722);
struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
};

} // namespace plat
