// Attribute-type libraries and the access functions over attribute values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "documents/attr_library.h"
#include "documents/attr_type.h"
#include "documents/lt_access.h"
#include "storage/catalog.h"
#include "tests/documents/styles/styles_fixture.h"
#include "tests/support/temp_dir.h"

namespace attr_library_test {

namespace {

using stytest::BoxLog;

// Builds small attribute libraries in a temporary directory, looks types up in them, and checks
// the functions that pack attribute rows into raw memory. Library tests write the file through a
// Catalog that goes out of scope before the path is opened again as a library. MakeFlat and
// MakeTree give the two layouts a lookup has to tell apart: types side by side, or types in
// folders. The LtAccess tests need no file: they put Column objects into an AtObjAttribute and
// compare bytes, offsets and result codes. A packed row leaves out the first stored column, so
// data column 0 is the second one.
std::unique_ptr<AtAttributeType> Type(double number, const char* text) {
    auto t = std::make_unique<AtAttributeType>();
    t->typeNumber = number;
    t->text1 = text;
    return t;
}

// The object is borrowed: callers may pass the raw pointer of a temporary, which lives only until
// the full call expression ends, so it has to be written out within this call. A failed ASSERT
// returns from this helper alone, and the caller goes on with its next entry.
void WriteEntry(Catalog& cat, FileEntry* e, const TapeBase* obj) {
    writer* out = cat.openWrite(e);
    ASSERT_NE(out, nullptr);
    out->writeObjectPointer(obj);
    cat.closeEntry();
}

// A flat library (root version below the tree layout), types in "dir_type"
// or in the root.
void MakeFlat(const std::string& path, bool withTypeDir) {
    Catalog cat(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite, kAttrLibraryRootName);
    if (withTypeDir) cat.setCurrentDir(cat.md(kAttrTypeDirectory));
    WriteEntry(cat, cat.create(StyleEntryName(2.0)), Type(2.0, "two").get());
    WriteEntry(cat, cat.create(StyleEntryName(4.0), 0x02), Type(4.0, "hidden").get());
    cat.version = 0x05600000;
    cat.setChanged();
}

// A tree library: Parts|Nuts|3.000000 without its type file, then
// Parts|Bolts|3.000000 with it.
void MakeTree(const std::string& path) {
    Catalog cat(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite, kAttrLibraryRootName);
    for (const char* folder : {"Parts|Nuts", "Parts|Bolts"}) {
        // The path counts from the root and not from the current directory, which on the second
        // pass is still inside Parts|Nuts.
        DirEntry* dir = SetCatalogPointer(cat, folder, true, 0);
        ASSERT_NE(dir, nullptr);
        cat.setCurrentDir(dir);
        DirEntry* typeDir = cat.md(StyleEntryName(3.0), 0x08);
        if (std::string(folder) == "Parts|Bolts") {
            cat.setCurrentDir(typeDir);
            WriteEntry(cat, cat.create(kAttrTypeFileName, 0x01), Type(3.0, "bolt").get());
        }
    }
}

TEST(AttrLibrary, EntryNames) {
    std::string name;
    EXPECT_TRUE(CreateNameFromNumber(12.5, name));
    EXPECT_EQ(name, "12.500000");
}

TEST(AttrLibrary, FlatLayouts) {
    z5test::TempDir dir;
    for (bool withTypeDir : {false, true}) {
        std::string path = dir.file(withTypeDir ? "typed.lat" : "root.lat");
        MakeFlat(path, withTypeDir);
        LibTypeAttr lib(path, iobuf::kModeRead);
        ASSERT_TRUE(lib.IsSound());
        EXPECT_TRUE(lib.IsFlat());
        // Starting from a text that is no folder of the library shows that the lookup writes its
        // answer here. The library has no any|folder either: in a flat layout the folder plays no
        // part in the match and is handed back as asked.
        std::string found = "x";
        FileEntry* e = lib.FindEntryInLib("any|folder", 2.0, found);
        ASSERT_NE(e, nullptr) << withTypeDir;
        EXPECT_EQ(found, "any|folder");
        auto type = lib.ReadType(e);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->text1, "two");
        EXPECT_EQ(lib.FindInLib("", 4.0), nullptr); // attribute bit 1: ignored
        EXPECT_EQ(lib.FindInLib("", 5.0), nullptr);
    }
}

TEST(AttrLibrary, TreeLayoutByFolderAndBySearch) {
    z5test::TempDir dir;
    std::string path = dir.file("tree.lat");
    MakeTree(path);
    LibTypeAttr lib(path, iobuf::kModeRead);
    ASSERT_TRUE(lib.IsSound());
    EXPECT_FALSE(lib.IsFlat());

    std::string found;
    FileEntry* direct = lib.FindEntryInLib("Parts|Bolts", 3.0, found);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(found, "Parts|Bolts");

    // From an empty folder the tree is searched; the type directory under
    // Nuts, which lacks the type file, does not end the search.
    found.clear();
    FileEntry* searched = lib.FindEntryInLib("", 3.0, found);
    EXPECT_EQ(searched, direct);
    EXPECT_EQ(found, "Parts|Bolts");
    // Parts is a real folder, yet 3.000000 lies one level below it, so the direct lookup misses
    // and the search takes over.
    auto type = lib.FindInLib("Parts", 3.0); // a wrong folder: searched too
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->text1, "bolt");

    found.clear();
    EXPECT_EQ(lib.FindEntryInLib("", 8.0, found), nullptr);
    EXPECT_EQ(found, "");
}

TEST(AttrLibrary, OpeningCreatingAndRecognising) {
    z5test::TempDir dir;
    std::string fresh = dir.file("new.lat");
    std::unique_ptr<LibTypeAttr> lib;
    bool isNew = false;
    EXPECT_FALSE(OpenLibTypeAttr::IsLibraryTypeAtrr(fresh, false, isNew));
    // The file does not exist yet: it counts as a library only when creating is allowed, and isNew
    // then tells the caller that there is nothing on disk to open.
    EXPECT_TRUE(OpenLibTypeAttr::IsLibraryTypeAtrr(fresh, true, isNew));
    EXPECT_TRUE(isNew);
    EXPECT_FALSE(OpenLibTypeAttr::OpenLibraryTypeAtrr(lib, fresh, false, true));
    EXPECT_EQ(lib, nullptr);
    ASSERT_TRUE(OpenLibTypeAttr::OpenLibraryTypeAtrr(lib, fresh, true, true));
    lib.reset();
    EntryName root(0);
    ASSERT_EQ(Catalog::GetRootName(fresh.c_str(), root), 0u);
    ASSERT_TRUE(root.isText());
    EXPECT_EQ(root.text(), kAttrLibraryRootName);
    EXPECT_TRUE(OpenLibTypeAttr::IsLibraryTypeAtrr(fresh, false, isNew));
    EXPECT_FALSE(isNew);

    // Another root name: no library, unless the root is older than named roots.
    std::string other = dir.file("other.lat");
    {
        Catalog cat(other.c_str(), iobuf::kModeRead | iobuf::kModeWrite, "curve user style library");
        cat.create("x");
    }
    EXPECT_FALSE(OpenLibTypeAttr::IsLibraryTypeAtrr(other, false, isNew));
    // lib must hold a library for the next two calls. Their result says whether it holds one
    // afterwards, not whether the open worked: the failed open of other gives true while fresh is
    // kept, and false once the last argument asks to drop it.
    ASSERT_TRUE(OpenLibTypeAttr::OpenLibraryTypeAtrr(lib, fresh, false, true));
    // Failing without dropping keeps what the pointer held.
    EXPECT_TRUE(OpenLibTypeAttr::OpenLibraryTypeAtrr(lib, other, false, false));
    EXPECT_NE(lib, nullptr);
    EXPECT_FALSE(OpenLibTypeAttr::OpenLibraryTypeAtrr(lib, other, false, true));
    EXPECT_EQ(lib, nullptr);
    std::string old = dir.file("old.lat");
    {
        Catalog cat(old.c_str(), iobuf::kModeRead | iobuf::kModeWrite, "anything");
        cat.create("x");
        cat.version = 0x05300000;
    }
    EXPECT_TRUE(OpenLibTypeAttr::IsLibraryTypeAtrr(old, false, isNew));
    EXPECT_FALSE(OpenLibTypeAttr::OpenLibraryTypeAtrr(lib, "", false, false));
}

TEST(AttrLibrary, WriteTypeReadTypeAndFindAtributeType) {
    z5test::TempDir dir;
    std::string path = dir.file("tree.lat");
    MakeTree(path);
    {
        std::unique_ptr<LibTypeAttr> lib;
        ASSERT_TRUE(OpenLibTypeAttr::OpenLibraryTypeAtrr(lib, path, true, true));
        std::string found;
        FileEntry* e = lib->FindEntryInLib("Parts|Bolts", 3.0, found);
        ASSERT_NE(e, nullptr);
        auto type = Type(3.0, "rewritten");
        type->shared = true;
        EXPECT_TRUE(lib->WriteType(e, type.get()));
        EXPECT_FALSE(type->shared);
    }
    // A type read from a library belongs to the caller, hence the unique_ptr; one found in a local
    // list stays with the list. The block above has ended, so the library that rewrote the entry
    // is gone before the path is opened here.
    std::unique_ptr<AtAttributeType> fromLib(
        LtFindAtributeType(3.0, path.c_str(), "Parts|Bolts", nullptr, true));
    ASSERT_NE(fromLib, nullptr);
    EXPECT_EQ(fromLib->text1, "rewritten");
    EXPECT_EQ(LtFindAtributeType(3.0, dir.file("none.lat").c_str(), "", nullptr, true), nullptr);

    PArray<AtAttributeType> local(0, 1, true);
    for (auto [text, flags] :
         {std::pair{"first", 0x01}, std::pair{"last", 0x01}, std::pair{"unflagged", 0x00}}) {
        auto t = Type(7.0, text);
        t->flags = uint8_t(flags);
        local.Add(t.release());
    }
    // All three types have number 7. The first two have bit 0x01 set and the later of them wins;
    // the third comes later still but is passed over because its flags are 0. With an empty path
    // the lookup goes to the list, and with neither path nor list it gives null.
    AtAttributeType* found = LtFindAtributeType(7.0, "", nullptr, &local, false);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text1, "last"); // borrowed from the list
    EXPECT_EQ(LtFindAtributeType(7.0, nullptr, nullptr, nullptr, false), nullptr);
    EXPECT_EQ(LtFindAtributeType(8.0, "", nullptr, &local, false), nullptr);
}

TEST(AttrLibrary, DamagedTypeEntries) {
    z5test::TempDir dir;
    std::string path = dir.file("flat.lat");
    {
        Catalog cat(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite, kAttrLibraryRootName);
        stytest::TestStyle foreign("not a type");
        WriteEntry(cat, cat.create(StyleEntryName(1.0)), &foreign);
        FileEntry* cut = cat.create(StyleEntryName(2.0));
        WriteEntry(cat, cut, Type(2.0, "cut").get());
        // Cut to 20 bytes after a complete write, so the entry is still found but its data runs
        // out during the read.
        cat.buffer()->truncate(&cut->space(), 20);
        cat.version = 0x05600000;
        cat.setChanged();
    }
    LibTypeAttr lib(path, iobuf::kModeRead);
    BoxLog log;
    EXPECT_EQ(lib.FindInLib("", 1.0), nullptr);
    EXPECT_TRUE(log.boxes.empty());
    // The returned pointer is left unchecked; what counts is the single message box. The null
    // entry below adds no second one.
    lib.FindInLib("", 2.0);
    ASSERT_EQ(log.boxes.size(), 1u);
    EXPECT_EQ(log.boxes[0].text, "Bad stream after read");
    EXPECT_EQ(log.boxes[0].caption, "attrlibtype::ReadType");
    EXPECT_EQ(lib.ReadType(nullptr), nullptr);
    EXPECT_EQ(log.boxes.size(), 1u);
}

// ---------------------------------------------------------------------------
// Value access

Column* IntColumn(std::initializer_list<int> values, bool flag = false, uint8_t trailer = 0) {
    auto* c = new Column;
    c->type = atInt;
    c->flag = flag;
    c->trailer = trailer;
    for (int v : values) c->ints.Add(v);
    return c;
}

Column* DoubleColumn(std::initializer_list<double> values) {
    auto* c = new Column;
    c->type = atDouble;
    for (double v : values) c->doubles.Add(v);
    return c;
}

Column* TextColumn(std::initializer_list<std::string> values) {
    auto* c = new Column;
    c->type = atString;
    for (const std::string& v : values) c->strings.Add(new std::string(v));
    return c;
}

Column* Table(std::initializer_list<Column*> nested, bool flag = false, uint8_t trailer = 0) {
    auto* c = new Column;
    c->type = atTable;
    c->flag = flag;
    c->trailer = trailer;
    c->nested = std::make_unique<PArray<Column>>(0, 1, true);
    for (Column* n : nested) c->nested->Add(n);
    return c;
}

// Three rows: an int, a double and a text per row.
struct Attribute {
    Attribute() {
        a.columns.Add(IntColumn({0, 0, 0}));
        a.columns.Add(IntColumn({10, 20, 30}, true, 5));
        a.columns.Add(DoubleColumn({1.5, 2.5, 3.5}));
        a.columns.Add(TextColumn({"a", "bb", "ccc"}));
    }
    AtObjAttribute a;
};

TEST(LtAccess, RowValuesAndRoom) {
    Attribute at;
    unsigned char buffer[300];
    std::memset(buffer, 0xAA, sizeof buffer);
    unsigned char flags[3], bytes[3];
    // The room is exactly 267 bytes: the int 20 at offset 0, the double 2.5 at 4, and the text at
    // 12 in a fixed field of 255. Each of the three data columns also gives one flag and one byte
    // to the side blocks.
    EXPECT_EQ(LtGetAttrRowValue(at.a, 1, flags, 3, bytes, 3, buffer, 4 + 8 + 255), ltDone);
    int32_t i = 0;
    double d = 0;
    std::memcpy(&i, buffer, 4);
    std::memcpy(&d, buffer + 4, 8);
    EXPECT_EQ(i, 20);
    EXPECT_EQ(d, 2.5);
    EXPECT_STREQ(reinterpret_cast<char*>(buffer + 12), "bb");
    EXPECT_EQ(buffer[12 + 254], 0);    // zeros up to the packed size
    EXPECT_EQ(buffer[12 + 255], 0xAA); // nothing past it
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(bytes[0], 5);

    // Room for the first two values only.
    std::memset(buffer, 0xAA, sizeof buffer);
    // Of the 22 bytes of room, 12 go to the int and the double, and the 10 left cannot take the
    // 255-byte text field, although ccc alone would fit. Values already packed stay in the buffer;
    // the text is not begun.
    EXPECT_EQ(LtGetAttrRowValue(at.a, 2, nullptr, 0, nullptr, 0, buffer, 4 + 8 + 10), ltNoRoom);
    std::memcpy(&i, buffer, 4);
    EXPECT_EQ(i, 30);
    EXPECT_EQ(buffer[12], 0xAA);

    EXPECT_EQ(LtGetAttrRowValue(at.a, 3, nullptr, 0, nullptr, 0, buffer, 300), ltNoRow);
    EXPECT_EQ(LtGetAttrRowValue(at.a, -1, nullptr, 0, nullptr, 0, buffer, 300), ltNoRow);
    // The row comes first, then the column, counted from the second one stored: 2 is the text and
    // 3 lies past the end.
    EXPECT_EQ(LtGetSizeColumn(at.a, 0, 2), 255);
    EXPECT_EQ(LtGetSizeColumn(at.a, 0, 1), 8);
    EXPECT_EQ(LtGetSizeColumn(at.a, 0, 3), ltNoColumn);
    EXPECT_EQ(LtGetSizeColumn(at.a, 3, 0), ltNoRow);
    EXPECT_EQ(LtGetCountCol(at.a, 0), 1);
    EXPECT_EQ(LtGetCountCol(at.a, 3), ltNoColumn);
}

TEST(LtAccess, FlagAndByteBlocksHaveCapacities) {
    Attribute at;
    unsigned char buffer[300];
    unsigned char flags[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    unsigned char bytes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    // Three data columns need three bytes in each block. With room for two flags the call fails
    // and leaves the third slot alone; with room for one byte the 5 is written before the second
    // fails to fit.
    EXPECT_EQ(LtGetAttrRowValue(at.a, 0, flags, 2, nullptr, 0, buffer, sizeof buffer), ltNoRoom);
    EXPECT_EQ(flags[2], 0xEE);
    EXPECT_EQ(LtGetAttrRowValue(at.a, 0, nullptr, 0, bytes, 1, buffer, sizeof buffer), ltNoRoom);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(bytes[1], 0xEE);
}

TEST(LtAccess, LongTextsArePackedWithZeros) {
    Column text;
    text.type = atString;
    text.strings.Add(new std::string(300, 'x'));
    EXPECT_EQ(LtDelta(&text, 0, false), 301);
    EXPECT_EQ(LtDelta(&text, 0, true), 255);
    std::vector<unsigned char> buffer(400, 0xAA);
    uint16_t offset = 0;
    EXPECT_EQ(LtPackVoidToMemory(&text, 0, 400, buffer.data(), &offset, false), ltDone);
    EXPECT_EQ(offset, 301);
    // The offset moves by all 301 bytes, but the text itself is cut after 253 characters, at 0 to
    // 252, and zeros fill the rest.
    EXPECT_EQ(buffer[252], 'x');
    EXPECT_EQ(buffer[253], 0);
    for (size_t i = 254; i < 301; ++i) ASSERT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[301], 0xAA);
    // No room: nothing written, the offset unchanged.
    offset = 100;
    // 100 + 301 is 401, one byte more than the 400 available.
    EXPECT_EQ(LtPackVoidToMemory(&text, 0, 400, buffer.data(), &offset, false), ltNoRoom);
    EXPECT_EQ(offset, 100);
}

TEST(LtAccess, TablesAndShortColumns) {
    AtObjAttribute a;
    a.columns.Add(IntColumn({0, 0}));
    a.columns.Add(Table({IntColumn({0, 0}), IntColumn({1, 2}, true, 7), DoubleColumn({0.5, 0.25})}, true, 9));
    a.columns.Add(IntColumn({100})); // lacks row 1
    // The count of 3 includes the first nested column, while the size leaves it out: 4 for the int
    // and 8 for the double.
    EXPECT_EQ(LtGetCountCol(a, 0), 3);
    EXPECT_EQ(LtGetSizeColumn(a, 0, 0), 12);
    unsigned char buffer[64];
    unsigned char flags[8] = {}, bytes[8] = {};
    EXPECT_EQ(LtGetAttrRowValue(a, 0, flags, 8, bytes, 8, buffer, sizeof buffer), ltDone);
    int32_t i = 0;
    double d = 0;
    std::memcpy(&i, buffer, 4);
    std::memcpy(&d, buffer + 4, 8);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(d, 0.5);
    // Table flag, its nested columns' from the second on, then the next column.
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[2], 0);
    EXPECT_EQ(bytes[0], 9);
    EXPECT_EQ(bytes[1], 7);
    // The table has a row 1, but the last column holds one value only, and one short column is
    // enough to refuse the whole row.
    EXPECT_EQ(LtGetAttrRowValue(a, 1, nullptr, 0, nullptr, 0, buffer, sizeof buffer), ltNoRow);
    EXPECT_EQ(LtGetSizeColumn(a, 1, 1), ltNoRow);

    // A null column (a foreign record read) is no column.
    a.columns.Add(nullptr);
    EXPECT_EQ(LtGetCountCol(a, 2), ltNoColumn);
}

} // namespace

}  // namespace attr_library_test
