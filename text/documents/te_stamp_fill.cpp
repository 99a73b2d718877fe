// The title-block fill: matching items to cells, taking edited tables back,
// reading and writing single cells, and filling a table for one page.
#include "text/documents/te_stamp_fill.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/resources/codepage.h"
#include "storage/ios.h"
#include "text/documents/te_formater.h"
#include "text/documents/te_opt_styles.h"
#include "text/documents/te_page_format.h"
#include "text/documents/te_tbl.h"
#include "text/engine/te_line.h"
#include "text/engine/te_modifiers.h"

namespace {

// An id holds the cell number in its low 14 bits and the kind in the two bits above. 0x8002 is
// number 2 of kind 2, and 0xC007 is number 7 of kind 3.
constexpr unsigned kCellNumber = 0x3FFF;
// Not stored under its own number: GetStampText builds this text from the item numbered
// kDesignation.
constexpr unsigned kDesignationAndDash = 45;
constexpr unsigned kDesignation = 2;
constexpr unsigned kPageNumber = 7;

unsigned Kind(unsigned id) { return (id >> 14) & 3; }
// Page and table keys are compared on 16 bits, so an index of -1 converted to unsigned matches a
// key of 0xFFFF.
unsigned Low16(unsigned v) { return v & 0xFFFF; }

// Cells whose text the fill keeps: every kind but the computed one, and the
// page number cell while pages are not numbered.
bool Stored(unsigned id, bool numbered) {
    // For 0xC007 the answer depends on numbering: with numbered pages the value is computed,
    // without them it is text typed by the user.
    return Kind(id) != 3 || ((id & kCellNumber) == kPageNumber && !numbered);
}

} // namespace

// ---- matching -----------------------------------------------------------------------

bool TeStampFill::IsEquAttr(unsigned i, unsigned id, unsigned page, unsigned table, bool numbered) const {
    if (i >= Count() || !(*this)[i]) return false;
    const TeBaseElmText& item = *(*this)[i];
    // The whole id has to match, kind included, unlike the lookups by number in GetStampText and
    // SetStampText.
    if (item.cellId != id) return false;
    switch (Kind(id)) {
    // Kind 0 belongs to one table of one page.
    case 0: return Low16(page) == Low16(item.firstKey) && Low16(table) == Low16(item.secondKey);
    // Kind 1 ignores the table and belongs to one page, or to every page when its key says so.
    case 1: return Low16(item.firstKey) == kEveryPage || Low16(item.firstKey) == Low16(page);
    // Kind 2 has the same text wherever its id occurs.
    case 2: return true;
    default:
        // Of the computed kind only the page number can match, and only while pages are not
        // numbered; its text is then kept per page.
        return !numbered && (id & kCellNumber) == kPageNumber && Low16(page) == Low16(item.firstKey);
    }
}

void TeStampFill::RemoveItem(uint32_t i) { DetachAt(i, DelDefault); }

void TeStampFill::UpdateStampFill(TeTbl& table, unsigned page, unsigned tableIndex, bool numbered) {
    // Cells and ids run in parallel, and the shorter array sets the limit.
    for (uint32_t c = 0; c < table.cells.Count() && c < table.ids.Count(); ++c) {
        const unsigned id = table.ids[c];
        TeBaseText* cell = table.cells[c];
        if (id == TeTbl::kNoId || !FillAllowed(cell)) continue;
        bool found = false;
        for (uint32_t i = 0; i < Count(); ++i)
            if (IsEquAttr(i, id, page, tableIndex, numbered)) {
                *(*this)[i] = *cell;
                found = true;
                // Only the first matching item takes the cell's content. An emptied cell
                // overwrites it too, so that clearing a cell is remembered.
                break;
            }
        // An empty cell without an item adds nothing, and neither does a computed one.
        if (!found && !cell->IsEmpty() && Stored(id, numbered))
            Add(new TeBaseElmText(cell, id, page, tableIndex));
    }
}

// Makes the same match as UpdateStampFill but changes nothing in the fill: it lists the numbers of
// the cells that differ from their items. A number is listed once per differing cell, so it can
// repeat.
void TeStampFill::GetChangedId(TeTbl& table, unsigned page, unsigned tableIndex, SArray<unsigned>& result,
                               bool numbered) {
    result.SetCapacity(0, true);
    for (uint32_t c = 0; c < table.cells.Count() && c < table.ids.Count(); ++c) {
        const unsigned id = table.ids[c];
        TeBaseText* cell = table.cells[c];
        if (id == TeTbl::kNoId || !FillAllowed(cell)) continue;
        const unsigned number = id & kCellNumber;
        bool matched = false;
        for (uint32_t i = 0; i < Count(); ++i)
            if (IsEquAttr(i, id, page, tableIndex, numbered)) {
                matched = true;
                if (!(*this)[i]->IsEqu(*cell) && Stored(id, numbered)) result.Add(number);
                break;
            }
        // Text in a cell that has no item yet counts as a change, since UpdateStampFill would add
        // an item for it.
        if (!matched && !cell->IsEmpty() && Stored(id, numbered)) result.Add(number);
    }
}

// ---- single cells -------------------------------------------------------------------

bool TeStampFill::GetStampText(TeBaseElmText& result, unsigned id) const {
    if (id == kDesignationAndDash) {
        // The call goes one level deep, because kDesignation is an ordinary number. The work is
        // done on the copy in result, so the stored item is not altered.
        if (!GetStampText(result, kDesignation) || result.lines.Count() == 0) return false;
        while (result.lines.Count() > 1) result.lines.DetachAt(result.lines.Count() - 1, DelDefault);
        TeBaseElmTextLine& line = *result.lines[0];
        // Goes from the last modifier to the first, because detaching one shifts those after it.
        for (uint32_t m = line.modifiers.Count(); m-- > 0;) {
            const uint8_t kind = line.modifiers[m] ? line.modifiers[m]->kind : 0;
            if ((kind >= 1 && kind <= 6) || kind == teKS) line.modifiers.DetachAt(m, DelDefault);
        }
        line.text += "-";
        return true;
    }
    // Emptied first, so a number that is not found leaves a result without lines.
    result.lines.Flush();
    for (const TeBaseElmText* item : *this)
        if (item && (item->cellId & kCellNumber) == (id & kCellNumber)) {
            result = *item;
            return true;
        }
    return false;
}

bool TeStampFill::IsStampTextPresent(unsigned id, bool notEmpty) const {
    unsigned number = id & kCellNumber;
    // The text with the dash exists exactly when the designation does, so that item is asked about
    // instead.
    if (number == kDesignationAndDash) number = kDesignation;
    for (const TeBaseElmText* item : *this)
        if (item && (item->cellId & kCellNumber) == number) return !notEmpty || !item->IsEmpty();
    return false;
}

bool TeStampFill::SetStampText(const TeBaseElmText* text, unsigned id) {
    switch (id) {
    case 7:
    case 8:
    case 32:
    case 43:
    case 44:
    // False tells the caller that the text was refused and the fill is unchanged; the paths below
    // all return true.
    case 45: return false;
    default: break;
    }
    // Null, no lines, or a single line without characters count as empty. Two empty lines do not,
    // and are stored.
    const bool empty = !text || text->lines.Count() == 0 ||
                       (text->lines.Count() == 1 && text->lines[0] && text->lines[0]->text.empty());
    for (uint32_t i = 0; i < Count(); ++i) {
        TeBaseElmText* item = (*this)[i];
        // Compared by number only, so an item of another kind is edited in place and keeps its
        // kind. The first match is the one changed or removed.
        if (!item || (item->cellId & kCellNumber) != (id & kCellNumber)) continue;
        if (empty) {
            RemoveItem(i);
            return true;
        }
        item->lines.Flush();
        for (const TeBaseElmTextLine* line : text->lines)
            if (line) item->lines.Add(new TeBaseElmTextLine(line));
        // Kind 2 is matched by id alone, so page and table keys have no meaning for it.
        if (Kind(id) == 2) item->firstKey = item->secondKey = kNone;
        return true;
    }
    // Clearing a text that is not there counts as done.
    if (empty) return true;
    auto* item = new TeBaseElmText(text);
    item->firstKey = item->secondKey = kNone;
    // The new item gets kind 2: number 5 becomes 0x8005, which IsEquAttr accepts on any page and
    // in any table.
    item->cellId = (id & kCellNumber) | 0x8000;
    Add(item);
    return true;
}

void TeStampFill::ClearUniqueStampFillForPage(unsigned page) {
    // Runs backwards because removing an item shifts the ones after it. Items shared between
    // pages, of kinds 1 and 2, stay.
    for (uint32_t i = Count(); i-- > 0;) {
        const TeBaseElmText* item = (*this)[i];
        if (item && Kind(item->cellId) == 0 && item->firstKey == page) RemoveItem(i);
    }
}

bool TeStampFill::ChangeInsertsOfFragment(MdFrgDefinition& old, MdFrgDefinition* replacement) {
    bool changed = false;
    for (uint32_t i = Count(); i-- > 0;) {
        TeBaseElmText* item = (*this)[i];
        if (!item) continue;
        if (item->ChangeInsertsOfFragment(old, replacement)) changed = true;
        // An item that has no lines after the replacement is removed; the loop runs backwards so
        // that this skips none.
        if (item->lines.Count() == 0) RemoveItem(i);
    }
    return changed;
}

void TeStampFill::ReadingEnd() {
    for (TeBaseElmText* item : *this)
        if (item) item->ReadingEnd();
}

// ---- stream -------------------------------------------------------------------------

reader& operator>>(reader& in, TeStampFill& fill) {
    return in >> static_cast<PArray<TeBaseElmText>&>(fill);
}

writer& operator<<(writer& out, const TeStampFill& fill) {
    return out << static_cast<const PArray<TeBaseElmText>&>(fill);
}

reader& operator>>(reader& in, TeStampFill*& fill) {
    // The caller owns the new fill, also when the read fails. The pointer's earlier value is
    // overwritten and not deleted.
    fill = new TeStampFill;
    return in >> *fill;
}

writer& operator<<(writer& out, const TeStampFill* fill) {
    // A null fill writes no bytes at all, not even a count.
    if (fill) out << *fill;
    return out;
}

// ---- filling a table ------------------------------------------------------------------

namespace {

// Empties the formatter's text to one line that keeps only its paragraph kind
// and attributes, with the caret at its start.
void ClearToFirstLine(TeFormater& f) {
    while (f.lines.Count() > 1) f.lines.DetachAt(f.lines.Count() - 1, DelDefault);
    if (f.lines.Count() == 0) f.lines.Add(new TeTextLine(&f));
    TeTextLine& line = *f.lines[0];
    // The paragraph kind and attributes must be read out before the modifiers that hold them are
    // flushed; they are put back afterwards.
    const bool keep = line.IsBeginParagraph();
    uint8_t kind = 0;
    TeAttrParagraph attr;
    if (keep) {
        kind = uint8_t(line.GetTypBegParagraph());
        if (auto* ks = dynamic_cast<TeMDKS*>(line.modifiers[0])) attr = ks->attr;
    }
    line.modifiers.Flush();
    line.text.clear();
    line.ModifyKS(0, 0, nullptr);
    if (keep) line.ChangeBegParagraph(kind, &attr);
    line.gabaritValid = false;
    f.SetNewCur(0, 0, true);
    f.LoadCurStyle(false);
}

// The computed value of a system cell typed into the formatter.
void EnterSystemValue(TeFormater& f, const TeStampFill& fill, unsigned id, int numberBase, int total, bool custom,
                      int format, int multiplicity, const std::string& fileName) {
    if (id == TePageFormatInfo::GetIdCellNumPage()) {
        // numberBase counts from 0, so a base of 4 prints 5. With a total of 1 the cell stays
        // empty.
        if (total > 1) f.ChKeyChar(std::to_string(numberBase + 1), true);
    } else if (id == TePageFormatInfo::GetIdCellCountPage()) {
        f.ChKeyChar(std::to_string(total), true);
    } else if (id == TePageFormatInfo::GetIdCellFormat()) {
        // A user-defined format has no name to print, so the cell is left empty.
        if (custom) return;
        std::string name;
        TeFormater::ConvertFormatToStr(name, format, multiplicity);
        f.EditPastTextFromPopupMenu(name, true, TeEditTxt::IsEnableMultilinePast(nullptr, id), false);
    } else if (id == TePageFormatInfo::GetIdCellFullFileName()) {
        if (!fileName.empty()) f.ChKeyChar(plat::DisplayName(fileName), true);
    } else if (id == TePageFormatInfo::GetIdCellShortFileName()) {
        // A name part that does not fit leaves the cell empty.
        char name[260] = "";
        if (IOSFileExtract(fileName.c_str(), name, sizeof name) != 0) name[0] = 0;
        if (name[0]) f.ChKeyChar(plat::DisplayName(name), true);
    } else if (id == TePageFormatInfo::GetIdCellDesignationAndDefis()) {
        TeBaseElmText designation;
        // Yields the first line of the designation with a dash added, or leaves the cell empty
        // when there is no designation.
        if (fill.GetStampText(designation, kDesignationAndDash)) designation.CopyToBaseText(f, nullptr);
    }
}

bool IsFileNameCell(unsigned id) {
    return id == TePageFormatInfo::GetIdCellFullFileName() || id == TePageFormatInfo::GetIdCellShortFileName();
}

// The narrowest a name is condensed to before it is shortened.
constexpr float kNarrowestName = 0.6f;

// Formats a file's name on one line of its cell's width: condensed as far as
// the frame needs, down to kNarrowestName of its width, then shortened in
// the middle, an ellipsis standing for what is left out, so that its start
// and its end (the extension) stay.
void FormatName(TeFormater& f) {
    constexpr uint8_t kFixedWidth = 1 << 2; // lines condensed to the box, never broken
    // Only the width mode is borrowed for formatting; the last line puts these bits back and
    // leaves the other flags as they are.
    const uint8_t saved = f.flags;
    f.flags = uint8_t((f.flags & ~TeBaseText::kWidthModeMask) | kFixedWidth);
    f.Format();
    auto tooNarrow = [&] { return f.LineCount() && f.lines[0]->widthScale < kNarrowestName; };
    // Two characters or fewer cannot be shortened, since one is kept on either side of the
    // ellipsis.
    if (tooNarrow() && f.lines[0]->text.size() > 2) {
        TeTextLine& line = *f.lines[0];
        // The share of the characters to leave out, then one at a time.
        const std::size_t length = line.text.size();
        // A first estimate, to avoid formatting once per character. For 40 characters at scale
        // 0.3, half are too many: drop is 20, at is 10, and 10 characters stay on either side of
        // the ellipsis.
        std::size_t drop = std::size_t(float(length) * (1.0f - line.widthScale / kNarrowestName));
        // Drops at least one character, to make room for the ellipsis, and leaves at least two.
        drop = std::min(std::max<std::size_t>(drop, 1), length - 2);
        std::size_t at = (length - drop) / 2; // where the ellipsis stands
        line.remove(uint32_t(at), uint32_t(drop));
        line.insert(uint32_t(at), "\x85", 1); // the code page's ellipsis
        f.Format();
        // The estimate takes characters as equally wide, so the rest is trimmed one by one, in
        // turn before and after the ellipsis, with a new format after each step. It stops at 3
        // characters.
        for (bool before = true; tooNarrow() && f.lines[0]->text.size() > 3; before = !before) {
            TeTextLine& l = *f.lines[0];
            if (before && at > 0) {
                // The index is lowered first, so it points at the ellipsis again once the
                // character before it is gone.
                l.remove(uint32_t(--at), 1);
            } else if (at + 1 < l.text.size()) {
                // Also taken when it is the front's turn but nothing is left there; the branch
                // below covers the opposite case.
                l.remove(uint32_t(at + 1), 1);
            } else if (at > 0) {
                l.remove(uint32_t(--at), 1);
            } else {
                break;
            }
            f.Format();
        }
    }
    f.flags = uint8_t((f.flags & ~TeBaseText::kWidthModeMask) | (saved & TeBaseText::kWidthModeMask));
}

} // namespace

void UpdateBodyTableOfStampBase(TeStampFill& fill, TeTbl& table, int numberBase, int stampIndex,
                                int tableIndex, int total, bool custom, int format, int multiplicity,
                                const std::string& fileName, TeEditContainers containers) {
    // Keeps the given containers in the bank until the function returns, as the cells are
    // formatted with them.
    TeBankContainersInstalled installed(containers);
    // A negative base means that pages are not numbered, and the page number cell is then filled
    // from its stored item.
    const bool numbered = numberBase >= 0;
    for (uint32_t c = 0; c < table.cells.Count() && c < table.ids.Count(); ++c) {
        const unsigned id = table.ids[c];
        TeBaseText* cell = table.cells[c];
        if (id == TeTbl::kNoId || !FillAllowed(cell)) continue;
        if (!Stored(id, numbered)) {
            // The cell's text is built in a temporary formatter and taken over by Init, so the
            // cell itself is not edited in place.
            std::unique_ptr<TeFormater> f = TeFormater::FromCell(*cell, &containers);
            ClearToFirstLine(*f);
            EnterSystemValue(*f, fill, id, numberBase, total, custom, format, multiplicity, fileName);
            if (IsFileNameCell(id))
                FormatName(*f);
            else
                f->Format();
            cell->Init(*f, true);
            continue;
        }
        // A cell without a matching item keeps the text it has.
        for (uint32_t i = 0; i < fill.Count(); ++i) {
            if (!fill.IsEquAttr(i, id, unsigned(stampIndex), unsigned(tableIndex), numbered)) continue;
            std::unique_ptr<TeFormater> f = TeFormater::FromCell(*cell, &containers);
            fill[i]->CopyToBaseText(*f, nullptr);
            f->Format();
            cell->Init(*f, true);
        }
    }
}

void UpdateBodyTableOfStamp(TeStampFill& fill, TeTbl& table, int page, int stampIndex, int tableIndex,
                            int pageCount, const std::string& fileName, TeEditContainers containers) {
    // These values hold when the document has no options: a start of 0 makes the base -1, so pages
    // are not numbered.
    int start = 0, count = 0, format = 4, multiplicity = 1;
    bool custom = false;
    if (TeOptionsStyles* o = TeOptStyles::docOpt) {
        start = o->startPage.value;
        count = o->countPage.value;
        custom = o->sheetFormat.userDefined.value != 0;
        format = o->sheetFormat.format.value;
        multiplicity = o->sheetFormat.multiplicity.value;
    }
    // An explicit page count wins. Otherwise the total is the last page's number: starting at 3
    // with 10 pages gives 12.
    const int total = count > 0 ? count : start + pageCount - 1;
    // page counts from 0. Starting at 3, page 0 gives base 2, which prints as 3, and page 9 gives
    // base 11, which prints as 12 and agrees with the total above.
    const int base = start > 0 ? start + page - 1 : -1;
    UpdateBodyTableOfStampBase(fill, table, base, stampIndex, tableIndex, total, custom, format, multiplicity,
                               fileName, containers);
}

void SetTextOfStamp(TeTbl& table, unsigned id, const TeBaseElmText* text) {
    for (uint32_t c = 0; c < table.cells.Count() && c < table.ids.Count(); ++c) {
        // The whole id must match, kind bits included, and each cell that has it gets the text. A
        // null text leaves the table unchanged.
        if (table.ids[c] != id || !table.cells[c] || !text) continue;
        TeBaseText& cell = *table.cells[c];
        std::unique_ptr<TeFormater> f = TeFormater::FromCell(cell, nullptr);
        text->CopyToBaseText(*f, nullptr);
        // A flag shared by all editors, so it is set only around this one Format call and has to
        // be cleared straight after it.
        TeEditTxt::cellFormatting = true;
        f->Format();
        TeEditTxt::cellFormatting = false;
        cell.Init(*f, true);
    }
}
