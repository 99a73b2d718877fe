#pragma once
// The system's Open and Save dialogs and its document filters.
//
// Every place that asks the user for a file name goes through SelectFileName
// (one name, Open or Save) or SelectFileNames (several names, Open): a filter
// and default extension of this library's strings, a first folder kept per
// kind of folder, an optional preview panel in which the caller paints the
// selected document, a remembered dialog position, and the hand-over to the
// document-management provider, which may take the whole choice.
#include <cstdint>
#include <functional>

#include "platform/owl/file_dialog.h"
#include "platform/owl/window.h"
#include "platform/ui/file_dialog.h"
#include "storage/containers/sarray.h"

class ZorvenDocument;

// The remembered folder a dialog starts in and updates: the current work,
// libraries and system folders; any other value none.
enum SfeFileType : int { sfeWork = 0, sfeLibs = 1, sfeSys = 2, sfeNone = 3 };

// A filter kind, 0 to 51.
using OpenSaveFilters = int;

// Strings of the dialogs.
enum : unsigned {
    IDS_OPEN_ONE_TITLE = 20350,
    IDS_OPEN_SEVERAL_TITLE = 20351,
    IDS_SAVE_TITLE = 20352,
    IDS_PREVIEW_READ_ERROR = 20353,
    IDS_PREVIEW_NO_NAME = 20354,
    IDS_PREVIEW_FOLDER = 20355,
    IDS_PREVIEW_SEVERAL = 20356,
    IDS_PREVIEW_OFF = 20357,
    IDD_OPEN_PREVIEW = 20358,
    IDD_SAVE_PREVIEW = 20359,
    IDC_PREVIEW_PANEL = 20360,
    IDC_PREVIEW_OFF = 20361,
    IDC_PREVIEW_TEXT = 20362,
    IDS_FILTER_FIRST = 20371,
    IDS_EXTENSION_FIRST = 20431,
};
// Messages to the main window around every file dialog (wParam 0 before,
// 1 after; lParam the dialog's window).
inline constexpr unsigned WM_Z5_FILE_DIALOG = 1544;
// The remembered start position of the file dialogs.
inline constexpr unsigned kFileDialogPositionKey = 25000;

// The argument of a caller's preview function.
struct OpPreviewInfo {
    plat::HWND window; // the panel; null for the last call
    plat::RECT rect;   // the panel's client rectangle less 5 pixels a side; zero for the last call
    char* fileName;    // a copy for the call; null when the selection is not a file, and for the last call
    intptr_t state;    // kept by the panel between calls, 0 at first
    int release;       // 0 for a paint, 1 for the last call (the panel goes)
};
using PreviewFunction = bool (*)(OpPreviewInfo& info);

unsigned GetFileFilter(OpenSaveFilters kind);
unsigned GetFileExtension(OpenSaveFilters kind);
const char* GetTextFileFilter(OpenSaveFilters kind);
const char* GetTextFileExtension(OpenSaveFilters kind);

// The dialog data of both functions.
using OpFileDialogData = plat::TOpenSaveDialog::TData;

// Selects the first filter pair whose pattern lists "*." and the extension.
void PrepareFilterIndex(OpFileDialogData& data, const char* extension);
// The result of the dialog data into the caller's string or array; the
// folder becomes the remembered one of the kind.
void PrepareFileResult(char** name, OpFileDialogData& data, SfeFileType kind);
void PrepareFileResult(SArray<char*>& names, OpFileDialogData& data, SfeFileType kind);
// The position handling of both dialogs (template window, message).
void OpenSaveDialogPositioning(plat::HWND templateWindow, unsigned message, uintptr_t wParam,
                               intptr_t lParam);

// What a caller does with the name chosen before the dialog closes (writes
// the file, say): false keeps the dialog open with the name as typed, the
// caller having told the user why.
using FileNameCheck = std::function<bool(const char* name)>;

// A filterIndex that points at a number above 0 names the filter (from 1)
// the dialog starts on, in place of the one of the default extension; it
// receives the filter chosen. A check refuses a name as said above (a name
// a provider chose: the call fails).
bool SelectFileName(char** name, SfeFileType folderKind, bool open, plat::TResId defaultExtension,
                    plat::TResId filter, bool useProvider, plat::TModule* module, plat::TWindow* parent,
                    unsigned long* flags, unsigned long* flagsOff, unsigned templateId, int* filterIndex,
                    PreviewFunction preview, ZorvenDocument* document, const FileNameCheck& check = {});
bool SelectFileNames(SArray<char*>& names, SfeFileType folderKind, plat::TResId defaultExtension,
                     plat::TResId filter, bool useProvider, plat::TModule* module, plat::TWindow* parent,
                     unsigned long* flags, unsigned long* flagsOff, unsigned templateId, int* filterIndex,
                     PreviewFunction preview);

// Whether previews are shown (box 20361 of any dialog switches it for all).
bool FilePreviewSwitch();
