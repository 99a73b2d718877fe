// The document client window and its manual shift.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/resources/codepage.h"
#include "platform/ui/cursor.h"
#include "tests/viewer/toolkit/toolkit_fixture.h"

namespace client_test {

using namespace plat;

namespace {

TEST_F(ToolkitTest, ClientStartsWithItsPictureAndOwnContext) {
    Client* client = MakeClient();
    EXPECT_EQ(client->Picture(), FRect());
    EXPECT_EQ(client->Combined(), FRect());
    // The union is made by this call, not by creating the window. With the picture still empty it
    // comes to the bare client area, 800 by 600.
    client->CombinePictureWithWindowAndCursorPos();
    EXPECT_EQ(client->Combined(), FRect(0, 0, 800, 600));
    EXPECT_EQ(client->GetId(), 5u);
    EXPECT_TRUE(client->ItTools::GetFlags() & kItToolKeepBits);
    EXPECT_EQ(client->Place(), itePlaceClient);
    uint32_t style = client->GetStyle();
    EXPECT_TRUE((style & WS_CLIPCHILDREN) && (style & WS_CHILD) && !(style & WS_TABSTOP));
    // One persistent context: the same on every call, and the window's own.
    GDC* dc = client->GetDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(client->GetDC(), dc);
    client->ReleaseDC(dc);
    // The context has already been released through the wrapper here, and the free function still
    // hands out the same handle, so a release must not give up the window's own context.
    EXPECT_EQ(plat::GetDC(client->HWindow), dc->GetHDC());
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(client->GetClassName(), &wc));
    // The mask tests in both directions: the bits of 0x3020 must be set and the two lowest bits
    // must be clear. Other style bits may change without failing the test.
    EXPECT_EQ(wc.style & 0x3023u, 0x3020u);
}

TEST_F(ToolkitTest, PictureSizeDropsExtentAddedForVisibility) {
    TRect start(0, 0, 1000, 900);
    Client* client = MakeClient(&start);
    client->SetPicture(FRect(0, 0, 1000, 900));
    Point_<long> far(3000, 100);
    Size_<long> half(10, 10);
    client->ScrollToVisiblePosition(far, half);
    // The far point plus its half size reaches 3010, well past the picture's right edge at 1000,
    // so only a widened union can hold it.
    EXPECT_GT(client->Combined().right - client->Combined().left, 3000);
    client->SetPictureSize(Size_<float>(500, 400));
    EXPECT_EQ(client->Picture().right - client->Picture().left, 500);
    const TRect room = client->GetClientRect(); // what the bars leave of the window
    // The union is rebuilt from the new picture and the client area alone. The picture has been
    // scrolled away to the left, so each edge takes whichever of the two reaches further, and the
    // extent added for the far point is gone.
    EXPECT_EQ(client->Combined(),
              FRect(std::min(client->Picture().left, 0.f), std::min(client->Picture().top, 0.f),
                    std::max(client->Picture().right, float(room.right)),
                    std::max(client->Picture().bottom, float(room.bottom))));
}

TEST_F(ToolkitTest, ConversionsTruncateTowardZero) {
    Client* client = MakeClient();
    // The negative value tells truncation from flooring: -2.7 gives -2, where flooring would give
    // -3.
    EXPECT_EQ(client->ConvertRealPosToLog(-2.7, 2.7), Point_<long>(-2, 2));
    double x = 0, y = 0;
    client->ConvertLogPosToReal(Point_<long>(-3, 4), x, y);
    EXPECT_EQ(x, -3.0);
    EXPECT_EQ(y, 4.0);
    // Out of range and NaN give defined answers.
    EXPECT_EQ(client->ConvertRealPosToLog(1e300, std::nan("")), Point_<long>(2147483647, 0));
    EXPECT_FALSE(client->IsDocumentReadOnly());
    EXPECT_EQ(client->GetWindowType(), 0);
    EXPECT_EQ(client->GetDocumentFileName(), nullptr);
}

TEST_F(ToolkitTest, ScalingCentreFallsBackToTheClientCentre) {
    Client* client = MakeClient();
    TPoint p;
    SetCursorPos(900, 50);
    // The cursor at x = 900 is outside the 800 wide client. The answer is false, yet the point is
    // still filled in, with 800 / 2 and 600 / 2, so a caller may use it either way.
    EXPECT_FALSE(client->GetScalingCentre(p));
    EXPECT_EQ(p, TPoint(400, 300));
    SetCursorPos(120, 80);
    EXPECT_TRUE(client->GetScalingCentre(p));
    EXPECT_EQ(p, TPoint(120, 80));
}

TEST_F(ToolkitTest, ScrollToVisibleRectTakesTheCornerOfAnInvertedRect) {
    TRect start(0, 0, 2000, 2000);
    Client* client = MakeClient(&start);
    client->GetItScroller()->setRange();
    Rect_<long> r(1500, 1200, 1400, 1100); // right left of left, bottom above top
    client->ScrollToVisibleRect(r);
    // The rectangle (1500, 1200)-(1600, 1300) is now inside the window.
    EXPECT_LE(client->Combined().left + 1600, 800);
    // The left and top of the union act as the scroll offset: a document x appears at left + x.
    // Both horizontal checks together leave left between -1500 and -800, and the last one needs
    // top to be at most -700.
    EXPECT_GE(client->Combined().left + 1500, 0);
    EXPECT_LE(client->Combined().top + 1300, 600);
}

// ---- Manual shift ------------------------------------------------------------------------

class ManualShiftTest : public ToolkitTest {
protected:
    // Clearing the log after the setup leaves only messages caused by the shift, which the exact
    // sequences and the empty-log check below depend on.
    Client* Ready() {
        TRect picture(0, 0, 2000, 2000);
        Client* c = MakeClient(&picture);
        c->GetItScroller()->setRange();
        c->log.clear();
        return c;
    }
    // Posting only queues the message. The tests script a whole drag in advance, and
    // ManualShiftProcessing takes the events from the queue in its own loop, so each script
    // includes the event that ends the drag.
    void Post(Client* c, UINT m, int x = 0, int y = 0) { PostMessage(c->HWindow, m, 0, MAKELPARAM(x, y)); }
    static std::vector<UINT> Notices(const Client* c) {
        std::vector<UINT> out;
        for (const Sent& s : c->log)
            if (s.message == WM_IT_SCROLLER_BEGIN || s.message == WM_IT_SCROLLER_END || s.message == 0x700 ||
                s.message == 0x701)
                out.push_back(s.message);
        return out;
    }
};

// Answers the scroll bracket with a value of its own.
class Bracketing : public Client {
public:
    // TWindow is a virtual base, so the most derived class has to construct it itself; the
    // arguments Client would pass to it are ignored here.
    explicit Bracketing(TWindow* parent) : TWindow(parent, nullptr, nullptr), Client(parent) {}
    // Its own table is searched first, so Begin takes precedence over whatever Client has for that
    // message. Everything not found there falls through to Client.
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override {
        return SearchEntries(entries, info, equal) || Client::Find(info, equal);
    }
    // The number only has to be recognisable: it must come back as the lParam of the closing
    // message.
    long Begin(unsigned, long) { return 4242; }
    void Throw() { throw std::runtime_error("handler"); }
    static TResponseTableEntry<GENERIC> entries[];
};
// The all-zero entry ends the table, as the search is given no length.
TResponseTableEntry<GENERIC> Bracketing::entries[] = {
    {WM_IT_SCROLLER_BEGIN, 0, &OwlWParamLParam<&Bracketing::Begin>},
    {WM_USER + 50, 0, &OwlVoid<&Bracketing::Throw>},
    {0, 0, nullptr},
};

TEST_F(ManualShiftTest, MiddleButtonDragFollowsTheMouse) {
    auto* c = new Bracketing(frame);
    c->Scroller = new ItScroller(c, false, false, ItScroller::iteShown, ItScroller::iteShown, true, 10);
    ASSERT_TRUE(c->Create());
    c->SetPicture(FRect(0, 0, 2000, 2000));
    c->GetItScroller()->setRange();
    c->log.clear();
    Post(c, WM_MOUSEMOVE, 90, 90);
    Post(c, WM_LBUTTONUP, 90, 90); // the other drag's release goes on
    Post(c, WM_MOUSEMOVE, 90, 90); // back where it was: no scroll
    Post(c, WM_MOUSEMOVE, 80, 84);
    Post(c, WM_MBUTTONUP, 80, 84);
    Post(c, WM_USER + 99); // after the end: left in the queue
    TPoint press(100, 100);
    ASSERT_TRUE(c->ManualShiftProcessing(MK_MBUTTON, press));
    ASSERT_EQ(c->shifts.size(), 2u);
    EXPECT_EQ(c->shifts[0], Size_<long>(-10, -10));
    EXPECT_EQ(c->shifts[1], Size_<long>(-10, -6));
    // Each shift is measured from the previous mouse position, starting at the press: 100 to 90 to
    // 80 across, 100 to 90 to 84 down. The contents move by the negative amounts while the
    // position grows by 10 + 10 = 20 and 10 + 6 = 16.
    EXPECT_EQ(c->GetItScroller()->XPos, 20);
    EXPECT_EQ(c->GetItScroller()->YPos, 16);
    EXPECT_EQ(c->Of(WM_LBUTTONUP).size(), 1u);

    auto process = c->Of(0x701);
    ASSERT_EQ(process.size(), 2u);
    EXPECT_EQ(process[0], (Sent{0x701, 0x602, 1}));
    EXPECT_EQ(process[1], (Sent{0x701, 0x602, 0}));
    auto prompts = c->Of(0x700);
    ASSERT_EQ(prompts.size(), 2u);
    // The prompt arrives as a pointer to code page text, hence the conversion before comparing. It
    // is read after the shift has returned, so the text must outlive the call.
    EXPECT_EQ(CodePageToUtf8(reinterpret_cast<const char*>(prompts[0].lParam)), "Переместите документ");
    EXPECT_STREQ(reinterpret_cast<const char*>(prompts[1].lParam), "");
    // The outer bracket carries the answer to its opening.
    EXPECT_EQ(c->log.back(), (Sent{WM_IT_SCROLLER_END, 0, 4242}));
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(CursorId(GetCursor()), unsigned(IDC_ARROW));
    EXPECT_EQ(c->ClientFlags() & kItClientShifting, 0u);
    MSG left;
    // The loop has to stop at the release without draining the queue; later messages belong to the
    // normal message loop.
    EXPECT_TRUE(PeekMessage(&left, c->HWindow, PM_REMOVE));
    EXPECT_EQ(left.message, WM_USER + 99);
}

TEST_F(ManualShiftTest, CtrlShiftLeftDragEndsOnItsOwnReleaseOrEscape) {
    Client* c = Ready();
    Post(c, WM_MBUTTONUP);
    Post(c, WM_MOUSEMOVE, 95, 100);
    Post(c, WM_LBUTTONUP);
    TPoint press(100, 100);
    ASSERT_TRUE(c->ManualShiftProcessing(MK_LBUTTON | MK_CONTROL | MK_SHIFT, press));
    EXPECT_EQ(c->shifts.size(), 1u);
    EXPECT_EQ(c->Of(WM_MBUTTONUP).size(), 1u);
    // The scroll inside has its own bracket.
    EXPECT_EQ(Notices(c), (std::vector<UINT>{0x61B, 0x701, 0x700, 0x61B, 0x61C, 0x701, 0x700, 0x61C}));

    c->log.clear();
    // Post leaves wParam at 0, and a key message carries its key there, so these are posted
    // directly.
    PostMessage(c->HWindow, WM_KEYDOWN, 'A', 0); // dropped
    PostMessage(c->HWindow, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(c->ManualShiftProcessing(MK_MBUTTON, press));
    EXPECT_TRUE(c->Of(WM_KEYDOWN).empty());
    EXPECT_TRUE(c->Of(WM_CHAR).empty());
}

TEST_F(ManualShiftTest, NeedsItsKeysAndAScroller) {
    Client* c = Ready();
    TPoint press(1, 1);
    EXPECT_FALSE(c->ManualShiftProcessing(MK_LBUTTON | MK_CONTROL, press));
    EXPECT_FALSE(c->ManualShiftProcessing(MK_RBUTTON, press));
    auto* bare = new Client(frame);
    ASSERT_TRUE(bare->Create());
    EXPECT_FALSE(bare->ManualShiftProcessing(MK_MBUTTON, press));
    // A refusal must come before any notice is sent: an empty log shows that no bracket was opened
    // that would then need closing.
    EXPECT_TRUE(c->log.empty());
    // This log was not cleared after Create, so only the opening notice is looked for.
    EXPECT_TRUE(bare->Of(WM_IT_SCROLLER_BEGIN).empty());
}

TEST_F(ManualShiftTest, HandlerExceptionComesAfterEverythingIsRestored) {
    auto* c = new Bracketing(frame);
    c->Scroller = new ItScroller(c, false, false, ItScroller::iteShown, ItScroller::iteShown, true, 10);
    ASSERT_TRUE(c->Create());
    // The handler throws in the middle of the drag, with the release still queued behind it. The
    // caller must get the exception only once capture, cursor and flag are back and the closing
    // message has gone out with the answer to its opening.
    Post(c, WM_USER + 50);
    Post(c, WM_MBUTTONUP);
    TPoint press(1, 1);
    EXPECT_THROW(c->ManualShiftProcessing(MK_MBUTTON, press), std::runtime_error);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(CursorId(GetCursor()), unsigned(IDC_ARROW));
    EXPECT_EQ(c->ClientFlags() & kItClientShifting, 0u);
    EXPECT_EQ(c->log.back(), (Sent{WM_IT_SCROLLER_END, 0, 4242}));
}

} // namespace

}  // namespace client_test
