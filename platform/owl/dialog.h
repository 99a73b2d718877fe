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
    // WM_INITDIALOG with the proposed focus control: runs SetupWindow; true
    // lets the window system put the focus there.
    virtual bool EvInitDialog(HWND focus);
    // Sets the focus to a control (WM_NEXTDLGCTL with the window).
    void SetControlFocus(HWND control);
    LRESULT DefWindowProcA(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    void CmOk();     // closes with IDOK when CanClose agrees
    void CmCancel(); // closes with IDCANCEL

    TResId GetResId() const { return resId_; }
    bool IsModal() const { return modal_; }

    static TResponseTableEntry<GENERIC> __entries[];

protected:
    // Makes the modeless dialog's window from its template (Create runs it);
    // a derived dialog may make it otherwise, with DialogProc as procedure.
    virtual HWND DoCreate();
    static intptr_t DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    TResId resId_;
    bool modal_ = false;
    bool handled_ = false;
};

class TValidator;

// A one-line edit control: an alias of a dialog's control or a new "EDIT"
// window. A validator, when given, is owned: it refuses typed characters that
// make the text invalid input, and IsValid checks the whole text.
class TEdit : public TWindow {
public:
    TEdit(TWindow* parent, int resourceId, unsigned textLimit = 0, TModule* module = nullptr);
    TEdit(TWindow* parent, int id, const char* text, int x, int y, int w, int h, unsigned textLimit = 0,
          bool multiline = false, TModule* module = nullptr);
    ~TEdit() override;
    unsigned TextLimit() const { return textLimit_; }
    const char* GetClassName() override { return "EDIT"; }

    // Replaces (and deletes) the validator; null: none.
    virtual void SetValidator(TValidator* validator);
    TValidator* GetValidator() const { return validator_; }
    // The whole text against the validator (true without one); reportError
    // lets the validator tell the user.
    virtual bool IsValid(bool reportError = false);
    // Refuses to close, and takes the focus, while an enabled edit is invalid.
    bool CanClose() override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;

    void EvChar(unsigned key, long);
    void EvKillFocus(HWND gettingFocus);

    static TResponseTableEntry<GENERIC> __entries[];

private:
    unsigned textLimit_;
    TValidator* validator_ = nullptr;
};

// The window library's message of a child whose text is invalid (wParam the
// child's window), which an edit posts to its parent when it loses the focus.
inline constexpr UINT WM_CHILDINVALID = 0x7FFE;

// A static text of a dialog.
class TStatic : public TWindow {
public:
    TStatic(TWindow* parent, int resourceId, TModule* module = nullptr)
        : TWindow(parent, resourceId, module) {}
};

// A control of a dialog that the program paints or handles itself: an alias
// of the dialog's control by id; its messages reach the object's tables first.
class TControl : public TWindow {
public:
    TControl(TWindow* parent, int resourceId, TModule* module = nullptr)
        : TWindow(parent, resourceId, module) {}
};

// An up-down control (an alias of a dialog's control or a new window) with
// its buddy window, range, base and position.
class TUpDown : public TWindow {
public:
    TUpDown(TWindow* parent, int resourceId, TWindow* buddy = nullptr, TModule* module = nullptr);
    TUpDown(TWindow* parent, int id, int x, int y, int w, int h, TWindow* buddy = nullptr,
            TModule* module = nullptr);
    const char* GetClassName() override;
    void SetupWindow() override;
    void SetRange(int low, int high);
    void GetRange(int& low, int& high) const;
    // The range as one value: the lower limit in the high and the upper in
    // the low 16 bits.
    uint32_t GetRange() const;
    int SetPos(int pos);
    int GetPos() const;
    int SetBase(int base);
    int GetBase() const;
    TWindow* GetBuddy() const { return buddy_; }

private:
    TWindow* buddy_;
    int low_ = 0, high_ = 100, pos_ = 0, base_ = 10;
};

} // namespace plat
