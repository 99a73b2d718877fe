// Writes seed libraries for the styles fuzz target.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "documents/attr_library.h"
#include "documents/attr_type.h"
#include "documents/libwst/lib_style.h"
#include "storage/stream.h"
#include "tests/documents/styles/styles_fixture.h"

// Fills the given folder with four library files: one of styles, one whose later entries are added
// directly through Catalog, a byte-patched copy of that second one, and one of attribute types.
// Each writer or catalog lives in its own block, so it is destroyed before the next step opens the
// same path. The order matters for styles_0.lcs, which is created, reopened to add entries, and
// then read back as raw bytes.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus dir>\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    {
        stytest::LibWriter w(dir + "/styles.lcs", "curve user style library");
        w.Put(stytest::TestStyle("one", 1.0, 3));
        w.Put(stytest::TestStyle("two", 2.0), 3, 5, 1);
        EntryName text("2");
        w.Put(stytest::TestStyle("text", 4.0), 0, 0, 0, &text);
        w.PutAsDir(stytest::TestDirStyle("dir", 5.0), "extra");
    }
    {
        // Entries of the form without a version: "StyleFileEntry_0" records,
        // and the same file with the older name of that record.
        const std::string path = dir + "/styles_0.lcs";
        {
            stytest::LibWriter w(path, "curve user style library");
            w.Put(stytest::TestStyle("one", 1.0, 3));
        }
        {
            Catalog cat(path.c_str(), iobuf::kModeRead | iobuf::kModeWrite, "curve user style library");
            // Style 1.0 is already in the file from the block above, so 2.0 and 6.0 give two
            // further entry names beside it.
            for (double number : {2.0, 6.0}) {
                stytest::TestStyle body("old", number, 4);
                // The callback decides the class of the new entry; its fields are filled in there,
                // before the entry is handed back to create.
                FileEntry* e = cat.create(StyleEntryName(number), 0, 0, nullptr,
                                          [](const EntryName& n, DirEntry* parent, uint8_t a, uint32_t,
                                             Entry* after) -> FileEntry* {
                                              auto* entry = new StyleFileEntry_0(n, parent, a, after);
                                              entry->styleName = "old";
                                              entry->stampLow = 3;
                                              return entry;
                                          });
                // A failed create or openWrite skips the body of that style, and closeEntry runs
                // only after an openWrite that succeeded.
                if (writer* out = e ? cat.openWrite(e) : nullptr) {
                    out->writeObjectPointer(&body);
                    cat.closeEntry();
                }
            }
        }
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Each hash is cut to 16 bits and handled low byte first: a value of 0x1234 would be
        // looked for as 34 followed by 12. Both tags take two bytes, so the swap moves nothing
        // else in the file.
        const uint16_t from = hash("StyleFileEntry_0"), to = hash("StyleFileEntry");
        int patched = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
            if (uint8_t(bytes[i]) == uint8_t(from) && uint8_t(bytes[i + 1]) == uint8_t(from >> 8)) {
                bytes[i] = char(uint8_t(to));
                bytes[i + 1] = char(uint8_t(to >> 8));
                ++patched;
            }
        std::ofstream(dir + "/styles_old_name.lcs", std::ios::binary) << bytes;
        // A count of 0 means that the tag was not found and the copy equals styles_0.lcs.
        std::printf("styles_old_name.lcs: %d tags renamed\n", patched);
    }
    {
        Catalog cat((dir + "/types.lat").c_str(), iobuf::kModeRead | iobuf::kModeWrite, kAttrLibraryRootName);
        // The path and the number 3.0 are the ones styles_fuzz.cpp passes to FindEntryInLib, so
        // change them in both places.
        cat.setCurrentDir(SetCatalogPointer(cat, "Parts|Bolts", true, 0));
        cat.setCurrentDir(cat.md(StyleEntryName(3.0), 0x08));
        AtAttributeType type;
        type.typeNumber = 3.0;
        if (writer* out = cat.openWrite(cat.create(kAttrTypeFileName, 0x01))) {
            out->writeObjectPointer(&type);
            cat.closeEntry();
        }
    }
    return 0;
}
