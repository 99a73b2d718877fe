#include "platform/ui/sysparams.h"

#include "platform/ui/window.h"

#include <array>

namespace plat {

namespace {

std::array<COLORREF, kSysColorCount>& SysColors() {
    static std::array<COLORREF, kSysColorCount> colors = {
        RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225),
    };
    return colors;
}

int g_screenWidth = 1024;
int g_screenHeight = 768;

bool NotifyColourChange(HWND hwnd, LPARAM) {
    SendMessage(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    return true;
}

} // namespace

COLORREF GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? SysColors()[size_t(index)] : 0; }

void SetSysColors(int count, const int* indices, const COLORREF* colors) {
    for (int i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < kSysColorCount) SysColors()[size_t(indices[i])] = colors[i];
    EnumWindows(NotifyColourChange, 0);
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return g_screenWidth;
    case SM_CYSCREEN: return g_screenHeight;
    case SM_CXFULLSCREEN: return g_screenWidth;
    case SM_CYFULLSCREEN: return g_screenHeight - 18 - 26;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
    }
}

void SetScreenSize(int width, int height) {
    if (width > 0 && height > 0) {
        g_screenWidth = width;
        g_screenHeight = height;
    }
}

} // namespace plat
