/*
 * Joins dialog and control objects to the windows the system makes for them. Execute and Create
 * leave the object in g_starting, and DialogProc picks it up at WM_INITDIALOG and attaches it to
 * the new handle. From then on messages go through WindowProc and the response tables, and
 * handled_ tells DialogProc whether the system should still do its default. Edits check their text
 * through an owned validator while typing, on losing the focus and on closing. Up-downs keep their
 * settings in fields until a window exists, then ask the control.
 */
#include "platform/owl/dialog.h"

#include <algorithm>

#include "platform/ui/common_controls.h"
#include "platform/ui/message_box.h"
#include "platform/owl/validate.h"
#include "platform/ui/updown.h"

namespace plat {

TResponseTableEntry<GENERIC> TDialog::__entries[] = {
    {WM_COMMAND, IDOK, &OwlVoid<&TDialog::CmOk>},
    {WM_COMMAND, IDCANCEL, &OwlVoid<&TDialog::CmCancel>},
    {0, 0, nullptr},
};

TDialog::TDialog(TWindow* parent, TResId resId, TModule* module)
    : TWindow(parent, nullptr, module), resId_(resId) {
    // The window base is virtual: a derived class may have built it without these.
    if (module) Module = module;
    if (parent && !Parent) SetParent(parent);
}

// Detach comes before DestroyWindow, so the messages of the destruction are not sent into an
// object that is already being torn down.
TDialog::~TDialog() {
    if (HWindow) {
        HWND h = HWindow;
        Detach();
        DestroyWindow(h);
    }
}

namespace {
// Set just before a dialog is made and cleared as soon as it is claimed, so at most one dialog
// waits here at a time.
TDialog* g_starting = nullptr; // the dialog whose WM_INITDIALOG comes next
}

intptr_t TDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // TWindow is a virtual base, so only dynamic_cast can get from it down to the dialog.
    TDialog* dialog = dynamic_cast<TDialog*>(GetWindowPtr(hwnd));
    if (!dialog && message == WM_INITDIALOG && g_starting) {
        // Cleared before EvInitDialog runs, so that a dialog opened from within the setup can use
        // the variable for itself.
        dialog = std::exchange(g_starting, nullptr);
        dialog->Attach(hwnd);
    }
    // Messages that arrive before WM_INITDIALOG, such as WM_SETFONT, find no object and are left
    // to the system.
    if (!dialog) return 0;
    if (message == WM_INITDIALOG) {
        // An exception must not unwind through the window system's frames, so it is handed to the
        // application object instead.
        try {
            return dialog->EvInitDialog(reinterpret_cast<HWND>(wParam)) ? 1 : 0;
        } catch (...) {
            TApplication::SuspendThrow(std::current_exception());
        }
        return 1;
    }
    // Assumed handled until DefWindowProcA, reached when no handler took the message, sets it back
    // to false.
    dialog->handled_ = true;
    LRESULT result = 0;
    try {
        result = dialog->WindowProc(message, wParam, lParam);
    } catch (...) {
        TApplication::SuspendThrow(std::current_exception());
    }
    if (!dialog->handled_) return 0;
    // For most messages the return value of a dialog procedure only says whether it was handled;
    // the real result is stored with the window.
    SetDialogMsgResult(hwnd, result);
    return 1;
}

LRESULT TDialog::DefWindowProcA(UINT, WPARAM, LPARAM) {
    handled_ = false; // the dialog class does the default
    return 0;
}

bool TDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || TWindow::Find(info, equal);
}

int TDialog::Execute() {
    modal_ = true;
    g_starting = this;
    intptr_t result = DialogBoxParam(Module ? Module->GetInstance() : nullptr, resId_,
                                     Parent ? Parent->HWindow : nullptr, &TDialog::DialogProc, 0);
    // If the template could not be loaded, WM_INITDIALOG never came; a pointer left here would be
    // attached to the next dialog made.
    if (g_starting == this) g_starting = nullptr;
    Detach(); // the window system destroyed the dialog
    modal_ = false;
    return int(result);
}

bool TDialog::Create() {
    if (HWindow) return true;
    g_starting = this;
    HWND h = DoCreate();
    if (g_starting == this) g_starting = nullptr;
    return h != nullptr;
}

HWND TDialog::DoCreate() {
    return CreateDialogParam(Module ? Module->GetInstance() : nullptr, resId_,
                             Parent ? Parent->HWindow : nullptr, &TDialog::DialogProc, 0);
}

void TDialog::Destroy(int retVal) {
    if (!HWindow) return;
    // A modal dialog must end through EndDialog, which stops the loop inside DialogBoxParam and
    // makes retVal the result of Execute.
    if (modal_)
        EndDialog(HWindow, retVal);
    else
        DestroyWindow(HWindow);
}

void TDialog::SetupWindow() { TWindow::SetupWindow(); }

bool TDialog::EvInitDialog(HWND) {
    SetupWindow();
    return true;
}

void TDialog::SetControlFocus(HWND control) {
    // The 1 says that wParam is a window handle. Unlike a plain SetFocus, this message also keeps
    // the dialog's default button up to date.
    if (HWindow && control) plat::SendMessage(HWindow, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), 1);
}

void TDialog::CmOk() {
    if (CanClose()) Destroy(IDOK);
}

void TDialog::CmCancel() { Destroy(IDCANCEL); }

TResponseTableEntry<GENERIC> TEdit::__entries[] = {
    {WM_CHAR, 0, &OwlWParamLParam<&TEdit::EvChar>},
    {WM_KILLFOCUS, 0, &OwlHwnd<&TEdit::EvKillFocus>},
    {0, 0, nullptr},
};

TEdit::TEdit(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TWindow(parent, resourceId, module), textLimit_(textLimit) {}

TEdit::TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, unsigned textLimit,
             bool multiline, TModule* module)
    : TWindow(parent, text, module), textLimit_(textLimit) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | (multiline ? 0x4u : 0u);
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    Attr.Id = unsigned(id);
}

TEdit::~TEdit() { delete validator_; }

void TEdit::SetValidator(TValidator* validator) {
    // Setting the same validator again must not delete it and then keep the dead pointer.
    if (validator == validator_) return;
    delete validator_;
    validator_ = validator;
}

bool TEdit::IsValid(bool reportError) {
    if (!validator_) return true;
    std::string text = HWindow ? WindowText(HWindow) : std::string();
    return reportError ? validator_->Valid(text.c_str(), this) : validator_->IsValid(text.c_str());
}

bool TEdit::CanClose() {
    if (!TWindow::CanClose()) return false;
    // A disabled edit does not hold the dialog open, since the user could not correct it.
    if (HWindow && IsWindowEnabled() && !IsValid(true)) {
        SetFocus();
        return false;
    }
    return true;
}

bool TEdit::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || TWindow::Find(info, equal);
}

void TEdit::EvChar(unsigned key, long) {
    // Control characters such as Backspace (8) lie below 0x20 and skip the check, so the user can
    // still delete.
    if (validator_ && key >= 0x20 && key <= 0xFF) {
        // The text as it would be: the character in place of the selection.
        std::string next = WindowText(HWindow);
        int start = 0, end = 0;
        plat::SendMessage(HWindow, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        const size_t first = std::min(size_t(std::max(start, 0)), next.size());
        // With "12345", selection 1 to 3 and the key 9, two characters give way to one and the
        // text becomes "1945". An empty selection makes this a plain insertion.
        next.replace(first, std::min(size_t(std::max(end, start)), next.size()) - first, 1, char(key));
        // Returning without DefaultProcessing swallows the key. A limit of 0 means no limit.
        if (textLimit_ && next.size() > textLimit_) return;
        if (!validator_->IsValidInput(next.data(), false)) return; // refused while typing
    }
    DefaultProcessing();
}

void TEdit::EvKillFocus(HWND gettingFocus) {
    DefaultProcessing();
    // Posted rather than sent, so the parent acts after the focus change is complete. Nothing is
    // posted when gettingFocus is null, as when the focus leaves for another program.
    if (validator_ && gettingFocus && Parent && Parent->HWindow && !IsValid(false))
        PostMessage(Parent->HWindow, WM_CHILDINVALID, reinterpret_cast<WPARAM>(HWindow), 0);
}

TUpDown::TUpDown(TWindow* parent, int resourceId, TWindow* buddy, TModule* module)
    : TWindow(parent, resourceId, module), buddy_(buddy) {}

TUpDown::TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy, TModule* module)
    : TWindow(parent, static_cast<const char*>(nullptr), module), buddy_(buddy) {
    Attr.Style = WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS;
    Attr.X = x;
    Attr.Y = y;
    Attr.W = w;
    Attr.H = h;
    Attr.Id = unsigned(id);
}

const char* TUpDown::GetClassName() { return kUpDownClass; }

// The range goes in before the position because the control forces a position into its current
// range. A buddy that has no window yet is passed over.
void TUpDown::SetupWindow() {
    TWindow::SetupWindow();
    if (buddy_ && buddy_->HWindow) SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy_->HWindow), 0);
    SendMessage(UDM_SETRANGE32, WPARAM(unsigned(low_)), LPARAM(high_));
    SendMessage(UDM_SETBASE, WPARAM(base_), 0);
    SendMessage(UDM_SETPOS32, 0, LPARAM(pos_));
}

void TUpDown::SetRange(int low, int high) {
    low_ = low;
    high_ = high;
    if (HWindow) SendMessage(UDM_SETRANGE32, WPARAM(unsigned(low)), LPARAM(high));
}

// The fields serve as the answer before the window exists; afterwards the control overwrites both
// values.
void TUpDown::GetRange(int& low, int& high) const {
    low = low_;
    high = high_;
    if (HWindow) SendMessage(UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
}

int TUpDown::SetPos(int pos) {
    int old = GetPos();
    pos_ = pos;
    if (HWindow) SendMessage(UDM_SETPOS32, 0, LPARAM(pos));
    return old;
}

uint32_t TUpDown::GetRange() const {
    int low, high;
    GetRange(low, high);
    // Each limit is cut to 16 bits: 1 and 100 give 0x00010064, and a lower limit of -5 is stored
    // as 0xFFFB.
    return (uint32_t(low) & 0xFFFF) << 16 | (uint32_t(high) & 0xFFFF);
}

int TUpDown::SetBase(int base) {
    int old = GetBase();
    base_ = base;
    if (HWindow) SendMessage(UDM_SETBASE, WPARAM(base), 0);
    return old;
}

int TUpDown::GetBase() const { return HWindow ? int(SendMessage(UDM_GETBASE, 0, 0)) : base_; }

int TUpDown::GetPos() const { return HWindow ? int(SendMessage(UDM_GETPOS32, 0, 0)) : pos_; }

} // namespace plat
