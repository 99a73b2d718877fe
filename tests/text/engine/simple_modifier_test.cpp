// The simple modifiers applied by the line walk: font state changes, tabs,
// leaders, tab marks and paragraph numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_engine.h"

namespace tetest::simple_modifier_test {
namespace {

using SimpleModifierTest = EngineTest;

TEST_F(SimpleModifierTest, FontStateChanges) {
    auto text = MakeText({"abc"});
    TeTextLine& line = *text->lines[0];
    Style().InitFlags(kTeItalic);
    Style().colour = 0x0000FF;
    auto base = [&] {
        TeTsMod s;
        s.ext = {1, 3.5f, 1.0f, 7.0f};
        s.fontName = "Liberation Mono";
        s.colour = 0x123456;
        s.InitFlags(kTeItalic);
        return s;
    };
    {
        TeMDFont f;
        f.line = &line;
        f.subKind = 1;
        f.height = 0;
        f.widthFactor = 0.8f;
        TeTsMod s = base();
        f.opFont(s, true);
        EXPECT_FLOAT_EQ(s.ext.height, 3.5f);
        EXPECT_FLOAT_EQ(s.ext.widthFactor, 0.8f);
        EXPECT_EQ(s.fontName, "Liberation Mono");
    }
    {
        TeMDColor c;
        c.line = &line;
        c.subKind = 1;
        c.colour = kTeStyleColour;
        TeTsMod s = base();
        c.opFont(s, true);
        EXPECT_EQ(s.colour, 0x0000FFu);
    }
    {
        TeMDItalic i;
        i.line = &line;
        i.subKind = 1;
        TeTsMod s = base();
        i.opFont(s, true);
        EXPECT_FALSE(s.Has(kTeItalic));
        i.subKind = 0;
        i.opFont(s, true);
        EXPECT_TRUE(s.Has(kTeItalic));
    }
}

// The cursor after the tabulation of a line "ab<tab>rest" laid out with a
// stop, the cursor moved to x0 first.
class TabTest : public EngineTest {
protected:
    float TabTo(const std::string& s, uint32_t tabPos, float x0, uint32_t stop, uint8_t kinds,
                uint8_t align = 0) {
        text_ = MakeText({s});
        TeTextLine& line = *text_->lines[0];
        line.ModifyTab(tabPos);
        TeMDKS* ks = static_cast<TeMDKS*>(line.modifiers[0]);
        ks->attr.tabFlags = TeAttrParagraph::kOwnTabs;
        ks->attr.tabs.Add(TeTabs{stop, kinds});
        ks->attr.alignment = align;
        line.InitDrawStyle(nullptr);
        *TeEngine::GetDrawFlag() = 1;
        TeEngine::MeasureRect() = TeRect::Empty();
        const uint32_t index = line.FindNomToPos(tabPos) - 1;
        *TeEngine::GetTecI() = index;
        TeCoordMM cur{x0, 0};
        line.modifiers[index]->opCoord(cur, true);
        return cur.x;
    }
    std::unique_ptr<TeText> text_;
};

TEST_F(TabTest, Stops) {
    const float a = Advance(*MakeText({"x"})->lines[0]);
    // Centred paragraphs take the default step, whatever the stops say.
    EXPECT_NEAR(TabTo("ab\x01rest", 3, 10, 5000, 0x00, 1), 10 + 2 * 3.5f, 1e-4);
    // A left stop just ahead is passed by the default step.
    EXPECT_NEAR(TabTo("ab\x01rest", 3, 49.995f, 5000, 0x00), 49.995f + 7, 1e-3);
    EXPECT_NEAR(TabTo("ab\x01rest", 3, 10, 5000, 0x00), 50.01f, 1e-3);
    // Right stop at 50 with a following run: the run ends at the stop.
    const std::string run(size_t(12.0f / a + 0.5f), 'w');
    const float runWidth = float(run.size()) * a;
    EXPECT_NEAR(TabTo("ab\x01" + run, 3, 10, 5000, 0x02), 50 - runWidth + 0.01f, 1e-3);
    // Centre stop: half the run before it.
    EXPECT_NEAR(TabTo("ab\x01" + run, 3, 10, 5000, 0x01), 50 - runWidth / 2 + 0.01f, 1e-3);
    // Decimal: the digits before the stop end at it.
    EXPECT_NEAR(TabTo("ab\x01"
                      "123.45",
                      3, 10, 5000, 0x03),
                50 - 3 * a + 0.01f, 1e-3);
}

TEST_F(TabTest, RightStopMeasuresTheRunUpToTheNextTab) {
    const float a = Advance(*MakeText({"x"})->lines[0]);
    // "ab", a tab, "www", a second tab, "zzzzzz": the run of the first tab
    // ends at the second.
    text_ = MakeText({"ab\x01www\x01zzzzzz"});
    TeTextLine& line = *text_->lines[0];
    line.ModifyTab(3);
    line.ModifyTab(7);
    TeMDKS* ks = static_cast<TeMDKS*>(line.modifiers[0]);
    ks->attr.tabFlags = TeAttrParagraph::kOwnTabs;
    ks->attr.tabs.Add(TeTabs{5000, 0x02});
    line.InitDrawStyle(nullptr);
    *TeEngine::GetDrawFlag() = 1;
    const uint32_t index = line.FindNomToPos(3) - 1;
    *TeEngine::GetTecI() = index;
    TeCoordMM cur{10, 0};
    line.modifiers[index]->opCoord(cur, true);
    EXPECT_NEAR(cur.x, 50 - 3 * a + 0.01f, 1e-3);
}

TEST_F(TabTest, LeaderDashes) {
    text_ = MakeText({"ab\x01z"});
    TeTextLine& line = *text_->lines[0];
    line.ModifyTab(3);
    TeMDKS* ks = static_cast<TeMDKS*>(line.modifiers[0]);
    ks->attr.tabFlags = TeAttrParagraph::kOwnTabs;
    ks->attr.tabs.Add(TeTabs{1999, 0x30}); // left stop at 19.99, filler 3
    GDC dc(plat::CreateRecordingDC(200, 50), GDC::AutoDelete);
    text_->curGdc = &dc;
    text_->outScale = 1.0f;
    FixedPixels pixels(0.1);
    line.InitDrawStyle(nullptr);
    *TeEngine::GetDrawFlag() = 0;
    const uint32_t index = line.FindNomToPos(3) - 1;
    *TeEngine::GetTecI() = index;
    plat::SetRecording(dc.GetHDC(), true);
    TeCoordMM cur{10, 0};
    line.modifiers[index]->opCoord(cur, true);
    EXPECT_NEAR(cur.x, 20.0f, 1e-4);
    std::vector<std::string> moves;
    for (const std::string& c : plat::TakeRecording(dc.GetHDC()))
        if (c.rfind("MoveToEx", 0) == 0) moves.push_back(c);
    // Dashes near 13.33 and 16.67 mm (133 and 167 pixels); a third would end beyond 20.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_NE(moves[0].find("(133,"), std::string::npos) << moves[0];
    EXPECT_NE(moves[1].find("(167,"), std::string::npos) << moves[1];
    // A stop far from the origin ends too.
    ks->attr.tabs[0].position = 30000;
    TeCoordMM far{-3e7f, 0};
    *TeEngine::GetDrawFlag() = 1;
    line.modifiers[index]->opCoord(far, true);
    text_->curGdc = nullptr;
}

TEST_F(TabTest, TabMarkIsAnArrow) {
    class Marked : public TeText {
    public:
        Marked() : TeText(1) {}
        bool EnableSymFormat() override { return true; }
    } text;
    auto* line = new TeTextLine(&text);
    line->SetNewStr("a\x01", true);
    text.lines.Add(line);
    line->ModifyTab(2);
    GDC dc(plat::CreateRecordingDC(200, 50), GDC::AutoDelete);
    text.curGdc = &dc;
    text.outScale = 1.0f;
    line->InitDrawStyle(nullptr);
    *TeEngine::GetDrawFlag() = 0;
    const uint32_t index = line->FindNomToPos(2) - 1;
    *TeEngine::GetTecI() = index;
    plat::SetRecording(dc.GetHDC(), true);
    TeCoordMM cur{0, 0};
    line->modifiers[index]->opCoord(cur, true);
    int lineTos = 0;
    for (const std::string& c : plat::TakeRecording(dc.GetHDC()))
        if (c.rfind("LineTo", 0) == 0) ++lineTos;
    EXPECT_EQ(lineTos, 5);
    text.curGdc = nullptr;
}

TEST_F(SimpleModifierTest, NumberTextsOfLevels) {
    TestOptions options;
    auto text = MakeText({"one", "two"});
    text->numbering.levels.DeleteAll();
    text->numbering.levels.Add(new TeLevelNum{"", teNumArabic, ".", 1, true, -1});
    text->numbering.levels.Add(new TeLevelNum{"", teNumArabic, ")", 1, false, 1});
    for (TeTextLine* line : text->lines) line->modifiers[0]->subKind = 1;
    static_cast<TeMDKS*>(text->lines[1]->modifiers[0])->attr.level = 1;
    text->RenumTT();
    EXPECT_EQ(static_cast<TeMDKS*>(text->lines[0]->modifiers[0])->GetNumStr(), "1.");
    // Level 1 does not keep the text before it: only its own number.
    EXPECT_EQ(static_cast<TeMDKS*>(text->lines[1]->modifiers[0])->GetNumStr(), "1)");
    // A plain paragraph shows nothing.
    text->lines[0]->modifiers[0]->subKind = 0;
    EXPECT_EQ(static_cast<TeMDKS*>(text->lines[0]->modifiers[0])->GetNumStr(), "");
}

} // namespace
}  // namespace tetest::simple_modifier_test
