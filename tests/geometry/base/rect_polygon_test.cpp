/*
 * Covers the bounding rectangle MbRect and the point list MbPolygon. A default rectangle is empty,
 * and the tests follow that state through including, transforming, scaling and intersecting. A
 * polygon stores its points in single precision until a coordinate is too large, then converts
 * what it has to double, and the tests watch how adding, appending, assigning and flushing affect
 * that mode, the count and the capacity.
 */
#include <gtest/gtest.h>

#include "geometry/curves/mb_matrix.h"
#include "geometry/curves/mb_polygon.h"
#include "geometry/curves/mb_rect.h"

namespace rect_polygon_test {

namespace {

TEST(MbRect, Intersect) {
    struct Case {
        MbRect a, b;
        bool overlap;
        TaeTwoRectPos pos;
    };
    const MbRect big(0, 0, 10, 10);
    // Positions are stated from the view of the first rectangle, so swapping the operands turns
    // Overlap into Inside. A difference of 1e-7 still counts as equal, and a shared edge is enough
    // for an overlap.
    const Case cases[] = {
        {big, {2, 2, 5, 5}, true, trp_Overlap}, // the other lies inside this one
        {{2, 2, 5, 5}, big, true, trp_Inside},  // this one lies inside the other
        {big, big, true, trp_Equal},
        {big, {0, 0, 10, 10 + 1e-7}, true, trp_Equal},
        {big, {11, 0, 12, 10}, false, trp_Apart},
        {big, MbRect(), false, trp_Apart},
        {MbRect(), big, false, trp_Apart},
        {{0, 0, 1, 1}, {1, 0, 2, 1}, true, trp_Overlap}, // touching along an edge
        {{0, 0, 5, 5}, {3, 3, 8, 8}, true, trp_Overlap},
        {{1, 1, 1, 1}, big, true, trp_Inside}, // a single point is not empty
    };
    for (const Case& c : cases) {
        // Starting from Overlap means the Apart cases pass only if Intersect sets pos even when it
        // returns false.
        TaeTwoRectPos pos = trp_Overlap;
        EXPECT_EQ(c.a.Intersect(c.b, pos), c.overlap) << c.a.xmin << " " << c.b.xmin;
        EXPECT_EQ(pos, c.pos) << c.a.xmin << " " << c.b.xmin;
    }
}

TEST(MbRect, TransformBoundsTheMappedCorners) {
    MbRect r(0, 0, 2, 1);
    MbMatrix m;
    m.Rotate(M_PI / 2);
    // The corner (2, 1) goes to (-1, 2) and (0, 1) goes to (-1, 0), so the minimum and maximum
    // must be worked out anew from the mapped corners.
    r.Transform(m);
    EXPECT_NEAR(r.xmin, -1, 1e-12);
    EXPECT_NEAR(r.ymin, 0, 1e-12);
    EXPECT_NEAR(r.xmax, 0, 1e-12);
    EXPECT_NEAR(r.ymax, 2, 1e-12);

    MbRect empty;
    // There is nothing to bound here, so the result must still equal the default rectangle.
    empty.Transform(m);
    EXPECT_EQ(empty, MbRect());
}

TEST(MbRect, IncludeStartsFromEmpty) {
    MbRect r;
    EXPECT_TRUE(r.IsEmpty());
    r.Include(MbCartPoint(3, -1));
    // The first point becomes both corners. A rectangle of zero size holds one point and is not
    // empty.
    EXPECT_EQ(r, MbRect(3, -1, 3, -1));
    EXPECT_FALSE(r.IsEmpty());
    r.Include(MbRect(0, 0, 1, 5));
    EXPECT_EQ(r, MbRect(0, -1, 3, 5));
    // Including an empty rectangle must not pull the bounds towards its stored values.
    r.Include(MbRect());
    EXPECT_EQ(r, MbRect(0, -1, 3, 5));
}

TEST(MbRect, NegativeScaleKeepsTheRectangleUsable) {
    MbRect r(1, 2, 3, 4);
    r.Scale(-1, 2);
    // x from 1 to 3 maps to -1 and -3, so the ends are swapped to keep xmin below xmax; y simply
    // doubles to 4 and 8.
    EXPECT_EQ(r, MbRect(-3, 4, -1, 8));
    EXPECT_FALSE(r.IsEmpty());
    TaeTwoRectPos pos;
    EXPECT_TRUE(r.Intersect(MbRect(-2, 5, 0, 6), pos));

    MbRect empty;
    // Swapping ends for negative factors must not make an empty rectangle look filled.
    empty.Scale(-1, -1);
    EXPECT_TRUE(empty.IsEmpty());
}

// 0.1 has no exact float value, so the x coordinates reveal whether a point passed through single
// precision.
MbPolygon FloatPolygon(int n) {
    MbPolygon p;
    for (int i = 0; i < n; ++i) p.AddPoint(i + 0.1, i * 2.0);
    return p;
}

TEST(MbPolygon, FarPointSwitchesToDoublePrecision) {
    // Both signs are tried because a limit tested only from above would miss large negative
    // coordinates.
    for (double far : {2e6, -2e6}) {
        MbPolygon p = FloatPolygon(3);
        ASSERT_TRUE(p.IsSinglePrecision());
        p.AddPoint(far, 0);
        EXPECT_FALSE(p.IsSinglePrecision()) << far;
        ASSERT_EQ(p.Count(), 4u);
        // The earlier points are the widened floats.
        EXPECT_EQ(p.GetPoint(1).x, double(1.1f));
        EXPECT_EQ(p.GetPoint(3).x, far);
    }
    MbPolygon p = FloatPolygon(1);
    // The limit applies to y as well as to x.
    p.AddPoint(0, -2e6);
    EXPECT_FALSE(p.IsSinglePrecision());
}

TEST(MbPolygon, TinyCoordinatesBecomeZero) {
    MbPolygon p;
    p.AddPoint(1e-8, 5);
    // A tiny coordinate must not be taken for one that needs double precision.
    EXPECT_TRUE(p.IsSinglePrecision());
    EXPECT_EQ(p.GetPoint(0), MbCartPoint(0, 5));
}

TEST(MbPolygon, HardFlushFreesOnlyLargeStorage) {
    // The count decides: 50 points release the storage, while 49 keep it for reuse.
    MbPolygon p = FloatPolygon(50);
    p.HardFlushPoints();
    EXPECT_EQ(p.Count(), 0u);
    EXPECT_EQ(p.Capacity(), 0u);

    MbPolygon q = FloatPolygon(49);
    const uint32_t capacity = q.Capacity();
    q.HardFlushPoints();
    EXPECT_EQ(q.Count(), 0u);
    EXPECT_EQ(q.Capacity(), capacity);

    MbPolygon d = FloatPolygon(3);
    d.SetMaxDelta(16);
    d.AddPoint(5e6, 0);
    // A hard flush also undoes the mode and the delta: the polygon is single precision again and
    // its delta is 1.
    d.HardFlushPoints();
    EXPECT_TRUE(d.IsSinglePrecision());
    EXPECT_EQ(d.Delta(), 1);
    EXPECT_EQ(d.Count(), 0u);
}

TEST(MbPolygon, SimpleFlushKeepsStorageAndMode) {
    MbPolygon p = FloatPolygon(60);
    p.AddPoint(3e6, 1);
    const uint32_t capacity = p.Capacity();
    // Even with 61 points the storage stays, and so does double precision, although no far point
    // is left.
    p.SimpleFlushPoints();
    EXPECT_EQ(p.Count(), 0u);
    EXPECT_EQ(p.Capacity(), capacity);
    EXPECT_FALSE(p.IsSinglePrecision());
}

TEST(MbPolygon, AddPolygonAcrossPrecisions) {
    MbPolygon single = FloatPolygon(2);
    MbPolygon dbl;
    dbl.AddPoint(7e6, 1);

    MbPolygon a = single;
    a.AddPolygon(dbl);
    EXPECT_FALSE(a.IsSinglePrecision());
    ASSERT_EQ(a.Count(), 3u);
    EXPECT_EQ(a.GetPoint(2), MbCartPoint(7e6, 1));

    MbPolygon b = dbl;
    b.AddPolygon(single);
    EXPECT_FALSE(b.IsSinglePrecision());
    ASSERT_EQ(b.Count(), 3u);
    // Appending floats to a double polygon widens them, so 0.1 arrives as the float nearest to it.
    EXPECT_EQ(b.GetPoint(1).x, double(0.1f));

    MbPolygon c = single;
    // Source and target are the same object, so the count must be taken before appending, and
    // growing the storage must not strand the read position.
    c.AddPolygon(c);
    EXPECT_EQ(c.Count(), 4u);
    EXPECT_TRUE(c.IsSinglePrecision());

    // Assignment keeps single precision unless the source forces double.
    MbPolygon e = FloatPolygon(5);
    e = single;
    EXPECT_TRUE(e.IsSinglePrecision());
    EXPECT_EQ(e.Count(), 2u);
    e = dbl;
    EXPECT_FALSE(e.IsSinglePrecision());
    EXPECT_EQ(e.Count(), 1u);
}

TEST(MbPolygon, CopyKeepsDeltaAndCapacity) {
    MbPolygon p = FloatPolygon(5);
    p.SetMaxDelta(20);
    p.Reserve(100);
    const MbPolygon copy(p);
    EXPECT_EQ(copy.Delta(), 20);
    // The copy takes over the reserved room and does not shrink it to the 5 points in use.
    EXPECT_EQ(copy.Capacity(), p.Capacity());
    EXPECT_EQ(copy.Count(), 5u);
}

TEST(MbPolygon, RemovePointIgnoresIndicesOutside) {
    MbPolygon p = FloatPolygon(3);
    p.RemovePoint(-1);
    // The index 3 is one past the last point, the nearest invalid value on that side.
    p.RemovePoint(3);
    EXPECT_EQ(p.Count(), 3u);
    p.RemovePoint(0);
    ASSERT_EQ(p.Count(), 2u);
    EXPECT_EQ(p.GetPoint(0).y, 2.0);
}

TEST(MbPolygon, MoveAndRotate) {
    MbPolygon p;
    p.AddPoint(1, 0);
    p.Move(MbVector(1, 1));
    EXPECT_EQ(p.GetPoint(0), MbCartPoint(2, 1));
    // The direction (0, 1) is a quarter turn given as cosine and sine: the offset (1, 0) becomes
    // (0, 1), giving (1, 2). The tolerance is loose because the points are floats.
    p.Rotate(MbCartPoint(1, 1), MbDirection(0, 1));
    EXPECT_NEAR(p.GetPoint(0).x, 1, 1e-6);
    EXPECT_NEAR(p.GetPoint(0).y, 2, 1e-6);
}

} // namespace

}  // namespace rect_polygon_test
