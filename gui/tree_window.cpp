/*
 * Gives tree nodes pre-order numbers by walking the tree, and keeps a check list in step with a
 * caller's flat array. LoadTreeWindow makes the nodes, records the links between items and nodes
 * both ways, then works out groups and their states. A click on a picture, or Space on a leaf,
 * goes through CheckNode, which changes the node and what is below it, recomputes the groups
 * above, refreshes the check-all box and posts a message to the parent. The state lives in the
 * item flags; each change sets the pictures to match.
 */
#include "gui/tree_window.h"

#include <cstring>
#include <string>

#include "system/module01.h"

using namespace plat;

// ---- ItTreeWindow ------------------------------------------------------------------------

TResponseTableEntry<GENERIC> ItTreeWindow::__entries[] = {
    {WM_RBUTTONDOWN, 0, &OwlMouse<&ItTreeWindow::EvRButtonDown>},
    {WM_KEYDOWN, 0, &OwlWParamLParam<&ItTreeWindow::EvKeyDown>},
    {WM_CHAR, 0, &OwlWParamLParam<&ItTreeWindow::EvChar>},
    {0, 0, nullptr},
};

ItTreeWindow::ItTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, uint32_t style,
                           TModule* module)
    : TTreeWindow(parent, id, x, y, w, h,
                  style ? style : TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                  module),
      lastNode_(*this, TVI_ROOT) {}

ItTreeWindow::ItTreeWindow(TWindow* parent, int resourceId, TModule* module)
    : TTreeWindow(parent, resourceId, module), lastNode_(*this, TVI_ROOT) {}

// This class's table is searched first; the base class is asked only when no entry here matches.
bool ItTreeWindow::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || TTreeWindow::Find(info, equal);
}

TTreeNode ItTreeWindow::NextInPreOrder(const TTreeNode& node) {
    TTreeNode child = node.GetChild();
    if (!child.IsNull()) return child;
    // With no child, climbs until an ancestor has a next sibling. In A(B, C), D the step after C
    // finds no sibling, climbs to A and returns D.
    for (TTreeNode at = node; !at.IsNull() && !at.IsRoot(); at = at.GetParent()) {
        TTreeNode next = at.GetNextSibling();
        if (!next.IsNull()) return next;
    }
    return TTreeNode(*this, nullptr);
}

TTreeNode ItTreeWindow::NodeByIndex(int index) {
    TTreeNode root = GetRoot();
    if (index < 0) return root;
    TTreeNode last = root;
    // Counts down while walking from the first node, so the cost grows with the index. In A(B), C
    // index 2 reaches C at zero, while index 7 runs off the end and yields C from last.
    for (TTreeNode node = root.GetChild(); !node.IsNull(); node = NextInPreOrder(node)) {
        if (index-- == 0) return node;
        last = node;
    }
    return last;
}

// A null node matches nothing, so the walk runs to the end and the result is the node count.
int ItTreeWindow::IndexNode(const TTreeNode& node) {
    int index = 0;
    for (TTreeNode at = GetRoot().GetChild(); !at.IsNull(); at = NextInPreOrder(at), ++index)
        if (!node.IsNull() && at == node) return index;
    return index;
}

int ItTreeWindow::NodeCount() { return GetCount(); }

int ItTreeWindow::GetSelectIndex() { return IndexNode(GetSelection()); }

bool ItTreeWindow::Exists(int index) { return index >= 0 && index < NodeCount(); }

// Out-of-range indexes are not rejected here: NodeByIndex turns one past the end into the last
// node and a negative one into the root.
void ItTreeWindow::SelectNode(int index) { NodeByIndex(index).SelectItem(TVGN_CARET); }

void ItTreeWindow::ExpandNode(int index) { NodeByIndex(index).ExpandItem(TVE_EXPAND); }

bool ItTreeWindow::IsExpanded(int index) {
    if (!Exists(index)) return false;
    TTreeNode node = NodeByIndex(index);
    // A node without children counts as expanded, so only a collapsed branch or a bad index gives
    // false.
    return !node.HasChildren() || node.IsExpanded();
}

bool ItTreeWindow::IsNodeVisible(int index) {
    for (int i = 0; i < index; ++i)
        if (!IsExpanded(i)) return false;
    return true;
}

bool ItTreeWindow::IsLeaf(int index) { return !Exists(index) || !NodeByIndex(index).HasChildren(); }

int ItTreeWindow::GetNodeLevel(int index) { return Exists(index) ? GetNodeLevel(NodeByIndex(index)) : 0; }

int ItTreeWindow::GetNodeLevel(const TTreeNode& node) {
    if (node.IsNull() || node.IsRoot()) return 0;
    // Counts the ancestors below the root: a grandchild of a top-level node starts at 1 and passes
    // two parents, giving 3.
    int level = 1;
    for (TTreeNode p = node.GetParent(); !p.IsNull() && !p.IsRoot(); p = p.GetParent()) ++level;
    return level;
}

TTreeNode ItTreeWindow::AddNode(const TTreeItem& item, int level) {
    TTreeNode root = GetRoot();
    TTreeNode inserted(*this, nullptr);
    // The first node goes under the root whatever its level, and that level becomes the reference
    // for the next call.
    if (root.GetChild().IsNull()) {
        SetStyle(GetStyle() & ~TVS_LINESATROOT);
        inserted = root.AddChild(item);
    } else {
        // Top-level nodes show expand buttons only with lines at the root, so the style returns
        // once a node of another level arrives; a flat list stays without it.
        if (level != 1 && !(GetStyle() & TVS_LINESATROOT)) SetStyle(GetStyle() | TVS_LINESATROOT);
        if (level == lastLevel_) {
            inserted = lastNode_.GetParent().AddChild(item);
        } else if (level > lastLevel_) {
            inserted = lastNode_.AddChild(item);
        } else {
            // Climbs to the nearest ancestor no deeper than the wanted level and adds beside it.
            // After a node of level 3, level 1 passes the ancestor at 2 and stops at the one at 1.
            for (TTreeNode a = lastNode_.GetParent(); !a.IsNull() && !a.IsRoot(); a = a.GetParent())
                if (GetNodeLevel(a) <= level) {
                    inserted = a.GetParent().AddChild(item);
                    break;
                }
        }
    }
    // A failed insertion leaves the last node and level as they were, so the next call still
    // continues from a real node.
    if (!inserted.IsNull()) {
        lastNode_ = inserted;
        lastLevel_ = level;
    }
    return inserted;
}

void ItTreeWindow::SetNodeData(uint32_t data, int index, bool) {
    if (Exists(index)) NodeByIndex(index).SetItemData(data);
}

// The 0 for a bad index looks the same as a stored 0; check the index first where that matters.
uint32_t ItTreeWindow::GetNodeData(int index) { return Exists(index) ? NodeByIndex(index).GetItemData() : 0; }

void ItTreeWindow::ForEach(NodeFunction function, void* user) {
    int index = 0;
    // The next node is looked up from this one after the callback returns, so the callback must
    // not delete the node it is given.
    for (TTreeNode node = GetRoot().GetChild(); !node.IsNull(); node = NextInPreOrder(node))
        function(node, index++, user);
}

TTreeNode ItTreeWindow::FirstThat(NodePredicate predicate, void* user) {
    int index = 0;
    for (TTreeNode node = GetRoot().GetChild(); !node.IsNull(); node = NextInPreOrder(node))
        if (predicate(node, index++, user)) return node;
    return TTreeNode(*this, nullptr);
}

TTreeNode ItTreeWindow::ItemFromMousePos() {
    TVHITTESTINFO info;
    TPoint cursor;
    // Uses where the cursor is now, which may differ from where it was when the current message
    // was created.
    GetCursorPos(&cursor);
    ScreenToClient(cursor);
    info.pt = cursor;
    return HitTest(info);
}

void ItTreeWindow::EvRButtonDown(unsigned, TPoint& point) {
    TVHITTESTINFO info;
    info.pt = point;
    TTreeNode node = HitTest(info);
    if (!node.IsNull()) node.SelectItem(TVGN_CARET);
    // Runs after the selection has moved, so that work queued by the change is done before the
    // control handles the click itself.
    PumpWaitingMessages();
    if (TApplication* app = GetApplication()) app->IdleAction(0);
    DefaultProcessing();
}

void ItTreeWindow::EvKeyDown(unsigned key, long) {
    if (key != VK_SPACE) {
        DefaultProcessing();
        return;
    }
    TTreeNode selected = GetSelection();
    if (!selected.IsNull()) selected.ExpandItem(TVE_TOGGLE);
}

void ItTreeWindow::EvChar(unsigned key, long) {
    if (key != VK_SPACE) DefaultProcessing(); // Space is swallowed: no beep
}

// ---- ItCheckListItem ---------------------------------------------------------------------

ItCheckListItem::ItCheckListItem(const char* t, int l, uint8_t state) : level(l), flags(state & kStateMask) {
    // The text pointer is already null from its initialiser, so SetText has nothing to free. The
    // mask on the state keeps callers from setting the group bit, which LoadTreeWindow derives
    // from the tree.
    SetText(t);
}

ItCheckListItem::~ItCheckListItem() { delete[] text; }

ItCheckListItem::ItCheckListItem(ItCheckListItem&& other) noexcept
    : text(other.text), level(other.level), memberCount(other.memberCount),
      checkedMembers(other.checkedMembers), flags(other.flags) {
    // Leaves one owner of the text; otherwise both destructors would free it.
    other.text = nullptr;
}

ItCheckListItem& ItCheckListItem::operator=(ItCheckListItem&& other) noexcept {
    // Without this test a move onto itself would free the text and then lose the pointer.
    if (this != &other) {
        delete[] text;
        text = other.text;
        other.text = nullptr;
        level = other.level;
        memberCount = other.memberCount;
        checkedMembers = other.checkedMembers;
        flags = other.flags;
    }
    return *this;
}

void ItCheckListItem::SetText(const char* t) {
    // The copy is made before the old text is freed, so the argument may point into this item's
    // own text.
    char* copy = nullptr;
    if (t) {
        copy = new char[std::strlen(t) + 1];
        std::strcpy(copy, t);
    }
    delete[] text;
    text = copy;
}

void ItCheckListItem::GetText(char* buffer, int size) const {
    if (!buffer || size <= 0) return;
    // Text that is too long is cut: five characters into a buffer of size 4 copy three and the
    // terminator. Null text gives an empty string.
    std::size_t n = text ? std::min(std::strlen(text), std::size_t(size - 1)) : 0;
    if (n) std::memcpy(buffer, text, n);
    buffer[n] = 0;
}

// ---- ItCheckList ---------------------------------------------------------------------------

TResponseTableEntry<GENERIC> ItCheckList::__entries[] = {
    {WM_LBUTTONDOWN, 0, &OwlMouse<&ItCheckList::EvLButtonDown>},
    {WM_LBUTTONUP, 0, &OwlMouse<&ItCheckList::EvLButtonUp>},
    {WM_LBUTTONDBLCLK, 0, &OwlMouse<&ItCheckList::EvLButtonDblClk>},
    {WM_KEYDOWN, 0, &OwlWParamLParam<&ItCheckList::EvKeyDown>},
    {WM_CHAR, 0, &OwlWParamLParam<&ItCheckList::EvChar>},
    {0, 0, nullptr},
};

namespace {
// Longest text shown by a node; the item itself keeps its full text.
constexpr int kMaxItemText = 256;
}

// A null array forces the count to 0, so the loops over the items never touch it. The check-all
// box is made as a child of the same parent, beside the tree, not inside it.
ItCheckList::ItCheckList(TWindow* parent, int resourceId, ItCheckListItem* items, int count, int checkAllId,
                         TModule* module)
    : ItTreeWindow(parent, resourceId, module), items_(items), count_(items ? std::max(count, 0) : 0),
      checkAll_(checkAllId ? new TCheckBox(parent, checkAllId, nullptr, module) : nullptr),
      images_(new TImageList(Z5View01Instance(), IDB_CHECK_LIST, 20, 1, RGB(255, 255, 255))) {}

ItCheckList::ItCheckList(TWindow* parent, int id, int x, int y, int w, int h, ItCheckListItem* items,
                         int count, int checkAllId, TModule* module)
    : ItTreeWindow(parent, id, x, y, w, h, 0, module), items_(items), count_(items ? std::max(count, 0) : 0),
      checkAll_(checkAllId ? new TCheckBox(parent, checkAllId, nullptr, module) : nullptr),
      images_(new TImageList(Z5View01Instance(), IDB_CHECK_LIST, 20, 1, RGB(255, 255, 255))) {}

ItCheckList::~ItCheckList() {
    // The tree stops showing the pictures before they go.
    if (HWindow) SetImageList(TVSIL_NORMAL, nullptr);
    delete images_;
}

bool ItCheckList::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || ItTreeWindow::Find(info, equal);
}

void ItCheckList::SetupWindow() {
    ItTreeWindow::SetupWindow();
    SetImageList(TVSIL_NORMAL, *images_);
    LoadTreeWindow();
    // Added to the current style, so the choice about lines at the root that AddNode made during
    // the load is kept.
    SetStyle(GetStyle() | TVS_HASBUTTONS | TVS_HASLINES);
}

// Drops all nodes and builds new ones at once, so the window must exist. The previous array is not
// freed.
void ItCheckList::SetItemsArray(ItCheckListItem* items, int count) {
    items_ = items;
    count_ = items ? std::max(count, 0) : 0;
    GetRoot().Delete();
    LoadTreeWindow();
}

// For levels 1, 2, 3, 2, 1 and item 0, f gets items 1 and 3: item 2 is too deep to be a direct
// member, and item 4 ends the group.
template <class F>
void ItCheckList::ForMembers(int item, F f) const {
    // Items without a node (levels that continue no tree) are passed over.
    int level = items_[item].level;
    for (int j = item + 1; j < count_; ++j) {
        // Tested before the level, so that a skipped item with a low level cannot end the group
        // early.
        if (size_t(j) >= itemNodes_.size() || !itemNodes_[size_t(j)]) continue;
        if (items_[j].level <= level) break;
        if (items_[j].level == level + 1) f(j);
    }
}

// Gives -1 for a null node too, since only real nodes are entered in the map.
int ItCheckList::ItemOfNode(const TTreeNode& node) const {
    auto it = nodeItems_.find(node);
    return it == nodeItems_.end() ? -1 : it->second;
}

TTreeNode ItCheckList::NodeOfItem(int item) {
    return TTreeNode(*this, item >= 0 && item < int(itemNodes_.size()) ? itemNodes_[size_t(item)] : nullptr);
}

void ItCheckList::SetImage(int item, int image) {
    TTreeNode node = NodeOfItem(item);
    if (!node.IsNull()) node.SetImageIndex(image);
}

// Works in three passes: make the nodes, mark the groups and count their members, then set
// pictures and group states. Each pass relies on the one before being complete for the whole
// array.
void ItCheckList::LoadTreeWindow() {
    itemNodes_.assign(size_t(count_), nullptr);
    nodeItems_.clear();
    // The last node may belong to a tree that has been deleted, so adding starts again from the
    // root.
    lastNode_ = GetRoot();
    lastLevel_ = 0;
    // Items whose level does not continue a pre-order tree (the first must be
    // 1, none deeper than one below the previous node, none below 1) get no node.
    int previous = 0;
    for (int i = 0; i < count_; ++i) {
        ItCheckListItem& item = items_[i];
        // The previous level moves only when a node is made. Levels 1, 3, 2 skip the 3, and the 2
        // still becomes a child of the 1.
        if (item.level < 1 || item.level > previous + 1) continue;
        char text[kMaxItemText + 1];
        item.GetText(text, sizeof text);
        TTreeNode node = AddNode(TTreeItem(text), item.level);
        if (node.IsNull()) continue;
        itemNodes_[size_t(i)] = node;
        nodeItems_[node] = i;
        previous = item.level;
    }
    for (int i = 0; i < count_; ++i) {
        ItCheckListItem& item = items_[i];
        TTreeNode node = NodeOfItem(i);
        if (node.IsNull()) continue;
        if (!node.HasChildren()) {
            // Clears a group mark left from an earlier load in which this item had members.
            item.flags &= ~ItCheckListItem::kGroup;
            continue;
        }
        // A state the caller gave a group is dropped; the next pass computes it from the members.
        item.flags = uint8_t((item.flags | ItCheckListItem::kGroup) & ~ItCheckListItem::kStateMask);
        int members = 0;
        ForMembers(i, [&](int) { ++members; });
        item.memberCount = members;
        item.checkedMembers = 0;
    }
    for (int i = 0; i < count_; ++i) {
        TTreeNode node = NodeOfItem(i);
        if (node.IsNull()) continue;
        if (!items_[i].IsGroup()) node.SetImageIndex(items_[i].State() ? kClChecked : kClUnchecked);
        // Groups may pass through interim states here; they are settled once their last descendant
        // has been handled.
        CheckParents(node);
    }
    CheckSupportButton();
}

// Goes from the nearest group upward, because each group's state is an input to the one above it.
void ItCheckList::CheckParents(const TTreeNode& node) {
    for (TTreeNode parent = node.GetParent(); !parent.IsNull() && !parent.IsRoot();
         parent = parent.GetParent()) {
        int p = ItemOfNode(parent);
        if (p < 0) return;
        ItCheckListItem& group = items_[p];
        int checked = 0;
        ForMembers(p, [&](int j) { checked += items_[j].State() == ItCheckListItem::kChecked; });
        // With three members, none checked gives unchecked, one gives partly and three give
        // checked. The member count must already be set by LoadTreeWindow.
        int state = checked == 0                   ? ItCheckListItem::kUnchecked
                    : checked == group.memberCount ? ItCheckListItem::kChecked
                                                   : ItCheckListItem::kPartly;
        group.flags = uint8_t((group.flags & ~ItCheckListItem::kStateMask) | state);
        group.checkedMembers = checked;
        parent.SetImageIndex(state == ItCheckListItem::kUnchecked ? kClGroupUnchecked
                             : state == ItCheckListItem::kChecked ? kClGroupChecked
                                                                  : kClGroupPartly);
    }
}

// Sets the item and everything below it, recursing through the direct members of each group. It
// does not touch the groups above; CheckNode follows it with CheckParents.
void ItCheckList::CheckChildren(const TTreeNode& node, int item, bool check) {
    if (item < 0 || item >= count_) return;
    ItCheckListItem& entry = items_[item];
    entry.flags = uint8_t((entry.flags & ~ItCheckListItem::kStateMask) | (check ? 1 : 0));
    bool group = entry.IsGroup();
    if (!node.IsNull())
        node.SetImageIndex(group ? (check ? kClGroupChecked : kClGroupUnchecked)
                                 : (check ? kClChecked : kClUnchecked));
    if (!group) return;
    // All members are about to get the same state, so the count needs no recount.
    entry.checkedMembers = check ? entry.memberCount : 0;
    ForMembers(item, [&](int j) { CheckChildren(NodeOfItem(j), j, check); });
}

bool ItCheckList::CheckNode(const TTreeNode& node) {
    int item = ItemOfNode(node);
    if (item < 0) return false;
    ItCheckListItem& entry = items_[item];
    // A partly checked group is not unchecked, so toggling it clears all its members; the next
    // toggle checks them all.
    bool check = entry.State() == ItCheckListItem::kUnchecked;
    bool leaf = !entry.IsGroup();
    if (leaf) {
        entry.flags = uint8_t((entry.flags & ~ItCheckListItem::kStateMask) | (check ? 1 : 0));
        node.SetImageIndex(check ? kClChecked : kClUnchecked);
    } else {
        CheckChildren(node, item, check);
    }
    CheckParents(node);
    CheckSupportButton();
    // Comes last, so the parent is told only after the items, groups and check-all box agree.
    ParentChangeStateNotify();
    return leaf;
}

void ItCheckList::CheckSupportButton() {
    if (!checkAll_) return;
    // The tree may be set up before the box has its window, and the state can only be set on a
    // real one.
    if (!checkAll_->HWindow) checkAll_->Create();
    int leaves = 0, checked = 0;
    for (int i = 0; i < count_; ++i)
        if (!items_[i].IsGroup()) {
            ++leaves;
            checked += items_[i].State() != ItCheckListItem::kUnchecked;
        }
    // Two checked leaves of five give the third state. With no leaves 0 equals 0, so the box shows
    // checked.
    checkAll_->SetCheck(checked == leaves ? BST_CHECKED : checked ? BST_INDETERMINATE : BST_UNCHECKED);
}

void ItCheckList::CheckNotifycation() {
    if (!checkAll_) return;
    // The third state of the box counts as not checked, so it clears the whole list.
    bool check = checkAll_->GetCheck() == BST_CHECKED;
    for (int i = 0; i < count_; ++i) {
        ItCheckListItem& entry = items_[i];
        bool group = entry.IsGroup();
        SetImage(i,
                 group ? (check ? kClGroupChecked : kClGroupUnchecked) : (check ? kClChecked : kClUnchecked));
        entry.flags = uint8_t((entry.flags & ~ItCheckListItem::kStateMask) | (check ? 1 : 0));
    }
    // Replaces a third state with a plain one, matching what was just applied.
    checkAll_->SetCheck(check ? BST_CHECKED : BST_UNCHECKED);
    ParentChangeStateNotify();
}

void ItCheckList::ParentChangeStateNotify() {
    static const UINT message = RegisterWindowMessage("CLChangeStateNotify");
    // Posted, not sent: the parent handles it later, so the list must still exist then, and the
    // parent reads the state of that moment.
    if (Parent && Parent->HWindow)
        PostMessage(Parent->HWindow, message, WPARAM(GetId()), reinterpret_cast<LPARAM>(this));
}

void ItCheckList::CheckSelectionNotify(int previous) {
    static const UINT message = RegisterWindowMessage("CLChangeSelectionNotify");
    // Must precede the comparison: with notification off, callers pass 0 without having looked up
    // the selection.
    if (!notifySelection_) return;
    int now = GetSelectIndex();
    if (now != previous && Parent && Parent->HWindow)
        PostMessage(Parent->HWindow, message, WPARAM(GetId()), LPARAM(now));
}

bool ItCheckList::OnIcon(const TPoint& point, TTreeNode* node) {
    TVHITTESTINFO info;
    info.pt = point;
    TTreeNode hit = HitTest(info);
    // The node is handed back for a hit anywhere on it, even when the result is false.
    if (node) *node = hit;
    return !hit.IsNull() && (info.flags & TVHT_ONITEMICON);
}

void ItCheckList::EvLButtonDown(unsigned, TPoint& point) {
    int previous = notifySelection_ ? GetSelectIndex() : 0;
    TTreeNode node(*this, nullptr);
    // A click on the picture selects and toggles here and bypasses the control's own handling;
    // other clicks go to the control.
    if (OnIcon(point, &node)) {
        node.SelectItem(TVGN_CARET);
        CheckNode(node);
    } else {
        DefaultProcessing();
    }
    CheckSelectionNotify(previous);
}

void ItCheckList::EvLButtonUp(unsigned, TPoint& point) {
    int previous = notifySelection_ ? GetSelectIndex() : 0;
    if (!OnIcon(point)) DefaultProcessing();
    CheckSelectionNotify(previous);
}

void ItCheckList::EvLButtonDblClk(unsigned, TPoint& point) {
    int previous = notifySelection_ ? GetSelectIndex() : 0;
    // The second press of a double click arrives here and not in EvLButtonDown, so a double click
    // on the picture toggles only once.
    if (!OnIcon(point)) DefaultProcessing(); // on the icon: no expanding
    CheckSelectionNotify(previous);
}

void ItCheckList::EvKeyDown(unsigned key, long flags) {
    int previous = notifySelection_ ? GetSelectIndex() : 0;
    TTreeNode selected = GetSelection();
    int item = ItemOfNode(selected);
    // Space toggles a leaf. On a group, or with nothing selected, the base handler takes it and
    // expands or collapses the group.
    if (key == VK_SPACE && item >= 0 && !items_[item].IsGroup())
        CheckNode(selected);
    else
        ItTreeWindow::EvKeyDown(key, flags);
    CheckSelectionNotify(previous);
}

void ItCheckList::EvChar(unsigned key, long flags) {
    int previous = notifySelection_ ? GetSelectIndex() : 0;
    // Typed characters can move the selection through the control's search by text, hence the
    // check afterwards.
    if (key != VK_SPACE) ItTreeWindow::EvChar(key, flags);
    CheckSelectionNotify(previous);
}
