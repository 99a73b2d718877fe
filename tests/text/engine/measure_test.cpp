// Line measuring: gabarits, run widths, the font state at a position.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_fonts.h"

namespace tetest::measure_test {
namespace {

using MeasureTest = EngineTest;

TEST_F(MeasureTest, EmptyLineHasTheHeightOfM) {
    auto text = MakeText({""});
    TeTextLine& line = *text->lines[0];
    line.begY = 5.0f;
    line.CreateGabaritLine();
    const float h = FontDC::Get()->mHeightMM;
    EXPECT_GT(h, 3.5f); // the cell of a font whose capital M is 3.5 mm
    // The box is left, top, right, bottom with y growing upwards. An empty line has no width, yet
    // reaches from 0.73 of the cell height above begY to 0.2 below it.
    EXPECT_FLOAT_EQ(line.gabarit[2] - line.gabarit[0], 0.0f);
    EXPECT_NEAR(line.gabarit[1], 5.0f + 0.73f * h, 1e-4);
    EXPECT_NEAR(line.gabarit[3], 5.0f - 0.2f * h, 1e-4);
}

TEST_F(MeasureTest, MonospacedWidthsAndPlaceholders) {
    auto text = MakeText({"abcd"});
    TeTextLine& line = *text->lines[0];
    const float a = Advance(line);
    ASSERT_GT(a, 1.0f);
    float w, h;
    line.GetExtent("abcd", w, h);
    EXPECT_NEAR(w, 4 * a, 1e-4);
    // The bytes 1 and 2 are placeholders without width, so four characters measure as the two
    // letters.
    line.GetExtent(std::string("ab\x01\x02"), w, h);
    EXPECT_NEAR(w, 2 * a, 1e-4);
    line.CreateGabaritLine();
    EXPECT_NEAR(line.gabarit[2] - line.gabarit[0], 4 * a, 1e-4);
}

TEST_F(MeasureTest, BlanksWidenByTheBlankFactor) {
    auto text = MakeText({"   "});
    TeTextLine& line = *text->lines[0];
    const float a = Advance(line);
    // The advance is read before the factor changes, so it is the plain width: three blanks at
    // factor 2 give 3 * 2 = 6 advances.
    line.kfSP = 2.0f;
    float w, h;
    line.GetExtent("   ", w, h);
    EXPECT_NEAR(w, 6 * a, 1e-4);
}

TEST_F(MeasureTest, ItalicOverhangExceptAfterStopOrComma) {
    Style().InitFlags(kTeItalic);
    struct Case {
        const char* text;
        bool overhang;
    } cases[] = {{"abc", true}, {"abc.", false}, {"abc,", false}, {"", true}};
    for (const Case& c : cases) {
        auto text = MakeText({c.text});
        TeTextLine& line = *text->lines[0];
        const float a = Advance(line);
        line.CreateGabaritLine();
        // The overhang is a quarter of the 3.5 mm height, 0.875 mm. So "abc" measures three
        // advances plus 0.875 and "abc." just four advances, while the empty line has the overhang
        // alone.
        const float expected = float(std::string(c.text).size()) * a + (c.overhang ? 0.25f * 3.5f : 0.0f);
        EXPECT_NEAR(line.gabarit[2] - line.gabarit[0], expected, 1e-3) << c.text;
    }
}

TEST_F(MeasureTest, WidthFactorScalesTheAdvance) {
    auto text = MakeText({"0123456789"});
    TeTextLine& line = *text->lines[0];
    const float full = Advance(line);
    // The style changes under an existing text, and the second Advance has to follow it without
    // the text being made anew.
    Style().ext[0].widthFactor = 0.8f;
    const float narrow = Advance(line);
    // Within one measuring pixel a character.
    EXPECT_NEAR(narrow, 0.8f * full, 25.4f / 96 * 0.35f + 0.02f);
}

TEST_F(MeasureTest, FontStateAtAFontModifier) {
    auto text = MakeText({"abcdef"});
    TeTextLine& line = *text->lines[0];
    // A width factor of 0 and an empty name leave those two unset, so the modifier changes the
    // height alone. It already applies at its own position 3, while position 2 still has the
    // style's 3.5.
    line.ModifyFont(3, 5.0f, 0.0f, "", true);
    TeTsMod before, at;
    line.GetSostToPos(2, before);
    line.GetSostToPos(3, at);
    EXPECT_FLOAT_EQ(before.ext.height, 3.5f);
    EXPECT_FLOAT_EQ(at.ext.height, 5.0f);
}

TEST_F(MeasureTest, RectanglesOfCharacterRanges) {
    auto text = MakeText({"abcdef"});
    TeTextLine& line = *text->lines[0];
    const float a = Advance(line);
    TeRect r = line.GetRectStr(2, 4);
    EXPECT_NEAR(r.right - r.left, 2 * a, 1e-3);
    // After the last modifier the box sits at the width before it.
    EXPECT_NEAR(r.left, 2 * a, 1e-3);
    // The second index is exclusive: characters 1 and 2 span from one advance to three.
    TeRect g = line.GetRect(1, 3);
    EXPECT_NEAR(g.left, a, 1e-3);
    EXPECT_NEAR(g.right, 3 * a, 1e-3);
    // GetRectTo measures from the start of the line up to the given position, here four
    // characters.
    TeRect to = line.GetRectTo(4);
    EXPECT_NEAR(to.right - to.left, 4 * a, 1e-3);
}

TEST_F(MeasureTest, BadNumbersMakeNoCrashOrHang) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity(), 1e30f, -1e30f};
    // There are no expectations here; the test passes when all calls return. Each value gets a new
    // text, so that damage from one cannot hide the effect of the next.
    for (float v : bad) {
        auto text = MakeText({"ab\tcd", "x"});
        TeTextLine& line = *text->lines[0];
        // The value goes in as height and width factor of a font, then directly into the line's
        // start, blank factor and width scale, so that the measuring and formatting below meet it
        // in several places at once.
        line.ModifyFont(1, v, v, "", true);
        line.begX = v;
        line.kfSP = v;
        line.widthScale = v;
        line.CreateGabaritLine();
        text->FormatText();
        line.GetPosPerenos(v, true, 0);
        // The end 100 is far beyond the five characters of the line, which tests the range as well
        // as the numbers.
        line.GetRect(0, 100);
    }
}

} // namespace
}  // namespace tetest::measure_test
