// The X11 presenter against a real X server (skipped without $DISPLAY): a
// window's picture appears on the screen and a click there comes back as input.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include <X11/Xatom.h>

#include "platform/ui/drop.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"
#include "platform/ui/window_state.h"
#include "platform/ui/x11_presenter.h"
#include "tests/platform/ui/selection_owner.h"

namespace x11_presenter_test {

using namespace plat;

namespace {

// Each test plays a second X client: it opens its own connection, finds the X window the presenter
// made, sends it events and checks what reaches the window procedure or the screen. ClickProc
// turns input messages into short texts in g_clicks, which the tests compare in order. The list is
// shared by the tests, so a step that expects exact contents needs it empty beforehand. Both sides
// run on one thread, so waiting is done by polling loops that call Serve up to 400 times. Teardown
// destroys the window, detaches the presenter and then closes the connection.
std::vector<std::string> g_clicks;

// Lets the window system serve the X connection for a moment.
void Serve() {
    PumpWaitingMessages();
    // Five milliseconds a turn: a loop of 400 tries gives up after roughly two seconds or a little
    // more.
    usleep(5000);
}

LRESULT ClickProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_LBUTTONDOWN)
        g_clicks.push_back(std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
    // The wheel's turn is the signed high word of WPARAM. Without the cast to int16_t a notch of
    // -120 would be logged as 65416.
    if (m == WM_MOUSEWHEEL) g_clicks.push_back("wheel " + std::to_string(int16_t(HIWORD(w))));
    if (m == WM_DROPFILES) {
        auto drop = reinterpret_cast<HDROP>(w);
        char name[64];
        // The index 0xFFFFFFFF asks for the number of files instead of a name; it is asked once,
        // before the loop.
        for (unsigned i = 0, n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0); i < n; ++i) {
            DragQueryFile(drop, i, name, sizeof name);
            g_clicks.push_back(std::string("drop ") + name);
        }
        // The names are already copied into g_clicks here; the drop handle must not be used after
        // this call.
        DragFinish(drop);
    }
    return DefWindowProc(h, m, w, l);
}

// The X window the presenter shows at that place and size, or 0. Without a
// window manager the window sits where the window system put it.
::Window Shown(Display* probe, int x, int y, int w, int h) {
    ::Window root = DefaultRootWindow(probe), shown = 0;
    for (int tries = 0; tries < 400 && !shown; ++tries) {
        Serve();
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(probe, root, &rootReturn, &parent, &children, &count);
        // XQueryTree lists children from the bottom of the stack to the top and the loop does not
        // stop at a match, so of several windows with the same place and size the topmost is
        // returned.
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            XGetWindowAttributes(probe, children[i], &a);
            // A window exists before it is mapped, hence the test for IsViewable. Positions are
            // relative to the parent, which is the root here, so they are screen coordinates.
            if (a.x == x && a.y == y && a.width == w && a.height == h && a.map_state == IsViewable)
                shown = children[i];
        }
        if (children) XFree(children);
    }
    return shown;
}

// A format 32 message carries five longs. Missing values stay zero and values past the fifth are
// ignored. With an empty event mask the server delivers the message to the client that created the
// target window.
void ClientMessageTo(Display* probe, ::Window target, const char* type, std::vector<long> data) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = XInternAtom(probe, type, False);
    e.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) e.xclient.data.l[i] = data[i];
    XSendEvent(probe, target, False, NoEventMask, &e);
    XFlush(probe);
}

TEST(DropFiles, UriListsGiveLocalFiles) {
    // Three entries survive: an empty host, the host localhost and the form with a single slash,
    // with %20 decoded to a space. The comment, the other host, the http address, the cut-off
    // escape %2, the encoded zero byte and the relative path are left out. Lines may end in CRLF
    // or LF.
    EXPECT_EQ(FilesOfUriList(
                  "# comment\r\nfile:///home/a%20b.zdr\r\nfile://localhost/tmp/c.zfr\n"
                  "file://elsewhere/d.zdr\nhttp://x/e.zdr\nfile:///bad%2\nfile:///nul%00x\nfile:relative\n"
                  "file:/f.zdr"),
              (std::vector<std::string>{"/home/a b.zdr", "/tmp/c.zfr", "/f.zdr"}));
    HDROP drop = CreateDrop({"/a/long-name.zdr", "/b"}, {3, 4});
    char small[8];
    EXPECT_EQ(DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0), 2u);
    // The return value is the full length of the name, 16, though the buffer of 8 takes only 7
    // characters and the terminating zero.
    EXPECT_EQ(DragQueryFile(drop, 0, small, sizeof small), 16u);
    EXPECT_STREQ(small, "/a/long");
    EXPECT_EQ(DragQueryFile(drop, 2, small, sizeof small), 0u);
    POINT at{};
    EXPECT_TRUE(DragQueryPoint(drop, &at));
    EXPECT_EQ(at.x, 3);
    DragFinish(drop);
}

TEST(X11Presenter, ShowsWindowsAndReturnsTheirInput) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "the X server cannot be reached";
    WNDCLASS wc;
    wc.className = "X11Shown";
    wc.proc = ClickProc;
    wc.background = RGB(200, 30, 40);
    RegisterClass(wc);
    HWND window = CreateWindowEx(0, "X11Shown", "shown", WS_POPUP | WS_VISIBLE, 40, 30, 80, 60, nullptr, 0,
                                 nullptr, nullptr);
    // The window was created before the presenter is attached, so this also checks that windows
    // already there get shown.
    ASSERT_TRUE(AttachX11Presenter());
    PumpWaitingMessages();
    XSync(probe, False);
    ::Window root = DefaultRootWindow(probe), shown = Shown(probe, 40, 30, 80, 60);
    ASSERT_NE(shown, 0u);
    unsigned long pixel = 0;
    for (int tries = 0; tries < 400; ++tries) {
        Serve();
        // The pixel is read from the root window, so it is what the screen shows: (50, 40) lies 10
        // pixels right of and below the window's corner at (40, 30). The loop repeats because a
        // window can be viewable before it is painted.
        XImage* image = XGetImage(probe, root, 50, 40, 1, 1, AllPlanes, ZPixmap);
        pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        if (pixel == 0xC81E28) break;
    }
    EXPECT_EQ(pixel, 0xC81E28ul); // red 200, green 30, blue 40

    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = shown;
    press.xbutton.button = 1;
    press.xbutton.x = 7;
    press.xbutton.y = 9;
    // The server passes this event only to clients that selected button presses on the window, so
    // the test also depends on the presenter having asked for them.
    XSendEvent(probe, shown, False, ButtonPressMask, &press);
    XFlush(probe);
    for (int tries = 0; tries < 400 && g_clicks.empty(); ++tries) Serve();
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"7,9"}));

    DestroyWindow(window);
    DetachX11Presenter();
    XCloseDisplay(probe);
}

TEST(X11Presenter, WheelResizeAndDroppedFilesComeBackAsMessages) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "the X server cannot be reached";
    WNDCLASS wc;
    wc.className = "X11Input";
    wc.proc = ClickProc;
    RegisterClass(wc);
    HWND window = CreateWindowEx(0, "X11Input", "input", WS_POPUP | WS_VISIBLE, 60, 50, 90, 70, nullptr, 0,
                                 nullptr, nullptr);
    ASSERT_TRUE(AttachX11Presenter());
    PumpWaitingMessages();
    ::Window shown = Shown(probe, 60, 50, 90, 70);
    ASSERT_NE(shown, 0u);
    // Clicks logged by an earlier test in the same process would otherwise count towards the two
    // entries awaited below.
    g_clicks.clear();

    // Buttons 4 and 5: a notch of the wheel each way.
    for (unsigned button : {4u, 5u}) {
        XEvent press{};
        press.xbutton.type = ButtonPress;
        press.xbutton.window = shown;
        press.xbutton.button = button;
        press.xbutton.x = 10;
        press.xbutton.y = 10;
        XSendEvent(probe, shown, False, ButtonPressMask, &press);
    }
    XFlush(probe);
    for (int tries = 0; tries < 400 && g_clicks.size() < 2; ++tries) Serve();
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"wheel 120", "wheel -120"}));

    // Resizing the X window resizes the window.
    g_clicks.clear();
    XResizeWindow(probe, shown, 120, 80);
    XFlush(probe);
    RECT r{};
    for (int tries = 0; tries < 400; ++tries) {
        Serve();
        GetWindowRect(window, &r);
        // Only the width ends the wait; the height is checked afterwards and so must change in the
        // same step.
        if (r.right - r.left == 120) break;
    }
    EXPECT_EQ(r.right - r.left, 120);
    EXPECT_EQ(r.bottom - r.top, 80);

    // A drop: enter, position, drop; the presenter asks for the URI list,
    // which the source window hands over.
    g_clicks.clear();
    ::Window source = XCreateSimpleWindow(probe, DefaultRootWindow(probe), 0, 0, 5, 5, 0, 0, 0);
    Atom selection = XInternAtom(probe, "XdndSelection", False);
    // The source must own the selection before the drop is announced, because the server sends the
    // presenter's request for the data to the owner.
    XSetSelectionOwner(probe, selection, source, CurrentTime);
    // The top byte of the second value is the protocol version, 5. Its lowest bit is clear,
    // meaning no longer type list to fetch, and the three type slots are empty.
    ClientMessageTo(probe, shown, "XdndEnter", {long(source), 5L << 24, 0, 0, 0});
    // The pointer position is packed in root coordinates, x in the high half: (70, 60) is the
    // point (10, 10) of the window at (60, 50).
    ClientMessageTo(probe, shown, "XdndPosition", {long(source), 0, (70L << 16) | 60, CurrentTime, 0});
    ClientMessageTo(probe, shown, "XdndDrop", {long(source), 0, CurrentTime, 0, 0});
    bool answered = false, finished = false;
    // The data request, the finish message and the window's own message may come in different
    // turns, so the loop waits for all three.
    for (int tries = 0; tries < 400 && !(answered && finished && !g_clicks.empty()); ++tries) {
        Serve();
        // The source's side is served in the same loop as the presenter, since the presenter
        // cannot get its list until this connection answers. Other events are read and dropped.
        while (XPending(probe)) {
            XEvent e;
            XNextEvent(probe, &e);
            if (e.type == SelectionRequest) {
                const std::string list = "file:///tmp/dropped%20one.zdr\r\nfile:///tmp/two.zfr\r\n";
                XSelectionRequestEvent& q = e.xselectionrequest;
                // The property is written before the reply is sent: the reply tells the requestor
                // that the data is there to read.
                XChangeProperty(probe, q.requestor, q.property, q.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), int(list.size()));
                XEvent reply = z5test::SelectionReply(q, q.property);
                XSendEvent(probe, q.requestor, False, NoEventMask, &reply);
                XFlush(probe);
                answered = true;
            } else if (e.type == ClientMessage &&
                       e.xclient.message_type == XInternAtom(probe, "XdndFinished", False)) {
                // The second value of the message reports whether the target accepted the drop, so
                // a refused drop leaves finished false.
                finished = e.xclient.data.l[1] == 1;
            }
        }
    }
    EXPECT_TRUE(answered);
    EXPECT_TRUE(finished);
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"drop /tmp/dropped one.zdr", "drop /tmp/two.zfr"}));

    XDestroyWindow(probe, source);
    DestroyWindow(window);
    DetachX11Presenter();
    XCloseDisplay(probe);
}

// While the presenter is attached the windows are laid out on the display's
// screen: its size is the screen's in the metrics, a maximized window fills
// it, and a new resolution of the screen is followed. Detached, the size the
// system had comes back.
TEST(X11Presenter, TheScreenIsTheDisplays) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "the X server cannot be reached";
    const int width = DisplayWidth(probe, DefaultScreen(probe)), height = DisplayHeight(probe, DefaultScreen(probe));
    // Taken before attaching, as attaching replaces these metrics; the end of the test compares
    // against them.
    const int before[2] = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ASSERT_TRUE(AttachX11Presenter());
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height);
    WNDCLASS wc;
    wc.className = "X11Maximized";
    wc.proc = ClickProc;
    RegisterClass(wc);
    HWND window = CreateWindowEx(0, "X11Maximized", "maximized", WS_POPUP | WS_VISIBLE, 30, 20, 100, 80, nullptr, 0,
                                 nullptr, nullptr);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, width);
    EXPECT_EQ(r.bottom - r.top, height);
    // The server tells of a new size of the root window.
    ::Window root = DefaultRootWindow(probe);
    XEvent resized{};
    resized.xconfigure.type = ConfigureNotify;
    resized.xconfigure.event = root;
    resized.xconfigure.window = root;
    resized.xconfigure.width = width - 100;
    resized.xconfigure.height = height - 50;
    // The real screen keeps its size; only the event claims 100 pixels less in width and 50 less
    // in height. The checks below therefore hold only if the new size is taken from the event and
    // not asked from the server.
    XSendEvent(probe, root, False, StructureNotifyMask, &resized);
    XFlush(probe);
    for (int tries = 0; tries < 400 && GetSystemMetrics(SM_CXSCREEN) == width; ++tries) Serve();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width - 100);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), height - 50);
    DestroyWindow(window);
    DetachX11Presenter();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), before[0]);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), before[1]);
    XCloseDisplay(probe);
}

} // namespace

}  // namespace x11_presenter_test
