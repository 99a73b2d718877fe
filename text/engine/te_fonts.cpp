/*
 * Turns a text style in millimetres into GDI fonts for the current output device and keeps them
 * for reuse. WindowsFontsSaver looks for a matching WinFont and makes one on a miss; the WinFont
 * constructor measures digits on a memory device and fits the output font's width to them.
 * Resolution, mode and output context come from SyVars, so these must be set before a font is
 * asked for. The file also chooses text colours and line pen widths, reads the screen factor from
 * the registry and holds the process-wide drawing switches.
 */
#include "text/engine/te_fonts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gui/gdc.h"
#include "gui/object_pens.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "platform/gdi/exact_fonts.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "platform/registry/registry.h"
#include "text/engine/te_library.h"

// The value is bounded before the cast because converting a double outside the range of int is
// undefined. NaN is caught first, as clamp would let it through.
int TeClampToInt(double v, double limit) {
    if (std::isnan(v)) return 0;
    return int(std::clamp(v, -limit, limit));
}

// The cast cuts toward zero, so half is added away from zero first: 2.4 becomes 2.9 and gives 2,
// -2.5 becomes -3.0 and gives -3.
int TeRoundHalfAway(double v, double limit) { return TeClampToInt(v < 0 ? v - 0.5 : v + 0.5, limit); }

// ---- LOGFONT --------------------------------------------------------------------

unsigned char CharsetByFontName(const char* name) {
    if (!name) return plat::DEFAULT_CHARSET;
    // Only the word after the last blank counts, in any letter case: "Arial Cyr" gives 204, while
    // "Arial" has no blank and gets the default.
    const char* blank = std::strrchr(name, ' ');
    if (!blank) return plat::DEFAULT_CHARSET;
    std::string last(blank + 1);
    for (char& c : last) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (last == "TUR") return 162;
    if (last == "CYR") return 204;
    return plat::DEFAULT_CHARSET;
}

void PrepareLOGFONT(plat::LOGFONT& lf, const char* faceName) {
    lf = plat::LOGFONT{};
    lf.lfClipPrecision = 0x3F;
    lf.lfQuality = plat::DRAFT_QUALITY;
    lf.lfPitchAndFamily = plat::VARIABLE_PITCH;
    // The face field holds 31 characters and the terminator.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, plat::LF_FACESIZE - 1);
    // strncpy writes no terminator when the name fills the field, so one is set here. The charset
    // below is taken from the stored name, which may have been cut.
    lf.lfFaceName[plat::LF_FACESIZE - 1] = '\0';
    lf.lfCharSet =
        plat::IsWindowsNT() ? CharsetByFontName(lf.lfFaceName) : (unsigned char)plat::DEFAULT_CHARSET;
}

// ---- device modes and colours ---------------------------------------------------

bool IsCurrentDCforPreview() { return SyVars::mode == 1; }
bool IsCurrentDCforPrinter() { return SyVars::mode == 2; }

// A strict colour of kTeStyleColour means that none is set. Colour types 1 and 2 then keep the
// given colour and type 0 falls back to 0; other types ignore the strict colour. With a null dc
// the colour is only worked out and returned.
uint32_t SetTrueTextColor(uint32_t colour, GDC* dc) {
    uint32_t strict = CacheStrictColor();
    switch (SyVars::colorType) {
    case 1:
    case 2:
        if (strict != kTeStyleColour) colour = strict;
        break;
    case 0: colour = strict != kTeStyleColour ? strict : 0; break;
    default: break;
    }
    if (dc) dc->SetTextColor(colour);
    return colour;
}

namespace {

int ObjectPenWidth(int index) {
    if (!PenCacheOptContainer::opt) return 1;
    return PenCacheOptContainer::opt->systemPens[index].width;
}

} // namespace

// With system line widths, printer and preview compare the scaled height with the limit, the
// screen the unscaled one. For height 2, scale 2 and limit 3, the printer takes pen 0 (4 >= 3) and
// the screen pen 1 (3 > 2). Otherwise the width is a share of the scaled height in device pixels.
int TextLinePenWidth(float height, float scale) {
    float change = TeOptHeightTextForChangeThin();
    if (TeOptLineWidthSystem()) {
        if (IsCurrentDCforPrinter() || IsCurrentDCforPreview())
            return ObjectPenWidth(height * scale >= change ? 0 : 1);
        return ObjectPenWidth(change > height ? 1 : 0);
    }
    return TeRoundHalfAway(double(height) * scale * TeOptThinLineInPartOfHeight() * SyVars::InverseYDiskrete);
}

// ---- registry factor ------------------------------------------------------------

namespace {

double g_screenFactor = 0.0; // 0: not read yet
double g_widthCorrection = 0.0;

// The first value with the wanted name decides, read as a string or else as a number: 120 gives
// 120 / 96 = 1.25. A missing key or value, or a number of 1 or less, gives 1.0, so the result is
// never the 0 that marks "not read yet".
double ReadScreenFactor() {
    const bool nt = plat::IsWindowsNT();
    const char* path =
        nt ? "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\FontDPI" : "Config\\0001\\Display\\Settings";
    const char* wanted = nt ? "LogPixels" : "DPILogicalX";
    plat::RegKey key;
    if (plat::RegKey::Open(plat::RegRoot::LocalMachine, path, key) != plat::RegOk) return 1.0;
    std::string name;
    for (uint32_t i = 0; key.EnumValue(i, name) == plat::RegOk; ++i) {
        if (name.size() > 256 || name != wanted) continue;
        long value = 0;
        std::string text;
        uint32_t number = 0;
        if (key.QueryString(name, text) == plat::RegOk)
            value = std::atol(text.c_str());
        else if (key.QueryDword(name, number) == plat::RegOk)
            value = long(number);
        return value > 1 ? double(value) / 96.0 : 1.0;
    }
    return 1.0;
}

} // namespace

double GetRegistryScreenFactor() {
    if (g_screenFactor == 0.0) g_screenFactor = ReadScreenFactor();
    return g_screenFactor;
}

// Takes a thousandth off for each dot per inch above 96: a factor of 1.25 is 24 dots more and
// gives 0.976. At 96 it is 1.
double ScreenFontWidthCorrection() {
    if (g_widthCorrection == 0.0) g_widthCorrection = 1.0 - (GetRegistryScreenFactor() * 96.0 - 96.0) * 0.001;
    return g_widthCorrection;
}

// Both are cleared together because the correction is derived from the factor.
void ResetRegistryScreenFactor() { g_screenFactor = g_widthCorrection = 0.0; }

// ---- calibration ----------------------------------------------------------------

namespace {

// Selects a font made from lf (the system font for null) into dc, deleting
// the font selected before when it was made here.
void SelectLogFont(plat::HDC dc, bool& owns, bool keepSize, plat::LOGFONT* lf) {
    plat::HGDIOBJ font;
    if (lf) {
        if (!keepSize) {
            // A height of 0 would ask GDI for its default size, so the smallest real height is
            // used instead.
            if (lf->lfHeight < 1 && lf->lfHeight > -1) lf->lfHeight = 1;
            if (lf->lfWidth < 1) lf->lfWidth = lf->lfWidth < 0 ? lf->lfWidth : 0;
        }
        font = plat::CreateFontIndirectA(*lf);
    } else {
        font = plat::GetStockObject(plat::SYSTEM_FONT);
    }
    plat::HGDIOBJ previous = plat::SelectObject(dc, font);
    // The old font can be deleted only now that another one has taken its place in dc. Callers
    // start with owns false, which spares the font they found there, and finish with a null lf,
    // which frees their last one and leaves the system font selected.
    if (owns && previous) plat::DeleteObject(previous);
    owns = lf != nullptr;
}

// The font stays selected in dc, so the caller can go on measuring it and must release it through
// `owns`.
bool IsTrueTypeLogFont(plat::HDC dc, plat::LOGFONT& lf, bool& owns) {
    SelectLogFont(dc, owns, true, &lf);
    plat::TEXTMETRIC tm;
    return plat::GetTextMetricsA(dc, &tm) && (tm.tmPitchAndFamily & plat::TMPF_TRUETYPE);
}

// Counts the rows from the first to the last one with a pixel that is not black: ink in rows 20 to
// 89 gives 70. An empty bitmap of height 100 keeps the starting values 1 and 99 and gives 99, so
// the result is never 0.
int InkHeight(plat::HDC dc, int width, int height) {
    auto empty = [&](int row) {
        for (int x = 1; x < width; ++x)
            if (plat::GetPixel(dc, x, row) != 0) return false;
        return true;
    };
    int top = 1;
    for (int r = 1; r < height; ++r)
        if (!empty(r)) {
            top = r;
            break;
        }
    int bottom = height - 1;
    for (int r = height - 1; r >= 0; --r)
        if (!empty(r)) {
            bottom = r;
            break;
        }
    return std::abs(top - bottom) + 1;
}

// Cell height over the height of a capital M; sets trueType.
double CellToCapRatio(plat::HDC dc, plat::LOGFONT& lf, bool italic, bool bold, bool& trueType) {
    // Besides returning the ratio this changes lf, and the constructor goes on with those changes:
    // precision and italic for an outline font, size and weight for a bitmap font.
    bool owns = false;
    trueType = IsTrueTypeLogFont(dc, lf, owns);
    double ratio;
    if (trueType) {
        plat::TEXTMETRIC tm;
        plat::GetTextMetricsA(dc, &tm);
        plat::GLYPHMETRICS gm{};
        plat::MAT2 identity{};
        identity.eM11.value = 1;
        identity.eM22.value = 1;
        unsigned r = plat::GetGlyphOutlineA(dc, 'M', plat::GGO_METRICS, &gm, 0, nullptr, &identity);
        // 1.875 stands in when the glyph cannot be measured, which also avoids a division by zero.
        ratio = (r == plat::GDI_ERROR || gm.gmBlackBoxY == 0) ? 1.875 : double(tm.tmHeight) / gm.gmBlackBoxY;
        lf.lfOutPrecision |= 7;
        lf.lfItalic = italic ? 1 : 0;
    } else {
        lf.lfHeight = 100;
        lf.lfWidth = 32;
        lf.lfWeight = plat::FW_NORMAL;
        // Made on the first bitmap font and then kept for the process, with its bitmap selected.
        // The M is drawn white on black so that InkHeight can find it.
        static plat::HDC bitmapDC = [] {
            plat::HDC m = plat::CreateCompatibleDC(nullptr);
            plat::SelectObject(m, plat::CreateCompatibleBitmap(m, 64, 100));
            plat::SetTextAlign(m, 0);
            plat::SetTextColor(m, plat::RGB(255, 255, 255));
            plat::SetBkMode(m, plat::TRANSPARENT);
            return m;
        }();
        plat::RECT all{0, 0, 64, 100};
        plat::FillRect(bitmapDC, all, static_cast<plat::HBRUSH>(plat::GetStockObject(plat::BLACK_BRUSH)));
        bool ownsBitmapFont = false;
        SelectLogFont(bitmapDC, ownsBitmapFont, true, &lf);
        plat::TextOutA(bitmapDC, 8, 0, "M", 1);
        SelectLogFont(bitmapDC, ownsBitmapFont, true, nullptr);
        ratio = 100.0 / InkHeight(bitmapDC, 64, 100);
        lf.lfWeight = bold ? plat::FW_BOLD : plat::FW_NORMAL;
    }
    SelectLogFont(dc, owns, true, nullptr);
    return ratio;
}

// The same ratio for an outline font to a thousandth: measured at a cell of
// 2048 units, where the rounding of the glyph's box to whole units no longer
// counts (at the default size it can make a font a tenth smaller); 0 when the
// font has no outlines.
double ExactCellToCapRatio(plat::HDC dc, plat::LOGFONT lf) {
    // lf is a copy here, so the caller's sizes stay as they are. Width 0 lets GDI choose the
    // font's natural proportions.
    lf.lfHeight = 2048;
    lf.lfWidth = 0;
    bool owns = false;
    SelectLogFont(dc, owns, true, &lf);
    plat::TEXTMETRIC tm{};
    plat::GLYPHMETRICS gm{};
    plat::MAT2 identity{};
    identity.eM11.value = 1;
    identity.eM22.value = 1;
    const bool measured =
        plat::GetTextMetricsA(dc, &tm) &&
        plat::GetGlyphOutlineA(dc, 'M', plat::GGO_METRICS, &gm, 0, nullptr, &identity) == 0 &&
        gm.gmBlackBoxY > 0;
    SelectLogFont(dc, owns, true, nullptr);
    return measured ? double(tm.tmHeight) / gm.gmBlackBoxY : 0.0;
}

int AveCharWidth(plat::HDC dc, plat::LOGFONT& lf) {
    bool owns = false;
    SelectLogFont(dc, owns, false, &lf);
    plat::TEXTMETRIC tm{};
    plat::GetTextMetricsA(dc, &tm);
    SelectLogFont(dc, owns, false, nullptr);
    return tm.tmAveCharWidth;
}

// Width of "1234567890" in inches, one digit at a time.
double DigitsWidth(plat::HDC dc, plat::LOGFONT& lf, bool byResolution) {
    bool owns = false;
    SelectLogFont(dc, owns, false, &lf);
    long sum = 0;
    for (const char* d = "1234567890"; *d; ++d) {
        plat::SIZE s{};
        plat::GetTextExtentPointA(dc, d, 1, &s);
        sum += s.cx;
    }
    SelectLogFont(dc, owns, false, nullptr);
    // Pixels become inches through the millimetres per pixel in XDiskrete or through the device's
    // own dots per inch. At 0.1 mm per pixel, 254 pixels are 25.4 mm, or 1 inch.
    if (byResolution) return sum * SyVars::XDiskrete * (1.0 / 25.4);
    int dpi = plat::GetDeviceCaps(dc, plat::LOGPIXELSX);
    return dpi > 0 ? double(sum) / dpi : 0.0;
}

// The width in inches of "1234567890" in the font made exactly to the sizes,
// from the digits' unrounded advances.
double ExactDigitsWidth(plat::HDC dc, const plat::LOGFONT& lf, double height, double width) {
    plat::HFONT font = plat::CreateFontExact(lf, height, width);
    plat::HGDIOBJ previous = plat::SelectObject(dc, font);
    float widths[10] = {};
    const bool measured = plat::GetCharWidthFloatA(dc, '0', '9', widths);
    // The former font goes back into dc before the measuring font is deleted. A failed measurement
    // returns 0, which ends the caller's fitting loop.
    plat::SelectObject(dc, previous);
    plat::DeleteObject(font);
    double sum = 0.0;
    for (float w : widths) sum += w;
    return measured ? sum * SyVars::XDiskrete / 25.4 : 0.0;
}

} // namespace

// Gives tenths of a degree, with 0 for an angle that is not finite. Three quarters of a turn is
// 2700 counterclockwise in the full range; without range360 it is folded to -900, and clockwise
// the sign turns to 900.
int WinFont::Escapement(float angle, bool range360, bool ccw) {
    double a = std::isfinite(angle) ? std::fmod(double(angle), 2 * M_PI) : 0.0;
    int d = int(a * 1800.0 / M_PI);
    while (d < 0) d += 3600;
    while (d > 3600) d -= 3600;
    if (range360) return ccw ? d : 3600 - d;
    if (d > 1800) d -= 3600;
    return ccw ? d : -d;
}

WinFont::WinFont(const TeTsMod& s, float a, float sc) : style(s), angle(a), scale(sc) {
    resolution = SyVars::XDiskrete;
    plat::LOGFONT lf;
    PrepareLOGFONT(lf, style.fontName.c_str());
    lf.lfWeight = style.Has(kTeBold) ? plat::FW_BOLD : plat::FW_NORMAL;

    // The shared output context is used when there is one. A screen context made here is deleted
    // at the end of the constructor, the shared one is not.
    plat::HDC out = SyVars::outIC ? SyVars::outIC : plat::CreateIC("DISPLAY");
    const bool ownOut = !SyVars::outIC;
    plat::HDC mem = plat::CreateCompatibleDC(nullptr);

    // Sizes are bounded before any arithmetic: a height or scale that is not finite counts as 0,
    // such a width factor as 1.
    const double h = std::isfinite(style.ext.height) ? std::clamp(double(style.ext.height), -1e4, 1e4) : 0.0;
    const double sca = std::isfinite(scale) ? std::clamp(double(scale), -1e4, 1e4) : 0.0;
    const double wf =
        std::isfinite(style.ext.widthFactor) ? std::clamp(double(style.ext.widthFactor), 0.0, 100.0) : 1.0;
    const bool italic = style.Has(kTeItalic), bold = style.Has(kTeBold);

    double cellMem = CellToCapRatio(mem, lf, italic, bold, trueType) * h;
    // A bitmap font keeps the ratio from the memory device. An outline font is measured again on
    // the output device, and that call sets trueType anew for all that follows.
    double cellOut = trueType ? CellToCapRatio(out, lf, italic, bold, trueType) * h : cellMem;
    double k = sca * wf;
    if (!trueType) k *= ScreenFontWidthCorrection();

    // The reference: the digits' width on the memory device at the unscaled text height, times
    // scale and width factor. The output font is fitted to this width in inches.
    lf.lfHeight = TeClampToInt(plat::GetDeviceCaps(mem, plat::LOGPIXELSX) * cellMem / 25.4, 16384);
    lf.lfWidth = AveCharWidth(mem, lf);
    double target = DigitsWidth(mem, lf, false) * k;

    // The average width is read at the unscaled height, since k already contains the scale. Only
    // then is the height scaled too; the other order would apply the scale to the width twice.
    lf.lfHeight = TeRoundHalfAway(cellOut * SyVars::InverseYDiskrete);
    lf.lfWidth = TeClampToInt(AveCharWidth(out, lf) * k, 16384);
    lf.lfHeight = TeClampToInt(lf.lfHeight * sca, 16384);
    double m = DigitsWidth(out, lf, true);
    // At most two corrections in proportion: width 10 with target 1.2 and measured 1.0 becomes 12.
    // A measured width near 0 is left alone, as it would be the divisor.
    for (int i = 0; i < 2; ++i)
        if (std::fabs(m) > 0.01 && std::fabs(target - m) > 0.01) {
            lf.lfWidth = TeClampToInt(lf.lfWidth * target / m, 16384);
            m = DigitsWidth(out, lf, true);
        }
    // What whole-pixel widths could not reach is spread over the ten digits in mm: target 1.2 and
    // measured 1.1 inches leave 0.254 mm a character.
    extra = float((target - m) * 25.4 / 10.0);
    // The font the text is drawn with. Characters are placed by the measured
    // advances, so their glyphs must have the size asked for, not one rounded
    // to whole device pixels: at a few pixels a unit of height or average
    // width is a large part of a glyph, and glyphs shrunk inside their places
    // read as letter-spaced text. Its cap height is the text's height, from a
    // ratio measured to a thousandth; its width is set on the digits'
    // unrounded advances, which grow with it in proportion.
    const double exactRatio = trueType ? ExactCellToCapRatio(out, lf) : 0.0;
    const double exactCell = exactRatio > 0.0 ? exactRatio * h : cellOut;
    const double exactHeight = std::clamp(exactCell * SyVars::InverseYDiskrete * sca, -16384.0, 16384.0);
    // Starts from at least 1 because the loop only multiplies, and 0 would stay 0. It ends after
    // three rounds, when a measurement fails, or within a millionth of the target.
    double exactWidth = std::max(1, lf.lfWidth);
    for (int i = 0; i < 3 && target > 0.0; ++i) {
        const double e = ExactDigitsWidth(out, lf, exactHeight, exactWidth);
        if (!(e > 0.0) || std::fabs(target - e) <= 1e-6 * target) break;
        exactWidth = std::clamp(exactWidth * target / e, 0.01, 16384.0);
    }
    // The direction and range options apply to the printer only. The angle enters lf after all
    // measuring, so the widths above are those of unrotated text.
    int esc = IsCurrentDCforPrinter() ? Escapement(angle, TeOptRange360(), TeOptCounterClockWise())
                                      : Escapement(angle, false, false);
    lf.lfEscapement = lf.lfOrientation = esc;
    lf.lfItalic = italic ? 1 : 0;
    font = plat::CreateFontIndirectA(lf);
    drawFont = plat::CreateFontExact(lf, exactHeight, exactWidth);
    height = lf.lfHeight;
    width = lf.lfWidth;
    plat::DeleteDC(mem);
    if (ownOut) plat::DeleteDC(out);
}

WinFont::~WinFont() {
    if (font) plat::DeleteObject(font);
    if (drawFont) plat::DeleteObject(drawFont);
}

// The resolution is compared too, so fonts made for another device resolution are not reused.
// Underline and colour are left out because the fonts are made without them.
bool WinFont::Equal(const TeTsMod& s, float a, float sc) const {
    return std::fabs(sc - scale) <= 0.01f && std::fabs(a - angle) <= 0.01f &&
           std::fabs(s.ext.height - style.ext.height) <= 0.01f &&
           std::fabs(style.ext.widthFactor - s.ext.widthFactor) < 0.001f && style.fontName == s.fontName &&
           s.Has(kTeItalic) == style.Has(kTeItalic) && s.Has(kTeBold) == style.Has(kTeBold) &&
           std::fabs(resolution - SyVars::XDiskrete) < 0.001;
}

// ---- the cache ------------------------------------------------------------------

WindowsFontsSaver::WindowsFontsSaver() : fonts(0, 1, true) {}

WindowsFontsSaver& WindowsFontsSaver::Get() {
    static WindowsFontsSaver saver;
    return saver;
}

plat::HFONT WindowsFontsSaver::GetFont(const TeTsMod& style, float& extra, bool& trueType, float angle,
                                       float scale) {
    uint32_t found = fonts.Count();
    for (uint32_t i = 0; i < fonts.Count(); ++i)
        if (fonts[i]->Equal(style, angle, scale)) {
            found = i;
            break;
        }
    if (found == fonts.Count()) {
        // Room is made before the insertion, so the new font, which has no use count yet, cannot
        // be the one removed. The cache keeps ownership of the returned handle.
        DeleteUnuseFont();
        fonts.InsertAt(0, new WinFont(style, angle, scale));
    } else if (found > 0) {
        WinFont* f = fonts.DetachAt(found);
        fonts.InsertAt(0, f);
    }
    WinFont* front = fonts[0];
    extra = front->extra;
    trueType = front->trueType;
    // Once an outline font has been served, later bitmap fonts do not clear this.
    trueTypeSeen = trueTypeSeen || front->trueType;
    return front->font;
}

WinFont* WindowsFontsSaver::Find(plat::HFONT font) const {
    for (uint32_t i = 0; i < fonts.Count(); ++i)
        if (fonts[i]->font == font) return fonts[i];
    return nullptr;
}

// A handle that the cache does not know comes back unchanged.
plat::HFONT WindowsFontsSaver::DrawingFont(plat::HFONT font) const {
    const WinFont* f = Find(font);
    return f && f->drawFont ? f->drawFont : font;
}

// Each selection needs a matching call with select false, since a font with a positive count is
// not evicted. The font also moves to the front, which delays its removal; an unknown handle is
// ignored.
void WindowsFontsSaver::SelectFont(plat::HFONT font, bool select) {
    for (uint32_t i = 0; i < fonts.Count(); ++i)
        if (fonts[i]->font == font) {
            WinFont* f = fonts.DetachAt(i);
            f->useCount += select ? 1 : -1;
            fonts.InsertAt(0, f);
            return;
        }
}

void WindowsFontsSaver::DeleteUnuseFont() {
    while (fonts.Count() > kKeep) {
        // The search runs from the back, where the fonts unused for longest stand, and passes over
        // those in use. When all are in use it gives up, so the cache can grow beyond kKeep.
        uint32_t i = fonts.Count();
        while (i > 0 && fonts[i - 1]->useCount > 0) --i;
        if (i == 0) return;
        fonts.DetachAt(i - 1, DelAlways);
    }
}

// Use counts are not looked at here, so no font of the cache may still be selected in a device
// context.
void WindowsFontsSaver::Clear() { fonts.Flush(DelAlways); }

// ---- switches -------------------------------------------------------------------

namespace {
// These switches hold for the whole process. Their setters return the new value, not the previous
// one, so a caller who wants to restore a switch must read it first.
bool g_disableAsRect = false;
bool g_onlyAsRect = false;
bool g_outsideFrame = true;
bool g_insideFrame = true;
bool g_stamp = true;
float g_minTextSize = 0.0f;
} // namespace

bool IsDisableTextAsRectangle() { return g_disableAsRect; }
bool SetFlagDisableTextAsRectangle(bool on) { return g_disableAsRect = on; }
bool IsTextOnlyAsRectangle() { return g_onlyAsRect; }
bool SetFlagTextOnlyAsRectangle(bool on) { return g_onlyAsRect = on; }
bool IsEnableDrawOutsideFrame() { return g_outsideFrame; }
bool SetEnableDrawOutsideFrame(bool on) { return g_outsideFrame = on; }
bool IsEnableDrawInsideFrame() { return g_insideFrame; }
bool SetEnableDrawInsideFrame(bool on) { return g_insideFrame = on; }
bool IsEnableDrawStamp() { return g_stamp; }
bool SetEnableDrawStamp(bool on) { return g_stamp = on; }
float GetMinTextSize() { return g_minTextSize; }
float SetMinTextSize(float mm) { return g_minTextSize = mm; }
