#pragma once
// System utilities: unique temporary files, path shortening, full paths, text
// measurement, lengths between logical and device units, and the message
// boxes of the whole system (with the string-table texts of the file errors).
#include <string>

#include "platform/gdi/types.h"
#include "platform/resources/resources.h"
#include "platform/ui/window.h"

// A null or empty text.
inline bool IsEmptyText(const char* s) { return !s || !*s; }

// Longest file name the system builds (including its terminator).
inline constexpr int kMaxPathName = 260;

// A unique file name in `folder` made from `nameTemplate`, whose run of at
// least six 'X' characters is replaced by random letters. The file is created
// (empty, readable and writable by the user only) so that nobody else can take
// the name; with deleteAtExit it is deleted when the library unloads. The
// result belongs to the list of temporary names (do not free it); null when
// the template has no run of six X, the name would be too long, or no file
// could be created.
const char* GetUniqueFileName(const char* folder, const char* nameTemplate, bool deleteAtExit);
// The same with this library's template "z5XXXXXX.tmp".
const char* GetUniqueFileName(const char* folder, bool deleteAtExit);
// Deletes a file that GetUniqueFileName handed out and forgets its name;
// names it did not hand out are left alone. True when the file was deleted.
bool ReleaseUniqueFileName(const char* fileName);

// Shortens a path to fit: "C:\...\last\file.txt" and, with cutEnd, an ending
// "..." as a last resort. The result lives in a static buffer until the next call.
const char* CompressPath(const char* path, int maxChars, bool cutEnd);
const char* CompressPath(const char* path, plat::HFONT font, int maxWidth, bool cutEnd);
const char* CompressPath(const char* path, plat::HWND control, bool cutEnd);
void SetCompressPathToControl(plat::HWND dialog, int controlId, const char* path, bool shorten);

// The full name of `relative` taken from `folder`; a new string the caller
// frees with delete[] (null when it cannot be made).
char* MakeFullPath(const char* folder, const char* relative);
char* MakeFullPath(const char* folder, unsigned stringId, plat::HINSTANCE instance);

// Width and height of a text on dc (null: the screen), without its first '&'.
plat::SIZE GetTextSize(const char* text, plat::HDC dc = nullptr);
plat::SIZE GetTextSize(const char* text, plat::HFONT font, plat::HDC dc);
// Height of a drop-down combo box with that font (cached for the last font).
int GetStandartGadgetHeight(plat::HFONT font);
// False when both rectangles are equal; otherwise validates their common part.
bool Invalidate(plat::HWND window, const plat::RECT& newRect, const plat::RECT& oldRect);
long LPtoDPLen(long length, plat::HDC dc = nullptr);
long DPtoLPLen(long length, plat::HDC dc = nullptr);

// The one message box of the system: owned by the last active popup of the
// main window, bracketed by message 0x608 to the main window (wParam 0 before,
// 1 after, lParam the owner). Returns the button chosen.
int SysMessageBox(const char* text, const char* caption, unsigned flags);
// While one lives, a box without a caption of its own takes the one given
// here (the last made), not the application's: what a dialog's caller tells
// over the dialog carries the dialog's title.
class SysBoxCaption {
public:
    explicit SysBoxCaption(std::string caption);
    ~SysBoxCaption();
    SysBoxCaption(const SysBoxCaption&) = delete;
    SysBoxCaption& operator=(const SysBoxCaption&) = delete;

private:
    std::string caption_;
    const SysBoxCaption* outer_;
    friend int SysMessageBox(const char*, const char*, unsigned);
};
// String id of a module with its first "%s" replaced by text (literally: the
// string is never used as a format); new string freed with delete[]; null when
// the string or the text is null.
char* CombineTextWithFormat(unsigned stringId, plat::HINSTANCE instance, const char* text);
char* CombineTwoTextWithFormat(unsigned stringId, plat::HINSTANCE instance, const char* first,
                               const char* second);
int SysMessageBoxStr(const char* text, unsigned stringId, plat::HINSTANCE instance, unsigned flags);
int SysMessageBoxTwoText(const char* first, const char* second, unsigned stringId, plat::HINSTANCE instance,
                         unsigned flags);
int SysMessageBoxIdRes(unsigned stringId, plat::HINSTANCE instance, unsigned flags);
// SysMessageBoxStr with a file name (UTF-8) in the place of "%s", shown as the
// code page of the message can show it.
int SysMessageBoxName(const char* fileName, unsigned stringId, plat::HINSTANCE instance, unsigned flags);
void FileWriteError(const char* fileName);
// The same with the reason (UTF-8) on a line of its own after the name;
// an empty reason adds nothing.
void FileWriteError(const char* fileName, const char* why);
void FileErrorStrMessage(unsigned stringId, const char* fileName);
bool ConfirmWritingReadonlyDocument(const char* fileName);
bool ConfirmWritingEmbeddedDocument(const char* fileName);
