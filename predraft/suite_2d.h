#pragma once

// What the drawing preparation asks of the suite's 2D sheet modules: the
// sketch that takes the cut lines, the editor of a drawing view being filled,
// the hatching of cut faces. The sheet modules are absent here; the process
// that drives the preparation supplies these objects, tests supply recording
// fakes.

#include <string>

#include "geometry/contours/contour.h"
#include "geometry/curves/mb_rect.h"
#include "drawing/symbols/hatch_data.h"
#include "storage/containers/parray.h"

class MdAbstractView;
class MdViewObj;

// The sketch on the projection plane that the user draws cut lines on: its
// fragment's view, and the fragment's change bracket.
class DraftSketch {
public:
    virtual ~DraftSketch() = default;
    virtual MdAbstractView* GetFragmentView() = 0;
    virtual void OpenChange() {}
    virtual void CloseChange() {}
};

// The drawing view of a sheet as the preparation fills it.
class MdDocumentView {
public:
    virtual ~MdDocumentView() = default;
    // The extent of the view's own objects; empty for an empty view.
    virtual void GetSelfGabarit(MbRect& r, bool detailed) const = 0;
    // The view that the objects belong to.
    virtual MdAbstractView& GetView() = 0;
    // A user view of a sheet has a name that a section's title extends.
    virtual bool IsUserSheetView() const { return false; }
    virtual std::string GetName() const { return std::string(); }
    virtual void SetName(const std::string&) {}
};

// The contours of one model component's cut faces.
struct MdDetailHatchContour {
    explicit MdDetailHatchContour(int n) : number(n) {}
    int number;
    PArray<MbContour> loops{0, 1, true};
};

// Hatch contours kept sorted by number; a second contour with a number
// already present is not taken.
class MdDetailHatchContours : public PArray<MdDetailHatchContour> {
public:
    MdDetailHatchContours() : PArray<MdDetailHatchContour>(0, 1, true) {}
    // False (the contour not taken) for a number already present.
    bool AddSorted(MdDetailHatchContour* contour) {
        uint32_t i = 0;
        while (i < Count() && (*this)[i]->number < contour->number) ++i;
        if (i < Count() && (*this)[i]->number == contour->number) return false;
        InsertAt(i, contour);
        return true;
    }
};

// One hatched component of one view: its number, the hatch chosen for it
// (owned; null for a colour fill) and colour, and the hatch object put into
// the view (the view's; null when none was made).
struct DetailHatch {
    int number = 0;
    GrHatchNumbData* hatch = nullptr;
    unsigned colour = 0;
    MdViewObj* object = nullptr;
    ~DetailHatch() { delete hatch; }
};

// The hatch records of one view.
using DetailHatches = PArray<DetailHatch>;

// The editor of the drawing view being filled.
class MdViewEditor {
public:
    virtual ~MdViewEditor() = default;
    virtual MdDocumentView& GetDocumentView() = 0;
    // The view takes the object.
    virtual void AddObj(MdViewObj* object, bool redraw, void* undo) = 0;
    // The view takes every object of the list.
    virtual void AddObjects(RPArray<MdViewObj>& objects, bool redraw, bool select, void* undo) = 0;
    // The record of a hatched cut contour, with the hatch object when the
    // hatching can make one.
    virtual DetailHatch* MakeDetailHatch(const GrHatchNumbData* hatch, unsigned colour,
                                         const MdDetailHatchContour& contour) = 0;
};

// The hatch for a component: the one it got in an earlier view when it has
// one there, else the given hatch and colour. The hatch returned is new and
// the caller's (null for a colour fill).
GrHatchNumbData* GetStyleForHatch(int component, const FDPArray<DetailHatches>& earlier, const GrHatchNumbData* hatch,
                                  unsigned colour, unsigned& outColour);
