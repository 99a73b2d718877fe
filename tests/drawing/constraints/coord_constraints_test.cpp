// The constraint protocol and the coordinate and point constraints: flag
// byte and stream head, comparison, used coordinates, rows and their
// failures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/dim_constraints.h"
#include "drawing/constraints/param_model.h"
#include "geometry/curves/math_tolerances.h"
#include "tests/drawing/constraints/constraints_fixture.h"

namespace coord_constraints_test {

using namespace constraints_test;

namespace {

// A free point of two coordinates with the given solver indices.
struct LoosePoint {
    // p holds the addresses of its sibling members cx and cy, so a LoosePoint has to stay in place
    // for as long as a constraint is evaluated on it.
    LoosePoint(double x, double y, int ix, int iy) : cx(x), cy(y), p(TapeInit{}) {
        cx.SetIndex(ix);
        cy.SetIndex(iy);
        p.x = &cx;
        p.y = &cy;
    }
    // Declared ahead of p, so they are built before it and destroyed after it.
    ParCoord cx, cy;
    ParPoint p;
};

// Hand-built record of a constraint class: flag 0, tag, then the body.
std::vector<uint8_t> Record(const char* cls, std::vector<uint8_t> body) {
    // The tag is stored low byte first: 0x1234 would become 0x34, 0x12. The body therefore begins
    // at byte 3 of the record.
    const uint16_t tag = hash(cls);
    std::vector<uint8_t> bytes = {0, uint8_t(tag), uint8_t(tag >> 8)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// The result is null when the object read is not a Constraint. The reader is reachable only inside
// the callback, so its state has to be copied to good there; a null good means the caller does not
// ask for it.
std::unique_ptr<Constraint> ReadRecord(const std::vector<uint8_t>& bytes, bool* good = nullptr) {
    std::unique_ptr<Constraint> read;
    FromBytes(bytes, [&](reader& in) {
        read.reset(dynamic_cast<Constraint*>(in.readObject()));
        if (good) *good = in.good();
    });
    return read;
}

TEST(Constraint, EveryClassIsRegisteredUnderItsOwnName) {
    const char* names[] = {"ParCoord",           "ParPoint",       "ParVariable",    "CoFreeCoordinate",
                           "CoFixedCoordinate",  "CoFixedPoint",   "CoAlign2Points", "CoPointOnPercent",
                           "CoPointOnCurve",     "CoLinDimension", "CoCirDimension", "CoAngDimension",
                           "CoOrdinateDimension"};
    for (const char* name : names) {
        const TapeClass* cls = TapeClass::find(hash(name));
        ASSERT_NE(cls, nullptr) << name;
        TapeBase* obj = cls->create();
        ASSERT_NE(obj, nullptr) << name;
        // Names from typeid are implementation-defined and may carry mangling or a namespace, so
        // the class name is searched for inside them instead of being compared whole.
        EXPECT_NE(std::string(typeid(*obj).name()).find(name), std::string::npos) << name;
        delete obj;
    }
}

TEST(Constraint, StreamHeadKeepsBitOneOnlyAndAnyNonZeroByteSetsIt) {
    for (uint8_t head : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(255)}) {
        // The body is the head byte followed by a null coordinate reference, which is enough for
        // the record to be read.
        std::unique_ptr<Constraint> read = ReadRecord(Record("CoFixedCoordinate", {head, 0}));
        ASSERT_NE(read, nullptr);
        // The head is taken as a truth value, not as a mask: 1, 2 and 255 each give kOwnMade
        // alone, and the remaining bits of 255 do not reach the flags.
        EXPECT_EQ(read->GetFlags(), head ? Constraint::kOwnMade : 0) << int(head);
    }
    // Bit 0 is never stored.
    LoosePoint p(0, 0, 0, 1);
    MdGeoLineSeg seg({0, 0}, {1, 0}, kSegStyle, nullptr);
    // The third constructor argument sets bit 0 and SetOwnMade sets bit 1, which together make 3.
    CoPointOnCurve aux(p.p, seg, true);
    aux.SetOwnMade(true);
    EXPECT_EQ(aux.GetFlags(), 3);
    const std::vector<uint8_t> bytes = Bytes([&](writer& out) { out.writeObject(&aux); });
    // Byte 0 is the flag and bytes 1 and 2 are the tag, so byte 3 is the head. Flags of 3 come out
    // as 1 because bit 1 is written as a plain one.
    EXPECT_EQ(bytes[3], 1);
}

TEST(Constraint, DuplicateKeepsBitsZeroAndOneAndClearsTheRegistrationFlag) {
    LoosePoint p(0, 0, 0, 1);
    MdGeoLineSeg seg({0, 0}, {1, 0}, kSegStyle, nullptr);
    CoPointOnCurve c(p.p, seg, true);
    c.SetOwnMade(true);
    // Set on the source so that the check on the copy shows a cleared flag and not merely a
    // default one.
    c.shared = true;
    std::unique_ptr<Constraint> copy(c.Duplicate());
    EXPECT_EQ(copy->GetFlags(), 3);
    EXPECT_FALSE(copy->shared);
    // With false the referenced objects themselves are compared, so the copy has to refer to the
    // same point and segment, not to clones of them.
    EXPECT_TRUE(copy->IsEqual(c, false));
    CoPointOnCurve plain(p.p, seg, false);
    EXPECT_EQ(plain.GetFlags(), 0);
}

TEST(Constraint, IsCoordUsedFollowsTheUsedList) {
    LoosePoint a(0, 0, 0, 1), b(5, 3, 2, 3);
    CoAlign2Points same(a.p, a.p, true); // y listed twice
    EXPECT_EQ(Used(same).size(), 2u);
    EXPECT_TRUE(same.IsCoordUsed(a.cy));
    // Axis 0 binds x alone, so y does not count as used although the constraint refers to the
    // whole point.
    CoFixedPoint fixX(b.p, 0);
    EXPECT_TRUE(fixX.IsCoordUsed(b.cx));
    EXPECT_FALSE(fixX.IsCoordUsed(b.cy));
}

TEST(Constraint, ClassesOfDifferentTypesNeverCompareEqual) {
    // Both constraints share one coordinate, which leaves the class as the only difference between
    // them.
    ParCoord c(1.0);
    CoFreeCoordinate free(c);
    CoFixedCoordinate fixed(c);
    for (bool byCoords : {false, true}) {
        EXPECT_FALSE(free.IsEqual(fixed, byCoords));
        EXPECT_FALSE(fixed.IsEqual(free, byCoords));
        EXPECT_TRUE(free.IsEqual(CoFreeCoordinate(c), byCoords));
    }
    // A free coordinate has no parameter: the getter answers 0 and the setter is accepted without
    // effect.
    EXPECT_EQ(free.GetParameter(), 0.0);
    free.SetParameter(7.0);
    EXPECT_EQ(free.GetParameter(), 0.0);
}

TEST(CoordConstraints, RowsOfSingleCoordinates) {
    LoosePoint p(3, 8, 2, 5);
    ParCoord c(42.0);
    c.SetIndex(4);
    CoFreeCoordinate free(c);
    CoFixedCoordinate fixed(c);
    CoFixedPoint onX(p.p, 0), onY(p.p, 7);
    struct Case {
        Constraint* c;
        int index;
    } cases[] = {{&free, 4}, {&fixed, 4}, {&onX, 2}, {&onY, 5}};
    for (const Case& k : cases) {
        Row r = Evaluate(*k.c);
        EXPECT_TRUE(r.ok);
        // The current value (42, 3 or 8) does not enter the residual. The row is a single 1 at the
        // solver index of the bound coordinate, and that index is also the highest one reported.
        EXPECT_EQ(r.residual, 0.0);
        EXPECT_EQ(r.maxIndex, k.index);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(r.cells[i], i == k.index ? 1.0 : 0.0) << k.index;
    }
    EXPECT_EQ(onY.IsOnlyOneCoord(), &p.cy); // axis byte 7 binds y
    EXPECT_EQ(onX.IsOnlyOneCoord(), &p.cx);
    // Cells are added to what the caller prepared.
    std::vector<double> cells(8, 0.5);
    double residual;
    int maxIndex;
    // Called directly, without Evaluate, to pass a row that is not zero: the 1 for index 4 lands
    // on 0.5 and gives 1.5, while index 3 stays at 0.5. A caller that wants the plain row has to
    // clear it first.
    ASSERT_TRUE(free.CalculateDerives(cells.data(), residual, maxIndex));
    EXPECT_EQ(cells[4], 1.5);
    EXPECT_EQ(cells[3], 0.5);
}

TEST(CoAlign2Points, RowAndItsDegenerateCases) {
    struct Case {
        // True aligns the y values and tests the distance in x; false does the reverse. In the
        // first case x is aligned and the y values are 0.00005 apart, so there is no row although
        // the x values differ by 3.
        bool axis;
        double x1, y1, x2, y2;
        bool ok;
        double residual;
    } cases[] = {
        {false, 0, 0, 3, 0.00005, false, 0}, // other coordinates closer than minLength
        {true, 0, 0, 2, 5, true, 5},
        {false, 1, 0, 4, 2, true, 3},
        {true, 0, 0, 6e7, 1, false, 0}, // beyond maxLength
    };
    for (const Case& k : cases) {
        LoosePoint a(k.x1, k.y1, 0, 1), b(k.x2, k.y2, 2, 3);
        CoAlign2Points c(a.p, b.p, k.axis);
        Row r = Evaluate(c);
        ASSERT_EQ(r.ok, k.ok) << k.x2;
        // A refused evaluation promises no residual or cells, so nothing more is checked for it.
        if (!k.ok) continue;
        EXPECT_EQ(r.residual, k.residual);
        // Point a holds indices 0 and 1, point b 2 and 3, so aligning y touches cells 1 and 3. The
        // residual is second minus first (5 - 0 in the second case), hence -1 and then +1.
        const int i1 = k.axis ? 1 : 0, i2 = k.axis ? 3 : 2;
        EXPECT_EQ(r.cells[i1], -1.0);
        EXPECT_EQ(r.cells[i2], 1.0);
        EXPECT_EQ(r.maxIndex, i2);
    }
}

TEST(CoAlign2Points, IsEqualByCoordsTakesEitherOrder) {
    LoosePoint a(0, 0, 0, 1), b(2, 5, 2, 3);
    CoAlign2Points ab(a.p, b.p, true), ba(b.p, a.p, true), abx(a.p, b.p, false);
    EXPECT_TRUE(ab.IsEqual(ba, true));
    // Compared by objects, the order of the two points counts; compared by coordinates, they form
    // an unordered pair.
    EXPECT_FALSE(ab.IsEqual(ba, false));
    EXPECT_FALSE(ab.IsEqual(abx, true));
    EXPECT_TRUE(ab.IsEqual(CoAlign2Points(a.p, b.p, true), false));
    // Another point on the same coordinates is the same condition by coordinates.
    ParPoint alias{TapeInit{}};
    alias.x = &b.cx;
    alias.y = &b.cy;
    EXPECT_TRUE(ab.IsEqual(CoAlign2Points(a.p, alias, true), true));
}

TEST(CoPointOnPercent, SegmentRowAndComparisonWithoutTheFraction) {
    Indices ix;
    MdGeoLineSeg seg({0, 0}, {10, 4}, kSegStyle, nullptr);
    LoosePoint p(2, 1, 4, 5);
    int at = 0;
    for (int i = 0; i < 2; ++i) {
        // The segment takes indices 0 to 3 as start x, start y, end x, end y; the loose point
        // already has 4 and 5.
        ix.At(*Pt(seg, i)->x, at++);
        ix.At(*Pt(seg, i)->y, at++);
    }
    CoPointOnPercent onY(0.25, p.p, seg, 1);
    Row r = Evaluate(onY);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.residual, 0.75 * 0 + 0.25 * 4 - 1, 1e-12); // the end as the segment rebuilds it
    // The cells are the weights of the interpolation: 1 - 0.25 at the start, 0.25 at the end, and
    // -1 at the point that is subtracted.
    EXPECT_DOUBLE_EQ(r.cells[1], 0.75);
    EXPECT_DOUBLE_EQ(r.cells[3], 0.25);
    EXPECT_DOUBLE_EQ(r.cells[5], -1.0);
    EXPECT_EQ(r.maxIndex, 5);
    // The order is part of the check: the point's own coordinate comes first, then the start and
    // the end of the segment.
    EXPECT_EQ(Used(onY), (std::vector<ParCoord*>{&p.cy, Pt(seg, 0)->y, Pt(seg, 1)->y}));
    // The fraction is left out of the comparison, so 0.9 equals 0.25 on the same point, segment
    // and axis.
    EXPECT_TRUE(onY.IsEqual(CoPointOnPercent(0.9, p.p, seg, 1), false));
    EXPECT_FALSE(onY.IsEqual(CoPointOnPercent(0.25, p.p, seg, 0), false));
    MdGeoLineSeg other({0, 0}, {1, 1}, kSegStyle, nullptr);
    EXPECT_FALSE(onY.IsEqual(CoPointOnPercent(0.25, p.p, other, 1), false));
    EXPECT_TRUE(onY.IsObjectUsed(seg));
    EXPECT_TRUE(onY.IsPointUsed(p.p));
    // A segment shorter than minLength gives no row.
    MdGeoLineSeg tiny({0, 0}, {0.00001, 0}, kSegStyle, nullptr);
    CoPointOnPercent onTiny(0.5, p.p, tiny, 0);
    EXPECT_FALSE(Evaluate(onTiny).ok);
}

TEST(CoPointOnCurve, CurveWithoutParametricFormAnswersFalse) {
    LoosePoint p(1, 1, 0, 1);
    MdGeoPolyline plain(PlainPolyline(), kSegStyle);
    CoPointOnCurve onPlain(p.p, plain, false);
    EXPECT_FALSE(Evaluate(onPlain).ok);
    // The point's coordinates are still listed when the curve contributes none.
    EXPECT_EQ(Used(onPlain), (std::vector<ParCoord*>{&p.cx, &p.cy}));

    MdGeoLineSeg seg({0, 0}, {4, 2}, kSegStyle, nullptr);
    CoPointOnCurve onSeg(p.p, seg, false);
    EXPECT_FALSE(Evaluate(onSeg).ok); // no parametric points yet
    // The constraint was built before these coordinates existed, yet it evaluates afterwards, so
    // it has to look up the curve's points at each evaluation.
    seg.CreateAllParCoords(&seg);
    Row r = Evaluate(onSeg);
    ASSERT_TRUE(r.ok);
    // The residual is the cross product of the segment's direction and the vector from its start
    // to P: (4, 2) and (1, 1) give 2. It is zero when P lies on the line.
    EXPECT_DOUBLE_EQ(r.residual, 4 * 1 - 2 * 1);
    EXPECT_DOUBLE_EQ(r.cells[0], -2.0); // -(ey - sy) at P.x
    EXPECT_DOUBLE_EQ(r.cells[1], 4.0);  // ex - sx at P.y
    // Two coordinates of the point and two for each end of the segment.
    EXPECT_EQ(Used(onSeg).size(), 6u);
    ParPoint alias{TapeInit{}};
    alias.x = &p.cx;
    alias.y = &p.cy;
    EXPECT_TRUE(onSeg.IsEqual(CoPointOnCurve(alias, seg, false), true));
    EXPECT_FALSE(onSeg.IsEqual(CoPointOnCurve(alias, seg, false), false));
}

TEST(CoordConstraints, StreamRoundTripKeepsReferencesAndValues) {
    MdGeoLineSeg seg({0, 0}, {10, 0}, kSegStyle, nullptr);
    ParPoint* p = Pt(seg, 0);
    ParPoint* q = Pt(seg, 1);
    int index = 0;
    for (ParCoord* c : {p->x, p->y, q->x, q->y}) {
        c->shared = true;
        c->SetIndex(index++); // registered: the segment writes its points
    }
    p->shared = q->shared = seg.shared = true;
    CoPointOnPercent onPercent(0.375, *p, seg, 1);
    // Gives the head byte a value other than zero to carry through the stream.
    onPercent.SetOwnMade(true);
    CoAlign2Points align(*p, *q, true);
    CoFixedPoint fixed(*q, 3);
    CoFreeCoordinate free(*p->x);
    MdGeoLineSeg* readSeg = nullptr;
    std::vector<std::unique_ptr<Constraint>> read;
    RoundTrip(
        [&](writer& out) {
            // The segment goes first so that its points are already in the stream when the
            // constraints refer to them.
            out << static_cast<const MdGeoLineSeg*>(&seg);
            for (const Constraint* c :
                 std::initializer_list<const Constraint*>{&onPercent, &align, &fixed, &free})
                out << c;
        },
        [&](reader& in) {
            in >> readSeg;
            for (int i = 0; i < 4; ++i) read.emplace_back(in.readPointer<Constraint>(true));
            EXPECT_TRUE(in.good());
        });
    for (ParCoord* c : {p->x, p->y, q->x, q->y}) c->SetIndex(-1);
    ASSERT_NE(readSeg, nullptr);
    ParPoint* rp = readSeg->GetOrCreateParPoint(0, nullptr);
    ParPoint* rq = readSeg->GetOrCreateParPoint(1, nullptr);
    ASSERT_TRUE(rp && rq);
    EXPECT_TRUE(read[0]->IsEqual(CoPointOnPercent(0.375, *rp, *readSeg, 1), false));
    EXPECT_EQ(static_cast<CoPointOnPercent&>(*read[0]).GetFraction(), 0.375);
    EXPECT_EQ(read[0]->GetFlags(), Constraint::kOwnMade);
    EXPECT_TRUE(read[1]->IsEqual(CoAlign2Points(*rp, *rq, true), false));
    // Written with axis byte 3 and compared with 1: both stand for y.
    EXPECT_TRUE(read[2]->IsEqual(CoFixedPoint(*rq, 1), false));
    EXPECT_EQ(read[3]->IsOnlyOneCoord(), rp->x);
    // The constraints refer into the segment, so they go before it does.
    read.clear();
    delete readSeg;
}

TEST(CoordConstraints, MissingOrWrongReferencesGiveFalseAndEmptyLists) {
    // Each record's references are null.
    const std::vector<std::vector<uint8_t>> records = {
        Record("CoFreeCoordinate", {0, 0}),
        Record("CoFixedPoint", {0, 0, 1}),
        Record("CoAlign2Points", {0, 0, 0, 1}),
        Record("CoPointOnPercent", {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}),
        Record("CoPointOnCurve", {0, 0, 0}),
    };
    for (const std::vector<uint8_t>& bytes : records) {
        bool good = false;
        std::unique_ptr<Constraint> c = ReadRecord(bytes, &good);
        ASSERT_NE(c, nullptr);
        // A null reference is valid in the stream; the reader stays good, and it is the evaluation
        // that answers false.
        EXPECT_TRUE(good);
        EXPECT_FALSE(Evaluate(*c).ok) << c->GetConstrType();
        EXPECT_TRUE(Used(*c).empty());
        TapeObjList objs;
        c->GetTapeObjects(objs);
        for (TapeBase* obj : objs) EXPECT_EQ(obj, nullptr);
        // Comparing a constraint with itself by coordinates has to cope with null references on
        // both sides.
        EXPECT_TRUE(c->IsEqual(*c, true));
        EXPECT_EQ(c->IsOnlyOneCoord(), nullptr);
    }
    // A point where a coordinate belongs: bad format, the reference null.
    const uint16_t pointTag = hash("ParPoint");
    // Starts true, so that the false expected below can only come from the reader.
    bool good = true;
    std::unique_ptr<Constraint> wrong = ReadRecord(
        Record("CoFreeCoordinate", {0, 2, 0, uint8_t(pointTag), uint8_t(pointTag >> 8), 0, 0}), &good);
    EXPECT_FALSE(good);
    if (wrong) {
        EXPECT_EQ(wrong->IsOnlyOneCoord(), nullptr);
    }
}

TEST(CoordConstraints, APointWrittenInPlaceIsDroppedOnReading) {
    // A point belongs to the object that reads it in place: one that comes in
    // place with a constraint has no holder, shared or not, and is dropped
    // with its coordinates instead of being left to nobody.
    for (bool shared : {false, true}) {
        LoosePoint p(1, 2, -1, -1);
        p.p.shared = p.cx.shared = shared;
        CoFixedPoint fixed(p.p, 0);
        std::unique_ptr<Constraint> read;
        RoundTrip([&](writer& out) { out.writeObject(&fixed); },
                  [&](reader& in) {
                      read.reset(dynamic_cast<Constraint*>(in.readObject()));
                      EXPECT_TRUE(in.good());
                  });
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->IsOnlyOneCoord(), nullptr) << shared;
    }
    // So does a curve object, with the points and coordinates it brought.
    {
        LoosePoint p(1, 2, 0, 1);
        p.p.shared = true;
        MdGeoLineSeg seg({0, 0}, {3, 4}, kSegStyle, nullptr);
        Pt(seg, 0)->x->SetIndex(0); // written with its point
        CoPointOnCurve on(p.p, seg, false);
        std::unique_ptr<Constraint> read;
        RoundTrip(
            [&](writer& out) {
                out << static_cast<const ParPoint*>(&p.p);
                out.writeObject(&on);
            },
            [&](reader& in) {
                ParPoint* point = ReadTyped<ParPoint>(in, true);
                read.reset(dynamic_cast<Constraint*>(in.readObject()));
                EXPECT_TRUE(in.good());
                // A failed ASSERT returns from this lambda alone, not from the test.
                ASSERT_NE(read, nullptr);
                EXPECT_TRUE(read->IsPointUsed(*point));
                EXPECT_EQ(Used(*read).size(), 2u); // the point's x and y, no curve
                EXPECT_FALSE(Evaluate(*read).ok);
                // The constraint still refers to the point, so it is released before the point and
                // its coordinates are deleted.
                read.reset();
                for (ParCoord* c : {point->x, point->y}) delete c;
                delete point;
            });
        Pt(seg, 0)->x->SetIndex(-1);
    }
    // A shared coordinate in place is kept: a point read later may take it.
    ParCoord c(3.0);
    c.shared = true;
    CoFreeCoordinate free(c);
    std::unique_ptr<Constraint> read;
    ParPoint* later = nullptr;
    ParPoint taker{TapeInit{}};
    // Both axes share the one coordinate, so the point read back has x and y on a single object.
    taker.x = taker.y = &c;
    RoundTrip(
        [&](writer& out) {
            out.writeObject(&free);
            out << static_cast<const ParPoint*>(&taker);
        },
        [&](reader& in) {
            read.reset(dynamic_cast<Constraint*>(in.readObject()));
            in >> later;
        });
    ASSERT_TRUE(read && later);
    EXPECT_EQ(read->IsOnlyOneCoord(), later->x);
    // Since x and y are the same object, one delete frees both.
    delete later->x;
    delete later;
}

TEST(CoordConstraints, NaNValuesGiveNaNResidualsWithoutFailing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    LoosePoint a(nan, nan, 0, 1), b(1, nan, 2, 3);
    CoAlign2Points align(a.p, b.p, false);
    Row r = Evaluate(align); // the distance test cannot decide on NaN
    // Comparisons with NaN are false, so whether the distance test accepts or refuses depends on
    // how it is phrased. Both outcomes are allowed, but an accepted row has to carry the NaN on.
    if (r.ok) {
        EXPECT_TRUE(std::isnan(r.residual));
    }
    MdGeoLineSeg seg({0, 0}, {1, 0}, kSegStyle, nullptr);
    Pt(seg, 1)->x->SetValue(nan);
    CoPointOnCurve on(a.p, seg, false);
    // The result is ignored on purpose: the call only has to return.
    Evaluate(on);
}

} // namespace

}  // namespace coord_constraints_test
