/*
 * Shows the modal Open and Save dialogs and writes the user's choice back into the caller's
 * OPENFILENAME. Run keeps the state of one dialog in a FileDlg on its own stack; the window
 * procedure and the functions that take a dialog handle reach it through a map keyed by window.
 * Confirm turns the name field into a result: it enters a folder, lists a pattern, or passes names
 * through Accept and Store. A nonzero answer ends the dialog, and g_error keeps the failure code
 * for CommDlgExtendedError.
 */
#include "platform/ui/file_dialog.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/presenter.h"
#include "platform/registry/nocase.h"

namespace plat {

namespace {

namespace fs = std::filesystem;

// Returned by reference, so SetFileDialogHook can swap the hook in place and Run calls whatever is
// set at that moment.
FileDialogHook& FileDialogHookSlot() {
    static FileDialogHook hook;
    return hook;
}
// Run clears it on entry, so the code describes the latest dialog; a plain cancel leaves it 0.
unsigned g_error = 0;

// Lives on Run's stack while the map holds a bare pointer to it, so the window and its map entry
// must both be gone before Run returns.
struct FileDlg {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    HWND dialog = nullptr;
    // The caller's template or hook window; null when neither was given, and then no notices are
    // sent.
    HWND child = nullptr;
    // Names are UTF-8 as the file system holds them; the lists and the name
    // field show them in the code page of the window texts, and the names
    // listed are kept here, in the lists' order.
    std::string folder;
    // An index here is a row number in the list box. That holds because the lists are created
    // without a sorting style and filled in this order.
    std::vector<std::string> files, folders;
    // First the label shown in the combo box, then its patterns, such as "*.cpp;*.h".
    std::vector<std::pair<std::string, std::string>> types;
    // Counts from 0, while filterIndex in OPENFILENAME counts from 1.
    int type = 0;
    std::string pattern; // typed in the name field, in place of the type's
    // Full path as of the last selection change; CDM_GETFILEPATH answers from it, not from the
    // name field.
    std::string selection;
    std::string initialField;
    std::string proposed; // Save: the name the field keeps from folder to folder
    bool folderChosen = false; // a folder of the list was chosen last: confirming enters it
    // 0 while the dialog runs; IDOK, IDCANCEL, or -1 when the child dialog could not be made.
    int answer = 0;
};

// The map is allocated once and not freed, so it can still be used while static objects are being
// destroyed at exit.
std::map<HWND, FileDlg*>& FileDialogs() {
    static auto* dialogs = new std::map<HWND, FileDlg*>;
    return *dialogs;
}

// Null for a window that is not a live file dialog; callers then do nothing or return an empty
// value.
FileDlg* FindDialog(HWND dialog) {
    auto it = FileDialogs().find(dialog);
    return it == FileDialogs().end() ? nullptr : it->second;
}

// Matches the whole name. A star tries every tail of the name, the empty one included: "*.txt"
// against "a.txt" first tries ".txt" on "a.txt", which fails, then on ".txt", which matches.
bool Glob(const char* p, const char* s) {
    for (; *p; ++p) {
        if (*p == '*') {
            for (const char* t = s;; ++t) {
                if (Glob(p + 1, t)) return true;
                if (!*t) return false;
            }
        }
        // The test for the end of the name comes first, so '?' needs a real character and s never
        // steps past the closing zero.
        if (!*s || (*p != '?' && *p != *s)) return false;
        ++s;
    }
    return !*s;
}

// An absolute name replaces the folder. Otherwise one slash goes between them: "/home" and "a"
// give "/home/a", while "/" and "a" give "/a".
std::string Join(const std::string& folder, const std::string& name) {
    if (!name.empty() && IsSeparator(name[0])) return name;
    if (name.size() > 1 && name[1] == ':') return name; // a drive letter
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string HostOf(const std::string& name) { return HostPath(name); }

// The error_code overload makes an unreadable or missing path count as no folder instead of
// throwing.
bool IsFolder(const std::string& name) {
    std::error_code ec;
    return fs::is_directory(HostOf(name), ec);
}

bool NameExists(const std::string& name) {
    std::error_code ec;
    return fs::exists(HostOf(name), ec);
}

// The folder of a system name: normalised, without a trailing separator.
std::string Normal(const std::string& name) {
    // Dots are resolved in the text alone, without following links: lexically_normal turns
    // "/home/a/.." into "/home/", and the loop below drops the last slash. The size test there
    // keeps the root as "/".
    std::string s = SystemName(fs::path(HostOf(name)).lexically_normal().string());
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// Text made up of blanks and tabs alone comes back empty.
std::string TrimBlanks(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// A typed pattern wins over the chosen type. With no filter there are no types, and "*" lists
// every file.
std::string CurrentPattern(const FileDlg& d) {
    if (!d.pattern.empty()) return d.pattern;
    return d.type < int(d.types.size()) ? d.types[size_t(d.type)].second : std::string("*");
}

// Rebuilds the lists and the vectors behind them from the disk, using d.folder and CurrentPattern,
// so both must be set before the call. It leaves the name field and the selection to the caller.
void FillListing(FileDlg& d) {
    HWND files = GetDlgItem(d.dialog, kFileList), folders = GetDlgItem(d.dialog, kFileFolderList);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    SendMessage(folders, LB_RESETCONTENT, 0, 0);
    SetWindowFileName(GetDlgItem(d.dialog, kFileFolderText), d.folder);
    d.files.clear();
    d.folders.clear();
    std::error_code ec;
    // No step of the walk throws: a folder that can't be opened gives empty lists, and an error on
    // the way ends the walk with the names read so far.
    for (fs::directory_iterator it(HostOf(d.folder), fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::string name = SystemName(it->path().filename().string());
        // A separate error code, so that one entry whose type can't be read does not end the loop.
        // Such an entry is treated as a file; folders are listed whatever the pattern.
        std::error_code e2;
        if (it->is_directory(e2))
            d.folders.push_back(name);
        else if (FileNameMatches(name, CurrentPattern(d)))
            d.files.push_back(name);
    }
    std::sort(d.files.begin(), d.files.end());
    std::sort(d.folders.begin(), d.folders.end());
    // Added after sorting so that it stays in the first row; a folder named "!x" would otherwise
    // sort before it. The root has no parent to offer.
    if (d.folder != "/") d.folders.insert(d.folders.begin(), "..");
    for (const std::string& n : d.files)
        SendMessage(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayName(n).c_str()));
    for (const std::string& n : d.folders)
        SendMessage(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayName(n).c_str()));
    // A pattern typed that no file matches here is told, not an empty list alone.
    const std::string note = !d.pattern.empty() && d.files.empty()
                                 ? Utf8ToCodePage("Нет файлов по образцу «") + DisplayName(d.pattern) +
                                       Utf8ToCodePage("»")
                                 : std::string();
    // Set on every fill, so an empty text also wipes the note left by an earlier pattern.
    SetWindowText(GetDlgItem(d.dialog, kFileListNote), note.c_str());
}

// The name a list shows at its selection (or at the row that wears its focus
// frame: LB_GETCARETINDEX), as the folder holds it.
std::string Chosen(const FileDlg& d, int list, UINT row = LB_GETCURSEL) {
    // Both queries answer -1 when there is no such row, which ends as an empty name here.
    LRESULT i = SendMessage(GetDlgItem(d.dialog, list), row, 0, 0);
    const std::vector<std::string>& names = list == kFileList ? d.files : d.folders;
    return i >= 0 && size_t(i) < names.size() ? names[size_t(i)] : std::string();
}

// The name field's text (UTF-8), as TypedFileName takes it.
std::string NameFieldText(const FileDlg& d) {
    return TypedFileName(WindowFileName(GetDlgItem(d.dialog, kFileNameEdit)), d.folder);
}

// Tells the hook; its answer (0 without a hook).
LRESULT NotifyOwner(FileDlg& d, UINT code) {
    if (!d.child) return 0;
    // The notice can live on the stack because SendMessage returns only after the child has
    // handled it.
    OFNOTIFY n{NMHDR{d.dialog, 0, code}, d.ofn, d.ofn->file};
    return SendMessage(d.child, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// The selection is stored before the notice goes out, so a hook that asks for CDM_GETFILEPATH
// while handling it gets the new path.
void SelectionChanged(FileDlg& d) {
    std::string field = NameFieldText(d);
    d.selection = field.empty() ? std::string() : Join(d.folder, field);
    NotifyOwner(d, CDN_SELCHANGE);
}

// The boxes of the dialog have its title ("Сохранить как" when the caller
// gave none).
int AskInDialog(const FileDlg& d, const std::string& text, unsigned type) {
    return ShowMessageBox(text, WindowText(d.dialog), type, d.dialog);
}

// Tells the user why the dialog stays: the name in question and the reason.
void Tell(const FileDlg& d, const std::string& name, const char* why) {
    std::string text = name.empty() ? Utf8ToCodePage(why) : DisplayName(name) + "\n" + Utf8ToCodePage(why);
    AskInDialog(d, text, MB_OK | MB_ICONEXCLAMATION);
}

// Takes a relative name, "..", or an absolute path. An empty name resolves to the current folder
// and just lists it again.
void OpenFolder(FileDlg& d, const std::string& folder) {
    std::string target = Normal(Join(d.folder, folder));
    // On failure d.folder stays as it was; Confirm compares it afterwards to learn whether the
    // move took place.
    if (!IsFolder(target)) {
        Tell(d, target, "папки нет");
        return;
    }
    // A Save dialog keeps the name it proposes (or the one typed) in the
    // new folder; a folder's name typed there to go to it is not one.
    std::string keep;
    if (d.save) {
        // Must be read before d.folder changes, since the field is resolved against the old
        // folder. A field with quotes holds a list of names and is not kept as a proposal.
        const std::string field = NameFieldText(d);
        if (!field.empty() && field.find('"') == std::string::npos && !IsFolder(Join(d.folder, field)))
            d.proposed = field;
        keep = d.proposed;
    }
    d.folder = target;
    // Dropped before the fill, so the new folder is listed by the chosen type. Confirm therefore
    // sets a typed pattern after calling this, not before.
    d.pattern.clear();
    d.folderChosen = false;
    FillListing(d);
    // In an Open dialog keep is still empty, so changing folder clears the field.
    SetWindowFileName(GetDlgItem(d.dialog, kFileNameEdit), keep);
    SelectionChanged(d);
    NotifyOwner(d, CDN_FOLDERCHANGE);
}

// Names typed as "a" "b" (or one plain name).
std::vector<std::string> FieldNames(const FileDlg& d, const std::string& field) {
    std::vector<std::string> names;
    // Without a leading quote the field is one name, so blanks inside it, as in my file.txt, do
    // not split it.
    if (field.empty() || field[0] != '"') {
        if (!field.empty()) names.push_back(field);
        return names;
    }
    // For "a" "b" the first quotes are at 0 and 2, giving a; the search goes on from 3, finds 4
    // and 6, and gives b.
    for (size_t i = 0; i < field.size();) {
        size_t open = field.find('"', i);
        if (open == std::string::npos) break;
        size_t close = field.find('"', open + 1);
        // A last quote left open takes the rest of the field as its name.
        if (close == std::string::npos) close = field.size();
        std::string n = TypedFileName(field.substr(open + 1, close - open - 1), d.folder);
        if (!n.empty()) names.push_back(n);
        i = close + 1;
    }
    return names;
}

// A dot counts only after the last separator: "/a.d/b" has no extension. A name that begins or
// ends with a dot has one.
bool HasExtension(const std::string& name) {
    size_t slash = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// Checks one chosen name; its full form, or "" when it is refused.
std::string Accept(FileDlg& d, const std::string& typed) {
    const uint32_t flags = d.ofn->flags;
    std::string full = Join(d.folder, typed);
    // With defExt "txt", "report" becomes "report.txt", unless a file called just "report" exists.
    // A default extension holding a star is a wildcard and is not appended.
    if (!HasExtension(full) && !d.ofn->defExt.empty() && d.ofn->defExt.find('*') == std::string::npos &&
        !NameExists(full))
        full += "." + d.ofn->defExt;
    size_t slash = full.find_last_of('/');
    // For "/a" the slash is at 0 and cutting there would leave nothing, so the parent is given as
    // the root.
    std::string parent = slash == std::string::npos || slash == 0 ? std::string("/") : full.substr(0, slash);
    if ((flags & OFN_PATHMUSTEXIST) && !IsFolder(parent)) {
        Tell(d, parent, "папки нет");
        return {};
    }
    if (!d.save && (flags & OFN_FILEMUSTEXIST) && !NameExists(full)) {
        Tell(d, full, "нет такого файла");
        return {};
    }
    if (d.save) {
        // A name the file system does not take, a folder that takes no new
        // file (a file is replaced by a new one beside it), a file system
        // mounted read-only or another user's file that its folder keeps
        // from being replaced is told before any question.
        const WriteFault fault = CheckWritableHostFile(HostOf(full));
        // Only these four faults refuse the name here; any other value goes on to the checks
        // below.
        if (fault == WriteFault::nameTooLong || fault == WriteFault::noFolderAccess ||
            fault == WriteFault::readOnly || fault == WriteFault::othersFile) {
            Tell(d, full, WriteFaultWords(fault));
            return {};
        }
    }
    if (d.save && NameExists(full)) {
        if ((flags & OFN_NOREADONLYRETURN) && access(HostOf(full).c_str(), W_OK) != 0) {
            Tell(d, full, "нет прав на запись в файл");
            return {};
        }
        // A pipe or a device is written to, not replaced: nobody is asked.
        if ((flags & OFN_OVERWRITEPROMPT) && WriteReplacesFile(HostOf(full))) {
            // Any answer but Yes refuses the name, and the dialog stays open for another one.
            if (AskInDialog(d, ReplaceQuestion(full), ReplaceQuestionStyle()) != IDYES) return {};
        }
    }
    return full;
}

// Writes the result and its offsets into the caller's struct. nameOffset is where the file name,
// or the first of several, begins in result.
bool Store(FileDlg& d, const std::string& result, size_t nameOffset) {
    OPENFILENAME& ofn = *d.ofn;
    // maxFile has to cover the closing zero too: a result of 5 bytes needs at least 6.
    if (!ofn.file || result.size() + 1 > ofn.maxFile) {
        g_error = FNERR_BUFFERTOOSMALL;
        return false;
    }
    // Copied by length, because a result with several names has zeros inside it.
    std::memcpy(ofn.file, result.data(), result.size());
    ofn.file[result.size()] = 0;
    // The offset fields have 16 bits, so larger positions are held at 0xFFFF instead of wrapping
    // round.
    ofn.fileOffset = uint16_t(std::min<size_t>(nameOffset, 0xFFFF));
    // For "/tmp/a.txt" nameOffset is 5, the first name is "a.txt" with its dot at 1, and
    // fileExtension becomes 7, the first letter after the dot. With several names, the first ends
    // at the next zero.
    size_t end = result.find('\0', nameOffset);
    std::string first =
        result.substr(nameOffset, end == std::string::npos ? std::string::npos : end - nameOffset);
    size_t dot = first.rfind('.');
    ofn.fileExtension =
        dot == std::string::npos ? 0 : uint16_t(std::min<size_t>(nameOffset + dot + 1, 0xFFFF));
    return true;
}

// Whether a typed name asks for a list: in an Open dialog, a name with '*'
// or '?' that names no file. Every other name is the file's own.
bool IsPattern(const FileDlg& d, const std::string& typed) {
    return !d.save && typed.find_first_of("*?") != std::string::npos && !NameExists(Join(d.folder, typed));
}

// The dialog's confirmation; false when it stays open.
bool Confirm(FileDlg& d) {
    // Nothing is taken over from an empty field. After that the order matters: a pattern is looked
    // for first, then a folder to enter, and only what is left goes to Accept as a file name.
    std::string field = NameFieldText(d);
    if (field.empty()) {
        Tell(d, std::string(), "Укажите имя файла.");
        SetFocus(GetDlgItem(d.dialog, kFileNameEdit));
        return false;
    }
    std::vector<std::string> names = FieldNames(d, field);
    // Without OFN_ALLOWMULTISELECT a quoted list is cut to its first name.
    const bool several = (d.ofn->flags & OFN_ALLOWMULTISELECT) && names.size() > 1;
    if (!several) {
        // A field holding only empty quotes yields no names, so its raw text is used.
        std::string typed = names.empty() ? field : names[0];
        if (IsPattern(d, typed)) {
            // A pattern lists the files it matches, in the folder it names.
            const size_t slash = typed.find_last_of('/');
            if (slash != std::string::npos) {
                const std::string folder = Normal(Join(d.folder, typed.substr(0, slash + 1)));
                OpenFolder(d, folder);
                if (d.folder != folder) return false; // not there: told
            }
            // With no slash, npos + 1 wraps to 0 and the whole text is the pattern.
            d.pattern = typed.substr(slash + 1);
            FillListing(d);
            SetWindowFileName(GetDlgItem(d.dialog, kFileNameEdit), d.pattern);
            return false;
        }
        if (IsFolder(Join(d.folder, typed))) {
            OpenFolder(d, typed);
            return false;
        }
        std::string full = Accept(d, typed);
        if (full.empty()) return false;
        std::string result = full;
        if (d.ofn->flags & OFN_ALLOWMULTISELECT) result.push_back('\0'); // the closing zero
        if (!Store(d, result, full.find_last_of('/') + 1)) return true;
    } else {
        // Several names are stored as the folder, a zero, then each name with a zero after it. The
        // zero that Store adds makes the double zero that ends the list, as in /tmp, a, b.
        std::string result = d.folder;
        result.push_back('\0');
        for (const std::string& n : names) {
            // The stored list has a single folder for all its names, so a name with a path of its
            // own can't be part of it.
            if (n.find('/') != std::string::npos || Accept(d, n).empty()) return false;
            result += n;
            result.push_back('\0');
        }
        if (!Store(d, result, d.folder.size() + 1)) return true;
    }
    d.ofn->filterIndex = uint32_t(d.type + 1);
    // OFN_READONLY works both ways: it ticks the box at the start and reports its state here, so
    // it must be cleared as well as set.
    if (SendMessage(GetDlgItem(d.dialog, kFileReadOnlyBox), BM_GETCHECK, 0, 0) == 1)
        d.ofn->flags |= OFN_READONLY;
    else
        d.ofn->flags &= ~uint32_t(OFN_READONLY);
    // Sent once the struct is filled, so the hook can inspect the path, filter and flags. On
    // refusal those values stay in the struct, but answer remains 0.
    if (NotifyOwner(d, CDN_FILEOK)) return false; // the hook refused the name and said why
    d.answer = IDOK;
    return true;
}

// Moves the standard controls (every child but the child dialog).
void Offset(FileDlg& d, int dx, int dy) {
    if (!dx && !dy) return;
    for (HWND c = GetWindow(d.dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (c == d.child) continue;
        // GetWindowRect gives screen coordinates while MoveWindow wants the parent's, hence the
        // conversion before the shift is added.
        RECT r;
        GetWindowRect(c, &r);
        POINT p{r.left, r.top};
        ScreenToClient(d.dialog, &p);
        MoveWindow(c, p.x + dx, p.y + dy, r.right - r.left, r.bottom - r.top, false);
    }
}

// The child template (or an empty one for a hook alone) inside the dialog.
bool MakeChild(FileDlg& d) {
    // Fails only when a template was asked for and no child came of it. With neither template nor
    // hook there is no child, and that is a success.
    OPENFILENAME& ofn = *d.ofn;
    DLGPROC hook = ofn.hook;
    // The flag with a template numbered 0 counts as no template; a hook then still gets the empty
    // child below.
    const bool wantsTemplate =
        (ofn.flags & OFN_ENABLETEMPLATE) && !(ofn.templateName.IsNumber() && ofn.templateName.Number() == 0);
    if (wantsTemplate) {
        if (!LoadResourceData(ofn.instance, RT_DIALOG, ofn.templateName).empty())
            d.child = CreateDialogParam(ofn.instance, ofn.templateName, d.dialog, hook,
                                        reinterpret_cast<LPARAM>(&ofn));
        if (!d.child) {
            g_error = CDERR_FINDRESFAILURE;
            return false;
        }
    } else if (hook) {
        // A hook without a template needs a window all the same, since the notices are sent to
        // d.child.
        DialogDecl empty;
        empty.style = WS_CHILD | DS_CONTROL | DS_SETFONT;
        d.child = CreateDialogIndirectParam(nullptr, BuildDialogTemplate(empty), d.dialog, hook,
                                            reinterpret_cast<LPARAM>(&ofn));
    }
    if (!d.child) return true;
    // The standard controls stand where the placeholder does; the dialog
    // takes the child's size where that is larger.
    int dx = 0, dy = 0;
    // With the placeholder at 0, 40 in the dialog, each standard control moves down by 40, leaving
    // room above for the caller's own. The placeholder is only a marker and is hidden.
    if (HWND place = GetDlgItem(d.child, kFileTemplatePlaceholder)) {
        RECT r;
        GetWindowRect(place, &r);
        POINT p{r.left, r.top};
        ScreenToClient(d.dialog, &p);
        dx = p.x;
        dy = p.y;
        ShowWindow(place, SW_HIDE);
    }
    Offset(d, dx, dy);
    RECT client, child, window;
    GetClientRect(d.dialog, &client);
    GetWindowRect(d.child, &child);
    GetWindowRect(d.dialog, &window);
    int width = std::max<int>(client.right, child.right - child.left);
    int height = std::max<int>(client.bottom, child.bottom - child.top);
    // SetWindowPos takes the outer size, so the frame is added back: a window 310 wide with a
    // client area of 300 has a frame of 10, and a child 400 wide makes the window 410.
    int frameW = (window.right - window.left) - client.right,
        frameH = (window.bottom - window.top) - client.bottom;
    SetWindowPos(d.dialog, nullptr, 0, 0, width + frameW, height + frameH, SWP_NOMOVE | SWP_NOZORDER);
    MoveWindow(d.child, 0, 0, width, height, false);
    ShowWindow(d.child, SW_SHOW);
    return true;
}

// The state arrives as lParam of WM_INITDIALOG and comes from the map afterwards. Messages sent
// before that, or after WM_DESTROY, find none and are left unhandled.
intptr_t FileDialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    FileDlg* d = message == WM_INITDIALOG ? reinterpret_cast<FileDlg*>(lParam) : FindDialog(hwnd);
    if (!d) return 0;
    switch (message) {
    case WM_INITDIALOG: {
        // Recorded before anything else, because the helpers below work through d->dialog and
        // messages they cause look up the map.
        d->dialog = hwnd;
        FileDialogs()[hwnd] = d;
        HWND combo = GetDlgItem(hwnd, kFileTypeCombo);
        for (auto& t : d->types)
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.first.c_str()));
        SendMessage(combo, CB_SETCURSEL, WPARAM(d->type), 0);
        if (d->ofn->flags & OFN_READONLY) SendMessage(GetDlgItem(hwnd, kFileReadOnlyBox), BM_SETCHECK, 1, 0);
        FillListing(*d);
        SetWindowFileName(GetDlgItem(hwnd, kFileNameEdit), d->initialField);
        if (!MakeChild(*d)) {
            // g_error is already set; the nonzero answer makes Run skip showing the dialog.
            d->answer = -1;
            return 1;
        }
        // The name field has the keyboard, its text selected, so that a
        // name typed at once replaces it.
        HWND field = GetDlgItem(hwnd, kFileNameEdit);
        SetFocus(field);
        SendMessage(field, EM_SETSEL, 0, -1);
        // Sent last, when lists, field and child are all in place for the hook to use or change.
        NotifyOwner(*d, CDN_INITDONE);
        // By the dialog manager's rule, 0 means the focus has been set here and must not be moved
        // to the first control.
        return 0;
    }
    case WM_COMMAND: {
        int id = int(LOWORD(wParam));
        unsigned code = HIWORD(wParam);
        if (id == IDOK) {
            // Return or the button: a folder chosen in its list is entered,
            // anything else confirms the name field. Return in a list acts
            // on the row that wears the focus frame, selected or not.
            HWND focus = GetFocus();
            const bool inFolders = focus == GetDlgItem(hwnd, kFileFolderList);
            std::string folder = Chosen(*d, kFileFolderList, inFolders ? LB_GETCARETINDEX : LB_GETCURSEL);
            // Return on a framed but unselected file selects it, then sends the same command a
            // click would. That fills the name field before Confirm reads it below.
            if (HWND files = GetDlgItem(hwnd, kFileList);
                focus == files && SendMessage(files, LB_GETCURSEL, 0, 0) < 0 &&
                SendMessage(files, LB_SETCURSEL, WPARAM(SendMessage(files, LB_GETCARETINDEX, 0, 0)), 0) >= 0)
                SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(kFileList, LBN_SELCHANGE),
                            reinterpret_cast<LPARAM>(files));
            if ((d->folderChosen || inFolders) && !folder.empty())
                OpenFolder(*d, folder);
            else
                Confirm(*d);
        } else if (id == IDCANCEL) {
            // Closes nothing itself: Run sees the answer and destroys the window.
            d->answer = IDCANCEL;
        } else if (id == kFileList && code == LBN_SELCHANGE) {
            d->folderChosen = false;
            // At most one of the two lists has a selection, so the choice of a file undoes that of
            // a folder, and the other way round below.
            SendMessage(GetDlgItem(hwnd, kFileFolderList), LB_SETCURSEL, WPARAM(-1), 0);
            SetWindowFileName(GetDlgItem(hwnd, kFileNameEdit), Chosen(*d, kFileList));
            SelectionChanged(*d);
        } else if (id == kFileList && code == LBN_DBLCLK) {
            Confirm(*d);
        } else if (id == kFileFolderList && code == LBN_SELCHANGE) {
            // The name field is left alone, so a name typed for saving survives while the user
            // moves between folders.
            d->folderChosen = true;
            SendMessage(GetDlgItem(hwnd, kFileList), LB_SETCURSEL, WPARAM(-1), 0);
        } else if (id == kFileFolderList && code == LBN_DBLCLK) {
            OpenFolder(*d, Chosen(*d, kFileFolderList));
        } else if (id == kFileNameEdit && code == EN_CHANGE) {
            d->folderChosen = false; // a name typed is what confirming takes
            // The name emptied ends a pattern's list: the type chosen lists again.
            if (!d->pattern.empty() && NameFieldText(*d).empty()) {
                d->pattern.clear();
                FillListing(*d);
            }
            return 0;
        } else if (id == kFileTypeCombo && code == CBN_SELCHANGE) {
            // The combo box reports -1 when nothing is selected; that counts as the first type.
            d->type =
                int(std::max<LRESULT>(0, SendMessage(GetDlgItem(hwnd, kFileTypeCombo), CB_GETCURSEL, 0, 0)));
            d->pattern.clear();
            FillListing(*d);
        } else if (id == kFileReadOnlyBox && d->child) {
            // The box belongs to the dialog, so the child hears of a click only if it is passed
            // on.
            SendMessage(d->child, WM_COMMAND, wParam, lParam);
        } else {
            return 0;
        }
        return 1;
    }
    case CDM_GETFILEPATH: {
        // The answer is the size needed with the closing zero, and the copy is made only if it
        // fits: a path of 10 bytes needs wParam of 11 or more. A caller can thus ask with no
        // buffer first.
        const std::string& path = d->selection;
        if (lParam && wParam > path.size())
            std::memcpy(reinterpret_cast<char*>(lParam), path.c_str(), path.size() + 1);
        // The procedure's own return value only says that the message was handled, so the size
        // travels separately.
        SetDialogMsgResult(hwnd, LRESULT(path.size() + 1));
        return 1;
    }
    // From here on a handle kept by someone else finds no dialog.
    case WM_DESTROY: FileDialogs().erase(hwnd); return 0;
    default: return 0;
    }
}

DialogDecl StandardDialog(const FileDlg& d) {
    DialogDecl t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    t.cx = 204;
    t.cy = 185;
    // The caller's title is in the window code page, while the texts of the template are UTF-8.
    t.caption = CodePageToUtf8(d.ofn->title);
    if (t.caption.empty()) t.caption = d.save ? "Сохранить как" : "Открыть";
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    // The hidden box is still created, only not visible, so an OFN_READONLY given by the caller is
    // kept in it and read back by Confirm.
    const uint32_t readOnly = d.ofn->flags & OFN_HIDEREADONLY ? WS_CHILD : child | WS_TABSTOP;
    t.items = {
        {"STATIC", "Папка:", unsigned(-1), child, 5, 5, 30, 9},
        {"STATIC", "", kFileFolderText, child, 35, 5, 164, 9},
        {"LISTBOX", "", kFileList, child | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY, 5, 18,
         120, 94},
        {"LISTBOX", "", kFileFolderList, child | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | LBS_NOTIFY,
         130, 18, 69, 94},
        {"STATIC", "", kFileListNote, child | SS_NOPREFIX, 5, 113, 194, 9},
        {"STATIC", "Имя файла:", unsigned(-1), child, 5, 128, 52, 9},
        {"EDIT", "", kFileNameEdit, child | WS_BORDER | WS_TABSTOP, 58, 126, 141, 12},
        {"STATIC", "Тип файлов:", unsigned(-1), child, 5, 144, 52, 9},
        {"COMBOBOX", "", kFileTypeCombo, child | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 58, 142, 141,
         12},
        {"BUTTON", "Только &чтение", kFileReadOnlyBox, readOnly | BS_AUTOCHECKBOX, 5, 160, 80, 10},
        {"BUTTON", d.save ? "&Сохранить" : "&Открыть", unsigned(IDOK), child | WS_TABSTOP, 104, 166, 45, 14},
        {"BUTTON", "Отмена", unsigned(IDCANCEL), child | WS_TABSTOP, 154, 166, 45, 14},
    };
    return t;
}

// Returns true only for IDOK. Creating the window already runs WM_INITDIALOG, so d must be
// complete by then, and its answer may be set before the loop starts.
bool Run(OPENFILENAME& ofn, bool save) {
    g_error = 0;
    FileDlg d;
    d.ofn = &ofn;
    d.save = save;
    // The filter's pairs.
    std::vector<std::string> parts;
    // "Text|*.txt|All|*.*" gives four parts and so two types. A bar at the end adds no empty part,
    // and a label without patterns is dropped by the pairing below.
    for (size_t i = 0; i < ofn.filter.size();) {
        size_t bar = ofn.filter.find('|', i);
        if (bar == std::string::npos) bar = ofn.filter.size();
        parts.push_back(ofn.filter.substr(i, bar - i));
        i = bar + 1;
    }
    for (size_t i = 0; i + 1 < parts.size(); i += 2) d.types.emplace_back(parts[i], parts[i + 1]);
    // filterIndex 2 selects type 1; 0 or a number beyond the list falls back to the first type.
    d.type = ofn.filterIndex >= 1 && ofn.filterIndex <= d.types.size() ? int(ofn.filterIndex - 1) : 0;
    // The first folder: the initial name's, the initial folder, the current one.
    std::string initialName = ofn.file ? ofn.file : "";
    std::string current;
    GetCurrentDirectory(current);
    d.folder = !ofn.initialDir.empty() && IsFolder(ofn.initialDir) ? Normal(ofn.initialDir) : Normal(current);
    size_t cut = initialName.find_last_of("/\\");
    // "/tmp/a.txt" is cut at 4: the folder becomes "/tmp" and the field "a.txt". If that folder
    // does not exist, the name stays whole in the field. A quoted list is not cut.
    if (cut != std::string::npos && initialName.find('"') == std::string::npos) {
        std::string folder = initialName.substr(0, cut + 1);
        if (IsFolder(Join(d.folder, folder))) {
            d.folder = Normal(Join(d.folder, folder));
            initialName.erase(0, cut + 1);
        }
    }
    d.initialField = initialName;
    d.proposed = initialName;
    DialogDecl decl = StandardDialog(d);
    // A handle that is no longer a window is treated as no owner.
    HWND owner = IsWindow(ofn.owner) ? ofn.owner : nullptr;
    ModalFocus focus;
    HWND dialog = CreateDialogIndirectParam(nullptr, BuildDialogTemplate(decl), owner, FileDialogProc,
                                            reinterpret_cast<LPARAM>(&d));
    if (!dialog) {
        // A more exact code set during creation is kept.
        if (!g_error) g_error = CDERR_FINDRESFAILURE;
        return false;
    }
    if (d.answer == 0) {
        if (FileDialogHookSlot()) {
            ShowWindow(dialog, SW_SHOW);
            UpdateWindow(dialog);
            int answer = FileDialogHookSlot()(dialog, ofn);
            // The hook may have confirmed, cancelled or destroyed the dialog itself; its return
            // value counts only if none of this happened.
            if (IsWindow(dialog) && d.answer == 0) {
                if (answer == IDOK) {
                    // Here there is no loop to go back to, so a confirmation that would keep the
                    // dialog open becomes a cancel.
                    if (!Confirm(d)) d.answer = IDCANCEL;
                } else {
                    d.answer = IDCANCEL;
                }
            }
        } else {
            ShowWindow(dialog, SW_SHOW);
            SetActiveWindow(dialog);
            UpdateWindow(dialog);
            // Without a presenter the answer is set before the loop, whose end condition then
            // holds from the start.
            if (!GetPresenter()) d.answer = IDCANCEL;
            RunModalLoop(dialog, owner, [&] { return d.answer != 0; });
        }
    }
    focus.Restore(dialog);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    // Repeated for a window that was already gone: the map must not keep a pointer to d once this
    // function returns.
    FileDialogs().erase(dialog);
    if (IsWindow(owner)) SetActiveWindow(owner);
    return d.answer == IDOK;
}

} // namespace

// Tries the patterns between semicolons one by one, ignoring ASCII case and blanks around them:
// "*.cpp; *.H" accepts "a.h". Empty pieces match nothing, so an empty list accepts no name.
bool FileNameMatches(const std::string& name, const std::string& patterns) {
    std::string n = LowerAscii(name);
    for (size_t i = 0; i <= patterns.size();) {
        size_t semi = patterns.find(';', i);
        if (semi == std::string::npos) semi = patterns.size();
        std::string p = LowerAscii(TrimBlanks(patterns.substr(i, semi - i)));
        // "*.*" accepts names without a dot too, which Glob alone would refuse.
        if (p == "*.*" || (!p.empty() && Glob(p.c_str(), n.c_str()))) return true;
        i = semi + 1;
    }
    return false;
}

// Blanks at the ends are dropped, unless a file with exactly those blanks exists in the folder;
// then the name is kept as typed.
std::string TypedFileName(const std::string& typed, const std::string& folder) {
    const std::string trimmed = TrimBlanks(typed);
    return trimmed.empty() || trimmed == typed || !NameExists(Join(folder, typed)) ? trimmed : typed;
}

bool GetOpenFileName(OPENFILENAME& ofn) { return Run(ofn, false); }
bool GetSaveFileName(OPENFILENAME& ofn) { return Run(ofn, true); }

std::string ReplaceQuestion(std::string_view name) {
    return DisplayName(name) + Utf8ToCodePage(" уже существует.\nЗаменить его?");
}

// The second button, No, is the default, so pressing Return does not replace the file.
unsigned ReplaceQuestionStyle() { return MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2; }
unsigned CommDlgExtendedError() { return g_error; }

// Gives back the previous hook so that the caller can restore it; setting an empty one returns Run
// to its modal loop.
FileDialogHook SetFileDialogHook(FileDialogHook hook) {
    return std::exchange(FileDialogHookSlot(), std::move(hook));
}

void FileDialogOpenFolder(HWND dialog, const std::string& folder) {
    if (FileDlg* d = FindDialog(dialog)) OpenFolder(*d, folder);
}

// A name not in the list clears the selected row but still goes into the field, as if typed. The
// names are compared exactly, case included.
void FileDialogSelect(HWND dialog, const std::string& nameField) {
    FileDlg* d = FindDialog(dialog);
    if (!d) return;
    auto at = std::find(d->files.begin(), d->files.end(), nameField);
    SendMessage(GetDlgItem(dialog, kFileList), LB_SETCURSEL, WPARAM(at == d->files.end() ? -1 : at - d->files.begin()),
                0);
    SetWindowFileName(GetDlgItem(dialog, kFileNameEdit), nameField);
    SelectionChanged(*d);
}

// index counts from 1, as filterIndex does. The command sent after the selection makes the window
// procedure take the type over, drop a typed pattern and list again.
void FileDialogSetType(HWND dialog, int index) {
    SendMessage(GetDlgItem(dialog, kFileTypeCombo), CB_SETCURSEL, WPARAM(index - 1), 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeCombo, CBN_SELCHANGE),
                reinterpret_cast<LPARAM>(GetDlgItem(dialog, kFileTypeCombo)));
}

std::string FileDialogFolder(HWND dialog) {
    FileDlg* d = FindDialog(dialog);
    return d ? d->folder : std::string();
}

// Files come first, then folders, with ".." among them outside the root; a copy, so later listings
// do not change it.
std::vector<std::string> FileDialogFiles(HWND dialog) {
    FileDlg* d = FindDialog(dialog);
    if (!d) return {};
    std::vector<std::string> names = d->files;
    names.insert(names.end(), d->folders.begin(), d->folders.end());
    return names;
}

} // namespace plat
