#pragma once
// A JPEG file of a grid of pixels, written by the decoder library's own
// encoder (the picture files of picture_files.h are built by hand; a JPEG
// stream is not). Needs the GraphicsMagick headers and library.
#include <magick/api.h>

#include <cstring>

#include "tests/platform/imaging/picture_files.h"

namespace picture_files {

inline Bytes JpegFile(const Grid& g) {
    InitializeMagick(nullptr);
    std::vector<std::uint8_t> rgb;
    for (std::uint32_t c : g.pixels)
        rgb.insert(rgb.end(), {std::uint8_t(c >> 16), std::uint8_t(c >> 8), std::uint8_t(c)});
    ExceptionInfo e;
    GetExceptionInfo(&e);
    Bytes out;
    if (Image* image = ConstituteImage(g.width, g.height, "RGB", CharPixel, rgb.data(), &e)) {
        ImageInfo* info = CloneImageInfo(nullptr);
        std::strcpy(image->magick, "JPEG");
        std::strcpy(info->magick, "JPEG");
        size_t length = 0;
        if (void* blob = ImageToBlob(info, image, &length, &e)) {
            out.assign(static_cast<std::uint8_t*>(blob), static_cast<std::uint8_t*>(blob) + length);
            MagickFree(blob);
        }
        DestroyImageInfo(info);
        DestroyImage(image);
    }
    DestroyExceptionInfo(&e);
    return out;
}

} // namespace picture_files
