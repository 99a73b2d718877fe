// Drawing: lines, shapes, pixels, rectangles and regions.
//
// One-pixel ("cosmetic") lines on image surfaces are rasterised here, one
// pixel per step of the longer axis with the last pixel left out, so joined
// segments and exclusive-or drawing behave as the callers expect. Everything
// else is a cairo path in device pixels; under a raster operation other than
// plain copy on an image surface the path is rasterised into a mask and the
// operation is applied to the masked pixels word by word.
//
// Strokes are gathered: consecutive lines and curves of one context that
// share pen, colour, clip and raster operation are added to one open cairo
// path (the clip installed when it opened) and stroked once, when anything
// else is drawn or read, when one of those changes, at the end of a page, or
// when the path holds kStrokeBatchLimit figures. The picture is the same as
// stroking each alone: the paths are in device pixels and every figure
// starts a sub-path of its own, so caps, joins and dashes are its own, and
// an opaque colour without antialiasing covers a pixel once however many
// figures cross it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/internal.h"

namespace plat {

namespace {

// Builds the text logged for calls that take a point array: a space between x and y and a comma
// between points, so two points give Polyline(1 2,3 4).
std::string PointList(const char* name, const POINT* points, int count) {
    std::ostringstream out;
    out << name << '(';
    for (int i = 0; i < count; ++i) out << (i ? "," : "") << points[i].x << ' ' << points[i].y;
    out << ')';
    return out.str();
}

// Plain copy forces the top byte to 0xFF, while the other operations keep the bits outside
// kRgbMask as they were. The colour is or-ed in unmasked for copy, so it must not carry bits
// outside kRgbMask.
inline void PutPixel(std::uint32_t* px, std::uint32_t color, int rop) {
    if (rop == R2_COPYPEN) {
        *px = (*px & ~kRgbMask) | color | 0xFF000000u;
        return;
    }
    // The old value is read once because Rop2Pixel needs it as an operand and the bits outside
    // kRgbMask have to survive. Operations that contain ~p & ~d would set those bits otherwise.
    std::uint32_t d = *px;
    *px = (d & ~kRgbMask) | (Rop2Pixel(rop, color, d) & kRgbMask);
}

// Dash patterns of one-pixel pens, in pixels on and off.
struct Dashes {
    const int* lengths = nullptr;
    int count = 0;
};
Dashes PenDashes(int style) {
    // The arrays are static because the returned Dashes only points at them. Entries alternate ink
    // and gap, starting with ink, and the longest list has six entries, which SetStroke relies on
    // for its buffer.
    static const int dash[] = {18, 6}, dot[] = {3, 3}, dashDot[] = {9, 6, 3, 6},
                     dashDotDot[] = {9, 3, 3, 3, 3, 3};
    switch (style) {
    case PS_DASH: return {dash, 2};
    case PS_DOT: return {dot, 2};
    case PS_DASHDOT: return {dashDot, 4};
    case PS_DASHDOTDOT: return {dashDotDot, 6};
    }
    // Solid and other styles give a count of 0, which the callers read as an unbroken line.
    return {};
}

// Every pattern repeats within this many pixels.
constexpr int kDashPeriod = 24;

bool DashOn(const Dashes& d, std::int64_t step) {
    int position = int(step % kDashPeriod);
    for (int i = 0; i < d.count; ++i) {
        if (position < d.lengths[i]) return i % 2 == 0;
        position -= d.lengths[i];
    }
    return true;
}

// Effective colour of a raster operation that does not need the destination.
bool ConstantRop(int rop, COLORREF color, COLORREF* out) {
    // When the result depends on the destination, *out is left untouched, so callers set it to the
    // plain colour beforehand. R2_NOP also ends in false and has to be handled by the caller.
    switch (rop) {
    case R2_COPYPEN: *out = color; return true;
    case R2_BLACK: *out = 0; return true;
    case R2_WHITE: *out = RGB(255, 255, 255); return true;
    // The mask drops the top byte that the inversion sets: 0x0000FF becomes 0xFFFF00.
    case R2_NOTCOPYPEN: *out = ~color & 0xFFFFFFu; return true;
    }
    return false;
}

} // namespace

// Works on whole words: rop minus one is a truth table with one bit for each combination of pen
// and destination bits. R2_XORPEN is 7, so f is 6 and the result is (p & ~d) | (~p & d). R2_NOT is
// 6, so f is 5 and the two pen terms add up to ~d whatever the pen is. Bits above the colour may
// come out set, so the caller masks them.
std::uint32_t Rop2Pixel(int rop, std::uint32_t p, std::uint32_t d) {
    unsigned f = unsigned(rop - 1) & 0xFu;
    std::uint32_t r = 0;
    if (f & 8) r |= p & d;
    if (f & 4) r |= p & ~d;
    if (f & 2) r |= ~p & d;
    if (f & 1) r |= ~p & ~d;
    return r;
}

// Reduces the selected pen to what the drawing code needs, in device units. A handle that is not a
// live pen yields a default DevicePen instead of an error.
DevicePen CurrentPen(const DeviceContext& dc) {
    DevicePen pen;
    auto* p = LiveObject<PenObject>(dc.state.pen, OBJ_PEN);
    if (!p) return pen;
    pen.color = p->pen.color & 0xFFFFFFu;
    pen.style = int(p->pen.style & PS_STYLE_MASK);
    if (pen.style == PS_INSIDEFRAME) pen.style = PS_SOLID;
    // Width 0 means one device pixel at any scale, and the lower bound of 1 keeps thin pens from
    // vanishing when the mapping shrinks them.
    pen.width = p->pen.width.x == 0 ? 1 : std::max(1, dc.LengthToDevice(p->pen.width.x));
    // Styled pens wider than a pixel draw solid.
    if (pen.width > 1 && pen.style != PS_NULL) pen.style = PS_SOLID;
    return pen;
}

// Null stands both for a dead handle and for a BS_NULL brush, so callers need one test to skip
// filling. The pointer leads into the brush object and must not be kept beyond its life.
const LOGBRUSH* CurrentBrush(const DeviceContext& dc) {
    auto* b = LiveObject<BrushObject>(dc.state.brush, OBJ_BRUSH);
    if (!b || b->brush.style == BS_NULL) return nullptr;
    return &b->brush;
}

namespace {

// Declared ahead because PlotLine needs the answer, while the batch it looks at is defined further
// down.
bool CommutesWithBatch(const DeviceContext& dc, COLORREF color, int rop);

// ---- Cosmetic lines ---------------------------------------------------------------

// Draws the device line a -> b without its last pixel. `phase` carries the
// dash position from one segment to the next.
void PlotLine(DeviceContext& dc, POINT a, POINT b, const DevicePen& pen, int* phase) {
    // The differences are taken in 64 bits, since two int coordinates can lie further apart than
    // an int holds. n is the number of steps along the longer axis, and a line whose ends coincide
    // draws nothing.
    std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
    std::int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    if (n == 0) return;
    PixelArea px = dc.Pixels();
    const RECT& bd = px.bounds;
    if (bd.left >= bd.right || bd.top >= bd.bottom) return;
    // Steps whose pixels can lie inside the bounds (Liang-Barsky on the
    // continuous segment, widened by one step for rounding).
    double t0 = 0, t1 = 1;
    // Handles one side of the bounds: p is the movement towards that side and q the distance to
    // it. A negative p means the line is entering, which raises t0, and a positive p means it is
    // leaving, which lowers t1. With p zero the line runs parallel to the side and is kept if it
    // lies within it.
    auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            t0 = std::max(t0, r);
        } else {
            if (r < t0) return false;
            t1 = std::min(t1, r);
        }
        return true;
    };
    double fdx = double(dx), fdy = double(dy);
    if (!clip(-fdx, a.x - (bd.left - 1.0)) || !clip(fdx, (bd.right + 0.0) - a.x) ||
        !clip(-fdy, a.y - (bd.top - 1.0)) || !clip(fdy, (bd.bottom + 0.0) - a.y)) {
        // A segment out of sight still uses up dash length, or the next one would start at the
        // wrong place in the pattern. With phase 20 and 10 steps the next segment starts at 30 %
        // 24 = 6.
        if (phase) *phase = int((*phase + n) % kDashPeriod);
        return;
    }
    // This range may be generous because the loop tests the pixels against the bounds again. It
    // just saves time: a line from x 0 to 1000 over bounds 100 to 200 runs from about step 98 to
    // 201 instead of through all 1000.
    std::int64_t k0 = std::max<std::int64_t>(0, std::int64_t(std::floor(t0 * n)) - 1);
    std::int64_t k1 = std::min<std::int64_t>(n, std::int64_t(std::ceil(t1 * n)) + 1);

    int rop = dc.state.rop2;
    COLORREF ink = pen.color;
    if (rop == R2_NOP) return;
    // Black, white and inverted-pen operations become a plain copy of a computed colour, which
    // avoids reading the pixel and lets the line count as commuting with the open batch.
    if (rop != R2_COPYPEN && ConstantRop(rop, pen.color, &ink)) rop = R2_COPYPEN;
    std::uint32_t color = ToPixel(ink);
    Dashes dashes = PenDashes(pen.style);
    bool opaqueGaps = dc.state.bkMode == OPAQUE;
    COLORREF gapInk = dc.state.bkColor;
    int gapRop = dc.state.rop2;
    // Gaps go through the same reduction on their own, starting from the context's operation
    // again, because rop may already have been changed for the ink.
    if (gapRop != R2_COPYPEN && ConstantRop(gapRop, dc.state.bkColor, &gapInk)) gapRop = R2_COPYPEN;
    std::uint32_t gapColor = ToPixel(gapInk);
    int start = phase ? *phase : 0;

    bool xMajor = std::llabs(dx) >= std::llabs(dy);
    std::int64_t minorDelta = xMajor ? dy : dx;
    int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
    int minorSign = minorDelta < 0 ? -1 : 1;
    std::int64_t minorAbs = std::llabs(minorDelta);
    bool simpleClip = dc.state.clip == nullptr;
    // The box starts inside out, so that minX <= maxX further down holds only if a pixel was
    // written.
    int minX = bd.right, minY = bd.bottom, maxX = bd.left - 1, maxY = bd.top - 1;

    // The flag says whether these pixels may be written while strokes are still waiting. Opaque
    // gaps write the background colour, which need not match the batch, so a dashed line with them
    // does not qualify even when its ink does.
    dc.BeginPixels(CommutesWithBatch(dc, ink, rop) && (dashes.count == 0 || !opaqueGaps));
    // The minor offset is k * minorAbs / n rounded to nearest, with halves going up before the
    // sign is applied. For (0,0) to (4,2), steps 0 to 3 give offsets 0, 1, 1, 2, so the pixels are
    // (0,0), (1,1), (2,1) and (3,2). Towards (4,-2) the offsets are the same with a minus sign.
    for (std::int64_t k = k0; k < k1 && k < n; ++k) {
        // Nearest pixel of the minor axis, ties away from the start (both
        // axes may span 2^32 pixels: the product takes 128 bits).
        std::int64_t minor = std::int64_t((__int128(2) * k * minorAbs + n) / (__int128(2) * n)) * minorSign;
        int x = int(xMajor ? a.x + k * majorStep : a.x + minor);
        int y = int(xMajor ? a.y + minor : a.y + k * majorStep);
        if (x < bd.left || x >= bd.right || y < bd.top || y >= bd.bottom) continue;
        if (!simpleClip && !cairo_region_contains_point(dc.state.clip, x, y)) continue;
        // The dash position follows the step number and not the count of pixels drawn, so clipping
        // part of the line does not shift the pattern.
        bool on = dashes.count == 0 || DashOn(dashes, start + k);
        if (on)
            PutPixel(PixelAt(px, x, y), color, rop);
        else if (opaqueGaps)
            PutPixel(PixelAt(px, x, y), gapColor, gapRop);
        else
            continue;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    // Advances by the full length of the segment, including steps cut off by the bounds.
    if (phase) *phase = int((*phase + n) % kDashPeriod);
    // Right and bottom edges of a RECT are exclusive, hence the added one. If no pixel was
    // touched, no changed area is reported.
    if (minX <= maxX) dc.EndPixels(RECT{minX, minY, maxX + 1, maxY + 1});
}

// ---- Paths ---------------------------------------------------------------------------

using PathBuilder = std::function<void(cairo_t*)>;

// Draws one 8 by 8 tile and repeats it. Pixels off the hatch lines stay transparent, so whatever
// was painted before shows between them. The caller owns the returned pattern and must destroy it.
cairo_pattern_t* HatchPattern(int hatch, COLORREF color) {
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* c = cairo_create(tile);
    cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
    SetSourceColor(c, color);
    // Horizontal lines take row 7 and vertical lines column 7 of the tile. HS_FDIAGONAL runs from
    // top left down to bottom right and HS_BDIAGONAL the other way, and the two cross styles set
    // both flags of their kind.
    for (int i = 0; i < 8; ++i) {
        bool h = hatch == HS_HORIZONTAL || hatch == HS_CROSS;
        bool v = hatch == HS_VERTICAL || hatch == HS_CROSS;
        bool f = hatch == HS_FDIAGONAL || hatch == HS_DIAGCROSS;
        bool b = hatch == HS_BDIAGONAL || hatch == HS_DIAGCROSS;
        if (h) cairo_rectangle(c, i, 7, 1, 1);
        if (v) cairo_rectangle(c, 7, i, 1, 1);
        if (f) cairo_rectangle(c, i, i, 1, 1);
        if (b) cairo_rectangle(c, 7 - i, i, 1, 1);
    }
    cairo_fill(c);
    cairo_destroy(c);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    // The pattern holds its own reference to the surface, so the tile can be let go here.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    // Nearest sampling copies tile pixels as they are, without blending neighbours into soft
    // lines.
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    return pattern;
}

struct Ink {
    COLORREF color = 0;
    // Hatch styles start at 0 with HS_HORIZONTAL, so 0 cannot mean "none" and the code tests for
    // >= 0 or < 0.
    int hatch = -1; // a hatch style, or -1 for a solid colour
};

// Sets every stroke property that the pen decides, including switching dashes off, because a cairo
// context keeps earlier settings until they are replaced.
void SetStroke(cairo_t* c, const DevicePen& pen) {
    cairo_set_line_width(c, pen.width);
    if (pen.cosmetic()) {
        cairo_set_line_cap(c, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_MITER);
        Dashes d = PenDashes(pen.style);
        // Sized for the longest pattern in PenDashes, the six entries of PS_DASHDOTDOT. A longer
        // pattern there needs a larger buffer here.
        double lengths[6];
        for (int i = 0; i < d.count; ++i) lengths[i] = d.lengths[i];
        // A count of 0 turns dashing off in cairo, so solid pens need no branch of their own.
        cairo_set_dash(c, lengths, d.count, 0);
    } else {
        cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
        cairo_set_dash(c, nullptr, 0, 0);
    }
}

// ---- Gathered strokes -------------------------------------------------------------

// More figures than this in one path are stroked in parts, so that no path
// grows without bound.
constexpr int kStrokeBatchLimit = 1024;

// The open path: its context (null when none is open), what it is stroked
// with and the clip it was opened under (a reference of its own). Each
// thread gathers on its own; a context is drawn by one thread at a time.
struct StrokeBatch {
    // A plain pointer that does not keep the context alive: the batch must be flushed before the
    // context goes away. The other fields mean something only while it is set.
    DeviceContext* dc = nullptr;
    DevicePen pen;
    COLORREF color = 0;
    // The context's operation as it was when the batch opened, not the reduced one, so two
    // operations that yield the same colour still get separate batches.
    int rop = R2_COPYPEN;
    // Null means that no clip region was set. Otherwise the reference is taken in OpenBatch and
    // released in GdiFlush.
    cairo_region_t* clip = nullptr;
    OutlinePtr outline;
    int figures = 0;
};
thread_local StrokeBatch g_strokes;

// Comparing pointers first settles the usual case of an unchanged clip cheaply. Two separate
// regions of equal shape also match, while a region never matches null.
bool SameClip(const cairo_region_t* a, const cairo_region_t* b) {
    return a == b || (a && b && cairo_region_equal(a, b));
}

// Both the pen's own colour and the effective colour must agree, along with operation, outline and
// clip. With no batch open the first comparison fails, so stale fields are not consulted.
bool BatchTakes(const DeviceContext& dc, const DevicePen& pen, COLORREF color) {
    const StrokeBatch& b = g_strokes;
    return b.dc == &dc && b.pen.style == pen.style && b.pen.width == pen.width && b.pen.color == pen.color &&
           b.color == color && b.rop == dc.state.rop2 && b.outline == dc.state.clipOutline &&
           SameClip(b.clip, dc.state.clip);
}

// Leaves the cairo state saved on return; the matching restore is in GdiFlush. A batch that is
// still open must therefore be flushed first, or its saved state and clip reference would be lost.
void OpenBatch(DeviceContext& dc, const DevicePen& pen, COLORREF color) {
    cairo_t* c = dc.cr;
    cairo_save(c);
    dc.ApplyClip(c);
    // The current path is not part of what cairo_save stores, so leftovers have to be cleared by
    // hand.
    cairo_new_path(c);
    SetStroke(c, pen);
    SetSourceColor(c, color);
    StrokeBatch& b = g_strokes;
    b.dc = &dc;
    b.pen = pen;
    b.color = color;
    b.rop = dc.state.rop2;
    b.clip = dc.state.clip ? cairo_region_reference(dc.state.clip) : nullptr;
    b.outline = dc.state.clipOutline;
    b.figures = 0;
}

// Counts the pieces of the open path (recording contexts).
void CountPath(DeviceContext& dc) {
    // Path data is a run of elements, each a header followed by its points, so the loop advances
    // by header.length instead of by one. Moves and closes are stepped over without being counted,
    // and arcs show up as the curves cairo turned them into.
    cairo_path_t* path = cairo_copy_path(dc.cr);
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        if (path->data[i].header.type == CAIRO_PATH_LINE_TO) ++dc.counts.lines;
        if (path->data[i].header.type == CAIRO_PATH_CURVE_TO) ++dc.counts.curves;
    }
    cairo_path_destroy(path);
}

// Adds a figure to the context's open path, opening one when the pen, colour,
// clip or raster operation differ from it.
void GatherStroke(DeviceContext& dc, const PathBuilder& path, const DevicePen& pen, COLORREF color) {
    if (!BatchTakes(dc, pen, color)) {
        // Strokes whatever is open, even if it belongs to another context, since a thread has just
        // one batch.
        GdiFlush();
        OpenBatch(dc, pen, color);
    }
    // Drops the current point left by the previous figure. Without this, a figure that starts with
    // an arc would be tied to the last one by a straight line.
    cairo_new_sub_path(dc.cr);
    path(dc.cr);
    // Reported for each figure when it is added, although the stroke itself comes later.
    dc.Drew();
    // The figure that reaches the limit is still part of this stroke, and the next one opens a new
    // batch.
    if (++g_strokes.figures >= kStrokeBatchLimit) GdiFlush();
}

// True when pixels written now in this colour by plain copy end the same
// whether the open path is stroked before or after: its colour, opaque and
// without antialiasing, on the same context.
bool CommutesWithBatch(const DeviceContext& dc, COLORREF color, int rop) {
    // The operation passed in is expected to be reduced already, so a line under R2_BLACK arrives
    // here as a plain copy of black. With no batch open on this context the answer is false.
    return g_strokes.dc == &dc && rop == R2_COPYPEN && g_strokes.color == color;
}

// Fills (pen null) or strokes a path in device pixels with the context's
// clip and raster operation.
void Render(DeviceContext& dc, const PathBuilder& path, const DevicePen* pen, Ink ink,
            cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING) {
    // Takes one of three routes: solid strokes that need no destination pixels join the batch,
    // solid inks that do need them go through a mask, and the rest is painted by cairo at once.
    // The path callback runs twice on the mask route, on different cairo contexts, so it must give
    // the same path each time and do nothing but add to it.
    if (!dc.Drawable()) return;
    int rop = dc.state.rop2;
    if (rop == R2_NOP) return;
    // Stays the plain ink colour if ConstantRop declines, which is what contexts without pixels
    // then draw with.
    COLORREF color = ink.color;
    bool constant = ConstantRop(rop, ink.color, &color);
    // A PDF page has no pixels to combine: operations that only invert are
    // left out there, the others draw in the plain colour.
    if (!constant && !dc.IsImage() && rop == R2_NOT) return;
    bool direct = constant || !dc.IsImage();
    if (pen && direct && ink.hatch < 0) {
        GatherStroke(dc, path, *pen, color);
        return;
    }
    // The open batch lives in the current path of a cairo context, so it must be stroked before a
    // new path is started there. This also keeps the drawing in the order of the calls.
    GdiFlush();
    if (!direct && ink.hatch < 0) {
        // Raster operation on the pixels: rasterise the path into a mask over
        // its extents and combine the masked pixels with the colour.
        RECT b = dc.DeviceBounds();
        // The context is borrowed for measuring only; nothing is painted here. cairo returns
        // extents in user space, so they come out in the same device pixels the path is written
        // in.
        cairo_t* probe = dc.cr;
        cairo_save(probe);
        cairo_new_path(probe);
        cairo_identity_matrix(probe);
        cairo_translate(probe, dc.area.left, dc.area.top);
        // Line width, caps and joins enlarge the stroke extents, so they must be set before
        // measuring.
        if (pen) SetStroke(probe, *pen);
        path(probe);
        double x1, y1, x2, y2;
        if (pen)
            cairo_stroke_extents(probe, &x1, &y1, &x2, &y2);
        else
            cairo_fill_extents(probe, &x1, &y1, &x2, &y2);
        // Restoring the state would leave the measured path in place, so it is cleared explicitly.
        cairo_new_path(probe);
        cairo_restore(probe);
        // One spare pixel on each side allows for rounding, and the device bounds limit the size
        // of the mask. Extents from 10.5 to 19.5 give l = 9 and r = 21.
        int l = std::max(b.left, int(std::floor(x1)) - 1), t = std::max(b.top, int(std::floor(y1)) - 1);
        int r = std::min(b.right, int(std::ceil(x2)) + 1), bt = std::min(b.bottom, int(std::ceil(y2)) + 1);
        if (l >= r || t >= bt) return;
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, r - l, bt - t);
        cairo_t* c = cairo_create(mask);
        // Without antialiasing a mask pixel is either fully covered or empty, so the test against
        // 128 below is a clear yes or no.
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        // Puts device pixel (l, t) at the mask's origin, which is why the loop below subtracts t
        // and l when indexing.
        cairo_translate(c, -l, -t);
        cairo_set_fill_rule(c, rule);
        if (pen) SetStroke(c, *pen);
        path(c);
        if (pen)
            cairo_stroke(c);
        else
            cairo_fill(c);
        cairo_destroy(c);
        // cairo must finish its pending drawing before the bytes of the surface are read directly.
        cairo_surface_flush(mask);
        const unsigned char* m = cairo_image_surface_get_data(mask);
        // Rows may be padded, so the stride and not r - l separates one row from the next.
        int ms = cairo_image_surface_get_stride(mask);
        PixelArea px = dc.Pixels();
        std::uint32_t p = ToPixel(ink.color);
        dc.BeginPixels();
        // Combining through the mask touches a pixel once, even where the figure crosses itself.
        // Under exclusive-or a second touch would undo the first.
        for (int y = t; y < bt; ++y)
            for (int x = l; x < r; ++x)
                if (m[(y - t) * ms + (x - l)] >= 128 &&
                    (!dc.state.clip || cairo_region_contains_point(dc.state.clip, x, y)))
                    PutPixel(PixelAt(px, x, y), p, rop);
        dc.EndPixels(RECT{l, t, r, bt});
        cairo_surface_destroy(mask);
        return;
    }
    cairo_t* c = dc.cr;
    cairo_save(c);
    dc.ApplyClip(c);
    cairo_new_path(c);
    cairo_set_fill_rule(c, rule);
    if (pen) SetStroke(c, *pen);
    path(c);
    if (ink.hatch >= 0) {
        if (dc.state.bkMode == OPAQUE) {
            SetSourceColor(c, dc.state.bkColor);
            // Keeps the path after painting the background, because the hatch is filled through
            // the same path afterwards.
            cairo_fill_preserve(c);
        }
        cairo_pattern_t* pattern = HatchPattern(ink.hatch, ink.color);
        cairo_set_source(c, pattern);
        // The context took its own reference in cairo_set_source, so ours can be dropped before
        // the fill.
        cairo_pattern_destroy(pattern);
    } else {
        SetSourceColor(c, color);
    }
    if (pen) {
        cairo_stroke(c);
        ++dc.counts.strokes;
    } else {
        cairo_fill(c);
        ++dc.counts.fills;
    }
    cairo_restore(c);
    dc.Drew();
}

// Takes the colour for any style and sets a hatch for BS_HATCHED only, so other styles that reach
// this point paint as solid.
Ink BrushInk(const LOGBRUSH& b) {
    Ink ink;
    ink.color = b.color & 0xFFFFFFu;
    if (b.style == BS_HATCHED) ink.hatch = b.hatch;
    return ink;
}

void FillPath(DeviceContext& dc, const PathBuilder& path, cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING) {
    // The operation is not looked at here; Render reads it from the context.
    if (const LOGBRUSH* b = CurrentBrush(dc)) Render(dc, path, nullptr, BrushInk(*b), rule);
}

void StrokePath(DeviceContext& dc, const PathBuilder& path) {
    DevicePen pen = CurrentPen(dc);
    // A null pen draws nothing, so no batch is opened or flushed for it.
    if (pen.null()) return;
    Ink ink;
    ink.color = pen.color;
    Render(dc, path, &pen, ink);
}

// A one-pixel pen's path runs through pixel centres.
double PenOffset(const DevicePen& pen) { return pen.cosmetic() || pen.width % 2 ? 0.5 : 0.0; }

// cairo keeps path coordinates in 24.8 fixed point (about +-8 million);
// paths handed to it are cut to a square well inside that, which changes
// nothing that can be seen.
constexpr double kPathLimit = double(1 << 22);

struct DPoint {
    double x, y;
};

// Clips a closed polygon to the path square (Sutherland-Hodgman, one edge
// of the square at a time).
std::vector<DPoint> ClipPolygon(std::vector<DPoint> poly) {
    // Runs once per side of the square, walking the edges from the previous vertex a to the
    // current one b. An edge that crosses the side adds the crossing point, and a vertex inside is
    // kept. Index 0 pairs with the last vertex, so the closing edge is clipped too. Once the
    // polygon is empty the loop does not run, and the modulo by its size is not reached.
    auto pass = [&](auto inside, auto cross) {
        std::vector<DPoint> out;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const DPoint& a = poly[(i + poly.size() - 1) % poly.size()];
            const DPoint& b = poly[i];
            if (inside(b)) {
                if (!inside(a)) out.push_back(cross(a, b));
                out.push_back(b);
            } else if (inside(a)) {
                out.push_back(cross(a, b));
            }
        }
        poly.swap(out);
    };
    // Called only for edges with one end on each side of the line, so the divisor cannot be zero.
    // An edge from (0,0) to (8388608,1000) meets x = 4194304 at y = 500.
    auto atX = [](const DPoint& a, const DPoint& b, double x) {
        return DPoint{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
    };
    auto atY = [](const DPoint& a, const DPoint& b, double y) {
        return DPoint{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    const double L = kPathLimit;
    pass([&](const DPoint& p) { return p.x >= -L; }, [&](auto& a, auto& b) { return atX(a, b, -L); });
    pass([&](const DPoint& p) { return p.x <= L; }, [&](auto& a, auto& b) { return atX(a, b, L); });
    pass([&](const DPoint& p) { return p.y >= -L; }, [&](auto& a, auto& b) { return atY(a, b, -L); });
    pass([&](const DPoint& p) { return p.y <= L; }, [&](auto& a, auto& b) { return atY(a, b, L); });
    return poly;
}

// Converts to double before taking the absolute value, because the magnitude of the smallest int
// does not fit in an int.
bool InPathRange(const POINT& p) {
    return std::fabs(double(p.x)) <= kPathLimit && std::fabs(double(p.y)) <= kPathLimit;
}

// Adds a closed polygon, offset by o, to the path.
void AddPolygon(cairo_t* c, const POINT* points, std::size_t count, double o) {
    // Polygons that lie within the limit, the common case, go to cairo without a copy. The count
    // must be at least 1, since points[0] is read without a test, and the callers require 2.
    bool inRange = true;
    for (std::size_t i = 0; i < count && inRange; ++i) inRange = InPathRange(points[i]);
    if (inRange) {
        cairo_move_to(c, points[0].x + o, points[0].y + o);
        for (std::size_t i = 1; i < count; ++i) cairo_line_to(c, points[i].x + o, points[i].y + o);
        cairo_close_path(c);
        return;
    }
    std::vector<DPoint> poly;
    for (std::size_t i = 0; i < count; ++i) poly.push_back({double(points[i].x), double(points[i].y)});
    poly = ClipPolygon(std::move(poly));
    // A polygon wholly outside the square is clipped to nothing and adds no path.
    if (poly.size() < 2) return;
    cairo_move_to(c, poly[0].x + o, poly[0].y + o);
    for (std::size_t i = 1; i < poly.size(); ++i) cairo_line_to(c, poly[i].x + o, poly[i].y + o);
    cairo_close_path(c);
}

// Adds an open polyline; segments reaching beyond the path square are cut
// to it (Liang-Barsky), starting a new sub-path where a cut begins.
void AddPolyline(cairo_t* c, const POINT* points, std::size_t count, double o) {
    // Tells whether the path currently ends exactly at points[i - 1]. If so, the next segment
    // continues with a plain line and gets a proper join.
    bool open = false;
    for (std::size_t i = 1; i < count; ++i) {
        double x0 = points[i - 1].x, y0 = points[i - 1].y, x1 = points[i].x, y1 = points[i].y;
        double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
        bool visible = true;
        auto edge = [&](double p, double q) {
            if (p == 0) return q >= 0;
            double r = q / p;
            if (p < 0) {
                if (r > t1) return false;
                t0 = std::max(t0, r);
            } else {
                if (r < t0) return false;
                t1 = std::min(t1, r);
            }
            return true;
        };
        const double L = kPathLimit;
        // The tests stop at the first side that rejects the segment. For (0,0) to (8388608,0) the
        // right side lowers t1 to 0.5, so the line ends at x = 4194304.
        visible = edge(-dx, x0 + L) && edge(dx, L - x0) && edge(-dy, y0 + L) && edge(dy, L - y0);
        if (!visible) {
            open = false;
            continue;
        }
        // A new sub-path starts if the previous segment was dropped or cut short, or if this one
        // enters the square partway along.
        if (!open || t0 > 0) cairo_move_to(c, x0 + t0 * dx + o, y0 + t0 * dy + o);
        cairo_line_to(c, x0 + t1 * dx + o, y0 + t1 * dy + o);
        open = t1 >= 1;
    }
}

// Takes device points and picks the route: one-pixel pens on images are plotted segment by
// segment, anything else becomes one stroked polyline with joins at its corners.
void DrawLineSegments(DeviceContext& dc, const POINT* points, std::size_t count) {
    if (count < 2) return;
    DevicePen pen = CurrentPen(dc);
    if (pen.null() || !dc.Drawable()) return;
    if (pen.cosmetic() && dc.IsImage()) {
        // Shared by all segments of this call, so dashes run on around corners. The pixel one
        // segment leaves out is the first of the next, and only the very last pixel of the
        // polyline stays undrawn.
        int phase = 0;
        for (std::size_t i = 1; i < count; ++i) PlotLine(dc, points[i - 1], points[i], pen, &phase);
        return;
    }
    // Odd widths are centred on pixel centres and even ones on pixel edges, so that the stroke
    // covers whole pixels. A width of 3 at x + 0.5 spans x - 1 to x + 2, and a width of 2 at x
    // spans x - 1 to x + 1.
    double o = PenOffset(pen);
    StrokePath(dc, [&](cairo_t* c) { AddPolyline(c, points, count, o); });
}

// The normalised device rectangle of two logical corners, kept inside the
// path square (a figure larger than that is drawn as if cut at it: exact for
// rectangles, a slightly different curve for giant ellipses).
RECT DeviceBox(const DeviceContext& dc, int l, int t, int r, int b) {
    // The corners may come in any order and the mapping may flip an axis, so they are sorted after
    // conversion and not before. Under a one-to-one mapping, (50,40) and (10,20) give 10, 20, 50,
    // 40. The clamp also keeps the width and height well inside an int.
    POINT a = dc.ToDevice(l, t), c = dc.ToDevice(r, b);
    const int L = int(kPathLimit);
    auto clamp = [&](int v) { return std::clamp(v, -L, L); };
    return {clamp(std::min(a.x, c.x)), clamp(std::min(a.y, c.y)), clamp(std::max(a.x, c.x)),
            clamp(std::max(a.y, c.y))};
}

} // namespace

// Strokes the open batch of the calling thread and undoes what OpenBatch set up. With no batch
// open it does nothing, so it may be called freely before other drawing.
void GdiFlush() {
    StrokeBatch& b = g_strokes;
    if (!b.dc) return;
    DeviceContext& dc = *b.dc;
    b.dc = nullptr;
    // Has to come before the stroke, because cairo_stroke clears the path it draws.
    if (dc.recording) CountPath(dc);
    cairo_stroke(dc.cr);
    // Follows the stroke, since the pen, colour and clip belong to the saved state that ends here.
    cairo_restore(dc.cr);
    // Counts cairo strokes and not figures: a full batch of 1024 lines adds one.
    ++dc.counts.strokes;
    if (b.clip) cairo_region_destroy(b.clip);
    b.clip = nullptr;
    // Lets go of the shared outline so that an idle batch does not keep it alive.
    b.outline.reset();
}

// ---- Lines ---------------------------------------------------------------------------------

bool MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("MoveToEx", x, y));
    // Copied out before the update, so the caller gets the old position. It is kept in logical
    // units, and LineTo and PolylineTo convert it with the mapping in force when they draw.
    if (previous) *previous = dc->state.position;
    dc->state.position = {x, y};
    return true;
}

bool GetCurrentPositionEx(HDC hdc, POINT* position) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !position) return false;
    *position = dc->state.position;
    return true;
}

// Draws from the current position to the given point and moves the position there. The move
// happens even if the pen is null or nothing can be drawn.
bool LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("LineTo", x, y));
    POINT from = dc->state.position;
    dc->state.position = {x, y};
    const POINT ends[2] = {dc->ToDevice(from.x, from.y), dc->ToDevice(x, y)};
    DrawLineSegments(*dc, ends, 2);
    return true;
}

// Leaves the current position alone, unlike PolylineTo, and so needs two points of its own.
bool Polyline(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !points || count < 2) return false;
    if (dc->recording) dc->Log(PointList("Polyline", points, count));
    std::vector<POINT> device(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) device[i] = dc->ToDevice(points[i].x, points[i].y);
    DrawLineSegments(*dc, device.data(), device.size());
    return true;
}

bool PolylineTo(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !points || count < 1) return false;
    if (dc->recording) dc->Log(PointList("PolylineTo", points, count));
    std::vector<POINT> device;
    // The current position is the first vertex, which is why a single point is enough here. It
    // must be read before the position is moved to the last point below.
    device.push_back(dc->ToDevice(dc->state.position.x, dc->state.position.y));
    for (int i = 0; i < count; ++i) device.push_back(dc->ToDevice(points[i].x, points[i].y));
    dc->state.position = points[count - 1];
    DrawLineSegments(*dc, device.data(), device.size());
    return true;
}

bool PolyBezier(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = LiveDC(hdc);
    // A chain of curves takes one start point and three more points per curve, so counts of 4, 7
    // and 10 pass while 5 and 6 fail.
    if (!dc || !points || count < 4 || (count - 1) % 3 != 0) return false;
    if (dc->recording) dc->Log(PointList("PolyBezier", points, count));
    std::vector<POINT> d(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        d[i] = dc->ToDevice(points[i].x, points[i].y);
        // Curves are not cut to the path square as polylines are, so one with a point beyond it is
        // refused as a whole.
        if (!InPathRange(d[i])) return false;
    }
    DevicePen pen = CurrentPen(*dc);
    if (pen.null() || !dc->Drawable()) return true;
    const double o = PenOffset(pen);
    StrokePath(*dc, [&](cairo_t* c) {
        cairo_move_to(c, d[0].x + o, d[0].y + o);
        // Each curve begins where the last one ended: with 7 points the loop runs for i = 1 and i
        // = 4, adding points 1 to 3 and then 4 to 6.
        for (std::size_t i = 1; i + 2 < d.size(); i += 3)
            cairo_curve_to(c, d[i].x + o, d[i].y + o, d[i + 1].x + o, d[i + 1].y + o, d[i + 2].x + o, d[i + 2].y + o);
    });
    return true;
}

// ---- Shapes ---------------------------------------------------------------------------------

namespace {

// A mode other than WINDING is treated as even-odd.
cairo_fill_rule_t FillRule(const DeviceContext& dc) {
    return dc.state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// Fills the shape with the brush and then strokes it with the pen, so the outline lies on top.
// Both passes call the same callback with the same inset, which keeps the fill and the outline on
// one path. With a null pen just the fill is drawn, inset by half a pixel.
void ClosedShape(DeviceContext& dc, const std::function<void(cairo_t*, double inset)>& shape,
                 cairo_fill_rule_t rule = CAIRO_FILL_RULE_WINDING) {
    DevicePen pen = CurrentPen(dc);
    double o = pen.null() ? 0.5 : PenOffset(pen);
    FillPath(
        dc, [&](cairo_t* c) { shape(c, o); }, rule);
    StrokePath(dc, [&](cairo_t* c) { shape(c, o); });
}

// The elliptic arc of a bounding box, from the radial through start to the
// radial through end, counter-clockwise as seen on the device.
void ArcPath(cairo_t* c, const RECT& box, double inset, POINT start, POINT end, int kind) {
    // Builds the arc on a unit circle that is scaled to the box. The kind decides the closing: 0
    // leaves the arc open, 1 joins its ends with a chord and 2 joins them through the centre.
    double cx = (box.left + box.right) / 2.0, cy = (box.top + box.bottom) / 2.0;
    double rx = (box.right - box.left) / 2.0 - inset, ry = (box.bottom - box.top) / 2.0 - inset;
    // A box too small for the inset draws nothing: one pixel wide with an inset of 0.5 leaves a
    // radius of 0.
    if (rx <= 0 || ry <= 0) return;
    // Dividing by the radii turns the points into angles on the unit circle, so they need not lie
    // on the ellipse; only their direction from the centre counts.
    double a0 = std::atan2((start.y - cy) / ry, (start.x - cx) / rx);
    double a1 = std::atan2((end.y - cy) / ry, (end.x - cx) / rx);
    // The arc runs towards smaller angles, which is counter-clockwise on a device whose y grows
    // downwards. From the top (-pi/2) to the right (0), the end becomes -2 pi and the arc covers
    // three quarters. Equal radials give a full turn instead of nothing.
    if (a1 >= a0) a1 -= 2 * M_PI;
    cairo_save(c);
    cairo_translate(c, cx, cy);
    cairo_scale(c, rx, ry);
    // With the centre as current point, cairo_arc_negative adds the first radius itself, and
    // closing the path adds the second.
    if (kind == 2) cairo_move_to(c, 0, 0);
    cairo_arc_negative(c, 0, 0, 1, a0, a1);
    if (kind != 0) cairo_close_path(c);
    // Restored before stroking, so that the scale shapes the path but does not stretch the pen.
    cairo_restore(c);
}

bool ArcShape(HDC hdc, const char* name, int kind, int l, int t, int r, int b, int xs, int ys, int xe,
              int ye) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call(name, l, t, r, b, xs, ys, xe, ye));
    RECT box = DeviceBox(*dc, l, t, r, b);
    POINT s = dc->ToDevice(xs, ys), e = dc->ToDevice(xe, ye);
    // An open arc has no inside, so it is stroked without touching the brush.
    if (kind == 0) {
        DevicePen pen = CurrentPen(*dc);
        double o = PenOffset(pen);
        StrokePath(*dc, [&](cairo_t* c) { ArcPath(c, box, o, s, e, 0); });
    } else {
        ClosedShape(*dc, [&](cairo_t* c, double o) { ArcPath(c, box, o, s, e, kind); });
    }
    return true;
}

} // namespace

bool Rectangle(HDC hdc, int l, int t, int r, int b) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("Rectangle", l, t, r, b));
    RECT box = DeviceBox(*dc, l, t, r, b);
    ClosedShape(*dc, [&](cairo_t* c, double o) {
        // Right and bottom are exclusive. A box from 10 to 20 with a one-pixel pen gives a path
        // from 10.5 to 19.5, which outlines pixels 10 to 19.
        cairo_rectangle(c, box.left + o, box.top + o, box.right - box.left - 2 * o,
                        box.bottom - box.top - 2 * o);
    });
    return true;
}

bool RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("RoundRect", l, t, r, b, w, h));
    RECT box = DeviceBox(*dc, l, t, r, b);
    // The w and h arguments are full corner diameters, so they are halved, and then capped at half
    // the box. For a box 100 wide at scale 1, w = 30 gives rx = 15 and w = 300 gives 50.
    double rx = std::min(std::abs(w * dc->ScaleX()) / 2, (box.right - box.left) / 2.0);
    double ry = std::min(std::abs(h * dc->ScaleY()) / 2, (box.bottom - box.top) / 2.0);
    ClosedShape(*dc, [&](cairo_t* c, double o) {
        double x0 = box.left + o, y0 = box.top + o, x1 = box.right - o, y1 = box.bottom - o;
        // Square corners get a plain rectangle, since scaling by zero would put the cairo context
        // into an error state.
        if (rx <= 0 || ry <= 0) {
            cairo_rectangle(c, x0, y0, x1 - x0, y1 - y0);
            return;
        }
        // Adds a quarter turn of the ellipse starting at angle a0. The scale is undone right
        // after, so it affects just this piece of the path.
        auto corner = [&](double cx, double cy, double a0) {
            cairo_save(c);
            cairo_translate(c, cx, cy);
            cairo_scale(c, rx, ry);
            cairo_arc(c, 0, 0, 1, a0, a0 + M_PI / 2);
            cairo_restore(c);
        };
        cairo_new_sub_path(c);
        // Goes clockwise on the device from the top right corner. cairo links each arc to the end
        // of the previous one with a straight line, which forms the sides.
        corner(x1 - rx, y0 + ry, -M_PI / 2);
        corner(x1 - rx, y1 - ry, 0);
        corner(x0 + rx, y1 - ry, M_PI / 2);
        corner(x0 + rx, y0 + ry, M_PI);
        cairo_close_path(c);
    });
    return true;
}

bool Ellipse(HDC hdc, int l, int t, int r, int b) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("Ellipse", l, t, r, b));
    RECT box = DeviceBox(*dc, l, t, r, b);
    ClosedShape(*dc, [&](cairo_t* c, double o) {
        double rx = (box.right - box.left) / 2.0 - o, ry = (box.bottom - box.top) / 2.0 - o;
        // Skips boxes that the inset uses up, and with them a scale by zero.
        if (rx <= 0 || ry <= 0) return;
        cairo_save(c);
        cairo_translate(c, (box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0);
        cairo_scale(c, rx, ry);
        cairo_new_sub_path(c);
        cairo_arc(c, 0, 0, 1, 0, 2 * M_PI);
        cairo_close_path(c);
        cairo_restore(c);
    });
    return true;
}

bool Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(hdc, "Arc", 0, l, t, r, b, xs, ys, xe, ye);
}

bool Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(hdc, "Chord", 1, l, t, r, b, xs, ys, xe, ye);
}

bool Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
    return ArcShape(hdc, "Pie", 2, l, t, r, b, xs, ys, xe, ye);
}

// The figure is closed by the path itself, so the last point need not repeat the first.
bool Polygon(HDC hdc, const POINT* points, int count) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !points || count < 2) return false;
    if (dc->recording) dc->Log(PointList("Polygon", points, count));
    std::vector<POINT> d(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) d[i] = dc->ToDevice(points[i].x, points[i].y);
    ClosedShape(
        *dc, [&](cairo_t* c, double o) { AddPolygon(c, d.data(), d.size(), o); }, FillRule(*dc));
    return true;
}

bool PolyPolygon(HDC hdc, const POINT* points, const int* counts, int polygons) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !points || !counts || polygons < 1) return false;
    std::vector<std::vector<POINT>> rings;
    const POINT* p = points;
    for (int k = 0; k < polygons; ++k) {
        // One ring with fewer than two points rejects the whole call before anything is logged or
        // drawn.
        if (counts[k] < 2) return false;
        std::vector<POINT> ring;
        for (int i = 0; i < counts[k]; ++i) ring.push_back(dc->ToDevice(p[i].x, p[i].y));
        rings.push_back(std::move(ring));
        p += counts[k];
    }
    if (dc->recording) dc->Log(Call("PolyPolygon", polygons));
    ClosedShape(
        *dc,
        [&](cairo_t* c, double o) {
            // The rings share one path so that the fill rule works across them: under even-odd, a
            // ring inside another cuts a hole.
            for (const auto& ring : rings) AddPolygon(c, ring.data(), ring.size(), o);
        },
        FillRule(*dc));
    return true;
}

// ---- Pixels -------------------------------------------------------------------------------------

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    // Writes the colour directly and does not consult the context's raster operation.
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return CLR_INVALID;
    if (dc->recording) dc->Log(Call("SetPixel", x, y, color));
    POINT p = dc->ToDevice(x, y);
    if (!dc->Drawable() || !dc->PixelVisible(p.x, p.y)) return CLR_INVALID;
    if (!dc->IsImage()) {
        // The pixel is painted through the same cairo context whose current path may hold gathered
        // strokes, so these must be drawn first.
        GdiFlush();
        Ink ink;
        ink.color = color & 0xFFFFFFu;
        cairo_t* c = dc->cr;
        cairo_save(c);
        SetSourceColor(c, ink.color);
        cairo_rectangle(c, p.x, p.y, 1, 1);
        cairo_fill(c);
        cairo_restore(c);
        return color;
    }
    PixelArea px = dc->Pixels();
    dc->BeginPixels();
    *PixelAt(px, p.x, p.y) = (*PixelAt(px, p.x, p.y) & ~kRgbMask) | ToPixel(color) | 0xFF000000u;
    dc->EndPixels(RECT{p.x, p.y, p.x + 1, p.y + 1});
    return color & 0xFFFFFFu;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !dc->IsImage()) return CLR_INVALID;
    POINT p = dc->ToDevice(x, y);
    if (!dc->PixelVisible(p.x, p.y)) return CLR_INVALID;
    // Called before reading, since gathered strokes may still have to reach the pixels. There is
    // no matching EndPixels because nothing is changed.
    dc->BeginPixels();
    return FromPixel(*PixelAt(dc->Pixels(), p.x, p.y));
}

// Spreads from the start point over horizontal runs, using an explicit stack so that large areas
// do not deepen the call stack. It fails if there is no usable brush, if the start is not visible
// or if the start pixel does not belong to the area.
bool ExtFloodFill(HDC hdc, int x, int y, COLORREF color, unsigned type) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("ExtFloodFill", x, y, color, type));
    const LOGBRUSH* brush = CurrentBrush(*dc);
    POINT start = dc->ToDevice(x, y);
    if (!dc->IsImage() || !brush || !dc->PixelVisible(start.x, start.y)) return false;
    PixelArea px = dc->Pixels();
    dc->BeginPixels();
    std::uint32_t key = ToPixel(color);
    // With FLOODFILLSURFACE the area consists of pixels that have the given colour; with another
    // type it is whatever lies up to pixels of that colour. The top byte is ignored.
    auto inside = [&](int px_, int py) {
        std::uint32_t v = *PixelAt(px, px_, py) & kRgbMask;
        return type == FLOODFILLSURFACE ? v == key : v != key;
    };
    if (!inside(start.x, start.y)) return false;
    // Marks filled pixels first, then paints them, so the fill colour may
    // equal the border or surface colour without looping.
    RECT b = px.bounds;
    int w = b.right - b.left, h = b.bottom - b.top;
    // One mark per pixel of the bounds, row by row; the size is computed in size_t so that the
    // product does not overflow an int.
    std::vector<unsigned char> done(std::size_t(w) * h, 0);
    std::vector<POINT> stack{start};
    while (!stack.empty()) {
        POINT p = stack.back();
        stack.pop_back();
        auto seen = [&](int qx, int qy) -> unsigned char& {
            return done[std::size_t(qy - b.top) * w + (qx - b.left)];
        };
        // Pixels are pushed without a colour test and may be pushed more than once, so both
        // conditions are settled here when they are taken off the stack.
        if (seen(p.x, p.y) || !inside(p.x, p.y)) continue;
        int l = p.x, r = p.x;
        // Widens the run to the left, and the next loop to the right, until a marked, foreign or
        // invisible pixel stops it.
        while (l - 1 >= b.left && !seen(l - 1, p.y) && inside(l - 1, p.y) && dc->PixelVisible(l - 1, p.y))
            --l;
        while (r + 1 < b.right && !seen(r + 1, p.y) && inside(r + 1, p.y) && dc->PixelVisible(r + 1, p.y))
            ++r;
        // Marks the run and queues the pixels straight above and below. Diagonal neighbours are
        // not queued, so areas that touch at a corner stay separate.
        for (int i = l; i <= r; ++i) {
            seen(i, p.y) = 1;
            if (p.y > b.top && !seen(i, p.y - 1) && dc->PixelVisible(i, p.y - 1))
                stack.push_back({i, p.y - 1});
            if (p.y + 1 < b.bottom && !seen(i, p.y + 1) && dc->PixelVisible(i, p.y + 1))
                stack.push_back({i, p.y + 1});
        }
    }
    std::uint32_t fill = ToPixel(brush->color);
    // Painted as plain copy whatever operation the context has selected.
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (done[std::size_t(j) * w + i]) PutPixel(PixelAt(px, b.left + i, b.top + j), fill, R2_COPYPEN);
    // Reports the whole bounds as changed and not just the filled part.
    dc->EndPixels(b);
    return true;
}

bool FloodFill(HDC hdc, int x, int y, COLORREF border) {
    return ExtFloodFill(hdc, x, y, border, FLOODFILLBORDER);
}

// ---- Rectangles and regions ---------------------------------------------------------------------

namespace {

// Fills device rectangles with a brush, ignoring the raster operation.
void FillDeviceRects(DeviceContext& dc, const std::vector<RECT>& rects, const LOGBRUSH& brush) {
    // Render takes the operation from the context, so it is swapped for the call and put back
    // afterwards. The rectangles form one path and are filled together.
    int rop = dc.state.rop2;
    dc.state.rop2 = R2_COPYPEN;
    Render(
        dc,
        [&](cairo_t* c) {
            for (const RECT& r : rects) cairo_rectangle(c, r.left, r.top, r.right - r.left, r.bottom - r.top);
        },
        nullptr, BrushInk(brush));
    dc.state.rop2 = rop;
}

void InvertDeviceRects(DeviceContext& dc, const std::vector<RECT>& rects) {
    int rop = dc.state.rop2;
    dc.state.rop2 = R2_NOT;
    // The ink keeps its default colour because R2_NOT does not depend on it. With the rectangles
    // in one path, a pixel covered by two of them is inverted once, not twice.
    Ink ink;
    Render(
        dc,
        [&](cairo_t* c) {
            for (const RECT& r : rects) cairo_rectangle(c, r.left, r.top, r.right - r.left, r.bottom - r.top);
        },
        nullptr, ink);
    dc.state.rop2 = rop;
}

std::vector<RECT> RegionRects(const cairo_region_t* region) {
    std::vector<RECT> rects;
    int n = cairo_region_num_rectangles(region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        // cairo gives a corner and a size, while RECT holds exclusive right and bottom edges.
        rects.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
    }
    return rects;
}

} // namespace

// Returns 0 for a dead context or brush handle. A BS_NULL brush counts as success and paints
// nothing.
int FillRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    DeviceContext* dc = LiveDC(hdc);
    auto* b = LiveObject<BrushObject>(brush, OBJ_BRUSH);
    if (!dc || !b) return 0;
    if (dc->recording) dc->Log(Call("FillRect", rect.left, rect.top, rect.right, rect.bottom));
    if (b->brush.style == BS_NULL) return 1;
    RECT d = DeviceBox(*dc, rect.left, rect.top, rect.right, rect.bottom);
    FillDeviceRects(*dc, {d}, b->brush);
    return 1;
}

int FrameRect(HDC hdc, const RECT& rect, HBRUSH brush) {
    DeviceContext* dc = LiveDC(hdc);
    auto* b = LiveObject<BrushObject>(brush, OBJ_BRUSH);
    if (!dc || !b) return 0;
    if (dc->recording) dc->Log(Call("FrameRect", rect.left, rect.top, rect.right, rect.bottom));
    RECT d = DeviceBox(*dc, rect.left, rect.top, rect.right, rect.bottom);
    if (d.right <= d.left || d.bottom <= d.top || b->brush.style == BS_NULL) return 1;
    // Four strips one device pixel thick, whatever the mapping. The side strips leave out the
    // first and last rows, which the top and bottom strips cover: for 10 to 20 they run from row
    // 11 to row 18.
    FillDeviceRects(*dc,
                    {{d.left, d.top, d.right, d.top + 1},
                     {d.left, d.bottom - 1, d.right, d.bottom},
                     {d.left, d.top + 1, d.left + 1, d.bottom - 1},
                     {d.right - 1, d.top + 1, d.right, d.bottom - 1}},
                    b->brush);
    return 1;
}

bool InvertRect(HDC hdc, const RECT& rect) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("InvertRect", rect.left, rect.top, rect.right, rect.bottom));
    InvertDeviceRects(*dc, {DeviceBox(*dc, rect.left, rect.top, rect.right, rect.bottom)});
    return true;
}

bool DrawFocusRect(HDC hdc, const RECT& rect) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("DrawFocusRect", rect.left, rect.top, rect.right, rect.bottom));
    RECT d = DeviceBox(*dc, rect.left, rect.top, rect.right, rect.bottom);
    // Every other pixel of the frame, inverted: drawing it twice removes it.
    std::vector<RECT> dots;
    // The dots are counted from the rectangle's own corner, so the same rectangle hits the same
    // pixels each time.
    for (int x = d.left; x < d.right; x += 2) {
        dots.push_back({x, d.top, x + 1, d.top + 1});
        // Leaves out the bottom row when the frame is one pixel high and that row is the top one
        // already listed.
        if (d.bottom - 1 > d.top) dots.push_back({x, d.bottom - 1, x + 1, d.bottom});
    }
    // Starts two below the top, since the corner has its dot from the first loop, and stops before
    // the bottom row. For rows 10 to 15 that leaves a single dot at row 12 on each side.
    for (int y = d.top + 2; y < d.bottom - 1; y += 2) {
        dots.push_back({d.left, y, d.left + 1, y + 1});
        if (d.right - 1 > d.left) dots.push_back({d.right - 1, y, d.right, y + 1});
    }
    InvertDeviceRects(*dc, dots);
    return true;
}

// The region's rectangles are taken as device pixels and do not pass through the context's
// mapping.
bool FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    DeviceContext* dc = LiveDC(hdc);
    auto* r = LiveObject<RegionObject>(region, OBJ_REGION);
    auto* b = LiveObject<BrushObject>(brush, OBJ_BRUSH);
    if (!dc || !r || !b) return false;
    if (dc->recording) dc->Log("FillRgn()");
    if (b->brush.style != BS_NULL) FillDeviceRects(*dc, RegionRects(r->region), b->brush);
    return true;
}

bool PaintRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    // FillRgn checks the handles and does the logging, so in a recording this call appears as
    // FillRgn.
    return FillRgn(hdc, region, dc->state.brush);
}

bool FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
    DeviceContext* dc = LiveDC(hdc);
    auto* r = LiveObject<RegionObject>(region, OBJ_REGION);
    auto* b = LiveObject<BrushObject>(brush, OBJ_BRUSH);
    if (!dc || !r || !b || width < 1 || height < 1) return false;
    if (dc->recording) dc->Log(Call("FrameRgn", width, height));
    // The frame is what is left of the region after removing the part that
    // stays inside it when moved by the frame width in each direction.
    cairo_region_t* inner = cairo_region_copy(r->region);
    // For a region of 10 by 10 with width 2 and height 1, the shifted copies leave columns 2 to 7
    // and rows 1 to 8 as the inner part. The frame is then two columns at each side and one row at
    // the top and bottom.
    const int moves[4][2] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
    for (const auto& m : moves) {
        cairo_region_t* moved = cairo_region_copy(r->region);
        cairo_region_translate(moved, m[0], m[1]);
        cairo_region_intersect(inner, moved);
        cairo_region_destroy(moved);
    }
    cairo_region_t* frame = cairo_region_copy(r->region);
    cairo_region_subtract(frame, inner);
    // RegionRects copies the rectangles out, so the temporary regions can be destroyed right
    // after.
    if (b->brush.style != BS_NULL) FillDeviceRects(*dc, RegionRects(frame), b->brush);
    cairo_region_destroy(frame);
    cairo_region_destroy(inner);
    return true;
}

bool InvertRgn(HDC hdc, HRGN region) {
    DeviceContext* dc = LiveDC(hdc);
    auto* r = LiveObject<RegionObject>(region, OBJ_REGION);
    if (!dc || !r) return false;
    if (dc->recording) dc->Log("InvertRgn()");
    // Uses no brush: the pixels themselves are inverted, so a second call on an image restores
    // them.
    InvertDeviceRects(*dc, RegionRects(r->region));
    return true;
}

} // namespace plat
