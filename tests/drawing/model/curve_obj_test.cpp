// Curve objects: the filter test, the pen, the polygon cache, extents with
// hidden-line parts, and the stream form that resolves document styles.
#include <memory>

#include <gtest/gtest.h>

#include "drawing/model/curve_styles.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "drawing/model/macro_obj.h"
#include "drawing/model/objects_list.h"
#include "gui/pen_cache.h"
#include "tests/drawing/model/paint_fixture.h"

namespace curve_obj_test {

using model_test::PaintScope;
using model_test::TestCurve;

namespace {

// Test curves are drawn into a PaintScope, and their `puts` counter tells whether the output got
// as far as the curve itself. Filter, pen and polygon cache are each checked through Out, the call
// in which they meet. The other tests ask a curve directly for extents, visibility, owners and
// style, or send it through a stream. The styles bank and the pen cache outlive a single curve, so
// tests that change them put them back at their end.
TestCurve* Segment(const WsStyleId& style) {
    return new TestCurve(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)), style);
}

TEST(TaCurve, FilterDecidesOutput) {
    IDArray disabled;
    // Number 5 is disabled as an option style only; a local style with the same number is another
    // style and still passes.
    disabled.Add(WsStyleId(5, WsStyleId::wsOptionStyle));
    struct Case {
        WsStyleId style;
        unsigned short flags; // complement of the enable mask
        int passAll;
        bool drawn;
    } cases[] = {
        {WsStyleId(5, WsStyleId::wsOptionStyle), 0, 0, false},
        {WsStyleId(5, WsStyleId::wsOptionStyle), 0, 1, true},
        {WsStyleId(4, WsStyleId::wsOptionStyle), 0, 0, true},
        {WsStyleId(5, WsStyleId::wsLocalStyle), 0, 0, true},
        {WsStyleId(5, WsStyleId::wsLocalStyle), GrFilter::kUserStylesPass, 0, false},
        {WsStyleId(0, WsStyleId::wsHiddenStyle), GrFilter::kUserStylesPass, 1, true},
    };
    for (const Case& c : cases) {
        PaintScope scope;
        auto* filter = new GrFilter(nullptr, &disabled, c.flags);
        for (int i = 0; i < c.passAll; ++i) filter->EnterPassAll();
        scope.tool.SetFilter(filter);
        std::unique_ptr<TestCurve> curve(Segment(c.style));
        curve->Out();
        EXPECT_EQ(curve->puts, c.drawn ? 1 : 0) << c.style.GetValue() << " " << c.flags;
        MdCalcGabData data;
        // The extents ask the same filter, so a curve that is not drawn must not enlarge them.
        curve->CalcViewedGab(data, filter);
        EXPECT_EQ(data.gabarit.IsEmpty(), !c.drawn);
    }
}

TEST(TaCurve, WillDrawFalseKeepsThePen) {
    PaintScope scope;
    SwitchDrawTo(scope.dc->GetHDC());
    // A pen in a colour of its own marks the cache. If it is still current after Out, no pen was
    // selected for the curve that declined to draw.
    WantPen(DCPen{0x123456, 1, 0});
    std::unique_ptr<TestCurve> curve(Segment(WsStyleId(2, WsStyleId::wsOptionStyle)));
    curve->willDraw = false;
    curve->Out();
    EXPECT_EQ(CacheCurrentPen(nullptr), 0x123456u);
    EXPECT_EQ(curve->puts, 0);
    curve->willDraw = true;
    curve->Out();
    EXPECT_EQ(curve->puts, 1);
    EXPECT_EQ(scope.dc->Lines().size(), 1u); // the fitted axial stroke takes all 10 mm
    // The cache must let go of the device context while the scope still holds it.
    DetachCacheItem(scope.dc->GetHDC());
}

// The same number 1 is not visible as a bank style but is as an option style, so the kind decides
// along with the number.
TEST(TaCurve, StyleQuestions) {
    std::unique_ptr<TestCurve> curve(Segment(WsStyleId(1, WsStyleId::wsBankStyle)));
    EXPECT_FALSE(curve->IsVisibleStyle());
    curve->style = WsStyleId(1, WsStyleId::wsOptionStyle);
    EXPECT_TRUE(curve->IsVisibleStyle());
    EXPECT_FALSE(curve->ExistPictureInStyle());
    // The curve keeps no pen of its own to compare: its answer must be the one the bank gives for
    // its style.
    EXPECT_EQ(curve->GetPen(), GrCurveStylesBank::Get()->GetPen(curve->style));
    EXPECT_FALSE(curve->IsClosed());
    MbCartPoint middle;
    EXPECT_TRUE(curve->GetMiddlePoint(middle));
    EXPECT_DOUBLE_EQ(middle.x, 5.0);
}

// A move shifts the cached points along with the curve, while a transformation empties the cache
// and leaves it to the next Out to fill it again.
TEST(MdCurveWithPolygon, CacheFollowsMovesAndTransforms) {
    PaintScope scope;
    TestCurve curve(new MbCircle(MbCartPoint(0, 0), 5), WsStyleId(0, WsStyleId::wsOptionStyle));
    curve.Out();
    const uint32_t n = curve.polygon.Count();
    // Stops the test here if the first Out cached nothing, as point 0 is read next.
    ASSERT_GT(n, 3u);
    const MbCartPoint first = curve.polygon.GetPoint(0);
    curve.MoveVect(MbVector(1, 2));
    EXPECT_EQ(curve.polygon.Count(), n);
    // Shifted by the 1 of the vector, with the count unchanged.
    EXPECT_NEAR(curve.polygon.GetPoint(0).x, first.x + 1, 1e-6);
    MbMatrix m;
    m.Move(3, 0);
    curve.Transform(m, MbMatrix());
    EXPECT_EQ(curve.polygon.Count(), 0u);

    curve.Out();
    curve.SetEnablePolygon(false);
    EXPECT_EQ(curve.polygon.Count(), 0u);
    curve.Out();
    // While the cache is disabled, drawing works without filling it.
    EXPECT_EQ(curve.polygon.Count(), 0u);
    curve.SetEnablePolygon(true);
    // Enabling does not fill the cache by itself; the next Out does.
    curve.Out();
    EXPECT_GT(curve.polygon.Count(), 0u);
}

// The curve itself is in neither collection. It is found through its owner, the macro, which is a
// view object and can be listed.
TEST(TaCurve, YouOrOwnerInListClimbsObjectOwners) {
    MdMacroObj macro(nullptr, 0);
    auto* curve = Segment(WsStyleId(0, WsStyleId::wsOptionStyle));
    macro.GetObjs()->Add(*curve, macro);
    List<MdViewObj> list(false);
    PArray<MdViewObj> array(0, 1, false);
    EXPECT_FALSE(curve->YouOrOwnerExistInList(list));
    list.Insert(&macro);
    array.Add(&macro);
    EXPECT_TRUE(curve->YouOrOwnerExistInList(list));
    EXPECT_TRUE(curve->YouOrOwnerExistInArray(array));
    model_test::PlainOwner plain;
    std::unique_ptr<TestCurve> loose(Segment(WsStyleId(0, WsStyleId::wsOptionStyle)));
    loose->SetOwner(&plain);
    // A plain owner is not a view object, so the climb ends there without a match.
    EXPECT_FALSE(loose->YouOrOwnerExistInList(list));
}

TEST(MdDrawPolygon, Length) {
    MdDrawPolygon p;
    p.AddPoint(1, 1);
    // A single point has no stretch to measure, so the length is 0.
    p.CalculateLength();
    EXPECT_EQ(p.length, 0.0);
    p.AddPoint(4, 5);
    p.AddPoint(4, 6);
    p.CalculateLength();
    // From (1, 1) to (4, 5) is 5, from there to (4, 6) is 1.
    EXPECT_DOUBLE_EQ(p.length, 6.0);
    p.FlushPoints();
    // Dropping the points resets the length too, with no new calculation.
    EXPECT_EQ(p.length, 0.0);
}

TEST(TaCurve, ExtentAndVisibilityWalkHiddenLineParts) {
    TestCurve curve(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(10, 0)),
                    WsStyleId(0, WsStyleId::wsOptionStyle));
    MbLineSeg a(MbCartPoint(20, 0), MbCartPoint(21, 0)), b(MbCartPoint(0, 30), MbCartPoint(0, 31));
    RPArray<MbCurve2D> visible, hidden;
    visible.Add(&a);
    hidden.Add(&b);
    curve.visibleParts = &visible;
    curve.hiddenParts = &hidden;
    MbRect r;
    curve.AddYourGabaritTo(r);
    // Segment `a` gives the right edge 21 and `b` the top 31, so parts of both lists count.
    EXPECT_EQ(r, MbRect(0, 0, 21, 31));
    EXPECT_TRUE(curve.IsVisibleInRect(MbRect(-1, 29, 1, 32), MbRect(), false));
    // The curve itself passes through this rectangle, but while it has parts only they are asked.
    EXPECT_FALSE(curve.IsVisibleInRect(MbRect(4, -1, 6, 1), MbRect(), false));
    // Without parts the curve is asked again. The parts are also destroyed before the curve, which
    // must not go on pointing to them.
    curve.visibleParts = curve.hiddenParts = nullptr;
    EXPECT_TRUE(curve.IsVisibleInRect(MbRect(4, -1, 6, 1), MbRect(), false));
}

TEST(TaCurve, WritingResolvesDocumentStyles) {
    GrLocalCurveStylesContainer local;
    auto* def = new GrUserCurveStyleLibDefinition(nullptr, "/missing.lcs");
    const WsStyleId id = local.Add(*def, false, WsStyleId::wsLocalStyle);
    // The local style now only points on to option style 6, which is what has to be stored.
    def->SetFlag(WsStyleDefinition::kRedirected, true);
    def->SetRedirectId(WsStyleId(6, WsStyleId::wsOptionStyle));
    // The bank is shared, so the container it had is kept to be put back.
    WsStyleDefinitionContainer* previous = GrCurveStylesBank::Get()->SetLocalStyles(&local);

    TestCurve curve(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 0)), id);
    // A layer other than 0 shows that the rest of the object comes through the stream with the
    // style.
    curve.SetLayer(3);
    TestCurve* back = nullptr;
    model_test::RoundTrip([&](writer& out) { out << static_cast<const TestCurve*>(&curve); },
                          [&](reader& in) { in >> back; });
    // Writing replaces the style in the curve that is written, not just in the bytes, although it
    // is passed as const.
    EXPECT_EQ(curve.style, WsStyleId(6, WsStyleId::wsOptionStyle));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->style, curve.style);
    EXPECT_EQ(back->GetLayer(), 3);
    delete back;
    // `local` ends with this test, so the bank must stop pointing to it first.
    GrCurveStylesBank::Get()->SetLocalStyles(previous);
}

} // namespace

}  // namespace curve_obj_test
