// Painting texts: the mm-to-window transform, the entry points, the device
// primitives, and whole pictures of the sample text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/resources/codepage.h"
#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_fonts.h"
#include "tools/richtext/render.h"
#include "tools/richtext/sample_text.h"

namespace tetest::paint_test {
namespace {

using PaintTest = EngineTest;

TEST_F(PaintTest, DefaultTransform) {
    FixedPixels pixels(0.25);
    TeBaseText text(1);
    text.outScale = 1.0f;
    struct Case {
        float x, y;
        long X, Y;
    } cases[] = {{10, 10, 40, -40},
                 {-0.125f, 0, -1, 0},
                 {2e10f, 1, 0, -4},
                 {1, -2e10f, 4, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0}};
    for (const Case& c : cases) {
        long X = 7, Y = 7;
        TeTrasformStruct info{1, 0, 99};
        DefaultMMToWindowCoord(c.x, c.y, X, Y, &text, &info);
        EXPECT_EQ(X, c.X) << c.x;
        EXPECT_EQ(Y, c.Y) << c.y;
        EXPECT_EQ(info.result, 0u);
    }
}

TEST_F(PaintTest, ScaleAndAngleChangeOnlyBeyondATolerance) {
    auto text = MakeText({"a"});
    GDC dc(plat::CreateRecordingDC(50, 50), GDC::AutoDelete);
    text->Draw(&dc, 1.0f, 0.0f, nullptr);
    text->Draw(&dc, 1.005f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(text->outScale, 1.0f);
    text->Draw(&dc, 1.02f, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(text->outScale, 1.02f);
    // A bad index changes nothing of the text.
    unsigned long colour = 5;
    text->DrawLine(nullptr, 3.0f, 1.0f, int(text->lines.Count()), &colour);
    EXPECT_EQ(text->curGdc, &dc);
    EXPECT_EQ(text->curColours, nullptr);
    EXPECT_FLOAT_EQ(text->outScale, 1.02f);
    text->curGdc = nullptr;
}

TEST_F(PaintTest, BadScalesAnglesAndHeightsPaintSafely) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    auto text = MakeText({"ab\tc", "d"});
    text->lines[0]->ModifyTab(2);
    GDC dc(plat::CreateRecordingDC(60, 60), GDC::AutoDelete);
    const float values[][2] = {{nan, nan}, {inf, -inf}, {1e30f, 1e30f}, {-1e30f, 3e9f}, {1e-30f, 0}};
    for (const auto& v : values) {
        text->outScale = 1.0f;
        text->Draw(&dc, v[0], v[1], nullptr);
        EXPECT_TRUE(std::isfinite(text->outScale));
        EXPECT_TRUE(std::isfinite(text->outAngle));
    }
    // A line whose height is not a number draws no character.
    Style().ext[0].height = nan;
    plat::TakeRecording(dc.GetHDC());
    text->DrawLine(&dc, 1.0f, 0.0f, 1, nullptr);
    for (const std::string& c : plat::TakeRecording(dc.GetHDC()))
        EXPECT_EQ(c.find("TextOutA"), std::string::npos) << c;
    text->curGdc = nullptr;
}

TEST(TeRectArc, Boxes) {
    const float r = 5;
    struct Case {
        float x1, y1, x2, y2;
        TeRect box;
    } cases[] = {
        {r, 0, 0, r, {0, r, r, 0}},
        {r, 0, -r, 0, {-r, r, r, 0}},
        {0.6f * r, 0.8f * r, -0.6f * r, -0.8f * r, {-r, r, r, -r}},
        {-r, 0, 0, -r, {-r, 0, 0, -r}},
    };
    for (const Case& c : cases) {
        TeRect b = TeTextLine::RectArc(0, 0, c.x1, c.y1, c.x2, c.y2);
        EXPECT_NEAR(b.left, c.box.left, 1e-5);
        EXPECT_NEAR(b.top, c.box.top, 1e-5);
        EXPECT_NEAR(b.right, c.box.right, 1e-5);
        EXPECT_NEAR(b.bottom, c.box.bottom, 1e-5);
    }
}

TEST_F(PaintTest, CircleIsTwoArcsOnOneBoxAndShortLinesAreSkipped) {
    FixedPixels pixels(0.25);
    auto text = MakeText({"a"});
    TeTextLine& line = *text->lines[0];
    GDC dc(plat::CreateRecordingDC(100, 100), GDC::AutoDelete);
    text->curGdc = &dc;
    text->outScale = 1.0f;
    plat::SetRecording(dc.GetHDC(), true);
    *TeEngine::GetDrawFlag() = 0;
    line.CreateCircle(10, -10, 2);
    line.CreateLine(1, 1, 1.005f, 1, false);
    auto calls = plat::TakeRecording(dc.GetHDC());
    int arcs = 0;
    for (const std::string& c : calls)
        if (c.rfind("Arc(", 0) == 0) {
            ++arcs;
            EXPECT_EQ(c.substr(0, 16), "Arc(32,32,48,48,");
        }
    EXPECT_EQ(arcs, 2);
    for (const std::string& c : calls) EXPECT_EQ(c.find("LineTo"), std::string::npos);
    // Measuring, the short line still grows the rectangle.
    *TeEngine::GetDrawFlag() = 1;
    TeEngine::MeasureRect() = TeRect::Empty();
    line.CreateLine(1, 1, 1.005f, 1, false);
    EXPECT_FLOAT_EQ(TeEngine::MeasureRect().right, 1.005f);
    text->curGdc = nullptr;
}

namespace {
// A binary grey picture (PGM "P5", 8 bits) as pdftoppm writes it.
bool ReadPgm(const std::string& path, int& width, int& height, std::vector<unsigned char>& pixels) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    in.get();
    if (!in || magic != "P5" || width <= 0 || height <= 0) return false;
    pixels.assign(std::size_t(width) * std::size_t(height), 0);
    in.read(reinterpret_cast<char*>(pixels.data()), std::streamsize(pixels.size()));
    return bool(in);
}
} // namespace

// Every inked pixel lies in a line box (one pixel of slack); returns the
// number of inked pixels.
plat::POINT firstOutside;

int InkInsideBoxes(plat::HDC dc, const std::vector<RenderedLine>& lines, int& outside) {
    plat::SIZE size{};
    plat::GetBitmapSize(static_cast<plat::HBITMAP>(plat::GetCurrentObject(dc, plat::OBJ_BITMAP)), &size);
    int ink = 0;
    outside = 0;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            plat::COLORREF c = plat::GetPixel(dc, x, y);
            if (plat::GetRValue(c) > 200 && plat::GetGValue(c) > 200 && plat::GetBValue(c) > 200) continue;
            ++ink;
            bool in = false;
            for (const RenderedLine& l : lines)
                in = in ||
                     (x >= l.px.left - 1 && x <= l.px.right + 1 && y >= l.px.top - 1 && y <= l.px.bottom + 1);
            if (!in && ++outside == 1) firstOutside = {x, y};
        }
    return ink;
}

TEST(TePictures, SampleInkStaysInTheGabarits) {
    for (float angle : {0.0f, 90.0f}) {
        std::unique_ptr<TeText> text(MakeSampleText());
        RenderOptions options;
        options.angleDegrees = angle;
        std::vector<RenderedLine> lines;
        plat::HDC dc = RenderText(*text, options, lines);
        ASSERT_NE(dc, nullptr);
        int outside = 0;
        const int ink = InkInsideBoxes(dc, lines, outside);
        EXPECT_GT(ink, 200) << angle;
        EXPECT_EQ(outside, 0) << angle << " first at " << firstOutside.x << "," << firstOutside.y;
        if (angle == 90.0f) {
            // Turned a quarter turn, each line's box is taller than wide.
            for (const RenderedLine& l : lines) EXPECT_GT(l.px.bottom - l.px.top, l.px.right - l.px.left);
        }
        plat::DeleteDC(dc);
    }
}

TEST(TePictures, PdfShowsTheSameLines) {
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is missing";
    for (bool bitmap : {false, true}) {
        std::unique_ptr<TeText> text(MakeSampleText());
        RenderOptions options;
        options.textAsBitmap = bitmap;
        std::vector<RenderedLine> lines;
        const std::string base = ::testing::TempDir() + "te_page" + (bitmap ? "b" : "t");
        ASSERT_TRUE(RenderTextToPdf(*text, options, base + ".pdf", lines));
        // The page's top left part as a grey picture at the printer's resolution.
        const std::string pgm =
            "pdftoppm -r 600 -gray -singlefile -x 0 -y 0 -W 2400 -H 1200 " + base + ".pdf " + base;
        ASSERT_EQ(std::system(pgm.c_str()), 0);
        int w = 0, h = 0;
        std::vector<unsigned char> pixels;
        ASSERT_TRUE(ReadPgm(base + ".pgm", w, h, pixels));
        std::vector<int> perLine(lines.size(), 0);
        int outside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] > 128) continue;
                bool in = false;
                for (std::size_t i = 0; i < lines.size(); ++i) {
                    const plat::RECT& r = lines[i].px;
                    if (x >= r.left - 4 && x <= r.right + 4 && y >= r.top - 4 && y <= r.bottom + 4) {
                        ++perLine[i];
                        in = true;
                    }
                }
                if (!in) ++outside;
            }
        for (std::size_t i = 0; i < lines.size(); ++i)
            EXPECT_GT(perLine[i], 500) << i << " bitmap " << bitmap;
        EXPECT_EQ(outside, 0) << "bitmap " << bitmap;
    }
}

} // namespace
}  // namespace tetest::paint_test

namespace tetest::paint_test {
namespace {

TEST_F(PaintTest, SmallOrForcedLinesAreRectangles) {
    auto text = MakeText({"abc"});
    GDC dc(plat::CreateRecordingDC(60, 60), GDC::AutoDelete);
    auto count = [&](const char* call) {
        int n = 0;
        for (const std::string& c : plat::TakeRecording(dc.GetHDC()))
            if (c.rfind(call, 0) == 0) ++n;
        return n;
    };
    plat::TakeRecording(dc.GetHDC());
    SetFlagTextOnlyAsRectangle(true);
    text->Draw(&dc, 1.0f, 0.0f, nullptr);
    SetFlagTextOnlyAsRectangle(false);
    EXPECT_EQ(count("LineTo"), 4);
    // Below the smallest text size on paper, a rectangle too, unless disabled.
    SetMinTextSize(100.0f);
    text->Draw(&dc, 1.0f, 0.0f, nullptr);
    EXPECT_EQ(count("TextOutA"), 0);
    SetFlagDisableTextAsRectangle(true);
    text->Draw(&dc, 1.0f, 0.0f, nullptr);
    EXPECT_EQ(count("TextOutAtA(abc,"), 1); // the line's characters in one run
    SetFlagDisableTextAsRectangle(false);
    SetMinTextSize(0.0f);
    text->curGdc = nullptr;
}

TEST_F(PaintTest, WholeTextQueries) {
    auto text = MakeText({"", ""});
    EXPECT_TRUE(text->IsEmpty());
    text->lines[1]->SetNewStr("x", true);
    EXPECT_FALSE(text->IsEmpty());
    EXPECT_TRUE(text->IsTTFontPresent());
    EXPECT_FALSE(text->IsFillingPresent());
    bool structured = false;
    text->lines[1]->SetNewStr("12", true);
    text->lines[1]->ModifyDrob(0, 1, 2, 0);
    EXPECT_GT(text->lines[1]->CalculateWidthExt(structured, 1), 0.0f);
    EXPECT_TRUE(structured);
}

TEST_F(PaintTest, RectangleRequestsOfModifiers) {
    auto text = MakeText({"abcd"});
    TeTextLine& line = *text->lines[0];
    TeModify& ks = *line.modifiers[0];
    *TeEngine::GetDrawFlag() = 1;
    const float* r = ks.GetRectStr(0, 2);
    EXPECT_NEAR(r[2] - r[0], 2 * Advance(line), 1e-3);
    EXPECT_EQ(*TeEngine::GetDrawFlag(), 1);
    TeEngine::MeasuringSwitch() = false;
    r = ks.GetRectStr(0, 2);
    EXPECT_EQ(r[0] + r[1] + r[2] + r[3], 0.0f);
    TeEngine::MeasuringSwitch() = true;
}

} // namespace
}  // namespace tetest::paint_test

namespace tetest::paint_test {
namespace {

// The ink of a picture: its box and how many of its columns have ink.
struct Ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, columns = 0;
    void Add(int x, int y) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

template <class Dark>
Ink InkOf(int width, int height, Dark dark) {
    Ink ink;
    for (int x = 0; x < width; ++x) {
        bool any = false;
        for (int y = 0; y < height; ++y)
            if (dark(x, y)) {
                ink.Add(x, y);
                any = true;
            }
        ink.columns += any;
    }
    return ink;
}

// A grey picture, one byte a pixel (0 black).
struct Grey {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;
    int At(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

// The text painted on the screen: a memory context at 96 dots per inch.
Grey OnScreen(TeBaseText& text, const RenderOptions& options) {
    std::vector<RenderedLine> lines;
    Grey grey;
    plat::HDC dc = RenderText(text, options, lines);
    if (!dc) return grey;
    plat::SIZE size{};
    plat::GetBitmapSize(static_cast<plat::HBITMAP>(plat::GetCurrentObject(dc, plat::OBJ_BITMAP)), &size);
    grey.width = size.cx;
    grey.height = size.cy;
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x) {
            const plat::COLORREF p = plat::GetPixel(dc, x, y);
            grey.pixels.push_back(static_cast<unsigned char>(
                (plat::GetRValue(p) + plat::GetGValue(p) + plat::GetBValue(p)) / 3));
        }
    plat::DeleteDC(dc);
    return grey;
}

// The text printed, the top left part of its page (width x height at the
// screen's 96 dots per inch) read back; empty when it could not be.
Grey OnPaper(TeBaseText& text, const RenderOptions& options, const std::string& base, int width, int height) {
    std::vector<RenderedLine> lines;
    Grey grey;
    if (!RenderTextToPdf(text, options, base + ".pdf", lines)) return grey;
    const std::string command = "pdftoppm -r 96 -gray -singlefile -x 0 -y 0 -W " + std::to_string(width) +
                                " -H " + std::to_string(height) + " " + base + ".pdf " + base;
    if (std::system(command.c_str()) != 0 || !ReadPgm(base + ".pgm", grey.width, grey.height, grey.pixels))
        return {};
    return grey;
}

Ink InkOf(const Grey& g) {
    return InkOf(g.width, g.height, [&](int x, int y) { return g.At(x, y) < 160; });
}

// A small line on the screen keeps the advances and the glyph sizes it has
// on paper: at the same resolution its ink spans the same box and fills as
// many columns, within a pixel per glyph (no glyphs shrunk inside their
// advances, which shows as "Ф л а н е ц").
TEST_F(PaintTest, ScreenTextHasThePapersAdvancesAndGlyphs) {
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is missing";
    const std::string word = plat::Utf8ToCodePage("Фланец 160h14");
    const int glyphs = 13;
    for (float scale : {0.46f, 1.0f}) {
        SCOPED_TRACE(scale);
        RenderOptions options;
        options.scale = scale;
        auto screenText = MakeText({word}), paperText = MakeText({word});
        Ink screen = InkOf(OnScreen(*screenText, options));
        Ink paper = InkOf(OnPaper(*paperText, options, ::testing::TempDir() + "te_advances", 600, 200));
        ASSERT_GT(screen.right, screen.left);
        ASSERT_GT(paper.right, paper.left);
        EXPECT_NEAR(screen.right - screen.left, paper.right - paper.left, glyphs);
        EXPECT_NEAR(screen.bottom - screen.top, paper.bottom - paper.top, 2);
        EXPECT_NEAR(screen.columns, paper.columns, glyphs);
    }
}

} // namespace
}  // namespace tetest::paint_test

namespace tetest::paint_test {
namespace {

// The ink of a grey picture in detail: its box, its columns with ink, its
// mass (darkness summed, 1 a black pixel) and its part-covered pixels.
struct GreyInk {
    Ink box;
    double mass = 0;
    int partial = 0;
};

GreyInk GreyInkOf(const Grey& picture) {
    GreyInk ink;
    ink.box = InkOf(picture);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const int g = picture.At(x, y);
            ink.mass += (255 - g) / 255.0;
            ink.partial += g > 40 && g < 215;
        }
    return ink;
}

// Text on the screen has the glyphs it has on paper at every scale, small
// pixel sizes included: the same ink box within a pixel or two, the same
// columns within half a pixel per glyph and about the same amount of ink,
// drawn with soft edges. Glyphs of a font rounded to whole pixels come out up to a
// fifth narrower than their places and show as letter-spaced text.
TEST_F(PaintTest, ScreenGlyphsMatchThePaperAtEveryScale) {
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is missing";
    const std::string word = plat::Utf8ToCodePage("Фланец");
    const int glyphs = 6;
    struct Case {
        const char* font;
        float height;
        bool italic;
    };
    for (const Case& c : {Case{"Arial", 5.0f, true}, Case{"Times New Roman", 3.5f, false}})
        for (float scale : {0.46f, 0.3f, 0.2f, 0.75f, 1.0f}) {
            SCOPED_TRACE(std::string(c.font) + " " + std::to_string(c.height) + " mm at " +
                         std::to_string(scale));
            Style().fontName = c.font;
            Style().ext[0].height = c.height;
            Style().InitFlags(c.italic ? kTeItalic : 0);
            RenderOptions options;
            options.scale = scale;
            auto screenText = MakeText({word}), paperText = MakeText({word});
            GreyInk screen = GreyInkOf(OnScreen(*screenText, options));
            GreyInk paper =
                GreyInkOf(OnPaper(*paperText, options, ::testing::TempDir() + "te_glyphs", 400, 150));
            ASSERT_GT(paper.box.right, paper.box.left);
            ASSERT_GT(screen.box.right, screen.box.left);
            EXPECT_NEAR(screen.box.right - screen.box.left, paper.box.right - paper.box.left, 1);
            EXPECT_NEAR(screen.box.bottom - screen.box.top, paper.box.bottom - paper.box.top, 2);
            EXPECT_NEAR(screen.box.columns, paper.box.columns, glyphs / 2);
            EXPECT_NEAR(screen.mass / paper.mass, 1.0, 0.05) << screen.mass << " " << paper.mass;
            EXPECT_GT(screen.partial, 2 * glyphs);
        }
}

} // namespace
}  // namespace tetest::paint_test
