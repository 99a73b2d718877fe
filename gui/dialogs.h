#pragma once
// The dialog base of the system's own dialogs, the settings dialog over the
// registered settings pages, and the edit with an up-down control.
//
// These are their first forms: what the viewer program calls on them. The
// dialog base remembers start positions per template for the life of the
// process, tells the main window while a modal dialog is open (0x608, wParam
// 0 at set-up and 1 at the end, lParam the dialog object) and passes help
// requests on (0x603); tooltips, the message hook and tab pages come with
// the dialog controls. The settings dialog shows one page at a time in its
// frame; its tree of pages comes with the tree window, until then a page is
// chosen with Select.
#include <cstdint>
#include <vector>

#include "platform/owl/dialog.h"

// ---- Dialog base ------------------------------------------------------------------

class SiDialog : public plat::TDialog {
public:
    // Parent (null: the main window), template, module holding it, help flag.
    SiDialog(plat::TWindow* parent, plat::TResId resId, plat::TModule* module, bool help);
    ~SiDialog() override;

    void SetupWindow() override;
    void Destroy(int retVal = 0) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    virtual unsigned GetDlgHelpID();

    // Remembered start positions by template id; (0x7FFFFFFF, 0x7FFFFFFF)
    // when none is known. Points with 0x7FFFFFFF are not remembered.
    plat::TPoint GetStartPosition();
    static plat::TPoint GetStartPosition(unsigned resId);
    void SetStartPosition(plat::TPoint& p);
    static void SetStartPosition(unsigned resId, plat::TPoint& p);
    // Moves the window to its remembered position, else centres it when asked.
    void SetDialogPosition(bool centre);
    // EnableWindow's answer for the child with this id; 0 when there is none.
    bool EnableDlgItem(unsigned id, bool enable);

    void CmHelp();
    void EvMove();
    bool HelpFlag() const { return state_ & 1; }
    bool SettingUp() const { return state_ & 2; }

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    unsigned Key() const;
    uint8_t state_ = 0;
    bool ended_ = false;
};

// ---- Settings pages and the settings dialog -------------------------------------------

// A settings page: a dialog template shown inside the settings dialog that
// edits a data record which a factory made.
class SyDialog : public SiDialog {
public:
    SyDialog(plat::TResId resId, plat::TModule* module, bool help);
    // Writes the record into the options and releases it; true when the
    // document windows must be told (0x601 with wParam and lParam).
    virtual bool ApplyData(void* data, unsigned int& wParam, long& lParam) = 0;
    virtual void FreeData(void* data) = 0;
    // The page as a child of the settings dialog.
    bool Create() override;
    // 0x601 to the main window.
    static void BroadcastChanges(unsigned int wParam, long lParam);
};

using SyPageFactory = SyDialog* (*)(void*& data);

class SySetupSet;

struct SySetupEntry {
    SySetupEntry(SySetupSet& set, SyPageFactory factory, const char* title, const char* group);
    char* title;       // owned copy
    uint8_t flags = 0; // bits 0-5 depth, 6 has children, 7 expanded
    SyPageFactory factory;
    SyDialog* page = nullptr;
    void* data = nullptr;
    ~SySetupEntry();
    SySetupEntry(const SySetupEntry&) = delete;
    SySetupEntry& operator=(const SySetupEntry&) = delete;
};

class SySetupSet {
public:
    explicit SySetupSet(const char* caption);
    ~SySetupSet();
    SySetupSet(const SySetupSet&) = delete;
    SySetupSet& operator=(const SySetupSet&) = delete;
    // Under the group with that index (outside the set: at the top level).
    void addToGroup(SySetupEntry& entry, int group);
    // Under the first entry of that title (case-insensitive); a title no entry
    // has drops the entry; null adds at the top level.
    void addToGroup(SySetupEntry& entry, const char* group);
    std::vector<SySetupEntry*> entries; // tree order; not owned
    int32_t selection = 0;
    char* caption;
};

namespace SsSet {
// The process-wide set that every library registers its pages in.
extern SySetupSet* sysSet;
} // namespace SsSet

class SySetupDialog : public SiDialog {
public:
    // The set, where the selected page's index is kept (null: the set's own
    // field), help flag.
    SySetupDialog(SySetupSet& set, int* selection, bool help);
    ~SySetupDialog() override;
    void SetupWindow() override;
    void Destroy(int retVal = 0) override;
    // Shows the page with that index (what choosing it in the tree does).
    void Select(int index);
    int CurrentPage() const { return current_; }

private:
    void Load();
    SySetupSet* set_;
    int* selection_;
    int selected_ = -1;
    int current_ = -1;
    bool closing_ = false;
};

// ---- Edit with an up-down control ------------------------------------------------------

class ItUpDownEdit : public plat::TEdit {
public:
    // Edit id, up-down id, text limit (0 none), range and start position.
    ItUpDownEdit(plat::TWindow* parent, int editId, int upDownId, unsigned int textLimit, int low, int high,
                 int start, plat::TModule* module);
    plat::TUpDown* UpDown() const { return upDown_; }

private:
    plat::TUpDown* upDown_;
};
