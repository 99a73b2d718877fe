// Fuzz target: the compound-file reader. The input is taken as a whole file,
// opened for reading (which must leave it untouched), read stream by stream,
// mirrored into memory, and opened for reading and writing with a new stream
// written and the file compacted at closing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "storage/file_buf.h"
#include "storage/membuf.h"

namespace {

const std::string& scratchPath() {
    static const std::string path = [] {
        char name[] = "/tmp/z5-compound-fuzz-XXXXXX";
        int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(name);
    }();
    return path;
}

void put(const std::string& path, const uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

std::vector<uint8_t> get(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return bytes;
}

void drain(iobuf& buf, FileSpace& stream) {
    if (!buf.open(&stream, iobuf::kModeRead)) return;
    char chunk[1024];
    while (buf.getln(chunk, sizeof chunk) == sizeof chunk) {}
    buf.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string& path = scratchPath();
    put(path, data, size);
    {
        file_buf buf(path.c_str(), iobuf::kModeRead);
        drain(buf, buf.systemStream());
        // A stream made of the free clusters: registration must refuse it.
        FileSpace stray(buf.freeClusters());
        buf.addStream(&stray);
    }
    if (get(path) != std::vector<uint8_t>(data, data + size)) std::abort(); // reading changed the file

    {
        FileMemBuf mirror(path.c_str());
        if (mirror.good()) {
            mirror.prepareForStream(iobuf::kModeRead);
            mirror.clearClosed();
            drain(mirror, mirror.systemStream());
            mirror.closeBuff();
        }
    }
    {
        file_buf buf(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite | iobuf::kModeSmooth);
        FileSpace extra;
        if (buf.addStream(&extra) && buf.open(&extra, iobuf::kModeWrite)) {
            std::string text(size % 9000, 'x');
            buf.putln(text.data(), text.size());
            buf.close();
            buf.truncate(&extra, uint32_t(size % 5000));
        }
        drain(buf, buf.systemStream());
    }
    {
        // What was written must open again.
        file_buf again(path.c_str(), iobuf::kModeRead);
        drain(again, again.systemStream());
    }
    return 0;
}
