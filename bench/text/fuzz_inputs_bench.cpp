// The editable-text fuzz target's slow inputs, run as the target runs them:
// read, edited, laid out into a box of 60 x 40 and written back.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/text_edit/edit_text_run.h"

namespace {

void RunSeed(benchmark::State& state, const char* name) {
    std::ifstream file(std::string(Z5_SOURCE_DIR "/fuzz/text_edit/corpus/") + name, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        state.SkipWithError("no such seed");
        return;
    }
    fuzz::QuietMessageBoxes();
    for (auto _ : state) fuzz_text_edit::Run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// A flow whose structure begins without their members (a damaged file).
BENCHMARK_CAPTURE(RunSeed, timeout_text_flow, "timeout-text-flow")->Unit(benchmark::kMillisecond);
// The same five bytes apart.
BENCHMARK_CAPTURE(RunSeed, slow_text_flow_variant, "slow-text-flow-variant")->Unit(benchmark::kMillisecond);

} // namespace
