// Raster pictures: loading a 2,000 x 2,000 24-bit picture file and painting
// it (pictures per second), turning it by 30 degrees and converting it to
// grey (images per second), and painting a two-colour picture at zoom 0.05
// and 4 (paints per second).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "drawing/shapes/raster_image.h"
#include "gui/syvars.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/platform/imaging/picture_files.h"

namespace {

// The process number in the name keeps two runs at the same time from sharing a file. The stream
// is a temporary, so it is closed at the end of its statement and the file is complete when the
// path is returned.
std::string WriteFile(const std::string& name, const picture_files::Bytes& bytes) {
    const std::string path =
        (std::filesystem::temp_directory_path() / (name + std::to_string(getpid()))).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

const picture_files::Grid& Large() {
    static const picture_files::Grid grid = picture_files::MakeGrid(2000, 2000, [](int x, int y) {
        // Each byte follows its own ramp and wraps at 256. The point (10, 100) gives 70, 300 - 256
        // = 44 and 110, that is 0x462C6E.
        return std::uint32_t((x * 7) & 0xFF) << 16 | ((y * 3) & 0xFF) << 8 | ((x + y) & 0xFF);
    });
    return grid;
}

plat::TDib LargeDib() {
    const picture_files::Bytes b = picture_files::PackedDib(Large(), 24);
    plat::TDib dib;
    dib.Load(b.data(), b.size());
    return dib;
}

void BM_LoadAndPaint2000(benchmark::State& state) {
    const std::string path = WriteFile("raster_bench_large", picture_files::BmpFile(Large(), 24));
    const int colorType = SyVars::colorType;
    // This setting is global, so the old value is kept and put back after the loop for the
    // benchmarks that follow.
    SyVars::colorType = 3;
    for (auto _ : state) {
        // Holder and context are new in each pass, so no picture loaded earlier is reused. Making
        // the 500 x 500 context is part of the time.
        CSRaster holder(path.c_str());
        model_test::PaintScope scope(1.0, 500, 500);
        holder.Draw(*scope.dc, 0.0, nullptr, 500, 500);
        benchmark::DoNotOptimize(holder.Status());
    }
    SyVars::colorType = colorType;
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadAndPaint2000)->Unit(benchmark::kMillisecond);

void BM_Turn30Degrees(benchmark::State& state) {
    const plat::TDib dib = LargeDib();
    // The angle is pi / 6, or 30 degrees. The source is const and made before the loop, so every
    // pass turns the same picture.
    for (auto _ : state) benchmark::DoNotOptimize(TurnDib(dib, std::acos(-1.0) / 6).BlockSize());
}
BENCHMARK(BM_Turn30Degrees)->Unit(benchmark::kMillisecond);

void BM_GreyConversion(benchmark::State& state) {
    const plat::TDib dib = LargeDib();
    for (auto _ : state) benchmark::DoNotOptimize(ColoredImage(0, dib).BlockSize());
}
BENCHMARK(BM_GreyConversion)->Unit(benchmark::kMillisecond);

// A 2,000 x 2,000 two-colour picture drawn 100 pixels wide (zoom 0.05) or
// 8,000 pixels wide (zoom 4) through a 400 x 400 context.
void BM_TwoColourPaint(benchmark::State& state) {
    // Benchmark arguments are whole numbers, so the zoom comes in hundredths: 5 means 0.05 and 400
    // means 4.
    const double zoom = double(state.range(0)) / 100;
    // A checkerboard of 50-pixel squares, 40 by 40 of them.
    const picture_files::Grid two = picture_files::MakeGrid(
        2000, 2000, [](int x, int y) { return (x / 50 + y / 50) % 2 ? 0xFFFFFFu : 0u; });
    const picture_files::Bytes b = picture_files::PackedDib(two, 1);
    plat::TDib dib;
    dib.Load(b.data(), b.size());
    CSRaster holder;
    holder.LoadDIB(dib);
    const std::uint32_t colour = 0xFF;
    model_test::PaintScope scope(1.0, 400, 400);
    // At zoom 4 the picture is 8,000 units wide and high, so the 400 x 400 context can show only
    // 1/400 of its area.
    const double size = 2000 * zoom;
    // Loading is done before the loop and the same holder is drawn in each pass, so only painting
    // is timed.
    for (auto _ : state) holder.Draw(*scope.dc, 0.0, &colour, size, size);
}
BENCHMARK(BM_TwoColourPaint)->Arg(5)->Arg(400)->Unit(benchmark::kMillisecond);

} // namespace
