// The specification element source: its defaults, the title-block texts in
// entry 150 and the measuring of element texts.
#include <gtest/gtest.h>

#include "storage/catalog.h"
#include "storage/membuf.h"
#include "tests/text/documents/spc_fixture.h"
#include "tests/text/engine/engine_fixture.h"
#include "text/documents/spc_elm_container.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace spc_elm_container_test {
namespace {

namespace {

// A source of no elements; only what this system gives a body is used.
using NoElements = spctest::ScriptedSource;

class SpcSource : public tetest::EngineTest {};

// A compact line of "a 12 b" with the fraction of that variant round "12".
TeBaseElmTextLine* FractionLine(int variant) {
    TeText owner(1);
    TeTextLine line(&owner);
    line.SetNewStr("a 12 b", false);
    line.ModifyDrob(2, 3, 4, variant);
    auto* compact = new TeBaseElmTextLine;
    *compact = line;
    return compact;
}

TeBaseElmTextLine* Plain(const char* s) {
    auto* l = new TeBaseElmTextLine;
    l->text = s;
    return l;
}

} // namespace

TEST_F(SpcSource, DefaultsAndTheFileName) {
    NoElements source;
    // The bodies of the base, whatever the scripted source answers.
    EXPECT_EQ(source.SpcAbstractElmContainer::GetSourceColumn(7), 7);
    EXPECT_FALSE(source.SpcAbstractElmContainer::IsSheetSpesification());
    EXPECT_FALSE(source.SpcAbstractElmContainer::IsChangeList());
    EXPECT_EQ(source.externalCount, 0);
    EXPECT_EQ(source.firstFrameLines, -1);
    EXPECT_EQ(source.nextFrameLines, -1);
    source.GetFileName(true) = "changed";
    EXPECT_EQ(source.GetFileName(false), "");
}

TEST_F(SpcSource, LinesOfElementTexts) {
    EXPECT_EQ(CountLineText(nullptr), 1);
    TeBaseElmText none;
    EXPECT_EQ(CountLineText(&none), 1);

    TeBaseElmText three;
    three.lines.Add(Plain("one"));
    three.lines.Add(FractionLine(1));
    three.lines.Add(Plain("three"));
    EXPECT_TRUE(IsMultilinePresent(three.lines[1]));
    EXPECT_EQ(CountLineText(&three), 4);

    // Another variant needs one line; so does a fraction begin that is the
    // line's last modifier.
    TeBaseElmText other;
    other.lines.Add(FractionLine(2));
    EXPECT_EQ(CountLineText(&other), 1);
    TeBaseElmTextLine* last = FractionLine(1);
    while (last->modifiers.Count() && last->modifiers[last->modifiers.Count() - 1]->kind != teDrobB)
        last->modifiers.DetachAt(last->modifiers.Count() - 1, DelDefault);
    ASSERT_TRUE(last->modifiers.Count());
    EXPECT_FALSE(IsMultilinePresent(last));
    delete last;
}

TEST_F(SpcSource, TitleBlockTextsInEntry150) {
    membuf image;
    {
        NoElements source;
        auto* text = new TeBaseElmText;
        text->lines.Add(Plain("Assembly"));
        text->cellId = 0x8001;
        source.stampFill.Add(text);
        Catalog c(image, iobuf::kModeRead | iobuf::kModeWrite, 5);
        EXPECT_TRUE(source.WriteStampFill(c));
        c.setChanged();
    }
    {
        NoElements back;
        Catalog c(image, iobuf::kModeRead, 5);
        EXPECT_TRUE(back.ReadStampFill(c));
        ASSERT_EQ(back.stampFill.Count(), 1u);
        EXPECT_EQ(back.stampFill[0]->cellId, 0x8001u);
        EXPECT_EQ(back.stampFill[0]->lines[0]->text, "Assembly");
    }
    // A catalog that cannot take the entry fails the write.
    {
        NoElements source;
        source.stampFill.Add(new TeBaseElmText);
        Catalog c(image, iobuf::kModeRead, 5);
        EXPECT_FALSE(source.WriteStampFill(c));
    }
    // Without entry 150 the fill stays as it is.
    membuf empty;
    {
        Catalog c(empty, iobuf::kModeRead | iobuf::kModeWrite, 5);
        c.setChanged();
    }
    NoElements kept;
    kept.stampFill.Add(new TeBaseElmText);
    Catalog c(empty, iobuf::kModeRead, 5);
    EXPECT_TRUE(kept.ReadStampFill(c));
    EXPECT_EQ(kept.stampFill.Count(), 1u);
}

}  // namespace
}  // namespace spc_elm_container_test
