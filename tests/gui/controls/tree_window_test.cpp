// The tree window by node indexes and the check list over an item array.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/tree_window.h"
#include "platform/gdi/gdi.h"

namespace tree_window_test {

using namespace plat;

namespace {

// A top-level window that keeps the registered messages posted to it and
// holds a three-state check box with id 90.
class Host : public TWindow {
public:
    Host() : TWindow(nullptr, "host") {
        Attr.Style = WS_VISIBLE;
        Attr.W = 300;
        Attr.H = 300;
    }
    void SetupWindow() override {
        // The box is made before the base set-up runs, so it already exists for anything started
        // from there. A check list given id 90 must have hold of it once Create returns.
        CreateWindowEx(0, "BUTTON", "all", WS_CHILD | WS_VISIBLE | BS_AUTO3STATE, 200, 10, 80, 20, HWindow,
                       90, nullptr, nullptr);
        TWindow::SetupWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Only noted here; the message still goes on to the base class.
        if (message >= kFirstRegisteredMessage) posted.push_back({message, wParam, lParam});
        return TWindow::WindowProc(message, wParam, lParam);
    }
    struct Posted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        // Lets a test compare a whole vector of messages at once, so a surplus or missing notice
        // fails as well as a wrong one.
        bool operator==(const Posted&) const = default;
    };
    // What arrived since the last call.
    std::vector<Posted> Take() {
        // Posted messages wait in the queue until pumped, so they have to be fetched before the
        // vector is handed out. Tests also call this just to drop notices from earlier steps.
        PumpWaitingMessages();
        return std::exchange(posted, {});
    }
    std::vector<Posted> posted;
};

// Registering the same string gives the same number throughout the system, so these match the
// list's messages as long as the spelling agrees.
const UINT kStateNotify = RegisterWindowMessage("CLChangeStateNotify");
const UINT kSelectionNotify = RegisterWindowMessage("CLChangeSelectionNotify");

std::vector<ItCheckListItem> Items(std::initializer_list<std::pair<const char*, int>> list) {
    std::vector<ItCheckListItem> items;
    for (auto& [text, level] : list) items.emplace_back(text, level);
    return items;
}

int Image(const TTreeNode& node) {
    TTreeItem item;
    // The mask names what GetItem is to fill in; without it iImage would mean nothing.
    item.mask = TVIF_IMAGE;
    node.GetItem(item);
    return item.iImage;
}

// The centre of a node's picture, in the tree's client coordinates.
LPARAM IconPoint(ItTreeWindow& tree, const TTreeNode& node) {
    // TVM_GETITEMRECT uses one buffer both ways: the item's handle goes in at its start and the
    // rectangle comes back over it. The 1 asks for the label alone, not the full row.
    RECT r;
    *reinterpret_cast<HTREEITEM*>(&r) = node;
    tree.SendMessage(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // The pictures are 20 pixels wide and stand left of the label, so 10 pixels before it falls
    // inside the picture.
    return MAKELPARAM(r.left - 10, (r.top + r.bottom) / 2);
}
LPARAM LabelPoint(ItTreeWindow& tree, const TTreeNode& node) {
    RECT r;
    *reinterpret_cast<HTREEITEM*>(&r) = node;
    tree.SendMessage(TVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    return MAKELPARAM(r.left + 4, (r.top + r.bottom) / 2);
}

} // namespace

TEST(ItTreeWindowIndexes, FlatListBuildsAPreOrderTree) {
    Host host;
    auto* tree = new ItTreeWindow(&host, 5, 0, 0, 180, 280);
    ASSERT_TRUE(host.Create());
    EXPECT_EQ(tree->GetStyle() & 0x27u, 0x27u);
    EXPECT_EQ(tree->GetSelectIndex(), 0); // empty: the count
    // An empty tree answers with the root rather than a null node, whatever the index.
    EXPECT_TRUE(tree->NodeByIndex(3).IsRoot());
    const std::pair<const char*, int> list[] = {{"A", 1}, {"B", 2}, {"C", 3}, {"D", 2}, {"E", 1}};
    // The level places each node relative to those before it: D with level 2 after C with level 3
    // climbs back and becomes a child of A.
    for (auto& [text, level] : list) EXPECT_FALSE(tree->AddNode(TTreeItem(text), level).IsNull());
    const char* order = "ABCDE";
    const int levels[] = {1, 2, 3, 2, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tree->NodeByIndex(i).GetText(), std::string(1, order[i]));
        EXPECT_EQ(tree->GetNodeLevel(i), levels[i]);
        EXPECT_EQ(tree->IndexNode(tree->NodeByIndex(i)), i);
    }
    // C hangs under B, while D skips back over B to A, which is what separates a true tree from a
    // simple chain.
    EXPECT_EQ(tree->NodeByIndex(2).GetParent(), tree->NodeByIndex(1));
    EXPECT_EQ(tree->NodeByIndex(3).GetParent(), tree->NodeByIndex(0));
    EXPECT_TRUE(tree->NodeByIndex(4).GetParent().IsRoot());
    EXPECT_TRUE(tree->NodeByIndex(-1).IsRoot());
    // Indexes past the end stop at the last node, while negative ones give the root.
    EXPECT_EQ(tree->NodeByIndex(5).GetText(), "E");
    EXPECT_EQ(tree->NodeByIndex(500).GetText(), "E");
    // Without a selection the index is the count, one past the last node. The other methods must
    // accept that value, as the next two lines check for level and expansion.
    EXPECT_EQ(tree->GetSelectIndex(), 5);
    EXPECT_EQ(tree->GetNodeLevel(5), 0);
    EXPECT_FALSE(tree->IsExpanded(5));
    EXPECT_TRUE(tree->IsExpanded(2)); // a leaf counts as expanded
    EXPECT_FALSE(tree->IsExpanded(0));
    EXPECT_FALSE(tree->IsNodeVisible(1));
    EXPECT_TRUE(tree->IsLeaf(2));
    EXPECT_FALSE(tree->IsLeaf(1));
    EXPECT_TRUE(tree->IsLeaf(9));

    tree->SetNodeData(77, 3);
    EXPECT_EQ(tree->GetNodeData(3), 77u);
    auto isD = +[](TTreeNode& node, int, void*) { return node.GetText() == "D"; };
    EXPECT_EQ(tree->IndexNode(tree->FirstThat(isD, nullptr)), 3);
    std::string seen;
    tree->ForEach(
        +[](TTreeNode& node, int index, void* out) {
            *static_cast<std::string*>(out) += node.GetText() + std::to_string(index);
        },
        &seen);
    // The walk reaches nodes in collapsed branches too, as A has not been opened yet, and numbers
    // them in the order of the indexes.
    EXPECT_EQ(seen, "A0B1C2D3E4");

    // Selecting C opens A and B above it, since a selected node has to be visible.
    tree->SelectNode(2);
    EXPECT_EQ(tree->GetSelectIndex(), 2);
    EXPECT_TRUE(tree->IsNodeVisible(2));
    // Space toggles the selected branch; the character is swallowed.
    tree->SelectNode(0);
    // The state is noted, not assumed, because the selection above has already opened the branch.
    bool before = tree->NodeByIndex(0).IsExpanded();
    tree->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_NE(tree->NodeByIndex(0).IsExpanded(), before);
    tree->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    EXPECT_EQ(tree->NodeByIndex(0).IsExpanded(), before);
    tree->SendMessage(WM_CHAR, VK_SPACE, 0);
    EXPECT_EQ(tree->NodeByIndex(0).IsExpanded(), before);
}

TEST(ItTreeWindowIndexes, LevelTwoOnAnEmptyTreeIsTopLevel) {
    Host host;
    auto* tree = new ItTreeWindow(&host, 5, 0, 0, 180, 280);
    ASSERT_TRUE(host.Create());
    // With nothing to hang under, the first node goes to the top although its level says 2. Its
    // level then counts as the topmost, so Y with level 1 finds no place, while Z with level 3 is
    // one deeper and becomes its child.
    EXPECT_FALSE(tree->AddNode(TTreeItem("X"), 2).IsNull());
    // The lines at the root are expected to be off while X stands alone and on once Z is beneath
    // it.
    EXPECT_FALSE(tree->GetStyle() & TVS_LINESATROOT);
    EXPECT_TRUE(tree->AddNode(TTreeItem("Y"), 1).IsNull()); // dropped
    EXPECT_EQ(tree->GetCount(), 1);
    EXPECT_FALSE(tree->AddNode(TTreeItem("Z"), 3).IsNull());
    EXPECT_TRUE(tree->GetStyle() & TVS_LINESATROOT);
    EXPECT_EQ(tree->NodeByIndex(1).GetParent(), tree->NodeByIndex(0));
}

TEST(ItCheckListStates, GroupsFollowTheirMembersAndTheBoxFollowsTheLeaves) {
    auto items = Items({{"A", 1}, {"B", 2}, {"C", 2}});
    // Set before the list is made, because the list takes its first states from the array.
    items[1].flags = ItCheckListItem::kChecked;
    // Declared after the items, so the host is destroyed first and the list does not outlive the
    // array it works on.
    Host host;
    auto* list = new ItCheckList(&host, 6, 0, 0, 180, 280, items.data(), int(items.size()), 90);
    ASSERT_TRUE(host.Create());
    ASSERT_TRUE(list->CheckAllBox()->HWindow);
    auto images = [&] {
        return std::vector<int>{Image(list->NodeByIndex(0)), Image(list->NodeByIndex(1)),
                                Image(list->NodeByIndex(2))};
    };
    // One of A's two members is checked, so the group shows partly checked.
    EXPECT_EQ(images(), (std::vector<int>{kClGroupPartly, kClChecked, kClUnchecked}));
    EXPECT_TRUE(items[0].IsGroup());
    EXPECT_EQ(items[0].memberCount, 2);
    EXPECT_EQ(items[0].checkedMembers, 1);
    EXPECT_EQ(items[0].State(), ItCheckListItem::kPartly);
    // The box looks at the leaves B and C, of which one is checked.
    EXPECT_EQ(list->CheckAllBox()->GetCheck(), unsigned(BST_INDETERMINATE));
    // Drops what set-up may have posted, so the next Take holds the click's notices alone.
    host.Take();

    LPARAM iconA = IconPoint(*list, list->NodeByIndex(0));
    // A partly checked group goes to unchecked first and takes its members along; only the next
    // click checks them all.
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, iconA);
    list->SendMessage(WM_LBUTTONUP, 0, iconA);
    EXPECT_EQ(images(), (std::vector<int>{kClGroupUnchecked, kClUnchecked, kClUnchecked}));
    EXPECT_EQ(items[1].State(), 0);
    EXPECT_EQ(list->CheckAllBox()->GetCheck(), unsigned(BST_UNCHECKED));
    using P = Host::Posted;
    // One notice for the whole group, not one per member. It carries the list's id and the pointer
    // to the list.
    EXPECT_EQ(host.Take(), (std::vector<P>{{kStateNotify, 6, reinterpret_cast<LPARAM>(list)}}));
    EXPECT_EQ(list->GetSelectIndex(), 0);

    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, iconA);
    EXPECT_EQ(images(), (std::vector<int>{kClGroupChecked, kClChecked, kClChecked}));
    EXPECT_EQ(items[0].checkedMembers, 2);
    EXPECT_EQ(list->CheckAllBox()->GetCheck(), unsigned(BST_CHECKED));
    EXPECT_EQ(host.Take().size(), 1u);

    // Space on a selected leaf toggles it.
    list->SelectNode(2);
    list->SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    // The list writes to the caller's array, so the new state can be read there directly. A now
    // has one checked member of two and falls back to partly.
    EXPECT_EQ(items[2].State(), 0);
    EXPECT_EQ(Image(list->NodeByIndex(0)), kClGroupPartly);

    // The check-all box applied to everything.
    list->CheckAllBox()->SetCheck(BST_UNCHECKED);
    // Setting the box by itself is not relied on to alter the items; this call carries its state
    // to groups and leaves alike.
    list->CheckNotifycation();
    EXPECT_EQ(images(), (std::vector<int>{kClGroupUnchecked, kClUnchecked, kClUnchecked}));
    for (auto& item : items) EXPECT_EQ(item.State(), 0);
}

TEST(ItCheckListStates, NestedGroupsEmptyListsAndBrokenLevels) {
    Host host;
    // A group whose one member is a partly checked group shows unchecked.
    auto nested = Items({{"G", 1}, {"H", 2}, {"I", 3}, {"J", 3}});
    nested[2].flags = ItCheckListItem::kChecked;
    auto* list = new ItCheckList(&host, 6, 0, 0, 180, 280, nested.data(), int(nested.size()), 90);
    ASSERT_TRUE(host.Create());
    EXPECT_EQ(nested[1].State(), ItCheckListItem::kPartly);
    EXPECT_EQ(Image(list->NodeByIndex(1)), kClGroupPartly);
    EXPECT_EQ(nested[0].State(), ItCheckListItem::kUnchecked);
    EXPECT_EQ(Image(list->NodeByIndex(0)), kClGroupUnchecked);

    // No leaves at all: the box shows checked.
    list->SetItemsArray(nullptr, 0);
    EXPECT_EQ(list->GetCount(), 0);
    // With no leaf left unchecked, an empty list counts as all checked.
    EXPECT_EQ(list->CheckAllBox()->GetCheck(), unsigned(BST_CHECKED));

    // Levels that continue no tree give those items no node.
    auto broken = Items({{"X", 1}, {"Y", 3}, {"Z", 0}, {"W", -4}, {"V", 2}, {"U", 1}});
    list->SetItemsArray(broken.data(), int(broken.size()));
    // X, V and U get nodes. Y jumps from level 1 to 3, and Z and W lie below level 1; V then still
    // finds X as its parent.
    EXPECT_EQ(list->GetCount(), 3);
    // Node and item indexes part once an item is left out: the second node is V, item 4 of the
    // array.
    EXPECT_EQ(list->ItemOfNode(list->NodeByIndex(1)), 4);
    EXPECT_TRUE(list->NodeOfItem(1).IsNull());
    EXPECT_EQ(broken[0].memberCount, 1);
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, IconPoint(*list, list->NodeByIndex(0)));
    EXPECT_EQ(broken[0].State(), 1);
    EXPECT_EQ(broken[4].State(), 1);
    // Y has no node and is no member of X, so the click that checks X and V leaves it alone.
    EXPECT_EQ(broken[1].State(), 0);
    list->SetItemsArray(nullptr, 0); // the arrays go before the list
}

TEST(ItCheckListInput, DoubleClickOnAnIconDoesNotExpandAndSelectionNoticesNeedTheFlag) {
    auto items = Items({{"A", 1}, {"B", 2}, {"C", 1}});
    Host host;
    auto* list = new ItCheckList(&host, 6, 0, 0, 180, 280, items.data(), int(items.size()));
    ASSERT_TRUE(host.Create());
    TTreeNode a = list->NodeByIndex(0);
    // On the picture a double click must not open the branch; on the label, two lines further, it
    // does.
    list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, IconPoint(*list, a));
    EXPECT_FALSE(a.IsExpanded());
    list->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, LabelPoint(*list, a));
    EXPECT_TRUE(a.IsExpanded());
    host.Take();

    // A is open by now, so index 2 is C, and the click is on a visible label. The selection
    // changes without a notice because the flag has not been set.
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, LabelPoint(*list, list->NodeByIndex(2)));
    EXPECT_EQ(list->GetSelectIndex(), 2);
    EXPECT_TRUE(host.Take().empty());
    list->SetNotifySelection(true);
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, LabelPoint(*list, list->NodeByIndex(1)));
    using P = Host::Posted;
    // For a selection the last value is the index of the newly selected node, where the state
    // notice carries the list's pointer.
    EXPECT_EQ(host.Take(), (std::vector<P>{{kSelectionNotify, 6, 1}}));
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, LabelPoint(*list, list->NodeByIndex(1)));
    EXPECT_TRUE(host.Take().empty()); // the same selection
}

TEST(ItCheckListPictures, MarksAndGreyFilling) {
    Host host;
    auto* list = new ItCheckList(&host, 6, 0, 0, 180, 280, nullptr, 0);
    ASSERT_TRUE(host.Create());
    HIMAGELIST images = list->Images();
    ASSERT_EQ(ImageList_GetImageCount(images), 5);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    EXPECT_EQ(cx, 20);
    EXPECT_EQ(cy, 16);
    HDC dc = CreateCompatibleDC(nullptr);
    // Five pictures of 20 by 16 fit side by side, so picture i starts at x = i * 20.
    HBITMAP bitmap = CreateBitmap(100, 16, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Blue is neither the black of the marks nor the grey of the filling nor white, so a pixel
    // that stays blue was left untouched.
    const COLORREF background = RGB(0, 0, 255);
    HBRUSH blue = CreateSolidBrush(background);
    FillRect(dc, RECT{0, 0, 100, 16}, blue);
    DeleteObject(blue);
    for (int i = 0; i < 5; ++i) ImageList_Draw(images, i, dc, i * 20, 0, ILD_TRANSPARENT);
    const COLORREF black = RGB(0, 0, 0);
    // The mark of a single box passes (8, 9), that of stacked boxes (7, 12).
    EXPECT_NE(GetPixel(dc, 0 * 20 + 8, 9), black);
    EXPECT_EQ(GetPixel(dc, 1 * 20 + 8, 9), black);
    EXPECT_NE(GetPixel(dc, 2 * 20 + 7, 12), black);
    EXPECT_EQ(GetPixel(dc, 3 * 20 + 7, 12), black);
    EXPECT_EQ(GetPixel(dc, 4 * 20 + 7, 12), black);
    // Pictures 3 and 4 both have the mark; the grey filling at (4, 14) is what tells them apart.
    EXPECT_EQ(GetPixel(dc, 4 * 20 + 4, 14), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_NE(GetPixel(dc, 3 * 20 + 4, 14), RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(GetPixel(dc, 0, 0), background); // white is transparent
    // The bitmap must leave the device context before it is deleted, as GDI does not delete a
    // bitmap that is still selected.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

}  // namespace tree_window_test
