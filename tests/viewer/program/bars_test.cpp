// The frame's tool bar and status bar, the scale and page fields, the 3D
// frames, the docking harbor with its drags and slips, the bar's settings
// and the About dialog, driven by messages and checked by their pixels.
#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gui/edit_helpers.h"
#include "platform/gdi/gdi.h"
#include "platform/resources/codepage.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"
#include "viewer/about.h"
#include "viewer/bars.h"
#include "viewer/frame.h"
#include "viewer/harbor.h"
#include "viewer/reg_value.h"
#include "viewer/strings.h"

namespace bars_test {

namespace {

using plat::TRect;

// A frame that counts the fields' messages and may refuse border space.
class CountingFrame : public MyFrame {
public:
    // TWindow is a virtual base, so the most derived class has to construct it. The title "f"
    // given here is the one the window gets, whatever MyFrame passes on.
    CountingFrame() : plat::TWindow(nullptr, "f"), MyFrame(false) {}
    // The notifications are recorded and then still passed on, so the frame behaves as it does
    // without the counters. The field's text must be read before MyFrame handles the message:
    // handling moves the focus to the view, and a page field that loses the focus goes back to its
    // earlier text.
    plat::LRESULT WindowProc(plat::UINT m, plat::WPARAM w, plat::LPARAM l) override {
        if (m == WM_SCALE_ENTERED) {
            ++scaleEntered;
            scaleText = plat::WindowText(ToolSet().scaleCombo->GetHandle());
        }
        if (m == WM_PAGE_ENTERED) {
            ++pageEntered;
            pageText = plat::WindowText(ToolSet().pageEdit->GetHandle());
        }
        return MyFrame::WindowProc(m, w, l);
    }
    // Answers the harbor's request for space along an edge. With grantBorder false, a bar dropped
    // at a valid edge ends up floating.
    bool SetInPlaceBorder(const plat::TRect&) override { return grantBorder; }
    // Both counters run on for the life of the frame, so a test that loops over cases sets them
    // back to 0 before each one.
    int scaleEntered = 0, pageEntered = 0;
    std::string scaleText, pageText; // the fields' texts when the frame was told
    bool grantBorder = true;
};

// The program's strings are in its code page while the literals in this source are UTF-8, so
// Cyrillic text has to be converted before it is compared.
std::string Utf8(const std::string& text) { return plat::CodePageToUtf8(text); }

// Dispatches what waits, and takes away the quit message a closed frame posts.
void Drain() {
    plat::MSG msg;
    // PeekMessage returns at once when the queue is empty, so the loop ends there. WM_QUIT is
    // removed but not dispatched; left in the queue it could end the message loop of a later test,
    // such as a dialog's.
    while (plat::PeekMessage(&msg, nullptr, plat::PM_REMOVE))
        if (msg.message != plat::WM_QUIT) {
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
        }
}

// Gives each test a new frame with its bars already built. The pointers below are borrowed from
// the frame's tool set and are invalid after TearDown, so tests do not delete them.
class BarsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Messages left by an earlier test would otherwise be dispatched while the new frame is
        // being created.
        Drain();
        frame = new CountingFrame;
        // The style has to be set before Create, which reads it when it makes the window. The
        // tests need a visible frame for their visibility and pixel checks.
        frame->Attr.Style |= plat::WS_VISIBLE;
        frame->Create();
        // Handles what creation posted, so the tests start from a settled layout.
        plat::PumpWaitingMessages();
        set = &frame->ToolSet();
        ASSERT_NE(set->bar, nullptr);
        ASSERT_NE(set->status, nullptr);
        // The tool set holds its controls as base types. A failed cast gives null, and the ASSERT
        // below then keeps the test body from running with it.
        combo = dynamic_cast<MyCombo*>(set->scaleCombo);
        edit = dynamic_cast<MyEdit*>(set->pageEdit);
        status = dynamic_cast<MyStatus*>(set->status);
        bar = dynamic_cast<MyBar*>(set->bar);
        ASSERT_TRUE(combo && edit && status && bar);
    }
    void TearDown() override {
        // The window goes before its object, and Drain comes last because closing the frame posts
        // the quit message that has to be taken away.
        frame->Destroy();
        delete frame;
        Drain();
    }
    std::string ComboText() const { return plat::WindowText(combo->GetHandle()); }
    std::string Item(int i) const {
        // The buffer is zeroed, so an index for which GetString writes nothing reads as an empty
        // string.
        char text[64] = {};
        combo->GetString(text, i);
        return text;
    }
    void Type(plat::HWND to, const std::string& text) {
        // Each character passes the control's own filter, as typing does; SetWindowText skips that
        // filter and stands for pasted text. The cast through uint8_t keeps a code page letter
        // above 127 from being sign-extended to a huge WPARAM.
        for (char c : text) plat::SendMessage(to, plat::WM_CHAR, plat::WPARAM(uint8_t(c)), 0);
    }
    // Sends the key press alone. No WM_CHAR follows, because a sent message does not pass through
    // TranslateMessage.
    void Key(plat::HWND to, int key) { plat::SendMessage(to, plat::WM_KEYDOWN, plat::WPARAM(key), 0); }
    // The screen point at (x, y) of a window.
    plat::POINT At(plat::HWND hwnd, int x, int y) {
        plat::POINT p{x, y};
        plat::ClientToScreen(hwnd, &p);
        return p;
    }
    void Mouse(plat::UINT message, plat::POINT p) {
        // Moves report the left button as held, which makes them drags; a release reports no
        // button. Pumping afterwards lets the harbor and whatever it posts finish before the test
        // looks at the result.
        plat::InjectMouse(message, p, message == plat::WM_LBUTTONUP ? 0u : unsigned(plat::MK_LBUTTON));
        plat::PumpWaitingMessages();
    }
    MyHarbor& Harbor() { return *frame->Harbor(); }
    // The -1 means that the bar sits in no slip at all. A floating bar does have a slip, and its
    // location is alNone.
    int BarLocation() { return bar->GetSlip() ? bar->GetSlip()->GetLocation() : -1; }

    CountingFrame* frame = nullptr;
    ViewerToolSet* set = nullptr;
    MyCombo* combo = nullptr;
    MyEdit* edit = nullptr;
    MyStatus* status = nullptr;
    MyBar* bar = nullptr;
};

TEST_F(BarsTest, BarHoldsTheCommandsInOrderWithTheirHints) {
    std::vector<int> ids;
    for (plat::TGadget* g : bar->Gadgets()) ids.push_back(g->GetId());
    // The order matters as well as the set: this is the sequence in which the 15 buttons stand on
    // the bar.
    EXPECT_EQ(ids, (std::vector<int>{20006, 6002, 6000, 6010, 6040, 6070, 6042, 6012, 6014, 6024, 6016, 6018,
                                     6020, 6022, 24310}));
    for (plat::TGadget* g : bar->Gadgets()) {
        auto* b = dynamic_cast<plat::TButtonGadget*>(g);
        ASSERT_NE(b, nullptr);
        // These five stay down until pressed again, so they are NonExclusive; the other ten are
        // plain commands.
        bool toggle = g->GetId() == 6010 || g->GetId() == 6040 || g->GetId() == 6070 || g->GetId() == 6042 ||
                      g->GetId() == 6018;
        EXPECT_EQ(b->GetButtonType(), toggle ? plat::TButtonGadget::NonExclusive : plat::TButtonGadget::Command)
            << g->GetId();
    }
    // The flag chooses the kind of hint: true asks for the tooltip's text, false for the one shown
    // in the status bar.
    EXPECT_EQ(Utf8(bar->GetHintText(20006, true)), "Открыть документ");
    EXPECT_EQ(Utf8(bar->GetHintText(24310, true)), "Закончить просмотр");
    EXPECT_EQ(bar->GetHintText(6012, false), ""); // no hints in the status bar
    EXPECT_EQ(Utf8(plat::WindowText(bar->GetHandle())), "ЗОРВЕН Viewer 5.11");
    // The tool set must point at the very gadgets on the bar, not at copies, or changes made
    // through it would not show.
    EXPECT_EQ(set->panButton, bar->GadgetWithId(6010));
    EXPECT_EQ(set->zoomFrameButton, bar->GadgetWithId(6018));
    // The bar starts docked at the left, between the menu bar and the status bar.
    EXPECT_EQ(BarLocation(), int(plat::alLeft));
    EXPECT_EQ(bar->GetDirection(), plat::TGadgetWindow::Vertical);

    // Embedded, and without reread: no print and no reread button; a frame
    // that is not decorated gets no bars.
    ViewerToolSet other;
    // A global that the building of the bars depends on, so it is set just around the call and put
    // back before anything else is built.
    runsEmbedded = true;
    MyHarbor* harbor = BuildViewerBars(frame, other, false);
    runsEmbedded = false;
    ASSERT_NE(harbor, nullptr);
    auto* otherBar = dynamic_cast<plat::TGadgetWindow*>(other.bar);
    EXPECT_EQ(otherBar->GadgetWithId(6002), nullptr);
    EXPECT_EQ(otherBar->GadgetWithId(6014), nullptr);
    // Two of the 15 buttons are left out, which leaves 13.
    EXPECT_EQ(otherBar->Gadgets().size(), 13u);
    // This second set was built beside the frame's own bars and is not in the frame's tool set, so
    // it is destroyed here by hand. Doing so also sets its bar pointer back to null.
    DestroyViewerBars(other);
    EXPECT_EQ(other.bar, nullptr);
    plat::TWindow plain(nullptr, "plain");
    ViewerToolSet none;
    EXPECT_EQ(BuildViewerBars(&plain, none, true), nullptr);
    EXPECT_EQ(none.bar, nullptr);
}

TEST_F(BarsTest, ButtonsSendTheirCommandsAndFollowTheFrame) {
    plat::TButtonGadget* zoomIn = dynamic_cast<plat::TButtonGadget*>(bar->GadgetWithId(6020));
    // Asks anew which commands are possible at the moment. Opening a document stays possible
    // without one, zooming in does not.
    bar->UpdateCommands(); // no document: the view's commands are disabled
    EXPECT_FALSE(zoomIn->GetEnabled());
    EXPECT_TRUE(bar->GadgetWithId(20006)->GetEnabled());
    // A press and release on the open button reaches the frame's command.
    const TRect& b = bar->GadgetWithId(20006)->GetBounds();
    // The middle of the button. Gadget bounds are in the bar's client coordinates, which is what a
    // mouse message carries, so nothing has to be converted.
    plat::LPARAM at = plat::MAKELPARAM((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    bar->SendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
    EXPECT_TRUE(dynamic_cast<plat::TButtonGadget*>(bar->GadgetWithId(20006))->IsPressed());
    bar->SendMessage(plat::WM_LBUTTONUP, 0, at);
    EXPECT_FALSE(dynamic_cast<plat::TButtonGadget*>(bar->GadgetWithId(20006))->IsPressed());
}

TEST_F(BarsTest, StatusBarHoldsTheFieldsInOrder) {
    const auto& gadgets = status->Gadgets();
    ASSERT_EQ(gadgets.size(), 11u);
    // Works for text gadgets alone, here at 0, 1, 3, 6 and 9. For a control or separator the cast
    // gives null, which is then dereferenced, so do not call it with those indices.
    auto text = [&](size_t i) { return Utf8(dynamic_cast<plat::TTextGadget*>(gadgets[i])->GetText()); };
    EXPECT_EQ(gadgets[0]->GetId(), 0);
    EXPECT_TRUE(gadgets[0]->WideAsPossible);
    EXPECT_EQ(text(0), ""); // string 30000 does not exist
    // The & stays in the gadget's text; it marks the letter that serves as the mnemonic.
    EXPECT_EQ(text(1), "&Масштаб");
    EXPECT_EQ(dynamic_cast<MyGadget*>(gadgets[2])->GetControl(), combo);
    EXPECT_EQ(text(3), "С&траница");
    EXPECT_EQ(dynamic_cast<MyGadget*>(gadgets[4])->GetControl(), edit);
    EXPECT_NE(dynamic_cast<plat::TSeparatorGadget*>(gadgets[5]), nullptr);
    EXPECT_EQ(text(6), "X");
    EXPECT_EQ(gadgets[7], set->cursorX);
    EXPECT_NE(dynamic_cast<plat::TSeparatorGadget*>(gadgets[8]), nullptr);
    EXPECT_EQ(text(9), "Y");
    EXPECT_EQ(gadgets[10], set->cursorY);
    EXPECT_EQ(set->cursorX->GetId(), 6534);
    EXPECT_EQ(set->cursorY->GetAlign(), plat::TTextGadget::Center);
    EXPECT_EQ(set->cursorY->GetNumChars(), 4u);
    EXPECT_EQ(gadgets[1]->GetBorderStyle(), plat::TGadget::None);
    EXPECT_EQ(gadgets[7]->GetBorderStyle(), plat::TGadget::Recessed);

    // The fields: ids, sizes, styles, disabled until a document is shown.
    EXPECT_EQ(combo->GetId(), 6533u);
    EXPECT_EQ(edit->GetId(), 6532u);
    uint32_t style = combo->GetStyle();
    // The two low bits hold the combo box's kind as a number from 1 to 3, so they are masked and
    // compared as a whole; testing the dropdown bit alone would also accept a dropdown list.
    EXPECT_EQ(style & 3u, uint32_t(plat::CBS_DROPDOWN));
    EXPECT_FALSE(style & plat::WS_BORDER);
    EXPECT_FALSE(style & plat::CBS_SORT);
    EXPECT_FALSE(combo->IsWindowEnabled());
    EXPECT_FALSE(edit->IsWindowEnabled());
    EXPECT_EQ(edit->GetWindowRect().Height(), 21);
    // Each control sits inside its gadget as the gadget's margins say.
    for (size_t i : {size_t(2), size_t(4)}) {
        auto* g = dynamic_cast<MyGadget*>(gadgets[i]);
        plat::TSize d;
        // The qualified call bypasses the override and gives the base gadget's size, which is the
        // margins of both sides together. With d.cx at 6, the control starts 3 pixels inside the
        // gadget and is 6 narrower than it.
        g->plat::TGadget::GetDesiredSize(d);
        TRect c = g->GetControl()->GetWindowRect();
        // Window rectangles are in screen coordinates and gadget bounds in those of the status
        // bar. Subtracting the bar's origin makes them comparable.
        plat::POINT origin = At(status->GetHandle(), 0, 0);
        const TRect& bounds = g->GetBounds();
        EXPECT_EQ(c.left - origin.x, bounds.left + d.cx / 2);
        EXPECT_EQ(c.top - origin.y, bounds.top + d.cy / 2);
        EXPECT_EQ(c.Width(), bounds.Width() - d.cx);
    }
    // Enabling the scale field loads the presets.
    EXPECT_EQ(combo->GetCount(), 0);
    // The list is empty until this moment. Tests that need presets therefore enable the field
    // first, and count on the 15 items at positions 0 to 14.
    combo->EnableWindow(true);
    ASSERT_EQ(combo->GetCount(), 15);
    EXPECT_EQ(Item(0), "0.100");
    EXPECT_EQ(Item(14), "10.000");
    // The tool set's text and cursor position reach the gadgets.
    set->SetStatusText("prompt");
    EXPECT_STREQ(dynamic_cast<plat::TTextGadget*>(gadgets[0])->GetText(), "prompt");
    // Coordinates are shown with two decimals, so 1.5 becomes "1.50" and -2 becomes "-2.00".
    set->ShowCursorPosition(1.5, -2, false);
    EXPECT_STREQ(set->cursorX->GetText(), "1.50");
    EXPECT_STREQ(set->cursorY->GetText(), "-2.00");
    // Tooltips: a rectangle and a window tool for each field and for the combo's edit.
    EXPECT_EQ(status->GetTooltip()->GetToolCount(), 6);
    EXPECT_EQ(Utf8(status->GetHintText(plat::kComboEditId, true)), "Текущий масштаб");
    EXPECT_EQ(Utf8(status->GetHintText(6532, true)), "Текущая страница документа");
}

TEST_F(BarsTest, ScaleFieldTakesOnlyScales) {
    combo->EnableWindow(true);
    // The focus belongs on the edit inside the combo, since that is what receives the keys. Taking
    // it makes the status bar save the shown text, to be restored if the entry is refused or left.
    plat::SetFocus(combo->edit);
    // Enter on "3": a new item between 2.500 and 4.000, selected, and the frame told.
    combo->SetWindowText("3");
    // The text "3" is read as a number, written anew with six decimals and put in its sorted
    // place, 12. Presets keep their three decimals, so an added item can be told from them.
    Key(combo->edit, plat::VK_RETURN);
    ASSERT_EQ(combo->GetCount(), 16);
    EXPECT_EQ(Item(11), "2.500");
    EXPECT_EQ(Item(12), "3.000000");
    EXPECT_EQ(Item(13), "4.000");
    EXPECT_EQ(combo->GetSelIndex(), 12);
    // Told once, and with the rewritten text rather than the "3" that was typed.
    EXPECT_EQ(frame->scaleEntered, 1);
    EXPECT_EQ(frame->scaleText, "3.000000");
    // The focus went back to the view, and the field keeps the shown text.
    EXPECT_EQ(plat::GetFocus(), frame->View()->GetHandle());
    EXPECT_EQ(ComboText(), "3.000000");
    // The saved text is dropped as soon as the field loses the focus.
    EXPECT_EQ(status->savedScale, "");
    // A shown scale that is in the list is selected, not added.
    double half = 0.5;
    // The message carries the address of a double, not its value. It has to be sent, not posted,
    // so that the local variable still exists when it is read.
    combo->SendMessage(WM_SHOW_SCALE, 1, plat::LPARAM(&half));
    EXPECT_EQ(combo->GetCount(), 16);
    EXPECT_EQ(ComboText(), "0.500");
    // What is no scale never becomes an item: the field shows its saved text again.
    plat::SetFocus(combo->edit);
    // Taken after the focus came, so this is the "0.500" shown just before.
    std::string saved = status->savedScale;
    // Zero, a negative number, values that are not finite, finite ones far too large or too small,
    // and a very long run of digits. A refusal leaves the focus in the field, so the loop need not
    // set it again.
    for (const char* bad : {"0", "-3", "nan", "inf", "1e308", "1e-9",
                            "11111111111111111111111111111111111111111111111111111111111"}) {
        combo->SetWindowText(bad);
        Key(combo->edit, plat::VK_RETURN);
        EXPECT_EQ(combo->GetCount(), 16) << bad;
        EXPECT_EQ(ComboText(), saved) << bad;
    }
    // Still the one notification from the "3" above; the refused texts sent none.
    EXPECT_EQ(frame->scaleEntered, 1);
    double nan = std::nan("");
    // NaN compares false with every number, so a search for an equal item finds none; it still
    // must not be added.
    combo->SendMessage(WM_SHOW_SCALE, 1, plat::LPARAM(&nan));
    EXPECT_EQ(combo->GetCount(), 16);
    // The comma and the colon are typed.
    combo->SetWindowText("");
    // Typing goes through the field's filter, which drops the x and keeps the rest.
    Type(combo->edit, "1,5:2x");
    EXPECT_EQ(ComboText(), "1,5:2");
    // Focus on a field stops the view's process: the frame is asked.
    EXPECT_TRUE(status->editing);
    // Leaving the field without Enter discards what was typed.
    plat::SetFocus(frame->View()->GetHandle());
    EXPECT_FALSE(status->editing);
    EXPECT_EQ(ComboText(), saved); // the text it had at focus
}

// Scales as a Russian user writes them: a comma or a point before the
// fraction, or a ratio; what cannot be read is refused and the field
// shows what it had.
TEST_F(BarsTest, ScaleFieldReadsCommasAndRatios) {
    combo->EnableWindow(true);
    // The quotient decides, not the spelling: "3:1,5" is 3 / 1.5 = 2, which is the preset "2.000".
    // Two signs that would cancel out, as in "-1:-2", are refused all the same, and so is the
    // hexadecimal "0x10", which strtod would read as 16.
    const struct {
        const char* typed;
        const char* shown; // "" when refused
    } cases[] = {{"2", "2.000"},        {"0,5", "0.500"},  {"0.5", "0.500"},  {"1:2", "0.500"},
                 {"2:1", "2.000"},      {" 1 : 4 ", "0.250"}, {"1,25", "1.250"}, {"3:1,5", "2.000"},
                 {"1:0", ""},           {"1::2", ""},      {":2", ""},        {"2:", ""},
                 {"1,2,3", ""},         {"1,2.3", ""},     {"50abc", ""},     {"1:-2", ""},
                 {"-1:-2", ""},         {"0x10", ""},      {"", ""},          {",", ""}};
    for (const auto& c : cases) {
        // Must come before the focus is set, because the text shown at that moment is the one a
        // refused entry goes back to.
        combo->SetSelIndex(7); // 1.000
        plat::SetFocus(combo->edit);
        // The counter is reset so that each case sees just its own notification.
        frame->scaleEntered = 0;
        combo->SetWindowText(c.typed); // as pasted: letters too
        Key(combo->edit, plat::VK_RETURN);
        if (*c.shown) {
            EXPECT_EQ(frame->scaleEntered, 1) << c.typed;
            EXPECT_EQ(ComboText(), c.shown) << c.typed;
        } else {
            EXPECT_EQ(frame->scaleEntered, 0) << c.typed;
            EXPECT_EQ(ComboText(), "1.000") << c.typed;
        }
        EXPECT_EQ(combo->GetCount(), 15) << c.typed; // every readable case is a preset
    }
    double scale = 0;
    // The function reports success by its result and delivers the scale through the reference.
    // Exponents are accepted: "1e1" is 10.
    EXPECT_TRUE(ReadScaleText("1e1", scale));
    EXPECT_EQ(scale, 10);
    // 1e999 overflows to infinity, and 1e-400 underflows to zero, which would make the ratio a
    // division by zero. The list's type is spelled out because it cannot be deduced from strings
    // mixed with nullptr.
    for (const char* bad : std::initializer_list<const char*>{"inf", "nan", "1e999", "1:1e-400", nullptr}) EXPECT_FALSE(ReadScaleText(bad, scale));
}

TEST_F(BarsTest, EscapeAndCloseUpOfTheScaleList) {
    combo->EnableWindow(true);
    combo->SetSelIndex(7); // 1.000
    plat::SetFocus(combo->edit);
    EXPECT_EQ(status->savedScale, "1.000");
    // Changes the text after it was saved, so that the restored "1.000" below can be told from a
    // field that was left alone.
    Type(combo->edit, "77");
    combo->ShowList();
    ASSERT_TRUE(combo->GetDroppedState());
    // Escape closes the list and moves the focus at once, but the close-up that follows is handled
    // through a posted message. The text is therefore checked after pumping.
    Key(combo->edit, plat::VK_ESCAPE); // table 6521: command 20033
    EXPECT_FALSE(combo->GetDroppedState());
    EXPECT_EQ(plat::GetFocus(), frame->View()->GetHandle());
    plat::PumpWaitingMessages(); // the deferred close-up
    EXPECT_EQ(ComboText(), "1.000");
    // Both flags must be down again here, because the second half sends a close-up of its own and
    // expects it to be carried out.
    EXPECT_FALSE(status->cancelled);
    EXPECT_FALSE(status->closeUpPending);
    EXPECT_EQ(frame->scaleEntered, 0);

    // A close-up with an item chosen: the item goes into the field, once.
    plat::SetFocus(combo->edit);
    combo->SetSelIndex(3);
    // Overwrites the text without touching the selection, so the two differ: "typed" in the field,
    // item 3, "0.400", in the list. The close-up has to take the item.
    combo->SendMessage(plat::WM_SETTEXT, 0, plat::LPARAM("typed"));
    // The notification a combo box sends its parent, made by hand: the control's id in the low
    // word, the code in the high word and the window in lParam. It is just noted at first; the
    // work is done when the queue is pumped.
    status->SendMessage(plat::WM_COMMAND, plat::MAKEWPARAM(6533, plat::CBN_CLOSEUP),
                        plat::LPARAM(combo->GetHandle()));
    EXPECT_TRUE(status->closeUpPending);
    plat::PumpWaitingMessages();
    EXPECT_EQ(ComboText(), "0.400");
    EXPECT_EQ(frame->scaleEntered, 1);
    EXPECT_FALSE(status->closeUpPending);
    EXPECT_EQ(frame->scaleText, "0.400");
    EXPECT_EQ(status->savedScale, ""); // the frame took the focus
}

// Down and Up from a scale that is no item of the list go to the nearest
// item that way, and stop at the ends; from an item, to the next one.
TEST_F(BarsTest, DownAndUpGoFromTheScaleShownToTheNearestItem) {
    combo->EnableWindow(true);
    plat::SetFocus(combo->edit);
    // 0.494 lies between the presets 0.400 and 0.500, so Down gives 0.500 and Up 0.400. 20 and
    // 0.05 lie beyond the ends: towards the list the nearest end is taken, away from it the scale
    // stays, written with six decimals.
    const struct {
        double shown;
        int key;
        const char* chosen;
    } cases[] = {{0.494, plat::VK_DOWN, "0.500"}, {0.494, plat::VK_UP, "0.400"},
                 {0.5, plat::VK_DOWN, "0.667"},   {20, plat::VK_DOWN, "20.000000"},
                 {20, plat::VK_UP, "10.000"},     {0.05, plat::VK_DOWN, "0.100"},
                 {0.05, plat::VK_UP, "0.050000"}};
    for (const auto& c : cases) {
        double shown = c.shown;
        // Sets the starting scale anew, so no case depends on where the last key went.
        combo->SendMessage(WM_SHOW_SCALE, 0, plat::LPARAM(&shown));
        Key(combo->edit, c.key);
        EXPECT_EQ(ComboText(), c.chosen) << c.shown << " " << c.key;
    }
}

// Escape in the page field puts its text back at once and gives the
// keyboard to the view.
TEST_F(BarsTest, EscapeInThePageFieldPutsItsTextBack) {
    // Here lParam is the page number itself, unlike the scale's message, which passes an address.
    // A wParam of 1 shows the number and enables the field; 0 empties and disables it.
    edit->SendMessage(WM_SHOW_PAGE, 1, 3);
    plat::SetFocus(edit->GetHandle());
    Type(edit->GetHandle(), "9");
    // Nothing is pumped after this key: unlike the scale list, the page field restores its text
    // before the message returns.
    Key(edit->GetHandle(), plat::VK_ESCAPE);
    EXPECT_EQ(plat::WindowText(edit->GetHandle()), "3");
    EXPECT_EQ(plat::GetFocus(), frame->View()->GetHandle());
}

TEST_F(BarsTest, PageFieldTakesNumbersOfTheLongRange) {
    plat::SetFocus(edit->GetHandle());
    // The field judges just whether the text is a number that fits a long. 0 and -5 are therefore
    // passed to the frame, while 1e30 and letters are refused without telling it.
    const struct {
        const char* typed;
        const char* shown;
        int entered;
    } cases[] = {{"7", "7", 1}, {"0", "0", 1}, {"-5", "-5", 1}, {"1e30", "", 0}, {"abc", "", 0}};
    for (const auto& c : cases) {
        plat::SetFocus(edit->GetHandle());
        frame->pageEntered = 0;
        frame->pageText = "";
        edit->SetWindowText(c.typed);
        Key(edit->GetHandle(), plat::VK_RETURN);
        // The text as it was when the frame was told. By now the field itself shows its earlier,
        // empty text again, which is why the frame keeps a copy.
        EXPECT_EQ(frame->pageText, c.shown) << c.typed;
        EXPECT_EQ(frame->pageEntered, c.entered) << c.typed;
        // Refused, or after the frame took the focus: the text it had at focus.
        EXPECT_EQ(plat::WindowText(edit->GetHandle()), "") << c.typed;
    }
    edit->SendMessage(WM_SHOW_PAGE, 1, 12);
    EXPECT_EQ(plat::WindowText(edit->GetHandle()), "12");
    EXPECT_TRUE(edit->IsWindowEnabled());
    edit->SendMessage(WM_SHOW_PAGE, 0, 12);
    EXPECT_EQ(plat::WindowText(edit->GetHandle()), "");
    EXPECT_FALSE(edit->IsWindowEnabled());
    // The page field's filter drops the comma, which the scale field accepts, as well as the
    // letter.
    Type(edit->GetHandle(), "1,x2");
    EXPECT_EQ(plat::WindowText(edit->GetHandle()), "12");
}

// The pixels of a 30 x 20 surface after one drawing.
struct Surface {
    // The device context is made from the image, so the member image has to be declared before dc;
    // members are initialised in the order of their declaration.
    Surface() : image(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 30, 20)), dc(plat::CreateSurfaceDC(image)) {
        // An odd dark colour as ground, so that untouched pixels can be told from those drawn in
        // system colours.
        plat::FillRectColour(dc, TRect(0, 0, 30, 20), plat::RGB(1, 2, 3));
    }
    ~Surface() {
        // The context draws on the surface, so it goes first.
        plat::DeleteDC(dc);
        cairo_surface_destroy(image);
    }
    plat::COLORREF Pixel(int x, int y) { return plat::GetPixel(dc, x, y); }
    cairo_surface_t* image;
    plat::HDC dc;
};

TEST(Draw3DFrame, EdgesInTheirColours) {
    const plat::COLORREF light = plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT),
                         shadow = plat::GetSysColor(plat::COLOR_BTNSHADOW), ground = plat::RGB(1, 2, 3);
    // Right and bottom are exclusive: the last row of the frame is y = 14 and its last column x =
    // 24.
    const TRect r(5, 5, 25, 15);
    // Mind the two orders: the flags run left, top, right, bottom as in the call, the colours top,
    // left, bottom, right.
    struct Case {
        int type;
        bool left, top, right, bottom;
        plat::COLORREF top_, left_, bottom_, right_, inner;
    };
    // Type 2 is raised, 3 recessed, 1 a plain line and 0 draws nothing. The recessed frame gets
    // its darker second line when all four edges are asked for; with two edges the pixel inside
    // stays ground.
    const Case cases[] = {
        {2, true, true, true, true, light, light, shadow, shadow, ground},
        {3, true, true, false, false, shadow, shadow, ground, ground, ground},
        {3, false, false, true, true, ground, ground, light, light, ground},
        {3, true, true, true, true, shadow, shadow, light, light, plat::GetSysColor(plat::COLOR_3DDKSHADOW)},
        {1, true, true, true, true, plat::GetSysColor(plat::COLOR_WINDOWFRAME),
         plat::GetSysColor(plat::COLOR_WINDOWFRAME), plat::GetSysColor(plat::COLOR_WINDOWFRAME),
         plat::GetSysColor(plat::COLOR_WINDOWFRAME), ground},
        {0, true, true, true, true, ground, ground, ground, ground, ground},
    };
    for (const Case& c : cases) {
        // A new surface for each case, so that no edge of the last one is left to be found.
        Surface s;
        Draw3DFrame(s.dc, r, c.type, c.left, c.top, c.right, c.bottom);
        SCOPED_TRACE(c.type);
        // Each sample lies well along its edge, away from the corners, where two edges of
        // different colour meet.
        EXPECT_EQ(s.Pixel(12, 5), c.top_);
        EXPECT_EQ(s.Pixel(5, 10), c.left_);
        EXPECT_EQ(s.Pixel(12, 14), c.bottom_);
        EXPECT_EQ(s.Pixel(24, 10), c.right_);
        EXPECT_EQ(s.Pixel(12, 6), c.inner); // one border thick, or the recessed border's second line
        EXPECT_EQ(s.Pixel(12, 4), ground);
    }
}

TEST_F(BarsTest, BarsAreFramedAndTheHintSitsInTheMessageArea) {
    const plat::COLORREF light = plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT),
                         shadow = plat::GetSysColor(plat::COLOR_BTNSHADOW);
    // The bars must have been painted before their pixels are read.
    plat::PumpWaitingMessages();
    TRect b = bar->GetClientRect();
    EXPECT_EQ(plat::GetWindowPixel(bar->GetHandle(), 0, b.bottom - 3), light);
    EXPECT_EQ(plat::GetWindowPixel(bar->GetHandle(), b.right / 2, 0), light);
    EXPECT_EQ(plat::GetWindowPixel(bar->GetHandle(), b.right - 1, b.bottom - 3), shadow);
    EXPECT_EQ(plat::GetWindowPixel(bar->GetHandle(), b.right / 2, b.bottom - 1), shadow);
    TRect s = status->GetClientRect();
    EXPECT_EQ(plat::GetWindowPixel(status->GetHandle(), s.right / 2, 0), light);
    EXPECT_EQ(plat::GetWindowPixel(status->GetHandle(), s.right / 2, s.bottom - 1), shadow);
    // The status bar is framed above and below but not at its sides, so its leftmost column has
    // the face colour.
    EXPECT_EQ(plat::GetWindowPixel(status->GetHandle(), 0, s.bottom / 2), plat::GetSysColor(plat::COLOR_BTNFACE));

    // A hint changes the message area only.
    auto pixels = [&] {
        cairo_surface_t* shot = plat::RenderWindow(status->GetHandle());
        std::vector<uint32_t> out;
        auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(shot));
        // A pixel takes four bytes, so the stride divided by 4 is the row length in pixels, which
        // may exceed the window's width. The copy has to be made before the surface is destroyed
        // below.
        out.assign(data, data + cairo_image_surface_get_stride(shot) / 4 * cairo_image_surface_get_height(shot));
        int stride = cairo_image_surface_get_stride(shot) / 4;
        cairo_surface_destroy(shot);
        return std::make_pair(out, stride);
    };
    auto [before, stride] = pixels();
    status->SetHintText("Hint");
    // Forces the pending paint now, because the picture is taken in the next statement.
    plat::UpdateWindow(status->GetHandle());
    auto after = pixels().first;
    status->SetHintText(nullptr);
    const TRect& message = status->Gadgets()[0]->GetBounds();
    bool inside = false, outside = false;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        // Turns the index back into a position. With a stride of 640, index 1290 is x = 10, y = 2.
        // The position then picks which of the two flags is set.
        int x = int(i) % stride, y = int(i) / stride;
        (x >= message.left && x < message.right && y >= message.top && y < message.bottom ? inside : outside) =
            true;
    }
    // Without this check a hint that was not drawn at all would pass as having stayed inside its
    // area.
    EXPECT_TRUE(inside);
    EXPECT_FALSE(outside);
}

TEST(DrawDragFrame, HatchedWhenThickAndGoneWhenDrawnTwice) {
    for (bool thick : {false, true}) {
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 40);
        plat::HDC dc = plat::CreateSurfaceDC(image);
        plat::FillRectColour(dc, TRect(0, 0, 40, 40), plat::RGB(0, 0, 0));
        const TRect r(5, 5, 35, 30);
        // PATINVERT combines the pattern with the ground by exclusive or. On black the pattern
        // itself appears, and a second drawing cancels the first.
        DrawDragFrame(dc, r, thick, plat::PATINVERT);
        // The thick outline is as wide as a sizing frame, the thin one as a plain window border.
        int edge = plat::GetSystemMetrics(thick ? plat::SM_CXSIZEFRAME : plat::SM_CXBORDER);
        int white = 0, black = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                // A pixel belongs to the ring when it lies in the rectangle and within one edge
                // width of a side. If the edge is 4, the ring has 30 * 25 - 22 * 17 = 376 pixels,
                // 188 of each colour when hatched.
                bool ring = x >= r.left && x < r.right && y >= r.top && y < r.bottom &&
                            (x < r.left + edge || x >= r.right - edge || y < r.top + edge || y >= r.bottom - edge);
                plat::COLORREF p = plat::GetPixel(dc, x, y);
                if (!ring) { EXPECT_EQ(p, plat::RGB(0, 0, 0)) << x << "," << y; }
                if (ring) (p == plat::RGB(255, 255, 255) ? white : black)++;
            }
        EXPECT_GT(white, 0);
        if (thick)
            EXPECT_EQ(white, black); // every other pixel
        else
            EXPECT_EQ(black, 0);
        // The arguments must be the same as before, since exclusive or undoes just what was drawn
        // in the same place with the same pattern.
        DrawDragFrame(dc, r, thick, plat::PATINVERT);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) ASSERT_EQ(plat::GetPixel(dc, x, y), plat::RGB(0, 0, 0)) << x << "," << y;
        plat::DeleteDC(dc);
        cairo_surface_destroy(image);
    }
}

TEST_F(BarsTest, DragsDockAtTheTopLeftAndRightOnly) {
    plat::HWND view = frame->View()->GetHandle();
    TRect client = frame->View()->GetWindowRect();
    // A point on the bar's margin. A press on a button would work that button instead of starting
    // a drag.
    plat::POINT grip = At(bar->GetHandle(), 4, 3);
    // Over the bottom edge: no zone there, the bar floats.
    Mouse(plat::WM_LBUTTONDOWN, grip);
    // The drag starts with the press, before the mouse has moved.
    ASSERT_TRUE(Harbor().Dragging());
    EXPECT_TRUE(plat::GetScreenSurface() != nullptr);
    Mouse(plat::WM_MOUSEMOVE, plat::POINT{client.left + client.Width() / 2, client.bottom + 5});
    EXPECT_EQ(Harbor().DragLocation(), int(plat::alNone));
    EXPECT_FALSE(Harbor().ZoneValid(plat::alBottom));
    // No top slip yet: the outline must cross the top line of the client area.
    int middle = client.left + client.Width() / 2;
    // This point and the next are 9 pixels apart on either side of the limit: the first leaves the
    // bar floating, the second docks it.
    Mouse(plat::WM_MOUSEMOVE, plat::POINT{middle, client.top + 10});
    EXPECT_EQ(Harbor().DragLocation(), int(plat::alNone));
    Mouse(plat::WM_MOUSEMOVE, plat::POINT{middle, client.top + 1});
    EXPECT_EQ(Harbor().DragLocation(), int(plat::alTop));
    Mouse(plat::WM_LBUTTONUP, plat::POINT{middle, client.top + 1});
    EXPECT_FALSE(Harbor().Dragging());
    EXPECT_EQ(BarLocation(), int(plat::alTop));
    EXPECT_EQ(bar->GetDirection(), plat::TGadgetWindow::Horizontal);
    // The slip the bar came from still exists but is hidden now that it is empty.
    EXPECT_FALSE(Harbor().GetEdgeSlip(plat::alLeft)->IsWindowVisible());
    // The slip around the bar has the face colour.
    Drain();
    plat::TEdgeSlip* top = Harbor().GetEdgeSlip(plat::alTop);
    EXPECT_EQ(plat::GetWindowPixel(top->GetHandle(), top->GetClientRect().right - 2, 2),
              plat::GetSysColor(plat::COLOR_BTNFACE));
    // The view lies below the bar now, and the screen shows no outline.
    EXPECT_GE(frame->View()->GetWindowRect().top, bar->GetWindowRect().bottom);
    (void)view;

    // A drop at the start location moves the bar within its slip.
    grip = At(bar->GetHandle(), 3, 4);
    int leftBefore = bar->GetWindowRect().left;
    Mouse(plat::WM_LBUTTONDOWN, grip);
    Mouse(plat::WM_MOUSEMOVE, plat::POINT{grip.x - 40, grip.y});
    EXPECT_EQ(Harbor().DragLocation(), int(plat::alTop));
    Mouse(plat::WM_LBUTTONUP, plat::POINT{grip.x - 40, grip.y});
    EXPECT_EQ(BarLocation(), int(plat::alTop));
    // The bar follows the mouse exactly, 40 pixels to the left, without snapping to a position in
    // the slip.
    EXPECT_EQ(bar->GetWindowRect().left, leftBefore - 40);

    // To the right edge.
    TRect now = frame->View()->GetWindowRect();
    grip = At(bar->GetHandle(), 3, 4);
    Mouse(plat::WM_LBUTTONDOWN, grip);
    Mouse(plat::WM_MOUSEMOVE, plat::POINT{now.right - 2, now.top + now.Height() / 2});
    EXPECT_EQ(Harbor().DragLocation(), int(plat::alRight));
    Mouse(plat::WM_LBUTTONUP, plat::POINT{now.right - 2, now.top + now.Height() / 2});
    EXPECT_EQ(BarLocation(), int(plat::alRight));
    EXPECT_EQ(bar->GetDirection(), plat::TGadgetWindow::Vertical);
}

TEST_F(BarsTest, FloatingBarsAndRefusedBorders) {
    // A refused border floats the bar.
    frame->grantBorder = false;
    TRect client = frame->View()->GetWindowRect();
    int middle = client.left + client.Width() / 2;
    Mouse(plat::WM_LBUTTONDOWN, At(bar->GetHandle(), 4, 3));
    Mouse(plat::WM_MOUSEMOVE, plat::POINT{middle, client.top + 1});
    EXPECT_EQ(Harbor().DragLocation(), int(plat::alTop));
    Mouse(plat::WM_LBUTTONUP, plat::POINT{middle, client.top + 1});
    ASSERT_EQ(BarLocation(), int(plat::alNone));
    auto* slip = dynamic_cast<MyFloatingSlip*>(bar->GetSlip());
    ASSERT_NE(slip, nullptr);
    EXPECT_TRUE(slip->IsWindowVisible());
    EXPECT_EQ(Utf8(plat::WindowText(slip->GetHandle())), "Панель управления ЗОРВЕН Viewer");
    // Without a system menu the floating window offers no close box.
    EXPECT_FALSE(slip->GetStyle() & plat::WS_SYSMENU);
    // Granted again, so that where the bar goes from here on depends on the drags and not on a
    // refusal.
    frame->grantBorder = true;

    // A caption drag and a drag on the bar's margin both start the drag.
    plat::POINT caption = At(slip->GetHandle(), 20, plat::TFloatingSlip::kBorder + 2);
    Mouse(plat::WM_LBUTTONDOWN, caption);
    EXPECT_TRUE(Harbor().Dragging());
    // A release without a move leaves the bar in the same floating slip.
    Mouse(plat::WM_LBUTTONUP, caption);
    EXPECT_FALSE(Harbor().Dragging());
    EXPECT_EQ(bar->GetSlip(), slip);
    plat::POINT margin = At(bar->GetHandle(), 1, 1);
    Mouse(plat::WM_LBUTTONDOWN, margin);
    EXPECT_TRUE(Harbor().Dragging());
    // A drag ending far outside the screen leaves the bar floating there.
    Mouse(plat::WM_MOUSEMOVE, plat::POINT{-5000, 9000});
    EXPECT_EQ(Harbor().DragLocation(), int(plat::alNone));
    Mouse(plat::WM_LBUTTONUP, plat::POINT{-5000, 9000});
    EXPECT_FALSE(Harbor().Dragging());
    EXPECT_EQ(BarLocation(), int(plat::alNone));
    // The screen overlay is clean again.
    cairo_surface_t* screen = plat::GetScreenSurface();
    // Cairo may hold back drawing; the flush makes the memory current before it is read directly.
    cairo_surface_flush(screen);
    auto* data = cairo_image_surface_get_data(screen);
    size_t bytes = size_t(cairo_image_surface_get_stride(screen)) * size_t(cairo_image_surface_get_height(screen));
    size_t lit = 0;
    // Four bytes a pixel, of which the first three are the colour on a little-endian machine. The
    // fourth is ignored, as it may be set where nothing was drawn.
    for (size_t i = 0; i < bytes; i += 4) lit += (data[i] | data[i + 1] | data[i + 2]) != 0;
    EXPECT_EQ(lit, 0u);
}

TEST_F(BarsTest, SlipsAndTheBarsSettings) {
    const std::pair<int, const char*> captions[] = {
        {plat::alTop, "TopEdge"}, {plat::alLeft, "LeftEdge"}, {plat::alRight, "RightEdge"}, {plat::alBottom, "BottomEdge"}};
    for (auto [location, caption] : captions) {
        // Built on the frame directly, apart from the harbor's own slips. The bottom edge has its
        // caption too, though a drag cannot dock there.
        MyEdgeSlip slip(*frame, location);
        char text[32] = {};
        slip.GetWindowText(text, int(sizeof text));
        EXPECT_STREQ(text, caption);
    }
    // 0x1401 hides an edge slip.
    plat::TEdgeSlip* left = Harbor().GetEdgeSlip(plat::alLeft);
    ASSERT_NE(left, nullptr);
    // The result 0 shows that the message was handled.
    EXPECT_EQ(left->SendMessage(WM_HIDE_EDGE_SLIP), 0);
    EXPECT_FALSE(left->IsWindowVisible());

    // The bar's settings: visibility, location and floating rectangle at WM_DESTROY.
    RegValue settings;
    settings.doNotSave = 1;
    // From here on the bars read and write their settings through this global, which points at a
    // local object.
    regValue = &settings;
    // The flag is set beforehand so that finding it cleared later proves that the bar wrote its
    // state.
    settings.flags = RegValue::kBarVisible;
    // A code of 0 hides the bar and keeps its window; -1 below really destroys it. As the bar is
    // hidden by then, WM_DESTROY records it as not visible.
    bar->Destroy(0); // only hidden
    EXPECT_TRUE(bar->GetHandle() != nullptr);
    EXPECT_FALSE(bar->GetStyle() & plat::WS_VISIBLE);
    bar->Destroy(-1);
    EXPECT_EQ(bar->GetHandle(), nullptr);
    EXPECT_FALSE(settings.flags & RegValue::kBarVisible);
    EXPECT_EQ(settings.barLocation, int(plat::alLeft));

    // A bar hidden at exit starts hidden; a floating one at its rectangle.
    settings.barLocation = plat::alNone;
    // A rectangle of 100 by 60 whose left side, 300, is looked for in the new slip.
    settings.floatLeft = 300, settings.floatTop = 200, settings.floatRight = 400, settings.floatBottom = 260;
    auto* again = new CountingFrame;
    again->Create();
    // The second frame has read its settings by now. The pointer must be cleared before that frame
    // is destroyed and this function ends, because a bar writes through it at WM_DESTROY and the
    // object lives just as long as the test body.
    regValue = nullptr;
    auto* hidden = dynamic_cast<MyBar*>(again->ToolSet().bar);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->GetStyle() & plat::WS_VISIBLE);
    ASSERT_NE(hidden->GetSlip(), nullptr);
    EXPECT_EQ(hidden->GetSlip()->GetLocation(), int(plat::alNone));
    EXPECT_EQ(hidden->GetSlip()->GetSlipWindow()->GetWindowRect().left, 300);
    again->Destroy();
    delete again;
}

TEST(AboutDialog, VersionTextsFromTheBlock) {
    struct Case {
        const char* name;
        bool block;
        uint16_t version[4];
        const char* comments;
        AboutTexts texts;
    };
    // From 1, 2, 3, 9 the first two numbers make the version "1.2", the third the build, padded to
    // "03", and the fourth is not shown. The date is the block's Comments string. Whatever is
    // missing leaves the bare "- ".
    const Case cases[] = {
        {"about_a", true, {1, 2, 3, 9}, "05.11.2024", {"- 1.2", "- 03", "- 05.11.2024"}},
        {"about_b", true, {5, 11, 12, 0}, nullptr, {"- 5.11", "- 12", "- "}},
        {"about_c", false, {}, nullptr, {"- ", "- ", "- "}},
    };
    // Each module is registered with an address of its own, so there must be at least as many
    // elements as cases. They are static so that the addresses stay valid after the test.
    static int anchor[3];
    int n = 0;
    for (const Case& c : cases) {
        plat::HINSTANCE m = plat::RegisterModule(c.name, &anchor[n++]);
        if (c.block) {
            plat::VersionDecl v;
            for (int i = 0; i < 4; ++i) v.fileVersion[i] = c.version[i];
            v.language = 0x0409;
            v.codePage = 1252;
            if (c.comments) v.strings = {{"Comments", c.comments}};
            plat::SetVersion(m, v);
        }
        AboutTexts t = ReadAboutTexts(m);
        EXPECT_EQ(t.version, c.texts.version) << c.name;
        EXPECT_EQ(t.build, c.texts.build) << c.name;
        EXPECT_EQ(t.date, c.texts.date) << c.name;
    }
    // The program's own block: the build's version and date.
    AboutTexts own = ReadAboutTexts(ViewerModule());
    EXPECT_EQ(own.version, "- 5.11");
    // The date changes with the build, so its length is checked and not its digits: two for "- "
    // and ten for the date.
    EXPECT_EQ(own.date.size(), 2u + 10u); // "- dd.mm.yyyy"
}

// Runs a test's checks inside the modal dialog, once its controls exist, and then closes it as the
// OK button would.
class ScriptedAbout : public ApAboutDialog {
public:
    // A null module for the pictures still gives the viewer's own bitmap, which the first dialog
    // below relies on.
    ScriptedAbout(plat::TModule* pictures, std::function<void(ScriptedAbout&)> script)
        : plat::TWindow(nullptr), ApAboutDialog(nullptr, nullptr, pictures), script_(std::move(script)) {}
    void SetupWindow() override {
        // The base class must run first: it sets up the controls that the script looks at.
        ApAboutDialog::SetupWindow();
        script_(*this);
        // Posted, not sent: the command waits in the queue until the dialog's message loop takes
        // it, so the setup is finished before the dialog closes.
        plat::PostMessage(HWindow, plat::WM_COMMAND, plat::IDOK, 0);
    }

private:
    std::function<void(ScriptedAbout&)> script_;
};

TEST(AboutDialog, TemplateAndPicture) {
    // Shows afterwards that the script really ran; otherwise its checks would be skipped without a
    // failure.
    bool ran = false;
    ScriptedAbout dialog(nullptr, [&](ScriptedAbout& d) {
        ran = true;
        EXPECT_EQ(Utf8(plat::WindowText(d.HWindow)), "О программе");
        // Size in dialog units, as in the template. MapDialogRect turns it into pixels by the
        // dialog's font, so the test does not depend on the font's size.
        plat::RECT size{0, 0, 200, 116};
        plat::MapDialogRect(d.HWindow, &size);
        TRect client = d.GetClientRect();
        EXPECT_EQ(client.Width(), size.right);
        EXPECT_EQ(client.Height(), size.bottom);
        plat::HWND picture = plat::GetDlgItem(d.HWindow, IDC_ABOUT_PICTURE);
        ASSERT_NE(picture, nullptr);
        // Makes sure first that the bitmap can be loaded, so that a missing resource is not
        // mistaken for a painting error. The handle belongs to the caller, who deletes it.
        plat::HBITMAP own = plat::LoadBitmap(ViewerModule(), plat::ResId(6100u));
        ASSERT_NE(own, nullptr);
        plat::DeleteObject(own);
        plat::RECT at{8, 8, 0, 0};
        plat::MapDialogRect(d.HWindow, &at);
        plat::POINT origin{0, 0};
        plat::ClientToScreen(d.HWindow, &origin);
        TRect r;
        plat::GetWindowRect(picture, &r);
        EXPECT_EQ(r.left - origin.x, at.left);
        EXPECT_EQ(r.top - origin.y, at.top);
        EXPECT_NE(dynamic_cast<AbShowWindow*>(plat::TWindow::GetWindowPtr(picture)), nullptr);
        // The dialog's loop has not started yet, so the control is painted by hand before its
        // pixel is read.
        plat::SendMessage(picture, plat::WM_PAINT, 0, 0);
        // The picture's sheet outline is black at its top-left.
        EXPECT_EQ(plat::GetWindowPixel(picture, 4, 2), plat::RGB(0, 0, 0));
        EXPECT_EQ(plat::WindowText(plat::GetDlgItem(d.HWindow, IDC_ABOUT_VERSION)), "- 5.11");
    });
    // Returns when the posted OK command has closed the dialog.
    EXPECT_EQ(dialog.Execute(), plat::IDOK);
    EXPECT_TRUE(ran);

    // A module without the bitmap leaves the control empty.
    static int anchor;
    // A module registered with nothing but a name, so looking for the picture in it finds no
    // bitmap.
    plat::TModule empty(plat::RegisterModule("about_pictureless", &anchor));
    ScriptedAbout bare(&empty, [](ScriptedAbout& d) {
        plat::HWND picture = plat::GetDlgItem(d.HWindow, IDC_ABOUT_PICTURE);
        plat::SendMessage(picture, plat::WM_PAINT, 0, 0);
        // The colour itself does not matter: the same one all over the 20 by 20 corner shows that
        // no picture was drawn.
        plat::COLORREF first = plat::GetWindowPixel(picture, 0, 0);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) ASSERT_EQ(plat::GetWindowPixel(picture, x, y), first);
    });
    EXPECT_EQ(bare.Execute(), plat::IDOK);
}

} // namespace

}  // namespace bars_test
