#include "gui/pens.h"

#include <algorithm>
#include <cmath>

#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/window.h"
#include "system/sys_helpers.h"

int DCPen::maxScreenWidth = 10;

const GrPen* GrPen::optionPen = nullptr;

uint16_t GrPen::MillimetresToMicrometres(float millimetres) {
    float micrometres = millimetres * 1000.0f;
    if (!(micrometres > 0.0f)) return 0;
    if (micrometres >= 65535.0f) return 65535;
    return static_cast<uint16_t>(micrometres);
}

GrPen::GrPen(uint32_t colour) : GrPen(colour, 1, 0) {}

GrPen::GrPen(uint32_t colour, uint8_t width, uint8_t style)
    : DCPen{colour, width, style}, screenColor_(colour), paperWidth_(kDefaultPaperWidth),
      flags_(width & kWidthMask) {}

GrPen::GrPen(uint32_t colour, uint8_t width, float paperWidthMm, uint8_t style)
    : GrPen(colour, width, style) {
    paperWidth_ = MillimetresToMicrometres(paperWidthMm);
}

namespace {

// Logical units per device pixel of the output device: the larger of the two
// axes over 1000 pixels (the y axis of the metric modes grows upwards).
double LogicalPerPixel() {
    plat::HDC ic = SyVars::outIC;
    bool screen = ic == nullptr;
    if (screen) ic = plat::GetDC(nullptr);
    double k = 1.0;
    if (ic) {
        SetDefaultMode(ic);
        plat::POINT points[2] = {{0, 0}, {1000, 1000}};
        if (plat::DPtoLP(ic, points, 2))
            k = std::max((points[1].x - points[0].x) * 0.001, (points[0].y - points[1].y) * 0.001);
        if (screen) plat::ReleaseDC(nullptr, ic);
    }
    return k;
}

} // namespace

void GrPen::SetPaperMode(float scale, bool black, bool useOptionWidth) {
    flags_ |= kPaperMode;
    if (black) color = 0;
    if (scale > 1.0f) scale = 1.0f;
    double k = LogicalPerPixel();
    uint16_t micrometres = useOptionWidth && optionPen ? optionPen->paperWidth_ : paperWidth_;
    double diskrete = std::min(SyVars::XDiskrete, SyVars::YDiskrete);
    float v = static_cast<float>(micrometres * scale * 0.001 / diskrete * k);
    // Not-a-number (a NaN scale, a device of no size) counts as too thin.
    if (!(v >= 1.0f))
        width = 1;
    else if (v > 255.0f)
        width = 255;
    else
        width = static_cast<uint8_t>(std::trunc(v + 0.5f));
}

uint8_t DeviceWidthAt(uint16_t micrometres, double pixelsPerMm, int least) {
    least = std::clamp(least, 1, 255);
    const double v = micrometres * 0.001 * pixelsPerMm;
    // Not-a-number (a NaN scale, a device of no size) counts as too thin.
    if (!(v >= least)) return uint8_t(least);
    if (v >= 255.0) return 255;
    return uint8_t(std::max(least, int(v + 0.5)));
}

void GrPen::SetPaperModeAt(double pixelsPerMm, bool black) {
    flags_ |= kPaperMode;
    if (black) color = 0;
    // On the screen never thinner than the pen's screen width.
    width = DeviceWidthAt(paperWidth_, pixelsPerMm, SyVars::mode == 0 ? ScreenWidth() : 1);
}

void GrPen::SetScreenMode() {
    if (!(flags_ & kPaperMode)) return;
    flags_ &= kWidthMask;
    color = screenColor_;
    width = flags_ & kWidthMask;
}

void GrPen::SetScreenColor(uint32_t colour) {
    screenColor_ = colour;
    if (!(flags_ & kPaperMode)) color = colour;
}

void GrPen::SetScreenWidth(uint8_t w) {
    flags_ = static_cast<uint8_t>((flags_ & kPaperMode) | (w & kWidthMask));
    if (!(flags_ & kPaperMode)) width = w;
}

void GrPen::SetPaperWidth(float millimetres) { paperWidth_ = MillimetresToMicrometres(millimetres); }
