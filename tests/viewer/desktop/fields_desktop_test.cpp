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

} // namespace

} // namespace fields_desktop_test
