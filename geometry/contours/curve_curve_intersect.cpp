#include "geometry/contours/curve_curve_intersect.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/contours/common_stretch.h"
#include "geometry/contours/contour.h"
#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/ellipse_intersect.h"
#include "geometry/contours/intersect_analytic.h"
#include "geometry/contours/intersect_polyline.h"
#include "geometry/contours/intersect_spline.h"
#include "geometry/contours/side_changes.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/thread_scoped.h"
#include "geometry/curves/trimmed_curve.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "storage/membuf.h"
#include "storage/stream.h"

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

// Whether the boxes of two curves meet. A box whose sides are not all
// finite bounds nothing: a curve whose points overflow beside a pole of huge
// coordinates has finite spans too, which such a box need not hold.
bool ExtentsMeet(const MbCurve2D& c1, const MbCurve2D& c2) {
    MbRect r1, r2;
    c1.AddYourGabaritTo(r1);
    c2.AddYourGabaritTo(r2);
    for (const MbRect* r : {&r1, &r2})
        if (!r->IsEmpty() && !(std::isfinite(r->xmin) && std::isfinite(r->ymin) && std::isfinite(r->xmax) &&
                               std::isfinite(r->ymax)))
            return true;
    TaeTwoRectPos pos;
    return r1.Intersect(r2, pos);
}

// --- segments given by their end points -----------------------------------------

// Kinds whose line routine is a closed form: a segment given by its end
// points meets them through its supporting line.
bool LineHasClosedForm(int kind) {
    switch (kind) {
    case ik_Line:
    case ik_Polyline:
    case ik_Circle:
    case ik_Ellipse:
    case ik_Bezier:
    case ik_Nurbs:
    case ik_LineSeg:
    case ik_Arc:
    case ik_EllipseArc: return true;
    default: return false;
    }
}

bool IsEndPointSegment(const MbCurve2D& c) { return c.IsA() == ct_LineSegment; }

// The segment's parameter of a point at distance s along its supporting line
// from point1 (length len), beyond 0..1 where the point lies beyond an end
// (KeepAtOpenEnds, or a contour at its joints, judges it); false when it lies
// beyond an end by more than LengthEps.
bool SegmentParameter(double s, double len, double& t) {
    if (!(s >= -Math::LengthEps && s <= len + Math::LengthEps)) return false;
    t = s / len;
    return true;
}

// Two segments given by their end points (of lengths l1 and l2): the crossing
// of their lines inside both, or, on one line, the ends of the stretch they
// share (touches).
void SegmentSegment(const MbLineSegment& s1, double l1, const MbLineSegment& s2, double l2,
                    SArray<MbCrossPoint>& result) {
    const MbVector u1 = (s1.point2 - s1.point1) / l1, u2 = (s2.point2 - s2.point1) / l2;
    auto add = [&](double t1, double t2, const MbCartPoint& p, unsigned char state) {
        MbCrossPoint r;
        r.p = p;
        r.t1 = t1;
        r.t2 = t2;
        r.curve1 = &s1;
        r.curve2 = &s2;
        r.state = state;
        result.Add(r);
    };
    const SegmentsMeeting m = MeetSegments(s1.point1, u1, l1, s2.point1, u2, l2);
    if (m.kind == SegmentsMeeting::stretch) {
        auto at = [&](double s) {
            const MbCartPoint p = s1.point1 + u1 * s;
            add(std::clamp(s / l1, 0.0, 1.0), std::clamp((p - s2.point1).Dot(u2) / l2, 0.0, 1.0), p, 1);
        };
        at(m.a);
        if (m.b != m.a) at(m.b);
        return;
    }
    if (m.kind != SegmentsMeeting::crossing) return;
    // Distances along each line from its start to the crossing: one
    // beyond an end stands where the end lies on the other segment
    // (KeepAtOpenEnds), and a line passing a contour's corner a little
    // aside crosses the next piece there (the contour judges its joints).
    double t1 = 0.0, t2 = 0.0;
    if (!SegmentParameter(m.a, l1, t1) || !SegmentParameter(m.b, l2, t2)) return;
    add(t1, t2, s1.point1 + u1 * m.a, 0);
}

// A segment given by its end points (of length len) against a whole line: the
// crossing inside the segment, or, where the segment lies on the line within
// LengthEps all along, its two ends (touches).
void SegmentLine(const MbLineSegment& seg, const MbLine& line, double len, SArray<MbCrossPoint>& result) {
    const MbVector u = (seg.point2 - seg.point1) / len, v(line.direction);
    const SegmentsMeeting m = MeetSegments(seg.point1, u, len, line.origin, v, HUGE_VAL);
    auto add = [&](double s, unsigned char state) {
        double t = 0.0;
        if (!SegmentParameter(s, len, t)) return;
        MbCrossPoint r;
        r.p = seg.point1 + u * s;
        r.t1 = t;
        r.t2 = state == 0 ? m.b : (r.p - line.origin).Dot(v);
        r.curve1 = &seg;
        r.curve2 = &line;
        r.state = state;
        result.Add(r);
    };
    if (m.kind == SegmentsMeeting::crossing) add(m.a, 0);
    if (m.kind != SegmentsMeeting::stretch) return;
    add(m.a, 1);
    if (m.b != m.a) add(m.b, 1);
}

// A segment given by its end points against a curve with a closed-form line
// routine: the routine on the segment's line, the points beyond its ends
// dropped, the line's parameters turned into the segment's. False when the
// pair has no such form (it then goes the general way).
bool SegmentCurve(const MbLineSegment& seg, const MbCurve2D& other, SArray<MbCrossPoint>& result);
// Fills the records of a pair; true where they are final (a segment of its
// end points that met the other curve through its line).
bool IntersectPair(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result);

// Keeps the records from `from` on that keep(record, index) takes, in
// their order, and removes the others.
template <class Keep>
void KeepFrom(SArray<MbCrossPoint>& result, uint32_t from, Keep keep) {
    uint32_t kept = from;
    for (uint32_t k = from; k < result.Count(); ++k)
        if (keep(result[k], k)) {
            if (kept != k) result[kept] = result[k];
            ++kept;
        }
    while (result.Count() > kept) result.RemoveAt(result.Count() - 1);
}

// Whether the record's point and parameters are finite.
bool FiniteRecord(const MbCrossPoint& r) {
    return std::isfinite(r.p.x) && std::isfinite(r.p.y) && std::isfinite(r.t1) && std::isfinite(r.t2);
}

// Whether the record is finite and its curves' points lie within `within`
// of each other (or their coordinates' rounding).
bool OnBothWithin(const MbCrossPoint& r, double within) {
    if (!FiniteRecord(r)) return false;
    if (within < std::numeric_limits<double>::infinity() && r.curve1 && r.curve2) {
        const MbCartPoint p1 = PointAt(*r.curve1, r.t1), p2 = PointAt(*r.curve2, r.t2);
        const double size = std::max({std::fabs(p1.x), std::fabs(p1.y), std::fabs(p2.x), std::fabs(p2.y)});
        const double rounding = 1e3 * std::numeric_limits<double>::epsilon() * size;
        if (!(p1.DistanceToPoint(p2) <= std::max(within, rounding))) return false;
    }
    return true;
}

// Removes the records from `from` on whose point or parameters are not
// finite (a curve with data that is not a number meets nothing), and those
// whose curves' points at their parameters lie farther apart than within
// (when finite), or than the rounding of coordinates of the size of the
// points': a point that is not on both curves is no crossing, as where a
// curve passes through infinity (a weight of zero or below) from one side
// of the other curve to the other.
void DropNotOnBoth(SArray<MbCrossPoint>& result, uint32_t from, double within) {
    if (within < std::numeric_limits<double>::infinity())
        KeepFrom(result, from, [within](const MbCrossPoint& r, uint32_t) { return OnBothWithin(r, within); });
    else
        KeepFrom(result, from, [](const MbCrossPoint& r, uint32_t) { return FiniteRecord(r); });
}

// Removes the records from `from` with an angle beyond the end of an arc (of
// a circle or an ellipse) whose point lies farther than LengthEps from that
// end. The closed forms keep an arc's angle within AngleEps of its range: on
// a circle of radius 20 that is a point 2e-5 beyond the arc's end, on
// neither the arc nor its end (a contour's neighbouring piece holds the
// crossing there).
[[gnu::noinline]] void DropBeyondArcEnds(SArray<MbCrossPoint>& result, uint32_t from) {
    auto beyond = [](const MbCurve2D* c, double t, const MbCartPoint& p) {
        if (!c || (c->IsA() != ct_Arc && c->IsA() != ct_EllipseArc)) return false;
        const double tmin = c->GetTMin(), tmax = c->GetTMax();
        if (t >= tmin && t <= tmax) return false;
        return !(PointAt(*c, t < tmin ? tmin : tmax).DistanceToPoint(p) <= Math::LengthEps);
    };
    KeepFrom(result, from, [&](const MbCrossPoint& r, uint32_t) {
        return !beyond(r.curve1, r.t1, r.p) && !beyond(r.curve2, r.t2, r.p);
    });
}

// The records from `from` on with a parameter beyond an open end of its
// curve: a closed form keeps a meeting on the curve's extension within
// LengthEps (or an arc's AngleEps) of its end, and a contour keeps those of
// its first and last pieces. The end itself decides: where it lies within
// the contact tolerance of the pair (first and second) of the other curve,
// the record is given there, the end's point with the other curve's foot of
// it (beside its parameter), in its state; else the curve stops short of the
// other and the record is dropped (a point on the extension lies off the
// curve by as much as it lies beyond its end).
void KeepAtOpenEnds(const MbCurve2D& first, const MbCurve2D& second, SArray<MbCrossPoint>& result,
                    uint32_t from) {
    double tol = -1.0; // measured at first need
    // The end of c that t lies beyond (t itself where it lies in the range;
    // a line's range is nominal).
    auto endOf = [](const MbCurve2D* c, double t) {
        if (!c || c->IsClosed() || c->IsA() == ct_Line) return t;
        const double tmin = c->GetTMin(), tmax = c->GetTMax();
        return t < tmin ? tmin : t > tmax ? tmax : t;
    };
    KeepFrom(result, from, [&](MbCrossPoint& r, uint32_t) {
        const double e1 = endOf(r.curve1, r.t1), e2 = endOf(r.curve2, r.t2);
        const bool beyond1 = e1 != r.t1, beyond2 = e2 != r.t2;
        if (!beyond1 && !beyond2) return true;
        if (!r.curve1 || !r.curve2) return false;
        MbCartPoint p1 = PointAt(*r.curve1, e1), p2 = PointAt(*r.curve2, e2);
        double t1 = e1, t2 = e2;
        if (!beyond2) p2 = LocalFoot(*r.curve2, p1, t2);
        if (!beyond1) p1 = LocalFoot(*r.curve1, p2, t1);
        if (tol < 0.0) tol = ContactTolerance(PairExtent(first, second));
        if (!(p1.DistanceToPoint(p2) <= tol)) return false;
        if (r.curve1->IsClosed()) r.curve1->CorrectCyclicParameter(t1);
        if (r.curve2->IsClosed()) r.curve2->CorrectCyclicParameter(t2);
        r.t1 = t1;
        r.t2 = t2;
        r.p = beyond1 && beyond2 ? Midway(p1, p2) : beyond1 ? p1 : p2;
        return true;
    });
}

// Adds a point at an open end of either curve (of the pair first, second,
// in the records from `from` on; ends that meet are none) that lies within
// the pair's contact tolerance of the other curve where no point lies by it
// (within the cluster distance): a free-form curve is searched within its range alone,
// and the closed forms merge a meeting at a small angle into one touch at
// the tangent point, which may lie beyond the end and be dropped there,
// though the curves meet at the end. The point is the end's, with the
// other curve's foot of it; a touch where their tangents run parallel to
// AngleEps, else a crossing (the curve's extension crosses the other there).
void AddAtOpenEnds(const MbCurve2D& first, const MbCurve2D& second, SArray<MbCrossPoint>& result,
                   uint32_t from) {
    // Two segments cross where their lines do, or share a stretch within
    // LengthEps (MeetSegments): not looked at again.
    auto straight = [](const MbCurve2D& c) { return c.IsA() == ct_LineSegment || c.IsA() == ct_LineSeg; };
    if (straight(first) && straight(second)) return;
    double tol = -1.0, reach = 0.0; // measured at first need
    for (const bool atFirst : {true, false}) {
        const MbCurve2D& c = atFirst ? first : second;
        const MbCurve2D& o = atFirst ? second : first;
        if (c.IsClosed() || c.IsA() == ct_Line) continue;
        // The tolerance is LengthEps at most: an end farther than that off
        // the other's box lies off the other.
        MbRect box;
        if (o.IsA() != ct_Line) o.AddYourGabaritTo(box);
        const double ends[2] = {c.GetTMin(), c.GetTMax()};
        const MbCartPoint points[2] = {PointAt(c, ends[0]), PointAt(c, ends[1])};
        for (int k = 0; k < 2; ++k) {
            const double e = ends[k];
            const MbCartPoint& end = points[k];
            if (o.IsA() != ct_Line && !box.Contains(end)) continue;
            if (tol < 0.0) {
                const double size = PairExtent(first, second);
                tol = ContactTolerance(size);
                reach = kContactClusterShare * size;
            }
            // Ends that meet are a seam, not open ends (a stretch the
            // curves share may run across it).
            if (points[0].DistanceToPoint(points[1]) <= tol) break;
            bool near = false;
            for (uint32_t j = from; j < result.Count() && !near; ++j) {
                near = result[j].p.DistanceToPoint(end) <= reach;
            }
            if (near || !(o.DistanceToPointBelow(end, tol) <= tol)) continue;
            double u = o.PointProjection(end), gap = 0.0;
            MbCartPoint at;
            const double sine = TangentSine(c, o, e, u, gap, at);
            if (!(gap <= tol)) continue;
            if (o.IsClosed()) o.CorrectCyclicParameter(u);
            MbCrossPoint r;
            r.p = end;
            r.t1 = atFirst ? e : u;
            r.t2 = atFirst ? u : e;
            r.curve1 = &first;
            r.curve2 = &second;
            r.state = std::fabs(sine) < Math::AngleEps ? 1 : 0;
            result.Add(r);
        }
    }
}

// --- one point a touch ----------------------------------------------------------

// Whether a curve meets others by a numeric search or roots found span by
// span (a free-form curve, a conic other than the circle).
bool SolvedNumerically(const MbCurve2D& c) {
    switch (c.IsA()) {
    case ct_Line:
    case ct_LineSeg:
    case ct_LineSegment:
    case ct_Circle:
    case ct_Arc:
    case ct_Polyline: return false;
    default: return true;
    }
}

// A segment of its end points meets a curve through its line (SegmentCurve):
// while it does, the line stands for the segment, and the pair's size is the
// segment's, as for the segment's other forms.
class LineForSegment : public ThreadScoped<LineForSegment> {
public:
    LineForSegment(const MbLine& line, const MbLineSegment& seg) : line_(line), seg_(seg) {}
    // The segment the line stands for, or the curve itself.
    static const MbCurve2D& Of(const MbCurve2D& c) {
        for (const LineForSegment* s = Innermost(); s; s = s->Outer())
            if (&s->line_ == &c) return s->seg_;
        return c;
    }

private:
    const MbLine& line_;
    const MbLineSegment& seg_;
};

} // namespace

double PairExtent(const MbCurve2D& a, const MbCurve2D& b) {
    MbRect box;
    for (const MbCurve2D* c : {&LineForSegment::Of(a), &LineForSegment::Of(b)})
        if (c->IsA() != ct_Line) c->AddYourGabaritTo(box);
    if (box.IsEmpty()) return 0.0;
    return std::hypot(box.xmax - box.xmin, box.ymax - box.ymin);
}

namespace {

// --- how far apart two curves run along a stretch ------------------------------

// Whether every piece of the curve is a NURBS piece of the same points (its
// NURBS form is exact): lines, conics, polylines, Bezier and NURBS curves and
// segments and arcs of them. Curves built on others (offsets, say) have no
// such form, and their stretches no bound.
bool HasExactNurbsPieces(const MbCurve2D& c) {
    switch (c.IsA()) {
    case ct_Line:
    case ct_LineSegment:
    case ct_Circle:
    case ct_Ellipse:
    case ct_Polyline:
    case ct_Bezier:
    case ct_Nurbs: return true;
    case ct_LineSeg:
    case ct_Arc: {
        const MbCurve2D* basis = static_cast<const MbTrimmedCurve&>(c).GetBasis();
        return basis && HasExactNurbsPieces(*basis);
    }
    default: return false;
    }
}

// The stretch of a curve between two of its parameters (the shorter way
// round a closed curve) as a NURBS piece of the same points, with the
// piece's parameters of the stretch's two ends: a bound of how far the
// stretch strays from a chord comes from the control points of its pieces.
// A stretch too short in parameter to be cut, or that passes the seam of a
// closed curve by less than can be cut, is taken on the curve itself.
class Stretch {
public:
    // False where the curve has no exact piece; error tells how far the
    // piece's ends lie from the curve's points at a and b (the rounding of
    // cutting it).
    bool Init(const MbCurve2D& c, double a, double b) {
        if (!HasExactNurbsPieces(c)) return false;
        double lo = std::min(a, b), hi = std::max(a, b);
        // Whether the piece runs from a to b, and whether the stretch is
        // bounded on the curve itself.
        bool forward = a <= b, direct = false;
        const double tmin = c.GetTMin(), tmax = c.GetTMax(), period = tmax - tmin;
        if (c.IsClosed() && period > 0.0 && std::isfinite(period)) {
            // The shorter way round: b within half a period of a (a search
            // may leave a parameter a little past the seam, which names the
            // point a period back), the stretch then moved by whole periods
            // to start within the range, and one that runs past the end
            // taken across the seam from a period back.
            const double near = b - period * std::round((b - a) / period);
            lo = std::min(a, near);
            hi = std::max(a, near);
            forward = a <= near;
            const double shift = period * std::floor((lo - tmin) / period);
            lo -= shift;
            hi -= shift;
            if (hi > tmax) {
                lo -= period;
                hi -= period;
            }
            // No piece is cut within a rounding of the seam.
            direct = lo < tmin && hi > tmin && (!Cuttable(lo, tmin) || !Cuttable(tmin, hi));
        }
        if (direct || !Cuttable(lo, hi)) {
            curve_ = &c;
            start = forward ? lo : hi;
            end = forward ? hi : lo;
        } else {
            // An open NURBS is cut exactly at a and b: a cut within
            // paramEpsilon of an end would run on to the end, where a fast
            // curve's point may lie farther from the stretch's end than the
            // tolerance.
            // The piece is cut into the arrays of the last one.
            const bool exact = c.IsA() == ct_Nurbs && !c.IsClosed();
            if (exact ? !static_cast<const MbNurbs&>(c).CutPiece(piece_, lo, hi)
                      : !c.Nurbs(piece_, lo, hi, 1, false))
                return false;
            curve_ = &piece_;
            start = forward ? piece_.GetTMin() : piece_.GetTMax();
            end = forward ? piece_.GetTMax() : piece_.GetTMin();
        }
        error = std::max(At(start).DistanceToPoint(PointAt(c, a)), At(end).DistanceToPoint(PointAt(c, b)));
        return std::isfinite(error);
    }

    MbCartPoint At(double u) const { return PointAt(*curve_, u); }

    // An upper bound of the distance between the stretch over [u, w] and
    // the chord between its points there: the farthest control point of
    // that piece from the chord (a piece lies in the hull of its control
    // points where every weight is positive, and the distance to a segment
    // is convex); infinite where no bound is known. A piece too short to
    // be cut, and a stretch taken on the curve itself, bend by their length
    // squared times their second derivative. pu and pw are the stretch's
    // points at u and w.
    double Sag(double u, double w, const MbCartPoint& pu, const MbCartPoint& pw) const {
        const double lo = std::min(u, w), hi = std::max(u, w);
        if (curve_ != &piece_ || !Cuttable(lo, hi)) {
            double second = 0.0;
            for (double t : {lo, 0.5 * (lo + hi), hi})
                second = std::max(second, SecondDerAt(*curve_, t).Length());
            return std::isfinite(second) ? 0.25 * (hi - lo) * (hi - lo) * second : kNoBound;
        }
        // The piece's points cut into fixed arrays (made at the first cut and
        // kept for all the halvings of the stretch), a piece of up to some
        // hundreds of points; else into one workspace curve, without building
        // a curve per level.
        if (!poles_) poles_ = std::make_unique<MbNurbsPiecePoles>();
        MbNurbsPiecePoles& poles = *poles_;
        switch (piece_.CutPiecePoles(poles, lo, hi)) {
        case 1: return HullSag(poles.points + poles.from, poles.weights + poles.from, poles.count, pu, pw);
        case 0: return kNoBound;
        default: break;
        }
        MbNurbs& part = scratch_;
        if (!piece_.CutPiece(part, lo, hi)) return kNoBound;
        const SArray<MbCartPoint>& pts = part.GetPoints();
        const SArray<double>& wts = part.GetWeights();
        if (pts.Count() != wts.Count()) return kNoBound;
        return HullSag(pts.GetAddr(), wts.GetAddr(), int(pts.Count()), pu, pw);
    }

    // A parameter between u and w whose point lies near q: Newton steps on
    // the distance from the middle, held between them.
    double Near(const MbCartPoint& q, double u, double w) const {
        const double middle = 0.5 * (u + w);
        double t = middle;
        LocalFoot(*curve_, q, t);
        // The curve may bring t into its range across its seam.
        if (curve_->IsClosed()) {
            const double period = curve_->GetTMax() - curve_->GetTMin();
            t -= period * std::round((t - middle) / period);
        }
        return std::clamp(t, std::min(u, w), std::max(u, w));
    }

    // The piece's parameters of the stretch's ends, and how far the piece's
    // points there lie from the curve's (the rounding of cutting it).
    double start = 0.0, end = 0.0, error = 0.0;

private:
    static constexpr double kNoBound = std::numeric_limits<double>::infinity();

    // Whether a NURBS piece can be cut from a to b.
    static bool Cuttable(double a, double b) { return std::fabs(b - a) > 2.0 * Math::paramEpsilon; }
    static double SegmentDistance(const MbCartPoint& p, const MbCartPoint& a, const MbCartPoint& b) {
        const MbVector ab = b - a;
        const double l2 = ab.Length2();
        const double s = l2 > 0.0 ? std::clamp((p - a).Dot(ab) / l2, 0.0, 1.0) : 0.0;
        return p.DistanceToPoint(a + ab * s);
    }
    // The farthest of the count control points pts of a piece from the
    // chord a b; no bound where a weight is not positive.
    static double HullSag(const MbCartPoint* pts, const double* wts, int count, const MbCartPoint& a,
                          const MbCartPoint& b) {
        double sag = 0.0;
        for (int i = 0; i < count; ++i) {
            if (!(wts[i] > 0.0) || !std::isfinite(wts[i])) return kNoBound;
            sag = std::max(sag, SegmentDistance(pts[i], a, b));
        }
        return std::isfinite(sag) ? sag : kNoBound;
    }

    MbNurbs piece_;
    // Sag's cuts: the pieces' points (made at the first), the longest
    // pieces' curve.
    mutable std::unique_ptr<MbNurbsPiecePoles> poles_;
    mutable MbNurbs scratch_;
    const MbCurve2D* curve_ = nullptr;
};

// The two stretches of a bound. While a StretchRoom lives on the thread (the
// merge of the points of one pair), every bound cuts its pieces into its
// arrays: a contact of many points bounds thousands of stretches, each cut
// anew into the same arrays, and the room is freed with the merge.
struct StretchPair {
    Stretch s1, s2;
};

struct StretchRoom : ThreadScoped<StretchRoom> {
    StretchPair pair;
};

// A place on two stretches: a parameter of each and the distance between
// their points, and those points where they are known.
struct StretchNode {
    double u, v, gap;
    MbCartPoint p1, p2;
};

// The node of the stretches at u and v, with its points.
StretchNode NodeAt(const Stretch& s1, const Stretch& s2, double u, double v) {
    const MbCartPoint p1 = s1.At(u), p2 = s2.At(v);
    return {u, v, p1.DistanceToPoint(p2), p1, p2};
}

// The node halfway between n0 and n1: the longer chord halved, the other
// stretch cut where its point lies nearest to the middle (held between the
// nodes, so that the pieces of both cover their stretches).
StretchNode MiddleNode(const Stretch& s1, const Stretch& s2, const StretchNode& n0, const StretchNode& n1) {
    StretchNode m{};
    if (n0.p1.DistanceToPoint(n1.p1) >= n0.p2.DistanceToPoint(n1.p2)) {
        m.u = 0.5 * (n0.u + n1.u);
        m.p1 = s1.At(m.u);
        m.v = s2.Near(m.p1, n0.v, n1.v);
        m.p2 = s2.At(m.v);
        m.gap = m.p1.DistanceToPoint(m.p2);
    } else {
        m.v = 0.5 * (n0.v + n1.v);
        m.p2 = s2.At(m.v);
        m.u = s1.Near(m.p2, n0.u, n1.u);
        m.p1 = s1.At(m.u);
        m.gap = m.p2.DistanceToPoint(m.p1);
    }
    return m;
}

// Whether the stretches s1 and s2 lie within tol of each other between the
// nodes n0 and n1. Each stretch lies within its sag of its chord there, and
// the chords within the larger gap of their ends of each other (the distance
// to a segment is convex): their sum bounds the distance from any point of
// either stretch to the other. Where the sum exceeds tol the stretches are
// halved (MiddleNode), and each half bounded in turn, at most budget
// halvings in all. A piece without a bound (a weight of the stretch's piece
// that is not positive: where the weights change sign the curve may run off
// to a pole in between) is halved only while its halvings are few: one
// still without a bound after kBlindHalvings of them is taken as not
// within, for halving about a pole never finds one.
bool StretchesWithin(const Stretch& s1, const Stretch& s2, const StretchNode& n0, const StretchNode& n1,
                     double tol, int& budget, int blind = 0) {
    constexpr int kBlindHalvings = 2;
    const double gap = std::max(n0.gap, n1.gap);
    if (!(gap <= tol)) return false;
    // The second sag only where the first leaves room for it: a sag is never
    // negative, so a sum past tol with the first alone stays past it.
    double bound = gap + s1.Sag(n0.u, n1.u, n0.p1, n1.p1);
    if (bound <= tol) {
        bound += s2.Sag(n0.v, n1.v, n0.p2, n1.p2);
        if (bound <= tol) return true;
    }
    blind = std::isfinite(bound) ? 0 : blind + 1;
    if (blind > kBlindHalvings || --budget < 0) return false;
    const StretchNode m = MiddleNode(s1, s2, n0, n1);
    return StretchesWithin(s1, s2, n0, m, tol, budget, blind) &&
           StretchesWithin(s1, s2, m, n1, tol, budget, blind);
}

// Whether the stretches s1 and s2 part by more than level somewhere between
// the nodes n0 and n1: a node found where their points lie farther apart.
// A piece that the bound of StretchesWithin holds within level is passed
// over, the others halved as there, at most budget halvings in all (past
// them no parting is found). The halving closes in on the greatest gap
// wherever the bound leaves room for one beyond level, however narrow.
bool StretchesPart(const Stretch& s1, const Stretch& s2, const StretchNode& n0, const StretchNode& n1,
                   double level, int& budget) {
    if (std::max(n0.gap, n1.gap) > level) return true;
    // With the halvings spent a piece is passed over whatever its bound: the
    // bound is not made (the pieces beside the last halving, one a level).
    if (budget <= 0) return false;
    const double first = std::max(n0.gap, n1.gap) + s1.Sag(n0.u, n1.u, n0.p1, n1.p1);
    if (first <= level && first + s2.Sag(n0.v, n1.v, n0.p2, n1.p2) <= level) return false;
    --budget;
    const StretchNode m = MiddleNode(s1, s2, n0, n1);
    return StretchesPart(s1, s2, n0, m, level, budget) || StretchesPart(s1, s2, m, n1, level, budget);
}

// The stretches of the curves of a pair between its points a and b, cut
// into the thread's room (else into own): null for curves without exact
// pieces.
StretchPair* StretchesBetween(const MbCrossPoint& a, const MbCrossPoint& b, std::optional<StretchPair>& own) {
    StretchRoom* room = StretchRoom::Innermost();
    StretchPair& pair = room ? room->pair : own.emplace();
    return pair.s1.Init(*a.curve1, a.t1, b.t1) && pair.s2.Init(*a.curve2, a.t2, b.t2) ? &pair : nullptr;
}

// Whether the curves of a pair lie within tol of each other all along the
// stretch between the points a and b of the pair, by the bound above (at
// most 64 halvings) to twice tol, less the rounding of cutting the pieces:
// two curves that bend alike about a touch stay within about the tolerance
// over the stretch at whose ends the searches meet them, where a bound of
// no slack would halve without end. A crossing beside the stretch, where
// the curves part by a few LengthEps, stays apart. Where either point is a
// crossing the bound is at most LengthEps, the largest contact tolerance
// (and at least tol): a crossing joined to a touch loses its change of
// side, which a touch and a crossing past a shallow bulge, the curves
// parting by more than LengthEps between them, keep. With parted set, false
// too where the curves are found to part by more than it somewhere between
// (StretchesPart, at most 64 more halvings): the slack of the bound lets a
// dip a little deeper than the tolerance pass. False for curves without
// exact pieces. StretchWithinAs takes the bound of a crossing where crossing
// is set, whatever the points' states.
bool StretchWithinAs(const MbCrossPoint& a, const MbCrossPoint& b, bool crossing, double tol,
                     double parted = std::numeric_limits<double>::infinity()) {
    std::optional<StretchPair> own;
    StretchPair* pair = StretchesBetween(a, b, own);
    if (!pair) return false;
    const Stretch &s1 = pair->s1, &s2 = pair->s2;
    const StretchNode n0 = NodeAt(s1, s2, s1.start, s2.start), n1 = NodeAt(s1, s2, s1.end, s2.end);
    int budget = 64;
    const double bound = crossing ? std::min(2.0 * tol, std::max(tol, Math::LengthEps)) : 2.0 * tol;
    if (!StretchesWithin(s1, s2, n0, n1, bound - s1.error - s2.error, budget)) return false;
    if (!(parted < bound)) return true;
    budget = 64;
    return !StretchesPart(s1, s2, n0, n1, parted + s1.error + s2.error, budget);
}

bool StretchWithin(const MbCrossPoint& a, const MbCrossPoint& b, double tol,
                   double parted = std::numeric_limits<double>::infinity()) {
    return StretchWithinAs(a, b, a.state == 0 || b.state == 0, tol, parted);
}

// Whether the curves of a pair are found to part by more than level
// somewhere along the stretch between the points a and b of the pair
// (StretchesPart, at most 64 halvings), true for curves without exact
// pieces. A search where StretchWithin proves: the bound of each
// stretch's sag from its own chord stays past the tolerance over a long
// shallow contact for more halvings than it may take, though the curves
// lie far closer there than either strays from its chord.
bool StretchFoundParting(const MbCrossPoint& a, const MbCrossPoint& b, double level) {
    std::optional<StretchPair> own;
    StretchPair* pair = StretchesBetween(a, b, own);
    if (!pair) return true;
    const Stretch &s1 = pair->s1, &s2 = pair->s2;
    int budget = 64;
    return StretchesPart(s1, s2, NodeAt(s1, s2, s1.start, s2.start), NodeAt(s1, s2, s1.end, s2.end),
                         level + s1.error + s2.error, budget);
}

// The side of c2 on which c1's point at s lies where the curves part by
// more than twice tol (SideWhereParted), c2's foot of the point (u, looked
// for from the last one) settled first. A few of Newton's steps from a
// foot a step behind may stop short of the nearest point; at a knot where
// c2's tangent turns they take the tangent of one side, and may go off
// along the piece that turns away to a foot of its own, farther than the
// piece the point runs along. The foot is looked for from u and from a
// little to either side of it, and moved on while one of these lies
// nearer; the side is taken only where it is the same to the tangents of
// c2 just before, at and just after the foot (the point lies on one side
// of both pieces that meet there); else kNotParted. 0 where the foot is
// held at an end of an open c2.
int SideWhereFootSettled(const MbCurve2D& c1, const MbCurve2D& c2, double s, double& u, double tol) {
    const MbCartPoint p = PointAt(c1, s);
    const double e = 1e-9 * (c2.GetTMax() - c2.GetTMin());
    if (!(e > 0.0) || !std::isfinite(e)) return SideWhereParted(c1, c2, s, u, tol);
    auto inRange = [&](double v) { return c2.IsClosed() || (v >= c2.GetTMin() && v <= c2.GetTMax()); };
    MbCartPoint q = PointAt(c2, u);
    for (int i = 0; i < 16; ++i) {
        double best = p.DistanceToPoint(q), next = u;
        for (const double v : {u, u - e, u + e}) {
            if (!inRange(v)) continue;
            double w = v;
            const MbCartPoint f = LocalFoot(c2, p, w);
            const double d = p.DistanceToPoint(f);
            if (d < best) best = d, next = w;
        }
        if (next == u) break;
        u = next;
        q = PointAt(c2, u);
    }
    const MbVector w = p - q;
    if (const int parting = GapParting(w, tol); parting != kParted) return parting;
    // Held at an end of an open c2: c1 has gone on past it, and lies on
    // neither side.
    if (!c2.IsClosed() && !(u > c2.GetTMin() && u < c2.GetTMax())) return 0;
    int side = 0;
    for (const double v : {u - e, u, u + e}) {
        if (!inRange(v)) continue;
        const int here = SideOfTangent(FirstDerAt(c2, v), w);
        if (here == 0 || (side != 0 && here != side)) return kNotParted;
        side = here;
    }
    return side == 0 ? kNotParted : side;
}

// The side of c2 on which c1 lies going out from its parameter t (c2's
// foot looked for from u) in the direction dir, first step h, each step
// twice the last, at the first place where the curves lie more than twice
// tol apart: +1 or -1, 0 where none is met before an end of an open c1 or
// within the steps; within is set to the last step short of the side (c1's
// and c2's parameters), at to the step where it was found. With settled,
// each side is taken at c2's settled foot (SideWhereFootSettled).
int SideOutward(const MbCurve2D& c1, const MbCurve2D& c2, double t, double u, int dir, double h, double tol,
                StretchNode* within = nullptr, double* at = nullptr, bool settled = false) {
    const double lo = c1.GetTMin(), hi = c1.GetTMax();
    double v = u, last = t;
    auto sideAt = [&](double s, double& w) {
        return settled ? SideWhereFootSettled(c1, c2, s, w, tol) : SideWhereParted(c1, c2, s, w, tol);
    };
    for (int i = 0; i < 64; ++i, h *= 2.0) {
        const double s = t + dir * h, from = v;
        if (!c1.IsClosed() && !(s >= lo && s <= hi)) return 0;
        int side = sideAt(s, v);
        // The foot is looked for from the last one, a doubling step behind:
        // where c2 bends within the step, Newton's steps from there may go
        // astray and leave a foot whose gap is not square to c2, and a side
        // that is not the point's. The foot is then looked for again from
        // c2's parameter moved on at the rate it has kept from u so far, and
        // the nearer taken.
        if ((side == 1 || side == -1) && last != t) {
            const MbCartPoint p = PointAt(c1, s), q = PointAt(c2, v);
            const MbVector d = FirstDerAt(c2, v), gap = p - q;
            if (std::fabs(gap.Dot(d)) > 1e-3 * gap.Length() * d.Length()) {
                double w = u + (from - u) * ((s - t) / (last - t));
                const int again = std::isfinite(w) ? sideAt(s, w) : kNotParted;
                if (std::isfinite(w) && p.DistanceToPoint(PointAt(c2, w)) < gap.Length()) {
                    side = again;
                    v = w;
                }
            }
        }
        last = s;
        if (at) *at = s;
        if (side != kNotParted) return side;
        if (within) *within = {s, v, 0.0, {}, {}};
    }
    return 0;
}

int SideBeforeRecord(const MbCrossPoint& r, const MbCrossPoint& o, double tol, double* at = nullptr);

// The side SideOutward finds going out from the record r, where the curves
// stay within twice tol of each other all along from r to its last step
// short of that side (StretchWithin; with lone set, else where no place
// parting them by more than that is found there: StretchFoundParting): the
// steps grow, and may pass over a place where the curves part and come
// back. Without lone, where they are not found within, the side is the
// one at the first of the even steps from r to that last step where the
// curves part by more than tol (SideBeforeRecord): a narrow bump just past
// a shallow crossing, the curves coming back within the tolerance beyond
// it, tells the side the crossing left them on, which the doubling steps
// passed over. 0 where no side is found; at is set to where the side was
// found. The sides label a contact, and are taken at c2's settled foot.
// The search stands in for the bound only for a record alone in its
// contact, whose labelling looks at the records between it and its sides:
// over a long shallow contact the steps may pass other records and the
// place where the curves change sides, and a group of records taking the
// side found beyond them would give their change of side too.
int SideOutwardAlong(const MbCrossPoint& r, int dir, double h, double tol, double* at = nullptr,
                     bool lone = false) {
    StretchNode last{r.t1, r.t2, 0.0, {}, {}};
    const int side = SideOutward(*r.curve1, *r.curve2, r.t1, r.t2, dir, h, tol, &last, at, true);
    if (side == 0 || last.u == r.t1) return side;
    MbCrossPoint a = r, b = r;
    a.state = b.state = 1;
    b.t1 = last.u;
    b.t2 = last.v;
    if (StretchWithin(a, b, tol) || (lone && !StretchFoundParting(a, b, 2.0 * tol))) return side;
    if (lone) return 0;
    const int first = SideBeforeRecord(a, b, tol, at);
    return first == kNotParted ? 0 : first;
}

// The parameter t of the curve c less from: the shorter way round a closed
// c (moved by whole periods to within half a period of 0).
double AlongFrom(const MbCurve2D& c, double from, double t) {
    double d = t - from;
    if (c.IsClosed()) {
        const double period = c.GetTMax() - c.GetTMin();
        if (period > 0.0) d -= period * std::round(d / period);
    }
    return d;
}

// The side SideOutwardAlong finds, else the one it finds where the curves
// part by more than tol rather than twice it: beyond a crossing at a small
// angle the curves may stay within twice tol for long, or part by more
// than tol over a short dip that the doubling steps pass over, and the
// side taken farther on (or none) is not the one the crossing left them
// on. lone as there.
int SideOutwardNear(const MbCrossPoint& r, int dir, double h, double tol, double* at = nullptr,
                    bool lone = false) {
    const int side = SideOutwardAlong(r, dir, h, tol, at, lone);
    return side != 0 ? side : SideOutwardAlong(r, dir, h, 0.5 * tol, at, lone);
}

// Orders two records of a pair along the first curve (the shorter way
// round a closed one): first before last. Returns the first step out from
// them: a sixteenth of the stretch between them, at least 1e-12 of the
// curve's range (not a positive number where none is).
double OrderAlong(const MbCrossPoint& a, const MbCrossPoint& b, const MbCrossPoint*& first,
                  const MbCrossPoint*& last) {
    const MbCurve2D& c1 = *a.curve1;
    const double d = AlongFrom(c1, a.t1, b.t1);
    first = d >= 0.0 ? &a : &b;
    last = d >= 0.0 ? &b : &a;
    const double h = std::max(std::fabs(d) / 16.0, 1e-12 * (c1.GetTMax() - c1.GetTMin()));
    return std::isfinite(h) ? h : 0.0;
}

// Whether a crossing and a touch of a pair may be one touch: the first
// curve lies on one side of the second beyond both, where they part by
// more than twice tol. A crossing whose change of side the touch does not
// undo (the curves meet at the touch, then part and cross farther on) is a
// place of its own, whatever the bound between them; where a side is not
// found the bound alone decides. (The merge asks only where the points lie
// farther apart than 1e-5 of the pair's size: nearer, they are one place,
// and either state stands for it.)
bool SidesAgreeBeyond(const MbCrossPoint& a, const MbCrossPoint& b, double tol) {
    const MbCrossPoint *first = nullptr, *last = nullptr;
    const double h = OrderAlong(a, b, first, last);
    if (!(h > 0.0)) return true;
    const MbCurve2D& c1 = *a.curve1;
    const int before = SideOutward(c1, *a.curve2, first->t1, first->t2, -1, h, tol);
    if (before == 0) return true;
    const int after = SideOutward(c1, *a.curve2, last->t1, last->t2, 1, h, tol);
    return after == 0 || before == after;
}

// The records a and b of a pair, the first and last along the first curve
// of a group that is one contact: a crossing where the first curve lies on
// opposite sides of the second beyond them (SideOutwardNear), else a
// touch. lo and hi are set to the first curve's parameters where the sides
// were found (the stretch they tell of), sides to the sides before the
// first and past the last (0 where none was found).
unsigned char ContactState(const MbCrossPoint& a, const MbCrossPoint& b, double tol, double& lo, double& hi,
                           int sides[2]) {
    const MbCrossPoint *first = nullptr, *last = nullptr;
    const double h = OrderAlong(a, b, first, last);
    lo = first->t1;
    hi = last->t1;
    sides[0] = sides[1] = 0;
    if (!(h > 0.0)) return 1;
    const int before = SideOutwardNear(*first, -1, h, tol, &lo);
    sides[0] = before;
    if (before == 0) return 1;
    const int after = SideOutwardNear(*last, 1, h, tol, &hi);
    sides[1] = after;
    return after != 0 && after != before ? 0 : 1;
}

// The side of c2 on which c1 lies at the first place between the record r
// and the record o of the pair (the shorter way round a closed first curve)
// where the curves part by more than tol: 64 even steps of the first curve
// from r toward o, short of o. The doubling steps of SideOutward pass over
// a dip that parts the curves by more than tol but not twice it, and take
// the side beyond o; where o is a contact of its own, the side of the dip
// is the one that tells what the curves did at r. kNotParted where they
// stay within tol at every step. at, where given, is set to the step where
// the side was found.
int SideBeforeRecord(const MbCrossPoint& r, const MbCrossPoint& o, double tol, double* at) {
    const MbCurve2D& c1 = *r.curve1;
    const double d = AlongFrom(c1, r.t1, o.t1);
    if (!std::isfinite(d) || d == 0.0) return kNotParted;
    constexpr int kSteps = 64;
    double v = r.t2;
    for (int i = 1; i < kSteps; ++i) {
        const double s = r.t1 + d * i / kSteps;
        const int side = SideWhereFootSettled(c1, *r.curve2, s, v, 0.5 * tol);
        if (side == kNotParted) continue;
        if (at) *at = s;
        return side;
    }
    return kNotParted;
}

// The records of [from, end) of r's curves, but those skip names, that lie
// d along r's first curve from r (AlongFrom; along its second with second
// set) with d within [low, high]: visit(k, d) is called for each in turn
// until one returns true, and whether one did is returned.
template <class Skip, class Visit>
bool VisitRecordsAlong(const SArray<MbCrossPoint>& result, uint32_t from, uint32_t end, const MbCrossPoint& r,
                       double low, double high, Skip skip, Visit visit, bool second = false) {
    for (uint32_t k = from; k < end; ++k) {
        const MbCrossPoint& o = result[k];
        if (o.curve1 != r.curve1 || o.curve2 != r.curve2 || skip(k)) continue;
        const double d = second ? AlongFrom(*r.curve2, r.t2, o.t2) : AlongFrom(*r.curve1, r.t1, o.t1);
        if (d >= low && d <= high && visit(k, d)) return true;
    }
    return false;
}

// Removes the records from on that drop marks (drop[k - from]).
void RemoveMarked(SArray<MbCrossPoint>& result, uint32_t from, const std::vector<char>& drop) {
    KeepFrom(result, from, [&](const MbCrossPoint&, uint32_t k) { return !drop[k - from]; });
}

// Whether the curves of a record at a corner of either run along each
// other on one side of it: a corner that lies within the tolerance of the
// other curve beside a touch of one of its legs (the derivative at the
// corner being the other leg's) is that touch.
bool AlongBesideCorner(const MbCrossPoint& r) {
    const MbCurve2D &c1 = *r.curve1, &c2 = *r.curve2;
    const double h1 = 1e-9 * (c1.GetTMax() - c1.GetTMin()), h2 = 1e-9 * (c2.GetTMax() - c2.GetTMin());
    const MbVector a1 = FirstDerAt(c1, r.t1 - h1), b1 = FirstDerAt(c1, r.t1 + h1);
    const MbVector a2 = FirstDerAt(c2, r.t2 - h2), b2 = FirstDerAt(c2, r.t2 + h2);
    if (IsTangentPair(a1, b1) && IsTangentPair(a2, b2)) return false;
    return RunAlong(a1, a2) || RunAlong(a1, b2) || RunAlong(b1, a2) || RunAlong(b1, b2);
}

// The records [from, end) of one pair that are one touch become one: the
// points where the curves run along each other, a little apart, with the
// curves within the contact tolerance all along between them. Where a
// curve ends or closes on itself at a touch, or its pieces join there, the
// searches and the roots of both sides may each give the touch, at their
// own place of the stretch along which the curves lie within rounding. The
// one kept is the point on both curves (to the tolerance) where their
// tangents run most nearly parallel: the touch itself, or the end of a
// curve where the stretch ends.
void MergeTouchClusters(SArray<MbCrossPoint>& result, uint32_t from) {
    const uint32_t end = result.Count();
    if (end <= from) return;
    struct Along {
        uint32_t k;
        double sine, gap;
        uint32_t group;
        double speed; // of the first curve
    };
    std::vector<Along> along;
    for (uint32_t k = from; k < end; ++k) {
        const MbCrossPoint& r = result[k];
        if (!r.curve1 || !r.curve2) continue;
        MbCartPoint p1, p2;
        MbVector d1, d2;
        double t1 = r.t1, t2 = r.t2;
        r.curve1->Explore(t1, 1, p1, &d1);
        r.curve2->Explore(t2, 1, p2, &d2);
        if (!RunAlong(d1, d2) && !AlongBesideCorner(r)) continue;
        const double l = d1.Length() * d2.Length();
        along.push_back({k, l > 0.0 ? std::fabs(d1.Cross(d2)) / l : 0.0, p1.DistanceToPoint(p2),
                         uint32_t(along.size()), d1.Length()});
    }
    if (along.empty()) return;
    const MbCrossPoint& first = result[along[0].k];
    const double size = PairExtent(*first.curve1, *first.curve2);
    const double tol = ContactTolerance(size), reach = kContactClusterShare * size, apart = 1e-5 * size;
    // A record that stands alone for a contact is labelled by the sides of
    // the second curve on which the first lies both ways out from it, where
    // they part by more than twice tol (else, where they stay within that,
    // more than tol: SideOutwardNear), with no other record of the pair
    // between: a touch where they are the same, a crossing where they
    // differ. A crossing at a small angle within the tolerance may be
    // found as a touch, and a touch that rounding split into two crossings
    // given as one of them; a touch whose curves pass over each other
    // there (their curvatures unlike on either side of a knot) crosses.
    // A crossing is only taken for a touch where the curves meet at a
    // small angle (kLoneSine).
    // A curve against a straight one is labelled by the changes of side of
    // its exact distance afterwards (KeepSideChanges).
    const bool audited = ChecksSideChanges(*first.curve1, *first.curve2);
    auto tangentAtAPoint = [&](const Along& a) {
        if (!(a.sine <= 1e-12)) return false;
        const MbCrossPoint& r = result[a.k];
        return PartsBeside(*r.curve1, *r.curve2, r.t1, r.t2, r.p, a.speed, apart);
    };
    auto sineAt = [](const MbCurve2D& c1, const MbCurve2D& c2, double s, double& u, double& gap,
                     MbCartPoint& at) { return TangentSine(c1, c2, s, u, gap, at); };
    auto meetsParallel = [&](const MbCurve2D& c1, const MbCurve2D& c2, double s, double u) {
        return MeetsParallel(c1, c2, s, u, apart);
    };
    auto tangentNear = [&](const MbCrossPoint& r) { return TangentNear(r, apart); };
    // Whether the curves meet at a record where their tangents run
    // parallel: its curves' points lie within the rounding of its
    // coordinates (or of the pair's size, for a point near the origin), or
    // a tangency beside it does (tangentNear). A curve that only comes
    // within the tolerance there, a little apart, does not.
    auto meetsAt = [&](const Along& a) {
        const MbCrossPoint& r = result[a.k];
        const double rounding =
            std::max(CoordinateRounding(r.p), 64.0 * std::numeric_limits<double>::epsilon() * size);
        return a.gap <= rounding || tangentNear(r);
    };
    // Whether a contact from the first curve's parameter from1 (the
    // second's from2) on to to1 holds a tangency at a point where no record
    // of it sits: the records of a touch beside a knot or a seam,
    // where the curves also cross nearby, may all lie off the point where
    // the tangents run parallel. The sine of the angle between the tangents
    // is followed along the first curve from from1 to to1; at each change of its
    // sign the point where it vanishes is sought by halving, and is a
    // tangency where the curves meet there to rounding and part beyond
    // rounding on both sides of it (as at a record, tangentAtAPoint). The
    // place between two close crossings where the tangents turn parallel
    // lies where the curves are apart by more than rounding, and is none.
    auto tangentBetween = [&](const MbCurve2D& c1, const MbCurve2D& c2, double from1, double from2,
                              double to1) {
        const double d = AlongFrom(c1, from1, to1);
        if (!(d > 0.0) || !std::isfinite(d)) return false;
        constexpr int kSteps = 16;
        double u = from2, gap = 0.0;
        MbCartPoint at;
        double s0 = from1, u0 = from2;
        double sine0 = sineAt(c1, c2, s0, u, gap, at);
        u0 = u;
        for (int i = 1; i <= kSteps; ++i) {
            double s1 = i == kSteps ? from1 + d : from1 + d * i / kSteps, u1 = u0;
            const double sine1 = sineAt(c1, c2, s1, u1, gap, at);
            if ((sine0 < 0.0) != (sine1 < 0.0) && sine0 != 0.0 && sine1 != 0.0) {
                double lo = s0, hi = s1, ulo = u0, sineLo = sine0;
                for (int k = 0; k < 64 && lo < hi; ++k) {
                    const double mid = 0.5 * (lo + hi);
                    if (!(mid > lo && mid < hi)) break;
                    double um = ulo;
                    const double sm = sineAt(c1, c2, mid, um, gap, at);
                    if (sm == 0.0) {
                        lo = hi = mid;
                        ulo = um;
                        break;
                    }
                    if ((sm < 0.0) == (sineLo < 0.0)) {
                        lo = mid;
                        ulo = um;
                        sineLo = sm;
                    } else {
                        hi = mid;
                    }
                }
                if (meetsParallel(c1, c2, lo, ulo)) return true;
            }
            s0 = s1;
            u0 = u1;
            sine0 = sine1;
        }
        return false;
    };
    auto labelLone = [&](const Along& a) {
        MbCrossPoint& r = result[a.k];
        constexpr double kLoneSine = 1e-3;
        if (audited || (r.state != 0 && r.state != 1) || !(a.gap <= tol) || !(a.speed > 0.0)) return;
        if (r.state == 0 && !(a.sine <= kLoneSine)) return;
        if (r.state == 1 && tangentAtAPoint(a)) return;
        // The sides of the second curve on which the first lies both ways
        // out along it (view r), or, where they are not found there, those
        // of the first on which the second lies along the second (view the
        // record with its curves exchanged): the curves cross where either
        // crosses the other. The second curve's foot may stay at a corner of
        // it all along the way out, whose legs' tangents tell opposite sides
        // (a circle through the corner of a polyline, the leg beyond it
        // tangent to the circle), and the first curve's sides are then
        // none, whichever way it meets the other.
        auto sides = [&](const MbCrossPoint& view, double speed, double& lo, double& hi, int& after) {
            const MbCurve2D& c = *view.curve1;
            const double h = std::max(tol / speed, 1e-12 * (c.GetTMax() - c.GetTMin()));
            lo = hi = view.t1;
            after = 0;
            if (!(h > 0.0) || !std::isfinite(h)) return 0;
            const int before = SideOutwardNear(view, -1, h, tol, &lo, true);
            if (before != 0) after = SideOutwardNear(view, 1, h, tol, &hi, true);
            return before;
        };
        MbCrossPoint view = r;
        double lo = 0.0, hi = 0.0;
        int after = 0, before = sides(view, a.speed, lo, hi, after);
        const bool second = before == 0 || after == 0;
        if (second) {
            std::swap(view.curve1, view.curve2);
            std::swap(view.t1, view.t2);
            before = sides(view, FirstDerAt(*view.curve1, view.t1).Length(), lo, hi, after);
        }
        if (before == 0 || after == 0 || (r.state == 0) != (after == before)) return;
        // A record of the pair between r and the places the sides were
        // found may be the place whose change of side they tell, and r
        // keeps its state; but a crossing whose sides agree lies in one
        // contact with the records from which the curves are found nowhere
        // parting by more than tol, that the curves leave on the side they
        // came from (a dip within the tolerance, a touch), where they lie on
        // that side too at the first place short of each record beyond such
        // a parting (SideBeforeRecord: a place of its own, which the steps
        // out may have passed).
        auto own = [&](uint32_t k) { return k == a.k; };
        auto keeps = [&](uint32_t k, double) {
            if (r.state != 0 || after != before || second) return true;
            if (!StretchFoundParting(r, result[k], tol)) return false;
            return SideBeforeRecord(r, result[k], tol) != before;
        };
        if (VisitRecordsAlong(result, from, end, r, lo - view.t1, hi - view.t1, own, keeps, second)) return;
        // A touch record a little off the tangency it stands for (the
        // curves crossing close beside it, over a knot or a seam) stays.
        if (r.state == 1 && after != before &&
            (tangentNear(r) || tangentBetween(*view.curve1, *view.curve2, lo, view.t2, hi)))
            return;
        r.state = after == before ? 1 : 0;
    };
    // The contact tolerance of the smaller curve: a crossing and a touch
    // between which the curves part beyond it are two places where the
    // sides tell so (SidesAgreeBeyond).
    double smallTol = tol;
    for (const MbCurve2D* c : {first.curve1, first.curve2}) {
        if (c->IsA() == ct_Line) continue;
        MbRect box;
        c->AddYourGabaritTo(box);
        if (!box.IsEmpty())
            smallTol =
                std::min(smallTol, ContactTolerance(std::hypot(box.xmax - box.xmin, box.ymax - box.ymin)));
    }
    // Either curve's point of a record kept, the other's taken to its foot:
    // the nearer pair (an end of an open curve kept, the foot of the other
    // curve's end held at that end may lie farther), where it is nearer.
    auto nearestPair = [&](Along& a) {
        MbCrossPoint& r = result[a.k];
        for (const bool keepFirst : {true, false}) {
            const MbCurve2D &keep = keepFirst ? *r.curve1 : *r.curve2,
                            &moved = keepFirst ? *r.curve2 : *r.curve1;
            double& u = keepFirst ? r.t2 : r.t1;
            double v = u;
            MbCartPoint p1;
            keep.PointOn(keepFirst ? r.t1 : r.t2, p1);
            const MbCartPoint p2 = LocalFoot(moved, p1, v);
            const double gap = p1.DistanceToPoint(p2);
            if (!(gap < a.gap)) continue;
            u = v;
            r.p = Midway(p1, p2);
            a.gap = gap;
        }
    };
    // A point where the curves run along each other whose curves' points
    // lie farther apart than the tolerance (two such points merged into
    // their middle, a search that stalled on the stretch of a touch) takes
    // the nearest pair; so does one held at the end of an open curve whose
    // points lie apart beyond rounding: the search stopped there with the
    // other curve's point a little along the stretch, where its foot of the
    // end meets it.
    auto atOpenEnd = [](const MbCrossPoint& r) {
        for (const bool firstCurve : {true, false}) {
            const MbCurve2D& c = firstCurve ? *r.curve1 : *r.curve2;
            const double t = firstCurve ? r.t1 : r.t2;
            if (!c.IsClosed() && (t == c.GetTMin() || t == c.GetTMax())) return true;
        }
        return false;
    };
    for (Along& a : along)
        if (a.gap > tol || (a.gap > CoordinateRounding(result[a.k].p) && atOpenEnd(result[a.k])))
            nearestPair(a);
    if (along.size() < 2 || !(reach > 0.0)) {
        for (const Along& a : along) labelLone(a);
        return;
    }
    std::sort(along.begin(), along.end(),
              [&](const Along& a, const Along& b) { return result[a.k].p.x < result[b.k].p.x; });
    // The points in order along the first curve (rank), for the bounds of
    // the stretches between neighbours there (links): the curves lie within
    // a bound all along between two points where they do so between each
    // pair of neighbours from one to the other, both curves running one way
    // along the chain and no seam crossed. A contact of many points is so
    // bounded link by link, each link once a kind, not pair by pair.
    const size_t n = along.size();
    std::vector<uint32_t> order(n), rank(n);
    for (size_t i = 0; i < n; ++i) order[i] = uint32_t(i);
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return result[along[a].k].t1 < result[along[b].k].t1; });
    for (size_t r = 0; r < n; ++r) rank[order[r]] = uint32_t(r);
    auto rec = [&](size_t r) -> const MbCrossPoint& { return result[along[order[r]].k]; };
    // Running counts along the ranks: neighbours whose second curve's
    // parameter rises, falls, or that are of other curves; points whose
    // curves' points lie farther apart than tol.
    std::vector<uint32_t> rises(n, 0), falls(n, 0), foreign(n, 0), wide(n + 1, 0);
    for (size_t r = 0; r < n; ++r) {
        wide[r + 1] = wide[r] + (along[order[r]].gap > tol ? 1 : 0);
        if (r + 1 == n) continue;
        const MbCrossPoint &a = rec(r), &b = rec(r + 1);
        rises[r + 1] = rises[r] + (b.t2 > a.t2 ? 1 : 0);
        falls[r + 1] = falls[r] + (b.t2 < a.t2 ? 1 : 0);
        foreign[r + 1] = foreign[r] + (a.curve1 != b.curve1 || a.curve2 != b.curve2 ? 1 : 0);
    }
    auto halfPeriod = [](const MbCurve2D& c) {
        return c.IsClosed() ? 0.5 * (c.GetTMax() - c.GetTMin()) : std::numeric_limits<double>::infinity();
    };
    // The kinds of link: the bound between touches, between points of which
    // one is a crossing (the curves found nowhere parting by more than tol),
    // and of a crossing at the smaller curve's tolerance.
    enum LinkKind { kTouchLink, kCrossingLink, kSmallLink, kLinkKinds };
    // Each pair is bounded at most once, and the bounds stop at a number
    // that grows with the points in reach: past it no more points join,
    // whatever the curves.
    const size_t kBounds = 1024 + 16 * n;
    size_t bounds = 0;
    // A link's bound: -1 not taken, 0 failed, 1 held. far[kind][r] is a
    // rank up to which the links from r are known to hold.
    std::vector<signed char> links[kLinkKinds];
    std::vector<uint32_t> far[kLinkKinds];
    for (int kind = 0; kind < kLinkKinds; ++kind) {
        links[kind].assign(n, -1);
        far[kind].resize(n);
        for (size_t r = 0; r < n; ++r) far[kind][r] = uint32_t(r);
    }
    auto link = [&](int kind, uint32_t r) {
        signed char& known = links[kind][r];
        if (known < 0) {
            const MbCrossPoint &a = rec(r), &b = rec(r + 1);
            const double inf = std::numeric_limits<double>::infinity();
            known =
                bounds++ < kBounds && (kind == kTouchLink      ? StretchWithinAs(a, b, false, tol)
                                       : kind == kCrossingLink ? StretchWithinAs(a, b, true, tol, tol)
                                                               : StretchWithinAs(a, b, true, smallTol, inf))
                    ? 1
                    : 0;
        }
        return known == 1;
    };
    // Whether the links join the points i and j: 1 where every link between
    // them holds, 0 where one fails, -1 where the chain does not stand for
    // their stretch (the points' own gaps wider than tol, for the first two
    // kinds; the second curve turning back, a seam between).
    auto chained = [&](uint32_t i, uint32_t j, int kind) {
        uint32_t lo = rank[i], hi = rank[j];
        if (hi < lo) std::swap(lo, hi);
        const MbCrossPoint &a = rec(lo), &b = rec(hi);
        if (foreign[hi] != foreign[lo] || (kind != kSmallLink && wide[hi + 1] != wide[lo])) return -1;
        if (rises[hi] != rises[lo] && falls[hi] != falls[lo]) return -1;
        if (!(b.t1 - a.t1 <= halfPeriod(*a.curve1)) || !(std::fabs(b.t2 - a.t2) <= halfPeriod(*a.curve2)))
            return -1;
        uint32_t r = lo;
        while (r < hi) {
            if (far[kind][r] > r) {
                r = far[kind][r];
                continue;
            }
            if (!link(kind, r)) break;
            ++r;
        }
        far[kind][lo] = std::max(far[kind][lo], std::min(r, hi));
        return r >= hi ? 1 : 0;
    };
    // Whether two points join: of the same curves, within reach, and the
    // curves within the tolerance of each other all along between them (a
    // point off the curves, a search that stalled on the stretch, held to
    // its own gap).
    // The answers are kept: a byte a pair (-1 not asked) where the points
    // are few enough for a table of every pair, else a map.
    constexpr size_t kJoinTable = 2048;
    std::vector<signed char> joinTable(n <= kJoinTable ? n * n : 0, -1);
    std::unordered_map<uint64_t, bool> joins;
    auto joinable = [&](uint32_t i, uint32_t j) {
        if (j < i) std::swap(i, j);
        const uint64_t key = uint64_t(i) << 32 | j;
        signed char* cell = joinTable.empty() ? nullptr : &joinTable[size_t(i) * n + j];
        if (cell && *cell >= 0) return *cell == 1;
        if (!cell) {
            const auto known = joins.find(key);
            if (known != joins.end()) return known->second;
        }
        const MbCrossPoint &a = result[along[i].k], &b = result[along[j].k];
        const double within = std::max({tol, along[i].gap, along[j].gap});
        // A crossing joins another point only where the curves stay within
        // the tolerance (or the points' own gaps) all along between them:
        // two crossings, or a touch and a crossing, with a dip between them
        // a little deeper than that are two places, each with its own change
        // of side.
        const bool crossing = a.state == 0 || b.state == 0;
        const double parted = crossing ? within : std::numeric_limits<double>::infinity();
        auto bounded = [&](int kind, double bound, double part) {
            const int chain = crossing || kind == kTouchLink ? chained(i, j, kind) : -1;
            if (chain >= 0) return chain == 1;
            return bounds++ < kBounds && StretchWithinAs(a, b, crossing, bound, part);
        };
        const bool join = a.curve1 == b.curve1 && a.curve2 == b.curve2 && a.p.DistanceToPoint(b.p) <= reach &&
                          bounded(crossing ? kCrossingLink : kTouchLink, within, parted) &&
                          (a.state == b.state || a.p.DistanceToPoint(b.p) <= apart ||
                           bounded(kSmallLink, smallTol, std::numeric_limits<double>::infinity()) ||
                           (bounds++ < kBounds && SidesAgreeBeyond(a, b, tol)));
        if (cell)
            *cell = join ? 1 : 0;
        else
            joins.emplace(key, join);
        return join;
    };
    // Groups join whole, and only where every point of one joins every
    // point of the other: no chain of joins takes in a point that would not
    // join each of the others alone (a crossing beside a stretch along
    // which the curves lie).
    std::vector<std::vector<uint32_t>> members(along.size());
    for (size_t i = 0; i < along.size(); ++i) {
        along[i].group = uint32_t(i);
        members[i] = {uint32_t(i)};
    }
    bool merged = false;
    for (size_t i = 0; i < along.size(); ++i) {
        const MbCrossPoint& a = result[along[i].k];
        for (size_t j = i + 1; j < along.size(); ++j) {
            if (result[along[j].k].p.x - a.p.x > reach) break;
            const uint32_t gi = along[i].group, gj = along[j].group;
            if (gi == gj || !joinable(uint32_t(i), uint32_t(j))) continue;
            bool all = true;
            for (size_t x = 0; x < members[gi].size() && all; ++x)
                for (size_t y = 0; y < members[gj].size() && all; ++y)
                    all = joinable(members[gi][x], members[gj][y]);
            if (!all) continue;
            for (const uint32_t m : members[gj]) along[m].group = gi;
            members[gi].insert(members[gi].end(), members[gj].begin(), members[gj].end());
            members[gj].clear();
            merged = true;
        }
    }
    // A record taken into a group by a farther point while it lies nearer
    // to a record left alone, which it joins, goes with that record: the
    // record of a seam or knot just beside a touch, taken by a crossing
    // past a dip beyond it that does not join the touch, would otherwise
    // give the crossing's point at the seam and the touch twice. Points lie
    // in the order of x: only those within reach of it in x are looked at.
    // spacing[m] is the distance from m's point to the nearest other point
    // of its group (NaN where one is NaN away), kept until m's group changes.
    constexpr double kUnknown = -1.0;
    std::vector<double> spacing(merged ? along.size() : 0, kUnknown);
    auto spacingOf = [&](uint32_t m) {
        double& s = spacing[m];
        if (s != kUnknown) return s;
        const MbCartPoint& p = result[along[m].k].p;
        s = std::numeric_limits<double>::infinity();
        for (const uint32_t o : members[along[m].group]) {
            if (o == m) continue;
            const double d = p.DistanceToPoint(result[along[o].k].p);
            if (!(d >= s)) s = d;
            if (std::isnan(s)) break;
        }
        return s;
    };
    for (size_t t = 0; t < along.size() && merged; ++t) {
        const uint32_t gt = along[t].group;
        if (members[gt].size() != 1) continue;
        const MbCrossPoint& lone = result[along[t].k];
        size_t first = t;
        while (first > 0 && lone.p.x - result[along[first - 1].k].p.x <= reach) --first;
        for (size_t m = first; m < along.size(); ++m) {
            if (result[along[m].k].p.x - lone.p.x > reach) break;
            const uint32_t g = along[m].group;
            if (g == gt || members[g].size() < 2) continue;
            const MbCrossPoint& r = result[along[m].k];
            const double d = r.p.DistanceToPoint(lone.p);
            if (!(d <= reach)) continue;
            if (!(d < spacingOf(uint32_t(m))) || !joinable(uint32_t(t), uint32_t(m))) continue;
            auto& from = members[g];
            from.erase(std::find(from.begin(), from.end(), uint32_t(m)));
            along[m].group = gt;
            members[gt].push_back(uint32_t(m));
            for (const uint32_t group : {g, gt})
                for (const uint32_t o : members[group]) spacing[o] = kUnknown;
            break;
        }
    }
    if (!merged) {
        for (const Along& a : along) labelLone(a);
        return;
    }
    // The best of each group: on both curves first, then the most nearly
    // parallel, else the nearest pair of points.
    auto better = [&](const Along& a, const Along& b) {
        const bool onA = a.gap <= tol, onB = b.gap <= tol;
        if (onA != onB) return onA;
        return onA ? a.sine < b.sine : a.gap < b.gap;
    };
    std::vector<uint32_t> best(along.size(), UINT32_MAX);
    for (size_t i = 0; i < along.size(); ++i) {
        const uint32_t g = along[i].group;
        if (best[g] == UINT32_MAX || better(along[i], along[best[g]])) best[g] = uint32_t(i);
    }
    std::vector<char> drop(end - from, 0);
    for (size_t i = 0; i < along.size(); ++i) {
        const uint32_t g = along[i].group;
        if (best[g] != i) {
            drop[along[i].k - from] = 1;
            continue;
        }
        // The group's first and last records along the first curve.
        MbCrossPoint& r = result[along[i].k];
        uint32_t first = along[i].k, last = first;
        double low = 0.0, high = 0.0;
        bool group = false;
        for (size_t j = 0; j < along.size(); ++j) {
            if (j == i || along[j].group != g) continue;
            group = true;
            const double d = AlongFrom(*r.curve1, r.t1, result[along[j].k].t1);
            if (d < low) low = d, first = along[j].k;
            if (d > high) high = d, last = along[j].k;
        }
        if (!group) {
            labelLone(along[i]);
            continue;
        }
        MbCartPoint p1, p2;
        r.curve1->PointOn(r.t1, p1);
        r.curve2->PointOn(r.t2, p2);
        r.p = Midway(p1, p2);
        // One contact: a touch where the first curve lies on one side of
        // the second beyond both ends of the group, a crossing where it
        // passes over (the curves cross an odd number of times within it;
        // they stay within the tolerance all along the group, and a touch
        // and a crossing there are one crossing). A group whose ends lie no
        // farther apart than 1e-4 of the size and that holds a tangency at a
        // point where the curves meet (tangentAtAPoint, the curves' points
        // there within rounding: meetsAt) is that tangency, a touch; a
        // curve that comes nearest to the other there without meeting it,
        // having crossed it at a small angle a little before (within the
        // tolerance all the way), is labelled by its sides like any other
        // group; a curve that lies on its mirror image to rounding over a
        // stretch, its records' tangents parallel, and leaves it on the
        // other side crosses it.
        // Where a record outside the group
        // lies between the group and the place a side was found (a
        // crossing beyond a dip deeper than the tolerance, but not twice
        // it), the change of side may be that record's: a short group is a
        // touch then.
        // A curve against a straight one is left to the changes of side of
        // its distance (KeepSideChanges), but for a group that is a stretch
        // along which the curves lie on each other (not found to part by a
        // thousandth of the tolerance): the distance changes side through a
        // stretch of zeros there, which the changes do not see, and the
        // sides beyond the group's ends tell, as they tell a common
        // stretch's ends.
        const bool stretch = result[first].p.DistanceToPoint(result[last].p) > 10.0 * apart;
        const bool onEachOther =
            audited && stretch && StretchWithinAs(result[first], result[last], false, tol, 1e-3 * tol);
        const Along* parallel = nullptr;
        for (const Along& q : along)
            if (q.group == g && (!parallel || q.sine < parallel->sine)) parallel = &q;
        if ((audited && !onEachOther) || (!stretch && tangentAtAPoint(*parallel) && meetsAt(*parallel))) {
            r.state = 1;
        } else {
            double lo = 0.0, hi = 0.0;
            int sides[2];
            r.state = ContactState(result[first], result[last], tol, lo, hi, sides);
            // A short group with a tangency near its most nearly parallel
            // record, or between its ends, is a touch too: looked for only
            // where the sides tell of a crossing, the one state it changes.
            if (r.state == 0 && !stretch &&
                (tangentNear(result[parallel->k]) ||
                 tangentBetween(*r.curve1, *r.curve2, result[first].t1, result[first].t2, result[last].t1)))
                r.state = 1;
            // The records of other contacts between the group and the
            // places its sides were found: the nearest one beyond either
            // end (near[0] before the first, near[1] past the last), and
            // whether one lies among the group's own.
            bool passed = false, among = false;
            int64_t near[2] = {-1, -1};
            double nearest[2] = {0.0, 0.0};
            auto member = [&](uint32_t k) {
                for (const Along& m : along)
                    if (m.k == k && m.group == g) return true;
                return false;
            };
            auto note = [&](uint32_t k, double d) {
                passed = true;
                if (d > low && d < high) return among = true;
                const int side = d <= low ? 0 : 1;
                if (near[side] < 0 || std::fabs(d) < std::fabs(nearest[side]))
                    near[side] = k, nearest[side] = d;
                return false;
            };
            if (r.state == 0) VisitRecordsAlong(result, from, end, r, lo - r.t1, hi - r.t1, member, note);
            // Where a record of another contact lies beyond an end, the
            // side there is taken where the curves first part by more than
            // the tolerance short of it; the contact stays a crossing only
            // where the sides so taken still differ.
            if (passed && !among && !stretch) {
                const uint32_t ends[2] = {first, last};
                for (int side = 0; side < 2; ++side) {
                    if (near[side] < 0) continue;
                    sides[side] = SideBeforeRecord(result[ends[side]], result[uint32_t(near[side])], tol);
                    if (sides[side] == kNotParted) sides[side] = 0;
                }
                passed = sides[0] == 0 || sides[1] == 0;
                if (!passed) r.state = sides[0] != sides[1] ? 0 : 1;
            }
            if (passed && !stretch) r.state = 1;
        }
        // A touch where the curves only come within the tolerance names the
        // nearest pair: a search that met them within LengthEps there stops
        // at points a little along from square to the curves, its point off
        // each by more than half their distance.
        if (along[i].gap > CoordinateRounding(r.p)) nearestPair(along[i]);
    }
    RemoveMarked(result, from, drop);
}

// Drops the touches among the records [from, end) of one pair that only
// lie on the approach to a nearer touch: a search that stalled where two
// curves come together at a small angle leaves points along the approach,
// out of the reach of the merge from the place they approach. A touch
// whose curves' points lie apart beyond the rounding of its coordinates is
// dropped where another touch of the pair lies nearer and the curves stay
// within its own gap all along between them (by the bound of
// StretchWithin, at most kBounds pairs): the place where the curves come
// nearest stays, and so does every crossing and every touch where the
// curves meet. So is a touch on the approach to a nearer crossing, where
// the curves nowhere part by more than its gap between them (a touch
// where they come nearest, their distance rising on either side, stays
// beside a crossing).
void DropApproaches(SArray<MbCrossPoint>& result, uint32_t from) {
    auto kept = [&](const MbCrossPoint& r) { return (r.state == 0 || r.state == 1) && r.curve1 && r.curve2; };
    bool touch = false;
    for (uint32_t k = from; k < result.Count() && !touch; ++k)
        touch = result[k].state == 1 && kept(result[k]);
    if (!touch) return;
    std::vector<std::pair<uint32_t, double>> records;
    for (uint32_t k = from; k < result.Count(); ++k) {
        const MbCrossPoint& r = result[k];
        if (kept(r))
            records.emplace_back(k, PointAt(*r.curve1, r.t1).DistanceToPoint(PointAt(*r.curve2, r.t2)));
    }
    if (records.size() < 2) return;
    constexpr int kBounds = 256;
    int bounds = 0;
    std::vector<char> drop(result.Count() - from, 0);
    for (const auto& [k, gap] : records) {
        if (result[k].state != 1 || !(gap > CoordinateRounding(result[k].p))) continue;
        for (const auto& [j, nearer] : records) {
            if (!(nearer < gap) || drop[j - from]) continue;
            const MbCrossPoint &a = result[k], &b = result[j];
            if (a.curve1 != b.curve1 || a.curve2 != b.curve2 || bounds++ >= kBounds) continue;
            const double parted = b.state == 1 ? std::numeric_limits<double>::infinity() : gap;
            if (StretchWithin(a, b, gap, parted)) {
                drop[k - from] = 1;
                break;
            }
        }
    }
    RemoveMarked(result, from, drop);
}

// How many knots ahead of a slide's end, on each curve, are tried for the
// touch the slide was making for (KnotAhead).
constexpr int kKnotsAhead = 4;

// Where a touch's slide ends with the distance still falling, the touch it
// makes for may lie at a knot ahead: at a touch of high order at a knot
// (four poles of an order 5 curve on a line) the curves stay within the
// tolerance for a long way either side, and within the rounding for a
// hundredth of a span, while the distance rises from the knot only as the
// fourth power of the way. The slide's bounded steps end on that flat
// approach. The knots of either curve ahead of the slide's end (the way it
// went), nearest first, kKnotsAhead of them, are tried: the first whose
// point lies on the other curve to the rounding of its coordinates, the
// curves staying within the touch's gap all the way from it
// (StretchWithin), is the place (t1, t2 set to it). Of both curves' the
// nearer along the first curve.
bool KnotAhead(const MbCrossPoint& r, double best, double bestFoot, double gap, double& t1, double& t2) {
    double nearest = std::numeric_limits<double>::infinity();
    for (const bool first : {true, false}) {
        const MbCurve2D &c = first ? *r.curve1 : *r.curve2, &other = first ? *r.curve2 : *r.curve1;
        if (c.IsA() != ct_Nurbs || c.IsClosed()) continue;
        const double from = first ? r.t1 : r.t2, to = first ? best : bestFoot, way = to - from;
        if (way == 0.0) continue;
        std::vector<double> ahead;
        for (const double k : static_cast<const MbNurbs&>(c).GetKnots())
            if (k > c.GetTMin() && k < c.GetTMax() && (k - to) * way >= 0.0 &&
                (ahead.empty() || k != ahead.back()))
                ahead.push_back(k);
        std::sort(ahead.begin(), ahead.end(),
                  [&](double a, double b) { return std::fabs(a - to) < std::fabs(b - to); });
        if (ahead.size() > size_t(kKnotsAhead)) ahead.resize(size_t(kKnotsAhead));
        for (const double k : ahead) {
            double u = first ? bestFoot : best;
            const MbCartPoint p = PointAt(c, k), q = LocalFoot(other, p, u);
            if (!(p.DistanceToPoint(q) <= CoordinateRounding(Midway(p, q)))) continue;
            MbCrossPoint at = r;
            at.t1 = first ? k : u;
            at.t2 = first ? u : k;
            if (!StretchWithin(r, at, gap)) continue;
            const double along = std::fabs(AlongFrom(*r.curve1, r.t1, at.t1));
            if (along < nearest) {
                nearest = along;
                t1 = at.t1;
                t2 = at.t2;
            }
            break;
        }
    }
    return nearest < std::numeric_limits<double>::infinity();
}

// Slides a touch of the records from `from` on along its first curve the
// way the distance to the second falls, to where it turns: steps doubling
// from 1e-9 of the range out to 1e-3 of it, then golden sections of the
// last two. Newton's steps about a place where the curves only come near,
// at a knot where the curvature jumps, stop short of that turn (8.9e-5 of
// the parameter before it, the curves' points 3 % farther apart than
// there). The touch stays where it was if the curves meet at the turn (it
// lay on the approach to a crossing or a touch of their own) or if another
// record of the pair lies on the way there (each place keeps its own
// point).
void SlideToNearest(SArray<MbCrossPoint>& result, uint32_t from, uint32_t k, double gap) {
    MbCrossPoint& r = result[k];
    const MbCurve2D &c1 = *r.curve1, &c2 = *r.curve2;
    const double lo = c1.GetTMin(), hi = c1.GetTMax(), range = hi - lo;
    if (!(range > 0.0) || !std::isfinite(range)) return;
    const bool closed = c1.IsClosed();
    auto distance = [&](double s, double& u) {
        if (!closed) s = std::clamp(s, lo, hi);
        const MbCartPoint p = PointAt(c1, s);
        return LocalFoot(c2, p, u).DistanceToPoint(p);
    };
    double best = r.t1, bestFoot = r.t2;
    double bestGap = distance(best, bestFoot), step = 1e-9 * range, u = bestFoot;
    if (!std::isfinite(bestGap)) return;
    if (!(distance(best + step, u) < bestGap)) {
        step = -step;
        u = bestFoot;
        if (!(distance(best + step, u) < bestGap)) return;
    }
    double a = best, b = best;
    for (int i = 0; i < 21; ++i) {
        u = bestFoot;
        const double s = best + step, d = distance(s, u);
        b = s;
        if (!(d < bestGap)) break;
        a = best;
        best = s;
        bestGap = d;
        bestFoot = u;
        step *= 2.0;
    }
    constexpr double kGolden = 0.6180339887498949;
    for (int i = 0; i < 48; ++i) {
        const double x = b - kGolden * (b - a), y = a + kGolden * (b - a);
        double ux = bestFoot, uy = bestFoot;
        const double dx = distance(x, ux), dy = distance(y, uy);
        if (dx < bestGap) best = x, bestGap = dx, bestFoot = ux;
        if (dy < bestGap) best = y, bestGap = dy, bestFoot = uy;
        (dx < dy ? b : a) = dx < dy ? y : x;
    }
    if (!closed) best = std::clamp(best, lo, hi);
    // Still apart at the slide's end: the touch ahead at a knot, where the
    // curves meet, is where it goes.
    const bool atKnot =
        bestGap > CoordinateRounding(PointAt(c1, best)) && KnotAhead(r, best, bestFoot, gap, best, bestFoot);
    const MbCartPoint p1 = PointAt(c1, best), p2 = PointAt(c2, bestFoot);
    if (!atKnot && (!(bestGap < gap) || !(p1.DistanceToPoint(p2) > CoordinateRounding(Midway(p1, p2)))))
        return;
    auto offset = [&](double t) { return AlongFrom(c1, r.t1, t); };
    const double moved = offset(best), low = std::min(0.0, moved), high = std::max(0.0, moved);
    auto own = [&](uint32_t j) { return j == k; };
    auto any = [](uint32_t, double) { return true; };
    if (VisitRecordsAlong(result, from, result.Count(), r, low, high, own, any)) return;
    for (const auto& [c, t] : {std::pair<const MbCurve2D*, double*>{&c1, &best}, {&c2, &bestFoot}}) {
        const double start = c->GetTMin(), length = c->GetTMax() - start;
        if (c->IsClosed() && length > 0.0) *t -= length * std::floor((*t - start) / length);
    }
    r.t1 = best;
    r.t2 = bestFoot;
    r.p = Midway(p1, p2);
}

// The touches among the records from `from` on whose curves' points lie
// apart beyond the rounding of their coordinates (the curves only come
// within the tolerance there) slide to the nearest pair. Done once the
// touches on the approach to a nearer one are dropped (DropApproaches
// measures each against its own gap, and a touch on the approach that had
// slid nearer would stay beside the nearer one).
void SlideTouchesToNearest(SArray<MbCrossPoint>& result, uint32_t from) {
    for (uint32_t k = from; k < result.Count(); ++k) {
        const MbCrossPoint& r = result[k];
        if (r.state != 1 || !r.curve1 || !r.curve2) continue;
        const double gap = PointAt(*r.curve1, r.t1).DistanceToPoint(PointAt(*r.curve2, r.t2));
        if (gap > CoordinateRounding(r.p)) SlideToNearest(result, from, k, gap);
    }
}

// Whether two of the records from `from` on lie within eps of each other in
// both coordinates: every pair of a few records, else the records in the
// order of x, each against those after it within eps.
bool AnyTwoWithin(const SArray<MbCrossPoint>& result, uint32_t from, double eps) {
    const uint32_t end = result.Count();
    auto within = [eps](const MbCartPoint& a, const MbCartPoint& b) {
        return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
    };
    constexpr uint32_t kFew = 32;
    if (end - from <= kFew) {
        for (uint32_t k = from + 1; k < end; ++k)
            for (uint32_t j = from; j < k; ++j)
                if (within(result[j].p, result[k].p)) return true;
        return false;
    }
    std::vector<MbCartPoint> byX;
    byX.reserve(end - from);
    for (uint32_t k = from; k < end; ++k) byX.push_back(result[k].p);
    std::sort(byX.begin(), byX.end(), [](const MbCartPoint& a, const MbCartPoint& b) { return a.x < b.x; });
    for (size_t k = 0; k < byX.size(); ++k)
        for (size_t j = k + 1; j < byX.size() && byX[j].x - byX[k].x < eps; ++j)
            if (within(byX[k], byX[j])) return true;
    return false;
}

// Whether a curve has corners between smooth pieces met in closed form: a
// polyline or a contour.
bool Tipped(const MbCurve2D& c) { return c.IsA() == ct_Polyline || c.IsA() == ct_Contour; }

// Keeps one of the records from `from` on of a curve pair that lie at the
// same point (SamePointDistance), chosen by TakesOverSamePoint: a line or
// circle passing just beside a sharp tip of a polyline crosses both legs
// within LengthEps of each other. The closed forms put every point on both
// curves. Only a polyline or a contour has such a tip: the closed forms of
// lines, circles and their pieces give two points of a pair apart.
void KeepOneAtSamePoint(const MbCurve2D& first, const MbCurve2D& second, SArray<MbCrossPoint>& result,
                        uint32_t from) {
    const uint32_t end = result.Count();
    if (end - from < 2 || !AnyTwoWithin(result, from, Math::LengthEps)) return;
    if (!Tipped(first) && !Tipped(second)) return;
    std::vector<char> drop(end - from, 0);
    bool any = false;
    for (uint32_t k = from + 1; k < end; ++k) {
        for (uint32_t j = from; j < k; ++j) {
            MbCrossPoint &kept = result[j], &r = result[k];
            if (drop[j - from] || kept.curve1 != r.curve1 || kept.curve2 != r.curve2 || !r.curve1 ||
                !r.curve2)
                continue;
            const double d = kept.p.DistanceToPoint(r.p);
            if (!(d < Math::LengthEps) || !(d < SamePointDistance(*r.curve1, *r.curve2))) continue;
            const double tol = ContactTolerance(PairExtent(*r.curve1, *r.curve2));
            if (TakesOverSamePoint(*r.curve1, *r.curve2, r, kept, tol)) kept = r;
            drop[k - from] = 1;
            any = true;
            break;
        }
    }
    if (any) RemoveMarked(result, from, drop);
}

// --- one order of the two curves, whichever is handed first -----------------

// A key of a double that orders every bit pattern (NaNs and signed zeros
// too) as the numbers order where they are comparable.
uint64_t OrderKey(double v) {
    const uint64_t u = std::bit_cast<uint64_t>(v);
    return (u >> 63) != 0 ? ~u : u | (uint64_t(1) << 63);
}

int CompareKeys(double a, double b) {
    const uint64_t x = OrderKey(a), y = OrderKey(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

// The stream record of a curve: the whole of its data.
std::vector<uint8_t> CurveRecord(const MbCurve2D& c) {
    membuf image;
    {
        writer out(image, iobuf::kModeWrite);
        out.writeObjectPointer(&c);
    }
    reader in(image, iobuf::kModeRead);
    std::vector<uint8_t> bytes(in.remaining());
    in.readBytes(bytes.data(), bytes.size());
    return bytes;
}

// The first of two lists of numbers of one length to hold a number that
// differs from the other's: negative where it is a's, positive where it is
// b's, 0 where none does.
template <size_t N>
int CompareLists(const std::array<double, N>& a, const std::array<double, N>& b) {
    for (size_t i = 0; i < N; ++i)
        if (const int c = CompareKeys(a[i], b[i])) return c;
    return 0;
}

// The numbers that define the simplest curves, read off their data.
std::array<double, 4> PlainData(const MbLineSegment& s) {
    return {s.point1.x, s.point1.y, s.point2.x, s.point2.y};
}
std::array<double, 3> PlainData(const MbCircle& c) { return {c.centre.x, c.centre.y, c.radius}; }
std::array<double, 4> PlainData(const MbLine& l) {
    return {l.origin.x, l.origin.y, l.direction.x, l.direction.y};
}
std::array<double, 3> PlainData(const MbTrimmedCurve& t) {
    return {t.GetT1(), t.GetT2(), double(t.GetSense())};
}
// A segment's and an arc's own line and circle.
std::array<double, 4> PlainData(const MbLineSeg& s) { return PlainData(s.Line()); }
std::array<double, 3> PlainData(const MbArc& a) { return PlainData(a.Circle()); }

// The order of two curves of one of the simplest classes (kind) by the
// numbers that define them, read off their data without evaluating either:
// the ends of a segment, the centre and radius of a circle, a line's origin
// and direction, a segment's or an arc's own line or circle (never shared)
// and its parameters. 0 where those agree, and for curves of other classes.
int ComparePlainData(const MbCurve2D& a, const MbCurve2D& b, int kind) {
    // The same numbers of two curves of one class C.
    auto same = [&]<class C>(const C*) {
        return CompareLists(PlainData(static_cast<const C&>(a)), PlainData(static_cast<const C&>(b)));
    };
    switch (kind) {
    case ct_LineSegment: return same(static_cast<const MbLineSegment*>(nullptr));
    case ct_Circle: return same(static_cast<const MbCircle*>(nullptr));
    case ct_Line: return same(static_cast<const MbLine*>(nullptr));
    case ct_LineSeg:
    case ct_Arc: {
        const auto &x = static_cast<const MbTrimmedCurve&>(a), &y = static_cast<const MbTrimmedCurve&>(b);
        if (!x.GetBasis() || !y.GetBasis()) return 0;
        const int c = kind == ct_LineSeg ? same(static_cast<const MbLineSeg*>(nullptr))
                                         : same(static_cast<const MbArc*>(nullptr));
        return c != 0 ? c : CompareLists(PlainData(x), PlainData(y));
    }
    default: return 0;
    }
}

// A total order of curves by their data, the same whichever of two is
// asked first: the class codes of the pair table, the class, the data that
// defines the simplest classes (read without evaluating either curve), the
// parameter range and the points at its ends and at three places between,
// bit for bit (curves of one geometry in two representations differ there
// by rounding, if at all), and, where all those agree, the stream records.
// Negative where a goes first, positive where b does, 0 for curves of the
// same data.
int CompareCurves(const MbCurve2D& a, const MbCurve2D& b) {
    const int sa = a.SubType1(), sb = b.SubType1();
    if (sa != sb) return sa > sb ? -1 : 1;
    const int kind = a.IsA(), kindB = b.IsA();
    if (kind != kindB) return kind < kindB ? -1 : 1;
    if (kind == ct_Nurbs) {
        const int ka = static_cast<const MbNurbs&>(a).GetDegree(),
                  kb = static_cast<const MbNurbs&>(b).GetDegree();
        if (ka != kb) return ka < kb ? -1 : 1;
    }
    if (const int c = ComparePlainData(a, b, kind)) return c;
    const double amin = a.GetTMin(), amax = a.GetTMax(), bmin = b.GetTMin(), bmax = b.GetTMax();
    if (const int c = CompareKeys(amin, bmin)) return c;
    if (const int c = CompareKeys(amax, bmax)) return c;
    for (const double f : {0.0, 1.0, 0.5, 0.25, 0.75}) {
        const double ta = std::isfinite(amax - amin) ? amin + (amax - amin) * f : f,
                     tb = std::isfinite(bmax - bmin) ? bmin + (bmax - bmin) * f : f;
        const MbCartPoint pa = PointAt(a, ta), pb = PointAt(b, tb);
        if (const int c = CompareKeys(pa.x, pb.x)) return c;
        if (const int c = CompareKeys(pa.y, pb.y)) return c;
    }
    const std::vector<uint8_t> ra = CurveRecord(a), rb = CurveRecord(b);
    if (ra.size() != rb.size()) return ra.size() < rb.size() ? -1 : 1;
    const int c = ra.empty() ? 0 : std::memcmp(ra.data(), rb.data(), ra.size());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// The sides beyond a common stretch's ends tell whether it is a crossing
// (as they tell a group of records of one contact: ContactState).
StretchSides StretchContact(double tol) {
    return [tol](const MbCrossPoint& first, const MbCrossPoint& last) {
        double lo = 0.0, hi = 0.0;
        int sides[2];
        const unsigned char state = ContactState(first, last, tol, lo, hi, sides);
        return sides[0] != 0 && sides[1] != 0 ? int(state) : -1;
    };
}

// The intersection of the pair in the order given; with openEnds, the
// meetings beyond an open end of either curve are given at that end or
// dropped (KeepAtOpenEnds).
void IntersectInOrder(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result,
                      bool openEnds);
// IntersectTwoCurves with the meetings beyond an open end of either curve
// left where the routines found them: a contour's pieces and a segment's
// line, whose ends are not the curve's, are intersected this way.
void IntersectAsPieces(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result,
                       bool openEnds = false);
void MergeSearchedPoints(const MbCurve2D& first, const MbCurve2D& second, SArray<MbCrossPoint>& result,
                         uint32_t before, bool found, bool sides, const std::vector<MbCrossPoint>& keptOut);

} // namespace

// The pair is intersected in one order of its two curves, that of
// CompareCurves, and the records of the other order exchanged: the search,
// the merge and the labels see the same pair whichever curve is handed
// first.
void IntersectTwoCurves(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result) {
    IntersectAsPieces(first, second, result, true);
}

namespace {

void IntersectAsPieces(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result,
                       bool openEnds) {
    // The merge of the points of a numeric search asks many nearest-point
    // searches of the two curves.
    std::optional<KeptNearestSearches> kept;
    if (first && second && (SolvedNumerically(*first) || SolvedNumerically(*second)))
        kept.emplace(first, second);
    const bool exchanged = first && second && CompareCurves(*first, *second) > 0;
    const uint32_t before = result.Count();
    IntersectInOrder(exchanged ? second : first, exchanged ? first : second, result, openEnds);
    if (openEnds && first && second)
        AddAtOpenEnds(exchanged ? *second : *first, exchanged ? *first : *second, result, before);
    if (!exchanged) return;
    for (uint32_t k = before; k < result.Count(); ++k) {
        ExchangeCurves(result[k]);
    }
}

void IntersectInOrder(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result,
                      bool openEnds) {
    const uint32_t before = result.Count();
    // The touches the merge keeps out inside stretches the curves share:
    // the common-stretch pass answers for each.
    const KeptOutTouches keptOut;
    // A segment of its end points meets the other curve through its line,
    // whose records have been merged and labelled along the whole line
    // already: labelled again on the segment alone, a crossing that a
    // touch beside it took over would not be known as that touch's.
    const bool final = IntersectPair(first, second, result);
    if (openEnds && first && second) KeepAtOpenEnds(*first, *second, result, before);
    if (final) return;
    // Lines, circles and their pieces meet in closed form, one point a
    // touch, each point on both curves; a contour's points are those of its
    // segments, each pair of them merged on its own. The points of a numeric
    // search are one a touch, and lie on both curves to the contact
    // tolerance, once merged (a point a search left beside a touch taken
    // onto the curves first).
    const bool numeric = first && second && first->IsA() != ct_Contour && second->IsA() != ct_Contour &&
                         (SolvedNumerically(*first) || SolvedNumerically(*second));
    DropNotOnBoth(result, before, std::numeric_limits<double>::infinity());
    if (!numeric) {
        if (first && second) KeepOneAtSamePoint(*first, *second, result, before);
        // A polyline or a contour shares stretches with the other curve
        // along its segments: each is given by its ends, or by one point
        // where it is shorter than a common stretch, labelled by the sides
        // beyond it.
        if (first && second && (Tipped(*first) || Tipped(*second)) && result.Count() > before) {
            const double tol = ContactTolerance(PairExtent(*first, *second));
            JoinCommonStretches(result, before, tol, {}, StretchContact(tol));
        }
        return;
    }
    // Those of the pair, its first curve first (the routine may have had
    // the curves the other way round).
    std::vector<MbCrossPoint> touches;
    for (MbCrossPoint r : keptOut.Touches()) {
        if (r.curve1 == second && r.curve2 == first && first != second) ExchangeCurves(r);
        if (r.curve1 == first && r.curve2 == second) touches.push_back(r);
    }
    const bool found = result.Count() > before, sides = ChecksSideChanges(*first, *second);
    if (!found && !sides && touches.empty()) return;
    MergeSearchedPoints(*first, *second, result, before, found, sides, touches);
}

// The points of a numeric search of the pair from `before` on merged, the
// changes of side checked where sides is set, and the common stretches
// joined.
void MergeSearchedPoints(const MbCurve2D& first, const MbCurve2D& second, SArray<MbCrossPoint>& result,
                         uint32_t before, bool found, bool sides, const std::vector<MbCrossPoint>& keptOut) {
    const StretchRoom room;
    const double tol = ContactTolerance(PairExtent(first, second));
    if (found) {
        MergeTouchClusters(result, before);
        DropApproaches(result, before);
        SlideTouchesToNearest(result, before);
        DropNotOnBoth(result, before, tol);
    }
    // A curve against a straight one: every change of side of its exact
    // distance holds a point (a crossing the searches slid past, or that
    // the merge took for a touch along a stretch, is added).
    // A crossing it found to be none, where the curves only come near,
    // is a touch, dropped where it lies on the approach to a nearer one.
    if (sides && KeepSideChanges(first, second, tol, result, before)) {
        DropApproaches(result, before);
        SlideTouchesToNearest(result, before);
    }
    // Curves that coincide from end to end of a stretch meet in it; a
    // touch the merge kept out that no stretch stands for is one.
    // The merge keeps out only touches where the first curve lies within
    // the tolerance of the second (CoincideAbout); one whose parameters
    // name points farther apart all the same (found along a stretch, where
    // the curves' points slide along each other) is not given back as it
    // stands: its point would lie off both curves.
    std::vector<MbCrossPoint> touches;
    for (const MbCrossPoint& r : keptOut)
        if (OnBothWithin(r, tol)) touches.push_back(r);
    JoinCommonStretches(result, before, tol, touches, StretchContact(tol));
}

bool IntersectPair(const MbCurve2D* first, const MbCurve2D* second, SArray<MbCrossPoint>& result) {
    if (!first || !second || first == second) return false;
    // Copies of a curve of closed form meet in no point. Curves searched
    // numerically go on to the search, which meets a copy in the stretch
    // they share: their likeness takes poles within LengthEps for one, and
    // such curves may part by far more than the contact tolerance.
    if (first->IsSame(*second) && !SolvedNumerically(*first) && !SolvedNumerically(*second)) return false;
    // A segment of its end points takes its line's closed forms.
    if (IsEndPointSegment(*first) || IsEndPointSegment(*second)) {
        const bool segFirst = IsEndPointSegment(*first);
        const auto& seg = static_cast<const MbLineSegment&>(segFirst ? *first : *second);
        const MbCurve2D& other = segFirst ? *second : *first;
        const uint32_t firstNew = result.Count();
        if (SegmentCurve(seg, other, result)) {
            if (!segFirst) {
                for (uint32_t k = firstNew; k < result.Count(); ++k) {
                    ExchangeCurves(result[k]);
                }
            }
            return true;
        }
    }
    int a = first->SubType1(), b = second->SubType1();
    if (a < 0 || a >= kKinds || b < 0 || b >= kKinds) return false;
    const MbCurve2D* c1 = first;
    const MbCurve2D* c2 = second;
    const bool exchanged = b < a;
    if (exchanged) {
        std::swap(c1, c2);
        std::swap(a, b);
    }
    const uint32_t firstNew = result.Count();
    const PairRoutine routine = Table().cells[a * kKinds + b];
    if (!routine) return false;
    if (!SkipsExtentTest(a, b) && !ExtentsMeet(*c1, *c2)) return false;
    routine(c1, c2, result);
    for (uint32_t k = firstNew; k < result.Count(); ++k) {
        MbCrossPoint& r = result[k];
        r.curve1 = c1;
        r.curve2 = c2;
        if (exchanged) {
            ExchangeCurves(r);
        }
    }
    if (result.Count() > firstNew && (a == ik_Arc || a == ik_EllipseArc || b == ik_Arc || b == ik_EllipseArc))
        DropBeyondArcEnds(result, firstNew);
    return false;
}

bool SegmentCurve(const MbLineSegment& seg, const MbCurve2D& other, SArray<MbCrossPoint>& result) {
    const double len = seg.point1.DistanceToPoint(seg.point2);
    // A segment of no length is no line: the general way knows it.
    if (!(len >= Math::LengthEps) || !std::isfinite(len)) return false;
    if (IsEndPointSegment(other)) {
        const auto& second = static_cast<const MbLineSegment&>(other);
        const double len2 = second.point1.DistanceToPoint(second.point2);
        if (!(len2 >= Math::LengthEps) || !std::isfinite(len2)) return false;
        SegmentSegment(seg, len, second, len2, result);
        return true;
    }
    const int kind = other.SubType1();
    if (kind == ik_Line) {
        SegmentLine(seg, static_cast<const MbLine&>(other), len, result);
        return true;
    }
    if (!LineHasClosedForm(kind)) return false;
    const MbLine line(seg.point1, MbDirection(seg.point2 - seg.point1));
    SArray<MbCrossPoint> onLine;
    {
        const LineForSegment standsFor(line, seg);
        IntersectAsPieces(&line, &other, onLine);
    }
    for (MbCrossPoint r : onLine) {
        // Distance along the line from point1, taken from the point itself
        // (the routines name the line's parameter in their own ways).
        const double along = (r.p - seg.point1).Dot(MbVector(line.direction));
        double t = 0.0;
        if (!SegmentParameter(along, len, t)) continue;
        r.t1 = t;
        r.curve1 = &seg;
        r.curve2 = &other;
        result.Add(r);
    }
    return true;
}

} // namespace

void IntersectCurveContour(const MbCurve2D* curve, const MbContour* contour, SArray<MbCrossPoint>& result) {
    const bool closed = contour->IsClosed();
    const double tmin = contour->GetTMin(), tmax = contour->GetTMax();
    // The contact tolerance of the contour's size (measured at first need).
    double contourTol = -1.0;
    auto tolerance = [&] {
        if (contourTol < 0.0) {
            MbRect box;
            contour->AddYourGabaritTo(box);
            contourTol =
                box.IsEmpty() ? 0.0 : ContactTolerance(std::hypot(box.xmax - box.xmin, box.ymax - box.ymin));
        }
        return contourTol;
    };
    // Whether a segment's point at t is the seam's: within that tolerance.
    std::optional<MbCartPoint> seam;
    auto atSeam = [&](const MbCurve2D& segment, double t) {
        if (!seam) seam = PointAt(*contour, tmin);
        return PointAt(segment, t).DistanceToPoint(*seam) <= tolerance();
    };
    const size_t count = contour->GetSegmentsCount();
    double offset = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const MbCurve2D* segment = contour->GetSegment(i);
        if (!segment) continue;
        SArray<MbCrossPoint> work;
        IntersectAsPieces(curve, segment, work);
        const double segMin = segment->GetTMin(), segMax = segment->GetTMax();
        // A point a piece's closed form gives beyond the piece's end (an
        // arc's angle is kept to within LengthEps of its end) lies on the
        // piece's extension, at a joint where the next piece goes on: that
        // piece holds the crossing there where the contour crosses. Unless
        // it lies at the joint to the contour's tolerance, it is no point of
        // the contour (a corner that passes a line just short of it, each
        // piece's extension crossing the line beyond the corner).
        auto beyondJoint = [&](const MbCrossPoint& w) {
            const bool before = w.t2<segMin, after = w.t2> segMax;
            if (!(before || after) || segment->IsClosed()) return false;
            if (!closed && (before ? i == 0 : i + 1 == count)) return false;
            return !(PointAt(*segment, before ? segMin : segMax).DistanceToPoint(w.p) <= tolerance());
        };
        for (MbCrossPoint& w : work) {
            if (beyondJoint(w)) continue;
            const double own = w.t2;
            w.t2 = offset + (w.t2 - segMin);
            w.curve2 = contour;
            // The seam of a closed contour has one parameter, its start: the point
            // merges with the same point found on the first segment. A parameter
            // next to the seam takes it only where the point barely moves: a
            // segment that runs fast for its parameter (a long line segment over
            // 0..1) holds a crossing within paramEpsilon of the seam yet apart
            // from it, which keeps its own parameter.
            if (closed &&
                (std::fabs(w.t2 - tmin) < Math::paramEpsilon ||
                 std::fabs(w.t2 - tmax) < Math::paramEpsilon) &&
                atSeam(*segment, own))
                w.t2 = tmin;
            AddOrMergeCrossPoint(result, w, Math::paramEpsilon);
        }
        offset += segMax - segMin;
    }
}
