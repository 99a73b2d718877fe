// The segment-by-segment queries of MbPolyline and its conversions into an
// offset polyline, a contour of line segments and smooth curves through its
// vertices. Segment i runs from points[i] to points[(i + 1) mod count] over
// the parameters [i, i + 1].

#include <algorithm>
#include <cmath>

#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "geometry/splines/spline_helpers.h"

// Without segments the result stays at the starting 1e300, which a caller must read as no distance
// at all.
double MbPolyline::DistanceToPoint(const MbCartPoint& p) const {
    double best = 1e300;
    for (int i = 0; i < segmentCount; ++i)
        best = std::min(best, p.DistanceToLineSeg(Vertex(i), Vertex(i + 1)));
    return best;
}

// Distances are compared strictly, so a point equally near two segments gets the lower index: one
// nearest to vertex 2 of an open polyline is given segment 1. The test best < 0 admits the first
// segment whatever its distance.
int MbPolyline::FindNearestSegment(const MbCartPoint& p) const {
    int best = -1;
    double bestDist = 0.0;
    for (int i = 0; i < segmentCount; ++i) {
        const double d = p.DistanceToLineSeg(Vertex(i), Vertex(i + 1));
        if (best < 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

// The parameter of the foot is the index of the nearest segment plus the fraction along it: a
// quarter of the way along segment 2 gives 2.25.
double MbPolyline::PointProjection(const MbCartPoint& p) const {
    const int a = FindNearestSegment(p);
    if (a < 0) return 0.0;
    const MbCartPoint& P = Vertex(a);
    const MbCartPoint& Q = Vertex(a + 1);
    const MbVector w = Q - P;
    // The quotient below divides by the squared length, so a segment of no length has to leave
    // before it.
    if (std::fabs(w.x) < Math::LengthEps && std::fabs(w.y) < Math::LengthEps) return 0.0;
    // With P = (0, 0), Q = (4, 0) and p = (5, 3) the quotient is 20 / 16 = 1.25, and the clamp
    // puts the foot on Q.
    const double u = std::clamp((p - P).Dot(w) / w.Length2(), 0.0, 1.0);
    double t = a + u;
    CorrectParamToRange(closed, GetTMin(), GetTMax(), t);
    return t;
}

// The nearest segment that has a side decides: 1 when the cross product of its direction with p -
// P is positive, -1 when negative. The result is 0 when p lies on the polyline or when no segment
// gives a side.
int MbPolyline::PointRelative(const MbCartPoint& p) const {
    double best = 1e300;
    int result = 0;
    for (int i = 0; i < segmentCount; ++i) {
        const MbCartPoint& P = Vertex(i);
        const MbCartPoint& Q = Vertex(i + 1);
        const double d = p.DistanceToLineSeg(P, Q);
        if (std::fabs(d) < Math::LengthEps) return 0;
        if (d < best) {
            const MbVector v = p - P, w = Q - P;
            int s = 0;
            if (w.Length() >= Math::LengthEps && v.Length() >= Math::LengthEps) {
                // Dividing by both lengths leaves the sine of the angle between them, so the
                // tolerance does not depend on the size of the figure.
                const double c = w.Cross(v) / (w.Length() * v.Length());
                s = std::fabs(c) < Math::LengthEps ? 0 : c > 0.0 ? 1 : -1;
            }
            // A segment whose prolongation passes through p has no side and must not lower best.
            // Its neighbour meets it at the shared vertex, may be just as near, and can then still
            // decide.
            if (s != 0) {
                best = d;
                result = s;
            }
        }
    }
    return result;
}

namespace {

// Crossings of the polyline's segments with the axis line where coordinate
// `axis` (0 x, 1 y) equals value.
void AxisCrossings(const MbPolyline& pl, int axis, double value, SArray<double>& params) {
    const SArray<MbCartPoint>& pts = pl.GetPoints();
    const uint32_t n = pts.Count();
    auto coord = [axis](const MbCartPoint& p) { return axis == 0 ? p.x : p.y; };
    // A crossing at vertex k turns up twice, from segment k - 1 with u = 1 and from segment k with
    // u = 0, so the parameters go in through unique and not directly.
    UniqueParams unique(params);
    for (int i = 0; i < pl.GetSegmentCount(); ++i) {
        const MbCartPoint& P = pts[uint32_t(i) % n];
        const MbCartPoint& Q = pts[uint32_t(i + 1) % n];
        if (P.IsSame(Q, Math::LengthEps)) continue;
        const double delta = coord(Q) - coord(P);
        if (std::fabs(delta) >= Math::LengthEps) {
            // With coordinates 1 at P and 5 at Q, the value 2 gives u = 0.25, reported on segment
            // 3 as 3.25. The margin FloatEps keeps a crossing at a vertex from being lost to
            // rounding.
            const double u = (value - coord(P)) / delta;
            if (-Math::FloatEps < u && u < 1.0 + Math::FloatEps) unique.Add(i + u);
        } else if (std::fabs(coord(P) - value) < Math::LengthEps) {
            // The segment runs along the line and meets it everywhere; its start stands for the
            // whole overlap.
            unique.Add(i);
        }
    }
}

} // namespace

void MbPolyline::IntersectHorizontal(double y, SArray<double>& params) const {
    AxisCrossings(*this, 1, y, params);
}

void MbPolyline::IntersectVertical(double x, SArray<double>& params) const {
    AxisCrossings(*this, 0, x, params);
}

// Tests each pair i, j with j >= i + 2, so the work grows with the square of the segment count.
// Crossings are appended; result is not emptied.
void MbPolyline::SelfIntersect(SArray<MbCrossPoint>& result) const {
    // Segments joined only through segments of no length are neighbours:
    // their shared vertex is no crossing. On a closed polyline that holds
    // across the start too: the segments after j and those before i (none
    // when i is 0, whose neighbour is the closing segment).
    auto empty = [&](int from, int to) {
        // A range with from >= to holds no segments and counts as empty, which makes the test at
        // the closing segment work for i = 0.
        for (int k = from; k < to; ++k)
            if (Vertex(k).DistanceToPoint(Vertex(k + 1)) > Math::LengthEps) return false;
        return true;
    };
    for (int i = 0; i <= segmentCount - 3; ++i) {
        const MbCartPoint& P1 = Vertex(i);
        const MbVector w1 = Vertex(i + 1) - P1;
        const double l1 = w1.Length();
        if (l1 <= Math::LengthEps) continue;
        // The directions have unit length, so parameters on both lines are distances from P1 and
        // P2 and can be compared with l1 and l2.
        const MbLine line1(P1, MbDirection(w1.x / l1, w1.y / l1));
        for (int j = i + 2; j < segmentCount; ++j) {
            const MbCartPoint& P2 = Vertex(j);
            const MbVector w2 = Vertex(j + 1) - P2;
            const double l2 = w2.Length();
            if (l2 <= Math::LengthEps || empty(i + 1, j) || (closed && empty(j + 1, segmentCount) && empty(0, i)))
                continue;
            const MbLine line2(P2, MbDirection(w2.x / l2, w2.y / l2));
            // Two segments on one line report the start of segment i.
            MbCrossPoint cp;
            if (IntersectLineLine(&line1, &line2, cp) != 1) continue;
            const double s1 = cp.t1, s2 = cp.t2;
            // Written as a negation so that a parameter that is not a number is rejected too.
            if (!(-Math::FloatEps < s1 && s1 < l1 + Math::FloatEps && -Math::FloatEps < s2 &&
                  s2 < l2 + Math::FloatEps))
                continue;
            // From distance to polyline parameter: 3 along a segment of length 4 with i = 1
            // becomes 1.75.
            cp.t1 = i + s1 / l1;
            cp.t2 = j + s2 / l2;
            cp.curve1 = cp.curve2 = this;
            cp.state = 0;
            result.Add(cp);
        }
    }
}

// Both extremes start at vertex 0 with distance 0, so when all vertices lie left of the line the
// right extreme remains parameter 0.
void MbPolyline::Isoclinal(const MbVector& dir, SArray<double>& result) const {
    if (IsDegenerate() || points.IsEmpty()) return;
    MbVector u = dir;
    u.Normalize();
    const MbCartPoint& O = points[0];
    double maxD = 0.0, tMax = 0.0, minD = 0.0, tMin = 0.0;
    for (uint32_t i = 1; i < points.Count(); ++i) {
        // Signed distance from the line, positive to the left: for direction (1, 0) and O at the
        // origin, (2, 3) gives 3 and (2, -1) gives -1.
        const double d = (points[i].y - O.y) * u.x - (points[i].x - O.x) * u.y;
        if (d > 0.0 && d > maxD) {
            maxD = d;
            tMax = i;
        } else if (d <= 0.0 && d < minD) {
            minD = d;
            tMin = i;
        }
    }
    result.Add(tMin);
    if (std::fabs(tMax - tMin) > Math::paramEpsilon) result.Add(tMax);
}

// Each corner becomes the intersection of its two shifted neighbouring segments. A negative d
// shifts to the right; the caller receives a new polyline.
MbCurve2D* MbPolyline::Offset(double d) const {
    const uint32_t n = points.Count();
    SArray<MbCartPoint> pts(n, points.Delta());
    for (const MbCartPoint& p : points) pts.Add(p);
    auto normal = [](const MbCartPoint& a, const MbCartPoint& b) {
        const MbDirection u(a, b);
        return MbVector(-u.y, u.x);
    };
    // Pass i writes vertex i + 1. A closed polyline needs one pass more, whose index wraps to
    // vertex 0.
    const int m = closed ? segmentCount : segmentCount - 1;
    for (int i = 0; i < m; ++i) {
        const MbCartPoint& A = Vertex(i);
        const MbCartPoint& B = Vertex(i + 1);
        const MbCartPoint& C = Vertex(i + 2);
        const MbVector n1 = normal(A, B), n2 = normal(B, C);
        const MbLine l1(A + n1 * d, MbDirection(A, B)), l2(B + n2 * d, MbDirection(B, C));
        MbCartPoint x;
        const uint32_t j = uint32_t(i + 1) % n;
        // Parallel neighbours have no single intersection, so the corner moves along the normal:
        // (0, 0), (1, 0), (2, 0) with d = 0.5 puts the middle one at (1, 0.5).
        pts[j] = IntersectLineLine(l1, l2, x) == 1 ? x : B + n1 * d;
    }
    // The ends of an open polyline have one segment each and move straight along its normal.
    if (!closed && segmentCount >= 1) {
        pts[0] = points[0] + normal(points[0], points[1]) * d;
        pts[n - 1] = points[n - 1] + normal(points[n - 2], points[n - 1]) * d;
    }
    return new MbPolyline(pts, closed);
}

int MbPolyline::ChangeThroughPoint(const MbCartPoint& p) {
    const int n = int(points.Count());
    if (n == 0) return -1;
    double a = PointProjection(p);
    const double sc = segmentCount;
    if (a < 0.0) a = closed && sc > 0.0 ? std::fmod(a, sc) + sc : 0.0;
    if (a > sc) a = closed && sc > 0.0 ? std::fmod(a, sc) : sc;
    int index;
    if (std::fabs(a) <= Math::paramRegion)
        index = 0;
    else if (std::fabs(a - sc) <= Math::paramRegion)
        index = closed ? 0 : n - 1;
    else
        index = (a - std::floor(a) >= 0.5 ? int(std::floor(a)) + 1 : int(std::floor(a))) % n;
    points[uint32_t(index)] = p;
    Rebuild();
    return index;
}

bool MbPolyline::GetSplinePoints(SArray<MbCartPoint>& pts, SArray<double>& params) const {
    const int n = int(points.Count());
    if (n <= 1 || IsDegenerate()) return false;
    // A closed polyline takes one more step, back to points[0], which adds a parameter but no
    // point. A triangle with sides 3, 4, 5 gives 0, 3, 7, 12, mapped at the end to 0, 0.75, 1.75,
    // 3.
    const int m = closed ? n : n - 1;
    double len = 0.0;
    params.Add(0.0);
    pts.Add(points[0]);
    for (int i = 1; i <= m; ++i) {
        const double c = points[uint32_t(i - 1)].DistanceToPoint(points[uint32_t(i % n)]);
        len += c;
        // A vertex on top of its predecessor is dropped with its parameter, unless that would
        // leave a single point at the end of the walk.
        if (c <= Math::paramRegion && !(pts.Count() < 2 && i >= n - 1)) continue;
        if (i < n) pts.Add(points[uint32_t(i)]);
        params.Add(len);
    }
    if (pts.Count() == 2 && std::fabs(pts[0].x - pts[1].x) < Math::paramRegion &&
        std::fabs(pts[0].y - pts[1].y) < Math::paramRegion)
        return false;
    // If the last vertex lies on the first, the closing step adds no parameter. Dropping that last
    // point restores the one surplus parameter a closed curve needs.
    const uint32_t extra = closed ? 1 : 0;
    while (pts.Count() > 2 && params.Count() < pts.Count() + extra) pts.RemoveAt(pts.Count() - 1);
    SetLimitParam(params, GetTMin(), GetTMax());
    return true;
}

// Null when GetSplinePoints refuses the vertices; otherwise the caller owns the new spline.
MbCubicSpline* MbPolyline::CubicSpline() const {
    SArray<MbCartPoint> pts(uint32_t(segmentCount + 1), 2);
    SArray<double> params(uint32_t(segmentCount + 1), 2);
    if (!GetSplinePoints(pts, params)) return nullptr;
    auto* spline = new MbCubicSpline();
    spline->Init(pts, params, closed);
    return spline;
}

MbNurbs* MbPolyline::SmoothNurbs() const {
    SArray<MbCartPoint> pts(uint32_t(segmentCount + 1), 2);
    SArray<double> params(uint32_t(segmentCount + 1), 2);
    if (!GetSplinePoints(pts, params)) return nullptr;
    auto* nurbs = new MbNurbs();
    if (!nurbs->CreateNURBS4(pts, params, closed)) {
        delete nurbs;
        return nullptr;
    }
    return nurbs;
}
