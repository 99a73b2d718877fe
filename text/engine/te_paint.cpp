// Painting texts: the mm-to-window transform, the painting entry points and
// the device primitives in text coordinates.
#include <algorithm>
#include <cmath>

#include "gui/gdc.h"
#include "gui/syvars.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

// Never null: SetMMToWindowCoord puts the default back when it is given null, so MMToWindowCoord
// calls through it without a test.
TeTransform g_transform = &DefaultMMToWindowCoord;

} // namespace

// The previous transform is returned so that a caller can put it back.
TeTransform SetMMToWindowCoord(TeTransform transform) {
    TeTransform previous = g_transform;
    g_transform = transform ? transform : &DefaultMMToWindowCoord;
    return previous;
}

// Shifts by the text's origin, scales, converts to device units and rounds; Y is negated because
// text y grows upwards and window y downwards. A coordinate that is NaN or at least 1e10 in size
// becomes 0 by itself, without touching the other. With no text both are 0 and info is left as it
// is.
void DefaultMMToWindowCoord(float x, float y, long& X, long& Y, TeBaseText* t, TeTrasformStruct* info) {
    if (!t) {
        X = Y = 0;
        return;
    }
    TeBaseText& text = *t;
    const double scale = std::isfinite(text.outScale) ? text.outScale : 0.0;
    X = std::fabs(x) >= 1e10f || std::isnan(x)
            ? 0
            : TeRoundHalfAway((double(x) + text.GetBegDX()) * scale * SyVars::InverseXDiskrete);
    Y = std::fabs(y) >= 1e10f || std::isnan(y)
            ? 0
            : -TeRoundHalfAway((double(y) + text.GetBegDY()) * scale * SyVars::InverseYDiskrete);
    if (info) info->result = 0;
}

int TeBaseText::MMToWindowCoord(float x, float y, long& X, long& Y, TeTrasformStruct* info) {
    g_transform(x, y, X, Y, this, info);
    return 0;
}

namespace {

int Device(long v) { return TeClampToInt(double(v), 1e9); }

} // namespace

void TeBaseText::DrawGeoLine(float x1, float y1, float x2, float y2, bool) {
    if (!curGdc) return;
    long X1, Y1, X2, Y2;
    MMToWindowCoord(x1, y1, X1, Y1, nullptr);
    MMToWindowCoord(x2, y2, X2, Y2, nullptr);
    curGdc->MoveTo(X1, Y1);
    curGdc->LineTo(X2, Y2);
}

namespace {

// The box of a circle of radius r mm around device (X, Y), normalised.
plat::RECT CircleBox(long X, long Y, float r, float scale) {
    // The two device factors can differ, so a circle in mm may need two radii. A negative product
    // would swap the edges, which min and max put right.
    const long rx = TeRoundHalfAway(double(r) * scale * SyVars::InverseXDiskrete);
    const long ry = TeRoundHalfAway(double(r) * scale * SyVars::InverseYDiskrete);
    return {Device(std::min(X - rx, X + rx)), Device(std::min(Y - ry, Y + ry)),
            Device(std::max(X - rx, X + rx)), Device(std::max(Y - ry, Y + ry))};
}

} // namespace

void TeBaseText::DrawGeoCircle(float cx, float cy, float r) {
    if (!curGdc || !(r > 0)) return;
    long X, Y;
    MMToWindowCoord(cx, cy, X, Y, nullptr);
    const plat::RECT b = CircleBox(X, Y, r, outScale);
    // The circle is drawn as two half arcs, right to left and back, between the same two points on
    // its horizontal diameter.
    const int rx = (b.right - b.left) / 2;
    curGdc->Arc(b.left, b.top, b.right, b.bottom, Device(X + rx), Device(Y), Device(X - rx), Device(Y));
    curGdc->Arc(b.left, b.top, b.right, b.bottom, Device(X - rx), Device(Y), Device(X + rx), Device(Y));
}

void TeBaseText::DrawGeoArc(float cx, float cy, float x1, float y1, float x2, float y2) {
    if (!curGdc) return;
    long X, Y, X1, Y1, X2, Y2;
    MMToWindowCoord(cx, cy, X, Y, nullptr);
    MMToWindowCoord(x1, y1, X1, Y1, nullptr);
    MMToWindowCoord(x2, y2, X2, Y2, nullptr);
    // Only the first end sets the radius; the second goes to Arc as an end point and does not
    // change the box.
    const plat::RECT b = CircleBox(X, Y, std::hypot(x1 - cx, y1 - cy), outScale);
    curGdc->Arc(b.left, b.top, b.right, b.bottom, Device(X1), Device(Y1), Device(X2), Device(Y2));
}

namespace {

// Takes a new scale or angle only when it differs by more than 0.01; a value
// that is not finite is not taken.
void TakeScaleAndAngle(TeBaseText& t, float scale, float angle) {
    if (!std::isfinite(scale)) scale = t.outScale;
    if (!std::isfinite(angle))
        angle = t.outAngle;
    else
        angle = float(std::fmod(double(angle), 2 * M_PI));
    // The test compares with the stored value, so small steps add up: from 1.000, a scale of 1.006
    // is ignored and 1.012 is taken. The fonts are flushed before the new values go in, since
    // GetFont builds its request from outAngle and outScale.
    if (std::fabs(t.outScale - scale) > 0.01f || std::fabs(t.outAngle - angle) > 0.01f) {
        t.FlushFonts();
        t.outScale = scale;
        t.outAngle = angle;
    }
}

} // namespace

void TeBaseText::Draw(GDC* dc, float scale, float angle, unsigned long* colours) {
    curGdc = dc;
    curColours = colours;
    TakeScaleAndAngle(*this, scale, angle);
    for (uint32_t i = 0; i < lines.Count(); ++i)
        if (lines[i]) lines[i]->PutStr(nullptr);
}

void TeBaseText::DrawLine(GDC* dc, float scale, float angle, int index, unsigned long* colours) {
    // An index out of range returns before the device, colours and scale are changed.
    if (index < 0 || uint32_t(index) >= lines.Count()) return;
    curGdc = dc;
    curColours = colours;
    TakeScaleAndAngle(*this, scale, angle);
    if (lines[uint32_t(index)]) lines[uint32_t(index)]->PutStr(nullptr);
}

plat::HFONT TeBaseText::GetFont(TeTsMod* style, float& extra, bool& trueType) {
    return WindowsFontsSaver::Get().GetFont(*style, extra, trueType, outAngle, outScale);
}

void TeBaseText::SelectFont(plat::HFONT font, bool select) {
    WindowsFontsSaver::Get().SelectFont(font, select);
}

// Blank characters count as text; null lines and no lines at all count as empty.
bool TeBaseText::IsEmpty() const {
    for (const TeTextLine* line : lines)
        if (line && !line->text.empty()) return false;
    return true;
}

bool TeBaseText::IsTTFontPresent() {
    WindowsFontsSaver& cache = WindowsFontsSaver::Get();
    for (TeTextLine* line : lines) {
        if (!line) continue;
        // Cleared for each line, so that a font seen in earlier work is not taken for one of this
        // text.
        cache.trueTypeSeen = false;
        line->CreateGabaritLine();
        if (cache.trueTypeSeen) return true;
    }
    return false;
}

bool TeBaseText::IsFillingPresent() const {
    for (const TeTextLine* line : lines)
        if (line && line->lineData && line->lineData->IsFillingPresent()) return true;
    return false;
}
