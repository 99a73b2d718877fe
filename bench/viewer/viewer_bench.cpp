// The benchmark drawing (tools/z5sample/benchmark_drawing.h; 100,000 objects
// unless $Z5_BENCH_DRAWING names another): opened as the viewer opens it and
// printed to PDF, or painted once into a memory surface of 1920 x 1080; and
// the same primitives drawn straight through the platform's drawing layer
// into the same kinds of surface. Each case reports the process's peak
// resident memory so far (run one case per process, as timed.sh does, for a
// figure of its own). With $Z5_BENCH_PNG set, the painting case writes what
// it painted there (for comparing pictures before and after a change).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "tools/z5sample/benchmark_drawing.h"
#include "viewer/modules.h"
#include "viewer/open.h"
#include "viewmodules/view2d/view2d.h"
#include "viewmodules/view2d/view_pages.h"
#include "viewmodules/view2d/zdr_document.h"

namespace {

constexpr long kObjects = 100000;
constexpr int kWidth = 1920, kHeight = 1080;

const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "z5-viewer-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

// The drawing: $Z5_BENCH_DRAWING when set, else written once by the sample
// maker.
const std::string& Drawing() {
    static const std::string path = [] {
        InitViewerModules();
        if (const char* given = std::getenv("Z5_BENCH_DRAWING"); given && *given) return std::string(given);
        std::string file = Folder() + "/bench.zdr";
        std::string command =
            std::string(Z5_SAMPLE) + " --objects " + std::to_string(kObjects) + " '" + file + "'";
        if (std::system(command.c_str()) != 0) std::abort();
        return file;
    }();
    return path;
}

void PeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
}

std::unique_ptr<ZorvenDocument> Open() {
    return std::unique_ptr<ZorvenDocument>(ReadDocumentFile(Drawing().c_str(), nullptr, nullptr, false));
}

void BM_Open(benchmark::State& state) {
    for (auto _ : state)
        if (!Open()) state.SkipWithError("failed");
    PeakMemory(state);
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_OpenAndPrintToPdf(benchmark::State& state) {
    const std::string pdf = Folder() + "/bench.pdf";
    for (auto _ : state) {
        auto doc = Open();
        std::unique_ptr<ViewPages> pages = ViewPages::For(doc.get());
        if (!pages || !View2D::PrintToPdf(*pages, pdf))
            state.SkipWithError("failed");
    }
    PeakMemory(state);
}
BENCHMARK(BM_OpenAndPrintToPdf)->Unit(benchmark::kMillisecond);

// A memory context with a 1920 x 1080 bitmap of 32 bits a pixel.
class MemorySurface {
public:
    MemorySurface()
        : dc_(plat::CreateCompatibleDC(nullptr)),
          bitmap_(plat::CreateBitmap(kWidth, kHeight, 1, 32, nullptr)),
          old_(plat::SelectObject(dc_, bitmap_)) {}
    ~MemorySurface() {
        plat::SelectObject(dc_, old_);
        plat::DeleteObject(bitmap_);
        plat::DeleteDC(dc_);
    }
    MemorySurface(const MemorySurface&) = delete;
    MemorySurface& operator=(const MemorySurface&) = delete;
    operator plat::HDC() const { return dc_; }

private:
    plat::HDC dc_;
    plat::HBITMAP bitmap_;
    plat::HGDIOBJ old_;
};

void BM_OpenAndPaint1920x1080(benchmark::State& state) {
    for (auto _ : state) {
        auto doc = Open();
        MemorySurface dc;
        View2D* view = new View2D;
        view->SetWindowRect(plat::TRect(0, 0, kWidth, kHeight));
        view->SetDocument(doc.get(), -1, false);
        {
            GDC gdc(dc, GDC::NoAutoDelete);
            view->Paint(gdc, plat::TRect(0, 0, kWidth, kHeight));
        }
        if (const char* png = std::getenv("Z5_BENCH_PNG"); png && *png) plat::WriteDCToPng(dc, png);
        view->Destroy();
    }
    PeakMemory(state);
}
BENCHMARK(BM_OpenAndPaint1920x1080)->Unit(benchmark::kMillisecond);

// The primitives straight onto the context: sheet millimetres mapped by
// scale s and the sheet height (y up).
void DrawStraight(plat::HDC dc, double s, double height, int penWidth) {
    plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, penWidth, plat::RGB(0, 0, 0));
    plat::HGDIOBJ old = plat::SelectObject(dc, pen);
    plat::SelectObject(dc, plat::GetStockObject(plat::NULL_BRUSH));
    auto X = [&](double x) { return int(std::lround(x * s)); };
    auto Y = [&](double y) { return int(std::lround((height - y) * s)); };
    for (long i = 0; i < kObjects; ++i) {
        z5sample::Primitive p = z5sample::BenchmarkPrimitive(i);
        switch (p.kind) {
        case z5sample::Primitive::Segment:
            plat::MoveToEx(dc, X(p.x), Y(p.y), nullptr);
            plat::LineTo(dc, X(p.x2), Y(p.y2));
            break;
        case z5sample::Primitive::Arc: {
            double a0 = p.startDegrees * M_PI / 180, a1 = p.endDegrees * M_PI / 180;
            plat::Arc(dc, X(p.x - p.radius), Y(p.y + p.radius), X(p.x + p.radius), Y(p.y - p.radius),
                      X(p.x + p.radius * std::cos(a0)), Y(p.y + p.radius * std::sin(a0)),
                      X(p.x + p.radius * std::cos(a1)), Y(p.y + p.radius * std::sin(a1)));
            break;
        }
        case z5sample::Primitive::Circle:
            plat::Ellipse(dc, X(p.x - p.radius), Y(p.y + p.radius), X(p.x + p.radius), Y(p.y - p.radius));
            break;
        }
    }
    plat::SelectObject(dc, old);
    plat::DeleteObject(pen);
}

void BM_StraightPaint1920x1080(benchmark::State& state) {
    const double s =
        std::min(kWidth / z5sample::kBenchmarkSheetWidth, kHeight / z5sample::kBenchmarkSheetHeight);
    for (auto _ : state) {
        MemorySurface dc;
        DrawStraight(dc, s, z5sample::kBenchmarkSheetHeight, 1);
    }
    PeakMemory(state);
}
BENCHMARK(BM_StraightPaint1920x1080)->Unit(benchmark::kMillisecond);

void BM_StraightPrintToPdf(benchmark::State& state) {
    plat::PrinterSettings settings;
    settings.outputPath = Folder() + "/straight.pdf";
    settings.paperWidthMm = z5sample::kBenchmarkSheetWidth;
    settings.paperHeightMm = z5sample::kBenchmarkSheetHeight;
    settings.dpi = 600;
    for (auto _ : state) {
        plat::HDC dc = plat::CreatePrinterDC(settings);
        plat::StartDoc(dc, "straight");
        plat::StartPage(dc);
        DrawStraight(dc, 600 / 25.4, z5sample::kBenchmarkSheetHeight, 8);
        plat::EndPage(dc);
        plat::EndDoc(dc);
        plat::DeleteDC(dc);
    }
    PeakMemory(state);
}
BENCHMARK(BM_StraightPrintToPdf)->Unit(benchmark::kMillisecond);

} // namespace
