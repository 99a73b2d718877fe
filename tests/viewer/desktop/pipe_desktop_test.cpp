// Printing to a pipe whose reader is slower than the print, by real input:
// the write goes on while the windows paint and answer; its window shows
// how far it is; a reader that keeps reading gets the whole PDF, and the
// print is done (its dialog goes, the status bar says so) only once it has;
// a reader that goes first, or Escape, ends the write, the box (of the
// print, by its caption) telling how much the reader got, and the status bar
// says nothing of an earlier print. A long print to a file shows its work
// the same way, and Escape leaves the old file and nothing beside it.
#include "desktop.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <thread>

namespace pipe_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Output;
using z5desk::Viewer;
using z5desk::WaitFor;

constexpr uint32_t kFace = 0xC0C0C0;

// The reader of the pipe: opened before the print, it takes `chunk` bytes
// every `pauseMs` (4 KiB every half a second), or 64 KiB at a time once
// hurried, until the writer closes it, or it has `most` (then it goes).
class Reader {
public:
    explicit Reader(const std::string& pipe, size_t chunk = 4096, int pauseMs = 500, size_t most = SIZE_MAX)
        : fd_(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)), chunk_(chunk), pauseMs_(pauseMs),
          most_(most) {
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
        while (fd_ >= 0 && !gone_ && got_.size() < most_) {
            const ssize_t n =
                ::read(fd_, buffer.data(), std::min(hurry_ ? buffer.size() : chunk_, most_ - got_.size()));
            if (n > 0) {
                got_.append(buffer, 0, size_t(n));
                size_ = got_.size();
                if (!hurry_) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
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
    size_t chunk_;
    int pauseMs_;
    size_t most_;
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

    // Prints the document shown to `target` by Ctrl+P, the file field and
    // Return, answering yes where it asks to replace a file.
    void PrintTo(Viewer& viewer, const std::string& target, bool replace = false) {
        frame_ = viewer.Frame();
        ASSERT_NE(frame_, 0u);
        d.Key(XK_p, {XK_Control_L});
        print_ = viewer.WaitForDialog();
        ASSERT_NE(print_, 0u);
        d.Key(XK_Tab);
        d.Key(XK_a, {XK_Control_L});
        d.Type(target);
        d.Key(XK_Return);
        if (replace) {
            ::Window question = 0;
            ASSERT_TRUE(WaitFor([&] {
                for (::Window w : viewer.Others())
                    if (w != print_ && d.HasKeyboard(w)) question = w;
                return question != 0;
            })) << "no question whether to replace the file";
            d.Key(XK_Left);
            d.Key(XK_Return);
        }
    }
    // The box over the print dialog, once it has the keyboard: its caption
    // and its text (Ctrl+C copies it).
    bool Box(Viewer& viewer, std::string& caption, std::string& told, ::Window besides = 0) {
        ::Window box = 0;
        if (!WaitFor([&] {
                for (::Window w : viewer.Others())
                    if (w != besides && w != print_ && d.HasKeyboard(w)) box = w;
                return box != 0;
            }, 30000))
            return false;
        caption = d.Text(box, d.A("_NET_WM_NAME"));
        d.Key(XK_c, {XK_Control_L});
        WaitFor([&] {
            told = Output("DISPLAY=" + d.name() + " timeout 5 xclip -o -selection clipboard 2>/dev/null");
            return !told.empty();
        });
        d.Key(XK_Return);
        return WaitFor([&] { return !d.Viewable(box); });
    }
    // The ink of the status bar's text field (left of the scale's label).
    int StatusInk() {
        const Desktop::Shot s = d.Screenshot(frame_);
        return s.Count(6, s.height - 22, s.width * 2 / 5, s.height - 4, Desktop::Shot::Dark);
    }
    // The window of the work, once it has the keyboard.
    ::Window WorkWindow(Viewer& viewer, int milliseconds) {
        ::Window work = 0;
        WaitFor([&] {
            for (::Window w : viewer.Others())
                if (d.Text(w, d.A("_NET_WM_NAME")) == "Запись" && d.HasKeyboard(w)) work = w;
            return work != 0;
        }, milliseconds);
        return work;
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
    // The window shows the making of the PDF first: the pipe's write has
    // begun once the reader has some of it.
    ASSERT_TRUE(WaitFor([&] { return reader.Size() > 0; }, 60000)) << "the reader got nothing";
    d.Key(XK_Escape);
    ASSERT_TRUE(reader.WaitForEnd(10000)) << "the write goes on";
    // The box over the print dialog, with the keyboard.
    std::string caption, told;
    ASSERT_TRUE(Box(viewer, caption, told, write)) << "no box";
    const size_t got = reader.Got().size();
    EXPECT_LT(got, pipeMost_);
    EXPECT_EQ(caption, "Печать");
    EXPECT_NE(told.find("запись прервана; получено " + std::to_string(got) + " из "), std::string::npos) << told;
    // The box closed, the print dialog stays for another try.
    d.Key(XK_Escape);
    EXPECT_TRUE(viewer.WaitForNoOther());
}

// The dialog goes, and the status bar says the PDF is printed, only once the
// reader has taken the whole of it: the reader has all when the dialog goes.
TEST_F(PipeOnDesktop, ThePrintIsDoneOnlyOnceTheReaderHasTheWholePdf) {
    Reader reader(pipe_, 65536, 100);
    ASSERT_TRUE(reader.Opened());
    Viewer viewer(dir, {document_});
    PrintTo(viewer, pipe_);
    ASSERT_TRUE(WaitFor([&] { return !d.Viewable(print_); }, 120000)) << "the print dialog stays";
    const size_t atTheEnd = reader.Size();
    ASSERT_TRUE(reader.WaitForEnd(10000));
    const std::string& pdf = reader.Got();
    EXPECT_EQ(atTheEnd, pdf.size()) << "done while the reader still lacked some of it";
    EXPECT_GT(pdf.size(), size_t(64 * 1024)) << "the PDF fits in a pipe";
    EXPECT_NE(pdf.find("%%EOF", pdf.size() > 16 ? pdf.size() - 16 : 0), std::string::npos) << "not whole";
    EXPECT_TRUE(viewer.WaitForNoOther()) << "a box stays";
    EXPECT_TRUE(WaitFor([&] { return StatusInk() > 0; })) << "the status bar does not say it printed";
}

// A reader that takes 1 KiB of a PDF the pipe holds whole and goes: the
// print is not done; the box says how much it took of how much. After it,
// and after a print cancelled in its dialog, the status bar says nothing of
// the print before, which went to a file.
TEST_F(PipeOnDesktop, AReaderThatGoesIsToldAndTheStatusBarForgetsTheLastPrint) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    Viewer viewer(dir); // the demonstration drawing: a PDF a pipe holds
    PrintTo(viewer, dir.file("first.pdf"));
    ASSERT_TRUE(WaitFor([&] { return !d.Viewable(print_); })) << "the print to a file failed";
    ASSERT_TRUE(WaitFor([&] { return StatusInk() > 0; })) << "the status bar does not say it printed";

    struct Case {
        const char* what;
        bool toPipe; // else the dialog is cancelled
    };
    for (const Case c : {Case{"a reader that goes", true}, Case{"cancelled", false}}) {
        SCOPED_TRACE(c.what);
        if (c.toPipe) {
            Reader reader(pipe_, 1024, 0, 1024);
            ASSERT_TRUE(reader.Opened());
            PrintTo(viewer, pipe_);
            std::string caption, told;
            ASSERT_TRUE(Box(viewer, caption, told)) << "no box";
            ASSERT_TRUE(reader.WaitForEnd(1000));
            EXPECT_EQ(caption, "Печать");
            EXPECT_NE(told.find("получатель закрыл канал; получено 1024 из "), std::string::npos) << told;
            EXPECT_TRUE(d.Viewable(print_)) << "the print dialog went";
            d.Key(XK_Escape);
        } else {
            PrintTo(viewer, dir.file("first.pdf"));
            // The name of the first print: asked whether to replace it; No,
            // then Escape ends the dialog.
            ::Window question = 0;
            ASSERT_TRUE(WaitFor([&] {
                for (::Window w : viewer.Others())
                    if (w != print_ && d.HasKeyboard(w)) question = w;
                return question != 0;
            }));
            EXPECT_EQ(d.Text(question, d.A("_NET_WM_NAME")), "Печать");
            d.Key(XK_Return); // No, the default
            EXPECT_TRUE(WaitFor([&] { return !d.Viewable(question); }));
            d.Key(XK_Escape);
        }
        EXPECT_TRUE(viewer.WaitForNoOther());
        EXPECT_TRUE(WaitFor([&] { return StatusInk() == 0; })) << "the status bar still tells of the last print";
        // Printed again, for the next case.
        PrintTo(viewer, dir.file("again.pdf"), std::filesystem::exists(dir.file("again.pdf")));
        ASSERT_TRUE(WaitFor([&] { return !d.Viewable(print_); }));
        ASSERT_TRUE(WaitFor([&] { return StatusInk() > 0; }));
    }
    EXPECT_EQ(viewer.Errors(), "");
}

// A print of a drawing of 100,000 objects to a file: the window of the work
// comes, with the keyboard, and Escape ends it; the old file stays as it
// was and nothing is left beside it.
TEST_F(PipeOnDesktop, ALongPrintToAFileShowsItsWorkAndEscapeLeavesTheOldFile) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    const std::string large = dir.file("larger.zdr"), folder = dir.file("out"), pdf = folder + "/a.pdf";
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " --objects 100000 '" + large + "' >/dev/null").c_str()), 0);
    std::filesystem::create_directory(folder);
    { std::ofstream(pdf) << "old"; }
    Viewer viewer(dir, {large});
    PrintTo(viewer, pdf, true);
    const ::Window work = WorkWindow(viewer, 30000);
    ASSERT_NE(work, 0u) << "no window of the work";
    d.Key(XK_Escape);
    std::string caption, told;
    ASSERT_TRUE(Box(viewer, caption, told, work)) << "no box";
    EXPECT_EQ(caption, "Печать");
    EXPECT_NE(told.find("запись прервана"), std::string::npos) << told;
    std::ifstream in(pdf);
    const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(now, "old");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder)) ++entries;
    EXPECT_EQ(entries, 1u) << "something was left beside the file";
    d.Key(XK_Escape);
    EXPECT_TRUE(viewer.WaitForNoOther());
    EXPECT_EQ(viewer.Errors(), "");
}

} // namespace

} // namespace pipe_desktop_test
