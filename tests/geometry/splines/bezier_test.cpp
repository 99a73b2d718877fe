// The composite Bezier curve: construction, tangent rules, evaluation,
// editing, pieces, bounds, steps, contour and the stream record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/bezier.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace bezier_test {

using namespace geotest;

namespace {

// Checks the composite Bezier curve against hand-worked control points and against its own
// evaluation. The curve stores three entries per through point: the incoming handle, the point at
// index 3i + 1, and the outgoing handle; each segment spans one unit of parameter. Most tests
// build a curve with Through, which sets the tangent rule before Init because the handles are
// computed there, then edit, cut or store it and compare entries or points. ExpectEntries compares
// the whole stored layout, outer handles included.
void ExpectEntries(const MbBezier& b, std::initializer_list<MbCartPoint> expected) {
    ASSERT_EQ(b.GetPoints().Count(), expected.size());
    uint32_t i = 0;
    for (const MbCartPoint& e : expected) {
        EXPECT_POINT_NEAR(b.GetPoints()[i], e.x, e.y, 1e-12) << "entry " << i;
        ++i;
    }
}

MbBezier Through(std::initializer_list<MbCartPoint> pts, bool closed, int form = 0) {
    MbBezier b;
    b.SetFormA(form);
    b.Init(Pts(pts), closed);
    return b;
}

// Three segments through four points.
MbBezier Zigzag(bool closed = false) { return Through({{0, 0}, {1, 2}, {3, 1}, {4, 3}}, closed); }

} // namespace

TEST(Bezier, TwoPointsMakeTheStraightSegment) {
    const MbBezier b = Through({{0, 0}, {1, 0}}, false);
    EXPECT_EQ(b.GetNSplines(), 1);
    // Middle entries are the two inner handles. The start derivative is three times the first
    // handle's offset, 3 * 2/3 = 2, and the middle is (0 + 2 + 1 + 1) / 8 = 0.5.
    ExpectEntries(b, {{0, 0}, {0, 0}, {2.0 / 3, 0}, {1.0 / 3, 0}, {1, 0}, {1, 0}});
    EXPECT_POINT_NEAR(PointAt(b, 0.5), 0.5, 0.0, 1e-15);
    EXPECT_POINT_NEAR(FirstDerAt(b, 0.0), 2.0, 0.0, 1e-15);
    // Closed with two points: still one segment; closing it later refused.
    EXPECT_EQ(Through({{0, 0}, {1, 0}}, true).GetNSplines(), 1);
    MbBezier open = Through({{0, 0}, {1, 0}}, false);
    // Two points cannot form a ring, so the request is ignored and the curve stays open.
    open.SetClosed(true);
    EXPECT_FALSE(open.IsClosed());
}

TEST(Bezier, ChordRuleHandles) {
    const MbBezier b = Through({{0, 0}, {1, 1}, {2, 0}}, false);
    // At the middle point the handles lie a sixth of the neighbours' chord (2, 0) to either side,
    // at 2/3 and 4/3. The end handle follows from a vanishing third derivative: (2/3, 1) less a
    // third of the chord (1, 1) gives (1/3, 2/3). The outermost entries rest on the end points.
    ExpectEntries(b, {{0, 0},
                      {0, 0},
                      {1.0 / 3, 2.0 / 3},
                      {2.0 / 3, 1},
                      {1, 1},
                      {4.0 / 3, 1},
                      {5.0 / 3, 2.0 / 3},
                      {2, 0},
                      {2, 0}});
    // The end segments have no third derivative.
    MbVector d3;
    double t = 0.3;
    b.ThirdDer(t, d3);
    EXPECT_POINT_NEAR(d3, 0.0, 0.0, 1e-12);

    const MbBezier closed = Through({{0, 0}, {1, 1}, {2, 0}}, true);
    // A closed curve has one segment per point, so parameter 3 is the seam and meets the first
    // point again.
    EXPECT_EQ(closed.GetNSplines(), 3);
    EXPECT_POINT_NEAR(PointAt(closed, 3.0), 0.0, 0.0, 1e-15);
    // Smooth at every through point, the seam included.
    for (double k : {1.0, 2.0, 3.0}) {
        // Just after the seam the parameter starts again near 0. The cross product divided by both
        // lengths is the sine of the angle, and the positive dot product rules out a reversal;
        // speeds may differ across a joint.
        const MbVector a = FirstDerAt(closed, k - 1e-9), c = FirstDerAt(closed, k == 3.0 ? 1e-9 : k + 1e-9);
        EXPECT_NEAR(a.Cross(c) / (a.Length() * c.Length()), 0.0, 1e-6);
        EXPECT_GT(a.Dot(c), 0.0);
    }
}

TEST(Bezier, AkimaRule) {
    // Collinear points give no tangent: the handles stay on the points.
    const MbBezier line = Through({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, 0}}, true, 1);
    // The expression i / 3 * 3 + 1 finds the through point of an entry's triple: entries 3, 4 and
    // 5 all give 4. Equality with it means that the handle has no length.
    for (uint32_t i = 0; i < line.GetPoints().Count(); ++i)
        EXPECT_EQ(line.GetPoints()[i], line.GetPoints()[i / 3 * 3 + 1]) << i;
    const MbBezier open = Through({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false, 1);
    for (uint32_t i = 0; i < open.GetPoints().Count(); ++i)
        EXPECT_EQ(open.GetPoints()[i], open.GetPoints()[i / 3 * 3 + 1]) << i;

    // A bent curve: interpolating, tangent-continuous, different from the
    // chord rule.
    MbBezier akima = Zigzag();
    // The rule is changed on a finished curve, so the handles must be recomputed without another
    // Init.
    akima.SetFormA(1);
    const MbBezier chord = Zigzag();
    EXPECT_FALSE(akima.IsSame(chord));
    // Parameter i is through point i, and the comparison is exact: at a joint the curve returns
    // the stored point.
    for (int i = 0; i < 4; ++i) {
        MbCartPoint p;
        akima.GetPoint(i, p);
        EXPECT_EQ(PointAt(akima, i), p);
    }
    const MbVector a = FirstDerAt(akima, 1.0 - 1e-9), c = FirstDerAt(akima, 1.0 + 1e-9);
    EXPECT_NEAR(a.Cross(c), 0.0, 1e-6);
}

TEST(Bezier, ControlPolygonsAndPieces) {
    // Four control points fix one segment; the outer handles are mirrored through the ends: 2 *
    // (0, 0) - (1, 1) = (-1, -1) and 2 * (3, 0) - (2, 1) = (4, -1).
    const MbBezier mirrored(Pts({{0, 0}, {1, 1}, {2, 1}, {3, 0}}));
    EXPECT_EQ(mirrored.GetNSplines(), 1);
    EXPECT_EQ(mirrored.GetPoints()[0], MbCartPoint(-1, -1));
    EXPECT_EQ(mirrored.GetPoints()[5], MbCartPoint(4, -1));
    EXPECT_POINT_NEAR(PointAt(mirrored, 0.5), 1.5, 0.75, 1e-15);

    MbBezier ctrl;
    // Neighbouring segments share an end point, so n segments need 3n + 1 control points: seven
    // give two. Here the first outer handle lies on its point instead of being mirrored.
    ctrl.InitCtrlPoints(Pts({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}, {6, 0}}));
    EXPECT_EQ(ctrl.GetNSplines(), 2);
    EXPECT_EQ(ctrl.GetPoints()[0], MbCartPoint(0, 0));

    // The one-segment copy; a handle lying on its point is pulled a third of
    // the way towards the next control point.
    const MbBezier seg(ctrl, 1);
    EXPECT_EQ(seg.GetNSplines(), 1);
    for (double u : {0.0, 0.3, 1.0})
        EXPECT_POINT_NEAR(PointAt(seg, u), PointAt(ctrl, 1 + u).x, PointAt(ctrl, 1 + u).y, 1e-12);
    // This constructor takes the stored layout itself, three entries per point, so six entries are
    // two points with all handles of zero length.
    MbBezier flat(false, Pts({{0, 0}, {0, 0}, {0, 0}, {3, 0}, {3, 0}, {3, 0}}));
    const MbBezier pulled(flat, 0);
    EXPECT_POINT_NEAR(pulled.GetPoints()[2], 1.0, 0.0, 1e-15);
    EXPECT_POINT_NEAR(pulled.GetPoints()[3], 2.0, 0.0, 1e-15);
}

TEST(Bezier, ArcsByQuarterTurns) {
    const double r = 2.0;
    MbArc half(MbCartPoint(1, 1), r, 0.0, std::numbers::pi, 1);
    MbBezier b;
    b.Init(half);
    ASSERT_EQ(b.GetNSplines(), 2);
    const double handle = (b.GetPoints()[2] - b.GetPoints()[1]).Length();
    // For a quarter turn the handle is 4/3 * (sqrt(2) - 1) = 0.5523 of the radius. Cubics only
    // approximate a circle, hence the looser tolerance on the distances below.
    EXPECT_NEAR(handle / r, 0.5523, 1e-4);
    for (double t = 0.0; t <= 2.0; t += 0.05)
        EXPECT_NEAR(PointAt(b, t).DistanceToPoint(MbCartPoint(1, 1)), r, 1e-3 * r) << t;

    MbArc full(MbCartPoint(0, 0), 1.0, 0.0, 2 * std::numbers::pi, 1);
    b.Init(full);
    EXPECT_EQ(b.GetNSplines(), 4);

    // A sweep too short for the rule still gets one segment.
    MbArc tiny(MbCartPoint(0, 0), 1.0, 0.0, 1.0, 1);
    tiny.InitParam(0.0, 1e-9, 1, 0.0);
    // Guards the test itself: if the tolerance became smaller than this sweep, the arc would no
    // longer reach the special case.
    ASSERT_LT(tiny.GetTMax() - tiny.GetTMin(), Math::paramEpsilon);
    b.Init(tiny);
    EXPECT_EQ(b.GetNSplines(), 1);
    EXPECT_POINT_NEAR(PointAt(b, 0.5), 1.0, 0.0, 1e-9);
}

// One evaluation of every order gives what the calls of each give, the
// parameter brought into the range alike: inside, at the ends and beyond
// them (clamped on the open curve, folded on the closed one).
TEST(Bezier, OneEvaluationGivesEveryOrderTheValueOfItsOwnCall) {
    for (const bool closed : {false, true}) {
        const MbBezier b = Zigzag(closed);
        const double tmax = b.GetTMax();
        // The last three values lie outside the range. On the closed curve, with period 4, they
        // fold to 3.4, 0.4 and 9.25 - 8 = 1.25; on the open one they end at 0 or 3.
        for (const double t : {0.0, 0.37, 1.0, 1.5, tmax, -0.6, tmax + 0.4, 2.0 * tmax + 1.25}) {
            for (int order = 0; order <= 3; ++order) {
                // Every evaluation writes the corrected parameter back, so w is set to t again
                // before each call; otherwise only the first would see the raw value.
                double u = t, w = t;
                MbCartPoint p, q;
                MbVector d[3], e[3];
                b.Explore(u, order, p, d);
                b.PointOn(w, q);
                // The comparisons are exact on purpose: the combined call must agree with the
                // single ones to the last bit, not merely within a tolerance.
                EXPECT_EQ(u, w) << closed << " " << t;
                EXPECT_EQ(p.x, q.x) << closed << " " << t;
                EXPECT_EQ(p.y, q.y) << closed << " " << t;
                w = t;
                b.FirstDer(w, e[0]);
                w = t;
                b.SecondDer(w, e[1]);
                w = t;
                b.ThirdDer(w, e[2]);
                // Order 1 fills d[0], order 3 all of d. Entries from the order upwards are not
                // looked at, so a caller must not rely on them.
                for (int k = 0; k < order; ++k) {
                    EXPECT_EQ(d[k].x, e[k].x) << closed << " " << t << " order " << k + 1;
                    EXPECT_EQ(d[k].y, e[k].y) << closed << " " << t << " order " << k + 1;
                }
            }
        }
    }
}

TEST(Bezier, EvaluationCorrectsParameters) {
    const MbBezier open = Zigzag();
    double t = -1.0;
    MbCartPoint p;
    open.PointOn(t, p);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(p, MbCartPoint(0, 0));
    const MbBezier closed = Through({{0, 0}, {1, 1}, {2, 0}}, true);
    // The period is 3, so -1 folds to 2, where the open curve above was clamped to 0.
    t = -1.0;
    closed.PointOn(t, p);
    EXPECT_DOUBLE_EQ(t, 2.0);
    // Without segments: the first entry, standing still.
    MbBezier lone(false, Pts({{5, 5}, {6, 6}, {7, 7}}));
    EXPECT_EQ(lone.GetNSplines(), 0);
    EXPECT_EQ(PointAt(lone, 0.5), MbCartPoint(5, 5));
    EXPECT_POINT_NEAR(FirstDerAt(lone, 0.5), 0.0, 0.0, 0.0);
    EXPECT_TRUE(lone.IsDegenerate());
    EXPECT_POINT_NEAR(PointAt(MbBezier(), 1.0), 0.0, 0.0, 0.0);
}

TEST(Bezier, EditingThroughPointsAndHandles) {
    MbBezier b = Zigzag();
    // A through point drags its handles along.
    const MbCartPoint left = b.GetPoints()[3], right = b.GetPoints()[5];
    // ChangePoint counts stored entries, whereas ChangePole below counts through points. Entry 4
    // is through point 1, moved from (1, 2) to (2, 2), so both handles shift by (1, 0).
    b.ChangePoint(4, MbCartPoint(2, 2));
    EXPECT_POINT_NEAR(b.GetPoints()[3], left.x + 1, left.y, 1e-15);
    EXPECT_POINT_NEAR(b.GetPoints()[5], right.x + 1, right.y, 1e-15);
    // A handle turns the opposite one into line, keeping its length.
    const double oppositeLength = (b.GetPoints()[5] - b.GetPoints()[4]).Length();
    // The incoming handle now stands straight above its point, so the outgoing one must point
    // straight down. A negative dot product tells opposite directions from equal ones, which the
    // cross product alone cannot.
    b.ChangePoint(3, MbCartPoint(2, 3));
    const MbVector in = b.GetPoints()[3] - b.GetPoints()[4], out = b.GetPoints()[5] - b.GetPoints()[4];
    EXPECT_NEAR(out.Length(), oppositeLength, 1e-12);
    EXPECT_NEAR(in.Cross(out), 0.0, 1e-12);
    EXPECT_LT(in.Dot(out), 0.0);
    // Moving a handle onto its point leaves the opposite one.
    const MbCartPoint keep = b.GetPoints()[5];
    // A handle of zero length has no direction to pass on, so the opposite one has nothing to
    // follow.
    b.ChangePoint(3, b.GetPoints()[4]);
    EXPECT_EQ(b.GetPoints()[5], keep);

    // ChangePole, adding, inserting and removing recompute the handles next
    // to the change by the rule; the curve passes through its points.
    auto handlesAt = [](const MbBezier& x, const MbBezier& y, int i) {
        for (int k = 3 * i; k < 3 * i + 3; ++k)
            EXPECT_POINT_NEAR(x.GetPoints()[uint32_t(k)], y.GetPoints()[uint32_t(k)].x,
                              y.GetPoints()[uint32_t(k)].y, 1e-12)
                << "entry " << k;
    };
    MbBezier pole = Zigzag();
    // Point 2 is compared as well, because its handles depend on the neighbour that moved. The
    // reference curve is built from the final points in one go.
    pole.ChangePole(1, MbCartPoint(2, 2));
    const MbBezier rebuilt = Through({{0, 0}, {2, 2}, {3, 1}, {4, 3}}, false);
    handlesAt(pole, rebuilt, 1);
    handlesAt(pole, rebuilt, 2);
    EXPECT_EQ(PointAt(pole, 1.0), MbCartPoint(2, 2));
    MbBezier grown = Through({{0, 0}, {1, 2}, {3, 1}}, false);
    // The former last point becomes an inner one, so its handles must change from the end rule to
    // the inner rule.
    grown.AddPoint(MbCartPoint(4, 3));
    EXPECT_EQ(grown.GetNSplines(), 3);
    handlesAt(grown, Zigzag(), 2);
    handlesAt(grown, Zigzag(), 3);
    MbBezier inserted = Through({{0, 0}, {3, 1}, {4, 3}}, false);
    // The new point takes index 1 and the later ones move up, so it lies at parameter 1
    // afterwards.
    inserted.InsertPoint(1, MbCartPoint(1, 2));
    EXPECT_EQ(inserted.GetNSplines(), 3);
    handlesAt(inserted, Zigzag(), 1);
    EXPECT_EQ(PointAt(inserted, 1.0), MbCartPoint(1, 2));
    MbBezier removed = Through({{0, 0}, {1, 2}, {2, 7}, {3, 1}, {4, 3}}, false);
    removed.RemovePoint(2);
    EXPECT_EQ(removed.GetNSplines(), 3);
    handlesAt(removed, Zigzag(), 2);
    EXPECT_EQ(PointAt(removed, 2.0), MbCartPoint(3, 1));

    // Bad indices are ignored.
    const MbBezier before = Zigzag();
    MbBezier bad = Zigzag();
    // The indices sit on both sides of the valid ranges: 12 entries, through points 0 to 3 and
    // segments 0 to 2. The value 4 is therefore the first bad pole and 3 the first bad segment.
    bad.ChangePoint(-1, MbCartPoint(9, 9));
    bad.ChangePoint(100, MbCartPoint(9, 9));
    bad.ChangePole(4, MbCartPoint(9, 9));
    bad.ChangePole(-2, MbCartPoint(9, 9));
    bad.RemovePoint(4);
    bad.RemovePoint(-1);
    bad.InsertPoint(-1, MbCartPoint(9, 9));
    SArray<MbCartPoint> hull(0, 4);
    bad.ConvexHull(3, hull);
    bad.ConvexHull(-1, hull);
    EXPECT_TRUE(bad.IsSame(before));
    EXPECT_EQ(hull.Count(), 0u);
}

TEST(Bezier, OpenAndCloseRecomputeAroundTheSeam) {
    MbBezier b = Zigzag();
    // Closing adds the segment from the last point to the first. Both points stop being ends, so
    // their handles are recomputed, and the result must equal a curve built closed.
    b.SetClosed(true);
    EXPECT_EQ(b.GetNSplines(), 4);
    EXPECT_TRUE(b.IsSame(Zigzag(true)));
    // Opening drops the seam segment again and must bring back the end rule at both points, not
    // keep the handles of the ring.
    b.SetClosed(false);
    EXPECT_EQ(b.GetNSplines(), 3);
    EXPECT_TRUE(b.IsSame(Zigzag(false)));
}

TEST(Bezier, InverseRunsBackwards) {
    for (bool closed : {false, true}) {
        const MbBezier before = Zigzag(closed);
        MbBezier b(before);
        b.Inverse();
        // A reversed ring still starts at the same through point; only the direction changes.
        if (closed) { EXPECT_EQ(b.GetPoints()[1], before.GetPoints()[1]); }
        const double T = b.GetTMax();
        // With the range T, parameter T - u on the reversed curve must meet u on the old one. The
        // values fall inside segments as well as on an end, so swapped handles would show.
        for (double u : {0.0, 0.4, 1.5, 2.7})
            EXPECT_POINT_NEAR(PointAt(b, T - u), PointAt(before, u).x, PointAt(before, u).y, 1e-12)
                << closed << " " << u;
        // Two reversals must give the very same entries, which holds when entries are only
        // reordered and no handle is computed anew.
        b.Inverse();
        ASSERT_EQ(b.GetPoints().Count(), before.GetPoints().Count());
        for (uint32_t i = 0; i < b.GetPoints().Count(); ++i)
            EXPECT_EQ(b.GetPoints()[i], before.GetPoints()[i]) << i;
    }
}

TEST(BezierPieces, BreakFollowsTheCurve) {
    const MbBezier open = Through({{0, 0}, {1, 1}, {2, 0}}, false);
    struct Case {
        double t1, t2;
        int segments;
    };
    // The joint lies at 1, so 0.5 to 1.5 needs two segments and 0.25 to 0.75 one. A piece that
    // starts on the joint must not gain an empty segment before it.
    for (const Case& c : {Case{0.5, 1.5, 2}, Case{0.25, 0.75, 1}, Case{0.0, 2.0, 2}, Case{1.0, 1.7, 1}}) {
        MbBezier piece;
        ASSERT_TRUE(open.Break(piece, c.t1, c.t2));
        EXPECT_EQ(piece.GetNSplines(), c.segments);
        EXPECT_FALSE(piece.IsClosed());
        const double span = piece.GetTMax();
        for (double s = 0.0; s <= 1.0; s += 0.125) {
            // The piece's parameter is not proportional; compare by projection.
            const MbCartPoint q = PointAt(piece, s * span);
            // Each cut segment gets a full unit of parameter: in the piece from 0.5 to 1.5, the
            // half from 0.5 to 1 runs from 0 to 1. Projection finds the matching place, which must
            // lie inside the cut range.
            const double u = open.PointProjection(q);
            EXPECT_GE(u, c.t1 - 1e-9);
            EXPECT_LE(u, c.t2 + 1e-9);
            EXPECT_LT(PointAt(open, u).DistanceToPoint(q), 1e-7) << c.t1 << " " << s;
        }
        EXPECT_POINT_NEAR(PointAt(piece, 0.0), PointAt(open, c.t1).x, PointAt(open, c.t1).y, 1e-12);
        EXPECT_POINT_NEAR(PointAt(piece, span), PointAt(open, c.t2).x, PointAt(open, c.t2).y, 1e-12);
    }
    MbBezier piece;
    EXPECT_FALSE(open.Break(piece, 1.0, 1.0));

    // Through the seam of a closed curve.
    const MbBezier closed = Through({{0, 0}, {1, 1}, {2, 0}}, true);
    // A start above the end means going through the seam: 2.5 to 3, then 0 to 0.5. The seam
    // becomes the joint at parameter 1 of the piece, which is the first through point.
    ASSERT_TRUE(closed.Break(piece, 2.5, 0.5));
    EXPECT_EQ(piece.GetNSplines(), 2);
    EXPECT_POINT_NEAR(PointAt(piece, 1.0), 0.0, 0.0, 1e-15);
    EXPECT_POINT_NEAR(PointAt(piece, 0.0), PointAt(closed, 2.5).x, PointAt(closed, 2.5).y, 1e-12);
    EXPECT_POINT_NEAR(PointAt(piece, 2.0), PointAt(closed, 0.5).x, PointAt(closed, 0.5).y, 1e-12);
    // Inside one segment the one cubic is the same.
    ASSERT_TRUE(open.Break(piece, 0.25, 0.75));
    EXPECT_POINT_NEAR(PointAt(piece, 0.5), PointAt(open, 0.5).x, PointAt(open, 0.5).y, 1e-12);
}

TEST(BezierPieces, TrimmedDeleteAndTrimPart) {
    const MbBezier b = Zigzag();
    std::unique_ptr<MbCurve2D> whole(b.Trimmed(0.0, 3.0, 1));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->IsSame(b));
    // The sense -1 runs against the curve, so the piece starts at 2.5 and ends at 0.5.
    std::unique_ptr<MbCurve2D> back(b.Trimmed(2.5, 0.5, -1));
    ASSERT_TRUE(back);
    EXPECT_POINT_NEAR(PointAt(*back, 0.0), PointAt(b, 2.5).x, PointAt(b, 2.5).y, 1e-12);
    EXPECT_POINT_NEAR(PointAt(*back, back->GetTMax()), PointAt(b, 0.5).x, PointAt(b, 0.5).y, 1e-12);
    EXPECT_FALSE(b.Trimmed(1.0, 1.0, 1));
    EXPECT_FALSE(b.Trimmed(-5.0, -3.0, 1)); // both clamp onto the start

    MbBezier cut = Zigzag();
    MbCurve2D* part2 = nullptr;
    // Removing the middle leaves two curves. The object keeps 0 to 0.5 as one segment, and the
    // rest from 1.5 to 3 comes back in part2 with two, the first one cut. The caller owns that
    // second curve.
    ASSERT_EQ(cut.DeletePart(0.5, 1.5, part2), 1);
    std::unique_ptr<MbCurve2D> rest(part2);
    ASSERT_TRUE(rest);
    EXPECT_EQ(cut.GetTMin(), 0.0);
    EXPECT_EQ(cut.GetTMax(), 1.0);
    EXPECT_EQ(rest->GetTMax(), 2.0);
    EXPECT_POINT_NEAR(PointAt(cut, 1.0), PointAt(b, 0.5).x, PointAt(b, 0.5).y, 1e-12);
    EXPECT_POINT_NEAR(PointAt(*rest, 0.0), PointAt(b, 1.5).x, PointAt(b, 1.5).y, 1e-12);
    EXPECT_POINT_NEAR(PointAt(*rest, 2.0), 4.0, 3.0, 1e-12);

    MbBezier same = Zigzag();
    // The codes tell what happened: 1 means the curve was changed, 2 that nothing of it would
    // remain, 0 that there was nothing to cut. With 0 and 2 the curve stays as it was, which
    // IsSame confirms.
    EXPECT_EQ(same.DeletePart(0.0, 3.0, part2), 2);
    EXPECT_EQ(same.DeletePart(0.5, 0.5, part2), 0);
    EXPECT_EQ(same.TrimmPart(0.0, 3.0, part2), 0);
    EXPECT_EQ(same.TrimmPart(1.0, 1.0, part2), 2);
    EXPECT_TRUE(same.IsSame(Zigzag()));
    // TrimmPart keeps the named range instead of removing it: 1 to 2.5 is one whole and one cut
    // segment, so the new range ends at 2.
    ASSERT_EQ(same.TrimmPart(1.0, 2.5, part2), 1);
    EXPECT_EQ(same.GetTMax(), 2.0);

    MbBezier ring = Zigzag(true);
    // Cutting a ring once leaves a single open curve, so part2 is null. It runs from point 2
    // through the seam to point 1, from (3, 1) to (1, 2).
    ASSERT_EQ(ring.DeletePart(1.0, 2.0, part2), 1);
    EXPECT_EQ(part2, nullptr);
    EXPECT_FALSE(ring.IsClosed());
    EXPECT_POINT_NEAR(PointAt(ring, 0.0), 3.0, 1.0, 1e-12);
    EXPECT_POINT_NEAR(PointAt(ring, ring.GetTMax()), 1.0, 2.0, 1e-12);
}

TEST(BezierBounds, ExactBoxAndHull) {
    MbBezier arch;
    // The heights 0, 1, 1, 0 give a peak of (3 + 3) / 8 = 0.75. A box around the control points
    // would reach 1, so this tells exact bounds from that estimate.
    arch.InitCtrlPoints(Pts({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    MbRect r;
    arch.CalculateGabarit(r);
    EXPECT_NEAR(r.xmin, 0.0, 1e-15);
    EXPECT_NEAR(r.xmax, 1.0, 1e-15);
    EXPECT_NEAR(r.ymin, 0.0, 1e-15);
    EXPECT_NEAR(r.ymax, 0.75, 1e-15);

    MbBezier s;
    s.InitCtrlPoints(Pts({{0, 0}, {1, 1}, {2, -1}, {3, 0}}));
    SArray<MbCartPoint> hull(0, 4);
    s.ConvexHull(0, hull);
    ASSERT_EQ(hull.Count(), 4u);
    // The hull runs counterclockwise from the first control point, so the order differs from the
    // order along the segment.
    const MbCartPoint expected[] = {{0, 0}, {2, -1}, {3, 0}, {1, 1}};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(hull[i], expected[i]) << i;
}

TEST(BezierSteps, StepsEndPastJoints) {
    // From 0.9 only 0.1 is left before the joint at 1. The step adds paramDeltaMin so that the
    // next parameter lies past the joint and not on it.
    const MbBezier line = Through({{0, 0}, {1, 0}, {2, 0}}, false);
    // A straight curve's raw step exceeds what is left of the segment.
    EXPECT_NEAR(line.Step(0.9, 0.1), 0.1 + Math::paramDeltaMin, 1e-12);
    const MbBezier bent = Zigzag(true);
    for (double t = 0.0; t < 4.0; t += 0.3) {
        // Even a very fine tolerance must not push the step below this minimum, or a loop that
        // adds steps would hardly advance.
        EXPECT_GE(bent.Step(t, 1e-9), Math::paramDeltaMin);
        const double d = bent.DeviationStep(t, 0.01);
        EXPECT_GE(d, Math::paramDeltaMin);
        EXPECT_LE(d, 0.25 * Math::paramDeltaMax);
    }
    // Beyond the end at 2 there is no curve left to limit the step, so the largest one is
    // returned. From -1 the step is 1, which leads just to the start of the range.
    EXPECT_EQ(line.DeviationStep(5.0, 0.1), Math::paramDeltaMax);
    EXPECT_DOUBLE_EQ(line.DeviationStep(-1.0, 0.1), 1.0);
}

TEST(BezierOffsets, CuspsOfTheOffset) {
    const MbBezier b = Zigzag();
    SArray<double> params(0, 4);
    // A curve offset by zero is the curve itself and gains no cusps, so the list stays empty.
    b.OffsetCuspPoint(params, 0.0);
    EXPECT_EQ(params.Count(), 0u);
    // Offsetting by more than the tightest radius gives cusps, in order.
    b.OffsetCuspPoint(params, 2.0);
    // Only the ascending order is checked, not the number of cusps; equal neighbours are allowed.
    for (uint32_t i = 1; i < params.Count(); ++i) EXPECT_LE(params[i - 1], params[i]);
}

TEST(BezierContour, SegmentsAndContour) {
    MbBezier b = Through({{0, 0}, {1, 2}, {1, 2}, {3, 1}}, false); // one segment has coinciding ends
    // The segment between the two equal points is left out, so three parameter spans yield two
    // curves. The array owns the segments and frees them.
    PArray<MbBezier> segments(0, 4, true);
    b.GetSegments(segments);
    EXPECT_EQ(segments.Count(), 2u);

    const MbBezier ring = Zigzag(true);
    std::unique_ptr<MbContour> contour(ring.CreateContour());
    ASSERT_TRUE(contour);
    EXPECT_EQ(contour->GetSegmentsCount(), 4u);
    EXPECT_TRUE(contour->IsClosed());
    // Every segment of the ring takes one unit of parameter in the contour too, so 1.5 names the
    // same place on both.
    EXPECT_POINT_NEAR(PointAt(*contour, 1.5), PointAt(ring, 1.5).x, PointAt(ring, 1.5).y, 1e-9);
    // The only segment has no size, so nothing is left to build a contour from and the result is
    // null.
    MbBezier dot = Through({{1, 1}, {1, 1}}, false);
    EXPECT_FALSE(dot.CreateContour());
}

TEST(BezierBreaks, JointsAndEnds) {
    MbBreakInfo info;
    ASSERT_TRUE(Zigzag().GetBreakInfo(info));
    // Breaks lie at 0, 1, 2 and 3; the two ends are of another kind than the joints between them.
    ASSERT_EQ(info.Count(), 4u);
    EXPECT_EQ(info.kinds[0], br_Second);
    EXPECT_EQ(info.kinds[1], br_First);
    EXPECT_EQ(info.kinds[3], br_Second);
    ASSERT_TRUE(Zigzag(true).GetBreakInfo(info));
    // The seam is listed twice, at 0 and at 4, and both times as a joint, since a ring has no
    // ends. The period equals the number of segments.
    ASSERT_EQ(info.Count(), 5u);
    EXPECT_EQ(info.kinds[0], br_First);
    EXPECT_EQ(info.kinds[4], br_First);
    EXPECT_EQ(info.period, 4.0);
}

// --- stream ---------------------------------------------------------------------------------------

TEST(BezierStream, RoundTripKeepsHandlesAsStored) {
    MbBezier b = Zigzag(true);
    // Entry 3 is the incoming handle of point 1. The rule would not place it there, so a reader
    // that recomputed the handles would fail the comparison.
    b.ChangePoint(3, MbCartPoint(0.5, 3)); // a hand-placed handle
    b.SetFormA(0);
    const Bytes bytes = Written([&](writer& out) { MbBezier::Write(out, &b); });
    // Behind the common body with its 12 entries come two 16-bit numbers: the segment count, 4 for
    // this ring, and the tangent rule.
    ASSERT_EQ(bytes.size(), BodySize(12) + 4);
    Cursor c(bytes, BodySize(12));
    EXPECT_EQ(c.I16(), 4);
    EXPECT_EQ(c.I16(), 0);
    MbBezier back{TapeInit{}};
    ASSERT_TRUE(ReadBack(bytes, [&](reader& in) { MbBezier::Read(in, &back); }));
    EXPECT_TRUE(back.IsSame(b));
    // The value lies outside the range 0 to 4, so it cannot equal a parameter on the curve just
    // read.
    EXPECT_EQ(back.GetEvalParam(), -100.0);
    EXPECT_POINT_NEAR(PointAt(back, 0.7), PointAt(b, 0.7).x, PointAt(b, 0.7).y, 0.0);

    MbBezier akima = Zigzag();
    akima.SetFormA(3);
    // Writing through the object pointer lets the reader create the object itself, so the test
    // receives a base pointer, takes ownership and must check the type.
    const Bytes a = Written([&](writer& out) { out.writeObjectPointer(&akima); });
    std::unique_ptr<TapeBase> obj;
    ASSERT_TRUE(ReadBack(a, [&](reader& in) { obj.reset(in.readObjectPointer()); }));
    auto* read = dynamic_cast<MbBezier*>(obj.get());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetFormA(), 3);
    EXPECT_TRUE(read->IsSame(akima));
}

TEST(BezierStream, StoredCountsThatDoNotFit) {
    const MbBezier b = Zigzag();
    Bytes bytes = Written([&](writer& out) { MbBezier::Write(out, &b); });
    // This is where the 16-bit segment count starts; the loop overwrites just these two bytes and
    // leaves the entries intact.
    const size_t at = BodySize(12);
    for (int16_t stored : {int16_t(40), int16_t(-3), int16_t(0)}) {
        std::memcpy(&bytes[at], &stored, 2);
        MbBezier back{TapeInit{}};
        ASSERT_TRUE(ReadBack(bytes, [&](reader& in) { MbBezier::Read(in, &back); }));
        // None of the stored counts fits, so the count follows from the entries: 12 of them are
        // four points, which makes three segments on an open curve.
        EXPECT_EQ(back.GetNSplines(), 3) << stored;
        EXPECT_POINT_NEAR(PointAt(back, 2.5), PointAt(b, 2.5).x, PointAt(b, 2.5).y, 0.0);
    }
    MbBezier cut{TapeInit{}};
    // One missing byte makes the read fail, and the curve must then be empty, even though its
    // entries were complete in the record.
    EXPECT_FALSE(
        ReadBack(Bytes(bytes.begin(), bytes.end() - 1), [&](reader& in) { MbBezier::Read(in, &cut); }));
    EXPECT_EQ(cut.GetNSplines(), 0);
    EXPECT_EQ(cut.GetPoints().Count(), 0u);
}

}  // namespace bezier_test
