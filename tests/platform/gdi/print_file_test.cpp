// The printer's PDF file: written whole under its name or not at all, under
// every failing call of the file layer, beside other prints of the same file,
// and onto targets that are not plain files. Under the fault layer, which
// interposes system calls for the whole program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "tests/support/fault_layer.h"
#include "tests/support/own_namespace.h"
#include "tests/support/temp_dir.h"

namespace print_file_test {

namespace {

using namespace plat;
namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Prints `pages` pages, each a line and a picture of noise `side` pixels
// square (three of 128 take several of the printer's blocks: noise does not
// compress), to `path`; true when EndDoc says it is in place. The last error
// tells why not.
bool Print(const std::string& path, int pages = 3, int side = 128) {
    PrinterSettings settings;
    settings.outputPath = path;
    settings.dpi = 300;
    HDC dc = CreatePrinterDC(settings);
    if (!dc) return false;
    BITMAPINFO info{};
    info.bmiHeader.biWidth = info.bmiHeader.biHeight = side;
    info.bmiHeader.biBitCount = 24;
    std::vector<unsigned char> noise(size_t(side) * size_t(side * 3 + 3) / 4 * 4);
    unsigned seed = 1;
    bool ok = StartDoc(dc, "noise") > 0;
    for (int page = 0; ok && page < pages; ++page) {
        for (unsigned char& byte : noise) byte = (seed = seed * 1103515245u + 12345u) >> 16;
        ok = StartPage(dc) > 0 && MoveToEx(dc, 100, 100, nullptr) && LineTo(dc, 2000, 3000) &&
             StretchDIBits(dc, 0, 0, side * 4, side * 4, 0, 0, side, side, noise.data(), noise.size(), &info,
                           DIB_RGB_COLORS, SRCCOPY) == side &&
             EndPage(dc) > 0;
    }
    ok = ok && EndDoc(dc) > 0;
    const uint32_t error = GetLastError();
    DeleteDC(dc);
    SetLastError(error);
    return ok;
}

// A PDF as the printer ends one: its header, its pages, its trailer.
bool WholePdf(const std::string& pdf, int pages = 3) {
    auto count = [&pdf](const std::string& what) {
        size_t n = 0;
        for (size_t at = pdf.find(what); at != std::string::npos; at = pdf.find(what, at + 1)) ++n;
        return n;
    };
    return pdf.rfind("%PDF-", 0) == 0 && pdf.size() > 6 && pdf.compare(pdf.size() - 6, 6, "%%EOF\n") == 0 &&
           count("/Type /Page\n") + count("/Type /Page ") == size_t(pages);
}

const std::string kOld = "%PDF-1.5 the old print, which stays as it is unless a new one is whole\n";

constexpr int kNoNamespace = 77;

// In a child of its own: becomes root of a user and mount namespace, binds
// devices onto files of the folder (so that whatever the printer does, no
// real device is renamed over) and prints to them and to links to them. A
// device is written to and stays a device; a full one refuses the print as a
// full disk does. The exit status: 0, 1 (the failures said on the standard
// error) or kNoNamespace.
int PrintToDevices(const z5test::TempDir& dir) {
    if (!z5test::EnterOwnNamespace()) return kNoNamespace;
    struct Case {
        const char* device;
        bool printed;
        uint32_t error;
    };
    int bad = 0;
    for (const Case& c : {Case{"/dev/null", true, 0}, Case{"/dev/full", false, ERROR_DISK_FULL}}) {
        const std::string name = fs::path(c.device).filename().string() + ".pdf";
        const std::string node = dir.file(name), link = dir.file("link-" + name);
        Put(node, "");
        if (mount(c.device, node.c_str(), nullptr, MS_BIND, nullptr) != 0) return kNoNamespace;
        fs::create_symlink(name, link);
        for (const std::string& target : {node, link}) {
            const bool printed = Print(target, 1, 16);
            const uint32_t error = printed ? 0 : GetLastError();
            struct stat st;
            const bool device = lstat(node.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
            if (printed != c.printed || error != c.error || !device) {
                std::fprintf(stderr, "%s: printed %d, last error %u, still the device: %d\n", target.c_str(),
                             printed, error, device);
                ++bad;
            }
        }
    }
    const auto names = Entries(dir.path());
    if (names != std::vector<std::string>{"full.pdf", "link-full.pdf", "link-null.pdf", "null.pdf"}) {
        std::fprintf(stderr, "%zu files beside the devices\n", names.size());
        ++bad;
    }
    return bad ? 1 : 0;
}

} // namespace

TEST(PrinterFileFaults, EveryFailingCallLeavesTheOldPdfOrTheNewOneWhole) {
    z5test::TempDir dir;
    const std::string target = dir.file("a.pdf");
    Put(target, kOld);
    const long calls = faults::CountCalls(faults::kAll, [&] { ASSERT_TRUE(Print(target)); });
    ASSERT_TRUE(WholePdf(Contents(target)));
    const long writes = faults::CountCalls(faults::kWrite, [&] { Print(target); });
    ASSERT_GE(writes, 3) << "the PDF fits in fewer blocks than the test means to fail";
    struct Case {
        unsigned ops;
        long count;
    };
    long runs = 0;
    std::vector<std::string> bad;
    for (const Case& c : {Case{faults::kWrite, writes}, Case{faults::kAll, calls}})
        for (int error : {EIO, ENOSPC, EDQUOT, EROFS, EINTR})
            for (long n = 1; n <= c.count; ++n) {
                Put(target, kOld);
                bool printed;
                {
                    faults::Armed armed(c.ops, n, faults::Action::Fail, error);
                    printed = Print(target);
                }
                const uint32_t reason = GetLastError();
                const std::string now = Contents(target);
                const std::string run = std::string(c.ops == faults::kWrite ? "write " : "call ") +
                                        std::to_string(n) + " failing with " + std::strerror(error);
                ++runs;
                if (printed ? !WholePdf(now) : now != kOld)
                    bad.push_back(run + (printed ? ": printed, " : ": refused, ") +
                                  std::to_string(now.size()) + " bytes");
                else if (Entries(dir.path()) != std::vector<std::string>{"a.pdf"})
                    bad.push_back(run + ": another file left beside it");
                // A call that fails tells why: a full disk, a failing one,
                // one mounted read-only.
                else if (!printed && error != EINTR &&
                         reason != (error == EIO     ? ERROR_IO_DEVICE
                                    : error == EROFS ? ERROR_WRITE_PROTECT
                                                     : ERROR_DISK_FULL))
                    bad.push_back(run + ": refused with the last error " + std::to_string(reason));
            }
    EXPECT_TRUE(bad.empty()) << bad.size() << " of " << runs << " runs bad, the first: " << bad.front();
}

// Killed at any call (as a power cut would stop it), a print leaves the old
// PDF or the new one whole under the name.
TEST(PrinterFileFaults, KilledAtEveryCallTheOldPdfOrTheNewOneIsThere) {
    z5test::TempDir dir;
    const std::string target = dir.file("a.pdf");
    Put(target, kOld);
    const long calls = faults::CountCalls(faults::kAll, [&] { Print(target); });
    for (long n = 1; n <= calls; ++n) {
        Put(target, kOld);
        const faults::ChildEnd end = faults::RunChild([&] {
            faults::Arm(faults::kAll, n, faults::Action::Kill);
            return Print(target);
        });
        EXPECT_TRUE(end.killed) << "call " << n;
        const std::string now = Contents(target);
        EXPECT_TRUE(now == kOld || WholePdf(now)) << "call " << n << ": " << now.size() << " bytes";
    }
}

TEST(PrinterFileFaults, AWriteInterruptedByASignalIsMadeAgain) {
    z5test::TempDir dir;
    const std::string target = dir.file("a.pdf");
    Put(target, kOld);
    faults::Armed armed(faults::kWrite, 1, faults::Action::Fail, EINTR);
    EXPECT_TRUE(Print(target));
    EXPECT_TRUE(faults::Fired());
    EXPECT_TRUE(WholePdf(Contents(target)));
}

// Twelve prints of one file started together: each writes a file of its own
// whole, each says it printed, the last to finish stays.
TEST(PrinterFileRace, TwelvePrintsOfOneFileAtOnceAllPrint) {
    z5test::TempDir dir;
    const std::string target = dir.file("a.pdf");
    Put(target, kOld);
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < 12; ++i) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            char go;
            (void)!read(start[0], &go, 1); // until the parent closes its end
            _exit(Print(target) ? 0 : int(GetLastError() & 0x7F) + 1);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    std::vector<int> failed;
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed.push_back(status);
    }
    EXPECT_TRUE(failed.empty()) << failed.size() << " of 12 failed, the first with status " << failed.front();
    EXPECT_TRUE(WholePdf(Contents(target)));
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.pdf"});
}

// What the target is decides what is replaced: a link keeps pointing at its
// file, which is replaced; a file keeps its mode; a pipe is written to.
TEST(PrinterFileTargets, ALinkIsFollowedAndTheModeKept) {
    z5test::TempDir dir;
    const std::string file = dir.file("a.pdf"), link = dir.file("link.pdf");
    fs::create_symlink("a.pdf", link);
    for (const std::string& target : {file, link}) {
        Put(file, kOld);
        ASSERT_EQ(chmod(file.c_str(), 0600), 0);
        ASSERT_TRUE(Print(target, 1)) << target;
        EXPECT_TRUE(fs::is_symlink(link)) << target;
        EXPECT_TRUE(WholePdf(Contents(file), 1)) << target;
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << target;
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.pdf", "link.pdf"})) << target;
    }
}

// A file system that cannot hold a mode or an owner (FAT, file systems in
// user space) or has no hard links takes the PDF, new or replacing one.
TEST(PrinterFileTargets, AFileSystemThatHoldsNoModesOrLinksTakesThePdf) {
    z5test::TempDir dir;
    const std::string target = dir.file("a.pdf");
    for (int error : {EPERM, ENOSYS, EOPNOTSUPP})
        for (unsigned ops : {unsigned(faults::kChmod | faults::kChown), unsigned(faults::kLink)})
            for (const bool existing : {true, false}) {
                fs::remove(target);
                if (existing) Put(target, kOld);
                bool printed;
                {
                    faults::Refusing refusing(ops, error);
                    printed = Print(target, 1);
                }
                EXPECT_TRUE(printed) << std::strerror(error) << ", ops " << ops;
                EXPECT_TRUE(WholePdf(Contents(target), 1)) << std::strerror(error) << ", ops " << ops;
                EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"a.pdf"});
            }
}

TEST(PrinterFileTargets, TheFolderIsSyncedAfterTheRename) {
    z5test::TempDir dir;
    const std::vector<faults::Op> trace =
        faults::Trace(faults::kSync | faults::kRename, [&] { ASSERT_TRUE(Print(dir.file("a.pdf"), 1)); });
    const long rename = faults::PositionOf(trace, faults::kRename);
    ASSERT_GT(rename, 1); // the file synced before it
    EXPECT_TRUE(std::find(trace.begin() + rename, trace.end(), faults::kSync) != trace.end());
}

TEST(PrinterFileTargets, ADeviceIsWrittenToAndStaysADevice) {
    z5test::TempDir dir;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) _exit(PrintToDevices(dir));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no user namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failures are said above";
}

TEST(PrinterFileTargets, APipeIsWrittenToAndStaysAPipe) {
    z5test::TempDir dir;
    const std::string fifo = dir.file("pipe.pdf"), link = dir.file("link.pdf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("pipe.pdf", link);
    for (const std::string& target : {fifo, link}) {
        // A reader waits on the pipe and reads as the print writes: the
        // print is done once it has taken the whole PDF.
        const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        std::atomic<bool> printed{false};
        std::string got;
        std::thread reading([&] {
            char buffer[4096];
            for (ssize_t n;;) {
                if ((n = read(reader, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
                else if (printed) break; // and nothing left
                else std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        EXPECT_TRUE(Print(target, 1, 16)) << target;
        printed = true;
        reading.join();
        close(reader);
        struct stat st;
        ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << target;
        EXPECT_TRUE(WholePdf(got, 1)) << target << ": " << got.size() << " bytes";
        EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"link.pdf", "pipe.pdf"})) << target;
    }
}

} // namespace print_file_test

// cairo keeps the picture of a page's painted image when the PDF's stream
// refuses a write and never frees it (a small block for each picture of a
// failed print); the leak check of this program looks past cairo's own blocks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcairo.so\n"; }
