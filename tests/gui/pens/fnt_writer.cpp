/*
 * Builds a vector font image in memory from a specification and can save it to disk. BuildFont
 * first gathers the stroke bytes and the offset of each glyph, because the image size depends on
 * them. It then fills in the header and glyph table through Put16 and Put32, and finally copies
 * the strokes behind the table.
 */
#include "tests/gui/pens/fnt_writer.h"

#include <fstream>

namespace fnttest {

// Stores the low byte first and never grows the vector, so both bytes must already exist.
void Put16(std::vector<uint8_t>& d, size_t at, unsigned v) {
    d[at] = uint8_t(v);
    d[at + 1] = uint8_t(v >> 8);
}

void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) d[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> BuildFont(const FontSpec& s) {
    bool v3 = s.version == 0x0300;
    bool variable = s.pixWidth == 0;
    size_t header = v3 ? kHeaderV3 : kHeaderV2;
    size_t entry = (v3 ? 4 : 2) + (variable ? 2 : 0);
    size_t count = size_t(s.last - s.first + 1);
    // The table has one entry more than there are characters. A variable-pitch 0x0200 font for A
    // to C has 4-byte entries, so its strokes start at 118 + 4 * 4 = 134.
    size_t bits = header + (count + 1) * entry;

    std::vector<uint8_t> strokes;
    std::vector<uint32_t> offsets;
    for (size_t i = 0; i < count; ++i) {
        offsets.push_back(uint32_t(strokes.size()));
        if (i < s.glyphs.size())
            for (int v : s.glyphs[i].strokes) {
                if (s.words) {
                    strokes.push_back(uint8_t(v));
                    strokes.push_back(uint8_t(unsigned(v) >> 8));
                } else {
                    strokes.push_back(uint8_t(v));
                }
            }
    }
    // The closing offset marks where the last glyph ends.
    offsets.push_back(uint32_t(strokes.size()));

    std::vector<uint8_t> d(bits + strokes.size(), 0);
    Put16(d, 0, unsigned(s.version));
    Put32(d, 2, uint32_t(d.size()));
    Put16(d, 66, unsigned(s.type));
    Put16(d, 74, unsigned(s.ascent));
    Put16(d, kOffPixWidth, unsigned(s.pixWidth));
    Put16(d, kOffPixHeight, unsigned(s.pixHeight));
    d[90] = variable ? 1 : 0;
    Put16(d, kOffAvgWidth, unsigned(s.avgWidth));
    Put16(d, 93, unsigned(s.maxWidth));
    d[kOffFirst] = uint8_t(s.first);
    d[kOffLast] = uint8_t(s.last);
    d[kOffDefault] = uint8_t(s.defaultChar);
    Put32(d, kOffBits, uint32_t(bits));
    if (v3) Put32(d, 118, 1);
    for (size_t i = 0; i <= count; ++i) {
        size_t at = header + i * entry;
        if (v3)
            Put32(d, at, offsets[i]);
        else
            Put16(d, at, offsets[i]);
        if (variable) Put16(d, at + (v3 ? 4 : 2), i < s.glyphs.size() ? unsigned(s.glyphs[i].width) : 0);
    }
    std::copy(strokes.begin(), strokes.end(), d.begin() + long(bits));
    return d;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    // If opening failed, the stream is already in a failed state and the function returns false.
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return bool(out);
}

} // namespace fnttest
