#pragma once
// Dialog objects over the window system's dialogs, and control objects that
// alias a dialog's controls by id.
//
// A TDialog is made from a dialog template of its module. Execute runs it
// modally and returns the id of the button that ended it (IDOK, IDCANCEL or
// the retVal handed to Destroy), -1 when the template could not be made. The
// dialog's messages go through its response tables; SetupWindow runs once the
// controls exist and attaches the alias children to them.
#include "platform/owl/window.h"
#include "platform/ui/dialog.h"

namespace plat {

class TDialog : public virtual TWindow {
public:
    TDialog(TWindow* parent, TResId resId, TModule* module = nullptr);
    ~TDialog() override;

    virtual int Execute();
    bool Create() override; // modeless
    void Destroy(int retVal = 0) override;
    void SetupWindow() override;
    LRESULT DefWindowProcA(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    void CmOk();     // closes with IDOK when CanClose agrees
    void CmCancel(); // closes with IDCANCEL

    TResId GetResId() const { return resId_; }
    bool IsModal() const { return modal_; }

    static TResponseTableEntry<GENERIC> __entries[];

private:
    static intptr_t DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    TResId resId_;
    bool modal_ = false;
    bool handled_ = false;
};

// A one-line edit control of a dialog.
class TEdit : public TWindow {
public:
    TEdit(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);
    unsigned TextLimit() const { return textLimit_; }

private:
    unsigned textLimit_;
};

// A static text of a dialog.
class TStatic : public TWindow {
public:
    TStatic(TWindow* parent, int resourceId, TModule* module = nullptr)
        : TWindow(parent, resourceId, module) {}
};

// An up-down control of a dialog with its buddy window and range.
class TUpDown : public TWindow {
public:
    TUpDown(TWindow* parent, int resourceId, TWindow* buddy = nullptr, TModule* module = nullptr);
    void SetupWindow() override;
    void SetRange(int low, int high);
    void GetRange(int& low, int& high) const;
    int SetPos(int pos);
    int GetPos() const;
    TWindow* GetBuddy() const { return buddy_; }

private:
    TWindow* buddy_;
    int low_ = 0, high_ = 100, pos_ = 0;
};

} // namespace plat
