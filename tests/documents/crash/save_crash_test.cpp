// Document saves under the fault layer: every failing or killed system call
// of a save leaves the old document or the new one, the answer says which, and
// what a killed save leaves behind goes with the next save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "docs_fixture.h"
#include "documents/doc_catalog.h"
#include "documents/doc_info_dialog.h"
#include "documents/doc_reader.h"
#include "documents/doc_writer.h"
#include "platform/registry/config_dir.h"
#include "tests/support/fault_layer.h"
#include "tests/support/temp_dir.h"
#include "tools/cli.h"

namespace save_crash_test {

namespace {

namespace fs = std::filesystem;
using doctest::FileBytes;
using doctest::TestDoc;
using doctest::WriteDoc;

// The body of the document the file holds, or a mark that it does not read.
std::string Body(const std::string& path) {
    doctest::TestReader reader(path.c_str(), sdtSheet, false);
    std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
    return read ? static_cast<TestDoc*>(read.get())->body : "<unreadable>";
}

std::size_t FilesIn(const fs::path& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class SaveCrash : public ::testing::Test {
protected:
    z5test::TempDir dir;
    std::string path = dir.file("a.zdr");
    TestDoc doc;

    void SetUp() override {
        // Large enough that the file layer writes it in more than one piece.
        doc.padding = 200000;
        Restore();
    }
    // The old document in place; the next save writes the new one.
    void Restore() {
        faults::Disarm();
        doc.body = "before";
        ASSERT_TRUE(WriteDoc(doc, path));
        ASSERT_EQ(Body(path), "before");
        doc.body = "after!";
    }
};

// A save as the sample maker makes it: a failure told in its words, while
// the writer is still there.
bool SaveTelling(TestDoc& doc, const std::string& path, std::string& why) {
    ZorvenDocWriter writer(doc, path.c_str(), false, false);
    if (writer.Write(false, true)) return true;
    why = toolcli::WriteFailure(path);
    return false;
}

TEST_F(SaveCrash, EveryFailingCallIsReportedTruthfully) {
    const long calls = faults::CountCalls(faults::kAll, [&] { WriteDoc(doc, path); });
    ASSERT_GT(calls, 5);
    for (int error : {EIO, ENOSPC, EDQUOT, EROFS}) {
        for (long n = 1; n <= calls; ++n) {
            Restore();
            const auto old = FileBytes(path);
            bool saved;
            std::string why;
            {
                faults::Armed armed(faults::kAll, n, faults::Action::Fail, error);
                saved = SaveTelling(doc, path, why);
            }
            if (saved) {
                EXPECT_EQ(Body(path), "after!") << "call " << n << " of " << calls;
            } else {
                EXPECT_TRUE(FileBytes(path) == old) << "call " << n << " of " << calls;
                // The reason is the error that stopped the save.
                EXPECT_EQ(why, plat::WriteErrorText(error)) << "call " << n << " of " << calls;
            }
            EXPECT_EQ(FilesIn(dir.path()), 1u) << "call " << n; // no new file left behind
        }
    }
}

// A file system that cannot hold a mode or an owner, or has no hard links:
// the document is saved, new or replacing the old one.
TEST_F(SaveCrash, AFileSystemThatCannotHoldModesOrLinksTakesTheDocument) {
    for (int error : {EPERM, ENOSYS, EOPNOTSUPP})
        for (unsigned ops : {unsigned(faults::kChmod | faults::kChown), unsigned(faults::kLink)})
            for (const bool existing : {true, false}) {
                Restore();
                if (!existing) fs::remove(path);
                bool saved;
                std::string why;
                {
                    faults::Refusing refusing(ops, error);
                    saved = SaveTelling(doc, path, why);
                }
                EXPECT_TRUE(saved) << "errno " << error << ", ops " << ops << ": " << why;
                EXPECT_EQ(Body(path), "after!") << "errno " << error << ", ops " << ops;
                EXPECT_EQ(FilesIn(dir.path()), 1u) << "errno " << error << ", ops " << ops;
            }
}

// A file system that drops every rewrite in place (FAT through FUSE drops
// one in a file of one cluster): a document smaller than a cluster and a
// large one are saved, new or replacing the old one, and read back.
TEST_F(SaveCrash, AFileSystemThatDropsRewritesTakesTheDocument) {
    for (const std::size_t padding : {std::size_t(0), std::size_t(200000)})
        for (const bool existing : {true, false}) {
            SCOPED_TRACE(std::to_string(padding) + " bytes of padding, " + (existing ? "replacing" : "new"));
            doc.padding = padding;
            Restore();
            if (!existing) fs::remove(path);
            bool saved;
            std::string why;
            {
                faults::DroppingRewrites dropping;
                saved = SaveTelling(doc, path, why);
            }
            EXPECT_TRUE(saved) << why;
            EXPECT_EQ(Body(path), "after!");
            EXPECT_EQ(FilesIn(dir.path()), 1u);
        }
}

TEST_F(SaveCrash, AFailingFolderSyncAfterTheRenameIsASave) {
    // The last durable step is the folder's sync; its open comes first.
    for (unsigned op : {unsigned(faults::kSync), unsigned(faults::kOpen)}) {
        Restore();
        const long n = faults::CountCalls(op, [&] { WriteDoc(doc, path); });
        Restore();
        bool saved;
        {
            faults::Armed armed(op, n, faults::Action::Fail);
            saved = WriteDoc(doc, path);
            EXPECT_TRUE(faults::Fired());
        }
        EXPECT_TRUE(saved) << op;
        EXPECT_EQ(Body(path), "after!") << op;
    }
}

// A specification is saved through a catalog that replaces its file, the list
// of a document's external files through a replacement of its text: a folder
// that cannot be synced after the rename is a save made, as a document's is,
// and the writer tells that it may not survive a crash of the system.
TEST_F(SaveCrash, AFailingFolderSyncAfterTheRenameOfASpecificationOrAListIsASaveNotDurable) {
    const std::string spec = dir.file("s.zsp");
    const auto saveSpec = [&](const char* body, bool* durable) {
        ZorvenWCatalog c(spec.c_str(), sdtSpecification, false);
        writer* w = DocCreateWrite(c, "body");
        if (!w) return false;
        *w << body;
        c.closeEntry();
        const bool saved = c.Commit();
        *durable = c.Durable();
        return saved;
    };
    const std::string list = dir.file("s_zsp.txt");
    ZorDocExternalFiles files;
    AddFileNameWithCheck(files, zdeLayouts, "/lib/a.lyt");
    const auto saveList = [&](bool* durable) {
        const bool saved = WriteExternalFilesList(list.c_str(), files);
        *durable = plat::LastReplacementDurable();
        return saved;
    };
    struct Save {
        const char* what;
        std::string path;
        std::function<bool(bool*)> save;
    };
    const Save saves[] = {{"specification", spec, [&](bool* d) { return saveSpec("after", d); }},
                          {"list", list, saveList}};
    for (const Save& s : saves) {
        // The last durable step is the folder's sync; its open comes first.
        for (unsigned op : {unsigned(faults::kSync), unsigned(faults::kOpen)}) {
            bool durable = false;
            std::ofstream(s.path, std::ios::trunc) << "old";
            ASSERT_TRUE(s.save(&durable)) << s.what;
            EXPECT_TRUE(durable) << s.what;
            std::ofstream(s.path, std::ios::trunc) << "old";
            const long n = faults::CountCalls(op, [&] { s.save(&durable); });
            std::ofstream(s.path, std::ios::trunc) << "old";
            bool saved;
            {
                faults::Armed armed(op, n, faults::Action::Fail);
                saved = s.save(&durable);
                EXPECT_TRUE(faults::Fired()) << s.what;
            }
            EXPECT_TRUE(saved) << s.what << " " << op;
            EXPECT_FALSE(durable) << s.what << " " << op;
            const auto now = FileBytes(s.path);
            EXPECT_GT(now.size(), 3u) << s.what;                     // the new file, not the old
            for (const auto& e : fs::directory_iterator(dir.path())) // no new file left behind
                EXPECT_NE(e.path().filename().string()[0], '.') << s.what;
        }
    }
    EXPECT_TRUE(CatalogReadsBack(spec.c_str(), EntryName(int(sdtSpecification))));
}

// A disk that fails to give the document up, at any open of the check, is
// told as an input/output error, never as a damaged file: the file is whole.
TEST_F(SaveCrash, AnInputOutputErrorOnOpeningIsNoDamage) {
    ASSERT_EQ(CheckDocumentFile(path.c_str()), DocFileFault::none);
    int fired = 0;
    for (long nth = 1; nth <= 4; ++nth) {
        faults::Arm(faults::kOpen, nth, faults::Action::Fail, EIO);
        const DocFileFault fault = CheckDocumentFile(path.c_str());
        const bool failed = faults::Fired();
        faults::Disarm();
        if (!failed) break;
        ++fired;
        EXPECT_EQ(fault, DocFileFault::ioError) << "open " << nth;
        EXPECT_STREQ(DocFileFaultText(fault), "input/output error") << "open " << nth;
    }
    EXPECT_GE(fired, 1);
    EXPECT_EQ(Body(path), "before");
}

TEST_F(SaveCrash, EveryKilledCallLeavesOneOfTheDocumentsAndTheNextSaveCleansUp) {
    const long calls = faults::CountCalls(faults::kAll, [&] { WriteDoc(doc, path); });
    // Not ours to remove: another name, a folder, a link.
    fs::create_directory(dir.file(".a.zdr.FOLDER"));
    fs::create_symlink(path, dir.file(".a.zdr.LINKED"));
    std::ofstream(dir.file(".b.zdr.ABCDEF")) << "another document's";
    const std::size_t others = FilesIn(dir.path()) - 1;
    bool leftSome = false;
    for (long n = 1; n <= calls; ++n) {
        // The save before each run removes what the last killed one left.
        Restore();
        EXPECT_EQ(FilesIn(dir.path()), others + 1) << "after the kill at call " << n - 1;
        faults::ChildEnd end = faults::RunChild([&] {
            faults::Arm(faults::kAll, n, faults::Action::Kill);
            return WriteDoc(doc, path);
        });
        ASSERT_TRUE(end.killed) << "call " << n << " of " << calls;
        const std::string body = Body(path);
        EXPECT_TRUE(body == "before" || body == "after!") << "call " << n << ": " << body;
        leftSome = leftSome || FilesIn(dir.path()) > others + 1;
    }
    EXPECT_TRUE(leftSome);
    ASSERT_TRUE(WriteDoc(doc, path));
    EXPECT_EQ(Body(path), "after!");
    EXPECT_EQ(FilesIn(dir.path()), others + 1);
    EXPECT_TRUE(fs::is_directory(dir.file(".a.zdr.FOLDER")));
    EXPECT_TRUE(fs::is_symlink(dir.file(".a.zdr.LINKED")));
    EXPECT_TRUE(fs::exists(dir.file(".b.zdr.ABCDEF")));
}

} // namespace

}  // namespace save_crash_test
