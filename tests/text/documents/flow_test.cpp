// Line breaking and the flow of lines into frames.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tests/text/documents/edit_fixture.h"
#include "text/engine/te_engine.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace tdtest::flow_test {
namespace {

using FlowTest = EditTest;

constexpr uint8_t kWrap = 2 << 2;

// Greedy breaking of words at a width of `columns` characters: every line
// takes words while they fit (the space before a word counts).
std::vector<std::string> Greedy(const std::string& text, int columns) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string word, line;
    while (in >> word) {
        if (line.empty())
            line = word;
        else if (int(line.size() + 1 + word.size()) <= columns)
            line += " " + word;
        else {
            out.push_back(line + "_");
            line = word;
        }
    }
    out.push_back(line);
    return out;
}

TEST_F(FlowTest, WrapsLikeGreedyBreakingAtEveryWidth) {
    const std::string s = "aaa bb cccc d eeeee ff ggg hhhhhh i jj";
    for (int columns : {7, 9, 10, 12, 15, 40}) {
        auto t = Edit({s}, kWrap, (columns + 0.5f) * A(), 0);
        t->InvalRect(nullptr, true, 0, 0, 14);
        EXPECT_EQ(Texts(*t), Greedy(s, columns)) << columns;
        for (int i = 1; i < t->LineCount(); ++i) EXPECT_FALSE(t->lines[uint32_t(i)]->IsBeginParagraph());
        // Lines go down one step each.
        for (int i = 1; i < t->LineCount(); ++i)
            EXPECT_NEAR(t->lines[uint32_t(i)]->begY, t->lines[uint32_t(i - 1)]->begY - 7.0f, 0.02f) << i;
    }
}

TEST_F(FlowTest, HiddenSpaceComesBackWhenTheWrapGoes) {
    auto t = Edit({"aaaa bbbb"}, kWrap, 7.5f * A(), 0);
    t->InvalRect(nullptr, true, 0, 0, 14);
    ASSERT_EQ(Texts(*t), (std::vector<std::string>{"aaaa_", "bbbb"}));
    // Deleting two characters lets the next word fit: it is pulled up and
    // the hidden space is a space again.
    t->lines[0]->remove(0, 2);
    t->lines[0]->gabaritValid = false;
    t->InvalRect(nullptr, true, 0, 1, 14);
    EXPECT_EQ(Texts(*t), (std::vector<std::string>{"aa bbbb"}));
}

TEST_F(FlowTest, CaretFollowsTheMovedText) {
    // Typing a space at the end of a full line: the caret after the hidden
    // space is shown at the start of the next line.
    auto t = Edit({"aaaa bbbb"}, kWrap, 7.5f * A(), 0);
    t->SetNewCur(9, 0, false);
    t->InvalRect(nullptr, true, 0, 0, 14);
    EXPECT_EQ(t->caret->line, 1);
    EXPECT_EQ(t->caret->column, 4);
    // A split of a paragraph's last line: the next paragraph's caret keeps
    // its place on that paragraph.
    auto u = Edit({"aaaa bbbb", "cc"}, kWrap, 7.5f * A(), 0);
    u->SetNewCur(1, 1, false);
    u->InvalRect(nullptr, true, 0, 1, 14);
    ASSERT_EQ(u->LineCount(), 3);
    EXPECT_EQ(u->caret->line, 2);
    EXPECT_EQ(u->caret->column, 1);
    // Pulling a whole continuation line deletes it; its caret lands at
    // column + D on the receiving line.
    u->lines[0]->remove(0, 2);
    u->lines[0]->gabaritValid = false;
    u->SetNewCur(2, 1, false);
    u->InvalRect(nullptr, true, 0, 2, 14);
    EXPECT_EQ(u->LineCount(), 2);
    EXPECT_EQ(u->caret->line, 0);
    EXPECT_EQ(u->caret->column, 3 + 2);
}

TEST_F(FlowTest, JustifiedLinesStretchTheirSpaces) {
    auto t = Edit({"aa bb cc dd ee ff"}, kWrap, 10.5f * A(), 0);
    static_cast<TeMDKS*>(t->lines[0]->modifiers[0])->attr.alignment = 3;
    t->InvalRect(nullptr, true, 0, 0, 14);
    ASSERT_GE(t->LineCount(), 2);
    TeTextLine& first = *t->lines[0];
    // "aa bb cc_" : two spaces of one advance; the line ends 2 advances
    // short of the width (plus the half).
    const float S = 2 * A();
    const float r = 8 * A();
    EXPECT_NEAR(first.kfSP, (S + 10.5f * A() - r) / S, 0.02f);
    EXPECT_FLOAT_EQ(t->lines[t->lines.Count() - 1]->kfSP, 1.0f);
    // Spaces of 0.1 mm or less are not stretched.
    auto u = Edit({"aaaaaaaa bbbbbbbb"}, kWrap, 10.5f * A(), 0);
    static_cast<TeMDKS*>(u->lines[0]->modifiers[0])->attr.alignment = 3;
    u->InvalRect(nullptr, true, 0, 0, 14);
    EXPECT_FLOAT_EQ(u->lines[0]->kfSP, 1.0f);
}

TEST_F(FlowTest, ExpectedLineCount) {
    const float a = A();
    // A word of n characters is n advances wide in every variant.
    struct Case {
        std::vector<std::string> paragraphs;
        float width; // in advances
        int expected;
    } cases[] = {
        {{"aaaaaaaaaa"}, 10.5f, 1},
        {{"aaaaaaaaaaaaaaa"}, 10.0f, 2}, // 1.5 box widths
        {{"aaaaaaaaaaaaaaaaaaaaaaaaa"}, 10.0f, 3},
        {{"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}, 10.0f, 4},
        {{"aaaa", "bbbb"}, 5.0f, 2},
        {{"aaaaaaaa", "bbbb"}, 5.0f, 3},
        {{"aaaaaaaaaaaa", "bbbbbbbbbbbb"}, 5.0f, 4},
        {{"aa", "bb", "cc"}, 5.0f, 3},
        {{"aa", "bb", "cccccccc"}, 5.0f, 4},
        {{"a", "b", "c", "d"}, 50.0f, 4},
    };
    for (const Case& c : cases) {
        auto t = Edit(c.paragraphs);
        EXPECT_EQ(t->GetWaitingCountLineForStyle(c.width * a), c.expected)
            << c.paragraphs[0] << " " << c.width;
    }
    // With a fraction in it, a paragraph 1.5 box widths wide needs 3 or 4.
    auto f = Edit({"aaaaaaaaaaaaa"});
    f->lines[0]->SetModifyDrob(1, 2, 4);
    const int n = f->GetWaitingCountLineForStyle(10.0f * a);
    EXPECT_TRUE(n == 3 || n == 4) << n;
}

TEST_F(FlowTest, EachLineIsMeasuredOncePerChange) {
    // Wrapping a paragraph of n words measures each line it makes a bounded
    // number of times: the count grows with the text, not with its square.
    auto walks = [&](int words, int& lines) {
        std::string s;
        for (int i = 0; i < words; ++i) s += i ? " word" : "word";
        auto t = Edit({s}, kWrap, 12.5f * A(), 0);
        const uint64_t before = TeEngine::WidthWalks();
        t->InvalRect(nullptr, true, 0, 0, 14);
        lines = t->LineCount();
        return TeEngine::WidthWalks() - before;
    };
    int small = 0, large = 0;
    const uint64_t a = walks(40, small), b = walks(160, large);
    ASSERT_GT(large, 3 * small);
    EXPECT_GT(a, 0u);
    EXPECT_LE(b, 6 * uint64_t(large)) << small << " lines: " << a << ", " << large << " lines: " << b;
    EXPECT_LE(b, 5 * a);
}

TEST_F(FlowTest, StructureBeginsPastTheEndTravelWithTheTailOnce) {
    // Fraction begins placed past the end of the text (as a damaged file
    // gives them) stand at its end: each split moves them on with the tail,
    // so they stay as many as they were, and the words wrap and pull back as
    // they do without them. Each split used to copy them and keep them too.
    const std::string s = "aaa bb cccc d eeeee ff ggg hhhhhh i jj";
    for (int columns : {7, 12, 40}) {
        auto plain = Edit({s}, kWrap, (columns + 0.5f) * A(), 0);
        plain->InvalRect(nullptr, true, 0, 0, 14);
        auto t = Edit({s}, kWrap, (columns + 0.5f) * A(), 0);
        TeTextLine& line = *t->lines[0];
        for (uint32_t p : {60u, 4294934532u}) {
            auto* open = new TeMDDrob_b;
            open->position = p;
            open->line = &line;
            line.modifiers.Add(open);
        }
        const auto begins = [&] {
            int n = 0;
            for (const TeTextLine* l : t->lines)
                for (const TeModify* m : l->modifiers) n += m->kind == teDrobB;
            return n;
        };
        t->InvalRect(nullptr, true, 0, 0, 14);
        EXPECT_EQ(Texts(*t), Texts(*plain)) << columns;
        EXPECT_EQ(begins(), 2) << columns;
        // Typing into the first line and flowing again keeps them as well.
        t->lines[0]->insert(0, "xx ", 3);
        t->lines[0]->gabaritValid = false;
        t->InvalRect(nullptr, true, 0, -1, 14);
        EXPECT_EQ(begins(), 2) << columns;
    }
}

TEST_F(FlowTest, KindThirteenStopsAtTheNextParagraphAfterTwoLines) {
    auto t = Edit({"a", "b", "ccccc ccccc", "ddddd ddddd"}, kWrap, 7.5f * A(), 0);
    unsigned last = 3;
    t->ArrangeText(true, 0, last, 13, nullptr);
    // Lines 0 and 1 are handled; wrapping ends at the paragraph start of
    // line 2, so its too long line stays whole.
    EXPECT_EQ(Texts(*t)[2], "ccccc ccccc");
    auto u = Edit({"a", "b", "ccccc ccccc"}, kWrap, 7.5f * A(), 0);
    last = 2;
    u->ArrangeText(true, 0, last, 14, nullptr);
    EXPECT_EQ(Texts(*u)[2], "ccccc_");
}

TEST_F(FlowTest, FramesAndPages) {
    auto t = Edit({"a"});
    const TeTextFrame r = t->GetNewFrameRect(7);
    EXPECT_FLOAT_EQ(r.left, 35);
    EXPECT_FLOAT_EQ(r.top, -20);
    EXPECT_FLOAT_EQ(r.right, 190);
    EXPECT_FLOAT_EQ(r.bottom, -262);
    // First lines (0, -1, 12).
    t->frames.Add(new TeTextFrame{0, 0, 1, -1, -1});
    t->frames.Add(new TeTextFrame{0, 0, 1, -1, 12});
    t->frames[0]->page = 0;
    EXPECT_EQ(t->GetNumFrameForLine(5), 0);
    EXPECT_EQ(t->GetNumFrameForLine(12), 2);
    EXPECT_EQ(t->GetNumFrameForLine(40), 2);
    // A new frame is 1.5 mm taller than the first.
    auto u = Edit({"a"}, 0, 100, 50);
    u->CreateNewFrame(3);
    ASSERT_EQ(u->frames.Count(), 2u);
    EXPECT_FLOAT_EQ(u->frames[1]->top - u->frames[1]->bottom, 51.5f);
    EXPECT_FLOAT_EQ(u->frames[1]->right, 100.0f);
    EXPECT_EQ(u->frames[1]->page, 3);
    // Without a size nothing is added.
    auto v = Edit({"a"});
    v->CreateNewFrame(0);
    EXPECT_EQ(v->frames.Count(), 1u);
}

TEST_F(FlowTest, PagedFlow) {
    // Frames that are pages, 20 mm high: three lines of 7 mm fit in each.
    std::vector<std::string> s(7, "a");
    auto t = Edit(s, teFrameMultiPage, 100, 20);
    FakeWindow w;
    w.kindBits = 2; // pages
    t->parent = &w;
    // Line 2 begins a paragraph that starts a new page.
    t->lines[2]->modifiers[0]->subKind = 0x80;
    unsigned last = 6;
    t->ArrangeText(true, 0, last, 14, nullptr);
    // The appended frame has the fixed page rectangle: the rest fits in it.
    ASSERT_EQ(t->frames.Count(), 2u);
    EXPECT_EQ(t->frames[0]->page, 0);
    EXPECT_EQ(t->frames[1]->page, 2);
    EXPECT_EQ(t->GetNumFrameForLine(6), 1);
    EXPECT_EQ(t->GetNumFrameForLine(1), 0);
    EXPECT_EQ(t->GetNumFrameForLine(2), 1);
    // Appended frames have the fixed rectangle.
    EXPECT_FLOAT_EQ(t->frames[1]->left, 35);
    // A window that allows no new frames keeps the overflow in the last one.
    auto u = Edit(s, teFrameMultiPage, 100, 20);
    FakeWindow fixed;
    fixed.kindBits = 1;
    u->parent = &fixed;
    last = 6;
    u->ArrangeText(true, 0, last, 14, nullptr);
    EXPECT_EQ(u->frames.Count(), 1u);
    EXPECT_EQ(u->GetNumFrameForLine(6), 0);
    EXPECT_LT(u->lines[6]->begY, -20.0f);
}

TEST_F(FlowTest, MultiFrameFormatMakesPagesOfTheFirstFrameSize) {
    std::vector<std::string> s(8, "a");
    auto t = Edit(s, teFrameMultiPage, 100, 20);
    t->MultiFrameFormat();
    ASSERT_GE(t->frames.Count(), 3u);
    EXPECT_EQ(t->frames[0]->page, 0);
    // Every line lies inside its frame.
    for (int i = 0; i < t->LineCount(); ++i) {
        const TeTextFrame& f = *t->frames[uint32_t(t->GetNumFrameForLine(i))];
        EXPECT_GE(t->lines[uint32_t(i)]->Gabarit()[3], -(f.top - f.bottom) - 0.01f) << i;
        EXPECT_LE(t->lines[uint32_t(i)]->Gabarit()[1], 0.01f) << i;
    }
    EXPECT_FLOAT_EQ(t->frames[1]->top - t->frames[1]->bottom, 21.5f);
}

TEST_F(FlowTest, EmptyTextWithoutWidthReturnsTheBoxHeight) {
    auto t = Edit({""}, kWrap | TeBaseText::kHeightFromFrame, 0, 12);
    t->boxHeight = 12.0f;
    float h = -1;
    unsigned last = 0;
    t->ArrangeText(true, 0, last, 14, &h);
    EXPECT_FLOAT_EQ(h, 12.0f);
}

TEST_F(FlowTest, SpaceOperationsCorrectTheSelection) {
    auto t = Edit({" ab  "});
    t->selecter->begColumn = 3;
    t->selecter->endColumn = 5;
    t->SetNewCur(5, 0, false);
    t->DeletePrevSpace(0);
    EXPECT_EQ(t->lines[0]->text, "ab  ");
    EXPECT_EQ(t->selecter->begColumn, 2);
    EXPECT_EQ(t->caret->column, 4);
    t->DeletePostSpace(0);
    EXPECT_EQ(t->lines[0]->text, "ab");
    EXPECT_EQ(t->caret->column, 2);
    t->PastPrevSpace(0);
    EXPECT_EQ(t->lines[0]->text, " ab");
    EXPECT_EQ(t->caret->column, 3);
    t->PastPostSpace(0);
    EXPECT_EQ(t->lines[0]->text, " ab ");
    EXPECT_EQ(t->caret->column, 3);
}

} // namespace
}  // namespace tdtest::flow_test
