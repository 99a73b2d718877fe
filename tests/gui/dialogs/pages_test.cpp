// This library's colour and scroll pages in the settings dialog.
#include <memory>

#include "dialog_fixture.h"
#include "tests/support/own_config_file.h"
#include "gui/pen_cache.h"
#include "gui/settings_pages.h"
#include "gui/tree_window.h"
#include "platform/ui/colour_dialog.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
#include "system/opt_container.h"
#include "system/screen_options.h"
#include "tests/platform/registry/config_home.h"

namespace pages_test {

using namespace plat;
using namespace dialogs_test;

namespace {

// Tests the colour and scroll pages against a fresh set of options. A page's factory copies the
// options into a data record, the page changes that record and previews colours at once, and OK
// writes it back and notifies the main window, while Cancel drops it. Most tests run a page inside
// the real settings dialog, with a script pressing its controls; others call the factory or
// ApplyData directly. The colour dialog is answered at once with a fixed colour.
class PagesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        base = std::make_unique<BaseOpt>();
        base->ReadOptions(nullptr); // a fresh configuration: the defaults
    }
    void TearDown() override {
        // The options go while the main window and the configuration are still there.
        base.reset();
        MainWindowTest::TearDown();
    }
    // Runs the settings dialog on the one page, the script on it, then the button.
    void Run(SyPageFactory factory, const std::function<void(SyDialog&)>& script, int button) {
        RunSettingsPage(factory, script, button);
    }
    // Members are built in the order they are declared, so the configuration home is in place
    // before anything below it and is torn down last.
    z5test::ConfigHome home;
    z5test::OwnConfigFile configFile; // what the pages save
    std::unique_ptr<BaseOpt> base;
    ColourChoiceScope colours;
    // Short names for the fields of colours, which must therefore be declared first.
    COLORREF& chosen = colours.chosen;
    std::vector<std::string>& titles = colours.titles;
};

void Click(SyDialog& page, int id) {
    // Tells the page directly that the button was clicked, without mouse input. It is sent, so the
    // page has reacted by the time Click returns.
    SendMessage(page.HWindow, WM_COMMAND, MAKEWPARAM(unsigned(id), BN_CLICKED),
                reinterpret_cast<LPARAM>(GetDlgItem(page.HWindow, id)));
}

bool Enabled(SyDialog& page, int id) { return IsWindowEnabled(GetDlgItem(page.HWindow, id)); }

// The colour in the middle of a swatch, as it paints itself.
COLORREF Swatch(SyDialog& page, int id) {
    HWND swatch = GetDlgItem(page.HWindow, id);
    // Forces any pending paint first; otherwise the pixel could still show the colour from before
    // the last click.
    UpdateWindow(swatch);
    RECT r;
    GetClientRect(swatch, &r);
    return GetWindowPixel(swatch, r.right / 2, r.bottom / 2);
}

TEST_F(PagesTest, FactoriesTakeTheDefaultsOfAFreshConfiguration) {
    void* data = nullptr;
    std::unique_ptr<SyDialog> page(ApWindowColorDialog::Make(data));
    auto* work = static_cast<ApWorkColorData*>(data);
    EXPECT_TRUE(work->workUsesWindows);
    EXPECT_FALSE(work->textUsesWindows);
    EXPECT_EQ(work->work, 0u);
    EXPECT_EQ(work->text, 0xFFFFFFu);
    // Must come before the next reset, which overwrites data and deletes the page.
    page->FreeData(data);

    page.reset(ApWindow3DColorDialog::Make(data));
    auto* model = static_cast<ApModelColorData*>(data);
    EXPECT_FALSE(model->gradient);
    EXPECT_EQ(model->upper, 0xFFFFFFu);
    // A COLORREF keeps red in the low byte and blue in the third, so 0, 0, 255 becomes 0xFF0000.
    EXPECT_EQ(model->lower, 0xFF0000u); // "0 0 255": blue
    EXPECT_TRUE(model->modelUsesWindows);
    EXPECT_EQ(model->model, 0xFFFFFFu);
    page->FreeData(data);

    page.reset(ApSetScrollerDialog::Make(data));
    auto* scroll = static_cast<ApScrollData*>(data);
    EXPECT_TRUE(scroll->automatic);
    EXPECT_FALSE(scroll->horzAlways);
    EXPECT_FALSE(scroll->vertAlways);
    EXPECT_TRUE(scroll->autoScroll);
    EXPECT_EQ(scroll->step, 3);
    page->FreeData(data);

    // The factories read their options through this global pointer, so it is put back right after
    // the check.
    BaseOpt* saved = BaseOpt::opt;
    BaseOpt::opt = nullptr; // no options: no page
    EXPECT_EQ(ApWindowColorDialog::Make(data), nullptr);
    BaseOpt::opt = saved;
}

TEST_F(PagesTest, PreviewShowsAtOnceAndCancelDropsIt) {
    COLORREF window = GetSysColor(COLOR_WINDOW);
    Run(
        &ApWindowColorDialog::Make,
        [&](SyDialog& page) {
            EXPECT_FALSE(Enabled(page, 104));
            EXPECT_EQ(Swatch(page, 106), window);
            // Switches to the own colour, which is 0 by default; this is why the swatch turns
            // black and the choose button 104 comes alive.
            Click(page, 102);
            EXPECT_EQ(GetWorkWindowColor(), 0u); // the work colour at once
            EXPECT_TRUE(Enabled(page, 104));
            EXPECT_EQ(Swatch(page, 106), 0u);
            Click(page, 102);
            EXPECT_EQ(GetWorkWindowColor(), window);
            // Leaves the own colour on, so that Cancel has a live preview to take back.
            Click(page, 102);
        },
        IDCANCEL);
    EXPECT_EQ(GetWorkWindowColor(), window);
    EXPECT_FALSE(base->workFieldOwnColour);
    EXPECT_TRUE(Notices(0x601).empty());
}

TEST_F(PagesTest, AChosenWorkColourIsAppliedOnOk) {
    // A value that differs from the window colour, so the check after OK shows that applying has
    // reset it.
    CacheHideColor() = 0x123456;
    Run(
        &ApWindowColorDialog::Make,
        [&](SyDialog& page) {
            Click(page, 102);
            // Opens the colour dialog, which answers with chosen. Button 104 is enabled only after
            // the click on 102.
            Click(page, 104);
            EXPECT_EQ(Swatch(page, 106), chosen);
            EXPECT_EQ(GetWorkWindowColor(), chosen);
        },
        IDOK);
    EXPECT_EQ(titles, (std::vector<std::string>{Cp("Цвет фона рабочего поля")}));
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 0, 3}}));
    EXPECT_EQ(CacheHideColor(), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(uint32_t(base->workFieldColour.value), chosen);
    EXPECT_TRUE(base->workFieldOwnColour);
    // The preview is off and the colour still holds, so it now comes from the stored option.
    EXPECT_FALSE(base->workFieldPreview.on);
    EXPECT_EQ(GetWorkWindowColor(), chosen);
}

TEST_F(PagesTest, ApplyingMarksTheChangedItems) {
    void* data = nullptr;
    std::unique_ptr<SyDialog> page(ApWindowColorDialog::Make(data));
    // Changes the colour but not the switch beside it, so just one of the two options should be
    // marked.
    static_cast<ApWorkColorData*>(data)->work = 0x0000FF;
    unsigned int wParam = 0;
    long lParam = 0;
    EXPECT_TRUE(page->ApplyData(data, wParam, lParam));
    EXPECT_EQ(lParam, 3);
    // Of the two bits looked at, 0x02, the mark for a change, must be set and 0x08 clear.
    EXPECT_EQ(base->workFieldColour.GetFlags() & 0x0A, 0x02);
    EXPECT_EQ(base->workFieldOwnColour.GetFlags() & 0x02, 0); // unchanged: not marked
}

TEST_F(PagesTest, OkWithoutChangeSendsNothingUnlessAMarkIsPending) {
    Run(
        &ApWindowColorDialog::Make, [](SyDialog&) {}, IDOK);
    EXPECT_TRUE(Notices(0x601).empty());
    // The mark is on an option that this run does not change; it is enough to make OK send the
    // notice.
    base->textEditColour.SetModified(true);
    Run(
        &ApWindowColorDialog::Make, [](SyDialog&) {}, IDOK);
    // The log spans both runs, so the single entry belongs to the second one.
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 0, 3}}));
}

TEST_F(PagesTest, ModelPageFollowsTheGradient) {
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    Run(
        &ApWindow3DColorDialog::Make,
        [&](SyDialog& page) {
            // Without a gradient both ends show the button face, whatever colours are stored; the
            // stored ones appear once 102 turns it on.
            EXPECT_EQ(Swatch(page, 107), face);
            EXPECT_EQ(Swatch(page, 108), face);
            EXPECT_FALSE(Enabled(page, 104));
            EXPECT_FALSE(Enabled(page, 105));
            EXPECT_FALSE(Enabled(page, 106)); // the model field follows the window colour
            Click(page, 102);
            EXPECT_TRUE(Enabled(page, 104));
            EXPECT_EQ(Swatch(page, 107), 0xFFFFFFu);
            EXPECT_EQ(Swatch(page, 108), 0xFF0000u);
            // Changes the lower colour alone; the upper one keeps its default.
            Click(page, 105);
            EXPECT_EQ(Swatch(page, 108), chosen);
            Click(page, 103);
            EXPECT_EQ(GetD3WorkWindowColor(), 0xFFFFFFu); // the model colour at once
        },
        IDOK);
    EXPECT_TRUE(base->modelGradient);
    EXPECT_EQ(uint32_t(base->gradientSecond.value), chosen);
    EXPECT_TRUE(base->modelOwnColour);
    EXPECT_FALSE(base->modelPreview.on);
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 0, 3}}));
}

// One row: the codes before the run, whether the script clicks the automatic box, how that box
// should open, and the codes after OK. 3 is automatic and 2 is never shown; 1 lasts only while the
// automatic box is clear.
struct ScrollCase {
    int horz, vert;
    bool toggleAutomatic;
    bool opensAutomatic;
    int storedHorz, storedVert;
};

TEST_F(PagesTest, ScrollPageStoresTheCodes) {
    const ScrollCase cases[] = {
        {3, 1, false, true, 3, 3}, // one automatic bar: both automatic
        {3, 3, true, true, 2, 2},  // automatic cleared, neither always box: never shown
        {1, 2, false, false, 1, 2},
        {2, 2, true, false, 3, 3},
    };
    for (const ScrollCase& c : cases) {
        // Names the row in any failure message, as all rows share the checks below.
        SCOPED_TRACE(testing::Message() << c.horz << "," << c.vert);
        base->scrollHorz.value = c.horz;
        base->scrollVert.value = c.vert;
        MainLog().clear();
        // Static flags, cleared for each row so that every run has to set them again.
        ItOptionContainer::cfgCheck = ItOptionContainer::cfgWriteSuccess = false;
        bool opened = false, alwaysEnabled = false;
        Run(
            &ApSetScrollerDialog::Make,
            [&](SyDialog& page) {
                // Read before the click, while the next value is read after it: one shows how the
                // page opened, the other how it reacted.
                opened = SendMessage(GetDlgItem(page.HWindow, 100), BM_GETCHECK, 0, 0) == BST_CHECKED;
                if (c.toggleAutomatic) Click(page, 100);
                alwaysEnabled = Enabled(page, 101);
            },
            IDOK);
        EXPECT_EQ(opened, c.opensAutomatic);
        // The box ends up checked when exactly one of the two flags is true, and the "always"
        // boxes are enabled only when it is clear. In the second row it opens checked and is
        // clicked once, so they are enabled.
        EXPECT_EQ(alwaysEnabled, !(c.opensAutomatic != c.toggleAutomatic));
        EXPECT_EQ(base->scrollHorz.value, c.storedHorz);
        EXPECT_EQ(base->scrollVert.value, c.storedVert);
        EXPECT_TRUE(base->autoScroll);
        EXPECT_EQ(base->autoScrollStep.value, 3);
        // This page sends lParam 0 where the colour pages send 3, and it sends the notice even in
        // the third row, where the codes stay the same.
        EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 0, 0}}));
        EXPECT_TRUE(ItOptionContainer::cfgCheck);
        EXPECT_TRUE(ItOptionContainer::cfgWriteSuccess);
    }
}

} // namespace

}  // namespace pages_test
