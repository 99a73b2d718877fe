/*
 * Keeps a window's scroll position in units and turns it into pixel shifts and scroll bar
 * settings. Bar messages go through ScrollStep to a wanted position; ScrollTo clamps it, moves the
 * window's pixels and records it. With AutoOrg set, BeginView offsets the painting origin by that
 * same position, so newly exposed strips line up with the moved pixels. Before the window has a
 * handle, positions and ranges are only stored.
 */
#include "platform/owl/scroller.h"

#include <algorithm>

namespace plat {

TScroller::TScroller(TWindow* window, int xUnit, int yUnit, long xRange, long yRange)
    : Window(window), XRange(xRange), YRange(yRange), XUnit(xUnit), YUnit(yUnit) {}

// The window's pointer is cleared only if it still names this scroller, so a replacement stays
// attached.
TScroller::~TScroller() {
    if (Window && Window->Scroller == this) Window->Scroller = nullptr;
}

void TScroller::SetUnits(int xUnit, int yUnit) {
    XUnit = xUnit;
    YUnit = yUnit;
    SetPageSize();
}

void TScroller::SetPageSize() {
    if (!Window || !Window->HWindow) return;
    TRect client = Window->GetClientRect();
    // At least one, so paging still moves in a tiny window; 100 pixels at 16 per unit give 6.
    XPage = std::max<long>(1, XUnit > 0 ? client.Width() / XUnit : 1);
    YPage = std::max<long>(1, YUnit > 0 ? client.Height() / YUnit : 1);
}

void TScroller::SetSBarRange() {
    if (!Window || !Window->HWindow) return;
    if (HasHSBar)
        SetScrollRange(Window->HWindow, SB_HORZ, 0, int(std::max<long>(0, XRange / XDivisor)), true);
    if (HasVSBar)
        SetScrollRange(Window->HWindow, SB_VERT, 0, int(std::max<long>(0, YRange / YDivisor)), true);
}

void TScroller::SetRange(long xRange, long yRange) {
    XRange = xRange;
    YRange = yRange;
    SetSBarRange();
    // Scrolling to the current position pulls it back inside a range that has shrunk.
    ScrollTo(XPos, YPos);
}

void TScroller::SetTotalRangeOfUnits(long xTotal, long yTotal) { SetRange(xTotal, yTotal); }

void TScroller::BeginView(TDC& dc, TRect&) {
    if (AutoOrg) SetViewportOrgEx(dc, int(-XPos * XUnit), int(-YPos * YUnit), nullptr);
}

void TScroller::EndView() {
    if (!Window || !Window->HWindow) return;
    if (HasHSBar) SetScrollPos(Window->HWindow, SB_HORZ, int(XPos / XDivisor), true);
    if (HasVSBar) SetScrollPos(Window->HWindow, SB_VERT, int(YPos / YDivisor), true);
}

namespace {
long ScrollStep(unsigned code, int thumb, long pos, long line, long page, long range, long divisor,
                bool track) {
    switch (code) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    // With a divisor of 10, thumb 37 means position 370.
    case SB_THUMBPOSITION: return long(thumb) * divisor;
    case SB_THUMBTRACK: return track ? long(thumb) * divisor : pos;
    case SB_TOP: return 0;
    case SB_BOTTOM: return range;
    default: return pos;
    }
}
} // namespace

void TScroller::VScroll(unsigned code, int thumb) {
    ScrollTo(XPos, ScrollStep(code, thumb, YPos, YLine, YPage, YRange, YDivisor, TrackMode));
}

void TScroller::HScroll(unsigned code, int thumb) {
    ScrollTo(ScrollStep(code, thumb, XPos, XLine, XPage, XRange, XDivisor, TrackMode), YPos);
}

void TScroller::ScrollTo(long x, long y) {
    x = std::clamp(x, 0L, std::max(0L, XRange));
    y = std::clamp(y, 0L, std::max(0L, YRange));
    if (x == XPos && y == YPos) return;
    // The shift needs the old position, so it comes before the assignments: going from 10 to 12 at
    // 8 pixels per unit moves the contents by -16.
    if (Window && Window->HWindow)
        ScrollWindowEx(Window->HWindow, int((XPos - x) * XUnit), int((YPos - y) * YUnit), nullptr, nullptr,
                       nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    XPos = x;
    YPos = y;
    EndView();
}

void TScroller::AutoScroll() {}

bool TScroller::IsAutoMode() { return AutoMode; }

} // namespace plat
