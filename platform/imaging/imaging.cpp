/*
 * Keeps a map of numbered buffers, each with room for one packed bitmap, and fills, measures,
 * copies and paints them. A load empties the buffer, then tells a packed bitmap from a picture
 * file by the leading bytes: the first is checked and kept as it is, the second goes to a decoder
 * library opened on demand, which writes through a callback into a bitmap made here. Both ways end
 * in Keep, so a failed load leaves the buffer empty. The start count stands apart: no buffer call
 * looks at it.
 */
#include "platform/imaging/imaging.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/imaging/decoded_picture.h"

namespace plat::imaging {

namespace {

struct Buffer {
    TDib dib; // empty: no image
    int type = 0;
};

// Built at the first call. Map nodes stay where they are, so a pointer from Find holds while other
// buffers are added, until its own entry is erased.
std::map<int, Buffer>& Buffers() {
    static std::map<int, Buffer> buffers;
    return buffers;
}
// The next number to hand out; it only goes up, so the number of a forgotten buffer is not given
// to a new one.
int g_nextBuffer = 1;
int g_starts = 0;

Buffer* Find(int buffer) {
    auto it = Buffers().find(buffer);
    return it == Buffers().end() ? nullptr : &it->second;
}

int TypeOf(int bits) {
    switch (bits) {
    case 1: return kType1Bit;
    case 4: return kType4Bit;
    case 8: return kType8Bit;
    case 16: return kType16Bit;
    case 24: return kType24Bit;
    case 32: return kType32Bit;
    }
    return 0;
}

// The type is read from b.dib after the move, as the argument no longer holds the image.
int Keep(Buffer& b, TDib&& dib) {
    b.dib = std::move(dib);
    b.type = TypeOf(b.dib.BitCount());
    return kOk;
}

// ---- the decoder ----

// The decoder's name of the format the first bytes show; null for any other.
const char* FormatOf(const std::uint8_t* b, std::size_t n) {
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') return "BMP";
    if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return "JPEG";
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42)))
        return "TIFF";
    if (n >= 4 && b[0] == 0xB1 && b[1] == 0x68 && b[2] == 0xDE && b[3] == 0x3A) return "DCX";
    // PCX: manufacturer 10, version 0 to 5, run-length encoding 1, depth 1, 2, 4 or 8.
    if (n >= 128 && b[0] == 0x0A && b[1] <= 5 && b[2] == 1 &&
        (b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8))
        return "PCX";
    return nullptr;
}

// The decoder of picture files: a library of its own beside this one, loaded
// at the first picture file decoded, as the libraries it stands on are many
// and most runs decode no picture. Null when it cannot be loaded.

DecodeEntry Decoder() {
    // Runs once: a failed load is remembered as null too, and is not tried again in this process.
    static const DecodeEntry entry = []() -> DecodeEntry {
        Dl_info self{};
        if (!dladdr(reinterpret_cast<const void*>(&Decoder), &self) || !self.dli_fname) return nullptr;
        std::string path = self.dli_fname;
        // The folder keeps its slash: "/a/b.so" gives "/a/" before the library's name. Without a
        // slash rfind gives npos, npos + 1 wraps to 0, and the bare name is left to dlopen's own
        // search.
        path = path.substr(0, path.rfind('/') + 1) + kDecoderLibrary;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        return library ? reinterpret_cast<DecodeEntry>(dlsym(library, kDecoderEntry)) : nullptr;
    }();
    return entry;
}

int DecodeImage(const std::uint8_t* bytes, std::size_t n, TDib& dib) {
    const char* format = FormatOf(bytes, n);
    if (!format) return kUnknownFormat;
    const DecodeEntry decode = Decoder();
    if (!decode) return kUnknownFormat;
    const DecodedPicture out{&dib, [](void* context, const BITMAPINFOHEADER& header, std::uint8_t** bits,
                                      RGBQUAD** colours) {
                                 auto* made = static_cast<TDib*>(context);
                                 if (!made->InfoFromHeader(header)) return false;
                                 *bits = static_cast<std::uint8_t*>(made->GetBits());
                                 *colours = made->Colors();
                                 return true;
                             }};
    return decode(bytes, n, format, &out);
}

int LoadBytes(Buffer& b, const std::uint8_t* bytes, std::size_t n) {
    if (!bytes || n == 0) return kUnknownFormat;
    TDib dib;
    // A packed bitmap begins with the size of its header.
    std::uint32_t headerSize = 0;
    if (n >= 4) std::memcpy(&headerSize, bytes, 4);
    // No format FormatOf knows begins with so small a number: "BM" alone makes it at least 0x4D42,
    // 19778, on a little-endian host. A block taken for a packed bitmap here is not tried as a
    // picture file when its check fails.
    if (headerSize >= sizeof(BITMAPINFOHEADER) && headerSize <= 124) {
        if (!CheckPackedDib(bytes, n) || !dib.Load(bytes, n)) return kBadBitmap;
        return Keep(b, std::move(dib));
    }
    if (int status = DecodeImage(bytes, n, dib)) return status;
    return Keep(b, std::move(dib));
}

// A bitmap StretchDIBits can draw: uncompressed 1, 4, 8, 24 or 32 bits; 16
// bits and bit fields are widened to 32 bits here.
bool Drawable(const TDib& dib) {
    const BITMAPINFOHEADER& h = dib.GetInfo()->bmiHeader;
    return h.biCompression == TDib::RGB && h.biBitCount != 16;
}

int MaskShift(std::uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

// Scales the field to 0..255, rounding down: under the mask 0x7C00 the shift is 10 and the top
// value 31, so a field of 16 gives 16 * 255 / 31 = 131, and 31 gives 255.
std::uint8_t MaskValue(std::uint32_t pixel, std::uint32_t mask) {
    if (!mask) return 0;
    const int shift = MaskShift(mask);
    const std::uint32_t top = mask >> shift;
    return std::uint8_t(((pixel & mask) >> shift) * 255u / top);
}

TDib Widen(const TDib& src) {
    const BITMAPINFOHEADER& h = src.GetInfo()->bmiHeader;
    // Red, green, blue: 5 bits each for 16-bit pixels, unless the bitmap brings its own masks
    // behind its header.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (h.biBitCount == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (h.biCompression == TDib::BitFields) std::memcpy(masks, src.Block() + h.biSize, 12);
    BITMAPINFOHEADER wide;
    wide.biWidth = src.Width();
    // The sign is kept, so the rows, copied one for one below, stay in their order, top-down or
    // bottom-up.
    wide.biHeight = h.biHeight;
    wide.biBitCount = 32;
    wide.biSizeImage = unsigned(std::size_t(src.Width()) * 4 * src.Height());
    TDib out;
    out.InfoFromHeader(wide);
    const std::size_t stride = src.Stride();
    const int bytes = h.biBitCount / 8;
    auto* in = static_cast<const std::uint8_t*>(src.GetBits());
    auto* o = static_cast<std::uint8_t*>(out.GetBits());
    for (int r = 0; r < src.Height(); ++r)
        for (int x = 0; x < src.Width(); ++x) {
            std::uint32_t v = 0;
            std::memcpy(&v, in + stride * r + std::size_t(x) * bytes, bytes);
            std::uint8_t* p = o + (std::size_t(r) * src.Width() + x) * 4;
            p[0] = MaskValue(v, masks[2]);
            p[1] = MaskValue(v, masks[1]);
            p[2] = MaskValue(v, masks[0]);
        }
    return out;
}

} // namespace

bool CheckPackedDib(const void* bytes, std::size_t size, std::size_t* exact) {
    TDib::Layout layout;
    if (!TDib::Measure(bytes, size, layout)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes, sizeof h);
    // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart;
    // the product below is 64-bit too.
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    if (std::int64_t(h.biWidth) * height > kMaxPixels) return false;
    if (exact) *exact = layout.exact;
    return true;
}

void Init() { ++g_starts; }

// A surplus call is ignored, so the count does not fall below zero. Buffers and their images stay.
void DeInit() {
    if (g_starts > 0) --g_starts;
}

bool IsStarted() { return g_starts > 0; }

int GetUniqueBuf() {
    const int id = g_nextBuffer++;
    Buffers()[id];
    return id;
}

int DefineImage(int buffer, int forget) {
    Buffer* b = Find(buffer);
    if (!b) return kNoBuffer;
    if (forget)
        Buffers().erase(buffer);
    else
        *b = Buffer();
    return kOk;
}

int Load(int buffer, const char* fileName) {
    Buffer* b = Find(buffer);
    if (!b) return kNoBuffer;
    *b = Buffer();
    struct stat st;
    // Tested before fopen, which could block on a pipe that has no writer.
    if (!fileName || ::stat(fileName, &st) != 0 || !S_ISREG(st.st_mode)) return kNoFile;
    if (std::uint64_t(st.st_size) > kMaxFileBytes) return kTooLarge;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(fileName, "rb"), std::fclose);
    if (!f) return kNoFile;
    std::vector<std::uint8_t> bytes(std::size_t(st.st_size));
    // A file that shrank since stat gives a short read and fails; an empty one skips the read and
    // gets kUnknownFormat from LoadBytes.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return kNoFile;
    return LoadBytes(*b, bytes.data(), bytes.size());
}

int LoadData(int buffer, std::size_t size, const void* bytes) {
    Buffer* b = Find(buffer);
    if (!b) return kNoBuffer;
    *b = Buffer();
    return LoadBytes(*b, static_cast<const std::uint8_t*>(bytes), size);
}

int GetImageType(int buffer) {
    const Buffer* b = Find(buffer);
    return b ? b->type : 0;
}

bool CreateDIB(int buffer, TDib& out) {
    const Buffer* b = Find(buffer);
    if (!b || !b->dib.IsOK()) return false;
    out = b->dib;
    return true;
}

unsigned Colors(int buffer) {
    const Buffer* b = Find(buffer);
    if (!b || !b->dib.IsOK()) return 0;
    return b->dib.BitCount() <= 8 ? b->dib.NumColors() : 1u << 24;
}

int SizeX(int buffer) {
    const Buffer* b = Find(buffer);
    return b ? b->dib.Width() : 0;
}

int SizeY(int buffer) {
    const Buffer* b = Find(buffer);
    return b ? b->dib.Height() : 0;
}

bool PaintDC(HDC dc, int buffer, const RECT& dest, int, const RECT* clip, unsigned) {
    const Buffer* b = Find(buffer);
    if (!b || !b->dib.IsOK()) return false;
    // Declared out here so that the widened copy lives until StretchDIBits has read it.
    TDib wide;
    const TDib* dib = &b->dib;
    if (!Drawable(*dib)) {
        wide = Widen(*dib);
        dib = &wide;
    }
    // Saved and restored around the drawing, so that the clip, which can only narrow the region,
    // does not outlast this call.
    const int saved = SaveDC(dc);
    if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
    const int rows = StretchDIBits(dc, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0,
                                   0, dib->Width(), dib->Height(), dib->GetBits(), dib->BitsSize(),
                                   dib->GetInfo(), DIB_RGB_COLORS, 0x00CC0020);
    RestoreDC(dc, saved);
    return rows > 0;
}

} // namespace plat::imaging
