/*
 * Runs an Open or Save dialog through the platform and copies its outcome back into the caller's
 * data. Execute fills an OPENFILENAME and passes the object itself in custData; the static hook
 * picks it up at WM_INITDIALOG and files it under the child dialog's handle. Later messages find
 * their object by that handle until WM_DESTROY drops it.
 */
#include "platform/owl/file_dialog.h"

#include <map>

#include "platform/ui/message_box.h"

namespace plat {

namespace {
// The dialogs running, by their template's child dialog.
std::map<HWND, TOpenSaveDialog*>& Running() {
    static auto* running = new std::map<HWND, TOpenSaveDialog*>;
    return *running;
}
} // namespace

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, TResId templateId, const char* title,
                                 TModule* module)
    : TOpenSaveDialog(parent ? parent->GetHandle() : nullptr, data, templateId, title, module) {}

TOpenSaveDialog::TOpenSaveDialog(HWND parent, TData& data, TResId templateId, const char* title,
                                 TModule* module)
    : parent_(parent), data_(data), templateId_(templateId), title_(title ? title : ""),
      instance_(module ? module->GetInstance() : nullptr) {}

intptr_t TOpenSaveDialog::DialogFunction(UINT, WPARAM, LPARAM) { return 0; }

intptr_t TOpenSaveDialog::HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    TOpenSaveDialog* dialog = nullptr;
    // WM_INITDIALOG is the one message whose lParam leads to the object, so messages that come
    // before it find no entry and get 0.
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<TOpenSaveDialog*>(reinterpret_cast<OPENFILENAME*>(lParam)->custData);
        dialog->handle_ = hwnd;
        Running()[hwnd] = dialog;
    } else if (auto it = Running().find(hwnd); it != Running().end()) {
        dialog = it->second;
    }
    if (!dialog) return 0;
    // DialogFunction sees WM_INITDIALOG before SetupWindow runs, and its answer to that message is
    // replaced by 1.
    intptr_t result = dialog->DialogFunction(message, wParam, lParam);
    if (message == WM_INITDIALOG) {
        dialog->SetupWindow();
        result = 1;
    } else if (message == WM_DESTROY) {
        Running().erase(hwnd);
        dialog->handle_ = nullptr;
    }
    return result;
}

int TOpenSaveDialog::Execute() {
    OPENFILENAME ofn;
    ofn.owner = parent_;
    ofn.instance = instance_;
    ofn.templateName = templateId_;
    ofn.filter = data_.Filter;
    ofn.filterIndex = uint32_t(data_.FilterIndex);
    // The dialog works directly in the caller's buffer, so data_ has to outlive the call.
    ofn.file = data_.FileName.data();
    ofn.maxFile = uint32_t(data_.FileName.size());
    ofn.initialDir = data_.InitialDir;
    ofn.title = title_;
    ofn.flags = data_.Flags;
    ofn.defExt = data_.DefExt;
    ofn.hook = HookProc;
    ofn.custData = reinterpret_cast<LPARAM>(this);
    bool ok = Run(ofn);
    // Filter index, flags and error are copied back after a cancel too.
    data_.FilterIndex = int(ofn.filterIndex);
    data_.Flags = ofn.flags;
    data_.Error = CommDlgExtendedError();
    return ok ? IDOK : IDCANCEL;
}

} // namespace plat
