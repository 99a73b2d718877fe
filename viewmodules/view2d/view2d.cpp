#include "viewmodules/view2d/view2d.h"

#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "drawing/model/abstract_view.h"
#include "drawing/model/objects_list.h"
#include "drawing/model/painters.h"
#include "drawing/model/view_obj.h"
#include "gui/gdc.h"
#include "gui/object_pens.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/registry/registry.h"
#include "platform/resources/codepage.h"
#include "platform/ui/direct_write.h"
#include "platform/ui/message_box.h"
#include "system/screen_options.h"
#include "system/sys_utils.h"
#include "viewer/toolkit/print_request.h"
#include "viewmodules/view2d/draw_tool.h"
#include "viewmodules/view2d/print_dialog.h"
#include "viewmodules/view2d/zdr_document.h"

extern char** environ;

namespace {

constexpr plat::COLORREF kSheet = plat::RGB(255, 255, 255);
constexpr plat::COLORREF kSheetEdge = plat::RGB(96, 96, 96);

void Fill(plat::HDC dc, const plat::RECT& r, plat::COLORREF colour) {
    plat::HBRUSH brush = plat::CreateSolidBrush(colour);
    plat::FillRect(dc, r, brush);
    plat::DeleteObject(brush);
}

// The sheet white with its edge.
void PaintSheet(plat::HDC hdc, const plat::TRect& sheet) {
    Fill(hdc, sheet, kSheet);
    plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, kSheetEdge);
    plat::HGDIOBJ old = plat::SelectObject(hdc, pen);
    plat::POINT edge[5] = {{sheet.left, sheet.top},
                           {sheet.right - 1, sheet.top},
                           {sheet.right - 1, sheet.bottom - 1},
                           {sheet.left, sheet.bottom - 1},
                           {sheet.left, sheet.top}};
    plat::Polyline(hdc, edge, 5);
    plat::SelectObject(hdc, old);
    plat::DeleteObject(pen);
}

} // namespace

View2D::View2D() : ground_(GetWorkWindowColor() & 0xFFFFFF) {}

void View2D::ApplyOptions() { ground_ = GetWorkWindowColor() & 0xFFFFFF; }

View2D::~View2D() = default;

void View2D::SetDocument(ZorvenDocument* document, int page, bool keepView) {
    pages_ = ViewPages::For(document);
    document_ = pages_ ? document : nullptr;
    column_ = pages_ && pages_->Column() && page < 0;
    page_ = 0;
    extent_ = MbRect();
    if (pages_) {
        page_ = std::clamp(page, 0, pages_->Count() - 1);
        extent_ = column_ ? pages_->AllSheets() : pages_->Sheet(page_);
    }
    if (!keepView) {
        turns_ = 0;
        fitted_ = false;
        if (!client_.IsEmpty()) Fit();
    }
}

bool View2D::SetWindowRect(const plat::TRect& client) {
    client_ = client;
    fitted_ = false;
    if (document_ && !client_.IsEmpty()) Fit();
    return true;
}

void View2D::Resized(const plat::TSize& size) {
    // The window's new client size; the margins given with the last
    // rectangle stay.
    client_ = plat::TRect(client_.left, client_.top, size.cx - client_.left, size.cy - client_.top);
    if (!fitted_ && document_ && !client_.IsEmpty()) Fit();
}

ZorvenDocument* View2D::GetDocument(int) { return document_; }

void View2D::Fit() {
    if (!document_ || client_.IsEmpty()) return;
    // A column of pages fits its first page, its top at the window's top
    // when the page is the narrower; one page fits whole, with a margin.
    MbRect sheet = pages_->Sheet(column_ ? 0 : page_);
    double w = sheet.xmax - sheet.xmin, h = sheet.ymax - sheet.ymin;
    if (turns_ % 2) std::swap(w, h);
    double pixels = std::min(client_.Width() / w, client_.Height() / h) * (column_ ? 1.0 : 0.95);
    scale_ = std::clamp(pixels / kScreenPixelsPerMm, kMinScale, kMaxScale);
    centre_ = MbCartPoint((sheet.xmin + sheet.xmax) / 2, (sheet.ymin + sheet.ymax) / 2);
    fitted_ = true;
}

bool View2D::GetFitWindowRect(plat::TRect& rect) {
    if (!document_) return false;
    rect = column_ ? DeviceRect(pages_->Sheet(0)) : SheetRect();
    return true;
}

MbCartPoint View2D::PaperToDevice(const MbCartPoint& p) const {
    double x = p.x - centre_.x, y = p.y - centre_.y;
    for (int i = 0; i < turns_; ++i) {
        double t = x;
        x = y;
        y = -t;
    }
    double s = PixelsPerMm();
    return MbCartPoint(client_.left + client_.Width() / 2.0 + s * x,
                       client_.top + client_.Height() / 2.0 - s * y);
}

MbCartPoint View2D::DeviceToPaper(const MbCartPoint& q) const {
    double s = PixelsPerMm();
    double x = (q.x - client_.left - client_.Width() / 2.0) / s;
    double y = -(q.y - client_.top - client_.Height() / 2.0) / s;
    for (int i = 0; i < turns_; ++i) {
        double t = x;
        x = -y;
        y = t;
    }
    return MbCartPoint(x + centre_.x, y + centre_.y);
}

MbMatrix View2D::PaperToDeviceMatrix() const {
    MbMatrix m;
    m.Move(-centre_.x, -centre_.y);
    if (turns_) m.Rotate(-turns_ * std::numbers::pi / 2);
    m.Scale(PixelsPerMm());
    m.ScaleY(-1);
    m.Move(client_.left + client_.Width() / 2.0, client_.top + client_.Height() / 2.0);
    return m;
}

plat::TRect View2D::DeviceRect(const MbRect& paper) const {
    if (paper.IsEmpty()) return plat::TRect(0, 0, 0, 0);
    MbCartPoint a = PaperToDevice(MbCartPoint(paper.xmin, paper.ymin));
    MbCartPoint b = PaperToDevice(MbCartPoint(paper.xmax, paper.ymax));
    auto clampLong = [](double v) { return int(std::lround(std::clamp(v, -1e9, 1e9))); };
    return plat::TRect(clampLong(std::min(a.x, b.x)), clampLong(std::min(a.y, b.y)),
                       clampLong(std::max(a.x, b.x)), clampLong(std::max(a.y, b.y)));
}

plat::TRect View2D::SheetRect() const { return document_ ? DeviceRect(extent_) : plat::TRect(0, 0, 0, 0); }

const plat::TRect* View2D::GetPictureRect() {
    picture_ = SheetRect();
    return &picture_;
}

void View2D::GetPictureRectInto(plat::TRect& rect) { rect = SheetRect(); }

void View2D::GetPageRect(plat::TRect& rect, int page) {
    rect = plat::TRect(0, 0, 0, 0);
    if (!document_ || page < 0 || page >= pages_->Count()) return;
    rect = column_ ? DeviceRect(pages_->Sheet(page)) : SheetRect();
}

int View2D::GetPageNumberBase() { return pages_ ? pages_->NumberBase() : 1; }

void View2D::GetExtent(ZorvenDocument* document, double box[4]) {
    box[0] = box[1] = box[2] = box[3] = 0;
    MbRect extent = extent_;
    if (document && document != document_) {
        std::unique_ptr<ViewPages> other = ViewPages::For(document);
        if (!other) return;
        extent = other->AllSheets();
    } else if (!document_) {
        return;
    }
    box[0] = extent.xmin;
    box[1] = extent.ymin;
    box[2] = extent.xmax;
    box[3] = extent.ymax;
}

void View2D::GetVisibleBox(double box[4]) {
    plat::TRect r = SheetRect();
    box[0] = r.left;
    box[1] = r.top;
    box[2] = r.right;
    box[3] = r.bottom;
}

bool View2D::Scrolled(double dx, double dy) {
    if (!document_ || (dx == 0 && dy == 0) || !std::isfinite(dx) || !std::isfinite(dy)) return false;
    // The picture moves by (dx, dy): the point that was shown at the centre
    // less that shift comes to the centre.
    centre_ = DeviceToPaper(
        MbCartPoint(client_.left + client_.Width() / 2.0 - dx, client_.top + client_.Height() / 2.0 - dy));
    return true;
}

bool View2D::GetOptionValues(int& value, bool& flag) {
    value = 0;
    flag = false;
    return false;
}

bool View2D::CursorToModel(const plat::TPoint& point, double& x, double& y) {
    if (!document_) return false;
    MbCartPoint p = DeviceToPaper(MbCartPoint(point.x, point.y));
    x = p.x;
    y = p.y;
    return true;
}

void View2D::ZoomBy(const double* factor, const plat::TPoint* centre, int) {
    if (!document_ || !factor || !std::isfinite(*factor) || *factor <= 0) return;
    MbCartPoint at =
        centre ? MbCartPoint(centre->x, centre->y)
               : MbCartPoint(client_.left + client_.Width() / 2.0, client_.top + client_.Height() / 2.0);
    // The sheet point under the centre stays there.
    MbCartPoint fixed = DeviceToPaper(at);
    scale_ = std::clamp(scale_ * *factor, kMinScale, kMaxScale);
    MbCartPoint moved = PaperToDevice(fixed);
    Scrolled(at.x - moved.x, at.y - moved.y);
}

void View2D::SetScale(const ViewScaleRecord& record, const plat::TPoint& centre, int) {
    if (!document_ || !std::isfinite(record.scale) || record.scale <= 0) return;
    double factor = record.relative ? record.scale : record.scale / scale_;
    ZoomBy(&factor, &centre, 0);
}

int View2D::Rotate(int direction) {
    // Texts and specifications keep their pages upright.
    if (!document_ || pages_->Column() || (direction != 1 && direction != -1)) return 0;
    turns_ = (turns_ + direction + 4) % 4;
    return 1;
}

void View2D::SetPage(int page) {
    if (!document_ || page < 0 || page >= pages_->Count()) return;
    page_ = page;
    if (!column_) {
        extent_ = pages_->Sheet(page_);
        return;
    }
    // In a column the page's top comes to the window's top.
    plat::TRect r = DeviceRect(pages_->Sheet(page_));
    Scrolled(0, double(client_.top) - r.top);
}

void View2D::SetViewState(double a, double b, double c, double d, double e) {
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || c <= 0) return;
    centre_ = MbCartPoint(a, b);
    scale_ = std::clamp(c, kMinScale, kMaxScale);
    if (std::isfinite(d)) turns_ = ((int(d) % 4) + 4) % 4;
    if (std::isfinite(e)) SetPage(int(e));
    fitted_ = true;
}

void View2D::GetViewState(double* a, double* b, double* c, double* d, double* e) {
    if (a) *a = centre_.x;
    if (b) *b = centre_.y;
    if (c) *c = scale_;
    if (d) *d = turns_;
    if (e) *e = page_;
}

namespace {

// Which objects can show in the context's clip box: those whose extent,
// widened by what pens and patterns may add, meets it. When the whole sheet
// lies in the box every object may show and no extent is worked out.
class VisibleObjects {
public:
    VisibleObjects(GDC& dc, const ZdrDocument& document, const MbMatrix& paperToDevice)
        : paperToDevice_(paperToDevice) {
        plat::TRect box;
        if (!dc.GetClipBox(box)) return;
        MbRect sheet(0, 0, document.Width(), document.Height());
        sheet.Transform(paperToDevice);
        // Pens up to a few millimetres wide, and a few pixels of rounding.
        MbRect mm(0, 0, kMarginMm, kMarginMm);
        mm.Transform(paperToDevice);
        const double margin = std::max(mm.GetWidth(), mm.GetHeight()) + 4;
        box_ = MbRect(box.left - margin, box.top - margin, box.right + margin, box.bottom + margin);
        culling_ = !(sheet.xmin >= box_.xmin && sheet.xmax <= box_.xmax && sheet.ymin >= box_.ymin &&
                     sheet.ymax <= box_.ymax);
    }

    // The view's matrices: model and view coordinates to the sheet.
    void SetView(const MbMatrix& toSheet, const MbMatrix& geoToSheet) {
        if (culling_) data_ = std::make_unique<MdCalcGabData>(geoToSheet, toSheet);
    }

    // False only for an object whose extent is known and lies wholly outside.
    bool MayShow(MdViewObj& obj) {
        if (!culling_ || !data_) return true;
        data_->gabarit.SetEmpty();
        obj.AddYourGabarit(*data_);
        MbRect r = data_->gabarit;
        if (r.IsEmpty()) return true;
        r.Transform(paperToDevice_);
        if (!(std::isfinite(r.xmin) && std::isfinite(r.xmax) && std::isfinite(r.ymin) && std::isfinite(r.ymax)))
            return true;
        return r.xmax >= box_.xmin && r.xmin <= box_.xmax && r.ymax >= box_.ymin && r.ymin <= box_.ymax;
    }

private:
    static constexpr double kMarginMm = 5;
    MbMatrix paperToDevice_;
    MbRect box_;
    bool culling_ = false;
    std::unique_ptr<MdCalcGabData> data_;
};

} // namespace

double View2D::PixelsPerSheetMm(const MbMatrix& paperToDevice) {
    MbCartPoint o(0, 0), x(1, 0), y(0, 1);
    o.Transform(paperToDevice);
    x.Transform(paperToDevice);
    y.Transform(paperToDevice);
    return std::max(o.DistanceToPoint(x), o.DistanceToPoint(y));
}

namespace {
// Asked between two objects of a print made in the window (how many of the
// view's objects are drawn, of how many): false ends the drawing.
std::function<bool(size_t drawn, size_t total)>* g_betweenObjects = nullptr;
} // namespace

void View2D::PaintObjects(GDC& dc, ZdrDocument& document, int page, const MbMatrix& paperToDevice,
                          double mmPerUnit) {
    if (page < 0 || page >= int(document.Pages().size())) return;
    VisibleObjects visible(dc, document, paperToDevice);
    ZdrDrawTool tool(dc, paperToDevice, mmPerUnit);
    // The sheet is white on screen as on paper: the object pens (the system
    // pens behind the system line styles, and the symbol pens) draw in black
    // at their own paper widths at the scale the sheet is shown at, main
    // lines thicker than thin ones, and go back to screen mode after.
    PenCacheOptContainer* pens = PenCacheOptContainer::opt;
    if (pens) pens->SetPaperPenModeAt(PixelsPerSheetMm(paperToDevice), true);
    tool.BeginDraw();
    for (const auto& view : document.Pages()[std::size_t(page)].views) {
        const MbMatrix toSheet = view->GetSheetPlacement().LocalToWorld();
        tool.SetView(nullptr, toSheet, view->GetModelMatrixFrom(), view->GetScale());
        visible.SetView(toSheet, view->GetModelMatrixFrom() * toSheet);
        MdViewObj::currentLayersContainer = &view->Layers();
        // The priority pass first (pictures and fillings under the lines),
        // lowest priority first; then every object.
        std::vector<MdPriorityObj*> byPriority;
        size_t total = 0, drawn = 0;
        for (MdOLIterator it(view->GetObjects(), MdOLIterator::All); it; ++it, ++total) {
            MdViewObj* obj = it.Current();
            if (obj && obj->IsObjWithPriority() && view->Layers().IsVisibleLayer(obj->GetLayer()))
                if (auto* p = dynamic_cast<MdPriorityObj*>(obj)) byPriority.push_back(p);
        }
        bool going = true;
        std::stable_sort(byPriority.begin(), byPriority.end(), [](MdPriorityObj* a, MdPriorityObj* b) {
            return a->GetPriority() < b->GetPriority();
        });
        for (MdPriorityObj* p : byPriority) {
            GrPatternBudget::Object object;
            p->OutWithPriority();
        }
        for (MdOLIterator it(view->GetObjects(), MdOLIterator::All); it && going; ++it) {
            if (g_betweenObjects && !(*g_betweenObjects)(drawn++, total)) going = false;
            MdViewObj* obj = it.Current();
            if (!going || !obj || !view->Layers().IsVisibleLayer(obj->GetLayer()) || !visible.MayShow(*obj))
                continue;
            GrPatternBudget::Object object;
            obj->Out();
        }
        if (!going) break;
    }
    MdViewObj::currentLayersContainer = nullptr;
    tool.EndDraw();
    if (pens) pens->SetScreenPenMode();
}

void View2D::Paint(GDC& dc, const plat::TRect& rect) {
    plat::HDC hdc = dc.GetHDC();
    Fill(hdc, rect, ground_);
    if (!document_) return;
    const MbMatrix m = PaperToDeviceMatrix();
    if (!column_) {
        PaintSheet(hdc, SheetRect());
        pages_->Paint(dc, page_, m, scale_, rect);
        return;
    }
    // The pages that reach into the rectangle.
    for (int page = 0, n = pages_->Count(); page < n; ++page) {
        plat::TRect sheet = DeviceRect(pages_->Sheet(page));
        if (sheet.right <= rect.left || sheet.left >= rect.right || sheet.bottom <= rect.top ||
            sheet.top >= rect.bottom)
            continue;
        PaintSheet(hdc, sheet);
        pages_->Paint(dc, page, m, scale_, rect);
    }
}

namespace {
// Sheet millimetres to device pixels: the sheet's top-left corner at the
// point (left, top), pixels per millimetre, y downward.
MbMatrix SheetToDevice(const MbRect& sheet, double pixels, double left, double top) {
    MbMatrix m;
    m.Move(-sheet.xmin, -sheet.ymax);
    m.ScaleY(-1);
    m.Scale(pixels);
    m.Move(left, top);
    return m;
}
} // namespace

void View2D::PaintPreview(ViewPages& pages, plat::HDC hdc, const plat::TRect& area) {
    MbRect sheet = pages.Sheet(0);
    double width = sheet.xmax - sheet.xmin, height = sheet.ymax - sheet.ymin;
    if (area.IsEmpty() || !(width > 0) || !(height > 0)) return;
    // The first page's sheet as large as the area takes, in its middle.
    double pixels = std::min(area.Width() / width, area.Height() / height);
    double left = area.left + (area.Width() - width * pixels) / 2;
    double top = area.top + (area.Height() - height * pixels) / 2;
    plat::TRect shown(int(std::lround(left)), int(std::lround(top)), int(std::lround(left + width * pixels)),
                      int(std::lround(top + height * pixels)));
    PaintSheet(hdc, shown);
    GDC gdc(hdc, GDC::NoAutoDelete);
    pages.Paint(gdc, 0, SheetToDevice(sheet, pixels, left, top), pixels / kScreenPixelsPerMm, shown);
}

bool View2D::PrintToPdf(ViewPages& pages, const std::string& path, const PrintLayout& layout) {
    const int count = pages.Count();
    const int first = std::max(0, layout.first), last = layout.last < 0 ? count - 1 : std::min(layout.last, count - 1);
    if (first > last) return false;
    // 1:1 on paper of the first page's sheet size, or fitted, in its middle,
    // to an A4 sheet turned as that sheet is.
    const MbRect firstSheet = pages.Sheet(0);
    const double width = firstSheet.xmax - firstSheet.xmin, height = firstSheet.ymax - firstSheet.ymin;
    double paperWidth = width, paperHeight = height, factor = 1, left = 0, top = 0;
    if (layout.fit) {
        paperWidth = width > height ? 297 : 210;
        paperHeight = width > height ? 210 : 297;
        factor = std::min(paperWidth / width, paperHeight / height);
        left = (paperWidth - width * factor) / 2;
        top = (paperHeight - height * factor) / 2;
    }
    plat::PrinterSettings settings;
    settings.outputPath = path;
    settings.paperWidthMm = paperWidth;
    settings.paperHeightMm = paperHeight;
    settings.dpi = 600;
    // What stood in the way is left as the last error (0 when nothing told).
    plat::HDC hdc = plat::CreatePrinterDC(settings);
    if (!hdc) return false;
    plat::SetLastError(0);
    // Made in the window: the output of the pages runs aside while the
    // windows answer, the drawing of their objects stops now and then for
    // the window of the work (the document's windows paint once the objects
    // are drawn: their painting shares the drawing's state).
    std::optional<plat::WorkWindow> work;
    const int pageCount = last - first + 1;
    int pageDone = 0;
    const auto pageWords = [&] {
        return "Страница " + std::to_string(pageDone + 1) + " из " + std::to_string(pageCount);
    };
    uint64_t lastPump = 0;
    std::function<bool(size_t, size_t)> between = [&](size_t drawn, size_t total) {
        const uint64_t now = uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
        if (now - lastPump < 40) return !work->Cancelled();
        lastPump = now;
        const double part = total ? double(drawn) / double(total) : 1.0;
        work->Progress(uint64_t((pageDone + part / 2) * 1000), uint64_t(pageCount) * 1000,
                       pageWords() + ": объект " + std::to_string(drawn) + " из " + std::to_string(total));
        g_betweenObjects = nullptr;
        const bool going = work->Pump(true);
        g_betweenObjects = &between;
        return going;
    };
    if (layout.shown) {
        work.emplace(path);
        plat::SetPrintWork(
            hdc,
            [&](const std::function<void()>& step) {
                work->Progress(uint64_t((pageDone + 0.5) * 1000), uint64_t(pageCount) * 1000,
                               pageWords() + ": запись");
                work->RunAside(step);
            },
            [&] { return !work->Cancelled(); });
    }
    // The PDF's title: the document's file name, without the folders it
    // was printed from.
    const std::string& file = pages.Document().FileName();
    bool ok = plat::StartDocUtf8(hdc, file.substr(file.find_last_of('/') + 1)) > 0;
    double pixels = plat::GetDeviceCaps(hdc, plat::LOGPIXELSX) / 25.4;
    plat::TRect paper(0, 0, int(std::lround(settings.paperWidthMm * pixels)),
                      int(std::lround(settings.paperHeightMm * pixels)));
    for (int page = first; ok && page <= last; ++page) {
        ok = plat::StartPage(hdc) > 0;
        if (!ok) break;
        {
            GDC gdc(hdc, GDC::NoAutoDelete);
            SyVars::SetVars(&SetPrinterVars, hdc);
            if (work) g_betweenObjects = &between;
            pages.Paint(gdc, page, SheetToDevice(pages.Sheet(page), pixels * factor, left * pixels, top * pixels),
                        factor, paper);
            g_betweenObjects = nullptr;
            SyVars::ReleaseVars(nullptr);
        }
        ok = (!work || !work->Cancelled()) && plat::EndPage(hdc) > 0;
        ++pageDone;
    }
    uint32_t error = 0;
    if (work && work->Cancelled()) {
        // Ended by the user: the file of that name as it was.
        ok = false;
        error = plat::ErrorFromErrno(ECANCELED);
        plat::AbortDoc(hdc);
    } else if (ok) {
        ok = plat::EndDoc(hdc) > 0;
        if (!ok) error = plat::GetLastError();
    } else {
        plat::AbortDoc(hdc);
    }
    plat::DeleteDC(hdc);
    plat::SetLastError(error);
    return ok;
}

namespace {

std::string PrinterValue(const char* name) {
    plat::RegKey key;
    std::string text;
    if (plat::RegKey::Open(plat::RegRoot::CurrentUser, kPrinterKey, key) == plat::RegOk)
        key.QueryString(name, text);
    return text;
}

// Runs the command through the shell with the file as its standard input;
// true when it ends with status 0.
bool RunWithInput(const std::string& command, const std::string& file) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, file.c_str(), O_RDONLY, 0);
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

namespace {
// Says that the print did not reach its file or command: in a box, or to a
// request that asks for nothing (a "-p" run), in its words.
int PrintFailed(ItPrintRequest* request, const char* what, const std::string& where, const std::string& failure) {
    if (request) {
        request->failure = failure;
        return 0;
    }
    std::string text = plat::Utf8ToCodePage(what) + where;
    SysMessageBox(text.c_str(), PrintCaption(), 0x10); // error icon
    return 0;
}

int CommandFailed(ItPrintRequest* request, const std::string& command) {
    return PrintFailed(request, "Не удалось напечатать документ командой\r\n", command,
                       "the print command failed: " + command);
}

int FileFailed(ItPrintRequest* request, const std::string& path, uint32_t error) {
    if (!request) {
        ShowPrintFileFailure(path, error);
        return 0;
    }
    request->failure = path + " cannot be written: " + plat::WriteFailureText(path, error);
    return 0;
}
} // namespace

std::string View2D::PdfNameFor(const ZorvenDocument& document) {
    const std::string& path = document.FileName();
    if (path.empty()) return path;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".pdf";
    // A document of another kind by the same name beside it would print to
    // the same PDF: then each takes its own kind into the name.
    const std::string stem = path.substr(0, dot), kind = path.substr(dot);
    for (const char* other : {".zdr", ".zfr", ".zdw", ".zsp"}) {
        if (strcasecmp(kind.c_str(), other) == 0) continue;
        struct stat st;
        if (::stat((stem + other).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path + ".pdf";
    }
    return stem + ".pdf";
}

int View2D::Print() {
    if (!document_) return 0;
    ItPrintRequest* request = ItCurrentPrintRequest();
    if (request && request->ask) return PrintWithDialog(*request);
    std::string command = PrinterValue("Command");
    if (!command.empty()) {
        char name[] = "/tmp/z5printXXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) return CommandFailed(request, command);
        close(fd);
        bool ok = PrintToPdf(*pages_, name) && RunWithInput(command, name);
        unlink(name);
        if (!ok) return CommandFailed(request, command);
        if (request) request->command = command;
        return 1;
    }
    std::string path = PrinterValue("File");
    if (path.empty()) path = PdfNameFor(*document_);
    if (path.empty()) return 0;
    if (!PrintToPdf(*pages_, path)) return FileFailed(request, path, plat::GetLastError());
    if (request) request->file = path;
    return 1;
}

int View2D::PrintWithDialog(ItPrintRequest& request) {
    PrintChoice choice;
    choice.file = PdfNameFor(*document_);
    choice.to = pages_->Count();
    // A PDF is printed while the dialog is open, which stays when it fails.
    auto printToFile = [this](const PrintChoice& chosen) {
        if (PrintToPdf(*pages_, chosen.file, PrintLayout{chosen.from - 1, chosen.to - 1, chosen.fit, true}))
            return true;
        ShowPrintFileFailure(chosen.file, plat::GetLastError());
        return false;
    };
    View2DPrintDialog dialog(plat::TWindow::GetWindowPtr(request.owner), choice, choice.to, ListPrinters(),
                             printToFile);
    if (dialog.Execute() != plat::IDOK) return 0;
    if (!choice.toPrinter) {
        request.done = plat::Utf8ToCodePage("Напечатано в файл ") + plat::DisplayName(choice.file);
        return 1;
    }
    PrintLayout layout{choice.from - 1, choice.to - 1, choice.fit};
    char name[] = "/tmp/z5printXXXXXX.pdf";
    int fd = mkstemps(name, 4);
    if (fd < 0) return PrintFailed(nullptr, "Не удалось напечатать документ на принтере\r\n", choice.printer, {});
    close(fd);
    std::string why;
    const bool made = PrintToPdf(*pages_, name, layout);
    const bool sent = made && SendToPrinter(choice.printer, name, why);
    unlink(name);
    if (!sent)
        return PrintFailed(nullptr, "Не удалось напечатать документ на принтере\r\n",
                           choice.printer + (why.empty() ? "" : "\r\n" + why), {});
    request.done = plat::Utf8ToCodePage("Отправлено на принтер ") + choice.printer;
    return 1;
}
