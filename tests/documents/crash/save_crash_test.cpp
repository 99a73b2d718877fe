// Document saves under the fault layer: every failing or killed system call
// of a save leaves the old document or the new one, the answer says which, and
// what a killed save leaves behind goes with the next save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "docs_fixture.h"
#include "documents/doc_reader.h"
#include "documents/doc_writer.h"
#include "tests/support/fault_layer.h"
#include "tests/support/temp_dir.h"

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

TEST_F(SaveCrash, EveryFailingCallIsReportedTruthfully) {
    const long calls = faults::CountCalls(faults::kAll, [&] { WriteDoc(doc, path); });
    ASSERT_GT(calls, 5);
    for (int error : {EIO, ENOSPC}) {
        for (long n = 1; n <= calls; ++n) {
            Restore();
            const auto old = FileBytes(path);
            bool saved;
            {
                faults::Armed armed(faults::kAll, n, faults::Action::Fail, error);
                saved = WriteDoc(doc, path);
            }
            if (saved)
                EXPECT_EQ(Body(path), "after!") << "call " << n << " of " << calls;
            else
                EXPECT_TRUE(FileBytes(path) == old) << "call " << n << " of " << calls;
            EXPECT_EQ(FilesIn(dir.path()), 1u) << "call " << n; // no new file left behind
        }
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
