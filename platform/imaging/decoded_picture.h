#pragma once
// What the picture decoder module and the imaging library pass between them:
// the decoder asks for a packed bitmap of the header's shape and fills its
// bits (and its colour table, for a header with one). The module needs
// nothing of the platform library's code, so it loads into any process that
// has the imaging library.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/types.h"

namespace plat::imaging {

struct DecodedPicture {
    void* context;
    // Makes the bitmap and gives its bits and colour table; false when it
    // cannot be made (too large).
    bool (*shape)(void* context, const BITMAPINFOHEADER& header, std::uint8_t** bits, RGBQUAD** colours);
};

// The module's entry, by this name.
using DecodeEntry = int (*)(const std::uint8_t* bytes, std::size_t n, const char* format, const DecodedPicture* out);
inline constexpr const char* kDecoderEntry = "z5DecodePicture";
inline constexpr const char* kDecoderLibrary = "libz5imagedecoder.so";

} // namespace plat::imaging
