// Keys sent in one burst, as an input method, a macro tool or a fast typist
// sends them: each reaches the window that was to receive it, in order. A
// key that turns a dialog's page acts before the keys after it (they act on
// the new page); keys typed after the one that opens a dialog go to that
// dialog once it is shown, whether the viewer was busy or stopped meanwhile.
#include "desktop.h"

#include <csignal>
#include <filesystem>
#include <fstream>

namespace bursts_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Viewer;
using z5desk::WaitFor;
using Keys = std::vector<Desktop::Keystroke>;

// A keyboard layout, with the two letters a case types in it.
struct Layout {
    const char* name;
    KeySym first, second;
};

class BurstsOnDesktop : public ::testing::Test {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }
    void TearDown() override {
        if (d.display()) d.Run({"setxkbmap", "-layout", "us"});
    }

    // The share of the work field left of the sheet that is of the colour.
    double Share(::Window frame, uint32_t colour) {
        Desktop::Shot s = d.Screenshot(frame);
        const int left = 28, top = 60, right = 44, bottom = s.height - 60;
        int n = s.Count(left, top, right, bottom, [&](uint32_t p) { return p == colour; });
        return double(n) / double(std::max((right - left) * (bottom - top), 1));
    }
    // Once the frame has the keyboard.
    void FrameHasTheKeyboard(::Window frame) {
        WaitFor([&] { return d.HasKeyboard(frame); });
    }
    // The keys in one burst in the layout, once the frame has the keyboard.
    void BurstIn(const Layout& layout, ::Window frame, const Keys& keys) {
        d.Run({"setxkbmap", "-layout", layout.name});
        FrameHasTheKeyboard(frame);
        d.Burst(keys);
    }
    // A document of two pages in the test's folder.
    std::string TwoPages(const std::string& name) {
        const std::string path = dir.file(name);
        EXPECT_EQ(std::system((std::string(Z5_SAMPLE) + " --pages 2 '" + path + "' >/dev/null").c_str()), 0);
        return path;
    }
    bool Opened(::Window frame, const std::string& name, std::string& title) {
        return WaitFor([&] {
            title = d.Text(frame, d.A("_NET_WM_NAME"));
            return title.find(name) != std::string::npos;
        });
    }

    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
};

// The settings' first page holds the work field's box «Цвет окна, заданный
// в системе», and so does the second (the models' field), under the same
// access key (D on the us layout, В on the ru one). Ctrl+N, Ctrl+PgDn and
// the access key in one burst show the second page as the same keys typed
// one by one do, its box changed; and OK (the box put back first) leaves
// the drawing's work field white: the first page's box is untouched.
TEST_F(BurstsOnDesktop, ThePageKeyActsBeforeTheKeysAfterItInTheSettings) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    ASSERT_TRUE(WaitFor([&] { return Share(frame, 0xFFFFFF) > 0.6; }))
        << "the work field is not white at first";
    // The second page with its box changed, reached key by key.
    FrameHasTheKeyboard(frame);
    d.Key(XK_n, {XK_Control_L});
    ::Window dialog = viewer.WaitForDialog();
    ASSERT_NE(dialog, 0u) << viewer.Errors();
    const Desktop::Shot first = d.Settled(dialog);
    d.Key(XK_Next, {XK_Control_L});
    ASSERT_TRUE(WaitFor([&] { return d.Screenshot(dialog).pixels != first.pixels; })) << "Ctrl+PgDn";
    const Desktop::Shot second = d.Settled(dialog);
    d.Key(XK_d, {XK_Alt_L});
    ASSERT_TRUE(WaitFor([&] { return d.Screenshot(dialog).pixels != second.pixels; })) << "Alt+D";
    const Desktop::Shot changed = d.Settled(dialog);
    changed.Keep("burst_settings_by_keys.png");
    // The dialog opens on the page it showed last: the first one again.
    d.Key(XK_Prior, {XK_Control_L});
    ASSERT_TRUE(WaitFor([&] { return d.Screenshot(dialog).pixels != changed.pixels; })) << "Ctrl+PgUp";
    d.Settled(dialog);
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther());

    // The letters: N (the settings) and the box's access key.
    for (const Layout& layout : {Layout{"us", XK_n, XK_d}, Layout{"ru", XK_Cyrillic_te, XK_Cyrillic_ve}}) {
        SCOPED_TRACE(layout.name);
        BurstIn(layout, frame,
                {{layout.first, {XK_Control_L}}, {XK_Next, {XK_Control_L}}, {layout.second, {XK_Alt_L}}});
        dialog = viewer.WaitForDialog();
        ASSERT_NE(dialog, 0u) << viewer.Errors();
        const Desktop::Shot shown = d.Settled(dialog);
        shown.Keep(std::string("burst_settings_") + layout.name + ".png");
        EXPECT_EQ(shown.pixels, changed.pixels) << "not the second page with its box changed";
        d.Key(layout.second, {XK_Alt_L});
        d.Key(XK_Prior, {XK_Control_L});
        d.Key(XK_Return);
        ASSERT_TRUE(viewer.WaitForNoOther());
        EXPECT_TRUE(WaitFor([&] { return Share(frame, 0xFFFFFF) > 0.6; }, 3000))
            << "the first page's box was pressed";
    }
    EXPECT_EQ(viewer.Errors(), "");
}

// Alt+В, Up (the menu's last item: the document information), Return,
// Ctrl+PgDn (the links' page) and Alt+З («Записать в файл», of that page
// alone) in one burst: the Save dialog comes up, and the name typed into it
// gets the list.
TEST_F(BurstsOnDesktop, TheDocumentInformationTakesTheKeysTypedAsItOpens) {
    if (!d.HasWindowManager()) GTEST_SKIP() << "no window manager";
    Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    // The letters: В (the menu) and З (the button).
    for (const Layout& layout : {Layout{"us", XK_d, XK_p}, Layout{"ru", XK_Cyrillic_ve, XK_Cyrillic_ze}}) {
        SCOPED_TRACE(layout.name);
        BurstIn(layout, frame,
                {{layout.first, {XK_Alt_L}},
                 {XK_Up, {}},
                 {XK_Return, {}},
                 {XK_Next, {XK_Control_L}},
                 {layout.second, {XK_Alt_L}}});
        ASSERT_TRUE(WaitFor([&] { return viewer.Others().size() >= 2; }))
            << "no Save dialog over the information";
        d.Screenshot().Keep(std::string("burst_info_") + layout.name + ".png");
        d.Run({"setxkbmap", "-layout", "us"});
        const std::string list = dir.file(std::string("list-") + layout.name + ".txt");
        d.Type(list + "\n");
        EXPECT_TRUE(WaitFor([&] {
            return std::filesystem::exists(list) && std::filesystem::file_size(list) > 0;
        })) << "the list was not written";
        ASSERT_TRUE(WaitFor([&] { return viewer.Others().size() == 1; }));
        d.Key(XK_Escape);
        ASSERT_TRUE(viewer.WaitForNoOther());
    }
    EXPECT_EQ(viewer.Errors(), "");
}

// Ctrl+O, a name and Return typed while the viewer is stopped (as a busy
// frame is), and "=" (a zoom, which paints) before them in one burst: the
// Open dialog takes the name, and the document opens.
TEST_F(BurstsOnDesktop, TheOpenDialogTakesTheNameTypedAheadOfIt) {
    Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "the viewer stopped" : "after a zoom");
        const std::string name = stopped ? "stopped.zdw" : "zoomed.zdw";
        const std::string path = TwoPages(name);
        FrameHasTheKeyboard(frame);
        Keys keys;
        if (!stopped) keys.push_back({XK_equal, {}});
        keys.push_back({XK_o, {XK_Control_L}});
        for (const Desktop::Keystroke& k : Desktop::Keystrokes(path + "\n")) keys.push_back(k);
        if (stopped) kill(viewer.pid(), SIGSTOP);
        d.Burst(keys);
        if (stopped) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            kill(viewer.pid(), SIGCONT);
        }
        std::string title;
        EXPECT_TRUE(Opened(frame, name, title)) << title;
        EXPECT_TRUE(viewer.WaitForNoOther()) << "the dialog stays";
    }
    EXPECT_EQ(viewer.Errors(), "");
}

} // namespace

} // namespace bursts_desktop_test
