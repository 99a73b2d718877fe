// GDI objects: pens, brushes, fonts, bitmaps and regions, the live-handle
// table, stock objects and selection into contexts.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/internal.h"

namespace plat {

namespace {

// A function-local static is built on first use, so objects registered from static initialisers
// elsewhere already find a working mutex.
std::mutex& HandleMutex() {
    static std::mutex m;
    return m;
}
// Callers must hold HandleMutex while they use the returned table. Because the table is not
// destroyed at exit, objects with static lifetime can still unregister themselves during shutdown.
std::unordered_map<const void*, int>& Handles() {
    static auto* table = new std::unordered_map<const void*, int>; // lives to the end
    return *table;
}

// Deleting any handle changes the generation, which empties every thread's
// cache of recently checked handles; drawing checks the same two or three
// handles (context, pen, brush) over and over.
std::atomic<unsigned> g_generation{1};

// A small per-thread memory of handles found live, valid for one generation. Its generation starts
// at 0 while g_generation starts at 1, so a thread's first lookup normally resets the cache and
// stamps it.
struct HandleCache {
    static constexpr int kSize = 4;
    const void* handle[kSize] = {};
    int type[kSize] = {};
    unsigned generation = 0;
    int next = 0;
};
thread_local HandleCache t_cache;

} // namespace

// Adding a handle leaves the generation alone. That works because LiveHandleType does not cache
// misses: an address that was unknown a moment ago is looked up in the table again and found.
void RegisterHandle(const void* handle, int type) {
    std::lock_guard lock(HandleMutex());
    Handles()[handle] = type;
}

// The generation must change here because the allocator may reuse the address for an object of
// another type. A cached entry that outlived the erase would report the old type and lead
// LiveObject to a wrong cast.
void UnregisterHandle(const void* handle) {
    std::lock_guard lock(HandleMutex());
    Handles().erase(handle);
    g_generation.fetch_add(1, std::memory_order_release);
}

int LiveHandleType(const void* handle) {
    if (!handle) return 0;
    HandleCache& c = t_cache;
    // The generation is read before the table is searched. If a handle is erased between the two
    // steps, the cache carries the older number and is discarded on the next call; reading it
    // afterwards could stamp a stale entry as current.
    unsigned generation = g_generation.load(std::memory_order_acquire);
    if (c.generation == generation) {
        // Unused slots hold null and the handle is known to be non-null here, so an empty slot
        // cannot match.
        for (int i = 0; i < HandleCache::kSize; ++i)
            if (c.handle[i] == handle) return c.type[i];
    } else {
        c = HandleCache{};
        c.generation = generation;
    }
    int type = 0;
    {
        std::lock_guard lock(HandleMutex());
        auto it = Handles().find(handle);
        type = it == Handles().end() ? 0 : it->second;
    }
    // Misses are left out, since a later RegisterHandle for the same address would not invalidate
    // them.
    if (type) {
        c.handle[c.next] = handle;
        c.type[c.next] = type;
        // Slots are reused in rotation: with four slots, the fifth handle cached in a generation
        // replaces the first.
        c.next = (c.next + 1) % HandleCache::kSize;
    }
    return type;
}

// Contexts are found in the table as OBJ_DC whatever their kind, and the memory kind is told apart
// here. Code that calls LiveHandleType directly therefore compares with OBJ_DC, not OBJ_MEMDC.
int GetObjectType(const void* handle) {
    int type = LiveHandleType(handle);
    if (type == OBJ_DC) {
        auto* dc = static_cast<const DeviceContext*>(handle);
        return dc->kind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
    }
    return type;
}

// The address registered is that of the GdiObject base, which is why LiveObject casts from void*
// to GdiObject* first and to the derived type second.
GdiObject::GdiObject(int t) : type(t) { RegisterHandle(this, t); }
GdiObject::~GdiObject() { UnregisterHandle(this); }

RegionObject::RegionObject() : GdiObject(OBJ_REGION), region(cairo_region_create()) {}
// Takes ownership of r, which the destructor destroys; the caller must not destroy it as well. The
// outline is shared and immutable.
RegionObject::RegionObject(cairo_region_t* r, OutlinePtr o)
    : GdiObject(OBJ_REGION), region(r), outline(std::move(o)) {}
RegionObject::~RegionObject() { cairo_region_destroy(region); }

// Takes over the caller's reference to the surface and drops it in the destructor.
BitmapObject::BitmapObject(cairo_surface_t* s, bool monochrome)
    : GdiObject(OBJ_BITMAP), surface(s), mono(monochrome) {}
BitmapObject::~BitmapObject() { cairo_surface_destroy(surface); }

// ---- Creation ----------------------------------------------------------------

HPEN CreatePenIndirect(const LOGPEN& pen) {
    // Works on a copy so the caller's structure stays as it was. An unknown style becomes PS_SOLID
    // as a whole, which also clears bits outside PS_STYLE_MASK, and a negative width becomes 0
    // instead of failing.
    LOGPEN p = pen;
    if ((p.style & PS_STYLE_MASK) > PS_INSIDEFRAME) p.style = PS_SOLID;
    if (p.width.x < 0) p.width.x = 0;
    return new PenObject(p);
}

HPEN CreatePen(int style, int width, COLORREF color) {
    LOGPEN p;
    p.style = unsigned(style);
    p.width.x = width;
    p.color = color;
    return CreatePenIndirect(p);
}

// The solid, hatch and pattern creators all come through here, so these checks cover them too.
// Unlike a pen with an unknown style, a brush with an unknown style or hatch is refused with null.
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush) {
    LOGBRUSH b = brush;
    if (b.style > BS_PATTERN8X8) return nullptr;
    if (b.style == BS_HATCHED && (b.hatch < HS_HORIZONTAL || b.hatch > HS_DIAGCROSS)) return nullptr;
    return new BrushObject(b);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    LOGBRUSH b;
    b.style = BS_SOLID;
    b.color = color;
    return CreateBrushIndirect(b);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    LOGBRUSH b;
    b.style = BS_HATCHED;
    b.color = color;
    b.hatch = hatch;
    return CreateBrushIndirect(b);
}

// Reads exactly eight bytes and copies them into the brush, so the caller's array need not outlive
// the call. The set colour is kept in color and the clear one in patternBack.
HBRUSH CreatePatternBrush8x8(const uint8_t rows[8], COLORREF set, COLORREF clear) {
    LOGBRUSH b;
    b.style = BS_PATTERN8X8;
    b.color = set;
    b.patternBack = clear;
    for (int i = 0; i < 8; ++i) b.pattern[i] = rows[i];
    return CreateBrushIndirect(b);
}

HFONT CreateFontIndirectA(const LOGFONT& font) {
    LOGFONT f = font;
    // Forces a terminator, so later readers of the face name stop inside the array even when the
    // caller filled it completely.
    f.lfFaceName[LF_FACESIZE - 1] = '\0';
    return new FontObject(f);
}

// Keeps the fractional size beside a rounded LOGFONT. A height of 12.6 gives lfHeight 13 with
// exactHeight 12.6; a height of 0.3 would round to 0 and is raised to 1, and -0.3 becomes -1. A
// height or width of 0 leaves the LOGFONT's own value in force.
HFONT CreateFontExact(const LOGFONT& font, double height, double width) {
    LOGFONT f = font;
    f.lfFaceName[LF_FACESIZE - 1] = '\0';
    // Has to come before the clamp: an infinite height is meant to become 0, not the limit of
    // 16384, and a NaN would pass through the clamp unchanged.
    if (!std::isfinite(height)) height = 0;
    if (!std::isfinite(width) || width < 0) width = 0;
    height = std::clamp(height, -16384.0, 16384.0);
    width = std::min(width, 16384.0);
    // The whole units the font reports are the exact ones rounded, never 0
    // (the default size) for a size that is not.
    if (height != 0)
        f.lfHeight = height > 0 ? std::max(1, RoundHalfAway(height)) : std::min(-1, RoundHalfAway(height));
    if (width != 0) f.lfWidth = std::max(1, RoundHalfAway(width));
    return new FontObject(f, height, width);
}

namespace {

// Bitmaps larger than this in either direction are refused rather than
// allocated: no caller draws anything near it, and a corrupt size must not
// become a huge allocation.
constexpr int kMaxBitmapSide = 32768;

// Returns a surface the caller owns, or null for a side outside 1 to kMaxBitmapSide or a failed
// allocation. A new cairo image starts zeroed, so it is black.
cairo_surface_t* NewImage(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxBitmapSide || height > kMaxBitmapSide) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // On failure cairo returns an error surface, not a null pointer, so the status has to be
    // checked.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

} // namespace

// The context is not consulted: the result is a 32-bit colour image whatever is passed.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
    cairo_surface_t* s = NewImage(width, height);
    return s ? new BitmapObject(s, false) : nullptr;
}

// Monochrome bitmaps are also stored as 32-bit pixels, black or white, and the mono flag alone
// records the difference. With null bits the image stays black. Other plane counts and depths
// return null.
HBITMAP CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits) {
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) return nullptr;
    cairo_surface_t* s = NewImage(width, height);
    if (!s) return nullptr;
    if (bits) {
        unsigned char* data = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        auto* src = static_cast<const unsigned char*>(bits);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
            if (bitsPerPixel == 1) {
                // Rows of monochrome bitmaps are padded to 16 bits.
                const unsigned char* r = src + y * (((width + 15) / 16) * 2);
                // The leftmost pixel is the top bit of its byte. For a width of 17 a row takes
                // ((17 + 15) / 16) * 2 = 4 bytes, and pixel 9 tests byte 1 with the mask 0x80 >> 1
                // = 0x40. A set bit becomes white.
                for (int x = 0; x < width; ++x) row[x] = (r[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFu : 0;
            } else {
                // 32-bit source rows follow one another without padding, while the destination
                // rows are placed by cairo's stride.
                std::memcpy(row, src + std::size_t(y) * width * 4, std::size_t(width) * 4);
            }
        }
        // Tells cairo that the pixels were changed behind its back, as it requires after direct
        // writes.
        cairo_surface_mark_dirty(s);
    }
    return new BitmapObject(s, bitsPerPixel == 1);
}

bool GetBitmapSize(HBITMAP bitmap, SIZE* size) {
    auto* b = LiveObject<BitmapObject>(bitmap, OBJ_BITMAP);
    if (!b || !size) return false;
    size->cx = cairo_image_surface_get_width(b->surface);
    size->cy = cairo_image_surface_get_height(b->surface);
    return true;
}

// The bitmap keeps ownership, so the pointer is good for as long as the bitmap lives and the
// caller must not destroy it. Pending drawing is flushed before the surface is handed out, so its
// pixels are up to date.
cairo_surface_t* GetBitmapSurface(HBITMAP bitmap) {
    auto* b = LiveObject<BitmapObject>(bitmap, OBJ_BITMAP);
    GdiFlush();
    return b ? b->surface : nullptr;
}

// ---- Stock objects -------------------------------------------------------------

namespace {

GdiObject* MakeStockFont(const char* face, int height, int weight) {
    LOGFONT f;
    f.lfHeight = height;
    f.lfWeight = weight;
    // Copies at most LF_FACESIZE - 1 characters; CreateFontIndirectA then sets the last one to the
    // terminator.
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(f);
}

// The array is indexed by the stock object numbers. Numbers without an object stay null, and
// GetStockObject passes that null on.
struct StockObjects {
    GdiObject* objects[DEFAULT_GUI_FONT + 1] = {};
    GdiObject* bitmap = nullptr;

    StockObjects() {
        objects[WHITE_BRUSH] = CreateSolidBrush(RGB(255, 255, 255));
        objects[LTGRAY_BRUSH] = CreateSolidBrush(RGB(192, 192, 192));
        objects[GRAY_BRUSH] = CreateSolidBrush(RGB(128, 128, 128));
        objects[DKGRAY_BRUSH] = CreateSolidBrush(RGB(64, 64, 64));
        objects[BLACK_BRUSH] = CreateSolidBrush(RGB(0, 0, 0));
        LOGBRUSH hollow;
        hollow.style = BS_NULL;
        objects[NULL_BRUSH] = CreateBrushIndirect(hollow);
        objects[WHITE_PEN] = CreatePen(PS_SOLID, 0, RGB(255, 255, 255));
        objects[BLACK_PEN] = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        objects[NULL_PEN] = CreatePen(PS_NULL, 0, 0);
        objects[ANSI_FIXED_FONT] = MakeStockFont("Courier New", -13, FW_NORMAL);
        objects[ANSI_VAR_FONT] = MakeStockFont("Arial", -13, FW_NORMAL);
        objects[SYSTEM_FONT] = MakeStockFont("System", 16, FW_BOLD);
        objects[DEFAULT_GUI_FONT] = MakeStockFont("MS Sans Serif", -11, FW_NORMAL);
        // The stock flag makes DeleteObject refuse these objects, whatever their selection count.
        // Unfilled slots are skipped.
        for (GdiObject* o : objects)
            if (o) o->stock = true;
        // Held outside the array, so GetStockObject does not hand it out; StockBitmap does. Its
        // stock flag also exempts it from the rule of one context per bitmap, so many memory
        // contexts can share it.
        bitmap = CreateBitmap(1, 1, 1, 1, nullptr);
        bitmap->stock = true;
    }
};

StockObjects& Stock() {
    static auto* stock = new StockObjects; // stock objects are never deleted
    return *stock;
}

} // namespace

HGDIOBJ GetStockObject(int which) {
    if (which < 0 || which > DEFAULT_GUI_FONT) return nullptr;
    return Stock().objects[which];
}

HBITMAP StockBitmap() { return Stock().bitmap; }

void AttachBitmap(DeviceContext& dc, BitmapObject* bitmap) {
    if (!bitmap || bitmap->stock) {
        // The stock bitmap stands for "no bitmap": nothing can be drawn.
        dc.DetachSurface();
        // The context still reports the 1x1 size of the stock bitmap although it has no surface.
        dc.width = dc.height = 1;
        return;
    }
    RECT whole{0, 0, cairo_image_surface_get_width(bitmap->surface),
               cairo_image_surface_get_height(bitmap->surface)};
    dc.AttachSurface(bitmap->surface, whole);
}

// ---- Selection and deletion ------------------------------------------------------

namespace {

// Moves one selection count from the old object to the new one; selecting the same object again
// leaves its count unchanged. The new object must be live and non-null, while the old handle is
// checked because it may be null or no longer live.
void Reselect(HGDIOBJ& slot, HGDIOBJ object) {
    if (auto* old = static_cast<GdiObject*>(slot); old && LiveHandleType(old)) --old->selections;
    slot = object;
    ++static_cast<GdiObject*>(object)->selections;
}

} // namespace

// Returns the handle that was selected before, so callers can restore it, or null when the
// selection is refused. Regions differ: their result is a status number.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    DeviceContext* dc = LiveDC(hdc);
    int type = LiveHandleType(object);
    if (!dc || !type || type == OBJ_DC) return nullptr;
    // Logged before the checks on bitmaps below, so a recording also shows a bitmap selection that
    // is then refused.
    if (dc->recording) dc->Log("SelectObject(" + std::to_string(type) + ")");
    DcState& s = dc->state;
    HGDIOBJ previous = nullptr;
    switch (type) {
    case OBJ_PEN:
        previous = s.pen;
        Reselect(s.pen, object);
        return previous;
    case OBJ_BRUSH:
        previous = s.brush;
        Reselect(s.brush, object);
        return previous;
    case OBJ_FONT:
        previous = s.font;
        Reselect(s.font, object);
        return previous;
    case OBJ_BITMAP: {
        if (dc->kind != DcKind::Memory) return nullptr;
        // The check that follows lets through the bitmap this context already holds, since its
        // count of 1 comes from this very selection.
        auto* b = static_cast<BitmapObject*>(object);
        // A bitmap can be selected into one memory context at a time.
        if (b->selections > 0 && !b->stock && s.bitmap != object) return nullptr;
        previous = s.bitmap;
        Reselect(s.bitmap, object);
        AttachBitmap(*dc, b);
        return previous;
    }
    // The integer result of SelectClipRgn is carried in the pointer value and must not be
    // dereferenced. No slot of the state is filled and the region's selection count is not raised
    // here.
    case OBJ_REGION: return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(hdc, object)));
    }
    return nullptr;
}

// Types without a slot here, OBJ_REGION among them, give null.
HGDIOBJ GetCurrentObject(HDC hdc, int objectType) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return nullptr;
    switch (objectType) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->state.bitmap;
    }
    return nullptr;
}

bool DeleteObject(HGDIOBJ object) {
    int type = LiveHandleType(object);
    if (!type || type == OBJ_DC) return false;
    auto* o = static_cast<GdiObject*>(object);
    // A selected object must first be replaced in its context by another selection, otherwise the
    // context would keep a dangling handle.
    if (o->stock || o->selections > 0) return false;
    // The virtual destructor frees the surface or region of the derived object, then the base
    // unregisters the handle. Deleting the same handle again finds nothing in the table and
    // returns false.
    delete o;
    return true;
}

// Reports the pen as stored, after CreatePenIndirect adjusted it: a pen created with width -3
// reads back as 0.
bool GetLogPen(HPEN pen, LOGPEN* out) {
    auto* p = LiveObject<PenObject>(pen, OBJ_PEN);
    if (!p || !out) return false;
    *out = p->pen;
    return true;
}

bool GetLogBrush(HBRUSH brush, LOGBRUSH* out) {
    auto* b = LiveObject<BrushObject>(brush, OBJ_BRUSH);
    if (!b || !out) return false;
    *out = b->brush;
    return true;
}

// Gives whole units only. A font made by CreateFontExact with height 12.6 reports 13, and its
// exact size is not part of the answer.
bool GetLogFont(HFONT font, LOGFONT* out) {
    auto* f = LiveObject<FontObject>(font, OBJ_FONT);
    if (!f || !out) return false;
    *out = f->font;
    return true;
}

// ---- Regions -----------------------------------------------------------------

namespace {

RegionObject* LiveRegion(HRGN r) { return LiveObject<RegionObject>(r, OBJ_REGION); }

// Classifies by the number of rectangles cairo needs for the pixels, so an L shape, which takes
// two, is COMPLEXREGION.
int RegionKind(const cairo_region_t* r) {
    int n = cairo_region_num_rectangles(r);
    return n == 0 ? NULLREGION : n == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Accepts corners in any order and turns them into origin and size, with right and bottom
// exclusive: (10, 5, 2, 8) becomes x 2, y 5, width 8, height 3.
cairo_rectangle_int_t Normalised(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    return {l, t, r - l, b - t};
}

} // namespace

// Rasterises a path (built by `path` in device coordinates) into a region:
// pixels whose centres the path covers, as runs of rows.
cairo_region_t* RegionFromPath(const RECT& bounds, cairo_fill_rule_t rule,
                               const std::function<void(cairo_t*)>& path) {
    // The caller owns the returned region. For empty or oversized bounds it is returned empty and
    // the path callback is not called.
    cairo_region_t* region = cairo_region_create();
    int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    if (w <= 0 || h <= 0 || w > kMaxBitmapSide || h > kMaxBitmapSide) return region;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* c = cairo_create(mask);
    // Without antialiasing a pixel is either fully covered or not at all, so the threshold of 128
    // below separates the two cleanly.
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    // Shifts device coordinates so that (bounds.left, bounds.top) lands on mask pixel (0, 0); the
    // callback can use device coordinates, and anything outside bounds is cut off.
    cairo_translate(c, -bounds.left, -bounds.top);
    cairo_set_fill_rule(c, rule);
    path(c);
    cairo_fill(c);
    cairo_destroy(c);
    cairo_surface_flush(mask);
    const unsigned char* data = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = data + y * stride;
        for (int x = 0; x < w;) {
            if (row[x] < 128) {
                ++x;
                continue;
            }
            // Collects neighbouring covered pixels into one rectangle. With bounds.left at 10 and
            // mask pixels 3 to 5 covered, the run starts at x 13 with width 3, so the region grows
            // by runs and not by single pixels.
            int start = x;
            while (x < w && row[x] >= 128) ++x;
            cairo_rectangle_int_t run{bounds.left + start, bounds.top + y, x - start, 1};
            cairo_region_union_rectangle(region, &run);
        }
    }
    cairo_surface_destroy(mask);
    return region;
}

namespace {

// An empty rectangle gives an outline without rings, not a null pointer. Null would mean that the
// outline is unknown, and a later XOR would drop the other operand's outline too.
OutlinePtr RectOutline(const cairo_rectangle_int_t& r) {
    auto o = std::make_shared<RegionOutline>();
    if (r.width > 0 && r.height > 0)
        o->rings.push_back(
            {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}});
    return o;
}

// The outline of a combination, when the operands keep theirs and the
// operation can be kept as polygons.
OutlinePtr CombinedOutline(const RegionObject& a, const RegionObject& b, int mode) {
    // Sharing the pointer is enough because outlines are const; OffsetRgn replaces an outline
    // instead of editing it.
    if (mode == RGN_COPY) return a.outline;
    // Under the even-odd rule, putting the rings together is the XOR: a point inside one ring of
    // each operand is enclosed twice and so falls outside. Bounds must be empty on both sides
    // because they cut all the rings, and one operand's cut would wrongly trim the other's shape.
    if (mode == RGN_XOR && a.outline && b.outline && a.outline->bounds.empty() && b.outline->bounds.empty()) {
        auto o = std::make_shared<RegionOutline>(*a.outline);
        o->rings.insert(o->rings.end(), b.outline->rings.begin(), b.outline->rings.end());
        return o;
    }
    if (mode == RGN_AND) {
        // Keeps the shape's rings and adds the rectangle as one more cut. The other operand must
        // consist of exactly one rectangle, because just then its extents equal its pixels.
        auto cut = [](const RegionObject& shape, const RegionObject& rect) -> OutlinePtr {
            if (!shape.outline || cairo_region_num_rectangles(rect.region) != 1) return nullptr;
            cairo_rectangle_int_t e;
            cairo_region_get_extents(rect.region, &e);
            auto o = std::make_shared<RegionOutline>(*shape.outline);
            o->bounds.push_back(RECT{e.x, e.y, e.x + e.width, e.y + e.height});
            return o;
        };
        // Either operand may be the rectangle. If both are, a's rings are kept and b becomes the
        // cut.
        if (OutlinePtr o = cut(a, b)) return o;
        return cut(b, a);
    }
    // Union, difference and the combinations not handled above keep the pixels alone.
    return nullptr;
}

} // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    cairo_rectangle_int_t r = Normalised(left, top, right, bottom);
    return new RegionObject(cairo_region_create_rectangle(&r), RectOutline(r));
}

HRGN CreateRectRgnIndirect(const RECT& rect) {
    return CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
}

// Ellipses are kept as pixels without an outline, so combining one by XOR loses the other
// operand's outline as well.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
    cairo_rectangle_int_t r = Normalised(left, top, right, bottom);
    RECT bounds{r.x, r.y, r.x + r.width, r.y + r.height};
    return new RegionObject(RegionFromPath(bounds, CAIRO_FILL_RULE_WINDING, [&](cairo_t* c) {
        if (r.width == 0 || r.height == 0) return;
        cairo_save(c);
        // Draws a unit circle stretched to the rectangle: for x from 10 to 20 the centre is 15 and
        // the radius 5. The restore ends the scaling but keeps the path, which cairo holds already
        // transformed.
        cairo_translate(c, r.x + r.width / 2.0, r.y + r.height / 2.0);
        cairo_scale(c, r.width / 2.0, r.height / 2.0);
        cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(c);
    }));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (!points || count < 2) return nullptr;
    // Vertices lie on pixel corners, so the largest x and y serve as exclusive edges without
    // adding 1: a square from 0 to 10 covers pixels 0 to 9.
    RECT bounds{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int i = 1; i < count; ++i) {
        bounds.left = std::min(bounds.left, points[i].x);
        bounds.top = std::min(bounds.top, points[i].y);
        bounds.right = std::max(bounds.right, points[i].x);
        bounds.bottom = std::max(bounds.bottom, points[i].y);
    }
    auto rule = fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
    OutlinePtr outline;
    // RegionOutline is defined as an even-odd fill, so a winding polygon, whose overlaps may be
    // filled, gets no outline.
    if (rule == CAIRO_FILL_RULE_EVEN_ODD) {
        auto o = std::make_shared<RegionOutline>();
        o->rings.emplace_back(points, points + count);
        outline = o;
    }
    return new RegionObject(RegionFromPath(bounds, rule,
                                           [&](cairo_t* c) {
                                               cairo_move_to(c, points[0].x, points[0].y);
                                               for (int i = 1; i < count; ++i)
                                                   cairo_line_to(c, points[i].x, points[i].y);
                                               cairo_close_path(c);
                                           }),
                            outline);
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode) {
    RegionObject* d = LiveRegion(dest);
    RegionObject* ra = LiveRegion(a);
    // RGN_COPY does not use b, so b may be null or dead in that mode.
    RegionObject* rb = mode == RGN_COPY ? ra : LiveRegion(b);
    if (!d || !ra || !rb) return RGN_ERROR;
    // Works on a copy, so dest may be the same region as a or b, and an unknown mode leaves dest
    // untouched.
    cairo_region_t* result = cairo_region_copy(ra->region);
    switch (mode) {
    case RGN_AND: cairo_region_intersect(result, rb->region); break;
    case RGN_OR: cairo_region_union(result, rb->region); break;
    case RGN_XOR: cairo_region_xor(result, rb->region); break;
    case RGN_DIFF: cairo_region_subtract(result, rb->region); break;
    case RGN_COPY: break;
    default: cairo_region_destroy(result); return RGN_ERROR;
    }
    // Must be computed before dest is changed, because dest may be one of the operands whose
    // region and outline are read here.
    OutlinePtr outline = CombinedOutline(*ra, *rb, mode);
    cairo_region_destroy(d->region);
    d->region = result;
    d->outline = std::move(outline);
    return RegionKind(result);
}

int OffsetRgn(HRGN region, int dx, int dy) {
    RegionObject* r = LiveRegion(region);
    if (!r) return RGN_ERROR;
    cairo_region_translate(r->region, dx, dy);
    if (r->outline) {
        // The outline may be shared with another region through RGN_COPY, so a moved copy replaces
        // it and the other holder keeps its position. Rings and bounds must move together with the
        // pixels.
        auto o = std::make_shared<RegionOutline>(*r->outline);
        for (auto& ring : o->rings)
            for (POINT& p : ring) p = POINT{p.x + dx, p.y + dy};
        for (RECT& b : o->bounds) b = RECT{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
        r->outline = o;
    }
    return RegionKind(r->region);
}

int GetRgnBox(HRGN region, RECT* box) {
    RegionObject* r = LiveRegion(region);
    if (!r || !box) return RGN_ERROR;
    cairo_rectangle_int_t e;
    cairo_region_get_extents(r->region, &e);
    *box = {e.x, e.y, e.x + e.width, e.y + e.height};
    return RegionKind(r->region);
}

bool PtInRegion(HRGN region, int x, int y) {
    RegionObject* r = LiveRegion(region);
    return r && cairo_region_contains_point(r->region, x, y);
}

bool RectInRegion(HRGN region, const RECT& rect) {
    RegionObject* r = LiveRegion(region);
    if (!r) return false;
    cairo_rectangle_int_t q = Normalised(rect.left, rect.top, rect.right, rect.bottom);
    // A partial overlap counts as inside; the answer is false when no pixel is shared.
    return cairo_region_contains_rectangle(r->region, &q) != CAIRO_REGION_OVERLAP_OUT;
}

// Compares pixels and ignores outlines, so two regions that are equal here may still clip
// differently on a vector surface. A handle that is not live equals nothing, itself included.
bool EqualRgn(HRGN a, HRGN b) {
    RegionObject* ra = LiveRegion(a);
    RegionObject* rb = LiveRegion(b);
    return ra && rb && cairo_region_equal(ra->region, rb->region);
}

// Changes the region in place, so the handle stays valid. The outline is replaced along with the
// pixels, since one left from the former shape would no longer match them.
bool SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
    RegionObject* r = LiveRegion(region);
    if (!r) return false;
    cairo_rectangle_int_t q = Normalised(left, top, right, bottom);
    cairo_region_destroy(r->region);
    r->region = cairo_region_create_rectangle(&q);
    r->outline = RectOutline(q);
    return true;
}

} // namespace plat
