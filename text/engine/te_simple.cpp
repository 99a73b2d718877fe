// What the simple modifiers do when a line walk passes them: font, colour,
// italic, bold and underline change the font state; the tabulation and the
// paragraph start move the cursor; the pop member restores a saved cursor.
#include <algorithm>
#include <cmath>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

namespace {

// A modifier not yet in a line falls back on the bank's default style, which is dereferenced
// unchecked and so must exist.
const TeTextStyle& StyleOf(const TeModify& m) {
    if (m.line) return m.line->LineStyle();
    return *static_cast<TeTextStyle*>(DataBank::GetTeBank()->GetDefStyle());
}

const TeTextStyleExt& ExtOf(const TeModify& m) {
    if (m.line) return m.line->LineStyleExt();
    return StyleOf(m).GetTextStyleExt(0);
}

// The bit is derived from the line's style, not from the current state, so passing the same
// modifier twice does not toggle it back. In a bold style, subKind 1 turns bold off and subKind 0
// restores it.
int FlipBit(const TeModify& m, TeTsMod& state, uint8_t bit) {
    const bool on = StyleOf(m).Has(bit) != (m.subKind != 0);
    state.Set(bit, on);
    return 0;
}

} // namespace

int TeMDFont::opFont(TeTsMod& state, bool) {
    // A non-zero subKind overrides only the values that are set: a height near 0, a width factor
    // up to 0.01 or an empty name keeps what the state has. A zero subKind returns all three to
    // the line's style.
    if (subKind) {
        if (std::fabs(height) > 0.01f) state.ext.height = height;
        if (widthFactor > 0.01f) state.ext.widthFactor = widthFactor;
        if (!fontName.empty()) state.fontName = fontName;
    } else {
        const TeTextStyleExt& ext = ExtOf(*this);
        state.ext.height = ext.height;
        state.ext.widthFactor = ext.widthFactor;
        state.fontName = StyleOf(*this).fontName;
    }
    return 0;
}

int TeMDColor::opFont(TeTsMod& state, bool) {
    // kTeStyleColour stands for the style's own colour, so it is resolved here and not stored in
    // the state.
    state.colour = subKind && colour != kTeStyleColour ? colour : StyleOf(*this).colour;
    return 0;
}

int TeMDItalic::opFont(TeTsMod& state, bool) { return FlipBit(*this, state, kTeItalic); }
int TeMDBold::opFont(TeTsMod& state, bool) { return FlipBit(*this, state, kTeBold); }
int TeMDUnderline::opFont(TeTsMod& state, bool) { return FlipBit(*this, state, kTeUnderline); }

// Pops whether or not the walk applies, matching the structure begins, which push their cursors in
// both cases. An empty stack leaves the cursor alone.
int TeModifyPop::opCoord(TeCoordMM& cursor, bool) {
    SArray<TeCoordMM>& stack = TeEngine::Cursors();
    if (stack.Count()) {
        cursor = stack[stack.Count() - 1];
        stack.RemoveAt(stack.Count() - 1);
    }
    return 0;
}

namespace {

// The most dashes a leader draws: a stop far from the cursor must not make
// the walk endless.
constexpr int kMaxDashes = 100000;
constexpr double kDashStep = 3.3333333;

// Odd fillers run along y and even ones half a height above it. 1 and 2 are solid, 3 and 4 have
// dashes of 0.5, and 5 and 6 dashes of 2; other values draw nothing.
void DrawLeader(TeModify& tab, uint8_t filler, double x0, double x, float y, float h, bool italic) {
    if (filler == 0 || filler > 6) return;
    double fy = y;
    if (filler % 2 == 0) {
        fy += h / 2;
        if (italic) x0 += 0.2 * h;
    }
    if (filler <= 2) {
        tab.CreateLine(float(x0), float(fy), float(x), float(fy), false);
        return;
    }
    const double length = filler <= 4 ? 0.5 : 2.0;
    // Dashes start on multiples of the step, not at the cursor, so leaders of different lines fall
    // into the same columns. From x0 = 5 the first starts at about 6.67.
    double d = x0 - std::fmod(x0, kDashStep) + kDashStep;
    for (int n = 0; d + length < x && n < kMaxDashes; ++n, d += kDashStep)
        tab.CreateLine(float(d), float(fy), float(d + length), float(fy), false);
}

} // namespace

int TeMDTab::opCoord(TeCoordMM& cursor, bool apply) {
    if (!apply || !line) return 0;
    const TeTsMod& ds = *TeEngine::GetPtrDrawStyle();
    const float x0 = TeFinite(cursor.x);
    const float h = TeFinite(ds.ext.height, 1e5f);
    // The default advance of twice the text height, used when no stop applies.
    const float step = 2.0f * h * line->widthScale;
    float x = x0 + step;
    const uint8_t align = line->GetDefAlign();
    // Alignments 1 and 2 ignore the stops and take the default step.
    if (align != 1 && align != 2) {
        float t = 0.0f;
        uint8_t tabKind = 0, filler = 0;
        GetRightPosTabulator(x0, t, tabKind, filler);
        bool fromStop = false;
        const float e = x0 + step;
        if (tabKind == 0) {
            // A stop less than 0.01 ahead counts as passed. Since the cursor lands at t + 0.01, a
            // second tabulation does not catch on the same stop again.
            if (!(x0 + 0.01f > t)) {
                x = t + 0.01f;
                fromStop = true;
            }
        } else {
            float w;
            if (tabKind == 1 || tabKind == 2) {
                const float* r;
                // Kinds 1 and 2 measure the text up to the next tabulation, or to the end of the
                // line if there is none.
                if (GetLastPos(teTab, 0, 0) != 0xFFFFFFFFu)
                    r = GetRectBase(GetTecPos(), teTab, 0, 0);
                else
                    r = GetRectStr(position, uint32_t(line->text.size()));
                w = r[2] - r[0];
            } else {
                // The remaining kinds measure up to the first '.', so that the point stands at the
                // stop, unless another tabulation comes earlier.
                uint32_t end = uint32_t(line->text.size());
                const std::size_t dot =
                    line->text.find('.', std::min<std::size_t>(position, line->text.size()));
                if (dot != std::string::npos) end = uint32_t(dot);
                const uint32_t next = GetLastPos(teTab, 0, 0);
                if (next != 0xFFFFFFFFu && line->modifiers[next]->position < end)
                    end = line->modifiers[next]->position;
                const float* r = GetRectStr(position, end);
                w = r[2] - r[0];
            }
            const float room = t - e;
            // The text must fit between the default step and the stop. With x0 = 0, step 5 and t =
            // 20 the room is 15: a width of 6 starts at 14.01, or at 17.01 when centred by kind 1.
            // A width of 16 falls back to 5.
            if (tabKind == 1 ? !(w / 2 >= room) : !(w >= room)) {
                x = tabKind == 1 ? t - w / 2 + 0.01f : t - w + 0.01f;
                fromStop = true;
            }
        }
        if (fromStop) DrawLeader(*this, filler, x0, x, cursor.y, h, ds.Has(kTeItalic));
        if (fromStop)
            cursor.x = x;
        else
            x = e;
    }
    cursor.x = x;

    TeBaseText* owner = line->ownerText;
    // The visible tabulation sign is painted only on a real drawing walk with a device context,
    // not while measuring.
    if (owner && owner->EnableSymFormat() && *TeEngine::GetDrawFlag() == 0 && owner->curGdc) {
        long X, Y;
        owner->MMToWindowCoord((x0 + x) / 2, cursor.y + h / 2, X, Y, nullptr);
        const int f = TeClampToInt(4.0 * owner->outScale, 1e4);
        const uint32_t colour = SetTrueTextColor(ds.colour, nullptr);
        plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, colour);
        GDC& dc = *owner->curGdc;
        plat::HPEN old = dc.SelectPen(pen);
        const int cx = TeClampToInt(double(X), 1e9), cy = TeClampToInt(double(Y), 1e9);
        // A shaft from cx - f to cx + f, then a triangular head with its tip at cx + 2f.
        dc.MoveTo(cx - f, cy);
        dc.LineTo(cx + f, cy);
        dc.LineTo(cx + f, cy + f);
        dc.LineTo(cx + 2 * f, cy);
        dc.LineTo(cx + f, cy - f);
        dc.LineTo(cx + f, cy);
        // The old pen must be selected again before the new one is deleted, as GDI does not delete
        // a pen that is in use.
        dc.SelectPen(old);
        plat::DeleteObject(pen);
    }
    TeRect& m = TeEngine::MeasureRect();
    // Both ends are added because the gap holds no text that would otherwise widen the measured
    // rectangle.
    m.AddX(x0);
    m.AddX(x);
    return 0;
}

int TeMDKS::opCoord(TeCoordMM& cursor, bool apply) {
    if (!apply || !line) return 0;
    const uint8_t align = line->GetDefAlign();
    if (align == 0 || align == 3) cursor.x = line->GetDefLeftEdge() + GetPosKS();
    // Owners other than TeText have no numbering; for them only the cursor move above takes place.
    TeText* text = dynamic_cast<TeText*>(line->ownerText);
    if (!text) return 0;
    const std::string number = GetNumStr();
    if (number.empty()) return 0;
    const float x1 = cursor.x;
    TeTsMod& ds = *TeEngine::GetPtrDrawStyle();
    const TeTsMod saved = ds;
    // The number is drawn in the numbering's own style, and the draw style is put back so that the
    // paragraph text is unaffected.
    ds = text->numbering.GetDefTs();
    line->PutText(cursor, number);
    ds = saved;
    // The distance counts from the end of the number or from its start. With the start at 10, the
    // end at 16 and a distance of 2, the text begins at 18 if the flag is set and at 12 if not.
    cursor.x = text->numbering.GetZazor() + (text->numbering.GetFlZazor() ? cursor.x : x1);
    return 0;
}
