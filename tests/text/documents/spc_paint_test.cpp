// Painting of specifications, looked at in pixels: frames in their pens,
// title blocks numbered page by page, the specification table's title
// cells, element lines with their grey template texts, the drop of texts
// below the centre of their cells, merged cells and the empty lines that
// fill a page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "gui/gdc.h"
#include "gui/object_pens.h"
#include "platform/gdi/gdi.h"
#include "tests/documents/styles/styles_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/text/documents/documents_fixture.h"
#include "tests/text/documents/spc_fixture.h"
#include "text/documents/spc_string_table.h"
#include "text/documents/spc_view_object.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_formater.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

namespace spc_paint_test {
namespace {

namespace {

using spctest::CellText;
using spctest::Elm;
using spctest::ScriptedSource;

constexpr unsigned kTitle = 34878;
constexpr unsigned kPageNumber = 0xC007;
// Columns of the line table; the last holds a template text.
constexpr float kColumns[] = {0, 20, 60, 150, 170, 185};
constexpr int kRows = 5;

TeBaseText* Text(const TeRectMM& r, const char* text) {
    auto* t = new TeBaseText(10);
    auto* line = new TeTextLine(t);
    t->lines.Add(line);
    if (text) line->SetNewStr(text, true);
    *t->frames[0] = TeTextFrame{r.left + 1, r.top - 1, r.right - 1, r.bottom + 1, 0};
    t->flags |= TeBaseText::kFillAllowed;
    return t;
}

// Cells in table coordinates, the table's top at 0.
void Cell(TeTbl& t, float l, float top, float r, float b, unsigned id, const char* text = nullptr) {
    const TeRectMM rect{l, top, r, b};
    t.AddCell(Text(rect, text), new TeRectMM(rect), nullptr, id);
}

void Box(TeTbl& t, float w, float h) {
    t.AddLine(new TeTblLine(0, 0, w, 0, 0));
    t.AddLine(new TeTblLine(0, -h, w, -h, 0));
    t.AddLine(new TeTblLine(0, 0, 0, -h, 0));
    t.AddLine(new TeTblLine(w, 0, w, -h, 0));
}

// The specification table: a 15 mm header of title cells 34878.. over five
// rows of 8 mm; the last column's cell of the first row, which the line
// table is cut from, holds "MM".
TeTbl* LinesTable() {
    auto* t = new TeTbl;
    for (int c = 0; c < 5; ++c)
        Cell(*t, kColumns[c], 0, kColumns[c + 1], -15, c < 4 ? kTitle + unsigned(c) : 0xFFFFu,
             c < 4 ? nullptr : "K");
    for (int row = 0; row < kRows; ++row)
        for (int c = 0; c < 5; ++c) {
            const float top = -15.0f - 8.0f * float(row);
            Cell(*t, kColumns[c], top, kColumns[c + 1], top - 8, unsigned(11 + 5 * row + c),
                 c == 4 && row == 0 ? "MM" : nullptr);
        }
    const float h = 15.0f + 8.0f * kRows;
    Box(*t, 185, h);
    for (int row = 0; row <= kRows; ++row)
        t->AddLine(new TeTblLine(0, -15.0f - 8 * float(row), 185, -15.0f - 8 * float(row), 0));
    for (int c = 1; c < 5; ++c) t->AddLine(new TeTblLine(kColumns[c], 0, kColumns[c], -h, 0));
    return t;
}

// The title block: the page number's cell and an empty one.
TeTbl* TitleTable() {
    auto* t = new TeTbl;
    Cell(*t, 0, 0, 100, -20, kPageNumber);
    Cell(*t, 100, 0, 185, -20, 0xFFFF);
    Box(*t, 185, 20);
    t->AddLine(new TeTblLine(100, 0, 100, -20, 0));
    return t;
}

void WriteLibrary(const std::string& path) {
    stytest::LibWriter lib(path, TeFormBank::kRootName);
    FormSheet sheet("specification");
    sheet.number = 3.0;
    sheet.stampOn = true;
    sheet.stampNumber = 3.0;
    sheet.externalPen = 1;
    sheet.frame.pen = 0;
    lib.Put(sheet, TeFormBank::kGraphic);
    TeStamp form;
    form.name = "specification";
    form.number = 3.0;
    TeTblPosition top;
    top.corner = 6;
    top.anchor = 3;
    top.spcTable = true;
    form.AddTable(LinesTable(), top, "lines");
    TeTblPosition bottom;
    bottom.corner = 8;
    bottom.anchor = 7;
    form.AddTable(TitleTable(), bottom, "title");
    lib.PutInCatalog(form, TeFormBank::kStamp);
}

class SpcPaint : public tetest::EngineTest {
protected:
    static constexpr int kPx = 4; // pixels a millimetre

    SpcPaint() : pixels(double(kPx)) {
        WriteLibrary(dir.file("spc.lyt"));
        source.library = dir.file("spc.lyt");
        source.form = source.nextForm = 3.0;
        keptOutside = SetEnableDrawOutsideFrame(true);
        keptInside = SetEnableDrawInsideFrame(true);
        keptStamp = SetEnableDrawStamp(true);
    }
    ~SpcPaint() override {
        SetEnableDrawOutsideFrame(keptOutside);
        SetEnableDrawInsideFrame(keptInside);
        SetEnableDrawStamp(keptStamp);
    }

    std::unique_ptr<SpcViewObject> View() {
        auto v = std::make_unique<SpcViewObject>(1.0f);
        v->source = &source;
        EXPECT_TRUE(v->InitEx(nullptr, 1.0f));
        return v;
    }

    // Paints one page into a fresh picture of the sheet, the page's top-left
    // corner at the picture's; written out as a PNG to look at.
    std::unique_ptr<GDC> Paint(SpcViewObject& view, int page, const char* png = nullptr,
                               int height = 297 * kPx) {
        auto dc = std::make_unique<GDC>(plat::CreateRecordingDC(210 * kPx, height), GDC::AutoDelete);
        plat::SetRecording(dc->GetHDC(), true);
        TeRectMM r;
        view.GetPageRect(page, r);
        view.SetDC(dc.get());
        SetSPCTransformMatrix(-r.left, -r.top, 0, 0, 0, 0, 0);
        Rect_<long> clip{0, 0, 210 * kPx, height};
        view.DrawPage(page, clip);
        ReSetSPCTransformMatrix();
        view.SetDC(nullptr);
        if (png) plat::WriteDCToPng(dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/" + png);
        return dc;
    }

    // Pixels of pixel row y, x0 <= x < x1, mostly of the colour's own
    // channel (red 0x0000FF or blue 0xFF0000).
    static int Pens(GDC& dc, int y, int x0, int x1, plat::COLORREF colour) {
        int n = 0;
        for (int x = x0; x < x1; ++x) {
            const plat::COLORREF c = plat::GetPixel(dc.GetHDC(), x, y);
            const int r = plat::GetRValue(c), b = plat::GetBValue(c), g = plat::GetGValue(c);
            if (colour == 0x0000FF ? (r > 200 && b < 100 && g < 100) : (b > 200 && r < 100 && g < 100)) ++n;
        }
        return n;
    }
    // Dark pixels (red below 128) in a box given in mm from the sheet's
    // top-left corner.
    static int Ink(GDC& dc, double x0, double y0, double x1, double y1) {
        int n = 0;
        for (long y = std::lround(y0 * kPx); y < std::lround(y1 * kPx); ++y)
            for (long x = std::lround(x0 * kPx); x < std::lround(x1 * kPx); ++x)
                if (plat::GetRValue(plat::GetPixel(dc.GetHDC(), int(x), int(y))) < 128) ++n;
        return n;
    }
    // Where things lie on the sheet (mm, downward): the table's left edge
    // and top on the border's top-left corner, the top of data row `row`.
    static constexpr double kLeft = 20, kTop = 5;
    static double Row(int row) { return kTop + 15 + 8.0 * row; }
    static double Column(int c) { return kLeft + kColumns[c]; }
    // Inside cell (row, column), clear of its lines.
    int CellInk(GDC& dc, int row, int c) {
        return Ink(dc, Column(c) + 0.6, Row(row) + 0.6, Column(c + 1) - 0.6, Row(row) + 7.4);
    }

    z5test::TempDir dir;
    tdtest::FixedPixels pixels;
    ScriptedSource source;
    bool keptOutside = false, keptInside = false, keptStamp = false;
};

} // namespace

TEST_F(SpcPaint, FramesInTheirPens) {
    PenCacheOptContainer pens;
    pens.systemPens[1] = GrPen(0x0000FF, 3, 0); // outer frame: red, 3 pixels
    pens.systemPens[0] = GrPen(0xFF0000, 1, 0); // inner frame: blue, 1 pixel
    source.elms = std::vector<Elm>(2);
    auto view = View();
    {
        auto dc = Paint(*view, 0, "spc_frames.png");
        // Across the sheet below the specification table and above the title
        // block: the outer frame on both edges of the sheet, three pixels
        // wide, the inner one on the border, one or two.
        const int y = 250 * kPx;
        EXPECT_GE(Pens(*dc, y, 0, 3, 0x0000FF), 2);
        EXPECT_GE(Pens(*dc, y, 210 * kPx - 3, 210 * kPx, 0x0000FF), 1); // half of it on the sheet
        EXPECT_EQ(Pens(*dc, y, 0, 10, 0xFF0000), 0);
        const int inner = Pens(*dc, y, 20 * kPx - 2, 20 * kPx + 3, 0xFF0000);
        EXPECT_GE(inner, 1);
        EXPECT_LE(inner, 2);
        EXPECT_GE(Pens(*dc, y, 205 * kPx - 2, 205 * kPx + 3, 0xFF0000), 1);
        EXPECT_EQ(Pens(*dc, y, 10, 20 * kPx - 2, 0x0000FF) + Pens(*dc, y, 10, 20 * kPx - 2, 0xFF0000), 0);
    }
    // Frames switched off draw nothing; the tables stay.
    SetEnableDrawOutsideFrame(false);
    SetEnableDrawInsideFrame(false);
    auto dc = Paint(*view, 0);
    EXPECT_EQ(Pens(*dc, 250 * kPx, 0, 30 * kPx, 0x0000FF) + Pens(*dc, 250 * kPx, 0, 30 * kPx, 0xFF0000), 0);
    EXPECT_GT(Ink(*dc, 19.5, 30, 20.5, 40), 0);
}

TEST_F(SpcPaint, TitleBlocksAreNumberedFromTheStartPage) {
    source.elms = std::vector<Elm>(kRows + 1);
    auto view = View();
    ASSERT_EQ(view->GetCountPages(), 2);
    // The characters printed in the title block's band, in order.
    auto printed = [&](GDC& dc) {
        std::string out;
        for (const std::string& call : plat::TakeRecording(dc.GetHDC())) {
            // "TextOutAtA(text,x0,y0,...)": a run and its first character's point.
            char run[64] = {};
            int x = 0, y = 0;
            if (std::sscanf(call.c_str(), "TextOutAtA(%63[^,],%d,%d", run, &x, &y) == 3 && y > (297 - 25) * kPx)
                out += run;
        }
        return out;
    };
    // The page number's cell: the title block's left 100 mm, 20 mm high, on
    // the border's bottom-right corner.
    const double left = 205 - 185, top = 297 - 5 - 20;
    source.startPage = 3;
    for (int page = 0; page < 2; ++page) {
        auto dc = Paint(*view, page, page ? "spc_title_page2.png" : "spc_title_page1.png");
        EXPECT_GT(Ink(*dc, left + 1, top + 1, left + 99, top + 19), 0) << page;
        EXPECT_EQ(printed(*dc), std::to_string(3 + page)) << page;
    }
    // Pages without numbers.
    source.startPage = 0;
    auto dc = Paint(*view, 1);
    EXPECT_EQ(Ink(*dc, left + 1, top + 1, left + 99, top + 19), 0);
    EXPECT_EQ(printed(*dc), "");
}

TEST_F(SpcPaint, TitleCellsOfTheSpecificationTable) {
    source.elms = std::vector<Elm>(1);
    source.titleCells = {{1, 1}, {2, 2}, {3, 3}};
    source.titles = {{1, "MMM"}, {3, "MMM"}};
    auto view = View();
    auto header = [&](GDC& dc, int c) {
        return Ink(dc, Column(c) + 0.6, kTop + 0.6, Column(c + 1) - 0.6, kTop + 14.4);
    };
    {
        auto dc = Paint(*view, 0, "spc_title_cells.png");
        EXPECT_EQ(header(*dc, 0), 0);
        EXPECT_GT(header(*dc, 1), 0);
        EXPECT_EQ(header(*dc, 2), 0);
        EXPECT_GT(header(*dc, 3), 0);
    }
    // A stamp fill holding one of the title cells keeps the form's: only that
    // cell shows, with the fill's text.
    TeBaseElmText filled;
    filled.lines.Add(new TeBaseElmTextLine);
    filled.lines[0]->text = "MMM";
    ASSERT_TRUE(source.stampFill.SetStampText(&filled, kTitle + 2));
    auto dc = Paint(*view, 0);
    EXPECT_EQ(header(*dc, 1), 0);
    EXPECT_GT(header(*dc, 2), 0);
    EXPECT_EQ(header(*dc, 3), 0);
}

TEST_F(SpcPaint, TemplateTextsInGreyElementTextsInTheirColour) {
    source.elms = std::vector<Elm>(2);
    source.cells = {{{0, 1}, {{"MMMM"}}}, {{1, 1}, {{"MMMM"}}}};
    auto view = View();
    auto dc = Paint(*view, 0, "spc_grey.png");
    // The last column's template text, on element lines and on the empty
    // lines that fill the page: grey at its darkest (the form's own text of
    // the first row is drawn over it in black).
    for (int row = 1; row < kRows; ++row) {
        int darkest = 255, grey = 0;
        for (long y = std::lround((Row(row) + 0.6) * kPx); y < std::lround((Row(row) + 7.4) * kPx); ++y)
            for (long x = std::lround((Column(4) + 0.6) * kPx); x < std::lround((Column(5) - 0.6) * kPx);
                 ++x) {
                const plat::COLORREF c = plat::GetPixel(dc->GetHDC(), int(x), int(y));
                darkest = std::min<int>(darkest, plat::GetRValue(c));
                if (c == 0x7F7F7F) ++grey;
            }
        EXPECT_EQ(darkest, 127) << row;
        EXPECT_GT(grey, 0) << row;
    }
    // The element's own text in black.
    int black = 0;
    for (long y = std::lround((Row(0) + 0.6) * kPx); y < std::lround((Row(0) + 7.4) * kPx); ++y)
        for (long x = std::lround((Column(1) + 0.6) * kPx); x < std::lround((Column(2) - 0.6) * kPx); ++x)
            if (plat::GetPixel(dc->GetHDC(), int(x), int(y)) == 0) ++black;
    EXPECT_GT(black, 0);
}

TEST_F(SpcPaint, TextsAreLoweredByATenthOfTheirHeight) {
    source.elms = std::vector<Elm>(1);
    source.cells = {{{0, 2}, {{"MMMM"}}}};
    auto view = View();
    const int height = 40 * kPx; // the top of the sheet
    auto dc = Paint(*view, 0, "spc_drop.png", height);
    // The same cell text loaded again and drawn centred without the drop.
    TeSpcStringTable& row = *view->lineTable;
    TeFormater formater(nullptr, nullptr, nullptr);
    {
        TeBankContainersInstalled installed(view->GetTeEditContainers(0, true));
        view->UpdateTextOfStrTable(0, 0, 0, formater);
    }
    TeBaseText& cell = *row.cells[2];
    ASSERT_FALSE(cell.IsEmpty());
    const TeTextFrame& F = *cell.frames[0];
    float h = 0;
    {
        TeBankContainersInstalled installed(view->GetTeEditContainers(0, true));
        const TeRect G = cell.GabaritLinesInFrame(0);
        h = DataBank::GetTeBank()
                ->GetTextStyle(cell.GetStyle())
                ->GetTextStyleExt(cell.CountLineExtend())
                .height;
        ASSERT_GT(0.1f * h * kPx, 1.2f) << "too small to see";
        GDC ref(plat::CreateRecordingDC(210 * kPx, height), GDC::AutoDelete);
        SetSPCTransformMatrix(0, 0, 0, 0, 0, 0, 0);
        {
            // The row's top on the sheet: (20, -20).
            SpcTextHook hook(view.get(), 20 + F.left,
                             -20 + (F.top - (F.top - F.bottom) * 0.5f + (G.top - G.bottom) * 0.5f - G.top));
            cell.Draw(&ref, view->scale, 0.0f, nullptr);
        }
        ReSetSPCTransformMatrix();
        auto rows = [&](GDC& d) {
            int first = -1, last = -1;
            for (int y = 0; y < height; ++y)
                for (int x = int((Column(2) + 0.6) * kPx); x < int((Column(3) - 0.6) * kPx); ++x)
                    if (plat::GetRValue(plat::GetPixel(d.GetHDC(), x, y)) < 128 && y > (Row(0) + 0.3) * kPx &&
                        y < (Row(1) - 0.3) * kPx) {
                        if (first < 0) first = y;
                        last = y;
                        break;
                    }
            return std::pair<int, int>(first, last);
        };
        const auto painted = rows(*dc), centred = rows(ref);
        ASSERT_GE(centred.first, 0);
        EXPECT_NEAR(painted.first - centred.first, 0.1 * h * kPx, 1.0);
        EXPECT_NEAR(painted.second - centred.second, 0.1 * h * kPx, 1.0);
    }
    row.Clear();
}

TEST_F(SpcPaint, MergedCellsLoseTheirInnerLines) {
    source.elms = std::vector<Elm>(2);
    source.cells = {{{0, 1}, {{"M"}, 0, 1}}, {{1, 1}, {{"M"}}}};
    auto view = View();
    auto dc = Paint(*view, 0, "spc_merged.png");
    // The line between columns 1 and 2 (x = 60 in the table).
    const double x = Column(2);
    EXPECT_EQ(Ink(*dc, x - 0.5, Row(0) + 1, x + 0.5, Row(0) + 7), 0);
    EXPECT_GT(Ink(*dc, x - 0.5, Row(1) + 1, x + 0.5, Row(1) + 7), 0);
    // The line between columns 0 and 1 stays.
    EXPECT_GT(Ink(*dc, Column(1) - 0.5, Row(0) + 1, Column(1) + 0.5, Row(0) + 7), 0);
}

TEST_F(SpcPaint, EmptyLinesFillThePageToItsEnd) {
    source.elms = std::vector<Elm>(2);
    for (bool sheet : {false, true}) {
        source.sheet = sheet;
        auto view = View();
        auto dc = Paint(*view, 0, sheet ? "spc_on_sheet.png" : "spc_filled.png");
        for (int row = 0; row < kRows; ++row) {
            // The line under the row, in the middle of column 2, and the
            // vertical line between columns 2 and 3.
            const int under =
                Ink(*dc, Column(2) + 10, Row(row + 1) - 0.5, Column(2) + 20, Row(row + 1) + 0.5);
            const int inner = Ink(*dc, Column(3) - 0.5, Row(row) + 1, Column(3) + 0.5, Row(row) + 7);
            const bool drawn = row < 2 || !sheet;
            EXPECT_EQ(inner > 0, drawn) << sheet << " row " << row;
            // The last row's bottom is the table's own edge.
            if (row < kRows - 1) { EXPECT_EQ(under > 0, drawn) << sheet << " row " << row; }
            EXPECT_EQ(CellInk(*dc, row, 4) > 0, drawn) << sheet << " row " << row;
        }
    }
}

TEST_F(SpcPaint, ATurnedViewTurnsTitleTextsByItsRotation) {
    // The owner turns the plane a quarter turn counter-clockwise and tells
    // the view: the sheet lies on its side, its left edge at the picture's
    // bottom. Lines and element rows follow the owner's record, title texts
    // the view's rotation; both land in the same turned cells.
    source.elms = std::vector<Elm>(1);
    source.titleCells = {{1, 1}};
    source.titles = {{1, "MMM"}};
    source.cells = {{{0, 1}, {{"MMM"}}}};
    auto view = View();
    view->rotation = 1;
    GDC dc(plat::CreateRecordingDC(297 * kPx, 210 * kPx), GDC::AutoDelete);
    view->SetDC(&dc);
    SetSPCTransformMatrix(0, -210, 0, 0, 0, 0, 1);
    Rect_<long> clip{0, 0, 297 * kPx, 210 * kPx};
    view->DrawPage(0, clip);
    ReSetSPCTransformMatrix();
    view->SetDC(nullptr);
    plat::WriteDCToPng(dc.GetHDC(), std::string(Z5_BINARY_DIR) + "/spc_turned.png");
    // A cell at sheet x in [a, b] and y from `top` down to `bottom` (mm
    // from the sheet's top) lies at picture x in [top, bottom], y in
    // [210 - b, 210 - a].
    auto turned = [&](double a, double b, double top, double bottom) {
        return Ink(dc, top + 0.6, 210 - b + 0.6, bottom - 0.6, 210 - a - 0.6);
    };
    EXPECT_GT(turned(Column(1), Column(2), kTop, kTop + 15), 0); // the title cell
    EXPECT_GT(turned(Column(1), Column(2), Row(0), Row(1)), 0);  // the element's text
    EXPECT_EQ(turned(Column(1), Column(2), Row(1), Row(2)), 0);  // turned with it, not across
    EXPECT_EQ(turned(Column(2), Column(3), kTop, kTop + 15), 0);
    // The table's left edge: a line across the picture at y = 210 - 20.
    EXPECT_GT(Ink(dc, kTop + 1, 190 - 0.5, Row(kRows) - 1, 190 + 0.5), 0);
}

TEST_F(SpcPaint, TheSpecificationTableAloneAtTheOrigin) {
    // Page -1: the first page's specification table only, its top-left
    // corner at the plane's origin less the header's top (0 here), with no
    // element rows; no frame and no title block.
    source.elms = std::vector<Elm>(1);
    source.cells = {{{0, 1}, {{"MMM"}}}};
    source.titleCells = {{1, 1}};
    source.titles = {{1, "MMM"}};
    auto view = View();
    GDC dc(plat::CreateRecordingDC(210 * kPx, 297 * kPx), GDC::AutoDelete);
    view->SetDC(&dc);
    Rect_<long> clip{0, 0, 210 * kPx, 297 * kPx};
    view->DrawBasisInscriptions(-1, clip);
    view->SetDC(nullptr);
    // The line between columns 0 and 1, 20 mm from the origin, over the
    // header; the data area is left to the element rows, which page -1 has
    // none of, and its bottom edge is the table's.
    EXPECT_GT(Ink(dc, 19.5, 1, 20.5, 14), 0);
    EXPECT_EQ(Ink(dc, 19.5, 16, 20.5, 54), 0);
    EXPECT_GT(Ink(dc, 30, 54.5, 50, 55.5), 0);
    EXPECT_EQ(Ink(dc, 0, 56, 210, 297), 0); // nothing below the table
    // Neither the title cell nor the element's cell is filled.
    EXPECT_EQ(Ink(dc, 20.6, 0.6, 59.4, 14.4), 0);
    EXPECT_EQ(Ink(dc, 20.6, 15.6, 59.4, 22.4), 0);
}

TEST_F(SpcPaint, SkippedElementsAreNotDrawn) {
    // The page skips element 1: element 2 takes the second row.
    source.elms = std::vector<Elm>(3);
    source.cells = {{{0, 1}, {{"M"}}}, {{1, 1}, {{"MMMMMMMM"}}}, {{2, 1}, {{"M"}}}};
    source.starts = {{-1, -1, 1, 1}};
    auto view = View();
    auto dc = Paint(*view, 0, "spc_skipped.png");
    const int first = CellInk(*dc, 0, 1);
    EXPECT_GT(first, 0);
    EXPECT_EQ(CellInk(*dc, 1, 1), first);
    for (int row = 2; row < kRows; ++row) EXPECT_EQ(CellInk(*dc, row, 1), 0) << row;
}

TEST_F(SpcPaint, WildAnswersOfTheSourcePaintOnePage) {
    // Blocks and page starts out of range, texts without lines, a header
    // beyond the elements and a line count of the first page as large as it
    // gets: one page, painted down to the sheet's bottom and no further.
    source.elms = {{1, false, false, -7}, {1, false, true, 1 << 30}, {1, false, false, -1}};
    source.cells = {{{0, 1}, {}}, {{1, 1}, {{"M"}, 1000, -5}}, {{2, 2}, {{"M"}}}};
    source.starts = {{-1, 99, 5, -5}};
    source.startAnswer = 1000;
    source.titleCells = {{1, 9}, {2, 10}, {3, -1}};
    source.firstFrameLines = INT_MAX;
    auto view = View();
    ASSERT_EQ(view->GetCountPages(), 1);
    auto dc = Paint(*view, 0, "spc_wild.png");
    // Element 1 merged with every cell of its row.
    EXPECT_GT(Ink(*dc, Column(0) + 0.6, Row(1) + 0.6, Column(4) - 0.6, Row(1) + 7.4), 0);
    EXPECT_EQ(Ink(*dc, Column(1) - 0.5, Row(1) + 1, Column(1) + 0.5, Row(1) + 7), 0);
    EXPECT_GT(CellInk(*dc, 2, 2), 0);
    EXPECT_EQ(CellInk(*dc, 0, 1), 0);
}

}  // namespace
}  // namespace spc_paint_test
