#pragma once
// How the program asks a view module to print. The module's Print takes no
// arguments: while a request is current (a print the user chose: the menu,
// Ctrl+P, the tool bar) the module shows its print dialog over the request's
// window and says in done where the output went, for the status bar; without
// one (the DDE command "Print") it prints at once where the printer settings
// say. A request that does not ask (a "-p" run) prints at once too, and the
// module names in file the PDF it wrote, or in command the print command;
// when it cannot print, it shows no box but says why in failure, in the
// words of the program's standard error (English, one line).
#include <string>

#include "platform/ui/window.h"

struct ItPrintRequest {
    plat::HWND owner = nullptr; // the window the dialog is shown over
    std::string done;           // the module's: where the output went ("" none)
    bool ask = true;            // false: no dialog, print where the settings say
    std::string file;           // the module's, asked for nothing: the PDF written
    std::string command;        // ... or the command that printed it
    std::string failure;        // ... or why it printed nothing
};

// The request of the print that runs now, or null.
ItPrintRequest* ItCurrentPrintRequest();

// Makes a request current for its lifetime.
class ItPrintScope {
public:
    explicit ItPrintScope(ItPrintRequest& request);
    ~ItPrintScope();
    ItPrintScope(const ItPrintScope&) = delete;
    ItPrintScope& operator=(const ItPrintScope&) = delete;

private:
    ItPrintRequest* previous_;
};
