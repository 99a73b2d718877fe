// Document type test, readers, writers with their safe save, the memory
// mirror and tree paths.
#include "documents/doc_catalog.h"
#include "documents/doc_reader.h"
#include "documents/doc_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "docs_fixture.h"
#include "documents/smart_file_name.h"
#include "storage/membuf.h"
#include "tests/support/file_size_limit.h"

namespace reader_writer_test {

namespace {

namespace fs = std::filesystem;
using doctest::BoxRecorder;
using doctest::FakeProvider;
using doctest::FileBytes;
using doctest::TestDoc;
using doctest::TestReader;
using doctest::WriteDoc;

const char kBadStructure[] = "Неверная структура файла";
const char kOpenError[] = "Ошибка открытия файла";
// Differs from the next text only in its last character, a line break against a full stop.
// BoxRecorder::Count compares beginnings, so that character must stay for the two cases to be told
// apart.
const char kWriteError[] = "Ошибка записи файла\n";
const char kReadOnly[] = "Ошибка записи файла.";

// A catalog file with any root name and an optional extent entry.
void WriteRootFile(const std::string& path, const EntryName& root, bool extent = false) {
    // The catalog lives only as long as this function, so callers open the file after it has been
    // closed.
    Catalog cat(path.c_str(), iobuf::kModeWrite, root);
    if (extent) {
        // New entries go into the current directory, so the extent directory must be made current
        // before its entry is created.
        cat.setCurrentDir(cat.md(kExtentDir));
        writer* out = cat.openWrite(cat.create(kExtentEntry));
        *out << 0.0 << 0.0 << 420.0 << 297.0 << std::string("more");
        cat.closeEntry();
    }
}

TEST(GetDocType, RootsAndFailures) {
    z5test::TempDir dir;
    struct Case {
        const char* file;
        EntryName root;
        SysDocumentType type;
        const char* message; // null: no message
    };
    // A text root and the numbers 0 and 7 are refused with the structure message, while 1 and 6
    // are accepted without one.
    const Case cases[] = {
        {"text.cat", EntryName("Library"), sdtNone, kBadStructure},
        {"zero.cat", EntryName(0), sdtNone, kBadStructure},
        {"seven.cat", EntryName(7), sdtNone, kBadStructure},
        {"one.zdr", EntryName(1), sdtSheet, nullptr},
        {"six.zas", EntryName(6), sdtAssembly, nullptr},
    };
    for (const Case& c : cases) {
        WriteRootFile(dir.file(c.file), c.root);
        // A new recorder for each case starts the count at zero; the silent call below must leave
        // that count as it was.
        BoxRecorder boxes;
        EXPECT_EQ(GetDocType(dir.file(c.file).c_str(), true), c.type) << c.file;
        ASSERT_EQ(boxes.texts.size(), c.message ? 1u : 0u) << c.file;
        if (c.message) { EXPECT_EQ(boxes.Count(c.message), 1) << c.file; }
        EXPECT_EQ(GetDocType(dir.file(c.file).c_str(), false), c.type);
        EXPECT_EQ(boxes.texts.size(), c.message ? 1u : 0u); // silent without messages
    }
    BoxRecorder boxes;
    EXPECT_EQ(GetDocType(dir.file("missing.zdr").c_str(), true), sdtNone);
    EXPECT_EQ(boxes.Count(kOpenError), 1);
    // A folder refuses opening with access denied: a structure message.
    fs::create_directory(dir.file("folder.zdr"));
    EXPECT_EQ(GetDocType(dir.file("folder.zdr").c_str(), true), sdtNone);
    EXPECT_EQ(boxes.Count(kBadStructure), 1);
}

// A reader whose document holds one object in its "Body" entry.
class ObjectReader : public TestReader {
public:
    using TestReader::TestReader;
    // Replaces TestReader's version, so justReadCalls does not move and no document is stored even
    // when the object reads well.
    bool JustRead(SysDocumentType) override {
        reader* in = DocOpenRead(*GetCatalog(), "Body");
        if (!in) return false;
        in->readObjectPointer();
        // The state is taken while the entry is still open, since closeEntry ends the use of this
        // stream.
        const bool good = in->good();
        GetCatalog()->closeEntry();
        return good;
    }
};

TEST(DocReader, AnObjectOfNoKnownClassIsADamagedFileSaidOnce) {
    z5test::TempDir dir;
    const std::string path = dir.file("a.zdr");
    TestDoc doc;
    // As a stream: a new object (2) whose record's class tag is 0x1234.
    doc.body = "\x34\x12";
    ASSERT_TRUE(WriteDoc(doc, path));
    BoxRecorder boxes;
    ObjectReader reader(path.c_str(), sdtSheet, true);
    EXPECT_EQ(reader.ReadDocument(), nullptr);
    // Checks the total as well as the kind, so a second message of some other sort would fail the
    // test too.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.Count(kBadStructure), 1);
}

TEST(DocReader, ExpectedTypesAndRootNumbers) {
    z5test::TempDir dir;
    const std::string sheet = dir.file("a.zdr");
    TestDoc doc;
    ASSERT_TRUE(WriteDoc(doc, sheet));
    {
        BoxRecorder boxes;
        TestReader reader(sheet.c_str(), sdtText, true);
        EXPECT_EQ(reader.ReadDocument(), nullptr);
        // The root number 1 does not fit the expected text type, and the reader refuses before it
        // calls JustRead.
        EXPECT_EQ(reader.justReadCalls, 0);
        EXPECT_EQ(boxes.Count(kBadStructure), 1);
    }
    {
        FakeProvider provider;
        // With an empty text the fake manages no file, so the JustOpen expected below does not
        // depend on IsProvided.
        provider.provides = "";
        // Declared outside the inner block so that the document outlives its reader; the caller
        // owns what ReadDocument returns. It still ends before the provider does.
        std::unique_ptr<ZorvenDocument> read;
        {
            TestReader reader(sheet.c_str(), sdtNone, true);
            read.reset(reader.ReadDocument());
            ASSERT_NE(read, nullptr);
            // Nothing is reported while the reader lives, even though the document has already
            // been handed over.
            EXPECT_EQ(provider.Count("JustOpen"), 0);
        }
        // A named file read successfully is reported when the reader ends.
        EXPECT_EQ(provider.Count("JustOpen " + sheet + " doc"), 1);
        EXPECT_EQ(read->GetDocumentType(), sdtSheet);
        EXPECT_EQ(static_cast<TestDoc*>(read.get())->body, "body");
    }
    // Root 7: any numeric root reaches JustRead with expected type 0.
    const std::string seven = dir.file("seven.cat");
    TestDoc sevenDoc(SysDocumentType(7));
    ASSERT_TRUE(WriteDoc(sevenDoc, seven));
    TestReader reader(seven.c_str(), sdtNone, false);
    // GetDocType gives sdtNone for root 7, whereas GetInfo below returns the number itself.
    EXPECT_EQ(reader.GetDocType(), sdtNone);
    // Starting from -1 shows that GetInfo sets both sizes to 0 when there is no extent, and does
    // not just leave them.
    double w = -1, h = -1;
    unsigned long length = 0;
    EXPECT_EQ(reader.GetInfo(w, h, length), 7);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(reader.justReadCalls, 1);
}

TEST(DocReader, MissingFileAndMemoryImages) {
    z5test::TempDir dir;
    BoxRecorder boxes;
    {
        TestReader reader(dir.file("none.zdr").c_str(), sdtNone, true);
        EXPECT_FALSE(reader.Read());
    }
    EXPECT_EQ(boxes.Count(kOpenError), 1);

    FakeProvider provider;
    provider.provides = "";
    membuf image;
    TestDoc doc(sdtText);
    {
        // The writer must be gone before the image is read, hence the block.
        ZorvenDocWriter writer(doc, image, true);
        ASSERT_TRUE(writer.Write(false, false));
    }
    {
        TestReader reader(image, sdtText, true);
        std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
        ASSERT_NE(read, nullptr);
    }
    EXPECT_EQ(provider.Count("JustOpen"), 0); // a reader without a name reports nothing
    EXPECT_EQ(provider.Count("JustSave"), 0);
}

TEST(DocReader, InfoGivesTheExtentAndTheFileLength) {
    z5test::TempDir dir;
    const std::string drawing = dir.file("d.zdr");
    // The extent holds 0, 0, 420 and 297 and then a string. The last two numbers come back as
    // width and height, and the data after them does no harm.
    WriteRootFile(drawing, 1, true);
    TestReader reader(drawing.c_str(), sdtNone, false);
    double w = 0, h = 0;
    unsigned long length = 0;
    EXPECT_EQ(reader.GetInfo(w, h, length), sdtSheet);
    EXPECT_EQ(w, 420);
    EXPECT_EQ(h, 297);
    EXPECT_EQ(length, fs::file_size(drawing));

    const std::string text = dir.file("t.zdw");
    TestDoc doc(sdtText);
    ASSERT_TRUE(WriteDoc(doc, text));
    TestReader textReader(text.c_str(), sdtNone, false);
    // The width still holds 420 from the drawing, so the 0 expected next shows that an earlier
    // result does not linger.
    EXPECT_EQ(textReader.GetInfo(w, h, length), sdtText);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(length, fs::file_size(text));

    // A truncated extent keeps width and height 0.
    const std::string shortExtent = dir.file("s.zdr");
    {
        // Only two of the extent's four numbers are written. GetInfo still gives the type, and it
        // does not pass on the 1 and 2 as a size.
        Catalog cat(shortExtent.c_str(), iobuf::kModeWrite, 1);
        cat.setCurrentDir(cat.md(kExtentDir));
        writer* out = cat.openWrite(cat.create(kExtentEntry));
        *out << 1.0 << 2.0;
        cat.closeEntry();
    }
    TestReader shortReader(shortExtent.c_str(), sdtNone, false);
    EXPECT_EQ(shortReader.GetInfo(w, h, length), sdtSheet);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST(DocWriter, NamesInsideAreRelativeToTheFileWritten) {
    z5test::TempDir dir;
    const std::string path = dir.file("a.zdr");
    // The base for relative names is shared by the whole program. A known value set beforehand
    // shows whether the writer puts it back.
    OpSmartFileName::SetMainFileName("before");
    FakeProvider provider;
    provider.provides = "";
    TestDoc doc;
    {
        ZorvenDocWriter writer(doc, path.c_str(), true, false);
        ASSERT_TRUE(writer.Write(false, true));
        EXPECT_EQ(doc.mainDuringWrite, path);
        // Checked while the writer still exists: the old base is back when Write returns, not when
        // the writer ends.
        EXPECT_STREQ(OpSmartFileName::GetMainFileName(), "before");
    }
    EXPECT_EQ(provider.Count("JustSave " + path + " doc"), 1);
    {
        ZorvenDocWriter writer(doc, path.c_str(), false, false);
        ASSERT_TRUE(writer.Write(false, false));
        // With false as the second argument the base is empty during the write; neither the file's
        // path nor "before" is used.
        EXPECT_EQ(doc.mainDuringWrite, "");
    }
    // Clears the shared base so that later tests do not inherit "before".
    OpSmartFileName::SetMainFileName(nullptr);
}

// The names a document cannot keep in its code page are told after a write
// that kept the document: each once, as the message's code page shows it.
TEST(DocWriter, NamesTheDocumentCannotKeepAreToldAfterTheWrite) {
    z5test::TempDir dir;
    const std::string path = dir.file("Чертёж №1.zdr");
    TestDoc doc;
    // One name the code page can hold, one it cannot hold, given twice, and one it holds in part:
    // in "Ünï" the n survives and the other two letters become question marks.
    doc.storedNames = {dir.file("Лист.lcs"), dir.file("図面.lcs"), dir.file("Ünï.lcs"), dir.file("図面.lcs")};
    BoxRecorder boxes;
    ASSERT_TRUE(WriteDoc(doc, path, true));
    EXPECT_TRUE(fs::exists(path));
    ASSERT_EQ(boxes.texts.size(), 1u);
    const std::string& text = boxes.texts[0];
    EXPECT_EQ(text.find("Лист.lcs"), std::string::npos) << text;
    EXPECT_NE(text.find(dir.file("??.lcs")), std::string::npos) << text;
    // The first and last positions agree only if the text occurs once, so the repeated name is
    // told a single time.
    EXPECT_EQ(text.find("??.lcs"), text.rfind("??.lcs")) << text;
    EXPECT_NE(text.find(dir.file("?n?.lcs")), std::string::npos) << text;
    // Silent without messages.
    BoxRecorder quiet;
    ASSERT_TRUE(WriteDoc(doc, path));
    EXPECT_TRUE(quiet.texts.empty());
}

TEST(DocWriter, AFailingDocumentLeavesNoFileAndTheOldOneIntact) {
    z5test::TempDir dir;
    const std::string path = dir.file("a.zdr");
    TestDoc doc;
    // TestDoc fails only after the base's entries are written, so the writer has output under way
    // that it must remove.
    doc.failWrite = true;
    {
        BoxRecorder boxes;
        EXPECT_FALSE(WriteDoc(doc, path, true));
        EXPECT_EQ(boxes.Count(kWriteError), 1);
        EXPECT_EQ(boxes.texts.size(), 1u);
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::is_empty(dir.path())); // no new file left either

    doc.failWrite = false;
    ASSERT_TRUE(WriteDoc(doc, path));
    const std::vector<unsigned char> before = FileBytes(path);
    doc.failWrite = true;
    // The changed text makes the new content differ from the old. Otherwise a file wrongly
    // overwritten could still compare equal.
    doc.body = "changed";
    BoxRecorder boxes;
    EXPECT_FALSE(WriteDoc(doc, path, true));
    EXPECT_EQ(boxes.Count(kWriteError), 1);
    EXPECT_EQ(FileBytes(path), before);
    // Counts the entries of the folder: 1 means just the document, with no leftover file beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(DocWriter, AWriteFailureAtTheTableIsReportedAndTheOldFileKept) {
    z5test::TempDir dir;
    const std::string path = dir.file("a.zdr");
    TestDoc doc;
    doc.padding = 300000; // clusters well before the table
    ASSERT_TRUE(WriteDoc(doc, path));
    const std::vector<unsigned char> before = FileBytes(path);
    // The same document written again takes the same place: its table starts
    // at the data end recorded in the header (bytes 8-11).
    const uint32_t dataEnd = uint32_t(before[8]) | uint32_t(before[9]) << 8 | uint32_t(before[10]) << 16 |
                             uint32_t(before[11]) << 24;
    // Together these two checks make sure the limit falls where the test needs it: after the
    // padding, and before the end of the file so that something remains to be written.
    ASSERT_GT(dataEnd, 300000u);
    ASSERT_LT(dataEnd, before.size());

    // The file layer's writes beyond the data end fail (file size limit).
    bool written;
    int boxesShown;
    {
        z5test::FileSizeLimit limit(dataEnd);
        ASSERT_TRUE(limit.ok());
        BoxRecorder boxes;
        // The text must also differ from "body", so that the comparison with the old bytes would
        // notice a replaced file.
        doc.body = "BODY"; // the same length: the same layout
        written = WriteDoc(doc, path, true);
        boxesShown = boxes.Count(kWriteError);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(boxesShown, 1);
    EXPECT_EQ(FileBytes(path), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(DocWriter, ReplacesTheFileKeepingPermissionsAndLinks) {
    z5test::TempDir dir;
    const std::string path = dir.file("a.zdr");
    TestDoc doc;
    ASSERT_TRUE(WriteDoc(doc, path));
    // Replaces the mode outright, so the later comparison does not depend on the permissions a new
    // file happens to get.
    fs::permissions(path, fs::perms(0640), fs::perm_options::replace);
    fs::create_symlink(path, dir.file("link.zdr"));
    doc.body = "second";
    // Writing through the link must replace the file it points to. The link itself stays a link,
    // and the new text is then read back through the real path.
    ASSERT_TRUE(WriteDoc(doc, dir.file("link.zdr")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link.zdr")));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640));
    TestReader reader(path.c_str(), sdtSheet, false);
    std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<TestDoc*>(read.get())->body, "second");
}

TEST(DocWriter, RefusedTargetsGiveTheirMessages) {
    z5test::TempDir dir;
    TestDoc doc;
    fs::create_directory(dir.file("folder.zdr"));
    {
        BoxRecorder boxes;
        EXPECT_FALSE(WriteDoc(doc, dir.file("folder.zdr"), true));
        // A folder in the target's place gives the text ending in a full stop, not the general
        // write error.
        EXPECT_EQ(boxes.Count(kReadOnly), 1);
    }
    {
        BoxRecorder boxes;
        // Missing folders are not created on the way; the write just fails.
        EXPECT_FALSE(WriteDoc(doc, dir.file("no/such/folder/a.zdr"), true));
        EXPECT_EQ(boxes.Count(kWriteError), 1);
    }
    // A memory writer without a file name shows nothing.
    membuf image;
    doc.failWrite = true;
    BoxRecorder boxes;
    // Messages are switched on here, so the silence comes from the missing file name and not from
    // the flag.
    ZorvenDocWriter writer(doc, image, true);
    EXPECT_FALSE(writer.Write(false, false));
    EXPECT_TRUE(boxes.texts.empty());
}

TEST(DocWriter, OwnImageAndWCatalog) {
    TestDoc doc(sdtSpecification);
    {
        // Given neither a path nor an image, the writer makes an image of its own. The root of its
        // catalog takes the document's type number.
        ZorvenDocWriter writer(doc, false);
        ASSERT_TRUE(writer.Write(false, false));
        ASSERT_NE(writer.OwnImage(), nullptr);
        EXPECT_EQ(writer.GetCatalog()->name().number(), sdtSpecification);
    }
    z5test::TempDir dir;
    const std::string path = dir.file("w.zsp");
    ASSERT_TRUE(WriteDoc(doc, path));
    const std::vector<unsigned char> before = FileBytes(path);
    {
        ZorvenWCatalog cat(path.c_str(), sdtSpecification, false);
        EXPECT_EQ(FileBytes(path), before); // nothing changes until the commit
        writer* out = cat.openWrite(cat.create("new"));
        ASSERT_NE(out, nullptr);
        *out << 42;
        cat.closeEntry();
        EXPECT_TRUE(cat.Commit());
    }
    // Dropped without a commit: the old file stays, no new file is left.
    const std::vector<unsigned char> committed = FileBytes(path);
    {
        ZorvenWCatalog dropped(path.c_str(), sdtSpecification, false);
        writer* out = dropped.openWrite(dropped.create("other"));
        ASSERT_NE(out, nullptr);
        *out << 7;
        dropped.closeEntry();
    }
    EXPECT_EQ(FileBytes(path), committed);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    Catalog back(path.c_str(), iobuf::kModeRead, 0);
    EXPECT_NE(back.find("new", Entry::File), nullptr);
    // The base's directory was in the file before, so its absence shows that the commit replaced
    // the whole content.
    EXPECT_EQ(back.find("_ZD_I", Entry::Dir), nullptr); // a new catalog, not an update

    // A target that cannot be replaced: the commit fails, nothing is left.
    fs::create_directory(dir.file("folder.zsp"));
    ZorvenWCatalog refused(dir.file("folder.zsp").c_str(), sdtSpecification, false);
    // The catalog still exists when the folder is counted below, so the failed commit has itself
    // removed the new file. The two entries left are w.zsp and the folder.
    EXPECT_FALSE(refused.Commit());
    EXPECT_TRUE(fs::is_directory(dir.file("folder.zsp")));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST(MirrorToMemory, FileAndImage) {
    z5test::TempDir dir;
    const std::string path = dir.file("a.zdr");
    TestDoc doc;
    doc.body = "mirrored";
    ASSERT_TRUE(WriteDoc(doc, path));
    Catalog cat(path.c_str(), iobuf::kModeRead, 0);
    std::size_t length = 0;
    // The caller owns the block, which is an array and so needs the array form of unique_ptr.
    std::unique_ptr<const char[]> block(ReadMirrorToMemory(cat, length));
    ASSERT_NE(block, nullptr);
    // The copied bytes form a complete catalog image: a reader can open them just like the file.
    membuf image(reinterpret_cast<const uint8_t*>(block.get()), length);
    ASSERT_TRUE(image.good());
    {
        TestReader reader(image, sdtSheet, false);
        std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<TestDoc*>(read.get())->body, "mirrored");
    }
    // The image's own state word comes back unchanged.
    Catalog onImage(image, iobuf::kModeRead, 0);
    // Noted before the copy, because copying works on this same buffer and must leave its state as
    // it found it.
    const uint32_t state = onImage.buffer()->state();
    std::unique_ptr<const char[]> again(ReadMirrorToMemory(onImage, length));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(onImage.buffer()->state(), state);
    EXPECT_EQ(std::memcmp(again.get(), block.get(), length), 0);

    // A bad catalog gives nothing.
    Catalog missing(dir.file("none").c_str(), iobuf::kModeRead, 0);
    EXPECT_EQ(ReadMirrorToMemory(missing), nullptr);
}

TEST(TreePaths, Splitting) {
    struct Case {
        const char* path;
        bool ok;
        std::vector<std::string> parts;
    };
    // Parts come out last first. One leading separator is accepted, but an empty part elsewhere
    // ends the split with false and keeps what was already taken: "a||b" leaves "b", while "a|"
    // fails at once and leaves nothing.
    const Case cases[] = {
        {"a|b|c", true, {"c", "b", "a"}}, {"|a", true, {"a"}}, {"a", true, {"a"}}, {"a|", false, {}},
        {"a||b", false, {"b"}},           {"", false, {}},
    };
    for (const Case& c : cases) {
        PArray<std::string> parts;
        EXPECT_EQ(SeparatePathToDivisionsArray(c.path, parts), c.ok) << c.path;
        std::vector<std::string> got;
        for (const std::string* p : parts) got.push_back(*p);
        EXPECT_EQ(got, c.parts) << c.path;
    }
}

TEST(TreePaths, FindingAndMaking) {
    CatalogForTree cat("types attributes library");
    ASSERT_TRUE(cat.InMemory());
    DirEntry* other = cat.md("other");
    // The current directory is moved off the root so that the checks below can tell the two apart.
    cat.setCurrentDir(other);
    // An empty path gives the root and makes nothing, and the current directory stays on "other".
    EXPECT_EQ(SetCatalogPointer(cat, "", true, 0x20), &cat);
    EXPECT_EQ(cat.currentDir(), other);

    // Has to come before the making call, while A, B and C do not exist yet; without permission to
    // make them the result is null.
    EXPECT_EQ(SetCatalogPointer(cat, "A|B|C", false, 0), nullptr);
    DirEntry* c = SetCatalogPointer(cat, "A|B|C", true, 0x20);
    ASSERT_NE(c, nullptr);
    // The requested 0x20 is joined with 0x04 to give 0x24. Only the last component gets it: A and
    // B, made on the way, have just 0x04.
    EXPECT_EQ(c->Attr, 0x24);
    DirEntry* b = c->parent();
    DirEntry* a = b->parent();
    EXPECT_EQ(b->Attr, 0x04);
    EXPECT_EQ(a->Attr, 0x04);
    // A hangs from the root although "other" was current, so the walk starts at the root whatever
    // the current directory is.
    EXPECT_EQ(a->parent(), &cat);
    // Found again without regard to case; the walk enters all but the last.
    EXPECT_EQ(SetCatalogPointer(cat, "a|b|c", false, 0), c);
    EXPECT_EQ(cat.currentDir(), b);
    // A last component marked 0x08 only is found too; a middle one is not.
    cat.setCurrentDir(b);
    DirEntry* d = cat.md("D", 0x08);
    EXPECT_EQ(SetCatalogPointer(cat, "A|B|D", false, 0), d);
    // D was the last component a moment ago and was found; here it stands in the middle, so the
    // walk stops and gives null.
    EXPECT_EQ(SetCatalogPointer(cat, "A|B|D|E", false, 0), nullptr);
    // A missing middle component is made with everything below it.
    DirEntry* f = SetCatalogPointer(cat, "A|X|F", true, 0);
    ASSERT_NE(f, nullptr);
    // Two steps up from F lies the A made earlier, so the existing directory was used again and
    // only X and F were added.
    EXPECT_EQ(f->parent()->parent(), a);
}

} // namespace

}  // namespace reader_writer_test
