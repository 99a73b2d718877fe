// The merge rule of cross points.
#include <gtest/gtest.h>

#include <string>

#include "geometry/contours/cross_point_merge.h"
#include "geometry/contours/curve_intersect.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace cross_point_test {

using namespace geotest;

TEST(CrossPoint, DefaultRecordIsAllZero) {
    const MbCrossPoint r;
    EXPECT_EQ(r.p, MbCartPoint(0, 0));
    EXPECT_EQ(r.t1, 0.0);
    EXPECT_EQ(r.t2, 0.0);
    EXPECT_EQ(r.curve1, nullptr);
    EXPECT_EQ(r.curve2, nullptr);
    EXPECT_EQ(r.state, 0);
}

TEST(MergeCrossPoint, AppendsAfterWhatTheArrayHeld) {
    SArray<MbCrossPoint> a;
    a.Add(Cross(5, 5));
    AddOrMergeCrossPoint(a, Cross(1, 1), 1e-3);
    AddOrMergeCrossPoint(a, Cross(2, 1), 1e-3);
    ASSERT_EQ(a.Count(), 3u);
    EXPECT_EQ(a[0].t1, 5.0);
    EXPECT_EQ(a[1].t1, 1.0);
    EXPECT_EQ(a[2].t1, 2.0);
}

TEST(MergeCrossPoint, NearPointsBecomeTheirMidpointWithStateFromTangents) {
    // Two lines crossing at right angles: a merged record that came in as a
    // touch is a crossing once its state is recomputed.
    const MbLine h(MbCartPoint(0, 0), MbDirection(1, 0));
    const MbLine v(MbCartPoint(0, 0), MbDirection(0, 1));
    SArray<MbCrossPoint> a;
    a.Add(Cross(1.0, 2.0, &h, &v, 1, MbCartPoint(0, 0)));
    AddOrMergeCrossPoint(a, Cross(1.0 + 4e-4, 2.0 - 4e-4, &h, &v, 1, MbCartPoint(2, 4)), 1e-3);
    ASSERT_EQ(a.Count(), 1u);
    EXPECT_DOUBLE_EQ(a[0].t1, 1.0002);
    EXPECT_DOUBLE_EQ(a[0].t2, 1.9998);
    EXPECT_EQ(a[0].p, MbCartPoint(1, 2));
    EXPECT_EQ(a[0].state, 0);

    // Without curves the state is left as it was; both parameters must be
    // strictly closer than eps.
    SArray<MbCrossPoint> b;
    b.Add(Cross(0, 0, nullptr, nullptr, 1));
    AddOrMergeCrossPoint(b, Cross(0.5e-3, 0), 1e-3);
    AddOrMergeCrossPoint(b, Cross(0, 1e-3), 1e-3);
    ASSERT_EQ(b.Count(), 2u);
    EXPECT_EQ(b[0].state, 1);
}

TEST(MergeCrossPoint, RecordsOfOtherCurvePairsAreNeverMergedInto) {
    const MbLine l1(MbCartPoint(0, 0), MbDirection(1, 0));
    const MbLine l2(MbCartPoint(0, 0), MbDirection(0, 1));
    const MbLine l3(MbCartPoint(5, 5), MbDirection(0, 1));
    SArray<MbCrossPoint> a;
    a.Add(Cross(0, 0, &l1, &l2, 0, MbCartPoint(0, 0)));
    AddOrMergeCrossPoint(a, Cross(0, 0, &l3, &l2, 0, MbCartPoint(5, 5)), Math::paramEpsilon);
    ASSERT_EQ(a.Count(), 2u);
    EXPECT_EQ(a[0].p, MbCartPoint(0, 0));
}

TEST(MergeCrossPoint, TouchInsideACommonStretchIsDropped) {
    // Two overlapping collinear segments: a touch in the middle of the shared
    // stretch is no point of its own.
    const MbLineSegment s1(MbCartPoint(0, 0), MbCartPoint(10, 0));
    const MbLineSegment s2(MbCartPoint(2, 0), MbCartPoint(8, 0));
    SArray<MbCrossPoint> a;
    AddOrMergeCrossPoint(a, Cross(0.5, 0.5, &s1, &s2, 1, MbCartPoint(5, 0)), Math::paramEpsilon);
    EXPECT_EQ(a.Count(), 0u);
    // Running the other way changes nothing.
    const MbLineSegment back(MbCartPoint(8, 0), MbCartPoint(2, 0));
    AddOrMergeCrossPoint(a, Cross(0.5, 0.5, &s1, &back, 1, MbCartPoint(5, 0)), Math::paramEpsilon);
    EXPECT_EQ(a.Count(), 0u);
    // At a curve end it is kept.
    AddOrMergeCrossPoint(a, Cross(0.2, 0.0, &s1, &s2, 1, MbCartPoint(2, 0)), Math::paramEpsilon);
    EXPECT_EQ(a.Count(), 1u);
}

// A cubic along a segment of the x axis, 100 long, with a bump over
// parameter spans of 0.001 about x = 50: a parameter step (0.005) from its
// top, on either curve, reaches the stretch the curves share on both sides.
// A touch at the top is kept out as inside that stretch only where the
// curves lie within the pair's tolerance there too; one where they part
// beyond it (by 1.5 tolerances) is no place of the stretch and is added,
// whichever curve the record names first.
TEST(MergeCrossPoint, TouchOnABumpBetweenStretchesIsKeptOutOnlyWithinTheTolerance) {
    const MbLineSegment line(MbCartPoint(0, 0), MbCartPoint(100, 0));
    const double tol = 1e-7; // ContactTolerance of the pair's diagonal
    struct Case {
        const char* what;
        double top; // the bump's height, in tolerances
        double t2;  // the touch's parameter on the cubic
        bool keptOut;
    };
    const Case cases[] = {
        {"top of a bump beyond the tolerance", 1.5, 1.002, false},
        {"top of a bump within the tolerance", 0.5, 1.002, true},
        {"along the stretch beside a bump beyond it", 1.5, 0.5, true},
    };
    for (const Case& c : cases) {
        // The bump's pole weighs 2/3 at the top.
        const MbNurbs bump =
            Make(4, false,
                 Pts({{0, 0},
                      {20, 0},
                      {40, 0},
                      {49.9, 0},
                      {50, 1.5 * c.top * tol},
                      {50.1, 0},
                      {60, 0},
                      {80, 0},
                      {100, 0}}),
                 Vals({1, 1, 1, 1, 1, 1, 1, 1, 1}),
                 Vals({0, 0, 0, 0, 1, 1.001, 1.002, 1.003, 1.004, 2.004, 2.004, 2.004, 2.004}));
        ASSERT_NEAR(ContactTolerance(PairExtent(line, bump)), tol, 1e-12);
        const MbCartPoint q = PointAt(bump, c.t2);
        const MbCartPoint foot(q.x, 0.0);
        ASSERT_NEAR(q.DistanceToPoint(foot), c.t2 == 1.002 ? c.top * tol : 0.0, 1e-3 * tol) << c.what;
        for (const bool swapped : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (swapped ? ", cubic first" : ", segment first"));
            MbCrossPoint touch = Cross(q.x / 100.0, c.t2, &line, &bump, 1, Midway(q, foot));
            if (swapped) ExchangeCurves(touch);
            const KeptOutTouches keptOut;
            SArray<MbCrossPoint> a;
            AddOrMergeCrossPoint(a, touch, Math::paramEpsilon);
            EXPECT_EQ(a.Count(), c.keptOut ? 0u : 1u);
            EXPECT_EQ(keptOut.Touches().size(), c.keptOut ? 1u : 0u);
        }
    }
}

TEST(MergeCrossPoint, RealTouchIsKept) {
    const MbLine tangent(MbCartPoint(-5, 1), MbDirection(1, 0));
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    SArray<MbCrossPoint> a;
    AddOrMergeCrossPoint(a, Cross(5.0, Math::PI2 / 4, &tangent, &circle, 1, MbCartPoint(0, 1)),
                         Math::paramEpsilon);
    EXPECT_EQ(a.Count(), 1u);
}

// The index's lookups against a scan of the array: the records held (from
// first on, and those of its pair before it), asked from `from` on, whose
// key lies in the window. A few records are looked through in the order of
// the array, many by the maps of their keys; EarliestNear gives the least
// record either way, and the predicate is asked of no record before `from`
// nor of any after the first that holds for Any.
TEST(CrossPointIndex, LookupsAgreeWithAScanOfTheArray) {
    const MbLine a(MbCartPoint(0, 0), MbDirection(1, 0)), b(MbCartPoint(0, 0), MbDirection(0, 1));
    const MbLine other(MbCartPoint(5, 5), MbDirection(0, 1));
    using Key = CrossPointIndex::Key;
    for (const uint32_t count : {12u, 90u}) {
        SCOPED_TRACE(count);
        constexpr uint32_t first = 6;
        SArray<MbCrossPoint> points;
        for (uint32_t i = 0; i < count; ++i) {
            // Before first, every other record is another pair's. The keys
            // lie on a coarse grid, many of them equal.
            const MbCurve2D* c1 = i < first && i % 2 == 1 ? &other : &a;
            points.Add(Cross(0.1 * (i * 7 % 11), 0.1 * (i * 3 % 11), c1, &b, i % 3 == 0 ? 1 : 0,
                             MbCartPoint(0.1 * (i * 5 % 11), 0)));
        }
        const CrossPointIndex index(points, first, &a, &b);
        auto keyOf = [&](Key key, uint32_t k) {
            const MbCrossPoint& r = points[k];
            return key == CrossPointIndex::kT1 ? r.t1 : key == CrossPointIndex::kT2 ? r.t2 : r.p.x;
        };
        auto touch = [&](uint32_t k) { return points[k].state == 1; };
        for (const Key key : {CrossPointIndex::kT1, CrossPointIndex::kT2, CrossPointIndex::kX}) {
            for (const double x : {0.0, 0.3, 0.55, 1.0}) {
                for (const uint32_t from : {0u, first, first + 4}) {
                    const double lo = x - 0.15, hi = x + 0.15, w = ParamWindow(x, 0.1);
                    bool any = false;
                    uint32_t earliest = CrossPointIndex::kNone;
                    for (uint32_t k = from; k < count; ++k) {
                        if (!(k >= first || points[k].curve1 == &a) || !touch(k)) continue;
                        const double v = keyOf(key, k);
                        any = any || (v >= lo && v <= hi);
                        if (earliest == CrossPointIndex::kNone && v >= x - w && v <= x + w) earliest = k;
                    }
                    EXPECT_EQ(index.Any(key, lo, hi, from, touch), any) << key << " " << x << " " << from;
                    EXPECT_EQ(index.EarliestNear(key, x, 0.1, from, touch), earliest)
                        << key << " " << x << " " << from;
                    EXPECT_EQ(index.AnyNear(key, x, 0.1, from, touch), earliest != CrossPointIndex::kNone);
                    int asked = 0;
                    index.Any(key, lo, hi, from, [&](uint32_t k) {
                        EXPECT_GE(k, from);
                        return ++asked > 0;
                    });
                    EXPECT_LE(asked, 1);
                }
            }
        }
    }
}

}  // namespace cross_point_test
