// Device contexts: creation, attributes, mapping modes, saved states,
// clipping, capabilities, printing and recording.
#include <cairo-pdf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/gdi/internal.h"
#include "platform/gdi/changes.h"
#include "platform/gdi/screen.h"
#include "platform/kernel/files.h"
#include "platform/resources/codepage.h"

namespace plat {

namespace {

// The count rises once for each slot that holds the object: the current state's slot and the slot
// in each copy that SaveDC pushes. A null slot is passed over, as with the bitmap of a printer or
// information context.
void Retain(HGDIOBJ o) {
    if (o) ++static_cast<GdiObject*>(o)->selections;
}
// The handle is looked up first because an object may have been deleted while a state still named
// it; lowering the count of such an object would write to memory it no longer owns.
void Release(HGDIOBJ o) {
    if (o && LiveHandleType(o)) --static_cast<GdiObject*>(o)->selections;
}

} // namespace

// Turns a caller's handle into a usable context, or null when it is null, no longer registered or
// the handle of another kind of object. The functions below that take an HDC go through it and
// answer null with their own failure value.
DeviceContext* LiveDC(HDC dc) { return dc && LiveHandleType(dc) == OBJ_DC ? dc : nullptr; }

// Registration comes first so that LiveDC accepts the context. The stock objects are counted like
// selected ones, so a later Release of the same slots balances. Only a memory context starts with
// a bitmap. The screen's size is a starting value that AttachSurface or the creating function may
// replace.
DeviceContext::DeviceContext(DcKind k, int dx, int dy) : kind(k), dpiX(dx), dpiY(dy) {
    RegisterHandle(this, OBJ_DC);
    state.pen = GetStockObject(BLACK_PEN);
    state.brush = GetStockObject(WHITE_BRUSH);
    state.font = GetStockObject(SYSTEM_FONT);
    if (kind == DcKind::Memory) state.bitmap = StockBitmap();
    Retain(state.pen);
    Retain(state.brush);
    Retain(state.font);
    Retain(state.bitmap);
    ScreenPixels screen = ScreenPixelSize();
    width = screen.width;
    height = screen.height;
}

// The surface is let go first because DetachSurface flushes gathered drawing, which must happen
// while the selected objects and the handle are still in place. The handle is unregistered last.
DeviceContext::~DeviceContext() {
    DetachSurface();
    Release(state.pen);
    Release(state.brush);
    Release(state.font);
    Release(state.bitmap);
    if (state.clip) cairo_region_destroy(state.clip);
    for (DcState& s : saved)
        if (s.clip) cairo_region_destroy(s.clip);
    UnregisterHandle(this);
}

// Makes `s` the drawing target, with `a` as the part of it that device coordinates cover: device
// (0,0) is the area's top left corner. The context takes a reference of its own, so the caller
// keeps and must still drop its own. For a PDF, width and height stay as NewPrinter computed them.
void DeviceContext::AttachSurface(cairo_surface_t* s, const RECT& a) {
    DetachSurface();
    surface = cairo_surface_reference(s);
    area = a;
    cr = cairo_create(surface);
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        // cairo may hold drawing back; its flush must come before the pixel memory is used
        // directly.
        cairo_surface_flush(surface);
        imageStride = cairo_image_surface_get_stride(surface);
        // Points at the area's own pixel (0,0), with four bytes to a pixel. For an area at left
        // 10, top 5 and a stride of 400 the offset is 5 * 400 + 10 * 4 = 2040 bytes. The product
        // is formed in ptrdiff_t so that it is not limited to int.
        imageData = cairo_image_surface_get_data(surface) + std::ptrdiff_t(area.top) * imageStride +
                    std::ptrdiff_t(area.left) * 4;
        width = area.right - area.left;
        height = area.bottom - area.top;
        // The same shift for drawing through cairo, so that both ways of reaching the surface
        // agree on device coordinates.
        cairo_translate(cr, area.left, area.top);
    } else {
        // A PDF page: device pixels of the printer's resolution onto points.
        cairo_scale(cr, 72.0 / dpiX, 72.0 / dpiY);
    }
    // Edges are drawn as whole pixels, without blended colours between figure and background.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
}

// Gathered drawing is flushed first, while `cr` still exists to receive it. The pointers are
// cleared so that a second call, such as the destructor's after EndDoc or AbortDoc, finds nothing
// left to destroy. Width and height are kept.
void DeviceContext::DetachSurface() {
    GdiFlush();
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    cr = nullptr;
    surface = nullptr;
    imageData = nullptr;
    imageStride = 0;
}

// Logical to device: subtract the window origin, scale, add the viewport origin. MM_TEXT needs no
// scaling and stays in whole numbers: x = 50 with window origin 10 and viewport origin 5 gives 45.
// Sums are made in 64 bits so that extreme coordinates do not overflow before Saturate sees them.
POINT DeviceContext::ToDevice(int x, int y) const {
    const DcState& s = state;
    if (s.mapMode == MM_TEXT)
        return {Saturate(std::int64_t(x) - s.windowOrg.x + s.viewportOrg.x),
                Saturate(std::int64_t(y) - s.windowOrg.y + s.viewportOrg.y)};
    // The viewport origin is added after rounding, so moving it shifts a figure by whole pixels
    // without changing its shape. With window origin 100, scale 0.5 and viewport origin 20, x =
    // 130 gives 15 + 20 = 35.
    return {Saturate(std::int64_t(RoundHalfAway((double(x) - s.windowOrg.x) * ScaleX())) + s.viewportOrg.x),
            Saturate(std::int64_t(RoundHalfAway((double(y) - s.windowOrg.y) * ScaleY())) + s.viewportOrg.y)};
}

// The same mapping without rounding or saturation, so fractions of a pixel survive.
void DeviceContext::ToDeviceExact(double x, double y, double* dx, double* dy) const {
    const DcState& s = state;
    *dx = (x - s.windowOrg.x) * ScaleX() + s.viewportOrg.x;
    *dy = (y - s.windowOrg.y) * ScaleY() + s.viewportOrg.y;
}

// The inverse of ToDevice: the viewport origin comes off, the rest is divided by the scale, and
// the window origin is added. Rounding both ways loses detail: at scale 0.25 with zero origins,
// logical 1 becomes device 0 and comes back as 0. The scales must not be zero, which is one reason
// SetExtent refuses zero extents.
POINT DeviceContext::ToLogical(int x, int y) const {
    const DcState& s = state;
    if (s.mapMode == MM_TEXT)
        return {Saturate(std::int64_t(x) - s.viewportOrg.x + s.windowOrg.x),
                Saturate(std::int64_t(y) - s.viewportOrg.y + s.windowOrg.y)};
    return {Saturate(std::int64_t(RoundHalfAway((double(x) - s.viewportOrg.x) / ScaleX())) + s.windowOrg.x),
            Saturate(std::int64_t(RoundHalfAway((double(y) - s.viewportOrg.y) / ScaleY())) + s.windowOrg.y)};
}

// A length has no origin, so only the scale counts, and the sign of a mirrored axis is dropped.
// The x scale is used whatever direction the length runs in.
int DeviceContext::LengthToDevice(int logical) const { return std::abs(RoundHalfAway(logical * ScaleX())); }

// The part of the area that has pixels behind it, in device coordinates. An area with left -10 and
// width 100 on a surface 50 wide gives left 10 and right min(100, 50 + 10) = 60. An area wholly
// off the surface gives a right or bottom that does not exceed left or top, so callers must test
// for an empty result.
RECT DeviceContext::DeviceBounds() const {
    if (imageData) {
        int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
        return {std::max(0, -area.left), std::max(0, -area.top), std::min(width, sw - area.left),
                std::min(height, sh - area.top)};
    }
    return {0, 0, width, height};
}

// Narrows the clip of `c`, which must use device coordinates, to the bounds and then to the
// selected clip. cairo_clip intersects with the clip in force and clears the path, so a caller
// that wants the earlier clip back has to save and restore around this call.
void DeviceContext::ApplyClip(cairo_t* c) const {
    RECT b = DeviceBounds();
    cairo_rectangle(c, b.left, b.top, b.right - b.left, b.bottom - b.top);
    cairo_clip(c);
    if (state.clip && state.clipOutline && cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_PDF) {
        // A vector page clips with the polygons: fills through the clip
        // stay one even-odd path.
        for (const RECT& r : state.clipOutline->bounds) {
            // Each rectangle is clipped by itself, so together they intersect. IntersectClipRect
            // adds one for each later cut, and putting them into a single path would join them
            // instead.
            cairo_rectangle(c, r.left, r.top, r.right - r.left, r.bottom - r.top);
            cairo_clip(c);
        }
        cairo_new_path(c);
        for (const auto& ring : state.clipOutline->rings) {
            if (ring.empty()) continue;
            cairo_move_to(c, ring[0].x, ring[0].y);
            for (size_t i = 1; i < ring.size(); ++i) cairo_line_to(c, ring[i].x, ring[i].y);
            cairo_close_path(c);
        }
        // cairo_clip follows the fill rule, and with even-odd a ring inside another becomes a
        // hole. The caller's rule is put back so that its later fills are not affected.
        const cairo_fill_rule_t rule = cairo_get_fill_rule(c);
        cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_clip(c);
        cairo_set_fill_rule(c, rule);
    } else if (state.clip) {
        // The rectangles go into one path and so are joined. A region without rectangles leaves
        // the path empty, and clipping to an empty path shuts out all drawing, which agrees with
        // PixelVisible answering false.
        int n = cairo_region_num_rectangles(state.clip);
        for (int i = 0; i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(state.clip, i, &r);
            cairo_rectangle(c, r.x, r.y, r.width, r.height);
        }
        cairo_clip(c);
    }
}

// Right and bottom are exclusive: with bounds 0 to 100, x = 99 can be visible and x = 100 cannot.
// The coordinates are device pixels; PtVisible converts logical ones first.
bool DeviceContext::PixelVisible(int x, int y) const {
    RECT b = DeviceBounds();
    if (x < b.left || y < b.top || x >= b.right || y >= b.bottom) return false;
    return !state.clip || cairo_region_contains_point(state.clip, x, y);
}

// Direct access to the pixels, with data null when no image is attached. Since data stands for
// device (0,0), which may lie off the surface, only positions inside bounds may be read or
// written. Use it between BeginPixels and EndPixels.
PixelArea DeviceContext::Pixels() {
    PixelArea p;
    p.data = imageData;
    p.stride = imageStride;
    p.bounds = DeviceBounds();
    return p;
}

// Opens direct pixel access. Gathered drawing goes out first and cairo's own pending work second,
// so the memory holds what was drawn before. With `keepStrokes` the gathered drawing stays pending
// and reaches the surface after the pixels written now.
void DeviceContext::BeginPixels(bool keepStrokes) {
    if (!keepStrokes) GdiFlush();
    cairo_surface_flush(surface);
}

// Closes direct pixel access; `dirty` is in device pixels. The change is counted even when the
// rectangle lies outside the bounds.
void DeviceContext::EndPixels(const RECT& dirty) {
    ++changes;
    RECT b = DeviceBounds();
    int l = std::max(dirty.left, b.left), t = std::max(dirty.top, b.top);
    int r = std::min(dirty.right, b.right), bt = std::min(dirty.bottom, b.bottom);
    // cairo must be told which pixels changed behind its back, in the surface's coordinates, hence
    // the area's offset: device x = 3 in an area with left 10 is surface x = 13.
    if (l < r && t < bt)
        cairo_surface_mark_dirty_rectangle(surface, l + area.left, t + area.top, r - l, bt - t);
}

// ---- Creation --------------------------------------------------------------------

HDC CreateCompatibleDC(HDC reference) {
    // Only the resolution is taken from the reference; a null or dead one gives the screen's. No
    // surface is attached here, and the size is 1 by 1 in place of the screen size set by the
    // constructor.
    DeviceContext* ref = LiveDC(reference);
    int dpiX = ref ? ref->dpiX : EffectiveScreenDpi();
    int dpiY = ref ? ref->dpiY : EffectiveScreenDpi();
    auto* dc = new DeviceContext(DcKind::Memory, dpiX, dpiY);
    dc->width = dc->height = 1;
    return dc;
}

HDC CreateSurfaceDC(cairo_surface_t* image, const RECT* area) {
    if (!image || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    // Both accepted formats take four bytes a pixel, which the pixel address computed in
    // AttachSurface relies on.
    cairo_format_t format = cairo_image_surface_get_format(image);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32) return nullptr;
    RECT whole{0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)};
    RECT a = area ? *area : whole;
    // An inverted area is refused, while an empty one is accepted and yields a context with
    // nothing visible.
    if (a.right < a.left || a.bottom < a.top) return nullptr;
    int dpi = EffectiveScreenDpi();
    auto* dc = new DeviceContext(DcKind::Memory, dpi, dpi);
    // The window's surface is not a bitmap object: nothing is selected.
    Release(dc->state.bitmap);
    // Cleared after its count was given back, so that the destructor does not release the stock
    // bitmap a second time.
    dc->state.bitmap = nullptr;
    dc->AttachSurface(image, a);
    return dc;
}

// Puts another image under a living context, which keeps its selected objects, origins, clip and
// saved states. The area becomes the whole new image, even if the context was created for a part
// of one. On failure the context is left as it was.
bool ReattachSurfaceDC(HDC handle, cairo_surface_t* image) {
    DeviceContext* dc = LiveDC(handle);
    if (!dc || !image || cairo_surface_get_type(image) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    dc->AttachSurface(
        image, RECT{0, 0, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image)});
    return true;
}

// An information context answers questions about the screen and has no surface to draw on. Only
// the driver name DISPLAY is accepted, in upper or lower case; the other arguments are ignored.
HDC CreateIC(const char* driver, const char*, const char*, const void*) {
    if (!driver || strcasecmp(driver, "DISPLAY") != 0) return nullptr;
    int dpi = EffectiveScreenDpi();
    return new DeviceContext(DcKind::Information, dpi, dpi);
}

HDC GetDesktopWindowDC() { return CreateIC("DISPLAY"); }

namespace {

// Values that are not positive fall back to 600 dpi and 210 by 297 mm, and landscape swaps the
// sides after that. Pixels follow from inches: 210 / 25.4 * 600 = 4960.6 gives a width of 4961,
// and 297 mm gives 7016. The paper size also marks the context as a printer for GetDeviceCaps.
DeviceContext* NewPrinter(const PrinterSettings& settings) {
    int dpi = settings.dpi >= 1 ? settings.dpi : 600;
    auto* dc = new DeviceContext(DcKind::Printer, dpi, dpi);
    double w = settings.paperWidthMm > 0 ? settings.paperWidthMm : 210;
    double h = settings.paperHeightMm > 0 ? settings.paperHeightMm : 297;
    if (settings.landscape) std::swap(w, h);
    dc->paperWidthMm = w;
    dc->paperHeightMm = h;
    dc->width = int(std::lround(w / 25.4 * dpi));
    dc->height = int(std::lround(h / 25.4 * dpi));
    return dc;
}

} // namespace

// A printer's PDF on its way to the disk: cairo's writes gathered into blocks,
// each written to the new file of the replacement, which keeps the first
// failure (with its reason) however many writes follow.
class PrinterFile {
public:
    explicit PrinterFile(const std::string& hostPath) : file_(hostPath, true) {}

    FileReplacement& Replacement() { return file_; }

    // cairo's write function: false ends the PDF in an error.
    static cairo_status_t Take(void* closure, const unsigned char* data, unsigned int length) {
        // Small writes are only gathered and reach the file once at least 64 KiB are waiting, so a
        // disk error may show up in a later call than the one that brought the bytes. What remains
        // at the end is written by Commit.
        auto* self = static_cast<PrinterFile*>(closure);
        self->pending_.append(reinterpret_cast<const char*>(data), length);
        if (self->pending_.size() >= kBlock) {
            // The caller is asked whether to go on only when a block is full. A refusal is
            // recorded in the file as ECANCELED, so it is reported like a failed write.
            if (self->going && !self->going()) self->file_.Fail(ECANCELED);
            if (!self->Flush()) return CAIRO_STATUS_WRITE_ERROR;
        }
        return self->file_.Ready() ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

    // Runs a long step of the PDF's output where the runner says.
    void RunStep(const std::function<void()>& step) const {
        // The runner must have finished the step before it returns: EndPage clears its flags and
        // EndDoc reads the surface's status right after this call.
        if (runner) runner(step);
        else step();
    }

    // Both are optional and set by SetPrintWork. An empty `runner` means steps run in place, an
    // empty `going` that the print is not asked to stop.
    PrintStepRunner runner;
    std::function<bool()> going;

    // Writes what is gathered; false once any write failed.
    bool Flush() {
        // The gathered bytes are dropped even when the write fails, so memory does not keep
        // growing. Nothing is hidden by that, since the replacement keeps its first failure.
        const bool ok = file_.Ready() && file_.Write(pending_.data(), pending_.size());
        pending_.clear();
        return ok;
    }

    // Puts the PDF in place of the target when cairo finished it (`whole`)
    // and every write of it reached the new file; false with the last error
    // set (the target as it was).
    bool Commit(bool whole) {
        if (!whole) file_.Fail(0); // a failure of cairo's own: the file is not whole
        // The rest, smaller than a block, must be written before the new file takes the target's
        // place.
        if (Flush() && file_.Commit()) return true;
        NoteFailure();
        return false;
    }

    // The last error from the replacement's reason.
    void NoteFailure() const {
        // A failure recorded without a reason, such as Fail(0) for an error of cairo's own, has no
        // errno to translate and is reported as ERROR_IO_DEVICE.
        SetLastError(file_.Error() ? ErrorFromErrno(file_.Error()) : ERROR_IO_DEVICE);
    }

private:
    static constexpr size_t kBlock = 64 * 1024;
    FileReplacement file_;
    std::string pending_;
};

HDC CreatePrinterDC(const PrinterSettings& settings) {
    if (settings.outputPath.empty()) return nullptr;
    // The PDF goes to a new file that takes the place of the printer's file
    // when the document ends whole, so that a failed or abandoned print
    // leaves the file of that name as it was.
    auto file = std::make_unique<PrinterFile>(settings.outputPath);
    if (!file->Replacement().Ready()) {
        file->NoteFailure();
        return nullptr;
    }
    DeviceContext* dc = NewPrinter(settings);
    // cairo keeps the file's address and passes it to Take, so the PrinterFile must outlive the
    // surface. Moving the unique_ptr into the context below leaves that address unchanged. The
    // page size is in points: 210 mm is 210 / 25.4 * 72 = 595.3.
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(
        &PrinterFile::Take, file.get(), dc->paperWidthMm / 25.4 * 72, dc->paperHeightMm / 25.4 * 72);
    if (cairo_surface_status(pdf) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(pdf);
        // Used here for its failure path: it marks the file as not whole and sets the last error,
        // and the target is not replaced.
        file->Commit(false);
        delete dc;
        return nullptr;
    }
    dc->printerFile = std::move(file);
    dc->AttachSurface(pdf, RECT{0, 0, dc->width, dc->height});
    // AttachSurface took its own reference, so the one from creation is dropped and the context
    // alone keeps the surface.
    cairo_surface_destroy(pdf);
    return dc;
}

// Measures for a printer without opening a file or a surface. The paper size stays set, so
// GetDeviceCaps answers as for the printer, while the changed kind makes StartDoc and StartPage
// refuse it.
HDC CreatePrinterIC(const PrinterSettings& settings) {
    DeviceContext* dc = NewPrinter(settings);
    dc->kind = DcKind::Information;
    return dc;
}

// Draws into a bitmap of its own, which the context owns through ownedBitmap and DeleteDC deletes.
// Recording is switched on only after the white fill, so that the background does not appear in
// the log.
HDC CreateRecordingDC(int width, int height) {
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
    if (!bitmap) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    dc->ownedBitmap = bitmap;
    RECT all{0, 0, width, height};
    FillRect(dc, all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    dc->recording = true;
    return dc;
}

HDC CreateMetaFileDC(int width, int height) {
    HDC dc = CreateRecordingDC(width, height);
    // Recording works as before; the flag makes GetDeviceCaps report DT_METAFILE as the
    // technology.
    if (dc) dc->metafile = true;
    return dc;
}

bool DeleteDC(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    // Read before the context goes. The bitmap is deleted afterwards, because until then it is
    // still selected and its pixels may still be drawn on.
    HBITMAP owned = dc->ownedBitmap;
    // A document that was never ended is not put in place.
    if (dc->printerFile) dc->printerFile->Replacement().Discard();
    // Dropping the surface lets cairo finish the PDF and call Take once more. That happens in the
    // destructor's body, before the printerFile member is destroyed, so the closure is still
    // alive.
    delete dc;
    if (owned) DeleteObject(owned);
    return true;
}

void SetRecording(HDC hdc, bool on) {
    if (DeviceContext* dc = LiveDC(hdc)) dc->recording = on;
}

// Hands the log over and leaves it empty, so each call returns only what was recorded since the
// last one. Recording itself stays on or off as it was.
std::vector<std::string> TakeRecording(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return {};
    std::vector<std::string> out;
    out.swap(dc->log);
    return out;
}

long SurfaceChanges(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return 0;
    GdiFlush();
    return dc->changes;
}

DrawCounts GetDrawCounts(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return {};
    // Drawing still being gathered is flushed first so that it is included in the counts.
    GdiFlush();
    return dc->counts;
}

// The surface is lent: no reference is added, so the pointer holds only until the context is
// deleted or given another surface. Gathered drawing is flushed so that the caller sees all of it.
cairo_surface_t* GetDCSurface(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    GdiFlush();
    return dc ? dc->surface : nullptr;
}

bool WriteDCToPng(HDC hdc, const std::string& path) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !dc->IsImage()) return false;
    GdiFlush();
    RECT b = dc->DeviceBounds();
    if (b.right <= b.left || b.bottom <= b.top) return false;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, b.right - b.left, b.bottom - b.top);
    cairo_t* c = cairo_create(out);
    // The source is shifted so that the first visible pixel lands on (0,0) of the copy. With area
    // left 10 and bounds left 0 the shift is -10; with area left -10 and bounds left 10 it is 0.
    // The copy has no alpha channel, so the PNG is opaque.
    cairo_set_source_surface(c, dc->surface, -(dc->area.left + b.left), -(dc->area.top + b.top));
    cairo_paint(c);
    cairo_destroy(c);
    const bool ok = WriteSurfaceToPng(out, path);
    cairo_surface_destroy(out);
    return ok;
}

bool WriteSurfaceToPng(cairo_surface_t* image, const std::string& path) {
    // The lambda must write to the path it is handed, which need not be `path` itself.
    return WriteKeepingReason(path, [image](const std::string& memory) {
        return cairo_surface_write_to_png(image, memory.c_str()) == CAIRO_STATUS_SUCCESS;
    });
}

// ---- Printing ----------------------------------------------------------------------

namespace {
// Common part of both StartDoc forms. The log takes the name as text for a reader, the PDF takes
// it as a UTF-8 title, and without a title no metadata is set. A second start before EndDoc or
// AbortDoc is refused with 0.
int StartDocument(HDC hdc, const char* logged, const std::string* utf8Title) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || dc->kind != DcKind::Printer || dc->docStarted) return 0;
    if (dc->recording) dc->Log(Call("StartDoc", logged));
    if (utf8Title) cairo_pdf_surface_set_metadata(dc->surface, CAIRO_PDF_METADATA_TITLE, utf8Title->c_str());
    dc->docStarted = true;
    return 1;
}
} // namespace

int StartDoc(HDC hdc, const char* name) {
    if (!name) return StartDocument(hdc, "", nullptr);
    // The name arrives in the program's code page and is converted for the PDF only; the log keeps
    // the caller's bytes.
    const std::string title = CodePageToUtf8(name, std::strlen(name));
    return StartDocument(hdc, name, &title);
}

int StartDocUtf8(HDC hdc, const std::string& name) {
    // A PDF's text string holds valid UTF-8 only: bytes that are not become U+FFFD.
    const std::string title = Utf16ToUtf8(Utf8ToUtf16(name));
    return StartDocument(hdc, DisplayName(name).c_str(), &title);
}

// Nothing is sent to cairo here. The flag pairs the call with EndPage, so a page cannot be started
// twice or ended without a start.
int StartPage(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || dc->kind != DcKind::Printer || dc->pageStarted) return 0;
    if (dc->recording) dc->Log("StartPage()");
    dc->pageStarted = true;
    return 1;
}

int EndPage(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || dc->kind != DcKind::Printer || !dc->pageStarted) return 0;
    if (dc->recording) dc->Log("EndPage()");
    // Gathered drawing must reach the page before it is shown; otherwise it would land on the next
    // one.
    GdiFlush();
    cairo_t* cr = dc->cr;
    if (dc->printerFile) dc->printerFile->RunStep([cr] { cairo_show_page(cr); });
    else cairo_show_page(cr);
    dc->pageStarted = false;
    dc->pageDrawn = false;
    return 1;
}

int EndDoc(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || dc->kind != DcKind::Printer || !dc->docStarted) return 0;
    if (dc->recording) dc->Log("EndDoc()");
    // A page left open is ended first, so that its drawing is part of the file.
    if (dc->pageStarted) EndPage(hdc);
    cairo_surface_t* pdf = dc->surface;
    // Finishing makes cairo write the rest of the PDF through Take, so it must come before Commit,
    // and the status is read before DetachSurface gives the surface up.
    if (dc->printerFile) dc->printerFile->RunStep([pdf] { cairo_surface_finish(pdf); });
    else cairo_surface_finish(pdf);
    const bool whole = cairo_surface_status(dc->surface) == CAIRO_STATUS_SUCCESS;
    dc->docStarted = false;
    dc->DetachSurface();
    // cairo's status does not show every failed write: the file does.
    const std::unique_ptr<PrinterFile> file = std::move(dc->printerFile);
    // The file was moved out of the context, so it closes with this call whether or not the commit
    // succeeds. When it fails the result is 0 and Commit has set the last error.
    return file && file->Commit(whole) ? 1 : 0;
}

// Works from CreatePrinterDC until EndDoc or AbortDoc, while the context has its file. `going` is
// called from within Take, and so wherever the runner executes the step.
bool SetPrintWork(HDC hdc, PrintStepRunner runner, std::function<bool()> going) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !dc->printerFile) return false;
    dc->printerFile->runner = std::move(runner);
    dc->printerFile->going = std::move(going);
    return true;
}

int AbortDoc(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || dc->kind != DcKind::Printer) return 0;
    if (dc->recording) dc->Log("AbortDoc()");
    dc->docStarted = dc->pageStarted = dc->pageDrawn = false;
    // The file of that name stays as it was.
    if (dc->printerFile) dc->printerFile->Replacement().Discard();
    // The order matters: destroying the surface may still write through Take, so the file is
    // discarded beforehand, which keeps the target, but destroyed only afterwards.
    dc->DetachSurface();
    dc->printerFile.reset();
    return 1;
}

// ---- Capabilities ------------------------------------------------------------------

int GetDeviceCaps(HDC hdc, int index) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return 0;
    // The paper size decides, not the kind, so that a context from CreatePrinterIC counts as a
    // printer too.
    bool printer = dc->paperWidthMm > 0;
    int horzRes = dc->width, vertRes = dc->height;
    // Other contexts report the screen's size, not their own: a memory context of 1 by 1 still
    // answers with the whole screen.
    if (!printer) {
        ScreenPixels screen = ScreenPixelSize();
        horzRes = screen.width;
        vertRes = screen.height;
    }
    switch (index) {
    case TECHNOLOGY: return dc->metafile ? DT_METAFILE : printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZRES: return horzRes;
    case VERTRES: return vertRes;
    // Millimetres from pixels: 1920 at 96 dpi gives 1920 * 25.4 / 96 = 508. The context's own
    // resolution is the divisor, not ScreenLogicalDpi, which may be 0.
    case HORZSIZE: return int(std::lround(horzRes * 25.4 / dc->dpiX));
    case VERTSIZE: return int(std::lround(vertRes * 25.4 / dc->dpiY));
    case PHYSICALWIDTH: return printer ? horzRes : 0;
    case PHYSICALHEIGHT: return printer ? vertRes : 0;
    // No margins: the offsets are 0 and the physical size equals the resolution, so the whole
    // sheet can be drawn on.
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    case BITSPIXEL: return printer ? 24 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case SIZEPALETTE: return 0;
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the two aspects above: the square root of 36² + 36² is 50.9.
    case ASPECTXY: return 51;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7E07; // scalable, rotatable, italic, underline, strike-out
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT | RC_STRETCHBLT |
               RC_FLOODFILL | RC_STRETCHDIB | RC_SCALING;
    // The display's logical resolution is reported as set, even 0, so that the
    // callers' own guards can be exercised; printers report theirs.
    case LOGPIXELSX: return printer ? dc->dpiX : ScreenLogicalDpi();
    case LOGPIXELSY: return printer ? dc->dpiY : ScreenLogicalDpi();
    }
    return 0;
}

// ---- Saved states ------------------------------------------------------------------

int SaveDC(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return 0;
    if (dc->recording) dc->Log("SaveDC()");
    // The clip region is copied because each state destroys its own. The outline may be shared,
    // since IntersectClipRect replaces it with a new one and does not edit it. The objects get one
    // more count for the new holder.
    DcState copy = dc->state;
    if (copy.clip) copy.clip = cairo_region_copy(copy.clip);
    Retain(copy.pen);
    Retain(copy.brush);
    Retain(copy.font);
    Retain(copy.bitmap);
    dc->saved.push_back(copy);
    // The depth after the push, counted from 1, which is the number RestoreDC takes as a positive
    // level.
    return int(dc->saved.size());
}

bool RestoreDC(HDC hdc, int level) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("RestoreDC", level));
    int count = int(dc->saved.size());
    // A positive level is the number SaveDC returned, a negative one counts back from the latest.
    // With three states saved, -1 gives index 2 and 1 gives index 0, which drops the two above it.
    // Level 0 gives -1 and is refused.
    int index = level < 0 ? count + level : level - 1;
    if (index < 0 || index >= count) return false;
    // States above the one restored are dropped.
    while (int(dc->saved.size()) > index + 1) {
        DcState& s = dc->saved.back();
        Release(s.pen);
        Release(s.brush);
        Release(s.font);
        Release(s.bitmap);
        if (s.clip) cairo_region_destroy(s.clip);
        dc->saved.pop_back();
    }
    // The saved state moves into the current one together with its counts and its clip region, so
    // a live object is not retained again. Only what the current state held has to be released.
    DcState next = dc->saved.back();
    dc->saved.pop_back();
    DcState& cur = dc->state;
    Release(cur.pen);
    Release(cur.brush);
    Release(cur.font);
    Release(cur.bitmap);
    if (cur.clip) cairo_region_destroy(cur.clip);
    // An object deleted while only a saved state held it falls back to stock.
    auto orStock = [](HGDIOBJ& slot, int stock) {
        if (LiveHandleType(slot)) return;
        slot = GetStockObject(stock);
        // The stock object had no count from this state, so it needs one for the Release that will
        // come later.
        Retain(slot);
    };
    orStock(next.pen, BLACK_PEN);
    orStock(next.brush, WHITE_BRUSH);
    orStock(next.font, SYSTEM_FONT);
    HBITMAP oldBitmap = cur.bitmap;
    cur = next;
    // Drawing has to move to the restored bitmap, but only if it differs from the one in use and
    // still exists.
    if (cur.bitmap != oldBitmap && cur.bitmap && LiveHandleType(cur.bitmap))
        AttachBitmap(*dc, static_cast<BitmapObject*>(cur.bitmap));
    return true;
}

// ---- Attributes ----------------------------------------------------------------------

#define Z5_ATTRIBUTE(Type, Get, Set, field, fail)                                                            \
    Type Get(HDC hdc) {                                                                                      \
        DeviceContext* dc = LiveDC(hdc);                                                                     \
        return dc ? Type(dc->state.field) : Type(fail);                                                      \
    }                                                                                                        \
    Type Set(HDC hdc, Type value) {                                                                          \
        DeviceContext* dc = LiveDC(hdc);                                                                     \
        if (!dc) return Type(fail);                                                                          \
        if (dc->recording) dc->Log(Call(#Set, value));                                                       \
        Type previous = Type(dc->state.field);                                                               \
        dc->state.field = decltype(dc->state.field)(value);                                                  \
        return previous;                                                                                     \
    }

// These three accept any value without a range check and return the one before. A dead context
// gives the failure value named last, while the checked attributes below answer 0 both for it and
// for a value out of range. The setter's own name goes into the log.
Z5_ATTRIBUTE(COLORREF, GetBkColor, SetBkColor, bkColor, CLR_INVALID)
Z5_ATTRIBUTE(COLORREF, GetTextColor, SetTextColor, textColor, CLR_INVALID)
Z5_ATTRIBUTE(unsigned, GetTextAlign, SetTextAlign, textAlign, GDI_ERROR)
#undef Z5_ATTRIBUTE

#define Z5_CHECKED_ATTRIBUTE(Get, Set, field, lowest, highest)                                               \
    int Get(HDC hdc) {                                                                                       \
        DeviceContext* dc = LiveDC(hdc);                                                                     \
        return dc ? dc->state.field : 0;                                                                     \
    }                                                                                                        \
    int Set(HDC hdc, int value) {                                                                            \
        DeviceContext* dc = LiveDC(hdc);                                                                     \
        if (!dc || value < (lowest) || value > (highest)) return 0;                                          \
        if (dc->recording) dc->Log(Call(#Set, value));                                                       \
        int previous = dc->state.field;                                                                      \
        dc->state.field = value;                                                                             \
        return previous;                                                                                     \
    }

Z5_CHECKED_ATTRIBUTE(GetBkMode, SetBkMode, bkMode, TRANSPARENT, OPAQUE)
Z5_CHECKED_ATTRIBUTE(GetROP2, SetROP2, rop2, R2_BLACK, R2_WHITE)
Z5_CHECKED_ATTRIBUTE(GetPolyFillMode, SetPolyFillMode, polyFillMode, ALTERNATE, WINDING)
Z5_CHECKED_ATTRIBUTE(GetStretchBltMode, SetStretchBltMode, stretchMode, BLACKONWHITE, HALFTONE)
#undef Z5_CHECKED_ATTRIBUTE

// ---- Mapping -----------------------------------------------------------------------------

namespace {

// Keeps one logical unit equally long on both axes: the axis with the larger
// scale is shrunk to the other's.
void AdjustIsotropic(DcState& s) {
    // With a window of 100 by 100 and a viewport of 200 by 100, the scales are 2 and 1, so the
    // viewport's width becomes 100 * 1 = 100. Only the viewport is changed. Its signs are kept, so
    // a mirrored axis stays mirrored, and at least 1 is left so that no scale becomes zero. The
    // window extents must not be zero.
    if (s.mapMode != MM_ISOTROPIC) return;
    double sx = std::fabs(double(s.viewportExt.cx) / s.windowExt.cx);
    double sy = std::fabs(double(s.viewportExt.cy) / s.windowExt.cy);
    if (sx < sy) {
        int cy = RoundHalfAway(std::fabs(double(s.windowExt.cy)) * sx);
        s.viewportExt.cy = (s.viewportExt.cy < 0 ? -1 : 1) * std::max(cy, 1);
    } else if (sy < sx) {
        int cx = RoundHalfAway(std::fabs(double(s.windowExt.cx)) * sy);
        s.viewportExt.cx = (s.viewportExt.cx < 0 ? -1 : 1) * std::max(cx, 1);
    }
}

// One inch is unitsPerInch logical units and dpi device pixels: with 254 units at 96 dpi, 508
// units make 192 pixels. The negative y extent makes logical y grow upwards.
void SetMetricExtents(DcState& s, int unitsPerInch, int dpiX, int dpiY) {
    s.windowExt = {unitsPerInch, unitsPerInch};
    s.viewportExt = {dpiX, -dpiY};
}

} // namespace

int GetMapMode(HDC hdc) {
    DeviceContext* dc = LiveDC(hdc);
    return dc ? dc->state.mapMode : 0;
}

// Changes the extents to suit the mode and keeps both origins. An unknown mode gives 0 and changes
// nothing. Going from MM_TEXT to MM_ANISOTROPIC therefore starts with one unit to a pixel.
int SetMapMode(HDC hdc, int mode) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
    if (dc->recording) dc->Log(Call("SetMapMode", mode));
    DcState& s = dc->state;
    int previous = s.mapMode;
    switch (mode) {
    case MM_TEXT: s.windowExt = s.viewportExt = {1, 1}; break;
    case MM_LOMETRIC: SetMetricExtents(s, 254, dc->dpiX, dc->dpiY); break;
    case MM_HIMETRIC: SetMetricExtents(s, 2540, dc->dpiX, dc->dpiY); break;
    case MM_LOENGLISH: SetMetricExtents(s, 100, dc->dpiX, dc->dpiY); break;
    case MM_HIENGLISH: SetMetricExtents(s, 1000, dc->dpiX, dc->dpiY); break;
    case MM_TWIPS: SetMetricExtents(s, 1440, dc->dpiX, dc->dpiY); break;
    case MM_ISOTROPIC:
        // Entering the isotropic mode starts from the extents of MM_LOMETRIC.
        if (previous != MM_ISOTROPIC && previous != MM_ANISOTROPIC)
            SetMetricExtents(s, 254, dc->dpiX, dc->dpiY);
        break;
    case MM_ANISOTROPIC: break; // keeps the extents in force
    }
    // Set before the adjustment, which looks at the mode. That also evens out unequal extents
    // carried over from MM_ANISOTROPIC.
    s.mapMode = mode;
    AdjustIsotropic(s);
    return previous;
}

bool SetWindowOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("SetWindowOrgEx", x, y));
    if (previous) *previous = dc->state.windowOrg;
    dc->state.windowOrg = {x, y};
    return true;
}

bool SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("SetViewportOrgEx", x, y));
    if (previous) *previous = dc->state.viewportOrg;
    dc->state.viewportOrg = {x, y};
    return true;
}

bool OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    POINT o = dc->state.windowOrg;
    // The move is made through SetWindowOrgEx, so a recording shows that call with the resulting
    // origin, not the offset. Here the offset is in logical units; for the viewport origin below
    // it is in device units.
    return SetWindowOrgEx(hdc, o.x + dx, o.y + dy, previous);
}

bool OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    POINT o = dc->state.viewportOrg;
    return SetViewportOrgEx(hdc, o.x + dx, o.y + dy, previous);
}

namespace {

// Extents change only in the two scalable modes; elsewhere the call is
// accepted and ignored. Zero extents are refused.
bool SetExtent(HDC hdc, const char* name, SIZE DcState::*field, int cx, int cy, SIZE* previous) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call(name, cx, cy));
    // The old extent is reported, and the call logged, even when the mode ignores the new one or
    // it is refused.
    if (previous) *previous = dc->state.*field;
    int mode = dc->state.mapMode;
    if (mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC) return true;
    if (cx == 0 || cy == 0) return false;
    dc->state.*field = {cx, cy};
    // In the isotropic mode the order of calls matters, because each shrinks the viewport at once.
    // From equal window extents, viewport 200 by 100 becomes 100 by 100, and window 200 by 100
    // then makes it 100 by 50. Setting the window first keeps the viewport at 200 by 100.
    AdjustIsotropic(dc->state);
    return true;
}

} // namespace

bool SetWindowExtEx(HDC hdc, int cx, int cy, SIZE* previous) {
    return SetExtent(hdc, "SetWindowExtEx", &DcState::windowExt, cx, cy, previous);
}

bool SetViewportExtEx(HDC hdc, int cx, int cy, SIZE* previous) {
    return SetExtent(hdc, "SetViewportExtEx", &DcState::viewportExt, cx, cy, previous);
}

bool GetWindowOrgEx(HDC hdc, POINT* origin) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !origin) return false;
    *origin = dc->state.windowOrg;
    return true;
}

bool GetViewportOrgEx(HDC hdc, POINT* origin) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !origin) return false;
    *origin = dc->state.viewportOrg;
    return true;
}

bool GetWindowExtEx(HDC hdc, SIZE* extent) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !extent) return false;
    *extent = dc->state.windowExt;
    return true;
}

bool GetViewportExtEx(HDC hdc, SIZE* extent) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !extent) return false;
    *extent = dc->state.viewportExt;
    return true;
}

bool DPtoLP(HDC hdc, POINT* points, int count) {
    DeviceContext* dc = LiveDC(hdc);
    // The points are converted in place. A count of 0 succeeds even with a null array; a negative
    // count is refused.
    if (!dc || (!points && count > 0) || count < 0) return false;
    for (int i = 0; i < count; ++i) points[i] = dc->ToLogical(points[i].x, points[i].y);
    return true;
}

bool LPtoDP(HDC hdc, POINT* points, int count) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || (!points && count > 0) || count < 0) return false;
    for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i].x, points[i].y);
    return true;
}

// ---- Clipping ----------------------------------------------------------------------------

namespace {

// No clip at all counts as a simple region. The clip is judged alone, without the surface's
// bounds, so a region lying off the surface is not reported as empty here, unlike in GetClipBox.
int ClipKind(const DeviceContext& dc) {
    if (!dc.state.clip) return SIMPLEREGION;
    int n = cairo_region_num_rectangles(dc.state.clip);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Corners may come in any order, and a mirrored axis reverses them, so they are sorted to give a
// width and height that are not negative. In MM_LOMETRIC at 96 dpi with zero origins, y from 0 to
// 254 maps to 0 and -96, giving top -96 and height 96.
cairo_rectangle_int_t DeviceRect(const DeviceContext& dc, int l, int t, int r, int b) {
    POINT a = dc.ToDevice(l, t), c = dc.ToDevice(r, b);
    if (a.x > c.x) std::swap(a.x, c.x);
    if (a.y > c.y) std::swap(a.y, c.y);
    return {a.x, a.y, c.x - a.x, c.y - a.y};
}

// The caller owns the region returned, in both cases, and must destroy it or store it in the
// state.
cairo_region_t* CurrentClipOrBounds(const DeviceContext& dc) {
    if (dc.state.clip) return cairo_region_copy(dc.state.clip);
    RECT b = dc.DeviceBounds();
    cairo_rectangle_int_t r{b.left, b.top, b.right - b.left, b.bottom - b.top};
    return cairo_region_create_rectangle(&r);
}

} // namespace

// The region is copied, so it may be changed or deleted afterwards without affecting the clip. Its
// coordinates are taken as device pixels, without mapping. A null region removes the clip, while a
// dead handle is an error that leaves the clip alone.
int SelectClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return RGN_ERROR;
    auto* r = LiveObject<RegionObject>(region, OBJ_REGION);
    if (region && !r) return RGN_ERROR;
    if (dc->recording) dc->Log(region ? "SelectClipRgn(region)" : "SelectClipRgn(null)");
    if (dc->state.clip) cairo_region_destroy(dc->state.clip);
    dc->state.clip = r ? cairo_region_copy(r->region) : nullptr;
    dc->state.clipOutline = r ? r->outline : nullptr;
    return ClipKind(*dc);
}

// The result is -1 for a bad handle, 0 when there is no clip, with the region left untouched, and
// 1 when the region was replaced by a copy of the clip.
int GetClipRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = LiveDC(hdc);
    auto* r = LiveObject<RegionObject>(region, OBJ_REGION);
    if (!dc || !r) return -1;
    if (!dc->state.clip) return 0;
    cairo_region_destroy(r->region);
    r->region = cairo_region_copy(dc->state.clip);
    r->outline = dc->state.clipOutline;
    return 1;
}

int IntersectClipRect(HDC hdc, int l, int t, int r, int b) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return RGN_ERROR;
    if (dc->recording) dc->Log(Call("IntersectClipRect", l, t, r, b));
    // Without a clip the bounds of this moment are the start, and the result is stored as a clip.
    // Attaching a larger surface later does not widen it.
    cairo_region_t* clip = CurrentClipOrBounds(*dc);
    cairo_rectangle_int_t rect = DeviceRect(*dc, l, t, r, b);
    cairo_region_intersect_rectangle(clip, &rect);
    const RECT cut{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    // The outline follows the region for PDF pages. A first clip becomes a single four-cornered
    // ring, and a clip with an outline gets one more bounding rectangle. A clip without an outline
    // stays without, and ApplyClip uses the region's rectangles.
    if (!dc->state.clip) {
        dc->state.clipOutline = std::make_shared<RegionOutline>(
            RegionOutline{{{{cut.left, cut.top}, {cut.right, cut.top}, {cut.right, cut.bottom}, {cut.left, cut.bottom}}},
                          {}});
    } else if (dc->state.clipOutline) {
        // Copied before the change because saved states and region objects may share the same
        // outline.
        auto o = std::make_shared<RegionOutline>(*dc->state.clipOutline);
        o->bounds.push_back(cut);
        dc->state.clipOutline = o;
    }
    if (dc->state.clip) cairo_region_destroy(dc->state.clip);
    dc->state.clip = clip;
    return ClipKind(*dc);
}

int ExcludeClipRect(HDC hdc, int l, int t, int r, int b) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return RGN_ERROR;
    if (dc->recording) dc->Log(Call("ExcludeClipRect", l, t, r, b));
    cairo_region_t* clip = CurrentClipOrBounds(*dc);
    cairo_rectangle_int_t rect = DeviceRect(*dc, l, t, r, b);
    cairo_region_subtract_rectangle(clip, &rect);
    if (dc->state.clip) cairo_region_destroy(dc->state.clip);
    dc->state.clip = clip;
    // Rings and bounding rectangles cannot express a piece cut out afterwards, so the outline is
    // dropped and ApplyClip falls back on the region's rectangles, which have the hole.
    dc->state.clipOutline = nullptr;
    return ClipKind(*dc);
}

int GetClipBox(HDC hdc, RECT* box) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !box) return RGN_ERROR;
    cairo_region_t* clip = CurrentClipOrBounds(*dc);
    RECT b = dc->DeviceBounds();
    cairo_rectangle_int_t bounds{b.left, b.top, b.right - b.left, b.bottom - b.top};
    // A selected region may reach beyond the surface, so the box and the kind returned describe
    // only the part within the bounds.
    cairo_region_intersect_rectangle(clip, &bounds);
    cairo_rectangle_int_t e;
    cairo_region_get_extents(clip, &e);
    int n = cairo_region_num_rectangles(clip);
    cairo_region_destroy(clip);
    // Mapped back to logical units, where an upward y axis swaps top and bottom; the minimum and
    // maximum below put the edges in order again.
    POINT a = dc->ToLogical(e.x, e.y), c = dc->ToLogical(e.x + e.width, e.y + e.height);
    *box = {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool PtVisible(HDC hdc, int x, int y) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    POINT p = dc->ToDevice(x, y);
    return dc->PixelVisible(p.x, p.y);
}

} // namespace plat
