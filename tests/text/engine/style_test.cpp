// Text styles and the text-style bank.
#include <gtest/gtest.h>

#include "tests/text/engine/text_fixture.h"

namespace style_test {

using namespace tetest;

// Zero and null arguments must give the same style as the constructor without arguments. The line
// step follows from the height: 2 * 3.5 = 7 here, and 2 * 5 = 10 for the third style.
TEST(TextStyle, Defaults) {
    TeTextStyle plain;
    TeTextStyle full(0.0f, 0.0f, nullptr, 0, 0.0f, 0, false, false, false, nullptr, 0, 0, 0, 0, 0);
    for (const TeTextStyle* s : {&plain, &full}) {
        EXPECT_EQ(s->ext[0].height, 3.5f);
        EXPECT_EQ(s->ext[0].widthFactor, 1.0f);
        EXPECT_EQ(s->ext[0].lineStep, 7.0f);
        EXPECT_EQ(s->ext[0].present, 1);
        EXPECT_EQ(s->ext[2].present, 0);
        // An absent variant still carries the default height.
        EXPECT_EQ(s->ext[2].height, 3.5f);
        EXPECT_EQ(s->name, "Noname");
    }
    TeTextStyle flags(5.0f, 1.0f, "Arial", 7, 0.0f, 6 /* only the low bits */, true, false, true, "x", 0, 0,
                      0, 0, 0);
    // Of the 6 (binary 110) the part 0x02 is kept; bold and underline come from the two true
    // arguments.
    EXPECT_EQ(flags.GetFlags(), 0x02 | kTeBold | kTeUnderline);
    EXPECT_EQ(flags.ext[0].lineStep, 10.0f);
}

TEST(TextStyle, Comparisons) {
    TeTextStyle a(3.5f, 1.0f, "Arial", 0, 7.0f, 0, false, false, false, "n", 0, 0, 0, 0, 0);
    TeTextStyle b(a);
    b.fontName = "Courier";
    EXPECT_FALSE(a.operator==(b));
    EXPECT_TRUE(a.operator!=(b));
    EXPECT_TRUE(a.IsEqualWithoutFontName(b));
    b.fontName = a.fontName;
    // A difference of 0.005 counts as equal and the 0.02 tried next does not, so heights are
    // compared with a tolerance between the two.
    b.ext[0].height = 3.505f;
    EXPECT_TRUE(a.operator==(b));
    b.ext[0].height = 3.52f;
    EXPECT_FALSE(a.operator==(b));
    // Puts the height back so that the number is the one remaining difference.
    b.ext[0].height = 3.5f;
    b.number = 2.0;
    EXPECT_FALSE(a.IsEqualWithoutFontName(b));
    EXPECT_TRUE(a.IsEquivalentData(b)); // the number does not count
    b.tabs.Add(TeTabs{100, 0});
    EXPECT_FALSE(a.IsEquivalentData(b));
}

// A variant is used when the style has the flag set and the variant is present. If either is
// missing, variant 0 answers, here with 3.5 instead of 9.
TEST(TextStyle, VariantChoice) {
    TeTextStyle s;
    s.ext[2] = TeTextStyleExt{1, 9.0f, 1.0f, 9.0f};
    EXPECT_EQ(s.GetTextStyleExt(2).height, 3.5f); // variants not in use
    s.InitFlags(kTeVariantsInUse);
    EXPECT_EQ(s.GetTextStyleExt(2).height, 9.0f);
    s.ext[2].present = 0;
    EXPECT_EQ(s.GetTextStyleExt(2).height, 3.5f);
}

TEST(TextBank, GlobalStyleOfTextKinds) {
    TeBank* bank = DataBank::GetTeBank();
    EXPECT_EQ(bank, DataBank::GetTeBank());
    {
        // With no option styles installed there is nothing to choose from and the id is null. The
        // former array goes back before the next step.
        PArray<WsStyle>* previous = bank->SetOptionsStyles(nullptr);
        EXPECT_TRUE(bank->GetIdxStyleForTyp(1).IsNull());
        bank->SetOptionsStyles(previous);
    }
    // Gives ids 0 to 13, just enough for the highest id expected below.
    BankStyles styles(14);
    struct Case {
        int kind;
        uint16_t id;
    };
    for (const Case& c :
         {Case{1, 0}, Case{2, 12}, Case{13, 13}, Case{14, 11}, Case{0, 0xFFFF}, Case{15, 0xFFFF}})
        EXPECT_EQ(bank->GetIdxStyleForTyp(c.kind).GetValue(), c.id) << c.kind;
    // The option styles stay installed, yet the answers change: kind 1 gave 0 before and gives the
    // null id 0xFFFF now, so the document's styles take precedence.
    TestTextStyles document(14);
    for (const Case& c : {Case{0, 0}, Case{9, 1}, Case{10, 2}, Case{1, 0xFFFF}})
        EXPECT_EQ(bank->GetIdxStyleForTyp(c.kind).GetValue(), c.id) << c.kind;
}

TEST(TextBank, ReadTextStyleRenumbersOldSystemStyles) {
    struct Case {
        uint32_t version;
        uint16_t stored, read;
    };
    const Case cases[] = {
        {0x0590002A, 11, 12},         {0x0590002A, 10, 10},         {0x0590002A, 0x400B, 0x400B},
        {0x0590002A, 0x800B, 0x800B}, {0x0590002A, 0xC00B, 0xC00B}, {0x0590003E, 11, 11},
        {0x8000000A, 11, 12}, // the version is compared as a signed number
    };
    // Id 11 becomes 12 in the older version, while 10 stays. Ids with either of the top two bits
    // set stay too, even when the rest is 11. 0x8000000A is negative as a signed number and so
    // counts as old.
    for (const Case& c : cases) {
        Bytes b;
        PutU16(b, c.stored);
        ReadBytes(
            b, [&](reader& in) { EXPECT_EQ(DataBank::GetTeBank()->ReadTextStyle(in).GetValue(), c.read); },
            c.version);
    }
}

TEST(TextBank, ResolvesStylesAndFallsBack) {
    BankStyles styles(3);
    TeBank* bank = DataBank::GetTeBank();
    // Style i has height 1 + i, so id 2 is recognised by 3.0. Id 7 lies past the three styles and
    // falls back to the default, as the null id does.
    EXPECT_EQ(bank->GetTextStyle(WsStyleId(2, WsStyleId::wsOptionStyle))->ext[0].height, 3.0f);
    EXPECT_EQ(bank->GetTextStyle(WsStyleId(7, WsStyleId::wsOptionStyle)), bank->GetStyleDefault());
    EXPECT_EQ(bank->GetTextStyle(GetNullId()), bank->GetStyleDefault());
    // Each call returns the parent it replaces: first the null id set by BankStyles, then the 1
    // set here.
    WsStyleId previous = bank->SetIdStyleParent(WsStyleId(1, WsStyleId::wsOptionStyle));
    EXPECT_TRUE(previous.IsNull());
    EXPECT_EQ(bank->SetIdStyleParent(previous).GetValue(), 1);
}

}  // namespace style_test
