// Editing in the full CAD application, against its peer z5suitepeer started by
// automation: the hand-over of a file, its failures inside box 6313, the
// peer's reports served by the message loop, and the connection's end.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "../../support/temp_dir.h"
#include "documents/document.h"
#include "platform/registry/registry.h"
#include "platform/resources/codepage.h"
#include "platform/suite/suite.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "viewer/editing.h"
#include "viewer/frame.h"
#include "viewer/embedding.h"
#include "viewer/modules.h"
#include "viewer/open.h"
#include "../../support/viewer_stubs.h"

namespace editing_test {

namespace {

// Each test writes a script telling the peer how to answer, triggers the hand-over with Edit, then
// compares three traces: the peer's log, the texts of the message boxes and the global
// heldDocumentNumber, where 0 means nothing is held.
class EditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment has to be complete before the first hand-over, because a process started
        // by automation sees only the variables set by then.
        setenv("Z5_SUITE_LOG", dir_.file("suite.log").c_str(), 1);
        setenv("Z5_SUITE_SCRIPT", dir_.file("suite.script").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
        ASSERT_TRUE(plat::RegisterSuiteServer(Z5_SUITE));
        // Boxes are recorded instead of shown, so no test blocks on one. The hook reads answer at
        // the moment of the call, so a test can change the reply between two boxes.
        previous_ = plat::SetMessageBoxHook([this](const plat::MessageBoxRequest& r) {
            boxes.push_back(plat::CodePageToUtf8(r.text));
            return answer;
        });
        frame = z5test::MakeStubFrame();
        view = frame->View();
    }
    void TearDown() override {
        // The window goes before the frame object that serves it. The held number is global and
        // would leak into the next test, so it is put back to 0 here.
        frame->Destroy();
        delete frame;
        z5test::ForgetStubFrame();
        plat::SetMessageBoxHook(previous_);
        heldDocumentNumber = 0;
        plat::UnregisterSuiteServer();
        unsetenv("Z5_SUITE_SCRIPT");
    }
    // Replaces the whole script. The temporary stream closes at the end of the statement, so the
    // text is on disk before the next line of the test runs.
    void Script(const std::string& text) { std::ofstream(dir_.file("suite.script")) << text; }
    // Reads the log afresh on each call, since the peer keeps appending to it. While the file
    // doesn't exist the result is an empty string.
    std::string Log() {
        std::ostringstream out;
        out << std::ifstream(dir_.file("suite.log")).rdbuf();
        return out.str();
    }
    // Runs the message loop until the log holds the line (or 10 s pass).
    bool WaitFor(const std::string& line) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            // The peer's reports are served on this thread, so sleeping alone would never let them
            // in; each round pumps first and looks at the log afterwards.
            plat::PumpWaitingMessages();
            if (Log().find(line) != std::string::npos) {
                // Pumps once more, so that messages queued while the log was being read are
                // handled before the caller checks the view.
                plat::PumpWaitingMessages();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    // Shows a stub that merely carries the name; nothing is written to disk. A later reread of
    // that name therefore fails unless the test made the file itself.
    void ShowFile(const std::string& name) {
        auto* doc = new z5test::StubDocument(sdtSheet, 1);
        doc->ChangeFileName(name);
        view->ShowDocument(name.c_str(), doc, false, -1);
    }
    // SendMessage returns after the command has been handled, so the outcome of the hand-over can
    // be checked at once; reports from the peer still need the message loop.
    void Edit() { view->SendMessage(plat::WM_COMMAND, kCmdEdit, 0); }

    z5test::TempDir dir_;
    MyFrame* frame = nullptr;
    MyZorvenView* view = nullptr;
    std::vector<std::string> boxes;
    int answer = plat::IDOK;
    plat::MessageBoxHook previous_;
};

TEST_F(EditingTest, AFileIsHandedOverAndTheReportsComeBackThroughTheLoop) {
    const std::string name = dir_.file("a b.zdr");
    // The hand-over below yields number 1, so 7 is a foreign number, while "doc" stands for the
    // number the peer gave out. The blank in the file name shows that the path travels as one
    // argument.
    Script("after OpenAutoDocument SaveReport i:7 s:" + name + "\n" + "after OpenAutoDocument SaveReport doc i:5\n" +
           "after OpenAutoDocument SaveReport doc s:" + name + "\n");
    ShowFile(name);
    view->SetBusy(true);
    Edit();
    // The streamed boxes[0] is evaluated only when the check fails, that is, when there is at
    // least one box.
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(heldDocumentNumber, 1);
    // The peer may already be logging its reports, so the log is cut at the first "report". If
    // there is none yet, find gives npos and the whole log is compared.
    EXPECT_EQ(Log().substr(0, Log().find("report")),
              "AutoConnect d:obj\nOpenAutoDocument s:" + name + " b:1 d:obj\n");
    // Another number and a document that is no text change nothing; the
    // right one rereads the file (here missing: the failure box of opening).
    ASSERT_TRUE(WaitFor("report SaveReport -> 0\nreport SaveReport -> 0\nreport SaveReport -> 0\n")) << Log();
    // Three reports were served but only the last led to a reread, hence one box and not three.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("открыть невозможно"), std::string::npos) << boxes[0];

    // CloseReport clears the number and, through 0x501, the busy flag; a
    // later SaveReport with that number is ignored.
    Script("after CloseAutoDocument CloseReport i:1\n");
    EXPECT_TRUE(view->Busy());
    // Number 2 is not the held one, so it must leave the 1 in place.
    view->CloseReport(2);
    EXPECT_EQ(heldDocumentNumber, 1);
    view->CloseReport(1);
    EXPECT_EQ(heldDocumentNumber, 0);
    // The busy flag is cleared by a message, so the loop has to run before it is checked.
    plat::PumpWaitingMessages();
    EXPECT_FALSE(view->Busy());
    view->SaveReport(1, plat::VARIANT::Str(name));
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(EditingTest, ClosingTheViewClosesTheDocumentAndQuits) {
    Script("");
    ShowFile(dir_.file("a.zdr"));
    Edit();
    ASSERT_EQ(heldDocumentNumber, 1);
    // A second hand-over reuses the connection and replaces the number.
    Edit();
    EXPECT_EQ(heldDocumentNumber, 2);
    // CanClose does the work itself: it sends CloseAutoDocument with the held number, then Quit,
    // and leaves no number and no connection behind.
    EXPECT_TRUE(view->CanClose());
    EXPECT_EQ(heldDocumentNumber, 0);
    EXPECT_FALSE(view->Editor().Connected());
    const std::string log = Log();
    EXPECT_NE(log.find("CloseAutoDocument i4:2\nQuit\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("AutoConnect"), 0u);
    EXPECT_NE(log.find("AutoConnect", 1), std::string::npos); // at every hand-over
}

TEST_F(EditingTest, AFailedCloseOnlyDisconnects) {
    // With b:0 the peer refuses to close the document. The log must then go on with AutoDisconnect
    // in place of Quit, so the peer is left running with it.
    Script("answer CloseAutoDocument b:0\n");
    ShowFile(dir_.file("a.zdr"));
    Edit();
    EXPECT_TRUE(view->CanClose());
    EXPECT_NE(Log().find("CloseAutoDocument i4:1\nAutoDisconnect\n"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Quit"), std::string::npos);
}

TEST_F(EditingTest, QuitServerDropsTheConnectionWithoutCalls) {
    Script("after OpenAutoDocument QuitServer\n");
    ShowFile(dir_.file("a.zdr"));
    Edit();
    ASSERT_TRUE(WaitFor("report QuitServer -> 0"));
    EXPECT_EQ(heldDocumentNumber, 0);
    EXPECT_FALSE(view->Editor().Connected());
    EXPECT_TRUE(view->CanClose());
    // The newline matters: the log already contains "report QuitServer", which a search for plain
    // "Quit" would find.
    EXPECT_EQ(Log().find("Quit\n"), std::string::npos) << Log();
}

TEST_F(EditingTest, FailuresShowOneBoxAndQuitAConnectionTheyMade) {
    struct Case {
        const char* script;
        const char* name; // "" for a document without a file name
        const char* text; // what the box says after the first line
        bool quit;        // Quit was sent
    };
    // Number 0 can't be held and a text is no number, so both count as failed opens. The unnamed
    // document fails although the peer was reached, so Quit is still due. After "die" the call
    // itself fails and no Quit gets into the log.
    const Case cases[] = {
        {"answer OpenAutoDocument i4:0\n", "a.zdr", "ЗОРВЕН-График не может открыть документ.", true},
        {"answer OpenAutoDocument s:x\n", "a.zdr", "ЗОРВЕН-График не может открыть документ.", true},
        {"", "", "Документ не имеет имени.", true},
        {"answer OpenAutoDocument die\n", "a.zdr", "Invoke Id=", false},
    };
    for (const Case& c : cases) {
        // Each case needs a log of its own; a Quit left by an earlier case would spoil the last
        // one, which expects none.
        std::remove(dir_.file("suite.log").c_str());
        boxes.clear();
        Script(c.script);
        if (*c.name) ShowFile(dir_.file(c.name));
        else view->ShowDocument("", new z5test::StubDocument(sdtSheet, 1), false, -1);
        Edit();
        ASSERT_EQ(boxes.size(), 1u) << c.script;
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(boxes[0].rfind("Невозможно запустить ЗОРВЕН-График.\n", 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.text), std::string::npos) << boxes[0];
        EXPECT_EQ(heldDocumentNumber, 0);
        EXPECT_FALSE(view->Editor().Connected());
        EXPECT_EQ(Log().find("Quit\n") != std::string::npos, c.quit) << Log();
    }
    // No peer registered: the platform's text.
    plat::UnregisterSuiteServer();
    boxes.clear();
    ShowFile(dir_.file("a.zdr"));
    Edit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("CLSIDFromProgID: Invalid class string"), std::string::npos) << boxes[0];
}

TEST_F(EditingTest, OpeningAnotherDocumentAsksToCloseTheHeldOne) {
    Script("");
    ShowFile(dir_.file("a.zdr"));
    Edit();
    answer = plat::IDNO;
    // On No the view forgets the number but sends no CloseAutoDocument, so the document stays open
    // in the peer.
    view->AskCloseEditedDocument();
    EXPECT_EQ(heldDocumentNumber, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Имеется документ, открытый на редактирование в ЗОРВЕН.\r\nЗакрыть этот документ?");
    EXPECT_EQ(Log().find("CloseAutoDocument"), std::string::npos);
    // The peer still counts the first document, so this hand-over gets number 2, the one the Yes
    // below must close.
    Edit();
    answer = plat::IDYES;
    view->AskCloseEditedDocument();
    EXPECT_NE(Log().find("CloseAutoDocument i4:2"), std::string::npos) << Log();
    // Nothing held: no question.
    view->AskCloseEditedDocument();
    EXPECT_EQ(boxes.size(), 2u);
}

// Opening a file into the view that shows the held document asks about it
// only when the open was asked to; the first document shown asks nothing.
TEST_F(EditingTest, OnlyAnOpenThatAsksClosesTheHeldDocument) {
    InitViewerModules();
    const std::string a = dir_.file("a.zdr");
    // Here a real document is needed, as the frame reads it from disk. The quotes keep the path
    // one word for the shell.
    ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + a + "'").c_str()), 0);
    Script("");
    ShowFile(a);
    Edit();
    ASSERT_NE(heldDocumentNumber, 0);
    answer = plat::IDNO;
    ASSERT_TRUE(frame->OpenDocument(a.c_str(), nullptr, false)); // a reread
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(heldDocumentNumber, 0);
    // The same file again, now with the asking flag: one box appears, and the answer No still
    // drops the held number.
    ASSERT_TRUE(frame->OpenDocument(a.c_str(), nullptr, true));
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(heldDocumentNumber, 0);
    FreeViewerModules();
}

// A document that lives only in the container travels as its memory image.
class EmbeddedEditing : public EditingTest {
protected:
    // The modules are loaded before the frame exists and freed after it is destroyed, so TearDown
    // runs in the opposite order.
    void SetUp() override {
        InitViewerModules();
        EditingTest::SetUp();
        sample = dir_.file("a.zdr");
        ASSERT_EQ(std::system((std::string(Z5_SAMPLE) + " '" + sample + "'").c_str()), 0);
        CreateOleObject(frame, &DocumentClasses()[0]);
        // The view gets a bare pointer to the site. The site is a member of the fixture, so it
        // outlives the view, which is destroyed in TearDown.
        view->Ole()->remView->SetSite(&site);
        view->Ole()->remView->SetTitle("Container doc");
        // The document is read from the sample but shown without a name, so only its contents can
        // be handed over.
        view->ShowDocument("", ReadDocumentFile(sample.c_str(), nullptr, nullptr, false), false, -1);
        ASSERT_TRUE(view->HasDocument());
    }
    void TearDown() override {
        EditingTest::TearDown();
        FreeViewerModules();
    }
    // Stands in for the container: it refuses all requests about borders and zoom and records
    // saves, view changes and modal state. In modal, "-" is a disable and "+" an enable, in the
    // order they came.
    struct Site : plat::TOcContainerSite {
        plat::HWND InPlaceFrame() override { return nullptr; }
        bool GetBorder(plat::TRect&) override { return false; }
        bool RequestBorderSpace(const plat::TRect&) override { return false; }
        bool SetBorderSpace(const plat::TRect&) override { return false; }
        bool GetZoom(double&) override { return false; }
        void SaveObject() override { ++saves; }
        void EnableModeless(bool enable) override { modal += enable ? "+" : "-"; }
        void OnViewChange() override { ++viewChanges; }
        int saves = 0, viewChanges = 0;
        std::string modal;
    } site;
    std::string sample;
};

TEST_F(EmbeddedEditing, TheImageGoesOverAndComesBackPastItsFirstByte) {
    Script("after OpenAutoDocumentByBody SaveReport doc s:\n"
           "after OpenAutoDocumentByBody SaveReport doc s:Xjunk\n"
           "after OpenAutoDocumentByBody SaveReport doc body\n");
    // Kept only to compare addresses; it must not be dereferenced after the reload.
    const ZorvenDocument* before = view->Document();
    Edit();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(heldDocumentNumber, 1);
    const size_t length = view->Document()->MemoryImageLength();
    // The log gives just the length of the image, followed by the container's title in place of a
    // file name and b:0 where a named file sends b:1.
    EXPECT_NE(Log().find("AutoConnect d:obj\nOpenAutoDocumentByBody image:" + std::to_string(length) +
                         " s:Container doc b:0 d:obj\n"),
              std::string::npos)
        << Log();
    std::ostringstream image;
    image << std::ifstream(dir_.file("suite.log.image"), std::ios::binary).rdbuf();
    // The string is built with an explicit length because a binary image may contain zero bytes.
    EXPECT_EQ(image.str(), std::string(view->Document()->MemoryImage(), length));
    // An empty text and a bad image leave the document; the image reloads it
    // and the container is asked to save.
    ASSERT_TRUE(WaitFor("report SaveReport -> 0\nreport SaveReport -> 0\nreport SaveReport -> 0\n")) << Log();
    EXPECT_NE(view->Document(), before);
    EXPECT_EQ(view->Document()->GetDocumentType(), sdtSheet);
    // Of the three reports only the last brought a usable image, so there is one save.
    EXPECT_EQ(site.saves, 1);
}

TEST_F(EmbeddedEditing, AFailureTellsTheContainerOfTheModalBox) {
    Script("answer OpenAutoDocumentByBody s:no number\n");
    Edit();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("ЗОРВЕН-График не может открыть документ."), std::string::npos) << boxes[0];
    // Disabled before the box and enabled again after it, once each.
    EXPECT_EQ(site.modal, "-+");
    EXPECT_NE(Log().find("Quit"), std::string::npos);
    // Embedded, another document closes the held one without asking.
    Script("");
    Edit();
    ASSERT_EQ(heldDocumentNumber, 1);
    view->AskCloseEditedDocument();
    // The single box is still the one from the failure, so no question was asked although a
    // document was held.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_NE(Log().find("CloseAutoDocument i4:1"), std::string::npos) << Log();
}

TEST_F(EmbeddedEditing, OpenEditingThatEndsClosesTheHeldDocument) {
    MyRemView* rem = view->Ole()->remView;
    ASSERT_EQ(rem->Open(true), plat::S_OK);
    EXPECT_EQ(plat::GetParent(view->GetHandle()), frame->GetHandle());
    Script("");
    Edit();
    ASSERT_EQ(heldDocumentNumber, 1);
    // Opening may already have notified the site, so only the increase from here on counts.
    const int changes = site.viewChanges;
    ASSERT_EQ(rem->Open(false), plat::S_OK);
    EXPECT_EQ(heldDocumentNumber, 0);
    EXPECT_NE(Log().find("CloseAutoDocument i4:1"), std::string::npos) << Log();
    EXPECT_EQ(site.viewChanges, changes + 1);
    EXPECT_FALSE(plat::IsWindowVisible(view->GetHandle()));
    EXPECT_TRUE(boxes.empty());
}

// Needs neither frame nor peer: the object is called directly, as automation would call it.
TEST(ViewerObject, ReportsReachTheViewOnlyWhileItLives) {
    const plat::TAutoClass& cls = ViewerAutoClass();
    EXPECT_EQ(cls.Name(), "MyZorvenView");
    EXPECT_NE(cls.Find("SaveReport"), plat::DISPID_UNKNOWN);
    EXPECT_NE(cls.Find("CloseReport"), plat::DISPID_UNKNOWN);
    EXPECT_NE(cls.Find("QuitServer"), plat::DISPID_UNKNOWN);
    auto* view = new MyZorvenView(nullptr);
    plat::IDispatch* object = MakeViewerObject(view);
    // The view dies while the test still holds the object. A late CloseReport must then still
    // return S_OK without reaching the deleted view.
    delete view;
    plat::DISPPARAMS params;
    params.args = {plat::VARIANT::I4(1)};
    plat::VARIANT result;
    EXPECT_EQ(object->Invoke(cls.Find("CloseReport"), 1049, plat::DISPATCH_METHOD, params, &result, nullptr,
                             nullptr),
              plat::S_OK);
    object->Release();
}

} // namespace

}  // namespace editing_test
