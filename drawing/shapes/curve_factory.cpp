#include "drawing/shapes/curve_factory.h"

#include <new>
#include <utility>

#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/aux_line.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/contour_obj.h"
#include "drawing/shapes/ellipse_arc_obj.h"
#include "drawing/shapes/ellipse_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/poly_curve_obj.h"
#include "drawing/shapes/polyline_obj.h"
#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace {

// The spline object over a NURBS copy of the curve that starts and ends
// where the curve does; null when the copy is degenerate.
TaCurve* NurbsCopy(const MbCurve2D& curve, const WsStyleId& style) {
    MatPtr<MbNurbs> nurbs(new MbNurbs());
    // A conversion that fails leaves no curve to draw either.
    if (!curve.Nurbs(*nurbs, false) || nurbs->GetPointsCount() < 2 || nurbs->IsDegenerate()) return nullptr;
    if (!nurbs->IsClosed()) {
        MbCartPoint p;
        double t = curve.GetTMin();
        curve.PointOn(t, p);
        nurbs->ChangePoint(0, p);
        t = curve.GetTMax();
        curve.PointOn(t, p);
        nurbs->ChangePoint(nurbs->GetPointsCount() - 1, p);
    }
    TaCurve* obj = new MdGeoPolyCurve(*nurbs, style);
    nurbs.release(); // the object holds it now
    return obj;
}

// The object of class Obj made from the curve as a K (Args: the arguments
// after the curve), or null when the curve is not a K.
template <class K, class Obj, class... Args>
TaCurve* From(MbCurve2D& curve, Args&&... args) {
    auto* c = dynamic_cast<K*>(&curve);
    return c ? new Obj(*c, std::forward<Args>(args)...) : nullptr;
}

// The object for the curve; taken set when the object holds the curve.
TaCurve* Make(MbCurve2D& curve, const WsStyleId& style, bool& taken) {
    taken = false;
    switch (curve.IsA()) {
    case ct_Line: return From<MbLine, TaAuxLine>(curve, nullptr);
    case ct_Circle: return From<MbCircle, MdGeoCircle>(curve, style, nullptr);
    case ct_Ellipse: return From<MbEllipse, MdGeoEllipse>(curve, style, nullptr);
    case ct_Polyline: return From<MbPolyline, MdGeoPolyline>(curve, style);
    case ct_LineSeg: return From<MbLineSeg, MdGeoLineSeg>(curve, style, nullptr);
    case ct_Arc: return From<MbArc, MdGeoArc>(curve, style);
    case ct_EllipseArc: return From<MbEllipseArc, MdGeoEllArc>(curve, style, nullptr);
    case ct_LineSegment:
        if (auto* c = dynamic_cast<MbLineSegment*>(&curve))
            return new MdGeoLineSeg(c->point1, c->point2, style, nullptr);
        return nullptr;
    case ct_OffsetCurve:
    case ct_LenTrimmedCurve: return NurbsCopy(curve, style);
    default: break;
    }
    // The kinds whose object holds the curve itself.
    TaCurve* obj = nullptr;
    switch (curve.IsA()) {
    case ct_Bezier: obj = From<MbBezier, MdGeoPolyCurve>(curve, style); break;
    case ct_Hermit: obj = From<MbHermit, MdGeoPolyCurve>(curve, style); break;
    case ct_Nurbs: obj = From<MbNurbs, MdGeoPolyCurve>(curve, style); break;
    case ct_Contour:
        if (auto* c = dynamic_cast<MbContour*>(&curve)) obj = new MdGeoContour(c, style);
        break;
    default: break;
    }
    taken = obj != nullptr;
    return obj;
}

} // namespace

TaCurve* CreateCurveAndDeleteMathCurve(MbCurve2D* curve, const WsStyleId& style, unsigned char layer) {
    if (!curve) return nullptr;
    // Released on every way out unless an object took it.
    MatPtr<MbCurve2D> given(curve);
    TaCurve* obj = nullptr;
    bool taken = false;
    try {
        obj = Make(*curve, style, taken);
    } catch (const std::bad_alloc&) {
        return nullptr; // nothing took the curve: released below
    }
    if (taken) given.release(); // the object holds the reference it took
    if (obj) obj->SetLayer(layer);
    return obj;
}
