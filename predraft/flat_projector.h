#pragma once

// The flat projector: the 2D content of one drawing view made from the 3D
// model. A plain view is the hidden-line projection of the model's solids; a
// section or cut view is the model sectioned along a cut line. The result is
// kept as four arrays of kernel curves (visible, hidden, transition, hidden
// transition) and, for a section, the contours of the cut faces, until the
// sheet builder has it fill a drawing view.

#include <string>

#include "platform/suite/model3d.h"
#include "predraft/draft_params.h"
#include "predraft/suite_2d.h"
#include "storage/containers/parray.h"
#include "storage/containers/sarray.h"

class MbCurve2D;
class MbCartPoint;

// The placement of a projection plane.
using MbPlacement3D = suite::Placement3D;

// The kernel curve of a projected edge, or null for one that makes none.
MbCurve2D* MakeFlatCurve(const suite::Edge2D& edge);

// Appends the 2D curves of the model's edges projected onto the plane to
// each array given (the arrays own them). With removeHidden false every edge
// counts as visible; a null array takes nothing.
void DetachVisialLines(const suite::Model3D& model, const MbPlacement3D& place, bool exploded,
                       PArray<MbCurve2D>* visible, PArray<MbCurve2D>* hidden, PArray<MbCurve2D>* transition,
                       PArray<MbCurve2D>* hiddenTransition, bool removeHidden);

// An entry of a section's vestige table.
class MdVestige {
public:
    virtual ~MdVestige() = default;
    // 1 for a curve vestige.
    virtual int Kind() const = 0;
};

// The projection of one edge of a cut view: its whole projection, the pieces
// of it that are seen and hidden, and kind flags (the two low bits 1 for a
// smooth transition edge).
class MdCurveVestige : public MdVestige {
public:
    MdCurveVestige() = default;
    MdCurveVestige(const MdCurveVestige&) = delete;
    MdCurveVestige& operator=(const MdCurveVestige&) = delete;
    ~MdCurveVestige() override;
    int Kind() const override { return 1; }
    MbCurve2D* GetFullProjection() const { return full; }
    // Hands the whole projection over: the vestige forgets it.
    void ClearFullProjection() { full = nullptr; }

    MbCurve2D* full = nullptr;
    PArray<MbCurve2D> visible{0, 1, true};
    PArray<MbCurve2D> hidden{0, 1, true};
    uint8_t kindFlags = 0;
};

using MdVestigeTable = PArray<MdVestige>;

// The cutting contour a section was made with.
struct MdDraft3DSectionContour {
    SArray<MbCartPoint> points;
    MbPlacement3D place;
    bool arrowsRight = true;
};

// The section of a model along a cut line.
class Draft3DSectionImp {
public:
    // The contour made by InitContour goes to `contour` (the caller's to
    // destroy); the cut faces' contours go to `contours`.
    Draft3DSectionImp(MdDraft3DSectionContour*& contour, MdDetailHatchContours& contours, bool section);
    // True when the cut line (plane points) is usable.
    bool InitContour(const SArray<MbCartPoint>& points, const MbPlacement3D& place, bool arrowsRight);
    // The vestige table (the caller's) and the cut faces' contours, or null
    // when nothing was cut.
    MdVestigeTable* InitSection(const suite::Model3D& model, SArray<unsigned int>& numbers);
    // The plane the section is seen on, once made.
    const MbPlacement3D& SectionPlace() const { return sectionPlace_; }

private:
    MdDraft3DSectionContour*& contour_;
    MdDetailHatchContours& contours_;
    bool section_;
    MbPlacement3D sectionPlace_;
};

class FlatProjector {
public:
    // Curve styles of the four arrays.
    static constexpr uint16_t kVisibleStyle = 0;
    static constexpr uint16_t kTransitionStyle = 1;
    static constexpr uint16_t kHiddenStyle = 3;
    static constexpr uint16_t kHiddenTransitionStyle = 5;
    // The text kind of a section's title.
    static constexpr int kTitleKind = 12;

    // Projects at once: the section when one is given, else the view.
    FlatProjector(const suite::Model3D& model, const MbPlacement3D& projection, DraftViewParameters* view,
                  const std::string& name, SectionParameters* section);
    FlatProjector(const FlatProjector&) = delete;
    FlatProjector& operator=(const FlatProjector&) = delete;
    ~FlatProjector();

    // Puts the result into the view the editor edits; `hatches` gets the hatch
    // records of a section view.
    void FillView(MdViewEditor& editor, FDPArray<DetailHatches>& hatches);

    double GetScale() const { return view->scale; }
    int GetHiddenMode() const { return view->hidden; }
    bool IsTransitionShown() const { return (view->flags & DraftViewParameters::kTransitionLines) != 0; }
    const std::string& GetName() const { return name; }

    // Distributes the curves of a vestige table; any destination but visible
    // may be null.
    static void SortVestigeCurves(MdVestigeTable& table, PArray<MbCurve2D>& visible, PArray<MbCurve2D>* hidden,
                                  PArray<MbCurve2D>* transition, PArray<MbCurve2D>* hiddenTransition);
    // Drawing objects of the curves in the style, appended to objects; the
    // array is emptied.
    static void MakeViewObjects(PArray<MbCurve2D>& curves, uint16_t style, RPArray<MdViewObj>& objects);

    DraftViewParameters* view;
    SectionParameters* section;
    std::string name;
    PArray<MbCurve2D> visible{0, 2, true};
    PArray<MbCurve2D> hidden{0, 2, true};
    PArray<MbCurve2D> transition{0, 2, true};
    PArray<MbCurve2D> hiddenTransition{0, 2, true};
    MdDetailHatchContours* contours = nullptr;

private:
    void ProjectView(const suite::Model3D& model, const MbPlacement3D& projection);
    void ProjectSection(const suite::Model3D& model, const MbPlacement3D& projection);
    void AddDetailHatches(MdViewEditor& editor, const GrHatchNumbData* hatch, unsigned colour,
                          FDPArray<DetailHatches>& hatches);
};
