#pragma once
// The drawing object for a kernel curve that a computation produced (an
// offset, a hatch boundary, a projected view).
#include "documents/style_id.h"

class MbCurve2D;
class TaCurve;

// The parametric object of the curve's kind in the style, on the layer, with
// no owner; null for kinds without one (conics, cosinusoids, cubic splines,
// point curves, extended offsets, reparametrised curves) and for a
// degenerate curve. Bezier, Hermite and NURBS curves and contours are taken
// by the object; offset and length-trimmed curves become a NURBS copy ending
// exactly on their ends; the other kinds are copied. The caller hands the
// curve over in every case: afterwards it is the object's or released.
// Construction lines keep their own style.
TaCurve* CreateCurveAndDeleteMathCurve(MbCurve2D* curve, const WsStyleId& style, unsigned char layer);
