// The infinite line, the segment by two points and the trimmed line segment.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace line_test {

using namespace geotest;

namespace {

// Takes a curve handed out by the protocol; null stays null.
template <class T = MbCurve2D>
std::unique_ptr<T> Take(MbCurve2D* c) {
    // The cast is unchecked, so the caller must name the real type of the curve, or leave T at the
    // base class when only virtual calls are needed.
    return std::unique_ptr<T>(static_cast<T*>(c));
}

// Start and End follow the direction of travel, so on an inverted curve they change places. The
// tests use them to see the sense of a result.
MbCartPoint Start(const MbCurve2D& c) {
    MbCartPoint p;
    c.GetStartPoint(p);
    return p;
}

MbCartPoint End(const MbCurve2D& c) {
    MbCartPoint p;
    c.GetEndPoint(p);
    return p;
}

// An absolute tolerance, meant for points that went through arithmetic; where a result must be
// exact the tests compare with EXPECT_EQ instead.
void ExpectPoint(const MbCartPoint& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
}

} // namespace

// --- MbLine -------------------------------------------------------------------

TEST(Line, InitFromCoefficients) {
    // The coefficients stand for ax + by + c = 0 and the direction is (b, -a) made unit length: 3,
    // 4 gives (4, -3) / 5 = (0.8, -0.6). With a and b both zero there is no line, whatever c is,
    // and origin and direction are both zero.
    struct Case {
        double a, b, c;
        MbCartPoint origin;
        MbDirection direction;
    } cases[] = {
        {1, 0, -5, {5, 0}, {0, -1}},
        {0, 2, -4, {0, 2}, {1, 0}},
        {0, 0, 7, {0, 0}, {0, 0}},
        {3, 4, 0, {0, 0}, {0.8, -0.6}},
    };
    for (const Case& c : cases) {
        MbLine line(c.a, c.b, c.c);
        EXPECT_EQ(line.origin, c.origin);
        EXPECT_NEAR(line.direction.x, c.direction.x, 1e-15);
        EXPECT_NEAR(line.direction.y, c.direction.y, 1e-15);
    }
}

TEST(Line, IntersectRect) {
    const double s = 1.0 / std::sqrt(2.0);
    const MbLine diagonal(MbCartPoint(5, 0), MbDirection(s, s));
    const MbLine level(MbCartPoint(-3, 3), MbDirection(1, 0));
    // The points are compared in order, so the table lists them as the line meets them, here by
    // growing x. The diagonal is y = x - 5, hence (7, 2) on a top side at y = 2 and (6, 1) on a
    // left side at x = 6. A rectangle of zero width yields one point, not the same point twice.
    struct Case {
        const MbLine* line;
        MbRect rect;
        std::vector<MbCartPoint> points;
    } cases[] = {
        {&diagonal, {0, 0, 10, 10}, {{5, 0}, {10, 5}}},
        {&level, {0, 0, 10, 10}, {{0, 3}, {10, 3}}},
        {&level, {0, 3, 10, 3}, {{0, 3}, {10, 3}}}, // a rectangle of zero height
        {&level, {4, 0, 4, 10}, {{4, 3}}},          // of zero width
        {&level, {0, 5, 10, 10}, {}},
        {&level, MbRect(), {}}, // empty
        {&diagonal, {0, 0, 10, 2}, {{5, 0}, {7, 2}}},
        {&diagonal, {6, 0, 10, 10}, {{6, 1}, {10, 5}}}, // crosses two vertical sides
    };
    for (const Case& c : cases) {
        MbCartPoint points[2];
        int n = c.line->IntersectRect(c.rect, points);
        // Asserted before the loop, because n indexes both the array of two and the expected list.
        ASSERT_EQ(n, int(c.points.size()))
            << c.rect.xmin << "," << c.rect.ymin << "," << c.rect.xmax << "," << c.rect.ymax;
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(points[i].x, c.points[i].x, 1e-9);
            EXPECT_NEAR(points[i].y, c.points[i].y, 1e-9);
        }
    }
}

TEST(Line, VisibilityByCornerSigns) {
    // The line y = 3 has corners at y = 0 and y = 10 on different sides, so the first rectangle is
    // visible. At 3.001 all corners lie on one side. At 3 + 1e-11 the lower corners count as lying
    // on the line, which is enough.
    const MbLine level(MbCartPoint(0, 3), MbDirection(1, 0));
    EXPECT_TRUE(level.IsVisibleInRect(MbRect(0, 0, 10, 10), false));
    EXPECT_FALSE(level.IsVisibleInRect(MbRect(0, 3.001, 10, 10), true)) << "parallel just outside";
    EXPECT_TRUE(level.IsVisibleInRect(MbRect(0, 3 + 1e-11, 10, 10), true)) << "through a corner within 1e-10";
}

TEST(Line, TrimmingBoundaries) {
    MbLine line(MbCartPoint(0, 0), MbDirection(1, 0));
    auto seg = Take(line.Trimmed(0.0, 1e-8, 1));
    ASSERT_NE(seg, nullptr) << "a difference equal to paramEpsilon still gives a segment";
    EXPECT_EQ(seg->IsA(), ct_LineSeg);
    EXPECT_EQ(line.Trimmed(0.0, 5e-9, 1), nullptr);

    // A non-null pointer that must not be dereferenced or deleted: it shows that TrimmPart writes
    // null itself when it makes no piece, instead of leaving the argument as it was.
    MbCurve2D* part2 = reinterpret_cast<MbCurve2D*>(&line);
    EXPECT_EQ(line.TrimmPart(0.0, 1e-8, part2), 2);
    EXPECT_EQ(part2, nullptr) << "TrimmPart wants more than paramEpsilon";
    // The result is 2 here as well as above, so the caller has to look at part2 to know whether a
    // piece was made. Parameters in falling order are accepted and give a piece that travels from
    // 3 down to 1.
    EXPECT_EQ(line.TrimmPart(3.0, 1.0, part2), 2);
    auto reversed = Take<MbLineSeg>(part2);
    ASSERT_NE(reversed, nullptr);
    EXPECT_EQ(reversed->GetSense(), -1);
    ExpectPoint(Start(*reversed), 3, 0);
    // An infinite line cannot lose a part: the result is 0. The pointer still held the piece now
    // owned by reversed, and it is overwritten with null.
    EXPECT_EQ(line.DeletePart(0.0, 1.0, part2), 0);
    EXPECT_EQ(part2, nullptr);

    // Falling parameters with sense 1 contradict each other. The answer is not null but a segment
    // with both parameters zero; with sense -1 the same parameters give a piece from 5 to 2.
    auto refused = Take<MbLineSeg>(line.Trimmed(5.0, 2.0, 1));
    EXPECT_EQ(refused->GetT1(), 0.0);
    EXPECT_EQ(refused->GetT2(), 0.0);
    auto backwards = Take<MbLineSeg>(line.Trimmed(5.0, 2.0, -1));
    ExpectPoint(Start(*backwards), 5, 0);
    ExpectPoint(End(*backwards), 2, 0);
}

TEST(Line, EvaluationOffsetSameness) {
    MbLine line(MbCartPoint(0, 0), MbDirection(1, 0));
    double t = 5000.0;
    MbCartPoint p;
    // PointOn takes t by reference and may change it, as the segment does further down. An
    // infinite line has no range to hold it to, so 5000 stays.
    line.PointOn(t, p);
    EXPECT_EQ(t, 5000.0);
    ExpectPoint(p, 5000, 0);
    // A positive offset goes to the left of the direction, the side for which PointRelative
    // answers 1 below.
    auto offset = Take<MbLine>(line.Offset(2.0));
    ExpectPoint(offset->origin, 0, 2);
    auto inverse = Take(line.InverseDuplicate());
    EXPECT_FALSE(line.IsSame(*inverse));
    EXPECT_TRUE(line.IsSame(*Take(line.Duplicate())));
    EXPECT_EQ(line.PointRelative(MbCartPoint(3, 1)), 1);
    EXPECT_EQ(line.PointRelative(MbCartPoint(3, -1)), -1);
    t = 1.0;
    EXPECT_TRUE(line.DistanceAlong(t, 3.0, 2));
    EXPECT_EQ(t, 7.0) << "the sense counts as a number";
    double factor = 0;
    // The factor is the stretch along the line's own direction: (1, 0) scaled by 2 in x becomes
    // twice as long, and the 1 in y has no effect.
    EXPECT_TRUE(line.Scale(2.0, 1.0, factor));
    EXPECT_EQ(factor, 2.0);
}

TEST(Line, ZeroDirectionIsDegenerateButSafe) {
    MbLine line(MbCartPoint(1, 2), MbVector(0, 0));
    MbCartPoint p;
    for (double t : {-10.0, 0.0, 1e6}) {
        line._PointOn(t, p);
        EXPECT_EQ(p, MbCartPoint(1, 2));
    }
    SArray<double> params;
    // Both axis lines pass through the origin (1, 2), yet no parameter is reported: with a zero
    // direction no single t belongs to the crossing.
    line.IntersectHorizontal(2.0, params);
    line.IntersectVertical(1.0, params);
    EXPECT_EQ(params.Count(), 0u);
    EXPECT_TRUE(line.IsVisibleInRect(MbRect(50, 50, 60, 60), true)) << "every corner lies on it";
    // Starts at 5 so that the zero seen below must have been written by Scale, even though it
    // returns false. Scaling x by 0 leaves nothing of the direction (1, 0).
    double factor = 5.0;
    MbLine collapsing(MbCartPoint(1, 2), MbDirection(1, 0));
    EXPECT_FALSE(collapsing.Scale(0.0, 1.0, factor));
    EXPECT_EQ(factor, 0.0);
}

// --- MbLineSegment --------------------------------------------------------------

TEST(LineSegment, DeletePart) {
    // The result is 0 when nothing is removed, 1 when something is left and 2 when the whole
    // segment goes, in which case its points stay as they were. A cut inside, 0.2 to 0.6 of length
    // 10, leaves 0..2 in the segment and hands out 6..10 as part2; the order of the two parameters
    // does not matter.
    struct Case {
        double t1, t2;
        int result;
        MbCartPoint p1, p2;
        bool hasPart2;
    } cases[] = {
        {0.2, 0.6, 1, {0, 0}, {2, 0}, true},   {0.6, 0.2, 1, {0, 0}, {2, 0}, true},
        {0.0, 1.0, 2, {0, 0}, {10, 0}, false}, {0.0, 0.4, 1, {4, 0}, {10, 0}, false},
        {0.7, 1.0, 1, {0, 0}, {7, 0}, false},  {0.3, 0.3, 0, {0, 0}, {10, 0}, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, since DeletePart changes the segment in place.
        MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
        MbCurve2D* part2 = nullptr;
        EXPECT_EQ(seg.DeletePart(c.t1, c.t2, part2), c.result) << c.t1 << ".." << c.t2;
        ExpectPoint(seg.point1, c.p1.x, c.p1.y);
        ExpectPoint(seg.point2, c.p2.x, c.p2.y);
        auto rest = Take<MbLineSegment>(part2);
        ASSERT_EQ(rest != nullptr, c.hasPart2);
        // The expected rest is fixed at 6..10 because both cases with a second part cut at 0.6; a
        // case with another cut would need its own columns.
        if (rest) {
            ExpectPoint(rest->point1, 6, 0);
            ExpectPoint(rest->point2, 10, 0);
        }
    }
}

TEST(LineSegment, TrimmPartAndTrimmed) {
    // Here 0 means that nothing had to be cut, which includes a range reaching past both ends, 1
    // that the segment was shortened and 2 that nothing would be left.
    struct Case {
        double t1, t2;
        int result;
    } cases[] = {{0.0, 1.0, 0}, {0.25, 0.75, 1}, {0.5, 0.5, 2}, {-1.0, 2.0, 0}};
    for (const Case& c : cases) {
        MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
        MbCurve2D* part2 = nullptr;
        EXPECT_EQ(seg.TrimmPart(c.t1, c.t2, part2), c.result) << c.t1 << ".." << c.t2;
        EXPECT_EQ(part2, nullptr);
    }
    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    // The same empty range that TrimmPart answers with 2 is accepted by Trimmed, which returns a
    // segment of zero length.
    auto zero = Take<MbLineSegment>(seg.Trimmed(0.5, 0.5, 1));
    ASSERT_NE(zero, nullptr) << "no minimum length";
    EXPECT_EQ(zero->point1, zero->point2);
}

TEST(LineSegment, AxisIntersections) {
    MbLineSegment level(MbCartPoint(0, 0), MbCartPoint(10, 0));
    MbLineSegment diagonal(MbCartPoint(0, 0), MbCartPoint(10, 10));
    MbLineSegment point(MbCartPoint(1, 1), MbCartPoint(1, 1));
    // A segment lying on the axis line reports both its ends, 0 and 1. An end missed by a hair
    // still counts and its parameter is not clamped: height 10 + 5e-8 on the diagonal gives 1 +
    // 5e-9, while 10.001 gives nothing. The tolerance of 1e-15 below is tight enough to tell that
    // value from 1.
    struct Case {
        const MbLineSegment* seg;
        bool horizontal;
        double c;
        std::vector<double> params;
    } cases[] = {
        {&level, true, 0.0, {0.0, 1.0}},
        {&level, true, 1e-9, {}},
        {&diagonal, true, 10 + 5e-8, {1 + 5e-9}},
        {&diagonal, true, 10.001, {}},
        {&diagonal, false, 4.0, {0.4}},
        {&point, true, 1.0, {0.0, 1.0}}, // coincident points: no division by zero
        {&point, true, 2.0, {}},
        {&point, false, 1.0, {0.0, 1.0}},
        {&point, false, 0.0, {}},
    };
    for (const Case& c : cases) {
        SArray<double> params;
        if (c.horizontal)
            c.seg->IntersectHorizontal(c.c, params);
        else
            c.seg->IntersectVertical(c.c, params);
        ASSERT_EQ(params.Count(), c.params.size()) << c.c;
        for (uint32_t i = 0; i < params.Count(); ++i) EXPECT_NEAR(params[i], c.params[i], 1e-15);
    }
}

TEST(LineSegment, EvaluationAndProjection) {
    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    double t = -0.5;
    MbCartPoint p;
    // PointOn holds t within 0..1 and writes the clamped value back, whereas _PointOn
    // extrapolates: -0.5 of length 10 lands at x = -5.
    seg.PointOn(t, p);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(p, MbCartPoint(0, 0));
    seg._PointOn(-0.5, p);
    EXPECT_EQ(p, MbCartPoint(-5, 0));
    EXPECT_EQ(seg.PointProjection(MbCartPoint(3, 4)), 0.3);
    EXPECT_EQ(seg.PointProjection(MbCartPoint(-3, 4)), 0.0);
    // The foot of (13, 4) lies beyond the end, so the distance is taken to (10, 0): sides 3 and 4
    // give 5.
    EXPECT_EQ(seg.DistanceToPoint(MbCartPoint(13, 4)), 5.0);
    // With both points equal the projection has no direction to work with, and the answer is the
    // end parameter 1, not 0.
    EXPECT_EQ(MbLineSegment(MbCartPoint(1, 1), MbCartPoint(1, 1)).PointProjection(MbCartPoint(5, 5)), 1.0);
    EXPECT_FALSE(seg.IsSame(*Take(seg.InverseDuplicate())));
    EXPECT_EQ(seg.PointRelative(MbCartPoint(5, 1)), 1);
    EXPECT_EQ(seg.PointRelative(MbCartPoint(500, 1e-4)), 0) << "relative to the distance";
    t = 0.5;
    // The length is turned into a parameter by the segment's length: 2 of 10 is 0.2, taken back
    // from 0.5.
    EXPECT_TRUE(seg.DistanceAlong(t, 2.0, -1));
    EXPECT_DOUBLE_EQ(t, 0.3);
    auto offset = Take<MbLineSegment>(seg.Offset(1.0));
    ExpectPoint(offset->point1, 0, 1);
    double length = 0;
    EXPECT_FALSE(MbLineSegment(MbCartPoint(1, 1), MbCartPoint(1, 1)).HasLength(length));
    EXPECT_TRUE(MbLineSegment(MbCartPoint(1, 1), MbCartPoint(1, 1)).IsDegenerate());
}

TEST(LineSegment, RestrictAndBuildByAngle) {
    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    seg.Init(0.8, -0.5); // reversed and extended beyond point1
    ExpectPoint(seg.point1, 8, 0);
    ExpectPoint(seg.point2, -5, 0);
    MbCartPoint q;
    // The second argument is an output: the point at distance 2 from (1, 1) under a right angle,
    // (1, 3), which also becomes point2.
    seg.Init6(MbCartPoint(1, 1), q, 2.0, kPi / 2.0);
    ExpectPoint(q, 1, 3);
    EXPECT_EQ(seg.point2, q);
    double d = 3.0;
    // Converts in place from length to parameter: 3 along a segment of length 6 becomes 0.5.
    MbLineSegment(MbCartPoint(0, 0), MbCartPoint(0, 6)).LineParameterInto(d);
    EXPECT_EQ(d, 0.5);
}

TEST(LineSegment, VisibilityByOutcodes) {
    // Neither end is inside the rectangle, so testing the ends for containment would miss this
    // one.
    MbLineSegment across(MbCartPoint(-5, 5), MbCartPoint(15, 5));
    EXPECT_TRUE(across.IsVisibleInRect(MbRect(0, 0, 10, 10), false)) << "left to right within the band";
    MbLineSegment above(MbCartPoint(-5, 15), MbCartPoint(15, 16));
    EXPECT_FALSE(above.IsVisibleInRect(MbRect(0, 0, 10, 10), false));
    // This segment and the next have ends on the same sides, one to the left and one below, so the
    // outcodes alone cannot tell them apart. This one runs along x + y = 1 and cuts the corner at
    // (0, 0); the other runs along x + y = -2 and passes outside it.
    MbLineSegment corner(MbCartPoint(-5, 6), MbCartPoint(6, -5));
    EXPECT_TRUE(corner.IsVisibleInRect(MbRect(0, 0, 10, 10), false));
    MbLineSegment missing(MbCartPoint(-5, 3), MbCartPoint(3, -5));
    EXPECT_FALSE(missing.IsVisibleInRect(MbRect(0, 0, 10, 10), false));
}

// --- MbLineSeg -----------------------------------------------------------------

TEST(LineSeg, FromTwoPoints) {
    MbLineSeg seg(MbCartPoint(1, 1), MbCartPoint(4, 5));
    // The parameter here is length along the line, not the 0..1 of MbLineSegment: the step (3, 4)
    // gives 5.
    EXPECT_DOUBLE_EQ(seg.GetTMax(), 5.0);
    MbCartPoint mid;
    EXPECT_TRUE(seg.GetMiddlePoint(mid));
    ExpectPoint(mid, 2.5, 3);
    ExpectPoint(End(seg), 4, 5);

    MbLineSeg zero(MbCartPoint(1, 1), MbCartPoint(1, 1));
    EXPECT_EQ(zero.GetTMax(), 0.0);
    // Equal points define no direction, so the line falls back to the x axis, which keeps it a
    // unit vector.
    EXPECT_EQ(zero.Line().direction, MbDirection(1, 0));

    MbLineSeg seg6;
    MbCartPoint q;
    // A negative length goes backwards along the angle, and this is carried by the sense: q lies
    // at x = -2 and the segment still ends there.
    seg6.Init6(MbCartPoint(0, 0), q, -2.0, 0.0);
    ExpectPoint(q, -2, 0);
    EXPECT_EQ(seg6.GetSense(), -1);
    ExpectPoint(End(seg6), -2, 0);
}

TEST(LineSeg, TrimmedAndOffsetFollowTheTravel) {
    MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    std::unique_ptr<MbLineSeg> reversed(static_cast<MbLineSeg*>(seg.Duplicate()));
    reversed->Inverse();
    ExpectPoint(Start(*reversed), 10, 0);

    auto piece = Take<MbLineSeg>(seg.Trimmed(2.0, 5.0, 1));
    ExpectPoint(Start(*piece), 2, 0);
    ExpectPoint(End(*piece), 5, 0);
    EXPECT_NE(piece->GetBasis(), seg.GetBasis()) << "its own copy of the line";
    // Parameters count from the start of travel. The reversed segment starts at x = 10, so 2 and 5
    // mean x = 8 and x = 5.
    auto back = Take<MbLineSeg>(reversed->Trimmed(2.0, 5.0, 1));
    ExpectPoint(Start(*back), 8, 0);
    ExpectPoint(End(*back), 5, 0);

    auto up = Take(seg.Offset(1.0));
    // The offset side turns with the travel: to the left of a segment running towards smaller x is
    // negative y.
    auto down = Take(reversed->Offset(1.0));
    EXPECT_NEAR(Start(*up).y, 1.0, 1e-15);
    EXPECT_NEAR(Start(*down).y, -1.0, 1e-15);
    EXPECT_NEAR(End(*down).y, -1.0, 1e-15);
}

TEST(LineSeg, ProjectionDistanceIntersections) {
    MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0));
    EXPECT_EQ(seg.PointProjection(MbCartPoint(3, 4)), 3.0);
    EXPECT_EQ(seg.PointProjection(MbCartPoint(12, 4)), 10.0);
    EXPECT_EQ(seg.DistanceToPoint(MbCartPoint(13, 4)), 5.0);
    SArray<double> params;
    seg.IntersectHorizontal(0.0, params);
    EXPECT_EQ(ToVector(params), (std::vector<double>{0.0, 10.0}));
    params.ReallocItems(params.Capacity(), true);
    // A gap of exactly LengthEps already counts as a miss.
    seg.IntersectHorizontal(Math::LengthEps, params);
    EXPECT_EQ(params.Count(), 0u);
    seg.IntersectVertical(4.0, params);
    EXPECT_EQ(ToVector(params), std::vector<double>{4.0});
    double t = 4.0;
    // Past the end the answer is false, but t is still moved to 4 + 7 = 11 and is not held at 10.
    EXPECT_FALSE(seg.DistanceAlong(t, 7.0, 1));
    EXPECT_EQ(t, 11.0);
}

TEST(LineSeg, DegenerateLengthsAndTransform) {
    // Length has a limit at both ends: 5e-5 is too short and 6e7 too long to count as a proper
    // segment.
    EXPECT_TRUE(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(5e-5, 0)).IsDegenerate());
    EXPECT_TRUE(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(6e7, 0)).IsDegenerate());
    EXPECT_FALSE(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 0)).IsDegenerate());

    MbLineSeg seg(MbCartPoint(1, 0), MbCartPoint(3, 0));
    // Inverted first, so that the points below also show that Transform and Scale keep the sense:
    // the start is (3, 0), which a quarter turn takes to (0, 3).
    seg.Inverse();
    MbMatrix m;
    m.Rotate(kPi / 2.0);
    seg.Transform(m);
    ExpectPoint(Start(seg), 0, 3);
    ExpectPoint(End(seg), 0, 1);
    double factor = 0.0;
    // After the turn the segment lies along y, so the y scale 2 is the factor reported and the x
    // scale does not show.
    EXPECT_TRUE(seg.Scale(1.0, 2.0, factor));
    EXPECT_EQ(factor, 2.0);
    ExpectPoint(Start(seg), 0, 6);
    ExpectPoint(End(seg), 0, 2);
}

}  // namespace line_test
