// The first piece of an envelope contour and its cross-point helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/contours/envelope_contour.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/polyline.h"

namespace envelope_contour_test {

namespace {

// Builds a cross point of which only the parameter on the first curve is set. That is enough for
// the sorting and piece-building tests below, which read back nothing but t1.
MbCrossPoint AtParam(double t1) {
    MbCrossPoint cp;
    cp.t1 = t1;
    return cp;
}

} // namespace

TEST(EnvelopeContour, FindNearestCurve) {
    // The list is filled with addresses of local objects, so it must not delete them.
    List<MbCurve2D> curves(false);
    MbCartPoint p(0, 0);
    EXPECT_EQ(FindNearestCurve(curves, p), nullptr);
    // The distances from the origin are 2, 1 and 1, so the first curve inserted is not the answer.
    MbLineSeg a(MbCartPoint(0, 2), MbCartPoint(1, 2)), b(MbCartPoint(0, 1), MbCartPoint(1, 1)),
        c(MbCartPoint(0, -1), MbCartPoint(1, -1));
    curves.Insert(&a);
    curves.Insert(&b);
    curves.Insert(&c);
    EXPECT_EQ(FindNearestCurve(curves, p), &b); // b and c tie: the first wins
}

TEST(EnvelopeContour, IntersectWithAll) {
    List<MbCurve2D> curves(false);
    MbLineSeg a(MbCartPoint(0, 0), MbCartPoint(4, 0)), b(MbCartPoint(1, -1), MbCartPoint(1, 1)),
        c(MbCartPoint(3, -1), MbCartPoint(3, 1));
    curves.Insert(&a);
    curves.Insert(&b);
    curves.Insert(&c);
    LIterator<MbCurve2D> it(curves);
    SArray<MbCrossPoint> r(0, 4);
    // The curve a is itself in the list, yet with false as the last argument it adds nothing of
    // its own. The two results are the crossings with b at x = 1 and c at x = 3, and t1 is the
    // parameter on a.
    IntersectWithAll(&a, it, r, false);
    ASSERT_EQ(r.Count(), 2u);
    EXPECT_NEAR(r[0].t1, 1.0, 1e-9);
    EXPECT_NEAR(r[1].t1, 3.0, 1e-9);
    EXPECT_EQ(it.Current(), &a); // the caller's iterator stays

    // A figure-eight crossing is listed with each of its parameters as t1.
    SArray<MbCartPoint> pts(0, 4);
    // The first segment, (0, 0) to (2, 2), and the third, (2, 0) to (0, 2), cross at (1, 1). Each
    // is cut at its middle, which gives the parameters 0.5 and 2.5.
    for (MbCartPoint q : {MbCartPoint(0, 0), MbCartPoint(2, 2), MbCartPoint(2, 0), MbCartPoint(0, 2)})
        pts.Add(q);
    MbPolyline eight(pts, false);
    List<MbCurve2D> alone(false);
    alone.Insert(&eight);
    LIterator<MbCurve2D> it2(alone);
    SArray<MbCrossPoint> self(0, 4);
    // With true the curve's own crossings are included. The second entry has the parameters
    // swapped, so code that walks along t1 finds the crossing from either branch.
    IntersectWithAll(&eight, it2, self, true);
    ASSERT_EQ(self.Count(), 2u);
    EXPECT_NEAR(self[0].t1, 0.5, 1e-9);
    EXPECT_NEAR(self[1].t1, 2.5, 1e-9);
    EXPECT_NEAR(self[1].t2, 0.5, 1e-9);
}

TEST(EnvelopeContour, SortCrossPoints) {
    MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    SArray<MbCrossPoint> pts(0, 4), before(0, 4), after(0, 4);
    // The input is out of order on purpose. From 5.0 the nearest lower value is 3.0, present
    // twice, and the nearest higher one is 7.0. The values 1.0 and 8.0 are farther off, and 5.0
    // itself belongs to neither side.
    for (double t : {1.0, 3.0, 3.0, 7.0, 8.0, 5.0}) pts.Add(AtParam(t));
    SortCrossPoints(5.0, &seg, pts, before, after);
    ASSERT_EQ(before.Count(), 2u); // tied points both
    EXPECT_EQ(before[0].t1, 3.0);
    ASSERT_EQ(after.Count(), 1u);
    EXPECT_EQ(after[0].t1, 7.0);

    // A closed curve with one cross point: it lies on both sides.
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    SArray<MbCrossPoint> one(0, 4);
    one.Add(AtParam(1.0));
    // The result arrays still hold 3.0, 3.0 and 7.0 from the case above; counts of 1 show that the
    // call empties them first.
    SortCrossPoints(2.0, &circle, one, before, after);
    ASSERT_EQ(before.Count(), 1u);
    ASSERT_EQ(after.Count(), 1u);
    EXPECT_NEAR(before[0].t1, 1.0, 1e-12);
    // Going up from 2.0 the circle reaches the point again only after passing the seam, at 1 + 2
    // pi, but the entry carries the parameter 1.0.
    EXPECT_NEAR(after[0].t1, 1.0, 1e-12);
    EXPECT_EQ(one.Count(), 2u); // the copy at the end stays in the array
}

TEST(EnvelopeContour, RemoveEquPoints) {
    SArray<MbCrossPoint> pts(0, 4);
    pts.Add(AtParam(2.0));
    pts.Add(AtParam(2.0));
    // Every point equals the given parameter, so removal would leave nothing, and the array is
    // kept as it is. Once 4.0 is added there is a point to keep, and both entries at 2.0 go.
    RemoveEquPoints(2.0, pts);
    EXPECT_EQ(pts.Count(), 2u);
    pts.Add(AtParam(4.0));
    RemoveEquPoints(2.0, pts);
    ASSERT_EQ(pts.Count(), 1u);
    EXPECT_EQ(pts[0].t1, 4.0);
}

TEST(EnvelopeContour, CircleAlone) {
    MbCircle circle(MbCartPoint(0, 0), 2.0);
    // Away from the centre, so that the nearest point of the circle is unique: (2, 0).
    MbCartPoint inside(0.5, 0.0);
    SArray<MbCrossPoint> cross(0, 4), next(0, 4);
    MbContour contour;
    ASSERT_TRUE(BeginEnvelopeContour(inside, &circle, cross, contour, next));
    // Without cross points the piece is the whole circle, built from two segments, and there is no
    // point to continue from, so next stays empty.
    EXPECT_EQ(contour.GetSegmentsCount(), 2u);
    EXPECT_TRUE(next.IsEmpty());
    // Clockwise round the point: the point is on the right.
    EXPECT_LT(contour.Area(), 0.0);
    EXPECT_EQ(contour.PointRelative(inside), -1);
}

TEST(EnvelopeContour, OpenSegmentCrossedOnce) {
    MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    SArray<MbCrossPoint> cross(0, 4), next(0, 4);
    cross.Add(AtParam(4.0));
    MbContour contour;
    // The foot of the point is at parameter 7. Below it the piece is bounded by the cross point at
    // 4; above it there is none, so the end of the segment at 10 serves as the bound.
    MbCartPoint below(7.0, -1.0); // right of the segment
    ASSERT_TRUE(BeginEnvelopeContour(below, &seg, cross, contour, next));
    ASSERT_EQ(contour.GetSegmentsCount(), 1u);
    EXPECT_NEAR(PointAt(contour, contour.GetTMin()).x, 4.0, 1e-9);
    EXPECT_NEAR(PointAt(contour, contour.GetTMax()).x, 10.0, 1e-9);
    ASSERT_EQ(next.Count(), 1u);
    // The piece ends where the next one has to start, so next holds that end, although 10 is an
    // end of the curve and not one of the given cross points.
    EXPECT_NEAR(next[0].t1, 10.0, 1e-9);

    SArray<MbCrossPoint> c2(0, 4), n2(0, 4);
    c2.Add(AtParam(4.0));
    MbContour back;
    MbCartPoint above(7.0, 1.0); // left: the piece runs backwards
    ASSERT_TRUE(BeginEnvelopeContour(above, &seg, c2, back, n2));
    EXPECT_NEAR(PointAt(back, back.GetTMin()).x, 10.0, 1e-9);
    EXPECT_NEAR(PointAt(back, back.GetTMax()).x, 4.0, 1e-9);
    ASSERT_EQ(n2.Count(), 1u);
    // Running backwards the piece ends at the cross point, so this time next holds 4.
    EXPECT_NEAR(n2[0].t1, 4.0, 1e-9);
}

TEST(EnvelopeContour, FootOnCrossPointRefused) {
    MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    SArray<MbCrossPoint> cross(0, 4), next(0, 4);
    cross.Add(AtParam(7.0));
    MbContour contour;
    MbCartPoint p(7.0, -1.0);
    // The foot of p is at parameter 7, exactly on the cross point, so it cannot be told which of
    // the two adjoining pieces is meant. The call fails and leaves the contour without segments,
    // as a null curve also makes it fail.
    EXPECT_FALSE(BeginEnvelopeContour(p, &seg, cross, contour, next));
    EXPECT_EQ(contour.GetSegmentsCount(), 0u);
    EXPECT_FALSE(BeginEnvelopeContour(p, nullptr, cross, contour, next));
}

}  // namespace envelope_contour_test
