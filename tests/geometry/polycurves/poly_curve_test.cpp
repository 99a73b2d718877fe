// The point-curve base: straightness, point editing, caches and the shared
// stream body (checked byte by byte through the polyline's record).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace poly_curve_test {

using namespace geotest;

namespace {

// Counts the structural rebuilds and the length computations.
class CountingPolyline : public MbPolyline {
public:
    using MbPolyline::MbPolyline;
    // Counts and then passes on to the base, so the curve behaves as usual. Rebuilds made inside
    // the base constructor are not counted, because virtual calls do not reach this class before
    // the base is complete; a fresh object therefore starts at 0.
    void Rebuild() override {
        ++rebuilds;
        MbPolyline::Rebuild();
    }
    // Stands between the cached getter and the real computation: a call to GetMetricLength that is
    // answered from the cache never arrives here.
    double CalculateMetricLength() const override {
        ++lengthRuns;
        return MbPolyline::CalculateMetricLength();
    }
    int rebuilds = 0;
    // Mutable because the length is computed in a const method.
    mutable int lengthRuns = 0;
};

} // namespace

TEST(PolyCurveShape, IsStraightTable) {
    // Straightness is judged by the directions of neighbouring points. Pairs of equal points have
    // no direction and are passed over, and if no pair has one the answer is false.
    struct Case {
        std::vector<MbCartPoint> pts;
        bool closed;
        bool straight;
    } cases[] = {
        {{{0, 0}, {1, 0}, {2, 0}}, false, true},
        {{{0, 0}, {1, 0}, {0.5, 0}}, false, true}, // turning back is parallel
        {{{0, 0}, {1, 0}, {1, 1}}, false, false},
        {{{0, 0}, {0, 0}, {1, 1}, {1, 1}, {2, 2}}, false, true}, // zero pairs skipped
        {{{1, 1}, {1, 1}, {1, 1}}, false, false},                // no reference pair
        {{{1, 1}}, false, false},
        {{{0, 0}, {1, 0}, {2, 0}}, true, true}, // the closing pair is not tested
    };
    for (const Case& c : cases) {
        SArray<MbCartPoint> a;
        for (const MbCartPoint& p : c.pts) a.Add(p);
        MbPolyline line(a, c.closed);
        EXPECT_EQ(line.IsStraight(), c.straight) << c.pts.size() << " points, closed " << c.closed;
    }
}

TEST(PolyCurveEditing, IndicesAreClampedAndEmptyEditsDoNothing) {
    CountingPolyline empty;
    // A recognisable value shows that reading a point of an empty curve leaves the output argument
    // untouched.
    MbCartPoint keep(7, 7);
    empty.GetPoint(0, keep);
    EXPECT_EQ(keep, MbCartPoint(7, 7));
    empty.RemovePoint(0);
    empty.ChangePoint(0, MbCartPoint(1, 1));
    // The curve is already open, so setting the same state again must not trigger a rebuild, which
    // the zero count below confirms.
    empty.SetClosed(false);
    EXPECT_EQ(empty.rebuilds, 0);
    // The upper index is the last valid index, one less than the point count, so an empty curve
    // reports -1.
    EXPECT_EQ(empty.GetUppersIndex(), -1);
    EXPECT_TRUE(empty.IsBounded());

    CountingPolyline line(Pts({{0, 0}, {1, 0}, {2, 0}}), false);
    MbCartPoint p;
    // Reading clamps the index into 0 to 2: -5 gives the first point and 7 the last.
    line.GetPoint(-5, p);
    EXPECT_EQ(p, MbCartPoint(0, 0));
    line.GetPoint(7, p);
    EXPECT_EQ(p, MbCartPoint(2, 0));

    line.InsertPoint(-1, MbCartPoint(-1, 0));
    line.GetPoint(0, p);
    EXPECT_EQ(p, MbCartPoint(-1, 0));
    // Insertion clamps to one past the last point, not to the last point as reading does. Index 99
    // therefore appends (3, 0) instead of placing it before (2, 0).
    line.InsertPoint(99, MbCartPoint(3, 0));
    line.GetPoint(99, p);
    EXPECT_EQ(p, MbCartPoint(3, 0));
    EXPECT_EQ(line.GetPointsCount(), 5);
    EXPECT_EQ(line.GetUppersIndex(), 4);
    EXPECT_EQ(line.GetSegmentCount(), 4);

    line.RemovePoint(100); // the last one
    line.GetPoint(99, p);
    EXPECT_EQ(p, MbCartPoint(2, 0));
    line.ChangePole(0, MbCartPoint(-2, 0)); // through ChangePoint
    line.GetPoint(0, p);
    EXPECT_EQ(p, MbCartPoint(-2, 0));
    // One rebuild for each edit that took effect: two insertions, one removal and one change.
    // Reading points adds nothing.
    EXPECT_EQ(line.rebuilds, 4);
    line.SetClosed(true);
    // Four points remain, which make three segments while open; closing adds the one from the last
    // point back to the first.
    EXPECT_EQ(line.GetSegmentCount(), 4);
    EXPECT_EQ(line.rebuilds, 5);
}

TEST(PolyCurveCaches, LengthComputedOnceUntilRefresh) {
    CountingPolyline line(Pts({{0, 0}, {3, 4}}), false);
    EXPECT_DOUBLE_EQ(line.GetMetricLength(), 5.0);
    EXPECT_DOUBLE_EQ(line.GetMetricLength(), 5.0);
    EXPECT_EQ(line.lengthRuns, 1);
    // Refresh drops the cached length, so the next request has to compute it again.
    line.Refresh();
    line.GetMetricLength();
    EXPECT_EQ(line.lengthRuns, 2);

    // A length of zero must count as computed. The marker for a missing length is -1.0, so a test
    // for zero would recompute it on every call.
    CountingPolyline point(Pts({{1, 1}, {1, 1}}), false); // a cached 0.0 is kept
    point.GetMetricLength();
    point.GetMetricLength();
    EXPECT_EQ(point.lengthRuns, 1);

    MbRect r(0, 0, 1, 1);
    MbPolyline none;
    none.AddYourGabaritTo(r);
    // An empty curve has no extent, so the caller's rectangle must come back unchanged and not
    // grow towards some default point.
    EXPECT_EQ(r, MbRect(0, 0, 1, 1));
}

TEST(PolyCurveStream, BodyBytesAndVerbatimCaches) {
    MbPolyline line(Pts({{0, 0}, {1, 2}, {3, 4}}), true);
    // Writing before anything asks for the length or the box means the record must carry both in
    // their uncomputed form.
    const Bytes bytes = Written([&](writer& out) { out.writeObjectPointer(&line); });
    Cursor c(bytes, 4); // pointer form, shared flag, class tag
    // The count is stored as the upper index, so three points give 2. The coordinates follow as x,
    // y pairs.
    EXPECT_EQ(c.U16(), 2);
    const double pts[] = {0, 0, 1, 2, 3, 4};
    for (double v : pts) EXPECT_EQ(c.F64(), v);
    // The length marker -1.0 and then the four box values: the uncomputed box is held as two
    // values of 1e300 and two of -1e300.
    EXPECT_EQ(c.F64(), -1.0);
    EXPECT_EQ(c.F64(), 1e300);
    EXPECT_EQ(c.F64(), 1e300);
    EXPECT_EQ(c.F64(), -1e300);
    EXPECT_EQ(c.F64(), -1e300);
    EXPECT_EQ(c.U8(), 1);
    EXPECT_EQ(c.U16(), 3); // segmentCount
    // With the body fully consumed, a field added to or dropped from the record makes this test
    // fail.
    EXPECT_EQ(c.Left(), 0u);

    bool sound = false;
    std::unique_ptr<TapeBase> obj(ReadPointer(bytes, sound));
    ASSERT_TRUE(sound);
    auto* back = dynamic_cast<MbPolyline*>(obj.get());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsSame(line));
    // The evaluation parameter is not part of the record, so a curve that was read back has its
    // starting value of -100.
    EXPECT_EQ(back->GetEvalParam(), -100.0);
    MbRect r;
    back->AddYourGabaritTo(r); // computed now: nothing was stored
    EXPECT_EQ(r, MbRect(0, 0, 3, 4));

    // Computed caches travel as they stand.
    line.GetMetricLength();
    // The box and the length are filled in before the second write, so this record holds real
    // values where the first one had markers.
    MbRect box;
    line.AddYourGabaritTo(box);
    std::unique_ptr<TapeBase> again(
        ReadPointer(Written([&](writer& out) { out.writeObjectPointer(&line); }), sound));
    auto* plain = dynamic_cast<MbPolyline*>(again.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_DOUBLE_EQ(plain->GetMetricLength(), line.GetMetricLength());
}

TEST(PolyCurveStream, EmptyCurveWritesFFFF) {
    MbPolyline empty;
    const Bytes bytes = Written([&](writer& out) { out.writeObjectPointer(&empty); });
    Cursor c(bytes, 4);
    // An upper index of -1 in 16 bits reads as 0xFFFF when taken unsigned.
    EXPECT_EQ(c.U16(), 0xFFFF);
    EXPECT_EQ(c.F64(), -1.0);
    // Steps over the four box values so that the closed flag and the segment count can be read
    // next.
    c.F64(), c.F64(), c.F64(), c.F64();
    EXPECT_EQ(c.U8(), 0);
    EXPECT_EQ(c.U16(), 0);
    bool sound = false;
    std::unique_ptr<TapeBase> obj(ReadPointer(bytes, sound));
    ASSERT_TRUE(sound);
    auto* back = dynamic_cast<MbPolyline*>(obj.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetUppersIndex(), -1);
    EXPECT_EQ(back->GetPointsCount(), 0);
}

TEST(PolyCurveStream, TooManyPointsOrSegmentsAreRefused) {
    SArray<MbCartPoint> many;
    // 32768 points give upper index 32767, the largest value of a signed 16-bit field. The open
    // curve just fits, closing it makes 32768 segments, and one more point pushes the index itself
    // to 32768.
    for (int i = 0; i < 32768; ++i) many.Add(MbCartPoint(i, 0));
    MbPolyline open(many, false); // upper index 32767, 32767 segments: storable
    bool good = false;
    Written([&](writer& out) { out.writeObjectPointer(&open); }, &good);
    EXPECT_TRUE(good);
    MbPolyline closed(many, true); // 32768 segments
    Written([&](writer& out) { out.writeObjectPointer(&closed); }, &good);
    EXPECT_FALSE(good);
    many.Add(MbCartPoint(-1, 0));
    MbPolyline tooMany(many, false);
    Written([&](writer& out) { out.writeObjectPointer(&tooMany); }, &good);
    EXPECT_FALSE(good);
}

TEST(PolyCurveStream, CorruptRecordsSetTheErrorState) {
    MbPolyline line(Pts({{0, 0}, {1, 0}, {1, 1}}), false);
    const Bytes whole = Written([&](writer& out) { out.writeObjectPointer(&line); });
    // Every truncation fails without crashing; what comes back is empty.
    for (size_t n = 5; n < whole.size(); ++n) {
        // The cuts start at 5 bytes, where the 4-byte prefix is whole and the index is split in
        // half, and go on to one byte short of the full record.
        Bytes cut(whole.begin(), whole.begin() + long(n));
        bool sound = true;
        // The reader may return an object even when it fails, so the result is owned at once in
        // both cases.
        std::unique_ptr<TapeBase> obj(ReadPointer(cut, sound));
        EXPECT_FALSE(sound) << n;
        if (auto* back = dynamic_cast<MbPolyline*>(obj.get())) { EXPECT_EQ(back->GetPointsCount(), 0) << n; }
    }
    // An upper index far beyond the bytes reserves nothing and is bad format.
    Bytes huge = whole;
    // The low byte comes first, so FF 7F reads as 32767 and promises 32768 points, or 524288 bytes
    // of coordinates, from a record that holds three.
    huge[4] = 0xFF;
    huge[5] = 0x7F;
    bool sound = true;
    std::unique_ptr<TapeBase> obj(ReadPointer(huge, sound));
    EXPECT_FALSE(sound);
    // An index below -1 is no count.
    Bytes negative = whole;
    // FE FF reads as -2. Only -1 is a valid negative index, as it stands for the empty curve.
    negative[4] = 0xFE;
    negative[5] = 0xFF;
    std::unique_ptr<TapeBase> obj2(ReadPointer(negative, sound));
    EXPECT_FALSE(sound);
}

TEST(PolyCurveStream, StoredSegmentCountIsCheckedAgainstThePoints) {
    MbPolyline line(Pts({{0, 0}, {1, 0}, {1, 1}}), false);
    Bytes bytes = Written([&](writer& out) { out.writeObjectPointer(&line); });
    // The segment count fills the last two bytes with the low byte first, so this turns the stored
    // 2 into 16.
    bytes[bytes.size() - 2] = 0x10; // claims 16 segments over 3 points
    bool sound = false;
    std::unique_ptr<TapeBase> obj(ReadPointer(bytes, sound));
    ASSERT_TRUE(sound);
    auto* back = dynamic_cast<MbPolyline*>(obj.get());
    ASSERT_NE(back, nullptr);
    // The record is still accepted, but the count is worked out from the three open points and not
    // taken from the file.
    EXPECT_EQ(back->GetSegmentCount(), 2);
    // A parameter of 16 would be in range if the stored count were believed, and evaluation would
    // look for points that do not exist. With two segments it is clamped to 2, the last point.
    double t = 16.0;
    MbCartPoint p;
    back->PointOn(t, p);
    EXPECT_EQ(p, MbCartPoint(1, 1));
}

}  // namespace poly_curve_test
