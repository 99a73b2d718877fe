// The tool-window mixin, the predicates and the wheel helpers.
#include <gtest/gtest.h>

#include "platform/kernel/files.h"
#include "tests/viewer/toolkit/toolkit_fixture.h"

namespace tools_test {

using namespace plat;

namespace {

// ItFlags on its own keeps just the low byte, so the base's GetFlags gives 0x21 where the tool's
// gives the whole 0x4321.
TEST_F(ToolkitTest, ToolFlagsKeepBothBytes) {
    Tool tool(nullptr);
    tool.InitFlags(0x4321);
    EXPECT_EQ(tool.GetFlags(), 0x4321);
    EXPECT_EQ(tool.ItFlags::GetFlags(), 0x21);
}

// A right or bottom anchor is measured from the far edge with the tool's own size taken off: x =
// 800 - 100 - 10 = 690 and y = 600 - 30 - 20 = 550. Caption and client places have no such corner,
// so Convert returns false and leaves the output at the (-1, -1) it was preset to.
TEST_F(ToolkitTest, ConvertMapsAnchorsByCorner) {
    struct Case {
        ItePlace place;
        bool ok;
        TPoint out;
    } cases[] = {
        {itePlaceTopLeft, true, {10, 20}},       {itePlaceTopLeft2, true, {10, 20}},
        {itePlaceBottomLeft, true, {10, 550}},   {itePlaceBottomLeft2, true, {10, 550}},
        {itePlaceBottomRight, true, {690, 550}}, {itePlaceBottomRight2, true, {690, 550}},
        {itePlaceTopRight, true, {690, 20}},     {itePlaceTopRight2, true, {690, 20}},
        {itePlaceCaption, false, {-1, -1}},      {itePlaceClient, false, {-1, -1}},
    };
    const TSize size(100, 30), parent(800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.place));
        Tool tool(nullptr, c.place);
        TPoint out(-1, -1), back(-1, -1);
        EXPECT_EQ(tool.Convert(TPoint(10, 20), out, &size, &parent), c.ok);
        EXPECT_EQ(out, c.out);
        if (c.ok) {
            // The mapping is its own inverse, 800 - 100 - 690 = 10, so one function serves for
            // both directions.
            tool.Convert(out, back, &size, &parent);
            EXPECT_EQ(back, TPoint(10, 20));
        }
    }
}

TEST_F(ToolkitTest, AnchoredToolIsPlacedFromItsCorner) {
    auto* tool = new Tool(frame, itePlaceBottomRight, 0, 0);
    TPoint anchor(10, 20);
    // The tool is not created yet, so the result is read from Attr: the anchor (10, 20) from the
    // bottom right becomes the top-left corner (690, 550).
    tool->SetPos(anchor, false, itePosAnchor);
    EXPECT_EQ(tool->Attr.X, 690);
    EXPECT_EQ(tool->Attr.Y, 550);
    EXPECT_EQ(tool->GetPos(itePosAnchor), TPoint(10, 20));
    // A new size keeps the anchored corner where it was.
    TSize size(200, 50);
    // The anchor stays (10, 20), so a larger tool grows up and to the left: 800 - 200 - 10 = 590
    // and 600 - 50 - 20 = 530.
    tool->SetSize(size, false);
    EXPECT_EQ(TPoint(tool->Attr.X, tool->Attr.Y), TPoint(590, 530));
}

TEST_F(ToolkitTest, PositionAttributesMarkOnlyRealChanges) {
    auto* tool = new Tool(frame, itePlaceTopLeft, 5, 6);
    ASSERT_TRUE(tool->Create());
    // kItNoChange leaves that coordinate alone, so X stays 5 while Y alone raises the position
    // flag.
    tool->SetPosAttr(kItNoChange, 40);
    EXPECT_EQ(tool->Attr.X, 5);
    EXPECT_EQ(tool->Attr.Y, 40);
    EXPECT_TRUE(tool->GetFlags() & kItToolPosChanged);
    // Applying the attributes also clears the changed flags, which gives the second half of the
    // test a clean start.
    tool->SetPosFromAttr(false);
    EXPECT_FALSE(tool->GetFlags() & (kItToolPosChanged | kItToolSizeChanged));

    tool->log.clear();
    // These are the values the tool already has (100 x 30 is the fixture's default size), so no
    // flag is raised and SetPosFromAttr finds nothing to send.
    tool->SetPosAttr(5, 40);
    tool->SetSizeAttr(100, 30);
    EXPECT_FALSE(tool->GetFlags() & (kItToolPosChanged | kItToolSizeChanged));
    tool->SetPosFromAttr(true);
    EXPECT_TRUE(tool->Of(WM_WINDOWPOSCHANGING).empty());
}

// The half that did not change is masked with SWP_NOSIZE or SWP_NOMOVE. Without a redraw
// SWP_NOREDRAW is passed; with one, SWP_NOCOPYBITS is passed unless kItToolKeepBits asks for the
// old pixels to be kept.
TEST_F(ToolkitTest, SetPosFromAttrChoosesWindowPosFlags) {
    struct Case {
        bool move, size, redraw, keepBits;
        UINT flags;
    } cases[] = {
        {true, false, false, false, SWP_NOZORDER | SWP_NOREDRAW | SWP_NOSIZE},
        {true, false, true, false, SWP_NOZORDER | SWP_NOCOPYBITS | SWP_NOSIZE},
        {true, false, true, true, SWP_NOZORDER | SWP_NOSIZE},
        {false, true, true, false, SWP_NOZORDER | SWP_NOCOPYBITS | SWP_NOMOVE},
        {true, true, false, false, SWP_NOZORDER | SWP_NOREDRAW},
    };
    for (const Case& c : cases) {
        // A fresh tool for each case starts at 0, 0 with size 100 x 30, so 30, 40, 60 and 70 are
        // real changes and leave their flags set.
        auto* tool = new Tool(frame);
        ASSERT_TRUE(tool->Create());
        if (c.keepBits) tool->ChangeFlag(kItToolKeepBits, true);
        tool->log.clear();
        tool->SetPosAttr(c.move ? 30 : kItNoChange, c.move ? 40 : kItNoChange);
        tool->SetSizeAttr(c.size ? 60 : kItNoChange, c.size ? 70 : kItNoChange);
        // The flags are kept in a list of their own, which log.clear() does not empty.
        tool->windowPosFlags.clear();
        tool->SetPosFromAttr(c.redraw);
        // Position and size go out in a single call, even when both have changed.
        ASSERT_EQ(tool->windowPosFlags.size(), 1u);
        EXPECT_EQ(tool->windowPosFlags[0], c.flags);
        TRect r = tool->GetRect();
        EXPECT_EQ(
            r, TRect(tool->Attr.X, tool->Attr.Y, tool->Attr.X + tool->Attr.W, tool->Attr.Y + tool->Attr.H));
        delete tool;
    }
}

TEST_F(ToolkitTest, GrayingChangesOnceAndReachesToolChildren) {
    auto* tool = new Tool(frame);
    auto* child = new Tool(tool);
    // Creating a window creates its children as well; the child's HWindow is used below without a
    // Create of its own.
    ASSERT_TRUE(tool->Create());
    EXPECT_TRUE(tool->SetGrayed(true));
    // The result tells whether the state changed, so graying a grayed tool again returns false.
    EXPECT_FALSE(tool->SetGrayed(true));
    EXPECT_FALSE(IsWindowEnabled(tool->HWindow));
    EXPECT_TRUE(child->GetFlags() & kItToolGrayed);
    EXPECT_TRUE(tool->SetGrayed(false));
    EXPECT_FALSE(child->GetFlags() & kItToolGrayed);
    EXPECT_TRUE(IsWindowEnabled(child->HWindow));
}

TEST_F(ToolkitTest, ShowAndHideAreAnnouncedToTheParent) {
    auto* tool = new Tool(frame);
    auto* client = new Tool(frame, itePlaceClient);
    // The tool must start hidden, or WillShow would have nothing to announce.
    tool->Attr.Style &= ~WS_VISIBLE;
    ASSERT_TRUE(tool->Create());
    ASSERT_TRUE(client->Create());
    frame->log.clear();
    tool->WillShow(true);
    EXPECT_EQ(frame->Of(WM_PARENTNOTIFY),
              (std::vector<Sent>{{WM_PARENTNOTIFY, 0x1004, reinterpret_cast<LPARAM>(tool->HWindow)}}));
    EXPECT_TRUE(tool->IsWindowVisible());
    PumpWaitingMessages(); // paints: the tool counts as visible
    EXPECT_TRUE(tool->GetFlags() & kItToolVisible);
    frame->log.clear();
    tool->WillShow(true); // already visible
    // A tool placed as the client sends its parent no notice here either.
    client->WillShow(true);
    EXPECT_TRUE(frame->Of(WM_PARENTNOTIFY).empty());

    tool->WillHide(true);
    EXPECT_EQ(frame->Of(WM_PARENTNOTIFY),
              (std::vector<Sent>{{WM_PARENTNOTIFY, 0x0FFF, reinterpret_cast<LPARAM>(tool->HWindow)}}));
    EXPECT_FALSE(tool->GetFlags() & kItToolVisible);
    EXPECT_FALSE(tool->IsWindowVisible());
}

// The frame is looked for in the four corner pixels of a 40 x 20 window, hence 39 and 19. A
// COLORREF holds red in its lowest byte and green in the next, so 0xFFFF is full red and green,
// which is yellow.
TEST_F(ToolkitTest, FocusFrameIsYellowWhenFocusedAndBlackWhenNot) {
    auto* tool = new Tool(frame, itePlaceTopLeft, 10, 10, 40, 20);
    tool->Attr.Style |= WS_BORDER;
    auto* plain = new Tool(frame, itePlaceTopLeft, 100, 10, 40, 20);
    ASSERT_TRUE(tool->Create());
    ASSERT_TRUE(plain->Create());
    PumpWaitingMessages();
    tool->WillActivate();
    ASSERT_TRUE(tool->GetFlags() & kItToolFocused);
    for (TPoint p : {TPoint(0, 0), TPoint(39, 19), TPoint(39, 0), TPoint(0, 19)})
        EXPECT_EQ(GetWindowPixel(tool->HWindow, p.x, p.y), COLORREF(0xFFFF));
    plain->WillActivate(); // the focus moves on
    EXPECT_FALSE(tool->GetFlags() & kItToolFocused);
    // The frame has turned black at once, with no messages pumped since the focus moved.
    EXPECT_EQ(GetWindowPixel(tool->HWindow, 0, 0), COLORREF(0));
    EXPECT_EQ(GetWindowPixel(tool->HWindow, 39, 19), COLORREF(0));
    // Without WS_BORDER no frame is drawn.
    EXPECT_NE(GetWindowPixel(plain->HWindow, 0, 0), COLORREF(0xFFFF));
}

TEST_F(ToolkitTest, DestroyingTheFocusedChildFocusesTheNextTool) {
    auto* panel = new Tool(frame, itePlaceTopLeft, 0, 0, 400, 300);
    auto* first = new Tool(panel, itePlaceTopLeft, 0, 0, 50, 20);
    auto* second = new Tool(panel, itePlaceTopLeft, 60, 0, 50, 20);
    ASSERT_TRUE(panel->Create());
    first->WillActivate();
    EXPECT_EQ(GetFocus(), first->HWindow);
    EXPECT_EQ(panel->activeChild, first);
    // The focused child is deleted directly. Both the system focus and the panel's activeChild
    // must pass to the sibling, or activeChild would be left pointing at a deleted window.
    delete first;
    EXPECT_EQ(GetFocus(), second->HWindow);
    EXPECT_EQ(panel->activeChild, second);
}

TEST_F(ToolkitTest, HintsGoToTheMainWindowAsMenuSelection) {
    auto* tool = new Tool(frame, itePlaceTopLeft, 10, 10, 50, 20, 321, iteHintsOnMove);
    ASSERT_TRUE(tool->Create());
    frame->log.clear();
    // The point lies inside the tool, which spans 10 to 60 across and 10 to 30 down. The hint
    // arrives as a menu selection whose item is the tool's id, 321, with no menu handle, followed
    // by the idle message a menu would send.
    InjectMouse(WM_MOUSEMOVE, POINT{20, 15});
    PumpWaitingMessages();
    EXPECT_EQ(ItTools::atMouse, tool);
    ASSERT_EQ(frame->Of(WM_MENUSELECT).size(), 1u);
    EXPECT_EQ(frame->Of(WM_MENUSELECT)[0], (Sent{WM_MENUSELECT, 321, 0}));
    EXPECT_EQ(frame->Of(WM_ENTERIDLE), (std::vector<Sent>{{WM_ENTERIDLE, MSGF_MENU, 0}}));

    // The main window's idle processing clears a hint the mouse left.
    frame->log.clear();
    // Idle processing belongs to the tool mixin, which the fixture's frame lacks, so a tool takes
    // over as main window for this part.
    auto* main = new Tool(nullptr);
    main->Attr.Style = WS_VISIBLE;
    main->Attr.W = 800;
    main->Attr.H = 600;
    ASSERT_TRUE(main->Create());
    app.SetMainWindow(main);
    // The hint pointer is set by hand and the cursor put at (500, 500), outside the tool, to
    // imitate a mouse that left without a message.
    ItTools::atMouse = tool;
    SetCursorPos(500, 500);
    main->ToolsIdleAction(0);
    // Flags of 0xFFFF with a null menu are the way Windows reports a closed menu, which here takes
    // the hint away.
    EXPECT_EQ(main->Of(WM_MENUSELECT), (std::vector<Sent>{{WM_MENUSELECT, 0xFFFF0000u, 0}}));
    EXPECT_EQ(ItTools::atMouse, nullptr);
    // The frame becomes the main window again before the temporary one is deleted, so the
    // application does not hold on to a dead window.
    app.SetMainWindow(frame);
    delete main;
}

TEST_F(ToolkitTest, MenuSelectionIsForwardedWithWholeHandles) {
    auto* tool = new Tool(frame);
    ASSERT_TRUE(tool->Create());
    frame->log.clear();
    // Both values need more than 32 bits, so a handle narrowed anywhere on the way would fail the
    // comparison.
    const LPARAM menu = LPARAM(0x123456789ABCll), source = LPARAM(0x7FEDCBA98765ll);
    tool->SendMessage(WM_MENUSELECT, MAKEWPARAM(77, 0x80), menu);
    tool->SendMessage(WM_ENTERIDLE, MSGF_MENU, source);
    EXPECT_EQ(frame->Of(WM_MENUSELECT), (std::vector<Sent>{{WM_MENUSELECT, MAKEWPARAM(77, 0x80), menu}}));
    EXPECT_EQ(frame->Of(WM_ENTERIDLE), (std::vector<Sent>{{WM_ENTERIDLE, MSGF_MENU, source}}));
}

// The target may be 0xFFFE for the sender itself, 0xFFFF for its parent, a tool's id at any depth,
// a window pointer or a window text. Each ping carries its own number in wParam, so the logs show
// which call reached whom.
TEST_F(ToolkitTest, ToolsSendMessageFindsItsTarget) {
    const UINT ping = WM_USER + 7;
    auto* panel = new Tool(frame, itePlaceTopLeft, 0, 0, 400, 300, 10);
    auto* named = new Tool(panel, itePlaceTopLeft, 0, 0, 50, 20, 11);
    auto* deep = new Tool(named, itePlaceTopLeft, 0, 0, 10, 10, 12);
    ASSERT_TRUE(panel->Create());
    named->SetWindowText("Named");
    frame->log.clear();
    panel->ToolsSendMessage(0xFFFEu, ping, 1, 0);
    panel->ToolsSendMessage(0xFFFFu, ping, 2, 0);
    panel->ToolsSendMessage(12u, ping, 3, 0);
    panel->ToolsSendMessage(static_cast<TWindow*>(deep), ping, 4, 0);
    char name[] = "Named", wrongCase[] = "named";
    panel->ToolsSendMessage(name, ping, 5, 0);
    // Window texts are compared with their case, so "named" finds nobody; the other five pings are
    // accounted for below.
    panel->ToolsSendMessage(wrongCase, ping, 6, 0);
    EXPECT_EQ(panel->Of(ping).size(), 1u);
    EXPECT_EQ(frame->Of(ping), (std::vector<Sent>{{ping, 2, 0}})); // the parent, though no tool
    EXPECT_EQ(deep->Of(ping).size(), 2u);
    EXPECT_EQ(named->Of(ping), (std::vector<Sent>{{ping, 5, 0}}));

    // With no tool at all, 0xFFFF still reaches the parent.
    Tool orphan(frame);
    orphan.ToolsSendMessage(0xFFFFu, ping, 9, 0);
    EXPECT_EQ(frame->Of(ping).back(), (Sent{ping, 9, 0}));
}

// Answers a message with a value kept in the window's text.
class Answering : public Tool {
public:
    using Tool::Tool;
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == WM_USER + 8) {
            // This branch returns before the recording base sees the message, so it must log it
            // itself; everything else is logged once by Tool.
            log.push_back({m, w, l});
            return answer;
        }
        return Tool::WindowProc(m, w, l);
    }
    // Zero counts as unanswered and lets a forwarded message climb on; any other value ends the
    // climb.
    LRESULT answer = 0;
};

TEST_F(ToolkitTest, ForwardedMessagesClimbAndDescend) {
    const UINT ping = WM_USER + 8;
    auto* top = new Answering(frame);
    auto* middle = new Answering(top);
    auto* bottom = new Answering(middle);
    auto* side = new Answering(top);
    ASSERT_TRUE(top->Create());
    top->answer = 5;
    // The climb starts at the parent, not at the sender: middle answers 0 and passes it on, top
    // answers 5 and the frame gets nothing. The sender's own count below stays at 1, from the
    // descent alone.
    bottom->ParentForwardMessage(ping, 1, 2);
    EXPECT_EQ(middle->Of(ping).size(), 1u);
    EXPECT_EQ(top->Of(ping).size(), 1u);
    EXPECT_TRUE(frame->Of(ping).empty()); // top answered
    // The descent starts with top itself, and its answer of 5 does not stop the message from
    // reaching the windows below, bottom under middle included.
    top->ChildForwardMessage(ping, 3, 4);
    EXPECT_EQ(top->Of(ping).size(), 2u);
    EXPECT_EQ(bottom->Of(ping).size(), 1u);
    EXPECT_EQ(side->Of(ping).size(), 1u);
}

TEST_F(ToolkitTest, SetCursorRequestIsResent) {
    auto* tool = new Tool(frame);
    ASSERT_TRUE(tool->Create());
    // The request comes back as WM_SETCURSOR to the same window with both parameters unchanged,
    // and is answered with 1.
    EXPECT_EQ(tool->SendMessage(0x620, 11, 22), 1);
    EXPECT_EQ(tool->Of(WM_SETCURSOR), (std::vector<Sent>{{WM_SETCURSOR, 11, 22}}));
}

TEST_F(ToolkitTest, ScrollNotificationMovesToolChildren) {
    auto* tool = new Tool(frame);
    auto* child = new Tool(tool);
    ASSERT_TRUE(tool->Create());
    tool->ScrollNotification(Size_<long>(3, -4));
    ASSERT_EQ(child->moved.size(), 1u);
    EXPECT_EQ(child->moved[0], Size_<long>(3, -4));
}

// ---- Predicates and lookups ----------------------------------------------------------

TEST_F(ToolkitTest, IdRangeTakesItsBoundsOnly) {
    Tool tool(nullptr);
    // The range is packed into the pointer's value: the low word 0x0010 is the first id, 16, and
    // the high word 0x0014 the last, 20, both included.
    void* range = reinterpret_cast<void*>(uintptr_t(0x00140010));
    for (unsigned id = 14; id <= 22; ++id) {
        tool.Attr.Id = id;
        EXPECT_EQ(FindForIdRange(&tool, range), id >= 16 && id <= 20) << id;
    }
    tool.Attr.Id = 18;
    // The id 18 is in range, but this variant also asks for kItToolVisible, which is not set yet.
    EXPECT_FALSE(FindForIdRangeVisible(&tool, range));
    tool.ChangeFlag(kItToolVisible, true);
    EXPECT_TRUE(FindForIdRangeVisible(&tool, range));
}

TEST_F(ToolkitTest, FindForPosTakesLeafToolsLeftAndTopEdges) {
    auto* leaf = new Tool(frame, itePlaceTopLeft, 10, 20, 30, 40);
    auto* parent = new Tool(frame, itePlaceTopLeft, 100, 100, 50, 50);
    new Tool(parent, itePlaceTopLeft, 0, 0, 10, 10);
    ASSERT_TRUE(leaf->Create());
    ASSERT_TRUE(parent->Create());
    // The leaf covers x from 10 to 39 and y from 20 to 59; 40 and 60, its right and bottom edges,
    // are already outside. The parent misses at a point well inside it because it has a child.
    struct Case {
        TWindow* w;
        TPoint p;
        bool hit;
    } cases[] = {
        {leaf, {10, 20}, true},  {leaf, {39, 59}, true},      {leaf, {40, 30}, false},
        {leaf, {20, 60}, false}, {parent, {120, 120}, false},
    };
    for (Case& c : cases) EXPECT_EQ(FindForPos(c.w, &c.p), c.hit) << c.p.x << "," << c.p.y;
}

TEST_F(ToolkitTest, LookupsAnswerToolWindowsOnly) {
    auto* tool = new Tool(frame, itePlaceTopLeft, 10, 10, 100, 100);
    auto* hidden = new Tool(tool, itePlaceTopLeft, 10, 10, 20, 20);
    hidden->Attr.Style &= ~WS_VISIBLE;
    auto* plain = new TWindow(frame);
    plain->Attr.X = 300;
    plain->Attr.W = plain->Attr.H = 50;
    ASSERT_TRUE(frame->Children().size() == 2 && tool->Create() && plain->Create());
    EXPECT_EQ(GetPtr(plain->HWindow, nullptr), nullptr);
    EXPECT_EQ(GetPtr(tool->HWindow, nullptr), tool);
    // A null handle finds nothing, even when a window is passed along with it.
    EXPECT_EQ(GetPtr(nullptr, frame), nullptr);
    EXPECT_EQ(FindForHWND(tool, tool->HWindow), true);
    // Hidden children count: the deepest window under the point.
    TPoint inHidden(25, 25), outside(900, 900), onPlain(310, 10);
    EXPECT_EQ(FindLowerChildForPos(tool, inHidden), hidden);
    // With no child under the point the search answers the window it started from, provided that
    // is a tool; the plain window below gives null.
    EXPECT_EQ(FindLowerChildForPos(tool, outside), tool);
    EXPECT_EQ(FindLowerChildForPos(plain, outside), nullptr);
    EXPECT_EQ(FindLowerChildForPos(nullptr, onPlain), nullptr);
}

struct WheelHandler {
    bool OnWheel(unsigned keys, short delta, TPoint& p) {
        seen = {keys, delta, p};
        return true;
    }
    struct {
        unsigned keys;
        short delta;
        TPoint p;
    } seen{};
};

// The low word of the first parameter holds the keys, 8, and the high word 0xFF88 is the signed
// delta -120. The second holds x = 0x000A = 10 and y = 0xFFF6 = -10; both halves must be read as
// signed, or points above or left of the origin would come out near 65536. The handler's true
// becomes 1.
TEST_F(ToolkitTest, WheelDispatchSplitsItsParameters) {
    WheelHandler handler;
    auto member = reinterpret_cast<bool (GENERIC::*)(unsigned, short, TPoint&)>(&WheelHandler::OnWheel);
    EXPECT_EQ(
        B_U_S_POINT_Dispatch(reinterpret_cast<GENERIC&>(handler), member, 0xFF880008u, long(0xFFF6000Al)), 1);
    EXPECT_EQ(handler.seen.keys, 8u);
    EXPECT_EQ(handler.seen.delta, -120);
    EXPECT_EQ(handler.seen.p, TPoint(10, -10));
}

TEST_F(ToolkitTest, WheelMessageIsRegisteredOnlyWhereTheSystemLacksIt) {
    EXPECT_TRUE(IsOSSupportMouseWheel());
    EXPECT_EQ(RegisterMouseWheel(), 0u);
    SetWindowsNT(false);
    unsigned registered = RegisterMouseWheel();
    // The system setting is shared, so it is put back before the checks. Registering the same name
    // again yields the same number, which is what the comparison relies on.
    SetWindowsNT(true);
    EXPECT_EQ(registered, RegisterWindowMessage("MSWHEEL_ROLLMSG"));
    EXPECT_NE(registered, 0u);
}

} // namespace

}  // namespace tools_test
