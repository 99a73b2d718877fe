#include "predraft/zdr_sheet.h"

#include <algorithm>
#include <cmath>

#include "drawing/model/objects_list.h"
#include "drawing/model/view_obj.h"
#include "drawing/annotations/base_text.h"
#include "drawing/symbols/hatch.h"
#include "platform/resources/codepage.h"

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

void GrSheetViewEditor::GetModelGabarit(MbRect& r) const {
    MdCalcGabData data(view.GetModelMatrixFrom(), MbMatrix());
    view.GetObjects().ForEach([&](MdViewObj& object) {
        if (object.GetType() != mdk_Annotation) object.AddYourGabarit(data);
    });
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

// One free area of the room that views are put into in shelves: columns
// beside the main group (filled from the top, the first column nearest the
// group) or rows over or under it (filled from the left, the first row
// nearest the group).
class Shelves {
public:
    // `dx` is +1 (columns growing right), -1 (left) or 0 (rows); `dy` is +1
    // (rows growing up) or -1 (down) for rows.
    Shelves(const MbRect& area, int dx, int dy, double marginX, double marginY)
        : area_(area), dx_(dx), dy_(dy), mx_(marginX), my_(marginY) {}

    // Puts a view of the size into the area; false (nothing changed) when
    // it does not fit. `at` receives its lower-left corner.
    bool Put(double w, double h, MbCartPoint& at) {
        if (area_.xmax < area_.xmin || area_.ymax < area_.ymin) return false;
        const bool columns = dx_ != 0;
        // Along the shelf and across the shelves.
        const double along = columns ? h : w, across = columns ? w : h;
        const double length = columns ? area_.ymax - area_.ymin : area_.xmax - area_.xmin;
        const double depth = columns ? area_.xmax - area_.xmin : area_.ymax - area_.ymin;
        const double gapAlong = columns ? my_ : mx_, gapAcross = columns ? mx_ : my_;
        double start = start_, thick = thick_, fill = fill_;
        bool any = any_;
        if (any && fill + gapAlong + along > length + kTolerance) {
            start += thick + gapAcross;
            thick = fill = 0;
            any = false;
        }
        const double from = any ? fill + gapAlong : 0;
        if (from + along > length + kTolerance || start + std::max(thick, across) > depth + kTolerance)
            return false;
        if (columns) {
            at.x = dx_ > 0 ? area_.xmin + start : area_.xmax - start - w;
            at.y = area_.ymax - from - h;
        } else {
            at.x = area_.xmin + from;
            at.y = dy_ > 0 ? area_.ymin + start : area_.ymax - start - h;
        }
        start_ = start;
        thick_ = std::max(thick, across);
        fill_ = from + along;
        any_ = true;
        return true;
    }

    static constexpr double kTolerance = 1e-9;

private:
    MbRect area_;
    int dx_, dy_;
    double mx_, my_;
    double start_ = 0, thick_ = 0, fill_ = 0;
    bool any_ = false;
};

// Where the views go on one sheet: the lower-left corner of each unit's
// extent, the main group (unit 0) first.
struct Layout {
    std::vector<MbCartPoint> at;
    bool fits = false;
};

// The main group centred in the room, the other units in free areas round
// it: columns right and left of it when `sides` (from the group's top edge
// down when `level`, else from the room's top), rows under and over it (as
// wide as the group) when `ends`.
Layout AroundCentre(const std::vector<MbRect>& units, const MbRect& room, double mx, double my, bool sides,
                    bool ends, bool level) {
    Layout layout;
    const MbRect inner(room.xmin + mx, room.ymin + my, room.xmax - mx, room.ymax - my);
    const double w = units[0].xmax - units[0].xmin, h = units[0].ymax - units[0].ymin;
    if (w > inner.xmax - inner.xmin + Shelves::kTolerance || h > inner.ymax - inner.ymin + Shelves::kTolerance)
        return layout;
    const MbCartPoint main((room.xmin + room.xmax - w) / 2, (room.ymin + room.ymax - h) / 2);
    layout.at.push_back(main);
    std::vector<Shelves> areas;
    if (sides) {
        // Level with the group's top edge, or from the room's top.
        const double top = level ? main.y + h : inner.ymax;
        areas.emplace_back(MbRect(main.x + w + mx, inner.ymin, inner.xmax, top), 1, 0, mx, my);
        areas.emplace_back(MbRect(inner.xmin, inner.ymin, main.x - mx, top), -1, 0, mx, my);
    }
    if (ends) {
        areas.emplace_back(MbRect(main.x, inner.ymin, main.x + w, main.y - my), 0, -1, mx, my);
        areas.emplace_back(MbRect(main.x, main.y + h + my, main.x + w, inner.ymax), 0, 1, mx, my);
    }
    for (size_t i = 1; i < units.size(); ++i) {
        MbCartPoint at;
        const double uw = units[i].xmax - units[i].xmin, uh = units[i].ymax - units[i].ymin;
        if (!std::any_of(areas.begin(), areas.end(), [&](Shelves& a) { return a.Put(uw, uh, at); }))
            return layout;
        layout.at.push_back(at);
    }
    layout.fits = true;
    return layout;
}

// The main group with the other units in columns at its right, the whole
// centred in the room; with `bounded` false the columns may run past the
// room (a sheet too small for the views).
Layout Beside(const std::vector<MbRect>& units, const MbRect& room, double mx, double my, bool bounded) {
    Layout layout;
    const double innerH = room.ymax - room.ymin - 2 * my;
    const double w = units[0].xmax - units[0].xmin, h = units[0].ymax - units[0].ymin;
    // Laid out from the origin first, the columns as high as the room
    // allows (or as the tallest view needs).
    double columnHeight = innerH;
    if (!bounded)
        for (const MbRect& u : units) columnHeight = std::max(columnHeight, u.ymax - u.ymin);
    Shelves columns(MbRect(w + mx, -columnHeight, 1e12, 0), 1, 0, mx, my);
    std::vector<MbCartPoint> at{MbCartPoint(0, 0)};
    MbRect whole(0, 0, w, h);
    double top = 0;
    for (size_t i = 1; i < units.size(); ++i) {
        MbCartPoint p;
        if (!columns.Put(units[i].xmax - units[i].xmin, units[i].ymax - units[i].ymin, p)) return layout;
        at.push_back(p);
        top = std::min(top, p.y);
        whole.Include(MbRect(p.x, p.y, p.x + units[i].xmax - units[i].xmin, p.y + units[i].ymax - units[i].ymin));
    }
    // The columns hang from the top of the whole; the main group stands in
    // its middle.
    const double height = std::max(h, -top);
    at[0].y = -(height + h) / 2;
    const double width = whole.xmax - whole.xmin;
    if (bounded && (width > room.xmax - room.xmin - 2 * mx + Shelves::kTolerance ||
                    height > innerH + Shelves::kTolerance))
        return layout;
    const MbCartPoint shift((room.xmin + room.xmax - width) / 2, (room.ymin + room.ymax + height) / 2);
    for (MbCartPoint& p : at) p = MbCartPoint(p.x + shift.x, p.y + shift.y);
    layout.at = std::move(at);
    layout.fits = true;
    return layout;
}

// The layout of the units in the room: the main group centred with the
// others beside it, else the group and the others beside it centred
// together, else the others over and under the centred group too.
Layout LayOut(const std::vector<MbRect>& units, const MbRect& room, double mx, double my, bool horizontal,
              bool vertical) {
    Layout layout;
    if (units.empty()) {
        layout.fits = true;
        return layout;
    }
    if (horizontal) {
        layout = AroundCentre(units, room, mx, my, true, false, true);
        if (!layout.fits) layout = AroundCentre(units, room, mx, my, true, false, false);
        if (!layout.fits) layout = Beside(units, room, mx, my, true);
    }
    if (!layout.fits && vertical) layout = AroundCentre(units, room, mx, my, horizontal, true, false);
    return layout;
}

// The projections the 3D window offers: those aligned with the front view
// and the isometric.
enum Projection { kFront = 1, kBack = 2, kTop = 3, kBottom = 4, kLeft = 5, kRight = 6, kIsometric = 7 };

// What a view of the projection is called over it (UTF-8); null for a view
// of no known projection.
const char* ViewTitle(int projection) {
    switch (projection) {
    case kFront: return "Вид спереди";
    case kBack: return "Вид сзади";
    case kTop: return "Вид сверху";
    case kBottom: return "Вид снизу";
    case kLeft: return "Вид слева";
    case kRight: return "Вид справа";
    case kIsometric: return "Изометрия";
    default: return nullptr;
    }
}

// How far a view's scale label stands from what the view draws (mm).
constexpr double kLabelGap = 2.0;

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

void GrSheetVisualEditor::RemoveScaleLabels() {
    for (auto& [view, label] : scaleLabels) {
        bool removed = false;
        view->GetObjects().Detach(*label, &removed);
        if (removed) delete label;
    }
    scaleLabels.clear();
}

bool GrSheetVisualEditor::AddScaleLabel(ZdrView& view, int projection, bool section, const std::string& scale,
                                        int align) {
    GrSheetViewEditor* editor = static_cast<GrSheetViewEditor*>(GetViewEditor(view.number));
    if (!editor || scale.empty()) return false;
    MbRect drawn;
    editor->GetSelfGabarit(drawn, false);
    if (drawn.IsEmpty()) return false;
    // A section's title names it: the scale follows the title on its line.
    TaText* title = nullptr;
    if (section)
        view.GetObjects().ForEach([&](MdViewObj& object) {
            if (!title) title = dynamic_cast<TaText*>(&object);
        });
    std::string text = "(" + scale + ")";
    if (!title)
        if (const char* name = ViewTitle(projection)) text = plat::Utf8ToCodePage(name) + " " + text;
    auto* label = new TaText(MbPlacement(), false, FlatProjector::kTitleKind, text.c_str());
    MbRect own;
    label->GetLocalGabarit(own);
    if (own.IsEmpty()) {
        delete label;
        return false;
    }
    MbCartPoint at;
    if (title) {
        MbRect line;
        title->GetLocalGabarit(line);
        const MbCartPoint o = title->GetPlacement().GetOrigin();
        // One space (half the line's height) after the title, on its middle.
        at = MbCartPoint(o.x + line.xmax + (line.ymax - line.ymin) / 2 - own.xmin,
                         o.y + (line.ymin + line.ymax) / 2 - (own.ymin + own.ymax) / 2);
    } else {
        // Over what the view draws.
        const double x = align > 0   ? drawn.xmin - own.xmin
                         : align < 0 ? drawn.xmax - own.xmax
                                     : (drawn.xmin + drawn.xmax) / 2 - (own.xmin + own.xmax) / 2;
        at = MbCartPoint(x, drawn.ymax + kLabelGap - own.ymin);
    }
    label->SetPlacement(MbPlacement(at, MbVector(1, 0), MbVector(0, 1)));
    view.GetObjects().Add(*label, view);
    scaleLabels.emplace_back(&view, label);
    return true;
}

void GrSheetVisualEditor::ArrangeViews(bool horizontal, bool vertical, double marginX, double marginY) {
    if (!std::isfinite(marginX) || marginX < 0) marginX = 0;
    if (!std::isfinite(marginY) || marginY < 0) marginY = 0;
    RemoveScaleLabels();
    struct Item {
        GrSheetViewEditor* editor;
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
        items.push_back({editor.get(), &editor->view, r, projection, section, false});
    }
    viewsOverflow = false;
    marginsShrunk = false;

    // The main view, whose scale is the sheet's: the front view, else the
    // first view that is no section, else the first.
    auto front = std::find_if(items.begin(), items.end(),
                              [](const Item& i) { return i.projection == kFront && !i.section; });
    auto main = front != items.end() ? front : std::find_if(items.begin(), items.end(), [](const Item& i) {
        return !i.section;
    });
    if (main == items.end()) main = items.begin();
    // The views of another scale say theirs. The label of a view beside the
    // front view starts at the edge nearer to it, so that it keeps the view
    // no further from the front view than the margin; others are centred.
    const bool first = projectionMethod == ProjectionMethod::FirstAngle;
    auto alignOf = [&](const Item& item) {
        if (front == items.end() || item.section) return 0;
        if (item.projection == kBack || item.projection == (first ? kLeft : kRight)) return 1;
        return item.projection == (first ? kRight : kLeft) ? -1 : 0;
    };
    if (main != items.end()) {
        const double sheetScale = main->view->GetScale();
        for (Item& item : items) {
            const double scale = item.view->GetScale();
            if (std::fabs(scale - sheetScale) <= 1e-6 * std::max(scale, sheetScale)) continue;
            if (AddScaleLabel(*item.view, item.projection, item.section, ScaleText(scale), alignOf(item)))
                item.editor->GetSelfGabarit(item.extent, false);
        }
    }

    // What is packed: the front view with the views aligned to it as one
    // block, then every other view alone, a section next to its view. A
    // member keeps the offset of its view's origin from the unit's.
    struct Unit {
        MbRect rect;
        std::vector<std::pair<ZdrView*, MbCartPoint>> members;
    };
    std::vector<Unit> units;
    if (front != items.end()) {
        front->used = true;
        const MbRect& f = front->extent;
        Unit block{f, {{front->view, MbCartPoint(0, 0)}}};
        std::vector<MbRect> taken{f};
        // The model point the views are aligned on: the middle of the front
        // view's edges (of all it draws when it has none).
        const double frontScale = front->view->GetScale();
        MbRect edges;
        front->editor->GetModelGabarit(edges);
        if (edges.IsEmpty()) edges = f;
        const MbCartPoint centre((edges.xmin + edges.xmax) / 2 / frontScale,
                                 (edges.ymin + edges.ymax) / 2 / frontScale);
        // From the front view outwards: in first angle a view lies on the
        // side opposite the one it is seen from, in third angle on the same
        // side; the back view ends the row. The rows first: the views over
        // and under the front view keep clear of them.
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
            // The near edge of the next view along the side.
            double cursor = side.dx > 0 ? f.xmax + marginX : side.dx < 0 ? f.xmin - marginX
                          : side.dy > 0 ? f.ymax + marginY : f.ymin - marginY;
            for (int projection : side.projections) {
                auto it = std::find_if(items.begin(), items.end(), [&](const Item& i) {
                    return !i.used && !i.section && i.projection == projection;
                });
                if (it == items.end()) continue;
                // Aligned with the front view: the model point on the same
                // line across the line of sight shared with it (at one
                // scale, the same origin).
                const MbRect& e = it->extent;
                const double shift = side.dx ? centre.y * (frontScale - it->view->GetScale())
                                             : centre.x * (frontScale - it->view->GetScale());
                MbCartPoint origin(side.dx ? 0 : shift, side.dx ? shift : 0);
                if (side.dx > 0) origin.x = cursor - e.xmin;
                if (side.dx < 0) origin.x = cursor - e.xmax;
                if (side.dy > 0) origin.y = cursor - e.ymin;
                if (side.dy < 0) origin.y = cursor - e.ymax;
                // Further out past every view of the group it reaches.
                MbRect placedRect = Moved(e, origin);
                for (bool moved = true; moved;) {
                    moved = false;
                    for (const MbRect& t : taken) {
                        if (!Overlap(t, placedRect, marginX, marginY)) continue;
                        const MbCartPoint by(side.dx > 0   ? t.xmax + marginX - placedRect.xmin
                                             : side.dx < 0 ? t.xmin - marginX - placedRect.xmax
                                                           : 0,
                                             side.dy > 0   ? t.ymax + marginY - placedRect.ymin
                                             : side.dy < 0 ? t.ymin - marginY - placedRect.ymax
                                                           : 0);
                        origin = MbCartPoint(origin.x + by.x, origin.y + by.y);
                        placedRect = Moved(e, origin);
                        moved = true;
                    }
                }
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

    // The smallest format whose room holds the views: A4 upright, A3 to A0
    // landscape (the forms of the standard have no other). Beyond A0 the
    // sheet stays A0: the margins shrink as far as the views then need, and
    // when the views alone are too large they keep their scale and run past
    // the sheet's room.
    formMissing = false;
    auto formOf = [&](size_t format) {
        const int code = int(std::size(kFormats) - 1 - format); // 0 A0 ... 4 A4
        return formNumber > 0.0 ? std::make_unique<SheetForm>(formLibrary, formNumber, code, format > 0) : nullptr;
    };
    auto roomOf = [&](const SheetForm* candidate, double w, double h) {
        if (candidate && candidate->Loaded()) return candidate->Room();
        if (candidate) formMissing = true;
        return MbRect(0, 0, w, h);
    };
    std::unique_ptr<SheetForm> form;
    double sheetWidth = 0, sheetHeight = 0;
    Layout layout;
    for (size_t f = 0; f < std::size(kFormats) && !layout.fits; ++f) {
        // A4 upright, the larger formats landscape.
        const double w = f == 0 ? kFormats[f][0] : kFormats[f][1], h = f == 0 ? kFormats[f][1] : kFormats[f][0];
        form = formOf(f);
        room = roomOf(form.get(), w, h);
        sheetWidth = w;
        sheetHeight = h;
        layout = LayOut(extents, room, marginX, marginY, horizontal, vertical);
    }
    if (!layout.fits) {
        // The largest share of the margins that lets the views fit on A0.
        double low = 0, high = 1;
        Layout best = LayOut(extents, room, 0, 0, horizontal, vertical);
        if (best.fits) {
            for (int i = 0; i < 30; ++i) {
                const double k = (low + high) / 2;
                Layout tried = LayOut(extents, room, marginX * k, marginY * k, horizontal, vertical);
                if (tried.fits) {
                    low = k;
                    best = std::move(tried);
                } else {
                    high = k;
                }
            }
            layout = std::move(best);
            marginsShrunk = true;
        } else {
            layout = Beside(extents, room, marginX, marginY, false);
            viewsOverflow = true;
        }
    }
    document->SetSize(sheetWidth, sheetHeight);

    // The whole composition centred in the room: it stays inside, as it was
    // laid out within the room less the margins.
    MbRect whole;
    for (size_t i = 0; i < units.size() && i < layout.at.size(); ++i) {
        const MbRect& r = units[i].rect;
        whole.Include(MbRect(layout.at[i].x, layout.at[i].y, layout.at[i].x + r.xmax - r.xmin,
                             layout.at[i].y + r.ymax - r.ymin));
    }
    if (!whole.IsEmpty()) {
        const MbCartPoint by((room.xmin + room.xmax - whole.xmin - whole.xmax) / 2,
                             (room.ymin + room.ymax - whole.ymin - whole.ymax) / 2);
        for (MbCartPoint& at : layout.at) at = MbCartPoint(at.x + by.x, at.y + by.y);
    }

    for (size_t i = 0; i < units.size() && i < layout.at.size(); ++i) {
        const MbRect& r = units[i].rect;
        const MbCartPoint& at = layout.at[i];
        for (const auto& [view, offset] : units[i].members) {
            const MbPlacement sheetPlace(MbCartPoint(at.x - r.xmin + offset.x, at.y - r.ymin + offset.y),
                                         MbVector(1, 0), MbVector(0, 1));
            view->SetPlacements(view->GetScale(), view->GetModelPlacement(), sheetPlace);
        }
    }

    // The title block gives the sheet's scale: that of the main view (the
    // front view, or the first view laid out).
    title.scale = units.empty() ? std::string() : ScaleText(units.front().members.front().first->GetScale());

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
