/*
 * Works out the sheet size of a text document, the form and stamp of each layout, and the area
 * left for text. Init clears the old layouts, sizes the sheet, fetches each form from the form
 * bank and, where one is found, loads its stamp and then computes the free zone, which depends on
 * that stamp's tables. The getters reach a layout by index and kind and give null, empty or zero
 * results for one that does not exist. On the sheet, y is 0 at the top and negative below.
 */
#include "text/documents/te_page_format.h"

#include <cmath>
#include <string>
#include <vector>

#include "system/screen_options.h"
#include "text/documents/te_form_bank.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_stamp.h"
#include "text/documents/te_layout_common.h"
#include "text/engine/te_library.h"
#include "text/engine/te_text.h"

namespace {

// Sharing an edge is no overlap: the common part must exceed kLayoutTol in both directions.
bool Overlap(const TeRectMM& a, const TeRectMM& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) - kLayoutTol &&
           std::max(a.bottom, b.bottom) < std::min(a.top, b.top) - kLayoutTol;
}

// A form number as the bank takes it: truncated toward zero; false for a
// number that is no int (a damaged document), which names no form.
bool FormNumber(double number, int& out) {
    const double t = std::trunc(number);
    // The negated range test also refuses NaN, which fails both comparisons. It must precede the
    // cast, because converting an out-of-range double to int is undefined. 2.9 gives 2 and -2.9
    // gives -2.
    if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;
    out = int(t);
    return true;
}

WsStyle* Body(WsStyleLibDefinition* def) { return def ? def->GetStyle(TeFormBank::kRootName) : nullptr; }

// Gives the definition back to the form bank and nulls the caller's pointer, so a second release
// does nothing.
void Release(WsStyleLibDefinition*& def) {
    if (def) DataBank::GetFormBank()->FreeDefinition(def);
    def = nullptr;
}

} // namespace

// ---- one layout -----------------------------------------------------------------

TePageFormatInfoParam::~TePageFormatInfoParam() {
    Release(form);
    Release(stamp);
}

void TePageFormatInfoParam::Clear() {
    Release(form);
    Release(stamp);
    freeZone = frameRect = TeRectMM{};
    internalPen = externalPen = kNoPen;
}

// Replaces the form only; stamp, pens and rectangles stay as they were until InitStampAndPen and
// InitPageFreeZone run. A null library leaves the layout without a form.
void TePageFormatInfoParam::InitDefinition(bool text, int number, const char* library) {
    Release(form);
    if (!library) return;
    std::string name = library;
    TeFormBank* bank = DataBank::GetFormBank();
    form = text ? bank->GetTextDefinition(number, name) : bank->GetGrDefinition(number, name);
}

TeStamp* TePageFormatInfoParam::GetStamp() const { return dynamic_cast<TeStamp*>(Body(stamp)); }

FormSheet* TePageFormatInfoParam::Form() const { return dynamic_cast<FormSheet*>(Body(form)); }

void TePageFormatInfoParam::ReadingEnd() {
    if (TeStamp* s = GetStamp()) s->ReadingEnd();
}

bool TePageFormatInfoParam::ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement) {
    TeStamp* s = GetStamp();
    return s && s->ChangeInsertsOfFragment(old, replacement);
}

// ---- the page format ------------------------------------------------------------

TePageFormatInfo::TePageFormatInfo() = default;

TePageFormatInfo::TePageFormatInfo(TeOptionsStyles& options) { Init(options); }

TePageFormatInfo::TePageFormatInfo(bool text, bool custom, int format, int multiplicity, bool landscape,
                                   float w, float h, const char* l1, double f1, const char* l2, double f2,
                                   const char* l3, double f3, const AddFormArray* additional) {
    Init(text, custom, format, multiplicity, landscape, w, h, l1, f1, l2, f2, l3, f3, additional);
}

TePageFormatInfo::~TePageFormatInfo() = default;

// The forms go in the order first, even, odd, which fixes the main layout indexes as 0, 1 and 2.
void TePageFormatInfo::Init(TeOptionsStyles& o) {
    const AddFormArray additional = o.addForms.value;
    Init(true, o.sheetFormat.userDefined, o.sheetFormat.format.value, o.sheetFormat.multiplicity.value,
         o.sheetFormat.turned, o.sheetFormat.width.value, o.sheetFormat.height.value,
         o.firstForm.libName.GetText(), o.firstForm.formNumber.value, o.evenForm.libName.GetText(),
         o.evenForm.formNumber.value, o.oddForm.libName.GetText(), o.oddForm.formNumber.value, &additional);
}

TeRectMM TePageFormatInfo::SheetRect() const { return TeRectMM{0, 0, width, -height}.Normalized(); }

void TePageFormatInfo::Init(bool text, bool custom, int format, int multiplicity, bool landscape, float w,
                            float h, const char* l1, double f1, const char* l2, double f2, const char* l3,
                            double f3, const AddFormArray* additional) {
    for (TePageFormatInfoParam& p : main) p.Clear();
    before.Flush();
    after.Flush();
    if (custom) {
        width = w;
        height = h;
        // A custom sheet of 210 by 297 is turned, one of 297 by 210 is not, and a square one is.
        turned = h >= w;
    } else {
        double sw = 0, sh = 0;
        StandardFormatSize(format, multiplicity, landscape, sw, sh);
        width = float(sw);
        height = float(sh);
        // Standard formats numbered 4 and up are not marked turned, whatever the landscape flag
        // says.
        turned = format < 4 && !landscape;
    }
    const TeRectMM sheet = SheetRect();
    const char* libraries[3] = {l1, l2, l3};
    const double numbers[3] = {f1, f2, f3};
    for (int i = 0; i < 3; ++i) {
        // The whole sheet is the starting value, and it remains for a layout whose form is not
        // found or whose number is no int.
        main[i].freeZone = main[i].frameRect = sheet;
        int number = 0;
        if (FormNumber(numbers[i], number)) main[i].InitDefinition(text, number, libraries[i]);
    }
    for (TePageFormatInfoParam& p : main) {
        if (!p.form) continue;
        InitStampAndPen(p);
        InitPageFreeZone(p);
    }
    if (!additional) return;
    auto fill = [&](const PArray<AddFormArrayItem>& items, PArray<TePageFormatInfoParam>& list) {
        for (const AddFormArrayItem* item : items) {
            auto* p = new TePageFormatInfoParam;
            // Added before its form is looked up, so an entry without a form still takes its place
            // and the indexes match the option list.
            list.Add(p);
            p->freeZone = p->frameRect = sheet;
            int number = 0;
            if (FormNumber(item->number, number)) p->InitDefinition(text, number, item->library.c_str());
            if (!p->form) continue;
            InitStampAndPen(*p);
            InitPageFreeZone(*p);
        }
    };
    fill(additional->before, before);
    fill(additional->after, after);
}

void TePageFormatInfo::ReadingEnd() {
    for (TePageFormatInfoParam& p : main) p.ReadingEnd();
    for (TePageFormatInfoParam* p : before) p->ReadingEnd();
    for (TePageFormatInfoParam* p : after) p->ReadingEnd();
}

// Each layout is asked even after one has changed, since several stamps may hold inserts of the
// same fragment.
bool TePageFormatInfo::ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement) {
    bool changed = false;
    for (TePageFormatInfoParam& p : main)
        if (p.ChangeInsertsOfFragment(old, replacement)) changed = true;
    for (TePageFormatInfoParam* p : before)
        if (p->ChangeInsertsOfFragment(old, replacement)) changed = true;
    for (TePageFormatInfoParam* p : after)
        if (p->ChangeInsertsOfFragment(old, replacement)) changed = true;
    return changed;
}

// Negative indexes are refused first, because the casts to unsigned below would turn -1 into a
// huge index.
TePageFormatInfoParam* TePageFormatInfo::Layout(int index, int kind) const {
    if (index < 0) return nullptr;
    switch (kind) {
    case teMainLayout: return index < 3 ? const_cast<TePageFormatInfoParam*>(&main[index]) : nullptr;
    case teBeforeLayout: return uint32_t(index) < before.Count() ? before[uint32_t(index)] : nullptr;
    case teAfterLayout: return uint32_t(index) < after.Count() ? after[uint32_t(index)] : nullptr;
    default: return nullptr;
    }
}

WsStyleLibDefinition* TePageFormatInfo::GetLayout(int i, int k) const {
    const TePageFormatInfoParam* p = Layout(i, k);
    return p ? p->form : nullptr;
}

// Returns the free zone for text, whereas RectBorder returns the frame; both are measured from the
// free zone's upper left corner.
TeRectMM TePageFormatInfo::RectFrame(int i, int k) const {
    const TePageFormatInfoParam* p = Layout(i, k);
    return p ? p->freeZone : TeRectMM{};
}

TeRectMM TePageFormatInfo::RectBorder(int i, int k) const {
    const TePageFormatInfoParam* p = Layout(i, k);
    return p ? p->frameRect : TeRectMM{};
}

TeStamp* TePageFormatInfo::GetStamp(int i, int k) const {
    const TePageFormatInfoParam* p = Layout(i, k);
    return p ? p->GetStamp() : nullptr;
}

int TePageFormatInfo::PenTypeInternal(int i, int k) const {
    const TePageFormatInfoParam* p = Layout(i, k);
    return p ? p->internalPen : TePageFormatInfoParam::kNoPen;
}

int TePageFormatInfo::PenTypeExternal(int i, int k) const {
    const TePageFormatInfoParam* p = Layout(i, k);
    return p ? p->externalPen : TePageFormatInfoParam::kNoPen;
}

namespace {

// The frame of a layout whose form is a FormSheet with its frame on.
const ParFrame* FrameOf(const TePageFormatInfoParam* p) {
    const FormSheet* f = p ? p->Form() : nullptr;
    return f && f->frameOn ? &f->frame : nullptr;
}

const TeFormSheet* TextFormOf(const TePageFormatInfoParam* p) {
    return p ? dynamic_cast<const TeFormSheet*>(p->Form()) : nullptr;
}

} // namespace

float TePageFormatInfo::LZazorBorder(int i, int k) const {
    const ParFrame* f = FrameOf(Layout(i, k));
    return f ? f->left : 0.0f;
}
float TePageFormatInfo::TZazorBorder(int i, int k) const {
    const ParFrame* f = FrameOf(Layout(i, k));
    return f ? f->top : 0.0f;
}
float TePageFormatInfo::RZazorBorder(int i, int k) const {
    const ParFrame* f = FrameOf(Layout(i, k));
    return f ? f->right : 0.0f;
}
float TePageFormatInfo::BZazorBorder(int i, int k) const {
    const ParFrame* f = FrameOf(Layout(i, k));
    return f ? f->bottom : 0.0f;
}
// These four gaps are the text margins inside the frame, which only a TeFormSheet carries; another
// form gives 0.
float TePageFormatInfo::LZazorFrame(int i, int k) const {
    const TeFormSheet* f = TextFormOf(Layout(i, k));
    return f ? f->marginLeft : 0.0f;
}
float TePageFormatInfo::TZazorFrame(int i, int k) const {
    const TeFormSheet* f = TextFormOf(Layout(i, k));
    return f ? f->marginTop : 0.0f;
}
float TePageFormatInfo::RZazorFrame(int i, int k) const {
    const TeFormSheet* f = TextFormOf(Layout(i, k));
    return f ? f->marginRight : 0.0f;
}
float TePageFormatInfo::BZazorFrame(int i, int k) const {
    const TeFormSheet* f = TextFormOf(Layout(i, k));
    return f ? f->marginBottom : 0.0f;
}

// Corner 9 becomes the frame's upper right on a turned sheet and its upper left otherwise. The
// angle counts quarter turns and is mirrored on a turned sheet: 0 becomes 3 and 1 becomes 2.
// InitPageFreeZone and PlaceTable both apply it before using a corner or angle.
void TePageFormatInfo::ConvertCornerAndAngle(int& corner, int& angle, bool turnWithSheet) const {
    if (corner == 9) corner = turned ? 7 : 6;
    if (turnWithSheet && turned) angle = 3 - angle;
}

void TePageFormatInfo::InitStampAndPen(TePageFormatInfoParam& p) {
    const FormSheet* f = p.Form();
    if (!f) return;
    if (f->stampOn) {
        Release(p.stamp);
        std::string library = p.form->GetPath();
        WsStyleLibDefinition* def = DataBank::GetFormBank()->GetStampDefinition(f->stampNumber, library);
        // The definition is kept only when its root style is a TeStamp; otherwise it goes back to
        // the bank and the layout has no stamp.
        if (auto* stamp = dynamic_cast<TeStamp*>(Body(def))) {
            // Cells with a text of their own keep it on every page.
            for (TeTbl* t : stamp->tables)
                for (TeBaseText* cell : t->cells)
                    if (!cell->IsEmpty()) cell->flags = uint8_t(cell->flags & ~TeBaseText::kFillAllowed);
            p.stamp = def;
        } else {
            Release(def);
        }
    }
    if (f->externalOn) p.externalPen = f->externalPen;
    if (f->frameOn) p.internalPen = f->frame.pen;
}

// Starts from the frame, cuts off the stamp tables lying along its edges, takes off the text
// margins, and finally shifts the results so that the zone's upper left corner is the origin.
// InitStampAndPen must run first, because the tables come from the layout's stamp.
void TePageFormatInfo::InitPageFreeZone(TePageFormatInfoParam& p) {
    const FormSheet* form = p.Form();
    const ParFrame* fr = form && form->frameOn ? &form->frame : nullptr;
    const TeFormSheet* tf = dynamic_cast<const TeFormSheet*>(form);
    const float L = fr ? fr->left : 0, T = fr ? fr->top : 0, R = fr ? fr->right : 0, B = fr ? fr->bottom : 0;
    const float l = tf ? tf->marginLeft : 0, t = tf ? tf->marginTop : 0, r = tf ? tf->marginRight : 0,
                b = tf ? tf->marginBottom : 0;
    const float W = width, H = height;
    const TeRectMM frame = TeRectMM{L, -T, W - R, -(H - B)}.Normalized();
    TeRectMM Z = frame;
    std::vector<TeRectMM> tables;
    if (TeStamp* stamp = p.GetStamp()) {
        for (uint32_t i = 0; i < stamp->tables.Count(); ++i) {
            const TeTblPosition* pos = stamp->Position(i);
            if (!pos) continue;
            const TeRectMM G = stamp->tables[i]->TableGabarit();
            const float h = G.top - G.bottom, w = G.right - G.left;
            int corner = pos->corner, angle = pos->angle;
            ConvertCornerAndAngle(corner, angle, pos->turnWithSheet);
            float x = pos->x, y = pos->y;
            // Corners 5 to 8 are the frame's lower left, upper left, upper right and lower right.
            switch (corner) {
            case 5: x += frame.left, y += frame.bottom; break;
            case 6: x += frame.left, y += frame.top; break;
            case 7: x += frame.right, y += frame.top; break;
            case 8: x += frame.right, y += frame.bottom; break;
            default: break;
            }
            // Moves from the anchor point to the upper left corner of the unturned table. With a
            // table 20 wide and 10 high, anchor 7 (lower right) at (100, -50) gives (80, -40).
            const int a = pos->anchor;
            if (a == 1 || a == 7 || a == 8) y += h;
            if (a == 2 || a == 6 || a == 9) y += h / 2;
            if (a == 4 || a == 8 || a == 9) x -= w / 2;
            if (a == 5 || a == 6 || a == 7) x -= w;
            // Moves the unturned corner to where it lands once the table is turned about its
            // anchor. In the same example angle 1 adds (10, -30), giving (90, -70); the rectangle
            // then spans x 90 to 100 and y -70 to -50, still touching the anchor point.
            if (angle >= 1 && angle <= 3) {
                // Shift by anchor for angles 1, 2, 3: {dx, dy} each.
                float s[3][2] = {};
                switch (a) {
                case 1: s[0][0] = -h, s[0][1] = -h, s[1][1] = -2 * h, s[2][0] = h, s[2][1] = -h; break;
                case 2:
                    s[0][0] = -h / 2, s[0][1] = -h / 2, s[1][1] = -h, s[2][0] = h / 2, s[2][1] = -h / 2;
                    break;
                case 4:
                    s[0][0] = w / 2, s[0][1] = -w / 2, s[1][0] = w, s[2][0] = w / 2, s[2][1] = w / 2;
                    break;
                case 5: s[0][0] = w, s[0][1] = -w, s[1][0] = 2 * w, s[2][0] = w, s[2][1] = w; break;
                case 6:
                    s[0][0] = w - h / 2, s[0][1] = -(w + h / 2), s[1][0] = 2 * w, s[1][1] = -h;
                    s[2][0] = w + h / 2, s[2][1] = w - h / 2;
                    break;
                case 7:
                    s[0][0] = w - h, s[0][1] = -(w + h), s[1][0] = 2 * w, s[1][1] = -2 * h;
                    s[2][0] = w + h, s[2][1] = w - h;
                    break;
                case 8:
                    s[0][0] = w / 2 - h, s[0][1] = -(w / 2 + h), s[1][0] = w, s[1][1] = -2 * h;
                    s[2][0] = w / 2 + h, s[2][1] = w / 2 - h;
                    break;
                case 9:
                    s[0][0] = (w - h) / 2, s[0][1] = -(w + h) / 2, s[1][0] = w, s[1][1] = -h;
                    s[2][0] = (w + h) / 2, s[2][1] = (w - h) / 2;
                    break;
                default: break;
                }
                x += s[angle - 1][0];
                y += s[angle - 1][1];
            }
            TeRectMM rect;
            switch (angle) {
            case 1: rect = {x, y, x + h, y + w}; break;
            case 2: rect = {x, y, x - w, y + h}; break;
            case 3: rect = {x, y, x - h, y - w}; break;
            default: rect = {x, y, x + w, y - h}; break;
            }
            rect = rect.Normalized();
            if (Overlap(rect, frame)) tables.push_back(rect);
        }
    }
    bool removed = true;
    // Repeats because a table stacked on another reaches the zone's edge only after that one has
    // been cut off. A pass that drops no table ends the loop, so tables standing clear of the
    // edges take no space.
    while (removed && !tables.empty()) {
        removed = false;
        // Cuts collect in N while this pass tests against the old Z, so the order of the tables
        // does not matter; max and min keep the deepest cut.
        TeRectMM N = Z;
        for (size_t i = 0; i < tables.size();) {
            const TeRectMM& q = tables[i];
            bool drop = !Overlap(q, Z);
            if (!drop) {
                // Wide tables cut only the bottom or top, tall and square ones only the left or
                // right. With Z.bottom at -292, a wide table from -292 up to -252 raises the
                // bottom to -252.
                if (q.Height() < q.Width()) {
                    if (std::fabs(q.bottom - Z.bottom) <= kLayoutTol) {
                        N.bottom = std::max(N.bottom, q.top);
                        drop = true;
                    } else if (std::fabs(q.top - Z.top) <= kLayoutTol) {
                        N.top = std::min(N.top, q.bottom);
                        drop = true;
                    }
                } else if (std::fabs(q.left - Z.left) <= kLayoutTol) {
                    N.left = std::max(N.left, q.right);
                    drop = true;
                } else if (std::fabs(q.right - Z.right) <= kLayoutTol) {
                    N.right = std::min(N.right, q.left);
                    drop = true;
                }
            }
            if (drop) {
                tables.erase(tables.begin() + long(i));
                removed = true;
            } else {
                ++i;
            }
        }
        Z = N;
    }
    bool restarted = false;
    // When the tables leave nothing, the zone starts again from the frame less the margins;
    // freeZone then gets that width but height 0.
    if (Z.Width() < kLayoutTol || Z.Height() < kLayoutTol) {
        restarted = true;
        Z = frame;
        Z.left += l;
        Z.right -= r;
        Z.top -= t;
        Z.bottom += b;
    } else {
        if (Z.left < Z.right) {
            Z.left += l;
            Z.right -= r;
        }
        if (Z.bottom < Z.top) {
            Z.top -= t;
            Z.bottom += b;
        }
    }
    // Example: sheet 210 by 297, frame offsets 20 on the left and 5 elsewhere, margins 5, no
    // tables. Z runs from 25 to 200 and from -10 to -287, so freeZone is 175 wide and 277 high,
    // and frameRect spans x -5 to 180 and y 5 to -282.
    TeRectMM border = TeRectMM{0, 0, W - (L + R), -(H - (T + B))}.Normalized();
    const float sx = L - Z.left, sy = -T - Z.top;
    border.left += sx;
    border.right += sx;
    border.top += sy;
    border.bottom += sy;
    p.frameRect = border;
    p.freeZone = TeRectMM{0, 0, Z.right - Z.left, restarted ? 0.0f : Z.bottom - Z.top}.Normalized();
}

// Id 0 asks whether some stamp holds a system cell, page numbers not counted; another id is looked
// up as it is in the stamps of all layouts until one has it.
bool TePageFormatInfo::IsSystemCellPresent(unsigned id) const {
    auto answers = [id](const TePageFormatInfoParam& p) {
        TeStamp* s = p.GetStamp();
        if (!s) return false;
        if (id != 0) return s->IsIdPresent(id);
        for (const TeTbl* t : s->tables)
            for (unsigned cellId : t->ids)
                if (IsSystemIdCell(cellId, false)) return true;
        return false;
    };
    for (const TePageFormatInfoParam& p : main)
        if (answers(p)) return true;
    for (const TePageFormatInfoParam* p : before)
        if (answers(*p)) return true;
    for (const TePageFormatInfoParam* p : after)
        if (answers(*p)) return true;
    return false;
}

bool IsSystemIdCell(unsigned id, bool withPageNumber) {
    if (id == TePageFormatInfo::GetIdCellNumPage()) return withPageNumber;
    return id == TePageFormatInfo::GetIdCellCountPage() || id == TePageFormatInfo::GetIdCellFormat() ||
           id == TePageFormatInfo::GetIdCellFullFileName() ||
           id == TePageFormatInfo::GetIdCellShortFileName() ||
           id == TePageFormatInfo::GetIdCellDesignationAndDefis();
}

TeCoordMM TePageFormatInfo::PlaceTable(const TeTblPosition& pos, float W, float H,
                                       const std::function<float(unsigned)>& edge, int& turns, float& angle) const {
    constexpr float kPi = 3.14159265358979f;
    int corner = pos.corner, turn = pos.angle;
    ConvertCornerAndAngle(corner, turn, pos.turnWithSheet);
    float x = 0.0f, y = 0.0f;
    // Each pair names the edge giving x, then the edge giving y; row 0 only lets corner numbers
    // serve as indexes.
    static const unsigned kCorner[9][2] = {{0, 0}, {1, 4}, {1, 2}, {3, 2}, {3, 4},
                                           {5, 8}, {5, 6}, {7, 6}, {7, 8}};
    if (corner >= 1 && corner <= 8) {
        x = edge(kCorner[corner][0]);
        y = edge(kCorner[corner][1]);
    }
    // How far the anchor lies from the table's left and top, as fractions of W and H; anchors not
    // listed mean the upper left corner.
    float a = 0.0f, b = 0.0f;
    switch (pos.anchor) {
    case 1: b = 1.0f; break;
    case 2: b = 0.5f; break;
    case 4: a = 0.5f; break;
    case 5: a = 1.0f; break;
    case 6: a = 1.0f, b = 0.5f; break;
    case 7: a = 1.0f, b = 1.0f; break;
    case 8: a = 0.5f, b = 1.0f; break;
    case 9: a = 0.5f, b = 0.5f; break;
    default: break;
    }
    TeCoordMM o;
    // The mask keeps the turn within 0 to 3 even when mirroring gave a negative value: -2 becomes
    // 2.
    turns = turn & 3;
    angle = 0.0f;
    switch (turns) {
    // W and H are the unturned size. With W 20, H 10, anchor 7 and the point at (100, -50), turn 1
    // gives (90, -70), the same corner as in InitPageFreeZone.
    case 1: o = {x - b * H, y - a * W}, angle = -kPi / 2; break;
    case 2: o = {x + a * W, y - b * H}, angle = -kPi; break;
    case 3: o = {x + b * H, y + a * W}, angle = kPi / 2; break;
    default: o = {x - a * W, y + b * H}; break;
    }
    // Added after the turn, so the offset runs along the sheet's axes and not the table's.
    o.x += pos.x;
    o.y += pos.y;
    return o;
}
