#pragma once
// Picture files built byte by byte from a grid of pixels, for the tests and
// the seed corpora of the imaging readers: packed bitmaps and BMP files of 1,
// 4, 8 and 24 bits, run-length PCX of 8 bits with a palette, DCX holding
// PCX pages, and uncompressed RGB TIFF.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace picture_files {

using Bytes = std::vector<std::uint8_t>;

// A picture: colours 0x00RRGGBB, rows from the top.
struct Grid {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

inline void Put16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void Put32(Bytes& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The palette of the grid's colours in order of first use (at most 256).
inline std::vector<std::uint32_t> Palette(const Grid& g) {
    std::vector<std::uint32_t> colours;
    for (std::uint32_t c : g.pixels)
        if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    return colours;
}

// A packed bitmap of the given depth (1, 4, 8 with a table of the grid's
// colours, the table padded to `tableSize` entries when larger; 24 without).
inline Bytes PackedDib(const Grid& g, int bits, unsigned tableSize = 0) {
    std::vector<std::uint32_t> table = bits <= 8 ? Palette(g) : std::vector<std::uint32_t>();
    if (table.size() < tableSize) table.resize(tableSize, 0);
    const std::size_t stride = ((std::size_t(g.width) * bits + 31) / 32) * 4;
    Bytes b;
    Put32(b, 40);
    Put32(b, std::uint32_t(g.width));
    Put32(b, std::uint32_t(g.height));
    Put16(b, 1);
    Put16(b, std::uint32_t(bits));
    Put32(b, 0);
    Put32(b, std::uint32_t(stride * g.height));
    Put32(b, 0); // no resolution, as the decoder gives
    Put32(b, 0);
    Put32(b, std::uint32_t(table.size()));
    Put32(b, 0);
    for (std::uint32_t c : table) Put32(b, c);
    for (int r = g.height - 1; r >= 0; --r) {
        Bytes row(stride, 0);
        for (int x = 0; x < g.width; ++x) {
            const std::uint32_t c = g.At(x, r);
            const unsigned index = unsigned(std::find(table.begin(), table.end(), c) - table.begin());
            switch (bits) {
            case 1: row[x / 8] |= std::uint8_t((index & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] |= std::uint8_t((index & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = std::uint8_t(index); break;
            default:
                row[3 * x] = std::uint8_t(c);
                row[3 * x + 1] = std::uint8_t(c >> 8);
                row[3 * x + 2] = std::uint8_t(c >> 16);
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

inline Bytes BmpFile(const Grid& g, int bits) {
    const Bytes dib = PackedDib(g, bits);
    const std::uint32_t tableBytes = bits <= 8 ? std::uint32_t(Palette(g).size()) * 4 : 0;
    Bytes b{'B', 'M'};
    Put32(b, std::uint32_t(14 + dib.size()));
    Put32(b, 0);
    Put32(b, 14 + 40 + tableBytes);
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

// PCX of 8 bits with a 256-colour palette; runs of equal pixels are encoded.
inline Bytes PcxFile(const Grid& g) {
    std::vector<std::uint32_t> table = Palette(g);
    table.resize(256, 0);
    const int bytesPerLine = (g.width + 1) & ~1;
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = 8;
    auto at16 = [&](int offset, std::uint32_t v) {
        b[offset] = std::uint8_t(v);
        b[offset + 1] = std::uint8_t(v >> 8);
    };
    at16(8, std::uint32_t(g.width - 1));
    at16(10, std::uint32_t(g.height - 1));
    at16(12, 96);
    at16(14, 96);
    b[65] = 1;
    at16(66, std::uint32_t(bytesPerLine));
    at16(68, 1);
    for (int y = 0; y < g.height; ++y) {
        std::vector<std::uint8_t> line(bytesPerLine, 0);
        for (int x = 0; x < g.width; ++x)
            line[x] = std::uint8_t(std::find(table.begin(), table.end(), g.At(x, y)) - table.begin());
        for (int i = 0; i < bytesPerLine;) {
            int run = 1;
            while (i + run < bytesPerLine && run < 63 && line[i + run] == line[i]) ++run;
            if (run > 1 || line[i] >= 0xC0) b.push_back(std::uint8_t(0xC0 | run));
            b.push_back(line[i]);
            i += run;
        }
    }
    b.push_back(0x0C);
    for (std::uint32_t c : table) {
        b.push_back(std::uint8_t(c >> 16));
        b.push_back(std::uint8_t(c >> 8));
        b.push_back(std::uint8_t(c));
    }
    return b;
}

inline Bytes DcxFile(const std::vector<Grid>& pages) {
    Bytes b;
    Put32(b, 0x3ADE68B1);
    std::vector<Bytes> files;
    for (const Grid& g : pages) files.push_back(PcxFile(g));
    std::uint32_t offset = std::uint32_t(4 + 4 * (files.size() + 1));
    for (const Bytes& f : files) {
        Put32(b, offset);
        offset += std::uint32_t(f.size());
    }
    Put32(b, 0);
    for (const Bytes& f : files) b.insert(b.end(), f.begin(), f.end());
    return b;
}

// Little-endian RGB TIFF, one uncompressed strip.
inline Bytes TiffFile(const Grid& g) {
    Bytes pixels;
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const std::uint32_t c = g.At(x, y);
            pixels.push_back(std::uint8_t(c >> 16));
            pixels.push_back(std::uint8_t(c >> 8));
            pixels.push_back(std::uint8_t(c));
        }
    Bytes b{'I', 'I', 42, 0};
    const std::uint32_t bitsAt = 8, pixelsAt = 16;
    Put32(b, std::uint32_t(pixelsAt + pixels.size())); // the directory after the pixels
    Put16(b, 8);
    Put16(b, 8);
    Put16(b, 8);
    Put16(b, 0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    const Entry entries[] = {
        {256, 4, 1, std::uint32_t(g.width)},
        {257, 4, 1, std::uint32_t(g.height)},
        {258, 3, 3, bitsAt},
        {259, 3, 1, 1},
        {262, 3, 1, 2},
        {273, 4, 1, pixelsAt},
        {277, 3, 1, 3},
        {278, 4, 1, std::uint32_t(g.height)},
        {279, 4, 1, std::uint32_t(pixels.size())},
        {284, 3, 1, 1},
    };
    Put16(b, sizeof entries / sizeof entries[0]);
    for (const Entry& e : entries) {
        Put16(b, e.tag);
        Put16(b, e.type);
        Put32(b, e.count);
        Put32(b, e.value);
    }
    Put32(b, 0);
    return b;
}

// A grid of w x h pixels from a function of (x, y).
template <class F>
Grid MakeGrid(int w, int h, F colour) {
    Grid g{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) g.pixels.push_back(colour(x, y));
    return g;
}

} // namespace picture_files
