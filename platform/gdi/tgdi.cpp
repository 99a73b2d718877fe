/*
 * Two routes fill a bitmap's byte block: Load copies a packed bitmap that Measure has accepted,
 * and InfoFromHeader builds a zeroed block from a header alone. Both empty the object first, so a
 * refusal leaves no old picture behind. Only the offset of the rows is kept beside the block; the
 * accessors here read the rest back from the stored header, and give null or zero while the block
 * is empty.
 */
#include "platform/gdi/tgdi.h"

#include <cstring>

namespace plat {

bool TDib::Measure(const void* packed, std::size_t size, Layout& layout) {
    if (!packed || size < sizeof(BITMAPINFOHEADER)) return false;
    // The header is copied out because the caller's bytes need not be aligned for it.
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed, sizeof h);
    const unsigned bpp = h.biBitCount;
    // Widened before negation, since the lowest 32-bit height has no positive 32-bit counterpart.
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    const bool depthOk = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    const bool fields = h.biCompression == BitFields;
    if (h.biSize < sizeof h || h.biSize > size || h.biPlanes != 1 || !depthOk ||
        (h.biCompression != RGB && !(fields && (bpp == 16 || bpp == 32))) || h.biWidth < 1 ||
        h.biWidth > kMaxSide || height < 1 || height > kMaxSide)
        return false;
    const std::size_t most = bpp <= 8 ? std::size_t(1) << bpp : 256;
    if (h.biClrUsed > most) return false;
    // A zero count means a full table up to 8 bits and no table above. With a 40-byte header at 8
    // bits, zero gives 256 entries, so the rows start at 40 + 1024 = 1064.
    const std::size_t colours = bpp <= 8 ? (h.biClrUsed ? h.biClrUsed : most) : h.biClrUsed;
    // The masks follow a 40-byte header; longer headers hold them inside.
    layout.colorsOffset = h.biSize + (fields && h.biSize == sizeof h ? 12 : 0);
    layout.bitsOffset = layout.colorsOffset + colours * sizeof(RGBQUAD);
    // Rounds the row's bits up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, giving 8
    // words or 32 bytes.
    layout.stride = ((std::size_t(h.biWidth) * bpp + 31) / 32) * 4;
    layout.colors = unsigned(colours);
    // The offset is tested first so that the subtraction cannot wrap below zero.
    if (layout.bitsOffset > size || layout.stride * std::size_t(height) > size - layout.bitsOffset)
        return false;
    layout.exact = layout.bitsOffset + layout.stride * std::size_t(height);
    return true;
}

bool TDib::Load(const void* packed, std::size_t size) {
    data_.clear();
    bitsOffset_ = 0;
    Layout layout;
    if (!Measure(packed, size, layout)) return false;
    auto* bytes = static_cast<const std::uint8_t*>(packed);
    // Bytes after the last row are dropped, so BitsSize equals stride times height here.
    data_.assign(bytes, bytes + layout.exact);
    bitsOffset_ = layout.bitsOffset;
    return true;
}

const BITMAPINFO* TDib::GetInfo() const {
    return data_.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(data_.data());
}

BITMAPINFO* TDib::GetInfo() { return data_.empty() ? nullptr : reinterpret_cast<BITMAPINFO*>(data_.data()); }

const void* TDib::GetBits() const { return data_.empty() ? nullptr : data_.data() + bitsOffset_; }

void* TDib::GetBits() { return data_.empty() ? nullptr : data_.data() + bitsOffset_; }

unsigned TDib::NColors(unsigned bitCount) {
    return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
}

std::size_t TDib::ColorsOffset() const {
    if (data_.empty()) return 0;
    const BITMAPINFOHEADER& h = GetInfo()->bmiHeader;
    return h.biSize + (h.biCompression == BitFields && h.biSize == sizeof h ? 12 : 0);
}

unsigned TDib::NumColors() const {
    // Counted from the gap before the rows, not from biClrUsed, which may be zero for a full
    // table.
    return data_.empty() ? 0 : unsigned((bitsOffset_ - ColorsOffset()) / sizeof(RGBQUAD));
}

int TDib::BitCount() const { return data_.empty() ? 0 : GetInfo()->bmiHeader.biBitCount; }

std::size_t TDib::Stride() const {
    return data_.empty() ? 0 : ((std::size_t(Width()) * BitCount() + 31) / 32) * 4;
}

bool TDib::InfoFromHeader(const BITMAPINFOHEADER& h, std::size_t maxBlock) {
    data_.clear();
    bitsOffset_ = 0;
    unsigned bpp = h.biBitCount;
    bool depthOk = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    bool compressionOk = h.biCompression == RGB ||
                         (h.biCompression == BitFields && (bpp == 16 || bpp == 32)) ||
                         (h.biCompression == RLE8 && bpp == 8) || (h.biCompression == RLE4 && bpp == 4);
    unsigned most = bpp <= 8 ? NColors(bpp) : 256;
    if (!depthOk || !compressionOk || h.biClrUsed > most || h.biWidth <= 0 || h.biHeight == 0 ||
        h.biPlanes != 1)
        return false;
    // Summed in 64 bits so that a large biSizeImage cannot wrap past the limit check.
    std::uint64_t colours = sizeof(BITMAPINFOHEADER) + (h.biCompression == BitFields ? 12u : 0u) +
                            std::uint64_t(h.biClrUsed) * sizeof(RGBQUAD);
    std::uint64_t total = colours + h.biSizeImage;
    if (total > maxBlock || total > SIZE_MAX) return false;
    data_.assign(std::size_t(total), 0);
    BITMAPINFOHEADER stored = h;
    // Only the 40-byte header is stored, and ColorsOffset relies on biSize to find the table.
    stored.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(data_.data(), &stored, sizeof stored);
    bitsOffset_ = std::size_t(colours);
    return true;
}

int TDib::Width() const { return data_.empty() ? 0 : GetInfo()->bmiHeader.biWidth; }

int TDib::Height() const {
    if (data_.empty()) return 0;
    int h = GetInfo()->bmiHeader.biHeight;
    return h < 0 ? -h : h;
}

} // namespace plat
