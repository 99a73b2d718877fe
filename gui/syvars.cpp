#include "gui/syvars.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>

#include "platform/gdi/gdi.h"
#include "storage/containers/sarray.h"

namespace {

struct VarsEntry {
    SyVars::Setter setter;
    void* data;
};

// The stack of setters: a value array with growth step 1.
SArray<VarsEntry>& Stack() {
    static SArray<VarsEntry> stack(0, 1);
    return stack;
}

// The library's own information context on the display, for the life of the
// process.
plat::HDC DisplayIC() {
    static plat::HDC ic = plat::CreateIC("DISPLAY");
    return ic;
}

int DisplayResolution(bool vertical) {
    plat::HDC ic = DisplayIC();
    return ic ? plat::GetDeviceCaps(ic, vertical ? plat::LOGPIXELSY : plat::LOGPIXELSX) : 0;
}

SyVars::ResolutionSource g_resolution = &DisplayResolution;
bool g_resolutionDefaulted = false;

constexpr int kFallbackDpi = 96;

} // namespace

int32_t SyVars::mode = 3;
bool SyVars::printPreview = false;
int32_t SyVars::colorType = 3;
bool SyVars::onlyThinLine = false;
double SyVars::XDiskrete = 0;
double SyVars::YDiskrete = 0;
double SyVars::InverseXDiskrete = 0;
double SyVars::InverseYDiskrete = 0;
double SyVars::DRAW_SAG = 0;
plat::HDC SyVars::outIC = nullptr;
int32_t SyVars::maxClipInt = 8191;
int32_t SyVars::minClipInt = -8191;

void SyVars::SetVars(Setter setter, void* data) {
    Stack().Add(VarsEntry{setter, data});
    if (setter) setter(data);
}

void SyVars::ReleaseVars(Setter release) {
    SArray<VarsEntry>& stack = Stack();
    if (stack.Count() == 0) return;
    VarsEntry top = stack[stack.Count() - 1];
    if (release) release(top.data);
    stack.RemoveAt(stack.Count() - 1);
    if (stack.Count() == 0) return;
    VarsEntry below = stack[stack.Count() - 1];
    if (below.setter) below.setter(below.data);
}

uint32_t SyVars::Depth() { return Stack().Count(); }

void SyVars::SetResolutionSource(ResolutionSource source) {
    g_resolution = source ? source : &DisplayResolution;
}

bool SyVars::ResolutionDefaulted() { return g_resolutionDefaulted; }

namespace {

// Millimetres per pixel (and their inverses) from a resolution in pixels per
// inch, and half a pixel of sag.
void SetResolutionVars(int dpiX, int dpiY) {
    SyVars::XDiskrete = 25.4 / dpiX;
    SyVars::YDiskrete = 25.4 / dpiY;
    SyVars::InverseXDiskrete = 1 / SyVars::XDiskrete;
    SyVars::InverseYDiskrete = 1 / SyVars::YDiskrete;
    SyVars::DRAW_SAG = SyVars::XDiskrete * 0.5;
}

} // namespace

void SetScreenVars(void*) {
    if (SyVars::mode == 0) return;
    SyVars::mode = 0;
    SyVars::colorType = 3;
    SyVars::onlyThinLine = false;
    // A display that reports no resolution must not make the scale infinite:
    // 96 pixels per inch stands in, and the failure is reported.
    int dpiX = g_resolution(false), dpiY = g_resolution(true);
    g_resolutionDefaulted = dpiX <= 0 || dpiY <= 0;
    if (dpiX <= 0) dpiX = kFallbackDpi;
    if (dpiY <= 0) dpiY = kFallbackDpi;
    SetResolutionVars(dpiX, dpiY);
    SyVars::outIC = DisplayIC();
    SyVars::maxClipInt = 8191;
    SyVars::minClipInt = -8191;
}

void SetPrinterVars(void* data) {
    plat::HDC dc = static_cast<plat::HDC>(data);
    SyVars::mode = 2;
    SyVars::colorType = 3;
    SetResolutionVars(std::max(1, plat::GetDeviceCaps(dc, plat::LOGPIXELSX)),
                      std::max(1, plat::GetDeviceCaps(dc, plat::LOGPIXELSY)));
    SyVars::outIC = dc;
    // A printed page is far wider than the screen in pixels.
    SyVars::maxClipInt = 32767;
    SyVars::minClipInt = -32767;
}

void PureErrorHandler() {
    std::fputs("Pure virtual function called\n", stderr);
    std::abort();
}

namespace {

// Loading the library pushes the screen setter, so that every member describes
// the screen before anything is drawn.
struct ScreenVarsAtLoad {
    ScreenVarsAtLoad() { SyVars::SetVars(&SetScreenVars, nullptr); }
} g_screenVarsAtLoad;

} // namespace
