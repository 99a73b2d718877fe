// Opens the input as an OLE compound file (through libgsf), reads its
// "Contents" stream whole and as a memory image, and tries a stream that is
// not there. Nothing may crash, hang, leak or allocate without bound.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/input_file.h"
#include "platform/ole/ole_stream.h"
#include "storage/membuf.h"

// libgsf itself loses a directory entry of some malformed files (allocated and
// dropped inside gsf_infile_msole_new): not a leak of ours to find here. The
// libraries have no frame pointers: allocations are unwound the slow way so
// that the suppression sees libgsf in their stacks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgsf-1.so\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& path = fuzz::InputFile(data, size);
    auto storage = plat::OleStorage::Open(path);
    if (!storage) return 0;
    storage->OpenStream("Missing");
    if (auto stream = storage->OpenStream("Contents")) {
        char buffer[4096];
        unsigned long done = 0;
        while (stream->Read(buffer, sizeof buffer, &done) == plat::S_OK && done == sizeof buffer) {}
    }
    if (auto stream = storage->OpenStream("Contents")) {
        membuf image;
        image.read(*stream);
    }
    return 0;
}
