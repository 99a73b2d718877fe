// MbOffsetExtendedCurve: range and extensions, plain pieces, cutting over a
// basis whose range changes, deformation and the arc-length walk.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/offset_extended_curve.h"
#include "tests/geometry/support/geometry_test_support.h"
#include "geometry/splines/nurbs.h"

namespace offset_extended_test {

namespace {

using geotest::Owned;
constexpr double kPi = std::numbers::pi;
constexpr double kEps = 1e-9;

// Each coordinate is checked within 1e-9. A mismatch is reported at the lines in here, not at the
// caller's.
void ExpectPoint(const MbCartPoint& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// The offset at 1 over the segment (0,0)-(10,0), range [-0.5, 1.5].
MbOffsetExtendedCurve Extended(double t1 = -0.5, double t2 = 1.5) {
    // The segment's own parameter runs from 0 to 1 over 10 units, so -0.5 lies 5 units before its
    // start. The segment is a temporary, so the curve must not share it: hence the false.
    return MbOffsetExtendedCurve(MbLineSegment(MbCartPoint(0, 0), MbCartPoint(10, 0)), 1, t1, t2, false);
}

// The same over a basis measured by length, (0,0)-(10,0) over [0, 10]: the
// shifts are millimetres, so cut pieces keep their extensions' lengths.
MbOffsetExtendedCurve ExtendedSeg(double t1 = -5, double t2 = 15) {
    return MbOffsetExtendedCurve(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)), 1, t1, t2, false);
}

} // namespace

TEST(OffsetExtended, RangeAndLimitPoints) {
    const MbOffsetExtendedCurve c = Extended();
    EXPECT_NEAR(c.GetTMin(), -0.5, kEps);
    EXPECT_NEAR(c.GetTMax(), 1.5, kEps);
    ExpectPoint(c.GetLimitPoint(1), -5, 1);
    ExpectPoint(c.GetLimitPoint(2), 15, 1);
    ExpectPoint(c.GetLimitPoint(0), -5, 1);

    struct Case {
        double t, corrected;
        int result;
    };
    // The result tells on which side of the segment's own range [0, 1] the parameter lies, not
    // whether it was corrected: 1.2 stays as it is, yet gives 1. Past the extensions the parameter
    // is clamped, 2 to 1.5 and -1 to -0.5.
    for (const Case& k : {Case{2, 1.5, 1}, Case{-1, -0.5, -1}, Case{0.5, 0.5, 0}, Case{1.2, 1.2, 1}}) {
        double t = k.t;
        EXPECT_EQ(c.ExtendedParam(t), k.result) << k.t;
        EXPECT_NEAR(t, k.corrected, kEps);
    }
}

TEST(OffsetExtended, UnwrapsOffsetCurves) {
    const MbOffsetCurve offset(MbCircle(MbCartPoint(), 5), 1);
    // The offset is replaced by its basis and the distances add up, 1 + 2 = 3; true shares that
    // basis, so the pointers are equal.
    const MbOffsetExtendedCurve c(offset, 2, true);
    EXPECT_EQ(c.GetDistance(), 3);
    EXPECT_EQ(c.GetBasis(), offset.GetBasis());
    const MbOffsetExtendedCurve again(c, 1, false);
    EXPECT_EQ(again.GetDistance(), 4);
    EXPECT_EQ(again.GetBasis()->IsA(), ct_Circle);
}

TEST(OffsetExtended, GetCurves) {
    PArray<MbCurve2D> curves;
    // The pieces come in the order of travel: start extension, offset of the segment itself, end
    // extension. Each begins where the one before ends, at x = 0 and x = 10.
    Extended().GetCurves(curves);
    ASSERT_EQ(curves.Count(), 3u);
    ASSERT_EQ(curves[0]->IsA(), ct_LineSegment);
    ExpectPoint(PointAt(*curves[0], 0), -5, 1);
    ExpectPoint(PointAt(*curves[0], 1), 0, 1);
    ExpectPoint(PointAt(*curves[1], 0), 0, 1);
    ExpectPoint(PointAt(*curves[1], curves[1]->GetTMax()), 10, 1);
    ExpectPoint(PointAt(*curves[2], 0), 10, 1);
    ExpectPoint(PointAt(*curves[2], 1), 15, 1);

    PArray<MbCurve2D> trimmed;
    // Both ends lie inside the segment's range, so there are no extensions and one piece comes
    // out.
    Extended(0.2, 0.8).GetCurves(trimmed);
    ASSERT_EQ(trimmed.Count(), 1u);
    ExpectPoint(PointAt(*trimmed[0], trimmed[0]->GetTMin()), 2, 1);
    ExpectPoint(PointAt(*trimmed[0], trimmed[0]->GetTMax()), 8, 1);
}

TEST(OffsetExtended, ClosedBasis) {
    const MbCircle circle(MbCartPoint(), 5);
    // The range is one full turn, so the curve is closed wherever on the circle it starts. A
    // parameter past the end goes round by 2 pi instead of being clamped.
    MbOffsetExtendedCurve equal(circle, 1, 1, 1 + 2 * kPi, false);
    EXPECT_TRUE(equal.IsClosed());
    double t = 1 + 2 * kPi + 0.5;
    equal.ExtendedParam(t);
    EXPECT_NEAR(t, 1.5, kEps);
    // 5 is short of a full turn, about 6.28. 6 falls into the gap and goes back to the end at 5,
    // though the start is nearer going round; the result is 0 because 6 is still in the circle's
    // own range.
    MbOffsetExtendedCurve shorter(circle, 1, 0, 5, false);
    EXPECT_FALSE(shorter.IsClosed());
    t = 6;
    EXPECT_EQ(shorter.ExtendedParam(t), 0);
    EXPECT_NEAR(t, 5, kEps);
}

TEST(OffsetExtended, InverseTwiceRestores) {
    // The extensions differ, 0.5 and 0.2, so a reversal that did not exchange them would put the
    // end in the wrong place.
    MbOffsetExtendedCurve c = Extended(-0.5, 1.2);
    const MbCartPoint start = PointAt(c, c.GetTMin());
    c.Inverse();
    // Turning the basis round swaps its left and right, so the distance changes sign to keep the
    // curve where it is.
    EXPECT_EQ(c.GetDistance(), -1);
    ExpectPoint(PointAt(c, c.GetTMax()), start.x, start.y);
    c.Inverse();
    EXPECT_NEAR(c.GetStartShift(), -0.5, kEps);
    EXPECT_NEAR(c.GetEndShift(), 0.2, kEps);
    EXPECT_EQ(c.GetDistance(), 1);
}

TEST(OffsetExtended, CutBasisEndIsFollowed) {
    // A length-parametrised basis: cutting its end changes its range, and the
    // curve must end where the basis now ends.
    MbOffsetExtendedCurve c(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)), 1, false);
    MbCurve2D* part2 = nullptr;
    EXPECT_EQ(c.DeletePart(8, 10, part2), 1);
    EXPECT_EQ(part2, nullptr);
    EXPECT_NEAR(c.GetTMax(), 8, kEps);
    ExpectPoint(c.GetLimitPoint(2), 8, 1);

    // Its start cut: the parameter runs from 0 again over the rest.
    MbOffsetExtendedCurve d(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)), 1, false);
    EXPECT_EQ(d.TrimmPart(3, 10, part2), 1);
    EXPECT_NEAR(d.GetTMax() - d.GetTMin(), 7, kEps);
    ExpectPoint(d.GetLimitPoint(1), 3, 1);
    ExpectPoint(d.GetLimitPoint(2), 10, 1);

    // A new basis of another length: the range follows it.
    Owned<MbLineSeg> longer(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(0, 20)));
    MbOffsetExtendedCurve f(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)), 1, false);
    // The new basis runs up the y axis, where left is towards negative x: the offset at 1 ends at
    // (-1, 20).
    f.SetBasisCurve(*longer);
    EXPECT_NEAR(f.GetTMax(), 20, kEps);
    ExpectPoint(f.GetLimitPoint(2), -1, 20);

    // Transforming a length-parametrised basis stretches its range.
    MbOffsetExtendedCurve e(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)), 1, false);
    MbMatrix m;
    m.Scale(2);
    // The distance is scaled along with the basis, so the end goes from (10, 1) to (20, 2).
    e.Transform(m);
    ExpectPoint(e.GetLimitPoint(2), 20, 2);
}

TEST(OffsetExtended, DeletePartInTheExtensions) {
    {
        MbOffsetExtendedCurve c = ExtendedSeg();
        MbCurve2D* part2 = nullptr;
        EXPECT_EQ(c.DeletePart(-6, 17, part2), 2); // everything
        EXPECT_EQ(part2, nullptr);
    }
    {
        // From inside the start extension into the basis: the rest of the
        // extension becomes a segment.
        MbOffsetExtendedCurve c = ExtendedSeg();
        MbCurve2D* part2 = nullptr;
        // The piece before the cut, x from -5 to -3, goes to part2, and the curve keeps what
        // follows the cut. Its basis now starts at the cut, so the start shift is 0.
        EXPECT_EQ(c.DeletePart(-3, 4, part2), 1);
        std::unique_ptr<MbCurve2D> rest(part2);
        ASSERT_NE(rest, nullptr);
        ASSERT_EQ(rest->IsA(), ct_LineSegment);
        ExpectPoint(PointAt(*rest, 0), -5, 1);
        ExpectPoint(PointAt(*rest, 1), -3, 1);
        EXPECT_NEAR(c.GetStartShift(), 0, kEps);
        ExpectPoint(c.GetLimitPoint(1), 4, 1);
        ExpectPoint(c.GetLimitPoint(2), 15, 1);
    }
    {
        // From the very start of the extension: no segment for an empty rest.
        MbOffsetExtendedCurve c = ExtendedSeg();
        MbCurve2D* part2 = nullptr;
        EXPECT_EQ(c.DeletePart(-5, 4, part2), 1);
        EXPECT_EQ(part2, nullptr);
    }
    {
        // Inside the basis: the end extension goes with the far piece.
        MbOffsetExtendedCurve c = ExtendedSeg();
        MbCurve2D* part2 = nullptr;
        // Here the curve keeps the near piece with the start extension, and part2 takes the far
        // one. The caller owns part2.
        EXPECT_EQ(c.DeletePart(2, 6, part2), 1);
        std::unique_ptr<MbCurve2D> rest(part2);
        ASSERT_NE(rest, nullptr);
        ASSERT_EQ(rest->IsA(), ct_OffsetExtendedCurve);
        ExpectPoint(PointAt(*rest, rest->GetTMin()), 6, 1);
        ExpectPoint(PointAt(*rest, rest->GetTMax()), 15, 1);
        ExpectPoint(c.GetLimitPoint(1), -5, 1);
        ExpectPoint(c.GetLimitPoint(2), 2, 1);
    }
}

TEST(OffsetExtended, TrimmPartKeepsExtensions) {
    MbOffsetExtendedCurve c = ExtendedSeg();
    MbCurve2D* part2 = nullptr;
    EXPECT_EQ(c.TrimmPart(-5, 15, part2), 0);
    // Both new ends lie in the extensions, so just the shifts have to change and parameters still
    // equal x for the next call.
    EXPECT_EQ(c.TrimmPart(-2, 13, part2), 1);
    ExpectPoint(c.GetLimitPoint(1), -2, 1);
    ExpectPoint(c.GetLimitPoint(2), 13, 1);
    EXPECT_EQ(c.TrimmPart(-1, 4, part2), 1); // the end now inside the basis
    ExpectPoint(c.GetLimitPoint(1), -1, 1);
    ExpectPoint(c.GetLimitPoint(2), 4, 1);
    // Keeping an empty range leaves nothing of the curve, which gives 2, as deleting all of it
    // does.
    EXPECT_EQ(c.TrimmPart(0.5, 0.5, part2), 2);
}

TEST(OffsetExtended, TrimmedCopies) {
    const MbOffsetExtendedCurve c = ExtendedSeg();
    std::unique_ptr<MbCurve2D> inner(c.Trimmed(2, 7, 1));
    ExpectPoint(PointAt(*inner, inner->GetTMin()), 2, 1);
    ExpectPoint(PointAt(*inner, inner->GetTMax()), 7, 1);
    std::unique_ptr<MbCurve2D> beyond(c.Trimmed(5, 13, 1));
    ExpectPoint(PointAt(*beyond, beyond->GetTMin()), 5, 1);
    ExpectPoint(PointAt(*beyond, beyond->GetTMax()), 13, 1);
    // With the sense -1 the copy runs from 13 down to -2 and still lies at y = 1, on the same side
    // of the line.
    std::unique_ptr<MbCurve2D> back(c.Trimmed(13, -2, -1));
    ExpectPoint(PointAt(*back, back->GetTMin()), 13, 1);
    ExpectPoint(PointAt(*back, back->GetTMax()), -2, 1);
}

TEST(OffsetExtended, Deformation) {
    MbOffsetExtendedCurve c = Extended(0, 1); // (0,1) to (10,1)
    MbMatrix move;
    move.Move(0, 5);
    // Neither end lies in this frame, so the matrix is not applied and the result is 0.
    EXPECT_EQ(c.Deformation(MbRect(100, 100, 110, 110), move), 0);
    ExpectPoint(c.GetLimitPoint(2), 10, 1);
    // Only the end lies in the frame: the curve turns and stretches about its
    // start so that the end lands where the matrix takes it.
    EXPECT_EQ(c.Deformation(MbRect(9, 0, 11, 2), move), 1);
    ExpectPoint(c.GetLimitPoint(1), 0, 1);
    ExpectPoint(c.GetLimitPoint(2), 10, 6);
}

TEST(OffsetExtended, DistanceAlong) {
    const MbOffsetExtendedCurve c = Extended();
    double t = 0.1;
    EXPECT_TRUE(c.DistanceAlong(t, 0, 1));
    EXPECT_EQ(t, 0.1);
    // The curve covers 10 units of length per unit of parameter: 5 forward is 0.1 + 0.5 = 0.6,
    // then 3 back is 0.3.
    EXPECT_TRUE(c.DistanceAlong(t, 5, 1));
    EXPECT_NEAR(t, 0.6, 1e-6);
    EXPECT_TRUE(c.DistanceAlong(t, 3, -1));
    EXPECT_NEAR(t, 0.3, 1e-6);
    t = 1.4;
    // From 1.4 to the end at 1.5 there is 1 unit of length left, far less than the 50 asked for.
    EXPECT_FALSE(c.DistanceAlong(t, 50, 1)); // beyond the end
}

TEST(OffsetExtended, BreakGoesThroughTheSpline) {
    const MbOffsetExtendedCurve c = Extended();
    MbNurbs nurbs;
    // The spline keeps the curve's own parameter, so its range is the one passed in and its ends
    // can be compared at 0.1 and 0.9.
    ASSERT_TRUE(c.Break(nurbs, 0.1, 0.9, 4));
    EXPECT_EQ(nurbs.GetDegree(), 4);
    EXPECT_NEAR(nurbs.GetTMin(), 0.1, kEps);
    EXPECT_NEAR(nurbs.GetTMax(), 0.9, kEps);
    MbCartPoint first, last;
    nurbs.GetStartPoint(first);
    nurbs.GetEndPoint(last);
    ExpectPoint(first, PointAt(c, 0.1).x, PointAt(c, 0.1).y);
    ExpectPoint(last, PointAt(c, 0.9).x, PointAt(c, 0.9).y);
}

}  // namespace offset_extended_test
