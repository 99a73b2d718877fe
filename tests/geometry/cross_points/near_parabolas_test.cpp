// A parabola against a copy of it a little steeper, y = x^2 against
// y = (1 + k) x^2 over x in [-1, 1], the copy of the same order or with its
// order raised. They touch at the origin, the gap k x^2 parting them as the
// square of the way: one touch there, however flat. Where that gap stays
// within the contact tolerance all along (k x^2 <= tol at both ends), the
// curves coincide from end to end: one common stretch, given by its two
// ends. Both argument orders give the same points.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/splines/nurbs.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace near_parabolas_test {

using namespace geotest;

namespace {

// y = a x^2 for x in [-1, 1] as a quadratic NURBS on [t0, 1] (x linear in
// the parameter), its order raised to 4 where cubic.
MbNurbs Parabola(double a, double t0, bool cubic) {
    MbNurbs c = Make(3, false, Pts({{-1, a}, {0, -a}, {1, a}}), Vals({1, 1, 1}), Vals({t0, t0, t0, 1, 1, 1}));
    if (cubic) {
        EXPECT_TRUE(c.RaiseDegree(4, 0.0));
    }
    return c;
}

} // namespace

// k from a tenth down to 1e-12, the copy quadratic or cubic, the parameter
// from -1 or 0 (a golden search beside the touch of the cubic pair, a
// hundredth steeper on [0, 1], never ended: its bracket was asked to
// shrink below the spacing of the doubles), both orders. Copies within
// LengthEps of each other's poles (k <= 1e-6) met nowhere: they were taken
// for one curve. The touch lies where the gap k x^2 is within a few
// roundings of the coordinates (no evaluation tells those places apart),
// the stretch's ends within the tolerance of (-1, 1) and (1, 1).
TEST(NearParabolas, TouchAtTheOriginOrOneCommonStretch) {
    for (const double k : {1e-1, 1e-2, 1e-3, 1e-6, 1e-9, 1e-12}) {
        for (const double t0 : {-1.0, 0.0}) {
            for (const bool cubic : {false, true}) {
                const MbNurbs a = Parabola(1.0, t0, false), b = Parabola(1.0 + k, t0, cubic);
                const double tol = ContactTolerance(PairExtent(a, b));
                const bool whole = k <= tol;
                for (const bool bFirst : {false, true}) {
                    SCOPED_TRACE(testing::Message() << "k " << k << " from " << t0 << (cubic ? " cubic" : "")
                                                    << (bFirst ? " second first" : ""));
                    SArray<MbCrossPoint> got;
                    IntersectTwoCurves(bFirst ? &b : &a, bFirst ? &a : &b, got);
                    ASSERT_EQ(got.Count(), whole ? 2u : 1u);
                    for (const MbCrossPoint& r : got) {
                        EXPECT_EQ(r.curve1, bFirst ? &b : &a);
                        EXPECT_EQ(r.state, 1);
                        EXPECT_LE(PointAt(*r.curve1, r.t1).DistanceToPoint(r.p), tol);
                        EXPECT_LE(PointAt(*r.curve2, r.t2).DistanceToPoint(r.p), tol);
                        const MbCartPoint end(r.p.x < 0.0 ? -1.0 : 1.0, 1.0);
                        if (whole) {
                            EXPECT_LE(r.p.DistanceToPoint(end), tol);
                        } else {
                            EXPECT_LE(k * r.p.x * r.p.x, 8.0 * DBL_EPSILON) << r.p.x << ", " << r.p.y;
                        }
                    }
                    if (whole) {
                        EXPECT_LT(got[0].p.x * got[1].p.x, 0.0);
                    }
                }
            }
        }
    }
}

} // namespace near_parabolas_test
