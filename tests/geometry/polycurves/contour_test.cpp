// The contour: parametrisation over its segments, joining, shared segments,
// transformations, breaks and its stream record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "geometry/contours/contour.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/break_info.h"
#include "geometry/curves/line_seg.h"
#include "geometry/curves/line_segment.h"
#include "geometry/curves/math_tolerances.h"
#include "geometry/splines/polyline.h"
#include "tests/geometry/support/geometry_test_support.h"

namespace contour_test {

using namespace geotest;

namespace {

// Ranges [0, 1], [0, 2], [0, 1]: (0,0)-(1,0), then (1,0)-(1,2) as a length
// parametrised segment, then back to (0,0) when closed or on to (2,2).
std::unique_ptr<MbContour> ThreeSegments(bool closed) {
    auto c = std::make_unique<MbContour>();
    EXPECT_TRUE(c->AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 0))));
    EXPECT_TRUE(c->AddSegmentOrDeleteCurve(new MbLineSeg(MbCartPoint(1, 0), MbCartPoint(1, 2))));
    // An MbLineSegment runs over [0, 1] whatever its length, so both variants of the last piece
    // add 1 and the total is 1 + 2 + 1 = 4 in either case.
    EXPECT_TRUE(c->AddSegmentOrDeleteCurve(
        new MbLineSegment(MbCartPoint(1, 2), closed ? MbCartPoint(0, 0) : MbCartPoint(2, 2))));
    EXPECT_EQ(c->IsClosed(), closed);
    return c;
}

} // namespace

// The joints lie at 1 and 3. A joint belongs to the segment that starts there, while the end of an
// open contour stays on the last segment. Beyond the range an open contour clamps and a closed one
// wraps: 5 - 4 = 1 gives segment 1 at local 0. NaN falls back to the start, and infinity on an
// open contour to its end.
TEST(ContourParameter, FindSegmentTable) {
    struct Case {
        bool closed;
        double t;
        int segment;
        double local;
    } cases[] = {
        {false, 1.0, 1, 0.0},      {false, 4.0, 2, 1.0},          {false, 5.0, 2, 1.0},
        {true, 5.0, 1, 0.0},       {false, 0.5, 0, 0.5},          {false, 2.5, 1, 1.5},
        {false, -3.0, 0, 0.0},     {false, std::nan(""), 0, 0.0}, {true, std::nan(""), 0, 0.0},
        {false, HUGE_VAL, 2, 1.0},
    };
    for (const Case& c : cases) {
        auto contour = ThreeSegments(c.closed);
        EXPECT_EQ(contour->GetTMax(), 4.0);
        // No row expects a local value of -1, so an output that was never written fails the
        // comparison.
        double t = c.t, local = -1;
        EXPECT_EQ(contour->FindSegment(t, local), c.segment) << c.t << " closed " << c.closed;
        EXPECT_DOUBLE_EQ(local, c.local) << c.t << " closed " << c.closed;
    }
    MbContour empty;
    double t = 1, local = 7;
    // Without segments the index is -1 and the outputs keep what the caller put in them: 7 here,
    // (9, 9) for the point below.
    EXPECT_EQ(empty.FindSegment(t, local), -1);
    EXPECT_EQ(local, 7);
    MbCartPoint p(9, 9);
    empty.PointOn(t, p);
    EXPECT_EQ(p, MbCartPoint(9, 9));
    EXPECT_EQ(empty.GetTMax(), 0.0);
}

TEST(ContourParameter, ZeroRangeSegmentsShiftButAreNeverChosen) {
    MbContour c;
    c.SegmentsAdd(*new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 0)));
    c.SegmentsAdd(*new MbLineSeg(MbCartPoint(1, 0), MbCartPoint(1, 0))); // range 0
    c.SegmentsAdd(*new MbLineSegment(MbCartPoint(1, 0), MbCartPoint(1, 1)));
    // Calculate brings the stored lengths up to date after the segments were added, before ranges
    // and lengths are asked for.
    c.Calculate();
    double t = 1.0, local = 0;
    // Parameter 1 is the end of segment 0, the whole of segment 1 and the start of segment 2. The
    // answer must be 2, as a segment of zero range has no interior to evaluate; 1.5 is then local
    // 0.5 on the last one.
    EXPECT_EQ(c.FindSegment(t, local), 2);
    EXPECT_EQ(PointAt(c, 1.5), MbCartPoint(1, 0.5));
    EXPECT_DOUBLE_EQ(c.GetMetricLength(), 2.0);
    // Stepping never jumps over a joint and never stands still.
    for (double s = 0.0; s < 2.0; s += 0.25) EXPECT_GT(c.DeviationStep(s, Math::deviateSag), 0.0);
}

TEST(ContourJoining, SnapsSmallGapsRefusesLargeOnes) {
    auto c = ThreeSegments(false);
    auto* near = new MbLineSegment(MbCartPoint(2, 2 + 5e-6), MbCartPoint(3, 2));
    EXPECT_TRUE(c->AddSegmentOrDeleteCurve(near));
    // It is the new segment's start that moves onto the contour's end, not the other way round.
    // The accepted gap of 5e-6 and the refused 2e-5 below enclose the joining tolerance. Reading
    // near here relies on the contour having taken it.
    EXPECT_EQ(near->point1, MbCartPoint(2, 2));
    EXPECT_EQ(c->GetSegmentsCount(), 4u);
    EXPECT_EQ(c->GetTMax(), 5.0);

    MbLineSegment far(MbCartPoint(3, 2 + 2e-5), MbCartPoint(4, 2));
    far.AddRef(); // held by the test: a refusal must leave it as it was
    EXPECT_FALSE(c->AddSegment(&far));
    EXPECT_EQ(far.point1, MbCartPoint(3, 2 + 2e-5));
    EXPECT_EQ(c->GetSegmentsCount(), 4u);
    EXPECT_FALSE(c->AddSegment(nullptr));
    EXPECT_FALSE(c->AddSegment(c.get())); // a contour never holds itself
}

TEST(ContourJoining, ContoursAreFlattenedAndSharedSegmentsCounted) {
    auto a = ThreeSegments(false);
    auto* b = new MbContour();
    auto* shared = new MbLineSegment(MbCartPoint(2, 2), MbCartPoint(3, 2));
    b->AddSegment(shared);
    b->AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(3, 2), MbCartPoint(3, 3)));
    EXPECT_EQ(shared->GetUseCount(), 1);
    // The contour takes over the two segments of b rather than b itself, giving 3 + 2 = 5. Both
    // contours count the shared segment until b is deleted, which brings its count back to 1, now
    // held by a.
    EXPECT_TRUE(a->AddSegmentOrDeleteCurve(b)); // b deleted: nobody holds it
    EXPECT_EQ(a->GetSegmentsCount(), 5u);
    EXPECT_EQ(shared->GetUseCount(), 1); // b's reference went with b
    EXPECT_EQ(a->GetSegment(3), shared);

    MbContour copy(*a); // deep copy
    EXPECT_NE(copy.GetSegment(3), shared);
    EXPECT_EQ(copy.GetTMax(), a->GetTMax());

    // Detaching hands the contour's reference to the caller, who must release it; an index out of
    // range gives null and changes nothing to release.
    MbCurve2D* detached = a->DetachSegment(4);
    ASSERT_NE(detached, nullptr);
    EXPECT_EQ(a->GetSegmentsCount(), 4u);
    detached->Release();
    EXPECT_EQ(a->DetachSegment(99), nullptr);
}

TEST(ContourTransforms, ScaleKeepsParametrisationInverseOnce) {
    auto c = ThreeSegments(false);
    double factor = 1;
    EXPECT_FALSE(c->Scale(2, 2, factor));
    EXPECT_EQ(c->GetTMax(), 4.0);
    // The middle segment is now 4 long but still covers a range of 2, so parameter 3 remains its
    // end: (1, 2) scaled to (2, 4). Recomputing its range from the length would shift the joints
    // and the total.
    EXPECT_EQ(PointAt(*c, 3.0), MbCartPoint(2, 4));
    EXPECT_EQ(PointAt(*c, 4.0), MbCartPoint(4, 4));

    auto odd = ThreeSegments(false);
    // Reversal must turn both the order of the segments and the direction of each. With three of
    // them the middle one keeps its place and must still be turned exactly once; parameters 1 and
    // 3 are its two ends and show whether it was.
    odd->Inverse();
    EXPECT_EQ(PointAt(*odd, 0.0), MbCartPoint(2, 2));
    EXPECT_EQ(PointAt(*odd, 1.0), MbCartPoint(1, 2));
    EXPECT_EQ(PointAt(*odd, 3.0), MbCartPoint(1, 0));
    EXPECT_EQ(PointAt(*odd, 4.0), MbCartPoint(0, 0));

    auto moved = ThreeSegments(false);
    MbRect before;
    // The box is asked for once before the move, so a box remembered from then and not updated
    // would show up afterwards. The original spans (0, 0) to (2, 2).
    moved->AddYourGabaritTo(before);
    moved->Move(MbVector(1, 1));
    MbRect after;
    moved->AddYourGabaritTo(after);
    EXPECT_EQ(after, MbRect(1, 1, 3, 3));
}

TEST(ContourBreaks, OpenAndClosed) {
    MbContour open;
    open.AddSegmentOrDeleteCurve(new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 0)));
    open.AddSegmentOrDeleteCurve(new MbLineSeg(MbCartPoint(1, 0), MbCartPoint(1, 2)));
    MbBreakInfo info;
    ASSERT_TRUE(open.GetBreakInfo(info));
    ASSERT_EQ(info.Count(), 3u);
    const double params[] = {0, 1, 3};
    // The outer ends of an open contour are reported as br_Second and the joint between its
    // segments as br_First.
    const MbBreakItem openKinds[] = {br_Second, br_First, br_Second};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.params[i], params[i]);
        EXPECT_EQ(info.kinds[i], openKinds[i]);
    }
    auto closed = ThreeSegments(true);
    ASSERT_TRUE(closed->GetBreakInfo(info));
    EXPECT_TRUE(info.closed);
    EXPECT_EQ(info.period, 4.0);
    // A closed contour has no outer ends, so no br_Second may appear. As info still held the open
    // contour's breaks before the call, leftovers would fail here too.
    for (uint32_t i = 0; i < info.Count(); ++i) EXPECT_EQ(info.kinds[i], br_First);
    MbContour empty;
    EXPECT_FALSE(empty.GetBreakInfo(info));
}

TEST(ContourStream, BytesSharedSegmentAndCaches) {
    MbContour c;
    auto* seg = new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 0));
    auto* back = new MbLineSegment(MbCartPoint(1, 0), MbCartPoint(0, 0));
    c.AddSegment(seg);
    c.AddSegment(back);
    // The first two segments lead back to the start; repeating the first one makes the path end at
    // (1, 0), so the contour is open with length 3.
    c.SegmentsAdd(*seg); // the same segment twice: written once
    c.Calculate();
    const Bytes bytes = Written([&](writer& out) { out.writeObjectPointer(&c); });
    // The skipped 4 bytes are the two single bytes and the 16-bit class hash that the next test
    // writes by hand. The box follows as four doubles, here (0, 0) to (1, 0).
    Cursor k(bytes, 4);
    EXPECT_EQ(k.F64(), 0.0);
    EXPECT_EQ(k.F64(), 0.0);
    EXPECT_EQ(k.F64(), 1.0);
    EXPECT_EQ(k.F64(), 0.0);
    EXPECT_EQ(k.F64(), 3.0); // parameter length
    EXPECT_EQ(k.F64(), 3.0); // metric length
    EXPECT_EQ(k.U8(), 0);    // closed: it ends at (1,0)
    EXPECT_EQ(k.U8(), 0);    // owns
    // The count is that of the entries, including the repeated one, not of the distinct objects.
    EXPECT_EQ(k.U32(), 3u);

    bool sound = false;
    std::unique_ptr<TapeBase> obj(ReadPointer(bytes, sound));
    ASSERT_TRUE(sound);
    auto* read = dynamic_cast<MbContour*>(obj.get());
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetSegmentsCount(), 3u);
    // The repeated entry must come back as the same object, counted once for each place it takes,
    // and not as two equal copies.
    EXPECT_EQ(read->GetSegment(0), read->GetSegment(2));
    EXPECT_EQ(read->GetSegment(0)->GetUseCount(), 2);
    EXPECT_FALSE(read->IsClosed());
    EXPECT_EQ(read->GetTMax(), 3.0);
}

TEST(ContourStream, StoredCachesKeptUnlessAnArcIsThere) {
    // Caches that do not match the segments show whether they were used.
    auto record = [](MbCurve2D& segment) {
        return Written([&](writer& out) {
            out.writeU8(2);
            out.writeU8(0);
            out.writeU16(hash("MbContour"));
            // The segment has length 1, so 42 as parameter length and 43 as metric length can come
            // only from the record. Either value seen after reading proves that the stored number
            // was used.
            out << MbRect(-5, -5, 5, 5) << 42.0 << 43.0;
            out.writeU8(0);
            out.writeU8(0);
            out << static_cast<unsigned int>(2);
            out.writeU8(0); // a null segment
            out.writeObjectPointer(&segment);
        });
    };
    MbLineSegment seg(MbCartPoint(0, 0), MbCartPoint(1, 0));
    bool sound = false;
    // The null is dropped and the caches recomputed.
    std::unique_ptr<TapeBase> obj(ReadPointer(record(seg), sound));
    ASSERT_TRUE(sound);
    auto* c = dynamic_cast<MbContour*>(obj.get());
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetSegmentsCount(), 1u);
    // Dropping the null changed the segment list, so the stored 42 gives way to the real range of
    // 1.
    EXPECT_EQ(c->GetTMax(), 1.0);

    // The same record with a count of 1 and no null entry, so that nothing in the list itself
    // calls for recomputing.
    auto cachedRecord = [](MbCurve2D& segment) {
        return Written([&](writer& out) {
            out.writeU8(2);
            out.writeU8(0);
            out.writeU16(hash("MbContour"));
            out << MbRect(-5, -5, 5, 5) << 42.0 << 43.0;
            out.writeU8(0);
            out.writeU8(0);
            out << static_cast<unsigned int>(1);
            out.writeObjectPointer(&segment);
        });
    };
    std::unique_ptr<TapeBase> kept(ReadPointer(cachedRecord(seg), sound));
    auto* withCaches = dynamic_cast<MbContour*>(kept.get());
    ASSERT_NE(withCaches, nullptr);
    EXPECT_EQ(withCaches->GetTMax(), 42.0);
    EXPECT_EQ(withCaches->GetMetricLength(), 43.0);

    MbArc arc(MbCartPoint(0, 0), 1.0, 0.0, std::numbers::pi / 2, 1);
    std::unique_ptr<TapeBase> arcObj(ReadPointer(cachedRecord(arc), sound));
    auto* withArc = dynamic_cast<MbContour*>(arcObj.get());
    ASSERT_NE(withArc, nullptr);
    // The same stored 42 is ignored when the segment is an arc: the range is taken from the arc,
    // whose quarter turn covers pi / 2.
    EXPECT_NEAR(withArc->GetTMax(), std::numbers::pi / 2, 1e-12);

    // Truncated records fail soundly.
    const Bytes whole = record(seg);
    // The cuts start one byte past the 4-byte header and go on in steps of 3, so they also fall
    // inside the 8-byte numbers. A read may still return a contour, but it must report failure and
    // hold no segments.
    for (size_t n = 5; n < whole.size(); n += 3) {
        std::unique_ptr<TapeBase> cut(ReadPointer(Bytes(whole.begin(), whole.begin() + long(n)), sound));
        EXPECT_FALSE(sound) << n;
        if (auto* partial = dynamic_cast<MbContour*>(cut.get())) {
            EXPECT_EQ(partial->GetSegmentsCount(), 0u) << n;
        }
    }
}

TEST(ContourFirstPoint, ChangeFirstPointByClass) {
    MbLineSeg seg(MbCartPoint(0, 0), MbCartPoint(4, 0));
    EXPECT_TRUE(ChangeFirstPoint(&seg, MbCartPoint(1, 3)));
    EXPECT_EQ(PointAt(seg, seg.GetTMin()), MbCartPoint(1, 3));
    EXPECT_NEAR(PointAt(seg, seg.GetTMax()).x, 4.0, 1e-12);
    // The far end stays at (4, 0), so the length becomes sqrt(3 * 3 + 3 * 3) = 3 * sqrt(2). The
    // parameter of this class is length, so its range has to follow.
    EXPECT_NEAR(seg.GetTMax(), 3.0 * std::sqrt(2.0), 1e-12);

    MbPolyline poly(MbCartPoint(0, 0), MbCartPoint(1, 1));
    EXPECT_TRUE(ChangeFirstPoint(&poly, MbCartPoint(-1, 0)));
    EXPECT_EQ(poly.GetPoints()[0], MbCartPoint(-1, 0));

    MbContour empty;
    // With no first segment, or no curve at all, there is nothing to move and the answer is false.
    EXPECT_FALSE(ChangeFirstPoint(&empty, MbCartPoint()));
    EXPECT_FALSE(ChangeFirstPoint(nullptr, MbCartPoint()));
}

TEST(ContourEditing, InsertReplaceRemoveKeepCounts) {
    MbContour c;
    auto* a = new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 0));
    auto* b = new MbLineSegment(MbCartPoint(1, 0), MbCartPoint(1, 1));
    auto* d = new MbLineSegment(MbCartPoint(5, 5), MbCartPoint(6, 6));
    // A new segment starts with a count of 0, so this reference makes it 1 and the contour's makes
    // it 2. Without it, the removals below would delete the segments before their counts are read.
    a->AddRef(); // the test keeps a and b alive to look at their counts
    b->AddRef();
    c.AddAtSegment(b, 7); // past the end: appended
    c.AddAtSegment(a, 0);
    EXPECT_EQ(c.GetSegment(0), a);
    EXPECT_EQ(c.GetSegment(1), b);
    EXPECT_EQ(a->GetUseCount(), 2);
    c.AddAfterSegment(d, 0); // no connection test
    EXPECT_EQ(c.GetSegment(1), d);
    // The range is simply 1 + 1 + 1, although d touches neither neighbour.
    EXPECT_EQ(c.GetTMax(), 3.0);
    // The contour now holds a at 0 and at 1, which with the test's own reference makes 3. The
    // pointer d must not be used from here on.
    c.SetSegment(*a, 1); // d released and deleted
    EXPECT_EQ(c.GetSegment(1), a);
    EXPECT_EQ(a->GetUseCount(), 3);
    c.DeleteSegment(1);
    EXPECT_EQ(a->GetUseCount(), 2);
    // An index past the end is ignored, so both remaining segments stay.
    c.DeleteSegment(9);
    EXPECT_EQ(c.GetSegmentsCount(), 2u);
    c.DeleteSegments();
    EXPECT_EQ(a->GetUseCount(), 1);
    EXPECT_EQ(b->GetUseCount(), 1);
    EXPECT_FALSE(c.IsClosed());
    // The test's references are the last ones, so these calls delete the two segments.
    a->Release();
    b->Release();
}

TEST(ContourClosedness, SetClosedAndCheckClosedTolerances) {
    MbContour c;
    c.SegmentsAdd(*new MbLineSegment(MbCartPoint(0, 0), MbCartPoint(1, 0)));
    c.SegmentsAdd(*new MbLineSegment(MbCartPoint(1, 0), MbCartPoint(0, 4e-4)));
    c.Calculate();
    EXPECT_FALSE(c.IsClosed());   // LengthEps
    // The gap of 4e-4 at the start point is too wide for IsClosed but within the looser limit of
    // CheckClosed. The replacement below widens it to 6e-4, so the two values enclose that limit.
    EXPECT_TRUE(c.CheckClosed()); // paramDeltaMin / 10
    c.SegmentsRemove(1);
    c.SegmentsAdd(*new MbLineSegment(MbCartPoint(1, 0), MbCartPoint(0, 6e-4)));
    EXPECT_FALSE(c.CheckClosed());
}

}  // namespace contour_test
