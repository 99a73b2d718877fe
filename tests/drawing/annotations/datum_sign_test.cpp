/*
 * Checks a datum sign: a leader rising from a point, with a letter in a frame at its far end. A
 * point or a direction is projected on a base curve to give a parameter, a side and an angle,
 * which place the sign; the stored parameter and side then let it follow the curve when that
 * moves. Frame and letter are laid out in the sign's local coordinates from the leader's end, so a
 * changed letter width or leader shows in the corners after a rebuild.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "drawing/annotations/datum_sign.h"
#include "drawing/shapes/line_seg_obj.h"
#include "geometry/curves/math_tolerances.h"
#include "storage/membuf.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "text/engine/te_text.h"

namespace datum_sign_test {

using namespace ann_test;

namespace {

constexpr double kPi = std::numbers::pi;
const WsStyleId kSolid(0, WsStyleId::wsOptionStyle);

// The letter's first frame set to width w and top 3.5.
void SetLetterWidth(MdBase& b, float w) {
    TeBaseText* t = b.letter.GetText();
    ASSERT_TRUE(t && t->frames.Count());
    // Fixed numbers replace the measured text size, so the expected frame does not depend on a
    // font. The frame itself follows only at the next layout.
    t->frames[0]->left = 0;
    t->frames[0]->right = w;
    t->frames[0]->top = 3.5f;
    t->frames[0]->bottom = 0;
}

// In an upright frame the vertices 0 to 3 run bottom-left, top-left, top-right, bottom-right, in
// the sign's local coordinates.
MbCartPoint Corner(const MdBase& b, int i) {
    MbCartPoint p;
    b.frame->polyline.GetPoint(i, p);
    return p;
}

TEST(CalculateBaseCurveProjection, OnASegment) {
    TestView view;
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0), kSolid, nullptr);
    MdBase b(view, "A");
    struct Case {
        MbCartPoint point;
        const MbDirection* direction;
        int side;
        double angle;
    };
    const MbDirection up(0, 1), down(0, -1);
    // The segment runs along +x, so a sign above it has side +1 and angle 0, and one below it side
    // -1 and angle pi.
    const Case cases[] = {
        {{5, 3}, nullptr, 1, 0},  {{5, -3}, nullptr, -1, kPi},
        {{5, -3}, &up, 1, 0},                              // the direction decides over the point
        {{5, 3}, &down, -1, kPi}, {{5, 0}, nullptr, 1, 0}, // on the curve: side 0 counts as +1
    };
    for (const Case& c : cases) {
        MbCartPoint p = c.point, q;
        MbDirection d = c.direction ? *c.direction : MbDirection();
        signed char side = 0;
        double t = 0, angle = -1;
        ASSERT_TRUE(CalculateBaseCurveProjection(b, &p, c.direction ? &d : nullptr, &seg, side, t, q, angle));
        ExpectPoint(q, 5, 0);
        EXPECT_EQ(side, c.side);
        EXPECT_NEAR(angle, c.angle, 1e-12);
    }
    // Without a point the stored parameter and side serve; without a curve
    // and a point nothing is found.
    signed char side = -1;
    double t = 2, angle = 0;
    MbCartPoint q;
    // On this segment the parameter is the distance from the start, so t = 2 gives (2, 0), and
    // side -1 gives pi.
    ASSERT_TRUE(CalculateBaseCurveProjection(b, nullptr, nullptr, &seg, side, t, q, angle));
    ExpectPoint(q, 2, 0);
    EXPECT_NEAR(angle, kPi, 1e-12);
    EXPECT_FALSE(CalculateBaseCurveProjection(b, nullptr, nullptr, nullptr, side, t, q, angle));
}

TEST(MdBase, GeoPointOnAxisYAndFollowingTheCurve) {
    TestView view(2.0);
    // Declared before b and so destroyed after it, since b keeps a plain pointer to this curve.
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0), kSolid, nullptr);
    MdBase b(view, "A");
    b.baseCurve = &seg;
    MbCartPoint p(4, 3);
    b.InitFromBaseCurve(&p, nullptr);
    ExpectPoint(b.GetPlacement().GetOrigin(), 8, 0); // into the view frame at scale 2
    EXPECT_TRUE(b.IsModelBound());
    MbCartPoint g;
    GetGeoPointOnAxisY(b, g);
    ExpectPoint(g, 4, 2.5); // 5 mm up is 2.5 model units

    // The curve moves: same parameter and side on the moved curve.
    seg.Init(MbCartPoint(0, 1), MbCartPoint(10, 1));
    EXPECT_TRUE(b.BaseObjectChanged());
    // The parameter still means model x = 4, now at y = 1; scale 2 makes that (8, 2).
    ExpectPoint(b.GetPlacement().GetOrigin(), 8, 2);
    EXPECT_EQ(b.side, 1);
    b.baseCurve = nullptr;
    EXPECT_FALSE(b.BaseObjectChanged());
}

TEST(MdBase, DefaultLeaderAndFrameSizes) {
    TestView view;
    MdBase b(view, "A");
    EXPECT_EQ(b.GetObjType(), mdt_Base);
    ExpectPoint(Limit(b.leader, 1), 0, 0);
    ExpectPoint(Limit(b.leader, 2), 0, 10);
    EXPECT_EQ(b.leader.beginTerminator, WsStyleId(59, WsStyleId::wsOptionStyle));
    EXPECT_EQ(b.leader.endTerminator, kNoTerminator);
    EXPECT_EQ(b.leader.style, WsStyleId(1, WsStyleId::wsOptionStyle));
    ASSERT_TRUE(b.frame);
    // The frame is 5 wider than the letter but at least 10: 3 + 5 = 8 is raised to 10, while 8 + 5
    // gives 13. The height stays 10.
    for (const auto& [width, frameWidth] : {std::pair{3.0f, 10.0}, std::pair{8.0f, 13.0}}) {
        SetLetterWidth(b, width);
        b.Rebuild(nullptr);
        // Leader straight up on the sheet: the frame centred above its end.
        ExpectPoint(Corner(b, 0), -frameWidth / 2, 10);
        ExpectPoint(Corner(b, 1), -frameWidth / 2, 20);
        ExpectPoint(Corner(b, 2), frameWidth / 2, 20);
        ExpectPoint(Corner(b, 3), frameWidth / 2, 10);
        EXPECT_TRUE(b.frame->polyline.IsClosed());
    }
    // The letter is centred: its baseline half its top below the middle.
    ExpectPoint(b.letter.GetPlacement().GetOrigin(), -4, 15 - 1.75);
    MbRect box;
    b.GetLocalGabarit(box);
    EXPECT_NEAR(box.ymax, 20, 1e-9);
    EXPECT_NEAR(box.ymin, 0, 1e-9);
}

TEST(MdBase, FrameAttachedAwayFromTheLeader) {
    TestView view;
    MdBase b(view, "A");
    SetLetterWidth(b, 3);
    // 45 degrees: the bottom-left corner at the leader's end.
    ASSERT_TRUE(b.SetLeaderEndPoint(MbCartPoint(10, 10), view));
    b.Rebuild(nullptr);
    ExpectPoint(Corner(b, 0), 10, 10);
    // Straight down: the middle of the top side.
    ASSERT_TRUE(b.SetLeaderEndPoint(MbCartPoint(0, -10), view));
    b.Rebuild(nullptr);
    ExpectPoint(Corner(b, 1), -5, -10);
    // Within the triangle height of the start: refused, nothing moves.
    EXPECT_FALSE(b.SetLeaderEndPoint(MbCartPoint(0, 3), view));
    ExpectPoint(Limit(b.leader, 2), 0, -10);

    // The sectors and their borders.
    const double d = 2.0 * Math::DEGRAD;
    struct Case {
        double aS, dx, dy;
    } cases[] = {{kPi / 2, -5, 0},         {kPi / 2 - d, 0, 0},   {kPi / 2 - d + 1e-9, -5, 0},
                 {3 * kPi / 4, -10, 0},    {kPi, -10, -5},        {5 * kPi / 4, -10, -10},
                 {3 * kPi / 2, -5, -10},   {7 * kPi / 4, 0, -10}, {0.0, 0, -5},
                 {2 * kPi - d / 2, 0, -5}, {kPi / 4, 0, 0},       {kPi + d, 0, 0}};
    for (const Case& c : cases) {
        // The shift leads from the leader's end to the frame's bottom-left corner. Straight up
        // gives (-5, 0), the end at the middle of the bottom side; 135 degrees gives (-10, 0), the
        // end at the bottom-right corner.
        const MbVector s = DatumFrameShift(c.aS, 10, 10);
        EXPECT_NEAR(s.x, c.dx, 1e-12) << c.aS;
        EXPECT_NEAR(s.y, c.dy, 1e-12) << c.aS;
    }
}

TEST(MdBase, MirrorKeepsTheLetterReadableAndTheFrameUpright) {
    TestView view;
    MdBase b(view, "A");
    SetLetterWidth(b, 3);
    MbCartPoint at(20, 5);
    b.InitWithoutBaseCurve(at, 0.0, false);
    b.Transform(MirrorY(), MirrorY());
    // A left-handed placement would draw the letter back to front, so the mirrored sign must come
    // out right-handed.
    EXPECT_FALSE(b.GetPlacement().IsLeft());
    ExpectPoint(b.GetPlacement().GetOrigin(), -20, 5);
    EXPECT_NEAR(Limit(b.leader, 2).y, 10, 1e-9); // the leader kept its length
    // The letter's placement is relative to the sign's, so its x axis is carried to the world
    // before it is compared with the sheet.
    MbDirection x = b.letter.GetPlacement().GetAxisX();
    x.Transform(b.GetPlacement().LocalToWorld());
    EXPECT_NEAR(x.x, 1, 1e-9);
    const MbCartPoint p0 = Corner(b, 0), p2 = Corner(b, 2);
    EXPECT_NEAR(p2.x - p0.x, 10, 1e-9);
    EXPECT_NEAR(p2.y - p0.y, 10, 1e-9);
    // A half turn about the origin: the frame still upright on the sheet.
    b.Transform(Rotation(180), Rotation(180));
    MbDirection x2 = b.letter.GetPlacement().GetAxisX();
    x2.Transform(b.GetPlacement().LocalToWorld());
    // The sign has turned by 180 degrees, so the letter must be turned back inside it to read
    // along +x.
    EXPECT_NEAR(x2.x, 1, 1e-9);
}

TEST(MdBase, OptionChangesAndCopies) {
    TestView view;
    MdBase b(view, "A");
    EXPECT_TRUE(b.OptionChanged(6));
    EXPECT_TRUE(b.OptionChanged(1));
    EXPECT_FALSE(b.OptionChanged(3));
    b.SetLayer(4);
    std::unique_ptr<PrObject> copy(b.Duplicate());
    auto* c = static_cast<MdBase*>(copy.get());
    // The frame is held by pointer, so the copy needs its own; the layer set on the sign has
    // reached the frame too.
    EXPECT_NE(c->frame, b.frame);
    EXPECT_EQ(c->frame->GetLayer(), 4);
    ExpectPoint(Limit(c->leader, 2), 0, 10);
}

TEST(MdBase, StreamWithAndWithoutTheBaseBlock) {
    TestView view;
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0), kSolid, nullptr);
    MdBase b(view, "A");
    b.baseCurve = &seg;
    // Below the segment, so the round trip is tested with a negative side.
    MbCartPoint p(4, -3);
    b.InitFromBaseCurve(&p, nullptr);
    ASSERT_EQ(b.side, -1);
    membuf image;
    {
        writer out(image, 0);
        // Marked as shared and written first, the segment can be referred to from the sign's
        // record; reading must follow the same order.
        seg.shared = true;
        out.writeObjectPointer(&seg);
        b.WritingBeginEnd(true);
        out.writeObjectPointer(&b);
    }
    reader in(image, 0);
    std::unique_ptr<TapeBase> segBack(in.readObjectPointer());
    // Declared after segBack, so the sign is destroyed before the curve it points to.
    std::unique_ptr<TapeBase> back(in.readObjectPointer());
    auto* r = dynamic_cast<MdBase*>(back.get());
    ASSERT_TRUE(r);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(in.remaining(), 0u);
    ASSERT_TRUE(r->frame);
    EXPECT_EQ(r->frame->polyline.GetPointsCount(), 4);
    ExpectPoint(Limit(r->leader, 2), 0, 10);
    EXPECT_EQ(r->baseCurve, dynamic_cast<TaCurve*>(segBack.get()));
    EXPECT_EQ(r->side, -1);
    EXPECT_NEAR(r->baseParameter, b.baseParameter, 1e-12);

    // Without a base curve the record ends with the null pointer.
    MdBase free(view, "B");
    membuf small;
    {
        writer out(small, 0);
        MdBase::Write(out, &free);
    }
    reader whole(small, 0);
    MdBase r2{TapeInit()};
    MdBase::Read(whole, &r2);
    EXPECT_TRUE(whole.good());
    // No bytes left over: the reader stopped at the null pointer and did not look for a parameter
    // or side.
    EXPECT_EQ(whole.remaining(), 0u);
    EXPECT_EQ(r2.baseCurve, nullptr);
}

} // namespace

}  // namespace datum_sign_test
