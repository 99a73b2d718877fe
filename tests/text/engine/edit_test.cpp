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
