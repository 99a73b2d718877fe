// Editing text lines: setting the formatting at a position, typing,
// inserting and removing text, structures, symbols and row breaks at the
// caret, copying selections.
#include <cmath>
#include <memory>

#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

// Makes the state wanted hold from pos on where reference would hold otherwise, and writes
// modifiers only for what differs. The family of functions below differs only in where the two
// states come from.
void TeTextLine::SetModifyIfSostNotEquSost(uint32_t pos, const TeTsMod& wanted, const TeTsMod& reference) {
    const bool heights = std::fabs(wanted.ext.height - reference.ext.height) > 0.01f;
    const bool widths = std::fabs(wanted.ext.widthFactor - reference.ext.widthFactor) > 0.01f;
    const bool names = wanted.fontName != reference.fontName;
    if (heights || widths || names) {
        // An older font modifier at the same position would compete with the new one.
        DeleteModifyInDiapozon(pos, pos, teFont);
        // Parts that agree are passed as 0 or an empty name. Wanted height 5 against 3.5 with
        // equal width and font gives a modifier with height 5, width 0 and no name.
        ModifyFont(pos, heights ? wanted.ext.height : 0.0f, widths ? wanted.ext.widthFactor : 0.0f,
                   names ? wanted.fontName.c_str() : "", true);
    }
    if (wanted.colour != reference.colour) {
        DeleteModifyInDiapozon(pos, pos, teColor);
        ModifyColor(pos, wanted.colour, true);
    }
    const struct {
        uint8_t bit, kind;
        void (TeTextLine::*set)(uint32_t, bool, bool);
    } flags[] = {{kTeItalic, teItalic, &TeTextLine::ModifyItalic},
                 {kTeBold, teBold, &TeTextLine::ModifyBold},
                 {kTeUnderline, teUnderline, &TeTextLine::ModifyUnderline}};
    for (const auto& f : flags)
        if (wanted.Has(f.bit) != reference.Has(f.bit)) {
            DeleteModifyInDiapozon(pos, pos, f.kind);
            (this->*f.set)(pos, wanted.Has(f.bit), true);
        }
}

// Returns the state the line's style gives before any modifier. InitDrawStyle works on the
// engine's shared draw style, so that is saved first and put back afterwards.
TeTsMod TeTextLine::StyleState() {
    TeTsMod& draw = *TeEngine::GetPtrDrawStyle();
    const TeTsMod saved = draw;
    InitDrawStyle(nullptr);
    const TeTsMod style = draw;
    draw = saved;
    return style;
}

void TeTextLine::SetModifyIfDefNotEquSost(uint32_t pos, const TeTsMod& state) {
    SetModifyIfSostNotEquSost(pos, StyleState(), state);
}

void TeTextLine::SetModifyIfSostNotEquDef(uint32_t pos, const TeTsMod& state) {
    SetModifyIfSostNotEquSost(pos, state, StyleState());
}

// Without an owner text, or without a current style in it, nothing is changed.
void TeTextLine::SetModifyIfTecNotEquSost(uint32_t pos, const TeTsMod& state) {
    if (TeTsMod* current = ownerText ? ownerText->PtrCurStyle() : nullptr)
        SetModifyIfSostNotEquSost(pos, *current, state);
}

void TeTextLine::SetModifyIfSostNotEquTec(uint32_t pos, const TeTsMod& state) {
    if (TeTsMod* current = ownerText ? ownerText->PtrCurStyle() : nullptr)
        SetModifyIfSostNotEquSost(pos, state, *current);
}

// Shifts the modifiers behind the new characters. Inserting 2 characters at 4 moves a simple
// modifier from 4 to 6, while a structure member at 4 stays, since it belongs to the placeholder
// in front of it; at 5 both kinds move to 7.
void TeTextLine::insert(uint32_t pos, const std::string& chars, uint32_t count) {
    if (count > chars.size()) count = uint32_t(chars.size());
    if (pos > text.size()) pos = uint32_t(text.size());
    if (count == 0) return;
    for (TeModify* m : modifiers) {
        // The paragraph start stays at the beginning of the line, and kNoPosition is a marker that
        // adding to would destroy.
        if (!m || m->kind == teKS || m->position == TeModify::kNoPosition) continue;
        if (TeIsSimpleKind(m->kind) ? m->position >= pos : m->position > pos) m->position += count;
    }
    text.insert(pos, chars, 0, count);
    // Modifiers at the same position may have moved differently, so the order has to be restored.
    SortedModify();
}

void TeTextLine::remove(uint32_t pos, uint32_t count) {
    if (pos >= text.size() || count == 0) return;
    // Compared by subtraction, because pos + count could overflow for a very large count.
    if (count > text.size() - pos) count = uint32_t(text.size() - pos);
    TeTsMod after, now;
    // The state behind the range has to be taken before the removal. Comparing it with the state
    // found at pos afterwards shows which formatting was lost with the range, and setting the
    // difference keeps the look of the remaining text.
    GetSostToPosTrueCountLine(pos + count, after);
    removeLight(pos, count);
    GetSostToPosTrueCountLine(pos, now);
    SetModifyIfSostNotEquSost(pos, after, now);
}

void TeTextLine::ConvertSlachT_TAB() {
    bool converted = false;
    for (uint32_t i = 0; i < text.size(); ++i)
        if (text[i] == '\t') {
            // One character replaces one, so no position changes; the modifier at the same index
            // makes the placeholder a tab.
            text[i] = '\x01';
            ModifyTab(i);
            converted = true;
        }
    if (converted) SortedModify();
}

void TeTextLine::ChangeBegParagraph(uint8_t kind, const TeAttrParagraph* attributes) {
    for (uint32_t i = modifiers.Count(); i-- > 0;)
        if (modifiers[i] && modifiers[i]->kind == teKS) modifiers.DetachAt(i, DelAlways);
    // Kind 255 means no paragraph start, so the old one is only removed.
    if (kind != 255) ModifyKS(0, kind, attributes);
}

// Runs a change that inserts characters at pos and returns their number. The new characters get
// the owner's current style, and the text behind them keeps its own. Typing 2 characters at 3 in
// plain text with a bold current style switches bold on at 3 and off at 5.
template <class Change>
uint32_t TeTextLine::AtCaret(uint32_t pos, Change&& change) {
    TeTsMod left, at;
    // Both states must be read before the change, which moves text and modifiers.
    GetSostToPosExt(pos - 1, left); // before 0: the style's state
    GetSostToPos(pos, at);
    const uint32_t end = pos + change();
    SetModifyIfTecNotEquSost(pos, left);
    SetModifyIfSostNotEquTec(end, at);
    return end;
}

uint32_t TeTextLine::ChKeyChar(uint32_t pos, std::string chars) {
    if (chars.empty()) return pos;
    if (pos > text.size()) pos = uint32_t(text.size());
    const uint32_t end = AtCaret(pos, [&] {
        // A line without an owner text inserts.
        if (!ownerText || ownerText->GetInsertStatus()) {
            // In front of a '\x02' the blanks at the end of the typed characters become '\x02'
            // too, so the run is not broken by ordinary blanks.
            if (pos < text.size() && text[pos] == '\x02')
                for (std::size_t i = chars.size(); i-- > 0 && chars[i] == ' ';) chars[i] = '\x02';
            insert(pos, chars, uint32_t(chars.size()));
            return uint32_t(chars.size());
        }
        uint32_t p = pos;
        for (char c : chars) {
            // Overwriting spares placeholders, whose modifiers would lose their character, and
            // inserts a tab because it becomes a placeholder itself. Past the end it appends:
            // "xyz" typed at 2 in "abcd" gives "abxyz".
            if (p >= text.size() || text[p] == '\x01' || text[p] == '\x02' || c == '\t')
                insert(p, std::string(1, c), 1);
            else
                text[p] = c;
            ++p;
        }
        return p - pos;
    });
    // Runs after the states are set; the length stays the same, so the returned end remains valid.
    ConvertSlachT_TAB();
    return end;
}

uint32_t TeTextLine::ChKeyChar(uint32_t pos, unsigned int character) {
    return ChKeyChar(pos, std::string(1, char(character & 0xFF)));
}

void TeTextLine::DeleteModifyInDiapozon(uint32_t from, uint32_t to, uint8_t kind) {
    // Runs backwards so that a removal does not shift the entries still to be visited. Both bounds
    // are inclusive, so from equal to to means one position.
    for (uint32_t i = modifiers.Count(); i-- > 0;) {
        const TeModify* m = modifiers[i];
        if (m->kind == kind && m->position >= from && m->position <= to) modifiers.DetachAt(i, DelDefault);
    }
}

// ---- structures, symbols and row breaks -----------------------------------------

namespace {

// The placeholders that each structure puts into the line.
enum : uint32_t { kUserMembers = 2, kDrobMembers = 3, kSupSubMembers = 3, kUpDnMembers = 4 };

} // namespace

// A selection is wrapped as it is. Without one an empty structure is inserted at the caret, and
// the returned count must match the placeholders ModifyUser adds, or the old formatting would
// resume at the wrong place.
void TeTextLine::SetModifyUser(int number, uint32_t from, uint32_t to) {
    if (from != to) return ModifyUser(from, to, number);
    AtCaret(from, [&] {
        ModifyUser(from, to, number);
        return uint32_t(kUserMembers);
    });
}

void TeTextLine::SetModifyDrob(int kind, uint32_t from, uint32_t to) {
    // The middle member is put at the end of the selection, so the selected text fills the first
    // part and the second is empty.
    if (from != to) return ModifyDrob(from, to, to, kind);
    AtCaret(from, [&] {
        ModifyDrob(from, to, to, kind);
        return uint32_t(kDrobMembers);
    });
}

void TeTextLine::SetModifySupSub(int kind, uint32_t from, uint32_t to) {
    if (from != to) return ModifySupSub(from, to, to, kind);
    AtCaret(from, [&] {
        ModifySupSub(from, to, to, kind);
        return uint32_t(kSupSubMembers);
    });
}

void TeTextLine::SetModifyUpDn(int kind, uint32_t from, uint32_t to) {
    // Both inner members go to the end of the selection, leaving the later parts empty.
    if (from != to) return ModifyUpDn(from, to, to, to, kind);
    AtCaret(from, [&] {
        ModifyUpDn(from, to, to, to, kind);
        return uint32_t(kUpDnMembers);
    });
}

void TeTextLine::SetModifySym(char code, uint32_t pos, const char* fontName) {
    if (pos > text.size()) pos = uint32_t(text.size());
    AtCaret(pos, [&] {
        insert(pos, std::string(1, '\x01'), 1);
        return 1u;
    });
    // The symbol is attached once its placeholder stands at pos. The cast keeps codes above 127
    // positive where char is signed: -28 becomes 228.
    ModifySym(pos, uint8_t(code), fontName);
}

namespace {

// The section kind that a middle or end member closes, 0 for other kinds.
uint8_t ClosedKind(uint8_t kind) {
    // A middle member ends one section and begins the next, so teDrob2 closes teDrobB and is
    // itself closed by teDrobE.
    switch (kind) {
    case teSupSub2: return teSupSubB;
    case teSupSubE: return teSupSub2;
    case teDrob2: return teDrobB;
    case teDrobE: return teDrob2;
    case teUpDnU: return teUpDnB;
    case teUpDnD: return teUpDnU;
    case teUpDnE: return teUpDnD;
    case teRet2: return teRetB;
    case teRetE: return teRet2;
    case teUserE: return teUserB;
    case teSysE: return teSysB;
    default: return 0;
    }
}

// Whether a kind opens a section: a begin or a middle member.
bool OpensSection(uint8_t kind) {
    // These must be exactly the kinds ClosedKind can return, otherwise the nesting count in
    // SetModifyRet goes wrong.
    switch (kind) {
    case teSupSubB:
    case teSupSub2:
    case teDrobB:
    case teDrob2:
    case teUpDnB:
    case teUpDnU:
    case teUpDnD:
    case teRetB:
    case teRet2:
    case teUserB:
    case teSysB: return true;
    default: return false;
    }
}

} // namespace

// Breaks the row inside a structure and does nothing outside one. If the place already lies in a
// row group, one more break is added; otherwise the whole enclosing section becomes a group with a
// break at pos.
void TeTextLine::SetModifyRet(uint32_t pos) {
    if (pos > text.size() || !IsPosInModify(pos, TeModify::kNoPosition)) return;
    if (IsModifyToLeftOfPos(pos, teRetB, teRetE, TeModify::kNoPosition)) return ModifyRet2(pos);
    const uint8_t k = SectionKindAt(pos);
    // The member that closes the section after pos and the one that opens it
    // before pos, counting the sections of the same kind nested in between.
    uint32_t end = pos, start = pos;
    int c = 0;
    for (const TeModify* m : modifiers) {
        if (m->position <= pos) continue;
        if (OpensSection(m->kind) && m->kind == k) ++c;
        // A nested section raises the count to 1 and its end brings it back to 0; only the end of
        // the enclosing section reaches -1.
        if (ClosedKind(m->kind) == k && --c == -1) {
            end = m->position;
            break;
        }
    }
    c = 0;
    // The same count in the other direction: ends raise it and begins lower it.
    for (uint32_t i = modifiers.Count(); i-- > 0;) {
        const TeModify* m = modifiers[i];
        if (m->position >= pos) continue;
        if (OpensSection(m->kind) && m->kind == k && --c == -1) {
            start = m->position;
            break;
        }
        if (ClosedKind(m->kind) == k) ++c;
    }
    // Inserted from right to left, so that each insertion leaves the positions still to be used
    // unchanged.
    ModifyRetE(end > 0 ? end - 1 : 0);
    ModifyRet2(pos);
    ModifyRetB(start);
}

// ---- copying between lines ------------------------------------------------------

void TeTextLine::InsSubstr(TeTextLine& source, uint32_t pos, uint32_t from, uint32_t count) {
    // Inserting a line into itself copies from a snapshot.
    if (&source == this) {
        const auto snapshot = std::make_unique<TeTextLine>(ownerText, this);
        return InsSubstr(*snapshot, pos, from, count);
    }
    const uint32_t sourceLength = uint32_t(source.text.size());
    if (from > sourceLength) from = sourceLength;
    if (count > sourceLength - from) count = sourceLength - from;
    const uint32_t oldLength = uint32_t(text.size());
    if (pos > oldLength) pos = oldLength;
    // A modifier at from belongs to the placeholder in front of the range when there is one, so
    // taking starts one later.
    const uint32_t start = from > 0 && source.text[from - 1] == '\x01' ? from + 1 : from;
    if (pos < oldLength) {
        const bool afterPlaceholder = pos > 0 && text[pos - 1] == '\x01';
        for (TeModify* m : modifiers)
            if (m->kind != teKS && (afterPlaceholder ? m->position > pos : m->position >= pos) &&
                m->position != TeModify::kNoPosition)
                m->position += count;
    } else {
        // When appending, formatting stored beyond the old end is pulled back to it. With length
        // 5, a bold modifier at 8 would otherwise take effect inside the new characters.
        for (TeModify* m : modifiers)
            if ((m->kind == teFont || m->kind == teColor || m->kind == teItalic || m->kind == teBold ||
                 m->kind == teUnderline) &&
                m->position > oldLength)
                m->position = oldLength;
    }
    text.insert(pos, source.text, from, count);
    // A range reaching the source's end also takes the modifiers that stand at or behind that end.
    const bool toSourceEnd = from + count >= sourceLength;
    for (const TeModify* m : source.modifiers) {
        const uint32_t g = m->position;
        const bool mark = m->kind == teTab || m->kind == teSym;
        bool taken = g >= start && g != TeModify::kNoPosition;
        // Tabs and symbols stand on their own placeholder, not behind it. With tabs at 4 and 5 and
        // a range from 5, start is 6, yet the tab at 5 belongs to the range.
        if (mark && g > 0 && g < sourceLength && source.text[g - 1] == '\x01' && start == g + 1) taken = true;
        // At the far bound a tab or symbol belongs to the first character outside, while other
        // modifiers there still close the range.
        if (taken && !toSourceEnd) taken = mark ? g < from + count : g <= from + count;
        if (!taken) continue;
        if (m->kind == teKS) {
            // The source's paragraph start replaces this line's; a range that
            // does not begin the source leaves this line's in place.
            if (IsBeginParagraph()) modifiers.DetachAt(0, DelDefault);
            CopyModify(pos, m);
            continue;
        }
        // Source position 7 with from 5 and pos 2 lands at 4.
        CopyModify(g + pos - from, m);
    }
    SortedModify();
}

// Copies the range to the start of target and then adds the formatting that was switched on before
// the range and would be missing there.
void TeTextLine::CreateSelectSubstr(TeTextLine& target, uint32_t from, uint32_t to) {
    if (to > text.size()) to = uint32_t(text.size());
    if (from > to) from = to;
    TeTsMod at, before;
    GetSostToPos(from, at);
    GetSostToPos(from - 1, before); // not used when from is 0
    target.InsSubstr(*this, 0, from, to - from);
    if (from == 0) return;
    const TeTsMod def = StyleState();
    const struct {
        uint8_t bit;
        void (TeTextLine::*set)(uint32_t, bool, bool);
    } flags[] = {{kTeItalic, &TeTextLine::ModifyItalic},
                 {kTeBold, &TeTextLine::ModifyBold},
                 {kTeUnderline, &TeTextLine::ModifyUnderline}};
    // An attribute equal on both sides of from has no modifier of its own in the range. Bold set
    // at 2 with a copy from 4 is therefore added at 0; bold set at 4 was copied already.
    for (const auto& f : flags)
        if (at.Has(f.bit) != def.Has(f.bit) && at.Has(f.bit) == before.Has(f.bit))
            (target.*f.set)(0, at.Has(f.bit), true);
    if (!TeSameFontState(at, def) && TeSameFontState(at, before)) {
        // Makes room for one font modifier holding the whole difference from the style.
        target.DeleteModifyInDiapozon(0, 0, teFont);
        const bool heights = std::fabs(at.ext.height - def.ext.height) > 0.01f;
        const bool widths = std::fabs(at.ext.widthFactor - def.ext.widthFactor) > 0.01f;
        const bool names = at.fontName != def.fontName;
        target.ModifyFont(0, heights ? at.ext.height : 0.0f, widths ? at.ext.widthFactor : 0.0f,
                          names ? at.fontName.c_str() : "", true);
    }
    if (at.colour != def.colour && at.colour == before.colour) target.ModifyColor(0, at.colour, true);
}
