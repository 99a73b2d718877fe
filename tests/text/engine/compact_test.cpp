// Compact copies of texts: escape forms, comparison, streams and turning them
// back into texts.
#include <gtest/gtest.h>

#include "storage/iobuf.h"
#include "tests/text/engine/engine_fixture.h"
#include "text/engine/te_compact.h"

namespace tetest::compact_test {
namespace {

using CompactTest = EngineTest;

// Builds the compact copy from a live line and returns its escaped text; the string starts empty,
// so nothing else can be in the result.
std::string Escaped(TeTextLine& line) {
    TeBaseElmTextLine compact(&line);
    std::string out;
    compact.ToStr(out, 0);
    return out;
}

TEST_F(CompactTest, EscapeForms) {
    auto text = MakeText({"5", "12", "a", "b"});
    // MakeText begins a paragraph on each line. Setting the string again with false leaves only
    // the group to be escaped.
    text->lines[0]->SetNewStr("5", false);
    text->lines[0]->ModifyUser(0, 1, 3);
    // The user group's number is ended before the digit: "@3~5".
    EXPECT_EQ(Escaped(*text->lines[0]), "@3~5");
    text->lines[1]->SetNewStr("12", false);
    // The numerator ends at 1 and the denominator at 2, so "12" becomes "1" over "2".
    text->lines[1]->ModifyDrob(0, 1, 2, 0);
    EXPECT_EQ(Escaped(*text->lines[1]), "$d1;2$");
    TeBaseText two(1);
    for (const char* s : {"a", "b"}) {
        auto* line = new TeTextLine(&two);
        line->SetNewStr(s, false);
        two.lines.Add(line);
    }
    TeBaseElmText compact(&two, 0, 0xFFFFFFFFu, 0xFFFFFFFFu);
    // The old content must be replaced, not appended to, and the two lines come out joined by one
    // blank.
    std::string out = "old";
    compact.ToStr(out, 0);
    EXPECT_EQ(out, "a b");
}

TEST_F(CompactTest, EmptinessAndEquality) {
    TeBaseElmText one;
    one.lines.Add(new TeBaseElmTextLine);
    // One line without text counts as empty, but two such lines do not.
    EXPECT_TRUE(one.IsEmpty());
    one.lines.Add(new TeBaseElmTextLine);
    EXPECT_FALSE(one.IsEmpty());
    TeBaseElmText other(&one);
    EXPECT_TRUE(one.IsEqu(other, false));
    other.cellId = 4;
    EXPECT_FALSE(one.IsEqu(other, false));
    // With true as the second argument the differing cell number is left out of the comparison.
    EXPECT_TRUE(one.IsEqu(other, true));
}

TEST_F(CompactTest, StreamsKeysAndPresence) {
    auto text = MakeText({"ab", "cd"});
    TeBaseElmText compact(text.get(), 3, 0xFFFFFFFFu, 2);
    Bytes bytes = Written([&](writer& out) { out << &compact; });
    TeBaseElmText* back = nullptr;
    ReadBytes(bytes, [&](reader& in) { in >> back; });
    ASSERT_NE(back, nullptr);
    // Keys come back from the stream as 16 bits: 0xFFFFFFFF returns as 65535, so it equals -1 only
    // after narrowing to uint16_t.
    EXPECT_EQ(back->firstKey, 65535u);
    EXPECT_EQ(uint16_t(back->firstKey), uint16_t(-1));
    EXPECT_EQ(back->cellId, 3u);
    EXPECT_TRUE(back->IsEqu(*text));
    // The reader allocates the object and the caller owns it; it is freed here because the next
    // read reuses the pointer.
    delete back;

    // Below 0x05400002 there is no presence byte.
    Bytes old;
    PutU8(old, 1);
    PutU32(old, 1);
    PutStr(old, "xy");
    PutU8(old, 1);
    // No modifiers follow. Of the three 16-bit numbers at the end the last is the second key, 3.
    PutU32(old, 0);
    PutNull(old);
    PutU16(old, 1);
    PutU16(old, 2);
    PutU16(old, 3);
    ReadBytes(
        old, [&](reader& in) { in >> back; }, 0x05400001);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->lines.Count(), 1u);
    EXPECT_EQ(back->lines[0]->text, "xy");
    EXPECT_EQ(back->secondKey, 3u);
    delete back;
}

TEST_F(CompactTest, ReadLinesAreRepaired) {
    // A fraction end without its bar and a foreign kind: both go.
    Bytes b;
    PutU8(b, 1);
    // The literal is split because a hex escape takes every hex digit after it: "\x01b" would be
    // the single character 0x1B.
    PutStr(b, "a\x01"
              "b\x01"
              "c");
    PutU8(b, 1);
    PutU32(b, 3);
    PutNew(b, "TeMDDrob_b");
    // A modifier stands after its placeholder: the one at index 1 has position 2, the one at index
    // 3 has position 4.
    PutU16(b, 2);
    PutU8(b, teDrobB);
    PutU8(b, 0);
    PutNew(b, "TeMDDrob_e");
    PutU16(b, 4);
    PutU8(b, teDrobE);
    PutU8(b, 0);
    PutNew(b, "TeMDBold");
    PutU16(b, 1);
    PutU8(b, teItalic); // stored with another class's kind
    PutU8(b, 1);
    PutNull(b);
    TeBaseElmTextLine* line = nullptr;
    ReadBytes(b, [&](reader& in) { in >> line; });
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->modifiers.Count(), 1u);
    // The fraction's beginning survives although its end was dropped.
    EXPECT_EQ(line->modifiers[0]->kind, teDrobB);
    delete line;
}

TEST_F(CompactTest, BackIntoTexts) {
    auto source = MakeText({"one", "two"});
    TeBaseElmText compact(source.get(), 9, 0, 0);
    TeBaseText empty(1);
    unsigned cell = 0;
    compact.CopyToBaseText(empty, &cell);
    // The cell number is handed out through the pointer; the later call passes null to go without
    // it.
    EXPECT_EQ(cell, 9u);
    ASSERT_EQ(empty.lines.Count(), 2u);
    EXPECT_EQ(empty.lines[1]->text, "two");
    EXPECT_FALSE(empty.lines[0]->gabaritValid);
    // Into a text with lines: every line starts as a copy of the first.
    TeBaseText styled(1);
    auto* first = new TeTextLine(&styled);
    first->widthScale = 0.5f;
    first->SetNewStr("old", false);
    styled.lines.Add(first);
    // This second line is given no scale of its own, so 0.5 on it afterwards shows that it was
    // rebuilt from the first.
    styled.lines.Add(new TeTextLine(&styled));
    compact.CopyToBaseText(styled, nullptr);
    ASSERT_EQ(styled.lines.Count(), 2u);
    EXPECT_EQ(styled.lines[0]->text, "one");
    EXPECT_FLOAT_EQ(styled.lines[0]->widthScale, 0.5f);
    EXPECT_FLOAT_EQ(styled.lines[1]->widthScale, 0.5f);
    compact.DeleteFontModify();
    EXPECT_EQ(compact.lines[0]->modifiers.Count(), 0u);
}

} // namespace
}  // namespace tetest::compact_test
