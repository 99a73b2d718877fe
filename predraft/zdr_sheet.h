#pragma once

// The suite's sheet modules as the drawing preparation meets them, on the 2D
// view module's drawing document: a new sheet is a ZdrDocument of one page
// whose first view is the sheet's own (number 0); the preparation adds one
// drawing view per projector, fills it through a view editor, arranges the
// views and leaves the sheet to the window that shows it. Here the window
// keeps what is posted to it and the document is saved as a .zdr.

#include <memory>
#include <string>
#include <vector>

#include "documents/style_container.h"
#include "predraft/sheet_builder.h"
#include "predraft/sheet_form.h"
#include "viewmodules/view2d/zdr_document.h"

class GrSheetVisualEditor;

// One change of the document, kept until the undo history is cleared: the
// view and the object added to it.
struct MdUndoRecord {
    unsigned view = 0;
    MdViewObj* object = nullptr;
};

// The document's undo history.
class MdUndoProcessor {
public:
    void Add(const MdUndoRecord& record) { records.push_back(record); }
    void ClearAll() { records.clear(); }
    bool IsEmpty() const { return records.empty(); }
    size_t Count() const { return records.size(); }

private:
    std::vector<MdUndoRecord> records;
};

// A window showing a sheet; it keeps the commands posted to it.
class GrSheetWindow : public PrWindow {
public:
    explicit GrSheetWindow(GrSheetVisualEditor& editor) : editor(editor) {}
    GrSheetVisualEditor& editor;
};

// The windows of one editor, in the order they were opened; it owns them.
class TaPaintManager {
public:
    PrWindow* GetFirstWindow() const { return windows.empty() ? nullptr : windows.front().get(); }
    std::vector<std::unique_ptr<PrWindow>> windows;
};

namespace PMA {
// A new paint manager with no window.
std::unique_ptr<TaPaintManager> GetNewManager();
} // namespace PMA

// The editor of one drawing view of the sheet: objects go into the view's
// list in the view's frame, each addition recorded for undo.
class GrSheetViewEditor : public MdViewEditor, public MdDocumentView {
public:
    GrSheetViewEditor(GrSheetVisualEditor& sheet, ZdrView& view, unsigned id) : sheet(sheet), view(view), id(id) {}

    MdDocumentView& GetDocumentView() override { return *this; }
    void AddObj(MdViewObj* object, bool redraw, void* undo) override;
    void AddObjects(RPArray<MdViewObj>& objects, bool redraw, bool select, void* undo) override;
    // A hatch (or a colour fill without hatch data) over the contour's loops,
    // taken from the model frame into the view's; the record holds no object
    // when the loops make no area.
    DetailHatch* MakeDetailHatch(const GrHatchNumbData* hatch, unsigned colour,
                                 const MdDetailHatchContour& contour) override;

    // The extent of the view's objects in the view's frame (the model's
    // curves scaled by the view's scale).
    void GetSelfGabarit(MbRect& r, bool detailed) const override;
    // The same of what the view draws of the model alone (edges and
    // hatches), without its annotations (titles, labels, cut lines).
    void GetModelGabarit(MbRect& r) const;
    MdAbstractView& GetView() override { return view; }
    bool IsUserSheetView() const override { return view.number != 0; }
    std::string GetName() const override { return view.name; }
    void SetName(const std::string& name) override { view.name = name; }

    GrSheetVisualEditor& sheet;
    ZdrView& view;
    unsigned id;
};

// Where the views seen from the other sides lie about the front view: in
// first angle a view lies on the side opposite the one it is seen from (the
// top view below the front), in third angle on the same side.
enum class ProjectionMethod { FirstAngle, ThirdAngle };

class GrSheetVisualEditor : public GrSheetEditor {
public:
    // Drawing views a sheet can take beside its own: view numbers are bytes.
    static constexpr unsigned kMaxViews = 255;
    // The sheet's format when it is made, until the views are arranged (A3
    // landscape, millimetres).
    static constexpr double kWidth = 420.0;
    static constexpr double kHeight = 297.0;

    // A new, empty sheet shown by the manager's windows (the editor owns
    // the manager).
    GrSheetVisualEditor(std::unique_ptr<TaPaintManager> manager, ZdrDocument* sheet);
    ~GrSheetVisualEditor() override;

    bool PossibleNewView() const override;
    // The lowest number no view has.
    uint8_t GetNewViewNumber() override;
    // A view of the number, name and scale, at the sheet's origin until the
    // views are arranged; 0 when the number is taken or 0, the scale unusable
    // or the sheet full.
    unsigned CreateNewView(const MdSheetViewParameters& parameters, int flag) override;
    MdViewEditor* GetViewEditor(unsigned id) override;
    bool HasObject(int type) const override;
    // Kept in `updates`; (10, 9) and (10, 10), asked for when the sheet holds
    // cut lines, recompute the views' extents. Nothing else changes.
    void Update(int what, int how) override;
    // Lays the views out as a drawing: the front view is the main view, the
    // top, bottom, left, right and back views are aligned with it in
    // projection (`projectionMethod`) whatever their scales: the middle of
    // the front view's edges is one model point, and each aligned view puts
    // that point on the front view's centre line across the axis it shares
    // with it; along that axis each stands the margins beyond the views of
    // the group it would otherwise reach. A view whose scale is not the main
    // view's (the sheet's) carries it in a label over it ("Вид слева
    // (1:1)"), a section beside its title ("А-А (2:1)"). Beside that group
    // (or the first view when there is no front view) the other views
    // (isometric, sections), each section after the view it cuts, stand in
    // columns (`horizontal`), the margins between them and round them; when
    // they do not fit there, the group and the columns at its right are
    // laid out together; then rows over and under the group are taken too
    // (`vertical`). The whole composition is centred in the room. The
    // sheet is the smallest ISO A format that holds them:
    // A4 upright, A3 to A0 landscape; each view keeps its scale and no two
    // overlap. Views too large for A0 with the margins leave the sheet A0
    // with the margins shrunk as far as needed (`marginsShrunk`), or, when
    // the views alone are too large, with the views past the room
    // (`viewsOverflow`). With a sheet form (`formNumber` above 0) the views
    // keep to the room the form leaves them on each format, and the sheet's
    // own view receives the form of the format chosen, its title block
    // filled with `title` (the scale the main view's); a form the library
    // does not hold sets `formMissing` and the whole sheet is the room.
    void ArrangeViews(bool horizontal, bool vertical, double marginX, double marginY) override;
    void SetModelName(const std::string& name) override { title.name = name; }
    void ClearUndo() override { undo.ClearAll(); }
    void OpenChange() override;
    void CloseChange() override;
    PrWindow* GetFirstWindow() override { return manager->GetFirstWindow(); }
    WsStyleDefinitionContainer* GetHatchDefinitions() override { return &hatchDefinitions; }

    ZdrDocument& Document() { return *document; }
    ZdrPage& Page() { return document->Pages().front(); }
    const ZdrPage& Page() const { return document->Pages().front(); }
    // The view of the number, or null.
    ZdrView* FindView(unsigned number) const;
    // Writes the sheet as a .zdr; false when it could not be written.
    bool Save(const std::string& path);

    std::unique_ptr<TaPaintManager> manager;
    MdUndoProcessor undo;
    // The user hatch styles the sheet's hatches may name.
    WsStyleDefinitionContainer hatchDefinitions{"hatch user style library", "", true};
    // How many drawing views the sheet takes beside its own.
    unsigned viewLimit = kMaxViews;
    // Depth of the open change brackets, and how many were closed.
    int changeDepth = 0;
    int changesClosed = 0;
    // How the views are projected; the drawing options carry no choice of
    // it, so every sheet is drawn in first angle.
    ProjectionMethod projectionMethod = ProjectionMethod::FirstAngle;
    // The last arrangement's views did not fit on A0 at their scales.
    bool viewsOverflow = false;
    // The last arrangement fitted A0 only with smaller margins.
    bool marginsShrunk = false;
    // The update operations asked for, in order.
    std::vector<std::pair<int, int>> updates;
    // The graphic sheet form of the layout library (empty: the standard one)
    // that frames the sheet; none while the number is 0.
    std::string formLibrary;
    double formNumber = 0.0;
    // The last arrangement asked for a form that could not be had.
    bool formMissing = false;
    // Where the last arrangement laid the views out, the margins round them
    // included (sheet millimetres).
    MbRect room;
    // What the title block is filled with.
    SheetTitle title;

private:
    // Takes the scale labels of the last arrangement off their views.
    void RemoveScaleLabels();
    // Gives the view the label of its scale, over it from its left edge
    // (`align` +1), centred (0) or to its right edge (-1); false when it
    // needs none.
    bool AddScaleLabel(ZdrView& view, int projection, bool section, const std::string& scale, int align);

    std::unique_ptr<ZdrDocument> document;
    std::vector<std::unique_ptr<GrSheetViewEditor>> editors;
    // The labels the last arrangement gave views of another scale than the
    // sheet's, with their views.
    std::vector<std::pair<ZdrView*, MdViewObj*>> scaleLabels;
};

// Opens a window on the editor's sheet; the editor's manager keeps it.
GrSheetWindow* CreateWindowForEditor(GrSheetVisualEditor& editor);

// Makes the sheets of a preparation: each on a new paint manager with one
// window; the sheets stay here, as they stay with their windows in the suite.
class SheetFactory {
public:
    static GrSheetEditor* Make(void* factory);
    std::vector<std::unique_ptr<GrSheetVisualEditor>> sheets;
    // The sheet form every sheet is given (see GrSheetVisualEditor).
    std::string formLibrary;
    double formNumber = 0.0;
};
