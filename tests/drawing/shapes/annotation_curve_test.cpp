// Hide pairs: the merge of stretches and their transfer to another segment.
#include "drawing/shapes/annotation_curve.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/shapes/line_seg_obj.h"
#include "geometry/curves/arc.h"

namespace annotation_curve_test {

namespace {

using Pairs = std::vector<std::pair<double, double>>;

// Copies the pairs into plain std pairs so that EXPECT_EQ compares the whole list at once, with
// exact doubles and in list order.
Pairs Of(const SArray<MdHidePair>& a) {
    Pairs out;
    for (const MdHidePair& p : a) out.push_back({p.t1, p.t2});
    return out;
}

// An annotation curve over any kernel curve.
class ArcCurve : public MdAnnCurve {
public:
    // Takes ownership of c, so callers pass a freshly allocated curve and do not delete it.
    explicit ArcCurve(MbCurve2D* c) : curve(c) {}
    MbCurve2D* GetAnnMathCurve() override { return curve.get(); }
    std::unique_ptr<MbCurve2D> curve;
};

// The pairs in before are placed in the list as they are, while those in added go through
// AddHidePair one after another, so later ones meet the result of earlier ones.
struct MergeCase {
    Pairs before;
    std::vector<std::pair<double, double>> added;
    Pairs after;
};

class AddHidePair : public testing::TestWithParam<MergeCase> {};

TEST_P(AddHidePair, Merges) {
    const MergeCase& c = GetParam();
    // The segment is 10 long, and the limits expected below are 0 and 10: adding {8, 14} leaves
    // {8, 10}.
    MdAnnLineSeg seg(WsStyleId(1, WsStyleId::wsOptionStyle), MbCartPoint(0, 0), MbCartPoint(10, 0));
    // Adding to the list directly skips the merging and clamping, so each case starts from exactly
    // the list it states.
    for (auto [b, e] : c.before) seg.hidePairs.Add(MdHidePair{b, e});
    for (auto [a, b] : c.added) seg.AddHidePair(a, b);
    EXPECT_EQ(Of(seg.hidePairs), c.after);
}

// Touching is not symmetric: {1, 2} added to {0, 1} gives {0, 2}, but {0, 1} added to {1, 2} stays
// a separate pair in front of it.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddHidePair,
    testing::Values(MergeCase{{}, {{2, 1}}, {{1, 2}}},                               // ordered
                    MergeCase{{{0, 2}}, {{5, 5 + 1e-7}}, {{0, 2}}},                  // too short
                    MergeCase{{{0, 2}, {5, 6}}, {{1, 3}}, {{0, 3}, {5, 6}}},         // overlap
                    MergeCase{{{0, 2}, {5, 6}}, {{1, 3}, {1, 3}}, {{0, 3}, {5, 6}}}, // twice: one
                    MergeCase{{}, {{-4, 3}, {8, 14}}, {{0, 3}, {8, 10}}},            // clamped
                    MergeCase{{{0, 1}}, {{1, 2}}, {{0, 2}}},                         // touching after
                    MergeCase{{{1, 2}}, {{0, 1}}, {{0, 1}, {1, 2}}},                 // touching before
                    MergeCase{{{1, 2}}, {{12, 15}}, {{1, 2}}},                       // clamps to nothing
                    MergeCase{{{1, 2}, {4, 5}}, {{0, 9}}, {{0, 9}}}));               // swallowed

struct OtherCase {
    MbCartPoint from, to;
    Pairs result;
};

class MakeHidePairs : public testing::TestWithParam<OtherCase> {};

TEST_P(MakeHidePairs, OntoAnotherSegment) {
    const OtherCase& c = GetParam();
    MdAnnLineSeg seg(WsStyleId(1, WsStyleId::wsOptionStyle), MbCartPoint(0, 0), MbCartPoint(10, 0));
    // Hides x from 2 to 4, the stretch every case below carries over to its other segment.
    seg.AddHidePair(2, 4);
    MbLineSeg other(c.from, c.to);
    SArray<MdHidePair> result;
    result.Add(MdHidePair{7, 8}); // emptied first
    seg.MakeHidePairsForOtherCurve(other, result);
    // A wrong count has to stop the test here, since the loop indexes result by the expected size.
    ASSERT_EQ(result.Count(), c.result.size());
    for (size_t i = 0; i < c.result.size(); ++i) {
        EXPECT_NEAR(result[uint32_t(i)].t1, c.result[i].first, 1e-12);
        EXPECT_NEAR(result[uint32_t(i)].t2, c.result[i].second, 1e-12);
    }
}

// The results are measured from the other segment's own start. From (3, 0) the hidden x 3 to 4
// becomes 0 to 1. On the reversed segment x = 4 lies at 6 and x = 2 at 8, and the pair still comes
// out in ascending order.
INSTANTIATE_TEST_SUITE_P(Cases, MakeHidePairs,
                         testing::Values(OtherCase{{3, 0}, {10, 0}, {{0, 1}}},  // cut at its start
                                         OtherCase{{5, 0}, {10, 0}, {}},        // wholly beyond
                                         OtherCase{{0, 1}, {10, 1}, {{2, 4}}},  // parallel
                                         OtherCase{{10, 0}, {0, 0}, {{6, 8}}},  // reversed
                                         OtherCase{{0, 0}, {3, 0}, {{2, 3}}})); // cut at its end

TEST(MakeHidePairs, ArcOntoSegmentGivesNone) {
    // The pair is put on an arc that meets the segment only at a point, so no stretch can be
    // carried over.
    ArcCurve arc(new MbArc(MbCartPoint(0, 0), 5, MbCartPoint(5, 0), MbCartPoint(0, 5), 1));
    arc.hidePairs.Add(MdHidePair{0.1, 0.2});
    MbLineSeg other(MbCartPoint(0, 0), MbCartPoint(10, 0));
    SArray<MdHidePair> result;
    arc.MakeHidePairsForOtherCurve(other, result);
    EXPECT_EQ(result.Count(), 0u);
}

TEST(MdAnnCurve, AssignCopiesPairsAndTerminators) {
    MdAnnLineSeg a(WsStyleId(1, WsStyleId::wsOptionStyle), MbCartPoint(0, 0), MbCartPoint(10, 0));
    a.AddHidePair(1, 2);
    a.beginTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    // Style and end point differ from those of a, so the equalities below can only come from
    // Assign.
    MdAnnLineSeg b(WsStyleId(2, WsStyleId::wsOptionStyle), MbCartPoint(0, 0), MbCartPoint(1, 1));
    b.Assign(a);
    EXPECT_EQ(Of(b.hidePairs), (Pairs{{1, 2}}));
    EXPECT_EQ(b.beginTerminator, a.beginTerminator);
    EXPECT_EQ(b.style, a.style);
    std::unique_ptr<MdAnnLineSeg> copy(static_cast<MdAnnLineSeg*>(a.Duplicate()));
    EXPECT_EQ(Of(copy->hidePairs), (Pairs{{1, 2}}));
    EXPECT_EQ(copy->beginTerminator, a.beginTerminator);
}

} // namespace

}  // namespace annotation_curve_test
