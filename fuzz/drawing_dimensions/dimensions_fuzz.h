#pragma once
// The input of the dimension harness: byte 0 bit 0 the old widths, bits 1-3
// the stream version among the gates of the readers; then up to eight object
// pointers (dimensions of every kind and the curves they stand on, dimension
// texts and lines, fit tables).
#include <cstdint>

#include "storage/stream.h"

namespace fuzz_dimensions {

inline void PickVersion(reader& in, uint8_t options) {
    static const uint32_t versions[] = {0,          0x05300002, 0x05400001, 0x05400002,
                                        0x05900053, 0x05900052, 0x05300001, 0};
    if (uint32_t v = versions[(options >> 1) & 7]) in.setVersion(v);
}

} // namespace fuzz_dimensions
