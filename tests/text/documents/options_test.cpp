// The text-editor options, the escapement options and a document's text
// options.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "platform/resources/codepage.h"
#include "storage/catalog.h"
#include "storage/membuf.h"
#include "tests/text/documents/documents_fixture.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_options.h"
#include "text/engine/te_library.h"
#include "text/engine/te_style.h"

namespace options_test {

using namespace tdtest;

namespace {

// Makes a null text printable and comparable. Building a std::string from null is undefined, and
// the marker keeps null apart from an empty text.
std::string Str(const char* s) { return s ? s : "(null)"; }

} // namespace

// Checks the values that the options have before any catalog is read. Other tests build on these,
// such as the height 3.5 and the line step 7.
TEST(TeOptions, DefaultsWithNothingStored) {
    TeOptions o;
    // Counts the registered items, so an option added to or taken from the set needs a new number
    // here.
    EXPECT_EQ(o.items.size(), 37u);
    // An empty default text is no text: the engine reads it as "".
    EXPECT_TRUE(!o.numberTextBefore.GetText() || !*o.numberTextBefore.GetText());
    EXPECT_EQ(o.numberTextTyp.value, 1);
    EXPECT_EQ(Str(o.numberTextAfter), ".");
    EXPECT_TRUE(o.numberSavePrevText);
    EXPECT_EQ(o.numberStartAt.value, 1);
    EXPECT_FLOAT_EQ(o.numberDistance.value, 3.0f);
    EXPECT_TRUE(o.numberDistFromNumber);
    EXPECT_FLOAT_EQ(o.defaultHeight.value, 3.5f);
    EXPECT_FLOAT_EQ(o.defaultWidthFactor.value, 1.0f);
    EXPECT_FLOAT_EQ(o.stringsStep.value, 7.0f);
    EXPECT_EQ(Str(o.defaultFontName), "GOST type A");
    EXPECT_EQ(o.defaultColor.value, 0u);
    EXPECT_TRUE(o.defaultItalic);
    EXPECT_FALSE(o.defaultBold);
    EXPECT_FALSE(o.defaultUnderline);
    for (auto [item, name] :
         {std::pair{&o.modificatorDescription, "zorven.bss"}, std::pair{&o.predefinedText, "zorven.pdt"},
          std::pair{&o.userMenuDescription, "zorven.pmn"}}) {
        // Only the end of the value is compared, since the directory in front of the file name
        // depends on where the program runs.
        const std::string value = Str(item->GetText());
        EXPECT_EQ(value.substr(value.size() - std::string(name).size()), name);
    }
    EXPECT_EQ(Str(o.fontNameSymbols), "Symbol type A");
    EXPECT_FALSE(o.drawFormatSymbol);
    EXPECT_FALSE(o.writeToPDefTxt);
    EXPECT_FLOAT_EQ(o.koeffScale.value, 1.2f);
    EXPECT_EQ(o.undoLimit.value, 100);
    EXPECT_TRUE(o.groupUndo);
    EXPECT_FALSE(o.undoAfterSave);
    EXPECT_EQ(o.colorTextBorder.value, 0u);
    EXPECT_EQ(o.widthTextBorder.value, 1);
    EXPECT_EQ(o.styleTextBorder.value, 2);
    EXPECT_FLOAT_EQ(o.heightPDT.value, 3.5f);
    EXPECT_EQ(Str(o.fontNamePDT), "GOST type A");
    EXPECT_EQ(o.colorPDT.value, 0u);
    EXPECT_FALSE(o.italicPDT);
    EXPECT_FALSE(o.boldPDT);
    EXPECT_TRUE(o.lineWidthSystem);
    EXPECT_FLOAT_EQ(o.heightTextForChangeThin.value, 10.0f);
    EXPECT_FLOAT_EQ(o.thinLineInPartOfHeight.value, 0.0714f);
    EXPECT_FLOAT_EQ(o.scaleTextObjEdit.value, 0.0f);
    // The library's own set is installed.
    ASSERT_TRUE(TeOpt::GetOpt());
    // These functions take no options object: they answer from the installed set, not from the
    // local o above.
    EXPECT_EQ(TeOptNumberTextAfter(), ".");
    EXPECT_EQ(TeOptNumberTextBefore(), "");
}

// ReadOptions also carries the item values over into the bank's default text style. The test
// follows that step, the guards on bad values and the rule that a repeated read does nothing until
// a write has come between.
TEST(TeOptions, ReadingMakesTheBankDefaultStyle) {
    TeOptions o;
    auto* def = static_cast<TeTextStyle*>(DataBank::GetTeBank()->GetDefStyle());
    // The default style belongs to the shared bank, so a copy is kept and assigned back after each
    // read that changes it.
    TeTextStyle saved(*def);
    // Zero is no usable height or line step. The items may hold it, but the style gets 3.5 and 7.0
    // in its place.
    o.defaultHeight = 0.0f;
    o.stringsStep = 0.0f;
    o.defaultFontName = "Mono";
    o.defaultBold = true;
    EXPECT_TRUE(o.ReadOptions(nullptr));
    // Nothing stored: the items keep their values; the style's guards apply.
    EXPECT_FLOAT_EQ(def->ext[0].height, 3.5f);
    EXPECT_FLOAT_EQ(def->ext[0].lineStep, 7.0f);
    EXPECT_EQ(def->Alignment(), 3);
    EXPECT_FALSE(def->Has(kTeUnderline));
    def->Assign(saved);
    // A second read without a write in between changes nothing.
    def->ext[0].height = 9.0f;
    // The 9.0 set by hand serves as a marker: had the second read passed the items on again, the
    // height would be 3.5.
    EXPECT_FALSE(o.ReadOptions(nullptr));
    EXPECT_FLOAT_EQ(def->ext[0].height, 9.0f);
    // Writing makes the next read count again, so that read returns true and changes the default
    // style once more; hence the second Assign below.
    o.WriteOptions(nullptr);
    EXPECT_TRUE(o.ReadOptions(nullptr));
    def->Assign(saved);
}

TEST(FontEscapementOpt, EscapementAndBitmapBlocks) {
    FontEscapementOpt* e = FontEscapementOpt::fontEscOpt;
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->range360);
    EXPECT_FALSE(e->counterClockWise);
    EXPECT_FALSE(e->textAsBitmap);
    EXPECT_EQ(e->maxBlockSize.value, 1000);
    // Both switches are shared by the program and are put back after the check, so later tests see
    // the direction and range they expect.
    const bool r = e->range360, c = e->counterClockWise;
    // The angle goes in as radians and comes out in tenths of a degree: a quarter turn is 90
    // degrees, or 900. With both switches on, the same angle is counted the other way round within
    // a full turn: 3600 - 900 = 2700.
    EXPECT_EQ(TeFontEscapement(float(-M_PI / 2)), 900);
    e->range360 = true;
    e->counterClockWise = true;
    EXPECT_EQ(TeFontEscapement(float(-M_PI / 2)), 2700);
    e->range360.value = r;
    e->counterClockWise.value = c;
    // The block size is shared too; it is 1 only for the one call and then gets its former value
    // back.
    const int blocks = e->maxBlockSize.value;
    e->maxBlockSize.value = 1;
    EXPECT_EQ(GetMaxSizeBmpBlock(), 10240);
    e->maxBlockSize.value = blocks;
}

// ---- styles -----------------------------------------------------------------

namespace {

// Lets a test make a project style straight from a text. SetText has to come before Parse, which
// works on the text that was set.
class StyleText : public TeStylePrj {
public:
    explicit StyleText(const char* text) : TeStylePrj(17002u, 17031u, 0u, false, nullptr) {
        SetText(text);
        Parse();
    }
};

} // namespace

// The text holds the height, the line step, the alignment and the italic flag, parted by spaces,
// and then the name up to an underscore. The font, colour and width factor are not in it, so they
// come out as defaults.
TEST(TeStylePrj, ParsesTheStyleText) {
    // The name is compared in the program's code page, so the UTF-8 literal is converted both here
    // and in the expected value.
    StyleText s(plat::Utf8ToCodePage("5.0 7.0 3 1 Текстовый документ_").c_str());
    EXPECT_FLOAT_EQ(s.ext[0].height, 5.0f);
    EXPECT_FLOAT_EQ(s.ext[0].lineStep, 7.0f);
    EXPECT_FLOAT_EQ(s.ext[0].widthFactor, 1.0f);
    EXPECT_EQ(s.Alignment(), 3);
    EXPECT_TRUE(s.Has(kTeItalic));
    EXPECT_FALSE(s.Has(kTeBold));
    EXPECT_FALSE(s.Has(kTeUnderline));
    EXPECT_EQ(s.fontName, "GOST type A");
    EXPECT_EQ(s.colour, 0u);
    EXPECT_EQ(s.name, plat::Utf8ToCodePage("Текстовый документ"));
    EXPECT_FALSE(s.localFont);
    // Parsing also sets the reference style, so a newly parsed style is equal to its own
    // reference.
    EXPECT_TRUE(s.refStyle == s.Style());
    // The parsed values are kept as they are, without the style's guards.
    StyleText zero("0 0   1 0 __name_rest");
    EXPECT_FLOAT_EQ(zero.ext[0].height, 0.0f);
    EXPECT_EQ(zero.Alignment(), 1);
    EXPECT_FALSE(zero.Has(kTeItalic));
    // Underscores before the name are skipped and the next one ends it: "__name_rest" gives
    // "name", and "rest" is dropped.
    EXPECT_EQ(zero.name, "name");
}

// A text may end early: what it holds is taken and the font name is set all the same, even for an
// empty text.
TEST(TeStylePrj, ShortAndLongTexts) {
    StyleText two("4.5 6");
    EXPECT_FLOAT_EQ(two.ext[0].height, 4.5f);
    EXPECT_FLOAT_EQ(two.ext[0].lineStep, 6.0f);
    EXPECT_EQ(two.fontName, "GOST type A");
    StyleText none("");
    EXPECT_EQ(none.fontName, "GOST type A");
    std::string long_text = "2 3 1 1 " + std::string(400, 'n') + "_";
    StyleText cut(long_text.c_str());
    // The text is cut to 255 characters. The four numbers with their spaces take the first 8, so
    // 247 of the 400 letters are left for the name, and the closing underscore is lost.
    EXPECT_EQ(cut.name.size(), 255u - 8u);
}

TEST(TeStylePrj, StreamsKeepTheLocalFontFlag) {
    StyleText s("5 7 1 0 body_");
    s.localFont = true;
    const Bytes bytes = z5test::StreamBytes([&](writer& out) { s.Write(out); });
    // Starts with other values than the stored ones, so that a read that changed nothing would be
    // noticed.
    StyleText back("1 1 0 0 x_");
    EXPECT_TRUE(z5test::ReadStreamBytes(bytes, [&](reader& in) { EXPECT_TRUE(back.Read(in)); }));
    EXPECT_TRUE(back.localFont);
    // Reading sets the reference flag together with the flag itself, so the style does not look
    // changed just after it was read.
    EXPECT_TRUE(back.refLocalFont);
    EXPECT_EQ(back.name, "body");
    // Before 0x05100000 the flag is not stored: it reads as true and no byte
    // is taken for it.
    const uint32_t old = 0x050FFFFF;
    const Bytes oldBytes = z5test::StreamBytes(
        [&](writer& out) {
            // Writes the style part alone, as older streams have it, and then the marker 0x5A. If
            // Read took a byte for the flag, the marker would be gone when readU8 asks for it.
            TeTextStyle::Write(out, &s.Style());
            out << uint8_t(0x5A);
        },
        old);
    StyleText older("1 1 0 0 x_");
    z5test::ReadStreamBytes(
        oldBytes,
        [&](reader& in) {
            older.Read(in);
            EXPECT_EQ(in.readU8(), 0x5A);
        },
        old);
    EXPECT_TRUE(older.localFont);
}

// Two lists with the same items in another order are unequal: the order counts, and so does the
// list an item is in, before or after.
TEST(AddFormArray, EqualityDependsOnOrderAndStreams) {
    AddFormArray a, b;
    a.before.Add(new AddFormArrayItem{"x.lyt", 1.0});
    a.before.Add(new AddFormArrayItem{"y.lyt", 2.0});
    b.before.Add(new AddFormArrayItem{"y.lyt", 2.0});
    b.before.Add(new AddFormArrayItem{"x.lyt", 1.0});
    EXPECT_FALSE(a == b);
    AddFormArray c(a);
    EXPECT_TRUE(c == a);
    // An item in the second list alone must break the equality. It also makes the stream below
    // carry items in both lists.
    c.after.Add(new AddFormArrayItem{"z.lyt", 5.0});
    EXPECT_FALSE(c == a);
    const Bytes bytes = z5test::StreamBytes([&](writer& out) { AddFormArray::Write(out, c); });
    AddFormArray back;
    EXPECT_TRUE(z5test::ReadStreamBytes(bytes, [&](reader& in) { AddFormArray::Read(in, back); }));
    EXPECT_TRUE(back == c);
    // A huge stored count is no reason to reserve room: reading stops at the end.
    Bytes lying;
    // The count promises 2147483647 items and no byte follows it. The read has to fail at once and
    // leave the array empty.
    PutU8(lying, 1), PutU32(lying, 0x7FFFFFFF);
    AddFormArray none;
    EXPECT_FALSE(z5test::ReadStreamBytes(lying, [&](reader& in) { AddFormArray::Read(in, none); }));
    EXPECT_TRUE(none.Empty());
}

TEST(TeOptionsStyles, DefaultsAndTheStyleArray) {
    ASSERT_TRUE(TeOptStyles::prjOpt);
    TeOptionsStyles& d = *TeOptStyles::prjOpt;
    EXPECT_EQ(d.styles.Count(), 3u);
    // The style array points at the styles inside the options object and holds no copies, so a
    // change to headerStyle is seen through styles[1] as well.
    EXPECT_EQ(d.styles[1], &d.headerStyle.Style());
    EXPECT_EQ(TeOptStyles::TextStyleCount(), 3u);
    EXPECT_EQ(d.headerStyle.name, plat::Utf8ToCodePage("Заголовок таблицы"));
    EXPECT_EQ(d.headerStyle.Alignment(), 1);
    EXPECT_FALSE(d.sheetFormat.userDefined);
    EXPECT_EQ(d.sheetFormat.format.value, 4);
    EXPECT_FLOAT_EQ(d.sheetFormat.height.value, 297.0f);
    // The first sheet has a form of its own, number 3, while even and odd sheets share number 4.
    EXPECT_DOUBLE_EQ(d.firstForm.formNumber.value, 3.0);
    EXPECT_DOUBLE_EQ(d.evenForm.formNumber.value, 4.0);
    EXPECT_DOUBLE_EQ(d.oddForm.formNumber.value, 4.0);
    EXPECT_NE(Str(d.firstForm.libName.GetText()).find("zorven.lyt"), std::string::npos);
    EXPECT_TRUE(d.addForms.value.Empty());
    EXPECT_EQ(d.countPage.value, -1);
    EXPECT_EQ(d.startPage.value, 1);
    EXPECT_EQ(d.common.FontName(), "GOST type A");
    // A document's copy without a catalog shows the defaults.
    TeOptionsStyles doc(nullptr);
    EXPECT_EQ(doc.bodyStyle.name, d.bodyStyle.name);
    EXPECT_EQ(doc.startPage.value, 1);
    EXPECT_EQ(doc.common.FontName(), "GOST type A");
}

TEST(TeOptionsStyles, SimpleStreamAndTheAdditionalSheets) {
    TeOptionsStyles doc(nullptr);
    doc.startPage = 5;
    doc.bodyStyle.localFont = true;
    // The list is one of the three values set apart from their defaults, so the round trip below
    // cannot pass with untouched options.
    doc.addForms.value.after.Add(new AddFormArrayItem{"a.lyt", 2.0});
    const Bytes now = z5test::StreamBytes([&](writer& out) { doc.SimpleWrite(out); });
    TeOptionsStyles back(nullptr);
    EXPECT_TRUE(z5test::ReadStreamBytes(now, [&](reader& in) { back.SimpleRead(in); }));
    EXPECT_EQ(back.startPage.value, 5);
    EXPECT_TRUE(back.bodyStyle.localFont);
    EXPECT_TRUE(back.addForms.value == doc.addForms.value);
    // Up to 0x0590002C the sheets are not stored: the document's copy is
    // emptied and marked changed.
    const uint32_t old = 0x0590002C;
    // Writes the parts one by one in the order in which SimpleRead takes them, leaving out only
    // the additional sheets. A part out of its place would shift all that come after it.
    const Bytes before = z5test::StreamBytes(
        [&](writer& out) {
            doc.bodyStyle.Write(out);
            doc.headerStyle.Write(out);
            doc.cellStyle.Write(out);
            doc.sheetFormat.SimpleWrite(out);
            doc.firstForm.SimpleWrite(out);
            doc.evenForm.SimpleWrite(out);
            doc.oddForm.SimpleWrite(out);
            doc.countPage.Write(out);
            doc.startPage.Write(out);
            doc.common.SimpleWrite(out);
        },
        old);
    TeOptionsStyles older(nullptr);
    // This item is there so that the emptying can be seen: a reader that merely skipped the
    // missing list would leave b.lyt in it.
    older.addForms.value.before.Add(new AddFormArrayItem{"b.lyt", 1.0});
    EXPECT_TRUE(z5test::ReadStreamBytes(
        before, [&](reader& in) { older.SimpleRead(in); }, old));
    EXPECT_TRUE(older.addForms.value.Empty());
    EXPECT_TRUE(older.addForms.IsModified());
    EXPECT_EQ(older.startPage.value, 5);
    EXPECT_EQ(older.common.FontName(), "GOST type A");
    // From 0x0590002D they are read.
    const uint32_t first = 0x0590002D;
    // The version is just one above the older one, so the two checks together fix the exact place
    // of the change.
    const Bytes withSheets = z5test::StreamBytes([&](writer& out) { doc.SimpleWrite(out); }, first);
    TeOptionsStyles newer(nullptr);
    EXPECT_TRUE(z5test::ReadStreamBytes(
        withSheets, [&](reader& in) { newer.SimpleRead(in); }, first));
    EXPECT_EQ(newer.addForms.value.after.Count(), 1u);
}

// For catalogs before 0x05100000 the local font flags are worked out by comparing each style's
// font with the common one. From that version on the flags are left as they are.
TEST(TeOptionsStyles, OldCatalogsDecideTheLocalFonts) {
    TeOptionsStyles doc(nullptr);
    doc.headerStyle.fontName = "Other";
    for (uint32_t version : {0x050FFFFFu, 0x05100000u}) {
        membuf image;
        Catalog c(image, iobuf::kModeRead | iobuf::kModeWrite, "doc");
        c.version = version;
        // The flags are set anew in each pass, since the check changes them. The cell style starts
        // with true, so that both setting and clearing a flag can be seen.
        doc.bodyStyle.localFont = doc.headerStyle.localFont = doc.cellStyle.localFont = false;
        doc.cellStyle.localFont = true;
        doc.CheckLocalOverwrite(&c);
        const bool old = version < 0x05100000;
        EXPECT_FALSE(doc.bodyStyle.localFont);
        // The header's font "Other" differs from the common one, so its flag becomes true for the
        // old version and stays false for the newer one.
        EXPECT_EQ(doc.headerStyle.localFont, old);
        EXPECT_EQ(doc.cellStyle.localFont, !old); // the same font: cleared when old
    }
}

TEST(TeOptionsStyles, DocumentCatalogsKeepTheirOptions) {
    membuf image;
    {
        Catalog c(image, iobuf::kModeRead | iobuf::kModeWrite, "doc");
        TeOptionsStyles doc(nullptr);
        doc.startPage = 7;
        doc.bodyStyle.name = "body";
        doc.bodyStyle.localFont = true;
        doc.addForms.value.before.Add(new AddFormArrayItem{"a.lyt", 2.0});
        // The list was edited through its value, so the item is marked as changed by hand before
        // the options are written.
        doc.addForms.Changed();
        doc.WriteOptions(&c);
        c.setChanged();
    }
    Catalog c(image, iobuf::kModeRead, "doc");
    // A catalog given to the constructor is read right there; no separate ReadOptions call is
    // needed.
    TeOptionsStyles back(&c);
    EXPECT_EQ(back.startPage.value, 7);
    EXPECT_EQ(back.bodyStyle.name, "body");
    EXPECT_TRUE(back.bodyStyle.localFont);
    ASSERT_EQ(back.addForms.value.before.Count(), 1u);
    EXPECT_EQ(back.addForms.value.before[0]->library, "a.lyt");
    // What the catalog lacks shows the defaults.
    EXPECT_EQ(back.countPage.value, -1);
    // After reading, the array still points at this object's own style, so what was read is
    // visible through it.
    EXPECT_EQ(back.styles[0], &back.bodyStyle.Style());
}

// 1e300 is beyond the range of a float (about 3.4e38) and becomes FLT_MAX, with its sign kept. The
// two integers of twenty digits are too large as well, yet italic still counts as set and the name
// after them is found in its place.
TEST(TeStylePrj, NumbersBeyondTheirRangesAreKeptWithinThem) {
    StyleText s("1e300 -1e300 99999999999999999999 99999999999999999999 big_");
    EXPECT_EQ(s.ext[0].height, FLT_MAX);
    EXPECT_EQ(s.ext[0].lineStep, -FLT_MAX);
    EXPECT_TRUE(s.Has(kTeItalic));
    EXPECT_EQ(s.name, "big");
}

}  // namespace options_test
