// The file and path functions and XFile.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/files.h"
#include "storage/ios.h"
#include "storage/xfile.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"

namespace ios_test {

namespace {

using z5test::TempDir;

// The temporary stream closes at the end of the statement, so the contents are on disk before
// Touch returns. An existing file is overwritten, and a failure to open, as in a folder that does
// not exist, goes unreported, so callers create the folder first.
void Touch(const std::string& path, const std::string& contents = "x") {
    std::ofstream(path, std::ios::binary) << contents;
}

// Binary mode keeps line ends as stored. A file that cannot be opened reads as an empty string,
// the same as an empty file.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Calls a function that copies its result into a buffer; returns {code, text}.
template <class Fn>
std::pair<int, std::string> Result(Fn fn, uint32_t size = 260) {
    // The '#' filling holds no terminator, so the text read back ends where fn ended it. fn has to
    // terminate its text whenever it returns 0.
    std::vector<char> buffer(size + 1, '#');
    int code = fn(buffer.data(), size);
    // The text is taken for code 0 alone. A test that needs what a failing call left in the buffer
    // has to call the function directly.
    return {code, code == 0 ? std::string(buffer.data()) : std::string()};
}

// base is the full path of a file, not of a folder, so its last component takes no part in the
// result. In the Windows cases, C:\a\b\doc.zdr stands for the folder C:\a\b.
struct PathCase {
    const char* base;
    const char* arg;
    const char* expect;
};

// The common folders are dropped, and each folder left in base becomes one step up: from C:\a\b to
// C:\a\c\lib.lcs the common part is C:\a, which leaves ..\c\lib.lcs. With no common root, such as
// another drive or another server, the full path comes back unchanged with code 0. Drive paths are
// matched without regard to case, and the result keeps the separator of its paths.
TEST(IosPaths, RelativeFromFull) {
    const PathCase cases[] = {
        {"C:\\a\\b\\doc.zdr", "C:\\a\\c\\lib.lcs", "..\\c\\lib.lcs"},
        {"C:\\a\\b\\doc.zdr", "D:\\a\\c\\lib.lcs", "D:\\a\\c\\lib.lcs"},
        {"C:\\a\\b\\doc.zdr", "c:\\A\\B\\x.lcs", "x.lcs"},
        {"C:\\a\\b\\doc.zdr", "C:\\a\\b\\s\\t\\x.lcs", "s\\t\\x.lcs"},
        {"C:\\doc.zdr", "C:\\x.lcs", "x.lcs"},
        {"/home/u/a/b/doc.zdr", "/home/u/a/c/lib.lcs", "../c/lib.lcs"},
        {"/home/u/doc.zdr", "/srv/lib.lcs", "../../srv/lib.lcs"},
        {"/home/u/doc.zdr", "C:\\lib.lcs", "C:\\lib.lcs"},
        {"\\\\srv\\sh\\a\\doc.zdr", "\\\\srv\\sh\\b\\x.lcs", "..\\b\\x.lcs"},
        {"\\\\srv\\sh\\a\\doc.zdr", "\\\\other\\sh\\b\\x.lcs", "\\\\other\\sh\\b\\x.lcs"},
    };
    for (const PathCase& c : cases) {
        auto [code, text] =
            Result([&](char* b, uint32_t n) { return IOSRelativePathFromFullPath(c.base, c.arg, b, n); });
        EXPECT_EQ(code, 0) << c.arg;
        EXPECT_EQ(text, c.expect) << c.base << " " << c.arg;
    }
}

TEST(IosPaths, RelativeOfARelativePathIsAnError) {
    // The buffer starts with text in it, so the empty string expected below shows that the failing
    // call cleared it.
    char buffer[64] = "stale";
    EXPECT_EQ(IOSRelativePathFromFullPath("C:\\a\\doc.zdr", "c\\lib.lcs", buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "") << "no stale text left for a result";
    EXPECT_EQ(IOSGetLastError(), 7);
}

// Steps up stop at the root: four of them from C:\a\b still give C:\q.lcs. A leading separator
// starts from the root of base, while an argument with its own drive ignores base but still has
// its ".." resolved, so D:\e\..\f.lcs becomes D:\f.lcs. The share \\srv\sh counts as a root, and
// the result takes the separator style of base.
TEST(IosPaths, FullFromRelative) {
    const PathCase cases[] = {
        {"C:\\a\\b\\doc.zdr", "..\\..\\x\\y.zfr", "C:\\x\\y.zfr"},
        {"C:\\a\\b\\doc.zdr", "\\z\\w.zfr", "C:\\z\\w.zfr"},
        {"C:\\a\\b\\doc.zdr", "..\\c\\lib.lcs", "C:\\a\\c\\lib.lcs"},
        {"C:\\a\\b\\doc.zdr", "lib.lcs", "C:\\a\\b\\lib.lcs"},
        {"C:\\a\\b\\doc.zdr", "..\\..\\..\\..\\q.lcs", "C:\\q.lcs"},
        {"C:\\a\\b\\doc.zdr", "D:\\e\\..\\f.lcs", "D:\\f.lcs"},
        {"/home/u/a/b/doc.zdr", "../c/lib.lcs", "/home/u/a/c/lib.lcs"},
        {"/home/u/a/b/doc.zdr", "..\\c\\lib.lcs", "/home/u/a/c/lib.lcs"},
        {"/home/u/a/doc.zdr", "/z/w.zfr", "/z/w.zfr"},
        {"\\\\srv\\sh\\a\\doc.zdr", "..\\x.lcs", "\\\\srv\\sh\\x.lcs"},
    };
    for (const PathCase& c : cases) {
        auto [code, text] =
            Result([&](char* b, uint32_t n) { return IOSFullPathFromRelativePath(c.base, c.arg, b, n); });
        EXPECT_EQ(code, 0) << c.arg;
        EXPECT_EQ(text, c.expect) << c.base << " " << c.arg;
    }
    // Both ways round for the examples.
    auto relative = Result([](char* b, uint32_t n) {
        return IOSRelativePathFromFullPath("/home/u/a/b/doc.zdr", "/home/u/x/y.zfr", b, n);
    });
    // Result gives an empty text on failure, so going on without this check would resolve an empty
    // path.
    ASSERT_EQ(relative.first, 0);
    std::string rel = relative.second;
    auto back = Result([&](char* b, uint32_t n) {
        return IOSFullPathFromRelativePath("/home/u/a/b/doc.zdr", rel.c_str(), b, n);
    });
    EXPECT_EQ(back.second, "/home/u/x/y.zfr");
}

TEST(IosPaths, ExtractAndBased) {
    // The extractors share one signature, which lets a single table drive them all through a
    // function pointer.
    struct Case {
        int (*fn)(const char*, char*, uint32_t);
        const char* in;
        const char* out;
    };
    // A folder loses its trailing separator except where it is the root, and a bare file name has
    // an empty folder, which is not an error. A share root gains a trailing separator even if the
    // input has none. The pure name drops just the last extension, so b.tar.gz gives b.tar.
    const Case cases[] = {
        {IOSDirExtract, "C:\\a\\b.txt", "C:\\a"},
        {IOSDirExtract, "C:\\b.txt", "C:\\"},
        {IOSDirExtract, "/home/a/b.txt", "/home/a"},
        {IOSDirExtract, "/b.txt", "/"},
        {IOSDirExtract, "b.txt", ""},
        {IOSRootDirExtract, "\\\\srv\\sh\\a\\b.txt", "\\\\srv\\sh\\"},
        {IOSRootDirExtract, "\\\\srv\\sh", "\\\\srv\\sh\\"},
        {IOSRootDirExtract, "C:\\a\\b.txt", "C:\\"},
        {IOSRootDirExtract, "/a/b.txt", "/"},
        {IOSFileExtract, "C:\\a\\b.tar.gz", "b.tar.gz"},
        {IOSFileExtract, "/a/b", "b"},
        {IOSPureFileExtract, "C:\\a\\b.tar.gz", "b.tar"},
        {IOSPureFileExtract, "a/b.c/d", "d"},
    };
    for (const Case& c : cases) {
        auto [code, text] = Result([&](char* b, uint32_t n) { return c.fn(c.in, b, n); });
        EXPECT_EQ(code, 0) << c.in;
        EXPECT_EQ(text, c.out) << c.in;
    }
    // "C:\abc" is six characters and the size has to cover the terminator too, so 6 is too small
    // and 7 is just enough.
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSDirExtract("C:\\abc\\d.txt", b, n); }, 6).first, 2);
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSDirExtract("C:\\abc\\d.txt", b, n); }, 7).first, 0);

    // The extension is looked for in the last component alone, so the dot in the folder a.b does
    // not count, and neither does a dot that begins the name. Passing true returns the text after
    // the dot.
    EXPECT_STREQ(IOSFindFileExtention("a\\b.c\\d.txt", false), ".txt");
    EXPECT_STREQ(IOSFindFileExtention("a/b.txt", true), "txt");
    EXPECT_EQ(IOSFindFileExtention("a.b\\c", false), nullptr);
    EXPECT_EQ(IOSFindFileExtention(".profile", false), nullptr);
    EXPECT_EQ(IOSFindFileExtention("", false), nullptr);

    // The folder prefix is replaced by its name in angle brackets and the separator after it is
    // kept, which lets the reverse call put the folder back by plain substitution.
    auto based = Result(
        [](char* b, uint32_t n) { return IOSFullPathToBased("C:\\lib\\s\\a.lcs", "C:\\lib", "LIB", b, n); });
    EXPECT_EQ(based.second, "<LIB>\\s\\a.lcs");
    auto full = Result([&](char* b, uint32_t n) {
        return IOSBasedPathToFull(based.second.c_str(), "C:\\lib", "LIB", b, n);
    });
    EXPECT_EQ(full.second, "C:\\lib\\s\\a.lcs");
    // C:\library starts with the characters of C:\lib, but the match has to end at a separator.
    // The path then comes back as it was, with code 0, since Result would otherwise give no text.
    EXPECT_EQ(Result([](char* b, uint32_t n) {
                  return IOSFullPathToBased("C:\\library\\a.lcs", "C:\\lib", "LIB", b, n);
              }).second,
              "C:\\library\\a.lcs")
        << "a folder name is matched whole";
    // A separator at the end of the folder makes no difference: it is not doubled or lost in the
    // result.
    EXPECT_EQ(Result([](char* b, uint32_t n) {
                  return IOSFullPathToBased("/opt/lib/a.lcs", "/opt/lib/", "L", b, n);
              }).second,
              "<L>/a.lcs");
    EXPECT_EQ(Result([](char* b, uint32_t n) {
                  return IOSBasedPathToFull("<L>/a.lcs", "/opt/lib", "L", b, n);
              }).second,
              "/opt/lib/a.lcs");
}

TEST(IosFind, PlacesAndPaths) {
    TempDir dir;
    // The Windows folder and the NT setting used below are shared state that outlasts a call, so
    // the end of the test sets both again for the tests that follow.
    plat::SetWindowsDirectory(dir.path().string());
    Touch(dir.file("z5view.ini"));
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSFindFile("a.dll", b, n, "1"); }).first, 6);
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSFindFile("z5view.ini", b, n, "9"); }).first, 6);
    // The search ignores case, but the path returned carries the name as the caller spelled it,
    // not as it is on disk.
    auto found = Result([](char* b, uint32_t n) { return IOSFindFile("Z5VIEW.INI", b, n, "213"); });
    EXPECT_EQ(found.first, 0);
    EXPECT_EQ(found.second, dir.file("Z5VIEW.INI"));
    // The file is there, but its path does not fit in five characters, so the code is 2 and not
    // the 6 of a failed search.
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSFindFile("z5view.ini", b, n, "3"); }, 5).first, 2);

    auto missing = Result([](char* b, uint32_t n) { return IOSFindFile("C:\\x\\missing.txt", b, n, "1"); });
    EXPECT_EQ(missing.first, 28);
    // Called without Result, which would drop the text. A path with a folder of its own is copied
    // to the buffer even when the file is missing, and the code is then 28 rather than 6.
    std::vector<char> buffer(64);
    EXPECT_EQ(IOSFindFile("C:\\x\\missing.txt", buffer.data(), 64, "1"), 28);
    EXPECT_STREQ(buffer.data(), "C:\\x\\missing.txt");
    std::string posix = dir.file("z5view.ini");
    // A full path is checked where it points, so an empty list of places is enough.
    EXPECT_EQ(Result([&](char* b, uint32_t n) { return IOSFindFile(posix.c_str(), b, n, ""); }).first, 0);

    // The PATH search; "5" is the Windows folder's SYSTEM on the NT family
    // and the PATH search on the other.
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSFindFile("sh", b, n, "6"); }).first, 0);
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSFindFile("sh", b, n, "5"); }).first, 6);
    // The folder is created in lower case while the expected result says SYSTEM: the lookup
    // ignores case here as well, and the returned path keeps the spelling it was searched under.
    std::filesystem::create_directories(dir.path() / "system");
    Touch(dir.file("system/drv.dll"));
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSFindFile("drv.dll", b, n, "5"); }).second,
              dir.file("SYSTEM/drv.dll"));
    // Place "5" now changes its meaning, so the two results swap: sh is found through PATH, and
    // drv.dll in the system folder no longer is.
    plat::SetWindowsNT(false);
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSFindFile("sh", b, n, "5"); }).first, 0);
    EXPECT_EQ(Result([](char* b, uint32_t n) { return IOSFindFile("drv.dll", b, n, "5"); }).first, 6);
    plat::SetWindowsNT(true);
    plat::SetWindowsDirectory("");
}

TEST(IosFiles, ResultCodes) {
    TempDir dir;
    Touch(dir.file("empty.bin"), "");
    Touch(dir.file("data.bin"), "abc");
    std::string missingFile = dir.file("none.bin"), missingFolder = dir.file("nodir/none.bin");
    struct Case {
        std::string name;
        uint32_t flags;
        int code;
    };
    // A missing file gives 6, while a missing folder, an empty name or a device name gives 7.
    // Device names count in either case, with an extension and with blanks around the path. An
    // empty file is refused with 12 for reading but accepted for read-write, where there may be
    // nothing in it yet. A folder gives 9.
    const Case cases[] = {
        {missingFile, 0, 6},
        {missingFolder, 0, 7},
        {missingFolder, XFILE_READWRITE, 7},
        {dir.file("prn.txt"), XFILE_READWRITE, 7},
        {dir.file("Lpt3"), 0, 7},
        {"  " + dir.file("aux.zdr") + " ", XFILE_READWRITE, 7},
        {dir.file("empty.bin"), 0, 12},
        {dir.file("empty.bin"), XFILE_READWRITE, 0},
        {dir.file("data.bin"), 0, 0},
        {dir.path().string(), 0, 9},
        {"", 0, 7},
    };
    for (const Case& c : cases) {
        XFile f(c.name.c_str(), c.flags);
        EXPECT_EQ(f.Error(), c.code) << c.name;
        // The code is kept in the object and also set as the last error, which has to be read
        // before another call replaces it.
        EXPECT_EQ(IOSGetLastError(), c.code) << c.name;
        EXPECT_EQ(f.IsOpen(), c.code == 0);
    }
    EXPECT_EQ(std::filesystem::exists(dir.file("prn.txt")), false) << "nothing opened or created";

    EXPECT_EQ(IOSFileExists(dir.file("DATA.BIN").c_str()), 0);
    EXPECT_EQ(IOSFileExists(missingFile.c_str()), 6);
    EXPECT_EQ(IOSFileExists(missingFolder.c_str()), 7);
    uint32_t length = 0;
    EXPECT_EQ(IOSFileLengthName(dir.file("data.bin").c_str(), &length), 0);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(IOSGetIsDirectory(dir.path().c_str()), 0);
    EXPECT_EQ(IOSGetIsDirectory((dir.path().string() + "/").c_str()), 0);
    EXPECT_EQ(IOSGetIsDirectory(dir.file("data.bin").c_str()), 6);
    EXPECT_EQ(IOSGetIsDirectory(dir.file("nodir\\").c_str()), 6) << "a missing folder is not reported as one";
    EXPECT_EQ(IOSGetIsDirectory("/"), 0);
    IOSFILEINFO info{};
    // The pattern matches empty.bin as well as data.bin, ignoring case; the expected size of 3
    // belongs to data.bin.
    EXPECT_EQ(IOSGetFileInfo(dir.file("*.BIN").c_str(), &info), 0);
    EXPECT_EQ(info.size, 3u);
    EXPECT_GE(info.year, 2020u);
    // A null info is accepted, for callers that just ask whether the file is there.
    EXPECT_EQ(IOSGetFileInfo(dir.file("data.bin").c_str(), nullptr), 0);
    EXPECT_EQ(IOSGetCurrentDirectory(nullptr, 10), 26);
}

TEST(IosFiles, CheckCreatableDeletesOnlyWhatItCreated) {
    TempDir dir;
    std::string empty = dir.file("empty.zdr"), fresh = dir.file("fresh.zdr"), full = dir.file("full.zdr");
    Touch(empty, "");
    Touch(full, "data");
    // With the time set two days back, a check that rewrote the file with the same contents would
    // still show up as a newer time.
    auto old = std::filesystem::last_write_time(full) - std::chrono::hours(48);
    std::filesystem::last_write_time(full, old);
    EXPECT_EQ(IOSCheckCreatableFile(empty.c_str()), 0);
    EXPECT_TRUE(std::filesystem::exists(empty)) << "an existing empty file is kept";
    EXPECT_EQ(IOSCheckCreatableFile(fresh.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(IOSCheckCreatableFile(full.c_str()), 0);
    EXPECT_EQ(Slurp(full), "data");
    EXPECT_EQ(std::filesystem::last_write_time(full), old);
    EXPECT_EQ(IOSCheckCreatableFile(dir.file("nodir/x.zdr").c_str()), 7);

    // Set after the creatable check above, which expects this file to be writable.
    plat::SetReadOnly(full, true);
    EXPECT_EQ(IOSCheckWritableFile(full.c_str(), false), 9);
    EXPECT_EQ(IOSCheckWritableFile(empty.c_str(), true), 0);
    EXPECT_EQ(IOSCheckWritableDir(dir.path().c_str()), 0);
    // The two entries are empty.zdr and full.zdr. A third would be fresh.zdr or a file left over
    // from the check of the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2) << "probe removed";
}

TEST(IosFiles, FolderOperations) {
    TempDir dir;
    // Both separators are accepted in one path, and all the missing levels are created in one
    // call. Creating the folder again below is a success, not an error.
    std::string deep = dir.file("a/b\\c");
    EXPECT_EQ(IOSCreateDirectory(deep.c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "a/b/c"));
    EXPECT_EQ(IOSCreateDirectory(deep.c_str()), 0);
    Touch(dir.file("f"));
    // f is a file, so nothing can be created beneath it; the code is that of a bad path.
    EXPECT_EQ(IOSCreateDirectory(dir.file("f/g").c_str()), 7);
    EXPECT_EQ(IOSDeleteDirectory(dir.file("a").c_str()), 11) << "not empty";
    EXPECT_EQ(IOSRenameFile(dir.file("f").c_str(), dir.file("g").c_str()), 0);
    // h does not exist at this copy, but it does at the next one, which passes false and succeeds
    // over the existing file.
    EXPECT_EQ(IOSCopyFile(dir.file("g").c_str(), dir.file("h").c_str(), true), 0);
    EXPECT_EQ(IOSCopyFile(dir.file("g").c_str(), dir.file("h").c_str(), false), 0);
    EXPECT_EQ(IOSDeleteFile(dir.file("g").c_str()), 0);
    EXPECT_EQ(IOSDeleteFile(dir.file("g").c_str()), 6);

    // Restoring the folder keeps an error set before.
    char here[4096];
    ASSERT_EQ(IOSGetCurrentDirectory(here, sizeof here), 0);
    IOSSetLastError(5);
    // A successful change returns the last error as it stands, so this 5 is the one set on the
    // line before. A failed change, as on the next line, gives its own code.
    EXPECT_EQ(IOSSetCurrentDirectory(here), 5);
    EXPECT_EQ(IOSSetCurrentDirectory(dir.file("nope").c_str()), 6);
    // Size 2 has room for one character and the terminator, so this expects the tests to run in a
    // folder other than "/".
    EXPECT_EQ(IOSGetCurrentDirectory(here, 2), 2);

    // Long names: the actual spelling of every component.
    std::filesystem::create_directories(dir.path() / "Mixed");
    Touch(dir.file("Mixed/File.Txt"));
    auto longName = Result([&](char* b, uint32_t n) {
        return IOSGetLongPathName((dir.path().string() + "/mixed/FILE.TXT").c_str(), b, n);
    });
    EXPECT_EQ(longName.first, 0);
    EXPECT_EQ(longName.second, dir.file("Mixed/File.Txt"));
    EXPECT_EQ(
        Result([&](char* b, uint32_t n) { return IOSGetLongPathName(dir.file("nope").c_str(), b, n); }).first,
        28);

    EXPECT_TRUE(FileNameCompare(dir.file("Mixed/File.Txt").c_str(), dir.file("MIXED/file.txt").c_str()));
    // Null and empty count as the same name.
    EXPECT_TRUE(FileNameCompare("", nullptr));
    EXPECT_FALSE(FileNameCompare("", "a"));
    EXPECT_FALSE(FileNameCompare("a.txt", "b.txt"));
    // Names are UTF-8: Cyrillic letters match apart from case, other
    // characters only as written (и and Ш differ in one byte that the
    // Cyrillic code page's case folding would take as ё and Ё).
    EXPECT_TRUE(FileNameCompare("/d/Лист ёж.zdr", "/d/лИСТ ЁЖ.ZDR"));
    // In UTF-8 these letters are D0 B8 and D0 A8, and in Windows-1251 B8 and A8 are ё and Ё.
    // Folding case byte by byte would make the two names equal.
    EXPECT_FALSE(FileNameCompare("/d/и.zdr", "/d/Ш.zdr"));
    EXPECT_FALSE(FileNameCompare("/d/図面.zdr", "/d/図画.zdr"));
}

TEST(IosNetwork, UncOnBothFamilies) {
    auto unc = [](const char* path) {
        return Result([&](char* b, uint32_t n) { return IOSLocalPathToUNC(path, b, n); });
    };
    EXPECT_EQ(unc("\\\\srv\\sh\\a").second, "\\\\srv\\sh\\a");
    EXPECT_EQ(unc("C:\\a").first, 13);
    // The drive letter is matched in either case, and the share replaces just the "k:" part of the
    // path. A drive with no share, such as C: here, gives 13.
    plat::SetNetworkDrive('K', "\\\\srv\\share");
    EXPECT_EQ(unc("k:\\dir\\a.zdr").second, "\\\\srv\\share\\dir\\a.zdr");
    plat::SetWindowsNT(false);
    EXPECT_EQ(unc("k:\\dir\\a.zdr").second, "\\\\srv\\share\\dir\\a.zdr");
    EXPECT_EQ(unc("C:\\a").first, 13);
    EXPECT_EQ(unc("k:").first, 7);
    // The family and the mapped drive are both set back, because they would otherwise carry over
    // into later tests.
    plat::SetWindowsNT(true);
    plat::SetNetworkDrive('K', "");
}

TEST(XFileTest, ReadLineTakesTheBufferSize) {
    TempDir dir;
    Touch(dir.file("lines.txt"), "ab\ncd");
    Touch(dir.file("abcd.txt"), "abcd");
    XFile f(dir.file("lines.txt").c_str(), 0);
    char buffer[16];
    // The filling makes a write past the given size visible, which the check of buffer[3] below
    // depends on.
    std::memset(buffer, '#', sizeof buffer);
    uint32_t length = 0;
    // The line end stays in the text and counts in length, the terminator does not: "ab\n" has
    // length 3.
    EXPECT_EQ(f.XReadLine(buffer, 10, &length), 0);
    EXPECT_STREQ(buffer, "ab\n");
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(f.XReadLine(buffer, 10, &length), 0);
    EXPECT_STREQ(buffer, "cd");
    EXPECT_EQ(f.XReadLine(buffer, 10, &length), 5) << "at the end";

    XFile g(dir.file("abcd.txt").c_str(), 0);
    std::memset(buffer, '#', sizeof buffer);
    // Size 3 covers two characters and the terminator, so a longer line is returned in parts and
    // the rest stays for the next read.
    EXPECT_EQ(g.XReadLine(buffer, 3, &length), 0);
    EXPECT_STREQ(buffer, "ab");
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(buffer[3], '#') << "nothing written beyond the size";
    // Size 1 leaves no room for a character. "cd" is still unread, so the code is 2 for the buffer
    // and not 5 for the end.
    EXPECT_EQ(g.XReadLine(buffer, 1, &length), 2);
}

TEST(XFileTest, SeekRules) {
    TempDir dir;
    Touch(dir.file("f.bin"), "0123456789");
    XFile ro(dir.file("f.bin").c_str(), 0);
    uint64_t pos = 0;
    // A file open for reading cannot be positioned past its end. Position 10 of ten bytes is the
    // end itself and is allowed, but 11 is not.
    EXPECT_EQ(ro.XSeek(11, IOS_SEEK_BEGIN, &pos), 4);
    EXPECT_EQ(ro.XSeek(1, IOS_SEEK_END, &pos), 4);
    EXPECT_EQ(ro.XSeek(10, IOS_SEEK_BEGIN, &pos), 0);
    EXPECT_TRUE(ro.XEof());
    // A move to before the start is no error; it stops at 0, here from position 10.
    EXPECT_EQ(ro.XSeek(-100, IOS_SEEK_CURRENT, &pos), 0);
    EXPECT_EQ(pos, 0u);
    EXPECT_EQ(ro.XSeek(0, 3, &pos), 4);
    uint32_t word = 0;
    EXPECT_EQ(ro.XSeek(8, IOS_SEEK_BEGIN), 0);
    // Two bytes are left after position 8 and a double word needs four.
    EXPECT_EQ(ro.XReadDWord(word), 5) << "short read";
    EXPECT_EQ(ro.XWrite("x", 1), 9);
    EXPECT_EQ(ro.XLength(nullptr), 2);

    XFile rw(dir.file("g.bin").c_str(), XFILE_READWRITE);
    ASSERT_TRUE(rw.IsOpen());
    // A file open for writing may be positioned past its end. The byte written at position 100
    // makes the length 101.
    EXPECT_EQ(rw.XSeek(100, IOS_SEEK_BEGIN, &pos), 0);
    EXPECT_EQ(rw.XWriteByte(7), 0);
    uint64_t size = 0;
    EXPECT_EQ(rw.XLength(&size), 0);
    EXPECT_EQ(size, 101u);
}

TEST(XFileTest, WindowedReadWriteAcrossWindowsAndSizes) {
    TempDir dir;
    std::string name = dir.file("big.bin");
    std::string expect;
    {
        XFile f(name.c_str(), XFILE_READWRITE | XFileDisposition(plat::CREATE_ALWAYS));
        ASSERT_TRUE(f.IsOpen());
        // 400 KiB in odd-sized pieces, crossing several windows.
        for (int i = 0; expect.size() < 400 * 1024; ++i) {
            std::string piece(size_t(1 + (i * 7919) % 5000), char('a' + i % 26));
            ASSERT_EQ(f.XWrite(piece.data(), uint32_t(piece.size())), 0);
            expect += piece;
        }
        // Overwrite across a window edge.
        ASSERT_EQ(f.XSeek(128 * 1024 - 3, IOS_SEEK_BEGIN), 0);
        // The six bytes start at 131069, three before the edge at 131072, so half of them fall on
        // each side.
        ASSERT_EQ(f.XWrite("XXXXXX", 6), 0);
        expect.replace(128 * 1024 - 3, 6, "XXXXXX");
        ASSERT_EQ(f.XSeek(0, IOS_SEEK_BEGIN), 0);
        std::string back(expect.size(), '\0');
        uint32_t done = 0;
        // Asking for 50 bytes more than there are is not an error for XRead: done tells how many
        // came. Reads of a fixed size, such as XReadDWord, fail instead.
        ASSERT_EQ(f.XRead(back.data(), uint32_t(back.size()) + 50, &done), 0);
        EXPECT_EQ(done, expect.size());
        EXPECT_TRUE(back == expect);
        // Cut, then grow past the end: the gap reads as zeros.
        ASSERT_EQ(f.XSetSize(1000), 0);
        expect.resize(1000);
        // The read left the position at the old end, and the cut pulls it back to the new one.
        EXPECT_EQ(f.Position(), 1000u);
        ASSERT_EQ(f.XSeek(300 * 1024, IOS_SEEK_BEGIN), 0);
        // The value is stored low byte first, as 04 03 02 01, which brings the file to 307204
        // bytes.
        ASSERT_EQ(f.XWriteDWord(0x01020304), 0);
        expect.resize(300 * 1024, '\0');
        expect += std::string("\x04\x03\x02\x01", 4);
    }
    // The file is read after the block has closed it, since data may stay in the window until
    // then. EXPECT_TRUE keeps a mismatch from printing both long strings.
    EXPECT_TRUE(Slurp(name) == expect);

    // A file grows on disk no further than its logical size once closed.
    {
        XFile f(name.c_str(), XFILE_READWRITE);
        ASSERT_EQ(f.XSetSize(10), 0);
    }
    EXPECT_EQ(std::filesystem::file_size(name), 10u);

    // A temporary file goes when it is closed.
    std::string temp = dir.file("temp.bin");
    {
        XFile t(temp.c_str(), XFILE_READWRITE | XFILE_TEMPORARY);
        ASSERT_TRUE(t.IsOpen());
        t.XWriteLine("abc");
        EXPECT_TRUE(std::filesystem::exists(temp));
    }
    EXPECT_FALSE(std::filesystem::exists(temp));
}

TEST(XFileTest, AFailedWriteOfTheLastWindowIsReportedByClose) {
    TempDir dir;
    std::string name = dir.file("full.bin");
    XFile f(name.c_str(), XFILE_READWRITE);
    ASSERT_TRUE(f.IsOpen());
    const std::string data(5000, 'z');
    // Held in the window: no write has reached the file yet.
    ASSERT_EQ(f.XWrite(data.data(), uint32_t(data.size())), 0);
    int code;
    {
        // The limit is confined to this block, so that it covers the close alone and is gone
        // before the second file is written.
        z5test::FileSizeLimit limit(1000); // the disk is full at 1000 bytes
        ASSERT_TRUE(limit.ok());
        code = f.XClose();
    }
    // The test asks for a failure without fixing its code, but the last error has to be the same
    // one.
    EXPECT_NE(code, 0);
    EXPECT_EQ(IOSGetLastError(), code);
    EXPECT_FALSE(f.IsOpen());
    // The failed close still released the file, so a second close finds nothing open.
    EXPECT_EQ(f.XClose(), 11); // closed already
    EXPECT_LT(std::filesystem::file_size(name), data.size());

    // Without the limit the same close writes everything.
    XFile g(name.c_str(), XFILE_READWRITE | XFileDisposition(plat::CREATE_ALWAYS));
    ASSERT_EQ(g.XWrite(data.data(), uint32_t(data.size())), 0);
    EXPECT_EQ(g.XClose(), 0);
    EXPECT_EQ(Slurp(name), data);
}

TEST(XFileTest, NamesReachTheDiskAsTheyAre) {
    TempDir dir;
    // UTF-8 names, in any script, are the names on disk.
    for (const char* file : {"Лист №1 «А».zdr", "図面.zdr"}) {
        SCOPED_TRACE(file);
        // The backslash is given on purpose beside a native folder path: XFile has to take it as a
        // separator, and Slurp then looks for the file under its native path.
        std::string name = dir.path().string() + "\\" + file;
        {
            XFile f(name.c_str(), XFILE_READWRITE);
            ASSERT_TRUE(f.IsOpen());
            f.XWriteLine("abc");
        }
        // XWriteLine adds no line end of its own, so the file holds exactly these three bytes.
        EXPECT_EQ(Slurp(dir.file(file)), "abc");
    }
    // Found again in another case of its Cyrillic letters, and given back as
    // it is on disk.
    std::string upper = dir.path().string() + "/ЛИСТ №1 «а».ZDR";
    EXPECT_EQ(IOSFileExists(upper.c_str()), 0);
    auto longName = Result([&](char* b, uint32_t n) { return IOSGetLongPathName(upper.c_str(), b, n); });
    EXPECT_EQ(longName.second, dir.path().string() + "/Лист №1 «А».zdr");
}

// Blanks at the ends of a name are the name's own where a file has them, and
// dropped where none has.
TEST(XFileTest, BlanksAtTheEndsAreTheNamesOwnWhereAFileHasThem) {
    TempDir dir;
    Touch(dir.file("b.txt"), "plain");
    Touch(dir.file("b.txt "), "blank");
    const struct {
        std::string name, read;
    } cases[] = {{dir.file("b.txt "), "blank"}, {dir.file("b.txt"), "plain"}, {" " + dir.file("b.txt"), "plain"},
                 {dir.file("b.txt") + "  ", "plain"}};
    // The exact name comes first, so "b.txt " opens its own file. With two blanks at the end no
    // file matches, and all the blanks are dropped, which leads to b.txt and not to the name with
    // one blank.
    for (const auto& c : cases) {
        XFile f(c.name.c_str(), 0);
        ASSERT_TRUE(f.IsOpen()) << c.name;
        char buffer[16] = {};
        uint32_t length = 0;
        f.XReadLine(buffer, sizeof buffer, &length);
        EXPECT_STREQ(buffer, c.read.c_str()) << "'" << c.name << "'";
    }
}

TEST(XFileTest, ExclusiveWhileWriting) {
    TempDir dir;
    std::string name = dir.file("x.zdr");
    XFile w(name.c_str(), XFILE_READWRITE);
    ASSERT_TRUE(w.IsOpen());
    w.XWriteLine("abc");
    // w is still open here, and its hold on the file applies within the same process and to a
    // second opening that just reads.
    XFile r(name.c_str(), 0);
    EXPECT_EQ(r.Error(), 8);
}

} // namespace

}  // namespace ios_test
