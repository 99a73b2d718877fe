/*
 * Finds the smallest distance between two curves that do not cross, with the parameter on each
 * curve where it is reached. DistanceCurveCurve orders the pair by SubType1, picks a routine for
 * the two classes and puts t1 and t2 back into the caller's order. Closed-form routines solve the
 * untrimmed line or circle first, keep that answer if it falls inside the trimmed range, and
 * otherwise measure from the ends; general curves are sampled and refined by Newton's method.
 * False means that the curves were found to meet or that no distance could be given, so the value
 * in MbDistance counts only after true. CalculateUV turns a false answer into an intersection
 * search.
 */
#include "geometry/contours/curve_distance.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/solvers.h"
#include "geometry/splines/polyline.h"

namespace {

// Start value of the minimum searches. A distance still equal to it after a search means that no
// candidate was measured, and CalculateUV tests for the same number.
constexpr double kFar = 1e300;

MbVector Der2(const MbCurve2D& c, double t) {
    MbVector v;
    c.SecondDer(t, v);
    return v;
}

// True when the general intersection finds at least one point. The trimmed-curve routines ask this
// first, because their later steps work on full lines and circles and cannot tell a real crossing
// from one outside the range.
bool Meet(const MbCurve2D& a, const MbCurve2D& b) {
    SArray<MbCrossPoint> points(0, 4);
    IntersectTwoCurves(&a, &b, points);
    return !points.IsEmpty();
}

void Take(MbDistance& d, double dist, double t1, double t2) {
    d.distance = dist;
    d.t1 = t1;
    d.t2 = t2;
}

void Exchange(MbDistance& d) { std::swap(d.t1, d.t2); }

// A segment starting at p with the arc length as its parameter.
MbLineSeg TempSegment(const MbCartPoint& p, const MbCartPoint& q) {
    const MbVector v = q - p;
    const double len = v.Length();
    // Points closer than FineEps would make the division meaningless, so such a segment gets an
    // arbitrary x direction and keeps its tiny length.
    const MbDirection dir = len > Math::FineEps ? MbDirection(v.x / len, v.y / len) : MbDirection(1.0, 0.0);
    return MbLineSeg(MbLine(p, dir), 0.0, len, 1);
}

bool InRangeClosed(const MbCurve2D& c, double t, double eps) {
    return c.GetTMin() - eps <= t && t <= c.GetTMax() + eps;
}

// A basis parameter (angle, line parameter) mapped into a trimmed curve.
double Into(const MbCurve2D& trimmed, double t) {
    // The cast is unchecked: the caller must pass a class derived from MbTrimmedCurve. Here that
    // is a segment or an arc.
    static_cast<const MbTrimmedCurve&>(trimmed).ParameterInto(t);
    return t;
}

// --- lines -------------------------------------------------------------------------------

bool DistanceLineLine(const MbLine& l1, const MbLine& l2, MbDistance& d) {
    // For unit directions this cross product is the sine of the angle between the lines. Lines
    // that are not parallel cross somewhere, so they have no distance to report.
    if (!(std::fabs(l1.direction.y * l2.direction.x - l1.direction.x * l2.direction.y) < Math::AngleEps))
        return false;
    // Parallel lines are equally far apart everywhere, so the origin of l1 (parameter 0) is chosen
    // and projected onto l2.
    Take(d, l1.DistanceToPoint(l2.origin), 0.0, l2.PointProjection(l1.origin));
    return true;
}

// Picks the nearest of the candidate parameters by signed distance to the line. The caller must
// supply all the places where the minimum can lie. With the line on the x axis, candidates at y =
// 2 and y = 5 give 2, while y = 2 and y = -1 lie on opposite sides, so the line crosses the curve
// and the answer is false. An empty list answers true with the distance left at kFar.
bool DistanceLineAtParams(const MbLine& line, const MbCurve2D& curve, const std::vector<double>& candidates,
                          MbDistance& d) {
    d.distance = kFar;
    MbCartPoint best;
    int side = 0;
    for (double t : candidates) {
        const MbCartPoint p = PointAt(curve, t);
        const double s = (p.y - line.origin.y) * line.direction.x - (p.x - line.origin.x) * line.direction.y;
        // A candidate on the line within tolerance has no reliable sign, so it takes no part in
        // the side test. It is recorded as a touch, and no later candidate off the line can
        // replace it, being at least LengthEps away.
        if (std::fabs(s) < Math::LengthEps) {
            d.distance = std::fabs(s);
            d.t2 = t;
            best = p;
            continue;
        }
        const int sign = s > 0.0 ? 1 : -1;
        if (side == 0)
            side = sign;
        else if (sign != side)
            return false;
        if (std::fabs(s) < d.distance) {
            d.distance = std::fabs(s);
            d.t2 = t;
            best = p;
        }
    }
    d.t1 = line.PointProjection(best);
    return true;
}

bool DistanceLinePolyline(const MbLine& line, const MbPolyline& pl, MbDistance& d) {
    std::vector<double> c;
    // Vertices of a polyline sit at whole parameters, and when the line does not cross an edge the
    // nearest point of that edge is one of its vertices.
    for (int i = 0; i < pl.GetPointsCount(); ++i) c.push_back(i);
    return DistanceLineAtParams(line, pl, c, d);
}

// The distance to a line can only be extreme where the tangent is parallel to the line or at an
// end of an open curve, so these are the candidates. A closed curve has no ends to add.
bool DistanceLineCurve(const MbLine& line, const MbCurve2D& curve, MbDistance& d) {
    SArray<double> iso(0, 4);
    curve.Isoclinal(MbVector(line.direction), iso);
    std::vector<double> c(iso.begin(), iso.end());
    if (!curve.IsClosed()) {
        c.push_back(curve.GetTMin());
        c.push_back(curve.GetTMax());
    }
    return DistanceLineAtParams(line, curve, c, d);
}

bool DistanceLineArc(const MbLine& line, const MbArc& arc, MbDistance& d) {
    std::vector<double> c;
    // On a circle the tangent is parallel to the line where the radius is perpendicular to it: a
    // quarter turn from the line's angle, and the point opposite. For a horizontal line these are
    // pi/2 and 3pi/2. Those outside the arc's sweep are dropped, and the arc's ends are tested in
    // any case.
    double alpha = line.direction.DirectionAngle() + std::numbers::pi / 2.0;
    for (int k = 0; k < 2; ++k) {
        double a = alpha + k * std::numbers::pi;
        NormalizeAngle(a);
        a = Into(arc, a);
        if (InRangeClosed(arc, a, Math::AngleEps)) c.push_back(a);
    }
    c.push_back(arc.GetTMin());
    c.push_back(arc.GetTMax());
    return DistanceLineAtParams(line, arc, c, d);
}

bool DistanceLineCircle(const MbLine& line, const MbCircle& circle, MbDistance& d) {
    // Negative when the line cuts the circle. A centre 5 away from the line with radius 2 leaves a
    // gap of 3; a gap under LengthEps is treated as contact and answers false.
    const double delta = line.DistanceToPoint(circle.centre) - circle.radius;
    if (delta < Math::LengthEps) return false;
    const double t1 = line.PointProjection(circle.centre);
    Take(d, delta, t1, circle.PointProjection(PointAt(line, t1)));
    return true;
}

// --- ends ----------------------------------------------------------------------------------

bool DistanceBoundedEnds(const MbCurve2D& a, const MbCurve2D& b, MbDistance& d) {
    d.distance = kFar;
    struct End {
        const MbCurve2D* own;
        const MbCurve2D* other;
        double t;
        bool onA;
    } ends[4] = {{&a, &b, a.GetTMin(), true},
                 {&a, &b, a.GetTMax(), true},
                 {&b, &a, b.GetTMin(), false},
                 {&b, &a, b.GetTMax(), false}};
    for (const End& e : ends) {
        const MbCartPoint p = PointAt(*e.own, e.t);
        auto consider = [&](double tOther) {
            const double dist = p.DistanceToPoint(PointAt(*e.other, tOther));
            if (dist < d.distance) Take(d, dist, e.onA ? e.t : tOther, e.onA ? tOther : e.t);
        };
        const double proj = e.other->PointProjection(p);
        // The projection is taken on the untrimmed curve and can fall outside the range. The
        // nearest point is then looked for at the other curve's own ends.
        if (InRangeClosed(*e.other, proj, Math::paramEpsilon)) {
            consider(proj);
        } else {
            consider(e.other->GetTMin());
            consider(e.other->GetTMax());
        }
    }
    return true;
}

// --- circles and arcs --------------------------------------------------------------------------

bool DistanceCircleCircle(const MbCircle& a, const MbCircle& b, MbDistance& d) {
    const double r1 = a.radius, r2 = b.radius;
    const double D = a.centre.DistanceToPoint(b.centre);
    // Angle of the direction from the centre of a to the centre of b. Coincident centres have no
    // such direction, so 0 is used.
    double theta = 0.0;
    if (!(a.centre == b.centre)) {
        theta = std::atan2(b.centre.y - a.centre.y, b.centre.x - a.centre.x);
        if (theta < 0.0) theta += Math::PI2;
    }
    // Separate circles face each other along the line of centres: radii 2 and 3 with centres 10
    // apart leave 5. The point on b looks back towards a, hence the half turn.
    if (r1 + r2 + 1e-10 < D) {
        double t2 = theta + std::numbers::pi;
        NormalizeAngle(t2);
        Take(d, D - (r1 + r2), theta, t2);
        return true;
    }
    // Neither separate nor one strictly inside the other, so the circles meet.
    if (std::fabs(r1 - r2) + 1e-10 <= D) return false;
    double t = theta;
    // With one circle inside the other, the gap is narrowest on the side towards which the inner
    // one is displaced, and both nearest points have the same angle. Radii 5 and 2 with centres 1
    // apart leave 5 - 2 - 1 = 2. If a is the inner circle, that side is opposite to theta.
    if (r2 > r1) {
        t = theta + std::numbers::pi;
        NormalizeAngle(t);
    }
    Take(d, std::fabs(r1 - r2) - D, t, t);
    return true;
}

bool DistanceCircleArc(const MbCircle& circle, const MbArc& arc, MbDistance& d) {
    if (Meet(circle, arc)) return false;
    // The full circles may cross away from the arc, so a false answer here is not final. Neither
    // is an angle outside the sweep; both cases go on to measure from the arc's ends.
    if (DistanceCircleCircle(circle, arc.Circle(), d)) {
        d.t2 = Into(arc, d.t2);
        if (InRangeClosed(arc, d.t2, Math::AngleEps)) return true;
    }
    return DistanceWithBounded(&circle, &arc, d);
}

bool DistanceArcArc(const MbArc& a1, const MbArc& a2, MbDistance& d) {
    if (Meet(a1, a2)) return false;
    if (DistanceCircleCircle(a1.Circle(), a2.Circle(), d)) {
        d.t1 = Into(a1, d.t1);
        d.t2 = Into(a2, d.t2);
        // Both nearest points must lie on their arcs. If either is cut away, the pair is measured
        // again from the four ends, which resets the distance.
        if (InRangeClosed(a1, d.t1, Math::AngleEps) && InRangeClosed(a2, d.t2, Math::AngleEps)) return true;
    }
    return DistanceBoundedEnds(a1, a2, d);
}

// --- segments ----------------------------------------------------------------------------------

// A curve against a segment by way of the segment's line: the line routine
// (t1 on the line, t2 on the curve) is taken when its foot lies on the
// segment, else the segment's ends; t1 ends on the curve, t2 on the segment.
template <class LineRoutine>
bool DistanceViaSegmentLine(const MbCurve2D& curve, const MbLineSeg& seg, MbDistance& d,
                            LineRoutine lineRoutine) {
    if (Meet(curve, seg)) return false;
    // A false answer from the line routine can come from a crossing beyond the segment. Meet has
    // already excluded one on the segment, so the search continues with the ends.
    if (lineRoutine(seg.Line(), d)) {
        const double t = Into(seg, d.t1);
        if (InRangeClosed(seg, t, Math::paramEpsilon)) {
            d.t1 = d.t2;
            d.t2 = t;
            return true;
        }
    }
    return DistanceWithBounded(&curve, &seg, d);
}

bool DistanceCircleLineSeg(const MbCircle& circle, const MbLineSeg& seg, MbDistance& d) {
    return DistanceViaSegmentLine(circle, seg, d, [&](const MbLine& line, MbDistance& e) {
        return DistanceLineCircle(line, circle, e);
    });
}

// The curve with a segment (ellipses too).
bool DistanceCurveLineSeg(const MbCurve2D& curve, const MbLineSeg& seg, MbDistance& d) {
    return DistanceViaSegmentLine(
        curve, seg, d, [&](const MbLine& line, MbDistance& e) { return DistanceLineCurve(line, curve, e); });
}

bool DistanceLineSegArc(const MbLineSeg& seg, const MbArc& arc, MbDistance& d) {
    if (Meet(seg, arc)) return false;
    if (DistanceLineCircle(seg.Line(), arc.Circle(), d)) {
        // The mapped parameters stay in locals until both are known to be in range, because each
        // test alone says nothing about the other curve.
        const double t1 = Into(seg, d.t1), t2 = Into(arc, d.t2);
        if (InRangeClosed(seg, t1, Math::paramEpsilon) && InRangeClosed(arc, t2, Math::AngleEps)) {
            d.t1 = t1;
            d.t2 = t2;
            return true;
        }
    }
    return DistanceBoundedEnds(seg, arc, d);
}

// --- polylines ------------------------------------------------------------------------------------

// Calls f(edge segment, edge index) for every edge of non-zero length;
// stops and answers false when f does.
template <class F>
bool ForEachEdge(const MbPolyline& pl, F f) {
    const SArray<MbCartPoint>& pts = pl.GetPoints();
    const uint32_t n = pts.Count();
    for (int i = 0; i < pl.GetSegmentCount(); ++i) {
        // The modulo lets the last edge of a closed polyline return to the first point: with 4
        // points and 4 edges, edge 3 runs from point 3 to point 0.
        const MbCartPoint& p = pts[uint32_t(i) % n];
        const MbCartPoint& q = pts[uint32_t(i + 1) % n];
        // Skipping such edges also protects the callers, which divide by the edge's length to get
        // back to the polyline parameter.
        if (std::fabs(p.x - q.x) < Math::LengthEps && std::fabs(p.y - q.y) < Math::LengthEps) continue;
        const MbLineSeg s = TempSegment(p, q);
        if (!f(s, i)) return false;
    }
    return true;
}

bool DistancePolylinePolyline(const MbPolyline& a, const MbPolyline& b, MbDistance& d) {
    d.distance = kFar;
    return ForEachEdge(a, [&](const MbLineSeg& s1, int i) {
        return ForEachEdge(b, [&](const MbLineSeg& s2, int j) {
            // TempSegment is measured in length, the polyline in edges, so the parameter is
            // divided by the edge length and shifted by the index: 1 along edge 2 of length 4
            // gives 2.25. The first pair of edges that meets ends both loops with false.
            MbDistance e;
            if (!DistanceLineSegLineSeg(&s1, &s2, e)) return false;
            if (e.distance < d.distance)
                Take(d, e.distance, e.t1 / s1.GetMetricLength() + i, e.t2 / s2.GetMetricLength() + j);
            return true;
        });
    });
}

// The nearest of the polyline's edges to another curve through an edge routine.
// The routine measures with the edge as its first curve (edgeFirst) or as its
// second; the result has the polyline's parameter as t1.
template <class F>
bool DistancePolylineEdges(const MbPolyline& pl, MbDistance& d, bool edgeFirst, F routine) {
    d.distance = kFar;
    return ForEachEdge(pl, [&](const MbLineSeg& s, int i) {
        MbDistance e;
        if (!routine(s, e)) return false;
        const double onEdge = edgeFirst ? e.t1 : e.t2, onOther = edgeFirst ? e.t2 : e.t1;
        if (e.distance < d.distance) Take(d, e.distance, onEdge / s.GetMetricLength() + i, onOther);
        return true;
    });
}

// --- contours -----------------------------------------------------------------------------------------

bool DistanceCurveContour(const MbCurve2D& curve, const MbContour& contour, MbDistance& d) {
    d.distance = kFar;
    // Sum of the parameter ranges of the segments already passed. A contour parameter is this sum
    // plus the offset from the segment's own start: after a segment over [0, 2], the value 3 on a
    // segment over [1, 4] becomes 2 + (3 - 1) = 4.
    double off = 0.0;
    for (size_t i = 0; i < contour.GetSegmentsCount(); ++i) {
        const MbCurve2D& seg = *contour.GetSegment(i);
        MbDistance e;
        // Goes back through the dispatcher, so the segment can be of any class it accepts. If the
        // curve is itself a contour, the nested call swaps the pair and splits that contour in
        // turn. One false answer ends the whole search.
        if (!DistanceCurveCurve(&curve, &seg, e)) return false;
        if (e.distance < d.distance) Take(d, e.distance, e.t1, off + (e.t2 - seg.GetTMin()));
        off += seg.GetTMax() - seg.GetTMin();
    }
    return true;
}

// --- numeric ------------------------------------------------------------------------------------------

struct Sample {
    MbCartPoint p;
    double t;
};

// The deviation walk of a curve from its start to its end. The step has a
// floor and the walk a cap, so a curve that answers no usable step ends.
std::vector<Sample> Walk(const MbCurve2D& c) {
    std::vector<Sample> out;
    const double tmin = c.GetTMin(), tmax = c.GetTMax();
    const double floor = std::max((tmax - tmin) * 1e-4, Math::paramEpsilon);
    double t = tmin;
    out.push_back({PointAt(c, t), t});
    while (t < tmax && out.size() < 100000) {
        double h = std::fabs(c.DeviationStep(t, Math::deviateSag));
        // Written as a negated comparison so that a step that is not a number also falls back to
        // the floor.
        if (!(h >= floor)) h = floor;
        t += h;
        // Snapping to tmax makes the last sample the true end of the curve and avoids a final
        // sliver of a step.
        if (t > tmax - Math::paramEpsilon) t = tmax;
        out.push_back({PointAt(c, t), t});
    }
    return out;
}

// Carries the two curves through the untyped data pointer of Newton2 to StationaryDistance.
struct CurvePair {
    const MbCurve2D* c1;
    const MbCurve2D* c2;
};

// The system Newton2 solves for an extreme distance: the vector w between the two points must be
// perpendicular to both tangents, so f1 and f2 vanish. The j terms are the partial derivatives of
// f1 and f2 by t1 and t2. Because w is the first point minus the second, the derivatives by t2
// carry the minus sign; reversing w means changing all of them together.
void StationaryDistance(double& t1, double& t2, Newton2Param* par, void* data) {
    const auto* pair = static_cast<const CurvePair*>(data);
    const MbVector d1 = FirstDerAt(*pair->c1, t1), d2 = FirstDerAt(*pair->c2, t2);
    const MbVector s1 = Der2(*pair->c1, t1), s2 = Der2(*pair->c2, t2);
    const MbVector w = PointAt(*pair->c1, t1) - PointAt(*pair->c2, t2);
    par->f1 = d1.Dot(w);
    par->f2 = d2.Dot(w);
    par->j11 = s1.Dot(w) + d1.Dot(d1);
    par->j12 = -d1.Dot(d2);
    par->j21 = d1.Dot(d2);
    par->j22 = s2.Dot(w) - d2.Dot(d2);
}

// Improves the distance already in d instead of starting afresh, so the caller must have set it,
// to kFar if nothing is known. Each end is projected onto the other curve, then the ends are
// compared pairwise.
void Distance2CurvesEnds(const MbCurve2D& c1, const MbCurve2D& c2, MbDistance& d) {
    const double e[4] = {c1.GetTMin(), c1.GetTMax(), c2.GetTMin(), c2.GetTMax()};
    for (int k = 0; k < 4; ++k) {
        const bool onFirst = k < 2;
        const MbCurve2D& own = onFirst ? c1 : c2;
        const MbCurve2D& other = onFirst ? c2 : c1;
        const MbCartPoint p = PointAt(own, e[k]);
        const double proj = other.PointProjection(p);
        const double dist = p.DistanceToPoint(PointAt(other, proj));
        if (dist < d.distance) Take(d, dist, onFirst ? e[k] : proj, onFirst ? proj : e[k]);
    }
    // Indices into e: 0 and 1 are the ends of c1, 2 and 3 those of c2.
    const int pairs[4][2] = {{0, 2}, {1, 2}, {0, 3}, {1, 3}};
    for (const auto& pr : pairs) {
        const double dist = PointAt(c1, e[pr[0]]).DistanceToPoint(PointAt(c2, e[pr[1]]));
        if (dist < d.distance) Take(d, dist, e[pr[0]], e[pr[1]]);
    }
}

} // namespace

// Numeric distance for curves without a closed form. Both are replaced by chords, the nearest pair
// of chords supplies the starting parameters, Newton's method refines them, and the ends are
// tested last because a minimum there need not be stationary. The chord search compares all pairs,
// so its cost grows with the product of the sample counts.
bool Distance2Curves(const MbCurve2D* c1, const MbCurve2D* c2, MbDistance& d) {
    if (!c1 || !c2) return false;
    d.distance = kFar;
    const std::vector<Sample> s2 = Walk(*c2);
    const std::vector<Sample> s1 = Walk(*c1);
    for (size_t i = 0; i + 1 < s1.size(); ++i) {
        const MbLineSeg a = TempSegment(s1[i].p, s1[i + 1].p);
        for (size_t k = 1; k < s2.size(); ++k) {
            const MbLineSeg b = TempSegment(s2[k - 1].p, s2[k].p);
            MbDistance e;
            // Chords that meet are taken as a meeting of the curves themselves.
            if (!DistanceLineSegLineSeg(&a, &b, e)) return false;
            // Only the start parameters of the two chords are kept; they serve as the first guess
            // for the refinement.
            if (e.distance < d.distance) Take(d, e.distance, s1[i].t, s2[k - 1].t);
        }
    }
    CurvePair pair{c1, c2};
    double t1 = d.t1, t2 = d.t2, residual = 0.0;
    if (Newton2(d.t1, d.t2, &StationaryDistance, &pair, Math::NewtonEps, Math::NewtonLimit, t1, t2,
                residual) == 1) {
        // The iteration may leave the range of a closed curve, so the parameters are corrected
        // before the distance is computed from them.
        c1->CorrectCyclicParameter(t1);
        c2->CorrectCyclicParameter(t2);
        Take(d, PointAt(*c1, t1).DistanceToPoint(PointAt(*c2, t2)), t1, t2);
    } else {
        // Without convergence the chord estimate is discarded: at kFar, the end tests alone decide
        // the result.
        Take(d, kFar, t1, t2);
    }
    Distance2CurvesEnds(*c1, *c2, d);
    return true;
}

// Measures from the centre: the nearest point of the curve is a foot of a perpendicular from the
// centre or an end of an open curve. With radius 5, candidates 7 and 9 from the centre give a gap
// of 2, while 7 and 3 lie on both sides of the circle and answer false. A curve wholly inside
// works too, through the absolute value. No candidates at all also answers false.
bool DistanceCircleCurve(const MbCircle* circle, const MbCurve2D* curve, MbDistance& d) {
    if (!circle || !curve) return false;
    SArray<double> feet(0, 4);
    curve->PerpendicularPoint(circle->centre, feet);
    std::vector<double> c(feet.begin(), feet.end());
    if (!curve->IsClosed()) {
        c.push_back(curve->GetTMin());
        c.push_back(curve->GetTMax());
    }
    if (c.empty()) return false;
    d.distance = kFar;
    int side = 0;
    MbCartPoint best;
    for (double t : c) {
        const MbCartPoint p = PointAt(*curve, t);
        const double s = circle->centre.DistanceToPoint(p) - circle->radius;
        // A point exactly on the circle counts as inside.
        const int sign = s > 0.0 ? 1 : -1;
        if (side == 0)
            side = sign;
        else if (sign != side)
            return false;
        if (std::fabs(s) < d.distance) {
            d.distance = std::fabs(s);
            d.t2 = t;
            best = p;
        }
    }
    d.t1 = circle->PointProjection(best);
    return true;
}

bool DistanceCurveArc(const MbCurve2D* curve, const MbArc* arc, MbDistance& d) {
    if (!curve || !arc) return false;
    if (Meet(*curve, *arc)) return false;
    if (DistanceCircleCurve(&arc->Circle(), curve, d)) {
        const double t = Into(*arc, d.t1);
        if (InRangeClosed(*arc, t, Math::AngleEps)) {
            // DistanceCircleCurve puts the circle first, while this routine reports the curve
            // first, so the parameters change places.
            d.t1 = d.t2;
            d.t2 = t;
            return true;
        }
    }
    return DistanceWithBounded(curve, arc, d);
}

bool DistanceLineSegLineSeg(const MbLineSeg* s1, const MbLineSeg* s2, MbDistance& d) {
    if (!s1 || !s2) return false;
    if (Meet(*s1, *s2)) return false;
    return DistanceBoundedEnds(*s1, *s2, d);
}

// Measures only from the two ends of bounded to c, so the caller must already have excluded a
// meeting and a nearer point inside bounded. t1 belongs to c and t2 to bounded. A null curve
// answers true with the distance at kFar.
bool DistanceWithBounded(const MbCurve2D* c, const MbCurve2D* bounded, MbDistance& d) {
    d.distance = kFar;
    if (!c || !bounded) return true;
    for (double end : {bounded->GetTMin(), bounded->GetTMax()}) {
        const MbCartPoint e = PointAt(*bounded, end);
        const double tc = c->PointProjection(e);
        const double dist = e.DistanceToPoint(PointAt(*c, tc));
        if (dist < d.distance) Take(d, dist, tc, end);
    }
    return true;
}

bool DistanceCurveCurve(const MbCurve2D* c1, const MbCurve2D* c2, MbDistance& d) {
    if (!c1 || !c2) return false;
    int a = c1->SubType1(), b = c2->SubType1();
    // Ordering by code leaves one triangle of the class table to handle. The flag remembers to
    // restore the caller's order at the end.
    const bool swapped = b < a;
    if (swapped) {
        std::swap(c1, c2);
        std::swap(a, b);
    }
    if (a < 0 || b > ik_Contour) return false;
    // The first curve as its class; only the one matching a is used.
    const auto* c1Line = a == ik_Line ? static_cast<const MbLine*>(c1) : nullptr;
    const auto* c1Poly = a == ik_Polyline ? static_cast<const MbPolyline*>(c1) : nullptr;
    const auto* c1Circle = a == ik_Circle ? static_cast<const MbCircle*>(c1) : nullptr;
    const auto* c1Seg = a == ik_LineSeg ? static_cast<const MbLineSeg*>(c1) : nullptr;
    const auto* c1Arc = a == ik_Arc ? static_cast<const MbArc*>(c1) : nullptr;
    bool ok = false;
    bool exchanged = false; // the routine took the pair in reverse order
    // No accepted code is above that of a contour, so after the ordering a contour is always the
    // second curve of the pair, whatever the first is.
    if (b == ik_Contour) {
        ok = DistanceCurveContour(*c1, static_cast<const MbContour&>(*c2), d);
    } else {
        // The classes served by the general curve routines instead of a closed form.
        const bool curve2 =
            b == ik_Ellipse || b == ik_Bezier || b == ik_Nurbs || b == ik_Other || b == ik_EllipseArc;
        switch (a) {
        case ik_Line:
            if (b == ik_Line)
                ok = DistanceLineLine(*c1Line, static_cast<const MbLine&>(*c2), d);
            else if (b == ik_Polyline)
                ok = DistanceLinePolyline(*c1Line, static_cast<const MbPolyline&>(*c2), d);
            else if (b == ik_Circle)
                ok = DistanceLineCircle(*c1Line, static_cast<const MbCircle&>(*c2), d);
            else if (b == ik_LineSeg) {
                // A segment that does not cross the line is nearest to it at one of its ends, so
                // these are sufficient candidates.
                const std::vector<double> ends{c2->GetTMin(), c2->GetTMax()};
                ok = DistanceLineAtParams(*c1Line, *c2, ends, d);
            } else if (b == ik_Arc)
                ok = DistanceLineArc(*c1Line, static_cast<const MbArc&>(*c2), d);
            else if (curve2)
                ok = DistanceLineCurve(*c1Line, *c2, d);
            break;
        // The flag given to DistancePolylineEdges must match the routine inside: the circle and
        // general curve routines report the edge as their second curve (false), the segment and
        // arc routines as their first (true).
        case ik_Polyline:
            if (b == ik_Polyline)
                ok = DistancePolylinePolyline(*c1Poly, static_cast<const MbPolyline&>(*c2), d);
            else if (b == ik_Circle)
                ok = DistancePolylineEdges(*c1Poly, d, false, [&](const MbLineSeg& s, MbDistance& e) {
                    return DistanceCircleLineSeg(static_cast<const MbCircle&>(*c2), s, e);
                });
            else if (b == ik_LineSeg)
                ok = DistancePolylineEdges(*c1Poly, d, true, [&](const MbLineSeg& s, MbDistance& e) {
                    return DistanceLineSegLineSeg(&s, static_cast<const MbLineSeg*>(c2), e);
                });
            else if (b == ik_Arc)
                ok = DistancePolylineEdges(*c1Poly, d, true, [&](const MbLineSeg& s, MbDistance& e) {
                    return DistanceLineSegArc(s, static_cast<const MbArc&>(*c2), e);
                });
            else if (curve2)
                ok = DistancePolylineEdges(*c1Poly, d, false, [&](const MbLineSeg& s, MbDistance& e) {
                    return DistanceCurveLineSeg(*c2, s, e);
                });
            break;
        case ik_Circle:
            if (b == ik_Circle)
                ok = DistanceCircleCircle(*c1Circle, static_cast<const MbCircle&>(*c2), d);
            else if (b == ik_LineSeg)
                ok = DistanceCircleLineSeg(*c1Circle, static_cast<const MbLineSeg&>(*c2), d);
            else if (b == ik_Arc)
                ok = DistanceCircleArc(*c1Circle, static_cast<const MbArc&>(*c2), d);
            else if (curve2)
                ok = DistanceCircleCurve(c1Circle, c2, d);
            break;
        case ik_Ellipse:
        case ik_Bezier:
        case ik_Nurbs:
        case ik_Other:
            if (b == ik_LineSeg)
                ok = DistanceCurveLineSeg(*c1, static_cast<const MbLineSeg&>(*c2), d);
            else if (b == ik_Arc)
                ok = DistanceCurveArc(c1, static_cast<const MbArc*>(c2), d);
            else if (curve2)
                ok = Distance2Curves(c1, c2, d);
            break;
        case ik_LineSeg:
            if (b == ik_LineSeg)
                ok = DistanceLineSegLineSeg(c1Seg, static_cast<const MbLineSeg*>(c2), d);
            else if (b == ik_Arc)
                ok = DistanceLineSegArc(*c1Seg, static_cast<const MbArc&>(*c2), d);
            else if (b == ik_EllipseArc) {
                // The routine wants the general curve first, the reverse of the code order here,
                // so its parameters need exchanging.
                ok = DistanceCurveLineSeg(*c2, *c1Seg, d);
                exchanged = true;
            }
            break;
        case ik_Arc:
            if (b == ik_Arc)
                ok = DistanceArcArc(*c1Arc, static_cast<const MbArc&>(*c2), d);
            else if (b == ik_EllipseArc) {
                ok = DistanceCurveArc(c2, c1Arc, d);
                exchanged = true;
            }
            break;
        case ik_EllipseArc:
            if (b == ik_EllipseArc) ok = Distance2Curves(c1, c2, d);
            break;
        default: break;
        }
    }
    // The two exchanges are independent and cancel when both apply. An elliptic arc given before a
    // segment is swapped by code and then handed over in reverse, which is the caller's order
    // again.
    if (ok && exchanged) Exchange(d);
    if (ok && swapped) Exchange(d);
    return ok;
}

// Gives the parameters of the nearest points or, failing that, of the first intersection found. If
// a curve is null or neither search succeeds, u and v keep the values the caller put there.
void CalculateUV(const MbCurve2D* c1, const MbCurve2D* c2, double& u, double& v) {
    MbDistance d;
    // A routine that found no candidate answers true with the far distance
    // and no parameters: that is no answer here.
    if (DistanceCurveCurve(c1, c2, d) && d.distance < 1e300) {
        u = d.t1;
        v = d.t2;
        return;
    }
    if (!c1 || !c2) return;
    SArray<MbCrossPoint> points(0, 1);
    IntersectTwoCurves(c1, c2, points);
    if (!points.IsEmpty()) {
        u = points[0].t1;
        v = points[0].t2;
    }
}
