#pragma once
// The dialog base of the system's own dialogs, and the settings dialog over
// the registered settings pages (the edit with an up-down control is in
// edit_helpers.h, tab pages from dialog templates in tab_control.h, this
// library's settings pages in settings_pages.h).
//
// The dialog base gives every dialog alike:
// - tooltips for its controls, by control id: a control with id N >= 25000
//   shows string N of the dialog's module, from its first newline on;
// - a message-filter hook, present while a dialog is open, that relays mouse
//   messages to the tooltips, swallows (with a beep) the mnemonics of hidden
//   static texts and buttons, and turns Ctrl+Tab, Ctrl+PgDn and Ctrl+PgUp
//   into the registered message "DirectChangeTabSelection" (wParam: 1 with
//   Shift or for PgUp, 2 added for PgDn and PgUp; lParam the window);
// - the tab protocol of ItTabControl pages;
// - start positions remembered per template id for the life of the process;
// - help through the main window (0x603: the help id, the help flag);
// - the modal bracket 0x608 at the main window (wParam 0 at set-up, 1 at the
//   end, lParam the dialog object);
// - its texts reloaded and translated when it is set up;
// - repaint corrections for list views and their headers.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/owl/controls.h"
#include "platform/owl/dialog.h"

class Catalog;
class ItTabControl;
class ItTreeWindow;

// A child's window rectangle in its parent's client coordinates.
plat::TRect ChildWindowRect(plat::HWND parent, plat::HWND child);

// The switch of all dialog tooltips.
class FsToolTipTextOwner {
public:
    static bool toolTipEnable;
};

// ---- Dialog base ------------------------------------------------------------------

class SiDialog : public plat::TDialog, public FsToolTipTextOwner {
public:
    // How a rectangle handed to the rectangle forms of the tooltip operations is given.
    enum SideTTRType { ttrScreen = 0, ttrDialogUnits = 1, ttrClient = 2 };

    // Parent (null: the main window), template, module holding it, help flag.
    SiDialog(plat::TWindow* parent, plat::TResId resId, plat::TModule* module, bool help);
    // The same with the module's instance; the dialog owns a module object for it.
    SiDialog(plat::TWindow* parent, plat::TResId resId, plat::HINSTANCE instance, bool help);
    ~SiDialog() override;

    void SetupWindow() override;
    void Destroy(int retVal = 0) override;
    virtual int DoExecute() { return TDialog::Execute(); }
    int Execute() override { return DoExecute(); }
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    bool EvInitDialog(plat::HWND focus) override;
    virtual unsigned GetDlgHelpID();
    // Shows the page of the control's selection.
    virtual void TabControlSelectionProcessing(ItTabControl* control);
    virtual plat::LRESULT EvNotify(unsigned id, plat::NMHDR& info);

    // ---- Tooltips (nothing without a tooltip window) ----
    // Ids 0 and -1 and a null control get no tools.
    void AddToolInfo(plat::HWND control, unsigned id);
    void AddToolInfo(plat::HWND control);
    void AddToolInfo(unsigned id);
    void AddToolInfo(const plat::TRect& rect, unsigned id, SideTTRType type);
    void RemoveToolInfo(plat::HWND control, unsigned id);
    void RemoveToolInfo(plat::HWND control);
    void RemoveToolInfo(unsigned id);
    void RemoveToolInfo(const plat::TRect& rect, unsigned id, SideTTRType type);
    void MoveToolInfo(plat::HWND control, unsigned id);
    void MoveToolInfo(plat::HWND control);
    void MoveToolInfo(unsigned id);
    void MoveToolInfo(const plat::TRect& rect, unsigned id, SideTTRType type);
    // The rectangle in client pixels of the dialog.
    plat::TRect MapToolInfoRect(const plat::TRect& rect, SideTTRType type);
    plat::TTooltip* Tooltip() const { return tooltip_; }

    // ---- Positions ----
    // Remembered start positions by template id; (0x7FFFFFFF, 0x7FFFFFFF)
    // when none is known. Points with 0x7FFFFFFF are not remembered.
    plat::TPoint GetStartPosition();
    static plat::TPoint GetStartPosition(unsigned resId);
    void SetStartPosition(plat::TPoint& p);
    static void SetStartPosition(unsigned resId, plat::TPoint& p);
    // Moves the window to its remembered position, else centres it when asked.
    void SetDialogPosition(bool centre);
    // The positions are not stored: both leave the catalog as it is.
    void Write(Catalog& catalog);
    void Read(Catalog& catalog);

    // Selects tab max(index, 0) of the ItTabControl with that id and shows its page.
    void SetupTabControlSelection(unsigned id, int index);
    // EnableWindow's answer for the child with this id; 0 when there is none.
    bool EnableDlgItem(unsigned id, bool enable);

    // ---- Handlers ----
    void CmHelp();
    void EvHelp(plat::HELPINFO* info);
    void EvMove();
    void EvPaint();
    void EvChildInvalid(plat::HWND child);
    plat::LRESULT EvMenuChar(unsigned ch);
    plat::LRESULT EvDirectChangeTabSelection(plat::WPARAM wParam, plat::LPARAM lParam);

    bool HelpFlag() const { return state_ & 1; }
    bool SettingUp() const { return state_ & 2; }

    // The registered message the hook posts for Ctrl+Tab.
    static plat::UINT TabMessage();
    // Whether the message hook is installed; the number of open dialogs.
    static bool HookInstalled();
    static int OpenDialogCount();

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    static plat::LRESULT HookProc(int code, plat::WPARAM wParam, plat::LPARAM lParam);
    void Init(bool help);
    unsigned Key() const;
    // Adds, removes or moves the tool of a rectangle (client pixels); `both`
    // adds the window tool as well.
    void ToolOp(plat::UINT op, plat::HWND control, unsigned id, const plat::RECT& rect, bool withWindow);
    bool HasTooltip() const;
    plat::RECT ControlRect(plat::HWND control) const;

    plat::TTooltip* tooltip_ = nullptr;
    plat::TModule* ownModule_ = nullptr;
    uint8_t state_ = 0;
    bool listed_ = false;
};

// ---- Settings pages and the settings dialog -------------------------------------------

// A settings page: a dialog template shown inside the settings dialog that
// edits a data record which a factory made.
class SyDialog : public SiDialog {
public:
    SyDialog(plat::TResId resId, plat::TModule* module, bool help);
    // Runs the page's validators; child-invalid reports are ignored meanwhile.
    bool CanClose() override;
    // Writes the record into the options and releases it; true when the
    // document windows must be told (0x601 with wParam and lParam).
    virtual bool ApplyData(void* data, unsigned int& wParam, long& lParam) = 0;
    virtual void FreeData(void* data) = 0;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    void EvChildInvalid(plat::HWND child);

    // Runs one page alone as a modal dialog; ApplyData's answer on OK, false
    // on Cancel or when the factory gave nothing.
    static bool ExecuteDialog(SyDialog* (*factory)(void*&));
    // 0x601 to the main window.
    static void BroadcastChanges(unsigned int wParam, long lParam);
    // The owner of the popups the page opens (colour choices, a provider's
    // settings): the page when it runs alone, else the settings dialog.
    plat::HWND PopupOwner() const;

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

protected:
    // The page as a child of its parent: the template as a child dialog, the
    // controls outside its frame 23110 hidden. Null when the template is
    // missing or in the extended form.
    plat::HWND DoCreate() override;

private:
    bool closing_ = false;
};

using SyPageFactory = SyDialog* (*)(void*& data);

class SySetupSet;

struct SySetupEntry {
    // The set, the factory, the title and the title of the group (null: the
    // top level); a group title that no entry has drops the entry.
    SySetupEntry(SySetupSet& set, SyPageFactory factory, const char* title, const char* group,
                 bool unused = false);
    // The same with the group given as an entry; one not in the set puts the
    // entry at the top level.
    SySetupEntry(SySetupSet& set, SyPageFactory factory, const char* title, SySetupEntry& group,
                 bool unused = false);
    ~SySetupEntry();
    SySetupEntry(const SySetupEntry&) = delete;
    SySetupEntry& operator=(const SySetupEntry&) = delete;

    // An error of an entry: "SySetupEntry - <what> : <detail>".
    class xentry : public std::runtime_error {
    public:
        xentry(const char* what, const char* detail);
    };

    char* title;       // owned copy
    uint8_t flags = 0; // bits 0-5 depth, 6 has children, 7 expanded
    SyPageFactory factory;
    SyDialog* page = nullptr;
    void* data = nullptr;
};

class SySetupSet {
public:
    explicit SySetupSet(const char* caption);
    ~SySetupSet();
    SySetupSet(const SySetupSet&) = delete;
    SySetupSet& operator=(const SySetupSet&) = delete;
    // Under the group with that index, after its last descendant (outside the
    // set: at the top level, at the end).
    void addToGroup(SySetupEntry& entry, int group);
    // Under the first entry of that title (case-insensitive); a title no entry
    // has drops the entry; null adds at the top level.
    void addToGroup(SySetupEntry& entry, const char* group);
    // Under that entry; one not in the set puts the entry at the top level.
    void addToGroup(SySetupEntry& entry, SySetupEntry& group);
    std::vector<SySetupEntry*> entries; // tree order; not owned
    int32_t selection = 0;
    char* caption;
};

namespace SsSet {
// The process-wide set that every library registers its pages in.
extern SySetupSet* sysSet;
// The set, made on first use (registrations at load may come before it is).
SySetupSet* Get();
} // namespace SsSet

class SySetupDialog : public SiDialog {
public:
    // The set, where the selected page's index is kept (null: the set's own
    // field), help flag.
    SySetupDialog(SySetupSet& set, int* selection, bool help);
    ~SySetupDialog() override;
    void SetupWindow() override;
    void Destroy(int retVal = 0) override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    plat::LRESULT EvNotify(unsigned id, plat::NMHDR& info) override;

    // Shows the page of the tree's selection (what choosing a node does).
    void Load();
    void CmHelp();
    void EvHelp(plat::HELPINFO* info);
    void CmOk() { TDialog::CmOk(); }
    void CmCancel() { TDialog::CmCancel(); }
    // The next (wParam 0) or previous page, for Ctrl+Tab, Ctrl+PgDn, Ctrl+PgUp.
    plat::LRESULT EvChangePage(plat::WPARAM wParam, plat::LPARAM lParam);
    int CurrentPage() const { return current_; }
    ItTreeWindow* Tree() const { return tree_; }

    // An error of the dialog: "SySetupDialog - <what> : <detail>".
    class xsetup : public std::runtime_error {
    public:
        xsetup(const char* what, const char* detail);
    };

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

private:
    ItTreeWindow* tree_;
    plat::TStatic* caption_;
    plat::TStatic* frame_;
    SySetupSet* set_;
    int* selection_;
    int current_ = -1;
    bool closing_ = false;
};
