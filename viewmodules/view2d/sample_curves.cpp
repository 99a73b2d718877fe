// The sample maker's curves are the drawing library's geometric segments,
// arcs, circles, polygons, rectangles and splines in the main line style of
// the style bank.
#include "viewmodules/view2d/sample_curves.h"

#include <numbers>

#include "documents/style_id.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/poly_curve_obj.h"
#include "drawing/shapes/polygon_obj.h"
#include "geometry/splines/nurbs.h"
#include "geometry/curves/arc.h"

namespace {

// The bank's first system style, the main line.
const WsStyleId kMainLine(0, WsStyleId::wsBankStyle);

} // namespace

MdViewObj* NewSampleSegment(const MbCartPoint& a, const MbCartPoint& b) {
    return new MdGeoLineSeg(a, b, kMainLine, nullptr);
}

MdViewObj* NewSampleArc(const MbCartPoint& centre, double radius, double startDegrees, double endDegrees) {
    const double k = std::numbers::pi / 180;
    return new MdGeoArc(MbArc(centre, radius, startDegrees * k, endDegrees * k, 1), kMainLine);
}

MdViewObj* NewSampleCircle(const MbCartPoint& centre, double radius) {
    return new MdGeoCircle(centre, radius, kMainLine, nullptr);
}

MdViewObj* NewSamplePolygon(int sides, const MbCartPoint& centre, double radius, const MbCartPoint& towards) {
    auto* polygon = new MdGeoRegularPolygon(kMainLine);
    polygon->Init(sides, centre, radius, towards, false);
    return polygon;
}

MdViewObj* NewSampleRoundedRectangle(const MbCartPoint& corner, double width, double height, double radius) {
    auto* rectangle = new MdGeoRectangle(kMainLine);
    for (int vertex = 0; vertex < 4; ++vertex) rectangle->SetNewCorner(vertex, radius, radius, true);
    rectangle->Init(corner, height, width, MbDirection(1, 0));
    return rectangle;
}

MdViewObj* NewSampleSpline(std::initializer_list<MbCartPoint> controlPoints) {
    SArray<MbCartPoint> points;
    for (const MbCartPoint& p : controlPoints) points.Add(p);
    return new MdGeoPolyCurve(*new MbNurbs(4, points, false), kMainLine);
}
