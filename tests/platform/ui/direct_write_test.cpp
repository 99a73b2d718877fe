// Writes to a pipe carried out in the window system's loop: the loop goes on
// while the reader reads; a reader that is slow, or starts late, gets all of
// it; Escape or «Отмена» end the write, and a reader that stops or goes away
// (also once all of it is in the pipe) ends it too, each told with what the
// reader got, which is all it gets.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/kernel/files.h"
#include "platform/ui/direct_write.h"
#include "platform/ui/window.h"
#include "tests/support/temp_dir.h"

namespace direct_write_test {

using namespace plat;

namespace {

// What the test's loop timers do: count their ticks, and end the write by a
// message to the active window (the write's own).
std::atomic<int> g_ticks{0};
UINT g_endMessage = 0;
WPARAM g_endWParam = 0;

void Tick(HWND, UINT, uintptr_t, uint32_t) { ++g_ticks; }

void EndByUser(HWND, UINT, uintptr_t id, uint32_t) {
    KillTimer(nullptr, id);
    if (HWND active = GetActiveWindow()) PostMessage(active, g_endMessage, g_endWParam, 0);
}

// A reader of the pipe, opened before the writer comes: it waits `lateMs`,
// then takes `chunk` bytes every `pauseMs` until it has `stopAt` (then reads
// no more until the write is over) or `closeAt` (then goes away, after
// `closeAfterMs`); after the write, what is left in the pipe.
struct ReaderWay {
    int lateMs = 0;
    size_t chunk = 65536;
    int pauseMs = 0;
    size_t stopAt = SIZE_MAX;
    size_t closeAt = SIZE_MAX;
    int closeAfterMs = 0;
};

std::string Read(int fd, const ReaderWay& way, const std::atomic<bool>& done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(way.lateMs));
    std::string got;
    std::string buffer(way.chunk, '\0');
    while (got.size() < way.closeAt) {
        if (got.size() >= way.stopAt && !done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const size_t want = std::min(way.chunk, way.closeAt - got.size());
        const ssize_t n = ::read(fd, buffer.data(), want);
        if (n > 0) {
            got.append(buffer, 0, size_t(n));
            std::this_thread::sleep_for(std::chrono::milliseconds(way.pauseMs));
        } else if (done) {
            break; // and nothing left
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (got.size() >= way.closeAt) std::this_thread::sleep_for(std::chrono::milliseconds(way.closeAfterMs));
    ::close(fd);
    return got;
}

} // namespace

TEST(DirectWriteInLoop, EndsAsTheReaderAndTheUserSay) {
    // More than a pipe may hold, so that the writer has to wait for room.
    const size_t size = (3 << 20) / 2;
    std::string contents(size, '\0');
    for (size_t i = 0; i < size; ++i) contents[i] = char('a' + i % 23);
    struct Case {
        const char* what;
        ReaderWay way;
        UINT endMessage; // 0: the user does nothing
        WPARAM endWParam;
        int error;             // 0: written whole
        const char* words;     // the reason, before what the reader got
    };
    const Case cases[] = {
        {"a slow steady reader", {0, 16384, 10}, 0, 0, 0, ""},
        {"a reader that starts late", {2000}, 0, 0, 0, ""},
        {"Escape", {0, 4096, 20}, WM_KEYDOWN, VK_ESCAPE, ECANCELED, "запись прервана"},
        {"«Отмена»", {0, 4096, 20}, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), ECANCELED, "запись прервана"},
        {"a reader that stops", {0, 65536, 0, 65536}, 0, 0, ETIMEDOUT, "получатель перестал принимать данные"},
        {"a reader that goes away", {0, 16384, 200, SIZE_MAX, 65536}, 0, 0, EPIPE, "получатель закрыл канал"},
        // All of it went into the pipe; the reader goes with the end unread.
        {"a reader that goes away before the end", {0, 65536, 0, SIZE_MAX, size - 1000, 800}, 0, 0, EPIPE,
         "получатель закрыл канал"},
    };
    SetDirectWritesWait(false);
    SetDirectWriteDriver(WriteDirectlyInLoop);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        z5test::TempDir dir;
        const std::string pipe = dir.file("a.pdf");
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        const int readEnd = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(readEnd, 0);
        std::atomic<bool> done{false};
        std::string read;
        std::thread reader([&] { read = Read(readEnd, c.way, done); });
        g_ticks = 0;
        const uintptr_t ticks = SetTimer(nullptr, 0, 10, &Tick);
        g_endMessage = c.endMessage;
        g_endWParam = c.endWParam;
        const uintptr_t ender = c.endMessage ? SetTimer(nullptr, 0, 300, &EndByUser) : 0;

        FileReplacement replacement(pipe, true);
        ASSERT_TRUE(replacement.Write(contents.data(), contents.size()));
        const bool committed = replacement.Commit();
        done = true;
        reader.join();
        KillTimer(nullptr, ticks);
        if (ender) KillTimer(nullptr, ender);

        EXPECT_GT(g_ticks, 0) << "the loop stood still while the reader read";
        EXPECT_EQ(committed, c.error == 0);
        EXPECT_EQ(replacement.Error(), c.error);
        if (c.error) {
            // The reader got a start of it, and is told as much.
            EXPECT_LT(read.size(), size);
            EXPECT_EQ(read, contents.substr(0, read.size()));
            EXPECT_EQ(WriteFailureWords(pipe, ErrorFromErrno(replacement.Error())),
                      std::string(c.words) + "; получено " + std::to_string(read.size()) + " из " +
                          std::to_string(size) + " байт");
        } else {
            EXPECT_TRUE(read == contents) << read.size() << " bytes read";
        }
        EXPECT_EQ(GetActiveWindow(), nullptr) << "the write's window stays";
    }
    SetDirectWriteDriver(nullptr);
    SetDirectWritesWait(true);
}

} // namespace direct_write_test
