#pragma once
// Control objects of the window class library over the window system's list
// and tree controls: check boxes, list boxes, combo boxes, image lists and the
// tree window with its nodes. Each is an alias of a dialog's control (by id)
// or a new window of the control's class.
#include <cstdint>
#include <string>

#include "platform/owl/window.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/tabs.h"

namespace plat {

class TGroupBox;

// Sets the window attributes of a new child control.
void SetControlAttr(TWindowAttr& attr, int id, int x, int y, int w, int h, uint32_t style);

class TCheckBox : public TWindow {
public:
    TCheckBox(TWindow* parent, int resourceId, TGroupBox* group = nullptr, TModule* module = nullptr);
    TCheckBox(TWindow* parent, int id, const char* title, int x, int y, int w, int h,
              TGroupBox* group = nullptr, TModule* module = nullptr);
    const char* GetClassName() override { return "BUTTON"; }
    unsigned GetCheck() const { return unsigned(SendMessage(BM_GETCHECK)); }
    void SetCheck(unsigned state) { SendMessage(BM_SETCHECK, state); }
    void Check() { SetCheck(BST_CHECKED); }
    void Uncheck() { SetCheck(BST_UNCHECKED); }
    void Toggle();
    TGroupBox* GetGroup() const { return group_; }

private:
    TGroupBox* group_;
};

class TGroupBox : public TWindow {
public:
    TGroupBox(TWindow* parent, int resourceId, TModule* module = nullptr)
        : TWindow(parent, resourceId, module) {}
    TGroupBox(TWindow* parent, int id, const char* text, int x, int y, int w, int h,
              TModule* module = nullptr);
    const char* GetClassName() override { return "BUTTON"; }
};

// The messages of a list: those of a list box, or those of a combo box's list.
struct TListMessages {
    UINT add, insert, remove, reset, count, getText, getTextLength, getSelection, setSelection, find,
        findExact, getData, setData;
};

// What list boxes and combo boxes share: their list of texts with item data
// and a selection.
class TListControl : public TWindow {
public:
    virtual int AddString(const char* text);
    virtual int InsertString(const char* text, int index);
    virtual int DeleteString(int index);
    virtual void ClearList();
    int GetCount() const;
    int GetString(char* buffer, int index) const;
    int GetStringLen(int index) const;
    int GetSelIndex() const;
    int SetSelIndex(int index);
    int FindString(const char* text, int searchIndex = -1) const;
    int FindExactString(const char* text, int searchIndex = -1) const;
    uintptr_t GetItemData(int index) const;
    int SetItemData(int index, uintptr_t data);

protected:
    TListControl(TWindow* parent, int resourceId, TModule* module, const TListMessages& messages)
        : TWindow(parent, resourceId, module), messages_(messages) {}
    TListControl(TWindow* parent, TModule* module, const TListMessages& messages)
        : TWindow(parent, static_cast<const char*>(nullptr), module), messages_(messages) {}

private:
    const TListMessages& messages_;
};

class TListBox : public TListControl {
public:
    static const TListMessages kMessages;
    TListBox(TWindow* parent, int resourceId, TModule* module = nullptr)
        : TListControl(parent, resourceId, module, kMessages) {}
    TListBox(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    const char* GetClassName() override { return kListBoxClass; }
};

class TComboBox : public TListControl {
public:
    static const TListMessages kMessages;
    TComboBox(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);
    TComboBox(TWindow* parent, int id, int x, int y, int w, int h, uint32_t style, unsigned textLimit = 0,
              TModule* module = nullptr);
    const char* GetClassName() override { return kComboBoxClass; }
    unsigned GetTextLimit() const { return textLimit_; }
    bool SetEditSel(int start, int end);
    void ShowList(bool show = true);
    void HideList() { ShowList(false); }
    bool GetDroppedState() const;
    TRect GetDroppedControlRect() const;

private:
    unsigned textLimit_;
};

// Pictures of one size with a transparent colour; the list is owned.
class TImageList {
public:
    TImageList(const TSize& size, unsigned flags, int initial, int grow);
    // Cut from a bitmap of the module: pictures cx wide, mask colour transparent.
    TImageList(HINSTANCE module, TResId bitmap, int cx, int grow, COLORREF mask);
    ~TImageList();
    TImageList(const TImageList&) = delete;
    TImageList& operator=(const TImageList&) = delete;
    operator HIMAGELIST() const { return list_; }
    bool IsOK() const { return list_ != nullptr; }
    int GetImageCount() const { return ImageList_GetImageCount(list_); }
    int Add(HBITMAP bitmap, COLORREF mask) { return ImageList_AddMasked(list_, bitmap, mask); }
    bool Draw(int index, HDC dc, int x, int y, unsigned style = ILD_NORMAL) const {
        return ImageList_Draw(list_, index, dc, x, y, style);
    }

private:
    HIMAGELIST list_;
};

class TTreeWindow;

// An item description for inserting nodes and reading them.
class TTreeItem : public TVITEM {
public:
    TTreeItem();
    explicit TTreeItem(const char* text, int image = -1, int selectedImage = -1);
    void SetText(const char* text);
    const char* GetText() const { return text_.c_str(); }
    void SetImageIndex(int index);
    void SetSelectedImageIndex(int index);
    void SetItemData(uint32_t data);

private:
    std::string text_;
};

// One node of a tree window: the window and the item handle (TVI_ROOT for
// the root). A node with a null handle is no node.
class TTreeNode {
public:
    enum How { First, Last };
    TTreeNode(TTreeWindow& tree, HTREEITEM item = TVI_ROOT) : tree_(&tree), item_(item) {}
    operator HTREEITEM() const { return item_; }
    bool IsNull() const { return item_ == nullptr; }
    bool IsRoot() const { return item_ == TVI_ROOT; }
    bool operator==(const TTreeNode& other) const { return item_ == other.item_; }
    TTreeWindow& Tree() const { return *tree_; }

    TTreeNode GetParent() const; // the root for a top-level node
    TTreeNode GetChild() const;
    TTreeNode GetNextSibling() const;
    TTreeNode GetPrevSibling() const;
    TTreeNode GetNextVisible() const;
    TTreeNode AddChild(const TTreeItem& item) const { return InsertChild(item, Last); }
    TTreeNode InsertChild(const TTreeItem& item, How how) const;
    bool Delete();
    bool ExpandItem(UINT flag) const;
    bool SelectItem(UINT flag) const;
    bool GetItem(TTreeItem& item) const;
    bool SetItem(const TTreeItem& item) const;
    bool SetImageIndex(int index) const;
    uint32_t GetItemData() const;
    bool SetItemData(uint32_t data) const;
    std::string GetText() const;
    bool HasChildren() const { return !GetChild().IsNull(); }
    bool IsExpanded() const;

private:
    TTreeWindow* tree_;
    HTREEITEM item_;
};

class TTreeWindow : public TWindow {
public:
    TTreeWindow(TWindow* parent, int id, int x, int y, int w, int h, uint32_t style = 0,
                TModule* module = nullptr);
    TTreeWindow(TWindow* parent, int resourceId, TModule* module = nullptr);
    const char* GetClassName() override { return kTreeViewClass; }
    TTreeNode GetRoot() { return TTreeNode(*this, TVI_ROOT); }
    TTreeNode GetSelection() { return TTreeNode(*this, NextItem(TVGN_CARET, nullptr)); }
    TTreeNode GetFirstVisible() { return TTreeNode(*this, NextItem(TVGN_FIRSTVISIBLE, nullptr)); }
    HTREEITEM NextItem(UINT code, HTREEITEM item) const {
        return reinterpret_cast<HTREEITEM>(
            SendMessage(TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    // The node at a point of the client area; the hit-test flags go to info.
    TTreeNode HitTest(TVHITTESTINFO& info);
    HIMAGELIST SetImageList(UINT kind, HIMAGELIST list);
    int GetCount() const { return int(SendMessage(TVM_GETCOUNT)); }
};

// A tab control: an alias of a dialog's "SysTabControl32" or a new one.
class TTabControl : public TWindow {
public:
    TTabControl(TWindow* parent, int resourceId, TModule* module = nullptr)
        : TWindow(parent, resourceId, module) {}
    TTabControl(TWindow* parent, int id, int x, int y, int w, int h, TModule* module = nullptr);
    const char* GetClassName() override { return kTabControlClass; }
    // Appends a tab; its index, -1 on failure.
    int Add(const char* text);
    int GetCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
    int GetSel() const { return int(SendMessage(TCM_GETCURSEL)); }
    int SetSel(int index) { return int(SendMessage(TCM_SETCURSEL, WPARAM(index))); }
    // The tab's text (at most size - 1 characters); false for no such tab.
    bool GetItemText(int index, char* buffer, int size) const;
};

// The tooltip window of a window: a popup of class "tooltips_class32" owned
// by its parent's window, made by Create.
class TTooltip : public TWindow {
public:
    explicit TTooltip(TWindow* parent, bool alwaysTip = true, TModule* module = nullptr);
    const char* GetClassName() override { return kTooltipClass; }
    bool AddTool(const TOOLINFO& info) { return SendMessage(TTM_ADDTOOL, 0, LPARAM(&info)) != 0; }
    void DeleteTool(const TOOLINFO& info) { SendMessage(TTM_DELTOOL, 0, LPARAM(&info)); }
    bool GetToolInfo(TOOLINFO& info) const { return SendMessage(TTM_GETTOOLINFO, 0, LPARAM(&info)) != 0; }
    void NewToolRect(const TOOLINFO& info) { SendMessage(TTM_NEWTOOLRECT, 0, LPARAM(&info)); }
    void RelayEvent(MSG& msg) { SendMessage(TTM_RELAYEVENT, 0, LPARAM(&msg)); }
    int GetToolCount() const { return int(SendMessage(TTM_GETTOOLCOUNT)); }
};

// The text record of TTN_NEEDTEXT.
class TTooltipText : public NMTTDISPINFO {
public:
    // Copies at most the record's buffer less one character.
    void CopyText(const char* text);
};

} // namespace plat
