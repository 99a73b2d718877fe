/*
 * Paints samples of line styles, hatch or fill styles and symbols into a rectangle of a device
 * context. PaintObject lends the context to the painter, sets the clip and the origin, and goes by
 * objectType to one of three sample functions, which read customType to learn what the untyped
 * object pointer is. The samples are laid out in millimetres, and PPtoLP turns them into logical
 * units measured up from originY. The context is held only during a PaintObject call, so a painter
 * can serve many calls in turn.
 */
#include "drawing/symbols/style_sample.h"

#include <cmath>
#include <memory>

#include "drawing/model/curve_styles.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/symbols/ann_symbol.h"
#include "drawing/symbols/hatch.h"
#include "drawing/symbols/hatch_builders.h"
#include "geometry/curves/line_seg.h"
#include "gui/gdc.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "platform/owl/window.h"
#include "platform/ui/sysparams.h"
#include "system/screen_options.h"

using namespace plat;

namespace {

// Saturates instead of overflowing, because lround has no defined result outside the range of
// long. NaN and infinities give 0, and the lower limit is written as a difference because
// 2147483648 does not fit a 32-bit long.
long Round(double v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return 2147483647L;
    if (v <= -2147483648.0) return -2147483647L - 1;
    return std::lround(v);
}

// y is a height above the rectangle's bottom, not a position from its top: a rectangle 40 units
// high gives 20 units, which PPtoLP places at originY - 20.
void LineSample(GrObjectPainterOnParentDC& p, const TRect& r, void* object) {
    const float x1 = float(r.left * SyVars::XDiskrete) + p.margin;
    const float x2 = float(r.right * SyVars::XDiskrete) - p.margin;
    const float y = float(((r.bottom - r.top) >> 1) * SyVars::YDiskrete);
    const MbLineSeg seg(MbCartPoint(x1, y), MbCartPoint(x2, y));
    switch (p.customType) {
    case opeCustom0:
    case opeCustom3: {
        auto* style = static_cast<GrCurveStyle*>(object);
        if (!style) return;
        if (GrPen* pen = style->GetPen()) WantPen(*pen);
        if (GrDashCurveData* dash = style->GetDash())
            p.PutNoncontLineSeg(*dash, seg);
        else
            p.PutContLineSeg(seg);
        return;
    }
    case opeCustom1:
        if (!object) return;
        WantPen(*static_cast<GrPen*>(object));
        p.PutContLineSeg(seg);
        return;
    case opeCustom2: {
        if (!object) return;
        // Works on a copy, so the XORed colour never gets into the caller's pen.
        GrPen pen = *static_cast<GrPen*>(object);
        // The XOR mode combines the pen with what is on the screen, so this first XOR cancels the
        // background. On white 0xFFFFFF a pen 0x0000FF becomes 0xFFFF00, and drawing it over white
        // gives 0x0000FF again.
        pen.color ^= GetWorkWindowColor();
        p.dc->SaveDC();
        p.dc->SetROP2(R2_XORPEN);
        WantPen(pen);
        p.PutContLineSeg(seg);
        p.dc->RestoreDC(-1);
        return;
    }
    }
}

void FilledRectangle(GrObjectPainterOnParentDC& p, const TRect& r, unsigned long color) {
    if (!p.dc) return;
    // kWorkWindowColor is a marker rather than a colour, and is resolved at painting time.
    if (color == kWorkWindowColor) color = GetWorkWindowColor();
    HPEN pen = CreatePen(PS_SOLID, GetSystemMetrics(SM_CXBORDER), GetSysColor(COLOR_WINDOWFRAME));
    HBRUSH brush = CreateSolidBrush(COLORREF(color & 0xFFFFFF));
    HPEN oldPen = p.dc->SelectPen(pen);
    HBRUSH oldBrush = p.dc->SelectBrush(brush);
    p.dc->Rectangle(r);
    // The old pen and brush must be back in the context first, as GDI objects may not be deleted
    // while selected.
    p.dc->SelectPen(oldPen);
    p.dc->SelectBrush(oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void HatchSample(GrObjectPainterOnParentDC& p, const TRect& r, void* object) {
    if (p.customType != opeCustom0 && p.customType != opeCustom3) return;
    auto* filler = static_cast<MdAreaFiller*>(object);
    if (!filler) return;
    // A colour fill has no lines to build, so it is handled before the builder cast.
    if (auto* fill = dynamic_cast<MdColorFillStyle*>(filler)) {
        FilledRectangle(p, r, fill->GetColor());
        return;
    }
    auto* builder = dynamic_cast<TaHatchBuilder*>(filler);
    if (!builder) return;
    auto* hatching = new MdHatching(*builder, p.customType == opeCustom3);
    MdHatch hatch(*hatching);
    const double m = p.margin, w = double(r.right - r.left) * SyVars::XDiskrete,
                 h = double(std::abs(r.bottom - r.top)) * SyVars::YDiskrete;
    const MbCartPoint corner[4] = {{m, m}, {m, h - m}, {w - m, h - m}, {w - m, m}};
    // The modulo closes the contour: the last side runs from corner 3 back to corner 0.
    for (int i = 0; i < 4; ++i)
        hatch.AddBoundary(
            *new MdAnnLineSeg(WsStyleId(0, WsStyleId::wsOptionStyle), corner[i], corner[(i + 1) % 4]), true);
    hatch.Rebuild(true);
    // Scaling has to follow Rebuild, which makes the lines, and is undone after the loop.
    hatching->ScaleItems(true);
    GrCurveStylesBank* bank = GrCurveStylesBank::Get();
    for (TaCurve* line : hatching->Lines()) {
        GrPen pen;
        // The bank's pen is copied, so a strict hatch colour replaces the colour for this sample
        // only. A style without a pen is drawn with a default GrPen.
        if (GrPen* own = bank->GetPen(line->style)) pen = *own;
        if (hatching->IsStrictColor()) pen.color = uint32_t(hatching->GetColor());
        WantPen(pen);
        const MbCurve2D* curve = line->GetConstMathCurve();
        if (!curve) continue;
        if (line->GetObjType() == mdt_LineSeg)
            p.PutLineSeg(line->style, *static_cast<const MbLineSeg*>(curve));
        else
            p.PutCurve(line->style, *curve, nullptr);
    }
    hatching->ScaleItems(false);
}

void SymbolSample(GrObjectPainterOnParentDC& p, const TRect& r, void* object) {
    MdAnnSymbol* symbol = nullptr;
    if (p.customType == opeCustom0)
        symbol = static_cast<MdAnnSymbol*>(object);
    else if (object)
        // The bank's rule: ids it does not know give its default symbol.
        symbol = GrSysSymbolsBank::Get()->GetSymbol(*static_cast<const WsStyleId*>(object));
    if (!symbol) return;
    // Half sizes serve as the centre because x counts from 0 and y from the bottom: 40 by 30 units
    // gives (20, 15).
    const long hw = (r.right - r.left) / 2, hh = (r.bottom - r.top) / 2;
    const MbVector c(double(hw) * SyVars::XDiskrete, double(hh) * SyVars::YDiskrete);
    if (GrPen* pen = symbol->GetPen()) WantPen(*pen);
    if (!symbol->Curves() || !symbol->CurveCount()) return;
    for (TaCurve* curve : *symbol->Curves()) {
        if (!curve) continue;
        // The curves belong to the symbol, which outlives this call, so each is moved to the
        // centre and back again. Without the second move the symbol would drift further at each
        // repaint.
        curve->MoveVect(c);
        if (const MbCurve2D* math = curve->GetConstMathCurve()) p.PutCurve(curve->style, *math, nullptr);
        curve->MoveVect(MbVector(-c.x, -c.y));
    }
}

} // namespace

void GrObjectPainterOnParentDC::PPtoLP(double x, double y, double& lx, double& ly) const {
    lx = double(Round(x * SyVars::InverseXDiskrete));
    // The subtraction turns the axis over: y grows upwards in the sample and downwards in the
    // context.
    ly = double(originY - Round(y * SyVars::InverseYDiskrete));
}

void GrObjectPainterOnParentDC::XYtoLP(double x, double y, Point_<long>& p) const {
    double lx = 0, ly = 0;
    PPtoLP(x, y, lx, ly);
    p = Point_<long>(long(lx), long(ly));
}

void GrObjectPainterOnParentDC::PenTo(bool down) const {
    if (!dc) return;
    double lx = 0, ly = 0;
    PPtoLP(current.x, current.y, lx, ly);
    if (down)
        dc->LineTo(long(lx), long(ly));
    else
        dc->MoveTo(long(lx), long(ly));
}

GrObjectPainterOnParentDC* CreateGrObjectPainterOnParentDC(OpeObjectType objectType, OpeCastomType customType,
                                                           float margin) {
    return new GrObjectPainterOnParentDC(objectType, customType, margin);
}

void PaintObject(GrBaseCurvePainter& base, TRect& rect, GDC& dc, void* object) {
    auto* painter = dynamic_cast<GrObjectPainterOnParentDC*>(&base);
    if (!painter) return;
    painter->dc = &dc;
    // Has to come before the samples run, since WantPen is given a pen but no context.
    SwitchDrawTo(dc.GetHDC());
    // The region is in device units, so it is made before DPtoLP changes rect. Right and bottom
    // edges are exclusive: 0 to 100 gives the region 1 to 99, that is pixels 1 to 98.
    HRGN clip = CreateRectRgn(rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1);
    dc.SelectClipRgn(clip);
    // GDI works with its own copy of the clip region, so the handle can go at once.
    DeleteObject(clip);
    dc.DPtoLP(rect);
    painter->originY = rect.bottom;
    switch (painter->objectType) {
    case opeLineStyle: LineSample(*painter, rect, object); break;
    case opeHatchStyle: HatchSample(*painter, rect, object); break;
    case opeSymbol: SymbolSample(*painter, rect, object); break;
    }
    dc.SelectClipRgn(nullptr);
    DetachCacheItem(dc.GetHDC());
    // The context belongs to the caller and may end after this call; with dc null, PenTo does
    // nothing.
    painter->dc = nullptr;
}

void PaintObject(GrBaseCurvePainter& painter, TWindow& window, GDC& dc, void* object) {
    TRect rect = window.GetClientRect();
    PaintObject(painter, rect, dc, object);
}
