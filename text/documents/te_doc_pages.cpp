// The pages of a text document: layout values, title-block table placement,
// page extents and counts; painting and printing of pages; the title-block
// texts as strings.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <numbers>

#include "platform/resources/codepage.h"
#include "gui/gdc.h"
#include "gui/object_pens.h"
#include "storage/ios.h"
#include "text/documents/te_edit_doc.h"
#include "text/documents/te_formater.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_options.h"
#include "text/documents/te_stamp.h"
#include "text/documents/te_layout_common.h"
#include "text/engine/te_fonts.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_line_objects.h"
#include "text/engine/te_style.h"

namespace {

TeRect ToTeRect(const TeRectMM& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace

// ---- layout values ------------------------------------------------------------------

bool TeEditDoc::HasLayout(const TePageID& page) const {
    // GetNum marks a page past the last trailing page with index unsigned(-1), the sign tested
    // throughout this code before a layout is asked for.
    unsigned index;
    TeePageFormatInfoLayout kind;
    page.GetNum(*this, index, kind);
    return index != unsigned(-1);
}

// Vertical shift of a page in the column of all pages, where y falls from page to page. Each
// page's shift is built from the one before, so the whole run up to the page asked for is filled
// in. The page must have a layout, since every step asks pageFormat for its borders;
// GetParamLayout checks that before calling.
float TeEditDoc::Offset(unsigned page) {
    const uint32_t key[3] = {LeadingCount(), TextPageEnd(), TrailingCount()};
    // The cached shifts hold for one set of page counts. Page sizes and gaps are not part of the
    // key, so code that changes them has to clear offsets_ itself, as Read does after loading.
    if (!std::equal(key, key + 3, offsetKey_)) {
        offsets_.clear();
        std::copy(key, key + 3, offsetKey_);
    }
    if (offsets_.empty()) offsets_.push_back(0.0f);
    while (offsets_.size() <= page) {
        const unsigned p = unsigned(offsets_.size());
        unsigned pi, ci;
        TeePageFormatInfoLayout pk, ck;
        TePageID(p - 1).GetNum(*this, pi, pk);
        TePageID(p).GetNum(*this, ci, ck);
        // With borders from 0 down to -297 and gaps of 5, page 0 ends at -302 and page 1 would
        // start at 5, so page 1 gets -302 - 5 - kPageGap. Its outer top then stands exactly
        // kPageGap below the outer bottom of page 0.
        const float previousBottom =
            pageFormat.RectBorder(int(pi), pk).bottom - pageFormat.BZazorBorder(int(pi), pk) + offsets_.back();
        const float top = pageFormat.RectBorder(int(ci), ck).top + pageFormat.TZazorBorder(int(ci), ck);
        offsets_.push_back(previousBottom - top - kPageGap);
    }
    return offsets_[page];
}

// Kinds 1 to 4 are the left, top, right and bottom of the border widened by its gaps, 5 to 8 those
// of the border itself and 9 to 12 those of the frame. Kinds 13, 14 and 15 return these three
// groups as rectangles through out. Only y values carry the page's offset. A page without layout
// or a kind outside 1 to 15 gives 0 and leaves out untouched.
float TeEditDoc::GetParamLayout(const TePageID& page, unsigned kind, TeRectMM* out) {
    unsigned index;
    TeePageFormatInfoLayout lk;
    page.GetNum(*this, index, lk);
    if (index == unsigned(-1) || kind == 0 || kind > 15) return 0.0f;
    const int i = int(index);
    const TeRectMM B = pageFormat.RectBorder(i, lk), F = pageFormat.RectFrame(i, lk);
    const unsigned p = page.ToAbsoluteNum(*this);
    auto S = [&] { return Offset(p); };
    switch (kind) {
    case 1: return B.left - pageFormat.LZazorBorder(i, lk);
    case 2: return B.top + pageFormat.TZazorBorder(i, lk) + S();
    case 3: return B.right + pageFormat.RZazorBorder(i, lk);
    case 4: return B.bottom - pageFormat.BZazorBorder(i, lk) + S();
    case 5: return B.left;
    case 6: return B.top + S();
    case 7: return B.right;
    case 8: return B.bottom + S();
    case 9: return F.left;
    case 10: return F.top + S();
    case 11: return F.right;
    case 12: return F.bottom + S();
    default: break;
    }
    if (!out) return 0.0f;
    // Kind 13 starts at edge 1, 14 at edge 5 and 15 at edge 9. The inner calls ask for edges up to
    // 12 only, so the recursion is one level deep and needs no out.
    const unsigned first = (kind - 13) * 4 + 1;
    *out = TeRectMM{GetParamLayout(page, first, nullptr), GetParamLayout(page, first + 1, nullptr),
                    GetParamLayout(page, first + 2, nullptr), GetParamLayout(page, first + 3, nullptr)}
               .Normalized();
    return 0.0f;
}

// Box of a title-block table on the page, in the same coordinates as GetParamLayout. The table's
// own size and its position settings go to PlaceTable, which looks up page edges through the
// callback and yields the origin and the turn. When the page, the title block or the table is
// absent, rotation, angle and origin keep the values the caller gave them.
TeRectMM TeEditDoc::GetRectTableLayout(unsigned table, const TePageID& page, unsigned char& rotation,
                                       float& angle, TeCoordMM* origin) {
    unsigned index;
    TeePageFormatInfoLayout lk;
    page.GetNum(*this, index, lk);
    TeStamp* stamp = index == unsigned(-1) ? nullptr : pageFormat.GetStamp(int(index), lk);
    if (!stamp || table >= stamp->TableCount() || !stamp->tables[table]) return {};
    const TeRectMM g = stamp->tables[table]->TableGabarit();
    const float W = g.right - g.left, H = g.top - g.bottom;
    TeTblPosition pos;
    if (TeTblPosition* p = stamp->Position(table)) pos = *p;
    int turn = 0;
    float turned = 0.0f;
    const TeCoordMM o = pageFormat.PlaceTable(
        pos, W, H, [&](unsigned e) { return GetParamLayout(page, e, nullptr); }, turn, turned);
    // The vector from the origin to the opposite corner of the table, which unturned runs right
    // and down. Each turn maps (x, y) to (-y, x): a table of 185 by 55 has (185, -55) at turn 0
    // and (55, 185) at turn 1, so its origin is then the lower left corner of the box. Normalized
    // puts the corners in order afterwards.
    float ex = W, ey = -H;
    switch (turn) {
    case 1: ex = H, ey = W; break;
    case 2: ex = -W, ey = H; break;
    case 3: ex = -H, ey = -W; break;
    default: break;
    }
    rotation = uint8_t(turn);
    angle = turned;
    if (origin) *origin = o;
    return TeRectMM{o.x, o.y, o.x + ex, o.y + ey}.Normalized();
}

// Extents follow what is set to be drawn: the outer sheet if the outside frame is shown, otherwise
// the border or the text frame, widened by the title-block tables. OutPage uses this box both for
// placing the page and as its clip, so anything left out of it would be cut off.
void TeEditDoc::GabRect(int page, double& left, double& top, double& right, double& bottom, void*) {
    const TePageID id{unsigned(page)};
    TeRectMM r;
    if (page >= 0 && HasLayout(id)) {
        if (IsEnableDrawOutsideFrame()) {
            GetParamLayout(id, 13, &r);
        } else {
            GetParamLayout(id, IsEnableDrawInsideFrame() ? 14 : 15, &r);
            unsigned index;
            TeePageFormatInfoLayout lk;
            id.GetNum(*this, index, lk);
            // HasLayout has already ruled out the index unsigned(-1), so the index can be used
            // here without another test.
            TeStamp* stamp = pageFormat.GetStamp(int(index), lk);
            if (IsEnableDrawStamp() && stamp)
                for (unsigned t = 0; t < stamp->TableCount(); ++t) {
                    unsigned char rotation = 0;
                    float angle = 0.0f;
                    const TeRectMM box = GetRectTableLayout(t, id, rotation, angle, nullptr);
                    r.left = std::min(r.left, box.left);
                    r.top = std::max(r.top, box.top);
                    r.right = std::max(r.right, box.right);
                    r.bottom = std::min(r.bottom, box.bottom);
                }
        }
    }
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

// The count is known only once the text has been laid out, so every line is passed through
// WantBGFormat with the document's styles installed. This makes the call costly for a long text.
int TeEditDoc::CountPageInDocument() {
    editFlags |= kEditBackground;
    nearBegin = nearEnd = kNoRange;
    {
        TeBankContainersInstalled installed(Containers());
        for (unsigned i = 0; i < lines.Count(); ++i) WantBGFormat(i, true, nullptr);
    }
    // TextPageEnd is an absolute page number and already includes the leading pages. One leading
    // page, three text pages and one trailing page give 4 + 1 = 5.
    return int(TextPageEnd() + TrailingCount());
}

int TeEditDoc::GetNumStartPage() {
    // A start page of zero or below, or no options at all, counts as 1.
    const int start = options ? options->startPage.value : 0;
    return start > 0 ? start : 1;
}

bool TeEditDoc::AddNewPage(bool) {
    if (frames.Count() >= kMaxFrameCount) return false;
    auto* f = new TeTextFrame(GetNewFrameRect(int(frames.Count())));
    // The frame's page field holds the number of the first line on that page; -1 says that none is
    // recorded yet, and OutPageToPRN skips such frames.
    f->page = -1;
    frames.Add(f);
    return true;
}

// ---- painting -----------------------------------------------------------------------

void TeEditDoc::DrawBorderWindow(Rect_<long>* clip) {
    if (!IsPagedFrames()) {
        TeEditTxt::DrawBorderWindow(clip);
        return;
    }
    if (!curGdc) return;
    TeOptions* o = TeOpt::GetOpt();
    const unsigned long colour = SetTrueTextColor(uint32_t(o ? o->colorTextBorder.value : 0), nullptr);
    plat::HPEN pen = plat::CreatePen(o ? o->styleTextBorder.value : 2, o ? o->widthTextBorder.value : 1, colour);
    plat::HGDIOBJ old = plat::SelectObject(curGdc->GetHDC(), pen);
    const Rect_<long> none{0, 0, -1, -1};
    const Rect_<long>& c = clip ? *clip : none;
    for (unsigned i = 0; i < frames.Count(); ++i) {
        TeRectMM zone;
        // The frame's index serves as the absolute page number, and kind 15 is the text frame of
        // that page.
        GetParamLayout(TePageID(i), 15, &zone);
        const Rect_<long> r = MMToWindowRect(ToTeRect(zone));
        if (RectsOverlap(r, c)) {
            curGdc->MoveTo(r.left, r.top);
            curGdc->LineTo(r.right, r.top);
            curGdc->LineTo(r.right, r.bottom);
            curGdc->LineTo(r.left, r.bottom);
            curGdc->LineTo(r.left, r.top);
        }
        // Window y grows downwards, so once a page ends below the clip the pages after it lie
        // lower still.
        if (r.bottom > c.bottom) break;
    }
    // A pen must not be deleted while it is selected into a device context, so the old one goes
    // back first.
    plat::SelectObject(curGdc->GetHDC(), old);
    plat::DeleteObject(pen);
}

bool TeEditDoc::DrawLayoutFrame(const TePageID& page, Rect_<long>& clip) {
    TeRectMM sheet;
    GetParamLayout(page, 13, &sheet);
    const Rect_<long> r = MMToWindowRect(ToTeRect(sheet));
    unsigned index;
    TeePageFormatInfoLayout lk;
    page.GetNum(*this, index, lk);
    if (index != unsigned(-1) && RectsOverlap(r, clip) && curGdc) {
        // Measured over 1000 mm to keep the rounding to whole pixels small: a width of 3780 pixels
        // gives 3.78 per mm, where a 1 mm rectangle could only give a whole number.
        const double pixelsPerMm =
            double(MMToWindowRect(ToTeRect(TeRectMM{0, 1000, 1000, 0})).Width()) * 0.001;
        const int outside = pageFormat.PenTypeExternal(int(index), lk);
        if (outside != TePageFormatInfoParam::kNoPen && IsEnableDrawOutsideFrame())
            DrawPenOutline(*curGdc, r, outside, pixelsPerMm);
        const int inside = pageFormat.PenTypeInternal(int(index), lk);
        if (inside != TePageFormatInfoParam::kNoPen && IsEnableDrawInsideFrame()) {
            TeRectMM frame;
            GetParamLayout(page, 14, &frame);
            DrawPenOutline(*curGdc, MMToWindowRect(ToTeRect(frame)), inside, pixelsPerMm);
        }
        if (IsEnableDrawStamp()) DrawBasisInscriptions(page, clip);
    }
    // True when the clip reaches the bottom of the sheet or beyond, which means that the next page
    // may be visible too.
    return clip.bottom >= r.bottom;
}

// Draws the title-block tables of a page with their lines and cell texts, and leaves in
// drawnTables the indexes of those that overlapped the clip. The list is emptied even when nothing
// can be drawn.
void TeEditDoc::DrawBasisInscriptions(const TePageID& page, Rect_<long>& clip) {
    drawnTables.clear();
    unsigned index;
    TeePageFormatInfoLayout lk;
    page.GetNum(*this, index, lk);
    TeStamp* stamp = index == unsigned(-1) ? nullptr : pageFormat.GetStamp(int(index), lk);
    if (!stamp || !curGdc) return;
    TeBankContainersInstalled installed({stamp->textStyles.get(), nullptr, FrgContainer()});
    const float alpha = outAngle;
    // The begin offset (u, v) has to follow the page's turn. It is rotated by alpha, so at -pi/2
    // an offset of (2, 3) becomes (3, -2). The four angles tested are those OutPage sets; 0.01
    // allows for float rounding.
    const float u = GetBegDX(), v = GetBegDY();
    TeCoordMM shift;
    if (std::fabs(alpha) < 0.01f)
        shift = {u, v};
    else if (std::fabs(alpha + std::numbers::pi_v<float> / 2) < 0.01f)
        shift = {v, -u};
    else if (std::fabs(alpha + std::numbers::pi_v<float>) < 0.01f)
        shift = {-u, -v};
    else if (std::fabs(alpha - std::numbers::pi_v<float> / 2) < 0.01f)
        shift = {-v, u};
    const TeEditContainers fillContainers{stamp->textStyles.get(), options ? &options->styles : nullptr,
                                          FrgContainer()};
    for (unsigned t = 0; t < stamp->TableCount(); ++t) {
        if (!stamp->tables[t]) continue;
        unsigned char rotation = 0;
        float angle = 0.0f;
        TeCoordMM origin;
        const TeRectMM box = GetRectTableLayout(t, page, rotation, angle, &origin);
        if (!RectsOverlap(MMToWindowRect(ToTeRect(box)), clip)) continue;
        drawnTables.push_back(t);
        // Page numbers and other fill-in texts differ by page, so they are put into a copy and the
        // table of the title block stays as it was for the next page.
        TeTbl copy(*stamp->tables[t]);
        UpdateBodyTableOfStamp(stampFill, copy, int(page.ToAbsoluteNum(*this)), page.ToStampFillIndex(*this),
                               int(t), int(TextPageEnd() + TrailingCount()), FileName(), fillContainers);
        // The table's lines need only its origin and turn. Each SetTransformMatrix is paired with
        // a ReSetTransformMatrix, and this one is undone before the cells set their own, which add
        // the shift, the text's distance and the parent's pixel origin.
        SetTransformMatrix(origin.x, origin.y, 0.0f, 0.0f, 0, 0, rotation);
        for (TeTblLine* line : copy.lines)
            if (line && line->type != 6) PutTblLine(static_cast<TeBaseText*>(this), 0.0f, 0.0f, *line, *curGdc, nullptr);
        ReSetTransformMatrix();
        long pixelX = 0, pixelY = 0;
        if (parent) {
            if (const long* ox = parent->GetOriginX()) pixelX = *ox;
            if (const long* oy = parent->GetOriginY()) pixelY = *oy;
        }
        for (TeBaseText* cell : copy.cells) {
            if (!cell || cell->IsEmpty()) continue;
            // A value was filled in with the options' styles too: measured
            // again with the styles it is drawn with, it stands on the base
            // line of the label beside it.
            for (TeTextLine* line : cell->lines)
                if (line) line->gabaritValid = false, line->Gabarit();
            const TeCoordMM at = cell->GetDistTxt();
            SetTransformMatrix(origin.x + shift.x, origin.y + shift.y, at.x, at.y, pixelX, pixelY, rotation);
            cell->Draw(curGdc, outScale, angle + alpha, nullptr);
            ReSetTransformMatrix();
        }
    }
}

// Draws the layout first and then the text lines of the page that overlap the clip. It expects the
// matrix, scale, device context and styles that OutPage has set up.
void TeEditDoc::OutPageToPRN(const TePageID& page, Rect_<long>& clip) {
    const float keptX = shiftX, keptY = shiftY;
    shiftX = shiftY = 0.0f;
    for (unsigned i = 0; i < lines.Count(); ++i) WantBGFormat(i, false, nullptr);
    DrawLayoutFrame(page, clip);
    // The layout is drawn with zero shift. With a parent the text gets its shift back here;
    // without one the shift stays zero on return, and OutPage puts the old value back.
    if (parent) {
        shiftX = keptX;
        shiftY = keptY;
    } else if (lines.Count()) {
        WantBGFormat(0, false, nullptr);
    }
    unsigned index;
    TeePageFormatInfoLayout lk;
    page.GetNum(*this, index, lk);
    // Trailing pages carry a layout but no lines of the text, so they are finished at this point.
    if (index == unsigned(-1) || lk == teAfterLayout) return;
    // The first line of the next page: the first recorded in the frames after
    // this page.
    int next = -1;
    for (uint32_t f = page.ToAbsoluteNum(*this) + 1; f < frames.Count(); ++f)
        if (frames[f] && frames[f]->page != -1) {
            next = frames[f]->page;
            break;
        }
    for (unsigned i = 0; i < lines.Count(); ++i) {
        WantBGFormat(i, false, nullptr);
        if (next >= 0 && unsigned(next) == i) break;
        const float* g = lines[i]->Gabarit();
        const Rect_<long> r = MMToWindowRect({g[0], g[1], g[2], g[3]});
        if (RectsOverlap(r, clip)) PutStr(i);
        if (r.bottom > clip.bottom) break;
    }
}

// Prints one page into gdc by switching the document's drawing state over to it and switching
// everything back at the end. A new early return in between would leave the document drawing to a
// foreign device context with the wrong scale, angle and options.
void TeEditDoc::OutPage(int page, GDC* gdc, double scale, int rotation, plat::TPoint& offset, void*) {
    if (!parent) {
        editFlags |= kEditBackground;
        SetGabaritLinesInvalid();
    }
    GDC* keptGdc = curGdc;
    curGdc = gdc;
    TeOptionsStyles* keptDocOpt = TeOptStyles::docOpt;
    TeOptStyles::docOpt = options.get();
    double l = 0, t = 0, r = 0, b = 0;
    GabRect(page, l, t, r, b, nullptr);
    const TeRectMM R = TeRectMM{float(l), float(t), float(r), float(b)}.Normalized();
    const float w = R.right - R.left, h = R.top - R.bottom;
    float dx = 0.0f, dy = 0.0f, angle = 0.0f;
    // Moves the turned page back so that its top left corner lies at the origin. An upright 210 by
    // 297 page spans y from -297 to 0; turn 1 maps (x, y) to (-y, x), giving y from 0 to 210, and
    // dy = -210 brings the top to 0 again. Text angles have the opposite sign to the turn.
    switch (rotation) {
    case 1: dy = -w, angle = -std::numbers::pi_v<float> / 2; break;
    case 2: dx = w, dy = -h, angle = -std::numbers::pi_v<float>; break;
    case 3: dx = h, angle = std::numbers::pi_v<float> / 2; break;
    default: rotation = 0; break;
    }
    SetTransformMatrix(dx, dy, -R.left, -R.top, -offset.x, -offset.y, uint8_t(rotation));
    const float keptAngle = outAngle, keptScale = outScale;
    outAngle = angle;
    outScale = float(scale);
    {
        TeBankContainersInstalled installed(Containers());
        const bool messages = SpecSymbolInterpreter::SetEnableErrorMessage(false);
        const float keptX = shiftX, keptY = shiftY;
        shiftX = shiftY = 0.0f;
        long keptOrigin[2] = {0, 0};
        long* origin[2] = {parent ? parent->GetOriginX() : nullptr, parent ? parent->GetOriginY() : nullptr};
        // The parent's scroll origin is kept and zeroed, because printing must not depend on how
        // far the window is scrolled.
        for (int k = 0; k < 2; ++k)
            if (origin[k]) keptOrigin[k] = *origin[k], *origin[k] = 0;
        // Taken only after the matrix, the scale, the shifts and the origins are set, so that the
        // clip is converted in the same state as the things drawn against it.
        Rect_<long> clip = MMToWindowRect(ToTeRect(R));
        OutPageToPRN(TePageID(unsigned(page)), clip);
        for (int k = 0; k < 2; ++k)
            if (origin[k]) *origin[k] = keptOrigin[k];
        shiftX = keptX;
        shiftY = keptY;
        SpecSymbolInterpreter::SetEnableErrorMessage(messages);
    }
    ReSetTransformMatrix();
    outScale = keptScale;
    outAngle = keptAngle;
    TeOptStyles::docOpt = keptDocOpt;
    curGdc = keptGdc;
}

// ---- title-block texts ----------------------------------------------------------------

bool TeEditDoc::GetStampText(TeBaseElmText& text, unsigned id) {
    // Only the low 14 bits identify a system cell; the two bits above them are ignored in the
    // comparison.
    const unsigned n = id & 0x3FFF;
    auto is = [&](unsigned system) { return n == (system & 0x3FFF); };
    if (is(TePageFormatInfo::GetIdCellNumPage())) {
        // No page is named in this query, so there is no number to give: the text is emptied and
        // the id still counts as answered. DrawBasisInscriptions passes the real page when it
        // fills the table.
        text.lines.Flush();
        return true;
    }
    if (is(TePageFormatInfo::GetIdCellCountPage())) {
        const int count = options ? options->countPage.value : 0;
        // A count set in the options wins. Otherwise the result is the number of the last page: 5
        // pages starting at 3 give 5 + 3 - 1 = 7.
        TeFormater::ConvertStrToTeBaseElmText(
            text, std::to_string(count >= 1 ? count : CountPageInDocument() + GetNumStartPage() - 1));
        return true;
    }
    if (is(TePageFormatInfo::GetIdCellFormat())) {
        // A user-defined sheet size has no format name, so the text is left as the caller passed
        // it.
        if (!options || options->sheetFormat.userDefined.value) return true;
        std::string name;
        TeFormater::ConvertFormatToStr(name, options->sheetFormat.format.value,
                                       options->sheetFormat.multiplicity.value);
        TeFormater::ConvertStrToTeBaseElmText(text, name);
        return true;
    }
    // Stored texts are in the code page: the name as it shows there.
    if (is(TePageFormatInfo::GetIdCellFullFileName())) {
        TeFormater::ConvertStrToTeBaseElmText(text, plat::DisplayName(FileName()));
        return true;
    }
    if (is(TePageFormatInfo::GetIdCellShortFileName())) {
        char name[260] = "";
        if (IOSFileExtract(FileName().c_str(), name, sizeof name) != 0) name[0] = 0;
        TeFormater::ConvertStrToTeBaseElmText(text, plat::DisplayName(name));
        return true;
    }
    return stampFill.GetStampText(text, id);
}

bool TeEditDoc::SetStampText(const TeBaseElmText* text, unsigned id, bool) {
    return stampFill.SetStampText(text, id);
}

bool TeEditDoc::GetStampAttribute(long id, std::string& text) {
    // The text is built in a temporary cell and flattened to a string. The result is true whatever
    // the lookup returned, so it does not tell whether the id has a text.
    TeBaseElmText cell;
    GetStampText(cell, unsigned(id));
    text.clear();
    cell.ToStr(text, 0);
    return true;
}

bool TeEditDoc::SetStampAttribute(long id, const std::string& text) {
    unsigned index;
    TeePageFormatInfoLayout lk;
    // The title block of the very first page supplies the cell whose styles and settings shape the
    // text, even if other pages have a different one.
    TePageID(0).GetNum(*this, index, lk);
    TeStamp* stamp = index == unsigned(-1) ? nullptr : pageFormat.GetStamp(int(index), lk);
    // Without a title block or that cell nothing can be formatted: nothing
    // changes.
    if (!stamp || !stamp->GetCellFromID(unsigned(id))) return false;
    // Declared outside the block because the compact text must outlive the formater and the
    // installed containers, and is stored only after both are gone.
    std::optional<TeBaseElmText> compact;
    {
        TeBankContainersInstalled installed({stamp->textStyles.get(), nullptr, stamp->fragments});
        std::unique_ptr<TeFormater> f(TeFormater::CreateFormaterFromCell(stamp, int(id)));
        if (!f) return false;
        f->EditPastTextFromPopupMenu(text, true, TeEditTxt::IsEnableMultilinePast(nullptr, unsigned(id)), false);
        compact.emplace(f.get(), 0, unsigned(-1), unsigned(-1));
    }
    SetStampText(&*compact, unsigned(id), false);
    return true;
}

bool TeEditDoc::IsSupportStampAttribute(long id) { return pageFormat.IsSystemCellPresent(unsigned(id)); }

// Changes nothing itself: it answers whether the system cell exists and the document is laid out
// in pages.
bool TeEditDoc::UpdateSystemCellOfStamp(unsigned id) {
    return IsPagedFrames() && pageFormat.IsSystemCellPresent(id);
}
