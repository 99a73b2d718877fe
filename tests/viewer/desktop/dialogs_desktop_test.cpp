// The viewer's dialogs on a desktop with a window manager, driven by the
// keyboard and the mouse: the keys reach the view again once a dialog is
// closed, whichever way; a dialog is a fixed-size dialog to the window
// manager; "always on top" reaches the window manager and leaves the dialogs
// usable by the mouse; the status bar forgets the prompts of ended actions;
// the document information shows the demonstration drawing's.
#include "desktop.h"

#include <filesystem>
#include <fstream>

#include "platform/resources/codepage.h"
#include "platform/ui/menu.h"
#include "platform/ui/sysparams.h"
#include "viewer/strings.h"

namespace dialogs_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Viewer;
using z5desk::WaitFor;

// Commands of the frame's menu (the frame's header does not go with the X
// headers' names).
constexpr unsigned kCmdChoosePage = 6068, kCmdAbout = 20018, kCmdDocumentInfo = 20051;

// Where a command sits in the frame's menu: the popup's place on the bar and
// the item's in the popup.
struct MenuPlace {
    int popup = -1, item = -1;
};

MenuPlace PlaceOf(unsigned command) {
    plat::HMENU menu = plat::LoadMenu(ViewerModule(), plat::ResId(unsigned(IDM_FRAME)));
    MenuPlace place;
    for (int p = 0; menu && p < plat::GetMenuItemCount(menu) && place.item < 0; ++p) {
        plat::HMENU popup = plat::GetSubMenu(menu, p);
        for (int i = 0; popup && i < plat::GetMenuItemCount(popup); ++i)
            if (plat::GetMenuItemID(popup, i) == command) place = {p, i};
    }
    if (menu) plat::DestroyMenu(menu);
    return place;
}

bool Dark(uint32_t p) { return Desktop::Shot::Dark(p); }

class DialogsOnDesktop : public ::testing::Test {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    const int menuHeight = plat::GetSystemMetrics(plat::SM_CYMENU);

    // The titles of the menu bar: the runs of letters along its middle.
    std::vector<std::pair<int, int>> MenuTitles(::Window frame) {
        Desktop::Shot s = d.Screenshot(frame);
        std::vector<std::pair<int, int>> runs;
        int gap = 1000;
        for (int x = 0; x < s.width; ++x) {
            bool ink = s.Count(x, menuHeight / 4, x + 1, menuHeight * 3 / 4, Dark) > 0;
            if (ink && gap > 8) runs.push_back({x, x});
            if (ink) runs.back().second = x, gap = 0;
            else ++gap;
        }
        return runs;
    }
    // Chooses the command in the frame's menu with two clicks, as a user does.
    bool Choose(Viewer& viewer, ::Window frame, unsigned command) {
        MenuPlace place = PlaceOf(command);
        std::vector<std::pair<int, int>> titles = MenuTitles(frame);
        if (place.item < 0 || place.popup >= int(titles.size())) return false;
        XRectangle f = d.Place(frame);
        d.Click(f.x + (titles[size_t(place.popup)].first + titles[size_t(place.popup)].second) / 2,
                f.y + menuHeight / 2);
        ::Window popup = viewer.WaitForOther();
        if (!popup || !WaitFor([&] { return d.Viewable(popup); })) return false;
        XRectangle p = d.Place(popup);
        d.Click(p.x + 30, p.y + place.item * menuHeight + menuHeight / 2);
        return true;
    }
    // The view's picture changes (away from the bars), once what was on the
    // screen has settled.
    bool PictureChanges(::Window frame, const std::function<void()>& action) {
        const Desktop::Shot before = d.Settled(frame, nullptr, 3000);
        action();
        return WaitFor([&] {
            Desktop::Shot now = d.Screenshot(frame);
            int differ = 0;
            for (int y = 100; y < now.height - 60; y += 3)
                for (int x = 60; x < now.width - 20; x += 3) differ += now.At(x, y) != before.At(x, y);
            return differ > 200;
        }, 10000);
    }
    // The window manager has given the window the keyboard (keys typed
    // before go to no window of the program).
    bool HasTheKeyboard(::Window window) {
        return WaitFor([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(d.display(), &focus, &revert);
            return focus == window;
        });
    }
    // The frame has the keyboard: the keypad's plus zooms, Ctrl+O asks for a file.
    void ExpectKeysReachTheView(Viewer& viewer, ::Window frame) {
        ASSERT_TRUE(HasTheKeyboard(frame));
        EXPECT_TRUE(PictureChanges(frame, [&] { d.Key(XK_KP_Add); })) << "the keypad's plus did not zoom";
        d.Key(XK_o, {XK_Control_L});
        ::Window open = viewer.WaitForDialog();
        ASSERT_NE(open, 0u) << "Ctrl+O did not ask for a file";
        EXPECT_NE(d.Text(open, d.A("_NET_WM_NAME")).find("открытия"), std::string::npos);
        d.Key(XK_Escape);
        EXPECT_TRUE(viewer.WaitForNoOther());
        EXPECT_TRUE(HasTheKeyboard(frame));
    }
    // The status bar's text field (left of the scale's label): its ink.
    int StatusInk(::Window frame) {
        Desktop::Shot s = d.Screenshot(frame);
        return s.Count(6, s.height - 22, s.width * 2 / 5, s.height - 4, Dark);
    }
};

// A dialog is opened by its key or its menu item, and closed by OK (Return),
// by Escape or by the window manager: each time the next keys reach the view.
TEST_F(DialogsOnDesktop, KeysReachTheViewAgainAfterEveryDialogClosesEveryWay) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    struct Case {
        const char* name;
        bool text;           // on the demonstration text document (several pages)
        KeySym key;          // with Ctrl; 0: by its menu item
        unsigned command;
    };
    const Case cases[] = {
        {"Print", false, XK_p, 0},
        {"Settings", false, XK_n, 0},
        {"About", false, 0, kCmdAbout},
        {"Document information", false, 0, kCmdDocumentInfo},
        {"Page", true, 0, kCmdChoosePage},
    };
    enum Close { ByOk, ByEscape, ByWindowManager };
    std::string textDocument = dir.file("demo.zdw");
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + textDocument + "' >/dev/null").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer viewer(dir, c.text ? std::vector<std::string>{textDocument} : std::vector<std::string>{});
        ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u) << viewer.Errors();
        for (Close close : {ByOk, ByEscape, ByWindowManager}) {
            SCOPED_TRACE(close == ByOk ? "OK" : close == ByEscape ? "Escape" : "window manager");
            if (c.key)
                d.Key(c.key, {XK_Control_L});
            else
                ASSERT_TRUE(Choose(viewer, frame, c.command));
            ::Window dialog = viewer.WaitForDialog();
            ASSERT_NE(dialog, 0u) << viewer.Errors();
            // A dialog of its frame, of fixed size: nothing to resize or maximize.
            EXPECT_EQ(d.Cardinal(dialog, XA_WM_TRANSIENT_FOR), frame);
            XSizeHints hints{};
            long supplied = 0;
            ASSERT_TRUE(XGetWMNormalHints(d.display(), dialog, &hints, &supplied));
            EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
            EXPECT_EQ(hints.min_width, hints.max_width);
            EXPECT_EQ(hints.min_height, hints.max_height);
            std::vector<unsigned long> allowed = d.Property(dialog, d.A("_NET_WM_ALLOWED_ACTIONS"));
            for (const char* action : {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ"})
                EXPECT_EQ(std::count(allowed.begin(), allowed.end(), d.A(action)), 0) << action;
            if (close == ByOk)
                d.Key(XK_Return);
            else if (close == ByEscape)
                d.Key(XK_Escape);
            else
                SendClientMessage(d, dialog, dialog, "WM_PROTOCOLS", {long(d.A("WM_DELETE_WINDOW")), CurrentTime},
                                  NoEventMask);
            ASSERT_TRUE(viewer.WaitForNoOther());
            ExpectKeysReachTheView(viewer, frame);
        }
    }
}

// Keys typed as a dialog closes reach the view (the keypad's plus zooms):
// typed in one burst with the keys that open the dialog and close it, and
// typed after Escape while the window manager is late (the program gives
// the frame the keyboard back itself).
TEST_F(DialogsOnDesktop, KeysTypedAsADialogClosesReachTheView) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    const std::pair<const char*, KeySym> dialogs[] = {{"Print", XK_p}, {"Settings", XK_n}, {"Open", XK_o}};
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.first);
        const KeySym key = dialog.second;
        Viewer viewer(dir);
        const ::Window frame = viewer.Frame();
        ASSERT_NE(frame, 0u) << viewer.Errors();
        ASSERT_TRUE(HasTheKeyboard(frame));
        EXPECT_TRUE(PictureChanges(frame, [&] {
            d.Burst({{key, {XK_Control_L}}, {XK_Escape, {}}, {XK_KP_Add, {}}});
            EXPECT_TRUE(viewer.WaitForNoOther());
        })) << "in one burst";
        d.Key(key, {XK_Control_L});
        ASSERT_NE(viewer.WaitForDialog(), 0u);
        Desktop::LateWindowManager late(d);
        d.Key(XK_Escape);
        ASSERT_TRUE(WaitFor([&] { return viewer.Others().empty(); }));
        EXPECT_TRUE(PictureChanges(frame, [&] { d.Key(XK_KP_Add); })) << "the window manager late";
    }
}

// Ctrl+T puts the frame above other windows by the window manager and takes
// it back; meanwhile a dialog takes the mouse: a click chooses a page of the
// settings, another presses OK.
TEST_F(DialogsOnDesktop, AlwaysOnTopReachesTheWindowManagerAndDialogsStillTakeTheMouse) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const Atom above = d.A("_NET_WM_STATE_ABOVE");
    auto isAbove = [&] {
        std::vector<unsigned long> state = d.Property(frame, d.A("_NET_WM_STATE"));
        return std::count(state.begin(), state.end(), above) > 0;
    };
    ASSERT_FALSE(isAbove());
    d.Key(XK_t, {XK_Control_L});
    ASSERT_TRUE(WaitFor(isAbove)) << "the frame is not above";

    d.Key(XK_n, {XK_Control_L});
    ::Window dialog = viewer.WaitForDialog();
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    XRectangle g = d.Place(dialog);
    // The second entry of the list of pages (at the left, below the first).
    Desktop::Shot before = d.Screenshot(dialog);
    d.Click(g.x + 60, g.y + 28);
    bool chosen = WaitFor([&] {
        Desktop::Shot now = d.Screenshot(dialog);
        int differ = 0;
        for (int y = 10; y < now.height - 50; y += 2)
            for (int x = now.width / 2; x < now.width - 10; x += 2) differ += now.At(x, y) != before.At(x, y);
        return differ > 50;
    });
    d.Screenshot().Keep("desktop_settings_above.png");
    EXPECT_TRUE(chosen) << "a click on the list chose no page";
    // OK, at the left of the buttons along the bottom.
    d.Click(g.x + g.width / 6, g.y + g.height - 17);
    EXPECT_TRUE(viewer.WaitForNoOther()) << "a click on OK did not close the dialog";

    ASSERT_TRUE(HasTheKeyboard(frame));
    d.Key(XK_t, {XK_Control_L});
    EXPECT_TRUE(WaitFor([&] { return !isAbove(); })) << "the frame stays above";
}

// A file that cannot be opened is a warning: the box shows the exclamation
// sign (yellow), not the information sign (blue).
TEST_F(DialogsOnDesktop, AFileThatCannotBeOpenedIsAWarning) {
    const std::string broken = dir.file("broken.zdr");
    std::ofstream(broken) << "not a drawing";
    Viewer viewer(dir, {broken});
    ::Window box = viewer.WaitForDialog();
    ASSERT_NE(box, 0u) << viewer.Errors();
    Desktop::Shot shot = d.Screenshot(box);
    shot.Keep("desktop_cannot_open.png");
    auto yellow = [](uint32_t p) { return p == 0xE6BE00; };
    auto blue = [](uint32_t p) { return p == 0x0000A0; };
    EXPECT_GT(shot.Count(0, 0, shot.width, shot.height, yellow), 20);
    EXPECT_EQ(shot.Count(0, 0, shot.width, shot.height, blue), 0);
    d.Key(XK_Return);
    EXPECT_TRUE(WaitFor([&] { return !d.Viewable(box); }));
}

// The prompt of a zoom frame or a drag shows while the button is held and
// goes when it is let go.
TEST_F(DialogsOnDesktop, StatusPromptsGoWhenTheActionEnds) {
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    XRectangle f = d.Place(frame);
    const int cx = f.x + f.width / 2, cy = f.y + f.height / 2;
    for (unsigned button : {1u, 2u}) {
        SCOPED_TRACE(button == 1 ? "zoom frame" : "drag");
        ASSERT_TRUE(WaitFor([&] { return StatusInk(frame) == 0; }));
        d.MoveTo(cx - 60, cy - 40);
        d.Button(button, true);
        for (int step = 1; step <= 4; ++step) d.MoveTo(cx - 60 + 30 * step, cy - 40 + 20 * step);
        EXPECT_TRUE(WaitFor([&] { return StatusInk(frame) > 20; })) << "no prompt while the button is held";
        d.Button(button, false);
        EXPECT_TRUE(WaitFor([&] { return StatusInk(frame) == 0; })) << "the prompt stays";
        d.Key(XK_F9, {XK_Control_L}); // the picture as it was
    }
}

// The demonstration drawing's information: its author, comment and dates on
// the first page, its layout library on the second, whose list the button
// writes to a text file.
TEST_F(DialogsOnDesktop, DocumentInformationOfTheDemonstrationDrawing) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    ASSERT_TRUE(Choose(viewer, frame, kCmdDocumentInfo));
    ::Window dialog = viewer.WaitForDialog();
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    XRectangle g = d.Place(dialog);
    // The first page: text in the author's box, the comment's and the dates'
    // rows (the page's upper, middle and lower thirds), once it is painted.
    const int top = 40, bottom = g.height - 40, third = (bottom - top) / 3;
    auto ink = [&](const Desktop::Shot& shot, int part) {
        return shot.Count(20, top + part * third, g.width - 20, top + (part + 1) * third,
                          [](uint32_t p) { return p != 0xC0C0C0 && p != 0xFFFFFF; });
    };
    Desktop::Shot first;
    WaitFor([&] {
        first = d.Screenshot(dialog);
        return ink(first, 0) > 100 && ink(first, 1) > 100 && ink(first, 2) > 100;
    });
    first.Keep("desktop_info_general.png");
    for (int part = 0; part < 3; ++part)
        EXPECT_GT(ink(first, part), 100) << "part " << part << " of the first page is empty";
    // The second page, by a click on its tab: the tree (white) shows the
    // library's kind.
    d.Click(g.x + 150, g.y + 17);
    Desktop::Shot second;
    EXPECT_TRUE(WaitFor([&] {
        second = d.Screenshot(dialog);
        return second.Count(20, 40, g.width - 20, 200, [](uint32_t p) { return p == 0xFFFFFF; }) > 20000 &&
               second.Count(20, 40, g.width / 2, 70, Dark) > 30;
    })) << "no tree, or an empty one";
    second.Keep("desktop_info_links.png");
    // "Записать в файл" (at the right above the bottom buttons) asks for a
    // name; a typed one gets the list.
    d.Click(g.x + g.width - 90, g.y + g.height - 71);
    // It comes up with the keyboard in its name field, the proposal selected.
    ASSERT_NE(d.FocusedWindowOf(unsigned(viewer.pid()), {dialog, frame}), 0u) << "no file dialog";
    const std::string list = dir.file("list.txt");
    d.Type(list + "\n");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(list) && std::filesystem::file_size(list) > 0; }));
    std::ifstream in(list, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string layouts = std::string(Z5_BINARY_DIR) + "/bin/zorven.lyt";
    EXPECT_EQ(bytes, "Библиотеки оформлений\n" + layouts + "\n");
    // Escape once the file dialog has gone and the keyboard is back (on a
    // loaded host the list is written before the dialog has closed).
    WaitFor([&] {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(d.display(), &focus, &revert);
        return focus == dialog;
    });
    d.Key(XK_Escape);
    EXPECT_TRUE(viewer.WaitForNoOther());
}

// The document information's tree by keys, on the us and the ru layout: the
// menu by its access keys (Alt+В, И), the second page by Ctrl+Tab, the tree
// by Tab and back. The tree shows the focus on its top row, the layout
// library's kind, and Right opens that row: the library's name shows below
// it.
TEST_F(DialogsOnDesktop, RightOpensTheRowOfTheDocumentInformationsTreeThatHasTheFocus) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    struct Layout {
        const char* name;
        KeySym menu, item;
    };
    for (const Layout& layout : {Layout{"us", XK_d, XK_b}, Layout{"ru", XK_Cyrillic_ve, XK_Cyrillic_i}}) {
        SCOPED_TRACE(layout.name);
        d.Run({"setxkbmap", "-layout", layout.name});
        d.Key(layout.menu, {XK_Alt_L});
        const ::Window menu = viewer.WaitForOther();
        ASSERT_NE(menu, 0u) << "no menu";
        ASSERT_TRUE(d.Painted(menu)) << "the menu shows nothing";
        d.Key(layout.item);
        ::Window dialog = viewer.WaitForDialog();
        ASSERT_NE(dialog, 0u) << viewer.Errors();
        XRectangle g = d.Place(dialog);
        // The tree's rows below its first one (the page's top 40 pixels are
        // the tabs).
        auto below = [&](const Desktop::Shot& s) { return s.Count(20, 40 + 24, g.width - 20, 200, Dark); };
        d.Key(XK_Tab, {XK_Control_L}); // the tree
        d.Key(XK_Tab);                  // "Полный путь"
        d.Key(XK_Tab, {XK_Shift_L});    // the tree again
        ASSERT_TRUE(WaitFor([&] {
            Desktop::Shot s = d.Screenshot(dialog);
            return s.Count(20, 40, g.width / 2, 70, Dark) > 30;
        })) << "no tree, or an empty one";
        // Measured once the page switched to has painted whole: a picture
        // of the page before it would hold rows of its own.
        const int closed = below(d.Settled(dialog));
        d.Key(XK_Right);
        EXPECT_TRUE(WaitFor([&] { return below(d.Screenshot(dialog)) > closed + 30; }, 5000))
            << "Right left the row closed";
        d.Screenshot(dialog).Keep(std::string("desktop_info_tree_opened_") + layout.name + ".png");
        d.Key(XK_Escape);
        ASSERT_TRUE(viewer.WaitForNoOther());
    }
    d.Run({"setxkbmap", "-layout", "us"});
}

} // namespace

}  // namespace dialogs_desktop_test
