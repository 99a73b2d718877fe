/*
 * Wraps a platform device context for drawing, object selection, mapping and coordinate
 * conversion, mostly by forwarding to the platform with dc_. Once a constructor has a context,
 * Init records its background mode and resets the tracked state; the destructor releases, deletes
 * or restores according to autoDelete_ and window_. MoveTo and LineTo keep the current point in
 * long coordinates and, where isNT is false, clip lines to the limits in SyVars. Conversions of
 * TPoint, TSize and TRect go straight to the platform, while the template types use an offset and
 * a factor sampled from it.
 */
#include "gui/gdc.h"

#include <cmath>
#include <cstring>

#include "gui/syvars.h"
#include "platform/kernel/files.h"
#include "system/sys_helpers.h"

using namespace plat;

// Set from the platform family when the library loads.
bool GDC::isNT = plat::IsWindowsNT();

namespace {

// Half away from zero, as every double that becomes a device coordinate
// (kept inside the range of long, whatever the inputs).
long Round(double v) {
    // Stopping at 4.6e18 keeps the cast within a 64-bit long and leaves room to add an offset of
    // the same size: two such values sum to 9.2e18, just below 2^63. Truncating after the shift by
    // a half turns 2.5 into 3 and -2.5 into -3.
    constexpr double kLimit = 4.6e18;
    double r = std::trunc(v > 0 ? v + 0.5 : v - 0.5);
    return r >= kLimit ? long(kLimit) : r <= -kLimit ? long(-kLimit) : long(r);
}

// The mapping of a device context is kept by the platform in its own POINT
// and SIZE forms; these carry one mapping value between that form (Raw) and
// the class library's TPoint / TSize (Value).

// Sets a mapping value through `set` and, when it succeeds and `previous` is
// given, hands back the value it replaced.
template <class Raw, class Value>
bool SetMapping(HDC dc, bool (*set)(HDC, int, int, Raw*), int a, int b, Value* previous) {
    Raw old{};
    bool ok = set(dc, a, b, &old);
    // On failure `previous` keeps what the caller had in it, because no value was replaced.
    if (ok && previous) *previous = old;
    return ok;
}

// Reads a mapping value through `get` (zero when the query fails).
template <class Raw, class Value>
bool GetMapping(HDC dc, bool (*get)(HDC, Raw*), Value& value) {
    Raw raw{};
    bool ok = get(dc, &raw);
    value = raw;
    return ok;
}

// Value stands first so that a caller names only the result type, as in GetMapping<TPoint>, and
// Raw follows from the getter. Success is not reported; a failed query gives zeros.
template <class Value, class Raw>
Value GetMapping(HDC dc, bool (*get)(HDC, Raw*)) {
    Value value;
    GetMapping(dc, get, value);
    return value;
}

} // namespace

// ---- Construction ------------------------------------------------------------------

GDC::GDC(HWND window, int autoDelete)
    : dc_(plat::GetDC(window)), autoDelete_(autoDelete == AutoDelete), window_(window) {
    Init();
}

GDC::GDC(HDC dc, int autoDelete) : dc_(dc), autoDelete_(autoDelete == AutoDelete) { Init(); }

GDC::GDC(const plat::DRAWITEMSTRUCT& item, int autoDelete)
    : dc_(item.hDC), autoDelete_(autoDelete == AutoDelete) {
    Init();
}

// Leaves the context to the derived kinds, which set dc_ and autoDelete_ in their own constructors
// and then call Init.
GDC::GDC() = default;

// An owned context is released to window_ if that is set and deleted otherwise. A borrowed one
// stays alive and gets its saved background mode back. A derived class that ends the context
// itself clears dc_ first, and then neither branch runs.
GDC::~GDC() {
    if (autoDelete_ && dc_) {
        if (window_)
            plat::ReleaseDC(window_, dc_);
        else
            plat::DeleteDC(dc_);
        autoDelete_ = false;
    } else if (dc_) {
        Restore();
    }
    dc_ = nullptr;
}

// dc_ must be set before this runs, since Save reads from it. Save comes before SetDefMode so that
// Restore brings back the mode the context arrived with, not the default one. The window origin
// starts at (0, 0) without a query, so windowOrg_ reflects only what is set through this object.
void GDC::Init() {
    out_ = {};
    curX_ = curY_ = 0;
    initialBrush_ = nullptr;
    initialPen_ = nullptr;
    initialFont_ = nullptr;
    windowOrg_ = {};
    Save();
    SetDefMode();
}

// There is room for one mode only, so a second call replaces what Restore will put back.
void GDC::Save() { savedBkMode_ = plat::GetBkMode(dc_); }

void GDC::Restore() { plat::SetBkMode(dc_, savedBkMode_); }

void GDC::SetDefMode() { SetDefaultMode(dc_); }

// ---- Hooks for derived output devices -----------------------------------------------

void GDC::StartLayer(unsigned short) {}
void GDC::StartBlock(unsigned short, unsigned short, unsigned short, unsigned short) {}
void GDC::EndBlock() {}

// ---- Lines ------------------------------------------------------------------------------

GDC::OutCodes GDC::Classify(long x, long y) {
    // The comparisons are strict, so a point on a limit counts as inside. With limits of -100 and
    // 100, (100, 250) sets only below, and (-101, -101) sets left and above.
    OutCodes c;
    c.right = x > SyVars::maxClipInt;
    c.left = x < SyVars::minClipInt;
    c.below = y > SyVars::maxClipInt;
    c.above = y < SyVars::minClipInt;
    return c;
}

bool GDC::MoveTo(long x, long y) {
    // The point is recorded even when the platform position does not move, because LineTo and the
    // clipping start from curX_ and curY_.
    curX_ = x;
    curY_ = y;
    if (isNT) return plat::MoveToEx(dc_, int(x), int(y), nullptr);
    // An empty out_ tells ClippedLineTo that the platform position already stands at the current
    // point; a set bit makes it move to the clipped start first.
    out_ = Classify(x, y);
    if (out_.Any()) return true; // the position moves when a line comes back inside
    return plat::MoveToEx(dc_, int(x), int(y), nullptr);
}

bool GDC::LineTo(long x, long y) {
    // A line of no length draws nothing and still succeeds.
    if (x == curX_ && y == curY_) return true;
    if (isNT) {
        plat::LineTo(dc_, int(x), int(y));
        curX_ = x;
        curY_ = y;
        return true;
    }
    // The clipping reads the start from curX_, curY_ and out_, so these may take the new end only
    // afterwards.
    ClippedLineTo(x, y);
    out_ = Classify(x, y);
    curX_ = x;
    curY_ = y;
    return true;
}

// Clips the line from the current point to (x, y) to the square of the
// device variables' limits. Intersections are computed in double precision
// from integer differences and rounded half away from zero.
bool GDC::ClippedLineTo(long x, long y) {
    const long max = SyVars::maxClipInt, min = SyVars::minClipInt;
    const long x0 = curX_, y0 = curY_;
    const OutCodes p = out_, q = Classify(x, y);
    const long dx = x - x0, dy = y - y0;
    // Only a coordinate beyond a limit is replaced. A point that is outside in y alone keeps its x
    // here, and pin then corrects it through the computed y.
    auto clampX = [&](long v, const OutCodes& c) { return c.left ? min : c.right ? max : v; };
    auto clampY = [&](long v, const OutCodes& c) { return c.above ? min : c.below ? max : v; };
    // y on the line at a given x, and x at a given y.
    auto yAt = [&](long ex) { return y0 + Round(double(dy) * double(ex - x0) / double(dx)); };
    // The divisions need dx and dy to be non-zero, so vertical and horizontal lines are handled
    // before yAt or xAt is called. For a line from (0, 0) to (50, 400), xAt(100) is 50 * 100 / 400
    // = 12.5, rounded to 13.
    auto xAt = [&](long ey) { return x0 + Round(double(dx) * double(ey - y0) / double(dy)); };
    auto moveTo = [&](long mx, long my) { plat::MoveToEx(dc_, int(mx), int(my), nullptr); };
    auto drawTo = [&](long lx, long ly) { plat::LineTo(dc_, int(lx), int(ly)); };
    // Moves (a, b) onto the line, a held on its limit; when b then lies
    // beyond a limit of its own, the point where the line crosses that limit
    // instead. bAt and aAt give one coordinate on the line from the other.
    auto pin = [&](long& a, long& b, auto bAt, auto aAt) {
        // With limits of -100 and 100, take the line from (0, 80) to (200, 280): a is 100 and b
        // becomes 80 + 200 * 100 / 200 = 180. That is beyond the limit, so b is set to 100 and a
        // to 200 * 20 / 200 = 20, which gives the end (20, 100).
        b = bAt(a);
        if (b >= max) {
            b = max;
            a = aAt(b);
        } else if (b <= min) {
            b = min;
            a = aAt(b);
        }
    };
    auto pinAtX = [&](long& ex, long& ey) { pin(ex, ey, yAt, xAt); };
    auto pinAtY = [&](long& ex, long& ey) { pin(ey, ex, xAt, yAt); };

    // The start lies outside, so the platform position was left behind and has to be moved to the
    // clipped start before anything is drawn.
    if (p.Any()) {
        if ((p.right && q.right) || (p.left && q.left) || (p.below && q.below) || (p.above && q.above))
            return true; // both beyond the same limit: nothing is drawn
        // Equal x means equal left and right codes, and a shared one has already returned, so x
        // needs no clamping. With limits of -100 and 100, the line from (10, -300) to (10, 500) is
        // drawn from y = -100 to y = 100.
        if (dx == 0) {
            moveTo(x0, clampY(y0, p));
            drawTo(x, clampY(y, q));
        } else if (dy == 0) {
            moveTo(clampX(x0, p), y0);
            drawTo(clampX(x, q), y);
        } else if (std::labs(dx) >= std::labs(dy)) {
            // The longer axis leads: x is fixed first and y computed from it, so the slope is at
            // most 1 in size and one unit in x moves y by no more than one unit.
            long ex = clampX(x0, p), ey = 0;
            pinAtX(ex, ey);
            moveTo(ex, ey);
            ex = clampX(x, q);
            ey = yAt(ex);
            if (std::labs(ey) <= max) drawTo(ex, ey);
        } else {
            // Steep lines take the same steps with the axes exchanged: ey is fixed first and pin
            // supplies ex, whose starting 0 is not used.
            long ex = 0, ey = clampY(y0, p);
            pinAtY(ex, ey);
            moveTo(ex, ey);
            ey = clampY(y, q);
            ex = xAt(ey);
            if (std::labs(ex) <= max) drawTo(ex, ey);
        }
        return true;
    }
    // The start is inside, where MoveTo or the previous line left the platform position, so only
    // the end has to be brought back to a limit.
    if (q.Any()) {
        if (dx == 0) {
            drawTo(x, clampY(y, q));
        } else if (dy == 0) {
            drawTo(clampX(x, q), y);
        } else if (std::labs(dx) >= std::labs(dy)) {
            long ex = clampX(x, q), ey = 0;
            pinAtX(ex, ey);
            drawTo(ex, ey);
        } else {
            long ex = 0, ey = clampY(y, q);
            pinAtY(ex, ey);
            drawTo(ex, ey);
        }
        return true;
    }
    drawTo(x, y);
    return true;
}

bool GDC::MoveTo(const Point_<long>& p) { return MoveTo(long(p.x), long(p.y)); }

bool GDC::MoveTo(const Point_<long>& p, Point_<long>& previous) {
    // The earlier point comes from the tracked coordinates, as the platform position can lag
    // behind while the current point is outside the limits.
    previous.x = curX_;
    previous.y = curY_;
    return MoveTo(long(p.x), long(p.y));
}

bool GDC::LineTo(const Point_<long>& p) { return LineTo(long(p.x), long(p.y)); }

// The int and TPoint forms go through the long overloads, so the tracked point and the clipping
// stay in step whichever form a caller uses.
bool GDC::MoveTo(int x, int y) { return MoveTo(long(x), long(y)); }

bool GDC::MoveTo(const TPoint& p) { return MoveTo(long(p.x), long(p.y)); }

bool GDC::MoveTo(const TPoint& p, TPoint& previous) {
    previous = TPoint(int(curX_), int(curY_));
    return MoveTo(long(p.x), long(p.y));
}

bool GDC::LineTo(int x, int y) { return LineTo(long(x), long(y)); }

bool GDC::LineTo(const TPoint& p) { return LineTo(long(p.x), long(p.y)); }

// ---- Objects ---------------------------------------------------------------------------

HGDIOBJ GDC::SelectTracked(HGDIOBJ object, HGDIOBJ& initial) {
    // Selecting returns the displaced object, or null on failure, in which case nothing is
    // recorded. Only the first displaced object is kept: if pen A replaces P and then B replaces
    // A, `initial` stays P while the second call returns A.
    HGDIOBJ displaced = plat::SelectObject(dc_, object);
    if (!displaced) return nullptr;
    if (!initial) initial = displaced;
    return displaced;
}

HPEN GDC::SelectPen(HPEN pen) { return SelectTracked(pen, initialPen_); }

HBRUSH GDC::SelectBrush(HBRUSH brush) { return SelectTracked(brush, initialBrush_); }

HFONT GDC::SelectFont(HFONT font) { return SelectTracked(font, initialFont_); }

int GDC::GetDeviceCaps(int index) const { return plat::GetDeviceCaps(dc_, index); }

COLORREF GDC::SetBkColor(COLORREF color) { return plat::SetBkColor(dc_, color); }

COLORREF GDC::SetTextColor(COLORREF color) { return plat::SetTextColor(dc_, color); }

int GDC::SetMapMode(int mode) { return plat::SetMapMode(dc_, mode); }

// ---- Mapping ---------------------------------------------------------------------------

bool GDC::SetViewportOrg(const TPoint& origin, TPoint* previous) {
    return SetMapping(dc_, plat::SetViewportOrgEx, origin.x, origin.y, previous);
}

bool GDC::SetViewportExt(const TSize& extent, TSize* previous) {
    return SetMapping(dc_, plat::SetViewportExtEx, extent.cx, extent.cy, previous);
}

bool GDC::SetWindowOrg(const TPoint& origin, TPoint* previous) {
    // The previous origin must be handed out before windowOrg_ is overwritten. It comes from the
    // member, whereas the viewport and extent setters take theirs from the platform.
    if (previous) *previous = windowOrg_;
    windowOrg_ = origin;
    return plat::SetWindowOrgEx(dc_, origin.x, origin.y, nullptr);
}

bool GDC::SetWindowExt(const TSize& extent, TSize* previous) {
    return SetMapping(dc_, plat::SetWindowExtEx, extent.cx, extent.cy, previous);
}

bool GDC::SetWindowOrg(int x, int y) {
    windowOrg_ = TPoint(x, y);
    return SetWindowOrg(TPoint(x, y), nullptr);
}

bool GDC::SetViewportOrg(int x, int y) { return SetViewportOrg(TPoint(x, y), nullptr); }

bool GDC::SetViewportExt(int cx, int cy) { return SetViewportExt(TSize(cx, cy), nullptr); }

bool GDC::SetWindowExt(int cx, int cy) { return SetWindowExt(TSize(cx, cy), nullptr); }

bool GDC::GetWindowOrg(TPoint& origin) const {
    // Answers from windowOrg_ without a platform query, hence the constant success.
    origin = windowOrg_;
    return true;
}

TPoint GDC::GetWindowOrg() const { return windowOrg_; }

bool GDC::GetViewportOrg(TPoint& origin) const { return GetMapping(dc_, plat::GetViewportOrgEx, origin); }

TPoint GDC::GetViewportOrg() const { return GetMapping<TPoint>(dc_, plat::GetViewportOrgEx); }

bool GDC::GetViewportExt(TSize& extent) const { return GetMapping(dc_, plat::GetViewportExtEx, extent); }

TSize GDC::GetViewportExt() const { return GetMapping<TSize>(dc_, plat::GetViewportExtEx); }

bool GDC::GetWindowExt(TSize& extent) const { return GetMapping(dc_, plat::GetWindowExtEx, extent); }

TSize GDC::GetWindowExt() const { return GetMapping<TSize>(dc_, plat::GetWindowExtEx); }

// ---- Shapes and text ----------------------------------------------------------------------

bool GDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return plat::Arc(dc_, x1, y1, x2, y2, x3, y3, x4, y4);
}

bool GDC::Arc(const TRect& r, const TPoint& s, const TPoint& e) {
    // The rectangle bounds the full ellipse; s and e give the directions from its centre at which
    // the arc starts and ends, so they need not lie on the curve.
    return plat::Arc(dc_, r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
}

bool GDC::Ellipse(int x1, int y1, int x2, int y2) { return plat::Ellipse(dc_, x1, y1, x2, y2); }

bool GDC::Ellipse(const TPoint& p1, const TPoint& p2) { return plat::Ellipse(dc_, p1.x, p1.y, p2.x, p2.y); }

bool GDC::Ellipse(const TPoint& p, const TSize& s) {
    // The platform wants two corners: position (10, 20) with size (30, 40) gives the second corner
    // (40, 60).
    return plat::Ellipse(dc_, p.x, p.y, p.x + s.cx, p.y + s.cy);
}

bool GDC::Ellipse(const TRect& r) { return plat::Ellipse(dc_, r.left, r.top, r.right, r.bottom); }

bool GDC::Rectangle(int x1, int y1, int x2, int y2) { return plat::Rectangle(dc_, x1, y1, x2, y2); }

bool GDC::Rectangle(const TPoint& p1, const TPoint& p2) {
    return plat::Rectangle(dc_, p1.x, p1.y, p2.x, p2.y);
}

bool GDC::Rectangle(const TPoint& p, const TSize& s) {
    return plat::Rectangle(dc_, p.x, p.y, p.x + s.cx, p.y + s.cy);
}

bool GDC::Rectangle(const TRect& r) { return plat::Rectangle(dc_, r.left, r.top, r.right, r.bottom); }

bool GDC::TextOutA(int x, int y, const char* text, int length) {
    // Null text is refused before strlen could read it. A negative length asks for the whole
    // terminated string; other lengths, 0 included, pass as given.
    if (!text) return false;
    if (length < 0) length = int(std::strlen(text));
    return plat::TextOutA(dc_, x, y, text, length);
}

bool GDC::TextOutA(const TPoint& p, const char* text, int length) { return TextOutA(p.x, p.y, text, length); }

bool GDC::TextOutAt(const char* text, int length, const POINT* origins) {
    // A negative length is not measured here as it is in TextOutA, so the caller supplies the real
    // one.
    return plat::TextOutAtA(dc_, text, length, origins);
}

bool GDC::Polyline(const TPoint* points, int count) { return plat::Polyline(dc_, points, count); }

bool GDC::StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh, const TDib* dib,
                        unsigned usage, std::uint32_t rop) {
    // A missing or unusable bitmap is refused before its bits and header are asked for.
    if (!dib || !dib->IsOK()) return false;
    return plat::StretchDIBits(dc_, x, y, w, h, sx, sy, sw, sh, dib->GetBits(), dib->BitsSize(),
                               dib->GetInfo(), usage, rop) != 0;
}

bool GDC::BitBlt(int x, int y, int w, int h, HDC source, int sx, int sy, std::uint32_t rop) {
    return plat::BitBlt(dc_, x, y, w, h, source, sx, sy, rop);
}

bool GDC::BitBlt(const TRect& dst, HDC source, const TPoint& src, std::uint32_t rop) {
    // The source area takes the size of dst and only its corner is given, so nothing is scaled.
    return plat::BitBlt(dc_, dst.left, dst.top, dst.Width(), dst.Height(), source, src.x, src.y, rop);
}

bool GDC::PatBlt(int x, int y, int w, int h, std::uint32_t rop) { return plat::PatBlt(dc_, x, y, w, h, rop); }

bool GDC::PatBlt(const TRect& r, std::uint32_t rop) {
    return plat::PatBlt(dc_, r.left, r.top, r.Width(), r.Height(), rop);
}

int GDC::SaveDC() { return plat::SaveDC(dc_); }

bool GDC::RestoreDC(int saved) { return plat::RestoreDC(dc_, saved); }

bool GDC::InvertRect(int x1, int y1, int x2, int y2) {
    plat::InvertRect(dc_, RECT{x1, y1, x2, y2});
    return true;
}

bool GDC::InvertRect(const TRect& r) {
    plat::InvertRect(dc_, r);
    return true;
}

bool GDC::FillRect(int x1, int y1, int x2, int y2, HBRUSH brush) {
    return plat::FillRect(dc_, RECT{x1, y1, x2, y2}, brush) != 0;
}

bool GDC::FillRect(const TRect& r, HBRUSH brush) { return plat::FillRect(dc_, r, brush) != 0; }

bool GDC::InvertRgn(HRGN region) { return plat::InvertRgn(dc_, region); }

// ---- Conversions ----------------------------------------------------------------------------

bool GDC::DPtoLP(TPoint& p) const { return plat::DPtoLP(dc_, &p, 1); }
bool GDC::LPtoDP(TPoint& p) const { return plat::LPtoDP(dc_, &p, 1); }

bool GDC::DPtoLP(TSize& s) const {
    POINT p{s.cx, s.cy};
    bool ok = plat::DPtoLP(dc_, &p, 1);
    s = TSize(p.x, p.y);
    return ok;
}

bool GDC::LPtoDP(TSize& s) const {
    POINT p{s.cx, s.cy};
    bool ok = plat::LPtoDP(dc_, &p, 1);
    s = TSize(p.x, p.y);
    return ok;
}

// The rectangle is passed as an array of two points, which relies on left, top, right and bottom
// lying in that order with the layout of two POINTs. The corners are mapped one by one and not
// reordered, so an axis that runs the other way swaps which edge is the greater.
bool GDC::DPtoLP(TRect& r) const { return plat::DPtoLP(dc_, reinterpret_cast<POINT*>(&r), 2); }
bool GDC::LPtoDP(TRect& r) const { return plat::LPtoDP(dc_, reinterpret_cast<POINT*>(&r), 2); }

bool GDC::Sample(bool toLogical, double& ax, double& ay, double& kx, double& ky) const {
    // Two points are enough because each axis is taken as an offset plus a factor. The platform
    // returns whole units, so a span of 1000 gives the factor in steps of 0.001. If 0 maps to 30
    // and 1000 to 530, the offset is 30 and the factor 0.5.
    POINT pts[2] = {{0, 0}, {1000, 1000}};
    bool ok = toLogical ? plat::DPtoLP(dc_, pts, 2) : plat::LPtoDP(dc_, pts, 2);
    // The outputs stay unset on failure, so a caller must not read them then.
    if (!ok) return false;
    ax = pts[0].x;
    ay = pts[0].y;
    kx = (pts[1].x - pts[0].x) * 0.001;
    ky = (pts[1].y - pts[0].y) * 0.001;
    return true;
}

namespace {

// One axis of the sampled mapping: v' = a + v * k. Long values round the
// product; float rectangles and sizes take the factor rounded to float.
struct Axis {
    // With a = 30 and k = 0.5, the long value -7 gives the product -3.5, rounded to -4, hence 26;
    // rounding the sum 26.5 would give 27 instead. Because a comes from whole platform
    // coordinates, its cast to long loses nothing.
    double a, k;
    double operator()(double v) const { return a + v * k; }
    float operator()(float v) const { return float(a + v * double(float(k))); }
    long operator()(long v) const { return long(a) + Round(double(v) * k); }
};

template <class T>
void MapPoint(Point_<T>& p, const Axis& x, const Axis& y) {
    // The cast to T picks the overload of Axis and with it the way the result is rounded.
    p.x = T(x(T(p.x)));
    p.y = T(y(T(p.y)));
}

// Points of float keep the factor in double precision.
template <>
void MapPoint<float>(Point_<float>& p, const Axis& x, const Axis& y) {
    p.x = float(x(double(p.x)));
    p.y = float(y(double(p.y)));
}

template <class R, class T>
void MapRect(R& r, const Axis& x, const Axis& y) {
    // T is given apart from R because a type such as FRect does not name its coordinate type, and
    // T selects the Axis overload. Edges are not reordered: with a negative factor, a left edge
    // that was the smaller becomes the greater.
    r.left = x(T(r.left));
    r.top = y(T(r.top));
    r.right = x(T(r.right));
    r.bottom = y(T(r.bottom));
}

// A size maps as the rectangle (0, 0, cx, cy) and comes back as its extent.
template <class T>
void MapSize(Size_<T>& s, const Axis& x, const Axis& y) {
    // Subtracting the mapped zero removes the offset of the axis, so only the scale counts. With a
    // = 50, k = 2 and cx = 10 this is 70 - 50 = 20.
    s.cx = T(x(T(s.cx)) - x(T(0)));
    s.cy = T(y(T(s.cy)) - y(T(0)));
}

} // namespace

// Defines both directions of the conversion for one type; they differ only in the direction that
// Sample maps. v is untouched when sampling fails. The mapping is sampled anew on each call, so a
// change of mode, origin or extent takes effect at once.
#define Z5_GDC_CONVERT(Type, Apply)                                                                          \
    bool GDC::DPtoLP(Type& v) const {                                                                        \
        double ax, ay, kx, ky;                                                                               \
        if (!Sample(true, ax, ay, kx, ky)) return false;                                                     \
        Apply(v, Axis{ax, kx}, Axis{ay, ky});                                                                \
        return true;                                                                                         \
    }                                                                                                        \
    bool GDC::LPtoDP(Type& v) const {                                                                        \
        double ax, ay, kx, ky;                                                                               \
        if (!Sample(false, ax, ay, kx, ky)) return false;                                                    \
        Apply(v, Axis{ax, kx}, Axis{ay, ky});                                                                \
        return true;                                                                                         \
    }

// Apply has to be a single macro argument. MapRect takes two template arguments, whose comma would
// split it, so the rectangle versions are named through the short-lived macros below.
Z5_GDC_CONVERT(Point_<double>, MapPoint<double>)
Z5_GDC_CONVERT(Point_<float>, MapPoint<float>)
Z5_GDC_CONVERT(Point_<long>, MapPoint<long>)
Z5_GDC_CONVERT(Size_<double>, MapSize<double>)
Z5_GDC_CONVERT(Size_<float>, MapSize<float>)
Z5_GDC_CONVERT(Size_<long>, MapSize<long>)
#define Z5_MAP_RECT_DOUBLE MapRect<Rect_<double>, double>
#define Z5_MAP_RECT_FLOAT MapRect<FRect, float>
#define Z5_MAP_RECT_LONG MapRect<Rect_<long>, long>
Z5_GDC_CONVERT(Rect_<double>, Z5_MAP_RECT_DOUBLE)
Z5_GDC_CONVERT(FRect, Z5_MAP_RECT_FLOAT)
Z5_GDC_CONVERT(Rect_<long>, Z5_MAP_RECT_LONG)
#undef Z5_MAP_RECT_DOUBLE
#undef Z5_MAP_RECT_FLOAT
#undef Z5_MAP_RECT_LONG
#undef Z5_GDC_CONVERT

// ---- Forwarded calls -------------------------------------------------------------------------

COLORREF GDC::GetBkColor() const { return plat::GetBkColor(dc_); }
int GDC::GetBkMode() const { return plat::GetBkMode(dc_); }
int GDC::SetBkMode(int mode) { return plat::SetBkMode(dc_, mode); }
int GDC::GetROP2() const { return plat::GetROP2(dc_); }
int GDC::SetROP2(int rop) { return plat::SetROP2(dc_, rop); }
COLORREF GDC::GetTextColor() const { return plat::GetTextColor(dc_); }
int GDC::GetMapMode() const { return plat::GetMapMode(dc_); }
unsigned GDC::GetTextAlign() const { return plat::GetTextAlign(dc_); }
unsigned GDC::SetTextAlign(unsigned align) { return plat::SetTextAlign(dc_, align); }
int GDC::SetStretchBltMode(int mode) { return plat::SetStretchBltMode(dc_, mode); }
HGDIOBJ GDC::GetCurrentObject(int type) const { return plat::GetCurrentObject(dc_, type); }

bool GDC::GetTextMetricsA(TEXTMETRIC& metrics) const { return plat::GetTextMetricsA(dc_, &metrics); }

bool GDC::GetTextExtent(const char* text, int length, TSize& size) const {
    SIZE s;
    // The length goes to the platform as given; a negative one is not replaced by the length of
    // the string as in TextOutA.
    bool ok = plat::GetTextExtentPoint32A(dc_, text, length, &s);
    size = s;
    return ok;
}

TSize GDC::GetTextExtent(const char* text, int length) const {
    TSize s;
    GetTextExtent(text, length, s);
    return s;
}

// Only RGN_ERROR is a failure. An empty clipping region is a valid answer, so the result is then
// true with an empty box.
bool GDC::GetClipBox(TRect& box) const { return plat::GetClipBox(dc_, &box) != RGN_ERROR; }

TRect GDC::GetClipBox() const {
    TRect box;
    GetClipBox(box);
    return box;
}

int GDC::SelectClipRgn(HRGN region) { return plat::SelectClipRgn(dc_, region); }

bool GDC::FrameRgn(HRGN region, HBRUSH brush, const TPoint& frame) {
    // frame.x is the width of the vertical brush strokes and frame.y the height of the horizontal
    // ones.
    return plat::FrameRgn(dc_, region, brush, frame.x, frame.y);
}

bool GDC::FillRgn(HRGN region, HBRUSH brush) { return plat::FillRgn(dc_, region, brush); }

bool GDC::PaintRgn(HRGN region) { return plat::PaintRgn(dc_, region); }

bool GDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return plat::Pie(dc_, x1, y1, x2, y2, x3, y3, x4, y4);
}

bool GDC::Pie(const TRect& r, const TPoint& s, const TPoint& e) {
    // As in Arc, s and e give directions from the centre; the pie also closes the curve with lines
    // to the centre.
    return plat::Pie(dc_, r.left, r.top, r.right, r.bottom, s.x, s.y, e.x, e.y);
}

bool GDC::Polygon(const TPoint* points, int count) { return plat::Polygon(dc_, points, count); }

bool GDC::PolyBezier(const TPoint* points, int count) { return plat::PolyBezier(dc_, points, count); }

COLORREF GDC::SetPixel(int x, int y, COLORREF color) { return plat::SetPixel(dc_, x, y, color); }

COLORREF GDC::SetPixel(const TPoint& p, COLORREF color) { return plat::SetPixel(dc_, p.x, p.y, color); }

bool GDC::FloodFill(const TPoint& p, COLORREF border) { return plat::FloodFill(dc_, p.x, p.y, border); }

bool GDC::DrawFocusRect(const TRect& r) { return plat::DrawFocusRect(dc_, r); }

int GDC::DrawTextA(const char* text, int length, const TRect& r, unsigned short format) {
    // The platform may write to the rectangle, for instance with DT_CALCRECT, so it works on a
    // copy. A computed rectangle therefore does not reach the caller; only the returned value
    // does.
    RECT rect = r;
    return plat::DrawTextA(dc_, text, length, &rect, format);
}

bool GDC::StretchBlt(int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                     std::uint32_t rop) {
    return plat::StretchBlt(dc_, x, y, w, h, source, sx, sy, sw, sh, rop);
}

bool GDC::StretchBlt(const TRect& dst, HDC source, const TRect& src, std::uint32_t rop) {
    // Each rectangle supplies its own width and height, so the image is stretched or shrunk when
    // they differ.
    return plat::StretchBlt(dc_, dst.left, dst.top, dst.Width(), dst.Height(), source, src.left, src.top,
                            src.Width(), src.Height(), rop);
}

// ---- Kinds ------------------------------------------------------------------------------------

PaintGDC::PaintGDC(HWND window) {
    // The base was built by its default constructor, so the members are filled here, and Init
    // comes last because it works on dc_. BeginPaint fills paint_, which must be kept until the
    // destructor hands it to EndPaint.
    window_ = window;
    dc_ = plat::BeginPaint(window, &paint_);
    autoDelete_ = true;
    Init();
}

PaintGDC::~PaintGDC() {
    // EndPaint ends the context; the base must not release it again.
    if (dc_) plat::EndPaint(window_, &paint_);
    dc_ = nullptr;
    autoDelete_ = false;
}

ScreenGDC::ScreenGDC() {
    // A null window stands for the whole screen.
    dc_ = plat::GetDC(nullptr);
    autoDelete_ = true;
    Init();
}

ScreenGDC::~ScreenGDC() {
    // The context came from GetDC and must be released, not deleted. The base destructor would
    // delete a context that has no window_, so the release happens here.
    if (dc_) plat::ReleaseDC(nullptr, dc_);
    // Cleared so that the base destructor, which runs after this one, finds nothing left to end.
    dc_ = nullptr;
    autoDelete_ = false;
}

WindowGDC::WindowGDC(HWND window) {
    // window_ and autoDelete_ together make the base destructor release the context to this
    // window.
    window_ = window;
    dc_ = plat::GetDC(window);
    autoDelete_ = true;
    Init();
}
