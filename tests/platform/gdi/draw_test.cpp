// Lines, shapes, raster operations and block transfers, checked on pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cstring>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/temp_dir.h"

namespace draw_test {

using namespace plat;
using gditest::Canvas;
using gditest::kBlack;
using gditest::kWhite;

TEST(GdiLines, OnePixelLineLeavesOutItsLastPixel) {
    Canvas canvas(20, 20);
    MoveToEx(canvas.dc(), 2, 5, nullptr);
    LineTo(canvas.dc(), 12, 5);
    EXPECT_EQ(canvas.Pixel(2, 5), kBlack);
    EXPECT_EQ(canvas.Pixel(11, 5), kBlack);
    EXPECT_EQ(canvas.Pixel(12, 5), kWhite);
    // Columns 2 to 11 make ten pixels. The position still moves to the undrawn end, so a following
    // LineTo starts there and paints no pixel twice.
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 20, 20), 10);
    POINT pos;
    GetCurrentPositionEx(canvas.dc(), &pos);
    EXPECT_EQ(pos, (POINT{12, 5}));

    // A diagonal has one pixel per step of its longer axis.
    canvas.Clear(kWhite);
    MoveToEx(canvas.dc(), 0, 0, nullptr);
    LineTo(canvas.dc(), 10, 4);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 20, 20), 10);
    EXPECT_EQ(canvas.Pixel(0, 0), kBlack);
    // Five steps along x move y by 5 * 4 / 10 = 2.
    EXPECT_EQ(canvas.Pixel(5, 2), kBlack);
}

TEST(GdiLines, FarEndpointsAreClippedWithoutWalkingTheWholeLine) {
    Canvas canvas(20, 20);
    MoveToEx(canvas.dc(), -2000000000, 10, nullptr);
    // The two ends are 4,000,000,000 apart, more than a signed 32-bit difference can hold; just
    // the 20 pixels of row 10 are in view.
    LineTo(canvas.dc(), 2000000000, 10);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 20, 20), 20);
    // Slanted across 2^32 pixels on both axes: the pixels in view stay on
    // the line (the minor axis's arithmetic must not overflow).
    canvas.Clear(kWhite);
    MoveToEx(canvas.dc(), -2100000000, -2100000000, nullptr);
    LineTo(canvas.dc(), 2100000000, 2100000000);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 20, 20), 20);
    // With the count of 20 above, this shows that the diagonal is complete and that no stray pixel
    // lies beside it.
    for (int x = 0; x < 20; ++x) EXPECT_EQ(canvas.Pixel(x, x), kBlack) << x;
}

TEST(GdiLines, DashedPenLeavesGapsAndOpaqueModeFillsThem) {
    Canvas canvas(40, 4);
    HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(canvas.dc(), dash);
    SetBkMode(canvas.dc(), TRANSPARENT);
    MoveToEx(canvas.dc(), 0, 1, nullptr);
    LineTo(canvas.dc(), 40, 1);
    EXPECT_EQ(canvas.Pixel(0, 1), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(17, 1), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(18, 1), kWhite); // 18 on, 6 off
    // The pattern repeats every 24 pixels, so column 24 starts the next dash.
    EXPECT_EQ(canvas.Pixel(24, 1), RGB(0, 0, 255));
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 255, 0));
    // A fresh row, so the gaps filled here cannot be mistaken for the first line. Column 18 is a
    // gap again, so the pattern starts anew with each line.
    MoveToEx(canvas.dc(), 0, 2, nullptr);
    LineTo(canvas.dc(), 40, 2);
    EXPECT_EQ(canvas.Pixel(18, 2), RGB(0, 255, 0));
    // The old pen goes back first because a selected pen cannot be deleted.
    SelectObject(canvas.dc(), old);
    DeleteObject(dash);
}

TEST(GdiRop2, TruthTablesMatchTheirDefinitions) {
    // In each byte the bits of F0 and CC pair up as 1-1, 1-0, 0-1 and 0-0, so one pixel tests all
    // four rows of a truth table.
    const std::uint32_t p = 0x00F0F0F0, d = 0x00CCCCCC;
    struct Case {
        int rop;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {R2_BLACK, 0},
        {R2_NOTMERGEPEN, ~(p | d)},
        {R2_MASKNOTPEN, ~p & d},
        {R2_NOTCOPYPEN, ~p},
        {R2_MASKPENNOT, p & ~d},
        {R2_NOT, ~d},
        {R2_XORPEN, p ^ d},
        {R2_NOTMASKPEN, ~(p & d)},
        {R2_MASKPEN, p & d},
        {R2_NOTXORPEN, ~(p ^ d)},
        {R2_NOP, d},
        {R2_MERGENOTPEN, ~p | d},
        {R2_COPYPEN, p},
        {R2_MERGEPENNOT, p | ~d},
        {R2_MERGEPEN, p | d},
        {R2_WHITE, 0xFFFFFFFF},
    };
    Canvas canvas(1, 1);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0xF0, 0xF0, 0xF0));
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rop);
        // Each case needs the same destination colour, since the case before has already changed
        // the pixel.
        canvas.Clear(RGB(0xCC, 0xCC, 0xCC));
        SetROP2(canvas.dc(), c.rop);
        MoveToEx(canvas.dc(), 0, 0, nullptr);
        // The end point is left out, so this line paints exactly one pixel, and applies the
        // operation once.
        LineTo(canvas.dc(), 1, 0);
        // The complements also set the top byte, which is not part of a colour. The three bytes
        // left are equal, so the order of the channels does not matter here.
        std::uint32_t e = c.expected & 0xFFFFFF;
        EXPECT_EQ(canvas.Pixel(0, 0), RGB((e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF));
    }
    SetROP2(canvas.dc(), R2_COPYPEN);
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
}

TEST(GdiRop2, ExclusiveOrFiguresDrawnTwiceLeaveThePictureAsItWas) {
    Canvas canvas(60, 60);
    // A picture to draw over: a filled ellipse and some text.
    SelectObject(canvas.dc(), GetStockObject(GRAY_BRUSH));
    Ellipse(canvas.dc(), 5, 5, 50, 40);
    TextOutA(canvas.dc(), 2, 40, "Xor", 3);
    // Taken after the background is drawn and before exclusive or is switched on; both later
    // comparisons are made against it.
    const auto before = canvas.Snapshot();

    HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 200, 255));
    HPEN thick = CreatePen(PS_SOLID, 5, RGB(255, 0, 128));
    SetROP2(canvas.dc(), R2_XORPEN);
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    const POINT zigzag[] = {{0, 0}, {30, 50}, {59, 3}, {10, 59}};
    // Exclusive or with the same colour twice gives back the old value. A pixel where figures
    // cross may be hit three times in a pass, but then it is hit six times in all, so each colour
    // cancels.
    for (int pass = 0; pass < 2; ++pass) {
        SelectObject(canvas.dc(), thin);
        Polyline(canvas.dc(), zigzag, 4);
        Rectangle(canvas.dc(), 3, 3, 57, 57);
        SelectObject(canvas.dc(), thick);
        MoveToEx(canvas.dc(), 5, 55, nullptr);
        LineTo(canvas.dc(), 55, 10);
        Ellipse(canvas.dc(), 10, 10, 45, 30);
        // DrawFocusRect and InvertRect take no pen from the context, yet they have to undo
        // themselves on the second pass in the same way.
        DrawFocusRect(canvas.dc(), RECT{1, 1, 40, 20});
        InvertRect(canvas.dc(), RECT{20, 20, 35, 58});
        if (pass == 0) {
            // Without this check the test would also pass if nothing were drawn at all.
            EXPECT_NE(canvas.Snapshot(), before);
        }
    }
    EXPECT_EQ(canvas.Snapshot(), before);
    // The thick pen is still selected here and has to leave the context before it can be deleted;
    // the thin one was replaced during the last pass.
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(thin);
    DeleteObject(thick);
}

TEST(GdiShapes, RectangleFillsInsideItsFrameAndClipsToTheBitmap) {
    Canvas canvas(20, 20);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(canvas.dc(), red);
    Rectangle(canvas.dc(), 2, 2, 10, 8);
    EXPECT_EQ(canvas.Pixel(2, 2), kBlack);  // frame
    EXPECT_EQ(canvas.Pixel(9, 7), kBlack);  // last pixel of the frame
    EXPECT_EQ(canvas.Pixel(10, 8), kWhite); // right and bottom edges excluded
    EXPECT_EQ(canvas.Pixel(5, 5), RGB(255, 0, 0));
    // The figure covers columns 2 to 9 and rows 2 to 7, frame included, which is 8 by 6 pixels,
    // and nothing outside them is touched.
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 20, 20), 8 * 6);

    canvas.Clear(kWhite);
    // In this order the outline crosses itself and forms two triangles, top and bottom, that meet
    // in the middle. (10,3) is in the upper one, while (3,10) is in the open notch at the left.
    const POINT star[] = {{0, 0}, {19, 0}, {0, 19}, {19, 19}};
    // Without a pen the pixels checked below can come from the fill alone.
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    Polygon(canvas.dc(), star, 4);
    EXPECT_EQ(canvas.Pixel(10, 3), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 10), kWhite);
    // Both radial points are (0,0), the centre of the bounding box, so neither gives a direction.
    Pie(canvas.dc(), -100, -100, 100, 100, 0, 0, 0, 0); // no crash on degenerate radials
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST(GdiShapes, HatchBrushAndFloodFill) {
    Canvas canvas(16, 16);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, RGB(0, 0, 255));
    FillRect(canvas.dc(), RECT{0, 0, 16, 16}, hatch);
    // Two neighbouring rows are checked, so a hatch shifted by one row would show.
    EXPECT_EQ(canvas.Pixel(3, 7), RGB(0, 0, 255));
    EXPECT_EQ(canvas.Pixel(3, 6), kWhite); // opaque background of the hatch
    DeleteObject(hatch);

    canvas.Clear(kWhite);
    // The null brush leaves the inside of the frame white, so the green found there later can come
    // from the flood fill alone.
    SelectObject(canvas.dc(), GetStockObject(NULL_BRUSH));
    Rectangle(canvas.dc(), 2, 2, 12, 12);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(canvas.dc(), green);
    // The last argument is the border colour: the fill spreads over whatever is not black, reaches
    // the far inner corner and stops at the frame.
    EXPECT_TRUE(FloodFill(canvas.dc(), 5, 5, kBlack));
    EXPECT_EQ(canvas.Pixel(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(canvas.Pixel(2, 2), kBlack);
    EXPECT_EQ(canvas.Pixel(13, 13), kWhite);
    EXPECT_FALSE(FloodFill(canvas.dc(), 2, 2, kBlack)); // starts on the border
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(green);
}

TEST(GdiBlits, CopyInvertAndPatternOperations) {
    Canvas src(8, 8), dst(8, 8);
    SetPixel(src.dc(), 1, 1, RGB(10, 20, 30));
    ASSERT_TRUE(BitBlt(dst.dc(), 2, 2, 4, 4, src.dc(), 0, 0, SRCCOPY));
    // The copy moves (0,0) to (2,2), so the marked source pixel (1,1) arrives at (3,3).
    EXPECT_EQ(dst.Pixel(3, 3), RGB(10, 20, 30));
    EXPECT_EQ(dst.Pixel(2, 2), kWhite);
    const auto copied = dst.Snapshot();
    BitBlt(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, SRCINVERT);
    // The second pass with the same source cancels the first, so even the pixels that turned from
    // white to black come back.
    BitBlt(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, SRCINVERT);
    EXPECT_EQ(dst.Snapshot(), copied);
    PatBlt(dst.dc(), 0, 0, 8, 8, DSTINVERT);
    EXPECT_EQ(dst.Pixel(0, 0), kBlack);
    SelectObject(dst.dc(), GetStockObject(GRAY_BRUSH));
    PatBlt(dst.dc(), 0, 0, 2, 2, PATCOPY);
    EXPECT_EQ(dst.Pixel(1, 1), RGB(128, 128, 128));
    // PatBlt has only a brush and a destination, so an operation that reads a source is refused.
    EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 2, 2, SRCCOPY)); // needs a source
    // Stretching doubles pixels.
    StretchBlt(dst.dc(), 0, 0, 8, 8, src.dc(), 0, 0, 4, 4, SRCCOPY);
    // Each source pixel becomes a 2 by 2 block: (1,1) covers columns and rows 2 to 3, and (4,4)
    // comes from the white pixel (2,2).
    EXPECT_EQ(dst.Pixel(2, 3), RGB(10, 20, 30));
    EXPECT_EQ(dst.Pixel(4, 4), kWhite);
    // Scrolling a context onto itself.
    dst.Clear(kWhite);
    SetPixel(dst.dc(), 0, 0, kBlack);
    // Source and destination overlap. If the copy read pixels it had already written, the black
    // one would be smeared along the diagonal to (2,2) and beyond.
    BitBlt(dst.dc(), 1, 1, 7, 7, dst.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dst.Pixel(1, 1), kBlack);
    EXPECT_EQ(dst.Pixel(2, 2), kWhite);
}

TEST(GdiBlits, PatternBrushesRepeatEightByEight) {
    Canvas dst(16, 16);
    dst.Clear(kBlack);
    const uint8_t rows[8] = {0x80, 0, 0, 0, 0, 0, 0, 0x01}; // the top-left and bottom-right pixels
    // Set bits take the first colour and clear bits the second; the high bit of a byte is the
    // leftmost pixel.
    HBRUSH brush = CreatePatternBrush8x8(rows, kWhite, kBlack);
    ASSERT_TRUE(brush);
    HGDIOBJ old = SelectObject(dst.dc(), brush);
    // The canvas is black, so exclusive or with the brush shows the pattern itself: white where a
    // bit is set, black elsewhere.
    PatBlt(dst.dc(), 0, 0, 16, 16, PATINVERT);
    for (auto [x, y] : {std::pair{0, 0}, {8, 0}, {0, 8}, {8, 8}, {7, 7}, {15, 15}}) EXPECT_EQ(dst.Pixel(x, y), kWhite);
    // (7,0) would be white if the bits of a row were read in the opposite order.
    for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {7, 0}, {4, 4}}) EXPECT_EQ(dst.Pixel(x, y), kBlack);
    PatBlt(dst.dc(), 0, 0, 16, 16, PATINVERT); // twice: as before
    EXPECT_EQ(dst.Pixel(0, 0), kBlack);
    SelectObject(dst.dc(), old);
    DeleteObject(brush);
}

TEST(GdiBlits, DeviceIndependentBitmapsAreCheckedAgainstTheirSize) {
    // 2 x 2, 8 bits per pixel, bottom-up, a colour table of two entries.
    struct {
        BITMAPINFOHEADER header;
        // BITMAPINFO is followed in memory by its colours, so the table has to sit directly behind
        // the header for the cast below to work.
        RGBQUAD colors[2];
    } info;
    info.header.biWidth = 2;
    info.header.biHeight = 2;
    info.header.biBitCount = 8;
    info.header.biClrUsed = 2;
    info.colors[1].rgbRed = 255;
    // Rows are padded to four bytes: two pixels and two filler bytes each, eight bytes in all.
    const unsigned char rows[8] = {1, 0, 0, 0, 0, 1, 0, 0}; // bottom row first
    Canvas canvas(2, 2);
    auto* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    // The result is the number of rows used; 0 means the bitmap was refused.
    EXPECT_EQ(
        StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, rows, sizeof rows, bmi, DIB_RGB_COLORS, SRCCOPY),
        2);
    // The first stored row, {1, 0}, is the bottom one, so its red pixel appears at (0,1); the
    // second, {0, 1}, puts red at (1,0).
    EXPECT_EQ(canvas.Pixel(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(0, 0), kBlack);
    // Two rows of four bytes need eight, so seven must be refused before the last row is read.
    EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, rows, 7, bmi, DIB_RGB_COLORS, SRCCOPY),
              0); // truncated rows
    info.header.biCompression = 1;
    EXPECT_EQ(
        StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, rows, sizeof rows, bmi, DIB_RGB_COLORS, SRCCOPY),
        0);
    // Set back to zero so that the next refusal can come from the width alone.
    info.header.biCompression = 0;
    // At 8 bits per pixel this row has 2^33 bits. In 32-bit arithmetic that wraps to 0, and the
    // bitmap would seem to fit in the eight bytes given.
    info.header.biWidth = 1 << 30;
    EXPECT_EQ(
        StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, rows, sizeof rows, bmi, DIB_RGB_COLORS, SRCCOPY),
        0);
}

TEST(GdiPrinter, PagesGoToAPdfFile) {
    z5test::TempDir dir;
    PrinterSettings settings;
    settings.outputPath = dir.file("out.pdf");
    settings.dpi = 300;
    HDC dc = CreatePrinterDC(settings);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    // 210 * 300 / 25.4 is 2480.3, cut to whole pixels.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2480); // 210 mm at 300 dpi
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 210);
    EXPECT_EQ(StartDoc(dc, "test"), 1);
    for (int page = 0; page < 2; ++page) {
        EXPECT_EQ(StartPage(dc), 1);
        MoveToEx(dc, 100, 100, nullptr);
        LineTo(dc, 2000, 3000);
        TextOutA(dc, 300, 300, "\xcf\xf0\xe8\xe2\xe5\xf2", 6); // "Привет" in the code page
        EXPECT_EQ(EndPage(dc), 1);
    }
    EXPECT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    FILE* f = std::fopen(settings.outputPath.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than is read, so the text stays zero-terminated for the comparison.
    char head[5] = {};
    ASSERT_EQ(std::fread(head, 1, 4, f), 4u);
    std::fclose(f);
    EXPECT_STREQ(head, "%PDF");

    settings.outputPath = dir.file("missing/folder/out.pdf");
    EXPECT_EQ(CreatePrinterDC(settings), nullptr);
    // The same settings still give an information context, since it opens no output file: it
    // answers questions about the device but cannot start a document.
    HDC ic = CreatePrinterIC(settings);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 300);
    EXPECT_EQ(StartDoc(ic, "x"), 0);
    DeleteDC(ic);
}

TEST(GdiPrinter, AFileOfThatNameStaysAsItWasUnlessTheDocumentEnds) {
    z5test::TempDir dir;
    PrinterSettings settings;
    settings.outputPath = dir.file("out.pdf");
    // The path is looked up in the settings at each call, and the whole file is read afresh.
    auto contents = [&] {
        std::ifstream in(settings.outputPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Counts the folder's entries, so a temporary file left behind would raise the number above 1.
    auto files = [&] {
        return std::distance(std::filesystem::directory_iterator(dir.path()),
                             std::filesystem::directory_iterator());
    };
    // The unnamed stream is closed at the end of this statement, so the text is on disk before
    // printing starts.
    std::ofstream(settings.outputPath) << "earlier";
    // Aborted, or dropped without its end: nothing changes, nothing is left.
    for (bool abort : {true, false}) {
        HDC dc = CreatePrinterDC(settings);
        ASSERT_NE(dc, nullptr);
        StartDoc(dc, "x");
        StartPage(dc);
        LineTo(dc, 100, 100);
        if (abort) { EXPECT_EQ(AbortDoc(dc), 1); }
        // In the second round this is the only thing that ends the job, so deleting the context
        // must discard an unfinished document by itself.
        DeleteDC(dc);
        EXPECT_EQ(contents(), "earlier") << abort;
        EXPECT_EQ(files(), 1) << abort;
    }
    HDC dc = CreatePrinterDC(settings);
    StartDoc(dc, "x");
    StartPage(dc);
    // The page is still open here, and EndDoc succeeds all the same. Now the old contents are
    // replaced, and the folder still holds one file.
    EXPECT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    EXPECT_EQ(contents().substr(0, 4), "%PDF");
    EXPECT_EQ(files(), 1);
    // A folder that takes no file: no context.
    settings.outputPath = dir.file("out.pdf/inside.pdf");
    // out.pdf is now an ordinary file, so no file can be created beneath it.
    EXPECT_EQ(CreatePrinterDC(settings), nullptr);
}

TEST(GdiRegions, FillFrameAndInvert) {
    Canvas canvas(20, 20);
    HRGN region = CreateRectRgn(2, 2, 12, 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The two numbers are the width of the upright sides and the height of the level ones. The
    // frame lies inside the region, so column 12, its excluded edge, stays white.
    ASSERT_TRUE(FrameRgn(canvas.dc(), region, red, 2, 1));
    EXPECT_EQ(canvas.Pixel(2, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.Pixel(3, 5), RGB(255, 0, 0)); // two pixels wide at the sides
    EXPECT_EQ(canvas.Pixel(4, 5), kWhite);
    EXPECT_EQ(canvas.Pixel(6, 2), RGB(255, 0, 0)); // one pixel high at the top
    EXPECT_EQ(canvas.Pixel(6, 3), kWhite);
    EXPECT_EQ(canvas.Pixel(12, 5), kWhite);
    EXPECT_FALSE(FrameRgn(canvas.dc(), region, red, 0, 1));

    canvas.Clear(kWhite);
    ASSERT_TRUE(FillRgn(canvas.dc(), region, red));
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 20, 20), 10 * 8);
    const auto filled = canvas.Snapshot();
    InvertRgn(canvas.dc(), region);
    // Each channel is inverted, so red becomes cyan; a second inversion brings the fill back
    // exactly.
    EXPECT_EQ(canvas.Pixel(5, 5), RGB(0, 255, 255));
    InvertRgn(canvas.dc(), region);
    EXPECT_EQ(canvas.Snapshot(), filled);
    // PaintRgn takes the brush selected in the context, where FillRgn was handed one.
    SelectObject(canvas.dc(), red);
    canvas.Clear(kWhite);
    PaintRgn(canvas.dc(), region);
    EXPECT_EQ(canvas.Pixel(11, 9), RGB(255, 0, 0));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(region);

    EXPECT_EQ(SetPixel(canvas.dc(), 20, 0, kBlack), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
    SetMapMode(canvas.dc(), MM_LOMETRIC);
    RECT box;
    GetClipBox(canvas.dc(), &box); // 20 pixels at 96 dpi are 52.9 tenths of a millimetre
    // y grows upwards in this mode, so the bottom edge of the bitmap is -53; the box puts the
    // smaller value first, as its top.
    EXPECT_EQ(box, (RECT{0, -53, 53, 0}));
}

TEST(GdiShapes, FiguresFarBeyondTheSurfaceKeepTheirVisiblePart) {
    Canvas canvas(20, 20);
    // Differences between such points reach 2,000,000,000 and still fit 32 bits, but their
    // products do not.
    const int far = 1000000000;
    // A triangle whose visible part is the half below the diagonal.
    const POINT triangle[] = {{-far, -far}, {far, far}, {-far, far}};
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(canvas.dc(), GetStockObject(NULL_PEN));
    Polygon(canvas.dc(), triangle, 3);
    // The long edge runs along x = y: (2,15) lies below it, inside the triangle, and (15,2) above
    // it.
    EXPECT_EQ(canvas.Pixel(2, 15), kBlack);
    EXPECT_EQ(canvas.Pixel(15, 2), kWhite);
    canvas.Clear(kWhite);
    HPEN thick = CreatePen(PS_SOLID, 3, kBlack);
    SelectObject(canvas.dc(), thick);
    const POINT line[] = {{-far, 10}, {far, 10}};
    Polyline(canvas.dc(), line, 2);
    EXPECT_EQ(canvas.Pixel(0, 10), kBlack);
    // A pen of three pixels centred on row 10 covers rows 9 to 11, so its full width has to reach
    // the last column.
    EXPECT_EQ(canvas.Pixel(19, 11), kBlack);
    EXPECT_EQ(canvas.Pixel(10, 5), kWhite);
    canvas.Clear(kWhite);
    Rectangle(canvas.dc(), -far, -far, far, 5);
    EXPECT_EQ(canvas.Pixel(10, 2), kBlack);
    EXPECT_EQ(canvas.Pixel(10, 8), kWhite);
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(thick);
}

TEST(GdiBlits, ExtremeCoordinatesSaturateInsteadOfOverflowing) {
    Canvas canvas(10, 10);
    SetWindowOrgEx(canvas.dc(), -5, -5, nullptr);
    SelectObject(canvas.dc(), GetStockObject(BLACK_BRUSH));
    // The far corner is logical (-1, -1): device (4, 4).
    EXPECT_TRUE(PatBlt(canvas.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, PATCOPY));
    // The right and bottom edges are left out, so device pixels 0 to 3 are filled each way: 4 * 4
    // = 16.
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 10, 10), 16);
    SetWindowOrgEx(canvas.dc(), 0, 0, nullptr);
    canvas.Clear(kWhite);
    SetWindowOrgEx(canvas.dc(), -5, -5, nullptr);
    MoveToEx(canvas.dc(), INT32_MIN, 0, nullptr);
    // The origin adds 5 to INT32_MAX. If that wrapped to a negative number, the line would end
    // left of the canvas and not cross it.
    LineTo(canvas.dc(), INT32_MAX, 0); // device row 5
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 10, 10), 10);
    SetMapMode(canvas.dc(), MM_LOMETRIC);
    // Flipping y turns INT32_MIN into 2147483648, one more than 32 bits can hold. Here only the
    // success of the calls is checked, not the resulting values.
    POINT p{INT32_MAX, INT32_MIN};
    EXPECT_TRUE(LPtoDP(canvas.dc(), &p, 1));
    EXPECT_TRUE(Ellipse(canvas.dc(), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
}

}  // namespace draw_test
