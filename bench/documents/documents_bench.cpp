// Speed of the document layer:
//   - a document with 10,000 attribute values written to a file and read back;
//   - the memory mirror of a 50 MB document file;
//   - a safe save (new file, sync, check, rename) of a 10 MB document.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "documents/doc_attributes.h"
#include "documents/doc_catalog.h"
#include "documents/doc_reader.h"
#include "documents/doc_writer.h"
#include "storage/membuf.h"

namespace {

// The process id keeps two runs at once from sharing a file, and the name keeps the benchmarks of
// one run apart. Only a path is built here, no file is made, so the benchmark that asks for the
// path also removes the file at its end.
std::string Scratch(const char* name) {
    auto dir = std::filesystem::temp_directory_path();
    return (dir / ("z5docbench-" + std::to_string(getpid()) + "-" + name)).string();
}

// A drawing sheet with its attribute values and an optional block of bytes.
class BenchDoc : public ZorvenDocument {
public:
    BenchDoc() = default;
    // The argument only selects this constructor: its value is dropped and the base always gets 0.
    // JustRead builds the document it fills through this one, while the benchmarks build theirs
    // through the default one.
    explicit BenchDoc(int) : ZorvenDocument(0) {}
    SysDocumentType GetDocumentType() const override { return sdtSheet; }
    // The base part goes first, then the attribute values, and Read takes them back in the same
    // order, so a change of order here needs the same change there. The "Body" entry exists only
    // when payload is not zero, and Read does not touch it.
    bool Write(Catalog& catalog, bool flag) override {
        if (!ZorvenDocument::Write(catalog, flag) || !WriteDocumentAttributes(*this, catalog)) return false;
        if (payload) {
            writer* out = DocCreateWrite(catalog, "Body");
            if (!out) return false;
            std::string block(64 << 10, 'b');
            // One block of 64 KB is written again and again, so the payload is never held in
            // memory whole. 10 MB takes 160 rounds; a payload that is not a multiple of 64 KB ends
            // with a shorter piece through the min.
            for (std::size_t left = payload; left > 0;) {
                std::size_t n = std::min(left, block.size());
                out->writeBytes(block.data(), n);
                left -= n;
            }
            catalog.closeEntry();
        }
        return DocCatalogGood(catalog);
    }
    bool Read(Catalog& catalog) override {
        return ZorvenDocument::Read(catalog) && ReadDocumentAttributes(*this, catalog);
    }
    std::size_t payload = 0;
};

class BenchReader : public ZorvenDocReader {
public:
    using ZorvenDocReader::ZorvenDocReader;
    // The document reaches the reader's field only after a full read. If Read fails, the
    // unique_ptr deletes the half-filled document and the field is left as it was.
    bool JustRead(SysDocumentType) override {
        auto doc = std::make_unique<BenchDoc>(0);
        if (!doc->Read(*GetCatalog())) return false;
        document = doc.release();
        return true;
    }
};

// Value i gets the number 1000 + i, a text and three columns of two doubles, i * 0.5 and the
// column's index. Value 3 has 1003, "value 3" and the pairs (1.5, 0), (1.5, 1), (1.5, 2). With
// 10,000 values that makes 60,000 doubles.
void AddValues(BenchDoc& doc, int count) {
    auto* container = new MdDocAttrContainer;
    for (int i = 0; i < count; ++i) {
        auto* value = new AtObjAttribute;
        value->typeNumber = 1000.0 + i;
        value->text1 = "value " + std::to_string(i);
        for (int c = 0; c < 3; ++c) {
            auto* column = new Column;
            column->type = atDouble;
            column->doubles.Add(i * 0.5);
            column->doubles.Add(c);
            value->columns.Add(column);
        }
        container->attrArray.Add(value);
    }
    doc.SetDocAttrContainer(container);
}

void BM_AttributesWriteRead(benchmark::State& state) {
    const std::string path = Scratch("attrs.zdr");
    BenchDoc doc;
    AddValues(doc, 10000);
    for (auto _ : state) {
        {
            // The braces end the writer's life before the reader opens the same path, so whatever
            // its destructor still does to the file is done by then, and is timed too.
            ZorvenDocWriter writer(doc, path.c_str(), false, false);
            if (!writer.Write(false, false)) state.SkipWithError("write failed");
        }
        BenchReader reader(path.c_str(), sdtSheet, false);
        std::unique_ptr<ZorvenDocument> read(reader.ReadDocument());
        // A document alone does not prove that the values came back, so the container is asked for
        // as well; an empty one counts as a failed read.
        if (!read || !GetDocAttrContainerIfNotEmpty(*read)) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    std::filesystem::remove(path);
}
BENCHMARK(BM_AttributesWriteRead)->Unit(benchmark::kMillisecond);

void BM_MirrorToMemory(benchmark::State& state) {
    const std::string path = Scratch("mirror.zdr");
    {
        BenchDoc doc;
        doc.payload = 50u << 20;
        ZorvenDocWriter writer(doc, path.c_str(), false, false);
        writer.Write(false, false);
    }
    // The file is written and the catalog opened before the loop, so neither is timed. The passes
    // all mirror through this one catalog.
    Catalog catalog(path.c_str(), iobuf::kModeRead, 0);
    for (auto _ : state) {
        std::size_t length = 0;
        // The caller owns the mirrored block, and it is freed at the end of the pass, so the time
        // holds both the allocation and the release of some 50 MB.
        std::unique_ptr<const char[]> block(ReadMirrorToMemory(catalog, length));
        if (!block) state.SkipWithError("mirror failed");
        benchmark::DoNotOptimize(block.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (50 << 20));
    std::filesystem::remove(path);
}
BENCHMARK(BM_MirrorToMemory)->Unit(benchmark::kMillisecond);

void BM_SafeSave(benchmark::State& state) {
    const std::string path = Scratch("save.zdr");
    BenchDoc doc;
    doc.payload = 10u << 20;
    for (auto _ : state) {
        // A new writer is made for each pass on the same path, so from the second pass on the save
        // replaces the file left by the pass before.
        ZorvenDocWriter writer(doc, path.c_str(), false, false);
        if (!writer.Write(false, false)) state.SkipWithError("save failed");
    }
    // Only the payload is counted; the few bytes that the document adds around it are left out of
    // the rate.
    state.SetBytesProcessed(int64_t(state.iterations()) * (10 << 20));
    std::filesystem::remove(path);
}
BENCHMARK(BM_SafeSave)->Unit(benchmark::kMillisecond);

} // namespace
