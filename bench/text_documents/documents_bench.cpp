// Text tables and page formats: reading a table of 1,000 cells and 4,000
// lines with and without its normalisation (ReadingEnd: grid alignment and
// the merge of collinear lines), and TePageFormatInfo::Init of an A4 text
// sheet whose title block has five tables.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/message_box.h"
#include "tests/support/stream_bytes.h"
#include "tests/documents/styles/styles_fixture.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_stamp.h"
#include "text/documents/te_tbl.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

// 40 x 25 cells of 5 x 4 mm whose edges wander by up to 0.04 mm, each
// framed by its own four lines (shared edges drawn twice).
const z5test::Bytes& TableImage() {
    static const z5test::Bytes image = [] {
        TeTbl t;
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 40; ++c) {
                const float j = float((r * 7 + c * 3) % 5) * 0.01f;
                const float l = c * 5.0f + j, b = r * 4.0f - j, rr = l + 5.0f, tt = b + 4.0f;
                auto* text = new TeBaseText(10);
                text->lines.Add(new TeTextLine(text));
                t.AddCell(text, new TeRectMM{l, tt, rr, b}, nullptr, unsigned(r * 40 + c));
                t.AddLine(new TeTblLine(l, b, rr, b, 1));
                t.AddLine(new TeTblLine(l, tt, rr, tt, 1));
                t.AddLine(new TeTblLine(l, b, l, tt, 1));
                t.AddLine(new TeTblLine(rr, b, rr, tt, 1));
            }
        }
        return z5test::StreamBytes([&](writer& out) { t.WriteToFile(out); });
    }();
    return image;
}

void ReadTable(benchmark::State& state, bool normalise) {
    const z5test::Bytes& image = TableImage();
    for (auto _ : state) {
        TeTbl t;
        z5test::ReadStreamBytes(image, [&](reader& in) { t.ReadFromFile(in); });
        if (normalise) t.ReadingEnd();
        benchmark::DoNotOptimize(t.lines.Count());
    }
}

void BM_TableRead(benchmark::State& state) { ReadTable(state, false); }
void BM_TableReadAndReadingEnd(benchmark::State& state) { ReadTable(state, true); }
BENCHMARK(BM_TableRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableReadAndReadingEnd)->Unit(benchmark::kMillisecond);

// A layout library with text form 3 whose title block holds five tables.
const std::string& FiveTableLibrary() {
    static const std::string path = [] {
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        const std::string p = (std::filesystem::temp_directory_path() / "z5-bench-five.lyt").string();
        std::filesystem::remove(p);
        stytest::LibWriter lib(p, TeFormBank::kRootName);
        TeFormSheet form("form");
        form.number = 3.0;
        form.stampOn = true;
        form.stampNumber = 1.0;
        lib.Put(form, TeFormBank::kText);
        TeStamp stamp;
        stamp.number = 1.0;
        const int corners[5] = {8, 5, 6, 7, 9};
        const int anchors[5] = {7, 1, 3, 5, 5};
        for (int i = 0; i < 5; ++i) {
            TeTblPosition at;
            at.corner = uint8_t(corners[i]);
            at.anchor = uint8_t(anchors[i]);
            at.angle = uint8_t(i == 1 ? 1 : 0);
            stamp.AddTable(new TeTbl(10, 0, i ? 70.0f : 185.0f, i ? 14.0f : 55.0f), at, "t");
        }
        lib.PutInCatalog(stamp, TeFormBank::kStamp);
        return p;
    }();
    return path;
}

void BM_PageFormatInit(benchmark::State& state) {
    const std::string& lib = FiveTableLibrary();
    TePageFormatInfo page;
    // The first Init loads the form and title block; later ones share them.
    TePageFormatInfo holder(true, false, 4, 1, false, 0, 0, lib.c_str(), 3, lib.c_str(), 3, lib.c_str(), 3,
                            nullptr);
    for (auto _ : state) {
        page.Init(true, false, 4, 1, false, 0, 0, lib.c_str(), 3, lib.c_str(), 3, lib.c_str(), 3, nullptr);
        benchmark::DoNotOptimize(page.RectFrame(0, teMainLayout));
    }
}
BENCHMARK(BM_PageFormatInit)->Unit(benchmark::kMicrosecond);

} // namespace
