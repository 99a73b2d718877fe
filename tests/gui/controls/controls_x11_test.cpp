// A dialog with a check list and a dropped combo box list on a real X server
// (skipped without $DISPLAY; CTest runs it under Xvfb).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <cstdlib>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "gui/combo_box.h"
#include "gui/tree_window.h"
#include "platform/ui/x11_presenter.h"
#include "tests/support/screenshot.h"

namespace controls_x11_test {

using namespace plat;

namespace {

class Dialog : public TWindow {
public:
    Dialog(std::vector<ItCheckListItem>& items) : TWindow(nullptr, "controls") {
        Attr.Style = WS_POPUP | WS_VISIBLE;
        Attr.X = 40;
        Attr.Y = 30;
        Attr.W = 320;
        Attr.H = 240;
        list = new ItCheckList(this, 10, 10, 10, 180, 200, items.data(), int(items.size()));
        combo = new CSCombo(this, 11, 200, 10, 110, 24, CBS_DROPDOWN);
    }
    ItCheckList* list;
    CSCombo* combo;
};

} // namespace

TEST(ControlsOnX11, CheckListAndDroppedComboListShow) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X server";
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) GTEST_SKIP() << "the X server cannot be reached";
    std::vector<ItCheckListItem> items;
    for (auto [text, level] : {std::pair{"Layers", 1}, {"Walls", 2}, {"Doors", 2}, {"Notes", 1}})
        items.emplace_back(text, level);
    items[1].flags = ItCheckListItem::kChecked;
    Dialog dialog(items);
    ASSERT_TRUE(dialog.Create());
    for (const char* t : {"1", "2.5", "10"}) dialog.combo->AddString(t);
    dialog.list->ExpandNode(0);
    ASSERT_TRUE(AttachX11Presenter());
    PumpWaitingMessages();
    dialog.combo->ShowList(); // dropped once the dialog shows, as a click would
    ASSERT_TRUE(dialog.combo->GetDroppedState());
    TRect dropped = dialog.combo->GetDroppedControlRect();

    // Wait until the dialog and the dropped list show on the screen.
    ::Window root = DefaultRootWindow(probe);
    const int w = 320, h = 240;
    std::set<unsigned long> colours;
    bool listShown = false;
    for (int tries = 0; tries < 400 && !(listShown && colours.size() >= 4); ++tries) {
        PumpWaitingMessages();
        usleep(5000);
        XSync(probe, False);
        XImage* image = XGetImage(probe, root, 40, 30, w, h, AllPlanes, ZPixmap);
        if (!image) continue;
        colours.clear();
        for (int y = 0; y < h; y += 2)
            for (int x = 0; x < w; x += 2) colours.insert(XGetPixel(image, x, y) & 0xFFFFFF);
        // The dropped list's items are dark text on white below the combo box.
        int dark = 0;
        for (int y = dropped.top + 1; y < dropped.bottom - 1; ++y)
            for (int x = dropped.left + 1; x < dropped.right - 1; ++x)
                dark += (XGetPixel(image, x - 40, y - 30) & 0xFFFFFF) < 0x404040;
        listShown = dark > 20;
        if (listShown && colours.size() >= 4) z5test::MaybeSaveScreenshot(image, w, h, "controls_x11.png");
        XDestroyImage(image);
    }
    EXPECT_GE(colours.size(), 4u) << "the screenshot is blank";
    EXPECT_TRUE(listShown);
    DetachX11Presenter();
    XCloseDisplay(probe);
}

}  // namespace controls_x11_test
