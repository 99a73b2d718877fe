// Stream forms of texts, lines, modifiers, styles and numbering against
// hand-built bytes, and readers meeting damaged input.
#include <gtest/gtest.h>

#include "storage/iobuf.h"
#include "tests/text/engine/text_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"
#include "tools/richtext/sample_text.h"

namespace stream_test {

using namespace tetest;

namespace {

// Takes the bytes by value and returns the longer copy, so callers assign the result. Appends 11
// bytes: style id (2), kind (2), step (4), flags, alignment and a closing 0. A TeText goes on with
// its numbering after this; a TeBaseText ends here.
Bytes TextHeaderTail(Bytes b, uint16_t style, int16_t kind, float step, uint8_t flags, uint8_t align) {
    PutU16(b, style);
    PutU16(b, uint16_t(kind));
    PutF(b, step);
    PutU8(b, flags);
    PutU8(b, align);
    PutU8(b, 0);
    return b;
}

} // namespace

TEST(TextStream, TextMatchesHandBuiltBytes) {
    TeText text(7);
    // Supplies the first frame (0, 0, 175, -220 on page 0) and the flags 0x2A that the expected
    // bytes below spell out, so a change to these defaults shows up here as a byte difference.
    text.CreateEmptyTextForTyp(teFrameMultiPage);
    text.frames.Add(new TeTextFrame{1.0f, 2.0f, 3.0f, 4.0f, -1});
    text.stepFactor = 1.5f;
    text.alignment = 2;
    Bytes expected;
    PutNew(expected, "TeText");
    // A byte of 1 stands before each list's 32-bit count, even when the count is 0 as it is here.
    PutU8(expected, 1); // lines
    PutU32(expected, 0);
    PutU8(expected, 1); // frames
    PutU32(expected, 2);
    for (float v : {0.0f, 0.0f, 175.0f, -220.0f}) PutF(expected, v);
    PutU16(expected, 0);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) PutF(expected, v);
    // Page -1 is stored in 16 bits as 0xFFFF; the read has to widen it with its sign to give -1
    // again, not 65535.
    PutU16(expected, 0xFFFF);
    expected = TextHeaderTail(expected, 0xFFFF, 7, 1.5f, 0x2A, 2);
    // A new numbering: no font, entry 0 null and nothing else.
    for (uint8_t v : {0xFF, 0xFF, 0xFF}) PutU8(expected, v);
    EXPECT_EQ(Written([&](writer& out) { out.writeObjectPointer(&text); }), expected);

    auto back = ReadOne<TeText>(expected);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frames.Count(), 2u);
    EXPECT_EQ(back->frames[1]->page, -1);
    EXPECT_EQ(back->frames[0]->bottom, -220.0f);
    EXPECT_EQ(back->textKind, 7);
    EXPECT_EQ(back->stepFactor, 1.5f);
    EXPECT_EQ(back->flags, 0x2A);
    EXPECT_EQ(back->alignment, 2);
    // Neither value has bytes in the stream built above. They come from constructing and reading
    // the text, and the numbering must point at the new text, not at the one that was written.
    EXPECT_EQ(back->outScale, -1.0f);
    EXPECT_EQ(back->numbering.owner, back.get());
}

TEST(TextStream, NumberingCounts) {
    TeText text(0);
    TeNum& num = text.numbering;
    num.levels.DeleteAll();
    num.levels.Add(new TeLevelNum{"<", 2, ">", 5, false, -1});
    num.levels.Add(new TeLevelNum{"", 1, ".", 1, true, 1});
    num.levels.Add(new TeLevelNum{"", 4, ")", 1, true, 2});
    // Byte 0 is the font marker and bytes 1 and 2 hold the level count, low byte first. With entry
    // 0 present the count is plain 3.
    Bytes withDefault = Written([&](writer& out) { out << num; });
    ASSERT_GE(withDefault.size(), 3u);
    EXPECT_EQ(withDefault[1] | (withDefault[2] << 8), 3);

    // The entry is deleted by hand and its slot kept, so the array still counts 3. The missing
    // entry 0 is carried by the sign of the stored count.
    delete num.levels[0];
    num.levels[0] = nullptr;
    Bytes without = Written([&](writer& out) { out << num; });
    // The bytes are FD FF, which is 65533 as a plain int; the cast to 16 signed bits turns it into
    // -3.
    EXPECT_EQ(int16_t(without[1] | (without[2] << 8)), -3);
    TeNum back(nullptr);
    ReadBytes(without, [&](reader& in) {
        in >> back;
        EXPECT_TRUE(in.good());
        // Nothing left over shows that the reader took the count as 3 entries with the first one
        // absent, and did not look for bytes of entry 0.
        EXPECT_EQ(in.remaining(), 0u);
    });
    ASSERT_EQ(back.levels.Count(), 3u);
    EXPECT_EQ(back.levels[0], nullptr);
    EXPECT_EQ(back.levels[2]->form, 4);
    EXPECT_EQ(back.GetLevel(2), back.levels[2]);
    // An index past the last level gives null, so callers can ask for a level without checking the
    // count first.
    EXPECT_EQ(back.GetLevel(5), nullptr);

    // A count of 0 reads no entry.
    Bytes zero = {0xFF, 0x00, 0x00};
    // Reads into the numbering that still holds three levels from above. The single null entry
    // afterwards shows that a read replaces the old levels instead of adding to them.
    ReadBytes(zero, [&](reader& in) {
        in >> back;
        EXPECT_TRUE(in.good());
    });
    ASSERT_EQ(back.levels.Count(), 1u);
    EXPECT_EQ(back.levels[0], nullptr);
}

TEST(TextStream, LineReadsWithValidGabarit) {
    TeTextLine line(nullptr);
    line.text = "abc";
    // Set by hand, not measured from the text, so getting 12.5 back together with the valid mark
    // shows that the stored extent is used as it is.
    line.gabarit[2] = 12.5f;
    auto back = RoundTrip(line);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->gabaritValid);
    EXPECT_EQ(back->gabarit[2], 12.5f);
    EXPECT_EQ(back->text, "abc");
}

TEST(TextStream, ModifierPositions) {
    TeMDBold bold;
    // The largest position that fits a signed 16-bit number, 0x7FFF.
    bold.position = 32767;
    bold.subKind = 1;
    auto back = RoundTrip(bold);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->position, 32767u);

    // A position past 32767 has no 16-bit form: the write fails instead of
    // moving the modifier to position 4464.
    bold.position = 70000;
    // WriteState is used because Written gives empty bytes on failure and would hide which error
    // bit was set.
    EXPECT_TRUE(WriteState([&](writer& out) { out.writeObjectPointer(&bold); }) & iobuf::kBadFormat);

    // Not placed: 0xFFFF reads back as 0xFFFFFFFF.
    bold.position = TeModify::kNoPosition;
    back = RoundTrip(bold);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->position, TeModify::kNoPosition);
}

TEST(TextStream, ParagraphEdgesAreSignedHundredths) {
    TeMDKS ks;
    ks.position = 0;
    // The field is unsigned but holds a signed value: -500 is kept as 65036. ToMM has to take the
    // sign back into account, giving -5 mm; read as unsigned it would be 650.36 mm.
    ks.attr.leftEdge = uint16_t(int16_t(-500));
    ks.attr.rightEdge = uint16_t(int16_t(-500));
    Bytes b = Written([&](writer& out) { out.writeObjectPointer(&ks); });
    // header 4, position 2, kind, sub-kind, alignment, step, before, after,
    // then the left edge.
    const std::size_t at = 4 + 2 + 1 + 1 + 1 + 2 + 2 + 2;
    // The offset adds up to 15, and the edge takes bytes 15 and 16, so at least 17 bytes are
    // needed before indexing.
    ASSERT_GT(b.size(), at + 1);
    EXPECT_EQ(int16_t(b[at] | (b[at + 1] << 8)), -500);
    auto back = ReadOne<TeMDKS>(b);
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(TeAttrParagraph::ToMM(back->attr.leftEdge), -5.0f);
    EXPECT_FLOAT_EQ(TeAttrParagraph::ToMM(back->attr.rightEdge), -5.0f);
}

// Each of the four variants stores its height twice. The copies differ here, 9 and 4, so the test
// can tell which one the reader keeps.
TEST(TextStream, StyleKeepsSecondHeightCopy) {
    Bytes b;
    PutNew(b, "TeTextStyle");
    PutStr(b, "st");
    uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}; // double 1.0
    b.insert(b.end(), one, one + 8);
    for (int v = 0; v < 4; ++v) {
        // Marks variant 0 as present and the other three as absent. Absent variants still take
        // their full 17 bytes: this byte and four floats.
        PutU8(b, v == 0);
        PutF(b, 9.0f); // first copy
        PutF(b, 4.0f); // second copy
        PutF(b, 1.0f);
        PutF(b, 8.0f);
    }
    PutStr(b, "Arial");
    PutU32(b, 0x123456);
    PutU8(b, 0x04);
    for (int i = 0; i < 5; ++i) PutF(b, 0.0f);
    // One tab follows in 4 bytes: a 16-bit position, a kind byte and a filler byte. 0x12 gives
    // kind 2 and 0x13 gives filler 3, since the high nibble is masked off.
    PutU32(b, 1);
    PutU16(b, 1500);
    PutU8(b, 0x12); // only the low nibbles count
    PutU8(b, 0x13);
    bool good = false;
    auto style = ReadOne<TeTextStyle>(b, &good);
    ASSERT_TRUE(style);
    EXPECT_TRUE(good);
    EXPECT_EQ(style->ext[0].height, 4.0f);
    EXPECT_EQ(style->fontName, "Arial");
    ASSERT_EQ(style->tabs.Count(), 1u);
    EXPECT_EQ(style->tabs[0].Kind(), 2);
    EXPECT_EQ(style->tabs[0].Filler(), 3);
    EXPECT_TRUE(style->Has(kTeBold));
}

TEST(TextStream, SampleTextRoundTrips) {
    std::unique_ptr<TeText> text(MakeSampleText());
    Bytes first = Written([&](writer& out) { out.writeObjectPointer(text.get()); });
    auto back = ReadOne<TeText>(first);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->lines.Count(), text->lines.Count());
    for (uint32_t i = 0; i < text->lines.Count(); ++i) {
        const TeTextLine& a = *text->lines[i];
        const TeTextLine& b = *back->lines[i];
        EXPECT_EQ(a.text, b.text);
        ASSERT_EQ(a.modifiers.Count(), b.modifiers.Count()) << i;
        for (uint32_t j = 0; j < a.modifiers.Count(); ++j) {
            EXPECT_TRUE(a.modifiers[j]->IsEqu(*b.modifiers[j])) << i << ":" << j;
            // The back pointers are not compared by IsEqu. A modifier must refer to the line that
            // was read with it, and the line to its new text, or they would point into the source
            // text.
            EXPECT_EQ(b.modifiers[j]->line, &b);
        }
        EXPECT_EQ(b.ownerText, back.get());
    }
    EXPECT_EQ(back->numbering.levels.Count(), 2u);
    ASSERT_TRUE(back->numbering.font);
    EXPECT_EQ(back->numbering.font->fontName, "Courier");
    // Writing the copy again and comparing all bytes also covers stored fields that have no check
    // of their own above.
    EXPECT_EQ(Written([&](writer& out) { out.writeObjectPointer(back.get()); }), first);
}

// ---- bad input --------------------------------------------------------------------

TEST(TextStreamBadInput, EveryTruncationEndsInErrorOrFewerItems) {
    std::unique_ptr<TeText> text(MakeSampleText());
    const Bytes full = Written([&](writer& out) { out.writeObjectPointer(text.get()); });
    // Tries every proper prefix, from no bytes at all to one byte short of the full text; the full
    // length is left out because it reads without error.
    for (std::size_t n = 0; n < full.size(); ++n) {
        Bytes cut(full.begin(), full.begin() + std::ptrdiff_t(n));
        ReadBytes(cut, [&](reader& in) {
            TapeBase* obj = in.readObjectPointer();
            EXPECT_FALSE(in.good()) << n;
            // The read may give null or a partly filled text. The cast yields null for a null
            // pointer, so the checks run when there is a text: it must have a frame, and its lists
            // must hold no null entries.
            if (TeText* t = dynamic_cast<TeText*>(obj)) {
                EXPECT_GE(t->frames.Count(), 1u);
                for (TeTextLine* line : t->lines) {
                    ASSERT_NE(line, nullptr);
                    for (TeModify* m : line->modifiers) ASSERT_NE(m, nullptr);
                }
            }
            // The caller owns whatever the read returned, even after an error; deleting null does
            // nothing.
            delete obj;
        });
    }
}

// Each input announces far more entries than it has bytes for. The reader must stop with an error
// when the bytes run out, without first reserving room for the announced count.
TEST(TextStreamBadInput, HugeCountsReadWithinTheBytes) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes lines, frames, tabs, numbering;
    PutNew(lines, "TeBaseText");
    PutU8(lines, 1);
    PutU32(lines, 0xFFFFFFFF);
    PutNew(frames, "TeBaseText");
    PutU8(frames, 1);
    PutU32(frames, 0);
    PutU8(frames, 1);
    // The largest positive signed 32-bit number, so a sign check on the count alone does not catch
    // it.
    PutU32(frames, 0x7FFFFFFF);
    PutNew(tabs, "TeTextStyle");
    PutStr(tabs, "");
    tabs.insert(tabs.end(), 8, 0);
    // Four variants of 17 bytes each, all absent. The 8 zero bytes before them fill the place of
    // the double after the name.
    tabs.insert(tabs.end(), 4 * 17, 0);
    PutStr(tabs, "");
    tabs.insert(tabs.end(), 4 + 1 + 20, 0);
    PutU32(tabs, 0xFFFFFFF0);
    PutNew(numbering, "TeText");
    PutU8(numbering, 1);
    PutU32(numbering, 0);
    PutU8(numbering, 1);
    PutU32(numbering, 0);
    numbering = TextHeaderTail(numbering, 0xFFFF, 0, 1.0f, 0, 255);
    PutU8(numbering, 255);
    // As a signed number this is -32767: a null entry 0, then 32766 entries for which no bytes
    // follow.
    PutU16(numbering, 0x8001); // -32767 entries
    for (const Case& c :
         {Case{"lines", lines}, Case{"frames", frames}, Case{"tabs", tabs}, Case{"numbering", numbering}}) {
        ReadBytes(c.bytes, [&](reader& in) {
            TapeBase* obj = in.readObjectPointer();
            EXPECT_FALSE(in.good()) << c.name;
            delete obj;
        });
    }
}

TEST(TextStreamBadInput, NullAndForeignItems) {
    // A text whose lines are: null, a line, a colour modifier (foreign).
    Bytes b;
    PutNew(b, "TeBaseText");
    PutU8(b, 1);
    // The two entries are the null and the one line; the colour sits among that line's modifiers.
    // One line is left after the read, so the null entry is dropped.
    PutU32(b, 2);
    PutNull(b);
    PutNew(b, "TeTextLine");
    for (int i = 0; i < 4; ++i) PutF(b, 0.0f);
    PutStr(b, "ab");
    // Modifiers: null, a bold, a colour stored with the font kind, a pop
    // stored as a fraction begin, a plain base with the colour kind.
    PutU8(b, 1);
    // Of these five entries the bold is the one whose class and stored kind agree, and the one
    // that is kept.
    PutU32(b, 5);
    PutNull(b);
    PutNew(b, "TeMDBold");
    PutU16(b, 1);
    PutU8(b, teBold);
    PutU8(b, 1);
    PutNew(b, "TeMDColor");
    PutU16(b, 1);
    PutU8(b, teFont);
    PutU8(b, 1);
    // The colour's own value follows the common fields. The reader has to consume it although the
    // modifier is dropped, or the next entry would start at the wrong byte.
    PutU32(b, 0xFF);
    PutNew(b, "TeModifyPop");
    PutU16(b, 1);
    PutU8(b, teDrobB);
    PutU8(b, 0);
    PutNew(b, "TeModify");
    PutU16(b, 1);
    PutU8(b, teColor);
    PutU8(b, 0);
    for (int i = 0; i < 4; ++i) PutF(b, 0.0f);
    PutNull(b);  // no line object
    PutU8(b, 1); // no frames
    PutU32(b, 0);
    Bytes ok = TextHeaderTail(b, 0xFFFF, 0, 1.0f, 0, 255);
    bool good = false;
    auto text = ReadOne<TeBaseText>(ok, &good);
    ASSERT_TRUE(text);
    // Dropping null or mismatched modifiers is not an error, unlike an object of the wrong class
    // in the line list further down.
    EXPECT_TRUE(good);
    ASSERT_EQ(text->lines.Count(), 1u);
    const TeTextLine& line = *text->lines[0];
    ASSERT_EQ(line.modifiers.Count(), 1u);
    EXPECT_EQ(line.modifiers[0]->kind, teBold);
    // Read without frames: frame 0 as a new text has it.
    ASSERT_EQ(text->frames.Count(), 1u);
    EXPECT_EQ(text->frames[0]->right, 0.0f);
    EXPECT_EQ(text->frames[0]->page, -1);
    // Erase turns the frame's page from -1, as the read left it, into 0.
    text->Erase();
    EXPECT_EQ(text->frames[0]->page, 0);

    // A modifier where a line belongs: the stream fails, nothing leaks.
    Bytes foreign;
    PutNew(foreign, "TeBaseText");
    PutU8(foreign, 1);
    PutU32(foreign, 1);
    PutNew(foreign, "TeMDTab");
    PutU16(foreign, 0);
    PutU8(foreign, teTab);
    PutU8(foreign, 0);
    ReadBytes(foreign, [&](reader& in) {
        TapeBase* obj = in.readObjectPointer();
        EXPECT_FALSE(in.good());
        delete obj;
    });
}

TEST(TextStreamBadInput, LineReferredTwiceIsRefused) {
    // The second line entry is a back-reference to the first (shared) line:
    // two owners of one line are refused.
    Bytes b;
    PutNew(b, "TeBaseText");
    PutU8(b, 1);
    PutU32(b, 2);
    PutU8(b, 2);
    // Written by hand because PutNew puts 0 in this byte. The mark makes the line a target for
    // later back-references.
    PutU8(b, 0x80); // shared
    PutU16(b, hash("TeTextLine"));
    for (int i = 0; i < 4; ++i) PutF(b, 0.0f);
    PutStr(b, "");
    PutU8(b, 1);
    PutU32(b, 0);
    for (int i = 0; i < 4; ++i) PutF(b, 0.0f);
    PutNull(b);
    // The text was written with PutNew and is not marked shared, so the line is the first shared
    // object and has index 0.
    PutU8(b, 3); // back-reference, index 0
    PutU8(b, 0);
    Bytes all = TextHeaderTail(b, 0xFFFF, 0, 1.0f, 0, 255);
    ReadBytes(all, [&](reader& in) {
        TapeBase* obj = in.readObjectPointer();
        EXPECT_FALSE(in.good());
        delete obj;
    });
}

// Streams name a class by the hash of its name, so a missing or changed registration makes stored
// objects unreadable. Comparing the type also catches two names that end up with the same hash. A
// new stored class needs a row in this table.
TEST(TextStream, EveryClassIsRegisteredUnderItsName) {
    struct Case {
        const char* name;
        // A reference, because type_info cannot be copied; the objects that typeid refers to last
        // until the program ends.
        const std::type_info& type;
    };
    const Case cases[] = {
        {"TeBaseText", typeid(TeBaseText)},
        {"TeText", typeid(TeText)},
        {"TeTextLine", typeid(TeTextLine)},
        {"TeTextStyle", typeid(TeTextStyle)},
        {"TeModify", typeid(TeModify)},
        {"TeModifyPop", typeid(TeModifyPop)},
        {"TeMDFont", typeid(TeMDFont)},
        {"TeMDColor", typeid(TeMDColor)},
        {"TeMDItalic", typeid(TeMDItalic)},
        {"TeMDBold", typeid(TeMDBold)},
        {"TeMDUnderline", typeid(TeMDUnderline)},
        {"TeMDTab", typeid(TeMDTab)},
        {"TeMDKS", typeid(TeMDKS)},
        {"TeMDSupSub_b", typeid(TeMDSupSub_b)},
        {"TeMDSupSub_2", typeid(TeMDSupSub_2)},
        {"TeMDSupSub_e", typeid(TeMDSupSub_e)},
        {"TeMDDrob_b", typeid(TeMDDrob_b)},
        {"TeMDDrob_2", typeid(TeMDDrob_2)},
        {"TeMDDrob_e", typeid(TeMDDrob_e)},
        {"TeMDUpDn_b", typeid(TeMDUpDn_b)},
        {"TeMDUpDn_u", typeid(TeMDUpDn_u)},
        {"TeMDUpDn_d", typeid(TeMDUpDn_d)},
        {"TeMDUpDn_e", typeid(TeMDUpDn_e)},
        {"TeMDRet_b", typeid(TeMDRet_b)},
        {"TeMDRet_2", typeid(TeMDRet_2)},
        {"TeMDRet_e", typeid(TeMDRet_e)},
        {"TeMDUser_b", typeid(TeMDUser_b)},
        {"TeMDUser_e", typeid(TeMDUser_e)},
        {"TeMDSym", typeid(TeMDSym)},
        {"TeMDSys_b", typeid(TeMDSys_b)},
        {"TeMDSys_e", typeid(TeMDSys_e)},
    };
    for (const Case& c : cases) {
        const TapeClass* cls = TapeClass::find(hash(c.name));
        // Both asserts guard the dereference of the type pointer below.
        ASSERT_TRUE(cls) << c.name;
        ASSERT_TRUE(cls->type) << c.name;
        EXPECT_EQ(*cls->type, c.type) << c.name;
    }
}

}  // namespace stream_test
