#pragma once
// The stream versions the hatch harness reads at: byte 0 bits 1-3 pick one
// (0 the current version); bit 0 keeps its meaning of the old widths.
#include <cstdint>

namespace hatch_fuzz {

inline constexpr uint32_t kVersions[8] = {0,          0x05000001, 0x05000002, 0x05300002,
                                          0x05400001, 0x05400002, 0x05900045, 0x05900046};

inline uint32_t VersionOf(uint8_t options) { return kVersions[(options >> 1) & 7]; }

} // namespace hatch_fuzz
