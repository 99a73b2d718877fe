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

// The projections the 3D window offers that are aligned with the front view.
enum Projection { kFront = 1, kBack = 2, kTop = 3, kBottom = 4, kLeft = 5, kRight = 6 };

// The projection a view shows, read from its name: the 3D window's name of
// the projection, or that name, a space and a designation for a section of
// it (then `section` is set); 0 for any other name.
int ProjectionOf(const std::string& name, bool& section) {
    section = false;
    MbPlacement3D place;
    std::string projection;
    for (int n = 1; n < suite::Model3D::ProjectionCount(); ++n) {
        if (!suite::Model3D::GetProjectionParameters(n, place, &projection) || projection.empty()) continue;
        if (name == projection) return n;
        if (name.size() > projection.size() + 1 && name.compare(0, projection.size(), projection) == 0 &&
            name[projection.size()] == ' ') {
            section = true;
            return n;
        }
    }
    return 0;
}

bool Overlap(const MbRect& a, const MbRect& b, double marginX, double marginY) {
    const double e = 1e-9;
    return a.xmin < b.xmax + marginX - e && b.xmin < a.xmax + marginX - e && a.ymin < b.ymax + marginY - e &&
           b.ymin < a.ymax + marginY - e;
}

MbRect Moved(const MbRect& r, const MbCartPoint& by) {
    return MbRect(r.xmin + by.x, r.ymin + by.y, r.xmax + by.x, r.ymax + by.y);
}

} // namespace

void GrSheetVisualEditor::ArrangeViews(bool horizontal, bool vertical, double marginX, double marginY) {
    if (!std::isfinite(marginX) || marginX < 0) marginX = 0;
    if (!std::isfinite(marginY) || marginY < 0) marginY = 0;
    struct Item {
        ZdrView* view;
        MbRect extent;
        int projection;
        bool section;
        bool used;
    };
    std::vector<Item> items;
    for (const auto& editor : editors) {
        MbRect r;
        editor->GetSelfGabarit(r, false);
        if (r.IsEmpty()) continue;
        bool section = false;
        const int projection = ProjectionOf(editor->view.name, section);
        items.push_back({&editor->view, r, projection, section, false});
    }
    viewsOverflow = false;

    // What is packed: the front view with the views aligned to it as one
    // block, then every other view alone, a section next to its view. A
    // member keeps the offset of its view's origin from the unit's.
    struct Unit {
        MbRect rect;
        std::vector<std::pair<ZdrView*, MbCartPoint>> members;
    };
    std::vector<Unit> units;
    auto front = std::find_if(items.begin(), items.end(),
                              [](const Item& i) { return i.projection == kFront && !i.section; });
    if (front != items.end()) {
        front->used = true;
        Unit block{front->extent, {{front->view, MbCartPoint(0, 0)}}};
        std::vector<MbRect> taken{front->extent};
        const bool first = projectionMethod == ProjectionMethod::FirstAngle;
        // From the front view outwards: in first angle a view lies on the
        // side opposite the one it is seen from, in third angle on the same
        // side; the back view ends the row.
        struct Side {
            int dx, dy;
            std::vector<int> projections;
        } sides[] = {
            {1, 0, {first ? kLeft : kRight, kBack}},
            {-1, 0, {first ? kRight : kLeft}},
            {0, -1, {first ? kTop : kBottom}},
            {0, 1, {first ? kBottom : kTop}},
        };
        for (const Side& side : sides) {
            const MbRect& f = front->extent;
            double cursor = side.dx > 0 ? f.xmax + marginX : side.dx < 0 ? f.xmin - marginX
                          : side.dy > 0 ? f.ymax + marginY : f.ymin - marginY;
            for (int projection : side.projections) {
                auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) {
                    return !i.used && !i.section && i.projection == projection &&
                           i.view->GetScale() == front->view->GetScale();
                });
                if (it == items.end()) continue;
                // Aligned with the front view: the same origin across the
                // line of sight shared with it.
                const MbRect& e = it->extent;
                MbCartPoint origin(0, 0);
                if (side.dx > 0) origin.x = cursor - e.xmin;
                if (side.dx < 0) origin.x = cursor - e.xmax;
                if (side.dy > 0) origin.y = cursor - e.ymin;
                if (side.dy < 0) origin.y = cursor - e.ymax;
                const MbRect placedRect = Moved(e, origin);
                if (std::any_of(taken.begin(), taken.end(),
                                [&](const MbRect& t) { return Overlap(t, placedRect, marginX, marginY); }))
                    continue;
                it->used = true;
                taken.push_back(placedRect);
                block.rect.Include(placedRect);
                block.members.emplace_back(it->view, origin);
                cursor = side.dx > 0 ? placedRect.xmax + marginX : side.dx < 0 ? placedRect.xmin - marginX
                       : side.dy > 0 ? placedRect.ymax + marginY : placedRect.ymin - marginY;
            }
        }
        units.push_back(std::move(block));
    }
    // The sections beside the view they cut: those of the block's views
    // right after it, the others after their own view.
    auto alone = [&](Item& item) {
        item.used = true;
        units.push_back({item.extent, {{item.view, MbCartPoint(0, 0)}}});
    };
    auto sectionsOf = [&](int projection) {
        for (Item& item : items)
            if (!item.used && item.section && item.projection == projection) alone(item);
    };
    if (!units.empty())
        for (const auto& member : units.front().members) {
            bool section = false;
            sectionsOf(ProjectionOf(member.first->name, section));
        }
    for (Item& item : items) {
        if (item.used || item.section) continue;
        alone(item);
        if (item.projection) sectionsOf(item.projection);
    }
    for (Item& item : items)
        if (!item.used) alone(item);
    std::vector<MbRect> extents;
    for (const Unit& unit : units) extents.push_back(unit.rect);

    // The smallest format that holds the rows in the room it leaves them,
    // landscape unless only the upright sheet holds them; beyond A0 the sheet
    // stays A0 and the views overflow it.
    formMissing = false;
    auto formOf = [&](size_t format, bool landscape) {
        const int code = int(std::size(kFormats) - 1 - format); // 0 A0 ... 4 A4
        return formNumber > 0.0 ? std::make_unique<SheetForm>(formLibrary, formNumber, code, landscape) : nullptr;
    };
    auto roomOf = [&](const SheetForm* candidate, double w, double h) {
        if (candidate && candidate->Loaded()) return candidate->Room();
        if (candidate) formMissing = true;
        return MbRect(0, 0, w, h);
    };
    std::unique_ptr<SheetForm> form;
    double sheetWidth = 0, sheetHeight = 0;
    std::vector<Row> rows;
    for (size_t f = 0; f < std::size(kFormats) && sheetWidth == 0; ++f) {
        for (bool landscape : {true, false}) {
            const double w = landscape ? kFormats[f][1] : kFormats[f][0], h = landscape ? kFormats[f][0] : kFormats[f][1];
            std::unique_ptr<SheetForm> tried = formOf(f, landscape);
            const MbRect r = roomOf(tried.get(), w, h);
            const double roomW = r.xmax - r.xmin, roomH = r.ymax - r.ymin;
            std::vector<Row> packed = PackRows(extents, roomW - 2 * marginX, marginX, horizontal, vertical);
            const auto [needW, needH] = Needed(packed, marginX, marginY);
            if (needW <= roomW + 1e-9 && needH <= roomH + 1e-9) {
                sheetWidth = w;
                sheetHeight = h;
                room = r;
                rows = std::move(packed);
                form = std::move(tried);
                break;
            }
        }
    }
    if (sheetWidth == 0) {
        sheetWidth = kFormats[4][1];
        sheetHeight = kFormats[4][0];
        form = formOf(4, true);
        room = roomOf(form.get(), sheetWidth, sheetHeight);
        rows = PackRows(extents, room.xmax - room.xmin - 2 * marginX, marginX, horizontal, vertical);
        viewsOverflow = true;
    }
    document->SetSize(sheetWidth, sheetHeight);

    double top = room.ymax - marginY;
    for (const Row& row : rows) {
        double x = room.xmin + marginX;
        for (size_t i = row.first; i <= row.last; ++i) {
            const MbRect& r = units[i].rect;
            const double w = r.xmax - r.xmin;
            const double h = r.ymax - r.ymin;
            // Centred in the row's height.
            const double y = top - row.height + (row.height - h) / 2;
            for (const auto& [view, offset] : units[i].members) {
                const MbPlacement sheetPlace(MbCartPoint(x - r.xmin + offset.x, y - r.ymin + offset.y),
                                             MbVector(1, 0), MbVector(0, 1));
                view->SetPlacements(view->GetScale(), view->GetModelPlacement(), sheetPlace);
            }
            x += w + marginX;
        }
        top -= row.height + marginY;
    }

    // The form of the format chosen on the sheet's own view, in place of
    // the one an earlier arrangement put there.
    if (ZdrView* own = FindView(0); own && formNumber > 0.0) {
        own->GetObjects().Flush();
        std::vector<MdViewObj*> objects;
        if (form) form->MakeObjects(title, objects);
        for (MdViewObj* object : objects) own->GetObjects().Add(*object, *own);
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
    sheet->formLibrary = f->formLibrary;
    sheet->formNumber = f->formNumber;
    CreateWindowForEditor(*sheet);
    f->sheets.push_back(std::move(sheet));
    return f->sheets.back().get();
}
