#pragma once
// Internal objects of the graphics device layer; not for use outside
// platform/gdi.
#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gdi/exact_fonts.h"
#include "platform/gdi/gdi.h"

namespace plat {

class FontInstance;
class PrinterFile;

class GdiObject {
public:
    explicit GdiObject(int type);
    virtual ~GdiObject();
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    const int type;
    bool stock = false;
    int selections = 0; // contexts that have the object selected now
};

struct PenObject final : GdiObject {
    explicit PenObject(const LOGPEN& p) : GdiObject(OBJ_PEN), pen(p) {}
    LOGPEN pen;
};

struct BrushObject final : GdiObject {
    explicit BrushObject(const LOGBRUSH& b) : GdiObject(OBJ_BRUSH), brush(b) {}
    LOGBRUSH brush;
};

struct FontObject final : GdiObject {
    explicit FontObject(const LOGFONT& f, double height = 0, double width = 0)
        : GdiObject(OBJ_FONT), font(f), exactHeight(height), exactWidth(width) {}
    LOGFONT font;
    // The height and width to fractions of a logical unit (0: the LOGFONT's).
    double exactHeight, exactWidth;
};

// A region kept as polygons beside its pixels: the even-odd fill of the
// rings, cut to every rectangle of bounds (device coordinates). Regions made
// of rectangles and alternate-fill polygons, joined by XOR and cut by
// rectangles, keep it; any other operation drops it. A clip selected on a
// vector surface (a PDF page) clips with the outline, so fills stay paths.
struct RegionOutline {
    std::vector<std::vector<POINT>> rings;
    std::vector<RECT> bounds;
};
using OutlinePtr = std::shared_ptr<const RegionOutline>;

struct RegionObject final : GdiObject {
    RegionObject();
    explicit RegionObject(cairo_region_t* r, OutlinePtr outline = nullptr);
    ~RegionObject() override;
    cairo_region_t* region;
    OutlinePtr outline; // null: the pixels only
};

struct BitmapObject final : GdiObject {
    explicit BitmapObject(cairo_surface_t* s, bool monochrome);
    ~BitmapObject() override;
    cairo_surface_t* surface;
    bool mono;
};

// Rasterises a path in device coordinates into a region of whole pixels.
cairo_region_t* RegionFromPath(const RECT& bounds, cairo_fill_rule_t rule,
                               const std::function<void(cairo_t*)>& path);

// The 1x1 monochrome bitmap of a new memory context.
HBITMAP StockBitmap();

class DeviceContext;
struct BitmapObject;
// Makes a memory context draw into a bitmap (the stock bitmap: into nothing).
void AttachBitmap(DeviceContext& dc, BitmapObject* bitmap);

// Live-object checks: every object and context registers itself.
void RegisterHandle(const void* handle, int type);
void UnregisterHandle(const void* handle);
int LiveHandleType(const void* handle); // 0 when not live

template <class T>
T* LiveObject(const void* handle, int type) {
    return handle && LiveHandleType(handle) == type
               ? static_cast<T*>(static_cast<GdiObject*>(const_cast<void*>(handle)))
               : nullptr;
}

enum class DcKind { Memory, Printer, Information };

// The part of a context that SaveDC keeps.
struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    int mapMode = MM_TEXT;
    POINT windowOrg, viewportOrg;
    SIZE windowExt{1, 1}, viewportExt{1, 1};
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255);
    COLORREF textColor = RGB(0, 0, 0);
    int rop2 = R2_COPYPEN;
    unsigned textAlign = 0;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;
    POINT position;                 // current position, logical
    cairo_region_t* clip = nullptr; // device coordinates, owned; null: none
    OutlinePtr clipOutline;         // the clip's outline when it has one
};

// A rectangle of pixels of an image surface that a context may write.
struct PixelArea {
    unsigned char* data = nullptr; // pixel (0, 0) of the device
    int stride = 0;                // bytes per row
    RECT bounds;                   // writable device rectangle
};

// The colour bits of a pixel word; the top byte (alpha) is left alone.
inline constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;

inline std::uint32_t* PixelAt(const PixelArea& p, int x, int y) {
    return reinterpret_cast<std::uint32_t*>(p.data + std::ptrdiff_t(y) * p.stride) + x;
}

class DeviceContext {
public:
    DeviceContext(DcKind kind, int dpiX, int dpiY);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Target surface: `area` in surface pixels (device origin at its corner).
    void AttachSurface(cairo_surface_t* surface, const RECT& area);
    void DetachSurface();

    bool Drawable() const { return cr != nullptr; }
    bool IsImage() const { return imageData != nullptr; }

    // Mapping.
    double ScaleX() const { return double(state.viewportExt.cx) / state.windowExt.cx; }
    double ScaleY() const { return double(state.viewportExt.cy) / state.windowExt.cy; }
    POINT ToDevice(int x, int y) const;
    POINT ToLogical(int x, int y) const;
    void ToDeviceExact(double x, double y, double* dx, double* dy) const;
    int LengthToDevice(int logical) const; // along x, never negative

    // Clipping: the device rectangle drawing may touch and the optional region.
    RECT DeviceBounds() const;
    // Installs the context's clip on cr (after cairo_save).
    void ApplyClip(cairo_t* c) const;
    bool PixelVisible(int x, int y) const;
    PixelArea Pixels();
    // Flushes cairo before direct pixel access; the gathered strokes are
    // drawn first unless the caller knows its pixels commute with them.
    void BeginPixels(bool keepStrokes = false);
    void EndPixels(const RECT& dirty); // device rectangle written directly
    // Something was drawn (for a printer: on the page).
    void Drew() {
        pageDrawn = true;
        ++changes;
    }

    void Log(const std::string& line) {
        if (recording) log.push_back(line);
    }

    DcKind kind;
    int dpiX, dpiY;
    int width = 0, height = 0;                  // device size in pixels
    double paperWidthMm = 0, paperHeightMm = 0; // printers
    // A printer's PDF as it is written, until EndDoc puts it in place.
    std::unique_ptr<PrinterFile> printerFile;
    bool docStarted = false, pageStarted = false, pageDrawn = false;

    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    RECT area; // surface rectangle that device pixels map to
    unsigned char* imageData = nullptr;
    int imageStride = 0;

    DcState state;
    std::vector<DcState> saved;

    // The font instance last resolved for this context and what it was resolved
    // from; the context keeps it alive when the shared table drops it.
    std::shared_ptr<const FontInstance> fontCache;
    LOGFONT fontCacheFont;
    double fontCacheHeight = -1, fontCacheWidth = -1;

    DrawCounts counts;
    long changes = 0; // drawings and pixel writes so far (SurfaceChanges)

    HBITMAP ownedBitmap = nullptr; // recording contexts draw into a bitmap of their own
    bool recording = false;
    bool metafile = false; // a presentation picture's context
    std::vector<std::string> log;
};

DeviceContext* LiveDC(HDC dc);

// Pen as drawn: device width, style, colour.
struct DevicePen {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool null() const { return style == PS_NULL; }
    bool cosmetic() const { return width <= 1; }
};
DevicePen CurrentPen(const DeviceContext& dc);
const LOGBRUSH* CurrentBrush(const DeviceContext& dc); // null for a hollow brush

// Combines a pen or pattern colour with destination pixels under a ROP2.
std::uint32_t Rop2Pixel(int rop, std::uint32_t pen, std::uint32_t dest);

// One line of a recording: name(arg,arg,...).
template <class... Args>
std::string Call(const char* name, Args... args) {
    std::ostringstream out;
    out << name << '(';
    int i = 0;
    ((out << (i++ ? "," : "") << args), ...);
    out << ')';
    return out.str();
}

// Code page.
// The Unicode code point of one byte of the system's code page.
char32_t CodePageToUnicode(unsigned char c);
std::string CodePageToUtf8(const char* text, std::size_t length);

// Fonts: the resolved font of a context at its device size.
const FontInstance& CurrentFontInstance(DeviceContext& dc);

// Rounds half away from zero, saturating at the 32-bit range.
inline int RoundHalfAway(double v) {
    double r = v > 0 ? v + 0.5 : v - 0.5;
    if (!(r > -2147483648.0)) return INT32_MIN; // NaN included
    if (r >= 2147483647.0) return INT32_MAX;
    return int(r);
}
inline int Saturate(std::int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int(v); }

inline std::uint32_t ToPixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF FromPixel(std::uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
inline void SetSourceColor(cairo_t* c, COLORREF color) {
    cairo_set_source_rgb(c, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

} // namespace plat
