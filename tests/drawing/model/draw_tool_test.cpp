// The drawing tool: pass framing, clip and matrix stacks, views, the owned
// context and filter, and the sheet angle. Text line elements are drawn
// through the text engine's adapter: their tests stand with the texts on a
// drawing.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "gui/gdc.h"
#include "platform/gdi/gdi.h"
#include "tests/drawing/model/model_fixture.h"

namespace draw_tool_test {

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

} // namespace

}  // namespace draw_tool_test
