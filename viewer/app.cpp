#include "viewer/app.h"
#include "viewer/about.h"
#include "viewer/bars.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <strings.h>

#include "documents/open_save_provider.h"
#include "platform/dde/dde.h"
#include "platform/kernel/files.h"
#include "platform/ui/direct_write.h"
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
bool printWithoutDialog = false;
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

namespace {
// A viewer started together with the first one waits until the first one's
// frame is on the screen, which its DDE server listening tells, so that the
// desktop places its own apart from it; a few seconds at most, and not once
// the first one has gone.
void WaitForFirstViewer() {
    for (int waited = 0; waited < 3000 && !plat::DdeServiceRunning(kAppName) && plat::DdeServiceClaimed(kAppName);
         waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
} // namespace

void MyApp::InitMainWindow() {
    // The saved place is the first viewer's: one started while another
    // shows is placed by the desktop, or the two would cover each other.
    // The first viewer is the one that claims the DDE service, before its
    // frame is made: of viewers started together exactly one is the first.
    // An embedded run has no DDE server.
    const bool another =
        !embeddedRun && !plat::DdeClaimService(kAppName) && plat::DdeServiceClaimed(kAppName);
    if (another) WaitForFirstViewer();
    auto* frame = new MyFrame(!printAndClose && !embeddedRun, !another);
    SetMainWindow(frame);
    frame->Create();
    frame->Show(printAndClose || embeddedRun ? plat::SW_HIDE : frame->ShowMode());
    if (embeddedRun) return; // an embedded run has no DDE server
    // A shown frame takes the keyboard, in its document window.
    if (!printAndClose && frame->View()) frame->View()->SetFocus();
    dde_ = std::make_unique<DDEServer>(kAppName); // takes the claim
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
    printWithoutDialog = true;
    plat::SendMessage(app->Frame()->GetHandle(), plat::WM_COMMAND, kCmdPrint, 0);
    printWithoutDialog = false;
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
// The switch an argument names without its leading "-" or "/", or null when
// it is no switch of that form.
const char* SwitchName(const char* argument) {
    return *argument == '-' || *argument == '/' ? argument + 1 : nullptr;
}

// The registration switches end a run at once.
bool IsRegistrationSwitch(const char* argument) {
    if (const char* name = SwitchName(argument)) argument = name;
    return strcasecmp(argument, "RegServer") == 0 || strcasecmp(argument, "UnregServer") == 0 ||
           strcasecmp(argument, "TypeLib") == 0;
}

bool IsEmbeddingSwitch(const char* argument) {
    const char* name = SwitchName(argument);
    return name && strcasecmp(name, "Embedding") == 0;
}

// An argument that starts with "-" and that the program does not know.
bool IsUnknownSwitch(const char* argument) {
    return argument[0] == '-' && argument[1] && !IsPrintSwitch(argument) && !IsRegistrationSwitch(argument) &&
           !IsEmbeddingSwitch(argument);
}

// The registration work of a switch.
void Register(const char* argument) {
    if (const char* name = SwitchName(argument)) argument = name;
    if (strcasecmp(argument, "RegServer") == 0) RegisterServer(ProgramPath());
    else if (strcasecmp(argument, "UnregServer") == 0) UnregisterServer();
}

constexpr const char* kUsage =
    "Usage: z5view [-p] [DOCUMENT...]\n"
    "       z5view RegServer | UnregServer\n"
    "       z5view --help | --version\n"
    "\n"
    "Shows drawing sheets (.zdr), fragments (.zfr), text documents (.zdw) and\n"
    "specifications (.zsp). Parts (.zpt) and assemblies (.zas) do not open: a\n"
    "box (with -p, standard error) says that the viewer does not show documents\n"
    "of that kind. Of several documents the first one that opens is shown, and\n"
    "the others are named on the standard error as not shown.\n"
    "\n"
    "  -p           print the document instead of showing it, then end: as a PDF\n"
    "               beside the document (a.zdr to a.pdf; a.zdr.pdf when a document\n"
    "               of another kind named a lies beside it), unless the printer\n"
    "               settings name another file or a print command; says where it\n"
    "               printed (\"a.zdr: printed to a.pdf\"). The status is 0 only\n"
    "               when something was printed. Of several documents the first one\n"
    "               that opens is printed, and the names after it are listed as not\n"
    "               printed\n"
    "  RegServer    register the viewer for this user: a desktop entry, the\n"
    "               document types and the shell commands View and Print\n"
    "  UnregServer  remove exactly that registration\n"
    "  -h, --help   show this text and end\n"
    "  --version    show the viewer's version and end\n"
    "\n"
    "Without -p the viewer needs an X display ($DISPLAY).\n";

// "z5view 5.11 (build 01, 13.12.2026)", from the program's version block.
std::string VersionLine() {
    VersionValues values = ReadVersionValues(ViewerModule());
    std::string line = "z5view " + (values.version.empty() ? std::string("?") : values.version);
    std::string details = values.build.empty() ? std::string() : "build " + values.build;
    if (!values.date.empty()) details += (details.empty() ? "" : ", ") + values.date;
    if (!details.empty()) line += " (" + details + ")";
    return line + "\n";
}

// The answer to a command line that asks for help or the version, or that
// the program cannot run: its exit status, or -1 to go on.
int AnswerCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs(VersionLine().c_str(), stdout);
            return 0;
        }
    for (int i = 1; i < argc; ++i)
        if (IsUnknownSwitch(argv[i])) {
            std::fprintf(stderr, "z5view: unknown switch \"%s\"\nTry \"z5view --help\" for the switches.\n",
                         argv[i]);
            return 2;
        }
    return -1;
}
} // namespace

int OwlMain(int argc, char** argv) {
    if (int answer = AnswerCommandLine(argc, argv); answer >= 0) {
        // An answer changes nothing: no window settings are written.
        if (regValue) regValue->doNotSave = 1;
        return answer;
    }
    // "-Embedding" is the OLE framework's: no file name.
    std::vector<char*> arguments;
    embeddedRun = false;
    for (int i = 1; i < argc; ++i) {
        if (IsEmbeddingSwitch(argv[i])) embeddedRun = true;
        else arguments.push_back(argv[i]);
    }
    runsEmbedded = embeddedRun; // the bars leave out what an embedded run has not
    SplitCommandLine(int(arguments.size()), arguments.data());
    // A window is never held up by a pipe or device it writes to: the write
    // goes on in the window's loop, with its progress shown; a print run
    // waits there as any program of the command line does.
    plat::SetDirectWritesWait(printAndClose);
    if (!printAndClose) plat::SetDirectWriteDriver(plat::WriteDirectlyInLoop);
    RegisterShellCommands();
    for (int i = 1; i < argc; ++i)
        if (IsRegistrationSwitch(argv[i])) {
            Register(argv[i]);
            return 0;
        }
    if (printAndClose && CommandLineNames().empty()) {
        std::fputs("z5view: -p: no document was named to print\n", stderr);
        return 1;
    }
    // A run that shows its window needs the display; an embedded run shows
    // in its container and goes on without one.
    const char* display = std::getenv("DISPLAY");
    if (!printAndClose && !plat::AttachX11Presenter() && !embeddedRun) {
        if (display && *display)
            std::fprintf(stderr, "z5view: cannot open display \"%s\"\n", display);
        else
            std::fputs("z5view: cannot open display \"\" (DISPLAY is not set)\n", stderr);
        return 1;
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
