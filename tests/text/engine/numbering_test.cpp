// Numbering: number texts, option fallbacks and the own font.
#include <gtest/gtest.h>

#include "tests/text/engine/text_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace numbering_test {

using namespace tetest;

TEST(Numbering, NumberTexts) {
    struct Case {
        int value, form;
        std::string text;
    };
    // Letter forms repeat one letter instead of counting on to "AB": 28 is one full alphabet of 26
    // plus 2, so the second letter comes twice. Forms 6 and 7 do the same with 32 letters, so 33
    // doubles the first. Zero gives a blank in letter forms but nothing in Roman ones, and an
    // unknown form gives an empty text.
    const Case cases[] = {
        {1994, 2, "MCMXCIV"}, {1994, 3, "mcmxciv"}, {4000, 3, "mq"}, {0, 2, ""},          {28, 4, "BB"},
        {26, 5, "z"},         {27, 4, "AA"},        {0, 4, " "},     {33, 6, "\xC0\xC0"}, {32, 7, "\xFF"},
        {0, 6, " "},          {-3, 4, ""},          {-3, 2, ""},     {42, 1, "42"},       {-7, 1, "-7"},
        {5, 8, ""},           {5, 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertIntToStr(c.value, c.form), c.text) << c.value << "/" << c.form;
    // Letter forms have no length limit.
    EXPECT_EQ(ConvertIntToStr(26 * 60, 4), std::string(60, 'Z'));
}

TEST(Numbering, OptionsAnswerWithoutDescriptions) {
    TeText text(0);
    const TeNum& num = text.numbering;
    EXPECT_EQ(num.GetTxtAfter(0), ".");
    EXPECT_EQ(num.GetZazor(), 3.0f);
    EXPECT_TRUE(num.GetFlZazor());
    // Nothing ties this object to num, yet the answers below change at once: the getters ask the
    // options at the time of the call.
    TestOptions options;
    options.after = ")";
    options.distance = 5.0f;
    EXPECT_EQ(num.GetTxtAfter(0), ")");
    EXPECT_EQ(num.GetZazor(), 5.0f);
    TeLevelNum level{"", 1, ")", 1, true, 4};
    // The level is compared with the options now in force, whose text after is ")". A different
    // start is enough to make it differ.
    EXPECT_TRUE(num.IsEqDefault(level, false));
    level.start = 2;
    EXPECT_FALSE(num.IsEqDefault(level, false));

    // Copying a numbering without entry 0 passes the option values on.
    TeNum copy(num);
    // The copy stores the 5.0 that the option supplied in its own gap field.
    EXPECT_EQ(copy.gap, 5.0f);
    EXPECT_EQ(copy.owner, &text);
}

TEST(Numbering, OwnFontFlags) {
    BankStyles styles(1);
    TeText text(1);
    TeNum& num = text.numbering;
    const TeTextStyle& style = styles.Style(0);
    num.font = new TeTsMod;
    num.font->ext = style.ext[0];
    num.font->fontName = style.fontName;
    // Everything else is taken from the style, so the colour is the one difference that the flags
    // can find.
    num.font->colour = style.colour + 1;
    num.font->InitFlags(style.GetFlags());
    num.SetFlagEqParentStyle();
    // A set bit means that the value follows the style. 0xBF has all eight bits set but 0x40, the
    // one of the colour.
    EXPECT_EQ(num.fontFlags, 0xBF);
    num.LoadStyleToFlag();
    EXPECT_EQ(num.font->colour, style.colour + 1); // its bit is clear
    // The height's bit is set, so GetDefTs ignores this 9.0 and answers with the style's height.
    num.font->ext.height = 9.0f;
    TeTsMod ts = num.GetDefTs();
    EXPECT_EQ(ts.ext.height, style.ext[0].height); // height follows the style
    EXPECT_EQ(ts.colour, style.colour + 1);
}

TEST(Numbering, ParagraphNumberText) {
    TeText text(0);
    TeTextLine* line = new TeTextLine(&text);
    text.lines.Add(line);
    line->SetNewStr("item", false);
    line->ModifyKS(0, 1, nullptr);
    auto* ks = dynamic_cast<TeMDKS*>(line->modifiers[0]);
    ASSERT_TRUE(ks);
    EXPECT_EQ(ks->GetNumStr(), ""); // no numbers yet
    // The numbers are stored by level: 2 belongs to level 0 and 4 to level 1.
    ks->numbers.Add(2);
    ks->numbers.Add(4);
    TeNum& num = text.numbering;
    // This becomes levels[1], as an entry for level 0 is already there.
    num.levels.Add(new TeLevelNum{"(", teNumRomanLower, ")", 1, false, 1});
    EXPECT_EQ(ks->GetNumStr(), "2."); // level 0: the options' form and text after
    ks->attr.level = 1;
    EXPECT_EQ(ks->GetNumStr(), "(iv)"); // level 1 keeps no previous text
    num.levels[1]->savePrevious = true;
    // With savePrevious the text of level 0, "2.", goes in front of the level's own "(iv)".
    EXPECT_EQ(ks->GetNumStr(), "2.(iv)");
    ks->subKind = 0x80; // plain, top bit ignored
    EXPECT_EQ(ks->GetNumStr(), "");
}

}  // namespace numbering_test
