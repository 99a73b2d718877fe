// The output of colour fills: contours to polygons at the chordal tolerance,
// polygons to device regions (nested contours become holes), the region
// filled with a solid brush in the priority pass.
#include <cmath>
#include <limits>
#include <vector>

#include "drawing/model/draw_tool.h"
#include "drawing/symbols/hatch.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/intersect_analytic.h"
#include "geometry/contours/intersect_polyline.h"
#include "geometry/curves/cross_point.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/splines/polyline.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "system/screen_options.h"

using namespace plat;

namespace {

// Bound used on all four sides when there is no clip box; the full width, 2147483644, still fits a
// 32-bit integer.
constexpr long kFarScreen = 1073741822;

HDC g_printerIC = nullptr;

// Rounds halves away from zero (-2.5 gives -3). Clamping comes before the cast because converting
// an out-of-range double to int is undefined.
int RoundToInt(double v) {
    if (std::isnan(v)) return 0;
    const double r = v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
    if (r >= 2147483647.0) return std::numeric_limits<int>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int>::min();
    return int(r);
}

bool IsEmptyRect(const RECT& r) { return !(r.left < r.right && r.top < r.bottom); }

double Dist2(const MbCartPoint& a, const MbCartPoint& b) {
    return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

int TruncToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

// Takes ownership of the context and deletes the one held before; null just releases it.
void SetPrinterIC(HDC ic) {
    if (g_printerIC) DeleteDC(g_printerIC);
    g_printerIC = ic;
}

// Open contours and those that yield no points are left out, so polygon indexes need not match
// contour indexes. Each polygon records its sag, by which MakeRegion decides whether it can be
// reused.
void BuildPolygons(PArray<MdDrawPolygon>& polygons, const PArray<MbContour>& contours, double sag) {
    polygons.DeleteAll();
    for (MbContour* c : contours) {
        if (!c || !c->IsClosed()) continue;
        auto* p = new MdDrawPolygon;
        p->sag = sag;
        c->CalculatePolygon(sag, *p);
        p->length = 0.0;
        if (p->Count())
            polygons.Add(p);
        else
            delete p;
    }
}

// Adds the points where edges cross the screen frame, then clamps every point into the frame, so
// that edges are cut at the border instead of being bent. The array must come from new[]; it is
// replaced by a new one even when too few points remain and the result is false, so the caller
// frees whatever points holds afterwards.
bool MdColouring::ClipRegionToScreen(const RECT& screen, POINT*& points, int& count) {
    if (count < 3 || !points) return false;
    std::vector<MbCartPoint> p;
    p.reserve(size_t(count) * 2);
    for (int i = 0; i < count; ++i) p.emplace_back(double(points[i].x), double(points[i].y));
    const double l = screen.left, t = screen.top, r = screen.right, b = screen.bottom;
    SArray<MbCartPoint> corners;
    corners.Add(MbCartPoint(l, b));
    corners.Add(MbCartPoint(l, t));
    corners.Add(MbCartPoint(r, t));
    corners.Add(MbCartPoint(r, b));
    MbPolyline frame(corners, true);
    MbLine diag1(MbCartPoint(l, b), MbCartPoint(r, t));
    MbLine diag2(MbCartPoint(l, t), MbCartPoint(r, b));
    std::vector<MbCartPoint> out;
    out.reserve(p.size() * 3);
    out.push_back(p[0]);
    for (size_t i = 1; i < p.size(); ++i) {
        const MbCartPoint& a = p[i - 1];
        const MbCartPoint& z = p[i];
        if (Dist2(a, z) > 0) {
            MbLineSeg edge(a, z);
            SArray<MbCrossPoint> cross;
            IntersectPolylineLineSeg(&frame, &edge, cross);
            std::vector<MbCartPoint> found;
            for (const MbCrossPoint& c : cross) found.push_back(c.p);
            // An edge that misses the frame may still pass round a corner, and the crossing with a
            // diagonal's line supplies that corner. On a 0 to 100 screen the edge (-50,20) to
            // (20,-50) meets a diagonal at (-15,-15), which clamps to (0,0); without it the
            // clamped edge (0,20) to (20,0) would cut the corner off.
            if (found.empty()) {
                MbCrossPoint c;
                if (IntersectLineLineSeg(&diag1, &edge, c) > 0) found.push_back(c.p);
                if (IntersectLineLineSeg(&diag2, &edge, c) > 0) found.push_back(c.p);
            }
            if (found.size() == 2) {
                // The crossing nearer the edge's start goes first, to keep the outline in its
                // running order.
                if (Dist2(found[0], a) < Dist2(found[1], a)) {
                    out.push_back(found[0]);
                    out.push_back(found[1]);
                } else {
                    out.push_back(found[1]);
                    out.push_back(found[0]);
                }
            } else if (!found.empty()) {
                out.push_back(found[0]);
            }
        }
        out.push_back(z);
    }
    for (MbCartPoint& q : out) {
        if (q.x >= r)
            q.x = r;
        else if (q.x <= l)
            q.x = l;
        if (q.y >= b)
            q.y = b;
        else if (q.y <= t)
            q.y = t;
    }
    // Clamping leaves runs of points along the border; the middle one of three sharing an x or y
    // is dropped, as (0,9) in (0,5), (0,9), (0,20). The index stays put after a removal so that
    // the next point is tested against the same start.
    for (size_t i = 2; i < out.size();) {
        const MbCartPoint &p0 = out[i - 2], &p1 = out[i - 1], &p2 = out[i];
        const bool sameY = std::fabs(p1.y - p0.y) < Math::FloatEps && std::fabs(p2.y - p0.y) < Math::FloatEps;
        const bool sameX = std::fabs(p1.x - p0.x) < Math::FloatEps && std::fabs(p2.x - p0.x) < Math::FloatEps;
        if (sameX || sameY)
            out.erase(out.begin() + long(i - 1));
        else
            ++i;
    }
    auto* fresh = new POINT[out.size()];
    for (size_t i = 0; i < out.size(); ++i) fresh[i] = POINT{TruncToInt(out[i].x), TruncToInt(out[i].y)};
    delete[] points;
    points = fresh;
    count = int(out.size());
    return count >= 3;
}

// On entry rect is the area to limit the polygons to, empty meaning no limit; on success it is the
// region's box and the caller owns the region. On failure the region is null.
bool MdColouring::MakeRegion(HRGN& region, RECT& rect) {
    region = CreateRectRgn(0, 0, 0, 0);
    GrDraw* tool = GrDraw::Tool;
    if (!tool) {
        DeleteObject(region);
        region = nullptr;
        return false;
    }
    double scale = tool->GetAnnSumScale();
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;
    // The tolerance shrinks as the drawing is enlarged: a DRAW_SAG of 0.5 at scale 2 gives 0.25.
    // Testing the first polygon is enough, since BuildPolygons gives all of them the same sag.
    const double sag = SyVars::DRAW_SAG / scale;
    if (!polygons.Count() || std::fabs(polygons[0]->sag - sag) > 0.001)
        BuildPolygons(polygons, contours, sag);
    // A copy is needed because rect is overwritten by GetRgnBox for each polygon below.
    RECT screen = rect;
    if (IsEmptyRect(screen)) screen = RECT{-kFarScreen, -kFarScreen, kFarScreen, kFarScreen};
    for (MdDrawPolygon* poly : polygons) {
        int count = int(poly->Count());
        if (count <= 0) continue;
        auto* pts = new POINT[size_t(count)];
        bool outside = false;
        for (int i = 0; i < count; ++i) {
            const MbCartPoint q = poly->GetPoint(uint32_t(i));
            double lx = 0, ly = 0;
            tool->AnnXYtoLP(q.x, q.y, lx, ly);
            pts[i] = POINT{RoundToInt(lx), RoundToInt(ly)};
            if (pts[i].x < screen.left || pts[i].x >= screen.right || pts[i].y < screen.top ||
                pts[i].y >= screen.bottom)
                outside = true;
        }
        if (outside && !ClipRegionToScreen(screen, pts, count)) {
            delete[] pts;
            continue;
        }
        HRGN part = CreatePolygonRgn(pts, count, ALTERNATE);
        delete[] pts;
        if (!part) continue;
        // XOR makes the result independent of contour order: a contour inside another cuts a hole,
        // and a third inside that hole is filled again.
        if (GetRgnBox(part, &rect) != NULLREGION) CombineRgn(region, region, part, RGN_XOR);
        DeleteObject(part);
    }
    if (GetRgnBox(region, &rect) == NULLREGION) {
        DeleteObject(region);
        region = nullptr;
        return false;
    }
    return true;
}

// The work window key is resolved first, before any colour mode applies: the window's colour in
// mode 1 outside print preview, white otherwise.
unsigned long MdColouring::OutputColor(unsigned long c) {
    if (c == kWorkWindowColor)
        return SyVars::mode == 1 && !SyVars::printPreview ? GetWorkWindowColor() : 0xFFFFFFul;
    if (SyVars::colorType == 1 || SyVars::colorType == 2) {
        const uint32_t strict = CacheStrictColor();
        return ::IsStrictColor(strict) ? strict : c;
    }
    if (SyVars::colorType == 0) {
        // The lowest byte is red, as in a COLORREF. Pure red gives 0.30 x 255 = 76.5, truncated to
        // 76, and the multiplication copies it into all three components as 0x4C4C4C.
        const double g =
            0.30 * double(c & 0xFF) + 0.59 * double((c >> 8) & 0xFF) + 0.11 * double((c >> 16) & 0xFF);
        const unsigned long grey = uint8_t(unsigned(g));
        return grey * 0x010101ul;
    }
    return c;
}

void MdColouring::OutWithPriority() {
    GrDraw* tool = GrDraw::Tool;
    GDC* gdc = tool ? tool->GetDC() : nullptr;
    if (!gdc) return;
    HDC dc = gdc->GetHDC();
    if (!(GetDeviceCaps(dc, RASTERCAPS) & (RC_BITBLT | RC_BITMAP64))) return;
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only when a clip region is set. Otherwise rect stays empty, which
    // MakeRegion takes as no limit.
    const bool hasClip = GetClipRgn(dc, clip) == 1;
    RECT rect{0, 0, 0, 0};
    if (hasClip) GetRgnBox(clip, &rect);
    HRGN region = nullptr;
    if (!MakeRegion(region, rect)) {
        DeleteObject(clip);
        return;
    }
    // MakeRegion limits the polygons to the clip's bounding box only, so a clip of another shape
    // has to be intersected here.
    if (hasClip) {
        CombineRgn(region, region, clip, RGN_AND);
        GetRgnBox(region, &rect);
    }
    const unsigned long c = OutputColor(color);
    // The region becomes the clip, so the rectangular PatBlt below colours just its shape. GDI
    // selects a copy, which leaves the region to be deleted here.
    SelectClipRgn(dc, region);
    HBRUSH brush = CreateSolidBrush(COLORREF(c & 0xFFFFFF));
    HGDIOBJ old = SelectObject(dc, brush);
    PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    // The caller's clip is put back, or clipping removed when there was none; the brush is
    // deselected before it is deleted.
    SelectClipRgn(dc, hasClip ? clip : nullptr);
    SelectObject(dc, old);
    DeleteObject(brush);
    DeleteObject(region);
    DeleteObject(clip);
}

// Inside the region, pixels of keyColor become fillColor and others stay as they were. It works on
// copies in memory: a holds the device's picture, b the solid fill and m a one-bit mask, and only
// the last blit writes to the device.
void MdColouring::OutRegionAsBitmap(HDC dc, HRGN region, RECT& rect, unsigned long fillColor,
                                    unsigned long keyColor) {
    const int w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!dc || w <= 0 || h <= 0) return;
    HRGN kept = CreateRectRgn(0, 0, 0, 0);
    const bool hadClip = GetClipRgn(dc, kept) == 1;
    SelectClipRgn(dc, region);
    HDC a = CreateCompatibleDC(dc);
    HBITMAP bmA = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldA = SelectObject(a, bmA);
    BitBlt(a, 0, 0, w, h, dc, rect.left, rect.top, SRCCOPY);
    HDC b = CreateCompatibleDC(dc);
    HBITMAP bmB = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ oldB = SelectObject(b, bmB);
    HBRUSH brush = CreateSolidBrush(COLORREF(fillColor & 0xFFFFFF));
    HGDIOBJ oldBrush = SelectObject(b, brush);
    PatBlt(b, 0, 0, w, h, PATCOPY);
    HDC m = CreateCompatibleDC(dc);
    HBITMAP bmM = CreateBitmap(w, h, 1, 1, nullptr);
    HGDIOBJ oldM = SelectObject(m, bmM);
    // The background colour must be set before both blits. Going to one bit, pixels equal to it
    // become 1; coming back, 1 becomes keyColor, so the XOR turns key pixels black and leaves
    // others unchanged.
    SetBkColor(a, COLORREF(keyColor & 0xFFFFFF));
    BitBlt(m, 0, 0, w, h, a, 0, 0, SRCCOPY);
    BitBlt(a, 0, 0, w, h, m, 0, 0, SRCINVERT);
    // The fill survives only where the mask is 1, and the OR puts it into the blackened pixels.
    // With a white key and red fill, a white pixel goes to 0 in a, then to red; a black one stays
    // black.
    BitBlt(b, 0, 0, w, h, m, 0, 0, SRCAND);
    BitBlt(a, 0, 0, w, h, b, 0, 0, SRCPAINT);
    BitBlt(dc, rect.left, rect.top, w, h, a, 0, 0, SRCCOPY);
    SelectClipRgn(dc, hadClip ? kept : nullptr);
    // The old objects are selected back first, because GDI does not delete a bitmap still selected
    // into a context.
    SelectObject(b, oldBrush);
    DeleteObject(brush);
    SelectObject(a, oldA);
    SelectObject(b, oldB);
    SelectObject(m, oldM);
    DeleteObject(bmA);
    DeleteObject(bmB);
    DeleteObject(bmM);
    DeleteDC(a);
    DeleteDC(b);
    DeleteDC(m);
    DeleteObject(kept);
}
