/*
 * Thin helpers over the platform layer for paths, windows and number texts. Most of them keep
 * nothing between calls; the exceptions are the window remembered for message boxes while there is
 * no main window, and the running position of the start cascade. Help requests and broadcasts go
 * to the main window through one null-checked send, so they yield 0 before that window exists. The
 * text and path functions change the caller's buffer in place.
 */
#include "system/sys_helpers.h"

#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/resources/text_buffer.h"
#include "platform/ui/sysparams.h"
#include "storage/ios.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>

void CheckPathBackslash(char* path) {
    if (!path) return;
    size_t n = std::strlen(path);
    if (n < 3) {
        path[n] = '\\';
        path[n + 1] = 0;
    }
}

void GetExePath(char* buffer, int size) {
    if (!buffer || size <= 0) return;
    std::string program;
    buffer[0] = 0;
    if (!plat::GetModuleFileName(program)) return;
    size_t cut = program.find_last_of("\\/");
    // The cut drops the separator, so "C:\a.exe" leaves "C:" and "/a" leaves nothing; the next
    // step puts it back for these two. With no separator at all, npos + 1 wraps to 0 and the
    // folder stays empty.
    std::string folder = cut == std::string::npos ? std::string() : program.substr(0, cut);
    // A root keeps its separator ("C:\", "/").
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':')) folder = program.substr(0, cut + 1);
    plat::CopyToBuffer(folder, buffer, size);
}

bool IsFileExist(const char* fileName) { return fileName && IOSFileExists(fileName) == 0; }

void SetDefaultMode(plat::HDC dc) { plat::SetBkMode(dc, plat::TRANSPARENT); }

plat::HWND GetMainWindow() { return plat::GetAppMainWindow(); }

namespace {
plat::HWND g_alias = nullptr;

bool FindThreadWindow(plat::HWND hwnd, plat::LPARAM found) {
    // Every window belongs to the one GUI thread; the first top-level one wins.
    *reinterpret_cast<plat::HWND*>(found) = hwnd;
    return false;
}
} // namespace

// With a main window, its last active popup is used if it is another live window, else the main
// window itself. Without one, the first top-level window found is remembered, and a later empty
// search still returns it while it exists.
plat::HWND GetLastPopupWindow() {
    if (plat::HWND main = GetMainWindow()) {
        plat::HWND popup = plat::GetLastActivePopup(main);
        return popup && popup != main && plat::IsWindow(popup) ? popup : main;
    }
    plat::HWND found = nullptr;
    plat::EnumWindows(FindThreadWindow, reinterpret_cast<plat::LPARAM>(&found));
    if (found)
        g_alias = found;
    else if (!plat::IsWindow(g_alias))
        g_alias = nullptr;
    return g_alias;
}

plat::LRESULT WindowChildBroadcastMessage(plat::HWND window, plat::UINT message, plat::WPARAM wParam,
                                          plat::LPARAM lParam) {
    return window ? plat::SendMessage(window, message, wParam, lParam) : 0;
}

plat::LRESULT MainChildBroadcastMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    return WindowChildBroadcastMessage(GetMainWindow(), message, wParam, lParam);
}

void HandleHelpMessage(unsigned helpId, long flag) {
    MainChildBroadcastMessage(WM_Z5_HELP, helpId, plat::LPARAM(flag));
}

// Half the screen minus half the window: 1920 wide with a 400 wide dialog gives x = 960 - 200 =
// 760. Size and stacking order stay as they are, and a failed size query moves nothing.
void SetCentreDlgPos(plat::HWND window) {
    plat::RECT r;
    if (!plat::GetWindowRect(window, &r)) return;
    int x = plat::GetSystemMetrics(plat::SM_CXSCREEN) / 2 - (r.right - r.left) / 2;
    int y = plat::GetSystemMetrics(plat::SM_CYSCREEN) / 2 - (r.bottom - r.top) / 2;
    plat::SetWindowPos(window, nullptr, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
}

// "#32770" is the class name Windows gives its standard dialogs.
bool IsDlgClassName(plat::HWND window) {
    char name[64];
    if (!plat::GetClassName(window, name, sizeof name)) return false;
    return strcasecmp(name, "#32770") == 0;
}

plat::POINT GetWindowStartPos(plat::SIZE size) {
    static plat::POINT position;
    static const int step = plat::GetSystemMetrics(plat::SM_CYCAPTION) -
                            plat::GetSystemMetrics(plat::SM_CYBORDER) +
                            plat::GetSystemMetrics(plat::SM_CYFRAME);
    static const plat::RECT screen{0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN),
                                   plat::GetSystemMetrics(plat::SM_CYSCREEN)};
    // Each call moves one step down and right, and starts again at one step when the window would
    // cross the screen edge. With step 25 and a window 800 high on a screen 1080 high, y reaches
    // 275, then returns to 25.
    position.x += step;
    position.y += step;
    if (position.x < screen.left || position.y < screen.top || position.x + size.cx > screen.right ||
        position.y + size.cy > screen.bottom)
        position = {step, step};
    return position;
}

void ForbidHideWindow(plat::WINDOWPOS* position) {
    if (!position) return;
    const plat::UINT hideInPlace = plat::SWP_HIDEWINDOW | plat::SWP_NOSIZE | plat::SWP_NOMOVE;
    // All three flags must be set together; a hide that also moves or sizes the window passes
    // unchanged, as does one with a null insertAfter.
    if ((position->flags & hideInPlace) == hideInPlace && position->insertAfter) {
        position->flags &= ~plat::SWP_HIDEWINDOW;
        position->flags |= plat::SWP_SHOWWINDOW;
    }
}

bool IsPressedKey(int virtualKey) { return virtualKey != -1 && plat::GetAsyncKeyState(virtualKey) != 0; }

// The platform reports itself as one of the two families, never as the old
// 16-bit shell (platform id 0).
bool Is310WindowsVersion() { return false; }

void ReplaceCommaPoint(char* text, bool toPoint, bool removeZeros) {
    if (!text) return;
    char from = toPoint ? ',' : '.', to = toPoint ? '.' : ',';
    for (char* p = text; *p; ++p)
        if (*p == from) *p = to;
    if (removeZeros) RemoveLastZeros(text);
}

void RemoveLastZeros(char* text) {
    // Without this test a whole number would lose its value: "100" would become "1". With a
    // separator, "2,50" becomes "2,5" and "2,00" becomes "2".
    if (!text || (!std::strchr(text, ',') && !std::strchr(text, '.'))) return;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == '0') text[--n] = 0;
    if (n > 0 && (text[n - 1] == ',' || text[n - 1] == '.')) text[--n] = 0;
}
