// Helpers of the point-defined curves: parameter searches, trimming regions,
// degeneracy tests, knot vectors and the circle's rational cubic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/spline_helpers.h"

namespace spline_helpers_test {

namespace {

// Checks the free helper functions behind the point-defined curves, comparing their results with
// small hand-worked cases. Inputs are built as SArray values through Arr and read back through
// Vec, so whole arrays are compared exactly with gtest's vector equality, while computed
// coordinates mostly get a tolerance. Many helpers return a status and write their real answer
// into reference arguments, so the tests look at both, and at what stays untouched on refusal.
// Each test builds its own data and needs no other test to have run.
constexpr double pi = std::numbers::pi;

SArray<double> Arr(std::initializer_list<double> list) {
    SArray<double> a;
    for (double v : list) a.Add(v);
    return a;
}

std::vector<double> Vec(const SArray<double>& a) { return std::vector<double>(a.begin(), a.end()); }

} // namespace

TEST(ArFind, LowerBoundFromAnyHint) {
    SArray<double> a;
    for (int i = 0; i < 40; ++i) a.Add(i / 2); // pairs of equal values 0,0,1,1,...
    int index = 0;
    SArray<double> empty;
    EXPECT_FALSE(ArFind(empty, 1.0, index));
    EXPECT_EQ(index, 0);
    const double ts[] = {-1.0, 0.0, 0.5, 3.0, 7.25, 19.0, 19.5, 25.0};
    const int hints[] = {-3, 0, 5, 12, 20, 31, 39, 40, 100};
    // The pairs make the answer depend on taking the first of two equal values: 3.0 gives 6, 7.25
    // gives 16. Values above 19 give 40, one past the last element, so a caller must not index
    // with the result unchecked.
    for (double t : ts) {
        const int expected = int(std::lower_bound(a.begin(), a.end(), t) - a.begin());
        for (int h : hints) {
            // The call overwrites its hint with the answer, so the hint is set again for each
            // search. Hints below 0 or beyond the last index are allowed and must not change the
            // result.
            index = h;
            ASSERT_TRUE(ArFind(a, t, index));
            EXPECT_EQ(index, expected) << "t " << t << " hint " << h;
        }
    }
}

TEST(ParameterArrays, RescaleWrapChordAndInvert) {
    SArray<double> a = Arr({0, 1, 3, 4});
    // The map is linear: the old range 0 to 4 becomes 10 to 18, a factor of 2, so 1 goes to 12 and
    // 3 to 16.
    SetLimitParam(a, 10, 18);
    EXPECT_EQ(Vec(a), (std::vector<double>{10, 12, 16, 18}));
    SArray<double> flat = Arr({1, 1, 1});
    SetLimitParam(flat, 0, 5); // no old range: unchanged
    EXPECT_EQ(Vec(flat), (std::vector<double>{1, 1, 1}));

    double t = 12.5;
    // With the flag set, the parameter is folded by whole periods: 12.5 less two periods of 5 is
    // 2.5. Without it, the value is moved to the nearest end.
    SetInParamRgn(0, 5, true, t);
    EXPECT_DOUBLE_EQ(t, 2.5);
    t = -1;
    SetInParamRgn(0, 5, false, t);
    EXPECT_EQ(t, 0);
    t = std::numeric_limits<double>::infinity();
    SetInParamRgn(0, 5, true, t); // ends at once, inside the range
    EXPECT_TRUE(t >= 0 && t <= 5);

    SArray<MbCartPoint> pts;
    pts.Add(MbCartPoint(0, 0));
    pts.Add(MbCartPoint(3, 4));
    pts.Add(MbCartPoint(3, 0));
    // The chords are 5 and 4 long and the closing one 3, so the running sums are 0, 5, 9, 12. The
    // -7 already there shows that the sums start from 0 and not from the last stored value.
    SArray<double> chords = Arr({-7});
    CreateChordParam(pts, chords, true);
    EXPECT_EQ(Vec(chords), (std::vector<double>{-7, 0, 5, 9, 12})); // appended, closing chord last

    // A start index below 0 acts as 0, so only the first two points trade places and the third
    // stays.
    ArInvert(-5, 1, pts);
    EXPECT_EQ(pts[0], MbCartPoint(3, 4));
    EXPECT_EQ(pts[1], MbCartPoint(0, 0));
    EXPECT_EQ(pts[2], MbCartPoint(3, 0));
}

TEST(TrimmedRegion, ClosedAndOpenCases) {
    // The range is 0 to 10 in each case. On a closed curve 12 folds to 2, and an end below the
    // start, as in 7 to 2, means a region across the seam. An open curve refuses that order, and
    // it refuses an empty region. Ends within the tolerance of the limits are snapped onto them.
    struct Case {
        bool closed;
        MbCartPoint in;
        bool result;
        MbCartPoint out;
        bool whole, across;
    } cases[] = {
        {true, {12, 3}, true, {2, 3}, false, false},
        {true, {10, 0}, true, {0, 0}, true, true},
        {true, {7, 2}, true, {7, 2}, false, true},
        {true, {0, 10}, true, {0, 10}, true, false},
        {false, {5, 5}, false, {5, 5}, false, false},
        {false, {6, 2}, false, {6, 2}, false, false},
        {false, {5e-9, 10 - 5e-9}, true, {0, 10}, true, false},
    };
    for (const Case& c : cases) {
        MbCartPoint region = c.in;
        bool whole = false, across = false;
        EXPECT_EQ(CheckTrimmedRgn(0, 10, c.closed, region, whole, across), c.result)
            << c.in.x << " " << c.in.y;
        EXPECT_NEAR(region.x, c.out.x, 1e-12);
        EXPECT_NEAR(region.y, c.out.y, 1e-12);
        // The two flags carry meaning only when the region is accepted, so refused cases leave
        // them unchecked.
        if (c.result) {
            EXPECT_EQ(whole, c.whole) << c.in.x << " " << c.in.y;
            EXPECT_EQ(across, c.across) << c.in.x << " " << c.in.y;
        }
    }
}

TEST(PointSets, ConfluenceAndStraightness) {
    auto pts = [](std::initializer_list<MbCartPoint> l) {
        SArray<MbCartPoint> a;
        for (const MbCartPoint& p : l) a.Add(p);
        return a;
    };
    EXPECT_TRUE(IsPointConfluent(pts({{0, 0}, {1e-7, 0}})));
    // The two distances enclose the tolerance: 1e-7 still counts as one point, 3e-7 does not.
    EXPECT_FALSE(IsPointConfluent(pts({{0, 0}, {3e-7, 0}})));
    EXPECT_TRUE(IsPointConfluent(pts({{5, 5}})));

    // A single point is confluent but defines no line, whereas two coinciding points are accepted
    // as lying on one.
    EXPECT_FALSE(IsPointOnLine(pts({{0, 0}})));
    EXPECT_TRUE(IsPointOnLine(pts({{1, 1}, {1, 1}})));
    EXPECT_TRUE(IsPointOnLine(pts({{0, 0}, {1, 1}, {3, 3}})));
    EXPECT_FALSE(IsPointOnLine(pts({{0, 0}, {1, 1.1}, {3, 3}})));

    const SArray<MbCartPoint> line = pts({{0, 0}, {1, 1}, {3, 3}});
    // Indices outside the array are brought to its ends, so -2 and 9 select points 0 and 2. The
    // caller owns the returned segment.
    std::unique_ptr<MbCurve2D> seg(CreateLine2D(-2, 9, line, false));
    ASSERT_NE(seg, nullptr);
    auto* s = dynamic_cast<MbLineSegment*>(seg.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->point1, MbCartPoint(0, 0));
    EXPECT_EQ(s->point2, MbCartPoint(3, 3));
    EXPECT_EQ(CreateLine2D(0, 2, line, true), nullptr);
    EXPECT_EQ(CreateLine2D(2, 2, line, false), nullptr);
}

TEST(KnotVectors, MultiplicitiesRepairAndTrimming) {
    SArray<double> knots;
    int m44[] = {4, 4};
    double v01[] = {0, 1}, v11[] = {1, 1};
    // Multiplicities 4 and 4 give eight knots; the returned 7 is the index of the last one. Zero
    // stands for refusal, here for equal knot values and for a multiplicity below 1.
    EXPECT_EQ(ParasolidInitKnots(knots, 4, m44, v01, 2), 7);
    EXPECT_EQ(Vec(knots), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    EXPECT_EQ(ParasolidInitKnots(knots, 4, m44, v11, 2), 0);
    int bad[] = {4, 0};
    SArray<double> untouched = Arr({9});
    EXPECT_EQ(ParasolidInitKnots(untouched, 4, bad, v01, 2), 0);
    EXPECT_EQ(Vec(untouched), (std::vector<double>{9})); // tested before anything changes

    // For order 4 the first four knots must be equal, so the 1 at index 3 becomes 0. True means
    // that the vector was changed; false covers both one already clamped and one too short to
    // repair.
    SArray<double> k = Arr({0, 0, 0, 1, 2, 2, 2, 2});
    EXPECT_TRUE(CheckNurbsKnots(k, 4, false));
    EXPECT_EQ(Vec(k), (std::vector<double>{0, 0, 0, 0, 2, 2, 2, 2}));
    SArray<double> clamped = Arr({0, 0, 0, 0, 1, 2, 2, 2, 2});
    EXPECT_FALSE(CheckNurbsKnots(clamped, 4, false));
    SArray<double> shortVector = Arr({0, 1, 2});
    EXPECT_FALSE(CheckNurbsKnots(shortVector, 4, false));

    int first = -9, last = -9;
    // Only knots strictly inside the region count: between 1 and 3 that is index 2 alone, so first
    // and last agree.
    TrimmedKnots(1e-8, Arr({0, 1, 2, 3}), 1, 3, false, first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 2);
    TrimmedKnots(1e-8, Arr({0, 1, 2, 3}), 2.5, 0.5, true, first, last);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 4); // across the seam: index 0 taken modulo the count
}

TEST(KnotVectors, BinomialRowsOfDegreeElevation) {
    // The array starts without ownership and the call switches it on, so the rows are freed with
    // the array. The end rows stay null, since degree elevation keeps the end poles, and must be
    // tested before use.
    PArray<SArray<double>> rows(0, 1, false);
    int raise = 0, newDegree = 0, degree = 0;
    ASSERT_TRUE(GetBinomialMatrix(3, 4, rows, raise, newDegree, degree)); // quadratic to cubic
    EXPECT_EQ(raise, 1);
    EXPECT_EQ(newDegree, 3);
    EXPECT_EQ(degree, 2);
    ASSERT_EQ(rows.Count(), 4u);
    EXPECT_EQ(rows[0], nullptr);
    EXPECT_EQ(rows[3], nullptr);
    // Elevating degree 2 by one: row i holds i/3 and 1 - i/3 at j = i - 1, i.
    EXPECT_NEAR((*rows[1])[0], 1.0 / 3.0, 1e-15);
    EXPECT_NEAR((*rows[1])[1], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR((*rows[1])[2], 0.0, 1e-15);
    EXPECT_NEAR((*rows[2])[1], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR((*rows[2])[2], 1.0 / 3.0, 1e-15);
    EXPECT_TRUE(rows.Owns());
}

TEST(CircleNurbs, FullCircleAndTwoPieceArc) {
    SArray<double> knots, weights;
    SArray<MbCartPoint> poles;
    const double r = 2.0;
    CreateNURBS4FromUCircleNPar(knots, poles, weights, r, 0.0, 2.0 * pi);
    EXPECT_EQ(Vec(knots), (std::vector<double>{0, 0, 0, 0, pi, pi, pi, 2 * pi, 2 * pi, 2 * pi, 2 * pi}));
    // Each half turn is one rational cubic. At its middle all four weighted terms are equal, so y
    // is (0 + 4 + 4 + 0) / 4 = 2, the radius, and x is 0.
    const MbCartPoint expected[] = {{r, 0},       {r, 2 * r},  {-r, 2 * r}, {-r, 0},
                                    {-r, -2 * r}, {r, -2 * r}, {r, 0}};
    ASSERT_EQ(poles.Count(), 7u);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(poles[uint32_t(i)], expected[i]) << i;
    EXPECT_EQ(Vec(weights), (std::vector<double>{1, 1.0 / 3, 1.0 / 3, 1, 1.0 / 3, 1.0 / 3, 1}));

    // The end angle lies below the start, so a full turn is added and the range runs from 1.0 to
    // 0.5 + 2 pi, with the triple knot halfway. The arrays still hold the first circle, and the
    // counts show that it is replaced.
    CreateNURBS4FromUCircleNPar(knots, poles, weights, 1.0, 1.0, 0.5);
    ASSERT_EQ(knots.Count(), 11u);
    EXPECT_EQ(knots[0], 1.0);
    EXPECT_DOUBLE_EQ(knots[10], 0.5 + 2 * pi);
    EXPECT_DOUBLE_EQ(knots[5], (1.0 + 0.5 + 2 * pi) / 2);
    EXPECT_EQ(poles.Count(), 7u);
    // The end poles lie on the circle at the end angles.
    EXPECT_NEAR(poles[0].x, std::cos(1.0), 1e-15);
    EXPECT_NEAR(poles[6].y, std::sin(0.5), 1e-15);
}

}  // namespace spline_helpers_test
