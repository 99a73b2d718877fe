// Bitmap 23450 of this library: the five 20 x 16 pictures of the check list,
// drawn here pixel by pixel on white, which the check list takes as
// transparent.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gui/tree_window.h"
#include "platform/gdi/types.h"
#include "system/module01.h"

namespace {

constexpr int kCell = 20, kHeight = 16, kWidth = 5 * kCell;
constexpr uint32_t kWhite = 0xFFFFFF, kFrame = 0x404040, kInside = 0xFCFCFC, kGrey = 0xC0C0C0,
                   kMark = 0x000000;

struct Canvas {
    uint32_t pixels[kHeight][kWidth];
    void Set(int x, int y, uint32_t c) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) pixels[y][x] = c;
    }
    // A framed box from (x0, y0) to (x1, y1) inclusive.
    void Box(int x0, int y0, int x1, int y1, uint32_t inside) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y, x == x0 || x == x1 || y == y0 || y == y1 ? kFrame : inside);
    }
    // A line two pixels thick.
    void Line(int x0, int y0, int x1, int y1) {
        int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int error = dx + dy;
        for (;;) {
            Set(x0, y0, kMark);
            Set(x0, y0 + 1, kMark);
            if (x0 == x1 && y0 == y1) return;
            int e2 = 2 * error;
            if (e2 >= dy) error += dy, x0 += sx;
            if (e2 <= dx) error += dx, y0 += sy;
        }
    }
    // A check mark in the box whose top left corner is (x, y), 13 pixels wide.
    void Mark(int x, int y) {
        Line(x + 3, y + 5, x + 5, y + 8);
        Line(x + 5, y + 8, x + 10, y + 2);
    }
};

std::vector<uint8_t> CheckListBitmap() {
    auto* canvas = new Canvas;
    for (auto& row : canvas->pixels)
        for (uint32_t& p : row) p = kWhite;
    // 0, 1: one box.
    for (int i = 0; i < 2; ++i) canvas->Box(i * kCell + 3, 1, i * kCell + 15, 13, kInside);
    canvas->Mark(kCell + 3, 1);
    // 2, 3, 4: a box behind and above another.
    for (int i = 2; i < 5; ++i) {
        canvas->Box(i * kCell + 6, 0, i * kCell + 18, 11, kInside);
        canvas->Box(i * kCell + 2, 3, i * kCell + 14, 15, i == 4 ? kGrey : kInside);
    }
    canvas->Mark(3 * kCell + 2, 4);
    canvas->Mark(4 * kCell + 2, 4);

    plat::BITMAPINFOHEADER h;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biBitCount = 24;
    int stride = ((kWidth * 24 + 31) / 32) * 4;
    h.biSizeImage = uint32_t(stride * kHeight);
    std::vector<uint8_t> bytes(sizeof h + h.biSizeImage);
    std::memcpy(bytes.data(), &h, sizeof h);
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* row = bytes.data() + sizeof h + size_t(stride) * size_t(kHeight - 1 - y); // bottom-up
        for (int x = 0; x < kWidth; ++x) {
            uint32_t c = canvas->pixels[y][x];
            row[3 * x] = uint8_t(c & 0xFF);             // blue
            row[3 * x + 1] = uint8_t((c >> 8) & 0xFF);  // green
            row[3 * x + 2] = uint8_t((c >> 16) & 0xFF); // red
        }
    }
    delete canvas;
    return bytes;
}

[[maybe_unused]] const bool g_bitmap = [] {
    plat::AddRawResource(Z5View01Instance(), plat::RT_BITMAP, IDB_CHECK_LIST, CheckListBitmap());
    return true;
}();

} // namespace
