// Opening documents from the frame: the Open dialog with its filter, default
// extension and preview, the document-management provider choosing and
// hearing of files, DDE "View" through the provider, the settings dialog with
// the system's pages, and the provider's release when the frame closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "documents/file_dialogs.h"
#include "documents/open_save_provider.h"
#include "gui/dialogs.h"
#include "platform/registry/registry.h"
#include "platform/resources/codepage.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "platform/ui/window_state.h"
#include "tests/gui/dialogs/dialog_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_provider.h"
#include "viewer/app.h"
#include "viewer/frame.h"
#include "viewer/modules.h"
#include "viewer/open.h"
#include "viewmodules/view2d/zdr_document.h"

namespace open_test {

namespace {

// A frame that logs the notices it gets as the main window.
class LoggingFrame : public MyFrame {
public:
    LoggingFrame() : plat::TWindow(nullptr), MyFrame(false) {}
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override {
        if (message == 1544 || message == 1549) notices.push_back({message, wParam});
        return MyFrame::WindowProc(message, wParam, lParam);
    }
    std::vector<std::pair<plat::UINT, plat::WPARAM>> notices;
};

// What the user did in the Open dialogs, and what they offered.
struct DialogRecord {
    int count = 0;
    std::string filter, title;
    unsigned filterIndex = 0;
    bool preview = false; // the preview template and its hook
    int drawnInPreview = 0; // dark pixels inside the preview panel: the drawing's lines
};

// The pixels of the window's client area (less a margin) that the test holds.
int CountPixels(plat::HWND window, int margin, bool (*counted)(plat::COLORREF)) {
    plat::RECT r{};
    plat::GetClientRect(window, &r);
    int n = 0;
    for (int y = r.top + margin; y < r.bottom - margin; ++y)
        for (int x = r.left + margin; x < r.right - margin; ++x)
            n += counted(plat::GetWindowPixel(window, x, y) & 0xFFFFFF);
    return n;
}
bool White(plat::COLORREF c) { return c == 0xFFFFFF; }
bool Dark(plat::COLORREF c) { return (c & 0xFF) < 0x40 && ((c >> 8) & 0xFF) < 0x40 && (c >> 16) < 0x40; }

class OpenTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitViewerModules();
        frame = new LoggingFrame;
        frame->Create();
        plat::SetAppMainWindow(frame->GetHandle());
        plat::PumpWaitingMessages(); // the command line: none
        boxes = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
            shownBoxes.push_back(plat::CodePageToUtf8(r.text));
            return int(plat::IDOK);
        });
    }
    void TearDown() override {
        plat::SetFileDialogHook(nullptr);
        plat::SetMessageBoxHook(boxes);
        if (frame) {
            frame->Destroy();
            delete frame;
        }
        plat::SetAppMainWindow(nullptr);
        FreeViewerModules();
    }
    std::string Sample(const std::string& name) {
        std::string path = dir.file(name);
        EXPECT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + path + "'").c_str()), 0);
        return path;
    }
    // The Open dialog chooses the file (empty: cancels).
    void Choose(const std::string& file) {
        plat::SetFileDialogHook([this, file](plat::HWND d, plat::OPENFILENAME& ofn) {
            ++dialog.count;
            dialog.filter = ofn.filter;
            dialog.title = plat::CodePageToUtf8(ofn.title);
            dialog.filterIndex = ofn.filterIndex;
            dialog.preview = (ofn.flags & plat::OFN_ENABLETEMPLATE) && ofn.hook &&
                             ofn.templateName.Number() == IDD_OPEN_PREVIEW;
            if (file.empty()) return int(plat::IDCANCEL);
            plat::FileDialogOpenFolder(d, dir.path());
            plat::FileDialogSelect(d, file);
            if (plat::HWND panel = dialogs_test::FindById(d, IDC_PREVIEW_PANEL))
                dialog.drawnInPreview = CountPixels(panel, 6, Dark);
            return int(plat::IDOK);
        });
    }
    void Command(unsigned id) { frame->SendMessage(plat::WM_COMMAND, id, 0); }

    z5test::TempDir dir;
    LoggingFrame* frame = nullptr;
    DialogRecord dialog;
    std::vector<std::string> shownBoxes;
    plat::MessageBoxHook boxes;
};

TEST(OpenExtension, FollowsTheShownDocumentsType) {
    const std::pair<int, unsigned> cases[] = {{0, 20435}, {1, 20431}, {2, 20432}, {3, 20433},
                                              {4, 20435}, {5, 20434}, {6, 20436}, {7, 20435}};
    for (auto [type, extension] : cases) EXPECT_EQ(OpenExtensionFor(type), extension) << type;
    EXPECT_EQ(AllDocumentsFilterIndex("A (*.a)|*.a|Docs|*.a;*.b|All (*.*)|*.*|"), 2);
    EXPECT_EQ(AllDocumentsFilterIndex("A (*.a)|*.a|All (*.*)|*.*|"), 0);
    EXPECT_EQ(AllDocumentsFilterIndex(""), 0);
}

TEST_F(OpenTest, OpenCommandChoosesInTheOpenDialogWithFilterAndPreview) {
    std::string a = Sample("a.zdr"), b = Sample("b.zdr");
    Choose("a.zdr");
    Command(20006);
    ASSERT_EQ(dialog.count, 1);
    EXPECT_EQ(dialog.title, "Выберите файл для открытия");
    EXPECT_NE(dialog.filter.find("*.zas;*.zpt;*.zdr;*.zfr;*.zdw;*.zsp"), std::string::npos);
    EXPECT_EQ(dialog.filterIndex, 7u); // nothing shown: every kind of document
    EXPECT_TRUE(dialog.preview);
    EXPECT_GT(dialog.drawnInPreview, 20); // the drawing in the preview
    EXPECT_EQ(frame->ShownFileName(), a);
    // The file dialog's bracket reached the frame.
    EXPECT_EQ(frame->notices, (std::vector<std::pair<plat::UINT, plat::WPARAM>>{{1544, 0}, {1544, 1}}));

    // After a drawing sheet the dialog proposes sheets; Ctrl+O and F3 open it too.
    Choose("b.zdr");
    auto press = [&](plat::WPARAM key, bool ctrl) {
        if (ctrl) plat::SyncKeyState(plat::VK_CONTROL, true);
        plat::MSG msg;
        msg.hwnd = frame->View()->GetHandle();
        msg.message = plat::WM_KEYDOWN;
        msg.wParam = key;
        EXPECT_TRUE(frame->TranslateAccelerator(msg));
        if (ctrl) plat::SyncKeyState(plat::VK_CONTROL, false);
        plat::PumpWaitingMessages();
    };
    press('O', true);
    EXPECT_EQ(dialog.count, 2);
    EXPECT_EQ(dialog.filterIndex, 3u);
    EXPECT_EQ(frame->ShownFileName(), b);
    Choose("");
    press(plat::VK_F3, false);
    EXPECT_EQ(dialog.count, 3);
    // Cancelled: the shown document stays, and nothing is said.
    EXPECT_EQ(frame->ShownFileName(), b);
    EXPECT_TRUE(shownBoxes.empty());
    // 6110, the embedded form, opens the same way.
    Choose("a.zdr");
    Command(6110);
    EXPECT_EQ(dialog.count, 4);
    EXPECT_EQ(frame->ShownFileName(), a);
}

TEST_F(OpenTest, ThePreviewPaintsADrawingAndSaysWhatItCannotRead) {
    std::string a = Sample("a.zdr");
    std::ofstream(dir.file("junk.zdr")) << "not a catalog";
    plat::TWindow panel(nullptr, "panel");
    panel.Attr.W = 120;
    panel.Attr.H = 160;
    ASSERT_TRUE(panel.Create());
    auto preview = [&](const std::string& file, int release = 0) {
        std::string name = file;
        OpPreviewInfo info{panel.GetHandle(), plat::RECT{5, 5, 115, 155}, file.empty() ? nullptr : name.data(),
                           0, release};
        return PreviewDocumentCallback(info);
    };
    auto blacken = [&] {
        plat::HDC dc = plat::GetDC(panel.GetHandle());
        plat::HBRUSH black = plat::CreateSolidBrush(plat::RGB(0, 0, 0));
        plat::FillRect(dc, plat::RECT{0, 0, 120, 160}, black);
        plat::DeleteObject(black);
        plat::ReleaseDC(panel.GetHandle(), dc);
    };
    blacken();

    EXPECT_TRUE(preview(""));                 // no file: nothing to show
    EXPECT_TRUE(preview(a, 1));               // the last call
    EXPECT_FALSE(preview(dir.file("junk.zdr")));
    EXPECT_FALSE(preview(dir.file("missing.zdr")));
    EXPECT_EQ(plat::GetWindowPixel(panel.GetHandle(), 60, 80) & 0xFFFFFF, 0u);
    EXPECT_TRUE(preview(a));
    // The sheet, white, fills the area's middle; the frame around stays.
    EXPECT_GT(CountPixels(panel.GetHandle(), 0, White), 4000);
    EXPECT_EQ(plat::GetWindowPixel(panel.GetHandle(), 1, 1) & 0xFFFFFF, 0u);

    // A drawing whose line styles are missing is shown, and said to be amiss.
    ZdrDocument libs(sdtSheet, 200, 100);
    libs.AddPage("1");
    libs.Libraries() = {{1, "lines.lsl"}};
    ASSERT_TRUE(libs.WriteFile(dir.file("libs.zdr").c_str()));
    blacken();
    EXPECT_FALSE(preview(dir.file("libs.zdr")));
    EXPECT_GT(CountPixels(panel.GetHandle(), 0, White), 4000);

    // Without the module nothing is painted.
    FreeViewerModules();
    EXPECT_FALSE(preview(a));
}

// Text documents and specifications open through the 2D module: the first
// page fitted, the page field and the pages walked, the preview drawn; a
// damaged one gets the failure box.
TEST_F(OpenTest, TextsAndSpecificationsOpenPageByPage) {
    const std::string lib = dir.file("zorven.lyt");
    ASSERT_EQ(std::system((std::string(Z5_LAYOUTS) + " '" + lib + "'").c_str()), 0);
    auto sample = [&](const char* name) {
        std::string path = dir.file(name);
        EXPECT_EQ(std::system((std::string(Z5_SAMPLE) + " --layouts '" + lib + "' '" + path + "'").c_str()), 0);
        return path;
    };
    auto pageField = [&] {
        plat::PumpWaitingMessages();
        char text[32] = {};
        plat::GetWindowText(frame->ToolSet().pageEdit->GetHandle(), text, sizeof text);
        return std::string(text);
    };
    struct Case {
        const char* name;
        SysDocumentType type;
        int pages;
        const char* title;
    };
    for (const Case& c : {Case{"a.zdw", sdtText, 4, "Текст"}, Case{"a.zsp", sdtSpecification, 2, "Спецификация"}}) {
        SCOPED_TRACE(c.name);
        const std::string path = sample(c.name);
        ASSERT_TRUE(frame->OpenDocument(path.c_str(), nullptr, true));
        EXPECT_TRUE(shownBoxes.empty());
        MyZorvenView* view = frame->View();
        ASSERT_TRUE(view && view->Document());
        EXPECT_EQ(view->Document()->GetDocumentType(), c.type);
        EXPECT_NE(view->Document()->MemoryImage(), nullptr);
        char caption[512] = {};
        plat::GetWindowText(frame->GetHandle(), caption, sizeof caption);
        EXPECT_NE(plat::CodePageToUtf8(caption).find(std::string("[") + c.title + " " + path + "]"), std::string::npos);
        // Page 1 fitted: its sheet fills the window's height.
        plat::TRect client = view->GetClientRect(), first;
        view->View2D()->GetPageRect(first, 0);
        EXPECT_NEAR(first.top, 0, 1);
        EXPECT_NEAR(first.Height(), client.Height(), 2);
        EXPECT_EQ(view->ShownPage(), 0);
        bool checked = false;
        EXPECT_TRUE(view->IsCommandEnabled(kCmdChoosePage, checked));
        EXPECT_FALSE(view->IsCommandEnabled(kCmdRotateCw, checked));
        // The page typed into the field comes to the window's top, and the
        // field says so; one past the last stays on the last.
        for (int typed : {c.pages, 1, c.pages + 3}) {
            view->SendMessage(WM_VIEW_PAGE, plat::WPARAM(typed), 0);
            const int page = std::min(typed, c.pages) - 1;
            EXPECT_EQ(view->ShownPage(), page) << typed;
            EXPECT_EQ(pageField(), std::to_string(page + 1)) << typed;
        }
        // The preview draws the first page's sheet and what is on it.
        plat::TWindow panel(nullptr, "panel");
        panel.Attr.W = 120;
        panel.Attr.H = 160;
        ASSERT_TRUE(panel.Create());
        std::string name = path;
        OpPreviewInfo info{panel.GetHandle(), plat::RECT{5, 5, 115, 155}, name.data(), 0, 0};
        EXPECT_TRUE(PreviewDocumentCallback(info));
        EXPECT_GT(CountPixels(panel.GetHandle(), 0, White), 4000);
        EXPECT_GT(CountPixels(panel.GetHandle(), 6, Dark), 20);
    }
    // Cut short: the failure box, and the shown document stays.
    const std::string cut = dir.file("cut.zdw");
    {
        std::ifstream in(dir.file("a.zdw"), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    EXPECT_FALSE(frame->OpenDocument(cut.c_str(), nullptr, true));
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0], "Файлы :\r\n   " + cut + "\r\n      файл повреждён\r\nоткрыть невозможно.");
    EXPECT_EQ(frame->ShownFileName(), dir.file("a.zsp"));
}

// A zoom frame brings what it framed to the window's middle: the sheet
// point at the frame's middle, in a text document's column of pages as in a
// drawing.
TEST_F(OpenTest, AZoomFramesMiddleComesToTheWindowsMiddle) {
    frame->SetWindowPos(nullptr, 0, 0, 900, 700, plat::SWP_NOZORDER);
    for (const char* name : {"z.zdr", "z.zdw"}) {
        SCOPED_TRACE(name);
        const std::string path = Sample(name);
        ASSERT_TRUE(frame->OpenDocument(path.c_str(), nullptr, true));
        MyZorvenView* view = frame->View();
        ASSERT_TRUE(view && view->View2D());
        plat::PumpWaitingMessages();
        plat::TRect client = view->GetClientRect();
        const plat::TPoint middle(client.Width() / 3, client.Height() / 3);
        double x = 0, y = 0;
        ASSERT_TRUE(view->View2D()->CursorToModel(middle, x, y));
        view->SendMessage(WM_VIEW_SCALE, 0,
                          reinterpret_cast<plat::LPARAM>(new ViewScaleRecord{2.5, middle.x, middle.y, 1, 1}));
        plat::PumpWaitingMessages();
        client = view->GetClientRect();
        double cx = 0, cy = 0;
        ASSERT_TRUE(view->View2D()->CursorToModel(plat::TPoint(client.Width() / 2, client.Height() / 2), cx, cy));
        // A sheet millimetre is some pixels now: within two of them.
        EXPECT_NEAR(cx, x, 2.0);
        EXPECT_NEAR(cy, y, 2.0);
    }
}

// A document opened from the command line brings a minimised frame back;
// one that does not open leaves it, and so does an embedded run.
TEST_F(OpenTest, ACommandLineOpenRestoresAMinimisedFrame) {
    const std::string a = Sample("a.zdr");
    const plat::HWND h = frame->GetHandle();
    frame->Show(plat::SW_SHOW);
    plat::ShowWindow(h, plat::SW_MINIMIZE);
    ASSERT_TRUE(plat::IsIconic(h));
    EXPECT_FALSE(frame->OpenCommandLineFiles(dir.file("missing.zdr").c_str()));
    EXPECT_TRUE(plat::IsIconic(h));
    EXPECT_EQ(shownBoxes.size(), 1u);
    embeddedRun = true;
    EXPECT_TRUE(frame->OpenCommandLineFiles(a.c_str()));
    embeddedRun = false;
    EXPECT_TRUE(plat::IsIconic(h));
    EXPECT_TRUE(frame->OpenCommandLineFiles(a.c_str()));
    EXPECT_FALSE(plat::IsIconic(h));
    EXPECT_TRUE(plat::IsWindowVisible(h));
}

// Names of the command line that do not open before the one shown are told
// in one box, as a single name that does not open is; those after it are not
// read.
TEST_F(OpenTest, NamesThatDoNotOpenBeforeTheShownOneAreToldInOneBox) {
    const std::string a = Sample("a.zdr"), b = Sample("b.zdr");
    std::ofstream(dir.file("empty.zdw")).close();
    const std::string missing = dir.file("missing.zdw"), empty = dir.file("empty.zdw");
    const char* arguments[] = {missing.c_str(), empty.c_str(), a.c_str(), b.c_str()};
    SplitCommandLine(4, arguments);
    EXPECT_TRUE(frame->OpenCommandLineFiles(nullptr));
    EXPECT_EQ(frame->ShownFileName(), a);
    EXPECT_EQ(shownBoxes,
              std::vector<std::string>{"Файлы :\r\n   " + missing + "\r\n      нет такого файла\r\n   " +
                                       empty + "\r\n      файл пуст\r\nоткрыть невозможно."});
}

TEST_F(OpenTest, TheProviderChoosesTheFileAndHearsItOpen) {
    std::string a = Sample("a.zdr");
    Choose("b.zdr"); // never shown: the provider takes the choice
    plat::RegKey key;
    ASSERT_EQ(plat::RegKey::Create(plat::RegRoot::ClassesRoot, kEditorClassKey, key), plat::RegOk);
    {
        z5test::ScriptedProvider provider(
            {"ZGOSP_SetSink b:1", "ZGOSP_OpenName i2:1", "ZGOSP_Name s:" + a, "ZGOSP_JustOpen b:1",
             "ZGOSP_JustClose b:1", "call ZGOSP_JustOpen ZGDocSink_SetDirectAccessMode i:1"});
        Command(20006);
        EXPECT_EQ(dialog.count, 0);
        EXPECT_EQ(frame->ShownFileName(), a);
        EXPECT_EQ(provider.Calls("ZGOSP_OpenName"), std::vector<std::string>{"ZGOSP_OpenName b:1"});
        EXPECT_EQ(provider.Calls("ZGOSP_JustOpen"), std::vector<std::string>{"ZGOSP_JustOpen s:" + a + " d:obj"});
        // The provider was told before it chose; the dialog's bracket came around it.
        EXPECT_EQ(frame->notices,
                  (std::vector<std::pair<plat::UINT, plat::WPARAM>>{{1544, 0}, {1549, 4}, {1544, 1}}));
        // Read-only access, posted by the document's sink, forbids editing
        // until the next open.
        bool checked = false;
        EXPECT_TRUE(frame->CommandEnabled(kCmdEdit, checked));
        plat::PumpWaitingMessages();
        EXPECT_FALSE(frame->CommandEnabled(kCmdEdit, checked));
        provider.provider.Script({"ZGOSP_SetSink b:1", "ZGOSP_OpenName i2:0"});
        OpenSaveProvider_Release(false); // the next call starts the provider anew
        Command(20006); // cancelled in the provider
        EXPECT_EQ(dialog.count, 0);
        EXPECT_FALSE(frame->CommandEnabled(kCmdEdit, checked));
        frame->OpenDocument(dir.file("missing.zdr").c_str(), nullptr, true); // fails
        EXPECT_FALSE(frame->CommandEnabled(kCmdEdit, checked));
    }
    bool checked = false;
    frame->OpenDocument(a.c_str(), nullptr, true);
    EXPECT_TRUE(frame->CommandEnabled(kCmdEdit, checked));
    plat::RegKey::Delete(plat::RegRoot::ClassesRoot, kEditorClassKey);
}

TEST_F(OpenTest, TheBracketNoticeToTheViewEnablesItsFrame) {
    MyZorvenView* view = frame->View();
    view->SendMessage(WM_VIEW_ENABLE_PARENT, 0, 0);
    EXPECT_FALSE(frame->IsWindowEnabled());
    view->SendMessage(WM_VIEW_ENABLE_PARENT, 1, 0);
    EXPECT_TRUE(frame->IsWindowEnabled());
    // The same number reaching the frame (boxes, file dialogs) changes nothing.
    frame->SendMessage(WM_VIEW_ENABLE_PARENT, 0, 0);
    EXPECT_TRUE(frame->IsWindowEnabled());
}

// Releasing for good holds for the rest of the process: CTest runs each test
// in a process of its own.
TEST_F(OpenTest, ClosingTheFrameReleasesTheProviderForGood) {
    z5test::ScriptedProvider provider({"ZGOSP_SetSink b:1", "ZGOSP_IsProvided b:1", "ZGOSP_Shutdown b:1"});
    EXPECT_TRUE(OpenSaveProvider_IsProvided("/docs/a.zdr"));
    frame->Destroy();
    delete frame;
    frame = nullptr;
    EXPECT_EQ(provider.Calls("ZGOSP_Shutdown").size(), 1u);
    EXPECT_FALSE(IsProviderEnabled());
    EXPECT_FALSE(OpenSaveProvider_IsProvided("/docs/a.zdr"));
}

// DDE "View" goes to the frame of the application.
class DdeOpenTest : public OpenTest {
protected:
    void SetUp() override {
        InitViewerModules();
        app = std::make_unique<MyApp>();
        app->InitMainWindow();
        plat::PumpWaitingMessages();
    }
    void TearDown() override {
        plat::SetFileDialogHook(nullptr);
        app.reset();
        FreeViewerModules();
    }
    std::unique_ptr<MyApp> app;
};

TEST_F(DdeOpenTest, ViewOpensTheNameTheProviderGives) {
    std::string a = Sample("a.zdr"), b = Sample("b.zdr");
    Choose("a.zdr");
    z5test::ScriptedProvider provider({"ZGOSP_SetSink b:1", "ZGOSP_StartOpenDoc s:" + b, "ZGOSP_JustOpen b:1"});
    EXPECT_TRUE(DdeViewCommand("/pdm/42"));
    EXPECT_EQ(app->Frame()->ShownFileName(), b);
    EXPECT_EQ(provider.Calls("ZGOSP_StartOpenDoc"),
              std::vector<std::string>{"ZGOSP_StartOpenDoc s:/pdm/42 b:0"});
    // A provider that names nothing opens nothing, and never the dialog.
    provider.provider.Script({"ZGOSP_SetSink b:1", "ZGOSP_StartOpenDoc s:"});
    OpenSaveProvider_Release(false);
    EXPECT_FALSE(DdeViewCommand(a.c_str()));
    EXPECT_EQ(dialog.count, 0);
    EXPECT_EQ(app->Frame()->ShownFileName(), b);
}

// The settings dialog the frame runs: its page is looked at, then cancelled
// (by a timer: the dialog's loop runs meanwhile).
SySetupEntry* g_page = nullptr;
bool g_pageShown = false;
plat::HWND g_frame = nullptr;

void CancelSettings(plat::HWND, plat::UINT, uintptr_t, uint32_t) {
    plat::HWND dialog = plat::GetActiveWindow();
    if (!dialog || dialog == g_frame) return;
    g_pageShown = g_pageShown || (g_page->page && g_page->page->GetHandle() &&
                                  plat::IsChild(dialog, g_page->page->GetHandle()));
    plat::PostMessage(dialog, plat::WM_COMMAND, plat::IDCANCEL, 0);
}

TEST_F(OpenTest, SettingsShowTheSystemPagesWithTheProvidersAndLoadTheModules) {
    SySetupSet& set = *SsSet::Get();
    const std::string provider = plat::Utf8ToCodePage("Управление документами");
    auto it = std::find_if(set.entries.begin(), set.entries.end(),
                           [&](SySetupEntry* e) { return provider == e->title; });
    ASSERT_NE(it, set.entries.end());
    for (const char* title :
         {"Фон рабочего поля", "Линейки прокрутки", "Системные линии", "Системные символы"})
        EXPECT_TRUE(std::any_of(set.entries.begin(), set.entries.end(),
                                [&](SySetupEntry* e) { return plat::Utf8ToCodePage(title) == e->title; }))
            << title;
    set.selection = int(it - set.entries.begin());
    g_page = *it;
    FreeViewerModules();
    g_frame = frame->GetHandle();
    plat::SetTimer(g_frame, 77, 10, &CancelSettings);
    Command(6038);
    plat::KillTimer(g_frame, 77);
    EXPECT_TRUE(g_pageShown);
    EXPECT_NE(app2DV, nullptr);
    EXPECT_NE(app3DV, nullptr);
    EXPECT_EQ(frame->notices, (std::vector<std::pair<plat::UINT, plat::WPARAM>>{{1544, 0}, {1544, 1}}));
}

} // namespace

}  // namespace open_test
