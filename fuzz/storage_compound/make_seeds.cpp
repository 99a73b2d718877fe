// Writes the seed corpora of the compound-buffer fuzz targets with the
// project's own writer: small compound files and flat memory images.
#include <cstdio>
#include <memory>
#include <string>

#include "storage/file_buf.h"
#include "storage/membuf.h"

namespace {

// Each byte is 7 more than the last, modulo 256: seed 'a' gives 97, 104, 111. As 7 is odd, the
// pattern repeats only after 256 bytes, and different seeds keep the streams' contents apart.
std::string bytes(std::size_t n, char seed) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = char(seed + i * 7);
    return s;
}

void write(iobuf& buf, FileSpace& stream, const std::string& data) {
    buf.open(&stream, iobuf::kModeWrite | iobuf::kModeEmpty);
    buf.putln(data.data(), data.size());
    buf.close();
}

void file(const std::string& dir, const char* name, uint32_t version, bool withFree, std::size_t n) {
    uint32_t saved = iobuf::defaultVersion();
    // The default version is shared by the whole process, so it is set before the buffer is
    // constructed and put back once the buffer is destroyed.
    iobuf::SetDefaultVersion(version);
    std::string path = dir + "/" + name;
    // A rerun must build the file from nothing instead of opening the previous one.
    std::remove(path.c_str());
    {
        file_buf buf(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite);
        FileSpace other;
        buf.addStream(&other);
        write(buf, buf.systemStream(), bytes(n, 'a'));
        if (withFree) {
            write(buf, other, bytes(5000, 'b'));
            // Deleting the second stream between two writes of the system stream leaves free space
            // behind: for n = 6000, 5000 bytes are dropped and then 3000 written.
            buf.del(&other);
            write(buf, buf.systemStream(), bytes(n / 2, 'c'));
        }
    }
    iobuf::SetDefaultVersion(saved);
}

void image(const std::string& dir, const char* name, std::size_t n, bool withFree) {
    membuf img(n > 1000 ? 1024 : 0);
    img.prepareForStream(iobuf::kModeRead | iobuf::kModeWrite);
    img.clearClosed();
    FileSpace other;
    img.addStream(&other);
    // With n = 0 the system stream is never opened for writing, which gives the empty image.
    if (n) write(img, img.systemStream(), bytes(n, 'd'));
    if (withFree) {
        write(img, other, bytes(700, 'e'));
        img.del(&other);
    }
    // The buffer is closed before it is flattened, the same order the memory image harness
    // follows.
    img.closeBuff();
    uint8_t* flat = nullptr;
    std::size_t len = img.toMemory(flat, 0);
    // toMemory starts from a null pointer and hands back an array that the caller must free;
    // owning it here covers a failed fopen too.
    std::unique_ptr<uint8_t[]> owned(flat);
    std::string path = dir + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(flat, 1, len, f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <compound file corpus> <memory image corpus>\n", argv[0]);
        return 2;
    }
    file(argv[1], "new.zf", 0x0590005C, false, 10000);
    file(argv[1], "old.zf", 0x05000000, false, 300);
    file(argv[1], "free.zf", 0x0590005C, true, 6000);
    file(argv[1], "empty.zf", 0x0590005C, false, 0);
    image(argv[2], "empty.img", 0, false);
    image(argv[2], "small.img", 300, false);
    image(argv[2], "free.img", 600, true);
    image(argv[2], "large.img", 3000, false);
    return 0;
}
