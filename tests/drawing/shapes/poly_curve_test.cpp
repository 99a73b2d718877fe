// Spline objects: kinds, parametric points and their constraints, the two
// equations on the rational basis, streams and their old layouts.
#include "drawing/shapes/poly_curve_obj.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "drawing/constraints/coord_constraints.h"
#include "geometry/splines/bezier.h"
#include "geometry/splines/hermite.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/free_curves_fixture.h"

namespace poly_curve_test {

using namespace round_test;
using namespace free_test;

namespace {

const WsStyleId kStyle(1, WsStyleId::wsOptionStyle);

// Four control points running from (0, 0) to (3, 0); the end point is what the limit test expects.
MbBezier* NewBezier() { return new MbBezier(Points({{0, 0}, {1, 1}, {2, 1}, {3, 0}})); }

// A constrained point whose coordinates go with it.
struct Constrained : ParPoint {
    // In the initialiser, the holder in parentheses is the parameter, so the reference member
    // binds to the caller's object and not to itself.
    Constrained(MdViewObj& holder, const MbCartPoint& at) : ParPoint(holder, at), holder(holder) {}
    ~Constrained() override {
        // Runs before the ParPoint part is destroyed, while x and y can still be reached.
        ReleaseParCoord(x, holder);
        ReleaseParCoord(y, holder);
    }
    // Being a reference, the holder must outlive the point. The tests declare it first, because
    // locals are destroyed in reverse order.
    MdViewObj& holder;
};

} // namespace

TEST(MdGeoPolyCurve, KindsAndParametricPoints) {
    // The object type follows from the class of the kernel curve passed in, not from the object's
    // own class.
    MdGeoPolyCurve bezier(*NewBezier(), kStyle);
    MdGeoPolyCurve nurbs(*SixPoints(), kStyle);
    EXPECT_EQ(bezier.GetObjType(), mdt_BezierPolyCurve);
    EXPECT_EQ(nurbs.GetObjType(), mdt_NurbsPolyCurve);

    Constraints made;
    // A Bezier kernel has no parametric points at all: the call is accepted, but it creates
    // nothing, even with a list.
    bezier.CreateAllParCoords(&made.list);
    EXPECT_EQ(bezier.GetOrCreateParPoint(0, &made.list), nullptr);
    EXPECT_EQ(bezier.Points().Count(), 0u);

    MbCartPoint end;
    // Starts at a value that is no valid answer, so the -1 proves the call wrote it. For a NURBS
    // the index is the number of the control point at that end, 0 or 5 of six.
    int index = 7;
    ASSERT_TRUE(bezier.GetLimitPoint(2, end, &index));
    EXPECT_EQ(index, -1);
    ExpectNear(end, 3, 0);
    ASSERT_TRUE(nurbs.GetLimitPoint(2, end, &index));
    EXPECT_EQ(index, 5);
    ExpectNear(end, 5, 1);
    ASSERT_TRUE(nurbs.GetLimitPoint(1, end, &index));
    EXPECT_EQ(index, 0);

    // Valid indices run from 0 to 5, so 6 is one past the end and gives null rather than a new
    // point.
    EXPECT_EQ(nurbs.GetOrCreateParPoint(6, &made.list), nullptr);
    EXPECT_EQ(nurbs.GetOrCreateParPoint(2, nullptr), nullptr); // not made without a list
    nurbs.CreateAllParCoords(&made.list);                      // editable: free points
    EXPECT_EQ(made.list.Count(), 0u);
    ASSERT_EQ(nurbs.Points().Count(), 6u);
    // Once a point exists, a null list is enough to fetch it.
    ParPoint* p3 = nurbs.GetOrCreateParPoint(3, nullptr);
    ASSERT_TRUE(p3 && p3->x && p3->y);
    EXPECT_EQ(curve_frame::PointOf(*p3), MbCartPoint(3, 1));
    // Six points with an x and a y each.
    EXPECT_EQ(Used(nurbs).size(), 12u);

    ReadOnlyOwner readOnly;
    MdGeoPolyCurve fixed(*SixPoints(), kStyle);
    fixed.SetOwner(&readOnly);
    fixed.CreateAllParCoords(&made.list);
    // The list was still empty after the editable curve, so all twelve constraints come from the
    // read-only one, one per coordinate.
    ASSERT_EQ(made.list.Count(), 12u);
    EXPECT_EQ(made.Count(cot_FixedCoordinate), 12);
    EXPECT_TRUE(made.AllOwnMade());
    const auto used = Used(fixed);
    for (uint32_t i = 0; i < 12; ++i) // x before y, point by point
        EXPECT_EQ(made.list[i]->IsOnlyOneCoord(), used[i]) << i;
}

TEST(MdGeoPolyCurve, PointsLeadTheKernel) {
    MdGeoPolyCurve nurbs(*SixPoints(), kStyle);
    nurbs.CreateAllParCoords(nullptr);
    // This changes the parametric point alone; the kernel still has the old place until a later
    // call brings it over.
    curve_frame::SetPoint(nurbs.Points()[1], MbCartPoint(1, 5));
    MbMatrix move;
    move.Move(10, 0);
    // Although nothing is shifted, Transform brings the kernel up to date with the parametric
    // points: point 1 arrives at (1, 5), and point 0 stays at (0, 0).
    nurbs.Transform(move, move); // moves only points without a parametric point: none here
    MbCartPoint p;
    nurbs.Nurbs()->GetPoint(1, p);
    EXPECT_EQ(p, MbCartPoint(1, 5));
    nurbs.Nurbs()->GetPoint(0, p);
    EXPECT_EQ(p, MbCartPoint(0, 0));

    MdGeoPolyCurve copy(nurbs);
    EXPECT_EQ(copy.Points().Count(), 0u); // copies hold no points
    // The copy took the kernel with point 1 at (1, 5), and with no points to hold it the shift by
    // 10 gives (11, 5).
    copy.Transform(move, move);
    copy.Nurbs()->GetPoint(1, p);
    EXPECT_EQ(p, MbCartPoint(11, 5));

    // Editable Assign: the own points win, the rest comes from the other.
    curve_frame::SetPoint(nurbs.Points()[1], MbCartPoint(-1, -1));
    // The copy's control points lie 10 further right, but the six own points are written over
    // them. Point 2 therefore ends at (2, 0), not (12, 0).
    nurbs.Assign(copy);
    nurbs.Nurbs()->GetPoint(1, p);
    EXPECT_EQ(p, MbCartPoint(-1, -1));
    nurbs.Nurbs()->GetPoint(2, p);
    EXPECT_EQ(p, MbCartPoint(2, 0)); // its entry still holds the old place

    curve_frame::SetPoint(nurbs.Points()[4], MbCartPoint(4, 9));
    nurbs.ParamCoordChanged();
    nurbs.Nurbs()->GetPoint(4, p);
    EXPECT_EQ(p, MbCartPoint(4, 9));
}

TEST(MdGeoPolyCurve, EquationsOnTheQuarterCircle) {
    MdGeoPolyCurve arc(*QuarterCircle(), kStyle);
    arc.CreateAllParCoords(nullptr);
    const auto used = Used(arc);
    ASSERT_EQ(used.size(), 6u);
    // Columns 0 to 5 go to the control points as x0, y0, x1, y1 and so on; the free point takes 6
    // and 7.
    for (std::size_t i = 0; i < used.size(); ++i) used[i]->SetIndex(int(i));
    MdGeoPolyCurve holder(*QuarterCircle(), kStyle);
    Constrained p(holder, MbCartPoint(std::sqrt(0.5), 0.5));
    Index({p.x, p.y}, 6);

    // The rational basis values at the middle of the arc. They add up to one: 2 * 0.2929 + 0.4142.
    const double r0 = 1 - std::sqrt(0.5), r1 = std::sqrt(2.0) - 1;
    // The argument 1 selects the y equation, curve y minus point y. With control points at y = 0,
    // 1 and 1 the curve gives 0.4142 + 0.2929 = 0.7071, less the point's 0.5. The x columns must
    // stay zero.
    Eq e = Evaluate([&](double* d, double& r, int& m) { return arc.PointOnPercent(0.5, p, 1, d, r, m); });
    ASSERT_TRUE(e.ok);
    EXPECT_NEAR(e.residual, std::sqrt(0.5) - 0.5, 1e-12);
    EXPECT_NEAR(e.At(used[1]), r0, 1e-12); // y of each control point
    EXPECT_NEAR(e.At(used[3]), r1, 1e-12);
    EXPECT_NEAR(e.At(used[5]), r0, 1e-12);
    EXPECT_EQ(e.At(used[0]), 0.0);
    EXPECT_EQ(e.At(p.y), -1.0);
    EXPECT_EQ(e.maxIndex, 7);

    // The nearest place on the arc to (2, 0) is its start (1, 0), so the distance is 1 along (1,
    // 0). The start depends on the first control point alone, which therefore gets the full -1.
    curve_frame::SetPoint(&p, MbCartPoint(2, 0));
    e = Evaluate([&](double* d, double& r, int& m) { return arc.PointOn(p, d, r, m); });
    ASSERT_TRUE(e.ok);
    EXPECT_NEAR(e.residual, 1.0, 1e-9);
    EXPECT_NEAR(e.At(p.x), 1.0, 1e-9);
    EXPECT_NEAR(e.At(used[0]), -1.0, 1e-9);
    EXPECT_NEAR(e.At(p.y), 0.0, 1e-9);

    // A control point without its parametric point: false, nothing written.
    MdGeoPolyCurve bare(*QuarterCircle(), kStyle);
    Constraints none;
    // One of three parametric points is created. The equation needs them all and must find that
    // out before it writes any derivative.
    bare.GetOrCreateParPoint(0, &none.list);
    e = Evaluate([&](double* d, double& r, int& m) { return bare.PointOnPercent(0.5, p, 0, d, r, m); });
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.Untouched());
    MdGeoPolyCurve bezier(*NewBezier(), kStyle);
    e = Evaluate([&](double* d, double& r, int& m) { return bezier.PointOn(p, d, r, m); });
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.Untouched());
    Unindex({p.x, p.y});
    // The indices are cleared while the curves that own these coordinates still exist.
    for (ParCoord* c : used) c->SetIndex(-1);
}

TEST(MdGeoPolyCurve, FractionIsOfTheRangeLength) {
    // Knots from 2 to 4: fraction 1 evaluates at 2, the start, not at 4.
    MdGeoPolyCurve arc(*Nurbs(3, {{1, 0}, {1, 1}, {0, 1}}, {1, 1, 1}, {2, 2, 2, 4, 4, 4}), kStyle);
    arc.CreateAllParCoords(nullptr);
    const auto used = Used(arc);
    for (std::size_t i = 0; i < used.size(); ++i) used[i]->SetIndex(int(i));
    MdGeoPolyCurve holder(*QuarterCircle(), kStyle);
    Constrained p(holder, MbCartPoint(0, 0));
    Index({p.x, p.y}, 6);
    // The parameter is fraction times range length, 1 * 2 = 2, with no first knot added. The
    // residual is then the start's x, 1 - 0 = 1; evaluated at 4, the end's x would give 0.
    Eq e = Evaluate([&](double* d, double& r, int& m) { return arc.PointOnPercent(1, p, 0, d, r, m); });
    ASSERT_TRUE(e.ok);
    EXPECT_NEAR(e.residual, 1.0, 1e-12); // x of the start point
    EXPECT_NEAR(e.At(used[0]), 1.0, 1e-12);
    Unindex({p.x, p.y});
    for (ParCoord* c : used) c->SetIndex(-1);
}

namespace {

// Builds the expected record up to the kernel and leaves the version-dependent end to the caller.
// The layer is fixed at 4, so an object compared with it must be set to layer 4 as well.
std::vector<uint8_t> SplineRecord(const MbCurve2D& kernel, std::initializer_list<uint8_t> tail) {
    std::vector<uint8_t> b;
    PutHead(b, "MdGeoPolyCurve");
    PutCurvePart(b, 4, kStyle.GetValue());
    PutPointer(b, &kernel);
    b.insert(b.end(), tail);
    return b;
}

} // namespace

TEST(MdGeoPolyCurve, BytesAndOldLayouts) {
    MdGeoPolyCurve nurbs(*QuarterCircle(), kStyle);
    nurbs.SetLayer(4);
    nurbs.CreateAllParCoords(nullptr); // neither registered nor shared: an empty array
    // The tail is five bytes for the empty point array, whose last four are the count, followed by
    // one byte for the bits.
    EXPECT_EQ(RecordOf(nurbs), SplineRecord(*nurbs.Curve(), {0, 0, 0, 0, 0, 0}));
    MdGeoPolyCurve bezier(*NewBezier(), kStyle);
    bezier.SetLayer(4);
    EXPECT_EQ(RecordOf(bezier), SplineRecord(*bezier.Curve(), {0})); // no array at all

    // The versions come in neighbouring pairs around each layout change: the array appears at
    // 0x05400001 and the bits byte at 0x0590002A. The bad tails check that the count is compared
    // with the number of control points before it is used.
    struct Case {
        uint32_t version;
        std::initializer_list<uint8_t> tail;
        bool good;
    } cases[] = {{0x05400000, {}, true},              // neither array nor bits
                 {0x05400001, {0, 0, 0, 0, 0}, true}, // the array, no bits
                 {0x05900029, {0, 0, 0, 0, 0}, true},
                 {0x0590002A, {0, 0, 0, 0, 0, 0}, true},
                 {0x0590002A, {0, 5, 0, 0, 0}, false},             // 5 entries for 3 points
                 {0x0590002A, {0, 0xFF, 0xFF, 0xFF, 0xFF}, false}, // a huge count
                 {0x0590002A, {0, 3, 0, 0, 0, 0, 0}, false}};      // truncated
    for (const Case& k : cases) {
        bool good = false;
        auto back = ReadBack<MdGeoPolyCurve>(SplineRecord(*nurbs.Curve(), k.tail), k.version, &good);
        // Even a damaged record gives an object back; the failure shows in the stream state, and
        // no parametric points are kept.
        ASSERT_TRUE(back) << std::hex << k.version;
        EXPECT_EQ(good, k.good) << std::hex << k.version;
        EXPECT_EQ(back->Points().Count(), 0u);
        if (k.good) {
            ASSERT_TRUE(back->Nurbs());
            EXPECT_EQ(back->GetLayer(), 4);
            EXPECT_EQ(back->style, kStyle);
            EXPECT_EQ(back->Nurbs()->GetPointsCount(), 3);
        }
    }
}

TEST(MdGeoPolyCurve, RegisteredPointsTravelAndAForeignKernelIsRefused) {
    MdGeoPolyCurve nurbs(*QuarterCircle(), kStyle);
    nurbs.CreateAllParCoords(nullptr);
    // A single registered coordinate is enough for the whole array to be written, so all three
    // points come back.
    nurbs.Points()[1]->x->SetIndex(0);
    curve_frame::SetPoint(nurbs.Points()[1], MbCartPoint(3, 3));
    auto back = ReadBack<MdGeoPolyCurve>(RecordOf(nurbs), 0);
    // The index was needed for writing alone and is cleared on this side; the object read back
    // gets the same treatment below.
    nurbs.Points()[1]->x->SetIndex(-1);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Points().Count(), 3u);
    EXPECT_EQ(curve_frame::PointOf(*back->Points()[1]), MbCartPoint(3, 3));
    // Exactly one owner: reading must link the coordinate to the new curve once, not twice.
    EXPECT_EQ(back->Points()[1]->x->GetOwners().Count(), 1u);
    back->Points()[1]->x->SetIndex(-1);

    // A polyline where the spline belongs: bad format and no kernel.
    MbPolyline line = Square(1);
    std::vector<uint8_t> b;
    PutHead(b, "MdGeoPolyCurve");
    PutCurvePart(b, 0, kStyle.GetValue());
    PutPointer(b, &line);
    b.push_back(0);
    // Starts true, so the false below can only come from the read itself.
    bool good = true;
    auto refused = ReadBack<MdGeoPolyCurve>(b, 0, &good);
    EXPECT_FALSE(good);
    // The refused object still exists, so its ordinary calls have to cope with a null kernel; the
    // rest of the test walks through them.
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Curve(), nullptr);
    EXPECT_EQ(refused->GetObjType(), mdt_Default);
    model_test::PaintScope scope;
    refused->Out(); // nothing to paint, nothing to crash on
    MbCartPoint at;
    EXPECT_TRUE(refused->GetLimitPoint(1, at, nullptr));
    // The caller owns the duplicate, which must also be possible to create and destroy without a
    // kernel.
    delete refused->Duplicate();
}

TEST(MdGeoPolyCurve, PaintsThroughItsPolygonCache) {
    model_test::PaintScope scope(10.0);
    MdGeoPolyCurve arc(*QuarterCircle(), kStyle);
    arc.Out();
    // The polygon is filled as a side effect of painting.
    EXPECT_GT(arc.polygon.Count(), 2u);
    ASSERT_FALSE(scope.dc->Lines().empty());
    const auto last = scope.dc->Lines().back();
    // The arc ends at (0, 1), which at scale 10 is (0, 10) on the device.
    EXPECT_NEAR(last.x2, 0.0, 1e-6);
    EXPECT_NEAR(last.y2, 10.0, 1e-6);
    GrDraw::Tool->GeoClips().Add(new MbRect(5, 5, 6, 6));
    EXPECT_FALSE(arc.WillDraw());
}

TEST(MdGeoPolyCurve, ReadOnlyAssignMovesThePoints) {
    ReadOnlyOwner readOnly;
    MdGeoPolyCurve fixed(*SixPoints(), kStyle);
    fixed.SetOwner(&readOnly);
    Constraints made;
    // The points must exist before Assign: they are what makes it move control points instead of
    // replacing the curve.
    fixed.CreateAllParCoords(&made.list);
    MdGeoPolyCurve other(*SixPoints(), kStyle);
    MbMatrix move;
    move.Move(0, 4);
    other.Transform(move, move);
    other.controlFlags = 3;
    // Control point 2 goes from (2, 0) to (2, 4) in the parametric point and in the kernel alike,
    // and the control flags are taken over too.
    fixed.Assign(other);
    EXPECT_EQ(fixed.controlFlags, 3);
    EXPECT_EQ(curve_frame::PointOf(*fixed.Points()[2]), MbCartPoint(2, 4));
    MbCartPoint p;
    fixed.Nurbs()->GetPoint(2, p);
    EXPECT_EQ(p, MbCartPoint(2, 4));

    // Another number of control points: the points and the curve stay.
    MdGeoPolyCurve arc(*QuarterCircle(), kStyle);
    // Three control points cannot be matched to six parametric ones, so neither the points nor the
    // kernel changes.
    fixed.Assign(arc);
    EXPECT_EQ(fixed.Nurbs()->GetPointsCount(), 6);
    EXPECT_EQ(curve_frame::PointOf(*fixed.Points()[2]), MbCartPoint(2, 4));
    // Without points, the other's curve is taken whole.
    MdGeoPolyCurve bare(*SixPoints(), kStyle);
    bare.SetOwner(&readOnly);
    // With no parametric points to keep in step, even a read-only owner does not stop the kernel
    // from being replaced.
    bare.Assign(arc);
    EXPECT_EQ(bare.Nurbs()->GetPointsCount(), 3);
}

}  // namespace poly_curve_test
