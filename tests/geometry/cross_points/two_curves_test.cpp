// The intersection of any two curves through the pair table.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "geometry/contours/contour.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace two_curves_test {

using namespace geotest;

namespace {

constexpr double pi = std::numbers::pi;

// Builds a closed contour of four segments, counterclockwise from the lower left corner (x0, y0).
// The index (i + 1) % 4 leads the last side back to the first corner, so the seam lies at (x0,
// y0). Each segment is handed over as a raw pointer and is not deleted here.
std::unique_ptr<MbContour> Square(double x0, double y0, double side) {
    auto c = std::make_unique<MbContour>();
    const MbCartPoint p[4] = {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
    for (int i = 0; i < 4; ++i) c->AddSegmentOrDeleteCurve(new MbLineSeg(p[i], p[(i + 1) % 4]));
    return c;
}

// Runs both orders and checks the labels and that every point lies on both
// curves at its parameters; returns the count of the first order.
size_t CheckBothOrders(const MbCurve2D& a, const MbCurve2D& b, double tol, const std::string& what) {
    SArray<MbCrossPoint> ab, ba;
    IntersectTwoCurves(&a, &b, ab);
    IntersectTwoCurves(&b, &a, ba);
    // These checks do not stop the function, so after a mismatch in number both lists are still
    // examined and the label still tells which pair went wrong.
    EXPECT_EQ(ab.Count(), ba.Count()) << what;
    for (const MbCrossPoint& r : ab) {
        EXPECT_EQ(r.curve1, &a) << what;
        EXPECT_EQ(r.curve2, &b) << what;
        EXPECT_LT(PointAt(a, r.t1).DistanceToPoint(r.p), tol) << what;
        EXPECT_LT(PointAt(b, r.t2).DistanceToPoint(r.p), tol) << what;
    }
    // In the reversed call the roles swap as well: curve1 must now be b, so t1 is a parameter on
    // b. A table that swapped its arguments to reach a routine and forgot to swap the record back
    // would fail here.
    for (const MbCrossPoint& r : ba) {
        EXPECT_EQ(r.curve1, &b) << what;
        EXPECT_EQ(r.curve2, &a) << what;
        EXPECT_LT(PointAt(b, r.t1).DistanceToPoint(r.p), tol) << what;
    }
    return ab.Count();
}

} // namespace

// The shapes are laid out around the origin so that each expected count can be worked out by hand,
// and a pair is listed once because the helper runs it in both orders.
TEST(TwoCurves, EveryKindOfPairInEitherOrder) {
    // The height 0.25 avoids tangency and corners. It cuts the unit circle at x = ±sqrt(1 -
    // 0.0625), about ±0.968, and the polyline at x = 0.25 and x = 3.
    const MbLine line(MbCartPoint(-10, 0.25), MbDirection(1, 0));
    const MbPolyline poly(Pts({{-3, -3}, {3, 3}, {3, -3}}), false);
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    const MbEllipse ellipse(2.0, 0.5, MbCartPoint(0, 0), 0.0);
    // The heights of the control points give y(t) = -1 + 9t - 9t^2, which equals 0.25 at t = 1/6
    // and t = 5/6, hence the two crossings with the line.
    const MbBezier bezier(Pts({{-2, -1}, {-1, 2}, {1, 2}, {2, -1}}));
    const MbNurbs nurbs(4, Pts({{-2, -1}, {-1, 2}, {0, -2}, {1, 2}, {2, -1}}), false);
    const MbLineSegment other(MbCartPoint(-2, -2), MbCartPoint(2, 2));
    const MbLineSeg seg(MbCartPoint(0, -2), MbCartPoint(0, 2));
    // This is the upper half of a circle of radius 1.5, so the diagonal of the polyline meets it
    // once, near (1.06, 1.06), while it meets the full unit circle twice.
    const MbArc arc(MbCartPoint(0, 0), 1.5, 0.0, pi, 1);
    const MbEllipseArc earc(ellipse, 0.0, pi, 1);
    // The corners lie about 0.707 from the origin, inside the unit circle, so the circle goes
    // around the contour without touching it and that pair expects no points.
    const auto contour = Square(-0.5, -0.5, 1.0);

    struct Case {
        const MbCurve2D* a;
        const MbCurve2D* b;
        size_t count;
        const char* what;
    };
    const Case cases[] = {
        {&line, &poly, 2, "line/polyline"},
        {&line, &circle, 2, "line/circle"},
        {&line, &ellipse, 2, "line/ellipse"},
        {&line, &bezier, 2, "line/bezier"},
        {&line, &other, 1, "line/other"},
        {&line, &seg, 1, "line/segment"},
        {&line, &arc, 2, "line/arc"},
        {&line, &earc, 2, "line/elliptic arc"},
        {&line, contour.get(), 2, "line/contour"},
        {&poly, &circle, 2, "polyline/circle"},
        {&poly, &seg, 1, "polyline/segment"},
        {&poly, &arc, 1, "polyline/arc"},
        {&poly, &bezier, 1, "polyline/bezier"},
        {&circle, &ellipse, 4, "circle/ellipse"},
        {&circle, &seg, 2, "circle/segment"},
        {&circle, &arc, 0, "circle/concentric arc"},
        {&ellipse, &seg, 2, "ellipse/segment"},
        {&ellipse, &arc, 2, "ellipse/arc"},
        {&bezier, &seg, 1, "bezier/segment"},
        {&nurbs, &seg, 1, "nurbs/segment"},
        {&seg, &arc, 1, "segment/arc"},
        {&seg, &earc, 1, "segment/elliptic arc"},
        {&arc, &earc, 2, "arc/elliptic arc"},
        {&seg, contour.get(), 2, "segment/contour"},
        {&circle, contour.get(), 0, "circle around contour"},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckBothOrders(*c.a, *c.b, 1e-6, c.what), c.count) << c.what;
}

// Curves of one class whose defining numbers agree up to the last ones
// (the same start, centre, origin or circle) meet in the same records in
// either order, bit for bit, the parameters exchanged.
TEST(TwoCurves, CurvesOfOneClassAlikeButForTheirLastNumbersInEitherOrder) {
    const MbLineSegment fromOrigin(MbCartPoint(0, 0), MbCartPoint(2, 1)),
        alsoFromOrigin(MbCartPoint(0, 0), MbCartPoint(1, 2));
    // Equal circles 0.5 apart on the vertical cross at y = 0.25, midway between the centres, at x
    // = ±0.968.
    const MbCircle lower(MbCartPoint(0, 0), 1.0), upper(MbCartPoint(0, 0.5), 1.0);
    const MbCircle smaller(MbCartPoint(0.25, 0), 0.5), larger(MbCartPoint(0.25, 0), 0.7);
    const MbLine flat(MbCartPoint(1, 1), MbDirection(1, 0)), steep(MbCartPoint(1, 1), MbDirection(0.6, 0.8));
    const MbLineSeg right(MbCartPoint(0, 0), MbCartPoint(2, 0)), up(MbCartPoint(0, 0), MbCartPoint(0, 2));
    // The second arc is the lower half of the circle around (0, 0.5). It reaches from y = -0.5 to
    // y = 0.5 and so contains both crossings at y = 0.25 that lie on the upper half of the first
    // circle.
    const MbArc top(MbCartPoint(0, 0), 1.0, 0.0, pi, 1), shifted(MbCartPoint(0, 0.5), 1.0, pi, 2 * pi, 1);
    // These arcs lie on the same circle and share the whole stretch from 0.25 pi to 0.75 pi. There
    // is no finite set of crossings to count, so only the agreement of the two orders is checked.
    const MbArc first(MbCartPoint(0, 0), 1.0, 0.0, 0.75 * pi, 1), later(MbCartPoint(0, 0), 1.0, 0.25 * pi, pi, 1);
    struct Case {
        const MbCurve2D& a;
        const MbCurve2D& b;
        int count; // -1: not fixed here
        const char* what;
    };
    const Case cases[] = {
        {fromOrigin, alsoFromOrigin, 1, "segments from one point"},
        {lower, upper, 2, "circles on one vertical"},
        {smaller, larger, 0, "concentric circles"},
        {flat, steep, 1, "lines through one point"},
        {right, up, 1, "segments from one point"},
        {top, shifted, 2, "arcs of circles on one vertical"},
        {first, later, -1, "overlapping arcs of one circle"},
    };
    for (const Case& c : cases) {
        SArray<MbCrossPoint> ab, ba;
        IntersectTwoCurves(&c.a, &c.b, ab);
        IntersectTwoCurves(&c.b, &c.a, ba);
        // Without this guard the marker -1 would turn into a huge size_t and the comparison would
        // fail.
        if (c.count >= 0) {
            EXPECT_EQ(ab.Count(), size_t(c.count)) << c.what;
        }
        // This has to stop the test on a mismatch, because the loop below reads ba at indices
        // bounded only by the count of ab.
        ASSERT_EQ(ab.Count(), ba.Count()) << c.what;
        // Records are compared index by index, so both orders must also list the points in the
        // same sequence.
        for (uint32_t k = 0; k < ab.Count(); ++k) {
            EXPECT_EQ(ab[k].curve1, &c.a) << c.what;
            EXPECT_EQ(ba[k].curve1, &c.b) << c.what;
            // Comparing the bits leaves no room for rounding and even tells 0.0 from -0.0, which a
            // plain comparison of doubles takes as equal.
            EXPECT_EQ(std::bit_cast<uint64_t>(ab[k].t1), std::bit_cast<uint64_t>(ba[k].t2)) << c.what;
            EXPECT_EQ(std::bit_cast<uint64_t>(ab[k].t2), std::bit_cast<uint64_t>(ba[k].t1)) << c.what;
            EXPECT_EQ(std::bit_cast<uint64_t>(ab[k].p.x), std::bit_cast<uint64_t>(ba[k].p.x)) << c.what;
            EXPECT_EQ(std::bit_cast<uint64_t>(ab[k].p.y), std::bit_cast<uint64_t>(ba[k].p.y)) << c.what;
            EXPECT_EQ(ab[k].state, ba[k].state) << c.what;
        }
    }
}

TEST(TwoCurves, NullSameAndCopiesGiveNothing) {
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    // The copy is a separate object with the same numbers, so comparing addresses alone would not
    // recognise it as the same circle.
    const MbCircle copy(MbCartPoint(0, 0), 1.0);
    SArray<MbCrossPoint> result;
    // The array starts with one record of its own, so the test shows that these calls neither add
    // to the array nor clear what the caller already had in it.
    result.Add(Cross(9, 9));
    IntersectTwoCurves(&circle, &circle, result);
    IntersectTwoCurves(&circle, &copy, result);
    IntersectTwoCurves(nullptr, &circle, result);
    IntersectTwoCurves(&circle, nullptr, result);
    ASSERT_EQ(result.Count(), 1u);
    EXPECT_EQ(result[0].t1, 9.0);
}

TEST(TwoCurves, LineThroughAContourJointGivesOnePoint) {
    const auto square = Square(0, 0, 2);
    // The diagonal passes two corners: each found by both segments there.
    const MbLine diagonal(MbCartPoint(-1, -1), MbDirection(MbVector(1, 1)));
    SArray<MbCrossPoint> result;
    IntersectTwoCurves(&diagonal, square.get(), result);
    ASSERT_EQ(result.Count(), 2u);
    // The order of the two records is not part of the expectation, so the contour parameters are
    // sorted before they are compared.
    double t[2] = {result[0].t2, result[1].t2};
    if (t[0] > t[1]) std::swap(t[0], t[1]);
    // The corner (0, 0) is the closed contour's seam: its start parameter.
    EXPECT_NEAR(t[0], 0.0, 1e-9);
    // The opposite corner (2, 2) comes after two sides of length 2, which puts it at 2 + 2 = 4 on
    // the contour.
    EXPECT_NEAR(t[1], 4.0, 1e-9);
    for (const MbCrossPoint& r : result) {
        EXPECT_EQ(r.curve2, square.get());
        EXPECT_ON_BOTH(r, 1e-9);
    }
}

TEST(TwoCurves, ContourAgainstContour) {
    const auto a = Square(0, 0, 2);
    // The squares cover 0..2 and 1..3 in both directions, so their borders cross only at (2, 1)
    // and (1, 2).
    const auto b = Square(1, 1, 2);
    EXPECT_EQ(CheckBothOrders(*a, *b, 1e-9, "two squares"), 2u);
}

TEST(TwoCurves, PointsOfEarlierPairsAreKept) {
    // One array gathers the crossings of a curve set: a later pair meeting at
    // the same parameters as an earlier one neither merges into it nor is lost.
    const auto square = Square(0, 0, 2);
    // Both segments start at the corner (0, 0) and run away from the square, so each touches it at
    // that corner alone, with the same parameters on both curves.
    const MbLineSeg s1(MbCartPoint(0, 0), MbCartPoint(-1, -3));
    const MbLineSeg s2(MbCartPoint(0, 0), MbCartPoint(-3, -1));
    SArray<MbCrossPoint> result;
    IntersectTwoCurves(&s1, square.get(), result);
    IntersectTwoCurves(&s2, square.get(), result);
    ASSERT_EQ(result.Count(), 2u);
    // Since point and parameters coincide, curve1 is what tells the two records apart, and it also
    // shows that the later one is appended after the earlier.
    EXPECT_EQ(result[0].curve1, &s1);
    EXPECT_EQ(result[1].curve1, &s2);
    EXPECT_EQ(result[0].p, MbCartPoint(0, 0));
    EXPECT_EQ(result[1].p, MbCartPoint(0, 0));
}

TEST(TwoCurves, ExtentsApartSkipTheSearch) {
    const MbPolyline poly(Pts({{0, 0}, {1, 0}}), false);
    // The lowest point of the circle is at (2 + 3 * LengthEps) - 2, so it clears the flat polyline
    // by three length tolerances, a gap just wide enough to count as apart.
    const MbCircle circle(MbCartPoint(0, 2 + 3 * Math::LengthEps), 2.0);
    SArray<MbCrossPoint> result;
    IntersectTwoCurves(&poly, &circle, result);
    EXPECT_EQ(result.Count(), 0u);
    const MbLineSeg far(MbCartPoint(100, 0), MbCartPoint(101, 0));
    IntersectTwoCurves(&circle, &far, result);
    EXPECT_EQ(result.Count(), 0u);
}

namespace {

// Every sample pair and chord pair around a crossing starts a search, and
// near-tangent crossings let many of them through: a start tried before, or
// a search that meets a crossing already found, ends there. Two ellipses
// crossing at shallow angles keep their four points at a bounded cost.
TEST(TwoCurves, SearchesMeetingOneCrossingEndEarly) {
    // The smaller db is, the closer the ellipses are to each other and the flatter they cross. One
    // being longer but lower than the other, they still meet in four symmetric points.
    for (double db : {1.0, 1e-2, 1e-4}) {
        Owned<FnCurve> a(Ellipse(30.0, 20.0)), b(Ellipse(30.0 + db, 20.0 - db));
        SArray<MbCrossPoint> r;
        IntersectCurveCurve(a.curve, b.curve, r);
        ASSERT_EQ(r.Count(), 4u) << db;
        for (const MbCrossPoint& c : r) {
            EXPECT_LT(PointAt(*a.curve, c.t1).DistanceToPoint(c.p), 1e-9) << db;
            EXPECT_LT(PointAt(*b.curve, c.t2).DistanceToPoint(c.p), 1e-9) << db;
        }
        // The same limit holds for each db, so the cost may not grow as the crossings flatten. The
        // curves are created anew in each round, so evaluations of one round do not count in the
        // next.
        EXPECT_LT(a.curve->evaluations, 8000) << db;
        EXPECT_LT(b.curve->evaluations, 8000) << db;
    }
}

} // namespace

}  // namespace two_curves_test
