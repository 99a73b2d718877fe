// Offsets of contours and curves, zero corners, fillets and chamfers.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"
#include "geometry/splines/polyline.h"

namespace contour_offset_test {

using namespace geotest;

namespace {

// Offsets contours and single curves by known distances and compares lengths, areas and segment
// counts with values worked out by hand. The 10 by 10 square runs counter-clockwise, so a positive
// distance goes to its left, inside, and a negative one outside. The contour's Equid puts outer
// results in the first array and inner ones in the second; its third argument picks 0 for inner, 1
// for outer and 2 for both. The corner tests edit a contour in place through an index passed by
// reference, which a successful edit moves on to the last segment inserted.
std::unique_ptr<MbContour> Square10() { return Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}); }

int CountKind(const MbContour& c, int kind) {
    int n = 0;
    for (size_t i = 0; i < c.GetSegmentsCount(); ++i) n += c.GetSegment(i)->IsA() == kind;
    return n;
}

const MbContour& AsContour(const MbCurve2D* c) {
    EXPECT_EQ(c->IsA(), ct_Contour);
    return static_cast<const MbContour&>(*c);
}

} // namespace

TEST(ContourOffset, InnerSquare) {
    auto sq = Square10();
    PArray<MbCurve2D> res1, res2;
    // Each side moves in by 1, leaving 8 by 8: length 32 and area 64. The area is compared without
    // its sign, so the direction of the result is left open.
    sq->Equid(1.0, 0.0, 0, true, res1, res2);
    EXPECT_EQ(res1.Count(), 0u);
    ASSERT_EQ(res2.Count(), 1u);
    const MbContour& in = AsContour(res2[0]);
    EXPECT_EQ(in.GetSegmentsCount(), 4u);
    EXPECT_TRUE(in.IsClosed());
    EXPECT_NEAR(in.GetMetricLength(), 32.0, 1e-6);
    EXPECT_NEAR(std::fabs(in.Area()), 64.0, 1e-6);
}

TEST(ContourOffset, OuterRoundedAndSharp) {
    auto sq = Square10();
    PArray<MbCurve2D> res1, res2;
    // The shifted sides part at each corner and a quarter arc of radius 1 fills the gap; the four
    // arcs add up to one full turn, 2 pi.
    sq->Equid(0.0, 1.0, 1, true, res1, res2);
    ASSERT_EQ(res1.Count(), 1u);
    EXPECT_EQ(res2.Count(), 0u);
    const MbContour& round = AsContour(res1[0]);
    EXPECT_EQ(round.GetSegmentsCount(), 8u);
    EXPECT_EQ(CountKind(round, ct_Arc), 4);
    EXPECT_TRUE(round.IsClosed());
    EXPECT_NEAR(round.GetMetricLength(), 40.0 + 2.0 * std::numbers::pi, 1e-6);

    PArray<MbCurve2D> s1, s2;
    // With the rounding flag off, each side is carried on by 1 at both ends to meet its neighbour:
    // 40 + 8 x 1 = 48.
    sq->Equid(0.0, 1.0, 1, false, s1, s2);
    ASSERT_EQ(s1.Count(), 1u);
    const MbContour& sharp = AsContour(s1[0]);
    EXPECT_EQ(sharp.GetSegmentsCount(), 12u); // four sides and eight extensions
    EXPECT_NEAR(sharp.GetMetricLength(), 48.0, 1e-6);
    MbRect box;
    sharp.AddYourGabaritTo(box);
    EXPECT_NEAR(box.xmin, -1.0, 1e-9);
    EXPECT_NEAR(box.xmax, 11.0, 1e-9);
}

TEST(ContourOffset, BothSidesAndFreeEquidOrder) {
    auto sq = Square10();
    PArray<MbCurve2D> res1, res2;
    sq->Equid(1.0, 1.0, 2, true, res1, res2);
    ASSERT_EQ(res1.Count(), 1u);
    ASSERT_EQ(res2.Count(), 1u);
    EXPECT_GT(res1[0]->GetMetricLength(), res2[0]->GetMetricLength()); // -d2 outside, +d1 inside

    // The single-curve path puts +d1 into res1 and -d2 into res2.
    MbCircle circle(MbCartPoint(0, 0), 5.0);
    PArray<MbCurve2D> c1, c2;
    // The radius of 5 shrinks to 4 in the first array and grows to 6 in the second, the reverse of
    // the contour above, so the array alone does not tell inner from outer.
    Equid(&circle, 1.0, 1.0, 2, true, false, c1, c2);
    ASSERT_EQ(c1.Count(), 1u);
    ASSERT_EQ(c2.Count(), 1u);
    EXPECT_NEAR(c1[0]->GetRadius(), 4.0, 1e-12);
    EXPECT_NEAR(c2[0]->GetRadius(), 6.0, 1e-12);

    // A polyline is offset as its contour.
    SArray<MbCartPoint> pts(0, 4);
    for (MbCartPoint p : {MbCartPoint(0, 0), MbCartPoint(10, 0), MbCartPoint(10, 10), MbCartPoint(0, 10)})
        pts.Add(p);
    // The flag closes the polyline, so four points give four sides. Its inner offset lands in the
    // second array, unlike the circle's.
    MbPolyline pl(pts, true);
    PArray<MbCurve2D> p1, p2;
    Equid(&pl, 1.0, 0.0, 0, true, false, p1, p2);
    ASSERT_EQ(p2.Count(), 1u);
    EXPECT_NEAR(p2[0]->GetMetricLength(), 32.0, 1e-6);
    // A null curve adds nothing, and the arrays are not cleared: the result of the call before is
    // still there.
    Equid(nullptr, 1.0, 1.0, 2, true, false, p1, p2);
    EXPECT_EQ(p2.Count(), 1u);
}

TEST(ContourOffset, NarrowNotchIsSwallowed) {
    // A square with a slot from the top down to 1.5 above the bottom: the
    // inner offset at 1 cuts it into two loops beside the slot.
    auto u = Polygon({{0, 0}, {10, 0}, {10, 10}, {5.25, 10}, {5.25, 1.5}, {4.75, 1.5}, {4.75, 10}, {0, 10}});
    PArray<MbCurve2D> res1, res2;
    u->Equid(1.0, 0.0, 0, true, res1, res2);
    ASSERT_GE(res2.Count(), 1u);
    // A leftover piece of the slot's offset would lie nearer than 1 to the source, so the middle
    // of each segment is measured against it.
    for (const MbCurve2D* c : res2) {
        const MbContour& piece = AsContour(c);
        for (size_t i = 0; i < piece.GetSegmentsCount(); ++i) {
            const MbCurve2D& s = *piece.GetSegment(i);
            EXPECT_GE(u->DistanceToPoint(PointAt(s, (s.GetTMin() + s.GetTMax()) / 2)), 1.0 - 1e-6);
        }
    }
    // Grown by 1, the slot covers x from 3.75 to 6.25 and reaches down to y = 0.5, below the inner
    // edge at y = 1, so it parts the inside in two.
    ASSERT_EQ(res2.Count(), 2u);
    for (const MbCurve2D* c : res2) {
        // The left loop spans 1 to 3.75 across and 1 to 9 up, area 22, and the right one mirrors
        // it. Below y = 1.5 a strip of 1 by 0.5, less the part within the corner's circle,
        // sqrt(0.75) / 4 + pi / 12, adds about 0.0217.
        EXPECT_TRUE(c->IsClosed());
        // 2.75 x 8 and the sliver under the rounded slot corner.
        EXPECT_NEAR(std::fabs(AsContour(c).Area()),
                    22.0 + 0.5 - std::sqrt(0.75) / 4.0 - std::numbers::pi / 12.0, 1e-4);
    }

    // Outside, a notch narrower than twice the distance is bridged over.
    PArray<MbCurve2D> out1, out2;
    // The slot is 0.5 wide and its sides each move 1 into it, so they pass each other and drop
    // out. The outline left is a plain 12 by 12 square.
    u->Equid(0.0, 1.0, 1, false, out1, out2);
    ASSERT_GE(out1.Count(), 1u);
    EXPECT_TRUE(out1[0]->IsClosed());
    EXPECT_NEAR(std::fabs(AsContour(out1[0]).Area()), 144.0, 1e-6);
}

TEST(ContourOffset, OffsetJoinsWithArcs) {
    auto sq = Square10();
    // The result is a new curve that the caller owns; the square itself must keep its four
    // segments.
    std::unique_ptr<MbCurve2D> off(sq->Offset(-1.0));
    const MbContour& c = AsContour(off.get());
    EXPECT_EQ(c.GetSegmentsCount(), 8u);
    EXPECT_EQ(CountKind(c, ct_Arc), 4);
    EXPECT_TRUE(c.CheckConnection());
    EXPECT_EQ(sq->GetSegmentsCount(), 4u);
}

TEST(ContourOffset, ZeroCorners) {
    auto sq = Square10();
    // The sign decides which corners need a join. Offset to the left, these left turns close up
    // and get nothing; to the right, each of the four gets one more segment.
    sq->FilletZero(1, false);
    EXPECT_EQ(sq->GetSegmentsCount(), 4u);
    sq->FilletZero(-1, false);
    EXPECT_EQ(sq->GetSegmentsCount(), 8u); // the closing corner too

    // 90 degrees: extensions of exactly |d|; 20 degrees: a bevel.
    auto right = Square10();
    int i = 0;
    // At 90 degrees the two extensions are 1 x tan(45 degrees) = 1 long and go in as segments 1
    // and 2, so the index ends on 2.
    right->ChamferTwoSegmentsZero(i, -1.0);
    EXPECT_EQ(i, 2);
    EXPECT_NEAR(right->GetSegment(1)->GetMetricLength(), 1.0, 1e-12);
    EXPECT_NEAR(right->GetSegment(2)->GetMetricLength(), 1.0, 1e-12);

    const double a = 20.0 * std::numbers::pi / 180.0;
    auto sharp = Polygon({{0, 0}, {10, 0}, {10 - 10 * std::cos(a), 10 * std::sin(a)}});
    i = 0;
    // A full mitre at 20 degrees would need extensions of 1 / tan(10 degrees), about 5.67. They
    // stop at 1.5 and a third segment joins their ends, so the index ends on 3.
    sharp->ChamferTwoSegmentsZero(i, -1.0);
    EXPECT_EQ(i, 3);
    EXPECT_NEAR(sharp->GetSegment(1)->GetMetricLength(), 1.5, 1e-12);
}

TEST(ContourOffset, SharpCornerGetsBevel) {
    // An isosceles triangle with a 20 degree apex at (10, 0): mitred outer
    // offset with a bevel at the apex only (3 sides, 2 + 2 extensions, and
    // 2 extensions with the bevel between them).
    const double a = 20.0 * std::numbers::pi / 180.0;
    auto tri = Polygon({{0, 0}, {10, 0}, {10 - 10 * std::cos(a), 10 * std::sin(a)}});
    PArray<MbCurve2D> res1, res2;
    // The base corners of 80 degrees need extensions of only 1 / tan(40 degrees), about 1.19,
    // which stay under 1.5 and meet without a bevel.
    tri->Equid(0.0, 1.0, 1, false, res1, res2);
    ASSERT_EQ(res1.Count(), 1u);
    const MbContour& out = AsContour(res1[0]);
    EXPECT_EQ(out.GetSegmentsCount(), 10u);
    EXPECT_TRUE(out.IsClosed());
    EXPECT_TRUE(out.CheckConnection());
    MbRect box;
    out.AddYourGabaritTo(box);
    // An uncut mitre would put the tip near x = 15.67.
    EXPECT_LT(box.xmax, 10.0 + 1.5 + 1.0); // the bevel cuts the mitre short
}

TEST(ContourOffset, InsertCrossPointsOnBowTie) {
    auto bow = Polygon({{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    // The diagonals cross at (1, 1) and each is split there, giving 4 + 2 = 6 segments. The length
    // stays that of two sides of 2 and two diagonals of 2 sqrt(2).
    EXPECT_TRUE(bow->InsertCrossPoints());
    EXPECT_EQ(bow->GetSegmentsCount(), 6u);
    bow->Calculate();
    EXPECT_TRUE(bow->CheckConnection());
    EXPECT_NEAR(bow->GetMetricLength(), 4.0 + 4.0 * std::sqrt(2.0), 1e-9);
}

// A polyline whose points reach 1e300 and back along nearly the same lines,
// among subnormal ones: the pieces of its offset overlap far from the
// origin, where rounding places their crossings beside their ends, and cut
// one another without end. The cutting is bounded; the offsets given are
// few pieces.
TEST(ContourOffset, CuttingOfPiecesOverlappingFarOutIsBounded) {
    SArray<MbCartPoint> points;
    for (const MbCartPoint& p :
         std::initializer_list<MbCartPoint>{{0, 4.5569512622227484e-305},
                                            {1.7957041373733899e-307, 4.5569512622227484e-305},
                                            {6.7424294326888735e-310, 3.3265311250063677e-111},
                                            {4.0742319186533228e-312, 1.3610613627988192e-312},
                                            {4.0804487031971664e-312, -1.0288130848219106e-314},
                                            {2.8152836458108025e-309, 2.1131781295857477e+272},
                                            {1.8280428896126122e-322, 0},
                                            {0, 8.1066291169631733e-320},
                                            {0, 8.1066291169631733e-320},
                                            {8.1066291169631733e-320, 0},
                                            {8.1066291169631733e-320, 1.8584250879518321e-39},
                                            {1.858424446677822e-39, 1.2976831814278677e-318},
                                            {5.7794426189823716e-275, 1.117362903258828e-248},
                                            {1.0000000000000001e+300, 1.0000019160066972e+300},
                                            {-1.0000000000000001e+300, -8.7443258509535935e+299},
                                            {30.283185307179586, -1},
                                            {2.7813423231353061e-309, 1.9234696259630832e-306},
                                            {1.9236434645862094e-306, 5.5735114576781354e-309},
                                            {5.7794426189800731e-275, 1.117362903258828e-248},
                                            {1.0000000000000001e+300, 1.0000000000000001e+300},
                                            {1.3693505576105619e-312, 3.9217376510820994e+202},
                                            {-3.1050361846014289e+231, 6.4066659045860126e-145},
                                            {4.7794781840828813e-299, 3.0760435411492142e-315},
                                            {5.4535291827807498e-312, 1.3911592206014525e-309},
                                            {3.198815304754698e-308, 1.7804325580649963e-307},
                                            {-2.1482039099660225e+139, -2.1482046286569577e+139},
                                            {0, 9.4666897489256769e-141},
                                            {-2.0000000000000009, 3.8620489176489125e-311},
                                            {7.7468171457786723e-304, 0},
                                            {3.1990869025265886e-308, 2.4021655477905625e-313},
                                            {0, 4.0742319186533228e-312},
                                            {7.6262461745244188e-315, 3.7857669957364968e-270},
                                            {3.1620201333839779e-322, 1.288229753919445e-231},
                                            {3.1620201333839779e-322, 4.3836186980168061e-193},
                                            {7.6391848506370005e-313, 17.000000000058151},
                                            {7.7468171525624276e-304, 8.4295946817953224e+252},
                                            {-6.617371592902565e+95, 5.434722104253712e-323},
                                            {1.9762625833649862e-323, 1.356751058848421e-312}})
        points.Add(p);
    auto* polyline = new MbPolyline(points, false);
    // The test holds its own reference across the call and gives it back after the results are
    // counted.
    polyline->AddRef();
    PArray<MbCurve2D> res1, res2;
    Equid(polyline, 1.0, 1.0, 2, true, false, res1, res2);
    size_t pieces = 0;
    for (const PArray<MbCurve2D>* res : {&res1, &res2})
        for (const MbCurve2D* c : *res) pieces += AsContour(c).GetSegmentsCount();
    EXPECT_LT(pieces, 1000u);
    polyline->Release();
}

TEST(ContourOffset, CreateNewContoursChains) {
    MbContour c;
    c.SegmentsAdd(*new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 0)));
    c.SegmentsAdd(*new MbLineSeg(MbCartPoint(5, 5), MbCartPoint(6, 5)));
    // This segment starts where the first one ends, although another was added in between, so
    // chains form by matching ends and not by order of adding. The source is left empty.
    c.SegmentsAdd(*new MbLineSeg(MbCartPoint(1, 0), MbCartPoint(1, 1)));
    PArray<MbCurve2D> res;
    c.CreateNewContours(res);
    EXPECT_EQ(c.GetSegmentsCount(), 0u);
    ASSERT_EQ(res.Count(), 2u);
    EXPECT_EQ(AsContour(res[0]).GetSegmentsCount(), 2u);
    EXPECT_EQ(AsContour(res[1]).GetSegmentsCount(), 1u);
}

TEST(ContourOffset, Fillet) {
    auto sq = Square10();
    int i = 0;
    // At a right angle the fillet takes its radius off each side: 10 - 2 = 8, with the centre at
    // (10 - 2, 0 + 2). The arc goes in at index 1 and pushes the next side to 2.
    ASSERT_TRUE(sq->FilletTwoSegments(i, 2.0));
    EXPECT_EQ(i, 1);
    sq->Calculate();
    EXPECT_EQ(sq->GetSegment(1)->IsA(), ct_Arc);
    MbCartPoint centre;
    sq->GetSegment(1)->GetCentre(centre);
    EXPECT_NEAR(centre.x, 8.0, 1e-6);
    EXPECT_NEAR(centre.y, 2.0, 1e-6);
    EXPECT_NEAR(sq->GetSegment(0)->GetMetricLength(), 8.0, 1e-6);
    EXPECT_NEAR(sq->GetSegment(2)->GetMetricLength(), 8.0, 1e-6);
    EXPECT_TRUE(sq->CheckConnection());

    auto straight = Polygon({{0, 0}, {1, 0}, {2, 0}, {1, 1}});
    i = 0;
    // Segments 0 and 1 lie on one line, so there is no corner to round, and the refusal leaves
    // index and segments as they were.
    EXPECT_FALSE(straight->FilletTwoSegments(i, 0.5));
    EXPECT_EQ(i, 0);
    EXPECT_EQ(straight->GetSegmentsCount(), 4u);
}

TEST(ContourOffset, Chamfer) {
    for (bool firstIsCurrent : {true, false}) {
        auto sq = Square10();
        int i = 0;
        // The last flag says whether the cut of 1 goes to the segment at the index or to the one
        // after it; the cut of 2 goes to the other, so the lengths 9 and 8 swap.
        ASSERT_TRUE(sq->ChamferTwoSegments(i, 1.0, 2.0, false, firstIsCurrent));
        EXPECT_EQ(i, 1);
        EXPECT_NEAR(sq->GetSegment(0)->GetMetricLength(), firstIsCurrent ? 9.0 : 8.0, 1e-6);
        EXPECT_NEAR(sq->GetSegment(2)->GetMetricLength(), firstIsCurrent ? 8.0 : 9.0, 1e-6);
        sq->Calculate();
        EXPECT_TRUE(sq->CheckConnection());
    }
    // By angle: 45 degrees from the first cut gives equal legs.
    auto sq = Square10();
    int i = 0;
    // With the angle flag set, the second number is an angle in radians: the other leg is 1 x
    // tan(pi / 4) = 1, which leaves 9.
    ASSERT_TRUE(sq->ChamferTwoSegments(i, 1.0, std::numbers::pi / 4, true, true));
    EXPECT_NEAR(sq->GetSegment(2)->GetMetricLength(), 9.0, 1e-6);
}

}  // namespace contour_offset_test
