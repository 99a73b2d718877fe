// Cutting hatch lines through boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/contours/contour.h"
#include "geometry/contours/hatch_intersect.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace hatch_test {

using namespace geotest;

namespace {

// An open chain of segments through the points.
std::unique_ptr<MbContour> Chain(std::initializer_list<MbCartPoint> points) {
    auto contour = std::make_unique<MbContour>();
    const MbCartPoint* prev = nullptr;
    for (const MbCartPoint& p : points) {
        if (prev) contour->AddSegmentOrDeleteCurve(new MbLineSeg(*prev, p));
        prev = &p;
    }
    return contour;
}

size_t Cut(double y, const MbCurve2D& boundary) {
    SArray<MbCartPoint> result;
    HatchIntersectLine(y, &boundary, result);
    return result.Count();
}

} // namespace

TEST(HatchLine, JointsCountByTheSideTheirPiecesLieOn) {
    struct Case {
        const char* what;
        std::unique_ptr<MbContour> boundary;
        size_t count;
    };
    Case cases[] = {
        {"rising through the joint", Chain({{0, -1}, {1, 0}, {2, 1}}), 1},
        {"low vertex on the line", Chain({{0, 1}, {1, 0}, {2, 1}}), 2},
        {"high vertex on the line", Chain({{0, -1}, {1, 0}, {2, -1}}), 0},
        {"horizontal piece on the line", Chain({{0, -1}, {1, 0}, {3, 0}, {4, 1}}), 1},
        {"crossings inside pieces", Chain({{0, -1}, {1, 1}, {2, -1}}), 2},
    };
    for (Case& c : cases) EXPECT_EQ(Cut(0.0, *c.boundary), c.count) << c.what;

    // The point reported for a rising joint is the joint itself.
    SArray<MbCartPoint> points;
    HatchIntersectLine(0.0, cases[0].boundary.get(), points);
    ASSERT_EQ(points.Count(), 1u);
    EXPECT_NEAR(points[0].x, 1.0, 1e-9);
}

TEST(HatchLine, ClosedPieceAtItsSeamNeedsNoProbe) {
    const MbCircle circle(MbCartPoint(0, 0), 1.0);
    SArray<MbCartPoint> result;
    HatchIntersectLine(0.0, &circle, result);
    ASSERT_EQ(result.Count(), 2u);
    EXPECT_NEAR(result[0].x, 1.0, 1e-9); // angle 0, the seam
    EXPECT_NEAR(result[1].x, -1.0, 1e-9);
    // Appended after what the array held.
    HatchIntersectLine(0.5, &circle, result);
    EXPECT_EQ(result.Count(), 4u);
}

TEST(HatchLine, ProbeOfAShortPieceLiesBeyondItsOtherEnd) {
    // The first piece is 0.1 long and falls to the joint; its probe from the
    // end (0.2 back) lies beyond its start, above the line: the joint counts
    // for it, not for the falling second piece.
    const auto boundary = Chain({{0, 0.1}, {0, 0}, {1, -1}});
    EXPECT_EQ(Cut(0.0, *boundary), 1u);
    const auto rising = Chain({{0, -0.1}, {0, 0}, {1, 1}});
    EXPECT_EQ(Cut(0.0, *rising), 1u);
}

TEST(HatchCircle, CrossingsTouchesAndJoints) {
    const MbCircle hatch(MbCartPoint(0, 0), 2.0);
    // A chain leaving the hatch circle at a joint on it: counted once, by the
    // piece inside.
    const auto chain = Chain({{0, 0}, {2, 0}, {4, 0}});
    SArray<MbCartPoint> result;
    HatchIntersectCircle(&hatch, chain.get(), result);
    ASSERT_EQ(result.Count(), 1u);
    EXPECT_NEAR(result[0].x, 2.0, 1e-9);

    // A boundary circle touching the hatch circle gives nothing.
    const MbCircle touching(MbCartPoint(3, 0), 1.0);
    SArray<MbCartPoint> none;
    HatchIntersectCircle(&hatch, &touching, none);
    EXPECT_EQ(none.Count(), 0u);

    // A boundary circle crossed at its seam (angle 0) keeps that crossing
    // whichever side its probe falls on.
    const MbCircle seam(MbCartPoint(1, 1), std::sqrt(3.0) - 1.0);
    SArray<MbCartPoint> both;
    HatchIntersectCircle(&hatch, &seam, both);
    EXPECT_EQ(both.Count(), 2u);
}

}  // namespace hatch_test
