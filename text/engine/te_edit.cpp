// Editing text lines: setting the formatting at a position.
#include <cmath>

#include "text/engine/te_line.h"
#include "text/engine/te_text.h"

namespace {

// Removes the modifiers of kind at exactly pos.
void RemoveAt(TeTextLine& line, uint32_t pos, uint8_t kind) {
    for (uint32_t i = line.modifiers.Count(); i-- > 0;) {
        TeModify* m = line.modifiers[i];
        if (m && m->kind == kind && m->position == pos) line.modifiers.DetachAt(i, DelAlways);
    }
}

} // namespace

void TeTextLine::SetModifyIfSostNotEquSost(uint32_t pos, const TeTsMod& wanted, const TeTsMod& reference) {
    const bool heights = std::fabs(wanted.ext.height - reference.ext.height) > 0.01f;
    const bool widths = std::fabs(wanted.ext.widthFactor - reference.ext.widthFactor) > 0.01f;
    const bool names = wanted.fontName != reference.fontName;
    if (heights || widths || names) {
        RemoveAt(*this, pos, teFont);
        ModifyFont(pos, heights ? wanted.ext.height : 0.0f, widths ? wanted.ext.widthFactor : 0.0f,
                   names ? wanted.fontName.c_str() : "", true);
    }
    if (wanted.colour != reference.colour) {
        RemoveAt(*this, pos, teColor);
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
            RemoveAt(*this, pos, f.kind);
            (this->*f.set)(pos, wanted.Has(f.bit), true);
        }
}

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

void TeTextLine::SetModifyIfTecNotEquSost(uint32_t pos, const TeTsMod& state) {
    if (TeTsMod* current = ownerText ? ownerText->PtrCurStyle() : nullptr)
        SetModifyIfSostNotEquSost(pos, *current, state);
}

void TeTextLine::SetModifyIfSostNotEquTec(uint32_t pos, const TeTsMod& state) {
    if (TeTsMod* current = ownerText ? ownerText->PtrCurStyle() : nullptr)
        SetModifyIfSostNotEquSost(pos, state, *current);
}

void TeTextLine::insert(uint32_t pos, const std::string& chars, uint32_t count) {
    if (count > chars.size()) count = uint32_t(chars.size());
    if (pos > text.size()) pos = uint32_t(text.size());
    if (count == 0) return;
    for (TeModify* m : modifiers) {
        if (!m || m->kind == teKS || m->position == TeModify::kNoPosition) continue;
        if (TeIsSimpleKind(m->kind) ? m->position >= pos : m->position > pos) m->position += count;
    }
    text.insert(pos, chars, 0, count);
    SortedModify();
}

void TeTextLine::remove(uint32_t pos, uint32_t count) {
    if (pos >= text.size() || count == 0) return;
    if (count > text.size() - pos) count = uint32_t(text.size() - pos);
    TeTsMod after, now;
    GetSostToPosTrueCountLine(pos + count, after);
    removeLight(pos, count);
    GetSostToPosTrueCountLine(pos, now);
    SetModifyIfSostNotEquSost(pos, after, now);
}

void TeTextLine::ConvertSlachT_TAB() {
    bool converted = false;
    for (uint32_t i = 0; i < text.size(); ++i)
        if (text[i] == '\t') {
            text[i] = '\x01';
            ModifyTab(i);
            converted = true;
        }
    if (converted) SortedModify();
}

void TeTextLine::ChangeBegParagraph(uint8_t kind, const TeAttrParagraph* attributes) {
    for (uint32_t i = modifiers.Count(); i-- > 0;)
        if (modifiers[i] && modifiers[i]->kind == teKS) modifiers.DetachAt(i, DelAlways);
    if (kind != 255) ModifyKS(0, kind, attributes);
}

uint32_t TeTextLine::ChKeyChar(uint32_t pos, std::string chars) {
    if (chars.empty()) return pos;
    if (pos > text.size()) pos = uint32_t(text.size());
    TeTsMod left, at;
    GetSostToPosTrueCountLine(pos ? pos - 1 : 0, left);
    GetSostToPosTrueCountLine(pos, at);
    uint32_t end = pos;
    if (!ownerText || ownerText->GetInsertStatus()) {
        if (pos < text.size() && text[pos] == '\x02')
            for (std::size_t i = chars.size(); i-- > 0 && chars[i] == ' ';) chars[i] = '\x02';
        insert(pos, chars, uint32_t(chars.size()));
        end = pos + uint32_t(chars.size());
    } else {
        for (char c : chars) {
            if (end >= text.size() || text[end] == '\x01' || text[end] == '\x02' || c == '\t')
                insert(end, std::string(1, c), 1);
            else
                text[end] = c;
            ++end;
        }
    }
    SetModifyIfTecNotEquSost(pos, left);
    SetModifyIfSostNotEquTec(end, at);
    ConvertSlachT_TAB();
    return end;
}

uint32_t TeTextLine::ChKeyChar(uint32_t pos, unsigned int character) {
    return ChKeyChar(pos, std::string(1, char(character & 0xFF)));
}
