// Point objects and construction lines: stream layouts, symbol extents and
// clipping, parametric coordinates and their equations.
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include <gtest/gtest.h>

#include "drawing/constraints/constraint.h"
#include "drawing/constraints/coord_constraints.h"
#include "drawing/constraints/par_coord.h"
#include "drawing/model/abstract_view.h"
#include "drawing/shapes/aux_line.h"
#include "drawing/shapes/point_obj.h"
#include "geometry/curves/mb_placement.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace point_and_aux_test {

using namespace model_test;
using shapes_test::SymbolSpy;

namespace {

// Copies the bytes with memcpy because the offsets used here, such as 1 and 9, are not aligned for
// a double. There is no bounds check, so at + 8 must not pass the end of the vector; callers check
// the size first.
double GetDouble(const std::vector<uint8_t>& b, size_t at) {
    double v;
    std::memcpy(&v, &b[at], 8);
    return v;
}

// Once set as owner, this switches objects to their read-only behaviour: creating coordinates then
// also yields constraints, and Assign moves the coordinates but leaves the style alone.
struct ReadOnlyOwner : MdObjOwner {
    bool IsReadOnly() const override { return true; }
};

// The byte test finds this number 3 in the stream, and the extent tests rely on this symbol being
// 4 mm wide, so another number would break both.
const WsStyleId kCross(3, WsStyleId::wsOptionStyle);

} // namespace

// ---- points ----

TEST(PointObjects, Bytes) {
    const MbCartPoint at(1.5, -2);
    MdGeoPoint geo(&at, &kCross, nullptr);
    geo.SetLayer(4);
    geo.direction = MbDirection(0, 1);
    const auto bytes = Bytes([&](writer& out) { MdGeoPoint::Write(out, &geo); });
    // One layer byte, four doubles for position and direction, two style bytes and one byte for
    // the null parametric point: 36 in all.
    ASSERT_EQ(bytes.size(), 1u + 32 + 2 + 1);
    EXPECT_EQ(bytes[0], 4);
    EXPECT_EQ(GetDouble(bytes, 1), 1.5);
    EXPECT_EQ(GetDouble(bytes, 9), -2.0);
    EXPECT_EQ(GetDouble(bytes, 17), 0.0);
    EXPECT_EQ(GetDouble(bytes, 25), 1.0);
    // The style starts after the layer byte and 32 bytes of doubles, at offset 33, with its low
    // byte first.
    EXPECT_EQ(bytes[33], 3);
    EXPECT_EQ(bytes[35], 0); // no parametric point

    MdAnnPoint ann(at, kCross);
    const auto annBytes = Bytes([&](writer& out) { MdAnnPoint::Write(out, &ann); });
    // The annotation form has no parametric point, so its record ends after the style, one byte
    // shorter.
    EXPECT_EQ(annBytes.size(), 1u + 32 + 2);

    // The registry, and an old stream without the pointer.
    RoundTrip([&](writer& out) { out.writeObjectPointer(&geo); },
              [&](reader& in) {
                  // The caller owns what readObjectPointer returns. The dynamic_cast then proves
                  // that the registry built the right class, which the base pointer alone would
                  // not show.
                  std::unique_ptr<TapeBase> back(in.readObjectPointer());
                  auto* p = dynamic_cast<MdGeoPoint*>(back.get());
                  ASSERT_TRUE(p);
                  EXPECT_EQ(p->position.x, 1.5);
                  EXPECT_EQ(p->direction.y, 1.0);
                  EXPECT_EQ(p->symbol, kCross);
              });
    // Drops the pointer byte and reads as an earlier version. If the reader still asked for the
    // pointer it would run off the end, so good() together with remaining() == 0 pins the version
    // check from both sides.
    FromBytes(
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 1),
        [&](reader& in) {
            // Braces are needed here: with parentheses the line would declare a function instead
            // of an object.
            MdGeoPoint p{TapeInit()};
            MdGeoPoint::Read(in, &p);
            EXPECT_TRUE(in.good());
            EXPECT_EQ(in.remaining(), 0u);
            EXPECT_FALSE(p.Point());
        },
        0x05400000);
}

TEST(PointObjects, KindsAndDegenerate) {
    MdGeoPoint geo(nullptr, nullptr, nullptr);
    EXPECT_EQ(geo.symbol, WsStyleId(0, WsStyleId::wsOptionStyle));
    EXPECT_EQ(geo.GetObjType(), mdt_Point);
    EXPECT_EQ(geo.GetType(), mdk_Geometric);
    EXPECT_FALSE(geo.IsDegenerate());
    // The number alone does not decide degeneracy: 50 is degenerate as an option style but not as
    // a bank style.
    geo.symbol = WsStyleId(50, WsStyleId::wsOptionStyle);
    EXPECT_TRUE(geo.IsDegenerate());
    geo.symbol = WsStyleId(50, WsStyleId::wsBankStyle);
    EXPECT_FALSE(geo.IsDegenerate());
    MdAnnPoint ann(MbCartPoint(0, 0), kCross);
    EXPECT_EQ(ann.GetType(), mdk_Annotation);
}

TEST(PointObjects, GeometricExtentFollowsTheViewScale) {
    SymbolSpy symbols;
    MdAbstractView view;
    // At view scale 2 the geometric symbol shrinks to 4 / 2 = 2, while the annotation symbol keeps
    // its 4. Around x = 10 that gives left edges of 9 and 8.
    ASSERT_TRUE(view.SetPlacements(2.0f, MbPlacement(), MbPlacement()));
    const MbCartPoint at(10, 10);
    MdGeoPoint geo(&at, &kCross, &view);
    MdAnnPoint ann(at, kCross, &view);
    MbRect g, a;
    ASSERT_TRUE(geo.GetSymbolGabarit(at, g, 1.0f));
    ASSERT_TRUE(ann.GetSymbolGabarit(at, a, 1.0f));
    // The cross is S = 4 mm wide.
    EXPECT_DOUBLE_EQ(g.xmax - g.xmin, 2.0);
    EXPECT_DOUBLE_EQ(a.xmax - a.xmin, 4.0);
    EXPECT_DOUBLE_EQ(a.xmin, 8.0);

    MbRect box;
    geo.AddYourGabaritTo(box);
    EXPECT_DOUBLE_EQ(box.xmin, 9.0);
    ann.symbol = WsStyleId(50, WsStyleId::wsOptionStyle); // an empty extent: nothing
    EXPECT_FALSE(ann.GetSymbolGabarit(at, a, 1.0f));
}

TEST(PointObjects, ClipAndVisibility) {
    SymbolSpy symbols;
    PaintScope scope;
    MdAnnPoint ann(MbCartPoint(5.5, 0), kCross);
    const MbCartPoint at(5.5, 0);
    MdGeoPoint geo(&at, &kCross, nullptr);
    GrDraw::Tool->AnnClips().Add(new MbRect(0, 0, 5, 5));
    GrDraw::Tool->GeoClips().Add(new MbRect(0, 0, 5, 5));
    EXPECT_TRUE(ann.WillDraw()); // outside, but its symbol reaches in
    // The auxiliary point reaches 0.6 mm: not into a clip that ends at 4.8.
    ann.symbol = geo.symbol = WsStyleId(0, WsStyleId::wsOptionStyle);
    // The symbol's left edge is 5.5 - 0.6 = 4.9, which lies inside the first clip (up to 5) but
    // outside this one (up to 4.8). The false results therefore also show that the clip added last
    // decides.
    GrDraw::Tool->AnnClips().Add(new MbRect(0, 0, 4.8, 5));
    GrDraw::Tool->GeoClips().Add(new MbRect(0, 0, 4.8, 5));
    EXPECT_FALSE(ann.WillDraw());
    EXPECT_FALSE(geo.WillDraw());
    // Widens the geometric side alone: the point becomes visible while the annotation at the same
    // place stays hidden, so each kind consults its own clip list.
    GrDraw::Tool->GeoClips().Add(new MbRect(5, -1, 6, 1));
    EXPECT_TRUE(geo.WillDraw());
    EXPECT_FALSE(ann.WillDraw());

    // Out applies the same clip test as WillDraw, so the hidden annotation places no symbol and
    // the geometric point places exactly one.
    ann.Out();
    EXPECT_TRUE(symbols.placed.empty());
    geo.Out();
    ASSERT_EQ(symbols.placed.size(), 1u);
    EXPECT_EQ(symbols.placed[0].at.x, 5.5);

    // The geometric point is tested against the first rectangle and the annotation point against
    // the second, hence the mirrored expectations.
    const MbRect around(5, -1, 6, 1), away(100, 100, 101, 101);
    EXPECT_TRUE(geo.IsVisibleInRect(around, away, false));
    EXPECT_FALSE(geo.IsVisibleInRect(away, around, false));
    EXPECT_TRUE(ann.IsVisibleInRect(away, around, false));
    EXPECT_FALSE(ann.IsVisibleInRect(around, away, false));
}

TEST(PointObjects, ParametricPoint) {
    const MbCartPoint at(1, 2);
    MdGeoPoint geo(&at, &kCross, nullptr);
    // Without a constraint list a missing parametric point is not created, so this call acts as a
    // plain lookup.
    EXPECT_EQ(geo.GetOrCreateParPoint(0, nullptr), nullptr);
    EXPECT_EQ(geo.GetOrCreateParPoint(1, &geo), nullptr);
    RPArray<Constraint> constraints;
    ParPoint* p = geo.GetOrCreateParPoint(0, &constraints);
    ASSERT_TRUE(p);
    // The list is required even for an editable point, but it stays empty: constraints are added
    // for a read-only owner, as the end of this test shows.
    EXPECT_EQ(constraints.Count(), 0u);
    // Setting the coordinate is the first half of the change; ParamCoordChanged then carries the
    // value into position.
    p->x->SetValue(7);
    geo.ParamCoordChanged();
    EXPECT_EQ(geo.position.x, 7.0);
    MbMatrix shift;
    shift.Move(1, 1);
    geo.Transform(shift, MbMatrix());
    EXPECT_EQ(geo.position.x, 7.0); // held by its point
    // A duplicate does not take over the parametric point, so nothing holds it and the same shift
    // moves it from 7 to 8.
    std::unique_ptr<MdGeoPoint> copy(static_cast<MdGeoPoint*>(geo.Duplicate()));
    EXPECT_FALSE(copy->Point());
    copy->Transform(shift, MbMatrix());
    EXPECT_EQ(copy->position.x, 8.0);

    // Read-only: moves the point and its coordinates, keeps symbol and direction.
    ReadOnlyOwner owner;
    geo.SetOwner(static_cast<MdObjOwner*>(&owner));
    MdAnnPoint other(MbCartPoint(-3, -4), WsStyleId(9, WsStyleId::wsOptionStyle));
    other.direction = MbDirection(0, 1);
    // Position and parametric coordinates must change together here; if position alone moved, the
    // next ParamCoordChanged would pull it back to the old values.
    geo.Assign(other);
    EXPECT_EQ(geo.position.x, -3.0);
    EXPECT_EQ(p->y->GetValue(), -4.0);
    EXPECT_EQ(geo.symbol, kCross);
    EXPECT_EQ(geo.direction.x, 1.0);

    MdGeoPoint fresh(&at, &kCross, nullptr);
    fresh.SetOwner(static_cast<MdObjOwner*>(&owner));
    fresh.GetOrCreateParPoint(0, &constraints);
    // One constraint for x and one for y, because the owner is read-only.
    EXPECT_EQ(constraints.Count(), 2u);
    // The constraints belong to whoever passed the list, so they have to be deleted by hand.
    for (Constraint* c : constraints) delete c;
}

// ---- construction lines ----

TEST(TaAuxLine, NormalFormAndEquation) {
    TaAuxLine line(MbLine(MbCartPoint(0, 5), MbDirection(1, 0)), nullptr);
    EXPECT_EQ(line.style, WsStyleId(8, WsStyleId::wsOptionStyle));
    EXPECT_EQ(line.GetObjType(), mdt_AuxLine);
    // The normal at 3π/2 is (0, -1), and its product with the point (0, 5) is -5. The distance is
    // signed, and the line's direction is the normal turned by +90 degrees, here (1, 0).
    EXPECT_DOUBLE_EQ(line.Distance(), -5.0);
    EXPECT_NEAR(line.Theta(), 3 * std::numbers::pi / 2, 1e-12);

    // Unlike the point's GetOrCreateParPoint, this accepts a null list and still makes both
    // coordinates of an editable line.
    line.CreateAllParCoords(nullptr);
    ASSERT_TRUE(line.NormalAngle() && line.NormalDistance());
    // Overwrites the line on purpose: ParamCoordChanged must rebuild it from angle and distance
    // alone. The origin becomes distance times normal, -5 * (0, -1) = (0, 5).
    line.line = MbLine(MbCartPoint(9, 9), MbDirection(0, 1));
    line.ParamCoordChanged();
    EXPECT_NEAR(line.line.origin.x, 0.0, 1e-12);
    EXPECT_NEAR(line.line.origin.y, 5.0, 1e-12);
    EXPECT_NEAR(line.line.direction.x, 1.0, 1e-12);
    EXPECT_NEAR(line.line.direction.y, 0.0, 1e-12);

    TaAuxLine holder(nullptr);
    ParPoint q(holder, MbCartPoint(3, 5));
    // The indices are the columns of d that each coordinate's derivative goes to, so they must be
    // distinct and below the size of d.
    line.NormalAngle()->SetIndex(0);
    line.NormalDistance()->SetIndex(1);
    q.x->SetIndex(2);
    q.y->SetIndex(3);
    std::vector<double> d(4, 0.0);
    double r = 1;
    int maxIndex = -1;
    // The residual is x·cos θ + y·sin θ - distance, here 0 - 5 + 5 = 0. The angle's derivative is
    // -x·sin θ + y·cos θ = 3, the distance's is -1, and those of x and y are the normal itself,
    // (0, -1). maxIndex rises to the highest column used.
    ASSERT_TRUE(line.PointOn(q, d.data(), r, maxIndex));
    EXPECT_NEAR(r, 0.0, 1e-12);
    EXPECT_NEAR(d[0], 3.0, 1e-12);
    EXPECT_EQ(d[1], -1.0);
    EXPECT_NEAR(d[2], 0.0, 1e-12);
    EXPECT_NEAR(d[3], -1.0, 1e-12);
    EXPECT_EQ(maxIndex, 3);
    line.NormalAngle()->SetIndex(-1);
    line.NormalDistance()->SetIndex(-1);
    q.x->SetIndex(-1);
    q.y->SetIndex(-1);
    ParCoord *x = q.x, *y = q.y;
    ReleaseParCoord(x, holder);
    ReleaseParCoord(y, holder);

    // The defaults of a curve without a parametric percent.
    EXPECT_FALSE(line.PointOnPercent(0.5, q, 0, d.data(), r, maxIndex));
    ParCoordList used;
    // The two coordinates reported are the line's own angle and distance; those of the point on it
    // are not included.
    line.GetDerivedCoordsPointOn(&used);
    EXPECT_EQ(used.Count(), 2u);
}

TEST(TaAuxLine, TransformPaintAndFixing) {
    MbMatrix shift;
    shift.Move(0, 2);
    TaAuxLine free(MbCartPoint(0, 5), 0.0, nullptr);
    free.Transform(shift, MbMatrix());
    EXPECT_NEAR(free.line.origin.y, 7.0, 1e-12);
    TaAuxLine held(MbCartPoint(0, 5), 0.0, nullptr);
    // Once the coordinates exist they hold the line, so the shift that takes the free line from 5
    // to 7 leaves this one at 5.
    held.CreateAllParCoords(nullptr);
    held.Transform(shift, MbMatrix());
    EXPECT_NEAR(held.line.origin.y, 5.0, 1e-12);

    PaintScope scope;
    // Painting a construction line this way sends nothing to the device, even with a paint scope
    // active.
    held.Out();
    EXPECT_TRUE(scope.dc->moves.empty());

    ReadOnlyOwner owner;
    TaAuxLine fixed(MbCartPoint(0, 5), 0.0, nullptr);
    fixed.SetOwner(static_cast<MdObjOwner*>(&owner));
    RPArray<Constraint> constraints;
    fixed.CreateAllParCoords(&constraints);
    ASSERT_EQ(constraints.Count(), 2u);
    EXPECT_TRUE(constraints[0]->IsOwnMade());
    for (Constraint* c : constraints) delete c;

    // Read-only Assign takes the other line into the coordinates.
    TaAuxLine other(MbCartPoint(0, -1), 0.0, nullptr);
    fixed.Assign(other);
    // The other line passes through (0, -1) with normal (0, -1), so its signed distance is +1.
    EXPECT_NEAR(fixed.NormalDistance()->GetValue(), 1.0, 1e-12);
    EXPECT_NEAR(fixed.line.origin.y, -1.0, 1e-12);
}

TEST(TaAuxLine, Bytes) {
    TaAuxLine line(MbCartPoint(1, 2), 0.5, nullptr);
    line.SetLayer(3);
    const auto bytes = Bytes([&](writer& out) { TaAuxLine::Write(out, &line); });
    const auto record = Bytes([&](writer& out) { out.writeObject(&line.line); });
    // One layer byte and two style bytes, the line record, then one null byte each for the missing
    // angle and distance.
    ASSERT_EQ(bytes.size(), 3 + record.size() + 2);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1], 8);
    EXPECT_EQ(bytes[bytes.size() - 1], 0);
    // Both trailing pointer bytes are cut off, since the earlier layout ends with the line record.
    FromBytes(
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 2),
        [&](reader& in) {
            TaAuxLine back{TapeInit()};
            TaAuxLine::Read(in, &back);
            EXPECT_TRUE(in.good());
            EXPECT_FALSE(back.NormalAngle());
            EXPECT_NEAR(back.line.origin.y, 2.0, 1e-12);
        },
        0x05400000);

    line.CreateAllParCoords(nullptr);
    // Both coordinates exist, but the angle alone gets an index. An unregistered coordinate is
    // written as null, so the distance is absent after reading.
    line.NormalAngle()->SetIndex(5);
    RoundTrip([&](writer& out) { out.writeObjectPointer(&line); },
              [&](reader& in) {
                  std::unique_ptr<TapeBase> back(in.readObjectPointer());
                  auto* l = dynamic_cast<TaAuxLine*>(back.get());
                  ASSERT_TRUE(l);
                  ASSERT_TRUE(l->NormalAngle());
                  EXPECT_FALSE(l->NormalDistance());
                  EXPECT_NEAR(l->NormalAngle()->GetValue(), line.Theta(), 1e-12);
                  // Reading must also link the coordinate back to the new line, not merely restore
                  // its value.
                  EXPECT_EQ(l->NormalAngle()->GetOwners()[0], l);
              });
    line.NormalAngle()->SetIndex(-1);
}

}  // namespace point_and_aux_test
