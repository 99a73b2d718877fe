// Reads the records that documents and configuration files keep as object
// streams: the style collections item, a style-definition container, the
// local attribute types of a document and its attribute values. Byte 0
// picks the stream widths (bit 0) and the reader (bits 1-2). Nothing may
// crash, hang, leak or allocate without bound.
#include <cstddef>
#include <cstdint>

#include "documents/doc_attributes.h"
#include "documents/style_container.h"
#include "fuzz/support/object_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::QuietMessageBoxes();
    fuzz::OwnSearchPath();
    if (size == 0) return 0;
    fuzz::ObjectInput input(data, size);
    reader& in = input.in();
    switch ((input.options() >> 1) & 3) {
    case 0: {
        WsStyleCollections collections(0u, 1u, 0u, false, nullptr);
        if (collections.Read(in)) collections.Shake();
        break;
    }
    case 1: {
        WsStyleDefinitionContainer container;
        WsStyleDefinitionContainer::Read(in, &container);
        break;
    }
    case 2: {
        MdLocalAttrTypesContainer types;
        types.Read(in);
        break;
    }
    default: {
        MdDocAttrContainer values;
        values.Read(in);
        break;
    }
    }
    return 0;
}
