// Reads a memory image embedded in an object stream (as documents keep the
// images of their inserts) and then walks it as a catalog. Byte 0 bit 0
// picks the old stream widths. Nothing may crash, hang, leak or allocate
// without bound.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/support/object_input.h"
#include "storage/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    membuf* raw = nullptr;
    input.in() >> raw;
    std::unique_ptr<membuf> image(raw);
    if (!image || !image->good()) return 0;
    Catalog catalog(*image, iobuf::kModeRead, 0);
    for (int key = 0; key < 16; ++key) {
        Entry* e = catalog.find(key, Entry::File);
        if (!e) continue;
        if (reader* in = catalog.openRead(e->asFile())) {
            char buffer[256];
            while (in->good() && in->readBytes(buffer, sizeof buffer) == sizeof buffer) {}
            catalog.closeEntry();
        }
    }
    return 0;
}
