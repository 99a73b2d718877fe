// Break records and the break answers of the curve root and the trimmed
// curve.
#include <gtest/gtest.h>

#include "geometry/curves/line.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace break_info_test {

using namespace geotest;

namespace {

// Builds a record whose breaks all have the kind br_First. Reset comes before the appends, which
// then fill params and kinds in step, in the order given.
MbBreakInfo Record(std::initializer_list<double> params, bool closed = false, double period = 0.0) {
    MbBreakInfo info;
    info.Reset(closed, period);
    for (double p : params) info.Append(p, br_First);
    return info;
}

} // namespace

// The lower index is the last break strictly below t and the upper one the first break at or above
// it, with -1 where there is none. For t = 1.0 in {0, 1, 3} this gives 0 and 1, since a break
// equal to t counts as the upper one.
TEST(BreakInfo, FindBoundAroundBreaks) {
    const MbBreakInfo info = Record({0.0, 1.0, 3.0});
    struct Case {
        double t;
        int lower, upper;
    } cases[] = {{2.0, 1, 2}, {0.0, -1, 0}, {-1.0, -1, 0}, {4.0, 2, -1},
                 {1.0, 0, 1}, {0.5, 0, 1},  {3.0, 1, 2}};
    for (const Case& c : cases) {
        // The value 7 is no valid answer here, so an output left unwritten shows up.
        int lower = 7, upper = 7;
        info.FindBound(c.t, lower, upper);
        EXPECT_EQ(lower, c.lower) << c.t;
        EXPECT_EQ(upper, c.upper) << c.t;
    }
    // The hint of one search never misleads the next, forwards or back.
    for (double t : {2.5, 0.2, 2.9, 1.0, 0.9}) {
        // One record serves all these searches, so a remembered position would carry over. Each t
        // lies strictly between the first and last break, so neither index is -1 and both can be
        // used to read params.
        int lower, upper;
        info.FindBound(t, lower, upper);
        EXPECT_LT(info.params[uint32_t(lower)], t);
        EXPECT_GE(info.params[uint32_t(upper)], t);
    }
    int lower = 7, upper = 7;
    MbBreakInfo().FindBound(1.0, lower, upper);
    EXPECT_EQ(lower, -1);
    EXPECT_EQ(upper, -1);
}

TEST(BreakInfo, TrimmedKeepsTheBreaksWithin) {
    MbBreakInfo open = Record({0.0, 1.0, 3.0});
    open.Trimmed(0.5, 2.5);
    EXPECT_EQ(ToVector(open.params), std::vector<double>{1.0});
    EXPECT_EQ(open.kinds.Count(), 1u);

    // A closed record folds each break into [t1, t1 + period] first.
    MbBreakInfo closed = Record({0.0, 1.0, 3.0}, true, 4.0);
    // With period 4 the window starts at 2.5, so 0 becomes 4 and is kept, 1 becomes 5 and falls
    // outside, and 3 stays. The survivors keep their stored order, which is why 4 comes before 3.
    closed.Trimmed(2.5, 4.5);
    EXPECT_EQ(ToVector(closed.params), (std::vector<double>{4.0, 3.0}));
}

TEST(BreakInfo, AddAppendsOnlyBeyondTheLastBreak) {
    // Measured from the last break 2.0, the value 1.0 lies behind it and 2.0 + 1e-7 is too near to
    // be a new one, while 2.0 + 3e-7 is far enough.
    MbBreakInfo other = Record({1.0, 2.0 + 1e-7, 2.0 + 3e-7, 5.0});
    other.kinds[3] = br_Third;
    MbBreakInfo info = Record({0.0, 2.0});
    info.Add(other);
    EXPECT_EQ(ToVector(info.params), (std::vector<double>{0.0, 2.0, 2.0 + 3e-7, 5.0}));
    EXPECT_EQ(info.kinds[3], br_Third);

    MbBreakInfo empty;
    empty.closed = true;
    empty.Add(other);
    EXPECT_EQ(ToVector(empty.params), ToVector(other.params)) << "an empty record takes the lists whole";
    EXPECT_EQ(empty.kinds.Count(), 4u);
    EXPECT_TRUE(empty.closed) << "closed and period are not copied";
    // Adding an empty record must leave the four breaks as they are.
    info.Add(MbBreakInfo());
    EXPECT_EQ(info.Count(), 4u);
}

TEST(BreakInfo, RootAnswerListsTheEndsOfOpenCurves) {
    MbBreakInfo info;
    ASSERT_TRUE(Owned(Straight10())->GetBreakInfo(info));
    EXPECT_EQ(ToVector(info.params), (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(info.kinds[0], br_Second);
    EXPECT_FALSE(info.closed);
    // The same record is used again, so the two ends listed for the straight curve must be gone. A
    // closed curve has no ends to list and reports its period instead.
    ASSERT_TRUE(Owned(Ellipse(2.0, 1.0))->GetBreakInfo(info));
    EXPECT_EQ(info.Count(), 0u);
    EXPECT_TRUE(info.closed);
    EXPECT_DOUBLE_EQ(info.period, 2.0 * kPi);
}

TEST(BreakInfo, StraightCurvesHaveNoBreaks) {
    MbBreakInfo info;
    info.Append(4.0, br_First); // a record is emptied by every answer
    ASSERT_TRUE(MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 0)).GetBreakInfo(info));
    EXPECT_EQ(info.Count(), 0u);
    info.Append(4.0, br_First);
    ASSERT_TRUE(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 0)).GetBreakInfo(info));
    EXPECT_EQ(info.Count(), 0u) << "the same segment as a piece of a line";
    ASSERT_TRUE(MbLine().GetBreakInfo(info));
    EXPECT_EQ(info.Count(), 0u);
}

// A piece lists the breaks of its basis on the piece only, ascending in its
// own parameter, whatever its sense.
TEST(BreakInfo, PieceListsItsOwnBreaksAscending) {
    // The basis has its kink at parameter 1.0. A break at s on the basis appears on the piece at
    // |s - t1|: the piece from 2.0 back to 0.5 has it at 1.0, and the piece from 1.8 back to 0.3
    // at 0.8.
    Owned kinked(new KinkedCurve());
    struct Case {
        double t1, t2;
        int sense;
        std::vector<double> params;
        std::vector<MbBreakItem> kinds;
    } cases[] = {
        {1.2, 1.8, 1, {}, {}},                             // without the kink
        {0.5, 2.0, 1, {0.5, 1.5}, {br_First, br_Second}},  // the kink and the end
        {2.0, 0.5, -1, {0.0, 1.0}, {br_Second, br_First}}, // the same piece reversed
        {1.8, 0.3, -1, {0.8}, {br_First}},
    };
    for (const Case& c : cases) {
        Piece piece(*kinked, c.t1, c.t2, c.sense);
        MbBreakInfo info;
        ASSERT_TRUE(piece.GetBreakInfo(info));
        EXPECT_EQ(ToVector(info.params), c.params) << c.t1 << ".." << c.t2;
        std::vector<MbBreakItem> kinds(info.kinds.begin(), info.kinds.end());
        EXPECT_EQ(kinds, c.kinds) << c.t1 << ".." << c.t2;
        EXPECT_FALSE(info.closed);
    }
}

TEST(BreakInfo, GabaritOfAPieceWithoutTheKinkStaysOnThePiece) {
    Owned kinked(new KinkedCurve());
    Piece piece(*kinked, 1.2, 1.8, 1);
    MbRect r;
    piece.CalculateGabarit(r);
    EXPECT_NEAR(r.xmin, 1.2, 1e-12);
    EXPECT_NEAR(r.xmax, 1.8, 1e-12);
    EXPECT_NEAR(r.ymax, 0.9, 1e-12) << "the kink at height 1 lies off the piece";
    EXPECT_NEAR(r.ymin, 0.6, 1e-12);

    // This piece runs over the kink. Its ends have heights 0.6 and 0.3, so a box taken from the
    // ends alone would miss the peak of 1.0 between them.
    Piece reversed(*kinked, 1.8, 0.3, -1);
    reversed.CalculateGabarit(r);
    EXPECT_EQ(r.ymax, 1.0) << "the kink on the piece";
    EXPECT_NEAR(r.xmin, 0.3, 1e-12);
    EXPECT_NEAR(r.ymin, 0.3, 1e-12);
}

}  // namespace break_info_test
