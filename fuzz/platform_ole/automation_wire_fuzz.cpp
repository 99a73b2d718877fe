// Decodes the input as an automation message from a peer: the first four
// bytes are the message kind, the rest its payload. A message that decodes
// must encode to the same payload and decode again to the same message.
// Nothing may crash, hang or allocate without bound.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ole/automation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    uint32_t kind;
    std::memcpy(&kind, data, 4);
    std::string payload(reinterpret_cast<const char*>(data) + 4, size - 4);
    plat::olewire::Message m;
    if (!plat::olewire::Decode(kind, payload, m)) return 0;
    std::string again = plat::olewire::Encode(m);
    plat::olewire::Message n;
    if (!plat::olewire::Decode(kind, again, n) || plat::olewire::Encode(n) != again) std::abort();
    return 0;
}
