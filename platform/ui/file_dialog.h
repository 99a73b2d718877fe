#pragma once
// The Open and Save dialogs of the platform.
//
// The dialog lists the folders and, filtered by the chosen file type, the
// files of its current folder; the user picks a file or types its name (in
// a dialog for several files, several names in double quotes) and confirms.
// Patterns of the filter ("*.zdr;*.zfr") match without regard to case. A
// name typed into an Open dialog with '*' or '?' that no file has is a
// pattern that lists the files of its folder it matches; in a Save dialog,
// as in any name of the file system, they are letters of the name. A
// pattern that matches no file says so below the lists; the name field
// emptied lists by the chosen type again.
//
// A child template (OFN_ENABLETEMPLATE) becomes a child dialog that fills
// the dialog behind the standard controls; they sit where its control 1119
// stands (hidden). The hook is the child dialog's procedure: it gets
// WM_INITDIALOG with the OPENFILENAME, the commands of the child's controls
// and of the read-only box (1040), and WM_NOTIFY with an OFNOTIFY:
// CDN_INITDONE once the dialog is set up and CDN_SELCHANGE when the selected
// file changes, and CDN_FILEOK with the chosen name in the result buffer
// before the dialog closes on it: a hook that answers nonzero there (by
// SetDialogMsgResult) keeps the dialog open with the name as typed, having
// told the user why. CDM_GETFILEPATH sent to the dialog (the child's parent) copies
// the path of the selection (wParam the buffer's size, lParam the buffer) and
// answers its length with the terminator.
//
// A test hook (SetFileDialogHook) acts for the user once the dialog is set
// up, with the helpers below, and answers IDOK or IDCANCEL; a confirmation
// that the dialog refuses (a missing file that must exist) cancels. Without a
// hook the dialog runs modally when a presenter shows windows, and is
// cancelled at once otherwise, so headless runs never wait.
//
// Results: one name is the full name; several names are the folder, a zero,
// each name and a zero, and a closing zero (one name chosen in such a dialog
// is its full name followed by two zeros).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/resources/resources.h"
#include "platform/ui/common_controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/window.h"

namespace plat {

enum : uint32_t {
    OFN_READONLY = 0x1,
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_ENABLEHOOK = 0x20,
    OFN_ENABLETEMPLATE = 0x40,
    OFN_ALLOWMULTISELECT = 0x200,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_SHAREAWARE = 0x4000,
    OFN_NOREADONLYRETURN = 0x8000,
};
enum : UINT {
    CDN_INITDONE = UINT(-601),
    CDN_SELCHANGE = UINT(-602),
    CDN_FOLDERCHANGE = UINT(-603),
    CDN_FILEOK = UINT(-606),
};
enum : UINT { CDM_GETFILEPATH = WM_USER + 101 };
// Controls of the dialog.
enum : int {
    kFileReadOnlyBox = 1040,
    kFileFolderText = 1088,
    kFileListNote = 1095, // below the lists: a pattern typed that lists no file says so
    kFileTemplatePlaceholder = 1119,
    kFileList = 1120,
    kFileFolderList = 1121,
    kFileTypeCombo = 1136,
    kFileNameEdit = 1152,
};
// Errors of CommDlgExtendedError.
enum : unsigned { CDERR_FINDRESFAILURE = 0x0006, FNERR_BUFFERTOOSMALL = 0x3003 };

struct OPENFILENAME {
    HWND owner = nullptr;
    HINSTANCE instance = nullptr; // of the child template
    std::string filter;           // "description|pattern|..." pairs
    uint32_t filterIndex = 0;     // from 1; 0 is the first; the chosen one on return
    char* file = nullptr;         // the initial name; the result
    uint32_t maxFile = 0;
    std::string initialDir;
    std::string title;
    uint32_t flags = 0;         // OFN_; OFN_READONLY on return when the box is ticked
    uint16_t fileOffset = 0;    // of the (first) name in the result
    uint16_t fileExtension = 0; // of its extension, 0 without one
    std::string defExt;         // appended to a name without extension
    LPARAM custData = 0;
    DLGPROC hook = nullptr;
    ResId templateName;
};

struct OFNOTIFY {
    NMHDR hdr; // hwndFrom: the dialog
    OPENFILENAME* ofn;
    char* file;
};

bool GetOpenFileName(OPENFILENAME& ofn);
bool GetSaveFileName(OPENFILENAME& ofn);
// The error of the last dialog that failed (0 after cancel or success).
unsigned CommDlgExtendedError();

using FileDialogHook = std::function<int(HWND dialog, OPENFILENAME& ofn)>;
FileDialogHook SetFileDialogHook(FileDialogHook hook);

// What a user does, for hooks and the dialog's own controls.
// Enters a folder (relative to the current one, or absolute).
void FileDialogOpenFolder(HWND dialog, const std::string& folder);
// Selects a file of the list (or types names into the name field, for
// several names: "a.zdr" "b.zdr"), as a click does: CDN_SELCHANGE follows.
void FileDialogSelect(HWND dialog, const std::string& nameField);
// Chooses the file type (from 1).
void FileDialogSetType(HWND dialog, int index);
// The current folder and the names listed (files, then folders).
std::string FileDialogFolder(HWND dialog);
std::vector<std::string> FileDialogFiles(HWND dialog);

// The question a Save dialog asks before it lets a file that is there be
// replaced, asked in the same words wherever a file is named to be written:
// its text for the name (UTF-8) in the ANSI code page, and the box's
// buttons and icon (Yes and No, No the default; the question's icon).
std::string ReplaceQuestion(std::string_view name);
unsigned ReplaceQuestionStyle();

// Whether a name matches one of the patterns ("*.zdr;*.zfr"), without case.
bool FileNameMatches(const std::string& name, const std::string& patterns);

// A file name as typed into a field (UTF-8; relative to folder, or to the
// current folder when that is empty): blanks at its ends are the name's own
// where a file or folder has the name with them, as a name chosen in a list
// has; else they are dropped. Blanks alone are no name: "".
std::string TypedFileName(const std::string& typed, const std::string& folder = {});

} // namespace plat
