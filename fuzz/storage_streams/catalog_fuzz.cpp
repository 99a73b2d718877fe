// Feeds arbitrary bytes to the catalog reader twice: as a whole compound file
// on disk, and as the system stream of a memory image. The catalog must open
// with a state bit or a sound tree, whose every entry can then be walked and
// read, without a crash, a leak, a hang or an unbounded allocation.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/message_box.h"
#include "storage/catalog.h"
#include "storage/membuf.h"

namespace {

void walk(Catalog& cat, DirEntry& dir, int depth) {
    for (AnyIterator it(dir); it.current(); ++it) {
        Entry* e = it.current();
        if (DirEntry* sub = e->asDir()) {
            if (depth < 1000) walk(cat, *sub, depth + 1);
        } else if (FileEntry* f = e->asFile()) {
            if (reader* in = cat.openRead(f)) {
                std::vector<char> bytes(std::min<std::size_t>(in->remaining(), 1 << 20));
                in->readBytes(bytes.data(), bytes.size());
                cat.closeEntry();
            }
        }
    }
}

void readCatalog(Catalog& cat) {
    if (cat.buffer() && cat.buffer()->good()) walk(cat, cat, 0);
}

const std::string& scratchFile() {
    static const std::string path = [] {
        std::string p = "/tmp/z5-catalog-fuzz-" + std::to_string(getpid()) + ".zdr";
        return p;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static bool quiet = [] {
        plat::SetMessageBoxHook([](const plat::MessageBoxRequest&) { return plat::IDOK; });
        return true;
    }();
    (void)quiet;

    const std::string& path = scratchFile();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
        {
            Catalog cat(path.c_str(), iobuf::kModeRead, 0);
            readCatalog(cat);
        }
        EntryName root = 0;
        Catalog::GetRootName(path.c_str(), root);
        std::remove(path.c_str());
    }

    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeBytes(data, size);
    }
    Catalog cat(image, iobuf::kModeRead, 0);
    readCatalog(cat);
    return 0;
}
