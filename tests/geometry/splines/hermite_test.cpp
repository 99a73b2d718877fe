// The Hermite spline: nodes, span estimates, evaluation, editing, pieces,
// direction, transformations and the stream record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/curves/break_info.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_matrix.h"
#include "geometry/splines/hermite.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace hermite_test {

using namespace geotest;

namespace {

// Passed as an end tangent, this vector counts as not given: the curve then reports no tangent at
// that end.
const MbVector kNone;

// Gives node i to point i. A closed curve needs one node more than it has points, for the return
// to the first point: three points get 0, 1, 2 open and 0, 1, 2, 3 closed.
MbHermit Uniform(std::initializer_list<MbCartPoint> pts, bool closed) {
    SArray<double> nodes(0, 4);
    for (uint32_t i = 0; i < pts.size() + (closed ? 1 : 0); ++i) nodes.Add(i);
    return MbHermit(Pts(pts), nodes, closed, kNone, kNone);
}

void ExpectNodes(const MbHermit& h, std::initializer_list<double> expected) {
    // An ASSERT in a helper leaves just the helper, so the calling test goes on. It has to come
    // first, because the loop below indexes the nodes by the expected count.
    ASSERT_EQ(h.GetNodes().Count(), expected.size());
    uint32_t i = 0;
    // The index has already moved on when the message is built, hence i - 1.
    for (double t : expected) EXPECT_NEAR(h.GetNodes()[i++], t, 1e-12) << "node " << i - 1;
    EXPECT_EQ(h.GetNSplines(), int(expected.size()) - 1);
}

} // namespace

TEST(Hermit, TwoPointsAreTheChordAtConstantSpeed) {
    const MbHermit h(MbCartPoint(0, 0), MbCartPoint(2, 0));
    ExpectNodes(h, {0, 1});
    EXPECT_POINT_NEAR(PointAt(h, 0.5), 1.0, 0.0, 1e-15);
    // The chord (2, 0) is run through in a parameter range of length 1, so the derivative is the
    // chord itself at each parameter.
    for (double t : {0.0, 0.3, 1.0}) EXPECT_POINT_NEAR(FirstDerAt(h, t), 2.0, 0.0, 1e-15);
}

TEST(Hermit, ChordNodesOnTheSpanCount) {
    const MbHermit open(Pts({{0, 0}, {1, 0}, {3, 0}}), false, kNone, kNone);
    // Chord lengths are scaled so that the last node equals the number of spans: chords 1 and 2
    // sum to 3 over two spans, so the middle node is 1 * 2 / 3.
    ExpectNodes(open, {0, 2.0 / 3, 2});
    const MbHermit closed(Pts({{0, 0}, {1, 0}, {0, 1}}), true, kNone, kNone);
    // The closing chord counts as a span of its own, so three points give three spans and four
    // nodes, and the end of the range is the first point again.
    ASSERT_EQ(closed.GetNSplines(), 3);
    EXPECT_EQ(closed.GetNodes().Count(), 4u);
    EXPECT_POINT_NEAR(PointAt(closed, closed.GetTMax()), 0.0, 0.0, 1e-15);
    // Coincident points still get increasing nodes.
    const MbHermit twin(Pts({{0, 0}, {0, 0}, {1, 0}}), false, kNone, kNone);
    EXPECT_GT(twin.GetNodes()[1], twin.GetNodes()[0]);
    // A node array of the wrong length, or not increasing: chord nodes.
    const MbHermit shortNodes(Pts({{0, 0}, {1, 0}, {3, 0}}), Vals({0, 5}), false, kNone, kNone);
    // Three open points need three nodes. The two given are dropped as a whole, and the result
    // equals that of the constructor without nodes.
    ExpectNodes(shortNodes, {0, 2.0 / 3, 2});
    const MbHermit falling(Pts({{0, 0}, {1, 0}, {3, 0}}), Vals({0, 5, 4}), false, kNone, kNone);
    ExpectNodes(falling, {0, 2.0 / 3, 2});
}

TEST(Hermit, EndTangentsFollowTheChord) {
    struct Case {
        MbVector given;
        MbVector derivative;
    };
    // The chord is (1, 0) on a span of length 1. A given tangent sets a direction, not a speed:
    // (0, 2) comes back with length 1. Its sign is settled by the chord, and a vector square to
    // the chord has nothing to be reversed against.
    const Case cases[] = {
        {MbVector(-1, 0), MbVector(1, 0)},    // against the chord: reversed
        {MbVector(0, 2), MbVector(0, 1)},     // across: unit, sign kept
        {MbVector(0, 1e-12), MbVector(1, 0)}, // too short: none given
    };
    for (const Case& c : cases) {
        const MbHermit h(Pts({{0, 0}, {1, 0}}), Vals({0, 1}), false, c.given, kNone);
        EXPECT_POINT_NEAR(FirstDerAt(h, 0.0), c.derivative.x, c.derivative.y, 1e-15)
            << c.given.x << "," << c.given.y;
    }
    // A new Init with a short vector clears an earlier tangent.
    MbHermit h(Pts({{0, 0}, {1, 0}}), Vals({0, 1}), false, MbVector(0, 1), MbVector(0, 1));
    // Makes sure there is a tangent to clear; otherwise the checks after Init would hold without
    // Init doing anything.
    ASSERT_TRUE(h.HasStartTangent());
    h.Init(Pts({{0, 0}, {1, 0}}), Vals({0, 1}), false, kNone, kNone);
    EXPECT_FALSE(h.HasStartTangent());
    EXPECT_FALSE(h.HasEndTangent());
    EXPECT_POINT_NEAR(FirstDerAt(h, 0.0), 1.0, 0.0, 1e-15);
    // Closed curves take no end tangents.
    const MbHermit ring(Pts({{0, 0}, {1, 0}, {0, 1}}), true, MbVector(1, 1), MbVector(1, 1));
    EXPECT_FALSE(ring.HasStartTangent());
}

TEST(Hermit, InterpolatesWithNaturalEnds) {
    const MbHermit h = Uniform({{0, 0}, {1, 2}, {3, 1}, {4, 3}}, false);
    // Compared exactly, not within a tolerance: at a node the curve has to return the stored point
    // itself.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(PointAt(h, k), h.GetPoints()[uint32_t(k)]);
    // C1 at the inner nodes; no curvature at the natural ends.
    for (double k : {1.0, 2.0}) {
        // The derivative is taken just before and just after the node, so each value comes from a
        // different span.
        const MbVector a = FirstDerAt(h, k - 1e-9), b = FirstDerAt(h, k + 1e-9);
        EXPECT_NEAR(a.x, b.x, 1e-6);
        EXPECT_NEAR(a.y, b.y, 1e-6);
    }
    MbVector d2;
    double t = 0.0;
    h.SecondDer(t, d2);
    EXPECT_POINT_NEAR(d2, 0.0, 0.0, 1e-12);
    t = 3.0;
    h.SecondDer(t, d2);
    EXPECT_POINT_NEAR(d2, 0.0, 0.0, 1e-12);
    // Derivatives agree with differences.
    for (double u : {0.3, 1.6, 2.9}) {
        // The three parameters lie in three different spans, and 1e-6 to either side stays inside
        // the span. A difference taken across a node would mix two cubics, whose higher
        // derivatives need not agree there.
        const MbCartPoint a = PointAt(h, u - 1e-6), b = PointAt(h, u + 1e-6);
        const MbVector d = FirstDerAt(h, u);
        EXPECT_NEAR(d.x, (b.x - a.x) / 2e-6, 1e-5);
        EXPECT_NEAR(d.y, (b.y - a.y) / 2e-6, 1e-5);
        MbVector s2, s3;
        double v = u;
        h.SecondDer(v, s2);
        // Set again before the next call, since evaluation takes the parameter by reference and
        // may move it, as PointOn does in the test below.
        v = u;
        h.ThirdDer(v, s3);
        const MbVector da = FirstDerAt(h, u - 1e-6), db = FirstDerAt(h, u + 1e-6);
        EXPECT_NEAR(s2.x, (db.x - da.x) / 2e-6, 1e-4);
        MbVector sa, sb;
        v = u - 1e-6;
        h.SecondDer(v, sa);
        v = u + 1e-6;
        h.SecondDer(v, sb);
        // Each further derivative is checked against differences of the one before it, and the
        // tolerance grows from 1e-5 to 1e-3 as rounding is magnified by the division by 2e-6.
        EXPECT_NEAR(s3.y, (sb.y - sa.y) / 2e-6, 1e-3);
    }
}

TEST(Hermit, ParametersAndDegenerateCurves) {
    const MbHermit open = Uniform({{0, 0}, {1, 2}, {3, 1}}, false);
    double t = -2.0;
    MbCartPoint p;
    open.PointOn(t, p);
    // On an open curve the parameter is clamped, and the caller's variable receives the clamped
    // value: -2 becomes 0.
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(p, MbCartPoint(0, 0));
    const MbHermit closed = Uniform({{0, 0}, {1, 2}, {3, 1}}, true);
    t = -1.0;
    closed.PointOn(t, p);
    // On a closed curve it is wrapped by the period instead: -1 + 3 = 2, the node of the third
    // point.
    EXPECT_DOUBLE_EQ(t, 2.0);
    EXPECT_EQ(p, MbCartPoint(3, 1));
    // Without spans: the first point, standing still.
    const MbHermit lone(Pts({{4, 4}}), false, kNone, kNone);
    EXPECT_EQ(PointAt(lone, 0.5), MbCartPoint(4, 4));
    EXPECT_POINT_NEAR(FirstDerAt(lone, 0.5), 0.0, 0.0, 0.0);
    EXPECT_EQ(PointAt(MbHermit(), 1.0), MbCartPoint(0, 0));
    // The copy computes its span afresh.
    const MbHermit copy(open);
    // The source has been evaluated above, yet the copy must still hold the initial value here.
    // This check has to precede the first evaluation of the copy.
    EXPECT_EQ(copy.GetEvalParam(), -100.0);
    EXPECT_EQ(PointAt(copy, 1.5), PointAt(open, 1.5));
}

TEST(Hermit, StepsStopAtNodes) {
    SArray<MbCartPoint> pts(0, 10);
    // The zigzag makes all nine chords equally long, so the chord nodes fall on 0, 1, ..., 9 and
    // the range ends at 9.
    for (int i = 0; i < 10; ++i) pts.Add(MbCartPoint(i, (i % 2) * 0.1));
    const MbHermit h(pts, false, kNone, kNone);
    ASSERT_NEAR(h.GetTMax(), 9.0, 1e-12);
    for (double t = 0.0; t < 9.0; t += 0.17) {
        const double d = h.DeviationStep(t, 1.0);
        EXPECT_LE(d, 0.45 + 1e-12) << t;
        // The lower bound keeps a walk along the curve moving even when t stands just before a
        // node.
        EXPECT_GE(d, Math::paramDeltaMin);
        const double s = h.Step(t, 10.0);
        EXPECT_GE(s, Math::paramDeltaMin);
        // GetIndex gives the span holding t, so k is the node at its end. At t = 0.85 that is node
        // 1, and the step may be about 0.15; the slack of paramDeltaMin is there because a step is
        // never shorter than that.
        const int k = h.GetIndex(t) + 1;
        EXPECT_LE(t + s, h.GetNodes()[uint32_t(k)] + Math::paramDeltaMin + 1e-12);
    }
}

TEST(Hermit, SetClosedAddsAndDropsTheClosingNode) {
    MbHermit h = Uniform({{0, 0}, {2, 0}, {2, 2}}, false);
    h.SetClosed(true);
    ASSERT_TRUE(h.IsClosed());
    ASSERT_EQ(h.GetNSplines(), 3);
    // The closing span from (2, 2) back to (0, 0) gets a node of its own beyond the old end at 2.
    // Opening the curve again removes it and leaves the first three nodes untouched.
    EXPECT_GT(h.GetTMax(), 2.0);
    EXPECT_POINT_NEAR(PointAt(h, h.GetTMax()), 0.0, 0.0, 1e-15);
    h.SetClosed(false);
    ExpectNodes(h, {0, 1, 2});
}

TEST(Hermit, BreakInfoListsTheNodes) {
    const MbHermit h(Pts({{0, 0}, {1, 0}, {3, 0}}), false, kNone, kNone);
    MbBreakInfo info;
    ASSERT_TRUE(h.GetBreakInfo(info));
    ASSERT_EQ(info.Count(), 3u);
    EXPECT_NEAR(info.params[1], 2.0 / 3, 1e-12);
    // The end nodes are listed along with the inner one, which makes three entries.
    EXPECT_EQ(info.kinds[1], br_Second);
}

// --- editing -------------------------------------------------------------------------------------

TEST(HermitEdit, AddAndInsertDeriveNodesFromChords) {
    MbHermit h = Uniform({{0, 0}, {1, 0}}, false);
    h.AddPoint(MbCartPoint(3, 0));
    // The first chord of length 1 took a span of 1, so the new chord of length 2 puts the next
    // node at 1 + 2 = 3.
    ExpectNodes(h, {0, 1, 3});

    MbHermit ins = Uniform({{0, 0}, {1, 0}}, false);
    // An integer first argument selects insertion by index; a floating one selects insertion by
    // parameter, as in the next test. The new point is equally far from both neighbours, so its
    // node halves the span.
    ins.InsertPoint(1, MbCartPoint(0.5, 1));
    ExpectNodes(ins, {0, 0.5, 1});
    EXPECT_EQ(PointAt(ins, 0.5), MbCartPoint(0.5, 1));
    ins.InsertPoint(0, MbCartPoint(-2, 0));
    // Before the first point there is no span to divide, so the range grows downwards, by no less
    // than paramRegion.
    EXPECT_LE(ins.GetNodes()[0], -Math::paramRegion);
    ins.InsertPoint(-5, MbCartPoint(-3, 0));
    // A negative index is taken as the front.
    EXPECT_EQ(ins.GetPoints()[0], MbCartPoint(-3, 0));

    MbHermit ring = Uniform({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true);
    // On a closed curve the added point goes between the last point and the first. Its node
    // divides the closing span from 3 to 4, and the period stays 4.
    ring.AddPoint(MbCartPoint(-1, 1));
    ASSERT_EQ(ring.GetNSplines(), 5);
    EXPECT_GT(ring.GetNodes()[4], 3.0);
    EXPECT_LT(ring.GetNodes()[4], 4.0);
    EXPECT_EQ(ring.GetTMax(), 4.0);

    // Grown from nothing: increasing nodes from the start.
    MbHermit grown;
    for (int i = 0; i < 4; ++i) grown.AddPoint(MbCartPoint(i, i * i));
    ASSERT_EQ(grown.GetNSplines(), 3);
    for (uint32_t i = 1; i < grown.GetNodes().Count(); ++i)
        EXPECT_GT(grown.GetNodes()[i], grown.GetNodes()[i - 1]);
}

TEST(HermitEdit, InsertByParameter) {
    MbHermit h = Uniform({{0, 0}, {1, 1}, {2, 0}}, false);
    h.InsertPoint(1.0 + 0.5 * Math::paramRegion, MbCartPoint(1, 2)); // on a node: replaced
    // Half of paramRegion away still counts as the node itself: the point changes while the nodes
    // stay. A new node there would leave a span too short to use.
    ExpectNodes(h, {0, 1, 2});
    EXPECT_EQ(PointAt(h, 1.0), MbCartPoint(1, 2));
    h.InsertPoint(1.5, MbCartPoint(1.5, 1));
    ExpectNodes(h, {0, 1, 1.5, 2});
    h.InsertPoint(3.0, MbCartPoint(3, 0));
    // A parameter outside an open range is kept as the new end node, with no scaling of the
    // others.
    EXPECT_EQ(h.GetTMax(), 3.0);
    h.InsertPoint(-1.0, MbCartPoint(-1, 0));
    EXPECT_EQ(h.GetTMin(), -1.0);

    // A closed curve wraps the parameter into its range.
    MbHermit ring = Uniform({{0, 0}, {2, 0}, {2, 2}}, true);
    ring.InsertPoint(2.5 + 3.0, MbCartPoint(1, 2));
    // The period is 3, so 5.5 becomes 2.5, which lies in the closing span and goes in before the
    // closing node.
    ExpectNodes(ring, {0, 1, 2, 2.5, 3});
    EXPECT_EQ(PointAt(ring, 2.5), MbCartPoint(1, 2));
}

TEST(HermitEdit, RemoveChangeAndQueries) {
    MbHermit h = Uniform({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    h.RemovePoint(0);
    // Removing the first point leaves the other nodes as they are, so the range now starts at 1.
    // Indices shift, though: index 1 below is the point at node 2.
    EXPECT_EQ(h.GetTMin(), 1.0);
    h.RemovePoint(17);
    h.ChangePoint(-1, MbCartPoint(9, 9));
    // Both calls with an index out of range did nothing; the three points are those left by the
    // first removal.
    EXPECT_EQ(h.GetPoints().Count(), 3u);
    h.ChangePoint(1, MbCartPoint(2, 5));
    EXPECT_EQ(PointAt(h, 2.0), MbCartPoint(2, 5));

    EXPECT_EQ(MbHermit().GetNearPointIndex(MbCartPoint(0, 0)), -1);
    const MbHermit two = Uniform({{0, 0}, {2, 0}}, false);
    // The point is equally far from both ends, and the lower index wins a tie.
    EXPECT_EQ(two.GetNearPointIndex(MbCartPoint(1, 5)), 0);
    double t1 = 0, t2 = 0;
    const MbHermit four = Uniform({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    // The interval runs from the node before the given one to the node after it. At an open end it
    // stops at the node itself; on the ring the node before 0 is 3 less the period 4, hence -1.
    four.GetRuleInterval(2, t1, t2);
    EXPECT_EQ(t1, 1.0);
    EXPECT_EQ(t2, 3.0);
    four.GetRuleInterval(0, t1, t2);
    EXPECT_EQ(t1, 0.0);
    EXPECT_EQ(t2, 1.0);
    const MbHermit ring = Uniform({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, true);
    ring.GetRuleInterval(0, t1, t2);
    EXPECT_EQ(t1, -1.0);
    EXPECT_EQ(t2, 1.0);
}

TEST(HermitPieces, BreakKeepsTheNodes) {
    const MbHermit open = Uniform({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    MbHermit piece;
    ASSERT_TRUE(open.Break(piece, 0.5, 2.5));
    // The cut points become end nodes with the curve's own parameters, and the inner nodes stay.
    // The end tangents checked below hold the direction at the cuts, where natural ends would
    // change the shape.
    ExpectNodes(piece, {0.5, 1, 2, 2.5});
    EXPECT_EQ(piece.GetPoints()[1], MbCartPoint(1, 1));
    EXPECT_EQ(piece.GetPoints()[2], MbCartPoint(2, 0));
    EXPECT_TRUE(piece.HasStartTangent());
    EXPECT_TRUE(piece.HasEndTangent());
    // A cut on a node takes the node once.
    ASSERT_TRUE(open.Break(piece, 1.0, 2.0 + 1e-12));
    // The number of nodes decides here: keeping node 2 beside the cut at 2 + 1e-12 would give
    // three nodes and an almost empty last span.
    ExpectNodes(piece, {1, 2.0 + 1e-12});
    ASSERT_TRUE(open.Break(piece, 1.0 - 1e-12, 3.0));
    ExpectNodes(piece, {1.0 - 1e-12, 2, 3});
    EXPECT_FALSE(open.Break(piece, 1.0, 1.0));

    const MbHermit ring = Uniform({{0, 0}, {1, 1}, {2, 0}}, true);
    ASSERT_TRUE(ring.Break(piece, 2.5, 0.5));
    // The piece runs through the seam, so its parameters go on past the period 3: node 3 is the
    // first point and the end 0.5 becomes 3.5.
    ExpectNodes(piece, {2.5, 3, 3.5});
    EXPECT_POINT_NEAR(piece.GetPoints()[1], 0.0, 0.0, 1e-15);
    EXPECT_POINT_NEAR(piece.GetPoints()[2], PointAt(ring, 0.5).x, PointAt(ring, 0.5).y, 1e-15);
}

TEST(HermitPieces, TrimmedDeleteAndTrimPart) {
    const MbHermit h = Uniform({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    // With sense -1 the piece starts at 2.5 and ends at 0.5. The caller owns the returned curve;
    // an empty range returns null.
    std::unique_ptr<MbCurve2D> back(h.Trimmed(2.5, 0.5, -1));
    ASSERT_TRUE(back);
    EXPECT_POINT_NEAR(PointAt(*back, back->GetTMin()), PointAt(h, 2.5).x, PointAt(h, 2.5).y, 1e-12);
    EXPECT_POINT_NEAR(PointAt(*back, back->GetTMax()), PointAt(h, 0.5).x, PointAt(h, 0.5).y, 1e-12);
    EXPECT_FALSE(h.Trimmed(1.0, 1.0, 1));

    MbHermit cut = Uniform({{0, 0}, {1, 1}, {2, 0}, {3, 1}}, false);
    MbCurve2D* part2 = nullptr;
    // The result 1 means the curve was changed. Removing the middle of an open curve leaves two
    // pieces: the curve keeps the first, and part2 receives the second, which the caller must
    // delete.
    ASSERT_EQ(cut.DeletePart(1.5, 2.5, part2), 1);
    std::unique_ptr<MbCurve2D> rest(part2);
    ASSERT_TRUE(rest);
    EXPECT_EQ(cut.GetTMax(), 1.5);
    EXPECT_EQ(rest->GetTMin(), 2.5);
    EXPECT_EQ(rest->GetTMax(), 3.0);
    EXPECT_EQ(PointAt(*rest, 3.0), MbCartPoint(3, 1));

    MbHermit same = Uniform({{0, 0}, {1, 1}, {2, 0}}, false);
    // DeletePart returns 2 if nothing would remain and 0 if nothing is to be removed. TrimmPart
    // keeps the range instead, so the same two ranges give the opposite results.
    EXPECT_EQ(same.DeletePart(0.0, 2.0, part2), 2);
    EXPECT_EQ(same.DeletePart(1.0, 1.0, part2), 0);
    EXPECT_EQ(same.TrimmPart(0.0, 2.0, part2), 0);
    EXPECT_EQ(same.TrimmPart(1.0, 1.0, part2), 2);
    ASSERT_EQ(same.TrimmPart(0.5, 1.5, part2), 1);
    ExpectNodes(same, {0.5, 1, 1.5});

    MbHermit ring = Uniform({{0, 0}, {1, 1}, {2, 0}}, true);
    ASSERT_EQ(ring.DeletePart(0.5, 1.5, part2), 1);
    EXPECT_FALSE(ring.IsClosed());
    // A ring with a gap is still one piece: it starts after the gap at 1.5, passes the seam at 3
    // and ends at 0.5 + 3.
    ExpectNodes(ring, {1.5, 2, 3, 3.5});
}

TEST(HermitEdit, InverseAndTransformations) {
    MbHermit h(Pts({{0, 0}, {1, 2}, {3, 1}, {5, 1}}), false, MbVector(0, 1), kNone);
    const MbHermit before(h);
    h.Inverse();
    EXPECT_FALSE(h.HasStartTangent());
    EXPECT_TRUE(h.HasEndTangent());
    // Reversal keeps the range and mirrors the parameter, so the old u is found at tMin + tMax -
    // u. The tangent flags change ends with it.
    const double b = h.GetTMin() + h.GetTMax();
    for (double u : {0.0, 0.7, 1.5, 2.9})
        EXPECT_POINT_NEAR(PointAt(h, b - u), PointAt(before, u).x, PointAt(before, u).y, 1e-12) << u;
    h.Inverse();
    EXPECT_TRUE(h.IsSame(before));
    EXPECT_TRUE(h.HasStartTangent());

    MbMatrix rotation;
    rotation.Init(MbCartPoint(0, 0), std::atan(1.0));
    MbHermit turned(before);
    turned.Transform(rotation);
    MbHermit spun(before);
    spun.Rotate(MbCartPoint(0, 0), MbDirection(std::atan(1.0)));
    for (double u : {0.2, 1.4, 2.8}) {
        MbCartPoint p = PointAt(before, u);
        p.Transform(rotation);
        EXPECT_POINT_NEAR(PointAt(turned, u), p.x, p.y, 1e-12);
        EXPECT_POINT_NEAR(PointAt(spun, u), p.x, p.y, 1e-12);
    }
    MbHermit scaled(before);
    double factor = 1.0;
    EXPECT_FALSE(scaled.Scale(2.0, 2.0, factor));
    // Tangents are directions and stay of unit length, while the points double. The nodes do not
    // change, so 1.3 names the same place on both curves.
    EXPECT_NEAR(scaled.GetStartTangent().Length(), 1.0, 1e-15);
    EXPECT_POINT_NEAR(PointAt(scaled, 1.3), 2.0 * PointAt(before, 1.3).x, 2.0 * PointAt(before, 1.3).y,
                      1e-12);
}

// --- stream -------------------------------------------------------------------------------------

TEST(HermitStream, NodesAndTangentsRoundTrip) {
    const MbHermit h(Pts({{0, 0}, {1, 2}, {3, 1}}), false, MbVector(0, 1), MbVector(1, 0));
    const Bytes bytes = Written([&](writer& out) { MbHermit::Write(out, &h); });
    // After the body come a 4-byte count, three nodes of 8 bytes, and 32 bytes for two tangents of
    // two coordinates each.
    ASSERT_EQ(bytes.size(), BodySize(3) + 4 + 3 * 8 + 32);
    Cursor c(bytes, BodySize(3));
    // The stored count is the number of spans, one less than the number of points.
    EXPECT_EQ(c.I32(), 2);
    EXPECT_EQ(c.F64(), 0.0);
    EXPECT_EQ(c.F64(), h.GetNodes()[1]);
    EXPECT_EQ(c.F64(), 2.0);
    EXPECT_EQ(c.F64(), 0.0);
    EXPECT_EQ(c.F64(), 1.0);
    MbHermit back{TapeInit{}};
    ASSERT_TRUE(ReadBack(bytes, [&](reader& in) { MbHermit::Read(in, &back); }));
    EXPECT_TRUE(back.IsSame(h));
    EXPECT_TRUE(back.HasStartTangent());
    EXPECT_TRUE(back.HasEndTangent());
    EXPECT_POINT_NEAR(PointAt(back, 0.4), PointAt(h, 0.4).x, PointAt(h, 0.4).y, 0.0);

    // A closed curve reads back without tangent flags.
    const MbHermit ring(Pts({{0, 0}, {1, 2}, {3, 1}}), true, kNone, kNone);
    // Written through a pointer, the object is created by the reader, which is why the result is
    // cast back to its type.
    const Bytes rb = Written([&](writer& out) { out.writeObjectPointer(&ring); });
    std::unique_ptr<TapeBase> obj;
    ASSERT_TRUE(ReadBack(rb, [&](reader& in) { obj.reset(in.readObjectPointer()); }));
    auto* r = dynamic_cast<MbHermit*>(obj.get());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->IsSame(ring));
    EXPECT_FALSE(r->HasStartTangent());
}

TEST(HermitStream, OlderRecordsAreThinned) {
    const MbHermit h(Pts({{0, 0}, {1, 2}, {3, 1}}), Vals({0, 1, 2}), false, MbVector(0, 1), kNone);
    for (uint32_t version : {0x05900053u, 0x05000000u}) {
        const Bytes bytes = Written([&](writer& out) { MbHermit::Write(out, &h); }, version);
        const size_t intSize = version > 0x050FFFFF ? 4 : 2;
        // The older record carries six points for this curve, and its size leaves no room for
        // nodes or tangents. The integer after them takes 2 bytes up to version 0x050FFFFF and 4
        // above.
        ASSERT_EQ(bytes.size(), BodySize(6) + intSize) << std::hex << version;
        MbHermit back{TapeInit{}};
        ASSERT_TRUE(ReadBack(
            bytes, [&](reader& in) { MbHermit::Read(in, &back); }, version));
        EXPECT_EQ(back.GetUppersIndex(), 2);
        // Both chords have length sqrt(5), so the evenly spaced nodes 0, 1, 2 are also the chord
        // nodes.
        ExpectNodes(back, {0, 1, 2});
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(back.GetPoints()[i], h.GetPoints()[i]);
        EXPECT_FALSE(back.HasStartTangent());
    }
}

TEST(HermitStream, DamagedRecords) {
    const MbHermit h(Pts({{0, 0}, {1, 2}, {3, 1}}), false, kNone, kNone);
    const Bytes good = Written([&](writer& out) { MbHermit::Write(out, &h); });
    const size_t at = BodySize(3);
    auto withCount = [&](int32_t n) {
        Bytes b = good;
        // Overwrites the span count that follows the body, leaving the points intact.
        std::memcpy(&b[at], &n, 4);
        return b;
    };
    Bytes falling = good;
    const double big = 9.0;
    // Skips the count and the first node, so the second node becomes 9 while the third stays 2.
    std::memcpy(&falling[at + 4 + 8], &big, 8);
    struct Case {
        const char* name;
        Bytes bytes;
        // Tells whether the read itself must report success: a record can be readable and still
        // hold nodes that do not fit the points.
        bool sound;
    };
    // The right count is 2. A count of 1 << 29 nodes of 8 bytes comes to 2^32 bytes, which wraps
    // to 0 in 32 bits.
    const Case cases[] = {
        {"truncated", Bytes(good.begin(), good.end() - 5), false},
        {"huge count", withCount(1 << 29), false},
        {"negative count", withCount(-4), false},
        {"count at odds with the points", withCount(1), true},
        {"falling nodes", falling, true},
    };
    for (const Case& c : cases) {
        MbHermit r{TapeInit{}};
        const bool sound = ReadBack(c.bytes, [&](reader& in) { MbHermit::Read(in, &r); });
        // Whatever the damage, no half-read curve may remain: no points, no spans, and evaluation
        // gives the origin.
        EXPECT_EQ(r.GetPoints().Count(), 0u) << c.name;
        EXPECT_EQ(r.GetNSplines(), 0) << c.name;
        if (c.sound) { EXPECT_TRUE(sound) << c.name; }
        EXPECT_EQ(PointAt(r, 0.5), MbCartPoint(0, 0)) << c.name;
    }
}

}  // namespace hermite_test
