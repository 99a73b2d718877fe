/*
 * Streams a style id as one value, keeping kind and number together.
 */
#include "documents/style_id.h"

#include "storage/stream.h"

reader& operator>>(reader& in, WsStyleId& id) {
    id.value_ = in.readU16();
    return in;
}

writer& operator<<(writer& out, const WsStyleId& id) {
    out.writeU16(id.value_);
    return out;
}
