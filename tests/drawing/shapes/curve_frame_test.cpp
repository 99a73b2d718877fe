// The frame of curve objects: the drawing-bits block and its reading
// guards, parametric points made on demand and fixed for read-only owners.
#include "drawing/shapes/curve_frame.h"

#include <gtest/gtest.h>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/abstract_view.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line_seg.h"
#include "tests/drawing/model/model_fixture.h"

namespace curve_frame_test {

using namespace model_test;

namespace {

// Read-only is the state in which a new point gets constraints that fix its coordinates; the other
// answers stay those of MdObjOwner.
struct ReadOnlyOwner : MdObjOwner {
    bool IsReadOnly() const override { return true; }
};

// Callers pass the result straight to SetBits and keep no pointer to the array or its curves, so
// no test deletes them itself.
PArray<MbCurve2D>* Parts(std::initializer_list<MbCurve2D*> curves) {
    auto* a = new PArray<MbCurve2D>(0, 1, true);
    for (MbCurve2D* c : curves) a->Add(c);
    return a;
}

} // namespace

// The bytes are checked one by one because stored drawings depend on them: a byte telling which
// arrays follow, then per array an owner flag, a four-byte count and the items.
TEST(MdCurveDrawingBits, BlockBytesAndRoundTrip) {
    MdCurveDrawingBits bits;
    bits.SetBits(Parts({new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 0))}), nullptr);
    const auto bytes = Bytes([&](writer& out) { bits.WriteBits(out); });
    // Seven bytes are needed before the indexing below is valid: 1 for the arrays present, 1 owner
    // flag, 4 for the count and 1 for the form of the first item.
    ASSERT_GE(bytes.size(), 7u);
    EXPECT_EQ(bytes[0], 1); // visible only
    EXPECT_EQ(bytes[1], 1); // owner flag
    EXPECT_EQ(bytes[2], 1); // count
    // The upper three bytes of the count. With bytes[2] equal to 1 this shows a 32-bit number
    // stored low byte first.
    EXPECT_EQ(bytes[3] | bytes[4] | bytes[5], 0);
    EXPECT_EQ(bytes[6], 2); // a new object

    MdCurveDrawingBits back;
    FromBytes(bytes, [&](reader& in) {
        // The second argument is the first stream version that holds the block. A stream of
        // version 0x05900029, one lower, leaves the reader where it was.
        back.ReadBits(in, 0x0590002A);
        EXPECT_TRUE(in.good());
    });
    ASSERT_TRUE(back.visibleParts);
    EXPECT_EQ(back.visibleParts->Count(), 1u);
    EXPECT_FALSE(back.invisibleParts);
}

// Three kinds of item must be consumed but not kept: degenerate curves, references to curves that
// already have a holder, and objects that are no curves. The stream has to stay in step after
// each.
TEST(MdCurveDrawingBits, ReadingKeepsOnlyNewSoundCurves) {
    // Degenerate curves only: the array reads as none.
    MdCurveDrawingBits degenerate;
    // The visible segment has no length, the hidden one is sound. The hidden array can only arrive
    // whole if the dropped item before it was read to its end.
    degenerate.SetBits(Parts({new MbLineSeg(MbCartPoint(1, 1), MbCartPoint(1, 1))}),
                       Parts({new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(2, 0))}));
    const auto bytes = Bytes([&](writer& out) { degenerate.WriteBits(out); });
    MdCurveDrawingBits back;
    FromBytes(bytes, [&](reader& in) { back.ReadBits(in, 0x0590002A); });
    EXPECT_FALSE(back.visibleParts);
    ASSERT_TRUE(back.invisibleParts);
    EXPECT_EQ(back.invisibleParts->Count(), 1u);

    // A back-reference to a curve another holder owns is dropped, not
    // owned twice.
    MbLineSeg shared(MbCartPoint(0, 0), MbCartPoint(3, 0));
    // The block is put together by hand, since WriteBits alone would not give a reference to an
    // object written before it: the curve first, then the bytes for visible only, owner flag and a
    // count of 1, then the same curve again.
    const auto withRef = Bytes([&](writer& out) {
        shared.shared = true;
        out.writeObjectPointer(&shared); // the other holder's copy
        out.writeU8(1);
        out.writeU8(1);
        out.writeU32(1);
        out.writeObjectPointer(&shared); // a reference to it
        shared.shared = false;
    });
    MdCurveDrawingBits refBits;
    FromBytes(withRef, [&](reader& in) {
        TapeBase* first = in.readObjectPointer();
        refBits.ReadBits(in, 0x0590002A);
        EXPECT_TRUE(in.good());
        // The first pointer is the test's to delete. Had the bits kept the reference as their own,
        // the curve would be deleted twice. The delete comes after ReadBits because the reference
        // leads to this object.
        delete first;
    });
    EXPECT_FALSE(refBits.visibleParts);

    // An item that is no curve goes with the coordinates it brought.
    FixtureObj holder(mdk_Geometric, mdt_Point);
    // A parametric point is a readable object of the wrong kind, and it brings two further
    // objects, its coordinates, which must go with it.
    ParPoint point(holder, MbCartPoint(1, 2));
    point.x->SetIndex(0);
    point.y->SetIndex(1);
    const auto withPoint = Bytes([&](writer& out) {
        out.writeU8(1);
        out.writeU8(1);
        out.writeU32(1);
        out.writeObjectPointer(&point);
    });
    // The indices were needed for writing only; they return to -1 before the coordinates are
    // released through their holder.
    point.x->SetIndex(-1);
    point.y->SetIndex(-1);
    ReleaseParCoord(point.x, holder);
    ReleaseParCoord(point.y, holder);
    MdCurveDrawingBits pointBits;
    FromBytes(withPoint, [&](reader& in) {
        pointBits.ReadBits(in, 0x0590002A);
        EXPECT_TRUE(in.good());
        // Nothing left over means that the point was read together with its coordinates, although
        // none of it was kept.
        EXPECT_EQ(in.remaining(), 0u);
    });
    EXPECT_FALSE(pointBits.visibleParts);
}

// The count cannot be believed and the block may be absent: neither case may allocate by the
// stored number or move the reader past bytes that belong to something else.
TEST(MdCurveDrawingBits, HugeCountAndOldStreams) {
    // Visible only, owner flag, then a count of 4294967295 with just two null items behind it. The
    // loop has to end with the data.
    std::vector<uint8_t> b = {1, 1};
    PutU32(b, 0xFFFFFFFFu);
    b.push_back(0);
    b.push_back(0);
    MdCurveDrawingBits bits;
    FromBytes(b, [&](reader& in) { bits.ReadBits(in, 0x0590002A); });
    EXPECT_FALSE(bits.visibleParts); // nulls only; nothing kept, no huge reservation

    MdCurveDrawingBits old;
    FromBytes(
        {1, 1, 1, 0, 0, 0},
        [&](reader& in) {
            old.ReadBits(in, 0x0590002A);
            EXPECT_EQ(in.remaining(), 6u); // nothing read
        },
        0x05900029);
    // Taken as unsigned, 0x80000000 lies far above 0x0590002A, yet the block must stay unread: a
    // version with its top bit set counts as an earlier one, as it would in a signed comparison.
    MdCurveDrawingBits topBit;
    FromBytes(
        {1, 1, 1, 0, 0, 0},
        [&](reader& in) {
            topBit.ReadBits(in, 0x0590002A);
            EXPECT_EQ(in.remaining(), 6u);
        },
        0x80000000u);
}

TEST(MdCurveDrawingBits, ArraysHandedOut) {
    // The answer about hidden lines can be switched between calls, so the same bits are asked
    // under both settings.
    struct Owner : MdObjOwner {
        bool visible = false;
        bool AreHiddenLinesVisible() const override { return visible; }
    } owner;
    MdCurveDrawingBits bits;
    PArray<MbCurve2D>*v, *h;
    // Starts as true, so the false below must have been written by the call.
    bool has = true;
    bits.GetVisibleArrays(v, h, &owner, has);
    EXPECT_FALSE(has);
    bits.SetBits(nullptr, Parts({new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(2, 0))}));
    EXPECT_TRUE(bits.ExistInvisibleHiddenLine(&owner));
    EXPECT_FALSE(bits.ExistInvisibleHiddenLine(nullptr));
    // The flag and the arrays answer different questions: the object has bits, but both arrays are
    // null because its one part is hidden and the owner does not show hidden lines. A caller can
    // thus tell "nothing to draw" from "no bits, draw the whole curve".
    bits.GetVisibleArrays(v, h, &owner, has);
    EXPECT_TRUE(has);
    EXPECT_FALSE(v);
    EXPECT_FALSE(h);
    owner.visible = true;
    bits.GetVisibleArrays(v, h, &owner, has);
    // The array itself is handed out, not a copy, so the caller must not delete it.
    EXPECT_EQ(h, bits.invisibleParts);
    EXPECT_FALSE(bits.ExistInvisibleHiddenLine(&owner));
}

TEST(CurveFrame, ParPointsOnDemandAndFixedWhenReadOnly) {
    FixtureObj obj(mdk_Geometric, mdt_LineSeg);
    ParPoint* slot = nullptr;
    // Without a list for the constraints no point is made, and the slot stays null.
    EXPECT_EQ(curve_frame::GetOrCreatePoint(obj, slot, MbCartPoint(1, 2), nullptr), nullptr);
    EXPECT_EQ(slot, nullptr);

    ReadOnlyOwner owner;
    obj.SetOwner(&owner);
    RPArray<Constraint> constraints;
    ParPoint* p = curve_frame::GetOrCreatePoint(obj, slot, MbCartPoint(1, 2), &constraints);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x->GetValue(), 1.0);
    // One constraint for x and one for y; both must fix a coordinate, since the owner is
    // read-only.
    ASSERT_EQ(constraints.Count(), 2u);
    for (Constraint* c : constraints) {
        EXPECT_NE(dynamic_cast<CoFixedCoordinate*>(c), nullptr);
        EXPECT_TRUE(c->GetFlags() & 2);
    }
    // Still unindexed: new again; once indexed, no more.
    curve_frame::GetOrCreatePoint(obj, slot, MbCartPoint(1, 2), &constraints);
    EXPECT_EQ(constraints.Count(), 4u);
    // An index on x alone is enough to stop further constraints, though y has none yet.
    p->x->SetIndex(0);
    curve_frame::GetOrCreatePoint(obj, slot, MbCartPoint(1, 2), &constraints);
    EXPECT_EQ(constraints.Count(), 4u);
    // The constraints are the test's own and are deleted while the coordinates they refer to still
    // exist.
    for (Constraint* c : constraints) delete c;
    // The index is taken back before the point goes; ReleasePoint then also sets the slot to null.
    p->x->SetIndex(-1);
    curve_frame::ReleasePoint(slot, obj);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace curve_frame_test
