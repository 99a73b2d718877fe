// Composite objects painted through the drawing tool: the clip bracket of
// BeginDraw and EndDraw, the filter and layers applied to the contents, and
// visibility asked in the composite's own frame.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "drawing/model/layers.h"
#include "drawing/model/macro_obj.h"
#include "drawing/model/objects_list.h"
#include "tests/drawing/model/model_fixture.h"

namespace comp_obj_test {

using model_test::FixtureObj;
using model_test::PlainOwner;
using model_test::TestTool;

namespace {

// Composites are filled with FixtureObj members and painted through a TestTool, whose clip stacks,
// matrix stacks and filter counter are then compared with what they were. A member that is drawn
// enters itself in the static outLog, which gives both the fact and the order of drawing.
// BeginDraw may push clips and notes that in the draw marks, and EndDraw takes off what the marks
// name; Out does the whole round itself. The log and the current layers container are static, so
// they are reset around each test.
class Composite : public ::testing::Test {
protected:
    void SetUp() override {
        // Leaves one annotation clip and no geometry clip on the stacks; a test that needs a
        // geometry clip adds it.
        tool.BeginDraw(0, 0, 10, 10);
        FixtureObj::outLog.clear();
    }
    // The container is a local of the test that sets it, so the static pointer must not be carried
    // into the next test.
    void TearDown() override { MdViewObj::currentLayersContainer = nullptr; }

    // The member is given to the composite's list with the composite as its owner. The pointer
    // returned is for looking at it; the tests do not delete it.
    FixtureObj* AddTo(MdMacroObj& macro, int kind, MdeObjectType type, const MbRect& r,
                      unsigned char layer = 0) {
        auto* obj = new FixtureObj(kind, type, r, layer);
        macro.GetObjs()->Add(*obj, macro);
        return obj;
    }
    bool Drew(const FixtureObj* obj) const {
        return std::find(FixtureObj::outLog.begin(), FixtureObj::outLog.end(), obj) !=
               FixtureObj::outLog.end();
    }

    TestTool tool;
    PlainOwner owner;
};

TEST_F(Composite, OutsideTheClipNothingIsDrawnOrPushed) {
    tool.GeoClips().Add(new MbRect(0, 0, 10, 10));
    MdMacroObj macro(nullptr, 0);
    FixtureObj* far = AddTo(macro, mdk_Geometric, mdt_LineSeg, MbRect(100, 100, 101, 101));
    // Both start as true to show that BeginDraw writes false into them and does not merely leave
    // them alone.
    bool g = true, a = true;
    EXPECT_FALSE(macro.BeginDraw(&g, &a, true));
    EXPECT_FALSE(g);
    EXPECT_FALSE(a);
    // The two low bits say which clips were pushed. None was, so a false answer needs no EndDraw.
    EXPECT_EQ(macro.GetDrawMarks() & 3, 0);
    macro.Out();
    EXPECT_EQ(far->outs, 0);
    EXPECT_EQ(tool.GeoClips().Count(), 1u);
    EXPECT_EQ(tool.AnnClips().Count(), 1u);
}

TEST_F(Composite, WithoutClipBothSidesAreVisible) {
    tool.BeginDraw(); // a null annotation clip, no geometry clip
    MdMacroObj macro(nullptr, 0);
    AddTo(macro, mdk_Annotation, mdt_Text, MbRect(50, 50, 60, 60));
    bool g = false, a = false;
    EXPECT_TRUE(macro.BeginDraw(&g, &a, false));
    // No clip means no limit, so the geometry side is visible as well, although the composite
    // holds only a text.
    EXPECT_TRUE(g);
    EXPECT_TRUE(a);
    EXPECT_EQ(macro.GetDrawMarks() & 3, 0); // nothing pushed
    macro.EndDraw(false);
    // With no push noted, EndDraw must leave the null entry that belongs to the tool.
    EXPECT_EQ(tool.AnnClips().Count(), 1u);
}

// A null entry means that the contents need no cutting. It is pushed when the clip holds them
// whole, and also when an auxiliary line is among them, which makes the composite visible even
// though its other member lies far off at 500.
TEST_F(Composite, ClipEntries) {
    struct Case {
        const char* what;
        MbRect contents;
        bool auxLine;
        MbRect clip;
        bool pushesNull;
    };
    // The macro sits at (100, 0): its contents' clip is the tool's moved by -100.
    const Case cases[] = {
        {"inside", MbRect(0, 0, 1, 1), false, MbRect(90, -10, 110, 10), true},
        {"cut", MbRect(0, 0, 1, 1), false, MbRect(95, -5, 100.5, 5), false},
        {"auxiliary line", MbRect(500, 500, 501, 501), true, MbRect(95, -5, 100.5, 5), true},
    };
    for (const Case& c : cases) {
        tool.BeginDraw(0, 0, 10, 10);
        tool.GeoClips().Add(new MbRect(c.clip));
        MdMacroObj macro(nullptr, 0);
        const MbPlacement at({100, 0}, {1, 0}, {0, 1});
        macro.SetPlacement(&at);
        AddTo(macro, mdk_Geometric, mdt_LineSeg, c.contents);
        if (c.auxLine) AddTo(macro, mdk_Geometric, mdt_AuxLine, MbRect());
        bool g = false;
        // The annotation answer is not wanted here, so null is passed for it.
        EXPECT_TRUE(macro.BeginDraw(&g, nullptr, false)) << c.what;
        EXPECT_TRUE(g) << c.what;
        // Checked before looking at the top, which would otherwise be the tool's own clip.
        ASSERT_EQ(tool.GeoClips().Count(), 2u) << c.what;
        const MbRect* top = tool.TopClip(true);
        if (c.pushesNull) {
            EXPECT_EQ(top, nullptr) << c.what;
        } else {
            ASSERT_NE(top, nullptr) << c.what;
            // In the case "cut" the clip runs from 95 to 100.5 in x; less 100 that is -5 to 0.5,
            // with y unchanged. The contents reach from 0 to 1, so they are cut at 0.5.
            EXPECT_EQ(*top, MbRect(-5, -5, 0.5, 5)) << c.what;
        }
        macro.EndDraw(false);
        EXPECT_EQ(tool.GeoClips().Count(), 1u) << c.what;
    }
}

TEST_F(Composite, OpenFilterDrawsEverythingInside) {
    const MdeObjectType noText[] = {mdt_Text, mdt_None};
    // The flags name the bits to clear in the filter's mask. With bit 10 clear the type list is
    // not applied to the members, and the text is drawn although it is listed.
    tool.SetFilter(new GrFilter(noText, nullptr, GrFilter::kMembersFiltered)); // bit 10 clear
    MdMacroObj macro(nullptr, 0);
    FixtureObj* text = AddTo(macro, mdk_Annotation, mdt_Text, MbRect(1, 1, 2, 2));
    macro.Out();
    EXPECT_TRUE(Drew(text));
    // Back at 0, or the filter would stay open for whatever is drawn after the composite.
    EXPECT_EQ(tool.GetFilter()->GetPassAll(), 0);
}

// The text fails by its type and the member on layer 2 by its layer. Layer 9 is not in the
// container, and a layer that is not found does not hide its objects.
TEST_F(Composite, MembersFilteredOneByOne) {
    const MdeObjectType noText[] = {mdt_Text, mdt_None};
    tool.SetFilter(new GrFilter(noText, nullptr, GrFilter::kHiddenLayersPass)); // bit 10 set, bit 7 clear
    MdLayersContainer layers;
    layers.CreateNewLayer(1, 0);
    layers.CreateNewLayer(2, MoViewAndLayerState::kHidden);
    MdViewObj::currentLayersContainer = &layers;
    MdMacroObj macro(nullptr, 0);
    FixtureObj* text = AddTo(macro, mdk_Annotation, mdt_Text, MbRect(1, 1, 2, 2));
    FixtureObj* visible = AddTo(macro, mdk_Geometric, mdt_LineSeg, MbRect(1, 1, 2, 2), 1);
    FixtureObj* hidden = AddTo(macro, mdk_Geometric, mdt_LineSeg, MbRect(1, 1, 2, 2), 2);
    FixtureObj* absent = AddTo(macro, mdk_Geometric, mdt_LineSeg, MbRect(1, 1, 2, 2), 9);
    FixtureObj* aux = AddTo(macro, mdk_Geometric, mdt_AuxLine, MbRect(), 1);
    macro.Out();
    EXPECT_FALSE(Drew(text));
    EXPECT_TRUE(Drew(visible));
    EXPECT_FALSE(Drew(hidden));
    EXPECT_TRUE(Drew(absent));
    EXPECT_TRUE(Drew(aux));
    // Walk order: geometric, annotation, auxiliary, composite.
    EXPECT_EQ(FixtureObj::outLog, (std::vector<const FixtureObj*>{visible, absent, aux}));

    FixtureObj::outLog.clear();
    tool.GetFilter()->EnterPassAll(); // a raised counter lets every layer and type through
    macro.Out();
    EXPECT_TRUE(Drew(hidden));
    EXPECT_TRUE(Drew(text));
    // The count returns to the caller's 1, not to 0.
    EXPECT_EQ(tool.GetFilter()->GetPassAll(), 1);
}

TEST_F(Composite, OutLeavesCounterAndStacksAsTheyWere) {
    tool.SetFilter(new GrFilter(nullptr, nullptr, 0x0400));
    tool.GetFilter()->EnterPassAll();
    tool.GeoClips().Add(new MbRect(-50, -50, 50, 50));
    MdMacroObj outer(nullptr, 0);
    const MbPlacement at({3, 4}, {0, 1}, {-1, 0});
    outer.SetPlacement(&at);
    auto* inner = new MdMacroObj(nullptr, 0);
    inner->SetPlacement(&at);
    outer.GetObjs()->Add(*inner, outer);
    // Each placement turns by 90 degrees and moves by (3, 4). Corner (1, 0) becomes (3, 5) in the
    // outer composite and (-2, 7) on the tool, well inside the clip of 50 around the origin.
    FixtureObj* deep = AddTo(*inner, mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1));
    AddTo(outer, mdk_Annotation, mdt_Text, MbRect(0, 0, 1, 1));
    // Copies of the top matrices, since equal counts alone would not show a top that was changed
    // in place.
    const MbMatrix geoTop = tool.TopMatrix(true), annTop = tool.TopMatrix(false);
    const uint32_t geoCount = tool.GeoMatrices().Count(), annCount = tool.AnnMatrices().Count();
    outer.Out();
    EXPECT_EQ(deep->outs, 1);
    EXPECT_EQ(tool.GetFilter()->GetPassAll(), 1);
    EXPECT_EQ(tool.GeoClips().Count(), 1u);
    EXPECT_EQ(tool.AnnClips().Count(), 1u);
    EXPECT_EQ(tool.GeoMatrices().Count(), geoCount);
    EXPECT_EQ(tool.AnnMatrices().Count(), annCount);
    EXPECT_EQ(tool.TopMatrix(true), geoTop);
    EXPECT_EQ(tool.TopMatrix(false), annTop);
}

TEST_F(Composite, VisibilityInItsOwnFrame) {
    MdMacroObj macro(nullptr, 0);
    const MbPlacement at({100, 0}, {1, 0}, {0, 1});
    macro.SetPlacement(&at);
    AddTo(macro, mdk_Geometric, mdt_LineSeg, MbRect(0, 0, 1, 1));
    EXPECT_TRUE(macro.IsVisibleInRect(MbRect(99, -1, 102, 2), MbRect(), false));
    // This rectangle would hold the contents at their own coordinates 0 to 1, but they stand at
    // 100 to 101. The answer would be wrong if the placement were left out.
    EXPECT_FALSE(macro.IsVisibleInRect(MbRect(-1, -1, 2, 2), MbRect(-1, -1, 2, 2), false));
    MdMacroObj empty(nullptr, 0);
    // A composite without contents is not visible, however large the rectangle.
    EXPECT_FALSE(empty.IsVisibleInRect(MbRect(-1e9, -1e9, 1e9, 1e9), MbRect(-1e9, -1e9, 1e9, 1e9), true));
}

TEST_F(Composite, DrawMarksKeepTheOwnBit) {
    MdMacroObj macro(nullptr, 0);
    EXPECT_EQ(macro.GetDrawMarks(), MdCompObj::kOwnMark);
    MdMacroObj read{TapeInit()};
    EXPECT_EQ(read.GetDrawMarks(), MdCompObj::kOwnMark);
    AddTo(macro, mdk_Annotation, mdt_Text, MbRect(1, 1, 2, 2));
    bool a = false;
    macro.BeginDraw(nullptr, &a, false);
    // The annotation clip is noted beside the own bit, which constructing, reading and copying all
    // set.
    EXPECT_EQ(macro.GetDrawMarks(), MdCompObj::kOwnMark | MdCompObj::kAnnClipPushed);
    macro.EndDraw(false);
    MdMacroObj copy(macro);
    EXPECT_EQ(copy.GetDrawMarks(), MdCompObj::kOwnMark);
}

} // namespace

}  // namespace comp_obj_test
