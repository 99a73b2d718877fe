// Contour geometry: containment, side, projection, axis crossings, trimming,
// self-crossings, area, lengths, comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/curves/mb_rect.h"
#include "geometry/curves/offset_curve.h"
#include "geometry/curves/reparam_curve.h"
#include "tests/geometry/support/geometry_test_support.h"
#include "tests/support/seed_curves.h"

namespace contour_geometry_test {

using namespace geotest;

namespace {

std::unique_ptr<MbContour> UnitSquare() { return Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}); }

std::unique_ptr<MbContour> OpenChain(std::initializer_list<MbCartPoint> pts) {
    auto c = std::make_unique<MbContour>();
    const MbCartPoint* prev = nullptr;
    for (const MbCartPoint& p : pts) {
        if (prev) { EXPECT_TRUE(c->AddSegmentOrDeleteCurve(new MbLineSeg(*prev, p))); }
        prev = &p;
    }
    return c;
}

// A seed of the polycurve fuzz target.
std::string PolycurveSeed(const char* name) {
    return std::string(Z5_SOURCE_DIR "/fuzz/geometry_polycurves/corpus/") + name;
}

void ExpectNear(const MbCartPoint& a, const MbCartPoint& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(ContourGeometry, InitMakesClosedPolygon) {
    auto sq = UnitSquare();
    EXPECT_EQ(sq->GetSegmentsCount(), 4u);
    EXPECT_TRUE(sq->IsClosed());
    EXPECT_DOUBLE_EQ(sq->GetTMax(), 4.0);
    const MbCartPoint corners[4] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    MbContour r;
    r.InitAsRectangle(corners);
    EXPECT_NEAR(r.Area(), 2.0, 1e-9);
}

TEST(ContourGeometry, IsPointInside) {
    auto sq = UnitSquare();
    struct Case {
        MbCartPoint p;
        int want;
    } cases[] = {{{0.5, 0.5}, 1}, {{2, 0.5}, -1},      {{1, 0.5}, 0},
                 {{0.5, 0}, 0},   {{0.999, 0.001}, 1}, {{-0.5, 0.5}, -1}};
    for (const Case& c : cases) EXPECT_EQ(sq->IsPointInside(c.p), c.want) << c.p.x << "," << c.p.y;

    // Rays through vertices of a diamond: touches are dropped, crossings kept.
    auto diamond = Polygon({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
    EXPECT_EQ(diamond->IsPointInside(MbCartPoint(0, 0)), 1);
    EXPECT_EQ(diamond->IsPointInside(MbCartPoint(-0.5, 0)), 1);
    EXPECT_EQ(diamond->IsPointInside(MbCartPoint(0.2, 0.7)), 1);
    EXPECT_EQ(diamond->IsPointInside(MbCartPoint(0.7, 0.7)), -1);

    // Clockwise contours answer the same.
    auto cw = Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_EQ(cw->IsPointInside(MbCartPoint(0.5, 0.5)), 1);
    EXPECT_EQ(cw->IsPointInside(MbCartPoint(1.5, 0.5)), -1);

    auto open = OpenChain({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(open->IsPointInside(MbCartPoint(0.9, 0.1)), -1);
    MbContour empty;
    EXPECT_EQ(empty.IsPointInside(MbCartPoint(0, 0)), -1);
}

TEST(ContourGeometry, SignedDistanceAndSide) {
    auto sq = UnitSquare();
    EXPECT_NEAR(MbContour::SignedDistance(*sq, MbCartPoint(0.5, 0.25)), 0.25, 1e-9);
    EXPECT_NEAR(MbContour::SignedDistance(*sq, MbCartPoint(0.5, -0.25)), -0.25, 1e-9);
    // Beyond a corner the bisecting normal decides the side.
    EXPECT_LT(MbContour::SignedDistance(*sq, MbCartPoint(2, 2)), 0.0);
    EXPECT_EQ(sq->PointRelative(MbCartPoint(0.5, 0.2)), 1);
    EXPECT_EQ(sq->PointRelative(MbCartPoint(0.5, -0.2)), -1);
    EXPECT_EQ(sq->PointRelative(MbCartPoint(0.5, 0.0)), 0);
}

TEST(ContourGeometry, ProjectionAndPerpendiculars) {
    auto sq = UnitSquare();
    EXPECT_NEAR(sq->PointProjection(MbCartPoint(1.5, 0.5)), 1.5, 1e-9);
    EXPECT_NEAR(sq->PointProjection(MbCartPoint(0.5, 2)), 2.5, 1e-9);
    EXPECT_NEAR(sq->PointProjection(MbCartPoint(-1, 0.5)), 3.5, 1e-9);
    SArray<double> feet(0, 4);
    sq->PerpendicularPoint(MbCartPoint(0.5, 0.5), feet);
    EXPECT_EQ(feet.Count(), 4u);
}

TEST(ContourGeometry, AxisCrossings) {
    auto sq = UnitSquare();
    SArray<double> r(0, 4);
    sq->IntersectHorizontal(0.0, r);
    // The closing point is reported once, at the start.
    ASSERT_GE(r.Count(), 1u);
    int atStart = 0;
    for (double t : r) {
        EXPECT_LT(t, 4.0 - 1e-9);
        atStart += std::fabs(t) < 1e-9;
    }
    EXPECT_EQ(atStart, 1);
    SArray<double> v(0, 4);
    sq->IntersectVertical(0.25, v);
    ASSERT_EQ(v.Count(), 2u);
    EXPECT_NEAR(v[0], 0.25, 1e-9);
    EXPECT_NEAR(v[1], 2.75, 1e-9);
}

TEST(ContourGeometry, TrimmThroughTheStart) {
    auto sq = UnitSquare();
    sq->Trimm(3.0, 1.0);
    ASSERT_EQ(sq->GetSegmentsCount(), 2u);
    EXPECT_FALSE(sq->IsClosed());
    ExpectNear(PointAt(*sq, sq->GetTMin()), MbCartPoint(0, 1));
    ExpectNear(PointAt(*sq, sq->GetTMax()), MbCartPoint(1, 0));

    auto same = UnitSquare();
    same->Trimm(2.7, 2.2);
    ExpectNear(PointAt(*same, same->GetTMin()), MbCartPoint(0.3, 1));
    ExpectNear(PointAt(*same, same->GetTMax()), MbCartPoint(0.8, 1));
    EXPECT_NEAR(same->GetMetricLength(), 3.5, 1e-9);
}

TEST(ContourGeometry, TrimmPartAndDeletePart) {
    auto open = OpenChain({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    MbCurve2D* part2 = nullptr;
    EXPECT_EQ(open->TrimmPart(0.0, 3.0, part2), 0);
    EXPECT_EQ(open->TrimmPart(1.0, 1.0, part2), 2);
    EXPECT_EQ(open->TrimmPart(2.5, 0.5, part2), 1);
    EXPECT_EQ(part2, nullptr);
    EXPECT_NEAR(open->GetMetricLength(), 2.0, 1e-9);
    ExpectNear(PointAt(*open, 0.0), MbCartPoint(0.5, 0));

    auto hole = OpenChain({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    ASSERT_EQ(hole->DeletePart(0.5, 2.5, part2), 1);
    ASSERT_NE(part2, nullptr);
    std::unique_ptr<MbCurve2D> tail(part2);
    EXPECT_NEAR(hole->GetMetricLength(), 0.5, 1e-9);
    EXPECT_NEAR(tail->GetMetricLength(), 0.5, 1e-9);
    ExpectNear(PointAt(*tail, tail->GetTMin()), MbCartPoint(2.5, 0));

    auto whole = OpenChain({{0, 0}, {1, 0}});
    EXPECT_EQ(whole->DeletePart(0.0, 1.0, part2), 2);
    EXPECT_EQ(whole->DeletePart(0.5, 0.5, part2), 0);

    auto sq = UnitSquare();
    EXPECT_EQ(sq->DeletePart(1.0, 3.0, part2), 1);
    EXPECT_EQ(part2, nullptr);
    EXPECT_NEAR(sq->GetMetricLength(), 2.0, 1e-9);
    ExpectNear(PointAt(*sq, sq->GetTMin()), MbCartPoint(0, 1));
}

TEST(ContourGeometry, Trimmed) {
    auto sq = UnitSquare();
    EXPECT_EQ(sq->Trimmed(1.0, 1.0, 1), nullptr);
    std::unique_ptr<MbCurve2D> piece(sq->Trimmed(0.5, 2.5, 1));
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->IsA(), ct_Contour);
    EXPECT_NEAR(piece->GetMetricLength(), 2.0, 1e-9);
    // Against the direction: from 0.5 backwards through the start to 2.5.
    std::unique_ptr<MbCurve2D> back(sq->Trimmed(0.5, 2.5, -1));
    ASSERT_TRUE(back);
    ExpectNear(PointAt(*back, back->GetTMin()), MbCartPoint(0.5, 0));
    ExpectNear(PointAt(*back, back->GetTMax()), MbCartPoint(0.5, 1));
    EXPECT_NEAR(back->GetMetricLength(), 2.0, 1e-9);
    // A piece inside one segment comes back as that segment's own kind.
    std::unique_ptr<MbCurve2D> one(sq->Trimmed(1.2, 1.8, 1));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->IsA(), ct_LineSeg);
    EXPECT_EQ(one->GetUseCount(), 0);
    EXPECT_NEAR(one->GetMetricLength(), 0.6, 1e-9);
    EXPECT_EQ(sq->GetSegmentsCount(), 4u); // the source is untouched
}

TEST(ContourGeometry, SelfIntersect) {
    auto bow = Polygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    SArray<MbCrossPoint> r(0, 4);
    bow->SelfIntersect(r);
    ASSERT_EQ(r.Count(), 1u);
    ExpectNear(r[0].p, MbCartPoint(1, 1), 1e-6);
    EXPECT_EQ(r[0].curve1, bow.get());
    EXPECT_TRUE(bow->IsSelfIntersect());
    EXPECT_FALSE(UnitSquare()->IsSelfIntersect());
}

TEST(ContourGeometry, AreaAndSense) {
    auto sq = UnitSquare();
    EXPECT_NEAR(sq->Area(), 1.0, 1e-9);
    EXPECT_EQ(sq->GetSense(), 1);
    sq->SetSense(-1);
    EXPECT_NEAR(sq->Area(), -1.0, 1e-9);

    auto disc = std::make_unique<MbContour>();
    disc->AddSegmentOrDeleteCurve(new MbArc(MbCartPoint(0, 0), 2.0, 0.0, std::numbers::pi, 1));
    disc->AddSegmentOrDeleteCurve(new MbArc(MbCartPoint(0, 0), 2.0, std::numbers::pi, 0.0, 1));
    ASSERT_TRUE(disc->IsClosed());
    EXPECT_NEAR(disc->Area(), 4.0 * std::numbers::pi, 1e-6);
    EXPECT_EQ(disc->IsPointInside(MbCartPoint(0, 0)), 1);
    EXPECT_EQ(disc->IsPointInside(MbCartPoint(0, 1.99)), 1);
    EXPECT_EQ(disc->IsPointInside(MbCartPoint(1.9, 1.9)), -1);
    EXPECT_EQ(disc->IsPointInside(MbCartPoint(2, 0)), 0);

    auto open = OpenChain({{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(open->GetSense(), 0);
    MbCartPoint before = PointAt(*open, 0.0);
    open->SetSense(1);
    ExpectNear(PointAt(*open, 0.0), MbCartPoint(1, 1));
    EXPECT_NE(before, PointAt(*open, 0.0));
}

TEST(ContourGeometry, LengthsAlong) {
    auto sq = UnitSquare();
    EXPECT_NEAR(sq->CalculateLengthT1T2(0.5, 2.25, Math::LengthEps), 1.75, 1e-9);
    EXPECT_NEAR(sq->CalculateLengthT1T2(1.25, 1.75, Math::LengthEps), 0.5, 1e-9);

    double t = 0.5;
    EXPECT_TRUE(sq->DistanceAlong(t, 2.0, 1));
    EXPECT_NEAR(t, 2.5, 1e-9);
    t = 3.5;
    EXPECT_TRUE(sq->DistanceAlong(t, 1.0, 1)); // on through the start
    EXPECT_NEAR(t, 0.5, 1e-9);
    t = 0.5;
    EXPECT_TRUE(sq->DistanceAlong(t, 1.0, -1));
    EXPECT_NEAR(t, 3.5, 1e-9);
    t = 0.0;
    EXPECT_TRUE(sq->DistanceAlong(t, 9.5, 1)); // more than once round
    EXPECT_NEAR(t, 1.5, 1e-9);

    auto open = OpenChain({{0, 0}, {1, 0}, {2, 0}});
    t = 0.5;
    EXPECT_FALSE(open->DistanceAlong(t, 5.0, 1));
    t = 0.5;
    EXPECT_FALSE(open->DistanceAlong(t, 1.0, -1));
    t = 0.5;
    EXPECT_FALSE(open->DistanceAlong(t, std::numeric_limits<double>::infinity(), 1));
}

// Offsets of contours of offsets nested eight deep, as the polycurve fuzz
// seed holds them, where a piece of the walk holds a cusp whose speeds
// carry rounding noise: the walk measures its pieces only down to the
// rounding of the stretch's length, as the length does, and the length from
// its answer is the length asked for.
TEST(ContourGeometry, AWalkOverARoundingNoisyPieceMeasuresItsLength) {
    const z5test::SeedCurves seed(PolycurveSeed("offsets_of_contours_walked_through_a_noisy_piece"), 1);
    ASSERT_EQ(seed.Count(), 1u);
    MbCurve2D* curve = seed[0];
    double t = 3.0;
    EXPECT_TRUE(curve->DistanceAlong(t, 1.5, -1));
    EXPECT_NEAR(curve->CalculateLengthT1T2(t, 3.0, 0.0), 1.5, 1e-10) << t;
}

// Offsets of contours of offsets of a Bezier curve nested eight deep, by
// distances from 0.3 down to subnormal ones and one of -1.5e305 (a
// polycurve fuzz seed): where the curve has points its speeds are noise,
// elsewhere it has none. Its length is a number, the same measured again
// and in two parts; a walk from the middle, where the length jumps, is
// refused, and so is a walk of the whole length from an end, which passes
// where the curve has no point (the parameter left).
TEST(ContourGeometry, MeasuresOfDeepNestedOffsetsByHugeAndSubnormalDistances) {
    const z5test::SeedCurves seed(PolycurveSeed("offsets_of_contours_nested_deep_by_huge_and_subnormal_distances"), 1);
    ASSERT_EQ(seed.Count(), 1u);
    ASSERT_EQ(seed[0]->IsA(), ct_Contour);
    const MbCurve2D& curve = *static_cast<const MbContour&>(*seed[0]).GetSegment(0);
    const double tmin = curve.GetTMin(), tmax = curve.GetTMax(), mid = (tmin + tmax) / 2.0;
    const double length = curve.CalculateLengthT1T2(tmin, tmax, Math::LengthEps);
    ASSERT_TRUE(std::isfinite(length));
    EXPECT_GT(length, 0.0);
    EXPECT_EQ(curve.GetMetricLength(), length);
    const double parts = curve.CalculateLengthT1T2(tmin, mid, 0.0) + curve.CalculateLengthT1T2(mid, tmax, 0.0);
    EXPECT_NEAR(parts, length, 1e-9 * length);
    // From the middle the length grows by some 1e85 within a few roundings
    // of the parameter: no parameter ends a walk of 1.5, and the nearest
    // is given with the walk refused.
    double t = mid;
    EXPECT_FALSE(curve.DistanceAlong(t, 1.5, 1));
    EXPECT_NEAR(t, mid, 1e-14);
    for (const int sense : {1, -1}) {
        t = sense > 0 ? tmin : tmax;
        EXPECT_FALSE(curve.DistanceAlong(t, length, sense));
        EXPECT_EQ(t, sense > 0 ? tmin : tmax);
    }
}

// The polycurve fuzz seeds of curves whose derivatives understate their
// motion. Eight nested offsets by 0.3 of a Bezier curve of a size of 1e-17:
// every level takes its basis's derivative (shorter than LengthEps) as its
// own, so the curve runs round a circle of radius 2.4 at speeds of 1e-16,
// stops at points and jumps where the basis turns. A search of the curve's
// own points (600,000 parameters, then 6,000,000; chords not longer than a
// hundredth, every pair of them that come within LengthEps or within 1e-8
// and between which the curve leaves) finds it meeting itself at two
// places: (2.4, 0), where the stop over [1, 2) lies 1.5e-9 from the start of
// the arc at 4, and (-3.6e-8, 2.4), where its point at 3 (alone between two
// jumps) lies on the stretch along y = 2.4 that ends in a jump at 5.6667.
// Both come back, each once; its length is a number; the horizontal line
// through the middle of its box meets no stretch of it (it meets jumps).
TEST(ContourGeometry, SelfCrossingsOfOffsetsOfAPointLikeCurve) {
    const z5test::SeedCurves seed(PolycurveSeed("offset_of_a_point_like_bezier_nested_eight_deep"), 1);
    ASSERT_EQ(seed.Count(), 1u);
    const MbCurve2D& curve = *seed[0];
    SArray<MbCrossPoint> points;
    curve.SelfIntersect(points);
    ASSERT_EQ(points.Count(), 2u);
    int atStop = 0, atLonePoint = 0;
    for (const MbCrossPoint& r : points) {
        const double u1 = std::min(r.t1, r.t2), u2 = std::max(r.t1, r.t2);
        EXPECT_LT(PointAt(curve, r.t1).DistanceToPoint(r.p), Math::LengthEps);
        EXPECT_LT(PointAt(curve, r.t2).DistanceToPoint(r.p), Math::LengthEps);
        if (r.p.DistanceToPoint(MbCartPoint(2.4, 0.0)) < 1e-6 && std::fabs(u1 - 1.0) < 1e-6 &&
            std::fabs(u2 - 4.0) < 1e-6)
            ++atStop;
        if (r.p.DistanceToPoint(MbCartPoint(0.0, 2.4)) < 1e-6 && std::fabs(u1 - 3.0) < 1e-6 && u2 > 5.0 &&
            u2 < 5.6667)
            ++atLonePoint;
    }
    EXPECT_EQ(atStop, 1);
    EXPECT_EQ(atLonePoint, 1);
    const double length = curve.CalculateLengthT1T2(curve.GetTMin(), curve.GetTMax(), Math::LengthEps);
    EXPECT_TRUE(std::isfinite(length)) << length;
    MbRect box;
    curve.AddYourGabaritTo(box);
    SArray<double> params;
    curve.IntersectHorizontal((box.ymin + box.ymax) / 2.0, params);
    EXPECT_EQ(params.Count(), 0u);
}

// A closed offset by 12364 of a closed polyline of side 7.9e-84: each
// segment's offset is a point-sized piece, and those of the two segments
// along x lie 7.9e-84 apart, parallel, on y = 12364.117: exactly they never
// meet, and within LengthEps they are one stretch the curve runs along
// twice. No crossing either way.
TEST(ContourGeometry, OffsetPiecesAlongEachOtherDoNotCross) {
    const z5test::SeedCurves seed(PolycurveSeed("offset_of_offsets_of_a_tiny_square"), 1);
    ASSERT_EQ(seed.Count(), 1u);
    SArray<MbCrossPoint> points;
    seed[0]->SelfIntersect(points);
    EXPECT_EQ(points.Count(), 0u);
}

// A walk along a closed curve from a parameter so large that its period is
// below the spacing of doubles there moves it by no double: false (the
// parameter lies outside the range), the parameter unchanged. From inside
// the range the walk is the same as ever.
TEST(ContourGeometry, AWalkFromFarBeyondAClosedCurveLeavesTheParameter) {
    const z5test::SeedCurves seed(PolycurveSeed("cubic_closed_walked_from_far_out"), 1);
    ASSERT_EQ(seed.Count(), 1u);
    const MbCurve2D& curve = *seed[0];
    ASSERT_TRUE(curve.IsClosed());
    for (const double far : {1e300, -1e300}) {
        for (const int sense : {1, -1}) {
            double t = far;
            EXPECT_FALSE(curve.DistanceAlong(t, 1.5, sense));
            EXPECT_EQ(t, far);
        }
    }
    double t = curve.GetTMin();
    EXPECT_TRUE(curve.DistanceAlong(t, 1.5, 1));
    EXPECT_NEAR(curve.CalculateLengthT1T2(curve.GetTMin(), t, 0.0), 1.5, 1e-9);
}

// The cross-point fuzz seed's composite Bezier curve whose y coordinates
// are subnormal: all of it lies within its contact tolerance of the
// horizontal line through the middle of its box but the bump over (1, 2).
// The line meets it at a handful of parameters (the ends of the stretches
// along it), not at every probe.
TEST(ContourGeometry, AHorizontalLineAlongACurveOfSubnormalHeight) {
    const z5test::SeedCurves seed(Z5_SOURCE_DIR "/fuzz/geometry_cross_points/corpus/subnormal_bezier_and_circle", 2);
    ASSERT_EQ(seed.Count(), 2u);
    const MbCurve2D& curve = *seed[0];
    MbRect box;
    curve.AddYourGabaritTo(box);
    SArray<double> params;
    curve.IntersectHorizontal((box.ymin + box.ymax) / 2.0, params);
    EXPECT_GE(params.Count(), 1u);
    EXPECT_LE(params.Count(), 6u);
}

TEST(ContourGeometry, OffsetCusps) {
    auto sq = UnitSquare();
    SArray<double> r(0, 4);
    sq->OffsetCuspPoint(r, 0.0);
    EXPECT_EQ(r.Count(), 0u);

    // A straight piece into a unit arc: an offset of 2 to the left turns back
    // at the joint, one of 0.5 does not.
    MbContour c;
    c.AddSegmentOrDeleteCurve(new MbLineSeg(MbCartPoint(1, -1), MbCartPoint(1, 0)));
    c.AddSegmentOrDeleteCurve(new MbArc(MbCartPoint(0, 0), 1.0, 0.0, std::numbers::pi / 2, 1));
    ASSERT_EQ(c.GetSegmentsCount(), 2u);
    SArray<double> cusps(0, 4);
    c.OffsetCuspPoint(cusps, 2.0);
    bool atJoint = false;
    for (double t : cusps) atJoint = atJoint || std::fabs(t - 1.0) < 1e-12;
    EXPECT_TRUE(atJoint);
    SArray<double> none(0, 4);
    c.OffsetCuspPoint(none, 0.5);
    for (double t : none) EXPECT_GT(std::fabs(t - 1.0), 1e-9);
}

// A segment's cusps land at the contour's parameters of that segment
// however they lie against the cusps of the segments before: two copies of
// one cubic have the same cusps at their own parameters, which the second
// copy's search had dropped as ones the first had given, and a later segment
// whose cusps come first along its own range had the contour's earlier ones
// shifted in their stead (a NURBS's search sorts the array it fills). The
// offset turns back at each: its speed vanishes there. A reparametrised
// curve gives its basis's cusps at its own parameters alike.
TEST(ContourGeometry, OffsetCuspsOfEverySegmentAtTheContoursParameters) {
    const MbNurbs cubic = OpenCubic(false);
    double at = 1.3;
    const double d = 1.0 / cubic.Curvature(at);
    SArray<double> own(0, 4);
    cubic.OffsetCuspPoint(own, d);
    ASSERT_GE(own.Count(), 1u);
    const double range = cubic.GetTMax() - cubic.GetTMin();
    auto cusps = [&](const MbCurve2D& c) {
        SArray<double> found(0, 4);
        c.OffsetCuspPoint(found, d);
        std::vector<double> v = ToVector(found);
        std::sort(v.begin(), v.end());
        return v;
    };
    auto expectTurnsBack = [&](const MbCurve2D& c, const std::vector<double>& got) {
        MbOffsetCurve offset(c, d);
        for (double t : got) {
            MbVector speed, basisSpeed;
            double u = t;
            offset.FirstDer(u, speed);
            u = t;
            c.FirstDer(u, basisSpeed);
            EXPECT_LT(speed.Length(), 1e-6 * basisSpeed.Length()) << t;
        }
    };
    // The cubic twice, and a line before a copy of the cubic.
    for (const bool lineFirst : {false, true}) {
        MbContour chain;
        if (lineFirst) chain.AddSegmentOrDeleteCurve(new MbLineSeg(MbCartPoint(-2, -1), MbCartPoint(0, 0)));
        else chain.AddSegmentOrDeleteCurve(new MbNurbs(cubic));
        const double off = chain.GetTMax();
        auto* second = new MbNurbs(cubic);
        MbCartPoint end, start;
        double te = chain.GetTMax(), ts = second->GetTMin();
        chain.PointOn(te, end);
        second->PointOn(ts, start);
        second->Move(MbVector(end.x - start.x, end.y - start.y));
        ASSERT_TRUE(chain.AddSegmentOrDeleteCurve(second));
        std::vector<double> want;
        for (double t : own) {
            if (!lineFirst) want.push_back(t);
            want.push_back(off + t);
        }
        std::sort(want.begin(), want.end());
        const std::vector<double> got = cusps(chain);
        ASSERT_EQ(got.size(), want.size()) << lineFirst;
        for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9 * range) << lineFirst;
        expectTurnsBack(chain, got);
    }
    // Reparametrised into [10, 10 + range / 2], with a cusp given before.
    MbReparamCurve moved(*new MbNurbs(cubic), 10.0, 10.0 + range / 2.0);
    SArray<double> found(0, 4);
    found.Add(cubic.GetTMax() + 20.0);
    moved.OffsetCuspPoint(found, d);
    ASSERT_EQ(found.Count(), own.Count() + 1);
    EXPECT_EQ(found[0], cubic.GetTMax() + 20.0);
    std::vector<double> mapped = ToVector(found);
    mapped.erase(mapped.begin());
    std::sort(mapped.begin(), mapped.end());
    for (size_t i = 0; i < own.Count(); ++i) EXPECT_NEAR(mapped[i], 10.0 + own[uint32_t(i)] / 2.0, 1e-9 * range);
    expectTurnsBack(moved, mapped);
}

// The tangents of a direction of a contour are found from its segments, and
// those of an offset from its basis and its cusps, not along the whole
// curve: each place the search along the whole curve finds is found (or,
// where the curve runs along the direction, a place of that stretch), and
// each place found has a tangent along the direction on a side or is a cusp
// (the offset's tangent turns back there). The chain holds a level line, a
// slanted one, a rational and a plain cubic, an offset past its cusps and an
// arc; open and closed, and offsets of it at both sides.
TEST(ContourGeometry, TangentsOfADirectionAsAlongTheWholeCurve) {
    auto chain = std::make_unique<MbContour>();
    auto append = [&](MbCurve2D* c) {
        if (chain->GetSegmentsCount() > 0) {
            double te = chain->GetTMax(), ts = c->GetTMin();
            MbCartPoint e, s;
            chain->PointOn(te, e);
            c->PointOn(ts, s);
            c->Move(MbVector(e.x - s.x, e.y - s.y));
        }
        ASSERT_TRUE(chain->AddSegmentOrDeleteCurve(c));
    };
    append(new MbNurbs(OpenCubic(true)));
    append(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1.5, 0)));
    append(new MbOffsetCurve(new MbNurbs(OpenCubic(false)), 0.8, true));
    append(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(2, 1)));
    append(new MbNurbs(QuarterCircle()));
    auto closedChain = std::unique_ptr<MbContour>(static_cast<MbContour*>(chain->Duplicate()));
    {
        double te = closedChain->GetTMax(), ts = closedChain->GetTMin();
        MbCartPoint e, s;
        closedChain->PointOn(te, e);
        closedChain->PointOn(ts, s);
        ASSERT_TRUE(closedChain->AddSegmentOrDeleteCurve(new MbLineSeg(e, s)));
    }
    const MbOffsetCurve outside(*closedChain, 0.3), inside(*closedChain, -0.5), openOffset(*chain, 0.4);
    // A line alone, as an offset's basis and as a contour's one segment.
    const MbLineSeg slanted(MbCartPoint(0, 0), MbCartPoint(2, 1));
    const MbOffsetCurve overLine(slanted, 0.5);
    const std::unique_ptr<MbContour> lineOnly = OpenChain({{0, 0}, {0, 3}});
    const MbCurve2D* curves[] = {chain.get(), closedChain.get(), &outside, &inside, &openOffset, &overLine,
                                 lineOnly.get()};
    const MbVector directions[] = {MbVector(1, 0), MbVector(0, 1), MbVector(1, 1), MbVector(0.3, -1),
                                   MbVector(2, 1)};
    for (const MbCurve2D* c : curves) {
        const double range = c->GetTMax() - c->GetTMin();
        MbRect box;
        c->AddYourGabaritTo(box);
        const double size = std::max(box.xmax - box.xmin, box.ymax - box.ymin);
        for (const MbVector& v : directions) {
            const std::string where = std::to_string(c->IsA()) + " " + std::to_string(v.x) + "," + std::to_string(v.y);
            SArray<double> whole(0, 8), fast(0, 8);
            c->MbCurve2D::Isoclinal(v, whole);
            c->Isoclinal(v, fast);
            MbVector unit = v;
            unit.Normalize();
            // t and u on one stretch along v: the points between on the line
            // through t's along v.
            auto sameStretch = [&](double t, double u) {
                const MbCartPoint p = PointAt(*c, t);
                for (int k = 1; k < 16; ++k)
                    if (!(std::fabs(unit.Cross(PointAt(*c, t + (u - t) * k / 16.0) - p)) <= 1e-9 * size)) return false;
                return true;
            };
            for (double t : whole) {
                bool found = false;
                for (double u : fast) found = found || std::fabs(u - t) <= 1e-7 * range || sameStretch(t, u);
                EXPECT_TRUE(found) << where << " t " << t;
            }
            for (double u : fast) {
                const double h = 1e-7 * range;
                const MbVector before = FirstDerAt(*c, u - h), after = FirstDerAt(*c, u + h), at = FirstDerAt(*c, u);
                auto along = [&](const MbVector& d) { return std::fabs(unit.Cross(d)) <= 1e-5 * d.Length(); };
                EXPECT_TRUE(along(before) || along(after) || along(at) || before.Dot(after) < 0.0)
                    << where << " u " << u;
            }
        }
    }
}

TEST(ContourGeometry, ClockwiseNearEdgesAndVertices) {
    auto cw = Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    EXPECT_EQ(cw->IsPointInside(MbCartPoint(1e-3, 0.5)), 1);
    EXPECT_EQ(cw->IsPointInside(MbCartPoint(1, 1)), 0);
    EXPECT_GT(MbContour::SignedDistance(*cw, MbCartPoint(1.5, 0.5)),
              0.0); // left of clockwise travel: outside
}

TEST(ContourGeometry, IsSameStraightRadius) {
    auto a = UnitSquare();
    auto b = Polygon({{1, 0}, {1, 1}, {0, 1}, {0, 0}});
    auto c = Polygon({{0, 0}, {0.5, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_TRUE(a->IsSame(*b));
    EXPECT_FALSE(a->IsSame(*c));
    MbContour e1, e2;
    EXPECT_FALSE(e1.IsSame(e2));

    EXPECT_TRUE(OpenChain({{0, 0}, {1, 1}, {3, 3}})->IsStraight());
    EXPECT_FALSE(OpenChain({{0, 0}, {1, 1}, {3, 2}})->IsStraight());
    EXPECT_FALSE(a->IsStraight());

    MbContour arc;
    arc.AddSegmentOrDeleteCurve(new MbArc(MbCartPoint(0, 0), 3.0, 0.0, 1.0, 1));
    EXPECT_DOUBLE_EQ(arc.GetRadius(), 3.0);
    EXPECT_DOUBLE_EQ(a->GetRadius(), 0.0);
}

}  // namespace contour_geometry_test
