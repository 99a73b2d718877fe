// Dimensions: regenerating and measuring 100,000 dimension texts with a fit
// against the same without one; alternating two designations (each lookup
// reads its table from the library) against asking for one; rebuilding
// 100,000 linear dimensions (texts, dimensions or lookups per second).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "drawing/dimensions/fits.h"
#include "drawing/dimensions/lin_dim.h"
#include "drawing/model/abstract_view.h"
#include "tools/z5tolmake/iso286.h"

namespace {

constexpr int kCount = 100000;

// The ISO 286 library in a scratch file for the length of a benchmark.
struct Library {
    Library() : path("/tmp/z5bench-" + std::to_string(long(::getpid())) + ".tol") {
        WriteQualityLib(path, Iso286Fits());
        GrQualityBank::SetLibraryPath(path);
        GrQualityBank::Drop();
    }
    ~Library() {
        GrQualityBank::Drop();
        GrQualityBank::SetLibraryPath("");
        std::remove(path.c_str());
    }
    std::string path;
};

void Texts(benchmark::State& state, const char* fit) {
    Library lib;
    MdDimensionText text(0, 0);
    const std::string designation = fit;
    for (auto _ : state) {
        for (int i = 0; i < kCount; ++i) {
            text.Regenerate(10.0 + (i % 100) * 0.5, &designation);
            text.CalculateTextGabarit(nullptr);
        }
        benchmark::ClobberMemory();
    }
    state.counters["texts/s"] =
        benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_TextsWithFit(benchmark::State& state) { Texts(state, "f7"); }
void BM_TextsWithoutFit(benchmark::State& state) { Texts(state, ""); }

void Lookups(benchmark::State& state, bool alternate) {
    Library lib;
    GrQualityBank* bank = GrQualityBank::Get(false);
    const int n = 2000;
    for (auto _ : state) {
        double u = 0, l = 0;
        for (int i = 0; i < n; ++i) {
            const char* fit = alternate && (i & 1) ? "H7" : "f7";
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
            d->point2.x += round % 2 ? 0.25 : -0.25;
            d->RebuildByType(nullptr, nullptr, nullptr, nullptr);
        }
    }
    state.counters["dimensions/s"] =
        benchmark::Counter(double(kCount), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

BENCHMARK(BM_TextsWithFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextsWithoutFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlternatingDesignations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneDesignation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RebuildByType)->Unit(benchmark::kMillisecond);
