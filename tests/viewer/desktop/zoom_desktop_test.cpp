// Zooming a text document with Shift and numeric plus or minus, the pointer
// over the page: once the page is wider than the window, what lay under the
// pointer stays there (the frame line left of it goes where the zoom about
// the pointer takes it, though a gap opens beside the page); while the page
// is narrower it is centred.
#include "desktop.h"

#include <cmath>

#include "../../support/temp_dir.h"

namespace zoom_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::WaitFor;

bool Blue(uint32_t p) { return (p & 0xFF) > 150 && (p >> 16 & 0xFF) < 100 && (p >> 8 & 0xFF) < 100; }

// The middle of the first long blue line left of x (frame coordinates), the
// page's frame line, whose pen widens with the scale; -1 when there is none.
double BlueLineLeftOf(const Desktop::Shot& s, int x) {
    auto line = [&](int c) { return s.Count(c, 0, c + 1, s.height, Blue) > s.height / 3; };
    for (int c = x; c >= 0; --c) {
        if (!line(c)) continue;
        int left = c;
        while (left > 0 && line(left - 1)) --left;
        return (left + c) / 2.0;
    }
    return -1;
}

// The sheet's outer edges: the outermost long dark columns (the sheet's
// black outline), or (-1, -1).
std::pair<int, int> SheetColumns(const Desktop::Shot& s, int from) {
    int left = -1, right = -1;
    for (int x = from; x < s.width - 20; ++x)
        if (s.Count(x, 0, x + 1, s.height, [](uint32_t p) { return p == 0; }) > s.height / 2) {
            if (left < 0) left = x;
            right = x;
        }
    return {left, right};
}

TEST(ZoomDesktop, ShiftedNumericPlusAndMinusKeepThePointUnderThePointer) {
    Z5_NEED_DESKTOP();
    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
    const std::string document = dir.file("text.zdw");
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " --pages 3 '" + document + "' >/dev/null").c_str()), 0);
    z5desk::Viewer viewer(dir, {document});
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u);
    // The picture once it has settled: painted and the same twice running.
    Desktop::Shot last;
    auto settled = [&](const Desktop::Shot* before) {
        last = {};
        WaitFor(
            [&] {
                Desktop::Shot s = d.Screenshot(frame);
                const bool same = s.pixels == last.pixels && (!before || s.pixels != before->pixels);
                last = s;
                return same && BlueLineLeftOf(s, s.width - 1) >= 0;
            },
            20000);
        return last;
    };
    Desktop::Shot shot = settled(nullptr);
    const auto [sheetLeft, sheetRight] = SheetColumns(shot, 40);
    ASSERT_GT(sheetLeft, 0);
    ASSERT_GT(sheetRight - sheetLeft, 100);
    const double line = BlueLineLeftOf(shot, (sheetLeft + sheetRight) / 2);
    ASSERT_GT(line, sheetLeft);
    // The pointer just left of the fitted page: over the page's margin once
    // it is zoomed wider than the window, where a zoom about the pointer
    // opens a gap left of the page.
    const XRectangle place = d.Place(frame);
    const int px = sheetLeft - 10, py = shot.height / 2;
    d.MoveTo(place.x + px, place.y + py);
    // In five times, then out once. The window is the frame less the tool
    // bar and the scroll bar: a page wider than that is wider than the
    // window.
    double width = sheetRight - sheetLeft;
    int kept = 0;
    for (int step = 0; step < 6; ++step) {
        const bool in = step < 5;
        const double factor = in ? 1.2 : 1 / 1.2;
        const double before = BlueLineLeftOf(shot, px);
        // Shift stays down until the picture has changed: the program reads
        // it when it takes the key, not when the key came.
        const unsigned shift = XKeysymToKeycode(d.display(), XK_Shift_L);
        d.KeyCode(shift, true);
        d.Key(in ? XK_KP_Add : XK_KP_Subtract);
        shot = settled(&shot);
        d.KeyCode(shift, false);
        d.Sync();
        width *= factor;
        shot.Keep("zoom-" + std::to_string(step) + ".png");
        if (width < shot.width - 50) continue; // narrower: centred, not kept
        ASSERT_GE(before, 0) << step;
        EXPECT_NEAR(BlueLineLeftOf(shot, px), px + (before - px) * factor, 2.0) << step;
        ++kept;
    }
    EXPECT_EQ(kept, 3); // two steps in and the step out
}

} // namespace

} // namespace zoom_desktop_test
