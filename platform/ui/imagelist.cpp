// Image lists: pictures of one size, each kept as its own pixels with the
// transparent ones marked, drawn pixel by pixel onto a device context.
#include <cairo.h>

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/common_controls.h"

namespace plat {

struct ImageList {
    int cx = 0, cy = 0;
    // Per picture: cx * cy colours, CLR_INVALID where it is transparent.
    std::vector<std::vector<COLORREF>> images;
};

namespace {
// The registry of existing lists. It is allocated once and not deleted, so handles can still be
// looked up while static objects are destroyed at exit.
std::unordered_set<ImageList*>& Lists() {
    static auto* lists = new std::unordered_set<ImageList*>;
    return *lists;
}
// Looks the handle up by address without dereferencing it, so a null or already destroyed handle
// gives null and the callers fail quietly.
ImageList* Live(HIMAGELIST list) { return list && Lists().count(list) ? list : nullptr; }
} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT, int, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* list = new ImageList;
    list->cx = cx;
    list->cy = cy;
    Lists().insert(list);
    return list;
}

// Cuts the bitmap's top cy rows into pictures from left to right and answers the index of the
// first one added. With cx 16, a bitmap 40 wide gives pictures at x 0 and 16; the last 8 columns
// are dropped.
int ImageList_AddMasked(HIMAGELIST handle, HBITMAP bitmap, COLORREF mask) {
    ImageList* list = Live(handle);
    SIZE size{};
    cairo_surface_t* surface = bitmap ? GetBitmapSurface(bitmap) : nullptr;
    if (!list || !surface || !GetBitmapSize(bitmap, &size) || size.cy < list->cy) return -1;
    // Cairo requires a flush before the pixels are read directly, so that pending drawing has
    // reached memory.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    if (!data) return -1;
    int first = int(list->images.size());
    for (int x0 = 0; x0 + list->cx <= size.cx; x0 += list->cx) {
        std::vector<COLORREF> pixels(size_t(list->cx) * size_t(list->cy));
        for (int y = 0; y < list->cy; ++y)
            for (int x = 0; x < list->cx; ++x) {
                // The stride counts bytes, so the row offset is added before the cast to 32-bit
                // pixels. The top byte is ignored: only the mask colour makes a pixel transparent.
                uint32_t argb = reinterpret_cast<const uint32_t*>(data + y * stride)[x0 + x];
                COLORREF c = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
                pixels[size_t(y) * size_t(list->cx) + size_t(x)] = c == mask ? CLR_INVALID : c;
            }
        list->images.push_back(std::move(pixels));
    }
    // A bitmap narrower than one picture adds nothing and counts as a failure.
    return int(list->images.size()) > first ? first : -1;
}

// The pictures take their height from the bitmap. A bitmap or list made here is released again on
// failure.
HIMAGELIST ImageList_LoadBitmap(HINSTANCE module, ResId id, int cx, int grow, COLORREF mask) {
    HBITMAP bitmap = LoadBitmap(module, id);
    SIZE size{};
    if (!bitmap || !GetBitmapSize(bitmap, &size)) {
        if (bitmap) DeleteObject(bitmap);
        return nullptr;
    }
    HIMAGELIST list = ImageList_Create(cx, size.cy, 0, 0, grow);
    if (list && ImageList_AddMasked(list, bitmap, mask) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    // The list holds its own copy of the pixels, so the bitmap is no longer needed.
    DeleteObject(bitmap);
    return list;
}

bool ImageList_Destroy(HIMAGELIST handle) {
    ImageList* list = Live(handle);
    if (!list) return false;
    // Unregistered before it is freed, so the registry holds no dangling pointer.
    Lists().erase(list);
    delete list;
    return true;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    ImageList* list = Live(handle);
    return list ? int(list->images.size()) : 0;
}

bool ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    ImageList* list = Live(handle);
    if (!list) return false;
    if (cx) *cx = list->cx;
    if (cy) *cy = list->cy;
    return true;
}

bool ImageList_Draw(HIMAGELIST handle, int index, HDC dc, int x, int y, UINT) {
    ImageList* list = Live(handle);
    if (!list || index < 0 || size_t(index) >= list->images.size()) return false;
    const std::vector<COLORREF>& pixels = list->images[size_t(index)];
    for (int j = 0; j < list->cy; ++j)
        for (int i = 0; i < list->cx; ++i) {
            COLORREF c = pixels[size_t(j) * size_t(list->cx) + size_t(i)];
            // Transparent pixels are skipped, which leaves what the device context already shows
            // there.
            if (c != CLR_INVALID) SetPixel(dc, x + i, y + j, c);
        }
    return true;
}

} // namespace plat
