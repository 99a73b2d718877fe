/*
 * Keeps the colours, screen size, monitors and window frame as process-wide state without a lock,
 * and works out window places from them. The setters filter what they are given, so the readers
 * need no checks of their own. To place a window, FitToMonitors picks a monitor with MonitorOf,
 * takes the frame off its work area with MaximisedPlace, then cuts the size and slides the result
 * inside. These placement functions take monitors and frame as arguments, so they can be tried
 * with values other than the stored ones.
 */
#include "platform/ui/sysparams.h"

#include "platform/ui/window.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace plat {

namespace {

// The position in the table is the COLOR_ index, five to a row: the fourth row starts at 15,
// COLOR_BTNFACE. Inserting or reordering entries shifts the colours after them.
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
std::vector<Monitor> g_monitors; // empty: the screen alone
RECT g_windowFrame{0, 0, 0, 0};

// Widened before subtracting, so that far-apart 32-bit edges do not overflow.
int64_t Wide(const RECT& r) { return int64_t(r.right) - r.left; }
int64_t Tall(const RECT& r) { return int64_t(r.bottom) - r.top; }

// The area two rectangles share; 0 when they do not meet.
int64_t Overlap(const RECT& a, const RECT& b) {
    // Spans 0 to 100 and 60 to 200 share 100 - 60 = 40; a result of zero or less means they only
    // touch or lie apart.
    const int64_t w = std::min<int64_t>(a.right, b.right) - std::max<int64_t>(a.left, b.left);
    const int64_t h = std::min<int64_t>(a.bottom, b.bottom) - std::max<int64_t>(a.top, b.top);
    return w > 0 && h > 0 ? w * h : 0;
}

// How far apart two rectangles are (the square of the gap between them).
int64_t Gap(const RECT& a, const RECT& b) {
    // On each axis at most one difference is positive, and overlap gives 0. Gaps of 30 and 40
    // yield 900 + 1600 = 2500; the root is not needed for comparing.
    const int64_t dx = std::max<int64_t>({0, int64_t(b.left) - a.right, int64_t(a.left) - b.right});
    const int64_t dy = std::max<int64_t>({0, int64_t(b.top) - a.bottom, int64_t(a.top) - b.bottom});
    return dx * dx + dy * dy;
}

// Moves a span [low, low + length) into [from, to) as far as needed; a span
// longer than that starts at from.
int32_t Within(int64_t low, int64_t length, int64_t from, int64_t to) {
    // The far end is corrected first and the near end last, so the near end wins. In 0 to 1024, a
    // span of 300 at 900 moves to 724; one of 1200 goes to -176 and then to 0.
    if (low + length > to) low = to - length;
    if (low < from) low = from;
    return int32_t(low);
}

bool NotifyColourChange(HWND hwnd, LPARAM) {
    SendMessage(hwnd, WM_SYSCOLORCHANGE, 0, 0);
    // True keeps EnumWindows going to the next window.
    return true;
}

} // namespace

COLORREF GetSysColor(int index) { return index >= 0 && index < kSysColorCount ? SysColors()[size_t(index)] : 0; }

void SetSysColors(int count, const int* indices, const COLORREF* colors) {
    for (int i = 0; i < count; ++i)
        if (indices[i] >= 0 && indices[i] < kSysColorCount) SysColors()[size_t(indices[i])] = colors[i];
    // Sent once after all the colours are stored, so a window that reads them in its handler sees
    // the whole new set.
    EnumWindows(NotifyColourChange, 0);
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN: return g_screenWidth;
    case SM_CYSCREEN: return g_screenHeight;
    case SM_CXFULLSCREEN: return g_screenWidth;
    // Derived from the screen height alone, not from a monitor's work area: 768 gives 724.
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
    // Both sizes must be positive or neither is taken, so the monitor that GetMonitors makes from
    // them has an area.
    if (width > 0 && height > 0) {
        g_screenWidth = width;
        g_screenHeight = height;
    }
}

void SetMonitors(const std::vector<Monitor>& monitors) {
    g_monitors.clear();
    for (Monitor m : monitors) {
        if (Wide(m.area) <= 0 || Tall(m.area) <= 0) continue;
        RECT work{std::max(m.work.left, m.area.left), std::max(m.work.top, m.area.top),
                  std::min(m.work.right, m.area.right), std::min(m.work.bottom, m.area.bottom)};
        // A work area left at its default of all zeros has no extent after the cut, so the
        // monitor's whole area stands in.
        m.work = Wide(work) > 0 && Tall(work) > 0 ? work : m.area;
        g_monitors.push_back(m);
    }
}

std::vector<Monitor> GetMonitors() {
    // If SetMonitors dropped all its entries, the screen stands in here too; VirtualScreen and
    // MonitorOf call front() on the result and rely on it not being empty.
    if (!g_monitors.empty()) return g_monitors;
    const RECT screen{0, 0, g_screenWidth, g_screenHeight};
    return {Monitor{screen, screen}};
}

RECT VirtualScreen() {
    const std::vector<Monitor> monitors = GetMonitors();
    // Starts from a real monitor rather than a zero rectangle, which would pull the origin into
    // the result even when no monitor covers it.
    RECT all = monitors.front().area;
    for (const Monitor& m : monitors) {
        all.left = std::min(all.left, m.area.left);
        all.top = std::min(all.top, m.area.top);
        all.right = std::max(all.right, m.area.right);
        all.bottom = std::max(all.bottom, m.area.bottom);
    }
    return all;
}

Monitor MonitorOf(const RECT& place, const std::vector<Monitor>& monitors) {
    if (monitors.empty()) return GetMonitors().front();
    const Monitor* best = &monitors.front();
    int64_t most = -1, nearest = INT64_MAX;
    for (const Monitor& m : monitors) {
        const int64_t covered = Overlap(place, m.area);
        if (covered > most && covered > 0) {
            most = covered;
            best = &m;
        }
    }
    // Still -1 when nothing overlaps. A place of no size covers nothing either and is settled by
    // the gap, which is 0 for a point inside a monitor.
    if (most > 0) return *best;
    for (const Monitor& m : monitors)
        if (const int64_t gap = Gap(place, m.area); gap < nearest) {
            nearest = gap;
            best = &m;
        }
    return *best;
}

void SetWindowFrame(const RECT& sides) {
    // A negative side would enlarge the work area instead of reducing it, so it becomes 0; 250
    // becomes 200.
    auto side = [](int32_t v) { return std::clamp(v, 0, 200); };
    g_windowFrame = {side(sides.left), side(sides.top), side(sides.right), side(sides.bottom)};
}

RECT GetWindowFrame() { return g_windowFrame; }

RECT MaximisedPlace(const Monitor& monitor, const RECT& frame) {
    const RECT& w = monitor.work;
    // A work area of 0, 0, 1024, 740 with sides 4, 23, 4, 4 leaves 4, 23, 1020, 736.
    RECT inside{w.left + frame.left, w.top + frame.top, w.right - frame.right, w.bottom - frame.bottom};
    // A frame too thick for the work area is not taken off.
    return Wide(inside) > 0 && Tall(inside) > 0 ? inside : w;
}

RECT FitToMonitors(const RECT& place, const std::vector<Monitor>& monitors, const RECT& frame) {
    if (Wide(place) <= 0 || Tall(place) <= 0) return place;
    const RECT work = MaximisedPlace(MonitorOf(place, monitors), frame);
    // The size is cut before the move, so Within gets a span that fits. Without a frame on a 1024
    // x 768 screen, 900, 100, 1300, 500 keeps its size of 400 x 400 and becomes 624, 100, 1024,
    // 500.
    const int64_t width = std::min(Wide(place), Wide(work)), height = std::min(Tall(place), Tall(work));
    const int32_t left = Within(place.left, width, work.left, work.right);
    const int32_t top = Within(place.top, height, work.top, work.bottom);
    return RECT{left, top, int32_t(left + width), int32_t(top + height)};
}

} // namespace plat
