// The floor the viewer's printing and painting are measured against: the
// primitives of the benchmark drawing of n objects drawn straight to a cairo
// surface, one path and one stroke per 1,024 primitives, nothing else.
//
//   viewer_cairo_floor pdf N FILE.pdf   the A1 sheet at 600 dots an inch,
//                                       pens 8 dots wide (as the print)
//   viewer_cairo_floor image N          a 1920 x 1080 memory surface, pens
//                                       one pixel wide, no antialiasing
//
// timed.sh runs it beside the viewer under /usr/bin/time.
#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/viewer/floor_pens.h"
#include "tools/z5sample/benchmark_drawing.h"

namespace {

constexpr long kPerStroke = 1024;

// Draws the n primitives on c, sheet millimetres mapped by scale s with y up.
void Draw(cairo_t* c, long n, double s, double width) {
    const double height = z5sample::kBenchmarkSheetHeight;
    cairo_set_source_rgb(c, 0, 0, 0);
    cairo_set_line_width(c, width);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    for (long i = 0; i < n; ++i) {
        z5sample::Primitive p = z5sample::BenchmarkPrimitive(i);
        const double x = p.x * s, y = (height - p.y) * s;
        switch (p.kind) {
        case z5sample::Primitive::Segment:
            cairo_move_to(c, x, y);
            cairo_line_to(c, p.x2 * s, (height - p.y2) * s);
            break;
        case z5sample::Primitive::Arc: {
            // Counter-clockwise on the sheet is clockwise on the device.
            const double a0 = -p.startDegrees * M_PI / 180, a1 = -p.endDegrees * M_PI / 180;
            cairo_new_sub_path(c);
            cairo_arc_negative(c, x, y, p.radius * s, a0, a1);
            break;
        }
        case z5sample::Primitive::Circle:
            cairo_new_sub_path(c);
            cairo_arc(c, x, y, p.radius * s, 0, 2 * M_PI);
            cairo_close_path(c);
            break;
        }
        if ((i + 1) % kPerStroke == 0) cairo_stroke(c);
    }
    cairo_stroke(c);
}

int Usage() {
    std::fprintf(stderr, "usage: viewer_cairo_floor pdf N FILE.pdf | image N\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    char* end = nullptr;
    const long n = std::strtol(argv[2], &end, 10);
    if (!end || *end || n < 0) return Usage();
    if (std::strcmp(argv[1], "pdf") == 0 && argc == 4) {
        const double dots = 600 / 25.4;
        cairo_surface_t* pdf = cairo_pdf_surface_create(argv[3], z5sample::kBenchmarkSheetWidth * 72 / 25.4,
                                                        z5sample::kBenchmarkSheetHeight * 72 / 25.4);
        cairo_t* c = cairo_create(pdf);
        // Device dots as the unit, as a printer context has them.
        cairo_scale(c, 72.0 / 600, 72.0 / 600);
        Draw(c, n, dots, z5bench::kPrintPenWidth);
        cairo_show_page(c);
        cairo_destroy(c);
        cairo_surface_finish(pdf);
        const bool ok = cairo_surface_status(pdf) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(pdf);
        return ok ? 0 : 1;
    }
    if (std::strcmp(argv[1], "image") == 0 && argc == 3) {
        const int w = 1920, h = 1080;
        const double s = std::min(w / z5sample::kBenchmarkSheetWidth, h / z5sample::kBenchmarkSheetHeight);
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* c = cairo_create(image);
        cairo_set_source_rgb(c, 1, 1, 1);
        cairo_paint(c);
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        Draw(c, n, s, z5bench::kScreenPenWidth);
        cairo_surface_flush(image);
        cairo_destroy(c);
        cairo_surface_destroy(image);
        return 0;
    }
    return Usage();
}
