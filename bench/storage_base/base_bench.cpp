// Containers and the windowed file against their plain counterparts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/containers/sarray.h"
#include "storage/xfile.h"

namespace {

// Sets two in-house structures beside their plain counterparts under equal loads: SArray against
// std::vector, and XFile against stdio. The containers start empty and grow by 1,048,576 single
// additions, so reallocation is part of the figure. The file pair writes 64 MiB and reads it back
// in pieces of 16 or 4096 bytes, which separates the cost per call from the cost per byte. Both
// file benchmarks use the one name from BenchFile, so they must not run at the same time.
void BM_SArrayAdd(benchmark::State& state) {
    for (auto _ : state) {
        SArray<int> a;
        for (int i = 0; i < state.range(0); ++i) a.Add(i);
        benchmark::DoNotOptimize(a.GetAddr());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SArrayAdd)->Arg(1 << 20);

void BM_VectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<int> a;
        for (int i = 0; i < state.range(0); ++i) a.push_back(i);
        benchmark::DoNotOptimize(a.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VectorPushBack)->Arg(1 << 20);

std::string BenchFile() {
    return (std::filesystem::temp_directory_path() / "z5_storage_base_bench.bin").string();
}

// 67,108,864 bytes, a multiple of both piece sizes, so the loops end exactly there after 4,194,304
// or 16,384 calls each way.
constexpr int64_t kFileBytes = 64 << 20;

// 64 MB written in pieces of state.range(0) bytes, then read back.
void BM_XFileWriteRead(benchmark::State& state) {
    std::string name = BenchFile();
    std::vector<char> piece(size_t(state.range(0)), 'z');
    for (auto _ : state) {
        {
            // The inner block closes the written file before it is opened again for reading.
            XFile f(name.c_str(), XFILE_READWRITE | XFileDisposition(plat::CREATE_ALWAYS));
            for (int64_t done = 0; done < kFileBytes; done += state.range(0))
                f.XWrite(piece.data(), uint32_t(piece.size()));
        }
        XFile f(name.c_str(), 0);
        for (int64_t done = 0; done < kFileBytes; done += state.range(0))
            f.XRead(piece.data(), uint32_t(piece.size()));
    }
    std::remove(name.c_str());
    // Doubled because every byte is written once and read once.
    state.SetBytesProcessed(state.iterations() * kFileBytes * 2);
}
BENCHMARK(BM_XFileWriteRead)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_StdioWriteRead(benchmark::State& state) {
    std::string name = BenchFile();
    std::vector<char> piece(size_t(state.range(0)), 'z');
    for (auto _ : state) {
        FILE* out = std::fopen(name.c_str(), "wb");
        for (int64_t done = 0; done < kFileBytes; done += state.range(0))
            std::fwrite(piece.data(), 1, piece.size(), out);
        std::fclose(out);
        FILE* in = std::fopen(name.c_str(), "rb");
        for (int64_t done = 0; done < kFileBytes; done += state.range(0))
            benchmark::DoNotOptimize(std::fread(piece.data(), 1, piece.size(), in));
        std::fclose(in);
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(state.iterations() * kFileBytes * 2);
}
BENCHMARK(BM_StdioWriteRead)->Arg(16)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
