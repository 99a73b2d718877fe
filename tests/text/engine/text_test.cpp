// Texts: empty texts of each frame kind, copying, erasing, the style rule and
// the walk that replaces inserted fragments.
#include <gtest/gtest.h>

#include "tests/text/engine/text_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace text_test {

using namespace tetest;

// Each kind starts from a new text whose flags are all set to the same value, so every expected
// bit is the work of CreateEmptyTextForTyp. The last part edits frame zero first, to show what an
// unlisted kind leaves alone.
TEST(Text, EmptyTextForEachFrameKind) {
    struct Case {
        int kind;
        float right, bottom;
        uint8_t bits;
    };
    for (const Case& c : {Case{0, 0, 0, 0x00}, Case{1, 175, 0, 0x09}, Case{2, 175, -220, 0x0A}}) {
        TeText text(3);
        // Bit 5 starts clear and bits 0 to 4 and 6 start set, so both the setting and the clearing
        // of flags show.
        text.flags = 0x5F; // every bit that a kind may change
        text.CreateEmptyTextForTyp(c.kind);
        ASSERT_EQ(text.frames.Count(), 1u);
        const TeTextFrame& f = *text.frames[0];
        EXPECT_EQ(f.left, 0.0f);
        EXPECT_EQ(f.top, 0.0f);
        EXPECT_EQ(f.right, c.right) << c.kind;
        EXPECT_EQ(f.bottom, c.bottom) << c.kind;
        EXPECT_EQ(f.page, 0);
        // For kind 1 this is 0x09 | 0x20 = 0x29: bits 1, 2, 4 and 6 of the starting value must be
        // gone.
        EXPECT_EQ(text.flags, c.bits | 0x20) << c.kind; // fill allowed, editor flag clear
        EXPECT_EQ(text.lines.Count(), 0u);
    }
    // Another kind changes only bits 5 and 6 and the page.
    TeText text(3);
    text.frames[0]->right = 50.0f;
    text.frames[0]->page = 4;
    text.flags = 0x5F;
    text.CreateEmptyTextForTyp(7);
    // 0x5F without bit 6 is 0x1F, and with bit 5 added 0x3F; the low five bits survive, unlike
    // with kinds 0 to 2.
    EXPECT_EQ(text.flags, 0x3F);
    EXPECT_EQ(text.frames[0]->right, 50.0f);
    EXPECT_EQ(text.frames[0]->page, 0);
}

TEST(Text, InitCopiesOrMovesLines) {
    TeText source(2);
    for (const char* s : {"one", "two"}) {
        TeTextLine* line = new TeTextLine(&source);
        line->SetNewStr(s, true);
        source.lines.Add(line);
    }
    source.numbering.gap = 2.0f;
    source.alignment = 1;
    TeText copy(source, true);
    ASSERT_EQ(copy.lines.Count(), 2u);
    EXPECT_EQ(copy.lines[1]->text, "two");
    EXPECT_EQ(copy.lines[1]->ownerText, &copy);
    EXPECT_NE(copy.lines[0], source.lines[0]);
    // The numbering points back to its text, so a copy must be bound to the new owner rather than
    // keep the source's pointer.
    EXPECT_EQ(copy.numbering.owner, &copy);
    EXPECT_EQ(copy.alignment, 1);

    TeText moved(0);
    EXPECT_EQ(moved.Init(source, false), &moved);
    ASSERT_EQ(moved.lines.Count(), 2u);
    EXPECT_EQ(moved.lines[0]->ownerText, &moved);
    // A move leaves the source's two slots in place but null, so code that walks a moved-from text
    // must expect null lines.
    ASSERT_EQ(source.lines.Count(), 2u);
    EXPECT_EQ(source.lines[0], nullptr);
    EXPECT_EQ(source.lines[1], nullptr);

    // From no lines: one empty line that starts a paragraph.
    TeText empty(0), target(0);
    target.Init(empty, true);
    ASSERT_EQ(target.lines.Count(), 1u);
    EXPECT_TRUE(target.lines[0]->text.empty());
    EXPECT_TRUE(target.lines[0]->IsBeginParagraph());

    // From a text without numbering: null, numbering kept.
    TeBaseText plain(0);
    target.numbering.gap = 9.0f;
    EXPECT_EQ(target.Init(plain, true), nullptr);
    EXPECT_EQ(target.numbering.gap, 9.0f);
}

TEST(Text, EraseKeepsFrameZero) {
    BankStyles styles(2);
    TeText text(1);
    text.CreateEmptyTextForTyp(teFrameMultiPage);
    text.frames[0]->page = 5;
    text.frames.Add(new TeTextFrame{0, -230, 175, -450, 3});
    text.lines.Add(new TeTextLine(&text));
    text.SetStyle(WsStyleId(1, WsStyleId::wsOptionStyle));
    text.alignment = 2;
    text.Erase();
    ASSERT_EQ(text.frames.Count(), 1u);
    // The bottom edge set for the frame kind outlives the erase, while the page goes from 5 back
    // to 0 and the second frame is dropped.
    EXPECT_EQ(text.frames[0]->bottom, -220.0f);
    EXPECT_EQ(text.frames[0]->page, 0);
    EXPECT_EQ(text.lines.Count(), 0u);
    EXPECT_EQ(text.GetStoredStyle().GetValue(), 0xFFFF);
    EXPECT_EQ(text.alignment, 255);
}

TEST(Text, DefaultStyleIsFollowed) {
    BankStyles styles(14);
    TeBank* bank = DataBank::GetTeBank();
    TeText text(1); // drawing kind 1: style 0
    EXPECT_EQ(text.GetGlbStyle().GetValue(), 0);
    // Storing the style that is already the default records 0xFFFF, meaning no style of its own,
    // so the text keeps following the default.
    text.SetStyle(text.GetGlbStyle());
    EXPECT_EQ(text.GetStoredStyle().GetValue(), 0xFFFF);
    EXPECT_EQ(text.GetStyle().GetValue(), 0);
    // The text itself is not touched here: its effective style moves from 0 to 5 because the
    // stored value is still 0xFFFF.
    bank->SetIdStyleParent(WsStyleId(5, WsStyleId::wsOptionStyle));
    EXPECT_EQ(text.GetStyle().GetValue(), 5);
    text.SetStyle(WsStyleId(5, WsStyleId::wsOptionStyle));
    EXPECT_EQ(text.GetStoredStyle().GetValue(), 0xFFFF);
    // 3 differs from the current default 5, so this time the number itself is stored.
    text.SetStyle(WsStyleId(3, WsStyleId::wsOptionStyle));
    EXPECT_EQ(text.GetStoredStyle().GetValue(), 3);
}

namespace {

// An inline object that reports a change and asks for removal as told.
class FakeLineData : public TeLineData {
public:
    // The counter belongs to the test, so a visit can still be read after the object and its line
    // are removed.
    FakeLineData(bool changes, bool removes, int* visits)
        : changes_(changes), removes_(removes), visits_(visits) {}
    TeLineData* Duplicate() const override { return new FakeLineData(changes_, removes_, visits_); }
    bool ChangeInsertsOfFragment(MdFrgDefinition&, MdFrgDefinition*, bool& remove) override {
        ++*visits_;
        remove = removes_;
        return changes_;
    }

private:
    bool changes_, removes_;
    int* visits_;
};

} // namespace

TEST(Text, ChangeInsertsFragmentVisitsTheLineAfterARemovedOne) {
    TeText text(0);
    int visits[3] = {0, 0, 0};
    const bool changes[3] = {false, true, false};
    const bool removes[3] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        TeTextLine* line = new TeTextLine(&text);
        line->lineData = new FakeLineData(changes[i], removes[i], &visits[i]);
        // Marked valid beforehand, so that the walk's invalidation of a line can be seen.
        line->gabaritValid = true;
        text.lines.Add(line);
    }
    // Taken before the walk, because the removal shifts this line from index 2 to 1.
    TeTextLine* third = text.lines[2];
    MdFrgDefinition* def = nullptr;
    EXPECT_TRUE(text.ChangeInsertsFragment(*reinterpret_cast<MdFrgDefinition*>(&def), nullptr));
    EXPECT_EQ(visits[0], 1);
    EXPECT_EQ(visits[1], 1);
    EXPECT_EQ(visits[2], 1);
    ASSERT_EQ(text.lines.Count(), 2u);
    EXPECT_EQ(text.lines[1], third);
    // Its own data reported no change; it loses its valid mark as the line that follows the
    // removed one, while the line before keeps its own.
    EXPECT_FALSE(third->gabaritValid);
    EXPECT_TRUE(text.lines[0]->gabaritValid);
}

}  // namespace text_test
