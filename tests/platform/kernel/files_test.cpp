// The kernel layer: name mapping, case-insensitive lookup, error codes and
// sharing of open files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "tests/support/own_namespace.h"
#include "tests/support/temp_dir.h"

namespace files_test {

namespace {

using z5test::TempDir;

void Touch(const std::string& hostPath, const std::string& contents = "x") {
    std::ofstream(hostPath, std::ios::binary) << contents;
}

std::string Contents(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned Permissions(const std::string& hostPath) {
    return unsigned(std::filesystem::status(hostPath).permissions()) & 0777;
}

// Sets the process's file mode mask for one test (each test runs alone in its
// process) and puts it back.
struct ScopedUmask {
    explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old); }
    mode_t old;
};

TEST(KernelNames, HostPathMapsSeparatorsAndDrivesAndKeepsTheBytes) {
    EXPECT_EQ(plat::HostPath("/tmp/a\\b.txt"), "/tmp/a/b.txt");
    EXPECT_EQ(plat::HostPath("C:\\tmp\\a.txt"), "/tmp/a.txt");
    plat::SetDriveRoot('d', "/srv/data");
    EXPECT_EQ(plat::HostPath("D:\\lib\\s.lcs"), "/srv/data/lib/s.lcs");
    EXPECT_EQ(plat::HostPath("d:lib"), "/srv/data/lib");
    plat::SetDriveRoot('D', "");
    EXPECT_EQ(plat::HostPath("D:\\x"), "/x");
    // Names are UTF-8 (or any bytes) and reach the file system as they are.
    for (const char* name : {"/t/Лист №5 «Фланец».zdr", "/t/図面.zdr", "/t/caf\xE9.zdr"}) {
        EXPECT_EQ(plat::HostPath(name), name);
        EXPECT_EQ(plat::SystemName(name), name);
    }
}

TEST(KernelNames, CaseInsensitiveFallbackInTheSameFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "Sub");
    Touch(dir.file("Sub/Лист.ZDR"));
    std::string host;
    ASSERT_TRUE(plat::ResolveHostPath(dir.path().string() + "\\sub\\лист.zdr", host));
    EXPECT_EQ(host, dir.file("Sub/Лист.ZDR"));
    // Outside the code page, and bytes that are no UTF-8, match only as written.
    Touch(dir.file("Sub/図面.zdr"));
    Touch(dir.file("Sub/caf\xC9.zdr"));
    EXPECT_TRUE(plat::ResolveHostPath(dir.file("sub/図面.ZDR"), host));
    EXPECT_EQ(host, dir.file("Sub/図面.zdr"));
    EXPECT_FALSE(plat::ResolveHostPath(dir.file("Sub/caf\xE9.zdr"), host));
    EXPECT_TRUE(plat::ResolveHostPath(dir.file("Sub/CAF\xC9.zdr"), host));
    EXPECT_FALSE(plat::ResolveHostPath(plat::SystemName(dir.file("sub/other.zdr")), host));
    // The exact name wins over a case variant.
    Touch(dir.file("Sub/a.txt"));
    Touch(dir.file("Sub/A.txt"));
    ASSERT_TRUE(plat::ResolveHostPath(plat::SystemName(dir.file("Sub/A.txt")), host));
    EXPECT_EQ(host, dir.file("Sub/A.txt"));
}

TEST(KernelNames, FullPathName) {
    std::string full;
    EXPECT_TRUE(plat::GetFullPathName("C:\\a\\.\\b\\..\\c.txt", full));
    EXPECT_EQ(full, "C:\\a\\c.txt");
    EXPECT_TRUE(plat::GetFullPathName("/a//b/../c/", full));
    EXPECT_EQ(full, "/a/c/");
    EXPECT_TRUE(plat::GetFullPathName("\\\\srv\\sh\\x\\..\\y", full));
    EXPECT_EQ(full, "\\\\srv\\sh\\y");
    EXPECT_TRUE(plat::GetFullPathName("/..", full));
    EXPECT_EQ(full, "/");
    std::string cwd;
    ASSERT_TRUE(plat::GetCurrentDirectory(cwd));
    EXPECT_TRUE(plat::GetFullPathName("x\\y.txt", full));
    EXPECT_EQ(full, cwd + "/x/y.txt");
    EXPECT_FALSE(plat::GetFullPathName("", full));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_NAME);
}

TEST(KernelFiles, MissingFileAndMissingFolderDiffer) {
    TempDir dir;
    plat::FileHandle f = plat::CreateFile(dir.file("none.txt"), plat::GENERIC_READ, plat::FILE_SHARE_READ,
                                          plat::OPEN_EXISTING, 0);
    EXPECT_FALSE(f.IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);
    f = plat::CreateFile(dir.file("nodir/none.txt"), plat::GENERIC_READ, plat::FILE_SHARE_READ,
                         plat::OPEN_EXISTING, 0);
    EXPECT_FALSE(f.IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_PATH_NOT_FOUND);
    f = plat::CreateFile(dir.path().string(), plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING,
                         0);
    EXPECT_FALSE(f.IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ACCESS_DENIED);
}

TEST(KernelFiles, DispositionsAndSharing) {
    TempDir dir;
    std::string name = dir.file("s.bin");
    plat::FileHandle w =
        plat::CreateFile(name, plat::GENERIC_READ | plat::GENERIC_WRITE, 0, plat::CREATE_NEW, 0);
    ASSERT_TRUE(w.IsValid());
    size_t done = 0;
    ASSERT_TRUE(w.WriteAt(0, "hello", 5, done));
    // Held exclusively: neither readers nor writers get in.
    plat::FileHandle r =
        plat::CreateFile(name, plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING, 0);
    EXPECT_FALSE(r.IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_SHARING_VIOLATION);
    plat::FileHandle again = plat::CreateFile(name, plat::GENERIC_WRITE, 0, plat::CREATE_NEW, 0);
    EXPECT_FALSE(again.IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_EXISTS);
    w.Close();

    plat::FileHandle r1 =
        plat::CreateFile(name, plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING, 0);
    plat::FileHandle r2 =
        plat::CreateFile(name, plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING, 0);
    ASSERT_TRUE(r1.IsValid());
    ASSERT_TRUE(r2.IsValid());
    char buf[8] = {};
    ASSERT_TRUE(r1.ReadAt(1, buf, 8, done));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(std::string(buf, 4), "ello");
    plat::FileHandle w2 = plat::CreateFile(name, plat::GENERIC_WRITE, 0, plat::OPEN_ALWAYS, 0);
    EXPECT_FALSE(w2.IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_SHARING_VIOLATION);
    r1.Close();
    r2.Close();

    plat::FileHandle t = plat::CreateFile(name, plat::GENERIC_WRITE, 0, plat::CREATE_ALWAYS, 0);
    ASSERT_TRUE(t.IsValid());
    uint64_t size = 99;
    ASSERT_TRUE(t.GetSize(size));
    EXPECT_EQ(size, 0u);
}

TEST(KernelFiles, DeleteOnCloseAndEntryOperations) {
    TempDir dir;
    std::string name = dir.file("tmp.bin");
    {
        plat::FileHandle f = plat::CreateFile(name, plat::GENERIC_READ | plat::GENERIC_WRITE, 0,
                                              plat::CREATE_NEW, plat::FILE_FLAG_DELETE_ON_CLOSE);
        ASSERT_TRUE(f.IsValid());
        EXPECT_NE(plat::GetFileAttributes(name), plat::INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(plat::GetFileAttributes(name), plat::INVALID_FILE_ATTRIBUTES);

    Touch(dir.file("a.txt"), "abc");
    EXPECT_TRUE(plat::CopyFile(dir.file("A.TXT"), dir.file("b.txt"), true));
    EXPECT_FALSE(plat::CopyFile(dir.file("a.txt"), dir.file("b.txt"), true));
    EXPECT_FALSE(plat::MoveFile(dir.file("a.txt"), dir.file("b.txt")));
    EXPECT_TRUE(plat::MoveFile(dir.file("a.txt"), dir.file("c.txt")));
    plat::FindData found;
    ASSERT_TRUE(plat::FindFirstFile(plat::SystemName(dir.path().string()) + "/*.TXT", found));
    EXPECT_EQ(found.name, "b.txt");
    EXPECT_EQ(found.size, 3u);
    EXPECT_TRUE(plat::SetReadOnly(dir.file("b.txt"), true));
    EXPECT_TRUE(plat::GetFileAttributes(dir.file("b.txt")) & plat::FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(plat::SetReadOnly(dir.file("b.txt"), false));
    EXPECT_TRUE(plat::CreateDirectory(dir.file("d")));
    EXPECT_FALSE(plat::CreateDirectory(dir.file("d")));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(plat::DeleteFile(dir.file("d")));
    EXPECT_FALSE(plat::RemoveDirectory(dir.file("c.txt")));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_DIRECTORY);
    EXPECT_TRUE(plat::RemoveDirectory(dir.file("D")));
}

TEST(KernelFiles, PrivateFilesAreNewAndOwnerOnly) {
    TempDir dir;
    ScopedUmask mask(0); // the owner-only permissions do not come from the mask
    std::string name = dir.file("p.tmp");
    {
        plat::FileHandle f = plat::CreatePrivateFile(name);
        ASSERT_TRUE(f.IsValid());
        EXPECT_EQ(Permissions(name), 0600u);
        // Held like a file opened for writing without sharing.
        plat::FileHandle r =
            plat::CreateFile(name, plat::GENERIC_READ, plat::FILE_SHARE_READ, plat::OPEN_EXISTING, 0);
        EXPECT_FALSE(r.IsValid());
        EXPECT_EQ(plat::GetLastError(), plat::ERROR_SHARING_VIOLATION);
    }
    // Taken: by the file, by another letter case of it, by a dangling link.
    std::filesystem::create_symlink(dir.file("nowhere"), dir.file("link.tmp"));
    for (const char* taken : {"p.tmp", "P.TMP", "link.tmp"}) {
        EXPECT_FALSE(plat::CreatePrivateFile(dir.file(taken)).IsValid()) << taken;
        EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_EXISTS) << taken;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    EXPECT_FALSE(plat::CreatePrivateFile(dir.file("no/such.tmp")).IsValid());
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_PATH_NOT_FOUND);

    std::string first = plat::SystemName(dir.file(".a.zdr.XXXXXX"));
    std::string second = first;
    plat::FileHandle u1 = plat::CreateUniqueFile(first);
    plat::FileHandle u2 = plat::CreateUniqueFile(second);
    ASSERT_TRUE(u1.IsValid());
    ASSERT_TRUE(u2.IsValid());
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), plat::SystemName(dir.file(".a.zdr.XXXXXX")).size());
    EXPECT_EQ(first.find("XXXXXX"), std::string::npos);
    EXPECT_EQ(Permissions(plat::HostPath(first)), 0600u);
    for (const char* bad : {"a.tmp", "a.XXXXX", ""}) {
        std::string pattern = bad[0] ? dir.file(bad) : "";
        EXPECT_FALSE(plat::CreateUniqueFile(pattern).IsValid()) << bad;
        EXPECT_EQ(plat::GetLastError(), plat::ERROR_INVALID_NAME) << bad;
    }
}

// A name of exactly `bytes` bytes that ends in ".pdf" where it can: of
// Latin letters, or of Cyrillic ones (two bytes each, a Latin one evening an
// odd length).
std::string NameOfBytes(size_t bytes, bool cyrillic) {
    const std::string end = bytes > 4 ? ".pdf" : "";
    std::string name;
    while (name.size() + end.size() + (cyrillic ? 2 : 1) <= bytes) name += cyrillic ? "ж" : "a";
    while (name.size() + end.size() < bytes) name += "x";
    return name + end;
}

// What a replacement killed between naming its new file and renaming it
// leaves: the file under the hidden name that carries its inode number
// (`pattern` with the number in place of "z5-XXXXXX"), here a new file with
// the contents of `from`.
std::string LinkedLeftover(const std::string& pattern, const std::string& from) {
    const std::string probe = from + ".copy";
    std::filesystem::copy_file(from, probe);
    struct stat st {};
    ::stat(probe.c_str(), &st);
    char number[24];
    std::snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(st.st_ino));
    const std::string name = pattern.substr(0, pattern.size() - 9) + "z5~" + number;
    std::filesystem::rename(probe, name);
    return name;
}

// Names of 1 to 255 bytes and longer, Latin and Cyrillic: a name the folder
// takes is replaced through a new file beside it whose name fits too (cut
// at a character's end), and what a killed replacement left is found again;
// a longer one is told as too long before anything is written.
TEST(KernelFiles, NamesUpToTheLimitAreReplacedThroughNamesThatFit) {
    TempDir dir;
    const size_t limit = plat::NameLimitOf(dir.path().string());
    ASSERT_GE(limit, 255u);
    for (bool cyrillic : {false, true}) {
        for (size_t bytes : {1, 2, 5, 100, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 300, 604}) {
            const std::string name = NameOfBytes(bytes, cyrillic);
            ASSERT_EQ(name.size(), bytes);
            SCOPED_TRACE(std::to_string(bytes) + (cyrillic ? " Cyrillic" : " Latin"));
            const std::string target = dir.file(name);
            if (bytes > limit) {
                EXPECT_EQ(plat::CheckWritableHostFile(target), plat::WriteFault::nameTooLong);
                EXPECT_STREQ(plat::WriteFaultWords(plat::CheckWritableHostFile(target)), "слишком длинное имя");
                continue;
            }
            EXPECT_EQ(plat::CheckWritableHostFile(target), plat::WriteFault::none);
            std::string pattern = plat::ReplacementPattern(target);
            const std::string leaf = pattern.substr(pattern.rfind('/') + 1);
            EXPECT_LE(leaf.size(), limit);
            EXPECT_EQ(plat::Utf16ToUtf8(plat::Utf8ToUtf16(leaf)), leaf) << "a character cut in two";
            // A replacement killed after naming its new file: found and
            // removed. A file of the pattern that holds something is a
            // user's: kept.
            std::string made = pattern;
            ASSERT_TRUE(plat::CreateUniqueFile(made).IsValid());
            Touch(made, "mine");
            const std::string stale = LinkedLeftover(pattern, made);
            plat::RemoveStaleReplacements(target);
            EXPECT_FALSE(std::filesystem::exists(stale));
            EXPECT_TRUE(std::filesystem::exists(made));
            std::filesystem::remove(made);
            // Written and put in place, twice (the second over the first).
            for (const char* contents : {"first", "second"}) {
                std::string temp = pattern;
                plat::FileHandle file = plat::CreateUniqueFile(temp);
                ASSERT_TRUE(file.IsValid()) << plat::GetLastError();
                size_t done = 0;
                ASSERT_TRUE(file.WriteAt(0, contents, std::strlen(contents), done));
                file.Close();
                ASSERT_TRUE(plat::ReplaceFile(target, temp));
                EXPECT_EQ(Contents(target), contents);
            }
            std::filesystem::remove(target);
            EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
        }
    }
}

// Runs the check in a child process that may not pass over permissions
// (the superuser gives up that right there); whether it held.
bool HoldsWithoutOverride(const std::function<bool()>& check) {
    const pid_t pid = fork();
    if (pid == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) == 0) {
            const uint32_t rights = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
            data[0].effective &= ~rights;
            data[0].permitted &= ~rights;
            data[0].inheritable &= ~rights;
            syscall(SYS_capset, &header, data);
        }
        _exit(check() ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Why a file cannot be written: a writable file in a folder that cannot be
// written is the folder's fault (it is replaced through a new file there),
// a device is written to directly.
TEST(KernelFiles, AWritableFileInAFolderThatCannotBeWrittenIsTheFoldersFault) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("locked"));
    Touch(dir.file("locked/a.pdf"), "earlier");
    ::chmod(dir.file("locked").c_str(), 0555);
    const std::string file = dir.file("locked/a.pdf"), fresh = dir.file("locked/b.pdf");
    EXPECT_TRUE(HoldsWithoutOverride([&] {
        return ::access(file.c_str(), W_OK) == 0 &&
               plat::CheckWritableHostFile(file) == plat::WriteFault::noFolderAccess &&
               plat::CheckWritableHostFile(fresh) == plat::WriteFault::noFolderAccess;
    }));
    ::chmod(dir.file("locked").c_str(), 0755);
    EXPECT_EQ(plat::CheckWritableHostFile(file), plat::WriteFault::none);
    EXPECT_EQ(plat::CheckWritableHostFile("/dev/null"), plat::WriteFault::none);
    EXPECT_EQ(plat::CheckWritableHostFile(dir.file("none/a.pdf")), plat::WriteFault::noFolder);
    EXPECT_EQ(plat::CheckWritableHostFile(dir.file("locked")), plat::WriteFault::folder);
    EXPECT_EQ(plat::WriteFaultOfError(plat::ERROR_DISK_FULL), plat::WriteFault::noSpace);
    EXPECT_STREQ(plat::WriteFaultWords(plat::WriteFault::noFolderAccess), "нет прав на запись в папку");
}

// The exit status of `check` run in a child process: 0 when it held, 1 when
// not, kUntestable when the child could not set up what it checks.
constexpr int kUntestable = 77;
int InChild(const std::function<int()>& check) {
    const pid_t pid = fork();
    if (pid == 0) _exit(check());
    int status = -1;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The errno value behind a code comes back from it: the usual ones of files
// by their codes, any other carried by an application-defined code.
TEST(KernelFiles, AnErrnoValueComesBackFromItsCode) {
    for (int err : {EIO, ENOSPC, EROFS, EACCES, ENAMETOOLONG, ENOLCK, ENOSYS, EOPNOTSUPP, EINTR}) {
        EXPECT_EQ(plat::ErrnoOfError(plat::ErrorFromErrno(err)), err) << std::strerror(err);
    }
    EXPECT_EQ(plat::ErrorFromErrno(EDQUOT), plat::ERROR_DISK_FULL);
    EXPECT_EQ(plat::ErrorFromErrno(EINVAL), plat::ERROR_INVALID_PARAMETER);
    EXPECT_EQ(plat::ErrnoOfError(plat::ERROR_SHARING_VIOLATION), 0);
}

// A file system mounted read-only is told as such, whatever the permissions
// say, for a file there and a new one; a replacement of it is refused so.
// The end of `check` run in a child process, on a disk of 64 KiB of its own
// (a tmpfs in a user and mount namespace of the child's own) whose folder it
// is handed; kUntestable where no such disk can be made.
int OnSmallDisk(const TempDir& dir, const std::function<bool(const std::string& disk)>& check) {
    const std::string disk = dir.file("disk");
    std::filesystem::create_directory(disk);
    return InChild([&] {
        if (!z5test::EnterOwnNamespace() || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            return kUntestable;
        return check(disk) ? 0 : 1;
    });
}

TEST(KernelFiles, AReadOnlyFileSystemIsToldAsSuch) {
    TempDir dir;
    const int status = OnSmallDisk(dir, [&](const std::string& disk) {
        Touch(disk + "/a.pdf", "old");
        if (::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) _exit(kUntestable);
        plat::FileReplacement replacement(disk + "/a.pdf");
        return plat::CheckWritableHostFile(disk + "/a.pdf") == plat::WriteFault::readOnly &&
               plat::CheckWritableHostFile(disk + "/b.pdf") == plat::WriteFault::readOnly &&
               plat::OnReadOnlyFileSystem(disk + "/none/c.pdf") && !plat::OnReadOnlyFileSystem(dir.path()) &&
               !replacement.Ready() && replacement.Why() == "the file system is read-only" &&
               plat::GetLastError() == plat::ERROR_WRITE_PROTECT && Contents(disk + "/a.pdf") == "old";
    });
    if (status == kUntestable) GTEST_SKIP() << "no user namespace here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(plat::WriteFaultOfError(plat::ERROR_WRITE_PROTECT), plat::WriteFault::readOnly);
    EXPECT_STREQ(plat::WriteFaultWords(plat::WriteFault::readOnly), "файловая система только для чтения");
}

// A write refused as not permitted (or as denied) on a disk with no free
// block is told as the full disk it is, as FAT through FUSE answers a full
// disk; with room left it stays a want of permission.
TEST(KernelFiles, ARefusalOnADiskWithNoFreeBlockIsToldAsAFullDisk) {
    TempDir dir;
    const int status = OnSmallDisk(dir, [&](const std::string& disk) {
        const std::string file = disk + "/a.pdf";
        Touch(file, "old");
        bool told = plat::WriteErrorText(EPERM, file) == "no permission to write it" &&
                    plat::WriteFaultOfTarget(file, plat::ERROR_ACCESS_DENIED) == plat::WriteFault::noFolderAccess;
        {
            std::ofstream filler(disk + "/filler", std::ios::binary);
            const std::string block(4096, '\0');
            while (!plat::FolderIsFull(disk) && filler.write(block.data(), block.size())) filler.flush();
        }
        told = told && plat::FolderIsFull(disk);
        for (const int err : {EPERM, EACCES})
            told = told && plat::WriteErrorText(err, file).starts_with("the disk is full") &&
                   plat::WriteFailureText(file, plat::ErrorFromErrno(err)).starts_with("the disk is full");
        return told && plat::WriteFaultOfTarget(file, plat::ERROR_ACCESS_DENIED) == plat::WriteFault::noSpace &&
               plat::WriteFailureWords(file, plat::ERROR_ACCESS_DENIED) == "нет места на диске";
    });
    if (status == kUntestable) GTEST_SKIP() << "no user namespace here";
    EXPECT_EQ(status, 0);
}

// Another user's file in a folder with the sticky bit (as /tmp has) cannot be
// replaced by a user who owns neither: told before anything is written; a
// new file beside it can be made. Run where the test may become another user.
TEST(KernelFiles, AnotherUsersFileInAStickyFolderIsToldAsSuch) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs to become another user";
    TempDir dir;
    const std::string folder = dir.file("shared"), file = folder + "/a.pdf";
    std::filesystem::create_directory(folder);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(folder.c_str(), 01777);
    Touch(file, "root's");
    ::chmod(file.c_str(), 0666);
    const int status = InChild([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0)
            return kUntestable;
        plat::FileReplacement replacement(file);
        const bool told = plat::CheckWritableHostFile(file) == plat::WriteFault::othersFile &&
                          plat::CheckWritableHostFile(folder + "/b.pdf") == plat::WriteFault::none &&
                          !replacement.Ready() &&
                          replacement.Why() == plat::WriteFaultText(plat::WriteFault::othersFile);
        return told ? 0 : 1;
    });
    if (status == kUntestable) GTEST_SKIP() << "the folder is out of reach of another user";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Contents(file), "root's");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    // Its owner, and the one who may act for every owner, replace it.
    EXPECT_EQ(plat::CheckWritableHostFile(file), plat::WriteFault::none);
}

TEST(KernelFiles, ReplaceFileTakesThePlaceAndPermissionsOfTheOld) {
    TempDir dir;
    ScopedUmask mask(027);
    std::string doc = dir.file("doc.zdr"), temp = dir.file(".doc.zdr.new");
    Touch(doc, "old");
    std::filesystem::permissions(doc, std::filesystem::perms(0604));
    Touch(temp, "new");
    ASSERT_TRUE(plat::ReplaceFile(doc, temp));
    EXPECT_EQ(Contents(doc), "new");
    EXPECT_EQ(Permissions(doc), 0604u);
    EXPECT_FALSE(std::filesystem::exists(temp));

    // No old file: the permissions of a file created now.
    Touch(temp, "fresh");
    std::filesystem::permissions(temp, std::filesystem::perms(0600));
    ASSERT_TRUE(plat::ReplaceFile(dir.file("fresh.zdr"), temp));
    EXPECT_EQ(Contents(dir.file("fresh.zdr")), "fresh");
    EXPECT_EQ(Permissions(dir.file("fresh.zdr")), 0640u);

    // A missing replacement leaves the old file as it was.
    EXPECT_FALSE(plat::ReplaceFile(doc, temp));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Contents(doc), "new");

    // Through a link: the link itself is replaced, unless the final name is
    // the one replaced.
    std::filesystem::create_symlink(doc, dir.file("link.zdr"));
    std::string finalName;
    ASSERT_TRUE(plat::GetFinalPathName(dir.file("LINK.zdr"), finalName));
    EXPECT_EQ(plat::HostPath(finalName), std::filesystem::canonical(doc).string());
    Touch(temp, "through");
    ASSERT_TRUE(plat::ReplaceFile(finalName, temp));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.zdr")));
    EXPECT_EQ(Contents(dir.file("link.zdr")), "through");
    Touch(temp, "over");
    ASSERT_TRUE(plat::ReplaceFile(dir.file("link.zdr"), temp));
    EXPECT_FALSE(std::filesystem::is_symlink(dir.file("link.zdr")));
    EXPECT_EQ(Contents(doc), "through");
    EXPECT_FALSE(plat::GetFinalPathName(dir.file("missing"), finalName));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);

    EXPECT_TRUE(plat::FlushFolder(dir.path().string()));
    EXPECT_FALSE(plat::FlushFolder(dir.file("none")));
    EXPECT_EQ(plat::GetLastError(), plat::ERROR_FILE_NOT_FOUND);
}

TEST(KernelNetwork, UniversalNamesAndFamily) {
    EXPECT_TRUE(plat::IsWindowsNT());
    std::string unc;
    EXPECT_EQ(plat::GetUniversalName("N:\\a\\b.zdr", unc), plat::ERROR_NOT_CONNECTED);
    plat::SetNetworkDrive('n', "\\\\srv\\share");
    EXPECT_EQ(plat::GetUniversalName("n:\\a\\b.zdr", unc), plat::ERROR_SUCCESS);
    EXPECT_EQ(unc, "\\\\srv\\share\\a\\b.zdr");
    ASSERT_EQ(plat::ConnectedNetworkDrives().size(), 1u);
    EXPECT_EQ(plat::ConnectedNetworkDrives()[0].letter, 'N');
    plat::SetNetworkDrive('N', "");
    EXPECT_TRUE(plat::ConnectedNetworkDrives().empty());
}

} // namespace

}  // namespace files_test
