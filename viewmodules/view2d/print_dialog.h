#pragma once
// The 2D module's print dialog: where the document goes (a PDF file, typed
// or chosen with the Save dialog, or one of the printers lpstat lists,
// printed with lp; a PDF that is there already is replaced only when the
// user agrees), which pages (all, or from-to of a document of several), and
// how (fitted to an A4 sheet, or 1:1 on paper of the sheet's own size). A
// name typed is taken as the Save dialog takes it (TypedFileName): blanks at
// its ends are its own only where a file has them.
#include <functional>
#include <string>
#include <vector>

#include "gui/dialogs.h"
#include "platform/ui/message_box.h"

enum : unsigned {
    IDD_PRINT = 600,
    IDC_PRINT_TO_FILE = 201,
    IDC_PRINT_FILE = 202,
    IDC_PRINT_BROWSE = 203,
    IDC_PRINT_TO_PRINTER = 204,
    IDC_PRINT_PRINTERS = 205,
    IDC_PRINT_ALL = 211,
    IDC_PRINT_RANGE = 212,
    IDC_PRINT_FROM = 213,
    IDC_PRINT_TO = 214,
    IDC_PRINT_FIT = 221,
    IDC_PRINT_ACTUAL = 222,
};

// What the user chose; the dialog starts from it.
struct PrintChoice {
    bool toPrinter = false;
    std::string file;    // the PDF
    std::string printer; // lp's name for it
    int from = 1, to = 1; // pages from 1, both included
    bool fit = false;    // fitted to A4, else 1:1
};

class View2DPrintDialog : public SiDialog {
public:
    // Prints the choice to its file while the dialog is open: false when the
    // file could not be written (told in a box), and the dialog stays with
    // the name as typed.
    using PrintToFile = std::function<bool(const PrintChoice&)>;

    // A document of pageCount pages; printers: the names lpstat gave (none:
    // the printer cannot be chosen).
    View2DPrintDialog(plat::TWindow* parent, PrintChoice& choice, int pageCount,
                      std::vector<std::string> printers, PrintToFile printToFile);

    void SetupWindow() override;
    void CmOk();
    void CmBrowse();
    // Enables the controls that belong to the choices made.
    void Enable();
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

    // For tests: acts for the user once the dialog is set up.
    static std::function<void(View2DPrintDialog&)> script;

private:
    PrintChoice& choice_;
    int pageCount_;
    std::vector<std::string> printers_;
    PrintToFile printToFile_;
    std::string replaceAgreed_; // the file the Save dialog agreed to replace
};

// Why a PDF cannot be made at path, as the line that follows its name in the
// box that says so ("\r\nпапки нет", in the ANSI code page); "" when nothing
// stands in the way. A print that failed gives its last error: what it says
// when the file system shows nothing in the way.
std::string PrintFileFault(const std::string& path, uint32_t error = 0);
// The caption of the print's boxes, as of its dialog («Печать», in the ANSI
// code page).
const char* PrintCaption();
// The box that says a PDF could not be made at path, and why: with the error
// icon, or the exclamation of the Save dialog's refusals for a name refused
// before anything was written.
void ShowPrintFileFailure(const std::string& path, uint32_t error = 0, unsigned icon = plat::MB_ICONSTOP);

// The printers "lpstat -e" lists, one a line; none when it fails or is not
// installed.
std::vector<std::string> ListPrinters();
// Prints the file on the printer with "lp -d printer file" (no shell sees
// either name); false with why (lp's first line of errors, or its status)
// when it fails.
bool SendToPrinter(const std::string& printer, const std::string& file, std::string& why);
