// The settings pages of the system line styles and symbols, run inside the
// settings dialog, and the style preview control they show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "drawing/model/curve_styles.h"
#include "drawing/symbols/setup_pages.h"
#include "drawing/symbols/style_view.h"
#include "gui/edit_helpers.h"
#include "gui/object_pens.h"
#include "platform/ui/colour_dialog.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/updown.h"
#include "platform/ui/sysparams.h"
#include "system/opt_pens.h"
#include "system/screen_options.h"
#include "system/sys_utils.h"
#include "tests/gui/dialogs/dialog_fixture.h"
#include "tests/platform/registry/config_home.h"
#include "tests/support/own_config_file.h"

namespace setup_pages_test {

using namespace plat;
using namespace dialogs_test;

namespace {

// Every test here works on process-wide objects, the drawing options behind ObjsOpt::opt and the
// pens behind PenCacheOptContainer::opt, so the fixture puts both back to a known state on each
// side of a test.
class SetupPagesTest : public MainWindowTest {
protected:
    // The main window of the base class comes first. Then the options are read, the line and
    // symbol pens are made again after them, and the marks are dropped last so that none set along
    // the way reaches a test.
    void SetUp() override {
        MainWindowTest::SetUp();
        objects().ReadOptions(nullptr); // a fresh configuration: the defaults
        PenCacheOptContainer::opt->InitPens();
        PenCacheOptContainer::opt->InitSymbolPens();
        ClearMarks();
    }
    // Undoes what a page may have stored, since the options and pens outlive the test; the base
    // class goes last, mirroring SetUp.
    void TearDown() override {
        objects().ReadOptions(nullptr);
        PenCacheOptContainer::opt->InitPens();
        PenCacheOptContainer::opt->InitSymbolPens();
        ClearMarks();
        MainWindowTest::TearDown();
    }
    static ObjsOpt& objects() { return *ObjsOpt::opt; }
    // A mark left on any of these items counts as a change when a page is applied: it alone brings
    // a 0x601 notice, even if the user touched nothing. Tests that expect silence rely on this
    // reset.
    static void ClearMarks() {
        ObjsOpt& o = objects();
        for (ItConfigItem* item :
             std::initializer_list<ItConfigItem*>{&o.screenWidth1, &o.screenWidth2, &o.screenWidth3,
                                                  &o.paperWidth1, &o.paperWidth2, &o.paperWidth3})
            item->SetModified(false);
        for (auto& c : o.systemColors) c.SetModified(false);
        for (auto& c : o.symbolColors) c.SetModified(false);
    }

    // Members are built before SetUp runs and destroyed after TearDown, so the test's own
    // configuration is in place during both calls to ReadOptions.
    z5test::ConfigHome home;
    z5test::OwnConfigFile configFile; // what the pages save
    ColourChoiceScope colours;
    // Initialised from colours, as is titles below, so both must stay declared after it.
    const COLORREF chosen = colours.chosen;
    std::vector<std::string>& titles = colours.titles;
};

// The centre of a child in the page's client coordinates.
TPoint Centre(SyDialog& page, TWindow& child) {
    TRect r = ChildWindowRect(page.HWindow, child.HWindow);
    return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Sends the button press straight to the page and returns once it has been handled. No hit test
// takes place, so the page itself has to work out which sample lies under the point.
void ClickAt(SyDialog& page, const TPoint& p) {
    SendMessage(page.HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(unsigned(p.x), unsigned(p.y)));
}

// Asking for the update rectangle neither paints nor validates the window, so the answer can be
// taken repeatedly until something calls UpdateWindow.
bool PendingPaint(TWindow& w) {
    RECT r;
    return GetUpdateRect(w.HWindow, &r, false);
}

// Pixels of the middle column of a preview that differ from the work window
// colour, the frame excluded.
int InkInMiddleColumn(TWindow& view) {
    // Carries out any waiting paint first, so the count shows the current style; it also clears
    // the state that PendingPaint reports.
    UpdateWindow(view.HWindow);
    RECT r;
    GetClientRect(view.HWindow, &r);
    const COLORREF background = GetWorkWindowColor() & 0xFFFFFF;
    int ink = 0;
    // One row is left out at the top and at the bottom for the frame. A horizontal solid line
    // crosses the column once, so the count equals its thickness in pixels.
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
        if ((GetWindowPixel(view.HWindow, (r.left + r.right) / 2, y) & 0xFFFFFF) != background) ++ink;
    return ink;
}

// Counting the entries catches a page registered twice as well as one that is absent.
TEST_F(SetupPagesTest, BothPagesAreRegisteredBySystemTitles) {
    const SySetupSet& set = *SsSet::Get();
    for (const char* title : {"Системные линии", "Системные символы"}) {
        int found = 0;
        for (const SySetupEntry* e : set.entries) found += Cp(title) == e->title;
        EXPECT_EQ(found, 1) << title;
    }
}

// The controls come in threes, one per width group: edits 101 to 103 for the screen, edits 104 to
// 106 for paper, and up-downs 107 to 109 for the screen widths. Hence 109 shows screenWidth3 and
// 105 shows paperWidth2.
TEST_F(SetupPagesTest, LinePageShowsTheOptionsWidths) {
    objects().screenWidth3.value = 4;
    objects().paperWidth2.value = 0.25f;
    RunSettingsPage(
        &GrSysCurveStyleDialog::Make,
        [&](SyDialog& page) {
            EXPECT_EQ(SendMessage(GetDlgItem(page.HWindow, 109), UDM_GETPOS32, 0, 0), 4);
            int low = 0, high = 0;
            SendMessage(GetDlgItem(page.HWindow, 107), UDM_GETRANGE32, WPARAM(&low), LPARAM(&high));
            EXPECT_EQ(low, 1);
            EXPECT_EQ(high, DCPen::maxScreenWidth);
            // Only the middle value was set above; 0.60 and 1.00 are the defaults, and all three
            // are shown with two decimals.
            const char* expected[3] = {"0.60", "0.25", "1.00"};
            for (int g = 0; g < 3; ++g) {
                char text[32] = {};
                GetWindowText(GetDlgItem(page.HWindow, 104 + g), text, sizeof text);
                EXPECT_STREQ(text, expected[g]);
            }
            auto* paper = dynamic_cast<TEdit*>(page.ChildWithId(104));
            // Inside the lambda a failed ASSERT leaves only the lambda; the dialog is still closed
            // by the result passed to RunSettingsPage.
            ASSERT_NE(paper, nullptr);
            ASSERT_NE(paper->GetValidator(), nullptr);
            // Both limits belong to the range: 0.001 and 10 pass, while values just beyond them
            // fail.
            EXPECT_TRUE(paper->GetValidator()->IsValid("0.001"));
            EXPECT_TRUE(paper->GetValidator()->IsValid("10"));
            EXPECT_FALSE(paper->GetValidator()->IsValid("0.0005"));
            EXPECT_FALSE(paper->GetValidator()->IsValid("10.01"));
            // The colour buttons take the parameter font.
            EXPECT_NE(SendMessage(GetDlgItem(page.HWindow, 14040), WM_GETFONT, 0, 0), 0);
        },
        IDCANCEL);
    // Leaving by Cancel must not tell the main window of any change.
    EXPECT_TRUE(Notices(0x601).empty());
}

TEST_F(SetupPagesTest, TypingTheMainWidthRedrawsItsThreeLinesOnly) {
    RunSettingsPage(
        &GrSysCurveStyleDialog::Make,
        [&](SyDialog& base) {
            auto& page = dynamic_cast<GrSysCurveStyleDialog&>(base);
            // Paints every preview now, so that a paint pending later can come only from the
            // typing.
            for (int k = 0; k < GrSysCurveStyleDialog::kLines; ++k) UpdateWindow(page.SampleView(k)->HWindow);
            EXPECT_EQ(InkInMiddleColumn(*page.SampleView(0)), 1);
            HWND edit = GetDlgItem(page.HWindow, 101);
            // The field is emptied and the digit sent as a character, so the new width arrives the
            // way a keystroke would bring it.
            SetWindowText(edit, "");
            SendMessage(edit, WM_CHAR, '3', 0);
            // The pens hold the width in logical units, so the typed 3 is converted before the
            // comparison.
            const uint8_t width = uint8_t(DPtoLPLen(3, nullptr));
            for (int k = 0; k < GrSysCurveStyleDialog::kLines; ++k) {
                const bool main = k == 0 || k == 6 || k == 7;
                // Must precede the ink counts below, because counting paints the preview and would
                // clear the pending state.
                EXPECT_EQ(PendingPaint(*page.SampleView(k)), main) << k;
                EXPECT_EQ(page.Sample(k)->GetPen()->ScreenWidth() == width, main) << k;
                // The page's sample and the style held by the preview are checked separately,
                // since both have to carry the new width.
                auto* view = dynamic_cast<GrStyleViewWindow*>(page.SampleView(k));
                EXPECT_EQ(view->style->GetPen()->ScreenWidth() == width, main) << k;
            }
            EXPECT_EQ(InkInMiddleColumn(*page.SampleView(0)), 3); // a solid main line, 3 pixels
            EXPECT_EQ(InkInMiddleColumn(*page.SampleView(1)), 1);
            // Without a line style the preview shows its background alone.
            GrStyleViewWindowDraw(*page.SampleView(0), static_cast<GrUserCurveStyle*>(nullptr));
            EXPECT_EQ(InkInMiddleColumn(*page.SampleView(0)), 0);
        },
        IDCANCEL);
    // The typed 3 reached the samples alone: neither the option nor the shared system pen has
    // moved from 1.
    EXPECT_EQ(objects().screenWidth1.value, 1); // nothing stored on cancel
    EXPECT_EQ(PenCacheOptContainer::opt->systemPens[0].ScreenWidth(), 1);
}

TEST_F(SetupPagesTest, ClickOnASampleChoosesTheColourOfItsLine) {
    RunSettingsPage(
        &GrSysCurveStyleDialog::Make,
        [&](SyDialog& base) {
            auto& page = dynamic_cast<GrSysCurveStyleDialog&>(base);
            ClickAt(page, Centre(page, *page.SampleView(4)));
            // Button ids run from 14040 in line order, so sample 4 gives the focus to 14044.
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 14044);
            ClickAt(page, TPoint(1, 1)); // outside every sample: nothing
        },
        IDOK);
    // Exactly one title is expected, which also proves that the click at (1, 1) opened no colour
    // dialog.
    EXPECT_EQ(titles, (std::vector<std::string>{Cp("Цвет для линии - 'Утолщенная'")}));
    EXPECT_EQ(uint32_t(objects().systemColors[4].value), chosen);
    EXPECT_EQ(PenCacheOptContainer::opt->systemPens[4].ScreenColor(), chosen);
}

TEST_F(SetupPagesTest, ApplyStoresOnlyTheChangedColourAndRebuildsThePens) {
    const unsigned long before[2] = {objects().systemColors[4].value, objects().systemColors[6].value};
    RunSettingsPage(
        &GrSysCurveStyleDialog::Make,
        [](SyDialog& page) {
            SendMessage(page.HWindow, WM_COMMAND, MAKEWPARAM(14045u, BN_CLICKED),
                        LPARAM(GetDlgItem(page.HWindow, 14045)));
        },
        IDOK);
    EXPECT_EQ(titles, (std::vector<std::string>{Cp("Цвет для линии - 'Пунктир 2'")}));
    EXPECT_EQ(uint32_t(objects().systemColors[5].value), chosen);
    EXPECT_EQ(objects().systemColors[4].value, before[0]);
    EXPECT_EQ(objects().systemColors[6].value, before[1]);
    EXPECT_FALSE(objects().screenWidth1.IsModified());
    EXPECT_FALSE(objects().paperWidth1.IsModified());
    EXPECT_EQ(PenCacheOptContainer::opt->systemPens[5].ScreenColor(), chosen); // the pens made again
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 0, 0}}));

    // Again without a change: nothing, unless a width still carries its mark.
    MainLog().clear();
    RunSettingsPage(
        &GrSysCurveStyleDialog::Make, [](SyDialog&) {}, IDOK);
    EXPECT_TRUE(Notices(0x601).empty());
    // No control is touched in the next run, so the notice it brings can come only from this mark.
    objects().paperWidth3.SetModified(true);
    RunSettingsPage(
        &GrSysCurveStyleDialog::Make, [](SyDialog&) {}, IDOK);
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 0, 0}}));
}

TEST_F(SetupPagesTest, ApplyStoresWidthsFromTheControls) {
    // The value and its text differ on purpose: were an untouched field read back on OK, 0.125
    // would turn into 0.13.
    objects().paperWidth1.value = 0.125f; // shown as "0.13"
    RunSettingsPage(
        &GrSysCurveStyleDialog::Make,
        [](SyDialog& page) {
            // Sets the second screen width through its up-down, while the third is typed, so both
            // ways of entry are covered.
            SendMessage(GetDlgItem(page.HWindow, 108), UDM_SETPOS32, 0, 5);
            SetWindowText(GetDlgItem(page.HWindow, 106), "1.4");
            HWND thick = GetDlgItem(page.HWindow, 103); // typed, as the user does
            SetWindowText(thick, "");
            SendMessage(thick, WM_CHAR, '2', 0);
        },
        IDOK);
    EXPECT_EQ(objects().screenWidth2.value, 5);
    EXPECT_FLOAT_EQ(objects().paperWidth3.value, 1.4f);
    EXPECT_EQ(objects().screenWidth3.value, 2);
    EXPECT_EQ(objects().screenWidth1.value, 1);
    EXPECT_FLOAT_EQ(objects().paperWidth1.value, 0.125f); // untouched: not rounded
    EXPECT_EQ(PenCacheOptContainer::opt->systemPens[1].ScreenWidth(), uint8_t(DPtoLPLen(5, nullptr)));
    // The second screen width feeds the symbol pens as well as line pen 1, so both sets must have
    // been made again.
    EXPECT_EQ(PenCacheOptContainer::opt->symbolPens[0].ScreenWidth(), uint8_t(DPtoLPLen(5, nullptr)));
    // Three widths changed, yet the main window is told once.
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 0, 0}}));
}

TEST_F(SetupPagesTest, SymbolPageShowsTheBankNamesAndStoresAChosenColour) {
    const char* names[7] = {"Вспом.точка", "Крест", "Звезда", "Круг", "Квадрат", "Треугольник", "Конверт"};
    RunSettingsPage(
        &GrSysSymbolsDialog::Make,
        [&](SyDialog& base) {
            auto& page = dynamic_cast<GrSysSymbolsDialog&>(base);
            for (int i = 0; i < 7; ++i) {
                char text[64] = {};
                GetWindowText(GetDlgItem(page.HWindow, 20240 + i), text, sizeof text);
                EXPECT_EQ(std::string(text), Cp(names[i])) << i;
            }
            // A colour command with the focus on no symbol button does nothing.
            SetFocus(page.HWindow);
            SendMessage(page.HWindow, WM_COMMAND, MAKEWPARAM(20243u, BN_CLICKED), 0);
            EXPECT_TRUE(titles.empty());
            // A click of the mouse passes through the sample to the page.
            TRect sample = page.SampleView(2)->GetWindowRect();
            // Unlike ClickAt, this goes through the input queue in screen coordinates, so the
            // system picks the window under the point, and the sample has to let the press
            // through.
            InjectMouse(WM_LBUTTONDOWN,
                        POINT{(sample.left + sample.right) / 2, (sample.top + sample.bottom) / 2},
                        MK_LBUTTON);
            PumpWaitingMessages(); // the click, then its command while its button has the focus
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 20242);
        },
        IDOK);
    EXPECT_EQ(titles, (std::vector<std::string>{Cp("Цвет для символа - 'Звезда'")}));
    EXPECT_EQ(uint32_t(objects().symbolColors[2].value), chosen);
    EXPECT_EQ(PenCacheOptContainer::opt->symbolPens[2].ScreenColor(), chosen);
    // The neighbour carries no mark, so only the chosen symbol was stored.
    EXPECT_FALSE(objects().symbolColors[1].IsModified());
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 0, 0}}));
}

} // namespace

}  // namespace setup_pages_test
