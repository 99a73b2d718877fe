// Font states, paragraph attributes, tab stops and the paragraph values of a
// line.
#include <gtest/gtest.h>

#include "tests/text/engine/text_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace paragraph_test {

using namespace tetest;

// Level and style take no part in IsChanged: setting both leaves it false, while a single step
// value makes it true.
TEST(Paragraph, ChangedAndUndefined) {
    TeAttrParagraph a;
    EXPECT_FALSE(a.IsChanged());
    a.level = 3;
    a.style = WsStyleId(2, WsStyleId::wsOptionStyle);
    EXPECT_FALSE(a.IsChanged());
    a.stepPst = 100;
    EXPECT_TRUE(a.IsChanged());

    TeAttrParagraph full(1, 10, 20, 30, 40, 50, 60, 2, WsStyleId(4, WsStyleId::wsOptionStyle), 1,
                         SArray<TeTabs>());
    full.tabs.Add(TeTabs{500, 0x11});
    TeAttrParagraph reference(full);
    // Each value equal to the reference goes back to undefined. The reference is a full copy, so
    // nothing counts as changed afterwards and the tab list is emptied, but level 2 and style 4
    // stay.
    full.SetNDEFifEqu(reference);
    EXPECT_FALSE(full.IsChanged());
    EXPECT_EQ(full.tabs.Count(), 0u);
    EXPECT_EQ(full.level, 2);
    EXPECT_EQ(full.style.GetValue(), 4);

    TeAttrParagraph target;
    // Copies alignment, posKS and the tab stop but not the level, so the target keeps its 0 where
    // the reference has 2.
    target.CopyOnlyChanged(reference);
    EXPECT_EQ(target.alignment, 1);
    EXPECT_EQ(target.posKS, 60);
    EXPECT_EQ(target.tabs.Count(), 1u);
    EXPECT_EQ(target.level, 0);
    EXPECT_TRUE(target == reference || target.level != reference.level);
}

TEST(Paragraph, FontSizes) {
    TeTsMod s;
    s.ext.height = 3.5f;
    MakeFontSmall(s);
    // Small is two thirds of the height, 3.5 to about 2.333, and big is the inverse. The tolerance
    // allows for float rounding on the way back.
    EXPECT_NEAR(s.ext.height, 3.5f * 2 / 3, 1e-6);
    MakeFontBig(s);
    EXPECT_NEAR(s.ext.height, 3.5f, 1e-6);
    EXPECT_EQ(GetTypSpecznac(0), 2);
    EXPECT_EQ(GetTypSpecznac(9), 31);
    EXPECT_EQ(GetTypSpecznac(10), 0);
}

namespace {

// A text of one paragraph line and a tabulation in it.
struct TabLine {
    // Without a paragraph, an empty line goes in first, so the line under test is the second one
    // and starts no paragraph of its own.
    explicit TabLine(bool paragraph = true) : text(1) {
        if (!paragraph) {
            TeTextLine* first = new TeTextLine(&text);
            text.lines.Add(first);
        }
        line = new TeTextLine(&text);
        text.lines.Add(line);
        line->SetNewStr("tab", paragraph);
        line->ModifyTab(1);
        // The new tabulation is the last modifier; on a paragraph line the paragraph modifier
        // stands before it.
        tab = line->modifiers[line->modifiers.Count() - 1];
    }
    void Stops(std::initializer_list<TeTabs> stops) {
        TeAttrParagraph* attr = line->GetAttrParagraphForChange();
        attr->tabFlags = TeAttrParagraph::kOwnTabs;
        for (const TeTabs& t : stops) attr->tabs.Add(t);
    }
    TeText text;
    TeTextLine* line;
    TeModify* tab;
};

} // namespace

TEST(Paragraph, NextTabStop) {
    BankStyles styles(1);
    struct Case {
        std::vector<TeTabs> stops;
        float x, position;
        uint8_t kind, filler;
    };
    // Stops are in hundredths: 4000 is 40.0. The low half of the second byte is the kind and the
    // high half the filler, so 0x32 gives 2 and 3. From 23 the stop at 15 is already passed; from
    // 41 both are, and the default step of 10 leads to 50. At 3.0e9 neighbouring floats are 256
    // apart, so adding 10 repeatedly would never move the position.
    const Case cases[] = {
        {{}, 23.0f, 30.0f, 0, 0},
        {{}, 30.0f, 30.0f, 0, 0},
        {{TeTabs{1500, 0x00}, TeTabs{4000, 0x32}}, 23.0f, 40.0f, 2, 3},
        {{TeTabs{1500, 0x00}, TeTabs{4000, 0x32}}, 41.0f, 50.0f, 0, 0},
        {{TeTabs{4000, 0x01}, TeTabs{4000, 0x02}}, 23.0f, 40.0f, 1, 0}, // the first of equal stops
        {{}, -15.0f, 0.0f, 0, 0},                                       // the left edge of a paragraph line
        // Far from 0 the steps are counted at once.
        {{}, 3.0e9f, 3.0e9f, 0, 0},
    };
    for (const Case& c : cases) {
        TabLine t;
        t.Stops({});
        for (const TeTabs& s : c.stops) t.line->GetAttrParagraphForChange()->tabs.Add(s);
        float position = 0;
        // No case expects 9, so an output left unwritten fails the checks.
        uint8_t kind = 9, filler = 9;
        EXPECT_TRUE(t.tab->GetRightPosTabulator(c.x, position, kind, filler));
        EXPECT_FLOAT_EQ(position, c.position) << c.x;
        EXPECT_EQ(kind, c.kind) << c.x;
        EXPECT_EQ(filler, c.filler) << c.x;
    }
    // Left of 0 on a line inside a paragraph: steps down to at most x - step.
    TabLine inside(false);
    float below = 0;
    uint8_t k, f;
    // Here x - step is -25, and the next multiple of 10 at or below it is -30. The paragraph line
    // above gives 0 for the same x.
    inside.tab->GetRightPosTabulator(-15.0f, below, k, f);
    EXPECT_FLOAT_EQ(below, -30.0f);

    // A left edge right of x wins on a paragraph line.
    TabLine t;
    t.line->GetAttrParagraphForChange()->leftEdge = 2500;
    float position = 0;
    uint8_t kind, filler;
    // The default step alone would give 10 from 3; the edge of 2500 hundredths gives 25.
    t.tab->GetRightPosTabulator(3.0f, position, kind, filler);
    EXPECT_FLOAT_EQ(position, 25.0f);
}

TEST(Paragraph, LineExtendCount) {
    struct Case {
        int lines;
        bool fraction;
        int extend;
    };
    for (const Case& c : {Case{1, false, 1}, Case{3, true, 0}, Case{2, true, 3}, Case{4, false, 0}}) {
        TeText text(0);
        for (int i = 0; i < c.lines; ++i) {
            TeTextLine* line = new TeTextLine(&text);
            line->SetNewStr("1/2", true);
            // Only the first line gets a fraction. Its begin, bar and end go in before offsets 0,
            // 1 and 2 of the string.
            if (c.fraction && i == 0) line->ModifyDrob(0, 1, 2, 0);
            text.lines.Add(line);
        }
        EXPECT_EQ(text.CountLineExtend(), c.extend) << c.lines;
    }
}

TEST(Paragraph, SettersStoreHundredthsOrUndefined) {
    BankStyles styles(1);
    TeText text(1);
    TeTextLine* line = new TeTextLine(&text);
    text.lines.Add(line);
    line->SetNewStr("x", true);
    TeTextLine* second = new TeTextLine(&text);
    text.lines.Add(second);
    second->SetNewStr("y", false);
    // This is a live reference, not a copy: the checks below read through it what the setters
    // called on the second line store.
    const TeAttrParagraph& attr = line->GetAttrParagraph();
    EXPECT_EQ(&second->GetAttrParagraph(), &attr); // the paragraph of the line before

    // Hundredths are cut, not rounded. 0.29f lies just below 0.29, so the product is about
    // 28.9999992 and 28 is stored. Multiplying in plain float would round it to 29.
    second->SetDefStep(0.29f, 0);
    EXPECT_EQ(attr.step, 28);
    // A step equal to the one of the style is stored as undefined, 0xFFFF, not as a number.
    second->SetDefStep(styles.Style(0).ext[0].lineStep, 0);
    EXPECT_EQ(attr.step, 0xFFFF);
    second->SetDefLeftEdge(-5.0f);
    EXPECT_EQ(int16_t(attr.leftEdge), -500);
    EXPECT_FLOAT_EQ(second->GetDefLeftEdge(), -5.0f);
    // A value not given leaves the stored edge alone; it does not reset it to undefined.
    second->SetDefLeftEdge(kTeNotGiven);
    EXPECT_EQ(int16_t(attr.leftEdge), -500);
    second->SetDefPosKS(1.5f);
    // The first-line position is stored with an offset of 0x7FFF, so 1.5 becomes 32767 + 150, and
    // the getter takes the offset off again.
    EXPECT_EQ(attr.posKS, 0x7FFF + 150);
    EXPECT_FLOAT_EQ(second->GetDefPosKS(), 1.5f);
    second->SetDefAlign(2);
    EXPECT_EQ(second->GetDefAlign(), 2);
    EXPECT_EQ(second->GetDefPosKS(), 0.0f); // right-aligned: no first-line position
    second->SetDefAlign(0);
    EXPECT_EQ(attr.alignment, 255);

    SArray<TeTabs> stops;
    stops.Add(TeTabs{700, 0x01});
    second->SetDefPosTab(stops, nullptr);
    EXPECT_EQ(attr.tabFlags & 1, 1);
    EXPECT_EQ(second->GetDefPosTab(nullptr).Count(), 1u);
    // An empty list clears the flag bit that a filled list sets.
    second->SetDefPosTab(SArray<TeTabs>(), nullptr);
    EXPECT_EQ(attr.tabFlags & 1, 0);

    // The style of the text itself is stored as null.
    second->SetDefStyle(text.GetStyle());
    EXPECT_TRUE(attr.style.IsNull());
    EXPECT_TRUE(line->IsEndParagraph() == false && second->IsEndParagraph());

    // A line of no text and no paragraph: the setters change nothing.
    TeTextLine alone(nullptr);
    alone.SetDefStep(1.0f, 0);
    // Reading still works without a paragraph and gives the undefined step, not 100.
    EXPECT_EQ(alone.GetAttrParagraph().step, 0xFFFF);
}

}  // namespace paragraph_test
