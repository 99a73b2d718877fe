// z5view: the document viewer program.
//
//   z5view [-p] [document...]
//   z5view RegServer | UnregServer
//   z5view --help | --version
//
// Opens the first document of the list that opens and shows it; with "-p"
// prints it instead (as a PDF, see the 2D view module) and ends, with status
// 0 only when something was printed. "RegServer", "UnregServer" and "TypeLib"
// end the run at once. A run that shows its window ends at once with status 1
// when it cannot open the display.
#include "viewer/app.h"
#include "viewer/modules.h"

int main(int argc, char** argv) {
    // The start-up routines, in their order.
    InitViewerModules();
    InitViewerGlobals();
    int status = OwlMain(argc, argv);
    // The exit routines.
    FreeViewerModules();
    FreeViewerGlobals();
    return status;
}
