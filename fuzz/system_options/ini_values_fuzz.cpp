// The parsers of option values kept as ini texts: colours, sizes and
// rectangles. Any text gives numbers or the fallback, within its bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "system/opt_item.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The text up to the first zero, and what follows as the fallback.
    std::string all(reinterpret_cast<const char*>(data), size);
    std::string text = all.substr(0, all.find('\0'));
    std::string fallback = text.size() < all.size() ? all.substr(text.size() + 1) : std::string();
    fallback = fallback.substr(0, fallback.find('\0'));
    unsigned long colour = 0;
    ItOptionItem::ParseColor(colour, text.c_str(), fallback.c_str());
    ItOptionItem::ParseColor(colour, text.c_str(), nullptr);
    long cx = 0, cy = 0;
    ParseSizeNumbers(text.c_str(), cx, cy);
    long rect[4] = {};
    ParseRectNumbers(text.c_str(), rect);
    return 0;
}
