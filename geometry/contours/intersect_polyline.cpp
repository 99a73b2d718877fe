#include "geometry/contours/intersect_polyline.h"

#include <cmath>
#include <utility>

#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/intersect_analytic.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/polyline.h"

namespace {

// The slack of the on-segment test: a single-precision epsilon, absolute.
constexpr double kOnSegmentSlack = 1.1920928955078125e-7;

// One usable segment of a polyline as a line from its first point.
struct PolySegment {
    PolySegment(const MbCartPoint& a, const MbCartPoint& b, double length)
        : line(a, MbDirection((b.x - a.x) / length, (b.y - a.y) / length)), len(length) {}

    MbLine line;
    double len = 0.0;

    bool Contains(double d) const { return -kOnSegmentSlack < d && d < len + kOnSegmentSlack; }
};

// Calls visit(i, segment) for every segment of the polyline longer than
// LengthEps, in index order.
template <typename Visit>
void ForEachSegment(const MbPolyline& polyline, Visit visit) {
    const SArray<MbCartPoint>& pts = polyline.GetPoints();
    const int count = int(pts.Count());
    const int segments = polyline.GetSegmentCount();
    if (count < 2) return;
    for (int i = 0; i < segments; ++i) {
        const MbCartPoint& a = pts[uint32_t(i % count)];
        const MbCartPoint& b = pts[uint32_t((i + 1) % count)];
        const double len = a.DistanceToPoint(b);
        if (len <= Math::LengthEps) continue;
        visit(i, PolySegment(a, b, len));
    }
}

// Handles the records of a two-slot line routine in ascending line parameter
// (the second slot first) and appends those on the segment.
int AppendOnSegment(int i, const PolySegment& seg, MbCrossPoint* r, int n, SArray<MbCrossPoint>& result) {
    int added = 0;
    const int order[2] = {1, 0};
    for (int j : order) {
        if (j >= n || n > 2) continue;
        if (!seg.Contains(r[j].t1)) continue;
        r[j].t1 = i + r[j].t1 / seg.len;
        result.Add(r[j]);
        ++added;
    }
    return added;
}

// Names the two curves in the records from first on, so that no record
// keeps a pointer to a temporary segment line.
void Label(SArray<MbCrossPoint>& result, size_t first, const MbCurve2D* c1, const MbCurve2D* c2) {
    for (size_t k = first; k < result.Count(); ++k) {
        result[uint32_t(k)].curve1 = c1;
        result[uint32_t(k)].curve2 = c2;
    }
}

} // namespace

void IntersectLinePolyline(const MbLine* line, const MbPolyline* polyline, SArray<MbCrossPoint>& result) {
    const size_t first = result.Count();
    ForEachSegment(*polyline, [&](int i, const PolySegment& seg) {
        MbCrossPoint r;
        if (IntersectLineLine(&seg.line, line, r) != 1) return;
        const double d = r.t1;
        if (!seg.Contains(d) && r.state != 1) return;
        MbCrossPoint rec = r;
        rec.t1 = r.t2;
        rec.t2 = i + d / seg.len;
        rec.curve1 = line;
        rec.curve2 = polyline;
        // A crossing at a vertex is seen by both segments meeting there with the
        // same polyline parameter: keep one. Only the points of this call are
        // compared, never records of other curves in the caller's array.
        for (size_t k = first; k < result.Count(); ++k)
            if (std::fabs(result[uint32_t(k)].t2 - rec.t2) < Math::paramEpsilon) return;
        result.Add(rec);
    });
}

void IntersectPolyPoly(const MbPolyline* p1, const MbPolyline* p2, SArray<MbCrossPoint>& result) {
    ForEachSegment(*p1, [&](int i, const PolySegment& s1) {
        ForEachSegment(*p2, [&](int j, const PolySegment& s2) {
            MbCrossPoint r;
            if (IntersectLineLine(&s1.line, &s2.line, r) != 1) return;
            if (!s1.Contains(r.t1) || !s2.Contains(r.t2)) return;
            r.t1 = i + r.t1 / s1.len;
            r.t2 = j + r.t2 / s2.len;
            r.curve1 = p1;
            r.curve2 = p2;
            result.Add(r);
        });
    });
}

int IntersectPolyLineCircle(const MbPolyline* polyline, const MbCircle* circle,
                            SArray<MbCrossPoint>& result) {
    const size_t first = result.Count();
    int added = 0;
    ForEachSegment(*polyline, [&](int i, const PolySegment& seg) {
        MbCrossPoint r[2];
        const int n = IntersectLineCircle(&seg.line, circle, r);
        added += AppendOnSegment(i, seg, r, n, result);
    });
    Label(result, first, polyline, circle);
    return added;
}

void IntersectPolylineLineSeg(const MbPolyline* polyline, const MbLineSeg* seg,
                              SArray<MbCrossPoint>& result) {
    const size_t first = result.Count();
    ForEachSegment(*polyline, [&](int i, const PolySegment& ps) {
        MbCrossPoint r;
        if (IntersectLineLineSeg(&ps.line, seg, r) != 1) return;
        // A collinear segment reports its start, which counts only where it lies
        // on this polyline segment, like any crossing.
        if (!ps.Contains(r.t1)) return;
        r.t1 = i + r.t1 / ps.len;
        result.Add(r);
    });
    Label(result, first, polyline, seg);
}

void IntersectPolyLineArc(const MbPolyline* polyline, const MbArc* arc, SArray<MbCrossPoint>& result) {
    const size_t first = result.Count();
    ForEachSegment(*polyline, [&](int i, const PolySegment& seg) {
        MbCrossPoint r[2];
        const int n = IntersectLineArc(&seg.line, arc, r);
        AppendOnSegment(i, seg, r, n, result);
    });
    Label(result, first, polyline, arc);
}

void IntersectPolyLineCurve(const MbPolyline* polyline, const MbCurve2D* curve,
                            SArray<MbCrossPoint>& result) {
    const size_t first = result.Count();
    ForEachSegment(*polyline, [&](int i, const PolySegment& seg) {
        SArray<MbCrossPoint> work;
        IntersectLineCurve(&seg.line, curve, work);
        for (MbCrossPoint& w : work) {
            if (!seg.Contains(w.t1)) continue;
            w.t1 = i + w.t1 / seg.len;
            result.Add(w);
        }
    });
    Label(result, first, polyline, curve);
}
