// Cross-point lists, loop tracing, graph building, the contour builders and
// the inner point of a stored region.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/contours/contour.h"
#include "geometry/contours/contour_builder.h"
#include "geometry/contours/planar_graph.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/polyline.h"

namespace contour_builder_test {

namespace {

// Builds small sets of segments, circles and polylines, runs the cross-point, tracing and
// contour-building functions on them, and checks the results against areas, counts and positions
// worked out by hand. A test fills a Curves, passes its list to a builder and keeps the returned
// graph in a Result, whose array receives the contours. An edge's name is an index into that curve
// list, so the rebuilding and inner-point tests change curves in place and keep their order. The
// tolerances in Math are shared state that a build changes while it runs, and two tests pin their
// values during and after a run.
constexpr double pi = std::numbers::pi;

// Curves kept alive for a test, with a non-owning list of them.
struct Curves {
    std::vector<std::unique_ptr<MbCurve2D>> items;
    PArray<MbCurve2D> list{8, 4, false};

    // Takes ownership of c and returns the bare pointer, valid as long as this Curves lives. The
    // order of calls matters: a curve's position in list is the name its edges get.
    MbCurve2D* Add(MbCurve2D* c) {
        items.emplace_back(c);
        list.Add(c);
        return c;
    }
    MbCurve2D* Seg(double x1, double y1, double x2, double y2) {
        return Add(new MbLineSegment(MbCartPoint(x1, y1), MbCartPoint(x2, y2)));
    }
    MbCurve2D* Circle(double x, double y, double r) { return Add(new MbCircle(MbCartPoint(x, y), r)); }
    // A closed polygon of segments, counter-clockwise as given.
    void Polygon(const std::vector<MbCartPoint>& p) {
        // The modulo closes the ring: with four points the last segment runs from p[3] back to
        // p[0]. For a rectangle given from its lower left corner, list entries 0 to 3 are thus
        // bottom, right, top and left.
        for (size_t i = 0; i < p.size(); ++i) {
            const MbCartPoint& b = p[(i + 1) % p.size()];
            Seg(p[i].x, p[i].y, b.x, b.y);
        }
    }
};

// Owns what a builder returned.
struct Result {
    // Null when the builder found no region; tests check it before reading loops.
    std::unique_ptr<MpGraph> graph;
    PArray<MbContour> contours{4, 4, true};
};

// Signed area of a closed contour from a fine polygon of its points.
double Area(const MbContour& c) {
    const int n = 4000;
    double a = 0.0;
    MbCartPoint prev;
    double t = c.GetTMin();
    c.PointOn(t, prev);
    for (int i = 1; i <= n; ++i) {
        double u = c.GetTMin() + (c.GetTMax() - c.GetTMin()) * i / n;
        MbCartPoint p;
        c.PointOn(u, p);
        a += prev.x * p.y - p.x * prev.y;
        prev = p;
    }
    return 0.5 * a;
}

// Mean of 360 points equally spaced in parameter, which is the centre for a full circle. The loop
// stops short of GetTMax, because on a closed contour that point repeats the first one and would
// be counted twice.
MbCartPoint Centroid(const MbContour& c) {
    MbCartPoint s;
    const int n = 360;
    for (int i = 0; i < n; ++i) {
        double u = c.GetTMin() + (c.GetTMax() - c.GetTMin()) * i / n;
        MbCartPoint p;
        c.PointOn(u, p);
        s.x += p.x / n;
        s.y += p.y / n;
    }
    return s;
}

// Leaves p and state at their defaults, which is enough for checking how parameters are picked and
// sorted.
MbCrossPoint Entry(const MbCurve2D* c1, double t1, const MbCurve2D* c2, double t2) {
    MbCrossPoint x;
    x.curve1 = c1;
    x.t1 = t1;
    x.curve2 = c2;
    x.t2 = t2;
    return x;
}

// --- cross-point lists ---------------------------------------------------------------

TEST(CrossPointLists, TwoCirclesCrossingAwayFromTheirSeamsGiveFourEntries) {
    Curves k;
    const MbCurve2D* a = k.Circle(0, 0, 1);
    const MbCurve2D* b = k.Circle(1, 0.3, 1);
    SArray<MbCrossPoint> all, split;
    CollectAllCrossPoints(k.list, all);
    for (const MbCurve2D* c : {a, b}) {
        // split is reused for both circles, so the count of 4 also requires that GetSplitList
        // empties it first. The circles cross at two points; the other two entries are not
        // crossings between them. Whichever circle is asked for must come back as curve1.
        GetSplitList(c, k.list, all, split);
        EXPECT_EQ(split.Count(), 4u);
        for (const MbCrossPoint& x : split) EXPECT_EQ(x.curve1, c);
    }
}

TEST(CrossPointLists, ACrossingAtTheSeamIsListedAtBothEnds) {
    Curves k;
    const MbCurve2D* circle = k.Circle(0, 0, 1); // seam at (1, 0)
    // The line y = x - 1 meets the circle at (1, 0) and (0, -1), but the segment starts at x =
    // 0.5, so the seam is its sole crossing.
    k.Seg(0.5, -0.5, 1.5, 0.5);                  // crosses it there
    SArray<MbCrossPoint> list, split;
    // With an empty list passed in, GetSplitList has to find the crossings itself.
    GetSplitList(circle, k.list, list, split);
    EXPECT_EQ(list.Count(), 0u) << "a scratch list is emptied again";
    bool atMin = false, atMax = false;
    for (const MbCrossPoint& x : split) {
        // Entries pairing the circle with itself say nothing about the segment and could set the
        // flags without it.
        if (x.curve2 == circle) continue;
        atMin = atMin || std::fabs(x.t1) < 1e-6;
        atMax = atMax || std::fabs(x.t1 - 2 * pi) < 1e-6;
    }
    EXPECT_TRUE(atMin);
    EXPECT_TRUE(atMax);
}

TEST(CrossPointLists, SplitParamsAreSortedAndDistinct) {
    Curves k;
    const MbCurve2D* c = k.Seg(0, 0, 1, 0);
    const MbCurve2D* o = k.Seg(0, 1, 1, 1);
    SArray<MbCrossPoint> list;
    // 0.200001 and 0.2 are close enough to count as one parameter, and the lower value is the one
    // expected to remain.
    for (double t : {0.5, 0.200001, 0.2}) list.Add(Entry(c, t, o, 0.0));
    // Here c is the second curve, so its parameter is t2: 0.9 must be taken and 0.1, which belongs
    // to o, must not.
    list.Add(Entry(o, 0.1, c, 0.9));
    SArray<double> params;
    GetSplitParams(c, list, params);
    ASSERT_EQ(params.Count(), 3u);
    EXPECT_DOUBLE_EQ(params[0], 0.2);
    EXPECT_DOUBLE_EQ(params[1], 0.5);
    EXPECT_DOUBLE_EQ(params[2], 0.9);
}

TEST(CrossPointLists, PairsComeWithTheFirstCurvesParameterFirst) {
    Curves k;
    const MbCurve2D* a = k.Seg(0, 0, 2, 0);
    const MbCurve2D* b = k.Seg(1, -1, 1, 1);
    SArray<MbCrossPoint> all, pair;
    CollectAllCrossPoints(k.list, all);
    // Asks for the pair as (b, a), the reverse of the list order, so the entry must come back with
    // b as curve1. The curves meet at (1, 0), halfway along both.
    GetPairCrossPoints(b, a, all, pair);
    ASSERT_EQ(pair.Count(), 1u);
    EXPECT_EQ(pair[0].curve1, b);
    EXPECT_NEAR(pair[0].t1, 0.5, 1e-9);
    EXPECT_NEAR(pair[0].t2, 0.5, 1e-9);
    RemoveCurveCrossPoints(all, a);
    EXPECT_EQ(all.Count(), 0u);
}

// --- tracing and building ------------------------------------------------------------

TEST(Builders, OverlappingCirclesGiveTheLensInsideAndTheOutlineOutside) {
    Curves k;
    k.Circle(0, 0, 1);
    k.Circle(1, 0, 1);
    // Common area of two unit circles whose centres are 1 apart: 2 * 1.0472 - 0.8660 = 1.2284. The
    // outline then encloses 2 * pi - 1.2284 = 5.0548.
    const double lens = 2 * std::acos(0.5) - 0.5 * std::sqrt(3.0);
    {
        Result r;
        // Receives pointers to the test's own curves, so it must not own them; they would be
        // deleted twice otherwise.
        PArray<MbCurve2D> used(0, 1, false);
        r.graph.reset(EncloseContoursBuilder(k.list, MbCartPoint(0.5, 0.1), used, r.contours));
        ASSERT_TRUE(r.graph);
        ASSERT_EQ(r.contours.Count(), 1u);
        // One arc of each circle; the first circle's seam (1, 0) splits its arc.
        EXPECT_EQ(r.graph->loops[0]->edges.Count(), 3u);
        EXPECT_NEAR(Area(*r.contours[0]), lens, 1e-3);
        EXPECT_EQ(used.Count(), 2u);
    }
    {
        Result r;
        r.graph.reset(OuterContoursBuilder(k.list, r.contours));
        ASSERT_TRUE(r.graph);
        ASSERT_EQ(r.contours.Count(), 1u);
        // The second circle's seam (2, 0) lies on the outline.
        EXPECT_EQ(r.graph->loops[0]->edges.Count(), 3u);
        EXPECT_NEAR(std::fabs(Area(*r.contours[0])), 2 * pi - lens, 1e-3);
    }
}

TEST(Builders, AWhiskerIsBackedOutOf) {
    Curves k;
    k.Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // The walk can enter this segment at (1, 0) but finds no way on at (1, 1). It must return
    // without the detour changing the area, which stays 4.
    k.Seg(1, 0, 1, 1); // ends inside the square
    Result r;
    PArray<MbCurve2D> used(0, 1, false);
    r.graph.reset(EncloseContoursBuilder(k.list, MbCartPoint(1.5, 0.5), used, r.contours));
    ASSERT_TRUE(r.graph);
    ASSERT_GE(r.contours.Count(), 1u);
    EXPECT_NEAR(Area(*r.contours[0]), 4.0, 1e-6);
}

TEST(Builders, ATriangleCutBySegmentGivesThePartHoldingTheStartPoint) {
    Curves k;
    k.Polygon({{0, 0}, {4, 0}, {0, 4}});
    // Cuts the triangle at (0, 1) and (3, 1) and sticks out on both sides. The start point lies
    // below the cut, in a trapezoid with parallel sides 4 and 3 and height 1: area 3.5, against
    // 4.5 above it.
    k.Seg(-1, 1, 5, 1);
    Result r;
    PArray<MbCurve2D> used(0, 1, false);
    r.graph.reset(EncloseContoursBuilder(k.list, MbCartPoint(1, 0.5), used, r.contours));
    ASSERT_TRUE(r.graph);
    ASSERT_EQ(r.graph->loops.Count(), 1u);
    EXPECT_NEAR(Area(*r.contours[0]), 3.5, 1e-6);
    // The cutting segment runs from x = -1 to 5, so a contour that used it untrimmed would leave
    // the range 0 to 4.
    for (int i = 0; i <= 100; ++i) {
        const MbContour& c = *r.contours[0];
        double t = c.GetTMin() + (c.GetTMax() - c.GetTMin()) * i / 100;
        MbCartPoint p;
        c.PointOn(t, p);
        EXPECT_GE(p.x, -1e-9);
        EXPECT_LE(p.x, 4 + 1e-9);
    }
}

TEST(Builders, AnIsolatedCircleGivesOneCounterClockwiseLoop) {
    Curves k;
    k.Circle(0, 0, 1);
    Result r;
    r.graph.reset(OuterContoursBuilder(k.list, r.contours));
    ASSERT_TRUE(r.graph);
    ASSERT_EQ(r.graph->loops.Count(), 1u);
    ASSERT_EQ(r.graph->loops[0]->edges.Count(), 1u);
    EXPECT_TRUE(r.graph->loops[0]->edges[0]->sense);
    EXPECT_NEAR(Area(*r.contours[0]), pi, 1e-3);
}

TEST(Builders, ASingleOpenSegmentGivesNull) {
    Curves k;
    k.Seg(0, 0, 1, 1);
    Result r;
    r.graph.reset(OuterContoursBuilder(k.list, r.contours));
    EXPECT_FALSE(r.graph);
    EXPECT_EQ(r.contours.Count(), 0u);
}

TEST(Builders, TwoDisjointCirclesComeNearerFirst) {
    Curves k;
    k.Circle(0, 0, 1);
    k.Circle(5, 0, 1); // nearer the outer start point on the right
    Result r;
    r.graph.reset(OuterContoursBuilder(k.list, r.contours));
    ASSERT_TRUE(r.graph);
    ASSERT_EQ(r.contours.Count(), 2u);
    EXPECT_NEAR(Centroid(*r.contours[0]).x, 5.0, 1e-6);
    EXPECT_NEAR(Centroid(*r.contours[1]).x, 0.0, 1e-6);
}

TEST(Builders, AnEnclosingBuildSortsTheOuterLoopFirstAndKeepsHoles) {
    Curves k;
    // Added before the square, so that the outer loop can come first only by sorting, not by list
    // order.
    k.Circle(2, 2, 0.5); // the hole
    k.Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    k.Circle(10, 2, 1); // outside: pruned
    Result r;
    PArray<MbCurve2D> used(0, 1, false);
    r.graph.reset(EncloseContoursBuilder(k.list, MbCartPoint(1, 1), used, r.contours));
    ASSERT_TRUE(r.graph);
    ASSERT_EQ(r.graph->loops.Count(), 2u);
    EXPECT_TRUE(r.graph->loops[0]->outer);
    EXPECT_FALSE(r.graph->loops[1]->outer);
    EXPECT_NEAR(std::fabs(Area(*r.contours[0])), 16.0, 1e-6);
    EXPECT_NEAR(std::fabs(Area(*r.contours[1])), pi * 0.25, 1e-3);
    // Four sides and the hole; the pruned circle must not be reported as used.
    EXPECT_EQ(used.Count(), 5u);
}

TEST(Builders, FourSegmentsGiveOneNamedCounterClockwiseLoop) {
    Curves k;
    k.Polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    Result r;
    r.graph.reset(OuterContoursBuilder(k.list, r.contours));
    ASSERT_TRUE(r.graph);
    ASSERT_EQ(r.graph->loops.Count(), 1u);
    const MpLoop& loop = *r.graph->loops[0];
    ASSERT_EQ(loop.edges.Count(), 4u);
    EXPECT_TRUE(loop.outer);
    SArray<int> names;
    r.graph->GetEdgeName(names);
    ASSERT_EQ(names.Count(), 4u);
    // Names follow the walk, which starts on the first segment and goes round in list order.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(names[uint32_t(i)], i);
    // Edges of a finished graph hold no curve pointer; a curve is found again by using the edge's
    // name as an index into the list.
    for (const MpEdge* e : loop.edges) EXPECT_EQ(e->curve, nullptr);
    EXPECT_NEAR(Area(*r.contours[0]), 2.0, 1e-9);
}

TEST(Builders, ASideDrawnTwice) {
    // Repeats the bottom side as list entry 4. Drawn the opposite way it leaves no region to be
    // found; drawn the same way the loop is found and runs on entry 0.
    struct Case {
        bool opposite;
        bool found;
    } cases[] = {{true, false}, {false, true}};
    for (const Case& c : cases) {
        Curves k;
        k.Polygon({{0, 0}, {2, 0}, {2, 1}, {0, 1}});
        if (c.opposite)
            k.Seg(2, 0, 0, 0);
        else
            k.Seg(0, 0, 2, 0);
        Result r;
        r.graph.reset(OuterContoursBuilder(k.list, r.contours));
        ASSERT_EQ(bool(r.graph), c.found) << c.opposite;
        if (!r.graph) continue;
        SArray<int> names;
        r.graph->GetEdgeName(names);
        EXPECT_FALSE(names.IsExist(4)) << "the repeated side names no edge";
        EXPECT_EQ(r.graph->loops[0]->edges.Count(), 4u);
    }
}

TEST(Builders, AnEnclosingBuildFromOutsideGivesNullAndRemovesItsContours) {
    Curves k;
    k.Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    Result r;
    // On failure the builder may take back just what it added itself, so this contour must survive
    // and the count stays 1.
    r.contours.Add(new MbContour); // the caller's own
    PArray<MbCurve2D> used(0, 1, false);
    r.graph.reset(EncloseContoursBuilder(k.list, MbCartPoint(5, 5), used, r.contours));
    EXPECT_FALSE(r.graph);
    EXPECT_EQ(r.contours.Count(), 1u);
}

TEST(Builders, DefaultTolerancesHoldAfterwards) {
    Curves k;
    k.Circle(0, 0, 1);
    Math::SetValue(0, 1e-4);
    Result r;
    r.graph.reset(OuterContoursBuilder(k.list, r.contours));
    // A build ends with the default tolerances in force, not with those the caller had set before
    // it.
    EXPECT_DOUBLE_EQ(Math::LengthEps, 1e-6);
    // The tolerances outlive the test, so they are reset for the tests that run after it.
    Math::SetDefaultValues();
}

// A circle that notes the tolerances in force when its extent is asked for.
struct NotingCircle : MbCircle {
    using MbCircle::MbCircle;
    // Mutable because AddYourGabaritTo is const. They start at 0, so the expected values also
    // prove that the extent was asked for during the run.
    mutable double length = 0, angle = 0, newton = 0;
    void AddYourGabaritTo(MbRect& r) const override {
        length = Math::LengthEps;
        angle = Math::AngleEps;
        newton = Math::NewtonReg;
        MbCircle::AddYourGabaritTo(r);
    }
};

TEST(Builders, CoarseTolerancesHoldDuringARun) {
    Curves k;
    auto* c = static_cast<NotingCircle*>(k.Add(new NotingCircle(MbCartPoint(0, 0), 1.0)));
    Result r;
    r.graph.reset(OuterContoursBuilder(k.list, r.contours));
    EXPECT_DOUBLE_EQ(c->length, 0.001);
    EXPECT_DOUBLE_EQ(c->angle, 0.0001);
    EXPECT_DOUBLE_EQ(c->newton, 0.001);
    EXPECT_DOUBLE_EQ(TraceParamEps, 1e-5);
    EXPECT_DOUBLE_EQ(TraceAngleEps, 1e-5);
    EXPECT_DOUBLE_EQ(GraphEps, 1e-5);
}

TEST(Builders, AReconstructorWhoseOutlinesChangedInNumberGivesNull) {
    Curves k;
    k.Circle(0, 0, 1);
    k.Circle(5, 0, 1);
    Result first;
    first.graph.reset(OuterContoursBuilder(k.list, first.contours));
    ASSERT_TRUE(first.graph);
    ASSERT_EQ(first.graph->loops.Count(), 2u);
    k.Circle(10, 0, 1);
    Result again;
    // The stored graph has two loops, but the new circle stands apart and makes a third outline,
    // so the old loops cannot be matched one to one.
    again.graph.reset(ContoursReconstructor(k.list, first.graph.get(), again.contours));
    EXPECT_FALSE(again.graph);
    EXPECT_EQ(again.contours.Count(), 0u);
    EXPECT_EQ(ContoursReconstructor(k.list, nullptr, again.contours), nullptr);
}

TEST(Builders, AnOuterGraphIsRebuiltAfterACurveMoved) {
    Curves k;
    k.Circle(0, 0, 1);
    auto* moving = static_cast<MbCircle*>(k.Circle(5, 0, 1));
    Result first;
    first.graph.reset(OuterContoursBuilder(k.list, first.contours));
    ASSERT_TRUE(first.graph);
    // Changes the circle already in the list. It still stands clear of the other one, so the
    // number of outlines stays two and the rebuild can succeed.
    moving->centre = MbCartPoint(6, 1);
    Result again;
    again.graph.reset(ContoursReconstructor(k.list, first.graph.get(), again.contours));
    ASSERT_TRUE(again.graph);
    EXPECT_EQ(again.graph->loops.Count(), 2u);
    EXPECT_NEAR(Centroid(*again.contours[0]).x, 6.0, 1e-6);
}

// A square whose bottom side a zigzag crosses n - 1 times: the face above the
// zigzag has about n + 3 edges.
struct ZigzagSquare {
    Curves k;
    explicit ZigzagSquare(int n) {
        k.Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        SArray<MbCartPoint> pts;
        // Points alternate between y = -0.5 and 0.5, so each leg crosses the bottom side once. For
        // n = 8 the face above has 3 other sides, 5 pieces of the bottom and 3 arches of the
        // zigzag: 11 edges. The last point ends inside the square and adds none.
        for (int i = 0; i < n; ++i) pts.Add(MbCartPoint(0.5 + 9.0 * i / (n - 1), i % 2 ? 0.5 : -0.5));
        k.Add(new MbPolyline(pts, false));
    }
    // A trace of the face from the top side (an enclosing walk).
    MpLoop* Trace() {
        SArray<MbCrossPoint> list, split;
        const MbCurve2D* top = k.list[2];
        GetSplitList(top, k.list, list, split);
        std::unique_ptr<MpEdge> edge(MakeStartEdge(top, 0.5, true, split));
        if (!edge) return nullptr;
        MpLoop* loop = TraceLoop(edge.get(), 1, k.list, list, split);
        // A loop that was found has taken over the start edge, so it is released here to avoid a
        // second deletion. When no loop comes back, the edge is still ours and the unique_ptr
        // frees it.
        if (loop) (void)edge.release();
        return loop;
    }
};

TEST(Tracing, TheBudgetIsFourEdgesPerCurve) {
    {
        ZigzagSquare few(8);
        std::unique_ptr<MpLoop> loop(few.Trace());
        ASSERT_TRUE(loop);
        EXPECT_EQ(loop->edges.Count(), 11u);
    }
    ZigzagSquare many(26); // about 29 edges: more than 4 x 5 curves
    EXPECT_FALSE(std::unique_ptr<MpLoop>(many.Trace()));
    // Five curves allow 4 * 5 = 20 edges, too few for 29; with these three there are eight,
    // allowing 32.
    for (int i = 0; i < 3; ++i) many.k.Circle(100 + 5 * i, 0, 1); // far curves raise the budget
    std::unique_ptr<MpLoop> loop(many.Trace());
    ASSERT_TRUE(loop);
    EXPECT_EQ(loop->edges.Count(), 29u);
}

// --- inner point ---------------------------------------------------------------------

struct SquareRegion {
    Curves k;
    Result r;
    // ASSERT macros cannot be used in a constructor, so each test must check r.graph itself before
    // using it.
    SquareRegion() {
        k.Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
        PArray<MbCurve2D> used(0, 1, false);
        r.graph.reset(EncloseContoursBuilder(k.list, MbCartPoint(1, 1), used, r.contours));
    }
};

TEST(InnerPoint, WithEveryCurveUnchangedItLiesNextToTheFirstVertex) {
    SquareRegion s;
    ASSERT_TRUE(s.r.graph);
    const MpGraph& g = *s.r.graph;
    SArray<MbCrossPoint> crosses;
    CollectAllCrossPoints(s.k.list, crosses);
    MbCartPoint p;
    ASSERT_TRUE(g.GetPointIn(s.k.list, crosses, p));
    PArray<MpVertex> verts(0, 4, false);
    g.GetVerticesArray(verts);
    const MpEdge& out = *verts[0]->outEdge;
    const MbCurve2D* c = s.k.list[uint32_t(out.name)];
    MbCartPoint on;
    // Two per cent along the edge from its start, against the curve's direction when sense is
    // false: an edge from 0 to 1 gives 0.02, one from 1 to 0 gives 0.98.
    double t = out.t1 + 0.02 * (out.sense ? 1 : -1) * std::fabs(out.t2 - out.t1);
    c->PointOn(t, on);
    EXPECT_NEAR(p.DistanceToPoint(on), 5e-5, 1e-12);
    // The distance alone would also hold for a point on the other side of the edge.
    EXPECT_EQ(s.r.contours[0]->IsPointInside(p), 1);
}

TEST(InnerPoint, ASquareWithItsRightSideMovedIsRebuilt) {
    SquareRegion s;
    ASSERT_TRUE(s.r.graph);
    // Move the right side to x = 3 and stretch the top and bottom to it.
    auto* bottom = static_cast<MbLineSegment*>(s.k.list[0]);
    auto* right = static_cast<MbLineSegment*>(s.k.list[1]);
    auto* top = static_cast<MbLineSegment*>(s.k.list[2]);
    // The bottom runs left to right and the top right to left, so their right ends are point2 and
    // point1. All three moved sides overshoot the new corners (3, 0) and (3, 2), which are
    // therefore true crossings and not shared end points.
    bottom->point2.x = 3.5;
    top->point1.x = 3.5;
    right->point1 = MbCartPoint(3, -0.5);
    right->point2 = MbCartPoint(3, 2.5);
    // Collected after the move, because the inner point is sought from where the curves cross now.
    SArray<MbCrossPoint> crosses;
    CollectAllCrossPoints(s.k.list, crosses);
    MbCartPoint p;
    ASSERT_TRUE(s.r.graph->GetPointIn(s.k.list, crosses, p));
    EXPECT_GT(p.x, 0.0);
    EXPECT_LT(p.x, 3.0);
    EXPECT_GT(p.y, 0.0);
    EXPECT_LT(p.y, 2.0);
    Result again;
    again.graph.reset(ContoursReconstructor(s.k.list, s.r.graph.get(), again.contours));
    ASSERT_TRUE(again.graph);
    EXPECT_NEAR(std::fabs(Area(*again.contours[0])), 6.0, 1e-6);
}

TEST(InnerPoint, TwoCurvesOneUnchangedGiveTheBisectorPoint) {
    Curves k;
    k.Circle(0, 0, 1);
    auto* moving = static_cast<MbCircle*>(k.Circle(1, 0, 1));
    Result r;
    PArray<MbCurve2D> used(0, 1, false);
    r.graph.reset(EncloseContoursBuilder(k.list, MbCartPoint(0.5, 0.1), used, r.contours));
    ASSERT_TRUE(r.graph);
    // The crossings move from (0.5, ±0.866) to (0.28, ±0.96), while the first circle stays as it
    // was.
    moving->radius = 1.2;
    SArray<MbCrossPoint> crosses;
    CollectAllCrossPoints(k.list, crosses);
    MbCartPoint p;
    ASSERT_TRUE(r.graph->GetPointIn(k.list, crosses, p));
    // Inside both circles, about one per cent of the circumference off a crossing.
    EXPECT_LT(p.DistanceToPoint(MbCartPoint(0, 0)), 1.0);
    EXPECT_LT(p.DistanceToPoint(MbCartPoint(1, 0)), 1.2);
    EXPECT_GT(std::fabs(p.y), 0.5);
}

TEST(InnerPoint, NamesOutsideTheListGiveNoPoint) {
    SquareRegion s;
    ASSERT_TRUE(s.r.graph);
    // The list has entries 0 to 3, so neither 7 nor -1 names a curve. Both must be refused before
    // a name is used as an index.
    s.r.graph->loops[0]->edges[0]->name = 7;
    SArray<MbCrossPoint> crosses;
    MbCartPoint p;
    EXPECT_FALSE(s.r.graph->GetPointIn(s.k.list, crosses, p));
    s.r.graph->loops[0]->edges[0]->name = -1;
    EXPECT_FALSE(s.r.graph->GetPointIn(s.k.list, crosses, p));
    PArray<MbContour> contours(0, 1, true);
    EXPECT_EQ(ContoursReconstructor(s.k.list, s.r.graph.get(), contours), nullptr);
}

} // namespace

}  // namespace contour_builder_test
