// Character and paragraph state queries, and the text formatter.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "tests/text/documents/edit_fixture.h"
#include "text/documents/te_formater.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace tdtest::queries_test {
namespace {

using QueryTest = EditTest;

// Answer of the float queries when the selection holds different values. Infinity equals itself,
// so EXPECT_EQ can test for it.
const float kMixed = std::numeric_limits<float>::infinity();

// Writes the bounds straight into the selecter, column before line in both pairs. The caret is not
// moved and nothing is checked, so callers must pass positions that exist.
void Select(TeEditTxt& t, int bc, int bl, int ec, int el) {
    t.selecter->begColumn = bc;
    t.selecter->begLine = bl;
    t.selecter->endColumn = ec;
    t.selecter->endLine = el;
}

TEST_F(QueryTest, CharacterStateOverASelection) {
    auto t = Edit({"abcdef", "ghij"});
    // Without a selection: the current style.
    EXPECT_FALSE(t->GetFontParam(teFPBold).b);
    EXPECT_EQ(*t->GetFontParam(teFPFontName).name, t->curStyle->fontName);
    EXPECT_FLOAT_EQ(t->GetFontParam(teFPHeight).f, t->curStyle->ext.height);
    // Covers "bcdef" of the first line and "ghi" of the second, so the queries have to combine
    // runs from two lines.
    Select(*t, 1, 0, 3, 1);
    EXPECT_FALSE(t->GetFontParam(teFPBold).b);
    EXPECT_FLOAT_EQ(t->GetFontParam(teFPHeight).f, 3.5f);
    EXPECT_EQ(*t->GetFontParam(teFPFontName).name, "Liberation Mono");
    // One bold character inside: mixed; the height stays common.
    t->lines[0]->SetModifyBold(true, 3, 4);
    // Mixed bold answers false, the same as no bold at all; a bool has no third value for it.
    EXPECT_FALSE(t->GetFontParam(teFPBold).b);
    EXPECT_FLOAT_EQ(t->GetFontParam(teFPHeight).f, 3.5f);
    // All bold: bold.
    t->lines[0]->SetModifyBold(true, 0, 6);
    t->lines[1]->SetModifyBold(true, 0, 4);
    EXPECT_TRUE(t->GetFontParam(teFPBold).b);
    // Another font on the second line: an empty name.
    t->lines[1]->SetModifyFontName("Liberation Serif", 0, 4);
    // Mixed names give a pointer to an empty string, not a null pointer, so the result can be
    // dereferenced.
    EXPECT_EQ(*t->GetFontParam(teFPFontName).name, "");
    t->lines[1]->SetModifyFontHeight(5.0f, 0, 4);
    EXPECT_EQ(t->GetFontParam(teFPHeight).f, kMixed);
    EXPECT_EQ(t->GetFontParam(teFPWidthFactor).f, 1.0f);
    // Unknown parameters answer 0.
    EXPECT_EQ(TeEditTxt::Exit_if_Mixed(40).colour, 0u);
    EXPECT_EQ(TeEditTxt::Exit_if_Mixed(teFPColour).colour, 0u);
    EXPECT_EQ(TeEditTxt::Exit_if_Mixed(teFPPosKS).f, kMixed);
}

TEST_F(QueryTest, ParagraphValuesWithinATolerance) {
    auto t = Edit({"a", "b", "c"});
    t->lines[0]->SetDefLeftEdge(10.0f);
    t->lines[1]->SetDefLeftEdge(10.0f);
    t->lines[2]->SetDefLeftEdge(10.005f);
    Select(*t, 0, 0, 1, 2);
    // 10.005 lies 0.005 from the others and still counts as equal. The margin of 0.006 accepts
    // either value as the common one.
    EXPECT_NEAR(t->GetFontParam(teFPLeftEdge).f, 10.0f, 0.006f);
    t->lines[2]->SetDefLeftEdge(12.0f);
    EXPECT_EQ(t->GetFontParam(teFPLeftEdge).f, kMixed);
    // Without a selection the caret line's value.
    t->SbrosSelect(true);
    t->SetNewCur(0, 2, false);
    EXPECT_NEAR(t->GetFontParam(teFPLeftEdge).f, 12.0f, 0.01f);
    // Alignment: mixed gives the style's.
    t->lines[0]->SetDefAlign(2);
    Select(*t, 0, 0, 1, 2);
    // Alignment has no marker for mixed, so a caller cannot tell this answer from a common
    // alignment equal to the style's.
    EXPECT_EQ(t->GetAlign(), Style().Alignment());
    Select(*t, 0, 0, 1, 0);
    EXPECT_EQ(t->GetAlign(), 2);
}

TEST_F(QueryTest, TabStops) {
    auto t = Edit({"a", "b"});
    SArray<TeTabs> tabs;
    TeTabs stop;
    stop.position = 20;
    tabs.Add(stop);
    // Just the first line gets stops, so the two selected lines disagree and the query falls back
    // to the style's own array, checked below by address, and its step of 10.
    t->lines[0]->SetDefPosTab(tabs, nullptr);
    Select(*t, 0, 0, 1, 1);
    float step = 0;
    const SArray<TeTabs>* r = t->GetPosTab(&step);
    EXPECT_EQ(r, &Style().tabs);
    EXPECT_FLOAT_EQ(step, 10.0f);
    t->lines[1]->SetDefPosTab(tabs, nullptr);
    r = t->GetPosTab(&step);
    // Stops the test before the index below could read an empty array.
    ASSERT_EQ(r->Count(), 1u);
    EXPECT_EQ((*r)[0].position, 20);
}

TEST_F(QueryTest, ParagraphsOfTheSelection) {
    auto t = Edit({"a", "b", "c", "d", "e"});
    // Lines 1 to 3 are one paragraph.
    t->lines[2]->ChangeBegParagraph(255, nullptr);
    t->lines[3]->ChangeBegParagraph(255, nullptr);
    t->SetNewCur(0, 2, false);
    // Both start at -1, which is no line number, so the checks prove that the call wrote them.
    int b = -1, e = -1;
    EXPECT_TRUE(t->GetSelectAbs(b, e));
    EXPECT_EQ(b, 1);
    EXPECT_EQ(e, 3);
    EXPECT_FALSE(t->IsNumerate());
    t->lines[1]->modifiers[0]->subKind = 1;
    EXPECT_TRUE(t->IsNumerate());
    EXPECT_EQ(t->GetLevelNumerate(), 0);
    // The cast is unchecked and relies on the first modifier of a paragraph's first line being a
    // TeMDKS.
    static_cast<TeMDKS*>(t->lines[1]->modifiers[0])->attr.level = 2;
    EXPECT_EQ(t->GetLevelNumerate(), 2);
    // With a selection the level of the paragraph before.
    Select(*t, 0, 4, 1, 4);
    EXPECT_EQ(t->GetLevelNumerate(), 2);
    // Deleting over two lines is refused; on one line allowed.
    Select(*t, 0, 1, 1, 2);
    EXPECT_FALSE(t->IsEraseModify());
    Select(*t, 0, 1, 1, 1);
    EXPECT_TRUE(t->IsEraseModify());
    t->SbrosSelect(true);
    EXPECT_TRUE(t->IsEraseModify());
    EXPECT_EQ(t->GetTextStyle(), t->lines[0]->GetDefStyle());
}

TEST_F(QueryTest, ACaretLeftOutsideTheTextIsKeptInside) {
    auto t = Edit({"ab", "cd"});
    t->SetNewCur(1, 1, false);
    t->lines.DetachAt(1, DelDefault);
    EXPECT_NE(t->GetPosTab(nullptr), nullptr);
    EXPECT_EQ(t->GetLevelNumerate(), 0);
    int b, e;
    EXPECT_TRUE(t->GetSelectAbs(b, e));
    EXPECT_EQ(e, 0);
    EXPECT_TRUE(t->ChMoveCaret(0, true));
    // Kept at (1, 0), then one to the left.
    EXPECT_EQ((TePos{t->caret->column, t->caret->line}), (TePos{0, 0}));
}

// ---- formatter ----------------------------------------------------------------------

TEST_F(QueryTest, FormatToString) {
    std::string s;
    TeFormater::ConvertFormatToStr(s, 4, 1);
    EXPECT_EQ(s, "A4");
    TeFormater::ConvertFormatToStr(s, 4, 3);
    EXPECT_EQ(s, "A4@" + std::to_string(GetTypSpecznac(5)) + "~3");
    // Starts as a non-null dummy that must not be dereferenced, so the check proves that a null
    // text makes the call store null.
    char* out = reinterpret_cast<char*>(1);
    TeFormater::ConvertTextToStr(nullptr, &out, 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(QueryTest, FormatterKeepsTheCallersContext) {
    auto text = MakeText({"abc"});
    {
        GDC dc(plat::CreateRecordingDC(10, 10), GDC::AutoDelete);
        // The formatter borrows dc, which is declared first and so outlives it. With ownsGdc false
        // its destructor must leave the context alone, as the handle check after the reset shows.
        auto f = std::make_unique<TeFormater>(text.get(), nullptr, &dc);
        EXPECT_FALSE(f->ownsGdc);
        EXPECT_EQ(f->curGdc, &dc);
        f.reset();
        EXPECT_NE(dc.GetHDC(), nullptr);
    }
    // Without a context from the caller the formatter creates one and owns it.
    TeFormater own(text.get(), nullptr, nullptr);
    EXPECT_TRUE(own.ownsGdc);
    EXPECT_NE(own.curGdc, nullptr);
    EXPECT_EQ(own.editFlags & TeEditTxt::kEditInteractive, 0);
    ASSERT_EQ(own.LineCount(), 1);
    // A copy: the source stays.
    own.lines[0]->text = "x";
    EXPECT_EQ(text->lines[0]->text, "abc");
}

TEST_F(QueryTest, FormatByFrameKind) {
    std::vector<std::string> s(8, "a");
    auto paged = MakeText(s);
    paged->flags = teFrameMultiPage;
    *paged->frames[0] = {0, 0, 100, -20, 0};
    TeFormater f(paged.get(), nullptr, nullptr);
    // Taken after construction and before Format, so that it counts what the copy brought along.
    const uint32_t frames = f.frames.Count();
    f.Format();
    // The formatter has no first frame size: laying out into the frames
    // adds none, and the lines stay in the last one.
    EXPECT_EQ(f.frames.Count(), frames);
    EXPECT_EQ(f.frames[0]->page, 0);
    EXPECT_EQ(f.GetNumFrameForLine(7), int(frames) - 1);
    auto plain = MakeText({"a", "b"});
    TeFormater g(plain.get(), nullptr, nullptr);
    // A deliberately wrong position: Format has to replace it with one line step of 7 mm below the
    // first line.
    g.lines[1]->begY = 50;
    g.Format();
    EXPECT_NEAR(g.lines[1]->begY, -7.0f, 0.01f);
    auto none = MakeText({"a", "b"});
    // With these flags Format does not place the lines, so the wrong 50 set below survives.
    none->flags = 3;
    TeFormater h(none.get(), nullptr, nullptr);
    h.lines[1]->begY = 50;
    h.Format();
    EXPECT_FLOAT_EQ(h.lines[1]->begY, 50.0f);
}

TEST_F(QueryTest, FormatterOfACell) {
    auto stamp = std::make_unique<TeStamp>();
    auto* table = new TeTbl(10, 0, 10.0f, 5.0f);
    // The id is stored with the bit 0x8000 set, while the lookups below pass the bare 40.
    table->ids[0] = 0x8000u + 40;
    stamp->AddTable(table, TeTblPosition{}, "t");
    EXPECT_EQ(TeFormater::CreateFormaterFromCell(stamp.get(), 41), nullptr);
    EXPECT_EQ(TeFormater::CreateFormaterFromCell(nullptr, 40), nullptr);
    TeBaseText* cell = stamp->GetCellFromID(40);
    ASSERT_NE(cell, nullptr);
    *cell->frames[0] = {0, 0, 30, -8, 0};
    cell->flags = 0x19;
    // The caller owns the formatter that is returned, hence the unique_ptr.
    std::unique_ptr<TeFormater> f(TeFormater::CreateFormaterFromCell(stamp.get(), 40));
    ASSERT_TRUE(f);
    // Compares the low seven bits, which hold all of 0x19; the top bit is left open.
    EXPECT_EQ(f->flags & 0x7F, 0x19);
    EXPECT_FLOAT_EQ(f->boxWidth, 30.0f);
    // The height is top minus bottom, 0 - (-8) = 8, because y points up.
    EXPECT_FLOAT_EQ(f->boxHeight, 8.0f);
    EXPECT_FLOAT_EQ(f->frames[0]->right, 30.0f);
}

TEST_F(QueryTest, StringsToCellTexts) {
    TeBaseElmText out;
    TeFormater::ConvertStrToTeBaseElmText(out, "ab;c~d");
    ASSERT_EQ(out.lines.Count(), 1u);
    // The semicolon stays and does not split the line, while the single tilde is dropped.
    EXPECT_EQ(out.lines[0]->text, "ab;cd");
    TeBaseElmTextLine line;
    TeFormater::ConvertStrToTeBaseElmTextLine(line, "x$1$y");
    // Just the two ends are checked; what "$1$" turns into between them is left open.
    EXPECT_EQ(line.text.front(), 'x');
    EXPECT_EQ(line.text.back(), 'y');
    char* s = nullptr;
    TeFormater::ConvertTextToStr(&out, &s, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(std::string(s).find("ab;cd"), std::string::npos);
    // The string comes back as an array the caller owns, so it needs delete[] and not delete.
    delete[] s;
}

} // namespace
}  // namespace tdtest::queries_test
