/*
 * Shows a document's information in a dialog of two tabs, one for author, comment and dates and
 * one for a tree of external files. The dialog templates are registered when the library loads,
 * before a dialog can ask for them by number. FillInformation builds the dialog on references to
 * the information, the file list and a changed flag; SetupWindow fills the controls, and CmOk
 * copies back only fields marked as modified. The tree and the text list both start a new group
 * whenever the kind changes from one file to the next, so they depend on files of one kind
 * standing together.
 */
#include "documents/doc_info_dialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "documents/document.h"
#include "documents/file_dialogs.h"
#include "gui/tab_control.h"
#include "gui/tree_window.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/registry/config_dir.h"
#include "platform/resources/codepage.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/sysparams.h"
#include "storage/ios.h"
#include "storage/xfile.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/sys_utils.h"

using namespace plat;

namespace {

const StringDecl kDocInfoStrings[] = {
    {IDD_DOC_INFO, "Информация о документе"},
    {IDD_DOC_INFO_GENERAL, "О&бщие сведения"},
    {IDD_DOC_INFO_LINKS, "&Внешние ссылки"},
};

constexpr uint32_t kChild = WS_CHILD | WS_VISIBLE;

DialogDecl Page(const char* caption, std::vector<DialogItemDecl> items) {
    DialogDecl d;
    d.style = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE;
    d.cx = 240;
    d.cy = 146;
    d.caption = caption;
    d.items = std::move(items);
    // The group box goes first in the item list and spans the whole page; its 240 by 146 units
    // match the box at 10, 22 in the main template.
    d.items.insert(d.items.begin(), {"BUTTON", "", 101, BS_GROUPBOX, 0, 0, 240, 146});
    return d;
}

// The constant exists so that its initializer runs once during static initialization; the value
// itself carries no information.
const bool kDocInfoStringsAdded = [] {
    HINSTANCE h = Z5View01Instance();
    AddStrings(h, kDocInfoStrings);
    DialogDecl main;
    main.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    main.cx = 260;
    main.cy = 200;
    main.caption = "Информация о документе";
    main.items = {{kTabControlClass, "", 100, kChild | WS_TABSTOP, 4, 4, 252, 172},
                  {"BUTTON", "", 101, BS_GROUPBOX, 10, 22, 240, 146},
                  {"BUTTON", "OK", 1, kChild | WS_TABSTOP, 150, 181, 50, 14},
                  {"BUTTON", "С&правка", 9, kChild | WS_TABSTOP, 205, 181, 50, 14}};
    AddDialog(h, IDD_DOC_INFO, main);
    AddDialog(h, IDD_DOC_INFO_GENERAL,
              Page("О&бщие сведения",
                   {{"STATIC", "Ав&тор", 117, kChild, 6, 6, 60, 8},
                    {"EDIT", "", IDC_INFO_AUTHOR, kChild | WS_TABSTOP | WS_BORDER, 6, 16, 228, 12},
                    {"STATIC", "&Комментарий", 115, kChild, 6, 32, 60, 8},
                    {"EDIT", "", IDC_INFO_COMMENT,
                     kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE, 6, 42, 228, 56},
                    {"STATIC", "Создан", 113, kChild, 6, 104, 90, 8},
                    {"STATIC", "", IDC_INFO_CREATED, kChild, 100, 104, 134, 8},
                    {"STATIC", "Последнее изменение", 111, kChild, 6, 118, 90, 8},
                    {"STATIC", "", IDC_INFO_MODIFIED, kChild, 100, 118, 134, 8}}));
    AddDialog(h, IDD_DOC_INFO_LINKS,
              Page("&Внешние ссылки",
                   {{kTreeViewClass, "", IDC_INFO_TREE,
                     kChild | WS_TABSTOP | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 6, 6,
                     228, 112},
                    {"BUTTON", "П&олный путь", IDC_INFO_FULL_PATH, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6,
                     126, 80, 12},
                    {"BUTTON", "&Записать в файл", IDC_INFO_WRITE, kChild | WS_TABSTOP, 150, 124, 84, 14}}));
    return true;
}();

TModule* InfoModule() {
    // Built on the first call, not at load time, and shared by the dialog and the controls that
    // take a module.
    static TModule module(Z5View01Instance());
    return &module;
}

// A kind without a caption text gives an empty string, so callers need no null test.
std::string Caption(ZorDocExternalFileType kind) {
    const char* text = ItResId(ExternalFileCaptionId(kind), Z5View01Instance());
    return text ? text : "";
}

} // namespace

// ---- The dialog ----------------------------------------------------------------------

TResponseTableEntry<GENERIC> ZorDocumentInfoDialog::__entries[] = {
    {WM_COMMAND, 1, &OwlVoid<&ZorDocumentInfoDialog::CmOk>},
    {WM_COMMAND, IDC_INFO_FULL_PATH, &OwlVoid<&ZorDocumentInfoDialog::FullPath>},
    {WM_COMMAND, IDC_INFO_WRITE, &OwlVoid<&ZorDocumentInfoDialog::WriteToTXTExternFileUse>},
    {0, 0, nullptr},
};

ZorDocumentInfoDialog::ZorDocumentInfoDialog(ZorvenDocInfo& info, const std::string& fileName, bool& changed,
                                             ZorDocExternalFiles& files)
    : ZorDocumentInfoDialog(info, false, fileName, changed, files) {}

ZorDocumentInfoDialog::ZorDocumentInfoDialog(ZorvenDocInfo& info, bool readOnly, const std::string& fileName,
                                             bool& changed, ZorDocExternalFiles& files)
    : TWindow(nullptr, nullptr, InfoModule()),
      SiDialog(nullptr, TResId(unsigned(IDD_DOC_INFO)), InfoModule(), true), info_(info), fileName_(fileName),
      changed_(changed), files_(files), readOnly_(readOnly),
      tabs_(new ItTabControl(this, 100, 101, {IDD_DOC_INFO_GENERAL, IDD_DOC_INFO_LINKS}, InfoModule())),
      author_(new TEdit(this, IDC_INFO_AUTHOR, 255)), comment_(new TEdit(this, IDC_INFO_COMMENT, 255)),
      created_(new TStatic(this, IDC_INFO_CREATED)), modified_(new TStatic(this, IDC_INFO_MODIFIED)),
      tree_(new ItTreeWindow(this, IDC_INFO_TREE, InfoModule())),
      fullPathBox_(new TCheckBox(this, IDC_INFO_FULL_PATH)) {
    // Clears the caller's variable through the reference, so leaving the dialog without CmOk
    // reports no change. The info, changed and files objects must outlive the dialog.
    changed_ = false;
}

// Returns a reference to one shared function object, so a caller can assign it before a dialog
// opens. SetupWindow calls it last, when the controls are filled, and skips it while it is empty.
std::function<void(ZorDocumentInfoDialog&)>& ZorDocumentInfoDialog::SetupHook() {
    static std::function<void(ZorDocumentInfoDialog&)> hook;
    return hook;
}

bool ZorDocumentInfoDialog::Find(TEventInfo& info, TEqualOperator equal) {
    // This class's own table is searched first, and events it does not hold go on to the base
    // class.
    return SearchEntries(__entries, info, equal) || SiDialog::Find(info, equal);
}

void ZorDocumentInfoDialog::SetupWindow() {
    // The base class call comes first because the messages below need the control windows to
    // exist.
    SiDialog::SetupWindow();
    readOnly_ = true;
    // Read-only, not disabled: the texts can still be selected and copied.
    for (TEdit* edit : {author_, comment_}) edit->SendMessage(EM_SETREADONLY, 1);
    // 254 characters and the terminator just fill the 255-byte buffer that CmOk reads into.
    author_->SendMessage(EM_LIMITTEXT, 254);
    comment_->SendMessage(EM_LIMITTEXT, 254);
    author_->SetWindowText(info_.author.c_str());
    // Clears the modified mark, so CmOk does not take the text set here for an edit.
    author_->SendMessage(EM_SETMODIFY, 0);
    SetTextToMultilineEdit(*comment_, info_.comment);
    std::string text;
    info_.created.PutDateTimeAsString(text);
    created_->SetWindowText(text.c_str());
    text.clear();
    info_.modified.PutDateTimeAsString(text);
    modified_->SetWindowText(text.c_str());
    // The box and fullPath_ must agree before the first fill; later the FullPath handler copies
    // the box's state into the field.
    fullPathBox_->SetCheck(BST_CHECKED);
    // A document file also listed as a fragment file shows as the fragment.
    for (uint32_t i = files_.Count(); i-- > 0;) {
        // Going from the end keeps the indexes still to be visited valid when an item is removed.
        // The item is deleted with its removal, so the inner loop must stop at once. The list is
        // the caller's own, which therefore gets shorter.
        const ZorDocExternalFileUse* item = files_[i];
        if (item->kind != ZorDocExternalFileType(0)) continue;
        for (uint32_t j = 0; j < files_.Count(); ++j)
            if (files_[j]->kind == ZorDocExternalFileType(6) && files_[j]->name == item->name) {
                files_.DetachAt(i, DelDefault);
                break;
            }
    }
    FillTreeFromExtFileUse(files_, *tree_, fullPath_);
    SetupTabControlSelection(100, 0);
    setupDone_ = true;
    if (SetupHook()) SetupHook()(*this);
}

void ZorDocumentInfoDialog::CmOk() {
    char buffer[255];
    // An untouched field is not copied back, so a stored author longer than the edit limit is not
    // cut by merely pressing OK.
    if (author_->SendMessage(EM_GETMODIFY)) {
        ::plat::GetWindowText(author_->GetHandle(), buffer, sizeof buffer);
        info_.author = buffer;
        changed_ = true;
    }
    if (comment_->SendMessage(EM_GETMODIFY)) {
        // The old lines go before the edit's lines are added one by one. This happens only for a
        // modified comment, so an untouched one keeps its strings.
        info_.comment.Flush();
        int lines = int(comment_->SendMessage(EM_GETLINECOUNT));
        for (int i = 0; i < lines; ++i) {
            // EM_GETLINE expects the buffer size in the first word of the buffer and writes no
            // terminator. The size is therefore set again for each line, and is one less than the
            // buffer to leave room for the zero.
            uint16_t size = sizeof buffer - 1;
            std::memcpy(buffer, &size, sizeof size);
            LRESULT n = comment_->SendMessage(EM_GETLINE, WPARAM(i), LPARAM(buffer));
            // A negative result adds no line, while a result of 0 is an empty line and is kept.
            if (n < 0) continue;
            buffer[std::min<LRESULT>(n, sizeof buffer - 1)] = 0;
            info_.comment.Add(new std::string(buffer));
        }
        changed_ = true;
    }
    // Called last, since it ends the dialog and the edits must be read before that.
    TDialog::CmOk();
}

void ZorDocumentInfoDialog::FullPath() {
    // The new state is stored before the tree is rebuilt, because the fill takes it from the
    // field.
    fullPath_ = fullPathBox_->GetCheck() == BST_CHECKED;
    FillTreeFromExtFileUse(files_, *tree_, fullPath_);
}

void ZorDocumentInfoDialog::WriteToTXTExternFileUse() {
    // The list is proposed beside the document, in the document's folder.
    std::string proposal = ExternalFilesListName(fileName_);
    // Puts the folder part, with its slash, before the name: for "d\a.b" the slash is at 1, and
    // the first two characters "d\" are inserted. A file name without a slash leaves the proposal
    // bare.
    if (const size_t slash = fileName_.find_last_of("\\/"); !proposal.empty() && slash != std::string::npos)
        proposal.insert(0, fileName_, 0, slash + 1);
    // The pointer is passed by address, and whatever it holds afterwards is freed with delete[],
    // so it must stay null or a new[] text.
    char* name = proposal.empty() ? nullptr : new char[proposal.size() + 1];
    if (name) std::memcpy(name, proposal.c_str(), proposal.size() + 1);
    // Written while the Save dialog is open: a list that cannot be written
    // (a full disk, say) is told over it, and it stays with the name as typed.
    SelectFileName(&name, sfeWork, false, GetFileExtension(43), GetFileFilter(43), false, nullptr, this,
                   nullptr, nullptr, 0, nullptr, nullptr, nullptr,
                   [this](const char* chosen) { return WriteExternalFilesList(chosen, files_); });
    delete[] name;
}

void ZorDocumentInfoDialog::EvTVNItemExpanded() {
    // Tab 1 is the page with the tree. The flags keep its place and size; the null second argument
    // equals HWND_TOP, so the call only raises the tree above its sibling windows.
    if (tabs_->GetSel() == 1) ::plat::SetWindowPos(tree_->GetHandle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

LRESULT ZorDocumentInfoDialog::EvNotify(unsigned id, NMHDR& info) {
    // Only the tree's expansion notice is handled here; all other notices go to the base class.
    if (id == IDC_INFO_TREE && info.code == TVN_ITEMEXPANDED) {
        EvTVNItemExpanded();
        return 0;
    }
    return SiDialog::EvNotify(id, info);
}

// ---- Helpers -----------------------------------------------------------------------------

int SetTextToMultilineEdit(TEdit& edit, const PArray<std::string>& lines) {
    // Emptying the edit first means that an empty list leaves no old text behind.
    edit.SetWindowText("");
    int size = 0;
    // Two characters per line are counted for the line break, the last line included, so "ab" and
    // "c" give 7 although the text set has 5. Even an empty line counts 2, so a sum of 0 means no
    // lines at all. The items must not be null; ZorvenDocInfo::Read removes null lines for this
    // list.
    for (uint32_t i = 0; i < lines.Count(); ++i) size += int(lines[i]->size()) + 2;
    if (size == 0) return 0;
    std::string text;
    text.reserve(size_t(size) + 1);
    for (uint32_t i = 0; i < lines.Count(); ++i) {
        if (i) text += "\r\n";
        text += *lines[i];
    }
    edit.SetWindowText(text.c_str());
    // Without this, CmOk could take the filled text for an edit and rebuild the comment from it.
    edit.SendMessage(EM_SETMODIFY, 0);
    return size;
}

void FillTreeFromExtFileUse(ZorDocExternalFiles& files, TTreeWindow& tree, bool fullPath) {
    HWND hwnd = tree.GetHandle();
    // Without a live window there is nothing to fill or measure, and the call does nothing.
    if (!::plat::IsWindow(hwnd)) return;
    tree.SendMessage(TVM_DELETEITEM, 0, LPARAM(TVI_ROOT));
    if (files.Count() == 0) return;
    RECT client;
    ::plat::GetClientRect(hwnd, &client);
    // Shortened paths get nine tenths of the client width: 200 pixels leave 180 for the text.
    const int width = (client.right - client.left) * 9 / 10;
    HFONT font = HFONT(tree.SendMessage(WM_GETFONT));
    HTREEITEM kindNode = nullptr;
    for (uint32_t i = 0; i < files.Count(); ++i) {
        const ZorDocExternalFileUse* item = files[i];
        // A heading is added whenever the kind differs from the item before. Kinds 1, 1, 3 give
        // two headings, but 1, 3, 1 would give three. The first item has no predecessor, so the
        // index is tested first.
        if (i == 0 || item->kind != files[i - 1]->kind) {
            std::string caption = Caption(item->kind);
            TVINSERTSTRUCT insert;
            insert.hParent = TVI_ROOT;
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT;
            // The tree copies the text during the insert message, so the local string has to live
            // only until that call returns.
            insert.item.pszText = caption.data();
            kindNode = HTREEITEM(tree.SendMessage(TVM_INSERTITEM, 0, LPARAM(&insert)));
        }
        const std::string shown = plat::DisplayName(item->name);
        std::string text = fullPath ? shown : CompressPath(shown.c_str(), font, width, true);
        TVINSERTSTRUCT insert;
        insert.hParent = kindNode;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = text.data();
        tree.SendMessage(TVM_INSERTITEM, 0, LPARAM(&insert));
    }
}

std::string ExternalFilesListName(const std::string& documentFileName) {
    if (documentFileName.empty()) return {};
    char name[260] = "";
    IOSFileExtract(documentFileName.c_str(), name, sizeof name);
    std::string proposal = name;
    // Dots in the extracted name become underscores, so "plan.v2" turns into "plan_v2" before the
    // dot and the extension are added. An empty document name gives an empty proposal.
    std::replace(proposal.begin(), proposal.end(), '.', '_');
    return proposal + "." + GetTextFileExtension(43);
}

bool WriteExternalFilesList(const char* name, const ZorDocExternalFiles& files) {
    // A text file of this system: UTF-8 with a line feed after each line,
    // the files' names as they are.
    std::string text;
    for (uint32_t i = 0; i < files.Count(); ++i) {
        const ZorDocExternalFileUse* item = files[i];
        // Captions are converted to UTF-8 to match the file's encoding, and each starts a group
        // under the same rule as in the tree.
        if (i == 0 || item->kind != files[i - 1]->kind) text += plat::CodePageToUtf8(Caption(item->kind)) + "\n";
        text += item->name + "\n";
    }
    // A new file takes the place of an old list only once it is whole and on
    // the disk; a list that cannot be written leaves the old one as it was.
    // The folder must be there already.
    std::string host;
    // A null name skips the resolving and leaves host empty, so it takes the same path as a name
    // whose folder cannot be resolved.
    if (name) plat::ResolveHostPath(name, host);
    if (host.empty()) {
        FileWriteError(name, plat::WriteFaultWords(plat::WriteFault::folder));
        return false;
    }
    // An empty text means no fault. The contents are replaced only after this check passes, and a
    // failure there fills the same string, so one message at the end covers both cases.
    std::string why = plat::WriteFaultWords(plat::CheckWritableHostFile(host));
    if (why.empty()) {
        const int err = plat::ReplaceFileContents(host, text);
        if (err) why = plat::WriteFailureWords(host, plat::ErrorFromErrno(err));
    }
    if (!why.empty()) FileWriteError(name, why.c_str());
    return why.empty();
}

// ---- Showing the information -----------------------------------------------------------

bool ZorvenDocInfo::FillInformation(const std::string& fileName, ZorDocExternalFiles& files) {
    // Cleared before the dialog opens, so the name is gone whether or not anything changes.
    autosaveName.clear();
    bool changed = false;
    {
        // The dialog writes its result into changed through a reference; the inner block destroys
        // it before that value is used.
        ZorDocumentInfoDialog dialog(*this, fileName, changed, files);
        dialog.Execute();
    }
    if (changed) autosaveFlag = 0;
    return changed;
}
