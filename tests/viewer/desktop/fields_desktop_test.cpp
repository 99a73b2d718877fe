// The status bar's scale field typed into from the desktop's keyboard: while
// it has the focus its editing keys are its own (Ctrl+A selects its text
// instead of fitting the picture), it reads scales with a comma or as a
// ratio, and a text it cannot read is refused with the field restored; its
// dropped list closes on the keys and clicks that end a choice. The page
// field names the page shown. A field's text is read as another program
// reads what it copies (xclip).
#include "desktop.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "../../support/temp_dir.h"

namespace fields_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::WaitFor;

// The cases need the desktop and xclip.
class FieldsDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        Z5_NEED_DESKTOP();
        if (std::system("command -v xclip >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xclip";
    }
    // The sample text document: the first page and as many text pages.
    std::string TextDocument(int pages) {
        const std::string document = dir.file("text.zdw");
        EXPECT_EQ(std::system((std::string(Z5_SAMPLE) + " --pages " + std::to_string(pages) + " '" +
                               document + "' >/dev/null")
                                  .c_str()),
                  0);
        return document;
    }
    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    z5desk::StatusFields fields;
};

TEST_F(FieldsDesktop, ScaleFieldKeepsItsEditingKeysAndReadsRussianScales) {
    z5desk::Viewer viewer(dir);
    fields.SetFrame(viewer.Frame());
    // Alt+V takes the keyboard to the scale field; the field's whole text is
    // copied with Ctrl+A and Ctrl+C.
    // The fault as it was met: Ctrl+A, then "2": the scale is 2, not 20.459619.
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"2", "2.000"}, {"0,5", "0.500"}, {"1:2", "0.500"}, {"2:1", "2.000"}, {"0.25", "0.250"}};
    for (const auto& c : cases) {
        fields.Enter(XK_v);
        d.Key(XK_a, {XK_Control_L});
        d.Type(c.typed);
        d.Key(XK_Return);
        EXPECT_TRUE(fields.Reads(XK_v, c.shown)) << c.typed;
    }
    // What it cannot read: refused, the field as it was.
    for (const char* bad : {"1:0", "1,2,3", "::"}) {
        fields.Enter(XK_v);
        d.Key(XK_a, {XK_Control_L});
        d.Type(bad);
        d.Key(XK_Return);
        EXPECT_TRUE(fields.Reads(XK_v, "0.250")) << bad;
    }
    EXPECT_EQ(viewer.Errors(), "");
}

// A field entered by its access key (Alt+М or Alt+Т: the keys V and N of the
// us layout, М and Т of the ru one) or by Tab has its whole text selected:
// what is typed replaces it. On a text document of three pages the scale and
// the page typed are those read back from the fields. Alt+Down and Alt+Up
// drop and close the scale field's list.
TEST_F(FieldsDesktop, AFieldEnteredByItsAccessKeyOrTabTakesTheTypedText) {
    z5desk::Viewer viewer(dir, {TextDocument(3)});
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    fields.SetFrame(frame);
    struct Layout {
        const char* name;
        KeySym scale, page;
    };
    const Layout us{"us", XK_v, XK_n}, ru{"ru", XK_Cyrillic_em, XK_Cyrillic_te};
    auto enter = [&](KeySym key) { fields.Enter(key); };
    // The field's whole text, copied on the us layout.
    auto shown = [&](KeySym field, const std::string& expected) {
        d.Run({"setxkbmap", "-layout", "us"});
        return fields.Reads(field, expected);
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
        EXPECT_TRUE(shown(us.scale, "0.500"));
        d.Run({"setxkbmap", "-layout", layout.name});
        enter(layout.page);
        d.Type("2\n");
        EXPECT_TRUE(shown(us.page, "2"));
        // Tab from one field to the other.
        d.Run({"setxkbmap", "-layout", layout.name});
        enter(layout.scale);
        d.Key(XK_Tab);
        d.Type("1\n");
        EXPECT_TRUE(shown(us.page, "1"));
        d.Run({"setxkbmap", "-layout", layout.name});
        enter(layout.page);
        d.Key(XK_Tab);
        d.Type("2\n");
        EXPECT_TRUE(shown(us.scale, "2.000"));
    }
    d.Run({"setxkbmap", "-layout", "us"});
    // Alt+Down and Alt+Up drop and close the scale field's list (the view's
    // shortcuts for them wait while the field has the focus).
    enter(us.scale);
    d.Key(XK_Down, {XK_Alt_L});
    EXPECT_NE(viewer.WaitForOther(), 0u) << "Alt+Down dropped no list";
    d.Key(XK_Up, {XK_Alt_L});
    EXPECT_TRUE(viewer.WaitForNoOther()) << "Alt+Up left the list";
    fields.Leave();
    EXPECT_TRUE(shown(us.scale, "2.000"));
    EXPECT_EQ(viewer.Errors(), "");
}

// Tab with the scale list dropped takes the scale Down went to and moves on
// to the page field, its text selected: the page typed then is the page
// shown. The faults as they were met: the keys went back to the view when
// the scale taken reached the frame, and the "3" typed was replaced by the
// page the view showed when it painted at the new scale before Return.
TEST_F(FieldsDesktop, TabWithTheScaleListDroppedMovesOnToThePageField) {
    z5desk::Viewer viewer(dir, {TextDocument(3)});
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    fields.SetFrame(frame);
    const KeySym scale = XK_v, page = XK_n;
    auto enter = [&](KeySym key) { fields.Enter(key); };
    auto shown = [&](KeySym field, const std::string& expected) { return fields.Reads(field, expected); };
    fields.Set(page, "1");
    fields.Set(scale, "2");
    ASSERT_TRUE(shown(page, "1"));
    enter(scale);
    d.Key(XK_Down, {XK_Alt_L});
    EXPECT_NE(viewer.WaitForOther(), 0u) << "Alt+Down dropped no list";
    d.Key(XK_Down);
    d.Key(XK_Tab);
    EXPECT_TRUE(viewer.WaitForNoOther()) << "Tab left the list";
    d.Type("3\n");
    EXPECT_TRUE(shown(page, "3"));
    EXPECT_FALSE(shown(scale, "2.000")) << "Tab took no scale";
    EXPECT_EQ(viewer.Errors(), "");
}

// The scale field's list, dropped by Alt+Down, F4 or a click on its arrow,
// closes (its window unmapped) on Return, which takes the scale Down or Up
// went to: from a scale that is no item, the nearest item that way. Escape
// and a click in the drawing close it without a choice, the field showing
// its scale again.
TEST_F(FieldsDesktop, TheScaleListClosesOnReturnEscapeAndAClickElsewhere) {
    z5desk::Viewer viewer(dir, {TextDocument(3)});
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    fields.SetFrame(frame);
    // The fitted page's scale is no item of the list.
    const std::string fitted = fields.Copy(XK_v, [](const std::string& t) { return !t.empty(); });
    const double scale = std::strtod(fitted.c_str(), nullptr);
    ASSERT_GT(scale, 0.4) << fitted;
    ASSERT_LT(scale, 0.5) << fitted;
    // Where the list drops: next to the field, as wide, its arrow at the
    // right; below it, or above it when the screen has no room below.
    fields.Enter(XK_v);
    d.Key(XK_Down, {XK_Alt_L});
    const ::Window first = viewer.WaitForOther();
    ASSERT_NE(first, 0u) << "Alt+Down dropped no list";
    const XRectangle list = d.Place(first);
    d.Key(XK_Escape);
    ASSERT_TRUE(viewer.WaitForNoOther()) << "Escape left the list";
    const XRectangle window = d.Place(frame);
    const bool above = list.y + list.height < window.y + window.height;
    const int arrowY = above ? list.y + list.height + 8 : list.y - 8;
    enum class Drop { AltDown, F4, Arrow };
    enum class Close { Return, Escape, Click };
    const struct {
        Drop drop;
        KeySym step; // 0: none
        Close close;
        const char* shown;
    } cases[] = {
        {Drop::AltDown, XK_Down, Close::Return, "0.500"},
        {Drop::F4, XK_Up, Close::Escape, fitted.c_str()},
        {Drop::Arrow, XK_Down, Close::Click, fitted.c_str()},
        {Drop::F4, XK_Up, Close::Return, "0.400"},
        {Drop::Arrow, 0, Close::Escape, fitted.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.drop) * 10 + int(c.close));
        fields.Set(XK_v, fitted);
        fields.Enter(XK_v);
        if (c.drop == Drop::AltDown) d.Key(XK_Down, {XK_Alt_L});
        if (c.drop == Drop::F4) d.Key(XK_F4);
        if (c.drop == Drop::Arrow) d.Click(list.x + list.width - 6, arrowY);
        ASSERT_NE(viewer.WaitForOther(), 0u) << "no list dropped";
        if (c.step) d.Key(c.step);
        if (c.close == Close::Return) d.Key(XK_Return);
        if (c.close == Close::Escape) d.Key(XK_Escape);
        if (c.close == Close::Click) d.Click(window.x + window.width / 2, window.y + window.height / 2);
        if (!viewer.WaitForNoOther()) {
            d.Screenshot().Keep("scale-list-stays.png");
            ADD_FAILURE() << "the list stays";
            d.Key(XK_Up, {XK_Alt_L});
            d.Key(XK_Escape);
        }
        EXPECT_TRUE(fields.Reads(XK_v, c.shown));
    }
    EXPECT_EQ(viewer.Errors(), "");
}

// The page field names the page the window shows: zoomed out so that a page
// is lower than the window, after Ctrl+End the last one of four, though the
// page before it shows its lower part, and after Ctrl+Home the first. Escape
// in a field gives the keys back to the view.
TEST_F(FieldsDesktop, ThePageFieldNamesThePageCtrlEndAndCtrlHomeShow) {
    z5desk::Viewer viewer(dir, {TextDocument(3)}); // four pages
    fields.SetFrame(viewer.Frame());
    fields.Set(XK_v, "0.4");
    for (const auto& [key, page] :
         {std::pair{XK_End, "4"}, std::pair{XK_Home, "1"}, std::pair{XK_End, "4"}}) {
        d.Key(key, {XK_Control_L});
        EXPECT_TRUE(fields.Reads(XK_n, page));
    }
    EXPECT_EQ(viewer.Errors(), "");
}

} // namespace

} // namespace fields_desktop_test
