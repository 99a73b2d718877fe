/*
 * Shows one style or symbol in a framed dialog control. The create functions bind a control to a
 * dialog item, the draw functions replace what it shows and invalidate it, and EvPaint then paints
 * the frame and passes the current object to PaintObject. The control paints from its own
 * pointers, so a change becomes visible only with the next WM_PAINT.
 */
#include "drawing/symbols/style_view.h"

#include "drawing/model/curve_styles.h"
#include "drawing/symbols/ann_symbol.h"
#include "drawing/symbols/hatch_builders.h"
#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/sysparams.h"
#include "system/screen_options.h"

using namespace plat;

TResponseTableEntry<GENERIC> GrStyleViewWindow::__entries[] = {
    {WM_PAINT, 0, &OwlVoid<&GrStyleViewWindow::EvPaint>},
    {0, 0, nullptr},
};

GrStyleViewWindow::GrStyleViewWindow(TWindow* parent, unsigned int id, OpeObjectType objectType)
    : TControl(parent, int(id)), painter(CreateGrObjectPainterOnParentDC(objectType, opeCustom0, 0.0f)) {}

// The window is destroyed first, while the painter and the copies that EvPaint uses still exist.
// The symbol is left alone because its owner deletes it.
GrStyleViewWindow::~GrStyleViewWindow() {
    Destroy(0);
    delete painter;
    delete style;
    delete filler;
}

bool GrStyleViewWindow::Find(TEventInfo& info, TEqualOperator equal) {
    return SearchEntries(__entries, info, equal) || TControl::Find(info, equal);
}

void GrStyleViewWindow::EvPaint() {
    PaintGDC dc(HWindow);
    HPEN pen = CreatePen(PS_SOLID, GetSystemMetrics(SM_CXBORDER), GetSysColor(COLOR_WINDOWFRAME));
    HBRUSH brush = CreateSolidBrush(COLORREF(GetWorkWindowColor() & 0xFFFFFF));
    HPEN oldPen = dc.SelectPen(pen);
    HBRUSH oldBrush = dc.SelectBrush(brush);
    TRect client = GetClientRect();
    dc.DPtoLP(client);
    // The frame survives the sample because PaintObject clips one pixel inside the client
    // rectangle.
    dc.Rectangle(client);
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    // The order decides what shows: a symbol hides a line style, and a line style hides a filler.
    void* object = symbol ? static_cast<void*>(symbol) : static_cast<void*>(style);
    // HatchSample casts the untyped pointer back to MdAreaFiller, so it must be converted to
    // exactly that type before it becomes void.
    if (!object && filler) object = static_cast<MdAreaFiller*>(filler);
    if (object) PaintObject(*painter, *this, dc, object);
}

TControl* CreateGrStyleViewWindow(TWindow* parent, unsigned int id, GrUserCurveStyle& style) {
    auto* control = new GrStyleViewWindow(parent, id, opeLineStyle);
    control->style = new GrUserCurveStyle(style);
    return control;
}

TControl* CreateGrStyleViewWindow(TWindow* parent, unsigned int id, MdAnnSymbol& symbol) {
    auto* control = new GrStyleViewWindow(parent, id, opeSymbol);
    control->symbol = &symbol;
    return control;
}

void GrStyleViewWindowDraw(TControl& control, GrUserCurveStyle* style) {
    auto* view = dynamic_cast<GrStyleViewWindow*>(&control);
    if (!view) return;
    if (style) {
        if (view->style)
            view->style->Assign(*style);
        else
            view->style = new GrUserCurveStyle(*style);
    } else {
        delete view->style;
        view->style = nullptr;
    }
    // Before the window exists there is nothing to repaint; the first WM_PAINT picks up the new
    // style.
    if (view->HWindow) InvalidateRect(view->HWindow, nullptr, true);
}

TControl* CreateGrStyleViewWindow(TWindow* parent, unsigned int id, OpeObjectType objectType) {
    return new GrStyleViewWindow(parent, id, objectType);
}

void GrStyleViewWindowDraw(TControl& control, const MdAreaFiller* style) {
    auto* view = dynamic_cast<GrStyleViewWindow*>(&control);
    if (!view) return;
    delete view->filler;
    // The filler shows only while symbol and style are null, since neither is cleared here.
    view->filler = style ? style->Duplicate() : nullptr;
    if (view->HWindow) InvalidateRect(view->HWindow, nullptr, true);
}
