/*
 * Checks a sign outline together with its leader, shelf and label. The tests set the size fields
 * directly, and the primitives follow only after CreateSignCurves or Rebuild. SetShelfPosition
 * derives the leader, the shelf and the label's place from a single knee point. Objects read from
 * a stream start from TapeInit and go through ReadingEnd before their shelf is examined. The
 * bitmap test moves the sign off the origin and measures pixels instead of curve ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "drawing/annotations/remote_element.h"
#include "drawing/shapes/arc_obj.h"
#include "drawing/shapes/circle_obj.h"
#include "drawing/shapes/line_seg_obj.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/annotations/ann_fixture.h"
#include "text/engine/te_text.h"

namespace remote_element_test {

using namespace ann_test;

namespace {

double LabelWidth(const MdRemoteElement& e) {
    // The width comes from the first text frame. Both edges are widened to double first, so the
    // subtraction isn't rounded to float.
    const TeTextFrame& f = *e.label.GetText()->frames[0];
    return double(f.right) - double(f.left);
}

TEST(MdRemoteElement, DefaultCircleAndShelf) {
    TestView view;
    MdRemoteElement e(view);
    EXPECT_EQ(e.GetObjType(), mdt_RemoteElement);
    ASSERT_EQ(e.primitives.Count(), 1u);
    EXPECT_NE(dynamic_cast<const MdAnnCircle*>(e.primitives[0]), nullptr);
    // Each row holds a knee and the leader ends it must yield for the default radius of 10. Knee
    // (30, 0) starts the leader on the circle at (10, 0). Knee (5, 0) lies inside the circle, so
    // the far end is pushed out to 20. Knee (0, -40) starts it at (0, -10).
    struct Case {
        MbCartPoint knee;
        double x1, y1, x2, y2;
    } cases[] = {{{30, 0}, 10, 0, 30, 0}, {{5, 0}, 10, 0, 20, 0}, {{0, -40}, 0, -10, 0, -40}};
    for (const Case& c : cases) {
        e.SetShelfPosition(&c.knee, &view);
        ExpectPoint(Limit(e.shelf->leader, 1), c.x1, c.y1);
        ExpectPoint(Limit(e.shelf->leader, 2), c.x2, c.y2);
        // The 4.0 is a margin of 2 at either end of the label, the same 2 that puts the label at
        // 30 + 2 = 32 below.
        EXPECT_NEAR(e.shelf->shelf.seg.GetMetricLength(), LabelWidth(e) + 4.0, 1e-6);
    }
    EXPECT_GT(LabelWidth(e), 0.0);
    // The label stands on the shelf, one margin from its start.
    MbCartPoint knee(30, 0);
    e.SetShelfPosition(&knee, &view);
    EXPECT_NEAR(e.label.GetPlacement().GetOrigin().x, 32.0, 1e-9);
    EXPECT_GT(e.label.GetPlacement().GetOrigin().y, 0.0);
}

TEST(MdRemoteElement, Outlines) {
    TestView view;
    MdRemoteElement e(view);
    e.shape = 1;
    e.width = 20;
    e.height = 10;
    e.cornerRadius = 5;
    e.CreateSignCurves();
    ASSERT_EQ(e.primitives.Count(), 4u); // sharp: 5 is not below half the height
    ExpectPoint(Limit(*e.primitives[0], 1), -10, -5);
    ExpectPoint(Limit(*e.primitives[0], 2), 10, -5);
    // A radius of 4 is below 5, so the corners become arcs and the bottom side shrinks from
    // -10..10 to -6..6. Getting eight curves, not twelve, also shows that a second call replaces
    // the earlier set.
    e.cornerRadius = 4;
    e.CreateSignCurves();
    ASSERT_EQ(e.primitives.Count(), 8u);
    ExpectPoint(Limit(*e.primitives[0], 1), -6, -5); // side 0 first
    ExpectPoint(Limit(*e.primitives[0], 2), 6, -5);
    const auto* corner = dynamic_cast<const MdAnnArc*>(e.primitives[1]);
    ASSERT_NE(corner, nullptr);
    ExpectPoint(Limit(*corner, 1), 6, -5);
    ExpectPoint(Limit(*corner, 2), 10, -1);
    // Slots: lying and standing.
    e.shape = 2;
    // In a slot the longer size measures the straight sides alone. They run from -15 to 15, and
    // end arcs of radius 5 carry the box on to 20. The corner radius of 4 left from above adds no
    // curves here.
    e.width = 30;
    e.height = 10;
    e.CreateSignCurves();
    ASSERT_EQ(e.primitives.Count(), 4u);
    ExpectPoint(Limit(*e.primitives[0], 1), -15, -5);
    ExpectPoint(Limit(*e.primitives[0], 2), 15, -5);
    ExpectPoint(Limit(*e.primitives[1], 1), 15, -5);
    ExpectPoint(Limit(*e.primitives[1], 2), 15, 5);
    ExpectPoint(Limit(*e.primitives[2], 2), -15, 5);
    MbRect box;
    e.AddSignGabarit(box);
    EXPECT_NEAR(box.xmin, -20, 1e-9);
    EXPECT_NEAR(box.xmax, 20, 1e-9);
    e.width = 10;
    e.height = 30;
    e.CreateSignCurves();
    // A new box keeps the lying slot's extent of 20 in x out of the check for 5 below.
    box = MbRect();
    e.AddSignGabarit(box);
    EXPECT_NEAR(box.ymin, -20, 1e-9);
    EXPECT_NEAR(box.ymax, 20, 1e-9);
    EXPECT_NEAR(box.xmax, 5, 1e-9);
    // Shape 3: no outline, no contour; the shelf and letter stay.
    e.shape = 3;
    e.Rebuild(&view);
    EXPECT_EQ(e.primitives.Count(), 0u);
    EXPECT_EQ(e.CreateSignContour(), nullptr);
    EXPECT_NE(e.shelf, nullptr);
    e.shape = 1;
    // The primitives are still empty after shape 3, so a closed contour here needs no earlier
    // CreateSignCurves. The caller owns the returned curve.
    std::unique_ptr<MbCurve2D> contour(e.CreateSignContour());
    ASSERT_NE(contour, nullptr);
    EXPECT_TRUE(contour->IsClosed());
}

TEST(MdRemoteElement, TransformScalesTheSizes) {
    TestView view;
    struct Case {
        MbMatrix m;
        double factor;
    } cases[] = {{Scaling(2), 2}, {Rotation(30), 1}};
    for (const Case& c : cases) {
        // Transform changes the sizes in place, so each case needs its own element; a shared one
        // would enter the second case with a width of 40.
        MdRemoteElement e(view);
        e.width = 20;
        e.height = 10;
        e.cornerRadius = 2;
        e.Transform(c.m, c.m);
        EXPECT_NEAR(e.width, 20 * c.factor, 1e-9);
        EXPECT_NEAR(e.height, 10 * c.factor, 1e-9);
        EXPECT_NEAR(e.cornerRadius, 2 * c.factor, 1e-9);
        EXPECT_NEAR(e.radius, 10 * c.factor, 1e-9);
    }
}

TEST(MdRemoteElement, Stream) {
    TestView view;
    MdRemoteElement e(view);
    MbCartPoint knee(30, 0);
    e.SetShelfPosition(&knee, &view);
    const auto bytes = model_test::Bytes([&](writer& out) { MdRemoteElement::Write(out, &e); });
    double x = 0;
    // The knee is written last, as two doubles of 8 bytes, so x begins 16 bytes before the end.
    // memcpy is used because that address need not be aligned for a double.
    std::memcpy(&x, bytes.data() + bytes.size() - 16, 8);
    EXPECT_EQ(x, 30.0);
    MdRemoteElement read{TapeInit{}};
    model_test::FromBytes(bytes, [&](reader& in) {
        MdRemoteElement::Read(in, &read);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.remaining(), 0u);
    });
    read.ReadingEnd(view);
    ExpectPoint(Limit(read.shelf->leader, 2), 30, 0);
    // Before 0x05900050 there is no shelf point: rebuilt at (0, 0).
    MdRemoteElement old{TapeInit{}};
    // Dropping those 16 bytes gives the older layout, and the version is one below the gate. The
    // knee (0, 0) lies inside the circle, so the leader runs from 10 to 20, as it did for (5, 0).
    model_test::FromBytes(
        std::vector<uint8_t>(bytes.begin(), bytes.end() - 16),
        [&](reader& in) {
            MdRemoteElement::Read(in, &old);
            EXPECT_TRUE(in.good());
        },
        0x0590004F);
    old.ReadingEnd(view);
    ExpectPoint(Limit(old.shelf->leader, 1), 10, 0);
    ExpectPoint(Limit(old.shelf->leader, 2), 20, 0);
    ReadTruncated<MdRemoteElement>(bytes, 9, view,
                                   [](MdRemoteElement& part) { EXPECT_TRUE(part.primitives.Count() <= 1); });
    std::unique_ptr<PrObject> copy(e.Duplicate());
    auto* q = static_cast<MdRemoteElement*>(copy.get());
    // The copy must have a shelf of its own, or moving one sign's knee would move the other's.
    EXPECT_NE(q->shelf, e.shelf);
    EXPECT_EQ(q->primitives.Count(), 1u);
}

TEST(MdRemoteElement, PaintedIntoABitmap) {
    TestView view;
    constexpr double k = 2.0;
    PixelScope scope(200, 100, k);
    MdRemoteElement e(view);
    e.SetPlacement(MbPlacement(MbCartPoint(30, 30), MbVector(1, 0), MbVector(0, 1)));
    // The knee is given in the outer frame, not relative to the sign. With the centre at (30, 30)
    // it makes a level leader from x = 40 to x = 70.
    MbCartPoint knee(70, 30);
    e.SetShelfPosition(&knee, &view);
    e.Out();
    plat::WriteDCToPng(scope.dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/remote_element_painted.png");
    const auto px = [&](double x) { return int(std::lround(x * k)); };
    // Bitmap rows count downwards, so y is subtracted from the height of 100. The top of the
    // circle, (30, 40), lands on pixel (60, 20).
    const auto py = [&](double y) { return int(std::lround(100 - y * k)); };
    EXPECT_TRUE(scope.InkNear(px(20), py(30), 1));  // the circle
    EXPECT_TRUE(scope.InkNear(px(30), py(40), 1));  // the circle
    EXPECT_TRUE(scope.InkNear(px(55), py(30), 1));  // the leader
    EXPECT_FALSE(scope.InkNear(px(30), py(30), 3)); // the centre
}

} // namespace

}  // namespace remote_element_test
