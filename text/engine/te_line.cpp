/*
 * Keeps a line's characters and its list of inline modifiers in step while formatting is placed,
 * copied, removed and read. A placing function creates a modifier, InsertModify puts it behind
 * those of its position, and SortedModify then merges duplicates and restores the order.
 * Structures also put a placeholder character 0x01 into the text for each of their parts, and
 * ModifyDoctor drops parts that do not fit together. Paragraph values are looked up in the nearest
 * line at or above this one that begins a paragraph, then in the style from the bank. Placing and
 * removing leave the gabarit and its valid flag as they are.
 */
#include "text/engine/te_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "text/engine/te_library.h"
#include "text/engine/te_lists.h"
#include "text/engine/te_style.h"
#include "text/engine/te_text.h"

IMP_PERSISTENT_CLASS(TeTextLine);

// ---- life cycle -----------------------------------------------------------------

TeTextLine::TeTextLine(TeBaseText* owner) : ownerText(owner) {}

// A null source gives an empty line. The source's owner is taken over only when no owner is
// passed.
TeTextLine::TeTextLine(TeBaseText* owner, TeTextLine* source) : ownerText(owner) {
    if (!source) return;
    Init(*source);
    if (!owner) ownerText = source->ownerText;
}

TeTextLine::TeTextLine(TapeInit) {}

TeTextLine::~TeTextLine() {
    delete lineData;
    ClearModifiers();
}

// The list may merely refer to its modifiers; then they are detached and left alive for whoever
// owns them.
void TeTextLine::ClearModifiers() {
    if (modifiers.Owns())
        modifiers.DeleteAll();
    else
        modifiers.DetachAll();
}

void TeTextLine::Init(TeTextLine& source) {
    // Copying a line onto itself would first destroy the modifiers and the line object it is about
    // to copy.
    if (&source == this) return;
    ClearModifiers();
    delete lineData;
    lineData = nullptr;
    if (source.lineData) {
        lineData = source.lineData->Duplicate();
        // The duplicate has to point back to this line instead of the one it was copied from.
        if (lineData) lineData->line = this;
    }
    text = source.text;
    kfSP = source.kfSP > 1.0f ? source.kfSP : 1.0f;
    widthScale = source.widthScale;
    begX = source.begX;
    begY = source.begY;
    std::copy(source.gabarit, source.gabarit + 4, gabarit);
    gabaritValid = source.gabaritValid;
    // The measured widths are not copied along with the gabarit, so they are measured again when
    // needed.
    widthsKnown = 0;
    // No sort is needed for a sorted source: each copy goes behind those at the same or a lower
    // position, which repeats the source's order.
    for (const TeModify* m : source.modifiers) CopyModify(m->position, m);
}

TeTextLine* TeTextLine::StrDuplicate(TeBaseText* owner) { return new TeTextLine(owner, this); }

void TeTextLine::ReadingEnd() {
    for (const TeModify* m : modifiers)
        if (m->kind == teUserB) {
            // One user modifier is enough to need the interpreter, and one interpreter serves them
            // all, so the search stops here.
            SpecSymbolInterpreter::Create();
            break;
        }
    if (lineData) lineData->ReadingEnd();
}

bool TeTextLine::ChangeInsertsOfFragment(MdFrgDefinition& def, MdFrgDefinition* newDef, bool& remove) {
    remove = false;
    return lineData ? lineData->ChangeInsertsOfFragment(def, newDef, remove) : false;
}

void TeTextLine::GetExternalFilesNames(ZorDocExternalFiles& names) {
    if (lineData) lineData->GetExternalFilesNames(names);
}

// Read leaves the owner null, so this has to run before anything that asks the owner for a style,
// an alignment or the neighbouring lines.
void TeTextLine::TextJustRead(TeBaseText* owner) {
    ownerText = owner;
    if (lineData) lineData->line = this;
    for (TeModify* m : modifiers) m->line = this;
}

int TeTextLine::GetTypBegParagraph() const { return modifiers.Count() ? modifiers[0]->subKind : 0; }

// The old formatting goes with the old text. With withParagraph the line begins a paragraph of
// type 0 with default attributes.
void TeTextLine::SetNewStr(const std::string& s, bool withParagraph) {
    ClearModifiers();
    text = s;
    if (withParagraph) ModifyKS(0, 0, nullptr);
}

// ---- list order -----------------------------------------------------------------

namespace {

bool IsOnOffKind(uint8_t k) { return k == teItalic || k == teBold || k == teUnderline; }

// Whether b, found after a, goes before it.
bool GoesBefore(const TeModify* b, const TeModify* a) {
    // A paragraph modifier that already stands in front is never overtaken, so of two the first
    // stays first and is the one the paragraph getters read.
    if (a->kind == teKS) return false;
    if (b->kind == teKS) return true;
    if (b->position < a->position) return true;
    return b->position == a->position && (a->kind == teTab || a->kind == teSym);
}

} // namespace

// Works in passes that rely on each other: duplicates are merged while list order still tells
// which modifier came later, then the list is ordered, and only then can repeated states be
// recognised by walking it once. Modifiers may be deleted here, so pointers and indices held by a
// caller can become stale.
void TeTextLine::SortedModify() {
    // 1. One modifier of each kind 1, 2, 4, 5, 6 per position: the later one
    //    stays; a font takes what it lacks from the earlier ones.
    for (int i = int(modifiers.Count()) - 1; i >= 0; --i) {
        TeModify* m = modifiers[uint32_t(i)];
        const uint8_t k = m->kind;
        if (k != teFont && k != teColor && !IsOnOffKind(k)) continue;
        TeMDFont* font = k == teFont ? dynamic_cast<TeMDFont*>(m) : nullptr;
        for (int j = i - 1; j >= 0; --j) {
            TeModify* o = modifiers[uint32_t(j)];
            if (o->kind != k || o->position != m->position) continue;
            if (font)
                if (const TeMDFont* earlier = dynamic_cast<const TeMDFont*>(o)) {
                    // The search runs backwards, so the nearest earlier font fills a gap first and
                    // farther ones only what is still lacking. A font with name X and height 3.5
                    // followed at the same position by one with height 5 and no name leaves a
                    // single font X of height 5.
                    if (font->fontName.empty()) font->fontName = earlier->fontName;
                    if (!(std::fabs(font->height) > 0.01f)) font->height = earlier->height;
                    if (!(std::fabs(font->widthFactor) > 0.01f)) font->widthFactor = earlier->widthFactor;
                }
            modifiers.DetachAt(uint32_t(j), DelDefault);
            // Removing an entry in front of m moves m down by one, and i has to follow it. With m
            // at 3 and entry 1 removed, m is at 2.
            --i;
        }
    }
    // 2. Order: paragraphs first, then by position, a tabulation or special
    //    symbol after the others of its position.
    const uint32_t n = modifiers.Count();
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = i + 1; j < n; ++j)
            if (GoesBefore(modifiers[j], modifiers[i])) std::swap(modifiers[i], modifiers[j]);
    // 3.
    if (n && modifiers[0]->kind == teKS) modifiers[0]->position = 0;
    // 4. No repeated colour or on-off state.
    uint32_t colour = 0xFFFFFFFFu;
    // Sub-kind 0 means "as the style", which is the state a line starts in, so a leading 0 is
    // dropped too: bold 1, 1, 0, 0 becomes 1, 0, and 0, 1 becomes 1. A first colour, in contrast,
    // stays even when it equals the style's.
    uint8_t states[3] = {0, 0, 0};
    for (uint32_t i = 0; i < modifiers.Count();) {
        TeModify* m = modifiers[i];
        bool drop = false;
        if (m->kind == teColor) {
            if (const TeMDColor* c = dynamic_cast<const TeMDColor*>(m)) {
                drop = c->colour == colour;
                if (!drop) colour = c->colour;
            }
        } else if (IsOnOffKind(m->kind)) {
            // The index relies on the three on-off kinds having consecutive values beginning with
            // teItalic.
            uint8_t& state = states[m->kind - teItalic];
            drop = m->subKind == state;
            if (!drop) state = m->subKind;
        }
        if (drop)
            modifiers.DetachAt(i, DelDefault);
        else
            ++i;
    }
}

namespace {

// Family of a structural kind (indices, fractions, stacked groups, row
// blocks, user modifiers, frames), -1 for the others.
int Family(uint8_t k) {
    // The range tests need the members of one family to have neighbouring values in the kind
    // enumeration.
    if (k >= teSupSubB && k <= teSupSubE) return 0;
    if (k >= teDrobB && k <= teDrobE) return 1;
    if (k >= teUpDnB && k <= teUpDnE) return 2;
    if (k >= teRetB && k <= teRetE) return 3;
    if (k == teUserB || k == teUserE) return 4;
    if (k == teSysB || k == teSysE) return 5;
    return -1;
}

bool IsBegin(uint8_t k) {
    return k == teSupSubB || k == teDrobB || k == teUpDnB || k == teRetB || k == teUserB || k == teSysB;
}

bool IsEnd(uint8_t k) {
    return k == teSupSubE || k == teDrobE || k == teUpDnE || k == teRetE || k == teUserE || k == teSysE;
}

// Whether a member of kind k may follow the member of kind top.
bool MayFollow(uint8_t k, uint8_t top) {
    switch (k) {
    case teRet2:
    // A row block may have any number of rows, so teRet2 can follow another teRet2.
    case teRetE: return top == teRetB || top == teRet2;
    case teUserE: return top == teUserB;
    case teSysE: return top == teSysB;
    // The other families must run through their members in order, without gaps or repeats: teDrob2
    // is accepted only right after teDrobB, and teDrobE only after teDrob2.
    default: return top == k - 1;
    }
}

} // namespace

// Each family has its own stack, whose entries are the list index of the latest member seen of
// each open structure, the innermost on top. A member that does not continue the top one is
// deleted: in teDrobB, teDrob2, teDrob2, teDrobE the second teDrob2 goes. Families are not checked
// against each other, and a begin without an end stays.
void TeTextLine::ModifyDoctor() {
    SortedModify();
    SArray<uint32_t> stacks[6];
    for (uint32_t i = 0; i < modifiers.Count();) {
        TeModify* m = modifiers[i];
        const int family = Family(m->kind);
        if (family < 0) {
            ++i;
            continue;
        }
        SArray<uint32_t>& stack = stacks[family];
        if (IsBegin(m->kind)) {
            stack.Add(i);
            ++i;
            continue;
        }
        const TeModify* top = stack.Count() ? modifiers[stack[stack.Count() - 1]] : nullptr;
        if (!top || !MayFollow(m->kind, top->kind)) {
            // The stacked indices stay right, since all of them are smaller than i.
            modifiers.DetachAt(i, DelDefault);
            continue;
        }
        // The begin's sub-kind is handed on from member to member, so all parts of a structure
        // agree.
        m->subKind = top->subKind;
        if (IsEnd(m->kind))
            stack.RemoveAt(stack.Count() - 1);
        else
            stack[stack.Count() - 1] = i;
        ++i;
    }
}

// ---- placing --------------------------------------------------------------------

uint32_t TeTextLine::FindNomToPos(uint32_t pos) const {
    // Without this test no position would be greater and the modifier would land at the end; it
    // belongs at the front.
    if (pos == TeModify::kNoPosition) return 0;
    for (uint32_t i = 0; i < modifiers.Count(); ++i)
        if (modifiers[i]->position > pos) return i;
    return modifiers.Count();
}

// A new modifier lands behind the others of its position. SortedModify keeps the later of two of
// the same kind, so the new one replaces the old. The line's list takes the modifier in.
uint32_t TeTextLine::InsertModify(TeModify* m) {
    uint32_t index = std::min(FindNomToPos(m->position), modifiers.Count());
    m->line = this;
    modifiers.InsertAt(index, m);
    return index;
}

// Sorting may have deleted m, so from here on the pointer is only compared, not followed.
int TeTextLine::IndexAfterSort(const TeModify* m) {
    SortedModify();
    return modifiers.IndexOf(m);
}

TeTextStyle& TeTextLine::LineStyle() const { return *DataBank::GetTeBank()->GetTextStyle(GetDefStyle()); }

const TeTextStyleExt& TeTextLine::LineStyleExt() const {
    return LineStyle().GetTextStyleExt(ownerText ? ownerText->CountLineExtend() : 0);
}

// Sub-kind 0 marks a font equal to the style's in name, height and width factor, within 0.01;
// anything else gets 1. A height or factor near 0 or an empty name counts as not given: it gives
// sub-kind 1 and is filled in by SortedModify from an earlier font at the same position.
int TeTextLine::ModifyFont(uint32_t pos, float height, float widthFactor, const char* fontName, bool sort) {
    const TeTextStyle& style = LineStyle();
    const TeTextStyleExt& ext = LineStyleExt();
    const bool asStyle = std::fabs(height) > 0.01f && std::fabs(height - ext.height) <= 0.01f &&
                         widthFactor > 0.01f && std::fabs(widthFactor - ext.widthFactor) <= 0.01f &&
                         fontName && *fontName && style.fontName == fontName;
    TeMDFont* m = new TeMDFont;
    m->position = pos;
    m->subKind = asStyle ? 0 : 1;
    m->height = height;
    m->widthFactor = widthFactor;
    m->fontName = fontName ? fontName : "";
    int index = int(InsertModify(m));
    return sort ? IndexAfterSort(m) : index;
}

int TeTextLine::ModifyFont(uint32_t pos, const TeTsMod& state, bool sort) {
    return ModifyFont(pos, state.ext.height, state.ext.widthFactor, state.fontName.c_str(), sort);
}

int TeTextLine::ModifyColor(uint32_t pos, uint32_t colour, bool sort) {
    TeMDColor* m = new TeMDColor;
    m->position = pos;
    m->colour = colour;
    m->subKind = colour != LineStyle().colour ? 1 : 0;
    int index = int(InsertModify(m));
    return sort ? IndexAfterSort(m) : index;
}

// The sub-kind stores whether the state differs from the style, not the state itself. In a bold
// style, bold on is stored as 0 and bold off as 1. Kinds other than italic and bold are taken as
// underline.
void TeTextLine::ModifyOnOff(uint8_t kind, uint32_t pos, bool on, bool sort) {
    TeModify* m = kind == teItalic ? static_cast<TeModify*>(new TeMDItalic)
                  : kind == teBold ? static_cast<TeModify*>(new TeMDBold)
                                   : static_cast<TeModify*>(new TeMDUnderline);
    const uint8_t bit = kind == teItalic ? kTeItalic : kind == teBold ? kTeBold : kTeUnderline;
    m->position = pos;
    m->subKind = uint8_t(on != LineStyle().Has(bit));
    InsertModify(m);
    if (sort) SortedModify();
}

void TeTextLine::ModifyItalic(uint32_t pos, bool on, bool sort) { ModifyOnOff(teItalic, pos, on, sort); }

void TeTextLine::ModifyBold(uint32_t pos, bool on, bool sort) { ModifyOnOff(teBold, pos, on, sort); }

void TeTextLine::ModifyUnderline(uint32_t pos, bool on, bool sort) {
    ModifyOnOff(teUnderline, pos, on, sort);
}

// Only the modifier is placed; unlike PlaceStructure, this adds no character to the text. The same
// goes for ModifySym.
void TeTextLine::ModifyTab(uint32_t pos) {
    TeMDTab* m = new TeMDTab;
    m->position = pos;
    InsertModify(m);
    SortedModify();
}

// The modifier goes straight to the front, where the sort keeps it and sets its position to 0
// whatever pos was. A paragraph modifier already present is not removed but stands behind the new
// one.
int TeTextLine::ModifyKS(uint32_t pos, uint8_t type, const TeAttrParagraph* attr) {
    TeMDKS* m = new TeMDKS;
    m->position = pos;
    m->subKind = type;
    if (attr) m->attr = *attr;
    m->line = this;
    modifiers.InsertAt(0, m);
    return IndexAfterSort(m);
}

int TeTextLine::ModifySym(uint32_t pos, uint8_t code, const char* fontName) {
    TeMDSym* m = new TeMDSym;
    m->position = pos;
    m->subKind = code;
    m->fontName = fontName ? fontName : "";
    InsertModify(m);
    return IndexAfterSort(m);
}

// The positions must not descend and count characters as they are before the call. Working from
// the last to the first keeps the remaining ones true while placeholders go in. A fraction at 1,
// 2, 3 in "abcd" gives a#b#c#d, with # for the placeholder, and modifiers at 2, 4 and 6, each one
// past its placeholder.
void TeTextLine::PlaceStructure(const uint32_t* positions, const uint8_t* kinds, int count, int subKind) {
    for (int i = count - 1; i >= 0; --i) {
        const uint32_t p = positions[i];
        // The index is taken before Insert01 shifts positions. Everything from it on lay behind p
        // and is moved, so the new modifier fits in front of it.
        const uint32_t index = FindNomToPos(p);
        TeModify* m = TeCreateStructModify(kinds[i]);
        m->position = p + 1;
        m->subKind = Family(kinds[i]) == 3 ? 0 : uint8_t(subKind);
        m->line = this;
        Insert01(p);
        modifiers.InsertAt(std::min(index, modifiers.Count()), m);
    }
    SortedModify();
}

void TeTextLine::ModifySupSub(uint32_t begin, uint32_t middle, uint32_t end, int subKind) {
    const uint32_t p[] = {begin, middle, end};
    const uint8_t k[] = {teSupSubB, teSupSub2, teSupSubE};
    PlaceStructure(p, k, 3, subKind);
}

void TeTextLine::ModifyDrob(uint32_t begin, uint32_t middle, uint32_t end, int subKind) {
    const uint32_t p[] = {begin, middle, end};
    const uint8_t k[] = {teDrobB, teDrob2, teDrobE};
    PlaceStructure(p, k, 3, subKind);
}

void TeTextLine::ModifyUpDn(uint32_t begin, uint32_t upper, uint32_t lower, uint32_t end, int subKind) {
    const uint32_t p[] = {begin, upper, lower, end};
    const uint8_t k[] = {teUpDnB, teUpDnU, teUpDnD, teUpDnE};
    PlaceStructure(p, k, 4, subKind);
}

// The rows of a block vary in number, so its parts are placed one call at a time, and each later
// position has to count the placeholders already inserted. The list is only sorted in between,
// since ModifyDoctor would delete a part whose predecessor is not there yet.
void TeTextLine::ModifyRetB(uint32_t pos) {
    const uint8_t k = teRetB;
    PlaceStructure(&pos, &k, 1, 0);
}

void TeTextLine::ModifyRet2(uint32_t pos) {
    const uint8_t k = teRet2;
    PlaceStructure(&pos, &k, 1, 0);
}

void TeTextLine::ModifyRetE(uint32_t pos) {
    const uint8_t k = teRetE;
    PlaceStructure(&pos, &k, 1, 0);
}

void TeTextLine::ModifyUser(uint32_t begin, uint32_t end, int subKind) {
    const uint32_t p[] = {begin, end};
    const uint8_t k[] = {teUserB, teUserE};
    PlaceStructure(p, k, 2, subKind);
}

void TeTextLine::ModifySys(uint32_t begin, uint32_t end, int subKind) {
    const uint32_t p[] = {begin, end};
    const uint8_t k[] = {teSysB, teSysE};
    PlaceStructure(p, k, 2, subKind);
}

// A simple modifier acts on the character at its position and moves with it. A structural one
// stands just past its placeholder, which stays when something is inserted at that point. With pos
// 3, a simple modifier at 3 goes to 4 and a structural one at 3 stays.
void TeTextLine::Insert01(uint32_t pos, bool) {
    for (TeModify* m : modifiers) {
        if (m->position == TeModify::kNoPosition) continue;
        if (TeIsSimpleKind(m->kind) ? m->position >= pos : m->position > pos) ++m->position;
    }
    if (pos <= text.size()) text.insert(text.begin() + pos, char(0x01));
}

// Formatting that began inside the removed range is dropped, not carried over to the text behind
// it. The list is sorted but not repaired, so a structure cut in half stays that way until
// ModifyDoctor runs.
void TeTextLine::removeLight(uint32_t a, uint32_t n) {
    // The sum is made in 64 bits, as a large count would wrap around in 32.
    const uint64_t e = uint64_t(a) + n;
    const uint64_t length = text.size();
    const bool whole = a == 0 && e == length;
    // A structure's modifier placed past the end (a damaged file) stands at
    // the end: a removal up to the end takes it, as the split that moves the
    // line's tail on has copied it there. Kept, it doubled at every split.
    const uint64_t last = e >= length ? uint64_t(TeModify::kNoPosition) - 1 : e;
    for (uint32_t i = 0; i < modifiers.Count();) {
        TeModify* m = modifiers[i];
        const uint64_t p = m->position;
        bool remove = false;
        switch (m->kind) {
        case teFont:
        case teColor:
        case teItalic:
        case teBold:
        case teUnderline:
            if (whole)
                m->position = p < length ? 0 : 1;
            else if (p >= a && p < e)
                remove = true;
            else if (p >= e)
                m->position = uint32_t(p - n);
            break;
        case teKS: break;
        case teTab:
        case teSym:
            if (p >= a && p < e)
                remove = true;
            else if (p >= e)
                m->position = uint32_t(p - n);
            break;
        default:
            // A structural modifier stands one past its placeholder, so the range is shifted by
            // one against the simple kinds. Removing 2 characters at 3 takes simple modifiers at 3
            // and 4, but structural ones at 4 and 5.
            if (p > a && p <= last)
                remove = true;
            else if (p > e)
                m->position = uint32_t(p - n);
            break;
        }
        if (remove)
            modifiers.DetachAt(i, DelDefault);
        else
            ++i;
    }
    if (a < length) text.erase(a, std::size_t(std::min<uint64_t>(n, length - a)));
    SortedModify();
}

// Inserts without sorting, so that many copies can be placed in a row; a caller that does not copy
// in sorted order has to sort afterwards.
void TeTextLine::CopyModify(uint32_t pos, const TeModify* m) {
    TeModify* copy = m->Duplicate();
    copy->position = pos;
    InsertModify(copy);
}

void TeTextLine::CreateNDATModify(uint32_t pos, uint8_t kind, uint8_t subKind) {
    if (IsOnOffKind(kind)) {
        const uint8_t bit = kind == teItalic ? kTeItalic : kind == teBold ? kTeBold : kTeUnderline;
        // The sub-kind given is relative to the style, while ModifyOnOff takes the state itself,
        // so it is converted first. In a bold style sub-kind 1 means off, and ModifyOnOff stores
        // that as 1 again.
        ModifyOnOff(kind, pos, (subKind != 0) != LineStyle().Has(bit), true);
    } else if (kind == teTab) {
        ModifyTab(pos);
    } else if (TeModify* m = TeCreateStructModify(kind)) {
        // No placeholder is inserted here and the list is not sorted: pos is taken as the final
        // position, already past the placeholder.
        m->position = pos;
        m->subKind = subKind;
        InsertModify(m);
    }
}

// ---- paragraph values -----------------------------------------------------------

const TeTextLine* TeTextLine::ParagraphLine() const {
    if (IsBeginParagraph()) return this;
    if (!ownerText) return nullptr;
    int index = ownerText->IndexOfLine(this);
    // A line that its owner does not know has a negative index, so the loop does not run and the
    // result is null.
    for (int i = index - 1; i >= 0; --i) {
        const TeTextLine* line = ownerText->lines[uint32_t(i)];
        if (line && line->IsBeginParagraph()) return line;
    }
    return nullptr;
}

// Without a paragraph start a shared default record is returned, so callers need no null test.
// Otherwise the reference points into the paragraph modifier and ends with it.
const TeAttrParagraph& TeTextLine::GetAttrParagraph() const {
    static const TeAttrParagraph none;
    const TeTextLine* line = ParagraphLine();
    if (!line) return none;
    const TeMDKS* ks = dynamic_cast<const TeMDKS*>(line->modifiers[0]);
    return ks ? ks->attr : none;
}

// The record belongs to the line that begins the paragraph, so a change through any of its lines
// applies to the whole paragraph. The setters below do nothing when this returns null.
TeAttrParagraph* TeTextLine::GetAttrParagraphForChange() {
    const TeTextLine* line = ParagraphLine();
    if (!line) return nullptr;
    TeMDKS* ks = dynamic_cast<TeMDKS*>(line->modifiers[0]);
    return ks ? &ks->attr : nullptr;
}

namespace {
// The line after this one in its text, or null for the last (or a line
// without text).
const TeTextLine* NextLine(const TeTextLine* line) {
    if (!line->ownerText) return nullptr;
    const auto& lines = line->ownerText->lines;
    int index = line->ownerText->IndexOfLine(line);
    if (index < 0 || uint32_t(index) + 1 >= lines.Count()) return nullptr;
    return lines[uint32_t(index) + 1];
}
} // namespace

bool TeTextLine::IsEndParagraph() const {
    const TeTextLine* next = NextLine(this);
    return !next || next->IsBeginParagraph();
}

int TeTextLine::GetTypEndParagraph() const {
    const TeTextLine* next = NextLine(this);
    // The next line's first modifier is read whatever its kind, so the result is a paragraph type
    // only when IsEndParagraph holds.
    return next ? next->GetTypBegParagraph() : 0;
}

WsStyleId TeTextLine::GetDefStyle() const {
    const WsStyleId id = GetAttrParagraph().style;
    if (!id.IsNull()) return id;
    return ownerText ? ownerText->GetStyle() : GetNullId();
}

uint8_t TeTextLine::GetDefAlign() const {
    if (!ownerText) return 0;
    // An alignment set for the whole text outranks the paragraph's, which in turn outranks the
    // style's.
    if (ownerText->alignment != TeBaseText::kNoAlign) return ownerText->alignment;
    const uint8_t a = GetAttrParagraph().alignment;
    if (a != TeAttrParagraph::kNoAlign) return a;
    return LineStyle().Alignment();
}

namespace {
float Defined(uint16_t v, float styleValue) {
    return v == TeAttrParagraph::kNotDefined ? styleValue : TeAttrParagraph::ToMM(v);
}
} // namespace

// The variant matters only for the style's value; a step set in the paragraph applies to all
// variants.
float TeTextLine::GetDefStep(int variant) const {
    return Defined(GetAttrParagraph().step, LineStyle().GetTextStyleExt(variant).lineStep);
}

float TeTextLine::GetDefStepParPre() const {
    return Defined(GetAttrParagraph().stepPre, LineStyle().stepPre);
}

float TeTextLine::GetDefStepParPst() const {
    return Defined(GetAttrParagraph().stepPst, LineStyle().stepPst);
}

float TeTextLine::GetDefLeftEdge() const {
    return Defined(GetAttrParagraph().leftEdge, LineStyle().leftEdge);
}

float TeTextLine::GetDefRightEdge() const {
    return Defined(GetAttrParagraph().rightEdge, LineStyle().rightEdge);
}

float TeTextLine::GetDefPosKS() const {
    const uint8_t align = GetDefAlign();
    // The offset counts only for alignments 0 and 3; the others get 0 even when the paragraph or
    // style defines one.
    if (align != 0 && align != 3) return 0.0f;
    const uint16_t v = GetAttrParagraph().posKS;
    if (v == TeAttrParagraph::kNotDefined) return LineStyle().posKS;
    // The field is unsigned but the offset may be negative, so it is stored with a bias: -5 mm is
    // held as kPosBias - 500 and comes back as -5.
    return float(int(v) - TeAttrParagraph::kPosBias) * 0.01f;
}

const SArray<TeTabs>& TeTextLine::GetDefPosTab(float* step) const {
    if (step) *step = 10.0f;
    const TeAttrParagraph& attr = GetAttrParagraph();
    // The flag decides, not the list, so a paragraph can have an empty tab list of its own.
    return (attr.tabFlags & TeAttrParagraph::kOwnTabs) ? attr.tabs : LineStyle().tabs;
}

void TeTextLine::GetAllStep(int variant, float& step, float& before, float& after) const {
    step = GetDefStep(variant);
    before = GetDefStepParPre();
    after = GetDefStepParPst();
}

void TeTextLine::GetAlignAndEdge(uint8_t& align, float& left, float& right) const {
    align = GetDefAlign();
    left = GetDefLeftEdge();
    right = GetDefRightEdge();
}

float TeTextLine::GetHeightFontString() const { return LineStyleExt().height; }

// A value equal to the style's is stored as not defined, so the paragraph keeps following the
// style if that changes. With a style value of 10, setting 12.5 stores 1250 and setting 10 stores
// kNotDefined. The comparison is exact, without a tolerance.
void TeTextLine::SetParagraphValue(float value, float styleValue, uint16_t TeAttrParagraph::*field,
                                   int bias) {
    if (value == kTeNotGiven) return;
    TeAttrParagraph* attr = GetAttrParagraphForChange();
    if (!attr) return;
    // value x 100 toward zero (in double, so that 0.29 gives 28), in 16 bits.
    attr->*field =
        value == styleValue ? TeAttrParagraph::kNotDefined : uint16_t(int(double(value) * 100.0) + bias);
}

// There is one step field for all variants; the variant only selects the style value to compare
// with.
void TeTextLine::SetDefStep(float value, int variant) {
    SetParagraphValue(value, LineStyle().GetTextStyleExt(variant).lineStep, &TeAttrParagraph::step, 0);
}

void TeTextLine::SetDefStepParPre(float value) {
    SetParagraphValue(value, LineStyle().stepPre, &TeAttrParagraph::stepPre, 0);
}

void TeTextLine::SetDefStepParPst(float value) {
    SetParagraphValue(value, LineStyle().stepPst, &TeAttrParagraph::stepPst, 0);
}

void TeTextLine::SetDefLeftEdge(float value) {
    SetParagraphValue(value, LineStyle().leftEdge, &TeAttrParagraph::leftEdge, 0);
}

void TeTextLine::SetDefRightEdge(float value) {
    SetParagraphValue(value, LineStyle().rightEdge, &TeAttrParagraph::rightEdge, 0);
}

void TeTextLine::SetDefPosKS(float value) {
    SetParagraphValue(value, LineStyle().posKS, &TeAttrParagraph::posKS, TeAttrParagraph::kPosBias);
}

// The value is compared with the style's alone. While the owner text has an alignment of its own,
// GetDefAlign returns that one regardless of what is stored here.
void TeTextLine::SetDefAlign(uint8_t value) {
    TeAttrParagraph* attr = GetAttrParagraphForChange();
    if (!attr) return;
    attr->alignment = value == LineStyle().Alignment() ? TeAttrParagraph::kNoAlign : value;
}

// The owner's style is stored as the null id, so the paragraph follows a later change of the
// text's style. Paragraph values that are not defined take the new style's values from now on.
void TeTextLine::SetDefStyle(WsStyleId id) {
    TeAttrParagraph* attr = GetAttrParagraphForChange();
    if (!attr) return;
    attr->style = ownerText && id == ownerText->GetStyle() ? GetNullId() : id;
}

void TeTextLine::SetDefPosTab(const SArray<TeTabs>& tabs, const float* step) {
    TeAttrParagraph* attr = GetAttrParagraphForChange();
    if (!attr) return;
    // A step other than 10 makes the tabs the paragraph's own even when the lists are equal. The
    // step itself is not stored.
    const bool same = SameTabs(tabs, LineStyle().tabs) && (!step || std::fabs(*step - 10.0f) <= 0.01f);
    if (same) {
        attr->tabFlags &= uint8_t(~TeAttrParagraph::kOwnTabs);
        attr->tabs.SetCapacity(0, true);
    } else {
        attr->tabFlags |= TeAttrParagraph::kOwnTabs;
        attr->tabs = tabs;
    }
}

// ---- stream ---------------------------------------------------------------------

void TeTextLine::ReadModifiers(reader& in, TeTextLine* line) {
    ReadOwnedList(in, line->modifiers);
    // The class decides how a modifier is sorted and laid out: one stored
    // with another class's kind is dropped.
    for (uint32_t i = 0; i < line->modifiers.Count();) {
        if (line->modifiers[i]->IsOwnKind()) {
            line->modifiers[i]->line = line;
            ++i;
        } else {
            // The next modifier moves into slot i, so i stays.
            line->modifiers.DetachAt(i, DelDefault);
        }
    }
}

// The order of the fields must match Write. The owner is unknown until TextJustRead sets it; the
// repair at the end can still run, as neither ModifyDoctor nor SortedModify asks for a style.
void TeTextLine::Read(reader& in, TeTextLine* line) {
    in >> line->begX >> line->begY >> line->kfSP >> line->widthScale >> line->text;
    ReadModifiers(in, line);
    for (float& v : line->gabarit) in >> v;
    delete line->lineData;
    line->lineData = in.readPointer<TeLineData>(true);
    if (line->lineData) line->lineData->line = line;
    line->ownerText = nullptr;
    line->gabaritValid = true;
    line->widthsKnown = 0;
    line->ModifyDoctor();
}

// The gabarit goes out as it stands, without its valid flag, and Read marks it valid, so it has to
// be up to date before writing.
void TeTextLine::Write(writer& out, const TeTextLine* line) {
    out << line->begX << line->begY << line->kfSP << line->widthScale << line->text;
    WriteOwnedList(out, line->modifiers);
    for (float v : line->gabarit) out << v;
    out.writeObjectPointer(line->lineData);
}
