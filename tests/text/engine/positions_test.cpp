// Caret positions, structures around a position and moving line origins.
#include <gtest/gtest.h>

#include "storage/natchar.h"
#include "tests/text/engine/engine_fixture.h"

namespace tetest::positions_test {
namespace {

using PositionsTest = EngineTest;

TEST_F(PositionsTest, CaretStepsAroundAFraction) {
    // "x", a fraction 1/2, "y": begin at 2, bar at 4, end at 6.
    auto text = MakeText({"x12y"});
    TeTextLine& line = *text->lines[0];
    line.ModifyDrob(1, 2, 3, 0);
    ASSERT_EQ(line.text, std::string("x\x01"
                                     "1\x01"
                                     "2\x01"
                                     "y"));
    // At the begin the caret stays; at the bar or the end it goes before the begin.
    EXPECT_EQ(line.GetLeft(2), 2u);
    EXPECT_EQ(line.GetLeft(4), 1u);
    EXPECT_EQ(line.GetLeft(6), 1u);
    EXPECT_EQ(line.GetLeft(3), 2u);
    EXPECT_EQ(line.GetLeft(0), 0u);
    // Right of the last position stays; before an end it stays too.
    EXPECT_EQ(line.GetRight(uint32_t(line.text.size())), uint32_t(line.text.size()));
    EXPECT_EQ(line.GetRight(5), 5u);
    EXPECT_TRUE(line.IsPosInModify(3, 0xFFFFFFFFu));
    EXPECT_FALSE(line.IsPosInModify(7, 0xFFFFFFFFu));
    EXPECT_EQ(line.GetRightPosOutsideCurModify(3), 6u);
    EXPECT_EQ(line.GetLeftPosOutsideCurModify(3), 2);
    EXPECT_EQ(line.GetLeftPosOuterModify(5), 1u);
}

TEST_F(PositionsTest, WordSteps) {
    auto text = MakeText({"ab cd"});
    TeTextLine& line = *text->lines[0];
    EXPECT_EQ(line.ChCtrlLeft(4), 3u);
    EXPECT_EQ(line.ChCtrlRight(0), 3u);
    EXPECT_EQ(line.ChCtrlRight(5), 5u);
    for (int c = 0x5B; c <= 0x5F; ++c) EXPECT_TRUE(CharType(uint8_t(c)) & 0x0E) << c;
    for (int c = 0xC0; c <= 0xFF; ++c) EXPECT_TRUE(CharType(uint8_t(c)) & 0x0E) << c;
    for (int c = 0x80; c <= 0xBF; ++c) EXPECT_FALSE(CharType(uint8_t(c)) & 0x0E) << c;
}

TEST_F(PositionsTest, BreakBlanksOutsideStructures) {
    auto text = MakeText({"a bc de f"});
    TeTextLine& line = *text->lines[0];
    line.ModifyUser(3, 6, 1); // begin at 4, end at 8
    EXPECT_EQ(line.LastBreakBlank(0), -1);
    EXPECT_EQ(line.LastBreakBlank(7), 1); // the blank at 5 lies in the user group
    EXPECT_EQ(line.LastBreakBlank(11), 9);
}

TEST_F(PositionsTest, RectanglesAndOrigins) {
    auto text = MakeText({"abcd"});
    TeTextLine& line = *text->lines[0];
    line.begX = 3;
    line.begY = 4;
    TeRect p = line.GetRect(2, 2);
    EXPECT_FLOAT_EQ(p.left, 3);
    EXPECT_FLOAT_EQ(p.top, 4);
    EXPECT_FLOAT_EQ(p.right, 3);
    EXPECT_FLOAT_EQ(p.bottom, 4);
    line.gabarit[0] = 1;
    line.SetBegXY(3.01f, 4.5f);
    EXPECT_FLOAT_EQ(line.begX, 3);
    EXPECT_FLOAT_EQ(line.gabarit[0], 1);
    EXPECT_FLOAT_EQ(line.begY, 4.5f);
    // Past the end counts as the end.
    TeRect all = line.GetRect(0, 100);
    EXPECT_NEAR(all.right - all.left, 4 * Advance(line), 1e-3);
}

TEST_F(PositionsTest, StateAtAPlaceholderIsTheNext) {
    auto text = MakeText({"a\x01"
                          "b"});
    TeTextLine& line = *text->lines[0];
    line.ModifyFont(2, 7.0f, 0.0f, "", true);
    TeTsMod s;
    line.GetSostToPosExt(1, s);
    EXPECT_FLOAT_EQ(s.ext.height, 7.0f);
    line.GetSostToPosTrueCountLine(0, s);
    EXPECT_FLOAT_EQ(s.ext.height, 3.5f);
    EXPECT_TRUE(line.IsEnableTextForCurrentModify(1));
    EXPECT_TRUE(line.IsSetModifyInDiapozon(0, 3, teFont, 255));
    EXPECT_FALSE(line.IsSetModifyInDiapozon(0, 2, teFont, 255));
}

TEST_F(PositionsTest, BlankWidths) {
    auto text = MakeText({"a b c"});
    TeTextLine& line = *text->lines[0];
    const float a = Advance(line);
    EXPECT_NEAR(line.GetExtentSpace(), 2 * a, 1e-3);
    float total = 0;
    EXPECT_EQ(line.GetLenSP("  x ", total, true), 3u);
    EXPECT_NEAR(total, 3 * a, 1e-3);
}

} // namespace
}  // namespace tetest::positions_test
