// Text documents: opening a 100-page document, counting its pages and
// printing them to PDF, beside painting the same lines alone with
// TeBaseText::Draw into the same kind of context; the layout values of page
// 1,000, computed afresh and asked again.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "documents/doc_writer.h"
#include "bench/text_documents/bench_printer.h"
#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/tgdi.h"
#include "platform/ui/message_box.h"
#include "text/documents/te_edit_doc.h"
#include "tools/layouts/layout_library.h"
#include "tools/z5sample/text_document.h"

namespace {

constexpr int kPages = 100;

using z5bench::Temp;

// The sample document of 100 text pages with the forms of our library.
const std::string& HundredPages() {
    // The lambda of a static local runs once, on the first call, so whichever benchmark asks first
    // causes the file to be written and the rest get the same path. Both callers ask before their
    // timed loop, which keeps the writing out of the figures.
    static const std::string path = [] {
        // Set before anything is written, so that a message box raised on the way is answered with
        // IDOK through the hook. The hook is not removed afterwards.
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        const std::string lib = Temp("z5-bench-zorven.lyt");
        layouts::WriteLayoutLibrary(lib);
        const std::string p = Temp("z5-bench-100.zdw");
        std::unique_ptr<TeEditDoc> doc = z5sample::MakeTextDocument(kPages, lib);
        ZorvenDocWriter out(*doc, p.c_str(), false, false);
        out.Write(false, true);
        return p;
    }();
    return path;
}

using z5bench::Printer;

// Each pass goes from file to finished printer pages: a new reader, a new document and a new
// Printer, so nothing is carried over from the pass before.
void BM_OpenCountAndPrint100Pages(benchmark::State& state) {
    const std::string& file = HundredPages();
    int64_t pages = 0;
    for (auto _ : state) {
        TeTextDocumentReader reader(file.c_str(), false);
        std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
        // Null both when nothing was read and when the document is of another type, so the one
        // test below covers the two cases.
        auto* doc = dynamic_cast<TeEditDoc*>(read.get());
        if (!doc) {
            state.SkipWithError("the document did not open");
            break;
        }
        const int count = doc->CountPageInDocument();
        Printer printer;
        for (int page = 0; page < count; ++page) {
            plat::StartPage(printer.hdc);
            // NoAutoDelete because the context belongs to printer and serves the next page too;
            // only the wrapper is made anew for each page.
            GDC gdc(printer.hdc, GDC::NoAutoDelete);
            plat::TPoint offset(0, 0);
            doc->OutPage(page, &gdc, 1.0, 0, offset, nullptr);
            plat::EndPage(printer.hdc);
        }
        // Summed over the passes, since kIsRate divides the total by the elapsed time: 3 passes of
        // 100 pages count as 300.
        pages += count;
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenCountAndPrint100Pages)->Unit(benchmark::kMillisecond);

// The same lines painted alone with the text's own painting, all on one
// printer page; counted as the pages they fill above.
void BM_DrawTheSameLinesAlone(benchmark::State& state) {
    TeTextDocumentReader reader(HundredPages().c_str(), false);
    std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
    auto* doc = dynamic_cast<TeEditDoc*>(read.get());
    if (!doc) {
        state.SkipWithError("the document did not open");
        return;
    }
    // Not needed for the drawing; it only turns passes into pages, so that the rate compares with
    // that of the case above.
    const int count = doc->CountPageInDocument();
    int64_t pages = 0;
    for (auto _ : state) {
        Printer printer;
        plat::StartPage(printer.hdc);
        {
            // The inner braces end the wrapper's life before EndPage closes the page it draws on.
            GDC gdc(printer.hdc, GDC::NoAutoDelete);
            doc->Draw(&gdc, 1.0f, 0.0f, nullptr);
        }
        plat::EndPage(printer.hdc);
        pages += count;
    }
    state.counters["pages/s"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawTheSameLinesAlone)->Unit(benchmark::kMillisecond);

// Fills the document up to 1,001 frames, which makes 1000 the last index when counted from zero.
std::unique_ptr<TeEditDoc> ThousandPages() {
    auto doc = std::make_unique<TeEditDoc>(nullptr, nullptr, 1.0f);
    doc->pageFormat.Init(true, false, 4, 1, false, 0, 0, nullptr, 3, nullptr, 4, nullptr, 4, nullptr);
    while (doc->frames.Count() < 1001) doc->AddNewPage(false);
    return doc;
}

// A new document for every pass, so that no pass can profit from values worked out in an earlier
// one. Building it is kept off the clock.
void BM_ParamLayoutOfPage1000Afresh(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<TeEditDoc> doc = ThousandPages();
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc->GetParamLayout(TePageID(1000), 2, nullptr));
        state.PauseTiming();
        // Released by hand while the clock is stopped; left to the end of the loop body, the
        // destruction of the pages would be timed.
        doc.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ParamLayoutOfPage1000Afresh)->Unit(benchmark::kMicrosecond);

// One document serves all passes, so only the first request can meet it fresh, and over many
// passes that one hardly weighs in the mean.
void BM_ParamLayoutOfPage1000Again(benchmark::State& state) {
    std::unique_ptr<TeEditDoc> doc = ThousandPages();
    for (auto _ : state) benchmark::DoNotOptimize(doc->GetParamLayout(TePageID(1000), 2, nullptr));
}
BENCHMARK(BM_ParamLayoutOfPage1000Again)->Unit(benchmark::kNanosecond);

} // namespace
