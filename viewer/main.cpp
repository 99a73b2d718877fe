// z5view: the document viewer program.
//
//   z5view [-p] [document...]
//
// Opens the first document of the list that opens and shows it; with "-p"
// prints it instead (as a PDF, see the 2D view module) and ends, with status
// 0 only when something was printed. "RegServer", "UnregServer" and "TypeLib"
// end the run at once.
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
