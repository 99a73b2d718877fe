// Curve objects: merging a stretch into 10 and 1,000 hide pairs (stretches
// per second), writing and reading 10,000 parametric segments (segments per
// second), and painting 10,000 annotation segments with arrows into a
// recording context (segments per second).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "drawing/model/doc_options.h"
#include "drawing/shapes/line_seg_obj.h"
#include "gui/syvars.h"
#include "storage/membuf.h"
#include "tests/drawing/model/paint_fixture.h"

namespace {

const WsStyleId kSolid(1, WsStyleId::wsOptionStyle);

// A segment of length 4n with n hide pairs [4i, 4i + 1]; each iteration
// merges a stretch that joins two of them and restores the pairs.
void BM_AddHidePair(benchmark::State& state) {
    const int n = int(state.range(0));
    MdAnnLineSeg seg(kSolid, MbCartPoint(0, 0), MbCartPoint(4.0 * n, 0));
    for (int i = 0; i < n; ++i) seg.hidePairs.Add(MdHidePair{4.0 * i, 4.0 * i + 1});
    const SArray<MdHidePair> pairs = seg.hidePairs;
    int i = 0;
    for (auto _ : state) {
        const double at = 4.0 * (i++ % (n - 1));
        seg.AddHidePair(at + 0.5, at + 4.5);
        benchmark::DoNotOptimize(seg.hidePairs.Count());
        state.PauseTiming();
        seg.hidePairs = pairs;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AddHidePair)->Arg(10)->Arg(1000);

constexpr int kSegments = 10000;

std::vector<std::unique_ptr<MdGeoLineSeg>> Segments() {
    std::vector<std::unique_ptr<MdGeoLineSeg>> v;
    for (int i = 0; i < kSegments; ++i)
        v.push_back(
            std::make_unique<MdGeoLineSeg>(MbCartPoint(i, 0), MbCartPoint(i + 1, 2), kSolid, nullptr));
    return v;
}

void BM_WriteSegments(benchmark::State& state) {
    const auto segs = Segments();
    for (auto _ : state) {
        membuf image;
        writer out(image, 0);
        for (const auto& s : segs) out.writeObjectPointer(s.get());
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_WriteSegments)->Unit(benchmark::kMillisecond);

void BM_ReadSegments(benchmark::State& state) {
    const auto segs = Segments();
    membuf image;
    {
        writer out(image, 0);
        for (const auto& s : segs) out.writeObjectPointer(s.get());
    }
    for (auto _ : state) {
        reader in(image, 0);
        for (int i = 0; i < kSegments; ++i) delete in.readObjectPointer();
    }
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_ReadSegments)->Unit(benchmark::kMillisecond);

void BM_PaintAnnotationSegments(benchmark::State& state) {
    const int saved = SyVars::mode;
    SyVars::mode = 2; // full drawing: terminators and arrow gaps
    GrDocOpt::Current()->b14083 = false;
    std::vector<std::unique_ptr<MdAnnLineSeg>> segs;
    for (int i = 0; i < kSegments; ++i) {
        auto s = std::make_unique<MdAnnLineSeg>(kSolid, MbCartPoint(i % 100, i / 100),
                                                MbCartPoint(i % 100 + 20, i / 100));
        s->endTerminator = WsStyleId(60, WsStyleId::wsOptionStyle);
        segs.push_back(std::move(s));
    }
    for (auto _ : state) {
        model_test::PaintScope scope(10.0);
        for (const auto& s : segs) s->Out();
        benchmark::DoNotOptimize(scope.dc->moves.size());
    }
    GrDocOpt::Current()->b14083 = true;
    SyVars::mode = saved;
    state.SetItemsProcessed(state.iterations() * kSegments);
}
BENCHMARK(BM_PaintAnnotationSegments)->Unit(benchmark::kMillisecond);

} // namespace
