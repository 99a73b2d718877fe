/*
 * Picks a sample count by class code, recursing into basis curves and contour segments, each
 * result floored at 4.
 */
#include "geometry/contours/sample_count.h"

#include <algorithm>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/poly_curve.h"

namespace {

// The cast is unchecked, so pass only curves whose class derives from MbPolyCurve.
int PointCount(const MbCurve2D& c) { return static_cast<const MbPolyCurve&>(c).GetPointsCount(); }

const MbCurve2D& Basis(const MbCurve2D& c) { return c.GetBasisCurve(); }

} // namespace

int GetCount(const MbCurve2D& c) {
    int value = 8;
    switch (c.IsA()) {
    case ct_Line:
    case ct_LineSeg:
    case ct_LineSegment: value = 4; break;
    case ct_Circle:
    case ct_Ellipse: value = 48; break;
    case ct_Polyline:
    case ct_Bezier: value = PointCount(c); break;
    case ct_Hermit:
    case ct_Nurbs:
    case ct_CubicSpline: value = 2 * PointCount(c); break;
    case ct_OffsetCurve:
    // A curve that is its own basis would recurse forever, so it gets 8.
    case ct_ReparamCurve: value = &Basis(c) != &c ? GetCount(Basis(c)) : 8; break;
    case ct_OffsetExtendedCurve: value = &Basis(c) != &c ? GetCount(Basis(c)) + 2 : 8; break;
    case ct_Arc:
        // A range of pi gives 24; the epsilon keeps rounding from truncating that to 23.
        value = int((c.GetTMax() - c.GetTMin() + Math::paramEpsilon) * 24.0 * (1.0 / std::numbers::pi));
        break;
    case ct_EllipseArc:
    case ct_LenTrimmedCurve: {
        const MbCurve2D& b = Basis(c);
        if (&b == &c) break;
        const double g = GetCount(b);
        // A quarter of an ellipse's range gives 48 / 4 = 12.
        value = int((c.GetTMax() - c.GetTMin() + Math::paramEpsilon) * g /
                    (b.GetTMax() - b.GetTMin() + Math::paramEpsilon));
        break;
    }
    case ct_Contour: {
        const auto& contour = static_cast<const MbContour&>(c);
        value = 0;
        for (size_t i = 0; i < contour.GetSegmentsCount(); ++i)
            if (const MbCurve2D* seg = contour.GetSegment(i)) value += GetCount(*seg);
        break;
    }
    default: break;
    }
    // An arc of range 0.1 truncates to 0 and a contour without segments sums to 0; both become 4.
    return std::max(value, 4);
}
