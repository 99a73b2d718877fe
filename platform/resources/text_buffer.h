#pragma once
// Texts handed to callers' buffers, the way the platform's text calls do it.
#include <algorithm>
#include <cstring>
#include <string_view>

namespace plat {

// Copies text into a buffer of `size` bytes: at most size - 1 characters and
// the terminator. Returns the count copied; 0 (nothing written) without room.
inline int CopyToBuffer(std::string_view text, char* buffer, long long size) {
    if (!buffer || size <= 0) return 0;
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return int(n);
}

} // namespace plat
