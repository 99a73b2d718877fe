// Gathered strokes: figures of one pen, clip and raster operation reach cairo
// as one path and one stroke, and the picture is the one each figure drawn
// and stroked alone gives (GdiFlush after every call).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/platform/gdi/gdi_fixture.h"

namespace stroke_batch_test {

using namespace plat;
using gditest::Canvas;
using gditest::kWhite;

namespace {

constexpr int kSize = 160;

// Figure i of a mix of segments, arcs and circles spread over the canvas,
// overlapping each other.
void Figure(HDC dc, int i) {
    const int x = (i * 37) % (kSize - 20) + 10, y = (i * 53) % (kSize - 20) + 10, r = 3 + i % 7;
    switch (i % 3) {
    case 0:
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x + 15 - i % 11, y + 9 - i % 13);
        break;
    case 1: Arc(dc, x - r, y - r, x + r, y + r, x + r, y - i % 5, x - r, y + i % 3); break;
    case 2: Ellipse(dc, x - r, y - r, x + r, y + r); break;
    }
}

struct Pen {
    int style, width;
    COLORREF colour;
};

// Draws `count` figures, pen i % pens.size() for figure i, each through
// `between` after it; gives the strokes counted.
long Draw(Canvas& canvas, const std::vector<Pen>& pens, int count,
          const std::function<void(HDC, int)>& between = {}) {
    HDC dc = canvas.dc();
    const long before = GetDrawCounts(dc).strokes;
    std::vector<HPEN> made;
    for (const Pen& p : pens) made.push_back(CreatePen(p.style, p.width, p.colour));
    HGDIOBJ oldPen = SelectObject(dc, made[0]);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < count; ++i) {
        SelectObject(dc, made[std::size_t(i) % made.size()]);
        Figure(dc, i);
        if (between) between(dc, i);
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    for (HPEN p : made) DeleteObject(p);
    return GetDrawCounts(dc).strokes - before;
}

// The picture of the same drawing with every figure stroked alone.
std::vector<std::uint32_t> AloneEach(const std::vector<Pen>& pens, int count,
                                     const std::function<void(HDC, int)>& between = {}) {
    Canvas alone(kSize, kSize);
    Draw(alone, pens, count, [&](HDC dc, int i) {
        GdiFlush();
        if (between) between(dc, i);
        GdiFlush();
    });
    return alone.Snapshot();
}

// The gathered picture against the one of figures stroked alone: cairo
// rasterises figures drawn apart with seams of a pixel where they meet,
// which one path closes; nothing else may differ. Every differing pixel of
// `gathered` must take a value found within a pixel in `alone`, and the
// pixel of `alone` must be such a seam (unlike both neighbours across it).
void ExpectSameButSeams(const std::vector<std::uint32_t>& gathered, const std::vector<std::uint32_t>& alone) {
    ASSERT_EQ(gathered.size(), alone.size());
    auto at = [](const std::vector<std::uint32_t>& p, int x, int y) -> std::int64_t {
        return x < 0 || y < 0 || x >= kSize || y >= kSize ? -1 : std::int64_t(p[std::size_t(y * kSize + x)]);
    };
    int differ = 0, drawn = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::int64_t a = at(alone, x, y), g = at(gathered, x, y);
            drawn += a != std::int64_t(kWhite & 0xFFFFFF) ? 1 : 0;
            if (a == g) continue;
            ++differ;
            bool near = false;
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) near = near || at(alone, x + i, y + j) == g;
            const bool seam = (at(alone, x - 1, y) != a && at(alone, x + 1, y) != a) ||
                              (at(alone, x, y - 1) != a && at(alone, x, y + 1) != a);
            EXPECT_TRUE(near && seam) << "pixel " << x << ", " << y;
        }
    EXPECT_LE(differ, drawn / 20 + 1);
}

const Pen kWide{PS_SOLID, 3, RGB(0, 0, 0)};
const Pen kWideRed{PS_SOLID, 5, RGB(200, 0, 0)};
const Pen kThin{PS_SOLID, 1, RGB(0, 0, 0)};
const Pen kThinDashed{PS_DASH, 1, RGB(0, 0, 160)};

} // namespace

TEST(GdiStrokeBatch, OnePenGivesOneStrokeAndTheSamePicture) {
    struct Case {
        const char* name;
        Pen pen;
        bool oneStroke;
    };
    // One-pixel segments are set pixel by pixel on a memory surface; its arcs
    // and circles are stroked, and pixels of the same plain colour do not
    // interrupt them. Dashed one-pixel segments fill their gaps opaquely:
    // each stops the path, so that the gaps lie under the strokes after it.
    const Case cases[] = {{"wide", kWide, true}, {"one pixel", kThin, true}, {"dashed", kThinDashed, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(kSize, kSize);
        const long strokes = Draw(canvas, {c.pen}, 1000);
        if (c.oneStroke)
            EXPECT_EQ(strokes, 1);
        else
            EXPECT_GT(strokes, 1);
        ExpectSameButSeams(canvas.Snapshot(), AloneEach({c.pen}, 1000));
    }
}

TEST(GdiStrokeBatch, EveryChangeOfPenStartsAStroke) {
    Canvas canvas(kSize, kSize);
    EXPECT_EQ(Draw(canvas, {kWide, kWideRed}, 400), 400);
    ExpectSameButSeams(canvas.Snapshot(), AloneEach({kWide, kWideRed}, 400));

    // The same pen selected anew is the same pen.
    Canvas same(kSize, kSize);
    EXPECT_EQ(Draw(same, {kWide, kWide}, 400), 1);
}

TEST(GdiStrokeBatch, ClipRasterOperationAndOtherDrawingStopThePath) {
    HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
    struct Case {
        const char* name;
        std::function<void(HDC, int)> between;
    };
    const Case cases[] = {
        {"clip changes",
         [](HDC dc, int i) {
             if (i % 2)
                 SelectClipRgn(dc, nullptr);
             else
                 IntersectClipRect(dc, 0, 0, kSize / 2 + i % 17, kSize);
         }},
        {"exclusive or",
         [](HDC dc, int i) {
             SetROP2(dc, i % 2 ? R2_COPYPEN : R2_XORPEN);
         }},
        {"fills",
         [grey](HDC dc, int i) {
             RECT r{i % kSize, 20, i % kSize + 6, 40};
             FillRect(dc, r, grey);
         }},
        {"text",
         [](HDC dc, int i) {
             if (i % 10 == 0) TextOutA(dc, i % kSize, 50, "Ab", 2);
         }},
        {"pixels", [](HDC dc, int i) { SetPixel(dc, (i * 7) % kSize, (i * 11) % kSize, RGB(0, 200, 0)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(kSize, kSize);
        const long strokes = Draw(canvas, {kWide}, 300, c.between);
        EXPECT_GT(strokes, 1);
        ExpectSameButSeams(canvas.Snapshot(), AloneEach({kWide}, 300, c.between));
        SelectClipRgn(canvas.dc(), nullptr);
        SetROP2(canvas.dc(), R2_COPYPEN);
    }
    DeleteObject(grey);
}

TEST(GdiStrokeBatch, ReadingPixelsOrCopyingTheBitmapDrawsWhatIsGathered) {
    Canvas canvas(40, 40);
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(canvas.dc(), pen);
    Ellipse(canvas.dc(), 5, 5, 35, 35);
    EXPECT_EQ(GetPixel(canvas.dc(), 20, 5), RGB(0, 0, 0));
    Arc(canvas.dc(), 10, 10, 30, 30, 30, 20, 10, 20);
    Canvas copy(40, 40);
    BitBlt(copy.dc(), 0, 0, 40, 40, canvas.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(copy.Snapshot(), canvas.Snapshot());
    SelectObject(canvas.dc(), old);
    DeleteObject(pen);
}

TEST(GdiStrokeBatch, APathIsStrokedInPartsBeyondItsLimit) {
    Canvas canvas(kSize, kSize);
    const long strokes = Draw(canvas, {kWide}, 3000);
    EXPECT_GE(strokes, 2);
    EXPECT_LE(strokes, 4);
}

TEST(GdiStrokeBatch, APrintedPageStrokesOncePerPen) {
    PrinterSettings settings;
    settings.outputPath = std::string(::testing::TempDir()) + "/stroke_batch.pdf";
    HDC dc = CreatePrinterDC(settings);
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(StartDoc(dc, "strokes"), 1);
    ASSERT_EQ(StartPage(dc), 1);
    HPEN pen = CreatePen(PS_SOLID, 8, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < 1000; ++i) {
        const int x = 100 + (i * 97) % 4000, y = 100 + (i * 61) % 6000;
        if (i % 3 == 0) {
            MoveToEx(dc, x, y, nullptr);
            LineTo(dc, x + 40, y + 25);
        } else if (i % 3 == 1) {
            Arc(dc, x - 30, y - 30, x + 30, y + 30, x + 30, y, x, y - 30);
        } else {
            Ellipse(dc, x - 20, y - 20, x + 20, y + 20);
        }
    }
    SelectObject(dc, old);
    DeleteObject(pen);
    EXPECT_EQ(EndPage(dc), 1);
    EXPECT_EQ(GetDrawCounts(dc).strokes, 1);
    EXPECT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    std::remove(settings.outputPath.c_str());
}

}  // namespace stroke_batch_test
