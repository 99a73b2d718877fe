/*
 * Checks the leg geometry of a roughness sign, then the sign object that places it with texts, a
 * shelf or a base curve. ConstructRoughSign fills an array of curves, with the short leg at index
 * 0 and the long leg at 1, and returns the end of the long leg in pk. Text heights set the length
 * of that leg, and the writing line starts from its end. The object tests change fields or texts
 * first and then call Rebuild or an init method, because the curves and placements are derived
 * from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "drawing/annotations/rough_sign.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "storage/membuf.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace rough_sign_test {

using namespace ann_test;

namespace {

const WsStyleId kSolid(0, WsStyleId::wsOptionStyle);

// A text whose first frame is w wide and h high.
TaText* Text(double w, double h) {
    // The caller receives a bare pointer and must either hold it in a unique_ptr or hand it to
    // SetText.
    auto* t = new TaText(MbPlacement(), false, 3, "Ra");
    TeBaseText* body = t->GetText();
    // The frame is overwritten by hand so that the expected lengths depend on w and h and not on
    // font metrics. The y axis points up, so top is h and bottom is 0.
    body->frames[0]->left = 0;
    body->frames[0]->right = float(w);
    body->frames[0]->top = float(h);
    body->frames[0]->bottom = 0;
    return t;
}

const MdAnnLineSeg& Seg(const PArray<TaCurve>& curves, uint32_t i) {
    // A cast to a reference throws std::bad_cast when the curve is of another type, so a wrong
    // curve fails the test at once.
    return dynamic_cast<const MdAnnLineSeg&>(*curves[i]);
}

TEST(ConstructRoughSign, KindsAndLegs) {
    struct Case {
        MdeRoughSign kind;
        uint32_t count;
    } cases[] = {{mrs_Legs, 2}, {mrs_Bar, 3}, {mrs_Circle, 3}, {mrs_Legs3, 2}};
    for (const Case& c : cases) {
        PArray<TaCurve> curves(0, 1, true);
        MbCartPoint pk;
        ConstructRoughSign(c.kind, MbCartPoint(), 5.0f, curves, false, true, pk, nullptr, nullptr);
        ASSERT_EQ(curves.Count(), c.count) << int(c.kind);
        // 0.57735 is the tangent of 30 degrees, the slope of both legs from the vertical. At
        // height 5 the short leg is 5 * 0.57735 = 2.88675 to the left; the long leg rises to 9
        // when there are no texts.
        ExpectPoint(Limit(Seg(curves, 0), 1), -5 * 0.57735, 5);
        ExpectPoint(Limit(Seg(curves, 0), 2), 0, 0);
        ExpectPoint(Limit(Seg(curves, 1), 1), 0, 0);
        ExpectPoint(Limit(Seg(curves, 1), 2), 9 * 0.57735, 9);
        ExpectPoint(pk, 9 * 0.57735, 9);
        EXPECT_EQ(Seg(curves, 1).style, WsStyleId(1, WsStyleId::wsOptionStyle));
        EXPECT_EQ(Seg(curves, 1).endTerminator, kNoTerminator);
        if (c.kind == mrs_Bar) {
            // The bar joins the legs at the height of the short one, so it spans 2.88675 to either
            // side of the tip.
            ExpectPoint(Limit(Seg(curves, 2), 1), -2.88675, 5);
            ExpectPoint(Limit(Seg(curves, 2), 2), 2.88675, 5);
        }
        if (c.kind == mrs_Circle) {
            const auto& circle = dynamic_cast<const MdAnnCircle&>(*curves[2]);
            // The circle touches both legs and the line y = 5. Its centre is 10/3 above the tip,
            // and the distance to a leg is 10/3 * sin(30) = 5/3, which is the radius.
            EXPECT_NEAR(circle.circle.GetRadius(), 5.0 / 3, 1e-12);
            MbCartPoint centre;
            circle.circle.GetCentre(centre);
            ExpectPoint(centre, 0, 10.0 / 3);
        }
    }
}

TEST(ConstructRoughSign, LongLegFromTheTextsAndTheKneeMark) {
    // The texts stay owned here, and tall and small each serve two cases, so ConstructRoughSign
    // must only measure them.
    std::unique_ptr<TaText> small(Text(4, 3.5)), tall(Text(4, 10)), short3(Text(4, 2));
    // Text t2 puts its height plus 0.1 and 1.5 on top of a base of 5, giving 10.1. When t3 is
    // present too, its height of 10 takes the place of the 5, giving 15.1. Alone, t3 needs its
    // height plus 3, but never less than 9: 2 + 3 = 5 still gives 9.
    struct Case {
        TaText *t2, *t3;
        double length;
    } cases[] = {
        {small.get(), nullptr, 3.5 + 0.1 + 1.5 + 5}, // 10.1
        {nullptr, tall.get(), 13},                   // max(9, 10 + 3)
        {nullptr, short3.get(), 9},                  // max(9, 2 + 3)
        {small.get(), tall.get(), 3.5 + 0.1 + 1.5 + 10},
    };
    for (const Case& c : cases) {
        PArray<TaCurve> curves(0, 1, true);
        MbCartPoint pk;
        ConstructRoughSign(mrs_Legs, MbCartPoint(), 5.0f, curves, true, false, pk, c.t2, c.t3);
        EXPECT_NEAR(pk.y, c.length, 1e-9);
        EXPECT_NEAR(pk.x, c.length * 0.57735, 1e-9);
        EXPECT_EQ(Seg(curves, 1).endTerminator, WsStyleId(61, WsStyleId::wsOptionStyle));
        EXPECT_EQ(Seg(curves, 1).beginTerminator, kNoTerminator);
        EXPECT_EQ(Seg(curves, 0).style, kSolid);
    }
}

TEST(MdRough, WritingLineAndTexts) {
    TestView view;
    MdRough r(view);
    EXPECT_EQ(r.GetObjType(), mdt_Rough);
    EXPECT_EQ(r.curves.Count(), 2u);
    r.SetText(0, Text(6, 4));
    r.Rebuild(nullptr);
    EXPECT_EQ(r.curves.Count(), 2u); // slot 0 alone: no writing line
    r.SetText(1, Text(8, 4));
    // Slot 2 has the height of 3.5 that lifts the knee to 10.1, and as the wider text it sets the
    // line: 11 plus 2 at each end makes 15.
    r.SetText(2, Text(11, 3.5));
    r.Rebuild(nullptr);
    ASSERT_EQ(r.curves.Count(), 3u);
    const double kneeY = 3.5 + 0.1 + 1.5 + 5;
    ExpectPoint(Limit(Seg(r.curves, 2), 1), kneeY * 0.57735, kneeY);
    ExpectPoint(Limit(Seg(r.curves, 2), 2), kneeY * 0.57735 + 11 + 2 * 2.0, kneeY);
    // Slot 1 starts 1.5 right of the knee; slot 0 ends 1.5 left of the long leg.
    EXPECT_NEAR(r.texts[1]->GetPlacement().GetOrigin().x, kneeY * 0.57735 + 1.5, 1e-9);
    // At height 6.5 the long leg is at x = 3.753. Taking off the gap of 1.5 and the text's width
    // of 6 leaves an origin of about -3.747.
    EXPECT_NEAR(r.texts[0]->GetPlacement().GetOrigin().x, std::tan(M_PI / 6) * 6.5 - 1.5 - 6, 1e-9);
    MbRect box;
    r.GetLocalGabarit(box);
    EXPECT_NEAR(box.ymin, 0, 1e-9);
    EXPECT_GE(box.xmax, kneeY * 0.57735 + 15 - 1e-9);

    EXPECT_TRUE(r.OptionChanged(1));
    EXPECT_TRUE(r.OptionChanged(12));
    EXPECT_TRUE(r.OptionChanged(2));
    // The count is still 3 after three option changes, so the curves are replaced and not added
    // to.
    EXPECT_EQ(r.curves.Count(), 3u);

    // Copies are deep.
    std::unique_ptr<PrObject> copy(r.Duplicate());
    auto* c = static_cast<MdRough*>(copy.get());
    EXPECT_NE(c->texts[1], r.texts[1]);
    EXPECT_NE(c->curves[0], r.curves[0]);
}

TEST(MdRough, StandsInTheMiddleOfItsShelf) {
    TestView view;
    MdRough r(view);
    const MbCartPoint anchor(-20, -20);
    r.shelf = new MdShelf(0, &anchor, nullptr);
    r.shelf->leader.SetEndPoint(MbCartPoint(-5, 3));
    // The length of 35 must not survive. Rebuild sets the shelf to 12 from the unchanged knee, and
    // the tip goes to its middle: -5 + 12 / 2 = 1.
    r.shelf->shelf.Init(MbCartPoint(-5, 3), MbCartPoint(30, 3)); // any old length
    r.Rebuild(nullptr);
    MbCartPoint knee = Limit(r.shelf->leader, 2), tip = Limit(Seg(r.curves, 0), 2);
    ExpectPoint(knee, -5, 3);
    ExpectPoint(tip, 1, 3);
    EXPECT_NEAR(r.shelf->shelf.seg.GetMetricLength(), 12, 1e-9);
}

TEST(MdRough, OnABaseCurve) {
    TestView view;
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0), kSolid, nullptr);
    MdRough r(view);
    // The sign keeps a plain pointer to a curve on the stack. The curve is declared before the
    // sign, so it is destroyed after it.
    r.baseCurve = &seg;
    MbCartPoint p(4, -3);
    // The point (4, -3) is dropped onto the segment at (4, 0). It lies below the segment, which
    // makes the side -1 and turns the sign's y axis downwards.
    r.InitFromBaseCurve(&p, nullptr);
    ExpectPoint(r.GetPlacement().GetOrigin(), 4, 0);
    EXPECT_EQ(r.side, -1);
    EXPECT_NEAR(r.GetPlacement().GetAxisY().y, -1, 1e-12); // stands below the curve
    seg.Init(MbCartPoint(0, 2), MbCartPoint(10, 2));
    // The segment has moved up by 2. The sign follows it and keeps its place along the curve, x =
    // 4.
    EXPECT_TRUE(r.BaseObjectChanged());
    ExpectPoint(r.GetPlacement().GetOrigin(), 4, 2);
}

TEST(MdRough, MirrorKeepsTheSignUpright) {
    TestView view;
    MdRough r(view);
    MbCartPoint at(10, 0);
    r.InitWithoutBaseCurve(at, 0.0, false);
    // The mirror sends x = 10 to -10. A plainly mirrored placement would be left-handed, so the
    // sign must come back with a right-handed one and its y axis still up.
    r.Transform(MirrorY(), MirrorY());
    EXPECT_FALSE(r.GetPlacement().IsLeft());
    ExpectPoint(r.GetPlacement().GetOrigin(), -10, 0);
    EXPECT_NEAR(r.GetPlacement().GetAxisY().y, 1, 1e-12);
}

TEST(MdRough, StreamRoundTripAndOwningCurves) {
    TestView view;
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0), kSolid, nullptr);
    MdRough r(view);
    r.roughFlags = 0xF5; // kind 1, knee mark, other bits kept
    r.SetText(3, Text(5, 4));
    r.baseCurve = &seg;
    MbCartPoint p(4, 3);
    r.InitFromBaseCurve(&p, nullptr);
    membuf image;
    {
        writer out(image, 0);
        seg.shared = true;
        // The curve is written ahead of the sign that refers to it. On reading, the sign must
        // point to that same curve object and not to a second copy.
        out.writeObjectPointer(&seg);
        r.WritingBeginEnd(true);
        out.writeObjectPointer(&r);
    }
    reader in(image, 0);
    // The curve is declared before the sign here too, so it outlives the sign that points to it.
    std::unique_ptr<TapeBase> segBack(in.readObjectPointer());
    std::unique_ptr<TapeBase> back(in.readObjectPointer());
    ASSERT_TRUE(in.good());
    EXPECT_EQ(in.remaining(), 0u);
    auto* q = dynamic_cast<MdRough*>(back.get());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->roughFlags, 0xF5);
    EXPECT_EQ(q->curves.Count(), r.curves.Count());
    EXPECT_TRUE(q->curves.Owns());
    EXPECT_TRUE(q->texts[3] && !q->texts[0]);
    EXPECT_EQ(q->baseCurve, dynamic_cast<TaCurve*>(segBack.get()));
    EXPECT_EQ(q->side, 1);
    EXPECT_EQ(q->shelf, nullptr);
}

// Streams before 0x05300002 carry no base-curve block: the reader stops
// right after the flag byte.
TEST(MdRough, TheBaseBlockIsGated) {
    TestView view;
    MdRough r(view);
    r.roughFlags = 0x02;
    membuf image;
    {
        writer out(image, 0);
        MdRough::Write(out, &r);
    }
    // The same image is read under both versions. The sign has no base curve, so the block is a
    // single null byte: the older version leaves it unread and the gate version consumes it.
    for (uint32_t version : {MdRough::kBaseCurveVersion - 1, MdRough::kBaseCurveVersion}) {
        reader in(image, 0);
        in.setVersion(version);
        MdRough back{TapeInit()};
        MdRough::Read(in, &back);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(back.roughFlags, 0x02);
        EXPECT_EQ(back.curves.Count(), 2u);
        EXPECT_EQ(in.remaining(), version < MdRough::kBaseCurveVersion ? 1u : 0u); // the null pointer
    }
}

} // namespace

}  // namespace rough_sign_test
