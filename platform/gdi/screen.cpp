/*
 * Holds the screen's resolution and pixel size as process-wide relaxed atomics, so access takes no
 * lock. The setters check the range, and the resolution is checked again on reading: a stored 0
 * passes the setter and is replaced only in EffectiveScreenDpi.
 */
#include "platform/gdi/screen.h"

#include <atomic>

namespace plat {

namespace {
std::atomic<int> g_screen_dpi{kDefaultScreenDpi};
std::atomic<int> g_screen_width{1280};
std::atomic<int> g_screen_height{1024};
} // namespace

int ScreenLogicalDpi() { return g_screen_dpi.load(std::memory_order_relaxed); }

void SetScreenLogicalDpi(int dpi) {
    g_screen_dpi.store(dpi >= 0 ? dpi : kDefaultScreenDpi, std::memory_order_relaxed);
}

int EffectiveScreenDpi() {
    int dpi = ScreenLogicalDpi();
    return dpi > 0 ? dpi : kDefaultScreenDpi;
}

ScreenPixels ScreenPixelSize() {
    return {g_screen_width.load(std::memory_order_relaxed), g_screen_height.load(std::memory_order_relaxed)};
}

void SetScreenPixelSize(int width, int height) {
    if (width < 1 || height < 1) return;
    g_screen_width.store(width, std::memory_order_relaxed);
    g_screen_height.store(height, std::memory_order_relaxed);
}

} // namespace plat
