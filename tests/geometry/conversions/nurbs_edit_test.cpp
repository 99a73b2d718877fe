// Editing of NURBS curves.
#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace nurbs_edit_test {

using namespace geotest;
using std::numbers::pi;

namespace {

// Control points shared by the tests below, which pass them to new curves. With order 4 the open
// curve runs over [0, 2] and the closed one over [0, 5].
const SArray<MbCartPoint> kFive = Pts({{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 2}});

TEST(NurbsEdit, AddPointInsertsWithWeightAndRebuildsKnots) {
    MbNurbs n(4, kFive, false);
    // A negative index is clamped to the front. The sixth point adds a span, so the knots are
    // rebuilt to run from 0 to 3.
    n.AddPoint(-3, MbCartPoint(9, 9), 2.0);
    ASSERT_EQ(n.GetPointsCount(), 6);
    EXPECT_PT(n.GetPoints()[0], 9.0, 9.0, 0.0);
    EXPECT_EQ(n.GetWeights()[0], 2.0);
    EXPECT_EQ(n.GetForm(), ncf_Free);
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{0, 0, 0, 0, 1, 2, 3, 3, 3, 3}));
    n.AddPoint(MbCartPoint(5, 5));
    EXPECT_EQ(n.GetPointsCount(), 7);
    EXPECT_EQ(n.GetWeights()[6], 1.0);
    // With seven points the last index is 6. Unlike insertion, removal ignores an index out of
    // range instead of clamping it.
    n.RemovePoint(7);
    EXPECT_EQ(n.GetPointsCount(), 7);
    n.RemovePoint(0);
    EXPECT_EQ(n.GetPointsCount(), 6);
    EXPECT_EQ(n.GetWeights()[0], 1.0);
}

TEST(NurbsEdit, ChangePointKeepsFormAndSetClosedOnlyFreeForms) {
    MbNurbs arc(pi / 4, MbCartPoint(0, 0), MbCartPoint(2, 0));
    const int form = arc.GetForm();
    // The form stays even though the moved point no longer belongs to the original arc. Because it
    // is not the free form, the SetClosed call below has no effect.
    arc.ChangePoint(1, MbCartPoint(1, 5));
    EXPECT_EQ(arc.GetForm(), form);
    EXPECT_PT(arc.GetPoints()[1], 1.0, 5.0, 0.0);
    arc.SetClosed(true);
    EXPECT_FALSE(arc.IsClosed());

    MbNurbs free(4, kFive, false);
    free.SetClosed(true);
    EXPECT_TRUE(free.IsClosed());
    // Closing replaces the repeated end knots by evenly spaced ones: 5 + 2 * 4 - 1 = 12 values,
    // with the range from 0 to 5.
    EXPECT_EQ(ToVector(free.GetKnots()), (std::vector<double>{-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(NurbsEdit, MapsMoveControlPointsOnly) {
    MbNurbs n(4, kFive, false);
    const MbCartPoint mid = PointAt(n, 1.0);
    n.Move(MbVector(1, 2));
    EXPECT_PT(PointAt(n, 1.0), mid.x + 1, mid.y + 2, 1e-12);
    double f = 0.0;
    // The scaling is carried out although the result is false, as the next check shows. It acts on
    // the moved curve, hence (mid.x + 1) * 2.
    EXPECT_FALSE(n.Scale(2.0, 3.0, f));
    EXPECT_PT(PointAt(n, 1.0), (mid.x + 1) * 2, (mid.y + 2) * 3, 1e-12);
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{0, 0, 0, 0, 1, 2, 2, 2, 2}));
}

TEST(NurbsEdit, CyclicShiftRestartsAClosedCurveKeepingItsShape) {
    MbNurbs n(4, kFive, true);
    const MbNurbs before(n);
    // Control point 2, (3, 2), becomes the first and the range starts at 0 again, so the new t
    // matches the old t + 2. The later samples reach 7, past the old end 5, and rely on the closed
    // curve wrapping round.
    n.CyclicShift(2);
    EXPECT_PT(n.GetPoints()[0], 3.0, 2.0, 0.0);
    EXPECT_EQ(n.GetTMin(), 0.0);
    EXPECT_EQ(n.GetTMax(), 5.0);
    EXPECT_EQ(ToVector(n.GetKnots()), (std::vector<double>{-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    for (int i = 0; i <= 20; ++i)
        EXPECT_LT(PointAt(n, 0.25 * i).DistanceToPoint(PointAt(before, 2.0 + 0.25 * i)), 1e-12);

    // Starting at a parameter, anywhere in the range (also the last spans).
    for (double t : {0.7, 2.5, 4.2, 4.9}) {
        MbNurbs s(before);
        s.CyclicShift(t);
        ASSERT_TRUE(s.IsClosed()) << t;
        EXPECT_LT(PointAt(s, s.GetTMin()).DistanceToPoint(PointAt(before, t)), 1e-9) << t;
        // Sampling is relative to the shifted curve's own start, because the check does not assume
        // that its range begins at 0.
        const double period = s.GetTMax() - s.GetTMin();
        EXPECT_NEAR(period, 5.0, 1e-9);
        for (int i = 0; i <= 40; ++i) {
            const double u = period * i / 40;
            EXPECT_LT(PointAt(s, s.GetTMin() + u).DistanceToPoint(PointAt(before, t + u)), 1e-13)
                << t << " " << u;
        }
    }
}

TEST(NurbsEdit, DeleteAndTrimmPartResultCodes) {
    MbNurbs n(4, kFive, false);
    MbCurve2D* part2 = nullptr;
    // The codes: 2 when the range covers the whole curve, which is left as it was; 0 when the
    // range is too short to cut, as with 1e-9 below; 1 when the curve was changed.
    EXPECT_EQ(n.DeletePart(n.GetTMin(), n.GetTMax(), part2), 2);
    EXPECT_EQ(n.GetPointsCount(), 5);
    EXPECT_EQ(n.DeletePart(1.0, 1.0 + 1e-9, part2), 0);

    MbNurbs hole(n);
    // Cutting the middle out of [0, 2] leaves two parts: the curve itself keeps [0, 0.5], and
    // part2 receives [1.5, 2] as a new object that the caller must delete.
    ASSERT_EQ(hole.DeletePart(0.5, 1.5, part2), 1);
    std::unique_ptr<MbCurve2D> rest(part2);
    ASSERT_TRUE(rest);
    EXPECT_NEAR(hole.GetTMax(), 0.5, 1e-12);
    EXPECT_LT(PointAt(hole, 0.5).DistanceToPoint(PointAt(n, 0.5)), 1e-9);
    EXPECT_LT(PointAt(*rest, rest->GetTMin()).DistanceToPoint(PointAt(n, 1.5)), 1e-9);

    MbNurbs trim(n);
    // Bounds in falling order still keep 0.5 to 1.5. part2 holds the pointer from the cut above,
    // so the null check shows that the call resets it.
    ASSERT_EQ(trim.TrimmPart(1.5, 0.5, part2), 1);
    EXPECT_EQ(part2, nullptr);
    EXPECT_NEAR(trim.GetTMin(), 0.5, 1e-12);
    EXPECT_NEAR(trim.GetTMax(), 1.5, 1e-12);

    // Returns a new curve and leaves n alone. With sense -1 the piece starts at 1.5 and runs
    // backwards.
    std::unique_ptr<MbCurve2D> piece(n.Trimmed(1.5, 0.5, -1));
    ASSERT_TRUE(piece);
    EXPECT_LT(PointAt(*piece, piece->GetTMin()).DistanceToPoint(PointAt(n, 1.5)), 1e-9);
}

TEST(NurbsEdit, BezierFormRaisesInteriorKnots) {
    SArray<double> w = Vals({1, 1, 1, 1, 1, 1});
    MbNurbs n;
    n.Init(4, false, Pts({{0, 0}, {1, 2}, {2, 2}, {3, 0}, {4, 1}, {5, 0}}), w,
           Vals({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}), ncf_Free);
    MbNurbs b;
    n.Bezier(b);
    // The interior knots 1 and 2 go from multiplicity 1 to 3. Those four insertions turn 6 control
    // points into 10 without changing the curve.
    EXPECT_EQ(ToVector(b.GetKnots()), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3}));
    EXPECT_EQ(b.GetPointsCount(), 10);
    EXPECT_LT(Gap(b, n), 1e-12);

    // A closed curve is unwrapped into spans of Bezier form over its period.
    MbNurbs loop(4, kFive, true);
    MbNurbs lb;
    loop.Bezier(lb);
    EXPECT_EQ(lb.GetTMin(), loop.GetTMin());
    EXPECT_EQ(lb.GetTMax(), loop.GetTMax());
    for (int i = 0; i <= 50; ++i) {
        const double t = loop.GetTMin() + (loop.GetTMax() - loop.GetTMin()) * i / 50;
        EXPECT_LT(PointAt(lb, t).DistanceToPoint(PointAt(loop, t)), 1e-9) << t;
    }
}

TEST(NurbsEdit, ConcatenateNeedsTouchingOpenCurves) {
    MbNurbs a(2, Pts({{0, 0}, {1, 0}}), false);
    // Starts 2 * LengthEps away from the end of a, just too far to count as touching.
    MbNurbs far(2, Pts({{1 + 2 * Math::LengthEps, 0}, {2, 1}}), false);
    EXPECT_FALSE(a.Concatenate(far));
    MbNurbs near(2, Pts({{1, 0}, {2, 1}}), false);
    ASSERT_TRUE(a.Concatenate(near));
    EXPECT_PT(PointAt(a, a.GetTMax()), 2.0, 1.0, 1e-12);
}

TEST(NurbsEdit, CreateContourSplitsAtCorners) {
    MbNurbs smooth(4, kFive, false);
    std::unique_ptr<MbContour> one(smooth.CreateContour());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetSegmentsCount(), 1u);

    MbNurbs poly(2, Pts({{0, 0}, {1, 0}, {1, 1}, {2, 1}}), false);
    std::unique_ptr<MbContour> three(poly.CreateContour());
    ASSERT_TRUE(three);
    EXPECT_EQ(three->GetSegmentsCount(), 3u);
}

TEST(NurbsEdit, ThroughPointsMakesTheCurvePassThroughItsPoints) {
    SArray<MbCartPoint> arc(12, 4);
    for (int i = 0; i < 12; ++i) arc.Add(MbCartPoint(std::cos(1.5 * i / 11), std::sin(1.5 * i / 11)));
    MbNurbs n(4, arc, false);
    // Used as control points, the samples of the arc lie off the curve. This makes sure that
    // ThroughPoints has something to do.
    EXPECT_GT(n.DistanceToPoint(arc[5]), 1e-3);
    ASSERT_TRUE(n.ThroughPoints());
    for (uint32_t i = 0; i < arc.Count(); ++i) EXPECT_LT(n.DistanceToPoint(arc[i]), 1e-5) << i;
    MbNurbs shortOne(2, Pts({{0, 0}, {1, 0}}), false);
    EXPECT_FALSE(shortOne.ThroughPoints());
    EXPECT_FALSE(shortOne.PointsThrough());
    MbNurbs moved(4, arc, false);
    ASSERT_TRUE(moved.PointsThrough());
    // n already passes through the original points, so this bounds how far the control points of
    // moved end up from that curve.
    for (uint32_t i = 0; i < arc.Count(); ++i) EXPECT_LT(n.DistanceToPoint(moved.GetPoints()[i]), 1e-2) << i;
}

TEST(NurbsEdit, ConvertToConicOfACircularConic) {
    const double h = std::sqrt(0.5);
    // The fourth point lies on the conic itself: (h, h) is on the unit circle since 2 * h * h = 1,
    // and so the form is recognised as a circle.
    MbNurbs conic(Pts({{1, 0}, {1, 1}, {0, 1}, {h, h}}));
    ASSERT_EQ(conic.GetForm(), ncf_Circle);
    std::unique_ptr<MbArc> arc(conic.ConvertToConic());
    ASSERT_TRUE(arc);
    MbCartPoint c;
    arc->GetCentre(c);
    EXPECT_PT(c, 0.0, 0.0, 1e-9);
    EXPECT_NEAR(arc->GetRadius(), 1.0, 1e-9);

    // An arc with the same ends, built from an angle, gives no result: conversion depends on how
    // the curve was made and not just on its shape.
    MbNurbs byArc(pi / 4, MbCartPoint(1, 0), MbCartPoint(0, 1));
    EXPECT_FALSE(std::unique_ptr<MbArc>(byArc.ConvertToConic()));
}

TEST(NurbsEdit, DegeneracyAndSameness) {
    // Three points are too few for order 4. Either answer is accepted: a degenerate curve, or one
    // whose order was lowered.
    EXPECT_TRUE(MbNurbs(4, Pts({{0, 0}, {1, 0}, {2, 0}}), false).IsDegenerate() ||
                MbNurbs(4, Pts({{0, 0}, {1, 0}, {2, 0}}), false).GetDegree() < 4);
    EXPECT_TRUE(MbNurbs(4, Pts({{1, 1}, {1, 1}, {1, 1}, {1, 1}}), false).IsDegenerate());
    MbNurbs a(4, kFive, false), b(4, kFive, false);
    EXPECT_FALSE(a.IsDegenerate());
    EXPECT_TRUE(a.IsSame(b));
    // Moves one control point by twice the length tolerance in y, which is enough to make the
    // curves differ.
    b.ChangePoint(2, MbCartPoint(3, 2 + 2 * Math::LengthEps));
    EXPECT_FALSE(a.IsSame(b));
}

TEST(NurbsEdit, OffsetCuspPointKeepsParamsSorted) {
    MbNurbs n(4, kFive, false);
    SArray<double> params = Vals({1.7});
    // A zero offset adds no cusp, so the single parameter stays alone.
    n.OffsetCuspPoint(params, 0.0);
    EXPECT_EQ(params.Count(), 1u);
    n.OffsetCuspPoint(params, 3.0);
    // Neither the number of cusps nor strict order is required: equal neighbours pass, and so does
    // an array of one.
    for (uint32_t i = 1; i < params.Count(); ++i) EXPECT_LE(params[i - 1], params[i]);
}

} // namespace

}  // namespace nurbs_edit_test
