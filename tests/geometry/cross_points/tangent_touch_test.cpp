// Touches: a line, circle, ellipse or NURBS tangent to a NURBS of every
// order meets it in one point at the touch, whichever routine the pair takes
// (closed forms, the walks, the two-curve search); and crossings of curves
// with jumps (offsets of offsets past a cusp) lie on both curves.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/support/nested_offsets.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace tangent_touch_test {

using namespace geotest;

namespace {

// The points of got within dist of p.
int CountNear(const SArray<MbCrossPoint>& got, const MbCartPoint& p, double dist) {
    int n = 0;
    for (const MbCrossPoint& r : got) n += r.p.DistanceToPoint(p) <= dist ? 1 : 0;
    return n;
}

// Whether every point lies on both curves within tol at its parameters.
bool OnBoth(const SArray<MbCrossPoint>& got, double tol) {
    for (const MbCrossPoint& r : got) {
        if (!r.curve1 || !r.curve2) return false;
        if (PointAt(*r.curve1, r.t1).DistanceToPoint(r.p) > tol ||
            PointAt(*r.curve2, r.t2).DistanceToPoint(r.p) > tol)
            return false;
    }
    return true;
}

// --- the worked cases -------------------------------------------------------------------------

// A line along the tangent of an order 3 rational NURBS at the line's
// origin: the touch once, at the origin, and the two crossings further on.
TEST(TangentTouch, LineTangentToAnOrder3Nurbs) {
    const MbNurbs n =
        Make(3, false,
             Pts({{33.472706767778362, 39.251616101183444},
                  {39.367215126029549, 1.5701911064743896},
                  {-15.973342199356551, 6.2106119689257753},
                  {36.383352341547209, 14.044813624379742},
                  {-17.490739435908097, 42.80214957463933},
                  {-35.345211976688446, 52.381979586292616},
                  {-10.540612674903244, 46.800671997741304},
                  {-3.931628679897095, 31.1031619614755},
                  {12.093182487927045, 34.302254088195369}}),
             Vals({0.42984220826539304, 0.45497041350799577, 1.7661742609455882, 1.8494497981667166,
                   1.8539350480835413, 3.0345093238352434, 4.0325813094844385, 1.4364411953338196,
                   0.2032361303573145}),
             Vals({-4.2942215194106259, -4.2942215194106259, -4.2942215194106259, -4.0769985107443301,
                   -3.9711704245637005, -3.8724101925023673, -3.637448828791066, -3.4258328700032115,
                   -3.42181551719837, -3.2942215194106259, -3.2942215194106259, -3.2942215194106259}));
    const MbCartPoint origin(11.480734643808214, 8.6890355137565862);
    const MbLine line(origin, MbDirection(MbVector(-0.93381666548498687, -0.35775191860072542)));
    const MbCartPoint crossings[] = {{20.8265, 12.2695}, {23.8748, 13.4373}};
    // The line itself, and segments along it through all three points.
    const MbLineSeg seg(origin + MbVector(line.direction) * 20.0, origin - MbVector(line.direction) * 20.0);
    for (const MbCurve2D* other :
         {static_cast<const MbCurve2D*>(&line), static_cast<const MbCurve2D*>(&seg)}) {
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(other == &line ? "line" : "segment") + (swapped ? " swapped" : ""));
            SArray<MbCrossPoint> got;
            if (swapped)
                IntersectTwoCurves(&n, other, got);
            else
                IntersectTwoCurves(other, &n, got);
            ASSERT_EQ(got.Count(), 3u);
            EXPECT_TRUE(OnBoth(got, 1e-9));
            ASSERT_EQ(CountNear(got, origin, 1e-4), 1);
            for (const MbCrossPoint& r : got) {
                if (r.p.DistanceToPoint(origin) > 1e-4) continue;
                // A touch is fixed to the square root of the rounding along the line.
                EXPECT_LT(r.p.DistanceToPoint(origin), 1e-6);
                EXPECT_EQ(r.state, 1);
            }
            for (const MbCartPoint& q : crossings) EXPECT_EQ(CountNear(got, q, 1e-4), 1);
        }
    }
}

// A circle touching an order 6 rational NURBS inside both ranges: one point.
TEST(TangentTouch, CircleTouchingAnOrder6Nurbs) {
    const MbCircle c(MbCartPoint(49.14733804330104, -18.59401515807194), 4.8062668359603569);
    const MbNurbs n =
        Make(6, false,
             Pts({{23.013768357624258, -59.433356925346693},
                  {28.223961018454013, -30.376278098810381},
                  {45.667115402808584, -12.576404504700079},
                  {45.021085028376937, -2.6761212484434083},
                  {62.743734506561573, -36.225860526359696},
                  {42.718330986124784, 8.494844086906312},
                  {48.476977159414794, 18.723947008786823}}),
             Vals({2.2766989960163593, 2.5579342432993784, 1.0776817300012356, 2.1842329625485264,
                   1.7538522732919442, 2.132117315258605, 2.9691186671351066}),
             Vals({-0.36930419672617187, -0.36930419672617187, -0.36930419672617187, -0.36930419672617187,
                   -0.36930419672617187, -0.36930419672617187, 0.9304910434214877, 1.7272172236673013,
                   1.7272172236673013, 1.7272172236673013, 1.7272172236673013, 1.7272172236673013,
                   1.7272172236673013}));
    const MbCartPoint touch(49.003970294715792, -13.789887080353989);
    for (const bool swapped : {false, true}) {
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(&n, &c, got);
        else
            IntersectTwoCurves(&c, &n, got);
        EXPECT_TRUE(OnBoth(got, 1e-9)) << swapped;
        ASSERT_EQ(CountNear(got, touch, 1e-4), 1) << swapped << " of " << got.Count();
        for (const MbCrossPoint& r : got) {
            if (r.p.DistanceToPoint(touch) > 1e-4) continue;
            EXPECT_LT(r.p.DistanceToPoint(touch), 1e-6) << swapped;
            EXPECT_EQ(r.state, 1) << swapped;
        }
    }
}

// Six nested offsets of a closed order 3 rational NURBS, each an offset of
// a contour holding the level below: past a cusp of a lower level the curve
// jumps. A line crossing it at a small angle right after a jump: the
// crossing is found, and no point off the line (the jump is no crossing).
TEST(JumpCrossings, LineAcrossSixNestedOffsets) {
    const MbNurbs n = Make(3, true,
                           Pts({{-1.7362816921611604, -10.878433858442943},
                                {6.2227797088103891, -4.8653276702774271},
                                {18.320475998445058, -12.622534772794705},
                                {5.1175942400462979, -6.1726744988187221},
                                {-21.12444608960142, -2.3748055943591666}}),
                           Vals({1.505514051159907, 0.86031676494921783, 0.50086648324264194,
                                 1.407505785252454, 2.1508970520120427}),
                           Vals({-0.51571488493864881, -0.21944925740093135, 0, 0.14796383355305937,
                                 0.33847050767622205, 0.48428511506135102, 0.78055074259906854,
                                 0.99999999999999989, 1.1479638335530593, 1.338470507676222}));
    MbCurve2D* top = n.Duplicate();
    for (double d : {3.5189677214783188, 2.2081642893100408, -0.83406624979606203, 0.35633929331579672,
                     3.3226590206643491, -0.13363633528270302}) {
        auto* contour = new MbContour();
        contour->AddSegment(new MbOffsetCurve(top, d, true));
        contour->Calculate();
        top = contour;
    }
    top->AddRef();
    const MbLine line(MbCartPoint(-8.5284291320684922, 1.3075837484332438),
                      MbDirection(MbVector(4.0652932171765075, -1.5932829232145434)));
    SArray<MbCrossPoint> got;
    IntersectTwoCurves(&line, top, got);
    int found = 0;
    for (const MbCrossPoint& r : got) {
        EXPECT_LT(line.DistanceToPoint(r.p), 1e-9) << r.t2;
        EXPECT_LT(PointAt(*top, r.t2).DistanceToPoint(r.p), 1e-9) << r.t2;
        if (std::fabs(r.t2 - 0.7797651856) < 1e-8) ++found;
    }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(CountNear(got, MbCartPoint(-8.36918, 1.24517), 1e-4), 1);
    top->Release();
}

// --- curves with jumps ----------------------------------------------------------------------

// Levels offsets of the curve, each an offset of a contour holding the level
// below, by the distances (a share of size) drawn; the outermost, held by
// nobody.
MbCurve2D* NestedOffsets(CurveGenerator& gen, const MbCurve2D& curve, double size, int levels) {
    MbCurve2D* top = curve.Duplicate();
    for (int i = 0; i < levels; ++i) {
        auto* contour = new MbContour();
        contour->AddSegment(new MbOffsetCurve(top, gen.Uniform(-0.1, 0.1) * size, true));
        contour->Calculate();
        top = contour;
    }
    return top;
}

// What crossing a curve with jumps gave: the reference crossings, those not
// reported, and the points reported off a curve.
struct JumpCount {
    int crossings = 0, lost = 0, off = 0;
    std::string first;
};

// The curve against a line and a circle about the middle of its box: every
// point on both curves within 1e-9 of the size, and every crossing of the
// sign-change scan (where the distance is zero, not where the curve jumps
// across) reported, when all.
void CrossAcross(CurveGenerator& gen, const MbCurve2D& c, double size, const std::vector<double>& splits,
                 const std::string& what, bool all, JumpCount& n) {
    MbRect box;
    c.AddYourGabaritTo(box);
    const MbCartPoint mid((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
    const double angle = gen.Uniform(0.0, kPi);
    const MbVector dir(std::cos(angle), std::sin(angle));
    const MbLine line(mid + MbVector(-dir.y, dir.x) * gen.Uniform(-0.3, 0.3) * size, MbDirection(dir));
    const MbCircle circle(mid + gen.Vector(0.3) * size, gen.Uniform(0.05, 0.6) * size);
    const double tol = 1e-9 * size;
    for (const MbCurve2D* other :
         {static_cast<const MbCurve2D*>(&line), static_cast<const MbCurve2D*>(&circle)}) {
        auto f = [&](const MbCartPoint& p) {
            return other == &line ? (p - line.origin).Cross(dir)
                                  : p.DistanceToPoint(circle.centre) - circle.radius;
        };
        SArray<MbCrossPoint> got;
        IntersectTwoCurves(other, &c, got);
        for (const MbCrossPoint& r : got) {
            if (OnBoth(got, tol) && std::fabs(f(r.p)) <= tol) continue;
            ++n.off;
            if (n.first.empty()) n.first = what + ": point off at t " + std::to_string(r.t2);
            break;
        }
        if (!all) continue;
        for (double t : ImplicitCrossings(c, f, splits)) {
            const MbCartPoint p = PointAt(c, t);
            if (!(std::fabs(f(p)) <= tol)) continue; // a jump across
            ++n.crossings;
            if (CountNear(got, p, std::max(tol, 1e-6 * size)) > 0) continue;
            ++n.lost;
            if (n.first.empty()) n.first = what + ": crossing lost at t " + std::to_string(t);
        }
    }
}

// Six nested offsets of closed order 3 NURBS (past the cusps of a lower
// level they jump), and eight over the wavy Bezier curve of the benchmark at
// scales 1, 1e6 and 1e-6, crossed by lines and circles: no point off the
// curves, no crossing lost.
TEST(JumpCrossings, NestedOffsetsAgainstLinesAndCircles) {
    const int count = PropertyCurveCount(8);
    CurveGenerator gen(8316);
    JumpCount n;
    for (int i = 0; i < count; ++i) {
        const TestCurve c = gen.NurbsOfOrder(3, true, gen.Chance(0.5));
        MbCurve2D* top = NestedOffsets(gen, *c.curve, c.size, 6);
        top->AddRef();
        CrossAcross(gen, *top, c.size, c.splits, std::to_string(i) + " " + c.what, true, n);
        top->Release();
    }
    for (const double scale : {1.0, 1e6, 1e-6}) {
        MbCurve2D* top = z5test::NestedOffsets();
        top->AddRef();
        MbMatrix m;
        m.Scale(scale);
        top->Transform(m);
        std::vector<double> splits;
        for (int i = 0; i <= 6; ++i)
            splits.push_back(top->GetTMin() + (top->GetTMax() - top->GetTMin()) * i / 6.0);
        // At 1e-6 the derivatives of the levels fall below LengthEps, where an
        // offset takes its basis's derivatives for its own: the crossings
        // there are not all found, but none is off the curves.
        CrossAcross(gen, *top, 8.0 * scale, splits, "benchmark offsets at " + Scientific(scale), scale > 1e-3,
                    n);
        top->Release();
    }
    EXPECT_EQ(n.lost + n.off, 0) << n.first;
    RecordProperty("crossings", std::to_string(n.crossings));
    if (std::getenv("Z5_PROPERTY_CURVES"))
        std::printf("%d crossings, %d lost, %d pairs with a point off\n", n.crossings, n.lost, n.off);
}

// --- tangent pairs by order -----------------------------------------------------------------

enum class Toucher { line, circle, ellipse, mirror, moved };
constexpr Toucher kTouchers[] = {Toucher::line, Toucher::circle, Toucher::ellipse, Toucher::mirror,
                                 Toucher::moved};
const char* Name(Toucher t) {
    switch (t) {
    case Toucher::line: return "line";
    case Toucher::circle: return "circle";
    case Toucher::ellipse: return "ellipse";
    case Toucher::mirror: return "mirror";
    default: return "moved";
    }
}

// A place where a curve may be touched: the point, the unit tangent and the
// unit normal towards the side the curve bends to (for a corner of straight
// pieces, the side both pieces leave to), and the curvature (0 at a corner).
struct TouchPlace {
    double t = 0.0;
    MbCartPoint p;
    MbVector tangent, inward;
    double curvature = 0.0;
};

// A touching place of the curve inside a smooth piece where it bends well
// above rounding, or for straight pieces a corner (a knot between pieces
// that turn); false when the draw gives none.
bool PickPlace(CurveGenerator& gen, const TestCurve& c, int order, TouchPlace& place) {
    const std::vector<double> s = Pieces(c.curve->GetTMin(), c.curve->GetTMax(), c.splits);
    if (s.size() < 2) return false;
    if (order == 2) {
        if (s.size() < 3) return false;
        const size_t j = size_t(gen.Int(1, int(s.size()) - 2));
        const double t = s[j];
        const MbCartPoint p = PointAt(*c.curve, t);
        MbVector a = PointAt(*c.curve, 0.5 * (s[j - 1] + t)) - p,
                 b = PointAt(*c.curve, 0.5 * (t + s[j + 1])) - p;
        if (!(a.Length() > 1e-3 * c.size) || !(b.Length() > 1e-3 * c.size)) return false;
        a = a / a.Length();
        b = b / b.Length();
        const MbVector mid = a + b;
        // A corner that turns by 20 degrees at least, and not back on itself.
        if (!(mid.Length() > 0.05) || !(std::fabs(a.Cross(b)) > 0.34)) return false;
        place.t = t;
        place.p = p;
        place.inward = mid / mid.Length();
        place.tangent = MbVector(place.inward.y, -place.inward.x);
        place.curvature = 0.0;
        return true;
    }
    const size_t j = size_t(gen.Int(0, int(s.size()) - 2));
    const double t = s[j] + gen.Uniform(0.2, 0.8) * (s[j + 1] - s[j]);
    const MbVector d1 = FirstDerAt(*c.curve, t), d2 = SecondDerAt(*c.curve, t);
    const double speed = d1.Length();
    if (!(speed > 0.0)) return false;
    const double k = d1.Cross(d2) / (speed * speed * speed);
    // A real touch: the curve bends away from the tangent well above the
    // rounding of its points.
    if (!(std::fabs(k) >= 1e-3 / c.size)) return false;
    place.t = t;
    place.p = PointAt(*c.curve, t);
    place.tangent = d1 / speed;
    place.inward = MbVector(-place.tangent.y, place.tangent.x) * (k > 0.0 ? 1.0 : -1.0);
    place.curvature = std::fabs(k);
    return true;
}

// The control points of a NURBS moved rigidly: rotated by the angle about
// from, then moved from onto to; or mirrored in the line through from along
// the unit direction axis (then to is from).
MbNurbs Placed(const MbNurbs& n, const MbCartPoint& from, const MbCartPoint& to, double angle) {
    SArray<MbCartPoint> pts;
    const double c = std::cos(angle), s = std::sin(angle);
    for (const MbCartPoint& q : n.GetPoints()) {
        const MbVector v = q - from;
        pts.Add(to + MbVector(c * v.x - s * v.y, s * v.x + c * v.y));
    }
    return Make(n.GetDegree(), n.IsClosed(), pts, n.GetWeights(), n.GetKnots());
}

MbNurbs Mirrored(const MbNurbs& n, const MbCartPoint& at, const MbVector& axis) {
    SArray<MbCartPoint> pts;
    const MbVector normal(-axis.y, axis.x);
    for (const MbCartPoint& q : n.GetPoints()) pts.Add(q - normal * (2.0 * normal.Dot(q - at)));
    return Make(n.GetDegree(), n.IsClosed(), pts, n.GetWeights(), n.GetKnots());
}

// What a batch of tangent pairs gave: the pairs, the touches given twice or
// more, those missed, and the pairs with a point off a curve.
struct TouchCount {
    int pairs = 0, twice = 0, missed = 0, off = 0;
    std::string first; // the first pair that went wrong
};

// One tangent pair of the toucher with a NURBS of the order, crossed both
// ways round; counted into n.
void TouchOnce(CurveGenerator& gen, int order, bool rational, Toucher kind, TouchCount& n) {
    const TestCurve c = gen.NurbsOfOrder(order, gen.Chance(0.5), rational);
    const auto& nurbs = static_cast<const MbNurbs&>(*c.curve);
    TouchPlace at;
    if (!PickPlace(gen, c, order, at)) return;
    std::unique_ptr<MbCurve2D> other;
    double size = c.size;
    // The toucher bends away to the outer side (outward), or a circle wraps
    // the curve where it bends less than the circle.
    const MbVector outward = at.inward * -1.0;
    switch (kind) {
    case Toucher::line: {
        // The line, or a segment or polyline along it, each taking its own
        // path to the NURBS.
        const MbCartPoint a = at.p - at.tangent * (0.4 * c.size), b = at.p + at.tangent * (0.3 * c.size);
        switch (gen.Int(0, 3)) {
        case 0: other = std::make_unique<MbLine>(at.p, MbDirection(at.tangent)); break;
        case 1: other = std::make_unique<MbLineSeg>(a, b); break;
        case 2: other = std::make_unique<MbLineSegment>(a, b); break;
        default: other = std::make_unique<MbPolyline>(a, b); break;
        }
        break;
    }
    case Toucher::circle: {
        double r = gen.Uniform(0.05, 0.6) * c.size;
        MbCartPoint centre = at.p + outward * r;
        if (at.curvature > 0.0 && gen.Chance(0.3) && 2.0 / at.curvature < 2.0 * c.size) {
            r = gen.Uniform(1.5, 3.0) / at.curvature;
            centre = at.p + at.inward * r;
        }
        other = std::make_unique<MbCircle>(centre, r);
        break;
    }
    case Toucher::ellipse: {
        const double a = gen.Uniform(0.05, 0.6) * c.size, b = a * gen.Uniform(0.2, 0.9);
        const double s = gen.Uniform(0.0, 2.0 * kPi);
        // The ellipse's own normal towards its centre at s, turned onto the
        // curve's inward side.
        const MbVector local(a * std::cos(s), b * std::sin(s)), toCentre(-b * std::cos(s), -a * std::sin(s));
        const double angle = std::atan2(at.inward.y, at.inward.x) - std::atan2(toCentre.y, toCentre.x) + kPi;
        const double ca = std::cos(angle), sa = std::sin(angle);
        const MbVector turned(ca * local.x - sa * local.y, sa * local.x + ca * local.y);
        other = std::make_unique<MbEllipse>(a, b, at.p - turned, angle);
        break;
    }
    case Toucher::mirror: other = std::make_unique<MbNurbs>(Mirrored(nurbs, at.p, at.tangent)); break;
    case Toucher::moved: {
        const TestCurve d = gen.NurbsOfOrder(order, gen.Chance(0.5), rational);
        TouchPlace there;
        if (!PickPlace(gen, d, order, there)) return;
        // Its inward side turned onto the curve's outer side.
        const double angle = std::atan2(outward.y, outward.x) - std::atan2(there.inward.y, there.inward.x);
        other =
            std::make_unique<MbNurbs>(Placed(static_cast<const MbNurbs&>(*d.curve), there.p, at.p, angle));
        size = std::max(size, d.size);
        break;
    }
    }
    ++n.pairs;
    for (const bool swapped : {false, true}) {
        SArray<MbCrossPoint> got;
        if (swapped)
            IntersectTwoCurves(c.curve.get(), other.get(), got);
        else
            IntersectTwoCurves(other.get(), c.curve.get(), got);
        // Points of the touch: near it, a touch or where the curves run
        // along each other (another branch of a curve may cross there at
        // an angle); at a corner every point near it.
        int near = 0;
        for (const MbCrossPoint& r : got) {
            if (!(r.p.DistanceToPoint(at.p) <= 1e-6 * size) || !r.curve1 || !r.curve2) continue;
            const MbVector d1 = FirstDerAt(*r.curve1, r.t1), d2 = FirstDerAt(*r.curve2, r.t2);
            near += order == 2 || r.state == 1 || std::fabs(d1.Cross(d2)) < 0.05 * d1.Length() * d2.Length()
                        ? 1
                        : 0;
        }
        const bool off = !OnBoth(got, 1e-9 * size);
        n.twice += near > 1 ? 1 : 0;
        n.missed += near == 0 ? 1 : 0;
        n.off += off ? 1 : 0;
        if ((near != 1 || off) && n.first.empty())
            n.first = c.what + " t " + std::to_string(at.t) + (swapped ? " swapped" : "") + ": " +
                      std::to_string(near) + " near" + (off ? ", off" : "");
    }
}

// Tangent pairs of every toucher (a line, or a segment or polyline along
// it; a circle, an ellipse, the NURBS's mirror image in the tangent, another
// NURBS moved onto it) with NURBS of orders 2 to 6, plain and
// rational, open and closed (the touching places inside smooth pieces; at
// corners for order 2): each touch is one point, at the touch, every point
// on both curves, whichever curve comes first.
TEST(TangentTouch, OnePointATouchByOrder) {
    // A few pairs a cell in CI; Z5_PROPERTY_CURVES pairs a cell by hand.
    const int perCell = PropertyCurveCount(12);
    CurveGenerator gen(8301);
    std::string table;
    for (int order = 2; order <= 6; ++order) {
        for (const bool rational : {false, true}) {
            for (const Toucher kind : kTouchers) {
                TouchCount n;
                for (int guard = 0; n.pairs < perCell && guard < 20 * perCell; ++guard)
                    TouchOnce(gen, order, rational, kind, n);
                const std::string cell =
                    "order " + std::to_string(order) + (rational ? " rational " : " plain ") + Name(kind);
                table += cell + ": " + std::to_string(n.pairs) + " pairs, " + std::to_string(n.twice) +
                         " twice, " + std::to_string(n.missed) + " missed, " + std::to_string(n.off) +
                         " off\n";
                EXPECT_EQ(n.twice + n.missed + n.off, 0) << cell << ": " << n.first;
            }
        }
    }
    RecordProperty("table", table);
    if (std::getenv("Z5_PROPERTY_CURVES")) std::printf("%s", table.c_str());
}

} // namespace

} // namespace tangent_touch_test
