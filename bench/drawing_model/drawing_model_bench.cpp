// Extents, walks and streams of a view of 100,000 objects: 80,000 geometric
// and 10,000 annotation objects, and 1,000 macro objects of 10 objects each
// (every other one with a placement). Each benchmark reports objects per
// second as items.
#include <benchmark/benchmark.h>

#include <memory>

#include "drawing/model/abstract_view.h"
#include "drawing/model/layers.h"
#include "drawing/model/macro_obj.h"
#include "drawing/model/objects_list.h"
#include "storage/membuf.h"
#include "tests/drawing/model/model_fixture.h"

using model_test::FixtureObj;

namespace {

// The 1,000 macro objects hold 10 objects each, so kObjects is 80,000 + 10,000 + 10,000 = 100,000.
// The macros themselves are not counted in it.
constexpr int kGeo = 80000, kAnn = 10000, kMacros = 1000, kPerMacro = 10;
constexpr int kObjects = kGeo + kAnn + kMacros * kPerMacro;

// Lays the boxes on a grid, 1,000 to a row and 3 units apart, each 2 wide and 1 high. For i = 2345
// the remainder 345 gives x = 1035 and the whole quotient 2 gives y = 6, so the box runs from
// (1035, 6) to (1037, 7).
MbRect Box(int i) {
    const double x = (i % 1000) * 3.0, y = (i / 1000) * 3.0;
    return MbRect(x, y, x + 2.0, y + 1.0);
}

std::unique_ptr<MdAbstractView> MakeView() {
    auto view = std::make_unique<MdAbstractView>();
    MdObjectsList& list = view->GetObjects();
    for (int i = 0; i < kGeo; ++i)
        list.Add(*new FixtureObj(mdk_Geometric, mdt_LineSeg, Box(i), uint8_t(i % 4)), *view);
    // The index starts again at 0, so the annotation boxes lie exactly over those of the first
    // 10,000 geometric objects.
    for (int i = 0; i < kAnn; ++i)
        list.Add(*new FixtureObj(mdk_Annotation, mdt_Text, Box(i), uint8_t(i % 4)), *view);
    for (int m = 0; m < kMacros; ++m) {
        auto* macro = new MdMacroObj(view.get(), 255);
        // Members alternate between geometric (even i) and annotation (odd i). Their boxes
        // continue from macro to macro: macro 12 takes boxes 120 to 129.
        for (int i = 0; i < kPerMacro; ++i)
            macro->GetObjs()->Add(*new FixtureObj(i % 2 ? mdk_Annotation : mdk_Geometric,
                                                  i % 2 ? mdt_Text : mdt_LineSeg, Box(m * kPerMacro + i),
                                                  uint8_t(i % 4)),
                                  *macro);
        // The odd macros, 500 of them, get axes turned by a quarter turn and an origin shifted by
        // m, so the extent code meets both placed and unplaced macros.
        if (m % 2) {
            const MbPlacement at({m * 1.0, 0.0}, {0, 1}, {-1, 0});
            macro->SetPlacement(&at);
        }
        list.Add(*macro, *view);
    }
    return view;
}

// The view is built at the first call and then shared by the benchmarks. They call this before
// their timed loops, so the building is not measured, but whatever state one benchmark leaves in
// the view is what the next one finds.
MdAbstractView& SharedView() {
    static std::unique_ptr<MdAbstractView> view = MakeView();
    return *view;
}

// Marks every extent stale, the lists of the macros included.
void MarkStale(MdObjectsList& list) {
    list.SetStaleByKind(mdk_Composite);
    // Each macro has its own list, so the marking calls itself on it. It ends at a list without
    // composite objects, here after one level, as the macros hold only simple objects.
    for (ListItem<MdCompObj>* n = list.CompObjects().Head(); n; n = n->next) MarkStale(*n->item->GetObjs());
}

void BM_CalculateGabarit(benchmark::State& state) {
    MdObjectsList& list = SharedView().GetObjects();
    for (auto _ : state) {
        // Marking is repeated in each pass so that the calculation does not find the extents of
        // the pass before. It is inside the timing, so its walk over the 1,000 macros counts too.
        MarkStale(list);
        benchmark::DoNotOptimize(list.CalculateGabarit());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_AddYourGabaritCached(benchmark::State& state) {
    MdObjectsList& list = SharedView().GetObjects();
    // Brings the extents up to date before the loop, so the first timed pass does not pay for
    // them.
    list.CalculateGabarit();
    for (auto _ : state) {
        MdCalcGabData data;
        list.AddYourGabarit(data, false);
        benchmark::DoNotOptimize(data.gabarit);
    }
    // The count is the full number of objects however few the call visits, which keeps the rate
    // comparable with the other extent benchmarks.
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_AddYourGabaritDetailed(benchmark::State& state) {
    MdObjectsList& list = SharedView().GetObjects();
    list.CalculateGabarit();
    for (auto _ : state) {
        MdCalcGabData data;
        list.AddYourGabarit(data, true);
        benchmark::DoNotOptimize(data.gabarit);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_CalcViewedGab(benchmark::State& state) {
    MdObjectsList& list = SharedView().GetObjects();
    MdLayersContainer layers;
    layers.CreateNewLayer(0, 0);
    layers.CreateNewLayer(1, MoViewAndLayerState::kHidden);
    layers.CreateNewLayer(2, 0);
    GrFilter filter(nullptr, nullptr, GrFilter::kHiddenLayersPass);
    for (auto _ : state) {
        // The result is made anew in each pass, so no pass starts from an extent gathered earlier.
        MdCalcGabData data;
        list.CalcViewedGab(data, layers, &filter);
        benchmark::DoNotOptimize(data.gabarit);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_IteratorWalk(benchmark::State& state) {
    MdObjectsList& list = SharedView().GetObjects();
    // The walk is counted by top-level entries, with a macro as one: 80,000 + 10,000 + 1,000 =
    // 91,000 rather than kObjects.
    const int64_t top = kGeo + kAnn + kMacros;
    for (auto _ : state) {
        int n = 0;
        // Summing the layers gives the loop a result that DoNotOptimize can keep, so the walk is
        // not removed as dead code.
        for (MdOLIterator it(list, MdOLIterator::All); it; ++it) n += it.Current()->GetLayer();
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * top);
}

void BM_ViewWrite(benchmark::State& state) {
    MdAbstractView& view = SharedView();
    for (auto _ : state) {
        membuf image;
        writer out(image, 0);
        MdAbstractView::Write(out, &view);
        benchmark::DoNotOptimize(out.good());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ViewRead(benchmark::State& state) {
    membuf image;
    {
        // The block ends the writer's life before a reader is opened on the image. The image is
        // written once, outside the timing.
        writer out(image, 0);
        MdAbstractView::Write(out, &SharedView());
    }
    for (auto _ : state) {
        reader in(image, 0);
        // The view is local to the pass, so the time includes destroying the objects just read as
        // well as reading them.
        MdAbstractView view;
        MdAbstractView::Read(in, &view);
        view.ReadingEnd();
        benchmark::DoNotOptimize(view.GetObjects().Count());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

BENCHMARK(BM_CalculateGabarit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddYourGabaritCached);
BENCHMARK(BM_AddYourGabaritDetailed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcViewedGab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IteratorWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewRead)->Unit(benchmark::kMillisecond);

} // namespace
