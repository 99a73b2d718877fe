// The OLE embedding server against an in-process test container: creating
// objects, the IOleObject wrapper and its sinks, the held final release, the
// tool bars in place, the verbs, and the object's storage streams.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <thread>

#include "../../support/temp_dir.h"
#include "process.h"
#include "platform/gdi/gdi.h"
#include "platform/ole/embedding.h"
#include "platform/resources/codepage.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/menu.h"
#include "platform/ui/menubar.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/window.h"
#include "viewer/app.h"
#include "viewer/bars.h"
#include "viewer/embedding.h"
#include "viewer/frame.h"
#include "viewer/harbor.h"
#include "viewer/modules.h"
#include "viewer/open.h"
#include "viewer/reg_value.h"
#include "viewer/strings.h"
#include "../../support/viewer_stubs.h"

namespace embedding_test {

namespace {

using plat::HRESULT;
using plat::TRect;

// The container: its in-place frame with a border, refusing border space a
// number of times, and what it was asked.
class TestContainer : public plat::TOcContainerSite {
public:
    // The frame whose client area the bars are placed in; a test that negotiates borders sets the
    // member first, since it starts as null.
    plat::HWND InPlaceFrame() override { return frame; }
    bool GetBorder(TRect& rect) override {
        rect = border;
        return true;
    }
    // The widths come in a TRect used as four numbers, left, top, right and bottom, not as a
    // rectangle.
    bool RequestBorderSpace(const TRect& w) override {
        requests.push_back(w);
        // The request is recorded before the answer, so refused ones count too. With refusals at 2
        // the calls see 2, 1 and 0 and answer false, false, true. The counter then goes on below
        // zero, so a test sets it afresh before each round.
        return refusals-- <= 0;
    }
    bool SetBorderSpace(const TRect& w) override {
        granted = w;
        return true;
    }
    bool GetZoom(double& factor) override {
        factor = zoom;
        // The factor is written even when the answer is false. At the default 0 the container has
        // no zoom to give; infinity passes the comparison, which one test relies on.
        return zoom > 0;
    }
    void SaveObject() override { ++saves; }
    void OnDataChange() override { ++dataChanges; }
    void OnViewChange() override { ++viewChanges; }
    void OnPosRectChange(const plat::TSize& size) override { resized.push_back(size); }
    void OnDeactivate() override { ++deactivations; }
    // Keeps the order of the calls: a modal box shows up as false followed by true.
    void EnableModeless(bool on) override { modeless.push_back(on); }
    std::string DocumentName() override { return documentName; }

    plat::HWND frame = nullptr;
    TRect border{0, 0, 400, 300};
    int refusals = 0;
    std::vector<TRect> requests;
    TRect granted{0, 0, 0, 0};
    double zoom = 0;
    int saves = 0, dataChanges = 0, viewChanges = 0, deactivations = 0;
    std::vector<plat::TSize> resized;
    std::vector<bool> modeless;
    std::string documentName;
};

// Counts the notifications that reach it. The tests hold sinks as locals, while the fixture's
// frame lives until TearDown, so a sink connected to that frame must be unadvised before the
// test's body ends.
class Sink : public plat::IAdviseSink {
public:
    void OnRename(const std::string&) override { ++renames; }
    void OnSave() override { ++saves; }
    void OnClose() override { ++closes; }
    int renames = 0, saves = 0, closes = 0;
};

class EmbeddingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook answers every box with OK at once, so no test waits for a user, and it is in
        // place before the frame is made. The texts are turned into UTF-8 to compare with the
        // literals here.
        previous_ = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(plat::CodePageToUtf8(r.text));
            return plat::IDOK;
        });
        frame = z5test::MakeStubFrame();
    }
    // Runs after failed assertions too, which is why the process-wide settings a test may change
    // (the OLE version, the bar builder, the embedded flag) are put back here and not at the end
    // of each test. The box hook stays until the frame is gone and its messages are drained.
    void TearDown() override {
        frame->Destroy();
        delete frame;
        // The closed frame's quit message would stop the next test's pumping.
        plat::MSG msg;
        while (plat::PeekMessage(&msg, nullptr, plat::PM_REMOVE))
            if (msg.message != plat::WM_QUIT) plat::DispatchMessage(&msg);
        z5test::ForgetStubFrame();
        plat::SetMessageBoxHook(previous_);
        plat::OleSetBuildVersion({});
        buildEmbeddedBars = LendFrameBars;
        embeddedRun = false;
    }
    // The cast keeps a null, so callers can still see that creation was refused.
    MyRemView* Create() {
        return static_cast<MyRemView*>(CreateOleObject(frame, &DocumentClasses()[0]));
    }
    // Made without WS_VISIBLE: a test that checks visibility has to show the window, or the parent
    // it ends up in, itself.
    plat::HWND Window(int cx, int cy) {
        return plat::CreateWindowEx(0, "STATIC", "", plat::WS_CHILD, 0, 0, cx, cy, frame->GetHandle(), 0,
                                    nullptr, nullptr);
    }
    // An object active in place in the container, its tools shown (info);
    // null when that fails.
    MyRemView* ActivateWithTools(plat::TOcToolBarInfo& info) {
        MyRemView* rem = Create();
        // The site has to be set before the activation and the tool bars, since both work with the
        // container. The bars are only tried once the activation succeeded, and the caller can
        // read the lent windows from info afterwards.
        rem->SetSite(&container);
        info.show = true;
        if (rem->InPlaceActivate(Window(300, 200)) != plat::S_OK || rem->SetupToolBars(info) != plat::S_OK)
            return nullptr;
        return rem;
    }
    // Takes the view's next posted command; 0 for none.
    unsigned PostedCommand(plat::HWND to) {
        plat::MSG msg;
        // Stops at the first command and removes it without dispatching it. A test that wants the
        // command carried out must therefore send it again by hand. The bound of 100 ends the loop
        // should other messages keep coming.
        for (int i = 0; i < 100 && plat::PeekMessage(&msg, to, plat::PM_REMOVE); ++i) {
            if (msg.message == plat::WM_COMMAND) return unsigned(msg.wParam);
            plat::DispatchMessage(&msg); // paints, which would come again
        }
        return 0;
    }

    MyFrame* frame = nullptr;
    // The container; it outlives the frames of a test.
    TestContainer container;
    std::vector<std::string> boxes;
    plat::MessageBoxHook previous_;
};

TEST_F(EmbeddingTest, ObjectsNeedADocumentClassAndASuitableOleLibrary) {
    // The address of an unrelated int plays a class pointer that is none of the document classes.
    int other = 0;
    EXPECT_EQ(CreateOleObject(frame, &other), nullptr);
    // The major number must be exactly 23, the minor at least 639: 22 and 24 fail even with 700,
    // 638 is one short, and 639 is the bound itself.
    const std::pair<plat::OleBuildVersion, bool> cases[] = {
        {{22, 700}, false}, {{24, 700}, false}, {{23, 638}, false}, {{23, 639}, true}, {{23, 700}, true}};
    for (auto [version, accepted] : cases) {
        // Emptied each round so that the count of one below belongs to this version alone.
        boxes.clear();
        plat::OleSetBuildVersion(version);
        EXPECT_EQ(Create() != nullptr, accepted) << version.major << "/" << version.minor;
        if (!accepted) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0], "Версия библиотеки OLE(" + std::to_string(version.major) + "/" +
                                    std::to_string(version.minor) +
                                    ") не соответствует возможностям ЗОРВЕН-График(23/639)");
        }
    }
    // A second object reuses the view and its remote view.
    MyRemView* first = Create();
    // The last version of the table, 23/700, is still set and is an accepted one, so these
    // creations succeed.
    EXPECT_EQ(Create(), first);
    EXPECT_EQ(first->View(), frame->View());
    EXPECT_TRUE(frame->View()->IsOleServerView());
}

TEST_F(EmbeddingTest, TheWrapperPassesOnAndKeepsEachSinksConnection) {
    MyRemView* rem = Create();
    void* out = nullptr;
    ASSERT_EQ(rem->QueryInterface(plat::OleIID::IOleObject, &out), plat::S_OK);
    auto* object = static_cast<plat::IOleObject*>(out);
    EXPECT_EQ(object, rem->Wrapper());
    // The query added a reference and this gives it back; the 1 that remains is the remote view's
    // own, so the plain pointer stays usable below.
    EXPECT_EQ(object->Release(), 1u);
    Sink a, b;
    uint32_t ca = 0, cb = 0;
    // Each sink gets its own cookie, and the connection is later ended by cookie, not by sink.
    ASSERT_EQ(object->Advise(&a, &ca), plat::S_OK);
    ASSERT_EQ(object->Advise(&b, &cb), plat::S_OK);
    // Removing the first sink's connection leaves the second one's.
    EXPECT_EQ(object->Unadvise(ca), plat::S_OK);
    // Only sinks still connected are told: b counts the save, a does not.
    frame->View()->NotifySaved();
    EXPECT_EQ(a.saves, 0);
    EXPECT_EQ(b.saves, 1);
    // A cookie that was used up is reported as no connection, and the try leaves b's connection
    // alone.
    EXPECT_EQ(object->Unadvise(ca), plat::OLE_E_NOCONNECTION);
    EXPECT_EQ(object->Unadvise(cb), plat::S_OK);
    frame->View()->NotifyClosed();
    EXPECT_EQ(b.closes, 0);

    // Without a wrapped object: the fixed answers.
    MyOleObject bare(nullptr);
    plat::TSize size;
    std::string text;
    void* p = nullptr;
    uint32_t cookie = 0;
    // The calls run in order while the table is built; the loop below only compares. The failed
    // Advise connects nothing, so the sink needs no Unadvise here.
    const std::pair<HRESULT, HRESULT> answers[] = {
        {bare.QueryInterface(plat::OleIID::IOleObject, &p), plat::E_NOINTERFACE},
        {bare.SetClientSite(nullptr), plat::E_UNEXPECTED},
        {bare.GetClientSite(&p), plat::S_OK},
        {bare.SetHostNames("a", "b"), plat::S_OK},
        {bare.Close(0), plat::S_OK},
        {bare.IsUpToDate(), plat::S_OK},
        {bare.SetMoniker(0, "m"), plat::E_FAIL},
        {bare.GetMoniker(0, 0, &text), plat::E_UNEXPECTED},
        {bare.InitFromData(nullptr, false, 0), plat::E_NOTIMPL},
        {bare.GetClipboardData(0, &p), plat::E_NOTIMPL},
        {bare.DoVerb(0), plat::E_NOTIMPL},
        {bare.EnumAdvise(&p), plat::E_NOTIMPL},
        {bare.SetColorScheme(nullptr), plat::E_NOTIMPL},
        {bare.EnumVerbs(&p), plat::OLEOBJ_E_NOVERBS},
        {bare.Update(), plat::OLE_E_CANT_BINDTOSOURCE},
        {bare.GetUserClassID(&text), plat::E_FAIL},
        {bare.GetUserType(0, &text), plat::OLE_S_USEREG},
        {bare.GetMiscStatus(0, &cookie), plat::OLE_S_USEREG},
        {bare.SetExtent(1, size), plat::OLE_E_NOTRUNNING},
        {bare.GetExtent(1, &size), plat::E_INVALIDARG},
        {bare.Advise(&a, &cookie), plat::E_OUTOFMEMORY},
        {bare.Unadvise(1), plat::OLE_E_NOCONNECTION},
    };
    // The index is printed with a mismatch, since the pair of codes alone would not tell which
    // call it came from.
    for (size_t i = 0; i < std::size(answers); ++i) EXPECT_EQ(answers[i].first, answers[i].second) << i;
    // With nothing wrapped there is no count to keep: both answer 0. The object is a local, so a
    // Release that answers 0 must not delete it.
    EXPECT_EQ(bare.AddRef(), 0u);
    EXPECT_EQ(bare.Release(), 0u);
}

TEST_F(EmbeddingTest, AFinalReleaseIsHeldFiftyMilliseconds) {
    MyRemView* rem = Create();
    // Taken now because the end of the test looks at the remote view through the view, when the
    // remote view itself is gone.
    MyZorvenView* view = frame->View();
    // The single reference after creation is the view's own.
    EXPECT_EQ(rem->RefCount(), 1u);
    rem->AddRef(); // the container's
    EXPECT_EQ(rem->Release(), 1u);
    EXPECT_TRUE(PendingRemViews.empty());
    // The view's own reference goes: held; an AddRef within takes it over.
    EXPECT_EQ(rem->Release(), 1u);
    // The release answered 1 although it gave up the last reference: the object is not destroyed
    // but put on the pending list until the timer fires.
    EXPECT_EQ(PendingRemViews.size(), 1u);
    // The answer is 1 and not 2, because the held reference becomes the caller's instead of a
    // second one being added.
    EXPECT_EQ(rem->AddRef(), 1u);
    EXPECT_TRUE(PendingRemViews.empty());
    // 80 ms is past the 50 ms hold, and pumping delivers any timer that is due. Had the AddRef not
    // ended the hold, the object would be destroyed here.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    plat::PumpWaitingMessages();
    EXPECT_EQ(view->Ole()->remView, rem); // still alive
    // Held again, and nobody comes back: destroyed when the timer fires.
    rem->Release();
    // Sleeping alone destroys nothing: the timer only does its work when messages are pumped.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    plat::PumpWaitingMessages();
    EXPECT_TRUE(PendingRemViews.empty());
    // The view's pointer is cleared with the object. From here on rem dangles and must not be
    // used.
    EXPECT_EQ(view->Ole()->remView, nullptr);
}

TEST_F(EmbeddingTest, DefaultExtentAndFittingToThePicture) {
    Create();  // without a document: 2 inches wide, A4's proportions
    TRect rect;
    ASSERT_TRUE(frame->View()->GetPartRect(rect));
    plat::HDC dc = plat::GetDC(nullptr);
    const int dpi = plat::GetDeviceCaps(dc, plat::LOGPIXELSX);
    plat::ReleaseDC(nullptr, dc);
    // Both sides are inches times the screen's resolution, rounded. At 96 dpi the width is 192 and
    // the height 271.54, which gives 272.
    EXPECT_EQ(rect.right, std::lround(2.0 * dpi));
    EXPECT_EQ(rect.bottom, std::lround(2.8285714285714287 * dpi));
    if (dpi == 96) { EXPECT_EQ(rect.bottom, 272); }

    // In place, a document gives the object its picture's proportions.
    MyRemView* rem = Create();
    rem->SetPartSize(plat::TSize(200, 200));
    plat::HWND container = Window(400, 400);
    // Moving the view under another window by hand puts it in place without going through
    // InPlaceActivate.
    plat::SetParent(frame->View()->GetHandle(), container);
    frame->View()->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    // A picture twice as wide as high fits a 200 x 200 object by keeping the width and halving the
    // height.
    EXPECT_EQ(rem->PartSize(), plat::TSize(200, 100)); // the stand-in's extent is 100 x 50

    struct Case {
        // Two corners of the picture: the smaller x and y, then the larger ones. Only their
        // differences matter, as the case from 10,10 to 13,20 shows: 3 x 10 in 100 x 100 gives 30
        // x 100.
        double box[4];
        long cx, cy;
        bool ok;
        long wantX, wantY;
    };
    // The picture is scaled by whichever side fills the area first: 50 x 100 in 200 x 200 becomes
    // 100 x 200, and a square in 3 x 7 becomes 3 x 3. An area without width is refused. A picture
    // 0.001 wide would come out with no width at all, so the whole area is kept instead.
    const Case cases[] = {
        {{0, 0, 100, 50}, 200, 200, true, 200, 100},  {{0, 0, 50, 100}, 200, 200, true, 100, 200},
        {{0, 0, 100, 50}, 0, 200, false, 0, 0},       {{0, 0, 0.001, 50}, 200, 200, true, 200, 200},
        {{10, 10, 13, 20}, 100, 100, true, 30, 100},  {{0, 0, 100, 100}, 3, 7, true, 3, 3},
    };
    for (const Case& c : cases) {
        plat::TSize size(0, 0);
        EXPECT_EQ(FitSizeToPicture(c.box, c.cx, c.cy, size), c.ok);
        // After a refusal the size is not compared; callers have to go by the answer.
        if (c.ok) { EXPECT_EQ(size, plat::TSize(c.wantX, c.wantY)) << c.box[2] << " " << c.cx; }
    }
}

TEST_F(EmbeddingTest, BordersAreNegotiatedAndTheBarsPlaced) {
    container.frame = frame->GetHandle();
    plat::HWND left = Window(30, 100), top = Window(100, 20), right = Window(25, 100), bottom = Window(100, 18);
    // Replaces the builder that lends the frame's own bars with four plain windows of known sizes,
    // so that the expected widths can be worked out by hand.
    buildEmbeddedBars = [&](MyZorvenView*) {
        plat::TOcToolBarInfo bars;
        bars.left = left, bars.top = top, bars.right = right, bars.bottom = bottom;
        return bars;
    };
    struct Case {
        int refusals;
        HRESULT result;
        std::vector<TRect> asked;
    };
    // The widths asked are each bar's thickness less one: 30, 20, 25 and 18 become 29, 19, 24 and
    // 17. After a refusal the bottom bar is given up, after a second one the right bar too. A
    // third refusal, with only left and top still asked, fails the whole setup without a fourth
    // request.
    const Case cases[] = {
        {0, plat::S_OK, {TRect(29, 19, 24, 17)}},
        {1, plat::S_OK, {TRect(29, 19, 24, 17), TRect(29, 19, 24, 0)}},
        {2, plat::S_OK, {TRect(29, 19, 24, 17), TRect(29, 19, 24, 0), TRect(29, 19, 0, 0)}},
        {3, plat::E_FAIL, {TRect(29, 19, 24, 17), TRect(29, 19, 24, 0), TRect(29, 19, 0, 0)}},
    };
    MyRemView* rem = Create();
    rem->SetSite(&container);
    // The state is set directly, so the negotiation runs without the reparenting and resizing of a
    // real activation.
    rem->SetState(plat::TOcRemView::kInPlaceActive);
    for (const Case& c : cases) {
        container.requests.clear();
        // Set in every round, because the counter was changed by the requests of the round before.
        container.refusals = c.refusals;
        plat::TOcToolBarInfo info;
        info.show = true;
        EXPECT_EQ(rem->SetupToolBars(info), c.result) << c.refusals;
        EXPECT_EQ(container.requests, c.asked) << c.refusals;
    }
    // All four granted: placed along the border.
    container.refusals = 0;
    plat::TOcToolBarInfo info;
    info.show = true;
    ASSERT_EQ(rem->SetupToolBars(info), plat::S_OK);
    EXPECT_EQ(container.granted, TRect(29, 19, 24, 17));
    // Turns a window's screen rectangle into the client coordinates of the frame, the system in
    // which the border is given.
    auto placed = [&](plat::HWND w) {
        plat::RECT r;
        plat::GetWindowRect(w, &r);
        plat::POINT origin{0, 0};
        plat::ClientToScreen(frame->GetHandle(), &origin);
        return TRect(r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y);
    };
    // The bar is 20 high but starts at -1 and ends at 19: its outer pixel lies outside the border,
    // which is why one pixel less was asked for.
    EXPECT_EQ(placed(top), TRect(-1, -1, 401, 19));
    // The side bars take what top and bottom leave, plus one pixel of overlap at either end: 300 -
    // 19 - 17 + 2 = 266, so from 18 to 284. The top bar ends at 19 and the bottom one starts at
    // 283.
    EXPECT_EQ(placed(left), TRect(-1, 18, 29, 18 + 300 - 19 - 17 + 2));
    // 25 wide again, from 376 to 401, with the last pixel outside the border of 400.
    EXPECT_EQ(placed(right), TRect(400 - 25 + 1, 18, 401, 18 + 266));
    EXPECT_EQ(placed(bottom), TRect(-1, 300 - 18 + 1, 401, 301));

    // Leaving: 6080 to the main window, which notifies saved, asks the
    // container to save and posts 24310.
    Sink sink;
    void* out = nullptr;
    // The query adds a reference, which the Release at the end of the test gives back.
    rem->QueryInterface(plat::OleIID::IOleObject, &out);
    uint32_t cookie = 0;
    rem->Wrapper()->Advise(&sink, &cookie);
    info.show = false;
    // The setups above may have counted view changes already, so only the difference is checked.
    const int viewChanges = container.viewChanges;
    ASSERT_EQ(rem->SetupToolBars(info), plat::S_OK);
    EXPECT_EQ(container.viewChanges, viewChanges + 1); // the presentation changed
    EXPECT_EQ(PostedCommand(frame->GetHandle()), unsigned(kCmdLeaveEmbedded));
    // PostedCommand took the command out of the queue without running it, so it is sent here to
    // let its handler save and post the return.
    frame->View()->SendMessage(plat::WM_COMMAND, kCmdLeaveEmbedded, 0);
    EXPECT_EQ(sink.saves, 1);
    EXPECT_EQ(container.saves, 1);
    EXPECT_EQ(PostedCommand(frame->View()->GetHandle()), unsigned(kCmdBackToContainer));
    // The sink is a local and would be gone when TearDown destroys the frame, so the connection
    // ends first.
    rem->Wrapper()->Unadvise(cookie);
    rem->Release();
}

TEST_F(EmbeddingTest, TheEditVerbHandsOverOnceAndOpensWithoutADocument) {
    Create();
    MyZorvenView* view = frame->View();
    // Without a document there is nothing to edit: the verb posts the Open command instead. The
    // answer is false here as well as when the edit is handed over; true is kept for the busy or
    // disabled view.
    EXPECT_FALSE(view->HandleVerb(2));
    EXPECT_EQ(PostedCommand(view->GetHandle()), unsigned(kCmdOpen));
    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    // Verb 0 posts nothing even with a document shown.
    EXPECT_FALSE(view->HandleVerb(0));
    EXPECT_EQ(PostedCommand(view->GetHandle()), 0u);
    EXPECT_FALSE(view->HandleVerb(2));
    // The view is busy from the moment the verb is taken, before the posted command has run. That
    // is what keeps a second verb from posting the edit twice.
    EXPECT_TRUE(view->Busy());
    EXPECT_EQ(PostedCommand(view->GetHandle()), unsigned(kCmdEdit));
    // Busy or disabled: nothing, and handled.
    EXPECT_TRUE(view->HandleVerb(2));
    EXPECT_EQ(PostedCommand(view->GetHandle()), 0u);
    // Ends the busy state first, so that the next refusal can only come from the disabled window.
    view->SendMessage(WM_EDIT_ENDED, 0, 0);
    view->EnableWindow(false);
    EXPECT_TRUE(view->HandleVerb(2));
    EXPECT_EQ(PostedCommand(view->GetHandle()), 0u);
    view->EnableWindow(true);
}

TEST_F(EmbeddingTest, TheContainersZoomIsAskedOnceAndItsChangesZoomTheDrawing) {
    container.zoom = 1.5;
    MyRemView* rem = Create();
    rem->SetSite(&container);
    MyZorvenView* view = frame->View();
    // The container gives a factor, the view keeps a percentage: 1.5 becomes 150.
    EXPECT_EQ(view->GetContainerZoom(), 150);
    container.zoom = 3; // remembered: not asked again
    EXPECT_EQ(view->GetContainerZoom(), 150);

    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    // A reference to the view's own list, so clearing it before each step leaves only the factors
    // of that step.
    auto& zooms = static_cast<z5test::QuietView2D*>(view->View2D())->zooms;
    zooms.clear();
    struct Step {
        double factor;
        bool hasSiteSize;
        std::vector<double> zoomed; // the factors of this step
        int percent;
    };
    // Each step zooms by the new percentage over the remembered one. From 150 to 200 the factor is
    // 200 / 150; from 200 to 100 it is 0.5; from 100 to 50 again 0.5. NaN falls back to 100, so it
    // doubles the 50. The two steps after it also mean 100 and so change nothing. The steps build
    // on each other and cannot be reordered.
    const Step steps[] = {
        {2.0, true, {200.0 / 150}, 200},
        {2.0, true, {}, 200},     // no change: no zoom
        {3.0, false, {0.5}, 100}, // no site size: 100 %
        {0.5, true, {0.5}, 50},
        // A factor that gives no usable percentage counts as 100 %.
        {std::numeric_limits<double>::quiet_NaN(), true, {2.0}, 100},
        {1e9, true, {}, 100},
        {-2, true, {}, 100},
    };
    for (const Step& step : steps) {
        zooms.clear();
        ASSERT_EQ(rem->SetSiteScale(step.factor, step.hasSiteSize), plat::S_OK);
        // The doubles are compared exactly, which is why the first expected factor is written as
        // the quotient 200.0 / 150 and not as a rounded decimal.
        EXPECT_EQ(zooms, step.zoomed) << step.factor;
        EXPECT_EQ(view->GetContainerZoom(), step.percent);
    }
}

TEST_F(EmbeddingTest, AScaleBeforeAnyKnownZoomOnlyRemembersIt) {
    MyRemView* rem = Create();
    rem->SetSite(&container);
    MyZorvenView* view = frame->View();
    view->ShowDocument("a.zpt", new z5test::StubDocument(sdtPart, 1), false, -1);
    // The container's zoom is 0 here, so no percentage was ever learned. With nothing to divide
    // the new scale by, the drawing is left as it is.
    ASSERT_EQ(rem->SetSiteScale(2.5, true), plat::S_OK);
    EXPECT_TRUE(static_cast<z5test::QuietView2D*>(view->View2D())->zooms.empty());
    // The 3D view is handed the factor itself and not a ratio to an earlier one.
    EXPECT_EQ(static_cast<z5test::QuietView3D*>(view->View3D())->containerScale, 2.5);
    // Comes from the remembered scale: the container itself would still give no zoom.
    EXPECT_EQ(view->GetContainerZoom(), 250);

    // A second frame is needed because the first view already remembers its zoom and would not ask
    // again.
    MyFrame* other = z5test::MakeStubFrame();
    CreateOleObject(other, &DocumentClasses()[0])->SetSite(&container);
    // Infinity is greater than 0, so the container does answer; it is the view that has to turn
    // the unusable factor into 100.
    container.zoom = std::numeric_limits<double>::infinity();
    EXPECT_EQ(other->View()->GetContainerZoom(), 100);
    // The frame's window is destroyed before the object is deleted, the same order as in TearDown.
    other->Destroy();
    delete other;
}

TEST_F(EmbeddingTest, ThePresentationIsDrawnIntoAMetafileAtTheContainersZoom) {
    container.zoom = 2;
    MyRemView* rem = Create();
    rem->SetSite(&container);
    MyZorvenView* view = frame->View();
    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    auto* view2d = static_cast<z5test::QuietView2D*>(view->View2D());
    // Emptied so that only the zooms of the drawing below are counted; the paints are compared
    // with a number taken beforehand for the same reason.
    view2d->zooms.clear();
    const int paints = view2d->paints;
    plat::HDC metafile = plat::CreateMetaFileDC(100, 100);
    // What follows depends on the device telling that it is a metafile, so this is checked first.
    EXPECT_EQ(plat::GetDeviceCaps(metafile, plat::TECHNOLOGY), plat::DT_METAFILE);
    ASSERT_EQ(rem->Draw(metafile, TRect(0, 0, 100, 100)), plat::S_OK);
    // Scaled back to 100 % for the paint, then to the screen's zoom again.
    EXPECT_EQ(view2d->zooms, (std::vector<double>{0.5, 2.0}));
    // One zoom had been made when the paint came, so the paint fell between the 0.5 and the 2.0.
    // The list of factors alone would not prove that order.
    EXPECT_EQ(view2d->zoomsAtPaint, 1u);
    EXPECT_EQ(view2d->paints, paints + 1);
    // The screen is painted as it stands.
    view2d->zooms.clear();
    // This device is no metafile, so the same Draw call must leave the zoom alone.
    plat::HDC screen = plat::CreateRecordingDC(100, 100);
    ASSERT_EQ(rem->Draw(screen, TRect(0, 0, 100, 100)), plat::S_OK);
    EXPECT_TRUE(view2d->zooms.empty());
    EXPECT_EQ(view2d->paints, paints + 2);

    // A 3D document paints only into a metafile; in the frame unless a link.
    view->ShowDocument("a.zpt", new z5test::StubDocument(sdtPart, 1), false, -1);
    auto* view3d = static_cast<z5test::QuietView3D*>(view->View3D());
    // Paints nothing into the screen device; the two recorded paints below come from the metafile
    // calls alone.
    rem->Draw(screen, TRect(0, 0, 100, 100));
    EXPECT_TRUE(view3d->paints.empty());
    rem->Draw(metafile, TRect(0, 0, 100, 100));
    rem->SetKind(plat::TOcRemView::kLink);
    rem->Draw(metafile, TRect(0, 0, 100, 100));
    // The flag tells whether the frame is drawn: true for the embedded object, false once the kind
    // is a link.
    EXPECT_EQ(view3d->paints, (std::vector<bool>{true, false}));
    EXPECT_EQ(rem->Draw(nullptr, TRect(0, 0, 1, 1)), plat::E_FAIL);
    plat::DeleteDC(metafile);
    plat::DeleteDC(screen);
}

TEST_F(EmbeddingTest, TheContainersNameForTheObjectBecomesTheFrameTitle) {
    MyRemView* rem = Create();
    void* out = nullptr;
    ASSERT_EQ(rem->QueryInterface(plat::OleIID::IOleObject, &out), plat::S_OK);
    auto* object = static_cast<plat::IOleObject*>(out);
    auto caption = [&] {
        char text[256] = {};
        plat::GetWindowText(frame->GetHandle(), text, sizeof text);
        return std::string(text);
    };
    // The second name is the object's and becomes the title; the first, the container's, does not
    // appear in it.
    ASSERT_EQ(object->SetHostNames("Container", "Report.doc"), plat::S_OK);
    EXPECT_EQ(caption(), "Report.doc");
    object->SetHostNames("Container", ""); // an empty title changes nothing
    EXPECT_EQ(caption(), "Report.doc");
    // A null title is ignored just as an empty one is.
    frame->View()->SetFrameTitle(nullptr);
    EXPECT_EQ(caption(), "Report.doc");
    object->Release();
}

TEST_F(EmbeddingTest, TheObjectsMenuGroupsAreMergedBetweenTheContainers) {
    MyRemView* rem = Create();
    plat::HMENU own = frame->Menu();
    // The test reads the frame's popups at positions 0, 1 and 2 as its File, Edit and Help groups.
    ASSERT_GE(plat::GetMenuItemCount(own), 3);
    auto text = [](plat::HMENU menu, int at) {
        char buffer[128] = {};
        plat::GetMenuString(menu, unsigned(at), buffer, sizeof buffer, plat::MF_BYPOSITION);
        return std::string(buffer);
    };
    // The container's File, Container and Window groups, one popup each.
    plat::TOcMenuDescr shared;
    shared.menu = plat::CreateMenu();
    for (const char* name : {"CFile", "CView", "CWindow"})
        plat::AppendMenu(shared.menu, plat::MF_POPUP, reinterpret_cast<uintptr_t>(plat::CreatePopupMenu()), name);
    // A width is the number of popups in a group. The container fills the File, Container and
    // Window groups and leaves the other three at 0 for the object to fill.
    shared.width[plat::kMenuFile] = shared.width[plat::kMenuContainer] = shared.width[plat::kMenuWindow] = 1;
    ASSERT_EQ(rem->MergeMenus(shared), plat::S_OK);
    // The frame's File group stays out; its Edit and Help groups come in.
    EXPECT_EQ(shared.width[plat::kMenuEdit], 1);
    EXPECT_EQ(shared.width[plat::kMenuObject], 0);
    EXPECT_EQ(shared.width[plat::kMenuHelp], 1);
    ASSERT_EQ(plat::GetMenuItemCount(shared.menu), 5);
    // The groups alternate between the two sides: File, Edit, Container, Object, Window, Help.
    // With the Object group empty, the frame's Edit popup lands at 1 and its Help popup at the
    // end.
    const std::vector<std::string> order = {"CFile", text(own, 1), "CView", "CWindow", text(own, 2)};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(text(shared.menu, i), order[size_t(i)]) << i;
    // The merged entry is the frame's own popup and not a copy, so the shared menu must never
    // destroy it.
    EXPECT_EQ(plat::GetSubMenu(shared.menu, 1), plat::GetSubMenu(own, 1));
    // Merging again replaces the groups; unmerging leaves the container's.
    ASSERT_EQ(rem->MergeMenus(shared), plat::S_OK);
    // Still 5: the groups merged before were taken out first, or there would be 7.
    EXPECT_EQ(plat::GetMenuItemCount(shared.menu), 5);
    plat::OcUnmergeMenus(shared);
    EXPECT_EQ(plat::GetMenuItemCount(shared.menu), 3);
    EXPECT_EQ(text(shared.menu, 1), "CView");
    // Destroying a menu also destroys the popups attached to it, so the unmerge has to come first.
    // The check below proves that the frame's popup survived.
    plat::DestroyMenu(shared.menu);
    EXPECT_TRUE(plat::IsMenu(plat::GetSubMenu(own, 1))); // the frame's popups stay the frame's

    int groups[plat::kMenuGroups];
    FrameMenuGroups(true, groups);
    // One entry for each group in the same order as above: only Edit and Help have a popup to
    // give.
    EXPECT_EQ(std::vector<int>(groups, groups + plat::kMenuGroups), (std::vector<int>{0, 1, 0, 0, 0, 1}));
    // Widths that name more popups than the menu has merge nothing.
    plat::TOcMenuDescr bad, small;
    bad.menu = plat::CreateMenu();
    small.menu = plat::CreateMenu();
    // Claims two Help popups in a menu that has no items.
    small.width[plat::kMenuHelp] = 2;
    EXPECT_FALSE(plat::OcMergeMenus(bad, small));
    plat::DestroyMenu(bad.menu);
    plat::DestroyMenu(small.menu);
}

TEST_F(EmbeddingTest, ShuttingDownGivesTheObjectItsWholePictureAndClosesItOnce) {
    Sink sink;
    // The stand-in's picture is 300 x 200; a drawing keeps 3 pixels round it.
    for (int kind : {int(plat::TOcRemView::kEmbedded), int(plat::TOcRemView::kLink)}) {
        MyFrame* other = z5test::MakeStubFrame();
        auto* rem = static_cast<MyRemView*>(CreateOleObject(other, &DocumentClasses()[0]));
        rem->SetSite(&container);
        // The two kinds differ in the size they end with, so each gets a frame of its own.
        rem->SetKind(kind);
        MyZorvenView* view = other->View();
        view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
        void* out = nullptr;
        rem->QueryInterface(plat::OleIID::IOleObject, &out);
        uint32_t cookie = 0;
        rem->Wrapper()->Advise(&sink, &cookie);
        // Gives back the reference of the query; the sink stays connected.
        rem->Wrapper()->Release();
        // An open object is what the shutdown has to close and hide.
        rem->SetState(plat::TOcRemView::kOpenEditing);
        // The activity before the shutdown may have reported sizes already, and the sink is shared
        // by both rounds, so both start from nothing.
        container.resized.clear();
        sink.closes = 0;
        // Measured before the shutdown, because for a link this is the size the object ends with.
        const TRect window = view->GetWindowRect();
        view->ShutDownOle();
        if (kind == plat::TOcRemView::kLink) {
            EXPECT_EQ(rem->PartSize(), plat::TSize(window.Width(), window.Height()));
            // The container of a link was told the picture's size, 300 + 2 * 3 by 200 + 2 * 3,
            // although the object itself ends with the window's size.
            EXPECT_EQ(container.resized.back(), plat::TSize(306, 206));
        } else {
            // An embedded object keeps the whole picture's size.
            EXPECT_EQ(rem->PartSize(), plat::TSize(306, 206));
        }
        EXPECT_EQ(rem->State(), plat::TOcRemView::kHidden);
        EXPECT_EQ(sink.closes, 1);
        // Once: neither again nor the window's end closes it twice.
        view->ShutDownOle();
        other->Destroy();
        delete other;
        // Checked after the second shutdown and after the window's end, so it covers both ways of
        // closing twice.
        EXPECT_EQ(sink.closes, 1) << kind;
    }
}

TEST_F(EmbeddingTest, AnEmptyObjectClosesWhenNoFileIsChosen) {
    MyRemView* rem = Create();
    Sink sink;
    void* out = nullptr;
    rem->QueryInterface(plat::OleIID::IOleObject, &out);
    uint32_t cookie = 0;
    rem->Wrapper()->Advise(&sink, &cookie);
    // Set open so that the closing is seen as a change to hidden.
    rem->SetState(plat::TOcRemView::kOpenEditing);
    // The Open dialog is cancelled.
    plat::SetFileDialogHook([](plat::HWND, plat::OPENFILENAME&) { return int(plat::IDCANCEL); });
    // Without a file name the Open dialog is asked. Its cancel leaves the view without a document,
    // and that is what closes the object.
    EXPECT_FALSE(frame->OpenDocument(nullptr, nullptr, true));
    plat::SetFileDialogHook(nullptr);
    EXPECT_EQ(sink.closes, 1);
    EXPECT_EQ(rem->State(), plat::TOcRemView::kHidden);
    // With a document nothing closes.
    frame->View()->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    rem->SetState(plat::TOcRemView::kOpenEditing);
    frame->OpenDocument("", nullptr, true);
    EXPECT_EQ(sink.closes, 1);
    // Opening again failed to bring a file, but the view still shows one, so the object stays open
    // and the sink hears nothing more.
    EXPECT_EQ(rem->State(), plat::TOcRemView::kOpenEditing);
    rem->Wrapper()->Unadvise(cookie);
    rem->Wrapper()->Release();
}

// An embedded object shows and takes page numbers as they count outside it,
// from the document's first page number: the number shown, typed again,
// is the page shown.
TEST_F(EmbeddingTest, AnEmbeddedObjectCountsItsPagesAsOutside) {
    // Shows a page through the message and reads back the text of the page box. The 2 counts from
    // 0, so the box shows 3.
    auto shown = [&] {
        frame->View()->SendMessage(WM_SHOW_PAGE, 1, 2);
        char text[32] = {};
        plat::GetWindowText(frame->ToolSet().pageEdit->GetHandle(), text, sizeof text);
        return std::string(text);
    };
    frame->View()->ShowDocument("a.zdr", new z5test::StubDocument(sdtText, 5), false, -1);
    EXPECT_EQ(shown(), "3"); // the document's first number is 1
    Create();
    MyZorvenView* view = frame->View();
    EXPECT_EQ(shown(), "3");
    // Answers the choice of a page with 2 and accepts it, so no box has to be shown.
    view->choosePage = [](int, long& page) {
        page = 2;
        return true;
    };
    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 5), false, -1);
    // The chosen page 2 counts from 1, while CurrentPage counts from 0.
    ASSERT_EQ(view->CurrentPage(), 1);
    // A typed number is one more than the page it shows: 3 gives 2 and 1 gives 0. With five pages,
    // 9 is held to the last one and gives 4.
    for (int typed : {3, 1, 5, 9}) {
        view->SendMessage(WM_VIEW_PAGE, plat::WPARAM(typed), 0);
        EXPECT_EQ(view->CurrentPage(), std::min(typed, 5) - 1) << typed;
    }
}

TEST_F(EmbeddingTest, AnObjectTakesTheMouseOnlyWhileOpenOrActiveInPlace) {
    MyRemView* rem = Create();
    MyZorvenView* view = frame->View();
    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    for (int state : {plat::TOcRemView::kHidden, plat::TOcRemView::kInPlaceActive, plat::TOcRemView::kOpenEditing}) {
        rem->SetState(state);
        view->SendMessage(plat::WM_MBUTTONDOWN, plat::MK_MBUTTON, plat::MAKELPARAM(10, 10));
        // The middle button starts a process only when the object is open or in place; a hidden
        // object ignores it.
        EXPECT_EQ(view->Process() != nullptr, state != plat::TOcRemView::kHidden) << state;
        view->SendMessage(plat::WM_MBUTTONUP, 0, plat::MAKELPARAM(10, 10));
        // The button's release ends the process, so the next state starts without one.
        EXPECT_EQ(view->Process(), nullptr) << state;
    }
}

// Saving an object open in the frame fits the frame to the picture first,
// with a beep; showing the document of an object made from a file tells the
// sinks its name.
TEST_F(EmbeddingTest, ASaveInTheFrameBeepsAndAFilesObjectIsNamedAfterIt) {
    MyRemView* rem = Create();
    // Stands for the container's reference, so that giving back the query's is not the last
    // release.
    rem->AddRef();
    MyZorvenView* view = frame->View();
    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    // The log is shared by the whole process, so earlier beeps are dropped before the save is
    // counted.
    plat::MessageBeepLog().clear();
    z5test::TempDir dir;
    auto storage = plat::OleStorage::Create(dir.file("object.stg"));
    view->SavePart(storage.get());
    EXPECT_EQ(plat::MessageBeepLog().size(), 1u);

    Sink sink;
    void* out = nullptr;
    rem->QueryInterface(plat::OleIID::IOleObject, &out);
    uint32_t cookie = 0;
    rem->Wrapper()->Advise(&sink, &cookie);
    // Only the growth is checked, as connecting the sink may not start from a silent view.
    const int renames = sink.renames;
    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    EXPECT_EQ(sink.renames, renames); // data of the container only
    // Gives the object a file to be named after. The same ShowDocument call that told nobody a
    // name before now sends exactly one rename.
    rem->InitLink(dir.file("a.zdr"));  // loaded from the file, open for editing
    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    EXPECT_EQ(sink.renames, renames + 1);
    rem->Wrapper()->Unadvise(cookie);
    rem->Release(); // the interface asked for
    rem->Release();
}

// The boxes of opening a file tell the container that a modal box runs.
TEST_F(EmbeddingTest, TheBoxesOfOpeningAreModalForTheContainer) {
    MyRemView* rem = Create();
    rem->AddRef();
    rem->SetSite(&container);
    // Notes for each box how many modeless calls had come by then. One means the container was
    // disabled before the box and not yet enabled again.
    std::vector<std::size_t> modalAtBox;
    // Takes the place of the fixture's hook, so these boxes do not reach its list. TearDown puts
    // back the hook from before the fixture.
    plat::SetMessageBoxHook([&](const plat::MessageBoxRequest&) {
        modalAtBox.push_back(container.modeless.size());
        return plat::IDOK;
    });
    EXPECT_FALSE(frame->OpenDocument("/nowhere/a.zdr", nullptr, true));
    ASSERT_EQ(modalAtBox, std::vector<std::size_t>{1});
    EXPECT_EQ(container.modeless, (std::vector<bool>{false, true}));
    container.modeless.clear();
    // A missing file on the command line gives one false and one true, so the whole list adds no
    // second box.
    EXPECT_FALSE(frame->OpenCommandLineFiles("/nowhere/b.zdr"));
    // The one box of the file, then none for the list.
    EXPECT_EQ(container.modeless, (std::vector<bool>{false, true}));
    rem->Release();
}

TEST_F(EmbeddingTest, OpeningInItsOwnWindowAsksForADocumentFirst) {
    MyRemView* rem = Create();
    rem->AddRef(); // the container's
    int asked = 0;
    plat::SetFileDialogHook([&](plat::HWND, plat::OPENFILENAME&) {
        ++asked;
        return int(plat::IDCANCEL);
    });
    // Without a document the dialog is asked; its cancel fails the opening and leaves the state as
    // it was.
    EXPECT_EQ(rem->Open(true), plat::E_FAIL);
    EXPECT_EQ(asked, 1);
    EXPECT_NE(rem->State(), plat::TOcRemView::kOpenEditing);
    // With a document it opens, and the frame's client takes the object's size.
    frame->View()->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    rem->SetPartSize(plat::TSize(300, 200));
    const TRect before = frame->GetWindowRect();
    EXPECT_EQ(rem->Open(true), plat::S_OK);
    // Still 1: with a document shown the dialog is not asked again.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rem->State(), plat::TOcRemView::kOpenEditing);
    const TRect client = frame->View()->GetWindowRect(), after = frame->GetWindowRect();
    // The object's size goes to the view, and the frame around it grows or shrinks to fit.
    EXPECT_EQ(plat::TSize(client.Width(), client.Height()), plat::TSize(300, 200));
    // Only the size of the frame changes; its corner stays where the user had it.
    EXPECT_EQ(after.TopLeft(), before.TopLeft());
    plat::SetFileDialogHook(nullptr);
    // Closed before the reference is given back.
    rem->Open(false);
    rem->Release();
}

TEST_F(EmbeddingTest, InPlaceTheFrameTakesTheContainersRectangleWithoutItsMenuBar) {
    ASSERT_NE(frame->MenuBar(), nullptr);
    Create();
    MyZorvenView* view = frame->View();
    ASSERT_TRUE(plat::IsWindowVisible(frame->MenuBar()));
    // The client comes to cover the rectangle, wherever it was.
    const TRect rect(120, 90, 520, 390);
    // Far smaller than the rectangle, so the size checked below can only come from the rectangle.
    plat::HWND parent = Window(10, 10);
    frame->TrackInPlaceActivation(parent, &rect);
    EXPECT_EQ(frame->InPlaceParent(), parent);
    EXPECT_FALSE(plat::IsWindowVisible(frame->MenuBar()));
    // The rectangle is in screen coordinates and is met by the view's window, not by the frame's
    // outer edge.
    EXPECT_EQ(view->GetWindowRect(), rect);
    // Without a rectangle only the parent is remembered; without a parent the
    // menu bar comes back.
    frame->TrackInPlaceActivation(nullptr, nullptr);
    EXPECT_TRUE(plat::IsWindowVisible(frame->MenuBar()));
    EXPECT_EQ(frame->InPlaceParent(), nullptr);
    frame->TrackInPlaceActivation(parent, nullptr);
    EXPECT_EQ(frame->InPlaceParent(), parent);
    EXPECT_TRUE(plat::IsWindowVisible(frame->MenuBar()));
    frame->TrackInPlaceActivation(nullptr, nullptr);
}

TEST_F(EmbeddingTest, InPlaceActivationGoesThroughTheRemoteView) {
    container.frame = Window(600, 400);
    container.border = TRect(10, 10, 300, 200);
    MyRemView* rem = Create();
    rem->SetSite(&container);
    plat::HWND parent = Window(300, 200);
    ASSERT_EQ(rem->InPlaceActivate(parent), plat::S_OK);
    EXPECT_EQ(rem->State(), plat::TOcRemView::kInPlaceActive);
    // The activation moves the view itself into the container's window, and the frame only
    // remembers that window as its parent.
    EXPECT_EQ(plat::GetParent(frame->View()->GetHandle()), parent);
    EXPECT_EQ(frame->InPlaceParent(), parent);
    EXPECT_FALSE(plat::IsWindowVisible(frame->MenuBar()));
    // A null parent ends the activation: the object is hidden, the parent is forgotten and the
    // menu bar returns.
    ASSERT_EQ(rem->InPlaceActivate(nullptr), plat::S_OK);
    EXPECT_EQ(rem->State(), plat::TOcRemView::kHidden);
    EXPECT_EQ(frame->InPlaceParent(), nullptr);
    EXPECT_TRUE(plat::IsWindowVisible(frame->MenuBar()));
}

// The frame's in-place services: through the remote view to the container
// while the object is active in place, the frame's own border otherwise.
TEST_F(EmbeddingTest, TheFramesInPlaceServicesGoThroughTheContainer) {
    // Border requests go to the container only when the run is embedded and the object is in
    // place; the end of the test switches this off again to show the first half of the rule.
    embeddedRun = true;
    container.frame = Window(600, 400);
    // A window counts as visible only when its parents are, and the bar is checked for that once
    // it sits in here.
    plat::ShowWindow(container.frame, plat::SW_SHOWNA);
    container.border = TRect(10, 20, 310, 220);
    MyRemView* rem = Create();
    rem->SetSite(&container);
    plat::HWND bar = Window(30, 100);
    // The widths are changed by the call: they come back as granted, or as zeros after a refusal.
    auto ask = [&](TRect widths, bool granted, TRect left) {
        EXPECT_EQ(frame->RequestInPlaceBorder(widths), granted);
        EXPECT_EQ(widths, left);
    };
    // Not in place: the frame's own border; the container hears nothing.
    TRect rect;
    EXPECT_FALSE(frame->GetInPlaceFrameRect(rect));
    // Were the container asked in this part, it would refuse, so the granted widths prove that the
    // frame answered by itself.
    container.refusals = 5;
    ask(TRect(30, 20, 30, 18), true, TRect(30, 20, 30, 18));
    EXPECT_TRUE(frame->SetInPlaceBorder(TRect(30, 0, 0, 18)));
    frame->ShowInInPlaceFrame(bar);
    EXPECT_EQ(plat::GetParent(bar), frame->GetHandle());
    EXPECT_TRUE(container.requests.empty());
    EXPECT_EQ(container.granted, TRect(0, 0, 0, 0));

    ASSERT_EQ(rem->InPlaceActivate(Window(300, 200)), plat::S_OK);
    ASSERT_TRUE(frame->GetInPlaceFrameRect(rect));
    plat::POINT origin{0, 0};
    plat::ClientToScreen(container.frame, &origin);
    // The container gives its border in its own client coordinates; the frame hands it out in
    // screen coordinates, moved by the client origin.
    EXPECT_EQ(rect, TRect(origin.x + 10, origin.y + 20, origin.x + 310, origin.y + 220));
    // A refusing container grants nothing; a granting one is asked the widths.
    ask(TRect(30, 20, 30, 18), false, TRect(0, 0, 0, 0));
    container.refusals = 0;
    ask(TRect(30, 20, 30, 18), true, TRect(30, 20, 30, 18));
    // The refused request and the granted one are both recorded, with the same widths: a refusal
    // does not reduce what is asked here.
    EXPECT_EQ(container.requests, (std::vector<TRect>{TRect(30, 20, 30, 18), TRect(30, 20, 30, 18)}));
    EXPECT_TRUE(frame->SetInPlaceBorder(TRect(0, 20, 0, 18)));
    EXPECT_EQ(container.granted, TRect(0, 20, 0, 18));
    frame->ShowInInPlaceFrame(bar);
    EXPECT_EQ(plat::GetParent(bar), container.frame);
    EXPECT_TRUE(plat::IsWindowVisible(bar));

    // Not embedded, border space is the frame's even in place.
    embeddedRun = false;
    ask(TRect(1, 2, 3, 4), true, TRect(1, 2, 3, 4));
    EXPECT_TRUE(frame->SetInPlaceBorder(TRect(1, 2, 3, 4)));
    // The count and the granted widths are those from before the switch, so neither call reached
    // the container.
    EXPECT_EQ(container.requests.size(), 2u);
    EXPECT_EQ(container.granted, TRect(0, 20, 0, 18));
    rem->InPlaceActivate(nullptr);
    EXPECT_FALSE(frame->GetInPlaceFrameRect(rect));
}

TEST_F(EmbeddingTest, AnInPlaceActivationLendsTheFramesBars) {
    ViewerToolSet& tools = frame->ToolSet();
    ASSERT_TRUE(tools.bar && tools.status);
    container.frame = Window(600, 400);
    plat::ShowWindow(container.frame, plat::SW_SHOWNA);
    container.border = TRect(0, 0, 500, 300);
    plat::TOcToolBarInfo info;
    // The builder is left at its default here, the one that lends the frame's own bars.
    MyRemView* rem = ActivateWithTools(info);
    ASSERT_NE(rem, nullptr);
    MyZorvenView* view = frame->View();
    // The bar's docking window at the left, the status bar at the bottom.
    plat::HWND dock = tools.bar->GetParentO()->GetHandle(), status = tools.status->GetHandle();
    EXPECT_EQ(info.left, dock);
    EXPECT_EQ(info.bottom, status);
    EXPECT_EQ(info.top, nullptr);
    EXPECT_EQ(info.right, nullptr);
    const TRect d = plat::TWindow::GetWindowPtr(dock)->GetWindowRect(), b = tools.status->GetWindowRect();
    ASSERT_EQ(container.requests.size(), 1u);
    // Again one pixel less than each bar's thickness, and no space at all for the two sides
    // without a bar.
    EXPECT_EQ(container.requests[0], TRect(d.Width() - 1, 0, 0, b.Height() - 1));
    for (plat::HWND w : {dock, status}) {
        // The windows themselves move into the container's frame; nothing is created for the
        // activation.
        EXPECT_EQ(plat::GetParent(w), container.frame);
        EXPECT_TRUE(plat::IsWindowVisible(w));
    }
    // They serve the view now.
    EXPECT_EQ(tools.target, view);
    EXPECT_EQ(view->ToolSet().bar, tools.bar);
    EXPECT_EQ(view->ToolSet().status, tools.status);

    // Taken back, they are the frame's again, hidden; the view's close keeps them.
    info.show = false;
    ASSERT_EQ(rem->SetupToolBars(info), plat::S_OK);
    for (plat::HWND w : {dock, status}) {
        EXPECT_EQ(plat::GetParent(w), frame->GetHandle());
        EXPECT_FALSE(plat::IsWindowVisible(w));
    }
    // The bars belong to the frame again by now, so closing the remote view must not destroy them.
    view->CloseRemote();
    EXPECT_TRUE(plat::IsWindow(dock));
    EXPECT_TRUE(plat::IsWindow(status));
}

TEST_F(EmbeddingTest, InPlaceTheBarDocksInTheContainersFrameWhereItGrantsTheBorder) {
    embeddedRun = true;
    // Off the corner, a mix-up of screen and client coordinates would give different numbers and
    // be noticed.
    frame->SetWindowPos(nullptr, 50, 40, 800, 600, plat::SWP_NOZORDER); // away from the screen's corner
    container.frame = Window(600, 400);
    plat::ShowWindow(container.frame, plat::SW_SHOWNA);
    container.border = TRect(0, 0, 500, 300);
    plat::TOcToolBarInfo info;
    ASSERT_NE(ActivateWithTools(info), nullptr);
    auto* bar = dynamic_cast<plat::TDockable*>(frame->ToolSet().bar);
    ASSERT_TRUE(bar && bar->GetSlip() && frame->Harbor());
    MyHarbor& harbor = *frame->Harbor();
    TRect client;
    ASSERT_TRUE(frame->GetInPlaceFrameRect(client));
    // The size the bar would take docked along the top; its height is the border expected after
    // the drop.
    const plat::TSize across = bar->ComputeSize(plat::alTop);
    const int status = frame->ToolSet().status->GetWindowRect().Height();
    // Takes hold of the bar just inside its upper left corner and moves it to a screen position.
    // It leaves the drop to the caller, so the location can be checked in between. A failed
    // assertion here leaves only this helper, not the test.
    auto drag = [&](plat::POINT to) {
        const TRect r = bar->GetWindow()->GetWindowRect();
        ASSERT_TRUE(harbor.BeginDrag(*bar, plat::TPoint(r.left + 3, r.top + 4), bar->GetSlip()->GetLocation(), bar->GetSlip()));
        harbor.DragMove(plat::TPoint(to.x, to.y));
    };
    // Granted: the bar docks at the top of the container's frame.
    drag({client.left + 100, client.top + 2});
    EXPECT_EQ(harbor.DragLocation(), int(plat::alTop));
    harbor.DragDrop();
    ASSERT_EQ(bar->GetSlip()->GetLocation(), int(plat::alTop));
    // The left border is given up as the bar leaves it, and the status bar keeps its own at the
    // bottom.
    EXPECT_EQ(container.granted, TRect(0, across.cy, 0, status));
    plat::TWindow* top = bar->GetSlip()->GetSlipWindow();
    EXPECT_EQ(plat::GetParent(top->GetHandle()), container.frame);
    EXPECT_TRUE(top->IsWindowVisible());
    // The slip covers the full width of the border rectangle and is as high as the bar lying flat.
    EXPECT_EQ(top->GetWindowRect(), TRect(client.left, client.top, client.right, client.top + across.cy));

    // Refused: no edge takes the bar but a shown slip; it floats.
    container.refusals = 1;
    drag({client.left + 2, client.top + 150});
    // One refusal is enough to rule out both sides, and a drop over neither leaves the bar
    // floating.
    EXPECT_FALSE(harbor.ZoneValid(plat::alLeft));
    EXPECT_FALSE(harbor.ZoneValid(plat::alRight));
    EXPECT_EQ(harbor.DragLocation(), int(plat::alNone));
    harbor.DragDrop();
    EXPECT_EQ(bar->GetSlip()->GetLocation(), int(plat::alNone));
}

// An embedded run's frame is the container's: it opens no command-line
// files, keeps the container's name for the object, is never made topmost,
// never comes forward when disabled, and keeps no place in the settings; its
// view has no scroller.
TEST_F(EmbeddingTest, AnEmbeddedFrameLeavesStackingTitleAndPlaceToTheContainer) {
    // Has to be set before the frame is made, which is why the test builds another one instead of
    // using the fixture's.
    embeddedRun = true;
    RegValue settings;
    settings.doNotSave = 1;
    // The global points to a local, so it is cleared below before the test returns, but only after
    // the frame's end has had its chance to write the settings.
    regValue = &settings;
    MyFrame* other = z5test::MakeStubFrame();
    plat::MSG msg;
    // Empties the queue and checks on the way that the frame posted no request to open files.
    while (plat::PeekMessage(&msg, other->GetHandle(), plat::PM_REMOVE)) {
        EXPECT_NE(msg.message, unsigned(WM_OPEN_COMMAND_LINE));
        plat::DispatchMessage(&msg);
    }
    EXPECT_EQ(other->View()->GetItScroller(), nullptr); // an object scrolls nothing
    MyRemView* rem = static_cast<MyRemView*>(CreateOleObject(other, &DocumentClasses()[0]));
    // The name is set before the document is shown, so the title below proves that showing a
    // document does not replace it.
    rem->HostNames("Container", "Report.doc");
    other->View()->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    char caption[64] = {};
    plat::GetWindowText(other->GetHandle(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Report.doc");
    other->SendMessage(plat::WM_COMMAND, kCmdTopmost, 0);
    EXPECT_FALSE(plat::GetWindowLongPtr(other->GetHandle(), plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST);

    // A visible, active window of the same thread, to see whether the frame pushes itself in front
    // of it.
    plat::TWindow stranger(nullptr, "stranger");
    stranger.Attr.Style = plat::WS_POPUP | plat::WS_VISIBLE;
    stranger.Create();
    plat::SetActiveWindow(stranger.GetHandle());
    other->EnableWindow(false);
    EXPECT_EQ(plat::GetForegroundWindow(), stranger.GetHandle());

    other->Destroy();
    delete other;
    regValue = nullptr;
    // The width still has its initial value after the frame was closed, so no place was stored.
    EXPECT_EQ(settings.frameW, RegValue::kDefault);
    EXPECT_FALSE(settings.flags & RegValue::kTopmost);
}

TEST_F(EmbeddingTest, EmbeddedTooltipsNameTheReplacementAndTheContainersDocument) {
    auto tip = [&](MyFrame* f, unsigned id) { return plat::CodePageToUtf8(f->TooltipText(id)); };
    EXPECT_EQ(tip(frame, kCmdOpen), "Открыть документ");
    EXPECT_EQ(tip(frame, kCmdBackToContainer), "Закончить просмотр");
    EXPECT_EQ(tip(frame, 20051), "Информация о документе");
    embeddedRun = true;
    EXPECT_EQ(tip(frame, kCmdOpen), "Заменить объект");
    // No container: with a view "документ", without one no name at all.
    EXPECT_EQ(tip(frame, kCmdBackToContainer), frame->View() ? "Вернуться в документ" : "Вернуться в ");
    // A command that means the same in either kind of run keeps its text.
    EXPECT_EQ(tip(frame, kCmdZoomIn), "Увеличить масштаб изображения");

    // An embedded run's frame: the bar's tooltip and the menu's return item
    // name the container's document, or "документ" when it has no name.
    MyFrame* other = z5test::MakeStubFrame();
    CreateOleObject(other, &DocumentClasses()[0])->SetSite(&container);
    auto* bar = dynamic_cast<MyBar*>(other->ToolSet().bar);
    ASSERT_NE(bar, nullptr);
    // The item's text is set when the popup is about to open, so the message that announces this
    // is sent before the text is read.
    auto item = [&] {
        plat::HMENU popup = plat::GetSubMenu(other->Menu(), 0);
        other->SendMessage(plat::WM_INITMENUPOPUP, reinterpret_cast<plat::WPARAM>(popup), 0);
        char text[128] = {};
        plat::GetMenuString(popup, kCmdBackToContainer, text, sizeof text, plat::MF_BYCOMMAND);
        return plat::CodePageToUtf8(text);
    };
    // The same bar and menu are asked for both names, so the name must be fetched from the
    // container each time and not remembered.
    for (auto [name, shown] : {std::pair<std::string, std::string>{"", "документ"}, {"Отчёт.doc", "Отчёт.doc"}}) {
        // The container speaks in the program's code page, while the expected texts are UTF-8.
        container.documentName = plat::Utf8ToCodePage(name);
        EXPECT_EQ(plat::CodePageToUtf8(bar->GetHintText(kCmdBackToContainer, true)), "Вернуться в " + shown);
        EXPECT_EQ(item(), "Вернуться в " + shown);
    }
    EXPECT_EQ(plat::CodePageToUtf8(bar->GetHintText(kCmdOpen, true)), "Заменить объект");
    other->Destroy();
    delete other;
}

TEST_F(EmbeddingTest, EscapeAndTheReturnEndTheActivation) {
    container.frame = frame->GetHandle();
    plat::HWND left = Window(30, 100);
    // A single bar at the left is enough: its hiding shows that the tools went back first.
    buildEmbeddedBars = [&](MyZorvenView*) {
        plat::TOcToolBarInfo bars;
        bars.left = left;
        return bars;
    };
    plat::TOcToolBarInfo info;
    MyRemView* rem = ActivateWithTools(info);
    ASSERT_NE(rem, nullptr);
    MyZorvenView* view = frame->View();
    // Escape with no process: the tools go back first (6080, which saves and
    // posts the return), then the return leaves the container's window.
    view->SendMessage(plat::WM_COMMAND, kCmdEscape, 0);
    EXPECT_FALSE(plat::IsWindowVisible(left));
    // Giving back the tools does not yet end the activation; that takes the two posted commands,
    // one after the other.
    EXPECT_EQ(rem->State(), plat::TOcRemView::kInPlaceActive);
    ASSERT_EQ(PostedCommand(frame->GetHandle()), unsigned(kCmdLeaveEmbedded));
    view->SendMessage(plat::WM_COMMAND, kCmdLeaveEmbedded, 0);
    EXPECT_EQ(container.saves, 1);
    ASSERT_EQ(PostedCommand(view->GetHandle()), unsigned(kCmdBackToContainer));
    view->SendMessage(plat::WM_COMMAND, kCmdBackToContainer, 0);
    EXPECT_EQ(rem->State(), plat::TOcRemView::kHidden);
    EXPECT_EQ(frame->InPlaceParent(), nullptr);
    EXPECT_FALSE(plat::IsWindowVisible(view->GetHandle()));
    EXPECT_EQ(container.deactivations, 1);
    // Not active: nothing more.
    view->SendMessage(plat::WM_COMMAND, kCmdBackToContainer, 0);
    view->SendMessage(plat::WM_COMMAND, kCmdEscape, 0);
    // Neither command does anything once the object is hidden: the count stays and nothing is
    // posted.
    EXPECT_EQ(container.deactivations, 1);
    EXPECT_EQ(PostedCommand(frame->GetHandle()), 0u);

    // Open in the program's frame, the return takes the object out of it.
    view->ShowDocument("a.zdr", new z5test::StubDocument(sdtSheet, 1), false, -1);
    // Succeeds without a dialog because the view has a document.
    ASSERT_EQ(rem->Open(true), plat::S_OK);
    EXPECT_EQ(rem->State(), plat::TOcRemView::kOpenEditing);
    view->SendMessage(plat::WM_COMMAND, kCmdBackToContainer, 0);
    EXPECT_EQ(rem->State(), plat::TOcRemView::kHidden);
    EXPECT_EQ(container.deactivations, 2);
}

// ---- Storage ----------------------------------------------------------------------

class EmbeddedStorage : public EmbeddingTest {
protected:
    // The modules come first because the frame and the sample's reading need them; TearDown goes
    // the other way round and frees them only when the frame is gone.
    void SetUp() override {
        InitViewerModules();
        EmbeddingTest::SetUp();
        sample = dir_.file("a.zdr");
        // Runs the program that writes a sample drawing to the path. If it fails the test's body
        // is skipped, though TearDown still runs.
        ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + sample + "'").c_str()), 0);
    }
    void TearDown() override {
        EmbeddingTest::TearDown();
        FreeViewerModules();
    }
    z5test::QuietView2D* View2D(MyFrame* f) { return static_cast<z5test::QuietView2D*>(f->View()->View2D()); }
    // Saves the sample shown in an embedded view into a storage.
    std::string SaveSample(int page, std::array<double, 5> state) {
        Create();
        MyZorvenView* view = frame->View();
        // Reads the real file, unlike the other tests' StubDocument, because saving needs a
        // document that has an image in memory.
        view->ShowDocument(sample.c_str(), ReadDocumentFile(sample.c_str(), nullptr, nullptr, false), false, page);
        View2D(frame)->state = state;
        const std::string path = dir_.file("object.stg");
        auto storage = plat::OleStorage::Create(path);
        // EXPECT and not ASSERT, since the helper returns a string and ASSERT can only leave
        // functions that return nothing.
        EXPECT_TRUE(view->SavePart(storage.get()));
        EXPECT_TRUE(storage->Commit());
        return path;
    }
    // Loads a storage into a new embedded view; the load's answer.
    bool Load(const std::string& path, MyFrame*& other) {
        // The new frame is handed to the caller even when the load fails, and the caller must
        // destroy and delete it.
        other = z5test::MakeStubFrame();
        CreateOleObject(other, &DocumentClasses()[0]);
        auto storage = plat::OleStorage::Open(path);
        return other->View()->LoadPart(storage.get());
    }
    std::string Gsf(const std::string& arguments) {
        std::string out;
        // Reads the storage with the separate gsf program, so the format is not checked only by
        // the code that wrote it. Error output is mixed in and shows up in a failed comparison.
        if (FILE* p = popen(("gsf " + arguments + " 2>&1").c_str(), "r")) {
            char buffer[512];
            while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
            pclose(p);
        }
        return out;
    }
    // A storage with the streams given.
    std::string Craft(const std::vector<std::pair<std::string, std::string>>& streams) {
        // Every call writes to the same path, so a storage has to be loaded before the next one is
        // crafted.
        const std::string path = dir_.file("crafted.stg");
        auto storage = plat::OleStorage::Create(path);
        for (auto& [name, bytes] : streams) {
            auto s = storage->CreateStream(name);
            unsigned long done = 0;
            s->Write(bytes.data(), static_cast<unsigned long>(bytes.size()), &done);
            s->Close();
        }
        storage->Commit();
        return path;
    }
    // Takes the length explicitly, so zero bytes inside the data are kept.
    std::string Bytes(const void* data, size_t n) { return std::string(static_cast<const char*>(data), n); }

    z5test::TempDir dir_;
    std::string sample;
};

TEST_F(EmbeddedStorage, ADrawingIsSavedAndLoadedWithItsPageAndViewState) {
    const std::string path = SaveSample(-1, {1.5, -2, 3, 0.25, 4});
    const std::string list = Gsf("list '" + path + "'");
    for (const char* name : {"Zorven_view_data", "Zorven_view2_data", "Zorven_view3_data", "Zorven_document"})
        EXPECT_NE(list.find(name), std::string::npos) << list;
    // The viewport stream belongs to 3D documents; a drawing has the page stream in its place.
    EXPECT_EQ(list.find("Zorven_3Dvp_data"), std::string::npos);
    // The page is stored as a four-byte integer, so -1 is four bytes of FF.
    EXPECT_EQ(Gsf("cat '" + path + "' Zorven_view2_data"), Bytes("\xff\xff\xff\xff", 4));
    // The full path is stored, with its closing zero byte.
    EXPECT_EQ(Gsf("cat '" + path + "' Zorven_view3_data"), sample + std::string(1, '\0'));
    // Five doubles of eight bytes each.
    EXPECT_EQ(Gsf("cat '" + path + "' Zorven_view_data").size(), 40u);

    MyFrame* other = nullptr;
    EXPECT_TRUE(Load(path, other));
    MyZorvenView* view = other->View();
    ASSERT_TRUE(view->HasDocument());
    EXPECT_EQ(view->Document()->GetDocumentType(), sdtSheet);
    EXPECT_EQ(view->FileName(), sample);
    EXPECT_EQ(view->CurrentPage(), -1);
    EXPECT_EQ(View2D(other)->state, (std::array<double, 5>{1.5, -2, 3, 0.25, 4}));
    // The loaded document saves the same image again.
    const std::string again = dir_.file("again.stg");
    {
        auto storage = plat::OleStorage::Create(again);
        EXPECT_TRUE(view->SavePart(storage.get()));
    }
    // The block above has closed the storage by now, so gsf reads the finished file. The images
    // must agree byte for byte.
    EXPECT_EQ(Gsf("cat '" + again + "' Zorven_document"), Gsf("cat '" + path + "' Zorven_document"));
    other->Destroy();
    delete other;
}

// The storage a fresh process is to load, and the file it writes what it
// found into; the test runs only as that process.
TEST_F(EmbeddedStorage, LoadsTheStorageItIsGiven) {
    const char* path = std::getenv("Z5_EMBEDDED_STORAGE");
    const char* report = std::getenv("Z5_EMBEDDED_REPORT");
    // In an ordinary run the variables are not set and the test skips itself.
    if (!path || !report) GTEST_SKIP() << "run by ADrawingLoadsInAFreshProcess";
    MyFrame* other = nullptr;
    ASSERT_TRUE(Load(path, other));
    MyZorvenView* view = other->View();
    ASSERT_TRUE(view->HasDocument());
    // One line of text: the type, the file name, the page and then the five state values, in the
    // order the parent process expects.
    std::string found = std::to_string(view->Document()->GetDocumentType()) + " " + view->FileName() + " " +
                        std::to_string(view->CurrentPage());
    for (double v : View2D(other)->state) found += " " + std::to_string(v);
    FILE* out = std::fopen(report, "w");
    ASSERT_NE(out, nullptr);
    std::fputs(found.c_str(), out);
    std::fclose(out);
    other->Destroy();
    delete other;
}

TEST_F(EmbeddedStorage, ADrawingLoadsInAFreshProcess) {
    const std::string path = SaveSample(-1, {1.5, -2, 3, 0.25, 4});
    const std::string report = dir_.file("report.txt");
    // Starts this same test program again, limited to the one test, so nothing left in memory by
    // the save can help the load.
    z5test::Child child("/proc/self/exe", {"--gtest_filter=EmbeddedStorage.LoadsTheStorageItIsGiven"},
                        dir_.file("child.err"), {"Z5_EMBEDDED_STORAGE=" + path, "Z5_EMBEDDED_REPORT=" + report});
    ASSERT_TRUE(child.Started());
    // A skipped test also ends with 0, so the exit code alone proves little; the report compared
    // below shows that the storage was really loaded.
    EXPECT_EQ(child.Wait(), 0) << z5test::ReadFile(dir_.file("child.err"));
    EXPECT_EQ(z5test::ReadFile(report), std::to_string(sdtSheet) + " " + sample +
                                            " -1 1.500000 -2.000000 3.000000 0.250000 4.000000");
}

TEST_F(EmbeddingTest, APartSavesItsViewportInPlaceOfThePage) {
    Create();
    MyZorvenView* view = frame->View();
    view->ShowDocument("a.zpt", new z5test::StubDocument(sdtPart, 1), false, -1);
    z5test::TempDir dir;
    auto storage = plat::OleStorage::Create(dir.file("part.stg"));
    // Without a memory image the document stream stays empty: false.
    EXPECT_FALSE(view->SavePart(storage.get()));
    // The storage itself is still sound after the failed save, and can be committed and read back.
    ASSERT_TRUE(storage->Commit());
    auto read = plat::OleStorage::Open(dir.file("part.stg"));
    EXPECT_TRUE(read->OpenStream("Zorven_3Dvp_data"));
    // A stream that does not exist opens as null, so the absence of the page stream can be checked
    // directly.
    EXPECT_FALSE(read->OpenStream("Zorven_view2_data"));
    EXPECT_EQ(static_cast<z5test::QuietView3D*>(view->View3D())->viewportsSaved, 1);
}

TEST_F(EmbeddedStorage, HostileStreamsKeepDefaultsAndNeverCrash) {
    // A good image to combine with damaged side streams, so that a failure can be put down to the
    // stream under test.
    const std::string path = SaveSample(-1, {0, 0, 1, 0, 1});
    const std::string document = Gsf("cat '" + path + "' Zorven_document");
    const double two[2] = {7, 8};
    // Reading stops at the second value, so the fives behind it must not appear in the state.
    const double nan[5] = {1, std::numeric_limits<double>::quiet_NaN(), 5, 5, 5};
    struct Case {
        std::vector<std::pair<std::string, std::string>> streams;
        bool answer;
        bool shown;
        std::array<double, 5> state;
        std::string name;
    };
    const std::string longName(1500, 'n');
    // The defaults are 0, 0, 1, 0, 1. Two doubles replace the first two and give 7, 8, 1, 0, 1;
    // with NaN in second place only the 1 before it is taken. A damaged side stream does not make
    // the load fail, only a damaged document does. A missing document stream is no failure either:
    // the answer is true with nothing shown.
    const Case cases[] = {
        // Two doubles: the rest keeps the defaults.
        {{{"Zorven_view_data", Bytes(two, sizeof two)}, {"Zorven_view3_data", "x.zdr"}, {"Zorven_document", document}},
         true, true, {7, 8, 1, 0, 1}, "x.zdr"},
        // A value that is not a number is unreadable: it and the rest keep theirs.
        {{{"Zorven_view_data", Bytes(nan, sizeof nan)}, {"Zorven_document", document}},
         true, true, {1, 0, 1, 0, 1}, ""},
        // A name past 1023 bytes is cut there.
        {{{"Zorven_view3_data", longName}, {"Zorven_document", document}, {"Zorven_view_data", ""}},
         true, true, {0, 0, 1, 0, 1}, longName.substr(0, 1023)},
        // A short or bad image gives no document: false.
        {{{"Zorven_document", document.substr(0, document.size() / 2)}}, false, false, {0, 0, 1, 0, 1}, ""},
        {{{"Zorven_document", "junk"}}, false, false, {0, 0, 1, 0, 1}, ""},
        // No document stream: true, nothing shown.
        {{{"Zorven_view3_data", "y.zdr"}}, true, false, {0, 0, 1, 0, 1}, "y.zdr"},
    };
    for (const Case& c : cases) {
        MyFrame* other = nullptr;
        EXPECT_EQ(Load(Craft(c.streams), other), c.answer) << c.name.size();
        EXPECT_EQ(other->View()->HasDocument(), c.shown);
        // The state is only compared where a document is shown; the other cases have no view state
        // to look at.
        if (c.shown) { EXPECT_EQ(View2D(other)->state, c.state); }
        EXPECT_EQ(other->View()->FileName(), c.name.size() > 100 ? c.name : c.name) << c.name.size();
        other->Destroy();
        delete other;
    }
}

} // namespace

}  // namespace embedding_test
