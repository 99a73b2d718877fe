// Annotations: painting 10,000 free texts with their fonts kept from pass to
// pass against the same with the fonts dropped before every pass (texts per
// second), and extent queries of 100,000 annotations with a cached extent
// against a dirty one (queries per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drawing/annotations/base_text.h"
#include "gui/syvars.h"
#include "tests/drawing/model/paint_fixture.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_text.h"

namespace {

constexpr int kTexts = 10000;

// The texts stand in a grid of 400 columns and 25 rows, 1 apart across and 10 apart upward: text
// 405 is at (5, 10), because i / 400 is an integer division. The argument 1 + i % 2 is tied to the
// word: words 0 and 2 always get 1, words 1 and 3 always get 2.
std::vector<std::unique_ptr<TaText>> Texts() {
    std::vector<std::unique_ptr<TaText>> v;
    const char* words[] = {"\xC0", "\xC2\xE8\xE4 \xC1", "12,5", "\xD0\xE0\xE7\xF0\xE5\xE7 \xC0-\xC0"};
    for (int i = 0; i < kTexts; ++i)
        v.push_back(std::make_unique<TaText>(
            MbPlacement(MbCartPoint(i % 400, i / 400 * 10), MbVector(1, 0), MbVector(0, 1)), false, 1 + i % 2,
            words[i % 4]));
    return v;
}

void PaintTexts(benchmark::State& state, bool dropFonts) {
    auto texts = Texts();
    model_test::PaintScope scope(1.0);
    scope.tool.sumScale = 1.0;
    for (auto _ : state) {
        // Clearing the shared fonts is not enough, since a text keeps an outScale of its own; -1
        // cannot equal the scale of 1 set above. This reset runs inside the timed loop, so the
        // "dropped" figure includes a walk over the 10,000 texts.
        if (dropFonts) {
            WindowsFontsSaver::Get().Clear();
            for (auto& t : texts) t->GetText()->outScale = -1.0f;
        }
        for (auto& t : texts) t->Out();
    }
    state.SetItemsProcessed(state.iterations() * kTexts);
}

void BM_PaintTextsFontsKept(benchmark::State& state) { PaintTexts(state, false); }
void BM_PaintTextsFontsDropped(benchmark::State& state) { PaintTexts(state, true); }
BENCHMARK(BM_PaintTextsFontsKept)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintTextsFontsDropped)->Unit(benchmark::kMillisecond);

// An annotation whose primitives are a polyline of 16 points.
class Sample : public MdPlGabAnnObj {
public:
    // The remainders keep the points within 0 to 96 by 0 to 88 and make the shape depend on the
    // seed. Seed 1 gives its point 2 the coordinates (7 + 26, 3 + 10) = (33, 13).
    explicit Sample(int seed) : MdPlGabAnnObj(MbPlacement(), nullptr) {
        for (int i = 0; i < 16; ++i)
            points[i] = MbCartPoint((seed * 7 + i * 13) % 97, (seed * 3 + i * 5) % 89);
    }
    // The box is emptied first because Include only widens it; without that, points of an earlier
    // shape would stay inside the extent. The walk over 16 points is the work that a dirty
    // annotation adds to a query.
    void CalcGabarit() override {
        gabarit_.SetEmpty();
        for (const MbCartPoint& p : points) gabarit_.Include(p);
    }
    MbCartPoint points[16];
};

constexpr int kAnnotations = 100000;

void Extents(benchmark::State& state, bool dirty) {
    std::vector<std::unique_ptr<Sample>> objects;
    for (int i = 0; i < kAnnotations; ++i) objects.push_back(std::make_unique<Sample>(i));
    for (auto _ : state) {
        // The union starts anew in each pass, so a pass does not begin with a box that already
        // covers everything.
        MbRect all;
        for (auto& o : objects) {
            // The mark is set right before the query, since a query may leave a fresh extent
            // behind; marking once before the loop would make only the first pass a dirty one.
            if (dirty) o->SetGabaritDirty();
            o->AddYourGabaritTo(all);
        }
        benchmark::DoNotOptimize(all);
    }
    state.SetItemsProcessed(state.iterations() * kAnnotations);
}

void BM_ExtentCached(benchmark::State& state) { Extents(state, false); }
void BM_ExtentDirty(benchmark::State& state) { Extents(state, true); }
BENCHMARK(BM_ExtentCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtentDirty)->Unit(benchmark::kMillisecond);

} // namespace
