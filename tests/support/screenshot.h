#pragma once
// Saves a part of an X screen as a PNG in $Z5_SCREENSHOT_DIR, when it names a
// folder, for looking at what a test on a virtual X server saw.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace z5test {

inline void MaybeSaveScreenshot(XImage* image, int w, int h, const char* name) {
    const char* folder = std::getenv("Z5_SCREENSHOT_DIR");
    if (!folder) return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = uint32_t(XGetPixel(image, x, y)) & 0xFFFFFF;
    cairo_surface_mark_dirty(s);
    cairo_surface_write_to_png(s, (std::string(folder) + "/" + name).c_str());
    cairo_surface_destroy(s);
}

} // namespace z5test
