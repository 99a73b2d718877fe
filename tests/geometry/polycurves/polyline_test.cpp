// The polyline: construction, parametrisation, trimming, lengths, walking
// along, breaks and the approximation walk of a piece.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/curves/approximation.h"
#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/splines/polyline.h"

namespace polyline_test {

namespace {

// Parameters that defeat ordinary range checks: comparisons with NaN are false, and an infinity
// cannot be wrapped into a period.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

SArray<MbCartPoint> Pts(std::initializer_list<MbCartPoint> list) {
    SArray<MbCartPoint> a;
    for (const MbCartPoint& p : list) a.Add(p);
    return a;
}

// Copies the vertices, so the result stays valid after the polyline is changed or destroyed.
std::vector<MbCartPoint> Vertices(const MbPolyline& p) {
    return std::vector<MbCartPoint>(p.GetPoints().begin(), p.GetPoints().end());
}

void ExpectPoints(const std::vector<MbCartPoint>& got, const std::vector<MbCartPoint>& want,
                  double eps = 1e-12) {
    // The size check ends only this helper and not the calling test. It keeps the loop from
    // indexing past the shorter list, and a mismatch is still recorded as a failure.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, eps) << i;
        EXPECT_NEAR(got[i].y, want[i].y, eps) << i;
    }
}

// Vertex i sits at parameter i, so this line runs from 0 to 3 and the square below from 0 to 4,
// its last unit being the closing edge from (0, 1) to (0, 0).
MbPolyline Line4() { return MbPolyline(Pts({{0, 0}, {1, 0}, {2, 0}, {3, 0}}), false); }
MbPolyline Square() { return MbPolyline(Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true); }

} // namespace

TEST(PolylineEvaluation, ClosedTriangle) {
    MbPolyline tri(Pts({{0, 0}, {1, 0}, {0, 1}}), true);
    EXPECT_EQ(tri.GetTMax(), 3.0);
    MbCartPoint p;
    // Parameter 2.5 is half-way along the closing edge from (0, 1) back to (0, 0).
    double t = 2.5;
    tri.PointOn(t, p);
    EXPECT_EQ(p, MbCartPoint(0, 0.5));
    // The parameter is passed by reference and comes back normalised: on a closed curve of period
    // 3, -0.5 wraps to 2.5.
    t = -0.5;
    tri.PointOn(t, p);
    EXPECT_EQ(t, 2.5);
    t = 3.0;
    tri.PointOn(t, p);
    EXPECT_EQ(p, MbCartPoint(0, 0));
    EXPECT_DOUBLE_EQ(tri.CalculateMetricLength(), 2.0 + std::sqrt(2.0));
    MbVector d;
    // The edge before the vertex runs along (1, 0) and the one after it along (-1, 1), so the
    // expected vector shows which of them is used.
    t = 1.0; // a vertex belongs to the end of the segment before it
    tri.FirstDer(t, d);
    EXPECT_EQ(d, MbVector(1, 0));
}

TEST(PolylineEvaluation, OpenEndsAndBadParameters) {
    MbPolyline line(Pts({{0, 0}, {1, 0}, {1, 1}}), false);
    MbCartPoint p;
    // An open curve clamps where a closed one wraps, and the clamped value is written back to t.
    double t = -1;
    line.PointOn(t, p);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(p, MbCartPoint(0, 0));
    t = 9;
    line.PointOn(t, p);
    EXPECT_EQ(p, MbCartPoint(1, 1));
    t = 1.0;
    line.PointOn(t, p);
    EXPECT_EQ(p, MbCartPoint(1, 0));
    for (double bad : {kNaN, kInf, -kInf, 1e300}) {
        t = bad;
        line.PointOn(t, p);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << bad;
        // This check also fails for NaN, so it proves that the parameter was replaced and not
        // merely tolerated.
        EXPECT_TRUE(t >= 0 && t <= 2) << bad;
    }
    // Closed polylines of fewer than two points answer at once.
    MbPolyline single(Pts({{4, 5}}), true);
    t = 1e300;
    single.PointOn(t, p);
    EXPECT_EQ(p, MbCartPoint(4, 5));
    // The step must be positive even on a curve without extent, or a loop that advances by it
    // would never end.
    EXPECT_GT(single.Step(t, 0.1), 0.0);
    MbPolyline none;
    // Evaluating an empty polyline leaves the output point as it was, which the preset (8, 8)
    // reveals.
    p = MbCartPoint(8, 8);
    t = 0.5;
    none.PointOn(t, p);
    EXPECT_EQ(p, MbCartPoint(8, 8));
    EXPECT_EQ(none.CalculateLengthT1T2(0, 1, 0), 0.0);
    SArray<MbCartPoint> out;
    none.Trimm(out, 0, 1);
    EXPECT_EQ(out.Count(), 0u);
    EXPECT_TRUE(none.IsDegenerate());
    double tt = 0;
    EXPECT_FALSE(none.DistanceAlong(tt, 1, 1));
}

TEST(PolylineConstruction, RectanglesAndPolygons) {
    MbPolyline rect;
    rect.Init(MbCartPoint(0, 0), MbCartPoint(2, 1));
    ExpectPoints(Vertices(rect), {{0, 0}, {2, 0}, {2, 1}, {0, 1}});
    EXPECT_TRUE(rect.IsClosed());
    // Coincident corners give no rectangle, and the four points from the previous call are cleared
    // and not kept.
    rect.Init(MbCartPoint(3, 3), MbCartPoint(3, 3));
    EXPECT_EQ(rect.GetUppersIndex(), -1);
    EXPECT_EQ(rect.GetSegmentCount(), 0);

    MbPolyline poly;
    // The flag chooses how the polygon relates to the circle. With false the vertices lie on it,
    // starting at the given point. With true the edges touch it, so the vertices move out to 1 /
    // cos(45°) = sqrt(2) and turn by half a step, the first one landing on (1, 1).
    poly.Init(4, MbCartPoint(0, 0), 1.0, MbCartPoint(1, 0), false);
    ExpectPoints(Vertices(poly), {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    poly.Init(4, MbCartPoint(0, 0), 1.0, MbCartPoint(1, 0), true);
    ExpectPoints(Vertices(poly), {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}});
    // A radius this small and, below, a polygon of two sides are both refused, and the square
    // built before them is discarded.
    poly.Init(3, MbCartPoint(0, 0), 1e-7, MbCartPoint(1, 0), false);
    EXPECT_EQ(poly.GetPointsCount(), 0);
    poly.Init(2, MbCartPoint(0, 0), 1.0, MbCartPoint(1, 0), false);
    EXPECT_EQ(poly.GetPointsCount(), 0);

    // The braces matter: with round brackets this line would declare a function and not a
    // polyline.
    MbPolyline empty{MbRect()};
    EXPECT_EQ(empty.GetSegmentCount(), 0);
    MbPolyline box{MbRect(0, 0, 2, 1)};
    // Built from a rectangle object, the corners run clockwise, the opposite of the two-corner
    // Init above.
    ExpectPoints(Vertices(box), {{0, 0}, {0, 1}, {2, 1}, {2, 0}});

    MbPolyline turned;
    // The second size, 2, is laid along the given direction, and the first size, 1, to the left of
    // it. With the direction pointing up, the box spans x from 0 to 1 and y from 1 to 3.
    turned.Init(MbCartPoint(1, 1), 1.0, 2.0, MbDirection(0, 1));
    ExpectPoints(Vertices(turned), {{1, 1}, {1, 3}, {0, 3}, {0, 1}});
}

TEST(PolylineTrimming, TrimmTable) {
    struct Case {
        bool square;
        double t1, t2;
        std::vector<MbCartPoint> want;
    } cases[] = {
        {false, 0.5, 2.5, {{0.5, 0}, {1, 0}, {2, 0}, {2.5, 0}}},
        {false, 1.0, 2.0, {{1, 0}, {2, 0}}},
        {false, 2.5, 0.5, {{0.5, 0}, {1, 0}, {2, 0}, {2.5, 0}}},
        {false, 0.5, 9.0, {{0.5, 0}, {1, 0}, {2, 0}, {3, 0}}}, // clamped, not wrapped
        {true, 3.5, 0.5, {{0, 0.5}, {0, 0}, {0.5, 0}}},
        {true, 0.5, 1.5, {{0.5, 0}, {1, 0}, {1, 0.5}}},
    };
    for (const Case& c : cases) {
        const MbPolyline line = c.square ? Square() : Line4();
        SArray<MbCartPoint> out;
        line.Trimm(out, c.t1, c.t2);
        ExpectPoints(std::vector<MbCartPoint>(out.begin(), out.end()), c.want);
    }
}

TEST(PolylineTrimming, TrimmedDeletePartTrimmPart) {
    // Sense -1 runs the piece backwards, so the vertices come out from 2.5 down to 0.5. The caller
    // owns the returned curve.
    std::unique_ptr<MbCurve2D> back(Line4().Trimmed(2.5, 0.5, -1));
    ASSERT_NE(back, nullptr);
    ExpectPoints(Vertices(static_cast<MbPolyline&>(*back)), {{2.5, 0}, {2, 0}, {1, 0}, {0.5, 0}});
    EXPECT_FALSE(back->IsClosed());
    EXPECT_EQ(Line4().Trimmed(1, 1 + 1e-9, 1), nullptr);
    EXPECT_EQ(Line4().Trimmed(5, 7, 1), nullptr); // both beyond the end: nothing left

    MbPolyline whole = Line4();
    MbCurve2D* part2 = nullptr;
    // Removing everything returns 2 and leaves the curve with its four points; a real change
    // returns 1.
    EXPECT_EQ(whole.DeletePart(0, 3, part2), 2);
    EXPECT_EQ(whole.GetPointsCount(), 4);

    MbPolyline cut = Line4();
    // Cutting out the middle of an open curve leaves two pieces: the curve itself keeps the front,
    // and the tail is handed over through part2 for the caller to own.
    EXPECT_EQ(cut.DeletePart(1, 2, part2), 1);
    std::unique_ptr<MbCurve2D> rest(part2);
    ExpectPoints(Vertices(cut), {{0, 0}, {1, 0}});
    ASSERT_NE(rest, nullptr);
    ExpectPoints(Vertices(static_cast<MbPolyline&>(*rest)), {{2, 0}, {3, 0}});

    MbPolyline square = Square();
    // A closed curve with a gap is still one piece, so part2 stays null. It opens and runs from
    // the end of the gap at 1.5 through the seam to its start at 0.5.
    EXPECT_EQ(square.DeletePart(0.5, 1.5, part2), 1);
    EXPECT_EQ(part2, nullptr);
    EXPECT_FALSE(square.IsClosed());
    ExpectPoints(Vertices(square), {{1, 0.5}, {1, 1}, {0, 1}, {0, 0}, {0.5, 0}});

    MbPolyline keep = Line4();
    // These calls share one curve, so the last one relies on the first two changing nothing: 0
    // means the whole curve is kept as it is, and 2 that the requested piece is empty.
    EXPECT_EQ(keep.TrimmPart(0, 3, part2), 0);
    EXPECT_EQ(keep.TrimmPart(1, 1, part2), 2);
    EXPECT_EQ(keep.TrimmPart(0.5, 1.5, part2), 1);
    ExpectPoints(Vertices(keep), {{0.5, 0}, {1, 0}, {1.5, 0}});
}

TEST(PolylineLengths, PiecesMiddleAndWalks) {
    EXPECT_DOUBLE_EQ(Line4().CalculateLengthT1T2(0.5, 2.5, 0), 2.0);
    EXPECT_DOUBLE_EQ(Line4().CalculateLengthT1T2(0.5, 50.0, 0), 2.5); // clamped
    // Half of the closing edge plus half of the first edge, taken through the seam.
    EXPECT_DOUBLE_EQ(Square().CalculateLengthT1T2(3.5, 0.5, 0), 1.0);

    MbCartPoint mid;
    MbPolyline(Pts({{0, 0}, {2, 0}, {2, 2}}), false).GetMiddlePoint(mid);
    EXPECT_EQ(mid, MbCartPoint(2, 0));

    // The second edge is twice as long as the first, so distance and parameter differ. From 0.5,
    // half a unit reaches the vertex at 1, and the other half covers a quarter of the next edge,
    // giving 1.25.
    MbPolyline walk(Pts({{0, 0}, {1, 0}, {3, 0}}), false);
    double t = 0.5;
    EXPECT_TRUE(walk.DistanceAlong(t, 1.0, 1));
    EXPECT_DOUBLE_EQ(t, 1.25);
    t = 1.5;
    // Only 1 unit of length is left before the end. An open curve reports failure and leaves the
    // parameter as it was, without stopping at the end point.
    EXPECT_FALSE(walk.DistanceAlong(t, 5, 1));
    EXPECT_EQ(t, 1.5);
    t = 0.5;
    EXPECT_TRUE(Square().DistanceAlong(t, 1.0, -1));
    // The result is not wrapped into the period: walking back across the seam gives -0.5 and not
    // 3.5.
    EXPECT_DOUBLE_EQ(t, -0.5);
    t = 0.5;
    EXPECT_TRUE(Square().DistanceAlong(t, 2.0, 1));
    EXPECT_DOUBLE_EQ(t, 2.5);
    t = 0.5;
    // The perimeter is 4, so 1e6 is 250000 full laps, each adding 4 to the parameter. Only the
    // remaining 0.25 has to be walked along the edges.
    EXPECT_TRUE(Square().DistanceAlong(t, 1e6 + 0.25, 1)); // whole laps skipped
    EXPECT_NEAR(t, 0.75 + 1e6, 1e-6);

    // Zero-length segments are passed over; a closed walk of no length stops.
    MbPolyline stutter(Pts({{0, 0}, {1, 0}, {1, 0}, {2, 0}}), false);
    t = 0.0;
    EXPECT_TRUE(stutter.DistanceAlong(t, 1.5, 1));
    // The zero edge takes no distance but still spans parameters 1 to 2, so 1.5 units of length
    // end at 2.5.
    EXPECT_DOUBLE_EQ(t, 2.5);
    MbPolyline dot(Pts({{1, 1}, {1, 1}, {1, 1}}), true);
    t = 0.5;
    EXPECT_FALSE(dot.DistanceAlong(t, 1.0, 1));
    EXPECT_FALSE(dot.DistanceAlong(t, 1.0, -1));
    // An infinite distance is refused on an open curve too.
    EXPECT_FALSE(walk.DistanceAlong(t, kInf, 1));
}

TEST(PolylineTransforms, MoveKeepsCachesInverseKeepsStart) {
    MbPolyline line(Pts({{0, 0}, {3, 4}}), false);
    // Asking for the length and the box first puts both into the cache before the move. A box left
    // stale would still read (0, 0, 3, 4).
    EXPECT_DOUBLE_EQ(line.GetMetricLength(), 5.0);
    MbRect r;
    line.AddYourGabaritTo(r);
    line.Move(MbVector(1, 1));
    MbRect moved;
    line.AddYourGabaritTo(moved);
    EXPECT_EQ(moved, MbRect(1, 1, 4, 5));

    MbPolyline square = Square();
    // Reversal keeps the first vertex in place and turns round the order of the others, so
    // parameter 0 stays at the same point.
    square.Inverse();
    ExpectPoints(Vertices(square), {{0, 0}, {0, 1}, {1, 1}, {1, 0}});

    MbPolyline scaled = Square();
    double factor = 0;
    // The false result does not mean that nothing happened: with unequal factors the points are
    // still scaled by 2 and 3.
    EXPECT_FALSE(scaled.Scale(2, 3, factor));
    ExpectPoints(Vertices(scaled), {{0, 0}, {2, 0}, {2, 3}, {0, 3}});
}

TEST(PolylineIdentity, SameCentreDegenerate) {
    MbPolyline open(Pts({{0, 0}, {1, 0}, {1, 1}}), false), closed(Pts({{0, 0}, {1, 0}, {1, 1}}), true);
    EXPECT_FALSE(open.IsSame(closed));
    // Points are compared within a tolerance, so a shift of 1e-7 still counts as the same curve,
    // while open against closed does not, even with equal points.
    EXPECT_TRUE(open.IsSame(MbPolyline(Pts({{0, 0}, {1, 0}, {1, 1 + 1e-7}}), false)));
    MbCartPoint c;
    EXPECT_TRUE(MbPolyline(Pts({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), true).GetCentre(c));
    EXPECT_EQ(c, MbCartPoint(1, 1));
    EXPECT_FALSE(MbPolyline(Pts({{1, 1}}), false).GetCentre(c));
    EXPECT_TRUE(MbPolyline(Pts({{1, 1}, {1, 1}}), false).IsDegenerate());
}

TEST(PolylineBreaks, EveryVertexKindOne) {
    MbBreakInfo info;
    ASSERT_TRUE(Square().GetBreakInfo(info));
    EXPECT_TRUE(info.closed);
    EXPECT_EQ(info.period, 4.0);
    // Four corners give five entries, because the seam is listed at both 0 and 4.
    ASSERT_EQ(info.Count(), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        EXPECT_EQ(info.params[i], double(i));
        EXPECT_EQ(info.kinds[i], br_First);
    }
}

TEST(PolylineApproximation, PieceWalkThroughTheSeam) {
    const MbPolyline square = Square();
    MbCartPoint p;
    bool more = false;
    // The start call delivers the first point itself and reports through more whether others
    // follow, so the list begins with p.
    ASSERT_TRUE(square.BeginApprox2(0.1, 3.5, 0.5, p, more));
    std::vector<MbCartPoint> walked{p};
    while (more) {
        // No curve is passed here, because the state of the running walk is kept between calls.
        // The loop has to go on until the answer is false, and the point delivered with that last
        // answer still belongs to the walk.
        more = CurveApproxNext(p); // the root walk's next point
        walked.push_back(p);
    }
    EXPECT_FALSE(IsApproxRunning());
    // The fewest points that can describe this piece are its start, the corner and its end.
    ASSERT_GE(walked.size(), 3u);
    EXPECT_NEAR(walked.front().y, 0.5, 1e-12);
    EXPECT_NEAR(walked.back().x, 0.5, 1e-12);
    // The corner at the seam is visited.
    bool corner = false;
    for (const MbCartPoint& q : walked) corner = corner || (std::fabs(q.x) < 1e-6 && std::fabs(q.y) < 1e-6);
    EXPECT_TRUE(corner);

    unsigned short step = 0;
    EXPECT_EQ(EstimatePolygonSize(square, step), 5);
    EXPECT_EQ(step, 5);
}

TEST(PolylineBadParameters, NonFiniteParametersEndInRange) {
    const double bad[] = {kNaN, kInf, -kInf, 1e300, -1e300};
    // Both forms are needed, since an open curve clamps its parameters and a closed one wraps
    // them.
    for (bool closed : {false, true}) {
        const MbPolyline line(Pts({{0, 0}, {1, 0}, {1, 1}}), closed);
        for (double b : bad) {
            SArray<MbCartPoint> out;
            line.Trimm(out, b, 1.5);
            EXPECT_LE(out.Count(), 4u) << b;
            for (const MbCartPoint& p : out) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << b;
            // The piece may be null if nothing is left after the limits are brought into range;
            // the pointer accepts either result.
            std::unique_ptr<MbCurve2D> piece(line.Trimmed(b, 0.5, 1));
            const double len = line.CalculateLengthT1T2(b, 0.5, 0);
            EXPECT_TRUE(std::isfinite(len)) << b;
            const double step = line.Step(b, 0.1);
            // The step may not exceed one segment, which spans 1 in parameter, apart from a small
            // rounding margin.
            EXPECT_TRUE(step > 0 && step <= 1.0 + 1e-6) << b;
            // A copy is cut so that the shared line stays whole for the calls that follow.
            MbPolyline cut = line;
            MbCurve2D* part2 = nullptr;
            cut.DeletePart(b, 0.5, part2);
            // Frees the second piece if there was one; deleting a null pointer does nothing.
            delete part2;
            MbPolyline kept = line;
            kept.TrimmPart(0.5, b, part2);
            double t = b;
            // The result is not checked, because it differs between the open and closed forms; the
            // point is that the walk comes to an end.
            line.DistanceAlong(t, 1.0, 1);
        }
    }
}

}  // namespace polyline_test
