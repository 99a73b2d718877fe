// Drawing through GDC into a memory surface, beside the same drawing made
// straight to cairo: one million short lines, and 100,000 text runs.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cstring>
#include <vector>

#include "gui/gdc.h"

using namespace plat;

namespace {

// Pairs each GDC benchmark with a cairo one that makes the same calls in the same order, so the
// difference between the two is the cost of the GDC layer. Both line benchmarks walk one shared
// list of segments, and both text benchmarks compute the same positions from the loop index.
// Surfaces, pens and fonts are set up before the timed loop and released after it.
constexpr int kWidth = 1024, kHeight = 768;
constexpr int kLines = 1000000;
constexpr int kTexts = 100000;
const char kText[] = "Sample text 0123";

struct Segment {
    int x0, y0, x1, y1;
};

// Short lines (up to 16 pixels each way) scattered over the surface, the same
// every run.
const std::vector<Segment>& Segments() {
    static const std::vector<Segment> segments = [] {
        std::vector<Segment> s;
        s.reserve(kLines);
        unsigned state = 12345;
        // A linear congruential generator: unsigned arithmetic wraps without undefined behaviour,
        // and bits 16 to 30 are taken because the low bits of such a generator repeat quickly. The
        // result is 0 to 32767.
        auto next = [&] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7FFF; };
        for (int i = 0; i < kLines; ++i) {
            int x = int(next() % kWidth), y = int(next() % kHeight);
            // A remainder of 0 to 32 less 16 gives an offset of -16 to 16, so an end may fall off
            // the surface, for instance at x = -16. Braced initialisers are evaluated left to
            // right, which keeps the sequence of draws fixed.
            s.push_back({x, y, x + int(next() % 33) - 16, y + int(next() % 33) - 16});
        }
        return s;
    }();
    return segments;
}

// A memory context over its own image surface, as a window's context is.
struct Surface {
    // Members are initialised in the order declared, so image must stay above dc, which is created
    // from it.
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    HDC dc = CreateSurfaceDC(image);
    ~Surface() {
        // The context draws on the image, so it goes first.
        DeleteDC(dc);
        cairo_surface_destroy(image);
    }
};

void BM_GdcLines(benchmark::State& state) {
    Surface surface;
    // Surface deletes the context, so the wrapper must not.
    GDC gdc(surface.dc, GDC::NoAutoDelete);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 128));
    gdc.SelectPen(pen);
    const auto& segments = Segments();
    for (auto _ : state) {
        for (const Segment& s : segments) {
            gdc.MoveTo(long(s.x0), long(s.y0));
            gdc.LineTo(long(s.x1), long(s.y1));
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    // The stock pen replaces ours so that ours is no longer selected when it is deleted.
    gdc.SelectPen(static_cast<HPEN>(GetStockObject(BLACK_PEN)));
    DeleteObject(pen);
}
BENCHMARK(BM_GdcLines)->Unit(benchmark::kMillisecond);

void BM_CairoLines(benchmark::State& state) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(image);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    // Matches the blue of the GDC pen: 128 of 255 is about 0.5.
    cairo_set_source_rgb(cr, 0, 0, 0.5);
    const auto& segments = Segments();
    for (auto _ : state) {
        for (const Segment& s : segments) {
            // Whole coordinates in cairo lie on pixel corners; adding 0.5 centres a line one unit
            // wide on the pixel, so x = 10 becomes 10.5.
            cairo_move_to(cr, s.x0 + 0.5, s.y0 + 0.5);
            cairo_line_to(cr, s.x1 + 0.5, s.y1 + 0.5);
            // Stroking inside the loop keeps one drawing operation per segment, as LineTo does;
            // one stroke for the whole path would measure something else.
            cairo_stroke(cr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_CairoLines)->Unit(benchmark::kMillisecond);

void BM_GdcText(benchmark::State& state) {
    Surface surface;
    GDC gdc(surface.dc, GDC::NoAutoDelete);
    LOGFONT lf;
    // A negative height asks for a character height of 13 pixels rather than a cell height, which
    // corresponds to the cairo font size of 13.
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "Arial");
    HFONT font = CreateFontIndirectA(lf);
    gdc.SelectFont(font);
    for (auto _ : state) {
        // The positions repeat after 3072 runs, the least common multiple of 1024 and 768.
        for (int i = 0; i < kTexts; ++i) gdc.TextOutA((i * 37) % kWidth, (i * 11) % kHeight, kText, -1);
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
    gdc.SelectFont(static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    DeleteObject(font);
}
BENCHMARK(BM_GdcText)->Unit(benchmark::kMillisecond);

void BM_CairoText(benchmark::State& state) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_t* cr = cairo_create(image);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (auto _ : state) {
        for (int i = 0; i < kTexts; ++i) {
            // cairo places text by its baseline, whereas GDI by default places it by the top,
            // hence the 12 pixels added to y.
            cairo_move_to(cr, (i * 37) % kWidth, (i * 11) % kHeight + 12);
            cairo_show_text(cr, kText);
        }
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
    cairo_destroy(cr);
    cairo_surface_destroy(image);
}
BENCHMARK(BM_CairoText)->Unit(benchmark::kMillisecond);

} // namespace
