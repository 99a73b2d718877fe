// Arcs: the stream forms and the repair of incomplete sets, the
// point-at-a-fraction equation over the seam, the values and their
// constraints, limit points, the annotation arc's terminators.
#include "drawing/shapes/arc_obj.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "drawing/constraints/coord_constraints.h"
#include "drawing/model/doc_options.h"
#include "drawing/shapes/ellipse_obj.h"
#include "gui/syvars.h"
#include "system/opt_pens.h"
#include "storage/iobuf.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/round_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace arc_test {

using namespace round_test;
using model_test::PaintScope;

namespace {

const WsStyleId kStyle(0, WsStyleId::wsOptionStyle);
constexpr double kDeg = std::numbers::pi / 180;

// Angles are in degrees and converted here. The flag decides which way the arc runs between them:
// 10 to 350 clockwise is a sweep of 20 degrees, not 340.
MbArc ArcDeg(double from, double to, bool clockwise, double r = 2, MbCartPoint c = MbCartPoint(0, 0)) {
    MbArc a;
    a.Init(c, from * kDeg, to * kDeg, r, clockwise);
    return a;
}

} // namespace

TEST(MdGeoArc, BytesAndIncompleteSets) {
    MdGeoArc arc(ArcDeg(0, 90, false), kStyle);
    std::vector<uint8_t> expected;
    PutHead(expected, "MdGeoArc");
    PutCurvePart(expected, 0, kStyle.GetValue());
    PutHead(expected, "MbArc", false);
    // Centre, radius and the two angles in radians. The five zero bytes that follow are four null
    // value pointers, since no values exist yet, and one byte for the absent bits.
    PutDoubles(expected, {0, 0, 2, 0, std::numbers::pi / 2});
    expected.insert(expected.end(), {0, 0, 0, 0, 0});
    EXPECT_EQ(RecordOf(arc), expected);

    // No pointers up to 0x05400000.
    std::vector<uint8_t> old(expected.begin(), expected.end() - 5);
    bool good = false;
    // Starts at 1 so that the zero expected below must have been set by the read, which then has
    // consumed every byte.
    std::size_t left = 1;
    auto back = ReadBack<MdGeoArc>(old, 0x05400000, &good, &left);
    ASSERT_TRUE(back);
    EXPECT_TRUE(good && left == 0);
    EXPECT_FALSE(back->HasAllValues());

    // All four stored: the sense comes back from the arc.
    MdGeoArc clockwise(ArcDeg(90, 0, true), kStyle);
    clockwise.CreateAllParCoords(nullptr);
    std::vector<ParCoord*> coords = Used(clockwise);
    // The centre, radius, start and end coordinates get the indices 0 to 6, which makes their
    // values go into the record. The eighth used coordinate, the sense, is left out and keeps its
    // own index.
    for (int i = 0; i < 7; ++i) coords[std::size_t(i)]->SetIndex(i);
    back = ReadBack<MdGeoArc>(RecordOf(clockwise), 0, &good);
    ASSERT_TRUE(back && back->HasAllValues());
    EXPECT_TRUE(good);
    // The sense is not among the stored values, so -1 has to be worked out from the clockwise arc,
    // and -2 is the index it has on any arc here.
    EXPECT_EQ(back->Sense()->GetValue(), -1.0);
    EXPECT_EQ(back->Sense()->GetIndex(), -2);

    // One to three stored: bad format, none kept; with the official list
    // the set is completed and the list gets the completing constraints.
    coords[2]->SetIndex(-1); // the radius
    const std::vector<uint8_t> partial = RecordOf(clockwise);
    back = ReadBack<MdGeoArc>(partial, 0, &good);
    EXPECT_FALSE(good);
    if (back) {
        EXPECT_FALSE(back->HasAllValues() || back->GetParamRadius(nullptr));
    }
    Constraints official;
    // The list is reached through a static pointer to a local object, so it is set only around
    // this one read and cleared at once. Left set, it would dangle after the test and change how
    // later reads treat incomplete sets.
    MdGeoEllipse::oficialConstraintsArray = &official.list;
    back = ReadBack<MdGeoArc>(partial, 0, &good);
    MdGeoEllipse::oficialConstraintsArray = nullptr;
    ASSERT_TRUE(back && back->HasAllValues());
    EXPECT_TRUE(good);
    EXPECT_EQ(official.list.Count(), 2u);
    EXPECT_EQ(official.Count(cot_PointOnCurve), 2);
    EXPECT_TRUE(official.AllOwnMade());
    // The radius was not stored as a value, so 2 can only come from the arc in the same record.
    EXPECT_EQ(back->GetParamRadius(nullptr)->GetValue(), 2.0);
    // Takes the indices back to the unregistered -1 but leaves the sense at its -2.
    for (ParCoord* c : coords) c->SetIndex(c->GetIndex() == -2 ? -2 : -1);
}

TEST(MdGeoArc, PointOnPercentAcrossTheSeam) {
    // The angle is where the fraction t falls. From 350 to 10 counterclockwise the sweep is 20
    // degrees and its half lies at 360, the same as 0. Clockwise from 10 to 350 it runs down from
    // 370, so t = 0.5 gives 360 and t = 1 gives 350. Without a seam, 30 + 0.25 * 90 = 52.5.
    struct Case {
        double from, to;
        bool clockwise;
        double t, angle; // degrees
    } cases[] = {{350, 10, false, 0.5, 0},  {350, 10, false, 0, 350}, {10, 350, true, 0, 370},
                 {10, 350, true, 0.5, 360}, {10, 350, true, 1, 350},  {30, 120, false, 0.25, 52.5}};
    for (const Case& k : cases) {
        MdGeoArc arc(ArcDeg(k.from, k.to, k.clockwise, 2, MbCartPoint(1, 1)), kStyle);
        arc.CreateAllParCoords(nullptr);
        // With the point at the origin its own coordinate adds nothing to the residual, which then
        // equals the coordinate of the arc's point at t and can be compared with it directly.
        ParPoint p(arc, MbCartPoint(0, 0));
        std::vector<ParCoord*> coords = Used(arc);
        // The order sets the indices: the arc's coordinates take 0 to 6, p.x takes 7 and p.y 8,
        // which is what the maxIndex check relies on.
        Index({coords[0], coords[1], coords[2], coords[3], coords[4], coords[5], coords[6], p.x, p.y});
        for (unsigned char axis : {0, 1}) {
            Eq e = Evaluate(
                [&](double* d, double& r, int& m) { return arc.PointOnPercent(k.t, p, axis, d, r, m); });
            ASSERT_TRUE(e.ok);
            const double expected = 1 + 2 * (axis ? std::sin(k.angle * kDeg) : std::cos(k.angle * kDeg));
            EXPECT_NEAR(e.residual, expected, 1e-9) << k.from << " " << k.t << " " << int(axis);
            EXPECT_EQ(e.maxIndex, 8 - (axis ? 0 : 1)); // p.y has the highest index
            // Own-axis derivatives against central differences.
            for (ParCoord* x :
                 {coords[axis], coords[2], coords[3 + axis], coords[5 + axis], p.Selected(axis)}) {
                // Covers the centre, start, end and point coordinates of this axis, and the
                // radius. Each value is moved by h to both sides and then put back, so the next
                // one is measured from the same arc.
                const double v = x->GetValue(), h = 1e-6;
                double rp, rm, cells[16] = {};
                int mi;
                x->SetValue(v + h);
                arc.PointOnPercent(k.t, p, axis, cells, rp, mi);
                x->SetValue(v - h);
                arc.PointOnPercent(k.t, p, axis, cells, rm, mi);
                x->SetValue(v);
                EXPECT_NEAR(e.At(x), (rp - rm) / (2 * h), 1e-5);
            }
        }
        // The sense gets no derivative: its index stays -2.
        EXPECT_EQ(arc.Sense()->GetIndex(), -2);
        // The indices are taken off before p is released. Only the coordinates of p are released
        // here; the other seven belong to the arc's own values.
        Unindex({coords[0], coords[1], coords[2], coords[3], coords[4], coords[5], coords[6], p.x, p.y});
        ReleaseParCoord(p.x, arc);
        ReleaseParCoord(p.y, arc);
    }
}

TEST(MdGeoArc, DegenerateEquations) {
    MdGeoArc arc(ArcDeg(0, 90, false), kStyle);
    arc.CreateAllParCoords(nullptr);
    ParPoint p(arc, MbCartPoint(2, 0));
    std::vector<ParCoord*> coords = Used(arc);
    // Both lambdas hold the arc and the point by reference, so every Evaluate sees the values as
    // they have just been changed.
    auto percent = [&](double* d, double& r, int& m) { return arc.PointOnPercent(0.5, p, 0, d, r, m); };
    auto on = [&](double* d, double& r, int& m) { return arc.PointOn(p, d, r, m); };
    // A start or end on the centre has no direction.
    for (int end : {3, 5}) {
        // Index 3 is the x of the start and 5 the x of the end, each followed by its y. The centre
        // is the origin, so two zeros put that point exactly on it; the old values return
        // afterwards, so the second pass spoils only one end.
        const double x = coords[std::size_t(end)]->GetValue(), y = coords[std::size_t(end) + 1]->GetValue();
        coords[std::size_t(end)]->SetValue(0);
        coords[std::size_t(end) + 1]->SetValue(0);
        EXPECT_TRUE(Evaluate(percent).Untouched()) << end;
        coords[std::size_t(end)]->SetValue(x);
        coords[std::size_t(end) + 1]->SetValue(y);
    }
    // One radius is below the accepted range and one above it. Both equations must refuse them
    // without writing to their outputs.
    for (double radius : {5e-5, 3e7}) {
        coords[2]->SetValue(radius);
        EXPECT_TRUE(Evaluate(percent).Untouched());
        EXPECT_TRUE(Evaluate(on).Untouched());
    }
    coords[2]->SetValue(-2); // PointOn makes it positive
    EXPECT_TRUE(Evaluate(on).ok);
    // The flip is written into the radius value itself, so it outlasts the call and later readers
    // get 2 as well.
    EXPECT_EQ(coords[2]->GetValue(), 2.0);
    ReleaseParCoord(p.x, arc);
    ReleaseParCoord(p.y, arc);
}

TEST(MdGeoArc, ValuesConstraintsAndLimitPoints) {
    MdGeoArc arc(ArcDeg(0, 90, false), kStyle);
    // There is no point 3 on an arc. Point 0 exists, but with a null list and no values yet the
    // next call returns null too instead of creating it.
    EXPECT_FALSE(arc.GetOrCreateParPoint(3, nullptr));
    EXPECT_FALSE(arc.GetOrCreateParPoint(0, nullptr));
    Constraints editable;
    ParPoint* centre = arc.GetOrCreateParPoint(0, &editable.list);
    // Asking for a single point makes the complete set, because an arc has either all its values
    // or none.
    ASSERT_TRUE(centre && arc.HasAllValues());
    EXPECT_EQ(editable.list.Count(), 2u);
    // Seven coordinates describe an arc that has only five degrees of freedom, so two constraints
    // tie the start and the end to the circle.
    EXPECT_EQ(editable.Count(cot_PointOnCurve), 2);
    EXPECT_TRUE(editable.AllOwnMade());
    EXPECT_EQ(Used(arc).size(), 8u);
    EXPECT_EQ(arc.Sense()->GetValue(), 1.0);
    EXPECT_EQ(arc.Sense()->GetOwners().Count(), 1u);
    ParCoordList onList, percentList;
    arc.GetDerivedCoordsPointOn(&onList);
    // Being on the circle depends on the centre's x and y and on the radius. The fraction form
    // depends on four values per axis: the centre, start and end coordinate of that axis, and the
    // radius.
    EXPECT_EQ(onList.Count(), 3u);
    arc.GetDerivedCoordsPointOnPercent(*centre, 1, &percentList);
    EXPECT_EQ(percentList.Count(), 4u);

    ReadOnlyOwner readOnly;
    MdGeoArc fixed(ArcDeg(0, 90, false), kStyle);
    fixed.SetOwner(&readOnly);
    Constraints k;
    fixed.CreateAllParCoords(&k.list);
    // Under a read-only owner each of the seven coordinates is fixed, and the two point-on-curve
    // constraints are not made, as nothing can move. The sense gets no constraint.
    ASSERT_EQ(k.list.Count(), 7u);
    EXPECT_EQ(k.Count(cot_FixedCoordinate), 7);
    for (Constraint* c : k.list) EXPECT_NE(static_cast<CoFixedCoordinate*>(c)->GetCoord(), fixed.Sense());
    fixed.SetOwner(static_cast<MdObjOwner*>(nullptr));

    MbCartPoint point;
    int index = 0;
    // Limit point 2 is the end, at 90 degrees on radius 2, so (0, 2); limit point 1 is the start
    // at (2, 0).
    EXPECT_TRUE(arc.GetLimitPoint(2, point, &index));
    EXPECT_EQ(index, 2);
    EXPECT_NEAR(point.x, 0, 1e-12);
    EXPECT_NEAR(point.y, 2, 1e-12);
    EXPECT_TRUE(arc.GetLimitPoint(1, point, &index));
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(point.x, 2, 1e-12);
    MdAnnArc ann(kStyle, arc.arc);
    EXPECT_TRUE(ann.GetLimitPoint(2, point, &index));
    // The annotation arc finds the same point but reports -1 as its index, where the geometric arc
    // reports 2.
    EXPECT_EQ(index, -1);
    EXPECT_NEAR(point.y, 2, 1e-12);
}

TEST(MdGeoArc, ValuesRuleTheGeometry) {
    MdGeoArc arc(ArcDeg(0, 90, false), kStyle);
    arc.CreateAllParCoords(nullptr);
    std::vector<ParCoord*> c = Used(arc);
    c[5]->SetValue(-5); // the end to 180 degrees, off the circle
    c[6]->SetValue(0);
    MbMatrix move;
    move.Move(10, 0);
    arc.Transform(move, MbMatrix()); // the matrices are not applied
    MbCartPoint end;
    arc.GetLimitPoint(2, end, nullptr);
    // Only the direction of the end value from the centre counts: (-5, 0) lies at distance 5, yet
    // the arc ends at -2, on its own radius. If the move were applied the x would be 8.
    EXPECT_NEAR(end.x, -2, 1e-12);
    EXPECT_NEAR(end.y, 0, 1e-12);
    c[5]->SetValue(0); // the end to 270 degrees
    c[6]->SetValue(-5);
    arc.ParamCoordChanged();
    EXPECT_NEAR(arc.arc.GetTMax(), 3 * std::numbers::pi / 2, 1e-12);
    // The ends stay at 0 and 270 degrees and only the sense changes, so the sweep falls from 270
    // degrees to the remaining 90.
    arc.Sense()->SetValue(-1);
    arc.ParamCoordChanged();
    EXPECT_NEAR(arc.arc.GetTMax(), std::numbers::pi / 2, 1e-12); // clockwise the short way

    // Editable Assign keeps the own shape; read-only takes the other's.
    MdGeoArc other(ArcDeg(0, 45, false, 7), WsStyleId(4, WsStyleId::wsOptionStyle));
    arc.Assign(other);
    EXPECT_EQ(arc.style, other.style);
    EXPECT_EQ(arc.arc.GetRadius(), 2.0);
    ReadOnlyOwner readOnly;
    arc.SetOwner(&readOnly);
    arc.Assign(other);
    EXPECT_EQ(arc.arc.GetRadius(), 7.0);
    // The values are rewritten in place, so the pointers collected in c before Assign remain
    // usable. The sense follows too, from -1 back to the 1 of the counterclockwise other.
    EXPECT_EQ(c[2]->GetValue(), 7.0);
    EXPECT_EQ(arc.Sense()->GetValue(), 1.0);
    arc.SetOwner(static_cast<MdObjOwner*>(nullptr));

    std::unique_ptr<MdGeoArc> copy(static_cast<MdGeoArc*>(arc.Duplicate()));
    EXPECT_FALSE(copy->HasAllValues() || copy->HasBits());
    // Without values the matrix does apply, in contrast to the arc above.
    MdGeoArc plain(ArcDeg(0, 90, false), kStyle);
    plain.Transform(move, MbMatrix());
    EXPECT_EQ(plain.arc.Circle().centre, MbCartPoint(10, 0));
}

TEST(MdAnnArc, TerminatorsAndTinyArcs) {
    shapes_test::SymbolSpy symbols;
    // The mode is global, so it is saved here and restored further down. Between the two there are
    // only EXPECT checks, as a failing ASSERT would return early and leave the changed mode to
    // later tests.
    const int mode = SyVars::mode;
    SyVars::mode = 2; // an output mode: drawing is not simplified
    MdAnnArc arc(kStyle, ArcDeg(0, 90, false, 10));
    EXPECT_EQ(arc.beginTerminator, kNoTerminator);
    EXPECT_EQ(arc.endTerminator, kNoTerminator);
    arc.beginTerminator = arc.endTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    {
        PaintScope scope;
        arc.Out();
        // One symbol for each end.
        EXPECT_EQ(symbols.placed.size(), 2u);
        EXPECT_GT(scope.dc->Lines().size(), 2u);
    }
    symbols.placed.clear();
    {
        PaintScope scope;
        // With a radius of 1e-8 neither the arc nor its symbols are drawn, even though both
        // terminators are still set and the mode does not simplify.
        arc.Init(MbCartPoint(0, 0), 0.0, 1.0, 1e-8, false);
        arc.Out();
        EXPECT_TRUE(symbols.placed.empty());
        EXPECT_TRUE(scope.dc->moves.empty());
    }
    SyVars::mode = 0;
    {
        PaintScope scope;
        scope.tool.SetViewScale(0.01);
        // The options object is shared as well, so the threshold is put back before the block
        // ends.
        const float threshold = ObjsOpt::opt->curveThreshold;
        ObjsOpt::opt->curveThreshold = 0.2f;
        // Init gives the arc a normal size again after the tiny one. The terminators were never
        // cleared, so their absence below is due to the simplified drawing alone.
        arc.Init(MbCartPoint(0, 0), 10, MbCartPoint(1, 0), MbCartPoint(0, 1), false);
        arc.Out();
        EXPECT_TRUE(symbols.placed.empty()); // simplified: the arc alone
        EXPECT_GT(scope.dc->Lines().size(), 2u);
        ObjsOpt::opt->curveThreshold = threshold;
    }
    SyVars::mode = mode;

    // Assign takes the other's annotation part too.
    MdAnnArc other(kStyle, ArcDeg(0, 30, false));
    // The other has a hide pair but no terminators, so Assign must both bring the pair in and
    // clear the terminator set on arc earlier.
    other.hidePairs.Add(MdHidePair{0.1, 0.2});
    arc.Assign(other);
    EXPECT_EQ(arc.hidePairs.Count(), 1u);
    EXPECT_EQ(arc.endTerminator, kNoTerminator);
    EXPECT_EQ(arc.arc.GetRadius(), 2.0);
    std::unique_ptr<MdAnnArc> copy(static_cast<MdAnnArc*>(arc.Duplicate()));
    EXPECT_EQ(copy->hidePairs.Count(), 1u);
    auto back = ReadBack<MdAnnArc>(RecordOf(arc), 0);
    ASSERT_TRUE(back);
    // Comparing the record of the arc read back with the original's covers all stored fields at
    // once.
    EXPECT_EQ(RecordOf(*back), RecordOf(arc));
    EXPECT_EQ(back->GetType(), mdk_Annotation);
}

TEST(MdGeoArc, OwnConstraintsHoldOnTheArc) {
    MdGeoArc arc(ArcDeg(20, 200, false, 3, MbCartPoint(1, -1)), kStyle);
    Constraints k;
    arc.CreateAllParCoords(&k.list);
    std::vector<ParCoord*> coords = Used(arc);
    // The constraints write each derivative at the index of its coordinate, so the indices must be
    // set before they are evaluated.
    for (int i = 0; i < 7; ++i) coords[std::size_t(i)]->SetIndex(i);
    ASSERT_EQ(k.list.Count(), 2u);
    for (Constraint* q : k.list) {
        Eq e = Evaluate([&](double* d, double& r, int& m) { return q->CalculateDerives(d, r, m); });
        EXPECT_TRUE(e.ok);
        // The start and end are made on the circle, so the distance equation is already satisfied.
        // Its radius term is -r squared, whose derivative at r = 3 is -6.
        EXPECT_NEAR(e.residual, 0, 1e-9);
        EXPECT_NEAR(e.At(coords[2]), -6, 1e-12); // -2r
    }
    for (int i = 0; i < 7; ++i) coords[std::size_t(i)]->SetIndex(-1);
}

}  // namespace arc_test
