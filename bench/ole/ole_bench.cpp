// The embedded object's storage with the benchmark drawing of 100,000 objects
// (tools/z5sample/benchmark_drawing.h): SavePart and LoadPart through a
// compound file, beside writing the same bytes to a plain file in the same
// run; and synchronous calls to the peer of the full CAD application.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/sample_drawing.h"
#include "platform/ole/embedding.h"
#include "platform/suite/suite.h"
#include "tests/support/viewer_stubs.h"
#include "viewer/editing.h"
#include "viewer/embedding.h"
#include "viewer/open.h"

namespace {

constexpr long kObjects = 100000;

// Makes the folder on the first call. The environment variable has to be set before the peer is
// registered, which is why BM_PeerCalls calls this even though it needs no path.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string made = bench_sample::NewFolder("z5-ole-bench");
        setenv("XDG_CONFIG_HOME", made.c_str(), 1); // the peer's registration stays here
        return made;
    }();
    return folder;
}

// An embedded view showing the benchmark drawing.
MyFrame* EmbeddedDrawing() {
    // Built once and shared by the save, plain write and load benchmarks, so they work on the same
    // document.
    static MyFrame* frame = [] {
        InitViewerModules();
        // Exit handlers and static destructors run in reverse order of registration, so globals
        // completed before this line are still alive when the handler runs.
        std::atexit([] { FreeViewerModules(); }); // before the platform's own globals go
        std::string file = Folder() + "/bench.zdr";
        bench_sample::WriteDrawing(file, kObjects);
        MyFrame* f = z5test::MakeStubFrame();
        CreateOleObject(f, &DocumentClasses()[0]);
        f->View()->ShowDocument(file.c_str(), ReadDocumentFile(file.c_str(), nullptr, nullptr, false), false, -1);
        // Without a document the timings would mean nothing, so the run stops here.
        if (!f->View()->HasDocument()) std::abort();
        return f;
    }();
    return frame;
}

// Size of the document's memory image, not of the file on disk. All three storage benchmarks use
// it as bytes per iteration, which puts their rates on one scale.
double ImageBytes() { return double(EmbeddedDrawing()->View()->Document()->MemoryImageLength()); }

void BM_SaveEmbedded(benchmark::State& state) {
    MyZorvenView* view = EmbeddedDrawing()->View();
    const std::string path = Folder() + "/object.stg";
    for (auto _ : state) {
        auto storage = plat::OleStorage::Create(path);
        // Commit is reached only if SavePart succeeded, and both are part of the measured time.
        if (!view->SavePart(storage.get()) || !storage->Commit()) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * ImageBytes()));
}
BENCHMARK(BM_SaveEmbedded)->Unit(benchmark::kMillisecond);

void BM_PlainFileWrite(benchmark::State& state) {
    const ZorvenDocument* doc = EmbeddedDrawing()->View()->Document();
    const std::string path = Folder() + "/plain.bin";
    for (auto _ : state) {
        // Mode "wb" truncates the file, so each iteration writes the full image again.
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(doc->MemoryImage(), 1, doc->MemoryImageLength(), f) != doc->MemoryImageLength())
            state.SkipWithError("write failed");
        // Closing flushes what stdio still buffers, so it belongs inside the timed loop.
        if (f) std::fclose(f);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * ImageBytes()));
}
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);

void BM_LoadEmbedded(benchmark::State& state) {
    MyZorvenView* view = EmbeddedDrawing()->View();
    const std::string path = Folder() + "/load.stg";
    {
        // The file is written once, untimed, and the scope releases the storage before the loop
        // opens the same path.
        auto storage = plat::OleStorage::Create(path);
        if (!view->SavePart(storage.get()) || !storage->Commit()) std::abort();
    }
    // Loading goes into a second frame, so the shared drawing, whose length is still needed below,
    // is not replaced.
    static MyFrame* other = [] {
        MyFrame* f = z5test::MakeStubFrame();
        CreateOleObject(f, &DocumentClasses()[0]);
        return f;
    }();
    for (auto _ : state) {
        auto storage = plat::OleStorage::Open(path);
        if (!other->View()->LoadPart(storage.get()) || !other->View()->HasDocument())
            state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * ImageBytes()));
}
BENCHMARK(BM_LoadEmbedded)->Unit(benchmark::kMillisecond);

void BM_PeerCalls(benchmark::State& state) {
    Folder();
    if (!plat::RegisterSuiteServer(Z5_SUITE)) std::abort();
    ZorvenAutomation peer;
    peer.Connect(plat::kSuiteProgId);
    // One item is one call to the peer, with its result kept from being optimized away.
    for (auto _ : state) benchmark::DoNotOptimize(peer.CloseAutoDocument(0));
    state.SetItemsProcessed(state.iterations());
    // Quit goes through the connection and so has to come before Drop.
    peer.Quit();
    peer.Drop();
}
BENCHMARK(BM_PeerCalls);

} // namespace
