// Document information: packed dates, the "_ZD_I" directory, autosave names.
#include "documents/doc_catalog.h"
#include "documents/doc_info.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "docs_fixture.h"
#include "platform/registry/profile.h"
#include "storage/catalog.h"
#include "storage/membuf.h"

namespace doc_info_test {

namespace {

using doctest::EntryBytes;

// A catalog over a memory image that reads and writes.
struct MemCatalog {
    // Declared before the catalog because members are built in this order and the catalog works on
    // the image.
    membuf image;
    Catalog cat{image, iobuf::kModeRead | iobuf::kModeWrite, 1};
};

// Points the user's profile at a folder of the test.
class ProfileDir {
public:
    ProfileDir() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // Remembers whether the variable was set at all, since an empty value and a missing one
        // are restored differently. The text is copied, as the pointer from getenv may not survive
        // the setenv below.
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
    }
    // Runs before the members are destroyed, so the variable no longer names the folder when dir_
    // goes.
    ~ProfileDir() {
        if (had_)
            setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

private:
    z5test::TempDir dir_;
    bool had_ = false;
    std::string old_;
};

TEST(DocDateTime, PacksAndShowsSecondsModulo32) {
    // The year counts from 1980 in the upper bits: 19 * 512 + 12 * 32 + 31 = 10143, which is
    // 0x279F.
    EXPECT_EQ(getPackDate(1999, 12, 31), 0x279F);
    // Hours, minutes and seconds take 5, 6 and 5 bits. The seconds are not halved but cut to five
    // bits: 45 becomes 13, and 12 * 2048 + 34 * 32 + 13 = 25677, or 0x644D.
    EXPECT_EQ(getPackTime(12, 34, 45), 0x644D);
    ProfileDir profile; // no profile: the default pattern
    DateTime dt{getPackDate(1999, 12, 31), getPackTime(12, 34, 45)};
    // The old text must vanish, as this call replaces its target, while ConvertDataToWindowsFormat
    // in the next test appends.
    std::string text = "old";
    dt.PutDateTimeAsString(text);
    EXPECT_EQ(text, "31.12.99  12:34:13");
}

TEST(DocDateTime, ShortDatePatternFromTheProfile) {
    ProfileDir profile;
    std::string text;
    ConvertDataToWindowsFormat(2001, 3, 5, text);
    EXPECT_EQ(text, "05.03.01");
    // Lands in the test's own profile folder. Single letters give no leading zero and four y give
    // the full year, so 5 March becomes 5/3/2001.
    ASSERT_TRUE(plat::WritePrivateProfileString("intl", "sShortDate", "d/M/yyyy", "win.ini"));
    text = "x";
    ConvertDataToWindowsFormat(2001, 3, 5, text);
    EXPECT_EQ(text, "x5/3/2001"); // appended
    text.clear();
    ConvertDataToWindowsFormat(2001, 12, 25, text);
    EXPECT_EQ(text, "25/12/2001");
}

TEST(DocInfo, DatesEntryHoldsCreatedThenModified) {
    MemCatalog m;
    ZorvenDocInfo info;
    info.created = {getPackDate(1999, 12, 31), getPackTime(12, 34, 45)};
    ASSERT_TRUE(info.Write(m.cat));
    std::vector<unsigned char> bytes = EntryBytes(m.cat, {"_ZD_I", "_DI_D"});
    // Two stamps of four bytes, each a 16-bit date and a 16-bit time. The low byte comes first, so
    // 0x279F is stored as 9F 27.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
              (std::vector<unsigned char>{0x9F, 0x27, 0x4D, 0x64}));
    // Nothing else without author, comment or autosave name.
    Entry* dir = m.cat.find("_ZD_I", Entry::Dir);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->asDir()->children().Count(), 1u);
    EXPECT_EQ(info.autosaveFlag, 0);
}

TEST(DocInfo, EntriesFollowTheContents) {
    MemCatalog m;
    ZorvenDocInfo info;
    info.author = "Иванов";
    info.comment.Add(new std::string("first"));
    info.comment.Add(nullptr); // stored as a null text, dropped on reading
    info.comment.Add(new std::string("third"));
    // An empty document name makes the name up from the number, here 3.
    info.PrepareAutosavedDocName("", 3);
    EXPECT_EQ(info.autosaveName, "$$$NONAME3");
    ASSERT_TRUE(info.Write(m.cat));
    DirEntry* dir = m.cat.find("_ZD_I", Entry::Dir)->asDir();
    EXPECT_NE(dir->find("_DI_C", Entry::File), nullptr);
    // The first of the autosave numbers serves as the name of an entry in the directory.
    EXPECT_NE(dir->find(ZorvenDocInfo::AutosaveNumbers()[0], Entry::File), nullptr);
    EXPECT_NE(dir->find("_DI_N", Entry::File), nullptr);

    ZorvenDocInfo back(&m.cat);
    EXPECT_EQ(back.created, info.created);
    EXPECT_EQ(back.modified, info.modified);
    EXPECT_EQ(back.author, "Иванов");
    ASSERT_EQ(back.comment.Count(), 2u);
    EXPECT_EQ(*back.comment[0], "first");
    EXPECT_EQ(*back.comment[1], "third");
    EXPECT_EQ(back.autosaveFlag, 1);
    EXPECT_TRUE(back.autosaveName.empty()); // not read with the information
    // The caller owns the returned array, which is why it goes into a unique_ptr for arrays.
    std::unique_ptr<char[]> name(ZorvenDocInfo::GetAutosavedDocName(m.cat));
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name.get(), "$$$NONAME3");
    EXPECT_TRUE(ZorvenDocInfo::CheckAutosavedDocument(m.cat));
    EXPECT_EQ(m.cat.currentDir(), &m.cat); // every call leaves "_ZD_I"

    // Without the name the next write drops its entries and the flag.
    info.ReleaseAutosavedDocName();
    // Writing again builds the directory from the current contents, so entries that have lost
    // their reason disappear.
    ASSERT_TRUE(info.Write(m.cat));
    EXPECT_EQ(info.autosaveFlag, 0);
    EXPECT_FALSE(ZorvenDocInfo::CheckAutosavedDocument(m.cat));
    EXPECT_EQ(ZorvenDocInfo::GetAutosavedDocName(m.cat), nullptr);
}

TEST(DocInfo, AnOldDirectoryIsReplacedWhole) {
    MemCatalog m;
    DirEntry* old = m.cat.md("_ZD_I");
    // Entries are created in the current directory. The root has to be current again before Write,
    // which looks for "_ZD_I" from there.
    m.cat.setCurrentDir(old);
    m.cat.create("extra");
    m.cat.setCurrentDir(&m.cat);
    ZorvenDocInfo info;
    ASSERT_TRUE(info.Write(m.cat));
    DirEntry* dir = m.cat.find("_ZD_I", Entry::Dir)->asDir();
    EXPECT_EQ(dir->find("extra"), nullptr);
    EXPECT_NE(dir->find("_DI_D"), nullptr);
}

TEST(DocInfo, AutosaveNumbersAreDistinctAndAnyOneMarksACopy) {
    const uint16_t* n = ZorvenDocInfo::AutosaveNumbers();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(n[i] & 0xF000, 0xF000);
        for (int j = 0; j < i; ++j) EXPECT_NE(n[i], n[j]);
    }
    // Four numbers, then a zero that ends the list. The numbers all have their top four bits set.
    EXPECT_EQ(n[4], 0);

    MemCatalog m;
    DirEntry* dir = m.cat.md("_ZD_I");
    m.cat.setCurrentDir(dir);
    m.cat.create(n[2]); // only the third number's entry
    m.cat.setCurrentDir(&m.cat);
    EXPECT_TRUE(ZorvenDocInfo::CheckAutosavedDocument(m.cat));
    EXPECT_EQ(ZorvenDocInfo::GetAutosavedDocName(m.cat), nullptr); // the first number's is absent
}

TEST(DocInfo, CopyAndCompareLeaveTheAutosaveNameAlone) {
    ZorvenDocInfo a;
    a.author = "A";
    a.comment.Add(new std::string("line"));
    a.autosaveName = "from";
    a.autosaveFlag = 0;
    ZorvenDocInfo b;
    b.autosaveName = "kept";
    // Assignment carries over author, comment and flag but keeps the target's autosave name. The
    // copy constructor, checked at the end, takes the name as well.
    b = a;
    EXPECT_EQ(b.autosaveName, "kept");
    EXPECT_EQ(b.author, "A");
    EXPECT_EQ(b.autosaveFlag, 0);
    ASSERT_EQ(b.comment.Count(), 1u);
    EXPECT_NE(b.comment[0], a.comment[0]); // a copy of the line
    // The comparison ignores the autosave name ("kept" against "from") and, as the next lines
    // show, the flag. Comment lines are compared by text, since the pointers differ.
    EXPECT_FALSE(b != a);
    b.autosaveFlag = 1;
    EXPECT_FALSE(b != a);
    *b.comment[0] = "other";
    EXPECT_TRUE(b != a);
    ZorvenDocInfo c(a);
    EXPECT_EQ(c.autosaveName, "from");
}

TEST(DocInfo, ReadFailsWithoutTheDirectoryOrTheDates) {
    MemCatalog m;
    ZorvenDocInfo info;
    const DateTime before = info.created;
    EXPECT_FALSE(info.Read(m.cat));
    DirEntry* dir = m.cat.md("_ZD_I");
    // The directory now exists but has no dates, which is a failure too. The root must still be
    // current after it.
    EXPECT_FALSE(info.Read(m.cat));
    EXPECT_EQ(m.cat.currentDir(), &m.cat);
    // A truncated "_DI_D": the read stops, the dates stay.
    m.cat.setCurrentDir(dir);
    // Gets two bytes where a full entry has eight. The created date must not be left half changed.
    writer* out = DocCreateWrite(m.cat, "_DI_D");
    ASSERT_NE(out, nullptr);
    *out << uint16_t(0x1234);
    m.cat.closeEntry();
    m.cat.setCurrentDir(&m.cat);
    EXPECT_FALSE(info.Read(m.cat));
    EXPECT_EQ(info.created, before);
}

TEST(DocInfo, HugeCommentCountReservesNothingAndKeepsTheLinesRead) {
    MemCatalog m;
    ZorvenDocInfo info;
    info.author = "x";
    // The author makes this write produce a "_DI_C", which the next lines replace.
    ASSERT_TRUE(info.Write(m.cat));
    // Rewrite "_DI_C": author, owns, a count of 0xFFFFFFFF, one line.
    DirEntry* dir = m.cat.find("_ZD_I", Entry::Dir)->asDir();
    m.cat.setCurrentDir(dir);
    // The proper entry goes first, so that the name leads to the damaged one alone.
    m.cat.del(dir->find("_DI_C"));
    writer* out = DocCreateWrite(m.cat, "_DI_C");
    ASSERT_NE(out, nullptr);
    *out << std::string("author") << uint8_t(1) << 0xFFFFFFFFu << std::string("only");
    m.cat.closeEntry();
    m.cat.setCurrentDir(&m.cat);
    ZorvenDocInfo back;
    // The count promises 4294967295 lines and one follows. Reading reports failure, but the author
    // and the line read up to then remain in the object.
    EXPECT_FALSE(back.Read(m.cat));
    EXPECT_EQ(back.author, "author");
    ASSERT_EQ(back.comment.Count(), 1u);
    EXPECT_EQ(*back.comment[0], "only");
}

} // namespace

}  // namespace doc_info_test
