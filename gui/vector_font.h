#pragma once
// Vector (stroke) font output.
//
// Text in vector fonts is drawn by the system itself, stroke by stroke
// through a GDC, so that characters scale, slant, rotate and clip exactly
// like geometry. A caller catches the vector font selected into a GDC once
// (a slot number), draws characters through the slot, and frees the slot.
//
// The strokes come from vector font files of the FNT format, which a host
// names by face (RegisterVectorFontFile). The font selected into a context is
// a vector font when its face name is registered; its metrics are then
// realised from the file's header and the selected font's height and width.
// Every other font (TrueType, raster) cannot be caught.
//
// FNT layout (little-endian) as read here:
//   header      version 0x0200 (118 bytes) or 0x0300 (148 bytes); fields at
//               0 dfVersion u16, 66 dfType u16 (bit 0: vector), 74 dfAscent u16,
//               80 dfItalic u8, 81 dfUnderline u8, 86 dfPixWidth u16 (0: variable
//               pitch), 88 dfPixHeight u16, 90 dfPitchAndFamily u8 (bit 0:
//               variable pitch), 91 dfAvgWidth u16, 93 dfMaxWidth u16,
//               95 dfFirstChar u8, 96 dfLastChar u8, 97 dfDefaultChar u8
//               (relative to dfFirstChar), 113 dfBitsOffset u32, and in
//               version 3 headers 118 dfFlags u32.
//   char table  right behind the header: dfLastChar - dfFirstChar + 2 entries
//               (the last one marks the end of the last character): the offset
//               of the character's strokes from dfBitsOffset (u16 in version 2,
//               u32 in version 3), and for variable-pitch fonts its width (u16).
//   strokes     at dfBitsOffset: signed bytes, or signed 16-bit words when
//               dfPixHeight > 128 or dfMaxWidth > 128; pairs of relative
//               steps (dx, dy), with -128 (-32768 in words) lifting the pen.
// A font file is outside data: every offset and length is checked against
// it. A header that does not hold up gives -1 at catch; a character whose
// strokes lie outside the data draws nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/values/itmatrix.h"

class GDC;

// One caught font.
struct FontDataStruct {
    GDC* gdc;
    const uint8_t* header;
    const uint8_t* variableTable; // variable pitch: offset and width per character
    const uint8_t* fixedTable;    // fixed pitch: offset per character
    const uint8_t* byteStrokes;
    const uint8_t* wordStrokes;
    ItMatrix matrix;       // font units to device units
    int32_t baselineShift; // added to y before the transform
    uint8_t flags;         // bit 0 underline, bit 1 in use
    // Bounds of the font data: bytes from the header to the end of the file,
    // and the size of one table offset (2 or 4 bytes).
    uint32_t dataSize;
    uint8_t offsetSize;
};

struct OutSymbolStruct {
    int32_t slot;
    int32_t x; // reference point, device units
    int32_t y;
    uint8_t code;
};

// Prepares the vector font selected into the context (angle in radians);
// the slot index, or -1 when the font cannot be used.
int CatchVectorFont(GDC& gdc, float angle);
// Draws one character through its slot.
void VectorSymbolOut(OutSymbolStruct& symbol);
// Clears the slot's in-use flag; a later catch reuses it.
void FreeVectorFont(int slot);

// Reads the FNT file of a vector font face (the face name compared without
// case). False when the file cannot be read or is larger than a font can be.
bool RegisterVectorFontFile(const std::string& faceName, const std::string& path);
// The same with the file's contents. Registering a face again replaces its
// data unless a caught slot still draws with it.
bool RegisterVectorFontData(const std::string& faceName, std::vector<uint8_t> data);
// Number of slots made so far (in use or not).
int VectorFontSlotCount();
