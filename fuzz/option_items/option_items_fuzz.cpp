// Reads option items of every kind with a catalog form of its own (a pen, a
// file name, the form library's name, a text style, the additional sheets,
// texts and numbers) from one stream, as an option catalog's entry holds
// them; byte 0's bits 1-4 pick the item to start with, and the items follow
// in turn while the stream is good. Each item is then parsed and written
// back. Nothing may crash, hang, leak or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "fuzz/option_items/option_items.h"
#include "fuzz/support/object_input.h"
#include "storage/membuf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    fuzz::OwnSearchPath();
    if (size == 0) return 0;
    static fuzz::OptionItems* items = [] {
        auto* s = new fuzz::OptionItems;
        ItOptionsObserver::Unregister(s);
        return s;
    }();
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    const int first = (input.options() >> 1) & 15;
    for (int i = 0; i < fuzz::OptionItems::kCount && in.good(); ++i) {
        ItConfigItem* item = items->Item(first + i);
        if (item->Read(in)) item->Parse();
    }
    membuf image;
    writer out(image, iobuf::kModeWrite);
    for (int i = 0; i < fuzz::OptionItems::kCount; ++i) items->Item(i)->Write(out);
    return 0;
}
