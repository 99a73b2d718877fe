#include "geometry/contours/curve_curve_intersect.h"

#include <cmath>
#include <utility>

#include "geometry/contours/contour.h"
#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/ellipse_intersect.h"
#include "geometry/contours/intersect_analytic.h"
#include "geometry/contours/intersect_polyline.h"
#include "geometry/contours/intersect_spline.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace {

constexpr int kKinds = 11;

using PairRoutine = void (*)(const MbCurve2D*, const MbCurve2D*, SArray<MbCrossPoint>&);

// The cell forms of the routines that fill records instead of appending.

// One record: appended when the routine found a point.
template <typename A, typename B, int (*F)(const A*, const B*, MbCrossPoint&)>
void OneRecord(const MbCurve2D* a, const MbCurve2D* b, SArray<MbCrossPoint>& result) {
    MbCrossPoint r;
    if (F(static_cast<const A*>(a), static_cast<const B*>(b), r) == 1) result.Add(r);
}

// Two slots: the second record first, so that line/circle points come out
// in ascending line parameter; -1 (one circle twice) adds nothing.
template <typename A, typename B, int (*F)(const A*, const B*, MbCrossPoint*)>
void TwoSlots(const MbCurve2D* a, const MbCurve2D* b, SArray<MbCrossPoint>& result) {
    MbCrossPoint r[2];
    const int n = F(static_cast<const A*>(a), static_cast<const B*>(b), r);
    if (n == 2) {
        result.Add(r[1]);
        result.Add(r[0]);
    } else if (n == 1) {
        result.Add(r[0]);
    }
}

void ArcArcCell(const MbCurve2D* a, const MbCurve2D* b, SArray<MbCrossPoint>& result) {
    MbCrossPoint r[4];
    const int n = IntersectArcArc(static_cast<const MbArc*>(a), static_cast<const MbArc*>(b), r);
    for (int j = 0; j < n && j < 4; ++j) result.Add(r[j]);
}

// Routines that append, adapted to the cell signature.
template <typename A, typename B, void (*F)(const A*, const B*, SArray<MbCrossPoint>&)>
void Appends(const MbCurve2D* a, const MbCurve2D* b, SArray<MbCrossPoint>& result) {
    F(static_cast<const A*>(a), static_cast<const B*>(b), result);
}

template <typename A, typename B, int (*F)(const A*, const B*, SArray<MbCrossPoint>&)>
void AppendsCounted(const MbCurve2D* a, const MbCurve2D* b, SArray<MbCrossPoint>& result) {
    F(static_cast<const A*>(a), static_cast<const B*>(b), result);
}

using C = MbCurve2D;

// The table, first code (row) <= second code (column); null cells are empty.
struct PairTable {
    PairRoutine cells[kKinds * kKinds] = {};

    void Set(int a, int b, PairRoutine f) { cells[a * kKinds + b] = f; }

    PairTable() {
        // Line.
        Set(ik_Line, ik_Line, OneRecord<MbLine, MbLine, IntersectLineLine>);
        Set(ik_Line, ik_Polyline, Appends<MbLine, MbPolyline, IntersectLinePolyline>);
        Set(ik_Line, ik_Circle, TwoSlots<MbLine, MbCircle, IntersectLineCircle>);
        Set(ik_Line, ik_Ellipse, TwoSlots<MbLine, MbEllipse, IntersectLineEllipse>);
        Set(ik_Line, ik_Bezier, Appends<MbLine, MbBezier, IntersectLineBezier>);
        Set(ik_Line, ik_Nurbs, Appends<MbLine, MbNurbs, IntersectLineNurbs>);
        Set(ik_Line, ik_Other, Appends<MbLine, C, IntersectLineCurve>);
        Set(ik_Line, ik_LineSeg, OneRecord<MbLine, MbLineSeg, IntersectLineLineSeg>);
        Set(ik_Line, ik_Arc, TwoSlots<MbLine, MbArc, IntersectLineArc>);
        Set(ik_Line, ik_EllipseArc, TwoSlots<MbLine, MbEllipseArc, IntersectLineEllipseArc>);
        // Polyline.
        Set(ik_Polyline, ik_Polyline, Appends<MbPolyline, MbPolyline, IntersectPolyPoly>);
        Set(ik_Polyline, ik_Circle, AppendsCounted<MbPolyline, MbCircle, IntersectPolyLineCircle>);
        Set(ik_Polyline, ik_Ellipse, Appends<MbPolyline, MbEllipse, IntersectPolyLineEllipse>);
        for (int b : {ik_Bezier, ik_Nurbs, ik_Other})
            Set(ik_Polyline, b, Appends<MbPolyline, C, IntersectPolyLineCurve>);
        Set(ik_Polyline, ik_LineSeg, Appends<MbPolyline, MbLineSeg, IntersectPolylineLineSeg>);
        Set(ik_Polyline, ik_Arc, Appends<MbPolyline, MbArc, IntersectPolyLineArc>);
        Set(ik_Polyline, ik_EllipseArc, Appends<MbPolyline, MbEllipseArc, IntersectPolyLineEllipseArc>);
        // Circle.
        Set(ik_Circle, ik_Circle, TwoSlots<MbCircle, MbCircle, IntersectCircleCircle>);
        for (int b : {ik_Ellipse, ik_Bezier, ik_Nurbs, ik_Other, ik_EllipseArc})
            Set(ik_Circle, b, Appends<MbCircle, C, IntersectCircleCurve>);
        Set(ik_Circle, ik_LineSeg, TwoSlots<MbCircle, MbLineSeg, IntersectCircleLineSeg>);
        Set(ik_Circle, ik_Arc, TwoSlots<MbCircle, MbArc, IntersectCircleArc>);
        // Ellipse, Bezier, NURBS and other curves.
        for (int a : {ik_Ellipse, ik_Bezier, ik_Nurbs, ik_Other}) {
            for (int b = a; b <= ik_Other; ++b) Set(a, b, Appends<C, C, IntersectCurveCurve>);
            Set(a, ik_EllipseArc, Appends<C, C, IntersectCurveCurve>);
            Set(a, ik_Arc, Appends<C, MbArc, IntersectCurveArc>);
            if (a != ik_Ellipse) Set(a, ik_LineSeg, Appends<C, MbLineSeg, IntersectCurveLineSeg>);
        }
        Set(ik_Ellipse, ik_LineSeg, TwoSlots<MbEllipse, MbLineSeg, IntersectEllipseLineSeg>);
        Set(ik_Ellipse, ik_Ellipse, Appends<C, C, IntersectEllipseCurves>);
        Set(ik_Ellipse, ik_EllipseArc, Appends<C, C, IntersectEllipseCurves>);
        // Segment, arc and elliptic arc.
        Set(ik_LineSeg, ik_LineSeg, TwoSlots<MbLineSeg, MbLineSeg, IntersectLineSegLineSeg>);
        Set(ik_LineSeg, ik_Arc, TwoSlots<MbLineSeg, MbArc, IntersectLineSegArc>);
        Set(ik_LineSeg, ik_EllipseArc, TwoSlots<MbLineSeg, MbEllipseArc, IntersectLineSegEllipseArc>);
        Set(ik_Arc, ik_Arc, ArcArcCell);
        Set(ik_Arc, ik_EllipseArc, Appends<MbArc, C, IntersectArcCurve>);
        Set(ik_EllipseArc, ik_EllipseArc, Appends<C, C, IntersectEllipseCurves>);
        // Every pair with a contour.
        for (int a = 0; a < kKinds; ++a) Set(a, ik_Contour, Appends<C, MbContour, IntersectCurveContour>);
    }
};

const PairTable& Table() {
    static const PairTable table;
    return table;
}

bool SkipsExtentTest(int a, int b) {
    auto closedForm = [](int k) { return k == ik_Circle || k == ik_LineSeg || k == ik_Arc; };
    return a == ik_Line || (closedForm(a) && closedForm(b));
}

bool ExtentsMeet(const MbCurve2D& c1, const MbCurve2D& c2) {
    MbRect r1, r2;
    c1.AddYourGabaritTo(r1);
    c2.AddYourGabaritTo(r2);
    TaeTwoRectPos pos;
    return r1.Intersect(r2, pos);
}

} // namespace

void IntersectTwoCurves(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result) {
    if (!first || !second || first->IsSame(*second)) return;
    int a = first->SubType1(), b = second->SubType1();
    if (a < 0 || a >= kKinds || b < 0 || b >= kKinds) return;
    const MbCurve2D* c1 = first;
    const MbCurve2D* c2 = second;
    const bool exchanged = b < a;
    if (exchanged) {
        std::swap(c1, c2);
        std::swap(a, b);
    }
    const uint32_t firstNew = result.Count();
    const PairRoutine routine = Table().cells[a * kKinds + b];
    if (!routine) return;
    if (!SkipsExtentTest(a, b) && !ExtentsMeet(*c1, *c2)) return;
    routine(c1, c2, result);
    for (uint32_t k = firstNew; k < result.Count(); ++k) {
        MbCrossPoint& r = result[k];
        r.curve1 = c1;
        r.curve2 = c2;
        if (exchanged) {
            std::swap(r.t1, r.t2);
            std::swap(r.curve1, r.curve2);
        }
    }
}

void IntersectCurveContour(const MbCurve2D* curve, const MbContour* contour, SArray<MbCrossPoint>& result) {
    const bool closed = contour->IsClosed();
    const double tmin = contour->GetTMin(), tmax = contour->GetTMax();
    double offset = 0.0;
    for (size_t i = 0; i < contour->GetSegmentsCount(); ++i) {
        const MbCurve2D* segment = contour->GetSegment(i);
        if (!segment) continue;
        SArray<MbCrossPoint> work;
        IntersectTwoCurves(curve, segment, work);
        const double segMin = segment->GetTMin();
        for (MbCrossPoint& w : work) {
            w.t2 = offset + (w.t2 - segMin);
            w.curve2 = contour;
            // The seam of a closed contour has one parameter, its start: the point
            // merges with the same point found on the first segment.
            if (closed &&
                (std::fabs(w.t2 - tmin) < Math::paramEpsilon || std::fabs(w.t2 - tmax) < Math::paramEpsilon))
                w.t2 = tmin;
            AddOrMergeCrossPoint(result, w, Math::paramEpsilon);
        }
        offset += segment->GetTMax() - segMin;
    }
}
