// Polyline queries segment by segment and its conversions.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "geometry/contours/contour.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/nurbs.h"
#include "geometry/splines/polyline.h"

namespace polyline_queries_test {

namespace {

// A vertex's parameter is its index, so segment i runs from i to i + 1. A closed polyline has one
// more segment, from the last vertex back to the first; the expected parameters in the tests
// follow from this.
MbPolyline Poly(std::initializer_list<MbCartPoint> pts, bool closed = false) {
    SArray<MbCartPoint> a(0, 4);
    for (const MbCartPoint& p : pts) a.Add(p);
    return MbPolyline(a, closed);
}

// Copies into a standard vector so that one comparison covers count, order and values, with no
// tolerance.
std::vector<double> Values(const SArray<double>& a) { return {a.begin(), a.end()}; }

void ExpectPoints(const MbPolyline& pl, std::initializer_list<MbCartPoint> want) {
    // A wrong count leaves this helper before the loop could ask for vertices that do not exist.
    // The calling test goes on.
    ASSERT_EQ(pl.GetPointsCount(), int(want.size()));
    int i = 0;
    for (const MbCartPoint& w : want) {
        MbCartPoint p;
        // The index moves on here, which is why the messages below print i - 1.
        pl.GetPoint(i++, p);
        EXPECT_NEAR(p.x, w.x, 1e-12) << "point " << i - 1;
        EXPECT_NEAR(p.y, w.y, 1e-12) << "point " << i - 1;
    }
}

// Counterclockwise from the origin: bottom 0 to 1, right 1 to 2, top 2 to 3, and the closing left
// side 3 to 4.
MbPolyline UnitSquare() { return Poly({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true); }

} // namespace

TEST(PolylineQueries, NoSegments) {
    // A polyline without points answers with fixed values instead of failing: 1e300 for a
    // distance, -1 for an index, 0 for a parameter and null for a contour.
    MbPolyline empty;
    EXPECT_EQ(empty.DistanceToPoint(MbCartPoint(1, 1)), 1e300);
    EXPECT_EQ(empty.FindNearestSegment(MbCartPoint(1, 1)), -1);
    EXPECT_EQ(empty.PointProjection(MbCartPoint(1, 1)), 0.0);
    EXPECT_EQ(empty.CreateContour(), nullptr);
    EXPECT_EQ(empty.ChangeThroughPoint(MbCartPoint(1, 1)), -1);
}

TEST(PolylineQueries, Projection) {
    const MbPolyline pl = Poly({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_DOUBLE_EQ(pl.PointProjection(MbCartPoint(0.5, 1)), 0.5);
    // Points past either end are clamped to the end parameter, here 0 and 2, and not extrapolated.
    EXPECT_DOUBLE_EQ(pl.PointProjection(MbCartPoint(-1, 0)), 0.0);
    EXPECT_DOUBLE_EQ(pl.PointProjection(MbCartPoint(3, 0)), 2.0);
    EXPECT_DOUBLE_EQ(pl.DistanceToPoint(MbCartPoint(1.5, -2)), 2.0);
    // On the closed square the end of the last segment is the start.
    EXPECT_DOUBLE_EQ(UnitSquare().PointProjection(MbCartPoint(-0.1, -1e-9)), 0.0);
    EXPECT_DOUBLE_EQ(UnitSquare().PointProjection(MbCartPoint(1.5, 0.5)), 1.5);
}

TEST(PolylineQueries, PointRelative) {
    const MbPolyline pl = Poly({{0, 0}, {2, 0}});
    // The sign is taken along the running direction: 1 on the left, -1 on the right and 0 on the
    // curve.
    EXPECT_EQ(pl.PointRelative(MbCartPoint(1, 1)), 1);
    EXPECT_EQ(pl.PointRelative(MbCartPoint(1, -1)), -1);
    EXPECT_EQ(pl.PointRelative(MbCartPoint(1, 0)), 0);
}

TEST(PolylineQueries, AxisCrossings) {
    SArray<double> r(0, 4);
    UnitSquare().IntersectHorizontal(0.5, r);
    EXPECT_EQ(Values(r), (std::vector<double>{1.5, 3.5}));
    // Empties the array between queries; without this the earlier parameters would still be in
    // front.
    r.ReallocItems(4, true);
    UnitSquare().IntersectHorizontal(0.0, r);
    // The bottom side lies on the line y = 0, so both its ends are listed. The closing side ends
    // on the line too, which adds 4.0, the same corner as 0.0.
    EXPECT_EQ(Values(r), (std::vector<double>{0.0, 1.0, 4.0}));
    r.ReallocItems(4, true);
    Poly({{0, 0}, {1, 1}, {2, 0}}).IntersectVertical(1.0, r);
    // Two segments meet at the peak (1, 1), but the shared vertex is listed once.
    EXPECT_EQ(Values(r), (std::vector<double>{1.0}));
    // Results are appended, not replaced.
    Poly({{0, 0}, {1, 1}, {2, 0}}).IntersectVertical(0.5, r);
    EXPECT_EQ(Values(r), (std::vector<double>{1.0, 0.5}));
}

TEST(PolylineQueries, SelfIntersect) {
    const MbPolyline z = Poly({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    SArray<MbCrossPoint> r(0, 4);
    z.SelfIntersect(r);
    // Neighbouring segments share a vertex, and these contacts are not reported. What remains is
    // the crossing of the first and third segments at their middles, 0.5 and 2.5.
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_NEAR(r[0].p.x, 1.0, 1e-12);
    EXPECT_NEAR(r[0].p.y, 1.0, 1e-12);
    EXPECT_NEAR(r[0].t1, 0.5, 1e-12);
    EXPECT_NEAR(r[0].t2, 2.5, 1e-12);
    EXPECT_EQ(r[0].curve1, &z);

    SArray<MbCrossPoint> none(0, 4);
    // A closed outline that does not cross itself. The first and last segments meet at (0, 0) and
    // must be treated as neighbours too.
    Poly({{0, 0}, {2, 0}, {3, 1}, {2, 2}, {0, 2}}, true).SelfIntersect(none);
    EXPECT_EQ(none.Count(), 0u);
}

TEST(PolylineQueries, Isoclinal) {
    SArray<double> r(0, 4);
    Poly({{0, 0}, {1, 1}, {2, -1}, {3, 0}}).Isoclinal(MbVector(1, 0), r);
    // No segment is parallel to the x axis, so the answers are the vertices where the slope
    // changes sign: the top at 1 and the bottom at 2. The comparison also fixes their order, which
    // is not ascending.
    EXPECT_EQ(Values(r), (std::vector<double>{2.0, 1.0}));
    SArray<double> flat(0, 4);
    Poly({{0, 0}, {1, 0}, {3, 0}}).Isoclinal(MbVector(1, 0), flat);
    // Here both segments are parallel to the direction, and the whole run gives one parameter, its
    // start.
    EXPECT_EQ(Values(flat), (std::vector<double>{0.0}));
}

TEST(PolylineQueries, Offset) {
    std::unique_ptr<MbCurve2D> a(Poly({{0, 0}, {2, 0}, {2, 2}}).Offset(1));
    // A positive distance moves to the left: the first segment goes to y = 1, the second to x = 1,
    // and the corner becomes their intersection (1, 1). The cast relies on the offset of a
    // polyline being a polyline.
    ExpectPoints(static_cast<MbPolyline&>(*a), {{0, 1}, {1, 1}, {1, 2}});
    std::unique_ptr<MbCurve2D> b(Poly({{0, 0}, {1, 0}, {2, 0}}).Offset(1));
    // In a straight run the two moved lines coincide and have no single intersection, so the
    // middle vertex is moved straight across.
    ExpectPoints(static_cast<MbPolyline&>(*b), {{0, 1}, {1, 1}, {2, 1}});
    std::unique_ptr<MbCurve2D> c(UnitSquare().Offset(0.25));
    // Left of a counterclockwise outline is the inside, so the square shrinks by 0.25 on each
    // side.
    ExpectPoints(static_cast<MbPolyline&>(*c), {{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}});
    EXPECT_TRUE(c->IsClosed());
}

TEST(PolylineQueries, ChangeThroughPoint) {
    MbPolyline open = Poly({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // Returns the index of the vertex that was moved onto the point. The calls below work on the
    // changed polyline, not on the original one.
    EXPECT_EQ(open.ChangeThroughPoint(MbCartPoint(2, 0.5)), 2);
    MbCartPoint p;
    open.GetPoint(2, p);
    EXPECT_EQ(p, MbCartPoint(2, 0.5));
    EXPECT_EQ(open.ChangeThroughPoint(MbCartPoint(5, 0)), 4);
    EXPECT_EQ(open.ChangeThroughPoint(MbCartPoint(1.3, -1)), 1);

    MbPolyline sq = UnitSquare();
    // The nearest place is on the closing side at about 3.99. It is next to that side's end, and
    // parameter 4 is vertex 0 again.
    EXPECT_EQ(sq.ChangeThroughPoint(MbCartPoint(-0.5, 0.01)), 0);
}

TEST(PolylineQueries, CreateContour) {
    std::unique_ptr<MbContour> c(Poly({{0, 0}, {1, 0}, {1, 0}, {1, 1}}, true).CreateContour());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetSegmentsCount(), 3u); // the zero segment is skipped, the closing one is last
    EXPECT_TRUE(c->IsClosed());
    EXPECT_EQ(Poly({{1, 1}, {1, 1}, {1, 1}}).CreateContour(), nullptr);
}

TEST(PolylineQueries, SplinePoints) {
    SArray<MbCartPoint> pts(0, 4);
    SArray<double> params(0, 4);
    ASSERT_TRUE(Poly({{0, 0}, {1, 0}, {1, 0}, {2, 0}}).GetSplinePoints(pts, params));
    ASSERT_EQ(pts.Count(), 3u);
    EXPECT_EQ(pts[1], MbCartPoint(1, 0));
    // The two equal vertices, with parameters 1 and 2, become one point at their mean, 1.5, while
    // the ends keep 0 and 3.
    EXPECT_EQ(Values(params), (std::vector<double>{0.0, 1.5, 3.0}));

    SArray<MbCartPoint> cp(0, 4);
    SArray<double> cpar(0, 4);
    ASSERT_TRUE(Poly({{0, 0}, {1, 0}, {0, 1}}, true).GetSplinePoints(cp, cpar));
    EXPECT_EQ(cp.Count(), 3u);
    // A closed curve has one parameter more than it has points: the last one, 3, is where it
    // returns to the first point.
    ASSERT_EQ(cpar.Count(), 4u);
    EXPECT_DOUBLE_EQ(cpar[0], 0.0);
    EXPECT_DOUBLE_EQ(cpar[3], 3.0);

    const MbPolyline twin = Poly({{1, 1}, {1, 1}});
    SArray<MbCartPoint> tp(0, 4);
    SArray<double> tpar(0, 4);
    // The equal points merge into one, too few for a spline, so both smooth forms return null as
    // well.
    EXPECT_FALSE(twin.GetSplinePoints(tp, tpar));
    EXPECT_EQ(twin.CubicSpline(), nullptr);
    EXPECT_EQ(twin.SmoothNurbs(), nullptr);
}

TEST(PolylineQueries, SmoothCurvesPassThroughVertices) {
    const MbPolyline pl = Poly({{0, 0}, {1, 1}, {2, 0}, {3, 1}});
    std::unique_ptr<MbCubicSpline> s(pl.CubicSpline());
    ASSERT_TRUE(s);
    std::unique_ptr<MbNurbs> n(pl.SmoothNurbs());
    ASSERT_TRUE(n);
    for (double t : {0.0, 3.0}) {
        MbCartPoint a, b;
        double u = t;
        s->PointOn(u, a);
        // Set again before the second call, so that a change the first evaluation makes to its
        // argument cannot carry over.
        u = t;
        n->PointOn(u, b);
        MbCartPoint want;
        pl.GetPoint(int(t), want);
        EXPECT_NEAR(a.DistanceToPoint(want), 0.0, 1e-9);
        EXPECT_NEAR(b.DistanceToPoint(want), 0.0, 1e-9);
    }
}

}  // namespace polyline_queries_test
