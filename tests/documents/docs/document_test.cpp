// The document base class and the provider's relation records.
#include "documents/document.h"
#include "documents/open_save_provider.h"

#include <gtest/gtest.h>

#include "docs_fixture.h"
#include "documents/doc_info.h"
#include "documents/provider_relations.h"
#include "storage/catalog.h"
#include "storage/membuf.h"

namespace document_test {

namespace {

using doctest::EntryBytes;
using doctest::FakeProvider;
using doctest::TestDoc;

// The image is declared before the catalog because the catalog is built on it and must be
// destroyed first.
struct MemCatalog {
    membuf image;
    Catalog cat{image, iobuf::kModeRead | iobuf::kModeWrite, 1};
};

// Counts deletions in a variable of the test, which must outlive the container.
class CountingContainer : public AbstractDocAttrContainer {
public:
    explicit CountingContainer(int& deleted) : deleted_(deleted) {}
    ~CountingContainer() override { ++deleted_; }

private:
    int& deleted_;
};

TEST(Document, ConstructionAndOwnership) {
    TestDoc made;
    EXPECT_NE(made.Info(), nullptr);
    EXPECT_EQ(made.docFlags & 0x07, 0x04);
    EXPECT_EQ(made.GetDocumentType2(), 7);
    EXPECT_EQ(made.CountPageInDocument(), 1);

    TestDoc bare(0, sdtText);
    EXPECT_EQ(bare.Info(), nullptr);
    bare.ChangeFileName("a.zdw");
    // A null name is ignored and the earlier name stays.
    bare.ChangeFileName(static_cast<const char*>(nullptr));
    EXPECT_EQ(bare.FileName(), "a.zdw");

    int deleted = 0;
    bare.SetDocAttrContainer(new CountingContainer(deleted));
    // The document owns its container: setting the second deletes the first, and setting null
    // deletes the second, so the count goes 1, then 2.
    bare.SetDocAttrContainer(new CountingContainer(deleted));
    EXPECT_EQ(deleted, 1);
    bare.SetDocAttrContainer(nullptr);
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(bare.DocAttrContainer(), nullptr);

    ZorDocExternalFiles files;
    // The qualified call goes past TestDoc's override, so only names given by the base class would
    // be counted.
    bare.ZorvenDocument::GetExternalFilesNames(files);
    EXPECT_EQ(files.Count(), 0u);
}

TEST(Document, ReadNeedsTheInformation) {
    MemCatalog m;
    TestDoc doc(0, sdtSheet);
    EXPECT_FALSE(doc.Read(m.cat)); // no "_ZD_I"
    m.cat.md("_ZD_I");
    EXPECT_FALSE(doc.Read(m.cat)); // no "_DI_D"

    MemCatalog good;
    TestDoc source;
    ASSERT_TRUE(source.Write(good.cat, false));
    // Built with the 0 constructor, the target has no information block, so the one found after
    // Read must have been made by reading.
    TestDoc target(0, sdtSheet);
    ASSERT_EQ(target.Info(), nullptr);
    EXPECT_TRUE(target.Read(good.cat));
    ASSERT_NE(target.Info(), nullptr);
    EXPECT_EQ(target.Info()->created, source.Info()->created);
}

TEST(Document, WriteWithoutInformationMakesIt) {
    MemCatalog m;
    TestDoc doc(0, sdtSheet);
    ASSERT_TRUE(doc.Write(m.cat, false));
    ASSERT_NE(doc.Info(), nullptr);
    EXPECT_NE(m.cat.find("_ZD_I", Entry::Dir), nullptr);
}

TEST(Document, WithoutAProviderNoRelationDirectoryAndNoQuestions) {
    // The test depends on no provider being installed, which holds only if earlier fakes have put
    // back what they replaced.
    ASSERT_FALSE(IsProviderEnabled());
    MemCatalog m;
    TestDoc doc;
    doc.ChangeFileName("/x/a.zdr");
    doc.externals = {"/x/a.lcs"};
    ASSERT_TRUE(doc.Write(m.cat, false));
    EXPECT_EQ(m.cat.find(kProviderRelationDir, Entry::Dir), nullptr);

    // A provider that does not manage the file: still no directory.
    FakeProvider provider;
    provider.provides = "nothing-matches";
    MemCatalog n;
    ASSERT_TRUE(doc.Write(n.cat, false));
    EXPECT_EQ(n.cat.find(kProviderRelationDir, Entry::Dir), nullptr);
    // Comparing the whole list shows that a refusal for the document's own name ends the matter:
    // the external file is not asked about.
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"IsProvided /x/a.zdr"}));
    // Reading a catalog without directory 113 asks nothing.
    provider.calls.clear();
    TestDoc back(0, sdtSheet);
    EXPECT_TRUE(back.Read(n.cat));
    EXPECT_TRUE(provider.calls.empty());
}

TEST(Document, DestructionReportsANamedDocumentOnly) {
    FakeProvider provider;
    { TestDoc unnamed; }
    EXPECT_TRUE(provider.calls.empty());
    {
        // The document must end inside this block, while the provider is still installed, because
        // the call comes from its destruction.
        TestDoc named;
        named.ChangeFileName("/x/a.zdr");
    }
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"JustClose /x/a.zdr"}));
}

TEST(ProviderRelations, EntriesHoldTheIdAndThePairs) {
    FakeProvider provider;
    MemCatalog m;
    TestDoc doc;
    doc.ChangeFileName("/x/main.zdr");
    doc.externals = {"a.lcs"};
    // This text is in both "a.lcs" and "/x/a.lcs.zdr", so one setting covers the external file and
    // the document itself.
    provider.provides = "a.lcs";
    // The document's own file must be provided for directory 113 to be made.
    doc.ChangeFileName("/x/a.lcs.zdr");
    ASSERT_TRUE(doc.Write(m.cat, false));
    std::vector<unsigned char> list = EntryBytes(m.cat, {kProviderRelationDir, kRelationListEntry});
    // After the first byte comes the pair count in four bytes, low byte first (1), then each
    // string behind a two-byte length: 5 and "a.lcs", 1 and "R", the value the fake returned.
    EXPECT_EQ(list, (std::vector<unsigned char>{0x01, 0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 'a', '.', 'l', 'c',
                                                's', 0x01, 0x00, 'R'}));
    std::vector<unsigned char> id = EntryBytes(m.cat, {kProviderRelationDir, kProviderIdEntry});
    // Skips the two-byte length in front of the text.
    std::string stored(id.begin() + 2, id.end());
    EXPECT_EQ(stored, "Fake.Provider");
    EXPECT_EQ(provider.Count("SaveRelation /x/a.lcs.zdr a.lcs"), 1);
    // The id is asked for last, after the relations have been saved.
    EXPECT_EQ(provider.calls.back(), "GetProviderID");

    // Reading hands every pair back, then the closing call.
    provider.calls.clear();
    TestDoc back(0, sdtSheet);
    ASSERT_TRUE(back.Read(m.cat));
    // The main name is empty because the document being read was never given a file name. The
    // closing call has three empty strings.
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"IsRelationSupport", "IsProviderID Fake.Provider",
                                                        "OpenRelation |a.lcs|R", "OpenRelation ||"}));
    // Another provider's records are not passed on.
    provider.calls.clear();
    provider.id = "Other";
    ASSERT_TRUE(back.Read(m.cat));
    EXPECT_EQ(provider.Count("OpenRelation"), 0);
    // Nor is anything read when relations are not supported.
    provider.calls.clear();
    provider.relations = false;
    ASSERT_TRUE(back.Read(m.cat));
    EXPECT_EQ(provider.calls, (std::vector<std::string>{"IsRelationSupport"}));
}

TEST(ProviderRelations, NoProvidedFilesNoEntriesButTheClosingCall) {
    FakeProvider provider;
    MemCatalog m;
    TestDoc doc;
    doc.ChangeFileName("/x/main.zdr");
    doc.externals = {"/lib/a.lcs"};
    // Matches the document but not "/lib/a.lcs", so the directory is made and stays empty.
    provider.provides = "main";
    ASSERT_TRUE(doc.Write(m.cat, false));
    Entry* dir = m.cat.find(kProviderRelationDir, Entry::Dir);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir->asDir()->children().Count(), 0u);
    // The trailing space is the fake's separator followed by an empty external name. This call
    // comes even with no pairs, whereas the provider's id is then not asked for.
    EXPECT_EQ(provider.calls.back(), "SaveRelation /x/main.zdr ");
    EXPECT_EQ(provider.Count("GetProviderID"), 0);
}

TEST(ProviderRelations, ListFormStopsAtTheFirstErrorAndCountsByVersion) {
    DoubleStringList list;
    list.Add(new DoubleString("a", "1"));
    list.Add(new DoubleString("b", "2"));
    for (uint32_t version : {0x05000000u, iobuf::defaultVersion()}) {
        membuf image;
        {
            // The writer ends with this block, before a reader is opened on the same image.
            writer out(image, iobuf::kModeWrite);
            out.setVersion(version);
            WriteRelationList(out, list);
        }
        reader in(image, iobuf::kModeRead);
        in.setVersion(version);
        // Two pairs of two strings, each a two-byte length and one character, make 12 bytes. The
        // head is one byte plus a count of two bytes in the older form or four in the wider, so 15
        // or 17 in all.
        EXPECT_EQ(in.remaining(), (version < kStreamWideVersion ? 3u : 5u) + 2 * 2 * 3);
        DoubleStringList back;
        ReadRelationList(in, back);
        ASSERT_EQ(back.Count(), 2u);
        EXPECT_EQ(back[1]->second, "2");
    }
    // A count of 0xFFFFFFFF with one pair: one pair, a stream error, no
    // reservation for the rest.
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out << uint8_t(1) << 0xFFFFFFFFu << std::string("x") << std::string("y");
    }
    reader in(image, iobuf::kModeRead);
    DoubleStringList back;
    ReadRelationList(in, back);
    // The bad stream state is the only sign that the list is incomplete; the pair read before the
    // end is kept.
    EXPECT_FALSE(in.good());
    ASSERT_EQ(back.Count(), 1u);
    EXPECT_EQ(back[0]->first, "x");
}

} // namespace

}  // namespace document_test
