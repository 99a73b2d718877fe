/*
 * Turns a packed bitmap resource into a 32-bit bitmap by checking its header, finding where the
 * rows start and drawing them through a temporary device context.
 */
#include "platform/ui/bitmap.h"

#include "platform/gdi/gdi.h"

#include <cstdlib>
#include <cstring>

namespace plat {

HBITMAP LoadBitmap(HINSTANCE module, ResId id) {
    auto data = LoadResourceData(module, RT_BITMAP, id);
    BITMAPINFOHEADER header;
    if (data.size() < sizeof header) return nullptr;
    std::memcpy(&header, data.data(), sizeof header);
    // Height may be negative for top-down rows. Widening to 64 bits first keeps the lowest 32-bit
    // value from overflowing.
    const int64_t width = header.biWidth, height = std::llabs(int64_t(header.biHeight));
    if (header.biSize < sizeof header || header.biSize > data.size() || width <= 0 || height <= 0 ||
        width > 32767 || height > 32767 || header.biCompression != 0)
        return nullptr;
    // A zero count means a full table for up to 8 bits per pixel. With a 40-byte header and 4
    // bits, 16 colours take 64 bytes and the rows start at 104.
    uint64_t colours =
        header.biClrUsed ? header.biClrUsed : (header.biBitCount <= 8 ? (1u << header.biBitCount) : 0);
    uint64_t bitsOffset = header.biSize + colours * sizeof(RGBQUAD);
    if (colours > 256 || bitsOffset > data.size()) return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(int(width), int(height), 1, 32, nullptr);
    if (!dc || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The size of the rows is checked against the header by the device layer.
    int rows = StretchDIBits(dc, 0, 0, int(width), int(height), 0, 0, int(width), int(height),
                             data.data() + bitsOffset, data.size() - bitsOffset,
                             reinterpret_cast<const BITMAPINFO*>(data.data()), DIB_RGB_COLORS, SRCCOPY);
    // The bitmap must leave the context before the context is deleted and the bitmap is returned
    // or freed.
    SelectObject(dc, old);
    DeleteDC(dc);
    if (rows == 0) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

} // namespace plat
