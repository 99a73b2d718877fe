/*
 * Gives a dialog tab pages whose controls are direct children of the dialog itself. Pages form a
 * tree: a page can hold areas, and an area holds alternatives with controls and areas of their
 * own. Set-up walks this tree, builds a temporary dialog from each template, copies the controls
 * inside its frame into the parent as hidden windows, and destroys the temporary dialog. Selecting
 * then hides the windows along the old path through the tree and shows those along the new one.
 * The tree has to be described before set-up, because the copies and the tabs are made there.
 */
#include "gui/tab_control.h"

#include <cstring>
#include <string>

#include "gui/dialogs.h"
#include "platform/registry/nocase.h"
#include "platform/ui/dialog.h"
#include "platform/ui/updown.h"
#include "system/res_strings.h"

using namespace plat;

namespace {

// Windows class names ignore case and have at most 256 characters, so 257 bytes hold any of them
// with the terminator.
bool IsOfClass(HWND hwnd, const char* name) {
    char buffer[257];
    return plat::GetClassName(hwnd, buffer, sizeof buffer) > 0 && CompareNoCase(buffer, name) == 0;
}

// Shared edges count as inside, so a control that exactly fills the frame belongs to it.
bool Inside(const RECT& r, const RECT& frame) {
    return r.left >= frame.left && r.top >= frame.top && r.right <= frame.right && r.bottom <= frame.bottom;
}

// Returning 0 leaves messages to the default dialog handling; for WM_INITDIALOG it also keeps the
// temporary dialog from taking the focus.
intptr_t CarryProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Searches all alternatives of the nested areas, shown or not. IsChild also accepts inner windows,
// such as the edit field of a combo box.
bool ItemHasWindow(const ItTCItem& item, HWND window) {
    for (HWND w : item.windows)
        if (w == window || IsChild(w, window)) return true;
    for (const auto& nested : item.nested)
        for (const ItTCItem& sub : nested->items)
            if (ItemHasWindow(sub, window)) return true;
    return false;
}

bool ItemHasId(const ItTCItem& item, unsigned id) {
    for (int c : item.controlIds)
        if (unsigned(c) == id) return true;
    for (const auto& nested : item.nested)
        for (const ItTCItem& sub : nested->items)
            if (ItemHasId(sub, id)) return true;
    return false;
}

// Null when nothing is selected yet (a negative selection) or the index is past the end; callers
// rely on this instead of checking the range themselves.
ItTCItem* Selected(ItTCContents& contents) {
    int s = contents.selection;
    return s >= 0 && size_t(s) < contents.items.size() ? &contents.items[size_t(s)] : nullptr;
}

// The first area with this frame id wins. The pointer stays owned by the item and is valid until
// SetItems clears the tree.
ItTCContents* NestedByFrame(ItTCItem* item, unsigned frameId) {
    if (!item) return nullptr;
    for (auto& nested : item->nested)
        if (nested->frameId == frameId) return nested.get();
    return nullptr;
}

int IndexOfTemplate(const ItTCContents& contents, unsigned templateId) {
    for (size_t i = 0; i < contents.items.size(); ++i)
        if (contents.items[i].templateId == templateId) return int(i);
    return -1;
}

// A parent comes before its alternatives: page 10 with an area of 11 and 12, followed by page 20,
// gives 10, 11, 12, 20. Repeated ids are kept.
void PreOrder(const ItTCContents& contents, std::vector<unsigned>& ids) {
    for (const ItTCItem& item : contents.items) {
        ids.push_back(item.templateId);
        for (const auto& nested : item.nested) PreOrder(*nested, ids);
    }
}

} // namespace

// Makes a copy of a dialog resource that can be created as a child window. The result is empty for
// a resource under 8 bytes or an extended template, whose header is laid out differently;
// CreateCarryDialog then returns null.
std::vector<uint8_t> ChildDialogTemplate(HINSTANCE module, ResId templateId) {
    std::span<const uint8_t> source = LoadResourceData(module, RT_DIALOG, templateId);
    if (source.size() < 8 || IsExtendedDialogTemplate(source)) return {};
    std::vector<uint8_t> copy(source.begin(), source.end());
    // A plain template starts with the style as four little-endian bytes, followed by four bytes
    // of extended style.
    uint32_t style =
        uint32_t(copy[0]) | uint32_t(copy[1]) << 8 | uint32_t(copy[2]) << 16 | uint32_t(copy[3]) << 24;
    // WS_CHILD and DS_CONTROL are set before the mask is applied, and both survive it.
    style = (style | WS_CHILD | DS_CONTROL) & 0x6F37DF7Fu;
    for (int i = 0; i < 4; ++i) copy[size_t(i)] = uint8_t(style >> (8 * i));
    std::fill(copy.begin() + 4, copy.begin() + 8, 0); // no extended style
    return copy;
}

ItTabControl::ItTabControl(TWindow* parent, int id, int frameId, const std::vector<unsigned>& pages,
                           TModule* module)
    : TTabControl(parent, id, module), frameId_(frameId), contents_(std::make_unique<ItTCContents>()) {
    contents_->frameId = uint32_t(frameId);
    SetItems(pages);
}

ItTabControl::~ItTabControl() = default;

// Looked up on first use and then kept. It stays null when the parent is not a SiDialog, so
// callers have to test it; they then go without tool tips and dialog notification.
SiDialog* ItTabControl::ParentDialog() {
    if (!parent_) parent_ = dynamic_cast<SiDialog*>(Parent);
    return parent_;
}

// Starts the tree afresh, dropping any areas added before. Call it before SetAdditionSubItems,
// which looks its page up here.
void ItTabControl::SetItems(const std::vector<unsigned>& pages) {
    contents_->items.clear();
    for (unsigned id : pages) {
        ItTCItem item;
        item.templateId = id;
        contents_->items.push_back(std::move(item));
    }
}

// Adds an area to a page; frameId names the placeholder control in the page's template that the
// alternatives will fill. An unknown page is ignored.
void ItTabControl::SetAdditionSubItems(unsigned page, unsigned frameId,
                                       const std::vector<unsigned>& alternatives) {
    int p = IndexOfTemplate(*contents_, page);
    if (p < 0) return;
    auto nested = std::make_unique<ItTCContents>();
    nested->frameId = frameId;
    for (unsigned id : alternatives) nested->items.push_back(ItTCItem{id, {}, {}, {}});
    contents_->items[size_t(p)].nested.push_back(std::move(nested));
}

// Adds an area one level deeper, inside an alternative of the page. The first area of the page
// that contains the alternative receives it; if none does, nothing changes.
void ItTabControl::SetAdditionSubItems(unsigned page, unsigned alternative, unsigned frameId,
                                       const std::vector<unsigned>& alternatives) {
    int p = IndexOfTemplate(*contents_, page);
    if (p < 0) return;
    for (auto& area : contents_->items[size_t(p)].nested) {
        int a = IndexOfTemplate(*area, alternative);
        if (a < 0) continue;
        auto nested = std::make_unique<ItTCContents>();
        nested->frameId = frameId;
        for (unsigned id : alternatives) nested->items.push_back(ItTCItem{id, {}, {}, {}});
        area->items[size_t(a)].nested.push_back(std::move(nested));
        return;
    }
}

void ItTabControl::CreateSourceResIDArray(std::vector<unsigned>& ids) const {
    ids.clear();
    PreOrder(*contents_, ids);
}

// ---- Set-up ----

void ItTabControl::SetupWindow() {
    TTabControl::SetupWindow();
    HWND parent = Parent ? Parent->HWindow : nullptr;
    if (!parent) return;
    HWND frame = GetDlgItem(parent, frameId_);
    TRect dest(0, 0, 0, 0);
    if (frame) {
        dest = ChildWindowRect(parent, frame);
        // Puts the frame directly behind the tab control in the z-order, which is also the tab
        // order; the copies are then chained on behind the frame.
        plat::SetWindowPos(frame, HWindow, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Has to be set before the scan, which reads it: without a frame there is no target position,
    // so tabs are added but no controls are copied.
    noFrame_ = !frame;
    ScanContents(unsigned(frameId_), frame ? frame : HWindow, *contents_, dest, true);
}

// The caller owns the returned window and has to destroy it. Null when the template could not be
// copied or the dialog not created.
HWND ItTabControl::CreateCarryDialog(unsigned templateId) {
    HINSTANCE instance = Module ? Module->GetInstance() : nullptr;
    std::vector<uint8_t> copy = ChildDialogTemplate(instance, templateId);
    if (copy.empty()) return nullptr;
    return CreateDialogIndirectParam(instance, copy, Parent->HWindow, &CarryProc, 0);
}

// Fills one level of the tree. The templates at this level must contain a control with the id
// frameId, whose rectangle is mapped onto dest. The last window placed is passed in and returned,
// so the tab order runs on through nested areas and from page to page.
HWND ItTabControl::ScanContents(unsigned frameId, HWND last, ItTCContents& contents, const TRect& dest,
                                bool topLevel) {
    HINSTANCE instance = Module ? Module->GetInstance() : nullptr;
    for (ItTCItem& item : contents.items) {
        std::string caption;
        if (topLevel) {
            // A string resource with the same number as the template takes precedence as the tab's
            // caption.
            const char* s = ItResId(item.templateId, instance);
            if (s) caption = s;
        }
        HWND page = CreateCarryDialog(item.templateId);
        HWND pageFrame = page ? GetDlgItem(page, int(frameId)) : nullptr;
        if (page && topLevel && caption.empty()) {
            // The extra character leaves room for the terminator, so an untitled dialog still gets
            // a valid buffer of one byte.
            std::vector<char> title(size_t(plat::GetWindowTextLength(page)) + 1, 0);
            ZGGetDlgTitle(page, instance, item.templateId, title.data(), int(title.size()));
            std::vector<char> translated(1024, 0);
            // The untranslated title is used when the conversion reports failure.
            caption = ConvertLangStr(title.data(), translated.data(), int(translated.size()))
                          ? translated.data()
                          : title.data();
        }
        if (pageFrame && !noFrame_) {
            TRect frame = ChildWindowRect(page, pageFrame);
            // Shift from the template's frame to the target. With the frame at (5, 5) and dest at
            // (10, 40), dx is 5 and dy is 35, so a control at (15, 25) lands at (20, 60).
            int dx = dest.left - frame.left, dy = dest.top - frame.top;
            // Children are visited in z-order, so the copies keep the tab order of the template.
            for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                if (c == pageFrame) continue;
                TRect r = ChildWindowRect(page, c);
                // Controls that are not wholly within the frame do not belong to the page and are
                // left behind.
                if (!Inside(r, frame)) continue;
                TRect moved(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
                unsigned id = unsigned(GetDlgCtrlID(c));
                bool area = false;
                for (auto& nested : item.nested)
                    if (nested->frameId == id) {
                        area = true;
                        // The control is just a placeholder for an area: its shifted rectangle
                        // becomes the target of the alternatives, and it gets no copy itself.
                        last = ScanContents(id, last, *nested, moved, false);
                    }
                if (area) continue;
                if (HWND copy = CreateControlWindow(c, id, moved, last)) {
                    last = copy;
                    // Ids and windows are added together, because CheckFocusSelectedContents reads
                    // the two lists by the same index. A failed copy adds to neither.
                    item.controlIds.push_back(int(id));
                    item.windows.push_back(copy);
                }
            }
        }
        if (page) DestroyWindow(page);
        // Added even if the page could not be created, so that a tab's index equals its index in
        // the tree; ProcessSelect depends on that.
        if (topLevel) Add(caption.c_str());
    }
    return last;
}

// Recreates one template control in the parent at rect, right behind last in the tab order. Null
// if the window cannot be created, in which case the caller keeps its previous last.
HWND ItTabControl::CreateControlWindow(HWND source, unsigned id, const TRect& rect, HWND last) {
    HWND parent = Parent->HWindow;
    char cls[257] = {};
    plat::GetClassName(source, cls, sizeof cls);
    std::string text = WindowText(source);
    uint32_t exStyle = uint32_t(GetWindowLongPtr(source, GWL_EXSTYLE));
    // Copies start hidden; ShowSelectedContents reveals them when their page is selected.
    uint32_t style = WindowStyle(source) & ~WS_VISIBLE;
    int height = rect.Height();
    if (CompareNoCase(cls, "COMBOBOX") == 0) {
        RECT dropped{0, 0, 0, 0};
        // A combo box is created with the height of its opened list, while rect has just the
        // closed height. The answer is in screen coordinates, so its height alone is used.
        if (plat::SendMessage(source, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped)))
            height = dropped.bottom - dropped.top;
        style |= WS_VSCROLL;
    } else if (CompareNoCase(cls, "LISTBOX") == 0) {
        style |= WS_VSCROLL;
    }
    HWND copy = CreateWindowEx(exStyle, cls, text.c_str(), style, rect.left, rect.top, rect.Width(), height,
                               parent, id, Module ? Module->GetInstance() : nullptr, nullptr);
    if (!copy) return nullptr;
    // A window made with CreateWindowEx starts with the system font, so it is given the dialog's.
    plat::SendMessage(copy, WM_SETFONT, WPARAM(plat::SendMessage(parent, WM_GETFONT, 0, 0)), 0);
    plat::SetWindowPos(copy, last, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    plat::EnableWindow(copy, plat::IsWindowEnabled(source));
    // The edit field must be the control copied just before the up-down, since last is taken as
    // its buddy.
    if (CompareNoCase(cls, kUpDownClass) == 0 && (style & UDS_AUTOBUDDY) && last && IsOfClass(last, "EDIT")) {
        TRect edit = ChildWindowRect(parent, last);
        // An up-down with an alignment style takes its width out of the buddy when it attaches,
        // and the source edit was measured after that had happened. Widening first cancels the
        // second cut: 40 plus an up-down of 16 gives 56, from which the up-down takes its share
        // again.
        plat::SetWindowPos(last, nullptr, 0, 0, edit.Width() + rect.Width(), edit.Height(),
                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        plat::SendMessage(copy, UDM_SETBUDDY, reinterpret_cast<WPARAM>(last), 0);
    }
    // The control object the dialog declared for this id attaches to the copy.
    for (TWindow* child : std::vector<TWindow*>(Parent->Children()))
        if (child != this && !child->HWindow && child->Attr.Id == id) {
            // Objects that already have a window are passed over, and one object at most is
            // attached per copy.
            child->Create();
            break;
        }
    return copy;
}

// ---- Showing and hiding ----

void ItTabControl::RemoveControlsToolInfo(ItTCContents& contents) {
    SiDialog* dialog = ParentDialog();
    for (ItTCItem& item : contents.items) {
        if (dialog)
            for (HWND w : item.windows) dialog->RemoveToolInfo(w);
        for (auto& nested : item.nested) RemoveControlsToolInfo(*nested);
    }
}

void ItTabControl::HideSelectedContents(ItTCContents& contents) {
    // Nothing has been shown yet, so there is nothing to hide; tool tips are still cleared for the
    // whole subtree.
    if (contents.selection < 0) {
        RemoveControlsToolInfo(contents);
        return;
    }
    ItTCItem* item = Selected(contents);
    if (!item) return;
    SiDialog* dialog = ParentDialog();
    // The window's own style bit is tested, so this also works while the dialog itself is not
    // visible. The tool tip goes along with the visibility: removed before hiding, added after
    // showing.
    for (HWND w : item->windows)
        if (WindowStyle(w) & WS_VISIBLE) {
            if (dialog) dialog->RemoveToolInfo(w);
            ShowWindow(w, SW_HIDE);
        }
    for (auto& nested : item->nested) HideSelectedContents(*nested);
}

// Shows the selected item and, recursively, the selected alternative of its areas.
void ItTabControl::ShowSelectedContents(ItTCContents& contents) {
    if (contents.items.empty()) return;
    // The first showing of a level without a selection settles on its first item, and this choice
    // is stored.
    if (contents.selection < 0) contents.selection = 0;
    ItTCItem* item = Selected(contents);
    if (!item) return;
    SiDialog* dialog = ParentDialog();
    for (HWND w : item->windows)
        if (!(WindowStyle(w) & WS_VISIBLE)) {
            ShowWindow(w, SW_SHOW);
            if (dialog) dialog->AddToolInfo(w);
        }
    for (auto& nested : item->nested) ShowSelectedContents(*nested);
}

// Must run before hiding: if the focus is in a control about to disappear, it moves to the tab
// control, so that the keyboard is not left with a hidden window.
void ItTabControl::CheckFocusSelectedContents(ItTCContents& contents, HWND focus, unsigned focusId) {
    ItTCItem* item = Selected(contents);
    if (!item || !focus) return;
    for (size_t i = 0; i < item->windows.size(); ++i)
        if (unsigned(item->controlIds[i]) == focusId || IsChild(item->windows[i], focus)) {
            plat::SetFocus(HWindow);
            return;
        }
    for (auto& nested : item->nested) CheckFocusSelectedContents(*nested, focus, focusId);
}

// Switches the page. A negative index means that the tab control already has its new selection and
// just the contents must follow.
void ItTabControl::ProcessSelect(int index) {
    HWND focus = plat::GetFocus();
    CheckFocusSelectedContents(*contents_, focus, focus ? unsigned(GetDlgCtrlID(focus)) : 0);
    // contents_->selection still names the old page here, even if the tab control has moved on;
    // that is how the right windows are found. It must not be updated before this step.
    HideSelectedContents(*contents_);
    if (index >= 0) SetSel(index);
    contents_->selection = GetSel();
    ShowSelectedContents(*contents_);
}

// Switches the alternative of an area and shows it at once, so the area must lie on the page and
// alternative now on view; otherwise controls of a hidden page would appear. An index out of range
// changes nothing.
void ItTabControl::SelectInContents(ItTCContents& contents, int index) {
    if (index < 0 || size_t(index) >= contents.items.size()) return;
    HWND focus = plat::GetFocus();
    CheckFocusSelectedContents(contents, focus, focus ? unsigned(GetDlgCtrlID(focus)) : 0);
    HideSelectedContents(contents);
    contents.selection = index;
    ShowSelectedContents(contents);
}

void ItTabControl::ProcessSelectAdditionInd(ItTCContents* contents, int index) {
    if (contents) SelectInContents(*contents, index);
}

void ItTabControl::ProcessSelectAddition(ItTCContents* contents, unsigned alternative) {
    if (!contents) return;
    int index = IndexOfTemplate(*contents, alternative);
    if (index >= 0) SelectInContents(*contents, index);
}

// This and the following overloads act on the page now shown. An unknown area, alternative or
// index is ignored.
void ItTabControl::ProcessSelectAdditionInd(unsigned frameId, int index) {
    ProcessSelectAdditionInd(NestedByFrame(Selected(*contents_), frameId), index);
}

void ItTabControl::ProcessSelectAddition(unsigned frameId, unsigned alternative) {
    ItTCItem* page = Selected(*contents_);
    if (!page) return;
    for (auto& nested : page->nested)
        if (nested->frameId == frameId) ProcessSelectAddition(nested.get(), alternative);
}

void ItTabControl::ProcessSelectAdditionInd(unsigned frameId, unsigned frameId2, int index) {
    ItTCContents* area = NestedByFrame(Selected(*contents_), frameId);
    if (area) ProcessSelectAdditionInd(NestedByFrame(Selected(*area), frameId2), index);
}

// Reaches an area inside the alternative now shown in the area frameId.
void ItTabControl::ProcessSelectAddition(unsigned frameId, unsigned frameId2, unsigned alternative) {
    ItTCContents* area = NestedByFrame(Selected(*contents_), frameId);
    ItTCItem* shown = area ? Selected(*area) : nullptr;
    if (!shown) return;
    for (auto& nested : shown->nested)
        if (nested->frameId == frameId2) ProcessSelectAddition(nested.get(), alternative);
}

// Chooses an alternative on a page that need not be shown. False means the page is unknown; an
// unknown area or index still returns true, without a change.
bool ItTabControl::SetupAdditionalSelectionInd(unsigned page, unsigned frameId, int index) {
    int p = IndexOfTemplate(*contents_, page);
    if (p < 0) return false;
    ItTCContents* area = NestedByFrame(&contents_->items[size_t(p)], frameId);
    if (!area || index < 0 || size_t(index) >= area->items.size()) return true;
    if (p == contents_->selection)
        SelectInContents(*area, index);
    else
        area->selection = index; // takes effect when the page is next shown
    return true;
}

bool ItTabControl::SetupAdditionalSelection(unsigned page, unsigned frameId, unsigned alternative) {
    int p = IndexOfTemplate(*contents_, page);
    if (p < 0) return false;
    ItTCContents* area = NestedByFrame(&contents_->items[size_t(p)], frameId);
    int index = area ? IndexOfTemplate(*area, alternative) : -1;
    if (index >= 0) SetupAdditionalSelectionInd(page, frameId, index);
    return true;
}

// The same one level deeper, with the same return values: false is reserved for an unknown page.
bool ItTabControl::SetupAdditionalSelectionInd(unsigned page, unsigned frameId, unsigned alternative,
                                               unsigned frameId2, int index) {
    int p = IndexOfTemplate(*contents_, page);
    if (p < 0) return false;
    ItTCContents* area = NestedByFrame(&contents_->items[size_t(p)], frameId);
    int a = area ? IndexOfTemplate(*area, alternative) : -1;
    if (a < 0) return true;
    ItTCContents* inner = NestedByFrame(&area->items[size_t(a)], frameId2);
    if (!inner || index < 0 || size_t(index) >= inner->items.size()) return true;
    // At once only when the page and the alternative that hold the area are both shown.
    if (p == contents_->selection && a == area->selection)
        SelectInContents(*inner, index);
    else
        inner->selection = index;
    return true;
}

bool ItTabControl::SetupAdditionalSelection(unsigned page, unsigned frameId, unsigned alternative,
                                            unsigned frameId2, unsigned alternative2) {
    int p = IndexOfTemplate(*contents_, page);
    if (p < 0) return false;
    ItTCContents* area = NestedByFrame(&contents_->items[size_t(p)], frameId);
    int a = area ? IndexOfTemplate(*area, alternative) : -1;
    ItTCContents* inner = a >= 0 ? NestedByFrame(&area->items[size_t(a)], frameId2) : nullptr;
    int index = inner ? IndexOfTemplate(*inner, alternative2) : -1;
    if (index >= 0) SetupAdditionalSelectionInd(page, frameId, alternative, frameId2, index);
    return true;
}

// ---- Keys, focus and validation ----

void ItTabControl::AfterTabChange() {
    if (SiDialog* dialog = ParentDialog())
        dialog->TabControlSelectionProcessing(this);
    else
        ProcessSelect(-1);
}

// Selects the first tab whose caption has the character after its ampersand, ignoring case: both c
// and C find &Colour. False leaves the key to the caller.
bool ItTabControl::ProcessMenuChar(unsigned ch) {
    char key[2] = {char(ch & 0xFF), 0};
    for (int i = 0, n = GetCount(); i < n; ++i) {
        char text[256];
        if (!GetItemText(i, text, sizeof text)) continue;
        const char* amp = std::strchr(text, '&');
        if (!amp || !amp[1]) continue;
        char mnemonic[2] = {amp[1], 0};
        if (CompareNoCase(mnemonic, key) != 0) continue;
        SetSel(i);
        AfterTabChange();
        return true;
    }
    return false;
}

// Steps to the neighbouring tab when window is the tab control or lies in a control of its pages;
// otherwise returns false so that the caller can try elsewhere.
bool ItTabControl::ProcessDirectChangeSelection(HWND window, bool forward) {
    if (!HWindow || (window != HWindow && IsMyControl(contents_.get(), window) < 0)) return false;
    int n = GetCount();
    if (n <= 0) return false;
    int sel = GetSel();
    // Wraps at both ends: with 3 tabs, forward from 2 gives 0 and back from 0 gives 2. With no
    // selection (-1), forward gives 0 and back gives the last tab.
    int next = forward ? (sel + 1 >= n ? 0 : sel + 1) : (sel - 1 < 0 ? n - 1 : sel - 1);
    SetSel(next);
    AfterTabChange();
    // Comes after the switch, because it looks for controls that are already visible.
    SetStartFocusedItem();
    return true;
}

// Focuses the first control in tab order that lies within the frame and is visible, enabled and a
// tab stop. False without a frame or such a control.
bool ItTabControl::SetStartFocusedItem() {
    HWND parent = Parent ? Parent->HWindow : nullptr;
    HWND frame = parent ? GetDlgItem(parent, frameId_) : nullptr;
    if (!frame) return false;
    TRect area = ChildWindowRect(parent, frame);
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == HWindow) continue;
        uint32_t style = WindowStyle(c);
        if (!(style & WS_TABSTOP) || (style & WS_DISABLED) || !(style & WS_VISIBLE)) continue;
        if (!Inside(ChildWindowRect(parent, c), area)) continue;
        // Going through the dialog manager instead of SetFocus keeps the default button and the
        // selection of edit text right; the 1 says that the first parameter is a window handle.
        plat::SendMessage(parent, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c), 1);
        InvalidateRect(c, nullptr, false);
        return true;
    }
    return false;
}

// Brings the page holding the control id to the front, so that a rejected entry can be seen.
// SetSel takes the index as a tab number, so contents must be the top level of the tree.
bool ItTabControl::ProcessContentsChildInvalid(ItTCContents& contents, unsigned id) {
    for (size_t i = 0; i < contents.items.size(); ++i) {
        if (!ItemHasId(contents.items[i], id)) continue;
        // The page is already in front; selecting it again would hide and show its controls for
        // nothing.
        if (int(i) == contents.selection) return true;
        SetSel(int(i));
        AfterTabChange();
        return true;
    }
    return false;
}

bool ItTabControl::ProcessChildInvalid(unsigned id) { return ProcessContentsChildInvalid(*contents_, id); }

// Index of the item that holds the window at any depth, or -1; hidden pages are searched too.
int ItTabControl::IsMyControl(ItTCContents* contents, HWND window) {
    if (!contents || !window) return -1;
    for (size_t i = 0; i < contents->items.size(); ++i)
        if (ItemHasWindow(contents->items[i], window)) return int(i);
    return -1;
}
