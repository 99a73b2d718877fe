// Resolving ids through a bank over a container of 2,000 definitions, and
// loading library bodies.
#include <benchmark/benchmark.h>

#include <memory>

#include "documents/style_bank.h"
#include "tests/documents/styles/styles_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using stytest::TestStyle;
// The redirect chain and the step in RunGetStyle both count on this number: it is even, so an even
// i always has a successor, and it shares no factor with 997.
constexpr int kDefinitions = 2000;
constexpr int kLibraryStyles = 1000;
const char* const kRoot = "curve user style library";

// Option styles, a container and a bank resolving through them; a library
// of kDefinitions styles for the library case.
struct Fixture {
    enum Kind { Direct, Redirected, Library };

    // Everything up to the bank is built here, outside the timed loop. The library writer lives
    // only inside its if block, so it is destroyed before the bank first reads the file.
    explicit Fixture(Kind kind) : local(kRoot, "doc") {
        for (int i = 0; i < 16; ++i) options.Add(new TestStyle("option", double(i)));
        std::string path = dir.file("bench.lcs");
        if (kind == Library) {
            stytest::LibWriter w(path, kRoot);
            for (int i = 0; i < kDefinitions; ++i) w.Put(TestStyle("lib", double(i + 1)));
        }
        for (int i = 0; i < kDefinitions; ++i) {
            WsStyleDefinition* def = nullptr;
            if (kind == Library) {
                // Definition i matches the library style written with i + 1. Its body is freed at
                // once, so the GetStyle pass at the end of the constructor has to fetch it from
                // the file.
                auto* lib = new WsStyleLibDefinition(new TestStyle("lib", double(i + 1)), path, 0);
                lib->FreeStyleBody();
                def = lib;
            } else {
                def = new WsStyleDefinition(new TestStyle("local", double(i)));
            }
            def->SetId(WsStyleId(uint16_t(i), WsStyleId::wsLocalStyle));
            // Redirected: each definition stands for the one after it (the
            // last for an option style), a chain of one link per lookup.
            if (kind == Redirected) {
                def->SetFlags(WsStyleDefinition::kBad | WsStyleDefinition::kRedirected);
                // Even i points to the next local definition, odd i to an option style: 0 goes to
                // local 1, local 1 to option 1, and 1999 to option 15.
                def->SetRedirectId(i + 1 < kDefinitions && i % 2 == 0
                                       ? WsStyleId(uint16_t(i + 1), WsStyleId::wsLocalStyle)
                                       : WsStyleId(uint16_t(i % 16), WsStyleId::wsOptionStyle));
            }
            static_cast<PArray<WsStyleDefinition>&>(local).Add(def);
        }
        bank.SetOptionsStyles(&options);
        bank.SetLocalStyles(&local);
        // Without this pass the first 2,000 timed lookups would include file reads.
        if (kind == Library) // bodies load on first use
            for (int i = 0; i < kDefinitions; ++i)
                bank.GetStyle(WsStyleId(uint16_t(i), WsStyleId::wsLocalStyle));
    }

    // Members are destroyed in reverse order, so the bank goes before the containers it points to,
    // and the folder with the library file goes last.
    z5test::TempDir dir;
    PArray<WsStyle> options{0, 1, true};
    WsStyleDefinitionContainer local;
    stytest::TestBank bank;
};

void RunGetStyle(benchmark::State& state, Fixture::Kind kind) {
    Fixture f(kind);
    uint16_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.bank.GetStyle(WsStyleId(n, WsStyleId::wsLocalStyle)));
        // 997 and 2000 have no common factor, so every id comes up once before one repeats: 0,
        // 997, 1994, 991. The sum stays below 2997 and fits 16 bits.
        n = uint16_t((n + 997) % kDefinitions); // spread over the whole list
    }
}

void BM_GetStyleDirect(benchmark::State& state) { RunGetStyle(state, Fixture::Direct); }
void BM_GetStyleRedirected(benchmark::State& state) { RunGetStyle(state, Fixture::Redirected); }
void BM_GetStyleLibrary(benchmark::State& state) { RunGetStyle(state, Fixture::Library); }
BENCHMARK(BM_GetStyleDirect);
BENCHMARK(BM_GetStyleRedirected);
BENCHMARK(BM_GetStyleLibrary);

void BM_LoadStyleBody(benchmark::State& state) {
    z5test::TempDir dir;
    std::string path = dir.file("load.lcs");
    {
        stytest::LibWriter w(path, kRoot);
        for (int i = 0; i < kLibraryStyles; ++i) w.Put(TestStyle("lib", double(i + 1)));
    }
    // Names the style with value 500, which the loop above wrote as its 500th.
    WsStyleLibDefinition def(new TestStyle("lib", double(kLibraryStyles / 2)), path, 0);
    for (auto _ : state) {
        // Each iteration must drop the body first, or the load would find one already there.
        def.FreeStyleBody();
        def.LoadStyleBody(kRoot);
        benchmark::DoNotOptimize(def.Body());
    }
    if (!def.Body()) state.SkipWithError("the body did not load");
}
BENCHMARK(BM_LoadStyleBody);

} // namespace
