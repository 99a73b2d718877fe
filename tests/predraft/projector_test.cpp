// The flat projector over the suite's 3D services: projections of small
// models written as STEP files, sections and cuts, filling a view, and the
// distribution of a cut view's edge pieces.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "drawing/annotations/base_text.h"
#include "drawing/model/curve_obj.h"
#include "geometry/curves/circle.h"
#include "geometry/curves/line_seg.h"
#include "predraft/flat_projector.h"
#include "tests/predraft/predraft_fixture.h"
#include "tests/support/temp_dir.h"
#include "text/engine/te_text.h"

namespace projector_test {

using namespace predraft_test;
using suite::Model3D;
using suite::Primitive;

namespace {

// Sends the solids through a real STEP file, so projections are tested on what the reader yields.
// The file name is fixed, and a second call in the same folder replaces the first model's file.
// Failures are reported here without stopping, so callers must check the pointer before using it.
std::unique_ptr<Model3D> Write(const z5test::TempDir& dir, const std::vector<Primitive>& solids) {
    const std::string path = dir.file("model.step");
    EXPECT_TRUE(Model3D::WriteStep(path, solids));
    std::string error;
    auto model = Model3D::ReadStep(path, &error);
    EXPECT_TRUE(model) << error;
    return model;
}

// The sizes run along x, y and z from the corner `at`, so in a front view `a` is the width, `c`
// the height and `b` the unseen depth.
Primitive Box(double a, double b, double c, suite::Vec3 at = {}) {
    Primitive p;
    p.kind = Primitive::Box;
    p.a = a, p.b = b, p.c = c, p.at = at;
    return p;
}

// The numbers used below are 1 for the front, 3 for the top and 7 for the isometric view. Numbers
// outside 1 to 7 fail the expectation.
MbPlacement3D Projection(int number) {
    MbPlacement3D p;
    EXPECT_TRUE(Model3D::GetProjectionParameters(number, p, nullptr));
    return p;
}

struct Counts {
    int segments = 0, circles = 0, arcs = 0, other = 0;
    MbRect extent;
};

// Sorts the curves by type and grows one rectangle around them all. Null entries are skipped, as a
// projector's arrays may contain them. Anything that is not a segment, circle or arc falls into
// `other`, which lets the tests notice an unexpected curve type.
Counts Count(const PArray<MbCurve2D>& curves) {
    Counts c;
    for (MbCurve2D* curve : curves) {
        if (!curve) continue;
        curve->AddYourGabaritTo(c.extent);
        switch (curve->IsA()) {
        case ct_LineSeg: ++c.segments; break;
        case ct_Circle: ++c.circles; break;
        case ct_Arc: ++c.arcs; break;
        default: ++c.other;
        }
    }
    return c;
}

// From the front, the 10 x 20 x 30 box is a rectangle 10 wide and 30 high: front and back edges
// fall on each other and must be drawn once, giving 4 segments and not 8.
TEST(FlatProjector, BoxViews) {
    z5test::TempDir dir;
    auto model = Write(dir, {Box(10, 20, 30)});
    ASSERT_TRUE(model);
    DraftViewParameters front(1);
    FlatProjector p(*model, Projection(1), &front, "front", nullptr);
    const Counts c = Count(p.visible);
    EXPECT_EQ(c.segments, 4);
    EXPECT_EQ(c.other + c.circles + c.arcs, 0);
    EXPECT_NEAR(c.extent.xmax - c.extent.xmin, 10.0, 1e-6);
    EXPECT_NEAR(c.extent.ymax - c.extent.ymin, 30.0, 1e-6);
    // The hidden mode was left at its default, so no hidden curves are gathered.
    EXPECT_EQ(p.hidden.Count(), 0u);

    DraftViewParameters iso(7);
    iso.hidden = DraftViewParameters::kHiddenShown;
    FlatProjector q(*model, Projection(7), &iso, "iso", nullptr);
    // Of a box's 12 edges an isometric view shows 9; the 3 that meet at the far corner are hidden
    // and come out because this view asks for them.
    EXPECT_EQ(Count(q.visible).segments, 9);
    EXPECT_EQ(Count(q.hidden).segments, 3);
}

// Seen from the top, both rims project onto the same circle, and one circle is expected, not two
// or a set of arcs. From the front the rims are edge-on and must become straight, with a width of
// 2 x 5 = 10 and a height of 20.
TEST(FlatProjector, CylinderViews) {
    z5test::TempDir dir;
    Primitive cyl;
    cyl.kind = Primitive::Cylinder;
    cyl.r = 5;
    cyl.c = 20;
    auto model = Write(dir, {cyl});
    ASSERT_TRUE(model);
    DraftViewParameters top(3);
    FlatProjector t(*model, Projection(3), &top, "top", nullptr);
    const Counts ct = Count(t.visible);
    EXPECT_EQ(ct.circles, 1);
    EXPECT_EQ(ct.segments + ct.arcs + ct.other, 0);
    DraftViewParameters front(1);
    FlatProjector f(*model, Projection(1), &front, "front", nullptr);
    const Counts cf = Count(f.visible);
    EXPECT_EQ(cf.circles + cf.arcs + cf.other, 0);
    EXPECT_NEAR(cf.extent.xmax - cf.extent.xmin, 10.0, 1e-6);
    EXPECT_NEAR(cf.extent.ymax - cf.extent.ymin, 20.0, 1e-6);
}

// The two cubes touch, so together they measure 20 across. Exploded, the same view measures 25:
// the solids are moved 5 apart while their own sizes stay the same.
TEST(FlatProjector, AnExplodedAssemblyMovesItsSolidsApart) {
    z5test::TempDir dir;
    auto model = Write(dir, {Box(10, 10, 10), Box(10, 10, 10, {10, 0, 0})});
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->IsAssembly());
    EXPECT_TRUE(model->HasExplodedView());
    DraftViewParameters together(1), apart(1);
    apart.flags = DraftViewParameters::kExploded;
    FlatProjector a(*model, Projection(1), &together, "front", nullptr);
    FlatProjector b(*model, Projection(1), &apart, "front", nullptr);
    const Counts ca = Count(a.visible), cb = Count(b.visible);
    EXPECT_NEAR(ca.extent.xmax - ca.extent.xmin, 20.0, 1e-6);
    EXPECT_NEAR(cb.extent.xmax - cb.extent.xmin, 25.0, 1e-6);
}

// The hole does not open towards the viewer. Mode 0 leaves its circle out, mode 1 draws it among
// the visible curves, and mode 2 puts it with the hidden ones.
TEST(FlatProjector, HiddenLineModesOfABlindHole) {
    z5test::TempDir dir;
    Primitive holed = Box(20, 10, 20);
    holed.kind = Primitive::HoledBox;
    holed.r = 3;
    holed.d = 5;
    auto model = Write(dir, {holed});
    ASSERT_TRUE(model);
    struct Case {
        int mode;
        int visibleCircles, hiddenCircles;
    } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}};
    for (const Case& c : cases) {
        DraftViewParameters front(1);
        front.hidden = c.mode;
        FlatProjector p(*model, Projection(1), &front, "front", nullptr);
        EXPECT_EQ(Count(p.visible).circles, c.visibleCircles) << "mode " << c.mode;
        EXPECT_EQ(Count(p.hidden).circles, c.hiddenCircles) << "mode " << c.mode;
    }
}

// Where a fillet runs smoothly into a flat face there is no sharp edge. Such lines go to their own
// array, and just when the view's flag asks for them.
TEST(FlatProjector, FilletEdgesOnlyWithTransitionLines) {
    z5test::TempDir dir;
    Primitive fillet = Box(20, 20, 10);
    fillet.kind = Primitive::FilletBox;
    fillet.r = 3;
    auto model = Write(dir, {fillet});
    ASSERT_TRUE(model);
    DraftViewParameters plain(1), lines(1);
    lines.flags = DraftViewParameters::kTransitionLines;
    FlatProjector a(*model, Projection(1), &plain, "front", nullptr);
    FlatProjector b(*model, Projection(1), &lines, "front", nullptr);
    EXPECT_EQ(Count(a.transition).segments, 0);
    EXPECT_GT(Count(b.transition).segments, 0);
}

TEST(FlatProjector, BadModelsAndProjections) {
    z5test::TempDir dir;
    std::string error;
    EXPECT_FALSE(Model3D::ReadStep(dir.file("missing.step"), &error));
    EXPECT_FALSE(error.empty());
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the reader opens it.
        std::ofstream(dir.file("junk.step")) << "ISO-10303-21;\nnot a step file at all";
    }
    EXPECT_FALSE(Model3D::ReadStep(dir.file("junk.step")));
    // A file written without any solid reads as no model.
    if (Model3D::WriteStep(dir.file("empty.step"), {})) {
        EXPECT_FALSE(Model3D::ReadStep(dir.file("empty.step"), &error));
    }
    MbPlacement3D p;
    // These values lie just outside both ends of the valid range, 1 to 7, and far beyond it.
    for (int n : {0, -1, 8, 1000}) EXPECT_FALSE(Model3D::GetProjectionParameters(n, p, nullptr));
    std::vector<std::string> names;
    Model3D::ProjectionNames(names);
    // Seven projections and an empty entry at index 0, so a projection's number indexes the list
    // directly.
    ASSERT_EQ(names.size(), 8u);
    EXPECT_TRUE(names[0].empty());
}

// Damaged files whose entity references resolve to nothing sent the kernel's
// reader into memory it never set: they are refused before it reads them. A
// damaged entity that crashes the kernel's translator is answered from the
// reading process as a damaged file; the sound seeds beside them still read.
TEST(FlatProjector, DamagedStepFilesAreRefusedWithoutCrashing) {
    const std::string corpus = Z5_SOURCE_DIR "/fuzz/predraft/corpus/";
    // The messages are compared whole. Four of them must name the entity that is missing; the
    // syntax error has no entity to name and gets the general text.
    const std::pair<const char*, const char*> damaged[] = {
        {"damaged_face_bound.step", "damaged STEP file: the entity #2 is referred to but never defined"},
        {"damaged_line_direction.step", "damaged STEP file: the entity #201 is referred to but never defined"},
        {"damaged_line_point.step", "damaged STEP file: the entity #98 is referred to but never defined"},
        {"damaged_line_vector.step", "damaged STEP file: the entity #309 is referred to but never defined"},
        {"damaged_point_syntax.step", "damaged STEP file"},
    };
    for (const auto& [name, why] : damaged) {
        std::string error;
        EXPECT_FALSE(Model3D::ReadStep(corpus + name, &error)) << name;
        EXPECT_EQ(error, why) << name;
    }
    // A number beyond the reals kept the translator busy for minutes: it is
    // refused before the kernel reads the file.
    std::string error;
    EXPECT_FALSE(Model3D::ReadStep(corpus + "damaged_vector_magnitude.step", &error));
    EXPECT_EQ(error, "damaged STEP file: the number 1.E400 is beyond the range of the reals");
    // Paired with the number of solids expected. They are read after the damaged files in the same
    // process, so a refusal that upset the reader's state would show up here.
    const std::pair<const char*, int> sound[] = {{"box.step", 1}, {"cylinder.step", 1}, {"two_blocks.step", 2}};
    for (const auto& [name, solids] : sound) {
        std::string error;
        auto model = Model3D::ReadStep(corpus + name, &error);
        ASSERT_TRUE(model) << name << ": " << error;
        EXPECT_EQ(model->SolidCount(), solids) << name;
        DraftViewParameters view(1);
        FlatProjector projector(*model, Projection(1), &view, "front", nullptr);
        // Holds for the cylinder too, whose front view has straight outlines.
        EXPECT_GT(Count(projector.visible).segments, 0) << name;
    }
}

// What reading the box seed says with one line put at the head of its data.
std::string ErrorReadingBoxWith(const std::string& line) {
    std::string text;
    {
        // Read and written in binary, so that the seed's line ends reach the reader unchanged and
        // the inserted line is the one difference.
        std::ifstream in(Z5_SOURCE_DIR "/fuzz/predraft/corpus/box.step", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t data = text.find("DATA;");
    // This text contains neither of the messages looked for, so a broken seed fails the cases that
    // expect a refusal instead of passing unnoticed.
    if (data == std::string::npos) return "the box seed has no data section";
    // The 5 is the length of "DATA;", which puts the line right behind it, ahead of the first
    // entity.
    text.insert(data + 5, "\n" + line);
    z5test::TempDir dir;
    std::ofstream(dir.file("box.step"), std::ios::binary | std::ios::trunc) << text;
    std::string error;
    // The returned model is dropped on purpose: the callers weigh the message alone, which stays
    // empty unless the reader sets it.
    Model3D::ReadStep(dir.file("box.step"), &error);
    return error;
}

// Only a number of the file's data is weighed: texts, comments, binaries and
// entity names may hold anything, and a number too small for the reals is 0.
TEST(FlatProjector, NumbersBeyondTheRealsAreRefusedWhereverTheyStand) {
    // The largest real is about 1.8E308. So -17.5E+308, which is -1.75E309, is too large although
    // its exponent looks allowed, and 400 nines are too large with no exponent at all. The doubled
    // apostrophe in the fifth case must not end the text early, or the 1.E400 behind it would be
    // taken for a number.
    const std::pair<std::string, bool> cases[] = {
        {"#9999=VECTOR('',#1,1.E400);", true},
        {"#9999=VECTOR('',#1,-17.5E+308);", true},
        {"#9999=CARTESIAN_POINT('',(0.,1.,2E999));", true},
        {"#9999=LENGTH_MEASURE(" + std::string(400, '9') + ".);", true},
        {"#9999=VECTOR('1.E400 it''s 1.E400',#1,1.);", false},
        {"/* 1.E400 */", false},
        {"#9999=VECTOR('',#1,1.E-400);", false},
        {"#9999=X(.E400.,\"1E400\");", false},
    };
    for (const auto& [line, refused] : cases) {
        const std::string error = ErrorReadingBoxWith(line);
        EXPECT_EQ(error.find("beyond the range of the reals") != std::string::npos, refused)
            << line << ": " << error;
    }
}

// An entity name followed by "=" defines it; anywhere else it refers to one.
// Names in texts and comments are neither.
TEST(FlatProjector, ReferencesToEntitiesNeverDefinedAreRefused) {
    // The second string is the text the message must contain; empty means that no entity may be
    // reported as undefined. In the second case both #9997 and #9996 are missing, and the lower
    // number is reported though it stands later in the line. The third has blanks and a line break
    // before "=", which still makes it a definition. Thirty digits do not fit an entity number and
    // get a message of their own.
    const std::pair<std::string, std::string> cases[] = {
        {"#9999=VECTOR('',#9998,1.);", "#9998"},
        {"#9999=VECTOR('',#1,1.);#9998=X(#9997,#9996);", "#9996"},
        {"#9999 \r\n = VECTOR('',#1,1.);", ""},
        {"#9999=VECTOR('#9998',#1,1.);/* #9997 */", ""},
        {"#9999=VECTOR('',#1,1.);#9998=X(#9999);", ""},
        {"#9999=VECTOR('',#" + std::string(30, '9') + ",1.);", "too long"},
    };
    for (const auto& [line, unresolved] : cases) {
        const std::string error = ErrorReadingBoxWith(line);
        // Other errors are tolerated here, since the made-up entities need not mean anything to
        // the translator.
        if (unresolved.empty())
            EXPECT_EQ(error.find("never defined"), std::string::npos) << line << ": " << error;
        else
            EXPECT_NE(error.find(unresolved), std::string::npos) << line << ": " << error;
    }
}

// A section of a block 20 x 10 x 30 along a vertical line through the middle
// of its front view.
class SectionTest : public ::testing::Test {
protected:
    // A failed assertion here makes the framework skip the test's body, so the tests may use
    // `model` without checking it. Hidden curves are switched on so that a test expecting none
    // proves something.
    void SetUp() override {
        model = Write(dir, {Box(20, 10, 30)});
        ASSERT_TRUE(model);
        view.hidden = DraftViewParameters::kHiddenShown;
    }
    // The section is added to `view` and the returned pointer is for the projector, which needs
    // both the view and the section to cut along.
    SectionParameters* Section(uint8_t kind, std::initializer_list<MbCartPoint> points, const char* name = "А") {
        SectionParameters* s = new SectionParameters(nullptr, 0x00FF00);
        s->kind = kind;
        s->SetCutLine(NewCut(&lineView, points, name));
        view.AddSectionItem(s);
        return s;
    }
    z5test::TempDir dir;
    std::unique_ptr<Model3D> model;
    PlainView lineView;
    DraftViewParameters view{1};
};

// The line stands at x = 10, halfway across the block, and runs past it at both ends, from -5 to
// 35 over a height of 30. The cut face is therefore the block's depth by its height, 10 x 30,
// bounded by one loop.
TEST_F(SectionTest, ASectionIsTheCutFaceOnly) {
    SectionParameters* s = Section(SectionParameters::kSection, {{10, -5}, {10, 35}});
    FlatProjector p(*model, Projection(1), &view, "front", s);
    ASSERT_NE(p.contours, nullptr);
    ASSERT_EQ(p.contours->Count(), 1u);
    const MdDetailHatchContour& c = *(*p.contours)[0];
    EXPECT_EQ(c.number, 1);
    ASSERT_EQ(c.loops.Count(), 1u);
    MbRect r;
    c.loops[0]->AddYourGabaritTo(r);
    EXPECT_NEAR(r.xmax - r.xmin, 10.0, 1e-6);
    EXPECT_NEAR(r.ymax - r.ymin, 30.0, 1e-6);
    // No edges at all, though the view asks for hidden ones: this is what sets a section apart
    // from a cut.
    EXPECT_EQ(p.visible.Count() + p.hidden.Count(), 0u);
}

TEST_F(SectionTest, ACutAlsoShowsTheEdgesBeyond) {
    SectionParameters* s = Section(SectionParameters::kCut, {{10, -5}, {10, 35}});
    FlatProjector p(*model, Projection(1), &view, "front", s);
    ASSERT_NE(p.contours, nullptr);
    EXPECT_EQ(p.contours->Count(), 1u);
    const Counts c = Count(p.visible);
    // A lower bound, as the outline of the part beyond needs at least four segments; the extent
    // below fixes its size exactly.
    EXPECT_GE(c.segments, 4);
    EXPECT_NEAR(c.extent.xmax - c.extent.xmin, 10.0, 1e-6);
    EXPECT_NEAR(c.extent.ymax - c.extent.ymin, 30.0, 1e-6);
}

// A level line at height 15 from x = -5 to 60 passes through both blocks, which lie at 0 to 20 and
// 30 to 50. The faces do not touch, so they stay two contours, numbered from 1 in the order of the
// array.
TEST_F(SectionTest, TwoBlocksGiveTwoNumberedContours) {
    model = Write(dir, {Box(20, 10, 30), Box(20, 10, 30, {30, 0, 0})});
    ASSERT_TRUE(model);
    SectionParameters* s = Section(SectionParameters::kSection, {{-5, 15}, {60, 15}});
    FlatProjector p(*model, Projection(1), &view, "front", s);
    ASSERT_NE(p.contours, nullptr);
    ASSERT_EQ(p.contours->Count(), 2u);
    EXPECT_EQ((*p.contours)[0]->number, 1);
    EXPECT_EQ((*p.contours)[1]->number, 2);
}

TEST_F(SectionTest, UnusableCutLinesMakeNothing) {
    const double nan = std::nan("");
    // In order: a single point, which gives no direction; a repeated point, which gives a segment
    // of no length; a coordinate that is not a number; and a sound line at x = 100 that misses the
    // block.
    const std::vector<std::vector<MbCartPoint>> lines = {
        {{10, 0}}, {{10, 0}, {10, 0}, {10, 30}}, {{nan, 0}, {10, 30}}, {{100, -5}, {100, 35}}};
    for (const auto& points : lines) {
        SectionParameters* s = new SectionParameters(nullptr, 0);
        s->kind = SectionParameters::kCut;
        MdCutLine* line = new MdCutLine(&lineView);
        // Points go straight into the array and not through `AddPoint`, so the projector gets
        // exactly these values, repeated and invalid ones included.
        for (const MbCartPoint& q : points) line->points.Add(q);
        s->SetCutLine(line);
        view.AddSectionItem(s);
        FlatProjector p(*model, Projection(1), &view, "front", s);
        // Either no contour array or an empty one is accepted, so callers have to allow for both.
        EXPECT_TRUE(!p.contours || p.contours->Count() == 0);
        EXPECT_EQ(p.visible.Count(), 0u);
    }
    // A section that never got a cut line: here the array must not exist at all.
    SectionParameters none(nullptr, 0);
    FlatProjector p(*model, Projection(1), &view, "front", &none);
    EXPECT_EQ(p.contours, nullptr);
}

TEST_F(SectionTest, FillingASectionView) {
    SectionParameters* s = Section(SectionParameters::kSection, {{10, -5}, {10, 35}}, "Е");
    FlatProjector p(*model, Projection(1), &view, "front", s);
    FDPArray<DetailHatches> hatches(0, 1, [](DetailHatches* h) { delete h; });
    RecordingEditor editor;
    editor.userView = true;
    editor.name = "Вид";
    editor.gabarit = MbRect(-4, -2, 6, 8);
    p.FillView(editor, hatches);
    // The curves are handed over first, even when there are none, then the hatches and last the
    // title. Code that relies on this order would notice a swap.
    EXPECT_EQ(editor.calls, (std::vector<std::string>{"AddObjects 0", "DetailHatch 1", "AddObj"}));
    ASSERT_EQ(hatches.Count(), 1u);
    ASSERT_EQ(hatches[0]->Count(), 1u);
    // The colour given to the section in the fixture has to arrive at its hatch unchanged.
    EXPECT_EQ((*hatches[0])[0]->colour, 0x00FF00u);
    TaText* title = dynamic_cast<TaText*>(editor.added.at(0));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->GetText(), nullptr);
    EXPECT_EQ(title->GetText()->textKind, FlatProjector::kTitleKind);
    // The title is centred over the view's rectangle: x is (-4 + 6) / 2 = 1, and y is the upper
    // edge, 8.
    EXPECT_EQ(title->GetPlacement().GetOrigin().x, 1.0);
    EXPECT_EQ(title->GetPlacement().GetOrigin().y, 8.0);
    // The section's letter is added to the name the editor already had, with a blank between them.
    EXPECT_EQ(editor.name, "Вид Е");
}

// The projector is built from a real model, but its arrays are emptied and refilled by hand, so
// the order and styles below depend on `FillView` alone.
TEST(FlatProjectorFill, OrderOfStylesAndCutLineCopies) {
    DraftViewParameters view(1);
    view.hidden = DraftViewParameters::kHiddenShown;
    view.flags = DraftViewParameters::kTransitionLines;
    view.scale = 2.0f;
    PlainView lineView;
    SectionParameters* s = new SectionParameters(nullptr, 0);
    s->SetCutLine(NewCut(&lineView, {{0, 0}, {5, 0}}, "Ж"));
    view.AddSectionItem(s);
    view.AddSectionItem(new SectionParameters(nullptr, 0));
    z5test::TempDir dir;
    auto model = Write(dir, {Box(1, 1, 1)});
    ASSERT_TRUE(model);
    FlatProjector p(*model, MbPlacement3D{{0, 0, 1e6}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, &view, "v", nullptr);
    p.visible.DeleteAll();
    p.hidden.DeleteAll();
    p.transition.DeleteAll();
    p.hiddenTransition.DeleteAll();
    p.transition.Add(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 0)));
    p.hiddenTransition.Add(new MbLineSeg(MbCartPoint(0, 1), MbCartPoint(1, 1)));
    // A null entry and, two lines on, a segment of no length: both must be passed over. One
    // transition, one hidden transition, one usable visible and one hidden curve make the four
    // objects counted below.
    p.visible.Add(nullptr);
    p.visible.Add(new MbLineSeg(MbCartPoint(0, 2), MbCartPoint(1, 2)));
    p.visible.Add(new MbLineSeg(MbCartPoint(5, 5), MbCartPoint(5, 5)));
    p.hidden.Add(new MbCircle(MbCartPoint(0, 0), 1));
    FDPArray<DetailHatches> hatches(0, 1, [](DetailHatches* h) { delete h; });
    RecordingEditor editor;
    p.FillView(editor, hatches);
    ASSERT_EQ(editor.listed.size(), 4u);
    // The order is transition, hidden transition, visible, hidden. The styles belong to these
    // groups, so the order of adding and the style numbers have to change together.
    const uint16_t styles[] = {1, 5, 0, 3};
    for (size_t i = 0; i < 4; ++i) {
        TaCurve* c = dynamic_cast<TaCurve*>(editor.listed[i]);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->style, WsStyleId(styles[i]));
    }
    // Filling empties the array: the curves have moved into the objects given to the editor, and
    // the projector must not delete them a second time.
    EXPECT_EQ(p.visible.Count(), 0u);
    // One object for two sections, since the second has no cut line to copy.
    ASSERT_EQ(editor.added.size(), 1u);
    EXPECT_NE(dynamic_cast<MdCutLine*>(editor.added[0]), nullptr);
    // The editor deletes what it is given while the section keeps its own line, so passing on the
    // original would free it twice.
    EXPECT_NE(editor.added[0], s->cutLine);
    EXPECT_TRUE(hatches.IsEmpty());
}

TEST(FlatProjectorVestiges, PiecesGoWhereTheModeLetsThem) {
    MdVestigeTable table;
    // Builds an entry with a full curve and one piece, a duplicate of it, on the visible or the
    // hidden side. Piece and full curve are separate objects, so sorting can move one without
    // touching the other. Bit 1 of `kindFlags` marks a transition line.
    auto vestige = [&](MbCurve2D* full, bool visiblePiece, bool transition) {
        MdCurveVestige* v = new MdCurveVestige;
        v->full = full;
        if (visiblePiece)
            v->visible.Add(full->Duplicate());
        else
            v->hidden.Add(full->Duplicate());
        v->kindFlags = transition ? 1 : 0;
        table.Add(v);
        return v;
    };
    vestige(new MbLineSeg(MbCartPoint(0, 0), MbCartPoint(1, 0)), true, false);
    vestige(new MbLineSeg(MbCartPoint(0, 1), MbCartPoint(1, 1)), false, false);
    MdCurveVestige* degenerate = vestige(new MbLineSeg(MbCartPoint(3, 3), MbCartPoint(3, 3)), true, false);
    vestige(new MbLineSeg(MbCartPoint(0, 2), MbCartPoint(1, 2)), true, true);
    // An entry with a full curve but no pieces on either side.
    MdCurveVestige* whole = new MdCurveVestige;
    whole->full = new MbLineSeg(MbCartPoint(0, 3), MbCartPoint(1, 3));
    table.Add(whole);
    PArray<MbCurve2D> visible, hidden, transition;
    // Mode 1: no hidden destinations; hidden pieces are dropped.
    FlatProjector::SortVestigeCurves(table, visible, nullptr, &transition, nullptr);
    // Of the five entries one piece lands here. The hidden piece has no destination, the
    // degenerate one is skipped, the transition piece goes to its own array, and the entry without
    // pieces adds nothing.
    EXPECT_EQ(visible.Count(), 1u);
    EXPECT_EQ(transition.Count(), 1u);
    EXPECT_EQ(hidden.Count(), 0u);
    // The skipped entry keeps its full curve, while the one without pieces has lost its own: after
    // sorting, the table can no longer be relied on for full projections.
    EXPECT_NE(degenerate->GetFullProjection(), nullptr);
    EXPECT_EQ(whole->GetFullProjection(), nullptr);
    EXPECT_EQ(visible.Delta(), 1);

    MdVestigeTable big;
    for (int i = 0; i < 1000; ++i) big.Add(new MdCurveVestige);
    FlatProjector::SortVestigeCurves(big, visible, &hidden, nullptr, nullptr);
    // The arrays' growth step follows the size of the table: 1 for the five entries above, 5 for
    // these thousand. The entries are empty, so the step changes even when no curve is added.
    EXPECT_EQ(visible.Delta(), 5);
    EXPECT_EQ(hidden.Delta(), 5);
}

} // namespace

}  // namespace projector_test
