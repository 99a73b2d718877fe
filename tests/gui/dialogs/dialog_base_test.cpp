// The dialog base: the modal bracket, remembered positions, tooltips, the
// message hook and help.
#include <cstring>

#include "dialog_fixture.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/sysparams.h"

namespace dialog_base_test {

using namespace plat;
using namespace dialogs_test;

namespace {

// Tests the dialog base class through small in-memory templates and a main window that logs the
// notices sent to it. Modal runs drive themselves: the setup step runs a script and posts Cancel,
// so Execute returns without a user. Modeless runs are created and then probed from the test,
// either through the message hook or through the dialog's own key handling. Remembered positions,
// the hook, the tooltip switch and the tick source are shared by all dialogs, so the tests put
// back what they change or count on the order in which dialogs open and close.
HINSTANCE BaseModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("dialogbasetest", reinterpret_cast<const void*>(&BaseModule));
        // Each string exercises one rule of the tip lookup. With a line break the tip is what
        // follows the first break, so 25000 yields its last two lines; without one it is the whole
        // string, as for 25001. 24999 has a string too, yet its control must show no tip.
        static const StringDecl strings[] = {
            {25000, "Краткая\nПодсказка\nещё"}, {25001, "Без перевода строки"}, {24999, "Не подсказка"}};
        AddStrings(h, strings);
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP | WS_CAPTION;
        d.x = 10;
        d.y = 10;
        d.cx = 160;
        d.cy = 90;
        d.caption = "Основа";
        // The first two items lack WS_VISIBLE, so their mnemonics H and B belong to controls the
        // user cannot see. The ids 0xFFFF and 0 on the last two are those that get no tooltip
        // tools.
        d.items = {{"STATIC", "&Hidden", 10, 0, 4, 4, 40, 8},
                   {"BUTTON", "&Button", 11, WS_TABSTOP, 50, 4, 40, 12},
                   {"BUTTON", "&Visible", 12, WS_VISIBLE | WS_TABSTOP, 100, 4, 40, 12},
                   {"EDIT", "", 24999, WS_VISIBLE | WS_TABSTOP, 4, 20, 40, 12},
                   {"EDIT", "", 25000, WS_VISIBLE | WS_TABSTOP, 50, 20, 40, 12},
                   {"EDIT", "", 25001, WS_VISIBLE | WS_TABSTOP, 100, 20, 40, 12},
                   {"STATIC", "без номера", 0xFFFF, WS_VISIBLE, 4, 40, 40, 8},
                   {"STATIC", "нулевой", 0, WS_VISIBLE, 50, 40, 40, 8}};
        AddDialog(h, 500u, d);
        // Only the first four controls stay (10, 11, 12 and 24999). 501 and 502 are alike except
        // for the id, which is what the remembered positions are kept by.
        d.items.resize(4);
        AddDialog(h, 501u, d);
        AddDialog(h, 502u, d);
        return h;
    }();
    return m;
}

// Built on first use and kept until the program ends, so the pointer stays valid for every dialog
// that holds it.
TModule* BaseMod() {
    static TModule module(BaseModule());
    return &module;
}

// A dialog that runs its script once set up and then closes with Cancel.
class Scripted : public SiDialog {
public:
    // TWindow is a virtual base, so the most derived class initialises it. The TWindow initialiser
    // here counts for a plain Scripted; a class derived from it has to name TWindow itself.
    Scripted(unsigned id, std::function<void(Scripted&)> script, TWindow* parent = nullptr)
        : TWindow(parent, nullptr, BaseMod()), SiDialog(parent, id, BaseMod(), true),
          script_(std::move(script)) {}
    void SetupWindow() override {
        // Must come first: the script relies on HWindow and the child controls.
        SiDialog::SetupWindow();
        if (script_) script_(*this);
        // Posted, not sent, so the dialog closes from its message loop, after whatever the script
        // has posted before. A modeless dialog stays open for the test to work on.
        if (IsModal()) PostMessage(HWindow, WM_COMMAND, IDCANCEL, 0);
    }
    TPoint Corner() const { return GetWindowRect().TopLeft(); }

private:
    std::function<void(Scripted&)> script_;
};

// A clock that moves only when a test adds to it, so a hover delay passes without waiting.
uint64_t g_ticks = 0;
uint64_t Ticks() { return g_ticks; }

class DialogBaseTest : public MainWindowTest {
protected:
    void TearDown() override {
        // The tick source outlives the test that set it; without this, later tests would go on
        // reading the frozen clock.
        SetTickSource(nullptr);
        MainWindowTest::TearDown();
    }
};

// Asks the dialog for a tip as the tooltip control does. With TTF_IDISHWND in the flags idFrom is
// a window handle, otherwise a control id.
std::string TipText(SiDialog& dialog, uintptr_t idFrom, UINT flags) {
    TTooltipText info;
    info.hdr = {dialog.Tooltip()->HWindow, idFrom, TTN_NEEDTEXT};
    info.uFlags = flags;
    // A marker that tells two outcomes apart: "old" coming back means the request was left alone,
    // an empty string means it was answered with no text.
    std::strcpy(info.szText, "old");
    SendMessage(dialog.HWindow, WM_NOTIFY, idFrom, reinterpret_cast<LPARAM>(&info));
    return info.lpszText ? info.lpszText : info.szText;
}

// Gives one message to the message filter hook as a dialog's loop would, without dispatching it.
// True means the hook took the message and the loop would drop it.
bool Filter(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam = 0) {
    MSG msg{hwnd, message, wParam, lParam, 0, {}};
    return CallMsgFilter(&msg, MSGF_DIALOGBOX);
}

TEST_F(DialogBaseTest, ModalDialogsBracketAndPlaceThemselves) {
    TPoint first, second, other;
    Scripted* seen[2] = {};
    {
        Scripted a(500u, [&](Scripted& d) {
            seen[0] = &d;
            // SWP_NOSIZE makes the two zero sizes ignored, so only the corner moves.
            d.SetWindowPos(nullptr, 37, 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            first = d.Corner();
        });
        EXPECT_EQ(a.Execute(), IDCANCEL);
    }
    {
        Scripted b(500u, [&](Scripted& d) {
            seen[1] = &d;
            second = d.Corner();
        });
        b.Execute();
    }
    EXPECT_EQ(first, TPoint(37, 41));
    EXPECT_EQ(second, first); // where the first one was moved
    // The dialogs are gone by now; the pointers serve only as numbers to compare with lParam.
    LPARAM a = reinterpret_cast<LPARAM>(seen[0]), b = reinterpret_cast<LPARAM>(seen[1]);
    // wParam 0 comes before a modal run and 1 after it, with the dialog's address in lParam, so
    // the pairs have to follow each other without mixing.
    EXPECT_EQ(Notices(0x608),
              (std::vector<Notice>{{0x608, 0, a}, {0x608, 1, a}, {0x608, 0, b}, {0x608, 1, b}}));

    // Another template opens centred on the screen.
    {
        Scripted c(501u, [&](Scripted& d) { other = d.Corner(); });
        c.Execute();
    }
    TRect r;
    {
        // This run only supplies the width. Its corner would prove nothing, as 501 already has a
        // remembered place from the run before.
        Scripted probe(501u, [&](Scripted& d) { r = d.GetWindowRect(); });
        probe.Execute();
    }
    // Both halves are rounded down separately. A screen of 1024 and a width of 325 would give 512
    // - 162 = 350, whereas (1024 - 325) / 2 would give 349.
    EXPECT_EQ(other.x, GetSystemMetrics(SM_CXSCREEN) / 2 - r.Width() / 2);

    // Points with 0x7FFFFFFF are not remembered.
    TPoint none(5, 0x7FFFFFFF);
    // One such coordinate is enough to reject the whole point. 777 has no earlier place, so the
    // answer is the "no position" pair and not 5 with the marker.
    SiDialog::SetStartPosition(777u, none);
    EXPECT_EQ(SiDialog::GetStartPosition(777u), TPoint(0x7FFFFFFF, 0x7FFFFFFF));
}

TEST_F(DialogBaseTest, ModelessDialogInsideADialogKeepsItsTemplatePlace) {
    TPoint remembered(300, 200);
    SiDialog::SetStartPosition(502u, remembered);
    Scripted outer(500u, nullptr);
    ASSERT_TRUE(outer.Create());
    // Same template and same stored place as the dialog below; only the parent dialog differs, and
    // it makes the stored place be ignored.
    Scripted inner(502u, nullptr, &outer);
    ASSERT_TRUE(inner.Create());
    EXPECT_NE(inner.Corner(), remembered);
    Scripted alone(502u, nullptr);
    ASSERT_TRUE(alone.Create());
    // Also shows that opening the inner dialog did not overwrite the stored place.
    EXPECT_EQ(alone.Corner(), remembered);
    EXPECT_TRUE(Notices(0x608).empty()); // modeless dialogs send no bracket
}

TEST_F(DialogBaseTest, TooltipsTakeTheirTextsByControlId) {
    Scripted d(500u, nullptr);
    ASSERT_TRUE(d.Create());
    ASSERT_NE(d.Tooltip(), nullptr);
    // Six controls with ids, two tools each; ids 0 and -1 get none.
    EXPECT_EQ(d.Tooltip()->GetToolCount(), 12);

    auto byWindow = [&](int id) { return TipText(d, uintptr_t(GetDlgItem(d.HWindow, id)), TTF_IDISHWND); };
    // Empty and not "old": the request is answered, but the string 24999 is not used.
    EXPECT_EQ(byWindow(24999), "");
    EXPECT_EQ(byWindow(25000), Cp("Подсказка\nещё"));
    EXPECT_EQ(TipText(d, 25000, 0), Cp("Подсказка\nещё"));
    EXPECT_EQ(byWindow(25001), Cp("Без перевода строки"));

    // A static switch for all dialogs, so it has to go back on before the test ends. The check
    // between uses EXPECT, which does not leave the test on failure.
    FsToolTipTextOwner::toolTipEnable = false;
    EXPECT_EQ(TipText(d, 25000, 0), "old"); // untouched: no tip
    FsToolTipTextOwner::toolTipEnable = true;

    // Removing and moving tools.
    d.RemoveToolInfo(25000u);
    // A control's two tools go together: 12 - 2 = 10.
    EXPECT_EQ(d.Tooltip()->GetToolCount(), 10);
    d.MoveToolInfo(25000u); // missing: added again
    EXPECT_EQ(d.Tooltip()->GetToolCount(), 12);
    d.AddToolInfo(TRect(0, 0, 10, 10), 900u, SiDialog::ttrClient);
    // A rectangle is a single tool, unlike a control, so the count rises by one.
    EXPECT_EQ(d.Tooltip()->GetToolCount(), 13);
}

TEST_F(DialogBaseTest, HookComesWithTheFirstDialogAndGoesWithTheLast) {
    EXPECT_FALSE(SiDialog::HookInstalled());
    {
        auto a = std::make_unique<Scripted>(500u, nullptr);
        auto b = std::make_unique<Scripted>(501u, nullptr);
        // Constructing the dialogs installs nothing; the hook comes with the first window created.
        ASSERT_TRUE(a->Create());
        EXPECT_TRUE(SiDialog::HookInstalled());
        ASSERT_TRUE(b->Create());
        // The dialog that brought the hook goes first, which shows that the hook hangs on the
        // number of open dialogs and not on its first owner.
        a->Destroy(IDCANCEL);
        EXPECT_TRUE(SiDialog::HookInstalled());
        b->Destroy(IDCANCEL);
        EXPECT_FALSE(SiDialog::HookInstalled());
        EXPECT_EQ(SiDialog::OpenDialogCount(), 0);
    }
    // After the count has dropped to zero, a new dialog must install the hook afresh.
    Scripted again(500u, nullptr);
    ASSERT_TRUE(again.Create());
    EXPECT_TRUE(SiDialog::HookInstalled());
}

TEST_F(DialogBaseTest, HiddenMnemonicsBeepAndTipsAndCtrlTabStillWork) {
    g_ticks = 1000;
    SetTickSource(&Ticks);
    Scripted d(500u, nullptr);
    ASSERT_TRUE(d.Create());
    d.Show(SW_SHOW);
    HWND visible = GetDlgItem(d.HWindow, 12);
    MessageBeepLog().clear();
    EXPECT_TRUE(Filter(visible, WM_SYSKEYDOWN, 'H'));  // the hidden static
    EXPECT_TRUE(Filter(visible, WM_SYSKEYDOWN, 'B'));  // the hidden button
    EXPECT_FALSE(Filter(visible, WM_SYSKEYDOWN, 'V')); // a visible one is the dialog's business
    // Two beeps for H and B and none for V, which the hook let through.
    EXPECT_EQ(MessageBeepLog(), (std::vector<UINT>{0xFFFFFFFFu, 0xFFFFFFFFu}));

    // A tip shows after the hover delay.
    HWND edit = GetDlgItem(d.HWindow, 25000);
    // The hook passes the move on to the tooltip but does not swallow it, so the control still
    // gets it.
    EXPECT_FALSE(Filter(edit, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3)));
    // Ten ticks past the delay; the pump then lets the tip appear.
    g_ticks += kTooltipDelay + 10;
    PumpWaitingMessages();
    EXPECT_EQ(WindowText(d.Tooltip()->HWindow), Cp("Подсказка\nещё"));
    EXPECT_TRUE(IsWindowVisible(d.Tooltip()->HWindow));

    // Ctrl+Tab without a tab control moves the focus on; with Shift back.
    HWND first = GetDlgItem(d.HWindow, 24999);
    SetFocus(first);
    InjectKey(VK_CONTROL, true);
    // Empties the queue of the injected key, so that the message peeked at below is the one the
    // hook posts.
    PumpWaitingMessages();
    EXPECT_TRUE(Filter(first, WM_KEYDOWN, VK_TAB));
    MSG posted;
    // PM_NOREMOVE leaves the message in the queue, and the next pump delivers it to the dialog,
    // which then moves the focus. wParam gives the direction, 0 forward and 1 back; lParam is the
    // window the key was meant for.
    ASSERT_TRUE(PeekMessage(&posted, d.HWindow, PM_NOREMOVE));
    EXPECT_EQ(posted.message, SiDialog::TabMessage());
    EXPECT_EQ(posted.wParam, 0u);
    EXPECT_EQ(posted.lParam, reinterpret_cast<LPARAM>(first));
    PumpWaitingMessages();
    EXPECT_EQ(GetFocus(), edit);
    InjectKey(VK_SHIFT, true);
    PumpWaitingMessages();
    EXPECT_TRUE(Filter(edit, WM_KEYDOWN, VK_TAB));
    ASSERT_TRUE(PeekMessage(&posted, d.HWindow, PM_NOREMOVE));
    EXPECT_EQ(posted.wParam, 1u);
    PumpWaitingMessages();
    EXPECT_EQ(GetFocus(), first);
    InjectKey(VK_SHIFT, false);
    // Ctrl+PgDn and Ctrl+PgUp ask for a page too; without one nothing moves.
    PumpWaitingMessages();
    // The page keys use the same message with 2 for the next page and 3 for the previous one. The
    // hook takes the key even though the dialog has no pages.
    for (auto [key, wParam] : {std::pair{int(VK_NEXT), 2u}, std::pair{int(VK_PRIOR), 3u}}) {
        EXPECT_TRUE(Filter(first, WM_KEYDOWN, WPARAM(key)));
        ASSERT_TRUE(PeekMessage(&posted, d.HWindow, PM_NOREMOVE));
        EXPECT_EQ(posted.message, SiDialog::TabMessage());
        EXPECT_EQ(posted.wParam, wParam);
        PumpWaitingMessages();
        EXPECT_EQ(GetFocus(), first);
    }
    // Key state is shared too: a Ctrl still held would turn a later test's plain Tab into
    // Ctrl+Tab.
    InjectKey(VK_CONTROL, false);
    PumpWaitingMessages();
}

TEST_F(DialogBaseTest, HelpGoesToTheMainWindow) {
    Scripted d(500u, nullptr);
    ASSERT_TRUE(d.Create());
    HELPINFO info;
    info.iContextType = HELPINFO_WINDOW;
    SendMessage(d.HWindow, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    info.iContextType = HELPINFO_MENUITEM;
    info.iCtrlId = 77;
    SendMessage(d.HWindow, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    info.iCtrlId = 0; // id 0: nothing
    SendMessage(d.HWindow, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    // F1 through the dialog's keys.
    MSG f1{GetDlgItem(d.HWindow, 25000), WM_KEYDOWN, VK_F1, 0, 0, {}};
    EXPECT_TRUE(HandleDialogKeys(d.HWindow, &f1));
    // Four requests, three notices: the window context gives the template id 500, the menu item
    // its own id 77, id 0 nothing, and F1 gives 500 again, although it was aimed at control 25000.
    EXPECT_EQ(Notices(0x603), (std::vector<Notice>{{0x603, 500, 1}, {0x603, 77, 1}, {0x603, 500, 1}}));
}

} // namespace

namespace {

// A window procedure takes no context of its own, so the test hands it what it needs through these
// globals. g_hiddenOwner is the visible button 12, whose dialog also holds the hidden H control.
WNDPROC g_tipProc = nullptr;
HWND g_hiddenOwner = nullptr;
std::vector<bool> g_nested;

// A tooltip that runs the hook again while a mouse message is relayed to it.
LRESULT ReenteringTip(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Runs inside the outer hook call, which is still relaying the mouse move. The result is kept
    // for the test, and the message then goes on to the tooltip's former procedure.
    if (message == TTM_RELAYEVENT) g_nested.push_back(Filter(g_hiddenOwner, WM_SYSKEYDOWN, 'H'));
    return CallWindowProc(g_tipProc, hwnd, message, wParam, lParam);
}

TEST_F(DialogBaseTest, HookEnteredAgainWhileRelayingDoesNothing) {
    Scripted d(500u, nullptr);
    ASSERT_TRUE(d.Create());
    HWND tip = d.Tooltip()->HWindow;
    g_hiddenOwner = GetDlgItem(d.HWindow, 12);
    g_tipProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(tip, GWLP_WNDPROC, reinterpret_cast<intptr_t>(&ReenteringTip)));
    MessageBeepLog().clear();
    g_nested.clear();
    EXPECT_FALSE(Filter(GetDlgItem(d.HWindow, 25000), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2)));
    // Exactly one entry, so the move was relayed once.
    EXPECT_EQ(g_nested, std::vector<bool>{false}); // the nested call was not handled
    EXPECT_TRUE(MessageBeepLog().empty());
    // The same key on the same window is taken now, so the earlier refusal came from the nesting
    // and not from the message.
    EXPECT_TRUE(Filter(g_hiddenOwner, WM_SYSKEYDOWN, 'H')); // the guard is down again
    SetWindowLongPtr(tip, GWLP_WNDPROC, reinterpret_cast<intptr_t>(g_tipProc));
}

} // namespace

namespace {

class Counting : public Scripted {
public:
    Counting() : TWindow(nullptr, nullptr, BaseMod()), Scripted(500u, nullptr) {}
    // Looks in its own table first and then falls back to the base, so that commands such as
    // Cancel still find their handlers. The zero entry ends the table.
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        static TResponseTableEntry<GENERIC> table[] = {{WM_COMMAND, 12, &OwlVoid<&Counting::Clicked>},
                                                       {0, 0, nullptr}};
        return SearchEntries(table, info, equal) || Scripted::Find(info, equal);
    }
    void Clicked() { ++clicks; }
    int clicks = 0;
};

TEST_F(DialogBaseTest, DialogKeysMoveTheFocusAndAnswerMnemonics) {
    Counting d;
    ASSERT_TRUE(d.Create());
    d.Show(SW_SHOW);
    HWND first = GetDlgItem(d.HWindow, 24999), second = GetDlgItem(d.HWindow, 25000);
    SetFocus(first);
    MSG tab{first, WM_KEYDOWN, VK_TAB, 0, 0, {}};
    EXPECT_TRUE(HandleDialogKeys(d.HWindow, &tab));
    EXPECT_EQ(GetFocus(), second);
    InjectKey(VK_SHIFT, true);
    PumpWaitingMessages();
    // The focus has moved, so the reused message must name the control that now has it.
    tab.hwnd = second;
    EXPECT_TRUE(HandleDialogKeys(d.HWindow, &tab));
    EXPECT_EQ(GetFocus(), first);
    InjectKey(VK_SHIFT, false);
    PumpWaitingMessages();

    MessageBeepLog().clear();
    MSG alt{first, WM_SYSKEYDOWN, 'V', 0, 0, {}};
    EXPECT_TRUE(HandleDialogKeys(d.HWindow, &alt));
    // Unlike the hook, the dialog's own key handling answers a visible mnemonic, here by pressing
    // button 12.
    EXPECT_EQ(d.clicks, 1);
    alt.wParam = 'Q'; // no control has it, and no tab control takes it
    EXPECT_TRUE(HandleDialogKeys(d.HWindow, &alt));
    // One beep, of type 0, for Q alone; the hook's beep for hidden mnemonics is 0xFFFFFFFF.
    EXPECT_EQ(MessageBeepLog(), std::vector<UINT>{0});
}

LRESULT PlainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

TEST_F(DialogBaseTest, HeaderChangesRepaintTheirListView) {
    WNDCLASS wc;
    wc.className = "SysListView32";
    // Both classes do nothing but default processing, so the focus change and the repaint seen
    // below come from the dialog.
    wc.proc = PlainProc;
    RegisterClass(wc);
    wc.className = "DialogTestHeader";
    RegisterClass(wc);
    Scripted d(500u, nullptr);
    ASSERT_TRUE(d.Create());
    d.Show(SW_SHOW);
    HWND list = CreateWindowEx(0, "SysListView32", "", WS_CHILD | WS_VISIBLE, 20, 60, 100, 40, d.HWindow, 50,
                               nullptr, nullptr);
    HWND header = CreateWindowEx(0, "DialogTestHeader", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 10, list, 0,
                                 nullptr, nullptr);
    UpdateWindow(d.HWindow);
    // Sent straight to the dialog with the header as the sender; the dialog has to get from there
    // to the list view, the header's parent.
    auto notify = [&](int code) {
        NMHDR nm{header, 0, UINT(code)};
        SendMessage(d.HWindow, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
    };
    notify(-300); // changing: the list view takes the focus, its size is remembered as changed
    EXPECT_EQ(GetFocus(), list);
    // Clears what the focus change may have left to paint, so the update area checked next comes
    // from the second notice alone.
    ValidateRect(d.HWindow, nullptr);
    notify(-301); // changed: the list view and a pixel around it are repainted
    RECT update;
    ASSERT_TRUE(GetUpdateRect(d.HWindow, &update, false));
    RECT around = ChildWindowRect(d.HWindow, list);
    // The bounds are inequalities because a larger repaint is fine; it must only cover the extra
    // pixel on each side.
    EXPECT_LE(update.left, around.left - 1);
    EXPECT_GE(update.right, around.right + 1);
    ValidateRect(d.HWindow, nullptr);
    notify(-301); // nothing changed since: no repaint
    EXPECT_FALSE(GetUpdateRect(d.HWindow, &update, false));

    // Painting the dialog leaves the focus on the list view.
    InvalidateRect(d.HWindow, nullptr, true);
    UpdateWindow(d.HWindow);
    EXPECT_EQ(GetFocus(), list);
}

} // namespace

namespace {

TEST_F(DialogBaseTest, TheModalLoopRunsTheHook) {
    MessageBeepLog().clear();
    // The key is posted before Scripted posts its Cancel, so the loop meets it while the dialog is
    // still open.
    Scripted d(500u, [](Scripted& s) {
        HWND visible = GetDlgItem(s.HWindow, 12);
        PostMessage(visible, WM_SYSKEYDOWN, 'H', 0); // the hidden static's mnemonic: swallowed
    });
    EXPECT_EQ(d.Execute(), IDCANCEL);
    EXPECT_EQ(MessageBeepLog(), std::vector<UINT>{0xFFFFFFFFu});
    // The dialog object still exists here; the end of the modal run alone removes the hook.
    EXPECT_FALSE(SiDialog::HookInstalled());
}

} // namespace

}  // namespace dialog_base_test
