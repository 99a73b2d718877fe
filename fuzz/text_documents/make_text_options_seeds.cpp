// Writes seeds of the text editor's option catalog with the option set's own
// writer (run by hand: text_options_seeds <corpus dir>): the defaults, and a
// set with every kind of item changed.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "fuzz/support/object_input.h"
#include "storage/catalog.h"
#include "storage/membuf.h"
#include "text/documents/te_options.h"

namespace {

void Save(const std::string& path, TeOptions& options) {
    membuf image;
    {
        Catalog catalog(image, iobuf::kModeWrite, 0);
        options.SaveOptions(&catalog);
    }
    uint8_t* block = nullptr;
    const std::size_t n = image.toMemory(block, 0);
    std::unique_ptr<uint8_t[]> owned(block);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(block), std::streamsize(n));
}

} // namespace

int main(int argc, char** argv) {
    const char* given = fuzz::SeedFolder(argc, argv);
    if (!given) return 2;
    const std::string folder = given;
    TeOptions options;
    ItOptionsObserver::Unregister(&options);
    options.ReadOptions(nullptr);
    Save(folder + "/defaults", options);
    options.numberTextBefore = "No. ";
    options.numberStartAt.value = 7;
    options.defaultHeight.value = 5.0f;
    options.defaultFontName = "Liberation Sans";
    options.defaultItalic = false;
    options.defaultColor.value = 0x00FF00;
    options.fontNameSymbols = "Symbol";
    options.undoLimit.value = 3;
    Save(folder + "/changed", options);
    return 0;
}
