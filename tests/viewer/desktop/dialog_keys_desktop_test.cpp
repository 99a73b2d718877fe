// Dialogs and questions of the viewer answered from the keyboard alone, on a
// desktop of their own, in the us and the ru layout: the settings dialog's
// pages are reached by Tab, their access keys and Ctrl+Tab; the question
// before a file is replaced starts on "Нет" and is answered by the button the
// keys chose; a box about a long path fits the screen.
#include "desktop.h"

#include <filesystem>
#include <fstream>

namespace dialog_keys_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Viewer;
using z5desk::WaitFor;

class DialogKeysOnDesktop : public ::testing::Test {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }
    void TearDown() override {
        if (d.display()) d.Run({"setxkbmap", "-layout", "us"});
    }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;

    // The share of the work field left of the sheet that is of the colour.
    double Share(::Window frame, uint32_t colour) {
        Desktop::Shot s = d.Screenshot(frame);
        const int left = 28, top = 60, right = 44, bottom = s.height - 60;
        int n = s.Count(left, top, right, bottom, [&](uint32_t p) { return p == colour; });
        return double(n) / double(std::max((right - left) * (bottom - top), 1));
    }
    bool Background(::Window frame, uint32_t colour) {
        return WaitFor([&] { return Share(frame, colour) > 0.6; });
    }
    // The program's window with the keyboard other than those given: a box
    // over a dialog; 0 when none comes.
    ::Window FocusedOther(Viewer& viewer, std::initializer_list<::Window> known) {
        std::vector<::Window> skipped(known);
        skipped.push_back(viewer.Frame());
        return d.FocusedWindowOf(unsigned(viewer.pid()), skipped);
    }
    bool Gone(::Window w) {
        return WaitFor([&] { return !d.Viewable(w); });
    }
};

// The first page, the work field's colour: Tab reaches its check box "Цвет
// окна, заданный в системе" and Space clears it (the view turns black on
// OK); its access key В sets it again by Alt+D on the us layout and Alt+В
// on the ru one; Ctrl+Tab and Ctrl+PgUp go to the next page and back.
TEST_F(DialogKeysOnDesktop, TheSettingsByKeyboardAlone) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    ASSERT_TRUE(Background(frame, 0xFFFFFF)) << "the work field is not white at first";

    auto settings = [&] {
        // Once the frame has the keyboard again.
        WaitFor([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(d.display(), &focus, &revert);
            return focus == frame;
        });
        d.Key(XK_n, {XK_Control_L});
        return viewer.WaitForDialog();
    };
    ::Window dialog = settings();
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    d.Key(XK_Tab);
    d.Key(XK_space);
    d.Screenshot(dialog).Keep("desktop_keys_settings_cleared.png");
    d.Key(XK_Return);
    ASSERT_TRUE(viewer.WaitForNoOther());
    EXPECT_TRUE(Background(frame, 0x000000)) << "Tab and Space did not clear the check box";

    struct Case {
        const char* layout;
        KeySym key;
        uint32_t colour; // of the work field afterwards
    };
    const Case cases[] = {{"us", XK_d, 0xFFFFFF}, {"ru", XK_Cyrillic_ve, 0x000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        d.Run({"setxkbmap", "-layout", "us"});
        dialog = settings();
        ASSERT_NE(dialog, 0u) << viewer.Errors();
        d.Run({"setxkbmap", "-layout", c.layout});
        d.Key(c.key, {XK_Alt_L});
        d.Key(XK_Return);
        ASSERT_TRUE(viewer.WaitForNoOther());
        EXPECT_TRUE(Background(frame, c.colour)) << "the access key did not reach the check box";
    }

    // Ctrl+Tab shows another page, Ctrl+PgUp the first again; Escape keeps
    // the settings as they were.
    d.Run({"setxkbmap", "-layout", "us"});
    dialog = settings();
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    Desktop::Shot first = d.Screenshot(dialog);
    d.Key(XK_Tab, {XK_Control_L});
    EXPECT_TRUE(WaitFor([&] { return d.Screenshot(dialog).pixels != first.pixels; })) << "Ctrl+Tab";
    d.Key(XK_Prior, {XK_Control_L});
    EXPECT_TRUE(WaitFor([&] { return d.Screenshot(dialog).pixels == first.pixels; })) << "Ctrl+PgUp";
    d.Key(XK_Next, {XK_Control_L});
    EXPECT_TRUE(WaitFor([&] { return d.Screenshot(dialog).pixels != first.pixels; })) << "Ctrl+PgDn";
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());
    EXPECT_TRUE(Background(frame, 0x000000));
}

// Printing to a PDF that is there asks first; the question starts on "Нет",
// and Return, Escape, n, Н and Alt+Н, Tab and back, the arrows there and
// back all keep the file; only Tab to "Да" and Return replace it.
TEST_F(DialogKeysOnDesktop, TheQuestionBeforeReplacingAFileKeepsItUnlessYesIsChosen) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    Viewer viewer(dir);
    ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const std::string pdf = dir.file("demo.pdf");
    std::ofstream(pdf) << "earlier";
    auto kept = [&] {
        std::ifstream in(pdf, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {}) == "earlier";
    };
    d.Key(XK_p, {XK_Control_L});
    ::Window print = viewer.WaitForDialog();
    ASSERT_NE(print, 0u) << viewer.Errors();

    struct Case {
        const char* name;
        const char* layout;
        std::vector<std::pair<KeySym, std::vector<KeySym>>> keys;
    };
    const Case cases[] = {
        {"Return", "us", {{XK_Return, {}}}},
        {"Escape", "us", {{XK_Escape, {}}}},
        {"n", "us", {{XK_n, {}}}},
        {"Alt+N", "us", {{XK_n, {XK_Alt_L}}}},
        {"Tab twice, Return", "us", {{XK_Tab, {}}, {XK_Tab, {}}, {XK_Return, {}}}},
        {"Left, Right, Return", "us", {{XK_Left, {}}, {XK_Right, {}}, {XK_Return, {}}}},
        {"Н", "ru", {{XK_Cyrillic_en, {}}}},
        {"Alt+Н", "ru", {{XK_Cyrillic_en, {XK_Alt_L}}}},
        {"Escape on the ru layout", "ru", {{XK_Escape, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.Run({"setxkbmap", "-layout", "us"});
        d.Key(XK_Return); // the print dialog's OK
        ::Window box = FocusedOther(viewer, {print});
        ASSERT_NE(box, 0u) << "no question";
        XRectangle b = d.Place(box);
        EXPECT_LE(b.x + b.width, DisplayWidth(d.display(), 0));
        d.Run({"setxkbmap", "-layout", c.layout});
        for (const auto& [key, modifiers] : c.keys) d.Key(key, modifiers);
        EXPECT_TRUE(Gone(box)) << "the keys did not answer";
        ASSERT_TRUE(WaitFor([&] {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(d.display(), &focus, &revert);
            return focus == print;
        })) << "the print dialog did not stay";
        EXPECT_TRUE(kept()) << "the file was replaced";
    }
    d.Run({"setxkbmap", "-layout", "us"});
    d.Key(XK_Return);
    ::Window box = FocusedOther(viewer, {print});
    ASSERT_NE(box, 0u);
    d.Key(XK_Tab); // to "Да"
    d.Key(XK_Return);
    ASSERT_TRUE(viewer.WaitForNoOther());
    EXPECT_TRUE(WaitFor([&] { return !kept() && std::filesystem::file_size(pdf) > 100; })) << "not printed";
}

// A document that cannot be opened, at the end of a path of 1,500 bytes and
// more that holds no space: the box that says so fits the screen, buttons
// and all, and Return closes it.
TEST_F(DialogKeysOnDesktop, TheBoxAboutALongPathFitsTheScreen) {
    std::string folder = dir.file("");
    while (folder.size() < 1520) folder += "/" + std::string(120, 'f');
    std::filesystem::create_directories(folder);
    const std::string broken = folder + "/broken.zdr";
    std::ofstream(broken) << "not a drawing";
    Viewer viewer(dir, {broken});
    ::Window box = viewer.WaitForDialog();
    ASSERT_NE(box, 0u) << viewer.Errors();
    XRectangle b = d.Place(box);
    d.Screenshot().Keep("desktop_keys_long_path.png");
    EXPECT_GE(b.x, 0);
    EXPECT_LE(b.x + b.width, DisplayWidth(d.display(), 0));
    EXPECT_LE(b.y + b.height, DisplayHeight(d.display(), 0));
    EXPECT_LE(b.width, DisplayWidth(d.display(), 0) * 3 / 4);
    d.Key(XK_Return);
    EXPECT_TRUE(Gone(box));
}

} // namespace

} // namespace dialog_keys_desktop_test
