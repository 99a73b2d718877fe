#pragma once
// The scroller of a window: positions, ranges, line and page steps of the
// window's two scroll bars, in units of XUnit and YUnit pixels. A range
// beyond the bars' 16-bit positions is shown through a divisor: the bar's
// position is the scroll position divided by it. The window calls HScroll and
// VScroll for its bar messages, SetPageSize when it is resized, and
// BeginView and EndView around painting.
#include "platform/owl/window.h"

namespace plat {

class TScroller {
public:
    TScroller(TWindow* window, int xUnit, int yUnit, long xRange, long yRange);
    virtual ~TScroller();
    TScroller(const TScroller&) = delete;
    TScroller& operator=(const TScroller&) = delete;

    virtual void SetUnits(int xUnit, int yUnit);
    virtual void SetPageSize();
    virtual void SetSBarRange();
    virtual void SetRange(long xRange, long yRange);
    virtual void SetTotalRangeOfUnits(long xTotal, long yTotal);
    virtual void BeginView(TDC& dc, TRect& rect);
    virtual void EndView();
    virtual void VScroll(unsigned code, int thumb);
    virtual void HScroll(unsigned code, int thumb);
    virtual void ScrollTo(long x, long y);
    virtual void AutoScroll();
    virtual bool IsAutoMode();

    void ScrollBy(long dx, long dy) { ScrollTo(XPos + dx, YPos + dy); }

    TWindow* Window;
    long XPos = 0, YPos = 0;   // scroll positions
    long XRange, YRange;       // the largest positions (in bar units before the divisor)
    int XUnit, YUnit;          // pixels per position
    long XLine = 1, YLine = 1; // line steps
    long XPage = 1, YPage = 1; // page steps
    long XDivisor = 1, YDivisor = 1;
    bool AutoMode = true;  // scroll while the mouse is dragged outside
    bool TrackMode = true; // scroll while the thumb is dragged
    bool AutoOrg = true;   // shift the painting origin by the position
    bool HasHSBar = true, HasVSBar = true;
};

} // namespace plat
