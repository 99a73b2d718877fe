// The Open dialog with its preview on a real X server (skipped without
// $DISPLAY; CTest runs it under Xvfb).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

#include "documents/file_dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/message_box.h"
#include "platform/ui/x11_presenter.h"
#include "tests/support/screenshot.h"
#include "tests/support/temp_dir.h"

namespace file_dialog_x11_test {

using namespace plat;

namespace {

// Paints a red square with a black frame where the document would be.
bool RedSquare(OpPreviewInfo& info) {
    // The function also gets calls with no window or no name, and these have nothing to paint, so
    // they count as successes.
    if (!info.window || !info.fileName) return true;
    HDC dc = GetDC(info.window);
    // RGB(220, 30, 30) is 0xDC, 0x1E, 0x1E, the value 0xDC1E1E that the test looks for on the
    // screen.
    HBRUSH red = CreateSolidBrush(RGB(220, 30, 30));
    FillRect(dc, info.rect, red);
    DeleteObject(red);
    ReleaseDC(info.window, dc);
    return true;
}

} // namespace

TEST(FileDialogOnX11, TheOpenDialogShowsItsPreview) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    // A connection of the test's own reads the screen, apart from the one the presenter draws
    // through.
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "the X server cannot be reached";
    z5test::TempDir dir;
    std::ofstream(dir.file("plan.zdr")) << "x";
    ASSERT_TRUE(AttachX11Presenter());
    std::set<unsigned long> colours;
    bool red = false;
    SetFileDialogHook([&](HWND dialog, OPENFILENAME&) {
        FileDialogSelect(dialog, "plan.zdr");
        RECT r;
        GetWindowRect(dialog, &r);
        ::Window root = DefaultRootWindow(probe);
        // Each round sleeps 5 ms, so 400 rounds wait about two seconds plus the captures; the loop
        // ends early once one capture has four colours and red was seen.
        for (int tries = 0; tries < 400 && !(colours.size() >= 4 && red); ++tries) {
            // The hook holds the thread while it waits, so the messages that paint the dialog are
            // handled here.
            PumpWaitingMessages();
            usleep(5000);
            XSync(probe, False);
            // An image of the root window includes the visible windows over it, so this reads what
            // the user would see in the dialog's rectangle.
            XImage* image =
                XGetImage(probe, root, r.left, r.top, r.right - r.left, r.bottom - r.top, AllPlanes, ZPixmap);
            if (!image) continue;
            // The count belongs to one capture, while red, once seen, stays true.
            colours.clear();
            for (int y = 0; y < r.bottom - r.top; y += 2)
                for (int x = 0; x < r.right - r.left; x += 2) {
                    unsigned long c = XGetPixel(image, x, y) & 0xFFFFFF;
                    colours.insert(c);
                    red = red || c == 0xDC1E1E;
                }
            z5test::MaybeSaveScreenshot(image, r.right - r.left, r.bottom - r.top, "open_dialog_x11.png");
            XDestroyImage(image);
        }
        return int(IDCANCEL);
    });
    // The name goes in as a new[] array because the call may put another pointer in its place;
    // delete[] then frees whichever is there.
    char* name = new char[dir.file("plan.zdr").size() + 1];
    std::strcpy(name, dir.file("plan.zdr").c_str());
    SelectFileName(&name, sfeNone, true, GetFileExtension(0), GetFileFilter(0), false, nullptr, nullptr,
                   nullptr, nullptr, 0, nullptr, RedSquare, nullptr);
    delete[] name;
    // The hook refers to locals of this test, so it is taken away before they end.
    SetFileDialogHook(nullptr);
    XCloseDisplay(probe);
    EXPECT_GE(colours.size(), 4u) << "the screenshot is blank";
    EXPECT_TRUE(red) << "the preview is not shown";
}

}  // namespace file_dialog_x11_test
