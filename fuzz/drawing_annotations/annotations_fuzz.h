#pragma once
// The input of the annotation harness: byte 0 bit 0 the old widths, bits 1-2
// the stream version among the gates of the readers (bits 4-5 the later
// gates of leaders and remote elements, overriding), bit 3 a text shelf
// before the objects; then up to eight object pointers (texts, view pointers,
// cut lines, leaders, remote elements).
#include <cstdint>

#include "storage/stream.h"

namespace fuzz_annotations {

inline constexpr uint8_t kShelfFirst = 0x08;

inline void PickVersion(reader& in, uint8_t options) {
    static const uint32_t versions[] = {0, 0x05000001, 0x05900001, 0x05100000};
    if (uint32_t v = versions[(options >> 1) & 3]) in.setVersion(v);
    // The gates of the leaders and remote elements.
    static const uint32_t later[] = {0, 0x0590001E, 0x05900040, 0x0590004F};
    if (uint32_t v = later[(options >> 4) & 3]) in.setVersion(v);
}

} // namespace fuzz_annotations
