// The drawing tool: pass framing, clip and matrix stacks, views, the owned
// context and filter, the sheet angle, and text line elements drawn through
// the stand-in of the text engine.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/model/model_fixture.h"

using model_test::StandInTextLines;
using model_test::TestTool;

namespace {

// Counts its destructions.
class CountedGDC : public GDC {
public:
    explicit CountedGDC(int* deaths) : GDC(plat::CreateCompatibleDC(nullptr), AutoDelete), deaths_(deaths) {}
    ~CountedGDC() override { ++*deaths_; }

private:
    int* deaths_;
};

MbMatrix Translation(double dx, double dy) {
    MbMatrix m;
    m.Move(dx, dy);
    return m;
}

MbMatrix Scaling(double s) {
    MbMatrix m;
    m.Scale(s);
    return m;
}

TEST(GrDraw, BeginDrawNormalisesTheClipAndSetsTheTool) {
    TestTool tool;
    tool.GeoClips().Add(new MbRect(0, 0, 1, 1)); // left over from an earlier pass
    tool.AnnClips().Add(nullptr);
    tool.BeginDraw(10, 50, 0, 20);
    EXPECT_EQ(GrDraw::Tool, &tool);
    ASSERT_EQ(tool.AnnClips().Count(), 1u);
    EXPECT_EQ(*tool.TopClip(false), MbRect(0, 20, 10, 50));
    EXPECT_EQ(tool.GeoClips().Count(), 0u);
    EXPECT_EQ(tool.AnnMatrices().Count(), 1u);
    EXPECT_TRUE(tool.TopMatrix(true).IsSingle());

    tool.BeginDraw();
    ASSERT_EQ(tool.AnnClips().Count(), 1u);
    EXPECT_EQ(tool.TopClip(false), nullptr);
    tool.EndDraw();
    EXPECT_EQ(tool.AnnClips().Count(), 0u);
    EXPECT_EQ(GrDraw::Tool, &tool);
}

TEST(GrDraw, DestroyingTheCurrentToolClearsTool) {
    auto* first = new TestTool;
    first->BeginDraw();
    {
        TestTool other;
        EXPECT_EQ(GrDraw::Tool, first);
    }
    EXPECT_EQ(GrDraw::Tool, first);
    delete first;
    EXPECT_EQ(GrDraw::Tool, nullptr);
}

TEST(GrDraw, SetViewComposesTheMatricesAndResetsTheScale) {
    TestTool tool;
    tool.SetView(nullptr, Translation(100, 0), Scaling(2.0), 2.0);
    EXPECT_DOUBLE_EQ(tool.GetGeoScale(), 2.0);
    tool.SetView(nullptr, Translation(100, 0), Scaling(2.0), 3.0);
    EXPECT_DOUBLE_EQ(tool.GetGeoScale(), 3.0);
    // A model point goes through toView first, then toSheet.
    double x = 0, y = 0;
    tool.GeoXYtoLP(1, 1, x, y);
    EXPECT_DOUBLE_EQ(x, 102);
    EXPECT_DOUBLE_EQ(y, 2);
    tool.AnnXYtoLP(1, 1, x, y);
    EXPECT_DOUBLE_EQ(x, 101);
    EXPECT_EQ(tool.GeoMatrices().Count(), 2u);
    EXPECT_EQ(tool.AnnMatrices().Count(), 2u);
}

TEST(GrDraw, PopKeepsAnIdentityAndNotifies) {
    TestTool tool;
    tool.InitTool(nullptr);
    const int before = tool.geoChanges;
    tool.PushMatrix(Translation(1, 2), true);
    tool.PopMatrix(true);
    tool.PopMatrix(true);
    EXPECT_EQ(tool.GeoMatrices().Count(), 1u);
    EXPECT_TRUE(tool.TopMatrix(true).IsSingle());
    EXPECT_EQ(tool.geoChanges, before + 3);
}

TEST(GrDraw, ContextOwnership) {
    int deaths = 0;
    TestTool tool;
    auto* a = new CountedGDC(&deaths);
    tool.SetDrawDC(a, true);
    tool.SetDrawDC(a, true); // the same context: kept
    EXPECT_EQ(deaths, 0);
    CountedGDC b(&deaths);
    bool wasOwned = false;
    EXPECT_EQ(tool.ChangeDrawDC(b, wasOwned), a);
    EXPECT_TRUE(wasOwned);
    EXPECT_EQ(deaths, 0);
    delete a;
    EXPECT_FALSE(tool.OwnsDC());
    tool.ShutDownDrawTool();
    EXPECT_EQ(tool.GetDC(), nullptr);
    EXPECT_EQ(deaths, 1); // b was not owned

    auto* c = new CountedGDC(&deaths);
    tool.SetDrawDC(c, true);
    tool.SetDrawDC(nullptr, false);
    EXPECT_EQ(deaths, 2);
}

TEST(GrDraw, CopyTakesFilterAndViewScaleOnly) {
    TestTool tool;
    tool.SetFilter(new GrFilter(nullptr, nullptr, 0x0400));
    tool.SetViewScale(4.0);
    tool.SetView(nullptr, MbMatrix(), MbMatrix(), 2.0);
    TestTool copy(tool);
    ASSERT_NE(copy.GetFilter(), nullptr);
    EXPECT_NE(copy.GetFilter(), tool.GetFilter());
    EXPECT_TRUE(*copy.GetFilter() == *tool.GetFilter());
    EXPECT_DOUBLE_EQ(copy.GetViewScale(), 4.0);
    EXPECT_DOUBLE_EQ(copy.GetGeoScale(), 1.0);
    EXPECT_EQ(copy.GeoMatrices().Count(), 0u);
}

TEST(GrDraw, CurrentCSAngle) {
    struct Case {
        double rotation; // of the sheet on a y-down device
        double expected;
    };
    // A y-down device mirrors y; a sheet x axis that maps straight up gives 3pi/2.
    for (const Case& c : {Case{0.0, 0.0}, Case{std::numbers::pi / 2, 3 * std::numbers::pi / 2},
                          Case{-std::numbers::pi / 2, std::numbers::pi / 2}}) {
        TestTool tool;
        MbMatrix toSheet;
        toSheet.Rotate(c.rotation);
        toSheet.ScaleY(-1.0);
        tool.SetView(nullptr, toSheet, MbMatrix(), 1.0);
        EXPECT_NEAR(tool.GetCurrentCSAngle(), c.expected, 1e-12) << c.rotation;
    }
    TestTool flat;
    flat.SetView(nullptr, Scaling(0.0), MbMatrix(), 1.0);
    EXPECT_EQ(flat.GetCurrentCSAngle(), 0.0);
}

class DrawTextElm : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetTextLines(&lines_); }
    void TearDown() override { SetTextLines(previous_); }

    StandInTextLines lines_{0.0f, 4.0f, 10.0f, 0.0f};
    GrTextLines* previous_ = nullptr;
    // Any non-null element: the stand-in does not look into it.
    const TeBaseElmTextLine* element_ = reinterpret_cast<const TeBaseElmTextLine*>(&lines_);
};

TEST_F(DrawTextElm, PutsThePointAtTheRightEndHalfwayUp) {
    for (double angle : {0.0, 0.7, std::numbers::pi}) {
        TestTool tool;
        tool.BeginDraw();
        tool.SetView(nullptr, MbMatrix(), Translation(0.25, 0.25), 1.0);
        tool.SetViewScale(2.0);
        const int geoCount = tool.GeoMatrices().Count();
        const MbMatrix top = tool.TopMatrix(true);
        tool.DrawTextElm(element_, MbCartPoint(30, 40), angle);
        EXPECT_EQ(lines_.draws, 1);
        // The frame point (10, 2) lands on the given point (then on the device).
        EXPECT_EQ(lines_.drawnX, 30) << angle;
        EXPECT_EQ(lines_.drawnY, 40) << angle;
        EXPECT_FLOAT_EQ(lines_.drawnAngle, float(-angle));
        EXPECT_FLOAT_EQ(lines_.drawnSize, 2.0f);
        EXPECT_EQ(int(tool.GeoMatrices().Count()), geoCount);
        EXPECT_EQ(tool.TopMatrix(true), top);
        EXPECT_EQ(lines_.transform_, nullptr); // the previous transform is back
        EXPECT_EQ(lines_.texts, 0);
        lines_.draws = 0;
    }
}

TEST_F(DrawTextElm, NullElementOrNoEngineDrawsNothing) {
    TestTool tool;
    tool.BeginDraw();
    tool.DrawTextElm(nullptr, MbCartPoint(1, 1), 0.0);
    EXPECT_EQ(lines_.draws, 0);
    SetTextLines(nullptr);
    tool.DrawTextElm(element_, MbCartPoint(1, 1), 0.0);
    EXPECT_EQ(lines_.draws, 0);
}

TEST_F(DrawTextElm, TakesTheColourOfTheContextsPen) {
    TestTool tool;
    plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    tool.SetDrawDC(new GDC(dc, GDC::NoAutoDelete), true);
    tool.BeginDraw(); // the pen cache takes the context over
    plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, 0x123456);
    plat::HGDIOBJ old = plat::SelectObject(dc, pen);
    tool.DrawTextElm(element_, MbCartPoint(1, 1), 0.0);
    EXPECT_EQ(lines_.drawnColour, 0x123456u);
    tool.ShutDownDrawTool();
    plat::SelectObject(dc, old);
    plat::DeleteObject(pen);
    plat::DeleteDC(dc);
}

} // namespace
