#pragma once
// The outline of a device rectangle drawn through a drawing context.
#include "gui/gdc.h"

// Draws the outline of rect (device units; its right and bottom edges are
// taken one unit inside) with a pen of that colour, style and width.
inline void DrawRect(GDC& dc, const plat::TRect& rect, plat::COLORREF colour, int penStyle, int penWidth) {
    plat::HPEN pen = plat::CreatePen(penStyle, penWidth, colour);
    plat::HPEN old = dc.SelectPen(pen);
    plat::TRect r = rect;
    r.right -= 1;
    r.bottom -= 1;
    dc.DPtoLP(r);
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    dc.SelectPen(old);
    plat::DeleteObject(pen);
}
