/*
 * Pairs a bitmap with a memory DC so tests draw through GDI calls and then read the result
 * straight from the bitmap's cairo image. The constructor selects the bitmap and paints it white,
 * and the destructor undoes the selection before freeing both. Reads go through one pixel decoder,
 * so counts and snapshots hold the same colour values that tests pass in.
 */
#pragma once
// A white memory context of a given size for drawing tests, and pixel helpers.
#include <cairo.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gditest {

class Canvas {
public:
    Canvas(int width, int height)
        : bitmap_(plat::CreateCompatibleBitmap(nullptr, width, height)),
          dc_(plat::CreateCompatibleDC(nullptr)) {
        previous_ = plat::SelectObject(dc_, bitmap_);
        Clear(plat::RGB(255, 255, 255));
    }
    ~Canvas() {
        // GDI does not delete a bitmap still selected into a DC, so the earlier one goes back
        // first.
        plat::SelectObject(dc_, previous_);
        plat::DeleteDC(dc_);
        plat::DeleteObject(bitmap_);
    }
    // A copy would free the same handles twice.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    plat::HDC dc() const { return dc_; }
    plat::HBITMAP bitmap() const { return bitmap_; }

    void Clear(plat::COLORREF color) {
        plat::HBRUSH brush = plat::CreateSolidBrush(color);
        plat::SIZE size;
        plat::GetBitmapSize(bitmap_, &size);
        plat::FillRect(dc_, plat::RECT{0, 0, size.cx, size.cy}, brush);
        plat::DeleteObject(brush);
    }

    // The pixel in device coordinates, whatever the mapping.
    plat::COLORREF Pixel(int x, int y) const {
        cairo_surface_t* s = plat::GetBitmapSurface(bitmap_);
        // Cairo requires a flush before its image memory is read directly.
        cairo_surface_flush(s);
        // The stride is in bytes, so the row is found before the cast to 32-bit pixels; x and y
        // must lie inside the bitmap.
        const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
        // Red sits in the high byte here: 0x00C80000 becomes RGB(200, 0, 0).
        return plat::RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }

    // Number of pixels in a device rectangle that are not `background`.
    int CountNot(plat::COLORREF background, int l, int t, int r, int b) const {
        int n = 0;
        // The right and bottom edges are excluded, so an empty rectangle counts 0.
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (Pixel(x, y) != background) ++n;
        return n;
    }

    // A copy of every pixel, to compare pictures.
    std::vector<std::uint32_t> Snapshot() const {
        cairo_surface_t* s = plat::GetBitmapSurface(bitmap_);
        cairo_surface_flush(s);
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        std::vector<std::uint32_t> out;
        // Row by row: pixel (3, 2) of a canvas 160 wide is at index 2 * 160 + 3 = 323.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(Pixel(x, y));
        return out;
    }

private:
    plat::HBITMAP bitmap_;
    plat::HDC dc_;
    plat::HGDIOBJ previous_ = nullptr;
};

inline constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);
inline constexpr plat::COLORREF kBlack = plat::RGB(0, 0, 0);

} // namespace gditest
