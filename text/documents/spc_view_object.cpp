// The specification view: initialising from the element source, measuring
// the forms' specification tables, the style copy with the common font,
// page placement, painting and the placement stack.
#include "text/documents/spc_view_object.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include "documents/style_container.h"
#include "gui/gdc.h"
#include "gui/object_pens.h"
#include "gui/syvars.h"
#include "text/documents/spc_elm_container.h"
#include "text/documents/spc_string_table.h"
#include "text/documents/te_formater.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_stamp.h"
#include "text/documents/te_stamp_fill.h"
#include "text/documents/te_layout_common.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line_objects.h"
#include "text/engine/te_modify.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

namespace {

// First of ten consecutive ids for the title cells; UpdateTitleOfSpcTable adds 0 to 9 to it.
constexpr unsigned kTitleCell = 34878;

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Plain floor(v + 0.5)
// would give -2 and make mirrored coordinates differ by a pixel.
long RoundAway(double v) { return long(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// Turns a point about the origin by k quarter turns, counterclockwise with y upward: one turn
// takes (1, 0) to (0, 1). The mask wraps any k into 0 to 3.
TeCoordMM Turn(float x, float y, int k) {
    switch (k & 3) {
    case 1: return {-y, x};
    case 2: return {-x, -y};
    case 3: return {y, -x};
    default: return {x, y};
    }
}

// One stack serves all views, so a record left on it would displace whatever is mapped next, in
// any view.
TeFspcStruct& Stack() {
    static TeFspcStruct stack;
    return stack;
}

} // namespace

// ---- placement stack ------------------------------------------------------------------

TeFspcStruct& SpcTransformStack() { return Stack(); }

// Pushes a record and makes it the current one. Every call needs a matching
// ReSetSPCTransformMatrix, in reverse order.
void SetSPCTransformMatrix(float originX, float originY, float shiftX, float shiftY, long pixelX, long pixelY,
                           unsigned char turns) {
    SpcTransformRecord r;
    r.turns = uint8_t(turns & 3);
    r.originX = originX, r.originY = originY, r.shiftX = shiftX, r.shiftY = shiftY;
    r.pixelX = pixelX, r.pixelY = pixelY;
    Stack().records.push_back(r);
    Stack().current = int(Stack().records.size()) - 1;
}

// Removing the last record sets current to -1, which MMToWindowCoord reads as plain scaling. On an
// empty stack nothing happens.
void ReSetSPCTransformMatrix() {
    TeFspcStruct& s = Stack();
    if (s.records.empty()) return;
    s.records.pop_back();
    s.current = int(s.records.size()) - 1;
}

// Only the bits 4, 8 and 16 come from the font; the style's other flags are kept. Style flags 2
// and font flags 21 give 2 | 20 = 22, so the font's lowest bit is not carried over.
void ApplySpcFont(TeTextStyle& style, const TeTsMod& font) {
    style.ext[0] = font.ext;
    style.fontName = font.fontName;
    style.colour = font.colour;
    const uint8_t bits = 4 | 8 | 16;
    style.InitFlags(uint8_t((style.GetFlags() & ~bits) | (font.GetFlags() & bits)));
}

namespace {
// The mapping hook is a plain function without a context argument for the view, so the view and
// the offset it needs are kept here.
struct HookState {
    SpcViewObject* view = nullptr;
    float ox = 0.0f, oy = 0.0f;
};
HookState g_hook;
} // namespace

// Adds the current offset and maps through the view, which also applies the placement records.
// With no view set, the result is the point (0, 0).
void SpcTextHook::Map(float x, float y, long& X, long& Y, TeBaseText*, TeTrasformStruct*) {
    if (!g_hook.view) {
        X = Y = 0;
        return;
    }
    g_hook.view->MMToWindowCoord(x + g_hook.ox, y + g_hook.oy, X, Y);
}

// The previous state and function are kept in the object, so hooks can be nested. They must be
// destroyed in reverse order of construction, as local objects are.
SpcTextHook::SpcTextHook(SpcViewObject* view, float ox, float oy) {
    keptView_ = g_hook.view;
    keptX_ = g_hook.ox;
    keptY_ = g_hook.oy;
    g_hook = {view, ox, oy};
    kept_ = SetMMToWindowCoord(&Map);
}

// Moves the offset of the active hook without touching the view, so one hook can serve many cells.
void SpcTextHook::SetOffset(float ox, float oy) {
    g_hook.ox = ox;
    g_hook.oy = oy;
}

SpcTextHook::~SpcTextHook() {
    SetMMToWindowCoord(kept_);
    g_hook = {keptView_, keptX_, keptY_};
}

// ---- construction and set-up ----------------------------------------------------------

SpcViewObject::SpcViewObject(float s) : fill(std::make_unique<SpcViewObjectInfoArray>(this)), scale(s) {}

SpcViewObject::~SpcViewObject() = default;

// Page 0 and negative pages use form 0, all later pages form 1. The layout is 0 in both cases.
void SpcViewObject::GetNum(int page, int& num, int& layout) {
    num = page <= 0 ? 0 : 1;
    layout = 0;
}

TeStamp* SpcViewObject::Form(int num) const { return pageFormat ? pageFormat->GetStamp(num, 0) : nullptr; }

// Finds the data area and the height of its first row, with the table's top at 0, and derives the
// line count. With data from -15 to -95 and a first row ending at -23, the step is 8 and the count
// 80 / 8 = 10. The bands receive the top and bottom of the data area, then the top and bottom of
// the header band.
void SpcViewObject::Measure(TeTbl& table, int override, int& lines, float* bands) {
    const TeRectMM g = table.TableGabarit();
    const float height = g.top - g.bottom;
    // The start values are the opposite extremes, so the first matching cell replaces them.
    // Without such a cell q stays below r, the step is not positive and the count becomes 0.
    float q = -height, r = 0.0f;
    for (uint32_t i = 0; i < table.cells.Count() && i < table.rects.Count() && i < table.ids.Count(); ++i) {
        if (!table.rects[i] || !TeSpcStringTable::IsSourceId(table.ids[i])) continue;
        // Source cells with preset text do not hold data and are left out of the area.
        if (table.cells[i] && !table.cells[i]->IsEmpty()) continue;
        // Table coordinates: the table's top at 0.
        q = std::max(q, table.rects[i]->top - g.top);
        r = std::min(r, table.rects[i]->bottom - g.top);
    }
    float s = r;
    for (uint32_t i = 0; i < table.rects.Count(); ++i) {
        if (!table.rects[i]) continue;
        const float top = table.rects[i]->top - g.top, bottom = table.rects[i]->bottom - g.top;
        // Picks the cells that cross the level 1 mm below the data top, which is the first row.
        // The highest of their bottoms ends the row, so the shallowest cell sets the step.
        if (top > q - 1.0f && bottom < q - 1.0f) s = std::max(s, bottom);
    }
    // A data area of no height holds no line.
    const double step = double(q) - double(s);
    // Rounding to the nearest whole number absorbs small errors in the form's measurements. The
    // count is clamped while still a double, because converting a value out of range to int is
    // undefined.
    double count = step > 1e-6 ? std::floor((double(q) - double(r)) / step + 0.5) : 0.0;
    lines = int(std::clamp(count, 0.0, double(INT_MAX)));
    // An override of -1 means that the measured count is used.
    if (override != -1) lines = override;
    int above = 0, below = 0;
    for (uint32_t i = 0; i < table.rects.Count(); ++i) {
        if (!table.rects[i]) continue;
        if (table.rects[i]->top - g.top > q + kLayoutTol) ++above;
        if (table.rects[i]->bottom - g.top < r - kLayoutTol) ++below;
    }
    bands[0] = q;
    bands[1] = r;
    // The header lies on the side of the data area with more cells, and a tie counts as above.
    // Either way bands[2] - bands[3] is the header's height.
    if (above >= below) {
        bands[2] = 0.0f;
        bands[3] = q;
    } else {
        bands[2] = r;
        bands[3] = -height;
    }
}

// Rebuilds the page format and drops the old measurements, template and caches before reading the
// forms. A false return can therefore leave the view partly set up, and it should not be painted.
// When called through InitEx, a form for the following pages is required too.
bool SpcViewObject::Init() {
    if (!source || source->GetFormNumber() == 0) return false;
    const std::string lib = source->GetFormLibrary();
    const bool ex = initEx_;
    const std::string nextLib = ex ? source->GetNextFormLibrary() : std::string();
    const double nextNumber = ex ? source->GetNextFormNumber() : 0.0;
    pageFormat = std::make_unique<TePageFormatInfo>(
        false, source->IsCustomFormat(), source->GetFormat(), source->GetMultiplicity(), source->GetOrientation(),
        source->GetWidth(), source->GetHeight(), lib.c_str(), source->GetFormNumber(),
        ex ? nextLib.c_str() : nullptr, nextNumber, nullptr, 0.0, nullptr);
    firstLines = nextLines = 0;
    std::fill(firstBands, firstBands + 4, 0.0f);
    std::fill(nextBands, nextBands + 4, 0.0f);
    lineTable.reset();
    styleCopy.reset();
    pageTops_.clear();
    fill->Clear();
    TeStamp* first = Form(0);
    if (!first) return false;
    const int index = first->GetNumTableForSpc();
    if (index < 0 || uint32_t(index) >= first->TableCount() || !first->tables[uint32_t(index)]) return false;
    {
        // The form's own styles are installed for this block, while the table is measured and the
        // line template is built from it.
        TeBankContainersInstalled installed(GetTeEditContainers(0, true));
        TeTbl& table = *first->tables[uint32_t(index)];
        Measure(table, source->firstFrameLines, firstLines, firstBands);
        // The line template comes from the first form alone; the second form contributes just its
        // line count and bands.
        lineTable = std::make_unique<TeSpcStringTable>(this, table);
    }
    // Without the extended mode the call succeeds only if at least one line is to be placed on the
    // form.
    if (!ex) return firstLines != 0;
    TeStamp* next = Form(1);
    if (!next) return false;
    const int nextIndex = next->GetNumTableForSpc();
    if (nextIndex < 0 || uint32_t(nextIndex) >= next->TableCount() || !next->tables[uint32_t(nextIndex)])
        return false;
    {
        TeBankContainersInstalled installed(GetTeEditContainers(1, true));
        Measure(*next->tables[uint32_t(nextIndex)], source->nextFrameLines, nextLines, nextBands);
    }
    // Zero makes GetCountPages count the pages again at its next call.
    pageCount = 0;
    return true;
}

// The extended mode is switched on just for this Init call, while the device and scale stay set
// afterwards.
bool SpcViewObject::InitEx(GDC* gdc, float s) {
    dc = gdc;
    scale = s;
    initEx_ = true;
    const bool ok = Init();
    initEx_ = false;
    return ok;
}

// The counts are also stored in the source, because Init passes them to Measure as overrides;
// without that, the next Init would go back to the earlier counts.
void SpcViewObject::SetExternalCountLine(int first, int next, bool on) {
    firstLines = first;
    nextLines = next;
    if (source) {
        source->firstFrameLines = first;
        source->nextFrameLines = next;
        source->externalCount = on ? 1 : 0;
    }
    UpdateInfoArray();
}

void SpcViewObject::UpdateInfoArray() {
    fill->Clear();
    pageTops_.clear();
}

// ---- queries --------------------------------------------------------------------------

int SpcViewObject::GetCountPages() {
    // Zero stands for not yet counted, so the fill is asked once and its result is reused as long
    // as it is not 0.
    if (pageCount == 0) pageCount = fill->CountFrame(true);
    return pageCount;
}

int SpcViewObject::CountFrame() { return fill->CountFrame(true); }
int SpcViewObject::CountLineFrame(int frame) { return fill->CountLineFrame(frame, true, true); }
TeRectMM SpcViewObject::GabaritFrame(int frame) { return fill->GabaritFrame(frame); }
TeRectMM SpcViewObject::GabaritElm(int element, float* y, int* found) { return fill->GabaritElm(element, y, found); }
void SpcViewObject::GetStartParamPage(int page, int& block, int& start, int& skipLines, int& header, int& from,
                                      int& to) {
    fill->GetStartParamPage(page, block, start, skipLines, header, from, to);
}
bool SpcViewObject::IsObjectStartOnNewPage(int element) { return fill->IsObjectStartOnNewPage(element); }
bool SpcViewObject::IsElmObjType(int element) { return fill->IsElmObjType(element); }
int SpcViewObject::CountElm() { return source ? std::max(source->CountElm(), 0) : 0; }
int SpcViewObject::GetMulPerform(int value) { return source ? source->GetMulPerform(value) : 0; }
float SpcViewObject::GetBaseHeight() const { return lineTable ? lineTable->lineHeight : 0.0f; }

// Pages stacked downward start at 0 and go into negative y. In a bottom-up document the last page
// is at 0 and the others lie below it: of three pages, page 0 starts two steps down, page 1 one
// step down and page 2 at 0.
float SpcViewObject::PageTop(int page) {
    if (page <= 0 && !(source && source->IsBottomUp())) return 0.0f;
    const float H = pageFormat ? pageFormat->height : 0.0f;
    if (source && source->IsBottomUp()) return float(page + 1 - GetCountPages()) * (H + kPageGap);
    return -float(page) * (H + kPageGap);
}

// Codes 1 to 4 give the left, top, right and bottom of the sheet, and 5 to 8 the same sides moved
// inward by the page's borders. As y points upward, the top border is subtracted and the bottom
// one added. Codes 13 and 14 fill the rectangle with the sheet or the bordered area and return 0;
// a null rectangle is allowed for them.
float SpcViewObject::GetParamLayout(int page, unsigned code, TeRectMM* rect) {
    if (!pageFormat) return 0.0f;
    const float H = pageFormat->height, W = pageFormat->width;
    const float y0 = PageTop(page);
    int num, layout;
    GetNum(page, num, layout);
    switch (code) {
    case 1: return 0.0f;
    case 2: return y0;
    case 3: return W;
    case 4: return y0 - H;
    case 5: return pageFormat->LZazorBorder(num, layout);
    case 6: return y0 - pageFormat->TZazorBorder(num, layout);
    case 7: return W - pageFormat->RZazorBorder(num, layout);
    case 8: return y0 - H + pageFormat->BZazorBorder(num, layout);
    case 13:
        if (rect) *rect = {std::min(0.0f, W), std::max(y0, y0 - H), std::max(0.0f, W), std::min(y0, y0 - H)};
        return 0.0f;
    case 14:
        if (rect) {
            *rect = {std::min(0.0f, W), std::max(y0, y0 - H), std::max(0.0f, W), std::min(y0, y0 - H)};
            rect->left += pageFormat->LZazorBorder(num, layout);
            rect->top -= pageFormat->TZazorBorder(num, layout);
            rect->right -= pageFormat->RZazorBorder(num, layout);
            rect->bottom += pageFormat->BZazorBorder(num, layout);
        }
        return 0.0f;
    default: return 0.0f;
    }
}

// The height is the difference between two mapped points, so an offset of the origin cancels out.
// The absolute value is needed because window y runs downward.
long SpcViewObject::GetTitleHeight() {
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    MMToWindowCoord(0.0f, 0.0f, x0, y0);
    MMToWindowCoord(0.0f, firstBands[2] - firstBands[3], x1, y1);
    return std::labs(y1 - y0);
}

void SpcViewObject::CreateGabaritDoc() {
    if (!lineTable) return;
    TeRectMM r, last;
    GetPageRect(0, r);
    GetPageRect(std::max(GetCountPages() - 1, 0), last);
    // The first and last page are enough, since the others lie between them. In a bottom-up
    // document the last page is the highest and supplies the top, otherwise it supplies the
    // bottom.
    if (source && source->IsBottomUp())
        r.top = last.top;
    else
        r.bottom = last.bottom;
    docRect = {r.left - kPageGap, r.top + 2 * kPageGap, r.right + kPageGap, r.bottom - 2 * kPageGap};
}

// Places a table of the page's form and returns its normalized bounds. If the table does not
// exist, the result is an empty rectangle and turns, angle and origin are not written.
TeRectMM SpcViewObject::GetRectTableLayout(int table, int page, unsigned char& turns, float& angle,
                                           TeCoordMM* origin, bool header) {
    int num, layout;
    GetNum(page, num, layout);
    TeStamp* stamp = Form(num);
    if (!stamp || table < 0 || uint32_t(table) >= stamp->TableCount() || !stamp->tables[uint32_t(table)])
        return {};
    const TeRectMM g = stamp->tables[uint32_t(table)]->TableGabarit();
    const float W = g.right - g.left, H = g.top - g.bottom;
    TeTblPosition pos;
    if (TeTblPosition* p = stamp->Position(uint32_t(table))) pos = *p;
    int t = 0;
    float turned = 0.0f;
    const TeCoordMM o = pageFormat->PlaceTable(
        pos, W, H, [&](unsigned e) { return GetParamLayout(page, e, nullptr); }, t, turned);
    float h = H;
    // With header set, only the header band of the specification table is measured. The placement
    // above still uses the full height, so the origin is the same either way.
    if (header && table == stamp->GetNumTableForSpc()) {
        const float* bands = Bands(num);
        h = bands[2] - bands[3];
    }
    // This is the corner (W, -h) opposite the origin, turned with the table. For W = 185 and h =
    // 15 one quarter turn gives (15, 185).
    float ex = W, ey = -h;
    switch (t) {
    case 1: ex = h, ey = W; break;
    case 2: ex = -W, ey = h; break;
    case 3: ex = -h, ey = -W; break;
    default: break;
    }
    turns = uint8_t(t);
    angle = turned;
    if (origin) *origin = o;
    return TeRectMM{o.x, o.y, o.x + ex, o.y + ey}.Normalized();
}

void SpcViewObject::GabRect(int page, double& left, double& top, double& right, double& bottom) {
    // The rectangle starts inside out, so the first one added replaces every side.
    TeRectMM r{1e20f, -1e20f, -1e20f, 1e20f};
    auto add = [&](const TeRectMM& b) {
        r.left = std::min(r.left, b.left);
        r.top = std::max(r.top, b.top);
        r.right = std::max(r.right, b.right);
        r.bottom = std::min(r.bottom, b.bottom);
    };
    if (IsEnableDrawOutsideFrame()) {
        GetParamLayout(page, 13, &r);
    } else {
        int num, layout;
        GetNum(page, num, layout);
        TeStamp* stamp = Form(num);
        unsigned char turns = 0;
        float angle = 0.0f;
        // The bordered area has to be set before tables are added, as it overwrites the rectangle.
        // The specification table is measured alone only when neither the inner frame nor the
        // stamps are drawn.
        if (IsEnableDrawInsideFrame())
            GetParamLayout(page, 14, &r);
        else if (!IsEnableDrawStamp() && stamp)
            add(GetRectTableLayout(stamp->GetNumTableForSpc(), page, turns, angle, nullptr, false));
        if (IsEnableDrawStamp() && stamp)
            for (uint32_t t = 0; t < stamp->TableCount(); ++t)
                add(GetRectTableLayout(int(t), page, turns, angle, nullptr, false));
    }
    left = r.left, top = r.top, right = r.right, bottom = r.bottom;
}

// The caller must have checked that a source exists. With start page 3, page 2 gets the base 3 + 2
// - 1 = 4; a start below 1 gives -1 instead. If the source states no page count, five pages
// starting at 3 give a total of 7.
void SpcViewObject::FillTableCopy(TeTbl& copy, int page, int table, const TeEditContainers& containers) {
    const int start = source->GetStartPage();
    const int p = std::max(page, 0);
    const int base = start < 1 ? -1 : start + p - 1;
    const int total = source->GetPageCount() >= 1 ? source->GetPageCount() : start + GetCountPages() - 1;
    UpdateBodyTableOfStampBase(source->stampFill, copy, base, p, table, total, source->IsCustomFormat(),
                               source->GetFormat(), source->GetMultiplicity(), source->GetFileName(false),
                               containers);
}

// Pages and tables are searched in order and the first hit is returned as a new table that the
// caller owns. The stamp and origin are written only on a hit. For the specification table just
// the header band can be hit, so a point in the data rows finds nothing there.
TeTbl* SpcViewObject::GetParamLayoutTable(TeCoordMM& point, TeStamp*& stamp, TeCoordMM& origin) {
    if (!source) return nullptr;
    const int pages = GetCountPages();
    for (int page = 0; page < pages; ++page) {
        int num, layout;
        GetNum(page, num, layout);
        TeStamp* form = Form(num);
        if (!form) continue;
        for (uint32_t t = 0; t < form->TableCount(); ++t) {
            if (!form->tables[t]) continue;
            unsigned char turns = 0;
            float angle = 0.0f;
            TeCoordMM o;
            const TeRectMM box = GetRectTableLayout(int(t), page, turns, angle, &o, true);
            if (point.x < box.left || point.x > box.right || point.y < box.bottom || point.y > box.top) continue;
            stamp = form;
            const TeTbl* replacement = num ? nextTable.get() : firstTable.get();
            // Without a replacement the form's own table is copied.
            const TeTbl& from = (int(t) == form->GetNumTableForSpc() && replacement) ? *replacement : *form->tables[t];
            auto* copy = new TeTbl(from);
            FillTableCopy(*copy, page, int(t), GetTeEditContainers(page, true));
            origin = o;
            return copy;
        }
    }
    return nullptr;
}

// Returns the form's styles, or a duplicate of them with the source's common font applied. The
// pointers are borrowed, so they must not outlive the form or the style copy.
TeEditContainers SpcViewObject::GetTeEditContainers(int page, bool formStyles) {
    int num, layout;
    GetNum(page, num, layout);
    TeStamp* stamp = Form(num);
    if (!stamp) return {};
    TeTsMod* font = source ? source->GetFont() : nullptr;
    if (formStyles || !font) {
        // Once the source has no common font, the old copy is dropped so that a later font starts
        // from the form's styles again.
        if (!font && !formStyles) styleCopy.reset();
        return {stamp->textStyles.get(), nullptr, stamp->fragments};
    }
    // The copy is built once and then reused for all pages, until Init or a call without a font
    // drops it. The form's own styles stay unchanged because only the duplicate is edited.
    if (!styleCopy && stamp->textStyles) {
        styleCopy.reset(stamp->textStyles->Duplicate());
        for (WsStyleDefinition* def : *styleCopy)
            if (def)
                if (auto* style = dynamic_cast<TeTextStyle*>(def->GetStyle(TeStamp::kTextRoot)))
                    ApplySpcFont(*style, *font);
    }
    return {styleCopy.get(), nullptr, stamp->fragments};
}

// The column is a snapshot index of the line template. For a cell that can be filled the style is
// set to 0 before the source is asked; otherwise it becomes -1, which UpdateTextOfStrTable takes
// as no style yet. A text without lines is reported as null.
TeBaseElmText* SpcViewObject::GetTextForCell(int element, int column, int block, bool flag, int* style,
                                             std::string* suffix) {
    if (source && lineTable && column >= 0 && column < int(lineTable->CellCount()) &&
        lineTable->IsEnableEditSourceCell(column) && (element >= 0 || element == -2 || element == -3)) {
        if (style) *style = 0;
        TeBaseElmText* text =
            source->GetCellText(element, source->GetSourceColumn(column), block, flag, style, suffix);
        return text && text->lines.Count() ? text : nullptr;
    }
    if (style) *style = -1;
    return nullptr;
}

// An empty title text is returned as null, so callers have a single case for a column without a
// title.
TeBaseElmText* SpcViewObject::GetTextForTitle(int header, int column) {
    if (!source || !lineTable || column < 0 || column >= int(lineTable->CellCount()) ||
        !lineTable->IsEnableEditSourceCell(column))
        return nullptr;
    TeBaseElmText* text = source->GetTitleText(header, source->GetSourceColumn(column));
    return text && !text->IsEmpty() ? text : nullptr;
}

// The tallest cell decides, and an element takes at least one line even when all its cells are
// empty.
int SpcViewObject::CountLineForElmSpc(int element) {
    if (!lineTable) return 1;
    int n = 1;
    for (int c = 0; c < int(lineTable->CellCount()); ++c)
        if (lineTable->IsEnableEditSourceCell(c))
            n = std::max(n, CountLineText(GetTextForCell(element, c, 0, false, nullptr, nullptr)));
    return n;
}

// ---- painting -------------------------------------------------------------------------

void SpcViewObject::Put(Rect_<long>& clip) {
    // One pixel more above and below includes lines that rounding has put just outside the area.
    // The caller's rectangle itself is enlarged.
    clip.top -= 1;
    clip.bottom += 1;
    if (lineTable) PutWithLayout(clip);
}

void SpcViewObject::PutWithLayout(Rect_<long>& clip) {
    if (!source) return;
    const int pages = GetCountPages();
    for (int p = 0; p < pages; ++p)
        if (!DrawPage(p, clip)) break;
}

// Draws the frames and contents when the sheet meets the clip area. The result tells PutWithLayout
// whether a later page can still be visible.
bool SpcViewObject::DrawPage(int page, Rect_<long>& clip) {
    TeRectMM sheet;
    GetParamLayout(page, 13, &sheet);
    const Rect_<long> r = MMToWindowRect(sheet);
    int num, layout;
    GetNum(page, num, layout);
    if (RectsOverlap(r, clip) && pageFormat) {
        if (dc) {
            // Measuring 1000 mm and dividing keeps the pixel rounding small: 3780 pixels give 3.78
            // per mm. A square is mapped so that the width is still right after a quarter turn.
            const double pixelsPerMm = double(MMToWindowRect(TeRectMM{0, 1000, 1000, 0}).Width()) * 0.001;
            const int outside = pageFormat->PenTypeExternal(num, layout);
            if (outside != TePageFormatInfoParam::kNoPen && IsEnableDrawOutsideFrame())
                DrawPenOutline(*dc, r, outside, pixelsPerMm);
            const int inside = pageFormat->PenTypeInternal(num, layout);
            if (inside != TePageFormatInfoParam::kNoPen && IsEnableDrawInsideFrame()) {
                TeRectMM border;
                GetParamLayout(page, 14, &border);
                DrawPenOutline(*dc, MMToWindowRect(border), inside, pixelsPerMm);
            }
        }
        DrawBasisInscriptions(page, clip);
    }
    // Window y runs downward. Bottom-up pages follow each other upward, so drawing ends once a
    // page's top is above the clip; otherwise it ends once a page's bottom is below it.
    if (source && source->IsBottomUp()) return !(r.top < clip.top);
    return !(clip.bottom < r.bottom);
}

// Fills and draws a copy of each table of the page's form. Page -1 stands for the specification
// table alone, placed at the origin without rows.
void SpcViewObject::DrawBasisInscriptions(int page, Rect_<long>& clip) {
    int num, layout;
    GetNum(page, num, layout);
    TeStamp* stamp = Form(num);
    if (!stamp || !source) return;
    const int spec = stamp->GetNumTableForSpc();
    const TeEditContainers containers = GetTeEditContainers(page, true);
    TeBankContainersInstalled installed(containers);
    const float* bands = Bands(num);
    const bool up = source->IsBottomUp();
    for (uint32_t i = 0; i < stamp->TableCount(); ++i) {
        if (!stamp->tables[i] || (page == -1 && int(i) != spec)) continue;
        unsigned char turns = 0;
        float angle = 0.0f;
        TeCoordMM origin;
        const TeRectMM box = GetRectTableLayout(int(i), std::max(page, 0), turns, angle, &origin, true);
        const bool isSpec = int(i) == spec;
        // The specification table is not skipped here, because its box covers just the header and
        // its rows may be visible when the header is not.
        if (!isSpec && !RectsOverlap(MMToWindowRect(box), clip)) continue;
        if (page == -1) origin = {0.0f, 0.0f};
        TeTbl copy(*stamp->tables[i]);
        FillTableCopy(copy, page, int(i), containers);
        if (isSpec) {
            if (page == -1) {
                // Moves the table so that the top of its header band falls on 0.
                origin.y -= firstBands[2];
            } else {
                // Bottom-up rows start from the lower edge of the data area, so the origin is
                // moved there for the rows and moved back before the table's lines and texts are
                // drawn.
                if (up) origin.y += bands[1];
                // The rows come first because they yield the header number that the title texts
                // need.
                const int header = DrawFillOfTable(origin, turns, page, clip);
                UpdateTitleOfSpcTable(copy, header);
                if (up) origin.y -= bands[1];
            }
        }
        if (IsEnableDrawStamp() || isSpec) {
            DrawLineOfTable(origin, turns, copy, isSpec, page);
            DrawTextOfTable(origin, turns, copy, angle);
        }
    }
}

// Draws the rows of one page under the table's placement record and returns the header number
// found for the page. The record is removed before the return, so the table's lines and texts do
// not inherit it.
int SpcViewObject::DrawFillOfTable(TeCoordMM& origin, unsigned char turns, int page, Rect_<long>& clip) {
    int num, layout;
    GetNum(page, num, layout);
    // The rows are placed like the table's lines: the owner's records
    // already carry the view's rotation to everything mapped through them.
    SetSPCTransformMatrix(origin.x, origin.y, 0.0f, 0.0f, 0, 0, uint8_t(turns & 3));
    TeCoordMM pos{0.0f, 0.0f};
    // Top-down rows start at the upper edge of the data area. For bottom-up ones the caller has
    // already moved the origin, so they start at 0.
    if (!(source && source->IsBottomUp())) pos.y = Bands(num)[0];
    int block = 0, start = 0, skip = 0, header = -1, from = -1, to = -1;
    fill->GetStartParamPage(page, block, start, skip, header, from, to);
    fill->PutFillSpc(page, true, &clip, pos, block, start, skip, fill->CountLineFrame(page, true, true), nullptr,
                     from, to);
    ReSetSPCTransformMatrix();
    return header;
}

void SpcViewObject::DrawLineOfTable(TeCoordMM& origin, unsigned char turns, TeTbl& table, bool specTable,
                                    int page) {
    if (!dc) return;
    int num, layout;
    GetNum(page, num, layout);
    const float top = Bands(num)[0], bottom = Bands(num)[1];
    // The record is needed only while three points are mapped: the origin and a point 1000 mm
    // along each axis. The matrix built from them carries the placement afterwards, and the long
    // distances keep pixel rounding small.
    SetSPCTransformMatrix(origin.x, origin.y, 0.0f, 0.0f, 0, 0, turns);
    long x0, y0, x1, y1, x2, y2;
    MMToWindowCoord(0, 0, x0, y0);
    MMToWindowCoord(1000, 0, x1, y1);
    MMToWindowCoord(0, 1000, x2, y2);
    ReSetSPCTransformMatrix();
    TeMatrix m{double(x0), double(y0), double(x1), double(y1), double(x2), double(y2)};
    for (TeTblLine* line : table.lines) {
        if (!line || line->type == 6) continue;
        if (!specTable) {
            PutTblLine(&m, 0.0f, 0.0f, *line, *dc, nullptr);
        } else if (std::fabs(line->y1 - line->y2) <= kLayoutTol) {
            // In the data area the rows draw their own lines, so inner ones are left out. With
            // data from -15 to -95, a line at -23 is dropped while those at -15 and -95 stay.
            if (!(line->y1 >= bottom + kLayoutTol && line->y1 <= top - kLayoutTol))
                PutTblLine(&m, 0.0f, 0.0f, *line, *dc, nullptr);
        } else {
            const float hi = std::max(line->y1, line->y2), lo = std::min(line->y1, line->y2);
            // Keeps the direction of the original line when it is cut into pieces.
            const bool firstHigh = line->y1 >= line->y2;
            auto part = [&](float a, float b) {
                TeTblLine piece = *line;
                piece.y1 = firstHigh ? a : b;
                piece.y2 = firstHigh ? b : a;
                PutTblLine(&m, 0.0f, 0.0f, piece, *dc, nullptr);
            };
            // Only the parts outside the data area are drawn. A line from 0 to -100 over data from
            // -15 to -95 gives 0 to -15 and -95 to -100; one lying wholly inside gives nothing.
            if (hi > top + kLayoutTol) part(hi, std::max(lo, top));
            if (lo < bottom - kLayoutTol) part(std::min(hi, bottom), lo);
        }
    }
}

void SpcViewObject::DrawTextOfTable(TeCoordMM& origin, unsigned char turns, TeTbl& table, float angle) {
    if (!dc) return;
    const TeCoordMM o = Turn(origin.x, origin.y, rotation);
    // Texts take the placement of the table through the text hook chained
    // to the one in force, moved by the pixel image of the plane's origin:
    // the owner's placement records reach them as that offset only, their
    // turns coming from the view's rotation.
    long px = 0, py = 0;
    MMToWindowCoord(0.0f, 0.0f, px, py);
    for (TeBaseText* cell : table.cells) {
        if (!cell || cell->IsEmpty()) continue;
        const TeCoordMM d = cell->GetDistTxt();
        // Each cell has its own text distance, so the matrix is set and removed per cell. The
        // turns of table and view are added and wrapped: 3 + 2 gives 1.
        SetTransformMatrix(o.x, o.y, d.x, d.y, px, py, uint8_t((turns + rotation) & 3));
        cell->Draw(dc, scale, angle + RotationAngle(), nullptr);
        ReSetTransformMatrix();
    }
}

float SpcViewObject::RotationAngle() const {
    // Three turns are written as plus a quarter, the same direction as minus three quarters.
    static const float kAngle[4] = {0.0f, -std::numbers::pi_v<float> / 2, -std::numbers::pi_v<float>,
                                    std::numbers::pi_v<float> / 2};
    return kAngle[rotation & 3];
}

// If the stamp data already holds text for one of the ten title cells, the whole title is left as
// it is. Otherwise the columns' titles for the given header are put into the table copy.
void SpcViewObject::UpdateTitleOfSpcTable(TeTbl& table, int header) {
    if (!source || !lineTable) return;
    for (unsigned k = 0; k < 10; ++k) {
        TeBaseElmText probe;
        if (source->stampFill.GetStampText(probe, kTitleCell + k)) return;
    }
    bool put = false;
    for (int c = 0; c < int(lineTable->CellCount()); ++c) {
        int k = -1;
        if (!source->GetTitleCell(source->GetSourceColumn(c), &k) || k < 0 || k > 9) continue;
        TeBaseElmText* text = GetTextForTitle(header, c);
        if (text) {
            SetTextOfStamp(table, kTitleCell + unsigned(k), text);
            put = true;
        } else if (put) {
            // A column without a title is blanked only after an earlier one has received text.
            // Until then the cells keep what the form has in them.
            TeBaseElmText empty;
            SetTextOfStamp(table, kTitleCell + unsigned(k), &empty);
        }
    }
}

// Loads one line of an element into the restored template and returns the style, or -1 if no
// column supplied one. The line counts from 0 within the element.
int SpcViewObject::UpdateTextOfStrTable(int block, int element, int line, TeFormater& formater) {
    if (!lineTable || !source) return -1;
    lineTable->Clear();
    int style = -1;
    int first = 0, last = 0;
    for (int c = 0; c < int(lineTable->CellCount()); ++c) {
        std::string suffix;
        // The style is requested only until one is known, so the first column that can be filled
        // sets it for the whole line.
        TeBaseElmText* text = GetTextForCell(element, c, block, false, style == -1 ? &style : nullptr, &suffix);
        if (!text || !lineTable->IsEnableEditSourceCell(c) || style == -1) continue;
        // The largest key value means no merging. Others are capped at 1000 to stay positive as
        // int, and CombineCell stops at the end of the row anyway.
        const int left = text->firstKey == 0xFFFFFFFFu ? 0 : int(std::min<uint32_t>(text->firstKey, 1000));
        const int right = text->secondKey == 0xFFFFFFFFu ? 0 : int(std::min<uint32_t>(text->secondKey, 1000));
        const int n = CountLineText(text);
        const TeBaseElmTextLine* selected = nullptr;
        if (n > 1) {
            int s = 0;
            for (uint32_t k = 0; k < text->lines.Count(); ++k) {
                if (s == line) {
                    selected = text->lines[k];
                    break;
                }
                if (s > line) break;
                s += IsMultilinePresent(text->lines[k]) ? 2 : 1;
            }
            first = 0;
            last = n - 1;
        } else {
            const int marker = source->IsTopAlignedColumn(source->GetSourceColumn(c)) ? first : last;
            if (marker == line) selected = text->lines[0];
            first = last = marker;
        }
        // A line with neither text nor modifiers is not loaded, and the cell stays as the template
        // has it.
        if (selected && !(selected->text.empty() && !selected->modifiers.Count())) {
            // With a style above 0 the form's own styles are used, since the style brings its
            // font. Otherwise the styles with the common font apply.
            const TeEditContainers containers = GetTeEditContainers(0, style > 0);
            TeBankContainersInstalled installed(containers);
            const TeEditContainers keptFormater = formater.containers;
            formater.containers = containers;
            lineTable->LoatTextOfCell(lineTable->GetIdcSourceCell(c), const_cast<TeBaseElmTextLine*>(selected),
                                      line == 0, left, right, style, formater, suffix);
            // The formater belongs to the caller and gets its own containers back.
            formater.containers = keptFormater;
        }
    }
    return style;
}

void SpcViewObject::PutFillSpc(int page, Rect_<long>* clip, TeCoordMM& pos, int block, int start, int skipLines,
                               int lines, unsigned long* colour, int from, int to) {
    fill->PutFillSpc(page, true, clip, pos, block, start, skipLines, lines, colour, from, to);
}

// Draws the restored template, without the element's texts, at each line the element occupies.
// Clear is called once, as drawing does not change the cells.
void SpcViewObject::ClearImageElm(int element, bool) {
    if (!lineTable) return;
    const TeRectMM r = fill->GetGabarit(element);
    const int n = fill->CountLineElm(element);
    lineTable->Clear();
    for (int i = 0; i < n; ++i) {
        lineTable->posX = r.left;
        lineTable->posY = r.top - float(i) * lineTable->lineHeight;
        lineTable->Draw(this, true, true, nullptr);
    }
}

// ---- mapping --------------------------------------------------------------------------

void SpcViewObject::MMToWindowCoord(float x, float y, long& px, long& py) {
    // Applies the current record, then calls itself with current lowered by one, so the placements
    // below it follow in turn. A point (3, 2) under one quarter turn with origin (10, 50) becomes
    // (-2, 3) and then (8, 53). Without a record the point is scaled to pixels and y changes sign.
    TeFspcStruct& s = Stack();
    if (s.current < 0 || s.current >= int(s.records.size())) {
        px = RoundAway(double(x) * scale / SyVars::XDiskrete);
        py = -RoundAway(double(y) * scale / SyVars::YDiskrete);
        return;
    }
    const SpcTransformRecord r = s.records[std::size_t(s.current)];
    const TeCoordMM p = Turn(x + r.shiftX, y + r.shiftY, r.turns);
    const int kept = s.current;
    --s.current;
    MMToWindowCoord(p.x + r.originX, p.y + r.originY, px, py);
    // Current must be put back before returning, or later points would miss this record. Pixel
    // offsets are added last because they are already in window units.
    s.current = kept;
    px += r.pixelX;
    py += r.pixelY;
}

// Reverses the plain scaling only; placement records are not taken into account.
TeCoordMM SpcViewObject::WindowToMMCoord(const Point_<long>& p) const {
    return {float(double(p.x) * SyVars::XDiskrete / scale), float(-double(p.y) * SyVars::YDiskrete / scale)};
}

// The corners are sorted after mapping, since the change of y direction and quarter turns can swap
// them.
Rect_<long> SpcViewObject::MMToWindowRect(const TeRectMM& r) {
    long l, t, rr, b;
    MMToWindowCoord(r.left, r.top, l, t);
    MMToWindowCoord(r.right, r.bottom, rr, b);
    return {std::min(l, rr), std::min(t, b), std::max(l, rr), std::max(t, b)};
}

// The corners are converted without sorting, so an ordered window rectangle gives a top above its
// bottom in mm.
TeRectMM SpcViewObject::WindowToMMRect(const Rect_<long>& r) const {
    const TeCoordMM a = WindowToMMCoord({r.left, r.top}), b = WindowToMMCoord({r.right, r.bottom});
    return {a.x, a.y, b.x, b.y};
}

// ---- print support --------------------------------------------------------------------

bool SpcViewObject::AnyCellText(bool (*test)(TeBaseText&)) {
    if (!lineTable || !source) return false;
    TeBankContainersInstalled installed(GetTeEditContainers(0, true));
    int block = 0;
    const int n = CountElm();
    for (int e = 0; e < n; ++e) {
        // An element with block number -1 belongs to the last block seen, so the number is carried
        // along through the loop.
        if (fill->GetBlockNumber(e) != -1) block = fill->GetBlockNumber(e);
        for (int c = 0; c < int(lineTable->CellCount()); ++c) {
            TeBaseElmText* text = GetTextForCell(e, c, block, false, nullptr, nullptr);
            TeBaseText* cell = lineTable->cells[uint32_t(c)];
            if (!text || !cell) continue;
            // The element's text is put into a copy of the template cell, so the test sees it with
            // the cell's settings and the template stays unchanged.
            TeText copy(0);
            copy.Init(*cell, true);
            text->CopyToBaseText(copy, nullptr);
            if (test(copy)) return true;
        }
    }
    return false;
}

// The form and the element texts are both examined. The result combines 1 for a TT font and 2 for
// filling, so 3 means both; either array may be null.
int SpcViewObject::IsExistRasterObjects(void*, SArray<unsigned>* trueType, SArray<unsigned>* filling) {
    TeBankContainersInstalled installed(GetTeEditContainers(0, true));
    int found = 0;
    if (IsTTPresentInStamp() || IsTTPresentInFill()) {
        found |= 1;
        if (trueType) trueType->Add(15u);
    }
    if (IsFillingPresentInStamp() || IsFillingPresentInFill()) {
        found |= 2;
        if (filling) filling->Add(15u);
    }
    return found;
}

bool SpcViewObject::IsTTPresentInFill() {
    return AnyCellText([](TeBaseText& t) { return t.IsTTFontPresent(); });
}

bool SpcViewObject::IsFillingPresentInFill() {
    return AnyCellText([](TeBaseText& t) { return t.IsFillingPresent(); });
}
