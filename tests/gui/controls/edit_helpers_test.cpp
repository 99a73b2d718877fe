// Range validators and their messages, the dialog font and the edit with an
// up-down control.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/edit_helpers.h"
#include "platform/gdi/screen.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/updown.h"
#include "system/module01.h"
#include "system/res_strings.h"

namespace edit_helpers_test {

using namespace plat;

namespace {

// Checks number validators as texts are typed and finished, the boxes they raise, the small dialog
// font, and an edit coupled with an up-down control. Expected messages are read through Str from
// the string resources, so the tests do not depend on the wording. Boxes stands in for the user by
// answering message boxes, and Frame gives the controls and the error boxes a real parent window.
// The edit test runs as one sequence in which the first paint must come before range, position and
// validator are used.
std::string Str(unsigned id) { return ItResId(id, nullptr, Z5View01Instance()).Text(); }

// Message boxes answered at once and remembered.
class Boxes {
public:
    Boxes() {
        // The hook captures this, so the object must stay in place while the hook is set.
        // Answering IDOK at once keeps a test from waiting for a user.
        previous_ = SetMessageBoxHook([this](const MessageBoxRequest& r) {
            shown.push_back(r);
            return IDOK;
        });
    }
    // Puts back whatever hook was set before, so boxes raised later do not reach a destroyed
    // object.
    ~Boxes() { SetMessageBoxHook(previous_); }
    std::vector<MessageBoxRequest> shown;

private:
    MessageBoxHook previous_;
};

// A top-level window to hold controls.
class Frame : public TWindow {
public:
    Frame() : TWindow(nullptr, "frame") {
        Attr.Style = WS_VISIBLE;
        Attr.W = 300;
        Attr.H = 200;
    }
};

} // namespace

TEST(RangeValidators, TypingAndWholeTexts) {
    ItLowRangeValidator int0to10(0, 10), intMinus(-5, 5), int1to10(1, 10);
    // With the comma allowed, reading stops there: "1,5" counts as 1 and fits 0.5 to 1.2, which
    // 1.5 would not.
    ItLowRangeValidator unit(0.0, 1.0, false), comma(0.5f, 1.2f, true);
    ItRangeValidator anything(0, 10);
    struct Case {
        const char* what;
        // A reference, because cases share validators and the error state is read from the same
        // object. The state must be set anew by each whole test: int1to10 goes from 0 to 1 to 2
        // over its cases.
        ItLowRangeValidator& v;
        const char* text;
        // Typing is judged more leniently than the finished text: "11" over 1..10 may be typed but
        // is refused as a whole, and so is the empty text.
        bool input; // while typing
        bool valid; // as a whole
        // 0 stands for accepted, 1 for a number outside the range, 2 for a text that does not read
        // as a number.
        int state;  // after the whole test
    } cases[] = {
        {"minus over 0..10", int0to10, "-", false, false, 2},
        {"minus over -5..5", intMinus, "-", true, true, 0}, // reads as 0
        {"ten over 1..10", int1to10, "10", true, true, 0},
        {"eleven over 1..10", int1to10, "11", true, false, 1},
        {"within the margin", unit, "1.0000001", true, true, 0},
        {"past the margin", unit, "1.000001", true, false, 1},
        {"comma allowed and read up to it", comma, "1,5", true, true, 0},
        {"comma refused without the flag", unit, "0,5", false, false, 2},
        {"empty", int1to10, "", true, false, 2},
        {"a letter", int1to10, "1x", false, false, 2},
        {"the range validator takes a letter", anything, "1x", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // IsValidInput takes a writable buffer, so the literal is copied first.
        std::string text = c.text;
        EXPECT_EQ(c.v.IsValidInput(text.data(), false), c.input);
        EXPECT_EQ(c.v.IsValid(c.text), c.valid);
        EXPECT_EQ(c.v.ErrorState(), c.state);
    }
    EXPECT_FALSE(int0to10.IsValid(static_cast<short>(-1)));
    EXPECT_EQ(int0to10.ErrorState(), 1);
    EXPECT_TRUE(int0to10.IsValid(10L));
    // The lower limit fits no integer type, so whole numbers have to be compared with it in
    // floating point.
    ItLowRangeValidator huge(-1e30f, 2.5f, false);
    EXPECT_TRUE(huge.IsValid(2));
    EXPECT_FALSE(huge.IsValid(3));
    // The margin holds for numbers as for texts: 0.000001 beyond a limit is refused, 0.0000001 is
    // let through.
    EXPECT_FALSE(unit.IsValid(1.000001));
    EXPECT_TRUE(unit.IsValid(-1e-7f));
    EXPECT_FALSE(int0to10.IsValid(static_cast<const char*>(nullptr)));
    EXPECT_EQ(int0to10.ErrorState(), 2);
    // A copy keeps the limits and the name but not the error state.
    ItLowRangeValidator named(1L, 100L, "Width");
    // Leaves an error in the original, without which the zero state of the copy would prove
    // nothing.
    named.IsValid("200");
    ItLowRangeValidator copy(named);
    EXPECT_EQ(copy.ErrorState(), 0);
    EXPECT_STREQ(copy.ParamName(), "Width");
    EXPECT_FALSE(copy.IsValid("101"));
}

TEST(RangeValidators, ErrorBoxesNameTheParameterAndTheRange) {
    Frame frame;
    ASSERT_TRUE(frame.Create());
    Boxes boxes;
    auto errorAfter = [&](ItLowRangeValidator& v, const char* text) {
        boxes.shown.clear();
        // Clearing the focus first lets the later GetFocus checks show whether Error moved it to
        // the window.
        SetFocus(nullptr);
        v.IsValid(text);
        v.Error(&frame);
    };
    ItLowRangeValidator named(1L, 100L, "Width");
    errorAfter(named, "101");
    ASSERT_EQ(boxes.shown.size(), 1u);
    std::string expected = Str(IDS_RANGE_ERROR_NAMED);
    expected.replace(expected.find("%s"), 2, "Width");
    EXPECT_EQ(boxes.shown[0].text, expected + "1 - 100");
    EXPECT_TRUE(boxes.shown[0].type & MB_ICONEXCLAMATION);
    EXPECT_EQ(GetFocus(), frame.HWindow);

    ItLowRangeValidator unnamed(0.5, 2.0, false);
    errorAfter(unnamed, "3");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, Str(IDS_RANGE_ERROR) + "0.5 - 2");

    errorAfter(named, "x");
    ASSERT_EQ(boxes.shown.size(), 1u);
    expected = Str(IDS_SYNTAX_ERROR_NAMED);
    expected.replace(expected.find("%s"), 2, "Width");
    EXPECT_EQ(boxes.shown[0].text, expected);
    EXPECT_TRUE(boxes.shown[0].type & MB_ICONEXCLAMATION);

    errorAfter(unnamed, "");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, Str(IDS_SYNTAX_ERROR));
    EXPECT_EQ(GetFocus(), frame.HWindow);

    // After an accepted text Error must do nothing: no box, and the focus stays cleared.
    errorAfter(unnamed, "1");
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(GetFocus(), nullptr);

    // A name that looks like a format is shown as it stands.
    ItLowRangeValidator tricky(0, 1, "%s%d%n");
    errorAfter(tricky, "5");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("\"%s%d%n\""), std::string::npos);
    EXPECT_NE(boxes.shown[0].text.find("0 - 1"), std::string::npos);
}

TEST(ParamFont, SmallDialogFont) {
    int saved = ScreenLogicalDpi();
    // The font height depends on this process-wide setting, so it is fixed here and put back at
    // the end. At 96 dpi 8 points are 8 * 96 / 72 = 10.67 pixels, rounded to 11; the minus sign
    // asks for character height, not cell height.
    SetScreenLogicalDpi(96);
    ItParamFont bold(8, true), plain(8, false, true);
    LOGFONT lf;
    ASSERT_TRUE(bold.GetObject(lf));
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    ASSERT_TRUE(plain.GetObject(lf));
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfItalic, 1);
    SetScreenLogicalDpi(saved);
}

TEST(UpDownEdit, GeometryFirstPaintVisibilityAndTyping) {
    Frame frame;
    auto* edit = new ItUpDownEdit(&frame, 50, "", 10, 20, 80, 22, 0, 2, 9, 4);
    ASSERT_TRUE(frame.Create());
    TUpDown* spin = edit->UpDown();
    ASSERT_TRUE(spin->HWindow);
    RECT r;
    GetWindowRect(spin->HWindow, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(frame.HWindow, &corner);
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The arrows take the right end of the 80 pixels given to the pair. With a scroll bar 17 wide
    // they would start at 73.
    EXPECT_EQ(corner.x, 10 + 80 - bar);
    EXPECT_EQ(corner.y, 20);
    EXPECT_EQ(r.right - r.left, bar);
    EXPECT_EQ(r.bottom - r.top, 22);
    EXPECT_EQ(GetDlgCtrlID(spin->HWindow), 50);
    EXPECT_EQ(HWND(SendMessage(spin->HWindow, UDM_GETBUDDY, 0, 0)), edit->HWindow);

    // Nothing reaches the controls before the first paint.
    EXPECT_TRUE(edit->SetUpPending());
    EXPECT_EQ(edit->GetValidator(), nullptr);
    // Forces the first paint at once; it hands over range, position and validator, on which
    // everything below relies.
    UpdateWindow(edit->HWindow);
    EXPECT_FALSE(edit->SetUpPending());
    int low = 0, high = 0;
    edit->GetRange(low, high);
    EXPECT_EQ(low, 2);
    EXPECT_EQ(high, 9);
    // The packed form has the lower limit in the high word and the upper limit in the low word.
    EXPECT_EQ(edit->GetRange(), (2u << 16) | 9u);
    EXPECT_EQ(edit->GetPos(), 4);
    EXPECT_EQ(WindowText(edit->HWindow), "4");
    ASSERT_NE(edit->GetValidator(), nullptr);

    // The validator refuses a minus over a range that has none.
    SetFocus(edit->HWindow);
    SendMessage(edit->HWindow, WM_CHAR, '-', 0);
    SendMessage(edit->HWindow, WM_CHAR, '7', 0);
    // The minus is dropped and the 7 goes behind the 4. 47 passes as typing but lies outside 2..9,
    // so the whole text is invalid.
    EXPECT_EQ(WindowText(edit->HWindow), "47");
    EXPECT_FALSE(edit->IsValid(false));

    // Arrow clicks step within the range.
    edit->SetPos(8);
    // The point (2, 1) is on the upper arrow. The first click goes from 8 to 9, the other two are
    // held at the upper limit.
    for (int i = 0; i < 3; ++i) SendMessage(spin->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
    EXPECT_EQ(edit->GetPos(), 9);
    EXPECT_EQ(WindowText(edit->HWindow), "9");
    EXPECT_TRUE(edit->IsValid(false));

    // Answers the former base, not the new one.
    EXPECT_EQ(edit->SetBase(16), 10);
    EXPECT_EQ(edit->GetBase(), 16);

    // Hiding and showing move both and answer the former visibility.
    EXPECT_TRUE(edit->ShowWindow(SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(spin->HWindow));
    EXPECT_FALSE(edit->ShowWindow(SW_SHOW));
    EXPECT_TRUE(IsWindowVisible(spin->HWindow));
    EXPECT_TRUE(IsWindowVisible(edit->HWindow));

    // The answer tells whether the edit was disabled before, so the first call gives false and the
    // second true.
    EXPECT_FALSE(edit->EnableWindow(false));
    EXPECT_FALSE(IsWindowEnabled(spin->HWindow));
    EXPECT_TRUE(edit->EnableWindow(true));
    EXPECT_TRUE(IsWindowEnabled(spin->HWindow));
}

}  // namespace edit_helpers_test
