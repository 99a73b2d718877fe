// z5sample <path>: writes a sample compound document (the catalog of a
// drawing sheet, root number 1) and prints its catalog tree as read back.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "storage/catalog.h"

namespace {

bool writeSample(const char* path) {
    Catalog cat(path, iobuf::kModeWrite, 1);
    if (!cat.buffer()->good()) return false;

    // Document information.
    cat.setCurrentDir(cat.md("_ZD_I"));
    if (writer* out = cat.openWrite(cat.create(1))) {
        *out << "z5sample"
             << "A sample drawing sheet" << 2026L;
        cat.closeEntry();
    }

    // The drawing's extent: four doubles.
    cat.setCurrentDir(&cat);
    cat.setCurrentDir(cat.md(115));
    if (writer* out = cat.openWrite(cat.create(122))) {
        *out << 0.0 << 0.0 << 420.0 << 297.0;
        cat.closeEntry();
    }

    // Sheets with their views; each view holds a stream of drawing data.
    cat.setCurrentDir(&cat);
    DirEntry* sheets = cat.md("Sheets");
    for (int sheet = 1; sheet <= 2; ++sheet) {
        cat.setCurrentDir(sheets);
        DirEntry* dir = cat.md(("Sheet " + std::to_string(sheet)).c_str());
        cat.setCurrentDir(dir);
        if (writer* out = cat.openWrite(cat.create("Title"))) {
            *out << ("Sheet " + std::to_string(sheet)) << int(sheet);
            cat.closeEntry();
        }
        cat.setCurrentDir(cat.md("Views"));
        for (int view = 1; view <= 2; ++view) {
            if (writer* out = cat.openWrite(cat.create(view))) {
                std::vector<char> data(3000 * view * sheet);
                for (std::size_t i = 0; i < data.size(); ++i) data[i] = char(i * 13 + view);
                out->writeBytes(data.data(), data.size());
                cat.closeEntry();
            }
        }
    }

    // Document attributes (empty).
    cat.setCurrentDir(&cat);
    cat.create(99);
    return cat.buffer()->good();
}

void printTree(Catalog& cat, DirEntry& dir, int depth) {
    for (AnyIterator it(dir); it.current(); ++it) {
        Entry* e = it.current();
        std::string indent(2 * depth, ' ');
        if (DirEntry* sub = e->asDir()) {
            std::printf("%s+ %s/\n", indent.c_str(), e->name().toString().c_str());
            printTree(cat, *sub, depth + 1);
        } else if (FileEntry* f = e->asFile()) {
            unsigned long size = 0;
            if (reader* in = cat.openRead(f)) {
                size = in->remaining();
                cat.closeEntry();
            }
            std::printf("%s- %s (%lu bytes)\n", indent.c_str(), e->name().toString().c_str(), size);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: z5sample <path>\n");
        return 2;
    }
    const char* path = argv[1];
    if (!writeSample(path)) {
        std::fprintf(stderr, "z5sample: cannot write %s\n", path);
        return 1;
    }
    Catalog cat(path, iobuf::kModeRead, 0);
    if (!cat.buffer()->good()) {
        std::fprintf(stderr, "z5sample: cannot read %s (state 0x%X)\n", path,
                     unsigned(cat.buffer()->state()));
        return 1;
    }
    std::printf("%s: catalog, root %s, version 0x%08X\n", path, cat.name().toString().c_str(),
                unsigned(cat.version));
    printTree(cat, cat, 1);
    return 0;
}
