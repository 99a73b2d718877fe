// Device contexts, objects, mapping modes, clipping and recording.
#include <gtest/gtest.h>

#include "platform/gdi/gdi.h"
#include "platform/gdi/screen.h"
#include "platform/ui/window.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace dc_test {

using namespace plat;
using gditest::Canvas;

namespace {

// Restores the screen resolution a test changes.
struct DpiGuard {
    // Read when the guard is constructed, so the guard has to be declared before the test's first
    // SetScreenLogicalDpi.
    int saved = ScreenLogicalDpi();
    // Runs on an early return from a failed ASSERT too, so later tests that count on 96 still find
    // it.
    ~DpiGuard() { SetScreenLogicalDpi(saved); }
};

} // namespace

TEST(GdiScreen, ResolutionDefaultsTo96AndZeroIsReportedButNeverUsed) {
    DpiGuard guard;
    EXPECT_EQ(ScreenLogicalDpi(), 96);
    HDC ic = CreateIC("DISPLAY");
    ASSERT_NE(ic, nullptr);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
    // Millimetres per pixel and pixels per millimetre of a 96 dpi screen.
    EXPECT_NEAR(25.4 / GetDeviceCaps(ic, LOGPIXELSX), 0.26458333, 1e-8);
    EXPECT_NEAR(GetDeviceCaps(ic, LOGPIXELSX) / 25.4, 3.7795275, 1e-7);
    DeleteDC(ic);

    // Zero is stored and reported as it is, while mapping and EffectiveScreenDpi fall back to 96.
    SetScreenLogicalDpi(0);
    ic = CreateIC("DISPLAY");
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 0); // what a broken display reports
    SetMapMode(ic, MM_LOMETRIC);                 // ...but the layer itself uses 96
    // 254 tenths of a millimetre are one inch, so 96 pixels; y grows upwards in this mode, so -254
    // comes out as +96.
    POINT p{254, -254};
    LPtoDP(ic, &p, 1);
    EXPECT_EQ(p, (POINT{96, 96}));
    DeleteDC(ic);
    EXPECT_EQ(EffectiveScreenDpi(), 96);

    // A negative value is not kept as zero was: the setting goes from 0 to 96.
    SetScreenLogicalDpi(-5);
    EXPECT_EQ(ScreenLogicalDpi(), 96);
    SetScreenLogicalDpi(120);
    ic = CreateIC("DISPLAY");
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 120);
    DeleteDC(ic);
    EXPECT_EQ(CreateIC("PRINTER"), nullptr);
}

TEST(GdiScreen, DesktopWindowContextMeasuresAtTheScreenResolution) {
    DpiGuard guard;
    for (int dpi : {96, 120}) {
        SetScreenLogicalDpi(dpi);
        // The list makes both contexts before the first pass of the loop, so releasing the first
        // must leave the second usable.
        for (HDC dc : {GetDesktopWindowDC(), GetWindowDC(nullptr)}) {
            ASSERT_NE(dc, nullptr);
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
            EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
            EXPECT_EQ(GetObjectType(dc), 0u); // released means gone
        }
    }
}

TEST(GdiObjects, SelectedAndStockObjectsCannotBeDeletedAndStaleHandlesFail) {
    Canvas canvas(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_EQ(GetObjectType(canvas.dc()), OBJ_MEMDC);
    // SelectObject returns the object it replaces. That handle is kept because selecting it again
    // is what frees the pen for deletion.
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    EXPECT_EQ(old, GetStockObject(BLACK_PEN));
    EXPECT_FALSE(DeleteObject(pen)); // selected
    EXPECT_EQ(SelectObject(canvas.dc(), old), pen);
    EXPECT_TRUE(DeleteObject(pen));
    // A deleted handle has to be recognised as stale by each call: no type, no second deletion, no
    // selection.
    EXPECT_EQ(GetObjectType(pen), 0);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(SelectObject(canvas.dc(), pen), nullptr);
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_EQ(CreateHatchBrush(17, 0), nullptr);

    // A bitmap lives in one memory context at a time.
    HDC other = CreateCompatibleDC(nullptr);
    // The canvas's own context still holds this bitmap, so the second context is refused it.
    EXPECT_EQ(SelectObject(other, canvas.bitmap()), nullptr);
    DeleteDC(other);
    EXPECT_EQ(GetObjectType(other), 0);
    EXPECT_FALSE(DeleteDC(other));
}

TEST(GdiObjects, OversizedBitmapsAreRefused) {
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 100000, 10), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 10), nullptr);
    EXPECT_EQ(CreateBitmap(10, 10, 1, 8, nullptr), nullptr);
    // Rows of a monochrome bitmap are padded to 16 bits, so this row of two pixels takes two
    // bytes.
    HBITMAP mono = CreateBitmap(2, 1, 1, 1, "\x80\x00");
    ASSERT_NE(mono, nullptr);
    DeleteObject(mono);
}

TEST(GdiMapping, ModesMapLogicalUnitsToDevicePixels) {
    struct Case {
        int mode;
        POINT logical;
        POINT device;
    };
    // 96 pixels per inch; y grows upwards in every mode but MM_TEXT.
    const Case cases[] = {
        {MM_TEXT, {10, 20}, {10, 20}},          {MM_LOMETRIC, {254, -508}, {96, 192}},
        {MM_HIMETRIC, {2540, 2540}, {96, -96}}, {MM_LOENGLISH, {100, -50}, {96, 48}},
        {MM_HIENGLISH, {500, 0}, {48, 0}},      {MM_TWIPS, {1440, -720}, {96, 48}},
    };
    HDC ic = CreateIC("DISPLAY");
    // For example, MM_TWIPS has 1440 units to the inch: 1440 gives 96 pixels, and -720 gives 48
    // downwards.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SetMapMode(ic, c.mode);
        POINT p = c.logical;
        ASSERT_TRUE(LPtoDP(ic, &p, 1));
        EXPECT_EQ(p, c.device);
        // The way back is exact because each logical value was picked to fall on a whole pixel;
        // other values could come back rounded.
        ASSERT_TRUE(DPtoLP(ic, &p, 1));
        EXPECT_EQ(p, c.logical);
    }
    DeleteDC(ic);
}

TEST(GdiMapping, OriginsExtentsAndIsotropicAdjustment) {
    HDC ic = CreateIC("DISPLAY");
    // The window origin is the logical point that lands on the viewport origin: x is 100 - 100 + 0
    // = 0, y is 0 - 0 + 50 = 50.
    SetWindowOrgEx(ic, 100, 0, nullptr);
    SetViewportOrgEx(ic, 0, 50, nullptr);
    POINT p{100, 0};
    LPtoDP(ic, &p, 1);
    EXPECT_EQ(p, (POINT{0, 50}));

    // Extents are fixed outside the scalable modes.
    EXPECT_TRUE(SetWindowExtEx(ic, 5, 5, nullptr));
    SIZE ext;
    GetWindowExtEx(ic, &ext);
    EXPECT_EQ(ext, (SIZE{1, 1}));

    // The origins go back to zero so that the next results show the scale alone.
    SetWindowOrgEx(ic, 0, 0, nullptr);
    SetViewportOrgEx(ic, 0, 0, nullptr);
    EXPECT_EQ(SetMapMode(ic, MM_ANISOTROPIC), MM_TEXT);
    SetWindowExtEx(ic, 10, 10, nullptr);
    SetViewportExtEx(ic, 100, -50, nullptr);
    // x is 3 * 100 / 10 = 30 and y is 4 * -50 / 10 = -20; the negative extent flips the axis.
    p = {3, 4};
    LPtoDP(ic, &p, 1);
    EXPECT_EQ(p, (POINT{30, -20}));
    EXPECT_FALSE(SetViewportExtEx(ic, 0, 10, nullptr));

    // Isotropic: the larger scale shrinks to the smaller, signs kept.
    SetMapMode(ic, MM_ISOTROPIC);
    SetWindowExtEx(ic, 10, 10, nullptr);
    // The scales asked for are 10 across and 5 down. The smaller wins, so the x extent drops from
    // 100 to 50 and y keeps its -50.
    SetViewportExtEx(ic, 100, -50, nullptr);
    GetViewportExtEx(ic, &ext);
    EXPECT_EQ(ext, (SIZE{50, -50}));
    DeleteDC(ic);
}

TEST(GdiState, SaveAndRestoreBringBackAttributesObjectsAndClip) {
    Canvas canvas(20, 20);
    HDC dc = canvas.dc();
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    // Saved before the pen is selected, so going back to this level also takes the pen out of the
    // context.
    int level = SaveDC(dc);
    EXPECT_EQ(level, 1);
    SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    SetMapMode(dc, MM_LOMETRIC);
    IntersectClipRect(dc, 0, 0, 10, -10);
    // The second level already holds the pen, the raster operation and the mapping mode, so
    // returning to it undoes just the text colour.
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(9, 9, 9));
    // A negative number counts back from the latest save; the positive one below names a level by
    // its number.
    EXPECT_TRUE(RestoreDC(dc, -1));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    EXPECT_TRUE(RestoreDC(dc, level));
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    RECT box;
    // The box is in pixels again because the mapping mode came back too, and it spans the whole
    // bitmap because the clip is gone.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
    EXPECT_FALSE(RestoreDC(dc, 1)); // nothing saved any more
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(SetROP2(dc, 0), 0); // out of range
    EXPECT_EQ(SetBkMode(dc, 3), 0);
}

TEST(GdiRegions, CombineTestAndClip) {
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into a region that must already exist, so an empty one is made to receive
    // the results.
    HRGN r = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    GetRgnBox(r, &box);
    EXPECT_EQ(box, (RECT{5, 5, 10, 10}));
    EXPECT_EQ(CombineRgn(r, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(r, 14, 14));
    // This point is inside the bounding box of the union but in neither square, so testing the box
    // alone would give the wrong answer.
    EXPECT_FALSE(PtInRegion(r, 14, 2));
    EXPECT_EQ(CombineRgn(r, a, a, RGN_DIFF), NULLREGION);
    EXPECT_EQ(CombineRgn(r, a, b, 99), RGN_ERROR);

    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    EXPECT_TRUE(PtInRegion(e, 10, 5));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 1, 1));
    // The slanted edge is the line x + y = 10, and 8 + 8 lies beyond it.
    EXPECT_FALSE(PtInRegion(t, 8, 8));
    EXPECT_EQ(CreatePolygonRgn(tri, 1, ALTERNATE), nullptr);

    // Clipping to a region keeps drawing inside it.
    Canvas canvas(20, 20);
    SelectClipRgn(canvas.dc(), a);
    // This leaves an L shape: (2,2) is cut out, (7,7) stays, and (12,12) was outside the region
    // from the start.
    ExcludeClipRect(canvas.dc(), 0, 0, 5, 5);
    FillRect(canvas.dc(), RECT{0, 0, 20, 20}, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.Pixel(2, 2), gditest::kWhite);
    EXPECT_EQ(canvas.Pixel(7, 7), gditest::kBlack);
    EXPECT_EQ(canvas.Pixel(12, 12), gditest::kWhite);
    EXPECT_FALSE(PtVisible(canvas.dc(), 12, 12));
    HRGN kept = CreateRectRgn(0, 0, 0, 0);
    // The clip is copied into the caller's region; 1 means there was one, 0 means the context has
    // none.
    EXPECT_EQ(GetClipRgn(canvas.dc(), kept), 1);
    EXPECT_TRUE(PtInRegion(kept, 7, 7));
    EXPECT_FALSE(PtInRegion(kept, 2, 2));
    SelectClipRgn(canvas.dc(), nullptr);
    EXPECT_EQ(GetClipRgn(canvas.dc(), kept), 0);
    DeleteObject(kept);
    for (HRGN h : {a, b, r, e, t}) EXPECT_TRUE(DeleteObject(h));
}

TEST(GdiRecording, EveryCallIsLoggedInOrder) {
    HDC dc = CreateRecordingDC(50, 50);
    ASSERT_NE(dc, nullptr);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 2);
    SetROP2(dc, R2_XORPEN);
    Rectangle(dc, 0, 0, 5, 5);
    TextOutA(dc, 3, 4, "ab", 2);
    // Constants are logged by number, so R2_XORPEN shows as 7. Taking the log also empties it, as
    // the next check shows.
    EXPECT_EQ(TakeRecording(dc), (std::vector<std::string>{"MoveToEx(1,2)", "LineTo(30,2)", "SetROP2(7)",
                                                           "Rectangle(0,0,5,5)", "TextOutA(3,4,ab)"}));
    EXPECT_TRUE(TakeRecording(dc).empty());
    SetRecording(dc, false);
    LineTo(dc, 0, 0);
    EXPECT_TRUE(TakeRecording(dc).empty());
    // This pixel is on the first line, drawn before the switch to exclusive or. Neither the
    // rectangle nor the later line to (0,0) touches it.
    EXPECT_EQ(GetPixel(dc, 10, 2), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteDC(dc));
}

TEST(GdiSurface, WindowAreaContextDrawsOnlyInsideItsArea) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
    RECT area{10, 10, 30, 30};
    HDC dc = CreateSurfaceDC(s, &area);
    ASSERT_NE(dc, nullptr);
    // A new cairo image surface starts zeroed, so a pixel that still reads 0 afterwards was not
    // drawn on.
    FillRect(dc, RECT{-100, -100, 100, 100}, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // Coordinates count from the corner of the area, so (0,0) here is (10,10) on the surface.
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    DeleteDC(dc);
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(s);
    auto px = [&](int x, int y) {
        // The stride is in bytes, so the row is found before the cast to 32-bit pixels. The mask
        // drops the top byte, which RGB24 leaves undefined.
        return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                y * cairo_image_surface_get_stride(s))[x] &
               0xFFFFFF;
    };
    EXPECT_EQ(px(10, 10), 0xFF0000u);
    EXPECT_EQ(px(29, 29), 0xFFFFFFu);
    EXPECT_EQ(px(9, 9), 0u);
    EXPECT_EQ(px(30, 30), 0u);
    cairo_surface_destroy(s); // the context held its own reference until deleted
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    EXPECT_EQ(CreateSurfaceDC(a8), nullptr);
    cairo_surface_destroy(a8);
}

}  // namespace dc_test
