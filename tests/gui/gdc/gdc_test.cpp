// The drawing context: clipping to the device range, conversions, selection
// and the three kinds.
#include <gtest/gtest.h>
#include <cairo.h>

#include <string>
#include <vector>

#include "gui/gdc.h"
#include "platform/kernel/files.h"
#include "gui/syvars.h"
#include "platform/gdi/screen.h"
#include "tests/support/temp_dir.h"

namespace gdc_test {

using namespace plat;

namespace {

using Log = std::vector<std::string>;

// A recording context seen through a window origin, so that the clip limits
// (+-8191) fall inside its 100 x 100 pixels.
struct Recorder {
    HDC dc;
    explicit Recorder(POINT origin) : dc(CreateRecordingDC(100, 100)) {
        // Device x is logical x minus the origin: with origin 8150, the limit 8191 lands on pixel
        // 41.
        SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
        // Taking the log also empties it, so the SetWindowOrgEx call above does not show up in the
        // lists the tests compare.
        TakeRecording(dc);
    }
    ~Recorder() { DeleteDC(dc); }
};

// Renders the context to a PNG file and reads one pixel back from the file.
class Png {
public:
    Png(HDC dc, const std::string& path) {
        EXPECT_TRUE(WriteDCToPng(dc, path));
        image_ = cairo_image_surface_create_from_png(path.c_str());
    }
    ~Png() { cairo_surface_destroy(image_); }
    bool Black(int x, int y) const {
        const unsigned char* row =
            cairo_image_surface_get_data(image_) + y * cairo_image_surface_get_stride(image_);
        // Cairo keeps each pixel as a native 32-bit word with alpha or unused bits on top, so the
        // mask compares colour alone. The stride is in bytes, hence the row is found before the
        // cast. Coordinates are not checked; callers must stay inside the picture.
        return (reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF) == 0;
    }
    // Counting the whole picture lets a test rule out stray pixels that a few single probes would
    // miss.
    int CountBlack() const {
        int n = 0;
        for (int y = 0; y < cairo_image_surface_get_height(image_); ++y)
            for (int x = 0; x < cairo_image_surface_get_width(image_); ++x) n += Black(x, y);
        return n;
    }

private:
    cairo_surface_t* image_;
};

// GDC::isNT is static and outlives a test. The guard copies it when constructed, so declare it
// before assigning the flag; the destructor then restores it even if an assertion leaves the test
// early.
struct NtGuard {
    bool saved = GDC::isNT;
    ~NtGuard() { GDC::isNT = saved; }
};

} // namespace

TEST(GdcClipping, FollowsThePlatformFamilyAtLoad) { EXPECT_EQ(GDC::isNT, plat::IsWindowsNT()); }

TEST(GdcClipping, LineFromBeyondTheLimitStartsOnIt) {
    NtGuard nt;
    GDC::isNT = false;
    z5test::TempDir dir;
    Recorder rec({8150, 0}); // logical 8191 is device x 41
    {
        // The inner scope ends the GDC before the log is read, which is why the expected list
        // closes with SetBkMode(2). The move to 10000 leaves no entry of its own; the start
        // appears only as the clipped 8191 once LineTo runs.
        GDC gdc(rec.dc, GDC::NoAutoDelete);
        EXPECT_TRUE(gdc.MoveTo(10000L, 0L));
        EXPECT_TRUE(gdc.LineTo(0L, 0L));
    }
    EXPECT_EQ(TakeRecording(rec.dc),
              (Log{"SetBkMode(1)", "MoveToEx(8191,0)", "LineTo(0,0)", "SetBkMode(2)"}));
    Png png(rec.dc, dir.file("a.png"));
    EXPECT_TRUE(png.Black(0, 0));
    EXPECT_TRUE(png.Black(41, 0));
    EXPECT_FALSE(png.Black(42, 0)); // unclipped, the line would run on to x 1850
    // Columns 0 to 41 are black: the start pixel at 41 is drawn, and the line's far end lies left
    // of the picture.
    EXPECT_EQ(png.CountBlack(), 42);
}

TEST(GdcClipping, LineLeavingTheRangeEndsOnTheLimit) {
    NtGuard nt;
    GDC::isNT = false;
    z5test::TempDir dir;
    Recorder rec({8150, 4050}); // (8191, 4096) is device (41, 46)
    GDC gdc(rec.dc, GDC::NoAutoDelete);
    TakeRecording(rec.dc);
    gdc.MoveTo(0L, 0L);
    gdc.LineTo(20000L, 10000L);
    // 10000 * 8191 / 20000 = 4095.5, rounded away from zero.
    EXPECT_EQ(TakeRecording(rec.dc), (Log{"MoveToEx(0,0)", "LineTo(8191,4096)"}));
    Png png(rec.dc, dir.file("b.png"));
    EXPECT_TRUE(png.Black(30, 40) || png.Black(30, 41));
    EXPECT_FALSE(png.Black(60, 55)); // where the unclipped line would pass
    // The line enters at the left edge and advances one column per pixel. Its end point, device
    // (41,46), is not drawn, leaving columns 0 to 40.
    EXPECT_EQ(png.CountBlack(), 41);
}

TEST(GdcClipping, LineWhollyOutsideDrawsNothing) {
    NtGuard nt;
    GDC::isNT = false;
    z5test::TempDir dir;
    // Under this origin the line would run from device (-950,-9950) to (50,50). Logical x stays
    // below -8191 all the way, so no part of it is in range.
    Recorder rec({-9050, -50}); // unclipped, the line would cross the picture
    GDC gdc(rec.dc, GDC::NoAutoDelete);
    TakeRecording(rec.dc);
    gdc.MoveTo(-10000L, -10000L);
    gdc.LineTo(-9000L, 0L);
    EXPECT_TRUE(TakeRecording(rec.dc).empty());
    Point_<long> previous;
    gdc.MoveTo(Point_<long>(5, 5), previous);
    // The current position follows the requested end point even though nothing was drawn, so a
    // following line would start from the right place.
    EXPECT_EQ(previous, (Point_<long>(-9000, 0)));
    Png png(rec.dc, dir.file("c.png"));
    EXPECT_EQ(png.CountBlack(), 0);
}

TEST(GdcClipping, CasesOfTheAlgorithm) {
    NtGuard nt;
    GDC::isNT = false;
    struct Case {
        const char* name;
        long x0, y0, x1, y1;
        Log expected;
    };
    // In "steep leaving", y reaches 8191 at x = 100 * 8191 / 20000 = 40.96, rounded to 41. In the
    // first case x reaches -8191 after 1809 of 15000 units, so y is 8000 + 1809 * 500 / 15000 =
    // 8060.3, rounded to 8060. The vertical cases keep x unchanged.
    const Case cases[] = {
        {"start moved in, end beyond y", -10000, 8000, 5000, 8500, {"MoveToEx(-8191,8060)"}},
        {"vertical from below", 10, -9000, 10, 100, {"MoveToEx(10,-8191)", "LineTo(10,100)"}},
        {"vertical leaving", 10, 0, 10, 9000, {"MoveToEx(10,0)", "LineTo(10,8191)"}},
        {"steep leaving", 0, 0, 100, 20000, {"MoveToEx(0,0)", "LineTo(41,8191)"}},
        {"through the range", -9000, -9000, 9000, 9000, {"MoveToEx(-8191,-8191)", "LineTo(8191,8191)"}},
        {"to the current point", 5, 5, 5, 5, {"MoveToEx(5,5)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new context for each case keeps the current position and log of one from leaking into
        // the next.
        Recorder rec({0, 0});
        GDC gdc(rec.dc, GDC::NoAutoDelete);
        TakeRecording(rec.dc);
        gdc.MoveTo(c.x0, c.y0);
        gdc.LineTo(c.x1, c.y1);
        EXPECT_EQ(TakeRecording(rec.dc), c.expected);
    }
}

TEST(GdcClipping, NtPassesLinesOnUnclipped) {
    NtGuard nt;
    // With the flag set, coordinates beyond 8191 reach the platform unchanged, for both the long
    // and the TPoint forms.
    GDC::isNT = true;
    Recorder rec({0, 0});
    GDC gdc(rec.dc, GDC::NoAutoDelete);
    TakeRecording(rec.dc);
    gdc.MoveTo(10000L, 0L);
    gdc.LineTo(TPoint(20000, 10000));
    EXPECT_EQ(TakeRecording(rec.dc), (Log{"MoveToEx(10000,0)", "LineTo(20000,10000)"}));
}

TEST(GdcConversions, SampledMappingKeepsFractions) {
    HDC ic = CreateIC("DISPLAY");
    // AutoDelete hands the information context to the GDC, so the test must not delete it as well.
    GDC gdc(ic, GDC::AutoDelete);
    Point_<double> p(0.25, 0.5);
    gdc.DPtoLP(p);
    EXPECT_EQ(p, (Point_<double>(0.25, 0.5)));
    // The new origin has to reach the floating conversion too: device 0.25 plus origin 100 gives
    // 100.25, with the fraction intact.
    gdc.SetWindowOrg(100, 0);
    p = {0.25, 0};
    gdc.DPtoLP(p);
    EXPECT_DOUBLE_EQ(p.x, 100.25);
    EXPECT_EQ(gdc.GetWindowOrg().x, 100);

    // A TSize is converted as a point, origin included; the Size_ forms are not.
    TSize ts(10, 10);
    gdc.DPtoLP(ts);
    EXPECT_EQ(ts.cx, 110);
    Size_<long> ls(10, 10);
    gdc.DPtoLP(ls);
    EXPECT_EQ(ls, (Size_<long>(10, 10)));

    // 0.1 mm units at 96 dpi: 254 units are 96 pixels, y grows upwards.
    gdc.SetWindowOrg(0, 0);
    gdc.SetMapMode(MM_LOMETRIC);
    Rect_<long> r(0, 0, 254, -254);
    gdc.LPtoDP(r);
    EXPECT_EQ(r, (Rect_<long>(0, 0, 96, 96)));
    Point_<double> d(1, 1);
    gdc.DPtoLP(d);
    EXPECT_NEAR(d.x, 2.646, 1e-9); // (b - a) is 2646 for 1000 pixels
    EXPECT_NEAR(d.y, -2.646, 1e-9);
    FRect f(0, 0, 254, 254);
    gdc.LPtoDP(f);
    // The factor comes from a sample of 1000 units, which are 377.95 pixels rounded to 378. So 254
    // units give 96.012 here, while the integer forms round to 96.
    EXPECT_FLOAT_EQ(f.right, 254 * float(0.378));
    Size_<float> fs(254, 254);
    gdc.LPtoDP(fs);
    // Sizes ignore the origin but keep the axis direction, so the height turns negative in this
    // mapping mode.
    EXPECT_FLOAT_EQ(fs.cy, 254 * float(-0.378));
    Size_<double> ds(254, 254);
    gdc.LPtoDP(ds);
    EXPECT_DOUBLE_EQ(ds.cx, 254 * 0.378);
    Point_<long> lp(-3, 3);
    gdc.LPtoDP(lp);
    EXPECT_EQ(lp, (Point_<long>(-1, -1))); // -1.134 and -1.134, rounded
    TRect tr(0, 0, 254, -254);
    gdc.LPtoDP(tr);
    EXPECT_EQ(tr, (TRect(0, 0, 96, 96)));
}

TEST(GdcObjects, FirstDisplacedObjectsAreRemembered) {
    HDC dc = CreateRecordingDC(10, 10);
    HPEN a = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    HPEN b = CreatePen(PS_SOLID, 2, RGB(2, 2, 2));
    HBRUSH brush = CreateSolidBrush(RGB(3, 3, 3));
    {
        GDC gdc(dc, GDC::NoAutoDelete);
        EXPECT_EQ(gdc.InitialPen(), nullptr);
        EXPECT_EQ(gdc.SelectPen(a), GetStockObject(BLACK_PEN));
        EXPECT_EQ(gdc.SelectPen(b), a);
        // Only the first displaced pen is kept: selecting b displaced a, yet the initial pen is
        // still the stock one.
        EXPECT_EQ(gdc.InitialPen(), GetStockObject(BLACK_PEN));
        // A null pen is not selected: the call returns null and b stays current, as the check
        // after the scope confirms.
        EXPECT_EQ(gdc.SelectPen(nullptr), nullptr);
        EXPECT_EQ(gdc.SelectBrush(brush), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(gdc.InitialBrush(), GetStockObject(WHITE_BRUSH));
        EXPECT_EQ(gdc.InitialFont(), nullptr);
        // The initial objects are not selected back at the end.
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), b);
    // GDI does not delete a pen or brush that is still selected into a context, so the stock
    // objects go back in before the deletions.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : {a, b, brush}) EXPECT_TRUE(DeleteObject(o));
    DeleteDC(dc);
}

TEST(GdcLifetime, BackgroundModeIsTakenOverAndOwnedContextsEnd) {
    HDC dc = CreateRecordingDC(10, 10);
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    {
        GDC gdc(dc, GDC::NoAutoDelete);
        // Construction switches the mode to TRANSPARENT and destruction puts the earlier one back,
        // so a borrowed context leaves the scope as it entered.
        EXPECT_EQ(gdc.GetBkMode(), TRANSPARENT);
        EXPECT_EQ(HDC(gdc), dc);
    }
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    { GDC owner(dc, GDC::AutoDelete); }
    EXPECT_EQ(GetObjectType(dc), 0); // deleted with its owner
    {
        // A GDC without a context must also survive its destructor, which runs at the end of this
        // scope.
        GDC empty;
        EXPECT_EQ(empty.GetHDC(), nullptr);
    }
}

namespace {

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

struct TestWindow {
    HWND hwnd = nullptr;
    TestWindow() {
        WNDCLASS wc;
        wc.proc = &PlainProc;
        wc.className = "GdcTestWindow";
        wc.background = RGB(255, 255, 255);
        RegisterClass(wc);
        hwnd = CreateWindowEx(0, "GdcTestWindow", "", WS_VISIBLE, 0, 0, 40, 30, nullptr, 0, nullptr, nullptr);
    }
    ~TestWindow() { DestroyWindow(hwnd); }
};

} // namespace

TEST(GdcKinds, PaintWindowAndScreenContexts) {
    TestWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    // Messages left over from creating the window are handled first, so that the update region
    // seen below comes from the InvalidateRect call alone.
    PumpWaitingMessages();
    InvalidateRect(window.hwnd, nullptr, false);
    {
        PaintGDC paint(window.hwnd);
        ASSERT_NE(paint.GetHDC(), nullptr);
        EXPECT_EQ(paint.GetWindow(), window.hwnd);
        // The invalidation asked for no erasing, so the test paints its own white ground before
        // drawing the line.
        paint.FillRect(0, 0, 40, 30, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        paint.MoveTo(0, 5);
        paint.LineTo(40, 5);
    }
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window.hwnd, &update, false)); // the paint was ended
    EXPECT_EQ(GetWindowPixel(window.hwnd, 20, 5), RGB(0, 0, 0));
    {
        WindowGDC frame(window.hwnd);
        frame.SetPixel(3, 20, RGB(255, 0, 0));
    }
    EXPECT_EQ(GetWindowPixel(window.hwnd, 3, 20), RGB(255, 0, 0));
    HDC screenDC;
    {
        ScreenGDC screen;
        // The handle is copied out because it is checked after its owner has gone.
        screenDC = screen.GetHDC();
        EXPECT_EQ(screen.GetDeviceCaps(LOGPIXELSX), 96);
        TEXTMETRIC tm;
        EXPECT_TRUE(screen.GetTextMetricsA(tm));
    }
    EXPECT_EQ(GetObjectType(screenDC), 0); // released once, by its owner
}

TEST(GdcDeviceVariables, MillimetresPerPixelFollowTheScreenResolution) {
    int saved = ScreenLogicalDpi();
    SetScreenLogicalDpi(96);
    SyVars::mode = 3;
    SyVars::SetVars(&SetScreenVars, nullptr);
    // One inch is 25.4 mm, so a pixel is 25.4 / 96 = 0.26458 mm wide; the inverse is 96 / 25.4 =
    // 3.77953 pixels per mm.
    EXPECT_NEAR(SyVars::XDiskrete, 0.26458333, 1e-8);
    EXPECT_NEAR(SyVars::InverseXDiskrete, 3.7795275, 1e-7);
    EXPECT_EQ(SyVars::maxClipInt, 8191);
    // Each SetVars is paired with a ReleaseVars, and the mode is assigned again before the second
    // round.
    SyVars::ReleaseVars(nullptr);

    // A display that reports no resolution: 96 is taken and the failure reported.
    SetScreenLogicalDpi(0);
    SyVars::mode = 3;
    SyVars::SetVars(&SetScreenVars, nullptr);
    EXPECT_TRUE(SyVars::ResolutionDefaulted());
    EXPECT_NEAR(SyVars::XDiskrete, 25.4 / 96, 1e-12);
    SyVars::ReleaseVars(nullptr);
    // The resolution is process-wide, so later tests depend on its being put back.
    SetScreenLogicalDpi(saved);
}

}  // namespace gdc_test
