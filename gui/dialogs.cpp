#include "gui/dialogs.h"

#include <cstring>
#include <map>
#include <strings.h>
#include <string>

#include "platform/ui/message_box.h"
#include "system/module01.h"
#include "system/opt_container.h"
#include "system/sys_helpers.h"

using namespace plat;

namespace {

constexpr int32_t kNoPosition = 0x7FFFFFFF;

enum : unsigned {
    kSetupDialogId = 23100,
    kSetupTree = 23101,
    kSetupCaption = 23102,
    kSetupFrame = 23110,
    kSetupCaptionString = 20717,
    kIdHelp = 9,
};

// The dialog resources of this file, added to the library's module on first use.
HINSTANCE Resources() {
    static HINSTANCE module = [] {
        HINSTANCE m = Z5View01Instance();
        static const StringDecl strings[] = {{kSetupCaptionString, "Настройка параметров системы"}};
        AddStrings(m, strings);
        DialogDecl d;
        d.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        d.cx = 356;
        d.cy = 221;
        d.caption = "Настройки";
        // The tree of pages comes with the tree window; a frame holds its place.
        d.items = {{"STATIC", "", kSetupTree, WS_VISIBLE | WS_BORDER, 2, 1, 134, 194},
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

std::map<unsigned, TPoint>& Positions() {
    static auto* positions = new std::map<unsigned, TPoint>;
    return *positions;
}

TModule* SetupModule() {
    static TModule module(Resources());
    return &module;
}

} // namespace

// ---- SiDialog ----------------------------------------------------------------------------

TResponseTableEntry<GENERIC> SiDialog::__entries[] = {
    {WM_COMMAND, kIdHelp, &OwlVoid<&SiDialog::CmHelp>},
    {WM_MOVE, 0, &OwlVoid<&SiDialog::EvMove>},
    {0, 0, nullptr},
};

SiDialog::SiDialog(TWindow* parent, TResId resId, TModule* module, bool help)
    : TWindow(parent ? parent : MainWindowObject(), nullptr, module),
      TDialog(parent ? parent : MainWindowObject(), resId, module) {
    state_ = help ? 1 : 0;
    Attr.Style &= ~WS_CLIPCHILDREN;
}

SiDialog::~SiDialog() { SiDialog::Destroy(IDCANCEL); }

unsigned SiDialog::Key() const { return unsigned(reinterpret_cast<uintptr_t>(GetResId().Raw())); }

bool SiDialog::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || TDialog::Find(info, equal);
}

void SiDialog::SetupWindow() {
    state_ |= 2;
    if (IsModal()) MainChildBroadcastMessage(WM_Z5_POPUP_BRACKET, 0, reinterpret_cast<LPARAM>(this));
    TDialog::SetupWindow();
    if (IsModal() || !(Parent && Parent->HWindow && IsDlgClassName(Parent->HWindow))) SetDialogPosition(true);
    state_ &= uint8_t(~2u);
}

void SiDialog::Destroy(int retVal) {
    if (!HWindow || ended_) return;
    ended_ = true;
    if (IsModal()) MainChildBroadcastMessage(WM_Z5_POPUP_BRACKET, 1, reinterpret_cast<LPARAM>(this));
    TDialog::Destroy(retVal);
}

unsigned SiDialog::GetDlgHelpID() { return Key(); }

// Every move of a dialog is remembered for the next one of its template.
void SiDialog::EvMove() {
    DefaultProcessing();
    TPoint corner = GetWindowRect().TopLeft();
    SetStartPosition(corner);
}

TPoint SiDialog::GetStartPosition() { return GetStartPosition(Key()); }

TPoint SiDialog::GetStartPosition(unsigned resId) {
    auto it = Positions().find(resId);
    return it == Positions().end() ? TPoint(kNoPosition, kNoPosition) : it->second;
}

void SiDialog::SetStartPosition(TPoint& p) { SetStartPosition(Key(), p); }

void SiDialog::SetStartPosition(unsigned resId, TPoint& p) {
    if (p.x == kNoPosition || p.y == kNoPosition) return;
    Positions()[resId] = p;
}

void SiDialog::SetDialogPosition(bool centre) {
    if (!HWindow) return;
    TPoint p = GetStartPosition();
    if (p.x != kNoPosition)
        plat::SetWindowPos(HWindow, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    else if (centre)
        SetCentreDlgPos(HWindow);
}

bool SiDialog::EnableDlgItem(unsigned id, bool enable) {
    HWND item = HWindow ? GetDlgItem(HWindow, int(id)) : nullptr;
    return item ? plat::EnableWindow(item, enable) : false;
}

void SiDialog::CmHelp() {
    if (unsigned id = GetDlgHelpID()) HandleHelpMessage(id, HelpFlag() ? 1 : 0);
}

// ---- SyDialog ------------------------------------------------------------------------

SyDialog::SyDialog(TResId resId, TModule* module, bool help)
    : TWindow(MainWindowObject(), nullptr, module), SiDialog(nullptr, resId, module, help) {}

bool SyDialog::Create() {
    if (!TDialog::Create()) return false;
    // A page lives inside its parent's frame: a child without a caption.
    uint32_t style = GetStyle();
    style = (style | WS_CHILD) & ~(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU);
    SetStyle(style);
    if (Parent && Parent->HWindow) plat::SetParent(HWindow, Parent->HWindow);
    return true;
}

void SyDialog::BroadcastChanges(unsigned int wParam, long lParam) {
    MainChildBroadcastMessage(0x601, wParam, LPARAM(lParam));
}

// ---- Entries and sets ------------------------------------------------------------------

namespace {
char* CopyText(const char* text) {
    if (!text) text = "";
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}
} // namespace

SySetupEntry::SySetupEntry(SySetupSet& set, SyPageFactory f, const char* t, const char* group)
    : title(CopyText(t)), factory(f) {
    set.addToGroup(*this, group);
}

SySetupEntry::~SySetupEntry() { delete[] title; }

SySetupSet::SySetupSet(const char* c) : caption(CopyText(c)) {}

SySetupSet::~SySetupSet() { delete[] caption; }

void SySetupSet::addToGroup(SySetupEntry& entry, int group) {
    if (group < 0 || size_t(group) >= entries.size()) {
        entry.flags = uint8_t((entry.flags & 0xC0) | 1);
        entries.push_back(&entry);
        return;
    }
    SySetupEntry& g = *entries[size_t(group)];
    g.flags |= 0x40;
    unsigned depth = g.flags & 0x3F;
    size_t at = size_t(group) + 1;
    while (at < entries.size() && (entries[at]->flags & 0x3F) > depth) ++at;
    entry.flags = uint8_t((entry.flags & 0xC0) | ((depth + 1) & 0x3F));
    entries.insert(entries.begin() + std::ptrdiff_t(at), &entry);
}

void SySetupSet::addToGroup(SySetupEntry& entry, const char* group) {
    if (!group) {
        addToGroup(entry, -1);
        return;
    }
    for (size_t i = 0; i < entries.size(); ++i)
        if (strcasecmp(entries[i]->title, group) == 0) {
            addToGroup(entry, int(i));
            return;
        }
    // No such group: the entry is not shown at all.
}

namespace SsSet {
SySetupSet* sysSet = [] {
    char caption[256];
    if (LoadString(Resources(), kSetupCaptionString, caption, sizeof caption) == 0) caption[0] = 0;
    return new SySetupSet(caption);
}();
} // namespace SsSet

// ---- SySetupDialog -------------------------------------------------------------------------

SySetupDialog::SySetupDialog(SySetupSet& set, int* selection, bool help)
    : TWindow(MainWindowObject(), nullptr, SetupModule()),
      SiDialog(nullptr, TResId(unsigned(kSetupDialogId)), SetupModule(), help), set_(&set),
      selection_(selection ? selection : &set.selection) {
    if (unsigned(*selection_) >= set.entries.size()) *selection_ = -1;
    selected_ = *selection_;
}

SySetupDialog::~SySetupDialog() {
    for (SySetupEntry* e : set_->entries) {
        delete e->page;
        e->page = nullptr;
    }
}

void SySetupDialog::SetupWindow() {
    SiDialog::SetupWindow();
    SetWindowText(set_->caption);
    Load();
}

void SySetupDialog::Select(int index) {
    selected_ = index;
    Load();
}

void SySetupDialog::Load() {
    int index = selected_;
    if (index == current_ || index < 0 || size_t(index) >= set_->entries.size()) return;
    if (current_ >= 0) {
        SyDialog* shown = set_->entries[size_t(current_)]->page;
        if (shown && shown->HWindow) {
            if (!shown->CanClose()) {
                selected_ = current_;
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
            e.page->SetParent(this);
            e.page->Create();
        }
    }
    HWND caption = GetDlgItem(HWindow, kSetupCaption);
    if (!e.page || !e.page->HWindow) {
        plat::SetWindowText(caption, "");
        return;
    }
    RECT frame;
    plat::GetWindowRect(GetDlgItem(HWindow, kSetupFrame), &frame);
    POINT corner{frame.left, frame.top};
    plat::ScreenToClient(HWindow, &corner);
    plat::SetWindowPos(e.page->HWindow, nullptr, corner.x, corner.y, frame.right - frame.left,
                       frame.bottom - frame.top, SWP_NOZORDER);
    e.page->Show(SW_SHOWNORMAL);
    char text[128];
    e.page->GetWindowText(text, sizeof text);
    plat::SetWindowText(caption, text);
}

void SySetupDialog::Destroy(int retVal) {
    if (!HWindow || closing_) return;
    closing_ = true;
    *selection_ = selected_;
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
        ItOptionsObserver::WriteOptions(ItOptionsObserver::Config);
        ItOptionContainer::cfgCheck = true;
        ItOptionContainer::cfgWriteSuccess = true;
    }
    SiDialog::Destroy(retVal);
}

// ---- ItUpDownEdit --------------------------------------------------------------------------

ItUpDownEdit::ItUpDownEdit(TWindow* parent, int editId, int upDownId, unsigned int textLimit, int low,
                           int high, int start, TModule* module)
    : TEdit(parent, editId, textLimit, module), upDown_(new TUpDown(parent, upDownId, this, module)) {
    upDown_->SetRange(low, high);
    upDown_->SetPos(start);
}
