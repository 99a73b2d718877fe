// The benchmark drawing (tools/z5sample/benchmark_drawing.h; 100,000 objects
// unless $Z5_BENCH_DRAWING names another): opened as the viewer opens it and
// printed to PDF, or painted once into a memory surface of 1920 x 1080; and
// the same primitives drawn straight through the platform's drawing layer
// into the same kinds of surface. Each case reports the process's peak
// resident memory so far (run one case per process, as timed.sh does, for a
// figure of its own). With $Z5_BENCH_PNG set, the painting case writes what
// it painted there (for comparing pictures before and after a change).
//
// The window cases paint the drawing into a window of 1600 x 1000 shown on
// an X display ($DISPLAY, else an Xvfb of the benchmark's own; without
// either they are skipped): the first paint of a new view, the repaint after
// one wheel step of zoom (in and out in turn), and the same primitives drawn
// straight through the platform's drawing layer in the same window, the
// floor the two are compared with (the ratio counters).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "platform/ui/x11_presenter.h"
#include "bench/support/sample_drawing.h"
#include "bench/viewer/floor_pens.h"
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
    static const std::string folder = bench_sample::NewFolder("z5-viewer-bench");
    return folder;
}

// The drawing: $Z5_BENCH_DRAWING when set, else written once by the sample
// maker.
const std::string& Drawing() {
    static const std::string path = [] {
        InitViewerModules();
        if (const char* given = std::getenv("Z5_BENCH_DRAWING"); given && *given) return std::string(given);
        std::string file = Folder() + "/bench.zdr";
        bench_sample::WriteDrawing(file, kObjects);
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
        DrawStraight(dc, s, z5sample::kBenchmarkSheetHeight, z5bench::kScreenPenWidth);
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
        DrawStraight(dc, 600 / 25.4, z5sample::kBenchmarkSheetHeight, z5bench::kPrintPenWidth);
        plat::EndPage(dc);
        plat::EndDoc(dc);
        plat::DeleteDC(dc);
    }
    PeakMemory(state);
}
BENCHMARK(BM_StraightPrintToPdf)->Unit(benchmark::kMillisecond);

// ---- a window on a display ----

constexpr int kWindowWidth = 1600, kWindowHeight = 1000;

// The display: $DISPLAY, else an Xvfb started here (ended at exit); false
// when there is neither.
bool AttachDisplay() {
    static const bool attached = [] {
        const char* given = std::getenv("DISPLAY");
        if (given && *given) return plat::AttachX11Presenter(given);
        int fds[2];
        if (pipe(fds) != 0) return false;
        static pid_t server = fork();
        if (server == 0) {
            close(fds[0]);
            // Not the benchmark's output: a reader of it (timed.sh's pipe)
            // would otherwise wait for the server as well.
            const int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1200x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (server < 0) {
            close(fds[0]);
            return false;
        }
        // The server writes its display number once it listens.
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        const bool ok = !number.empty() && plat::AttachX11Presenter((":" + number).c_str());
        // Registered after the presenter exists, so run before it is torn
        // down: detached while the window system is whole, then the server ended.
        std::atexit([] {
            plat::DetachX11Presenter();
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        });
        return ok;
    }();
    return attached;
}

// What the window paints on WM_PAINT.
std::function<void(GDC&, const plat::TRect&)> g_paint;

plat::LRESULT PaintProc(plat::HWND h, plat::UINT m, plat::WPARAM w, plat::LPARAM l) {
    if (m != plat::WM_PAINT) return plat::DefWindowProc(h, m, w, l);
    plat::PAINTSTRUCT ps;
    plat::HDC dc = plat::BeginPaint(h, &ps);
    {
        GDC gdc(dc, GDC::NoAutoDelete);
        if (g_paint) g_paint(gdc, plat::TRect(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom));
    }
    plat::EndPaint(h, &ps);
    return 0;
}

// A shown top-level window of 1600 x 1000 whose paint is g_paint.
class BenchWindow {
public:
    BenchWindow() {
        static const bool registered = [] {
            plat::WNDCLASS wc;
            wc.className = "Z5ViewerBenchWindow";
            wc.proc = PaintProc;
            return plat::RegisterClass(wc);
        }();
        if (registered)
            hwnd_ = plat::CreateWindowEx(0, "Z5ViewerBenchWindow", "viewer bench", plat::WS_POPUP | plat::WS_VISIBLE,
                                         0, 0, kWindowWidth, kWindowHeight, nullptr, 0, nullptr, nullptr);
    }
    ~BenchWindow() {
        g_paint = nullptr;
        if (hwnd_) plat::DestroyWindow(hwnd_);
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;
    explicit operator bool() const { return hwnd_ != nullptr; }
    // The whole window painted and shown.
    void Repaint() {
        plat::InvalidateRect(hwnd_, nullptr, false);
        plat::UpdateWindow(hwnd_);
    }

private:
    plat::HWND hwnd_ = nullptr;
};

// The view of the drawing fitted into the window.
View2D* NewWindowView(ZorvenDocument* doc) {
    View2D* view = new View2D;
    view->SetWindowRect(plat::TRect(0, 0, kWindowWidth, kWindowHeight));
    view->SetDocument(doc, -1, false);
    return view;
}

bool WindowReady(benchmark::State& state, BenchWindow& window) {
    if (!AttachDisplay()) {
        state.SkipWithError("no X display and no Xvfb: skipped");
        return false;
    }
    if (!window) {
        state.SkipWithError("no window");
        return false;
    }
    return true;
}

// Seconds per paint of the straight primitives, for the ratios.
double g_floorSeconds = 0.0;

void Ratio(benchmark::State& state, double seconds) {
    if (g_floorSeconds > 0 && state.iterations() > 0)
        state.counters["floor_ratio"] = seconds / double(state.iterations()) / g_floorSeconds;
}

double Elapsed(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The floor first, so that the others have it for their ratios.
void BM_WindowStraightPaint(benchmark::State& state) {
    BenchWindow window;
    if (!WindowReady(state, window)) return;
    const double s = std::min(kWindowWidth / z5sample::kBenchmarkSheetWidth,
                              kWindowHeight / z5sample::kBenchmarkSheetHeight);
    g_paint = [s](GDC& dc, const plat::TRect& rect) {
        plat::HDC hdc = dc.GetHDC();
        plat::HBRUSH white = plat::CreateSolidBrush(plat::RGB(255, 255, 255));
        plat::FillRect(hdc, plat::RECT{rect.left, rect.top, rect.right, rect.bottom}, white);
        plat::DeleteObject(white);
        DrawStraight(hdc, s, z5sample::kBenchmarkSheetHeight, z5bench::kScreenPenWidth);
    };
    window.Repaint();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) window.Repaint();
    g_floorSeconds = Elapsed(start) / double(state.iterations());
    PeakMemory(state);
}
BENCHMARK(BM_WindowStraightPaint)->Unit(benchmark::kMillisecond);

// A new view's first paint (the drawing opened outside the timing).
void BM_WindowFirstPaint(benchmark::State& state) {
    BenchWindow window;
    if (!WindowReady(state, window)) return;
    auto doc = Open();
    double seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        View2D* view = NewWindowView(doc.get());
        g_paint = [view](GDC& dc, const plat::TRect& rect) { view->Paint(dc, rect); };
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        window.Repaint();
        seconds += Elapsed(start);
        state.PauseTiming();
        g_paint = nullptr;
        view->Destroy();
        state.ResumeTiming();
    }
    Ratio(state, seconds);
    PeakMemory(state);
}
BENCHMARK(BM_WindowFirstPaint)->Unit(benchmark::kMillisecond);

// One wheel step of zoom about the window's middle and the repaint it asks
// for; in and out in turn, so the picture stays the same on the whole.
void BM_WindowRedrawAfterWheel(benchmark::State& state) {
    BenchWindow window;
    if (!WindowReady(state, window)) return;
    auto doc = Open();
    View2D* view = NewWindowView(doc.get());
    g_paint = [view](GDC& dc, const plat::TRect& rect) { view->Paint(dc, rect); };
    window.Repaint();
    const plat::TPoint middle(kWindowWidth / 2, kWindowHeight / 2);
    bool in = true;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const double factor = in ? 1.2 : 1 / 1.2;
        in = !in;
        view->ZoomBy(&factor, &middle, 0);
        window.Repaint();
    }
    Ratio(state, Elapsed(start));
    g_paint = nullptr;
    view->Destroy();
    PeakMemory(state);
}
BENCHMARK(BM_WindowRedrawAfterWheel)->Unit(benchmark::kMillisecond);

} // namespace
