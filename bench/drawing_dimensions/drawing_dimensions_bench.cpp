// Dimensions: regenerating and measuring 100,000 dimension texts with a fit
// against the same without one; alternating two designations (each lookup
// reads its table from the library) against asking for one; rebuilding
// 100,000 linear dimensions; following the base lines (InitFromBaseCurves)
// and rebuilding the primitives (ConstructAllPrimitives) of 100,000 angular
// and arc-length dimensions against 100,000 linear ones; following the base
// curve of 100,000 circle dimensions (texts, dimensions or lookups per
// second).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "drawing/dimensions/ang_dim.h"
#include "drawing/dimensions/arc_dim.h"
#include "drawing/dimensions/circle_dim.h"
#include "drawing/dimensions/fits.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/model/abstract_view.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "tools/z5tolmake/iso286.h"

namespace {

constexpr int kCount = 100000;

// The ISO 286 library in a scratch file for the length of a benchmark.
struct Library {
    // The process id keeps two runs at once from writing the same file. The library is written
    // first, then the path is set, and the bank is dropped last, so that tables kept from an
    // earlier path are not used for the new one.
    Library() : path("/tmp/z5bench-" + std::to_string(long(::getpid())) + ".tol") {
        WriteQualityLib(path, Iso286Fits());
        GrQualityBank::SetLibraryPath(path);
        GrQualityBank::Drop();
    }
    // The bank is let go while its file still exists; only then is the path reset and the file
    // deleted. The benchmarks declare the library first, so this runs after their dimensions are
    // gone.
    ~Library() {
        GrQualityBank::Drop();
        GrQualityBank::SetLibraryPath("");
        std::remove(path.c_str());
    }
    std::string path;
};

// Both cases write the library and run the same loop, and only the designation differs, so the gap
// between their rates is the cost of the fit.
void Texts(benchmark::State& state, const char* fit) {
    Library lib;
    MdDimensionText text(0, 0);
    // The string is built once, outside the loop, so that turning the literal into a string is not
    // part of the time per text.
    const std::string designation = fit;
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            // The sizes run from 10 to 59.5 in steps of 0.5 and start over after 100 texts, so
            // neighbouring texts differ: i = 123 gives 21.5.
            text.Regenerate(10.0 + (i % 100) * 0.5, &designation);
            text.CalculateTextGabarit(nullptr);
        }
        // Nothing reads the text afterwards, so this makes the compiler treat its memory as used
        // and keep the writes.
        benchmark::ClobberMemory();
    }
    // This flag multiplies the value by the number of passes and divides by the time, so the count
    // given is that of one pass: 10 passes in 2 seconds show 500,000 texts per second.
    state.counters["texts/s"] =
        benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TextsWithFit(benchmark::State& state) { Texts(state, "f7"); }
void BM_TextsWithoutFit(benchmark::State& state) { Texts(state, ""); }

void Lookups(benchmark::State& state, bool alternate) {
    Library lib;
    // The bank is fetched once, after the library is in place, so the loop times only the lookups.
    GrQualityBank* bank = GrQualityBank::Get(false);
    const int n = 2000;
    for (auto _ : state) {
        double u = 0, l = 0;
        for (int i = 0; i < n; ++i) {
            // With alternate set, even lookups ask for f7 and odd ones for H7. As n is even, a
            // pass ends on H7 and the next starts on f7, so no two lookups in a row share a
            // designation, even across passes.
            const char* fit = alternate && (i & 1) ? "H7" : "f7";
            // A null bank is caught by the short circuit, and the lookup is then skipped.
            benchmark::DoNotOptimize(bank && bank->GetDefects(fit, 25.0, u, l));
        }
    }
    state.counters["lookups/s"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_AlternatingDesignations(benchmark::State& state) { Lookups(state, true); }
void BM_OneDesignation(benchmark::State& state) { Lookups(state, false); }

void BM_RebuildByType(benchmark::State& state) {
    Library lib;
    MdAbstractView view;
    std::vector<std::unique_ptr<MdLinDim>> dims;
    for (int i = 0; i < kCount; ++i) {
        // Every second dimension has a fit, so the rate is an average over dimensions with and
        // without a table lookup.
        auto d = std::make_unique<MdLinDim>(view, i % 2 ? "H7" : "");
        d->BaseInit(MbCartPoint(0, 0), MbCartPoint(10 + i % 50, i % 7));
        MbCartPoint where(5, 10);
        d->InitDimLineAndText(where);
        dims.push_back(std::move(d));
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (auto& d : dims) {
            // The end point moves by 0.25 and back in turn, so each rebuild meets a length that
            // has changed since the last one, and the dimensions do not drift however many passes
            // run: the first goes 10, 10.25, 10.
            d->point2.x += round % 2 ? 0.25 : -0.25;
            d->RebuildByType(nullptr, nullptr, nullptr, nullptr);
        }
    }
    state.counters["dimensions/s"] =
        benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

// Shared by the benchmarks that go through kCount dimensions in a pass, so that their rates have
// the same name and can be compared. It reports one pass's count and leaves the scaling to the
// library.
void PerDimension(benchmark::State& state) {
    state.counters["dimensions/s"] =
        benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

const WsStyleId kThin(1, WsStyleId::wsOptionStyle);
// The 100,000 dimensions take these shapes in turn, so one shape is the base of 2,000 dimensions.
constexpr int kShapes = 50;

// Linear dimensions between points whose distance varies, as the baseline.
std::vector<std::unique_ptr<MdLinDim>> LinearDimensions(MdAbstractView& view) {
    std::vector<std::unique_ptr<MdLinDim>> dims;
    for (int i = 0; i < kCount; ++i) {
        auto d = std::make_unique<MdLinDim>(view, "");
        // The horizontal distance runs from 10 to 59 and the height from 0 to 6. The base points
        // are set before the dimension line and the text are placed.
        d->BaseInit(MbCartPoint(0, 0), MbCartPoint(10 + i % kShapes, i % 7));
        MbCartPoint where(5, 10);
        d->InitDimLineAndText(where);
        dims.push_back(std::move(d));
    }
    return dims;
}

// Angular dimensions on pairs of segments from the origin.
struct AngularSet {
    explicit AngularSet(MdAbstractView& view) {
        for (int k = 0; k < kShapes; ++k) {
            // The angles run from 0.2 to 2.65 radians, so no pair of segments is parallel.
            const double a = 0.2 + 0.05 * k;
            segments.push_back(std::make_unique<MdGeoLineSeg>(MbCartPoint(0, 0), MbCartPoint(10, 0), kThin, &view));
            segments.push_back(std::make_unique<MdGeoLineSeg>(
                MbCartPoint(0, 0), MbCartPoint(10 * std::cos(a), 10 * std::sin(a)), kThin, &view));
        }
        const double r = 20;
        for (int i = 0; i < kCount; ++i) {
            auto d = std::make_unique<MdAngDim>(&view, true);
            // Segments are stored in pairs, the horizontal one at the even index and the inclined
            // one after it: i = 53 uses shape 3, the segments 6 and 7.
            d->baseSegment1 = segments[2 * (i % kShapes)].get();
            d->baseSegment2 = segments[2 * (i % kShapes) + 1].get();
            // The first placement is given a radius of 20. The timed calls pass null in its place,
            // so they work from what this call has set up.
            d->InitFromBaseCurves(nullptr, &r);
            dims.push_back(std::move(d));
        }
    }
    // The dimensions hold bare pointers to these segments, so the segments are declared first and
    // are destroyed last.
    std::vector<std::unique_ptr<MdGeoLineSeg>> segments;
    std::vector<std::unique_ptr<MdAngDim>> dims;
};

// Arc-length dimensions on arcs of the view.
struct ArcLengthSet {
    explicit ArcLengthSet(MdAbstractView& view) {
        for (int k = 0; k < kShapes; ++k) {
            // Radius and end angle both grow with k: shape 10 has the radius 20 and an end angle
            // of 1, the last one 59 and 2.95.
            arcs.push_back(std::make_unique<MdGeoArc>(MbArc(MbCartPoint(0, 0), 10 + k, 0, 0.5 + 0.05 * k, 1), kThin));
            // Unlike the segments above, the arc gets no view through its constructor, so it is
            // attached to the view here.
            arcs.back()->SetOwner(&view);
        }
        for (int i = 0; i < kCount; ++i) {
            auto d = std::make_unique<MdArcDim>(&view);
            MdGeoArc& arc = *arcs[i % kShapes];
            // The dimension is laid out 5 outside its arc and only then tied to it. The tie is
            // needed by the timed InitFromBaseCurve, which is handed no arc and has to find it
            // through the dimension.
            d->InitFromArc(&view, arc.arc, arc.arc.GetRadius() + 5, false);
            d->SetBaseCurve(&arc, false);
            dims.push_back(std::move(d));
        }
    }
    // Declared before the dimensions, which keep pointers to these arcs, so that the arcs outlive
    // them.
    std::vector<std::unique_ptr<MdGeoArc>> arcs;
    std::vector<std::unique_ptr<MdArcDim>> dims;
};

// The linear baseline goes through RebuildByType, with its four pointers null. Nothing moves
// between passes, unlike in BM_RebuildByType, so the same geometry is worked out again each time.
void BM_InitFromBaseCurves_Linear(benchmark::State& state) {
    MdAbstractView view;
    auto dims = LinearDimensions(view);
    for (auto _ : state)
        for (auto& d : dims) d->RebuildByType(nullptr, nullptr, nullptr, nullptr);
    PerDimension(state);
}

// The base segments stay still, so a pass measures the following itself and not the reaction to a
// change. The result goes to DoNotOptimize to keep the call from being dropped.
void BM_InitFromBaseCurves_Angular(benchmark::State& state) {
    MdAbstractView view;
    AngularSet set(view);
    for (auto _ : state)
        for (auto& d : set.dims) benchmark::DoNotOptimize(d->InitFromBaseCurves(nullptr, nullptr));
    PerDimension(state);
}

void BM_InitFromBaseCurves_ArcLength(benchmark::State& state) {
    MdAbstractView view;
    ArcLengthSet set(view);
    for (auto _ : state)
        for (auto& d : set.dims) d->InitFromBaseCurve(nullptr, false, nullptr);
    PerDimension(state);
}

// The dimensions come from the same builder as in the other linear baseline, but here only the
// primitives are made again.
void BM_ConstructAllPrimitives_Linear(benchmark::State& state) {
    MdAbstractView view;
    auto dims = LinearDimensions(view);
    for (auto _ : state)
        for (auto& d : dims) d->ConstructAllPrimitives(&view, false, nullptr, nullptr);
    PerDimension(state);
}

void BM_ConstructAllPrimitives_Angular(benchmark::State& state) {
    MdAbstractView view;
    AngularSet set(view);
    // The radius given to the build is 25, not the 20 with which the set was placed. It is kept
    // outside the loop because the call takes its address.
    const double r = 25;
    for (auto _ : state)
        for (auto& d : set.dims) d->ConstructAllPrimitives(&view, &r, false, nullptr, false);
    PerDimension(state);
}

// No radius is passed here, unlike in the angular case, so the primitives are built from the
// placement made when the set was constructed.
void BM_ConstructAllPrimitives_ArcLength(benchmark::State& state) {
    MdAbstractView view;
    ArcLengthSet set(view);
    for (auto _ : state)
        for (auto& d : set.dims) d->ConstructAllPrimitives(&view, nullptr, nullptr, nullptr);
    PerDimension(state);
}

void BM_BaseObjectChanged_Circle(benchmark::State& state) {
    MdAbstractView view;
    std::vector<std::unique_ptr<MdGeoCircle>> circles;
    for (int k = 0; k < kShapes; ++k)
        circles.push_back(std::make_unique<MdGeoCircle>(MbCartPoint(k, 0), 10 + k, kThin, &view));
    std::vector<std::unique_ptr<MdCircleDim>> dims;
    for (int i = 0; i < kCount; ++i) {
        std::unique_ptr<MdCircleDim> d;
        // Odd dimensions are diameters and even ones radii. The number of circles is even as well,
        // so a circle has dimensions of one kind only: circle 3 has diameters, circle 4 radii.
        if (i % 2)
            d = std::make_unique<MdDiamDim>(&view, "");
        else
            d = std::make_unique<MdRadiusDim>(&view, "");
        d->SetBaseCurve(circles[i % kShapes].get(), true);
        dims.push_back(std::move(d));
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        // The radii change before the dimensions are told, so they meet a circle that differs from
        // the last pass; the next pass takes the change back, as in 10, 10.5, 10. Only 50 circles
        // are touched for 100,000 dimensions, so this adds little to the time.
        for (auto& c : circles) c->circle.radius += round % 2 ? 0.5 : -0.5;
        for (auto& d : dims) benchmark::DoNotOptimize(d->BaseObjectChanged());
    }
    PerDimension(state);
}

} // namespace

// The benchmarks run in the order in which they are registered, so a baseline and the cases
// measured against it stand next to each other in the output.
BENCHMARK(BM_TextsWithFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsWithoutFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlternatingDesignations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDesignation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildByType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitFromBaseCurves_Linear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitFromBaseCurves_Angular)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitFromBaseCurves_ArcLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructAllPrimitives_Linear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructAllPrimitives_Angular)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConstructAllPrimitives_ArcLength)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaseObjectChanged_Circle)->Unit(benchmark::kMillisecond);
