// The window class library: response tables, default processing, child
// objects, held exceptions, the scroller's messages and dialogs with aliased
// controls.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/owl/dialog.h"
#include "platform/owl/scroller.h"
#include "platform/owl/validate.h"
#include "platform/owl/window.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/message_box.h"
#include "platform/ui/updown.h"

namespace owl_test {

using namespace plat;

namespace {

const UINT kPing = WM_USER + 1, kThrow = WM_USER + 2;

class Base : public TWindow {
public:
    explicit Base(TWindow* parent) : TWindow(parent, "base") {
        Attr.W = 100;
        Attr.H = 50;
    }
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        return SearchEntries(entries, info, equal) || TWindow::Find(info, equal);
    }
    long Ping(unsigned w, long) {
        seen += "base" + std::to_string(w) + ";";
        return 1;
    }
    void Throw() { throw std::runtime_error("in a handler"); }
    std::string seen;
    static TResponseTableEntry<GENERIC> entries[];
};
TResponseTableEntry<GENERIC> Base::entries[] = {
    {kPing, 0, &OwlWParamLParam<&Base::Ping>},
    {kThrow, 0, &OwlVoid<&Base::Throw>},
    {0, 0, nullptr},
};

// Looks in its own table first, then in its base's.
class Derived : public Base {
public:
    using Base::Base;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        return SearchEntries(entries, info, equal) || Base::Find(info, equal);
    }
    long Ping(unsigned w, long) {
        seen += "derived" + std::to_string(w) + ";";
        return w == 1 ? long(DefaultProcessing()) + 10 : 2;
    }
    static TResponseTableEntry<GENERIC> entries[];
};
TResponseTableEntry<GENERIC> Derived::entries[] = {
    {kPing, 0, &OwlWParamLParam<&Derived::Ping>},
    {0, 0, nullptr},
};

TEST(Owl, OwnTableFirstAndDefaultProcessing) {
    Derived w(nullptr);
    ASSERT_TRUE(w.Create());
    EXPECT_EQ(TWindow::GetWindowPtr(w.HWindow), &w);
    EXPECT_EQ(w.SendMessage(kPing, 2, 0), 2);
    EXPECT_EQ(w.seen, "derived2;");
    // The default procedure answers 0 to a message it does not know.
    EXPECT_EQ(w.SendMessage(kPing, 1, 0), 10);
    EXPECT_EQ(w.SendMessage(WM_GETTEXTLENGTH), 4); // "base", by the default procedure
}

TEST(Owl, ChildrenAreCreatedWithTheirParentAndOwnedByIt) {
    auto* parent = new Base(nullptr);
    auto* a = new Base(parent);
    auto* b = new Base(parent);
    EXPECT_EQ(parent->GetFirstChild(), a);
    EXPECT_EQ(a->Next(), b);
    EXPECT_EQ(b->Previous(), a);
    EXPECT_EQ(b->Next(), nullptr);
    ASSERT_TRUE(parent->Create());
    ASSERT_NE(b->HWindow, nullptr);
    EXPECT_EQ(GetParent(b->HWindow), parent->HWindow);
    HWND hb = b->HWindow;
    delete b;
    EXPECT_FALSE(IsWindow(hb));
    EXPECT_EQ(parent->NumChildren(), 1u);
    HWND hp = parent->HWindow, ha = a->HWindow;
    delete parent; // and a with it
    EXPECT_FALSE(IsWindow(hp) || IsWindow(ha));
}

TEST(Owl, HandlerExceptionsAreHeldUntilResumed) {
    Base w(nullptr);
    ASSERT_TRUE(w.Create());
    EXPECT_NO_THROW(w.SendMessage(kThrow));
    EXPECT_TRUE(TApplication::HasSuspendedThrow());
    EXPECT_THROW(TApplication::ResumeThrow(), std::runtime_error);
    EXPECT_FALSE(TApplication::HasSuspendedThrow());
    EXPECT_NO_THROW(TApplication::ResumeThrow());
}

TEST(Owl, BarMessagesReachTheScroller) {
    Base w(nullptr);
    w.Scroller = new TScroller(&w, 1, 1, 500, 300);
    ASSERT_TRUE(w.Create());
    w.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 120), 0);
    w.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(w.Scroller->XPos, 120);
    EXPECT_EQ(w.Scroller->YPos, w.Scroller->YPage);
    w.Scroller->ScrollTo(9999, -5);
    EXPECT_EQ(w.Scroller->XPos, 500);
    EXPECT_EQ(w.Scroller->YPos, 0);
}

HINSTANCE OwlModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("owltest", reinterpret_cast<const void*>(&OwlModule));
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP;
        d.cx = 160;
        d.cy = 80;
        d.items = {{"EDIT", "", 10, WS_VISIBLE | WS_TABSTOP, 8, 8, 60, 12},
                   {kUpDownClass, "", 11, WS_VISIBLE | UDS_SETBUDDYINT, 70, 8, 10, 12},
                   {"BUTTON", "OK", IDOK, WS_VISIBLE, 50, 60, 50, 14}};
        AddDialog(h, 300u, d);
        return h;
    }();
    return m;
}

class SpinDialog : public TDialog {
public:
    SpinDialog(TModule* module)
        : TWindow(nullptr, nullptr, module), TDialog(nullptr, 300u, module), edit(new TEdit(this, 10)),
          spin(new TUpDown(this, 11, edit)) {
        spin->SetRange(0, 3);
        spin->SetPos(2);
    }
    void SetupWindow() override {
        TDialog::SetupWindow();
        // Two clicks on the upper arrow, then OK.
        PostMessage(spin->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
        PostMessage(spin->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
        PostMessage(HWindow, WM_COMMAND, IDOK, 0);
    }
    bool CanClose() override {
        text = edit->HWindow ? WindowText(edit->HWindow) : "";
        return TDialog::CanClose();
    }
    TEdit* edit;
    TUpDown* spin;
    std::string text;
};

TEST(Owl, ModalDialogWithAliasedControls) {
    TModule module(OwlModule());
    SpinDialog dialog(&module);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(dialog.text, "3"); // 2, then 3, then held at the top of the range
    EXPECT_EQ(dialog.HWindow, nullptr);
    EXPECT_EQ(dialog.edit->HWindow, nullptr);
}

// Typing into a validated edit checks the text as it would be: the
// character in place of the selection, where the caret is.
TEST(Owl, AValidatedEditChecksTheCharacterWhereItGoes) {
    TWindow owner(nullptr, "owner");
    auto* edit = new TEdit(&owner, 10, "13", 0, 0, 80, 20, 3);
    edit->SetValidator(new TFilterValidator("0-9"));
    ASSERT_TRUE(owner.Create());
    SendMessage(edit->HWindow, EM_SETSEL, 1, 1);
    SendMessage(edit->HWindow, WM_CHAR, '2', 0);
    EXPECT_EQ(WindowText(edit->HWindow), "123");
    SendMessage(edit->HWindow, EM_SETSEL, 0, -1);
    SendMessage(edit->HWindow, WM_CHAR, '4', 0); // the whole text replaced: within the limit
    EXPECT_EQ(WindowText(edit->HWindow), "4");
    SendMessage(edit->HWindow, WM_CHAR, 'x', 0);
    EXPECT_EQ(WindowText(edit->HWindow), "4");
}

// A validator's report asked for again while it is up (the field left and a
// button pressed at once) shows nothing more; a validator that goes while
// its report is up leaves no trace.
TEST(Owl, AValidatorReportsOneFaultAtATime) {
    struct Counting : TValidator {
        bool IsValid(const char*) override { return false; }
        void Error(TWindow* owner) override {
            ++shown;
            EXPECT_TRUE(Reporting());
            EXPECT_FALSE(Valid("again", owner)); // a nested ask: refused, no second report
            Report(owner);
            if (goes) delete this;
        }
        int shown = 0;
        bool goes = false;
    };
    TWindow owner(nullptr, "owner");
    Counting counting;
    EXPECT_FALSE(counting.Valid("x", &owner));
    EXPECT_EQ(counting.shown, 1);
    EXPECT_FALSE(counting.Reporting());
    counting.Report(&owner);
    EXPECT_EQ(counting.shown, 2);
    auto* going = new Counting;
    going->goes = true;
    going->Report(&owner);
    Counting next; // may stand where the one that went stood
    next.Report(&owner);
    EXPECT_EQ(next.shown, 1);
}

} // namespace

}  // namespace owl_test
