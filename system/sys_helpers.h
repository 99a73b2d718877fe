#pragma once
// Small process and window helpers that the whole system uses: the program's
// folder, file tests, the main window and the window that owns message boxes,
// message broadcasting, window placement, key and platform tests, and decimal
// separators in texts.
#include "platform/gdi/types.h"
#include "platform/ui/window.h"

// Appends a backslash to a path of fewer than 3 characters (a bare drive
// name gets its root). `path` must have room for one more character.
void CheckPathBackslash(char* path);
// The folder of the program's executable, without a trailing separator except
// at a root; cut to size - 1 characters.
void GetExePath(char* buffer, int size);
bool IsFileExist(const char* fileName);

// Sets the transparent background mode.
void SetDefaultMode(plat::HDC dc);

plat::HWND GetMainWindow();
// The window in which message boxes are to appear.
plat::HWND GetLastPopupWindow();
// Hands a message to a window's handler; 0 for a null window.
plat::LRESULT WindowChildBroadcastMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                          plat::LPARAM lParam);
plat::LRESULT MainChildBroadcastMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam);
// Message 0x603 with the help id and the flag to the main window.
void HandleHelpMessage(unsigned helpId, long flag);
void SetCentreDlgPos(plat::HWND window);
bool IsDlgClassName(plat::HWND window);
// The next position of the start-position cascade for a window of this size.
plat::POINT GetWindowStartPos(plat::SIZE size);
// Turns a request to hide a window in place into a request to show it.
void ForbidHideWindow(plat::WINDOWPOS* position);
bool IsPressedKey(int virtualKey);
bool Is310WindowsVersion();

// Replaces every comma by a point (toPoint) or every point by a comma, then
// removes trailing zeros when asked.
void ReplaceCommaPoint(char* text, bool toPoint, bool removeZeros);
// In a text with a comma or a point: removes trailing '0's, then a trailing separator.
void RemoveLastZeros(char* text);

// Messages of this library.
enum : plat::UINT {
    WM_Z5_HELP = 0x603,         // help request: wParam help id, lParam flag
    WM_Z5_POPUP_BRACKET = 0x608 // before (wParam 0) and after (1) a popup box
};
