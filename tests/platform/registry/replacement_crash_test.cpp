// A file replaced as the tools replace theirs (plat::ReplaceFileWith: a writer
// fills the new file by its name) under the fault layer: every failing call,
// the writer's own or the replacement's, leaves the old file byte for byte
// with no new file beside it and a reason, or the new file whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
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

// The target is of another owner where the test may give files away, so
// that the new file's owner is given too; a file the user keeps beside it
// never changes.
TEST(FileReplacementFaults, EveryFailingOrKilledCallLeavesTheOldFileOrTheNewOneWhole) {
    z5test::TempDir dir;
    const std::string target = dir.file("library.bin"), kept = dir.file(".library.bin.before");
    std::ofstream(kept) << "the user's";
    const std::string before(5000, 'o'), after(20000, 'n');
    const auto reset = [&] {
        std::ofstream(target, std::ios::binary | std::ios::trunc) << before;
        ::chmod(target.c_str(), 0640);
        if (::geteuid() == 0) ::chown(target.c_str(), 65534, 65534);
    };
    // A tool's writer fills the new file by its name, the printer's appends
    // to the new file held open.
    const std::function<bool(std::string*, bool*)> writers[] = {
        [&](std::string* why, bool* durable) {
            return plat::ReplaceFileWith(
                target, [&](const std::string& name) { return WriteByName(name, after); }, why, durable);
        },
        // A library's writer through a stream that keeps no reason of its
        // own, whose write goes through memory.
        [&](std::string* why, bool* durable) {
            return plat::ReplaceFileWith(
                target,
                [&](const std::string& name) {
                    return plat::WriteKeepingReason(name, [&](const std::string& memory) {
                        std::ofstream out(memory, std::ios::binary | std::ios::trunc);
                        out << after;
                        out.close();
                        return bool(out);
                    });
                },
                why, durable);
        },
        [&](std::string* why, bool* durable) {
            plat::FileReplacement replacement(target, true);
            for (size_t at = 0; at < after.size(); at += 4096)
                replacement.Write(after.data() + at, std::min<size_t>(4096, after.size() - at));
            const bool replaced = replacement.Commit();
            if (why) *why = replacement.Why();
            if (durable) *durable = replacement.Durable();
            return replaced;
        },
    };
    // The new file made without a name, and by name where the file system
    // cannot make one without.
    for (const bool unnamed : {true, false})
        for (const auto& replace : writers) {
            SCOPED_TRACE(unnamed ? "without a name" : "by name");
            faults::RefuseUnnamedFiles(!unnamed);
            reset();
            const auto trace = faults::Trace(faults::kAll, [&] { replace(nullptr, nullptr); });
            const long calls = long(trace.size());
            ASSERT_GT(calls, 6);
            for (faults::Op op : {faults::kChmod, faults::kRename, faults::kSync})
                EXPECT_GT(faults::PositionOf(trace, op), 0) << op;
            if (unnamed) {
                EXPECT_GT(faults::PositionOf(trace, faults::kLink), 0);
            }
            if (::geteuid() == 0) {
                EXPECT_GT(faults::PositionOf(trace, faults::kChown), 0);
            }
            const auto whole = [&](const std::string& now, long n) {
                EXPECT_TRUE(now == after || now == before) << "call " << n << ": " << now.size() << " bytes";
                struct stat st {};
                ::stat(target.c_str(), &st);
                EXPECT_EQ(st.st_mode & 07777, 0640u) << "call " << n;
                if (::geteuid() == 0) {
                    EXPECT_EQ(st.st_uid, 65534u) << "call " << n;
                }
                EXPECT_EQ(Contents(kept), "the user's") << "call " << n;
            };
            for (long n = 1; n <= calls; ++n) {
                // A call that a signal breaks off (EINTR) is made again.
                for (int error : {ENOSPC, EIO, EDQUOT, EROFS, EINTR}) {
                    reset();
                    std::string why;
                    bool durable = true, replaced;
                    {
                        faults::Armed armed(faults::kAll, n, faults::Action::Fail, error);
                        replaced = replace(&why, &durable);
                    }
                    const std::string now = Contents(target);
                    whole(now, n);
                    EXPECT_EQ(now == after, replaced) << "call " << n;
                    if (error == EINTR) {
                        EXPECT_TRUE(replaced) << "call " << n << ": " << why;
                    }
                    if (!replaced) {
                        // The reason is the error that stopped it.
                        EXPECT_EQ(why, plat::WriteErrorText(error)) << "call " << n;
                    }
                    EXPECT_EQ(Entries(dir.path()), 2u) << "call " << n; // no new file left behind
                }
                reset();
                const faults::ChildEnd end = faults::RunChild([&] {
                    faults::Arm(faults::kAll, n, faults::Action::Kill);
                    return replace(nullptr, nullptr);
                });
                ASSERT_TRUE(end.killed) << "call " << n;
                whole(Contents(target), n);
                // What the killed one left goes with the next replacement.
                ASSERT_TRUE(replace(nullptr, nullptr));
                EXPECT_EQ(Entries(dir.path()), 2u) << "after the kill at call " << n;
            }
        }
    faults::RefuseUnnamedFiles(false);
}

// A file system that cannot hold a mode or an owner (FAT answers EPERM to
// any mode but the one its mount gives every file, file systems in user
// space ENOSYS or EOPNOTSUPP), or that has no hard links: the file is saved
// whole all the same, with what the file system gives it, new or replaced.
TEST(FileReplacementFaults, AFileSystemThatCannotHoldModesOwnersOrLinksTakesTheFileAllTheSame) {
    z5test::TempDir dir;
    const std::string target = dir.file("library.bin"), kept = dir.file(".library.bin.before");
    const std::string after(20000, 'n');
    struct Refusal {
        unsigned ops;
        int error;
    };
    const Refusal refusals[] = {
        {faults::kChmod, EPERM},
        {faults::kChmod, ENOSYS},
        {faults::kChmod, EOPNOTSUPP},
        {faults::kChown, EPERM},
        {faults::kChown | faults::kChmod, ENOSYS},
        {faults::kChown | faults::kChmod, EOPNOTSUPP},
        {faults::kLink, EPERM},
        {faults::kLink, EOPNOTSUPP},
        {faults::kLink | faults::kChmod | faults::kChown, EPERM},
    };
    const std::function<bool(std::string*)> writers[] = {
        [&](std::string* why) {
            return plat::ReplaceFileWith(target, [&](const std::string& name) { return WriteByName(name, after); },
                                         why);
        },
        [&](std::string* why) {
            plat::FileReplacement replacement(target, true);
            replacement.Write(after.data(), after.size());
            const bool replaced = replacement.Commit();
            *why = replacement.Why();
            return replaced;
        },
    };
    for (const Refusal& refusal : refusals)
        for (const bool unnamed : {true, false})
            for (const bool existing : {true, false})
                for (std::size_t w = 0; w < std::size(writers); ++w) {
                    SCOPED_TRACE(::testing::Message() << "ops " << refusal.ops << ", errno " << refusal.error
                                                      << (unnamed ? ", without a name" : ", by name")
                                                      << (existing ? ", replacing" : ", new") << ", writer " << w);
                    fs::remove(target);
                    std::ofstream(kept) << "the user's";
                    if (existing) {
                        std::ofstream(target) << "old";
                        ::chmod(target.c_str(), 0640);
                    }
                    faults::RefuseUnnamedFiles(!unnamed);
                    std::string why;
                    bool replaced;
                    {
                        faults::Refusing refusing(refusal.ops, refusal.error);
                        replaced = writers[w](&why);
                    }
                    faults::RefuseUnnamedFiles(false);
                    EXPECT_TRUE(replaced) << why;
                    EXPECT_EQ(Contents(target), after);
                    EXPECT_EQ(Contents(kept), "the user's");
                    EXPECT_EQ(Entries(dir.path()), 2u); // nothing left beside it
                    struct stat st {};
                    ::stat(target.c_str(), &st);
                    // The old file's mode where the file system holds one.
                    if (existing && !(refusal.ops & faults::kChmod)) {
                        EXPECT_EQ(st.st_mode & 07777, 0640u);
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
