#pragma once
// Fonts at sizes between whole logical units, for text whose characters are
// placed one by one from advances measured elsewhere: its glyphs must have
// the size asked for, however few pixels that is.
#include "platform/gdi/types.h"

namespace plat {

// A font whose height and average width are given to fractions of a logical
// unit, with the signs and meanings of lfHeight and lfWidth (0: the LOGFONT's
// own). Its glyphs are drawn at that exact size; its LOGFONT holds the sizes
// rounded, and its metrics and advances are whole units as every font's.
HFONT CreateFontExact(const LOGFONT& font, double height, double width);
// Advance widths of the characters first..last (code page) in logical
// units, unrounded: what the glyphs' design gives at the font's size.
bool GetCharWidthFloatA(HDC dc, unsigned first, unsigned last, float* widths);

} // namespace plat
