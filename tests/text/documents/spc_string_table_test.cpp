// The specification line table: the row cut from the form, horizontal
// pieces, stretching, merging and restoring.
#include <gtest/gtest.h>

#include "tests/text/engine/engine_fixture.h"
#include "text/documents/spc_string_table.h"
#include "text/documents/te_formater.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace spc_string_table_test {
namespace {

namespace {

TeBaseText* CellText(const TeRectMM& r) {
    auto* t = new TeBaseText(10);
    t->lines.Add(new TeTextLine(t));
    *t->frames[0] = TeTextFrame{r.left + 1, r.top - 1, r.right - 1, r.bottom + 1, 0};
    t->flags |= TeBaseText::kFillAllowed;
    return t;
}

void Cell(TeTbl& t, float l, float b, float r, float top, unsigned id) {
    const TeRectMM rect{l, top, r, b};
    t.AddCell(CellText(rect), new TeRectMM(rect), nullptr, id);
}

// A form table: a header row (no source cells) over a row of source cells
// 11, 12, 13 listed out of order, columns at 0, 20, 60, 100; the line under
// the row and one 0.02 mm above it.
TeTbl Form() {
    TeTbl t;
    for (int c = 0; c < 3; ++c) Cell(t, c ? (c == 1 ? 20.0f : 60.0f) : 0.0f, 32, c == 0 ? 20.0f : (c == 1 ? 60.0f : 100.0f), 47, 0xFFFF);
    Cell(t, 20, 24, 60, 32, 12);
    Cell(t, 60, 24, 100, 32, 13);
    Cell(t, 0, 24, 20, 32, 11);
    for (float x : {0.0f, 20.0f, 60.0f, 100.0f}) t.AddLine(new TeTblLine(x, 0, x, 47, 0));
    t.AddLine(new TeTblLine(0, 24, 100, 24, 1));
    t.AddLine(new TeTblLine(0, 24.02f, 100, 24.02f, 1));
    return t;
}

class SpcLineTable : public tetest::EngineTest {};

} // namespace

TEST_F(SpcLineTable, TheRowIsCutFromTheForm) {
    TeTbl form = Form();
    TeSpcStringTable row(nullptr, form);
    ASSERT_EQ(row.CellCount(), 3u);
    EXPECT_EQ(row.ids[0], 11u);
    EXPECT_EQ(row.ids[1], 12u);
    EXPECT_EQ(row.ids[2], 13u);
    EXPECT_EQ(*row.rects[1], (TeRectMM{20, 0, 60, -8}));
    EXPECT_FLOAT_EQ(row.lineHeight, 8.0f);
    EXPECT_FLOAT_EQ(row.width, 100.0f);
    EXPECT_EQ(row.cells[0]->frames[0]->top, -1.0f);
    // Vertical lines clipped to the row; the line on the bottom in pieces.
    ASSERT_EQ(row.lines.Count(), 4u);
    EXPECT_EQ(row.lines[2]->y1, 0.0f);
    EXPECT_EQ(row.lines[2]->y2, -8.0f);
    ASSERT_EQ(row.horizontal.Count(), 3u);
    EXPECT_EQ(row.horizontal[1]->x1, 20.0f);
    EXPECT_EQ(row.horizontal[1]->x2, 60.0f);
    EXPECT_EQ(row.BaseGabarit(false), (TeRectMM{0, 0, 100, -8}));
    EXPECT_EQ(row.GetNumCell(11, 1), -1);
    EXPECT_EQ(row.GetNumBlock(0), 0);
    EXPECT_EQ(row.GetIdcSourceCell(2), 13u);
    EXPECT_TRUE(row.IsEnableEditCell(0));

    TeTbl none;
    Cell(none, 0, 0, 10, 10, 0xFFFF);
    TeSpcStringTable empty(nullptr, none);
    EXPECT_EQ(empty.CellCount(), 0u);
    EXPECT_EQ(empty.width, 0.0f);
}

TEST_F(SpcLineTable, StretchingMergingAndRestoring) {
    TeTbl form = Form();
    TeSpcStringTable row(nullptr, form);
    // Beyond the row's ends nothing merges.
    row.CombineCell(11, 0, 1, 0);
    row.CombineCell(13, 0, 0, 1);
    EXPECT_EQ(row.CellCount(), 3u);
    EXPECT_EQ(row.lines.Count(), 4u);

    row.MultiplyCell(12);
    EXPECT_EQ(row.rects[1]->bottom, -16.0f);
    EXPECT_EQ(row.cells[1]->frames[0]->bottom, -15.0f);
    EXPECT_EQ(row.horizontal.Count(), 2u);

    row.CombineCell(11, 0, 0, 1);
    ASSERT_EQ(row.CellCount(), 2u);
    EXPECT_EQ(*row.rects[0], (TeRectMM{0, 0, 60, -8}));
    EXPECT_EQ(row.cells[0]->frames[0]->right, 59.0f);
    EXPECT_EQ(row.lines.Count(), 3u); // the line at 20 is gone

    row.Clear();
    EXPECT_EQ(row.CellCount(), 3u);
    EXPECT_EQ(row.lines.Count(), 4u);
    EXPECT_EQ(row.horizontal.Count(), 3u);
    EXPECT_EQ(row.rects[1]->bottom, -8.0f);
}

TEST_F(SpcLineTable, LoadingALineWithASuffixAndMerges) {
    TeTbl form = Form();
    form.cells[3]->lines[0]->SetNewStr("", true); // cell 12 begins a paragraph
    TeSpcStringTable row(nullptr, form);
    TeFormater formater(nullptr, nullptr, nullptr);
    TeText owner(1);
    TeTextLine paragraph(&owner);
    paragraph.SetNewStr("ab", true);
    TeBaseElmTextLine line;
    line = paragraph;
    // A suffix that fits moves the paragraph start; one that does not
    // aligns the line right.
    std::string fits = "x";
    row.LoatTextOfCell(12, &line, true, 0, 0, 0, formater, fits);
    ASSERT_EQ(row.cells[1]->lines[0]->text, "ab");
    EXPECT_GT(row.cells[1]->lines[0]->GetDefPosKS(), 0.0f);
    EXPECT_NE(row.cells[1]->lines[0]->GetDefAlign(), 2);
    row.Clear();
    std::string wide(200, 'x');
    row.LoatTextOfCell(12, &line, true, 0, 0, 0, formater, wide);
    EXPECT_EQ(row.cells[1]->lines[0]->GetDefAlign(), 2);
    // Merged with the cell on its right: one cell less, one line less.
    row.Clear();
    std::string none;
    row.LoatTextOfCell(12, &line, true, 0, 1, 0, formater, none);
    EXPECT_EQ(row.CellCount(), 2u);
    EXPECT_EQ(*row.rects[1], (TeRectMM{20, 0, 100, -8}));
    row.Clear();
    EXPECT_EQ(row.CellCount(), 3u);
}

}  // namespace
}  // namespace spc_string_table_test
