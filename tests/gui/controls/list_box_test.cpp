// The list box that has its parent repaint under it, and owner drawing
// through a drawing context made on the owner-draw record.
#include <gtest/gtest.h>

#include "gui/gdc.h"
#include "gui/list_box.h"
#include "platform/ui/sysparams.h"

namespace list_box_test {

using namespace plat;

namespace {

// Checks that a list box whose contents changed has its parent repaint the area under it, and that
// owner-drawn items reach the parent and are painted by it. OwnerFrame serves both tests: its
// response table routes the measure and draw messages to handlers that fix the row height, note
// the item and fill it with this colour. The windows must be settled before each check, or an
// older update area would pass for the expected one.
constexpr COLORREF kItemColour = RGB(200, 30, 40);

// A frame that paints the items of its owner-drawn list box itself.
class OwnerFrame : public TWindow {
public:
    OwnerFrame() : TWindow(nullptr, "frame") {
        Attr.Style = WS_VISIBLE;
        Attr.W = 200;
        Attr.H = 150;
    }
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        // The frame's own table is searched before the base class; without this override the two
        // handlers below would not be found.
        return SearchEntries(__entries, info, equal) || TWindow::Find(info, equal);
    }
    LRESULT EvDrawItem(unsigned, long lParam) {
        auto& item = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        drawn.push_back(item.itemID);
        // The device context comes with the record and belongs to whoever sent it, hence
        // NoAutoDelete: the wrapper must not destroy it.
        GDC gdc(item, GDC::NoAutoDelete);
        TBrush brush(kItemColour);
        const RECT& r = item.rcItem;
        gdc.FillRect(r.left, r.top, r.right, r.bottom, brush);
        return 1;
    }
    LRESULT EvMeasureItem(unsigned, long lParam) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
        return 1;
    }
    std::vector<UINT> drawn;
    static TResponseTableEntry<GENERIC> __entries[];
};

TResponseTableEntry<GENERIC> OwnerFrame::__entries[] = {
    {WM_DRAWITEM, 0, &OwlWParamLParam<&OwnerFrame::EvDrawItem>},
    {WM_MEASUREITEM, 0, &OwlWParamLParam<&OwnerFrame::EvMeasureItem>},
    {0, 0, nullptr},
};

} // namespace

TEST(ItListBoxPaint, ChangedContentsRepaintTheParentUnderIt) {
    OwnerFrame frame;
    auto* list = new ItListBox(&frame, 7, 20, 30, 100, 80);
    ASSERT_TRUE(frame.Create());
    auto settle = [&] {
        UpdateWindow(frame.HWindow);
        UpdateWindow(list->HWindow);
    };
    auto parentUpdate = [&](RECT& area, bool& erase) {
        PAINTSTRUCT ps;
        // BeginPaint also clears the update area, so one change can be looked at only once this
        // way.
        BeginPaint(frame.HWindow, &ps);
        area = ps.rcPaint;
        erase = ps.erase;
        EndPaint(frame.HWindow, &ps);
    };
    settle();
    EXPECT_EQ(list->AddString("one"), 0);
    EXPECT_TRUE(list->Changed());
    // Painting the list is what clears the flag and marks the parent's area, here 20 + 100 = 120
    // and 30 + 80 = 110 at the far corner.
    UpdateWindow(list->HWindow);
    EXPECT_FALSE(list->Changed());
    RECT area;
    bool erase = false;
    parentUpdate(area, erase);
    EXPECT_EQ(area.left, 20);
    EXPECT_EQ(area.top, 30);
    EXPECT_EQ(area.right, 120);
    EXPECT_EQ(area.bottom, 110);
    EXPECT_TRUE(erase);

    // A paint without a change leaves the parent alone.
    settle();
    InvalidateRect(list->HWindow, nullptr, true);
    UpdateWindow(list->HWindow);
    RECT none;
    EXPECT_FALSE(GetUpdateRect(frame.HWindow, &none, false));

    // The plus signs turn the lambdas into plain function pointers of one type, which the braced
    // list needs. The order keeps each step a real change: "one" is still there for ClearList.
    for (auto change : {+[](ItListBox& l) { l.InsertString("zero", 0); },
                        +[](ItListBox& l) { l.DeleteString(0); }, +[](ItListBox& l) { l.ClearList(); }}) {
        settle();
        change(*list);
        UpdateWindow(list->HWindow);
        EXPECT_TRUE(GetUpdateRect(frame.HWindow, &none, false));
    }
}

TEST(ItListBoxPaint, OwnerDrawnItemsArePaintedThroughTheRecord) {
    OwnerFrame frame;
    auto* list = new ItListBox(&frame, 8, 10, 10, 120, 100);
    // Set before Create, since the window is made with these styles.
    list->Attr.Style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    ASSERT_TRUE(frame.Create());
    list->AddString("a");
    list->AddString("b");
    UpdateWindow(frame.HWindow);
    UpdateWindow(list->HWindow);
    EXPECT_EQ(frame.drawn, (std::vector<UINT>{0, 1}));
    EXPECT_EQ(SendMessage(list->HWindow, LB_GETITEMHEIGHT, 0, 0), 20);
    // Items 0 and 1 fill rows 0-39 of the list; below them the list's background.
    EXPECT_EQ(GetWindowPixel(frame.HWindow, 10 + 5, 10 + 5), kItemColour);
    // Row 35 lies in item 1, which covers 20-39; row 60 is past both items.
    EXPECT_EQ(GetWindowPixel(frame.HWindow, 10 + 5, 10 + 35), kItemColour);
    EXPECT_NE(GetWindowPixel(frame.HWindow, 10 + 5, 10 + 60), kItemColour);
}

}  // namespace list_box_test
