// Block transfers: pattern, bitmap and device-independent bitmap copies under
// the ternary raster operations, pixel by pixel on image surfaces.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/internal.h"

namespace plat {

namespace {

// Applies a ternary raster operation (truth table in bits 16-23) bitwise.
inline std::uint32_t Rop3Pixel(unsigned table, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    // The cases give the same result as the general loop below and only spare it for common
    // tables; a table not listed falls through to the loop.
    switch (table) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x5A: return p ^ d;
    }
    // Each set bit i of the table adds one product term, with i read as pattern 4, source 2,
    // destination 1. Table 0x88 has bits 3 and 7 set, giving (~p & s & d) | (p & s & d), which is
    // s & d.
    std::uint32_t r = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!(table & (1u << i))) continue;
        r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return r;
}

// Compares the table entries where the source bit is 1 (2, 3, 6, 7) with their partners where it
// is 0 (0, 1, 4, 5); if they agree, the source cannot change the result. 0xF0 gives 0x30 on both
// sides, so no source; 0xCC gives 0x33 against 0.
bool UsesSource(unsigned table) { return ((table >> 2) & 0x33) != (table & 0x33); }

// Pattern colour of the brush at a device pixel (hatches repeat every 8 pixels).
std::uint32_t PatternPixel(const DeviceContext& dc, const LOGBRUSH* brush, int x, int y) {
    if (!brush) return 0xFFFFFF;
    // The pattern is anchored to the device origin, not to the rectangle being filled, so
    // neighbouring fills join without a seam. The mask also wraps negative coordinates: -1 becomes
    // 7.
    int i = x & 7, j = y & 7;
    if (brush->style == BS_PATTERN8X8)
        return ToPixel((brush->pattern[j] >> (7 - i)) & 1 ? brush->color : brush->patternBack);
    if (brush->style != BS_HATCHED) return ToPixel(brush->color);
    bool on = false;
    switch (brush->hatch) {
    case HS_HORIZONTAL: on = j == 7; break;
    case HS_VERTICAL: on = i == 7; break;
    case HS_FDIAGONAL: on = i == j; break;
    case HS_BDIAGONAL: on = i == 7 - j; break;
    case HS_CROSS: on = i == 7 || j == 7; break;
    case HS_DIAGCROSS: on = i == j || i == 7 - j; break;
    }
    // The gaps of a hatch take the context's background colour, and so does a hatch value not
    // listed above.
    return ToPixel(on ? brush->color : dc.state.bkColor);
}

// Copies a rectangle of a source image (null: no source) onto the device
// rectangle `dst`, stretching with the nearest pixel, under `rop`.
bool Blit(DeviceContext& dc, RECT dst, cairo_surface_t* source, double sx, double sy, double sw, double sh,
          std::uint32_t rop) {
    if (!dc.Drawable()) return false;
    GdiFlush();
    unsigned table = (rop >> 16) & 0xFF;
    bool needSource = UsesSource(table);
    if (needSource && !source) return false;
    // Corners in reverse order mean a mirrored copy. The direction must be noted before the swaps,
    // which leave w and h non-negative for the rest of the function.
    bool flipX = dst.right < dst.left, flipY = dst.bottom < dst.top;
    if (flipX) std::swap(dst.left, dst.right);
    if (flipY) std::swap(dst.top, dst.bottom);
    const double w = double(dst.right) - dst.left, h = double(dst.bottom) - dst.top;
    // An empty rectangle counts as success with nothing drawn.
    if (w <= 0 || h <= 0) return true;
    const LOGBRUSH* brush = CurrentBrush(dc);
    if (!dc.IsImage()) {
        // Printers: copies, source-and (a multiply: white leaves the page
        // as it is) and plain fills only.
        cairo_t* c = dc.cr;
        cairo_save(c);
        dc.ApplyClip(c);
        cairo_rectangle(c, dst.left, dst.top, w, h);
        if ((table == 0xCC || table == 0x88) && source) {
            if (table == 0x88) cairo_set_operator(c, CAIRO_OPERATOR_MULTIPLY);
            // Clipping to the rectangle also uses up the path, so the paint below stays within the
            // destination although the source image may be larger.
            cairo_clip(c);
            cairo_translate(c, dst.left, dst.top);
            cairo_scale(c, w / sw * (flipX ? -1 : 1), h / sh * (flipY ? -1 : 1));
            // The negative scale mirrors about the left edge, so the image is moved back by its
            // own width. With sw 10 and w 20, source column 0 lands at 20 and column 10 at 0.
            if (flipX) cairo_translate(c, -sw, 0);
            if (flipY) cairo_translate(c, 0, -sh);
            cairo_set_source_surface(c, source, -sx, -sy);
            // The filter belongs to the pattern that cairo_set_source_surface has just created, so
            // it has to be set after that call.
            cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_NEAREST);
            cairo_paint(c);
        } else {
            // Only the brush's colour is used here, so hatched and patterned brushes print as
            // solid fills.
            COLORREF color = table == 0x00 ? 0 : table == 0xF0 && brush ? brush->color : RGB(255, 255, 255);
            SetSourceColor(c, color);
            cairo_fill(c);
        }
        cairo_restore(c);
        dc.Drew();
        return true;
    }
    // Only the part of the rectangle on the surface is visited.
    PixelArea px = dc.Pixels();
    // The source mapping below still works from the unclipped dst, so cutting off part of the
    // rectangle does not shift or rescale the picture. It also bounds the buffer by the surface
    // size, however large the request.
    const RECT v{std::max(dst.left, px.bounds.left), std::max(dst.top, px.bounds.top),
                 std::min(dst.right, px.bounds.right), std::min(dst.bottom, px.bounds.bottom)};
    if (v.left >= v.right || v.top >= v.bottom) return true;
    const int vw = v.right - v.left, vh = v.bottom - v.top;
    // Source pixels are read into a buffer first, so a context may copy
    // onto itself (scrolling). Each destination pixel takes the source pixel
    // under its centre.
    std::vector<std::uint32_t> src;
    if (needSource) {
        // Cairo requires pending drawing to be flushed before the pixel memory is read directly.
        cairo_surface_flush(source);
        const int srcW = cairo_image_surface_get_width(source), srcH = cairo_image_surface_get_height(source);
        const unsigned char* data = cairo_image_surface_get_data(source);
        const int stride = cairo_image_surface_get_stride(source);
        src.resize(std::size_t(vw) * vh);
        auto at = [&](double si, double sj) {
            return si >= 0 && sj >= 0 && si < srcW && sj < srcH
                       ? reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(sj) * stride)[int(si)]
                       : 0xFFFFFFu; // outside the source reads as white
        };
        // Shrinking in the modes that keep lines, every source pixel that
        // falls on a destination pixel counts: black on white ANDs them,
        // white on black ORs them.
        const int mode = dc.state.stretchMode;
        const bool combine = (mode == BLACKONWHITE || mode == WHITEONBLACK) && (sw > w || sh > h);
        for (int j = 0; j < vh; ++j) {
            double dj = double(v.top + j) - dst.top;
            // Mirrors the row within the destination: with h 4, row 0 reads as row 3.
            double rj = flipY ? h - 1 - dj : dj;
            double sj = std::floor(sy + (rj + 0.5) * sh / h);
            // The range of source rows under this destination row, end excluded. With sh 10, h 4
            // and sy 0, row 1 covers source rows 2 to 4. The max keeps at least one row when this
            // axis is enlarged while the other shrinks.
            double sj0 = std::floor(sy + rj * sh / h),
                   sj1 = std::max(sj0 + 1, std::floor(sy + (rj + 1) * sh / h));
            for (int i = 0; i < vw; ++i) {
                double di = double(v.left + i) - dst.left;
                double ri = flipX ? w - 1 - di : di;
                double si = std::floor(sx + (ri + 0.5) * sw / w);
                std::uint32_t value = at(si, sj);
                if (combine) {
                    double si0 = std::floor(sx + ri * sw / w),
                           si1 = std::max(si0 + 1, std::floor(sx + (ri + 1) * sw / w));
                    // Starts from the neutral value of the operation: all ones for AND, zero for
                    // OR.
                    value = mode == BLACKONWHITE ? 0xFFFFFFFFu : 0;
                    for (double b = sj0; b < sj1; ++b)
                        for (double a = si0; a < si1; ++a)
                            value = mode == BLACKONWHITE ? value & at(a, b) : value | at(a, b);
                }
                src[std::size_t(j) * vw + i] = value;
            }
        }
    }
    dc.BeginPixels();
    for (int j = 0; j < vh; ++j) {
        const int y = v.top + j;
        for (int i = 0; i < vw; ++i) {
            const int x = v.left + i;
            // Without a clip region every visited pixel is drawn; the region is tested in device
            // coordinates.
            if (dc.state.clip && !cairo_region_contains_point(dc.state.clip, x, y)) continue;
            std::uint32_t* d = PixelAt(px, x, y);
            std::uint32_t s = needSource ? src[std::size_t(j) * vw + i] : 0;
            // Operations such as ~d also alter the top byte, so the store masks the result and
            // sets that byte to 0xFF again.
            std::uint32_t r = Rop3Pixel(table, PatternPixel(dc, brush, x, y), s, *d);
            *d = (r & kRgbMask) | 0xFF000000u;
        }
    }
    dc.EndPixels(v);
    return true;
}

// Maps both corners instead of scaling the size, so a negative extent or a reversed axis arrives
// at Blit as swapped corners and is drawn mirrored.
RECT DeviceExtentRect(const DeviceContext& dc, int x, int y, int w, int h) {
    POINT a = dc.ToDevice(x, y);
    // The sum is formed in 64 bits because x + w may not fit in an int.
    POINT b = dc.ToDevice(Saturate(std::int64_t(x) + w), Saturate(std::int64_t(y) + h));
    return {a.x, a.y, b.x, b.y};
}

} // namespace

bool PatBlt(HDC hdc, int x, int y, int w, int h, std::uint32_t rop) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    // Logged before the operation is checked, so a call refused below is recorded too.
    if (dc->recording) dc->Log(Call("PatBlt", x, y, w, h, rop));
    if (UsesSource((rop >> 16) & 0xFF)) return false;
    // With no source image, the source position and the size of 1 by 1 are placeholders that Blit
    // does not read.
    return Blit(*dc, DeviceExtentRect(*dc, x, y, w, h), nullptr, 0, 0, 1, 1, rop);
}

bool StretchBlt(HDC hdc, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh,
                std::uint32_t rop) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    if (dc->recording) dc->Log(Call("StretchBlt", x, y, w, h, sx, sy, sw, sh, rop));
    DeviceContext* s = LiveDC(source);
    cairo_surface_t* image = nullptr;
    double dsx = 0, dsy = 0, dsw = 1, dsh = 1;
    // If the source is not a live image context, image stays null, and Blit then fails only for
    // operations that need a source.
    if (s && s->IsImage()) {
        image = s->surface;
        POINT a = s->ToDevice(sx, sy);
        POINT b = s->ToDevice(Saturate(std::int64_t(sx) + sw), Saturate(std::int64_t(sy) + sh));
        // Shifts device coordinates by the corner of the context's area to get pixel positions on
        // its surface.
        dsx = a.x + s->area.left;
        dsy = a.y + s->area.top;
        dsw = b.x - a.x;
        dsh = b.y - a.y;
        // Blit divides by the source size on its printer path, so an empty source stops here.
        if (dsw == 0 || dsh == 0) return false;
        // Turns a reversed extent into the same pixels with a positive size: start 30 and width
        // -10 become start 20 and width 10.
        if (dsw < 0) dsx += dsw, dsw = -dsw;
        if (dsh < 0) dsy += dsh, dsh = -dsh;
    }
    return Blit(*dc, DeviceExtentRect(*dc, x, y, w, h), image, dsx, dsy, dsw, dsh, rop);
}

bool BitBlt(HDC hdc, int x, int y, int w, int h, HDC source, int sx, int sy, std::uint32_t rop) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc) return false;
    DeviceContext* s = LiveDC(source);
    // Without a live source this becomes a pattern fill, and PatBlt refuses operations that need a
    // source. Logging is left to whichever function is called, so a call is recorded once.
    if (!s) return PatBlt(hdc, x, y, w, h, rop);
    // The source rectangle has the destination's device size.
    RECT d = DeviceExtentRect(*dc, x, y, w, h);
    // Converts the destination's device size back into the source's logical units, so StretchBlt
    // copies pixel for pixel even when the mappings differ. If 10 units cover 20 device pixels
    // here and the source maps one to one, the source width becomes 20.
    POINT a = s->ToDevice(sx, sy);
    POINT b = s->ToLogical(a.x + (d.right - d.left), a.y + (d.bottom - d.top));
    return StretchBlt(hdc, x, y, w, h, source, sx, sy, b.x - sx, b.y - sy, rop);
}

int StretchDIBits(HDC hdc, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  std::size_t bitsBytes, const BITMAPINFO* info, unsigned usage, std::uint32_t rop) {
    DeviceContext* dc = LiveDC(hdc);
    if (!dc || !bits || !info || usage != DIB_RGB_COLORS) return 0;
    if (dc->recording) dc->Log(Call("StretchDIBits", x, y, w, h, sx, sy, sw, sh, rop));
    const BITMAPINFOHEADER& hd = info->bmiHeader;
    int bpp = hd.biBitCount;
    int width = hd.biWidth, height = hd.biHeight < 0 ? -hd.biHeight : hd.biHeight;
    // The size limits also keep the stride and total size computed below within a 64-bit size_t.
    if (hd.biSize < sizeof(BITMAPINFOHEADER) || hd.biCompression != 0 || width < 1 || width > 32768 ||
        height < 1 || height > 32768 || (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
        return 0;
    // Rows are padded to whole 4-byte units: 5 pixels at 24 bits are 120 bits, which take 16
    // bytes.
    std::size_t stride = ((std::size_t(width) * bpp + 31) / 32) * 4;
    if (stride * std::size_t(height) > bitsBytes) return 0;
    // A colour count of 0 means the full palette, 16 entries at 4 bits; a larger count than the
    // depth can address is cut to that.
    unsigned colors = bpp <= 8 ? (hd.biClrUsed ? std::min(hd.biClrUsed, 1u << bpp) : 1u << bpp) : 0;
    // The palette follows the header at its stated size, so longer header versions are skipped
    // correctly.
    auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const unsigned char*>(info) + hd.biSize);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // Cairo reports failure through an error surface rather than null, and it is released like any
    // other.
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return 0;
    }
    unsigned char* out = cairo_image_surface_get_data(image);
    int outStride = cairo_image_surface_get_stride(image);
    auto* in = static_cast<const unsigned char*>(bits);
    for (int row = 0; row < height; ++row) {
        const unsigned char* r = in + stride * std::size_t(row);
        int ty = hd.biHeight < 0 ? row : height - 1 - row; // bottom-up unless the height is negative
        auto* o = reinterpret_cast<std::uint32_t*>(out + std::ptrdiff_t(ty) * outStride);
        for (int i = 0; i < width; ++i) {
            std::uint32_t v = 0;
            if (bpp == 24) {
                // Bytes are stored blue, green, red and are reassembled as 0xRRGGBB.
                v = (r[i * 3 + 2] << 16) | (r[i * 3 + 1] << 8) | r[i * 3];
            } else if (bpp == 32) {
                v = (r[i * 4 + 2] << 16) | (r[i * 4 + 1] << 8) | r[i * 4];
            } else {
                // The leftmost pixel sits in the highest bits: at 4 bits per pixel, byte 0xA3
                // holds index 10, then 3.
                unsigned index = bpp == 8   ? r[i]
                                 : bpp == 4 ? (r[i / 2] >> (i % 2 ? 0 : 4)) & 0xF
                                            : (r[i / 8] >> (7 - i % 8)) & 1;
                // An index beyond the palette is not looked up and stays black.
                if (index < colors)
                    v = (table[index].rgbRed << 16) | (table[index].rgbGreen << 8) | table[index].rgbBlue;
            }
            o[i] = v | 0xFF000000u;
        }
    }
    // Tells cairo that the pixels were written directly, which must happen before the surface is
    // used as a source.
    cairo_surface_mark_dirty(image);
    // Source coordinates of a bottom-up bitmap count from its lower edge.
    double srcY = hd.biHeight < 0 ? sy : height - sy - sh;
    bool ok = Blit(*dc, DeviceExtentRect(*dc, x, y, w, h), image, sx, srcY, sw, sh, rop);
    cairo_surface_destroy(image);
    // The result is a count of source rows, not of rows drawn: it is the same when the destination
    // lies wholly off the surface.
    return ok ? std::min(sh, height) : 0;
}

} // namespace plat
