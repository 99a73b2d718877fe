// Reads an option catalog (the input is its flat memory image) into an
// option set with an item of every stream form, the style collections item
// among them, through ItOptionContainer::ReadOptions. Nothing may crash,
// hang, leak or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/object_input.h"
#include "fuzz/system_options/option_set.h"
#include "storage/catalog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    fuzz::OwnSearchPath();
    static fuzz::OptionSet* set = [] {
        auto* s = new fuzz::OptionSet;
        ItOptionsObserver::Unregister(s);
        return s;
    }();
    membuf image(data, size);
    if (!image.good()) return 0;
    Catalog catalog(image, iobuf::kModeRead, 0);
    set->flags &= uint8_t(~ItOptionContainer::kRead);
    set->ReadOptions(&catalog);
    return 0;
}
