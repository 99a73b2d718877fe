// Reads the text editor's option set from an option catalog (the input is its
// flat memory image), as the text library does at its load from the user's
// options file; the default text style is then made from what was read, and
// the set is written into a fresh catalog. Nothing may crash, hang, leak or
// allocate without bound.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/object_input.h"
#include "storage/catalog.h"
#include "storage/membuf.h"
#include "text/documents/te_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    fuzz::OwnSearchPath();
    static TeOptions* options = [] {
        auto* o = new TeOptions;
        ItOptionsObserver::Unregister(o);
        return o;
    }();
    membuf image(data, size);
    if (!image.good()) return 0;
    {
        Catalog catalog(image, iobuf::kModeRead, 0);
        options->flags &= uint8_t(~ItOptionContainer::kRead);
        if (!options->ReadOptions(&catalog)) return 0;
    }
    membuf out;
    Catalog written(out, iobuf::kModeWrite, 0);
    options->SaveOptions(&written);
    return 0;
}
