/*
 * Checks a shelf, which is a leader line to a knee and a second line on from there, along with the
 * owner that carries it and the layout scaling that resizes it. Flags and the owner's placement
 * decide which way the second line runs, and CheckDirection updates the flags when a transform
 * would turn it round. ScaleShelf stretches the leader from its start by a given factor or by one
 * worked out from the view. That last path depends on a static switch shared by the whole program,
 * so tests set it through LayoutScaling.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "drawing/dimensions/layout_scale.h"
#include "tests/drawing/annotations/ann_fixture.h"

namespace shelf_test {

using namespace ann_test;

namespace {

// The switch for the length of a test.
struct LayoutScaling {
    // The old value is stored before the switch is changed, and the destructor puts it back even
    // if an assertion leaves the test early. Without that, later tests would run with this one's
    // setting.
    explicit LayoutScaling(bool on) : saved(MdBaseDimension::dimensionLayoutScaling) {
        MdBaseDimension::dimensionLayoutScaling = on;
    }
    ~LayoutScaling() { MdBaseDimension::dimensionLayoutScaling = saved; }
    bool saved;
};

// Joins the two bases so that shelf functions get an owner with a placement without building a
// real sign.
class ShelfOwner : public PlacedObj, public MdShelfOwner {};

MdShelfFlags Flags(uint8_t bits) {
    MdShelfFlags f;
    f.InitFlags(bits);
    return f;
}

TEST(MdShelf, NewShelfWithoutAnchor) {
    MdShelf s(5, nullptr, nullptr);
    EXPECT_EQ(s.GetFlags(), 0);
    ExpectPoint(Limit(s.leader, 1), 0, 0);
    ExpectPoint(Limit(s.leader, 2), 0, 1);
    ExpectPoint(Limit(s.shelf, 1), 0, 1);
    ExpectPoint(Limit(s.shelf, 2), 10, 1);
    EXPECT_EQ(s.leader.GetLayer(), 5);
    EXPECT_EQ(s.shelf.GetLayer(), 5);
    const MbCartPoint anchor(3, -2);
    const MdShelfFlags up = Flags(MdShelfFlags::kVertical);
    MdShelf v(0, &anchor, &up);
    // The anchor moves only the start of the leader. The knee stays at (0, 1), and the vertical
    // flag sends the default length of 10 upwards to (0, 11).
    ExpectPoint(Limit(v.leader, 1), 3, -2);
    ExpectPoint(Limit(v.shelf, 2), 0, 11);
    double angle = 0;
    v.Init(anchor, MbCartPoint(1, 1), nullptr, 2.0, &angle);
    EXPECT_NEAR(angle, std::numbers::pi / 2, 1e-15);
    // Moving the knee leaves the leader's start at the anchor. The shelf follows from (4, 4) with
    // the new length of 3, up to (4, 7).
    v.SetShelfPoint(MbCartPoint(4, 4), nullptr, 3.0);
    ExpectPoint(Limit(v.leader, 1), 3, -2);
    ExpectPoint(Limit(v.shelf, 1), 4, 4);
    ExpectPoint(Limit(v.shelf, 2), 4, 7);
}

TEST(MdShelf, DirectionFollowsTheSheetInATurnedOwner) {
    // The owner's local frame turned by 90 degrees on the sheet.
    ShelfOwner owner;
    // Local x now points up the sheet and local y points left. An unflagged shelf must still run
    // right on the sheet, so its local end is (0, -10); the reversed one ends at (0, 10), and the
    // vertical one, up the sheet, at (10, 0).
    owner.SetPlacement(MbPlacement(MbCartPoint(), MbVector(0, 1), MbVector(-1, 0)));
    struct Case {
        uint8_t flags;
        double x, y; // the shelf end from the knee (0, 0), local
    } cases[] = {{0, 0, -10}, {MdShelfFlags::kReversed, 0, 10}, {MdShelfFlags::kVertical, 10, 0}};
    for (const Case& c : cases) {
        const MdShelfFlags f = Flags(c.flags);
        MdShelf s(0, nullptr, &f);
        ExpectPoint(s.GetShelfEnd(MbCartPoint(), &owner, 10.0), c.x, c.y);
    }
}

TEST(MdShelf, CheckDirectionToggles) {
    ShelfOwner owner;
    MbMatrix mirror;
    mirror.ScaleX(-1.0);
    // A flag toggles when the transform turns the shelf's own sheet direction round. Mirroring x
    // does that to a horizontal shelf but not to a vertical one, Rotation(180) does it to both,
    // and Rotation(30) leaves a horizontal shelf as it is.
    struct Case {
        uint8_t flags;
        const MbMatrix m;
        bool toggles;
    } cases[] = {
        {0, mirror, true},
        {MdShelfFlags::kReversed, mirror, true},
        {MdShelfFlags::kVertical, mirror, false},
        {0, Rotation(180), true},
        {MdShelfFlags::kVertical, Rotation(180), true},
        {MdShelfFlags::kVertical | MdShelfFlags::kReversed, Rotation(180), true},
        {0, Rotation(30), false},
    };
    for (const Case& c : cases) {
        const MdShelfFlags f = Flags(c.flags);
        MdShelf s(0, nullptr, &f);
        EXPECT_EQ(s.CheckDirection(owner, c.m), c.toggles) << int(c.flags);
        // A toggle flips the lowest bit alone, so the vertical setting survives it.
        EXPECT_EQ(s.GetFlags(), c.toggles ? (c.flags ^ 1) : c.flags);
    }
    // Through a view whose sheet placement is turned by 90 degrees, a
    // mirror of the view frame's x is a mirror of the sheet's y.
    TestView view(1.0, std::numbers::pi / 2);
    owner.SetOwner(&view);
    MdShelf h(0, nullptr, nullptr);
    EXPECT_FALSE(h.CheckDirection(owner, mirror));
}

TEST(MdShelfOwner, ShelfPoints) {
    ShelfOwner owner;
    MbCartPoint p(7, 7);
    // Without a shelf the call returns false and must leave p as it was, which the check for (7,
    // 7) confirms.
    for (int which : {0, 1, 2, 3}) EXPECT_FALSE(owner.GetShelfPoint(which, p));
    ExpectPoint(p, 7, 7);
    const MbCartPoint anchor(1, 2);
    owner.shelf = new MdShelf(0, &anchor, nullptr);
    // Index 1 is the start of the leader, 2 and 0 both give the knee, and 3 is the far end of the
    // shelf.
    ASSERT_TRUE(owner.GetShelfPoint(1, p));
    ExpectPoint(p, 1, 2);
    ASSERT_TRUE(owner.GetShelfPoint(2, p));
    ExpectPoint(p, 0, 1);
    ASSERT_TRUE(owner.GetShelfPoint(0, p));
    ExpectPoint(p, 0, 1);
    ASSERT_TRUE(owner.GetShelfPoint(3, p));
    ExpectPoint(p, 10, 1);
    // Copying the owner must copy the shelf as well, since two owners can't share one.
    ShelfOwner copy(owner);
    ASSERT_NE(copy.shelf, owner.shelf);
    ASSERT_TRUE(copy.GetShelfPoint(3, p));
    ExpectPoint(p, 10, 1);
}

TEST(MdShelfOwner, ScaleShelf) {
    TestView view(2.0);
    ShelfOwner owner;
    const MbCartPoint anchor(0, -1);
    owner.shelf = new MdShelf(0, &anchor, nullptr); // leader (0, -1)-(0, 1)
    {
        LayoutScaling off(false);
        // With the switch off and no factor given, nothing moves, although the view's scale is 2
        // against an old scale of 1.
        owner.ScaleShelf(&view, 1.0, nullptr);
        ExpectPoint(Limit(owner.shelf->leader, 2), 0, 1);
        const double two = 2.0;
        // An explicit factor works even with the switch off. The leader's start stays put and its
        // length of 2 doubles, so the end goes from 1 to -1 + 4 = 3.
        owner.ScaleShelf(&view, 1.0, &two);
        ExpectPoint(Limit(owner.shelf->leader, 1), 0, -1);
        ExpectPoint(Limit(owner.shelf->leader, 2), 0, 3);
    }
    LayoutScaling on(true);
    // The factor is the view's scale over the old one, 2 / 4 = 0.5. The leader's length of 4
    // becomes 2, so its end returns to -1 + 2 = 1.
    owner.ScaleShelf(&view, 4.0, nullptr); // factor 0.5
    ExpectPoint(Limit(owner.shelf->leader, 2), 0, 1);
    ShelfOwner none;
    none.ScaleShelf(&view, 1.0, nullptr);
    EXPECT_EQ(none.shelf, nullptr);
}

TEST(MdShelf, Stream) {
    const MdShelfFlags f = Flags(3);
    // This object serves as the source for the whole test and is deleted at its end. The one
    // created by reading is a separate object and is deleted on its own.
    MdShelf* s = new MdShelf(4, nullptr, &f);
    MdShelf* read = nullptr;
    model_test::RoundTrip([&](writer& out) { out << static_cast<const MdShelf*>(s); },
                          [&](reader& in) {
                              in >> read;
                              EXPECT_TRUE(in.good());
                              EXPECT_EQ(in.remaining(), 0u);
                          });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetFlags(), 3);
    ExpectPoint(Limit(read->shelf, 2), Limit(s->shelf, 2).x, Limit(s->shelf, 2).y);
    EXPECT_EQ(read->leader.GetLayer(), 4);
    delete read;

    // Present 0: null, one byte.
    const auto none = model_test::Bytes([&](writer& out) { out << static_cast<const MdShelf*>(nullptr); });
    EXPECT_EQ(none, std::vector<uint8_t>{0});
    // The pointer starts out non-null so that the check can see it being cleared. The reader must
    // not delete what it pointed to, because s is still used below.
    read = s;
    // The 9 is a spare byte. It must remain unread, since a presence byte of 0 is the whole
    // record.
    model_test::FromBytes({0, 9}, [&](reader& in) {
        in >> read;
        EXPECT_EQ(in.remaining(), 1u);
    });
    EXPECT_EQ(read, nullptr);

    // Truncated or a presence byte of another value: the reader's error, no shelf.
    auto bytes = model_test::Bytes([&](writer& out) { out << static_cast<const MdShelf*>(s); });
    // One cut falls just after the start and the other takes only the last byte. Either way the
    // half-read shelf must not reach the caller.
    for (size_t n : {size_t(2), bytes.size() - 1}) {
        read = s;
        model_test::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), [&](reader& in) {
            in >> read;
            EXPECT_FALSE(in.good());
        });
        EXPECT_EQ(read, nullptr);
    }
    bytes[0] = 2;
    model_test::FromBytes(bytes, [&](reader& in) {
        in >> read;
        EXPECT_FALSE(in.good());
    });
    EXPECT_EQ(read, nullptr);
    delete s;
}

TEST(CalcLayoutScaleFactor, Table) {
    TestView view2(2.0);
    const MbMatrix scale2 = Scaling(2.0), turn = Rotation(30);
    // A matrix takes precedence over the view: the turn gives 1 even though the view's scale is 2.
    // Without one the factor is view scale over old scale, 2 / 1 = 2. An old scale of 0 or as
    // small as 2.2e-16 counts as no scale, which avoids a useless quotient.
    struct Case {
        bool on;
        MdAbstractView* view;
        double oldScale;
        const MbMatrix* m;
        double factor;
        bool result;
    } cases[] = {
        {false, &view2, 1.0, &scale2, 1.0, false},
        {false, &view2, 1.0, nullptr, 1.0, false},
        {true, nullptr, 1.0, &scale2, 2.0, true},
        {true, &view2, 1.0, &turn, 1.0, false},
        {true, &view2, 1.0, nullptr, 2.0, true},
        {true, &view2, 0.0, nullptr, 1.0, false},
        {true, &view2, 2.220446049250313e-16, nullptr, 1.0, false},
        {true, nullptr, 1.0, nullptr, 1.0, false},
    };
    for (const Case& c : cases) {
        LayoutScaling s(c.on);
        // Starting from -1 shows that the factor is written even when the result is false; in
        // those rows it must be 1, so a caller can still multiply by it.
        double f = -1.0;
        EXPECT_EQ(CalcLayoutScaleFactor(c.view, c.oldScale, f, c.m), c.result) << c.on << " " << c.oldScale;
        EXPECT_NEAR(f, c.factor, 1e-12);
    }
}

} // namespace

}  // namespace shelf_test
