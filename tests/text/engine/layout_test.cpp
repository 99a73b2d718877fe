// Text layout: alignment, line steps, page flow, renumbering and line
// breaking.
#include <gtest/gtest.h>

#include "tests/text/engine/engine_fixture.h"

namespace tetest::layout_test {
namespace {

using LayoutTest = EngineTest;

// The widest line sets the text width, here 8 advances. "ab" takes 2 of them, so alignment 1
// centres it at (8 - 2) / 2 = 3 and alignment 2 puts it at 8 - 2 = 6.
TEST_F(LayoutTest, AlignmentInsideTheTextWidth) {
    auto text = MakeText({"abcdefgh", "ab", "ab",
                          "ab\x01"
                          "c"});
    const float a = Advance(*text->lines[0]);
    static_cast<TeMDKS*>(text->lines[1]->modifiers[0])->attr.alignment = 1;
    static_cast<TeMDKS*>(text->lines[2]->modifiers[0])->attr.alignment = 2;
    static_cast<TeMDKS*>(text->lines[3]->modifiers[0])->attr.alignment = 2;
    text->lines[3]->ModifyTab(3);
    TeTextFrame f = text->FormatText();
    EXPECT_NEAR(f.right - f.left, 8 * a, 1e-3);
    EXPECT_NEAR(text->lines[0]->begX, 0.0f, 1e-4);
    EXPECT_NEAR(text->lines[1]->begX, 3 * a, 1e-3);
    EXPECT_NEAR(text->lines[2]->begX, 6 * a, 1e-3);
    // A line with a tabulation inside is aligned left.
    EXPECT_NEAR(text->lines[3]->begX, 0.0f, 1e-4);
    // Lines go down.
    EXPECT_LT(text->lines[1]->begY, text->lines[0]->begY);
}

TEST_F(LayoutTest, SmallStepsStillLeaveGabaritsTouching) {
    // A step of 0.5 is less than the height of the text, so the lines would overlap. The layout
    // pushes the second one down until its top meets the bottom of the first.
    Style().ext[0].lineStep = 0.5f;
    auto text = MakeText({"abc", "def"});
    text->FormatText();
    const TeTextLine& first = *text->lines[0];
    const TeTextLine& second = *text->lines[1];
    EXPECT_NEAR(second.gabarit[1], first.gabarit[3], 1e-3);
    // A step factor other than 1 takes the step as it is.
    text->stepFactor = 2.0f;
    text->FormatText();
    EXPECT_NEAR(text->lines[1]->begY, -2 * 0.5f, 1e-4);
}

// A line's numbers hold one counter for each level down to its own. Going deeper starts a new
// counter at 1, and returning to level 0 drops the deeper one and counts on, from {1, 2} to {2}.
TEST_F(LayoutTest, RenumberingLevels) {
    auto text = MakeText({"a", "b", "c", "d"});
    const uint16_t levels[] = {0, 1, 1, 0};
    for (int i = 0; i < 4; ++i) {
        TeMDKS* ks = static_cast<TeMDKS*>(text->lines[uint32_t(i)]->modifiers[0]);
        ks->subKind = 1;
        ks->attr.level = levels[i];
    }
    text->RenumTT();
    const std::vector<std::vector<int>> expected = {{1}, {1, 1}, {1, 2}, {2}};
    for (int i = 0; i < 4; ++i) {
        const SArray<int>& n = static_cast<TeMDKS*>(text->lines[uint32_t(i)]->modifiers[0])->numbers;
        ASSERT_EQ(n.Count(), expected[std::size_t(i)].size()) << i;
        for (uint32_t j = 0; j < n.Count(); ++j) EXPECT_EQ(n[j], expected[std::size_t(i)][j]);
    }
    // A restart begins anew; a huge level is capped.
    static_cast<TeMDKS*>(text->lines[2]->modifiers[0])->subKind = 2;
    static_cast<TeMDKS*>(text->lines[3]->modifiers[0])->attr.level = 65535;
    text->RenumTT();
    EXPECT_EQ(static_cast<TeMDKS*>(text->lines[2]->modifiers[0])->numbers.Count(), 1u);
    EXPECT_EQ(static_cast<TeMDKS*>(text->lines[3]->modifiers[0])->numbers.Count(), TeText::kMaxLevel + 1u);
}

TEST_F(LayoutTest, PageFlowAddsTallerFrames) {
    auto text = MakeText({"a", "b", "c", "d", "e", "f"});
    // Clears the old frame kind before setting the new one, so that the two values do not mix; the
    // other flags stay.
    text->flags = uint8_t((text->flags & ~TeBaseText::kFrameKindMask) | teFrameMultiPage);
    text->frames.DeleteAll();
    text->frames.Add(new TeTextFrame{0, 0, 100, -8, -1});
    text->FormatText();
    // The flow starts again from a single frame of height 8, whatever the formatting above did to
    // the list. The lines keep their formatting, which the flow builds on.
    text->frames.DeleteAll();
    text->frames.Add(new TeTextFrame{0, 0, 100, -8, -1});
    text->PostFormatMultiPageText();
    ASSERT_GE(text->frames.Count(), 3u);
    // Each added frame is 1.5 taller than the one before: after a height of 8 come 9.5 and 11.
    for (uint32_t i = 1; i < text->frames.Count(); ++i) {
        const float before = text->frames[i - 1]->top - text->frames[i - 1]->bottom;
        EXPECT_NEAR(text->frames[i]->top - text->frames[i]->bottom, before + 1.5f, 1e-4);
    }
    EXPECT_EQ(text->frames[0]->page, 0);
    // A line taller than any frame ends in the last one, without end of frames.
    Style().ext[0].height = 1e6f;
    // Growing by 1.5 a frame, it would take more than 600000 frames to reach a height of 1e6, so
    // the number of frames has to be bounded.
    text->PostFormatMultiPageText();
    EXPECT_LE(text->frames.Count(), 10000u);
}

// The result is the number of characters that stay on the line. "ab cd" breaks at its space after
// 2, although 4 would fit. "abcd" has no space and gives -1, unless the second argument allows a
// break inside the word. A line that fits gives its full length.
TEST_F(LayoutTest, BreakPositions) {
    auto text = MakeText({"ab cd", "abcd", "ab"});
    const float a = Advance(*text->lines[0]);
    const float room4 = 4 * a + 0.5f, room2 = 2 * a + 0.1f;
    EXPECT_EQ(text->lines[0]->GetPosPerenos(room4, false, 0), 2);
    EXPECT_EQ(text->lines[1]->GetPosPerenos(room2, false, 0), -1);
    EXPECT_EQ(text->lines[1]->GetPosPerenos(room2, true, 0), 2);
    EXPECT_EQ(text->lines[2]->GetPosPerenos(room4, false, 0), 2);
    // Modifiers past the end count as the end.
    text->lines[2]->modifiers[0]->position = 0;
    auto* far = new TeMDBold;
    far->position = 40;
    far->subKind = 1;
    far->line = text->lines[2];
    text->lines[2]->modifiers.Add(far);
    EXPECT_EQ(text->lines[2]->GetPosPerenos(room4, false, 0), 2);
}

// A frame without lines, or one that does not exist, gives an empty extent, recognised by its huge
// left edge. Formatting a text that has lost its frames makes one again.
TEST_F(LayoutTest, FramesAndDistances) {
    auto text = MakeText({"abc", "def"});
    text->FormatText();
    text->frames[0]->page = 0;
    TeRect r = text->GabaritLinesInFrame(0);
    EXPECT_NEAR(r.top, text->lines[0]->gabarit[1], 1e-5);
    EXPECT_NEAR(r.bottom, text->lines[1]->gabarit[3], 1e-5);
    EXPECT_GT(text->GabaritLinesInFrame(5).left, 1e19f);
    text->frames.DeleteAll();
    EXPECT_GT(text->GabaritLinesInFrame(0).left, 1e19f);
    text->GetDistTxt();
    text->FormatText();
    EXPECT_EQ(text->frames.Count(), 1u);
}

} // namespace
}  // namespace tetest::layout_test
