// Line segment objects: stream layouts old and new, parametric points and
// their equations, the annotation segment's lengths, hide pairs and paint.
#include "drawing/shapes/line_seg_obj.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/doc_options.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/math_tolerances.h"
#include "gui/pen_cache.h"
#include "gui/syvars.h"
#include "system/opt_pens.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace line_seg_obj_test {

using namespace model_test;
using shapes_test::SymbolSpy;

namespace {

// Takes the two segment objects, MdGeoLineSeg and MdAnnLineSeg, from stored bytes through editing
// and solver equations to painted lines. Stream tests measure the inner MbLineSeg record with
// SegRecord and place the other fields around it. Equation tests give coordinates solver indices
// and compare residuals and derivatives with values worked out by hand. Painting tests sum the
// lines recorded by PaintScope's device or look at pixels. Options, view scale and clip stacks are
// shared state, so they are changed within scopes or put back by hand.
const WsStyleId kSolid(1, WsStyleId::wsOptionStyle);

void ExpectPoint(const MbCartPoint& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

// which is 1 for the start and 2 for the end, while GetOrCreateParPoint numbers the ends 0 and 1.
MbCartPoint Limit(const MdLineSeg& s, int which) {
    MbCartPoint p;
    s.GetLimitPoint(which, p, nullptr);
    return p;
}

// Copies the bytes because the position in the record need not be aligned for a double. Eight
// bytes must be present from at on; nothing checks it here.
double GetDouble(const std::vector<uint8_t>& b, size_t at) {
    double v;
    std::memcpy(&v, &b[at], 8);
    return v;
}

// The bytes of the segment's own record as it stands in place.
std::vector<uint8_t> SegRecord(const MbLineSeg& seg) {
    // Tests take the record's length from here, so their offsets follow the way MbLineSeg is
    // written.
    return Bytes([&](writer& out) { out.writeObject(&seg); });
}

// With such an owner CreateAllParCoords also makes fixing constraints, and Assign keeps the
// segment's style.
struct ReadOnlyOwner : MdObjOwner {
    bool IsReadOnly() const override { return true; }
};

using shapes_test::ScreenMode;

// Option 14083 for the length of a test.
struct FilledArrows {
    // saved takes the old value before the body overwrites the shared option. The destructor puts
    // it back, even when an ASSERT leaves the test early.
    explicit FilledArrows(bool on) : saved(bool(GrDocOpt::Current()->b14083)) {
        GrDocOpt::Current()->b14083 = on;
    }
    ~FilledArrows() { GrDocOpt::Current()->b14083 = saved; }
    bool saved;
};

} // namespace

// ---- streams ----

TEST(MdGeoLineSeg, BytesOfANewSegment) {
    // The two bytes of the style differ, so the checks below reveal their order: 0x34 first, then
    // 0x12.
    MdGeoLineSeg seg(MbCartPoint(1, 2), MbCartPoint(4, 6), WsStyleId(0x1234), nullptr);
    seg.SetLayer(7);
    const auto bytes = Bytes([&](writer& out) { MdGeoLineSeg::Write(out, &seg); });
    const auto record = SegRecord(seg.seg);
    // Three bytes for layer and style come before the record, and three after it for the two point
    // pointers and the drawing bits.
    ASSERT_EQ(bytes.size(), 3 + record.size() + 3);
    EXPECT_EQ(bytes[0], 7);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0x12);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.begin() + 3));
    // The record ends with four doubles, 4 * 8 = 32 bytes, which are the coordinates of the two
    // ends.
    const size_t doubles = 3 + record.size() - 32;
    EXPECT_EQ(GetDouble(bytes, doubles), 1.0);
    EXPECT_EQ(GetDouble(bytes, doubles + 8), 2.0);
    EXPECT_EQ(GetDouble(bytes, doubles + 16), 4.0);
    EXPECT_EQ(GetDouble(bytes, doubles + 24), 6.0);
    EXPECT_EQ(bytes[bytes.size() - 3], 0); // start point
    EXPECT_EQ(bytes[bytes.size() - 2], 0); // end point
    EXPECT_EQ(bytes[bytes.size() - 1], 0); // no drawing bits

    // Through the class registry.
    RoundTrip([&](writer& out) { out.writeObjectPointer(&seg); },
              [&](reader& in) {
                  // The pointer form names the class, so the reader creates the object and the
                  // caller has to delete it.
                  std::unique_ptr<TapeBase> back(in.readObjectPointer());
                  auto* s = dynamic_cast<MdGeoLineSeg*>(back.get());
                  ASSERT_TRUE(s);
                  EXPECT_EQ(s->GetLayer(), 7);
                  EXPECT_EQ(s->style, WsStyleId(0x1234));
                  ExpectPoint(Limit(*s, 2), 4, 6);
                  EXPECT_TRUE(in.good());
              });
}

TEST(MdGeoLineSeg, SharedPointsAndBitsComeBack) {
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(5, 0), kSolid, nullptr);
    RPArray<Constraint> constraints;
    seg.CreateAllParCoords(&constraints);
    EXPECT_EQ(constraints.Count(), 0u); // no read-only owner
    // An index on one coordinate is enough for the start point to be stored. The end point has
    // none and is missing after reading.
    seg.StartPoint()->x->SetIndex(3);
    auto* parts = new PArray<MbCurve2D>(0, 1, true);
    parts->Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(2, 0)));
    // The visible parts are the first argument and the hidden ones the second.
    seg.SetBits(parts, nullptr);
    RoundTrip([&](writer& out) { MdGeoLineSeg::Write(out, &seg); },
              [&](reader& in) {
                  // TapeInit makes a blank object for Read to fill.
                  MdGeoLineSeg back{TapeInit()};
                  MdGeoLineSeg::Read(in, &back);
                  ASSERT_TRUE(back.StartPoint());
                  EXPECT_FALSE(back.EndPoint());
                  // Reading has to link the coordinate to the new segment, once, or later changes
                  // of the coordinate would not find it.
                  EXPECT_EQ(back.StartPoint()->x->GetOwners().Count(), 1u);
                  EXPECT_EQ(back.StartPoint()->x->GetOwners()[0], &back);
                  ASSERT_TRUE(back.visibleParts);
                  EXPECT_EQ(back.visibleParts->Count(), 1u);
              });
    // Puts the index back to -1, the unindexed value, before the segment is destroyed, as
    // ~Equation does.
    seg.StartPoint()->x->SetIndex(-1);
}

// Hand-built: layer, style, the segment, then what each version holds.
std::vector<uint8_t> OldSegment(bool points, bool bits) {
    // Layer 0, then style 1 with its low byte first.
    std::vector<uint8_t> b = {0, 1, 0};
    const auto record = SegRecord(MbLineSeg(MbCartPoint(0, 0), MbCartPoint(3, 4)));
    b.insert(b.end(), record.begin(), record.end());
    // Two null pointers, for the start and the end point.
    if (points) b.insert(b.end(), {0, 0});
    if (bits) b.push_back(0);
    return b;
}

TEST(MdGeoLineSeg, OlderLayouts) {
    // The cases stand on both sides of each change: point pointers appear from 0x05400001 on, the
    // drawing bits from 0x0590002A on.
    struct Case {
        uint32_t version;
        bool points, bits;
    } cases[] = {{0x05400000, false, false},
                 {0x80000001u, false, false}, // top bit: below every threshold
                 {0x05400001, true, false},
                 {0x05900029, true, false},
                 {0x0590002A, true, true}};
    for (const Case& c : cases) {
        FromBytes(
            OldSegment(c.points, c.bits),
            [&](reader& in) {
                MdGeoLineSeg s{TapeInit()};
                MdGeoLineSeg::Read(in, &s);
                EXPECT_TRUE(in.good()) << std::hex << c.version;
                // Bytes left over mean that the reader skipped a field this version has; reading
                // past the end would fail the check above.
                EXPECT_EQ(in.remaining(), 0u) << std::hex << c.version;
                ExpectPoint(Limit(s, 2), 3, 4);
            },
            c.version);
    }
}

TEST(MdAnnLineSeg, BytesAndBadInput) {
    MdAnnLineSeg seg(kSolid, MbCartPoint(0, 0), MbCartPoint(10, 0));
    seg.beginTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    seg.endTerminator = WsStyleId(60, WsStyleId::wsBankStyle);
    seg.AddHidePair(2, 3);
    const auto bytes = Bytes([&](writer& out) { MdAnnLineSeg::Write(out, &seg); });
    const size_t tail = 3 + SegRecord(seg.seg).size();
    // After the segment come a four-byte count, one pair of doubles (16 bytes) and two terminators
    // of two bytes each.
    ASSERT_EQ(bytes.size(), tail + 4 + 16 + 4);
    EXPECT_EQ(bytes[tail], 1);
    EXPECT_EQ(GetDouble(bytes, tail + 4), 2.0);
    EXPECT_EQ(GetDouble(bytes, tail + 12), 3.0);
    EXPECT_EQ(bytes[tail + 20], 51);
    // The end terminator takes bytes 22 and 23 of the tail. 60 fits in the low byte, so the high
    // one holds just the kind, 1 in its top two bits: 0x40.
    EXPECT_EQ(bytes[tail + 23], 0x40 | 0); // kind 1 in the top bits of 60
    FromBytes(bytes, [&](reader& in) {
        MdAnnLineSeg back{TapeInit()};
        MdAnnLineSeg::Read(in, &back);
        EXPECT_TRUE(in.good());
        ASSERT_EQ(back.hidePairs.Count(), 1u);
        EXPECT_EQ(back.endTerminator, seg.endTerminator);
    });

    // A count of 0xFFFFFFFF before a few bytes: the pairs read, an error.
    std::vector<uint8_t> huge(bytes.begin(), bytes.begin() + long(tail));
    // The count cannot be met: 16 bytes give one whole pair and a single byte remains for the
    // next. Read must stop there, keep the first pair and not trust the count for the size of the
    // list.
    PutU32(huge, 0xFFFFFFFFu);
    PutDouble(huge, 1.0);
    PutDouble(huge, 2.0);
    huge.push_back(0);
    FromBytes(huge, [&](reader& in) {
        MdAnnLineSeg back{TapeInit()};
        MdAnnLineSeg::Read(in, &back);
        EXPECT_FALSE(in.good());
        EXPECT_EQ(back.hidePairs.Count(), 1u);
    });

    // Truncated anywhere: an error, never a crash.
    for (size_t n = 0; n < bytes.size(); ++n)
        FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(n)), [&](reader& in) {
            MdAnnLineSeg back{TapeInit()};
            MdAnnLineSeg::Read(in, &back);
            // n runs from an empty stream to one byte short of the whole, so a cut inside the last
            // terminator must be noticed too.
            EXPECT_FALSE(in.good()) << n;
        });
}

// ---- geometry ----

TEST(MdAnnLineSeg, InitSetLengthSetEndPoint) {
    MdAnnLineSeg seg(kSolid, MbCartPoint(0, 0), MbCartPoint(1, 0));
    EXPECT_EQ(seg.beginTerminator, kNoTerminator);
    EXPECT_EQ(seg.GetType(), mdk_Annotation);
    EXPECT_EQ(seg.GetObjType(), mdt_LineSeg);

    // Hide pairs are distances along the line, so they lose their meaning when it changes. Init,
    // SetLength and SetEndPoint must drop them, and a pair is added before each call to show it.
    seg.AddHidePair(0.2, 0.4);
    seg.Init(MbCartPoint(0, 0), -5, 0);
    EXPECT_EQ(seg.hidePairs.Count(), 0u);
    ExpectPoint(Limit(seg, 2), -5, 0);
    seg.AddHidePair(1, 2);
    // The start and the direction stay. The line pointed along -x, so length 3 moves the end from
    // (-5, 0) to (-3, 0).
    seg.SetLength(3);
    ExpectPoint(Limit(seg, 1), 0, 0);
    ExpectPoint(Limit(seg, 2), -3, 0);
    EXPECT_EQ(seg.hidePairs.Count(), 0u);

    seg.AddHidePair(1, 2);
    seg.SetEndPoint(MbCartPoint(0, 7));
    ExpectPoint(Limit(seg, 2), 0, 7);
    EXPECT_EQ(seg.hidePairs.Count(), 0u);

    // The ends are 1e-12 apart, too near to give a direction. The line then falls back to +x with
    // length 0, although the second point lies above the first.
    seg.Init(MbCartPoint(2, 2), MbCartPoint(2, 2 + 1e-12));
    EXPECT_NEAR(seg.seg.Line().direction.x, 1.0, 1e-12);
    EXPECT_NEAR(seg.seg.GetTMax(), 0.0, 1e-9);
}

TEST(MdGeoLineSeg, PointsFollowAndLead) {
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(4, 0), kSolid, nullptr);
    // With null for the second argument no point is made.
    EXPECT_EQ(seg.GetOrCreateParPoint(0, nullptr), nullptr);
    // The ends are 0 and 1, so 2 is refused.
    EXPECT_EQ(seg.GetOrCreateParPoint(2, &seg), nullptr);
    // Starts at a value that is no index, to show that GetLimitPoint writes it.
    int index = 7;
    MbCartPoint p;
    seg.GetLimitPoint(2, p, &index);
    EXPECT_EQ(index, 1);

    MbMatrix shift;
    shift.Move(1, 1);
    seg.Transform(shift, MbMatrix());
    ExpectPoint(Limit(seg, 1), 1, 1); // without points it moves
    RPArray<Constraint> constraints;
    // The end gets a point and the start stays free, which the second shift below depends on.
    ParPoint* end = seg.GetOrCreateParPoint(1, &constraints);
    ASSERT_TRUE(end);
    // The value goes into the coordinate first, then ParamCoordChanged brings the segment's end to
    // it. y was not touched and stays 1.
    end->x->SetValue(10);
    seg.ParamCoordChanged();
    ExpectPoint(Limit(seg, 2), 10, 1);
    seg.Transform(shift, MbMatrix());
    ExpectPoint(Limit(seg, 1), 2, 2);  // moved: no point
    ExpectPoint(Limit(seg, 2), 10, 1); // held by its point

    std::unique_ptr<MdGeoLineSeg> copy(static_cast<MdGeoLineSeg*>(seg.Duplicate()));
    // A copy takes the position but neither the parametric points nor the drawing bits, so it
    // moves independently of the original.
    EXPECT_FALSE(copy->EndPoint());
    EXPECT_FALSE(copy->HasBits());
    ExpectPoint(Limit(*copy, 2), 10, 1);

    // Assign: the own point wins over the other's end.
    MdGeoLineSeg other(MbCartPoint(-1, -1), MbCartPoint(-2, -2), WsStyleId(9, WsStyleId::wsOptionStyle),
                       nullptr);
    seg.Assign(other);
    EXPECT_EQ(seg.style, other.style);
    ExpectPoint(Limit(seg, 1), -1, -1);
    ExpectPoint(Limit(seg, 2), 10, 1);
}

TEST(MdGeoLineSeg, ReadOnlyAssignMovesCoordinatesKeepsStyle) {
    ReadOnlyOwner owner;
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(4, 0), kSolid, nullptr);
    seg.SetOwner(static_cast<MdObjOwner*>(&owner));
    RPArray<Constraint> constraints;
    seg.CreateAllParCoords(&constraints);
    // Both ends give an x and a y, and under a read-only owner each of the four is held by its own
    // constraint.
    EXPECT_EQ(constraints.Count(), 4u);
    for (Constraint* c : constraints) {
        EXPECT_TRUE(dynamic_cast<CoFixedCoordinate*>(c));
        EXPECT_TRUE(c->IsOwnMade());
        // The constraints in the list belong to the caller, which has to delete them.
        delete c;
    }
    MdGeoLineSeg other(MbCartPoint(1, 1), MbCartPoint(2, 3), WsStyleId(9, WsStyleId::wsOptionStyle), nullptr);
    seg.Assign(other);
    // The read-only owner protects the style, but the coordinates are taken over: the other's
    // values go into the points, so the end's y becomes 3 instead of holding its place.
    EXPECT_EQ(seg.style, kSolid);
    EXPECT_EQ(seg.EndPoint()->y->GetValue(), 3.0);
    ExpectPoint(Limit(seg, 2), 2, 3);
}

// ---- equations ----

struct Equation {
    // Sets up a segment with parametric ends and a point Q, with solver indices 0 to 5 for their
    // coordinates.
    std::unique_ptr<MdGeoLineSeg> seg;
    std::unique_ptr<MdGeoLineSeg> holder; // holds Q
    // Borrowed from holder as its start point, so it is valid as long as holder lives.
    ParPoint* q = nullptr;
    // Eight places for six indices: the last two must stay 0, which shows a write past the highest
    // index.
    std::vector<double> d = std::vector<double>(8, 0.0);

    Equation(MbCartPoint p1, MbCartPoint p2, MbCartPoint at) {
        seg = std::make_unique<MdGeoLineSeg>(p1, p2, kSolid, nullptr);
        holder = std::make_unique<MdGeoLineSeg>(at, MbCartPoint(at.x + 1, at.y), kSolid, nullptr);
        seg->CreateAllParCoords(seg.get());
        q = holder->GetOrCreateParPoint(0, holder.get());
        // Solver indices: x1 0, y1 1, x2 2, y2 3, px 4, py 5.
        int i = 0;
        // The order of this list fixes the indices, and with them the places of the expected
        // derivatives in d.
        for (ParPoint* p : {seg->StartPoint(), seg->EndPoint(), q}) {
            p->x->SetIndex(i++);
            p->y->SetIndex(i++);
        }
    }
    // Runs before the members are destroyed, so the points still exist while their indices go back
    // to -1.
    ~Equation() {
        for (ParPoint* p : {seg->StartPoint(), seg->EndPoint(), q}) {
            p->x->SetIndex(-1);
            p->y->SetIndex(-1);
        }
    }
};

TEST(MdGeoLineSeg, PointOnAndPercentEquations) {
    Equation e(MbCartPoint(0, 0), MbCartPoint(4, 0), MbCartPoint(1, 2));
    double r = 0;
    // Starts below the lowest index; PointOn has to report the highest one it used, 5 for Q's y.
    int maxIndex = -1;
    ASSERT_TRUE(e.seg->PointOn(*e.q, e.d.data(), r, maxIndex));
    // The residual is the cross product (x2 - x1)(py - y1) - (y2 - y1)(px - x1) = 4 * 2 - 0 * 1 =
    // 8. It is 0 when Q lies on the line.
    EXPECT_EQ(r, 8.0);
    EXPECT_EQ(maxIndex, 5);
    // Derivatives of that product by x1, y1, x2, y2, px and py. For y1 it is (px - x1) - (x2 - x1)
    // = 1 - 4 = -3, and for py it is x2 - x1 = 4.
    const std::vector<double> want = {-2, -3, 2, -1, 0, 4, 0, 0};
    EXPECT_EQ(e.d, want);

    // Central differences of the residual agree with the derivatives.
    auto residual = [&] {
        double res = 0;
        int m = -1;
        // The derivatives go to a scratch vector, so that evaluating the residual leaves e.d
        // alone.
        std::vector<double> scratch(8);
        e.seg->PointOn(*e.q, scratch.data(), res, m);
        return res;
    };
    // Listed in the order of the solver indices, so that want[i] belongs to coords[i].
    std::vector<ParCoord*> coords = {e.seg->StartPoint()->x,
                                     e.seg->StartPoint()->y,
                                     e.seg->EndPoint()->x,
                                     e.seg->EndPoint()->y,
                                     e.q->x,
                                     e.q->y};
    for (size_t i = 0; i < coords.size(); ++i) {
        // The product is linear in any single coordinate, so the central difference is exact apart
        // from rounding.
        const double v = coords[i]->GetValue(), h = 1e-6;
        coords[i]->SetValue(v + h);
        const double up = residual();
        coords[i]->SetValue(v - h);
        const double down = residual();
        // Restored before the next coordinate is moved, since the other derivatives depend on this
        // value.
        coords[i]->SetValue(v);
        EXPECT_NEAR((up - down) / (2 * h), want[i], 1e-6) << i;
    }

    // Clears what PointOn left, so that the places checked next come from the percent equation.
    std::fill(e.d.begin(), e.d.end(), 0.0);
    // Axis 0 compares x: 0.75 * 0 + 0.25 * 4 - 1 = 0. The derivatives are the two weights and -1
    // for Q.
    ASSERT_TRUE(e.seg->PointOnPercent(0.25, *e.q, 0, e.d.data(), r, maxIndex));
    EXPECT_EQ(r, 0.0);
    // It was 5 before the call, so the index is set afresh and not just raised.
    EXPECT_EQ(maxIndex, 4);
    EXPECT_EQ(e.d[0], 0.75);
    EXPECT_EQ(e.d[2], 0.25);
    EXPECT_EQ(e.d[4], -1.0);
    ASSERT_TRUE(e.seg->PointOnPercent(0.25, *e.q, 1, e.d.data(), r, maxIndex));
    // Axis 1 compares y: both ends are at 0 and Q is at 2, so the residual is -2.
    EXPECT_EQ(r, -2.0);
    EXPECT_EQ(maxIndex, 5);

    ParCoordList used;
    e.seg->GetDerivedCoordsPointOnPercent(*e.q, 1, &used);
    ASSERT_EQ(used.Count(), 2u);
    EXPECT_EQ(used[0], e.seg->StartPoint()->y);
    // Starts a new list, so that the 4 below counts just what this call adds.
    used = ParCoordList();
    e.seg->GetDerivedCoordsPointOn(&used);
    EXPECT_EQ(used.Count(), 4u);
}

TEST(MdGeoLineSeg, DegenerateEquationsWriteNothing) {
    // percent is the result expected of PointOnPercent. on set to false demands that PointOn
    // refuse as well; with true PointOn is not called. The lengths are zero, half of minLength and
    // twice maxLength.
    struct Case {
        double length;
        bool percent, on;
    } cases[] = {
        {0.0, false, false}, {Math::minLength * 0.5, false, true}, {Math::maxLength * 2, false, true}};
    for (const Case& c : cases) {
        Equation e(MbCartPoint(0, 0), MbCartPoint(c.length, 0), MbCartPoint(1, 2));
        // Odd starting values: if they are still there after a refusal, nothing was written to the
        // outputs.
        double r = 123;
        int maxIndex = -7;
        EXPECT_EQ(e.seg->PointOnPercent(0.5, *e.q, 0, e.d.data(), r, maxIndex), c.percent) << c.length;
        EXPECT_EQ(r, 123);
        EXPECT_EQ(maxIndex, -7);
        if (!c.on) {
            EXPECT_FALSE(e.seg->PointOn(*e.q, e.d.data(), r, maxIndex));
            EXPECT_EQ(r, 123);
        }
        EXPECT_EQ(e.d, std::vector<double>(8, 0.0));
    }
}

TEST(MdGeoLineSeg, UnindexedCoordinatesAreNotWritten) {
    Equation e(MbCartPoint(0, 0), MbCartPoint(4, 0), MbCartPoint(1, 2));
    // Q keeps its place in the geometry but is no unknown of the solver any more.
    e.q->x->SetIndex(-1);
    e.q->y->SetIndex(-1);
    double r = 0;
    int maxIndex = -1;
    ASSERT_TRUE(e.seg->PointOn(*e.q, e.d.data(), r, maxIndex));
    // The highest index left is 3, for the end's y. The derivative by Q's y would be 4, yet its
    // place must stay 0.
    EXPECT_EQ(maxIndex, 3);
    EXPECT_EQ(e.d[4], 0.0);
    EXPECT_EQ(e.d[5], 0.0);
}

// ---- painting ----

namespace {

// Logical units per millimetre.
constexpr double kScale = 10.0;

// Adds up the lines recorded so far and turns logical units into millimetres. A segment painted
// twice counts twice.
double DrawnLength(const RecordingGDC& dc) {
    double sum = 0;
    for (const auto& l : dc.Lines()) sum += std::hypot(l.x2 - l.x1, l.y2 - l.y1) / kScale;
    return sum;
}

} // namespace

TEST(MdAnnLineSeg, TriangleArrowHidesTheLineUnderIt) {
    SymbolSpy symbols;
    // The spy still notes where symbols go, but their strokes would add to the drawn length.
    symbols.draw = false; // the line alone
    ScreenMode output(2); // no simplification
    struct Case {
        // An unfilled triangle arrow hides the last 5 mm of the line, 20 - 5 = 15, and stores one
        // pair for it. With the filled option on, or with terminator 51, the whole 20 mm are drawn
        // and no pair is made.
        WsStyleId end;
        bool filled;
        double drawn;
        uint32_t pairs;
    } cases[] = {{WsStyleId(60, WsStyleId::wsOptionStyle), false, 15.0, 1},
                 {WsStyleId(59, WsStyleId::wsHiddenStyle), false, 15.0, 1},
                 {WsStyleId(60, WsStyleId::wsOptionStyle), true, 20.0, 0},
                 {WsStyleId(51, WsStyleId::wsOptionStyle), false, 20.0, 0}};
    for (const Case& c : cases) {
        FilledArrows option(c.filled);
        PaintScope scope(kScale);
        MdAnnLineSeg seg(kSolid, MbCartPoint(0, 0), MbCartPoint(20, 0));
        seg.endTerminator = c.end;
        seg.Put();
        seg.Put(); // pairs do not grow
        // Two Puts go to the same recorder, so the sums are 30 or 40. A pair added again by the
        // second Put would show in the count below.
        EXPECT_NEAR(DrawnLength(*scope.dc), 2 * c.drawn, 1e-6) << c.end.GetValue();
        EXPECT_EQ(seg.hidePairs.Count(), c.pairs);
        // One symbol for each Put, since the beginning has no terminator.
        ASSERT_EQ(symbols.placed.size(), 2u);
        ExpectPoint(symbols.placed[0].at, 20, 0);
        EXPECT_EQ(symbols.placed[0].direction.x, -1.0); // pointing into the line
        // The spy outlives the pass, and the next case expects exactly two entries again.
        symbols.placed.clear();
    }
}

TEST(MdAnnLineSeg, TerminatorsAndSimplifiedDrawing) {
    SymbolSpy symbols;
    FilledArrows option(false);
    {
        // Simplified: no terminators, no new pairs, old pairs still hide.
        ScreenMode screen(0);
        PaintScope scope(kScale);
        scope.tool.SetViewScale(0.01);
        // This shared option has no guard object and is restored by hand below. The checks in
        // between are EXPECTs, because a failing ASSERT would return and leave it changed.
        const float threshold = ObjsOpt::opt->curveThreshold;
        ObjsOpt::opt->curveThreshold = 0.2f;
        MdAnnLineSeg seg(kSolid, MbCartPoint(0, 0), MbCartPoint(20, 0));
        seg.endTerminator = WsStyleId(60, WsStyleId::wsOptionStyle);
        // Hides from 5 to 10 mm, which leaves 20 - 5 = 15 mm drawn.
        seg.AddHidePair(5, 10);
        seg.Put();
        EXPECT_TRUE(symbols.placed.empty());
        // In full drawing the triangle arrow at the end would have added a second pair.
        EXPECT_EQ(seg.hidePairs.Count(), 1u);
        EXPECT_NEAR(DrawnLength(*scope.dc), 15.0, 1e-6);
        ObjsOpt::opt->curveThreshold = threshold;
        symbols.placed.clear();
    }
    {
        // 50 of kind 0 paints nothing; 50 of another kind is a symbol.
        ScreenMode output(2);
        PaintScope scope(kScale);
        MdAnnLineSeg seg(kSolid, MbCartPoint(0, 0), MbCartPoint(20, 0));
        seg.beginTerminator = WsStyleId(50, WsStyleId::wsBankStyle);
        seg.Put();
        // The end keeps its default and places nothing, so the single entry belongs to the
        // beginning.
        ASSERT_EQ(symbols.placed.size(), 1u);
        EXPECT_EQ(symbols.placed[0].symbol, seg.beginTerminator);
        ExpectPoint(symbols.placed[0].at, 0, 0);
    }
}

TEST(MdAnnLineSeg, ArrowGapInPixels) {
    SymbolSpy symbols;
    ScreenMode output(2);
    FilledArrows option(false);
    PaintScope scope(kScale);
    shapes_test::DrawIntoBitmap(scope, 300, 40);
    // At ten units per millimetre the line covers x from 10 to 210 in row 20, the middle of the 40
    // rows. The arrow's 5 mm are the last 50 pixels, from 160 on, so x = 200 lies in the gap and x
    // = 100 does not.
    MdAnnLineSeg seg(kSolid, MbCartPoint(1, 2), MbCartPoint(21, 2));
    seg.endTerminator = WsStyleId(60, WsStyleId::wsOptionStyle);
    seg.Put();
    const auto hdc = scope.dc->GetHDC();
    EXPECT_EQ(plat::GetPixel(hdc, 100, 20), plat::RGB(0, 0, 0));       // 10 mm: drawn
    EXPECT_EQ(plat::GetPixel(hdc, 200, 20), plat::RGB(255, 255, 255)); // under the arrow
    // The picture is for looking at; no check reads it.
    plat::WriteDCToPng(hdc, std::string(Z5_BINARY_DIR) + "/ann_line_seg_arrow.png");
    DetachCacheItem(hdc);
}

TEST(MdGeoLineSeg, OnlyInvisiblePartsWithoutHiddenStylePaintNothing) {
    PaintScope scope(kScale);
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(20, 0), kSolid, nullptr);
    auto* hidden = new PArray<MbCurve2D>(0, 1, true);
    hidden->Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(5, 0)));
    seg.SetBits(nullptr, hidden);
    // With hidden parts set and no visible ones, Put must not fall back to drawing the whole
    // segment.
    seg.Put();
    EXPECT_TRUE(scope.dc->Lines().empty());
    // Without parts of either sort the segment is drawn whole. The first Put recorded nothing, so
    // the 20 mm come from the second alone.
    seg.SetBits(nullptr, nullptr);
    seg.Put();
    EXPECT_NEAR(DrawnLength(*scope.dc), 20.0, 1e-6);
}

TEST(LineSegWillDraw, ClipOfTheKindAndInvisibleStyle) {
    PaintScope scope(kScale);
    MdGeoLineSeg geo(MbCartPoint(0, 0), MbCartPoint(1, 0), kSolid, nullptr);
    MdAnnLineSeg ann(kSolid, MbCartPoint(0, 0), MbCartPoint(1, 0));
    // Misses both segments, which end at x = 1, but it goes on the stack that the annotation
    // segment does not consult.
    GrDraw::Tool->GeoClips().Add(new MbRect(5, 5, 6, 6));
    EXPECT_FALSE(geo.WillDraw());
    EXPECT_TRUE(ann.WillDraw()); // the first stack is unclipped
    GrDraw::Tool->AnnClips().Add(new MbRect(5, 5, 6, 6));
    EXPECT_FALSE(ann.WillDraw());
    // The topmost clip decides: this one covers the segment, although the one below it does not.
    GrDraw::Tool->AnnClips().Add(new MbRect(-1, -1, 2, 2));
    EXPECT_TRUE(ann.WillDraw());
    // The number is the same as in kSolid, so the kind is what makes the style invisible here.
    ann.style = WsStyleId(1, WsStyleId::wsBankStyle);
    EXPECT_FALSE(ann.WillDraw());
}

}  // namespace line_seg_obj_test
