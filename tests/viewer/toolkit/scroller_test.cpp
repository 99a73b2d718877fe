// The scroller of the document client window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/sysparams.h"
#include "tests/viewer/toolkit/toolkit_fixture.h"

namespace scroller_test {

using namespace plat;

namespace {

using V = ItScroller::iteVisible;

// A snapshot of the bars' state. BarsOf fills it by position, so the order of the fields must
// match the order of its return list.
struct Bars {
    bool hShown, vShown, hEnabled;
    int hMax;
};

Bars BarsOf(HWND h) {
    int low = 0, high = 0;
    GetScrollRange(h, SB_HORZ, &low, &high);
    return {IsScrollBarShown(h, SB_HORZ), IsScrollBarShown(h, SB_VERT), IsScrollBarEnabled(h, SB_HORZ), high};
}

TEST_F(ToolkitTest, RangesFollowTheOverflow) {
    // The window's bars take room from its client area: a picture is "as
    // large as the window" when it is as large as the client area the bars
    // leave.
    struct Case {
        const char* name;
        V mode;
        float extra;          // picture width over the client width (its height: the client's)
        bool prepareVertical; // a tall picture first, so that the vertical bar is shown
        bool hShown, vShown, hEnabled;
        // Compared only for rows where the bar is shown.
        int hMax;
        // For the 40000 wide pictures the divisor is 2 and the bar's maximum 40000 / 2 = 20000 in
        // both modes, while XRange is 40000 in one row and 20000 in the other. That is why range,
        // divisor and maximum are checked separately.
        long range, divisor;
    } cases[] = {
        {"equal, smart", ItScroller::iteSmart, 0, false, false, false, true, 0, 0, 1},
        {"equal, shown", ItScroller::iteShown, 0, false, true, true, false, 1, 0, 1},
        {"equal, hidden", ItScroller::iteHidden, 0, false, true, true, true, 100, 0, 1}, // untouched
        {"40000 wide, shown", ItScroller::iteShown, 40000, false, true, true, true, 20000, 40000, 2},
        {"40000 wide, smart", ItScroller::iteSmart, 40000, false, true, false, true, 20000, 20000, 2},
        {"5 wide, smart, vertical shown", ItScroller::iteSmart, 5, true, false, false, true, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Client* client = MakeClient(nullptr, c.mode, c.mode);
        ItScroller* s = client->GetItScroller();
        // Settle with a picture as large as the window first (vertical range 0).
        client->SetPicture(FRect(0, 0, 800, c.prepareVertical ? 900 : 600));
        s->setRange();
        if (c.prepareVertical) { ASSERT_TRUE(IsScrollBarShown(client->HWindow, SB_VERT)); }
        // Measured only after the first setRange, when the bars have taken their room. In the last
        // row the vertical bar is then still shown: were it 16 wide, the picture would be 784 + 5
        // = 789. The new height no longer needs that bar, and without it 789 fits into 800, so
        // both bars go and the range is 0.
        RECT room;
        GetClientRect(client->HWindow, &room);
        client->SetPicture(FRect(0, 0, float(room.right) + c.extra, float(room.bottom)));
        s->setRange();
        Bars b = BarsOf(client->HWindow);
        EXPECT_EQ(b.hShown, c.hShown);
        EXPECT_EQ(b.vShown, c.vShown);
        EXPECT_EQ(b.hEnabled, c.hEnabled);
        if (c.hShown) { EXPECT_EQ(b.hMax, c.hMax); }
        EXPECT_EQ(s->XRange, c.range);
        EXPECT_EQ(s->XDivisor, c.divisor);
        delete client;
    }
}

TEST_F(ToolkitTest, PageAndLineStepsFromTheCombinedWidth) {
    Client* client = MakeClient();
    client->SetPicture(FRect(0, 0, 2000, 600));
    ItScroller* s = client->GetItScroller();
    s->setRange();
    // 2000 - 800 = 1200: no bar takes room from this client. The height equals the client's 600,
    // so there is nothing to scroll down and both vertical steps are 0.
    EXPECT_EQ(s->XRange, 1200);
    EXPECT_EQ(s->XPage, 400);
    EXPECT_EQ(s->XLine, 80);
    EXPECT_EQ(s->YPage, 0);
    EXPECT_EQ(s->YLine, 0);
}

// A shift by 3 is carried out as 2 or 4 in turn, so repeated odd shifts average 3 and do not
// drift. The first loop needs at most two tries to reach a shift of 4, after which the next one
// must be 2.
TEST_F(ToolkitTest, OddShiftsAlternateTheirRounding) {
    Client* client = MakeClient();
    client->SetPicture(FRect(0, 0, 4000, 600));
    ItScroller* s = client->GetItScroller();
    s->setRange();
    // Find the state in which the next odd shift rounds toward zero.
    for (int i = 0; i < 2 && (client->shifts.empty() || client->shifts.back().cx != 4); ++i)
        s->Shift(Size_<long>(3, 0), false, false);
    client->shifts.clear();
    client->log.clear();
    for (int i = 0; i < 3; ++i) s->Shift(Size_<long>(3, 0), false, false);
    ASSERT_EQ(client->shifts.size(), 3u);
    EXPECT_EQ(client->shifts[0].cx, 2);
    EXPECT_EQ(client->shifts[1].cx, 4);
    EXPECT_EQ(client->shifts[2].cx, 2);
    // Each is bracketed by 0x61B and 0x61C.
    EXPECT_EQ(client->Of(WM_IT_SCROLLER_BEGIN).size(), 3u);
    EXPECT_EQ(client->Of(WM_IT_SCROLLER_END).size(), 3u);
}

TEST_F(ToolkitTest, ShiftOfAWholeWindowRepaintsEverything) {
    Client* client = MakeClient();
    client->SetPicture(FRect(0, 0, 4000, 600));
    // Handles the repaint still pending from the new picture; otherwise the update rectangle
    // checked below could come from that and not from the shift.
    PumpWaitingMessages();
    client->log.clear();
    // A shift by the full width of 800 leaves nothing of the old image to move, so the window is
    // invalidated whole and no scroll bracket is sent. The client is still told of the shift.
    EXPECT_TRUE(client->GetItScroller()->Shift(Size_<long>(-800, 0), false, false));
    RECT update;
    ASSERT_TRUE(GetUpdateRect(client->HWindow, &update, false));
    EXPECT_EQ(update, (RECT{0, 0, 800, 600}));
    EXPECT_TRUE(client->Of(WM_IT_SCROLLER_BEGIN).empty());
    ASSERT_EQ(client->shifts.size(), 1u);
    EXPECT_EQ(client->shifts[0], Size_<long>(-800, 0));
    // A small shift repaints only the strip it uncovers.
    PumpWaitingMessages();
    // The messages pumped just before have emptied the update region. The contents move 10 to the
    // left, which uncovers 790 to 800 at the right.
    client->GetItScroller()->Shift(Size_<long>(-10, 0), false, false);
    ASSERT_TRUE(GetUpdateRect(client->HWindow, &update, false));
    EXPECT_EQ(update.left, 790);
    EXPECT_EQ(update.right, 800);
}

TEST_F(ToolkitTest, UnboundedScrollPastTheRangeGrowsIt) {
    Client* client = MakeClient();
    client->SetPicture(FRect(0, 0, 1000, 600));
    ItScroller* s = client->GetItScroller();
    s->setRange();
    ASSERT_EQ(s->XRange, 200);
    s->ScrollTo(500, 0);
    EXPECT_EQ(s->XPos, 500);
    // The range starts at 1000 - 800 = 200, and the scroll to 500 has to widen it, since a
    // position beyond its range could not be shown on the bar.
    EXPECT_GE(s->XRange, 500);
    EXPECT_EQ(client->Combined().left, -500);
    // Bounded, the position stays within the range.
    s->unbounded = 0;
    s->ScrollTo(100000, 0);
    // XRange counts in units of XDivisor, so the furthest position is their product, not XRange
    // alone.
    EXPECT_EQ(s->XPos, s->XRange * s->XDivisor);
}

TEST_F(ToolkitTest, ScrollBarRequests) {
    Client* client = MakeClient();
    client->SetPicture(FRect(0, 0, 2000, 600));
    ItScroller* s = client->GetItScroller();
    s->setRange();
    // With tracking off, the drag messages are ignored and only the final thumb position scrolls.
    s->TrackMode = false;
    s->HScroll(SB_THUMBTRACK, 300);
    EXPECT_EQ(s->XPos, 0);
    s->HScroll(SB_THUMBPOSITION, 300);
    EXPECT_EQ(s->XPos, 300);
    s->TrackMode = true;
    s->HScroll(SB_THUMBTRACK, 100);
    EXPECT_EQ(s->XPos, 100);
    s->HScroll(SB_LINEDOWN, 0);
    // One line step is 80 for this picture, so 100 becomes 180. The page step of 400 then passes
    // the start and is held at 0, and the bottom is 2000 - 800 = 1200.
    EXPECT_EQ(s->XPos, 180);
    s->HScroll(SB_PAGEUP, 0);
    EXPECT_EQ(s->XPos, 0);
    s->HScroll(SB_BOTTOM, 0);
    EXPECT_EQ(s->XPos, 1200);
    EXPECT_EQ(GetScrollPos(client->HWindow, SB_HORZ), 1200);
    // The window's bar message reaches the scroller.
    client->SendMessage(WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(s->XPos, 0);
}

// Asks for a resize again from every WM_SIZE, as a window whose bars change
// its client area would.
class Resizing : public Client {
public:
    explicit Resizing(TWindow* parent) : TWindow(parent, nullptr, nullptr), Client(parent) {}
    // The three assignments before setRange undo what the previous round settled. Without them a
    // nested call would find nothing changed and the recursion would end by itself, before
    // reaching the limit under test.
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_SIZE && GetItScroller()) {
            ++sizes;
            ItScroller* s = GetItScroller();
            s->resizePending = 1;
            s->XRange = -1; // forces a new range on every round,
            SetScrollRange(HWindow, SB_HORZ, 0, 1, false); // and a new bar maximum
            s->setRange();
            // Read after the nested call has returned, so it counts the setRange calls still
            // running around this message and not the one just made.
            deepest = std::max(deepest, unsigned(s->rangeDepth));
        }
        return Client::WindowProc(m, w, l);
    }
    int sizes = 0;
    unsigned deepest = 0;
};

TEST_F(ToolkitTest, ReenteredRangeUpdateStopsAtDepthFive) {
    auto* client = new Resizing(frame);
    client->Scroller =
        new ItScroller(client, false, false, ItScroller::iteShown, ItScroller::iteShown, true, 10);
    ASSERT_TRUE(client->Create());
    // Creating the window may already have sent sizes; only those of the setRange below are to be
    // counted.
    client->sizes = 0;
    client->SetPicture(FRect(0, 0, 2000, 600));
    ItScroller* s = client->GetItScroller();
    s->resizePending = 1;
    s->setRange();
    // The outermost setRange and the next three each send one WM_SIZE, which makes four. The fifth
    // call, made from the fourth message, sends none. The depth must be back at 0 afterwards, or
    // later updates would be cut short.
    EXPECT_EQ(client->sizes, 4);
    EXPECT_EQ(client->deepest, 4u);
    EXPECT_EQ(s->rangeDepth, 0u);
}

TEST_F(ToolkitTest, ScaleChangeKeepsTheFixedPoint) {
    Client* client = MakeClient();
    ItScroller* s = client->GetItScroller();
    client->SetPicture(FRect(0, 0, 1600, 1200));
    s->setRange();
    client->shifts.clear();
    client->log.clear();
    Point_<long> fixed(100, 50);
    s->JustScaleChanged(2, &fixed, ItScroller::iteToKeep);
    ASSERT_EQ(client->shifts.size(), 1u);
    // Doubling about the origin takes the point (100, 50) to (200, 100), so the contents go back
    // by 100 and 50 to keep it in place.
    EXPECT_EQ(client->shifts[0], Size_<long>(-100, -50));
    EXPECT_TRUE(client->Of(WM_IT_SCROLLER_BEGIN).empty()); // redrawn whole, not scrolled
    // To the centre of what the bars leave of the window.
    client->shifts.clear();
    // At a factor of 1 the point does not move by scaling, so the shift is purely the way from it
    // to the centre.
    s->JustScaleChanged(1, &fixed, ItScroller::iteToCentre);
    RECT room;
    GetClientRect(client->HWindow, &room);
    EXPECT_EQ(client->shifts[0], Size_<long>(room.right / 2 - 100, room.bottom / 2 - 50));
}

TEST_F(ToolkitTest, ScaleChangeOfAPictureKeepsThePointWhereThePictureCoversTheWindow) {
    Client* client = MakeClient(nullptr, ItScroller::iteShown, ItScroller::iteShown, true);
    ItScroller* s = client->GetItScroller();
    Point_<long> fixed(400, 300);
    // Halved about the origin: still larger than the window, the point stays
    // though gaps open beside the picture.
    client->SetPicture(FRect(0, 0, 1000, 1000));
    client->shifts.clear();
    s->JustScaleChanged(0.5, &fixed, ItScroller::iteToKeep);
    ASSERT_EQ(client->shifts.size(), 1u);
    // Halving takes (400, 300) to (200, 150), and the shift brings it back. The picture set above
    // is already the scaled one.
    EXPECT_EQ(client->shifts[0], Size_<long>(200, 150));
    // Smaller than the window across: centred across, docked to the top.
    RECT room;
    GetClientRect(client->HWindow, &room);
    client->SetPicture(FRect(0, 0, 300, 1000));
    client->shifts.clear();
    s->JustScaleChanged(0.5, &fixed, ItScroller::iteToKeep);
    ASSERT_EQ(client->shifts.size(), 1u);
    // Across, the picture is narrower than the window, so centring replaces the 200 that would
    // keep the point; the tolerance of 1 allows for rounding. Down, it is taller, so the point's
    // own 300 - 150 = 150 still applies.
    EXPECT_NEAR(client->shifts[0].cx, (room.right - 300) / 2, 1);
    EXPECT_EQ(client->shifts[0].cy, 150);
}

TEST_F(ToolkitTest, AlignmentCentresOrDocksASmallPicture) {
    Client* client = MakeClient(nullptr, ItScroller::iteShown, ItScroller::iteShown, true);
    ItScroller* s = client->GetItScroller();
    client->SetPicture(FRect(0, 0, 200, 100));
    // (800 - 200) / 2 = 300 across. Down, the picture stays at the top until centreVertically is
    // set, and then gets (600 - 100) / 2 = 250.
    EXPECT_EQ(s->GetAlignShift(Size_<long>(0, 0)), Size_<long>(300, 0));
    s->centreVertically = 1;
    EXPECT_EQ(s->GetAlignShift(Size_<long>(0, 0)), Size_<long>(300, 250));
    s->alignLeft = 1;
    // The result is the complete shift and not an addition to the argument: with the picture
    // already at the left edge it is 0, although 5 was passed in.
    EXPECT_EQ(s->GetAlignShift(Size_<long>(5, 0)), Size_<long>(0, 250));
    // A larger picture only closes gaps; kept after a zoom, not even those,
    // while a smaller one is still aligned.
    client->SetPicture(FRect(100, 0, 1100, 100));
    EXPECT_EQ(s->GetAlignShift(Size_<long>(0, 0)).cx, -100);
    // The second argument spares only the direction in which the picture is larger than the
    // window: the gap of 100 at the left stays, while the height of 100 is still centred by 250.
    EXPECT_EQ(s->GetAlignShift(Size_<long>(0, 0), true), Size_<long>(0, 250));
    client->SetPicture(FRect(100, 0, 300, 100));
    EXPECT_EQ(s->GetAlignShift(Size_<long>(0, 0), true).cx, -100);
}

TEST_F(ToolkitTest, VisiblePointDoesNotScroll) {
    Client* client = MakeClient();
    client->SetPicture(FRect(0, 0, 2000, 2000));
    client->GetItScroller()->setRange();
    // setRange may itself move the contents, so its shifts are dropped before the check. The point
    // with its margins, 380 to 420 by 280 to 320, is well inside the window.
    client->shifts.clear();
    Point_<long> p(400, 300);
    Size_<long> h(20, 20);
    client->ScrollToVisiblePosition(p, h);
    EXPECT_TRUE(client->shifts.empty());
}

TEST_F(ToolkitTest, SmartModeSwitchesBothBars) {
    Client* client = MakeClient(nullptr, ItScroller::iteHidden, ItScroller::iteHidden);
    ItScroller* s = client->GetItScroller();
    client->SetPicture(FRect(0, 0, 2000, 600));
    s->setRange();
    // The hidden mode leaves the bars as they are, so they are taken off by hand to give the smart
    // mode a known start.
    ShowScrollBar(client->HWindow, SB_BOTH, false);
    // A mode given for the horizontal bar alone is taken over by the vertical one too, despite
    // iteNoChange. Here the width of 2000 calls for a bar and the height of 600 does not.
    s->SetVisible(ItScroller::iteSmart, ItScroller::iteNoChange);
    EXPECT_EQ(s->horzMode, unsigned(ItScroller::iteSmart));
    EXPECT_EQ(s->vertMode, unsigned(ItScroller::iteSmart));
    EXPECT_TRUE(IsScrollBarShown(client->HWindow, SB_HORZ));
    EXPECT_FALSE(IsScrollBarShown(client->HWindow, SB_VERT));
    s->SetVisible(ItScroller::iteShown, ItScroller::iteNoChange);
    EXPECT_EQ(s->horzMode, unsigned(ItScroller::iteShown));
    EXPECT_EQ(s->vertMode, unsigned(ItScroller::iteShown));
    EXPECT_TRUE(IsScrollBarShown(client->HWindow, SB_VERT));
    s->SetVisible(ItScroller::iteHidden, ItScroller::iteHidden);
    EXPECT_FALSE(IsScrollBarShown(client->HWindow, SB_HORZ));
    EXPECT_FALSE(IsScrollBarShown(client->HWindow, SB_VERT));
}

// ---- Bad input ------------------------------------------------------------------------------

TEST_F(ToolkitTest, NonFinitePicturesGiveDefinedRanges) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    // Besides NaN and infinities there are finite edges whose difference overflows: from -3e38 to
    // 3e38 is 6e38, more than a float can hold.
    const FRect pictures[] = {
        FRect(0, 0, nan, nan),       FRect(-inf, -inf, inf, inf), FRect(0, 0, 3e38f, 3e38f),
        FRect(-3e38f, 0, 3e38f, 10), FRect(nan, 0, 100, nan),
    };
    for (const FRect& picture : pictures) {
        Client* client = MakeClient();
        ItScroller* s = client->GetItScroller();
        client->SetPicture(picture);
        s->setRange();
        EXPECT_GE(s->XRange, 0);
        EXPECT_LE(s->XRange, 2147483647L);
        // Positions and ranges are scaled by the divisor, so it must never drop to 0, whatever the
        // picture.
        EXPECT_GE(s->XDivisor, 1);
        s->ScrollTo(100, 100);
        s->HScroll(SB_BOTTOM, 0);
        Point_<long> p(10, 10);
        s->JustScaleChanged(1e30, &p, ItScroller::iteToCentre);
        // The result is not checked; the call only has to get through such a picture.
        s->GetAlignShift(Size_<long>(1, 1));
        Size_<long> half(5, 5);
        client->ScrollToVisiblePosition(p, half);
        EXPECT_GE(s->XPos, 0);
        delete client;
    }
}

TEST_F(ToolkitTest, ZeroClientAndScrollBeforeRanges) {
    auto* client = new Client(frame, nullptr, 0, 0);
    client->Scroller =
        new ItScroller(client, false, false, ItScroller::iteSmart, ItScroller::iteSmart, true, 10);
    ASSERT_TRUE(client->Create());
    ItScroller* s = client->GetItScroller();
    // -1 marks a range that has not been worked out yet, as opposed to 0, which means nothing to
    // scroll.
    EXPECT_EQ(s->XRange, -1);
    s->ScrollTo(50, 50); // before the first range update
    EXPECT_GE(s->XPos, 0);
    // With the range left at -1 this limit would be negative and could not hold together with XPos
    // >= 0, so ScrollTo has to settle the range itself.
    EXPECT_LE(s->XPos, s->XRange * s->XDivisor);
    s->SetPageSize();
    client->SetPicture(FRect(0, 0, 300, 300));
    s->setRange();
    EXPECT_GT(s->XRange, 0);
    s->AutoScroll();
    // The fixed point may be null.
    s->JustScaleChanged(2, nullptr, ItScroller::iteToCentre);
}

} // namespace

}  // namespace scroller_test
