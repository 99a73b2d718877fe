// Parametric coordinates and points: holding, sharing, release and the
// writers that store a shared coordinate once.
#include <gtest/gtest.h>

#include <cstring>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "tests/drawing/constraints/constraints_fixture.h"

namespace par_coord_test {

using namespace constraints_test;

namespace {

// Stream bytes of one object pointer.
std::vector<uint8_t> PointerBytes(void (*check)(writer&, const ParCoord*), const ParCoord* c) {
    return Bytes([&](writer& out) { check(out, c); });
}

TEST(ParCoord, NewCoordinateIsUnregisteredWithItsCreatorAsOwner) {
    MdGeoLineSeg seg({0, 0}, {1, 0}, kSegStyle, nullptr);
    ParCoord* x = Pt(seg, 0)->x;
    EXPECT_EQ(x->GetIndex(), -1);
    EXPECT_EQ(x->GetConstraint(), nullptr);
    EXPECT_EQ(x->GetConstrType(), 0);
    ASSERT_EQ(x->GetOwners().Count(), 1u);
    EXPECT_EQ(x->GetOwners()[0], &seg);
    EXPECT_FALSE(x->shared);
}

TEST(ParCoord, CheckWriteParCoordWritesOnlyRegisteredOrSharedCoordinates) {
    MdGeoLineSeg a({0, 0}, {1, 0}, kSegStyle, nullptr), b({5, 5}, {6, 6}, kSegStyle, nullptr);
    ParCoord lonely(a, 1.0), auxiliary(a, 1.0), registered(a, 1.0), twice(a, 1.0), shared(a, 1.0);
    auxiliary.SetIndex(-2);
    registered.SetIndex(0);
    twice.AddOwner(a);
    shared.AddOwner(b);
    const std::vector<uint8_t> null = {0};
    EXPECT_EQ(PointerBytes(CheckWriteParCoord, nullptr), null);
    EXPECT_EQ(PointerBytes(CheckWriteParCoord, &lonely), null);
    EXPECT_EQ(PointerBytes(CheckWriteParCoord, &auxiliary), null);
    for (const ParCoord* c : {&registered, &twice, &shared}) {
        const std::vector<uint8_t> bytes = PointerBytes(CheckWriteParCoord, c);
        ASSERT_EQ(bytes.size(), 1u + 1 + 2 + 8); // pointer byte, flag, tag, double
        EXPECT_EQ(bytes[0], 2);
    }
    // One object listed twice counts as shared but is one owner.
    EXPECT_EQ(twice.DifferentOwnersCount(), 1);
    EXPECT_EQ(shared.DifferentOwnersCount(), 2);
    twice.CheckSetRegistrable(true);
    EXPECT_TRUE(twice.shared);
}

TEST(ParCoord, CheckSetRegistrableSetsOnlySharedFlagsAndAlwaysClears) {
    MdGeoLineSeg a({0, 0}, {1, 0}, kSegStyle, nullptr);
    ParCoord c(a, 0.0);
    c.CheckSetRegistrable(true);
    EXPECT_FALSE(c.shared);
    c.shared = true;
    c.CheckSetRegistrable(true); // one owner: a flag set before stays
    EXPECT_TRUE(c.shared);
    c.CheckSetRegistrable(false);
    EXPECT_FALSE(c.shared);
}

TEST(ParPoint, CheckWriteParPointWritesAPointWhoseYAloneIsRegistered) {
    MdGeoLineSeg seg({1, 2}, {3, 4}, kSegStyle, nullptr);
    ParPoint* p = Pt(seg, 0);
    EXPECT_EQ(Bytes([&](writer& out) { CheckWriteParPoint(out, p); }), std::vector<uint8_t>{0});
    p->y->SetIndex(3);
    const std::vector<uint8_t> bytes = Bytes([&](writer& out) { CheckWriteParPoint(out, p); });
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_TRUE(IsParPointWritable(p));
    EXPECT_FALSE(IsParPointWritable(nullptr));
    p->y->SetIndex(-1);
}

TEST(ParPoint, StreamBodiesAreOneDoubleAndTwoPointers) {
    ParCoord c(2.5);
    const std::vector<uint8_t> coord = Bytes([&](writer& out) { out.writeObject(&c); });
    ASSERT_EQ(coord.size(), 1u + 2 + 8);
    double v = 0;
    std::memcpy(&v, coord.data() + 3, 8);
    EXPECT_EQ(v, 2.5);
    ParPoint p{TapeInit{}};
    const std::vector<uint8_t> point = Bytes([&](writer& out) { out.writeObject(&p); });
    EXPECT_EQ(point, (std::vector<uint8_t>{0, point[1], point[2], 0, 0})); // flag, tag, null, null
}

TEST(ParPoint, TwoObjectsHoldingOneCoordinateWriteItOnceAndReadBackOneObject) {
    auto* a = NewSegment({0, 0}, {4, 0});
    auto* b = NewSegment({9, 9}, {8, 8});
    // b's start takes a's end coordinates.
    ParPoint* end = Pt(*a, 1);
    Pt(*b, 0)->ReplaceCoords(*end->x, *end->y, *b);
    for (MdGeoLineSeg* s : {a, b}) s->WritingBeginEnd(true);
    EXPECT_TRUE(end->x->shared);
    MdGeoLineSeg* ra = nullptr;
    MdGeoLineSeg* rb = nullptr;
    RoundTrip(
        [&](writer& out) {
            out << static_cast<const MdGeoLineSeg*>(a) << static_cast<const MdGeoLineSeg*>(b);
        },
        [&](reader& in) {
            in >> ra >> rb;
            EXPECT_TRUE(in.good());
        });
    for (MdGeoLineSeg* s : {a, b}) s->WritingBeginEnd(false);
    EXPECT_FALSE(end->x->shared);
    ASSERT_TRUE(ra && rb);
    // Unshared points are written as null: a's start was not written.
    EXPECT_EQ(ra->GetOrCreateParPoint(0, nullptr), nullptr);
    ParPoint* readEnd = ra->GetOrCreateParPoint(1, nullptr);
    ParPoint* readStart = rb->GetOrCreateParPoint(0, nullptr);
    ASSERT_TRUE(readEnd && readStart);
    EXPECT_NE(readEnd, readStart); // a point belongs to one object
    EXPECT_EQ(readEnd->x, readStart->x);
    EXPECT_EQ(readEnd->y, readStart->y);
    EXPECT_EQ(readEnd->x->GetValue(), 4.0);
    EXPECT_EQ(readEnd->x->DifferentOwnersCount(), 2);
    EXPECT_EQ(readEnd->x->GetIndex(), -1);
    delete ra;
    delete rb;
    delete a;
    delete b;
}

TEST(ParPoint, ReplaceCoordsReleasesTheOldCoordinatesByTheReleaseRule) {
    MdGeoLineSeg a({0, 0}, {1, 1}, kSegStyle, nullptr), b({2, 2}, {3, 3}, kSegStyle, nullptr);
    ParPoint* p = Pt(a, 0);
    ParCoord* registered = p->x;
    registered->SetIndex(0);
    ParPoint* q = Pt(b, 0);
    p->ReplaceCoords(*q->x, *q->y, a);
    // The registered x lost its owner but lives on; the y was deleted (ASan
    // would report a leak otherwise).
    EXPECT_EQ(registered->GetOwners().Count(), 0u);
    EXPECT_EQ(p->x, q->x);
    EXPECT_EQ(q->x->GetOwners().Count(), 2u);
    delete registered;
}

TEST(ParPoint, ReplaceCoordsWithTheHeldOrSwappedCoordinatesKeepsThemAlive) {
    MdGeoLineSeg a({0, 0}, {1, 1}, kSegStyle, nullptr);
    ParPoint* p = Pt(a, 0);
    ParCoord *x = p->x, *y = p->y;
    p->ReplaceCoords(*x, *y, a);
    EXPECT_EQ(p->x, x);
    EXPECT_EQ(x->GetOwners().Count(), 1u); // nothing changed
    p->ReplaceCoords(*y, *x, a);           // swapped: both stay alive
    EXPECT_EQ(p->x, y);
    EXPECT_EQ(p->y, x);
    EXPECT_EQ(x->GetOwners().Count(), 1u);
    EXPECT_EQ(y->GetOwners().Count(), 1u);
}

TEST(ParPoint, LinkedObjectsAndSimplicity) {
    MdGeoLineSeg a({0, 0}, {1, 1}, kSegStyle, nullptr), b({2, 2}, {3, 3}, kSegStyle, nullptr);
    ParPoint* p = Pt(a, 0);
    EXPECT_EQ(p->GetLinkedGeomObject(), 2);
    EXPECT_FALSE(p->IsSimple()); // its creator owns both coordinates
    EXPECT_EQ(p->GetLinkedGeomExceptObj(a), nullptr);
    Pt(b, 0)->ReplaceCoords(*p->x, *p->y, b);
    EXPECT_EQ(p->GetLinkedGeomExceptObj(a), &b);
    EXPECT_EQ(p->x->GetLinkedGeomExceptObj(a), &b);
    EXPECT_EQ(p->GetLinkedGeomObject(), 4);
    ParObjList objs;
    objs.Add(&b);
    EXPECT_EQ(p->GetLinkedObjectsCount(objs), 1); // b stands in both lists: counted once

    ParPoint loose{TapeInit{}};
    ParCoord x(1.0), y(2.0);
    loose.x = &x;
    loose.y = &y;
    EXPECT_TRUE(loose.IsSimple());
    y.SetIndex(0);
    EXPECT_FALSE(loose.IsSimple());
}

TEST(ParPoint, AnObjectOfAnotherClassInAPointGoesWithoutTheCoordinateReadBeforeIt) {
    // A point whose x is a new coordinate and whose y is a segment holding a
    // point on that same coordinate. The refused segment goes, but its
    // release must not free the coordinate the outer point already holds.
    const uint16_t pointTag = hash("ParPoint"), coordTag = hash("ParCoord"), segTag = hash("MdGeoLineSeg");
    std::vector<uint8_t> b = {2, 0x80, uint8_t(pointTag), uint8_t(pointTag >> 8)};
    b.insert(b.end(), {2, 0x80, uint8_t(coordTag), uint8_t(coordTag >> 8)});
    model_test::PutDouble(b, 2.5);
    // The segment: layer, style, its kernel segment, a start point whose x
    // is the coordinate read before, no end point, no drawing bits.
    b.insert(b.end(), {2, 0x80, uint8_t(segTag), uint8_t(segTag >> 8), 0, 1, 0});
    const MbLineSeg kernel(MbCartPoint(0, 0), MbCartPoint(1, 0));
    const std::vector<uint8_t> record = Bytes([&](writer& out) { out.writeObject(&kernel); });
    b.insert(b.end(), record.begin(), record.end());
    b.insert(b.end(), {2, 0, uint8_t(pointTag), uint8_t(pointTag >> 8), 3, 1, 0});
    b.insert(b.end(), {0, 0});
    FromBytes(b, [&](reader& in) {
        ParPoint* p = ReadTyped<ParPoint>(in);
        EXPECT_FALSE(in.good());
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->x, nullptr);
        EXPECT_EQ(p->x->GetValue(), 2.5);
        EXPECT_EQ(p->y, nullptr);
        // The refused segment is gone; the coordinate waits for its holder.
        EXPECT_EQ(p->x->GetOwners().Count(), 0u);
        delete p->x;
        delete p;
    });
}

TEST(ParCoord, AUserEntryKeepsACoordinateLikeAnOwner) {
    MdGeoLineSeg a({0, 0}, {1, 1}, kSegStyle, nullptr);
    MdGeoPolyline user(PlainPolyline(), kSegStyle);
    auto* c = new ParCoord(a, 2.0);
    c->AddUser(user);
    ParCoord* held = c;
    ReleaseParCoord(held, a);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(c->GetOwners().Count(), 0u); // still alive: the user entry holds it
    held = c;
    ReleaseParCoord(held, user); // the last entry goes, and the coordinate with it (ASan checks)
    EXPECT_EQ(held, nullptr);
}

TEST(ParCoord, OwnConstraintIsAlwaysACopy) {
    MdGeoLineSeg a({0, 0}, {1, 1}, kSegStyle, nullptr);
    ParCoord* c = Pt(a, 0)->x;
    CoFixedCoordinate fixed(*c);
    c->SetConstraint(&fixed);
    ASSERT_NE(c->GetConstraint(), nullptr);
    EXPECT_NE(c->GetConstraint(), &fixed);
    EXPECT_TRUE(c->IsFixed());
    // Setting its own constraint again copies before the old one goes.
    c->SetConstraint(c->GetConstraint());
    EXPECT_EQ(c->GetConstrType(), 1);
    c->SetFreeCoordinate();
    EXPECT_EQ(c->GetConstrType(), 0);
    EXPECT_FALSE(c->IsFixed());
    EXPECT_EQ(c->GetConstraint()->IsOnlyOneCoord(), c);
    c->SetConstraint(nullptr);
    EXPECT_EQ(c->GetConstraint(), nullptr);
    EXPECT_EQ(c->GetConstrType(), 0);

    ParCoord* other = Pt(a, 0)->y;
    c->SetFreeCoordinate();
    other->SetConstraint(&fixed);
    Constraint* free = c->GetConstraint();
    c->SwapConstraints(*other);
    EXPECT_EQ(other->GetConstraint(), free);
    EXPECT_EQ(free->IsOnlyOneCoord(), c); // still about the coordinate it was made for
}

} // namespace

}  // namespace par_coord_test
