// Style library files and the library definitions that read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "documents/libwst/lib_style.h"
#include "documents/smart_file_name.h"
#include "documents/style_container.h"
#include "storage/membuf.h"
#include "system/module01.h"
#include "system/sys_utils.h"
#include "tests/documents/styles/styles_fixture.h"
#include "tests/support/temp_dir.h"

namespace style_library_test {

namespace {

using stytest::BoxLog;
using stytest::LibWriter;
using stytest::TestDirStyle;
using stytest::TestStyle;

// Most tests give this text both to the writer as the root's name and to the opening call as the
// name expected.
const char* const kCurveRoot = "curve user style library";

// Builds the text a message box should show for a message id and a path. The formatted buffer is
// copied into the returned string before its owner frees it, and a null buffer gives an empty
// string.
std::string Message(unsigned id, const std::string& path) {
    std::unique_ptr<char[]> text(CombineTextWithFormat(id, Z5View01Instance(), path.c_str()));
    return text ? text.get() : "";
}

// Each row writes a library with its own root and version and opens it twice, with messages and
// without. The root's name is ignored at version 0x05300000 and compared exactly from the
// 0x05300001 rows on, where an empty expected name accepts any text but no number.
TEST(StyleLibraryOpen, RootVersionsAndNames) {
    z5test::TempDir dir;
    struct Case {
        const char* what;
        EntryName root;
        uint32_t version;
        const char* expected;
        bool opens;
        unsigned message; // with messages on; 0 none
    } cases[] = {
        {"old root, any name", EntryName("whatever"), 0x05300000, kCurveRoot, true, 0},
        {"old root, numbered", EntryName(7), 0x05300000, kCurveRoot, true, 0},
        {"named root matches", EntryName(kCurveRoot), 0x05300001, kCurveRoot, true, 0},
        {"named root differs", EntryName("hatch user style library"), 0x05300001, kCurveRoot, false, 23410},
        {"case counts", EntryName("Curve user style library"), 0x05300001, kCurveRoot, false, 23410},
        {"empty expected takes any text", EntryName("hatch user style library"), 0x0590005C, "", true, 0},
        {"numbered root fails even so", EntryName(7), 0x0590005C, "", false, 23410},
    };
    int i = 0;
    for (const Case& c : cases) {
        // Every row gets its own file, lib0.lcs, lib1.lcs and so on, so no row opens what an
        // earlier one wrote.
        std::string path = dir.file("lib" + std::to_string(i++) + ".lcs");
        {
            // The library reaches the disk when the writer closes in its destructor, hence the
            // inner scope before the file is opened.
            LibWriter w(path, c.root, c.version);
            w.Put(TestStyle("s", 1.0));
        }
        BoxLog log;
        // The last argument turns messages on; the second call below leaves it at its default,
        // which is silent.
        auto lib = OpenStyleLibrary(path, c.expected, 0, false, true);
        EXPECT_EQ(lib != nullptr, c.opens) << c.what;
        if (c.message) {
            // The size is asserted first because boxes[0] on an empty log would read past its end.
            ASSERT_EQ(log.boxes.size(), 1u) << c.what;
            EXPECT_EQ(log.boxes[0].text, Message(c.message, path)) << c.what;
        } else {
            EXPECT_TRUE(log.boxes.empty()) << c.what;
        }
        // Without messages nothing is shown either way.
        BoxLog quiet;
        // The quiet log has replaced the hook of the outer one for this call and gives it back
        // when it goes, before the outer log is destroyed.
        EXPECT_EQ(OpenStyleLibrary(path, c.expected, 0) != nullptr, c.opens) << c.what;
        EXPECT_TRUE(quiet.boxes.empty()) << c.what;
    }
}

TEST(StyleLibraryOpen, MissingOrDamagedFilesShow23409) {
    z5test::TempDir dir;
    std::string missing = dir.file("none.lcs");
    std::string damaged = dir.file("damaged.lcs");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loop opens the file.
    std::ofstream(damaged) << "this is no catalog at all, just some text";
    for (const std::string& path : {missing, damaged}) {
        BoxLog log;
        EXPECT_EQ(OpenStyleLibrary(path, kCurveRoot, 0, false, true), nullptr);
        ASSERT_EQ(log.boxes.size(), 1u);
        EXPECT_EQ(log.boxes[0].text, Message(23409, path));
    }
    BoxLog log;
    EXPECT_EQ(OpenStyleLibrary("", kCurveRoot, 0, false, true), nullptr);
    EXPECT_TRUE(log.boxes.empty()); // an empty path says nothing
}

// Each test gets a fresh directory. The path is initialised from the directory, so dir has to be
// declared first.
class StyleLibrary : public ::testing::Test {
protected:
    z5test::TempDir dir;
    std::string path = dir.file("styles.lcs");
};

TEST_F(StyleLibrary, LookupsByNumberAndPosition) {
    {
        LibWriter w(path, kCurveRoot);
        w.Put(TestStyle("one", 1.0));
        w.Put(TestStyle("half", 2.5, 4));
        EntryName text2("2");
        w.Put(TestStyle("text two", 2.0), 0, 0, 0, &text2);
        w.Put(TestStyle("hidden", 7.0), 0, 0, 0, nullptr, 0x01);
        // This body has the same number as "one" in the root, so a lookup that ignored the
        // directory would return the wrong style.
        w.Put(TestStyle("in dir", 1.0, 9), 3);
    }
    auto lib = OpenStyleLibrary(path, kCurveRoot, 0);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(StyleEntryName(2.5), "2.500000");
    auto half = lib->Find(2.5, 0);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->name, "half");
    // A cast to a reference throws when the class is wrong, so this also proves that the body came
    // back as a TestStyle.
    EXPECT_EQ(dynamic_cast<TestStyle&>(*half).color, 4);
    EXPECT_TRUE(lib->IsFindStyle(1.0, 0));
    EXPECT_FALSE(lib->IsFindStyle(2.0, 0));      // "2" is no "%f" name
    EXPECT_FALSE(lib->IsFindStyle(7.0, 0));      // hidden by its attribute
    // Numbers are matched through the entry name: 1.0000001 prints as "1.000000", the same text as
    // 1.0.
    EXPECT_TRUE(lib->IsFindStyle(1.0000001, 0)); // agrees with 1.0 to six decimals
    // MaxIndex gives the last position and not a count, so four items give 3.
    EXPECT_EQ(lib->MaxIndex(0), 3);              // three visible entries and directory 3
    EXPECT_EQ(lib->GetIntNumb(2.5, 0), 1);
    EXPECT_EQ(lib->GetIntNumb(9.0, 0), 3); // absent: the last position
    // The integer literal picks the lookup by position: Find(1, 0) gives the second entry, "half",
    // where Find(1.0, 0) would go by number and give "one".
    auto byIndex = lib->Find(1, 0);
    ASSERT_NE(byIndex, nullptr);
    EXPECT_EQ(byIndex->name, "half");
    EXPECT_EQ(lib->Find(10, 0), nullptr);
    auto inDir = lib->Find(1.0, 3);
    ASSERT_NE(inDir, nullptr);
    EXPECT_EQ(inDir->name, "in dir");
    EXPECT_EQ(lib->Find(1.0, 4), nullptr); // no directory 4
    // For a directory that does not exist, positions come back as -1 and the free number as 0.0, a
    // value that no real answer here has.
    EXPECT_EQ(lib->MaxIndex(4), -1);
    EXPECT_EQ(lib->GetIntNumb(1.0, 4), -1);
    EXPECT_EQ(lib->FreeDoubleNumb(4), 0.0);
    std::string name;
    lib->GetName(name);
    EXPECT_EQ(name, "styles.lcs");
}

TEST_F(StyleLibrary, FreeNumbers) {
    {
        LibWriter w(path, kCurveRoot);
        for (double n : {1.0, 2.0, 4.0}) w.Put(TestStyle("s", n), 1);
        // Makes directory 2 and leaves it empty.
        w.Dir(2);
        EntryName text2("2"), abc("abc"), partly("5x");
        w.Put(TestStyle("t", 9.0), 5, 0, 0, &text2);
        w.Put(TestStyle("u", 9.0), 5, 0, 0, &abc);
        w.Put(TestStyle("v", 9.0), 5, 0, 0, &partly);
        w.Put(TestStyle("w", 1.0), 5);
    }
    auto lib = OpenStyleLibrary(path, kCurveRoot, 0);
    ASSERT_NE(lib, nullptr);
    // The numbers 1, 2 and 4 are taken, so the first gap is 3.
    EXPECT_EQ(lib->FreeDoubleNumb(1), 3.0);
    EXPECT_EQ(lib->FreeDoubleNumb(2), 1.0); // an empty directory
    // The entry name decides here: the body under "2" holds 9.0, yet 2.0 counts as taken. With
    // "1.000000" also present the first free number is 3.0; had "2" been ignored it would be 2.0.
    EXPECT_EQ(lib->FreeDoubleNumb(5), 3.0); // "2" takes 2.0; "abc" and "5x" take nothing
}

// Follows a style kept as a directory through writing, a move of the library and loading. The
// body, its "extra" entry and its picture name all have to come back.
TEST_F(StyleLibrary, StyleStoredAsDirectoryReadsItsOwnEntries) {
    std::string picture = dir.file("pictures/brick.bmp");
    std::filesystem::create_directories(dir.path() / "pictures");
    std::ofstream(picture) << "x";
    {
        LibWriter w(path, kCurveRoot);
        TestDirStyle body("brick", 3.0, 5);
        body.picture = picture;
        // The stamps are given low half first: 11 is the low one and 2 the high one.
        w.PutAsDir(body, "extra data", 0, 11, 2);
    }
    // The library moves: the picture's name, stored relative to it, follows.
    std::filesystem::path moved = dir.path() / "moved";
    std::filesystem::create_directories(moved / "pictures");
    std::filesystem::rename(path, moved / "styles.lcs");
    // The picture moves along with the library, so its old full name no longer exists and only a
    // name resolved from the new place can match.
    std::filesystem::rename(picture, moved / "pictures" / "brick.bmp");
    std::string movedPath = (moved / "styles.lcs").string();

    // Loading has to resolve names against the library, so an unrelated main file name is set
    // first to show that it is restored afterwards.
    OpSmartFileName::SetMainFileName("/elsewhere/doc.zdr");
    auto lib = OpenStyleLibrary(movedPath, kCurveRoot, 0);
    ASSERT_NE(lib, nullptr);
    std::unique_ptr<WsStyle> body = lib->Find(3.0, 0);
    ASSERT_NE(body, nullptr);
    auto& typed = dynamic_cast<TestDirStyle&>(*body);
    EXPECT_EQ(typed.readFromCatalogCalls, 1);
    EXPECT_EQ(typed.extra, "extra data");
    EXPECT_EQ(typed.picture, (moved / "pictures" / "brick.bmp").string());
    EXPECT_STREQ(OpSmartFileName::GetMainFileName(), "/elsewhere/doc.zdr"); // put back
    // FindEntry yields the directory for this style; StylePart leads from it to the record inside
    // that carries the name and stamps.
    StyleFileEntry* part = lib->StylePart(lib->FindEntry(3.0, 0));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->styleName, "brick");
    // The high half counts in steps of 65535, not 65536: 2 x 65535 + 11 is 131081.
    EXPECT_EQ(part->Stamp(), 2u * 65535u + 11u);
    // The main file name is shared by the whole process, so it is cleared for the tests that
    // follow.
    OpSmartFileName::SetMainFileName("");
}

TEST_F(StyleLibrary, DamagedEntriesGiveNullOrPartialBodies) {
    {
        LibWriter w(path, kCurveRoot);
        // A definition is a readable object but no WsStyle, so the lookup gives null without any
        // message.
        WsStyleDefinition foreign; // an object of another class
        w.PutObject(StyleEntryName(1.0), &foreign);
        FileEntry* cut = w.Put(TestStyle("cut short", 2.0, 77));
        // The base part with the name is written before the colour and the file name, so dropping
        // the last six bytes leaves the name readable.
        w.Truncate(cut, w.Length(cut) - 6);
        w.PutRaw(StyleEntryName(3.0), {0x02, 0x01}); // a record cut in its tag
        w.Put(TestStyle("fine", 4.0));
    }
    auto lib = OpenStyleLibrary(path, kCurveRoot, 0);
    ASSERT_NE(lib, nullptr);
    {
        BoxLog log;
        EXPECT_EQ(lib->Find(1.0, 0), nullptr);
        EXPECT_TRUE(log.boxes.empty());
    }
    {
        BoxLog log;
        std::unique_ptr<WsStyle> partial = lib->Find(2.0, 0);
        ASSERT_EQ(log.boxes.size(), 1u);
        EXPECT_EQ(log.boxes[0].text, "Bad read instream after read");
        EXPECT_EQ(log.boxes[0].caption, "file libwst WsLibStyle::ReadStyle");
        ASSERT_NE(partial, nullptr); // what was read is handed back
        EXPECT_EQ(partial->name, "cut short");
    }
    {
        BoxLog log;
        // Unlike the body cut near its end, this record yields no object at all, so the result is
        // null, again with one message.
        EXPECT_EQ(lib->Find(3.0, 0), nullptr);
        EXPECT_EQ(log.boxes.size(), 1u);
    }
    // The library stays usable after the errors.
    auto fine = lib->Find(4.0, 0);
    ASSERT_NE(fine, nullptr);
    EXPECT_EQ(fine->name, "fine");
}

// ---------------------------------------------------------------------------
// Library definitions

TEST_F(StyleLibrary, StampsAccordanceAndShake) {
    {
        LibWriter w(path, kCurveRoot);
        w.Put(TestStyle("red", 2.0, 1), 0, 10, 1);
    }
    WsStyleDefinitionContainer c(kCurveRoot, "doc");
    // As read from a document: number and path, no body yet.
    auto* def = new WsStyleLibDefinition(new TestStyle("red", 2.0), path, 0);
    // Without its body the definition has only number, path and directory, so the GetStyle call
    // below must load from the file.
    def->FreeStyleBody();
    c.Add(*def, false, WsStyleId::wsLocalStyle);
    ASSERT_NE(def->GetStyle(kCurveRoot), nullptr);
    // The stamp is taken from the library entry during loading: high 1 and low 10 give 65545.
    EXPECT_EQ(def->GetStamp(), 65535u + 10u);
    EXPECT_TRUE(def->IsRefreshed());
    EXPECT_TRUE(def->Accordance(kCurveRoot));
    c.ClearRefresh();
    // With the file unchanged since loading, Shake has nothing to bring up to date and returns
    // false.
    EXPECT_FALSE(c.Shake(static_cast<const char*>(nullptr)));

    // The old file goes first, so the second writer builds the library anew and does not add to
    // the first one.
    std::filesystem::remove(path);
    {
        LibWriter w(path, kCurveRoot);
        w.Put(TestStyle("red", 2.0, 2), 0, 11, 1); // rewritten with a new stamp
    }
    // The definition still has stamp 65545 while the entry now says 65546, so the two disagree
    // until Shake reloads.
    EXPECT_FALSE(def->Accordance(kCurveRoot));
    EXPECT_TRUE(c.Shake(path.c_str()));
    // The colour went from 1 to 2 in the file, which shows that the body itself was replaced and
    // not just the stamp.
    EXPECT_EQ(dynamic_cast<TestStyle*>(def->Body())->color, 2);
    EXPECT_EQ(def->GetStamp(), 65535u + 11u);
    EXPECT_TRUE(def->Accordance(kCurveRoot));
}

TEST(StyleLibDefinition, StreamFormsOldAndNew) {
    // Below version 0x05400005 the path is one text; the directory number is
    // a signed 16-bit value, sign-extended.
    for (uint32_t version : {0x05300000u, 0x0590005Cu}) {
        membuf image;
        {
            writer out(image, iobuf::kModeWrite);
            out.setVersion(version);
            if (version < 0x05400005) {
                // The old record is written by hand in the order path, directory, number, id. The
                // id 0x8003 is the local kind, 0x8000, with number 3.
                out << std::string("/lib/old.lcs") << short(-1) << 2.5;
                out.writeU16(0x8003);
            } else {
                WsStyleLibDefinition def(new TestStyle("x", 2.5), "/lib/old.lcs", 0xFFFFFFFFu);
                def.SetId(WsStyleId(3, WsStyleId::wsLocalStyle));
                WsStyleLibDefinition::Write(out, &def);
            }
        }
        reader in(image, iobuf::kModeRead);
        // The reader must be given the version used for writing, because it selects which form of
        // the path and directory number is read.
        in.setVersion(version);
        WsStyleLibDefinition back{TapeInit{}};
        WsStyleLibDefinition::Read(in, &back);
        EXPECT_TRUE(in.good()) << std::hex << version;
        EXPECT_EQ(back.GetPath(), "/lib/old.lcs") << std::hex << version;
        // The old form stores -1 in 16 bits; sign extension makes it 0xFFFFFFFF, the same value
        // the new form stores in full.
        EXPECT_EQ(back.GetDirNumber(), 0xFFFFFFFFu);
        EXPECT_EQ(back.GetNumber(), 2.5);
        EXPECT_EQ(back.GetId(), WsStyleId(3, WsStyleId::wsLocalStyle));
        EXPECT_EQ(back.GetFlags(), WsStyleDefinition::kLibrary);
        // A definition that has just been read has no user: the count starts at -1, and 0 stands
        // for the first one.
        EXPECT_EQ(back.useCount, -1);
        EXPECT_EQ(back.Body(), nullptr);
    }
}

// Assign compares stamps only between definitions of the same style, and then refuses a source
// older than the target. The constructor takes the low half, the high half and then the directory.
TEST(StyleLibDefinition, AssignKeepsTheNewerStamp) {
    // high x 65535 + low: (1, 0) is 65535 + 0 and (0, 65535) is 65535 too.
    WsStyleLibDefinition newer(new TestStyle("n", 2.0), "/lib.lcs", 5, 1, 0);
    WsStyleLibDefinition older(new TestStyle("o", 2.0), "/lib.lcs", 4, 1, 0);
    // The target's stamp is 65535 + 5 and the source's 65535 + 4, so the source is older.
    newer.Assign(older);
    EXPECT_EQ(newer.GetStampLow(), 5); // nothing copied
    EXPECT_EQ(newer.Body()->name, "n");
    WsStyleLibDefinition same(new TestStyle("s", 2.0), "/lib.lcs", 65535, 0, 0);
    WsStyleLibDefinition high(new TestStyle("h", 2.0), "/lib.lcs", 0, 1, 0);
    // The halves differ but the sums match: 65535 + 0 against 0 + 65535. The assignment therefore
    // goes through and the target takes over both halves.
    same.Assign(high); // equal stamps: not older, so taken
    EXPECT_EQ(same.GetStampHigh(), 1);
    EXPECT_EQ(same.Body()->name, "h");
    WsStyleLibDefinition otherLib(new TestStyle("x", 2.0), "/other.lcs", 0, 0, 0);
    // The source's stamp of 0 is lower than the target's 65540, but the path differs, so the age
    // check does not apply.
    newer.Assign(otherLib); // another style: taken whatever its stamp
    EXPECT_EQ(newer.GetPath(), "/other.lcs");
}

// Walks a shared definition through its life: two failed requests with different causes, two users
// of one object, then two releases.
TEST_F(StyleLibrary, MultiContainerSharesDefinitions) {
    {
        LibWriter w(path, kCurveRoot);
        w.Put(TestStyle("red", 2.0), 0, 3, 0);
    }
    WsMultiDefContainer multi(kCurveRoot, "");
    WsError error = wsNoError;
    std::string missing = dir.file("none.lcs");
    EXPECT_EQ(multi.GetDefinition(2.0, missing, kCurveRoot, error, 0), nullptr);
    EXPECT_EQ(error, wsLibraryNotOpened);
    EXPECT_EQ(multi.GetDefinition(5.0, path, kCurveRoot, error, 0), nullptr);
    EXPECT_EQ(error, wsStyleNotFound);

    WsStyleLibDefinition* def = multi.GetDefinition(2.0, path, kCurveRoot, error, 0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(error, wsNoError);
    // The count is one less than the number of users: 0 after the first request and 1 after the
    // second, which returns the same object.
    EXPECT_EQ(def->useCount, 0);
    EXPECT_EQ(def->GetStampLow(), 3);
    EXPECT_EQ(multi.GetDefinition(2.0, path, kCurveRoot, error, 0), def);
    EXPECT_EQ(def->useCount, 1);
    EXPECT_EQ(multi.FindDefinition(def->Body()), def);
    // The first release only lowers the count from 1 to 0, so the definition stays in the
    // container.
    EXPECT_TRUE(multi.FreeDefinition(2.0, path, 0));
    EXPECT_EQ(multi.Count(), 1u);
    // After this call def points to a deleted object and must not be used again.
    EXPECT_TRUE(multi.FreeDefinition(def)); // the last user: deleted
    EXPECT_EQ(multi.Count(), 0u);
    EXPECT_FALSE(multi.FreeDefinition(2.0, path, 0));
}

// A document whose library definitions point at a library that cannot be
// reached keeps them when it is written; only a library that opened and has
// no entry for the number drops its definition.
TEST_F(StyleLibrary, WritingKeepsDefinitionsOfUnreachableLibraries) {
    {
        LibWriter w(path, kCurveRoot);
        w.Put(TestStyle("red", 2.0));
    }
    // The offline directory is not created yet, so this library cannot be opened until the end of
    // the test.
    std::string offline = dir.file("offline/styles.lcs");
    // Returns a definition without a body, as if read from a document, so that the first GetStyle
    // has to go to the library.
    auto makeDef = [](const std::string& lib, double number) {
        auto* def = new WsStyleLibDefinition(new TestStyle("x", number), lib, 0);
        def->FreeStyleBody();
        return def;
    };
    WsStyleDefinitionContainer c(kCurveRoot, "doc");
    WsStyleLibDefinition* present = makeDef(path, 2.0);
    WsStyleLibDefinition* unreachable = makeDef(offline, 2.0);
    // The library opens but has no entry for 9.0, which makes this a missing style and not a
    // missing library.
    WsStyleLibDefinition* gone = makeDef(path, 9.0);
    for (WsStyleLibDefinition* d : {present, unreachable, gone}) c.Add(*d, false, WsStyleId::wsLocalStyle);
    // Loading fails for the two: both end redirected to the null id, with
    // their causes remembered.
    EXPECT_NE(present->GetStyle(kCurveRoot), nullptr);
    EXPECT_EQ(unreachable->GetStyle(kCurveRoot), nullptr);
    EXPECT_EQ(gone->GetStyle(kCurveRoot), nullptr);
    EXPECT_TRUE(unreachable->IsRedirected());
    EXPECT_EQ(unreachable->LoadFailure(), WsLibLoadFailure::libraryUnavailable);
    EXPECT_EQ(gone->LoadFailure(), WsLibLoadFailure::styleMissing);
    EXPECT_TRUE(unreachable->GetRedirectId().IsNull());

    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        // Writing also changes the live container: three definitions were added and two remain, in
        // their old order. The pointer gone is not used from here on.
        out << &c;
        ASSERT_TRUE(out.good());
    }
    ASSERT_EQ(c.Count(), 2u);
    EXPECT_EQ(c[0], present);
    EXPECT_EQ(c[1], unreachable);

    reader in(image, iobuf::kModeRead);
    WsStyleDefinitionContainer* back = nullptr;
    in >> back;
    std::unique_ptr<WsStyleDefinitionContainer> own(back);
    ASSERT_NE(back, nullptr);
    // The count is asserted before the second element is taken from the container.
    ASSERT_EQ(back->Count(), 2u);
    auto* kept = dynamic_cast<WsStyleLibDefinition*>((*back)[1]);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetPath(), offline);
    EXPECT_EQ(kept->GetNumber(), 2.0);
    EXPECT_EQ(kept->GetId(), unreachable->GetId());
    EXPECT_EQ(kept->Body(), nullptr); // a body is never stored
    EXPECT_EQ(kept->GetFlags(), WsStyleDefinition::kLibrary);
    EXPECT_EQ(kept->LoadFailure(), WsLibLoadFailure::none); // the cause is not stored

    // The drive comes back: the definition kept its reference and loads.
    std::filesystem::create_directories(dir.path() / "offline");
    // The copy is placed at exactly the path that the definition stored, so the next GetStyle
    // finds it with no change to the definition.
    std::filesystem::copy_file(path, offline);
    EXPECT_NE(kept->GetStyle(kCurveRoot), nullptr);
}

TEST_F(StyleLibrary, DefinitionNamesComeFromTheBodyOrTheEntry) {
    {
        LibWriter w(path, kCurveRoot);
        w.Put(TestStyle("entry name", 2.0));
    }
    // The body and the library entry have different names on purpose, to show which of them the
    // answer came from.
    WsStyleLibDefinition def(new TestStyle("body name", 2.0), path, 0);
    std::string name;
    def.GetName(name, kCurveRoot);
    EXPECT_EQ(name, "body name");
    // With the body gone, the name has to come from the library entry for number 2.0.
    def.FreeStyleBody();
    def.GetName(name, kCurveRoot);
    EXPECT_EQ(name, "entry name");
    def.SetPath(dir.file("none.lcs").c_str());
    // The string still holds "entry name" from the call before, so this also checks that a failed
    // lookup clears it.
    def.GetName(name, kCurveRoot);
    EXPECT_EQ(name, "");
}

} // namespace

}  // namespace style_library_test
