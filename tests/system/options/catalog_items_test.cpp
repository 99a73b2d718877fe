/*
 * Checks how configuration and project options are kept in a catalog file, where a section becomes
 * a numbered directory, a key becomes a numbered stream inside it, and section 0 means the root.
 * The tests save a set with WriteOptions, let the writing catalog go out of scope, reopen the file
 * and compare what ReadOptions brings back. PutEntry plants raw bytes instead, for lengths that no
 * regular save would produce. The outcome of a read depends on more than the set itself: the
 * static cfgOpenSuccess is shared, so one broken catalog influences later reads.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "storage/catalog.h"
#include "storage/iobuf.h"
#include "storage/stream.h"
#include "system/opt_catalog_item.h"
#include "system/opt_container.h"
#include "tests/system/options/option_fixture.h"

namespace catalog_items_test {

using namespace optiontest;

namespace {

// A configuration set with one item of each stream form.
struct CfgSet : ItOptionContainer {
    // The first two arguments are section and key, so number, text and flag share directory 20011
    // while colour and real share 20013. The section given as text, "Project", ends up in
    // directory 31878.
    CfgSet()
        : ItOptionContainer(6), atRoot(0u, 7u, kDefInt, false, TestModule()),
          number(20011u, 20088u, kDefInt, false, TestModule()),
          named("Project", 5u, kDefInt, false, TestModule()),
          text(20011u, 20089u, kDefText, false, TestModule()),
          flag(20011u, 20090u, kDefYes, false, TestModule()),
          colour(20013u, 20080u, kDefColor, false, TestModule()),
          real(20013u, 20081u, kDefFloat, false, TestModule()) {}
    ItCfg_<int> atRoot;
    ItCfg_<int> number;
    ItCfg_<int> named;
    ItStringCfg text;
    ItBOOLCfg flag;
    ItCfg_<unsigned long> colour;
    ItCfg_<float> real;
    // Stays the last member: members are built in order of declaration, so the end marker is
    // constructed when all the items already exist.
    EndContainer end;
};

class CatalogItems : public OptionTest {
protected:
    std::string file = home.dir().file("options.cfg");

    // The tests pass 0x13 where they write or need the file to be created, and 0x1 where they only
    // read. The caller owns the catalog, and letting it go before the next Open keeps two catalogs
    // from working on the same file.
    std::unique_ptr<Catalog> Open(unsigned mode) {
        return std::make_unique<Catalog>(file.c_str(), mode, EntryName(0));
    }
    // Writes raw bytes as the stream of entry key in directory dir.
    void PutEntry(uint16_t dir, uint16_t key, const std::function<void(writer&)>& body) {
        // An ASSERT that fails in here returns from this helper only; the calling test carries on.
        auto cat = Open(0x13);
        DirEntry* d = cat->find(EntryName(int(dir)), Entry::Dir)
                          ? cat->find(EntryName(int(dir)), Entry::Dir)->asDir()
                          : cat->md(EntryName(int(dir)));
        // create is given a name but no directory, so the current directory decides where the new
        // stream goes.
        cat->setCurrentDir(d);
        // An earlier stream of the same key is deleted first, which lets a test call PutEntry
        // repeatedly for one key and leaves just the bytes of the last body.
        if (Entry* old = d->find(EntryName(int(key)), Entry::File)) cat->del(old);
        FileEntry* f = cat->create(EntryName(int(key)));
        ASSERT_NE(f, nullptr);
        writer* out = cat->openWrite(f);
        ASSERT_NE(out, nullptr);
        body(*out);
        // The stream is closed before the current directory goes back to the root.
        cat->closeEntry();
        cat->setCurrentDir(cat.get());
    }
};

TEST(CatalogEntryNumbers, NumbersAndHashedTexts) {
    // Numbers are used as they are, while texts are hashed into the same 16-bit range, so both
    // kinds can name a directory or stream.
    EXPECT_EQ(ItConfigItem::EntryNumber(0u), 0);
    EXPECT_EQ(ItConfigItem::EntryNumber(20011u), 20011);
    EXPECT_EQ(ItConfigItem::EntryNumber("Project"), 31878);
    EXPECT_EQ(ItConfigItem::EntryNumber("\xC0"), 64557); // the byte taken signed
}

TEST_F(CatalogItems, ValuesRoundTripThroughTheirEntries) {
    {
        CfgSet set;
        // The set leaves the observer here, and the test alone decides when it is read and
        // written.
        ItOptionsObserver::Unregister(&set);
        set.ReadOptions(nullptr); // without a catalog: the defaults
        EXPECT_EQ(set.flag.value, 1);
        set.atRoot = 12;
        set.number = 70000; // cut to 16 bits in the file
        // Integers come back as signed 16-bit values: 40000 - 65536 gives -25536, while 70000 -
        // 65536 gives 4464, which is still positive.
        set.named = 40000;
        set.text = "hello";
        set.flag = false;
        set.colour = 0x00FF8040ul;
        set.real = 0.25f;
        // The catalog is destroyed at the end of this block, ahead of the reopening for reading
        // below.
        auto cat = Open(0x13);
        set.WriteOptions(cat.get());
    }
    {
        auto cat = Open(0x1);
        ASSERT_NE(cat->find(EntryName(7), Entry::File), nullptr); // section 0: the root itself
        ASSERT_NE(cat->find(EntryName(31878), Entry::Dir), nullptr);
        ASSERT_NE(cat->find(EntryName(20011), Entry::Dir), nullptr);
    }
    CfgSet back;
    ItOptionsObserver::Unregister(&back);
    // Before reading, the end marker loaded nothing (no item loads at start).
    auto cat = Open(0x1);
    // The result tells whether this call did the reading, hence true here and false for the
    // repeated call at the end.
    EXPECT_TRUE(back.ReadOptions(cat.get()));
    EXPECT_EQ(back.atRoot.value, 12);
    EXPECT_EQ(back.number.value, 4464);
    EXPECT_EQ(back.named.value, -25536);
    EXPECT_STREQ(back.text.GetText(), "hello");
    EXPECT_EQ(back.flag.value, 0);
    EXPECT_EQ(back.colour.value, 0x00FF8040ul);
    EXPECT_EQ(back.real.value, 0.25f);
    EXPECT_FALSE(back.number.IsDefault());
    // Read once: a second read does nothing.
    EXPECT_FALSE(back.ReadOptions(cat.get()));
}

TEST_F(CatalogItems, ColourObjectsAreStoredAsTheir32BitValue) {
    // Offers what a colour class would: construction from a 32-bit value, GetValue and comparison.
    // This makes the item go through its object form and not the plain unsigned long one of
    // CfgSet.
    struct Colour {
        Colour() = default;
        explicit Colour(uint32_t v) : value(v) {}
        uint32_t GetValue() const { return value; }
        bool operator==(const Colour&) const = default;
        uint32_t value = 0;
    };
    struct Set : ItOptionContainer {
        Set() : ItOptionContainer(1), colour(20013u, 20090u, kDefColor, false, TestModule()) {}
        ItCfg_<Colour> colour;
        EndContainer end;
    };
    {
        Set set;
        ItOptionsObserver::Unregister(&set);
        set.ReadOptions(nullptr);
        // The default puts 255 in the third byte, 255 << 16 = 0xFF0000.
        EXPECT_EQ(set.colour.value.GetValue(), 0xFF0000u);
        set.colour.Assign(Colour(0x112233));
        auto cat = Open(0x13);
        set.WriteOptions(cat.get());
    }
    Set back;
    ItOptionsObserver::Unregister(&back);
    auto cat = Open(0x1);
    back.ReadOptions(cat.get());
    EXPECT_EQ(back.colour.value.GetValue(), 0x112233u);
}

TEST_F(CatalogItems, MissingEntriesGiveDefaults) {
    {
        auto cat = Open(0x13);
        // Directory 20011 exists but is empty, and 20013 is not there at all. So number, text and
        // flag miss only their stream, whereas colour and real miss the directory too.
        cat->md(EntryName(20011));
    }
    CfgSet set;
    ItOptionsObserver::Unregister(&set);
    auto cat = Open(0x1);
    // Missing entries do not make the read fail; each item falls back by itself and reports
    // IsDefault.
    EXPECT_TRUE(set.ReadOptions(cat.get()));
    EXPECT_EQ(set.number.value, 17);
    EXPECT_TRUE(set.number.IsDefault());
    EXPECT_STREQ(set.text.GetText(), "default text");
    EXPECT_EQ(set.flag.value, 1);
    EXPECT_EQ(set.colour.value, 0xFF0000ul);
    EXPECT_EQ(set.real.value, 2.5f);
}

TEST_F(CatalogItems, StoredTextsAreBoundedAndCheckedAgainstTheEntry) {
    const std::string longText(300, 'x');
    // A stored text is a short length followed by its bytes. Length and bytes agree here at 300,
    // yet the item keeps no more than 255 characters.
    PutEntry(20011, 20089, [&](writer& out) {
        out << static_cast<short>(300);
        out.writeBytes(longText.data(), longText.size());
    });
    {
        CfgSet set;
        ItOptionsObserver::Unregister(&set);
        auto cat = Open(0x1);
        set.ReadOptions(cat.get());
        EXPECT_EQ(std::string(set.text.GetText()), std::string(255, 'x'));
    }
    struct Case {
        const char* what;
        // A length of -5 is refused outright, and 100 is refused because only 3 bytes follow.
        // Neither is shortened to fit: the item takes its default text.
        short length;
        int bytes;
    } bad[] = {{"negative length", -5, 10}, {"past the entry's end", 100, 3}};
    for (const auto& c : bad) {
        PutEntry(20011, 20089, [&](writer& out) {
            out << c.length;
            const std::string bytes(static_cast<size_t>(c.bytes), 'y');
            out.writeBytes(bytes.data(), bytes.size());
        });
        CfgSet set;
        ItOptionsObserver::Unregister(&set);
        auto cat = Open(0x1);
        set.ReadOptions(cat.get());
        EXPECT_STREQ(set.text.GetText(), "default text") << c.what;
        EXPECT_TRUE(set.text.IsDefault()) << c.what;
        // The other items of the same catalog still read.
        EXPECT_TRUE(ItConfigItem::cfgOpenSuccess) << c.what;
    }
}

TEST_F(CatalogItems, ACatalogInErrorStopsReadingUntilAContainerEndsWithACatalog) {
    {
        CfgSet set;
        ItOptionsObserver::Unregister(&set);
        set.ReadOptions(nullptr);
        // 555 differs from the default 17, so the checks below can tell a real read from a
        // fallback.
        set.number = 555;
        auto cat = Open(0x13);
        set.WriteOptions(cat.get());
    }
    std::string junk = home.dir().file("junk.cfg");
    std::ofstream(junk) << "this is no compound file at all, just text of some length";
    auto bad = std::make_unique<Catalog>(junk.c_str(), 0x1, EntryName(0));
    CfgSet set;
    ItOptionsObserver::Unregister(&set);
    // The junk file opens as a catalog in error. Reading from it returns false, leaves the default
    // 17 and clears the shared cfgOpenSuccess.
    EXPECT_FALSE(set.ReadOptions(bad.get()));
    EXPECT_EQ(set.number.value, 17);
    EXPECT_FALSE(ItConfigItem::cfgOpenSuccess);

    auto good = Open(0x1);
    // Clearing kRead allows the set to be read once more; otherwise the call would be turned away
    // as a second read.
    set.flags &= ~ItOptionContainer::kRead;
    EXPECT_TRUE(set.ReadOptions(good.get()));
    EXPECT_EQ(set.number.value, 17); // reading is off for the kind

    struct Ended : ItOptionContainer {
        // The end marker gets a catalog pointer here, unlike the one in CfgSet. Building it sets
        // cfgOpenSuccess again, even though the pointer is null.
        explicit Ended(Catalog* c) : ItOptionContainer(0), end(c) { ItOptionsObserver::Unregister(this); }
        EndContainer end;
    } ended(nullptr);
    EXPECT_TRUE(ItConfigItem::cfgOpenSuccess);
    set.flags &= ~ItOptionContainer::kRead;
    // The same good catalog now yields the stored 555, which shows that the flag alone had held
    // reading back.
    set.ReadOptions(good.get());
    EXPECT_EQ(set.number.value, 555);
}

TEST_F(CatalogItems, AProjectItemCopiedFromAGlobalOneTakesItsValueAndIsWrittenEverySave) {
    struct PrjSet : ItOptionContainer {
        PrjSet() : ItOptionContainer(1), width(300u, 1u, kDefInt, false, TestModule()) {}
        ItPrj_<int> width;
        EndContainer end;
    } global;
    ItOptionsObserver::Unregister(&global);
    EXPECT_TRUE(global.IsProject());
    EXPECT_FALSE(global.IsConfig());
    global.width = 42;

    // The per-document copy reads from the document's catalog, which lacks it.
    { auto cat = Open(0x13); }
    auto doc = Open(0x13);
    struct DocSet : ItOptionContainer {
        // width is copied from the global item before end receives the catalog, because width is
        // declared first. With nothing stored in the document, the copied 42 remains and the
        // default 17 is not used.
        DocSet(Catalog* c, const ItPrj_<int>& g) : ItOptionContainer(1), width(g, true), end(c) {
            ItOptionsObserver::Unregister(this);
        }
        ItPrj_<int> width;
        EndContainer end;
    } perDoc(doc.get(), global.width);
    EXPECT_EQ(perDoc.width.value, 42);
    EXPECT_TRUE(perDoc.width.IsModified());
    perDoc.WriteOptions(doc.get());
    EXPECT_TRUE(perDoc.width.IsModified()); // written again at the next save
    // The save created the directory for section 300 in a catalog that started empty.
    ASSERT_NE(doc->find(EntryName(300), Entry::Dir), nullptr);
}

} // namespace

}  // namespace catalog_items_test
