// The cut-line sketch on the model's 3D windows, the fragment's cut-line
// settings, the cut-line input child and the status panel shown meanwhile.

#include <gtest/gtest.h>

#include "platform/suite/status_panel.h"
#include "platform/suite/symbol_input.h"
#include "platform/ui/modal.h"
#include "predraft/make_predraft.h"
#include "predraft/sketch.h"
#include "tests/predraft/predraft_fixture.h"
#include "tests/support/temp_dir.h"

namespace sketch_test {

using namespace predraft_test;
using suite::Model3D;

namespace {

constexpr int kFront = 1, kTop = 3;

// The Cyrillic capitals А, Б, В in the system's code page.
const std::string kA = "\xC0", kB = "\xC1", kV = "\xC2";

int Count(const List<TaSimpObj>& list) { return int(list.Count()); }

uint8_t ItemFlags(const ItOptionItem& item) { return item.GetFlags(); }

// A model shown by one 3D editor in three windows: the active one and a
// second on the front projection, a third on the top one.
struct Scene {
    explicit Scene(int solids = 1) : model(Block(dir, solids)) {
        EXPECT_NE(model, nullptr);
        editor = std::make_unique<D3Editor>(model.get());
        for (int i = 0; i < 3; ++i) {
            windows.push_back(std::make_unique<D3Window>(model.get()));
            windows.back()->editor = editor.get();
            windows.back()->projection = i < 2 ? kFront : kTop;
            editor->windows.push_back(windows.back().get());
            manager.windows.push_back(windows.back().get());
        }
        manager.current = 0;
    }
    D3Window& Active() { return *windows[0]; }

    z5test::TempDir dir;
    std::unique_ptr<Model3D> model;
    std::unique_ptr<D3Editor> editor;
    std::vector<std::unique_ptr<D3Window>> windows;
    PrManager manager;
};

SectionParameters* Cut(DraftViewParameters& view, std::initializer_list<MbCartPoint> points,
                       const std::string& name) {
    auto* s = new SectionParameters(nullptr, 0);
    PlainView plane;
    s->SetCutLine(NewCut(&plane, points, name.c_str()));
    view.AddSectionItem(s);
    return s;
}

} // namespace

TEST(CutLineSketch, InputOnAnotherViewTurnsTheOtherWindowsAndEmptiesTheSketch) {
    Scene scene;
    DraftParameters params;
    DraftViewParameters& front = *params.SelectView(kFront);
    DraftViewParameters& top = *params.SelectView(kTop);
    Cut(front, {{-30, 0}, {30, 0}}, kA);
    GrSketchVisualEditor* editor = nullptr;

    ASSERT_TRUE(PrepareCutLineSketch(scene.Active(), front, editor));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(scene.editor->editing, editor);
    EXPECT_EQ(editor->flags & GrSketchVisualEditor::kInputStarts, GrSketchVisualEditor::kInputStarts);
    // Only the window on another projection turned; the active one was on it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(scene.windows[i]->sceneResets, 0) << i;
        EXPECT_TRUE(scene.windows[i]->invalidations.empty()) << i;
        EXPECT_TRUE(scene.windows[i]->updates.empty()) << i;
    }
    EXPECT_EQ(scene.windows[2]->projection, kFront);
    EXPECT_EQ(scene.windows[2]->sceneResets, 1);
    EXPECT_EQ(scene.windows[2]->invalidations, std::vector<bool>{false});
    EXPECT_TRUE(scene.windows[2]->updates.empty());
    Sketch* sketch = editor->GetSketch();
    ASSERT_NE(dynamic_cast<SketchForPreDraft*>(sketch), nullptr);
    MbPlacement3D place;
    std::string name;
    ASSERT_TRUE(scene.Active().GetProjectionParameters(kFront, place, name));
    EXPECT_EQ(sketch->GetPlacement().z.y, place.z.y);
    // A box seen from the front: its outline, the edges behind on it.
    const MdObjectsList& objects = sketch->GetFragmentView()->GetObjects();
    EXPECT_GE(sketch->projections, 4);
    EXPECT_EQ(Count(objects.GeoObjects()), sketch->projections);
    EXPECT_EQ(Count(objects.AnnObjects()), 1);

    // The next input, on the top view: every window turns, the active one is
    // asked to update, and the sketch is emptied before it is filled again.
    scene.editor->editing = nullptr;
    ASSERT_TRUE(PrepareCutLineSketch(scene.Active(), top, editor));
    EXPECT_EQ(editor->GetSketch(), sketch);
    EXPECT_EQ(scene.editor->GetDocument().GetFrgContainer().Count(), 1u);
    for (auto& w : scene.windows) EXPECT_EQ(w->projection, kTop);
    EXPECT_EQ(scene.windows[0]->updates, std::vector<unsigned>{0x40});
    EXPECT_EQ(scene.windows[0]->sceneResets, 1);
    EXPECT_EQ(scene.windows[1]->sceneResets, 1);
    EXPECT_TRUE(scene.windows[1]->updates.empty());
    EXPECT_EQ(scene.windows[2]->sceneResets, 2);
    ASSERT_TRUE(scene.Active().GetProjectionParameters(kTop, place, name));
    EXPECT_EQ(sketch->GetPlacement().z.z, place.z.z);
    EXPECT_EQ(Count(objects.AnnObjects()), 0);
    EXPECT_EQ(Count(objects.GeoObjects()), sketch->projections);
    EXPECT_GE(sketch->projections, 4);

    // An unknown projection or a refusing editor start no input.
    DraftViewParameters unknown(99);
    EXPECT_FALSE(PrepareCutLineSketch(scene.Active(), unknown, editor));
    scene.editor->refuse = true;
    EXPECT_FALSE(PrepareCutLineSketch(scene.Active(), front, editor));
    delete editor;
}

TEST(CutLineSketch, AnAssemblyGetsNoEdgesAndTheSketchItsOwnAnswers) {
    Scene scene(2);
    DraftParameters params;
    GrSketchVisualEditor* editor = nullptr;
    ASSERT_TRUE(PrepareCutLineSketch(scene.Active(), *params.SelectView(kFront), editor));
    Sketch* sketch = editor->GetSketch();
    EXPECT_EQ(sketch->projections, 0);
    EXPECT_EQ(sketch->GetFragmentView()->GetObjects().Count(), 0);
    const SketchPlaneRecord& zero = sketch->GetPlaneRecord();
    EXPECT_EQ(zero.a | zero.b | zero.c | zero.d, 0u);
    EXPECT_EQ(sketch->GetEditingWord(), 0u);
    delete editor;
}

TEST(CutLineSketch, FragmentTakesTheProjectCutLineSettings) {
    DocDrawOpt project(false), fragment(true);
    // The defaults: 15.0, 12.0 and the cut-line style.
    EXPECT_FLOAT_EQ(float(project.f14095), 15.0f);
    EXPECT_FLOAT_EQ(float(project.f14098), 12.0f);
    EXPECT_STREQ(project.TextStyle(9)->DefaultText(), "10.0 14.0 0 0 \xCB\xE8\xED\xE8\xFF "
                                                      "\xF0\xE0\xE7\xF0\xE5\xE7\xE0/\xF1\xE5\xF7\xE5\xED\xE8\xFF_");
    project.f14095 = 20.0f;
    project.TextStyle(9)->name = "X";
    fragment.f14095.SetModified(false);
    fragment.f14098.SetModified(false);
    fragment.TextStyle(9)->SetModified(false);
    const uint8_t sameBefore = ItemFlags(fragment.f14098);
    CopyCutLineOptions(fragment, project);
    // The size that differs is copied and marked changed.
    EXPECT_FLOAT_EQ(float(fragment.f14095), 20.0f);
    EXPECT_TRUE(fragment.f14095.IsModified());
    EXPECT_FALSE(fragment.f14095.IsDefault());
    // The one that is the same is left alone.
    EXPECT_EQ(ItemFlags(fragment.f14098), sameBefore);
    EXPECT_FALSE(fragment.f14098.IsModified());
    EXPECT_EQ(fragment.TextStyle(9)->name, "X");
    EXPECT_TRUE(fragment.TextStyle(9)->IsModified());
    EXPECT_FALSE(fragment.TextStyle(9)->IsDefault());

    // The sketch's fragment gets the project's settings when it is made.
    Scene scene;
    DraftParameters params;
    const float saved = GrDocOpt::prjOpt->f14098.value;
    GrDocOpt::prjOpt->f14098.value = 9.0f;
    GrSketchVisualEditor* editor = nullptr;
    ASSERT_TRUE(PrepareCutLineSketch(scene.Active(), *params.SelectView(kFront), editor));
    GrDocOpt::prjOpt->f14098.value = saved;
    const DocDrawOpt* options = editor->GetSketch()->GetFragment().GetDrawOptions();
    ASSERT_NE(options, nullptr);
    EXPECT_FLOAT_EQ(float(options->f14098), 9.0f);
    EXPECT_FLOAT_EQ(float(options->f14095), 15.0f);
    EXPECT_EQ(options->TextStyle(9)->name, GrDocOpt::prjOpt->TextStyle(9)->name);
    delete editor;
}

namespace {

// The process on the scene, its options dialog choosing the front view with
// the given sections and answering "&Добавить" first, then "Отмена".
struct Command {
    explicit Command(Scene& scene) : scene(scene) {
        ApMakePreDraft::Host host;
        host.options = [this](D3Window*, DraftParameters* params) {
            if (dialogs++ == 0) params->active = params->SelectView(kFront);
            seen.push_back(params->FindView(kFront)->sections.Count());
            return dialogs == 1 ? ApMakePreDraft::kResultAdd : 2;
        };
        process = std::make_unique<ApMakePreDraft>(nullptr, 0, host);
        process->manager = &scene.manager;
    }
    ApMainSymbol* Child() const { return reinterpret_cast<ApMainSymbol*>(process->params[0].GetValue()); }

    Scene& scene;
    int dialogs = 0;
    std::vector<uint32_t> seen;
    std::unique_ptr<ApMakePreDraft> process;
};

} // namespace

TEST(CutLineInput, TheChildDrawsTheCutLineAndTheAcceptTakesTheNewLastOne) {
    Scene scene;
    Command command(scene);
    ApMakePreDraft& p = *command.process;
    p.Start();
    DraftViewParameters& front = *p.parameters->FindView(kFront);
    Cut(front, {{-30, 0}, {30, 0}}, kA);
    Cut(front, {{-30, 2}, {30, 2}}, kB);
    p.pending = 0x5A;
    p.Command(ApMakePreDraft::kAdd);

    ASSERT_EQ(p.State(), 1);
    ApMainSymbol* child = command.Child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(p.params[0].kind, 14);
    EXPECT_EQ(p.params[0].data, 0x5Au);
    EXPECT_TRUE(p.params[0].valueFlag);
    EXPECT_EQ(p.pending, 0u);
    EXPECT_EQ(child->messageNumber, 18002u);
    EXPECT_EQ(child->parent, &p);
    EXPECT_EQ(child->command, ApMakePreDraft::kAdd);
    // Named cut lines exist: the child gets a new designation.
    EXPECT_TRUE(child->named);
    EXPECT_EQ(child->name, kV);
    EXPECT_EQ(scene.Active().updates, std::vector<unsigned>{0x120});
    ASSERT_NE(p.sketchEditor, nullptr);
    EXPECT_EQ(scene.editor->editing, p.sketchEditor);
    EXPECT_TRUE(p.sketchEditor->shown);
    EXPECT_EQ(Count(p.sketchEditor->GetSketch()->GetFragmentView()->GetObjects().AnnObjects()), 2);
    // State 1 again while the child runs starts nothing new.
    p.Command(ApMakePreDraft::kAdd);
    EXPECT_EQ(command.Child(), child);

    p.host.cutLine = {{0, -20}, {0, 20}};
    child->Input();
    // The accept took the new line, the last one, and showed the dialog again.
    EXPECT_EQ(p.State(), 0);
    EXPECT_TRUE(p.flags & PrProcess::kAccepted);
    EXPECT_EQ(command.seen, (std::vector<uint32_t>{0, 3}));
    ASSERT_EQ(front.sections.Count(), 3u);
    SectionParameters* added = front.sections[2];
    std::string name;
    added->GetName(name, false);
    EXPECT_EQ(name, kV);
    ASSERT_NE(added->cutLine, nullptr);
    EXPECT_EQ(added->cutLine->points[0].x, 0.0);
    EXPECT_EQ(added->cutLine->points[0].y, -20.0);
    EXPECT_FALSE(p.sketchEditor->shown);
    EXPECT_EQ(scene.editor->editing, nullptr);
    EXPECT_FALSE(p.stateBits & ApMakePreDraft::kSketchShown);
    // Drawing again once stopped does nothing.
    child->Input();
    EXPECT_EQ(front.sections.Count(), 3u);
}

TEST(CutLineInput, FirstLineUnnamedBadInputBeepsAndStateZeroFollows) {
    struct Case {
        const char* what;
        std::vector<MbCartPoint> line;
        bool taken; // the designation is already a section's
        size_t sections;
        size_t beeps;
    } cases[] = {
        {"named by the accept", {{-30, 0}, {30, 0}}, false, 1, 0},
        {"one point", {{-30, 0}}, false, 0, 1},
        {"no line", {}, false, 0, 1},
    };
    for (const Case& c : cases) {
        Scene scene;
        Command command(scene);
        ApMakePreDraft& p = *command.process;
        p.Start();
        p.Command(ApMakePreDraft::kAdd);
        ApMainSymbol* child = command.Child();
        ASSERT_NE(child, nullptr) << c.what;
        // No named cut lines yet: no proposal.
        EXPECT_FALSE(child->named) << c.what;
        p.host.cutLine = c.line;
        plat::MessageBeepLog().clear();
        child->Input();
        EXPECT_EQ(p.State(), 0) << c.what;
        EXPECT_EQ(plat::MessageBeepLog().size(), c.beeps) << c.what;
        const DraftViewParameters& front = *p.parameters->FindView(kFront);
        ASSERT_EQ(front.sections.Count(), c.sections) << c.what;
        if (c.sections) {
            std::string name;
            front.sections[0]->GetName(name, false);
            EXPECT_EQ(name, kA) << c.what;
        }
    }
}

TEST(CutLineInput, TakenDesignationBeepsAndNoEditorStartsNoChild) {
    Scene scene;
    Command command(scene);
    ApMakePreDraft& p = *command.process;
    p.Start();
    Cut(*p.parameters->FindView(kFront), {{-30, 0}, {30, 0}}, kV);
    p.Command(ApMakePreDraft::kAdd);
    // The child proposes А; the user typed the designation of the section
    // already there.
    ApMainSymbol* child = command.Child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name, kA);
    child->name = kV;
    p.host.cutLine = {{0, -20}, {0, 20}};
    plat::MessageBeepLog().clear();
    child->Input();
    EXPECT_EQ(plat::MessageBeepLog().size(), 1u);
    EXPECT_EQ(p.parameters->FindView(kFront)->sections.Count(), 1u);

    // Accepted while the user has not finished: the child is stopped and
    // nothing is taken; the next input gets a new child.
    p.Command(ApMakePreDraft::kAdd);
    ApMainSymbol* unfinished = command.Child();
    ASSERT_NE(unfinished, nullptr);
    p.Command(ApMakePreDraft::kCreate);
    EXPECT_TRUE(unfinished->stopped);
    EXPECT_EQ(command.Child(), nullptr);
    EXPECT_EQ(p.State(), 0);
    EXPECT_EQ(plat::MessageBeepLog().size(), 2u);
    p.Command(ApMakePreDraft::kAdd);
    ASSERT_NE(command.Child(), nullptr);
    EXPECT_NE(command.Child(), unfinished);
    p.host.cutLine.clear();
    command.Child()->Input();
    EXPECT_EQ(plat::MessageBeepLog().size(), 3u);

    // The 3D editor refuses the sketch: no child, no sketch shown.
    scene.editor->refuse = true;
    scene.Active().updates.clear();
    p.Command(ApMakePreDraft::kAdd);
    EXPECT_EQ(command.Child(), nullptr);
    EXPECT_FALSE(p.stateBits & ApMakePreDraft::kSketchShown);
    EXPECT_TRUE(scene.Active().updates.empty());
}

namespace {

// The status-bar owner in slot 2 with its location parameters, and the
// environment entry the panel is made from.
struct PanelOwner {
    PanelOwner() : owner(nullptr, 1) {
        GetStatusBarLocationAlias().Clear();
        GetStatusBarLocationEnv().Clear();
        GetStatusBarLocationEnv().Add(18820);
        owner.params.emplace_back(13171);
        owner.params.emplace_back(13172);
        Location().value = 0x55;
        Location().flags = 0x0100 | 0x0001;
        manager.slots = {nullptr, nullptr, &owner};
        manager.windows.push_back(&window);
        manager.current = 0;
    }
    ~PanelOwner() {
        GetStatusBarLocationAlias().Clear();
        GetStatusBarLocationEnv().Clear();
    }
    PrParam& Location() { return owner.params[0]; }
    PrParam& Panel() { return owner.params[1]; }

    PrMasterProcess owner;
    D3Window window{nullptr};
    PrManager manager;
};

} // namespace

TEST(PreDraftStatusPanel, ShowingSavesTheLocationAndRemovingRestoresItOnce) {
    PanelOwner panel;
    ApMakePreDraft p(nullptr, 2, {});
    p.manager = &panel.manager;

    p.ShowStatusPanel(false);
    EXPECT_EQ(p.savedLocation, 0x55u);
    ItAlias* alias = GetStatusBarLocationAlias()[13172];
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->holder, GetStatusBarLocationEnv()[18820]);
    EXPECT_EQ(alias->resource, 916u);
    PrParam& location = panel.Location();
    EXPECT_EQ(location.GetValue(), reinterpret_cast<uintptr_t>(alias));
    EXPECT_FALSE(location.valueFlag);
    EXPECT_EQ(location.flags, 0x0080u | 0x0001u);
    EXPECT_EQ(location.aliases, reinterpret_cast<uintptr_t>(&GetStatusBarLocationAlias()));
    EXPECT_EQ(location.state, 3);
    // Shown again, the panel's alias is found, not made anew.
    location.value = 0x55;
    p.ShowStatusPanel(false);
    EXPECT_EQ(GetStatusBarLocationAlias().Count(), 1u);
    EXPECT_EQ(location.GetValue(), reinterpret_cast<uintptr_t>(alias));

    // The removal restores the saved location through the panel parameter;
    // the alias goes back to its container.
    panel.Panel().value = reinterpret_cast<uintptr_t>(alias);
    p.ShowStatusPanel(true);
    EXPECT_EQ(panel.Panel().GetValue(), 0x55u);
    EXPECT_FALSE(panel.Panel().valueFlag);
    EXPECT_EQ(panel.Panel().state, 3);
    EXPECT_EQ(panel.window.updates, std::vector<unsigned>{0x1FF});
    EXPECT_EQ(GetStatusBarLocationAlias()[13172], alias);
    EXPECT_EQ(p.savedLocation, 0u);
    // A second removal does nothing.
    panel.Panel().value = 0x77;
    p.ShowStatusPanel(true);
    EXPECT_EQ(panel.Panel().GetValue(), 0x77u);
    EXPECT_EQ(panel.window.updates.size(), 1u);

    // An alias of no container is deleted (the sanitizer sees a leak else).
    location.value = 0x55;
    p.ShowStatusPanel(false);
    panel.Panel().value = reinterpret_cast<uintptr_t>(new ItAlias(13172, nullptr, 916));
    p.ShowStatusPanel(true);
    EXPECT_EQ(panel.Panel().GetValue(), 0x55u);
}

TEST(PreDraftStatusPanel, WithoutOwnerParameterOrPanelNothingChanges) {
    struct Case {
        const char* what;
        unsigned slot;
        bool location;
        bool environ;
        // The saved location goes to the panel parameter all the same.
        bool restored;
    } cases[] = {
        {"no owner", 5, true, true, false},
        {"no location parameter", 2, false, true, false},
        {"no alias and no environment entry", 2, true, false, true},
    };
    for (const Case& c : cases) {
        PanelOwner panel;
        if (!c.location) panel.Location().id = 1;
        if (!c.environ) GetStatusBarLocationEnv().Clear();
        ApMakePreDraft p(nullptr, c.slot, {});
        p.manager = &panel.manager;
        p.ShowStatusPanel(false);
        EXPECT_EQ(panel.Location().GetValue(), 0x55u) << c.what;
        EXPECT_EQ(panel.Location().flags, 0x0101u) << c.what;
        EXPECT_EQ(GetStatusBarLocationAlias().Count(), 0u) << c.what;
        p.ShowStatusPanel(true);
        EXPECT_EQ(panel.Panel().GetValue(), c.restored ? 0x55u : 0u) << c.what;
        EXPECT_EQ(panel.window.updates.size(), c.restored ? 1u : 0u) << c.what;
    }
}

TEST(PreDraftStatusPanel, TheCommandShowsThePanelForTheInputAndRemovesItOnStop) {
    Scene scene;
    PanelOwner panel;
    scene.manager.slots = panel.manager.slots;
    Command command(scene);
    ApMakePreDraft& p = *command.process;
    p.panelSlot = 2;
    p.Start();
    EXPECT_EQ(p.savedLocation, 0u);
    p.Command(ApMakePreDraft::kAdd);
    EXPECT_EQ(p.savedLocation, 0x55u);
    EXPECT_EQ(panel.Location().GetValue(), reinterpret_cast<uintptr_t>(GetStatusBarLocationAlias()[13172]));
    EXPECT_TRUE(p.stateBits & ApMakePreDraft::kSketchShown);
    p.Finish();
    EXPECT_TRUE(p.stopped);
    EXPECT_EQ(p.savedLocation, 0u);
    EXPECT_EQ(panel.Panel().GetValue(), 0x55u);
    EXPECT_EQ(scene.editor->editing, nullptr);
    EXPECT_FALSE(p.stateBits & ApMakePreDraft::kSketchShown);
}

}  // namespace sketch_test
