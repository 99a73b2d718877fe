// View processes in a window of the window system, driven by mouse events and
// the test's clock.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/view_process.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/sysparams.h"
#include "system/module01.h"
#include "system/res_strings.h"
#include "system/screen_options.h"

namespace view_process_test {

namespace {

// One message as the window received it, with its contents copied out so that it can be checked
// after the record behind lParam is gone.
struct Heard {
    plat::UINT message;
    plat::WPARAM wParam;
    plat::LPARAM lParam;
    std::string text;            // prompts
    std::vector<double> numbers; // the fields of a result record
    plat::HRGN region = nullptr; // a copy of a ShiftInfo's region
};

std::vector<Heard> g_heard;
// Not owned. While it is set, ViewProc passes mouse and timer messages to it, so a test must clear
// it before it destroys the process.
ViewerProcess* g_process = nullptr;
// The clock is not set back between tests, so time never runs backwards for the window system.
uint64_t g_now = 0;
uint64_t TestClock() { return g_now; }

// A text of this library's string table, as the processes load it.
std::string LibraryText(unsigned id) {
    const char* text = ItResId(id, Z5View01Instance());
    // A missing text becomes an empty string, so a comparison of two texts proves little unless
    // one of them is also known not to be empty.
    return text ? text : "";
}

// Prompts, process brackets and command results end up in g_heard. Mouse and timer messages return
// early and leave no entry, and the rest go to the default procedure unrecorded.
plat::LRESULT ViewProc(plat::HWND hwnd, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    Heard h{message, wParam, lParam, {}, {}};
    switch (message) {
    case WM_VIEW_PROMPT: h.text = reinterpret_cast<const char*>(lParam); break;
    case WM_VIEW_PROCESS: break;
    case kCmdZoomFrame: {
        // The window that receives a result owns the record, so the unique_ptr frees it once the
        // fields have been copied. The other result cases do the same.
        std::unique_ptr<ScaleInfo> r(reinterpret_cast<ScaleInfo*>(lParam));
        h.numbers = {r->factor, double(r->x), double(r->y), double(r->flag1), double(r->flag2)};
        break;
    }
    case kCmdShift: {
        std::unique_ptr<ShiftInfo> r(reinterpret_cast<ShiftInfo*>(lParam));
        h.numbers = {double(r->dx), double(r->dy)};
        // CombineRgn needs an existing region as its target, hence the empty one. The copy belongs
        // to g_heard and outlives the record, and the fixture's destructor deletes it.
        h.region = plat::CreateRectRgn(0, 0, 0, 0);
        plat::CombineRgn(h.region, r->region, nullptr, plat::RGN_COPY);
        break;
    }
    case kCmdShift3D: {
        std::unique_ptr<Shift3DInfo> r(reinterpret_cast<Shift3DInfo*>(lParam));
        h.numbers = {double(r->dx), double(r->dy), double(r->moving)};
        break;
    }
    case kCmdRotate:
    case kCmdRotateAuto: {
        std::unique_ptr<RotateInfo> r(reinterpret_cast<RotateInfo*>(lParam));
        h.numbers = {double(r->dx), double(r->dy), double(r->x), double(r->y), double(r->moving)};
        break;
    }
    case kCmdPanorama: {
        std::unique_ptr<PanoramingInfo> r(reinterpret_cast<PanoramingInfo*>(lParam));
        h.numbers = {double(r->dx), double(r->dy), double(r->moving)};
        break;
    }
    case plat::WM_TIMER:
        // The timer id arrives in wParam, and the process gets it unchanged.
        if (g_process) g_process->Timer(unsigned(wParam));
        return 0;
    // The mouse goes to the process, as the document window forwards it.
    case plat::WM_LBUTTONDOWN:
    case plat::WM_MOUSEMOVE:
    case plat::WM_LBUTTONUP: {
        // The GET_X and GET_Y macros keep the sign, which matters under capture, where a position
        // can lie left of or above the window.
        plat::TPoint point(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
        if (!g_process) return 0;
        if (message == plat::WM_LBUTTONDOWN)
            g_process->MouseDown(unsigned(wParam), point);
        else if (message == plat::WM_MOUSEMOVE)
            g_process->MouseMove(unsigned(wParam), point);
        else
            g_process->MouseUp(unsigned(wParam), point);
        return 0;
    }
    default: return plat::DefWindowProc(hwnd, message, wParam, lParam);
    }
    g_heard.push_back(h);
    return 0;
}

class ViewProcesses : public ::testing::Test {
protected:
    ViewProcesses() {
        plat::WNDCLASS wc;
        wc.className = "Z5ViewProcessTest";
        wc.proc = ViewProc;
        wc.background = plat::RGB(255, 255, 255);
        plat::RegisterClass(wc);
        window_ = plat::CreateWindowEx(0, "Z5ViewProcessTest", "view", plat::WS_POPUP | plat::WS_VISIBLE, 0,
                                       0, 800, 400, nullptr, 0, nullptr, nullptr);
        plat::UpdateWindow(window_);
        // Window system time now comes from g_now, so timers fall due when a test moves the clock
        // and not with real time.
        plat::SetTickSource(&TestClock);
        // Cleared after the window is made, so that a test starts with an empty record.
        g_heard.clear();
    }
    ~ViewProcesses() override {
        // A test's process is a local and is gone by now, also when an ASSERT left the test early,
        // so no message may reach it through this pointer while the window is destroyed.
        g_process = nullptr;
        for (Heard& h : g_heard)
            if (h.region) plat::DeleteObject(h.region);
        plat::DestroyWindow(window_);
        plat::SetTickSource(nullptr);
    }

    std::vector<Heard> Take(plat::UINT message) {
        // Results are posted, so they reach ViewProc only when the queue is pumped. Nothing is
        // removed from g_heard: a second call returns the earlier messages again, and tests that
        // count anew clear it first.
        plat::PumpWaitingMessages();
        std::vector<Heard> out;
        for (const Heard& h : g_heard)
            if (h.message == message) out.push_back(h);
        return out;
    }
    // A picture that is not uniform.
    void PaintStripes() {
        plat::HDC dc = plat::GetDC(window_);
        // Twenty stripes of 20 rows fill the 800 x 400 window. With varied colours a leftover or
        // misplaced pixel shows up in a comparison.
        for (int y = 0; y < 400; y += 20) {
            plat::HBRUSH b = plat::CreateSolidBrush(plat::RGB((y * 7) & 0xFF, 255 - y / 2, (y * 3) & 0xFF));
            plat::RECT r{0, y, 800, y + 20};
            plat::FillRect(dc, r, b);
            plat::DeleteObject(b);
        }
        plat::ReleaseDC(window_, dc);
    }
    std::vector<plat::COLORREF> Pixels() {
        plat::HDC dc = plat::GetDC(window_);
        std::vector<plat::COLORREF> out;
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 800; ++x) out.push_back(plat::GetPixel(dc, x, y));
        plat::ReleaseDC(window_, dc);
        return out;
    }
    plat::COLORREF Pixel(int x, int y) {
        plat::HDC dc = plat::GetDC(window_);
        plat::COLORREF c = plat::GetPixel(dc, x, y);
        plat::ReleaseDC(window_, dc);
        return c;
    }

    plat::HWND window_;
};

using plat::MK_LBUTTON;
using plat::MK_MBUTTON;
using plat::TPoint;

TEST_F(ViewProcesses, ZoomByFrameKeepsTheWindowsProportions) {
    PaintStripes();
    std::vector<plat::COLORREF> before = Pixels();
    std::unique_ptr<ViewerProcess> p(CreateViewerProcess(kCmdZoomFrame, window_));
    ASSERT_TRUE(p);
    EXPECT_EQ(ShownViewCursor(), 0u); // stored, not shown, until the frame begins
    p->MouseDown(MK_LBUTTON, TPoint(100, 100));
    // Press and release at the same point count as a click, which sets the first corner and leaves
    // the frame following the mouse with no button down.
    p->MouseUp(0, TPoint(100, 100)); // the first click begins the frame
    EXPECT_EQ(ShownViewCursor(), 6401u);
    p->MouseMove(0, TPoint(300, 150));
    EXPECT_NE(Pixels(), before); // the rubber band shows
    p->MouseDown(MK_LBUTTON, TPoint(300, 150));
    p->MouseUp(0, TPoint(300, 150));
    EXPECT_EQ(ShownViewCursor(), 6400u);
    EXPECT_EQ(Pixels(), before); // and is gone without a trace

    auto results = Take(kCmdZoomFrame);
    ASSERT_EQ(results.size(), 1u);
    // (100, 100)-(300, 150) became (100, 100)-(300, 200): 800 / 200.
    EXPECT_EQ(results[0].numbers, (std::vector<double>{4.0, 200, 150, 1, 1}));
    EXPECT_FALSE(static_cast<ZoomProcess*>(p.get())->FrameShown());
}

TEST_F(ViewProcesses, ScriptedMouseThroughTheWindow) {
    std::unique_ptr<ViewerProcess> p(CreateViewerProcess(kCmdZoomFrame, window_));
    g_process = p.get();
    // The queue is pumped after each event, so the process has handled it before the next one is
    // injected or the capture is checked.
    auto mouse = [](plat::UINT message, int x, int y, plat::WPARAM keys) {
        plat::InjectMouse(message, plat::POINT{x, y}, keys);
        plat::PumpWaitingMessages();
    };
    mouse(plat::WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
    EXPECT_EQ(plat::GetCapture(), window_);
    mouse(plat::WM_LBUTTONUP, 100, 100, 0);
    EXPECT_EQ(plat::GetCapture(), nullptr);
    mouse(plat::WM_MOUSEMOVE, 300, 150, 0);
    mouse(plat::WM_LBUTTONDOWN, 300, 150, MK_LBUTTON);
    // Captured: a release outside the window still reaches it.
    mouse(plat::WM_LBUTTONUP, 1000, 700, 0);
    g_process = nullptr;
    auto results = Take(kCmdZoomFrame);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].numbers, (std::vector<double>{4.0, 200, 150, 1, 1}));
}

// A frame of 20 x 10 is still too small and 22 x 11 is enough, whichever way it is drawn.
TEST_F(ViewProcesses, SmallFramesPostNothing) {
    struct Case {
        TPoint to;
        bool posts;
        double factor;
    } cases[] = {
        {TPoint(120, 110), false, 0},         // 20 x 10
        {TPoint(110, 105), false, 0},         // 10 x 5
        {TPoint(122, 111), true, 800.0 / 22}, // 22 x 11
        {TPoint(80, 90), false, 0},           // leftwards and up: 20 x 10
        {TPoint(78, 89), true, 800.0 / 22},   // leftwards and up: 22 x 11
    };
    for (const Case& c : cases) {
        // Take returns whatever has been heard so far, so without this the result of an earlier
        // case would be counted again.
        g_heard.clear();
        // Giving a point makes a process that is already in its gesture: the cursor changes at
        // once, and a single drag finishes the frame instead of two clicks.
        std::unique_ptr<ViewerProcess> p(CreateViewerProcess(kCmdZoomFrame, window_, TPoint(100, 100)));
        EXPECT_EQ(ShownViewCursor(), 6401u);
        p->MouseDown(MK_LBUTTON, TPoint(100, 100));
        p->MouseMove(MK_LBUTTON, c.to);
        p->MouseUp(0, c.to);
        auto results = Take(kCmdZoomFrame);
        ASSERT_EQ(results.size(), c.posts ? 1u : 0u) << c.to.x << "," << c.to.y;
        if (c.posts) { EXPECT_DOUBLE_EQ(results[0].numbers[0], c.factor); }
    }
}

TEST_F(ViewProcesses, PromptsAndTheBracket) {
    {
        std::unique_ptr<ViewerProcess> p(CreateViewerProcess(kCmdRotate, window_));
        // Nothing has been pumped yet, so these two messages were sent directly and not posted.
        ASSERT_EQ(g_heard.size(), 2u);
        EXPECT_EQ(g_heard[0].message, unsigned(WM_VIEW_PROCESS));
        EXPECT_EQ(g_heard[0].wParam, kCmdRotate);
        // The last parameter tells the start of a process, 1, from its end, 0.
        EXPECT_EQ(g_heard[0].lParam, 1);
        EXPECT_EQ(g_heard[1].message, unsigned(WM_VIEW_PROMPT));
        EXPECT_EQ(g_heard[1].text, LibraryText(6254));
        // LibraryText gives an empty string for a missing text, so without this check two missing
        // texts would pass as equal.
        EXPECT_FALSE(g_heard[1].text.empty());
        g_heard.clear();
    }
    // The block has ended and destroyed the process, and the two messages come from that.
    ASSERT_EQ(g_heard.size(), 2u); // end first, then the prompt is cleared
    EXPECT_EQ(g_heard[0].message, unsigned(WM_VIEW_PROCESS));
    EXPECT_EQ(g_heard[0].lParam, 0);
    EXPECT_EQ(g_heard[1].message, unsigned(WM_VIEW_PROMPT));
    EXPECT_EQ(g_heard[1].text, "");
    EXPECT_EQ(ShownViewCursor(), 0u);

    struct {
        unsigned command, prompt;
    } waiting[] = {{1536, 6250}, {1538, 6252}, {1539, 6252}, {1540, 6254}, {1541, 6254}, {1542, 6256}};
    for (auto w : waiting) {
        g_heard.clear();
        std::unique_ptr<ViewerProcess> p(CreateViewerProcess(w.command, window_));
        ASSERT_TRUE(p);
        // The process of the previous round was destroyed at the end of that round, and the clear
        // above dropped its closing messages, so two is the count for this process alone.
        ASSERT_EQ(g_heard.size(), 2u);
        EXPECT_EQ(g_heard[1].text, LibraryText(w.prompt)) << w.command;
    }

    // A process made at a press sends no start, only the end; once its
    // gesture is over and it goes, the status bar keeps no prompt of it.
    for (unsigned command : {kCmdZoomFrame, kCmdShift, kCmdPanorama}) {
        g_heard.clear();
        std::unique_ptr<ViewerProcess> p(CreateViewerProcess(command, window_, TPoint(5, 5)));
        p->MouseDown(MK_LBUTTON, TPoint(5, 5));
        p->MouseMove(MK_LBUTTON, TPoint(60, 60));
        p->MouseUp(0, TPoint(60, 60));
        // The process has to go before the messages are examined, because the prompt is expected
        // to be empty only after its end.
        p.reset();
        Take(command); // the results posted to the window
        ASSERT_FALSE(g_heard.empty());
        EXPECT_NE(g_heard[0].message, unsigned(WM_VIEW_PROCESS)) << command;
        // Searching backwards finds the last prompt, the one the status bar is left with.
        auto prompt = std::find_if(g_heard.rbegin(), g_heard.rend(),
                                   [](const Heard& h) { return h.message == unsigned(WM_VIEW_PROMPT); });
        ASSERT_NE(prompt, g_heard.rend()) << command;
        EXPECT_EQ(prompt->text, "") << command;
    }

    // These are the numbers just outside 1536 to 1542, the gap at 1537, and zero. For them no
    // process is made.
    for (unsigned command : {1535u, 1537u, 1543u, 0u})
        EXPECT_EQ(CreateViewerProcess(command, window_), nullptr) << command;
}

TEST_F(ViewProcesses, WithoutAWindowNothingHappens) {
    for (unsigned command : {1536u, 1538u, 1539u, 1540u, 1541u, 1542u}) {
        std::unique_ptr<ViewerProcess> p(CreateViewerProcess(command, nullptr));
        // A process is made even for a null window, so the gesture calls below have to cope with
        // it.
        ASSERT_TRUE(p);
        p->MouseDown(MK_LBUTTON, TPoint(0, 0));
        p->MouseMove(MK_LBUTTON, TPoint(40, 40));
        p->MouseUp(0, TPoint(40, 40));
        // Called by hand, as there is no window that could receive a timer message.
        p->Timer(1541);
    }
    plat::PumpWaitingMessages();
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(ViewProcesses, PanScrollsAndPostsTheUncoveredRegion) {
    PaintStripes();
    // The colour is read before the scroll, to be looked for at the shifted place afterwards.
    plat::COLORREF marker = Pixel(100, 100);
    std::unique_ptr<ViewerProcess> p(CreateViewerProcess(kCmdShift, window_));
    auto* shift = static_cast<ShiftProcess*>(p.get());
    p->MouseDown(MK_LBUTTON, TPoint(0, 0));
    EXPECT_EQ(plat::GetCapture(), window_);
    p->MouseMove(MK_LBUTTON, TPoint(40, 25));
    p->MouseUp(0, TPoint(40, 25));
    // After the release the process no longer holds the uncovered region, which has gone out with
    // the result.
    EXPECT_FALSE(shift->HoldsRegion());
    EXPECT_NE(plat::GetCapture(), window_);

    auto results = Take(kCmdShift);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].numbers, (std::vector<double>{40, 25}));
    plat::HRGN r = results[0].region;
    // A move by (40, 25) uncovers the left 40 columns and the top 25 rows. (10, 10) is in both,
    // (500, 10) in the rows alone, (10, 300) in the columns alone, and (100, 100) in neither.
    EXPECT_TRUE(plat::PtInRegion(r, 10, 10));
    EXPECT_TRUE(plat::PtInRegion(r, 500, 10));
    EXPECT_TRUE(plat::PtInRegion(r, 10, 300));
    EXPECT_FALSE(plat::PtInRegion(r, 100, 100));
    // The contents moved with the mouse, and the uncovered part took the
    // work-window colour.
    EXPECT_EQ(Pixel(140, 125), marker);
    EXPECT_EQ(Pixel(10, 10), GetWorkWindowColor());
}

TEST_F(ViewProcesses, MiddleButtonPansOnlyInAProcessMadeAtAPress) {
    std::unique_ptr<ViewerProcess> byCommand(CreateViewerProcess(kCmdShift, window_));
    byCommand->MouseDown(MK_MBUTTON, TPoint(0, 0));
    byCommand->MouseMove(MK_MBUTTON, TPoint(30, 30));
    byCommand->MouseUp(0, TPoint(30, 30));
    EXPECT_TRUE(Take(kCmdShift).empty());

    std::unique_ptr<ViewerProcess> atPress(CreateViewerProcess(kCmdShift, window_, TPoint(0, 0)));
    atPress->MouseDown(MK_MBUTTON, TPoint(0, 0));
    atPress->MouseMove(MK_MBUTTON, TPoint(30, 30));
    atPress->MouseUp(0, TPoint(30, 30));
    // Take also returns earlier results, but the first process posted none, so the one found here
    // is from the second.
    EXPECT_EQ(Take(kCmdShift).size(), 1u);
}

TEST_F(ViewProcesses, AutomaticRotationGoesOnWithTheClock) {
    std::unique_ptr<ViewerProcess> p(CreateViewerProcess(kCmdRotateAuto, window_));
    // Needed for the timer messages, which reach the process through ViewProc. The mouse calls
    // below go to it directly.
    g_process = p.get();
    p->MouseDown(MK_LBUTTON, TPoint(10, 10));
    p->MouseMove(MK_LBUTTON, TPoint(15, 7));
    p->MouseUp(0, TPoint(15, 7));
    // The single step comes from the move, (15 - 10, 7 - 10). The release adds none and leaves the
    // rotation running.
    auto steps = Take(kCmdRotateAuto);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].numbers, (std::vector<double>{5, -3, 0, 0, 1}));

    for (int tick = 1; tick <= 3; ++tick) {
        g_now += 10;
        // Each 10 units of the clock bring one more step, and the count includes the earlier ones:
        // 2, 3 and 4.
        EXPECT_EQ(Take(kCmdRotateAuto).size(), 1u + tick);
    }
    EXPECT_EQ(Take(kCmdRotateAuto).back().numbers, (std::vector<double>{5, -3, 0, 0, 1}));

    p->MouseDown(MK_LBUTTON, TPoint(0, 0)); // the next press stops it
    g_now += 50;
    // Had the press not stopped it, 50 more units would have added steps to the 4 already there.
    EXPECT_EQ(Take(kCmdRotateAuto).size(), 4u);
    // Cleared before the reset, because the pump in the next Take could otherwise hand a timer
    // message to a destroyed process.
    g_process = nullptr;
    p.reset();
    auto last = Take(kCmdRotateAuto);
    // The fifth record comes from the destruction of the process: no movement, and a moving flag
    // of 0.
    ASSERT_EQ(last.size(), 5u);
    EXPECT_EQ(last.back().numbers, (std::vector<double>{0, 0, 0, 0, 0}));
}

TEST_F(ViewProcesses, DragResults) {
    struct Case {
        unsigned command;
        std::vector<double> move, release;
    } cases[] = {
        {kCmdShift3D, {4, -2, 1}, {0, 0, 0}},
        {kCmdRotate, {4, -2, 14, 8, 1}, {0, 0, 0, 0, 0}},
        {kCmdPanorama, {4, -2, 1}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        std::unique_ptr<ViewerProcess> p(CreateViewerProcess(c.command, window_));
        p->MouseDown(MK_LBUTTON, TPoint(10, 10));
        p->MouseMove(MK_LBUTTON, TPoint(14, 8));
        p->MouseMove(MK_LBUTTON, TPoint(14, 8)); // the same point again: nothing
        // The release is one step on from the last point, (15 - 14, 9 - 8). The panorama reports
        // that as (1, 1), while the other two post zeros. The moving flag is 0 in all three.
        p->MouseUp(0, TPoint(15, 9));
        auto results = Take(c.command);
        // One result for the first move and one for the release; the repeated point must not add a
        // third.
        ASSERT_EQ(results.size(), 2u) << c.command;
        EXPECT_EQ(results[0].numbers, c.move) << c.command;
        EXPECT_EQ(results[1].numbers, c.release) << c.command;
    }
}

TEST_F(ViewProcesses, RubberBandDrawnTwiceLeavesThePicture) {
    PaintStripes();
    std::vector<plat::COLORREF> before = Pixels();
    {
        DCInfo band(window_);
        // The corners are given bottom right first, so the band must not depend on their order.
        band.rect(TPoint(300, 350), TPoint(20, 10));
    }
    EXPECT_NE(Pixels(), before);
    {
        // A new DCInfo draws the second band, so the first is undone by the pixels alone and not
        // by anything the earlier object remembered.
        DCInfo band(window_);
        band.rect(TPoint(300, 350), TPoint(20, 10));
    }
    EXPECT_EQ(Pixels(), before);
}

} // namespace

}  // namespace view_process_test
