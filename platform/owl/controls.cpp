/*
 * Turns method calls on control objects into window messages. The constructors only fill in the
 * creation attributes or pass on a resource id; no window is made here. List boxes and combo boxes
 * share one set of methods, which pick their message numbers from a table given at construction. A
 * tree node is just a tree pointer and an item handle, so it is cheap to copy and sends its
 * messages through the tree window, with a null handle standing for "no node". The image list
 * differs: it owns a handle and calls the image list functions directly.
 */
#include "platform/owl/controls.h"

#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// Replaces the whole style instead of adding to it, so constructors call it in their body, after
// the base class is built, and pass every extra style bit.
void SetControlAttr(TWindowAttr& attr, int id, int x, int y, int w, int h, uint32_t style) {
    attr.Style = WS_CHILD | WS_VISIBLE | style;
    attr.X = x;
    attr.Y = y;
    attr.W = w;
    attr.H = h;
    attr.Id = unsigned(id);
}

// ---- Buttons -----------------------------------------------------------------------

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox* group, TModule* module)
    : TWindow(parent, resourceId, module), group_(group) {}

TCheckBox::TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h, TGroupBox* group,
                     TModule* module)
    : TWindow(parent, title, module), group_(group) {
    // BS_AUTOCHECKBOX makes the control change its own check mark on a click, without help from
    // the parent.
    SetControlAttr(Attr, id, x, y, w, h, uint32_t(WS_TABSTOP) | BS_AUTOCHECKBOX);
}

// Every state but unchecked goes to unchecked, the indeterminate one too: 2 becomes 0, then 1,
// then 0 again.
void TCheckBox::Toggle() { SetCheck(GetCheck() == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED); }

TGroupBox::TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, text, module) {
    SetControlAttr(Attr, id, x, y, w, h, BS_GROUPBOX);
}

// ---- Lists -----------------------------------------------------------------------------

const TListMessages TListBox::kMessages = {
    LB_ADDSTRING,       LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,
    LB_GETTEXT,         LB_GETTEXTLEN,   LB_GETCURSEL,    LB_SETCURSEL,    LB_FINDSTRING,
    LB_FINDSTRINGEXACT, LB_GETITEMDATA,  LB_SETITEMDATA};

// The entries are matched to the fields of TListMessages by position alone. All are plain UINTs,
// so a swapped pair would compile and send the wrong message.
const TListMessages TComboBox::kMessages = {
    CB_ADDSTRING,       CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,
    CB_GETLBTEXT,       CB_GETLBTEXTLEN, CB_GETCURSEL,    CB_SETCURSEL,    CB_FINDSTRING,
    CB_FINDSTRINGEXACT, CB_GETITEMDATA,  CB_SETITEMDATA};

// The control's answer is passed through: the index of the new entry, or a negative error code. In
// a sorted list that index need not be the last.
int TListControl::AddString(const char* text) {
    return int(SendMessage(messages_.add, 0, reinterpret_cast<LPARAM>(text)));
}
// Puts the text at the index even in a sorted list; -1 appends it.
int TListControl::InsertString(const char* text, int index) {
    return int(SendMessage(messages_.insert, WPARAM(index), reinterpret_cast<LPARAM>(text)));
}
int TListControl::DeleteString(int index) { return int(SendMessage(messages_.remove, WPARAM(index))); }
void TListControl::ClearList() { SendMessage(messages_.reset); }
int TListControl::GetCount() const { return int(SendMessage(messages_.count)); }
// The message carries no buffer size, so the caller provides GetStringLen(index) + 1 bytes: 4 for
// "abc".
int TListControl::GetString(char* buffer, int index) const {
    return int(SendMessage(messages_.getText, WPARAM(index), reinterpret_cast<LPARAM>(buffer)));
}
int TListControl::GetStringLen(int index) const {
    return int(SendMessage(messages_.getTextLength, WPARAM(index)));
}
int TListControl::GetSelIndex() const { return int(SendMessage(messages_.getSelection)); }
int TListControl::SetSelIndex(int index) { return int(SendMessage(messages_.setSelection, WPARAM(index))); }
// The search begins after searchIndex and wraps round, so -1 covers the list from its first entry.
// An entry matches if it begins with text; FindExactString wants the whole entry.
int TListControl::FindString(const char* text, int searchIndex) const {
    return int(SendMessage(messages_.find, WPARAM(searchIndex), reinterpret_cast<LPARAM>(text)));
}
int TListControl::FindExactString(const char* text, int searchIndex) const {
    return int(SendMessage(messages_.findExact, WPARAM(searchIndex), reinterpret_cast<LPARAM>(text)));
}
// An error answer of -1 arrives here as the largest uintptr_t value.
uintptr_t TListControl::GetItemData(int index) const {
    return uintptr_t(SendMessage(messages_.getData, WPARAM(index)));
}
int TListControl::SetItemData(int index, uintptr_t data) {
    return int(SendMessage(messages_.setData, WPARAM(index), LPARAM(data)));
}

TListBox::TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TListControl(parent, module, kMessages) {
    // Without LBS_NOTIFY the parent would not be told of selection changes and double clicks.
    SetControlAttr(Attr, id, x, y, w, h, WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY);
}

TComboBox::TComboBox(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TListControl(parent, resourceId, module, kMessages), textLimit_(textLimit) {}

TComboBox::TComboBox(TWindow* parent, int id, int x, int y, int w, int h, uint32_t style, unsigned textLimit,
                     TModule* module)
    : TListControl(parent, module, kMessages), textLimit_(textLimit) {
    // The caller's style must name the kind of combo box, since only the tab stop is added here.
    SetControlAttr(Attr, id, x, y, w, h, WS_TABSTOP | style);
}

bool TComboBox::SetEditSel(int start, int end) {
    // start goes into the low 16 bits and end into the high 16, so (0, -1) selects all the text.
    // The test is > 0 because CB_ERR is -1, which a test for non-zero would take as success.
    return SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end)) > 0;
}
void TComboBox::ShowList(bool show) { SendMessage(CB_SHOWDROPDOWN, show ? 1 : 0); }
bool TComboBox::GetDroppedState() const { return SendMessage(CB_GETDROPPEDSTATE) != 0; }
TRect TComboBox::GetDroppedControlRect() const {
    TRect r(0, 0, 0, 0);
    // The cast to RECT* comes first so that the message gets the address of the RECT part of r. If
    // nothing fills it, the zero rectangle is returned.
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(static_cast<RECT*>(&r)));
    return r;
}

// ---- Image lists ----------------------------------------------------------------------------

TImageList::TImageList(const TSize& size, unsigned flags, int initial, int grow)
    : list_(ImageList_Create(size.cx, size.cy, flags, initial, grow)) {}

// The number of pictures follows from the bitmap's width: 64 pixels with cx = 16 give 4.
TImageList::TImageList(HINSTANCE module, TResId bitmap, int cx, int grow, COLORREF mask)
    : list_(ImageList_LoadBitmap(module, bitmap, cx, grow, mask)) {}

TImageList::~TImageList() {
    if (list_) ImageList_Destroy(list_);
}

// ---- Tree items and nodes -------------------------------------------------------------------

TTreeItem::TTreeItem() { mask = 0; }

TTreeItem::TTreeItem(const char* text, int image, int selectedImage) {
    SetText(text);
    // Index 0 is a valid picture; a negative one leaves the mask bit clear, so the control does
    // not read the field.
    if (image >= 0) SetImageIndex(image);
    if (selectedImage >= 0) SetSelectedImageIndex(selectedImage);
}

// pszText points into text_, so both must change together. cchTextMax counts the terminator: "abc"
// gives 4.
void TTreeItem::SetText(const char* text) {
    text_ = text ? text : "";
    pszText = text_.data();
    cchTextMax = int(text_.size()) + 1;
    mask |= TVIF_TEXT;
}

void TTreeItem::SetImageIndex(int index) {
    iImage = index;
    mask |= TVIF_IMAGE;
}

void TTreeItem::SetSelectedImageIndex(int index) {
    iSelectedImage = index;
    mask |= TVIF_SELECTEDIMAGE;
}

void TTreeItem::SetItemData(uint32_t data) {
    lParam = LPARAM(data);
    mask |= TVIF_PARAM;
}

// Climbing from a nested node reaches its top-level node, then the root, then a null node, which
// ends a loop. The control reports no parent for a top-level item, hence the replacement by
// TVI_ROOT.
TTreeNode TTreeNode::GetParent() const {
    if (!item_ || item_ == TVI_ROOT) return TTreeNode(*tree_, nullptr);
    HTREEITEM parent = tree_->NextItem(TVGN_PARENT, item_);
    return TTreeNode(*tree_, parent ? parent : TVI_ROOT);
}

TTreeNode TTreeNode::GetChild() const {
    if (!item_) return TTreeNode(*tree_, nullptr);
    // TVI_ROOT is a marker and not a real item, so the first top-level item is asked for with
    // TVGN_ROOT instead of TVGN_CHILD.
    return TTreeNode(*tree_, item_ == TVI_ROOT ? tree_->NextItem(TVGN_ROOT, nullptr)
                                               : tree_->NextItem(TVGN_CHILD, item_));
}

TTreeNode TTreeNode::GetNextSibling() const {
    // The root and a null node have no siblings. GetChild followed by this until the node is null
    // visits all children of a node.
    return TTreeNode(*tree_, item_ && item_ != TVI_ROOT ? tree_->NextItem(TVGN_NEXT, item_) : nullptr);
}

TTreeNode TTreeNode::GetPrevSibling() const {
    return TTreeNode(*tree_, item_ && item_ != TVI_ROOT ? tree_->NextItem(TVGN_PREVIOUS, item_) : nullptr);
}

TTreeNode TTreeNode::GetNextVisible() const {
    return TTreeNode(*tree_, item_ && item_ != TVI_ROOT ? tree_->NextItem(TVGN_NEXTVISIBLE, item_) : nullptr);
}

TTreeNode TTreeNode::InsertChild(const TTreeItem& item, How how) const {
    if (!item_) return TTreeNode(*tree_, nullptr);
    TVINSERTSTRUCT ins;
    ins.hParent = item_;
    ins.hInsertAfter = how == First ? TVI_FIRST : TVI_LAST;
    // Copies only the TVITEM part. Its pszText still points into the caller's item, which outlives
    // the call.
    ins.item = item;
    return TTreeNode(*tree_, reinterpret_cast<HTREEITEM>(
                                 tree_->SendMessage(TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&ins))));
}

bool TTreeNode::Delete() {
    if (!item_) return false;
    bool done = tree_->SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(item_)) != 0;
    // The deleted item's handle is dropped, but other copies of this node keep it and must not be
    // used. Deleting the root empties the tree, and TVI_ROOT stays usable.
    if (done && item_ != TVI_ROOT) item_ = nullptr;
    return done;
}

bool TTreeNode::ExpandItem(UINT flag) const {
    return item_ && tree_->SendMessage(TVM_EXPAND, flag, reinterpret_cast<LPARAM>(item_)) != 0;
}

// A null handle is let through on purpose of the message: with TVGN_CARET it clears the selection,
// and the root does the same because it cannot be selected itself.
bool TTreeNode::SelectItem(UINT flag) const {
    return tree_->SendMessage(TVM_SELECTITEM, flag,
                              reinterpret_cast<LPARAM>(item_ == TVI_ROOT ? nullptr : item_)) != 0;
}

// The item's mask decides what is read, so set it first: a default TTreeItem has mask 0 and asks
// for nothing.
bool TTreeNode::GetItem(TTreeItem& item) const {
    item.hItem = item_;
    return item_ &&
           tree_->SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(static_cast<TVITEM*>(&item))) != 0;
}

bool TTreeNode::SetItem(const TTreeItem& item) const {
    // A copy is needed because item is const and its hItem may name another node; this node's
    // handle replaces it.
    TVITEM v = item;
    v.hItem = item_;
    return item_ && tree_->SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&v)) != 0;
}

bool TTreeNode::SetImageIndex(int index) const {
    TVITEM v;
    // Both pictures are set, so the node looks the same whether or not it is selected.
    v.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    v.hItem = item_;
    v.iImage = v.iSelectedImage = index;
    return item_ && tree_->SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&v)) != 0;
}

uint32_t TTreeNode::GetItemData() const {
    TVITEM v;
    v.mask = TVIF_PARAM;
    v.hItem = item_;
    // A null node or a failed read gives 0, the same as stored data of 0.
    if (!item_ || !tree_->SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&v))) return 0;
    return uint32_t(v.lParam);
}

bool TTreeNode::SetItemData(uint32_t data) const {
    TVITEM v;
    v.mask = TVIF_PARAM;
    v.hItem = item_;
    v.lParam = LPARAM(data);
    return item_ && tree_->SendMessage(TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&v)) != 0;
}

std::string TTreeNode::GetText() const {
    char buffer[260] = {};
    TVITEM v;
    v.mask = TVIF_TEXT;
    v.hItem = item_;
    v.pszText = buffer;
    // The limit includes the terminator, so at most 259 characters are returned and longer text is
    // cut.
    v.cchTextMax = int(sizeof buffer);
    if (!item_ || !tree_->SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&v))) return {};
    return buffer;
}

bool TTreeNode::IsExpanded() const {
    TVITEM v;
    v.mask = TVIF_STATE;
    v.hItem = item_;
    // The state holds other flags as well, so only the expanded bit is tested.
    return item_ && tree_->SendMessage(TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&v)) &&
           (v.state & TVIS_EXPANDED);
}

// ---- Tree windows ------------------------------------------------------------------------

TTreeWindow::TTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, uint32_t style, TModule* module)
    : TWindow(parent, static_cast<const char*>(nullptr), module) {
    SetControlAttr(Attr, id, x, y, w, h, WS_TABSTOP | WS_BORDER | style);
}

TTreeWindow::TTreeWindow(TWindow* parent, int resourceId, TModule* module)
    : TWindow(parent, resourceId, module) {}

// The caller sets info.pt before the call. A point that hits no item gives a null node.
TTreeNode TTreeWindow::HitTest(TVHITTESTINFO& info) {
    return TTreeNode(
        *this, reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))));
}

// Returns the list used before, or null. The tree does not take ownership, so the caller keeps the
// new list alive while the tree uses it.
HIMAGELIST TTreeWindow::SetImageList(UINT kind, HIMAGELIST list) {
    return reinterpret_cast<HIMAGELIST>(SendMessage(TVM_SETIMAGELIST, kind, reinterpret_cast<LPARAM>(list)));
}

// ---- Tabs and tooltips -----------------------------------------------------------------

TTabControl::TTabControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module)
    : TWindow(parent, nullptr, module) {
    SetControlAttr(Attr, id, x, y, w, h, WS_TABSTOP);
}

int TTabControl::Add(const char* text) {
    TCITEM item;
    item.mask = TCIF_TEXT;
    // pszText is not const, so the text goes through a local copy that lives until the message
    // returns. Null becomes an empty label.
    std::string copy = text ? text : "";
    item.pszText = copy.data();
    // The current count is the index after the last tab: with 3 tabs the new one gets index 3.
    return int(SendMessage(TCM_INSERTITEM, WPARAM(GetCount()), LPARAM(&item)));
}

bool TTabControl::GetItemText(int index, char* buffer, int size) const {
    if (!buffer || size <= 0) return false;
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = size;
    // Cleared beforehand so that the caller has an empty string if there is no such tab.
    buffer[0] = 0;
    return SendMessage(TCM_GETITEM, WPARAM(index), LPARAM(&item)) != 0;
}

TTooltip::TTooltip(TWindow* parent, bool alwaysTip, TModule* module) : TWindow(parent, nullptr, module) {
    // SetControlAttr is not used because it would force WS_CHILD and WS_VISIBLE, while a tooltip
    // is a popup that starts hidden.
    Attr.Style = WS_POPUP | (alwaysTip ? TTS_ALWAYSTIP : 0u);
}

void TTooltipText::CopyText(const char* text) {
    // The "%s" format keeps percent signs in the text literal, and snprintf cuts the text to fit
    // and terminates it. lpszText then points at the record's own buffer, so the caller's text
    // need not outlive the call.
    std::snprintf(szText, sizeof szText, "%s", text ? text : "");
    lpszText = szText;
}

} // namespace plat
