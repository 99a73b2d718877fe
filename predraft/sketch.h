#pragma once

// The cut-line sketch: the planar sketch the user draws a cut line on, laid
// in the projection plane of the view being given a section, with the
// model's edges projected onto it as drawing aids and copies of the view's
// earlier cut lines. One sketch serves every cut-line input of a command.

#include <string>
#include <vector>

#include "geometry/curves/mb_cart_point.h"
#include "predraft/suite_3d.h"

class D3Window;
class DraftViewParameters;
class MdCutLine;

class SketchForPreDraft : public Sketch {
public:
    SketchForPreDraft(MdFragmentsContainer& container, const MbPlacement3D& placement);
    ~SketchForPreDraft() override;

    const SketchPlaneRecord& GetPlaneRecord() const override { return zero; }
    uint32_t GetEditingWord() const override { return state; }

private:
    // Never changes.
    SketchPlaneRecord zero;
};

// Adds the projection of every edge of the part's solid to the sketch;
// nothing without a solid.
void ProjectPartEdgesToSketch(Sketch& sketch, D3Editor& editor);

// Gives a sketch fragment's drawing options the project's cut-line settings:
// the two cut-line sizes, each copied when it differs (and then marked
// changed), and the cut-line text style.
void CopyCutLineOptions(DocDrawOpt& fragment, const DocDrawOpt& project);

// Prepares the sketch for a cut-line input on the view, the active window's
// 3D editor showing it: every 3D window is turned to the view's projection,
// the sketch is made (or emptied and moved to that plane), the part's edges
// and the view's cut lines are put on it, and the 3D editor is asked to take
// it into editing. `editor` holds the sketch's visual editor from the first
// call on. True when the 3D editor took the sketch; false without the
// projection or a 3D editor, or when it refused.
bool PrepareCutLineSketch(D3Window& active, const DraftViewParameters& view, GrSketchVisualEditor*& editor);

// What the symbol input makes of the points the user clicked: a cut line in
// the sketch's view, with the designation when one is given. Null (nothing
// drawn) for fewer than two points.
MdCutLine* DrawCutLine(DraftSketch& sketch, const std::vector<MbCartPoint>& points, const std::string* name);
