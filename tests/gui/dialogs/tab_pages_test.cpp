// Tab pages from dialog templates: copies of the page controls on the
// parent, switching pages and nested areas, keys, focus and validation.
#include "dialog_fixture.h"
#include "gui/tab_control.h"
#include "platform/ui/dialog.h"
#include "platform/ui/updown.h"

namespace tab_pages_test {

using namespace plat;
using namespace dialogs_test;

namespace {

constexpr uint32_t kFrameStyle = BS_GROUPBOX; // invisible

HINSTANCE TabModule() {
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("tabpagestest", reinterpret_cast<const void*>(&TabModule));
        // Page 20601 alone has a string here. Page 20602 has to take its caption from its
        // template, which lets one test cover both sources.
        static const StringDecl strings[] = {{20601, "О&бщие сведения"}};
        AddStrings(h, strings);
        DialogDecl parent;
        parent.style = DS_SETFONT | WS_POPUP | WS_CAPTION;
        parent.cx = 220;
        parent.cy = 150;
        parent.items = {{kTabControlClass, "", 100, WS_VISIBLE | WS_TABSTOP, 4, 4, 210, 120},
                        {"STATIC", "", 101, 0, 8, 28, 190, 90},
                        {"BUTTON", "OK", 1, WS_VISIBLE | WS_TABSTOP, 4, 130, 40, 14}};
        AddDialog(h, 600u, parent);
        // Template 601 is the same parent without its second item, the frame 101 that tells where
        // the pages go.
        AddDialog(h, 601u, [&] {
            DialogDecl noFrame = parent;
            noFrame.items.erase(noFrame.items.begin() + 1);
            return noFrame;
        }());

        DialogDecl first;
        first.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE;
        first.cx = 190;
        first.cy = 90;
        first.caption = "Первая";
        // The page's box carries the same number as the parent's frame and marks what is copied:
        // it is 190 wide, so button 205 at 200 is left out. The up-down finds its edit by order,
        // so it must directly follow item 201.
        first.items = {{"BUTTON", "", 101, kFrameStyle, 0, 0, 190, 90},
                       {"EDIT", "", 201, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 10, 10, 60, 12},
                       {kUpDownClass, "", 202, WS_VISIBLE | UDS_AUTOBUDDY | UDS_SETBUDDYINT, 70, 10, 10, 12},
                       {"COMBOBOX", "", 203, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 10, 30, 60, 60},
                       {"STATIC", "&Метка", 204, WS_VISIBLE, 10, 50, 60, 8},
                       {"BUTTON", "вне рамки", 205, WS_VISIBLE, 200, 0, 40, 14},
                       {"STATIC", "", 206, 0, 100, 40, 80, 40}};
        AddDialog(h, 20601u, first);

        DialogDecl second = first;
        second.caption = "Статистика";
        second.items = {{"BUTTON", "", 101, kFrameStyle, 0, 0, 190, 90},
                        {"EDIT", "", 301, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 20, 20, 60, 12},
                        {"BUTTON", "&Кнопка", 302, WS_VISIBLE | WS_TABSTOP, 20, 40, 60, 14}};
        AddDialog(h, 20602u, second);

        // The extended form of the second page is registered as 20604, while 20603 is not
        // registered at all; the tab control is given both numbers and has to cope with each.
        DialogDecl extended = second;
        extended.extended = true;
        AddDialog(h, 20604u, extended);

        // The two alternatives for the nested area differ in the number of their field: 20610
        // gives 20610 - 20610 + 401 = 401, and 20611 gives 402.
        for (unsigned id : {20610u, 20611u}) {
            DialogDecl alternative = first;
            alternative.items = {{"STATIC", "", 206, 0, 0, 0, 80, 40},
                                 {"EDIT", "", id - 20610 + 401, WS_VISIBLE | WS_TABSTOP, 4, 4, 40, 12}};
            AddDialog(h, id, alternative);
        }
        return h;
    }();
    return m;
}

TModule* Mod() {
    static TModule module(TabModule());
    return &module;
}

class TabDialog : public SiDialog {
public:
    explicit TabDialog(unsigned id = 600u)
        : TWindow(nullptr, nullptr, Mod()), SiDialog(nullptr, id, Mod(), false),
          tabs(new ItTabControl(this, 100, 101, {20601, 20602, 20603, 20604}, Mod())),
          edit(new TEdit(this, 301)) {
        // Area 206 of page 20601 gets two alternative templates, one of which is on show at a
        // time.
        tabs->SetAdditionSubItems(20601, 206, {20610, 20611});
    }
    HWND Item(int id) const { return GetDlgItem(HWindow, id); }
    // Reads the control's own style bit and not whether it can be seen on the screen, so it also
    // works in the tests that never show the dialog.
    bool Shows(int id) const { return Item(id) && (GetWindowLongPtr(Item(id), GWL_STYLE) & WS_VISIBLE); }
    ItTabControl* tabs;
    TEdit* edit;
};

class TabPagesTest : public MainWindowTest {};

TEST_F(TabPagesTest, PagesAreCopiedHiddenOntoTheParent) {
    TabDialog d;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.tabs->GetCount(), 4);
    // No page is selected after creation; SetupTabControlSelection has to be called before any
    // control appears.
    EXPECT_EQ(d.tabs->GetCurrSel(), -1);
    std::vector<unsigned> ids;
    d.tabs->CreateSourceResIDArray(ids);
    // The nested templates are listed directly after the page that holds their area, ahead of the
    // next page.
    EXPECT_EQ(ids, (std::vector<unsigned>{20601, 20610, 20611, 20602, 20603, 20604}));

    // Captions: the string table, else the template's caption; missing and extended templates give none.
    char text[64];
    std::vector<std::string> captions;
    // The question mark separates a failed call from a caption that was read and is empty, as the
    // last two are.
    for (int i = 0; i < 4; ++i) captions.push_back(d.tabs->GetItemText(i, text, sizeof text) ? text : "?");
    EXPECT_EQ(captions, (std::vector<std::string>{Cp("О&бщие сведения"), Cp("Статистика"), "", ""}));

    for (int id : {201, 202, 203, 204, 206, 301, 302, 401, 402}) {
        SCOPED_TRACE(id);
        if (id == 206) {
            EXPECT_EQ(d.Item(id), nullptr); // the frame of an area is not copied
            continue;
        }
        ASSERT_NE(d.Item(id), nullptr);
        EXPECT_FALSE(d.Shows(id));
    }
    EXPECT_EQ(d.Item(205), nullptr);         // outside the page's frame
    EXPECT_EQ(d.edit->HWindow, d.Item(301)); // the declared control object attached to its copy

    // The combo box drops, the list scrolls; the auto-buddy up-down widened its edit.
    RECT combo = ChildWindowRect(d.HWindow, d.Item(203));
    HWND reference = CreateWindowEx(0, "COMBOBOX", "", uint32_t(WS_CHILD) | CBS_DROPDOWNLIST, 0, 0, 50, 200,
                                    d.HWindow, 999, nullptr, nullptr);
    RECT copied;
    SendMessage(d.Item(203), CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&copied));
    EXPECT_LT(combo.bottom - combo.top, copied.bottom - copied.top) << "closed, one line high";
    DestroyWindow(reference);
    EXPECT_TRUE(GetWindowLongPtr(d.Item(203), GWL_STYLE) & WS_VSCROLL);
    RECT edit = ChildWindowRect(d.HWindow, d.Item(201));
    // The edit is 60 units wide and the up-down beside it 10, so the edit grows over the up-down's
    // place to the sum of both. Each is mapped separately before adding, so that rounding matches.
    RECT editDu{10, 10, 70, 22}, spinDu{70, 10, 80, 22};
    MapDialogRect(d.HWindow, &editDu);
    MapDialogRect(d.HWindow, &spinDu);
    EXPECT_EQ(edit.right - edit.left, (editDu.right - editDu.left) + (spinDu.right - spinDu.left));
    EXPECT_EQ(SendMessage(d.Item(202), UDM_GETBUDDY, 0, 0), reinterpret_cast<LRESULT>(d.Item(201)));

    // A page's controls come at the parent's frame.
    d.SetupTabControlSelection(100, 0);
    RECT frame = ChildWindowRect(d.HWindow, d.Item(101));
    RECT offset{10, 10, 0, 0};
    MapDialogRect(d.HWindow, &offset);
    // The edit was measured before the page was selected, so this also shows that the copies have
    // their final place while still hidden.
    EXPECT_EQ(edit.left, frame.left + offset.left);
    EXPECT_EQ(edit.top, frame.top + offset.top);
}

TEST_F(TabPagesTest, SelectingATabSwapsThePages) {
    TabDialog d;
    ASSERT_TRUE(d.Create());
    d.Show(SW_SHOW);
    d.SetupTabControlSelection(100, -5); // below 0: the first
    EXPECT_EQ(d.tabs->GetCurrSel(), 0);
    // Field 401 belongs to the first alternative of the nested area, which appears with its page;
    // 402 in the second alternative stays hidden.
    for (int id : {201, 202, 203, 204, 401}) EXPECT_TRUE(d.Shows(id)) << id;
    for (int id : {301, 302, 402}) EXPECT_FALSE(d.Shows(id)) << id;

    // The focus on the page that is left goes to the tab control first.
    SetFocus(d.Item(201));
    d.SetupTabControlSelection(100, 1);
    EXPECT_EQ(GetFocus(), d.tabs->HWindow);
    for (int id : {201, 202, 203, 204, 401, 402}) EXPECT_FALSE(d.Shows(id)) << id;
    for (int id : {301, 302}) EXPECT_TRUE(d.Shows(id)) << id;

    // A click on a tab: TCN_SELCHANGE through WM_NOTIFY.
    RECT tab;
    // The rectangle of tab 0 is relative to the tab control, as are the mouse coordinates sent to
    // it, so a few pixels inside its corner hit the tab.
    ASSERT_TRUE(SendMessage(d.tabs->HWindow, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab)));
    SendMessage(d.tabs->HWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(tab.left + 3, tab.top + 5));
    EXPECT_EQ(d.tabs->GetCurrSel(), 0);
    EXPECT_TRUE(d.Shows(201));

    // Pages without controls show nothing and hide the rest.
    d.SetupTabControlSelection(100, 2);
    for (int id : {201, 301, 401}) EXPECT_FALSE(d.Shows(id)) << id;
}

TEST_F(TabPagesTest, KeysChangeTabs) {
    TabDialog d;
    ASSERT_TRUE(d.Create());
    d.Show(SW_SHOW);
    d.SetupTabControlSelection(100, 3);
    // Ctrl+Tab from the last tab goes to the first, the focus to its first tab stop in the frame.
    SendMessage(d.HWindow, SiDialog::TabMessage(), 0, reinterpret_cast<LPARAM>(d.tabs->HWindow));
    // The first parameter gives the direction, 0 and 2 forward, 1 and 3 back, and the second the
    // window the key came from. Both directions wrap round: 3 goes on to 0, and 0 goes back to 3.
    EXPECT_EQ(d.tabs->GetCurrSel(), 0);
    EXPECT_EQ(GetFocus(), d.Item(201));
    // Ctrl+Shift+Tab from a control of the first page goes to the last.
    SendMessage(d.HWindow, SiDialog::TabMessage(), 1, reinterpret_cast<LPARAM>(d.Item(203)));
    EXPECT_EQ(d.tabs->GetCurrSel(), 3);
    // Ctrl+PgDn (2) and Ctrl+PgUp (3) as well.
    SendMessage(d.HWindow, SiDialog::TabMessage(), 2, reinterpret_cast<LPARAM>(d.tabs->HWindow));
    EXPECT_EQ(d.tabs->GetCurrSel(), 0);
    SendMessage(d.HWindow, SiDialog::TabMessage(), 3, reinterpret_cast<LPARAM>(d.tabs->HWindow));
    EXPECT_EQ(d.tabs->GetCurrSel(), 3);
    // From a window that is not the control's: the focus moves on instead.
    SetFocus(d.Item(1));
    SendMessage(d.HWindow, SiDialog::TabMessage(), 0, reinterpret_cast<LPARAM>(d.Item(1)));
    EXPECT_EQ(d.tabs->GetCurrSel(), 3);
    // The OK button is not part of the tab control, so the selected tab stays and the focus wraps
    // from the last stop to the first.
    EXPECT_EQ(GetFocus(), d.tabs->HWindow);

    // Alt + the mnemonic of a tab's caption, in either case.
    std::string b = Cp("Б");
    // The high word 1 is MNC_CLOSE, which tells the system that the character was handled. The
    // letter matches the marked one in the first caption, so tab 3 gives way to tab 0.
    EXPECT_EQ(SendMessage(d.HWindow, WM_MENUCHAR, uint8_t(b[0]), 0), 0x10000);
    EXPECT_EQ(d.tabs->GetCurrSel(), 0);
    // Leaves the first tab so that the lower-case letter has a change to make.
    d.SetupTabControlSelection(100, 1);
    std::string small = Cp("б");
    MSG alt{d.Item(301), WM_SYSCHAR, uint8_t(small[0]), 0, 0, {}};
    EXPECT_TRUE(HandleDialogKeys(d.HWindow, &alt));
    EXPECT_EQ(d.tabs->GetCurrSel(), 0);
    EXPECT_FALSE(d.tabs->ProcessMenuChar('Q'));
}

TEST_F(TabPagesTest, AnInvalidControlBringsItsPageForward) {
    TabDialog d;
    ASSERT_TRUE(d.Create());
    d.SetupTabControlSelection(100, 0);
    // Control 302 lies on the second page while the first is on show, so the message must select
    // tab 1 for the user to see the control at fault.
    SendMessage(d.HWindow, WM_CHILDINVALID, reinterpret_cast<WPARAM>(d.Item(302)), 0);
    EXPECT_EQ(d.tabs->GetCurrSel(), 1);
    EXPECT_TRUE(d.Shows(302));
    // A number that is on no page gives false, and the selection stays.
    EXPECT_FALSE(d.tabs->ProcessChildInvalid(999));
    EXPECT_TRUE(d.tabs->ProcessChildInvalid(402)); // inside a nested area
    EXPECT_EQ(d.tabs->GetCurrSel(), 0);
}

TEST_F(TabPagesTest, NestedAreasSwitchAndKeepTheirChoice) {
    TabDialog d;
    ASSERT_TRUE(d.Create());
    d.SetupTabControlSelection(100, 0);
    EXPECT_TRUE(d.Shows(401));
    // This call takes the position of the alternative within the area, counted from 0;
    // ProcessSelectAddition below takes its template number instead.
    d.tabs->ProcessSelectAdditionInd(206u, 1);
    EXPECT_FALSE(d.Shows(401));
    EXPECT_TRUE(d.Shows(402));
    d.tabs->ProcessSelectAdditionInd(206u, 7); // outside the area: nothing changes
    EXPECT_TRUE(d.Shows(402));
    d.tabs->ProcessSelectAddition(206u, 20610u);
    EXPECT_TRUE(d.Shows(401));

    // Preset while the page is hidden, shown with the page.
    d.SetupTabControlSelection(100, 1);
    // The choice is accepted while page 20601 is hidden, yet 402 must not appear over the page on
    // show; it is kept until the page is selected again.
    EXPECT_TRUE(d.tabs->SetupAdditionalSelection(20601, 206, 20611));
    EXPECT_FALSE(d.Shows(402));
    d.SetupTabControlSelection(100, 0);
    EXPECT_TRUE(d.Shows(402));
    EXPECT_FALSE(d.Shows(401));
    // 12345 is not a page of this control, so the call reports false.
    EXPECT_FALSE(d.tabs->SetupAdditionalSelectionInd(12345, 206, 0));
    EXPECT_TRUE(d.tabs->SetupAdditionalSelectionInd(20601, 206, 0)); // shown: at once
    EXPECT_TRUE(d.Shows(401));
}

TEST_F(TabPagesTest, ParentWithoutAFrameGivesTabsWithoutControls) {
    TabDialog d(601u);
    ASSERT_TRUE(d.Create());
    // The tabs come from the list of page numbers and do not depend on the frame; without a frame
    // just the copies of the controls are missing.
    EXPECT_EQ(d.tabs->GetCount(), 4);
    EXPECT_EQ(d.Item(201), nullptr);
    d.SetupTabControlSelection(100, 0); // nothing to show, no crash
    EXPECT_EQ(d.tabs->GetCurrSel(), 0);
}

TEST(ChildDialogTemplate, StyleBecomesAChildsAndExtendedFormsAreRefused) {
    HINSTANCE h = RegisterModule("childtemplatetest", reinterpret_cast<const void*>(&TabModule));
    DialogDecl d;
    d.style =
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CONTEXTHELP | WS_TABSTOP | 0x1;
    AddDialog(h, 1u, d);
    d.extended = true;
    AddDialog(h, 2u, d);
    std::vector<uint8_t> copy = ChildDialogTemplate(h, 1u);
    // A plain template begins with four bytes of style and four of extended style, so eight bytes
    // are needed for the checks below.
    ASSERT_GE(copy.size(), 8u);
    // Puts the style together from its bytes, lowest first, without reading a 32-bit value from a
    // byte array.
    uint32_t style = uint32_t(copy[0] | copy[1] << 8 | copy[2] << 16 | uint32_t(copy[3]) << 24);
    // The bits added are WS_CHILD and DS_CONTROL. The mask then clears WS_POPUP, WS_VISIBLE,
    // WS_CAPTION, WS_SYSMENU, DS_MODALFRAME and DS_CONTEXTHELP, while WS_TABSTOP and the low bit
    // pass through, as the next check spells out by name.
    EXPECT_EQ(style, (d.style | 0x40000400u) & 0x6F37DF7Fu);
    EXPECT_EQ(style, uint32_t(WS_CHILD | DS_CONTROL | WS_TABSTOP | 0x1));
    EXPECT_EQ(copy[4] | copy[5] | copy[6] | copy[7], 0);
    // An extended template and a number that was not registered both give an empty copy, so a
    // caller can test for either in the same way.
    EXPECT_TRUE(ChildDialogTemplate(h, 2u).empty());
    EXPECT_TRUE(ChildDialogTemplate(h, 3u).empty());
}

} // namespace

}  // namespace tab_pages_test
