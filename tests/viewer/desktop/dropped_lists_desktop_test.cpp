// The dropped lists of the viewer's combo boxes (the status bar's scales,
// the Open dialog's file types) as a user leaves them on a desktop: the
// window moved or resized by the window manager, another program or the
// desktop clicked, another program given the keyboard, a menu opened. The
// list closes (its window unmapped) without a choice, the field as it was,
// and a click where the list was reaches the window's own control. Tab takes
// the item and moves on; a list opens on the item its field shows.
#include "desktop.h"

#include <cstdlib>
#include <functional>
#include <map>

#include "../../support/temp_dir.h"

namespace dropped_lists_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Leaving;
using z5desk::LeavingName;
using z5desk::OtherProgram;
using z5desk::WaitFor;

class DroppedListsDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        Z5_NEED_DESKTOP();
        if (!d.HasXTest()) GTEST_SKIP() << "no XTest";
    }
    // The folder "files" of the test's, with a sample document of that name in it.
    std::string FolderWith(const std::string& name) {
        const std::string folder = dir.file("files");
        std::filesystem::create_directories(folder);
        EXPECT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + folder + "/" + name + "' >/dev/null").c_str()),
                  0);
        return folder;
    }
    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
};

// The status bar's scale field (its access key: V on the us layout).
class ScaleField {
public:
    explicit ScaleField(::Window frame) : fields_(frame) {}
    void Enter() { fields_.Enter(XK_v); }
    void Set(const std::string& text) { fields_.Set(XK_v, text); }
    std::string Copy(const std::function<bool(const std::string&)>& wanted) { return fields_.Copy(XK_v, wanted); }
    testing::AssertionResult Reads(const std::string& expected) { return fields_.Reads(XK_v, expected); }

private:
    z5desk::StatusFields fields_;
};

// Each way of leaving the scale list dropped by Alt+Down, after Down moved
// to another item: the list's window goes and the field shows its scale
// again. The wheel over the list scrolls it and leaves it open. Then Tab
// with the list open takes the item Down went to and leaves the field (the
// "2" typed after it is not the scale's), and a list that Escape closed
// opens again on the item the field shows.
TEST_F(DroppedListsDesktop, TheStatusBarsScaleListClosesWhenTheUserLeavesIt) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    z5desk::Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const unsigned long pid = unsigned(viewer.pid());
    // Low enough for the list to drop below the status bar on the screen.
    const XRectangle start = d.Place(frame);
    ASSERT_TRUE(d.PlaceClient(frame, start.x, 40, start.width, 480));
    ScaleField field(frame);
    field.Set("0.4");
    ASSERT_TRUE(field.Reads("0.400"));
    OtherProgram other(0, 0, 60, 40);
    auto drop = [&] {
        field.Enter();
        d.Key(XK_Down, {XK_Alt_L});
        return d.DroppedListOf(pid);
    };
    for (Leaving way : {Leaving::Moved, Leaving::Resized, Leaving::OtherProgramClicked, Leaving::DesktopClicked,
                        Leaving::OtherProgramFocused}) {
        SCOPED_TRACE(LeavingName(way));
        ASSERT_NE(drop(), 0u) << "no list dropped";
        d.Key(XK_Down);
        EXPECT_TRUE(z5desk::LeaveList(way, frame, other, pid));
        EXPECT_TRUE(field.Reads("0.400"));
    }
    // The access key of the menu "Файл" (Alt+A on the us layout) opens the
    // menu, and the list goes.
    {
        ASSERT_NE(drop(), 0u) << "no list dropped";
        d.Key(XK_Down);
        d.Key(XK_a, {XK_Alt_L});
        EXPECT_NE(d.WindowOfType(pid, "POPUP_MENU", 5000), 0u) << "no menu opened";
        EXPECT_TRUE(d.NoDroppedListOf(pid)) << "the list stays with the menu";
        d.Key(XK_Escape);
        d.Key(XK_Escape);
        EXPECT_TRUE(field.Reads("0.400"));
    }
    // The wheel over the list scrolls it: it stays, and Escape closes it.
    {
        const ::Window list = drop();
        ASSERT_NE(list, 0u);
        const XRectangle l = d.Place(list);
        d.MoveTo(l.x + l.width / 2, l.y + l.height / 2);
        d.Button(5, true);
        d.Button(5, false);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_TRUE(d.Viewable(list)) << "the wheel closed the list";
        d.Key(XK_Escape);
        EXPECT_TRUE(d.NoDroppedListOf(pid));
        EXPECT_TRUE(field.Reads("0.400"));
    }
    // The fault as it was met: Tab did nothing, and "2" and Return gave 0.500200.
    ASSERT_NE(drop(), 0u);
    d.Key(XK_Down);
    d.Key(XK_Tab);
    EXPECT_TRUE(d.NoDroppedListOf(pid)) << "Tab left the list";
    d.Type("2\n");
    EXPECT_TRUE(field.Reads("0.500"));
    // 0.500 shown, the list went to 0.800 and Escape put 0.500 back: the
    // list opens on 0.500, where it opened before.
    ::Window list = drop();
    ASSERT_NE(list, 0u);
    const int shown = z5desk::HighlightedRow(list);
    EXPECT_GE(shown, 0);
    d.Key(XK_Down);
    d.Key(XK_Down);
    d.Key(XK_Escape);
    ASSERT_TRUE(d.NoDroppedListOf(pid));
    ASSERT_TRUE(field.Reads("0.500"));
    list = drop();
    ASSERT_NE(list, 0u);
    EXPECT_EQ(z5desk::HighlightedRow(list), shown);
    d.Key(XK_Escape);
    EXPECT_EQ(viewer.Errors(), "");
}

// With the frame maximized its status bar lies along the screen's bottom
// edge: the scale list opens above the field, wholly on the screen, showing
// the scale the field shows, and Escape closes it.
TEST_F(DroppedListsDesktop, TheScaleListOfAMaximizedFrameOpensOnTheScreen) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    z5desk::Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const unsigned long pid = unsigned(viewer.pid());
    XWindowAttributes root{};
    ASSERT_TRUE(XGetWindowAttributes(d.display(), d.root(), &root));
    z5desk::SendClientMessage(d, d.root(), frame, "_NET_WM_STATE",
                              {1 /* add */, long(d.A("_NET_WM_STATE_MAXIMIZED_VERT")),
                               long(d.A("_NET_WM_STATE_MAXIMIZED_HORZ"))},
                              SubstructureRedirectMask | SubstructureNotifyMask);
    ASSERT_TRUE(WaitFor([&] {
        const XRectangle f = d.Place(frame);
        return f.y + f.height >= root.height - 8 && f.width >= root.width - 16;
    })) << "the frame is not maximized";
    ASSERT_TRUE(d.LaidOut(frame)) << "the frame is not laid out for its new size";
    ScaleField field(frame);
    field.Set("0.4");
    ASSERT_TRUE(field.Reads("0.400"));
    field.Enter();
    d.Key(XK_Down, {XK_Alt_L});
    const ::Window list = d.DroppedListOf(pid);
    ASSERT_NE(list, 0u) << "no list dropped";
    const XRectangle l = d.Place(list);
    d.Screenshot().Keep("scale-list-maximized.png");
    EXPECT_GE(l.x, 0);
    EXPECT_GE(l.y, 0);
    EXPECT_LE(l.x + l.width, root.width);
    EXPECT_LE(l.y + l.height, root.height);
    EXPECT_GT(l.height, 3 * 16) << "rows of scales";
    EXPECT_GE(z5desk::HighlightedRow(list), 0) << "the field's scale shown";
    d.Key(XK_Escape);
    EXPECT_TRUE(d.NoDroppedListOf(pid));
    EXPECT_TRUE(field.Reads("0.400"));
    EXPECT_EQ(viewer.Errors(), "");
}

// A double or triple click on an item of the scale list, the list over the
// view: the item is the scale, and no press of it reaches the view beneath
// (a press there begins a zoom frame, which the last press, dragged before
// it is let go, would draw: the fault as it was met would zoom the picture).
// The highlight follows the pointer over the items.
TEST_F(DroppedListsDesktop, ADoubleClickOnTheScaleListTakesTheItemAndNothingBeneath) {
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    z5desk::Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const unsigned long pid = unsigned(viewer.pid());
    // Low on the screen, so that the list opens above the field, over the view.
    XWindowAttributes root{};
    ASSERT_TRUE(XGetWindowAttributes(d.display(), d.root(), &root));
    ASSERT_TRUE(d.PlaceClient(frame, 40, root.height - 480, 700, 440));
    ScaleField field(frame);
    std::string taken;
    for (int clicks : {1, 2, 3}) {
        SCOPED_TRACE(std::to_string(clicks) + " clicks");
        field.Set("0.4");
        ASSERT_TRUE(field.Reads("0.400"));
        field.Enter();
        d.Key(XK_Down, {XK_Alt_L});
        const ::Window list = d.DroppedListOf(pid);
        ASSERT_NE(list, 0u) << "no list dropped";
        const XRectangle l = d.Place(list), f = d.Place(frame);
        ASSERT_LT(l.y + l.height, f.y + f.height - 20) << "the list is not over the view";
        ASSERT_GT(l.y, f.y + 40);
        // The pointer over the second row, then over the first: the highlight goes with it.
        for (int row : {1, 0}) {
            d.MoveTo(l.x + l.width / 2, l.y + 16 * row + 8);
            EXPECT_TRUE(WaitFor([&] { return z5desk::HighlightedItem(list) == row; }, 5000))
                << "row " << row << " not highlighted: " << z5desk::HighlightedItem(list);
        }
        const int x = l.x + l.width / 2, y = l.y + 16 + 8;
        if (clicks == 1)
            d.Click(x, y);
        else
            d.Clicks(x, y, clicks, {{short(x + 60), short(y - 40)}, {short(x + 120), short(y - 80)}});
        EXPECT_TRUE(d.NoDroppedListOf(pid)) << "the list stays";
        // One click takes the row's scale; two and three take the same.
        if (clicks == 1) {
            taken = field.Copy([](const std::string& text) { return !text.empty() && text != "0.400"; });
            ASSERT_FALSE(taken.empty() || taken == "0.400") << "a click took no item";
        } else {
            EXPECT_TRUE(field.Reads(taken));
        }
    }
    d.Screenshot().Keep("scale-list-double-click.png");
    EXPECT_EQ(viewer.Errors(), "");
}

// The Open dialog's list of file types: each way of leaving it closes it
// with the type as it was; moved so that its name field lies where the list
// was, a click there reaches the name field (the keys typed then show in
// it) and leaves the type and the files listed alone. Tab takes the type
// Down went to and moves on.
TEST_F(DroppedListsDesktop, TheOpenDialogsTypeListClosesWhenTheUserLeavesIt) {
    const std::string folder = FolderWith("a.zdr");
    z5desk::Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const unsigned long pid = unsigned(viewer.pid());
    d.Key(XK_F3);
    const ::Window dialog = viewer.WaitForDialog();
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    d.Type(folder + "/\n");
    const plat::RECT type = z5desk::Dlu(58, 142, 141, 12), name = z5desk::Dlu(58, 126, 141, 12),
                     files = z5desk::Dlu(5, 18, 120, 104);
    auto pixels = [&](const plat::RECT& r) {
        const Desktop::Shot s = d.Screenshot(dialog);
        std::vector<uint32_t> out;
        for (int y = r.top + 2; y < r.bottom - 2; ++y)
            for (int x = r.left + 2; x < r.right - 2; ++x) out.push_back(s.At(x, y));
        return out;
    };
    // The type field's text, where it differs from the field's ground:
    // the same whether the field shows the focus or not.
    auto typeText = [&] {
        const Desktop::Shot s = d.Screenshot(dialog);
        std::map<uint32_t, int> counts;
        for (int y = type.top + 4; y < type.bottom - 4; ++y)
            for (int x = type.left + 4; x < type.right - 20; ++x) ++counts[s.At(x, y)];
        uint32_t ground = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) most = n, ground = colour;
        std::vector<bool> out;
        for (int y = type.top + 4; y < type.bottom - 4; ++y)
            for (int x = type.left + 4; x < type.right - 20; ++x) out.push_back(s.At(x, y) != ground);
        return out;
    };
    auto inked = [&](const plat::RECT& r) {
        const Desktop::Shot s = d.Screenshot(dialog);
        return s.Count(r.left + 4, r.top + 2, r.right - 20, r.bottom - 2, Desktop::Shot::Dark);
    };
    ASSERT_TRUE(WaitFor([&] { return inked(files) > 10; })) << "a.zdr listed";
    const std::vector<bool> typeShown = typeText();
    const std::vector<uint32_t> filesShown = pixels(files);
    auto drop = [&] {
        z5desk::Refocus(dialog);
        const XRectangle g = d.Place(dialog);
        d.Click(g.x + type.right - 6, g.y + (type.top + type.bottom) / 2);
        return d.DroppedListOf(pid);
    };
    OtherProgram other(0, 0, 60, 40);
    for (Leaving way : {Leaving::Moved, Leaving::OtherProgramClicked, Leaving::DesktopClicked,
                        Leaving::OtherProgramFocused}) {
        SCOPED_TRACE(LeavingName(way));
        ASSERT_NE(drop(), 0u) << "no list dropped";
        EXPECT_TRUE(z5desk::LeaveList(way, dialog, other, pid));
        EXPECT_EQ(typeText(), typeShown) << "the type changed";
        EXPECT_EQ(pixels(files), filesShown) << "the files listed changed";
    }
    // The fault as it was met: the dialog moved so that the name field lies
    // under the list's second row, and a click aimed at the field chose
    // that type, which lists no file.
    const ::Window list = drop();
    ASSERT_NE(list, 0u);
    const XRectangle l = d.Place(list), g = d.Place(dialog);
    const int fieldY = (name.top + name.bottom) / 2, dy = l.y + 24 - (g.y + fieldY);
    ASSERT_TRUE(d.PlaceClient(dialog, g.x, g.y + dy));
    EXPECT_TRUE(d.NoDroppedListOf(pid)) << "the list stays after the move";
    const std::vector<uint32_t> nameBefore = pixels(name);
    d.Click(g.x + name.left + 30, g.y + dy + fieldY);
    d.Key(XK_End);
    d.Type("qq");
    EXPECT_TRUE(WaitFor([&] { return pixels(name) != nameBefore; }, 5000)) << "the click missed the name field";
    EXPECT_EQ(typeText(), typeShown) << "the click chose a type";
    EXPECT_EQ(pixels(files), filesShown) << "the files listed changed";
    d.Screenshot().Keep("type-list-after-move.png");
    // Tab takes the type Down went to, and the list closes.
    ASSERT_NE(drop(), 0u);
    d.Key(XK_Down);
    d.Key(XK_Tab);
    EXPECT_TRUE(d.NoDroppedListOf(pid)) << "Tab left the list";
    EXPECT_NE(typeText(), typeShown) << "Tab did not take the type";
    EXPECT_TRUE(d.Viewable(dialog));
    d.Key(XK_Escape);
    EXPECT_TRUE(WaitFor([&] { return !d.Viewable(dialog); })) << "Escape left the dialog";
    EXPECT_EQ(viewer.Errors(), "");
}

// The fault as it was met: in the Open dialog with "a.zdw" typed, a double
// click on «Детали (*.zpt)» in the list of types, which lies over
// «Открыть», took the type and pressed «Открыть»: a.zdw opened. A double or
// triple click takes the type under the pointer and presses nothing; the
// highlight follows the pointer.
TEST_F(DroppedListsDesktop, ADoubleClickOnTheTypeListPressesNothingBeneath) {
    const std::string folder = FolderWith("a.zdw");
    z5desk::Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const unsigned long pid = unsigned(viewer.pid());
    const plat::RECT type = z5desk::Dlu(58, 142, 141, 12), open = z5desk::Dlu(104, 166, 45, 14);
    for (int clicks : {2, 3}) {
        SCOPED_TRACE(std::to_string(clicks) + " clicks");
        d.Key(XK_F3);
        const ::Window dialog = viewer.WaitForDialog();
        ASSERT_NE(dialog, 0u) << viewer.Errors();
        d.Type(folder + "/\n");
        d.Type("a.zdw");
        const XRectangle g = d.Place(dialog);
        d.Click(g.x + type.right - 6, g.y + (type.top + type.bottom) / 2);
        const ::Window list = d.DroppedListOf(pid);
        ASSERT_NE(list, 0u) << "no list dropped";
        const XRectangle l = d.Place(list);
        const int x = g.x + (open.left + open.right) / 2, y = l.y + 16 + 8;
        ASSERT_TRUE(x > l.x && x < l.x + l.width && y > g.y + open.top && y < g.y + open.bottom)
            << "the list's second row is not over «Открыть»";
        d.MoveTo(x, y);
        EXPECT_TRUE(WaitFor([&] { return z5desk::HighlightedItem(list) == 1; }, 5000))
            << "the second row is not highlighted: " << z5desk::HighlightedItem(list);
        d.Screenshot().Keep("type-list-before-double-click.png");
        d.Clicks(x, y, clicks);
        EXPECT_TRUE(d.NoDroppedListOf(pid)) << "the list stays";
        // The type taken lists the parts of the folder: there are none, and
        // a.zdw is no longer listed.
        const plat::RECT files = z5desk::Dlu(5, 18, 120, 104);
        EXPECT_TRUE(WaitFor(
            [&] {
                const Desktop::Shot s = d.Screenshot(dialog);
                return s.Count(files.left + 4, files.top + 2, files.right - 20, files.bottom - 2,
                               Desktop::Shot::Dark) < 10;
            },
            5000))
            << "the type was not taken";
        // Escape closes the dialog, which is still there to close: no
        // document opened.
        EXPECT_TRUE(d.Viewable(dialog)) << "«Открыть» was pressed";
        d.Key(XK_Escape);
        EXPECT_TRUE(viewer.WaitForNoOther());
        const std::string title = d.Text(frame, d.A("_NET_WM_NAME"));
        EXPECT_EQ(title.find("a.zdw"), std::string::npos) << "a.zdw opened: " << title;
    }
    EXPECT_EQ(viewer.Errors(), "");
}

} // namespace

} // namespace dropped_lists_desktop_test
