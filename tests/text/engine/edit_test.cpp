// Setting the formatting at a position where two font states differ.
#include <gtest/gtest.h>

#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_engine.h"

namespace tetest {
namespace {

using EditTest = EngineTest;

TEST_F(EditTest, SetModifyIfStatesDiffer) {
    auto text = MakeText({"abcd"});
    TeTextLine& line = *text->lines[0];
    const TeTsMod style = line.StyleState();
    // Equal states add nothing.
    const uint32_t before = line.modifiers.Count();
    line.SetModifyIfSostNotEquSost(2, style, style);
    EXPECT_EQ(line.modifiers.Count(), before);
    // Italic and colour wanted at 2: each group once, replacing what was there.
    TeTsMod wanted = style;
    wanted.Set(kTeItalic, true);
    wanted.colour = 0x123456;
    line.ModifyColor(2, 0x00FF00, true);
    line.SetModifyIfSostNotEquDef(2, wanted);
    TeTsMod at;
    line.GetSostToPos(3, at);
    EXPECT_TRUE(at.Has(kTeItalic));
    EXPECT_EQ(at.colour, 0x123456u);
    int colours = 0;
    for (const TeModify* m : line.modifiers) colours += m->kind == teColor && m->position == 2;
    EXPECT_EQ(colours, 1);
    // Back to the style after the range.
    line.SetModifyIfDefNotEquSost(3, wanted);
    line.GetSostToPos(4, at);
    EXPECT_FALSE(at.Has(kTeItalic));
    // A height that differs sets a font modifier with only the height.
    TeTsMod tall = style;
    tall.ext.height = 9.0f;
    line.SetModifyIfSostNotEquSost(1, tall, style);
    line.GetSostToPos(1, at);
    EXPECT_FLOAT_EQ(at.ext.height, 9.0f);
    EXPECT_EQ(at.fontName, style.fontName);
}

} // namespace
} // namespace tetest

namespace tetest {
namespace {

TEST_F(EditTest, Typing) {
    auto text = MakeText({"ab"});
    TeTextLine& line = *text->lines[0];
    // A typed tab becomes a placeholder with a tab modifier.
    EXPECT_EQ(line.ChKeyChar(1, std::string("x\ty")), 4u);
    EXPECT_EQ(line.text, std::string("ax\x01yb"));
    int tabs = 0;
    for (const TeModify* m : line.modifiers) tabs += m->kind == teTab && m->position == 2;
    EXPECT_EQ(tabs, 1);
    // At a 0x02, trailing typed blanks become 0x02.
    auto t2 = MakeText({std::string("a\x02")});
    TeTextLine& l2 = *t2->lines[0];
    l2.ChKeyChar(1, std::string("c  "));
    EXPECT_EQ(l2.text, std::string("ac\x02\x02\x02"));
    // The paragraph start: replaced, or none for 255.
    line.ChangeBegParagraph(255, nullptr);
    EXPECT_FALSE(line.IsBeginParagraph());
    line.ChangeBegParagraph(0, nullptr);
    EXPECT_TRUE(line.IsBeginParagraph());
}

TEST_F(EditTest, RemoveKeepsTheFormattingAfter) {
    auto text = MakeText({"abcd"});
    TeTextLine& line = *text->lines[0];
    line.ModifyBold(2, true, true);
    line.remove(1, 2); // "a" plain, then what was "d" bold
    EXPECT_EQ(line.text, "ad");
    TeTsMod at;
    line.GetSostToPosTrueCountLine(1, at);
    EXPECT_TRUE(at.Has(kTeBold));
    line.GetSostToPosTrueCountLine(0, at);
    EXPECT_FALSE(at.Has(kTeBold));
}

} // namespace
} // namespace tetest
