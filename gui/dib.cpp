/*
 * Moves a bitmap between the bitmap file layout and one memory block that holds header, masks,
 * colour table and rows. The overloads for object streams wrap the stream in an adapter and hand
 * over to the byte-source and byte-sink overloads, where the parsing and writing are done. Reading
 * goes strictly forward: the headers are decoded and checked, InfoFromHeader then sets up the
 * block, and the remaining parts are read straight into it. A read that breaks off empties the
 * bitmap again.
 */
#include "gui/dib.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/little_endian.h"
#include "platform/owl/except.h"
#include "storage/iobuf.h"
#include "storage/stream.h"

using plat::BITMAPINFOHEADER;
using plat::RGBQUAD;

namespace {

constexpr uint16_t kBitmapType = 0x4D42; // "BM"
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;
constexpr std::size_t kMaskBytes = 12;

// Stores the low byte first by shifting, whatever the byte order of the machine: 0x4D42 becomes
// the bytes 42 4D, the letters "BM".
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Drops n bytes of the source in small pieces.
bool Skip(ItDib::ItdFileIn& in, uint64_t n) {
    uint8_t scrap[512];
    while (n > 0) {
        // A source can only be read forward, so the dropped bytes pass through scrap: 1000 bytes
        // take a step of 512 and one of 488.
        std::size_t step = n < sizeof scrap ? std::size_t(n) : sizeof scrap;
        if (!in.Read(scrap, step)) return false;
        n -= step;
    }
    return true;
}

} // namespace

bool ItDib::ItStreamIn::Read(void* buffer, std::size_t n) {
    std::size_t got = in_.readBytes(buffer, n);
    // The full count alone is not enough: an error bit left in the buffer, even by an earlier
    // transfer, fails the read too.
    return got == n && (in_.buffer()->state() & iobuf::kErrorMask) == 0;
}

std::size_t ItDib::ItStreamIn::Available() const { return in_.remaining(); }

bool ItDib::ItStreamOut::Write(const void* buffer, std::size_t n) {
    std::size_t put = out_.writeBytes(buffer, n);
    return put == n && (out_.buffer()->state() & iobuf::kErrorMask) == 0;
}

ItDib::ItDib(reader& in, bool fileHeader) {
    if (!Read(in, fileHeader)) throw plat::TXGdi(plat::TXGdi::IDS_GDIFAILURE);
}

bool ItDib::Read(reader& in, bool fileHeader) {
    ItStreamIn source(in);
    if (Read(source, fileHeader)) return true;
    // The stream stands somewhere inside a record that is no bitmap: the
    // enclosing record must fail as a whole, also where nothing was read short.
    if (in.good()) in.setState(iobuf::kBadFormat);
    return false;
}

bool ItDib::Write(writer& out, bool fileHeader) const {
    ItStreamOut sink(out);
    return Write(sink, fileHeader);
}

bool ItDib::Read(ItdFileIn& in, bool fileHeader) {
    // Comes before the first read, so that the early returns below do not leave the previous
    // picture in place.
    InfoFromHeader(BITMAPINFOHEADER{}); // empties the bitmap (refused: no depth)
    // Distance from the end of the file header to the rows; negative: none given.
    int64_t distance = -1;
    if (fileHeader) {
        uint8_t head[kFileHeaderSize];
        if (!in.Read(head, sizeof head) || ReadLe16(head) != kBitmapType) return false;
        // The offset counts from the start of the file, distance from the end of the file header:
        // offset 54 gives 40. Offset 0 leaves distance at -1 and one below 14 makes it negative;
        // in both cases the rows are taken to follow the colour table directly. The file size
        // field is not looked at.
        if (uint32_t offset = ReadLe32(head + 10)) distance = int64_t(offset) - int64_t(kFileHeaderSize);
    }
    uint8_t sizeBytes[4];
    if (!in.Read(sizeBytes, 4)) return false;
    uint32_t headerSize = ReadLe32(sizeBytes);
    BITMAPINFOHEADER h;
    if (headerSize == kCoreHeaderSize) {
        uint8_t core[8];
        if (!in.Read(core, sizeof core)) return false;
        // A core header has no compression, image size or colour count; clearing h leaves them
        // zero for the defaults below to fill. Its width and height are read as unsigned 16-bit
        // values, so the height never comes out negative here.
        h = BITMAPINFOHEADER{};
        h.biWidth = ReadLe16(core);
        h.biHeight = ReadLe16(core + 2);
        h.biPlanes = ReadLe16(core + 4);
        h.biBitCount = ReadLe16(core + 6);
    } else if (headerSize == sizeof(BITMAPINFOHEADER)) {
        uint8_t rest[sizeof(BITMAPINFOHEADER) - 4];
        if (!in.Read(rest, sizeof rest)) return false;
        h.biWidth = int32_t(ReadLe32(rest));
        h.biHeight = int32_t(ReadLe32(rest + 4));
        h.biPlanes = ReadLe16(rest + 8);
        h.biBitCount = ReadLe16(rest + 10);
        h.biCompression = ReadLe32(rest + 12);
        h.biSizeImage = ReadLe32(rest + 16);
        h.biXPelsPerMeter = int32_t(ReadLe32(rest + 20));
        h.biYPelsPerMeter = int32_t(ReadLe32(rest + 24));
        h.biClrUsed = ReadLe32(rest + 28);
        h.biClrImportant = ReadLe32(rest + 32);
    } else {
        return false;
    }
    // A negative height is accepted and marks rows stored from the top down. INT32_MIN is refused
    // because its positive counterpart does not fit in 32 bits.
    if (h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return false;
    unsigned most = NColors(h.biBitCount);
    // A colour count of zero stands for the full table of the depth. Where the depth has no table
    // of its own (most is 0), up to 256 entries are still accepted.
    if (h.biClrUsed == 0) h.biClrUsed = most;
    if (h.biClrUsed > (most ? most : 256u)) return false;
    if (h.biCompression == RGB || h.biCompression == BitFields) {
        uint64_t height = uint64_t(h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight));
        // Rows are padded to whole 32-bit words: 3 pixels of 24 bits are 72 bits, rounded up to
        // 96, so 12 bytes.
        uint64_t rowBytes = ((uint64_t(h.biBitCount) * uint64_t(h.biWidth) + 31) & ~uint64_t(31)) / 8;
        uint64_t image = rowBytes * height; // both below 2^37 and 2^31: no overflow
        if (image > UINT32_MAX) return false;
        // The computed size replaces the one in the header, which is used only for compressed
        // bitmaps.
        h.biSizeImage = uint32_t(image);
    } else if (h.biSizeImage == 0) {
        return false; // a compressed bitmap must say how long its rows are
    }
    bool core = headerSize == kCoreHeaderSize;
    uint64_t masks = h.biCompression == BitFields ? kMaskBytes : 0;
    uint64_t colourBytes = uint64_t(h.biClrUsed) * (core ? 3 : 4);
    uint64_t gap = 0;
    // With a 40-byte header and no masks or colours, offset 62 gives distance 48 and a gap of 8
    // bytes to drop before the rows. A distance that ends inside the headers or the table counts
    // as no gap; the comparison also keeps the unsigned subtraction from wrapping.
    if (distance >= 0 && uint64_t(distance) > headerSize + masks + colourBytes)
        gap = uint64_t(distance) - headerSize - masks - colourBytes;
    // Nothing is allocated for bytes the source does not hold.
    std::size_t available = in.Available();
    // Counts only what is still to be read; the header has already been taken from the source, and
    // so is not in available either.
    uint64_t needed = masks + colourBytes + gap + h.biSizeImage;
    if (available == SIZE_MAX ? needed > kMaxUnboundedBlock : needed > available) return false;
    if (!InfoFromHeader(h)) return false;
    uint8_t* block = Block();
    if (masks && !in.Read(block + MasksOffset(), std::size_t(masks))) return (InfoFromHeader({}), false);
    uint8_t* colours = block + ColorsOffset();
    if (colourBytes && !in.Read(colours, std::size_t(colourBytes))) return (InfoFromHeader({}), false);
    if (core) {
        // Widens the 3-byte colours to 4 bytes in place. It must run from the last entry down:
        // entry i is written at 4 * i, at or beyond its source at 3 * i, so going upwards would
        // overwrite colours not yet read. The three locals are needed because source and target of
        // one entry can overlap, as bytes 3-5 and 4-7 do for entry 1.
        for (std::size_t i = h.biClrUsed; i-- > 0;) {
            uint8_t b = colours[3 * i], g = colours[3 * i + 1], r = colours[3 * i + 2];
            colours[4 * i] = b;
            colours[4 * i + 1] = g;
            colours[4 * i + 2] = r;
            colours[4 * i + 3] = 0;
        }
    }
    if (gap && !Skip(in, gap)) return (InfoFromHeader({}), false);
    if (h.biSizeImage && !in.Read(GetBits(), h.biSizeImage)) return (InfoFromHeader({}), false);
    return true;
}

bool ItDib::Write(ItdFileOut& out, bool fileHeader) const {
    if (!IsOK()) return false;
    std::size_t length = BlockSize();
    if (fileHeader) {
        if (length + kFileHeaderSize > UINT32_MAX) return false;
        uint8_t head[kFileHeaderSize] = {};
        PutU16(head, kBitmapType);
        PutU32(head + 2, uint32_t(length + kFileHeaderSize));
        // Counted from the start of the file, as Read expects it, hence the 14 bytes added to the
        // offset within the block.
        PutU32(head + 10, uint32_t(BitsOffset() + kFileHeaderSize));
        if (!out.Write(head, sizeof head)) return false;
    }
    // Header, masks, colours and rows lie in one block, so a single write puts them out in file
    // order.
    return out.Write(Block(), length);
}
