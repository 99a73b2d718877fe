// Specifications: laying out 10,000 elements, drawing one full page of
// element lines, printing a 100-page specification to PDF, beside drawing
// the restored line template the same number of times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/text_documents/bench_printer.h"
#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "text/documents/spc_string_table.h"
#include "text/documents/spc_view_object.h"
#include "tools/layouts/layout_library.h"
#include "viewmodules/view2d/zsp_document.h"
#include "tools/z5sample/specification.h"

namespace {

constexpr int kLines = 29; // rows of the specification sheet's table

using z5bench::Temp;

// Written on the first call only; later calls return the same path.
const std::string& Library() {
    static const std::string lib = [] {
        const std::string p = Temp("z5-bench-spc-zorven.lyt");
        layouts::WriteLayoutLibrary(p);
        return p;
    }();
    return lib;
}

// A specification and the view laid out from it. The view holds a plain pointer to the document,
// so source is declared before view: members are destroyed in reverse order, and the document
// outlives the view.
struct Spec {
    explicit Spec(int elements) : source(z5sample::MakeSpecification(Library(), elements)), view(1.0f) {
        view.source = source.get();
        // InitEx comes after the source is set. The benchmarks test ok before they touch the
        // view's parts, and skip with an error when it is false.
        ok = view.InitEx(nullptr, 1.0f);
    }
    std::unique_ptr<ZspDocument> source;
    SpcViewObject view;
    bool ok = false;
};

using z5bench::Printer;

void BM_SpcCreateElm10000(benchmark::State& state) {
    Spec spec(10000);
    if (!spec.ok) return state.SkipWithError("no specification sheet");
    for (auto _ : state) {
        // The info array is refreshed before the elements are created, in every pass, on the same
        // view.
        spec.view.UpdateInfoArray();
        spec.view.fill->CreateElm(-1);
        benchmark::DoNotOptimize(spec.view.CountFrame());
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_SpcCreateElm10000)->Unit(benchmark::kMillisecond);

// One page of the printer with the view drawing on it.
struct OnePage {
    // The comma expression starts the page before the GDC is built on the same context. This
    // relies on printer being declared ahead of gdc and so already constructed.
    explicit OnePage(Spec& spec) : gdc((plat::StartPage(printer.hdc), printer.hdc), GDC::NoAutoDelete) {
        spec.view.SetDC(&gdc);
    }
    // The body runs before the members are destroyed, so the page ends while both the context and
    // its wrapper still exist.
    ~OnePage() { plat::EndPage(printer.hdc); }
    Printer printer;
    GDC gdc;
};

void BM_SpcPutFillSpcOnePage(benchmark::State& state) {
    Spec spec(kLines);
    if (!spec.ok) return state.SkipWithError("no specification sheet");
    OnePage page(spec);
    for (auto _ : state) {
        // Made anew in each pass, so every pass starts at the first band whatever the call does
        // with the position.
        TeCoordMM pos{0.0f, spec.view.firstBands[0]};
        spec.view.PutFillSpc(0, nullptr, pos, 0, 0, 0, kLines, nullptr, -1, -1);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SpcPutFillSpcOnePage)->Unit(benchmark::kMillisecond);

// The same number of lines drawn from the restored template alone.
void BM_SpcRestoredTemplateOnePage(benchmark::State& state) {
    Spec spec(kLines);
    if (!spec.ok) return state.SkipWithError("no specification sheet");
    OnePage page(spec);
    TeSpcStringTable& table = *spec.view.lineTable;
    for (auto _ : state) {
        for (int i = 0; i < kLines; ++i) {
            table.Clear();
            table.posX = 0.0f;
            // Each row lies one line height further down the negative y axis: row 0 at 0, row 1 at
            // -lineHeight, row 28 at -28 * lineHeight.
            table.posY = -table.lineHeight * float(i);
            table.Draw(&spec.view, true, true, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SpcRestoredTemplateOnePage)->Unit(benchmark::kMillisecond);

// With 29 lines a frame the element count comes to 40 + 2842 - 16 = 2866, and the 98 further
// frames join the first two to make 100.
void BM_SpcPrint100Pages(benchmark::State& state) {
    // 40 sample elements on two frames, then 29 lines per further frame.
    Spec spec(40 + 98 * kLines - 16);
    if (!spec.ok) return state.SkipWithError("no specification sheet");
    // Asked of the view rather than taken as 100, so the loop and both counters follow the real
    // layout.
    const int pages = spec.view.GetCountPages();
    for (auto _ : state) {
        Printer printer;
        GDC gdc(printer.hdc, GDC::NoAutoDelete);
        spec.view.SetDC(&gdc);
        for (int page = 0; page < pages; ++page) {
            plat::StartPage(printer.hdc);
            TeRectMM r;
            spec.view.GetPageRect(page, r);
            // The negated corner of the page goes in as the offset: a page with left 0 and top
            // -300 gives 0 and 300. The reset after DrawPage keeps one page's offset from reaching
            // the next.
            SetSPCTransformMatrix(-r.left, -r.top, 0.0f, 0.0f, 0, 0, 0);
            Rect_<long> clip = spec.view.MMToWindowRect(r);
            spec.view.DrawPage(page, clip);
            ReSetSPCTransformMatrix();
            plat::EndPage(printer.hdc);
        }
        // The view outlives gdc, which ends with this pass, so the pointer to it is withdrawn
        // first.
        spec.view.SetDC(nullptr);
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(state.iterations() * pages);
}
BENCHMARK(BM_SpcPrint100Pages)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
