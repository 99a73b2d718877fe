// The main frame over the project's 2D module and a sample drawing of 1,000
// objects: one command-enabling pass over every view command, and one zoom
// step (command 6020, the picture updated, painted into 1920 x 1080).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench/support/sample_drawing.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "viewer/frame.h"
#include "viewer/modules.h"
#include "viewer/open.h"
#include "viewmodules/view2d/view2d.h"

namespace {

// Times a complete frame with a document loaded. Both benchmarks build a Shown before their loop
// and tear it down after it, so starting the modules, creating the frame and reading the drawing
// stay out of the timings. The drawing file is written once per process, on the first call of
// Drawing(), and shared by later set-ups. A zoom goes through the view's WM_COMMAND handling,
// while painting calls the 2D view directly on a memory bitmap.
constexpr int kWidth = 1920, kHeight = 1080;

// Every command id the frame decides on.
constexpr unsigned kCommands[] = {6000, 6002, 6010, 6012, 6014, 6016,  6018,  6020,  6022,  6024,  6025, 6026,
                                  6028, 6030, 6032, 6034, 6038, 6040,  6042,  6053,  6054,  6056,  6058, 6060,
                                  6062, 6064, 6066, 6068, 6070, 6072,  6074,  6076,  6078,  6110,  6141, 6142,
                                  6144, 6146, 6148, 6150, 6152, 20006, 20015, 20018, 20033, 20051, 24310};

std::string Drawing() {
    static const std::string path = [] {
        std::string file = bench_sample::NewFolder("z5-frame-bench") + "/bench.zdr";
        bench_sample::WriteDrawing(file, 1000);
        return file;
    }();
    return path;
}

View2DObject* MakeView2D() { return new View2D; }

struct Shown {
    Shown() {
        // Modules first, then the view entry, then the frame that relies on them; the destructor
        // undoes these steps in reverse order.
        InitViewerModules();
        OverrideViewEntries(MakeView2D, nullptr);
        frame = new MyFrame(false);
        frame->Create();
        ZorvenDocument* doc = ReadDocumentFile(Drawing().c_str(), nullptr, nullptr, false);
        // Without a document the loops would time an empty frame, so the run stops here.
        if (!doc) std::abort();
        frame->View()->ShowDocument(Drawing().c_str(), doc, false, -1);
    }
    ~Shown() {
        frame->Destroy();
        delete frame;
        OverrideViewEntries(nullptr, nullptr);
        FreeViewerModules();
    }
    MyFrame* frame;
};

void BM_CommandEnablingPass(benchmark::State& state) {
    Shown shown;
    bool checked = false;
    for (auto _ : state) {
        int enabled = 0;
        for (unsigned id : kCommands) enabled += shown.frame->CommandEnabled(id, checked);
        benchmark::DoNotOptimize(enabled);
    }
    // One item is a whole pass over kCommands, not one command.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CommandEnablingPass);

void BM_ZoomStepAndPaint1920x1080(benchmark::State& state) {
    Shown shown;
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::HBITMAP bitmap = plat::CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    plat::HGDIOBJ old = plat::SelectObject(dc, bitmap);
    MyZorvenView* view = shown.frame->View();
    view->View2D()->SetWindowRect(plat::TRect(0, 0, kWidth, kHeight));
    // In every eight steps, 0 to 3 zoom in and 4 to 7 zoom out.
    int step = 0;
    for (auto _ : state) {
        // Zoom in and out in turn so that the picture stays on the surface.
        view->SendMessage(plat::WM_COMMAND, (step++ % 8) < 4 ? kCmdZoomIn : kCmdZoomOut, 0);
        // The wrapper is rebuilt in each iteration and must not delete dc, which serves the whole
        // loop.
        GDC gdc(dc, GDC::NoAutoDelete);
        view->View2D()->Paint(gdc, plat::TRect(0, 0, kWidth, kHeight));
    }
    state.SetItemsProcessed(state.iterations());
    // GDI does not delete a bitmap that is still selected into a context, so the old one goes back
    // first.
    plat::SelectObject(dc, old);
    plat::DeleteObject(bitmap);
    plat::DeleteDC(dc);
}
BENCHMARK(BM_ZoomStepAndPaint1920x1080)->Unit(benchmark::kMillisecond);

} // namespace
