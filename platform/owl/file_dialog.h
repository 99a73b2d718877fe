#pragma once
// Dialog objects over the platform's Open and Save dialogs.
//
// TData holds what a dialog starts from and what it gives back: flags (OFN_),
// the filter ("description|pattern|..."), the filter index, the name buffer,
// the initial folder and the default extension. A dialog runs once per
// Execute, which answers IDOK or IDCANCEL. While it runs, its handle is the
// child dialog of its template (a dialog without template gets an empty one),
// whose messages go to DialogFunction first: a derived dialog handles them
// there and answers nonzero for those it took. SetupWindow runs once the
// dialog's controls exist.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/owl/window.h"
#include "platform/ui/file_dialog.h"

namespace plat {

class TOpenSaveDialog {
public:
    struct TData {
        TData(uint32_t flags = 0, const std::string& filter = {}, const std::string& initialDir = {},
              const std::string& defExt = {}, size_t maxPath = 0x7FFF, int filterIndex = 0)
            : Flags(flags), Filter(filter), FilterIndex(filterIndex), FileName(maxPath, '\0'),
              InitialDir(initialDir), DefExt(defExt) {}
        uint32_t Flags;
        std::string Filter;
        int FilterIndex;
        std::vector<char> FileName;
        std::string InitialDir;
        std::string DefExt;
        unsigned Error = 0;
    };

    // The template is looked up in the module; the parent may be given as a window of the window system.
    TOpenSaveDialog(TWindow* parent, TData& data, TResId templateId, const char* title, TModule* module);
    TOpenSaveDialog(HWND parent, TData& data, TResId templateId, const char* title, TModule* module);
    virtual ~TOpenSaveDialog() = default;
    TOpenSaveDialog(const TOpenSaveDialog&) = delete;
    TOpenSaveDialog& operator=(const TOpenSaveDialog&) = delete;

    int Execute();
    // The template's child dialog while the dialog runs, else null.
    HWND GetHandle() const { return handle_; }
    TData& GetData() { return data_; }

protected:
    virtual void SetupWindow() {}
    virtual intptr_t DialogFunction(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool Run(OPENFILENAME& ofn) = 0;

private:
    static intptr_t HookProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND parent_;
    TData& data_;
    TResId templateId_;
    std::string title_;
    HINSTANCE instance_;
    HWND handle_ = nullptr;
};

class TFileOpenDialog : public TOpenSaveDialog {
public:
    using TOpenSaveDialog::TOpenSaveDialog;

protected:
    bool Run(OPENFILENAME& ofn) override { return GetOpenFileName(ofn); }
};

class TFileSaveDialog : public TOpenSaveDialog {
public:
    using TOpenSaveDialog::TOpenSaveDialog;

protected:
    bool Run(OPENFILENAME& ofn) override { return GetSaveFileName(ofn); }
};

} // namespace plat
