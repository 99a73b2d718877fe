/*
 * Holds a table as parallel arrays of cell texts, rectangles, names and ids plus a separate list
 * of border lines, and draws, streams and tidies it. Lines pass through one template that picks
 * the pen and cuts the dashes, whatever converts the coordinates. Reading gathers the stream into
 * temporary slots and joins them into cells at the end. The tidying step expects a filled table:
 * it snaps cell edges and lines to a shared grid, then trims lines that overlap.
 */
#include "text/documents/te_tbl.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "gui/gdc.h"
#include "gui/object_pens.h"
#include "gui/syvars.h"
#include "platform/gdi/gdi.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"
#include "text/documents/te_layout_common.h"

IMP_PERSISTENT_CLASS(TeTbl);

namespace {

constexpr float kGrid = 0.1f;

// Device units stay within what a context can take; a damaged value (NaN,
// huge) lands at the edge.
constexpr double kDeviceLimit = 1e9;
// The comparisons are ordered so that NaN fails the first one and gives the lower limit. The limit
// fits a 32-bit long, so the casts that use the result cannot overflow.
double ClampDevice(double v) {
    return v > -kDeviceLimit ? (v < kDeviceLimit ? v : kDeviceLimit) : -kDeviceLimit;
}

long RoundAwayClamped(double v) {
    v = ClampDevice(v);
    return long(v > 0 ? v + 0.5 : v - 0.5);
}

// More dashes than this on one line are drawn as a solid line: at any scale
// that shows the line whole they would not be told apart.
constexpr double kMostDashes = 100000;

} // namespace

TeRectMM TeRectMM::Normalized() const {
    return {std::min(left, right), std::max(top, bottom), std::max(left, right), std::min(top, bottom)};
}

// ---- lines ----------------------------------------------------------------------

int TeTblLine::PenIndex() const {
    // The result indexes the system pens and is not always the type itself: type 5 takes pen 7.
    // Types without a pen, such as 2 and 6, give -1, which callers must test before indexing.
    switch (type) {
    case 0: return 0;
    case 1: return 1;
    case 3: return 3;
    case 4: return 4;
    case 5: return 7;
    default: return -1;
    }
}

unsigned long TeTblLine::GetColor() const {
    const int pen = PenIndex();
    if (pen < 0 || !PenCacheOptContainer::opt) return 0;
    return PenCacheOptContainer::opt->systemPens[pen].color;
}

int TeTblLine::GetWidth() const {
    const int pen = PenIndex();
    if (pen < 0 || !PenCacheOptContainer::opt) return 1;
    return PenCacheOptContainer::opt->systemPens[pen].width;
}

int TeTblLine::DeviceWidth(double pixelsPerMm) const {
    const int pen = PenIndex();
    if (pen < 0 || !PenCacheOptContainer::opt) return 1;
    const GrPen& p = PenCacheOptContainer::opt->systemPens[pen];
    return DeviceWidthAt(p.PaperWidth(), pixelsPerMm, SyVars::mode == 0 ? p.ScreenWidth() : 1);
}

void TeTblLine::Normalize() {
    // Only the coordinate along the line is exchanged, so the line has to be parallel to an axis.
    // Dash drawing and the merge after reading rely on the start being the lower end.
    if (std::fabs(y1 - y2) <= kLayoutTol) {
        if (x1 > x2) std::swap(x1, x2);
    } else if (y1 > y2) {
        std::swap(y1, y2);
    }
}

void TeTblLine::PutLine(TeTbl* table, GDC* dc, unsigned long* colour) {
    if (dc) PutTblLine(table, 0.0f, 0.0f, *this, *dc, colour);
}

// Takes the device images of the points (0, 0), (1000, 0) and (0, 1000), hence the factor 0.001.
// With x0 = 100, x1 = 2100 and x2 = 100 the point (5, 0) lands at X = 110.
TeMatrix::TeMatrix(double x0, double y0, double x1, double y1, double x2, double y2)
    : m{(x1 - x0) * 0.001, (x2 - x0) * 0.001, x0, (y1 - y0) * 0.001, (y2 - y0) * 0.001, y0} {}

void TeMatrix::MMToWindowCoord(float x, float y, long& X, long& Y) const {
    X = long(ClampDevice(m[0] * x + m[1] * y + m[2]));
    Y = long(ClampDevice(m[3] * x + m[4] * y + m[5]));
}

namespace {

// Draws the line with points converted by `convert(x, y, X, Y)`.
template <class Convert>
void DrawTableLine(float dx, float dy, TeTblLine& line, GDC& dc, unsigned long* colour, Convert convert) {
    if (line.type == 6 && !colour) return;
    dc.SetBkMode(plat::TRANSPARENT);
    const uint32_t c = SetTrueTextColor(uint32_t(colour ? *colour : line.GetColor()), nullptr);
    // The pen's width at the scale the table is drawn at: the device
    // length of a metre of the table along either axis.
    long ox = 0, oy = 0, xx = 0, xy = 0, yx = 0, yy = 0;
    // Subtracting the image of the origin cancels any shift, and measuring over 1000 keeps integer
    // rounding small: if (1000, 0) lands 4000 units away, that axis has 4 pixels per millimetre.
    // The larger axis decides.
    convert(0.0f, 0.0f, ox, oy);
    convert(1000.0f, 0.0f, xx, xy);
    convert(0.0f, 1000.0f, yx, yy);
    const double pixelsPerMm =
        std::max(std::hypot(double(xx - ox), double(xy - oy)), std::hypot(double(yx - ox), double(yy - oy))) *
        0.001;
    plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, line.DeviceWidth(pixelsPerMm), c);
    plat::HGDIOBJ old = plat::SelectObject(dc.GetHDC(), pen);
    auto move = [&](float x, float y) {
        long X = 0, Y = 0;
        convert(dx + x, dy + y, X, Y);
        dc.MoveTo(X, Y);
    };
    auto draw = [&](float x, float y) {
        long X = 0, Y = 0;
        convert(dx + x, dy + y, X, Y);
        dc.LineTo(X, Y);
    };
    switch (line.type) {
    case 0:
    case 1:
    case 4:
        move(line.x1, line.y1);
        draw(line.x2, line.y2);
        break;
    case 3:
    case 5: {
        line.Normalize();
        const bool horizontal = std::fabs(line.y1 - line.y2) <= kLayoutTol;
        const float length = std::fabs(line.x1 - line.x2) > kLayoutTol ? std::fabs(line.x2 - line.x1)
                                                                       : std::fabs(line.y2 - line.y1);
        // A point at distance t from the start along the line's axis.
        auto at = [&](float t, float& x, float& y) {
            x = horizontal ? line.x1 + t : line.x1;
            y = horizontal ? line.y1 : line.y1 + t;
        };
        float x = 0, y = 0;
        // Too short for dashes, so one solid stroke. Below 2 it is stretched at both ends to reach
        // 2: length 1 gives extra 0.5 and runs from -0.5 to 1.5.
        if (length < 2.99f) {
            const float extra = length < 2.0f ? (2.0f - length) / 2.0f : 0.0f;
            at(-extra, x, y);
            move(x, y);
            at(length + extra, x, y);
            if (extra == 0.0f) {
                x = line.x2;
                y = line.y2;
            }
            draw(x, y);
        } else if (!(double(length) - 2.0 < 6.0 * kMostDashes)) {
            // The negated test also sends a NaN length here, and it comes before the cast to int
            // below, which a huge length would overflow.
            move(line.x1, line.y1);
            draw(line.x2, line.y2);
        } else if (length < 10.0f) {
            // Two strokes with a gap of 2 in the middle: length 6 gives v = 2, so 0 to 2 and 4 to
            // 6.
            const float v = (length - 2.0f) / 2.0f;
            move(line.x1, line.y1);
            at(v, x, y);
            draw(x, y);
            at(length - v, x, y);
            move(x, y);
            draw(line.x2, line.y2);
        } else {
            // Here n dashes of 4 stand between gaps of 2, and the two end strokes share the rest.
            // Length 25 gives n = 3 and a = 2.5: strokes 0 to 2.5, 4.5 to 8.5, 10.5 to 14.5, 16.5
            // to 20.5 and 22.5 to 25.
            const int n = int((length - 2.0f) / 6.0f);
            const float a = (length - 6.0f * float(n) - 2.0f) / 2.0f;
            float t = a;
            move(line.x1, line.y1);
            at(t, x, y);
            draw(x, y);
            for (int i = 0; i < n; ++i) {
                t += 2.0f;
                at(t, x, y);
                move(x, y);
                t += 4.0f;
                at(t, x, y);
                draw(x, y);
            }
            t += 2.0f;
            at(t, x, y);
            move(x, y);
            draw(line.x2, line.y2);
        }
        break;
    }
    default: break;
    }
    // The old pen goes back first, since GDI objects must not be deleted while selected into a
    // context.
    plat::SelectObject(dc.GetHDC(), old);
    plat::DeleteObject(pen);
}

} // namespace

void PutTblLine(TeTbl* table, float dx, float dy, TeTblLine& line, GDC& dc, unsigned long* colour) {
    DrawTableLine(dx, dy, line, dc, colour,
                  [table](float x, float y, long& X, long& Y) { table->MMToWindowCoord(x, y, X, Y); });
}

void PutTblLine(TeBaseText* text, float dx, float dy, TeTblLine& line, GDC& dc, unsigned long* colour) {
    DrawTableLine(dx, dy, line, dc, colour,
                  [text](float x, float y, long& X, long& Y) { text->MMToWindowCoord(x, y, X, Y, nullptr); });
}

void PutTblLine(TeMatrix* matrix, float dx, float dy, TeTblLine& line, GDC& dc, unsigned long* colour) {
    DrawTableLine(dx, dy, line, dc, colour,
                  [matrix](float x, float y, long& X, long& Y) { matrix->MMToWindowCoord(x, y, X, Y); });
}

// ---- the table ------------------------------------------------------------------

TeTbl::TeTbl() = default;

TeTbl::TeTbl(TapeInit) : flags(0) {}

TeTbl::TeTbl(const TeTbl& other) : TapeBase() { *this = other; }

TeTbl::TeTbl(int textKind, unsigned lineType, float w, float h) : flags(0x06) {
    auto* text = new TeBaseText(textKind);
    text->lines.Add(new TeTextLine(text));
    if (text->frames.Count() == 0) text->frames.Add(new TeTextFrame);
    // The text frame is set in from the cell edges by a tenth of the width and a quarter of the
    // height. For w = 50 and h = -8 that gives left 5, top -2, right 45 and bottom -6, as y points
    // up.
    const float dx = std::fabs(w * 0.1f);
    const float dy = std::fabs(h * 0.25f);
    TeTextFrame& f = *text->frames[0];
    f.left = std::min(dx, w - dx);
    f.top = std::max(-dy, h + dy);
    f.right = std::max(dx, w - dx);
    f.bottom = std::min(-dy, h + dy);
    text->flags = uint8_t((text->flags & ~TeBaseText::kWidthModeMask) | TeBaseText::kHeightFromFrame |
                          TeBaseText::kEditorFlag);
    AddCell(text, new TeRectMM{std::min(0.0f, w), std::max(0.0f, h), std::max(0.0f, w), std::min(0.0f, h)},
            nullptr, 0);
    const int t = int(lineType);
    AddLine(new TeTblLine(0, 0, 0, h, t));
    AddLine(new TeTblLine(0, h, w, h, t));
    AddLine(new TeTblLine(w, 0, w, h, t));
    AddLine(new TeTblLine(0, 0, w, 0, t));
}

TeTbl& TeTbl::operator=(const TeTbl& other) {
    // Assigning a table to itself would otherwise erase the cells about to be copied.
    if (this == &other) return *this;
    Erase();
    flags = other.flags;
    for (uint32_t i = 0; i < other.cells.Count(); ++i) {
        const std::string* name = other.names[i];
        AddCell(other.cells[i]->Duplicate(), new TeRectMM(*other.rects[i]),
                name ? new std::string(*name) : nullptr, other.ids[i]);
    }
    for (const TeTblLine* line : other.lines) AddLine(new TeTblLine(*line));
    return *this;
}

TeTbl::~TeTbl() = default;

void TeTbl::GetExternalFilesNames(ZorDocExternalFiles& files) {
    for (TeBaseText* cell : cells) cell->GetExternalFilesNames(files);
}

void TeTbl::MMToWindowCoord(float x, float y, long& X, long& Y) {
    X = RoundAwayClamped(double(x) * SyVars::InverseXDiskrete);
    Y = RoundAwayClamped(double(y) * SyVars::InverseYDiskrete);
}

bool TeTbl::ReadFromFile(reader& in) {
    WsStyleDefinitionContainer* local = nullptr;
    // Streams older than this version carry a style container ahead of the table. It joins the
    // local styles while the cells are read, or is read and dropped when there are none.
    if (in.version() < 0x05900001) {
        local = DataBank::GetTeBank()->GetLocalStyles();
        if (local)
            local->AddContainer(in);
        else {
            const std::size_t mark = in.objects().Count();
            in.drop(in.readOwnedObjectPointer(), mark);
        }
    }
    // The old contents go only if the stream is still good, so a failure in the styles leaves the
    // table as it was.
    if (in.good()) {
        Erase();
        Read(in, this);
    }
    if (local) local->DeleteAddedContainer();
    return in.good();
}

bool TeTbl::WriteToFile(writer& out) {
    if (out.good()) Write(out, this);
    return out.good();
}

bool TeTbl::ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement) {
    bool changed = false;
    // The loop has no early exit, because each call handles its own cell.
    for (TeBaseText* cell : cells)
        if (cell->ChangeInsertsFragment(old, replacement)) changed = true;
    return changed;
}

void TeTbl::AddCell(TeBaseText* text, TeRectMM* rect, std::string* name, unsigned id, unsigned index) {
    // The four arrays grow together so that index i means the same cell in all of them, which
    // copying and writing rely on. An index past the end appends; the name may be null.
    if (index == kAppend || index >= cells.Count()) {
        cells.Add(text);
        rects.Add(rect);
        names.Add(name);
        ids.Add(id);
        return;
    }
    cells.InsertAt(index, text);
    rects.InsertAt(index, rect);
    names.InsertAt(index, name);
    ids.InsertAt(std::min<uint32_t>(index, ids.Count()), id);
}

void TeTbl::AddLine(TeTblLine* line) { lines.Add(line); }

void TeTbl::Erase() {
    cells.Flush();
    rects.Flush();
    lines.Flush();
    names.Flush();
    ids.ReallocItems(0, true);
    // Flags become kFlagBits, not 0, so assignment and reading set theirs after this call.
    flags = kFlagBits;
}

bool TeTbl::IsEmpty() const {
    for (const TeBaseText* cell : cells)
        if (!cell->IsEmpty()) return true;
    for (const TeTblLine* l : lines)
        if (std::fabs(l->x1 - l->x2) > kLayoutTol || std::fabs(l->y1 - l->y2) > kLayoutTol) return true;
    return false;
}

bool TeTbl::IsFillingPresent() const {
    for (const TeBaseText* cell : cells)
        if (cell->IsFillingPresent()) return true;
    return false;
}

bool TeTbl::IsStylePresent(WsStyleId id) const {
    for (const TeBaseText* cell : cells)
        if (cell->IsStylePresent(id)) return true;
    return false;
}

TeRectMM TeTbl::TableGabarit() const {
    // Covers the cell rectangles only, not lines that stick out. The start values are inverted so
    // that real coordinates replace them, and top takes the maximum because y points up.
    if (rects.Count() == 0) return {};
    TeRectMM r{1e20f, -1e20f, -1e20f, 1e20f};
    for (const TeRectMM* c : rects) {
        r.left = std::min(r.left, c->left);
        r.top = std::max(r.top, c->top);
        r.right = std::max(r.right, c->right);
        r.bottom = std::min(r.bottom, c->bottom);
    }
    return r;
}

void TeTbl::Draw(GDC* dc, float scale, float angle, unsigned long* colour) {
    // Lines go on after the cells, so borders lie over the text. Cells are called even with a null
    // context; lines need one.
    for (TeBaseText* cell : cells) cell->Draw(dc, scale, angle, colour);
    if (!dc) return;
    for (TeTblLine* line : lines) line->PutLine(this, dc, colour);
}

// ---- streams --------------------------------------------------------------------

namespace {

// Reads an owns flag and a count; false when the stream failed.
bool ReadHead(reader& in, uint32_t& count) {
    uint8_t owns = 0;
    in >> owns;
    count = in.readU32();
    return in.good();
}

} // namespace

void TeTbl::Read(reader& in, TeTbl* t) {
    t->Erase();
    // Replaces the value set by erasing, so a stream that breaks before the flag byte leaves no
    // flags set.
    t->flags = 0;
    // Every array as stored; a slot of a cell that is no rich text stays null.
    std::vector<TeBaseText*> cellSlots;
    std::vector<TeRectMM> rectSlots;
    std::vector<std::string*> nameSlots;
    std::vector<unsigned> idSlots;
    uint32_t count = 0;
    if (ReadHead(in, count)) {
        for (uint32_t i = 0; i < count; ++i) {
            auto* cell = in.readOwnedOf<TeBaseText>();
            if (!in.good()) break;
            cellSlots.push_back(cell);
        }
    }
    if (in.good() && ReadHead(in, count)) {
        for (uint32_t i = 0; i < count; ++i) {
            TeRectMM r;
            in >> r.left >> r.top >> r.right >> r.bottom;
            if (!in.good()) break;
            rectSlots.push_back(r);
        }
    }
    // Names have no count of their own: one follows for each stored cell, null slots included. An
    // empty string stands for no name.
    for (size_t i = 0; in.good() && i < cellSlots.size(); ++i) {
        std::string name;
        in >> name;
        if (!in.good()) break;
        nameSlots.push_back(name.empty() ? nullptr : new std::string(name));
    }
    if (in.good()) {
        count = in.readU32();
        for (uint32_t i = 0; in.good() && i < count; ++i) {
            const uint32_t id = in.readU32();
            if (!in.good()) break;
            idSlots.push_back(id);
        }
    }
    if (in.good() && ReadHead(in, count)) {
        for (uint32_t i = 0; i < count; ++i) {
            // Held here until all five values have arrived, so a half-read line is freed on the
            // way out.
            auto line = std::make_unique<TeTblLine>();
            short type = 0;
            in >> line->x1 >> line->y1 >> line->x2 >> line->y2 >> type;
            if (!in.good()) break;
            line->type = type;
            t->lines.Add(line.release());
        }
    }
    if (in.good()) {
        uint8_t f = 0;
        in >> f;
        if (in.good()) t->flags = f;
    }
    // Only cells whose rectangle, name and id all arrived are kept. If the stream breaks after 2
    // of 3 ids, n is 2 and the third text and name are deleted; if it breaks among the names there
    // are no ids, so no cell stays.
    const size_t n = std::min({cellSlots.size(), rectSlots.size(), nameSlots.size(), idSlots.size()});
    for (size_t i = 0; i < cellSlots.size(); ++i) {
        std::string* name = i < nameSlots.size() ? nameSlots[i] : nullptr;
        if (i < n && cellSlots[i]) {
            t->AddCell(cellSlots[i], new TeRectMM(rectSlots[i]), name, idSlots[i]);
        } else {
            delete cellSlots[i];
            delete name;
        }
    }
}

void TeTbl::Write(writer& out, const TeTbl* t) {
    // The order must match the reading: cells, rectangles, names without a count, ids without an
    // owns flag, lines, flags. A null name goes out as an empty string, which reads back as null.
    out << uint8_t(1) << static_cast<unsigned int>(t->cells.Count());
    for (const TeBaseText* cell : t->cells) {
        if (!out.good()) return;
        out.writeObjectPointer(cell);
    }
    out << uint8_t(1) << static_cast<unsigned int>(t->rects.Count());
    for (const TeRectMM* r : t->rects) {
        if (!out.good()) return;
        out << r->left << r->top << r->right << r->bottom;
    }
    for (const std::string* name : t->names) {
        if (!out.good()) return;
        out << (name ? *name : std::string());
    }
    out.writeU32(t->ids.Count());
    for (unsigned id : t->ids) out.writeU32(id);
    out << uint8_t(1) << static_cast<unsigned int>(t->lines.Count());
    for (const TeTblLine* l : t->lines) {
        if (!out.good()) return;
        out << l->x1 << l->y1 << l->x2 << l->y2 << short(l->type);
    }
    out << t->flags;
}

// ---- normalisation after reading ------------------------------------------------

namespace {

// The distinct values, thinned: of a run of values each within 0.1 of the
// next, only the largest stays.
std::vector<float> Thinned(const std::set<float>& values) {
    // The set gives ascending order, which the search in Snap needs. A run can be wider than the
    // step: 10.00, 10.05, 10.12 and 20 leave 10.12 and 20.
    std::vector<float> v(values.begin(), values.end());
    std::vector<float> out;
    out.reserve(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        if (i + 1 == v.size() || v[i + 1] - v[i] >= kGrid) out.push_back(v[i]);
    return out;
}

// The first grid value within less than 0.1 of c, else c.
float Snap(const std::vector<float>& grid, float c) {
    // Starting at the lower edge of the window makes the smallest match win. With 10.12 as the
    // nearest grid value, 10.05 moves there but 10.00 stays.
    auto it = std::lower_bound(grid.begin(), grid.end(), c - kGrid);
    for (; it != grid.end() && *it < c + kGrid; ++it)
        if (std::fabs(*it - c) < kGrid) return *it;
    return c;
}

// A line reduced to one axis: c is its position across, s and e are its ends along it.
struct LineSpan {
    bool vertical;
    float c, s, e;
};

LineSpan Prepare(TeTblLine& l, const std::vector<float>& X, const std::vector<float>& Y) {
    // Changes the line itself as well as returning its span. The direction is judged after
    // snapping, which can move the ends.
    l.Normalize();
    l.x1 = Snap(X, l.x1);
    l.x2 = Snap(X, l.x2);
    l.y1 = Snap(Y, l.y1);
    l.y2 = Snap(Y, l.y2);
    const bool vertical = std::fabs(l.x1 - l.x2) <= kLayoutTol;
    return vertical ? LineSpan{true, l.x1, l.y1, l.y2} : LineSpan{false, l.y1, l.x1, l.x2};
}

void SetSpan(TeTblLine& l, bool vertical, float s, float e) {
    if (vertical) {
        l.y1 = s;
        l.y2 = e;
    } else {
        l.x1 = s;
        l.x2 = e;
    }
}

} // namespace

void TeTbl::ReadingEnd() {
    for (TeBaseText* cell : cells) cell->ReadingEnd();
    // A damaged coordinate (NaN) has no place in the ordered sets.
    std::set<float> xs, ys;
    auto collect = [](std::set<float>& set, float v) {
        if (!std::isnan(v)) set.insert(v);
    };
    // The grid comes from the cell edges alone, so lines are pulled to cells and not the other way
    // round.
    for (const TeRectMM* r : rects) {
        collect(xs, r->left);
        collect(xs, r->right);
        collect(ys, r->top);
        collect(ys, r->bottom);
    }
    const std::vector<float> X = Thinned(xs);
    const std::vector<float> Y = Thinned(ys);
    for (TeRectMM* r : rects) {
        r->left = Snap(X, r->left);
        r->right = Snap(X, r->right);
        r->top = Snap(Y, r->top);
        r->bottom = Snap(Y, r->bottom);
    }
    // Normalising and snapping gives a line the same place whenever it is
    // done: every line is placed once, before the merge.
    std::vector<LineSpan> spans;
    // spans[i] mirrors lines[i]: whatever adds, shortens or removes a line below has to update
    // both.
    spans.reserve(lines.Count());
    for (TeTblLine* l : lines) spans.push_back(Prepare(*l, X, Y));
    auto add = [&](TeTblLine* piece) {
        lines.Add(piece);
        spans.push_back(Prepare(*piece, X, Y));
    };
    // Line k keeps its length while others of the same direction and position are cut back where
    // they overlap it. The count is read anew each round, as pieces added at the end take their
    // turn too.
    for (uint32_t k = 0; k < lines.Count(); ++k) {
        // A copy, because adding or erasing spans moves them in memory.
        const LineSpan a = spans[k];
        for (uint32_t m = 0; m < lines.Count();) {
            const LineSpan& b = spans[m];
            // Lines that only touch, such as 0 to 20 and 20 to 50, do not overlap and stay.
            if (m == k || b.vertical != a.vertical || std::fabs(a.c - b.c) > kLayoutTol ||
                !(a.e > b.s && a.s < b.e)) {
                ++m;
                continue;
            }
            TeTblLine* M = lines[m];
            bool remove = false;
            if (a.s <= b.s && a.e >= b.e) {
                remove = true;
            } else if (b.s < a.s && b.e <= a.e) {
                // M starts earlier: with a from 20 to 50, M from 0 to 30 shrinks to 0 to 20. A
                // rest no longer than the tolerance is removed.
                if (a.s - b.s > kLayoutTol) {
                    SetSpan(*M, a.vertical, b.s, a.s);
                    spans[m].e = a.s;
                } else {
                    remove = true;
                }
            } else if (b.s >= a.s && b.e > a.e) {
                // M ends later: with a from 0 to 20, M from 10 to 50 shrinks to 20 to 50.
                if (b.e - a.e > kLayoutTol) {
                    SetSpan(*M, a.vertical, a.e, b.e);
                    spans[m].s = a.e;
                } else {
                    remove = true;
                }
            } else {
                // M reaches past a on both sides and gives way to at most two pieces: with a from
                // 10 to 20, M from 0 to 50 leaves 20 to 50 and 0 to 10.
                remove = true;
                // b refers into spans, which adding a piece may reallocate, so it is copied first.
                // M stays usable because it points to the line object itself.
                const LineSpan whole = b;
                if (whole.e - a.e > kLayoutTol) {
                    auto* piece = new TeTblLine(*M);
                    SetSpan(*piece, a.vertical, a.e, whole.e);
                    add(piece);
                }
                if (a.s - whole.s > kLayoutTol) {
                    auto* piece = new TeTblLine(*M);
                    SetSpan(*piece, a.vertical, whole.s, a.s);
                    add(piece);
                }
            }
            if (!remove) {
                ++m;
                continue;
            }
            // m is not advanced after this, because the next line slides into the slot.
            lines.DetachAt(m, DelDefault);
            spans.erase(spans.begin() + m);
            // K keeps its place in the scan when an earlier line goes.
            if (m < k) --k;
        }
    }
}

void DrawPenOutline(GDC& dc, const Rect_<long>& r, int systemPen, double pixelsPerMm) {
    // These values stay when the index is outside the system pens or there are no pen options.
    // Otherwise the width follows the same rule as for table lines.
    unsigned long colour = 0;
    int width = 1;
    if (PenCacheOptContainer::opt && systemPen >= 0 && systemPen < int(ObjsOpt::kSystemColors)) {
        const GrPen& p = PenCacheOptContainer::opt->systemPens[systemPen];
        colour = p.color;
        width = DeviceWidthAt(p.PaperWidth(), pixelsPerMm, SyVars::mode == 0 ? p.ScreenWidth() : 1);
    }
    plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, width, SetTrueTextColor(uint32_t(colour), nullptr));
    plat::HGDIOBJ old = plat::SelectObject(dc.GetHDC(), pen);
    // LineTo leaves out its end point, but each side starts where the last one ended and the path
    // returns to the first corner, so no corner is missing.
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right, r.top);
    dc.LineTo(r.right, r.bottom);
    dc.LineTo(r.left, r.bottom);
    dc.LineTo(r.left, r.top);
    plat::SelectObject(dc.GetHDC(), old);
    plat::DeleteObject(pen);
}
