#pragma once
// Value classes of the window class library that drawing code passes around:
// TPoint, TSize and TRect over the device layer's POINT, SIZE and RECT, and
// TDib, a device-independent bitmap held as one packed block (header, colour
// table, rows).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/types.h"

namespace plat {

struct TPoint : POINT {
    TPoint() = default;
    TPoint(int px, int py) : POINT{px, py} {}
    TPoint(const POINT& p) : POINT(p) {}
    TPoint OffsetBy(int dx, int dy) const { return {x + dx, y + dy}; }
};

struct TSize : SIZE {
    TSize() = default;
    TSize(int w, int h) : SIZE{w, h} {}
    TSize(const SIZE& s) : SIZE(s) {}
};

struct TRect : RECT {
    TRect() = default;
    TRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    TRect(const RECT& r) : RECT(r) {}
    TRect(const TPoint& p1, const TPoint& p2) : RECT{p1.x, p1.y, p2.x, p2.y} {}
    TRect(const TPoint& origin, const TSize& extent)
        : RECT{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    TPoint TopLeft() const { return {left, top}; }
    TPoint BottomRight() const { return {right, bottom}; }
    TSize Size() const { return {Width(), Height()}; }
    bool IsEmpty() const { return left >= right || top >= bottom; }
};

// A packed device-independent bitmap: one block with the information header,
// the three colour masks of a bit-field bitmap, the colour table and the rows.
// Load checks the header against the block, so a truncated or corrupt bitmap
// is refused instead of read past.
class TDib {
public:
    // Compression kinds of the header.
    enum : std::uint32_t { RGB = 0, RLE8 = 1, RLE4 = 2, BitFields = 3 };

    TDib() = default;
    virtual ~TDib() = default;
    // Where the parts of a packed bitmap lie in its block.
    struct Layout {
        std::size_t colorsOffset = 0; // the colour table
        std::size_t bitsOffset = 0;   // the rows
        std::size_t stride = 0;       // bytes of one row, padded to 4
        std::size_t exact = 0;        // header, masks, table and rows
        unsigned colors = 0;          // entries of the colour table
    };
    static constexpr int kMaxSide = 32768;
    // Checks a packed bitmap against its block: a header of 40 bytes or more,
    // one plane, 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed or with
    // bit fields (16 and 32 bits), at most 2^depth table entries (256 above
    // 8 bits), sides of 1 to kMaxSide pixels, and every row inside the block.
    static bool Measure(const void* packed, std::size_t size, Layout& layout);
    // Takes a copy of the bitmap, exactly as long as its parts, when Measure
    // accepts it.
    bool Load(const void* packed, std::size_t size);
    bool IsOK() const { return !data_.empty(); }

    // Colours of a full table for a bit depth: 2, 16 or 256 for 1, 4 and 8
    // bits, none above.
    static unsigned NColors(unsigned bitCount);
    // Makes a zero-filled block for this header: biClrUsed colours (the
    // header's count as given), masks with bit-field compression and
    // biSizeImage bytes of rows. False (and the bitmap empty) for a depth,
    // compression or count the block cannot be laid out for, or a block
    // larger than maxBlock bytes.
    bool InfoFromHeader(const BITMAPINFOHEADER& header, std::size_t maxBlock = SIZE_MAX);

    const BITMAPINFO* GetInfo() const;
    BITMAPINFO* GetInfo();
    const void* GetBits() const;
    void* GetBits();
    std::size_t BitsSize() const { return data_.size() - bitsOffset_; }
    // The whole block and the offset of the rows in it.
    const std::uint8_t* Block() const { return data_.data(); }
    std::uint8_t* Block() { return data_.data(); }
    std::size_t BlockSize() const { return data_.size(); }
    std::size_t BitsOffset() const { return bitsOffset_; }
    // Where the masks (bit-field bitmaps) and the colour table begin.
    std::size_t MasksOffset() const { return sizeof(BITMAPINFOHEADER); }
    std::size_t ColorsOffset() const;
    int Width() const;
    int Height() const; // rows, always positive
    int BitCount() const;
    std::size_t Stride() const;
    unsigned NumColors() const; // entries of the colour table
    RGBQUAD* Colors() { return reinterpret_cast<RGBQUAD*>(data_.data() + ColorsOffset()); }
    const RGBQUAD* Colors() const { return reinterpret_cast<const RGBQUAD*>(data_.data() + ColorsOffset()); }

private:
    std::vector<std::uint8_t> data_;
    std::size_t bitsOffset_ = 0;
};

} // namespace plat
