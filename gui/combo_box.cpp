/*
 * Attaches to the edit child of a native combo box, fills the list from a resource and keeps typed
 * texts in it. When a valid text is left, the edit object sends WM_COMBO_TEXT_LEFT to its combo
 * box, whose handler adds the text if the list lacks it. An invalid text comes back as
 * WM_CHILDINVALID and leads to a report and the focus returning to the edit. CSCombo catches the
 * list's add and insert messages, so texts arriving that way are formatted and ordered by value.
 */
#include "gui/combo_box.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/owl/validate.h"
#include "system/res_strings.h"

using namespace plat;

// ---- FsComboBoxEdit -----------------------------------------------------------------------

TResponseTableEntry<GENERIC> FsComboBoxEdit::__entries[] = {
    {WM_KEYDOWN, 0, &OwlWParamLParam<&FsComboBoxEdit::EvKeyDown>},
    {WM_KILLFOCUS, 0, &OwlHwnd<&FsComboBoxEdit::EvKillFocus>},
    {0, 0, nullptr},
};

FsComboBoxEdit::FsComboBoxEdit(TWindow* parent, int id, unsigned textLimit, TModule* module)
    : TEdit(parent, id, "", 0, 0, 0, 0, textLimit, false, module) {
    // The edit's window exists already inside the combo box, so the parent must not create another
    // for this object; AttachToChild binds the two.
    DisableAutoCreate();
}

bool FsComboBoxEdit::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || TEdit::Find(info, equal);
}

void FsComboBoxEdit::AttachToChild(HWND child) {
    AttachSubclassed(child);
    SetAlias(true); // the combo box's window owns it
    // Attr is filled from the real window, its corner in the combo box's client coordinates: a
    // child at screen (110, 52) in a box whose client area starts at (100, 50) gets X = 10, Y = 2.
    Attr.Style = uint32_t(GetWindowLongPtr(child, GWL_STYLE));
    Attr.ExStyle = uint32_t(GetWindowLongPtr(child, GWL_EXSTYLE));
    RECT r;
    plat::GetWindowRect(child, &r);
    POINT corner{r.left, r.top};
    plat::ScreenToClient(plat::GetParent(child), &corner);
    Attr.X = corner.x;
    Attr.Y = corner.y;
    Attr.W = r.right - r.left;
    Attr.H = r.bottom - r.top;
    Attr.Id = unsigned(GetDlgCtrlID(child));
}

void FsComboBoxEdit::EvKeyDown(unsigned key, long) {
    if (key == VK_TAB && !IsValid(true)) {
        // Swallowed: the field keeps the focus and shows at once.
        Invalidate(true);
        UpdateWindow(HWindow);
        return;
    }
    DefaultProcessing();
}

void FsComboBoxEdit::EvKillFocus(HWND gettingFocus) {
    // Checked without a report. The message is sent, not posted, so the list is up to date before
    // the base class handles the focus change.
    if (IsValid(false) && Parent && Parent->HWindow) Parent->SendMessage(WM_COMBO_TEXT_LEFT, 0, 0);
    TEdit::EvKillFocus(gettingFocus);
}

// ---- FsComboBox ---------------------------------------------------------------------------

TResponseTableEntry<GENERIC> FsComboBox::__entries[] = {
    {WM_CHILDINVALID, 0, &OwlHwnd<&FsComboBox::EvChildInvalid>},
    {WM_COMBO_TEXT_LEFT, 0, &OwlWParamLParam<&FsComboBox::Ev1BMessage>},
    {0, 0, nullptr},
};

FsComboBox::FsComboBox(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : FsComboBox(parent, resourceId, TResId(unsigned(resourceId)), textLimit, module) {}

FsComboBox::FsComboBox(TWindow* parent, int resourceId, TResId itemList, unsigned textLimit, TModule* module)
    : TComboBox(parent, resourceId, textLimit, module),
      edit_(new FsComboBoxEdit(this, resourceId, textLimit, module)), itemList_(itemList) {}

FsComboBox::FsComboBox(TWindow* parent, int id, int x, int y, int w, int h, uint32_t style,
                       unsigned textLimit, TModule* module)
    : TComboBox(parent, id, x, y, w, h, style, textLimit, module),
      edit_(new FsComboBoxEdit(this, id, textLimit, module)), itemList_(TResId(unsigned(id))) {}

bool FsComboBox::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || TComboBox::Find(info, equal);
}

void FsComboBox::SetupWindow() {
    if (!HWindow) return;
    // The edit is taken to be the first child window. A drop-down list has none: the edit object
    // is then deleted, and the null edit_ sets the list-only flag that SetText reads.
    HWND child = GetWindow(HWindow, GW_CHILD);
    if (child && edit_) {
        edit_->AttachToChild(child);
    } else {
        delete edit_;
        edit_ = nullptr;
    }
    TComboBox::SetupWindow();
    SetListOnly(edit_ == nullptr);
    HINSTANCE module = Module ? Module->GetInstance() : nullptr;
    std::span<const uint8_t> data = LoadResourceData(module, RT_RCDATA, itemList_);
    if (data.empty()) return;
    // The resource need not end in its two zeros: they are added here.
    std::vector<char> list(data.begin(), data.end());
    list.push_back(0);
    list.push_back(0);
    const char* texts = ConvertLangRCData(list.data());
    if (!texts) return;
    // Steps over each text and its zero until an empty text: "A\0BC\0\0" adds "A" and "BC".
    for (const char* p = texts; *p; p += std::strlen(p) + 1) AddString(p);
}

// Takes ownership in both cases; validator_ is only a second pointer to what the edit owns.
void FsComboBox::SetValidator(TValidator* validator) {
    if (!edit_) {
        delete validator; // nothing to guard
        return;
    }
    edit_->SetValidator(validator);
    validator_ = validator;
}

bool FsComboBox::IsValid(bool reportError) { return edit_ ? edit_->IsValid(reportError) : true; }

// A null or empty text leaves the selection as it is.
void FsComboBox::SetText(const char* text) {
    if (!text || !*text) return;
    int index = FindExactString(text, -1);
    if (index < 0) index = AddString(text);
    if (!IsListOnly()) {
        SetSelIndex(index);
        // A start of -1 removes the highlight from the edit's text; the edit is then marked as
        // modified, as if the user had typed.
        SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(-1, -1));
        if (edit_ && edit_->HWindow) edit_->SendMessage(EM_SETMODIFY, 1, 0);
    } else if (index >= 0) {
        SetSelIndex(index);
    }
}

bool FsComboBox::CanClose() {
    // While the base class asks the children, EvChildInvalid ignores their messages, so it neither
    // reports nor moves the focus during closing.
    closing_ = true;
    bool can = TComboBox::CanClose();
    closing_ = false;
    return can;
}

void FsComboBox::EvChildInvalid(HWND child) {
    // The field's report is up already (asked for by a button pressed as
    // the field was left): the box that the focus leaving posted is not
    // shown over it.
    if (closing_ || !edit_ || child != edit_->HWindow || !validator_ || validator_->Reporting()) return;
    // The parent is told of the combo box, not of its inner edit, and has finished with the
    // message before the report appears.
    if (Parent && Parent->HWindow)
        plat::SendMessage(Parent->HWindow, WM_CHILDINVALID, reinterpret_cast<WPARAM>(HWindow), 0);
    validator_->Report(this);
    edit_->SetFocus();
}

LRESULT FsComboBox::Ev1BMessage(unsigned, long) {
    DefaultProcessing();
    char text[257] = {};
    GetWindowText(text, sizeof text);
    if (FindExactString(text, -1) >= 0) return 1;
    int index = AddString(text);
    if (index < 0) return 1;
    // The list may hold another text than the one typed: in a CSCombo "2.5" is stored as "2.500".
    // The stored text is read back and shown, so field and list agree.
    std::vector<char> listed(size_t(std::max(GetStringLen(index), 0)) + 1, 0);
    GetString(listed.data(), index);
    if (std::strcmp(listed.data(), text) != 0) SetWindowText(listed.data());
    SetSelIndex(index);
    return 1;
}

// ---- CSCombo --------------------------------------------------------------------------------

TResponseTableEntry<GENERIC> CSCombo::__entries[] = {
    {CB_ADDSTRING, 0, &OwlWParamLParam<&CSCombo::addString>},
    {CB_INSERTSTRING, 0, &OwlWParamLParam<&CSCombo::insertString>},
    {0, 0, nullptr},
};

bool CSCombo::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || FsComboBox::Find(info, equal);
}

// 2.5 gives 2500 and -0.0006 gives -1. The limit 9.2e18 lies just below 2^63, so the cast cannot
// overflow.
bool CSCombo::Key(double value, long long& key) {
    double scaled = std::round(value * 1000.0); // half away from zero
    if (!std::isfinite(scaled) || scaled < -9.2e18 || scaled > 9.2e18) return false;
    key = (long long)scaled;
    return true;
}

int CSCombo::add(const char* text) {
    if (!text || !*text) return -1;
    double value = std::strtod(text, nullptr);
    long long key;
    if (!Key(value, key)) return -1;
    // Key has limited the value to about 9.2e15, so the text takes at most 21 characters.
    char formatted[64];
    std::snprintf(formatted, sizeof formatted, "%.3f", value);
    // The default window procedure is called directly; a CB_ADDSTRING sent to this window would
    // come back to add without end.
    int count = int(DefWindowProcA(CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LRESULT length = DefWindowProcA(CB_GETLBTEXTLEN, WPARAM(i), 0);
        if (length < 0) continue;
        std::string item(size_t(length) + 1, '\0');
        DefWindowProcA(CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(item.data()));
        long long itemKey;
        if (!Key(std::strtod(item.c_str(), nullptr), itemKey)) continue;
        // In a list of 1.000 and 2.000, "2.0004" has the key 2000 and returns index 1 with nothing
        // added, while "1.5" (1500) is inserted before 2.000. This relies on the list being in
        // ascending order.
        if (itemKey == key) return i;
        if (itemKey > key)
            return int(DefWindowProcA(CB_INSERTSTRING, WPARAM(i), reinterpret_cast<LPARAM>(formatted)));
    }
    return int(DefWindowProcA(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(formatted)));
}

LRESULT CSCombo::addString(unsigned, long lParam) { return add(reinterpret_cast<const char*>(lParam)); }

// The position asked for in wParam is ignored, since the value decides the place.
LRESULT CSCombo::insertString(unsigned, long lParam) { return add(reinterpret_cast<const char*>(lParam)); }
