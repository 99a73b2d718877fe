// Reads a bitmap from the input as one object stream; byte 0 bit 1 picks the
// form with the file header. A bitmap read is written back and must come back
// the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/support/object_input.h"
#include "gui/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    bool header = input.options() & 2;
    ItDib dib;
    if (!dib.Read(input.in(), header)) return 0;
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        if (!dib.Write(out, header)) std::abort();
    }
    reader in(image, iobuf::kModeRead);
    ItDib back;
    if (!back.Read(in, header) || back.BlockSize() != dib.BlockSize() ||
        std::memcmp(back.Block(), dib.Block(), dib.BlockSize()) != 0)
        std::abort();
    return 0;
}
