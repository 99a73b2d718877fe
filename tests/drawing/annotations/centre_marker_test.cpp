#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "drawing/annotations/centre_marker.h"
#include "drawing/model/draw_tool.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "drawing/shapes/polygon_obj.h"
#include "storage/membuf.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "tests/drawing/shapes/shapes_fixture.h"

namespace centre_marker_test {

using namespace ann_test;

namespace {

const WsStyleId kSolid(0, WsStyleId::wsOptionStyle);

struct Axes {
    double x1, x2, y1, y2;
};

void ExpectAxes(const MdCentreMarker& m, Axes a) {
    ASSERT_TRUE(m.axis1 && m.axis2);
    ExpectPoint(Limit(*m.axis1, 1), a.x1, 0);
    ExpectPoint(Limit(*m.axis1, 2), a.x2, 0);
    ExpectPoint(Limit(*m.axis2, 1), 0, a.y1);
    ExpectPoint(Limit(*m.axis2, 2), 0, a.y2);
}

TEST(MdCentreMarker, AutomaticAxesOnACircleFollowTheViewScale) {
    for (double scale : {1.0, 2.0}) {
        TestView view(scale);
        MdGeoCircle circle(MbCartPoint(0, 0), 10, kSolid, nullptr);
        MdCentreMarker m(view, &circle);
        EXPECT_EQ(m.GetObjType(), mdt_CentreMarker);
        EXPECT_EQ(m.Flags(), MdCentreMarker::kAllAutomatic);
        EXPECT_TRUE(m.IsModelBound());
        const double e = 10 * scale + 2;
        ExpectAxes(m, {-e, e, -e, e});
        MbRect box;
        m.AddYourGabaritTo(box);
        EXPECT_NEAR(box.xmin, -e, 1e-9);
        EXPECT_NEAR(box.ymax, e, 1e-9);
    }
}

TEST(MdCentreMarker, FreeEndsFollowTheCircleAndTheScale) {
    TestView view(1.0);
    MdGeoCircle circle(MbCartPoint(0, 0), 10, kSolid, nullptr);
    MdCentreMarker m(view, &circle);
    m.SetFlags(MdCentreMarker::kAxis2End | MdCentreMarker::kAxis2Start); // axis 1 free
    circle.MoveVect(MbVector(5, 3));
    EXPECT_TRUE(m.BaseObjectChanged());
    ExpectPoint(m.GetPlacement().GetOrigin(), 5, 3);
    ExpectAxes(m, {-12, 12, -12, 12}); // axis 1 kept its local ends
    MbRect box;
    m.AddYourGabaritTo(box);
    EXPECT_NEAR(box.xmin, -7, 1e-9);

    // The view scale doubles: the free ends stand twice as far out, the
    // automatic ones at 2 * 10 + 2.
    view.Set(2.0);
    m.OwnerParametersChanged(false, true, 1.0f);
    ExpectPoint(m.GetPlacement().GetOrigin(), 10, 6);
    ExpectAxes(m, {-24, 24, -22, 22});
    // A change within LengthEps of 1 is ignored.
    m.ProcessChangeScale(1.0 + 1e-12);
    ExpectAxes(m, {-24, 24, -22, 22});
}

TEST(MdCentreMarker, BaseCurveKinds) {
    TestView view;
    // A rectangle 20 wide and 10 high: a and b are its half width and height.
    MdGeoRectangle rect(kSolid);
    rect.Init(MbCartPoint(0, 0), 10, 20, MbDirection(1, 0));
    MdCentreMarker onRect(view, &rect);
    ExpectPoint(onRect.GetPlacement().GetOrigin(), 10, 5);
    ExpectAxes(onRect, {-12, 12, -7, 7});

    // A hexagon keeps its axes (across the flats 8.66); a pentagon loses both.
    MdGeoRegularPolygon hexagon(kSolid);
    ASSERT_TRUE(hexagon.Init(6, MbCartPoint(0, 0), 10, MbCartPoint(1, 0), false));
    MdCentreMarker onHexagon(view, &hexagon);
    ExpectAxes(onHexagon, {-12, 12, -(10 * std::sqrt(0.75) + 2), 10 * std::sqrt(0.75) + 2});
    MdGeoRegularPolygon pentagon(kSolid);
    ASSERT_TRUE(pentagon.Init(5, MbCartPoint(0, 0), 10, MbCartPoint(1, 0), false));
    MdCentreMarker onPentagon(view, &pentagon);
    EXPECT_EQ(onPentagon.baseCurve, &pentagon);
    EXPECT_FALSE(onPentagon.HasAxes());
    EXPECT_EQ(onPentagon.axis2, nullptr);
    EXPECT_EQ(onPentagon.Flags(), MdCentreMarker::kAllAutomatic);

    // A segment is not a contour with a centre: refused, the base cleared.
    MdGeoLineSeg seg(MbCartPoint(0, 0), MbCartPoint(10, 0), kSolid, nullptr);
    MdGeoCircle circle(MbCartPoint(3, 4), 1, kSolid, nullptr);
    MdCentreMarker m(view, &circle);
    EXPECT_FALSE(m.SetBaseCurve(&seg));
    EXPECT_EQ(m.baseCurve, nullptr);
    ExpectPoint(m.GetPlacement().GetOrigin(), 3, 4); // stays where it was
    EXPECT_FALSE(m.BaseObjectChanged());
}

TEST(MdCentreMarker, CorrectAxisStraightensAndOrders) {
    TestView view;
    MdCentreMarker m(view, nullptr);
    m.axis1->Init(MbCartPoint(5, 1), MbCartPoint(-3, 2));
    m.CorrectAxis(*m.axis1, nullptr, nullptr);
    ExpectPoint(Limit(*m.axis1, 1), -3, 0);
    ExpectPoint(Limit(*m.axis1, 2), 5, 0);
    m.axis2->Init(MbCartPoint(1, 4), MbCartPoint(2, -6));
    const double end = -9;
    m.CorrectAxis(*m.axis2, nullptr, &end);
    ExpectPoint(Limit(*m.axis2, 1), 0, -9);
    ExpectPoint(Limit(*m.axis2, 2), 0, 4);
}

TEST(MdCentreMarker, TransformWithoutBaseCurveCarriesTheAxes) {
    TestView view;
    MdCentreMarker m(view, nullptr);
    m.axis1->Init(MbCartPoint(-4, 0), MbCartPoint(6, 0));
    m.axis2->Init(MbCartPoint(0, -2), MbCartPoint(0, 3));
    // A mirror x -> -x: the placement mirrors, the axes stay ordered.
    m.Transform(MirrorY(), MirrorY());
    ExpectPoint(Limit(*m.axis1, 1), -4, 0);
    ExpectPoint(Limit(*m.axis1, 2), 6, 0);
    MbRect box;
    m.AddYourGabaritTo(box);
    EXPECT_NEAR(box.xmin, -6, 1e-9);
    EXPECT_NEAR(box.xmax, 4, 1e-9);
    // Scaling without a base curve scales the axes about the centre.
    m.ProcessChangeScale(2.0);
    ExpectPoint(Limit(*m.axis1, 2), 12, 0);
    ExpectPoint(Limit(*m.axis2, 1), 0, -4);
}

TEST(MdCentreMarker, CopiesAndStream) {
    TestView view;
    MdGeoCircle circle(MbCartPoint(1, 2), 10, kSolid, nullptr);
    MdCentreMarker m(view, &circle);
    m.SetFlags(0x05);
    m.SetLayer(7);
    std::unique_ptr<PrObject> copy(m.Duplicate());
    auto* c = static_cast<MdCentreMarker*>(copy.get());
    EXPECT_NE(c->axis1, m.axis1);
    EXPECT_EQ(c->axis1->GetLayer(), 7);
    EXPECT_EQ(c->baseCurve, &circle);
    EXPECT_EQ(c->Flags(), 0x05);

    // Bytes: the marker after the base curve it refers to.
    membuf image;
    {
        writer out(image, 0);
        circle.shared = true;
        out.writeObjectPointer(&circle);
        m.WritingBeginEnd(true);
        out.writeObjectPointer(&m);
        circle.shared = false;
    }
    reader in(image, 0);
    std::unique_ptr<TapeBase> circleBack(in.readObjectPointer());
    std::unique_ptr<TapeBase> back(in.readObjectPointer());
    ASSERT_TRUE(in.good());
    auto* r = dynamic_cast<MdCentreMarker*>(back.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->baseCurve, dynamic_cast<TaCurve*>(circleBack.get()));
    EXPECT_EQ(r->Flags(), 0x05);
    ExpectAxes(*r, {-12, 12, -12, 12});
    ExpectPoint(r->GetPlacement().GetOrigin(), 1, 2);
}

// A base curve stored inside the marker without the shared mark could never
// be claimed by the view: it is dropped instead of leaking.
TEST(MdCentreMarker, AnUnsharedBaseCurveInsideTheRecordIsDropped) {
    TestView view;
    MdGeoCircle circle(MbCartPoint(1, 2), 10, kSolid, nullptr);
    MdCentreMarker m(view, &circle);
    membuf image;
    {
        writer out(image, 0);
        out.writeObjectPointer(&m);
    }
    reader in(image, 0);
    std::unique_ptr<TapeBase> back(in.readObjectPointer());
    EXPECT_TRUE(in.good());
    auto* r = dynamic_cast<MdCentreMarker*>(back.get());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->baseCurve, nullptr);
    EXPECT_TRUE(r->HasAxes());
}

TEST(MdCentreMarker, StreamWithoutAxesOrBaseAndTruncated) {
    MdAbstractView view;
    MdCentreMarker m(view, nullptr);
    m.DeleteAxis(true, true);
    membuf image;
    {
        writer out(image, 0);
        out.writeObjectPointer(&m);
    }
    {
        reader in(image, 0);
        std::unique_ptr<TapeBase> back(in.readObjectPointer());
        ASSERT_TRUE(in.good());
        auto* r = dynamic_cast<MdCentreMarker*>(back.get());
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->HasAxes());
        EXPECT_EQ(r->baseCurve, nullptr);
        r->Rebuild(nullptr); // nothing to follow
    }
    reader in(image, 0);
    std::string bytes(in.remaining(), '\0');
    bytes.resize(in.readBytes(bytes.data(), bytes.size()));
    for (std::size_t cut = 1; cut < bytes.size(); cut += 3) {
        membuf part;
        {
            writer w(part, 0);
            w.writeBytes(bytes.data(), cut);
        }
        reader r(part, 0);
        std::unique_ptr<TapeBase> obj(r.readObjectPointer());
        EXPECT_FALSE(r.good());
    }
}

// Painted with the axial pen: both halves begin at the centre, so the
// centre is inked and the picture is symmetric about it.
TEST(MdCentreMarker, PaintedSymmetricAboutTheCentre) {
    TestView view;
    MdGeoCircle circle(MbCartPoint(25, 25), 15, kSolid, nullptr);
    MdCentreMarker m(view, &circle); // axes +-17 about (25, 25)
    constexpr double k = 4.0;
    PixelScope scope(200, 200, k);
    m.Out();
    plat::WriteDCToPng(scope.dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/centre_marker.png");
    const auto px = [&](double x) { return int(std::lround(x * k)); };
    const auto py = [&](double y) { return int(std::lround(200 - y * k)); };
    EXPECT_TRUE(scope.InkNear(px(25), py(25), 1));
    int inked = 0;
    for (double d = 0.25; d < 17; d += 0.25) {
        const bool right = scope.InkNear(px(25 + d), py(25), 0);
        EXPECT_EQ(right, scope.InkNear(px(25 - d), py(25), 0)) << d;
        EXPECT_EQ(scope.InkNear(px(25), py(25 + d), 0), scope.InkNear(px(25), py(25 - d), 0)) << d;
        inked += right;
    }
    EXPECT_GT(inked, 20);
    EXPECT_LT(inked, 67); // dashed, not solid
    EXPECT_FALSE(scope.InkNear(px(25 + 20), py(25), 2));

    // A hide pair leaves a gap on both halves it covers.
    PixelScope gap(200, 200, k);
    m.axis1->AddHidePair(20, 30); // the axis runs from x = -17: local 3 .. 13
    m.Out();
    bool inkInGap = false;
    for (double x = 4; x < 12; x += 0.5) inkInGap |= gap.InkNear(px(25 + x), py(25), 0);
    EXPECT_FALSE(inkInGap);
    EXPECT_TRUE(gap.InkNear(px(25), py(25), 1));
}

TEST(MdCentreMarker, WithoutAxisOneDrawsTheCentreCross) {
    TestView view;
    MdCentreMarker m(view, nullptr);
    m.DeleteAxis(true, false); // axis 2 alone is not drawn
    constexpr double k = 4.0;
    PixelScope scope(100, 100, k);
    m.SetPlacement(MbPlacement(MbCartPoint(12, 12), MbVector(1, 0), MbVector(0, 1)));
    m.Out();
    EXPECT_TRUE(scope.InkNear(48, 52, 3));
    EXPECT_FALSE(scope.InkNear(48, 52 - 40, 2)); // not axis 2's length
}

} // namespace

}  // namespace centre_marker_test
