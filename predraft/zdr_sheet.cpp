#include "predraft/zdr_sheet.h"

#include <algorithm>
#include <cmath>

#include "drawing/model/objects_list.h"
#include "drawing/model/view_obj.h"
#include "drawing/symbols/hatch.h"

std::unique_ptr<TaPaintManager> PMA::GetNewManager() { return std::make_unique<TaPaintManager>(); }

// ---- the view editor ----

void GrSheetViewEditor::AddObj(MdViewObj* object, bool, void*) {
    if (!object) return;
    view.GetObjects().Add(*object, view);
    sheet.undo.Add({id, object});
}

void GrSheetViewEditor::AddObjects(RPArray<MdViewObj>& objects, bool, bool, void*) {
    for (MdViewObj* object : objects) AddObj(object, false, nullptr);
}

DetailHatch* GrSheetViewEditor::MakeDetailHatch(const GrHatchNumbData* hatch, unsigned colour,
                                                const MdDetailHatchContour& contour) {
    auto* record = new DetailHatch;
    record->number = contour.number;
    record->colour = colour;
    record->hatch = hatch ? new GrHatchNumbData(*hatch) : nullptr;
    // The loops are in the model's frame; a hatch lies in the view's.
    auto* object = hatch ? new MdHatch(view, *hatch) : new MdHatch(view, colour);
    for (const MbContour* loop : contour.loops) {
        if (!loop) continue;
        auto* copy = new MbContour(*loop);
        copy->Transform(view.GetModelMatrixFrom());
        object->FillArea().assContours.Add(copy);
    }
    object->FillArea().contoursDerived = false;
    object->Rebuild(true);
    if (object->FillArea().assContours.IsEmpty())
        delete object;
    else
        record->object = object;
    return record;
}

void GrSheetViewEditor::GetSelfGabarit(MbRect& r, bool detailed) const {
    MdCalcGabData data(view.GetModelMatrixFrom(), MbMatrix());
    view.GetObjects().AddYourGabarit(data, detailed);
    r = data.gabarit;
}

// ---- the sheet ----

GrSheetVisualEditor::GrSheetVisualEditor(std::unique_ptr<TaPaintManager> m, ZdrDocument* sheet)
    : manager(std::move(m)), document(sheet) {
    if (!manager) manager = PMA::GetNewManager();
    if (!document) {
        document = std::make_unique<ZdrDocument>(sdtSheet, kWidth, kHeight);
        document->AddPage("Sheet 1");
    }
}

GrSheetVisualEditor::~GrSheetVisualEditor() {
    // The windows go before the sheet they show.
    manager.reset();
}

ZdrView* GrSheetVisualEditor::FindView(unsigned number) const {
    for (const auto& view : document->Pages().front().views)
        if (view->number == number) return view.get();
    return nullptr;
}

bool GrSheetVisualEditor::PossibleNewView() const {
    return Page().views.size() - 1 < std::min(viewLimit, unsigned(kMaxViews));
}

uint8_t GrSheetVisualEditor::GetNewViewNumber() {
    for (unsigned n = 1; n <= kMaxViews; ++n)
        if (!FindView(n)) return static_cast<uint8_t>(n);
    return 0;
}

unsigned GrSheetVisualEditor::CreateNewView(const MdSheetViewParameters& p, int) {
    if (p.number == 0 || FindView(p.number) || !PossibleNewView()) return 0;
    auto view = std::make_unique<ZdrView>();
    if (!std::isfinite(p.scale) || p.scale <= 0.0 ||
        !view->SetPlacements(static_cast<float>(p.scale), MbPlacement(), MbPlacement()))
        return 0;
    view->number = p.number;
    view->name = p.name;
    editors.push_back(std::make_unique<GrSheetViewEditor>(*this, *view, p.number));
    Page().views.push_back(std::move(view));
    return p.number;
}

MdViewEditor* GrSheetVisualEditor::GetViewEditor(unsigned id) {
    for (const auto& editor : editors)
        if (editor->id == id) return editor.get();
    return nullptr;
}

bool GrSheetVisualEditor::HasObject(int type) const {
    bool found = false;
    for (const auto& view : document->Pages().front().views)
        view->GetObjects().ForEach([&](MdViewObj& object) { found = found || object.GetObjType() == type; });
    return found;
}

void GrSheetVisualEditor::Update(int what, int how) {
    updates.emplace_back(what, how);
    if (what != 10 || (how != 9 && how != 10)) return;
    for (const auto& view : Page().views) view->CalculateGabarit();
}

namespace {

// The ISO A formats from A4 to A0 (width and height upright, mm).
constexpr double kFormats[][2] = {{210, 297}, {297, 420}, {420, 594}, {594, 841}, {841, 1189}};

struct Row {
    size_t first, last;
    double width, height;
};

// Rows of the extents as wide as the room (one row only when the views go
// side by side alone, one view a row when they go under each other alone);
// a view wider than the room has a row of its own.
std::vector<Row> PackRows(const std::vector<MbRect>& extents, double room, double marginX, bool horizontal,
                          bool vertical) {
    std::vector<Row> rows;
    for (size_t i = 0; i < extents.size(); ++i) {
        const double w = extents[i].xmax - extents[i].xmin;
        const double h = extents[i].ymax - extents[i].ymin;
        const bool fits = !rows.empty() && horizontal && (!vertical || rows.back().width + marginX + w <= room);
        if (fits) {
            rows.back().last = i;
            rows.back().width += marginX + w;
            rows.back().height = std::max(rows.back().height, h);
        } else {
            rows.push_back({i, i, w, h});
        }
    }
    return rows;
}

// The width and height the rows take with the margins round them.
std::pair<double, double> Needed(const std::vector<Row>& rows, double marginX, double marginY) {
    double width = 0, height = marginY;
    for (const Row& row : rows) {
        width = std::max(width, row.width + 2 * marginX);
        height += row.height + marginY;
    }
    return {width, height};
}

} // namespace

void GrSheetVisualEditor::ArrangeViews(bool horizontal, bool vertical, double marginX, double marginY) {
    if (!std::isfinite(marginX) || marginX < 0) marginX = 0;
    if (!std::isfinite(marginY) || marginY < 0) marginY = 0;
    struct Placed {
        ZdrView* view;
        MbRect extent;
    };
    std::vector<Placed> placed;
    std::vector<MbRect> extents;
    for (const auto& editor : editors) {
        MbRect r;
        editor->GetSelfGabarit(r, false);
        if (!r.IsEmpty()) {
            placed.push_back({&editor->view, r});
            extents.push_back(r);
        }
    }
    viewsOverflow = false;
    if (placed.empty()) return;

    // The smallest format that holds the rows, landscape unless only the
    // upright sheet holds them; beyond A0 the sheet stays A0 and the views
    // overflow it.
    double sheetWidth = kFormats[4][1], sheetHeight = kFormats[4][0];
    std::vector<Row> rows;
    bool found = false;
    for (const auto& format : kFormats) {
        for (bool landscape : {true, false}) {
            const double w = landscape ? format[1] : format[0], h = landscape ? format[0] : format[1];
            std::vector<Row> tried = PackRows(extents, w - 2 * marginX, marginX, horizontal, vertical);
            const auto [needW, needH] = Needed(tried, marginX, marginY);
            if (needW <= w + 1e-9 && needH <= h + 1e-9) {
                sheetWidth = w;
                sheetHeight = h;
                rows = std::move(tried);
                found = true;
                break;
            }
        }
        if (found) break;
    }
    if (!found) {
        rows = PackRows(extents, sheetWidth - 2 * marginX, marginX, horizontal, vertical);
        viewsOverflow = true;
    }
    document->SetSize(sheetWidth, sheetHeight);

    double top = document->Height() - marginY;
    for (const Row& row : rows) {
        double x = marginX;
        for (size_t i = row.first; i <= row.last; ++i) {
            Placed& v = placed[i];
            const double w = v.extent.xmax - v.extent.xmin;
            const double h = v.extent.ymax - v.extent.ymin;
            // Centred in the row's height.
            const double y = top - row.height + (row.height - h) / 2;
            const MbPlacement sheetPlace(MbCartPoint(x - v.extent.xmin, y - v.extent.ymin), MbVector(1, 0),
                                         MbVector(0, 1));
            v.view->SetPlacements(v.view->GetScale(), v.view->GetModelPlacement(), sheetPlace);
            x += w + marginX;
        }
        top -= row.height + marginY;
    }
}

void GrSheetVisualEditor::OpenChange() { ++changeDepth; }

void GrSheetVisualEditor::CloseChange() {
    if (changeDepth == 0) return;
    --changeDepth;
    ++changesClosed;
}

bool GrSheetVisualEditor::Save(const std::string& path) { return document->WriteFile(path.c_str()); }

GrSheetWindow* CreateWindowForEditor(GrSheetVisualEditor& editor) {
    auto window = std::make_unique<GrSheetWindow>(editor);
    GrSheetWindow* w = window.get();
    editor.manager->windows.push_back(std::move(window));
    return w;
}

GrSheetEditor* SheetFactory::Make(void* factory) {
    auto* f = static_cast<SheetFactory*>(factory);
    auto sheet = std::make_unique<GrSheetVisualEditor>(PMA::GetNewManager(), nullptr);
    CreateWindowForEditor(*sheet);
    f->sheets.push_back(std::move(sheet));
    return f->sheets.back().get();
}
