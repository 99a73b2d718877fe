// Opens a document by its path, as the programs do with the names they are
// given: byte 0 picks the file's extension, the rest is the file. The type
// test, a reader of any root number (its messages answered at once, its
// opening reported to a provider that takes any file), the information and
// extent, and the memory mirror of the file all read it. Nothing may crash,
// hang or allocate without bound, and the file is never written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "documents/doc_reader.h"
#include "fuzz/documents/fuzz_document.h"
#include "fuzz/support/object_input.h"
#include "storage/iobuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    static fuzz::AnyProvider provider;
    SetDocProvider(&provider);
    if (size == 0) return 0;
    static const char* const kExtensions[8] = {".zdr", ".zfr", ".zdw", ".zpt", ".zsp", ".zas", "", ".ZDR"};
    const std::string path = fuzz::OwnFolder("open") + "/document" + kExtensions[data[0] & 7];
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    (void)GetDocType(path.c_str(), true);
    {
        fuzz::FuzzReader reader(path.c_str(), sdtNone, true);
        std::unique_ptr<ZorvenDocument> doc(reader.ReadDocument());
        double w = 0, h = 0;
        unsigned long length = 0;
        (void)reader.GetInfo(w, h, length);
    }
    {
        Catalog catalog(path.c_str(), iobuf::kModeRead, 0);
        std::size_t length = 0;
        std::unique_ptr<const char[]> mirror(ReadMirrorToMemory(catalog, length));
    }
    unlink(path.c_str());
    return 0;
}
