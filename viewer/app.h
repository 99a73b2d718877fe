#pragma once
// The program from start to end: the command line with its print switch
// "-p", the application with its DDE server ("ZORVEN_Viewer", topic
// "System", commands "View" and "Print"), and the start-up and exit
// routines.
#include <memory>
#include <string>
#include <vector>

#include "platform/owl/window.h"

class DDEServer;
namespace plat {
class TOcRemView;
}
class MyFrame;

// The file names of the command line, each ended by a NUL, the list by one
// more; null when there were no arguments.
extern char* commandLineFiles;
// Bytes in commandLineFiles with the final NUL; 0 only without arguments.
extern int commandLineLength;
// "-p" was given: print the document opened, then close.
extern bool printAndClose;
// The run serves embedded objects ("-Embedding"): hidden frame, no DDE.
extern bool embeddedRun;
// Something was printed in this run (the print run's exit status).
extern bool printedSomething;
// Set while the DDE command "Print" prints: at once, without the dialog.
extern bool printWithoutDialog;
extern std::string frameTitle;
extern std::string helpFileName;

// Rebuilds the three from an argument vector (without the program's path).
void SplitCommandLine(int count, const char* const* arguments);
// The names of commandLineFiles.
std::vector<std::string> CommandLineNames();

// The DDE commands: open the named file (not again when it is shown under
// the same name); open it and print it. False for a text without a name, when
// there is no frame, or when the named file is not the one shown afterwards.
bool DdeViewCommand(const char* name);
bool DdePrintCommand(const char* name);

class MyApp : public plat::TApplication {
public:
    MyApp();
    // Deletes the DDE server first.
    ~MyApp() override;

    // Makes the frame (hidden when printing) and the DDE server.
    void InitMainWindow();
    MyFrame* Frame() const;
    // The embedded view's remote view for a container (null: refused).
    plat::TOcRemView* CreateOleObject(const void* link);
    DDEServer* Dde() const { return dde_.get(); }

private:
    std::unique_ptr<DDEServer> dde_;
};

// Start-up routines (before OwlMain) and exit routines (after).
void InitViewerGlobals();
void FreeViewerGlobals();
// The entry routine: the command line, the registration switches, the run.
// Its result is the program's exit status.
int OwlMain(int argc, char** argv);
