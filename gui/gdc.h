#pragma once
// GDC: the drawing context through which all painting goes.
//
// A thin object over one device context. Its drawing operations are virtual so
// an output device can be replaced by a derived class without touching the
// painters. Beyond forwarding to the device layer it
//  - clips lines to the device-coordinate range of the device variables
//    (SyVars::minClipInt .. SyVars::maxClipInt) unless isNT is set, so that
//    coordinates far outside the window never reach a 16-bit device;
//  - converts points, sizes and rectangles of long, float and double between
//    device and logical units keeping their fractions (sampled mapping);
//  - remembers the first pen, brush and font displaced from the context.
// PaintGDC, ScreenGDC and WindowGDC are the usual ways of getting a context.
#include <cstdint>

#include "gui/values/values.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/common_controls.h"
#include "platform/gdi/tgdi.h"
#include "platform/ui/window.h"

class GDC {
public:
    // Last constructor argument: 1 makes the object own (release or delete)
    // the device context, any other value leaves it to the caller.
    enum GDCAutoDel { NoAutoDelete = 0, AutoDelete = 1 };

    // True on the NT family, whose device coordinates are 32-bit: lines are
    // then passed on unclipped. Taken from the platform when the library loads.
    static bool isNT;

    GDC(plat::HWND window, int autoDelete);
    GDC(plat::HDC dc, int autoDelete);
    // The device context of an owner-draw record (its hDC); no window.
    GDC(const plat::DRAWITEMSTRUCT& item, int autoDelete);
    GDC();
    virtual ~GDC();
    GDC(const GDC&) = delete;
    GDC& operator=(const GDC&) = delete;

    plat::HDC GetHDC() const { return dc_; }
    operator plat::HDC() const { return dc_; }
    plat::HWND GetWindow() const { return window_; }

    void Init();
    void Save();
    void Restore();
    void SetDefMode();

    // ---- Virtual operations, in the order of the operation table ----
    virtual void StartLayer(unsigned short layer);
    virtual void StartBlock(unsigned short a, unsigned short b, unsigned short c, unsigned short d);
    virtual void EndBlock();
    virtual bool MoveTo(long x, long y);
    virtual bool MoveTo(const Point_<long>& p);
    virtual bool MoveTo(const Point_<long>& p, Point_<long>& previous);
    virtual bool LineTo(long x, long y);
    virtual bool LineTo(const Point_<long>& p);
    virtual bool MoveTo(int x, int y);
    virtual bool MoveTo(const plat::TPoint& p);
    virtual bool MoveTo(const plat::TPoint& p, plat::TPoint& previous);
    virtual bool LineTo(int x, int y);
    virtual bool LineTo(const plat::TPoint& p);
    virtual plat::HPEN SelectPen(plat::HPEN pen);
    virtual plat::HBRUSH SelectBrush(plat::HBRUSH brush);
    virtual plat::HFONT SelectFont(plat::HFONT font);
    virtual int GetDeviceCaps(int index) const;
    virtual plat::COLORREF SetBkColor(plat::COLORREF color);
    virtual plat::COLORREF SetTextColor(plat::COLORREF color);
    virtual int SetMapMode(int mode);
    virtual bool SetViewportOrg(const plat::TPoint& origin, plat::TPoint* previous = nullptr);
    virtual bool SetViewportExt(const plat::TSize& extent, plat::TSize* previous = nullptr);
    virtual bool SetWindowOrg(const plat::TPoint& origin, plat::TPoint* previous = nullptr);
    virtual bool SetWindowExt(const plat::TSize& extent, plat::TSize* previous = nullptr);
    virtual bool Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    virtual bool Arc(const plat::TRect& r, const plat::TPoint& start, const plat::TPoint& end);
    virtual bool Ellipse(int x1, int y1, int x2, int y2);
    virtual bool Ellipse(const plat::TPoint& p1, const plat::TPoint& p2);
    virtual bool Ellipse(const plat::TPoint& p, const plat::TSize& s);
    virtual bool Ellipse(const plat::TRect& r);
    virtual bool Rectangle(int x1, int y1, int x2, int y2);
    virtual bool Rectangle(const plat::TPoint& p1, const plat::TPoint& p2);
    virtual bool Rectangle(const plat::TPoint& p, const plat::TSize& s);
    virtual bool Rectangle(const plat::TRect& r);
    virtual bool TextOutA(int x, int y, const char* text, int length = -1);
    virtual bool TextOutA(const plat::TPoint& p, const char* text, int length = -1);
    virtual bool Polyline(const plat::TPoint* points, int count);
    virtual bool StretchDIBits(int x, int y, int w, int h, int sx, int sy, int sw, int sh,
                               const plat::TDib* dib, unsigned usage, std::uint32_t rop);
    virtual bool BitBlt(int x, int y, int w, int h, plat::HDC source, int sx, int sy, std::uint32_t rop);
    virtual bool BitBlt(const plat::TRect& dst, plat::HDC source, const plat::TPoint& src, std::uint32_t rop);
    virtual bool PatBlt(int x, int y, int w, int h, std::uint32_t rop);
    virtual bool PatBlt(const plat::TRect& r, std::uint32_t rop);
    virtual int SaveDC();
    virtual bool RestoreDC(int saved = -1);
    virtual bool InvertRect(int x1, int y1, int x2, int y2);
    virtual bool InvertRect(const plat::TRect& r);
    virtual bool FillRect(int x1, int y1, int x2, int y2, plat::HBRUSH brush);
    virtual bool FillRect(const plat::TRect& r, plat::HBRUSH brush);
    virtual bool InvertRgn(plat::HRGN region);
    // The characters of a text, each at its own reference point (under the
    // text alignment), drawn as one run that keeps the text: a PDF reader
    // finds and copies it as written. Declared after the operations of the
    // table, whose slots keep their order.
    virtual bool TextOutAt(const char* text, int length, const plat::POINT* origins);

    // ---- Conversions (DPtoLP: device to logical; LPtoDP: logical to device) ----
    bool DPtoLP(plat::TPoint& p) const;
    bool LPtoDP(plat::TPoint& p) const;
    bool DPtoLP(plat::TSize& s) const; // as a point, origin included
    bool LPtoDP(plat::TSize& s) const;
    bool DPtoLP(plat::TRect& r) const;
    bool LPtoDP(plat::TRect& r) const;
    bool DPtoLP(Point_<double>& p) const;
    bool LPtoDP(Point_<double>& p) const;
    bool DPtoLP(Point_<float>& p) const;
    bool LPtoDP(Point_<float>& p) const;
    bool DPtoLP(Point_<long>& p) const;
    bool LPtoDP(Point_<long>& p) const;
    bool DPtoLP(Size_<double>& s) const;
    bool LPtoDP(Size_<double>& s) const;
    bool DPtoLP(Size_<float>& s) const;
    bool LPtoDP(Size_<float>& s) const;
    bool DPtoLP(Size_<long>& s) const;
    bool LPtoDP(Size_<long>& s) const;
    bool DPtoLP(Rect_<double>& r) const;
    bool LPtoDP(Rect_<double>& r) const;
    bool DPtoLP(FRect& r) const;
    bool LPtoDP(FRect& r) const;
    bool DPtoLP(Rect_<long>& r) const;
    bool LPtoDP(Rect_<long>& r) const;

    // ---- Forwarded calls ----
    bool SetWindowOrg(int x, int y);
    bool SetViewportOrg(int x, int y);
    bool SetViewportExt(int cx, int cy);
    bool SetWindowExt(int cx, int cy);
    bool GetWindowOrg(plat::TPoint& origin) const;
    plat::TPoint GetWindowOrg() const;
    bool GetViewportOrg(plat::TPoint& origin) const;
    plat::TPoint GetViewportOrg() const;
    bool GetViewportExt(plat::TSize& extent) const;
    plat::TSize GetViewportExt() const;
    bool GetWindowExt(plat::TSize& extent) const;
    plat::TSize GetWindowExt() const;
    plat::COLORREF GetBkColor() const;
    int GetBkMode() const;
    int SetBkMode(int mode);
    int GetROP2() const;
    int SetROP2(int rop);
    plat::COLORREF GetTextColor() const;
    int GetMapMode() const;
    unsigned GetTextAlign() const;
    unsigned SetTextAlign(unsigned align);
    int SetStretchBltMode(int mode);
    plat::HGDIOBJ GetCurrentObject(int type) const;
    bool GetTextMetricsA(plat::TEXTMETRIC& metrics) const;
    bool GetTextExtent(const char* text, int length, plat::TSize& size) const;
    plat::TSize GetTextExtent(const char* text, int length) const;
    bool GetClipBox(plat::TRect& box) const;
    plat::TRect GetClipBox() const;
    int SelectClipRgn(plat::HRGN region);
    bool FrameRgn(plat::HRGN region, plat::HBRUSH brush, const plat::TPoint& frame);
    bool FillRgn(plat::HRGN region, plat::HBRUSH brush);
    bool PaintRgn(plat::HRGN region);
    bool Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    bool Pie(const plat::TRect& r, const plat::TPoint& start, const plat::TPoint& end);
    bool Polygon(const plat::TPoint* points, int count);
    // Cubic Bezier pieces from the first point: three points each.
    bool PolyBezier(const plat::TPoint* points, int count);
    plat::COLORREF SetPixel(int x, int y, plat::COLORREF color);
    plat::COLORREF SetPixel(const plat::TPoint& p, plat::COLORREF color);
    bool FloodFill(const plat::TPoint& p, plat::COLORREF border);
    bool DrawFocusRect(const plat::TRect& r);
    int DrawTextA(const char* text, int length, const plat::TRect& r, unsigned short format);
    bool StretchBlt(int x, int y, int w, int h, plat::HDC source, int sx, int sy, int sw, int sh,
                    std::uint32_t rop);
    bool StretchBlt(const plat::TRect& dst, plat::HDC source, const plat::TRect& src, std::uint32_t rop);

    // The first objects displaced by a selection through this object (null until then).
    plat::HPEN InitialPen() const { return initialPen_; }
    plat::HBRUSH InitialBrush() const { return initialBrush_; }
    plat::HFONT InitialFont() const { return initialFont_; }

protected:
    // Out codes of a point against the clip limits.
    struct OutCodes {
        bool right = false, left = false, below = false, above = false;
        bool Any() const { return right || left || below || above; }
    };
    static OutCodes Classify(long x, long y);

    plat::HDC dc_ = nullptr;
    bool autoDelete_ = false;
    plat::HWND window_ = nullptr;
    OutCodes out_;
    long curX_ = 0, curY_ = 0;
    int savedBkMode_ = plat::OPAQUE;
    plat::HBRUSH initialBrush_ = nullptr;
    plat::HPEN initialPen_ = nullptr;
    plat::HFONT initialFont_ = nullptr;
    plat::TPoint windowOrg_;

private:
    plat::HGDIOBJ SelectTracked(plat::HGDIOBJ object, plat::HGDIOBJ& initial);
    bool ClippedLineTo(long x, long y);
    // Device <-> logical through the context at (0, 0) and (1000, 1000):
    // a per axis, and b - a the change over 1000 units.
    bool Sample(bool toLogical, double& ax, double& ay, double& kx, double& ky) const;
};

// A context for painting a window between BeginPaint and EndPaint.
class PaintGDC : public GDC {
public:
    explicit PaintGDC(plat::HWND window);
    ~PaintGDC() override;
    const plat::PAINTSTRUCT& PaintStruct() const { return paint_; }

private:
    plat::PAINTSTRUCT paint_;
};

// A context of the whole screen.
class ScreenGDC : public GDC {
public:
    ScreenGDC();
    ~ScreenGDC() override;
};

// A context of a window including its frame (windows of this system have
// none, so it covers the same area as the client context).
class WindowGDC : public GDC {
public:
    explicit WindowGDC(plat::HWND window);
};
