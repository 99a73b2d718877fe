// The editable text: construction, exchange, the window, coordinates with
// the transform stack, the caret and the selection.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/text/documents/documents_fixture.h"
#include "tests/text/documents/edit_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_line_objects.h"
#include "text/engine/te_modifiers.h"

namespace tdtest::edit_txt_test {
namespace {

using EditTxtTest = EditTest;

TEST_F(EditTxtTest, ConstructionFromASource) {
    auto source = MakeText({"ab"});
    *source->frames[0] = {0, 0, 100, -50, 0};
    // The slot starts as a made-up non-null address, so finding it null below proves that the
    // constructor itself wrote to it.
    TeText* result = reinterpret_cast<TeText*>(1);
    TeEditTxt t(source.get(), &result, 2.0f);
    // The frame reads left, top, right, bottom with y growing upwards, so the width is 100 - 0 and
    // the height is 0 - (-50) = 50.
    EXPECT_FLOAT_EQ(t.boxWidth, 100);
    EXPECT_FLOAT_EQ(t.boxHeight, 50);
    EXPECT_EQ(result, nullptr);
    EXPECT_FLOAT_EQ(t.outScale, 2.0f);
    // The mask lets other bits of editFlags be set; the check asks only that no bit of
    // kEditInteractive is missing.
    EXPECT_EQ(t.editFlags & TeEditTxt::kEditInteractive, TeEditTxt::kEditInteractive);
    EXPECT_EQ(t.nearBegin, TeEditTxt::kNoRange);
    // Nothing is copied before LoadData.
    EXPECT_EQ(t.LineCount(), 0);
    t.LoadData();
    ASSERT_EQ(t.LineCount(), 1);
    EXPECT_EQ(t.lines[0]->text, "ab");
    // Without a source: one empty paragraph.
    TeEditTxt empty(TapeInit{});
    ASSERT_EQ(empty.LineCount(), 1);
    EXPECT_TRUE(empty.lines[0]->IsBeginParagraph());
    // The stream form is that of the text.
    t.lines[0]->text = "xyz";
    // The line was changed after the load, so "xyz" can only have come through the stream and not
    // from the source, which still holds "ab".
    auto back = RoundTrip(t);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->LineCount(), 1);
    EXPECT_EQ(back->lines[0]->text, "xyz");
}

TEST_F(EditTxtTest, ExchangeWithTheOwner) {
    auto source = MakeText({"ab"});
    TeText* result = nullptr;
    TeEditTxt t(source.get(), &result, 1.0f);
    t.LoadData();
    // Without a window the text counts as changed.
    t.SaveData();
    // The slot receives the address of the edit text itself, not of a copy.
    EXPECT_EQ(result, &t);
    FakeWindow w;
    t.parent = &w;
    // The window reports an unmodified text, so the same call that filled the slot a moment ago
    // now resets it to null.
    t.SaveData();
    EXPECT_EQ(result, nullptr);
    t.SetModifyText(true);
    // With the change flag set, the update hands the text out again, and the window's flag is down
    // afterwards. A second hand-over would need a new change.
    t.UpdateData();
    EXPECT_EQ(result, &t);
    EXPECT_FALSE(w.modified);
    // SetText replaces the content; GetText copies it out.
    auto other = MakeText({"c", "d"});
    t.SetText(other.get());
    ASSERT_EQ(t.LineCount(), 2);
    TeText out(1);
    t.GetText(out);
    ASSERT_EQ(out.lines.Count(), 2u);
    EXPECT_EQ(out.lines[1]->text, "d");
}

TEST_F(EditTxtTest, ParentClassesAndWindowAttachment) {
    auto t = Edit({"a"});
    // With no window attached there is no parent to ask, so the answer is false.
    EXPECT_FALSE(t->IsParent(teParentPlain));
    FakeWindow w;
    t->parent = &w;
    struct Case {
        uint8_t bits;
        bool answers[4];
    } cases[] = {{0, {false, true, false, false}},
                 {1, {true, false, false, true}},
                 {2, {true, false, true, false}},
                 {3, {true, false, true, true}}};
    // Code 0 is true when either bit is set and code 1 when neither is; code 2 follows the bit of
    // value 2 and code 3 the bit of value 1. For example, bits 2 answer true for codes 0 and 2.
    for (const Case& c : cases) {
        w.kindBits = c.bits;
        for (int k = 0; k < 4; ++k) EXPECT_EQ(t->IsParent(k), c.answers[k]) << int(c.bits) << " " << k;
    }
    EXPECT_FALSE(t->IsParent(9));
    w.redrawOnShift = true;
    EXPECT_TRUE(t->IsParent(teParentRedrawOnShift));
    EXPECT_FALSE(t->IsTable());
    // The window still says it is no table cell, so the static switch alone turns the answer.
    // Being static it outlives this test and must be put back; a failing EXPECT does not leave the
    // function, so the reset below still runs.
    TeEditTxt::cellFormatting = true;
    EXPECT_TRUE(t->IsTable());
    TeEditTxt::cellFormatting = false;
    // A text whose source frame is 0 high, attached while its frame kind is
    // 1, loses its fixed height.
    auto source = MakeText({"a"});
    // Three settings share the flag byte: the frame kind, the height bit and the width mode, which
    // is stored two bits up. The mode must come through the attachment unchanged, hence the check
    // for 2 below.
    source->flags = uint8_t(int(teFrameOne) | TeBaseText::kHeightFromFrame | (2 << 2));
    *source->frames[0] = {0, 0, 40, 0, 0};
    TeEditTxt u(source.get(), nullptr, 1.0f);
    FakeWindow plain;
    u.LoadParamWindow(&plain, nullptr);
    EXPECT_FALSE(u.FixedHeight());
    EXPECT_EQ(u.WidthMode(), 2);
    // The window's containers are in force during the attachment only.
    EXPECT_EQ(TeBankContainersInstalled::Current().frgContainer, nullptr);
}

TEST_F(EditTxtTest, WindowCoordinates) {
    FixedPixels pixels(4.0); // 4 pixels per mm
    auto t = Edit({"a"});
    t->outScale = 1.0f;
    long X, Y;
    // At 4 pixels per mm, 10 mm become 40 pixels. The y axis turns over, as millimetres grow
    // upwards and pixels downwards, so -5 becomes +20.
    t->MMToWindowCoord(10, -5, X, Y, nullptr);
    EXPECT_EQ(X, 40);
    EXPECT_EQ(Y, 20);
    FakeWindow w;
    w.originX = 100;
    w.originY = 7;
    t->parent = &w;
    t->originX = 1;
    // The text's own origin is in mm and is added before scaling, the window's origin is in pixels
    // and is added after it: (10 + 1) * 4 + 100 = 144 and 5 * 4 + 7 = 27.
    t->MMToWindowCoord(10, -5, X, Y, nullptr);
    EXPECT_EQ(X, 144);
    EXPECT_EQ(Y, 27);
    // The inverse takes the same steps backwards: (144 - 100) / 4 - 1 = 10 and -(27 - 7) / 4 = -5.
    const TeCoordMM back = t->WindowToMMCoord({144, 27});
    EXPECT_NEAR(back.x, 10, 1e-4);
    EXPECT_NEAR(back.y, -5, 1e-4);
    // Thin rectangles: one side of 0.01 mm is enough.
    const Rect_<long> thin = t->MMToWindowRect({0, 0, 0.005f, -10});
    // The width of 0.005 mm is below the limit but the height of 10 mm is not, so the rectangle
    // must not collapse.
    EXPECT_NE(thin.bottom - thin.top, 0);
    const Rect_<long> none = t->MMToWindowRect({0, 0, 0.005f, -0.005f});
    // Both sides are below the limit here. The OR is zero only if all four fields are zero, so one
    // check covers the whole empty rectangle.
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);
    // Ordered corners.
    const Rect_<long> r = t->MMToWindowRect({10, -10, 0, 0});
    EXPECT_LE(r.left, r.right);
    EXPECT_LE(r.top, r.bottom);
}

TEST_F(EditTxtTest, TransformStackNestsAndUnwinds) {
    FixedPixels pixels(1.0);
    auto t = Edit({"a"});
    t->outScale = 1.0f;
    long X0, Y0;
    t->MMToWindowCoord(3, 2, X0, Y0, nullptr);
    // The stack is static and shared by all texts, so the test has to start from an empty one and
    // pop whatever it pushes.
    ASSERT_EQ(TeFtxtStruct::Depth(), 0u);
    // With zero offsets each push is a bare quarter turn, (x, y) -> (-y, x). One turn takes (3, 2)
    // to (-2, 3), and the second takes that to (-3, -2).
    SetTransformMatrix(0, 0, 0, 0, 0, 0, 1);
    SetTransformMatrix(0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(TeFtxtStruct::Depth(), 2u);
    long X, Y;
    t->MMToWindowCoord(3, 2, X, Y, nullptr);
    // Two quarter turns: (3, 2) -> (-3, -2).
    EXPECT_EQ(X, -X0);
    EXPECT_EQ(Y, -Y0);
    ReSetTransformMatrix();
    ReSetTransformMatrix();
    t->MMToWindowCoord(3, 2, X, Y, nullptr);
    EXPECT_EQ(X, X0);
    EXPECT_EQ(Y, Y0);
    // Shift before the turn, base after it, pixels last.
    SetTransformMatrix(10, 20, 1, 0, 5, 6, 1);
    // The shift (1, 0) gives (4, 2), the turn gives (-2, 4), the base (10, 20) gives (8, 24), and
    // the last offset (5, 6) is added in pixels.
    t->MMToWindowCoord(3, 2, X, Y, nullptr);
    // The pop has to come before the expected point is computed, or that point would be
    // transformed as well.
    ReSetTransformMatrix();
    long Xe, Ye;
    t->MMToWindowCoord(-2 + 10, 4 + 20, Xe, Ye, nullptr);
    EXPECT_EQ(X, Xe + 5);
    EXPECT_EQ(Y, Ye + 6);
    // A pop too many changes nothing.
    ReSetTransformMatrix();
    EXPECT_EQ(TeFtxtStruct::Depth(), 0u);
    t->MMToWindowCoord(3, 2, X, Y, nullptr);
    EXPECT_EQ(X, X0);
}

TEST_F(EditTxtTest, CaretIsClampedAndLoadsTheStyle) {
    auto t = Edit({"abc", "defgh"});
    t->caret->column = 9;
    t->caret->line = 7;
    t->SetNewCur(-1, -1, false);
    EXPECT_EQ(t->caret->line, 1);
    EXPECT_EQ(t->caret->column, 5);
    t->SetNewCur(99, 0, false);
    EXPECT_EQ(t->caret->column, 3);
    // Other negative values are clamped to 0 and do not mean "keep": the caret stood at column 3
    // before this call.
    t->SetNewCur(-5, -3, false);
    EXPECT_EQ(t->caret->column, 0);
    EXPECT_EQ(t->caret->line, 0);
    // The style before the caret: bold from column 1.
    t->lines[0]->ModifyBold(1, true, true);
    // Column 1 has the plain "a" before it and column 2 the bold "b", so the two calls fall on
    // either side of the change.
    t->SetNewCur(1, 0, true);
    EXPECT_FALSE(t->curStyle->Has(kTeBold));
    t->SetNewCur(2, 0, true);
    EXPECT_TRUE(t->curStyle->Has(kTeBold));
    // Right after a construct's opening mark the state at the caret counts.
    auto u = Edit({"ab"});
    u->lines[0]->SetModifySupSub(1, 1, 1);
    const std::size_t open = u->lines[0]->text.find('\x01');
    // Without this stop a missing mark would go unnoticed, since npos + 1 wraps round to column 0.
    ASSERT_NE(open, std::string::npos);
    TeTsMod inside;
    u->lines[0]->GetSostToPos(uint32_t(open + 1), inside);
    u->SetNewCur(int(open + 1), 0, true);
    EXPECT_FLOAT_EQ(u->curStyle->ext.height, inside.ext.height);
    // A text without lines keeps the caret at (0, 0).
    t->lines.DeleteAll();
    t->SetNewCur(4, 4, true);
    EXPECT_EQ(t->caret->column, 0);
    EXPECT_EQ(t->caret->line, 0);
    EXPECT_FALSE(t->ChMoveCaret(1, true));
    // The line range 0 to 5 names lines that no longer exist; the call has to cope with that and
    // leave no selection behind.
    t->InvalRect(nullptr, true, 0, 5, 14);
    EXPECT_FALSE(t->IsSelect());
    EXPECT_EQ(t->GetFontParam(teFPStep).f, TeEditTxt::Exit_if_Mixed(teFPStep).f);
}

TEST_F(EditTxtTest, PageNumberMovesTheCaret) {
    auto t = Edit({"a", "b", "c"});
    t->frames.Add(new TeTextFrame{0, 0, 1, -1, 2});
    t->frames[0]->page = 0;
    t->SetNewCur(1, 1, false);
    t->SetPageNum(2);
    EXPECT_EQ(t->caret->line, 2);
    t->SetPageNum(1);
    EXPECT_EQ(t->caret->line, 0);
}

TEST_F(EditTxtTest, DocumentAttributesAndLines) {
    auto t = Edit({"a", "bb"});
    t->flags = 0x16;
    t->frames.Add(new TeTextFrame{1, 2, 3, -4, 1});
    const Bytes attr = z5test::StreamBytes([&](writer& out) { t->WriteAttrToFile(out); });
    const Bytes lines = z5test::StreamBytes([&](writer& out) {
        // The layout that ReadTextLines expects is one byte, the line count as an unsigned number,
        // then each line as an object pointer.
        out << uint8_t(1) << 2u;
        for (TeTextLine* l : t->lines) out.writeObjectPointer(l);
    });
    auto u = Edit({"z"});
    z5test::ReadStreamBytes(attr, [&](reader& in) { u->ReadAttrFromFile(in); });
    EXPECT_EQ(u->flags, 0x16);
    // The target already had a frame of its own, so a count of 2 and not 3 shows that reading
    // replaces the frames.
    ASSERT_EQ(u->frames.Count(), 2u);
    EXPECT_FLOAT_EQ(u->frames[1]->bottom, -4);
    EXPECT_EQ(u->frames[1]->page, 1);
    z5test::ReadStreamBytes(lines, [&](reader& in) { u->ReadTextLines(in); });
    ASSERT_EQ(u->LineCount(), 2);
    EXPECT_EQ(u->lines[1]->text, "bb");
    // A line read from the stream must belong to the text that reads it, not to the one that wrote
    // it.
    EXPECT_EQ(u->lines[1]->ownerText, u.get());
    EXPECT_FALSE(u->lines[1]->gabaritValid);
    // An object of another class where a line stands fails the stream: the
    // text keeps the lines read before it and stays usable; so does a
    // stream cut short.
    const Bytes mixed = z5test::StreamBytes([&](writer& out) {
        out << uint8_t(1) << 2u;
        // The text stands in as an object of the wrong class. The valid line after it is not read
        // either, because reading ends at the first bad object, and the two lines held before are
        // gone too.
        out.writeObjectPointer(t->frames.Count() ? static_cast<TapeBase*>(t.get()) : nullptr);
        out.writeObjectPointer(t->lines[0]);
    });
    z5test::ReadStreamBytes(mixed, [&](reader& in) { u->ReadTextLines(in); });
    EXPECT_EQ(u->LineCount(), 0);
    u->SetNewCur(3, 3, true);
    u->InvalRect(nullptr, true, 0, 3, 14);
    EXPECT_EQ(u->caret->column + u->caret->line, 0);
    Bytes cut = lines;
    // Three bytes less cut into the second line only, so the first one is complete and is kept.
    cut.resize(cut.size() - 3);
    z5test::ReadStreamBytes(cut, [&](reader& in) { u->ReadTextLines(in); });
    EXPECT_EQ(u->LineCount(), 1);
    EXPECT_EQ(u->lines[0]->text, "a");
    u->SetNewCur(5, 5, true);
    EXPECT_EQ(u->caret->line, 0);
}

TEST_F(EditTxtTest, ATextWithoutLinesStaysUsable) {
    // A document entry of no lines reads into such a text.
    auto t = Edit({"ab"});
    const Bytes none = z5test::StreamBytes([&](writer& out) { out << uint8_t(1) << 0u; });
    z5test::ReadStreamBytes(none, [&](reader& in) { t->ReadTextLines(in); });
    ASSERT_EQ(t->LineCount(), 0);
    FakeWindow w;
    t->parent = &w;
    t->selecter->endColumn = 3;
    t->selecter->endLine = 2;
    t->SetNewCur(2, 2, true);
    // Codes 0 to 11 are the moves that the caret test of the editing operations goes through; here
    // each of them has nowhere to go.
    for (unsigned code = 0; code < 12; ++code) t->ChMoveCaret(code, true);
    t->ChKeyChar("x", true);
    t->SetModify(teModDrob, 1);
    t->SetUserModify(5);
    t->SetUserSymbol(65, nullptr);
    // Neither typing nor pasting creates a first line: the count is still 0 at the end of the
    // test.
    t->EditPastTextFromPopupMenu("a$1$b", true, true, true);
    t->InvalRect(nullptr, true, 0, 9, 14);
    t->FullInvalidate();
    t->MultiFrameFormat();
    t->SetPageNum(3);
    t->PreInvalText();
    t->PostInvalText();
    (void)t->GetMinGran(teOrientHorizontal);
    (void)t->GetMinGran(teOrientVertical);
    EXPECT_FALSE(t->IsTextMaximised(teOrientHorizontal));
    EXPECT_FALSE(t->BGArrangeText(0, nullptr));
    t->SetBad(0, 4);
    t->SetGood(0);
    Rect_<long> clip{0, 0, 100, 100};
    t->Put(clip);
    t->PutStr(0);
    // The loop relies on the parameter codes running from 0 to teFPPosKS without a gap. The values
    // are dropped, as only getting through the call matters.
    for (int p = 0; p <= teFPPosKS; ++p) (void)t->GetFontParam(p);
    (void)t->GetAlign();
    EXPECT_NE(t->GetPosTab(nullptr), nullptr);
    EXPECT_FALSE(t->IsNumerate());
    EXPECT_EQ(t->GetLevelNumerate(), 0);
    (void)t->GetTextStyle();
    EXPECT_FALSE(t->IsEraseModify());
    EXPECT_FALSE(t->IsCurInModify(teDrobB));
    EXPECT_EQ(t->GetWaitingCountLineForStyle(10), 1);
    // With no line to measure the result is -1.
    EXPECT_EQ(t->CalculateGabarit(0, 3, nullptr), -1);
    EXPECT_EQ(t->LineCount(), 0);
    EXPECT_EQ(t->caret->column, 0);
    EXPECT_EQ(t->caret->line, 0);
}

// ---- selection ----------------------------------------------------------------------

TEST_F(EditTxtTest, SelectionGettersClamp) {
    auto t = Edit({"abc", "de"});
    TeSelecter& s = *t->selecter;
    s.begColumn = 9;
    s.begLine = 0;
    s.endColumn = 1;
    s.endLine = 8;
    EXPECT_EQ(s.GetBegSelect(), (TePos{4, 0}));
    EXPECT_EQ(s.GetEndSelect(), (TePos{1, 1}));
    int b, e;
    s.begLine = -3;
    s.GetBegAndEndY(b, e);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(e, 1);
    EXPECT_TRUE(s.IsSelect());
    // A reversed selection contains no point.
    s.begColumn = 2;
    s.begLine = 1;
    s.endColumn = 0;
    s.endLine = 0;
    EXPECT_TRUE(s.IsSelect());
    EXPECT_FALSE(s.IsInSelect({1, 0}));
    // Sorting turns the selection into (0, 0) to (2, 1). The end point itself counts as inside,
    // while column 3 of that line is already outside.
    s.SortedBegEnd();
    EXPECT_TRUE(s.IsInSelect({1, 0}));
    EXPECT_TRUE(s.IsInSelect({2, 1}));
    EXPECT_FALSE(s.IsInSelect({3, 1}));
    s.ClearSelect(true);
    EXPECT_FALSE(s.IsSelect());
    // Caret at the line end equals a begin past it.
    s.begColumn = 4;
    s.begLine = 0;
    t->SetNewCur(3, 0, false);
    EXPECT_TRUE(s.IsEquCarretAndBeg());
    t->lines.DeleteAll();
    EXPECT_EQ(s.GetBegSelect(), (TePos{0, 0}));
}

TEST_F(EditTxtTest, SelectionCorrections) {
    auto t = Edit({"0123456789", "abcdefghij", "x"});
    TeSelecter& s = *t->selecter;
    // The values go into the fields unchecked, column before line, so the cases can start from
    // reversed selections or from columns beyond the text. The lines stay 10, 10 and 1 characters
    // long throughout, and the results below count on that.
    auto set = [&](int bc, int bl, int ec, int el) {
        s.begColumn = bc;
        s.begLine = bl;
        s.endColumn = ec;
        s.endLine = el;
    };
    set(6, 2, 9, 2);
    // Three characters are removed from column 5 on. The begin at 6 lay in the removed part and
    // drops to 5, the end goes from 9 to 6.
    s.CorrectSelect(5, 2, -3);
    EXPECT_EQ(s.begColumn, 5);
    EXPECT_EQ(s.endColumn, 6);
    set(5, 2, 6, 2);
    // Two characters are inserted at column 5. A begin exactly there stays, and the end after it
    // moves from 6 to 8.
    s.CorrectSelect(5, 2, 2);
    EXPECT_EQ(s.begColumn, 5);
    EXPECT_EQ(s.endColumn, 8);
    set(2, 2, 7, 1);
    s.CorrectPerenosSubstr(true, 4, 1);
    EXPECT_EQ(s.endColumn, 3);
    EXPECT_EQ(s.endLine, 2);
    EXPECT_EQ(s.begColumn, 2 + 10 - 4);
    EXPECT_EQ(s.begLine, 2);
    set(3, 1, 7, 1);
    s.CorrectPerenosSubstr(false, 4, 1);
    EXPECT_EQ(s.begLine, 0);
    EXPECT_EQ(s.begColumn, 13);
    EXPECT_EQ(s.endLine, 1);
    EXPECT_EQ(s.endColumn, 3);
    set(4, 1, 2, 0);
    s.CorrectSelectDelStr(0);
    EXPECT_EQ(s.endColumn, 0);
    EXPECT_EQ(s.endLine, 0);
    EXPECT_EQ(s.begLine, 0);
    set(4, 1, 2, 2);
    // A position on the deleted line is carried to the line above, behind its 10 characters: 10 +
    // 4 = 14. Later lines just move up by one.
    s.CorrectSelectDelStr(1);
    EXPECT_EQ(s.begLine, 0);
    EXPECT_EQ(s.begColumn, 14);
    EXPECT_EQ(s.endLine, 1);
    set(5, 1, 2, 2);
    s.CorrectSelectRetStr(3, 1);
    EXPECT_EQ(s.begLine, 2);
    EXPECT_EQ(s.begColumn, 2);
    EXPECT_EQ(s.endLine, 3);
    set(0, 1, 0, 0);
    s.CorrectSelectInsertEmptyStr(1);
    EXPECT_EQ(s.begLine, 2);
    EXPECT_EQ(s.endLine, 0);
    s.CorrectSelectDeleteEmptyStr(1);
    EXPECT_EQ(s.begLine, 1);
}

} // namespace
}  // namespace tdtest::edit_txt_test
