// Writes seed libraries for the styles fuzz target.
#include <cstdio>
#include <string>

#include "documents/attr_library.h"
#include "documents/attr_type.h"
#include "tests/documents/styles/styles_fixture.h"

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
        Catalog cat((dir + "/types.lat").c_str(), iobuf::kModeRead | iobuf::kModeWrite, kAttrLibraryRootName);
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
