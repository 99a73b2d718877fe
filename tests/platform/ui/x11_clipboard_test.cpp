// A text field's clipboard and primary selection on a real X server (skipped
// without $DISPLAY): texts go to and come from another program on the display
// as UTF-8; an owner that never answers, one that sends ten megabytes with
// zeros and control characters in them, or one that keeps an incremental
// transfer going for ever (x11_selection_owner), leaves the field sound, the
// paste ends within seconds and the keys that come meanwhile are kept.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/platform/ui/selection_owner.h"
#include "tests/support/temp_dir.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/window.h"
#include "platform/ui/x11_presenter.h"

namespace x11_clipboard_test {

using namespace plat;

namespace {

void Serve() {
    PumpWaitingMessages();
    usleep(5000);
}

// Another program on the display: it takes a selection and answers requests
// for its text as UTF-8 from a thread of its own, or never answers. A text
// larger than a chunk goes incrementally (INCR), as large transfers do.
class ForeignOwner {
public:
    ForeignOwner(const char* selection, std::string utf8, bool answers)
        : text_(std::move(utf8)), answers_(answers) {
        display_ = XOpenDisplay(nullptr);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        selection_ = XInternAtom(display_, selection, False);
        XSetSelectionOwner(display_, selection_, window_, CurrentTime);
        XSync(display_, False);
        thread_ = std::thread([this] { Run(); });
    }
    ~ForeignOwner() {
        stop_ = true;
        thread_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }
    int requests() const { return requests_; }

private:
    static constexpr size_t kChunk = 256 * 1024;

    void Run() {
        const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False),
                   incr = XInternAtom(display_, "INCR", False);
        // The incremental transfer under way: the requestor, its property, how far.
        ::Window to = 0;
        Atom property = None;
        size_t sent = 0;
        while (!stop_) {
            while (XPending(display_)) {
                XEvent e;
                XNextEvent(display_, &e);
                if (e.type == PropertyNotify && e.xproperty.window == to && e.xproperty.atom == property &&
                    e.xproperty.state == PropertyDelete) {
                    // The requestor took a chunk: the next one, an empty one at the end.
                    const size_t n = std::min(kChunk, text_.size() - sent);
                    XChangeProperty(display_, to, property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data() + sent), int(n));
                    sent += n;
                    if (n == 0) to = 0;
                    XFlush(display_);
                }
                if (e.type != SelectionRequest) continue;
                ++requests_;
                if (!answers_) continue;
                const XSelectionRequestEvent& q = e.xselectionrequest;
                XEvent reply = z5test::SelectionReply(q, None);
                if (q.target == utf8 && text_.size() <= kChunk) {
                    XChangeProperty(display_, q.requestor, q.property, utf8, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(text_.data()), int(text_.size()));
                    reply.xselection.property = q.property;
                } else if (q.target == utf8) {
                    XSelectInput(display_, q.requestor, PropertyChangeMask);
                    long size = long(text_.size());
                    XChangeProperty(display_, q.requestor, q.property, incr, 32, PropModeReplace,
                                    reinterpret_cast<unsigned char*>(&size), 1);
                    to = q.requestor;
                    property = q.property;
                    sent = 0;
                    reply.xselection.property = q.property;
                }
                XSendEvent(display_, q.requestor, False, NoEventMask, &reply);
                XFlush(display_);
            }
            usleep(1000);
        }
    }

    Display* display_ = nullptr;
    ::Window window_ = 0;
    Atom selection_ = None;
    std::string text_;
    bool answers_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// The owner program of the tests (x11_selection_owner) in one of its modes,
// from its start to its report.
class OwnerProgram {
public:
    explicit OwnerProgram(const char* mode) {
        const std::string out = dir_.file("owner.out");
        pid_ = fork();
        if (pid_ == 0) {
            const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            execl(Z5_SELECTION_OWNER, Z5_SELECTION_OWNER, mode, "clipboard", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~OwnerProgram() { Stop(); }
    // Ends it and reads what it did.
    z5test::SelectionOwnerReport Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        return z5test::SelectionOwnerReport::Read(dir_.file("owner.out"));
    }

private:
    z5test::TempDir dir_;
    pid_t pid_ = -1;
};

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        probe = XOpenDisplay(nullptr);
        if (!probe) GTEST_SKIP() << "the X server cannot be reached";
        WNDCLASS wc;
        wc.className = "X11ClipboardHost";
        wc.proc = DefWindowProc;
        wc.background = RGB(255, 255, 255);
        RegisterClass(wc);
        host = CreateWindowEx(0, "X11ClipboardHost", "host", WS_POPUP | WS_VISIBLE, 20, 20, 220, 60, nullptr,
                              0, nullptr, nullptr);
        field =
            CreateWindowEx(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 22, host, 1, nullptr, nullptr);
        ASSERT_TRUE(AttachX11Presenter());
        SetActiveWindow(host);
        SetFocus(field);
        PumpWaitingMessages();
    }
    void TearDown() override {
        if (!probe) return;
        DestroyWindow(host);
        DetachX11Presenter();
        XCloseDisplay(probe);
    }
    // What another program gets when it asks for the selection as UTF-8,
    // once the display names an owner of it.
    std::string AskAsOtherProgram(const char* selection) {
        for (int tries = 0; tries < 400 && XGetSelectionOwner(probe, XInternAtom(probe, selection, False)) == None;
             ++tries)
            Serve();
        ::Window w = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 1, 1, 0, 0, 0);
        const Atom property = XInternAtom(probe, "PROBE", False),
                   utf8 = XInternAtom(probe, "UTF8_STRING", False);
        XConvertSelection(probe, XInternAtom(probe, selection, False), utf8, property, w, CurrentTime);
        XFlush(probe);
        std::string text = "(no answer)";
        for (int tries = 0; tries < 400; ++tries) {
            Serve();
            XEvent e;
            if (!XCheckTypedWindowEvent(probe, w, SelectionNotify, &e)) continue;
            text = "(refused)";
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            if (e.xselection.property != None &&
                XGetWindowProperty(probe, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data) == Success &&
                data && type == utf8)
                text.assign(reinterpret_cast<char*>(data), count);
            if (data) XFree(data);
            break;
        }
        XDestroyWindow(probe, w);
        return text;
    }
    // Waits until the display names an owner of the clipboard other than the one it named before.
    void UntilOwned(::Window before) {
        const Atom clipboard = XInternAtom(probe, "CLIPBOARD", False);
        for (int tries = 0; tries < 400 && XGetSelectionOwner(probe, clipboard) == before; ++tries) usleep(5000);
        UntilTakenAway(Selection::Clipboard);
    }
    ::Window ClipboardOwner() { return XGetSelectionOwner(probe, XInternAtom(probe, "CLIPBOARD", False)); }
    // The X window of the host, as another program on the display finds it.
    ::Window HostWindow() {
        ::Window rootReturn, parent, *children = nullptr, found = 0;
        unsigned count = 0;
        XQueryTree(probe, DefaultRootWindow(probe), &rootReturn, &parent, &children, &count);
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(probe, children[i], &name) && name && std::string(name) == "host") found = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
        return found;
    }
    // Waits until the window system has heard that another program took the selection.
    static void UntilTakenAway(Selection which) {
        std::string held;
        for (int tries = 0; tries < 400 && OwnSelectionText(which, held); ++tries) Serve();
    }

    Display* probe = nullptr;
    HWND host = nullptr, field = nullptr;
};

// "Ёлка №5" in the system's code page and in UTF-8.
const char* const kTree = "\xA8\xEB\xEA\xE0 \xB9"
                          "5";
const char* const kTreeUtf8 = "Ёлка №5";

TEST_F(X11Clipboard, TextsTravelBetweenTheFieldAndAnotherProgram) {
    SetWindowText(field, kTree);
    SendMessage(field, EM_SETSEL, 0, -1);
    SendMessage(field, WM_COPY, 0, 0);
    EXPECT_EQ(AskAsOtherProgram("CLIPBOARD"), kTreeUtf8);
    // A selection the user makes is the primary selection.
    SendMessage(field, EM_SETSEL, WPARAM(-1), 0);
    InjectKey(VK_SHIFT, true);
    InjectKey(VK_HOME, true);
    InjectKey(VK_HOME, false);
    InjectKey(VK_SHIFT, false);
    std::string held;
    for (int tries = 0; tries < 400 && !OwnSelectionText(Selection::Primary, held); ++tries) Serve();
    EXPECT_EQ(AskAsOtherProgram("PRIMARY"), kTreeUtf8);

    // Another program's texts come in converted to the code page.
    ForeignOwner clipboard("CLIPBOARD", "ель, " + std::string(kTreeUtf8), true);
    UntilTakenAway(Selection::Clipboard);
    SendMessage(field, EM_SETSEL, 0, -1);
    SendMessage(field, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(field), "\xE5\xEB\xFC, " + std::string(kTree));
    ForeignOwner primary("PRIMARY", "+", true);
    UntilTakenAway(Selection::Primary);
    SendMessage(field, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(1, 10)); // at the start
    EXPECT_EQ(WindowText(field), "+\xE5\xEB\xFC, " + std::string(kTree));
}

TEST_F(X11Clipboard, AnOwnerThatNeverAnswersLeavesTheFieldAsItWasWithinASecond) {
    SetWindowText(field, "kept");
    ForeignOwner silent("CLIPBOARD", "never", false);
    UntilTakenAway(Selection::Clipboard);
    const auto start = std::chrono::steady_clock::now();
    SendMessage(field, WM_PASTE, 0, 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GT(silent.requests(), 0) << "the owner was asked";
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
    EXPECT_EQ(WindowText(field), "kept");
    SendMessage(field, WM_CHAR, '!', 0);
    EXPECT_EQ(WindowText(field), "kept!") << "and the field goes on";
}

TEST_F(X11Clipboard, TenMegabytesWithZerosAndControlCharactersFillTheFieldToItsLimit) {
    std::string huge;
    huge.reserve(10 << 20);
    while (huge.size() < (10u << 20)) huge += std::string("ab\0c\x01\x1b", 6);
    ForeignOwner owner("CLIPBOARD", huge, true);
    UntilTakenAway(Selection::Clipboard);
    SendMessage(field, WM_PASTE, 0, 0);
    const std::string text = WindowText(field);
    EXPECT_EQ(text.size(), 30000u);
    EXPECT_EQ(text.substr(0, 6), "abcabc");
    EXPECT_EQ(text.find_first_of(std::string("\x01\x1b", 2)), std::string::npos);
}

// How long a paste keeps a transfer going at most, whatever the owner does:
// its three seconds, with room for a machine under load.
constexpr auto kTransferEnds = std::chrono::milliseconds(6000);
constexpr long long kChunk = 256 * 1024;

// An endless trickle (16 bytes every 0.9 s) is given up by the deadline:
// the field keeps its text.
TEST_F(X11Clipboard, AnEndlessDripIsGivenUpByTheDeadlineAndTheFieldKeepsItsText) {
    SetWindowText(field, "kept");
    const ::Window before = ClipboardOwner();
    OwnerProgram owner("drip");
    UntilOwned(before);
    const auto start = std::chrono::steady_clock::now();
    SendMessage(field, WM_PASTE, 0, 0);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GT(waited, std::chrono::milliseconds(2000)) << "the chunks came within the patience";
    EXPECT_LT(waited, kTransferEnds);
    EXPECT_EQ(WindowText(field), "kept");
    const z5test::SelectionOwnerReport r = owner.Stop();
    EXPECT_EQ(r.requests, 1);
    EXPECT_GE(r.taken, 1);
    EXPECT_LE(r.sent, 5);
}

// Chunks of 256 KiB without end, as fast as they are taken: the paste asks
// for no more than the field can take (its 30,000 characters, with room for
// what it drops) and fills the field to its limit, however busy the machine
// (a transfer up to the paste's own limit could miss the deadline there and
// leave the field as it was, telling nothing).
TEST_F(X11Clipboard, AnEndlessFloodStopsAtWhatTheFieldTakes) {
    SetWindowText(field, "kept");
    SendMessage(field, EM_SETSEL, 0, -1);
    const ::Window before = ClipboardOwner();
    OwnerProgram owner("flood");
    UntilOwned(before);
    SendMessage(field, WM_PASTE, 0, 0);
    const z5test::SelectionOwnerReport r = owner.Stop();
    EXPECT_EQ(r.requests, 1);
    EXPECT_LE(r.sent * kChunk, 30000 * 4 + (1 << 20) + kChunk) << "chunks asked for past what the field takes";
    EXPECT_LT(r.seconds, std::chrono::duration<double>(kTransferEnds).count());
    const std::string text = WindowText(field);
    EXPECT_TRUE(text.size() == 30000 && text.find_first_not_of('x') == std::string::npos) << text.size();
}

// Keys that come while a paste waits for an owner that never answers are
// kept and handled after it, in their order.
TEST_F(X11Clipboard, KeysThatComeWhileAPasteWaitsAreKept) {
    SetWindowText(field, "keep");
    SendMessage(field, EM_SETSEL, 4, 4);
    const ::Window before = ClipboardOwner();
    OwnerProgram owner("silent");
    UntilOwned(before);
    const ::Window host = HostWindow();
    ASSERT_NE(host, 0u);
    // Another program sends the keys z, z to the host's window while the paste waits.
    std::thread typist([&] {
        Display* d = XOpenDisplay(nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (int i = 0; i < 2; ++i)
            for (int type : {KeyPress, KeyRelease}) {
                XEvent e{};
                e.xkey.type = type;
                e.xkey.display = d;
                e.xkey.window = host;
                e.xkey.root = DefaultRootWindow(d);
                e.xkey.keycode = XKeysymToKeycode(d, 'z');
                e.xkey.same_screen = True;
                XSendEvent(d, host, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
                XFlush(d);
            }
        XCloseDisplay(d);
    });
    SendMessage(field, WM_PASTE, 0, 0);
    typist.join();
    EXPECT_EQ(WindowText(field), "keep") << "nothing pasted";
    for (int tries = 0; tries < 200 && WindowText(field) != "keepzz"; ++tries) Serve();
    EXPECT_EQ(WindowText(field), "keepzz");
    EXPECT_EQ(owner.Stop().requests, 1);
}

} // namespace

} // namespace x11_clipboard_test
