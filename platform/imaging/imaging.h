#pragma once
// The imaging library: image buffers that load picture files and packed
// device-independent bitmaps, hand their image out as a packed bitmap and
// paint it into a device context.
//
// Picture files are BMP, PCX, DCX (its first page), JPEG and TIFF (its first
// page). The format is taken from the file's first bytes and named to the
// decoder, so no other format is ever decoded; decoding runs with limits on
// the pixels, the side lengths and the memory an image may take. Every image
// is kept as a packed bitmap (TDib) of 1, 4 or 8 bits with a colour table or
// of 24 bits; a packed bitmap loaded from memory is kept as it came, after its
// header has been checked against the block, and comes back byte for byte.
//
// Buffers are numbered from 1; every call on an unknown buffer fails. The
// library counts its starts: IsStarted is true between the first Init and
// the DeInit that balances it. Single thread.
#include <cstddef>
#include <cstdint>

#include "platform/gdi/tgdi.h"
#include "platform/gdi/types.h"

namespace plat::imaging {

// Status codes of Load and LoadData.
enum : int {
    kOk = 0,
    kNoFile = 1,        // the file cannot be opened or is not a regular file
    kUnknownFormat = 2, // not one of the five formats (or an empty block)
    kCorrupt = 3,       // the decoder failed: truncated or inconsistent data
    kTooLarge = 4,      // over the pixel, side or memory limits
    kNoBuffer = 5,      // no such buffer
    kBadBitmap = 6,     // a packed bitmap whose header does not fit its block
};

// Image types: one per pixel layout, 0 for an empty buffer.
enum : int { kType1Bit = 1, kType4Bit = 2, kType8Bit = 3, kType16Bit = 4, kType24Bit = 5, kType32Bit = 6 };

// Limits of one image.
constexpr std::int64_t kMaxPixels = std::int64_t(1) << 25; // 33.5 million
constexpr int kMaxSide = 32768;
constexpr std::size_t kMaxFileBytes = std::size_t(256) << 20;

void Init();
void DeInit();
bool IsStarted();

// A new empty buffer.
int GetUniqueBuf();
// Empties the buffer (releases its image); with `forget` the handle goes too.
int DefineImage(int buffer, int forget);
// Loads a picture file; the buffer is empty after a failure.
int Load(int buffer, const char* fileName);
// Loads a picture from memory: a packed bitmap (as CreateDIB gives) or the
// bytes of a picture file of one of the five formats.
int LoadData(int buffer, std::size_t size, const void* bytes);
int GetImageType(int buffer);
// The buffer's image as a packed bitmap of exact size; false when empty.
bool CreateDIB(int buffer, TDib& out);
// Colours of the image: the colour table's size, 1 << 24 above 8 bits.
unsigned Colors(int buffer);
int SizeX(int buffer);
int SizeY(int buffer);
// Paints the whole image stretched into `dest` (logical coordinates of the
// context), limited to `clip` when one is given. The flags say how the image
// is painted: kPaintDirect straight onto the device, kPaintMemory (a two-colour
// image into a white memory bitmap) the same pixels, the caller combining
// them afterwards. False when the buffer is empty or the context refuses.
enum : unsigned { kPaintDirect = 0x700, kPaintMemory = 0x11700 };
bool PaintDC(HDC dc, int buffer, const RECT& dest, int, const RECT* clip, unsigned flags);

// Checks a packed bitmap against its block: a 40-byte (or longer) header,
// one plane, a depth of 1, 4, 8, 16, 24 or 32 bits, uncompressed or bit
// fields (16 and 32 bits), at most 2^depth (256 above 8 bits) table entries,
// sides within the limits and every row inside the block. On success `exact`
// is the size of header, masks, table and rows.
bool CheckPackedDib(const void* bytes, std::size_t size, std::size_t* exact = nullptr);

} // namespace plat::imaging
