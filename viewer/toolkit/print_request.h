#pragma once
// How the program asks a view module to print. The module's Print takes no
// arguments: while a request is current (a print the user chose: the menu,
// Ctrl+P, the tool bar) the module shows its print dialog over the request's
// window and says in done where the output went, for the status bar; without
// one (a "-p" run, the DDE command "Print") it prints at once where the
// printer settings say.
#include <string>

#include "platform/ui/window.h"

struct ItPrintRequest {
    plat::HWND owner = nullptr; // the window the dialog is shown over
    std::string done;           // the module's: where the output went ("" none)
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
