// The settings dialog with its tree and a page on a real X server (skipped
// without $DISPLAY; CTest runs it under Xvfb).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cairo.h>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "gui/dialogs.h"
#include "gui/settings_pages.h"
#include "gui/tree_window.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "platform/ui/x11_presenter.h"
#include "tests/support/screenshot.h"
#include "system/screen_options.h"
#include "tests/platform/registry/config_home.h"

namespace settings_x11_test {

using namespace plat;

namespace {} // namespace

TEST(SettingsOnX11, DialogShowsItsTreeAndAPage) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    // A connection of the test's own, used to read the screen from outside, apart from the one the
    // presenter draws through.
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "the X server cannot be reached";
    z5test::ConfigHome home;
    BaseOpt options;
    options.ReadOptions(nullptr);
    SySetupSet& set = *SsSet::Get();
    std::string title = Utf8ToCodePage("Фон рабочего поля");
    auto it = std::find_if(set.entries.begin(), set.entries.end(),
                           [&](SySetupEntry* e) { return title == e->title; });
    ASSERT_NE(it, set.entries.end());
    set.selection = int(it - set.entries.begin());

    // Held by pointer so that it can be deleted before the presenter is detached at the end.
    auto dialog = std::make_unique<SySetupDialog>(set, nullptr, false);
    ASSERT_TRUE(dialog->Create());
    ASSERT_EQ(dialog->CurrentPage(), set.selection);
    dialog->Show(SW_SHOW);
    ASSERT_TRUE(AttachX11Presenter());
    // The three rectangles are in screen coordinates. The image is taken from the root window at
    // r, so a pixel at x, y in it lies at x + r.left, y + r.top on the screen.
    TRect r = dialog->GetWindowRect();
    TRect tree = dialog->Tree()->GetWindowRect();
    TRect page = (*it)->page->GetWindowRect();

    ::Window root = DefaultRootWindow(probe);
    std::set<unsigned long> colours;
    int treeText = 0, pageText = 0;
    // Painting arrives some time after Show, so the screen is polled: up to 400 turns of 5 ms,
    // about two seconds of waiting, ending as soon as both areas hold enough dark pixels and four
    // colours are seen.
    for (int tries = 0; tries < 400 && !(colours.size() >= 4 && treeText > 20 && pageText > 20); ++tries) {
        PumpWaitingMessages();
        usleep(5000);
        XSync(probe, False);
        XImage* image = XGetImage(probe, root, r.left, r.top, r.Width(), r.Height(), AllPlanes, ZPixmap);
        if (!image) continue;
        // Cleared for each image, so the final checks describe one screenshot and not a sum over
        // several.
        colours.clear();
        treeText = pageText = 0;
        // Every second pixel in both directions is sampled, a quarter of the image, so the limit
        // of 20 applies to samples.
        for (int y = 0; y < r.Height(); y += 2)
            for (int x = 0; x < r.Width(); x += 2) {
                unsigned long c = XGetPixel(image, x, y) & 0xFFFFFF;
                colours.insert(c);
                int sx = x + r.left, sy = y + r.top;
                bool dark = c < 0x404040;
                // The margin of two pixels keeps the tree's border from being counted as text.
                if (dark && sx > tree.left + 2 && sx < tree.right - 2 && sy > tree.top + 2 &&
                    sy < tree.bottom - 2)
                    ++treeText;
                if (dark && sx > page.left && sx < page.right && sy > page.top && sy < page.bottom)
                    ++pageText;
            }
        z5test::MaybeSaveScreenshot(image, r.Width(), r.Height(), "settings_x11.png");
        XDestroyImage(image);
    }
    EXPECT_GE(colours.size(), 4u) << "the screenshot is blank";
    EXPECT_GT(treeText, 20) << "the tree shows no titles";
    EXPECT_GT(pageText, 20) << "the page shows no controls";
    dialog->Destroy(IDCANCEL);
    dialog.reset();
    DetachX11Presenter();
    XCloseDisplay(probe);
}

}  // namespace settings_x11_test
