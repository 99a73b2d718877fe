// The viewer on an X server (run under xvfb-run by CTest): it shows the
// demonstration drawing in a window, and a wheel notch changes the scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "../../support/temp_dir.h"
#include "process.h"
// Last: the X headers define names such as None and Bool.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The mapped top-level window of the given size, or 0.
::Window FindWindow(Display* display, int width, int height) {
    ::Window root = DefaultRootWindow(display), rootReturn, parent, *children = nullptr, found = 0;
    unsigned count = 0;
    XQueryTree(display, root, &rootReturn, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a;
        XGetWindowAttributes(display, children[i], &a);
        if (a.width == width && a.height == height && a.map_state == IsViewable) found = children[i];
    }
    if (children) XFree(children);
    return found;
}

// The window's pixels, and how many of them are dark.
std::vector<unsigned long> Screenshot(Display* display, ::Window window, int width, int height, int& dark) {
    std::vector<unsigned long> pixels;
    dark = 0;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            pixels.push_back(p);
            if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) ++dark;
        }
    XDestroyImage(image);
    return pixels;
}

TEST(ViewerOnX, ShowsTheDrawingAndZoomsByTheWheel) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    Display* display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "the X server cannot be reached";
    z5test::TempDir dir;
    std::filesystem::create_directory(dir.file("run"), dir.path());
    std::string demo = dir.file("demo.zdr");
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + demo + "'").c_str()), 0);
    z5test::Child viewer(Z5_VIEWER, {demo}, dir.file("stderr.txt"), {"XDG_RUNTIME_DIR=" + dir.file("run")});
    ASSERT_TRUE(viewer.Started());

    const int width = 800, height = 600; // the frame's first size
    ::Window window = 0;
    for (int tries = 0; tries < 1500 && !window; ++tries) {
        window = FindWindow(display, width, height);
        if (!window) usleep(20000);
    }
    ASSERT_NE(window, 0u) << z5test::ReadFile(dir.file("stderr.txt"));

    // Not blank: the sheet and its lines.
    int dark = 0;
    std::vector<unsigned long> before;
    for (int tries = 0; tries < 500; ++tries) {
        before = Screenshot(display, window, width, height, dark);
        if (dark > 2000) break;
        usleep(20000);
    }
    EXPECT_GT(dark, 2000);
    std::sort(before.begin(), before.end());
    EXPECT_GE(std::unique(before.begin(), before.end()) - before.begin(), 3); // ground, sheet, lines
    before = Screenshot(display, window, width, height, dark);
    int darkBefore = dark;

    // One notch away from the user at the flange's centre zooms in.
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = window;
    press.xbutton.button = 4;
    press.xbutton.x = width / 3;
    press.xbutton.y = height / 2;
    XSendEvent(display, window, False, ButtonPressMask, &press);
    XFlush(display);
    std::vector<unsigned long> after;
    for (int tries = 0; tries < 500; ++tries) {
        after = Screenshot(display, window, width, height, dark);
        if (after != before) break;
        usleep(20000);
    }
    EXPECT_NE(after, before);
    EXPECT_NE(dark, darkBefore);
    viewer.Stop();
    XCloseDisplay(display);
}

} // namespace
