/*
 * Asks the user where, which pages and at what scale to print, and talks to the printing system by
 * running its command-line programs. The dialog is filled from the caller's choice, keeps its
 * controls in step with the radio buttons, and writes the choice back only once OK has passed its
 * checks. A PDF is made through the callback while the dialog is still open, so a failure lets the
 * user try again; printing on paper is left to the caller. Listing printers and sending a file
 * both go through one helper that waits for the program to end.
 */
#include "viewmodules/view2d/print_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"
#include "platform/ui/buttons.h"
#include "platform/ui/dialog.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/message_box.h"
#include "system/sys_utils.h"

extern char** environ;

using namespace plat;

std::function<void(View2DPrintDialog&)> View2DPrintDialog::script;

namespace {
constexpr uint32_t kDefPushButton = 0x01, kGroupBox = 0x07, kAutoHScroll = 0x80;

TModule* PrintModule() {
    // The static is built on the first call only, so the module and its dialog template are
    // registered once and every dialog shares them.
    static TModule module = [] {
        HINSTANCE m = RegisterModule("z5view05", reinterpret_cast<const void*>(&PrintModule));
        DialogDecl d;
        d.style = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
        d.cx = 264;
        d.cy = 164;
        d.caption = "Печать";
        d.pointSize = 8;
        d.font = "MS Sans Serif";
        const uint32_t v = WS_VISIBLE, t = WS_VISIBLE | WS_TABSTOP;
        const uint32_t radio = t | BS_AUTORADIOBUTTON;
        // The order matters: WS_GROUP on a radio button starts a new group, and an automatic radio
        // button clears the others of its own group. The file and printer buttons stay one group
        // although the edit and the browse button stand between them.
        d.items = {
            {"BUTTON", "Куда", unsigned(-1), v | kGroupBox, 7, 4, 250, 56},
            {"BUTTON", "В &файл PDF", IDC_PRINT_TO_FILE, radio | WS_GROUP, 14, 17, 54, 10},
            {"EDIT", "", IDC_PRINT_FILE, t | WS_BORDER | kAutoHScroll, 70, 16, 130, 12},
            {"BUTTON", "&Обзор...", IDC_PRINT_BROWSE, t, 204, 15, 46, 14},
            {"BUTTON", "На &принтер", IDC_PRINT_TO_PRINTER, radio, 14, 39, 54, 10},
            {"COMBOBOX", "", IDC_PRINT_PRINTERS, t | WS_VSCROLL | CBS_DROPDOWNLIST, 70, 38, 180, 60},
            {"BUTTON", "Страницы", unsigned(-1), v | kGroupBox, 7, 64, 250, 32},
            {"BUTTON", "&Все", IDC_PRINT_ALL, radio | WS_GROUP, 14, 78, 40, 10},
            {"BUTTON", "&с", IDC_PRINT_RANGE, radio, 70, 78, 20, 10},
            {"EDIT", "", IDC_PRINT_FROM, t | WS_BORDER, 92, 77, 28, 12},
            {"STATIC", "по", unsigned(-1), v, 126, 79, 12, 8},
            {"EDIT", "", IDC_PRINT_TO, t | WS_BORDER, 140, 77, 28, 12},
            {"BUTTON", "Масштаб", unsigned(-1), v | kGroupBox, 7, 100, 250, 32},
            {"BUTTON", "В&писать в лист A4", IDC_PRINT_FIT, radio | WS_GROUP, 14, 114, 90, 10},
            {"BUTTON", "&1:1", IDC_PRINT_ACTUAL, radio, 120, 114, 40, 10},
            {"BUTTON", "OK", unsigned(IDOK), t | kDefPushButton | WS_GROUP, 140, 142, 55, 14},
            {"BUTTON", "Отмена", unsigned(IDCANCEL), t, 202, 142, 55, 14},
        };
        AddDialog(m, unsigned(IDD_PRINT), d);
        return TModule(m);
    }();
    return &module;
}

std::string Text(HWND dialog, int id) {
    char text[1024] = {};
    GetDlgItemText(dialog, id, text, int(sizeof text));
    return text;
}

// Checks one radio button of a pair and clears the other.
void Choose(HWND dialog, int chosen, int other) {
    CheckDlgButton(dialog, chosen, BST_CHECKED);
    CheckDlgButton(dialog, other, BST_UNCHECKED);
}

// A page number as typed: 0 for what is none.
int PageNumber(const std::string& text) {
    // The whole text must be used up and the value lie in 1 to 99999: "12" gives 12, while "",
    // "12a", "0", "-3" and "100000" give 0. A number too big for long comes back from strtol as
    // its limit and fails the upper bound too.
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0' && value > 0 && value < 100000 ? int(value) : 0;
}

// Runs the program with the arguments, without a shell; its standard output
// into out (when given), its standard error into errors. Its exit status, or
// -1 when it could not be run.
int Run(const std::vector<std::string>& arguments, std::string* out, std::string& errors) {
    char outName[] = "/tmp/z5outXXXXXX", errName[] = "/tmp/z5errXXXXXX";
    // Files rather than pipes take the output: the parent reads only after the program has ended,
    // and a full pipe would leave both waiting for each other.
    int outFd = mkstemp(outName), errFd = mkstemp(errName);
    if (outFd < 0 || errFd < 0) {
        if (outFd >= 0) close(outFd), unlink(outName);
        if (errFd >= 0) close(errFd), unlink(errName);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    // argv wants writable strings, and its pointers lead into args, so args must stay unchanged
    // until the spawn is done.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    // The program is looked up on PATH. If the spawn fails, status keeps its -1.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        // A signal may interrupt the wait; it is then taken up again, so the child's status is not
        // lost.
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        // A program killed by a signal has no exit status and counts as -1.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    auto slurp = [](int fd) {
        std::string text;
        char buffer[4096];
        // The child's descriptors share their file offset with these, so after its writes the
        // offset stands at the end; without the rewind nothing would be read.
        lseek(fd, 0, SEEK_SET);
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
        close(fd);
        return text;
    };
    std::string output = slurp(outFd);
    errors = slurp(errFd);
    unlink(outName);
    unlink(errName);
    if (out) *out = output;
    return status;
}
} // namespace

// Each of the four radio buttons for destination and pages leads to Enable, since a click on any
// of them changes which controls apply. The scale pair has no entry because nothing depends on it.
// The zero entry ends the table.
TResponseTableEntry<GENERIC> View2DPrintDialog::__entries[] = {
    {WM_COMMAND, IDOK, &OwlVoid<&View2DPrintDialog::CmOk>},
    {WM_COMMAND, IDC_PRINT_BROWSE, &OwlVoid<&View2DPrintDialog::CmBrowse>},
    {WM_COMMAND, IDC_PRINT_TO_FILE, &OwlVoid<&View2DPrintDialog::Enable>},
    {WM_COMMAND, IDC_PRINT_TO_PRINTER, &OwlVoid<&View2DPrintDialog::Enable>},
    {WM_COMMAND, IDC_PRINT_ALL, &OwlVoid<&View2DPrintDialog::Enable>},
    {WM_COMMAND, IDC_PRINT_RANGE, &OwlVoid<&View2DPrintDialog::Enable>},
    {0, 0, nullptr},
};

// TWindow is a virtual base, so this most derived class must construct it itself. The choice is
// kept by reference and must outlive the dialog.
View2DPrintDialog::View2DPrintDialog(TWindow* parent, PrintChoice& choice, int pageCount,
                                     std::vector<std::string> printers, PrintToFile printToFile)
    : TWindow(parent, nullptr, PrintModule()),
      SiDialog(parent, TResId(unsigned(IDD_PRINT)), PrintModule(), false), choice_(choice),
      pageCount_(pageCount), printers_(std::move(printers)), printToFile_(std::move(printToFile)) {}

void View2DPrintDialog::SetupWindow() {
    SiDialog::SetupWindow();
    plat::SetWindowFileName(GetDlgItem(HWindow, IDC_PRINT_FILE), choice_.file);
    // Names go in by the order of printers_, and the combo has no sorting style, so a combo index
    // is also an index into printers_; CmOk relies on that.
    for (const std::string& printer : printers_)
        plat::SendMessage(GetDlgItem(HWindow, IDC_PRINT_PRINTERS), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(printer.c_str()));
    // A remembered printer that is no longer listed falls back to the first one.
    std::size_t selected = 0;
    for (std::size_t i = 0; i < printers_.size(); ++i)
        if (printers_[i] == choice_.printer) selected = i;
    if (!printers_.empty()) plat::SendMessage(GetDlgItem(HWindow, IDC_PRINT_PRINTERS), CB_SETCURSEL, WPARAM(selected), 0);
    // A remembered wish for the printer gives way to the file when no printer is listed.
    const bool toPrinter = choice_.toPrinter && !printers_.empty();
    Choose(HWindow, toPrinter ? IDC_PRINT_TO_PRINTER : IDC_PRINT_TO_FILE,
           toPrinter ? IDC_PRINT_TO_FILE : IDC_PRINT_TO_PRINTER);
    // Pages start at "all" each time, with 1 and the page count in the edits; the range in the
    // choice is not restored.
    Choose(HWindow, IDC_PRINT_ALL, IDC_PRINT_RANGE);
    SetDlgItemText(HWindow, IDC_PRINT_FROM, "1");
    SetDlgItemText(HWindow, IDC_PRINT_TO, std::to_string(pageCount_).c_str());
    Choose(HWindow, choice_.fit ? IDC_PRINT_FIT : IDC_PRINT_ACTUAL, choice_.fit ? IDC_PRINT_ACTUAL : IDC_PRINT_FIT);
    // Comes after the radio buttons are set, because it reads their state; the script runs last
    // and finds the dialog complete.
    Enable();
    if (script) script(*this);
}

void View2DPrintDialog::Enable() {
    // Without a printer listed, only a file can be chosen; a document of one
    // page has no range.
    plat::EnableWindow(GetDlgItem(HWindow, IDC_PRINT_TO_PRINTER), !printers_.empty());
    const bool toPrinter = IsDlgButtonChecked(HWindow, IDC_PRINT_TO_PRINTER) == BST_CHECKED;
    plat::EnableWindow(GetDlgItem(HWindow, IDC_PRINT_PRINTERS), toPrinter);
    plat::EnableWindow(GetDlgItem(HWindow, IDC_PRINT_FILE), !toPrinter);
    plat::EnableWindow(GetDlgItem(HWindow, IDC_PRINT_BROWSE), !toPrinter);
    plat::EnableWindow(GetDlgItem(HWindow, IDC_PRINT_RANGE), pageCount_ > 1);
    // The button's state is combined with the page count, so the two edits stay disabled for a
    // single page.
    const bool range = IsDlgButtonChecked(HWindow, IDC_PRINT_RANGE) == BST_CHECKED;
    plat::EnableWindow(GetDlgItem(HWindow, IDC_PRINT_FROM), range && pageCount_ > 1);
    plat::EnableWindow(GetDlgItem(HWindow, IDC_PRINT_TO), range && pageCount_ > 1);
}

void View2DPrintDialog::CmBrowse() {
    char name[4096] = {};
    // At most 4095 bytes are copied into the zeroed buffer, so the name stays terminated.
    plat::WindowFileName(GetDlgItem(HWindow, IDC_PRINT_FILE)).copy(name, sizeof name - 1);
    OPENFILENAME ofn;
    ofn.owner = HWindow;
    ofn.filter = "PDF (*.pdf)|*.pdf|";
    ofn.file = name;
    ofn.maxFile = sizeof name;
    ofn.defExt = "pdf";
    ofn.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
    // When the user cancels, both the typed name and any earlier agreement stay as they were.
    if (GetSaveFileName(ofn)) {
        plat::SetWindowFileName(GetDlgItem(HWindow, IDC_PRINT_FILE), name);
        replaceAgreed_ = name; // the Save dialog asked already
    }
}

// Checks run from the cheapest to the question about replacing, and each refusal returns with the
// dialog open and the choice untouched.
void View2DPrintDialog::CmOk() {
    // Requiring a listed printer here also guarantees that printers_ has an element to index
    // below.
    const bool toPrinter = IsDlgButtonChecked(HWindow, IDC_PRINT_TO_PRINTER) == BST_CHECKED && !printers_.empty();
    const std::string file = plat::TypedFileName(plat::WindowFileName(GetDlgItem(HWindow, IDC_PRINT_FILE)));
    if (!toPrinter && file.empty()) {
        SysMessageBox(Utf8ToCodePage("Укажите имя файла PDF.").c_str(), PrintCaption(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    int from = 1, to = pageCount_;
    if (IsDlgButtonChecked(HWindow, IDC_PRINT_RANGE) == BST_CHECKED && pageCount_ > 1) {
        from = PageNumber(Text(HWindow, IDC_PRINT_FROM));
        to = PageNumber(Text(HWindow, IDC_PRINT_TO));
        // Text that is no number arrives as 0 and fails here as well. With 5 pages, 2 to 4 passes,
        // while 4 to 2, 0 to 3 and 2 to 6 are refused.
        if (from < 1 || to < from || to > pageCount_) {
            char text[128];
            std::snprintf(text, sizeof text, "Укажите страницы от 1 до %d.", pageCount_);
            SysMessageBox(Utf8ToCodePage(text).c_str(), PrintCaption(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    // A file that cannot be made is told here, and the dialog stays with
    // the name as typed.
    if (!toPrinter && !PrintFileFault(file).empty()) {
        // Error 0, since no write has been tried yet.
        ShowPrintFileFailure(file, 0, MB_ICONEXCLAMATION);
        plat::SetFocus(GetDlgItem(HWindow, IDC_PRINT_FILE));
        return;
    }
    // A file that is there already is replaced only when the user agrees
    // (in the words of the Save dialog, which asked already for its choice);
    // a pipe or a device is written to, not replaced, and nobody is asked.
    if (!toPrinter && file != replaceAgreed_ && plat::WriteReplacesFile(file)) {
        if (SysMessageBox(plat::ReplaceQuestion(file).c_str(), PrintCaption(), plat::ReplaceQuestionStyle()) !=
            IDYES)
            return;
    }
    // The choice is filled before the callback runs because the callback prints from it. If that
    // print fails, the choice keeps these values while the dialog stays open.
    choice_.toPrinter = toPrinter;
    choice_.file = file;
    if (toPrinter) {
        LRESULT index = plat::SendMessage(GetDlgItem(HWindow, IDC_PRINT_PRINTERS), CB_GETCURSEL, 0, 0);
        // With nothing selected the index is negative, and the first printer is taken.
        choice_.printer = printers_[index >= 0 && std::size_t(index) < printers_.size() ? std::size_t(index) : 0];
    }
    choice_.from = from;
    choice_.to = to;
    choice_.fit = IsDlgButtonChecked(HWindow, IDC_PRINT_FIT) == BST_CHECKED;
    // Without a callback the dialog simply closes with the choice filled in.
    if (!toPrinter && printToFile_ && !printToFile_(choice_)) {
        plat::SetFocus(GetDlgItem(HWindow, IDC_PRINT_FILE));
        return;
    }
    TDialog::CmOk();
}

bool View2DPrintDialog::Find(TEventInfo& info, TEqualOperator equal) {
    // The dialog's own entries come first; whatever they lack goes to the base class.
    return SearchEntries(__entries, info, equal) || SiDialog::Find(info, equal);
}

// Without a fault the result has no line break either, so callers can test it with empty(), as
// CmOk does.
std::string PrintFileFault(const std::string& path, uint32_t error) {
    const std::string words = plat::WriteFailureWords(path, error);
    return words.empty() ? std::string() : plat::Utf8ToCodePage("\r\n" + words);
}

void ShowPrintFileFailure(const std::string& path, uint32_t error, unsigned icon) {
    // Only the fixed words are converted here; the fault text already comes back in the code page,
    // and converting it again would garble it.
    const std::string text = plat::Utf8ToCodePage("Не удалось записать файл печати\r\n") + plat::DisplayName(path) +
                             PrintFileFault(path, error);
    SysMessageBox(text.c_str(), PrintCaption(), icon);
}

const char* PrintCaption() {
    // Static, so the pointer handed out stays valid after the return.
    static const std::string caption = plat::Utf8ToCodePage("Печать");
    return caption.c_str();
}

std::vector<std::string> ListPrinters() {
    std::string out, errors;
    std::vector<std::string> printers;
    // A missing lpstat (-1) and a failing one both give an empty list, which makes the dialog
    // offer only the file.
    if (Run({"lpstat", "-e"}, &out, errors) != 0) return printers;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) printers.push_back(line);
    }
    return printers;
}

bool SendToPrinter(const std::string& printer, const std::string& file, std::string& why) {
    std::string errors;
    const int status = Run({"lp", "-d", printer, file}, nullptr, errors);
    if (status == 0) return true;
    // Without a line break find gives npos, and substr then takes the whole text.
    const std::size_t end = errors.find('\n');
    why = errors.substr(0, end);
    // lp may fail without a word, so why is never left empty on failure.
    if (why.empty()) why = status < 0 ? "lp cannot be run" : "lp ended with status " + std::to_string(status);
    return false;
}
