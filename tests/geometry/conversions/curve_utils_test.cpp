// Sample counts, sampled splines, axis points and carrier comparison; the
// offset curves' Break through them.
#include <cmath>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/conic.h"
#include "geometry/curves/ellipse.h"
#include "geometry/curves/ellipse_arc.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/offset_extended_curve.h"
#include "geometry/curves/reparam_curve.h"
#include "geometry/contours/sample_count.h"
#include "geometry/splines/curve_utils.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace curve_utils_test {

using namespace geotest;
using std::numbers::pi;

namespace {

TEST(GetCount, ByClass) {
    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(1, 0));
    MbCircle circle(MbCartPoint(0, 0), 1.0);
    MbArc quarter(MbCartPoint(0, 0), 1.0, 0.0, pi / 2, 1);
    MbPolyline poly(Pts({{0, 0}, {1, 0}, {1, 1}}), false);
    SArray<MbCartPoint> ten(10, 4);
    for (int i = 0; i < 10; ++i) ten.Add(MbCartPoint(i, i % 2));
    MbNurbs nurbs(4, ten, false);
    MbContour contour;
    ASSERT_TRUE(contour.AddSegment(new MbCircle(MbCartPoint(0, 0), 1.0)));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(1, 0), MbCartPoint(2, 0))));
    ASSERT_TRUE(contour.AddSegment(new MbLineSegment(MbCartPoint(2, 0), MbCartPoint(2, 1))));
    MbOffsetExtendedCurve extended(circle, 0.5, false);
    MbReparamCurve reparam(*new MbCircle(MbCartPoint(0, 0), 1.0), 0.0, 1.0);
    // The counts scale with the range and add up over segments: the quarter arc gets 12 of the
    // circle's 48, and the contour 48 + 4 + 4 = 56. The reparametrised circle keeps the count of
    // its base curve.
    const struct {
        const char* name;
        const MbCurve2D* curve;
        int count;
    } cases[] = {{"segment", &seg, 4},        {"circle", &circle, 48},  {"quarter arc", &quarter, 12},
                 {"polyline", &poly, 4},      {"nurbs", &nurbs, 20},    {"contour", &contour, 56},
                 {"extended", &extended, 50}, {"reparam", &reparam, 48}};
    for (const auto& c : cases) EXPECT_EQ(GetCount(*c.curve), c.count) << c.name;
}

TEST(Spline, ClosedCurveWalksForwardThroughTheSeam) {
    MbCircle circle(MbCartPoint(0, 0), 2.0);
    MbNurbs n;
    // The end 1.0 lies below the start 3.0 while the sense is forward, so the walk crosses the
    // seam at 2 pi and ends at 1 + 2 pi. The spline covers a length of 2 pi - 2 and is open
    // although the circle is closed.
    ASSERT_TRUE(Spline(circle, n, 3, 3.0, 1.0, 1));
    EXPECT_FALSE(n.IsClosed());
    EXPECT_NEAR(n.GetTMin(), 3.0, 1e-12);
    EXPECT_NEAR(n.GetTMax(), 1.0 + 2 * pi, 1e-12);
    EXPECT_LT(PointAt(n, n.GetTMin()).DistanceToPoint(PointAt(circle, 3.0)), 1e-6);
    EXPECT_LT(PointAt(n, n.GetTMax()).DistanceToPoint(PointAt(circle, 1.0)), 1e-6);
    // Between samples the spline only approximates the circle, so the radius is held to 1e-2 while
    // the ends above are held to 1e-6.
    for (int i = 0; i <= 50; ++i)
        EXPECT_NEAR(PointAt(n, 3.0 + (2 * pi - 2.0) * i / 50).DistanceToPoint(MbCartPoint()), 2.0, 1e-2);
}

TEST(Spline, OpenCurveWalkingDownKeepsTheInitRange) {
    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    MbNurbs n;
    // With sense -1 the walk goes from 0.8 down to 0.2, which on this segment of length 10 is from
    // x = 8 to x = 2. The order 1 is raised to 2. Falling parameters cannot serve as knots, so the
    // result starts at 0 and not at 0.8.
    ASSERT_TRUE(Spline(seg, n, 1, 0.2, 0.8, -1));
    EXPECT_EQ(n.GetDegree(), 2);
    EXPECT_PT(PointAt(n, n.GetTMin()), 8.0, 0.0, 1e-9);
    EXPECT_PT(PointAt(n, n.GetTMax()), 2.0, 0.0, 1e-9);
    EXPECT_EQ(n.GetTMin(), 0.0);
}

TEST(Spline, TooFewSamplesOrNoRangeRefused) {
    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    // The curve starts with content of its own, so that a write made before a refusal would show
    // in the final comparison.
    MbNurbs n(2, Pts({{5, 5}, {6, 6}}), false);
    const MbNurbs before(n);
    EXPECT_FALSE(Spline(seg, n, 4, 0.5, 0.5, 1));
    // A walk of paramDeltaMin-short range gives 2 samples, below order 4.
    EXPECT_FALSE(Spline(seg, n, 4, 0.5, 0.5 + Math::paramDeltaMin * 0.5, 1));
    EXPECT_TRUE(n.IsSame(before));
}

// A curve whose deviation step does not advance.
class StuckSegment : public MbLineSegment {
public:
    using MbLineSegment::MbLineSegment;
    // Zero for any arguments: a walk that added this step as it is would not reach its end.
    double DeviationStep(double, double) const override { return 0.0; }
};

TEST(Spline, NonPositiveStepStillEnds) {
    StuckSegment seg(MbCartPoint(0, 0), MbCartPoint(1, 0));
    MbNurbs n;
    // Success at order 4 also shows that the walk took at least four samples, so the step used in
    // place of zero is well below the whole range.
    ASSERT_TRUE(Spline(seg, n, 4, 0.0, 1.0, 1));
    EXPECT_PT(PointAt(n, n.GetTMax()), 1.0, 0.0, 1e-9);
}

TEST(GetAxisPoint, CircularCurvesOnly) {
    MbCartPoint p(7, 7);
    EXPECT_TRUE(GetAxisPoint(MbArc(MbCartPoint(1, 2), 3.0, 0.0, 1.0, 1), p));
    EXPECT_PT(p, 1.0, 2.0, 0.0);
    // Reset to a value that is no centre here, so that the two refusals can be seen to leave the
    // point alone.
    p = MbCartPoint(7, 7);
    EXPECT_FALSE(GetAxisPoint(MbEllipse(2.0, 1.0, MbCartPoint(0, 0), 0.0), p));
    EXPECT_FALSE(GetAxisPoint(MbPolyline(Pts({{0, 0}, {1, 1}}), false), p));
    EXPECT_PT(p, 7.0, 7.0, 0.0);
    // Equal semi-axes make the ellipse a circle, so it has an axis point, unlike the 2 by 1
    // ellipse above.
    EXPECT_TRUE(GetAxisPoint(MbEllipse(2.0, 2.0, MbCartPoint(3, 4), 0.0), p));
    EXPECT_PT(p, 3.0, 4.0, 0.0);
}

TEST(IsSimilar, SameCarrierWhateverTheRange) {
    MbArc a1(MbCartPoint(1, 1), 2.0, 0.0, 1.0, 1), a2(MbCartPoint(1, 1), 2.0, 3.0, 4.0, 1);
    MbCircle circle(MbCartPoint(1, 1), 2.0);
    MbEllipse round(2.0, 2.0, MbCartPoint(1, 1), 0.3);
    MbEllipse e1(3.0, 1.0, MbCartPoint(0, 0), 0.0), e2(1.0, 3.0, MbCartPoint(0, 0), 0.0);
    MbLineSegment s1(MbCartPoint(0, 0), MbCartPoint(1, 1)), s2(MbCartPoint(2, 2), MbCartPoint(3, 3));
    MbLineSegment s3(MbCartPoint(0, 1), MbCartPoint(1, 2));
    MbReparamCurve r2(*new MbArc(MbCartPoint(1, 1), 2.0, 3.0, 4.0, 1), 0.0, 1.0);
    // Ranges do not count between arcs: 0 to 1 and 3 to 4 on the same circle are similar. A full
    // circle and an arc of it are not, in spite of equal centre and radius. Both s1 and s2 lie on
    // y = x, while s3 lies on y = x + 1. The reparametrised arc appears on either side, since each
    // argument must be reduced to its base curve.
    const struct {
        const char* name;
        const MbCurve2D& c1;
        const MbCurve2D& c2;
        bool similar;
    } cases[] = {{"arc/arc", a1, a2, true},
                 {"circle/its arc", circle, a1, false},
                 {"arc/round ellipse", a1, round, true},
                 {"ellipses (3,1),(1,3)", e1, e2, true},
                 {"collinear segments", s1, s2, true},
                 {"parallel segments", s1, s3, false},
                 {"arc/reparametrised arc", a1, r2, true},
                 {"reparametrised arc/arc", r2, a1, true}};
    for (const auto& c : cases) EXPECT_EQ(IsSimilar(c.c1, c.c2), c.similar) << c.name;
}

TEST(OffsetBreak, ApproximatedWithinTheSagTolerance) {
    MbCircle circle(MbCartPoint(0, 0), 3.0);
    MbOffsetCurve offset(circle, 1.0);
    MbNurbs n;
    ASSERT_TRUE(offset.Break(n, 0.5, 2.0, 4));
    EXPECT_EQ(n.GetDegree(), 4);
    // Measures the distance from spline points to the offset curve, so the shape is tested and not
    // the parametrisation.
    for (int i = 0; i <= 50; ++i) {
        const MbCartPoint p = PointAt(n, n.GetTMin() + (n.GetTMax() - n.GetTMin()) * i / 50);
        EXPECT_LT(offset.DistanceToPoint(p), Math::SAG * 0.1);
    }
    // An empty range is refused.
    EXPECT_FALSE(offset.Break(n, 1.0, 1.0, 4));

    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    MbOffsetExtendedCurve extended(seg, 1.0, -0.5, 1.5, false);
    // The piece keeps the parameters of its source. The base point at t is (10t, 0) and the offset
    // adds 1 in y, so 0.1 gives (1, 1) and 0.9 gives (9, 1).
    ASSERT_TRUE(extended.Break(n, 0.1, 0.9, 4));
    EXPECT_NEAR(n.GetTMin(), 0.1, 1e-12);
    EXPECT_NEAR(n.GetTMax(), 0.9, 1e-12);
    EXPECT_PT(PointAt(n, 0.1), 1.0, 1.0, 1e-6);
    EXPECT_PT(PointAt(n, 0.9), 9.0, 1.0, 1e-6);
}

} // namespace

}  // namespace curve_utils_test
