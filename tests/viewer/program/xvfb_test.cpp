// The viewer on an X server (run under xvfb-run by CTest): it shows the
// demonstration drawing in a window, whose screenshot is kept as a PNG, a
// wheel notch changes the scale, and F3 shows the Open dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../../support/temp_dir.h"
#include "platform/ui/sysparams.h"
#include "process.h"
#include <cairo.h>
#include "x_windows.h"

namespace xvfb_test {

namespace {

using z5test::SendKey;
using z5test::Viewable;

// The mapped top-level window of the given size, or 0.
::Window FindWindow(Display* display, int width, int height) {
    ::Window found = 0;
    for (::Window w : Viewable(display)) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, w, &a) && a.width == width && a.height == height) found = w;
    }
    return found;
}

// The program's window once it is on the screen, or 0 after half a minute.
::Window WaitForWindow(Display* display, int width, int height) {
    ::Window window = 0;
    for (int tries = 0; tries < 1500 && !window; ++tries) {
        window = FindWindow(display, width, height);
        if (!window) usleep(20000);
    }
    return window;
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

// The viewer on the X server with the demonstration drawing, and its frame.
class ViewerOnX : public ::testing::Test {
protected:
    static constexpr int width = 800, height = 600; // the frame's first size

    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
        display = z5test::OpenWatchingDisplay(nullptr);
        if (!display) GTEST_SKIP() << "the X server cannot be reached";
        std::filesystem::create_directory(dir.file("run"), dir.path());
        std::string demo = dir.file("demo.zdr");
        ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + demo + "'").c_str()), 0);
        viewer = std::make_unique<z5test::Child>(Z5_VIEWER, std::vector<std::string>{demo}, dir.file("stderr.txt"),
                                                 std::vector<std::string>{"XDG_RUNTIME_DIR=" + dir.file("run")});
        ASSERT_TRUE(viewer->Started());
        window = WaitForWindow(display, width, height);
        ASSERT_NE(window, 0u) << z5test::ReadFile(dir.file("stderr.txt"));
    }
    void TearDown() override {
        if (viewer) viewer->Stop();
        if (display) XCloseDisplay(display);
    }

    Display* display = nullptr;
    z5test::TempDir dir;
    std::unique_ptr<z5test::Child> viewer;
    ::Window window = 0;
};

TEST_F(ViewerOnX, ShowsTheDrawingAndZoomsByTheWheel) {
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

    // The screenshot as a PNG beside the test's other files (the scratch
    // folder's parent when CTest runs it, so that it can be looked at), read
    // back: more than one colour.
    const char* scratch = std::getenv("Z5_TEST_TMP");
    std::string png = scratch ? std::string(scratch) + "/viewer_frame.png" : dir.file("viewer_frame.png");
    cairo_surface_t* shot = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* row = cairo_image_surface_get_data(shot);
    int stride = cairo_image_surface_get_stride(shot);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(row + y * stride)[x] =
                uint32_t(before[size_t(y * width + x)] & 0xFFFFFF);
    cairo_surface_mark_dirty(shot);
    ASSERT_EQ(cairo_surface_write_to_png(shot, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    cairo_surface_t* back = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    cairo_surface_flush(back);
    std::vector<uint32_t> colours;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(back) +
                                                 y * cairo_image_surface_get_stride(back));
        colours.insert(colours.end(), line, line + width);
    }
    cairo_surface_destroy(back);
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 1);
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
}

TEST_F(ViewerOnX, F3ShowsTheOpenDialog) {
    std::vector<::Window> before = Viewable(display);

    // F3 again while the program is still starting up.
    ::Window dialog = 0;
    for (int tries = 0; tries < 500 && !dialog; ++tries) {
        if (tries % 25 == 0) SendKey(display, window, XK_F3);
        for (::Window w : Viewable(display))
            if (std::find(before.begin(), before.end(), w) == before.end()) dialog = w;
        if (!dialog) usleep(20000);
    }
    ASSERT_NE(dialog, 0u) << "no Open dialog" << z5test::ReadFile(dir.file("stderr.txt"));
    XWindowAttributes a;
    XGetWindowAttributes(display, dialog, &a);
    // Its controls and the preview panel: not blank.
    std::vector<unsigned long> pixels;
    int dark = 0;
    for (int tries = 0; tries < 200; ++tries) {
        pixels = Screenshot(display, dialog, a.width, a.height, dark);
        if (dark > 200) break;
        usleep(20000);
    }
    EXPECT_GT(dark, 200) << "the dialog shows no text";
    std::sort(pixels.begin(), pixels.end());
    EXPECT_GE(std::unique(pixels.begin(), pixels.end()) - pixels.begin(), 3);

    // Escape closes it.
    bool closed = false;
    for (int tries = 0; tries < 500 && !closed; ++tries) {
        if (tries % 25 == 0) SendKey(display, dialog, XK_Escape);
        std::vector<::Window> now = Viewable(display);
        closed = std::find(now.begin(), now.end(), dialog) == now.end();
        if (!closed) usleep(20000);
    }
    EXPECT_TRUE(closed);
}

// Pixels of a colour in a rectangle of a screenshot: the button face, or
// white (the bars' raised edges; the view's ground is the face colour).
int Pixels(const std::vector<unsigned long>& shot, int width, int left, int top, int right, int bottom,
           unsigned long colour) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += (shot[size_t(y * width + x)] & 0xFFFFFF) == colour;
    return n;
}
int FacePixels(const std::vector<unsigned long>& shot, int width, int left, int top, int right, int bottom) {
    return Pixels(shot, width, left, top, right, bottom, 0xC0C0C0);
}
int WhitePixels(const std::vector<unsigned long>& shot, int width, int left, int top, int right, int bottom) {
    return Pixels(shot, width, left, top, right, bottom, 0xFFFFFF);
}
// The buttons' pictures have black in them; the view's ground has none.
int BlackPixels(const std::vector<unsigned long>& shot, int width, int left, int top, int right, int bottom) {
    return Pixels(shot, width, left, top, right, bottom, 0x000000);
}

// Writes a screenshot as a PNG beside the test's files.
void KeepScreenshot(const std::vector<unsigned long>& shot, int width, int height, const std::string& name) {
    const char* scratch = std::getenv("Z5_TEST_TMP");
    if (!scratch) return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    auto* row = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(row + y * stride)[x] = uint32_t(shot[size_t(y * width + x)] & 0xFFFFFF);
    cairo_surface_mark_dirty(image);
    cairo_surface_write_to_png(image, (std::string(scratch) + "/" + name).c_str());
    cairo_surface_destroy(image);
}

void SendButton(Display* display, ::Window window, int type, int x, int y) {
    XEvent event{};
    event.type = type;
    if (type == MotionNotify) {
        event.xmotion.window = window;
        event.xmotion.x = x;
        event.xmotion.y = y;
        event.xmotion.state = Button1Mask;
        XSendEvent(display, window, False, PointerMotionMask, &event);
    } else {
        event.xbutton.window = window;
        event.xbutton.button = 1;
        event.xbutton.x = x;
        event.xbutton.y = y;
        XSendEvent(display, window, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    XFlush(display);
    usleep(50000);
}

TEST(ViewerBarsOnX, BarsShowAndTheToolBarDocksAtTheTop) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    Display* display = z5test::OpenWatchingDisplay(nullptr);
    if (!display) GTEST_SKIP() << "the X server cannot be reached";
    z5test::TempDir dir;
    std::filesystem::create_directory(dir.file("run"), dir.path());
    std::string demo = dir.file("demo.zdr");
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + demo + "'").c_str()), 0);
    const int width = 800, height = 600, menu = plat::GetSystemMetrics(plat::SM_CYMENU);
    // An earlier viewer's frame may still be on the screen for a moment.
    for (int tries = 0; tries < 500 && FindWindow(display, width, height); ++tries) usleep(20000);
    z5test::Child viewer(Z5_VIEWER, {demo}, dir.file("stderr.txt"), {"XDG_RUNTIME_DIR=" + dir.file("run")});
    ASSERT_TRUE(viewer.Started());
    ::Window window = WaitForWindow(display, width, height);
    ASSERT_NE(window, 0u) << z5test::ReadFile(dir.file("stderr.txt"));
    // The tool bar at the left below the menu, the status bar at the bottom.
    int dark = 0;
    std::vector<unsigned long> shot;
    for (int tries = 0; tries < 500; ++tries) {
        shot = Screenshot(display, window, width, height, dark);
        if (dark > 2000 && FacePixels(shot, width, 0, menu + 10, 20, menu + 200) > 1000 &&
            BlackPixels(shot, width, 0, menu + 10, 20, menu + 200) > 100 &&
            FacePixels(shot, width, 0, height - 8, width, height - 2) > 3000)
            break;
        usleep(20000);
    }
    KeepScreenshot(shot, width, height, "viewer_bars.png");
    EXPECT_GT(FacePixels(shot, width, 0, menu + 10, 20, menu + 200), 1000);     // the bar
    EXPECT_GT(WhitePixels(shot, width, 0, menu + 10, 20, menu + 200), 50);      // its buttons' edges
    EXPECT_GT(BlackPixels(shot, width, 0, menu + 10, 20, menu + 200), 100);     // and pictures
    EXPECT_GT(FacePixels(shot, width, 0, height - 8, width, height - 2), 3000); // the status bar
    EXPECT_LT(WhitePixels(shot, width, 100, menu + 1, 400, menu + 18), 10);     // the view's ground

    // The bar dragged by its grip over the top line of the view docks at the top.
    SendButton(display, window, ButtonPress, 4, menu + 3);
    SendButton(display, window, MotionNotify, 300, menu + 2);
    SendButton(display, window, ButtonRelease, 300, menu + 2);
    for (int tries = 0; tries < 100; ++tries) {
        shot = Screenshot(display, window, width, height, dark);
        if (BlackPixels(shot, width, 0, menu + 1, width, menu + 25) > 100 &&
            FacePixels(shot, width, 0, menu + 1, width, menu + 25) > 12000 &&
            BlackPixels(shot, width, 0, menu + 40, 20, menu + 200) == 0)
            break;
        usleep(20000);
    }
    KeepScreenshot(shot, width, height, "viewer_bar_top.png");
    // The buttons in a row at the top, none left at the left.
    EXPECT_GT(BlackPixels(shot, width, 0, menu + 1, width, menu + 25), 100);
    EXPECT_GT(FacePixels(shot, width, 0, menu + 1, width, menu + 25), 12000); // the slip across the frame
    EXPECT_EQ(BlackPixels(shot, width, 0, menu + 40, 20, menu + 200), 0);
    viewer.Stop();
    XCloseDisplay(display);
}

} // namespace

}  // namespace xvfb_test
