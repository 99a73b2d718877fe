// The settings dialog over a set of pages, and this library's colour and
// scroll pages.
#include <algorithm>
#include <cstring>
#include <memory>

#include "dialog_fixture.h"
#include "gui/pen_cache.h"
#include "gui/settings_pages.h"
#include "gui/tree_window.h"
#include "platform/ui/colour_dialog.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/sysparams.h"
#include "system/module01.h"
#include "system/opt_container.h"
#include "system/screen_options.h"
#include "tests/platform/registry/config_home.h"

namespace settings_test {

using namespace plat;
using namespace dialogs_test;

namespace {

// ---- The set ----

struct GroupCase {
    const char* name;
    std::vector<const char*> order; // titles in tree order after the additions
    std::vector<int> depths;
};

// Traced through the constructors: B goes under A, C joins A after B, and D then joins B, so D
// lands between B and C and the order becomes A, B, D, C. The depths 1, 2, 3, 2 follow from that
// nesting; the entries after them stand at depth 1.
TEST(SetupSet, EntriesGoAfterTheirGroupsLastDescendant) {
    SySetupSet set("Набор");
    SySetupEntry a(set, nullptr, "A", nullptr);
    SySetupEntry b(set, nullptr, "B", "a"); // titles compare without case
    SySetupEntry top(set, nullptr, "Top", nullptr);
    SySetupEntry c(set, nullptr, "C", "A");
    SySetupEntry d(set, nullptr, "D", b);
    // A group title that is not found leaves the entry out of the set, so Lost is absent from the
    // expected titles. E below behaves differently: its group is an entry object that belongs to
    // another set, and E is still listed.
    SySetupEntry lost(set, nullptr, "Lost", "No such group");
    SySetupEntry stranger(set, nullptr, "Stranger", nullptr);
    SySetupSet other("Другой");
    SySetupEntry outside(other, nullptr, "Outside", nullptr);
    SySetupEntry e(set, nullptr, "E", outside); // a group not in the set: the top level
    SySetupEntry f(set, nullptr, "F", nullptr);
    // Takes F out again, which its constructor has just put at the end, so that the call with
    // index 99 is what places it in the list checked below.
    set.entries.pop_back();
    set.addToGroup(f, 99); // outside the set: the top level, at the end

    std::vector<std::string> titles;
    std::vector<int> depths;
    for (SySetupEntry* x : set.entries) {
        titles.push_back(x->title);
        // The low six bits of the flags hold the depth, counted from 1 at the top level; the bits
        // above them carry other state and must be masked off.
        depths.push_back(x->flags & 0x3F);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "B", "D", "C", "Top", "Stranger", "E", "F"}));
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 2, 1, 1, 1, 1}));
    // Bit 0x40 marks an entry that has children: A holds B and C, B holds D, and C holds nothing.
    EXPECT_EQ(a.flags & 0x40, 0x40);
    EXPECT_EQ(b.flags & 0x40, 0x40);
    EXPECT_EQ(c.flags & 0x40, 0);
}

// The set is shared by the whole process and its pages are registered outside this test, so each
// title is looked up on its own instead of comparing the full list, which may hold other pages
// too.
TEST(SetupSet, ThisLibrarysPagesStandAtTheTopLevel) {
    SySetupSet& set = *SsSet::Get();
    EXPECT_EQ(SsSet::sysSet, &set);
    EXPECT_EQ(std::string(set.caption), Cp("Настройка параметров системы"));
    std::vector<std::string> wanted = {Cp("Фон рабочего поля"), Cp("Фон рабочего поля моделей"),
                                       Cp("Линейки прокрутки")};
    for (const std::string& title : wanted) {
        SCOPED_TRACE(title);
        auto it = std::find_if(set.entries.begin(), set.entries.end(),
                               [&](SySetupEntry* e) { return title == e->title; });
        // Ends the test when the title is missing, since the lines after it dereference the
        // iterator.
        ASSERT_NE(it, set.entries.end());
        EXPECT_EQ((*it)->flags & 0x3F, 1);
        EXPECT_NE((*it)->factory, nullptr);
    }
}

// Both helpers build the text in the same order: class name, dash, first argument, colon, second
// argument.
TEST(SetupEntry, ErrorsCarryTheirClassName) {
    EXPECT_STREQ(SySetupEntry::xentry("нет группы", "Общие").what(), "SySetupEntry - нет группы : Общие");
    EXPECT_STREQ(SySetupDialog::xsetup("a", "b").what(), "SySetupDialog - a : b");
}

// ---- Test pages ----

HINSTANCE PageModule() {
    // The lambda runs on the first call alone, so the module and its two templates are registered
    // once and later calls return the same handle.
    static HINSTANCE m = [] {
        HINSTANCE h = RegisterModule("settingstest", reinterpret_cast<const void*>(&PageModule));
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP | WS_CAPTION;
        d.cx = 230;
        d.cy = 190;
        d.caption = std::string(150, 'x'); // longer than the caption line takes
        // The box 23110 spans 10 to 210 across and 10 to 180 down. Field 30 lies inside it, while
        // button 31 at 0, 0 with size 8 by 8 ends before the box begins; the centring test relies
        // on that difference.
        d.items = {{"BUTTON", "", 23110, BS_GROUPBOX, 10, 10, 200, 170},
                   {"EDIT", "", 30, WS_VISIBLE | WS_TABSTOP, 20, 20, 50, 12},
                   {"BUTTON", "снаружи", 31, WS_VISIBLE, 0, 0, 8, 8}};
        AddDialog(h, 700u, d);
        // The same declaration is registered again with another caption, so pages 700 and 701 have
        // identical controls and differ in their template number and title.
        d.caption = "Вторая";
        AddDialog(h, 701u, d);
        return h;
    }();
    return m;
}

TModule* PageMod() {
    static TModule module(PageModule());
    return &module;
}

// Counters that the test pages raise. They are global because the page factories are static
// functions that receive nothing but the data pointer, and so cannot be handed a place to count
// in; SetUp clears them before each test.
struct Counts {
    int applied = 0, freed = 0, helped = 0;
    bool refuse = false;
};
Counts g_counts;

class TestPage : public SyDialog {
public:
    // TWindow is a virtual base, which the most derived class initialises. This initialiser
    // therefore counts when a plain TestPage is built, and a class derived from it has to name
    // TWindow again, as AlonePage does.
    TestPage(unsigned id, bool ownHelp)
        : TWindow(nullptr, nullptr, PageMod()), SyDialog(id, PageMod(), false), ownHelp_(ownHelp) {}
    // Applying also releases the record, so one applied page raises both applied and freed. The 7
    // and 9 written here come back as the parameters of the 0x601 notice, which is how the tests
    // recognise that the values were passed on.
    bool ApplyData(void* data, unsigned int& wParam, long& lParam) override {
        ++g_counts.applied;
        FreeData(data);
        wParam = 7;
        lParam = 9;
        return true;
    }
    // A null record is accepted and not counted, so freed gives the number of real records
    // released.
    void FreeData(void* data) override {
        if (data) ++g_counts.freed;
        delete static_cast<int*>(data);
    }
    bool CanClose() override { return !g_counts.refuse && SyDialog::CanClose(); }
    // With ownHelp_ set, the page's own entry for command 9 is searched first and hides any
    // handler of the base class. Without it the search goes straight to SyDialog, which lets the
    // help test compare both cases.
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        static TResponseTableEntry<GENERIC> help[] = {{WM_COMMAND, 9, &OwlVoid<&TestPage::Help>},
                                                      {0, 0, nullptr}};
        return (ownHelp_ && SearchEntries(help, info, equal)) || SyDialog::Find(info, equal);
    }
    void Help() { ++g_counts.helped; }
    // The factories allocate the record with new and hand it out through the reference; FreeData
    // must stay the matching delete for the same type.
    static SyDialog* First(void*& data) {
        data = new int(1);
        return new TestPage(700u, true);
    }
    static SyDialog* Second(void*& data) {
        data = new int(2);
        return new TestPage(701u, false);
    }
    static SyDialog* Nothing(void*&) { return nullptr; }
    // The record is allocated even though the window cannot be created, so it still has to be
    // released and shows up in the freed count.
    static SyDialog* Missing(void*& data) {
        data = new int(4);
        return new TestPage(799u, true); // no such template
    }

private:
    bool ownHelp_;
};

// Runs the settings dialog with a script and closes it with the button.
class Settings : public SySetupDialog {
public:
    Settings(SySetupSet& set, std::function<void(Settings&)> script, int button = IDCANCEL)
        : TWindow(nullptr), SySetupDialog(set, nullptr, true), script_(std::move(script)), button_(button) {}
    // The script runs once the base class has set the window up. The button command is posted, not
    // sent, so it waits in the queue until the script has finished and the dialog's loop takes it.
    // A failed ASSERT leaves the script alone, and the dialog is still closed.
    void SetupWindow() override {
        SySetupDialog::SetupWindow();
        if (script_) script_(*this);
        PostMessage(HWindow, WM_COMMAND, WPARAM(button_), 0);
    }
    HWND Item(int id) const { return GetDlgItem(HWindow, id); }

private:
    std::function<void(Settings&)> script_;
    int button_;
};

class SettingsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        g_counts = {};
    }
    // As a member it exists before SetUp runs and lasts until after TearDown, so it covers the
    // whole life of the dialogs in a test.
    z5test::ConfigHome home;
};

TEST_F(SettingsTest, TemplateHasItsControlsInPlace) {
    SySetupSet set("Набор");
    struct Place {
        int id;
        // Holds left, top, width and height, not the right and bottom edges that a RECT normally
        // carries.
        RECT du;
    };
    // Place and size in dialog units.
    std::vector<Place> places = {{23101, {2, 1, 134, 194}}, {23110, {138, 16, 214, 179}},
                                 {1, {40, 203, 60, 14}},    {2, {149, 203, 60, 14}},
                                 {9, {250, 203, 60, 14}},   {23102, {139, 3, 209, 10}}};
    Settings dialog(set, [&](Settings& s) {
        EXPECT_EQ(WindowText(s.HWindow), "Набор");
        char cls[64];
        GetClassName(s.Item(23101), cls, sizeof cls);
        EXPECT_STREQ(cls, kTreeViewClass);
        for (Place& p : places) {
            SCOPED_TRACE(p.id);
            // The size is copied before the next line converts p.du in place. It is mapped from
            // the origin as a rectangle of its own, so width and height are scaled directly and
            // not as the difference of two rounded edges.
            RECT size{0, 0, p.du.right, p.du.bottom};
            MapDialogRect(s.HWindow, &p.du);
            MapDialogRect(s.HWindow, &size);
            RECT r = ChildWindowRect(s.HWindow, s.Item(p.id));
            EXPECT_EQ(r.left, p.du.left);
            EXPECT_EQ(r.top, p.du.top);
            EXPECT_EQ(r.right - r.left, size.right);
            EXPECT_EQ(r.bottom - r.top, size.bottom);
        }
    });
    EXPECT_EQ(dialog.Execute(), IDCANCEL);
}

TEST_F(SettingsTest, APageIsCentredInTheFrameWithItsCaption) {
    SySetupSet set("Набор");
    SySetupEntry first(set, &TestPage::First, "Первая", nullptr);
    // A selection of 0 makes the dialog open with this entry's page already created, so the script
    // can inspect it at once.
    set.selection = 0;
    auto dialog = std::make_unique<Settings>(set, [&](Settings& s) {
        ASSERT_EQ(s.CurrentPage(), 0);
        SyDialog* page = first.page;
        ASSERT_NE(page, nullptr);
        RECT frame = ChildWindowRect(s.HWindow, s.Item(23110));
        RECT pageFrame;
        GetWindowRect(GetDlgItem(page->HWindow, 23110), &pageFrame);
        int pw = pageFrame.right - pageFrame.left, ph = pageFrame.bottom - pageFrame.top;
        // Halves and rounds down for negative values too, where plain division rounds towards
        // zero: -3 gives -2, not -1. The difference is negative when the page's frame is larger
        // than the dialog's.
        auto floorHalf = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
        RECT at = ChildWindowRect(s.HWindow, page->HWindow);
        EXPECT_EQ(at.left, frame.left + floorHalf(frame.right - frame.left - pw));
        EXPECT_EQ(at.top, frame.top + floorHalf(frame.bottom - frame.top - ph));
        // The page's window is as wide as its own group box, not as its template, so whatever lies
        // outside the box is cut away.
        EXPECT_EQ(at.right - at.left, pw);
        auto shown = [](HWND h) { return (GetWindowLongPtr(h, GWL_STYLE) & WS_VISIBLE) != 0; };
        EXPECT_TRUE(shown(page->HWindow));
        EXPECT_FALSE(shown(GetDlgItem(page->HWindow, 31))); // outside the page's frame
        EXPECT_TRUE(shown(GetDlgItem(page->HWindow, 30)));
        // The template's caption has 150 characters and 127 of them arrive.
        EXPECT_EQ(WindowText(s.Item(23102)), std::string(127, 'x'));
        EXPECT_EQ(GetFocus(), s.Tree()->HWindow);
    });
    dialog->Execute();
    EXPECT_EQ(g_counts.freed, 1); // Cancel frees the visited page's record
    // The dialog lives on the heap so that it can be deleted here, while the entry still exists
    // and can be checked for pointers left behind.
    dialog.reset();
    EXPECT_EQ(first.page, nullptr);
    EXPECT_EQ(first.data, nullptr);
}

TEST_F(SettingsTest, ARefusingPageKeepsTheTreeOnIt) {
    SySetupSet set("Набор");
    SySetupEntry first(set, &TestPage::First, "Первая", nullptr);
    SySetupEntry second(set, &TestPage::Second, "Вторая", nullptr);
    SySetupEntry none(set, &TestPage::Nothing, "Пустая", nullptr);
    SySetupEntry missing(set, &TestPage::Missing, "Без шаблона", nullptr);
    set.selection = 0;
    Settings dialog(set, [&](Settings& s) {
        // While the page refuses to close, selecting node 1 must leave both the tree's selection
        // and the current page at 0; the same call succeeds once the refusal is lifted.
        g_counts.refuse = true;
        s.Tree()->SelectNode(1);
        EXPECT_EQ(s.Tree()->GetSelectIndex(), 0);
        EXPECT_EQ(s.CurrentPage(), 0);
        g_counts.refuse = false;
        s.Tree()->SelectNode(1);
        EXPECT_EQ(s.CurrentPage(), 1);
        // The page that was left is hidden but keeps its window, so first.page can still be used
        // here.
        EXPECT_FALSE(GetWindowLongPtr(first.page->HWindow, GWL_STYLE) & WS_VISIBLE);
        EXPECT_EQ(WindowText(s.Item(23102)), Cp("Вторая"));
        s.Tree()->SelectNode(2); // a factory that gives nothing: an empty area
        EXPECT_EQ(s.CurrentPage(), 2);
        EXPECT_EQ(WindowText(s.Item(23102)), "");
        // Goes back to a page with a caption first, so that the empty caption after node 3 is a
        // real change and not left over from node 2.
        s.Tree()->SelectNode(1);
        s.Tree()->SelectNode(3); // a page whose template is missing shows the same
        EXPECT_EQ(s.CurrentPage(), 3);
        EXPECT_EQ(WindowText(s.Item(23102)), "");
        s.Tree()->SelectNode(0);
        EXPECT_EQ(s.CurrentPage(), 0);
    });
    dialog.Execute();
    // The three records belong to First, Second and Missing; Nothing makes none. Returning to
    // nodes 0 and 1 does not add to the count.
    EXPECT_EQ(g_counts.freed, 3);
}

TEST_F(SettingsTest, ReopeningShowsTheLastNodeAndExpansion) {
    SySetupSet set("Набор");
    SySetupEntry group(set, nullptr, "Группа", nullptr);
    SySetupEntry inner(set, &TestPage::First, "Внутри", "Группа");
    SySetupEntry last(set, &TestPage::Second, "Последняя", nullptr);
    set.selection = 0;
    {
        Settings dialog(set, [&](Settings& s) {
            s.Tree()->ExpandNode(0);
            s.Tree()->SelectNode(1);
        });
        dialog.Execute();
    }
    // Cancel also keeps the place in the tree: the selection goes back into the set and the
    // expansion into bit 0x80 of the group's flags, where the second dialog finds them.
    EXPECT_EQ(set.selection, 1);
    EXPECT_EQ(group.flags & 0x80, 0x80);
    int selected = -1;
    bool expanded = false;
    {
        Settings dialog(set, [&](Settings& s) {
            selected = s.Tree()->GetSelectIndex();
            expanded = s.Tree()->IsExpanded(0);
            EXPECT_EQ(s.CurrentPage(), 1);
        });
        dialog.Execute();
    }
    EXPECT_EQ(selected, 1);
    EXPECT_TRUE(expanded);

    // A kept selection beyond the set selects nothing.
    int kept = 9;
    // Here the selection is kept in the caller's variable instead of the set. Index 9 is beyond
    // the three entries, and the constructor alone resets it to -1, without a window being
    // created.
    SySetupDialog beyond(set, &kept, false);
    EXPECT_EQ(kept, -1);
}

TEST_F(SettingsTest, HelpOnAGroupAsksForTheDialogAndOnAPageRunsIts) {
    SySetupSet set("Набор");
    SySetupEntry group(set, nullptr, "Группа", nullptr);
    SySetupEntry own(set, &TestPage::First, "Своя справка", "Группа");
    SySetupEntry plain(set, &TestPage::Second, "Без справки", nullptr);
    SySetupEntry none(set, &TestPage::Nothing, "Пустая", nullptr);
    set.selection = 0;
    Settings dialog(set, [&](Settings& s) {
        SendMessage(s.HWindow, WM_COMMAND, 9, 0);
        s.Tree()->SelectNode(1);
        SendMessage(s.HWindow, WM_COMMAND, 9, 0);
        s.Tree()->SelectNode(2);
        HELPINFO info;
        SendMessage(s.HWindow, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        info.iContextType = HELPINFO_MENUITEM; // ignored here
        SendMessage(s.HWindow, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        s.Tree()->SelectNode(3); // a factory that gave nothing: as a group
        SendMessage(s.HWindow, WM_COMMAND, 9, 0);
    });
    dialog.Execute();
    EXPECT_EQ(g_counts.helped, 1);
    // The three notices come from the group, the page without its own help and the empty entry, in
    // that order. The page with its own handler raises helped instead, and the menu item request
    // adds nothing.
    EXPECT_EQ(Notices(0x603), (std::vector<Notice>{{0x603, 23100, 1}, {0x603, 701, 0}, {0x603, 23100, 1}}));
}

TEST_F(SettingsTest, OkAppliesEveryVisitedPageAndWritesTheConfiguration) {
    SySetupSet set("Набор");
    SySetupEntry first(set, &TestPage::First, "Первая", nullptr);
    SySetupEntry second(set, &TestPage::Second, "Вторая", nullptr);
    SySetupEntry unseen(set, &TestPage::Second, "Невиданная", nullptr);
    set.selection = 0;
    // The flags are static and may be set by an earlier test, so they are cleared for the checks
    // below to prove something.
    ItOptionContainer::cfgCheck = ItOptionContainer::cfgWriteSuccess = false;
    Settings dialog(
        set, [&](Settings& s) { s.Tree()->SelectNode(1); }, IDOK);
    EXPECT_EQ(dialog.Execute(), IDOK);
    // Two of the three entries were visited. The third uses the same factory as the second but was
    // not selected, so it has no page to apply.
    EXPECT_EQ(g_counts.applied, 2);
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 7, 9}, {0x601, 7, 9}}));
    EXPECT_TRUE(ItOptionContainer::cfgCheck);
    EXPECT_TRUE(ItOptionContainer::cfgWriteSuccess);
    EXPECT_EQ(set.selection, 1);
}

// ---- The keyboard ----

// Presses a key, with the modifiers held, and runs the window system over
// what it posts as the dialog's modal loop does: the hooks, the dialog's keys.
void Press(HWND dialog, int key, int character = 0, std::vector<int> modifiers = {}) {
    // Modifiers go down before the key and come up after it in reverse order, as fingers would do
    // with Ctrl+Shift+Tab.
    for (int m : modifiers) InjectKey(m, true);
    InjectKey(key, true, character);
    InjectKey(key, false, character);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) InjectKey(*m, false);
    for (int round = 0; round < 3; ++round) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, PM_REMOVE)) {
            // The order matters: the message filter sees each message first, then the dialog's
            // keys, and a message taken by either is neither translated nor dispatched.
            if (CallMsgFilter(&msg, MSGF_DIALOGBOX) || HandleDialogKeys(dialog, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
}

// The cast goes through unsigned char because a Cyrillic letter's byte lies above 127 and would
// turn negative where char is signed.
int Letter(const char* utf8) { return static_cast<unsigned char>(Cp(utf8)[0]); }

// Tab and Shift+Tab go through the page's controls in their place; Ctrl+Tab,
// Ctrl+PgDn and Ctrl+PgUp change the page, passing over a group without one,
// and take the focus on into the new page when it was in the old.
TEST_F(SettingsTest, TheKeyboardGoesThroughThePageAndChangesIt) {
    SySetupSet set("Набор");
    SySetupEntry group(set, nullptr, "Группа", nullptr);
    SySetupEntry first(set, &TestPage::First, "Первая", "Группа");
    SySetupEntry second(set, &TestPage::Second, "Вторая", nullptr);
    set.selection = 1;
    // Created without Execute, so no modal loop is running and Press has to play its part for each
    // key.
    SySetupDialog dialog(set, nullptr, false);
    ASSERT_TRUE(dialog.Create());
    dialog.Show(SW_SHOW);
    HWND d = dialog.HWindow, tree = dialog.Tree()->HWindow;
    // Looks the field up anew each time, because the second entry has no page until it is first
    // visited.
    auto field = [&](SySetupEntry& e) { return e.page ? GetDlgItem(e.page->HWindow, 30) : nullptr; };
    ASSERT_EQ(GetFocus(), tree);
    const std::vector<HWND> order = {tree, field(first), GetDlgItem(d, IDOK), GetDlgItem(d, IDCANCEL),
                                     GetDlgItem(d, 9)};
    // Starts at 1 since the focus is already on the tree. With five stops, the fifth Tab gives
    // index 5 % 5 = 0, the tree again.
    for (size_t i = 1; i <= order.size(); ++i) {
        Press(d, VK_TAB);
        EXPECT_EQ(GetFocus(), order[i % order.size()]) << "Tab " << i;
    }
    // The index is lowered before the body runs, so it goes 4, 3, 2, 1, 0: the first Shift+Tab
    // from the tree reaches the help button and the last one returns to the tree.
    for (size_t i = order.size(); i-- > 0;) {
        Press(d, VK_TAB, 0, {VK_SHIFT});
        EXPECT_EQ(GetFocus(), order[i]) << "Shift+Tab to " << i;
    }
    // From the page's field: the next page, its field.
    Press(d, VK_TAB);
    ASSERT_EQ(GetFocus(), field(first));
    Press(d, VK_TAB, 0, {VK_CONTROL});
    EXPECT_EQ(dialog.CurrentPage(), 2);
    EXPECT_EQ(GetFocus(), field(second));
    EXPECT_EQ(WindowText(GetDlgItem(d, 23102)), Cp("Вторая"));
    Press(d, VK_NEXT, 0, {VK_CONTROL}); // round the end, past the group
    EXPECT_EQ(dialog.CurrentPage(), 1);
    EXPECT_EQ(GetFocus(), field(first));
    Press(d, VK_PRIOR, 0, {VK_CONTROL});
    // Going back from page 1 meets the group at index 0, passes over it and wraps round to the
    // last entry, 2.
    EXPECT_EQ(dialog.CurrentPage(), 2);
    Press(d, VK_TAB, 0, {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(dialog.CurrentPage(), 1);
    // From the tree the focus stays there.
    SetFocus(tree);
    Press(d, VK_TAB, 0, {VK_CONTROL});
    EXPECT_EQ(dialog.CurrentPage(), 2);
    EXPECT_EQ(GetFocus(), tree);
    // Tab goes into the page on show, not the hidden one.
    Press(d, VK_TAB);
    EXPECT_EQ(GetFocus(), field(second));
    dialog.Destroy(IDCANCEL);
}

// The scroll page of this library by its access keys, in either layout.
TEST_F(SettingsTest, AccessKeysReachThePageInEitherLayout) {
    BaseOpt options;
    options.ReadOptions(nullptr);
    SySetupSet& set = *SsSet::Get();
    const std::string title = Cp("Линейки прокрутки");
    auto it = std::find_if(set.entries.begin(), set.entries.end(),
                           [&](SySetupEntry* e) { return title == e->title; });
    ASSERT_NE(it, set.entries.end());
    set.selection = int(it - set.entries.begin());
    {
        SySetupDialog dialog(set, nullptr, false);
        ASSERT_TRUE(dialog.Create());
        dialog.Show(SW_SHOW);
        HWND d = dialog.HWindow;
        HWND automatic = GetDlgItem((*it)->page->HWindow, 100);
        ASSERT_NE(automatic, nullptr);
        // The state is read instead of assumed, because it depends on the options. Each of the
        // three keys below toggles the box, so the result alternates between different from this
        // value and equal to it.
        const LRESULT before = SendMessage(automatic, BM_GETCHECK, 0, 0);
        // "&Автоматическая установка линеек": Alt+А on the ru layout, the key F.
        Press(d, 'F', Letter("а"), {VK_MENU});
        EXPECT_EQ(GetFocus(), automatic);
        EXPECT_NE(SendMessage(automatic, BM_GETCHECK, 0, 0), before);
        // Alt+F on the us layout: the same key.
        Press(d, 'F', 'f', {VK_MENU});
        EXPECT_EQ(SendMessage(automatic, BM_GETCHECK, 0, 0), before);
        // Space on it, as on any check box.
        Press(d, VK_SPACE, ' ');
        EXPECT_NE(SendMessage(automatic, BM_GETCHECK, 0, 0), before);
        dialog.Destroy(IDCANCEL);
    }
    // The set outlives this test, so its selection is moved off the scroll page again.
    set.selection = 0;
}

// ---- Pages run alone ----

class AlonePage : public TestPage {
public:
    explicit AlonePage(int button)
        : TWindow(nullptr, nullptr, PageMod()), TestPage(700u, false), button_(button) {}
    void SetupWindow() override {
        TestPage::SetupWindow();
        // Posted so that the command is handled by the loop that runs the page, after the setup is
        // complete.
        PostMessage(HWindow, WM_COMMAND, WPARAM(button_), 0);
    }
    static int button;
    static SyDialog* Make(void*& data) {
        data = new int(3);
        // The factory takes no button argument, so the static value is copied into the page when
        // it is made; the test sets it before each run.
        return new AlonePage(button);
    }

private:
    int button_;
};
int AlonePage::button = IDOK;

TEST_F(SettingsTest, ExecuteDialogRunsOnePageAlone) {
    ItOptionContainer::cfgCheck = ItOptionContainer::cfgWriteSuccess = ItOptionContainer::prjCheck =
        ItOptionContainer::prjWriteSuccess = ItOptionContainer::iniWriteSuccess = false;
    AlonePage::button = IDOK;
    EXPECT_TRUE(SyDialog::ExecuteDialog(&AlonePage::Make));
    EXPECT_EQ(g_counts.applied, 1);
    EXPECT_EQ(Notices(0x601), (std::vector<Notice>{{0x601, 7, 9}}));
    // A page run alone sets all five flags on OK, which is why each was cleared first.
    for (bool flag :
         {ItOptionContainer::cfgCheck, ItOptionContainer::cfgWriteSuccess, ItOptionContainer::prjCheck,
          ItOptionContainer::prjWriteSuccess, ItOptionContainer::iniWriteSuccess})
        EXPECT_TRUE(flag);

    AlonePage::button = IDCANCEL;
    EXPECT_FALSE(SyDialog::ExecuteDialog(&AlonePage::Make));
    EXPECT_EQ(g_counts.freed, 2); // the applied record, then the cancelled one
    // A factory that returns no page and a null factory both give false, the same result as
    // Cancel.
    EXPECT_FALSE(SyDialog::ExecuteDialog(&TestPage::Nothing));
    EXPECT_FALSE(SyDialog::ExecuteDialog(nullptr));
}

} // namespace

}  // namespace settings_test
