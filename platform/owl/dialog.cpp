#include "platform/owl/dialog.h"

#include "platform/ui/message_box.h"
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

TDialog::~TDialog() {
    if (HWindow) {
        HWND h = HWindow;
        Detach();
        DestroyWindow(h);
    }
}

namespace {
TDialog* g_starting = nullptr; // the dialog whose WM_INITDIALOG comes next
}

intptr_t TDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TDialog* dialog = dynamic_cast<TDialog*>(GetWindowPtr(hwnd));
    if (!dialog && message == WM_INITDIALOG && g_starting) {
        dialog = std::exchange(g_starting, nullptr);
        dialog->Attach(hwnd);
    }
    if (!dialog) return 0;
    if (message == WM_INITDIALOG) {
        try {
            dialog->SetupWindow();
        } catch (...) {
            TApplication::SuspendThrow(std::current_exception());
        }
        return 1;
    }
    dialog->handled_ = true;
    try {
        dialog->WindowProc(message, wParam, lParam);
    } catch (...) {
        TApplication::SuspendThrow(std::current_exception());
    }
    return dialog->handled_ ? 1 : 0;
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
    if (g_starting == this) g_starting = nullptr;
    Detach(); // the window system destroyed the dialog
    modal_ = false;
    return int(result);
}

bool TDialog::Create() {
    if (HWindow) return true;
    g_starting = this;
    HWND h = CreateDialogParam(Module ? Module->GetInstance() : nullptr, resId_,
                               Parent ? Parent->HWindow : nullptr, &TDialog::DialogProc, 0);
    if (g_starting == this) g_starting = nullptr;
    return h != nullptr;
}

void TDialog::Destroy(int retVal) {
    if (!HWindow) return;
    if (modal_)
        EndDialog(HWindow, retVal);
    else
        DestroyWindow(HWindow);
}

void TDialog::SetupWindow() { TWindow::SetupWindow(); }

void TDialog::CmOk() {
    if (CanClose()) Destroy(IDOK);
}

void TDialog::CmCancel() { Destroy(IDCANCEL); }

TEdit::TEdit(TWindow* parent, int resourceId, unsigned textLimit, TModule* module)
    : TWindow(parent, resourceId, module), textLimit_(textLimit) {}

TUpDown::TUpDown(TWindow* parent, int resourceId, TWindow* buddy, TModule* module)
    : TWindow(parent, resourceId, module), buddy_(buddy) {}

void TUpDown::SetupWindow() {
    TWindow::SetupWindow();
    if (buddy_ && buddy_->HWindow) SendMessage(UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy_->HWindow), 0);
    SendMessage(UDM_SETRANGE32, WPARAM(unsigned(low_)), LPARAM(high_));
    SendMessage(UDM_SETPOS32, 0, LPARAM(pos_));
    if (buddy_ && buddy_->HWindow) buddy_->SetWindowText(std::to_string(pos_).c_str());
}

void TUpDown::SetRange(int low, int high) {
    low_ = low;
    high_ = high;
    if (HWindow) SendMessage(UDM_SETRANGE32, WPARAM(unsigned(low)), LPARAM(high));
}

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

int TUpDown::GetPos() const { return HWindow ? int(SendMessage(UDM_GETPOS32, 0, 0)) : pos_; }

} // namespace plat
