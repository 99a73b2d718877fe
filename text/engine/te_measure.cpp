// The line walk: measuring and painting a text line, the engine's state and
// the measuring device.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"
#include "text/engine/te_walk.h"

// Measures and paints one text line by walking its runs of characters and the modifiers between
// them. A walk starts from the style and cursor of InitDrawStyle, then handles runs and modifiers
// alternately, moving one cursor along the baseline. The same walk code serves both purposes:
// drawFlag zero sends lines, circles and arcs to the device, while any other value only widens the
// shared measure rectangle. Widths come from a single measuring device that must be prepared for
// the current style before they are read. Style, modifier index, stacks and rectangles are
// process-wide, so a nested walk has to save and restore them.
float TeFinite(float v, float limit) {
    if (std::isnan(v)) return 0.0f;
    return std::clamp(v, -limit, limit);
}

// Y grows upward here, so the union takes the larger top and the smaller bottom. A start value
// with inverted edges is simply replaced by the first box united into it.
void TeRect::Unite(const TeRect& o) {
    left = std::min(left, o.left);
    top = std::max(top, o.top);
    right = std::max(right, o.right);
    bottom = std::min(bottom, o.bottom);
}

void TeRect::AddX(float x) {
    left = std::min(left, x);
    right = std::max(right, x);
}

// ---- engine state ---------------------------------------------------------------

namespace {

// The state shared by every line and modifier. tecI is the index of the modifier being handled,
// which GetLastPos uses as its starting point. drawFlag is a counter as well as a switch: nested
// measuring raises it and lowers it again, and only zero draws. With measuring false, the
// rectangle queries of modifiers return zeros.
struct EngineState {
    TeTsMod drawStyle;
    uint32_t tecI = 0;
    int drawFlag = 0;
    TeRect measure;
    TeRect result;
    SArray<TeCoordMM> cursors{0, 1};
    PArray<TeTsMod> fonts{0, 1, true};
    bool measuring = true;
    plat::HFONT outFont = nullptr;
};

// The state is a function static, so it is constructed on first use, whichever caller comes first.
// References handed out by the accessors below stay valid and alias this one object, so a write
// through any of them is seen by the walk in progress.
EngineState& S() {
    static EngineState state;
    return state;
}

FontDC* g_fontDC = nullptr;

} // namespace

TeTsMod* TeEngine::GetPtrDrawStyle() { return &S().drawStyle; }
TeTsMod TeEngine::GetDrawStyle() { return S().drawStyle; }
uint32_t* TeEngine::GetTecI() { return &S().tecI; }
int* TeEngine::GetDrawFlag() { return &S().drawFlag; }
TeRect& TeEngine::MeasureRect() { return S().measure; }
TeRect& TeEngine::ResultRect() { return S().result; }
SArray<TeCoordMM>& TeEngine::Cursors() { return S().cursors; }
PArray<TeTsMod>& TeEngine::Fonts() { return S().fonts; }
bool& TeEngine::MeasuringSwitch() { return S().measuring; }
plat::HFONT& TeEngine::CurrentOutputFont() { return S().outFont; }

// Only shrinks: a stack already at or below the given count is left as it is. Entries go from the
// end, so the older ones keep their indexes, and the font entries are deleted as they are
// detached.
void TeEngine::CutStacks(uint32_t cursors, uint32_t fonts) {
    EngineState& s = S();
    while (s.fonts.Count() > fonts) s.fonts.DetachAt(s.fonts.Count() - 1, DelAlways);
    // The block is kept: walks push and pop all the time.
    while (s.cursors.Count() > cursors) s.cursors.RemoveAt(s.cursors.Count() - 1);
}

uint64_t& TeEngine::WidthWalks() {
    static uint64_t walks = 0;
    return walks;
}

// Remembers the stack depths at entry so that the destructor can drop whatever a nested walk
// pushed and did not pop, on early returns too. Entries popped below the starting depth are not
// brought back.
TeStackScope::TeStackScope() : cursors(S().cursors.Count()), fonts(S().fonts.Count()) {}

TeStackScope::~TeStackScope() { TeEngine::CutStacks(cursors, fonts); }

// The stacks are emptied before the capacity of the cursor block is given up. Pointers from
// FontDC::Get() are dead after this call; the next Get() builds a new device.
void TeEngine::Release() {
    CutStacks(0, 0);
    S().cursors.SetCapacity(0, true);
    FontDC::Free();
    WindowsFontsSaver::Get().Clear();
}

// The ranges include both ends, so 40 matches and 41 does not. A match denies the italic allowance
// at the end of a line in GabaritOverhangAllowed.
bool TeIsOverhangException(uint8_t k) {
    return (k >= 10 && k <= 40) || (k >= 63 && k <= 67) || (k >= 70 && k <= 76) || (k >= 78 && k <= 80) ||
           (k >= 83 && k <= 86) || (k >= 90 && k <= 94) || (k >= 111 && k <= 120);
}

// ---- measuring device -----------------------------------------------------------

FontDC* FontDC::Get() {
    if (!g_fontDC) g_fontDC = new FontDC;
    return g_fontDC;
}

void FontDC::Free() {
    if (!g_fontDC) return;
    delete g_fontDC->gdc;
    delete g_fontDC;
    g_fontDC = nullptr;
}

// The device context is made on first request and kept until Free. Passing null makes it
// compatible with the screen, and baseline alignment matches the one OutBlockText sets on the
// output context.
GDC* FontDC::GetDC() {
    if (!gdc) {
        gdc = new GDC(plat::CreateCompatibleDC(nullptr), GDC::AutoDelete);
        gdc->SetTextAlign(plat::TA_BASELINE | plat::TA_LEFT);
    }
    return gdc;
}

// The font to measure must already be selected into the device, and SyVars must already hold the
// measuring scale. Each width is pixels times millimetres per pixel times factor: at 96 dots per
// inch, 20 pixels with factor 0.5 give 20 * 0.2646 * 0.5, about 2.65 mm. If the widths can't be
// read they all become zero.
void FontDC::FillWidths(float factor) {
    GDC* dc = GetDC();
    if (!plat::GetCharWidthA(dc->GetHDC(), 0, 255, widthPx)) std::fill(widthPx, widthPx + 256, 0);
    for (int i = 0; i < 256; ++i) widthMM[i] = float(widthPx[i] * SyVars::XDiskrete * factor);
    plat::SIZE m{};
    plat::GetTextExtentPoint32A(dc->GetHDC(), "M", 1, &m);
    mHeightPx = m.cy;
    mHeightMM = float(factor * m.cy * SyVars::YDiskrete);
}

float FontDC::CharWidth(unsigned char c) const {
    // These two codes are also removed by GetSubstr, so they take no room whether a run is
    // measured from the stripped copy or character by character. They don't get the extra spacing
    // either.
    if (c == 0x01 || c == 0x02) return 0.0f;
    return widthMM[c] + extra;
}

namespace {

// The saved device variables of a measuring call.
struct SavedVars {
    int32_t mode, colorType;
    bool printPreview;
    double x, y, ix, iy, sag;
    plat::HDC outIC;
    int32_t maxClip, minClip;
};

SavedVars* SaveVarsRecord() {
    return new SavedVars{
        SyVars::mode,      SyVars::colorType,        SyVars::printPreview,     SyVars::XDiskrete,
        SyVars::YDiskrete, SyVars::InverseXDiskrete, SyVars::InverseYDiskrete, SyVars::DRAW_SAG,
        SyVars::outIC,     SyVars::maxClipInt,       SyVars::minClipInt};
}

} // namespace

// Sets the device variables for measuring from the context in SyVars::outIC, so the caller has to
// put its own context there first. A missing context or a resolution of zero counts as 96 dots per
// inch. The argument is not used.
void SetTextScreenVars(void*) {
    SyVars::mode = 0;
    SyVars::colorType = 3;
    plat::HDC ic = SyVars::outIC;
    int dx = 0, dy = 0;
    if (ic && plat::GetDeviceCaps(ic, plat::TECHNOLOGY) == 5) {
        plat::HDC screen = plat::CreateIC("DISPLAY");
        dx = plat::GetDeviceCaps(screen, plat::LOGPIXELSX);
        dy = plat::GetDeviceCaps(screen, plat::LOGPIXELSY);
        plat::DeleteDC(screen);
        SyVars::XDiskrete = dx > 0 ? 2.54 / dx : 2.54 / 96;
        SyVars::YDiskrete = dy > 0 ? 2.54 / dy : 2.54 / 96;
    } else {
        if (ic) {
            dx = plat::GetDeviceCaps(ic, plat::LOGPIXELSX);
            dy = plat::GetDeviceCaps(ic, plat::LOGPIXELSY);
        }
        SyVars::XDiskrete = 25.4 / (dx > 0 ? dx : 96);
        SyVars::YDiskrete = 25.4 / (dy > 0 ? dy : 96);
    }
    // The inverses and the half-pixel sag are derived from the scales just set and have to be
    // recomputed whenever those change.
    SyVars::InverseXDiskrete = 1 / SyVars::XDiskrete;
    SyVars::InverseYDiskrete = 1 / SyVars::YDiskrete;
    SyVars::DRAW_SAG = SyVars::XDiskrete * 0.5;
    SyVars::maxClipInt = 8191;
    SyVars::minClipInt = -8191;
}

void* SaveTextScreenVars() { return SaveVarsRecord(); }

// Takes ownership of the record and deletes it, so a record can be restored only once. Null does
// nothing.
void RestoreTextScreenVars(void* data) {
    auto* v = static_cast<SavedVars*>(data);
    if (!v) return;
    SyVars::mode = v->mode;
    SyVars::printPreview = v->printPreview;
    SyVars::colorType = v->colorType;
    SyVars::XDiskrete = v->x;
    SyVars::YDiskrete = v->y;
    SyVars::InverseXDiskrete = v->ix;
    SyVars::InverseYDiskrete = v->iy;
    SyVars::DRAW_SAG = v->sag;
    SyVars::outIC = v->outIC;
    SyVars::maxClipInt = v->maxClip;
    SyVars::minClipInt = v->minClip;
    delete v;
}

namespace {

// With an owner, the font comes through the owner and so can depend on its scale, angle and
// context. Without one, the font cache is asked directly with angle 0 and scale 1.
plat::HFONT FontOf(TeBaseText* text, TeTsMod& style, float& extra, bool& trueType) {
    if (text) return text->GetFont(&style, extra, trueType);
    return WindowsFontsSaver::Get().GetFont(style, extra, trueType, 0.0f, 1.0f);
}

} // namespace

// Fills the shared measuring device for a style. The font is made at height 10 and the widths are
// scaled by a tenth of the real height, so height 3.5 uses factor 0.35. The style, the owner and
// the device variables are changed on the way and put back at the end; the result stays in FontDC
// until the next call overwrites it.
void PrepareMeasureFont(TeBaseText* text, TeTsMod& style, const float* mult) {
    const float savedWidth = style.ext.widthFactor;
    const float savedHeight = style.ext.height;
    // Not-a-number becomes 0 and huge heights are limited, so the factors below stay finite. The
    // style itself gets its original height back at the end, not this bounded one.
    const float ownHeight = TeFinite(style.ext.height, 1e5f);
    if (mult) style.ext.widthFactor *= *mult;
    FontDC* fdc = FontDC::Get();
    GDC* mdc = fdc->GetDC();

    float savedScale = 1.0f, savedAngle = 0.0f;
    GDC* savedGdc = nullptr;
    if (text) {
        savedScale = text->outScale;
        savedAngle = text->outAngle;
        savedGdc = text->curGdc;
        // The owner is made neutral while FontOf runs: scale 1, no turning, and the measuring
        // context in place of the output one. Otherwise the measured widths would depend on the
        // current view.
        text->outScale = 1.0f;
        text->outAngle = 0.0f;
        text->curGdc = mdc;
    }
    // The record must be taken before outIC is overwritten on the next line, or the measuring
    // context would later be restored as the output context.
    SavedVars* saved = SaveVarsRecord();
    SyVars::outIC = mdc->GetHDC();
    SyVars::SetVars(&SetTextScreenVars, saved);
    fdc->xOffset = 0.0f;
    style.ext.height = 10.0f;

    float extra = 0.0f;
    bool trueType = true;
    plat::HFONT font = FontOf(text, style, extra, trueType);
    // An italic that is not TrueType is measured with the upright font, and the characters are
    // shifted left by an eighth of the height instead: height 4 gives an offset of -0.5. The
    // italic flag is set again at once because the caller's style must not change.
    if (!trueType && style.Has(kTeItalic)) {
        style.Set(kTeItalic, false);
        font = FontOf(text, style, extra, trueType);
        style.Set(kTeItalic, true);
        fdc->xOffset = -ownHeight / 8.0f;
    }
    fdc->trueType = trueType;
    plat::HGDIOBJ previous = plat::SelectObject(mdc->GetHDC(), font);
    fdc->FillWidths(0.1f * ownHeight);
    fdc->extra = extra * 0.1f * ownHeight;
    // The font is taken out of the measuring context again, so the context does not hold on to a
    // handle that the font cache owns.
    plat::SelectObject(mdc->GetHDC(), previous);

    if (text) {
        text->outScale = savedScale;
        text->outAngle = savedAngle;
        text->curGdc = savedGdc;
    }
    style.ext.height = savedHeight;
    style.ext.widthFactor = savedWidth;
    SyVars::ReleaseVars(&RestoreTextScreenVars);
}

// ---- line operations ------------------------------------------------------------

int TeTextLine::InitDrawStyle(TeCoordMM* cursor, int variant) {
    if (variant == 0) variant = ownerText ? ownerText->CountLineExtend() : 0;
    const TeTextStyle& style = LineStyle();
    TeTsMod& ds = S().drawStyle;
    ds.ext = style.GetTextStyleExt(variant);
    ds.fontName = style.fontName;
    ds.colour = style.colour;
    ds.InitFlags(style.GetFlags() & (kTeAlignMask | kTeBold | kTeItalic | kTeUnderline));
    if (cursor) {
        cursor->x = begX;
        cursor->y = begY;
    }
    return ds.GetFlags() & kTeAlignMask;
}

// The box is worked out once and kept until gabaritValid is cleared. The four floats are left,
// top, right and bottom. A call that has to compute also changes the shared drawing style and
// leaves drawFlag at 1, so set those up after calling this, not before.
const float* TeTextLine::Gabarit() {
    if (!gabaritValid) {
        widthsKnown = 0;
        CreateGabaritLine();
        gabaritValid = true;
    }
    return gabarit;
}

// A count of 0xFFFFFFFF means up to the end. The sum is made in size_t, so a large first plus
// count does not wrap. With "abcdef", first 2 and count 3 give "cde", while count 4 or more gives
// "cdef". A start past the end gives an empty string.
void TeTextLine::GetSubstr(std::string& out, uint32_t first, uint32_t count) const {
    const std::size_t len = text.size();
    if (count != 0xFFFFFFFFu && std::size_t(first) + count < len)
        out.assign(text, first, count);
    else if (first < len)
        out.assign(text, first, std::string::npos);
    else if (first == 0)
        out = text;
    else
        out.clear();
    out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == 0x01 || c == 0x02; }),
              out.end());
}

// Measures a run in the current drawing style. The device is prepared even for an empty run, and
// callers rely on this to read mHeightMM afterwards although the returned height is 0.
void TeTextLine::GetExtent(const std::string& run, float& width, float& height) {
    WindowsFontsSaver& cache = WindowsFontsSaver::Get();
    const bool seen = cache.trueTypeSeen;
    const float mult = widthScale;
    PrepareMeasureFont(ownerText, S().drawStyle, &mult);
    if (run.empty()) {
        width = height = 0.0f;
        // An empty run shows no text, so preparing its font must not be what marks TrueType as
        // seen.
        if (!seen) cache.trueTypeSeen = false;
        return;
    }
    const FontDC* fdc = FontDC::Get();
    height = fdc->mHeightMM;
    double w = 0.0;
    int blanks = 0;
    for (char c : run) {
        w += fdc->CharWidth(static_cast<unsigned char>(c));
        if (c == ' ') ++blanks;
    }
    const float k = GetKfSP();
    // CharWidth has already counted each blank once, so only the difference is added: 3 blanks of
    // width 2 with a factor of 1.5 add 3 * 0.5 * 2 = 3. A factor within 0.01 of 1 changes nothing.
    if (blanks && std::fabs(k - 1.0f) > 0.01f) w += blanks * (k - 1.0f) * fdc->CharWidth(' ');
    width = float(w);
}

// With prepare false the widths of the last PrepareMeasureFont are reused, whichever style that
// was for. Pass true whenever the style may have changed since.
float TeTextLine::GetTextExtentX(unsigned char c, bool prepare) {
    if (prepare) {
        const float mult = widthScale;
        PrepareMeasureFont(ownerText, S().drawStyle, &mult);
    }
    return FontDC::Get()->CharWidth(c);
}

float TeTextLine::GetLenFontSP(bool prepare) { return GetTextExtentX(' ', prepare) * GetKfSP(); }

namespace {

// The box reaches 0.73 of the height above the baseline and 0.2 below it. For height 10 on
// baseline 0 the top is 7.3 and the bottom is -2.
TeRect RunBox(float x, float y, float w, float h) { return {x, y + 0.73f * h, x + w, y - 0.2f * h}; }

// A position as an index into the text: past the end counts as the end.
uint32_t Clamp(uint32_t pos, const std::string& text) {
    return pos > text.size() ? uint32_t(text.size()) : pos;
}

} // namespace

// Drawing works on copies of the coordinates because OutBlockText moves x itself. The cursor is
// then advanced once, by the measured width, so it ends at the same place whether the text is
// drawn or only measured.
void TeTextLine::PutText(TeCoordMM& cursor, const std::string& s) {
    if (S().drawFlag == 0) {
        float x = cursor.x, y = cursor.y;
        std::string copy = s;
        OutBlockText(x, y, copy, true);
    }
    float w, h;
    GetExtent(s, w, h);
    S().measure.Unite(RunBox(cursor.x, cursor.y, w, h));
    cursor.x += w;
}

// Tells whether a slanted last character needs extra room on the right. A full stop or comma, a
// closing teSysE, or an excepted teUserE at the very end of the line rules it out. When several
// teUserE stand there, the last one decides.
bool TeTextLine::GabaritOverhangAllowed() const {
    if (text.empty()) return true;
    const uint32_t len = uint32_t(text.size());
    const TeModify* lastUser = nullptr;
    bool sysEnd = false;
    for (const TeModify* m : modifiers) {
        if (m->position != len) continue;
        if (m->kind == teUserE) lastUser = m;
        if (m->kind == teSysE) sysEnd = true;
    }
    if (lastUser && TeIsOverhangException(lastUser->subKind)) return false;
    if (sysEnd) return false;
    const char last = text.back();
    return last != '.' && last != ',';
}

void TeTextLine::CreateGabaritLine() {
    widthsKnown = 0;
    // Line data keeps the size already stored in the box and is only moved to the line's start.
    // The swaps keep left below right and bottom below top when the stored size is negative.
    if (lineData) {
        const float w = gabarit[2] - gabarit[0], h = gabarit[1] - gabarit[3];
        gabarit[0] = begX;
        gabarit[1] = begY;
        gabarit[2] = begX + w;
        gabarit[3] = begY - h;
        if (gabarit[0] > gabarit[2]) std::swap(gabarit[0], gabarit[2]);
        if (gabarit[3] > gabarit[1]) std::swap(gabarit[1], gabarit[3]);
        return;
    }
    EngineState& s = S();
    TeCoordMM cur;
    InitDrawStyle(&cur);
    // Has to come before the walk, so that modifiers which draw lines or put text add to the
    // measure rectangle instead of painting.
    s.drawFlag = 1;
    s.measure = TeRect::Empty();
    std::string run;
    float w, h;
    TeWalkLine(
        *this,
        [&](uint32_t first, uint32_t count) {
            GetSubstr(run, first, count);
            const bool tail = count == 0xFFFFFFFFu;
            if (run.empty() && !tail) return;
            GetExtent(run, w, h);
            // The tail counts even when empty, so that an empty line has a height.
            if (tail && !(s.measure.top - s.measure.bottom > 0.0f) && h <= 0.01f) {
                if (run.empty()) GetExtent(std::string(), w, h);
                h = FontDC::Get()->mHeightMM;
            }
            s.measure.Unite(RunBox(cur.x, cur.y, w, h));
            cur.x += w;
        },
        [&](TeModify& m) {
            // The font effect comes before the coordinate effect, so opCoord sees the style this
            // modifier has just set.
            m.opFont(s.drawStyle, true);
            m.opCoord(cur, true);
        });
    // The style in force at the end of the walk decides. The slant adds a quarter of the height,
    // so a height of 4 widens the box by 1.
    if (s.drawStyle.Has(kTeItalic) && GabaritOverhangAllowed())
        s.measure.right += 0.25f * s.drawStyle.ext.height;
    gabarit[0] = s.measure.left;
    gabarit[1] = s.measure.top;
    gabarit[2] = s.measure.right;
    gabarit[3] = s.measure.bottom;
}

// Paints the line, or a plain outline in its place when the text would be too small to read. A
// given colour replaces the owner's for this call only, so each way out after the replacement must
// put savedColours back.
void TeTextLine::PutStr(unsigned long* colour) {
    TeBaseText* t = ownerText;
    if (text.empty() && modifiers.Count() == 0 && !(t && t->EnableSymFormat())) return;
    if (!t) return;
    unsigned long* savedColours = t->curColours;
    if (colour) t->curColours = colour;
    if (lineData) {
        lineData->PutData(begX, begY, t->curColours);
        t->curColours = savedColours;
        return;
    }
    EngineState& s = S();
    bool asText;
    // Asked for before InitDrawStyle and drawFlag below, because computing the box runs a
    // measuring walk that overwrites both.
    const float* g = Gabarit();
    if (IsTextOnlyAsRectangle())
        asText = false;
    else
        asText = IsCurrentDCforPrinter() || IsDisableTextAsRectangle() || text.empty() ||
                 (g[1] - g[3]) * t->outScale * 0.719f >= GetMinTextSize();
    if (asText) {
        TeCoordMM cur;
        InitDrawStyle(&cur);
        s.drawFlag = 0;
        // True for the first run and after any modifier that reports a change, so the measuring
        // font is prepared again only then. Runs in between reuse the widths already loaded.
        bool changed = true;
        std::string run;
        TeWalkLine(
            *this,
            [&](uint32_t first, uint32_t count) {
                GetSubstr(run, first, count);
                if (run.empty()) return;
                OutBlockText(cur.x, cur.y, run, changed);
                changed = false;
            },
            [&](TeModify& m) {
                if (m.opFont(s.drawStyle, true)) changed = true;
                if (m.opCoord(cur, true)) changed = true;
            });
    } else if (!text.empty() || t->EnableSymFormat()) {
        InitDrawStyle(nullptr);
        if (t->curGdc) {
            const uint32_t c =
                SetTrueTextColor(t->curColours ? uint32_t(*t->curColours) : s.drawStyle.colour, nullptr);
            plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, c);
            plat::HPEN old = t->curGdc->SelectPen(pen);
            // The outline is drawn in by a tenth of the box height at top and bottom: a box 5 high
            // loses 0.5 on each side and the outline is 4 high.
            const float d = 0.1f * (g[1] - g[3]);
            const float l = g[0], r = g[2], top = g[1] - d, bottom = g[3] + d;
            t->DrawGeoLine(l, top, r, top, false);
            t->DrawGeoLine(r, top, r, bottom, false);
            t->DrawGeoLine(r, bottom, l, bottom, false);
            t->DrawGeoLine(l, bottom, l, top, false);
            // The old pen goes back first, since GDI does not delete a pen that is still selected.
            t->curGdc->SelectPen(old);
            plat::DeleteObject(pen);
        }
    }
    t->curColours = savedColours;
}

// Draws one run in one style and moves x past it. Blanks are not sent to the device: the run is
// cut at them and each one advances x by the stretched blank width. For "ab cd", characters 0 to 1
// are drawn, x moves by b, then characters 3 to 4 follow.
void TeTextLine::OutBlockText(float& x, float& y, std::string& run, bool prepare) {
    if (run.empty() || !ownerText || !ownerText->curGdc) return;
    // A height that is not a number has no font to draw with.
    if (!std::isfinite(S().drawStyle.ext.height)) return;
    TeBaseText& t = *ownerText;
    GDC* dc = t.curGdc;
    EngineState& s = S();
    // This call also prepares the measuring device when asked to, which is why the TextOutA calls
    // below pass false.
    const float b = GetLenFontSP(prepare);
    const float x0 = x;
    dc->SetTextAlign(plat::TA_BASELINE | plat::TA_LEFT);
    dc->SetBkMode(plat::TRANSPARENT);
    const float savedWidth = s.drawStyle.ext.widthFactor;
    // The line's width scale is needed only while the output font is fetched. PrepareMeasureFont
    // multiplies it in by itself, so leaving it in the style would apply it twice the next time
    // the style is measured.
    s.drawStyle.ext.widthFactor *= widthScale;
    float extra;
    bool trueType;
    plat::HFONT font = t.GetFont(&s.drawStyle, extra, trueType);
    s.drawStyle.ext.widthFactor = savedWidth;
    const plat::HFONT drawn = WindowsFontsSaver::Get().DrawingFont(font);
    plat::HFONT previous = dc->SelectFont(drawn);
    t.SelectFont(font, true);
    // DrawCharBitmap rebuilds its font from this handle, so it has to be set before any character
    // is drawn.
    s.outFont = drawn;
    const float height = s.drawStyle.ext.height;
    const bool marks = t.EnableSymFormat();
    unsigned from = 0;
    for (unsigned i = 0; i < run.size(); ++i) {
        if (run[i] != ' ') continue;
        // TextOutA takes the last index as included. The test i > from skips the empty pieces
        // between neighbouring blanks and also keeps i - 1 from wrapping at the start of the run.
        if (i > from) TextOutA(x, y, run.c_str(), from, i - 1, false);
        if (marks) {
            float c = y + 0.5f * height;
            // The mark is a short dash, 0.5 wide, centred in the blank at half the text height. In
            // italics it moves right by a fifth of the height to follow the slant.
            float m = x + 0.5f * b + (s.drawStyle.Has(kTeItalic) ? 0.2f * height : 0.0f);
            CreateLine(m - 0.25f, c, m + 0.25f, c, false);
        }
        x += b;
        from = i + 1;
    }
    if (from < run.size()) TextOutA(x, y, run.c_str(), from, unsigned(run.size() - 1), false);
    // By now x stands at the end of the run, so one line from x0 underlines the words and the
    // blanks together, 0.15 of the height below the baseline.
    if (s.drawStyle.Has(kTeUnderline)) CreateLine(x0, y - 0.15f * height, x, y - 0.15f * height, false);
    dc->SelectFont(previous);
    t.SelectFont(font, false);
}

namespace {

// One character as a bitmap ANDed into the target (printers that cannot
// turn text).
void DrawCharBitmap(GDC* dc, long X, long Y, const char* chars, uint32_t colour) {
    if (!dc || !chars || !*chars) return;
    plat::HDC target = dc->GetHDC();
    plat::HDC mem = plat::CreateCompatibleDC(plat::IsWindowsNT() ? target : nullptr);
    plat::LOGFONT lf{};
    plat::HFONT copy = nullptr;
    // The memory context gets its own copy of the output font, made from its description and
    // deleted below. If the description can't be read, the context's default font is used.
    if (plat::GetLogFont(TeEngine::CurrentOutputFont(), &lf)) copy = plat::CreateFontIndirectA(lf);
    plat::HGDIOBJ oldFont = copy ? plat::SelectObject(mem, copy) : nullptr;
    plat::SIZE ext{};
    plat::GetTextExtentPoint32A(mem, chars, 1, &ext);
    // Twice the larger extent leaves room on every side of a character placed at the centre. An
    // extent of 10 by 16 gives a side of 32 with the baseline point at 16, 16. The limits keep the
    // size valid if the extent is zero or very large.
    const int side = std::clamp(2 * std::max(ext.cx, ext.cy), 1, 4096);
    // Made compatible with the target, not with the memory context: a new memory context holds a
    // one-pixel monochrome bitmap, and a bitmap matched to it would lose the colour.
    plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(target, side, side);
    plat::HGDIOBJ oldBitmap = plat::SelectObject(mem, bitmap);
    plat::RECT all{0, 0, side, side};
    plat::FillRect(mem, all, static_cast<plat::HBRUSH>(plat::GetStockObject(plat::WHITE_BRUSH)));
    plat::SetBkMode(mem, plat::TRANSPARENT);
    plat::SetTextColor(mem, colour);
    plat::SetTextAlign(mem, plat::TA_BASELINE | plat::TA_LEFT);
    plat::TextOutA(mem, side / 2, side / 2, chars, 1);
    // ANDing with white leaves the target unchanged, so only the character's own pixels darken it
    // and the square around it does not cover neighbours.
    plat::BitBlt(target, int(X - side / 2), int(Y - side / 2), side, side, mem, 0, 0, plat::SRCAND);
    // Bitmap and font are taken out of the context before they are deleted, and the context goes
    // last.
    plat::SelectObject(mem, oldBitmap);
    plat::DeleteObject(bitmap);
    if (copy) {
        plat::SelectObject(mem, oldFont);
        plat::DeleteObject(copy);
    }
    plat::DeleteDC(mem);
}

} // namespace

// Draws the characters from first to last, both included, stopping early at a terminating zero,
// and moves x by the width of each. Positions come from the layout widths in millimetres, so the
// device's own spacing does not add up over the run.
void TeTextLine::TextOutA(float& x, float& y, const char* chars, unsigned first, unsigned last,
                          bool prepare) {
    if (!ownerText || !ownerText->curGdc || !chars) return;
    TeBaseText& t = *ownerText;
    GDC* dc = t.curGdc;
    EngineState& s = S();
    const uint32_t colour = SetTrueTextColor(t.curColours ? uint32_t(*t.curColours) : s.drawStyle.colour, dc);
    const bool nt = plat::IsWindowsNT();
    const bool bitmap = IsCurrentDCforPrinter() && TeOptTextAsBitmap();
    // The characters go out together, each at the point the layout gives it,
    // so that the printed run keeps its text; a character outside the
    // device range ends a run.
    std::string run;
    std::vector<plat::POINT> origins;
    auto flush = [&] {
        if (!run.empty()) dc->TextOutAt(run.data(), int(run.size()), origins.data());
        run.clear();
        origins.clear();
    };
    for (unsigned i = first; i <= last && chars[i]; ++i) {
        const unsigned char c = static_cast<unsigned char>(chars[i]);
        // The offset stands in for the slant of fonts measured upright. It shifts only the drawn
        // point; x itself keeps to the layout.
        const float x1 = FontDC::Get()->xOffset + x;
        const float w = GetTextExtentX(c, prepare);
        TeTrasformStruct info{w, t.outAngle, 0};
        long X = 0, Y = 0;
        t.MMToWindowCoord(x1, y, X, Y, &info);
        const int px = FontDC::Get()->CharWidthPx(c);
        const bool inside = X < SyVars::maxClipInt && SyVars::minClipInt < X + px && Y < SyVars::maxClipInt &&
                            SyVars::minClipInt < Y + px;
        if (nt || inside) {
            // The limits keep the coordinates within the range of int before they are stored as
            // points.
            const int cx = TeClampToInt(double(X), 1e9), cy = TeClampToInt(double(Y), 1e9);
            if (bitmap) {
                const char buffer[2] = {char(c), '\0'};
                DrawCharBitmap(dc, cx, cy, buffer, colour);
            } else {
                run += char(c);
                origins.push_back({cx, cy});
            }
        } else {
            // Ending the run here keeps run and origins in step. If b in "abc" lies outside, a
            // goes out now and c goes out alone at the end, each at its own point.
            flush();
        }
        // Advances for characters that were not drawn too, so those after them keep their places.
        x += GetTextExtentX(c, prepare);
    }
    flush();
    dc->SetTextColor(0);
}

// Replays the font effects of the modifiers up to pos to find the style there, without measuring
// or painting any text. Modifiers exactly at pos count, except a teUserE at the end of the line,
// which is left out so the style inside the construct is returned. Passing 0xFFFFFFFF gives the
// style at the start of the line.
int TeTextLine::GetSostToPos(uint32_t pos, TeTsMod& out) {
    EngineState& s = S();
    InitDrawStyle(nullptr);
    s.drawFlag = 1;
    if (pos != 0xFFFFFFFFu) {
        const uint32_t len = uint32_t(text.size());
        for (s.tecI = 0; s.tecI < modifiers.Count(); ++s.tecI) {
            TeModify* m = modifiers[s.tecI];
            if (m->position > pos || (m->position == pos && pos == len && m->kind == teUserE)) {
                // The walk stops part way, so fonts still on the stack would have no later
                // modifier to pop them. The cursor stack is passed its own count and stays as it
                // is.
                TeEngine::CutStacks(s.cursors.Count(), 0);
                break;
            }
            m->opFont(s.drawStyle, true);
        }
    }
    out = s.drawStyle;
    return s.drawStyle.GetFlags() & kTeAlignMask;
}

// Finds the partner of the modifier at tecI by counting nested pairs. For begin, begin, end, end
// with tecI on the first, the inner begin raises the depth to 1, the first end lowers it to 0 and
// the second end is returned. No partner gives 0xFFFFFFFF.
uint32_t TeTextLine::GetLastPos(uint8_t kind, uint8_t beginKind, uint8_t endKind) const {
    int depth = 0;
    for (uint32_t j = S().tecI + 1; j < modifiers.Count(); ++j) {
        const uint8_t k = modifiers[j]->kind;
        if (k == kind && depth == 0) return j;
        if (k == beginKind) ++depth;
        if (k == endKind) --depth;
    }
    return 0xFFFFFFFFu;
}

// Measures what lies between modifier a and its closing modifier, or the last modifier if none
// closes it. It replays the line from the start so that the style is right when a is reached, but
// measures text only after a. It runs inside another walk, so the index, style and measure of that
// walk are saved and put back.
TeRect TeTextLine::GetRectBase(uint32_t a, uint8_t endKind, uint8_t beginKind, uint8_t endKind2) {
    EngineState& s = S();
    if (modifiers.Count() == 0) return {};
    uint32_t endIndex = modifiers.Count() - 1;
    int depth = 0;
    for (uint32_t j = a + 1; j < modifiers.Count(); ++j) {
        const uint8_t k = modifiers[j]->kind;
        const bool isEnd = endKind == teRet2 ? (k == teRet2 || k == teRetE) : k == endKind;
        if (isEnd && depth == 0) {
            endIndex = j;
            break;
        }
        if (k == beginKind) ++depth;
        if (k == endKind2) --depth;
    }
    const uint32_t limit = Clamp(modifiers[endIndex]->position, text);
    const uint32_t savedI = s.tecI;
    const TeRect savedMeasure = s.measure;
    const TeTsMod savedStyle = s.drawStyle;
    InitDrawStyle(nullptr);
    TeCoordMM cur;
    s.measure = TeRect::Empty();
    uint32_t prev = 0;
    std::string run;
    // Drops whatever the replay leaves on the stacks when it breaks off at the limit, so the outer
    // walk finds its own entries on top.
    const TeStackScope stacks;
    for (s.tecI = 0; s.tecI < modifiers.Count(); ++s.tecI) {
        TeModify* m = modifiers[s.tecI];
        const uint32_t p = Clamp(m->position, text);
        if (p != prev) {
            // The run before the modifier at the limit is the last one measured.
            if (s.tecI > a) {
                GetSubstr(run, prev, p - prev);
                float w, h;
                GetExtent(run, w, h);
                if (!run.empty()) s.measure.Unite(RunBox(cur.x, cur.y, w, h));
                cur.x += w;
            }
            prev = p;
        }
        if (p >= limit && s.tecI > a) break;
        m->opFont(s.drawStyle, true);
        // The flag is false up to and including a.
        m->opCoord(cur, s.tecI > a);
    }
    TeRect r = s.measure;
    // Nothing measured: an empty extent, not the inverted start.
    if (r.left > r.right) r = TeRect{};
    s.tecI = savedI;
    s.drawStyle = savedStyle;
    s.measure = savedMeasure;
    return r;
}

// Measures the text between positions a and b, together with the modifiers in that span. With
// modifiers at 2 and 5, a = 3 and b = 4, the run from 2 to 5 contains both ends, so only the
// character at 3 is measured. Like GetRectBase, it saves the shared state of the walk it may be
// called from.
TeRect TeTextLine::GetRectStr(uint32_t a, uint32_t b) {
    EngineState& s = S();
    a = Clamp(a, text);
    b = Clamp(b, text);
    const uint32_t savedI = s.tecI;
    const TeRect savedMeasure = s.measure;
    const TeTsMod savedStyle = s.drawStyle;
    const TeStackScope stacks;
    InitDrawStyle(nullptr);
    TeCoordMM cur;
    s.measure = TeRect{};
    TeRect result{};
    bool started = false, finished = false, any = false;
    uint32_t prev = 0;
    std::string run;
    float w, h;
    for (s.tecI = 0; s.tecI < modifiers.Count(); ++s.tecI) {
        TeModify* m = modifiers[s.tecI];
        const uint32_t p = Clamp(m->position, text);
        if (!finished && p != prev) {
            // True for the one run that contains a. Runs before it are neither measured nor added
            // to the cursor.
            const bool starts = !started && prev <= a && a < p;
            if (starts || started) {
                const uint32_t from = starts ? a : prev;
                uint32_t end = p;
                if (from <= b && b < p) {
                    end = b;
                    finished = true;
                }
                GetSubstr(run, from, end - from);
                GetExtent(run, w, h);
                const TeRect box = RunBox(cur.x, cur.y, w, h);
                if (starts) {
                    s.measure = box;
                    // Until a non-empty run has been seen the rectangle is replaced, not united,
                    // so an empty first run can't stretch the result.
                    any = !run.empty();
                } else if (!run.empty()) {
                    if (any)
                        s.measure.Unite(box);
                    else
                        s.measure = box;
                    any = true;
                }
                started = true;
                cur.x += w;
            }
            prev = p;
            if (finished) result = s.measure;
        }
        m->opFont(s.drawStyle, true);
        // Modifiers after a and up to b act on the cursor and the measure. A teTab or teSym
        // exactly at b belongs to what follows and is left out.
        if (a < p && p <= b && !(p == b && (m->kind == teTab || m->kind == teSym))) {
            const TeRect before = s.measure;
            m->opCoord(cur, true);
            static const uint8_t pairs[][2] = {{teUserE, teUserB},
                                               {teSysE, teSysB},
                                               {teDrobE, teDrobB},
                                               {teSupSubE, teSupSubB},
                                               {teUpDnE, teUpDnB}};
            for (const auto& pair : pairs)
                if (m->kind == pair[1]) {
                    const uint32_t e = GetLastPos(pair[0], pair[1], pair[0]);
                    // If the closing modifier lies past b, or there is none, the construct is only
                    // partly inside the span, so what its opening added to the measure is undone.
                    // GetLastPos searches from tecI, which is why the loop counts in the shared
                    // index.
                    if (e == 0xFFFFFFFFu || modifiers[e]->position > b) s.measure = before;
                }
        } else {
            const TeCoordMM savedCur = cur;
            const TeRect before = s.measure;
            const bool sw = s.measuring;
            // A modifier outside the span still runs, so that its other effects on the engine
            // state take place, but its rectangle queries return zeros and its cursor and measure
            // changes are undone.
            s.measuring = false;
            m->opCoord(cur, true);
            s.measuring = sw;
            cur = savedCur;
            s.measure = before;
        }
    }
    // No modifier lies beyond a, so the whole span is in the tail after the last modifier. An
    // empty span still gets the font height, giving a box of zero width.
    if (!started) {
        GetSubstr(run, prev, a > prev ? a - prev : 0);
        GetExtent(run, w, h);
        if (a > prev) cur.x += w;
        GetSubstr(run, a, b > a ? b - a : 0);
        if (b <= a) run.clear();
        GetExtent(run, w, h);
        if (h <= 0.01f) h = FontDC::Get()->mHeightMM;
        result = RunBox(cur.x, cur.y, w, h);
    } else if (!finished) {
        // The span runs past the last modifier, so the rest up to b is measured here and joined to
        // what the loop has collected.
        GetSubstr(run, prev, b > prev ? b - prev : 0);
        if (b <= prev) run.clear();
        GetExtent(run, w, h);
        if (!any && h <= 0.01f) h = FontDC::Get()->mHeightMM;
        if (any)
            s.measure.Unite(RunBox(cur.x, cur.y, w, h));
        else
            s.measure = RunBox(cur.x, cur.y, w, h);
        result = s.measure;
    }
    s.tecI = savedI;
    s.drawStyle = savedStyle;
    s.measure = savedMeasure;
    return result;
}

// Compares pairwise over the shorter list, so no index runs past either end, and only then the
// counts: lists that differ only by extra modifiers at the end are unequal.
bool TeTextLine::IsEquModify(const PArray<TeModify>& other) const {
    const uint32_t n = std::min(modifiers.Count(), other.Count());
    for (uint32_t i = 0; i < n; ++i)
        if (!modifiers[i]->IsEqu(*other[i])) return false;
    return modifiers.Count() == other.Count();
}

// ---- drawing primitives ---------------------------------------------------------

void TeTextLine::CreateLine(float x1, float y1, float x2, float y2, bool flag) {
    EngineState& s = S();
    if (s.drawFlag != 0) {
        s.measure.Unite({std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2)});
        return;
    }
    if (std::fabs(x1 - x2) < 0.01f && std::fabs(y1 - y2) < 0.01f) return;
    DrawLine(x1, y1, x2, y2, flag);
}

void TeTextLine::CreateCircle(float cx, float cy, float r) {
    EngineState& s = S();
    if (s.drawFlag != 0) {
        s.measure.Unite({cx - r, cy + r, cx + r, cy - r});
        return;
    }
    DrawCircle(cx, cy, r);
}

void TeTextLine::CreateArc(float cx, float cy, float x1, float y1, float x2, float y2) {
    EngineState& s = S();
    if (s.drawFlag != 0) {
        s.measure.Unite(RectArc(cx, cy, x1, y1, x2, y2));
        return;
    }
    DrawArc(cx, cy, x1, y1, x2, y2);
}

// Takes the radius from the first point and picks the box by where the two ends lie around the
// centre. Ends in one quadrant need only their own box. Ends on both sides above the centre reach
// the top of the circle: with centre 0, 0 and ends 3, 4 and -3, 4, the radius is 5 and the box
// goes from 4 up to 5. Below, left and right work alike, and ends in opposite quadrants get the
// whole circle.
TeRect TeTextLine::RectArc(float cx, float cy, float x1, float y1, float x2, float y2) {
    const float r = std::hypot(x1 - cx, y1 - cy);
    const float d1x = x1 - cx, d1y = y1 - cy, d2x = x2 - cx, d2y = y2 - cy;
    const float minX = std::min(x1, x2), maxX = std::max(x1, x2), minY = std::min(y1, y2),
                maxY = std::max(y1, y2);
    if (d1x * d2x >= 0 && d1y * d2y >= 0) return {minX, maxY, maxX, minY};
    if (d1y >= 0 && d2y >= 0 && d1x * d2x <= 0) return {minX, cy + r, maxX, minY};
    if (d1y <= 0 && d2y <= 0 && d1x * d2x <= 0) return {minX, maxY, maxX, cy - r};
    if (d1y * d2y <= 0 && d1x <= 0 && d2x <= 0) return {cx - r, maxY, maxX, minY};
    if (d1y * d2y <= 0 && d1x >= 0 && d2x >= 0) return {minX, maxY, cx + r, minY};
    return {cx - r, cy + r, cx + r, cy - r};
}

namespace {

// Selects a pen of text graphics on the owner's context around fn.
template <class Fn>
void WithTextPen(TeTextLine& line, Fn fn) {
    TeBaseText* t = line.ownerText;
    if (!t || !t->curGdc) return;
    const TeTsMod& ds = S().drawStyle;
    const uint32_t colour = SetTrueTextColor(t->curColours ? uint32_t(*t->curColours) : ds.colour, nullptr);
    plat::HPEN pen = plat::CreatePen(
        plat::PS_SOLID, std::clamp(TextLinePenWidth(ds.ext.height, t->outScale), 0, 255), colour);
    plat::HPEN old = t->curGdc->SelectPen(pen);
    fn(*t);
    t->curGdc->SelectPen(old);
    plat::DeleteObject(pen);
}

} // namespace

void TeTextLine::DrawLine(float x1, float y1, float x2, float y2, bool flag) {
    WithTextPen(*this, [&](TeBaseText& t) { t.DrawGeoLine(x1, y1, x2, y2, flag); });
}

void TeTextLine::DrawCircle(float cx, float cy, float r) {
    WithTextPen(*this, [&](TeBaseText& t) { t.DrawGeoCircle(cx, cy, r); });
}

void TeTextLine::DrawArc(float cx, float cy, float x1, float y1, float x2, float y2) {
    WithTextPen(*this, [&](TeBaseText& t) { t.DrawGeoArc(cx, cy, x1, y1, x2, y2); });
}

// ---- services of modifiers ------------------------------------------------------

uint32_t TeModify::GetTecPos() const { return S().tecI; }

uint32_t TeModify::GetLastPos(uint8_t k, uint8_t b, uint8_t e) const {
    return line ? line->GetLastPos(k, b, e) : 0xFFFFFFFFu;
}

void TeModify::CreateLine(float x1, float y1, float x2, float y2, bool flag) {
    if (line) line->CreateLine(x1, y1, x2, y2, flag);
}

void TeModify::CreateCircle(float cx, float cy, float r) {
    if (line) line->CreateCircle(cx, cy, r);
}

void TeModify::PutText(TeCoordMM& cursor, const std::string& s) {
    if (line) line->PutText(cursor, s);
}

TeTsMod TeModify::GetFont() const { return S().drawStyle; }

TeTsMod* TeModify::GetPtrFont() const { return &S().drawStyle; }

namespace {

// The buffer is static and shared by GetRectBase and GetRectStr of every modifier. A caller that
// needs two rectangles must copy the first before asking for the second.
const float* AsFloats(const TeRect& r) {
    static float out[4];
    out[0] = r.left;
    out[1] = r.top;
    out[2] = r.right;
    out[3] = r.bottom;
    return out;
}

} // namespace

const float* TeModify::GetRectBase(uint32_t index, uint8_t endKind, uint8_t beginKind, uint8_t endKind2) {
    EngineState& s = S();
    if (!s.measuring || !line) return AsFloats(TeRect{});
    // Raising the flag makes the nested walk measure even when the outer one is painting: 0
    // becomes 1 and returns to 0. Counting up and down, rather than setting it, keeps an outer
    // measuring walk measuring.
    ++s.drawFlag;
    s.result = line->GetRectBase(index, endKind, beginKind, endKind2);
    --s.drawFlag;
    return AsFloats(s.result);
}

// The same protocol as GetRectBase, but the arguments are text positions, not modifier indexes.
const float* TeModify::GetRectStr(uint32_t first, uint32_t last) {
    EngineState& s = S();
    if (!s.measuring || !line) return AsFloats(TeRect{});
    ++s.drawFlag;
    s.result = line->GetRectStr(first, last);
    --s.drawFlag;
    return AsFloats(s.result);
}
