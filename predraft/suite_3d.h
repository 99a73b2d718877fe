#pragma once

// What the cut-line sketch asks of the suite's 3D modules: the 3D document
// with its fragments and its part solid, the 3D editor that shows the
// document in its 3D windows and takes a sketch into editing, the planar
// sketch itself and the visual editor that shows it. The 3D modules are
// absent here; these classes keep just what the drawing preparation relies
// on, over the model read from STEP and the drawing library's views.

#include <cstdint>
#include <memory>
#include <vector>

#include "drawing/model/abstract_view.h"
#include "drawing/model/doc_options.h"
#include "platform/suite/model3d.h"
#include "predraft/suite_2d.h"

class D3Window;
class D3Document;
class GrSketchVisualEditor;

using MbPlacement3D = suite::Placement3D;

// A fragment of a 3D document: a small drawing of its own with its drawing
// options (a copy of the sketch defaults) and its view.
class MdFragment {
public:
    MdFragment();
    MdFragment(const MdFragment&) = delete;
    MdFragment& operator=(const MdFragment&) = delete;
    ~MdFragment();

    DocDrawOpt* GetDrawOptions() const { return options.get(); }
    MdAbstractView& GetView() { return view; }

private:
    class View : public MdAbstractView {};
    std::unique_ptr<DocDrawOpt> options;
    View view;
};

// The fragments of a 3D document; it owns them.
class MdFragmentsContainer {
public:
    MdFragment* NewFragment();
    size_t Count() const { return fragments.size(); }

private:
    std::vector<std::unique_ptr<MdFragment>> fragments;
};

// The answer of a sketch's planar query: three words and a byte.
struct SketchPlaneRecord {
    uint32_t a = 0, b = 0, c = 0;
    uint8_t d = 0;
};

// The suite's planar sketch: a fragment on a plane of the 3D document. Cut
// lines are drawn into the fragment's view; projections of model edges go
// there too, as thin curves (drawing aids).
class Sketch : public DraftSketch {
public:
    Sketch(MdFragmentsContainer& container, const MbPlacement3D& placement);
    ~Sketch() override;

    const MbPlacement3D& GetPlacement() const { return placement; }
    void SetPlacement(const MbPlacement3D& p) { placement = p; }
    MdFragment& GetFragment() { return *fragment; }
    MdAbstractView* GetFragmentView() override { return &fragment->GetView(); }

    // Adds the projection of an edge of the component (already in the frame
    // of the placement) as a drawing aid.
    void AddProjectionOf(const suite::Edge2D& edge, D3Document& component, const MbPlacement3D& place, void*,
                         void*);
    // The count of projections added since the sketch was made or emptied.
    int projections = 0;

    // The planar query beside the plane setting.
    virtual const SketchPlaneRecord& GetPlaneRecord() const { return plane; }
    virtual void EditingEnd() {}
    // The sketch query after EditingEnd.
    virtual uint32_t GetEditingWord() const { return 1; }

protected:
    // The sketch's own state word.
    uint32_t state = 0;

private:
    MbPlacement3D placement;
    MdFragment* fragment;
    SketchPlaneRecord plane{1, 0, 0, 0};
};

// The 3D document: its fragments and the model.
class D3Document {
public:
    explicit D3Document(const suite::Model3D* model) : model(model) {}
    MdFragmentsContainer& GetFrgContainer() { return fragments; }
    // The edited part's solid: the model of a part, none for an assembly or
    // an empty document.
    const suite::Model3D* GetPartSolid() const { return model && !model->IsAssembly() ? model : nullptr; }
    const suite::Model3D* model;

private:
    MdFragmentsContainer fragments;
};

// The 3D editor of a document: its 3D windows, and the sketch it edits.
class D3Editor {
public:
    explicit D3Editor(const suite::Model3D* model) : document(model) {}
    std::vector<D3Window*>& GetWindows() { return windows; }
    bool IsAssembly() const { return document.model && document.model->IsAssembly(); }
    D3Document& GetDocument() { return document; }
    // Takes the sketch of the visual editor into editing; true when it did.
    bool EditSketch(GrSketchVisualEditor& editor);
    // Ends the sketch editing.
    void EndSketchEditing();

    std::vector<D3Window*> windows;
    D3Document document;
    GrSketchVisualEditor* editing = nullptr;
    // The editor refuses sketches (another edit is under way).
    bool refuse = false;
};

// The visual editor that shows a sketch in the 3D windows.
class GrSketchVisualEditor {
public:
    // Flags.
    static constexpr uint32_t kInputStarts = 0x02;

    // With `owns` the editor deletes the sketch when it goes.
    GrSketchVisualEditor(D3Editor* editor, Sketch* sketch, bool owns);
    GrSketchVisualEditor(const GrSketchVisualEditor&) = delete;
    GrSketchVisualEditor& operator=(const GrSketchVisualEditor&) = delete;
    virtual ~GrSketchVisualEditor();

    Sketch* GetSketch() const { return sketch; }
    D3Editor* GetEditor() const { return editor; }
    // Deletes every object of the sketch.
    void DeleteAll();
    void HideInAllWindows() { shown = false; }

    uint32_t flags = 0;
    bool shown = false;

private:
    D3Editor* editor;
    Sketch* sketch;
    bool owns;
};
