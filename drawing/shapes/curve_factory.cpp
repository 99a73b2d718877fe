#include "drawing/shapes/curve_factory.h"

#include <new>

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

// The object for the curve; taken set when the object holds the curve.
TaCurve* Make(MbCurve2D& curve, const WsStyleId& style, bool& taken) {
    taken = false;
    switch (curve.IsA()) {
    case ct_Line:
        if (auto* c = dynamic_cast<MbLine*>(&curve)) return new TaAuxLine(*c, nullptr);
        break;
    case ct_Circle:
        if (auto* c = dynamic_cast<MbCircle*>(&curve)) return new MdGeoCircle(*c, style, nullptr);
        break;
    case ct_Ellipse:
        if (auto* c = dynamic_cast<MbEllipse*>(&curve)) return new MdGeoEllipse(*c, style, nullptr);
        break;
    case ct_Polyline:
        if (auto* c = dynamic_cast<MbPolyline*>(&curve)) return new MdGeoPolyline(*c, style);
        break;
    case ct_Bezier:
        if (auto* c = dynamic_cast<MbBezier*>(&curve)) {
            TaCurve* obj = new MdGeoPolyCurve(*c, style);
            taken = true;
            return obj;
        }
        break;
    case ct_Hermit:
        if (auto* c = dynamic_cast<MbHermit*>(&curve)) {
            TaCurve* obj = new MdGeoPolyCurve(*c, style);
            taken = true;
            return obj;
        }
        break;
    case ct_Nurbs:
        if (auto* c = dynamic_cast<MbNurbs*>(&curve)) {
            TaCurve* obj = new MdGeoPolyCurve(*c, style);
            taken = true;
            return obj;
        }
        break;
    case ct_OffsetCurve:
    case ct_LenTrimmedCurve: return NurbsCopy(curve, style);
    case ct_LineSeg:
        if (auto* c = dynamic_cast<MbLineSeg*>(&curve)) return new MdGeoLineSeg(*c, style, nullptr);
        break;
    case ct_Arc:
        if (auto* c = dynamic_cast<MbArc*>(&curve)) return new MdGeoArc(*c, style);
        break;
    case ct_EllipseArc:
        if (auto* c = dynamic_cast<MbEllipseArc*>(&curve)) return new MdGeoEllArc(*c, style, nullptr);
        break;
    case ct_LineSegment:
        if (auto* c = dynamic_cast<MbLineSegment*>(&curve))
            return new MdGeoLineSeg(c->point1, c->point2, style, nullptr);
        break;
    case ct_Contour:
        if (auto* c = dynamic_cast<MbContour*>(&curve)) {
            TaCurve* obj = new MdGeoContour(c, style);
            taken = true;
            return obj;
        }
        break;
    default: break;
    }
    return nullptr;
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
