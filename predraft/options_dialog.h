#pragma once
// The drawing options dialog "Параметры чертежа": which projections become
// views, each view's scale, hidden lines, transition lines and exploded
// display, the margins between the views, and the sections and cuts of each
// view with their hatching. It edits the drawing parameters in place; its
// result is 1 to build the sheet, 130 to draw a new cut line on the selected
// view (then the parameters' active view), anything else to end.

#include "gui/dialogs.h"
#include "gui/list_box.h"
#include "gui/tree_window.h"
#include "predraft/draft_params.h"
#include "predraft/sheet_builder.h"
#include "predraft/suite_toolkit.h"
#include "storage/containers/sarray.h"

class WsStyleDefinitionContainer;

class DraftOptionsDialog : public SiDialog {
public:
    // Control ids shared by both templates.
    enum : unsigned {
        kViews = 102,
        kScale = 103,
        kScaleLabel = 104,
        kHiddenRemoved = 105,
        kHiddenKept = 106,
        kHiddenShown = 107,
        kTransition = 108,
        kExploded = 109,
        kMarginYSpin = 112,
        kMarginXEdit = 111,
        kMarginXSpin = 110,
        kMarginYEdit = 113,
        kMarginXLabel = 114,
        kMarginYLabel = 115,
        kChooseAll = 117,
        kActiveGroup = 121,
        kHiddenGroup = 122,
        kMarginGroup = 124,
        kSectionGroup = 125,
        kSectionFrame = 126,
        kHatchGroup = 127,
        kSections = 128,
        kRemove = 129,
        kAdd = 130,
        kSection = 131,
        kCut = 132,
        kAngleSpin = 133,
        kAngleEdit = 134,
        kStepSpin = 135,
        kStepEdit = 136,
        kStepLabel = 137,
        kAngleLabel = 138,
        kSample = 139,
        kStyle = 140,
    };
    // Flags.
    static constexpr uint8_t kFilling = 0x01;
    static constexpr uint8_t kExplodedAvailable = 0x02;

    DraftOptionsDialog(D3Window* window, DraftParameters* parameters, WsStyleDefinitionContainer* hatchLibrary,
                       bool assembly);
    ~DraftOptionsDialog() override;

    void SetupWindow() override;
    bool Find(TEventInfo& info, TEqualOperator equal = nullptr) override;
    plat::LRESULT EvNotify(unsigned id, plat::NMHDR& info) override;
    // The up-downs of the margins.
    virtual bool EvMarginXUpDown(const plat::NMUPDOWN& notice);
    virtual bool EvMarginYUpDown(const plat::NMUPDOWN& notice);

    // The view of the tree's selected item when it is chosen; the section at
    // the list's selection in that view.
    DraftViewParameters* SelectedView() const;
    SectionParameters* SelectedSection() const;

    // Handlers.
    void EvChooseAll(unsigned wParam, long lParam);
    plat::LRESULT EvStateNotify(plat::WPARAM wParam, plat::LPARAM lParam);
    plat::LRESULT EvSelectionNotify(plat::WPARAM wParam, plat::LPARAM lParam);
    void EvTransition(unsigned wParam, long lParam);
    void EvExploded(unsigned wParam, long lParam);
    void EvHidden(unsigned wParam, long lParam);
    void EvScale(unsigned wParam, long lParam);
    void EvHatchEdit(unsigned wParam, long lParam);
    void EvKind(unsigned wParam, long lParam);
    void EvStyle(unsigned wParam, long lParam);
    void EvAdd(unsigned wParam, long lParam);
    // "Справка": what the dialog does, in a box of its own (the host has no
    // help file to open).
    void EvHelpButton(unsigned wParam, long lParam);
    void EvRemove(unsigned wParam, long lParam);
    void EvSectionSelection(unsigned wParam, long lParam);
    void EvCreate(unsigned wParam, long lParam);

    static plat::TResponseTableEntry<plat::GENERIC> __entries[];

    SArray<int> viewNumbers{8, 8};
    DraftParameters* parameters;
    WsStyleDefinitionContainer* hatchLibrary;
    ItCheckListItem* items = nullptr;
    int itemCount = 0;
    ItCheckList* viewsTree;
    ItListBox* sectionsList;
    DSpinableEditV* hatchStep = nullptr;
    DSpinableEditV* hatchAngle = nullptr;
    plat::TControl* hatchSample = nullptr;
    FloatComboBox* scaleBox;
    DSpinableEditV* marginX;
    DSpinableEditV* marginY;
    uint8_t flags = 0;

private:
    DraftViewParameters* ViewOfItem(int item) const;
    bool StepMargin(DSpinableEditV& edit, double& margin, const plat::NMUPDOWN& notice);
    void ShowViewControls(int item);
    void RefillSections(DraftViewParameters* view);
    void UpdateSectionControls();
    void UpdateHatchControls();
    void RedrawSample();
    void EnableViewDependent();
    void FocusViews();
};

// Runs the dialog on the window's model (the assembly form for an assembly).
int ExecuteDraftOptionsDialog(D3Window* window, DraftParameters* parameters,
                              WsStyleDefinitionContainer* hatchLibrary);
