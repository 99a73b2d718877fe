// Fuzz target: the memory-image reader. A flat image that is accepted must
// read, take writing, and come back through toMemory to an equal image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "storage/membuf.h"

namespace {

std::string readAll(membuf& image) {
    std::string out;
    if (!image.open(&image.systemStream(), iobuf::kModeRead)) return out;
    char chunk[1024];
    std::size_t n;
    while ((n = image.getln(chunk, sizeof chunk)) > 0) out.append(chunk, n);
    image.close();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    membuf image;
    if (!image.fromMemory(data, size)) return 0;
    image.prepareForStream(iobuf::kModeRead | iobuf::kModeWrite);
    image.clearClosed();
    const std::string before = readAll(image);
    FileSpace extra;
    if (image.addStream(&extra) && image.open(&extra, iobuf::kModeWrite)) {
        std::string text(size % 700, 'y');
        image.putln(text.data(), text.size());
        image.close();
    }
    image.closeBuff();

    uint8_t* flat = nullptr;
    std::size_t n = image.toMemory(flat, 0);
    std::unique_ptr<uint8_t[]> owned(flat);
    membuf copy;
    if (!flat || n != image.getMemLen() || !copy.fromMemory(flat, n))
        std::abort(); // an image written by the writer must read back
    copy.prepareForStream(iobuf::kModeRead);
    copy.clearClosed();
    if (readAll(copy) != before) std::abort();
    return 0;
}
