// The catalog tree: entries made, found, iterated, renamed, deleted, copied and
// moved, in files and in memory images; the system-stream record; bad trees.
#include <cstring>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>

#include "sample_catalogs.h"
#include "storage/catalog.h"
#include "storage/file_buf.h"
#include "stream_support.h"
#include "tests/support/temp_dir.h"

namespace catalog_test {

using namespace streamtest;

namespace {

// Builds catalog trees in files and memory images, changes them and checks the result, either in
// the open Catalog or in a new one reading the same place. Entries made by create or md go into
// the current directory, and put and contents move their bytes. The tree is written back when its
// Catalog ends, which is why writing sits in an inner block before the reopening. The last tests
// skip the writing side and hand a Catalog raw record bytes as its system stream, to reach old and
// broken trees.
std::vector<std::string> names(const DirEntry& dir, uint8_t kind = Entry::Any, uint8_t attrByte = 0) {
    std::vector<std::string> out;
    for (EntryIterator it(dir, kind, 0, attrByte); it.current(); ++it)
        out.push_back(it.current()->name().toString());
    return out;
}

std::string contents(Catalog& cat, FileEntry* e) {
    reader* in = cat.openRead(e);
    // A failed open comes back as a marker text, so the caller's comparison fails visibly instead
    // of the test crashing on a null reader.
    if (!in) return "<unopened>";
    // The string is sized from what remains before reading, because put stores bare bytes without
    // a length in front.
    std::string s(in->remaining(), '\0');
    in->readBytes(s.data(), s.size());
    // The entry is closed here so that the caller can open the next one on the same catalog.
    cat.closeEntry();
    return s;
}

void put(Catalog& cat, FileEntry* e, const std::string& s) {
    writer* out = cat.openWrite(e);
    // ASSERT returns from this helper alone, so a test calling put carries on after a failed open;
    // the macro also requires the function to return void.
    ASSERT_NE(out, nullptr);
    out->writeBytes(s.data(), s.size());
    cat.closeEntry();
}

// The system stream of a compound file.
Bytes systemStreamOf(const std::string& path) {
    // This goes below Catalog to the compound file itself, so the test sees the stored bytes and
    // not a tree already interpreted. The stream must be open before its size is asked for.
    file_buf buf(path.c_str(), iobuf::kModeRead);
    buf.open(&buf.systemStream(), iobuf::kModeRead);
    Bytes b(buf.size());
    buf.getln(reinterpret_cast<char*>(b.data()), b.size());
    return b;
}

} // namespace

TEST(CatalogFile, NewCatalogHoldsTheRootRecordAndHint) {
    z5test::TempDir dir;
    std::string path = dir.file("new.zdr");
    writeNewCatalog(path);
    // Numbers lie low byte first: 5C 00 90 05 is version 0x0590005C, the same value the hand-built
    // records further down use.
    EXPECT_EQ(systemStreamOf(path), (Bytes{0x80, 0x43, 0x30,          // shared, tag of "Catalog_v"
                                           0x5C, 0x00, 0x90, 0x05,    // default version
                                           0,    0,    0,    1,    0, // null parent, attribute, number 1
                                           1,    0,    0,    0,    0, // owns, no children
                                           0,    0,    0,    0}));    // hint
    // The name starts as a text so that the checks can tell a number read from the file from a
    // value left alone.
    EntryName root = "x";
    EXPECT_EQ(Catalog::GetRootName(path.c_str(), root), 0u);
    EXPECT_FALSE(root.isText());
    EXPECT_EQ(root.number(), 1);
}

TEST(CatalogFile, TreeAndContentsSurviveReopening) {
    z5test::TempDir dir;
    std::string path = dir.file("sample.zdr");
    writeSampleCatalog(path);

    Catalog cat(path.c_str(), iobuf::kModeRead, 0);
    ASSERT_TRUE(cat.buffer()->good()) << std::hex << cat.buffer()->state();
    EXPECT_EQ(cat.name().number(), 1) << "the name read replaces the one given";
    // Children come in the order the tree keeps them, not sorted: 115 stands before 99.
    EXPECT_EQ(names(cat), (std::vector<std::string>{"Sheets", "115", "99"}));
    auto* sheets = cat.find("SHEETS", Entry::Dir)->asDir();
    ASSERT_NE(sheets, nullptr) << "text names compare without case";
    auto* first = sheets->find(1, Entry::Dir)->asDir();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(names(*first, Entry::File), (std::vector<std::string>{"122", "Title"}));

    FileEntry* big = first->find(122, Entry::File)->asFile();
    std::vector<char> bytes = sampleStreamBytes();
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole stream into the test
    // log.
    EXPECT_TRUE(contents(cat, big) == std::string(bytes.begin(), bytes.end()));

    reader* in = cat.openRead(first->find("title")->asFile());
    ASSERT_NE(in, nullptr);
    // The three values have to be read in the order and with the types they were written; the
    // stream is a plain sequence.
    std::string title;
    double d = 0;
    int i = 0;
    *in >> title >> d >> i;
    EXPECT_EQ(title, "Sheet 1");
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(i, 42);
    EXPECT_EQ(first->find("Title")->Attr, 0x04);
    EXPECT_EQ(first->parent(), sheets);
    EXPECT_EQ(sheets->parent(), &cat);
    EXPECT_EQ(cat.create("new"), nullptr) << "a catalog opened for reading makes nothing";
}

TEST(CatalogFile, ChangesOfACatalogOpenedForReadingAndWritingAreKept) {
    z5test::TempDir dir;
    std::string path = dir.file("rw.zdr");
    writeSampleCatalog(path);
    {
        // The catalog must end before the next one opens the path, since its end is what writes
        // the changed tree to the file.
        Catalog cat(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite, 1);
        ASSERT_TRUE(cat.buffer()->good());
        FileEntry* notes = cat.create("Notes");
        put(cat, notes, "hello");
        EXPECT_TRUE(cat.del(cat.find(99)));
    }
    Catalog cat(path.c_str(), iobuf::kModeRead, 1);
    // A new entry goes behind the existing ones, and the deleted 99 leaves no gap in the order.
    EXPECT_EQ(names(cat), (std::vector<std::string>{"Sheets", "115", "Notes"}));
    EXPECT_EQ(contents(cat, cat.find("notes")->asFile()), "hello");
}

TEST(CatalogFile, CompactingOnCloseKeepsEveryEntryReadable) {
    z5test::TempDir dir;
    std::string path = dir.file("smooth.zdr");
    {
        Catalog cat(path.c_str(), iobuf::kModeWrite, "Doc");
        // Size and letter both depend on the number: entry 1 holds 5000 times 'b', entry 4 holds
        // 20000 times 'e'. Contents that land under the wrong entry after compacting are thus
        // noticed.
        for (int i = 1; i <= 4; ++i) put(cat, cat.create(i), std::string(5000 * i, char('a' + i)));
    }
    {
        // Delete one entry, rewrite another and compact on closing: cluster
        // numbers of the remaining entries change and the tree follows.
        Catalog cat(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite | iobuf::kModeSmooth, "Doc");
        ASSERT_TRUE(cat.buffer()->good());
        EXPECT_TRUE(cat.del(cat.find(2)));
        // Opening an existing entry for writing replaces its contents: 15000 bytes shrink to 100,
        // which frees clusters for the compacting to close up.
        put(cat, cat.find(3)->asFile(), std::string(100, 'z'));
        // Entry 5 uses the same letter as entry 4, so the length, 9000 against 20000, tells them
        // apart.
        put(cat, cat.create(5), std::string(9000, 'e'));
    }
    Catalog cat(path.c_str(), iobuf::kModeRead, 0);
    ASSERT_TRUE(cat.buffer()->good()) << std::hex << cat.buffer()->state();
    // Entry 3 keeps its place although its contents were rewritten; number 2 is gone and 5 stands
    // last.
    EXPECT_EQ(names(cat), (std::vector<std::string>{"1", "3", "4", "5"}));
    EXPECT_TRUE(contents(cat, cat.find(1)->asFile()) == std::string(5000, 'b'));
    EXPECT_TRUE(contents(cat, cat.find(3)->asFile()) == std::string(100, 'z'));
    EXPECT_TRUE(contents(cat, cat.find(4)->asFile()) == std::string(20000, 'e'));
    EXPECT_TRUE(contents(cat, cat.find(5)->asFile()) == std::string(9000, 'e'));
    EntryName root = 0;
    EXPECT_EQ(Catalog::GetRootName(path.c_str(), root), 0u);
    EXPECT_EQ(root.text(), "Doc");
}

TEST(CatalogFile, RootNameOfOtherFiles) {
    z5test::TempDir dir;
    // The preset 5 shows that a failed lookup empties the name and does not leave the caller's old
    // value in it.
    EntryName root = 5;
    EXPECT_NE(Catalog::GetRootName(dir.file("missing.zdr").c_str(), root), 0u);
    EXPECT_TRUE(root.empty());
    std::string path = dir.file("plain.zdr");
    {
        file_buf buf(path.c_str(), iobuf::kModeWrite);
        buf.open(&buf.systemStream(), iobuf::kModeWrite);
        // The escape \x22 ends before the letter x, which is no hex digit, so the literal holds
        // exactly six bytes.
        buf.putln("\x80\x11\x22xyz", 6);
    }
    // The call before emptied the name, so it is set again; otherwise the last check would prove
    // nothing.
    root = 5;
    // A zero result does not by itself mean that a root name was found. Callers also have to check
    // whether the name is empty.
    EXPECT_EQ(Catalog::GetRootName(path.c_str(), root), 0u) << "another tag is no error";
    EXPECT_TRUE(root.empty());
}

TEST(CatalogImage, WorksOnAMemoryImageAsOnAFile) {
    // The catalog works on this image by reference, so the image is declared outside the block and
    // outlives it.
    membuf image;
    {
        Catalog cat(image, iobuf::kModeWrite, "root");
        DirEntry* d = cat.md("Dir");
        // create puts entries into the current directory, so without this step entry 7 would land
        // in the root.
        cat.setCurrentDir(d);
        put(cat, cat.create(7), std::string(300, 'x'));
    }
    // The end of the catalog closes the image again, which lets a second catalog open it.
    EXPECT_TRUE(image.isClosed());
    Catalog cat(image, iobuf::kModeRead, 0);
    ASSERT_TRUE(cat.buffer()->good()) << std::hex << cat.buffer()->state();
    EXPECT_EQ(cat.name().text(), "root");
    FileEntry* f = cat.find("dir")->asDir()->find(7)->asFile();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(contents(cat, f), std::string(300, 'x'));
}

TEST(CatalogEntries, NamesAreUniquePerKind) {
    membuf image;
    Catalog cat(image, iobuf::kModeWrite, 1);
    ASSERT_NE(cat.create("Item"), nullptr);
    // Names are compared without case among entries of the same kind, and a duplicate gives null
    // instead of the existing entry.
    EXPECT_EQ(cat.create("ITEM"), nullptr);
    ASSERT_NE(cat.md("item"), nullptr) << "one file and one directory may share a name";
    EXPECT_EQ(cat.md("Item"), nullptr);
    ASSERT_NE(cat.create(5), nullptr);
    EXPECT_EQ(cat.create(5), nullptr);
    EXPECT_NE(cat.create("5"), nullptr) << "numbers never match texts";
    // Zero means no name here: the entry is made and its number reads as kNoName.
    FileEntry* unnamed = cat.create(0);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->name().number(), EntryName::kNoName);
}

TEST(CatalogEntries, InsertPlacesAndRenaming) {
    membuf image;
    Catalog cat(image, iobuf::kModeWrite, 1);
    Entry* a = cat.create("a");
    cat.create("b");
    cat.create("head", 0, 0, Entry::AtHead);
    // An entry given as the place puts the new one directly behind it. With no place given, a new
    // entry goes to the end, as "b" did.
    cat.create("afterA", 0, 0, a);
    EXPECT_EQ(names(cat), (std::vector<std::string>{"head", "a", "afterA", "b"}));

    EXPECT_FALSE(a->ren("B")) << "a sibling holds the name";
    EXPECT_FALSE(a->ren("a")) << "the entry itself counts";
    // The mark on "b" is what lets the same rename succeed now. Afterwards two siblings carry the
    // name "b", so looking one up by name would be ambiguous.
    cat.find("b")->Attr = 0x01;
    EXPECT_TRUE(a->ren("b")) << "a sibling marked with bit 0 does not count";
    EXPECT_EQ(a->name().text(), "b");
    EXPECT_TRUE(a->ren(0));
    EXPECT_EQ(a->name().number(), EntryName::kNoName);
}

TEST(CatalogEntries, IteratorFilters) {
    membuf image;
    Catalog cat(image, iobuf::kModeWrite, 1);
    // The four files cover every combination of bits 0 and 1, so each filter below has entries to
    // take and entries to leave.
    cat.create(1, 0x00);
    cat.create(2, 0x01);
    cat.create(3, 0x02);
    cat.create(4, 0x03);
    cat.md(5, 0x03);
    cat.create("Text", 0x00);
    // With bit 7 set, the filter takes entries that have none of the lower bits given: 0x83 keeps
    // attribute 0x00 and drops 0x01, 0x02 and 0x03.
    EXPECT_EQ(names(cat, Entry::Any, 0x83), (std::vector<std::string>{"1", "Text"}));
    // Without bit 7, all given bits must be set: 0x03 keeps entries 4 and 5, while 2 and 3 have
    // one bit each and match neither filter.
    EXPECT_EQ(names(cat, Entry::Any, 0x03), (std::vector<std::string>{"4", "5"}));
    EXPECT_EQ(names(cat, Entry::File, 0x03), (std::vector<std::string>{"4"}));
    // An attribute byte of 0, the helper's default, filters nothing, so directory 5 is listed
    // despite its bits.
    EXPECT_EQ(names(cat, Entry::Dir), (std::vector<std::string>{"5"}));

    AnyIterator byNumber(cat, 3);
    EXPECT_EQ(byNumber.current()->name().number(), 3);
    // The prefix form returns the entry it arrives at, here null because no second child has
    // number 3.
    EXPECT_EQ(++byNumber, nullptr);
    AnyIterator anyText(cat, "");
    // The postfix form returns the entry it was on before stepping, so the match is still seen
    // while the iterator itself is already past it.
    EXPECT_EQ(anyText++->name().text(), "Text");
    EXPECT_EQ(anyText.current(), nullptr);
    FileIterator files(cat);
    files.set_name("TEXT");
    // The name is set on an iterator already standing on a child; restarting searches again from
    // the first one with the new name.
    files.restart();
    EXPECT_EQ(files.currentFile()->name().text(), "Text");
    EXPECT_EQ(files.currentDir(), nullptr);
    DirIterator dirs(cat);
    EXPECT_EQ(dirs.currentDir()->name().number(), 5);
    // The copy keeps the position reached, not just the directory and the filter.
    EntryIterator copy = dirs;
    EXPECT_EQ(copy.current(), dirs.current());
}

TEST(CatalogEntries, DeletingDirectoriesMovesTheCurrentDirectoryUp) {
    membuf image;
    Catalog cat(image, iobuf::kModeWrite, 1);
    DirEntry* a = cat.md("a");
    cat.setCurrentDir(a);
    DirEntry* b = cat.md("b");
    cat.setCurrentDir(b);
    DirEntry* c = cat.md("c");
    // The current directory now lies two levels below a, inside the part about to be deleted.
    cat.setCurrentDir(c);
    put(cat, cat.create("f"), "data");
    EXPECT_TRUE(cat.del(b));
    // Both b and c are gone with the deletion, so the current directory moves to the parent of the
    // deleted one and does not point into the removed subtree.
    EXPECT_EQ(cat.currentDir(), a);
    EXPECT_EQ(names(*a), std::vector<std::string>{});
    // The root, a null entry and an entry of another catalog are each refused with false and no
    // deletion.
    EXPECT_FALSE(cat.del(&cat));
    EXPECT_FALSE(cat.del(nullptr));
    membuf other;
    Catalog foreign(other, iobuf::kModeWrite, 2);
    EXPECT_FALSE(cat.del(foreign.create("x")));
}

TEST(CatalogCopy, ResultCodes) {
    z5test::TempDir dir;
    std::string path = dir.file("ro.zdr");
    writeSampleCatalog(path);
    Catalog readOnly(path.c_str(), iobuf::kModeRead, 1);
    membuf image, image2;
    Catalog cat(image, iobuf::kModeWrite, 1);
    Catalog other(image2, iobuf::kModeWrite, 2);
    DirEntry* a = cat.md("a");
    cat.setCurrentDir(a);
    DirEntry* b = cat.md("b");
    cat.setCurrentDir(&cat);
    FileEntry* f = cat.create("f");
    // This directory has no parent and belongs to no catalog, so it serves as a destination and as
    // a source that is not open. No tree owns it, hence the delete at the end.
    DirEntry* detachedParent = new DirEntry_v("loose", nullptr);

    EXPECT_EQ(cat.CopyTo(a, a), Catalog::CopyIntoItself);
    // The file is already a child of the root, so copying it there would clash with itself.
    EXPECT_EQ(cat.CopyTo(f, &cat), Catalog::CopyAlreadyThere);
    // The destination b lies inside a, so a copy of a would have to contain itself.
    EXPECT_EQ(cat.CopyTo(a, b), Catalog::CopyIntoOwnChild);
    EXPECT_EQ(cat.CopyTo(f, detachedParent), Catalog::CopyDestNotOpen);
    EXPECT_EQ(cat.CopyTo(f, &readOnly), Catalog::CopyDestReadOnly);
    EXPECT_EQ(cat.CopyTo(detachedParent, a), Catalog::CopySourceNotOpen);
    EXPECT_EQ(cat.MoveTo(&cat, &other), Catalog::CopyRootCannotMove);
    Entry* sheets = readOnly.find("Sheets");
    // Moving takes the entry out of its source, so a source opened for reading is refused although
    // the destination could be written.
    EXPECT_EQ(cat.MoveTo(sheets, a), Catalog::CopySourceReadOnly);
    delete detachedParent;
}

TEST(CatalogCopy, CopyAndMoveBetweenCatalogs) {
    z5test::TempDir dir;
    std::string path = dir.file("src.zdr");
    writeSampleCatalog(path);
    // The source is opened for writing as well because the move at the end has to remove entry 99
    // from it.
    Catalog src(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite, 1);
    membuf image;
    Catalog dst(image, iobuf::kModeRead | iobuf::kModeWrite, 9);
    DirEntry* target = dst.md("Target");

    // A directory's contents go into the destination directory.
    Entry* sheets = src.find("Sheets");
    ASSERT_EQ(src.CopyTo(sheets, target), Catalog::CopyDone);
    // Directory 1 sits directly under Target: the copy brought over what Sheets holds, without a
    // Sheets level in between.
    auto* first = target->find(1, Entry::Dir)->asDir();
    ASSERT_NE(first, nullptr);
    std::vector<char> bytes = sampleStreamBytes();
    EXPECT_TRUE(contents(dst, first->find(122)->asFile()) == std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(first->find("Title")->Attr, 0x04);
    EXPECT_NE(src.find("Sheets"), nullptr) << "copying keeps the source";

    // Moving a file to another catalog removes it from the source.
    Entry* info = src.find(99);
    ASSERT_EQ(src.MoveTo(info, &dst), Catalog::CopyDone);
    // A null source lookup together with a found entry in dst tells a move from a copy.
    EXPECT_EQ(src.find(99), nullptr);
    EXPECT_NE(dst.find(99), nullptr);
}

TEST(CatalogCopy, CopyAndMoveInsideOneCatalog) {
    membuf image;
    Catalog cat(image, iobuf::kModeRead | iobuf::kModeWrite, 1);
    DirEntry* a = cat.md("a");
    DirEntry* b = cat.md("b");
    FileEntry* f = cat.create("f");
    put(cat, f, "contents");
    ASSERT_EQ(cat.CopyTo(f, a), Catalog::CopyDone);
    // Both files are read after the copy, to show that the new one has its own contents and that
    // the old one is undisturbed.
    EXPECT_EQ(contents(cat, a->find("f")->asFile()), "contents");
    EXPECT_EQ(contents(cat, f), "contents");
    ASSERT_EQ(cat.MoveTo(a, b), Catalog::CopyDone);
    // A move within one catalog rehangs the same entry object: the pointer a stays valid and only
    // its parent changes.
    EXPECT_EQ(a->parent(), b);
    EXPECT_EQ(names(cat), (std::vector<std::string>{"b", "f"}));
}

// The tree is written back as nested objects, one level each, and a stream
// nests no deeper than its cap: an entry below the deepest level is refused
// when it is made or moved there, not lost with the whole file at closing.
TEST(CatalogDepth, NoEntryIsMadeOrMovedBelowTheDeepestLevel) {
    const unsigned deepest = Catalog::kMaxLevel;
    membuf image;
    {
        Catalog cat(image, iobuf::kModeRead | iobuf::kModeWrite, "root");
        DirEntry* side = cat.md("side");
        std::vector<DirEntry*> chain;
        for (unsigned level = 1; level <= deepest; ++level) {
            // In the last round the current directory is the next-to-deepest one, so file 7 lands
            // on the deepest level beside the last "d".
            if (level == deepest) put(cat, cat.create(7), "deepest file");
            DirEntry* d = cat.md("d");
            ASSERT_NE(d, nullptr) << "level " << level;
            // chain[n - 1] is the directory on level n, counting the root's children as level 1.
            chain.push_back(d);
            cat.setCurrentDir(d);
        }
        // The current directory is now the deepest one. A refusal gives null and leaves the
        // buffer's state good, so the session can go on and be saved.
        EXPECT_EQ(cat.md("below"), nullptr);
        EXPECT_EQ(cat.create(8), nullptr);
        EXPECT_TRUE(cat.buffer()->good());

        // A directory one level tall fits in the next-to-deepest directory;
        // one that holds another does not.
        cat.setCurrentDir(side);
        ASSERT_NE(cat.md("inner"), nullptr);
        cat.setCurrentDir(&cat);
        DirEntry* flat = cat.md("flat");
        // In that place side would be on the deepest level and its child inner one below, so the
        // whole move is refused and side stays under the root.
        EXPECT_EQ(cat.MoveTo(side, chain[deepest - 2]), Catalog::CopyTooDeep);
        EXPECT_EQ(side->parent(), &cat);
        EXPECT_EQ(cat.MoveTo(flat, chain[deepest - 2]), Catalog::CopyDone);
        // Copying a directory puts what it holds into the destination.
        EXPECT_EQ(cat.CopyTo(side, chain[deepest - 1]), Catalog::CopyTooDeep);
        // The same destination that was too deep for moving side accepts a copy, because inner
        // alone arrives there, on the deepest level. One directory further down even inner has no
        // room, as the check before shows.
        EXPECT_EQ(cat.CopyTo(side, chain[deepest - 2]), Catalog::CopyDone);
    }
    ASSERT_TRUE(image.good()) << std::hex << image.state();
    Catalog cat(image, iobuf::kModeRead, 0);
    ASSERT_TRUE(cat.buffer()->good()) << std::hex << cat.buffer()->state();
    DirEntry* dir = &cat;
    // The walk stops at the next-to-deepest directory, the place where file 7, the last "d", the
    // moved flat and the copied inner should all be found.
    for (unsigned level = 1; level < deepest; ++level) {
        Entry* next = dir->find("d");
        ASSERT_NE(next, nullptr) << "level " << level;
        dir = next->asDir();
    }
    ASSERT_NE(dir->find(7), nullptr);
    EXPECT_EQ(contents(cat, dir->find(7)->asFile()), "deepest file");
    ASSERT_NE(dir->find("d"), nullptr);
    EXPECT_NE(dir->find("flat"), nullptr);
    EXPECT_NE(dir->find("inner"), nullptr);
}

TEST(CatalogRecords, OldCatalogTagReadsAtTheBufferVersion) {
    // The tags are name hashes, stored low byte first in the records below. These old records have
    // no version field behind the tag.
    uint16_t dirTag = hash("DirEntry");
    uint16_t fileTag = hash("FileEntry");
    Bytes b{0x80,
            uint8_t(hash("Catalog")),
            uint8_t(hash("Catalog") >> 8),
            0,
            0,
            0,
            3,
            0, // root: null parent, attribute 0, number 3
            1,
            1,
            0,
            0,
            0, // owns, one child
            2,
            0x80,
            uint8_t(dirTag),
            uint8_t(dirTag >> 8),
            3,
            0,
            0,
            1,
            2,
            0,
            'd',
            'r', // parent = index 0, text "dr"
            1,
            1,
            0,
            0,
            0,
            2,
            0,
            uint8_t(fileTag),
            uint8_t(fileTag >> 8),
            3,
            1,
            0,
            0,
            4,
            0, // parent = index 1, number 4
            0,
            0,
            0,
            0}; // old widths: no clusters, used length 0
    membuf old;
    // Since the records carry no version, the image has to supply it, and this has to happen
    // before the bytes are read.
    old.PrepareToRead(0x05000000); // an image of an old file
    putSystemBytes(old, b);
    Catalog cat(old, iobuf::kModeRead, 0);
    ASSERT_TRUE(cat.buffer()->good()) << std::hex << cat.buffer()->state();
    EXPECT_EQ(cat.name().number(), 3);
    // The image said 0x05000000, but the catalog ends up with at least 0x05100000, so the old
    // version is not carried on.
    EXPECT_GE(cat.version, 0x05100000u);
    DirEntry* dr = cat.find("dr", Entry::Dir)->asDir();
    ASSERT_NE(dr, nullptr);
    EXPECT_NE(dynamic_cast<DirEntry_v*>(dr), nullptr) << "old directory records make DirEntry_v";
    // File 4 names its parent by index 1. The root is object 0 and "dr" object 1, in the order in
    // which they are read.
    EXPECT_NE(dr->find(4, Entry::File), nullptr);
}

TEST(CatalogBadInput, BrokenTreesAreRefusedWithoutCrashing) {
    uint16_t v = hash("Catalog_v");
    uint16_t dirV = hash("DirEntry_v");
    uint16_t fileV = hash("FileEntry_v");
    // Builds a sound root record up to and including its child count: null parent, attribute 0,
    // number 1, owning its children. Children and the closing hint are left to each case, so the
    // caller decides where the tree breaks.
    auto root = [&](uint32_t count) {
        Bytes b{0x80, uint8_t(v), uint8_t(v >> 8)};
        appendU32(b, 0x0590005C);
        b.insert(b.end(), {0, 0, 0, 1, 0, 1});
        appendU32(b, count);
        return b;
    };
    // Adds a directory as a new object (code 2) whose parent is a reference back (code 3) to an
    // object already read. It ends before the child count, which the caller has to append.
    auto dirRecord = [&](Bytes& b, uint8_t parentIndex) {
        b.insert(b.end(), {2, 0x80, uint8_t(dirV), uint8_t(dirV >> 8)});
        appendU32(b, 0x0590005C);
        b.insert(b.end(), {3, parentIndex, 0, 0, 1, 0, 1});
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    // The bytes end in the middle of the two-byte tag.
    cases.push_back({"truncated header", {0x80, uint8_t(v)}});
    // GetRootName reports no error for a foreign tag, but opening such a stream as a catalog has
    // to fail.
    cases.push_back({"unknown root tag", {0x80, 0x11, 0x22, 0, 0}});
    {
        Bytes b = root(1000000000); // a huge child count with nothing behind it
        cases.push_back({"huge child count", b});
    }
    {
        Bytes b = root(2);
        // The first child is complete, with no children of its own, so the fault lies in the
        // second alone. Index 1 is that first child; accepting the reference would put one object
        // into the tree twice.
        dirRecord(b, 0);
        appendU32(b, 0);
        b.insert(b.end(), {3, 1}); // the second child refers back to the first
        cases.push_back({"back-reference among children", b});
    }
    {
        Bytes b = root(1);
        for (int depth = 0; depth < 400; ++depth) {
            // Each directory announces one child, which is the next record. The directory made at
            // depth d is object d + 1 and its parent object d; from depth 255 on the one-byte
            // index names the root instead, so the nesting goes on without a fitting parent.
            dirRecord(b, uint8_t(depth < 255 ? depth : 0));
            appendU32(b, 1);
        }
        cases.push_back({"deeply nested directories", b});
    }
    {
        Bytes b = root(1);
        b.insert(b.end(), {2, 0, uint8_t(fileV), uint8_t(fileV >> 8)});
        appendU32(b, 0x0590005C);
        b.insert(b.end(), {3, 0, 0, 0, 1, 0});
        // The file's cluster list follows: a count of 1, the cluster number in four bytes and a
        // used length in two.
        appendU32(b, 1);
        appendU32(b, 77); // cluster 77 of an image without it
        appendU16(b, 0);
        cases.push_back({"cluster outside the table", b});
        Bytes shared = b;
        // The last six bytes are the four of the cluster number and the two of the used length, so
        // size - 6 is the low byte of 77. Clearing it turns the number into 0.
        shared[shared.size() - 6] = 0; // cluster 0 holds the system stream
        cases.push_back({"cluster of another stream", shared});
    }
    {
        Bytes b = root(0);
        // The tree itself is complete and sound; the hint is merely an estimate, and believing it
        // would mean reserving room for billions of objects.
        appendU32(b, 0xFFFFFFFF); // a count hint of four thousand million
        cases.push_back({"huge count hint", b});
    }
    {
        Bytes b = root(1);
        b.insert(b.end(), {2, 0, uint8_t(dirV), uint8_t(dirV >> 8)});
        appendU32(b, 0x0590005C);
        // The record breaks off after the code for a new object, where a parent must be null or
        // refer back to something already read.
        b.insert(b.end(), {2}); // the parent given as a new object
        cases.push_back({"parent as a new object", b});
    }
    BoxRecorder boxes;
    for (const Case& c : cases) {
        membuf image;
        putSystemBytes(image, c.bytes);
        Catalog cat(image, iobuf::kModeRead, 0);
        // This is the one case that has to open without error. Building a string compares the
        // text; two plain char pointers would compare addresses.
        if (std::string(c.what) == "huge count hint") {
            EXPECT_TRUE(cat.buffer()->good()) << c.what;
            // A count below 1 means the huge hint produced no entries in the object table.
            EXPECT_LT(cat.stream().objects().Count(), 1u);
            continue;
        }
        // Every other case must leave an error on the buffer, and the constructor has to return
        // normally for this line to be reached.
        EXPECT_NE(cat.buffer()->error(), 0u) << c.what;
    }
}

}  // namespace catalog_test
