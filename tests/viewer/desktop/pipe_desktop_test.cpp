// Printing to a pipe whose reader is slower than the print, by real input:
// the write goes on while the windows paint and answer; its window shows
// how far it is; a reader that keeps reading gets the whole PDF, and Escape
// ends the write, the box telling how much the reader got.
#include "desktop.h"

#include <atomic>
#include <cstdio>
#include <thread>

namespace pipe_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Output;
using z5desk::Viewer;
using z5desk::WaitFor;

constexpr uint32_t kFace = 0xC0C0C0;

// The reader of the pipe: opened before the print, it takes 4 KiB every half
// a second, or 64 KiB at a time once hurried, until the writer closes it.
class Reader {
public:
    explicit Reader(const std::string& pipe) : fd_(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Reader() {
        gone_ = true;
        thread_.join();
    }
    bool Opened() const { return fd_ >= 0; }
    void Hurry() { hurry_ = true; }
    // Whether the writer closed the pipe, within the time.
    bool WaitForEnd(int milliseconds) {
        return WaitFor([&] { return ended_.load(); }, milliseconds);
    }
    size_t Size() const { return size_; }
    // What it got; only once it has ended.
    const std::string& Got() const { return got_; }

private:
    void Run() {
        std::string buffer(65536, '\0');
        while (fd_ >= 0 && !gone_) {
            const ssize_t n = ::read(fd_, buffer.data(), hurry_ ? buffer.size() : 4096);
            if (n > 0) {
                got_.append(buffer, 0, size_t(n));
                size_ = got_.size();
                if (!hurry_) std::this_thread::sleep_for(std::chrono::milliseconds(500));
            } else if (n == 0 && !got_.empty()) {
                break; // the writer closed it
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5)); // no writer yet, or nothing yet
            }
        }
        if (fd_ >= 0) ::close(fd_);
        ended_ = true;
    }

    int fd_;
    std::string got_;
    std::atomic<size_t> size_{0};
    std::atomic<bool> hurry_{false}, gone_{false}, ended_{false};
    std::thread thread_;
};

class PipeOnDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        Z5_NEED_DESKTOP();
        // A drawing whose PDF is more than a pipe holds.
        document_ = dir.file("large.zdr");
        ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " --objects 40000 '" + document_ + "' >/dev/null").c_str()),
                  0);
        pipe_ = dir.file("p.pdf");
        ASSERT_EQ(::mkfifo(pipe_.c_str(), 0600), 0);
        if (FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "re")) {
            if (std::fscanf(limit, "%zu", &pipeMost_) != 1) pipeMost_ = 1 << 20;
            std::fclose(limit);
        }
    }

    // Prints the document to the pipe, by Ctrl+P, the file field and
    // Return; the window of the write, once it is shown.
    ::Window PrintToThePipe(Viewer& viewer) {
        frame_ = viewer.Frame();
        if (!frame_) return 0;
        d.Key(XK_p, {XK_Control_L});
        print_ = viewer.WaitForDialog();
        if (!print_) return 0;
        d.Key(XK_Tab);
        d.Key(XK_a, {XK_Control_L});
        d.Type(pipe_);
        d.Key(XK_Return);
        ::Window write = 0;
        WaitFor([&] {
            for (::Window w : viewer.Others())
                if (d.Text(w, d.A("_NET_WM_NAME")) == "Запись" && d.HasKeyboard(w)) write = w;
            return write != 0;
        }, 60000);
        if (!write) {
            d.Screenshot().Keep("pipe-no-write.png");
            for (::Window w : viewer.Others())
                std::fprintf(stderr, "window [%s] keyboard %d\n", d.Text(w, d.A("_NET_WM_NAME")).c_str(),
                             int(d.HasKeyboard(w)));
        }
        return write;
    }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    std::string document_, pipe_;
    size_t pipeMost_ = 1 << 20;
    ::Window frame_ = 0, print_ = 0;
};

// While the reader takes 4 KiB every half a second, the write's window
// moves on, and the frame, resized, paints itself at its new size; the
// reader, hurried, gets the whole PDF, and no box comes.
TEST_F(PipeOnDesktop, AReaderThatKeepsReadingGetsTheWholePdfWhileTheWindowsPaint) {
    Reader reader(pipe_);
    ASSERT_TRUE(reader.Opened());
    Viewer viewer(dir, {document_});
    const ::Window write = PrintToThePipe(viewer);
    ASSERT_NE(write, 0u) << "no window of the write: " << viewer.Errors();

    const Desktop::Shot before = d.Screenshot(write);
    EXPECT_TRUE(WaitFor([&] { return d.Screenshot(write).pixels != before.pixels; }, 10000))
        << "the write's window does not move on";
    // The frame, made larger by the window manager, lays itself out and
    // paints its new size: the status bar's face along its new bottom.
    const XRectangle place = d.Place(frame_);
    ASSERT_TRUE(d.PlaceClient(frame_, place.x, place.y, place.width + 60u, place.height + 40u));
    EXPECT_TRUE(WaitFor([&] {
        const Desktop::Shot s = d.Screenshot(frame_);
        return s.height == place.height + 40 &&
               s.Count(0, s.height - 6, s.width, s.height - 5, [](uint32_t p) { return p == kFace; }) > s.width / 2;
    }, 5000)) << "the frame was not painted at its new size";
    EXPECT_TRUE(d.Viewable(write)) << "the write ended before the reader read it";

    reader.Hurry();
    ASSERT_TRUE(reader.WaitForEnd(60000));
    const std::string& pdf = reader.Got();
    EXPECT_GT(pdf.size(), pipeMost_) << "the PDF fits in the pipe: the write never waited";
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_NE(pdf.find("%%EOF", pdf.size() > 16 ? pdf.size() - 16 : 0), std::string::npos) << "not whole";
    EXPECT_TRUE(viewer.WaitForNoOther()) << "a box or a dialog stays";
    EXPECT_EQ(viewer.Errors(), "");
}

// Escape in the write's window ends the write at once; the box that follows
// says how much the reader got, which is all it gets.
TEST_F(PipeOnDesktop, EscapeEndsTheWriteAndTheBoxTellsWhatTheReaderGot) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    Reader reader(pipe_);
    ASSERT_TRUE(reader.Opened());
    Viewer viewer(dir, {document_});
    const ::Window write = PrintToThePipe(viewer);
    ASSERT_NE(write, 0u) << "no window of the write: " << viewer.Errors();
    d.Key(XK_Escape);
    ASSERT_TRUE(reader.WaitForEnd(10000)) << "the write goes on";
    // The box over the print dialog, with the keyboard; Ctrl+C copies its text.
    ::Window box = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (::Window w : viewer.Others())
            if (w != write && w != print_ && d.HasKeyboard(w)) box = w;
        return box != 0;
    })) << "no box";
    d.Key(XK_c, {XK_Control_L});
    std::string told;
    WaitFor([&] {
        told = Output("DISPLAY=" + d.name() + " timeout 5 xclip -o -selection clipboard 2>/dev/null");
        return !told.empty();
    });
    const size_t got = reader.Got().size();
    EXPECT_LT(got, pipeMost_);
    EXPECT_NE(told.find("запись прервана; получено " + std::to_string(got) + " из "), std::string::npos) << told;
    // The box closes, and the print dialog stays for another try.
    d.Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return !d.Viewable(box); }));
    d.Key(XK_Escape);
    EXPECT_TRUE(viewer.WaitForNoOther());
}

} // namespace

} // namespace pipe_desktop_test
