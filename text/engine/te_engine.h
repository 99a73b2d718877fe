#pragma once
// The layout engine of text lines: one process-wide state that serves one
// line walk at a time (measuring or painting), the measuring device, and the
// transform from text millimetres to device pixels.
//
// Text coordinates are millimetres, x to the right and y upward; a rectangle
// is {left, top, right, bottom} with top >= bottom. Widths are measured on a
// memory device with the font made at 10 mm and scaled, so measuring does not
// depend on the output device.
#include <cstdint>

#include "platform/gdi/types.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"
#include "text/engine/te_modify.h"

class GDC;
class TeBaseText;

// The layout cursor: the pen position (left end of the next run) and the base
// line of the next run.
struct TeCoordMM {
    float x = 0.0f;
    float y = 0.0f;
};

// {left, top, right, bottom} in mm.
struct TeRect {
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;

    // The rectangle that unions start from.
    static TeRect Empty() { return {1e20f, -1e20f, -1e20f, 1e20f}; }
    void Unite(const TeRect& o);
    void AddX(float x);
};

// What a transform is told of the glyph it places.
struct TeTrasformStruct {
    float width = 0.0f; // mm
    float angle = 0.0f; // radians
    uint32_t result = 0;
};

// Text mm to device pixels for one text.
// (The form the drawing library hands on for its own transforms.)
using TeTransform = void (*)(float x, float y, long& X, long& Y, TeBaseText* text, TeTrasformStruct* info);

// Installs a transform; returns the previous one, which the caller puts back.
TeTransform SetMMToWindowCoord(TeTransform transform);
// X = round((x + dx) * scale / XDiskrete), Y = -round((y + dy) * scale /
// YDiskrete), half away from zero; an axis of 1e10 or more gives 0.
void DefaultMMToWindowCoord(float x, float y, long& X, long& Y, TeBaseText* text, TeTrasformStruct* info);

// The engine's state.
namespace TeEngine {
TeTsMod* GetPtrDrawStyle();
TeTsMod GetDrawStyle();
uint32_t* GetTecI();
int* GetDrawFlag();
// The measuring rectangle that walks grow.
TeRect& MeasureRect();
// Filled by the rectangle requests.
TeRect& ResultRect();
SArray<TeCoordMM>& Cursors();
PArray<TeTsMod>& Fonts();
// While off, the modifiers' rectangle requests answer all zeros.
bool& MeasuringSwitch();
// The font the last run was painted with.
plat::HFONT& CurrentOutputFont();
// Cuts the cursor and font stacks back to the given depths.
void CutStacks(uint32_t cursors, uint32_t fonts);
// Frees the measuring device, the stacks and the font cache (unload, tests).
void Release();
// How many times a line was walked to measure its width in a variant (the
// cost of line breaking, for diagnostics and tests).
uint64_t& WidthWalks();
} // namespace TeEngine

// Puts the cursor and font stacks back to the depths they had when it was
// made: a walk over a line leaves the stacks as it found them, whatever the
// structures of the line pushed and did not pop.
class TeStackScope {
public:
    TeStackScope();
    ~TeStackScope();
    TeStackScope(const TeStackScope&) = delete;
    TeStackScope& operator=(const TeStackScope&) = delete;

private:
    uint32_t cursors;
    uint32_t fonts;
};

// The measuring device: a memory context compatible with the screen and the
// character widths of the font selected last.
class FontDC {
public:
    static FontDC* Get();
    static void Free();
    GDC* GetDC();

    // Widths of characters 0-255 in pixels and in mm (times factor); the
    // height of "M".
    void FillWidths(float factor);
    // 0 for the placeholders 0x01 and 0x02; else mm plus extra spacing.
    float CharWidth(unsigned char c) const;
    int CharWidthPx(unsigned char c) const { return widthPx[c]; }

    GDC* gdc = nullptr;
    int widthPx[256] = {};
    float widthMM[256] = {};
    int mHeightPx = 0;
    float mHeightMM = 0.0f;
    float extra = 0.0f;
    bool trueType = true;
    float xOffset = 0.0f;
};

// Makes the measuring font of the style current (the multiplier, when given,
// scales the width factor for the call).
void PrepareMeasureFont(TeBaseText* text, TeTsMod& style, const float* widthMultiplier);
// Device variables of the screen for measuring, and their restoring setter.
void SetTextScreenVars(void*);
// A copy of the current device variables, for RestoreTextScreenVars, which
// copies it back and frees it.
void* SaveTextScreenVars();
void RestoreTextScreenVars(void* saved);

// Italic-overhang exceptions: user modifier numbers whose end takes none.
bool TeIsOverhangException(uint8_t userKind);

// Bounds a float to what the engine can place: NaN gives 0.
float TeFinite(float v, float limit = 1e9f);
