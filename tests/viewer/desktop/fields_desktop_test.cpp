// The status bar's scale field typed into from the desktop's keyboard: while
// it has the focus its editing keys are its own (Ctrl+A selects its text
// instead of fitting the picture), it reads scales with a comma or as a
// ratio, and a text it cannot read is refused with the field restored. The
// field's text is read as another program reads what it copies (xclip).
#include "desktop.h"

#include <cstdio>

#include "../../support/temp_dir.h"

namespace fields_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::Output;
using z5desk::WaitFor;

TEST(FieldsDesktop, ScaleFieldKeepsItsEditingKeysAndReadsRussianScales) {
    Z5_NEED_DESKTOP();
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    z5desk::Viewer viewer(dir);
    ASSERT_NE(viewer.Frame(), 0u);
    const std::string clipboard = "DISPLAY=" + d.name() + " timeout 5 xclip -o -selection clipboard 2>/dev/null";
    // Alt+V takes the keyboard to the scale field; the field's whole text is
    // copied with Ctrl+A and Ctrl+C.
    auto field = [&] {
        d.Key(XK_v, {XK_Alt_L});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    auto shown = [&](const std::string& expected) {
        field();
        d.Key(XK_a, {XK_Control_L});
        d.Key(XK_c, {XK_Control_L});
        bool same = WaitFor([&] { return Output(clipboard) == expected; }, 5000);
        d.Key(XK_Escape);
        return same;
    };
    // The fault as it was met: Ctrl+A, then "2": the scale is 2, not 20.459619.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"2", "2.000"}, {"0,5", "0.500"}, {"1:2", "0.500"}, {"2:1", "2.000"}, {"0.25", "0.250"}};
    for (const auto& c : cases) {
        field();
        d.Key(XK_a, {XK_Control_L});
        d.Type(c.typed);
        d.Key(XK_Return);
        EXPECT_TRUE(shown(c.shown)) << c.typed << ": " << Output(clipboard);
    }
    // What it cannot read: refused, the field as it was.
    for (const char* bad : {"1:0", "1,2,3", "::"}) {
        field();
        d.Key(XK_a, {XK_Control_L});
        d.Type(bad);
        d.Key(XK_Return);
        EXPECT_TRUE(shown("0.250")) << bad << ": " << Output(clipboard);
    }
    EXPECT_EQ(viewer.Errors(), "");
}

// A field entered by its access key (Alt+М or Alt+Т: the keys V and N of the
// us layout, М and Т of the ru one) or by Tab has its whole text selected:
// what is typed replaces it. On a text document of three pages the scale and
// the page typed are those read back from the fields. Alt+Down and Alt+Up
// drop and close the scale field's list.
TEST(FieldsDesktop, AFieldEnteredByItsAccessKeyOrTabTakesTheTypedText) {
    Z5_NEED_DESKTOP();
    if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    const std::string document = dir.file("text.zdw");
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " --pages 3 '" + document + "' >/dev/null").c_str()), 0);
    z5desk::Viewer viewer(dir, {document});
    ASSERT_NE(viewer.Frame(), 0u) << viewer.Errors();
    const std::string clipboard = "DISPLAY=" + d.name() + " timeout 5 xclip -o -selection clipboard 2>/dev/null";
    struct Layout {
        const char* name;
        KeySym scale, page;
    };
    const Layout us{"us", XK_v, XK_n}, ru{"ru", XK_Cyrillic_em, XK_Cyrillic_te};
    auto enter = [&](KeySym key) {
        d.Key(key, {XK_Alt_L});
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    };
    // The field's whole text, copied on the us layout.
    auto shown = [&](KeySym field, const std::string& expected) {
        d.Run({"setxkbmap", "-layout", "us"});
        enter(field);
        d.Key(XK_a, {XK_Control_L});
        d.Key(XK_c, {XK_Control_L});
        bool same = WaitFor([&] { return Output(clipboard) == expected; }, 5000);
        d.Key(XK_Escape);
        return same;
    };
    for (const Layout& layout : {us, ru}) {
        SCOPED_TRACE(layout.name);
        // Page 3, with the field's text selected by Ctrl+A.
        enter(XK_n);
        d.Key(XK_a, {XK_Control_L});
        d.Type("3\n");
        ASSERT_TRUE(shown(us.page, "3"));
        // The fault as it was met: "1:2" after the access key gave
        // "1:20.459619", and "2" on page 3 gave "32", the last page.
        d.Run({"setxkbmap", "-layout", layout.name});
        enter(layout.scale);
        d.Type("1:2\n");
        EXPECT_TRUE(shown(us.scale, "0.500")) << Output(clipboard);
        d.Run({"setxkbmap", "-layout", layout.name});
        enter(layout.page);
        d.Type("2\n");
        EXPECT_TRUE(shown(us.page, "2")) << Output(clipboard);
        // Tab from one field to the other.
        d.Run({"setxkbmap", "-layout", layout.name});
        enter(layout.scale);
        d.Key(XK_Tab);
        d.Type("1\n");
        EXPECT_TRUE(shown(us.page, "1")) << Output(clipboard);
        d.Run({"setxkbmap", "-layout", layout.name});
        enter(layout.page);
        d.Key(XK_Tab);
        d.Type("2\n");
        EXPECT_TRUE(shown(us.scale, "2.000")) << Output(clipboard);
    }
    d.Run({"setxkbmap", "-layout", "us"});
    // Alt+Down and Alt+Up drop and close the scale field's list (the view's
    // shortcuts for them wait while the field has the focus).
    enter(us.scale);
    d.Key(XK_Down, {XK_Alt_L});
    EXPECT_NE(viewer.WaitForOther(), 0u) << "Alt+Down dropped no list";
    d.Key(XK_Up, {XK_Alt_L});
    EXPECT_TRUE(viewer.WaitForNoOther()) << "Alt+Up left the list";
    d.Key(XK_Escape);
    EXPECT_TRUE(shown(us.scale, "2.000"));
    EXPECT_EQ(viewer.Errors(), "");
}

} // namespace

} // namespace fields_desktop_test
