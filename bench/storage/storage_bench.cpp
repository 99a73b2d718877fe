// Speed of the storage engine beside plain file I/O of the same bytes:
//   - a 100 MB entry stream written and read through a catalog file;
//   - the same 100 MB written and read with stdio;
//   - opening a catalog of 10,000 entries;
//   - 1,000,000 small objects streamed, each shared and referred to again.
// Throughput is reported as bytes_per_second (MB/s) and items_per_second.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/catalog.h"
#include "storage/membuf.h"

namespace {

// Measures the catalog store in three ways: bulk throughput against stdio, the cost of opening and
// updating a catalog with many entries, and object streaming with back-references. The bulk
// benchmarks all move the same amount in the same chunks, taken from one shared pattern, so their
// rates compare directly. writeBigCatalog serves both as the timed work of the write benchmark and
// as the preparation of the read one. Object streaming goes through a memory buffer, so no disk
// time enters it. Files get their names from scratch and are removed at the end of each benchmark.
constexpr std::size_t kStreamBytes = 100u << 20;
// Must divide kStreamBytes, since the loops add whole chunks until they reach it: 104,857,600 /
// 65,536 = 1600 chunks. Any other size would write more bytes than are reported.
constexpr std::size_t kChunk = 64u << 10;

// The process id in the name keeps two runs at the same time from using each other's files.
std::string scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path();
    return (dir / ("z5bench-" + std::to_string(getpid()) + "-" + name)).string();
}

const std::vector<char>& chunk() {
    static const std::vector<char> bytes = [] {
        std::vector<char> b(kChunk);
        // The product is cut to its low byte, so index 9 gives 279 - 256 = 23. As 31 is odd, all
        // 256 byte values occur before the pattern repeats.
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = char(i * 31);
        return b;
    }();
    return bytes;
}

// Writes the whole stream into a single entry numbered 1, the number BM_CatalogStreamRead looks
// up. The entry is closed before the catalog, which closes as the function returns, so a caller
// that times this call times the closing too.
void writeBigCatalog(const std::string& path) {
    Catalog cat(path.c_str(), iobuf::kModeWrite, 1);
    writer* out = cat.openWrite(cat.create(1));
    for (std::size_t done = 0; done < kStreamBytes; done += kChunk) out->writeBytes(chunk().data(), kChunk);
    cat.closeEntry();
}

void BM_CatalogStreamWrite(benchmark::State& state) {
    std::string path = scratch("write.zdr");
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str()); // each round creates the file anew
        state.ResumeTiming();
        writeBigCatalog(path);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
// Wall-clock time is used because time spent waiting for the disk does not show up as processor
// time.
BENCHMARK(BM_CatalogStreamWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CatalogStreamRead(benchmark::State& state) {
    std::string path = scratch("read.zdr");
    writeBigCatalog(path);
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        // Opened anew for each iteration, so opening the catalog and finding the entry count
        // towards the read figure.
        Catalog cat(path.c_str(), iobuf::kModeRead, 0);
        reader* in = cat.openRead(cat.find(1)->asFile());
        std::size_t total = 0;
        while (std::size_t got = in->readBytes(buffer.data(), buffer.size())) {
            total += got;
            // A short read means the end of the entry, and leaving here saves one more call that
            // would return 0.
            if (got < buffer.size()) break;
        }
        benchmark::DoNotOptimize(total);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
BENCHMARK(BM_CatalogStreamRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainFileWrite(benchmark::State& state) {
    std::string path = scratch("plain.bin");
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        FILE* f = std::fopen(path.c_str(), "wb");
        for (std::size_t done = 0; done < kStreamBytes; done += kChunk)
            std::fwrite(chunk().data(), 1, kChunk, f);
        // Closing is inside the timing, as it is for the catalog. It passes the last buffered
        // bytes to the system but does not force them to disk.
        std::fclose(f);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainFileRead(benchmark::State& state) {
    std::string path = scratch("plainread.bin");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        for (std::size_t done = 0; done < kStreamBytes; done += kChunk)
            std::fwrite(chunk().data(), 1, kChunk, f);
        std::fclose(f);
    }
    std::vector<char> buffer(kChunk);
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "rb");
        std::size_t total = 0;
        while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), f)) total += got;
        std::fclose(f);
        benchmark::DoNotOptimize(total);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamBytes));
}
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCatalog10000Entries(benchmark::State& state) {
    std::string path = scratch("entries.zdr");
    {
        Catalog cat(path.c_str(), iobuf::kModeWrite, 1);
        for (int d = 0; d < 100; ++d) {
            // Going back to the root first makes the 100 directories siblings; without it each
            // would be created inside the one before. With 99 files in each that is 100 + 9,900 =
            // 10,000 entries.
            cat.setCurrentDir(&cat);
            cat.setCurrentDir(cat.md(d + 1));
            for (int f = 0; f < 99; ++f) cat.create(("entry " + std::to_string(f)).c_str());
        }
    }
    for (auto _ : state) {
        Catalog cat(path.c_str(), iobuf::kModeRead, 0);
        benchmark::DoNotOptimize(cat.children().Count());
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
}
BENCHMARK(BM_OpenCatalog10000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

// A small shared object: written once, then referred to by index.
class BenchPoint : public virtual TapeBase {
public:
    BenchPoint() { shared = true; }
    explicit BenchPoint(TapeInit) {}
    // Read and Write must take the fields in the same order, because the stream is read back by
    // position.
    static void Read(reader& in, BenchPoint* p) { in >> p->x >> p->y; }
    static void Write(writer& out, const BenchPoint* p) { out << p->x << p->y; }
    double x = 0;
    double y = 0;
};
IMP_PERSISTENT_CLASS(BenchPoint);

constexpr int kObjects = 1000000;

void BM_ObjectsWriteWithBackReferences(benchmark::State& state) {
    // Sized once and never grown, so the addresses that identify the objects to the writer stay
    // valid.
    std::vector<BenchPoint> points(kObjects);
    for (auto _ : state) {
        // A new buffer for each iteration, so every pass writes from empty and the growth of the
        // buffer is timed.
        membuf image(4096);
        writer out(image, iobuf::kModeWrite);
        for (int i = 0; i < kObjects; ++i) {
            out << &points[i];
            // i / 2 is never above i, so the object has always been written already: 0 refers to
            // itself, 7 refers to 3. An item in the reported rate is one object together with its
            // reference.
            out << &points[i / 2]; // a back-reference for every object
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_ObjectsWriteWithBackReferences)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ObjectsReadWithBackReferences(benchmark::State& state) {
    std::vector<BenchPoint> points(kObjects);
    membuf image(4096);
    {
        writer out(image, iobuf::kModeWrite);
        for (int i = 0; i < kObjects; ++i) {
            out << &points[i];
            out << &points[i / 2];
        }
    }
    std::vector<BenchPoint*> back(kObjects);
    for (auto _ : state) {
        reader in(image, iobuf::kModeRead);
        for (int i = 0; i < kObjects; ++i) {
            BenchPoint* ref = nullptr;
            in >> back[i] >> ref;
        }
        state.PauseTiming();
        // The objects that came back are freed here, outside the timing. ref points to one that
        // back already holds, so it must not be deleted as well.
        for (BenchPoint* p : back) delete p;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_ObjectsReadWithBackReferences)->Unit(benchmark::kMillisecond)->UseRealTime();

// A read-write session of an existing catalog that replaces 1,000 small
// entries (64 bytes each) and closes (the new tree made durable).
void BM_CatalogSession1000SmallEntries(benchmark::State& state) {
    std::string path = scratch("session.zdr");
    std::remove(path.c_str());
    std::vector<char> bytes(64, 'x');
    // Opens the catalog, writes the 1,000 entries and closes it on return, so one timed call
    // covers a whole session. It returns false if an entry cannot be opened for writing or the
    // buffer is not good at the end.
    auto session = [&](bool create) {
        Catalog cat(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite, 1);
        for (int i = 1; i <= 1000; ++i) {
            // When replacing, the old entry is deleted before a new one is created under the same
            // number.
            if (!create)
                if (Entry* old = cat.find(i, Entry::File)) cat.del(old);
            writer* out = cat.openWrite(cat.create(i));
            if (!out) return false;
            out->writeBytes(bytes.data(), bytes.size());
            cat.closeEntry();
        }
        return cat.buffer() && cat.buffer()->good();
    };
    // This first session is not timed. It fills the empty file so that the first timed one already
    // has 1,000 entries to replace.
    if (!session(true)) state.SkipWithError("the catalog could not be written");
    for (auto _ : state) {
        if (!session(false)) {
            state.SkipWithError("the catalog could not be written");
            break;
        }
    }
    std::remove(path.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_CatalogSession1000SmallEntries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
