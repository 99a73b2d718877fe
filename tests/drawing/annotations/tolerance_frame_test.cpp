/*
 * Checks the geometry of a tolerance frame: a table whose outline points are numbered, and
 * branches whose leaders start at one of those points. Most tests turn on Rebuild, which makes the
 * default table and then pulls the leader ends into place; before it there is no outline to
 * measure. A mirror shows up as a renumbering of outline points while the frame itself stays
 * upright. The later tests cover options, copies, the current and the older stream layout, and a
 * branch count far larger than its data.
 */
#include <gtest/gtest.h>

#include <memory>

#include "drawing/annotations/tolerance_frame.h"
#include "storage/membuf.h"
#include "tests/drawing/annotations/ann_fixture.h"

namespace tolerance_frame_test {

using namespace ann_test;

namespace {

// A branch from outline point `position` to the model point target, with an
// inner bend.
MdToleranceBranch* Branch(unsigned char position, MbCartPoint target, MbCartPoint bend, int points = 3) {
    auto* b = new MdToleranceBranch(0, position, true);
    b->target = target;
    // The first leader point is a placeholder at the origin; Rebuild moves it to the outline
    // point. With points equal to 1 it stays the sole point of the leader.
    b->leader.polyline.AddPoint(MbCartPoint());
    if (points > 2) b->leader.polyline.AddPoint(bend);
    if (points > 1) b->leader.polyline.AddPoint(target);
    return b;
}

MbCartPoint Point(const MdToleranceBranch& b, int i) {
    MbCartPoint p;
    b.leader.polyline.GetPoint(i, p);
    return p;
}

TEST(MdTolerance, DefaultCellAndTheOriginPoint) {
    TestView view;
    MdTolerance t(view);
    EXPECT_TRUE(t.IsDegenerate());
    // Starting from (7, 7) proves that the call writes the origin when there is no table, rather
    // than leaving the argument alone.
    MbCartPoint p(7, 7);
    t.GetPointOnTable(4, p, false);
    ExpectPoint(p, 0, 0); // no table
    t.Rebuild(nullptr);
    ASSERT_TRUE(t.table);
    EXPECT_EQ(t.GetObjType(), mdt_Tolerance);
    MbRect r;
    t.table->GetLocalGabarit(r);
    EXPECT_NEAR(r.xmax - r.xmin, 10, 1e-6);
    EXPECT_NEAR(r.ymax - r.ymin, 10, 1e-6);
    // The table is shifted so that its lower left corner falls on the frame's origin, which is
    // what flags 0 ask for.
    ExpectPoint(t.table->GetPlacement().GetOrigin(), -r.xmin, -r.ymin);
    // Numbers run clockwise from the bottom left: even ones up to 6 are corners, odd ones up to 7
    // are the middles of sides, and 8 is the centre. The coordinates are the table's own, with the
    // top left corner at (0, 0) and y going down to -10.
    struct Case {
        unsigned char number;
        double x, y;
    } points[] = {{0, 0, -10}, {1, 0, -5},   {2, 0, 0},   {3, 5, 0},  {4, 10, 0},
                  {5, 10, -5}, {6, 10, -10}, {7, 5, -10}, {8, 5, -5}, {9, 0, 0}};
    for (const Case& c : points) {
        t.GetPointOnTable(c.number, p, false);
        ExpectPoint(p, c.x, c.y);
    }
    // Flags 2 name outline point 2, the top left corner, as the one on the frame's origin. The
    // table then needs no shift and hangs below it, from y 0 to -10.
    t.SetFlags(2);
    t.Rebuild(nullptr);
    ExpectPoint(t.table->GetPlacement().GetOrigin(), 0, 0);
    MbRect box;
    t.GetLocalGabarit(box);
    EXPECT_NEAR(box.ymax, 0, 1e-6);
    EXPECT_NEAR(box.ymin, -10, 1e-6);
}

TEST(MdTolerance, BranchesRunFromTheOutlineToTheTarget) {
    TestView view(2.0);
    MdTolerance t(view);
    t.branches.Add(Branch(5, MbCartPoint(20, 0), MbCartPoint(15, -3)));
    t.branches.Add(Branch(3, MbCartPoint(50, 50), MbCartPoint(), 1)); // one point: never moved
    t.Rebuild(nullptr);
    // Point 5 is (10, -5) in the table, and the table is shifted up by 10, which gives (10, 5).
    // The target is a model point, so its x of 20 doubles with the view scale, while the bend is
    // taken as it stands.
    const MdToleranceBranch& b = *t.branches[0];
    ExpectPoint(Point(b, 0), 10, 5);  // middle of the right side, flags 0
    ExpectPoint(Point(b, 2), 40, 0);  // the target at view scale 2
    ExpectPoint(Point(b, 1), 15, -3); // the bend stays
    ExpectPoint(Point(*t.branches[1], 0), 0, 0);
    EXPECT_FALSE(b.IsTriangleSign());
    EXPECT_TRUE(MdToleranceBranch(0, 0, false).IsTriangleSign());

    // Without a view the branches are not moved.
    MdTolerance free{TapeInit()};
    free.branches.Add(Branch(5, MbCartPoint(20, 0), MbCartPoint(15, -3)));
    free.Rebuild(nullptr);
    ExpectPoint(Point(*free.branches[0], 0), 0, 0);
}

TEST(MdTolerance, MirrorsRenumberAndKeepTheFrameUpright) {
    struct Case {
        MbMatrix m;
        unsigned char flags, branch;
        unsigned char flagsAfter, branchAfter;
    } cases[] = {
        {MirrorY(), 0, 3, 6, 3},
        {[] {
             MbMatrix m;
             m.ScaleY(-1.0);
             return m;
         }(),
         0, 1, 2, 1},
        {Rotation(180), 0, 5, 0, 5},
        {MirrorY(), 0x18, 8, 0x1E, 8}, // bits 3-7 kept, the centre stays
    };
    // The low three bits of the flags hold an outline point number: MirrorY turns 0 (bottom left)
    // into 6 (bottom right), and the vertical flip turns 0 into 2 (top left). For 0x18 the low
    // bits are 0 too, so the result is 0x18 + 6 = 0x1E.
    for (const Case& c : cases) {
        TestView view;
        MdTolerance t(view);
        t.SetFlags(c.flags);
        t.branches.Add(Branch(c.branch, MbCartPoint(20, 20), MbCartPoint(15, 20)));
        t.Rebuild(nullptr);
        t.Transform(c.m, c.m);
        EXPECT_EQ(t.Flags(), c.flagsAfter);
        EXPECT_EQ(t.branches[0]->position, c.branchAfter);
        EXPECT_FALSE(t.GetPlacement().IsLeft());
        // Where bit 0x08 is clear the X axis must still point right, even after the half turn.
        if (!(c.flags & 0x08)) { EXPECT_NEAR(t.GetPlacement().GetAxisX().x, 1, 1e-12); }
    }
    // The bend follows the mirror: x -> -x.
    TestView view;
    MdTolerance t(view);
    t.branches.Add(Branch(5, MbCartPoint(20, 0), MbCartPoint(15, -3)));
    t.Rebuild(nullptr);
    t.Transform(MirrorY(), MirrorY());
    ExpectPoint(Point(*t.branches[0], 1), -15, -3);
    ExpectPoint(Point(*t.branches[0], 2), -20, 0);
    // The right middle has become the left middle, so the leader still leaves on the side facing
    // its target.
    EXPECT_EQ(t.branches[0]->position, 1);
}

TEST(MdTolerance, TableValues) {
    // Each mirror undoes itself for the ten numbers, including 8 and 9.
    for (unsigned char n = 0; n < 10; ++n) {
        EXPECT_EQ(MirrorOutlinePoint(MirrorOutlinePoint(n, true), true), n);
        EXPECT_EQ(MirrorOutlinePoint(MirrorOutlinePoint(n, false), false), n);
    }
    EXPECT_EQ(MirrorOutlinePoint(0, true), 6);
    EXPECT_EQ(MirrorOutlinePoint(7, false), 3);
}

TEST(MdTolerance, OptionsAndCopies) {
    TestView view;
    MdTolerance t(view);
    t.branches.Add(Branch(5, MbCartPoint(20, 0), MbCartPoint(15, -3)));
    t.Rebuild(nullptr);
    t.branches[0]->leader.polyline.ChangePoint(1, MbCartPoint(1, 1));
    EXPECT_TRUE(t.OptionChanged(1));
    ExpectPoint(Point(*t.branches[0], 1), 1, 1); // nothing rebuilt
    EXPECT_TRUE(t.OptionChanged(6));
    EXPECT_TRUE(t.OptionChanged(7)); // the table's header style
    EXPECT_FALSE(t.OptionChanged(3));
    std::unique_ptr<PrObject> copy(t.Duplicate());
    auto* c = static_cast<MdTolerance*>(copy.get());
    // The copy must own its table and branches; shared pointers would let a change to one frame
    // show in the other.
    EXPECT_NE(c->table, t.table);
    EXPECT_NE(c->branches[0], t.branches[0]);
}

TEST(MdTolerance, StreamAndTheOldTwoRecordForm) {
    TestView view;
    MdTolerance t(view);
    // 0x23 combines outline point 3 with a higher bit, so the stream has to keep both parts of the
    // byte.
    t.SetFlags(0x23);
    t.branches.Add(Branch(5, MbCartPoint(20, 0), MbCartPoint(15, -3)));
    t.Rebuild(nullptr);
    membuf image;
    {
        writer out(image, 0);
        out.writeObjectPointer(&t);
    }
    {
        reader in(image, 0);
        std::unique_ptr<TapeBase> back(in.readObjectPointer());
        ASSERT_TRUE(in.good());
        auto* r = dynamic_cast<MdTolerance*>(back.get());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Flags(), 0x23);
        ASSERT_EQ(r->branches.Count(), 1u);
        EXPECT_EQ(r->branches[0]->position, 5);
        ExpectPoint(r->branches[0]->target, 20, 0);
        ASSERT_TRUE(r->table);
        EXPECT_EQ(r->table->lines.Count(), 4u);
    }

    // By hand, just below the array version: an absent record, then a
    // present one, then no table.
    MdTolerance empty{TapeInit()};
    const MdToleranceBranch branch(0, 4, false);
    membuf old;
    {
        writer out(old, 0);
        MdVplAnnObj::Write(out, &empty);
        out.writeU8(0x01);
        out.writeU8(0);
        out.writeU8(1);
        out.writeU8(4);
        out << 3.0 << 4.0;
        out.writeObject(&branch.leader);
        out.writeObjectPointer(static_cast<const TapeBase*>(nullptr));
    }
    reader in(old, 0);
    // The version must be set before Read, since it selects the two-record layout. An absent
    // record adds no branch, so the list ends up with one entry.
    in.setVersion(MdTolerance::kBranchArrayVersion - 1);
    MdTolerance r{TapeInit()};
    MdTolerance::Read(in, &r);
    ASSERT_TRUE(in.good());
    ASSERT_EQ(r.branches.Count(), 1u);
    EXPECT_EQ(r.branches[0]->position, 4);
    EXPECT_TRUE(r.branches[0]->IsTriangleSign());
    // A null table leaves the frame degenerate, and outline points are then answered as the origin
    // until Rebuild makes the default table.
    EXPECT_TRUE(r.IsDegenerate());
    MbCartPoint p;
    r.GetPointOnTable(6, p, true);
    ExpectPoint(p, 0, 0);
    r.Rebuild(nullptr); // the default table comes with the first construction
    EXPECT_FALSE(r.IsDegenerate());
}

TEST(MdTolerance, HugeBranchCountIsNotAllocated) {
    MdTolerance empty{TapeInit()};
    membuf bytes;
    {
        writer out(bytes, 0);
        MdVplAnnObj::Write(out, &empty);
        out.writeU8(0);
        out.writeU8(0);
        // The count claims 4294967280 branches while two bytes follow. Read has to fail the stream
        // and leave the list empty instead of reserving room for that number.
        out.writeU32(0xFFFFFFF0u);
        out.writeU8(1);
        out.writeU8(2);
    }
    reader in(bytes, 0);
    MdTolerance r{TapeInit()};
    MdTolerance::Read(in, &r);
    EXPECT_FALSE(in.good());
    EXPECT_EQ(r.branches.Count(), 0u);
}

} // namespace

}  // namespace tolerance_frame_test
