// A file replaced as the tools replace theirs (plat::ReplaceFileWith: a writer
// fills the new file by its name) under the fault layer: every failing call,
// the writer's own or the replacement's, leaves the old file byte for byte
// with no new file beside it and a reason, or the new file whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/kernel/files.h"
#include "tests/support/fault_layer.h"
#include "tests/support/temp_dir.h"

namespace replacement_crash_test {

namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A writer as a tool's: opens the new file by its name through the file
// layer (which keeps the reason of a failure as the catalogs' files do) and
// writes it in pieces.
bool WriteByName(const std::string& name, const std::string& contents) {
    plat::FileHandle file = plat::CreateFile(name, plat::GENERIC_WRITE, 0, plat::TRUNCATE_EXISTING, 0);
    bool ok = file.IsValid();
    for (size_t at = 0; ok && at < contents.size(); at += 4096) {
        size_t done = 0;
        ok = file.WriteAt(at, contents.data() + at, std::min<size_t>(4096, contents.size() - at), done);
    }
    return file.Close() && ok;
}

std::size_t Entries(const fs::path& dir) {
    return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

TEST(FileReplacementFaults, EveryFailingCallLeavesTheOldFileOrTheNewOneWhole) {
    z5test::TempDir dir;
    const std::string target = dir.file("library.bin");
    const std::string before(5000, 'o'), after(20000, 'n');
    const auto replace = [&](std::string* why, bool* durable) {
        return plat::ReplaceFileWith(
            target, [&](const std::string& name) { return WriteByName(name, after); }, why, durable);
    };
    const long calls = faults::CountCalls(faults::kAll, [&] {
        std::ofstream(target, std::ios::binary | std::ios::trunc) << before;
        replace(nullptr, nullptr);
    });
    ASSERT_GT(calls, 6);
    for (int error : {ENOSPC, EIO}) {
        for (long n = 1; n <= calls; ++n) {
            std::ofstream(target, std::ios::binary | std::ios::trunc) << before;
            std::string why;
            bool durable = true, replaced;
            {
                faults::Armed armed(faults::kAll, n, faults::Action::Fail, error);
                replaced = replace(&why, &durable);
            }
            const std::string now = Contents(target);
            if (replaced) {
                EXPECT_TRUE(now == after) << "call " << n << ": " << now.size() << " bytes";
            } else {
                EXPECT_TRUE(now == before) << "call " << n << ": " << now.size() << " bytes";
                EXPECT_FALSE(why.empty()) << "call " << n;
            }
            EXPECT_EQ(Entries(dir.path()), 1u) << "call " << n; // no new file left behind
        }
    }
}

TEST(FileReplacementFaults, AFullDiskIsToldAsSuchAndAFolderIsRefused) {
    z5test::TempDir dir;
    const std::string target = dir.file("a.out");
    std::ofstream(target) << "old";
    std::string why;
    {
        // The writer's own write fails as a full disk fails it.
        faults::Armed armed(faults::kWrite, 1, faults::Action::Fail, ENOSPC);
        EXPECT_FALSE(plat::ReplaceFileWith(
            target, [](const std::string& name) { return WriteByName(name, "new"); }, &why));
    }
    EXPECT_EQ(why, "the disk is full");
    EXPECT_EQ(Contents(target), "old");
    fs::create_directory(dir.file("folder"));
    bool called = false;
    EXPECT_FALSE(plat::ReplaceFileWith(
        dir.file("folder"), [&](const std::string&) { return called = true; }, &why));
    EXPECT_EQ(why, "is a folder");
    EXPECT_FALSE(called);
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_EQ(Entries(dir.path()), 2u);
}

} // namespace replacement_crash_test
