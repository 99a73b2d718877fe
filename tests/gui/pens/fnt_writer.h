#pragma once
// Test-only writer of small vector font files (the FNT layout that
// gui/vector_font.h reads), so that tests make their own fonts.
#include <cstdint>
#include <string>
#include <vector>

namespace fnttest {

struct Glyph {
    std::vector<int> strokes; // values as stored: pairs of steps, pen-up markers
    int width = 0;            // variable pitch only
};

struct FontSpec {
    int version = 0x0200;
    int type = 1; // bit 0: vector
    int first = 'A';
    int last = 'C';
    int defaultChar = 0; // relative to first
    int pixHeight = 10;
    int ascent = 8;
    int avgWidth = 6;
    int maxWidth = 8;
    int pixWidth = 0;          // 0: variable pitch
    bool words = false;        // 16-bit stroke values (the font must say so by its size)
    std::vector<Glyph> glyphs; // last - first + 1 of them
};

// The font as a file image. Table offsets are relative to the stroke data.
std::vector<uint8_t> BuildFont(const FontSpec& spec);
// Header field offsets, for tests that damage a font.
enum : size_t {
    kOffVersion = 0,
    kOffPixWidth = 86,
    kOffPixHeight = 88,
    kOffAvgWidth = 91,
    kOffFirst = 95,
    kOffLast = 96,
    kOffDefault = 97,
    kOffBits = 113,
    kHeaderV2 = 118,
    kHeaderV3 = 148,
};
void Put16(std::vector<uint8_t>& data, size_t at, unsigned value);
void Put32(std::vector<uint8_t>& data, size_t at, uint32_t value);
bool WriteFile(const std::string& path, const std::vector<uint8_t>& data);

} // namespace fnttest
