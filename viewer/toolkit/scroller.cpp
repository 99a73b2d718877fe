// The scroller of the document client window.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/sysparams.h"
#include "viewer/toolkit/toolkit.h"

using namespace plat;

namespace {

// Rounded to the nearest integer, halves away from zero. Extents of a picture
// zoomed far in leave the 32-bit range of window coordinates: they saturate,
// and NaN counts as 0.
long Nearest(double v) {
    if (std::isnan(v)) return 0;
    return long(std::clamp(std::round(v), -2147483647.0, 2147483647.0));
}

// Rounds up, so 801 over 800 gives 2. The divisor must not be 0; SetPageSize tests for that before
// calling.
long CeilDiv(long a, long b) { return long(std::ceil(double(a) / double(b))); }

// Within [0, high]; 0 when high is negative (no range yet).
long Within(long v, long high) { return std::max(0L, std::min(v, high)); }

// The process-wide toggle of the rounding of odd shifts: the first shift
// rounds toward zero, the next away from it.
bool g_roundAway = false;

const float kEpsilon = 1.0f / 8388608.0f; // 2^-23

} // namespace

ItScroller::ItScroller(ItChildClient* client, bool picture, bool centre, iteVisible horz, iteVisible vert,
                       bool autoMode, unsigned char percent)
    : TScroller(client, 1, 1, 0, 0), centreVertically(centre), horzMode(horz), vertMode(vert), unbounded(1),
      pictureMode(picture), alignLeft(0), idle(1), resizePending(0), rangeDepth(0),
      autoScrollPercent(percent), client_(client) {
    // No computed overflow is negative, so -1 makes the first setRange see a change and set up the
    // bars even when the picture fits.
    XRange = YRange = -1;
    // The scroller does not shift the drawing origin: the client moves its own picture when Shift
    // notifies it.
    AutoOrg = false;
    AutoMode = autoMode;
    // The style is set for a window still to be created, and below for one that already exists.
    client->Attr.Style |= WS_HSCROLL | WS_VSCROLL;
    if (client->HWindow) client->SetStyle(client->GetStyle() | WS_HSCROLL | WS_VSCROLL);
}

ItScroller::~ItScroller() = default;

// This and the next two overrides are empty, so outside calls cannot disturb the ranges, which
// setRange derives from the picture.
void ItScroller::SetUnits(int, int) {}

void ItScroller::SetSBarRange() {}

void ItScroller::SetRange(long, long) {}

void ItScroller::BeginView(TDC&, TRect&) {}

void ItScroller::EndView() {
    HWND h = client_->HWindow;
    if (!h) return;
    // Bars hold positions divided by the divisor, so the comparison multiplies back. A position
    // that is no multiple of it merely sets the same thumb again.
    if (long(GetScrollPos(h, SB_HORZ)) * XDivisor != XPos)
        plat::SetScrollPos(h, SB_HORZ, int(XPos / XDivisor), true);
    if (long(GetScrollPos(h, SB_VERT)) * YDivisor != YPos)
        plat::SetScrollPos(h, SB_VERT, int(YPos / YDivisor), true);
}

// ---- Steps and ranges ------------------------------------------------------------------------

void ItScroller::SetPageSize() {
    const FRect& c = client_->combined_;
    TRect client = client_->GetClientRect();
    auto axis = [](long range, long divisor, double extent, long window, long& line, long& page) {
        if (range == 0) {
            line = page = 0;
            return;
        }
        long w = Nearest(extent);
        // A window of zero size gives n = 0, and the page is then the whole distance instead of a
        // division by zero.
        long n = window ? CeilDiv(w, window) : 0;
        long total = range * divisor;
        page = n ? CeilDiv(total, n) : total;
        line = std::max(1L, CeilDiv(page, 5));
    };
    axis(XRange, XDivisor, double(c.right) - c.left, client.Width(), XLine, XPage);
    axis(YRange, YDivisor, double(c.bottom) - c.top, std::labs(client.Height()), YLine, YPage);
    // The thumbs are as long as the share of the picture the window shows.
    if (HWND h = client_->HWindow) {
        // Thumb lengths are in bar units like the positions, hence the divisor, and are held to
        // the same 0x7FFF limit as the bar maximum.
        SetScrollPage(h, SB_HORZ, int(std::min(client.Width() / std::max(XDivisor, 1L), 0x7FFFL)), true);
        SetScrollPage(h, SB_VERT, int(std::min(std::labs(client.Height()) / std::max(YDivisor, 1L), 0x7FFFL)),
                      true);
    }
}

// The overflow is the number of pixels by which the extent exceeds the window, never negative:
// 1200 in a window of 800 gives 400. pictureMode measures the bare picture, otherwise the widened
// extent counts.
void ItScroller::calcRange(Size_<long>& overflow) {
    const FRect& r = pictureMode ? client_->picture_ : client_->combined_;
    TRect client = client_->GetClientRect();
    overflow.cx = std::max(0L, Nearest(double(r.right) - r.left - client.Width()));
    overflow.cy = std::max(0L, Nearest(std::fabs(double(r.bottom) - r.top) - std::abs(client.Height())));
}

void ItScroller::setRange() {
    ++rangeDepth;
    // Changing the bars can change the client area and lead back here. The depth counter stops
    // that: four nested levels do the work, deeper ones return at once.
    if (rangeDepth < 5) {
        Size_<long> overflow;
        calcRange(overflow);
        if (overflow.cx != XRange || overflow.cy != YRange) {
            long x = overflow.cx, y = overflow.cy;
            if (horzMode == iteSmart)
                SmartRange(x, y);
            else
                NonSmartRange(x, y);
            UpdateScroll(x, y);
            UpdateThumbs();
        }
    }
    --rangeDepth;
    // Only the outermost call computes the steps, when the ranges have settled.
    if (rangeDepth == 0) SetPageSize();
}

// On entry x and y are overflows in pixels; on return they are bar maxima for UpdateScroll, where
// -1 leaves the bar alone.
void ItScroller::NonSmartRange(long& x, long& y) {
    HWND h = client_->HWindow;
    auto axis = [h](long& v, unsigned mode, int bar, long& range, long& divisor) {
        long overflow = v;
        if (overflow <= 0) {
            range = 0;
            divisor = 1;
            if (mode == iteShown) {
                if (h) EnableScrollBar(h, UINT(bar), ESB_DISABLE_BOTH);
                // A bar with an empty range would disappear, so a shown but unneeded bar gets the
                // range 0 to 1 and is disabled.
                v = 1;
            } else {
                v = -1;
            }
            return;
        }
        // Keeps the bar maximum within 15 bits. An overflow of 100000 gives d = 4 and a maximum of
        // 25000; up to 32767 the divisor is 1.
        long d = (overflow >> 15) + 1;
        if (mode == iteShown) {
            if (range == 0 && h) EnableScrollBar(h, UINT(bar), ESB_ENABLE_BOTH);
            long maximum = overflow / d;
            int low = 0, high = 0;
            if (h) GetScrollRange(h, bar, &low, &high);
            // An unchanged maximum is reported as -1, which spares the bar a needless redraw.
            v = maximum == high ? -1 : maximum;
        } else {
            // The bar is not shown and stays untouched, but the range is still kept for scrolling
            // by other means.
            v = -1;
        }
        range = overflow;
        divisor = d;
    };
    axis(x, horzMode, SB_HORZ, XRange, XDivisor);
    axis(y, vertMode, SB_VERT, YRange, YDivisor);
}

// Shows bars only where they are needed, although each bar takes room from the other axis. Both
// axes are therefore classed first, and the ranges computed from the result.
void ItScroller::SmartRange(long& x, long& y) {
    HWND h = client_->HWindow;
    long cxV = GetSystemMetrics(SM_CXVSCROLL), cyH = GetSystemMetrics(SM_CYHSCROLL);
    // Now is the room a bar takes at present, Missing the room it would take if it appeared. They
    // are read here because the steps below change XRange and YRange.
    long vNow = YRange != 0 ? cxV : 0, vMissing = YRange == 0 ? cxV : 0;
    long hNow = XRange != 0 ? cyH : 0, hMissing = XRange == 0 ? cyH : 0;
    // 0 means that the axis fits, 2 that it needs a bar, and 1 that it overflows by no more than
    // the other bar occupies, so it would fit without that bar.
    int nx = (x == 0 || x <= -vMissing) ? 0 : (x <= vNow ? 1 : 2);
    int ny = (y == 0 || y <= -hMissing) ? 0 : (y <= hNow ? 1 : 2);
    // Two axes of class 1 overflow only because of each other's bars, so both bars go: with bars
    // 17 wide, overflows of 10 and 12 end as 0 and 0. Otherwise class 1 follows the other axis.
    if (nx == 1) nx = ny == 1 ? 0 : ny;

    // One axis: the bar maximum, -1 to leave the bar alone, 0 to hide it.
    auto axis = [](long v, long& range, long& divisor, long line) -> long {
        v = std::max(v, 0L);
        long d = (v >> 15) + 1;
        v /= d;
        // A change smaller than 3 units, or than the line step if that is less, leaves range and
        // bar as they are. With a line step of 0 the test never holds and the range is updated.
        if (std::labs(v - range) < std::min(line, 3L)) return -1;
        divisor = d;
        range = v;
        return v;
    };
    auto none = [h](int bar, long& range, long& divisor, long& page) -> long {
        page = 0;
        range = 0;
        divisor = 1;
        int low = 0, high = 0;
        if (h) GetScrollRange(h, bar, &low, &high);
        // A maximum of 0 means that the bar is already hidden, so nothing is left to do.
        return high == 0 ? -1 : 0;
    };

    if (nx == 2)
        x = axis(x + (ny == 2 ? vMissing : -vNow), XRange, XDivisor, XLine);
    else
        x = none(SB_HORZ, XRange, XDivisor, XPage);
    if (ny == 1) ny = nx;
    // A horizontal bar about to appear costs height, one about to go gives it back: an overflow of
    // 200 with a new bar 17 high becomes 217.
    if (ny == 2)
        y = axis(y + (nx == 2 ? hMissing : -hNow), YRange, YDivisor, YLine);
    else
        y = none(SB_VERT, YRange, YDivisor, YPage);
}

void ItScroller::UpdateScroll(long hMax, long vMax) {
    if (hMax == -1 && vMax == -1) return;
    HWND h = client_->HWindow;
    // idle is 0 while the bars change. If resizePending is set by the end, one WM_SIZE with the
    // settled client size follows.
    idle = 0;
    SetPageSize();
    if (h && hMax != -1) SetScrollRange(h, SB_HORZ, 0, int(std::min(hMax, 0x7FFFL)), true);
    if (h && vMax != -1) SetScrollRange(h, SB_VERT, 0, int(std::min(vMax, 0x7FFFL)), true);
    idle = 1;
    if (resizePending) {
        // Cleared before sending, so a nested call does not send the message again. pictureMode is
        // put back because the handler may change it.
        resizePending = 0;
        bool saved = pictureMode;
        TRect client = client_->GetClientRect();
        client_->SendMessage(WM_SIZE, 0, MAKELPARAM(client.Width(), client.Height()));
        pictureMode = saved;
    }
}

// ---- Positions -------------------------------------------------------------------------------

void ItScroller::SetScrollPos(unsigned int bar, long pos, bool redraw) {
    long& position = bar == 0 ? XPos : YPos;
    long range = bar == 0 ? XRange * XDivisor : YRange * YDivisor;
    long divisor = bar == 0 ? XDivisor : YDivisor;
    position = Within(pos, range);
    if (client_->HWindow)
        plat::SetScrollPos(client_->HWindow, bar == 0 ? SB_HORZ : SB_VERT, int(position / divisor), redraw);
}

// Positions are derived from where the extent lies: a left edge at -120 means a position of 120.
// That is why this runs after the picture has moved.
void ItScroller::UpdateThumbs() {
    SetScrollPos(0, -Nearest(client_->combined_.left), true);
    SetScrollPos(1, -Nearest(client_->combined_.top), true);
}

void ItScroller::ScrollTo(long x, long y) {
    // Bounded scrolling stops at the ends of the range; otherwise a target past the far end makes
    // Shift widen the extent.
    if (!unbounded) {
        x = Within(x, XRange * XDivisor);
        y = Within(y, YRange * YDivisor);
    }
    if (x == XPos && y == YPos) return;
    bool beyond = x > XRange * XDivisor || y > YRange * YDivisor;
    // XPos and YPos are not assigned here. The picture shifts by old minus new, 100 to 130 giving
    // -30, and UpdateThumbs then reads the positions off the moved extent.
    if (Shift(Size_<long>(XPos - x, YPos - y), false, beyond)) UpdateThumbs();
}

// Moves the picture by offset and returns whether it moved at all, which after rounding may be
// false. noScroll leaves the window's pixels alone and the offset exact; beyond widens the extent
// and the ranges afterwards.
bool ItScroller::Shift(const Size_<long>& offset, bool noScroll, bool beyond) {
    if (offset.cx == 0 && offset.cy == 0) return false;
    Size_<long> d = offset;
    bool sent = false;
    LRESULT saved = 0;
    HWND h = client_->HWindow;
    if (!noScroll) {
        TRect client = client_->GetClientRect();
        // A shift of a full window or more leaves no pixels worth keeping, so everything is
        // repainted instead.
        if (std::labs(d.cx) < client.Width() && std::labs(d.cy) < client.Height()) {
            // Shifts are made even: -7 becomes -6 or -8 depending on the toggle. Alternating the
            // direction keeps a run of odd shifts, as in a drag, from drifting one way.
            long rx = d.cx % 2, ry = d.cy % 2;
            d.cx = g_roundAway ? d.cx + rx : d.cx - rx;
            d.cy = g_roundAway ? d.cy + ry : d.cy - ry;
            g_roundAway = !g_roundAway;
            if (d.cx || d.cy) {
                saved = client_->SendMessage(WM_IT_SCROLLER_BEGIN, 0, 0);
                sent = true;
                if (h)
                    ScrollWindowEx(h, int(d.cx), int(d.cy), nullptr, nullptr, nullptr, nullptr,
                                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
            }
        } else {
            client_->Invalidate(true);
        }
    }
    // Passes the rounded shift, not the requested one, so the picture stays in step with the
    // pixels already scrolled.
    static_cast<ItTools*>(client_)->ScrollNotification(d); // the derived window moves its picture
    // Has to follow the notification, so that the extent is widened around the picture's new
    // place.
    if (beyond) {
        client_->CombinePictureWithWindowAndCursorPos();
        setRange();
    }
    // Closes the notice sent before the scroll; when nothing was scrolled there was none to close.
    if (sent) client_->SendMessage(WM_IT_SCROLLER_END, 0, saved);
    return d.cx || d.cy;
}

// Turns a bar command into a target in pixels. Limits are left to ScrollTo, so a line or page step
// past the end is cut only when unbounded is 0.
void ItScroller::ScrollBar(unsigned code, int thumb, bool horizontal) {
    long& pos = horizontal ? XPos : YPos;
    long line = horizontal ? XLine : YLine, page = horizontal ? XPage : YPage;
    long end = horizontal ? XRange * XDivisor : YRange * YDivisor;
    long divisor = horizontal ? XDivisor : YDivisor;
    long target;
    switch (code) {
    case SB_LINEUP: target = pos - line; break;
    case SB_LINEDOWN: target = pos + line; break;
    case SB_PAGEUP: target = pos - page; break;
    case SB_PAGEDOWN: target = pos + page; break;
    case SB_THUMBTRACK:
        // Without TrackMode the picture waits until the thumb is released, which arrives as
        // SB_THUMBPOSITION.
        if (!TrackMode) return;
        [[fallthrough]];
    case SB_THUMBPOSITION: target = long(thumb) * divisor; break;
    case SB_TOP:
    case SB_BOTTOM:
        // Back to the picture itself: extent added beyond it is dropped.
        client_->SetPicture(client_->picture_);
        end = horizontal ? XRange * XDivisor : YRange * YDivisor;
        target = code == SB_TOP ? 0 : end;
        break;
    default: return;
    }
    if (horizontal)
        ScrollTo(target, YPos);
    else
        ScrollTo(XPos, target);
}

void ItScroller::HScroll(unsigned int code, int thumb) { ScrollBar(code, thumb, true); }

void ItScroller::VScroll(unsigned int code, int thumb) { ScrollBar(code, thumb, false); }

void ItScroller::AutoScroll() {
    if (!AutoMode || !client_->HWindow) return;
    TPoint p;
    GetCursorPos(&p);
    client_->ScreenToClient(p);
    TRect client = client_->GetClientRect();
    // The step is a percentage of the window: 10 percent of 800 is 80 pixels. It applies only on
    // an axis where the cursor is outside the client area.
    long stepX = long(client.Width()) * autoScrollPercent / 100;
    long stepY = long(client.Height()) * autoScrollPercent / 100;
    long dx = p.x < 0 ? -stepX : (p.x > client.right ? stepX : 0);
    long dy = p.y < 0 ? -stepY : (p.y > client.bottom ? stepY : 0);
    if (!dx && !dy) return;
    bool saved = unbounded;
    // Bounded for this one scroll, so a cursor resting outside the window cannot push the picture
    // past its range.
    unbounded = 0;
    ScrollTo(XPos + dx, YPos + dy);
    unbounded = saved;
    setRange();
}

// ---- Scale and alignment ---------------------------------------------------------------------

void ItScroller::JustScaleChanged(double factor, const Point_<long>* fixed, iteTo to) {
    // Recomputing the range can send WM_SIZE, whose handler may change pictureMode, so the mode is
    // kept across the call.
    bool saved = pictureMode;
    setRange();
    pictureMode = saved;
    TRect client = client_->GetClientRect();
    Point_<long> centre((client.left + client.right) / 2, (client.top + client.bottom) / 2);
    // The point to hold is the caller's, else the middle of the window, or the window's origin for
    // iteToOrigin. With iteToCentre, o also carries that point to the middle.
    Point_<long> p = fixed ? *fixed : (to != iteToOrigin ? centre : Point_<long>(0, 0));
    Point_<long> o = to == iteToCentre ? Point_<long>(centre.x - p.x, centre.y - p.y) : Point_<long>(0, 0);
    // Scaling moves p to p times factor, and the shift undoes that: p.x = 200 with factor 1.5
    // lands at 300, so d.cx is -100. With iteToCentre and a middle of 400 it is 100, which puts
    // the point at 400.
    Size_<long> d(o.x + p.x - Nearest(double(p.x) * factor), o.y + p.y - Nearest(double(p.y) * factor));
    // The fixed point stays along an axis the picture still covers; only a
    // picture smaller than the window is aligned in it.
    if (pictureMode) d = GetAlignShift(d, true);
    // Without scrolling the shift is not rounded to even values, so the fixed point stays exact.
    Shift(d, true, false);
    UpdateThumbs();
    SetPageSize();
}

// Returns the shift s corrected so that the picture, once moved by it, is aligned in the window.
// keepLarger leaves an axis alone where the picture covers the window.
Size_<long> ItScroller::GetAlignShift(const Size_<long>& s, bool keepLarger) {
    FRect base = pictureMode ? client_->picture_ : client_->combined_;
    double l = double(base.left) + s.cx, r = double(base.right) + s.cx;
    double t = double(base.top) + s.cy, b = double(base.bottom) + s.cy;
    TRect w = client_->GetClientRect();
    double ax, ay;
    // Kept, a picture as large as the window counts as large.
    auto small = [keepLarger](double extent, double room) {
        return keepLarger ? extent < room : extent <= room;
    };
    if (small(r - l, w.Width())) {
        // Centring example: a picture from 100 to 300 in a window from 0 to 800 gives 200 and ends
        // at 300 to 500.
        ax = alignLeft ? w.left - l : (w.left + w.right - (l + r)) * 0.5;
    } else if (keepLarger) {
        ax = 0;
    } else {
        // A larger picture must leave no gap: a left edge at 50 inside the window is pulled back
        // by 50, and only if there is none is a gap on the right closed.
        ax = std::min(0.0, w.left - l);
        if (ax == 0) ax = std::max(0.0, w.right - r);
    }
    if (small(std::fabs(b - t), w.Height())) {
        ay = centreVertically ? (w.top + w.bottom - (t + b)) * 0.5 : w.top - t;
    } else if (keepLarger) {
        ay = 0;
    } else {
        ay = std::min(0.0, w.top - t);
        if (ay == 0) ay = std::max(0.0, w.bottom - b);
    }
    Size_<long> result = s;
    // Corrections of at most one pixel on both axes are ignored, so rounding does not nudge the
    // picture. Once either axis exceeds that, both are applied.
    if (ax < -1 || ax > 1 || ay < -1 || ay > 1) {
        result.cx += Nearest(ax);
        result.cy += Nearest(ay);
    }
    return result;
}

void ItScroller::ScrollToVisiblePosition(Point_<long>& p, Size_<long>& h) {
    const FRect& c = client_->combined_;
    float tl = std::max(float(p.x - h.cx), c.left), tt = std::max(float(p.y - h.cy), c.top);
    float tr = std::min(float(p.x + h.cx), c.right), tb = std::min(float(p.y + h.cy), c.bottom);
    auto zero = [](float v) { return std::fabs(v) < kEpsilon; };
    // A target with all four edges at zero shows nothing, so there is nothing to scroll to.
    if (zero(tl) && zero(tt) && zero(tr) && zero(tb)) return;
    FRect w = client_->ClientF();
    tl = std::min(tl, w.left);
    tt = std::min(tt, w.top);
    tr = std::max(tr, w.right);
    tb = std::max(tb, w.bottom);
    // The target has been united with the window; if that left the window's rectangle unchanged,
    // the target is already visible.
    if (zero(tl - w.left) && zero(tt - w.top) && zero(tr - w.right) && zero(tb - w.bottom)) return;
    // Left and top come first; right and bottom count only on an axis that needs no shift there.
    // In a window from 0 to 800 a target from 900 to 1000 gives 0, then 800 - 1000 = -200, which
    // brings its right edge to the window's.
    Size_<long> d(long(w.left) - Nearest(tl), long(w.top) - Nearest(tt));
    if (d.cx == 0) d.cx = long(w.right) - Nearest(tr);
    if (d.cy == 0) d.cy = long(w.bottom) - Nearest(tb);
    if (Shift(d, false, true)) UpdateThumbs();
}

// ---- Bar visibility --------------------------------------------------------------------------

void ItScroller::SetVisible(iteVisible h, iteVisible v) {
    HWND hwnd = client_->HWindow;
    auto show = [hwnd](int bar, bool on) {
        if (hwnd) ShowScrollBar(hwnd, bar, on);
    };
    auto empty = [hwnd](int bar) {
        if (hwnd) SetScrollRange(hwnd, bar, 0, 0, true);
    };
    // Smart mode covers both axes at once, since each bar's need depends on the other, so asking
    // for it on one sets both.
    if (h == iteSmart || v == iteSmart) {
        if (horzMode == iteSmart) return;
        unsigned prevH = horzMode, prevV = vertMode;
        horzMode = vertMode = iteSmart;
        if (hwnd) EnableScrollBar(hwnd, SB_BOTH, ESB_ENABLE_BOTH);
        // Hidden bars reappear only where there is a range; an axis without one gets the empty
        // range 0 to 0, which keeps its bar away.
        if (prevH == iteHidden && prevV == iteHidden) {
            if (XRange && YRange) {
                show(SB_BOTH, true);
            } else if (XRange) {
                empty(SB_VERT);
                show(SB_HORZ, true);
            } else if (YRange) {
                empty(SB_HORZ);
                show(SB_VERT, true);
            } else {
                empty(SB_HORZ);
                empty(SB_VERT);
            }
        } else {
            if (prevH == iteHidden) XRange ? show(SB_HORZ, true) : empty(SB_HORZ);
            if (prevV == iteHidden) YRange ? show(SB_VERT, true) : empty(SB_VERT);
        }
        return;
    }
    unsigned prevH = horzMode, prevV = vertMode;
    // A mode of 0 or the present one means no change on that axis.
    unsigned nh = (h && unsigned(h) != horzMode) ? unsigned(h) : 0;
    unsigned nv = (v && unsigned(v) != vertMode) ? unsigned(v) : 0;
    if (!nh && !nv) return;
    if (nh) horzMode = nh;
    if (nv) vertMode = nv;
    // On leaving smart mode with a new mode for one axis only, the other takes the same mode.
    // setRange looks at horzMode alone, so a single smart axis must not remain.
    if (horzMode == iteSmart) horzMode = vertMode;
    if (vertMode == iteSmart) vertMode = horzMode;
    bool hChanged = horzMode != prevH, vChanged = vertMode != prevV;
    // When both bars change to the same mode, one call switches them together.
    if (hChanged && vChanged && horzMode == vertMode) {
        show(SB_BOTH, horzMode == iteShown);
        return;
    }
    if (hChanged) show(SB_HORZ, horzMode == iteShown);
    if (vChanged) show(SB_VERT, vertMode == iteShown);
}
