// Writes seeds of the open-by-path harness with the document's own writer
// (run by hand: documents_path_seeds <corpus dir>): a sheet, a fragment and a
// text document file, each the base document with a name and attributes.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/documents/fuzz_document.h"
#include "fuzz/support/object_input.h"
#include "storage/iobuf.h"

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    const std::string folder = given;
    static fuzz::AnyProvider provider;
    SetDocProvider(&provider);
    bool ok = true;
    for (SysDocumentType type : {sdtSheet, sdtFragment, sdtText}) {
        const std::string file = folder + "/written.tmp";
        {
            fuzz::FuzzDoc doc(type);
            Catalog catalog(file.c_str(), iobuf::kModeWrite, EntryName(int(type)));
            ok = doc.Write(catalog, false) && ok;
            catalog.closeCatalog();
        }
        // The seed: the extension's option byte (type - 1), then the file.
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(folder + "/type" + std::to_string(int(type)), std::ios::binary)
            << char(int(type) - 1) << bytes;
        std::remove(file.c_str());
    }
    if (!ok) std::fprintf(stderr, "a document could not be written\n");
    return ok ? 0 : 1;
}
