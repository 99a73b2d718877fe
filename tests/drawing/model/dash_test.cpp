// Dash patterns: lengths, stretching and its undoing, pictures, equality and
// the stream form with its old layouts and damaged records.
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "drawing/model/dash.h"
#include "tests/drawing/model/model_fixture.h"
#include "tests/drawing/model/paint_fixture.h"

namespace dash_test {

using model_test::MakeDash;

namespace {

// Appends the bits of the float as a 32-bit word, so that 4.0 goes in as 0x40800000. The memcpy
// avoids reading a float through an integer pointer, which C++ does not allow.
void PutFloat(std::vector<uint8_t>& b, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    model_test::PutU32(b, u);
}

// A picture with one fill and one outline, given to the pattern that receives it through
// SetPicture. The gabarit is worked out from the polygons, so it has to be calculated after they
// are added.
GrCurveFontPicture* Square(float position, float offset) {
    auto* p = new GrCurveFontPicture(position, offset);
    p->fills.Add(model_test::Square(1));
    p->outlines.Add(model_test::PolygonOf({{-1, 0}, {1, 0}}));
    p->CalculateGabarit();
    return p;
}

// Reading allocates the pattern, and the unique_ptr takes it over. A null pattern is written as
// such and comes back as null.
std::unique_ptr<GrDashCurveData> ReadBack(const GrDashCurveData* dash, uint32_t version = 0) {
    GrDashCurveData* read = nullptr;
    model_test::RoundTrip([&](writer& out) { out << dash; }, [&](reader& in) { in >> read; }, version);
    return std::unique_ptr<GrDashCurveData>(read);
}

TEST(GrDashCurveData, LengthsOfAPattern) {
    std::unique_ptr<GrDashCurveData> d(MakeDash({8, 2, 1, 2}, false));
    float strokes = -1, gaps = -1;
    // The strokes are 8 + 1 = 9 and the gaps 2 + 2 = 4, which makes 13. Both results start at -1,
    // so a call that left one unset would show.
    EXPECT_FLOAT_EQ(d->GetFullLength(&strokes, &gaps), 13.0f);
    EXPECT_FLOAT_EQ(strokes, 9.0f);
    EXPECT_FLOAT_EQ(gaps, 4.0f);
    EXPECT_FLOAT_EQ(d->GetMaxGap(), 2.0f);
    // The pattern has two elements, 0 and 1. Reading past the end gives a zero length or a null
    // picture.
    EXPECT_EQ(d->GetPatternLength(2, true), 0.0f);
    d->SetPatternLength(5, 3.0f, true); // past the end: ignored
    EXPECT_EQ(d->GetPicture(9), nullptr);
    EXPECT_FLOAT_EQ(GrDashCurveData().GetMaxGap(), 0.0f);
}

TEST(GrDashCurveData, StretchKeepsPicturesInTheGapAndRestores) {
    std::unique_ptr<GrDashCurveData> d(MakeDash({8, 2}, false));
    d->SetPicture(0, Square(9, 0));
    // Only the strokes are stretched: 8 becomes 12 and the gap stays 2. The picture at 9 lies 1
    // into the gap, so it moves by the 4 added to the stroke and ends at 13, again 1 into the gap.
    d->ScaleVisibleDash(1.5f);
    EXPECT_FLOAT_EQ(d->GetPatternLength(0, true), 12.0f);
    EXPECT_FLOAT_EQ(d->GetPatternLength(0, false), 2.0f);
    EXPECT_FLOAT_EQ(d->GetPicture(0)->position, 13.0f);
    d->RestoreAfterScale();
    EXPECT_FLOAT_EQ(d->GetPatternLength(0, true), 8.0f);
    EXPECT_FLOAT_EQ(d->GetPicture(0)->position, 9.0f);
    EXPECT_FALSE(d->IsScaled());

    // An element added since the stretch: nothing is restored.
    d->ScaleVisibleDash(2.0f);
    d->AddPattern(1, 1);
    // The saved lengths no longer match the number of elements, so the stroke stays at 8 * 2 = 16.
    // The scaled mark is cleared all the same.
    d->RestoreAfterScale();
    EXPECT_FLOAT_EQ(d->GetPatternLength(0, true), 16.0f);
    EXPECT_FALSE(d->IsScaled());
}

TEST(GrDashCurveData, ScaleDashMovesPicturesButKeepsTheirShape) {
    std::unique_ptr<GrDashCurveData> d(MakeDash({4, 2}, false));
    d->SetPicture(0, Square(3, 1));
    // Unlike ScaleVisibleDash this scales the gaps too, and positions go by the same factor, 3 to
    // 6. The offset and the polygons keep their size.
    d->ScaleDash(2.0f);
    EXPECT_FLOAT_EQ(d->GetPatternLength(0, true), 8.0f);
    EXPECT_FLOAT_EQ(d->GetPatternLength(0, false), 4.0f);
    EXPECT_FLOAT_EQ(d->GetPicture(0)->position, 6.0f);
    EXPECT_FLOAT_EQ(d->GetPicture(0)->offset, 1.0f);
    EXPECT_EQ(d->GetPicture(0)->gabarit, MbRect(-1, -1, 1, 1));
    EXPECT_TRUE(d->ExistPicture());
    EXPECT_TRUE(d->ExistFilling());
}

TEST(GrDashCurveData, Equality) {
    std::unique_ptr<GrDashCurveData> a(MakeDash({4, 2}, false)), b(MakeDash({4, 2}, true));
    // The lengths are equal here, so the fitting flag alone makes the patterns differ.
    EXPECT_FALSE(*a == *b);
    b->SetFitting(false);
    EXPECT_TRUE(*a == *b);
    a->SetPicture(0, Square(1, 0));
    EXPECT_FALSE(*a == *b);
    b->SetPicture(0, Square(1, 0));
    // A difference this small in the gabarit does not count, but a missing polygon point below
    // does.
    b->GetPicture(0)->gabarit.xmax += 1e-7;
    EXPECT_TRUE(*a == *b);
    b->GetPicture(0)->fills[0]->RemovePoint(0);
    EXPECT_FALSE(*a == *b);
}

TEST(GrDashCurveData, StreamRoundTrip) {
    std::unique_ptr<GrDashCurveData> d(MakeDash({8, 2, 1, 2}, true));
    d->SetPicture(1, Square(0.5f, -1));
    auto back = ReadBack(d.get());
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == *d);
    EXPECT_EQ(ReadBack(nullptr), nullptr);
}

TEST(GrDashCurveData, HandBuiltBytes) {
    // Current form: one absent element (dropped), then (4, 2) without a
    // picture, then a fitting flag.
    std::vector<uint8_t> b = {1, 1};
    // The number of element records, absent ones included. The pattern read back has one element
    // fewer.
    model_test::PutU32(b, 2);
    b.push_back(0);
    b.push_back(1);
    PutFloat(b, 4);
    PutFloat(b, 2);
    b.push_back(0);
    b.push_back(1);
    GrDashCurveData* d = nullptr;
    model_test::FromBytes(b, [&](reader& in) {
        in >> d;
        EXPECT_TRUE(in.good());
        // Nothing may be left over: a reader that took the wrong number of bytes for the absent
        // element would stop short or run past the end.
        EXPECT_EQ(in.remaining(), 0u);
    });
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Count(), 1u);
    EXPECT_FLOAT_EQ(d->GetPatternLength(0, true), 4.0f);
    EXPECT_TRUE(d->IsFitting());
    delete d;
}

// One old layout: the stream version, and whether an unused float stands between the lengths and
// the fitting flag.
struct OldForm {
    uint32_t version;
    bool extraFloat;
};

class DashOldForms : public testing::TestWithParam<OldForm> {};

TEST_P(DashOldForms, PairsAndTheIgnoredFloat) {
    const OldForm f = GetParam();
    std::vector<uint8_t> b = {1};
    // Before kDashElementsVersion the lengths are bare pairs. From that version on each element
    // has a presence byte in front and a picture byte behind.
    const bool pairs = f.version < kDashElementsVersion;
    if (pairs) {
        // Counts pairs and not floats: 2 for the four values that follow.
        model_test::PutU32(b, 2);
        for (float v : {8.0f, 2.0f, 1.0f, 2.0f}) PutFloat(b, v);
    } else {
        b.push_back(1);
        model_test::PutU32(b, 1);
        b.push_back(1);
        PutFloat(b, 8);
        PutFloat(b, 2);
        b.push_back(0);
    }
    // The reader has to skip this value. If it did not, the fitting flag would be taken from the
    // float's bytes and the rest would be left in the stream.
    if (f.extraFloat) PutFloat(b, 123.0f);
    b.push_back(1);
    GrDashCurveData* d = nullptr;
    model_test::FromBytes(
        b,
        [&](reader& in) {
            in >> d;
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
        },
        f.version);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Count(), pairs ? 2u : 1u);
    EXPECT_TRUE(d->IsFitting());
    EXPECT_FALSE(d->ExistPicture());
    delete d;
}

// The last two rows sit on either side of the change: 0x05800000 still has the extra float,
// 0x05800001 does not.
INSTANTIATE_TEST_SUITE_P(Versions, DashOldForms,
                         testing::Values(OldForm{0x05600000, true}, OldForm{0x05700005, true},
                                         OldForm{0x05700006, true}, OldForm{0x05800000, true},
                                         OldForm{0x05800001, false}));

TEST(GrDashCurveData, UnusableLengthsAreDropped) {
    std::vector<uint8_t> b = {1, 1};
    const float bad[] = {-1.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity()};
    // Three elements with an unusable gap and one good one. A bad element must still be read to
    // its end before it is dropped, or the good one after it would be read from the wrong place.
    model_test::PutU32(b, 4);
    for (float v : bad) {
        b.push_back(1);
        PutFloat(b, 1);
        PutFloat(b, v);
        b.push_back(0);
    }
    b.push_back(1);
    PutFloat(b, 3);
    PutFloat(b, 1);
    b.push_back(0);
    b.push_back(0);
    GrDashCurveData* d = nullptr;
    model_test::FromBytes(b, [&](reader& in) { in >> d; });
    ASSERT_TRUE(d);
    ASSERT_EQ(d->Count(), 1u);
    EXPECT_FLOAT_EQ(d->GetPatternLength(0, true), 3.0f);
    delete d;
}

TEST(GrDashCurveData, TruncatedStreamKeepsWhatWasRead) {
    std::unique_ptr<GrDashCurveData> full(MakeDash({8, 2, 1, 2, 4, 4}, false));
    std::vector<uint8_t> b = model_test::Bytes([&](writer& out) { out << full.get(); });
    // The tail is the gap of 4 bytes, the picture byte and the fitting byte, so the cut leaves the
    // third stroke without its gap.
    b.resize(b.size() - 6); // into the third element
    GrDashCurveData* d = nullptr;
    model_test::FromBytes(b, [&](reader& in) {
        in >> d;
        EXPECT_FALSE(in.good());
    });
    ASSERT_TRUE(d);
    // The first two elements are complete and must be there; whether the broken third one is kept
    // is left open.
    EXPECT_GE(d->Count(), 2u);
    EXPECT_FLOAT_EQ(d->GetPatternLength(1, true), 1.0f);
    delete d;
}

} // namespace

}  // namespace dash_test
