#pragma once
// The tree window addressed by plain node indexes, and the check list over a
// caller's array of items.
//
// Nodes are numbered in pre-order (a node, then its children in order, then
// its next sibling), collapsed branches included; a tree is built from a flat
// list of texts with levels (1 for the top level). The check list shows a
// check box picture before every node: checking a group checks or unchecks
// all its members, a group shows checked, unchecked or partly checked from its
// members, an optional check box beside the tree checks or unchecks
// everything, and the parent window is told of every change by the registered
// messages "CLChangeStateNotify" (wParam the control's id, lParam the check
// list) and, when asked for, "CLChangeSelectionNotify" (lParam the new
// selected index).
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/owl/controls.h"

class ItTreeWindow : public plat::TTreeWindow {
public:
    // Style 0 becomes buttons, lines, lines at root and the selection always shown.
    ItTreeWindow(plat::TWindow* parent, int id, int x, int y, int w, int h, uint32_t style = 0,
                 plat::TModule* module = nullptr);
    ItTreeWindow(plat::TWindow* parent, int resourceId, plat::TModule* module = nullptr);

    // The node of that index; the root for a negative index, the last node
    // for an index at or beyond the count (the root for an empty tree).
    plat::TTreeNode NodeByIndex(int index);
    // The index of a node; the number of nodes when it is not in the tree.
    int IndexNode(const plat::TTreeNode& node);
    // The selected node's index; the number of nodes when none is selected.
    int GetSelectIndex();
    int NodeCount();
    void SelectNode(int index);
    void ExpandNode(int index);
    bool IsExpanded(int index);
    bool IsNodeVisible(int index);
    bool IsLeaf(int index);
    int GetNodeLevel(int index);
    int GetNodeLevel(const plat::TTreeNode& node);
    // Appends a node after the last one added: a level one deeper makes it the
    // last node's child, an equal level its sibling, a smaller level the next
    // sibling of the last node's ancestor of that level. Returns the node, or
    // a null node when nothing was inserted (no ancestor of that level).
    plat::TTreeNode AddNode(const plat::TTreeItem& item, int level);
    void SetNodeData(uint32_t data, int index, bool sendNow = true);
    uint32_t GetNodeData(int index);
    using NodeFunction = void (*)(plat::TTreeNode& node, int index, void* user);
    using NodePredicate = bool (*)(plat::TTreeNode& node, int index, void* user);
    void ForEach(NodeFunction function, void* user);
    plat::TTreeNode FirstThat(NodePredicate predicate, void* user);
    // The node under the mouse cursor.
    plat::TTreeNode ItemFromMousePos();

    void EvRButtonDown(unsigned keys, plat::TPoint& point);
    void EvKeyDown(unsigned key, long flags);
    void EvChar(unsigned key, long flags);
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

protected:
    // The node after `node` in pre-order (null after the last).
    plat::TTreeNode NextInPreOrder(const plat::TTreeNode& node);
    bool Exists(int index);

    plat::TTreeNode lastNode_;
    int lastLevel_ = 0;
};

// One entry of a check list's array; the array is shared with the caller, so
// the fields are packed with no gaps.
#pragma pack(push, 1)
class ItCheckListItem {
public:
    enum : uint8_t { kStateMask = 0x3, kGroup = 0x4 };
    enum : uint8_t { kUnchecked = 0, kChecked = 1, kPartly = 2 };

    ItCheckListItem() = default;
    ItCheckListItem(const char* text, int level, uint8_t state = kUnchecked);
    ~ItCheckListItem();
    ItCheckListItem(ItCheckListItem&& other) noexcept;
    ItCheckListItem& operator=(ItCheckListItem&& other) noexcept;
    ItCheckListItem(const ItCheckListItem&) = delete;
    ItCheckListItem& operator=(const ItCheckListItem&) = delete;

    void SetText(const char* text);
    // Copies at most size - 1 characters and the terminator.
    void GetText(char* buffer, int size) const;
    const char* Text() const { return text; }
    int State() const { return flags & kStateMask; }
    bool IsGroup() const { return flags & kGroup; }

    char* text = nullptr;
    int32_t level = 1;
    int32_t memberCount = 0;
    int32_t checkedMembers = 0;
    uint8_t flags = 0;
};
#pragma pack(pop)

// Pictures of the check list (bitmap 23450): an empty box, a checked box, two
// stacked empty boxes, two stacked checked boxes, two stacked boxes filled
// grey with a check mark.
enum : int {
    kClUnchecked = 0,
    kClChecked = 1,
    kClGroupUnchecked = 2,
    kClGroupChecked = 3,
    kClGroupPartly = 4
};
inline constexpr unsigned IDB_CHECK_LIST = 23450;

class ItCheckList : public ItTreeWindow {
public:
    // Over the dialog's tree control; checkAllId names the parent's check-all
    // box (0: none). The array stays the caller's.
    ItCheckList(plat::TWindow* parent, int resourceId, ItCheckListItem* items, int count, int checkAllId = 0,
                plat::TModule* module = nullptr);
    // A new tree window.
    ItCheckList(plat::TWindow* parent, int id, int x, int y, int w, int h, ItCheckListItem* items, int count,
                int checkAllId = 0, plat::TModule* module = nullptr);
    ~ItCheckList() override;

    void SetupWindow() override;
    void SetItemsArray(ItCheckListItem* items, int count);
    void LoadTreeWindow();
    // Toggles a node; true for a leaf, false for a group.
    bool CheckNode(const plat::TTreeNode& node);
    void CheckChildren(const plat::TTreeNode& node, int itemIndex, bool check);
    void CheckParents(const plat::TTreeNode& node);
    void CheckSupportButton();
    // Applies the check-all box to every node (the owner calls it when the box is clicked).
    void CheckNotifycation();
    void ParentChangeStateNotify();
    void CheckSelectionNotify(int previous);
    void SetNotifySelection(bool on) { notifySelection_ = on; }
    bool NotifySelection() const { return notifySelection_; }
    plat::TCheckBox* CheckAllBox() const { return checkAll_; }
    plat::HIMAGELIST Images() const { return images_ ? plat::HIMAGELIST(*images_) : nullptr; }
    // The item of a node (-1 for none) and the node of an item (null for none).
    int ItemOfNode(const plat::TTreeNode& node) const;
    plat::TTreeNode NodeOfItem(int item);

    void EvLButtonDown(unsigned keys, plat::TPoint& point);
    void EvLButtonUp(unsigned keys, plat::TPoint& point);
    void EvLButtonDblClk(unsigned keys, plat::TPoint& point);
    void EvKeyDown(unsigned key, long flags);
    void EvChar(unsigned key, long flags);
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    // Direct members of a group item: following items one level deeper, up to
    // the first whose level is not above the group's.
    template <class F>
    void ForMembers(int item, F f) const;
    bool OnIcon(const plat::TPoint& point, plat::TTreeNode* node = nullptr);
    void SetImage(int item, int image);

    ItCheckListItem* items_;
    int count_;
    plat::TCheckBox* checkAll_ = nullptr;
    plat::TImageList* images_;
    bool notifySelection_ = false;
    std::vector<plat::HTREEITEM> itemNodes_;
    std::unordered_map<plat::HTREEITEM, int> nodeItems_;
};
