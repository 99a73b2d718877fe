#pragma once
// Value types and constants of the graphics device layer.
//
// Coordinates are 32-bit signed integers, colours 0x00BBGGRR words, and the
// constants keep the numeric values the system's callers and stored documents
// use (pen styles, raster operations, mapping modes, device-capability
// indices), so values read from files can be passed through unchanged.
#include <cstdint>

namespace plat {

using COLORREF = std::uint32_t;

constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}
constexpr unsigned GetRValue(COLORREF c) { return c & 0xFFu; }
constexpr unsigned GetGValue(COLORREF c) { return (c >> 8) & 0xFFu; }
constexpr unsigned GetBValue(COLORREF c) { return (c >> 16) & 0xFFu; }
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};

struct SIZE {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};

struct RECT {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const RECT&, const RECT&) = default;
};

// Handles. Every GDI object and device context is an object of this layer;
// a handle is its address. Handles are checked against the live objects
// before use, so a stale handle fails instead of touching freed memory.
class GdiObject;
class DeviceContext;
using HGDIOBJ = GdiObject*;
using HPEN = GdiObject*;
using HBRUSH = GdiObject*;
using HFONT = GdiObject*;
using HRGN = GdiObject*;
using HBITMAP = GdiObject*;
using HDC = DeviceContext*;

// Object types (GetObjectType).
enum : int {
    OBJ_PEN = 1,
    OBJ_BRUSH = 2,
    OBJ_DC = 3,
    OBJ_FONT = 6,
    OBJ_BITMAP = 7,
    OBJ_REGION = 8,
    OBJ_MEMDC = 10,
};

// Pen styles.
enum : int {
    PS_SOLID = 0,
    PS_DASH = 1,
    PS_DOT = 2,
    PS_DASHDOT = 3,
    PS_DASHDOTDOT = 4,
    PS_NULL = 5,
    PS_INSIDEFRAME = 6,
    PS_STYLE_MASK = 0x0F,
};

// Brush styles and hatches. BS_PATTERN8X8 repeats an 8 x 8 bit pattern
// (row by row, the high bit leftmost): set bits in the brush's colour, clear
// ones in its second colour; only the block transfers draw the pattern, other
// fills use the brush's colour.
enum : int { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2, BS_PATTERN8X8 = 3 };
enum : int {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5,
};

struct LOGPEN {
    unsigned style = PS_SOLID;
    POINT width; // x is the width in logical units; 0 means one device pixel
    COLORREF color = 0;
};

struct LOGBRUSH {
    unsigned style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    uint8_t pattern[8] = {};   // BS_PATTERN8X8
    COLORREF patternBack = 0;  // BS_PATTERN8X8: the colour of clear bits
};

// Binary raster operations (ROP2): code - 1 is the truth table of the
// result over (pen bit, destination bit), bit (2 * pen + destination).
enum : int {
    R2_BLACK = 1,
    R2_NOTMERGEPEN = 2,
    R2_MASKNOTPEN = 3,
    R2_NOTCOPYPEN = 4,
    R2_MASKPENNOT = 5,
    R2_NOT = 6,
    R2_XORPEN = 7,
    R2_NOTMASKPEN = 8,
    R2_MASKPEN = 9,
    R2_NOTXORPEN = 10,
    R2_NOP = 11,
    R2_MERGENOTPEN = 12,
    R2_COPYPEN = 13,
    R2_MERGEPENNOT = 14,
    R2_MERGEPEN = 15,
    R2_WHITE = 16,
};

// Ternary raster operations of the block transfers: bits 16-23 are the truth
// table over (pattern, source, destination), bit (4 * pattern + 2 * source + destination).
enum : std::uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// Polygon fill modes.
enum : int { ALTERNATE = 1, WINDING = 2 };

// Mapping modes.
enum : int {
    MM_TEXT = 1,
    MM_LOMETRIC = 2,
    MM_HIMETRIC = 3,
    MM_LOENGLISH = 4,
    MM_HIENGLISH = 5,
    MM_TWIPS = 6,
    MM_ISOTROPIC = 7,
    MM_ANISOTROPIC = 8,
};

// Text alignment.
enum : unsigned {
    TA_NOUPDATECP = 0,
    TA_UPDATECP = 1,
    TA_LEFT = 0,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_TOP = 0,
    TA_BOTTOM = 8,
    TA_BASELINE = 24,
};
inline constexpr unsigned GDI_ERROR = 0xFFFFFFFFu;

// DrawText formats (the ones the system uses).
enum : unsigned {
    DT_TOP = 0,
    DT_LEFT = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_VCENTER = 4,
    DT_BOTTOM = 8,
    DT_WORDBREAK = 0x10,
    DT_SINGLELINE = 0x20,
    DT_EXPANDTABS = 0x40,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
    DT_NOPREFIX = 0x800,
    DT_PATH_ELLIPSIS = 0x4000,
    DT_END_ELLIPSIS = 0x8000,
};

// Device capability indices and bits.
enum : int {
    TECHNOLOGY = 2,
    HORZSIZE = 4,
    VERTSIZE = 6,
    HORZRES = 8,
    VERTRES = 10,
    BITSPIXEL = 12,
    PLANES = 14,
    NUMBRUSHES = 16,
    NUMPENS = 18,
    NUMFONTS = 22,
    NUMCOLORS = 24,
    CURVECAPS = 28,
    LINECAPS = 30,
    POLYGONALCAPS = 32,
    TEXTCAPS = 34,
    CLIPCAPS = 36,
    RASTERCAPS = 38,
    ASPECTX = 40,
    ASPECTY = 42,
    ASPECTXY = 44,
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    SIZEPALETTE = 104,
    PHYSICALWIDTH = 110,
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112,
    PHYSICALOFFSETY = 113,
};
enum : int { DT_PLOTTER = 0, DT_RASDISPLAY = 1, DT_RASPRINTER = 2, DT_METAFILE = 5 };
enum : int {
    RC_BITBLT = 0x0001,
    RC_BANDING = 0x0002,
    RC_SCALING = 0x0004,
    RC_BITMAP64 = 0x0008,
    RC_DI_BITMAP = 0x0080,
    RC_PALETTE = 0x0100,
    RC_DIBTODEV = 0x0200,
    RC_BIGFONT = 0x0400,
    RC_STRETCHBLT = 0x0800,
    RC_FLOODFILL = 0x1000,
    RC_STRETCHDIB = 0x2000,
};

// Fonts.
inline constexpr int LF_FACESIZE = 32;
enum : int { FW_NORMAL = 400, FW_BOLD = 700 };
enum : unsigned char { ANSI_CHARSET = 0, DEFAULT_CHARSET = 1, RUSSIAN_CHARSET = 204 };
enum : unsigned char {
    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,
};
enum : unsigned char {
    FF_DONTCARE = 0x00,
    FF_ROMAN = 0x10,
    FF_SWISS = 0x20,
    FF_MODERN = 0x30,
    FF_SCRIPT = 0x40,
    FF_DECORATIVE = 0x50,
    FIXED_PITCH = 1,
    VARIABLE_PITCH = 2,
};
// tmPitchAndFamily bits: TMPF_FIXED_PITCH is set for variable-pitch fonts.
enum : unsigned char { TMPF_FIXED_PITCH = 1, TMPF_VECTOR = 2, TMPF_TRUETYPE = 4, TMPF_DEVICE = 8 };

struct LOGFONT {
    std::int32_t lfHeight = 0;     // < 0: character height; > 0: cell height; 0: default
    std::int32_t lfWidth = 0;      // average character width; 0: natural
    std::int32_t lfEscapement = 0; // tenths of a degree, counter-clockwise
    std::int32_t lfOrientation = 0;
    std::int32_t lfWeight = FW_NORMAL;
    unsigned char lfItalic = 0;
    unsigned char lfUnderline = 0;
    unsigned char lfStrikeOut = 0;
    unsigned char lfCharSet = DEFAULT_CHARSET;
    unsigned char lfOutPrecision = 0;
    unsigned char lfClipPrecision = 0;
    unsigned char lfQuality = DEFAULT_QUALITY;
    unsigned char lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {}; // code-page text, zero-terminated
};

struct TEXTMETRIC {
    std::int32_t tmHeight = 0;
    std::int32_t tmAscent = 0;
    std::int32_t tmDescent = 0;
    std::int32_t tmInternalLeading = 0;
    std::int32_t tmExternalLeading = 0;
    std::int32_t tmAveCharWidth = 0;
    std::int32_t tmMaxCharWidth = 0;
    std::int32_t tmWeight = 0;
    std::int32_t tmOverhang = 0;
    std::int32_t tmDigitizedAspectX = 0;
    std::int32_t tmDigitizedAspectY = 0;
    unsigned char tmFirstChar = 0;
    unsigned char tmLastChar = 0;
    unsigned char tmDefaultChar = 0;
    unsigned char tmBreakChar = 0;
    unsigned char tmItalic = 0;
    unsigned char tmUnderlined = 0;
    unsigned char tmStruckOut = 0;
    unsigned char tmPitchAndFamily = 0;
    unsigned char tmCharSet = 0;
};

// Glyph queries: only the metrics request is served.
enum : unsigned { GGO_METRICS = 0 };
struct FIXED {
    std::uint16_t fract = 0;
    std::int16_t value = 0;
};
struct MAT2 {
    FIXED eM11, eM12, eM21, eM22;
};
struct GLYPHMETRICS {
    unsigned gmBlackBoxX = 0; // device pixels
    unsigned gmBlackBoxY = 0;
    POINT gmptGlyphOrigin; // upper-left corner of the black box from the origin, y up
    std::int16_t gmCellIncX = 0;
    std::int16_t gmCellIncY = 0;
};

// Stock objects.
enum : int {
    WHITE_BRUSH = 0,
    LTGRAY_BRUSH = 1,
    GRAY_BRUSH = 2,
    DKGRAY_BRUSH = 3,
    BLACK_BRUSH = 4,
    NULL_BRUSH = 5,
    HOLLOW_BRUSH = 5,
    WHITE_PEN = 6,
    BLACK_PEN = 7,
    NULL_PEN = 8,
    ANSI_FIXED_FONT = 11,
    ANSI_VAR_FONT = 12,
    SYSTEM_FONT = 13,
    DEFAULT_GUI_FONT = 17,
};

// Region combination and results.
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

// Device-independent bitmaps: the header of a packed bitmap as stored.
struct BITMAPINFOHEADER {
    std::uint32_t biSize = 40;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0; // > 0: rows bottom-up; < 0: top-down
    std::uint16_t biPlanes = 1;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0; // only 0 (BI_RGB) is drawn
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};
struct RGBQUAD {
    std::uint8_t rgbBlue = 0, rgbGreen = 0, rgbRed = 0, rgbReserved = 0;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1]; // the colour table follows the header (biClrUsed or 2^bits entries)
};
enum : unsigned { DIB_RGB_COLORS = 0, DIB_PAL_COLORS = 1 };
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

} // namespace plat
