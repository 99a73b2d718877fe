// Draft parameters: choosing and unchoosing views, sections and their names
// and hatches, and the accept step that turns a sketch's cut line into a cut.

#include <gtest/gtest.h>

#include "predraft/draft_params.h"
#include "tests/predraft/predraft_fixture.h"

namespace params_test {

using namespace predraft_test;

namespace {

// Deselecting a view moves its object from `chosen` to `other` without destroying it, so choosing
// the number again gives back the same pointer with scale, hidden mode and sections as they were
// left.
TEST(DraftParameters, ViewsComeBackWithTheirSettingsAndKeepTheirOrder) {
    DraftParameters p;
    EXPECT_EQ(p.marginX, 10.0);
    EXPECT_EQ(p.marginY, 10.0);
    DraftViewParameters* front = p.SelectView(1);
    DraftViewParameters* top = p.SelectView(3);
    EXPECT_EQ(p.SelectView(1), front);
    front->scale = 2.5f;
    front->hidden = 2;
    SectionParameters* s = new SectionParameters(nullptr, 7);
    ASSERT_TRUE(front->AddSectionItem(s));
    EXPECT_FALSE(front->AddSectionItem(s));
    EXPECT_TRUE(p.UnselectView(1));
    EXPECT_FALSE(p.UnselectView(1));
    EXPECT_EQ(p.FindView(1), nullptr);
    EXPECT_EQ(p.SelectView(1), front);
    EXPECT_EQ(front->scale, 2.5f);
    EXPECT_EQ(front->hidden, 2);
    ASSERT_EQ(front->sections.Count(), 1u);
    EXPECT_EQ(front->sections[0], s);
    // View 1 was dropped and taken back, so it now stands behind view 3: a view chosen again joins
    // the end of the list instead of regaining its old place.
    ASSERT_EQ(p.chosen.Count(), 2u);
    EXPECT_EQ(p.chosen[0], top);
    p.UnselectAllViews();
    EXPECT_EQ(p.chosen.Count(), 0u);
    // Clearing the choice keeps the order of `chosen`, here 3 and then 1.
    ASSERT_EQ(p.other.Count(), 2u);
    EXPECT_EQ(p.other[0], top);
    EXPECT_EQ(p.other[1], front);
    EXPECT_TRUE(front->RemoveSection(s));
    EXPECT_FALSE(front->RemoveSection(s));
}

TEST(DraftParameters, SectionNamesAndHatches) {
    PlainView view;
    DraftParameters p;
    DraftViewParameters* v = p.SelectView(1);
    SectionParameters* unnamed = new SectionParameters(nullptr, 0);
    SectionParameters* named = new SectionParameters(nullptr, 0);
    named->SetCutLine(NewCut(&view, {{0, 0}, {10, 0}}, "Б"));
    // The line was made with `view` as its owner; `SetCutLine` leaves it with none, so the section
    // can outlive the view it was drawn on.
    EXPECT_EQ(named->cutLine->GetOwner(), nullptr);
    v->AddSectionItem(unnamed);
    v->AddSectionItem(named);
    std::string name;
    // Without a cut line the call fails but still fills the string with "?", so the return value
    // tells a real name from the placeholder.
    EXPECT_FALSE(unnamed->GetName(name, true));
    EXPECT_EQ(name, "?");
    EXPECT_TRUE(named->GetName(name, true));
    EXPECT_EQ(name, "Б");
    DraftViewParameters* other = p.SelectView(2);
    other->AddSectionItem(new SectionParameters(nullptr, 0));
    other->sections[0]->SetCutLine(NewCut(&view, {{0, 0}, {10, 0}}, "В"));
    // View 2 is no longer chosen, yet its "В" must still be listed below: names in deselected
    // views stay taken, since such a view can come back.
    p.UnselectView(2);
    PArray<std::string> names;
    p.GetCutLineNames(names);
    ASSERT_EQ(names.Count(), 2u);
    EXPECT_EQ(*names[0], "Б");
    EXPECT_EQ(*names[1], "В");
    EXPECT_EQ(v->FindSectionByName("Б"), named);
    // "В" exists in view 2, but the lookup by name stays within one view.
    EXPECT_EQ(v->FindSectionByName("В"), nullptr);

    GrHatchNumbData hatch(WsStyleId(3), 2.0f, 45.0f, 0.0f, nullptr, 0x112233, true);
    SectionParameters s(nullptr, 5);
    // Without a hatch the colour argument is taken; with one, below, it is ignored: 11 is passed
    // and `colour` stays 9, while the hatch data keeps its own 0x112233.
    s.SetHatch(nullptr, 9);
    EXPECT_EQ(s.colour, 9u);
    EXPECT_EQ(s.hatch, nullptr);
    s.SetHatch(&hatch, 11);
    EXPECT_EQ(s.colour, 9u);
    ASSERT_NE(s.hatch, nullptr);
    EXPECT_EQ(s.hatch->data.step, 2.0f);
    EXPECT_EQ(s.hatch->data.color, 0x112233u);
}

TEST(DraftParameters, AddSectionTakesTheSketchsLastCutLine) {
    FakeSketch sketch;
    DraftViewParameters v(1);
    DraftViewParameters second(2);
    const std::string proposal = "Г";
    EXPECT_FALSE(v.AddSection(sketch, nullptr, 0, &proposal)); // no cut line
    sketch.Draw({{0, 0}, {5, 0}}, "Д");
    MdCutLine* last = sketch.Draw({{0, 1}, {5, 1}}, nullptr);
    // `Draw` with a null name sets no name, and clearing the designation makes sure that none is
    // left from construction either.
    last->designation.Clear(MdCutLine::kDesignationKind);
    std::string designation;
    last->GetCutLineName(designation, true);
    ASSERT_TRUE(designation.empty());
    EXPECT_FALSE(v.AddSection(sketch, nullptr, 0, nullptr)); // no designation, none proposed
    EXPECT_TRUE(v.AddSection(sketch, nullptr, 4, &proposal));
    // Two refused calls came before this one, so a refusal must not open a change bracket on the
    // sketch.
    EXPECT_EQ(sketch.opened, 1);
    EXPECT_EQ(sketch.closed, 1);
    ASSERT_EQ(v.sections.Count(), 1u);
    std::string name;
    EXPECT_TRUE(v.sections[0]->GetName(name, true));
    EXPECT_EQ(name, "Г");
    EXPECT_NE(v.sections[0]->cutLine, last);
    EXPECT_EQ(v.sections[0]->colour, 4u);
    EXPECT_EQ(v.sections[0]->kind, SectionParameters::kCut);
    // The same designation again in this view is refused, in another allowed.
    EXPECT_FALSE(v.AddSection(sketch, nullptr, 0, nullptr));
    // No proposal is passed and the call still succeeds, so the earlier accept must have written
    // "Г" on the sketch's own line as well as on the section's copy.
    EXPECT_TRUE(second.AddSection(sketch, nullptr, 0, nullptr));

    FakeSketch fresh;
    v.AddCutLinesToSketch(fresh);
    EXPECT_EQ(fresh.view.GetObjects().AnnObjects().Count(), 1);
}

} // namespace

}  // namespace params_test
