#pragma once
// A curve's nearest point to p and its distance checked against the
// reference: within 1e-9 of the curve's size, the distance by the parameter
// agreeing with the distance asked for. A failure ends the checks of this
// point only.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/geometry/support/geometry_reference.h"

namespace geotest {

// worst: the largest excess over the reference met so far, relative to the
// curve's size.
inline void CheckNearestPoint(int i, const TestCurve& c, const MbCartPoint& p, double& worst) {
    const NearestRef ref = ReferenceNearest(*c.curve, p, c.splits);
    const double t = c.curve->PointProjection(p);
    ASSERT_TRUE(t >= c.curve->GetTMin() && t <= c.curve->GetTMax()) << i << " " << c.what;
    const double byT = PointAt(*c.curve, t).DistanceToPoint(p);
    const double d = c.curve->DistanceToPoint(p);
    worst = std::max(worst, (byT - ref.distance) / c.size);
    ASSERT_LE(byT, ref.distance + 1e-9 * c.size)
        << i << " " << c.what << " p " << p.x << " " << p.y << " ref t " << ref.t << " got t " << t;
    ASSERT_LE(d, ref.distance + 1e-9 * c.size) << i << " " << c.what;
    ASSERT_NEAR(d, byT, 1e-9 * c.size) << i << " " << c.what;
}

// The nearest points of count points drawn at random about the curve's box,
// widened by margin times the curve's size, checked as above.
inline void CheckNearestPointsAbout(int i, const TestCurve& c, CurveGenerator& gen, int count, double margin,
                                    double& worst) {
    MbRect box;
    c.curve->AddYourGabaritTo(box);
    const double w = margin * c.size;
    for (int j = 0; j < count; ++j)
        CheckNearestPoint(i, c, gen.PointIn(box.xmin - w, box.xmax + w, box.ymin - w, box.ymax + w), worst);
}

} // namespace geotest
