#include "viewer/app.h"
#include "viewer/bars.h"

#include <cstring>
#include <cstdlib>
#include <strings.h>

#include "documents/open_save_provider.h"
#include "platform/ui/window.h"
#include "platform/ui/x11_presenter.h"
#include "system/dde_server.h"
#include "viewer/frame.h"
#include "viewer/modules.h"
#include "viewer/reg_value.h"
#include "viewer/embedding.h"
#include "viewer/registration.h"
#include "viewer/strings.h"

char* commandLineFiles = nullptr;
int commandLineLength = 0;
bool printAndClose = false;
bool printedSomething = false;
bool embeddedRun = false;
std::string frameTitle;
std::string helpFileName;

namespace {
bool IsPrintSwitch(const char* argument) { return argument && strcasecmp(argument, "-p") == 0; }
} // namespace

void SplitCommandLine(int count, const char* const* arguments) {
    delete[] commandLineFiles;
    commandLineFiles = nullptr;
    commandLineLength = 0;
    printAndClose = false;
    if (count <= 0 || !arguments) return;
    std::size_t bytes = 1;
    for (int i = 0; i < count; ++i) {
        if (!arguments[i]) continue;
        if (IsPrintSwitch(arguments[i]))
            printAndClose = true;
        else
            bytes += std::strlen(arguments[i]) + 1;
    }
    commandLineFiles = new char[bytes + 1]();
    char* at = commandLineFiles;
    for (int i = 0; i < count; ++i) {
        if (!arguments[i] || IsPrintSwitch(arguments[i])) continue;
        std::size_t n = std::strlen(arguments[i]);
        std::memcpy(at, arguments[i], n);
        at += n + 1;
    }
    commandLineLength = int(bytes);
}

std::vector<std::string> CommandLineNames() {
    std::vector<std::string> names;
    if (!commandLineFiles) return names;
    for (const char* at = commandLineFiles; at < commandLineFiles + commandLineLength && *at;
         at += std::strlen(at) + 1)
        names.emplace_back(at);
    return names;
}

MyApp::MyApp() {}

MyApp::~MyApp() {
    dde_.reset();
    delete GetMainWindow();
}

MyFrame* MyApp::Frame() const { return dynamic_cast<MyFrame*>(GetMainWindow()); }

void MyApp::InitMainWindow() {
    auto* frame = new MyFrame(!printAndClose && !embeddedRun);
    SetMainWindow(frame);
    frame->Create();
    frame->Show(printAndClose || embeddedRun ? plat::SW_HIDE : plat::SW_SHOW);
    if (embeddedRun) return; // an embedded run has no DDE server
    // A shown frame takes the keyboard, in its document window.
    if (!printAndClose && frame->View()) frame->View()->SetFocus();
    dde_ = std::make_unique<DDEServer>("ZORVEN_Viewer");
    if (dde_->IsRunning()) {
        dde_->AddCommand("View", &DdeViewCommand);
        dde_->AddCommand("Print", &DdePrintCommand);
    }
}

plat::TOcRemView* MyApp::CreateOleObject(const void* link) { return ::CreateOleObject(Frame(), link); }

bool DdeViewCommand(const char* name) {
    if (!name || !*name) return false;
    auto* app = dynamic_cast<MyApp*>(plat::TApplication::Current());
    MyFrame* frame = app ? app->Frame() : nullptr;
    if (!frame || !frame->GetHandle() || !plat::IsWindow(frame->GetHandle())) return false;
    // The document-management provider may name another file; without one
    // the name stands as it is, cut to the buffer of 260.
    char mapped[260] = {};
    OpenSaveProvider_StartOpenDocument(name, mapped, int(sizeof mapped), false);
    const std::string buffer = mapped;
    // An empty answer names nothing: a command from outside never opens the
    // Open dialog.
    if (buffer.empty()) return false;
    const std::string shown = frame->ShownFileName();
    if (shown.empty() || shown != buffer) frame->OpenDocument(buffer.c_str(), nullptr, true);
    // Only the named file, now shown, counts as done: a failed open leaves
    // the document shown before, which Print must not print.
    return frame->ShownFileName() == buffer;
}

bool DdePrintCommand(const char* name) {
    if (!DdeViewCommand(name)) return false;
    auto* app = dynamic_cast<MyApp*>(plat::TApplication::Current());
    plat::SendMessage(app->Frame()->GetHandle(), plat::WM_COMMAND, kCmdPrint, 0);
    return true;
}

void InitViewerGlobals() {
    frameTitle = ViewerString(IDS_FRAME_TITLE);
    helpFileName = ViewerString(IDS_HELP_FILE);
    commandLineFiles = nullptr;
    regValue = new RegValue;
}

void FreeViewerGlobals() {
    FreePendingRemViews();
    delete regValue; // writes the window settings
    regValue = nullptr;
    delete[] commandLineFiles;
    commandLineFiles = nullptr;
    commandLineLength = 0;
    frameTitle.clear();
    helpFileName.clear();
}

namespace {
// The registration switches end a run at once.
bool IsRegistrationSwitch(const char* argument) {
    if (*argument == '-' || *argument == '/') ++argument;
    return strcasecmp(argument, "RegServer") == 0 || strcasecmp(argument, "UnregServer") == 0 ||
           strcasecmp(argument, "TypeLib") == 0;
}

// The registration work of a switch.
void Register(const char* argument) {
    if (*argument == '-' || *argument == '/') ++argument;
    if (strcasecmp(argument, "RegServer") == 0) RegisterServer(ProgramPath());
    else if (strcasecmp(argument, "UnregServer") == 0) UnregisterServer();
}
} // namespace

int OwlMain(int argc, char** argv) {
    // "-Embedding" is the OLE framework's: no file name.
    std::vector<char*> arguments;
    embeddedRun = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i] + (argv[i][0] == '-' || argv[i][0] == '/');
        if (strcasecmp(a, "Embedding") == 0) embeddedRun = true;
        else arguments.push_back(argv[i]);
    }
    runsEmbedded = embeddedRun; // the bars leave out what an embedded run has not
    SplitCommandLine(int(arguments.size()), arguments.data());
    RegisterShellCommands();
    for (int i = 1; i < argc; ++i)
        if (IsRegistrationSwitch(argv[i])) {
            Register(argv[i]);
            return 0;
        }
    MyApp app;
    app.InitMainWindow();
    // A display that goes away ends the run as a close does: the frame's
    // place and the view's options are kept.
    plat::SetDisplayLostHandler([] {
        auto* lost = dynamic_cast<MyApp*>(plat::TApplication::Current());
        if (lost && lost->Frame() && lost->Frame()->GetHandle()) plat::DestroyWindow(lost->Frame()->GetHandle());
        FreeViewerGlobals();
    });
    if (const char* display = std::getenv("DISPLAY"); !printAndClose && display && *display)
        plat::AttachX11Presenter();
    // The message loop; the view's command keys go to the frame first.
    plat::MSG msg;
    while (plat::GetMessage(&msg)) {
        MyFrame* frame = app.Frame();
        if (frame && frame->TranslateAccelerator(msg)) continue;
        plat::TranslateMessage(&msg);
        plat::DispatchMessage(&msg);
    }
    int status = int(msg.wParam);
    plat::DetachX11Presenter();
    if (printAndClose) return printedSomething ? 0 : 1;
    return status;
}
