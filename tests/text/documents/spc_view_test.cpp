// The specification view and its page fill: initialising from the element
// source, measuring the form's table, pagination, page placement, mapping
// and the title cells.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "platform/gdi/gdi.h"
#include "tests/support/temp_dir.h"
#include "tests/text/documents/documents_fixture.h"
#include "tests/text/documents/spc_fixture.h"
#include "text/documents/spc_elm_container.h"
#include "text/documents/spc_string_table.h"
#include "text/documents/spc_view_object.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_text.h"
#include "tools/layouts/layout_library.h"

namespace spc_view_test {
namespace {

namespace {

using spctest::Elm;
using spctest::ScriptedSource;

void ExpectRect(const TeRectMM& r, float l, float t, float rr, float b, const char* what = "") {
    EXPECT_NEAR(r.left, l, 1e-3) << what;
    EXPECT_NEAR(r.top, t, 1e-3) << what;
    EXPECT_NEAR(r.right, rr, 1e-3) << what;
    EXPECT_NEAR(r.bottom, b, 1e-3) << what;
}

// The tests share one layout library per run of the fixture and a scripted source that names it.
// Views keep a plain pointer to source, so a test can alter source and call UpdateInfoArray, and
// no view may outlive the fixture.
class SpcView : public tetest::EngineTest {
protected:
    SpcView() : pixels(4.0) {
        EXPECT_TRUE(layouts::WriteLayoutLibrary(dir.file("zorven.lyt")));
        source.library = dir.file("zorven.lyt");
    }

    // A view over the source with first and following capacities.
    std::unique_ptr<SpcViewObject> View(int first, int next) {
        // A capacity of -1 leaves the count to be measured from the form; a positive one is taken
        // as given, which lets the pagination tests work with frames of 3 and 4 lines.
        source.firstFrameLines = first;
        source.nextFrameLines = next;
        auto v = std::make_unique<SpcViewObject>(1.0f);
        v->source = &source;
        EXPECT_TRUE(v->InitEx(nullptr, 1.0f));
        return v;
    }

    z5test::TempDir dir;
    tdtest::FixedPixels pixels;
    ScriptedSource source;
};

// The y axis points up, so the 1 mm inset subtracts at the top and adds at the bottom: a cell from
// 32 down to 24 gets a frame from 31 to 25.
TeBaseText* Empty(const TeRectMM& r) {
    auto* t = new TeBaseText(10);
    t->lines.Add(new TeTextLine(t));
    *t->frames[0] = TeTextFrame{r.left + 1, r.top - 1, r.right - 1, r.bottom + 1, 0};
    t->flags |= TeBaseText::kFillAllowed;
    return t;
}

// The arguments run left, bottom, right, top, while TeRectMM is filled left, top, right, bottom.
// Without text the cell keeps one empty line.
void Cell(TeTbl& t, float l, float b, float r, float top, unsigned id, const char* text = nullptr) {
    const TeRectMM rect{l, top, r, b};
    TeBaseText* cell = Empty(rect);
    if (text) cell->lines[0]->SetNewStr(text, true);
    t.AddCell(cell, new TeRectMM(rect), nullptr, id);
}

} // namespace

// The conditions are met one at a time, so each refusal has a single cause. Zero lines on the
// first page is a refusal, but a negative count asks for measuring, which finds 29 lines of 8 mm.
TEST_F(SpcView, InitNeedsSourceFormAndTable) {
    SpcViewObject view(1.0f);
    EXPECT_FALSE(view.Init());
    view.source = &source;
    source.form = 0.0;
    EXPECT_FALSE(view.Init());
    source.form = 1.0; // a sheet whose title block has no specification table
    EXPECT_FALSE(view.Init());
    source.form = 2.0;
    source.firstFrameLines = 0;
    EXPECT_FALSE(view.Init());
    source.firstFrameLines = -1;
    ASSERT_TRUE(view.Init());
    EXPECT_EQ(view.firstLines, 29);
    EXPECT_FLOAT_EQ(view.GetBaseHeight(), 8.0f);
    // InitEx also needs the following pages' form and forgets the page count.
    view.pageCount = 7;
    source.nextForm = 1.0;
    EXPECT_FALSE(view.InitEx(nullptr, 1.0f));
    source.nextForm = 2.0;
    view.pageCount = 7;
    ASSERT_TRUE(view.InitEx(nullptr, 2.0f));
    EXPECT_EQ(view.pageCount, 0);
    EXPECT_EQ(view.nextLines, 29);
    EXPECT_EQ(view.scale, 2.0f);
}

TEST_F(SpcView, MeasuringTheFormsTable) {
    // A 15 mm band of titled cells over five rows of 8 mm of empty source
    // cells; the table's top at 55.
    TeTbl t;
    Cell(t, 0, 40, 50, 55, 0xFFFF, "title");
    for (int row = 0; row < 5; ++row) Cell(t, 0, 32.0f - 8 * row, 50, 40.0f - 8 * row, unsigned(11 + row * 2000));
    int lines = 0;
    float bands[4];
    SpcViewObject::Measure(t, -1, lines, bands);
    EXPECT_EQ(lines, 5);
    // Bands are measured from the table's top at 55: the data runs from 40 - 55 = -15 to 0 - 55 =
    // -55, and the titled band from 0 to -15.
    EXPECT_FLOAT_EQ(bands[0], -15.0f);
    EXPECT_FLOAT_EQ(bands[1], -55.0f);
    EXPECT_FLOAT_EQ(bands[2], 0.0f);
    EXPECT_FLOAT_EQ(bands[3], -15.0f);
    SpcViewObject::Measure(t, 12, lines, bands);
    EXPECT_EQ(lines, 12);
    // More cells below the data than above: the band below.
    Cell(t, 0, -10, 25, 0, 0xFFFF);
    Cell(t, 25, -10, 50, 0, 0xFFFF);
    // Two cells below against one above move the band to 0 - 55 = -55 and -10 - 55 = -65.
    SpcViewObject::Measure(t, -1, lines, bands);
    EXPECT_FLOAT_EQ(bands[2], -55.0f);
    EXPECT_FLOAT_EQ(bands[3], -65.0f);
    // A data area of no height holds no line.
    TeTbl flat;
    Cell(flat, 0, 10, 50, 10, 11);
    SpcViewObject::Measure(flat, -1, lines, bands);
    EXPECT_EQ(lines, 0);
    TeTbl none;
    Cell(none, 0, 0, 50, 10, 0xFFFF);
    SpcViewObject::Measure(none, -1, lines, bands);
    EXPECT_EQ(lines, 0);
}

// The first frame holds 3 lines and the next 4. Fill lines are counted too, so a frame with few
// elements still gives 3 or 4, and lastFill is the blank part of the last one: five one-line
// elements give 3, then 2 and 2 fill lines.
TEST_F(SpcView, Pagination) {
    struct Case {
        const char* what;
        std::vector<Elm> elms;
        bool sheet = false, changeList = false, external = false;
        std::vector<int> counted; // per frame
        int lastFill = 0;
    };
    // The members are lines, break and object, in that order. An accepted break puts its element
    // at the head of a new frame: one, objBrk gives 1 line and 2 fill lines, then 1 line and 3
    // fill lines.
    const Elm one{}, obj{1, false, true}, brk{1, true, false}, objBrk{1, true, true};
    const std::vector<Case> cases = {
        {"filled by count, then to the end", {one, one, one, one, one}, false, false, false, {3, 4}, 2},
        {"an exactly filled frame gets no follower", {one, one, one}, false, false, false, {3}, 0},
        {"a break on the first element is refused", {brk, one}, false, false, false, {3}, 1},
        {"a break after only plain elements is refused", {one, brk}, false, false, false, {3}, 1},
        {"an object element breaks", {one, objBrk}, false, false, false, {3, 4}, 3},
        {"a break after an object element", {obj, brk}, false, false, false, {3, 4}, 3},
        {"a break right after a frame closed by count", {one, one, one, objBrk}, false, false, false, {3, 4}, 3},
        {"a two-line element spans frames", {one, one, {2}}, false, false, false, {3, 4}, 3},
        {"a sheet never breaks by count nor fills", {one, one, one, one, one, one}, true, false, false, {6}, 0},
        {"a change list counting outside", {one, objBrk, one, one}, false, true, true, {4}, 0},
    };
    for (const Case& c : cases) {
        source.elms = c.elms;
        source.sheet = c.sheet;
        source.changeList = c.changeList;
        auto view = View(3, 4);
        if (c.external) view->SetExternalCountLine(3, 4, true);
        SpcViewObjectInfoArray& fill = *view->fill;
        EXPECT_EQ(view->CountFrame(), int(c.counted.size())) << c.what;
        for (std::size_t f = 0; f < c.counted.size(); ++f)
            EXPECT_EQ(fill.CountLineFrame(int(f), true, true), c.counted[f]) << c.what << " frame " << f;
        EXPECT_EQ(fill.items.back().fill, c.lastFill) << c.what;
        // With the last argument false a sheet reports no limit; with true, as above, it still
        // gives its 6 counted lines.
        if (c.sheet) { EXPECT_EQ(fill.CountLineFrame(0, true, false), INT_MAX); }
        // The cases share the source, so external counting must be cleared before the next one.
        source.externalCount = 0;
    }
}

TEST_F(SpcView, SkippedElementsAndNoElements) {
    source.elms = {{}, {}, {}};
    // The last two numbers give the range of elements skipped on the page, here element 1 alone,
    // and come back as from and to below.
    source.starts = {{-1, -1, 1, 1}};
    auto view = View(3, 4);
    SpcViewObjectInfoArray& fill = *view->fill;
    ASSERT_EQ(view->CountFrame(), 1);
    EXPECT_TRUE(fill.items[1].skipped);
    EXPECT_EQ(fill.CountLineFrame(0, true, true), 3);  // two counted + one fill line
    EXPECT_EQ(fill.CountLineFrame(0, true, false), 4); // and the skipped one
    int block, start, skip, header, from, to;
    fill.GetStartParamPage(0, block, start, skip, header, from, to);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 1);

    source.elms.clear();
    source.starts.clear();
    view->UpdateInfoArray();
    // A source without elements still gives a page: one frame of 3 lines, where element 0 has one
    // line, no block and an empty rectangle.
    EXPECT_EQ(view->CountFrame(), 1);
    EXPECT_EQ(fill.CountLineElm(0), 1);
    EXPECT_EQ(fill.GetBlockNumber(0), -1);
    float y = -3.0f;
    int found = 5;
    ExpectRect(view->GabaritElm(0, &y, &found), 0, 0, 0, 0);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(fill.countedLines.size(), 1u);
    EXPECT_EQ(fill.countedLines[0], 3);
}

TEST_F(SpcView, ElementRectanglesAndStartOfPages) {
    source.elms = {{}, {2, false, false, 4}, {}, {}, {}};
    auto view = View(3, 4);
    // Element 0 takes the first 8 mm and two lines of 8 mm follow, from -8 to -24, so the y of -10
    // below falls inside element 1.
    ExpectRect(view->fill->GetGabarit(1), 0, -8, 185, -24);
    float y = -10.0f;
    int found = -1;
    view->GabaritElm(0, &y, &found);
    EXPECT_EQ(found, 1);
    int block, start, skip, header, from, to;
    // Element 1 fills page 0; element 2 opens page 1 under element 1's block.
    view->GetStartParamPage(1, block, start, skip, header, from, to);
    // Elements 0 and 1 take 1 + 2 = 3 lines and close page 0 exactly, so element 2 starts with
    // nothing skipped.
    EXPECT_EQ(start, 2);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(header, 1);
    EXPECT_EQ(block, 4);
    source.elms = {{}, {}, {3}};
    view->UpdateInfoArray();
    view->GetStartParamPage(1, block, start, skip, header, from, to);
    EXPECT_EQ(start, 2);
    // One of its three lines fitted on page 0 after the two elements before it, so page 1 resumes
    // element 2 past that line.
    EXPECT_EQ(skip, 1);
}

TEST_F(SpcView, PagesOnOnePlane) {
    source.elms = std::vector<Elm>(40);
    auto view = View(10, 12);
    // Pages of 10, 12 and 12 lines take 34 of the 40 elements; the last 6 need a fourth.
    ASSERT_EQ(view->GetCountPages(), 4);
    TeRectMM r;
    view->GetPageRect(1, r);
    // Pages of 297 mm are laid 302 mm apart, and the table's origin lies 5 mm under the page top,
    // hence -302 - 5 = -307 below.
    ExpectRect(r, 0, -302, 210, -599, "downward page 1");
    EXPECT_FLOAT_EQ(view->GetParamLayout(1, 6, nullptr), -307.0f);
    view->CreateGabaritDoc();
    ExpectRect(view->docRect, -5, 10, 215, -3*302 - 297 - 10, "document");
    source.bottomUp = true;
    view->UpdateInfoArray();
    // Bottom-up order reverses the stack: the last page stands at 0 and page 0 three steps of 302
    // mm below it.
    view->GetPageRect(3, r);
    EXPECT_FLOAT_EQ(r.top, 0.0f);
    view->GetPageRect(0, r);
    EXPECT_FLOAT_EQ(r.top, -3 * 302.0f);
    // With outer frames the extent is the sheet even with tables beyond.
    const bool kept = SetEnableDrawOutsideFrame(true);
    double l, t, rr, b;
    view->GabRect(0, l, t, rr, b);
    EXPECT_DOUBLE_EQ(l, 0.0);
    EXPECT_DOUBLE_EQ(rr, 210.0);
    SetEnableDrawOutsideFrame(kept);
}

TEST_F(SpcView, MappingThroughThePlacementStack) {
    SpcViewObject view(1.0f);
    long x = 0, y = 0;
    // Half a pixel rounds away from zero, and y changes sign because window y grows downwards:
    // -0.125 mm becomes +1.
    view.MMToWindowCoord(0.5f / 4.0f, -0.5f / 4.0f, x, y);
    EXPECT_EQ(x, 1);
    EXPECT_EQ(y, 1);
    view.MMToWindowCoord(-0.5f / 4.0f, 0.0f, x, y);
    EXPECT_EQ(x, -1);
    long ax, ay;
    view.MMToWindowCoord(5, 0, ax, ay);
    // Places what follows at x = 10, turned a quarter: the point (0, 5) lands where (5, 0) did
    // without it, since 10 - 5 = 5.
    SetSPCTransformMatrix(10, 0, 0, 0, 0, 0, 1);
    view.MMToWindowCoord(0, 5, x, y);
    EXPECT_EQ(x, ax);
    EXPECT_EQ(y, ay);
    // The way back does not undo the placement: 40 / 4 = 10 and 8 / 4 = 2, although the turn is
    // still on the stack.
    const TeCoordMM mm = view.WindowToMMCoord({40, -8});
    EXPECT_FLOAT_EQ(mm.x, 10.0f);
    EXPECT_FLOAT_EQ(mm.y, 2.0f);
    // The stack lies outside the view, so a placement left on it would also turn the mappings that
    // come later.
    ReSetSPCTransformMatrix();
    EXPECT_EQ(SpcTransformStack().current, -1);
    ReSetSPCTransformMatrix(); // nothing to pop
    EXPECT_TRUE(SpcTransformStack().records.empty());
    const Rect_<long> r = view.MMToWindowRect({1, 1, 0, 0});
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 4);
    EXPECT_EQ(r.top, -4);
    EXPECT_EQ(r.bottom, 0);
}

TEST_F(SpcView, TheSpecificationTableUnderAPoint) {
    source.elms = std::vector<Elm>(3);
    auto view = View(-1, -1);
    ASSERT_EQ(view->firstTable, nullptr);
    TeCoordMM point{30, -20};
    TeStamp* stamp = nullptr;
    TeCoordMM origin;
    // The caller owns the returned table, hence the unique_ptr.
    std::unique_ptr<TeTbl> table(view->GetParamLayoutTable(point, stamp, origin));
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->CellCount(), 7u + 29u * 7u); // the seven columns of the standard form
    EXPECT_FLOAT_EQ(origin.x, 20.0f);
    EXPECT_FLOAT_EQ(origin.y, -5.0f);
    TeCoordMM outside{-50, 50};
    EXPECT_EQ(view->GetParamLayoutTable(outside, stamp, origin), nullptr);
}

TEST_F(SpcView, RasterObjectsForPrinting) {
    source.elms = std::vector<Elm>(3);
    auto view = View(-1, -1);
    SArray<unsigned> trueType, filling;
    EXPECT_EQ(view->IsExistRasterObjects(nullptr, &trueType, &filling), 1);
    ASSERT_EQ(trueType.Count(), 1u);
    EXPECT_EQ(trueType[0], 15u);
    EXPECT_EQ(filling.Count(), 0u);
    EXPECT_EQ(view->IsExistRasterObjects(nullptr, nullptr, nullptr), 1);
    // Raster fonts only, or nothing in the cells: no bit.
    plat::SetTrueTypeFonts(false);
    // Font records kept from the calls above have to be dropped after the switch, or the earlier
    // answer could stand.
    WindowsFontsSaver::Get().Clear();
    EXPECT_EQ(view->IsExistRasterObjects(nullptr, &trueType, &filling), 0);
    plat::SetTrueTypeFonts(true);
    WindowsFontsSaver::Get().Clear();
    source.elms.clear();
    view->UpdateInfoArray();
    EXPECT_EQ(view->IsExistRasterObjects(nullptr, &trueType, &filling), 0);
    // Calls that find nothing neither clear nor extend the list, so the entry of the first call is
    // still there.
    EXPECT_EQ(trueType.Count(), 1u);
}

}  // namespace
}  // namespace spc_view_test
