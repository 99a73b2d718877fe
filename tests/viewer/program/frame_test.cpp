// The main frame and its view window over recording view objects: what the
// view calls on the modules' objects, the frame's command enabling, titles,
// the scale and page entries, the wheel and the processes.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "documents/document.h"
#include "gui/view_process.h"
#include "platform/registry/registry.h"
#include "platform/ui/dialog.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/menubar.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
#include "platform/resources/codepage.h"
#include "platform/ui/window.h"
#include "platform/ui/window_state.h"
#include "system/screen_options.h"
#include "viewer/reg_value.h"
#include "viewer/app.h"
#include "viewer/bars.h"
#include "viewer/frame.h"
#include "viewer/harbor.h"
#include "viewer/modules.h"
#include "viewer/toolkit/print_request.h"
#include "viewer/toolset.h"

namespace frame_test {

namespace {

std::vector<std::string> calls; // what the view objects were asked, in order
std::vector<std::string> sizes; // the sizes and view rectangles they were given
// What the next 3D objects answer: whether they want the picture's
// rectangle, and their window.
bool stub3DWantsPicture = false;
plat::TWindow* stub3DWindow = nullptr;

std::string Rect(const plat::TRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

class Doc : public ZorvenDocument {
public:
    Doc(SysDocumentType type, int pages) : type_(type), pages_(pages) {}
    SysDocumentType GetDocumentType() const override { return type_; }
    int CountPageInDocument() override { return pages_; }
    bool FillInformation() override {
        calls.push_back("FillInformation");
        return true;
    }

private:
    SysDocumentType type_;
    int pages_;
};

class Stub2D : public View2DObject {
public:
    void Destroy() override {
        calls.push_back("Destroy");
        delete this;
    }
    void Init() override { calls.push_back("Init"); }
    void ApplyOptions() override { calls.push_back("ApplyOptions"); }
    bool UpdateLayout() override { return false; }
    bool HasDocument() override { return document != nullptr; }
    void SetDocument(ZorvenDocument* d, int page, bool keep) override {
        document = d;
        if (d) calls.push_back("SetDocument " + std::to_string(page) + " " + std::to_string(keep));
    }
    bool SetWindowRect(const plat::TRect& r) override {
        calls.push_back("SetWindowRect " + Rect(r));
        return false;
    }
    const plat::TRect* GetPictureRect() override { return &picture; }
    bool GetFitWindowRect(plat::TRect& r) override {
        r = fit;
        return !fit.IsEmpty();
    }
    void Resized(const plat::TSize& size) override {
        sizes.push_back("Resized " + std::to_string(size.cx) + "," + std::to_string(size.cy));
    }
    ZorvenDocument* GetDocument(int) override { return document; }
    void GetExtent(ZorvenDocument*, double box[4]) override { box[0] = box[1] = 0, box[2] = box[3] = 10; }
    void GetVisibleBox(double box[4]) override { box[0] = 0, box[1] = 0, box[2] = 100, box[3] = 200; }
    // The picture moves with the scroll, as the module's does.
    bool Scrolled(double dx, double dy) override {
        calls.push_back("Scrolled " + std::to_string(int(dx)) + " " + std::to_string(int(dy)));
        picture.left += int(dx), picture.right += int(dx), picture.top += int(dy), picture.bottom += int(dy);
        return true;
    }
    bool GetOptionValues(int&, bool&) override { return false; }
    bool CursorToModel(const plat::TPoint& p, double& x, double& y) override {
        x = p.x * 1e16;
        y = -p.y * 1e15;
        return true;
    }
    void ZoomBy(const double* factor, const plat::TPoint* centre, int) override {
        char text[80];
        std::snprintf(text, sizeof text, "ZoomBy %.4g %s", *factor,
                      centre ? (std::to_string(centre->x) + "," + std::to_string(centre->y)).c_str() : "-");
        calls.push_back(text);
        if (!zooms || !centre) return;
        // As the module's: the picture grows or shrinks about the centre.
        auto at = [&](int v, int c) { return int(std::lround(c + (v - c) * *factor)); };
        picture = {at(picture.left, centre->x), at(picture.top, centre->y), at(picture.right, centre->x),
                   at(picture.bottom, centre->y)};
    }
    void SetScale(const ViewScaleRecord& r, const plat::TPoint& c, int) override {
        calls.push_back("SetScale " + std::to_string(int(r.scale)) + " " + std::to_string(c.x) + "," +
                        std::to_string(c.y));
    }
    int Rotate(int direction) override {
        calls.push_back("Rotate " + std::to_string(direction));
        return 1;
    }
    void SetPage(int page) override { calls.push_back("SetPage " + std::to_string(page)); }
    // A print the user chose comes with a request: its dialog is shown over
    // the request's window, and it says where the output went.
    int Print() override {
        ItPrintRequest* request = ItCurrentPrintRequest();
        calls.push_back(request && request->owner ? "Print with dialog" : "Print");
        if (request) request->done = "printed to a.pdf";
        return 1;
    }
    void Paint(GDC&, const plat::TRect&) override {}
    void Reserved1(int, int) override {}
    void SetViewState(double, double, double, double, double) override {}
    void GetViewState(double*, double*, double*, double*, double*) override {}
    long double GetScale() override { return 2.5; }
    void GetPictureRectInto(plat::TRect& r) override { r = picture; }
    void GetPageRect(plat::TRect& r, int page) override {
        if (pages.empty()) {
            r = picture;
            return;
        }
        r = pages[size_t(page)];
        r.top += picture.top, r.bottom += picture.top;
    }
    int GetPageNumberBase() override { return 1; }
    int Reserved2() override { return 0; }

    ZorvenDocument* document = nullptr;
    plat::TRect picture{0, 0, 800, 100}; // as wide as the view: nothing to align
    plat::TRect fit;                     // the window the picture wants; empty: none
    std::vector<plat::TRect> pages;      // GetPageRect's answers; empty: the picture
    bool zooms = false;                  // ZoomBy about a point scales the picture
};

class Stub3D : public View3DObject {
public:
    void Destroy() override {
        calls.push_back("Destroy3D");
        delete this;
    }
    void Create(void*, ZorvenDocument*) override { calls.push_back("Create3D"); }
    void SetDocument(ZorvenDocument*) override { calls.push_back("SetDocument3D"); }
    bool WantsPictureRect() override { return stub3DWantsPicture; }
    void SetViewRect(const plat::TRect& r) override { sizes.push_back("SetViewRect " + Rect(r)); }
    bool GetFitWindowRect(plat::TRect&) override { return false; }
    void KeyDown(unsigned key) override { calls.push_back("KeyDown3D " + std::to_string(key)); }
    long HandleMessage(unsigned message, uintptr_t w, intptr_t l) override {
        calls.push_back("HandleMessage " + std::to_string(message) + " " + std::to_string(w) + " " +
                        std::to_string(l));
        if (message == WM_VIEW_SCALE) kept.push_back(reinterpret_cast<ViewScaleRecord*>(l));
        return 0;
    }
    bool IsCommandEnabled(unsigned command, bool& checked) override {
        checked = command == 6142;
        return true;
    }
    void Paint(GDC&, bool) override {}
    void SaveViewport(Catalog*) override {}
    void LoadViewport(Catalog*) override {}
    void SetContainerScale(double) override {}
    void StopProcess() override {}
    void* GetWindow() override { return stub3DWindow; }
    int FitWindow() override { return 0; }
    void SetViewBox(double, double, double) override {}
    ~Stub3D() override {
        for (ViewScaleRecord* r : kept) delete r;
    }
    std::vector<ViewScaleRecord*> kept;
};

View2DObject* MakeStub2D() {
    calls.push_back("CREATEVIEW2D");
    return new Stub2D;
}
View3DObject* MakeStub3D() {
    calls.push_back("CREATEVIEW3D");
    return new Stub3D;
}

// A window that keeps its text, for the scale combo and the page edit.
class StandIn : public plat::TWindow {
public:
    explicit StandIn(plat::TWindow* parent) : plat::TWindow(parent) { Attr.Style = plat::WS_CHILD; }
    plat::LRESULT WindowProc(plat::UINT m, plat::WPARAM w, plat::LPARAM l) override {
        if (m == WM_SHOW_SCALE) shownScale = *reinterpret_cast<double*>(l);
        if (m == WM_SHOW_PAGE) shownPage = int(l);
        return plat::TWindow::WindowProc(m, w, l);
    }
    double shownScale = 0;
    int shownPage = 0;
};

class FrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        sizes.clear();
        OverrideViewEntries(MakeStub2D, MakeStub3D);
        frame = new MyFrame(false);
        frame->Attr.Style |= plat::WS_VISIBLE;
        frame->Create();
        view = frame->View();
        ASSERT_NE(view, nullptr);
        // The view 800 x 600 between the menu bar and the bars.
        plat::TRect f = frame->GetClientRect(), v = view->GetClientRect();
        frame->SetWindowPos(nullptr, 0, 0, 800 + f.Width() - v.Width(), 600 + f.Height() - v.Height(),
                            plat::SWP_NOZORDER);
    }
    void TearDown() override {
        frame->Destroy();
        delete frame;
        // The closed frame posts the program's quit: left waiting, it would
        // end the next test's loops (a menu's among them) before their input.
        plat::MSG msg;
        while (plat::PeekMessage(&msg, nullptr, plat::PM_REMOVE))
            if (msg.message != plat::WM_QUIT) plat::DispatchMessage(&msg);
        OverrideViewEntries(nullptr, nullptr);
        printedSomething = false;
    }
    Stub2D* View2D() { return static_cast<Stub2D*>(view->View2D()); }
    void Show(SysDocumentType type, int pages = 1, bool replacing = false) {
        view->ShowDocument("a.zdr", new Doc(type, pages), replacing, -1);
    }
    plat::LRESULT Command(unsigned id) { return view->SendMessage(plat::WM_COMMAND, id, 0); }

    MyFrame* frame = nullptr;
    MyZorvenView* view = nullptr;
};

TEST(DocumentTitle, NamesTheTypeOrIsEmpty) {
    const std::pair<int, const char*> cases[] = {
        {1, "ЗОРВЕН Viewer 5.11 - [Лист a.zdr]"},
        {2, "ЗОРВЕН Viewer 5.11 - [Фрагмент a.zdr]"},
        {3, "ЗОРВЕН Viewer 5.11 - [Текст a.zdr]"},
        {4, "ЗОРВЕН Viewer 5.11 - [Деталь a.zdr]"},
        {5, "ЗОРВЕН Viewer 5.11 - [Спецификация a.zdr]"},
        {6, "ЗОРВЕН Viewer 5.11 - [Сборка a.zdr]"},
        {0, ""},
        {7, ""},
    };
    for (auto [type, title] : cases)
        EXPECT_EQ(plat::CodePageToUtf8(DocumentTitle("a.zdr", type)), title) << type;
    EXPECT_EQ(plat::CodePageToUtf8(DocumentTitle(nullptr, 1)), "ЗОРВЕН Viewer 5.11");
    // A name with a per cent sign is taken as it stands.
    EXPECT_EQ(plat::CodePageToUtf8(DocumentTitle("%s%n.zdr", 1)), "ЗОРВЕН Viewer 5.11 - [Лист %s%n.zdr]");
}

TEST(ToolSetFormats, BoundedForAnyDouble) {
    EXPECT_EQ(FormatCoordinate(1.005e16), "10050000000000000.00");
    EXPECT_EQ(FormatCoordinate(-1e15), "-1000000000000000.00");
    EXPECT_EQ(FormatCoordinate(1e300).size(), 304u);
    EXPECT_EQ(FormatScale(50.7), "51");
}

TEST(ToolSetPages, ParsedWithARangeAndClamped) {
    struct Case {
        const char* text;
        bool ok;
        long page;
    };
    const Case cases[] = {
        {"3", true, 3},    {"0", true, 0},   {"-5", true, -5}, {"99999999999999999999", false, 0},
        {"abc", false, 0}, {"3x", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        long page = 0;
        EXPECT_EQ(ParsePageNumber(c.text, page), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(page, c.page) << c.text;
        }
    }
    EXPECT_EQ(ClampPage(0, 4), 0);
    EXPECT_EQ(ClampPage(-5, 4), 0);
    EXPECT_EQ(ClampPage(3, 4), 2);
    EXPECT_EQ(ClampPage(LONG_MAX, 4), 3);
    EXPECT_EQ(ClampPage(1, 0), -1);
}

TEST(ToolSetButtons, FollowTheProcessKinds) {
    ViewerToolSet set;
    plat::TButtonGadget pan(0u, 6010), zoom(0u, 6018), rotate(0u, 6040), autoRotate(0u, 6070), panorama(0u, 6042);
    set.panButton = &pan, set.zoomFrameButton = &zoom, set.rotateButton = &rotate;
    set.rotateAutoButton = &autoRotate, set.panoramaButton = &panorama;
    const std::pair<unsigned, plat::TButtonGadget*> cases[] = {
        {1536, &zoom}, {1538, &pan}, {1539, &pan}, {1540, &rotate}, {1541, &autoRotate}, {1542, &panorama}};
    for (auto [kind, button] : cases) {
        set.SetProcessButton(kind, 1);
        EXPECT_EQ(button->GetButtonState(), 1) << kind;
        set.SetProcessButton(kind, 0);
        EXPECT_EQ(button->GetButtonState(), 0) << kind;
    }
    set.SetProcessButton(1537, 1);
    for (auto [kind, button] : cases) EXPECT_EQ(button->GetButtonState(), 0);
    // An empty record does nothing.
    ViewerToolSet empty;
    double scale = 0;
    long page = 0;
    empty.ShowCursorPosition(1, 2, false);
    EXPECT_FALSE(empty.ReadScale(scale));
    EXPECT_FALSE(empty.ReadPage(page));
}

TEST_F(FrameTest, FirstDocumentCallsTheModuleInOrderAndFitsTheClient) {
    const std::pair<SysDocumentType, int> cases[] = {{sdtSheet, -3}, {sdtFragment, -3},
                                                     {sdtText, 0},   {sdtSpecification, 0},
                                                     {sdtPart, -3},  {sdtAssembly, -3}};
    for (auto [type, margin] : cases) {
        TearDown();
        SetUp();
        Show(type);
        plat::TRect c = view->GetClientRect();
        plat::TRect r(c.left - margin, c.top - margin, c.right + margin, c.bottom + margin);
        std::vector<std::string> expected = {"CREATEVIEW2D", "Init", "ApplyOptions"};
        if (type == sdtPart || type == sdtAssembly) {
            expected.push_back("CREATEVIEW3D");
            expected.push_back("Create3D");
        }
        expected.push_back("SetDocument -1 0");
        expected.push_back("SetWindowRect " + Rect(r));
        EXPECT_EQ(calls, expected) << type;
        EXPECT_EQ(frame->GetWindowTextLength() > 0, true);
    }
}

TEST_F(FrameTest, ReplacingByFewerPagesShowsTheLastPage) {
    Show(sdtSheet, 5);
    view->SendMessage(WM_VIEW_PAGE, 5, 0); // the fifth page
    EXPECT_EQ(view->CurrentPage(), 4);
    calls.clear();
    Show(sdtSheet, 3, true);
    EXPECT_EQ(view->CurrentPage(), 2);
    EXPECT_EQ(calls, std::vector<std::string>{"SetDocument 2 1"});
    // Typed pages outside the document stay inside it.
    for (auto [typed, page] : {std::pair{0, 0}, {99, 2}, {2, 1}}) {
        view->SendMessage(WM_VIEW_PAGE, typed, 0);
        EXPECT_EQ(view->CurrentPage(), page) << typed;
    }
    // Replacing a paged document without a current page asks for one.
    Show(sdtSheet, 1, true);
    EXPECT_EQ(view->CurrentPage(), -1);
    view->choosePage = [](int count, long& page) {
        EXPECT_EQ(count, 4);
        EXPECT_EQ(page, 1);
        page = -7;
        return true;
    };
    Show(sdtSheet, 4, true);
    EXPECT_EQ(view->CurrentPage(), 0);
}

TEST_F(FrameTest, CommandEnablingFollowsTheDocumentAndTheFrame) {
    bool checked = false;
    struct Case {
        unsigned id;
        bool withoutDocument;
        bool sheet;
        bool text;
    };
    const Case cases[] = {
        {6002, false, true, true},   {6020, false, true, true},   {6026, false, true, false},
        {6028, false, true, false},  {6025, false, true, false},  {6068, false, false, true},
        {6040, false, false, false}, {6034, true, true, true},    {6038, true, true, true},
        {20018, true, true, true},   {6053, false, false, false}, {6000, false, false, false},
        // The return to a container: none when not embedded.
        {24310, false, false, false},
    };
    for (const Case& c : cases) EXPECT_EQ(frame->CommandEnabled(c.id, checked), c.withoutDocument) << c.id;
    Show(sdtSheet);
    for (const Case& c : cases) EXPECT_EQ(frame->CommandEnabled(c.id, checked), c.sheet) << c.id;
    Show(sdtText, 3);
    for (const Case& c : cases) EXPECT_EQ(frame->CommandEnabled(c.id, checked), c.text) << c.id;
    EXPECT_TRUE(frame->CommandEnabled(6068, checked));

    // A process checks its button's command.
    Command(6010);
    EXPECT_TRUE(frame->CommandEnabled(6010, checked));
    EXPECT_TRUE(checked);
    Command(6042);
    frame->CommandEnabled(6010, checked);
    EXPECT_FALSE(checked);
    frame->CommandEnabled(6042, checked);
    EXPECT_TRUE(checked);

    frame->EnableWindow(false);
    for (unsigned id : {6002u, 6034u, 6038u, 20006u}) EXPECT_FALSE(frame->CommandEnabled(id, checked)) << id;
    frame->EnableWindow(true);
}

TEST_F(FrameTest, EditingNeedsTheEditorKeyAndTheProvidersLeave) {
    Show(sdtSheet);
    bool checked = false;
    plat::RegKey::Delete(plat::RegRoot::ClassesRoot, kEditorClassKey);
    EXPECT_FALSE(frame->CommandEnabled(6000, checked));
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::ClassesRoot, kEditorClassKey, key), plat::RegOk);
    EXPECT_TRUE(frame->CommandEnabled(6000, checked));
    EXPECT_EQ(frame->SendMessage(WM_PROVIDER_ACCESS, 1, 0), 1);
    EXPECT_FALSE(frame->CommandEnabled(6000, checked));
    frame->SendMessage(WM_PROVIDER_ACCESS, 2, 0);
    EXPECT_TRUE(frame->CommandEnabled(6000, checked));
    plat::RegKey::Delete(plat::RegRoot::ClassesRoot, kEditorClassKey);
}

TEST_F(FrameTest, ScaleRecordsAndZoomSteps) {
    Show(sdtSheet);
    auto send = [&](unsigned message, void* record) {
        calls.clear();
        view->SendMessage(message, 0, reinterpret_cast<plat::LPARAM>(record));
        return calls;
    };
    EXPECT_EQ(send(WM_VIEW_SCALE, new ViewScaleRecord{2.0, 10, 20, 0, 1}),
              std::vector<std::string>{"ZoomBy 2 10,20"});
    // A zoom frame's record (both flags) brings the frame's centre to the
    // window's centre, wherever the frame was, on the page or beside it.
    // (The first zoom brings the bars, which take from the window.)
    for (plat::TPoint at : {plat::TPoint(10, 20), plat::TPoint(-500, 9000)}) {
        const plat::TRect client = view->GetClientRect();
        EXPECT_EQ(send(WM_VIEW_SCALE, new ViewScaleRecord{2.0, at.x, at.y, 1, 1}),
                  (std::vector<std::string>{
                      "ZoomBy 2 " + std::to_string(at.x) + "," + std::to_string(at.y),
                      "Scrolled " + std::to_string(int((client.left + client.right) / 2.0 - at.x)) + " " +
                          std::to_string(int((client.top + client.bottom) / 2.0 - at.y))}));
    }
    EXPECT_EQ(send(WM_VIEW_SCALE, new ViewScaleRecord{50.0, 10, 20, 0, 0}),
              std::vector<std::string>{"SetScale 50 10,20"});
    for (double bad : {0.0, -3.0, double(NAN), double(INFINITY)})
        EXPECT_TRUE(send(WM_VIEW_SCALE, new ViewScaleRecord{bad, 1, 1, 0, 0}).empty()) << bad;
    EXPECT_TRUE(send(WM_VIEW_SCALE, nullptr).empty());
    EXPECT_TRUE(send(WM_VIEW_SHIFT, nullptr).empty());
    EXPECT_TRUE(send(WM_VIEW_ZOOM_STEP, nullptr).empty());
    EXPECT_TRUE(send(WM_VIEW_ZOOM_STEP, new ZoomStepRecord{3, 0, 0}).empty());
    EXPECT_EQ(send(WM_VIEW_ZOOM_STEP, new ZoomStepRecord{0, 5, 0}),
              std::vector<std::string>{"ZoomBy 0.95 -"});
    EXPECT_EQ(send(WM_VIEW_ZOOM_STEP, new ZoomStepRecord{0, 250, 0}),
              std::vector<std::string>{"ZoomBy 0.1 -"});
    EXPECT_EQ(send(WM_VIEW_SHIFT, new ShiftInfo(4, -2, nullptr)), std::vector<std::string>{"Scrolled 4 -2"});
}

TEST_F(FrameTest, APartsCommandsGoToThe3DObject) {
    Show(sdtPart);
    for (unsigned id : {6010u, 6040u, 6002u, 6020u, 6066u, 20033u}) {
        calls.clear();
        Command(id);
        EXPECT_EQ(calls, std::vector<std::string>{"HandleMessage 273 " + std::to_string(id) + " 0"}) << id;
    }
    EXPECT_EQ(view->Process(), nullptr);
    // The 3D object keeps a scale record.
    calls.clear();
    view->SendMessage(WM_VIEW_SCALE, 0, reinterpret_cast<plat::LPARAM>(new ViewScaleRecord{2.0, 1, 1, 0, 1}));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("HandleMessage 1536 0 ", 0), 0u);
    bool checked = false;
    EXPECT_TRUE(frame->CommandEnabled(6142, checked));
    EXPECT_TRUE(checked);
    // A sheet after it lets the 3D object go.
    calls.clear();
    Show(sdtSheet);
    EXPECT_EQ(view->View3D(), nullptr);
    EXPECT_EQ(calls.front(), "Destroy3D");
}

TEST_F(FrameTest, ZoomCommandsAndTheWheel) {
    Show(sdtSheet);
    calls.clear();
    Command(6020);
    Command(6022);
    EXPECT_EQ(calls, (std::vector<std::string>{"ZoomBy 1.2 -", "ZoomBy 0.8333 -"}));

    struct Case {
        SysDocumentType type;
        int delta;
        unsigned keys;
        std::string call;
    };
    const Case cases[] = {
        {sdtSheet, 120, 0, "ZoomBy 1.2 -"},
        {sdtFragment, -120, 0, "ZoomBy 0.8333 -"},
        {sdtPart, 120, 0, "HandleMessage 273 6020 0"},
        {sdtAssembly, -120, 0, "HandleMessage 273 6022 0"},
        // A line or a page of the scroller over a picture ten windows high.
        {sdtText, 120, 0, "Scrolled 0 108"},
        {sdtText, -120, 0, "Scrolled 0 -108"},
        {sdtSpecification, 120, plat::MK_SHIFT, "Scrolled 0 540"},
        {sdtSpecification, -120, plat::MK_SHIFT, "Scrolled 0 -540"},
        {sdtText, 120, plat::MK_CONTROL, "ZoomBy 1.2 -"},
    };
    for (const Case& c : cases) {
        Show(c.type);
        View2D()->picture = {0, -3000, 700, 3000}; // scrolled half-way, narrower than the window and its bar
        view->UpdatePicture();
        calls.clear();
        frame->SendMessage(plat::WM_MOUSEWHEEL, plat::MAKEWPARAM(c.keys, unsigned(c.delta)), 0);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.type << " " << c.delta;
    }
    // WM_NULL is no wheel.
    calls.clear();
    frame->SendMessage(0, 120, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(FrameTest, ScaleAndPageEntries) {
    StandIn combo(frame), edit(frame);
    combo.Create();
    edit.Create();
    frame->ToolSet().scaleCombo = &combo;
    frame->ToolSet().pageEdit = &edit;
    Show(sdtSheet, 4);
    plat::TRect client = view->GetClientRect();
    calls.clear();
    combo.SetWindowText("100:2");
    frame->SendMessage(WM_SCALE_ENTERED, 0, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"SetScale 50 " + std::to_string(client.Width() / 2) + "," +
                                              std::to_string(client.Height() / 2)});
    EXPECT_EQ(plat::GetFocus(), view->GetHandle());
    // A text that is not a scale as a whole is refused: the view's scale again.
    for (const char* bad : {"0", "-3", "nan", "inf", "1e999", "abc", "50abc", "1:0"}) {
        calls.clear();
        combo.shownScale = 0;
        combo.SetWindowText(bad);
        frame->SendMessage(WM_SCALE_ENTERED, 0, 0);
        EXPECT_TRUE(calls.empty()) << bad;
        EXPECT_EQ(combo.shownScale, 2.5) << bad; // the view's scale again
    }
    calls.clear();
    edit.SetWindowText("3");
    frame->SendMessage(WM_PAGE_ENTERED, 0, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"SetPage 2"});
    for (const char* bad : {"0", "-5", "99999999999999999999"}) {
        edit.SetWindowText(bad);
        frame->SendMessage(WM_PAGE_ENTERED, 0, 0);
        EXPECT_GE(view->CurrentPage(), 0) << bad;
        EXPECT_LE(view->CurrentPage(), 3) << bad;
    }
    frame->ToolSet().Reset();
}

TEST_F(FrameTest, ProcessesAndTheirButtons) {
    plat::TButtonGadget zoom(0u, 6018), pan(0u, 6010);
    plat::TTextGadget x, y;
    view->ToolSet().zoomFrameButton = &zoom;
    view->ToolSet().panButton = &pan;
    view->ToolSet().cursorX = &x;
    view->ToolSet().cursorY = &y;
    Show(sdtSheet);
    view->SendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(10, 10));
    ASSERT_NE(view->Process(), nullptr);
    EXPECT_EQ(view->Process()->Command(), kCmdZoomFrame);
    view->SendMessage(plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(12, 12));
    EXPECT_EQ(view->Process(), nullptr);
    EXPECT_EQ(zoom.GetButtonState(), 0);

    Command(6018);
    EXPECT_EQ(view->Process()->Command(), kCmdZoomFrame);
    EXPECT_EQ(zoom.GetButtonState(), 1);
    Command(6018);
    EXPECT_EQ(view->Process(), nullptr);
    EXPECT_EQ(zoom.GetButtonState(), 0);
    Command(6010);
    EXPECT_EQ(view->Process()->Command(), kCmdShift);
    EXPECT_EQ(pan.GetButtonState(), 1);
    Command(6018);
    EXPECT_EQ(view->Process()->Command(), kCmdZoomFrame);
    EXPECT_EQ(pan.GetButtonState(), 0);
    Command(20033);
    EXPECT_EQ(view->Process(), nullptr);

    view->SendMessage(plat::WM_MOUSEMOVE, 0, plat::MAKELPARAM(1, 1));
    EXPECT_STREQ(x.GetText(), "10000000000000000.00");
    EXPECT_STREQ(y.GetText(), "-1000000000000000.00");
    view->ToolSet().Reset();
}

TEST_F(FrameTest, PrintCallsTheModuleOnceAndOnlyWithADocument) {
    frame->SendMessage(plat::WM_COMMAND, 6002, 0);
    EXPECT_TRUE(calls.empty());
    Show(sdtSheet);
    calls.clear();
    frame->SendMessage(plat::WM_COMMAND, 6002, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"Print with dialog"});
    EXPECT_TRUE(printedSomething);
    auto* status = dynamic_cast<plat::TStatusBar*>(frame->ToolSet().status);
    ASSERT_TRUE(status);
    ASSERT_TRUE(status->GetMessageGadget());
    EXPECT_STREQ(status->GetMessageGadget()->GetText(), "printed to a.pdf");
    // The same document read again was printed there; another was not.
    Show(sdtSheet, 1, true);
    EXPECT_STREQ(status->GetMessageGadget()->GetText(), "printed to a.pdf");
    Show(sdtSheet);
    EXPECT_STREQ(status->GetMessageGadget()->GetText(), "");
    // DDE prints at once, and so does a print run.
    calls.clear();
    printWithoutDialog = true;
    frame->SendMessage(plat::WM_COMMAND, 6002, 0);
    printWithoutDialog = false;
    printAndClose = true;
    frame->SendMessage(plat::WM_COMMAND, 6002, 0);
    printAndClose = false;
    EXPECT_EQ(calls, (std::vector<std::string>{"Print", "Print"}));
    calls.clear();
    Command(6026);
    Command(6028);
    EXPECT_EQ(calls, (std::vector<std::string>{"Rotate 1", "Rotate -1"}));
}

} // namespace

namespace {

TEST_F(FrameTest, ChoosingAPageStartsAfterTheCurrentOneAndStaysInTheDocument) {
    Show(sdtSheet, 5);
    view->SendMessage(WM_VIEW_PAGE, 3, 0);
    long started = 0;
    long answer = 0;
    bool ok = true;
    view->choosePage = [&](int count, long& page) {
        EXPECT_EQ(count, 5);
        started = page;
        page = answer;
        return ok;
    };
    const std::pair<long, int> cases[] = {{2, 1}, {0, 0}, {-5, 0}, {LONG_MAX, 4}};
    for (auto [typed, current] : cases) {
        answer = typed;
        int before = view->CurrentPage();
        Command(6068);
        EXPECT_EQ(started, before + 1) << typed;
        EXPECT_EQ(view->CurrentPage(), current) << typed;
    }
    ok = false;
    answer = 3;
    Command(6068);
    EXPECT_EQ(view->CurrentPage(), 4);
}

// The view's ground is the work-window colour, read again after a change of
// the settings.
TEST_F(FrameTest, TheViewsGroundIsTheWorkWindowColour) {
    std::unique_ptr<BaseOpt> own;
    if (!BaseOpt::opt) own = std::make_unique<BaseOpt>();
    const ColorOverride kept = BaseOpt::opt->workFieldPreview;
    auto ground = [&] {
        view->Invalidate(true);
        plat::UpdateWindow(view->GetHandle());
        return plat::GetWindowPixel(view->GetHandle(), 5, 5) & 0xFFFFFF;
    };
    EXPECT_EQ(ground(), GetWorkWindowColor() & 0xFFFFFF);
    BaseOpt::opt->workFieldPreview = {true, plat::RGB(10, 200, 30)};
    Show(sdtSheet); // a 2D object to tell
    frame->SendMessage(WM_VIEW_PAGE, 0, 0); // the settings changed
    EXPECT_EQ(ground(), plat::RGB(10, 200, 30));
    BaseOpt::opt->workFieldPreview = kept;
}

// The window's new size reaches the 2D object, but not while the window is
// minimised nor when it stays; a 3D object gets its rectangle.
TEST_F(FrameTest, ResizingPassesTheNewSizeOnce) {
    Show(sdtSheet);
    sizes.clear();
    view->SetWindowPos(nullptr, 0, 0, 300, 200, plat::SWP_NOZORDER | plat::SWP_NOMOVE);
    view->SendMessage(plat::WM_SIZE, 0, plat::MAKELPARAM(300, 200));
    view->SendMessage(plat::WM_SIZE, plat::SIZE_MINIMIZED, plat::MAKELPARAM(0, 0));
    EXPECT_EQ(sizes, std::vector<std::string>{"Resized 300,200"});
    Show(sdtPart);
    sizes.clear();
    view->SetWindowPos(nullptr, 0, 0, 320, 240, plat::SWP_NOZORDER | plat::SWP_NOMOVE);
    EXPECT_EQ(sizes, (std::vector<std::string>{"Resized 320,240", "SetViewRect 0,0,320,240"}));
}

// Show all measures the window with its smart scroll bars hidden.
TEST_F(FrameTest, ShowAllHidesTheSmartBarsWhileItMeasures) {
    Show(sdtSheet);
    View2D()->picture = plat::TRect(0, 0, 3000, 3000);
    view->UpdatePicture();
    ASSERT_TRUE(plat::IsScrollBarShown(view->GetHandle(), plat::SB_VERT));
    calls.clear();
    Command(6024);
    EXPECT_EQ(calls, std::vector<std::string>{"SetWindowRect 3,3,797,597"});
    // The module answered that nothing changed: the bars stay hidden.
    EXPECT_FALSE(plat::IsScrollBarShown(view->GetHandle(), plat::SB_VERT));
    EXPECT_FALSE(plat::IsScrollBarShown(view->GetHandle(), plat::SB_HORZ));
}

// A document opened while the one before is zoomed in (its smart bars shown)
// fits the whole window: the old bars take no room from it.
TEST_F(FrameTest, ADocumentOpenedOverAZoomedOneFitsTheWholeWindow) {
    const std::pair<SysDocumentType, const char*> cases[] = {{sdtSheet, "SetWindowRect 3,3,797,597"},
                                                             {sdtText, "SetWindowRect 0,0,800,600"}};
    for (auto [type, fitted] : cases) {
        Show(sdtSheet);
        View2D()->picture = plat::TRect(0, 0, 3000, 3000);
        view->UpdatePicture();
        ASSERT_TRUE(plat::IsScrollBarShown(view->GetHandle(), plat::SB_VERT));
        ASSERT_TRUE(plat::IsScrollBarShown(view->GetHandle(), plat::SB_HORZ));
        View2D()->picture = plat::TRect();
        calls.clear();
        Show(type);
        // (A text's picture may then be scrolled back to the window's edge.)
        ASSERT_GE(calls.size(), 2u) << type;
        EXPECT_EQ(calls[0], "SetDocument -1 0") << type;
        EXPECT_EQ(calls[1], fitted) << type;
    }
}

// A part's 3D object takes the bars' commands in its own window and, when
// it asks, the picture's rectangle once the document is shown.
TEST_F(FrameTest, APartsWindowIsTheBarsTargetAndGetsThePictureRectangle) {
    plat::TWindow model(view);
    model.Attr.Style = plat::WS_CHILD;
    model.Create();
    stub3DWindow = &model;
    stub3DWantsPicture = true;
    Show(sdtPart);
    EXPECT_EQ(view->ToolSet().target, &model);
    EXPECT_EQ(sizes.back(), "SetViewRect 0,0,800,100");
    Show(sdtSheet);
    EXPECT_EQ(view->ToolSet().target, view);
    stub3DWindow = nullptr;
    stub3DWantsPicture = false;
}

// The document's extent, the page dialog's title with its fallbacks, and a
// maximised frame restored before it takes the picture's size.
TEST_F(FrameTest, ExtentTitleAndFittingAMaximisedFrame) {
    double box[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(view->GetDocumentExtent(box));
    Show(sdtSheet, 3);
    ASSERT_TRUE(view->GetDocumentExtent(box));
    EXPECT_EQ(box[2], 10);
    // No file name: the frame's caption.
    char caption[256] = {};
    plat::GetWindowText(frame->GetHandle(), caption, int(sizeof caption));
    EXPECT_EQ(view->PageDialogTitle(), caption);
    view->Document()->ChangeFileName("/d/a.zdr");
    EXPECT_EQ(view->PageDialogTitle(), "/d/a.zdr");
    // A window text, in the code page: each letter once, '?' for what the
    // page lacks.
    view->Document()->ChangeFileName("/d/Документы/図面.zdr");
    EXPECT_EQ(view->PageDialogTitle(), plat::Utf8ToCodePage("/d/Документы/??.zdr"));

    View2D()->fit = plat::TRect(0, 0, 300, 200);
    plat::ShowWindow(frame->GetHandle(), plat::SW_MAXIMIZE);
    ASSERT_TRUE(plat::IsZoomed(frame->GetHandle()));
    Command(6016);
    EXPECT_FALSE(plat::IsZoomed(frame->GetHandle()));
    EXPECT_EQ(view->GetClientRect().Width(), 306); // the picture and its margins
}

// A text shows its pages one below another in a window: a page typed or
// chosen is brought into view, and no page becomes the current one.
TEST_F(FrameTest, AColumnOfPagesGoesToThePageAndKeepsNoCurrentPage) {
    Show(sdtText, 5);
    calls.clear();
    view->SendMessage(WM_VIEW_PAGE, 3, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"SetPage 2"});
    EXPECT_EQ(view->CurrentPage(), -1);
    view->choosePage = [](int count, long& page) {
        EXPECT_EQ(count, 5);
        EXPECT_EQ(page, 1); // no current page: the dialog starts at 1
        page = 5;
        return true;
    };
    calls.clear();
    Command(6068);
    EXPECT_EQ(calls, std::vector<std::string>{"SetPage 4"});
    EXPECT_EQ(view->CurrentPage(), -1);
}

} // namespace

namespace {

// The maximised flag of the settings shows the frame maximised; at the end the
// frame says whether it was, and a maximised frame keeps its place from
// before.
TEST(FrameSettings, TheFrameComesBackMaximisedAndKeepsItsPlace) {
    RegValue settings;
    regValue = &settings;
    settings.flags = RegValue::kBarVisible | RegValue::kMaximised;
    settings.frameX = 10, settings.frameY = 20, settings.frameW = 500, settings.frameH = 400;
    auto* frame = new MyFrame(true);
    settings.doNotSave = 1;
    frame->Create();
    EXPECT_EQ(frame->ShowMode(), plat::SW_SHOWMAXIMIZED);
    frame->Show(frame->ShowMode());
    EXPECT_TRUE(plat::IsZoomed(frame->GetHandle()));
    EXPECT_EQ(frame->GetWindowRect().Width(), plat::GetSystemMetrics(plat::SM_CXSCREEN));
    frame->Destroy();
    delete frame;
    EXPECT_TRUE(settings.flags & RegValue::kMaximised);
    EXPECT_EQ(settings.frameW, 500);

    // Restored before it closes: not maximised, at its place.
    frame = new MyFrame(true);
    settings.doNotSave = 1;
    frame->Create();
    frame->Show(frame->ShowMode());
    plat::ShowWindow(frame->GetHandle(), plat::SW_RESTORE);
    EXPECT_FALSE(plat::IsZoomed(frame->GetHandle()));
    EXPECT_EQ(frame->GetWindowRect().Width(), 500);
    frame->Destroy();
    delete frame;
    EXPECT_FALSE(settings.flags & RegValue::kMaximised);
    EXPECT_EQ(settings.frameX, 10);
    EXPECT_EQ(settings.frameW, 500);
    frame = new MyFrame(true);
    settings.doNotSave = 1;
    EXPECT_EQ(frame->ShowMode(), plat::SW_SHOW);
    delete frame;

    // While another viewer shows at the saved place, a new one takes the
    // saved size and leaves its place to the desktop.
    frame = new MyFrame(true, false);
    settings.doNotSave = 1;
    frame->Create();
    EXPECT_TRUE(plat::WindowPlacedByDefault(frame->GetHandle()));
    EXPECT_EQ(frame->GetWindowRect().Width(), 500);
    EXPECT_EQ(frame->GetWindowRect().Height(), 400);
    frame->Destroy();
    delete frame;
    regValue = nullptr;
}

struct HelpCall {
    std::string file;
    plat::UINT command;
    uintptr_t data;
    friend bool operator==(const HelpCall&, const HelpCall&) = default;
};

TEST_F(FrameTest, HelpOnMenusAndTheTopmostMark) {
    std::string saved = helpFileName;
    std::string file = ::testing::TempDir() + "z5view_frame_test.hlp";
    std::fclose(std::fopen(file.c_str(), "w"));
    helpFileName = file;
    std::vector<HelpCall> help;
    plat::HelpHook previous =
        plat::SetHelpHook([&](plat::HWND, const std::string& f, plat::UINT c, uintptr_t d) {
            help.push_back({f, c, d});
            return true;
        });

    plat::HMENU view = plat::GetSubMenu(frame->Menu(), 1);
    ASSERT_NE(view, nullptr);
    plat::HMENU zoom = plat::GetSubMenu(view, 0);
    char text[64] = {};
    plat::GetMenuString(view, 0, text, int(sizeof text), plat::MF_BYPOSITION);
    EXPECT_EQ(plat::CodePageToUtf8(text), "&Масштабирование");
    auto f1 = [&](plat::HMENU popup, int id) {
        plat::HELPINFO info;
        info.iContextType = plat::HELPINFO_MENUITEM;
        info.iCtrlId = id;
        info.hItemHandle = reinterpret_cast<plat::HWND>(popup);
        frame->SendMessage(plat::WM_HELP, 0, reinterpret_cast<plat::LPARAM>(&info));
    };
    f1(zoom, 0);    // the popup "Масштабирование" itself
    f1(view, 0);    // a popup's place of a popup: no command to name it
    f1(zoom, 6020); // an item of it
    f1(plat::GetSubMenu(view, 2), 0);
    f1(frame->Menu(), 0); // the menu bar: no help
    frame->SendMessage(WM_VIEW_HELP, 4711, 1);
    frame->SendMessage(plat::WM_COMMAND, kCmdHelpContents, 0);
    EXPECT_EQ(help, (std::vector<HelpCall>{{file, plat::HELP_CONTEXT, 6017},
                                           {file, plat::HELP_CONTEXT, 6020},
                                           {file, plat::HELP_CONTEXT, 6025},
                                           {file, plat::HELP_CONTEXT, 4711},
                                           {file, plat::HELP_FINDER, 0}}));
    frame->SendMessage(plat::WM_COMMAND, kCmdTopmost, 0);
    EXPECT_TRUE(frame->ToolSet().topmost);
    EXPECT_EQ(plat::GetMenuState(view, kCmdTopmost, plat::MF_BYCOMMAND) & plat::MF_CHECKED, plat::MF_CHECKED);
    frame->SendMessage(plat::WM_COMMAND, kCmdTopmost, 0);
    EXPECT_EQ(plat::GetMenuState(view, kCmdTopmost, plat::MF_BYCOMMAND) & plat::MF_CHECKED, 0u);
    frame->Destroy(); // help is closed with the frame
    EXPECT_EQ(help.back(), (HelpCall{file, plat::HELP_QUIT, 0}));

    plat::SetHelpHook(previous);
    helpFileName = saved;
    std::remove(file.c_str());
}

} // namespace

namespace {

TEST_F(FrameTest, ShiftedZoomKeysZoomAboutTheCursorInsideTheWindow) {
    Show(sdtSheet);
    plat::POINT inside{20, 30};
    plat::ClientToScreen(view->GetHandle(), &inside);
    struct Case {
        bool shift;
        plat::POINT cursor;
        std::string call;
    };
    const Case cases[] = {
        {true, inside, "ZoomBy 1.2 20,30"},
        {false, inside, "ZoomBy 1.2 -"},
        {true, {-500, -500}, "ZoomBy 1.2 -"},
    };
    for (const Case& c : cases) {
        plat::SetCursorPos(c.cursor.x, c.cursor.y);
        if (c.shift) plat::SyncKeyState(plat::VK_SHIFT, true);
        calls.clear();
        Command(6020);
        if (c.shift) plat::SyncKeyState(plat::VK_SHIFT, false);
        EXPECT_EQ(calls, std::vector<std::string>{c.call}) << c.shift << " " << c.cursor.x;
    }
    // Shift released just before numeric plus still counts.
    plat::SetCursorPos(inside.x, inside.y);
    plat::PostMessage(view->GetHandle(), plat::WM_KEYDOWN, plat::VK_ADD, 0);
    view->SendMessage(plat::WM_KEYUP, plat::VK_SHIFT, 0);
    calls.clear();
    Command(6020);
    EXPECT_EQ(calls, std::vector<std::string>{"ZoomBy 1.2 20,30"});
    calls.clear();
    Command(6020);
    EXPECT_EQ(calls, std::vector<std::string>{"ZoomBy 1.2 -"});
}

// A column of text pages zoomed by Shift with numeric plus or minus about
// the cursor: the sheet point under the cursor stays there along an axis
// the picture covers after the zoom; along an axis where it is smaller than
// the window it is aligned there (centred across, docked to the top).
TEST_F(FrameTest, ShiftedZoomKeysKeepTheSheetPointUnderTheCursor) {
    struct Case {
        const char* what;
        plat::TRect picture; // before, aligned by the view
        plat::POINT cursor;
        unsigned command;
        bool wideAfter, tallAfter;
    };
    const Case cases[] = {
        {"narrow page stays narrow", {0, 0, 400, 1800}, {300, 200}, 6020, false, true},
        {"narrow page grows wider", {0, 0, 700, 1800}, {100, 300}, 6020, true, true},
        {"wide page out near its edges", {0, 0, 1600, 1800}, {400, 300}, 6022, true, true},
        {"wide page shrinks narrower", {0, 0, 880, 1800}, {100, 100}, 6022, false, true},
        {"a short column out", {0, 0, 1600, 620}, {700, 100}, 6022, true, false},
    };
    Show(sdtText, 3);
    View2D()->zooms = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View2D()->picture = c.picture;
        view->UpdatePicture();
        const plat::TRect before = View2D()->picture;
        const double u = double(c.cursor.x - before.left) / before.Width();
        const double v = double(c.cursor.y - before.top) / before.Height();
        plat::POINT screen = c.cursor;
        plat::ClientToScreen(view->GetHandle(), &screen);
        plat::SetCursorPos(screen.x, screen.y);
        plat::SyncKeyState(plat::VK_SHIFT, true);
        Command(c.command);
        plat::SyncKeyState(plat::VK_SHIFT, false);
        const plat::TRect after = View2D()->picture, client = view->GetClientRect();
        ASSERT_EQ(after.Width() >= client.Width(), c.wideAfter);
        ASSERT_EQ(after.Height() >= client.Height(), c.tallAfter);
        if (c.wideAfter)
            EXPECT_NEAR(after.left + u * after.Width(), c.cursor.x, 1.0);
        else
            EXPECT_NEAR((after.left + after.right) / 2.0, (client.left + client.right) / 2.0, 1.0);
        if (c.tallAfter)
            EXPECT_NEAR(after.top + v * after.Height(), c.cursor.y, 1.0);
        else
            EXPECT_NEAR(after.top, client.top, 1.0);
    }
}

// A zoom frame shows what it framed: the sheet point at the frame's middle
// comes to the window's middle, in a column of text pages as in a drawing.
TEST_F(FrameTest, AZoomFramesMiddleComesToTheWindowsMiddle) {
    for (SysDocumentType type : {sdtSheet, sdtText}) {
        SCOPED_TRACE(int(type));
        Show(type, type == sdtText ? 3 : 1);
        View2D()->zooms = true;
        View2D()->picture = plat::TRect(0, 0, 400, 1800);
        view->UpdatePicture();
        const plat::TRect before = View2D()->picture;
        const plat::POINT middle{before.left + 250, before.top + 300};
        const double u = double(middle.x - before.left) / before.Width();
        const double v = double(middle.y - before.top) / before.Height();
        view->SendMessage(WM_VIEW_SCALE, 0,
                          reinterpret_cast<plat::LPARAM>(new ViewScaleRecord{3.0, middle.x, middle.y, 1, 1}));
        const plat::TRect after = View2D()->picture, client = view->GetClientRect();
        ASSERT_GT(after.Width(), client.Width());
        // The stand-in module keeps its picture when a scroll bar comes and
        // takes its height from the window: half a bar is the slack.
        const double slack = plat::GetSystemMetrics(plat::SM_CYHSCROLL) / 2.0 + 1;
        EXPECT_NEAR(after.left + u * after.Width(), (client.left + client.right) / 2.0, slack);
        EXPECT_NEAR(after.top + v * after.Height(), (client.top + client.bottom) / 2.0, slack);
    }
}

} // namespace

namespace {

// Presses a key at the view with the modifiers held.
void Key(MyZorvenView* view, int key, std::initializer_list<int> held = {}) {
    for (int k : held) plat::SyncKeyState(k, true);
    view->SendMessage(plat::WM_KEYDOWN, plat::WPARAM(key), 0);
    for (int k : held) plat::SyncKeyState(k, false);
    plat::PumpWaitingMessages();
}

TEST_F(FrameTest, KeysScrollThroughTheScrollerByTheDocumentType) {
    struct Case {
        SysDocumentType type;
        int key;
        bool ctrl;
        std::vector<std::string> calls;
    };
    // A picture ten windows high, scrolled half-way: a line is 108 pixels,
    // a page 540; the picture is as wide as the window, so nothing moves
    // sideways.
    const Case cases[] = {
        {sdtText, plat::VK_DOWN, false, {"Scrolled 0 -108"}},
        {sdtText, plat::VK_UP, false, {"Scrolled 0 108"}},
        {sdtSpecification, plat::VK_NEXT, false, {"Scrolled 0 -540"}},
        {sdtText, plat::VK_PRIOR, false, {"Scrolled 0 540"}},
        {sdtText, plat::VK_HOME, true, {"Scrolled 0 3000"}},
        {sdtText, plat::VK_END, true, {"Scrolled 0 -2400"}},
        {sdtText, plat::VK_LEFT, false, {}},
        {sdtSheet, plat::VK_DOWN, false, {"Scrolled 0 -108"}},
        {sdtFragment, plat::VK_UP, false, {"Scrolled 0 108"}},
        {sdtSheet, plat::VK_NEXT, false, {}}, // paging is for texts only
        {sdtPart, plat::VK_NEXT, false, {"KeyDown3D 34"}},
    };
    for (const Case& c : cases) {
        Show(c.type);
        View2D()->picture = {0, -3000, 700, 3000}; // narrower than the window and its bar
        view->UpdatePicture();
        calls.clear();
        Key(view, c.key,
            c.ctrl ? std::initializer_list<int>{plat::VK_CONTROL} : std::initializer_list<int>{});
        EXPECT_EQ(calls, c.calls) << c.type << " " << c.key;
    }
}

TEST_F(FrameTest, CtrlPagingGoesFromPageToPageAndStopsAtTheEnds) {
    StandIn edit(frame);
    edit.Create();
    view->ToolSet().pageEdit = &edit;
    Show(sdtText, 3);
    // Three pages of a window's height with gaps of 20 pixels.
    View2D()->pages = {{0, 0, 800, 600}, {0, 620, 800, 1220}, {0, 1240, 800, 1840}};
    View2D()->picture = {0, 0, 800, 1840};
    view->UpdatePicture();
    struct Step {
        int key;
        int page; // the first visible page after it
    };
    const Step steps[] = {
        {plat::VK_PRIOR, 0}, {plat::VK_NEXT, 1}, {plat::VK_NEXT, 2}, {plat::VK_NEXT, 2}, {plat::VK_PRIOR, 1}};
    for (const Step& s : steps) {
        Key(view, s.key, {plat::VK_CONTROL});
        EXPECT_EQ(view->ShownPage(), s.page) << s.key;
        EXPECT_EQ(edit.shownPage, s.page + 1) << s.key; // the module's first number is 1
    }
    // Showing all keeps a text on its page.
    Command(6024);
    EXPECT_EQ(view->ShownPage(), 1);
    view->ToolSet().Reset();
}

// Pages lower than the window: Ctrl+End shows the last page whole under the
// lower edge of the one before it, and the field names the last; Ctrl+Home
// the first, over the upper part of the second.
TEST_F(FrameTest, ThePageShownIsTheOneThatCoversTheMostOfTheWindow) {
    StandIn edit(frame);
    edit.Create();
    view->ToolSet().pageEdit = &edit;
    Show(sdtText, 3);
    const int height = view->GetClientRect().Height();
    const int page = height * 5 / 6, gap = 20;
    View2D()->pages = {{0, 0, 800, page},
                       {0, page + gap, 800, 2 * page + gap},
                       {0, 2 * (page + gap), 800, 3 * page + 2 * gap}};
    View2D()->picture = {0, 0, 800, 3 * page + 2 * gap};
    view->UpdatePicture();
    for (const auto& [key, shown] : {std::pair{plat::VK_END, 2}, std::pair{plat::VK_HOME, 0}}) {
        Key(view, key, {plat::VK_CONTROL});
        EXPECT_EQ(view->ShownPage(), shown) << key;
        EXPECT_EQ(edit.shownPage, shown + 1) << key;
    }
    view->ToolSet().Reset();
}

// The scroll notices the view gets around a drag of its picture.
std::vector<std::string> notices;
plat::WNDPROC viewProc = nullptr;
plat::LRESULT NoticeRecorder(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    if (m == 0x61B || m == 0x61C) notices.push_back(std::to_string(m) + " " + std::to_string(l));
    return plat::CallWindowProc(viewProc, h, m, w, l);
}

TEST_F(FrameTest, MiddleButtonAndCtrlShiftLeftPanThePictureAndDragItWhenLargerThanTheWindow) {
    plat::HWND hwnd = view->GetHandle();
    view->SendMessage(plat::WM_MBUTTONDOWN, plat::MK_MBUTTON, plat::MAKELPARAM(10, 10));
    EXPECT_EQ(view->Process(), nullptr); // no document: nothing
    Show(sdtSheet);
    // A picture that fits the window pans by the process, when the button is let go.
    view->SendMessage(plat::WM_MBUTTONDOWN, plat::MK_MBUTTON, plat::MAKELPARAM(10, 10));
    ASSERT_NE(view->Process(), nullptr);
    EXPECT_EQ(view->Process()->Command(), kCmdShift);
    EXPECT_FALSE(view->Process()->StartedByCommand());
    view->SendMessage(plat::WM_MOUSEMOVE, plat::MK_MBUTTON, plat::MAKELPARAM(30, 40));
    calls.clear();
    view->SendMessage(plat::WM_MBUTTONUP, 0, plat::MAKELPARAM(30, 40));
    EXPECT_EQ(view->Process(), nullptr);
    plat::PumpWaitingMessages(); // the pan's posted shift
    EXPECT_EQ(calls, std::vector<std::string>{"Scrolled 20 30"});
    // A picture larger than the window, scrolled to its middle.
    View2D()->picture = {-1000, -1000, 1800, 1600};
    view->UpdatePicture();
    viewProc = reinterpret_cast<plat::WNDPROC>(plat::SetWindowLongPtr(
        hwnd, plat::GWLP_WNDPROC, reinterpret_cast<intptr_t>(&NoticeRecorder)));
    struct Restore {
        plat::HWND hwnd;
        ~Restore() { plat::SetWindowLongPtr(hwnd, plat::GWLP_WNDPROC, reinterpret_cast<intptr_t>(viewProc)); }
    } restore{hwnd};
    // Each move scrolls the picture by what the mouse went (it follows the
    // mouse), the release of the button that began it ends the drag; the
    // other button's release and a move back to the same point do nothing.
    struct Case {
        plat::UINT down;
        plat::WPARAM keys;
        plat::UINT otherUp, up;
    };
    for (const Case& c : {Case{plat::WM_MBUTTONDOWN, plat::MK_MBUTTON, plat::WM_LBUTTONUP, plat::WM_MBUTTONUP},
                          Case{plat::WM_LBUTTONDOWN, plat::MK_LBUTTON | plat::MK_CONTROL | plat::MK_SHIFT,
                               plat::WM_MBUTTONUP, plat::WM_LBUTTONUP}}) {
        SCOPED_TRACE(c.down);
        calls.clear();
        notices.clear();
        plat::PostMessage(hwnd, plat::WM_MOUSEMOVE, c.keys, plat::MAKELPARAM(20, 20));
        plat::PostMessage(hwnd, plat::WM_MOUSEMOVE, c.keys, plat::MAKELPARAM(20, 20));
        plat::PostMessage(hwnd, c.otherUp, 0, plat::MAKELPARAM(20, 20));
        plat::PostMessage(hwnd, plat::WM_MOUSEMOVE, c.keys, plat::MAKELPARAM(25, 15));
        plat::PostMessage(hwnd, c.up, 0, plat::MAKELPARAM(25, 15));
        plat::SendMessage(hwnd, c.down, c.keys, plat::MAKELPARAM(40, 50));
        EXPECT_EQ(view->Process(), nullptr);
        EXPECT_EQ(plat::GetCapture(), nullptr);
        std::vector<std::string> scrolled;
        for (const std::string& call : calls)
            if (call.rfind("Scrolled", 0) == 0) scrolled.push_back(call);
        // The picture goes where the mouse went (the second step in the
        // scroller's units).
        ASSERT_EQ(scrolled.size(), 2u);
        EXPECT_EQ(scrolled[0], "Scrolled -20 -30");
        int dx = 0, dy = 0;
        ASSERT_EQ(std::sscanf(scrolled[1].c_str(), "Scrolled %d %d", &dx, &dy), 2);
        EXPECT_GT(dx, 0);
        EXPECT_LT(dy, 0);
        // The drag's notices around the scrolls' own.
        ASSERT_EQ(notices.size(), 6u);
        EXPECT_EQ(notices.front(), "1563 0");
        EXPECT_EQ(notices.back().rfind("1564 ", 0), 0u);
    }
    // A pan started by the command is the process's, and outlives the release.
    Command(6010);
    view->SendMessage(plat::WM_MBUTTONDOWN, plat::MK_MBUTTON, plat::MAKELPARAM(10, 10));
    view->SendMessage(plat::WM_MBUTTONUP, 0, plat::MAKELPARAM(10, 10));
    ASSERT_NE(view->Process(), nullptr);
    EXPECT_TRUE(view->Process()->StartedByCommand());
    EXPECT_EQ(view->Process()->Command(), kCmdShift);
}

TEST_F(FrameTest, FittingTheWindowSizesTheFrameAroundThePicture) {
    bool checked = false;
    Show(sdtSheet);
    EXPECT_FALSE(frame->CommandEnabled(6016, checked)); // the module gives no rectangle
    View2D()->fit = {0, 0, 400, 300};
    View2D()->picture = {0, 0, 400, 100}; // laid out anew in the fitted window, as the module does
    EXPECT_TRUE(frame->CommandEnabled(6016, checked));
    calls.clear();
    Command(6016);
    plat::TRect client = view->GetClientRect();
    EXPECT_EQ(client.Width(), 406);
    EXPECT_EQ(client.Height(), 306);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "SetWindowRect 3,3,403,303");
    // A picture larger than the screen: nothing to fit.
    View2D()->fit = {0, 0, 5000, 300};
    EXPECT_FALSE(frame->CommandEnabled(6016, checked));
    calls.clear();
    Command(6016);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(view->GetClientRect().Width(), 406);
}

TEST_F(FrameTest, RereadInformationAndEditingWithoutTheEditor) {
    std::vector<std::string> boxes;
    auto previous = plat::SetMessageBoxHook([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(plat::CodePageToUtf8(r.text));
        return plat::IDOK;
    });
    Command(6014);
    Command(20051);
    Command(6000);
    EXPECT_TRUE(boxes.empty()); // no document: nothing
    Show(sdtSheet);
    calls.clear();
    Command(20051);
    EXPECT_EQ(calls, std::vector<std::string>{"FillInformation"});
    // The shown name is read again: here it names no file.
    Command(6014);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("a.zdr"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("открыть невозможно"), std::string::npos) << boxes[0];
    // The full CAD application cannot be started: its box says so.
    Command(6000);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].rfind("Невозможно запустить ЗОРВЕН-График.\n", 0), 0u) << boxes[1];
    plat::SetMessageBoxHook(previous);
}

TEST_F(FrameTest, CommandKeysReachTheViewThroughTheFrame) {
    StandIn combo(frame);
    combo.Create();
    frame->ToolSet().scaleCombo = &combo;
    view->ToolSet().scaleCombo = &combo;
    Show(sdtSheet);
    auto press = [&](plat::UINT message, plat::WPARAM key, std::initializer_list<int> held) {
        for (int k : held) plat::SyncKeyState(k, true);
        plat::MSG msg;
        msg.hwnd = view->GetHandle();
        msg.message = message;
        msg.wParam = key;
        calls.clear();
        bool translated = frame->TranslateAccelerator(msg);
        for (int k : held) plat::SyncKeyState(k, false);
        plat::PumpWaitingMessages();
        return translated;
    };
    EXPECT_TRUE(press(plat::WM_KEYDOWN, 'W', {plat::VK_CONTROL}));
    EXPECT_EQ(calls, std::vector<std::string>{"ZoomBy 1.2 -"});
    EXPECT_TRUE(press(plat::WM_KEYDOWN, plat::VK_SUBTRACT, {}));
    EXPECT_EQ(calls, std::vector<std::string>{"ZoomBy 0.8333 -"});
    // The main keyboard's "=" and "+" key and its "-", with Ctrl or without.
    const struct {
        plat::WPARAM key;
        bool ctrl;
        const char* zoom;
    } mainKeys[] = {
        {plat::VK_OEM_PLUS, false, "ZoomBy 1.2 -"},
        {plat::VK_OEM_PLUS, true, "ZoomBy 1.2 -"},
        {plat::VK_OEM_MINUS, false, "ZoomBy 0.8333 -"},
        {plat::VK_OEM_MINUS, true, "ZoomBy 0.8333 -"},
    };
    for (const auto& k : mainKeys) {
        EXPECT_TRUE(k.ctrl ? press(plat::WM_KEYDOWN, k.key, {plat::VK_CONTROL}) : press(plat::WM_KEYDOWN, k.key, {}))
            << k.key;
        EXPECT_EQ(calls, std::vector<std::string>{k.zoom}) << k.key;
    }
    EXPECT_TRUE(press(plat::WM_KEYDOWN, 'P', {plat::VK_CONTROL}));
    EXPECT_EQ(calls, std::vector<std::string>{"Print with dialog"});
    EXPECT_TRUE(press(plat::WM_KEYDOWN, 'T', {plat::VK_CONTROL}));
    EXPECT_TRUE(frame->ToolSet().topmost);
    EXPECT_EQ(plat::GetTopWindow(nullptr), frame->GetHandle());
    EXPECT_TRUE(press(plat::WM_SYSCHAR, 236, {})); // Alt+м: the scale
    EXPECT_EQ(plat::GetFocus(), combo.GetHandle());
    EXPECT_FALSE(press(plat::WM_KEYDOWN, 'W', {}));
    EXPECT_TRUE(calls.empty());
    // In an edit field "-" and "=" are typed, Ctrl with them still zooms.
    plat::HWND field = plat::CreateWindowEx(0, "EDIT", "", plat::WS_CHILD | plat::WS_VISIBLE, 0, 0, 50, 20,
                                            frame->GetHandle(), 99, nullptr, nullptr);
    plat::MSG typed{field, plat::WM_KEYDOWN, plat::VK_OEM_MINUS, 0, 0, {}};
    EXPECT_FALSE(frame->TranslateAccelerator(typed));
    plat::SyncKeyState(plat::VK_CONTROL, true);
    EXPECT_TRUE(frame->TranslateAccelerator(typed));
    // The field's editing keys are the field's: Ctrl+A selects its text
    // (the frame's Ctrl+A fits the picture only outside the field).
    for (plat::WPARAM key : {plat::WPARAM('A'), plat::WPARAM('C'), plat::WPARAM('V'), plat::WPARAM('X')}) {
        calls.clear();
        plat::MSG edit{field, plat::WM_KEYDOWN, key, 0, 0, {}};
        EXPECT_FALSE(frame->TranslateAccelerator(edit)) << key;
        EXPECT_TRUE(calls.empty()) << key;
    }
    plat::MSG print{field, plat::WM_KEYDOWN, 'P', 0, 0, {}};
    EXPECT_TRUE(frame->TranslateAccelerator(print)); // the frame's shortcuts otherwise hold
    plat::SyncKeyState(plat::VK_CONTROL, false);
    for (plat::WPARAM key : {plat::WPARAM(plat::VK_ADD), plat::WPARAM(plat::VK_SUBTRACT)}) {
        plat::MSG keypad{field, plat::WM_KEYDOWN, key, 0, 0, {}};
        EXPECT_FALSE(frame->TranslateAccelerator(keypad)) << key;
    }
    // As the program's loop passes them on: Ctrl+A, then "2" replaces the text.
    plat::SetFocus(field);
    plat::SetWindowText(field, "20.459619");
    plat::SyncKeyState(plat::VK_CONTROL, true);
    plat::MSG selectAll{field, plat::WM_KEYDOWN, 'A', 0, 0, {}};
    calls.clear();
    if (!frame->TranslateAccelerator(selectAll)) plat::DispatchMessage(&selectAll);
    plat::SyncKeyState(plat::VK_CONTROL, false);
    plat::SendMessage(field, plat::WM_CHAR, '2', 0);
    EXPECT_EQ(plat::WindowText(field), "2");
    EXPECT_TRUE(calls.empty());
    plat::DestroyWindow(field);
    plat::PumpWaitingMessages();
    // Keys of another window are not the frame's.
    plat::TWindow other(nullptr, "other");
    other.Create();
    plat::MSG msg;
    msg.hwnd = other.GetHandle();
    msg.message = plat::WM_KEYDOWN;
    msg.wParam = plat::VK_ADD;
    EXPECT_FALSE(frame->TranslateAccelerator(msg));
    frame->ToolSet().Reset();
    view->ToolSet().Reset();
}

TEST_F(FrameTest, DisabledWhileAnotherProgramIsInFrontTheFrameCentresItsPopup) {
    frame->SetWindowPos(nullptr, 100, 100, 400, 300, plat::SWP_NOZORDER);
    plat::TWindow stranger(nullptr, "stranger");
    stranger.Attr.Style = plat::WS_POPUP | plat::WS_VISIBLE;
    stranger.Create();
    plat::SetActiveWindow(stranger.GetHandle());
    frame->EnableWindow(false);
    EXPECT_EQ(plat::GetForegroundWindow(), frame->GetHandle());
    EXPECT_FALSE(view->IsWindowEnabled());
    // A box of the frame comes up: the timer centres it on the frame.
    plat::TWindow box(frame, "box");
    box.Attr.Style = plat::WS_POPUP | plat::WS_VISIBLE;
    box.Attr.W = 100, box.Attr.H = 50;
    box.Create();
    plat::SetActiveWindow(box.GetHandle());
    frame->SendMessage(plat::WM_TIMER, 7, 0); // another timer: nothing
    EXPECT_EQ(frame->CentredPopup(), nullptr);
    frame->SendMessage(plat::WM_TIMER, MyFrame::kCentringTimer, 0);
    EXPECT_EQ(frame->CentredPopup(), box.GetHandle());
    EXPECT_EQ(Rect(box.GetWindowRect()), "250,225,350,275");
    frame->SendMessage(plat::WM_TIMER, MyFrame::kCentringTimer, 0);
    EXPECT_EQ(Rect(box.GetWindowRect()), "250,225,350,275");
    frame->EnableWindow(true);
    EXPECT_EQ(frame->CentredPopup(), nullptr);
    EXPECT_TRUE(view->IsWindowEnabled());
    // The frame follows the view too.
    view->EnableWindow(false);
    EXPECT_FALSE(frame->IsWindowEnabled());
    view->EnableWindow(true);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

TEST_F(FrameTest, TheRegisteredWheelGoesToTheFocusAndUpItsParents) {
    Show(sdtSheet);
    frame->SetWheelMessage(plat::RegisterWindowMessage("MSWHEEL_ROLLMSG"));
    view->SetFocus();
    calls.clear();
    plat::SyncKeyState(plat::VK_CONTROL, true);
    frame->SendMessage(plat::RegisterWindowMessage("MSWHEEL_ROLLMSG"), plat::WPARAM(-120), 0);
    plat::SyncKeyState(plat::VK_CONTROL, false);
    plat::PumpWaitingMessages();
    EXPECT_EQ(calls, std::vector<std::string>{"ZoomBy 0.8333 -"}); // once: the view answered
    frame->SetWheelMessage(0);
    calls.clear();
    frame->SendMessage(0, 120, 0);
    EXPECT_TRUE(calls.empty());
}

TEST_F(FrameTest, HintTextsSplitAtTheLineBreak) {
    char text[64];
    EXPECT_EQ(frame->GetHintText(20051, text, int(sizeof text), MyFrame::hintTooltip), 22);
    EXPECT_EQ(plat::CodePageToUtf8(text), "Информация о документе");
    frame->GetHintText(20051, text, int(sizeof text), MyFrame::hintUser);
    EXPECT_EQ(plat::CodePageToUtf8(text), "Информация о документе");
    EXPECT_EQ(frame->GetHintText(6020, text, int(sizeof text), MyFrame::hintStatus), 0);
    EXPECT_EQ(frame->GetHintText(6020, text, int(sizeof text), MyFrame::hintUser), 0);
    EXPECT_EQ(frame->GetHintText(6020, text, 5, MyFrame::hintTooltip), 4);
    EXPECT_EQ(frame->GetHintText(4711, text, int(sizeof text), MyFrame::hintTooltip), 0);
    EXPECT_STREQ(text, "");
    // The client window: no border of its own, the frame's client area.
    EXPECT_FALSE(view->GetStyle() & plat::WS_BORDER);
    EXPECT_TRUE(plat::GetWindowLongPtr(view->GetHandle(), plat::GWL_EXSTYLE) & plat::WS_EX_CLIENTEDGE);
    // It lies below the menu bar, right of the tool bar's slip and above the status bar.
    plat::TRect client = frame->GetClientRect();
    plat::TRect below = view->GetWindowRect();
    plat::TRect bar = frame->Harbor()->GetEdgeSlip(plat::alLeft)->GetWindowRect();
    plat::TRect status = frame->ToolSet().status->GetWindowRect();
    plat::TPoint corner(below.left, below.top);
    frame->ScreenToClient(corner);
    EXPECT_EQ(corner.y, plat::GetSystemMetrics(plat::SM_CYMENU));
    EXPECT_EQ(below.left, bar.right);
    EXPECT_EQ(below.bottom, status.top);
    EXPECT_EQ(status.Width(), client.Width());
    EXPECT_EQ(below.Width() + bar.Width(), client.Width());
}

TEST_F(FrameTest, HiddenBarsComeBackWithTheFrameAndLendTheirWindows) {
    ViewerToolSet& tools = frame->ToolSet();
    ASSERT_TRUE(tools.bar && tools.status);
    tools.bar->Show(plat::SW_HIDE);
    tools.status->Show(plat::SW_HIDE);
    plat::WINDOWPOS pos{frame->GetHandle(), nullptr, 0, 0, 0, 0, plat::SWP_NOZORDER | plat::SWP_NOMOVE};
    tools.ShowBarsOnFramePosChange(pos); // a move that neither shows nor reorders
    EXPECT_FALSE(tools.bar->IsWindowVisible());
    pos.flags = plat::SWP_NOMOVE; // reordered, without a target
    tools.ShowBarsOnFramePosChange(pos);
    EXPECT_FALSE(tools.bar->IsWindowVisible());
    tools.target = view;
    tools.ShowBarsOnFramePosChange(pos); // reordered while the target is visible
    EXPECT_TRUE(tools.bar->IsWindowVisible());
    EXPECT_TRUE(tools.status->IsWindowVisible());
    tools.bar->Show(plat::SW_HIDE);
    tools.target = nullptr;
    pos.flags = plat::SWP_NOZORDER | plat::SWP_SHOWWINDOW;
    tools.ShowBarsOnFramePosChange(pos);
    EXPECT_TRUE(tools.bar->IsWindowVisible());

    plat::TOcToolBarInfo info;
    tools.GetBarWindows(info);
    ASSERT_NE(tools.bar->GetParentO(), nullptr);
    EXPECT_EQ(info.left, tools.bar->GetParentO()->GetHandle());
    EXPECT_EQ(info.bottom, tools.status->GetHandle());
    EXPECT_EQ(info.top, nullptr);
    ViewerToolSet none;
    plat::TOcToolBarInfo empty;
    none.GetBarWindows(empty);
    EXPECT_EQ(empty.left, nullptr);
    EXPECT_EQ(empty.bottom, nullptr);
}

TEST_F(FrameTest, TheMenuBarOpensTheMenuWithItsItemsGrayedAndChecked) {
    ASSERT_NE(frame->MenuBar(), nullptr);
    plat::HMENU file = plat::GetSubMenu(frame->Menu(), 0), look = plat::GetSubMenu(frame->Menu(), 1);
    auto grayed = [](plat::HMENU menu, unsigned id) {
        return (plat::GetMenuState(menu, id, plat::MF_BYCOMMAND) & plat::MF_GRAYED) != 0;
    };
    frame->SendMessage(plat::WM_INITMENUPOPUP, reinterpret_cast<plat::WPARAM>(file), 0);
    EXPECT_FALSE(grayed(file, 20006));
    EXPECT_TRUE(grayed(file, 6002)); // no document
    Show(sdtSheet);
    frame->SendMessage(plat::WM_COMMAND, kCmdTopmost, 0);
    frame->SendMessage(plat::WM_INITMENUPOPUP, reinterpret_cast<plat::WPARAM>(look), 0);
    EXPECT_EQ(plat::GetMenuState(look, kCmdTopmost, plat::MF_BYCOMMAND) & plat::MF_CHECKED, plat::MF_CHECKED);
    // The rotation group is a sheet's, the orientation group a part's.
    EXPECT_FALSE(plat::GetMenuState(look, 2, plat::MF_BYPOSITION) & plat::MF_GRAYED);
    EXPECT_TRUE(plat::GetMenuState(look, 3, plat::MF_BYPOSITION) & plat::MF_GRAYED);
    // File, then past Open, Reread, Edit (no editor) and the line to Print.
    view->SetFocus(); // the keys go to the focus
    for (int key : {plat::VK_DOWN, plat::VK_DOWN, plat::VK_DOWN, plat::VK_RETURN}) {
        plat::InjectKey(key, true);
        plat::InjectKey(key, false);
    }
    calls.clear();
    plat::SendMessage(frame->MenuBar(), plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(3, 5));
    plat::PumpWaitingMessages();
    EXPECT_EQ(calls, std::vector<std::string>{"Print with dialog"});
}

} // namespace

namespace {

// The cursor's coordinates show the longest number whole, in the font the
// status bar paints them with.
TEST_F(FrameTest, CursorFieldsHoldTheLongestCoordinate) {
    for (plat::TTextGadget* field : {frame->ToolSet().cursorX, frame->ToolSet().cursorY}) {
        ASSERT_NE(field, nullptr);
        plat::TRect inner;
        field->GetInnerRect(inner);
        plat::HDC dc = plat::GetDesktopWindowDC();
        plat::HGDIOBJ old = plat::SelectObject(dc, plat::HFONT(field->GetGadgetWindow()->GetFont()));
        plat::SIZE widest{};
        plat::GetTextExtentPoint32A(dc, kWidestCoordinate, int(std::strlen(kWidestCoordinate)), &widest);
        plat::SelectObject(dc, old);
        plat::ReleaseDC(nullptr, dc);
        EXPECT_GE(inner.Width(), widest.cx);
    }
}

// A message wider than the status bar's message area keeps the name of the
// file printed whole: the folder before it gives way in its middle.
TEST_F(FrameTest, AStatusMessageTooWideKeepsTheFileName) {
    auto* status = dynamic_cast<plat::TStatusBar*>(frame->ToolSet().status);
    ASSERT_TRUE(status);
    auto* message = dynamic_cast<MyTextGadget*>(status->GetMessageGadget());
    ASSERT_TRUE(message);
    const std::string name = plat::Utf8ToCodePage("/Записка пояснительная.pdf");
    const std::string text =
        plat::Utf8ToCodePage("Напечатано в файл /home/user/Документы/Проекты/2024/Отдел главного конструктора/"
                             "Изделие 12 (опытная партия)/Пояснительные записки") +
        name;
    frame->ToolSet().SetStatusText(text.c_str());
    plat::HDC dc = plat::CreateRecordingDC(1000, 40);
    plat::HGDIOBJ old = plat::SelectObject(dc, plat::HFONT(status->GetFont()));
    plat::SetRecording(dc, true);
    plat::TDC tdc(dc);
    message->Paint(tdc);
    std::string drawn;
    for (const std::string& line : plat::TakeRecording(dc))
        if (line.rfind("DrawTextA(", 0) == 0) drawn = line;
    // DrawTextA(text,left,top,right,bottom,format)
    std::vector<std::string> fields;
    for (std::size_t at = drawn.find(text) + text.size(); at < drawn.size() && drawn[at] == ',';) {
        const std::size_t next = drawn.find_first_of(",)", at + 1);
        fields.push_back(drawn.substr(at + 1, next - at - 1));
        at = next;
    }
    ASSERT_EQ(fields.size(), 5u) << drawn;
    const int width = std::stoi(fields[2]) - std::stoi(fields[0]);
    plat::SIZE whole{};
    plat::GetTextExtentPoint32A(dc, text.data(), int(text.size()), &whole);
    ASSERT_LT(width, whole.cx) << "the area holds the whole message";
    const std::string shown = plat::EllipsisText(dc, text, width, unsigned(std::stoul(fields[4])));
    EXPECT_EQ(shown.rfind(plat::Utf8ToCodePage("Напечатано в файл /"), 0), 0u) << plat::CodePageToUtf8(shown);
    ASSERT_GT(shown.size(), name.size());
    EXPECT_EQ(shown.substr(shown.size() - name.size()), name) << plat::CodePageToUtf8(shown);
    EXPECT_NE(shown.find("..."), std::string::npos) << plat::CodePageToUtf8(shown);
    plat::SelectObject(dc, old);
    plat::DeleteDC(dc);
}

TEST_F(FrameTest, HelpWithoutAHelpFileSaysSo) {
    std::string saved = helpFileName;
    helpFileName = "z5view_frame_test_missing.hlp";
    std::vector<std::string> boxes;
    auto previous = plat::SetMessageBoxHook([&](const plat::MessageBoxRequest& r) {
        boxes.push_back(plat::CodePageToUtf8(r.text));
        return plat::IDOK;
    });
    frame->SendMessage(plat::WM_COMMAND, kCmdHelpContents, 0);
    // F1 on the frame says the same.
    plat::MSG f1{frame->GetHandle(), plat::WM_KEYDOWN, plat::VK_F1, 0, 0, {}};
    EXPECT_TRUE(frame->TranslateAccelerator(f1));
    plat::PumpWaitingMessages();
    plat::HELPINFO info;
    info.iContextType = plat::HELPINFO_MENUITEM;
    info.iCtrlId = 6020;
    info.hItemHandle = reinterpret_cast<plat::HWND>(plat::GetSubMenu(plat::GetSubMenu(frame->Menu(), 1), 0));
    frame->SendMessage(plat::WM_HELP, 0, reinterpret_cast<plat::LPARAM>(&info));
    const std::string said = "Справочная система не установлена: нет файла z5view_frame_test_missing.hlp.";
    EXPECT_EQ(boxes, (std::vector<std::string>{said, said, said}));
    // A help file that is there but cannot be shown (no help viewer) is named too.
    std::string file = ::testing::TempDir() + "z5view_frame_test_unshown.hlp";
    std::fclose(std::fopen(file.c_str(), "w"));
    helpFileName = file;
    boxes.clear();
    frame->SendMessage(plat::WM_COMMAND, kCmdHelpContents, 0);
    EXPECT_EQ(boxes, std::vector<std::string>{"Справку из файла " + file + " показать невозможно."});
    std::remove(file.c_str());
    plat::SetMessageBoxHook(previous);
    helpFileName = saved;
}

// Файл ends with «Выход», Ctrl+Q, after a separator; both close the frame
// as its window's close button does (WM_CLOSE, which asks what a close asks).
TEST_F(FrameTest, ExitEndsTheFileMenuAndCtrlQClosesTheFrame) {
    plat::HMENU file = plat::GetSubMenu(frame->Menu(), 0);
    const int count = plat::GetMenuItemCount(file);
    ASSERT_GE(count, 2);
    EXPECT_EQ(plat::GetMenuItemID(file, count - 1), unsigned(kCmdExit));
    EXPECT_EQ(plat::GetMenuItemID(file, count - 2), 0u); // the separator
    char text[64] = {};
    plat::GetMenuString(file, kCmdExit, text, int(sizeof text), plat::MF_BYCOMMAND);
    EXPECT_EQ(plat::CodePageToUtf8(text), "&Выход\tCtrl+Q");
    auto closes = [&](const std::function<void()>& act) {
        act();
        plat::MSG msg;
        bool closed = false;
        while (plat::PeekMessage(&msg, nullptr, plat::PM_REMOVE)) {
            if (msg.message == plat::WM_CLOSE && msg.hwnd == frame->GetHandle()) {
                closed = true;
                continue;
            }
            if (frame->TranslateAccelerator(msg)) continue;
            plat::TranslateMessage(&msg);
            plat::DispatchMessage(&msg);
        }
        return closed;
    };
    for (bool withDocument : {false, true}) {
        SCOPED_TRACE(withDocument);
        if (withDocument) Show(sdtSheet);
        bool checked = false;
        EXPECT_TRUE(frame->CommandEnabled(kCmdExit, checked));
        EXPECT_TRUE(closes([&] { frame->SendMessage(plat::WM_COMMAND, kCmdExit, 0); }));
        EXPECT_TRUE(closes([&] {
            frame->SetFocus();
            plat::InjectKey(plat::VK_CONTROL, true);
            plat::InjectKey('Q', true);
            plat::InjectKey('Q', false);
            plat::InjectKey(plat::VK_CONTROL, false);
        }));
    }
    // A frame a dialog has disabled takes no exit.
    frame->EnableWindow(false);
    EXPECT_FALSE(closes([&] { frame->SendMessage(plat::WM_COMMAND, kCmdExit, 0); }));
    frame->EnableWindow(true);
}

TEST_F(FrameTest, TheFramesKeysOpenItsMenu) {
    // F10 reaches the menu bar: its first popup opens (and, with no more
    // input waiting, closes again).
    frame->SetFocus();
    plat::InjectKey(plat::VK_F10, true);
    plat::InjectKey(plat::VK_F10, false);
    plat::MSG msg;
    bool taken = false;
    while (plat::PeekMessage(&msg, nullptr, plat::PM_REMOVE)) {
        if (frame->TranslateAccelerator(msg)) {
            taken = taken || msg.message == plat::WM_SYSKEYDOWN;
            continue;
        }
        plat::TranslateMessage(&msg);
        plat::DispatchMessage(&msg);
    }
    EXPECT_TRUE(taken);
}

} // namespace

}  // namespace frame_test
