/*
 * Builds the catalogs that the fixture tests compare and read back. The content is fixed, so
 * repeated runs can give equal files, and the byte pattern is shared with the test that checks it.
 */
#include "sample_catalogs.h"

#include "storage/catalog.h"

namespace streamtest {

void writeNewCatalog(const std::string& path) { Catalog cat(path.c_str(), iobuf::kModeWrite, 1); }

std::vector<char> sampleStreamBytes() {
    std::vector<char> bytes(10000);
    // The i / 256 term shifts each block of 256, which would otherwise repeat: byte 0 is 0, byte
    // 256 is 1793, kept as 1.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 256);
    return bytes;
}

void writeSampleCatalog(const std::string& path, uint32_t version) {
    uint32_t saved = iobuf::defaultVersion();
    if (version) iobuf::SetDefaultVersion(version);
    {
        Catalog cat(path.c_str(), iobuf::kModeWrite, 1);
        DirEntry* sheets = cat.md("Sheets");
        DirEntry* info = cat.md(115);
        cat.setCurrentDir(sheets);
        DirEntry* first = cat.md(1);
        cat.setCurrentDir(first);
        FileEntry* big = cat.create(122);
        if (writer* out = cat.openWrite(big)) {
            std::vector<char> bytes = sampleStreamBytes();
            out->writeBytes(bytes.data(), bytes.size());
            cat.closeEntry();
        }
        FileEntry* title = cat.create("Title", 0x04);
        if (writer* out = cat.openWrite(title)) {
            *out << "Sheet 1" << 2.5 << int(42);
            cat.closeEntry();
        }
        cat.setCurrentDir(info);
        FileEntry* extent = cat.create(122);
        if (writer* out = cat.openWrite(extent)) {
            *out << 0.0 << 0.0 << 210.0 << 297.0;
            cat.closeEntry();
        }
        // Back to the root, so entry 99 lands beside the two directories; it is never opened for
        // writing.
        cat.setCurrentDir(&cat);
        cat.create(99);
    }
    // Restored only after the block above has destroyed the catalog.
    iobuf::SetDefaultVersion(saved);
}

} // namespace streamtest
