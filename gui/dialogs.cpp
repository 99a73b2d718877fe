/*
 * Runs the program's dialogs: it remembers where each template last stood, feeds tooltips, handles
 * page keys and shows settings pages, either alone or in one dialog beside a tree. An SiDialog
 * enters the shared state in SetupWindow and leaves it in Destroy; one message hook serves the
 * open dialogs while there are any. Settings entries register in a set whose vector order is also
 * the order of the tree's nodes, so an index means the same in both. The setup dialog makes a page
 * when its node is first selected, keeps it while others are shown, and at closing hands each
 * page's data to ApplyData or FreeData.
 */
#include "gui/dialogs.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

#include "gui/tab_control.h"
#include "gui/tree_window.h"
#include "platform/registry/nocase.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "system/module01.h"
#include "system/opt_container.h"
#include "system/res_strings.h"
#include "system/sys_helpers.h"

using namespace plat;

namespace {

// Marks a coordinate as not set. SetStartPosition refuses points containing it, so a stored
// position never looks like a missing one.
constexpr int32_t kNoPosition = 0x7FFFFFFF;

enum : unsigned {
    kSetupDialogId = 23100,
    kSetupTree = 23101,
    kSetupCaption = 23102,
    // Looked up in the setup dialog and in its pages alike: a page whose template has a control
    // with this id is cropped and placed by it.
    kSetupFrame = 23110,
    kSetupCaptionString = 20717,
    kIdHelp = 9,
    // Control ids from here on are also the ids of their tip strings; controls with lower ids get
    // an empty tip.
    kFirstTipString = 25000,
    // wParam of the page request: back (Shift+Tab, PgUp); by PgDn or PgUp.
    kPageBack = 1,
    // A bit beside kPageBack: Ctrl+Shift+Tab sends 1, Ctrl+PgDn 2 and Ctrl+PgUp 3.
    kPageKey = 2,
    kChildInvalid = 0x7FFE,
};

// The dialog resources of this file, added to the library's module on first use.
HINSTANCE Resources() {
    static HINSTANCE module = [] {
        HINSTANCE m = Z5View01Instance();
        static const StringDecl strings[] = {{kSetupCaptionString, "Настройка параметров системы"}};
        AddStrings(m, strings);
        DialogDecl d;
        d.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        d.cx = 356;
        d.cy = 221;
        d.caption = "Настройки";
        d.items = {{kTreeViewClass, "", kSetupTree,
                    WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                        TVS_SHOWSELALWAYS,
                    2, 1, 134, 194},
                   {"STATIC", "", kSetupFrame, WS_VISIBLE | WS_BORDER, 138, 16, 214, 179},
                   {"BUTTON", "OK", IDOK, WS_VISIBLE | WS_TABSTOP, 40, 203, 60, 14},
                   {"BUTTON", "Отмена", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 149, 203, 60, 14},
                   {"BUTTON", "С&правка", kIdHelp, WS_VISIBLE | WS_TABSTOP, 250, 203, 60, 14},
                   {"STATIC", "", kSetupCaption, WS_VISIBLE, 139, 3, 209, 10}};
        AddDialog(m, kSetupDialogId, d);
        return m;
    }();
    return module;
}

TWindow* MainWindowObject() {
    TApplication* app = TApplication::Current();
    return app ? app->GetMainWindow() : nullptr;
}

// With compare 0 the whole class name must match, else only its first compare characters; case is
// ignored.
bool IsClass(HWND hwnd, const char* name, size_t compare = 0) {
    char buffer[257];
    if (GetClassName(hwnd, buffer, sizeof buffer) <= 0) return false;
    return compare ? strncasecmp(buffer, name, compare) == 0 : strcasecmp(buffer, name) == 0;
}

// ---- Process-wide state of the dialog base ----

struct SiToolTipInfo {
    // Both pointers are borrowed: the record is added in SetupWindow and must be gone before the
    // dialog is. The tooltip may be null.
    SiDialog* dialog;
    TTooltip* tooltip;
};

struct SiLvControlDescriptor {
    uint32_t id;
    std::vector<int> columns;
};

// What is remembered per dialog template; the tab-control and list-view
// records are kept for the layout of the record and stay empty.
struct SiDlgDescriptor {
    // The value of SiDialog::Key(); there is one record per key.
    uint32_t key;
    TPoint start{kNoPosition, kNoPosition};
    std::vector<uint64_t> tabControls;
    std::vector<SiLvControlDescriptor> listViews;
};

// hook is set with the first item of open and removed with the last. hookGuard stops HookProc from
// entering itself. The header fields are shared by the list views of all dialogs.
struct DialogBaseState {
    std::vector<SiToolTipInfo> open;
    HHOOK hook = nullptr;
    bool hookGuard = false;
    std::vector<SiDlgDescriptor> records;
    RECT headerRect{0, 0, 0, 0};
    bool headerChanged = false;
};

// Never deleted, so dialogs destroyed while the program's static objects are torn down still find
// it.
DialogBaseState& State() {
    static auto* state = new DialogBaseState;
    return *state;
}

// The pointer leads into a vector: do not keep it past the next added record.
SiDlgDescriptor* Record(unsigned key) {
    for (SiDlgDescriptor& d : State().records)
        if (d.key == key) return &d;
    return nullptr;
}

// Whether `window` is the dialog's window or lies inside it.
bool Within(SiDialog* dialog, HWND window) {
    return dialog->HWindow && window && (window == dialog->HWindow || IsChild(dialog->HWindow, window));
}

// Controls without an id of their own: 0 and -1 (0xFFFF in a template's 16-bit id).
bool NoToolId(unsigned id) { return id == 0 || id == 0xFFFFFFFFu || id == 0xFFFFu; }

// Rounds down for negative values too: -5 gives -3, where -5 / 2 would give -2. Load needs this
// for pages larger than the frame.
int FloorHalf(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// The caller frees the copy with delete[]; null gives an empty text, so titles and captions can be
// compared without a null check.
char* CopyTextOrEmpty(const char* text) {
    if (!text) text = "";
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

template <auto F>
LRESULT OwlNotify(TEventHandler& h, WPARAM w, LPARAM l) {
    auto* info = reinterpret_cast<NMHDR*>(l);
    if (!info) return 0;
    return (owl_detail::Object<F>(h).*F)(unsigned(w), *info);
}
template <auto F>
LRESULT OwlHelp(TEventHandler& h, WPARAM, LPARAM l) {
    (owl_detail::Object<F>(h).*F)(reinterpret_cast<HELPINFO*>(l));
    return 1;
}
template <auto F>
LRESULT OwlChar(TEventHandler& h, WPARAM w, LPARAM) {
    // Only the low byte is the character; the high word of WM_MENUCHAR's wParam carries the menu
    // type.
    return (owl_detail::Object<F>(h).*F)(unsigned(w & 0xFF));
}

} // namespace

// While this is false, EvNotify leaves requests for tip texts to the default processing.
bool FsToolTipTextOwner::toolTipEnable = true;

TRect ChildWindowRect(HWND parent, HWND child) {
    RECT r{0, 0, 0, 0};
    plat::GetWindowRect(child, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    plat::ScreenToClient(parent, &a);
    plat::ScreenToClient(parent, &b);
    return TRect(a.x, a.y, b.x, b.y);
}

// ---- SiDialog ----------------------------------------------------------------------------

TResponseTableEntry<GENERIC> SiDialog::__entries[] = {
    {WM_MENUCHAR, 0, &OwlChar<&SiDialog::EvMenuChar>},
    {WM_COMMAND, kIdHelp, &OwlVoid<&SiDialog::CmHelp>},
    {kChildInvalid, 0, &OwlHwnd<&SiDialog::EvChildInvalid>},
    {WM_HELP, 0, &OwlHelp<&SiDialog::EvHelp>},
    {WM_MOVE, 0, &OwlVoid<&SiDialog::EvMove>},
    {WM_PAINT, 0, &OwlVoid<&SiDialog::EvPaint>},
    {WM_NOTIFY, 0, &OwlNotify<&SiDialog::EvNotify>},
    {0, 0, nullptr},
};

// The number is assigned by Windows at run time, so it cannot stand in the constant __entries
// table; Find compares it separately.
UINT SiDialog::TabMessage() {
    static UINT message = RegisterWindowMessage("DirectChangeTabSelection");
    return message;
}

bool SiDialog::HookInstalled() { return State().hook != nullptr; }
int SiDialog::OpenDialogCount() { return int(State().open.size()); }

// TWindow is a virtual base, initialised by the most derived class alone. A class derived from
// this one must therefore pass the parent and module to TWindow itself, as SyDialog does.
SiDialog::SiDialog(TWindow* parent, TResId resId, TModule* module, bool help)
    : TWindow(parent ? parent : MainWindowObject(), nullptr, module),
      TDialog(parent ? parent : MainWindowObject(), resId, module) {
    Init(help);
}

SiDialog::SiDialog(TWindow* parent, TResId resId, HINSTANCE instance, bool help)
    : TWindow(parent ? parent : MainWindowObject(), nullptr, nullptr),
      TDialog(parent ? parent : MainWindowObject(), resId, nullptr), ownModule_(new TModule(instance)) {
    // The module object exists only after the bases are built, so Module is set here, before Init
    // hands it to the tooltip.
    Module = ownModule_;
    Init(help);
}

void SiDialog::Init(bool help) {
    tooltip_ = new (std::nothrow) TTooltip(nullptr, true, Module);
    // Bit 0 of state_ keeps the help flag; bit 1 is set while SetupWindow runs.
    state_ = help ? 1 : 0;
    Attr.Style &= ~WS_CLIPCHILDREN;
    // Above another modal popup, not beside it.
    TWindow* main = MainWindowObject();
    // A disabled main window means that a modal window is open over it. A parent other than the
    // main window is left as given.
    if (main && Parent == main && main->HWindow && !main->IsWindowEnabled()) {
        HWND popup = GetLastPopupWindow();
        if (TWindow* above = popup ? GetWindowPtr(popup) : nullptr) SetParent(above);
    }
}

SiDialog::~SiDialog() {
    // Takes the dialog out of the shared list, if it is still there, before the tooltip named in
    // its record is deleted.
    SiDialog::Destroy(IDCANCEL);
    delete tooltip_;
    tooltip_ = nullptr;
    delete ownModule_;
}

// For a template given by number this is that number. It keys the remembered position and is the
// default help id.
unsigned SiDialog::Key() const { return unsigned(reinterpret_cast<uintptr_t>(GetResId().Raw())); }

bool SiDialog::Find(TEventInfo& info, TEqualOperator equal) {
    if (info.Msg == TabMessage()) {
        static TResponseTableEntry<GENERIC> tab = {0, 0, &OwlRaw<&SiDialog::EvDirectChangeTabSelection>};
        info.Entry = &tab;
        return true;
    }
    return SearchEntries(__entries, info, equal) || TDialog::Find(info, equal);
}

void SiDialog::SetupWindow() {
    state_ |= 2;
    // Announces the opening of a modal dialog with wParam 0; Destroy sends the matching 1.
    if (IsModal()) MainChildBroadcastMessage(WM_Z5_POPUP_BRACKET, 0, reinterpret_cast<LPARAM>(this));
    TDialog::SetupWindow();
    // A modeless dialog inside another dialog, such as a settings page, is not moved here: its
    // parent places it.
    if (IsModal() || !(Parent && Parent->HWindow && IsDlgClassName(Parent->HWindow))) SetDialogPosition(true);
    // The tooltip needs its window before the loop over the children below, as AddToolInfo does
    // nothing without one.
    if (tooltip_ && !tooltip_->HWindow) tooltip_->Create();
    State().open.push_back({this, tooltip_});
    listed_ = true;
    // One hook for this thread serves all open dialogs.
    if (!State().hook)
        State().hook = SetWindowsHookEx(WH_MSGFILTER, &SiDialog::HookProc, nullptr, GetCurrentThreadId());
    for (HWND c = GetWindow(HWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) AddToolInfo(c);
    HINSTANCE instance = Module ? Module->GetInstance() : nullptr;
    ZGReLoadDlg(HWindow, instance, GetResId(), false);
    ConvertLangWindow(HWindow);
    state_ &= uint8_t(~2u);
}

void SiDialog::Destroy(int retVal) {
    // listed_ is true from SetupWindow to the first Destroy, so the closing message is sent once
    // even when the destructor calls Destroy again.
    if (IsModal() && HWindow && listed_)
        MainChildBroadcastMessage(WM_Z5_POPUP_BRACKET, 1, reinterpret_cast<LPARAM>(this));
    auto& open = State().open;
    auto it =
        std::find_if(open.begin(), open.end(), [this](const SiToolTipInfo& i) { return i.dialog == this; });
    if (it != open.end()) open.erase(it);
    listed_ = false;
    // The last dialog to go removes the hook; the next one to open installs it anew.
    if (open.empty() && State().hook) {
        UnhookWindowsHookEx(State().hook);
        State().hook = nullptr;
    }
    TDialog::Destroy(retVal);
}

// Sees the messages of dialog loops before the dialog does. Returning 1 swallows the message, 0
// lets it go on.
LRESULT SiDialog::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    DialogBaseState& s = State();
    if (code < 0) return CallNextHookEx(s.hook, code, wParam, lParam);
    // The messages sent below may run code that pumps messages itself; such nested calls pass
    // everything through.
    if (code != MSGF_DIALOGBOX || s.hookGuard) return 0;
    auto* msg = reinterpret_cast<MSG*>(lParam);
    if (!msg) return 0;
    s.hookGuard = true;
    // Lowers the flag on every way out; if it stayed up, the hook would ignore all later messages.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{s.hookGuard};
    // A copy: a relayed message may open or close dialogs.
    std::vector<SiToolTipInfo> open = s.open;
    if (msg->message >= WM_MOUSEMOVE && msg->message <= WM_MBUTTONDBLCLK) {
        for (const SiToolTipInfo& i : open)
            if (Within(i.dialog, msg->hwnd) && i.tooltip && i.tooltip->HWindow) {
                // The tooltip tracks the mouse through these relayed messages. Only the first
                // dialog in the list that contains the window gets them.
                plat::SendMessage(i.tooltip->HWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
                break;
            }
    }
    // Alt with the mnemonic of a hidden control must not activate it. With a hidden, enabled
    // button "&Save", Alt+S beeps and goes no further.
    if (msg->message == WM_SYSKEYDOWN) {
        char key[2] = {char(msg->wParam & 0xFF), 0};
        for (const SiToolTipInfo& i : open) {
            if (!Within(i.dialog, msg->hwnd)) continue;
            for (HWND c = GetWindow(i.dialog->HWindow, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                uint32_t style = WindowStyle(c);
                // Only hidden controls that are not disabled are of interest.
                if ((style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
                if (!IsClass(c, "STATIC") && !IsClass(c, "BUTTON")) continue;
                char text[256];
                plat::GetWindowText(c, text, sizeof text);
                const char* amp = std::strchr(text, '&');
                if (!amp || !amp[1]) continue;
                char mnemonic[2] = {amp[1], 0};
                if (CompareNoCase(mnemonic, key) == 0) {
                    MessageBeep(0xFFFFFFFF);
                    return 1;
                }
            }
        }
    }
    // Ctrl+Tab, and Ctrl+PgDn and Ctrl+PgUp as well, ask for the next or previous page.
    const bool pageKey = msg->wParam == VK_TAB || msg->wParam == VK_NEXT || msg->wParam == VK_PRIOR;
    // A negative key state means that the key is held down.
    if (msg->message == WM_KEYDOWN && pageKey && GetKeyState(VK_CONTROL) < 0) {
        const bool back = msg->wParam == VK_TAB ? GetKeyState(VK_SHIFT) < 0 : msg->wParam == VK_PRIOR;
        for (const SiToolTipInfo& i : open)
            if (Within(i.dialog, msg->hwnd)) {
                // Posted, so the page changes after the hook has returned. The setup dialog is
                // listed before the pages inside it, so it gets the request rather than the page
                // that has the focus.
                plat::PostMessage(i.dialog->HWindow, TabMessage(),
                                  (back ? WPARAM(kPageBack) : WPARAM(0)) |
                                      (msg->wParam == VK_TAB ? WPARAM(0) : WPARAM(kPageKey)),
                                  reinterpret_cast<LPARAM>(msg->hwnd));
                return 1;
            }
    }
    return 0;
}

// ---- Tooltips ----

bool SiDialog::HasTooltip() const { return tooltip_ && tooltip_->HWindow && IsWindow(tooltip_->HWindow); }

RECT SiDialog::ControlRect(HWND control) const { return ChildWindowRect(HWindow, control); }

// A control is registered twice: by its window, and by its id with its rectangle. Windows sends
// mouse messages over a disabled control to the dialog, where only the rectangle matches. The
// texts are asked for through TTN_NEEDTEXT.
void SiDialog::ToolOp(UINT op, HWND control, unsigned id, const RECT& rect, bool withWindow) {
    TOOLINFO info;
    info.hwnd = HWindow;
    info.lpszText = LPSTR_TEXTCALLBACK;
    if (op == TTM_NEWTOOLRECT) {
        info.uId = id;
        if (!plat::SendMessage(tooltip_->HWindow, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&info))) {
            // A tool the tooltip does not know yet is added instead, so moving also works for
            // controls that were never registered.
            ToolOp(TTM_ADDTOOL, control, id, rect, withWindow);
            return;
        }
        // An unchanged rectangle sends nothing to the tooltip.
        if (info.rect.left == rect.left && info.rect.top == rect.top && info.rect.right == rect.right &&
            info.rect.bottom == rect.bottom)
            return;
        info.rect = rect;
        plat::SendMessage(tooltip_->HWindow, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&info));
        return;
    }
    if (withWindow) {
        TOOLINFO byWindow = info;
        byWindow.uFlags = TTF_IDISHWND;
        byWindow.uId = reinterpret_cast<uintptr_t>(control);
        plat::SendMessage(tooltip_->HWindow, op, 0, reinterpret_cast<LPARAM>(&byWindow));
    }
    info.uId = id;
    info.rect = rect;
    plat::SendMessage(tooltip_->HWindow, op, 0, reinterpret_cast<LPARAM>(&info));
}

void SiDialog::AddToolInfo(HWND control, unsigned id) {
    if (!HasTooltip() || !control || NoToolId(id)) return;
    ToolOp(TTM_ADDTOOL, control, id, ControlRect(control), true);
}
void SiDialog::AddToolInfo(HWND control) { AddToolInfo(control, unsigned(GetDlgCtrlID(control))); }
// Without a dialog window or such a control the handle is null, and the call does nothing.
void SiDialog::AddToolInfo(unsigned id) { AddToolInfo(HWindow ? GetDlgItem(HWindow, int(id)) : nullptr, id); }
// An area without a control of its own is registered by rectangle only.
void SiDialog::AddToolInfo(const TRect& rect, unsigned id, SideTTRType type) {
    if (HasTooltip()) ToolOp(TTM_ADDTOOL, nullptr, id, MapToolInfoRect(rect, type), false);
}

void SiDialog::RemoveToolInfo(HWND control, unsigned id) {
    if (!HasTooltip() || !control || NoToolId(id)) return;
    ToolOp(TTM_DELTOOL, control, id, ControlRect(control), true);
}
void SiDialog::RemoveToolInfo(HWND control) { RemoveToolInfo(control, unsigned(GetDlgCtrlID(control))); }
void SiDialog::RemoveToolInfo(unsigned id) {
    RemoveToolInfo(HWindow ? GetDlgItem(HWindow, int(id)) : nullptr, id);
}
// The tooltip finds the tool by dialog window and id; the rectangle plays no part in the removal.
void SiDialog::RemoveToolInfo(const TRect& rect, unsigned id, SideTTRType type) {
    if (HasTooltip()) ToolOp(TTM_DELTOOL, nullptr, id, MapToolInfoRect(rect, type), false);
}

// Call this after moving a control: the tool registered by window follows by itself, the one
// registered by rectangle does not.
void SiDialog::MoveToolInfo(HWND control, unsigned id) {
    if (!HasTooltip() || !control || NoToolId(id)) return;
    ToolOp(TTM_NEWTOOLRECT, control, id, ControlRect(control), true);
}
void SiDialog::MoveToolInfo(HWND control) { MoveToolInfo(control, unsigned(GetDlgCtrlID(control))); }
void SiDialog::MoveToolInfo(unsigned id) {
    MoveToolInfo(HWindow ? GetDlgItem(HWindow, int(id)) : nullptr, id);
}
void SiDialog::MoveToolInfo(const TRect& rect, unsigned id, SideTTRType type) {
    if (HasTooltip()) ToolOp(TTM_NEWTOOLRECT, nullptr, id, MapToolInfoRect(rect, type), false);
}

// Gives client coordinates; types other than the two tested are passed through unchanged. With
// dialog base units of 6 by 13 pixels, x = 40 becomes 40 * 6 / 4 = 60 and y = 16 becomes 16 * 13 /
// 8 = 26.
TRect SiDialog::MapToolInfoRect(const TRect& rect, SideTTRType type) {
    RECT r = rect;
    if (type == ttrScreen) {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        plat::ScreenToClient(HWindow, &a);
        plat::ScreenToClient(HWindow, &b);
        r = {a.x, a.y, b.x, b.y};
    } else if (type == ttrDialogUnits) {
        MapDialogRect(HWindow, &r);
    }
    return r;
}

// ---- Notifications ----

LRESULT SiDialog::EvNotify(unsigned, NMHDR& info) {
    if (info.code == TCN_SELCHANGE) {
        if (auto* tab = dynamic_cast<ItTabControl*>(GetWindowPtr(info.hwndFrom)))
            TabControlSelectionProcessing(tab);
    }
    int code = int(info.code);
    // These are notifications of a list view's header, so the header's parent is the list. Code
    // -300 compares the list's client area with the last one seen, and -301 repaints the list with
    // a margin of one pixel if it had changed. A different list counts as a change too.
    if (code <= -300 && code >= -399 && info.hwndFrom) {
        HWND list = plat::GetParent(info.hwndFrom);
        if (list && plat::IsWindowVisible(list)) {
            if (plat::GetFocus() != list) SetControlFocus(list);
            DialogBaseState& s = State();
            if (code == -300) {
                RECT r;
                plat::GetClientRect(list, &r);
                if (std::memcmp(&r, &s.headerRect, sizeof r) != 0) s.headerChanged = true;
                s.headerRect = r;
            } else if (code == -301 && s.headerChanged) {
                RECT r = ControlRect(list);
                r = {r.left - 1, r.top - 1, r.right + 1, r.bottom + 1};
                InvalidateRect(HWindow, &r, true);
                s.headerChanged = false;
            }
        }
    }
    // The default processing goes first, so that the tip text set below is the one that stays.
    LRESULT result = DefaultProcessing();
    if (info.code == TTN_NEEDTEXT && toolTipEnable) {
        auto& text = static_cast<TTooltipText&>(reinterpret_cast<NMTTDISPINFO&>(info));
        uintptr_t id = info.idFrom;
        // For a tool registered by window idFrom is a handle; turning it into the control's id
        // gives both registrations the same text.
        if (text.uFlags & TTF_IDISHWND) id = uintptr_t(unsigned(GetDlgCtrlID(reinterpret_cast<HWND>(id))));
        std::string tip;
        if (unsigned(id) >= kFirstTipString) {
            HINSTANCE instance = Module ? Module->GetInstance() : nullptr;
            const char* s = ItResId(unsigned(id), instance);
            if (s) tip = s;
            // Only the part after the first line break is the tip: "Opens a file\nOpen" shows
            // "Open". A string without a break is shown whole.
            size_t newline = tip.find('\n');
            if (newline != std::string::npos) tip.erase(0, newline + 1);
        }
        text.CopyText(tip.c_str());
    }
    return result;
}

void SiDialog::TabControlSelectionProcessing(ItTabControl* control) {
    if (control) control->ProcessSelect(-1);
}

void SiDialog::SetupTabControlSelection(unsigned id, int index) {
    HWND child = HWindow ? GetDlgItem(HWindow, int(id)) : nullptr;
    auto* tab = dynamic_cast<ItTabControl*>(child ? GetWindowPtr(child) : nullptr);
    if (!tab) return;
    // A selection made by code raises no TCN_SELCHANGE in Windows, so the page change is processed
    // here directly. A negative index selects the first tab.
    tab->SetSel(std::max(index, 0));
    TabControlSelectionProcessing(tab);
}

bool SiDialog::EvInitDialog(HWND focus) {
    bool result = TDialog::EvInitDialog(focus);
    // False tells Windows that the focus is already set; it is returned when the tab control has
    // given the focus to an item.
    if (auto* tab = dynamic_cast<ItTabControl*>(focus ? GetWindowPtr(focus) : nullptr))
        return !tab->SetStartFocusedItem();
    return result;
}

LRESULT SiDialog::EvMenuChar(unsigned ch) {
    // The loop runs over a copy, because a handler may change the list of children. The result has
    // 1 (MNC_CLOSE) in its high word: Windows closes the menu instead of beeping at an unknown
    // key.
    for (TWindow* child : std::vector<TWindow*>(Children())) {
        auto* tab = dynamic_cast<ItTabControl*>(child);
        if (tab && tab->HWindow && tab->IsWindowVisible() && tab->ProcessMenuChar(ch)) return 0x10000;
    }
    return DefaultProcessing();
}

LRESULT SiDialog::EvDirectChangeTabSelection(WPARAM wParam, LPARAM lParam) {
    // The tab controls are asked in turn, and the first that accepts the request ends the search.
    for (TWindow* child : std::vector<TWindow*>(Children())) {
        auto* tab = dynamic_cast<ItTabControl*>(child);
        if (tab && tab->HWindow &&
            tab->ProcessDirectChangeSelection(reinterpret_cast<HWND>(lParam), (wParam & kPageBack) == 0))
            return 1;
    }
    // Without pages Ctrl+Tab moves the focus as Tab does; Ctrl+PgDn and Ctrl+PgUp do nothing.
    if (!(wParam & kPageKey)) plat::SendMessage(HWindow, WM_NEXTDLGCTL, (wParam & kPageBack) ? 1 : 0, 0);
    return 1;
}

void SiDialog::EvPaint() {
    HWND focus = plat::GetFocus();
    if (!(focus && plat::GetParent(focus) == HWindow && IsClass(focus, "SysListView32"))) {
        DefaultProcessing();
        return;
    }
    // The focus goes to the previous control before painting. The UpdateWindow below sends another
    // WM_PAINT at once, which would come this way again if the list view still had the focus.
    plat::SendMessage(HWindow, WM_NEXTDLGCTL, 1, 0);
    DefaultProcessing();
    RECT r = ControlRect(focus);
    InvalidateRect(HWindow, &r, true);
    UpdateWindow(HWindow);
    SetControlFocus(focus); // back onto the list view
}

void SiDialog::EvChildInvalid(HWND child) {
    if (!child) return;
    // The page of a tab control that holds the invalid control comes forward.
    unsigned id = unsigned(GetDlgCtrlID(child));
    for (TWindow* c : std::vector<TWindow*>(Children()))
        if (auto* tab = dynamic_cast<ItTabControl*>(c); tab && tab->ProcessChildInvalid(id)) break;
    // Reported only after the page has come forward, so the user sees the field in question.
    if (TWindow* object = GetWindowPtr(child))
        if (auto* edit = dynamic_cast<TEdit*>(object)) edit->IsValid(true);
}

// ---- Positions and help ----

unsigned SiDialog::GetDlgHelpID() { return Key(); }

// Every move of a dialog is remembered for the next one of its template.
void SiDialog::EvMove() {
    DefaultProcessing();
    // Screen coordinates, as SetDialogPosition needs them for a popup window.
    TPoint corner = GetWindowRect().TopLeft();
    SetStartPosition(corner);
}

TPoint SiDialog::GetStartPosition() { return GetStartPosition(Key()); }

TPoint SiDialog::GetStartPosition(unsigned resId) {
    SiDlgDescriptor* d = Record(resId);
    return d ? d->start : TPoint(kNoPosition, kNoPosition);
}

void SiDialog::SetStartPosition(TPoint& p) { SetStartPosition(Key(), p); }

// Overwrites the template's record or adds the first one; a point that is not set changes nothing.
void SiDialog::SetStartPosition(unsigned resId, TPoint& p) {
    if (p.x == kNoPosition || p.y == kNoPosition) return;
    if (SiDlgDescriptor* d = Record(resId)) {
        d->start = p;
        return;
    }
    SiDlgDescriptor d;
    d.key = resId;
    d.start = p;
    State().records.push_back(std::move(d));
}

// A remembered position wins. Without one the dialog is centred, or left where it is when centre
// is false.
void SiDialog::SetDialogPosition(bool centre) {
    if (!HWindow) return;
    TPoint p = GetStartPosition();
    if (p.x != kNoPosition && p.y != kNoPosition)
        plat::SetWindowPos(HWindow, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else if (centre)
        SetCentreDlgPos(HWindow);
}

// Nothing goes through the catalogue; the positions are held in State() only.
void SiDialog::Write(Catalog&) {}
void SiDialog::Read(Catalog&) {}

// The result is that of EnableWindow, whether the item was disabled before, and not a sign of
// success; a missing item also gives false.
bool SiDialog::EnableDlgItem(unsigned id, bool enable) {
    HWND item = HWindow ? GetDlgItem(HWindow, int(id)) : nullptr;
    return item ? plat::EnableWindow(item, enable) : false;
}

void SiDialog::CmHelp() { HandleHelpMessage(GetDlgHelpID(), HelpFlag() ? 1 : 0); }

void SiDialog::EvHelp(HELPINFO* info) {
    if (!info) return;
    // A request for the window opens the dialog's topic, one for a menu item the topic of its
    // command id; other kinds give 0 and are ignored.
    unsigned id = info->iContextType == HELPINFO_WINDOW     ? GetDlgHelpID()
                  : info->iContextType == HELPINFO_MENUITEM ? unsigned(info->iCtrlId)
                                                            : 0;
    if (id) HandleHelpMessage(id, HelpFlag() ? 1 : 0);
}

// ---- SyDialog ------------------------------------------------------------------------

TResponseTableEntry<GENERIC> SyDialog::__entries[] = {
    {kChildInvalid, 0, &OwlHwnd<&SyDialog::EvChildInvalid>},
    {0, 0, nullptr},
};

SyDialog::SyDialog(TResId resId, TModule* module, bool help)
    : TWindow(MainWindowObject(), nullptr, module), SiDialog(nullptr, resId, module, help) {}

bool SyDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || SiDialog::Find(info, equal);
}

bool SyDialog::CanClose() {
    // The base class asks the children, whose messages about invalid fields are ignored meanwhile;
    // otherwise EvChildInvalid would check the field and report a second time.
    closing_ = true;
    bool result = TWindow::CanClose();
    closing_ = false;
    return result;
}

void SyDialog::EvChildInvalid(HWND child) {
    if (!closing_) SiDialog::EvChildInvalid(child);
}

HWND SyDialog::DoCreate() {
    HINSTANCE instance = Module ? Module->GetInstance() : nullptr;
    std::vector<uint8_t> copy = ChildDialogTemplate(instance, GetResId());
    if (copy.empty()) return nullptr;
    HWND h = CreateDialogIndirectParam(instance, copy, Parent ? Parent->HWindow : nullptr,
                                       &TDialog::DialogProc, 0);
    if (!h) return nullptr;
    if (HWND frame = GetDlgItem(h, kSetupFrame)) {
        RECT f;
        plat::GetWindowRect(frame, &f);
        // Controls not wholly inside the page's frame are hidden, such as its own OK button below
        // it: with the frame's bottom at 300, a button reaching to 330 goes. A template without
        // the frame keeps all its controls visible.
        for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (c == frame) continue;
            RECT r;
            plat::GetWindowRect(c, &r);
            if (r.left < f.left || r.top < f.top || r.right > f.right || r.bottom > f.bottom)
                ShowWindow(c, SW_HIDE);
        }
    }
    return h;
}

// Runs one page as a modal dialog. The data that the factory sets up goes to exactly one of
// ApplyData (OK) and FreeData (otherwise). The result is true only when ApplyData returned true,
// so OK alone does not mean that something changed.
bool SyDialog::ExecuteDialog(SyDialog* (*factory)(void*&)) {
    void* data = nullptr;
    SyDialog* page = factory ? factory(data) : nullptr;
    if (!page) return false;
    bool result = false;
    if (page->Execute() == IDOK) {
        unsigned int wParam = 0;
        long lParam = 0;
        result = page->ApplyData(data, wParam, lParam);
        if (result) BroadcastChanges(wParam, lParam);
        ItOptionContainer::cfgCheck = true;
        ItOptionContainer::cfgWriteSuccess = true;
        ItOptionContainer::prjCheck = true;
        ItOptionContainer::prjWriteSuccess = true;
        ItOptionContainer::iniWriteSuccess = true;
    } else {
        page->FreeData(data);
    }
    delete page;
    return result;
}

void SyDialog::BroadcastChanges(unsigned int wParam, long lParam) {
    MainChildBroadcastMessage(0x601, wParam, LPARAM(lParam));
}

// A page shown inside the setup dialog answers with that dialog's window, a modal page with its
// own.
HWND SyDialog::PopupOwner() const {
    if (IsModal() || !Parent) return HWindow;
    return Parent->HWindow;
}

// ---- Entries and sets ------------------------------------------------------------------

namespace {
// Null parts count as empty: ErrorText("SySetupEntry - ", "load", nullptr) gives "SySetupEntry -
// load : ".
std::string ErrorText(const char* prefix, const char* what, const char* detail) {
    return std::string(prefix) + (what ? what : "") + " : " + (detail ? detail : "");
}
} // namespace

SySetupEntry::xentry::xentry(const char* what, const char* detail)
    : std::runtime_error(ErrorText("SySetupEntry - ", what, detail)) {}

SySetupDialog::xsetup::xsetup(const char* what, const char* detail)
    : std::runtime_error(ErrorText("SySetupDialog - ", what, detail)) {}

// The set stores the address of this entry and the destructor does not take it out again, so the
// entry must live as long as the set is in use.
SySetupEntry::SySetupEntry(SySetupSet& set, SyPageFactory f, const char* t, const char* group, bool)
    : title(CopyTextOrEmpty(t)), factory(f) {
    set.addToGroup(*this, group);
}

SySetupEntry::SySetupEntry(SySetupSet& set, SyPageFactory f, const char* t, SySetupEntry& group, bool)
    : title(CopyTextOrEmpty(t)), factory(f) {
    set.addToGroup(*this, group);
}

SySetupEntry::~SySetupEntry() { delete[] title; }

SySetupSet::SySetupSet(const char* c) : caption(CopyTextOrEmpty(c)) {}

SySetupSet::~SySetupSet() { delete[] caption; }

// In flags the low six bits are the depth, 1 at the top level; 0x40 marks an entry that has
// children and 0x80 one that is expanded. An index outside the list adds at the top level, at the
// end.
void SySetupSet::addToGroup(SySetupEntry& entry, int group) {
    if (group < 0 || size_t(group) >= entries.size()) {
        entry.flags = uint8_t((entry.flags & 0xC0) | 1);
        entries.push_back(&entry);
        return;
    }
    SySetupEntry& g = *entries[size_t(group)];
    g.flags |= 0x40;
    unsigned depth = g.flags & 0x3F;
    // Goes past all descendants of the group, so a new entry becomes its last child. With A (1), B
    // (2), C (1), an entry D added to A gets depth 2 and index 2: A, B, D, C.
    size_t at = size_t(group) + 1;
    while (at < entries.size() && (entries[at]->flags & 0x3F) > depth) ++at;
    entry.flags = uint8_t((entry.flags & 0xC0) | ((depth + 1) & 0x3F));
    entries.insert(entries.begin() + std::ptrdiff_t(at), &entry);
}

// Null means the top level. Titles are compared without regard to case and the first match is
// used, so a group must be registered before its members.
void SySetupSet::addToGroup(SySetupEntry& entry, const char* group) {
    if (!group) {
        addToGroup(entry, -1);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (CompareNoCase(entries[i]->title, group) == 0) {
            addToGroup(entry, int(i));
            return;
        }
    // No such group: the entry is not shown at all.
}

// Unlike an unknown title, a group that is not in this set puts the entry at the top level.
void SySetupSet::addToGroup(SySetupEntry& entry, SySetupEntry& group) {
    auto it = std::find(entries.begin(), entries.end(), &group);
    addToGroup(entry, it == entries.end() ? -1 : int(it - entries.begin()));
}

namespace SsSet {
// Null before any constructor of a static object runs, so Get() can be called from the
// initialisers of other files in whatever order they run.
SySetupSet* sysSet = nullptr;

SySetupSet* Get() {
    if (!sysSet) {
        char caption[256];
        if (LoadString(Resources(), kSetupCaptionString, caption, sizeof caption) == 0) caption[0] = 0;
        sysSet = new SySetupSet(caption);
    }
    return sysSet;
}

namespace {
// Makes sure that the set exists once this file is initialised, even if no entry has asked for it.
[[maybe_unused]] SySetupSet* const made = Get();
}
} // namespace SsSet

// ---- SySetupDialog -------------------------------------------------------------------------

namespace {
TModule* SetupModule() {
    static TModule module(Resources());
    return &module;
}
} // namespace

TResponseTableEntry<GENERIC> SySetupDialog::__entries[] = {
    {WM_COMMAND, IDOK, &OwlVoid<&SySetupDialog::CmOk>},
    {WM_COMMAND, IDCANCEL, &OwlVoid<&SySetupDialog::CmCancel>},
    {WM_COMMAND, kIdHelp, &OwlVoid<&SySetupDialog::CmHelp>},
    {WM_HELP, 0, &OwlHelp<&SySetupDialog::EvHelp>},
    {0, 0, nullptr},
};

// selection_ points to the caller's variable or to the set's own; Destroy writes to it, so it must
// still exist then.
SySetupDialog::SySetupDialog(SySetupSet& set, int* selection, bool help)
    : TWindow(MainWindowObject(), nullptr, SetupModule()),
      SiDialog(nullptr, TResId(unsigned(kSetupDialogId)), SetupModule(), help),
      tree_(new ItTreeWindow(this, int(kSetupTree), SetupModule())),
      caption_(new TStatic(this, int(kSetupCaption), SetupModule())),
      frame_(new TStatic(this, int(kSetupFrame), SetupModule())), set_(&set),
      selection_(selection ? selection : &set.selection) {
    // The cast turns negative values into huge ones, so one comparison covers both a missing and
    // an outdated selection.
    if (unsigned(*selection_) >= set.entries.size()) *selection_ = -1;
}

SySetupDialog::~SySetupDialog() {
    // The entries outlive the dialog. Their page pointers are cleared, so the next setup dialog
    // makes new pages.
    for (SySetupEntry* e : set_->entries) {
        delete e->page;
        e->page = nullptr;
    }
    delete tree_;
    tree_ = nullptr;
}

bool SySetupDialog::Find(TEventInfo& info, TEqualOperator equal) {
    // Tested before the base class is asked, since SiDialog::Find would send the page keys to its
    // own handler.
    if (info.Msg == TabMessage()) {
        static TResponseTableEntry<GENERIC> tab = {0, 0, &OwlRaw<&SySetupDialog::EvChangePage>};
        info.Entry = &tab;
        return true;
    }
    return SearchEntries(__entries, info, equal) || SiDialog::Find(info, equal);
}

// Ctrl+Tab, Ctrl+PgDn (wParam 0) and Ctrl+Shift+Tab, Ctrl+PgUp (1): the next
// or previous entry that has a page, round the ends of the tree. When the
// keys came from the page on show, the focus goes on to the new page's first
// control; else it stays with the tree.
LRESULT SySetupDialog::EvChangePage(WPARAM wParam, LPARAM lParam) {
    if (!HWindow || !tree_->HWindow || set_->entries.empty()) return 1;
    const int count = int(set_->entries.size());
    const int from = current_ >= 0 ? current_ : std::max(tree_->GetSelectIndex(), 0);
    // Going back is a step of count - 1 modulo count, which avoids negative indices: with 5
    // entries, back from 0 gives 4.
    const int step = (wParam & kPageBack) ? count - 1 : 1;
    int target = -1;
    // Tries every entry once, the starting one last, so a single page leads back to itself.
    for (int k = 1, i = (from + step) % count; k <= count; ++k, i = (i + step) % count)
        if (set_->entries[size_t(i)]->factory) {
            target = i;
            break;
        }
    if (target < 0) return 1;
    SyDialog* shown = current_ >= 0 ? set_->entries[size_t(current_)]->page : nullptr;
    HWND source = reinterpret_cast<HWND>(lParam);
    // Worked out before the selection changes, as the old page is hidden by then.
    const bool fromPage = shown && shown->HWindow && source &&
                          (source == shown->HWindow || plat::IsChild(shown->HWindow, source));
    tree_->SelectNode(target);
    // Selecting the node has led to Load through TVN_SELCHANGED. If the old page refused to close,
    // current_ is not the target and the focus stays where it is.
    SyDialog* page = current_ == target ? set_->entries[size_t(target)]->page : nullptr;
    if (fromPage && page && page->HWindow)
        if (HWND first = GetNextDlgTabItem(page->HWindow, nullptr, false)) SetControlFocus(first);
    return 1;
}

void SySetupDialog::SetupWindow() {
    closing_ = false;
    // No page is on show yet, so the first Load accepts any index.
    current_ = -1;
    SiDialog::SetupWindow();
    SetWindowText(set_->caption);
    for (SySetupEntry* e : set_->entries) tree_->AddNode(TTreeItem(e->title), e->flags & 0x3F);
    // A node can be expanded only when it has children, so this waits until all nodes are in. The
    // flag comes from the last time the dialog was open.
    for (size_t i = 0; i < set_->entries.size(); ++i)
        if (set_->entries[i]->flags & 0x80) tree_->NodeByIndex(int(i)).ExpandItem(TVE_EXPAND);
    if (*selection_ >= 0) tree_->SelectNode(*selection_);
    // Covers the case where no selection notice came; if one did, the index equals current_ and
    // nothing happens.
    Load();
}

LRESULT SySetupDialog::EvNotify(unsigned id, NMHDR& info) {
    if (id == kSetupTree && HWindow) {
        if (info.code == TVN_SELCHANGED) {
            Load();
            return 0;
        }
        if (info.code == TVN_ITEMEXPANDING) {
            auto& tv = reinterpret_cast<NMTREEVIEW&>(info);
            int index = tree_->IndexNode(TTreeNode(*tree_, tv.itemNew.hItem));
            if (index >= 0 && size_t(index) < set_->entries.size()) {
                // The state is kept in the entry, not in the tree, and so survives the dialog.
                uint8_t& flags = set_->entries[size_t(index)]->flags;
                if (tv.action == TVE_COLLAPSE) flags &= uint8_t(~0x80u);
                if (tv.action == TVE_EXPAND) flags |= 0x80;
            }
            return 0; // always allowed
        }
    }
    return SiDialog::EvNotify(id, info);
}

// Shows the page of the selected node, making it on first use. Repeated notices for the same node
// end at the comparison with current_.
void SySetupDialog::Load() {
    if (!HWindow || !tree_->HWindow) return;
    int index = tree_->GetSelectIndex();
    if (index == current_ || index < 0 || size_t(index) >= set_->entries.size()) return;
    if (current_ >= 0) {
        SyDialog* shown = set_->entries[size_t(current_)]->page;
        if (shown && shown->HWindow) {
            // A page with invalid fields may refuse to be left. Selecting its node again causes
            // another notice, which returns at once because current_ has not changed.
            if (!shown->CanClose()) {
                tree_->SelectNode(current_);
                return;
            }
            shown->Show(SW_HIDE);
        }
    }
    current_ = index;
    SySetupEntry& e = *set_->entries[size_t(index)];
    if (!e.page && e.factory) {
        e.page = e.factory(e.data);
        if (e.page) {
            // The parent must be set before Create, as SyDialog::DoCreate creates the page's
            // window inside Parent's.
            e.page->SetParent(this);
            e.page->Create();
        }
    }
    HWND caption = GetDlgItem(HWindow, kSetupCaption);
    // An entry without a page, such as a mere group, becomes current as well; it only clears the
    // caption.
    if (!e.page || !e.page->HWindow) {
        plat::SetWindowText(caption, "");
        return;
    }
    HWND frame = GetDlgItem(HWindow, kSetupFrame);
    RECT f{0, 0, 0, 0};
    plat::GetWindowRect(frame, &f);
    POINT corner{f.left, f.top};
    plat::ScreenToClient(HWindow, &corner);
    RECT pf{0, 0, 0, 0};
    // A page with a frame is given the size of that frame, else it keeps its full size.
    if (HWND pageFrame = GetDlgItem(e.page->HWindow, kSetupFrame))
        plat::GetWindowRect(pageFrame, &pf);
    else
        plat::GetWindowRect(e.page->HWindow, &pf);
    int fw = f.right - f.left, fh = f.bottom - f.top, pw = pf.right - pf.left, ph = pf.bottom - pf.top;
    // Centres the page in the frame: width 200 in a frame of 214 starts 7 pixels in, width 205 in
    // a frame of 200 starts 3 pixels before it.
    int x = corner.x + FloorHalf(fw - pw), y = corner.y + FloorHalf(fh - ph);
    // Just above the frame: the frame is an opaque bordered static, and a
    // page below it would not show.
    plat::SetWindowPos(e.page->HWindow, GetWindow(frame, GW_HWNDPREV), x, y, pw, ph, SWP_NOACTIVATE);
    e.page->Show(SW_SHOWNORMAL);
    char text[128];
    e.page->GetWindowText(text, sizeof text);
    plat::SetWindowText(caption, text);
    // The focus returns to the tree, so the arrow keys go on through the entries; EvChangePage may
    // move it into the page afterwards.
    tree_->SetFocus();
}

void SySetupDialog::Destroy(int retVal) {
    // A repeated call, or one without a window, skips the pages, so no data is applied or freed
    // twice.
    if (!HWindow || closing_) {
        SiDialog::Destroy(retVal);
        return;
    }
    closing_ = true;
    if (tree_->HWindow) {
        int selected = tree_->GetSelectIndex();
        *selection_ = size_t(selected) < set_->entries.size() ? selected : -1;
    }
    // Every page that was made gets exactly one of ApplyData and FreeData, even if it is hidden
    // now. The page objects themselves stay until the destructor.
    for (SySetupEntry* e : set_->entries) {
        if (!e->page) continue;
        if (retVal == IDOK) {
            unsigned int wParam = 0;
            long lParam = 0;
            if (e->page->ApplyData(e->data, wParam, lParam)) SyDialog::BroadcastChanges(wParam, lParam);
        } else {
            e->page->FreeData(e->data);
        }
        e->data = nullptr;
    }
    if (retVal == IDOK) {
        // Written once, after all pages have applied their data.
        ItOptionsObserver::WriteOptions(ItOptionsObserver::Config);
        ItOptionContainer::cfgCheck = true;
        ItOptionContainer::cfgWriteSuccess = true;
    }
    SiDialog::Destroy(retVal);
}

void SySetupDialog::CmHelp() {
    if (!HWindow || !tree_->HWindow) return;
    int index = tree_->GetSelectIndex();
    if (index < 0 || size_t(index) >= set_->entries.size()) return;
    SySetupEntry& e = *set_->entries[size_t(index)];
    unsigned id = 0;
    if ((e.flags & 0x40) || !e.page) {
        // A group, or a page its factory did not make: the dialog's own help.
        id = GetDlgHelpID();
    } else {
        TEventInfo info(WM_COMMAND, kIdHelp);
        // The page's own response table is searched for the help command, so a page can answer
        // with its own topic.
        if (e.page->Find(info)) {
            e.page->Dispatch(info, MAKEWPARAM(kIdHelp, 0), 0);
            return;
        }
        id = unsigned(reinterpret_cast<uintptr_t>(e.page->GetResId().Raw()));
    }
    if (id) HandleHelpMessage(id, HelpFlag() ? 1 : 0);
}

void SySetupDialog::EvHelp(HELPINFO* info) {
    if (info && info->iContextType == HELPINFO_WINDOW) CmHelp();
}
