// Pen cache requests, vector-font characters and exclusive-or frames.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "gui/vector_font.h"
#include "gui/view_process.h"
#include "platform/gdi/gdi.h"
#include "tests/gui/pens/fnt_writer.h"

namespace {

// One million requests over three contexts: a context switch every 64
// requests; of the requests about half repeat the previous pen (most-recent
// hits), most others take one of 24 frequent colours (table hits), and one in
// eight any of 40 colours, some of which the 30-pen table no longer holds.
struct Request {
    // Index into the three device contexts of BM_PenRequests, so it must stay in 0 to 2.
    uint8_t context;
    DCPen pen;
};

// The seed is fixed, so every run plays the same list and the call counts of two runs can be
// compared.
std::vector<Request> MakeRequests(size_t count) {
    std::vector<Request> out;
    out.reserve(count);
    uint32_t seed = 12345, colour = 0;
    uint8_t context = 0;
    for (size_t i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The top byte decides the kind of request: 0 to 127 repeats the pen (1/2), 128 to 223
        // picks a frequent colour (3/8), 224 to 255 picks from all 40 (1/8). The high bits are
        // used because the low bits of such a generator repeat after short periods.
        unsigned r = seed >> 24;
        if (i % 64 == 0) context = uint8_t((context + 1) % 3);
        if (r < 128) {
            // the same pen again
        } else if (r < 224) {
            colour = (seed >> 8) % 24;
        } else {
            colour = (seed >> 8) % 40;
        }
        // The colour number fixes the whole pen, so 40 colours mean 40 different pens. Number 5
        // gives 0x060C12 with 2 as the second field. The largest factor, 40, keeps each byte at
        // 120 or less, so no byte carries into the next.
        out.push_back({context, DCPen{0x010203u * (colour + 1), uint8_t(1 + colour % 2), 0}});
    }
    return out;
}

void BM_PenRequests(benchmark::State& state) {
    const std::vector<Request> requests = MakeRequests(1000000);
    plat::HDC dcs[3];
    for (auto& dc : dcs) dc = plat::CreateRecordingDC(16, 16);
    PenCacheGdiCalls calls;
    for (auto _ : state) {
        // The flush comes before the counters are reset, so the calls it makes are not counted.
        // Every iteration plays the same list, and the counts kept are those of the last one.
        FlushPenCache();
        ResetPenCacheCalls();
        // No request has context -1, so the first one always selects its device context.
        int current = -1;
        for (const Request& r : requests) {
            if (r.context != current) {
                current = r.context;
                SwitchDrawTo(dcs[current]);
            }
            WantPen(r.pen);
        }
        calls = PenCacheCalls();
    }
    // The cache is flushed while the contexts it drew through still exist.
    FlushPenCache();
    for (auto dc : dcs) plat::DeleteDC(dc);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(requests.size()));
    auto perThousand = [&](long n) { return double(n) / double(requests.size()) * 1000.0; };
    state.counters["gdi_calls_per_1000"] = perThousand(calls.Total());
    state.counters["creations_per_1000"] = perThousand(calls.creations);
    state.counters["selections_per_1000"] = perThousand(calls.selections);
    // The rate is requests times iterations per second, inverted to time per request: 20 ms for
    // the million requests comes to 20 ns each.
    state.counters["ns_per_request"] = benchmark::Counter(
        double(requests.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PenRequests)->Unit(benchmark::kMillisecond);

void BM_VectorFontCharacters(benchmark::State& state) {
    // 95 characters of 24 strokes each.
    fnttest::FontSpec spec;
    spec.first = 32;
    spec.last = 126;
    for (int c = spec.first; c <= spec.last; ++c) {
        fnttest::Glyph g;
        g.width = 6;
        g.strokes = {-128, 0, 0};
        for (int k = 0; k < 23; ++k) {
            if (k == 11) g.strokes.push_back(-128);
            // The two values stay within -2 to 2 and -3 to 3, so neither can be mistaken for the
            // -128 entries. For c = 65 and k = 3 they are 1 and 3.
            g.strokes.push_back((c + k) % 5 - 2);
            g.strokes.push_back((c * k) % 7 - 3);
        }
        spec.glyphs.push_back(g);
    }
    std::string path =
        (std::filesystem::temp_directory_path() / ("z5-bench-" + std::to_string(getpid()) + ".fnt")).string();
    fnttest::WriteFile(path, fnttest::BuildFont(spec));
    RegisterVectorFontFile("Z5BenchVector", path);
    // The file is gone before the font is first selected, so registration must already have taken
    // in what it needs.
    std::filesystem::remove(path);

    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::HBITMAP bitmap = plat::CreateBitmap(1024, 256, 1, 32, nullptr);
    plat::SelectObject(dc, bitmap);
    plat::LOGFONT lf;
    lf.lfHeight = -40;
    std::string("Z5BenchVector").copy(lf.lfFaceName, plat::LF_FACESIZE - 1);
    plat::HFONT font = plat::CreateFontIndirectA(lf);
    int64_t characters = 0;
    {
        // NoAutoDelete leaves the context to the DeleteDC below, and the block ends the wrapper's
        // life before that call.
        GDC gdc(dc, GDC::NoAutoDelete);
        gdc.SelectFont(font);
        int slot = CatchVectorFont(gdc, 0.3f);
        if (slot < 0) {
            state.SkipWithError("the vector font could not be caught");
            return;
        }
        for (auto _ : state) {
            for (int i = 0; i < 1000; ++i) {
                // Positions run from 20 to 956, inside the 1024 wide bitmap, and codes from 32 to
                // 126, exactly those the font defines. For i = 100 the position is 500 and the
                // code 37.
                OutSymbolStruct s{slot, 20 + (i % 40) * 24, 120, uint8_t(32 + i % 95)};
                VectorSymbolOut(s);
            }
            characters += 1000;
        }
        FreeVectorFont(slot);
        // A stock font takes the place of the created one, since a GDI font must not be deleted
        // while it is selected in a context.
        gdc.SelectFont(static_cast<plat::HFONT>(plat::GetStockObject(plat::SYSTEM_FONT)));
    }
    plat::DeleteObject(font);
    plat::DeleteDC(dc);
    plat::DeleteObject(bitmap);
    state.counters["characters_per_second"] =
        benchmark::Counter(double(characters), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VectorFontCharacters)->Unit(benchmark::kMillisecond);

void BM_XorFrames(benchmark::State& state) {
    plat::WNDCLASS wc;
    wc.className = "Z5BenchView";
    wc.proc = plat::DefWindowProc;
    wc.background = plat::RGB(255, 255, 255);
    plat::RegisterClass(wc);
    plat::HWND window = plat::CreateWindowEx(0, "Z5BenchView", "bench", plat::WS_POPUP, 0, 0, 1920, 1080,
                                             nullptr, 0, nullptr, nullptr);
    int64_t frames = 0;
    for (auto _ : state) {
        DCInfo band(window);
        // The corners shift with periods of 7 and 5, so successive frames differ and the pattern
        // repeats after 35. Frame 8 starts at 41 and ends at 1047.
        band.rect(plat::TPoint(40 + frames % 7, 30), plat::TPoint(1880, 1050 - frames % 5));
        ++frames;
    }
    plat::DestroyWindow(window);
    state.counters["frames_per_second"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_XorFrames);

} // namespace
