#pragma once
// The combo boxes of the dialogs. FsComboBox fills its list from an RCDATA
// resource of its module (zero-terminated texts closed by an empty one, passed
// through the translation of resource lists), lets a validator guard the text
// of its edit part (checked when the user tabs out and when the dialog
// closes), puts a newly typed valid text into the list and selects a given
// text. CSCombo keeps a list of numbers sorted and formatted with three
// decimals. FsComboBoxEdit stands for the combo box's own edit child.
#include "gui/flags.h"
#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

// Flag bit 0: the combo box has no edit part (a drop-down list).
class FsComboBoxFlags : public ItFlags {
public:
    virtual bool IsListOnly() const { return flags_ & 1; }
    virtual void SetListOnly(bool on) { flags_ = uint8_t(on ? (flags_ | 1) : (flags_ & ~1)); }

protected:
    ~FsComboBoxFlags() = default;
};

// Message from a combo box's edit: a valid text was left (wParam, lParam 0).
inline constexpr plat::UINT WM_COMBO_TEXT_LEFT = plat::WM_USER + 0x1B;

class FsComboBoxEdit : public plat::TEdit {
public:
    // Made by the combo box; never a window of its own.
    FsComboBoxEdit(plat::TWindow* parent, int id, unsigned textLimit, plat::TModule* module);
    // Takes over the combo box's edit child: its messages come here first.
    void AttachToChild(plat::HWND child);

    void EvKeyDown(unsigned key, long flags);
    void EvKillFocus(plat::HWND gettingFocus);
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];
};

class FsComboBox : public plat::TComboBox, public FsComboBoxFlags {
public:
    // Over the dialog's control; the item list is the RCDATA resource of the same id.
    FsComboBox(plat::TWindow* parent, int resourceId, unsigned textLimit = 0,
               plat::TModule* module = nullptr);
    FsComboBox(plat::TWindow* parent, int resourceId, plat::TResId itemList, unsigned textLimit = 0,
               plat::TModule* module = nullptr);
    // A new combo box window.
    FsComboBox(plat::TWindow* parent, int id, int x, int y, int w, int h, uint32_t style,
               unsigned textLimit = 0, plat::TModule* module = nullptr);

    void SetupWindow() override;
    // The edit's validator (owned by the edit); without an edit the
    // validator is dropped.
    void SetValidator(plat::TValidator* validator);
    plat::TValidator* GetValidator() const { return validator_; }
    bool IsValid(bool reportError);
    // Selects the text, adding it first when the list lacks it.
    void SetText(const char* text);
    bool CanClose() override;
    FsComboBoxEdit* Edit() const { return edit_; }

    void EvChildInvalid(plat::HWND child);
    plat::LRESULT Ev1BMessage(unsigned wParam, long lParam);
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

protected:
    FsComboBoxEdit* edit_;
    plat::TValidator* validator_ = nullptr;
    plat::TResId itemList_;
    bool closing_ = false;
};

class CSCombo : public FsComboBox {
public:
    using FsComboBox::FsComboBox;
    // Inserts the number of the text in order, as "%.3f"; its index, the
    // index of an item with the same value (nothing added), or -1 for an
    // empty text or a value too large to key.
    int add(const char* text);
    plat::LRESULT addString(unsigned wParam, long lParam);
    plat::LRESULT insertString(unsigned wParam, long lParam);
    // The key of a value: times 1000, rounded half away from zero; false when
    // it is not finite or does not fit in 64 bits.
    static bool Key(double value, long long& key);

    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];
};
