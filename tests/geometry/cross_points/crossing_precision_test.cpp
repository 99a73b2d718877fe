// Crossings right to the curves' size: the near misses, close pairs and
// range faults of the worked cases, and seeded random curves against the
// independent sign-change references.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/contours/ellipse_intersect.h"
#include "geometry/contours/intersect_analytic.h"
#include "geometry/contours/intersect_spline.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_reference.h"
#include "tests/geometry/support/geometry_test_support.h"

using namespace geotest;

namespace {

// Whether the record's point lies on both curves at its parameters.
void ExpectNames(const MbCrossPoint& r, const MbCurve2D& c1, const MbCurve2D& c2, double tol) {
    EXPECT_LE(PointAt(c1, r.t1).DistanceToPoint(r.p), tol);
    EXPECT_LE(PointAt(c2, r.t2).DistanceToPoint(r.p), tol);
}

TEST(CrossingPrecision, CircleRimsNearlyMeetingMeetNowhere) {
    // Radii 170.8 and 1.69, rims 1.7e-3 apart, inside and outside.
    const MbCircle big(MbCartPoint(0, 0), 170.8);
    for (double d : {170.8 - 1.69 - 1.7e-3, 170.8 + 1.69 + 1.7e-3}) {
        const MbCircle small(MbCartPoint(d * 0.6, d * 0.8), 1.69);
        MbCrossPoint r[2];
        EXPECT_EQ(IntersectCircleCircle(&big, &small, r), 0) << d;
    }
    // Touching rims give one touch; a small overlap gives two points on both.
    const MbCircle touching(MbCartPoint(170.8 - 1.69, 0), 1.69);
    MbCrossPoint r[2];
    ASSERT_EQ(IntersectCircleCircle(&big, &touching, r), 1);
    EXPECT_EQ(r[0].state, 1);
    EXPECT_NEAR(r[0].p.x, 170.8, 1e-12);
    // Radii 152.27 and 0.083: the points lie on both circles to rounding.
    const MbCircle large(MbCartPoint(3, -2), 152.27), tiny(MbCartPoint(3 + 152.3, -2), 0.083);
    ASSERT_EQ(IntersectCircleCircle(&large, &tiny, r), 2);
    for (const MbCrossPoint& c : r) {
        EXPECT_NEAR(c.p.DistanceToPoint(large.centre), 152.27, 152.27 * 1e-15 * 8);
        EXPECT_NEAR(c.p.DistanceToPoint(tiny.centre), 0.083, 1e-13);
        EXPECT_EQ(c.state, 0);
    }
}

TEST(CrossingPrecision, LinePastAFlatEllipseMissesIt) {
    const MbEllipse flat(0.1, 0.01, MbCartPoint(0, 0), 0.0);
    struct Case {
        double y;
        int count;
        unsigned char state;
    } cases[] = {{0.011, 0, 0}, {0.01, 1, 1}, {0.0099, 2, 0}, {-0.0101, 0, 0}};
    for (const Case& c : cases) {
        const MbLine line(MbCartPoint(-1, c.y), MbDirection(1, 0));
        MbCrossPoint r[2];
        ASSERT_EQ(IntersectLineEllipse(&line, &flat, r), c.count) << c.y;
        for (int i = 0; i < c.count; ++i) {
            EXPECT_EQ(r[i].state, c.state) << c.y;
            EXPECT_NEAR(r[i].p.y, c.y, 1e-15);
            EXPECT_NEAR(PointAt(flat, r[i].t2).DistanceToPoint(r[i].p), 0.0, 1e-12) << c.y;
        }
    }
}

// y = 3x - x^2 over [0, 3] (top 2.25 at x = 1.5) as a Bezier span and as a
// NURBS of order 4 and 5.
MbNurbs ArchNurbs(int k) {
    if (k == 4)
        return Make(4, false, Pts({{0, 0}, {1, 3}, {2, 3}, {3, 0}}), Vals({1, 1, 1, 1}),
                    Vals({0, 0, 0, 0, 1, 1, 1, 1}));
    return Make(5, false, Pts({{0, 0}, {0.75, 2.25}, {1.5, 3}, {2.25, 2.25}, {3, 0}}), Vals({1, 1, 1, 1, 1}),
                Vals({0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
}

TEST(CrossingPrecision, TwoCrossingsCloseTogetherStayTwo) {
    // The line 1.3225e-8 below the top cuts it at 1.5 +- 1.15e-4.
    const MbLine line(MbCartPoint(-1, 2.25 - 1.3225e-8), MbDirection(1, 0));
    const MbBezier bezier(Pts({{0, 0}, {1, 3}, {2, 3}, {3, 0}}));
    const MbNurbs n4 = ArchNurbs(4), n5 = ArchNurbs(5);
    SArray<MbCrossPoint> rb, r4, r5, rc;
    IntersectLineBezier(&line, &bezier, rb);
    IntersectLineNurbs(&line, &n4, r4);
    IntersectLineNurbs(&line, &n5, r5);
    IntersectLineCurve(&line, &n5, rc);
    const MbCircle circle(MbCartPoint(1.5, 2.25 - 1.3225e-8 - 5.0), 5.0);
    SArray<MbCrossPoint> rcirc;
    IntersectCircleCurve(&circle, &n4, rcirc);
    for (const SArray<MbCrossPoint>* r : {&rb, &r4, &r5, &rc}) {
        ASSERT_EQ(r->Count(), 2u);
        std::vector<double> xs{(*r)[0].p.x, (*r)[1].p.x};
        std::sort(xs.begin(), xs.end());
        EXPECT_NEAR(xs[0], 1.5 - 1.15e-4, 1e-9);
        EXPECT_NEAR(xs[1], 1.5 + 1.15e-4, 1e-9);
        for (const MbCrossPoint& c : *r) EXPECT_EQ(c.state, 0);
    }
    EXPECT_EQ(rcirc.Count(), 2u);
    // At the top itself: one touch, and just above: nothing.
    for (double lift : {0.0, 1e-7}) {
        const MbLine over(MbCartPoint(-1, 2.25 + lift), MbDirection(1, 0));
        SArray<MbCrossPoint> a, b, c;
        IntersectLineBezier(&over, &bezier, a);
        IntersectLineNurbs(&over, &n4, b);
        IntersectLineCurve(&over, &n5, c);
        for (const SArray<MbCrossPoint>* r : {&a, &b, &c}) {
            ASSERT_EQ(r->Count(), lift == 0.0 ? 1u : 0u) << lift;
            if (lift == 0.0) {
                EXPECT_EQ((*r)[0].state, 1);
                EXPECT_NEAR((*r)[0].p.x, 1.5, 1e-7);
            }
        }
    }
}

TEST(CrossingPrecision, ParametersStayInTheOpenCurvesRange) {
    // Lines and curves that meet only the extension of the NURBS before its
    // start, or exactly its start.
    const MbNurbs n = ArchNurbs(5);
    const MbLine before(MbCartPoint(-0.5, -10), MbDirection(0, 1));
    SArray<MbCrossPoint> none;
    IntersectLineCurve(&before, &n, none);
    IntersectTwoCurves(&before, &n, none);
    EXPECT_EQ(none.Count(), 0u);
    const MbLine through(MbCartPoint(0, -10), MbDirection(MbVector(0, 1)));
    SArray<MbCrossPoint> start;
    IntersectLineCurve(&through, &n, start);
    ASSERT_EQ(start.Count(), 1u);
    EXPECT_EQ(start[0].t2, n.GetTMin());
    // Two NURBS crossing near one's start: every parameter in range and
    // naming the point.
    const MbNurbs other =
        Make(3, false, Pts({{-1, 0.5}, {0.2, 0.3}, {1, -2}}), Vals({1, 3, 1}), Vals({0, 0, 0, 1, 1, 1}));
    SArray<MbCrossPoint> r;
    IntersectCurveCurve(&n, &other, r);
    ASSERT_FALSE(r.IsEmpty());
    for (const MbCrossPoint& c : r) {
        EXPECT_TRUE(c.t1 >= n.GetTMin() && c.t1 <= n.GetTMax()) << c.t1;
        EXPECT_TRUE(c.t2 >= other.GetTMin() && c.t2 <= other.GetTMax()) << c.t2;
        ExpectNames(c, n, other, 1e-9);
    }
}

TEST(CrossingPrecision, SelfCrossingsOfPolylinesAndContours) {
    // A zero-length segment is no loop.
    const MbPolyline doubled(Pts({{0, 0}, {1, 0}, {1, 0}, {2, 1}}), false);
    SArray<MbCrossPoint> none;
    doubled.SelfIntersect(none);
    EXPECT_EQ(none.Count(), 0u);

    // The closing segment (0, 10) -> (0, 0) is crossed at (0, 1e-4), just
    // before the contour's end: the parameter names that point.
    auto contour = Polygon({{0, 0}, {5, -5}, {1, 1e-4}, {-1, 1e-4}, {0, 10}});
    ASSERT_TRUE(contour->IsClosed());
    SArray<MbCrossPoint> r;
    contour->SelfIntersect(r);
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_NEAR(r[0].p.x, 0.0, 1e-12);
    EXPECT_NEAR(r[0].p.y, 1e-4, 1e-12);
    ExpectNames(r[0], *contour, *contour, 1e-12);
}

TEST(CrossingPrecision, OverlappingArcsOfOneEllipseGiveTheStretchEnds) {
    const MbEllipse e(3.0, 1.0, MbCartPoint(1, 2), 0.4);
    const MbEllipseArc a(e, 0.5, 2.5, 1), b(e, 1.5, 4.0, 1), apart(e, 3.0, 4.0, 1);
    SArray<MbCrossPoint> r;
    IntersectTwoCurves(&a, &b, r);
    ASSERT_EQ(r.Count(), 2u);
    std::vector<MbCartPoint> expected{PointAt(e, 1.5), PointAt(e, 2.5)};
    for (const MbCrossPoint& c : r) {
        EXPECT_EQ(c.state, 1);
        const double d = std::min(c.p.DistanceToPoint(expected[0]), c.p.DistanceToPoint(expected[1]));
        EXPECT_LT(d, 1e-12);
        ExpectNames(c, *c.curve1, *c.curve2, 1e-9);
    }
    EXPECT_LT(r[0].p.DistanceToPoint(r[1].p) - 1.0, 10.0); // two different ends
    SArray<MbCrossPoint> s;
    IntersectTwoCurves(&a, &apart, s);
    EXPECT_EQ(s.Count(), 0u);
}

// --- seeded properties --------------------------------------------------------------------------

// Every reference crossing is reported (within 1e-9 of the size), every
// reported point lies on the curve within 1e-9 of the size and in range, and
// no two reported points are within LengthEps.
void CheckAgainst(const TestCurve& c, const SArray<MbCrossPoint>& got, const std::vector<double>& ref, int i,
                  double& worst) {
    const double tol = 1e-9 * c.size;
    for (const MbCrossPoint& r : got) {
        ASSERT_TRUE(c.curve->IsClosed() || (r.t2 >= c.curve->GetTMin() && r.t2 <= c.curve->GetTMax()))
            << i << " " << c.what << " t " << r.t2;
        const double off = PointAt(*c.curve, r.t2).DistanceToPoint(r.p);
        worst = std::max(worst, off / c.size);
        ASSERT_LE(off, tol) << i << " " << c.what;
    }
    for (uint32_t a = 0; a < got.Count(); ++a)
        for (uint32_t b = a + 1; b < got.Count(); ++b)
            ASSERT_GE(got[a].p.DistanceToPoint(got[b].p), Math::LengthEps) << i << " " << c.what;
    for (double t : ref) {
        const MbCartPoint p = RefPoint(*c.curve, t);
        double best = 1e300;
        for (const MbCrossPoint& r : got) best = std::min(best, r.p.DistanceToPoint(p));
        ASSERT_LE(best, std::max(tol, 2.0 * Math::LengthEps)) << i << " " << c.what << " missing t " << t;
    }
}

// A line and a circle drawn about the middle of the curve's box, crossed
// with it (by their own routines, or by the general one) and checked against
// the sign-change scan; every point lies on the line or circle within 1e-9
// of the size, the worst share in other.
void CheckLineAndCircle(CurveGenerator& gen, const TestCurve& c, int i, bool general, double& worst,
                        double& other) {
    MbRect box;
    c.curve->AddYourGabaritTo(box);
    const MbCartPoint mid((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
    const double angle = gen.Uniform(0.0, kPi);
    const MbVector dir(std::cos(angle), std::sin(angle));
    const MbCartPoint o = mid + MbVector(-dir.y, dir.x) * gen.Uniform(-0.3, 0.3) * c.size;
    const MbLine line(o, MbDirection(dir));
    SArray<MbCrossPoint> got;
    if (general)
        IntersectTwoCurves(&line, c.curve.get(), got);
    else
        IntersectLineCurve(&line, c.curve.get(), got);
    const std::vector<double> ref = ImplicitCrossings(
        *c.curve, [&](const MbCartPoint& p) { return (p - o).Cross(dir); }, c.splits);
    CheckAgainst(c, got, ref, i, worst);
    for (const MbCrossPoint& r : got) {
        const double off = std::fabs((r.p - o).Cross(dir));
        other = std::max(other, off / c.size);
        ASSERT_LE(off, 1e-9 * c.size) << i << " " << c.what;
    }

    const MbVector shift = gen.Vector(0.3) * c.size;
    const MbCircle circle(mid + shift, gen.Uniform(0.05, 0.6) * c.size);
    SArray<MbCrossPoint> onCircle;
    if (general)
        IntersectTwoCurves(&circle, c.curve.get(), onCircle);
    else
        IntersectCircleCurve(&circle, c.curve.get(), onCircle);
    const std::vector<double> refCircle = ImplicitCrossings(
        *c.curve, [&](const MbCartPoint& p) { return p.DistanceToPoint(circle.centre) - circle.radius; },
        c.splits);
    CheckAgainst(c, onCircle, refCircle, i, worst);
    for (const MbCrossPoint& r : onCircle) {
        const double off = std::fabs(r.p.DistanceToPoint(circle.centre) - circle.radius);
        other = std::max(other, off / c.size);
        ASSERT_LE(off, 1e-9 * c.size) << i << " " << c.what;
    }
}

TEST(CrossingProperty, LinesAndCirclesAgainstTheSignChangeScan) {
    CurveGenerator gen(1904);
    const int n = PropertyCurveCount();
    double worst = 0.0, other = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.Any();
        CheckLineAndCircle(gen, c, i, false, worst, other);
    }
    RecordProperty("worst_on_line_or_circle", Scientific(other));
    RecordProperty("worst_relative", Scientific(worst));
}

// The crossings of two curves against the chord scan: every reported point
// lies on both curves within 1e-9 of the size, no two are within LengthEps,
// and every reference crossing is reported. Answers the worst relative
// distance off the curves in worst and counts the reference crossings.
void CheckPair(const TestCurve& a, const TestCurve& b, int i, double& worst, size_t& crossings) {
    SArray<MbCrossPoint> got;
    IntersectTwoCurves(a.curve.get(), b.curve.get(), got);
    const double size = std::max(a.size, b.size);
    const std::vector<CrossingRef> ref =
        ReferenceCrossings(*a.curve, a.splits, *b.curve, b.splits, 1e-11 * size);
    for (const MbCrossPoint& r : got) {
        const MbCurve2D& c1 = r.curve1 == b.curve.get() ? *b.curve : *a.curve;
        const MbCurve2D& c2 = r.curve2 == a.curve.get() ? *a.curve : *b.curve;
        const double off =
            std::max(PointAt(c1, r.t1).DistanceToPoint(r.p), PointAt(c2, r.t2).DistanceToPoint(r.p));
        worst = std::max(worst, off / size);
        ASSERT_LE(off, 1e-9 * size) << i << " " << a.what << " / " << b.what;
    }
    for (uint32_t x = 0; x < got.Count(); ++x)
        for (uint32_t y = x + 1; y < got.Count(); ++y)
            ASSERT_GE(got[x].p.DistanceToPoint(got[y].p), Math::LengthEps)
                << i << " " << a.what << " / " << b.what;
    crossings += ref.size();
    for (const CrossingRef& c : ref) {
        double best = 1e300;
        for (const MbCrossPoint& r : got) best = std::min(best, r.p.DistanceToPoint(c.p));
        ASSERT_LE(best, std::max(1e-9 * size, 2.0 * Math::LengthEps))
            << i << " " << a.what << " / " << b.what << " missing " << c.p.x << " " << c.p.y;
    }
}

TEST(CrossingProperty, TwoCurvesAgainstTheChordScan) {
    CurveGenerator gen(1905);
    const int n = std::max(1, PropertyCurveCount() / 3);
    double worst = 0.0;
    size_t crossings = 0;
    for (int i = 0; i < n; ++i) {
        const TestCurve a = gen.Any(), b = gen.Any();
        CheckPair(a, b, i, worst, crossings);
    }
    RecordProperty("worst_relative", Scientific(worst));
    RecordProperty("reference_crossings", std::to_string(crossings));
}

// Contours of line segments, arcs and rational NURBS, open and closed,
// crossed with lines, circles, NURBS and other such contours.
TEST(CrossingProperty, MixedContoursAgainstLinesCirclesNurbsAndContours) {
    CurveGenerator gen(1922);
    const int n = std::max(1, PropertyCurveCount() / 3);
    double worst = 0.0, other = 0.0;
    size_t crossings = 0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.MixedContour(gen.Chance(0.5));
        CheckLineAndCircle(gen, c, i, true, worst, other);
        MbRect box;
        c.curve->AddYourGabaritTo(box);
        const MbCartPoint mid((box.xmin + box.xmax) / 2, (box.ymin + box.ymax) / 2);
        TestCurve nurbs = gen.Nurbs(gen.Chance(0.3));
        nurbs.curve->Move(mid -
                          PointAt(*nurbs.curve, 0.5 * (nurbs.curve->GetTMin() + nurbs.curve->GetTMax())));
        CheckPair(c, nurbs, i, worst, crossings);
        const TestCurve second = gen.MixedContour(gen.Chance(0.5));
        CheckPair(c, second, i, worst, crossings);
    }
    RecordProperty("worst_on_line_or_circle", Scientific(other));
    RecordProperty("worst_relative", Scientific(worst));
    RecordProperty("reference_crossings", std::to_string(crossings));
}

// A line tangent to a NURBS inside a span touches it there: the touch is
// reported (and every other point lies on both).
TEST(CrossingProperty, TangentLinesTouchNurbs) {
    CurveGenerator gen(1923);
    const int n = PropertyCurveCount();
    int touches = 0;
    // One curve; a failure ends its checks only.
    auto one = [&](int i) {
        const TestCurve c = gen.Nurbs(gen.Chance(0.3));
        const std::vector<double> s = Pieces(c.curve->GetTMin(), c.curve->GetTMax(), c.splits);
        const size_t j = size_t(gen.Int(0, int(s.size()) - 2));
        const double t = s[j] + gen.Uniform(0.2, 0.8) * (s[j + 1] - s[j]);
        const MbCartPoint p = PointAt(*c.curve, t);
        const MbVector d1 = FirstDerAt(*c.curve, t), d2 = SecondDerAt(*c.curve, t);
        const double speed = d1.Length();
        // A real touch: the curve bends away from the line, well above the
        // rounding of its points.
        if (!(speed > 0.0) || std::fabs(d1.Cross(d2)) / (speed * speed * speed) < 1e-3 / c.size) return;
        ++touches;
        const MbLine line(p, MbDirection(d1));
        SArray<MbCrossPoint> got;
        IntersectLineCurve(&line, c.curve.get(), got);
        double best = 1e300;
        for (const MbCrossPoint& r : got) {
            best = std::min(best, r.p.DistanceToPoint(p));
            ASSERT_LE(PointAt(*c.curve, r.t2).DistanceToPoint(r.p), 1e-9 * c.size) << i << " " << c.what;
        }
        // A touch is only fixed to the square root of the rounding along the
        // line.
        ASSERT_LE(best, 1e-6 * c.size) << i << " " << c.what << " t " << t;
        SArray<MbCrossPoint> both;
        IntersectTwoCurves(&line, c.curve.get(), both);
        best = 1e300;
        for (const MbCrossPoint& r : both) best = std::min(best, r.p.DistanceToPoint(p));
        ASSERT_LE(best, 1e-6 * c.size) << i << " " << c.what << " t " << t << " (two curves)";
    };
    for (int i = 0; i < n; ++i) one(i);
    RecordProperty("touches", std::to_string(touches));
}

// A circle that reaches over a NURBS or a contour by a gap of down to 1e-5
// of its radius crosses it twice close together: both crossings are found.
TEST(CrossingProperty, NearlyTangentCirclesCrossTwice) {
    CurveGenerator gen(1924);
    const int n = PropertyCurveCount();
    double worst = 0.0;
    for (int i = 0; i < n; ++i) {
        const TestCurve c = gen.Chance(0.5) ? gen.Nurbs(gen.Chance(0.3)) : gen.MixedContour(gen.Chance(0.5));
        const std::vector<double> s = Pieces(c.curve->GetTMin(), c.curve->GetTMax(), c.splits);
        const size_t j = size_t(gen.Int(0, int(s.size()) - 2));
        const double t = s[j] + gen.Uniform(0.3, 0.7) * (s[j + 1] - s[j]);
        const MbCartPoint p = PointAt(*c.curve, t);
        const MbVector d1 = FirstDerAt(*c.curve, t), d2 = SecondDerAt(*c.curve, t);
        const double speed = d1.Length();
        if (!(speed > 0.0)) continue;
        // The unit normal towards the curve's centre of curvature (either one
        // on a straight stretch); the circle lies on the other side and
        // reaches over the curve by the gap.
        MbVector normal(-d1.y / speed, d1.x / speed);
        if (d1.Cross(d2) < 0.0) normal = normal * -1.0;
        const double radius = gen.Uniform(0.05, 0.5) * c.size;
        const double gap = radius * std::pow(10.0, gen.Uniform(-5.0, -2.0));
        const MbCircle circle(p - normal * (radius - gap), radius);
        auto f = [&](const MbCartPoint& q) { return q.DistanceToPoint(circle.centre) - radius; };
        // Sampled densely about t, where the two crossings lie.
        std::vector<double> splits = c.splits;
        const double w = 0.05 * (s[j + 1] - s[j]);
        for (double x : {t - w, t, t + w}) splits.push_back(x);
        const std::vector<double> ref = ImplicitCrossings(*c.curve, f, splits, 512);
        int near = 0;
        for (double r : ref) near += std::fabs(r - t) < w ? 1 : 0;
        if (near != 2) continue; // the curve bends in more than the circle within the window
        for (const bool general : {false, true}) {
            SArray<MbCrossPoint> got;
            if (general)
                IntersectTwoCurves(&circle, c.curve.get(), got);
            else
                IntersectCircleCurve(&circle, c.curve.get(), got);
            SCOPED_TRACE("gap " + Scientific(gap / radius) + " of the radius" +
                         (general ? " (two curves)" : ""));
            CheckAgainst(c, got, ref, i, worst);
        }
    }
    RecordProperty("worst_relative", Scientific(worst));
}
} // namespace

namespace {

// Crossings exactly at a contour's joints are one point each, whatever the
// line's direction, and closed polylines with repeated points have no false
// self-crossing at the repeats.
TEST(CrossingPrecision, JointsAndRepeatedPointsGiveNoExtraPoints) {
    MbContour peak;
    peak.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    peak.AddSegment(new MbLineSegment(MbCartPoint(1, 1), MbCartPoint(2, 0)));
    for (double angle : {0.0, 0.3, 1.2, 2.0}) {
        const MbLine line(MbCartPoint(1, 1), MbDirection(std::cos(angle), std::sin(angle)));
        SArray<MbCrossPoint> r;
        IntersectTwoCurves(&line, &peak, r);
        ASSERT_EQ(r.Count(), 1u) << angle;
        EXPECT_LT(r[0].p.DistanceToPoint(MbCartPoint(1, 1)), 1e-12) << angle;
        EXPECT_NEAR(r[0].t2, 1.0, 1e-12) << angle;
    }
    MbContour bend;
    bend.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 1)));
    bend.AddSegment(new MbArc(MbCartPoint(2, 1), 1, MbCartPoint(1, 1), MbCartPoint(3, 1), -1));
    const MbLine vertical(MbCartPoint(1, -1), MbDirection(0, 1));
    SArray<MbCrossPoint> r;
    IntersectTwoCurves(&vertical, &bend, r);
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_LT(r[0].p.DistanceToPoint(MbCartPoint(1, 1)), 1e-12);

    for (const auto& pts : {Pts({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 1}}),
                            Pts({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}})}) {
        const MbPolyline closed(pts, true);
        SArray<MbCrossPoint> self;
        closed.SelfIntersect(self);
        EXPECT_EQ(self.Count(), 0u);
    }
}

} // namespace
