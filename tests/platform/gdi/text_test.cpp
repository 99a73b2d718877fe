// Fonts, metrics and text output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/exact_fonts.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "tests/platform/gdi/gdi_fixture.h"
#include "tests/support/temp_dir.h"

namespace text_test {

using namespace plat;
using gditest::Canvas;
using gditest::kWhite;

namespace {

HFONT MakeFont(const char* face, int height, int weight = FW_NORMAL, bool italic = false) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(lf);
}

// Selects a font into a context for the life of the object.
class WithFont {
public:
    WithFont(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
    ~WithFont() {
        SelectObject(dc_, old_);
        DeleteObject(font_);
    }

private:
    HDC dc_;
    HFONT font_;
    HGDIOBJ old_;
};

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

} // namespace

TEST(GdiFonts, DesktopNamesMapToLiberationAndOthersToDejaVu) {
    struct Case {
        const char* face;
        int weight;
        bool italic;
        const char* file;
    };
    const Case cases[] = {
        {"Arial", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
        {"arial", FW_BOLD, false, "LiberationSans-Bold.ttf"},
        {"Times New Roman", FW_NORMAL, true, "LiberationSerif-Italic.ttf"},
        {"Courier New", FW_NORMAL, false, "LiberationMono-Regular.ttf"},
        {"GOST type A", FW_NORMAL, false, "DejaVuSans.ttf"},
        {"", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
    };
    HDC ic = CreateIC("DISPLAY");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        WithFont font(ic, MakeFont(c.face, -16, c.weight, c.italic));
        EXPECT_EQ(FileName(GetFontFilePath(ic)), c.file);
    }
    DeleteDC(ic);
}

TEST(GdiFonts, MetricsFollowTheCellAndCharacterHeights) {
    HDC ic = CreateIC("DISPLAY");
    {
        // A character height of 16 pixels: the cell is the font's Windows
        // ascent plus descent (1854 + 434 units of 2048).
        WithFont font(ic, MakeFont("Arial", -16));
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetricsA(ic, &tm));
        EXPECT_EQ(tm.tmHeight, 18);
        EXPECT_EQ(tm.tmAscent, 15);
        EXPECT_EQ(tm.tmDescent, 3);
        EXPECT_EQ(tm.tmInternalLeading, 2);
        EXPECT_EQ(tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE), TMPF_VECTOR | TMPF_TRUETYPE);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH); // set for variable pitch
        EXPECT_GT(tm.tmAveCharWidth, 0);
    }
    {
        WithFont font(ic, MakeFont("Arial", 30)); // a cell height of 30
        TEXTMETRIC tm;
        GetTextMetricsA(ic, &tm);
        EXPECT_EQ(tm.tmHeight, 30);
    }
    {
        WithFont font(ic, MakeFont("Courier New", -20));
        TEXTMETRIC tm;
        GetTextMetricsA(ic, &tm);
        EXPECT_FALSE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);
        SIZE a, b;
        GetTextExtentPoint32A(ic, "iii", 3, &a);
        GetTextExtentPoint32A(ic, "WWW", 3, &b);
        EXPECT_EQ(a.cx, b.cx);
    }
    DeleteDC(ic);
}

// A font between whole pixels: its unrounded advances grow in proportion to
// its exact height and width, and its LOGFONT holds them rounded (never 0
// for a size that is not).
TEST(GdiFonts, ExactFontsKeepFractionsOfAPixel) {
    HDC ic = CreateIC("DISPLAY");
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
    auto advances = [&](double height, double width) {
        std::vector<float> w(10);
        WithFont font(ic, CreateFontExact(lf, height, width));
        EXPECT_TRUE(GetCharWidthFloatA(ic, '0', '9', w.data()));
        return w;
    };
    // Natural width: advances in proportion to the height, to a fraction.
    std::vector<float> a = advances(-13.25, 0), b = advances(-26.5, 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(b[i], 2 * a[i], 1e-3);
        EXPECT_NEAR(a[i], 13.25 * 1139 / 2048, 1e-3); // Liberation Sans digits: 1139 units of 2048
    }
    // A width a quarter more widens every advance by a quarter.
    std::vector<float> c = advances(-13.25, 5.0), d = advances(-13.25, 6.25);
    for (int i = 0; i < 10; ++i) EXPECT_NEAR(d[i], 1.25 * c[i], 1e-3);
    LOGFONT back;
    HFONT tiny = CreateFontExact(lf, -0.4, 0.3);
    ASSERT_TRUE(GetLogFont(tiny, &back));
    EXPECT_EQ(back.lfHeight, -1);
    EXPECT_EQ(back.lfWidth, 1);
    DeleteObject(tiny);
    HFONT odd = CreateFontExact(lf, std::nan(""), -5);
    ASSERT_TRUE(GetLogFont(odd, &back));
    EXPECT_EQ(back.lfHeight, 0); // the LOGFONT's own
    EXPECT_EQ(back.lfWidth, 0);
    DeleteObject(odd);
    EXPECT_FALSE(GetCharWidthFloatA(ic, 10, 300, nullptr));
    DeleteDC(ic);
}

TEST(GdiFonts, ExtentsAreSumsOfWholePixelAdvances) {
    HDC ic = CreateIC("DISPLAY");
    WithFont font(ic, MakeFont("Arial", -13));
    int widths[256];
    ASSERT_TRUE(GetCharWidthA(ic, 0, 255, widths));
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(ic, "Hello", 5, &size));
    EXPECT_EQ(size.cx, widths[int('H')] + widths[int('e')] + 2 * widths[int('l')] + widths[int('o')]);
    EXPECT_EQ(size.cy, 15);
    // Cyrillic letters of the code page have glyphs; the Cyrillic A (0xC0)
    // is as wide as the Latin one in these metric-compatible fonts.
    EXPECT_EQ(widths[0xC0], widths[int('A')]);
    GetTextExtentPoint32A(ic, "", 0, &size);
    EXPECT_EQ(size.cx, 0);
    // Tabs expand to multiples of eight average widths.
    TEXTMETRIC tm;
    GetTextMetricsA(ic, &tm);
    std::uint32_t tabbed = GetTabbedTextExtentA(ic, "a\tb", 3, 0, nullptr);
    EXPECT_EQ(int(tabbed & 0xFFFF), 8 * tm.tmAveCharWidth + widths[int('b')]);
    EXPECT_EQ(int(tabbed >> 16), tm.tmHeight);
    GLYPHMETRICS gm;
    ASSERT_EQ(GetGlyphOutlineA(ic, 'M', GGO_METRICS, &gm, 0, nullptr, nullptr), 0u);
    EXPECT_GE(int(gm.gmBlackBoxY), 9); // the capital height, 0.69 em
    EXPECT_LE(int(gm.gmBlackBoxY), 11);
    EXPECT_EQ(gm.gmptGlyphOrigin.y, int(gm.gmBlackBoxY)); // stands on the baseline
    EXPECT_EQ(gm.gmCellIncX, widths[int('M')]);
    MAT2 twice{};
    twice.eM11.value = 2;
    twice.eM22.value = 1;
    EXPECT_EQ(GetGlyphOutlineA(ic, 'M', GGO_METRICS, &gm, 0, nullptr, &twice), GDI_ERROR);
    EXPECT_FALSE(GetCharWidthA(ic, 10, 300, widths));
    // Logical units: a millimetre font in MM_LOMETRIC measures in tenths of millimetres.
    SetMapMode(ic, MM_LOMETRIC);
    WithFont metric(ic, MakeFont("Arial", -50));
    GetTextExtentPoint32A(ic, "X", 1, &size);
    EXPECT_GT(size.cy, 50);
    EXPECT_LT(size.cy, 65);
    DeleteDC(ic);
}

TEST(GdiText, OutputHonoursAlignmentColourAndBackground) {
    Canvas canvas(120, 40);
    WithFont font(canvas.dc(), MakeFont("Arial", -20));
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), RGB(255, 0, 0));
    SIZE size;
    GetTextExtentPoint32A(canvas.dc(), "HH", 2, &size);
    TextOutA(canvas.dc(), 10, 5, "HH", 2); // top-left alignment
    EXPECT_GT(canvas.CountNot(kWhite, 10, 5, 10 + size.cx, 5 + size.cy), 20);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 10, 40), 0);
    EXPECT_EQ(canvas.CountNot(kWhite, 10 + size.cx + 1, 0, 120, 40), 0);

    canvas.Clear(kWhite);
    SetTextAlign(canvas.dc(), TA_RIGHT | TA_BASELINE);
    TextOutA(canvas.dc(), 100, 30, "HH", 2);
    EXPECT_EQ(canvas.CountNot(kWhite, 100, 0, 120, 40), 0);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 31, 120, 40), 0); // "H" has nothing below the baseline
    EXPECT_GT(canvas.CountNot(kWhite, 100 - size.cx, 10, 100, 30), 20);

    canvas.Clear(kWhite);
    SetTextAlign(canvas.dc(), TA_LEFT | TA_TOP);
    SetBkMode(canvas.dc(), OPAQUE);
    SetBkColor(canvas.dc(), RGB(0, 0, 255));
    TextOutA(canvas.dc(), 0, 0, "..", 2);
    EXPECT_EQ(canvas.Pixel(1, 1), RGB(0, 0, 255));

    // Updating the current position moves it by the text's width.
    SetTextAlign(canvas.dc(), TA_UPDATECP);
    MoveToEx(canvas.dc(), 5, 5, nullptr);
    TextOutA(canvas.dc(), 0, 0, "HH", 2);
    POINT pos;
    GetCurrentPositionEx(canvas.dc(), &pos);
    EXPECT_EQ(pos.x, 5 + size.cx);
    EXPECT_FALSE(TextOutA(canvas.dc(), 0, 0, nullptr, 3));
}

namespace {

// The reference points of a text laid out character by character: each
// character's advance plus `gap` pixels along the direction of `tenths` of a
// degree from (x, y).
std::vector<POINT> LaidOut(HDC dc, const std::string& text, int x, int y, int tenths, double gap) {
    std::vector<POINT> origins;
    const double a = tenths / 10.0 * M_PI / 180.0;
    double along = 0;
    for (char c : text) {
        origins.push_back({x + int(std::lround(along * std::cos(a))), y - int(std::lround(along * std::sin(a)))});
        SIZE size;
        GetTextExtentPoint32A(dc, &c, 1, &size);
        along += size.cx + gap;
    }
    return origins;
}

// Every inked pixel of one picture has an inked pixel of the other at most
// one pixel away, both ways.
bool WithinAPixel(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int width) {
    const int height = int(a.size()) / width;
    auto inked = [&](const std::vector<std::uint32_t>& p, int x, int y) {
        return x >= 0 && y >= 0 && x < width && y < height && (p[std::size_t(y * width + x)] & 0xFF) < 128;
    };
    for (const auto* p : {&a, &b}) {
        const auto& other = p == &a ? b : a;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                if (!inked(*p, x, y)) continue;
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) near = inked(other, x + dx, y + dy);
                if (!near) return false;
            }
    }
    return true;
}

} // namespace

// A run placed character by character draws what the characters drawn one by
// one at the same points draw: the same pixels level, within a pixel turned.
TEST(GdiText, RunsAtTheirOwnPointsLookAsTheirCharactersAlone) {
    struct Case {
        int tenths;
        unsigned align;
        int bkMode;
        bool exact;
    };
    const Case cases[] = {
        {0, TA_BASELINE | TA_LEFT, TRANSPARENT, true},
        // Opaque cells all go under the glyphs (one by one, a cell covers
        // the overhang of the glyph before it).
        {0, TA_TOP | TA_LEFT, OPAQUE, false},
        // Where two glyphs' edges share a pixel, a run blends it once and
        // characters drawn one by one twice.
        {0, TA_BOTTOM | TA_RIGHT, TRANSPARENT, false},
        {300, TA_BASELINE | TA_LEFT, TRANSPARENT, false},
        {900, TA_BASELINE | TA_CENTER, TRANSPARENT, false},
    };
    const std::string text = "100H7 \xd4\xeb\xe0\xed\xe5\xf6"; // "Фланец" in the code page
    for (const Case& c : cases) {
        Canvas alone(320, 240), run(320, 240);
        std::vector<POINT> origins;
        for (Canvas* canvas : {&alone, &run}) {
            LOGFONT lf;
            lf.lfHeight = -24;
            lf.lfEscapement = c.tenths;
            std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
            WithFont font(canvas->dc(), CreateFontIndirectA(lf));
            SetTextAlign(canvas->dc(), c.align);
            SetBkMode(canvas->dc(), c.bkMode);
            SetBkColor(canvas->dc(), RGB(200, 200, 255));
            origins = LaidOut(canvas->dc(), text, 40, 200, c.tenths, 1.5);
            if (canvas == &alone)
                for (std::size_t i = 0; i < text.size(); ++i)
                    TextOutA(canvas->dc(), origins[i].x, origins[i].y, &text[i], 1);
            else
                EXPECT_TRUE(TextOutAtA(canvas->dc(), text.data(), int(text.size()), origins.data()));
        }
        EXPECT_GT(run.CountNot(kWhite, 0, 0, 320, 240), 100) << c.tenths;
        if (c.bkMode == OPAQUE)
            EXPECT_EQ(run.Pixel(origins[0].x + 1, origins[0].y + 1), RGB(200, 200, 255));
        else if (c.exact)
            EXPECT_EQ(alone.Snapshot(), run.Snapshot()) << c.tenths << ' ' << c.align;
        else
            EXPECT_TRUE(WithinAPixel(alone.Snapshot(), run.Snapshot(), 320)) << c.tenths << ' ' << c.align;
    }
    Canvas canvas(10, 10);
    EXPECT_TRUE(TextOutAtA(canvas.dc(), "", 0, nullptr));
    EXPECT_FALSE(TextOutAtA(canvas.dc(), "ab", 2, nullptr));
    EXPECT_FALSE(TextOutAtA(canvas.dc(), nullptr, 2, nullptr));
    EXPECT_FALSE(TextOutAtA(canvas.dc(), "ab", -1, nullptr));
    HDC recording = CreateRecordingDC(10, 10);
    const POINT two[] = {{1, 2}, {5, 2}};
    TextOutAtA(recording, "ab", 2, two);
    EXPECT_EQ(TakeRecording(recording).back(), "TextOutAtA(ab,1,2,5,2)");
    DeleteDC(recording);
}

// What pdftotext reads of a printed page.
std::string PdfText(const std::string& pdf) {
    const std::string txt = pdf + ".txt";
    if (std::system(("pdftotext -enc UTF-8 " + pdf + " " + txt).c_str()) != 0) return {};
    std::ifstream in(txt);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// A printed run keeps its text whatever gaps its layout puts between the
// characters; a character the font has no glyph for comes out as itself.
TEST(GdiText, PrintedRunsKeepTheirText) {
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is missing";
    z5test::TempDir dir;
    PrinterSettings settings;
    settings.outputPath = dir.file("runs.pdf");
    HDC dc = CreatePrinterDC(settings);
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(StartDoc(dc, "runs"), 1);
    ASSERT_EQ(StartPage(dc), 1);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    struct Run {
        const char* text;
        int tenths;
        double gap; // pixels at 600 dpi between the characters' advances
        const char* read;
    };
    const Run runs[] = {
        {"100H7", 0, 0, "100H7"},
        {"(+0,035)", 0, 12, "(+0,035)"},
        {"Paragraph", 0, 25, "Paragraph"},
        {"\xcb\xe8\xf1\xf2\xee\xe2", 0, 10, "Листов"},
        {"160h14", 900, 8, "160h14"},
        {"\x01\x98", 0, 0, "\xef\xbf\xbd"}, // the code page's undefined byte
    };
    // The first page draws each run at once, the second its characters one
    // by one at the same points.
    for (bool alone : {false, true}) {
        if (alone) {
            ASSERT_EQ(EndPage(dc), 1);
            ASSERT_EQ(StartPage(dc), 1);
            SetTextAlign(dc, TA_BASELINE | TA_LEFT);
        }
        int y = 600;
        for (const Run& r : runs) {
            LOGFONT lf;
            lf.lfHeight = -84; // 3.5 mm
            lf.lfEscapement = r.tenths;
            std::strncpy(lf.lfFaceName, "Arial", LF_FACESIZE - 1);
            HFONT font = CreateFontIndirectA(lf);
            HGDIOBJ old = SelectObject(dc, font);
            const std::string text = r.text;
            const std::vector<POINT> origins = LaidOut(dc, text, r.tenths ? 4000 : 600, y, r.tenths, r.gap);
            if (alone)
                for (std::size_t i = 0; i < text.size(); ++i) TextOutA(dc, origins[i].x, origins[i].y, &text[i], 1);
            else
                EXPECT_TRUE(TextOutAtA(dc, text.data(), int(text.size()), origins.data()));
            SelectObject(dc, old);
            DeleteObject(font);
            y += 400;
        }
    }
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    const std::string read = PdfText(settings.outputPath);
    for (const Run& r : runs) EXPECT_NE(read.find(r.read), std::string::npos) << r.read << " in\n" << read;
    // Both pages as a reader renders them: the same within a pixel.
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is missing";
    const std::string stem = dir.file("page");
    ASSERT_EQ(std::system(("pdftoppm -r 100 -gray " + settings.outputPath + " " + stem).c_str()), 0);
    std::vector<std::uint32_t> pages[2];
    int width = 0;
    for (int p = 0; p < 2; ++p) {
        std::ifstream in(stem + "-" + std::to_string(p + 1) + ".pgm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxValue = 0;
        in >> magic >> w >> h >> maxValue;
        in.get();
        ASSERT_EQ(magic, "P5");
        std::vector<unsigned char> grey(std::size_t(w) * std::size_t(h));
        in.read(reinterpret_cast<char*>(grey.data()), std::streamsize(grey.size()));
        ASSERT_TRUE(in);
        pages[p].assign(grey.begin(), grey.end());
        width = w;
    }
    EXPECT_GT(std::count_if(pages[1].begin(), pages[1].end(), [](std::uint32_t v) { return v < 128; }), 500);
    EXPECT_TRUE(WithinAPixel(pages[0], pages[1], width));
}

TEST(GdiText, DrawTextWrapsCentresAndMeasures) {
    Canvas canvas(100, 100);
    WithFont font(canvas.dc(), MakeFont("Arial", -12));
    TEXTMETRIC tm;
    GetTextMetricsA(canvas.dc(), &tm);
    RECT r{0, 0, 60, 100};
    int h = DrawTextA(canvas.dc(), "one two three four", -1, &r, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_GE(h, 2 * tm.tmHeight);
    EXPECT_LE(r.right, 60);
    // Words wider than the box keep their own lines.
    RECT narrow{0, 0, 5, 100};
    EXPECT_EQ(DrawTextA(canvas.dc(), "aaaa bbbbbbbbbb c", -1, &narrow, DT_WORDBREAK | DT_CALCRECT),
              3 * tm.tmHeight);
    RECT single{0, 0, 100, 100};
    EXPECT_EQ(DrawTextA(canvas.dc(), "&File", -1, &single, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    SIZE size;
    GetTextExtentPoint32A(canvas.dc(), "File", 4, &size);
    EXPECT_EQ(single.right, size.cx); // the mnemonic marker takes no room
    RECT box{0, 0, 100, 100};
    DrawTextA(canvas.dc(), "X", 1, &box, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_EQ(canvas.CountNot(kWhite, 0, 0, 40, 100), 0);
    EXPECT_GT(canvas.CountNot(kWhite, 40, 40, 60, 60), 0);
}

// A line too wide for its box: a path keeps its start and its file name and
// loses the middle of its folder; anything else loses its end; DrawTextA
// draws what EllipsisText gives.
TEST(GdiText, EllipsesShortenThePathsFolderOrTheEnd) {
    Canvas canvas(400, 40);
    WithFont font(canvas.dc(), MakeFont("Arial", -12));
    auto width = [&](const std::string& t) {
        SIZE size{};
        GetTextExtentPoint32A(canvas.dc(), t.data(), int(t.size()), &size);
        return int(size.cx);
    };
    const std::string printed = "Printed to /home/user/Documents/Projects/2024/Notes.pdf";
    const unsigned both = DT_PATH_ELLIPSIS | DT_END_ELLIPSIS;
    const int whole = width(printed), name = width("Printed to /.../Notes.pdf");
    // Fitting, or without a flag: as it is.
    EXPECT_EQ(EllipsisText(canvas.dc(), printed, whole, both), printed);
    EXPECT_EQ(EllipsisText(canvas.dc(), printed, 50, 0), printed);
    for (int box : {whole - 1, (whole + name) / 2, name + 1, name}) {
        SCOPED_TRACE(box);
        const std::string shown = EllipsisText(canvas.dc(), printed, box, both);
        EXPECT_LE(width(shown), box);
        EXPECT_EQ(shown.rfind("Printed to /", 0), 0u) << shown;
        ASSERT_GE(shown.size(), 10u);
        EXPECT_EQ(shown.substr(shown.size() - 10), "/Notes.pdf") << shown;
        EXPECT_NE(shown.find("..."), std::string::npos) << shown;
        // No more goes than the box needs: one more character would not fit.
        EXPECT_LT(box - width(shown), width("W")) << shown;
    }
    // The folder's start and end stay in equal parts.
    const std::string half = EllipsisText(canvas.dc(), printed, (whole + name) / 2, both);
    const std::size_t dots = half.find("..."), kept = half.size() - 3 - std::string("Printed to /").size() - 10;
    EXPECT_EQ(dots, std::string("Printed to /").size() + (kept + 1) / 2) << half;
    // Too narrow for the name after "...": the end goes too; a text with
    // one separator or none loses its end.
    const std::string narrow = EllipsisText(canvas.dc(), printed, name - 1, both);
    EXPECT_LE(width(narrow), name - 1);
    EXPECT_EQ(narrow.substr(narrow.size() - 3), "...");
    const std::string zoom = EllipsisText(canvas.dc(), "Zoom in/out of the picture", width("Zoom in/out"), both);
    EXPECT_EQ(zoom.rfind("Zoom in", 0), 0u) << zoom;
    EXPECT_EQ(zoom.substr(zoom.size() - 3), "...") << zoom;
    EXPECT_LE(width(zoom), width("Zoom in/out"));
    EXPECT_EQ(EllipsisText(canvas.dc(), printed, name - 1, DT_PATH_ELLIPSIS), "Printed to /.../Notes.pdf");
    EXPECT_EQ(EllipsisText(canvas.dc(), "abc", 1, both), "...");

    // Drawn: the same pixels as the shortened text drawn as it is.
    Canvas other(400, 40);
    WithFont otherFont(other.dc(), MakeFont("Arial", -12));
    RECT box{0, 0, name + 10, 40};
    DrawTextA(canvas.dc(), printed.c_str(), -1, &box, DT_SINGLELINE | both);
    const std::string shown = EllipsisText(other.dc(), printed, name + 10, both);
    DrawTextA(other.dc(), shown.c_str(), -1, &box, DT_SINGLELINE);
    EXPECT_GT(canvas.CountNot(kWhite, 0, 0, 400, 40), 50);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 400; ++x) ASSERT_EQ(canvas.Pixel(x, y), other.Pixel(x, y)) << x << "," << y;
}

TEST(GdiDib, PackedBitmapsAreValidatedOnLoad) {
    std::vector<unsigned char> block(sizeof(BITMAPINFOHEADER) + 2 * 4 + 4);
    BITMAPINFOHEADER h;
    h.biWidth = 3;
    h.biHeight = 1;
    h.biBitCount = 1;
    h.biClrUsed = 2;
    std::memcpy(block.data(), &h, sizeof h);
    TDib dib;
    EXPECT_TRUE(dib.Load(block.data(), block.size()));
    EXPECT_EQ(dib.Width(), 3);
    EXPECT_EQ(dib.BitsSize(), 4u);
    EXPECT_FALSE(dib.Load(block.data(), block.size() - 1));
    EXPECT_FALSE(dib.IsOK());
    h.biHeight = -70000;
    std::memcpy(block.data(), &h, sizeof h);
    EXPECT_FALSE(dib.Load(block.data(), block.size()));
    EXPECT_FALSE(dib.Load(nullptr, 100));
}

}  // namespace text_test
