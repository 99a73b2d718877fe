#include "geometry/contours/intersect_analytic.h"

#include <algorithm>
#include <cmath>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"

namespace {

bool InRangeOpen(const MbCurve2D& c, double t, double eps) {
    return c.GetTMin() - t < eps && t - c.GetTMax() < eps;
}

// A segment's parameter is the distance along its line: a meeting within
// LengthEps beyond an end is kept, as for a segment of its end points, for
// the pair to judge by the end (which it takes where it lies on the other
// curve to the pair's tolerance).
bool SegInRange(const MbLineSeg& s, double t) { return InRangeOpen(s, t, Math::LengthEps); }
bool ArcInRange(const MbArc& a, double t) { return InRangeOpen(a, t, Math::AngleEps); }

double IntoTrimmed(const MbTrimmedCurve& c, double t) {
    c.ParameterInto(t);
    return t;
}

// The parameter of a point on a circle: its polar angle in [0, 2 pi), a
// whole turn folded to 0. Not snapped to the seam within AngleEps as stored
// angles are: a point 1e-7 of a turn before it lies that far round a circle
// of radius r, 1e-7 r away from the seam.
double CircleAngle(const MbCartPoint& centre, const MbCartPoint& p) {
    const double a = MbCircle::PolarAngle(centre, p);
    return a < Math::PI2 ? a : 0.0;
}

// The point at any parameter, not brought into the range first.
MbCartPoint PointAtAny(const MbCurve2D& c, double t) {
    MbCartPoint p;
    c._PointOn(t, p);
    return p;
}

// Keeps, compacted to the front, the n records whose t2 falls in the arc's
// range, each with curve2 the arc and t2 its own parameter.
int KeepOnArcSecond(const MbArc& arc, MbCrossPoint* r, int n) {
    int k = 0;
    for (int j = 0; j < n; ++j) {
        r[j].curve2 = &arc;
        r[j].t2 = IntoTrimmed(arc, r[j].t2);
        if (ArcInRange(arc, r[j].t2)) r[k++] = r[j];
    }
    return k;
}

// The angle of a on the period, for comparing arc ends that may be stored a
// whole turn apart.
bool SameAngle(double a, double b) {
    double d = std::fmod(std::fabs(a - b), Math::PI2);
    return d <= Math::paramEpsilon || Math::PI2 - d <= Math::paramEpsilon;
}

} // namespace

int IntersectLineLineSeg(const MbLine* line, const MbLineSeg* seg, MbCrossPoint& r) {
    // The segment from its start along its own parameter, the distance,
    // against the whole line.
    MbCartPoint p;
    MbVector u;
    seg->_PointOn(0.0, p);
    seg->_FirstDer(0.0, u);
    const SegmentsMeeting m =
        MeetSegments(p, u, seg->GetTMax(), line->origin, MbVector(line->direction), HUGE_VAL);
    if (m.kind == SegmentsMeeting::apart) return 0;
    r.curve1 = line;
    r.curve2 = seg;
    if (m.kind == SegmentsMeeting::stretch) {
        // A segment on the line: its start, a touch.
        r.t2 = 0.0;
        r.p = p;
        r.t1 = line->PointProjection(r.p);
        r.state = 1;
        return 1;
    }
    r.t1 = m.b;
    r.t2 = m.a;
    line->_PointOn(r.t1, r.p);
    r.state = 0;
    return SegInRange(*seg, r.t2) ? 1 : 0;
}

int IntersectLineCircle(const MbLine* line, const MbCircle* circle, MbCrossPoint* r) {
    const double R = circle->radius;
    if (std::fabs(R) < Math::LengthEps) return 0;
    const MbCartPoint& m = circle->centre;
    const MbDirection& d = line->direction;
    const double dx = line->origin.x - m.x, dy = line->origin.y - m.y;
    const double A = d.x * d.x + d.y * d.y;
    const double B = 2.0 * (d.x * dx + d.y * dy);
    const double C = dx * dx + dy * dy - R * R;
    double x1 = 0.0, x2 = 0.0;
    const int n = QuadraticEquation(A, B, C, x1, x2, Math::QuadraticEps);
    auto fill = [&](MbCrossPoint& rec, double t, unsigned char state) {
        rec.t1 = t;
        line->_PointOn(t, rec.p);
        rec.t2 = CircleAngle(m, rec.p);
        rec.state = state;
    };
    if (n == 2) {
        fill(r[1], x2, 0);
        fill(r[0], x1, 0);
    } else if (n == 1) {
        fill(r[0], x1, 1);
        // The equation takes roots up to 1e-4 apart for one: their midpoint
        // lies inside the circle by the chord's sagitta, h^2 / 2R, which on a
        // small circle is more than its tolerance. Such a line crosses the
        // circle twice, as two circles that overlap by more than theirs do
        // (crossings within LengthEps of each other stay one touch).
        const double foot = r[0].p.DistanceToPoint(m), R0 = std::fabs(R);
        const double half = std::sqrt(std::max((R0 - foot) * (R0 + foot), 0.0));
        if (R0 - foot > ContactTolerance(R0) && 2.0 * half >= Math::LengthEps) {
            fill(r[1], x1 - half, 0);
            fill(r[0], x1 + half, 0);
            return 2;
        }
    }
    return n;
}

int IntersectLineArc(const MbLine* line, const MbArc* arc, MbCrossPoint* r) {
    const int n = IntersectLineCircle(line, &arc->Circle(), r);
    if (n != 1 && n != 2) return n;
    return KeepOnArcSecond(*arc, r, n);
}

namespace {

// IntersectCircleCircle; where arcs of the circles are met (a1 and a2, else
// null), their pair's tolerance holds where it is the smaller: an arc's box
// may be far smaller than its circle.
int CirclesMeeting(const MbCircle* c1, const MbCircle* c2, MbCrossPoint* r, const MbCurve2D* a1,
                   const MbCurve2D* a2) {
    const double R1 = std::fabs(c1->radius), R2 = std::fabs(c2->radius);
    if (R1 < Math::LengthEps || R2 < Math::LengthEps) return 0;
    const MbCartPoint& m1 = c1->centre;
    const MbCartPoint& m2 = c2->centre;
    const double dx = m2.x - m1.x, dy = m2.y - m1.y;
    if (std::fabs(dx) < Math::LengthEps && std::fabs(dy) < Math::LengthEps)
        return std::fabs(R1 - R2) < Math::LengthEps ? -1 : 0;
    // The rims touch where their gap is below the tolerance of the larger
    // circle's size. Otherwise the points are placed from the smaller
    // circle's centre: a along the line to the other centre and h across it,
    // with d^2 - R^2 taken as (d - R)(d + R) so that nothing cancels.
    const double d = std::hypot(dx, dy);
    double tol = ContactTolerance(std::max(R1, R2));
    const double outer = d - (R1 + R2), inner = std::fabs(R1 - R2) - d;
    if (outer > tol || inner > tol) return 0;
    const bool near = std::fabs(outer) <= tol || std::fabs(inner) <= tol;
    if (near && a1 && a2) {
        tol = std::min(tol, ContactTolerance(PairExtent(*a1, *a2)));
        if (outer > tol || inner > tol) return 0;
    }
    const bool firstSmall = R1 < R2;
    const double Rs = firstSmall ? R1 : R2, RL = firstSmall ? R2 : R1;
    const MbCartPoint& ms = firstSmall ? m1 : m2;
    const MbVector u = firstSmall ? MbVector(dx / d, dy / d) : MbVector(-dx / d, -dy / d), n(-u.y, u.x);
    const double a = std::clamp((Rs * Rs + (d - RL) * (d + RL)) / (2.0 * d), -Rs, Rs);
    const double h = std::sqrt(std::max((Rs - a) * (Rs + a), 0.0));
    auto fill = [&](MbCrossPoint& rec, const MbCartPoint& p, unsigned char state) {
        rec.p = p;
        rec.t1 = CircleAngle(m1, rec.p);
        rec.t2 = CircleAngle(m2, rec.p);
        rec.state = state;
    };
    auto across = [&](double v) { return MbCartPoint(ms.x + u.x * a + n.x * v, ms.y + u.y * a + n.y * v); };
    if (std::fabs(outer) <= tol || std::fabs(inner) <= tol || 2.0 * h < Math::LengthEps) {
        // The touch lies midway between the rims on the line of the
        // centres (the chord between two crossings of a long thin lens
        // lies off both rims by its sagitta, h^2 / 2R).
        const MbCartPoint onSmall(ms.x + u.x * std::copysign(Rs, a), ms.y + u.y * std::copysign(Rs, a));
        const MbCartPoint& mL = firstSmall ? m2 : m1;
        MbVector v = onSmall - mL;
        const double l = v.Length();
        const MbCartPoint onLarge = l > 0.0 ? mL + v * (RL / l) : onSmall;
        fill(r[0], Midway(onSmall, onLarge), 1);
        return 1;
    }
    // The first point lies to the left of the way from the first centre.
    fill(r[0], across(firstSmall ? h : -h), 0);
    fill(r[1], across(firstSmall ? -h : h), 0);
    return 2;
}

} // namespace

int IntersectCircleCircle(const MbCircle* c1, const MbCircle* c2, MbCrossPoint* r) {
    return CirclesMeeting(c1, c2, r, nullptr, nullptr);
}

int IntersectCircleLineSeg(const MbCircle* circle, const MbLineSeg* seg, MbCrossPoint* r) {
    const int n = IntersectLineCircle(&seg->Line(), circle, r);
    int k = 0;
    for (int j = 0; j < n; ++j) {
        const double t = IntoTrimmed(*seg, r[j].t1);
        if (!SegInRange(*seg, t)) continue;
        MbCrossPoint kept = r[j];
        kept.t1 = r[j].t2;
        kept.curve1 = r[j].curve2;
        kept.t2 = t;
        kept.curve2 = seg;
        r[k++] = kept;
    }
    return k;
}

int IntersectCircleArc(const MbCircle* circle, const MbArc* arc, MbCrossPoint* r) {
    const int n = CirclesMeeting(circle, &arc->Circle(), r, circle, arc);
    if (n == -1) {
        const double ends[2] = {arc->GetTMin(), arc->GetTMax()};
        for (int j = 0; j < 2; ++j) {
            double t = ends[j];
            arc->ParameterFrom(t);
            NormalizeAngle(t);
            r[j].t1 = t;
            r[j].t2 = ends[j];
            circle->_PointOn(t, r[j].p);
            r[j].curve1 = circle;
            r[j].curve2 = arc;
            r[j].state = 1;
        }
        return 2;
    }
    if (n != 1 && n != 2) return n;
    return KeepOnArcSecond(*arc, r, n);
}

SegmentsMeeting MeetSegments(const MbCartPoint& p1, const MbVector& u1, double l1, const MbCartPoint& p2,
                             const MbVector& u2, double l2) {
    SegmentsMeeting m;
    const MbVector w = p2 - p1;
    const double sine = u1.Cross(u2);
    if (std::fabs(sine) < Math::AngleEps) {
        double lo = 0.0, hi = l1;
        if (!std::isinf(l2)) {
            const double pa = w.Dot(u1), pb = (p2 + u2 * l2 - p1).Dot(u1);
            lo = std::max(0.0, std::min(pa, pb));
            hi = std::min(l1, std::max(pa, pb));
        }
        if (lo - Math::LengthEps > hi) return m;
        // The distance from the second's line of the first's point at s,
        // linear in s: the stretch lies within LengthEps of it where both
        // its ends do.
        auto apart = [&](double s) { return std::fabs((p1 + u1 * s - p2).Cross(u2)); };
        if (apart(lo) < Math::LengthEps && apart(hi) < Math::LengthEps) {
            m.kind = SegmentsMeeting::stretch;
            m.a = lo;
            m.b = hi - lo >= Math::LengthEps ? hi : lo;
            return m;
        }
        // Apart along the whole stretch, or parting within it.
        if (sine == 0.0) return m;
    }
    m.kind = SegmentsMeeting::crossing;
    m.a = w.Cross(u2) / sine;
    m.b = w.Cross(u1) / sine;
    return m;
}

int IntersectLineSegLineSeg(const MbLineSeg* s1, const MbLineSeg* s2, MbCrossPoint* r) {
    // Each segment from its start along its own parameter, the distance.
    MbCartPoint p1, p2;
    MbVector u1, u2;
    s1->_PointOn(0.0, p1);
    s2->_PointOn(0.0, p2);
    s1->_FirstDer(0.0, u1);
    s2->_FirstDer(0.0, u2);
    const SegmentsMeeting m = MeetSegments(p1, u1, s1->GetTMax(), p2, u2, s2->GetTMax());
    auto fill = [&](MbCrossPoint& rec, const MbCartPoint& p, double t1, double t2, unsigned char state) {
        rec.p = p;
        rec.t1 = t1;
        rec.t2 = t2;
        rec.curve1 = s1;
        rec.curve2 = s2;
        rec.state = state;
    };
    if (m.kind == SegmentsMeeting::crossing) {
        if (!SegInRange(*s1, m.a) || !SegInRange(*s2, m.b)) return 0;
        fill(r[0], p1 + u1 * m.a, m.a, m.b, 0);
        return 1;
    }
    if (m.kind != SegmentsMeeting::stretch) return 0;
    // The ends of the stretch the two share.
    auto end = [&](MbCrossPoint& rec, double s) {
        const MbCartPoint p = p1 + u1 * s;
        fill(rec, p, s1->PointProjection(p), s2->PointProjection(p), 1);
    };
    end(r[0], m.a);
    if (m.b == m.a) return 1;
    end(r[1], m.b);
    return 2;
}

int IntersectLineSegArc(const MbLineSeg* seg, const MbArc* arc, MbCrossPoint* r) {
    const int n = IntersectLineCircle(&seg->Line(), &arc->Circle(), r);
    int k = 0;
    for (int j = 0; j < n; ++j) {
        r[j].curve1 = seg;
        r[j].curve2 = arc;
        r[j].t1 = IntoTrimmed(*seg, r[j].t1);
        r[j].t2 = IntoTrimmed(*arc, r[j].t2);
        if (SegInRange(*seg, r[j].t1) && ArcInRange(*arc, r[j].t2)) r[k++] = r[j];
    }
    return k;
}

int IntersectArcArc(const MbArc* a1, const MbArc* a2, MbCrossPoint* r) {
    const int n = CirclesMeeting(&a1->Circle(), &a2->Circle(), r, a1, a2);
    if (n == -1) {
        // Both arcs on one circle: the ends of the common stretches.
        int k = 0;
        const double ends1[2] = {a1->GetT1(), a1->GetT2()};
        const double own1[2] = {a1->GetTMin(), a1->GetTMax()};
        for (int j = 0; j < 2; ++j) {
            const double x = IntoTrimmed(*a2, ends1[j]);
            if (!ArcInRange(*a2, x)) continue;
            MbCrossPoint& rec = r[k++];
            rec.p = PointAtAny(a1->Circle(), ends1[j]);
            rec.t1 = own1[j];
            rec.curve1 = a1;
            rec.t2 = x;
            rec.curve2 = a2;
            rec.state = 1;
        }
        const double ends2[2] = {a2->GetT1(), a2->GetT2()};
        const double own2[2] = {a2->GetTMin(), a2->GetTMax()};
        for (int j = 0; j < 2; ++j) {
            const double f = ends2[j];
            const double x = IntoTrimmed(*a1, f);
            if (!ArcInRange(*a1, x) || SameAngle(f, ends1[0]) || SameAngle(f, ends1[1])) continue;
            MbCrossPoint& rec = r[k++];
            rec.p = PointAtAny(a2->Circle(), f);
            rec.t1 = x;
            rec.curve1 = a1;
            rec.t2 = own2[j];
            rec.curve2 = a2;
            rec.state = 1;
        }
        return k;
    }
    if (n != 1 && n != 2) return n;
    int k = 0;
    for (int j = 0; j < n; ++j) {
        r[j].curve1 = a1;
        r[j].curve2 = a2;
        r[j].t1 = IntoTrimmed(*a1, r[j].t1);
        r[j].t2 = IntoTrimmed(*a2, r[j].t2);
        if (ArcInRange(*a1, r[j].t1) && ArcInRange(*a2, r[j].t2)) r[k++] = r[j];
    }
    return k;
}

void IntersectCurveArc(const MbCurve2D* curve, const MbArc* arc, SArray<MbCrossPoint>& result) {
    SArray<MbCrossPoint> work;
    IntersectCircleCurve(&arc->Circle(), curve, work);
    for (MbCrossPoint& w : work) {
        w.curve1 = arc;
        w.t1 = IntoTrimmed(*arc, w.t1);
        if (!ArcInRange(*arc, w.t1)) continue;
        MbCrossPoint swapped = w;
        swapped.t1 = w.t2;
        swapped.curve1 = curve;
        swapped.t2 = w.t1;
        swapped.curve2 = arc;
        result.Add(swapped);
    }
}

void IntersectArcCurve(const MbArc* arc, const MbCurve2D* curve, SArray<MbCrossPoint>& result) {
    SArray<MbCrossPoint> work;
    IntersectCircleCurve(&arc->Circle(), curve, work);
    for (MbCrossPoint& w : work) {
        w.curve1 = arc;
        w.curve2 = curve;
        w.t1 = IntoTrimmed(*arc, w.t1);
        if (ArcInRange(*arc, w.t1)) result.Add(w);
    }
}
