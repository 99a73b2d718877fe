#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "drawing/annotations/datum_sign.h"
#include "drawing/annotations/rough_sign.h"
#include "drawing/annotations/tolerance_frame.h"
#include "tests/drawing/annotations/ann_fixture.h"

namespace signs_painted_test {

using namespace ann_test;

namespace {

// A roughness sign, a datum sign and a tolerance frame painted side by side:
// ink on their legs, frames and leaders, and none between them.
TEST(Signs, PaintedIntoABitmap) {
    TestView view;
    constexpr double k = 4.0;
    PixelScope scope(400, 200, k);
    const auto px = [&](double x) { return int(std::lround(x * k)); };
    const auto py = [&](double y) { return int(std::lround(200 - y * k)); };

    MdRough rough(view);
    rough.roughFlags = mrs_Bar;
    MbCartPoint tip(15, 10);
    rough.InitWithoutBaseCurve(tip, 0.0, false);
    rough.Out();

    MdBase datum(view, "A");
    MbCartPoint foot(45, 5);
    datum.InitWithoutBaseCurve(foot, 0.0, false);
    datum.Out();

    MdTolerance frame(view);
    frame.SetPlacement(MbPlacement(MbCartPoint(70, 20), MbVector(1, 0), MbVector(0, 1)));
    frame.Rebuild(nullptr);
    frame.Out();
    plat::WriteDCToPng(scope.dc->GetHDC(), std::string(Z5_BINARY_DIR) + "/signs_painted.png");

    EXPECT_TRUE(scope.InkNear(px(15), py(10), 1));                   // the tip
    EXPECT_TRUE(scope.InkNear(px(15 + 4.5 * 0.57735), py(14.5), 1)); // the long leg
    EXPECT_TRUE(scope.InkNear(px(15), py(15), 1));                   // the bar
    EXPECT_TRUE(scope.InkNear(px(45), py(10), 1));                   // the datum leader
    ASSERT_NE(datum.frame, nullptr);
    double left = 1e9;
    for (int i = 0; i < datum.frame->polyline.GetPointsCount(); ++i) {
        MbCartPoint p;
        datum.frame->polyline.GetPoint(i, p);
        p.Transform(datum.GetPlacement().LocalToWorld());
        left = std::min(left, p.x);
    }
    EXPECT_LE(left, 40.0 + 1e-9); // at least 10 wide, centred on the leader
    EXPECT_TRUE(scope.InkNear(px(left), py(20), 1)); // the datum frame's left side
    EXPECT_TRUE(scope.InkNear(px(70), py(25), 1));                   // the tolerance cell, left side
    EXPECT_TRUE(scope.InkNear(px(80), py(30), 1));                   // its top right corner
    EXPECT_FALSE(scope.InkIn(px(28), py(40), px(36), py(30)));
    EXPECT_FALSE(scope.InkIn(px(85), py(40), px(95), py(10)));
}

} // namespace

}  // namespace signs_painted_test
