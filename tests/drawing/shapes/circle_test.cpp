// Circles: the stream forms and their old layouts, the point-on equations,
// the parametric values and their constraints, painting.
#include "drawing/shapes/circle_obj.h"

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "drawing/constraints/coord_constraints.h"
#include "geometry/curves/arc.h"
#include "geometry/curves/line_seg.h"
#include "gui/pen_cache.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/model/paint_fixture.h"
#include "tests/drawing/shapes/round_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace circle_test {

using namespace round_test;
using model_test::PaintScope;

namespace {

const WsStyleId kStyle(3, WsStyleId::wsOptionStyle);

// The part of the record that both circle classes share: class head, layer 2, the style, then a
// circle with centre (1, 2) and radius 3. A test comparing against it must build its circle with
// the same numbers and append the tail itself.
std::vector<uint8_t> CircleHead(const char* cls) {
    std::vector<uint8_t> b;
    PutHead(b, cls);
    PutCurvePart(b, 2, kStyle.GetValue());
    PutHead(b, "MbCircle", false);
    PutDoubles(b, {1, 2, 3});
    return b;
}

} // namespace

TEST(MdGeoCircle, BytesAndOldLayouts) {
    MdGeoCircle c(MbCartPoint(1, 2), 3, kStyle, nullptr);
    // Matches the layer written by CircleHead.
    c.SetLayer(2);
    c.CreateAllParCoords(nullptr); // values neither registered nor shared: null pointers
    std::vector<uint8_t> expected = CircleHead("MdGeoCircle");
    // Two null pointers, for the centre and the radius, and one zero byte for the absent bits.
    expected.insert(expected.end(), {0, 0, 0});
    EXPECT_EQ(RecordOf(c), expected);

    // States what follows the plain part in each version. The two pointers start just after
    // 0x05400000 and the bits at 0x0590002A, so each change is tested on both sides of its limit;
    // 0x80000000 has neither despite its larger number.
    struct Case {
        uint32_t version;
        bool pointers, bits;
    } cases[] = {{0x05400000, false, false},
                 {0x05400001, true, false},
                 {0x05900029, true, false},
                 {0x0590002A, true, true},
                 {0x80000000, false, false}};
    for (const Case& k : cases) {
        std::vector<uint8_t> b = CircleHead("MdGeoCircle");
        if (k.pointers) b.insert(b.end(), {0, 0});
        if (k.bits) b.push_back(0);
        bool good = false;
        // Set to 1 so that the zero below must come from the read. A wrong version limit would
        // show up as bytes left over or as a failed read.
        std::size_t left = 1;
        auto back = ReadBack<MdGeoCircle>(b, k.version, &good, &left);
        ASSERT_TRUE(back) << std::hex << k.version;
        EXPECT_TRUE(good);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(back->circle.centre, MbCartPoint(1, 2));
        EXPECT_EQ(back->circle.radius, 3.0);
        EXPECT_EQ(back->GetLayer(), 2);
        EXPECT_EQ(back->style, kStyle);
        // Reading a null pointer, or none at all, does not create values; they stay absent until
        // asked for.
        EXPECT_FALSE(back->Centre());
        EXPECT_FALSE(back->Radius());
    }
}

TEST(MdGeoCircle, RegisteredValuesTravelAndOneCompletesTheOther) {
    MdGeoCircle c(MbCartPoint(1, 2), 3, kStyle, nullptr);
    c.CreateAllParCoords(nullptr);
    // Only with indices are the values written as objects; the previous test shows null pointers
    // without them.
    Index({c.Centre()->x, c.Centre()->y, c.Radius()});
    c.Centre()->x->SetValue(5); // the values travel, not the circle's copy of them
    auto back = ReadBack<MdGeoCircle>(RecordOf(c), 0);
    ASSERT_TRUE(back && back->Centre() && back->Radius());
    EXPECT_EQ(back->Centre()->x->GetValue(), 5.0);
    EXPECT_EQ(back->Radius()->GetValue(), 3.0);
    // The value read back must belong to the new circle alone, with no trace of the owner it was
    // written from.
    EXPECT_EQ(back->Radius()->GetOwners().Count(), 1u);
    EXPECT_EQ(back->Radius()->GetOwners()[0], back.get());

    // Only the centre registered: the radius is made from the circle.
    c.Radius()->SetIndex(-1);
    back = ReadBack<MdGeoCircle>(RecordOf(c), 0);
    ASSERT_TRUE(back && back->Centre() && back->Radius());
    EXPECT_EQ(back->Radius()->GetValue(), 3.0);
    // Only the radius: the centre is made at the circle's centre.
    c.Radius()->SetIndex(2);
    c.Centre()->x->SetIndex(-1);
    c.Centre()->y->SetIndex(-1);
    back = ReadBack<MdGeoCircle>(RecordOf(c), 0);
    ASSERT_TRUE(back && back->Centre() && back->Radius());
    // The centre comes from the plain circle in the record, so x is 1 and not the 5 set on the
    // value above.
    EXPECT_EQ(curve_frame::PointOf(*back->Centre()), MbCartPoint(1, 2));
    // The centre's indices were already taken off by hand, which leaves only the radius.
    Unindex({c.Radius()});
}

TEST(MdGeoCircle, Equations) {
    MdGeoCircle c(MbCartPoint(0, 0), 2, kStyle, nullptr);
    c.CreateAllParCoords(nullptr);
    ParPoint p(c, MbCartPoint(0, 2));
    // The order gives the radius the highest index, 4, which is the maxIndex expected below.
    Index({p.x, p.y, c.Centre()->x, c.Centre()->y, c.Radius()});
    Eq on = Evaluate([&](double* d, double& r, int& m) { return c.PointOn(p, d, r, m); });
    ASSERT_TRUE(on.ok);
    EXPECT_NEAR(on.residual, 0, 1e-12);
    // The plain derivative 2 * (px - cx) would be 0 here, and 0.001 is given in its place, with
    // the opposite sign for the centre. On y the usual form holds: 2 * (2 - 0) = 4, and for the
    // radius -2 * 2 = -4.
    EXPECT_DOUBLE_EQ(on.At(p.x), 0.001); // on the vertical through the centre
    EXPECT_DOUBLE_EQ(on.At(p.y), 4);
    EXPECT_DOUBLE_EQ(on.At(c.Centre()->x), -0.001);
    EXPECT_DOUBLE_EQ(on.At(c.Centre()->y), -4);
    EXPECT_DOUBLE_EQ(on.At(c.Radius()), -4);
    EXPECT_EQ(on.maxIndex, 4);

    // A quarter on y: residual r + cy - py, radius derivative 1.
    p.y->SetValue(1.5);
    c.Centre()->y->SetValue(0.25);
    Eq quarter =
        Evaluate([&](double* d, double& r, int& m) { return c.PointOnPercent(0.25, p, 1, d, r, m); });
    ASSERT_TRUE(quarter.ok);
    // At a quarter turn the sine is 1, so the whole radius counts on y: 2 + 0.25 - 1.5 = 0.75. The
    // equation covers one axis only, hence the zero for p.x.
    EXPECT_NEAR(quarter.residual, 2 + 0.25 - 1.5, 1e-12);
    EXPECT_NEAR(quarter.At(c.Radius()), 1, 1e-12);
    EXPECT_EQ(quarter.At(p.y), -1);
    EXPECT_EQ(quarter.At(c.Centre()->y), 1);
    EXPECT_EQ(quarter.At(p.x), 0);

    // Central differences of the point-on residual.
    p.x->SetValue(0.7);
    p.y->SetValue(1.9);
    Eq g = Evaluate([&](double* d, double& r, int& m) { return c.PointOn(p, d, r, m); });
    for (ParCoord* x : {p.x, p.y, c.Centre()->x, c.Centre()->y, c.Radius()}) {
        const double v = x->GetValue(), h = 1e-6;
        // The derivatives written here are ignored, only the residuals rp and rm count, but the
        // array must still have room for the highest index.
        double rp, rm, unused[16];
        int mi;
        x->SetValue(v + h);
        c.PointOn(p, unused, rp, mi);
        x->SetValue(v - h);
        c.PointOn(p, unused, rm, mi);
        x->SetValue(v);
        EXPECT_NEAR(g.At(x), (rp - rm) / (2 * h), 1e-5);
    }

    // A negative radius: PointOn turns it positive, PointOnPercent refuses.
    c.Radius()->SetValue(-2);
    EXPECT_FALSE(
        Evaluate([&](double* d, double& r, int& m) { return c.PointOnPercent(0, p, 0, d, r, m); }).ok);
    EXPECT_TRUE(Evaluate([&](double* d, double& r, int& m) { return c.PointOn(p, d, r, m); }).ok);
    EXPECT_EQ(c.Radius()->GetValue(), 2.0);

    // Radii outside the limits, the point on the centre: false, untouched.
    for (double radius : {5e-5, 3e7, std::nan("")}) {
        c.Radius()->SetValue(radius);
        Eq a = Evaluate([&](double* d, double& r, int& m) { return c.PointOn(p, d, r, m); });
        Eq b = Evaluate([&](double* d, double& r, int& m) { return c.PointOnPercent(0.5, p, 0, d, r, m); });
        EXPECT_FALSE(a.ok || b.ok) << radius;
        EXPECT_TRUE(a.Untouched() && b.Untouched());
    }
    // A valid radius is restored first, so that the refusal below can only be due to the point
    // lying on the centre.
    c.Radius()->SetValue(2);
    p.x->SetValue(0);
    p.y->SetValue(0);
    c.Centre()->y->SetValue(0);
    EXPECT_TRUE(Evaluate([&](double* d, double& r, int& m) { return c.PointOn(p, d, r, m); }).Untouched());

    // Unregistered coordinates (the constrained point) get no write.
    ParPoint loose(c, MbCartPoint(2, 0));
    // The highest index is still 4, from the radius. The two coordinates of loose have no cell of
    // their own, and using their index as one would write outside the array.
    Eq partial = Evaluate([&](double* d, double& r, int& m) { return c.PointOn(loose, d, r, m); });
    EXPECT_TRUE(partial.ok);
    EXPECT_EQ(partial.maxIndex, 4);
    // Indices come off before the points are released. Both points were made with c as owner, so c
    // is also what they are released from.
    Unindex({p.x, p.y, c.Centre()->x, c.Centre()->y, c.Radius()});
    ReleaseParCoord(loose.x, c);
    ReleaseParCoord(loose.y, c);
    ReleaseParCoord(p.x, c);
    ReleaseParCoord(p.y, c);
}

TEST(MdGeoCircle, ValuesAndTheirConstraints) {
    ReadOnlyOwner readOnly;
    MdGeoCircle c(MbCartPoint(1, 1), 2, kStyle, nullptr);
    // With a null list and no values yet, both calls return null and create nothing.
    EXPECT_FALSE(c.GetOrCreateParPoint(0, nullptr));
    EXPECT_FALSE(c.GetParamRadius(nullptr));
    Constraints editable;
    ParPoint* centre = c.GetOrCreateParPoint(0, &editable.list);
    EXPECT_EQ(centre, c.Centre());
    // Asking for the centre has also made the radius, as a circle has both values or neither.
    EXPECT_TRUE(c.Radius());
    // Three values for three degrees of freedom leave nothing to tie together, so an editable
    // circle needs no constraints of its own, unlike an arc.
    EXPECT_EQ(editable.list.Count(), 0u);
    // The centre is the only point a circle offers.
    EXPECT_FALSE(c.GetOrCreateParPoint(1, &editable.list));

    MdGeoCircle fixed(MbCartPoint(1, 1), 2, kStyle, nullptr);
    fixed.SetOwner(&readOnly);
    Constraints k;
    EXPECT_TRUE(fixed.GetParamRadius(&k.list));
    // Asking for the radius alone fixes all three values under a read-only owner, the two centre
    // coordinates first and the radius last.
    ASSERT_EQ(k.list.Count(), 3u);
    EXPECT_EQ(k.Count(cot_FixedCoordinate), 3);
    EXPECT_TRUE(k.AllOwnMade());
    EXPECT_EQ(static_cast<CoFixedCoordinate*>(k.list[2])->GetCoord(), fixed.Radius());
    Index({fixed.Centre()->x, fixed.Centre()->y, fixed.Radius()});
    // The values exist already, so a second request must not add their constraints again.
    fixed.CreateAllParCoords(&k.list);
    EXPECT_EQ(k.list.Count(), 3u);

    ParCoordList used;
    fixed.GetUsedCoords(&used);
    EXPECT_EQ(used.Count(), 3u);
    ParCoordList derived;
    fixed.GetDerivedCoordsPointOnPercent(*fixed.Centre(), 1, &derived);
    // On one axis the point depends on the centre's coordinate of that axis and on the radius; the
    // centre's x plays no part when the axis is 1.
    ASSERT_EQ(derived.Count(), 2u);
    EXPECT_EQ(derived[0], fixed.Centre()->y);
    Unindex({fixed.Centre()->x, fixed.Centre()->y, fixed.Radius()});
    fixed.SetOwner(static_cast<MdObjOwner*>(nullptr));
}

TEST(MdGeoCircle, ValuesRuleTheGeometry) {
    MdGeoCircle c(MbCartPoint(0, 0), 2, kStyle, nullptr);
    MbMatrix move;
    move.Move(5, 0);
    c.Transform(move, MbMatrix());
    EXPECT_EQ(c.circle.centre, MbCartPoint(5, 0)); // no values: the matrix

    c.CreateAllParCoords(nullptr);
    // The values were made at (5, 0) and rule from now on. If the matrix were applied as well, the
    // centre would end up at (10, 0).
    c.Transform(move, MbMatrix());
    EXPECT_EQ(c.circle.centre, MbCartPoint(5, 0)); // values: the matrix is not applied
    c.Radius()->SetValue(4);
    // Setting a value does not touch the circle's own copy of it; this call brings the circle up
    // to date.
    c.ParamCoordChanged();
    EXPECT_EQ(c.circle.radius, 4.0);

    // Editable Assign: the style of the other, the geometry of the values.
    MdGeoCircle other(MbCartPoint(9, 9), 1, WsStyleId(7, WsStyleId::wsOptionStyle), nullptr);
    c.Assign(other);
    EXPECT_EQ(c.style, other.style);
    EXPECT_EQ(c.circle.radius, 4.0);
    // Read-only Assign: the other's geometry, into the values; not the style.
    ReadOnlyOwner readOnly;
    c.SetOwner(&readOnly);
    // Puts back a style that differs from the other's, otherwise the check that Assign leaves it
    // alone would prove nothing.
    c.style = kStyle;
    c.Assign(other);
    EXPECT_EQ(c.style, kStyle);
    EXPECT_EQ(c.circle.radius, 1.0);
    EXPECT_EQ(c.Radius()->GetValue(), 1.0);
    EXPECT_EQ(curve_frame::PointOf(*c.Centre()), MbCartPoint(9, 9));
    c.SetOwner(static_cast<MdObjOwner*>(nullptr));

    // The copy takes the geometry only. It has no values or bits of its own, so it does not share
    // coordinates with c.
    std::unique_ptr<MdGeoCircle> copy(static_cast<MdGeoCircle*>(c.Duplicate()));
    EXPECT_FALSE(copy->Centre() || copy->Radius() || copy->HasBits());
    EXPECT_EQ(copy->circle.radius, 1.0);
    EXPECT_EQ(copy->GetObjType(), mdt_Circle);
}

TEST(MdGeoCircle, PaintsBitsFirstAndClipsOnTheSecondStack) {
    MdGeoCircle c(MbCartPoint(0, 0), 10, WsStyleId(0, WsStyleId::wsOptionStyle), nullptr);
    {
        PaintScope scope;
        c.Out();
        EXPECT_GT(scope.dc->Lines().size(), 8u); // the whole circle
    }
    // The list and the segment in it are handed over to the circle; nothing here deletes them.
    auto* parts = new PArray<MbCurve2D>(0, 1, true);
    parts->Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(4, 0)));
    c.SetBits(parts, nullptr);
    {
        PaintScope scope;
        c.Out();
        // The single line is read by index next, so a wrong count must stop the test.
        ASSERT_EQ(scope.dc->Lines().size(), 1u); // only the part
        EXPECT_NEAR(scope.dc->Lines()[0].x2, 4, 1e-6);
    }
    PaintScope scope;
    // The rectangle lies far from a circle of radius 10. On the annotation stack it has no effect
    // on a geometric circle; the same rectangle on the geometry stack stops the drawing.
    scope.tool.AnnClips().Add(new MbRect(100, 100, 101, 101));
    EXPECT_TRUE(c.WillDraw());
    scope.tool.GeoClips().Add(new MbRect(100, 100, 101, 101));
    EXPECT_FALSE(c.WillDraw());
    EXPECT_EQ(c.GetType(), mdk_Geometric);
}

TEST(MdAnnCircle, CircleAloneOnTheFirstStack) {
    shapes_test::SymbolSpy symbols;
    MdAnnCircle c(WsStyleId(0, WsStyleId::wsOptionStyle), MbCartPoint(0, 0), 10);
    // Both terminators are set, yet no symbol is expected, since a full circle has no ends to put
    // them on.
    c.beginTerminator = c.endTerminator = WsStyleId(51, WsStyleId::wsOptionStyle);
    c.hidePairs.Add(MdHidePair{0.0, 3.0});
    EXPECT_EQ(c.GetType(), mdk_Annotation);
    EXPECT_EQ(c.GetObjType(), mdt_Circle);
    {
        PaintScope scope;
        c.Out();
        EXPECT_EQ(symbols.placed.size(), 0u);
        // The hide pair is not honoured: the whole turn is drawn.
        double x = 0, y = 0;
        for (const auto& l : scope.dc->Lines()) x = std::min(x, l.x2), y = std::min(y, l.y2);
        EXPECT_LT(x, -9.9);
        EXPECT_LT(y, -9.9);
    }
    PaintScope scope;
    // The reverse of the geometric circle: here the geometry stack is ignored and the annotation
    // stack decides.
    scope.tool.GeoClips().Add(new MbRect(100, 100, 101, 101));
    EXPECT_TRUE(c.WillDraw());
    scope.tool.AnnClips().Add(new MbRect(100, 100, 101, 101));
    EXPECT_FALSE(c.WillDraw());

    // Duplicate keeps the annotation part; Assign changes only the plain part.
    std::unique_ptr<MdAnnCircle> copy(static_cast<MdAnnCircle*>(c.Duplicate()));
    EXPECT_EQ(copy->hidePairs.Count(), 1u);
    EXPECT_EQ(copy->endTerminator, c.endTerminator);
    // This circle has no hide pairs and no terminators, so the ones still on the copy after Assign
    // were kept, not replaced. MdAnnArc differs here: its Assign takes the other's annotation
    // part.
    MdAnnCircle other(kStyle, MbCartPoint(1, 1), 2);
    copy->Assign(other);
    EXPECT_EQ(copy->circle.radius, 2.0);
    EXPECT_EQ(copy->hidePairs.Count(), 1u);
    EXPECT_EQ(copy->endTerminator, c.endTerminator);

    // Bytes: the plain part, then the annotation block.
    std::vector<uint8_t> b = CircleHead("MdAnnCircle");
    // The annotation block is the number of pairs, each pair as two doubles, then the begin and
    // end terminators as 16-bit values. 51 and 52 differ so that swapped ends would be noticed.
    model_test::PutU32(b, 1);
    PutDoubles(b, {0.5, 1.5});
    model_test::PutU16(b, 51);
    model_test::PutU16(b, 52);
    bool good = false;
    auto back = ReadBack<MdAnnCircle>(b, 0, &good);
    ASSERT_TRUE(back);
    EXPECT_TRUE(good);
    EXPECT_EQ(back->hidePairs.Count(), 1u);
    EXPECT_EQ(back->endTerminator.GetValue(), 52);
    // Writing the circle out again must give the same bytes, which also covers the begin
    // terminator and the ends of the pair.
    EXPECT_EQ(RecordOf(*back), b);
}

TEST(MdGeoCircle, DamagedStreams) {
    MdGeoCircle c(MbCartPoint(1, 2), 3, kStyle, nullptr);
    c.CreateAllParCoords(nullptr);
    // With indices the record contains both values in full, so the cuts below also fall inside the
    // centre and the radius.
    Index({c.Centre()->x, c.Centre()->y, c.Radius()});
    const std::vector<uint8_t> whole = RecordOf(c);
    // Tries every proper prefix, from the empty stream up to one byte short. The full record is
    // left out because it reads well.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
        // Starts as true so that the read itself has to report the failure.
        bool good = true;
        auto back = ReadBack<MdGeoCircle>(cut, 0, &good);
        EXPECT_FALSE(good) << n;
        if (back) {
            // Whatever was read holds together: both values or none.
            EXPECT_EQ(back->Centre() == nullptr, back->Radius() == nullptr) << n;
        }
    }
    Unindex({c.Centre()->x, c.Centre()->y, c.Radius()});
}

TEST(MdGeoCircle, VisiblePartInPixels) {
    // Scale 10: a circle of radius 10 mm about (15, 15) whose visible part is
    // its upper half; the lower half is not painted.
    PaintScope scope(10);
    auto* dc = shapes_test::DrawIntoBitmap(scope, 300, 300);
    const WsStyleId solid(1, WsStyleId::wsOptionStyle);
    MdGeoCircle c(MbCartPoint(15, 15), 10, solid, nullptr);
    auto* parts = new PArray<MbCurve2D>(0, 1, true);
    // Runs from 0 to pi about the circle's own centre, so the part lies exactly on the circle and
    // covers its upper half.
    parts->Add(new MbArc(MbCartPoint(15, 15), 10.0, 0.0, std::numbers::pi, 1));
    c.SetBits(parts, nullptr);
    c.Put();
    const auto hdc = dc->GetHDC();
    // Accepts black anywhere in the 3 by 3 pixels around the spot, so rounding by one pixel does
    // not matter.
    auto inked = [&](int x, int y) {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (plat::GetPixel(hdc, x + dx, y + dy) == plat::RGB(0, 0, 0)) return true;
        return false;
    };
    // Pixels are millimetres times 10 with y not turned over: the top at 15 + 10 = 25 is pixel
    // 250, the left end at 15 - 10 = 5 is pixel 50, and the bottom is pixel 50 in y.
    EXPECT_TRUE(inked(150, 250));  // the top of the circle
    EXPECT_TRUE(inked(50, 150));   // the left end of the half
    EXPECT_FALSE(inked(150, 50));  // the bottom: hidden by the parts
    EXPECT_FALSE(inked(150, 150)); // the centre
    plat::WriteDCToPng(hdc, std::string(Z5_BINARY_DIR) + "/geo_circle_visible_half.png");
    DetachCacheItem(hdc);
}

TEST(MdAnnCircle, InvisibleStyleIsNotTestedBeforeDrawing) {
    // The annotation forms of round curves test only the clip rectangle.
    MdAnnCircle c(WsStyleId(1, WsStyleId::wsBankStyle), MbCartPoint(0, 0), 1);
    // Makes sure the style really is invisible; otherwise the expectation on WillDraw would hold
    // for any circle and show nothing.
    EXPECT_FALSE(c.IsVisibleStyle());
    PaintScope scope;
    EXPECT_TRUE(c.WillDraw());
}

}  // namespace circle_test
