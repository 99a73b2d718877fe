// The sample maker's curves are the drawing library's geometric segments,
// arcs and circles in the main line style of the style bank.
#include "viewmodules/view2d/sample_curves.h"

#include <numbers>

#include "documents/style_id.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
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
