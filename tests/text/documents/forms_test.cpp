// Sheet forms, table positions, the form bank and title blocks read from our
// layout library.
#include <gtest/gtest.h>

#include "storage/membuf.h"
#include "system/folder_options.h"
#include "tests/documents/styles/styles_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/text/documents/documents_fixture.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_stamp.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"
#include "tools/layouts/layout_library.h"

namespace forms_test {

using namespace tdtest;

// Reading tidies the bytes, so the output differs from the input: the corner byte 0x15 is read as
// 5 and the angle byte 5 as 1 (one quarter of a byte's cycle of four), and writing gives 05 07 01
// 02. The flag byte 2 sets spcTable and leaves turnWithSheet clear. Two floats follow the four
// bytes, y being the second.
TEST(TeTblPosition, BytesReadAndWritten) {
    Bytes in = {0x15, 0x07, 0x05, 0x02};
    PutF(in, 1.5f), PutF(in, -2.0f);
    TeTblPosition p;
    EXPECT_TRUE(z5test::ReadStreamBytes(in, [&](reader& r) { TeTblPosition::Read(r, p); }));
    EXPECT_EQ(p.corner, 5);
    EXPECT_EQ(p.anchor, 7);
    EXPECT_EQ(p.angle, 1);
    EXPECT_FALSE(p.turnWithSheet);
    EXPECT_TRUE(p.spcTable);
    EXPECT_EQ(p.y, -2.0f);
    Bytes out = {0x05, 0x07, 0x01, 0x02};
    PutF(out, 1.5f), PutF(out, -2.0f);
    EXPECT_EQ(z5test::StreamBytes([&](writer& w) { TeTblPosition::Write(w, p); }), out);
}

// The values set here (7.0, 9 and "x") all differ from the defaults expected at the end (-25.0, 4
// and ""), so a further field that was read by mistake from the older stream would show.
TEST(FormSheet, OlderStreamsTakeTheDefaultsOfTheFurtherFields) {
    FormSheet f("form");
    f.extraText = "x";
    f.extraDouble2 = 7.0;
    f.extraInt1 = 9;
    f.frame.left = 25.0f;
    auto back = RoundTrip(f);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->operator!=(f));
    EXPECT_EQ(back->frame.left, 25.0f);
    const uint32_t old = 0x05900048;
    const Bytes bytes = z5test::StreamBytes([&](writer& out) { out.writeObjectPointer(&f); }, old);
    // The writer writes the full form at any version: read back as old, the
    // further fields are not read.
    auto older = ReadOne<FormSheet>(bytes, old);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->extraDouble2, -25.0);
    EXPECT_EQ(older->extraInt1, 4);
    EXPECT_EQ(older->extraText, "");
}

// Both sheets have the name "a", so only their types can make them differ. The comparison is made
// from both sides, since either class may be on the left.
TEST(FormSheet, TextFormsDifferFromGraphicOnes) {
    FormSheet graphic("a");
    TeFormSheet text("a");
    EXPECT_TRUE(graphic.operator!=(text));
    EXPECT_TRUE(text.operator!=(graphic));
    TeFormSheet copy(text);
    EXPECT_TRUE(copy.operator==(text));
    // One changed margin is enough to make two text forms unequal, so the comparison reaches the
    // fields that a text form adds.
    copy.marginTop = 10.0f;
    EXPECT_TRUE(copy.operator!=(text));
    // Duplicate returns a base pointer that the caller owns. The cast checks that the copy is
    // still a text form and was not cut down to its base class.
    std::unique_ptr<WsStyle> dup(text.Duplicate());
    EXPECT_TRUE(dynamic_cast<TeFormSheet*>(dup.get()));
    auto back = RoundTrip(text);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsTextForm());
    EXPECT_TRUE(back->operator==(text));
}

// Gives each test a layout library newly written into its own temporary directory, so a test may
// fetch, free or miss definitions without touching another test's file.
class LayoutLibrary : public ::testing::Test {
protected:
    LayoutLibrary() : path(dir.file("zorven.lyt")) { EXPECT_TRUE(layouts::WriteLayoutLibrary(path)); }

    // Must stay above path: members are initialized in the order of their declaration, and path is
    // made from dir.
    z5test::TempDir dir;
    std::string path;
};

// Follows the use count of one definition. Two fetches that differ by 0.0000001 in the number give
// the same pointer and count as two uses, so the entry goes away only with the second release.
TEST_F(LayoutLibrary, FetchesAreSharedAndCounted) {
    TeFormBank bank;
    // The bank takes the library name as a string it can change (an empty one is filled in with
    // the full path), so the fetches get copies and path stays as it was.
    std::string lib = path;
    WsStyleLibDefinition* a = bank.GetTextDefinition(3.0, lib);
    ASSERT_TRUE(a);
    std::string same = path;
    EXPECT_EQ(bank.GetTextDefinition(3.0000001, same), a);
    auto* form = dynamic_cast<TeFormSheet*>(a->GetStyle(TeFormBank::kRootName));
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->stampOn);
    EXPECT_EQ(form->frame.left, 20.0f);
    std::string other = path;
    // 3.001 is too far from 3.0 to be the same number, and the library has no such form. The
    // failed fetch leaves the definition already held alone: GetDefStyle still gives its form.
    WsStyleLibDefinition* b = bank.GetTextDefinition(3.001, other);
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(bank.LastError(), wsStyleNotFound);
    EXPECT_EQ(bank.GetDefStyle(), form);
    // Release by number and name and release by pointer lower the same count: two uses become one
    // and the entry stays, then none and it is removed. A third release finds nothing and returns
    // false.
    EXPECT_TRUE(bank.FreeTextDefinition(3.0, lib));
    EXPECT_EQ(bank.Definitions().Count(), 1u);
    EXPECT_TRUE(bank.FreeDefinition(a));
    EXPECT_EQ(bank.Definitions().Count(), 0u);
    EXPECT_FALSE(bank.FreeTextDefinition(3.0, lib));
    // A file that cannot be opened gives another error than a number missing from a good library,
    // so callers can tell the two cases apart.
    std::string missing = dir.file("none.lyt");
    EXPECT_EQ(bank.GetGrDefinition(1.0, missing), nullptr);
    EXPECT_EQ(bank.LastError(), wsLibraryNotOpened);
}

TEST_F(LayoutLibrary, AnEmptyLibraryNameIsTheStandardOne) {
    ASSERT_TRUE(IniOpt::opt);
    // The system path is shared by the whole program, so it is kept here and put back at the end.
    // GetText may give null, which must not reach the std::string constructor.
    const std::string saved = IniOpt::opt->sysPath.GetText() ? IniOpt::opt->sysPath.GetText() : "";
    IniOpt::opt->sysPath = dir.path().c_str();
    TeFormBank bank;
    std::string lib;
    WsStyleLibDefinition* def = bank.GetGrDefinition(1.0, lib);
    EXPECT_TRUE(def);
    EXPECT_NE(lib.find("zorven.lyt"), std::string::npos);
    EXPECT_NE(lib.find(dir.path().string()), std::string::npos);
    // A release with an empty name has to find the definition that was fetched with one. It comes
    // before the system path is put back, because the standard library was found through that
    // path.
    std::string empty;
    EXPECT_TRUE(bank.FreeGrDefinition(1.0, empty));
    IniOpt::opt->sysPath = saved.c_str();
}

TEST_F(LayoutLibrary, TitleBlockComesBackFromItsEntries) {
    // Declared before the bank so that it is destroyed after it. It records the calls made on
    // fragment containers, and the end of that record is compared below.
    FakeFragmentsInstalled fake;
    TeFormBank bank;
    std::string lib = path;
    WsStyleLibDefinition* def = bank.GetStampDefinition(1.0, lib);
    ASSERT_TRUE(def);
    auto* stamp = dynamic_cast<TeStamp*>(def->GetStyle(TeFormBank::kRootName));
    ASSERT_TRUE(stamp);
    ASSERT_EQ(stamp->TableCount(), 1u);
    EXPECT_EQ(*stamp->names[0], "title");
    EXPECT_EQ(stamp->Position(0)->corner, 8);
    EXPECT_EQ(stamp->Position(0)->anchor, 7);
    // The y axis points up and the table hangs down from 0, so a block 185 wide and 55 high has
    // its bottom at -55.
    EXPECT_EQ(stamp->tables[0]->TableGabarit(), (TeRectMM{0, 0, 185, -55}));
    EXPECT_EQ(stamp->tables[0]->CellCount(), 11u);
    // The library was written without fragment containers: the new one has
    // no directory to read and is told that reading ended.
    const std::vector<std::string> tail(fake.calls.end() - 3, fake.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Create", "EndTransfer(0)", "EndReading(0,0,0)"}));
    // The specification form marks its line table.
    std::string spc = path;
    // The same file serves another kind of definition here. Index 0 means that the first table is
    // marked; a title block without a marked table would give -1.
    WsStyleLibDefinition* form = bank.GetSpcDefinition(1.0, spc);
    ASSERT_TRUE(form);
    auto* spcStamp = dynamic_cast<TeStamp*>(form->GetStyle(TeFormBank::kRootName));
    ASSERT_TRUE(spcStamp);
    EXPECT_EQ(spcStamp->GetNumTableForSpc(), 0);
    bank.FreeDefinition(def);
    bank.FreeDefinition(form);
}

// ---- title blocks -----------------------------------------------------------

namespace {

// Builds a title block of three tables named t0, t1 and t2, all with default positions. Their
// first cells get the ids 40, 41 and 42 with the bit 0x8000 on top; the tests below rely on these
// numbers.
std::unique_ptr<TeStamp> ThreeTables() {
    auto s = std::make_unique<TeStamp>();
    for (unsigned i = 0; i < 3; ++i) {
        auto* t = new TeTbl(10, 0, 10.0f, 5.0f);
        t->ids[0] = 0x8000u + 40 + i;
        s->AddTable(t, TeTblPosition{}, "t" + std::to_string(i));
    }
    return s;
}

} // namespace

TEST(TeStamp, IdsAndTheSpecificationTable) {
    auto s = ThreeTables();
    // Id 0 stands for a cell without an id. Although a cell now stores 0, a search for 0 must find
    // nothing, and id 41, which this cell had before, is gone.
    s->tables[1]->ids[0] = 0;
    EXPECT_FALSE(s->IsIdPresent(0));
    EXPECT_EQ(s->GetCellFromID(0), nullptr);
    EXPECT_TRUE(s->IsIdPresent(42));
    EXPECT_TRUE(s->IsIdPresent(0xC000 | 42)); // the kind bits do not count
    // The stored id is 0x8000 | 40 and the one looked for is 0x4000 | 40. Without the two top bits
    // both are 40, so the cell is found.
    EXPECT_EQ(s->GetCellFromID(0x4000 | 40), s->tables[0]->cells[0]);
    EXPECT_FALSE(s->IsIdPresent(41));
    EXPECT_EQ(s->GetNumTableForSpc(), -1);
    s->SetNumTableForSpc(1);
    EXPECT_EQ(s->GetNumTableForSpc(), 1);
    EXPECT_FALSE(s->Position(0)->spcTable);
    // There are only the tables 0 to 2, so index 5 marks none of them, and the mark set on table 1
    // is cleared as well.
    s->SetNumTableForSpc(5);
    EXPECT_EQ(s->GetNumTableForSpc(), -1);
}

TEST(TeStamp, CatalogRoundTripRestoresTheBank) {
    FakeFragmentsInstalled fake;
    auto s = ThreeTables();
    // Makes a fifth line in a table that has four. The count of four after reading shows that the
    // lines were merged.
    s->tables[2]->AddLine(new TeTblLine(2, 5, 8, 5, 1)); // covered by the top line
    s->Position(1)->corner = 6;
    static_cast<FakeFragments*>(s->fragments)->content = "fragments of the title block";
    TeBank* bank = DataBank::GetTeBank();
    WsStyleDefinitionContainer local("text user style library", nullptr, true);
    PArray<WsStyle> options(0, 1, false);
    AbstractFrgContainer* frg = nullptr;
    // The bank is shared, so the test gives it styles, options and a container of its own and
    // keeps the former ones. Reading and writing a title block must leave these three settings as
    // they found them.
    const auto previousLocal = bank->SetLocalStyles(&local);
    const auto previousOptions = bank->SetOptionsStyles(&options);
    const auto previousFrg = bank->SetFrgContainer(frg);
    membuf image;
    {
        // The catalog lives only in this block: it is marked changed and closed before the same
        // image is opened again for reading.
        Catalog c(image, iobuf::kModeRead | iobuf::kModeWrite, "cat");
        s->WriteToCatalog(c);
        EXPECT_TRUE(c.find(EntryName(TeStamp::kFrgDir), Entry::Dir));
        EXPECT_TRUE(c.find(EntryName(TeStamp::kTextStyles), Entry::File));
        EXPECT_TRUE(c.find(EntryName(TeStamp::kBody), Entry::File));
        c.setChanged();
    }
    EXPECT_EQ(bank->GetLocalStyles(), &local);
    TeStamp back{TapeInit{}};
    {
        Catalog c(image, iobuf::kModeRead, "cat");
        back.ReadFromCatalog(c);
    }
    EXPECT_EQ(bank->GetLocalStyles(), &local);
    EXPECT_EQ(bank->GetOptionsStyles(), &options);
    EXPECT_EQ(bank->GetFrgContainer(), nullptr);
    ASSERT_EQ(back.TableCount(), 3u);
    EXPECT_EQ(*back.names[2], "t2");
    EXPECT_EQ(back.Position(1)->corner, 6);
    EXPECT_EQ(back.tables[2]->lines.Count(), 4u); // merged after reading
    EXPECT_EQ(static_cast<FakeFragments*>(back.fragments)->content, "fragments of the title block");
    // A copy has its own, empty fragment container.
    std::unique_ptr<WsStyle> copy(back.Duplicate());
    auto* dup = dynamic_cast<TeStamp*>(copy.get());
    ASSERT_TRUE(dup && dup->fragments);
    EXPECT_NE(dup->fragments, back.fragments);
    EXPECT_EQ(static_cast<FakeFragments*>(dup->fragments)->content, "");
    EXPECT_EQ(dup->TableCount(), 3u);
    // The local styles and options are objects on this function's stack, so the bank must let go
    // of them before the function returns.
    bank->SetLocalStyles(previousLocal);
    bank->SetOptionsStyles(previousOptions);
    bank->SetFrgContainer(previousFrg);
}

// Builds by hand the older layout, in which the body follows the style part in one stream: the
// text styles, the tables, the positions and the names. The same version is given for writing and
// reading, so that Read takes the old path.
TEST(TeStamp, OldStreamsCarryTheBody) {
    auto s = ThreeTables();
    const uint32_t old = 0x053FFFFF;
    const Bytes bytes = z5test::StreamBytes(
        [&](writer& out) {
            WsStyle::Write(out, s.get());
            WsStyleDefinitionContainer styles("text user style library", nullptr, true);
            out.writeObjectPointer(&styles);
            out << uint8_t(1) << static_cast<unsigned int>(3);
            for (TeTbl* t : s->tables) out.writeObjectPointer(t);
            out << uint8_t(1) << static_cast<unsigned int>(2); // one position short
            for (int i = 0; i < 2; ++i) TeTblPosition::Write(out, *s->Position(i));
            // No count goes before the names: there is one for each of the three tables, even
            // though only two positions were written.
            for (int i = 0; i < 3; ++i) out << *s->names[i];
        },
        old);
    TeStamp back{TapeInit{}};
    EXPECT_TRUE(z5test::ReadStreamBytes(
        bytes, [&](reader& in) { TeStamp::Read(in, &back); }, old));
    // The tables and names are cut to the shortest list: three tables with two positions leave two
    // complete entries, so the three arrays keep the same length.
    EXPECT_EQ(back.TableCount(), 2u);
    EXPECT_EQ(back.names.Count(), 2u);
    EXPECT_EQ(back.positions->Count(), 2u);
    EXPECT_TRUE(back.textStyles);
    // A new entry holds the style part alone.
    const Bytes now = z5test::StreamBytes([&](writer& out) { TeStamp::Write(out, s.get()); });
    const Bytes stylePart = z5test::StreamBytes([&](writer& out) { WsStyle::Write(out, s.get()); });
    EXPECT_EQ(now, stylePart);
}

TEST(TeStamp, MissingEntriesLeaveTheTables) {
    FakeFragmentsInstalled fake;
    auto s = ThreeTables();
    for (const char* drop : {TeStamp::kTextStyles, TeStamp::kBody}) {
        membuf image;
        {
            Catalog c(image, iobuf::kModeRead | iobuf::kModeWrite, "cat");
            s->WriteToCatalog(c);
            // Each pass writes a complete title block and then removes one of its entries, so the
            // reader meets a catalog that lacks just that one.
            c.del(c.find(EntryName(drop), Entry::File));
            c.setChanged();
        }
        TeStamp back{TapeInit{}};
        back.AddTable(new TeTbl(10, 0, 4.0f, 2.0f), TeTblPosition{}, "kept");
        back.tables[0]->AddLine(new TeTblLine(1, 2, 3, 2, 1)); // merged only by a reading end
        fake.calls.clear();
        Catalog c(image, iobuf::kModeRead, "cat");
        back.ReadFromCatalog(c);
        ASSERT_EQ(back.TableCount(), 1u) << drop;
        EXPECT_EQ(*back.names[0], "kept");
        const bool ended = std::string(drop) == TeStamp::kBody;
        // Without the text styles, reading stops early and the extra line stays, which makes five.
        // Without the body it still goes on to its closing step, which merges the lines to four.
        // In both cases the table that was there before is kept.
        EXPECT_EQ(back.tables[0]->lines.Count(), ended ? 4u : 5u) << drop;
        EXPECT_TRUE(back.textStyles);
        EXPECT_EQ(back.textStyles->Count(), 0u);
    }
}

}  // namespace forms_test
