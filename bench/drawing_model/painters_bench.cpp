// The curve painters: 100,000 segments, arcs and circles, solid and dashed,
// painted into a memory surface and into a PDF surface, beside the same pen
// moves made straight through the platform's drawing calls. Each benchmark
// reports primitives per second as items.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <memory>
#include <numbers>
#include <vector>

#include "drawing/model/curve_obj.h"
#include "drawing/model/draw_tool.h"
#include "drawing/model/painters.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/model/paint_fixture.h"

using model_test::PaintScope;

namespace {

// The surface fits the sheet at kScale: 1024 / 3.78 is about 271 mm and 768 / 3.78 about 203 mm.
constexpr int kPrimitives = 100000;
constexpr int kWidth = 1024, kHeight = 768;
// Logical units (pixels) per paper millimetre.
constexpr double kScale = 3.78;

// The cache stays beside its curve from pass to pass, as the painter is handed its address each
// time.
struct Primitive {
    MbCurve2D* curve;
    MdDrawPolygon cache;
};

// Segments, arcs and circles over a 270 x 200 mm sheet, the same every run.
std::vector<Primitive>& Primitives() {
    // The static is filled by a lambda called on the spot, so the primitives are made once per
    // process and shared by every run.
    static std::vector<Primitive> all = [] {
        std::vector<Primitive> p(kPrimitives);
        // A linear congruential generator with a fixed seed, relying on unsigned wrap-around. Bits
        // 16 to 30 give 0 to 32767, so next() is at least 0 and below 1. The first state is
        // 875687430, whose upper bits give 13361, or about 0.408.
        unsigned state = 4321;
        auto next = [&] {
            return state = state * 1103515245u + 12345u, double((state >> 16) & 0x7FFF) / 32768.0;
        };
        for (int i = 0; i < kPrimitives; ++i) {
            const MbCartPoint c(5 + next() * 260, 5 + next() * 190);
            const double r = 2 + next() * 8;
            // The kinds are interleaved, giving 33,334 segments, 33,333 arcs and 33,333 circles.
            // Only the arc draws a further random number, so a change to one case shifts all the
            // primitives after it.
            switch (i % 3) {
            case 0: p[i].curve = new MbLineSeg(c, MbCartPoint(c.x + r * 2, c.y + r)); break;
            // The arc spans less than 5 radians, so it never closes into a full circle.
            case 1: p[i].curve = new MbArc(c, r, 0.3, 0.3 + next() * 5, 1); break;
            default: p[i].curve = new MbCircle(c, r); break;
            }
            // This reference is held for the life of the process; nothing here releases it.
            p[i].curve->AddRef();
        }
        return p;
    }();
    return all;
}

void PaintAll(const WsStyleId& style) {
    // The loop takes each primitive by reference. With a copy, whatever the painter stores in the
    // cache would be lost after the call.
    for (Primitive& p : Primitives()) CurvePainters::PutGeoCurve(style, *p.curve, &p.cache);
}

// A drawing context of the kind: 0 memory surface, 1 PDF surface.
struct Target {
    explicit Target(int kind) {
        if (kind == 0) {
            image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
            dc = plat::CreateSurfaceDC(image);
        } else {
            plat::PrinterSettings settings;
            // The PDF is written to the null device, so disk speed does not enter the figures.
            settings.outputPath = "/dev/null";
            settings.paperWidthMm = 297;
            settings.paperHeightMm = 210;
            // 96 dots per inch is 96 / 25.4 = 3.78 per millimetre, the same as kScale, so both
            // kinds of target are painted at one size.
            settings.dpi = 96;
            dc = plat::CreatePrinterDC(settings);
        }
        pen = plat::CreatePen(plat::PS_SOLID, 1, plat::RGB(0, 0, 128));
        // The former pen is kept so that the destructor can select it back before deleting this
        // one.
        previous = plat::SelectObject(dc, pen);
    }
    ~Target() {
        plat::SelectObject(dc, previous);
        plat::DeleteObject(pen);
        // The context goes before the surface it draws on. For a PDF the image is null and there
        // is no surface to destroy here.
        plat::DeleteDC(dc);
        if (image) cairo_surface_destroy(image);
    }
    cairo_surface_t* image = nullptr;
    plat::HDC dc = nullptr;
    plat::HPEN pen = nullptr;
    plat::HGDIOBJ previous = nullptr;
};

WsStyleId StyleOf(bool dashed) { return WsStyleId(dashed ? 3 : 0, WsStyleId::wsOptionStyle); }

void BM_Painters(benchmark::State& state) {
    const int kind = int(state.range(0));
    const bool dashed = state.range(1) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<Target>(kind);
        PaintScope::Tool tool;
        tool.scale = tool.sumScale = kScale;
        // The wrapper is told not to delete the context, because Target deletes it in its
        // destructor.
        tool.SetDrawDC(new GDC(target->dc, GDC::NoAutoDelete), true);
        tool.BeginDraw();
        tool.SetViewScale(1.0);
        state.ResumeTiming();
        PaintAll(StyleOf(dashed));
        state.PauseTiming();
        // The tool lets go of the context before the target deletes it. The global tool pointer is
        // cleared as well, since the tool is local to this pass and the pointer would otherwise
        // outlive it.
        tool.SetDrawDC(nullptr, false);
        GrDraw::Tool = nullptr;
        target.reset(); // the PDF is finished here, outside the timing
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPrimitives);
}
BENCHMARK(BM_Painters)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pdf", "dashed"})
    ->Unit(benchmark::kMillisecond);

// The pen moves of one painting pass, made straight with MoveToEx / LineTo.
void BM_DirectPenMoves(benchmark::State& state) {
    const int kind = int(state.range(0));
    const bool dashed = state.range(1) != 0;
    std::vector<model_test::PenMove> moves;
    {
        PaintScope::Tool tool;
        tool.scale = tool.sumScale = kScale;
        auto* rec = new model_test::RecordingGDC();
        tool.SetDrawDC(rec, true);
        tool.BeginDraw();
        PaintAll(StyleOf(dashed));
        // The moves are taken out while the tool and its recording context still exist. The block
        // then ends, and only the list is used by the timed loop.
        moves = std::move(rec->moves);
        GrDraw::Tool = nullptr;
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<Target>(kind);
        state.ResumeTiming();
        for (const model_test::PenMove& m : moves) {
            // The casts drop the fraction, so a recorded 12.9 is drawn at 12.
            if (m.down)
                plat::LineTo(target->dc, int(m.x), int(m.y));
            else
                plat::MoveToEx(target->dc, int(m.x), int(m.y), nullptr);
        }
        state.PauseTiming();
        target.reset();
        state.ResumeTiming();
    }
    // Items are primitives, not pen moves, so that the rate can be set beside that of BM_Painters.
    // The number of moves goes into its own counter.
    state.SetItemsProcessed(state.iterations() * kPrimitives);
    state.counters["moves"] = double(moves.size());
}
BENCHMARK(BM_DirectPenMoves)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pdf", "dashed"})
    ->Unit(benchmark::kMillisecond);

} // namespace
