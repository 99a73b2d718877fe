#include "viewer/frame.h"

#include <algorithm>
#include <utility>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "documents/document.h"
#include "documents/open_save_provider.h"
#include "gui/dialogs.h"
#include "gui/gdc.h"
#include "gui/view_process.h"
#include "platform/kernel/files.h"
#include "platform/registry/nocase.h"
#include "platform/registry/registry.h"
#include "platform/resources/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/drop.h"
#include "platform/ui/help.h"
#include "platform/ui/menu.h"
#include "platform/ui/menubar.h"
#include "platform/ui/message_box.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/window.h"
#include "platform/ui/window_state.h"
#include "system/screen_options.h"
#include "system/sys_utils.h"
#include "viewer/about.h"
#include "viewer/app.h"
#include "viewer/editing.h"
#include "viewer/embedding.h"
#include "viewer/modules.h"
#include "viewer/open.h"
#include "viewer/page_dialog.h"
#include "viewer/reg_value.h"
#include "viewer/strings.h"
#include "viewer/toolkit/print_request.h"

namespace {
// A file that cannot be opened, or opens with problems, is a warning: the
// exclamation icon, to the foreground.
constexpr unsigned kBoxFlags = plat::MB_ICONEXCLAMATION | plat::MB_SETFOREGROUND;
constexpr double kZoomStep = 1.2;
constexpr double kSmallestStepFactor = 0.1;

// A path as a print run names it: below the current folder, relative to it.
std::string ShownPath(const std::string& path) {
    char* cwd = getcwd(nullptr, 0);
    std::string folder = cwd ? cwd : "";
    std::free(cwd);
    if (folder.empty() || folder == "/") return path;
    folder += '/';
    return path.compare(0, folder.size(), folder) == 0 ? path.substr(folder.size()) : path;
}

// The commands the 3D module takes while it shows a document.
constexpr unsigned k3DCommands[] = {6010, 6040, 6152,  6072, 6074, 6076, 6078, 6070, 6042, 6012,
                                    6024, 6018, 20033, 6020, 6022, 6002, 6026, 6028, 6142, 6144,
                                    6146, 6148, 6150,  6054, 6056, 6058, 6060, 6062, 6064, 6066};

bool Even(unsigned id) { return id % 2 == 0; }

// The commands whose enabling is the view's answer.
bool IsViewAnswered(unsigned id) {
    switch (id) {
    case 6002:
    case 6010:
    case 6012:
    case 6014:
    case 6016:
    case 6018:
    case 6020:
    case 6022:
    case 6024:
    case 6026:
    case 6028:
    case 6030:
    case 6040:
    case 6042:
    case 20033:
    case 20051: return true;
    default: break;
    }
    return Even(id) && ((id >= 6054 && id <= 6070) || (id >= 6142 && id <= 6152));
}

// An update of the picture started by a scroll does not start another.
int g_scrollUpdates = 0;

ItScroller::iteVisible VisibilityOption(int value) {
    return value >= ItScroller::iteShown && value <= ItScroller::iteSmart ? ItScroller::iteVisible(value)
                                                                          : ItScroller::iteSmart;
}

bool EditorInstalled() {
    plat::RegKey key;
    return plat::RegKey::Open(plat::RegRoot::ClassesRoot, kEditorClassKey, key) == plat::RegOk;
}
} // namespace

bool Is3DCommand(unsigned id) {
    return std::find(std::begin(k3DCommands), std::end(k3DCommands), id) != std::end(k3DCommands);
}

std::string DocumentTitle(const char* name, int type) {
    std::string program = ViewerString(IDS_FRAME_TITLE);
    if (!name) return program;
    static const unsigned formats[] = {IDS_TITLE_SHEET, IDS_TITLE_FRAGMENT,      IDS_TITLE_TEXT,
                                       IDS_TITLE_PART,  IDS_TITLE_SPECIFICATION, IDS_TITLE_ASSEMBLY};
    if (type < 1 || type > 6) return std::string();
    std::string format = ViewerString(formats[type - 1]);
    // The format holds two "%s": the program, then the name.
    std::string out;
    const std::string shown = plat::DisplayName(name);
    const char* arguments[] = {program.c_str(), shown.c_str()};
    int next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next < 2) {
            out += arguments[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// ---- The view window ---------------------------------------------------------

MyZorvenView::MyZorvenView(MyFrame* frame)
    : plat::TWindow(frame, "ViewerChildWindow", nullptr),
      ItChildClient(frame, nullptr, 6411, nullptr, nullptr), frame_(frame) {
    Attr.Style |= plat::WS_BORDER;
    if (frame) toolSet_ = frame->ToolSet();
    toolSet_.target = this;
}

MyZorvenView::~MyZorvenView() {
    *self_ = nullptr;
    editor_.reset();
    ShutDownOleState();
    toolSet_.Reset();
    StopViewerProcess();
    if (cursor_) plat::DestroyCursor(cursor_);
    if (view3d_) view3d_->Destroy();
    if (view2d_) {
        view2d_->SetDocument(nullptr, -1, false);
        view2d_->Destroy();
    }
}

void MyZorvenView::SetupWindow() {
    ItChildClient::SetupWindow();
    SetBkBrush(GetWorkWindowColor());
    // The view of an embedded run serves an object: it scrolls nothing.
    if (Scroller || embeddedRun) return;
    auto* scroller =
        new ItScroller(this, true, false, VisibilityOption(GetScrollHorzVisible(nullptr)),
                       VisibilityOption(GetScrollVertVisible(nullptr)), IsScrollAutoScroll(nullptr),
                       (unsigned char)GetScrollAutoScrollVal(nullptr));
    scroller->TrackMode = true; // the picture follows a dragged thumb
    scroller->unbounded = 0;
    scroller->alignLeft = 0;
    Scroller = scroller;
}

void MyZorvenView::ApplyScrollerOptions(int type) {
    ItScroller* scroller = GetItScroller();
    if (!scroller) return;
    if (type == sdtPart || type == sdtAssembly) {
        scroller->SetVisible(ItScroller::iteHidden, ItScroller::iteHidden);
    } else {
        scroller->SetVisible(VisibilityOption(GetScrollHorzVisible(scroller)),
                             VisibilityOption(GetScrollVertVisible(scroller)));
        scroller->pictureMode = type == sdtText || type == sdtSpecification;
    }
    scroller->AutoMode = false;
    scroller->autoScrollPercent = 0;
}

bool MyZorvenView::HasDocument() const { return view2d_ && document_ && view2d_->HasDocument(); }

bool MyZorvenView::IsInteractive() const {
    if (!toolSet_.IsTargetAlive()) return false;
    // An embedded object answers only while it is open or active in place.
    if (!IsOleServerView()) return true;
    const int state = Ole()->remView->State();
    return state == plat::TOcRemView::kOpenEditing || state == plat::TOcRemView::kInPlaceActive;
}

bool MyZorvenView::EnsureDocument() {
    return HasDocument() || (frame_ && frame_->OpenDocument(nullptr, nullptr, true) && HasDocument());
}

int MyZorvenView::DocumentType() const { return document_ ? int(document_->GetDocumentType()) : 0; }

int MyZorvenView::PageCount() const { return document_ ? document_->CountPageInDocument() : 0; }

int MyZorvenView::PageNumberBase() const {
    // An embedded object counts its pages as the document does outside it.
    return view2d_ ? view2d_->GetPageNumberBase() : 1;
}

bool MyZorvenView::GetDocumentExtent(double box[4]) {
    if (!HasDocument()) return false;
    view2d_->GetExtent(document_.get(), box);
    return true;
}

std::string MyZorvenView::PageDialogTitle() const {
    // A window text: the name as the code page shows it.
    if (document_ && !document_->FileName().empty()) return plat::DisplayName(document_->FileName());
    char caption[256] = {};
    if (plat::HWND parent = plat::GetParent(GetHandle())) plat::GetWindowText(parent, caption, int(sizeof caption));
    if (*caption) return caption;
    std::string title = OleTitle();
    if (!title.empty()) return title;
    // The class the view was made for: drawing sheets when none was given.
    return GetRegLinkTypeName(Ole() && Ole()->link ? Ole()->link : &DocumentClasses()[0]);
}

int MyZorvenView::PictureMargin() const {
    int type = DocumentType();
    return type == 0 || type == sdtText || type == sdtSpecification ? 0 : -3;
}

plat::TRect MyZorvenView::PictureClient() const {
    plat::TRect r = GetClientRect();
    int m = PictureMargin();
    return plat::TRect(r.left - m, r.top - m, r.right + m, r.bottom + m);
}

bool MyZorvenView::ChoosePageFor(int count, long& page) {
    if (choosePage) return choosePage(count, page);
    const std::string title = PageDialogTitle();
    return GetNumPageDialog(this, title.c_str(), count, &page).Execute() == plat::IDOK;
}

void MyZorvenView::ShowDocument(const char* name, ZorvenDocument* document, bool replacing,
                                [[maybe_unused]] int page) {
    if (!view2d_) {
        view2d_ = CreateView2D();
        if (view2d_) {
            view2d_->Init();
            view2d_->ApplyOptions();
        }
    }
    StopViewerProcess();
    // What the status bar said of the document before (where it was
    // printed) is not said of another.
    if (!replacing) {
        toolSet_.SetStatusText("");
        statusSaysPrint_ = false;
    }
    bool had = view2d_ && view2d_->HasDocument();
    std::unique_ptr<ZorvenDocument> old = std::move(document_);
    document_.reset(document);
    int type = DocumentType();
    toolSet_.target = this;
    if (type == sdtPart || type == sdtAssembly) {
        if (view3d_) {
            view3d_->SetDocument(document);
        } else if ((view3d_ = CreateView3D()) != nullptr) {
            view3d_->Create(GetHandle(), document);
            // The 3D object's own window takes the bars' commands.
            if (auto* window = static_cast<plat::TWindow*>(view3d_->GetWindow())) toolSet_.target = window;
        }
    } else if (view3d_) {
        view3d_->Destroy();
        view3d_ = nullptr;
    }
    int count = PageCount();
    if (replacing && had) {
        if (count < 2) {
            currentPage_ = -1;
        } else if (currentPage_ < 0) {
            long chosen = 1;
            ChoosePageFor(count, chosen);
            currentPage_ = ClampPage(chosen, count);
        } else {
            currentPage_ = std::min(currentPage_, count - 1);
        }
        if (view2d_) view2d_->SetDocument(document, currentPage_, true);
    } else {
        // Only an embedded object shows a chosen page; a window shows them all.
        currentPage_ = -1;
        if (IsOleServerView() && count > 1) {
            long chosen = page + 1;
            if (page < 0 && !ChoosePageFor(count, chosen)) chosen = 1;
            currentPage_ = ClampPage(chosen, count);
        }
        if (view2d_) {
            view2d_->SetDocument(document, currentPage_, false);
            // The bars of a document shown before (zoomed in) take no room
            // from the new one's fit.
            plat::TRect r = IsOleServerView() ? EmbeddedPictureRect()
                            : had             ? FittingClient()
                                              : PictureClient();
            if (!r.IsEmpty()) view2d_->SetWindowRect(r);
        }
    }
    if (name) fileName_ = name;
    // An object with a file of its own is named after it.
    if (IsFileDocument()) SyncObjectName();
    if (view3d_ && view2d_ && view3d_->WantsPictureRect())
        if (const plat::TRect* picture = view2d_->GetPictureRect()) view3d_->SetViewRect(*picture);
    // Embedded, the frame keeps the container's name for the object.
    if (frame_ && !embeddedRun) frame_->SetDocumentTitle(fileName_.c_str(), type);
    old.reset();
    ApplyScrollerOptions(type);
    UpdatePicture();
    Invalidate(true);
}

void MyZorvenView::UpdatePicture() {
    if (!view3d_ && HasDocument()) {
        plat::TRect r;
        view2d_->GetPictureRectInto(r);
        SetPicture(FRect(float(r.left), float(r.top), float(r.right), float(r.bottom)));
        if (ItScroller* scroller = GetItScroller()) {
            scroller->setRange();
            if (scroller->rangeDepth == 0) {
                scroller->SetPageSize();
                Size_<long> none(0, 0);
                scroller->Shift(scroller->pictureMode ? scroller->GetAlignShift(none, keepZoomPoint_) : none, false,
                                false);
                scroller->UpdateThumbs();
            }
        }
    }
    if (GetHandle()) plat::UpdateWindow(GetHandle());
}

void MyZorvenView::UpdatePictureAfterZoom() {
    // A picture narrower or lower than the window is still aligned in it;
    // the update may nest through a resize as the bars come or go.
    const bool saved = keepZoomPoint_;
    keepZoomPoint_ = true;
    UpdatePicture();
    keepZoomPoint_ = saved;
}

void MyZorvenView::ScrollNotification(const Size_<long>& offset) {
    ItChildClient::ScrollNotification(offset);
    if (!view2d_) return;
    view2d_->Scrolled(double(offset.cx), double(offset.cy));
    if (g_scrollUpdates) return;
    ++g_scrollUpdates;
    UpdatePicture();
    --g_scrollUpdates;
}

int MyZorvenView::ShownPage() {
    if (view3d_ || !HasDocument()) return 0;
    const long height = GetClientRect().Height();
    // How much of the window's height each page covers; less than nothing
    // for a page outside it, by its distance from it.
    int shown = 0;
    long most = LONG_MIN;
    for (int page = 0, count = PageCount(); page < count; ++page) {
        plat::TRect r;
        view2d_->GetPageRect(r, page);
        const long covered = std::min<long>(r.bottom, height) - std::max<long>(r.top, 0);
        if (covered > most) {
            most = covered;
            shown = page;
        }
    }
    return shown;
}

bool MyZorvenView::PagedDisplay() const {
    int type = DocumentType();
    return type == sdtText || type == sdtSpecification;
}

void MyZorvenView::ShowPage(int page) {
    if (view3d_ || !HasDocument()) return;
    page = std::clamp(page, 0, std::max(PageCount() - 1, 0));
    plat::TRect r;
    view2d_->GetPageRect(r, page);
    plat::TRect client = GetClientRect();
    Rect_<long> wanted(client.left, r.top, client.right, long(r.top) + client.Height());
    ScrollToVisibleRect(wanted);
    plat::PostMessage(GetHandle(), WM_SHOW_PAGE, PagedDisplay() ? 1 : 0, ShownPage());
}

void MyZorvenView::KeyDown(unsigned key) {
    if (view3d_) {
        view3d_->KeyDown(key);
        return;
    }
    if (!HasDocument()) return;
    int type = DocumentType();
    bool arrow = key >= plat::VK_LEFT && key <= plat::VK_DOWN;
    bool paging = key >= plat::VK_PRIOR && key <= plat::VK_HOME;
    if (!(arrow && (type == sdtSheet || type == sdtFragment || PagedDisplay())) &&
        !(paging && PagedDisplay()))
        return;
    bool ctrl = plat::GetKeyState(plat::VK_CONTROL) & 0x8000;
    if (ItScroller* scroller = GetItScroller()) {
        auto bar = [scroller](bool vertical, unsigned code) {
            if (vertical)
                scroller->VScroll(code, 0);
            else
                scroller->HScroll(code, 0);
        };
        bool forward =
            key == plat::VK_NEXT || key == plat::VK_END || key == plat::VK_RIGHT || key == plat::VK_DOWN;
        switch (key) {
        case plat::VK_PRIOR:
        case plat::VK_NEXT:
            // With Ctrl a page of the document, else a page of the bar.
            if (ctrl)
                ShowPage(ShownPage() + (forward ? 1 : -1));
            else
                bar(true, forward ? plat::SB_PAGEDOWN : plat::SB_PAGEUP);
            break;
        case plat::VK_HOME:
        case plat::VK_END: bar(ctrl, forward ? plat::SB_BOTTOM : plat::SB_TOP); break;
        case plat::VK_LEFT:
        case plat::VK_RIGHT: bar(false, forward ? plat::SB_LINEDOWN : plat::SB_LINEUP); break;
        default: bar(true, forward ? plat::SB_LINEDOWN : plat::SB_LINEUP); break; // Up, Down
        }
        return;
    }
    // Without a scroller the steps come from the visible box.
    double box[4] = {1e300, 1e300, -1e300, -1e300};
    view2d_->GetVisibleBox(box);
    double width = box[2] > box[0] ? box[2] - box[0] : 0, height = box[3] > box[1] ? box[3] - box[1] : 0;
    double dx = 0, dy = 0;
    switch (key) {
    case plat::VK_PRIOR: dy = height; break;
    case plat::VK_NEXT: dy = -height; break;
    case plat::VK_UP: dy = height * 0.1; break;
    case plat::VK_DOWN: dy = -height * 0.1; break;
    case plat::VK_LEFT: dx = width * 0.1; break;
    case plat::VK_RIGHT: dx = -width * 0.1; break;
    default: break;
    }
    dx = std::clamp(std::trunc(dx), -1e9, 1e9);
    dy = std::clamp(std::trunc(dy), -1e9, 1e9);
    view2d_->Scrolled(dx, dy);
    plat::ScrollWindowEx(GetHandle(), int(dx), int(dy), nullptr, nullptr, nullptr, nullptr,
                         plat::SW_INVALIDATE | plat::SW_ERASE);
}

bool MyZorvenView::SetProcessCursor() {
    if (!process_) return false;
    unsigned id = ShownViewCursor();
    if (id != cursorId_) {
        if (cursor_) plat::DestroyCursor(cursor_);
        cursor_ = id ? plat::LoadCursor(ViewerModule(), plat::ResId(id)) : nullptr;
        cursorId_ = id;
    }
    plat::SetCursor(cursor_ ? cursor_ : plat::LoadCursor(nullptr, plat::ResId(unsigned(plat::IDC_ARROW))));
    return true;
}

void MyZorvenView::RereadDocument(bool ask) {
    if (!IsWindowEnabled() || !HasDocument()) return;
    StopViewerProcess();
    if (!frame_ || fileName_.empty()) return;
    std::string name = fileName_; // the open replaces it
    frame_->OpenDocument(name.c_str(), nullptr, ask);
}

bool MyZorvenView::GetPictureWindowRect(plat::TRect& rect) {
    if (!HasDocument()) return false;
    if (!(view3d_ ? view3d_->GetFitWindowRect(rect) : view2d_->GetFitWindowRect(rect))) return false;
    using plat::GetSystemMetrics;
    int width = GetSystemMetrics(plat::SM_CXFULLSCREEN) - 2 * GetSystemMetrics(plat::SM_CXBORDER);
    int height = GetSystemMetrics(plat::SM_CYFULLSCREEN) - 2 * GetSystemMetrics(plat::SM_CYBORDER) -
                 GetSystemMetrics(plat::SM_CYCAPTION) - GetSystemMetrics(plat::SM_CYMENU);
    return rect.Width() > 0 && rect.Height() > 0 && rect.Width() < width && rect.Height() < height;
}

void MyZorvenView::FitWindowToPicture() {
    plat::TRect wanted;
    if (!IsWindowEnabled() || !GetPictureWindowRect(wanted)) return;
    StopViewerProcess();
    int grow = view3d_ ? 1 : -PictureMargin();
    int width = wanted.Width() + 2 * grow, height = wanted.Height() + 2 * grow;
    if (frame_ && Parent == frame_ && frame_->GetHandle()) {
        // A maximised frame is restored before it takes the picture's size.
        if (plat::IsZoomed(frame_->GetHandle())) plat::ShowWindow(frame_->GetHandle(), plat::SW_RESTORE);
        HideSmartBars(); // the fitted picture needs none
        plat::TRect client = GetClientRect();
        plat::TRect outer = frame_->GetWindowRect();
        frame_->SetWindowPos(nullptr, 0, 0, outer.Width() + width - client.Width(),
                             outer.Height() + height - client.Height(),
                             plat::SWP_NOMOVE | plat::SWP_NOZORDER);
    } else if (IsOleServerView()) {
        ResizeSite(plat::TSize(width, height));
    }
    if (view3d_) {
        view3d_->FitWindow();
        return;
    }
    if (!view2d_->SetWindowRect(PictureClient()) && !view2d_->UpdateLayout()) return;
    UpdatePicture();
    Invalidate(true);
}

bool MyZorvenView::Print() {
    if (!IsWindowEnabled() || !HasDocument()) return false;
    // The user's print goes through the module's dialog, and the status bar
    // says where it went; a print run and DDE print at once.
    if (printWithoutDialog) {
        bool printed = view2d_->Print() != 0;
        if (printed) printedSomething = true;
        return printed;
    }
    if (printAndClose) {
        // A print run says on its output where the print went.
        ItPrintRequest request;
        request.ask = false;
        bool printed = false;
        {
            ItPrintScope scope(request);
            printed = view2d_->Print() != 0;
        }
        // Names are said on one line each, their control characters escaped.
        const std::string name =
            plat::TerminalText(ShownPath(Document() ? Document()->FileName() : std::string()));
        if (!printed) {
            if (!request.failure.empty())
                std::fprintf(stderr, "z5view: -p: %s not printed: %s\n", name.c_str(),
                             plat::TerminalText(request.failure).c_str());
            return false;
        }
        printedSomething = true;
        // Nothing but the PDF goes where the PDF went (the standard output),
        // and a print command shares the standard output with the viewer:
        // what it writes there stays its own.
        const bool shared = request.file.empty() ? !request.command.empty() : plat::IsStandardOutput(request.file);
        std::FILE* said = shared ? stderr : stdout;
        if (!request.file.empty())
            std::fprintf(said, "%s: printed to %s\n", name.c_str(),
                         plat::TerminalText(ShownPath(request.file)).c_str());
        else if (!request.command.empty())
            std::fprintf(said, "%s: printed by \"%s\"\n", name.c_str(),
                         plat::TerminalText(request.command).c_str());
        std::fflush(said);
        return true;
    }
    ItPrintRequest request;
    request.owner = GetHandle();
    bool printed = false;
    {
        ItPrintScope scope(request);
        printed = view2d_->Print() != 0;
    }
    if (printed) printedSomething = true;
    // A print that failed or was cancelled leaves no word of the one before.
    if (printed && !request.done.empty()) {
        toolSet_.SetStatusText(request.done.c_str());
        statusSaysPrint_ = true;
    } else if (!printed && std::exchange(statusSaysPrint_, false)) {
        toolSet_.SetStatusText("");
    }
    return printed;
}

void MyZorvenView::StopViewerProcess() {
    if (view3d_) view3d_->StopProcess();
    delete process_;
    process_ = nullptr;
}

bool MyZorvenView::GetOptionsValues(int& value, bool& flag) {
    if (view2d_ && view2d_->GetOptionValues(value, flag)) return true;
    value = 0;
    flag = true;
    return false;
}

void MyZorvenView::OptionsChanged(plat::WPARAM wParam, plat::LPARAM lParam) {
    if (view3d_) {
        view3d_->HandleMessage(WM_VIEW_PAGE, wParam, lParam);
        return;
    }
    if (!view2d_) return;
    if (ItScroller* scroller = GetItScroller()) {
        if (!view3d_ && DocumentType() != sdtPart && DocumentType() != sdtAssembly)
            scroller->SetVisible(VisibilityOption(GetScrollHorzVisible(scroller)),
                                 VisibilityOption(GetScrollVertVisible(scroller)));
        scroller->AutoMode = IsScrollAutoScroll(scroller);
        int percent = GetScrollAutoScrollVal(scroller);
        if (percent <= 100) scroller->autoScrollPercent = (unsigned char)percent;
    }
    UpdatePicture();
    SetBkBrush(GetWorkWindowColor());
    view2d_->ApplyOptions();
    Invalidate(true);
}

bool MyZorvenView::IsCommandEnabled(unsigned id, bool& checked) {
    checked = false;
    if (view3d_) {
        if (id == kCmdFitWindow) {
            plat::TRect r;
            return GetPictureWindowRect(r);
        }
        return view3d_->IsCommandEnabled(id, checked);
    }
    if (!HasDocument()) return false;
    switch (id) {
    case kCmdPan: checked = process_ && process_->Command() == kCmdShift; return true;
    case kCmdPanoramaToggle: checked = process_ && process_->Command() == kCmdPanorama; return true;
    case kCmdPrint:
    case kCmdRefresh:
    case kCmdReread:
    case kCmdZoomByFrame:
    case kCmdZoomIn:
    case kCmdZoomOut:
    case kCmdShowAll:
    case kCmdFocusScale:
    case kCmdFocusPage:
    case kCmdEscape:
    case kCmdDocumentInfo: return true;
    case kCmdFitWindow: {
        plat::TRect r;
        return GetPictureWindowRect(r);
    }
    case kCmdRotateCw:
    case kCmdRotateCcw: return DocumentType() != sdtText && DocumentType() != sdtSpecification;
    case kCmdChoosePage: return PageCount() > 1;
    default: return false;
    }
}

void MyZorvenView::ToggleProcess(unsigned kind) {
    if (!IsWindowEnabled()) return;
    bool same = process_ && process_->Command() == kind;
    StopViewerProcess();
    if (!same) process_ = CreateViewerProcess(kind, GetHandle());
}

void MyZorvenView::Zoom(unsigned id) {
    if (!HasDocument()) return;
    StopViewerProcess();
    double factor = id == kCmdZoomIn ? kZoomStep : 1.0 / kZoomStep;
    plat::TPoint cursor;
    bool shifted = (plat::GetKeyState(plat::VK_SHIFT) & 0x8000) || shiftReleasedBeforeZoomKey_;
    bool atCursor = false;
    if (shifted && plat::GetCursorPos(&cursor)) {
        ScreenToClient(cursor);
        plat::TRect client = GetClientRect();
        atCursor = cursor.x >= client.left && cursor.x < client.right && cursor.y >= client.top &&
                   cursor.y < client.bottom;
    }
    view2d_->ZoomBy(&factor, atCursor ? &cursor : nullptr, 0);
    shiftReleasedBeforeZoomKey_ = false;
    UpdatePictureAfterZoom();
    Invalidate(false);
}

// The smart scroll bars go while the window is measured for a picture that
// is to fit in it (a paged text keeps its vertical bar).
void MyZorvenView::HideSmartBars() {
    const bool horz = GetScrollHorzVisible(GetItScroller()) == ItScroller::iteSmart;
    const bool vert = HasDocument() && PageCount() <= 1 && GetScrollVertVisible(GetItScroller()) == ItScroller::iteSmart;
    if (GetHandle() && (horz || vert))
        plat::ShowScrollBar(GetHandle(), horz && vert ? plat::SB_BOTH : horz ? plat::SB_HORZ : plat::SB_VERT, false);
}

plat::TRect MyZorvenView::FittingClient() {
    // The smart scroll bars go while the window is measured, and the
    // scroller with them.
    HideSmartBars();
    plat::TScroller* scroller = Scroller;
    Scroller = nullptr;
    const plat::TRect client = PictureClient();
    Scroller = scroller;
    return client;
}

void MyZorvenView::ShowAll() {
    StopViewerProcess();
    const plat::TRect client = FittingClient();
    const int page = ShownPage();
    if (!HasDocument()) return;
    if (!view2d_->SetWindowRect(client) && !view2d_->UpdateLayout()) return;
    UpdatePicture();
    if (PagedDisplay()) {
        // Texts stay on the page that was shown.
        ShowPage(page);
        if (page == 0) Invalidate(true);
    } else {
        Invalidate(true);
    }
}

void MyZorvenView::ChoosePage() {
    int count = PageCount();
    if (!HasDocument() || count < 2) return;
    StopViewerProcess();
    long page = currentPage_ < 0 ? 1 : currentPage_ + 1;
    if (!ChoosePageFor(count, page)) return;
    GoToPage(ClampPage(page, count));
}

void MyZorvenView::GoToPage(int page) {
    if (PagedDisplay() && currentPage_ < 0) {
        // A column of pages in a window keeps no current page: the page
        // comes to the window's top.
        view2d_->SetPage(page);
        UpdatePicture();
        ShowPage(page);
    } else {
        currentPage_ = page;
        view2d_->SetPage(page);
    }
    Invalidate(true);
}

bool MyZorvenView::Command(unsigned id) {
    if (view3d_ && Is3DCommand(id)) {
        long result = view3d_->HandleMessage(plat::WM_COMMAND, id, 0);
        // The 3D module prints parts and assemblies; its answer says whether it did.
        if (id == kCmdPrint && result != 0 && IsWindowEnabled()) printedSomething = true;
        return true;
    }
    if (!IsWindowEnabled())
        return id != kCmdTopmost && id != kCmdSettings && id != kCmdOpen && id != kCmdReplace &&
               id != kCmdHelpContents && id != kCmdAbout;
    switch (id) {
    case kCmdPan: ToggleProcess(kCmdShift); return true;
    case kCmdZoomByFrame: ToggleProcess(kCmdZoomFrame); return true;
    case kCmdPanoramaToggle: ToggleProcess(kCmdPanorama); return true;
    case kCmdRefresh:
        if (HasDocument()) {
            StopViewerProcess();
            Invalidate(true);
        }
        return true;
    case kCmdZoomIn:
    case kCmdZoomOut: Zoom(id); return true;
    case kCmdShowAll: ShowAll(); return true;
    case kCmdRotateCw:
    case kCmdRotateCcw: {
        bool checked = false;
        if (!IsCommandEnabled(id, checked)) return true;
        StopViewerProcess();
        if (view2d_->Rotate(id == kCmdRotateCw ? 1 : -1)) Invalidate(true);
        return true;
    }
    case kCmdChoosePage: ChoosePage(); return true;
    case kCmdPrint: Print(); return true;
    case kCmdReread: RereadDocument(false); return true;
    case kCmdFitWindow: FitWindowToPicture(); return true;
    case kCmdEdit: CmEdit(); return true;
    case kCmdLeaveEmbedded: CmLeaveEmbedded(); return true;
    case kCmdDocumentInfo:
        if (HasDocument()) {
            SetModalState(true);
            document_->FillInformation();
            SetModalState(false);
        }
        return true;
    case kCmdEscape:
        // With no process to stop, an embedded object ends its activation.
        if (process_) StopViewerProcess();
        else if (IsOleServerView()) ole_->remView->EndActivation();
        return true;
    case kCmdBackToContainer:
        if (IsOleServerView()) ole_->remView->EndActivation();
        return true;
    case kCmdFocusScale:
        if (IsInteractive()) toolSet_.SetFocusScale();
        return true;
    case kCmdFocusPage:
        if (IsInteractive()) toolSet_.SetFocusPage();
        return true;
    default: return false;
    }
}

void MyZorvenView::Paint(plat::TDC& dc, bool erase, plat::TRect& rect) {
    ItChildClient::Paint(dc, erase, rect);
    if (!document_) return;
    const bool metafile = plat::GetDeviceCaps(dc.GetHDC(), plat::TECHNOLOGY) == plat::DT_METAFILE;
    DisableTextAsRectangle(metafile);
    GDC gdc(dc.GetHDC(), GDC::NoAutoDelete);
    if (metafile) return PaintPresentation(gdc, rect);
    if (view2d_ && !view3d_) {
        view2d_->Paint(gdc, rect);
        if (IsInteractive()) {
            toolSet_.ShowScale(false, double(view2d_->GetScale()));
            toolSet_.ShowPage(ShownPage() + PageNumberBase(), PagedDisplay());
        }
    }
}

plat::LRESULT MyZorvenView::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    switch (message) {
    case plat::WM_SIZE: {
        ItChildClient::WindowProc(message, wParam, lParam);
        // Nothing while minimised or when the size stays.
        plat::TSize size(plat::LOWORD(plat::WPARAM(lParam)), plat::HIWORD(plat::WPARAM(lParam)));
        if (wParam == plat::SIZE_MINIMIZED || plat::IsIconic(GetHandle()) ||
            (size.cx == shownSize_.cx && size.cy == shownSize_.cy))
            return 0;
        shownSize_ = size;
        if (view2d_) view2d_->Resized(size);
        UpdatePicture();
        if (view3d_) view3d_->SetViewRect(plat::TRect(0, 0, size.cx, size.cy));
        return 0;
    }
    case plat::WM_KEYDOWN:
        ItChildClient::WindowProc(message, wParam, lParam);
        KeyDown(unsigned(wParam));
        return 0;
    case plat::WM_ENABLE: {
        // The frame follows the view's state.
        plat::LRESULT result = ItChildClient::WindowProc(message, wParam, lParam);
        if (frame_ && frame_->GetHandle() && frame_->IsWindowEnabled() != (wParam != 0))
            frame_->EnableWindow(wParam != 0);
        // Serving an embedded object, the lent bars follow the view.
        if (IsOleServerView()) toolSet_.EnableControls(wParam != 0);
        return result;
    }
    case WM_EDIT_ENDED: busy_ = false; return 0;
    case plat::WM_DESTROY:
        toolSet_.Reset();
        StopViewerProcess();
        ShutDownOle();
        break;
    case plat::WM_SETCURSOR:
        if (reinterpret_cast<plat::HWND>(wParam) == GetHandle() &&
            plat::LOWORD(plat::WPARAM(lParam)) == plat::HTCLIENT && SetProcessCursor())
            return 1;
        break;
    case WM_SHOW_SCALE:
        if (lParam) toolSet_.ShowScale(wParam != 0, *reinterpret_cast<const double*>(lParam));
        return 0;
    case WM_SHOW_PAGE:
        if (view2d_) toolSet_.ShowPage(int(lParam) + PageNumberBase(), wParam != 0);
        return 0;
    case plat::WM_COMMAND:
        if (Command(plat::LOWORD(wParam))) return 0;
        switch (plat::LOWORD(wParam)) {
        case kCmdTopmost:
        case kCmdSettings:
        case kCmdOpen:
        case kCmdReplace:
        case kCmdHelpContents:
        case kCmdAbout:
            // The frame's commands.
            if (frame_) return frame_->SendMessage(message, wParam, lParam);
            break;
        default: break;
        }
        return 0;
    case WM_VIEW_SCALE: {
        auto* record = reinterpret_cast<ViewScaleRecord*>(lParam);
        if (!record) return 0;
        if (view3d_) return view3d_->HandleMessage(message, wParam, lParam);
        std::unique_ptr<ViewScaleRecord> owned(record);
        if (HasDocument() && std::isfinite(record->scale) && record->scale > 0) {
            plat::TPoint centre(record->x, record->y);
            if (record->relative)
                view2d_->ZoomBy(&record->scale, &centre, 0);
            else
                view2d_->SetScale(*record, centre, 0);
            // A zoom frame (both flags set) shows what it framed: its centre
            // comes to the window's centre.
            if (record->relative && record->who) {
                const plat::TRect client = GetClientRect();
                view2d_->Scrolled((client.left + client.right) / 2.0 - centre.x,
                                  (client.top + client.bottom) / 2.0 - centre.y);
            }
            UpdatePictureAfterZoom();
            Invalidate(false);
        }
        return 0;
    }
    case WM_VIEW_PAGE:
        // The number typed counts from the document's first page number.
        if (!view3d_ && HasDocument() && PageCount() > 1)
            GoToPage(ClampPage(long(wParam) - PageNumberBase() + 1, PageCount()));
        return 0;
    case WM_VIEW_SHIFT: {
        std::unique_ptr<ShiftInfo> record(reinterpret_cast<ShiftInfo*>(lParam));
        if (record && view2d_ && view2d_->Scrolled(record->dx, record->dy)) {
            UpdatePicture();
            Invalidate(false);
        }
        return 0;
    }
    case WM_VIEW_ZOOM_STEP: {
        std::unique_ptr<ZoomStepRecord> record(reinterpret_cast<ZoomStepRecord*>(lParam));
        if (record && record->dy != 0 && HasDocument()) {
            // Dragging down by a pixel makes the picture 1 % smaller; never
            // below a tenth in one step.
            double factor = std::max(kSmallestStepFactor, 1.0 - record->dy * 0.01);
            view2d_->ZoomBy(&factor, nullptr, 0);
            UpdatePictureAfterZoom();
            Invalidate(false);
        }
        return 0;
    }
    case plat::WM_MOUSEWHEEL:
        // The frame turns the wheel into zoom or scroll steps.
        if (frame_) return frame_->SendMessage(message, wParam, lParam);
        return 0;
    case WM_VIEW_ENABLE_PARENT:
        if (plat::HWND parent = plat::GetParent(GetHandle())) plat::EnableWindow(parent, wParam != 0);
        return 0;
    case WM_VIEW_PROMPT: toolSet_.SetStatusText(reinterpret_cast<const char*>(lParam)); return 0;
    case WM_VIEW_PROCESS: toolSet_.SetProcessButton(unsigned(wParam), int(lParam)); return 0;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_MBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
    case plat::WM_MBUTTONDBLCLK:
        // Without a process a press starts one for its gesture: a zoom frame
        // with the left button, a pan with the middle one. While the picture
        // is larger than the window, the middle button (or the left with Ctrl
        // and Shift) drags it along with the mouse instead. The second press
        // of a double-click is a press like the first.
        if (HasDocument() && IsInteractive()) {
            const bool left = message == plat::WM_LBUTTONDOWN || message == plat::WM_LBUTTONDBLCLK;
            plat::TPoint at(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
            const unsigned keys = unsigned(wParam) | (left ? 0u : unsigned(plat::MK_MBUTTON));
            const ItScroller* scroller = GetItScroller();
            const bool room = scroller && (scroller->XRange > 0 || scroller->YRange > 0);
            if (!process_ && room && ManualShiftProcessing(keys, at)) return 0;
            unsigned kind = left ? kCmdZoomFrame : kCmdShift;
            if (!process_) process_ = CreateViewerProcess(kind, GetHandle(), at);
            if (process_) process_->MouseDown(unsigned(wParam), at);
        }
        break;
    case plat::WM_LBUTTONUP:
    case plat::WM_MBUTTONUP:
        if (HasDocument() && process_ && (message == plat::WM_LBUTTONUP || IsInteractive())) {
            plat::TPoint at(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
            process_->MouseUp(unsigned(wParam), at);
            if (process_ && !process_->StartedByCommand()) StopViewerProcess();
        }
        break;
    case plat::WM_MOUSEMOVE:
        if (view2d_) {
            plat::TPoint at(plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam));
            if (process_) process_->MouseMove(unsigned(wParam), at);
            double x = 0, y = 0;
            bool known = document_ && view2d_->CursorToModel(at, x, y);
            if (IsInteractive()) toolSet_.ShowCursorPosition(x, y, !known);
        }
        break;
    case plat::WM_KEYUP:
        if (wParam == plat::VK_SHIFT) {
            plat::MSG next;
            if (plat::PeekMessage(&next, GetHandle(), plat::PM_NOREMOVE) &&
                next.message == plat::WM_KEYDOWN &&
                (next.wParam == plat::VK_ADD || next.wParam == plat::VK_SUBTRACT))
                shiftReleasedBeforeZoomKey_ = true;
        }
        break;
    default: break;
    }
    return ItChildClient::WindowProc(message, wParam, lParam);
}

// ---- The frame ---------------------------------------------------------------------

MyFrame::MyFrame(bool readSettings, bool ownPlace)
    : plat::TWindow(nullptr, frameTitle.c_str()), plat::TDecoratedFrame(nullptr, frameTitle.c_str()) {
    Attr.Style = plat::WS_OVERLAPPED | plat::WS_CAPTION | plat::WS_SYSMENU | plat::WS_THICKFRAME |
                 plat::WS_CLIPCHILDREN;
    // Without a place of its own the desktop places it (a second viewer
    // does not open over the first).
    Attr.X = plat::CW_USEDEFAULT;
    Attr.Y = plat::CW_USEDEFAULT;
    Attr.W = 800;
    Attr.H = 600;
    if (readSettings && regValue) {
        regValue->Read(false);
        if (regValue->frameW != RegValue::kDefault) {
            if (ownPlace) {
                Attr.X = regValue->frameX;
                Attr.Y = regValue->frameY;
            }
            Attr.W = regValue->frameW;
            Attr.H = regValue->frameH;
        }
        if (regValue->flags & RegValue::kTopmost) Attr.ExStyle |= plat::WS_EX_TOPMOST;
        if (regValue->flags & RegValue::kMaximised) showMode_ = plat::SW_SHOWMAXIMIZED;
    }
    menu_ = plat::LoadMenu(ViewerModule(), plat::ResId(unsigned(embeddedRun ? IDM_FRAME_EMBEDDED : IDM_FRAME)));
    wheelMessage_ = RegisterMouseWheel();
}

MyFrame::~MyFrame() {
    if (menu_) plat::DestroyMenu(menu_);
    if (keys_) plat::DestroyAcceleratorTable(keys_);
}

int MyFrame::GetHintText(unsigned id, char* buffer, int size, HintKind kind) const {
    std::string text = ViewerString(id);
    size_t lineBreak = text.find('\n');
    if (kind == hintStatus)
        text.clear();
    else if (kind == hintTooltip)
        text = text.substr(0, lineBreak);
    else
        text = lineBreak == std::string::npos ? std::string() : text.substr(lineBreak + 1);
    if (!buffer || size <= 0) return int(text.size());
    size_t n = std::min(text.size(), size_t(size - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
    return int(n);
}

std::string MyFrame::TooltipText(unsigned id) const {
    if (embeddedRun && id == kCmdOpen) id = kCmdReplace;
    if (embeddedRun && id == kCmdBackToContainer) id = IDS_RETURN_TO;
    std::string text = ViewerString(id);
    text = text.substr(0, text.find('\n'));
    if (id == IDS_RETURN_TO && view_) {
        const std::string name = view_->ContainerDocumentName();
        text += name.empty() ? ViewerString(IDS_DOCUMENT) : name;
    }
    return text;
}

namespace {

// A key that an edit field (the scale or page field) takes itself while it
// has the focus: the characters "+", "=" and "-" of the main keyboard and the
// keypad's "+" and "-" without Ctrl, the field's own editing keys (Ctrl
// with A, C, X, V and Z, Ctrl+Insert, Shift+Insert, Shift+Delete), Escape,
// which puts its text back (and closes the scale field's list), and in
// the scale field Alt+Down and Alt+Up, which drop and close its list. The
// frame's shortcuts for those keys wait until the field loses the focus.
bool TypedIntoField(const plat::MSG& msg) {
    if (msg.message != plat::WM_KEYDOWN && msg.message != plat::WM_SYSKEYDOWN) return false;
    char name[16] = "";
    plat::GetClassName(msg.hwnd, name, int(sizeof name));
    if (!plat::EqualNoCase(name, "EDIT")) return false;
    if (msg.message == plat::WM_SYSKEYDOWN) {
        char box[16] = "";
        plat::GetClassName(plat::GetParent(msg.hwnd), box, int(sizeof box));
        return (msg.wParam == plat::VK_DOWN || msg.wParam == plat::VK_UP) &&
               plat::EqualNoCase(box, plat::kComboBoxClass);
    }
    const bool control = plat::GetKeyState(plat::VK_CONTROL) & 0x8000;
    const bool shift = plat::GetKeyState(plat::VK_SHIFT) & 0x8000, alt = plat::GetKeyState(plat::VK_MENU) & 0x8000;
    if (alt) return false;
    switch (msg.wParam) {
    case plat::VK_OEM_PLUS:
    case plat::VK_OEM_MINUS:
    case plat::VK_ADD:
    case plat::VK_SUBTRACT: return !control;
    case 'A':
    case 'C':
    case 'X':
    case 'V':
    case 'Z': return control && !shift;
    case plat::VK_INSERT: return control != shift;
    case plat::VK_DELETE:
    case plat::VK_ESCAPE: return true;
    default: return false;
    }
}

} // namespace

bool MyFrame::TranslateAccelerator(const plat::MSG& msg) {
    plat::HWND frame = GetHandle();
    if (!frame || (msg.hwnd != frame && !plat::IsChild(frame, msg.hwnd))) return false;
    const bool taken = keys_ && !TypedIntoField(msg) && plat::TranslateAccelerator(frame, keys_, &msg);
    // F10, Alt and Alt with a title's letter open the menu; the accelerators
    // come first.
    return (menuBar_ && plat::TranslateMenuBarKey(menuBar_, &msg, taken)) || taken;
}

void MyFrame::SetClientWindow(MyZorvenView* client) {
    if (client == view_) return;
    view_ = client;
    if (client) {
        client->Attr.Style &= ~plat::WS_BORDER;
        client->Attr.ExStyle |= plat::WS_EX_CLIENTEDGE;
        if (client->GetHandle()) {
            client->SetStyle(client->GetStyle() & ~plat::WS_BORDER);
            plat::SetWindowLongPtr(client->GetHandle(), plat::GWL_EXSTYLE,
                                   plat::GetWindowLongPtr(client->GetHandle(), plat::GWL_EXSTYLE) |
                                       plat::WS_EX_CLIENTEDGE);
        }
    }
    SetBkgndColor(plat::CLR_INVALID); // the client paints it all
    LayoutView();
    FitToOpenObject();
}

void MyFrame::EnableChanged(bool enabled) {
    centredPopup_ = nullptr;
    plat::HWND frame = GetHandle();
    if (enabled) {
        plat::KillTimer(frame, kCentringTimer);
    } else if (!embeddedRun) {
        // Another program's window in front (not one of the frame's own
        // popups): the frame comes forward and its popup is centred on it.
        plat::HWND front = plat::GetForegroundWindow();
        if (front && front != frame && plat::GetAncestorRoot(front) != frame &&
            plat::GetParent(front) != frame) {
            plat::RECT r;
            plat::GetWindowRect(frame, &r);
            centre_ = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            plat::SetForegroundWindow(frame);
            plat::SetTimer(frame, kCentringTimer, 1, nullptr);
        }
    }
    if (view_ && view_->GetHandle() && view_->IsWindowEnabled() != enabled) view_->EnableWindow(enabled);
    toolSet_.EnableControls(enabled);
}

namespace {
bool IsDialogWindow(plat::HWND h) {
    char name[16] = {};
    plat::GetClassName(h, name, int(sizeof name));
    return std::string(name) == "#32770";
}
} // namespace

void MyFrame::CentrePopup() {
    plat::HWND frame = GetHandle();
    if (!centredPopup_ || !plat::IsWindow(centredPopup_)) {
        centredPopup_ = plat::GetLastActivePopup(frame);
        if (centredPopup_ == frame) {
            centredPopup_ = nullptr;
            for (plat::HWND c = plat::GetWindow(frame, plat::GW_CHILD); c && !centredPopup_;
                 c = plat::GetWindow(c, plat::GW_HWNDNEXT))
                if (IsDialogWindow(c)) centredPopup_ = c;
        }
    }
    if (!centredPopup_) return;
    plat::RECT r;
    plat::GetWindowRect(centredPopup_, &r);
    int x = centre_.x + (r.left - r.right) / 2, y = centre_.y + (r.top - r.bottom) / 2;
    if (r.left == x && r.top == y) {
        plat::KillTimer(frame, kCentringTimer);
        return;
    }
    if (plat::GetParent(centredPopup_) == frame &&
        (plat::GetWindowLongPtr(centredPopup_, plat::GWL_STYLE) & plat::WS_CHILD)) {
        plat::POINT p{x, y};
        plat::ScreenToClient(frame, &p);
        x = p.x;
        y = p.y;
    }
    plat::SetWindowPos(centredPopup_, nullptr, x, y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
}

void MyFrame::WheelTranslation(plat::WPARAM delta, plat::LPARAM position) {
    unsigned keys = 0;
    if (plat::GetKeyState(plat::VK_CONTROL) & 0x8000) keys |= plat::MK_CONTROL;
    if (plat::GetKeyState(plat::VK_SHIFT) & 0x8000) keys |= plat::MK_SHIFT;
    plat::WPARAM wheel = plat::MAKEWPARAM(keys, unsigned(delta));
    plat::HWND h = plat::GetFocus();
    if (!h) {
        SendMessage(plat::WM_MOUSEWHEEL, wheel, position);
        return;
    }
    for (; h && h != plat::GetDesktopWindow(); h = plat::GetParent(h))
        if (plat::SendMessage(h, plat::WM_MOUSEWHEEL, wheel, position)) break;
}

bool MyFrame::ShowHelp(unsigned command, uintptr_t data) {
    if (!helpUsed_ && !helpFileName.empty()) {
        std::string program = plat::ProgramFileName();
        std::string inFolder = program.substr(0, program.find_last_of('/') + 1) + helpFileName;
        if (access(inFolder.c_str(), F_OK) == 0)
            helpFile_ = inFolder;
        else if (access(helpFileName.c_str(), F_OK) == 0)
            helpFile_ = helpFileName;
    }
    bool shown = !helpFile_.empty() && plat::WinHelp(GetHandle(), helpFile_.c_str(), command, data);
    if (shown) {
        helpUsed_ = true;
        return true;
    }
    // Asked for help, the user hears why none comes.
    std::string text = ViewerString(helpFile_.empty() ? IDS_NO_HELP : IDS_HELP_FAILED);
    std::string name = helpFile_.empty() ? helpFileName : helpFile_;
    if (size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
    ShowOpenBox(text, plat::MB_OK | plat::MB_ICONINFORMATION);
    return false;
}

unsigned MyFrame::MenuHelpContext(plat::HMENU popup, unsigned item) {
    int count = plat::GetMenuItemCount(popup);
    for (int i = 0; i < count; ++i)
        if (plat::GetMenuItemID(popup, i) == item) return item;
    // A sub-popup: the number below its first command.
    unsigned first = count > 0 ? plat::GetMenuItemID(popup, 0) : 0xFFFFFFFFu;
    return first == 0xFFFFFFFFu ? 0 : first - 1;
}

void MyFrame::SetupWindow() {
    plat::TDecoratedFrame::SetupWindow();
    SetBkgndColor(plat::COLORREF(GetWorkWindowColor()));
    if (menu_) {
        // The menu in a bar of its own at the top of the client area.
        menuBar_ = plat::CreateWindowEx(0, plat::kMenuBarClass, "", plat::WS_CHILD | plat::WS_VISIBLE, 0, 0,
                                        GetClientRect().Width(), plat::GetSystemMetrics(plat::SM_CYMENU),
                                        GetHandle(), kMenuBarId, nullptr, nullptr);
        plat::SendMessage(menuBar_, plat::MBM_SETMENU, 0, reinterpret_cast<plat::LPARAM>(menu_));
    }
    plat::DragAcceptFiles(GetHandle(), true);
    keys_ = plat::LoadAccelerators(ViewerModule(), plat::ResId(unsigned(IDA_VIEW)));
    // Embedded, the container owns the stacking and names no files.
    if (!embeddedRun) SetTopmost(plat::GetWindowLongPtr(GetHandle(), plat::GWL_EXSTYLE) & plat::WS_EX_TOPMOST);
    SetupBars();
    auto* view = new MyZorvenView(this);
    view->Create();
    SetClientWindow(view);
    if (!embeddedRun) plat::PostMessage(GetHandle(), WM_OPEN_COMMAND_LINE, 0, 0);
    ReadWaitingOptions();
}

void MyFrame::CleanupWindow() {
    if (helpUsed_) plat::WinHelp(GetHandle(), helpFile_.c_str(), plat::HELP_QUIT, 0);
    helpUsed_ = false;
    // An embedded frame is the container's business: its place is not kept.
    if (regValue && !embeddedRun) {
        // A maximised frame keeps the place it had before, which it comes
        // back to when restored; a minimised one is not kept minimised.
        const bool maximised = plat::IsZoomed(GetHandle());
        plat::RECT r;
        if (plat::GetNormalPlace(GetHandle(), &r)) {
            regValue->frameX = r.left;
            regValue->frameY = r.top;
            regValue->frameW = r.right - r.left;
            regValue->frameH = r.bottom - r.top;
        }
        regValue->flags = uint8_t(maximised ? regValue->flags | RegValue::kMaximised
                                            : regValue->flags & ~RegValue::kMaximised);
        int value = 0;
        bool flag = true;
        if (view_) view_->GetOptionsValues(value, flag);
        regValue->viewOption = value;
        regValue->flags = uint8_t(toolSet_.topmost ? regValue->flags | RegValue::kTopmost
                                                   : regValue->flags & ~RegValue::kTopmost);
        regValue->flags = uint8_t(flag ? regValue->flags | RegValue::kViewOption
                                       : regValue->flags & ~RegValue::kViewOption);
    }
    OpenSaveProvider_Release(true);
    plat::TWindow::CleanupWindow();
}

plat::TSize MyFrame::SmallestClient() {
    // Every field of the status bar shows (its message area may shrink);
    // above it the menu bar, the bars docked at the top and bottom, and a few
    // lines of the view. An embedded object's frame takes its container's size.
    plat::TSize least(0, 0);
    auto* status = dynamic_cast<plat::TGadgetWindow*>(toolSet_.status);
    if (embeddedRun || !status) return least;
    status->GetDesiredSize(least);
    for (plat::TGadget* g : status->Gadgets()) {
        plat::TSize wide;
        if (g->WideAsPossible && g->IsVisible()) g->GetDesiredSize(wide);
        least.cx -= wide.cx;
    }
    // What the bars take is measured, not read from the last layout: the
    // frame is asked while it changes size (shown maximized, say), before
    // its view was laid out anew.
    const int around = (menuBar_ ? plat::GetSystemMetrics(plat::SM_CYMENU) : 0) +
                       std::max(int(least.cy), int(DecorationsSize().cy));
    const int viewLines = 3 * plat::GetSystemMetrics(plat::SM_CYHSCROLL);
    return plat::TSize(least.cx, around + viewLines);
}

void MyFrame::LayoutView() {
    plat::TRect client = GetClientRect();
    int top = 0;
    if (menuBar_) {
        top = plat::GetSystemMetrics(plat::SM_CYMENU);
        plat::SetWindowPos(menuBar_, nullptr, 0, 0, client.Width(), top, plat::SWP_NOZORDER);
    }
    plat::TRect area = LayoutDecorations(plat::TRect(0, top, client.Width(), std::max(client.Height(), top)));
    if (!view_ || !view_->GetHandle()) return;
    view_->SetWindowPos(nullptr, area.left, area.top, area.Width(), area.Height(), 0);
}

void MyFrame::InitMenuPopup(plat::HMENU popup) {
    for (int i = 0, n = plat::GetMenuItemCount(popup); i < n; ++i) {
        unsigned id = plat::GetMenuItemID(popup, i);
        bool checked = false, enabled = true;
        if (id == 0xFFFFFFFFu) {
            // A sub-popup: its group's rule, by the number below its first command.
            plat::HMENU sub = plat::GetSubMenu(popup, i);
            unsigned group = sub ? MenuHelpContext(sub, 0) : 0;
            if (group == kCmdRotateGroup || group == kCmdOrientationGroup || group == kCmdDisplayGroup)
                enabled = CommandEnabled(group, checked);
        } else if (id != 0) {
            enabled = CommandEnabled(id, checked);
            // Embedded, the return names the container's document.
            if (embeddedRun && id == kCmdBackToContainer)
                plat::ModifyMenu(popup, unsigned(i), plat::MF_BYPOSITION | plat::MF_STRING, id,
                                 TooltipText(id).c_str());
        } else {
            continue; // a line
        }
        plat::EnableMenuItem(popup, unsigned(i),
                             plat::MF_BYPOSITION | (enabled ? plat::MF_ENABLED : plat::MF_GRAYED));
        // Marks come from the view's answers; others (the topmost mark) stay.
        if (id != 0xFFFFFFFFu && IsViewAnswered(id))
            plat::CheckMenuItem(popup, unsigned(i), plat::MF_BYPOSITION | (checked ? plat::MF_CHECKED : 0));
    }
}

std::string MyFrame::ShownFileName() const {
    return view_ && view_->Document() ? view_->FileName() : std::string();
}

bool MyFrame::GetDocumentFileName(std::string& name) const {
    if (!view_ || !view_->Document()) return false;
    name = view_->FileName();
    return true;
}

void MyFrame::SetDocumentTitle(const char* name, int type) {
    if (GetHandle()) SetWindowText(DocumentTitle(name, type).c_str());
}

void MyFrame::SetTopmost(bool topmost) {
    if (menu_ && !embeddedRun)
        plat::CheckMenuItem(plat::GetSubMenu(menu_, 1), kCmdTopmost, topmost ? plat::MF_CHECKED : 0);
    toolSet_.topmost = topmost;
    if (view_) view_->ToolSet().topmost = topmost;
}

void MyFrame::StopViewProcess() {
    if (IsWindowEnabled() && view_) view_->StopViewerProcess();
}

bool MyFrame::CommandEnabled(unsigned id, bool& checked) {
    checked = false;
    bool frameEnabled = !GetHandle() || IsWindowEnabled();
    if (!view_) {
        if (!frameEnabled) return false;
        switch (id) {
        case kCmdTopmost:
        case kCmdSettings:
        case kCmdReplace:
        case kCmdOpen:
        case kCmdHelpContents:
        case kCmdAbout: return true;
        case kCmdExit: return !embeddedRun;
        case kCmdBackToContainer: return embeddedRun; // there is a container to go back to
        default: return false;
        }
    }
    if (!frameEnabled || (view_->GetHandle() && !view_->IsWindowEnabled())) return false;
    if (id == kCmdBackToContainer) return embeddedRun || view_->IsOleServerView();
    if (id == kCmdExit) return !embeddedRun;
    if (id == kCmdEdit) return editAllowed_ && view_->Document() && EditorInstalled();
    if (IsViewAnswered(id)) return view_->IsCommandEnabled(id, checked);
    bool any = false, mark = false;
    auto anyOf = [&](unsigned from, unsigned to) {
        for (unsigned c = from; c <= to; c += 2) any = any || view_->IsCommandEnabled(c, mark);
        return any;
    };
    switch (id) {
    case kCmdRotateGroup: return anyOf(kCmdRotateCw, kCmdRotateCcw);
    case kCmdOrientationGroup: return anyOf(6054, 6066);
    case kCmdDisplayGroup: return anyOf(6142, 6152);
    case kCmdChoosePage: return view_->IsCommandEnabled(id, checked);
    default: return true;
    }
}

bool MyFrame::OpenDocument(const char* name, bool* shown, bool show) {
    return OpenDocument(name, shown, show, nullptr);
}

bool MyFrame::OpenDocument(const char* name, bool* shown, bool show, std::string* failure) {
    if (!IsWindowEnabled()) return false;
    std::string chosen;
    if (!name || !*name) {
        if (!SelectDocumentFile(chosen)) {
            // A cancelled choice closes an embedded object that shows nothing.
            if (view_ && view_->IsOleServerView() && !view_->HasDocument()) view_->CloseObject();
            return false;
        }
        name = chosen.c_str();
    }
    // Allowed before the read, as the provider may restrict the access while
    // it is told of the file; the shown document keeps its own when none opens.
    bool allowedBefore = editAllowed_;
    editAllowed_ = true;
    ProblemNames* names = nullptr;
    ProblemKinds* kinds = nullptr;
    std::string why;
    ZorvenDocument* doc = ReadDocumentFile(name, &names, &kinds, false, &why);
    // A print run prints a drawing and closes: nothing asks for the file's
    // memory image, which would only add to the memory printing takes.
    if (doc && printAndClose &&
        (doc->GetDocumentType() == sdtSheet || doc->GetDocumentType() == sdtFragment))
        doc->SetMemoryImage(nullptr);
    if (failure) *failure = doc ? std::string() : why;
    if (!doc) editAllowed_ = allowedBefore;
    // The frame makes its view as it is set up: the view is reused when it
    // shows a document already.
    bool reused = false;
    if (doc && view_) {
        reused = view_->HasDocument();
        view_->ShowDocument(name, doc, false, -1);
    }
    if (doc && !view_) delete doc;
    std::string text;
    if (BuildOpenProblemsText(name, text, names, kinds)) {
        ShowOpenBox(text, kBoxFlags);
        if (shown) *shown = true;
    } else if (!doc && (!shown || *shown)) {
        ShowOpenBox(BuildFailedFilesText({{name, why}}), kBoxFlags);
    }
    if (reused && show) view_->AskCloseEditedDocument();
    return doc != nullptr;
}

void MyFrame::ShowOpenBox(const std::string& text, unsigned flags) {
    // An embedded object's container is told that a modal box runs.
    if (view_) view_->SetModalState(true);
    SysMessageBox(text.c_str(), nullptr, flags);
    if (view_) view_->SetModalState(false);
}

bool MyFrame::OpenCommandLineFiles(const char* name) {
    if (!IsWindowEnabled()) return false;
    if (name) {
        const char* arguments[] = {name};
        SplitCommandLine(1, arguments);
    }
    bool opened = false, shown = false;
    std::vector<FailedFile> failed;
    std::vector<std::string> failedNames; // as the command line gave them
    const std::vector<std::string> names = CommandLineNames();
    std::size_t next = 0;
    while (next < names.size()) {
        const std::string& file = names[next++];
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
        std::string why;
        opened = OpenDocument(path.c_str(), &shown, true, &why);
        if (opened || shown) break;
        failed.push_back({path, why});
        failedNames.push_back(file);
    }
    // A minimised frame comes back to show the document.
    if (opened && !embeddedRun && plat::IsIconic(GetHandle())) plat::ShowWindow(GetHandle(), plat::SW_RESTORE);
    // One document is shown (or printed): the names after it are said once,
    // and so are those before it that did not open. A print run, which shows
    // no window, says each name that did not open there, in one line.
    if (opened || shown || printAndClose) {
        const char* run = printAndClose ? "-p: " : "";
        const char* done = printAndClose ? "printed" : "shown";
        for (std::size_t i = 0; i < failed.size(); ++i)
            std::fprintf(stderr, "z5view: %s%s not %s: %s\n", run, plat::TerminalText(failedNames[i]).c_str(),
                         done, plat::TerminalText(ReasonInEnglish(failed[i].why)).c_str());
        for (; next < names.size(); ++next)
            std::fprintf(stderr, "z5view: %s%s not %s: only the first document that opens is %s\n", run,
                         plat::TerminalText(names[next]).c_str(), done, done);
    }
    // The names that did not open are told in one box, before a document
    // shown after them too.
    if (!failed.empty() && !printAndClose) ShowOpenBox(BuildFailedFilesText(failed), plat::MB_ICONEXCLAMATION);
    if (printAndClose) plat::PostMessage(GetHandle(), plat::WM_COMMAND, kCmdPrintAndClose, 0);
    return opened;
}

void MyFrame::ScaleEntered(bool keepFocus) {
    if (!IsWindowEnabled() || !view_) return;
    double scale = 0;
    if (!toolSet_.ReadScale(scale)) {
        // Not a scale: the combo shows the view's again.
        if (view_->View2D() && view_->Document())
            toolSet_.ShowScale(false, double(view_->View2D()->GetScale()));
        return;
    }
    plat::TRect client = view_->GetClientRect();
    auto* record = new ViewScaleRecord;
    record->scale = scale;
    record->x = client.Width() / 2;
    record->y = client.Height() / 2;
    view_->SendMessage(WM_VIEW_SCALE, 0, reinterpret_cast<plat::LPARAM>(record));
    // The keys go back to the view, unless Tab took them on.
    if (!keepFocus) view_->SetFocus();
}

void MyFrame::PageEntered() {
    if (!IsWindowEnabled() || !view_) return;
    long page = 0;
    if (!toolSet_.ReadPage(page)) return;
    view_->SendMessage(WM_VIEW_PAGE, plat::WPARAM(std::clamp(page, 0L, long(INT_MAX))), 0);
    view_->SetFocus();
}

bool MyFrame::WheelAction(unsigned keys, int delta) {
    if (!view_ || !view_->Document()) return false;
    int type = view_->Document()->GetDocumentType();
    bool text = type == sdtText || type == sdtSpecification;
    if (text && !(keys & plat::MK_CONTROL)) {
        bool page = keys & plat::MK_SHIFT;
        if (view_->GetItScroller()) {
            unsigned code = delta > 0 ? (page ? plat::SB_PAGEUP : plat::SB_LINEUP)
                                      : (page ? plat::SB_PAGEDOWN : plat::SB_LINEDOWN);
            view_->SendMessage(plat::WM_VSCROLL, code, 0);
            return true;
        }
        View2DObject* view2d = view_->View2D();
        if (!view2d) return true;
        double box[4] = {1e300, 1e300, -1e300, -1e300};
        view2d->GetVisibleBox(box);
        double height = box[3] > box[1] ? box[3] - box[1] : double(view_->GetClientRect().Height());
        double step = page ? height : height * 0.1;
        if (view2d->Scrolled(0, std::trunc(delta > 0 ? step : -step))) view_->Invalidate(false);
        return true;
    }
    view_->SendMessage(plat::WM_COMMAND, delta > 0 ? kCmdZoomIn : kCmdZoomOut, 0);
    return true;
}

plat::LRESULT MyFrame::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) {
    // The registered wheel message, where the system has one; 0 is WM_NULL.
    if (wheelMessage_ != 0 && message == wheelMessage_) {
        WheelTranslation(wParam, lParam);
        return 0;
    }
    switch (message) {
    case plat::WM_ENABLE: {
        plat::LRESULT result = plat::TWindow::WindowProc(message, wParam, lParam);
        EnableChanged(wParam != 0);
        return result;
    }
    case plat::WM_INITMENUPOPUP: InitMenuPopup(reinterpret_cast<plat::HMENU>(wParam)); return 0;
    case plat::WM_WINDOWPOSCHANGING: {
        plat::LRESULT result = plat::TWindow::WindowProc(message, wParam, lParam);
        if (const auto* pos = reinterpret_cast<const plat::WINDOWPOS*>(lParam)) toolSet_.ShowBarsOnFramePosChange(*pos);
        return result;
    }
    case plat::WM_TIMER:
        if (wParam == kCentringTimer) CentrePopup();
        return 0;
    case WM_OPEN_COMMAND_LINE: OpenCommandLineFiles(reinterpret_cast<const char*>(lParam)); return 0;
    case WM_SCALE_ENTERED: ScaleEntered(wParam != 0); return 0;
    case WM_PAGE_ENTERED: PageEntered(); return 0;
    case WM_VIEW_PAGE:
        if (view_) view_->OptionsChanged(wParam, lParam);
        return 1;
    case WM_VIEW_HELP: ShowHelp(plat::HELP_CONTEXT, wParam); return 1;
    case plat::WM_HELP: {
        auto* info = reinterpret_cast<const plat::HELPINFO*>(lParam);
        auto popup = info ? reinterpret_cast<plat::HMENU>(info->hItemHandle) : nullptr;
        if (info && info->iContextType == plat::HELPINFO_MENUITEM && popup && popup != menu_)
            if (unsigned context = MenuHelpContext(popup, unsigned(info->iCtrlId)))
                ShowHelp(plat::HELP_CONTEXT, context);
        return 1;
    }
    case WM_PROVIDER_ACCESS: editAllowed_ = wParam != 1; return 1;
    case plat::WM_GETMINMAXINFO:
        if (auto* info = reinterpret_cast<plat::MINMAXINFO*>(lParam)) {
            const plat::TSize least = SmallestClient();
            info->minTrackSize.x = std::max(info->minTrackSize.x, least.cx);
            info->minTrackSize.y = std::max(info->minTrackSize.y, least.cy);
        }
        return 0;
    case plat::WM_SIZE: LayoutView(); return 0;
    case plat::WM_MOUSEWHEEL: return WheelAction(plat::LOWORD(wParam), int16_t(plat::HIWORD(wParam))) ? 1 : 0;
    case plat::WM_DROPFILES: {
        if (!IsWindowEnabled()) return 0;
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
        switch (plat::LOWORD(wParam)) {
        case kCmdPrintAndClose:
            if (view_) view_->SendMessage(plat::WM_COMMAND, kCmdPrint, 0);
            plat::PostMessage(GetHandle(), plat::WM_CLOSE, 0, 0);
            return 0;
        case kCmdTopmost:
            // A disabled frame (a modal dialog is up) takes no command: the
            // mark would say other than the window does.
            if (!IsWindowEnabled()) return 0;
            if (!embeddedRun)
                SetWindowPos(toolSet_.topmost ? plat::HWND_NOTOPMOST : plat::HWND_TOPMOST, 0, 0, 0, 0,
                             plat::SWP_NOMOVE | plat::SWP_NOSIZE);
            SetTopmost(!toolSet_.topmost);
            return 0;
        case kCmdSettings:
            if (IsWindowEnabled() && SsSet::sysSet) {
                if (view_) view_->SetModalState(true);
                LoadViewerModules();
                SySetupDialog(*SsSet::sysSet, nullptr, false).Execute();
                if (view_) view_->SetModalState(false);
            }
            return 0;
        case kCmdHelpContents:
            if (IsWindowEnabled()) ShowHelp(plat::HELP_FINDER, 0);
            return 0;
        case kCmdAbout:
            if (IsWindowEnabled()) {
                if (view_) view_->SetModalState(true);
                ShowAboutDialog(this);
                if (view_) view_->SetModalState(false);
            }
            return 0;
        case kCmdExit:
            // As the window's close: the same questions before the program ends.
            if (IsWindowEnabled() && !embeddedRun) plat::PostMessage(GetHandle(), plat::WM_CLOSE, 0, 0);
            return 0;
        case kCmdOpen:
        case kCmdReplace:
            StopViewProcess();
            OpenDocument(nullptr, nullptr, true);
            return 0;
        default:
            // The view's commands.
            if (view_ && plat::LOWORD(lParam) == 0 && plat::HIWORD(lParam) == 0 && view_->GetHandle())
                return view_->SendMessage(message, wParam, lParam);
            return 0;
        }
    case plat::WM_DESTROY:
        CleanupWindow();
        plat::PostQuitMessage(0);
        break;
    default: break;
    }
    return plat::TWindow::WindowProc(message, wParam, lParam);
}
