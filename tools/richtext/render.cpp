/*
 * Lays a rich text out, measures each line's box in pixels and paints the text, turned and scaled,
 * into a picture or onto a PDF page. Both entry points go through Layout, Shift and Paint in that
 * order: Layout sets the turn in g_place, Shift sets the offset, and TurningTransform reads both
 * while the text draws. As g_place is shared, one rendering must end before the next begins.
 */
#include "tools/richtext/render.h"

#include <algorithm>
#include <cmath>

#include "gui/gdc.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/files.h"
#include "text/documents/te_options.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

constexpr int kMargin = 10; // pixels around the text

// The turn and shift of the picture, used by the transform below.
struct Placement {
    // Layout sets the turn and clears the offsets; Shift fills them in. They live here because the
    // transform's signature has no argument for them.
    double cosA = 1, sinA = 0;
    long offX = 0, offY = 0;
} g_place;

// Halves go away from zero, as the cast drops the fraction: 2.5 gives 3 and -2.5 gives -3.
long RoundAway(double v) { return long(v < 0 ? v - 0.5 : v + 0.5); }

// A positive angle turns the text clockwise on the device, as the fonts'
// escapement does.
void Turned(double x, double y, double scale, double& px, double& py) {
    const double xr = x * g_place.cosA + y * g_place.sinA;
    const double yr = -x * g_place.sinA + y * g_place.cosA;
    // Text y grows upwards and device y downwards, hence the minus below. At 90 degrees the point
    // (10, 0) turns to (0, -10) and lands 10 mm under the origin.
    px = xr * scale * SyVars::InverseXDiskrete;
    py = -yr * scale * SyVars::InverseYDiskrete;
}

void TurningTransform(float x, float y, long& X, long& Y, TeBaseText* text, TeTrasformStruct* info) {
    double px = 0, py = 0;
    if (text) Turned(double(x) + text->GetBegDX(), double(y) + text->GetBegDY(), text->outScale, px, py);
    X = RoundAway(px) + g_place.offX;
    Y = RoundAway(py) + g_place.offY;
    if (info) info->result = 0;
}

// Lays out; returns the pixel box of all lines before the shift.
plat::RECT Layout(TeBaseText& text, const RenderOptions& o, std::vector<RenderedLine>& lines) {
    text.RenumTT();
    text.FormatText();
    const double a = double(o.angleDegrees) * M_PI / 180.0;
    g_place.cosA = std::cos(a);
    g_place.sinA = std::sin(a);
    g_place.offX = g_place.offY = 0;
    lines.clear();
    // An inside-out box: the first line's box replaces all its sides, and with no lines right
    // stays less than left, which RenderText tests.
    plat::RECT all{1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
    for (TeTextLine* line : text.lines) {
        if (!line) continue;
        const float* g = line->Gabarit();
        RenderedLine r;
        std::copy(g, g + 4, r.mm);
        double xs[4], ys[4];
        // All four corners are turned, since which of them lies outermost depends on the angle.
        const double cx[4] = {g[0], g[2], g[2], g[0]}, cy[4] = {g[1], g[1], g[3], g[3]};
        for (int i = 0; i < 4; ++i) Turned(cx[i], cy[i], o.scale, xs[i], ys[i]);
        // Rounded outwards so that the box covers the line: 3.2 to 7.1 becomes 3 to 8.
        r.px = {int(std::floor(*std::min_element(xs, xs + 4))),
                int(std::floor(*std::min_element(ys, ys + 4))), int(std::ceil(*std::max_element(xs, xs + 4))),
                int(std::ceil(*std::max_element(ys, ys + 4)))};
        all.left = std::min(all.left, r.px.left);
        all.top = std::min(all.top, r.px.top);
        all.right = std::max(all.right, r.px.right);
        all.bottom = std::max(all.bottom, r.px.bottom);
        lines.push_back(r);
    }
    return all;
}

// Moves the boxes and the transform's offset together, so the reported boxes match what Paint
// draws.
void Shift(std::vector<RenderedLine>& lines, long dx, long dy) {
    g_place.offX = dx;
    g_place.offY = dy;
    for (RenderedLine& r : lines) {
        r.px.left += int(dx);
        r.px.right += int(dx);
        r.px.top += int(dy);
        r.px.bottom += int(dy);
    }
}

void Paint(TeBaseText& text, GDC& dc, const RenderOptions& o) {
    TeTransform previous = SetMMToWindowCoord(&TurningTransform);
    text.Draw(&dc, o.scale, float(double(o.angleDegrees) * M_PI / 180.0), nullptr);
    SetMMToWindowCoord(previous);
}

} // namespace

plat::HDC RenderText(TeBaseText& text, const RenderOptions& o, std::vector<RenderedLine>& lines) {
    const plat::RECT all = Layout(text, o, lines);
    if (lines.empty() || all.right < all.left) return nullptr;
    // A text 200 pixels wide gives a picture of 220. Beyond 8192 the picture is cut off, while the
    // boxes in lines keep their full size.
    const int width = std::clamp(int(all.right - all.left) + 2 * kMargin, 1, 8192);
    const int height = std::clamp(int(all.bottom - all.top) + 2 * kMargin, 1, 8192);
    Shift(lines, kMargin - all.left, kMargin - all.top);
    // A memory context over a white picture of its own.
    plat::HDC dc = plat::CreateRecordingDC(width, height);
    // The context is returned to the caller, so it must outlive this wrapper.
    GDC gdc(dc, GDC::NoAutoDelete);
    Paint(text, gdc, o);
    return dc;
}

bool RenderTextToPdf(TeBaseText& text, const RenderOptions& o, const std::string& pdf,
                     std::vector<RenderedLine>& lines) {
    plat::PrinterSettings settings;
    settings.outputPath = pdf;
    settings.dpi = 600;
    plat::HDC printer = plat::CreatePrinterDC(settings);
    if (!printer) return false;
    plat::HDC ic = plat::CreatePrinterIC(settings);
    // This must come before Layout, which turns mm into pixels with the SyVars factors.
    SyVars::SetVars(&SetPrinterVars, ic);
    // Printer characters as bitmaps when asked.
    FontEscapementOpt* escapement = FontEscapementOpt::fontEscOpt;
    // The option is shared, so its value is kept here and put back after printing.
    const bool previous = escapement && escapement->textAsBitmap;
    if (escapement) escapement->textAsBitmap.value = o.textAsBitmap;
    const plat::RECT all = Layout(text, o, lines);
    // The text's top left corner 10 mm from the page's.
    const long margin = RoundAway(10.0 * SyVars::InverseXDiskrete);
    Shift(lines, margin - all.left, margin - all.top);
    plat::StartDoc(printer, "richtext");
    plat::StartPage(printer);
    {
        // The inner block ends the wrapper's life before the page and the printer context are
        // closed.
        GDC gdc(printer, GDC::NoAutoDelete);
        Paint(text, gdc, o);
    }
    plat::EndPage(printer);
    const bool good = plat::EndDoc(printer) > 0;
    // Taken before the cleanup, whose calls could overwrite it, and set again at the end for the
    // caller to report.
    const uint32_t error = plat::GetLastError();
    if (escapement) escapement->textAsBitmap.value = previous;
    SyVars::ReleaseVars(nullptr);
    plat::DeleteDC(printer);
    if (ic) plat::DeleteDC(ic);
    plat::SetLastError(error);
    return good;
}
