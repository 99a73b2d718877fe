// The decoder of picture files over the imaging system library, loaded by
// the imaging library at the first picture file it decodes.
#include <magick/api.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/imaging/decoded_picture.h"
#include "platform/imaging/imaging.h"

namespace plat::imaging {

namespace {

void Quiet(const ExceptionType, const char*, const char*) {}

// The decoder is set up once per process with its limits; its messages are
// kept from the terminal (the caller gets a status instead).
void StartDecoder() {
    static std::once_flag once;
    std::call_once(once, [] {
        InitializeMagick(nullptr);
        SetErrorHandler(Quiet);
        SetWarningHandler(Quiet);
        SetMagickResourceLimit(PixelsResource, kMaxPixels);
        SetMagickResourceLimit(WidthResource, kMaxSide);
        SetMagickResourceLimit(HeightResource, kMaxSide);
        SetMagickResourceLimit(MemoryResource, std::int64_t(1) << 30);
        SetMagickResourceLimit(MapResource, std::int64_t(1) << 30);
        SetMagickResourceLimit(DiskResource, 0);
        SetMagickResourceLimit(ReadResource, std::int64_t(1) << 30);
        SetMagickResourceLimit(ThreadsResource, 1);
    });
}

struct ImageList {
    Image* image = nullptr;
    ~ImageList() {
        if (image) DestroyImageList(image);
    }
};

struct Exception {
    ExceptionInfo info;
    Exception() { GetExceptionInfo(&info); }
    ~Exception() { DestroyExceptionInfo(&info); }
    bool Failed() const { return info.severity >= ErrorException; }
};

struct Info {
    ImageInfo* info;
    explicit Info(const char* format) : info(CloneImageInfo(nullptr)) {
        std::snprintf(info->magick, sizeof info->magick, "%s", format);
        std::snprintf(info->filename, sizeof info->filename, "%s:", format);
        info->subimage = 0; // the first page only
        info->subrange = 1;
    }
    ~Info() { DestroyImageInfo(info); }
};

bool WithinLimits(unsigned long columns, unsigned long rows) {
    return columns >= 1 && rows >= 1 && columns <= unsigned(kMaxSide) && rows <= unsigned(kMaxSide) &&
           std::int64_t(columns) * std::int64_t(rows) <= kMaxPixels;
}

// The decoded image as a packed bitmap: its colour table when it has one of
// at most 256 colours (1, 4 or 8 bits by their number), else 24 bits.
int ToDib(Image* image, const DecodedPicture& out) {
    const long w = long(image->columns), h = long(image->rows);
    const bool palette =
        image->storage_class == PseudoClass && image->colors >= 1 && image->colors <= 256 && image->colormap;
    BITMAPINFOHEADER hd;
    hd.biWidth = int(w);
    hd.biHeight = int(h);
    hd.biBitCount = palette ? (image->colors <= 2 ? 1 : image->colors <= 16 ? 4 : 8) : 24;
    hd.biClrUsed = palette ? unsigned(image->colors) : 0;
    const std::size_t stride = ((std::size_t(w) * hd.biBitCount + 31) / 32) * 4;
    hd.biSizeImage = unsigned(stride * std::size_t(h));
    std::uint8_t* bits = nullptr;
    RGBQUAD* table = nullptr;
    if (!out.shape(out.context, hd, &bits, &table) || !bits || (palette && !table)) return kTooLarge;
    Exception e;
    if (palette) {
        for (unsigned i = 0; i < image->colors; ++i) {
            table[i].rgbRed = ScaleQuantumToChar(image->colormap[i].red);
            table[i].rgbGreen = ScaleQuantumToChar(image->colormap[i].green);
            table[i].rgbBlue = ScaleQuantumToChar(image->colormap[i].blue);
        }
        for (long y = 0; y < h; ++y) {
            if (!AcquireImagePixels(image, 0, y, w, 1, &e.info)) return kCorrupt;
            const IndexPacket* index = AccessImmutableIndexes(image);
            if (!index) return kCorrupt;
            std::uint8_t* row = bits + stride * std::size_t(h - 1 - y);
            for (long x = 0; x < w; ++x) {
                unsigned v = std::min<unsigned>(index[x], image->colors - 1);
                switch (hd.biBitCount) {
                case 1: row[x / 8] |= std::uint8_t((v & 1) << (7 - x % 8)); break;
                case 4: row[x / 2] |= std::uint8_t((v & 15) << (x % 2 ? 0 : 4)); break;
                default: row[x] = std::uint8_t(v);
                }
            }
        }
        return kOk;
    }
    std::vector<std::uint8_t> line(std::size_t(w) * 3);
    for (long y = 0; y < h; ++y) {
        if (!DispatchImage(image, 0, y, w, 1, "BGR", CharPixel, line.data(), &e.info)) return kCorrupt;
        std::memcpy(bits + stride * std::size_t(h - 1 - y), line.data(), line.size());
    }
    return kOk;
}


int Decode(const std::uint8_t* bytes, std::size_t n, const char* format, const DecodedPicture& out) {
    StartDecoder();
    {
        // The sizes first, so a small file that claims a huge picture is
        // refused before anything is decoded.
        Info info(format);
        info.info->ping = 1;
        Exception e;
        ImageList pinged;
        pinged.image = PingBlob(info.info, bytes, n, &e.info);
        if (!pinged.image) return e.info.severity == ResourceLimitError ? kTooLarge : kCorrupt;
        if (!WithinLimits(pinged.image->columns, pinged.image->rows)) return kTooLarge;
    }
    Info info(format);
    Exception e;
    ImageList decoded;
    decoded.image = BlobToImage(info.info, bytes, n, &e.info);
    if (!decoded.image || e.Failed()) {
        return e.info.severity == ResourceLimitError ? kTooLarge : kCorrupt;
    }
    if (!WithinLimits(decoded.image->columns, decoded.image->rows)) return kTooLarge;
    return ToDib(decoded.image, out);
}

} // namespace

} // namespace plat::imaging

// The format named (the imaging library tells it from the first bytes), so
// that no other format is ever decoded; a status of imaging.h.
extern "C" __attribute__((visibility("default"))) int z5DecodePicture(const std::uint8_t* bytes, std::size_t n,
                                                                      const char* format,
                                                                      const plat::imaging::DecodedPicture* out) {
    if (!bytes || !format || !out || !out->shape) return plat::imaging::kUnknownFormat;
    return plat::imaging::Decode(bytes, n, format, *out);
}
