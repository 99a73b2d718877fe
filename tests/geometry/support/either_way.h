#pragma once

// Intersections of a pair checked against the other argument order.

#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/contours/curve_curve_intersect.h"
#include "geometry/curves/cross_point.h"
#include "geometry/curves/curve_2d.h"
#include "storage/containers/sarray.h"

namespace geotest {

// Appends the points of a and b (a first) to got, and checks them against
// those of b and a: the same points in the same states at the same
// parameters of each curve, bit for bit, curve1 and t1 on the first
// argument in both. Returns whether they agree.
inline bool IntersectEitherWay(const MbCurve2D* a, const MbCurve2D* b, SArray<MbCrossPoint>& got) {
    const uint32_t before = got.Count();
    IntersectTwoCurves(a, b, got);
    SArray<MbCrossPoint> other;
    IntersectTwoCurves(b, a, other);
    bool same = other.Count() == got.Count() - before;
    std::vector<char> used(other.Count(), 0);
    for (uint32_t k = before; same && k < got.Count(); ++k) {
        const MbCrossPoint& r = got[k];
        bool found = false;
        for (uint32_t j = 0; j < other.Count() && !found; ++j) {
            const MbCrossPoint& o = other[j];
            found = !used[j] && o.curve1 == b && o.curve2 == a && o.t1 == r.t2 && o.t2 == r.t1 && o.p.x == r.p.x &&
                    o.p.y == r.p.y && o.state == r.state;
            if (found) used[j] = 1;
        }
        same = found && r.curve1 == a && r.curve2 == b;
    }
    EXPECT_TRUE(same) << "the argument orders give " << got.Count() - before << " and " << other.Count()
                      << " points";
    return same;
}

} // namespace geotest
