// The viewer's frame under the pointer and the keyboard of a desktop: the
// zoom frame shows while it is dragged and goes after; a tool's tip goes when
// the pointer leaves the tool; the main keyboard's "+", "=" and "-" zoom as
// the keypad's keys do; F1 answers; a second viewer is placed by the window
// manager, not over the first, and keeps a size that shows its status bar.
#include "desktop.h"

#include "../../support/temp_dir.h"

namespace pointer_desktop_test {

namespace {

using z5desk::Desktop;
using z5desk::WaitFor;

// Pixels that differ between two pictures of one size inside a rectangle.
int Differing(const Desktop::Shot& a, const Desktop::Shot& b, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, a.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, a.width); ++x) n += a.At(x, y) != b.At(x, y);
    return n;
}

// The process's mapped tooltip, 0 when none shows.
::Window TipOf(Desktop& d, pid_t pid) {
    for (::Window w : d.WindowsOf(unsigned(pid)))
        if (d.Cardinal(w, d.A("_NET_WM_WINDOW_TYPE")) == d.A("_NET_WM_WINDOW_TYPE_TOOLTIP")) return w;
    return 0;
}

class PointerOnDesktop : public ::testing::Test {
protected:
    void SetUp() override { Z5_NEED_DESKTOP(); }
    Desktop::Shot Settled(::Window frame, const Desktop::Shot* before = nullptr) { return d.Settled(frame, before); }
    Desktop& d = Desktop::Get();
    z5test::TempDir dir;
};

TEST_F(PointerOnDesktop, ZoomFrameTipsKeysHelpAndPlaces) {
    z5desk::Viewer viewer(dir);
    const ::Window frame = viewer.Frame();
    ASSERT_NE(frame, 0u) << viewer.Errors();
    const XRectangle f = d.Place(frame);
    // The view lies between the bars: its middle part is looked at.
    const int left = 40, top = 80, right = f.width - 40, bottom = f.height - 60;
    const int px = f.width / 2 - 120, py = f.height / 2 - 80;

    {
        SCOPED_TRACE("the zoom frame");
        d.MoveTo(f.x + px, f.y + py);
        const Desktop::Shot before = Settled(frame);
        d.Button(1, true);
        for (int step = 1; step <= 4; ++step) d.MoveTo(f.x + px + 60 * step, f.y + py + 40 * step);
        // Its dotted outline from the press to the pointer, in exclusive or.
        ASSERT_TRUE(WaitFor([&] {
            Desktop::Shot s = d.Screenshot(frame);
            return Differing(before, s, px + 10, py, px + 230, py + 1) > 60 &&
                   Differing(before, s, px, py + 10, px + 1, py + 150) > 40;
        })) << "no frame while it is dragged";
        d.Screenshot(frame).Keep("pointer-zoom-frame.png");
        // Back to the press: a frame of nothing, which zooms nothing.
        d.MoveTo(f.x + px, f.y + py);
        d.Button(1, false);
        EXPECT_TRUE(WaitFor([&] {
            return Differing(before, d.Screenshot(frame), left, top, right, bottom) == 0;
        })) << "the frame stays";
    }

    {
        SCOPED_TRACE("the tooltip");
        // The first tool button, below the menu bar at the frame's left.
        const int bx = 14, by = 19 + 14;
        EXPECT_TRUE(WaitFor([&] {
            d.MoveTo(f.x + bx + 1, f.y + by);
            d.MoveTo(f.x + bx, f.y + by);
            return WaitFor([&] { return TipOf(d, viewer.pid()) != 0; }, 1500);
        }, 10000)) << "no tip on the tool";
        // Over the drawing the tip goes, though the bar hears no move.
        d.MoveTo(f.x + f.width / 2, f.y + f.height / 2);
        EXPECT_TRUE(WaitFor([&] { return TipOf(d, viewer.pid()) == 0; }, 3000)) << "the tip stays";
    }

    {
        SCOPED_TRACE("the zoom keys");
        // Outside the window the shifted keys zoom about the middle too.
        d.MoveTo(f.x + f.width + 60, f.y + f.height + 40);
        Desktop::Shot shown = Settled(frame);
        auto press = [&](KeySym key, std::vector<KeySym> held = {}) {
            d.Key(key, held);
            shown = Settled(frame, &shown);
            return shown;
        };
        const Desktop::Shot original = shown;
        const Desktop::Shot smaller = press(XK_KP_Subtract);
        press(XK_KP_Add);
        auto same = [&](const Desktop::Shot& a, const Desktop::Shot& b) {
            return Differing(a, b, left, top, right, bottom) == 0;
        };
        ASSERT_TRUE(same(shown, original)) << "the keypad's keys undo each other";
        EXPECT_TRUE(same(press(XK_minus), smaller)) << "-";
        EXPECT_TRUE(same(press(XK_equal), original)) << "=";
        EXPECT_TRUE(same(press(XK_minus, {XK_Control_L}), smaller)) << "Ctrl+-";
        EXPECT_TRUE(same(press(XK_equal, {XK_Control_L}), original)) << "Ctrl+=";
        const Desktop::Shot larger = press(XK_plus);
        press(XK_KP_Subtract);
        EXPECT_TRUE(same(shown, original)) << "+ then the keypad's -";
        EXPECT_TRUE(same(press(XK_plus, {XK_Control_L}), larger)) << "Ctrl++";
    }

    {
        SCOPED_TRACE("F1");
        d.MoveTo(f.x + f.width / 2, f.y + f.height / 2);
        d.Key(XK_F1);
        EXPECT_NE(viewer.WaitForOther(), 0u) << "F1 says nothing";
        d.Key(XK_Escape);
        EXPECT_TRUE(viewer.WaitForNoOther());
    }

    {
        SCOPED_TRACE("a second viewer");
        z5test::TempDir second;
        z5desk::Viewer other(second);
        const ::Window otherFrame = other.Frame();
        ASSERT_NE(otherFrame, 0u) << other.Errors();
        const XRectangle g = d.Place(otherFrame);
        EXPECT_TRUE(g.x != f.x || g.y != f.y) << "opened over the first at " << g.x << "," << g.y;
        // Neither asks for a place of its own: the window manager chose.
        for (::Window w : {frame, otherFrame}) {
            XSizeHints hints{};
            long supplied = 0;
            ASSERT_TRUE(XGetWMNormalHints(d.display(), w, &hints, &supplied));
            EXPECT_EQ(hints.flags & (PPosition | USPosition), 0);
            // It keeps a size that shows the status bar's fields.
            EXPECT_TRUE(hints.flags & PMinSize);
            EXPECT_GT(hints.min_width, 300);
            EXPECT_GT(hints.min_height, 80);
        }
    }
}

} // namespace

} // namespace pointer_desktop_test
