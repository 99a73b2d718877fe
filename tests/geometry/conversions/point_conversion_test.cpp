// NURBS forms of the point-defined curves, contours and NURBS curves.
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <random>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/cubic_spline.h"
#include "geometry/splines/hermite.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace point_conversion_test {

using namespace geotest;
using std::numbers::pi;

namespace {

// Vertex i sits at parameter i, so the open polyline runs 0 to 3 and the closed one 0 to 4, with
// the last edge going from (0, 2) back to (0, 0).
const SArray<MbCartPoint> kFour = Pts({{0, 0}, {1, 0}, {1, 1}, {0, 2}});

TEST(PolylineNurbs, KnotsAreTheVertexParameters) {
    MbNurbs n;
    MbPolyline open(kFour, false);
    ASSERT_TRUE(open.Nurbs(n, false));
    // GetDegree gives the order, one more than the polynomial degree: straight edges give 2. The
    // knot count is points plus order, here 4 + 2 = 6, with the end knots doubled so that the
    // curve starts and ends on its end vertices.
    EXPECT_EQ(n.GetDegree(), 2);
    EXPECT_EQ(n.GetForm(), ncf_Polyline);
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{0, 0, 1, 2, 3, 3}));
    EXPECT_LT(Gap(n, open), 1e-12);

    MbPolyline closed(kFour, true);
    ASSERT_TRUE(closed.Nurbs(n, false));
    // The closing edge is spelled out by repeating the first vertex at the end, giving 5 points
    // and 7 knots. The result is therefore an open NURBS curve whose ends coincide, not one
    // flagged as closed.
    EXPECT_EQ(n.GetPointsCount(), 5);
    EXPECT_FALSE(n.IsClosed());
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{0, 0, 1, 2, 3, 4, 4}));
    EXPECT_LT(Gap(n, closed), 1e-12);

    // Cut ends become new end points and the vertices strictly between them are kept. Parameter
    // 0.5 is halfway along the first edge, (0.5, 0); 2.5 is halfway from (1, 1) to (0, 2), so
    // (0.5, 1.5).
    ASSERT_TRUE(open.Nurbs(n, 0.5, 2.5, 1, false));
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{0.5, 0.5, 1, 2, 2.5, 2.5}));
    EXPECT_PT(n.GetPoints()[0], 0.5, 0.0, 1e-12);
    EXPECT_PT(n.GetPoints()[3], 0.5, 1.5, 1e-12);
    EXPECT_LT(Gap(n, open), 1e-12);

    // Across the seam of the closed one: 3.5 .. 4 .. 1.5, as 3.5 .. 5.5.
    ASSERT_TRUE(closed.Nurbs(n, 3.5, 1.5, 1, false));
    // With direction 1 an end below the start means going over the seam, so the end is raised by
    // the period 4: 1.5 becomes 5.5. Parameter 4.0 is then the first vertex again, and 5.5 is
    // halfway from (1, 0) to (1, 1).
    EXPECT_NEAR(n.GetTMin(), 3.5, 1e-12);
    EXPECT_NEAR(n.GetTMax(), 5.5, 1e-12);
    EXPECT_PT(PointAt(n, 4.0), 0.0, 0.0, 1e-12);
    EXPECT_PT(PointAt(n, 5.5), 1.0, 0.5, 1e-12);

    // Direction -1 walks from 2.5 down to 0.5, so the result starts at the source's point for 2.5.
    // A range as short as 1e-9 is refused rather than turned into a degenerate curve.
    ASSERT_TRUE(open.Nurbs(n, 2.5, 0.5, -1, false));
    EXPECT_PT(PointAt(n, n.GetTMin()), 0.5, 1.5, 1e-12);
    EXPECT_FALSE(open.Nurbs(n, 1.0, 1.0 + 1e-9, 1, false));
}

TEST(BezierNurbs, WholeCurveUsesEveryEntryButTheOuterHandles) {
    MbBezier bez(Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {5, -2}, {6, -1}, {7, 0}}));
    ASSERT_EQ(bez.GetNSplines(), 2);
    MbNurbs n;
    ASSERT_TRUE(bez.Nurbs(n, false));
    EXPECT_EQ(n.GetForm(), ncf_Bezier);
    // Order 4 with a threefold inner knot: two cubic segments that share just the point at
    // parameter 1. Two segments need 3 * 2 + 1 = 7 control points, and 7 + 4 gives the 11 knots.
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
    ASSERT_EQ(n.GetPointsCount(), 7);
    // The curve's own array begins with an outer handle that shapes no segment, so control point i
    // is entry i + 1. The zero tolerance asks for the coordinates to be taken over exactly, not
    // recomputed.
    for (int i = 0; i < 7; ++i)
        EXPECT_PT(n.GetPoints()[uint32_t(i)], bez.GetPoints()[uint32_t(i + 1)].x,
                  bez.GetPoints()[uint32_t(i + 1)].y, 0.0);
    EXPECT_LT(Gap(n, bez), 1e-12);

    // Both cuts lie in the first segment, so no inner knot remains and four control points
    // suffice. The cut at 0.4 to 1.7 below covers the other case, a piece running over the join at
    // 1.
    ASSERT_TRUE(bez.Nurbs(n, 0.25, 0.75, 1, false));
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{0.25, 0.25, 0.25, 0.25, 0.75, 0.75, 0.75, 0.75}));
    EXPECT_LT(Gap(n, bez), 1e-5);

    ASSERT_TRUE(bez.Nurbs(n, 0.4, 1.7, 1, false));
    EXPECT_LT(Gap(n, bez), 1e-5);
}

TEST(BezierNurbs, ClosedCurveRunsRoundToItsFirstPoint) {
    // Four segments round the unit square's corners (handles, point, handles).
    MbBezier bez(true, Pts({{-0.5, -1},
                            {0, -1},
                            {0.5, -1},
                            {1, -0.5},
                            {1, 0},
                            {1, 0.5},
                            {0.5, 1},
                            {0, 1},
                            {-0.5, 1},
                            {-1, 0.5},
                            {-1, 0},
                            {-1, -0.5}}));
    ASSERT_TRUE(bez.IsClosed());
    // Three entries belong to a curve point, its two handles included, so 12 entries make 4 points
    // and, on a closed curve, 4 segments.
    ASSERT_EQ(bez.GetNSplines(), 4);
    MbNurbs n;
    ASSERT_TRUE(bez.Nurbs(n, false));
    EXPECT_LT(Gap(n, bez), 1e-12);
    // The piece starts half a unit before the seam and ends half a unit after it. Its ends are
    // compared by position, since its parameters past the seam need not equal the source's.
    ASSERT_TRUE(bez.Nurbs(n, bez.GetTMax() - 0.5, 0.5, 1, false));
    EXPECT_LT(PointAt(n, n.GetTMax()).DistanceToPoint(PointAt(bez, 0.5)), 1e-9);
    EXPECT_LT(PointAt(n, n.GetTMin()).DistanceToPoint(PointAt(bez, bez.GetTMax() - 0.5)), 1e-9);
}

TEST(SplineNurbs, CubicAndHermiteSplinesConvertExactly) {
    MbCubicSpline open;
    open.Init(Pts({{0, 0}, {1, 1}, {2, 0}, {3, 1}}), false);
    MbCubicSpline closed;
    closed.Init(Pts({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true);
    MbHermit hOpen(Pts({{0, 0}, {1, 1}, {3, 0}}), false, MbVector(), MbVector());
    MbHermit hClosed(Pts({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), true, MbVector(), MbVector());
    const MbCurve2D* curves[] = {&open, &closed, &hOpen, &hClosed};
    for (const MbCurve2D* c : curves) {
        MbNurbs n;
        ASSERT_TRUE(c->Nurbs(n, false)) << c->IsA();
        EXPECT_EQ(n.GetDegree(), 4);
        EXPECT_LT(Gap(n, *c), 1e-9) << c->IsA() << (c->IsClosed() ? " closed" : " open");
        // Uneven offsets from the two ends make a proper piece on both open and closed curves. The
        // piece must keep the source's parameters instead of starting again from 0.
        const double a = c->GetTMin() + 0.3, b = c->GetTMax() - 0.4;
        MbNurbs piece;
        ASSERT_TRUE(c->Nurbs(piece, a, b, 1, false)) << c->IsA();
        EXPECT_NEAR(piece.GetTMin(), a, 1e-9);
        EXPECT_NEAR(piece.GetTMax(), b, 1e-9);
        EXPECT_LT(Gap(piece, *c), 1e-9) << c->IsA();
    }
}

TEST(HermiteNurbs, WholeClosedLoopFromAnotherStart) {
    MbHermit h(Pts({{0, 0}, {2, 0}, {2, 2}, {0, 2}}), true, MbVector(), MbVector());
    const double period = h.GetTMax() - h.GetTMin();
    const double a = h.GetTMin() + 0.3 * period;
    MbNurbs n;
    // Equal start and end on a closed curve mean one full turn from that point, not an empty
    // piece. This differs from nearly equal ends on an open curve, which are refused.
    ASSERT_TRUE(h.Nurbs(n, a, a, 1, false));
    EXPECT_NEAR(n.GetTMax() - n.GetTMin(), period, 1e-9);
    // Both curves are sampled by the offset from their own start. The argument for h climbs to 1.3
    // periods past its minimum, so the comparison relies on a closed curve wrapping parameters
    // beyond its maximum.
    for (int i = 0; i <= 40; ++i)
        EXPECT_LT(PointAt(n, n.GetTMin() + period * i / 40).DistanceToPoint(PointAt(h, a + period * i / 40)),
                  1e-9)
            << i;
}

TEST(HermiteNurbs, ContourPiecesStayOnTheSpans) {
    // Unequal node intervals: pieces built with D/3 alone would leave the
    // spans; each piece must match its span on [0, 1].
    MbHermit h(Pts({{0, 0}, {1, 0}, {4, 2}}), false, MbVector(), MbVector());
    std::unique_ptr<MbCurve2D> c(h.NurbsContour());
    ASSERT_TRUE(c);
    // The type is checked before the static_cast below, which would be undefined behaviour on an
    // object of another class.
    ASSERT_EQ(c->IsA(), ct_Contour);
    auto* contour = static_cast<MbContour*>(c.get());
    ASSERT_EQ(contour->GetSegmentsCount(), 2u);
    const SArray<double>& nodes = h.GetNodes();
    for (size_t s = 0; s < 2; ++s) {
        const MbCurve2D* seg = contour->GetSegment(s);
        EXPECT_EQ(seg->GetTMin(), 0.0);
        EXPECT_EQ(seg->GetTMax(), 1.0);
        // The local parameter u maps linearly onto the span between two neighbouring nodes, so
        // speed as well as shape is compared: u = 0.5 must give the span's point at the middle of
        // its node interval.
        const double ta = nodes[uint32_t(s)], tb = nodes[uint32_t(s + 1)];
        for (int i = 0; i <= 10; ++i) {
            const double u = i / 10.0;
            EXPECT_LT(PointAt(*seg, u).DistanceToPoint(PointAt(h, ta + (tb - ta) * u)), 1e-9)
                << s << " " << u;
        }
    }
}

TEST(ContourNurbs, SegmentsJoinIntoOneCurveFromZero) {
    MbContour contour;
    contour.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(2, 0)));
    // The arc about (2, 1) starts at angle -pi/2, the point (2, 0) where the segment ends, and
    // finishes at angle 0, the point (3, 1). Without that shared point the two could not form one
    // continuous curve.
    contour.AddSegment(new MbArc(MbCartPoint(2, 1), 1.0, -pi / 2, 0.0, 1));
    MbNurbs n;
    ASSERT_TRUE(contour.Nurbs(n, false));
    // A NURBS curve has a single order, so the straight segment is carried at order 4 along with
    // the arc.
    EXPECT_EQ(n.GetDegree(), 4);
    EXPECT_EQ(n.GetTMin(), 0.0);
    EXPECT_NEAR(n.GetTMax(), contour.GetTMax(), 1e-9);
    EXPECT_PT(PointAt(n, 0.0), 0.0, 0.0, 1e-12);
    EXPECT_PT(PointAt(n, n.GetTMax()), 3.0, 1.0, 1e-9);
    for (int i = 0; i <= 40; ++i) {
        // Samples are measured by distance to the contour, not against the contour's point at the
        // same parameter: a rational form of an arc cannot run at constant angular speed, so inner
        // parameters may differ while the shape agrees.
        const MbCartPoint p = PointAt(n, n.GetTMax() * i / 40);
        EXPECT_LT(contour.DistanceToPoint(p), 1e-9);
    }
    MbNurbs piece;
    // Segments keep their own ranges: the segment [0, 1], the arc [0, pi/2].
    ASSERT_TRUE(contour.Nurbs(piece, 0.5, 1.0 + pi / 4, 1, false));
    // Contour parameter 0.5 is half of the segment's range, so the point is (1, 0) although the
    // segment is 2 long. Parameter 1 + pi/4 is pi/4 into the arc, its middle, and the cut must
    // land on that very point.
    EXPECT_NEAR(piece.GetTMin(), 0.5, 1e-12);
    EXPECT_NEAR(piece.GetTMax(), 1.0 + pi / 4, 1e-9);
    EXPECT_PT(PointAt(piece, piece.GetTMin()), 1.0, 0.0, 1e-12);
    EXPECT_LT(PointAt(piece, piece.GetTMax()).DistanceToPoint(PointAt(contour, 1.0 + pi / 4)), 1e-9);
}

// A segment whose conversion always fails.
class RefusingSegment : public MbLineSegment {
public:
    using MbLineSegment::MbLineSegment;
    // A copy made through Duplicate has to go on refusing; a plain segment in its place would
    // convert and defeat the test.
    MbCurve2D* Duplicate() const override { return new RefusingSegment(point1, point2); }
    bool Nurbs(MbNurbs&, bool) const override { return false; }
    bool Nurbs(MbNurbs&, double, double, int, bool) const override { return false; }
};

TEST(ContourNurbs, AFailingSegmentWithLengthFailsTheWhole) {
    MbContour gap;
    gap.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(2, 0)));
    // This segment covers x from 2 to 3. Leaving it out would put a jump of length 1 into the
    // result, so both the whole conversion and a piece reaching past it must fail.
    gap.AddSegment(new RefusingSegment(MbCartPoint(2, 0), MbCartPoint(3, 0)));
    gap.AddSegment(new MbLineSegment(MbCartPoint(3, 0), MbCartPoint(3, 2)));
    MbNurbs n;
    EXPECT_FALSE(gap.Nurbs(n, false));
    EXPECT_FALSE(gap.Nurbs(n, 0.5, 2.5, 1, false));

    // A point-like failing segment leaves no gap: the rest converts.
    MbContour dot;
    dot.AddSegment(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(2, 0)));
    dot.AddSegment(new RefusingSegment(MbCartPoint(2, 0), MbCartPoint(2, 0)));
    dot.AddSegment(new MbLineSegment(MbCartPoint(2, 0), MbCartPoint(2, 2)));
    // Confirms that the zero-length segment was really stored; otherwise the conversion below
    // would succeed without meeting a failing segment.
    ASSERT_EQ(dot.GetSegmentsCount(), 3u);
    ASSERT_TRUE(dot.Nurbs(n, false));
    EXPECT_PT(PointAt(n, n.GetTMax()), 2.0, 2.0, 1e-12);
}

TEST(NurbsNurbs, PiecesCopiesAndInverses) {
    MbNurbs src(4, Pts({{0, 0}, {1, 2}, {2, -1}, {3, 1}, {4, 0}}), false);
    const double a = src.GetTMin(), b = src.GetTMax();
    MbNurbs n;
    // Asking for the full range returns the source itself, and the full range backwards equals
    // Inverse. An open curve cannot go backwards from its lower end to its upper one, so direction
    // -1 with rising ends is refused.
    ASSERT_TRUE(src.Nurbs(n, a, b, 1, false));
    EXPECT_TRUE(n.IsSame(src));
    ASSERT_TRUE(src.Nurbs(n, b, a, -1, false));
    MbNurbs inv(src);
    inv.Inverse();
    EXPECT_TRUE(n.IsSame(inv));
    EXPECT_FALSE(src.Nurbs(n, a, b, -1, false));

    ASSERT_TRUE(src.Nurbs(n, 0.5, 1.5, 1, false));
    EXPECT_NEAR(n.GetTMin(), 0.5, 0.0);
    EXPECT_NEAR(n.GetTMax(), 1.5, 0.0);
    EXPECT_LT(Gap(n, src), 1e-12);
    EXPECT_FALSE(src.NurbsPlus(n, 1.0, 1.0 + 1e-9));
}

// Pieces of a long rational curve with uneven knots and a double knot, cut
// inside one span, across many, from either end and from knots: a piece
// holds the order's points and one more for each knot inside it, starts
// and ends at the curve's points and runs along the curve.
TEST(NurbsNurbs, PiecesOfALongCurveHoldTheirSpansOnly) {
    constexpr int k = 4, n = 40;
    SArray<MbCartPoint> pts;
    SArray<double> w, knots;
    for (int i = 0; i < n; ++i) {
        pts.Add(MbCartPoint(i, std::sin(0.7 * i) * 3));
        w.Add(1.0 + 0.5 * std::cos(0.3 * i));
    }
    for (int i = 0; i < k; ++i) knots.Add(0.0);
    // Inner knots advance by uneven steps: 1.25, 2.5, 3, 4.25 and so on. The twelfth repeats the
    // eleventh, giving the double knot at 11.5.
    for (int i = 1; i <= n - k; ++i) knots.Add(i == 12 ? knots[knots.Count() - 1] : i + 0.25 * (i % 3));
    // Each pass adds 1 to the knot just added, so the tail is 37, 38, 39, 40. Unlike the start,
    // with four equal knots, this end is not clamped, and a piece ending there has to gain its own
    // clamped end.
    for (int i = 0; i < k; ++i) knots.Add(knots[knots.Count() - 1] + 1.0);
    MbNurbs src;
    src.Init(k, false, pts, w, knots, ncf_Free);
    ASSERT_EQ(int(src.GetPointsCount()), n);
    // Index k + 5 holds the sixth inner knot, 6.0, and k + 10 in the table below holds the first
    // of the double knot, 11.5, so two cases start exactly on knots, one of them double.
    const double tmin = src.GetTMin(), tmax = src.GetTMax(), inner = knots[uint32_t(k + 5)];
    const double cases[][2] = {{3.1, 3.2}, {2.5, 30.0}, {tmin, 4.4}, {20.5, tmax}, {tmin, tmax},
                               {inner, inner + 0.4}, {knots[uint32_t(k + 10)], 21.0}, {8.0, 17.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " .. " << c[1]);
        MbNurbs piece;
        ASSERT_TRUE(src.NurbsPlus(piece, c[0], c[1]));
        EXPECT_EQ(piece.GetTMin(), c[0]);
        EXPECT_EQ(piece.GetTMax(), c[1]);
        int inside = 0;
        // Strict comparisons leave out knots at the cuts, and a double knot counts twice. For 8.0
        // to 17.75 the ten knots from 8.5 to 17.5 lie inside, so 4 + 10 = 14 points; for 3.1 to
        // 3.2 there are none, so 4.
        for (double u : knots) inside += u > c[0] && u < c[1];
        EXPECT_EQ(int(piece.GetPointsCount()), k + inside);
        // The first and last control points must lie on the curve itself, which holds when the
        // piece's end knots are clamped.
        EXPECT_LT(piece.GetPoints()[0].DistanceToPoint(PointAt(src, c[0])), 1e-12);
        EXPECT_LT(piece.GetPoints()[piece.GetPointsCount() - 1].DistanceToPoint(PointAt(src, c[1])), 1e-12);
        for (int i = 0; i <= 16; ++i) {
            const double t = c[0] + (c[1] - c[0]) * i / 16;
            EXPECT_LT(PointAt(piece, t).DistanceToPoint(PointAt(src, t)), 1e-12);
        }
    }
}

// One workspace cut again and again, from curves of other orders, closed
// and open, and for pieces of other sizes, holds each time the very piece
// NurbsPlus gives (nothing left over from the piece before); a cut refused
// is refused by both.
TEST(NurbsNurbs, CutPieceInAReusedWorkspaceIsNurbsPlusBitForBit) {
    SArray<MbCartPoint> pts;
    SArray<double> w, knots;
    for (int i = 0; i < 12; ++i) {
        pts.Add(MbCartPoint(i, std::sin(0.9 * i)));
        w.Add(1.0 + 0.4 * std::cos(0.5 * i));
    }
    for (int i = 0; i < 6; ++i) knots.Add(0.0);
    // The inner knots are 1.3, 2.0, 2.0, 4.0, 5.3 and 6.0. With six equal knots at either end that
    // makes 18, matching 12 points plus order 6.
    for (int i = 1; i <= 6; ++i) knots.Add(i == 3 ? 2.0 : i + 0.3 * (i % 2));
    for (int i = 0; i < 6; ++i) knots.Add(8.0);
    MbNurbs order6;
    order6.Init(6, false, pts, w, knots, ncf_Free);
    const MbNurbs closed(4, Pts({{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 2}}), true);
    const MbNurbs cubic(3, Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}, {6, 1}}), false);
    ASSERT_TRUE(closed.IsClosed());
    struct Case {
        const MbNurbs* curve;
        double t1, t2;
    };
    // The order of the cases matters: large and small pieces, different orders and a range of
    // 1e-12 alternate, so stale points, weights or knots from one cut would show up in the next.
    const Case cases[] = {{&order6, 0.5, 7.5}, {&closed, 0.3, 1.2}, {&order6, 2.0, 2.1}, {&cubic, 0.2, 2.9},
                          {&order6, 1.0, 1.0 + 1e-12}, {&closed, closed.GetTMin(), closed.GetTMax()},
                          {&order6, 0.0, 8.0}, {&cubic, 1.5, 1.6}};
    // Declared outside the loop so that its contents survive from case to case, while the expected
    // piece is built in a fresh object.
    MbNurbs workspace;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.curve->GetDegree() << ": " << c.t1 << " .. " << c.t2);
        MbNurbs expected;
        const bool made = c.curve->NurbsPlus(expected, c.t1, c.t2);
        ASSERT_EQ(c.curve->CutPiece(workspace, c.t1, c.t2), made);
        if (!made) continue;
        EXPECT_EQ(workspace.GetDegree(), expected.GetDegree());
        EXPECT_EQ(workspace.IsClosed(), expected.IsClosed());
        EXPECT_EQ(workspace.GetTMin(), expected.GetTMin());
        EXPECT_EQ(workspace.GetTMax(), expected.GetTMax());
        // Comparing bytes is stricter than ==, which takes 0.0 and -0.0 as equal. The counts are
        // compared first so that the loop cannot read past the shorter array.
        const auto same = [](const auto& a, const auto& b) {
            if (a.Count() != b.Count()) return false;
            for (uint32_t i = 0; i < a.Count(); ++i)
                if (std::memcmp(&a[i], &b[i], sizeof(a[i])) != 0) return false;
            return true;
        };
        EXPECT_TRUE(same(workspace.GetPoints(), expected.GetPoints()));
        EXPECT_TRUE(same(workspace.GetWeights(), expected.GetWeights()));
        EXPECT_TRUE(same(workspace.GetKnots(), expected.GetKnots()));
        for (int i = 0; i <= 8; ++i) {
            const double t = c.t1 + (c.t2 - c.t1) * i / 8;
            const MbCartPoint a = PointAt(workspace, t), b = PointAt(expected, t);
            EXPECT_TRUE(a.x == b.x && a.y == b.y) << t;
        }
    }
}

// The fixed arrays of CutPiecePoles hold CutPiece's control points and
// weights bit for bit: pieces inside a span, across spans and a double knot,
// from a knot, within rounding of one (snapped), from the ends, of orders 2
// to 6, plain and rational, and many at random; a cut CutPiece refuses is
// refused; a closed curve, an order past the arrays' and a piece whose part
// of the curve outgrows their room are left to CutPiece.
TEST(NurbsNurbs, CutPiecePolesAreCutPiecesBitForBit) {
    // Builds an unclamped-ended curve with n + k knots: the end knots go on rising by 0.1 instead
    // of repeating. Inner steps cycle through 0.13, 0.16 and 0.10, and inner knot number doubled
    // repeats the one before; numbering starts at 1, so 0 means no double knot.
    const auto curve = [](int k, int n, bool rational, int doubled) {
        SArray<MbCartPoint> pts;
        SArray<double> w, knots;
        for (int i = 0; i < n; ++i) {
            pts.Add(MbCartPoint(i, std::sin(0.9 * i) * 2));
            w.Add(rational ? 1.0 + 0.4 * std::cos(0.5 * i) : 1.0);
        }
        for (int i = 0; i < k; ++i) knots.Add(0.0);
        for (int i = 1; i <= n - k; ++i)
            knots.Add(i == doubled ? knots[knots.Count() - 1]
                                   : knots[knots.Count() - 1] + 0.1 + 0.03 * (i % 3));
        for (int i = 0; i < k; ++i) knots.Add(knots[knots.Count() - 1] + 0.1);
        MbNurbs c;
        c.Init(k, false, pts, w, knots, ncf_Free);
        return c;
    };
    const MbNurbs curves[] = {curve(6, 12, true, 3), curve(4, 9, false, 0), curve(2, 7, false, 0),
                              curve(3, 10, true, 5)};
    MbNurbs cut;
    MbNurbsPiecePoles poles;
    // Holds the contract of the return value: 1 for a piece made, 0 for a refusal that CutPiece
    // must share, -1 for a case left to CutPiece, which is not expected here. A failed ASSERT
    // leaves just this lambda, so the caller goes on to its next range.
    const auto check = [&](const MbNurbs& c, double t1, double t2) {
        SCOPED_TRACE(testing::Message() << c.GetDegree() << ": " << t1 << " .. " << t2);
        const int got = c.CutPiecePoles(poles, t1, t2);
        const bool made = c.CutPiece(cut, t1, t2);
        ASSERT_NE(got, -1);
        ASSERT_EQ(got == 1, made);
        if (!made) return;
        ASSERT_EQ(uint32_t(poles.count), cut.GetPointsCount());
        const auto same = [](const auto& x, const auto& y) { return std::memcmp(&x, &y, sizeof(x)) == 0; };
        for (int i = 0; i < poles.count; ++i) {
            // The piece need not begin at the start of the fixed arrays; its poles are the count
            // entries beginning at from.
            EXPECT_TRUE(same(poles.points[poles.from + i], cut.GetPoints()[uint32_t(i)])) << i;
            EXPECT_TRUE(same(poles.weights[poles.from + i], cut.GetWeights()[uint32_t(i)])) << i;
        }
    };
    for (const MbNurbs& c : curves) {
        const SArray<double>& u = c.GetKnots();
        // Index order + 1 is the second inner knot, 0.29 on these curves. In the order 6 curve the
        // third inner knot repeats it, so the cuts around it also meet a double knot.
        const double a = c.GetTMin(), b = c.GetTMax(), knot = u[uint32_t(c.GetDegree() + 1)];
        // The closest doubles above and below the knot. Cuts there test snapping, and the range
        // from down to up shrinks to nothing once both ends snap.
        const double up = std::nextafter(knot, 1.0), down = std::nextafter(knot, 0.0);
        const double placed[][2] = {
            {a, b},           {a + 0.01, a + 0.02}, {knot, knot + 0.05},  {up, b - 0.03},
            {a + 0.04, down}, {down, up},           {knot, knot + 1e-12}, {a + 0.05, b}};
        for (const auto& t : placed) check(c, t[0], t[1]);
        // Seeding with the order repeats the same generator sequence on each run, so a failing
        // range can be met again.
        std::mt19937 random(uint32_t(c.GetDegree()));
        std::uniform_real_distribution<double> at(a, b);
        for (int i = 0; i < 300; ++i) {
            double t1 = at(random), t2 = at(random);
            // Every third range gets a length scaled by a power of two, from the full range at i =
            // 0 down to 2^-39 of it at i = 39, to reach the limit where cuts are refused. Such an
            // end can pass b, hence the std::min in the call.
            if (i % 3 == 0) t2 = t1 + (b - a) * std::ldexp(1.0, -int(i % 40));
            if (t1 > t2) std::swap(t1, t2);
            check(c, t1, std::min(t2, b));
        }
    }
    const MbNurbs closed(4, Pts({{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 2}}), true);
    EXPECT_EQ(closed.CutPiecePoles(poles, closed.GetTMin() + 0.1, closed.GetTMin() + 0.5), -1);
    // With 596 inner knots averaging 0.13 apart, the whole curve runs to about 77 and outgrows the
    // arrays, whereas the pieces 1 to 2 and 1 to 40 checked below must still fit.
    const MbNurbs longCurve = curve(4, 600, false, 0), order17 = curve(17, 20, false, 0);
    EXPECT_EQ(longCurve.CutPiecePoles(poles, longCurve.GetTMin(), longCurve.GetTMax()), -1);
    EXPECT_EQ(order17.CutPiecePoles(poles, order17.GetTMin(), order17.GetTMax()), -1);
    check(longCurve, 1.0, 2.0);
    check(longCurve, 1.0, 40.0);
}

TEST(NurbsNurbs, ClosedSourceKeepsItsFormAcrossTheSeam) {
    MbNurbs src(4, Pts({{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 2}}), true);
    ASSERT_TRUE(src.IsClosed());
    // A copy taken beforehand shows that cutting over the seam leaves the source as it was.
    const MbNurbs before(src);
    // One unit before the seam plus 1.5 after it makes the length 2.5. Samples past the seam ask
    // the source for parameters above its maximum, which a closed curve wraps round.
    const double a = src.GetTMax() - 1.0, b = src.GetTMin() + 1.5;
    MbNurbs n;
    ASSERT_TRUE(src.Nurbs(n, a, b, 1, false));
    EXPECT_TRUE(src.IsSame(before));
    EXPECT_NEAR(n.GetTMax() - n.GetTMin(), 2.5, 1e-9);
    EXPECT_LT(PointAt(n, n.GetTMin()).DistanceToPoint(PointAt(src, a)), 1e-9);
    EXPECT_LT(PointAt(n, n.GetTMax()).DistanceToPoint(PointAt(src, b)), 1e-9);
    for (int i = 0; i <= 20; ++i) {
        const double t = n.GetTMin() + 2.5 * i / 20;
        EXPECT_LT(PointAt(n, t).DistanceToPoint(PointAt(src, a + 2.5 * i / 20)), 1e-9);
    }
}

} // namespace

namespace {

// Converted curves and contours built from them are ordinary objects of
// their classes: they go through the object stream unchanged.
TEST(ConversionStream, ConvertedCurvesRoundTrip) {
    MbNurbs circle;
    ASSERT_TRUE(MbCircle(MbCartPoint(1, 2), 3.0).Nurbs(circle, false));
    MbNurbs piece;
    // A reversed piece, running from 0.7 down to 0.2, so a curve made by cutting and turning is
    // streamed as well as a whole converted circle.
    ASSERT_TRUE(MbBezier(Pts({{0, 0}, {1, 2}, {3, 2}, {4, 0}})).Nurbs(piece, 0.7, 0.2, -1, false));
    for (const MbNurbs* src : {&circle, &piece}) {
        bool sound = false;
        std::unique_ptr<TapeBase> obj(
            geotest::ReadPointer(geotest::Written([&](writer& out) { out.writeObjectPointer(src); }), sound));
        // The flag filled in by ReadPointer is checked before the object is used.
        ASSERT_TRUE(sound);
        // The stream hands back a base pointer. The cast proves that the class was restored too,
        // and obj keeps ownership while back merely refers to it.
        auto* back = dynamic_cast<MbNurbs*>(obj.get());
        ASSERT_TRUE(back);
        EXPECT_TRUE(back->IsSame(*src));
        EXPECT_LT(Gap(*back, *src), 1e-15);
    }

    MbHermit h(Pts({{0, 0}, {1, 0}, {4, 2}}), false, MbVector(), MbVector());
    std::unique_ptr<MbCurve2D> contour(h.NurbsContour());
    ASSERT_TRUE(contour);
    bool sound = false;
    std::unique_ptr<TapeBase> obj(geotest::ReadPointer(
        geotest::Written([&](writer& out) { out.writeObjectPointer(contour.get()); }), sound));
    ASSERT_TRUE(sound);
    auto* back = dynamic_cast<MbContour*>(obj.get());
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetSegmentsCount(), 2u);
    for (int i = 0; i <= 20; ++i) {
        // The contour's parameters start at 0 and its two pieces each span [0, 1], so the steps
        // are 0.1 and i = 10 falls on the join between the pieces.
        const double t = contour->GetTMax() * i / 20;
        EXPECT_LT(PointAt(*back, t).DistanceToPoint(PointAt(*contour, t)), 1e-15);
    }
}

} // namespace

}  // namespace point_conversion_test
