#include "platform/gdi/tgdi.h"

#include <cstring>

namespace plat {

bool TDib::Load(const void* packed, std::size_t size) {
    data_.clear();
    bitsOffset_ = 0;
    if (!packed || size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, packed, sizeof h);
    int bpp = h.biBitCount;
    std::int64_t height = h.biHeight < 0 ? -std::int64_t(h.biHeight) : h.biHeight;
    if (h.biSize < sizeof h || h.biSize > size || h.biCompression != 0 || h.biWidth < 1 ||
        h.biWidth > 32768 || height < 1 || height > 32768 ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
        return false;
    std::size_t colors = 0;
    if (bpp <= 8) {
        std::size_t most = std::size_t(1) << bpp;
        colors = h.biClrUsed ? (h.biClrUsed < most ? h.biClrUsed : most) : most;
    }
    std::size_t offset = h.biSize + colors * sizeof(RGBQUAD);
    std::size_t stride = ((std::size_t(h.biWidth) * bpp + 31) / 32) * 4;
    if (offset > size || stride * std::size_t(height) > size - offset) return false;
    auto* bytes = static_cast<const std::uint8_t*>(packed);
    data_.assign(bytes, bytes + offset + stride * std::size_t(height));
    bitsOffset_ = offset;
    return true;
}

const BITMAPINFO* TDib::GetInfo() const {
    return data_.empty() ? nullptr : reinterpret_cast<const BITMAPINFO*>(data_.data());
}

const void* TDib::GetBits() const { return data_.empty() ? nullptr : data_.data() + bitsOffset_; }

int TDib::Width() const { return data_.empty() ? 0 : GetInfo()->bmiHeader.biWidth; }

int TDib::Height() const {
    if (data_.empty()) return 0;
    int h = GetInfo()->bmiHeader.biHeight;
    return h < 0 ? -h : h;
}

} // namespace plat
