// Elliptic arcs: limit points and their indices, the equations limited to
// the quadrant points, the arc sense, stored layouts and the completion
// after reading with each constraint once.
#include "drawing/shapes/ellipse_arc_obj.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "drawing/constraints/coord_constraints.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/round_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace ellipse_arc_test {

using namespace round_test;
using model_test::PaintScope;

namespace {

const WsStyleId kStyle(0, WsStyleId::wsOptionStyle);
constexpr double kPi = std::numbers::pi;

// A quarter of the ellipse with semi-axes 2 and 1 about the origin, from t1
// to t2 (t2 < t1 runs backwards).
MbEllipseArc Quarter(double t1 = 0, double t2 = kPi / 2) {
    // The sense follows from the order of the parameters: Quarter(pi/2, 0) gets -1 and runs from
    // (0, 1) to (2, 0).
    return MbEllipseArc(MbEllipse(2, 1, MbPlacement()), t1, t2, t2 > t1 ? 1 : -1);
}

} // namespace

// The geometric arc names a parametric point for each limit point, the annotation arc has none and
// answers -1 with the same position. Limit point 3 repeats the end under an index of its own, 7,
// for which no parametric point can be created.
TEST(MdGeoEllArc, LimitPointsAndIndices) {
    MdGeoEllArc geo(Quarter(), kStyle, nullptr);
    MdAnnEllArc ann(kStyle, Quarter());
    struct Case {
        int which;
        double x, y;
        int geoIndex;
    } cases[] = {{1, 2, 0, 5}, {2, 0, 1, 6}, {3, 0, 1, 7}};
    for (const Case& k : cases) {
        MbCartPoint p;
        int index = 0;
        EXPECT_TRUE(geo.GetLimitPoint(k.which, p, &index));
        EXPECT_EQ(index, k.geoIndex);
        EXPECT_NEAR(p.x, k.x, 1e-12);
        EXPECT_NEAR(p.y, k.y, 1e-12);
        EXPECT_TRUE(ann.GetLimitPoint(k.which, p, &index));
        EXPECT_EQ(index, -1);
        EXPECT_NEAR(p.x, k.x, 1e-12);
    }
    Constraints k;
    ParPoint* start = geo.GetOrCreateParPoint(5, &k.list);
    EXPECT_EQ(start, geo.startPoint);
    // No list is needed here, because the call for the start point has already made the end point
    // too.
    EXPECT_EQ(geo.GetOrCreateParPoint(6, nullptr), geo.endPoint);
    EXPECT_FALSE(geo.GetOrCreateParPoint(7, &k.list));
    EXPECT_EQ(k.list.Count(), 10u); // 8 on the quadrants, start and end on the arc
    EXPECT_EQ(k.Count(cot_PointOnCurve), 2);
    // The ellipse brings 14 coordinates: centre 2, angle, two semi-axes, sense and four quadrant
    // points with 2 each. The arc adds 4 for its ends and 1 for its own sense.
    EXPECT_EQ(Used(geo).size(), 19u);
}

// The arc inherits the ellipse's equations but admits PointOnPercent for quadrant points alone,
// and its sense must survive when the geometry is rebuilt from the values.
TEST(MdGeoEllArc, EquationsAndSense) {
    MdGeoEllArc arc(Quarter(kPi / 2, 0), kStyle, nullptr);
    arc.CreateAllParCoords(nullptr);
    EXPECT_EQ(arc.arcSense->GetValue(), -1.0);
    // Index -2 marks a value that takes no part in the equations. The loops that hand out and take
    // back indices leave it as it is.
    EXPECT_EQ(arc.arcSense->GetIndex(), -2);
    std::vector<ParCoord*> c = Used(arc);
    // There are 19 coordinates and the indices wrap at 16, so coordinates 16, 17 and 18 share 0, 1
    // and 2 with earlier ones. That does no harm, since only residuals and success are checked,
    // not single derivatives.
    for (std::size_t i = 0; i < c.size(); ++i)
        if (c[i]->GetIndex() != -2) c[i]->SetIndex(int(i % 16));

    // Only the quadrant points have a fraction of the curve.
    Eq other = Evaluate(
        [&](double* d, double& r, int& m) { return arc.PointOnPercent(0, *arc.startPoint, 0, d, r, m); });
    // A refused equation must leave derivatives and residual as they were, so that a caller cannot
    // pick up half a result.
    EXPECT_FALSE(other.ok);
    EXPECT_TRUE(other.Untouched());
    // Quadrant point 1 lies at a quarter of the ellipse, and axis 1 selects its y.
    Eq quadrant = Evaluate([&](double* d, double& r, int& m) {
        return arc.PointOnPercent(0.25, *arc.quadrants[1], 1, d, r, m);
    });
    EXPECT_TRUE(quadrant.ok);
    EXPECT_NEAR(quadrant.residual, 0, 1e-12);
    Eq on = Evaluate([&](double* d, double& r, int& m) { return arc.PointOn(*arc.endPoint, d, r, m); });
    EXPECT_TRUE(on.ok);
    EXPECT_NEAR(on.residual, 0, 1e-12);

    // The list is filled for the start point too, although PointOnPercent refuses it, and it is
    // longer than that of a quadrant point.
    ParCoordList forStart, forQuadrant;
    arc.GetDerivedCoordsPointOnPercent(*arc.startPoint, 0, &forStart);
    arc.GetDerivedCoordsPointOnPercent(*arc.quadrants[0], 0, &forQuadrant);
    EXPECT_EQ(forStart.Count(), 6u);
    EXPECT_EQ(forQuadrant.Count(), 4u);

    // The sense -1 survives a rebuild from the values.
    arc.endPoint->x->SetValue(-2);
    arc.endPoint->y->SetValue(0);
    // The start lies at pi/2 and the new end (-2, 0) at pi, which a forward arc would reach in a
    // quarter turn with T2 above T1. Sense -1 demands T2 below T1, so the arc takes the other way,
    // three quarters of the ellipse.
    arc.ParametricInit();
    EXPECT_LT(arc.arc.GetT2(), arc.arc.GetT1());
    MbCartPoint end;
    arc.GetLimitPoint(2, end, nullptr);
    EXPECT_NEAR(end.x, -2, 1e-9);
    EXPECT_NEAR(end.y, 0, 1e-9);
    // The indices are taken back before the arc and its coordinates go; the senses keep their -2.
    for (ParCoord* x : c)
        if (x->GetIndex() != -2) x->SetIndex(-1);
}

TEST(MdGeoEllArc, StoredLayoutsAndCompletion) {
    MdGeoEllArc arc(Quarter(), kStyle, nullptr);
    std::vector<uint8_t> expected;
    PutHead(expected, "MdGeoEllArc");
    PutCurvePart(expected, 0, kStyle.GetValue());
    // The kernel part comes from the real writer, so this test pins down the order of the parts
    // and not the kernel's own format.
    const auto kernel = model_test::Bytes([&](writer& out) { out.writeObject(&arc.arc); });
    expected.insert(expected.end(), kernel.begin(), kernel.end());
    // Eight of the pointers are the ellipse's: centre, angle, two semi-axes and four quadrant
    // points. Two are the arc's start and end. The senses have no place in the record and are
    // found again on reading.
    expected.insert(expected.end(), 11, 0); // ten null pointers, no bits
    EXPECT_EQ(RecordOf(arc), expected);
    bool good = false;
    // Version 0 makes the reader expect the layout that RecordOf writes.
    auto back = ReadBack<MdGeoEllArc>(expected, 0, &good);
    ASSERT_TRUE(back);
    EXPECT_TRUE(good);
    EXPECT_FALSE(back->HasAnyParam() || back->startPoint);

    // Up to 0x05400002 no values at all.
    std::vector<uint8_t> old(expected.begin(), expected.end() - 11);
    // Starts at 1, so a 0 afterwards shows that the reader reported the rest and used up the
    // record.
    std::size_t left = 1;
    back = ReadBack<MdGeoEllArc>(old, 0x05400002, &good, &left);
    ASSERT_TRUE(back);
    EXPECT_TRUE(good && left == 0);

    // The ellipse's values stored, the end points not: the official list
    // gets the quadrant constraints once, then those of the end points.
    ReadOnlyOwner readOnly;
    for (bool ro : {false, true}) {
        MdGeoEllArc source(Quarter(), kStyle, nullptr);
        source.CreateAllParCoords(nullptr);
        // One index among the ellipse's values is enough to have them stored. Start and end have
        // none and are written as null, so reading has to create them.
        source.centre->x->SetIndex(0);
        std::vector<uint8_t> b = RecordOf(source);
        Constraints official;
        // Constraints made while reading go to this static list, as no caller can pass one through
        // the stream. It has to point to a live list during the read.
        MdGeoEllipse::oficialConstraintsArray = &official.list;
        // Read into an arc that has its owner already, as a view's reader would.
        MdGeoEllArc into{TapeInit()};
        if (ro) into.SetOwner(&readOnly);
        model_test::FromBytes(b, [&](reader& in) {
            in.readU8(); // the pointer form
            in.readObject(&into);
            EXPECT_TRUE(in.good());
        });
        // The pointer is shared by all ellipses and arcs and would otherwise outlive the local
        // list.
        MdGeoEllipse::oficialConstraintsArray = nullptr;
        EXPECT_TRUE(into.IsArcComplete());
        // Normally 8 for the quadrant points and 2 that hold the ends on the curve make 10. Under
        // a read-only owner those 2 fall away and 17 - 8 = 9 others stand in their place. A second
        // run of the completion would show as a higher count.
        EXPECT_EQ(official.list.Count(), ro ? 17u : 10u);
        EXPECT_EQ(official.Count(cot_PointOnPercent), 8);
        EXPECT_EQ(official.Count(cot_PointOnCurve), ro ? 0 : 2);
        into.SetOwner(static_cast<MdObjOwner*>(nullptr));
        source.centre->x->SetIndex(-1);
    }
}

// Assign has three outcomes: without values the other's shape and style, with a complete set its
// own shape and the other's style, and under a read-only owner the other's shape, written into the
// values, with its own style.
TEST(MdGeoEllArc, AssignAndDuplicate) {
    MdGeoEllArc arc(Quarter(), kStyle, nullptr);
    MdGeoEllArc other(MbEllipseArc(MbEllipse(5, 3, MbPlacement()), 0, kPi, 1),
                      WsStyleId(5, WsStyleId::wsOptionStyle), nullptr);
    arc.Assign(other);
    EXPECT_EQ(arc.Ellipse().GetA(), 5.0);
    EXPECT_NE(arc.arc.GetEllipse(), other.arc.GetEllipse()); // a copy of the other's ellipse
    arc.CreateAllParCoords(nullptr);
    // Only the value changes here; the kernel ellipse still has 5. Assign rebuilds it from the
    // values, which is why 4 comes out and not the 5 of the other arc.
    arc.semiAxisA->SetValue(4);
    arc.Assign(other); // complete set: the own shape
    EXPECT_EQ(arc.Ellipse().GetA(), 4.0);
    EXPECT_EQ(arc.style, other.style);

    ReadOnlyOwner readOnly;
    arc.SetOwner(&readOnly);
    MdGeoEllArc backwards(Quarter(kPi / 2, 0), kStyle, nullptr);
    arc.Assign(backwards);
    EXPECT_EQ(arc.Ellipse().GetA(), 2.0);
    // The value goes from 4 to 2 with the shape. If it stayed behind, the next rebuild would bring
    // the old arc back.
    EXPECT_EQ(arc.semiAxisA->GetValue(), 2.0);
    EXPECT_EQ(arc.arcSense->GetValue(), -1.0);
    EXPECT_LT(arc.arc.GetT2(), arc.arc.GetT1());
    // Still the style from the earlier Assign, not the kStyle that the last source carries.
    EXPECT_EQ(arc.style, other.style);
    arc.SetOwner(static_cast<MdObjOwner*>(nullptr));

    std::unique_ptr<MdGeoEllArc> copy(static_cast<MdGeoEllArc*>(arc.Duplicate()));
    // A duplicate takes the geometry alone. Sharing parametric values would tie two objects to the
    // same coordinates.
    EXPECT_FALSE(copy->HasAnyParam() || copy->startPoint || copy->HasBits());
}

// Terminators and hide pairs are kept, copied and stored, but painting draws the arc alone: no
// symbol is placed even though both terminators are set.
TEST(MdAnnEllArc, ArcAloneAndItsAnnotationPart) {
    shapes_test::SymbolSpy symbols;
    MdAnnEllArc ann(kStyle, Quarter());
    ann.beginTerminator = ann.endTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    ann.hidePairs.Add(MdHidePair{0.1, 0.2});
    {
        PaintScope scope(10);
        ann.Out();
        EXPECT_TRUE(symbols.placed.empty());
        // More than two points means that the cache holds a curve and not just its chord.
        EXPECT_GT(ann.polygon.Count(), 2u);
    }
    std::unique_ptr<MdAnnEllArc> copy(static_cast<MdAnnEllArc*>(ann.Duplicate()));
    EXPECT_EQ(copy->hidePairs.Count(), 1u);
    EXPECT_EQ(copy->endTerminator, ann.endTerminator);
    MdGeoEllArc geo(Quarter(0, kPi), kStyle, nullptr);
    // Assigning from a geometric arc changes the shape, here to an end at pi, and leaves the
    // annotation part alone.
    copy->Assign(geo);
    EXPECT_EQ(copy->hidePairs.Count(), 1u);
    EXPECT_NEAR(copy->arc.GetTMax(), kPi, 1e-12);
    auto back = ReadBack<MdAnnEllArc>(RecordOf(ann), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->hidePairs.Count(), 1u);
    EXPECT_EQ(back->GetType(), mdk_Annotation);
    EXPECT_EQ(back->GetObjType(), mdt_EllipseArc);
}

TEST(MdGeoEllArc, DamagedStreams) {
    MdGeoEllArc arc(Quarter(), kStyle, nullptr);
    arc.CreateAllParCoords(nullptr);
    // One index among the ellipse's values and one at the start point, so that both groups are
    // stored and a cut can fall into either.
    arc.centre->x->SetIndex(0);
    arc.startPoint->x->SetIndex(1);
    const std::vector<uint8_t> whole = RecordOf(arc);
    // Every length tried is shorter than the whole record, so each read must report failure.
    for (std::size_t n = 0; n < whole.size(); n += 2) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        bool good = true;
        auto back = ReadBack<MdGeoEllArc>(cut, 0, &good);
        EXPECT_FALSE(good) << n;
        if (back) {
            // An object may still come back, but with all its values or with none. A half-filled
            // set would break the code that rebuilds the geometry from them.
            EXPECT_EQ(back->HasAnyParam(), back->IsArcComplete()) << n;
            PaintScope scope;
            back->Out();
        }
    }
    arc.centre->x->SetIndex(-1);
    arc.startPoint->x->SetIndex(-1);
}

TEST(MdGeoEllArc, ValuesRuleTheGeometryAlsoForEndsOnOneParameter) {
    MdGeoEllArc arc(Quarter(), kStyle, nullptr);
    arc.CreateAllParCoords(nullptr);
    MbMatrix move;
    move.Move(10, 0);
    arc.Transform(move, MbMatrix()); // a complete set: the values, not the matrix
    MbCartPoint start;
    arc.GetLimitPoint(1, start, nullptr);
    EXPECT_NEAR(start.x, 2, 1e-12);

    // Start and end projecting to one parameter: the kernel makes the whole
    // ellipse of it, painted and measured without harm.
    arc.endPoint->x->SetValue(4);
    arc.endPoint->y->SetValue(0);
    // The end (4, 0) lies off the ellipse on its first axis and projects to parameter 0, where the
    // start (2, 0) already is. The rebuilt arc spans 2 pi and not 0.
    arc.ParamCoordChanged();
    EXPECT_NEAR(arc.arc.GetTMax(), 2 * kPi, 1e-9);
    PaintScope scope;
    arc.Out();
    MbRect extent;
    arc.AddYourGabaritTo(extent);
    // The same move on an arc without values does use the matrix: the start goes from 2 to 12.
    MdGeoEllArc plain(Quarter(), kStyle, nullptr);
    plain.Transform(move, MbMatrix());
    plain.GetLimitPoint(1, start, nullptr);
    EXPECT_NEAR(start.x, 12, 1e-12);
}

}  // namespace ellipse_arc_test
