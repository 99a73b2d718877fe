#pragma once
// Fonts of the text engine and its output switches.
//
// A font is made from a font state (name, height in mm, width factor, bold,
// italic), the output angle and the output scale, and calibrated when it is
// made: its cell height comes from the ratio of cell to capital "M", and its
// width is corrected until ten digits have the width the state asks for; what
// is left over becomes extra spacing per character. Fonts live in one
// process-wide cache, most recently used first, with use counts; unused fonts
// go once the cache holds more than 50.
#include <cstdint>

#include "platform/gdi/types.h"
#include "storage/containers/parray.h"
#include "text/engine/te_modify.h"

class GDC;

// Clears the structure (draft quality, variable pitch, clip precision 0x3F)
// and copies at most 31 characters of the face name; the character set comes
// from the name's last word on the NT family, else it is the default (1).
void PrepareLOGFONT(plat::LOGFONT& lf, const char* faceName);
// "... CYR" 204, "... TUR" 162 (any case), anything else 1.
unsigned char CharsetByFontName(const char* name);

bool IsCurrentDCforPreview();
bool IsCurrentDCforPrinter();
// The colour text is drawn in under the device's colour type; sets the text
// colour of dc when given.
uint32_t SetTrueTextColor(uint32_t colour, GDC* dc);
// Pen width in pixels of text graphics for a text height (mm) and scale.
int TextLinePenWidth(float height, float scale);

// The system font resolution / 96 (1.0 when the registry does not say).
double GetRegistryScreenFactor();
double ScreenFontWidthCorrection();
// Forgets the cached registry factor (tests that change the registry).
void ResetRegistryScreenFactor();

// A float as an int of the device range: NaN gives 0, the rest is clamped.
int TeClampToInt(double v, double limit = 1e8);
// Rounded half away from zero, then clamped as above.
int TeRoundHalfAway(double v, double limit = 1e9);

class WinFont {
public:
    WinFont(const TeTsMod& style, float angle, float scale);
    ~WinFont();
    WinFont(const WinFont&) = delete;
    WinFont& operator=(const WinFont&) = delete;

    bool Equal(const TeTsMod& style, float angle, float scale) const;
    // Tenths of a degree for the device: screen (false, false) or a printer
    // with the escapement options.
    static int Escapement(float angle, bool range360, bool counterClockwise);

    plat::HFONT font = nullptr;     // whole device units: measuring
    plat::HFONT drawFont = nullptr; // the same at the exact size: drawing
    TeTsMod style;
    float angle = 0.0f;
    float scale = 1.0f;
    float extra = 0.0f; // mm per character
    bool trueType = true;
    double resolution = 0.0;
    int height = 0;
    int width = 0;
    int useCount = 0;
};

class WindowsFontsSaver {
public:
    static constexpr uint32_t kKeep = 50;

    WindowsFontsSaver();
    plat::HFONT GetFont(const TeTsMod& style, float& extra, bool& trueType, float angle, float scale);
    void SelectFont(plat::HFONT font, bool select);
    void DeleteUnuseFont();
    // Forgets every font (unload, tests).
    void Clear();
    uint32_t Count() const { return fonts.Count(); }
    // The cached font of a handle, or null.
    WinFont* Find(plat::HFONT font) const;
    // The font a cached font's text is drawn with (the font itself when it
    // is not one of the cache's).
    plat::HFONT DrawingFont(plat::HFONT font) const;

    static WindowsFontsSaver& Get();

    PArray<WinFont> fonts;
    bool trueTypeSeen = false;
};

// Output switches; each setter returns what it stored.
bool IsDisableTextAsRectangle();
bool SetFlagDisableTextAsRectangle(bool on);
bool IsTextOnlyAsRectangle();
bool SetFlagTextOnlyAsRectangle(bool on);
bool IsEnableDrawOutsideFrame();
bool SetEnableDrawOutsideFrame(bool on);
bool IsEnableDrawInsideFrame();
bool SetEnableDrawInsideFrame(bool on);
bool IsEnableDrawStamp();
bool SetEnableDrawStamp(bool on);
// Lines whose height on paper is below this (mm) are drawn as rectangles.
float GetMinTextSize();
float SetMinTextSize(float mm);
