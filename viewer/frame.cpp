#include "viewer/frame.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "gui/gdc.h"
#include "platform/ui/drop.h"
#include "platform/ui/window.h"
#include "system/sys_utils.h"
#include "viewer/app.h"
#include "viewer/modules.h"
#include "viewer/open.h"
#include "viewer/reg_value.h"

namespace {
constexpr unsigned kBoxFlags = 0x10040; // information icon, to the foreground
constexpr double kWheelStep = 1.25;
} // namespace

// ---- The view window ---------------------------------------------------------

MyZorvenView::MyZorvenView(plat::TWindow* frame) : plat::TWindow(frame) {
    Attr.Style = plat::WS_CHILD | plat::WS_VISIBLE;
}

MyZorvenView::~MyZorvenView() {
    if (view2d_) view2d_->Destroy();
}

void MyZorvenView::SetupWindow() {
    plat::TWindow::SetupWindow();
    view2d_ = CreateView2D();
    if (view2d_) {
        view2d_->Init();
        view2d_->ApplyOptions();
        view2d_->SetWindowRect(GetClientRect());
    }
}

void MyZorvenView::ShowDocument(const char* name, ZorvenDocument* document, bool reshow, int page) {
    if (view2d_) view2d_->SetDocument(nullptr, -1, false);
    document_.reset(document);
    fileName_ = name ? name : "";
    if (view2d_) {
        view2d_->SetWindowRect(GetClientRect());
        view2d_->SetDocument(document, page, reshow);
    }
    Invalidate(false);
}

bool MyZorvenView::Print() {
    if (!document_ || !view2d_) return false;
    bool printed = view2d_->Print() != 0;
    if (printed) printedSomething = true;
    return printed;
}

void MyZorvenView::Paint(plat::TDC& dc, bool, plat::TRect& rect) {
    GDC gdc(dc.GetHDC(), GDC::NoAutoDelete);
    if (view2d_) view2d_->Paint(gdc, rect);
}

plat::LRESULT MyZorvenView::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
    case plat::WM_SIZE:
        if (view2d_ && view2d_->SetWindowRect(GetClientRect())) Invalidate(false);
        return 0;
    case plat::WM_MOUSEWHEEL:
        if (view2d_ && document_) {
            int delta = int16_t(plat::HIWORD(wParam));
            plat::TPoint at(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
            ScreenToClient(at);
            double factor = 1.0;
            for (int notches = delta / 120; notches > 0; --notches) factor *= kWheelStep;
            for (int notches = delta / 120; notches < 0; ++notches) factor /= kWheelStep;
            if (factor != 1.0) {
                view2d_->ZoomBy(&factor, &at, 0);
                Invalidate(false);
            }
        }
        return 0;
    case plat::WM_COMMAND:
        if (plat::LOWORD(wParam) == kCmdPrint) {
            Print();
            return 0;
        }
        break;
    default: break;
    }
    return plat::TWindow::WindowProc(message, wParam, lParam);
}

// ---- The frame ---------------------------------------------------------------------

MyFrame::MyFrame(bool readSettings) : plat::TWindow(nullptr, frameTitle.c_str()) {
    Attr.Style = plat::WS_OVERLAPPED | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_THICKFRAME |
                 plat::WS_CLIPCHILDREN;
    Attr.X = 0;
    Attr.Y = 0;
    Attr.W = 800;
    Attr.H = 600;
    if (readSettings && regValue) {
        regValue->Read(false);
        if (regValue->frameW != RegValue::kDefault) {
            Attr.X = regValue->frameX;
            Attr.Y = regValue->frameY;
            Attr.W = regValue->frameW;
            Attr.H = regValue->frameH;
        }
    }
}

void MyFrame::SetupWindow() {
    plat::TWindow::SetupWindow();
    view_ = new MyZorvenView(this);
    view_->Create();
    LayoutView();
    plat::PostMessage(GetHandle(), WM_OPEN_COMMAND_LINE, 0, 0);
}

void MyFrame::CleanupWindow() {
    if (regValue) {
        plat::RECT r;
        plat::GetWindowRect(GetHandle(), &r);
        regValue->frameX = r.left;
        regValue->frameY = r.top;
        regValue->frameW = r.right - r.left;
        regValue->frameH = r.bottom - r.top;
        int value = 0;
        bool flag = false;
        if (!view_ || !view_->View2D() || !view_->View2D()->GetOptionValues(value, flag)) {
            value = 0;
            flag = true;
        }
        regValue->viewOption = value;
        regValue->flags = uint8_t(flag ? regValue->flags | RegValue::kViewOption
                                       : regValue->flags & ~RegValue::kViewOption);
    }
    plat::TWindow::CleanupWindow();
}

void MyFrame::LayoutView() {
    if (!view_ || !view_->GetHandle()) return;
    plat::TRect client = GetClientRect();
    view_->SetWindowPos(nullptr, 0, 0, client.Width(), client.Height(), 0);
}

std::string MyFrame::ShownFileName() const {
    return view_ && view_->Document() ? view_->FileName() : std::string();
}

bool MyFrame::OpenDocument(const char* name, bool* shown, bool) {
    if (!IsWindowEnabled()) return false;
    if (!name || !*name) return false; // the Open dialog is not there yet
    ProblemNames* names = nullptr;
    ProblemKinds* kinds = nullptr;
    ZorvenDocument* doc = ReadDocumentFile(name, &names, &kinds, false);
    if (doc && view_) view_->ShowDocument(name, doc, false, -1);
    if (doc && !view_) delete doc;
    std::string text;
    if (BuildOpenProblemsText(name, text, names, kinds)) {
        SysMessageBox(text.c_str(), nullptr, kBoxFlags);
        if (shown) *shown = true;
    } else if (!doc && (!shown || *shown)) {
        SysMessageBox(BuildFailedFilesText({name}).c_str(), nullptr, kBoxFlags);
    }
    return doc != nullptr;
}

bool MyFrame::OpenCommandLineFiles(const char* name) {
    if (!IsWindowEnabled()) return false;
    if (name) {
        const char* arguments[] = {name};
        SplitCommandLine(1, arguments);
    }
    bool opened = false, shown = false;
    std::vector<std::string> failed;
    for (const std::string& file : CommandLineNames()) {
        char* full = realpath(file.c_str(), nullptr);
        std::string path = full ? full : "";
        std::free(full);
        if (path.empty()) {
            // A file that is not there: its full name all the same.
            if (file.empty()) continue;
            if (file[0] == '/') {
                path = file;
            } else {
                char* cwd = getcwd(nullptr, 0);
                if (!cwd) continue;
                path = std::string(cwd) + "/" + file;
                std::free(cwd);
            }
        }
        opened = OpenDocument(path.c_str(), &shown, true);
        if (opened || shown) break;
        failed.push_back(path);
    }
    if (!opened && !shown && !failed.empty())
        SysMessageBox(BuildFailedFilesText(failed).c_str(), nullptr, 0x40);
    if (printAndClose) plat::PostMessage(GetHandle(), plat::WM_COMMAND, kCmdPrintAndClose, 0);
    return opened;
}

plat::LRESULT MyFrame::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
    case WM_OPEN_COMMAND_LINE: OpenCommandLineFiles(reinterpret_cast<const char*>(lParam)); return 0;
    case plat::WM_SIZE: LayoutView(); return 0;
    case plat::WM_MOUSEWHEEL:
        if (view_) return view_->SendMessage(message, wParam, lParam);
        return 0;
    case plat::WM_DROPFILES: {
        // The dropped files become the list to open.
        auto drop = reinterpret_cast<plat::HDROP>(wParam);
        std::vector<std::string> names;
        for (unsigned i = 0, n = plat::DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0); i < n; ++i) {
            std::string name(plat::DragQueryFile(drop, i, nullptr, 0), '\0');
            plat::DragQueryFile(drop, i, name.data(), unsigned(name.size() + 1));
            names.push_back(name);
        }
        plat::DragFinish(drop);
        std::vector<const char*> arguments;
        for (const std::string& name : names) arguments.push_back(name.c_str());
        bool print = printAndClose;
        SplitCommandLine(int(arguments.size()), arguments.data());
        printAndClose = print;
        OpenCommandLineFiles(nullptr);
        return 0;
    }
    case plat::WM_COMMAND:
        if (plat::LOWORD(wParam) == kCmdPrint) {
            if (view_) view_->SendMessage(message, wParam, lParam);
            return 0;
        }
        if (plat::LOWORD(wParam) == kCmdPrintAndClose) {
            if (view_) view_->SendMessage(plat::WM_COMMAND, kCmdPrint, 0);
            plat::PostMessage(GetHandle(), plat::WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case plat::WM_DESTROY:
        CleanupWindow();
        plat::PostQuitMessage(0);
        break;
    default: break;
    }
    return plat::TWindow::WindowProc(message, wParam, lParam);
}
