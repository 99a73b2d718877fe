// Measuring, formatting and painting rich texts: gabarits of 1,000 lines of
// 80 characters with a font change every 10; FormatText of 1,000 lines;
// painting 100 lines into a 1920 x 1080 picture, beside the same strings
// through the platform's text output; a font-cache hit against making a new
// font.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

constexpr int kChars = 80;

std::string LineText(int i) {
    std::string s;
    for (int c = 0; c < kChars; ++c) s += char('a' + (c * 7 + i) % 26);
    return s;
}

std::unique_ptr<TeText> MakeText(int lines) {
    auto text = std::make_unique<TeText>(1);
    for (int i = 0; i < lines; ++i) {
        auto* line = new TeTextLine(text.get());
        line->SetNewStr(LineText(i), true);
        // Seven changes, at 10 to 70, with heights alternating between 4.0 and 3.0: c = 10 gives 3
        // + 10 / 10, c = 20 gives 3 + 0.
        for (int c = 10; c < kChars; c += 10)
            line->ModifyFont(uint32_t(c), 3.0f + float(c % 20) / 10, 1.0f, "", false);
        line->SortedModify();
        text->lines.Add(line);
    }
    return text;
}

void BM_Gabarits(benchmark::State& state) {
    auto text = MakeText(1000);
    for (auto _ : state)
        for (TeTextLine* line : text->lines) line->CreateGabaritLine();
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

void BM_FormatText(benchmark::State& state) {
    auto text = MakeText(1000);
    // The same text is formatted again each time, so only the first iteration meets lines that
    // were never laid out.
    for (auto _ : state) benchmark::DoNotOptimize(text->FormatText());
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}

// A 1920 x 1080 picture and 100 laid-out lines.
struct Picture {
    // The bitmap is made in the body because it needs the dc. The object it displaces is kept so
    // that the destructor can put it back.
    Picture() : dc(plat::CreateCompatibleDC(nullptr)), text(MakeText(100)) {
        bitmap = plat::CreateCompatibleBitmap(dc, 1920, 1080);
        previous = plat::SelectObject(dc, bitmap);
        // Layout is done here, before any timing, so the paint loop starts from finished lines.
        text->FormatText();
    }
    ~Picture() {
        // The GDC in BM_PaintLines is declared after the Picture and so is destroyed first; the
        // text must not keep a pointer to it.
        text->curGdc = nullptr;
        // A bitmap cannot be deleted properly while it is selected into a dc, so the old one goes
        // back first.
        plat::SelectObject(dc, previous);
        plat::DeleteObject(bitmap);
        plat::DeleteDC(dc);
    }
    plat::HDC dc;
    plat::HBITMAP bitmap;
    plat::HGDIOBJ previous;
    std::unique_ptr<TeText> text;
};

void Shifted(float x, float y, long& X, long& Y, TeBaseText* t, TeTrasformStruct* info) {
    DefaultMMToWindowCoord(x, y, X, Y, t, info);
    // Moves the output 20 pixels down, the same offset the platform baseline gives its first line.
    Y += 20;
}

void BM_PaintLines(benchmark::State& state) {
    Picture p;
    // The Picture deletes the dc itself, so this wrapper must leave it alone.
    GDC gdc(p.dc, GDC::NoAutoDelete);
    // The mapping is set outside the text object and would stay in force for later benchmarks,
    // hence the restore after the loop.
    TeTransform previous = SetMMToWindowCoord(&Shifted);
    for (auto _ : state) p.text->Draw(&gdc, 1.0f, 0.0f, nullptr);
    SetMMToWindowCoord(previous);
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}

// The baseline: the same strings, one call a line, through the platform.
void BM_PaintLinesPlatform(benchmark::State& state) {
    Picture p;
    plat::LOGFONT lf;
    PrepareLOGFONT(lf, "Arial");
    // A negative height asks for a character height of 13 pixels, without the internal leading
    // that a positive cell height includes.
    lf.lfHeight = -13;
    plat::HFONT font = plat::CreateFontIndirectA(lf);
    plat::HGDIOBJ old = plat::SelectObject(p.dc, font);
    plat::SetBkMode(p.dc, plat::TRANSPARENT);
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) {
            // The string is built inside the timed loop, so its cost is part of the result. The
            // last line lands at y = 20 + 99 * 10 = 1010, still inside the picture.
            const std::string s = LineText(i);
            plat::TextOutA(p.dc, 0, 20 + i * 10, s.c_str(), int(s.size()));
        }
    plat::SelectObject(p.dc, old);
    plat::DeleteObject(font);
    state.SetItemsProcessed(int64_t(state.iterations()) * 100);
}

TeTsMod State(float height) {
    TeTsMod s;
    s.ext = {1, height, 1.0f, 7.0f};
    s.fontName = "Arial";
    return s;
}

void BM_FontCacheHit(benchmark::State& state) {
    WindowsFontsSaver& cache = WindowsFontsSaver::Get();
    TeTsMod s = State(3.5f);
    float extra;
    bool tt;
    // Fills the cache before timing; the loop repeats the same arguments, so it asks for a font
    // already made.
    cache.GetFont(s, extra, tt, 0, 1);
    for (auto _ : state) benchmark::DoNotOptimize(cache.GetFont(s, extra, tt, 0, 1));
}

void BM_NewWinFont(benchmark::State& state) {
    TeTsMod s = State(3.5f);
    for (auto _ : state) {
        // The font is created and destroyed within each iteration, so both costs are measured.
        WinFont font(s, 0, 1);
        benchmark::DoNotOptimize(font.font);
    }
}

} // namespace

BENCHMARK(BM_Gabarits)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintLinesPlatform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FontCacheHit);
BENCHMARK(BM_NewWinFont)->Unit(benchmark::kMicrosecond);
