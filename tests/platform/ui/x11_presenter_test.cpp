// The X11 presenter against a real X server (skipped without $DISPLAY): a
// window's picture appears on the screen and a click there comes back as input.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "platform/ui/x11_presenter.h"

using namespace plat;

namespace {

std::vector<std::string> g_clicks;

// Lets the window system serve the X connection for a moment.
void Serve() {
    PumpWaitingMessages();
    usleep(5000);
}

LRESULT ClickProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_LBUTTONDOWN)
        g_clicks.push_back(std::to_string(GET_X_LPARAM(l)) + "," + std::to_string(GET_Y_LPARAM(l)));
    return DefWindowProc(h, m, w, l);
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
    ASSERT_TRUE(AttachX11Presenter());
    PumpWaitingMessages();
    XSync(probe, False);
    // Without a window manager the window sits where the window system put it.
    ::Window root = DefaultRootWindow(probe), shown = 0;
    for (int tries = 0; tries < 400 && !shown; ++tries) {
        Serve();
        ::Window rootReturn, parent, *children = nullptr;
        unsigned count = 0;
        XQueryTree(probe, root, &rootReturn, &parent, &children, &count);
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            XGetWindowAttributes(probe, children[i], &a);
            if (a.x == 40 && a.y == 30 && a.width == 80 && a.height == 60 && a.map_state == IsViewable)
                shown = children[i];
        }
        if (children) XFree(children);
    }
    ASSERT_NE(shown, 0u);
    unsigned long pixel = 0;
    for (int tries = 0; tries < 400; ++tries) {
        Serve();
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
    XSendEvent(probe, shown, False, ButtonPressMask, &press);
    XFlush(probe);
    for (int tries = 0; tries < 400 && g_clicks.empty(); ++tries) Serve();
    EXPECT_EQ(g_clicks, (std::vector<std::string>{"7,9"}));

    DestroyWindow(window);
    DetachX11Presenter();
    XCloseDisplay(probe);
}

} // namespace
