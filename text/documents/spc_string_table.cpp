// The line table of a specification: cutting the row out of the form, the
// horizontal pieces, restoring, stretching and merging cells.
#include "text/documents/spc_string_table.h"

#include <algorithm>
#include <cmath>

#include "text/documents/spc_elm_container.h"
#include "text/documents/spc_view_object.h"
#include "text/documents/te_formater.h"
#include "text/documents/te_layout_common.h"
#include "text/engine/te_compact.h"
#include "text/engine/te_library.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modify.h"
#include "text/engine/te_style.h"
#include "text/engine/te_modifiers.h"
#include "text/engine/te_text.h"

namespace {

// The corners are normalized first, so a rectangle stored in any corner order works. All four
// edges count as inside, which means that a point on an edge shared by two cells lies in both.
bool Contains(const TeRectMM& r, float x, float y) {
    const TeRectMM n = r.Normalized();
    return x >= n.left && x <= n.right && y >= n.bottom && y <= n.top;
}

// Null rectangles are skipped and the lowest index wins. Because shared edges belong to both
// neighbours, callers probe 1 mm beyond an edge instead of on it.
int FirstCellContaining(const TeTbl& t, float x, float y) {
    for (uint32_t i = 0; i < t.rects.Count(); ++i)
        if (t.rects[i] && Contains(*t.rects[i], x, y)) return int(i);
    return -1;
}

// A text frame is kept in table coordinates like the cell's rectangle, so both have to move by the
// same amount. Only frame 0 is moved, and a text without frames is left as it is.
void ShiftFirstFrame(TeBaseText& text, float dx, float dy) {
    if (!text.frames.Count() || !text.frames[0]) return;
    TeTextFrame& f = *text.frames[0];
    f.left += dx, f.right += dx, f.top += dy, f.bottom += dy;
}

} // namespace

// Bits 14 and 15 hold the kind and the low 14 bits the number. The upper limit is needed because
// higher bits are not seen by either mask: 65547 has kind 0 and number 11, yet is refused for
// being above 65535. 16395 also has number 11 but kind 1, so it fails as well.
bool TeSpcStringTable::IsSourceId(unsigned id) {
    const unsigned number = id & 0x3FFF;
    return ((id >> 14) & 3) == 0 && id <= 0xFFFF && number >= 11 && number <= 15019;
}

// Finds one source cell, walks left to the start of its row, then copies cells rightward, so the
// cells end up stored from left to right; CombineCell depends on that order. If the form has no
// source cell, the table stays empty with a line height of 0, but the snapshot is still taken.
TeSpcStringTable::TeSpcStringTable(SpcViewObject* v, TeTbl& s) : view(v) {
    flags = s.flags;
    int first = -1;
    for (uint32_t i = 0; i < s.cells.Count() && i < s.ids.Count() && i < s.rects.Count(); ++i)
        if (s.cells[i] && s.rects[i] && IsSourceId(s.ids[i])) {
            first = int(i);
            break;
        }
    if (first >= 0) {
        // The leftmost cell of the row.
        int current = first;
        // Each step probes 1 mm left of the cell and 1 mm below its top: from left 20 and top 100
        // it looks at (19, 99). The guard ends the walk even when overlapping rectangles would
        // send it round in a circle.
        for (int guard = 0; guard <= int(s.cells.Count()); ++guard) {
            const TeRectMM& c = *s.rects[uint32_t(current)];
            const int next = FirstCellContaining(s, c.left - 1.0f, c.top - 1.0f);
            if (next < 0 || next == current) break;
            current = next;
        }
        const TeRectMM R = *s.rects[uint32_t(current)];
        // Only y is moved. With a row from 250 down to 242, dy is -250, the line height is 8 and
        // the copied cells run from 0 to -8.
        const float dx = 0.0f, dy = -R.top;
        lineHeight = R.top - R.bottom;
        // The row rightward.
        for (uint32_t taken = 0; current >= 0 && taken < s.cells.Count(); ++taken) {
            const uint32_t i = uint32_t(current);
            if (!s.cells[i]) break;
            TeBaseText* text = s.cells[i]->Duplicate();
            ShiftFirstFrame(*text, dx, dy);
            // Text preset in the form is fixed, so its copy loses the fill mark and the cell no
            // longer counts as editable.
            if (!text->IsEmpty()) text->flags &= uint8_t(~TeBaseText::kFillAllowed);
            const TeRectMM& r = *s.rects[i];
            const std::string* name = i < s.names.Count() ? s.names[i] : nullptr;
            AddCell(text, new TeRectMM{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy},
                    name ? new std::string(*name) : nullptr, i < s.ids.Count() ? s.ids[i] : kNoId);
            // The probe lies just past the right edge. A result of -1 ends the loop at the right
            // end of the row, and the count of taken cells bounds it when rectangles overlap.
            const int next = FirstCellContaining(s, r.right + 1.0f, r.top - 1.0f);
            if (next == current) break;
            current = next;
        }
        for (const TeTblLine* l : s.lines) {
            if (!l) continue;
            const bool vertical =
                std::fabs(l->x1 - l->x2) <= kLayoutTol && std::fabs(l->y1 - l->y2) > kLayoutTol;
            const bool horizontal = std::fabs(l->y1 - l->y2) <= kLayoutTol;
            if (vertical) {
                const float lower = std::min(l->y1, l->y2), upper = std::max(l->y1, l->y2);
                // A vertical line that only touches the row's top or bottom edge belongs to a
                // neighbouring row and is dropped.
                if (lower > R.top - kLayoutTol || upper < R.bottom + kLayoutTol) continue;
                auto* c = new TeTblLine(*l);
                c->x1 += dx, c->x2 += dx;
                // The line gets the full row height first and is then shortened at an end that
                // lies inside the row. For a row from 250 to 242, a line from 246 down to 100
                // becomes -4 to -8.
                c->y1 = 0.0f;
                c->y2 = -lineHeight;
                if (upper < R.top - kLayoutTol) c->y1 = upper - R.top;
                if (lower > R.bottom + kLayoutTol) c->y2 = lower - R.top;
                AddLine(c);
            } else if (horizontal && std::fabs(l->y1 - R.bottom) <= kLayoutTol) {
                // Only the line on the row's bottom edge is taken. It is split by the cell
                // rectangles, so the cells must have been added before this point.
                auto* c = new TeTblLine(*l);
                c->x1 += dx, c->x2 += dx, c->y1 += dy, c->y2 += dy;
                AddHorizontalLine(c);
            }
        }
    }
    const TeRectMM g = TableGabarit();
    width = g.right - g.left;
    // The snapshot comes last, since it has to contain the finished cells, lines and pieces.
    MakeCopyTable();
}

TeSpcStringTable::~TeSpcStringTable() = default;

// The copy holds just the TeTbl part of this object. The horizontal pieces live outside that part
// and are therefore duplicated separately; position, width and line height are not saved.
void TeSpcStringTable::MakeCopyTable() {
    copy = std::make_unique<TeTbl>(*this);
    savedHorizontal.Flush();
    for (const TeTblLine* l : horizontal) savedHorizontal.Add(new TeTblLine(*l));
}

// Does nothing before the first snapshot. The cells must be assigned before the pieces are added,
// because AddHorizontalLine splits against the current rectangles; a saved piece that spans
// exactly one cell comes back as one piece.
void TeSpcStringTable::RestoreTable() {
    if (!copy) return;
    TeTbl::operator=(*copy);
    horizontal.Flush();
    for (const TeTblLine* l : savedHorizontal) AddHorizontalLine(new TeTblLine(*l));
}

// Ownership is taken at once, so the original line is freed on return. A piece covers the full
// width of its cell even when the line crosses only part of it: with cells 0 to 20 and 20 to 50, a
// line from 5 to 30 gives pieces 0 to 20 and 20 to 50.
void TeSpcStringTable::AddHorizontalLine(TeTblLine* line) {
    std::unique_ptr<TeTblLine> owned(line);
    if (!line) return;
    const float a = std::min(line->x1, line->x2), b = std::max(line->x1, line->x2);
    float c = a;
    for (const TeRectMM* r : rects) {
        if (!r) continue;
        // Here c is the right end of what is already covered, so cells have to come from left to
        // right. The tolerance keeps out a cell that merely touches an end of the line.
        if (r->right - kLayoutTol >= c && r->left + kLayoutTol <= b) {
            auto* piece = new TeTblLine(*line);
            piece->x1 = r->left;
            piece->x2 = r->right;
            horizontal.Add(piece);
            c = r->right;
        }
        if (b - kLayoutTol < c) break;
    }
}

// Built from the width and line height set in the constructor, so merging or stretching cells does
// not change it.
TeRectMM TeSpcStringTable::BaseGabarit(bool shifted) const {
    TeRectMM r{std::min(0.0f, width), std::max(0.0f, -lineHeight), std::max(0.0f, width),
               std::min(0.0f, -lineHeight)};
    if (shifted) r.left += posX, r.right += posX, r.top += posY, r.bottom += posY;
    return r;
}

TeRectMM TeSpcStringTable::Gabarit(bool shifted) const {
    TeRectMM r = TableGabarit();
    if (shifted) r.left += posX, r.right += posX, r.top += posY, r.bottom += posY;
    return r;
}

// The index counts cells of the snapshot. CombineCell removes cells from the working table and
// shifts its indexes, while snapshot indexes stay the same.
unsigned TeSpcStringTable::GetIdcSourceCell(int index) const {
    return copy && index >= 0 && uint32_t(index) < copy->ids.Count() ? copy->ids[uint32_t(index)] : kNoId;
}

int TeSpcStringTable::GetNumSourceCell(unsigned id) const {
    if (!copy) return -1;
    for (uint32_t i = 0; i < copy->ids.Count(); ++i)
        if (copy->ids[i] == id) return int(i);
    return -1;
}

// Goes from a working index through the cell id to the snapshot index. After cell 1 has been
// merged into cell 0, working index 1 holds the former cell 2 and the result is 2, provided the
// ids are distinct.
int TeSpcStringTable::ConvertNumToSource(int index) const {
    return index >= 0 && uint32_t(index) < ids.Count() ? GetNumSourceCell(ids[uint32_t(index)]) : -1;
}

bool TeSpcStringTable::IsEnableEditSourceCell(int index) const {
    return copy && index >= 0 && uint32_t(index) < copy->cells.Count() &&
           FillAllowed(copy->cells[uint32_t(index)]);
}

bool TeSpcStringTable::IsEnableEditCell(int index) const {
    return index >= 0 && uint32_t(index) < cells.Count() && FillAllowed(cells[uint32_t(index)]);
}

int TeSpcStringTable::CellAt(float x, float y) const { return FirstCellContaining(*this, x, y); }

// Climbs by probing 1 mm above the current cell's top until no other cell is found. An invalid
// index also gives 0, so the result alone does not prove that the cell exists.
int TeSpcStringTable::GetNumBlock(int index) const {
    if (index < 0 || uint32_t(index) >= rects.Count() || !rects[uint32_t(index)]) return 0;
    if (std::fabs(rects[uint32_t(index)]->top) <= kLayoutTol) return 0;
    int steps = 0;
    int current = index;
    for (uint32_t guard = 0; guard <= rects.Count(); ++guard) {
        const TeRectMM& r = *rects[uint32_t(current)];
        const int next = CellAt(r.left + 1.0f, r.top + 1.0f);
        if (next < 0 || next == current) break;
        current = next;
        ++steps;
    }
    return steps;
}

int TeSpcStringTable::GetNumCell(unsigned id, int down) const {
    int current = -1;
    for (uint32_t i = 0; i < ids.Count(); ++i)
        if (ids[i] == id) {
            current = int(i);
            break;
        }
    // Each step probes 1 mm below the current cell. Stepping off the table gives -1, which ends
    // the loop and is returned.
    for (int k = 0; current >= 0 && k < down; ++k) {
        const TeRectMM& r = *rects[uint32_t(current)];
        current = CellAt(r.left + 1.0f, r.bottom - 1.0f);
    }
    return current;
}

// Since y points upward, the bottom is lowered: a cell from 0 to -8 becomes 0 to -16. The text
// frame follows so that text is centred over both lines. Each call adds another line height, so
// the table has to be restored before the next line is loaded.
void TeSpcStringTable::MultiplyCell(unsigned id) {
    const int i = GetNumCell(id, 0);
    if (i < 0) return;
    TeRectMM& r = *rects[uint32_t(i)];
    if (TeBaseText* t = cells[uint32_t(i)]; t && t->frames.Count() && t->frames[0]) t->frames[0]->bottom -= lineHeight;
    r.bottom -= lineHeight;
    // The pieces under the cell would now cut through it and are removed. Only their x ranges are
    // compared, and the loop runs backward because DetachAt shifts the later entries.
    for (uint32_t k = horizontal.Count(); k-- > 0;) {
        const TeTblLine& l = *horizontal[k];
        if (std::min(l.x1, l.x2) <= r.right - kLayoutTol && std::max(l.x1, l.x2) >= r.left + kLayoutTol)
            horizontal.DetachAt(k, DelDefault);
    }
}

// Cells, rectangles, names and ids are parallel arrays, so an entry has to leave all four together
// or later indexes would mix data of different cells.
void TeSpcStringTable::RemoveCell(uint32_t index) {
    cells.DetachAt(index, DelDefault);
    rects.DetachAt(index, DelDefault);
    names.DetachAt(index, DelDefault);
    ids.RemoveAt(index);
}

// Neighbours are taken by index, not by position. With cells 0 to 20, 20 to 50 and 50 to 60,
// merging the middle one with one cell on its left gives 0 to 50 at index 0. Counts that reach
// past either end of the row simply stop there.
void TeSpcStringTable::CombineCell(unsigned id, int down, int left, int right) {
    int i = GetNumCell(id, down);
    if (i < 0) return;
    auto widen = [&](uint32_t cell, uint32_t neighbour, bool toLeft) {
        const float w = rects[neighbour]->right - rects[neighbour]->left;
        TeRectMM& r = *rects[cell];
        TeTextFrame* f = cells[cell] && cells[cell]->frames.Count() ? cells[cell]->frames[0] : nullptr;
        if (toLeft) {
            r.left -= w;
            if (f) f->left -= w;
        } else {
            r.right += w;
            if (f) f->right += w;
        }
        RemoveCell(neighbour);
    };
    for (int k = 0; k < left && i > 0; ++k) {
        widen(uint32_t(i), uint32_t(i - 1), true);
        // Removing the cell before it moves the merged cell down by one index. On the right no
        // change is needed, as the next neighbour slides into i + 1.
        --i;
    }
    for (int k = 0; k < right && uint32_t(i) + 1 < cells.Count(); ++k) widen(uint32_t(i), uint32_t(i + 1), false);
    const TeRectMM& r = *rects[uint32_t(i)];
    for (uint32_t k = lines.Count(); k-- > 0;) {
        const TeTblLine& l = *lines[k];
        const bool vertical = std::fabs(l.x1 - l.x2) <= kLayoutTol && std::fabs(l.y1 - l.y2) > kLayoutTol;
        // Only lines strictly inside the merged cell are dropped; those on its outer edges remain
        // as its borders.
        if (vertical && r.left + kLayoutTol < l.x1 && l.x1 < r.right - kLayoutTol)
            lines.DetachAt(k, DelDefault);
    }
}

// The template's attributes are the base and those changed in the line go over them, so the line
// wins. They must be read before ChangeBegParagraph replaces the line's paragraph start. Without a
// template paragraph the type stays 255.
void TeSpcStringTable::SetAttrParagraphFromSource(unsigned id, TeTextLine* line) const {
    if (!line) return;
    TeAttrParagraph attr;
    uint8_t type = 255;
    if (id != 0 && id != kNoId && id != 0xFFFFFFFFu) {
        const int s = GetNumSourceCell(id);
        const TeBaseText* t = s >= 0 ? copy->cells[uint32_t(s)] : nullptr;
        const TeTextLine* first = t && t->lines.Count() ? t->lines[0] : nullptr;
        if (first && first->IsBeginParagraph()) {
            type = uint8_t(first->GetTypBegParagraph());
            if (auto* ks = dynamic_cast<const TeMDKS*>(first->modifiers[0])) attr = ks->attr;
        }
    }
    if (line->IsBeginParagraph())
        if (auto* ks = dynamic_cast<const TeMDKS*>(line->modifiers[0])) attr.CopyOnlyChanged(ks->attr);
    line->ChangeBegParagraph(type, &attr);
}

void TeSpcStringTable::LoatTextOfCell(unsigned id, TeBaseElmTextLine* line, bool firstLine, int left, int right,
                                      int style, TeFormater& formater, std::string& suffix) {
    if (!line) return;
    if (left || right) CombineCell(id, 0, left, right);
    if (IsMultilinePresent(line)) MultiplyCell(id);
    // The index is looked up only after merging, because CombineCell may have moved the cell. The
    // frame then read is already widened and stretched, so the text is formatted to the final
    // size.
    const int index = GetNumCell(id, 0);
    if (index < 0 || !cells[uint32_t(index)]) return;
    TeBaseText& cell = *cells[uint32_t(index)];
    formater.Init(cell, true);
    if (!formater.frames.Count()) formater.frames.Add(new TeTextFrame);
    if (!formater.lines.Count()) formater.lines.Add(new TeTextLine(&formater));
    TeTextFrame& frame = *formater.frames[0];
    frame = TeTextFrame{};
    if (cell.frames.Count() && cell.frames[0]) {
        const TeTextFrame& f = *cell.frames[0];
        frame.left = f.left, frame.top = f.top, frame.right = f.right, frame.bottom = f.bottom;
    }
    formater.firstFrameSize = {frame.right - frame.left, frame.top - frame.bottom};
    TeTextLine* first = formater.lines[0];
    line->CopyToTextLine(*first);
    first->gabaritValid = false;
    SetAttrParagraphFromSource(id, first);
    SpcAbstractElmContainer* source = view ? view->source : nullptr;
    TeTsMod* font = source ? (style > 0 ? source->GetStyleFont(style, firstLine) : nullptr) : nullptr;
    if (style > 0 && font)
        for (TeTextLine* l : formater.lines) {
            if (!l) continue;
            l->SetModifyFont(*font, 0, uint32_t(l->text.size() + 1));
            l->SetDefAlign(uint8_t(font->GetFlags() & 3));
        }
    if (!suffix.empty()) {
        // The suffix in the first line's style, measured afresh.
        float suffixWidth = 0.0f, suffixHeight = 0.0f;
        first->InitDrawStyle(nullptr);
        first->GetExtent(suffix, suffixWidth, suffixHeight);
        first->gabaritValid = false;
        const float* fg = first->Gabarit();
        // This step only settles the room for the suffix. In a frame of 30 mm, a text of 20 mm and
        // a suffix of 6 mm fit, so the text's start moves by 6; a text of 26 mm would need 32, and
        // the alignment is set instead.
        const float width = fg[2] - fg[0];
        if (frame.right - frame.left > width + suffixWidth)
            first->SetDefPosKS(first->GetDefPosKS() + suffixWidth);
        else
            first->SetDefAlign(2);
    }
    formater.Format();
    // A line wider than its cell (a word that cannot break) is condensed to it.
    const float width = frame.right - frame.left;
    for (uint32_t i = 0; i < formater.lines.Count(); ++i)
        if (TeTextLine* l = formater.lines[i]; l && width > 0) {
            const float* g = l->Gabarit();
            if (g[2] - g[0] > width) formater.SetWidthFactorForString(int(i), width);
        }
    // Only the first formatted line goes back into the cell; the formater is working storage.
    if (cell.lines.Count() && cell.lines[0] && formater.lines.Count()) cell.lines[0]->Init(*formater.lines[0]);
}

void TeSpcStringTable::MMToWindowCoord(float x, float y, long& X, long& Y) {
    if (view)
        view->MMToWindowCoord(x + posX, y + posY, X, Y);
    else
        TeTbl::MMToWindowCoord(x + posX, y + posY, X, Y);
}

void TeSpcStringTable::Draw(SpcViewObject* v, bool allTexts, bool withHorizontal, unsigned long* colour) {
    if (!v) return;
    {
        // The hook is in force only for this block. The lines below are mapped by the table's own
        // MMToWindowCoord, which adds the position itself and so receives offsets of 0.
        SpcTextHook hook(v, posX, posY);
        for (uint32_t i = 0; i < cells.Count(); ++i) {
            TeBaseText* cell = cells[i];
            if (!cell || cell->IsEmpty() || !cell->frames.Count() || !cell->frames[0]) continue;
            const bool editable = FillAllowed(cell);
            if (!allTexts && !editable) continue;
            const TeTextFrame& F = *cell->frames[0];
            const TeRect G = cell->GabaritLinesInFrame(0);
            float h = 0.0f;
            if (TeTextStyle* st = DataBank::GetTeBank()->GetTextStyle(cell->GetStyle()))
                h = st->GetTextStyleExt(cell->CountLineExtend()).height;
            // Brings the middle of the text to the middle of the frame, then lowers it by a tenth
            // of the style height. For a frame from 0 to -8, text from 0 to -4 and a height of 4,
            // the offset is -4 + 2 - 0.4 = -2.4, so the text runs from -2.4 to -6.4.
            hook.SetOffset(posX + F.left,
                           posY + (F.top - (F.top - F.bottom) * 0.5f + (G.top - G.bottom) * 0.5f - G.top - 0.1f * h));
            // The array is declared outside the condition because c may point to it until the cell
            // has been drawn. A colour given by the caller takes precedence over grey.
            unsigned long grey[8];
            unsigned long* c = colour;
            if (!c && !editable) {
                std::fill(grey, grey + 8, 0x7F7F7FUL);
                c = grey;
            }
            // Turned with the view, as the table's own texts are.
            cell->Draw(v->dc, v->scale, v->RotationAngle(), c);
        }
    }
    GDC* dc = v->dc;
    if (!dc) return;
    for (TeTblLine* l : lines)
        if (l) PutTblLine(this, 0.0f, 0.0f, *l, *dc, colour);
    if (withHorizontal)
        for (TeTblLine* l : horizontal)
            if (l) PutTblLine(this, 0.0f, 0.0f, *l, *dc, colour);
}
